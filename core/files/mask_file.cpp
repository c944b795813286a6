// SPDX-License-Identifier: MIT
#include "core/files/mask_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orv::files {
namespace {

// to_chars gives the shortest text that reads back as the same value, with a decimal point in any
// locale; 0.2f becomes "0.2".
template <typename T>
void append_number(std::string& out, T v) {
    char buf[40];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Dropping a trailing CR lets CRLF files read like LF ones.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The words of a line, separated by blanks; at most `max` of them (false when there are more).
bool split(std::string_view line, std::vector<std::string_view>& words, std::size_t max) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) break;
        const std::size_t from = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // The check comes before the push, so a (max+1)th word fails: "sample rate 250000 x" with
        // max 3 returns false at "x".
        if (words.size() == max) return false;
        words.push_back(line.substr(from, i - from));
    }
    return true;
}

// Parses the whole word or nothing. A leading '+' is allowed, while "1.5x" or a lone "+" fail. For
// floating types, "inf" and "nan" fail too.
template <typename T>
bool number(std::string_view s, T& v) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size()) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(v);
    return true;
}

MaskRead refuse(std::size_t line, const std::string& message) {
    MaskRead r;
    r.message = (line ? "line " + std::to_string(line) + ": " : std::string()) + message;
    return r;
}

} // namespace

// Writes low.size() samples and expects high to have at least as many. Channel 1 is written as B
// and any other value as A, so reading the text back gives 0 or 1.
std::string mask_text(const mask::Mask& m) {
    std::string out = "# lower and upper volts of each sample from the first; time zero at the trigger sample\n";
    out += "mask 1\nchannel ";
    out += m.channel == 1 ? "B" : "A";
    out += "\nsample rate " + std::to_string(m.samplerate_hz);
    out += "\ntrigger sample " + std::to_string(m.trigger_sample);
    out += "\ntolerance ";
    append_number(out, m.tolerance_h_div);
    out += ' ';
    append_number(out, m.tolerance_v_div);
    out += "\nsamples " + std::to_string(m.low.size()) + "\n";
    for (std::size_t i = 0; i < m.low.size(); ++i) {
        append_number(out, m.low[i]);
        out += ' ';
        append_number(out, m.high[i]);
        out += '\n';
    }
    return out;
}

bool write_mask_file(const std::string& path, const mask::Mask& m) {
    // Through a temporary file, so a failed save leaves an older mask whole.
    const std::string tmp = path + ".tmp";
    const std::string text = mask_text(m);
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose is checked too, since buffered bytes may fail to reach the file only when it is
    // closed.
    if (std::fclose(f) != 0 || !ok) {
        std::remove(tmp.c_str());
        return false;
    }
    std::error_code ec;
    // Replaces an existing file at path. On failure the older file stays and the temporary is
    // removed.
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::remove(tmp.c_str());
    return !ec;
}

// The first non-comment line must be "mask 1", then key lines come in any order, and a repeated
// key overwrites. From "samples" on, every non-comment line is a sample. Tolerance is optional and
// keeps the Mask's default.
MaskRead read_mask_text(std::string_view text) {
    MaskRead r;
    mask::Mask& m = r.mask;
    bool header = false, channel = false, rate = false, trigger = false;
    std::size_t expected = 0;
    bool in_samples = false;
    std::size_t pos = 0, line_no = 0;
    std::vector<std::string_view> w;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without LF is still read.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++line_no;
        // Blank and comment lines still count, so reported line numbers match the file's.
        if (line.empty() || line.front() == '#') continue;
        // Three words fit the longest key lines, "sample rate N" and "trigger sample N".
        if (!split(line, w, 3)) return refuse(line_no, "too many words");
        if (!header) {
            if (w.size() != 2 || w[0] != "mask") return refuse(line_no, "not a mask file (it begins with \"mask 1\")");
            // Only the first 8 characters of an unknown version are echoed.
            if (w[1] != "1") return refuse(line_no, "mask file version " + std::string(w[1].substr(0, 8)) + " is not read");
            header = true;
            continue;
        }
        if (in_samples) {
            // Checked before parsing, so one line too many reports this rather than a format
            // error.
            if (m.low.size() == expected) return refuse(line_no, "more sample lines than \"samples\" says");
            float lo = 0, hi = 0;
            if (w.size() != 2 || !number(w[0], lo) || !number(w[1], hi))
                return refuse(line_no, "a sample line is two numbers, lower and upper volts");
            // Equal bounds are accepted.
            if (lo > hi) return refuse(line_no, "the lower volts are above the upper");
            m.low.push_back(lo);
            m.high.push_back(hi);
            continue;
        }
        if (w[0] == "channel" && w.size() == 2) {
            if (w[1] != "A" && w[1] != "B") return refuse(line_no, "the channel is A or B");
            m.channel = w[1] == "B" ? 1 : 0;
            channel = true;
        } else if (w[0] == "sample" && w.size() == 3 && w[1] == "rate") {
            if (!number(w[2], m.samplerate_hz) || m.samplerate_hz == 0)
                return refuse(line_no, "the sample rate is a whole number of hertz above 0");
            rate = true;
        } else if (w[0] == "trigger" && w.size() == 3 && w[1] == "sample") {
            // The trigger sample may be negative. A size beyond 2^40 (1099511627776) is refused.
            if (!number(w[2], m.trigger_sample) || std::llabs(m.trigger_sample) > int64_t{1} << 40)
                return refuse(line_no, "the trigger sample is a whole number");
            trigger = true;
        } else if (w[0] == "tolerance" && w.size() == 3) {
            // Values are written into the mask before they are checked, but a refusal discards the
            // whole MaskRead.
            if (!number(w[1], m.tolerance_h_div) || !number(w[2], m.tolerance_v_div) || m.tolerance_h_div < 0 ||
                m.tolerance_v_div < 0 || m.tolerance_h_div > mask::kMaxToleranceH || m.tolerance_v_div > mask::kMaxToleranceV)
                return refuse(line_no, "the tolerance is two divisions, 0..10 and 0..8");
        } else if (w[0] == "samples" && w.size() == 2) {
            // Bounds the reserve below: 0 or more than kMaskMaxSamples (1048576) is refused.
            if (!number(w[1], expected) || expected == 0 || expected > kMaskMaxSamples)
                return refuse(line_no, "samples is 1.." + std::to_string(kMaskMaxSamples));
            if (!channel || !rate || !trigger) return refuse(line_no, "channel, sample rate and trigger sample come before the samples");
            m.low.reserve(expected);
            m.high.reserve(expected);
            in_samples = true;
        } else {
            // Only the first 32 characters of the line are echoed.
            return refuse(line_no, "unknown line \"" + std::string(line.substr(0, 32)) + "\"");
        }
    }
    if (!header) return refuse(0, "not a mask file (it begins with \"mask 1\")");
    if (!in_samples) return refuse(0, "no \"samples\" line");
    // For example, 2 sample lines after "samples 3" give "2 sample lines where "samples" says 3".
    if (m.low.size() != expected)
        return refuse(0, std::to_string(m.low.size()) + " sample lines where \"samples\" says " + std::to_string(expected));
    r.ok = true;
    return r;
}

MaskRead read_mask_file(const std::string& path) {
    // Binary mode keeps CRs, which trim removes. The whole file is read into memory before
    // parsing.
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(0, "cannot be opened");
    std::ostringstream s;
    s << in.rdbuf();
    return read_mask_text(s.str());
}

} // namespace orv::files
