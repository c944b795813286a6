// SPDX-License-Identifier: MIT
// The measurement log: a CSV file of chosen statistics items for programs and spreadsheets.
//
//   # orv5800 measurement log, started 2025-03-01T12:00:00.000Z
//   # A: 1 V/div DC probe x1 position 0; B: ...; time base 0.001 s/div; trigger ...; run mode Auto
//   # every frame                       (or: "each line: the frames of 0.2 s, mean, min and max")
//   time,A:VPP (V),A:FREQ (Hz)
//   2025-03-01T12:00:00.040Z,6.04,1000.2
//   # 2025-03-01T12:00:01.000Z settings changed (range): statistics reset; A: 2 V/div ...
//
// The first column is an ISO 8601 UTC timestamp with milliseconds; numbers have the decimal point
// whatever the locale (nine significant digits, SI base units, duty in percent); an item the frame
// has no value for is an empty field. With an interval, a line holds the interval's frame count
// and per item the mean, minimum and maximum of its frames, stamped with the interval's start; an
// interval without frames writes no line. Every line is flushed when complete, so a crash loses
// at most the line being written. Comment lines start with '#'.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/measurement_statistics.h"
#include "core/scope/torv.h"
#include "core/scope/user_prefs.h"

namespace orv::files {

using LogClock = std::chrono::system_clock;

// "2025-03-01T12:00:00.040Z", appended.
void append_iso8601_utc(std::string& out, LogClock::time_point t);
// `value` with the decimal point and at most nine significant digits; nothing for kNoValue.
void append_log_number(std::string& out, double value);
// The settings a log's values depend on, on one line: each channel's volts/div (with the probe),
// coupling, probe and position; the time base, the trigger and the run mode.
std::string describe_settings(const Torv& settings, const UserPrefs& prefs);

class MeasurementLog {
public:
    MeasurementLog() = default;
    ~MeasurementLog();
    MeasurementLog(const MeasurementLog&) = delete;
    MeasurementLog& operator=(const MeasurementLog&) = delete;

    // Creates `path` and writes the header. `interval_s` 0 logs every frame. False (and the
    // reason in error()) when the file cannot be written.
    bool open(const std::string& path, std::span<const int> items, double interval_s, LogClock::time_point start,
              std::string_view settings);
    // A frame's values; with an interval, the line of the interval before is written first once
    // `t` has left it.
    bool add_frame(LogClock::time_point t, const StatValues& values);
    // The settings changed and the statistics were reset: the interval so far is written, then a
    // comment line with `what` ("range, time base") and the new settings, and a new interval
    // starts with the next frame.
    bool settings_changed(LogClock::time_point t, std::string_view what, std::string_view settings);
    // Writes the interval so far and closes the file.
    bool close();

    bool is_open() const { return file_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    bool write_line();
    bool flush_interval();

    std::FILE* file_ = nullptr;
    std::vector<int> items_;
    LogClock::duration interval_{};
    LogClock::time_point interval_start_{};
    bool interval_open_ = false;
    uint64_t interval_frames_ = 0;
    std::array<RunningStatistics, kStatItems> interval_items_{};
    std::string line_;
    std::string error_;
};

} // namespace orv::files
