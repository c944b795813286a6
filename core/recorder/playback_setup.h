// SPDX-License-Identifier: MIT
// The player's choices beyond the preference image: a small text file of its own in the program
// folder's setup/, one "name=value" line per choice, so the fixed-size preference and mode files
// keep their layout. A missing or unreadable file, or a value this program does not know, leaves
// the default.
#pragma once

#include <string_view>

#include "core/scope/program_folder.h"

namespace orv::recorder {

inline constexpr std::string_view kPlaybackSetupFile = "playback.cfg";

struct PlaybackSetup {
    // "Real Time" of "Playback Setting": a real-time record in standard format plays at the rate
    // it was recorded. Off, every set plays at the preference's interval.
    bool real_time = false;
    bool operator==(const PlaybackSetup&) const = default;
};

PlaybackSetup read_playback_setup(const ProgramFolder& folder);
// Written beside and renamed over the old file. False when the write failed (the old file stays).
bool save_playback_setup(const ProgramFolder& folder, const PlaybackSetup& setup);

} // namespace orv::recorder
