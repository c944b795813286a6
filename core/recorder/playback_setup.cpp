// SPDX-License-Identifier: MIT
#include "core/recorder/playback_setup.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "core/scope/setting_lines.h"

namespace orv::recorder {
namespace {

constexpr std::string_view kPace = "pace";
constexpr std::string_view kRealTime = "real-time";
constexpr std::string_view kInterval = "interval";

} // namespace

PlaybackSetup read_playback_setup(const ProgramFolder& folder) {
    PlaybackSetup setup;
    for_each_setting(read_setting_file(folder.setup_file(kPlaybackSetupFile)),
                     [&](std::string_view name, std::string_view value) {
                         // Only "pace" lines are read. An unknown value leaves the current choice,
                         // and a later pace line overrides an earlier one.
                         if (name != kPace) return;
                         if (value == kRealTime) setup.real_time = true;
                         else if (value == kInterval) setup.real_time = false;
                     });
    return setup;
}

bool save_playback_setup(const ProgramFolder& folder, const PlaybackSetup& setup) {
    // The file is the single line "pace=real-time" or "pace=interval", both values that
    // read_playback_setup accepts.
    std::string text(kPace);
    text += '=';
    text += setup.real_time ? kRealTime : kInterval;
    text += '\n';
    // The write goes through write_raw_file_atomic, so a failed save leaves the previous file in
    // place.
    return write_raw_file_atomic(folder.setup_file(kPlaybackSetupFile), std::as_bytes(std::span(text)));
}

} // namespace orv::recorder
