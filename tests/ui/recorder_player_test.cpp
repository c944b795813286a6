// SPDX-License-Identifier: MIT
// The recorder and the player in a real main window against the simulated instrument: a set
// recorded with the bar plays back with every control, HOLD pauses the player and any other run
// button closes it.
#include "recorder_fixture.h"

#include "core/recorder/recorder_set.h"
#include "ui/recorder/recorder_forms.h"
#include "ui/recorder/recorder_links.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <filesystem>

namespace {

using orv::ui::MediaBar;

class RecorderWindow : public orv::test::RecorderWindowFixture {
protected:
    RecorderWindow() : RecorderWindowFixture("bench.orv") {}
    orv::recorder::Player& player() { return links().play.player(); }
};

TEST_F(RecorderWindow, RecordsThenPlaysBackWithEveryControl) {
    orv::ui::RecorderLinks& r = links();
    form().Recorder1Click();
    ASSERT_EQ(dialogs.value(0), QStringLiteral("Record As Oscilloscope Recorder File"));
    EXPECT_FALSE(r.recorderbar->isHidden());
    EXPECT_TRUE(r.StopREC1->isVisible());
    EXPECT_FALSE(r.Recorder1->isEnabled());
    EXPECT_EQ(r.recorder_state, 1);
    QTest::qWait(300);
    EXPECT_EQ(r.rec.total_frames(), 0u) << "nothing before Record";

    form().recorderbarClick(MediaBar::Record);
    EXPECT_EQ(r.recorder_state, 2);
    EXPECT_TRUE(r.Record_Timer->isActive());
    EXPECT_EQ(r.recorder_counter->styleSheet(), QStringLiteral("color: #ff0000;"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.rec.total_frames() >= 6; }, 8000));
    form().recorderbarClick(MediaBar::Pause);
    const uint32_t recorded = r.rec.total_frames();
    QTest::qWait(200);
    EXPECT_EQ(r.rec.total_frames(), recorded) << "paused";
    form().recorderbarClick(MediaBar::Stop);
    EXPECT_TRUE(r.recorderbar->isHidden());
    EXPECT_TRUE(r.Recorder1->isEnabled());
    orv::recorder::SetInfo info;
    ASSERT_EQ(orv::recorder::read_set_info(chosen.toStdString(), info), orv::recorder::OpenStatus::Ok);
    EXPECT_EQ(info.total_frames, recorded);

    lib_.writes.clear();
    form().Playback2Click();
    ASSERT_EQ(dialogs.value(1), QStringLiteral("Open Oscilloscope Recorder File For Playback"));
    ASSERT_EQ(settings().run_mode, orv::RunMode::Playback);
    EXPECT_EQ(lib_.last(15), 0) << "the instrument stops";
    EXPECT_EQ(form().highlighted_run_button(), 6);
    EXPECT_FALSE(r.bkplaybar->isHidden());
    EXPECT_TRUE(r.playprogressbar->isHidden());
    EXPECT_EQ(r.bkplaybar->maximum(), static_cast<int>(recorded) - 1);
    EXPECT_EQ(form().scope().frame_length(), 6144u);
    EXPECT_TRUE(r.ClosePlayback1->isVisible());
    EXPECT_FALSE(r.Playback2->isEnabled());

    form().playbackbarClick(MediaBar::Step);
    EXPECT_EQ(r.bkplaybar->value(), 1);
    form().playbackbarClick(MediaBar::Back);
    form().playbackbarClick(MediaBar::Back);
    EXPECT_EQ(r.bkplaybar->value(), 0) << "Back stops at 0";
    form().playbackbarClick(MediaBar::Play);
    EXPECT_TRUE(r.bkplaybar->isHidden());
    EXPECT_FALSE(r.playprogressbar->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.playprogressbar->value() >= 2; }, 5000)) << "dispatches step it";

    form().sp_control0Click(0); // HOLD pauses
    EXPECT_EQ(player().state(), orv::recorder::Player::Paused);
    EXPECT_FALSE(r.bkplaybar->isHidden());
    EXPECT_EQ(settings().run_mode, orv::RunMode::Playback);
    const int32_t held = player().position();
    QTest::qWait(400);
    EXPECT_EQ(player().position(), held);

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
    form().StopREC1Click();
    orv::test::captured_messages().clear();
    form().Playback2Click();
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    EXPECT_EQ(orv::test::captured_messages()[0].text, "Empty File!");
    EXPECT_EQ(orv::test::captured_messages()[0].caption, "Oscilloscope File Open Error");
    EXPECT_NE(settings().run_mode, orv::RunMode::Playback);
    EXPECT_TRUE(links().playbackbar->isHidden());
}

} // namespace
