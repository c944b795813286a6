// SPDX-License-Identifier: MIT
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

#include "core/calibration/auto_calibration.h"
#include "core/scope/setup_files.h"
#include "engine_fakes.h"

using namespace orv;
using namespace orv::test;
using namespace orv::calibration;

namespace {

void fill_measured(SweepTable& t, int ch, const std::function<double(int)>& f) {
    for (int c = 0; c <= kDacLastMeasured; c += kDacStep) t.mean[ch][c] = f(c);
}

// Measured means exist only at every kDacStep code up to kDacLastMeasured, so a pass needs
// build_transfer_curve to fill every code from 0 to kDacCodes - 1, including those past the last
// measured one, onto the same line within 1e-9.
TEST(TransferCurve, LinearSweepReproducesTheLineAndExtrapolatesToBothEnds) {
    struct Case {
        double a, b;
    } cases[] = {{-70.0, 0.1}, {-88.0, 0.11}, {-30.5, 0.0713}};
    for (const auto& c : cases) {
        SweepTable t;
        for (int ch = 0; ch < 2; ++ch) fill_measured(t, ch, [&](int code) { return c.a + c.b * code; });
        ASSERT_EQ(build_transfer_curve(t), CurveFailure::None);
        for (int ch = 0; ch < 2; ++ch)
            for (int code = 0; code < kDacCodes; ++code)
                ASSERT_NEAR(t.mean[ch][code], c.a + c.b * code, 1e-9) << "slope " << c.b << " code " << code;
    }
}

// Each case has a flat or linear channel: the constant 0.4 never reaches 1.0 and the constant
// 254.0 stays above 253.0. The failure names the bad channel, or both as AB, and two linear
// channels give None.
TEST(TransferCurve, AChannelWithoutAUsableRangeFailsWithItsText) {
    const auto linear = [](int code) { return -70.0 + 0.1 * code; };
    struct Case {
        const char* name;
        std::function<double(int)> a, b;
        CurveFailure expected;
    } cases[] = {
        {"A never reaches 1.0", [](int) { return 0.4; }, linear, CurveFailure::A},
        {"B above 253.0 everywhere", linear, [](int) { return 254.0; }, CurveFailure::B},
        {"both", [](int) { return 0.0; }, [](int) { return 255.0; }, CurveFailure::AB},
        {"working", linear, linear, CurveFailure::None},
    };
    for (const auto& c : cases) {
        SweepTable t;
        fill_measured(t, 0, c.a);
        fill_measured(t, 1, c.b);
        EXPECT_EQ(build_transfer_curve(t), c.expected) << c.name;
    }
    // These exact strings are what the observer reports, so a change here changes what the user
    // sees.
    EXPECT_EQ(curve_failure_text(CurveFailure::A), "Device Error: calibration A failure!");
    EXPECT_EQ(curve_failure_text(CurveFailure::B), "Device Error: calibration B failure!");
    EXPECT_EQ(curve_failure_text(CurveFailure::AB), "Device Error: calibration A and B failure!");
}

// Raw level j maps to DAC codes stored as block[2 * j + ch]. On A, raw = 20 + 0.05 * code, so
// level 100 gives (100 - 20) / 0.05 = 1600, and levels from 225 up lie past code 4095's 224.75 and
// take 4095. On B, raw = -100 + 0.2 * code, so level 0 gives 500 and level 255 gives 1775.
TEST(TransferCurve, LevelsOutsideTheCurveTakeTheClosestEndCode) {
    SweepTable t;
    // A spans raw 20 .. 224.75; B is steeper and leaves the raw range inside the DAC range.
    for (int code = 0; code < kDacCodes; ++code) {
        t.mean[0][code] = 20.0 + 0.05 * code;
        t.mean[1][code] = -100.0 + 0.2 * code;
    }
    int16_t block[kBlockEntries];
    invert_curve(t, block);
    // Every entry must stay a valid 12-bit code whatever the curve does.
    for (int j = 0; j < kOffsetPairs; ++j)
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_GE(block[2 * j + ch], 0);
            ASSERT_LE(block[2 * j + ch], 4095);
        }
    // Below the curve: code 0 is closest, and a level left at 0 takes the next level's code.
    for (int j = 0; j <= 20; ++j) EXPECT_EQ(block[2 * j], 20) << j;
    EXPECT_EQ(block[2 * 100], 1600);
    for (int j = 225; j < 256; ++j) EXPECT_EQ(block[2 * j], 4095) << j;
    EXPECT_EQ(block[2 * 0 + 1], 500);
    EXPECT_EQ(block[2 * 255 + 1], 1775);
}

// Each index and position gets a distinct value, negated on B. This way, reading from any block
// other than kSource[v] fails the comparison.
TEST(DecadeCopies, MeasuredBlocksReachTheRangesOneAndTwoDecadesBelow) {
    // Block each volts/div index reads after the copies: 0.01 / 0.1 V from 1 V (4), 0.02 / 0.2 V
    // from 2 V (5), 0.05 / 0.5 V from 5 V (6); 1, 2, 5 V and the spare range 7 stay.
    constexpr int kSource[kOffsetBlocks] = {6, 4, 5, 6, 4, 5, 6, 7, 4, 5};
    OffsetTable before;
    for (int v = 0; v < kOffsetBlocks; ++v)
        for (int p = kOffsetPositionMin; p <= kOffsetPositionMax; ++p) {
            before.set(Channel::A, v, p, static_cast<int16_t>(v * 1000 + p + 128));
            before.set(Channel::B, v, p, static_cast<int16_t>(-v * 1000 - p - 128));
        }
    OffsetTable table = before;
    copy_decades(table);
    // The blocks form of the procedure's new table gives the same result.
    OffsetBlocks blocks;
    // The raw blocks start as a byte copy of the table's entries. The memcmp then shows that both
    // overloads of copy_decades use the same layout and give the same result.
    std::memcpy(blocks, before.entries, sizeof blocks);
    copy_decades(blocks);
    EXPECT_EQ(std::memcmp(blocks, table.entries, sizeof blocks), 0);
    for (int v = 0; v < kOffsetBlocks; ++v)
        for (int p : {kOffsetPositionMin, -1, 0, 77, kOffsetPositionMax})
            for (Channel ch : {Channel::A, Channel::B})
                ASSERT_EQ(table.offset_for(ch, v, p), before.offset_for(ch, kSource[v], p))
                    << "volts/div index " << v << ", position " << p << ", channel " << static_cast<int>(ch);
}

// ---------------------------------------------------------------- the procedure over a fake

struct Observer : CalibrationObserver {
    // Records every remaining-steps report, every failure text and completion, so tests can check
    // counts and order afterwards.
    std::vector<int> progress_counts;
    std::vector<std::string> failures;
    bool done = false;
    void progress(int remaining) override { progress_counts.push_back(remaining); }
    void failed(std::string_view text) override { failures.emplace_back(text); }
    void completed() override { done = true; }
};

// An instrument that answers every calibration request with a flat frame at the level the
// response gives for the DAC codes last written.
class CalibrationProcedure : public ::testing::Test {
protected:
    // Each process gets its own temporary home, so parallel runs don't share setup files. The
    // offset table is filled with distinct values so a discarded calibration can be checked
    // against it. The clock reads `now`, so watchdog tests set time by hand. The queued
    // information packet identifies the instrument, and take_commands drops the setup traffic, so
    // pump sees only the calibration's commands.
    CalibrationProcedure() {
        home = std::filesystem::temp_directory_path() / ("orv_autocal_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home / "setup");
        ctx.program_folder = ProgramFolder(home);
        apply_startup_defaults(ctx);
        for (int v = 0; v < kOffsetBlocks; ++v)
            for (int j = 0; j < kOffsetPairs; ++j)
                for (int ch = 0; ch < 2; ++ch) ctx.offset_table.entries[v][j][ch] = static_cast<int16_t>(100 * v + j + ch);
        scope = std::make_unique<Scope>(ctx, lib, ui, hooks);
        cal = std::make_unique<AutoCalibration>(*scope, observer);
        cal->clock = [this] { return now; };
        hooks.procedure = cal.get();
        scope->start();
        EXPECT_TRUE(scope->connect("Dev0"));
        scope->first_frame_pending = false;
        lib.queue(info_packet(51, 0));
        scope->ReadTimerTimer();
        lib.take_commands();
    }
    ~CalibrationProcedure() override { std::filesystem::remove_all(home); }

    // Commands since the last call; tracks the DAC codes and the outstanding requests.
    void pump() {
        for (const Command& c : lib.take_commands()) {
            sent.push_back(c);
            if (c.reg == 164 || c.reg == 165) low[c.reg - 164] = c.value;
            if (c.reg == 162 || c.reg == 163) dac[c.reg - 162] = (c.value & 0x0F) << 8 | low[c.reg - 162];
            if (c.reg == 15 && c.value == 6) ++pending;
        }
    }
    // Ticks with two idle ticks between frames (the engine commits on idle ticks in Hold).
    void run(int max_frames = 2000) {
        // The loop stops when the frame budget is spent, on completion, on the first failure, or
        // when nothing is requested. Each requested frame is flat at the levels `response` gives
        // for the last DAC codes, rounded and clamped to 0..255. The two idle ticks after each
        // frame let the engine commit while in Hold.
        while (frames < max_frames && !observer.done && observer.failures.empty()) {
            pump();
            if (pending == 0) break;
            --pending;
            const auto a = static_cast<uint8_t>(std::clamp(std::lround(response(0, dac[0])), 0L, 255L));
            const auto b = static_cast<uint8_t>(std::clamp(std::lround(response(1, dac[1])), 0L, 255L));
            lib.queue(flat_packet(3072, a, b));
            scope->ReadTimerTimer();
            ++frames;
            scope->ReadTimerTimer();
            scope->ReadTimerTimer();
        }
        // Collects the commands sent in reply to the last frame or the completion.
        pump();
    }
    // start, prepare and begin must each succeed, in this order, before any frame is answered.
    void begin() {
        ASSERT_EQ(cal->start(), AutoCalibration::StartResult::Started);
        ASSERT_TRUE(cal->prepare());
        ASSERT_TRUE(cal->begin());
    }
    // Reads the whole file as bytes, so an absent file gives an empty vector.
    std::vector<uint8_t> file(const std::string& name) {
        std::ifstream f(home / "setup" / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    bool sent_command(uint8_t reg, uint8_t value) const {
        return std::find(sent.begin(), sent.end(), Command{reg, value}) != sent.end();
    }

    std::filesystem::path home;
    ScopeContext ctx;
    FakeLibrary lib;
    RecordingUi ui;
    CalibrationHooks hooks;
    std::unique_ptr<Scope> scope;
    Observer observer;
    std::unique_ptr<AutoCalibration> cal;
    double now = 0.0;
    // The nominal response puts raw 127 at code 1970: (1970 - 700) * 0.1 = 127.
    std::function<double(int, int)> response = [](int, int code) { return (code - 700) * 0.1; };
    // Low bytes persist across pump calls because the high write can arrive in a later batch.
    int low[2]{}, dac[2]{};
    int pending = 0, frames = 0;
    std::vector<Command> sent;
};

// Stale files are written first so that discarding can be shown to leave them byte for byte.
TEST_F(CalibrationProcedure, OneStepPerFrameCountingDownFrom1270AndDiscardWritesNothing) {
    const OffsetTable previous = ctx.offset_table;
    for (const char* f : {"ucal.vit", "cali_const.vit", "cal_67510 12345.vit"}) {
        std::ofstream(home / "setup" / f, std::ios::binary) << "old";
    }
    begin();
    pump();
    // Writing 3 to register 156 is the first command the procedure sends after begin.
    EXPECT_TRUE(sent_command(156, 3));
    run();
    ASSERT_TRUE(observer.done) << (observer.failures.empty() ? "" : observer.failures.front());
    // Only frames step the sweep, not the idle-tick commits between them.
    EXPECT_EQ(frames, kTotalSteps);
    // One report per frame after the first: 1269 reports counting down from 1270 to 2.
    ASSERT_EQ(observer.progress_counts.size(), 1269u);
    EXPECT_EQ(observer.progress_counts.front(), 1270);
    EXPECT_EQ(observer.progress_counts.back(), 2);
    // The nominal response: raw 127 (position 0) sits at DAC code 1970 on every measured block.
    for (int v : {4, 5, 6}) EXPECT_EQ(cal->new_table()[v][2 * 127], 1970) << v;

    // Cleared so only the commands sent by finish are checked.
    sent.clear();
    EXPECT_TRUE(cal->finish(false));
    for (const char* f : {"ucal.vit", "cali_const.vit", "cal_67510 12345.vit"})
        EXPECT_EQ(file(f), (std::vector<uint8_t>{'o', 'l', 'd'})) << f;
    // Discarding still applies the decade copies to the table in use.
    OffsetTable expected = previous;
    copy_decades(expected);
    EXPECT_EQ(std::memcmp(&ctx.offset_table, &expected, sizeof expected), 0)
        << "the previous table with the decade copies stays in use";
    pump();
    EXPECT_TRUE(sent_command(156, 0));
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::Auto);
    EXPECT_EQ(ctx.current_settings.a_volt_div, 6);
}

// After saving, cal_constant drops from 1.3 to 1.0. ucal.vit is 10240 bytes, and the
// per-instrument file matches it. B at volts/div index 1 reads block 4 through kSource, so it also
// holds 1970.
TEST_F(CalibrationProcedure, SaveWritesTheThreeFilesAndReportsAFailedWrite) {
    ctx.cal_constant = 1.3;
    begin();
    run();
    ASSERT_TRUE(observer.done);
    EXPECT_TRUE(cal->finish(true));
    EXPECT_EQ(file("ucal.vit").size(), 10240u);
    EXPECT_EQ(file("cal_67510 12345.vit"), file("ucal.vit"));
    EXPECT_EQ(ctx.cal_constant, 1.0);
    EXPECT_TRUE(scope->cal_file_loaded);
    EXPECT_EQ(ctx.offset_table.offset_for(Channel::A, 4, 0), 1970);
    EXPECT_EQ(ctx.offset_table.offset_for(Channel::B, 1, 0), 1970) << "decade copy of block 4";

    // The same run again with the per-instrument file unwritable.
    std::filesystem::create_directory(home / "setup" / "cal_67510 12345.vit.tmp");
    // Observer, frame count and run mode are reset so that the second run can start like the
    // first.
    observer = {};
    frames = 0;
    ctx.current_settings.run_mode = RunMode::Auto;
    begin();
    run();
    ASSERT_TRUE(observer.done);
    EXPECT_FALSE(cal->finish(true));
}

TEST_F(CalibrationProcedure, ADeadChannelFailsTheSweepWithItsText) {
    // B always reads raw 0, so only B fails.
    response = [](int ch, int code) { return ch == 1 ? 0.0 : (code - 700) * 0.1; };
    begin();
    run();
    EXPECT_FALSE(observer.done);
    ASSERT_EQ(observer.failures.size(), 1u);
    EXPECT_EQ(observer.failures[0], kFailureB);
    EXPECT_FALSE(cal->running());
    // The failure comes after the settle frames plus the 410 steps of the first index, not at the
    // first bad frame.
    EXPECT_EQ(frames, kFirstSettleFrames + 410) << "fails at the end of the first index";
}

TEST_F(CalibrationProcedure, StartIsRefusedOutsideTheRunModesAndBeforeTheInformationPacket) {
    struct Case {
        const char* name;
        RunMode mode;
        bool identified;
        AutoCalibration::StartResult expected;
    } cases[] = {
        {"hold", RunMode::Hold, true, AutoCalibration::StartResult::WrongRunMode},
        {"playback", RunMode::Playback, true, AutoCalibration::StartResult::WrongRunMode},
        {"not identified", RunMode::Auto, false, AutoCalibration::StartResult::NoInstrument},
        {"single", RunMode::Single, true, AutoCalibration::StartResult::Started},
    };
    // A fresh procedure per case keeps one case's start from affecting the next. Only the last
    // case, Single, starts, which leaves the current mode Hold and the sent mode Normal.
    for (const auto& c : cases) {
        AutoCalibration fresh(*scope, observer);
        ctx.current_settings.run_mode = c.mode;
        scope->info_received = c.identified;
        EXPECT_EQ(fresh.start(), c.expected) << c.name;
    }
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::Hold);
    EXPECT_EQ(ctx.sent_settings.run_mode, RunMode::Normal);
}

// Nothing is answered. At 0.9 s no new request has been sent, at 1.1 s one repeat is sent, and at
// 2.2 s the procedure fails with the empty text and stops running.
TEST_F(CalibrationProcedure, ALostFrameIsRequestedOnceMoreThenTheCalibrationFails) {
    begin();
    pump();
    pending = 0; // the instrument never answers
    now = 0.9;
    cal->watchdog(now);
    pump();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Command{15, 6}), 1);
    now = 1.1;
    cal->watchdog(now);
    pump();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Command{15, 6}), 2) << "one more request";
    EXPECT_TRUE(observer.failures.empty());
    now = 2.2;
    cal->watchdog(now);
    ASSERT_EQ(observer.failures.size(), 1u);
    EXPECT_EQ(observer.failures[0], "") << "the plain calibration error";
    EXPECT_FALSE(cal->running());
}

// Aborting after 30 frames sends 0 to register 156, writes no ucal.vit and returns the phase to
// Idle.
TEST_F(CalibrationProcedure, AbortRestoresStandardOperationAndWritesNothing) {
    begin();
    run(30);
    EXPECT_TRUE(cal->running());
    sent.clear();
    cal->abort();
    pump();
    EXPECT_FALSE(cal->running());
    EXPECT_TRUE(sent_command(156, 0));
    EXPECT_FALSE(std::filesystem::exists(home / "setup" / "ucal.vit"));
    EXPECT_EQ(cal->phase(), AutoCalibration::Phase::Idle);
}

// Calibrating from logic mode: the restore leaves it as the logic controls do, with the whole
// leave sequence and the scope's time bar.
TEST_F(CalibrationProcedure, AbortInLogicModeRunsTheLeaveSequence) {
    // Starting from logic mode and then aborting must first send 15/0, 170/0 and 13/0, leave logic
    // mode and restore the scope's time bar maximum.
    ASSERT_TRUE(scope->logic().enter_logic_mode());
    ASSERT_EQ(scope->timebar_maximum(), kLogicTimebarMaximum);
    ASSERT_EQ(cal->start(), AutoCalibration::StartResult::Started);
    pump();
    sent.clear();
    cal->abort();
    pump();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(std::vector<Command>(sent.begin(), sent.begin() + 3),
              (std::vector<Command>{{15, 0}, {170, 0}, {13, 0}}));
    EXPECT_FALSE(scope->logic_mode);
    EXPECT_EQ(scope->timebar_maximum(), kScopeTimebarMaximum);
}

} // namespace
