// SPDX-License-Identifier: MIT
#include "core/scope/display_setup.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "core/scope/frame_average.h"
#include "core/scope/setup_files.h"

namespace orv {
namespace {

constexpr std::string_view kPersistence = "persistence";
constexpr std::string_view kAveraging = "averaging";

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

DisplaySetup parse_display_setup(std::string_view text) {
    DisplaySetup setup;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = trimmed(line.substr(0, eq));
        const std::string_view value = trimmed(line.substr(eq + 1));
        if (name == kPersistence) {
            const auto it = std::find(kPersistenceWords.begin(), kPersistenceWords.end(), value);
            if (it != kPersistenceWords.end()) setup.persistence = static_cast<int>(it - kPersistenceWords.begin());
        } else if (name == kAveraging) {
            for (const int frames : kAverageChoices)
                if (value == (frames == 0 ? std::string("off") : std::to_string(frames))) setup.averaging = frames;
        }
    }
    return setup;
}

std::string display_setup_text(const DisplaySetup& setup) {
    const int p = std::clamp(setup.persistence, 0, static_cast<int>(kPersistenceWords.size()) - 1);
    std::string text(kPersistence);
    text += '=';
    text += kPersistenceWords[static_cast<std::size_t>(p)];
    text += '\n';
    text += kAveraging;
    text += '=';
    text += setup.averaging > 1 ? std::to_string(setup.averaging) : std::string("off");
    text += '\n';
    return text;
}

DisplaySetup read_display_setup(const ProgramFolder& folder) {
    std::array<char, 1024> text{}; // far more than the choices take; a longer file is not ours
    const RawRead r = read_raw_file(folder.setup_file(kDisplaySetupFile), std::as_writable_bytes(std::span(text)));
    if (r.status != SetupStatus::Ok || r.bytes == text.size()) return {};
    return parse_display_setup(std::string_view(text.data(), r.bytes));
}

bool save_display_setup(const ProgramFolder& folder, const DisplaySetup& setup) {
    const std::string text = display_setup_text(setup);
    return write_raw_file_atomic(folder.setup_file(kDisplaySetupFile), std::as_bytes(std::span(text)));
}

} // namespace orv
