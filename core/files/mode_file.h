// SPDX-License-Identifier: MIT
// The user mode file (.uat): CurrentSettings (128 bytes), UserPrefs (344) and the three trace
// check boxes, 475 bytes with no signature. A mode file is read into temporaries and checked
// before anything of it is applied.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/scope/torv.h"
#include "core/scope/user_prefs.h"

namespace orv::files {

inline constexpr std::size_t kModeFileBytes = 128 + 344 + 3;

struct ModeImage {
    Torv settings;
    UserPrefs prefs;
    std::array<bool, 3> check_boxes{}; // CheckBox1 (A shown), CheckBox2 (B shown), CheckBox3 (trigger marker)
};

enum class ModeStatus {
    Ok,
    OpenFailed,  // "Can't perform mode operations: Open, Read or Close."
    ReadFailed,  // "Can't perform file operations: Open, Read or Close."
    Rejected,    // short, long or with a time base no table has: the open error and
                 // kModeFileRejected, nothing applied
    WriteFailed, // "Can't perform Mode Save operation."
};

inline constexpr std::string_view kModeFileRejected =
    "not a mode file (not 475 bytes long, or a time base no table has)";

struct ModeLoad {
    ModeStatus status = ModeStatus::Rejected;
    ModeImage image;
};

// The run mode a restore re-enters: the file's, except Playback, which needs the set that was
// open when the file was saved (without it the player bar is gone and nothing is drawn): Auto.
inline RunMode run_mode_to_reenter(RunMode saved) { return saved == RunMode::Playback ? RunMode::Auto : saved; }

std::vector<uint8_t> encode_mode(const ModeImage& image);
// Accepts exactly 475 bytes with a usable time base; the records are returned as read (the
// caller repairs them against its controls with repair_settings / repair_prefs).
ModeLoad decode_mode(std::span<const uint8_t> bytes);

ModeStatus write_mode_file(const std::string& path, const ModeImage& image);
ModeLoad read_mode_file(const std::string& path);

} // namespace orv::files
