// SPDX-License-Identifier: MIT
#include "cli/decode_output.h"

#include <algorithm>
#include <cstdlib>

#include "cli/diagnostics.h"

namespace orv::cli {
namespace {

// Empty fields are kept: "a,,b" gives "a", "", "b", and "" gives a single empty string.
std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(sep, from);
        out.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

} // namespace

int take_decode_option(std::span<const std::string_view> args, std::size_t& i, DecodeOptions& o, std::string* error) {
    const std::string_view a = args[i];
    // Any other argument is left alone (0) so that the caller can try its own options on it.
    const bool known = a == "--pd" || a == "--rows" || a == "--threshold" || a == "--samplenum";
    if (!known) return 0;
    // --samplenum is the only one of the four without a value.
    if (a == "--samplenum") {
        o.sample_numbers = true;
        return 1;
    }
    if (i + 1 >= args.size()) {
        *error = std::string(a) + " needs a value";
        return -1;
    }
    const std::string_view v = args[++i];
    if (a == "--pd") {
        // Only the syntax is checked here; the decoder library resolves the kept text later in
        // resolve_decode_stacks.
        if (!decode::parse_stack(v, error)) return -1;
        o.stack_texts.emplace_back(v);
    } else if (a == "--rows") {
        for (const std::string& part : split(v, ',')) {
            const auto eq = part.find('=');
            // "=rx" and "uart=" are rejected; "uart=rx:tx,i2c=address" gives uart with rows rx and
            // tx, and i2c with address.
            if (eq == std::string::npos || eq == 0 || eq + 1 == part.size()) {
                *error = "--rows needs DECODER=ROW[:ROW...], not \"" + part + "\"";
                return -1;
            }
            o.rows.emplace_back(part.substr(0, eq), split(std::string_view(part).substr(eq + 1), ':'));
        }
    } else {
        const auto eq = v.find('=');
        // "A=1.5" splits into input A and level "1.5"; without an '=' the name is empty and the
        // level is empty too.
        const auto input = decode::parse_input_name(v.substr(0, eq == std::string_view::npos ? 0 : eq));
        const std::string level(eq == std::string_view::npos ? std::string_view() : v.substr(eq + 1));
        char* end = nullptr;
        const double volts = std::strtod(level.c_str(), &end);
        // A number must use the whole text and lie strictly between -1000 and 1000; the negated
        // comparison also rejects NaN.
        if (!input || level.empty() || (level != "auto" && (*end != '\0' || !(volts > -1000 && volts < 1000)))) {
            *error = "--threshold needs A=VOLTS, A=auto, B=VOLTS or B=auto";
            return -1;
        }
        // "auto" stores a default Threshold; a number stores one with false and the volts.
        o.thresholds[static_cast<std::size_t>(*input)] = level == "auto" ? decode::Threshold{} : decode::Threshold{false, volts};
    }
    return 1;
}

bool resolve_decode_stacks(DecodeOptions& o, std::string* error) {
    // Clearing first keeps a second call from adding the same stacks twice.
    o.stacks.clear();
    for (const std::string& text : o.stack_texts) {
        auto r = decode::DecoderLibrary::instance().resolve(text, error);
        if (!r) return false;
        o.stacks.push_back(std::move(*r));
    }
    // Every --rows decoder must occur in some stack, and each name must be a row or class of every
    // decoder with that id.
    for (const auto& [decoder, rows] : o.rows) {
        const bool used = std::any_of(o.stacks.begin(), o.stacks.end(), [&](const decode::ResolvedStack& s) {
            return std::any_of(s.decoders.begin(), s.decoders.end(), [&](const auto& d) { return d.info.id == decoder; });
        });
        if (!used) {
            *error = "--rows names " + decoder + ", which no --pd stack holds";
            return false;
        }
        for (const auto& s : o.stacks)
            for (const auto& d : s.decoders) {
                if (d.info.id != decoder) continue;
                for (const std::string& r : rows) {
                    const bool row = std::any_of(d.info.rows.begin(), d.info.rows.end(), [&](const auto& x) { return x.id == r; });
                    const bool cls = std::any_of(d.info.classes.begin(), d.info.classes.end(), [&](const auto& x) { return x.id == r; });
                    if (!row && !cls) {
                        *error = "decoder " + decoder + " has no row or class \"" + r + "\"";
                        return false;
                    }
                }
            }
    }
    return true;
}

bool annotation_shown(const DecodeOptions& o, const decode::Annotation& a) {
    if (o.rows.empty()) {
        // The top decoder of the annotation's stack: the one with no decoder above it.
        for (const auto& s : o.stacks)
            if (static_cast<std::size_t>(a.decoder_index) < s.decoders.size() &&
                s.decoders[static_cast<std::size_t>(a.decoder_index)].info.id == a.decoder)
                return static_cast<std::size_t>(a.decoder_index) + 1 == s.decoders.size();
        return true;
    }
    // As sigrok-cli reads -A: a name that is a class of the decoder is that class, else a row.
    const decode::DecoderInfo* info = nullptr;
    // When several stacks hold the same decoder id, the last one found supplies the class list.
    for (const auto& s : o.stacks)
        for (const auto& d : s.decoders)
            if (d.info.id == a.decoder) info = &d.info;
    const auto is_class = [&](const std::string& name) {
        return info && std::any_of(info->classes.begin(), info->classes.end(), [&](const auto& c) { return c.id == name; });
    };
    for (const auto& [decoder, rows] : o.rows)
        if (decoder == a.decoder && std::any_of(rows.begin(), rows.end(), [&](const std::string& r) {
                // A class match is tried first; a row match counts only when that name is not also
                // a class of the decoder.
                return r == a.class_id || (r == a.row_id && !is_class(r));
            }))
            return true;
    return false;
}

std::string annotation_line(const DecodeOptions& o, const decode::Annotation& a) {
    std::string line;
    if (o.sample_numbers) line = std::to_string(a.start) + "-" + std::to_string(a.end) + " ";
    // Only the first text is printed; an annotation without text still gets its "instance: "
    // prefix.
    line += a.instance + ": " + (a.texts.empty() ? std::string() : a.texts.front());
    return line;
}

void print_annotations(const DecodeOptions& o, const std::vector<decode::Annotation>& all, std::FILE* out) {
    for (const decode::Annotation& a : all)
        if (annotation_shown(o, a)) std::fprintf(out, "%s\n", annotation_line(o, a).c_str());
}

bool report_decode_status(std::string_view verb, const decode::DecodeFeed& feed, const DecodeOptions& o, bool analog) {
    std::array<bool, 2> used{false, false};
    for (const auto& stack : o.stacks)
        for (const auto& [channel, input] : stack.decoders.front().channels) used[static_cast<std::size_t>(input)] = true;
    bool ok = true;
    const auto all = feed.status();
    for (const decode::SessionStatus& s : all) {
        if (s.error.empty()) continue;
        fail(verb, s.error);
        ok = false;
    }
    // The inputs are the same for every stack: said once.
    if (analog && !all.empty())
        for (int ch = 0; ch < 2; ++ch)
            if (used[static_cast<std::size_t>(ch)] && all.front().no_transitions[static_cast<std::size_t>(ch)])
                std::fprintf(stderr, "orv5800-cli %.*s: input %c: no transitions\n", static_cast<int>(verb.size()),
                             verb.data(), ch == 0 ? 'A' : 'B');
    // Only stopped sessions make the result false; inputs without transitions are reported but do
    // not.
    return ok;
}

} // namespace orv::cli
