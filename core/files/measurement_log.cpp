// SPDX-License-Identifier: MIT
#include "core/files/measurement_log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

namespace orv::files {
namespace {

// Indexed by the numeric run mode in describe_settings; a value past these nine prints "?".
constexpr std::array<std::string_view, 9> kRunModeNames{"Hold",     "Auto",     "Normal", "Single",  "FreeRun",
                                                        "Record",   "Playback", "Demo",   "NoDevice"};

// Any value other than AC or GND is named DC.
std::string_view coupling_name(int coupling) {
    return coupling == kCouplingAC ? "AC" : (coupling == kCouplingGND ? "GND" : "DC");
}

// A comment stays in one cell of a spreadsheet that splits the line at commas.
std::string comment_text(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', ';');
    return s;
}

} // namespace

// Floors to whole milliseconds, then to seconds for gmtime_r, and prints the remainder. 1040 ms
// after the epoch gives seconds 1 and ".040", so "1970-01-01T00:00:01.040Z".
void append_iso8601_utc(std::string& out, LogClock::time_point t) {
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch());
    const std::time_t seconds = static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(ms).count());
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[80]; // room for any int the compiler cannot rule out
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms.count() % 1000));
    out += buf;
}

// General format with nine significant digits: 6.04 gives "6.04" and 1234567890 gives
// "1.23456789e+09". A missing value leaves the field empty between its commas.
void append_log_number(std::string& out, double value) {
    if (!has_value(value)) return;
    char buf[32];
    // to_chars ignores the locale: always the decimal point.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 9);
    out.append(buf, r.ptr);
}

// time_per_div_ms is printed in seconds, so 1 ms gives 0.001. Trigger source 1 is B and anything
// else A, and an unknown edge reads as falling.
std::string describe_settings(const Torv& s, const UserPrefs& prefs) {
    std::string d;
    for (int ch = 0; ch < 2; ++ch) {
        d += ch == 0 ? "A: " : "; B: ";
        append_log_number(d, ch == 0 ? s.a_volts_per_div : s.b_volts_per_div);
        d += " V/div ";
        d += coupling_name(ch == 0 ? s.a_coupling : s.b_coupling);
        d += " probe x";
        append_log_number(d, probe_factor(ch == 0 ? prefs.probe_a : prefs.probe_b));
        d += " position ";
        d += std::to_string(ch == 0 ? s.a_position : s.b_position);
    }
    d += "; time base ";
    append_log_number(d, s.time_per_div_ms / 1000.0);
    d += " s/div; trigger ";
    d += s.trigger_source == 1 ? "B " : "A ";
    d += s.trigger_edge == kTriggerEdgeRising ? "rising" : (s.trigger_edge == kTriggerEdgeLevel ? "level" : "falling");
    d += " level " + std::to_string(s.trigger_level) + " at ";
    append_log_number(d, s.trigger_x_percent);
    d += " %; run mode ";
    const auto mode = static_cast<std::size_t>(s.run_mode);
    d += mode < kRunModeNames.size() ? kRunModeNames[mode] : std::string_view("?");
    return d;
}

// Closing on destruction also writes a pending interval.
MeasurementLog::~MeasurementLog() { close(); }

bool MeasurementLog::open(const std::string& path, std::span<const int> items, double interval_s,
                          LogClock::time_point start, std::string_view settings) {
    // A log still open is closed first, which writes its pending interval.
    close();
    error_.clear();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error_ = std::strerror(errno);
        return false;
    }
    items_.assign(items.begin(), items.end());
    // An interval_s of 0 or below gives a duration that is not positive. That selects the
    // every-frame layout here and in add_frame.
    interval_ = std::chrono::duration_cast<LogClock::duration>(std::chrono::duration<double>(interval_s));
    interval_open_ = false;
    line_.reserve(64 + 64 * items_.size());

    line_ = "# orv5800 measurement log, started ";
    append_iso8601_utc(line_, start);
    // Once a write fails, the && skips the later writes, and error_ keeps the first reason.
    bool ok = write_line();
    line_ = "# " + comment_text(settings);
    ok = ok && write_line();
    if (interval_ > LogClock::duration::zero()) {
        line_ = "# each line: the frames of ";
        append_log_number(line_, interval_s);
        line_ += " s from its time; per item their mean; minimum and maximum";
    } else {
        line_ = "# every frame";
    }
    ok = ok && write_line();
    line_ = "time";
    // With an interval, a frames column comes first. Each item then gets mean, min and max
    // columns, in the order flush_interval writes them.
    if (interval_ > LogClock::duration::zero()) line_ += ",frames";
    for (const int item : items_) {
        const std::string name = stat_item_name(item);
        const std::string unit = " (" + std::string(stat_unit(item)) + ")";
        if (interval_ > LogClock::duration::zero())
            line_ += "," + name + " mean" + unit + "," + name + " min" + unit + "," + name + " max" + unit;
        else
            line_ += "," + name + unit;
    }
    return ok && write_line();
}

// Each entry of items_ indexes values and interval_items_, so it must be below their size.
bool MeasurementLog::add_frame(LogClock::time_point t, const StatValues& values) {
    if (!file_) return false;
    if (interval_ <= LogClock::duration::zero()) {
        line_.clear();
        append_iso8601_utc(line_, t);
        for (const int item : items_) {
            line_ += ',';
            append_log_number(line_, values[static_cast<std::size_t>(item)]);
        }
        return write_line();
    }
    bool ok = true;
    // A frame at or past the end of the open interval writes that interval's line first.
    if (interval_open_ && t >= interval_start_ + interval_) {
        ok = flush_interval();
        // The next interval on the same grid, skipping those without frames.
        interval_start_ += (t - interval_start_) / interval_ * interval_;
        interval_open_ = true;
    }
    // The first frame after open or a settings change starts the grid at its own time.
    if (!interval_open_) {
        interval_start_ = t;
        interval_open_ = true;
    }
    ++interval_frames_;
    for (const int item : items_) {
        const auto i = static_cast<std::size_t>(item);
        interval_items_[i].add(values[i]);
    }
    // The result is the flush's; a frame inside the open interval returns true.
    return ok;
}

// An interval with no frames writes nothing and returns true. Otherwise the line is stamped with
// the interval's start, then each logged item's statistics and the frame count are reset.
bool MeasurementLog::flush_interval() {
    if (!interval_open_ || interval_frames_ == 0) return true;
    line_.clear();
    append_iso8601_utc(line_, interval_start_);
    line_ += ',';
    char count[24];
    line_.append(count, std::to_chars(count, count + sizeof count, interval_frames_).ptr);
    for (const int item : items_) {
        RunningStatistics& s = interval_items_[static_cast<std::size_t>(item)];
        for (const double v : {s.mean(), s.min(), s.max()}) {
            line_ += ',';
            append_log_number(line_, v);
        }
        s.reset();
    }
    interval_frames_ = 0;
    return write_line();
}

// The pending interval is written and closed, so the next frame starts a fresh grid at its own
// time.
bool MeasurementLog::settings_changed(LogClock::time_point t, std::string_view what, std::string_view settings) {
    if (!file_) return false;
    bool ok = flush_interval();
    interval_open_ = false;
    line_ = "# ";
    append_iso8601_utc(line_, t);
    line_ += " settings changed (" + comment_text(what) + "): statistics reset; " + comment_text(settings);
    // write_line runs before ok is tested, so the comment is written even when the flush failed.
    // The result is false if either failed.
    return write_line() && ok;
}

bool MeasurementLog::close() {
    if (!file_) return true;
    bool ok = flush_interval();
    interval_open_ = false;
    // fclose runs even when the flush failed, and file_ is cleared so a second close returns true.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

// Appends the newline to line_ itself and flushes every line. error_ keeps only the first
// failure's errno text.
bool MeasurementLog::write_line() {
    line_ += '\n';
    const bool ok = std::fwrite(line_.data(), 1, line_.size(), file_) == line_.size() && std::fflush(file_) == 0;
    if (!ok && error_.empty()) error_ = std::strerror(errno);
    return ok;
}

} // namespace orv::files
