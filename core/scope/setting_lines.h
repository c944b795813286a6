// SPDX-License-Identifier: MIT
// The small text setup files of the features beside the fixed-size records (playback, statistics,
// display): one "name=value" line a setting, names and values trimmed of blanks and carriage
// returns; a line without '=' or with a name the reader does not know says nothing.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/scope/setup_files.h"

namespace orv {

inline std::string_view trimmed_setting(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Calls each(name, value) for every "name=value" line of `text`, in order.
template <typename Each>
void for_each_setting(std::string_view text, Each&& each) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto eq = line.find('=');
        if (eq != std::string_view::npos) each(trimmed_setting(line.substr(0, eq)), trimmed_setting(line.substr(eq + 1)));
    }
}

// The text of such a file; empty when it is missing, unreadable, or longer than any of ours
// (then it is not ours).
inline std::string read_setting_file(const std::filesystem::path& file) {
    std::array<char, 1024> text{};
    const RawRead r = read_raw_file(file, std::as_writable_bytes(std::span(text)));
    if (r.status != SetupStatus::Ok || r.bytes == text.size()) return {};
    return std::string(text.data(), r.bytes);
}

} // namespace orv
