// SPDX-License-Identifier: MIT
// The view's persistence and averaging choices: a small text file of their own in the program
// folder's setup/, one "name=value" line each ("persistence=0.5", "averaging=16"), so the
// fixed-size preference and mode files keep their layout. A missing or unreadable file, or a
// value this program does not know, leaves the default (both off).
#pragma once

#include <array>
#include <limits>
#include <string>
#include <string_view>

#include "core/scope/program_folder.h"

namespace orv {

inline constexpr std::string_view kDisplaySetupFile = "display.cfg";

// The persistence choices in their order: off, seconds, infinite.
inline constexpr std::array<double, 9> kPersistenceSeconds{
    0, 0.1, 0.2, 0.5, 1, 2, 5, 10, std::numeric_limits<double>::infinity()};
// Their words in the file (and the window's texts before translation).
inline constexpr std::array<std::string_view, 9> kPersistenceWords{"off", "0.1", "0.2", "0.5", "1",
                                                                   "2",   "5",   "10",  "infinite"};

struct DisplaySetup {
    int persistence = 0; // index into kPersistenceSeconds
    int averaging = 0;   // frames, one of kAverageChoices (0 off)
    double persistence_seconds() const { return kPersistenceSeconds[static_cast<std::size_t>(persistence)]; }
    bool operator==(const DisplaySetup&) const = default;
};

DisplaySetup parse_display_setup(std::string_view text);
std::string display_setup_text(const DisplaySetup& setup);

DisplaySetup read_display_setup(const ProgramFolder& folder);
// Written beside and renamed over the old file. False when the write failed (the old file stays).
bool save_display_setup(const ProgramFolder& folder, const DisplaySetup& setup);

} // namespace orv
