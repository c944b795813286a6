// SPDX-License-Identifier: MIT
#include "core/files/mode_file.h"
#include "core/files/settings_check.h"
#include "core/calibration/calibration_data.h"
#include "core/files/text_export.h"
#include "core/scope/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace orv;
using namespace orv::files;

namespace {

// The name may include a folder that does not exist, as the OpenFailed check below uses it.
std::string temp_path(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Binary mode keeps each \r\n intact, so the exact text comparisons below see the bytes as
// written.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Counts non-overlapping matches: each search resumes just past the previous match.
std::size_t count_of(const std::string& s, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}

} // namespace

TEST(ModeFile, RoundTripKeepsAllBytes) {
    // Every byte distinct-ish, reserved bytes included, so an offset slip shows.
    std::vector<uint8_t> bytes(kModeFileBytes);
    // Because 7 is odd, i * 7 + 3 modulo 256 repeats only every 256 bytes, so a field read from a
    // neighbouring offset gets a different value.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    // A time base the decoder accepts (24 and 200 are rejected below), so the otherwise arbitrary
    // bytes decode as Ok.
    bytes[offsetof(Torv, time_base)] = 16;
    // Bytes 472 to 474 come back as the three check boxes; the nonzero 5 reads as true.
    bytes[472] = 1;
    bytes[473] = 0;
    bytes[474] = 5;
    const ModeLoad first = decode_mode(bytes);
    ASSERT_EQ(first.status, ModeStatus::Ok);
    EXPECT_EQ(first.image.check_boxes, (std::array<bool, 3>{true, false, true}));
    auto expected = bytes;
    expected[474] = 1; // a check box is written back as 0 or 1
    EXPECT_EQ(encode_mode(first.image), expected);

    const std::string path = temp_path("orv_mode_roundtrip.uat");
    ASSERT_EQ(write_mode_file(path, first.image), ModeStatus::Ok);
    // Exactly 475 bytes; the cases below show that 474 or 476 are rejected.
    EXPECT_EQ(std::filesystem::file_size(path), 475u);
    const ModeLoad again = read_mode_file(path);
    ASSERT_EQ(again.status, ModeStatus::Ok);
    EXPECT_EQ(encode_mode(again.image), expected);
}

TEST(ModeFile, MalformedFilesAreRejectedWhole) {
    ModeImage good;
    // With this time base the untouched image decodes as Ok, so each case below fails only through
    // its own change.
    good.settings.time_base = 23;
    auto bytes = encode_mode(good);
    EXPECT_EQ(decode_mode(bytes).status, ModeStatus::Ok);

    struct Case { const char* name; std::vector<uint8_t> bytes; };
    auto time_base_200 = bytes;
    time_base_200[offsetof(Torv, time_base)] = 200;
    auto time_base_24 = bytes;
    time_base_24[offsetof(Torv, time_base)] = 24;
    auto longer = bytes;
    longer.push_back(0);
    const std::vector<Case> cases{
        {"100 bytes", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100)},
        {"474 bytes", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"476 bytes", longer},
        {"empty", {}},
        {"time base 200", time_base_200},
        {"time base 24", time_base_24},
    };
    // Each case overwrites the same file. The temporary ofstream is closed at the end of its
    // statement, so the bytes are on disk before the read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp_path("orv_mode_bad.uat");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                   static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(read_mode_file(path).status, ModeStatus::Rejected);
    }
    // A file that cannot be opened is reported as OpenFailed, not as Rejected.
    EXPECT_EQ(read_mode_file(temp_path("orv_no_such_dir/x.uat")).status, ModeStatus::OpenFailed);
}

// Out-of-range values are moved into range: positions and the trigger level go to ±126, and NaN
// gives the default percent. Other values are clamped to a limit or replaced by a default, as the
// expectations show.
TEST(SettingsCheck, RestoredSettingsFitTheControls) {
    Torv s;
    s.a_position = -127;
    s.b_position = 300;
    s.trigger_level = -500;
    s.trigger_x_percent = std::numeric_limits<double>::quiet_NaN();
    s.view_offset = 99999;
    s.measure_count = 40;
    s.a_volt_div = 12;
    s.b_volt_div = 9;
    s.trigger_source = 7;
    s.trigger_edge = 9;
    s.a_coupling = 5;
    s.b_coupling = kCouplingAC;
    // 3072 is the upper bound for view_offset, so 99999 becomes 3072.
    repair_settings(s, 3072);
    EXPECT_EQ(s.a_position, -126);
    EXPECT_EQ(s.b_position, 126);
    EXPECT_EQ(s.trigger_level, -126);
    EXPECT_EQ(s.trigger_x_percent, 50.0);
    EXPECT_EQ(s.view_offset, 3072);
    EXPECT_EQ(s.measure_count, 12);
    EXPECT_EQ(volts_per_div(s.a_volt_div), 1.0); // the index past the list still reads 1 V
    EXPECT_EQ(s.b_volt_div, 9);
    EXPECT_EQ(s.trigger_source, 0);
    EXPECT_EQ(s.trigger_edge, kTriggerEdgeFalling);
    EXPECT_EQ(s.a_coupling, kCouplingGND);
    EXPECT_EQ(s.b_coupling, kCouplingAC);

    // Values below the range clamp to its lower end rather than taking the default that NaN gets.
    s.trigger_x_percent = -4;
    s.view_offset = -3;
    repair_settings(s, 3072);
    EXPECT_EQ(s.trigger_x_percent, 0.0);
    EXPECT_EQ(s.view_offset, 0);
}

// Indices clamp to their ends (−1 to 0, 12 to 11), and NaN cursor fractions become 0. The rule for
// an unknown probe (5 becomes 0) differs from clamping.
TEST(SettingsCheck, PreferencesFitTheWindows) {
    UserPrefs p;
    p.measure_item[0] = -1;
    p.measure_item[5] = 12;
    p.playback_interval = 11;
    p.channel_draw_mode = 7;
    p.fftview_channel_display = -2;
    p.cursor_fractions[0] = std::numeric_limits<double>::quiet_NaN();
    p.cursor_fractions[1] = 3.0;
    p.probe_a = 5;
    p.probe_b = 2;
    p.measure_count = 13;
    repair_prefs(p);
    EXPECT_EQ(p.measure_item[0], 0);
    EXPECT_EQ(p.measure_item[5], 11);
    EXPECT_EQ(p.playback_interval, 10);
    EXPECT_EQ(p.channel_draw_mode, 2);
    EXPECT_EQ(p.fftview_channel_display, 0);
    EXPECT_EQ(p.cursor_fractions[0], 0.0);
    EXPECT_EQ(p.cursor_fractions[1], 1.0);
    EXPECT_EQ(p.probe_a, 0); // x1, as the probe factor read it
    EXPECT_EQ(p.probe_b, 2);
    EXPECT_EQ(p.measure_count, 12);
}

// Volts are rounded to three decimals with the given separator, and a value that rounds to zero
// loses its minus sign.
TEST(TextExport, VoltagesAndIntervals) {
    struct Case { double v; char dp; const char* text; };
    for (const Case& c : {Case{1.25, '.', "1.250"}, Case{-0.04, '.', "-0.040"}, Case{-0.04, ',', "-0,040"},
                          Case{-0.0004, '.', "0.000"}, Case{12.3456, ',', "12,346"}, Case{0.0, '.', "0.000"}}) {
        std::string out;
        append_volts(out, c.v, c.dp);
        EXPECT_EQ(out, c.text) << c.v;
    }
    struct Interval { int slider; const char* text; };
    // The slider counts tenths of a second; whole seconds print without a fraction (10 gives "1",
    // 200 gives "20").
    for (const Interval& c : {Interval{1, "0.1"}, Interval{3, "0.3"}, Interval{10, "1"}, Interval{123, "12.3"},
                              Interval{200, "20"}})
        EXPECT_EQ(interval_seconds_text(c.slider), c.text);
    // (127 - raw - position) x volts/div / counts per div
    EXPECT_DOUBLE_EQ(calibration::raw_to_volts(127, 0, 1.0, 25.0), 0.0);
    // (127 − 128 − 0) × 1.0 / 25 = −0.04.
    EXPECT_DOUBLE_EQ(calibration::raw_to_volts(128, 0, 1.0, 25.0), -0.04);
    // (127 − 100 − 2) × 0.5 / 25 = 0.5.
    EXPECT_DOUBLE_EQ(calibration::raw_to_volts(100, 2, 0.5, 25.0), 0.5);
}

TEST(TextExport, SnapshotHasHeadingsAndOneLinePerPair) {
    // With this scaling, raw 127 reads 0.000, 128 reads −0.040 and 102 reads 1.000.
    const TextScaling sc{0, 0, 1.0, 1.0, 25.0};
    std::vector<uint16_t> full(6144, 127);
    full[0] = 128; // A -0.040
    full[1] = 102; // B 1.000
    const std::string text = snapshot_text(full, sc, '.', "24/05/2025", "13:07:09", ColumnHeading::AB);
    const std::string head = "Data From\tRTM5800\r\nDate\t24/05/2025\r\nTime\t13:07:09\r\nUnit\tV\r\nA\tB\r\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(head.size(), 14), "-0.040\t1.000\r\n");
    // 6144 interleaved entries make 3072 A/B lines.
    EXPECT_EQ(count_of(text.substr(head.size()), "\r\n"), 3072u);

    // A roll frame still filling: only the pairs received so far, and an odd tail entry is not
    // half a line.
    const std::vector<uint16_t> partial(11, 127);
    // 11 entries give 5 whole pairs. With a decimal comma, no '.' may appear anywhere, headings
    // included.
    const std::string p = snapshot_text(partial, sc, ',', "d", "t", ColumnHeading::ChAB);
    EXPECT_NE(p.find("\r\nCh-A\tCh-B\r\n"), std::string::npos);
    EXPECT_EQ(count_of(p, "0,000\t0,000\r\n"), 5u);
    EXPECT_EQ(p.find('.'), std::string::npos);
}

TEST(TextExport, RealTimeRecordsKeepNumbersAcrossResume) {
    const std::string path = temp_path("orv_lowspeed.txt");
    const TextScaling sc{0, 0, 1.0, 1.0, 25.0};
    TextRecord rec;
    ASSERT_TRUE(rec.create(path));
    ASSERT_TRUE(rec.write(realtime_creation_heading("d", "t")));
    // Slider 10 reads as "1", shown as "1s" in the heading.
    ASSERT_TRUE(rec.write(low_speed_headings(interval_seconds_text(10))));
    ASSERT_TRUE(rec.append_low_speed_line(1, "d", "10:00:00", 128, 127, sc, '.'));
    ASSERT_TRUE(rec.write(low_speed_headings(interval_seconds_text(10))));
    // B raw 152: (127 − 152) / 25 = −1.000.
    ASSERT_TRUE(rec.append_low_speed_line(2, "d", "10:00:01", 127, 152, sc, '.'));
    // Five entries give two pairs; the trailing 127 is dropped.
    const std::vector<uint16_t> frame{127, 128, 102, 127, 127};
    ASSERT_TRUE(rec.write(high_speed_headings("25KS/S")));
    ASSERT_TRUE(rec.append_frame(frame, sc, '.'));
    ASSERT_TRUE(rec.close());
    // Low-speed lines start with \r\n while frame lines end with one, so the file's last bytes are
    // the frame's \r\n.
    EXPECT_EQ(slurp(path), "Data From\tRTM5800\r\nStart Date\td\r\nStart Time\tt\r\nUnit\tV"
                           "\r\nSampling Interval\t1s\r\nNo.\tDate\tTime\tA\tB"
                           "\r\n1\td\t10:00:00\t-0.040\t0.000"
                           "\r\nSampling Interval\t1s\r\nNo.\tDate\tTime\tA\tB"
                           "\r\n2\td\t10:00:01\t0.000\t-1.000"
                           "\r\nSampling Rate\t25KS/S\r\nA\tB\r\n"
                           "0.000\t-0.040\r\n1.000\t0.000\r\n");
    // After close, the record refuses further writes.
    EXPECT_FALSE(rec.write("x"));
}
