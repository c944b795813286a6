// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "core/calibration/nominal_offset_dac.h"
#include "core/scope/byte_image.h"
#include "core/scope/front_end.h"
#include "core/scope/setup_files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A program folder in a fresh temporary directory, filled with a complete set of setup files.
class SetupFolder : public ::testing::Test {
protected:
    // Each test gets its own folder, named from the run's random seed and the test's name, so
    // tests that run side by side do not meet. remove_all clears anything a previous run left
    // behind before the folder is filled again. The MissingFile test calls SetUp once per loop
    // pass, which rewrites the complete set each time.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("orv_setup_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "setup");
        ctx_.program_folder = ProgramFolder(root_);

        // probe_a is 2 here while the default prefs keep the factory value, so a test can tell
        // which file filled which field (2 against 0).
        UserPrefs prefs = factory_user_prefs();
        prefs.probe_a = 2;
        write(kUserPrefsFile, prefs);
        write(kDefaultPrefsFile, factory_user_prefs());
        // The gain adjust and the calibration constant both start at 1.0. Tests that need another
        // value overwrite the file after SetUp.
        write(kUserAdjustFile, 1.0);
        write(kCalConstantFile, 1.0);
        // The same nominal table goes into both the user and the factory file, which is why the
        // first test can expect both loaded tables to give the same offset.
        const OffsetTable table = calibration::nominal_offset_table();
        write(kUserCalFile, table);
        write(kFactoryCalFile, table);
        write(kLogicPrefsFile, default_logic_settings());
        write_bytes(kLanguageFile, {0, 0, 1});
    }
    void TearDown() override { fs::remove_all(root_); }

    // Writes the object's raw bytes, sizeof value of them: a double becomes an 8-byte file and a
    // prefs record a file of the record's size. The stream is a temporary, so it is flushed and
    // closed at the end of the statement, before any load reads it.
    template <class T>
    void write(std::string_view name, const T& value) {
        std::ofstream(root_ / "setup" / name, std::ios::binary).write(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // Used for files whose exact bytes matter, including ones shorter than the record they stand
    // for.
    void write_bytes(std::string_view name, std::vector<char> bytes) {
        std::ofstream(root_ / "setup" / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path root_;
    ScopeContext ctx_;
};

// With the calibration constant at 1.0, the expected counts_per_div of 22.7272... is 25 / 1.1, the
// adjust written on the next line.
TEST_F(SetupFolder, LoadsEveryFileAndDerivesTheScale) {
    write(kUserAdjustFile, 1.1);
    const auto r = load_setup_files(ctx_);
    // The failing file's path is printed, so a failure names the file that stopped the load.
    ASSERT_TRUE(r.ok()) << r.file;
    EXPECT_EQ(ctx_.user_prefs.probe_a, 2);
    EXPECT_EQ(ctx_.default_prefs.probe_a, 0);
    EXPECT_DOUBLE_EQ(ctx_.user_gain_adjust, 1.1);
    EXPECT_NEAR(ctx_.counts_per_div, 22.727272727, 1e-8);
    EXPECT_EQ(ctx_.factory_offset_table.offset_for(Channel::A, 0, 0), ctx_.offset_table.offset_for(Channel::A, 0, 0));
    EXPECT_DOUBLE_EQ(ctx_.logic_settings.zoom, 1.0);
}

TEST_F(SetupFolder, MissingFileIsFatalWithTheOpenMessage) {
    // Each pass removes one file from a freshly rebuilt folder and loads into a new context, so
    // only that one file is missing. Nothing from an earlier pass is carried over.
    for (auto name : {kUserPrefsFile, kLanguageFile, kFactoryCalFile, kLogicPrefsFile}) {
        SetUp();
        fs::remove(root_ / "setup" / name);
        ScopeContext ctx;
        ctx.program_folder = ctx_.program_folder;
        const auto r = load_setup_files(ctx);
        EXPECT_EQ(r.status, SetupStatus::CannotOpen) << name;
        EXPECT_EQ(r.message(), "Can't Open Setup File!");
        EXPECT_EQ(r.caption(), "Open Error");
        EXPECT_EQ(r.file.filename(), name);
    }
}

TEST_F(SetupFolder, UnreadableFileIsFatalWithTheOtherMessage) {
    fs::remove(root_ / "setup" / kUserCalFile);
    // A directory under the file's name can be opened but not read. That gives OtherError and the
    // plural message, not the CannotOpen one.
    fs::create_directory(root_ / "setup" / kUserCalFile); // opens, but cannot be read
    const auto r = load_setup_files(ctx_);
    EXPECT_EQ(r.status, SetupStatus::OtherError);
    EXPECT_EQ(r.message(), "Can't Open Setup Files.");
    EXPECT_EQ(r.caption(), "Open Error");
}

TEST_F(SetupFolder, ShortUserPrefsLeaveTheRestAsItWas) {
    // Only five bytes are written. The first four make cursor_colour in little-endian order (11 22
    // 33 00 reads as 0x332211) and the fifth sets show_a_plus_b. Every other field keeps the
    // context's earlier value, which is zero here.
    write_bytes(kUserPrefsFile, {0x11, 0x22, 0x33, 0x00, 1});
    ASSERT_TRUE(load_setup_files(ctx_).ok());
    EXPECT_EQ(ctx_.user_prefs.cursor_colour, 0x332211);
    EXPECT_EQ(ctx_.user_prefs.show_a_plus_b, 1);
    EXPECT_EQ(ctx_.user_prefs.a_colour, 0);
    EXPECT_EQ(ctx_.user_prefs.probe_a, 0);
    // The repaired meter values are the only ones that are not zero.
    EXPECT_EQ(ctx_.user_prefs.meter_ra, 1);
    EXPECT_EQ(ctx_.user_prefs.meter_ra_unit, 1);
}

// The first two bytes are the language as a little-endian int16. The third byte fills both
// language_option and button_3d_style.
TEST_F(SetupFolder, EarlyLanguageReadTakesTheOptionByte) {
    write_bytes(kLanguageFile, {1, 0, 1});
    ASSERT_TRUE(read_language_file(ctx_).ok());
    EXPECT_EQ(ctx_.language, 1);
    EXPECT_EQ(ctx_.language_option, 1);
    EXPECT_EQ(ctx_.button_3d_style, 1);

    // Bytes ff ff read as -1, which becomes language 0.
    write_bytes(kLanguageFile, {-1, -1, 0}); // -1: nothing was selected when saving
    ASSERT_TRUE(read_language_file(ctx_).ok());
    EXPECT_EQ(ctx_.language, 0);
    EXPECT_EQ(ctx_.language_option, 0);
}

std::vector<uint8_t> file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The language is written as two little-endian bytes followed by the option byte: 0x0201 gives 01
// 02 and -1 gives ff ff. button_3d_style is set to the opposite of the option, so the expected
// bytes would differ if it were the byte written.
TEST_F(SetupFolder, LanguageSaveWritesTheCodeAndTheStoredOptionByte) {
    const struct {
        int16_t language;
        uint8_t option;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {1, 0, {0x01, 0x00, 0x00}},
        {0, 1, {0x00, 0x00, 0x01}},
        {-1, 1, {0xff, 0xff, 0x01}}, // nothing selected
        {0x0201, 0xfe, {0x01, 0x02, 0xfe}},
    };
    for (const auto& c : cases) {
        ctx_.language = c.language;
        ctx_.language_option = c.option;
        ctx_.button_3d_style = static_cast<uint8_t>(c.option ^ 1); // the start-up copy is not saved
        ASSERT_TRUE(save_language_file(ctx_));
        EXPECT_EQ(file_bytes(root_ / "setup" / kLanguageFile), c.bytes) << c.language;
    }
    // The save goes through language.vit.tmp, and that file must be gone once the save has
    // finished.
    EXPECT_FALSE(fs::exists(root_ / "setup" / "language.vit.tmp"));
}

TEST_F(SetupFolder, FailedLanguageSaveLeavesTheOldFileWhole) {
    write_bytes(kLanguageFile, {1, 0, 1});
    // The temporary file cannot be created: a folder with something in it holds its name.
    fs::create_directories(root_ / "setup" / "language.vit.tmp" / "x");
    ctx_.language = 0;
    ctx_.language_option = 0;
    EXPECT_FALSE(save_language_file(ctx_));
    EXPECT_EQ(file_bytes(root_ / "setup" / kLanguageFile), (std::vector<uint8_t>{1, 0, 1}));
}

// Gain adjusts outside 0.8..1.2, or NaN, go back to 1.0, while both ends are kept: 1.2000001 is
// replaced but 1.2 stays. A calibration constant that is zero, negative, NaN or infinite goes back
// to 1.0. So does one small enough that 25 / constant overflows: 25 / 1e-307 = 2.5e308, which is
// above the largest double. The two values are repaired separately, so a gain of 0.8 is kept while
// its constant is replaced.
TEST(SetupRepairs, OutOfRangeValuesAreReplaced) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double gain, cal;
        double expected_gain, expected_cal;
    };
    const Case cases[] = {
        {1.25, 1.0, 1.0, 1.0}, {0.8, 1.0, 0.8, 1.0},  {1.2, 1.0, 1.2, 1.0},  {1.2000001, 1.0, 1.0, 1.0},
        {0.79, 1.0, 1.0, 1.0}, {nan, 1.0, 1.0, 1.0},  {1.0, 0.0, 1.0, 1.0},  {1.0, nan, 1.0, 1.0},
        {1.0, -2.0, 1.0, 1.0}, {1.0, inf, 1.0, 1.0},  {1.0, 1.05, 1.0, 1.05},
        // So small that 25 / constant overflows: every reading would be infinite.
        {1.0, 1.39e-309, 1.0, 1.0}, {0.8, 1e-307, 0.8, 1.0},
    };
    for (const auto& c : cases) {
        ScopeContext ctx;
        ctx.user_gain_adjust = c.gain;
        ctx.cal_constant = c.cal;
        repair_setup_values(ctx);
        EXPECT_DOUBLE_EQ(ctx.user_gain_adjust, c.expected_gain) << c.gain;
        EXPECT_DOUBLE_EQ(ctx.cal_constant, c.expected_cal) << c.cal;
    }

    // Cursor fractions are clamped into 0..1, with NaN becoming 0. A measure count of 13 is cut to
    // 12. Meter ra 10000 with unit 0 is replaced by 1 with unit 1, while the case further down
    // shows that 9999 with unit 0 is kept.
    ScopeContext ctx;
    ctx.language = 2;
    UserPrefs& p = ctx.user_prefs;
    p.meter_ra = 10000;
    p.meter_ra_unit = 0;
    p.meter_rb = 500;
    p.meter_rb_unit = 2;
    p.cursor_fractions[0] = nan;
    p.cursor_fractions[1] = 1.5;
    p.cursor_fractions[2] = -0.5;
    p.cursor_fractions[3] = 0.3;
    p.fftview_cursor_fractions[0] = -0.2;
    p.fftview_cursor_fractions[1] = inf;
    p.fftview_cursor_fractions[2] = -0.4;
    p.measure_count = 13;
    repair_setup_values(ctx);
    EXPECT_EQ(ctx.language, 0);
    EXPECT_EQ(p.meter_ra, 1);
    EXPECT_EQ(p.meter_ra_unit, 1);
    EXPECT_EQ(p.meter_rb, 1);
    EXPECT_EQ(p.meter_rb_unit, 1);
    EXPECT_DOUBLE_EQ(p.cursor_fractions[0], 0.0);
    EXPECT_DOUBLE_EQ(p.cursor_fractions[1], 1.0);
    EXPECT_DOUBLE_EQ(p.cursor_fractions[2], 0.0);
    EXPECT_DOUBLE_EQ(p.cursor_fractions[3], 0.3);
    EXPECT_DOUBLE_EQ(p.fftview_cursor_fractions[0], 0.0);
    EXPECT_DOUBLE_EQ(p.fftview_cursor_fractions[1], 0.0) << "levels stay between -1 (top) and 0";
    EXPECT_DOUBLE_EQ(p.fftview_cursor_fractions[2], -0.4);
    EXPECT_EQ(p.measure_count, 12);

    UserPrefs kept = factory_user_prefs();
    kept.meter_ra = 9999;
    kept.meter_ra_unit = 0;
    ctx.user_prefs = kept;
    repair_setup_values(ctx);
    EXPECT_EQ(ctx.user_prefs.meter_ra, 9999);
    EXPECT_EQ(ctx.user_prefs.meter_ra_unit, 0);
}

// main_width and a reserved byte are both changed, and the reload is compared byte for byte, so
// reserved bytes must survive the round trip too. The file sizes, 344 and 48 bytes, show that
// save_user_prefs writes the logic prefs as well.
TEST_F(SetupFolder, SaveThenLoadRoundTrips) {
    ASSERT_TRUE(load_setup_files(ctx_).ok());
    ctx_.user_prefs.main_width = 1280;
    ctx_.user_prefs.reserved_154[3] = 0x77;
    ctx_.logic_settings.sample_count = 800;
    ASSERT_TRUE(save_user_prefs(ctx_));
    EXPECT_EQ(fs::file_size(root_ / "setup" / kUserPrefsFile), 344u);
    EXPECT_EQ(fs::file_size(root_ / "setup" / kLogicPrefsFile), 48u);

    ScopeContext again;
    again.program_folder = ctx_.program_folder;
    ASSERT_TRUE(load_setup_files(again).ok());
    EXPECT_EQ(to_bytes(again.user_prefs), to_bytes(ctx_.user_prefs));
    EXPECT_EQ(again.logic_settings.sample_count, 800);
    // No .tmp file may be left in the setup folder after a save that succeeded.
    for (const auto& e : fs::directory_iterator(root_ / "setup")) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST_F(SetupFolder, FailedSaveKeepsTheOldFileWhole) {
    // A folder named like the temporary file makes the write fail before anything is replaced.
    fs::create_directory(root_ / "setup" / "usp.vit.tmp");
    ASSERT_TRUE(load_setup_files(ctx_).ok());
    ctx_.user_prefs.main_width = 1;
    EXPECT_FALSE(save_user_prefs(ctx_));
    ScopeContext again;
    again.program_folder = ctx_.program_folder;
    ASSERT_TRUE(load_setup_files(again).ok());
    EXPECT_EQ(again.user_prefs.probe_a, 2);
    EXPECT_NE(again.user_prefs.main_width, 1);
}

TEST_F(SetupFolder, UserFoldersAreCreatedOnDemand) {
    EXPECT_FALSE(fs::exists(root_ / "user_recorder"));
    // The folder does not exist until ensure_user_folder creates it. user_folder only builds the
    // path, here root_/logic_data.
    const auto dir = ctx_.program_folder.ensure_user_folder(UserFolder::Recorder);
    ASSERT_TRUE(dir);
    EXPECT_TRUE(fs::is_directory(root_ / "user_recorder"));
    EXPECT_EQ(ctx_.program_folder.user_folder(UserFolder::LogicData), root_ / "logic_data");
}

// The files the build ships into the program folder.
TEST(ShippedSetupFiles, HaveTheirSizesAndSaneContents) {
    // The test runs only when the environment names a program folder built with the shipped files.
    const char* dir = std::getenv("ORV_PROGRAM_DIR");
    if (!dir) GTEST_SKIP() << "ORV_PROGRAM_DIR not set";
    const ProgramFolder folder{fs::path(dir)};
    const std::pair<std::string_view, std::uintmax_t> sizes[] = {
        {kLanguageFile, 3},   {kUserAdjustFile, 8},     {kCalConstantFile, 8},  {kFactoryConstantFile, 8},
        {kUserPrefsFile, 344}, {kDefaultPrefsFile, 344}, {kUserCalFile, 10240},  {kFactoryCalFile, 10240},
        {kLogicPrefsFile, 48},
    };
    for (const auto& [name, size] : sizes) {
        // With the error_code overload, a missing file yields a failed expectation that names the
        // file, rather than an exception that ends the test.
        std::error_code ec;
        EXPECT_EQ(fs::file_size(folder.setup_file(name), ec), size) << name;
    }

    ScopeContext ctx;
    ctx.program_folder = folder;
    // The language file is read first, as at start-up, and then the full load runs.
    ASSERT_TRUE(read_language_file(ctx).ok());
    ASSERT_TRUE(load_setup_files(ctx).ok());
    const UserPrefs& d = ctx.default_prefs;
    EXPECT_EQ(d.measure_count, 12);
    for (int i = 0; i < kMeasureReadouts; ++i) EXPECT_EQ(d.measure_item[i], i);
    EXPECT_EQ(d.measure_colour[0], kColourGreen);
    EXPECT_NE(d.a_colour, d.b_colour);
    EXPECT_NE(d.a_colour, d.background_colour);
    EXPECT_EQ(d.grid_on, 1);
    EXPECT_EQ(d.cursor_on, 1);
    EXPECT_EQ(d.toolbar_visible, 1);
    EXPECT_EQ(d.meter_ra, 1);
    EXPECT_EQ(d.meter_ra_unit, 1);
    for (double f : d.cursor_fractions) EXPECT_TRUE(f > 0.0 && f < 1.0);

    double factory_constant = 0;
    EXPECT_EQ(read_record(folder.setup_file(kFactoryConstantFile), factory_constant).status, SetupStatus::Ok);
    EXPECT_DOUBLE_EQ(factory_constant, 1.0);
    // The shipped factory table puts a grounded input of a unit on the nominal DAC line at raw
    // 127 - position (within the half code the DAC's rounding leaves), on both channels, for
    // every range's gain stage.
    const OffsetTable& t = ctx.factory_offset_table;
    // For every block and every position from -126 to 126, channels A and B must share one offset
    // within the 12-bit range 0..4095. The nominal zero it gives must lie within 0.07 of 127 -
    // position: for example, position 100 puts zero near raw 27.
    for (int v = 0; v < kOffsetBlocks; ++v) {
        for (int p = -126; p <= 126; ++p) {
            const int a = t.offset_for(Channel::A, v, p);
            ASSERT_EQ(a, t.offset_for(Channel::B, v, p)) << v << " " << p;
            ASSERT_TRUE(a >= 0 && a <= 4095);
            const double raw = calibration::nominal_zero_raw(gain_stage(v), a);
            EXPECT_NEAR(raw, 127 - p, 0.07) << "range " << v << " position " << p;
        }
    }
    EXPECT_GT(t.offset_for(Channel::A, 3, -100), t.offset_for(Channel::A, 3, 100)) << "lower position, higher zero";
}

} // namespace
} // namespace orv
