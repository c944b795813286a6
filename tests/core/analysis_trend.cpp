// SPDX-License-Identifier: MIT
// The trend's decimation and histogram, the window's value texts and the statistics setup file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "core/analysis/statistics_setup.h"
#include "core/analysis/statistics_text.h"
#include "core/analysis/trend.h"

namespace orv {
namespace {

// Ten hours at 25 frames a second of a slow wander, positions in seconds.
struct Series {
    std::vector<float> x, y;
    explicit Series(std::size_t n = 900'000) : x(n), y(n) {
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = static_cast<float>(i * 0.04);
            y[i] = static_cast<float>(1000.0 + std::sin(i * 1e-4));
        }
    }
};

// A one-frame spike, up or down, anywhere in a column shared with hundreds of frames, is that
// column's maximum or minimum; its neighbours keep their own true range. Both ways of walking
// the points (by runs for ascending positions, point by point otherwise) give the same columns.
TEST(TrendColumns, AOneSampleSpikeKeepsEachColumnsTrueMinimumAndMaximum) {
    constexpr std::size_t kColumns = 1900;
    struct Case {
        std::size_t at;
        float spike;
    };
    for (const bool sorted : {false, true})
    for (const Case c : {Case{123'457, 5000.0f}, Case{0, -5000.0f}, Case{899'999, 1e-3f}, Case{450'000, 999.0f}}) {
        SCOPED_TRACE(testing::Message() << c.at << (sorted ? " by runs" : " point by point"));
        Series s;
        s.y[c.at] = c.spike;
        const double x1 = s.x.back();
        std::vector<ColumnRange> columns(kColumns);
        min_max_columns(s.x, s.y, 0.0, x1, columns, sorted);
        // A plain reference: every point's column from its position.
        std::vector<float> lo(kColumns, INFINITY), hi(kColumns, -INFINITY);
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            const auto k = std::min<std::size_t>(static_cast<std::size_t>(s.x[i] * (kColumns / x1)), kColumns - 1);
            lo[k] = std::min(lo[k], s.y[i]);
            hi[k] = std::max(hi[k], s.y[i]);
        }
        for (std::size_t k = 0; k < kColumns; ++k) {
            ASSERT_FALSE(columns[k].empty()) << k;
            ASSERT_EQ(columns[k].lo, lo[k]) << k;
            ASSERT_EQ(columns[k].hi, hi[k]) << k;
        }
        const auto spike_column =
            std::min<std::size_t>(static_cast<std::size_t>(s.x[c.at] * (kColumns / x1)), kColumns - 1);
        EXPECT_TRUE(columns[spike_column].lo == c.spike || columns[spike_column].hi == c.spike);
    }
}

TEST(TrendColumns, PointsOutsideTheSpanAndFramesWithoutAValueAreLeftOut) {
    const std::vector<float> x{-1.0f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f};
    const std::vector<float> y{-99.0f, 1.0f, NAN, 2.0f, 7.0f, 3.0f, 99.0f};
    for (const bool sorted : {false, true}) {
        std::vector<ColumnRange> columns(2);
        min_max_columns(x, y, 0.0, 2.0, columns, sorted);
        EXPECT_EQ(columns[0].lo, 1.0f);
        EXPECT_EQ(columns[0].hi, 1.0f);
        // The right edge belongs to the last column.
        EXPECT_EQ(columns[1].lo, 2.0f);
        EXPECT_EQ(columns[1].hi, 7.0f);
        min_max_columns(x, y, 0.4, 0.6, columns, sorted);
        EXPECT_TRUE(columns[0].empty() && columns[1].empty());
    }
}

TEST(TrendHistogram, BinsMeanAndSigmaOfTheSpanShown) {
    // 0..99 at positions 0..99; the span 10..59 holds 10..59.
    std::vector<float> x(100), y(100);
    std::iota(x.begin(), x.end(), 0.0f);
    std::iota(y.begin(), y.end(), 0.0f);
    y[20] = NAN;
    std::vector<uint32_t> counts(7);
    const HistogramFigures f = histogram(x, y, 10.0, 59.0, counts);
    EXPECT_EQ(f.count, 49u);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u), 49u);
    EXPECT_EQ(f.lo, 10.0);
    EXPECT_EQ(f.hi, 59.0);
    // The mean and the spread of 10..59 without 20.
    double sum = 0, squares = 0;
    for (int v = 10; v <= 59; ++v)
        if (v != 20) sum += v;
    const double mean = sum / 49;
    for (int v = 10; v <= 59; ++v)
        if (v != 20) squares += (v - mean) * (v - mean);
    EXPECT_NEAR(f.mean, mean, 1e-9);
    EXPECT_NEAR(f.sigma, std::sqrt(squares / 49), 1e-9);
    // Seven bins of 7 across 10..59: the last holds 52..59, the largest value with them.
    EXPECT_EQ(counts.back(), 8u);

    // One value repeated: one bin holds all of them, the range is around it.
    const std::vector<float> same(5, 3.3f);
    const HistogramFigures one = histogram(std::span(x).first(5), same, 0.0, 10.0, counts);
    EXPECT_EQ(one.count, 5u);
    EXPECT_LT(one.lo, 3.3);
    EXPECT_GT(one.hi, 3.3);
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 5u);
}

TEST(TrendStore, KeepsAFewBytesAPoint) {
    TrendStore t;
    StatValues v{};
    for (int i = 0; i < 200'000; ++i) {
        v.fill(static_cast<double>(i));
        t.add(i * 0.04, v);
    }
    EXPECT_EQ(t.size(), 200'000u);
    EXPECT_EQ(t.values(3)[199'999], 199'999.0f);
    // Four bytes an item and four for the position, and the room growth leaves.
    EXPECT_LE(t.memory_bytes(), 2u * 200'000u * (kStatItems + 1) * sizeof(float));
}

TEST(StatisticsText, ValuesWithAPrefixAndFiveDigits) {
    const struct {
        double value;
        const char* unit;
        const char* text;
    } rows[] = {
        {999.667, "Hz", "999.67 Hz"},   {-0.0123, "V", "-12.300 mV"},   {999999.9, "Hz", "1.0000 MHz"},
        {0.0, "V", "0.0000 V"},         {-1e-9 / 3, "V", "-333.33 pV"}, {50.0, "%", "50.000 %"},
        {1234.5, "%", "1234.5 %"},      {2.5e-6, "s", "2.5000 us"},     {kNoValue, "V", "----"},
    };
    for (const auto& r : rows) EXPECT_EQ(format_stat_value(r.value, r.unit), r.text) << r.value;
    EXPECT_EQ(stat_item_caption(stat_item(1, StatQuantity::PositiveWidth)), "B: +Width");
}

TEST(StatisticsSetup, RoundTripAndUnknownValuesKeepTheDefault) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "orv_statistics_setup";
    fs::remove_all(root);
    fs::create_directories(root / "setup");
    const ProgramFolder folder(root);
    EXPECT_EQ(read_statistics_setup(folder), StatisticsSetup{});
    const StatisticsSetup chosen{true, TrendSpan::TenMinutes, 77};
    ASSERT_TRUE(save_statistics_setup(folder, chosen));
    EXPECT_EQ(read_statistics_setup(folder), chosen);
    std::ofstream(folder.setup_file(kStatisticsSetupFile)) << "panel=maybe\nspan=week\nbins=3\nbins=x\n";
    EXPECT_EQ(read_statistics_setup(folder), StatisticsSetup{});
    fs::remove_all(root);
}

} // namespace
} // namespace orv
