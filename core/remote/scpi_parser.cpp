// SPDX-License-Identifier: MIT
#include "core/remote/scpi_parser.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace orv::remote {
namespace {

// Turns a line of remote-control text into commands and reads their arguments. split_line cuts the
// line at semicolons outside quotes, and parse_command splits each part into header, query mark
// and arguments, all as views into the caller's line, so that line must outlive the results.
// match_header and match_node compare headers with long and short forms, and the parse functions
// read arguments. The ASCII-only helpers make case folding independent of the locale.
constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// For example, ":CHAN1:SCAL? 0.5" gives header "CHAN1:SCAL", query true and args {"0.5"}; a
// leading '*' marks a common command instead.
ParsedCommand parse_command(std::string_view text) {
    ParsedCommand c;
    text = trim(text);
    std::size_t i = 0;
    if (i < text.size() && text[i] == '*') {
        c.common = true;
        ++i;
    } else if (i < text.size() && text[i] == ':') {
        ++i;
    }
    const std::size_t start = i;
    while (i < text.size() && (is_alpha(text[i]) || is_digit(text[i]) || text[i] == ':' || text[i] == '_')) ++i;
    c.header = text.substr(start, i - start);
    if (i < text.size() && text[i] == '?') {
        c.query = true;
        ++i;
    }
    // A header is letters first, no empty node, no node ending the header.
    if (c.header.empty() || !is_alpha(c.header.front()) || c.header.back() == ':' ||
        c.header.find("::") != std::string_view::npos || (c.common && c.header.find(':') != std::string_view::npos)) {
        c.syntax_error = true;
        return c;
    }
    std::string_view rest = text.substr(i);
    // Text glued to the header, as in "CHAN1:SCAL,1", is a syntax error rather than an argument.
    if (!rest.empty() && !is_space(rest.front())) {
        c.syntax_error = true;
        return c;
    }
    rest = trim(rest);
    if (rest.empty()) return c;
    std::size_t from = 0;
    char quote = 0;
    // The loop runs one past the end so the last argument closes at k == size. Commas inside '...'
    // or "..." do not split, and a quote closes only on its own kind.
    for (std::size_t k = 0; k <= rest.size(); ++k) {
        if (k < rest.size() && quote) {
            if (rest[k] == quote) quote = 0;
            continue;
        }
        if (k < rest.size() && (rest[k] == '"' || rest[k] == '\'')) {
            quote = rest[k];
            continue;
        }
        if (k == rest.size() || rest[k] == ',') {
            const std::string_view arg = trim(rest.substr(from, k - from));
            // An empty argument, as in "A 1,,2" or a trailing comma, is still pushed, but it marks
            // the command.
            if (arg.empty()) c.syntax_error = true;
            c.args.push_back(arg);
            from = k + 1;
        }
    }
    if (quote) c.syntax_error = true;
    return c;
}

} // namespace

// Uses the same quote-aware scan as the argument split, so "A 'x;y';B" gives two commands, not
// three.
void split_line(std::string_view line, std::vector<ParsedCommand>& out) {
    out.clear();
    std::size_t from = 0;
    char quote = 0;
    for (std::size_t k = 0; k <= line.size(); ++k) {
        if (k < line.size() && quote) {
            if (line[k] == quote) quote = 0;
            continue;
        }
        if (k < line.size() && (line[k] == '"' || line[k] == '\'')) {
            quote = line[k];
            continue;
        }
        if (k == line.size() || line[k] == ';') {
            const std::string_view part = trim(line.substr(from, k - from));
            if (!part.empty()) out.push_back(parse_command(part));
            from = k + 1;
        }
    }
}

// The suffix comes off the end first: "CHAN12" gives the word "CHAN" and suffix 12, "CHAN" gives
// suffix 1, and more than three digits fail. Without `suffix`, the digits stay in the word, so
// "CHAN1" equals neither form.
bool match_node(std::string_view node, std::string_view pattern, int* suffix) {
    std::size_t letters = node.size();
    if (suffix) {
        while (letters > 0 && is_digit(node[letters - 1])) --letters;
        const std::string_view digits = node.substr(letters);
        *suffix = 1;
        if (!digits.empty()) {
            if (digits.size() > 3) return false;
            int v = 0;
            std::from_chars(digits.data(), digits.data() + digits.size(), v);
            *suffix = v;
        }
    }
    const std::string_view word = node.substr(0, letters);
    if (iequal(word, pattern)) return true;
    // The short form is the pattern's capitals in order: "CHANnel" gives "CHAN". So "chan" and
    // "channel" match, but "chann" does not.
    std::array<char, 16> short_form{};
    std::size_t n = 0;
    for (char c : pattern)
        if (is_upper(c) && n < short_form.size()) short_form[n++] = c;
    return iequal(word, std::string_view(short_form.data(), n));
}

// Both strings are walked in step and must run out on the same node. "CHAN1" against
// "CHANnel#:SCALe" therefore fails.
bool match_header(std::string_view header, std::string_view pattern, std::vector<int>* suffixes) {
    if (suffixes) suffixes->clear();
    while (true) {
        const std::size_t hn = header.find(':');
        const std::size_t pn = pattern.find(':');
        std::string_view hnode = header.substr(0, hn);
        std::string_view pnode = pattern.substr(0, pn);
        const bool takes_suffix = !pnode.empty() && pnode.back() == '#';
        if (takes_suffix) pnode.remove_suffix(1);
        int suffix = 0;
        if (!match_node(hnode, pnode, takes_suffix ? &suffix : nullptr)) return false;
        if (takes_suffix && suffixes) suffixes->push_back(suffix);
        if ((hn == std::string_view::npos) != (pn == std::string_view::npos)) return false;
        if (hn == std::string_view::npos) return true;
        header.remove_prefix(hn + 1);
        pattern.remove_prefix(pn + 1);
    }
}

std::optional<double> parse_number(std::string_view text, std::string_view unit) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    // from_chars takes no leading '+'.
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
        // A second sign, as in "+-1", is refused.
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                           std::chars_format::general);
    // This refuses text not starting with a number, an out-of-range value such as "1e400", and a
    // spelled "inf" or "nan".
    if (ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
    std::string_view suffix = trim(text.substr(static_cast<std::size_t>(end - text.data())));
    if (negative) value = -value;
    if (suffix.empty()) return value;

    // The unit last, then what is left must be a multiplier. "M" alone is milli in SCPI;
    // mega is "MA" (and "MHZ" is the one common exception, read as megahertz).
    if (iequal(unit, "HZ") && iequal(suffix, "MHZ")) return value * 1e6;
    // The unit is stripped first, and the rest must then be a multiplier. "500 mv" with unit "V"
    // leaves "m", giving 0.5, and "1MAHZ" leaves "MA", giving 1e6. A unit that was not asked for,
    // such as "5V" with unit "S", leaves "V" and gives nullopt.
    if (!unit.empty() && suffix.size() >= unit.size() && iequal(suffix.substr(suffix.size() - unit.size()), unit))
        suffix.remove_suffix(unit.size());
    else if (iequal(unit, "PCT") && suffix == "%")
        suffix = {};
    if (suffix.empty()) return value;
    struct Multiplier {
        std::string_view name;
        double factor;
    };
    static constexpr std::array<Multiplier, 7> kMultipliers{
        {{"P", 1e-12}, {"N", 1e-9}, {"U", 1e-6}, {"M", 1e-3}, {"K", 1e3}, {"MA", 1e6}, {"G", 1e9}}};
    for (const Multiplier& m : kMultipliers)
        if (iequal(suffix, m.name)) return value * m.factor;
    return std::nullopt;
}

bool match_choice(std::string_view text, std::string_view pattern) { return match_node(trim(text), pattern); }

std::optional<bool> parse_boolean(std::string_view text) {
    text = trim(text);
    // Anything else, such as "2" or "1.0", gives nullopt.
    if (iequal(text, "ON") || text == "1") return true;
    if (iequal(text, "OFF") || text == "0") return false;
    return std::nullopt;
}

void append_number(std::string& out, double value) {
    std::array<char, 32> buf{};
    // 0.001 gives "1.000000E-03".
    const int n = std::snprintf(buf.data(), buf.size(), "%.6E", value);
    out.append(buf.data(), static_cast<std::size_t>(n));
}

// A 5-byte payload gives "#15" and then the bytes; a 1200-byte payload gives "#41200".
void append_block(std::string& out, std::string_view bytes) {
    const std::string length = std::to_string(bytes.size());
    out.push_back('#');
    out.push_back(static_cast<char>('0' + length.size()));
    out += length;
    out.append(bytes);
}

} // namespace orv::remote
