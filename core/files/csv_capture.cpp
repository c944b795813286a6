// SPDX-License-Identifier: MIT
#include "core/files/csv_capture.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace orv::files {
namespace {

// Writes a Capture as CSV text and reads such text back. The writer puts the notes as '#'
// comments, then a heading, then one row a sample with the time measured from the trigger. The
// reader goes line by line: it collects comments before the heading, takes the heading cells as
// channel names and parses every row as numbers. Only after the last line does it derive the
// sample rate and the trigger sample and check that every time lies on that grid. Any failure
// returns at once through refuse.
template <typename T>
void append_number(std::string& out, T v) {
    char buf[40];
    // to_chars writes the shortest text that reads back to the same value, with a decimal point in
    // every locale.
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool parse_double(std::string_view s, double& v) {
    s = trim(s);
    // from_chars accepts a leading '-' but not '+', so the '+' is removed here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole cell must be one finite number: "1.5V", "nan" and "inf" are refused.
    return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size() && std::isfinite(v);
}

CsvRead refuse(std::size_t line, std::string message) {
    CsvRead r;
    r.message = (line ? "line " + std::to_string(line) + ": " : std::string()) + message;
    return r;
}

} // namespace

std::string capture_csv(const Capture& c) {
    const std::size_t n = c.samples();
    std::string out;
    out.reserve(256 + n * (16 + 12 * (c.analog.size() + c.logic_names.size())));
    for (const auto& [name, value] : c.notes) out += "# " + name + ": " + value + "\n";
    out += "time (s)";
    for (const std::string& name : c.analog_names) out += "," + name + " (V)";
    for (const std::string& name : c.logic_names) out += "," + name;
    out += '\n';
    // With no rate, a sample counts as one second, so the times still rise by one step a row.
    const double rate = c.samplerate_hz ? static_cast<double>(c.samplerate_hz) : 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        // With trigger 3 at 1000 Hz, row 0 is at -0.003 s and row 3 at 0.
        append_number(out, static_cast<double>(static_cast<int64_t>(i) - c.trigger_sample) / rate);
        for (const auto& channel : c.analog) {
            out += ',';
            append_number(out, channel[i]);
        }
        for (std::size_t k = 0; k < c.logic_names.size(); ++k) {
            out += ',';
            // Logic column k is bit k of the sample byte, written as '0' or '1'.
            out += static_cast<char>('0' + ((c.logic[i] >> k) & 1));
        }
        out += '\n';
    }
    return out;
}

CsvRead read_capture_csv(std::string_view text) {
    CsvRead r;
    Capture& c = r.capture;
    std::size_t pos = 0, line_no = 0, columns = 0;
    bool heading = false;
    std::vector<double> times;
    std::vector<double> fields;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++line_no;
        if (line.empty()) continue;
        if (line.front() == '#') {
            // Comments are read only before the heading; a comment after it ends the read.
            if (heading) return refuse(line_no, "a comment among the rows");
            const std::string_view note = trim(line.substr(1));
            const std::size_t colon = note.find(':');
            // Lines without ':' are skipped, and notes past the 64th are dropped without an error.
            if (colon != std::string_view::npos && c.notes.size() < 64)
                c.notes.emplace_back(std::string(trim(note.substr(0, colon))), std::string(trim(note.substr(colon + 1))));
            continue;
        }
        // Split on commas.
        fields.clear();
        std::vector<std::string_view> cells;
        for (std::size_t from = 0;;) {
            const std::size_t comma = line.find(',', from);
            cells.push_back(trim(line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from)));
            if (comma == std::string_view::npos) break;
            from = comma + 1;
            if (cells.size() > 64) return refuse(line_no, "more than 64 columns");
        }
        if (!heading) {
            if (cells.size() < 2) return refuse(line_no, "the heading needs the time and at least one channel");
            double probe = 0;
            // A first cell that reads as a number means the heading line is missing.
            if (parse_double(cells[0], probe)) return refuse(line_no, "a row before the heading line");
            for (std::size_t k = 1; k < cells.size(); ++k) {
                std::string_view name = cells[k];
                // Only a trailing "(V)" is removed; every column, logic ones included, comes back
                // as an analog channel.
                if (name.ends_with("(V)")) name = trim(name.substr(0, name.size() - 3));
                c.analog_names.emplace_back(name);
            }
            columns = cells.size();
            c.analog.assign(columns - 1, {});
            heading = true;
            continue;
        }
        if (cells.size() != columns)
            return refuse(line_no, std::to_string(cells.size()) + " columns where the heading has " + std::to_string(columns));
        if (times.size() >= kCsvMaxRows) return refuse(line_no, "more than " + std::to_string(kCsvMaxRows) + " rows");
        double t = 0;
        if (!parse_double(cells[0], t)) return refuse(line_no, "the time is not a number (a decimal point, no comma)");
        times.push_back(t);
        for (std::size_t k = 1; k < columns; ++k) {
            double v = 0;
            if (!parse_double(cells[k], v)) return refuse(line_no, "column " + std::to_string(k + 1) + " is not a number");
            c.analog[k - 1].push_back(static_cast<float>(v));
        }
    }
    if (!heading) return refuse(0, "no heading line (time, then the channels)");
    if (times.size() < 2) return refuse(0, "fewer than two rows");

    double rate = 0;
    for (const auto& [name, value] : c.notes)
        if (name == "sample rate") {
            double hz = 0;
            const std::string_view v = value;
            const std::size_t space = v.find(' ');
            // The number is the text before the first space, so "1000 Hz" gives 1000; if several
            // notes give a rate, the last one wins.
            if (!parse_double(v.substr(0, space), hz) || hz <= 0) return refuse(0, "sample rate \"" + value.substr(0, 32) + "\" is not a rate");
            rate = hz;
        }
    if (rate == 0) {
        // Without a note, the first step sets the rate: times 0 and 0.001 give 1000 Hz.
        const double step = times[1] - times[0];
        if (!(step > 0)) return refuse(0, "the time of the second row does not follow the first");
        rate = 1.0 / step;
    }
    if (!(rate >= 0.5 && rate < 1e13)) return refuse(0, "sample rate out of 1 Hz .. 10 THz");
    c.samplerate_hz = static_cast<uint64_t>(std::llround(rate));
    const double first = times[0] * rate;
    if (!(std::fabs(first) < 1e15)) return refuse(0, "the first time is out of range");
    // The trigger sample is where the time is zero: a first time of -0.003 s at 1000 Hz gives 3.
    c.trigger_sample = -std::llround(first);
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double expected = static_cast<double>(static_cast<int64_t>(i) - c.trigger_sample);
        // Each row must lie within a tenth of a sample of its grid point; the check uses the
        // unrounded rate.
        if (!(std::fabs(times[i] * rate - expected) <= 0.1))
            return refuse(0, "row " + std::to_string(i + 1) + " is not evenly spaced at " + std::to_string(c.samplerate_hz) + " Hz");
    }
    r.ok = true;
    return r;
}

CsvRead read_capture_csv_file(const std::string& path) {
    // Binary mode hands '\r' through unchanged, and trim removes it.
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(0, "cannot be opened");
    std::ostringstream s;
    s << in.rdbuf();
    return read_capture_csv(s.str());
}

} // namespace orv::files
