// SPDX-License-Identifier: MIT
#include "core/files/text_export.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "core/calibration/calibration_data.h"
#include "core/files/dat_file.h"

namespace orv::files {
namespace {

// The first line of both the snapshot and the real-time creation heading.
constexpr std::string_view kDataFrom = "Data From\tRTM5800";
// The widest line: two signed voltages of up to 12 characters, a tab and CR LF.
constexpr std::size_t kMaxLineChars = 28;

} // namespace

TextScaling text_scaling(const Torv& s, double counts_per_div) {
    return {s.a_position, s.b_position, s.a_volts_per_div, s.b_volts_per_div, counts_per_div};
}

// NaN and infinities are written as 0.000.
void append_volts(std::string& out, double volts, char decimal_point) {
    if (!std::isfinite(volts)) volts = 0.0;
    // A negative value that rounds to zero would read "-0.000".
    if (std::fabs(volts) < 0.0005) volts = 0.0;
    char buf[48];
    // std::to_chars ignores the locale and always writes '.', which the loop below replaces with
    // the caller's separator.
    const auto r = std::to_chars(buf, buf + sizeof buf, volts, std::chars_format::fixed, 3);
    for (char* p = buf; p != r.ptr; ++p)
        out.push_back(*p == '.' ? decimal_point : *p);
}

// Example: slider 123 gives "12" + ".3"; slider 10 gives "1".
std::string interval_seconds_text(int slider) {
    // Integers only: a float's shortest form would write 0.30000000000000004 for 3 x 0.1.
    std::string s = std::to_string(slider / 10);
    if (slider % 10 != 0) s += "." + std::to_string(slider % 10);
    return s;
}

std::string snapshot_text(std::span<const uint16_t> frame, const TextScaling& sc, char dp, std::string_view date,
                          std::string_view time, ColumnHeading heading) {
    std::string out;
    // About 128 bytes of heading plus one line of at most kMaxLineChars per sample pair.
    out.reserve(128 + frame.size() / 2 * kMaxLineChars);
    out += kDataFrom;
    out += "\r\nDate\t";
    out += date;
    out += "\r\nTime\t";
    out += time;
    out += "\r\nUnit\tV";
    out += heading == ColumnHeading::AB ? "\r\nA\tB\r\n" : "\r\nCh-A\tCh-B\r\n";
    // The frame interleaves A and B samples; an odd last sample has no partner and is skipped.
    for (std::size_t i = 0; i + 1 < frame.size(); i += 2) {
        append_volts(out, calibration::raw_to_volts(frame[i], sc.a_position, sc.a_volts_per_div, sc.counts_per_div), dp);
        out += '\t';
        append_volts(out, calibration::raw_to_volts(frame[i + 1], sc.b_position, sc.b_volts_per_div, sc.counts_per_div), dp);
        out += "\r\n";
    }
    return out;
}

std::string realtime_creation_heading(std::string_view date, std::string_view time) {
    std::string out(kDataFrom);
    out += "\r\nStart Date\t";
    out += date;
    out += "\r\nStart Time\t";
    out += time;
    out += "\r\nUnit\tV";
    return out;
}

std::string high_speed_headings(std::string_view rate_text) {
    return "\r\nSampling Rate\t" + std::string(rate_text) + "\r\nA\tB\r\n";
}

std::string low_speed_headings(std::string_view interval_text) {
    return "\r\nSampling Interval\t" + std::string(interval_text) + "s\r\nNo.\tDate\tTime\tA\tB";
}

TextRecord::TextRecord() { buffer_.reserve(kDatMaxEntries / 2 * kMaxLineChars + 256); }

TextRecord::~TextRecord() { close(); }

// Any open file is closed first. "wb" truncates an existing file. path_ changes only on success.
bool TextRecord::create(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    path_ = path;
    return true;
}

bool TextRecord::write(std::string_view text) {
    if (!file_) return false;
    // A short write counts as failure.
    return std::fwrite(text.data(), 1, text.size(), file_) == text.size();
}

// The buffer is refilled for each frame and written with one fwrite.
bool TextRecord::append_frame(std::span<const uint16_t> frame, const TextScaling& sc, char dp) {
    buffer_.clear();
    // Frames are at most a data file's size; the buffer was reserved for that.
    const std::size_t n = std::min<std::size_t>(frame.size(), kDatMaxEntries);
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        append_volts(buffer_, calibration::raw_to_volts(frame[i], sc.a_position, sc.a_volts_per_div, sc.counts_per_div), dp);
        buffer_ += '\t';
        append_volts(buffer_, calibration::raw_to_volts(frame[i + 1], sc.b_position, sc.b_volts_per_div, sc.counts_per_div), dp);
        buffer_ += "\r\n";
    }
    return write(buffer_);
}

// Each line starts with its own CR LF, following low_speed_headings, which ends without one; the
// file therefore never ends in a line break.
bool TextRecord::append_low_speed_line(int number, std::string_view date, std::string_view time, int raw_a,
                                       int raw_b, const TextScaling& sc, char dp) {
    buffer_.clear();
    buffer_ += "\r\n";
    char num[16];
    buffer_.append(num, std::to_chars(num, num + sizeof num, number).ptr);
    buffer_ += '\t';
    buffer_ += date;
    buffer_ += '\t';
    buffer_ += time;
    buffer_ += '\t';
    append_volts(buffer_, calibration::raw_to_volts(raw_a, sc.a_position, sc.a_volts_per_div, sc.counts_per_div), dp);
    buffer_ += '\t';
    append_volts(buffer_, calibration::raw_to_volts(raw_b, sc.b_position, sc.b_volts_per_div, sc.counts_per_div), dp);
    return write(buffer_);
}

// With nothing open this returns true. file_ is cleared even when fclose fails, so a second close
// does nothing.
bool TextRecord::close() {
    if (!file_) return true;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

bool write_text_file(const std::string& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write; the result is true only when both succeed.
    return (std::fclose(f) == 0) && written;
}

} // namespace orv::files
