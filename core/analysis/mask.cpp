// SPDX-License-Identifier: MIT
#include "core/analysis/mask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/calibration/calibration_data.h"
#include "core/scope/worker_jobs.h"

namespace orv::mask {

Mask make_mask(std::span<const float> reference, int channel, uint64_t samplerate_hz, int64_t trigger_sample,
               double tolerance_h_div, double tolerance_v_div, double samples_per_div, double volts_per_div) {
    Mask m;
    m.channel = channel;
    m.samplerate_hz = samplerate_hz;
    m.trigger_sample = trigger_sample;
    m.tolerance_h_div = tolerance_h_div;
    m.tolerance_v_div = tolerance_v_div;
    const std::size_t n = reference.size();
    // The horizontal tolerance in samples, clamped at zero. For example, 0.5 div at 100
    // samples/div gives a reach of 50, so the band at sample i spans the reference over [i-50,
    // i+50], clipped at both ends.
    const auto reach = static_cast<std::size_t>(std::llround(std::max(0.0, tolerance_h_div * samples_per_div)));
    const auto widen = static_cast<float>(std::max(0.0, tolerance_v_div * volts_per_div));
    m.low.resize(n);
    m.high.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = i > reach ? i - reach : 0;
        const std::size_t to = std::min(n - 1, i + reach);
        // A fresh min/max scan over each window, so making the mask costs about n × (2·reach+1)
        // comparisons.
        const auto [lo, hi] = std::minmax_element(reference.begin() + static_cast<std::ptrdiff_t>(from),
                                                  reference.begin() + static_cast<std::ptrdiff_t>(to) + 1);
        // The window's extremes are widened by the vertical tolerance in volts. For example, 1 div
        // at 0.5 V/div moves each bound by 0.5 V.
        m.low[i] = *lo - widen;
        m.high[i] = *hi + widen;
    }
    return m;
}

// Reserved once here; test caps the number of pairs at this capacity, so push_back in test never
// reallocates.
MaskTester::MaskTester() { failing_.reserve(kJobSampleCapacity / 2); }

void MaskTester::set_mask(Mask mask) {
    mask_ = std::move(mask);
    reset_counts();
}

void MaskTester::clear_mask() { set_mask({}); }

void MaskTester::reset_counts() {
    tested_ = failed_ = 0;
    failing_.clear();
    last_failed_ = false;
}

bool MaskTester::test(const FrameView& f) {
    failing_.clear();
    last_failed_ = false;
    // With no mask, or either rate zero, the frame is neither tested nor counted.
    if (mask_.empty() || f.samplerate_hz == 0 || mask_.samplerate_hz == 0) return false;
    const std::size_t pairs = std::min<std::size_t>(f.entries.size() / 2, failing_.capacity());
    const int ch = mask_.channel == 1 ? 1 : 0;
    const int position = ch ? f.scaling.b_position : f.scaling.a_position;
    const double vpd = ch ? f.scaling.b_volts_per_div : f.scaling.a_volts_per_div;
    // Mask sample of frame sample i: the same time from each one's time zero.
    const double ratio = static_cast<double>(mask_.samplerate_hz) / static_cast<double>(f.samplerate_hz);
    const auto n = static_cast<int64_t>(mask_.low.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        // A code above 255 on either channel ends the frame, even when the other channel is the
        // one tested.
        if (f.entries[2 * i] > 255 || f.entries[2 * i + 1] > 255) break;
        const int64_t k =
            mask_.trigger_sample + std::llround(static_cast<double>(static_cast<int64_t>(i) - f.trigger_sample) * ratio);
        // Frame samples that fall outside the mask's time span are skipped, not failed.
        if (k < 0 || k >= n) continue;
        const auto v = static_cast<float>(
            calibration::raw_to_volts(f.entries[2 * i + static_cast<std::size_t>(ch)], position, vpd, f.scaling.counts_per_div));
        const auto ku = static_cast<std::size_t>(k);
        if (v < mask_.low[ku] || v > mask_.high[ku]) failing_.push_back(static_cast<uint32_t>(i));
    }
    // The frame is counted as tested even if none of its samples fell inside the mask's span.
    ++tested_;
    last_failed_ = !failing_.empty();
    if (last_failed_) ++failed_;
    return last_failed_;
}

std::string counts_text(const MaskTester& t) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%llu frames: %llu passed, %llu failed (%.3f %%)",
                  static_cast<unsigned long long>(t.tested()), static_cast<unsigned long long>(t.passed()),
                  static_cast<unsigned long long>(t.failed()), 100.0 * t.fail_rate());
    return buf;
}

std::string save_failing_frame(const std::string& folder, uint64_t number, std::span<const uint16_t> entries,
                               const files::DatSettings& settings) {
    std::error_code ec;
    // Errors from making the folder are ignored; a folder that cannot be made shows up as a failed
    // write below.
    std::filesystem::create_directories(folder, ec);
    char name[48];
    // The number is zero-padded to six digits: 42 becomes "fail_000042.dat".
    std::snprintf(name, sizeof name, "fail_%06llu.dat", static_cast<unsigned long long>(number));
    const std::string path = (std::filesystem::path(folder) / name).string();
    // At most kDatMaxEntries entries are written; any beyond that are dropped.
    if (files::write_dat_file(path, entries.first(std::min(entries.size(), files::kDatMaxEntries)), settings) !=
        files::DatStatus::Ok)
        return {};
    return path;
}

} // namespace orv::mask
