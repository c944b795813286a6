// SPDX-License-Identifier: MIT
// The text side of the remote-control protocol: a line cut into commands, a header matched
// against the long and short forms of its mnemonics, numbers with SI multipliers and units, and
// the IEEE 488.2 definite-length block. Pure functions over views of the caller's line; nothing
// here keeps state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::remote {

// One command of a line: "CHAN1:SCAL 0.5" -> header "CHAN1:SCAL", arguments {"0.5"}.
struct ParsedCommand {
    std::string_view header;            // without the leading ':' and the trailing '?'
    bool common = false;                // "*IDN?", "*RST" ...
    bool query = false;
    std::vector<std::string_view> args; // trimmed; an empty list when there are none
    bool syntax_error = false;          // stray characters, an empty argument, an unclosed quote
};

// Cuts a line (without its terminator) at the semicolons outside quotes. `out` is cleared
// first; empty commands (";;", a trailing ';') are skipped.
void split_line(std::string_view line, std::vector<ParsedCommand>& out);

// Whether `node` ("CHAN1", "channel2", "TRIG") is `pattern` ("CHANnel") in its long or short
// form (the short form is the pattern's upper-case letters), case-insensitive. With
// `suffix` non-null, trailing digits are a numeric suffix written into it (1 when absent);
// without it, digits do not match.
bool match_node(std::string_view node, std::string_view pattern, int* suffix = nullptr);

// Whether `header` matches `pattern` node by node ("CHANnel#:SCALe", '#' taking a suffix).
// Suffixes are written into `suffixes` in order.
bool match_header(std::string_view header, std::string_view pattern, std::vector<int>* suffixes = nullptr);

// A decimal number with an optional SI multiplier (p, n, u, m, k, MA for mega, G) and an
// optional unit; `unit` is the only unit accepted ("V", "S", "HZ", "PCT", "DIV"; empty: none).
// Case-insensitive as SCPI is: "1mV", "2E-3", "500 mv", "1MAHZ". nullopt for anything else.
std::optional<double> parse_number(std::string_view text, std::string_view unit = {});

// Whether `text` is one of the choice's forms (long or short, case-insensitive).
bool match_choice(std::string_view text, std::string_view pattern);

// "ON"/"1" -> true, "OFF"/"0" -> false.
std::optional<bool> parse_boolean(std::string_view text);

// A number as answers are written: "%.6E" ("1.000000E-03").
void append_number(std::string& out, double value);

// "#" + digit count + length + the bytes.
void append_block(std::string& out, std::string_view bytes);

// What a measurement with no value reads: the usual "not a number" of these instruments.
inline constexpr double kNotANumber = 9.91e37;

} // namespace orv::remote
