// SPDX-License-Identifier: MIT
// The recorder and the player in a real main window against the simulated instrument: a set
// recorded with the bar plays back with every control, HOLD pauses the player and any other run
// button closes it.
#include "recorder_fixture.h"

#include "core/recorder/recorder_set.h"
#include "ui/front_panel/front_panel.h"
#include "ui/recorder/recorder_forms.h"
#include "ui/recorder/recorder_links.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using orv::ui::MediaBar;

// Records into bench.orv in the temporary program folder, the name the fixture's file dialogs
// answer with; each test records a set there first and then opens that same file for playback.
class RecorderWindow : public orv::test::RecorderWindowFixture {
protected:
    RecorderWindow() : RecorderWindowFixture("bench.orv") {}
    // Reaches the Player inside the playback links, so tests can check its state and position
    // directly instead of only through the bars.
    orv::recorder::Player& player() { return links().play.player(); }
};

TEST_F(RecorderWindow, RecordsThenPlaysBackWithEveryControl) {
    orv::ui::RecorderLinks& r = links();
    // The dialog is answered by the fixture's choose_file, which logs its title in dialogs; the
    // bar appears in state 1, but frames are only written after Record, which the 300 ms wait with
    // zero frames confirms.
    form().Recorder1Click();
    ASSERT_EQ(dialogs.value(0), QStringLiteral("Record As Oscilloscope Recorder File"));
    EXPECT_FALSE(r.recorderbar->isHidden());
    EXPECT_TRUE(r.StopREC1->isVisible());
    EXPECT_FALSE(r.Recorder1->isEnabled());
    EXPECT_EQ(r.recorder_state, 1);
    QTest::qWait(300);
    EXPECT_EQ(r.rec.total_frames(), 0u) << "nothing before Record";

    // Record moves to state 2, starts Record_Timer and turns the counter red; frames come from the
    // simulated acquisition, hence the wait of up to 8 s for six of them.
    form().recorderbarClick(MediaBar::Record);
    EXPECT_EQ(r.recorder_state, 2);
    EXPECT_TRUE(r.Record_Timer->isActive());
    EXPECT_EQ(r.recorder_counter->styleSheet(), QStringLiteral("color: #ff0000;"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.rec.total_frames() >= 6; }, 8000));
    // The count is taken right after Pause so the 200 ms wait can show that no frame was added
    // while paused.
    form().recorderbarClick(MediaBar::Pause);
    const uint32_t recorded = r.rec.total_frames();
    QTest::qWait(200);
    EXPECT_EQ(r.rec.total_frames(), recorded) << "paused";
    form().recorderbarClick(MediaBar::Stop);
    EXPECT_TRUE(r.recorderbar->isHidden());
    EXPECT_TRUE(r.Recorder1->isEnabled());
    // The set is read back from disk on its own, so its header's frame count must match what the
    // recorder counted.
    orv::recorder::SetInfo info;
    ASSERT_EQ(orv::recorder::read_set_info(chosen.toStdString(), info), orv::recorder::OpenStatus::Ok);
    EXPECT_EQ(info.total_frames, recorded);

    // The register log is cleared so last(15) sees only the writes made while opening playback.
    lib_.writes.clear();
    form().Playback2Click();
    ASSERT_EQ(dialogs.value(1), QStringLiteral("Open Oscilloscope Recorder File For Playback"));
    ASSERT_EQ(settings().run_mode, orv::RunMode::Playback);
    EXPECT_EQ(lib_.last(15), 0) << "the instrument stops";
    EXPECT_EQ(form().highlighted_run_button(), 6);
    EXPECT_FALSE(r.bkplaybar->isHidden());
    EXPECT_TRUE(r.playprogressbar->isHidden());
    // The step slider runs over frame indices, so with 6 frames recorded its maximum is 5.
    EXPECT_EQ(r.bkplaybar->maximum(), static_cast<int>(recorded) - 1);
    EXPECT_EQ(form().scope().frame_length(), 6144u);
    EXPECT_TRUE(r.ClosePlayback1->isVisible());
    EXPECT_FALSE(r.Playback2->isEnabled());

    // Step moves 0 to 1; two Backs from 1 show that Back clamps at 0 rather than going to -1.
    form().playbackbarClick(MediaBar::Step);
    EXPECT_EQ(r.bkplaybar->value(), 1);
    form().playbackbarClick(MediaBar::Back);
    form().playbackbarClick(MediaBar::Back);
    EXPECT_EQ(r.bkplaybar->value(), 0) << "Back stops at 0";
    // Play swaps the step slider for the progress bar; reaching 2 shows the timer is stepping
    // frames on its own.
    form().playbackbarClick(MediaBar::Play);
    EXPECT_TRUE(r.bkplaybar->isHidden());
    EXPECT_FALSE(r.playprogressbar->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.playprogressbar->value() >= 2; }, 5000)) << "dispatches step it";

    form().sp_control0Click(0); // HOLD pauses
    EXPECT_EQ(player().state(), orv::recorder::Player::Paused);
    EXPECT_FALSE(r.bkplaybar->isHidden());
    EXPECT_EQ(settings().run_mode, orv::RunMode::Playback);
    // The position is held and compared after 400 ms, long enough for a running player to have
    // moved.
    const int32_t held = player().position();
    QTest::qWait(400);
    EXPECT_EQ(player().position(), held);

    // Eject rewinds to frame 0 but keeps the player open, so the next run button still has
    // something to close.
    form().playbackbarClick(MediaBar::Eject);
    EXPECT_EQ(r.bkplaybar->value(), 0);
    form().sp_control0Click(1); // any other run button closes the player
    EXPECT_EQ(player().state(), orv::recorder::Player::Closed);
    EXPECT_TRUE(r.playbackbar->isHidden());
    EXPECT_TRUE(r.bkplaybar->isHidden());
    EXPECT_EQ(settings().run_mode, orv::RunMode::Auto);
    EXPECT_TRUE(r.Playback2->isEnabled());
}

TEST_F(RecorderWindow, SetsThatCannotPlayAreRefusedWithTheirMessage) {
    // A set created but never recorded into holds no frames.
    form().Recorder1Click();
    // Stopping right after the set is created leaves it with zero frames, the "no frames" case.
    form().StopREC1Click();
    const std::string not_a_set =
        "bench.orv: not a recorder file set (a header under 8 bytes, or counts that do not fit its segments)";
    const struct {
        const char* what;
        std::string header; // the header written over; empty keeps the set as recorded
        std::string text;
    } cases[] = {
        {"no frames", {}, "Empty File!"},
        {"a header cut short", "abc", not_a_set},
        // 3 frames of 6144 entries, and segment 0 holds none
        {"counts beyond the segments", std::string("\x03\0\0\0\0\x18\0\0", 8), not_a_set},
    };
    // The cases share one file and the first keeps it as recorded, so order matters: later cases
    // truncate it. Each refusal must show exactly one message with its text and caption and leave
    // the run mode and bar as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.header.empty()) std::ofstream(chosen.toStdString(), std::ios::binary | std::ios::trunc) << c.header;
        orv::test::captured_messages().clear();
        form().Playback2Click();
        ASSERT_EQ(orv::test::captured_messages().size(), 1u);
        EXPECT_EQ(orv::test::captured_messages()[0].text, c.text);
        EXPECT_EQ(orv::test::captured_messages()[0].caption, "Oscilloscope File Open Error");
        EXPECT_NE(settings().run_mode, orv::RunMode::Playback);
        EXPECT_TRUE(links().playbackbar->isHidden());
    }
}

// At x1, x10 and x100 a played frame reads as the live one did: the panel's volts/div, the
// frame's settings (measurements, remote answers) and the live settings (the text exports), also
// when the next record has the same settings; after playback the live frames read as before it.
TEST_F(RecorderWindow, PlaybackReadsWithTheProbeAsLiveAndLeavesNothingBehind) {
    orv::ui::RecorderLinks& r = links();
    form().Recorder1Click();
    form().recorderbarClick(MediaBar::Record);
    // Three frames are needed because each probe pass steps through three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.rec.total_frames() >= 3; }, 8000));
    form().recorderbarClick(MediaBar::Stop);
    // A reference, so it follows the settings of whichever frame is shown now, live or played.
    const orv::Torv& frame = ctx_.frame_settings;
    // Waits for a frame read with the given volts/div, that is one acquired after the probe
    // change, not one drawn before it.
    const auto live_frame_reads = [&](double vpd) {
        return QTest::qWaitFor([&] { return frame.a_volts_per_div == vpd && form().scope().frame_length() > 0; }, 3000);
    };
    // The set was recorded at the starting probe, so each pass checks played frames read with the
    // probe now chosen.
    for (int16_t probe : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "probe code " << probe);
        ctx_.user_prefs.probe_a = probe;
        form().apply_probe_settings();
        const double live = settings().a_volts_per_div;
        const QString panel = form().front_panel()->a_div_cb->currentText();
        // For example, probe code 1 scales the knob's volts/div by probe_factor(1); the panel text
        // is taken after this so it holds the scaled value.
        ASSERT_DOUBLE_EQ(live, orv::volts_per_div(settings().a_volt_div) * orv::probe_factor(probe));
        ASSERT_TRUE(live_frame_reads(live));

        form().Playback2Click();
        ASSERT_EQ(settings().run_mode, orv::RunMode::Playback);
        // All three read-outs are checked before each Step, so frame 0 is checked before any Step.
        for (int step = 0; step < 3; ++step) {
            EXPECT_DOUBLE_EQ(frame.a_volts_per_div, live) << "frame " << step;
            EXPECT_DOUBLE_EQ(settings().a_volts_per_div, live) << "frame " << step;
            EXPECT_EQ(form().front_panel()->a_div_cb->currentText(), panel) << "frame " << step;
            form().playbackbarClick(MediaBar::Step);
        }
        form().sp_control0Click(1); // AUTO closes the player
        ASSERT_EQ(settings().run_mode, orv::RunMode::Auto);
        EXPECT_DOUBLE_EQ(settings().a_volts_per_div, live);
        // After the player closes, the live frames must again carry the live volts/div rather than
        // a value left by playback.
        EXPECT_TRUE(live_frame_reads(live)) << "live frames after playback: " << frame.a_volts_per_div;
    }
}

} // namespace
