// SPDX-License-Identifier: MIT
#include "core/scope/display_setup.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "core/scope/frame_average.h"
#include "core/scope/setting_lines.h"

namespace orv {
namespace {

// These are the two keys this file knows; any other name in the text is ignored.
constexpr std::string_view kPersistence = "persistence";
constexpr std::string_view kAveraging = "averaging";

} // namespace

// Parsing starts from the defaults. Each recognised line overrides a value, unknown values are
// skipped, and a later duplicate line wins.
DisplaySetup parse_display_setup(std::string_view text) {
    DisplaySetup setup;
    for_each_setting(text, [&](std::string_view name, std::string_view value) {
        if (name == kPersistence) {
            // The match is exact, so "0.50" is not found. persistence becomes the word's position
            // in the list.
            const auto it = std::find(kPersistenceWords.begin(), kPersistenceWords.end(), value);
            if (it != kPersistenceWords.end()) setup.persistence = static_cast<int>(it - kPersistenceWords.begin());
        } else if (name == kAveraging) {
            // Only "off" or the plain decimal of a listed choice is accepted, so "3" and "016"
            // leave the value unchanged.
            for (const int frames : kAverageChoices)
                if (value == (frames == 0 ? std::string("off") : std::to_string(frames))) setup.averaging = frames;
        }
    });
    return setup;
}

std::string display_setup_text(const DisplaySetup& setup) {
    // The index is clamped so that an out-of-range persistence value can never index past the
    // words.
    const int p = std::clamp(setup.persistence, 0, static_cast<int>(kPersistenceWords.size()) - 1);
    std::string text(kPersistence);
    text += '=';
    text += kPersistenceWords[static_cast<std::size_t>(p)];
    text += '\n';
    text += kAveraging;
    text += '=';
    // Averaging of 0 or 1 is written as "off". Any other number is written as it is, and parsing
    // drops it again if it is not a listed choice.
    text += setup.averaging > 1 ? std::to_string(setup.averaging) : std::string("off");
    text += '\n';
    return text;
}

DisplaySetup read_display_setup(const ProgramFolder& folder) {
    return parse_display_setup(read_setting_file(folder.setup_file(kDisplaySetupFile)));
}

bool save_display_setup(const ProgramFolder& folder, const DisplaySetup& setup) {
    const std::string text = display_setup_text(setup);
    return write_raw_file_atomic(folder.setup_file(kDisplaySetupFile), std::as_bytes(std::span(text)));
}

} // namespace orv
