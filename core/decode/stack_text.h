// SPDX-License-Identifier: MIT
// A decoder stack as the user writes it: "uart:baudrate=9600:rx=A", stacked decoders chained
// with ',' ("i2c:scl=A:sda=B,eeprom24xx"). Parsing is pure text work; what the keys mean (a
// channel of the decoder or one of its options) is settled against the library's catalogue
// (see resolve_stack in decoder_library.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::decode {

struct StackEntry {
    std::string id;
    std::vector<std::pair<std::string, std::string>> settings; // key=value, in the order given
    bool operator==(const StackEntry&) const = default;
};

struct DecoderStack {
    std::vector<StackEntry> decoders; // lowest first
    bool operator==(const DecoderStack&) const = default;
};

// nullopt and *error when the text is not a stack: empty, an empty decoder id, a setting without
// '=' or with an empty key, a key given twice, or characters outside printable ASCII.
std::optional<DecoderStack> parse_stack(std::string_view text, std::string* error = nullptr);
// The text parse_stack reads back into the same stack.
std::string to_string(const DecoderStack& stack);

// "A" / "B" (either case) as channel index 0 / 1; nullopt for anything else.
std::optional<int> parse_input_name(std::string_view text);

} // namespace orv::decode
