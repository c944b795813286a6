// SPDX-License-Identifier: MIT
#include "core/decode/stack_text.h"

#include <algorithm>

namespace orv::decode {
namespace {

// Parses the written decoder stack. The text is split on ',' into decoders, and each decoder is
// split on ':' into an id and KEY=VALUE settings. The first failure stops the parse, and fail
// stores its message in the optional error string. to_string joins a stack back together with the
// same separators.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(sep, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        // Every separator yields a part, so "a,,b" gives "a", "", "b" and the empty text gives one
        // empty part; parse_decoder relies on fields[0] existing.
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

// Returns false so that callers can write `return fail(...)`; a null error pointer only drops the
// message.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool parse_decoder(std::string_view text, StackEntry& out, std::string* error) {
    const auto fields = split(text, ':');
    if (fields[0].empty()) return fail(error, "a decoder without an id in \"" + std::string(text) + "\"");
    out.id = std::string(fields[0]);
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string_view f = fields[i];
        // The key ends at the first '=', so a value may hold more '=' signs or be empty ("k="
        // gives k with ""); a leading '=' is an empty key and is refused.
        const std::size_t eq = f.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return fail(error, "decoder " + out.id + ": \"" + std::string(f) + "\" is not KEY=VALUE");
        std::string key(f.substr(0, eq));
        if (std::any_of(out.settings.begin(), out.settings.end(), [&](const auto& s) { return s.first == key; }))
            return fail(error, "decoder " + out.id + ": " + key + " is given twice");
        out.settings.emplace_back(std::move(key), std::string(f.substr(eq + 1)));
    }
    return true;
}

} // namespace

std::optional<DecoderStack> parse_stack(std::string_view text, std::string* error) {
    if (text.empty()) {
        fail(error, "an empty decoder stack");
        return std::nullopt;
    }
    if (std::any_of(text.begin(), text.end(), [](char c) { return c < 0x20 || c > 0x7E; })) {
        fail(error, "a decoder stack holds only printable characters");
        return std::nullopt;
    }
    DecoderStack stack;
    // A trailing or doubled ',' gives an empty part, which parse_decoder refuses as a decoder
    // without an id.
    for (const std::string_view part : split(text, ',')) {
        StackEntry d;
        if (!parse_decoder(part, d, error)) return std::nullopt;
        stack.decoders.push_back(std::move(d));
    }
    return stack;
}

std::string to_string(const DecoderStack& stack) {
    std::string out;
    for (const StackEntry& d : stack.decoders) {
        if (!out.empty()) out += ',';
        out += d.id;
        // No id, key or value that parse_stack accepts can hold ',' or ':', so joining with these
        // separators reads back to the same stack.
        for (const auto& [key, value] : d.settings) out += ':' + key + '=' + value;
    }
    return out;
}

std::optional<int> parse_input_name(std::string_view text) {
    if (text == "A" || text == "a") return 0;
    if (text == "B" || text == "b") return 1;
    return std::nullopt;
}

} // namespace orv::decode
