// SPDX-License-Identifier: MIT
// Faults in the whole program (every window, as it starts) against a simulated instrument served
// through the real device library: the instrument unplugged and plugged in again while the trace
// streams, while the recorder writes a set and while a set plays back; and the recorder's folder
// running full. Each ends in recovery or in the program's own message, and a recorded set keeps
// every frame it wrote.
#include "ui_test_environment.h"

#include "core/recorder/recorder_set.h"
#include "core/scope/acquisition.h"
#include "core/scope/tables.h"
#include "sim/instrument.h"
#include "sim/options.h"
#include "sim/simulator_host.h"
#include "tests/sim/sim_helpers.h"
#include "ui/application/application.h"
#include "ui/main_window/main_form.h"
#include "ui/recorder/recorder_forms.h"
#include "ui/recorder/recorder_links.h"
#include "ui/remote/ui_control_port.h"
#include "ui/main_window/search_form.h"

#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using orv::RunMode;
using orv::ui::MediaBar;

constexpr int kModel = orv::sim::kSimulatedModel;

class FaultWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder_.ok()) GTEST_SKIP() << "ORV_PROGRAM_DIR has no setup files";
        orv::test::captured_messages().clear();
        orv::sim::SimulatorOptions options;
        options.devices[0].instrument.model = kModel;
        options.log_registers = (folder_.path() / "registers.log").string();
        options.quiet = true;
        std::string error;
        sim_ = orv::sim::SimulatorHost::start(options, &error);
        ASSERT_TRUE(sim_) << error;
        ::setenv("ORBLINK_DEVICE_DIR", sim_->directory().c_str(), 1);
        orv::ui::AppOptions o;
        o.home = folder_.path();
        app_ = std::make_unique<orv::ui::Application>(o);
        ASSERT_FALSE(app_->create().has_value());
        form_ = app_->main_form();
        form_->recorder()->choose_file = [this](const orv::ui::RecorderDialog&) { return chosen_; };
        chosen_ = QString::fromStdString((folder_.path() / "bench.orv").string());
        app_->show();
        ASSERT_TRUE(connected(10000));
    }
    void TearDown() override {
        if (form_) form_->close();
        app_.reset();
        sim_.reset();
        ::setenv("ORBLINK_DEVICE_DIR", orv::test::empty_device_dir().c_str(), 1);
    }

    orv::Scope& scope() { return form_->scope(); }
    orv::Torv& settings() { return form_->context().current_settings; }
    orv::ui::RecorderLinks& recorder() { return *form_->recorder(); }
    bool searching() const { return app_->search_form()->isVisible(); }

    bool connected(int ms) {
        return QTest::qWaitFor(
            [&] { return scope().link().connected() && scope().info_received && !searching(); }, ms);
    }
    // Waits until `n` frames different from the one on screen have arrived (whole ones unless
    // `whole` is false: the demo's frame need not have the instrument's length).
    bool frames_arrive(int n, int ms = 15000, bool whole = true) {
        std::vector<orv::Sample> last(scope().display_buffer(), scope().display_buffer() + 2 * orv::kDisplayCount);
        int seen = 0;
        return QTest::qWaitFor(
            [&] {
                const orv::Sample* d = scope().display_buffer();
                if (whole && (scope().frame_length() == 0 || scope().frame_length() != scope().frame_count()))
                    return false;
                if (std::equal(last.begin(), last.end(), d))
                    return false;
                last.assign(d, d + last.size());
                return ++seen >= n;
            },
            ms);
    }
    void unplug_and_wait() {
        sim_->unplug();
        ASSERT_TRUE(QTest::qWaitFor([&] { return searching() && settings().run_mode == RunMode::NoDevice; }, 10000))
            << "the search dialog is what the user sees while the instrument is away";
    }
    void replug_and_wait() {
        sim_->replug();
        ASSERT_TRUE(connected(15000));
    }
    // The set on disk: what its header says and how many whole records its segments hold.
    struct OnDisk {
        uint32_t header_frames = 0;
        uint32_t records = 0;
    };
    OnDisk on_disk() const {
        OnDisk d;
        const std::string header = chosen_.toStdString();
        std::ifstream in(header, std::ios::binary);
        std::array<unsigned char, 8> counts{};
        in.read(reinterpret_cast<char*>(counts.data()), counts.size());
        d.header_frames = counts[0] | counts[1] << 8 | counts[2] << 16 | static_cast<uint32_t>(counts[3]) << 24;
        const uint32_t samples = counts[4] | counts[5] << 8 | counts[6] << 16 | static_cast<uint32_t>(counts[7]) << 24;
        if (samples == 0) return d;
        for (int k = 0; fs::exists(header + std::to_string(k)); ++k)
            d.records += static_cast<uint32_t>(fs::file_size(header + std::to_string(k)) / (2 * samples + 10));
        return d;
    }
    // Opens the set in the player and loads every frame; the number of frames it plays.
    uint32_t play_back_every_frame() {
        form_->Playback2Click();
        EXPECT_EQ(settings().run_mode, RunMode::Playback);
        if (settings().run_mode != RunMode::Playback) return 0;
        orv::recorder::Player& p = recorder().play.player();
        const int frames = p.maximum() + 1;
        for (int k = 1; k < frames; ++k) {
            form_->playbackbarClick(MediaBar::Step);
            EXPECT_EQ(p.position(), k) << "frame " << k << " did not load";
            EXPECT_EQ(scope().frame_length(), 6144u);
        }
        return static_cast<uint32_t>(frames);
    }
    std::vector<std::pair<int, int>> registers_after_last_initialisation() {
        // Written by the service thread; the host closes the log when it stops.
        sim_.reset();
        const auto log = orv::sim::testing::register_writes(folder_.path() / "registers.log");
        // Every initialisation enters the oscilloscope mode with 170 = 0.
        const auto last = std::find(log.rbegin(), log.rend(), std::make_pair(170, 0));
        return {last.base(), log.end()};
    }

    orv::test::TempProgramFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<orv::sim::SimulatorHost> sim_;
    std::unique_ptr<orv::ui::Application> app_;
    orv::ui::TMainForm* form_ = nullptr;
    QString chosen_;
};

// A slow, streamed time base in Normal: while the instrument is away the search dialog blinks and
// the demo runs; plugged in again, the window runs with the user's time base, ranges and trigger
// mode, and the instrument (whose registers the unplug cleared) is sent all of them again.
TEST_F(FaultWindow, UnplugAndReplugWhileStreamingKeepsTheUserSettings) {
    orv::ui::UiControlPort panel(*form_);
    panel.set_time_base(12); // 50 ms/div: the roll buffer and the software trigger
    panel.set_volt_div(0, 3);
    panel.set_volt_div(1, 5);
    panel.press_run_button(RunMode::Normal);
    ASSERT_TRUE(frames_arrive(2));

    unplug_and_wait();
    EXPECT_EQ(form_->highlighted_run_button(), 7) << "DEMO";
    EXPECT_TRUE(frames_arrive(2, 15000, false)) << "the demo wave runs meanwhile";
    replug_and_wait();

    EXPECT_EQ(settings().time_base, 12);
    EXPECT_EQ(settings().a_volt_div, 3);
    EXPECT_EQ(settings().b_volt_div, 5);
    EXPECT_EQ(settings().run_mode, RunMode::Normal);
    EXPECT_EQ(form_->highlighted_run_button(), static_cast<int>(RunMode::Normal));
    ASSERT_TRUE(frames_arrive(2)) << "the trace runs again";
    EXPECT_EQ(scope().frame_count(), 5000u) << "streamed packets";

    const auto regs = registers_after_last_initialisation();
    const auto last = [&](int reg) {
        int v = -1;
        for (const auto& [r, value] : regs)
            if (r == reg) v = value;
        return v;
    };
    const int32_t code = orv::time_base_code(12, kModel);
    EXPECT_EQ(last(153), code & 0xFF);
    EXPECT_EQ(last(154), code >> 8);
    ASSERT_GE(last(160), 0);
    ASSERT_GE(last(161), 0);
    EXPECT_EQ(orv::sim::decode_front_end(static_cast<uint8_t>(last(160)), static_cast<uint8_t>(last(161)), 0).volt_div_index, 3);
    EXPECT_EQ(orv::sim::decode_front_end(static_cast<uint8_t>(last(160)), static_cast<uint8_t>(last(161)), 1).volt_div_index, 5);
    EXPECT_EQ(last(15), 5) << "streaming again";
}

// Unplugged while recording: the set is closed with its counts, every frame written before the
// unplug plays back, and the trace runs again after the replug.
TEST_F(FaultWindow, UnplugWhileRecordingKeepsEveryRecordedFrame) {
    form_->Recorder1Click();
    form_->recorderbarClick(MediaBar::Record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder().rec.total_frames() >= 5; }, 15000));
    unplug_and_wait();
    EXPECT_TRUE(recorder().recorderbar->isHidden()) << "the recording is closed";
    EXPECT_FALSE(recorder().rec.open());
    const OnDisk d = on_disk();
    EXPECT_GE(d.records, 5u);
    EXPECT_EQ(d.header_frames, d.records) << "the header counts every frame on disk";
    EXPECT_TRUE(orv::test::captured_messages().empty());

    replug_and_wait();
    ASSERT_TRUE(frames_arrive(2));
    EXPECT_EQ(play_back_every_frame(), d.records);
}

// Unplugged during playback: the set goes on playing from the file; closing the player then
// searches, and the instrument plugged in again runs the trace.
TEST_F(FaultWindow, PlaybackDoesNotDependOnTheInstrument) {
    form_->Recorder1Click();
    form_->recorderbarClick(MediaBar::Record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder().rec.total_frames() >= 12; }, 15000));
    form_->recorderbarClick(MediaBar::Stop);
    form_->Playback2Click();
    ASSERT_EQ(settings().run_mode, RunMode::Playback);
    orv::recorder::Player& p = recorder().play.player();
    form_->playbackbarClick(MediaBar::Play);
    sim_->unplug();
    // Frame after frame, with the instrument gone.
    int moves = 0;
    int32_t at = p.position();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (p.position() != at) ++moves;
            at = p.position();
            return moves >= 6;
        },
        15000))
        << "playback stalled without the instrument";
    EXPECT_EQ(settings().run_mode, RunMode::Playback);
    EXPECT_FALSE(searching());

    form_->sp_control0Click(static_cast<int>(RunMode::Auto)); // closes the player
    ASSERT_TRUE(QTest::qWaitFor([&] { return searching(); }, 10000));
    replug_and_wait();
    EXPECT_EQ(settings().run_mode, RunMode::Auto);
    EXPECT_TRUE(frames_arrive(2));
}

// The recorder's folder on a small file system (tests/fault_disk_full.sh mounts one and names it
// in ORV_FULL_FOLDER): recording until it is full ends in the recorder's message, recording
// pauses, and the set on disk is whole at once: its header counts exactly the records that made
// it, and every one of them plays back.
TEST_F(FaultWindow, DiskFullWhileRecording) {
    const char* full = std::getenv("ORV_FULL_FOLDER");
    if (!full) GTEST_SKIP() << "needs a small file system (tests/fault_disk_full.sh)";
    chosen_ = QString::fromStdString((fs::path(full) / "full.orv").string());
    form_->Recorder1Click();
    ASSERT_FALSE(recorder().recorderbar->isHidden());
    form_->recorderbarClick(MediaBar::Record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !orv::test::captured_messages().empty(); }, 30000))
        << "no message; " << recorder().rec.total_frames() << " frames recorded";
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    EXPECT_EQ(orv::test::captured_messages()[0].text, "Can't perform file operations: Create, Write or Close.");
    EXPECT_EQ(orv::test::captured_messages()[0].caption, "Recoder Error");
    EXPECT_EQ(recorder().recorder_state, 1) << "recording pauses";
    const uint32_t recorded = recorder().rec.total_frames();
    EXPECT_GT(recorded, 2u);

    // Before the user closes anything (a kill now must not lose what is on disk).
    OnDisk d = on_disk();
    EXPECT_EQ(d.records, recorded);
    EXPECT_EQ(d.header_frames, recorded);

    form_->recorderbarClick(MediaBar::Stop);
    d = on_disk();
    EXPECT_EQ(d.header_frames, recorded);
    EXPECT_EQ(play_back_every_frame(), recorded);
}

} // namespace
