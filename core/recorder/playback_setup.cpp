// SPDX-License-Identifier: MIT
#include "core/recorder/playback_setup.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "core/scope/setup_files.h"

namespace orv::recorder {
namespace {

constexpr std::string_view kPace = "pace";
constexpr std::string_view kRealTime = "real-time";
constexpr std::string_view kInterval = "interval";

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

PlaybackSetup read_playback_setup(const ProgramFolder& folder) {
    std::array<char, 1024> text{}; // far more than the choices take; a longer file is not ours
    const RawRead r = read_raw_file(folder.setup_file(kPlaybackSetupFile), std::as_writable_bytes(std::span(text)));
    PlaybackSetup setup;
    if (r.status != SetupStatus::Ok || r.bytes == text.size()) return setup;
    std::string_view rest(text.data(), r.bytes);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || trimmed(line.substr(0, eq)) != kPace) continue;
        const std::string_view value = trimmed(line.substr(eq + 1));
        if (value == kRealTime) setup.real_time = true;
        else if (value == kInterval) setup.real_time = false;
    }
    return setup;
}

bool save_playback_setup(const ProgramFolder& folder, const PlaybackSetup& setup) {
    std::string text(kPace);
    text += '=';
    text += setup.real_time ? kRealTime : kInterval;
    text += '\n';
    return write_raw_file_atomic(folder.setup_file(kPlaybackSetupFile), std::as_bytes(std::span(text)));
}

} // namespace orv::recorder
