// SPDX-License-Identifier: MIT
// A capture as comma-separated values, for programs: comment lines "# name: value" with the
// settings, a heading line, then one row a sample: time in seconds from the trigger point, then
// each channel (volts, or 0 / 1 for a logic channel). Numbers always use a decimal point and the
// shortest text that reads back to the same value, whatever the user's regional settings; lines
// end in LF.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/files/capture.h"

namespace orv::files {

inline constexpr std::string_view kCsvExtension = ".csv";
// The most rows the reader takes.
inline constexpr std::size_t kCsvMaxRows = 1u << 20;

std::string capture_csv(const Capture& capture);

struct CsvRead {
    bool ok = false;
    std::string message; // "line 12: ..." when refused
    Capture capture;     // analog channels named by the heading; notes from the comments
};
// Reads two or more channel columns after the time. The sample rate is the "sample rate" note
// when there is one, else the spacing of the first two rows; every row must then lie on that
// grid (within a tenth of a sample). The trigger sample is where the time is zero.
CsvRead read_capture_csv(std::string_view text);
CsvRead read_capture_csv_file(const std::string& path);

} // namespace orv::files
