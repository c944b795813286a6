// SPDX-License-Identifier: MIT
#include "ui/decode/decode_setup.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/decode/stack_text.h"
#include "core/scope/setup_files.h"

namespace orv::ui {

namespace {

// Strips spaces and tabs from the front and spaces, tabs and '\r' from the back, so a file saved
// with CRLF line ends parses the same as one with LF.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

} // namespace

// Walks the text one line at a time and ignores every line that starts with neither keyword. Later
// lines for the same channel override earlier ones. Stacks are kept in file order, duplicates
// included.
DecodeSetup parse_decode_setup(std::string_view text) {
    DecodeSetup setup;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = trimmed(text.substr(0, eol));
        // A last line without '\n' gives npos, so substr(0, npos) takes the rest and the text
        // becomes empty, which ends the loop.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (line.starts_with("stack ")) {
            const std::string_view stack = trimmed(line.substr(6));
            // The stack text is stored trimmed but otherwise as written, and only when parse_stack
            // accepts it.
            if (orv::decode::parse_stack(stack)) setup.stacks.emplace_back(stack);
        } else if (line.starts_with("threshold ")) {
            line = trimmed(line.substr(10));
            const std::size_t space = line.find(' ');
            // A threshold line with a channel name but no value is passed over.
            if (space == std::string_view::npos) continue;
            const auto channel = orv::decode::parse_input_name(line.substr(0, space));
            const std::string_view value = trimmed(line.substr(space + 1));
            if (!channel) continue;
            orv::decode::Threshold& t = setup.thresholds[static_cast<std::size_t>(*channel)];
            if (value == "auto") {
                // "auto" resets the channel to a value-initialised Threshold, the same as a
                // channel the file never names.
                t = {};
                continue;
            }
            double volts = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), volts);
            // The number must fill the whole value and be finite. "1.4V" fails the end check, and
            // "nan" or "inf" fails isfinite. A rejected value leaves whatever an earlier line set.
            if (ec == std::errc() && end == value.data() + value.size() && std::isfinite(volts)) t = {false, volts};
        }
    }
    return setup;
}

// Always writes both threshold lines, A before B, and then one stack line each in vector order,
// which is the same line shape the parser reads back.
std::string decode_setup_text(const DecodeSetup& setup) {
    std::ostringstream out;
    for (int c = 0; c < 2; ++c) {
        const orv::decode::Threshold& t = setup.thresholds[static_cast<std::size_t>(c)];
        out << "threshold " << (c == 0 ? 'A' : 'B') << ' ';
        if (t.automatic) {
            out << "auto";
        } else {
            // The shortest text that reads back as the same number.
            char volts[32];
            // to_chars with no format gives the shortest text that round-trips through from_chars.
            // 32 chars is more than any double needs.
            const auto r = std::to_chars(volts, volts + sizeof volts, t.volts);
            out << std::string_view(volts, static_cast<std::size_t>(r.ptr - volts));
        }
        out << '\n';
    }
    for (const std::string& s : setup.stacks) out << "stack " << s << '\n';
    return out.str();
}

DecodeSetup read_decode_setup(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing or unopenable file gives the defaults, not an error.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parse_decode_setup(text.str());
}

bool write_decode_setup(const std::filesystem::path& file, const DecodeSetup& setup) {
    const std::string text = decode_setup_text(setup);
    // Success is whatever write_raw_file_atomic reports for the whole text.
    return orv::write_raw_file_atomic(file, std::as_bytes(std::span<const char>(text.data(), text.size())));
}

} // namespace orv::ui
