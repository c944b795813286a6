// SPDX-License-Identifier: MIT
// The SCPI error queue of one client: first in, first out, bounded. When it is full the newest
// entry becomes -350 "Queue overflow", as the standard asks, so a client that never reads its
// errors cannot grow it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace orv::remote {

enum class ScpiError : int {
    None = 0,
    CommandError = -100,
    SyntaxError = -102,
    ParameterNotAllowed = -108,
    MissingParameter = -109,
    UndefinedHeader = -113,
    HeaderSuffixOutOfRange = -114,
    ExecutionError = -200,
    SettingsConflict = -221,
    DataOutOfRange = -222,
    TooMuchData = -223,
    IllegalParameterValue = -224,
    DataCorruptOrStale = -230,
    DataQuestionable = -231,
    QueueOverflow = -350,
    QueryInterrupted = -410,
};

// The standard text of a code: "Undefined header" for -113 and so on.
std::string_view error_text(ScpiError error);

class ErrorQueue {
public:
    static constexpr std::size_t kCapacity = 16;

    // `detail` follows the standard text after ';' (at most 80 characters are kept).
    void push(ScpiError error, std::string_view detail = {});
    // Appends the oldest entry as `-113,"Undefined header"` (or `0,"No error"`) and removes it.
    void pop_to(std::string& out);
    void clear() { count_ = 0; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

private:
    struct Entry {
        ScpiError error = ScpiError::None;
        std::array<char, 80> detail{};
        std::size_t detail_size = 0;
    };
    std::array<Entry, kCapacity> entries_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

} // namespace orv::remote
