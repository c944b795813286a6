// SPDX-License-Identifier: MIT
// Measurement statistics: the running figures against a two-pass reference far from zero, a
// frame without a value not counted, and the period, pulse width and duty cycle of generated
// waves.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "core/analysis/measurement_statistics.h"
#include "core/analysis/peak_pass.h"

namespace orv {
namespace {

constexpr uint32_t kFull = 6144;

// An interleaved record: A from `a(i)`, B flat at the centre.
std::vector<uint16_t> record(const std::function<int(int)>& a) {
    std::vector<uint16_t> r(kFull);
    for (uint32_t i = 0; i < kFull / 2; ++i) {
        r[2 * i] = static_cast<uint16_t>(std::clamp(a(static_cast<int>(i)), 0, 255));
        r[2 * i + 1] = 127;
    }
    return r;
}

// 1 ms/div on model 1: 2500 pairs span the ten divisions, 4 us a pair.
MeasureFrame frame_1ms() {
    MeasureFrame f;
    f.a_volts_per_div = 1.0;
    f.b_volts_per_div = 1.0;
    f.time_base = 7;
    f.time_per_div_ms = 1.0;
    f.device_model = 1;
    f.counts_per_div = 25.0;
    return f;
}
constexpr double kSecondsPerPair = 4e-6;

StatValues values_of(const std::vector<uint16_t>& r, const MeasureFrame& f = frame_1ms()) {
    MeasureResult m;
    measure_frame(r, kFull, f, m);
    StatValues v;
    statistics_values(r, m, f, v);
    return v;
}

double at(const StatValues& v, int channel, StatQuantity q) {
    return v[static_cast<std::size_t>(stat_item(channel, q))];
}

TEST(MeasurementStatistics, WelfordMatchesTwoPassFarFromZero) {
    // 10^6 values of 1e9 plus noise of sigma 1: a sum of squares loses every digit of the spread.
    std::mt19937_64 rng(28);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> x(1'000'000);
    for (double& v : x) v = 1e9 + noise(rng);
    RunningStatistics s;
    for (double v : x) s.add(v);

    double sum = 0.0;
    for (double v : x) sum += v - 1e9;
    const double mean = 1e9 + sum / static_cast<double>(x.size());
    double squares = 0.0;
    for (double v : x) squares += (v - mean) * (v - mean);
    const double sigma = std::sqrt(squares / static_cast<double>(x.size()));

    EXPECT_EQ(s.count(), x.size());
    EXPECT_NEAR(s.mean(), mean, 1e-6);
    EXPECT_NEAR(s.sigma(), sigma, sigma * 1e-7);
    EXPECT_EQ(s.min(), *std::min_element(x.begin(), x.end()));
    EXPECT_EQ(s.max(), *std::max_element(x.begin(), x.end()));
    EXPECT_EQ(s.current(), x.back());
}

TEST(MeasurementStatistics, AFrameWithoutAValueIsNotCounted) {
    // A square wave has a frequency, a flat line none: A:FREQ counts the first frame only, and
    // after the flat frame its current value is empty while the voltages count both frames.
    const auto square = record([](int i) { return i % 200 < 100 ? 77 : 177; });
    const auto flat = record([](int) { return 100; });
    MeasurementStatistics stats;
    stats.add_frame(values_of(square));
    stats.add_frame(values_of(flat));
    const RunningStatistics& freq = stats.item(stat_item(0, StatQuantity::Freq));
    const RunningStatistics& vmax = stats.item(stat_item(0, StatQuantity::Vmax));
    EXPECT_EQ(freq.count(), 1u);
    EXPECT_FALSE(has_value(freq.current()));
    EXPECT_NEAR(freq.mean(), 1.0 / (200 * kSecondsPerPair), 1.0);
    EXPECT_EQ(freq.sigma(), 0.0);
    EXPECT_EQ(vmax.count(), 2u);
    EXPECT_DOUBLE_EQ(vmax.current(), 27.0 / 25.0);
    for (auto q : {StatQuantity::Period, StatQuantity::PositiveWidth, StatQuantity::Duty})
        EXPECT_EQ(stats.item(stat_item(0, q)).count(), 1u) << stat_quantity_name(q);

    // Nothing counted yet: no figures at all.
    stats.reset_channel(0);
    EXPECT_EQ(freq.count(), 0u);
    EXPECT_FALSE(has_value(freq.mean()) || has_value(freq.min()) || has_value(freq.sigma()));
    EXPECT_EQ(stats.item(stat_item(1, StatQuantity::Vmax)).count(), 2u) << "B keeps its own";
}

TEST(MeasurementStatistics, PeriodPulseWidthAndDutyOfGeneratedWaves) {
    // Levels 50 counts above and below zero (code 77 is high); `noise` adds a repeatable +-n codes.
    const auto noisy = [](int i, int n) { return n ? static_cast<int>((i * 7919u) % (2u * n + 1)) - n : 0; };
    struct Case {
        const char* name;
        std::function<int(int)> a;
        double period_pairs; // 0: no period
        double width_pairs;  // 0: no whole pulse
        double tolerance_percent; // of the duty cycle, in percentage points
    };
    const Case cases[] = {
        {"25 %", [](int i) { return i % 200 < 50 ? 77 : 177; }, 200, 50, 0.01},
        {"25 %, noise of 2 codes", [&](int i) { return (i % 200 < 50 ? 77 : 177) + noisy(i, 2); }, 200, 50, 0.5},
        // The average sits near the low level: edges are taken about the middle of the swing.
        {"10 %", [](int i) { return (i + 37) % 500 < 50 ? 77 : 177; }, 500, 50, 0.01},
        {"75 %, starting inside a pulse", [](int i) { return (i + 100) % 400 < 300 ? 77 : 177; }, 400, 300, 0.01},
        // A slow sine with noise on its edges: one edge per crossing, not one per wiggle.
        {"sine with noise",
         [&](int i) { return static_cast<int>(127 - 60 * std::sin(i * 2 * M_PI / 300)) + noisy(i, 3); }, 300, 150, 1.0},
        {"one step", [](int i) { return i < 1000 ? 177 : 77; }, 0, 0, 0},
        {"one pulse", [](int i) { return i >= 1000 && i < 1600 ? 77 : 177; }, 0, 600, 0},
    };
    for (const Case& c : cases) {
        const StatValues v = values_of(record(c.a));
        const double period = at(v, 0, StatQuantity::Period);
        const double width = at(v, 0, StatQuantity::PositiveWidth);
        const double duty = at(v, 0, StatQuantity::Duty);
        const double freq = at(v, 0, StatQuantity::Freq);
        EXPECT_EQ(has_value(period), c.period_pairs > 0) << c.name;
        EXPECT_EQ(has_value(width), c.width_pairs > 0) << c.name;
        EXPECT_EQ(has_value(duty), c.period_pairs > 0 && c.width_pairs > 0) << c.name;
        if (c.period_pairs > 0) {
            EXPECT_NEAR(period / kSecondsPerPair, c.period_pairs, c.period_pairs * 0.005) << c.name;
        }
        if (c.width_pairs > 0) {
            EXPECT_NEAR(width / kSecondsPerPair, c.width_pairs, c.width_pairs * 0.02) << c.name;
        }
        if (has_value(duty)) {
            EXPECT_NEAR(duty, 100.0 * c.width_pairs / c.period_pairs, c.tolerance_percent) << c.name;
        }
        // Where the panel has a frequency, counted its own way, it agrees.
        if (has_value(freq) && has_value(period)) {
            EXPECT_NEAR(period * freq, 1.0, 0.01) << c.name;
        }
        // B is flat: nothing but its voltages.
        EXPECT_FALSE(has_value(at(v, 1, StatQuantity::Period)) || has_value(at(v, 1, StatQuantity::PositiveWidth)))
            << c.name;
    }
}

TEST(MeasurementStatistics, ItemNamesReadBack) {
    for (int item = 0; item < kStatItems; ++item) {
        std::string name = stat_item_name(item);
        EXPECT_EQ(parse_stat_item(name), item) << name;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(parse_stat_item(name), item) << name;
    }
    EXPECT_EQ(stat_item_name(stat_item_of_selection(kBFreq)), "B:FREQ");
    EXPECT_EQ(stat_unit(stat_item(1, StatQuantity::Duty)), "%");
    for (const char* bad : {"", "A", "A:", "C:VPP", "A-VPP", "A:VPPX", "A:VP"})
        EXPECT_FALSE(parse_stat_item(bad)) << bad;
}

TEST(MeasurementStatistics, ThePeakPassCarriesTheFrameNumberAndValues) {
    FrameJob job;
    const auto r = record([](int i) { return i % 200 < 50 ? 77 : 177; });
    std::copy(r.begin(), r.end(), job.samples.get());
    job.frame_length = kFull;
    job.frame_serial = 41;
    job.device_model = 1;
    job.frame_settings.time_base = 7;
    job.frame_settings.time_per_div_ms = 1.0;
    job.frame_settings.a_volts_per_div = job.frame_settings.b_volts_per_div = 1.0;
    PeakPassOutput out;
    run_peak_pass(job, PeakPassOptions{.statistics = true}, out);
    EXPECT_EQ(out.frame_serial, 41u);
    const StatValues expected = values_of(r);
    for (int item = 0; item < kStatItems; ++item) {
        const double a = out.statistics[static_cast<std::size_t>(item)], b = expected[static_cast<std::size_t>(item)];
        EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << stat_item_name(item);
    }
}

} // namespace
} // namespace orv
