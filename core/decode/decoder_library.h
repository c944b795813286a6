// SPDX-License-Identifier: MIT
// The protocol decoder library, owned once per process. The library and its embedded Python are
// started on first use and stopped at exit, both on the owner's own thread; callers only ever see
// plain copies of what the library reports (the catalogue below), so no window or acquisition
// thread runs library code. Decoding itself happens in DecodeSession (decode_session.h).
//
// Thread safety: every function here may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/decode/stack_text.h"

namespace orv::decode {

struct ChannelInfo {
    std::string id;   // "rx"
    std::string name; // "RX"
    std::string desc; // "UART receive line"
    bool required = false;
};

enum class OptionType { Integer, Real, Text };

struct OptionInfo {
    std::string id;
    std::string desc;
    OptionType type = OptionType::Text;
    std::string default_value;       // as the user would write it
    std::vector<std::string> values; // the allowed values; empty: any value of the type
};

struct ClassInfo {
    std::string id;   // "rx-data"
    std::string desc; // "RX data"
};

struct RowInfo {
    std::string id;
    std::string desc;
    std::vector<int> classes; // indexes into DecoderInfo::classes
};

struct DecoderInfo {
    std::string id;       // "uart"
    std::string name;     // "UART"
    std::string longname; // "Universal Asynchronous Receiver/Transmitter"
    std::string desc;     // one line
    std::vector<std::string> inputs;  // "logic", or the outputs of a decoder below it
    std::vector<std::string> outputs;
    std::vector<ChannelInfo> channels; // required ones first, in the decoder's order
    std::vector<OptionInfo> options;
    std::vector<ClassInfo> classes;
    std::vector<RowInfo> rows; // a decoder without rows shows each class on a row of its own

    // The row a class is drawn on: its index in `rows`, or, for a decoder without rows, the
    // class index itself. -1 when the class is on no row.
    int row_of_class(int ann_class) const;
    const OptionInfo* option(std::string_view id) const;
    const ChannelInfo* channel(std::string_view id) const;
};

// One decoder of a stack checked against the catalogue: options typed and in range, channels
// mapped to inputs (0 A, 1 B).
struct ResolvedDecoder {
    DecoderInfo info;
    std::vector<std::pair<std::string, std::string>> options; // values checked against their type
    std::vector<std::pair<std::string, int>> channels;
};

struct ResolvedStack {
    DecoderStack stack;
    std::vector<ResolvedDecoder> decoders; // lowest first
    std::string text() const { return to_string(stack); }
};

class DecoderLibrary {
public:
    // The one owner. Starts the library on first use (never twice), stops it at exit.
    static DecoderLibrary& instance();

    // Empty when the library started; else why not (no decoder could run then).
    std::string start_error();
    // Every decoder the library holds, sorted by id. Loads them all the first time.
    std::vector<DecoderInfo> catalogue();
    // One decoder, loaded on demand; nullopt when the library holds no decoder of that id.
    std::optional<DecoderInfo> find(std::string_view id);

    // Checks a stack: known decoders, each key a channel or an option of its decoder, option values
    // of the option's type and among its allowed values, the lowest decoder's required channels
    // mapped to A or B, and each decoder able to sit on the one below it. nullopt and *error, in
    // the program's words, otherwise.
    std::optional<ResolvedStack> resolve(const DecoderStack& stack, std::string* error);
    std::optional<ResolvedStack> resolve(std::string_view text, std::string* error);

    // What the library reported as errors since the last call (a decoder's Python exception
    // with its traceback, one report a line group), oldest first; empty when nothing.
    std::string take_error_reports();

    DecoderLibrary(const DecoderLibrary&) = delete;
    DecoderLibrary& operator=(const DecoderLibrary&) = delete;

private:
    DecoderLibrary();
    ~DecoderLibrary();
    struct Owner;
    Owner* owner_;
};

// The checks of DecoderLibrary::resolve against a given list of decoders (the library's own, or
// a test's).
std::optional<ResolvedStack> resolve_stack(const DecoderStack& stack,
                                           const std::vector<DecoderInfo>& known, std::string* error);

} // namespace orv::decode
