// SPDX-License-Identifier: MIT
// The measurement log's lines: the header, a line per frame or per interval (mean, minimum,
// maximum, the interval's frames), a settings change as a comment between intervals, the decimal
// point under a locale with a decimal comma.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/measurement_log.h"

namespace orv::files {
namespace {

using namespace std::chrono_literals;

class MeasurementLogTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path); }
    std::vector<std::string> lines() const {
        std::ifstream in(path);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    static StatValues values(double vpp, double freq) {
        StatValues v;
        v.fill(kNoValue);
        v[static_cast<std::size_t>(stat_item(0, StatQuantity::Vpp))] = vpp;
        v[static_cast<std::size_t>(stat_item(1, StatQuantity::Freq))] = freq;
        return v;
    }

    std::string path = (std::filesystem::temp_directory_path() /
                        ("orv_log_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv"))
                           .string();
    const std::vector<int> items{stat_item(0, StatQuantity::Vpp), stat_item(1, StatQuantity::Freq)};
    // 2025-03-01T12:00:00Z
    const LogClock::time_point t0 = LogClock::time_point(std::chrono::seconds(1740830400));
};

TEST_F(MeasurementLogTest, EveryFrameWithTheDecimalPointWhateverTheLocale) {
    // A program that follows the user's regional settings may have set a decimal comma.
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    MeasurementLog log;
    ASSERT_TRUE(log.open(path, items, 0.0, t0, "A: 1 V/div DC"));
    ASSERT_TRUE(log.add_frame(t0 + 40ms, values(6.04, 1000.25)));
    ASSERT_TRUE(log.add_frame(t0 + 1h + 80ms, values(1.5e-6, kNoValue)));
    ASSERT_TRUE(log.close());
    std::setlocale(LC_ALL, "C");
    const std::vector<std::string> expected{
        "# orv5800 measurement log, started 2025-03-01T12:00:00.000Z",
        "# A: 1 V/div DC",
        "# every frame",
        "time,A:VPP (V),B:FREQ (Hz)",
        "2025-03-01T12:00:00.040Z,6.04,1000.25",
        "2025-03-01T13:00:00.080Z,1.5e-06,",
    };
    EXPECT_EQ(lines(), expected) << (german ? "with a decimal comma" : "no de_DE locale here");
}

TEST_F(MeasurementLogTest, IntervalsAndASettingsChangeBetweenThem) {
    MeasurementLog log;
    ASSERT_TRUE(log.open(path, items, 0.2, t0, "A: 1 V/div DC, B: 2 V/div"));
    // Interval 1: three frames; interval 2 has none; interval 3: one, then the range changes
    // in its middle; after the change a new interval starts at its first frame.
    log.add_frame(t0 + 10ms, values(1.0, 100.0));
    log.add_frame(t0 + 90ms, values(3.0, kNoValue));
    log.add_frame(t0 + 190ms, values(2.0, 300.0));
    log.add_frame(t0 + 450ms, values(5.0, kNoValue));
    log.settings_changed(t0 + 500ms, "range, probe", "A: 2 V/div DC");
    log.add_frame(t0 + 530ms, values(7.0, 50.0));
    log.add_frame(t0 + 700ms, values(9.0, 70.0));
    ASSERT_TRUE(log.close());
    const std::vector<std::string> expected{
        "# orv5800 measurement log, started 2025-03-01T12:00:00.000Z",
        "# A: 1 V/div DC; B: 2 V/div",
        "# each line: the frames of 0.2 s from its time; per item their mean; minimum and maximum",
        "time,frames,A:VPP mean (V),A:VPP min (V),A:VPP max (V),B:FREQ mean (Hz),B:FREQ min (Hz),B:FREQ max (Hz)",
        "2025-03-01T12:00:00.010Z,3,2,1,3,200,100,300",
        "2025-03-01T12:00:00.410Z,1,5,5,5,,,",
        "# 2025-03-01T12:00:00.500Z settings changed (range; probe): statistics reset; A: 2 V/div DC",
        "2025-03-01T12:00:00.530Z,2,8,7,9,60,50,70",
    };
    EXPECT_EQ(lines(), expected);
}

TEST_F(MeasurementLogTest, AFolderThatCannotBeWrittenSaysWhy) {
    MeasurementLog log;
    EXPECT_FALSE(log.open("/nonexistent-folder/log.csv", items, 0.0, t0, ""));
    EXPECT_FALSE(log.error().empty());
    EXPECT_FALSE(log.add_frame(t0, values(1.0, 1.0)));
}

} // namespace
} // namespace orv::files
