// SPDX-License-Identifier: MIT
// The tab-separated text files a spreadsheet opens: the snapshot of the frame on display, the
// spreadsheet hand-off file and the two real-time records. Lines end in CR LF; numbers are
// written with three decimals and the decimal separator the caller takes from the user's
// regional settings; dates and times come preformatted from the caller for the same reason.
// The real-time writer owns its buffer, so appending a frame allocates nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "core/scope/torv.h"

namespace orv::files {

// What turns a raw sample into volts: positions and volts/div of CurrentSettings.
struct TextScaling {
    int a_position = 0;
    int b_position = 0;
    double a_volts_per_div = 1.0;
    double b_volts_per_div = 1.0;
    double counts_per_div = 1.0;
};
TextScaling text_scaling(const Torv& settings, double counts_per_div);

// "1.250", "-0.040": fixed, three decimals, `decimal_point` in place of '.'. A value that
// rounds to zero has no sign.
void append_volts(std::string& out, double volts, char decimal_point);
// The low-speed interval in seconds from the slider position (tenths): "0.3", "1", "12.3".
std::string interval_seconds_text(int slider);

enum class ColumnHeading { AB, ChAB }; // "A\tB" (text export) or "Ch-A\tCh-B" (spreadsheet)

// The snapshot file: the five heading items, then one line per sample pair of the frame.
std::string snapshot_text(std::span<const uint16_t> frame, const TextScaling& scaling, char decimal_point,
                          std::string_view date, std::string_view time, ColumnHeading heading);

// The real-time records' first lines, written when the file is created.
std::string realtime_creation_heading(std::string_view date, std::string_view time);
// Written each time Record is pressed.
std::string high_speed_headings(std::string_view rate_text);
std::string low_speed_headings(std::string_view interval_text);

// One real-time text file, written on the main thread only.
class TextRecord {
public:
    TextRecord();
    ~TextRecord();
    TextRecord(const TextRecord&) = delete;
    TextRecord& operator=(const TextRecord&) = delete;

    bool create(const std::string& path);
    bool open() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    bool write(std::string_view text);
    // Every sample pair of a committed frame, one "A\tB\r\n" line each.
    bool append_frame(std::span<const uint16_t> frame, const TextScaling& scaling, char decimal_point);
    // "\r\n" + number + "\t" + date + "\t" + time + "\t" + A + "\t" + B.
    bool append_low_speed_line(int number, std::string_view date, std::string_view time, int raw_a, int raw_b,
                               const TextScaling& scaling, char decimal_point);
    bool close();

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string buffer_; // reserved once for the largest frame
};

bool write_text_file(const std::string& path, std::string_view text);

} // namespace orv::files
