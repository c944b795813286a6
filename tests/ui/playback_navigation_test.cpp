// SPDX-License-Identifier: MIT
// Finding a frame in a played set, in a real main window: a click on the position bar's track
// jumps to the frame under it and a drag shows the frames under the handle as it moves, each
// loaded as a played frame is and checked in the window's picture; the frame counter with a
// standard record's time; the Real Time pace; the "Real Time" choice in its setup file.
#include "recorder_fixture.h"

#include "core/recorder/playback_setup.h"
#include "core/recorder/recorder_set.h"
#include "ui/recorder/recorder_forms.h"
#include "ui/recorder/recorder_links.h"
#include "ui/shared/trace_view.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using orv::ui::MediaBar;
using namespace std::chrono_literals;

constexpr uint32_t kBlockFrame = 6144;
constexpr uint32_t kStandardFrame = orv::recorder::kStandardDaqFrameEntries;

class PlaybackNavigation : public orv::test::RecorderWindowFixture {
protected:
    PlaybackNavigation() : RecorderWindowFixture("frames.orv") {}

    // Frame k: A flat at 40 + 16 k counts, B flat at 200, a_position k: its first entry and its
    // settings name it, and no two frames draw alike.
    static int level_of(int k) { return 40 + 16 * k; }
    int shown_frame() { return (form().scope().frame_samples()[0] - 40) / 16; }

    // Writes the set the dialog answers with and opens it for playback, paused at frame 0.
    void open_set(uint32_t entries, uint8_t time_base, int frames) {
        if (settings().run_mode == orv::RunMode::Playback) form().ClosePlayback1Click();
        {
            orv::recorder::Recorder r;
            ASSERT_EQ(r.create(chosen.toStdString()), orv::recorder::Recorder::CreateStatus::Ok);
            std::vector<orv::Sample> f(entries, 200);
            for (int k = 0; k < frames; ++k) {
                for (uint32_t i = 0; i < entries; i += 2) f[i] = static_cast<orv::Sample>(level_of(k));
                const orv::files::DatSettings trailer{time_base, 4, 4, static_cast<int16_t>(k), 0};
                ASSERT_EQ(r.append(f.data(), entries, entries, trailer), orv::recorder::Recorder::AppendStatus::Written);
            }
        }
        form().Playback2Click();
        ASSERT_EQ(settings().run_mode, orv::RunMode::Playback);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar().isVisible() && bar().width() > 100; }, 3000));
    }

    orv::recorder::Player& player() { return links().play.player(); }
    QSlider& bar() { return *links().bkplaybar; }
    std::string counter() { return links().playback_counter->text().toStdString(); }

    // Where the handle stands at `value`: a point on the track while the handle is elsewhere.
    QPoint handle_centre_at(int value) {
        QSlider& s = bar();
        QStyleOptionSlider o;
        o.initFrom(&s);
        o.orientation = Qt::Horizontal;
        o.state |= QStyle::State_Horizontal;
        o.minimum = s.minimum();
        o.maximum = s.maximum();
        o.singleStep = s.singleStep();
        o.pageStep = s.pageStep();
        o.tickPosition = s.tickPosition();
        o.tickInterval = s.tickInterval();
        o.sliderPosition = o.sliderValue = value;
        return s.style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, &s).center();
    }

    // The trace region of the window's picture once the view has drawn what is loaded now (the
    // next picture may have been handed over before; the one after it was not).
    QImage trace_picture() {
        const uint64_t shown = form().frames_shown();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() >= shown + 2; }, 5000));
        const QWidget* view = form().trace_image();
        return form().grab(QRect(view->mapTo(&form(), QPoint(0, 0)), view->size())).toImage();
    }
};

TEST_F(PlaybackNavigation, AClickOnTheTrackJumpsToTheFrameUnderIt) {
    open_set(kBlockFrame, 7, 10);
    const QImage first = trace_picture();
    for (int target : {7, 2, 9, 3}) {
        SCOPED_TRACE(target);
        const int from = bar().value();
        QTest::mouseClick(&bar(), Qt::LeftButton, {}, handle_centre_at(target));
        EXPECT_EQ(bar().value(), target) << "a page step from " << from << " would be " << from + (target > from ? 1 : -1);
        EXPECT_EQ(player().position(), target);
        EXPECT_EQ(player().state(), orv::recorder::Player::Paused);
        EXPECT_EQ(shown_frame(), target);
        EXPECT_EQ(ctx_.frame_settings.a_position, target);
        EXPECT_EQ(counter(), std::to_string(target + 1) + " / 10");
    }

    // The window shows the jumped-to frame: its trace is the one Step brings up for that frame,
    // and not the first frame's.
    const QImage jumped = trace_picture();
    EXPECT_FALSE(jumped == first);
    form().playbackbarClick(MediaBar::Eject);
    for (int k = 0; k < 3; ++k) form().playbackbarClick(MediaBar::Step);
    ASSERT_EQ(shown_frame(), 3);
    EXPECT_TRUE(jumped == trace_picture());
}

TEST_F(PlaybackNavigation, DraggingWhilePausedShowsTheFrameUnderTheHandleAsItMoves) {
    open_set(kBlockFrame, 7, 10);
    const QImage before = trace_picture();
    QTest::mousePress(&bar(), Qt::LeftButton, {}, handle_centre_at(0));
    ASSERT_TRUE(bar().isSliderDown());
    for (int target : {2, 5, 8, 6}) {
        SCOPED_TRACE(target);
        QTest::mouseMove(&bar(), handle_centre_at(target));
        ASSERT_TRUE(bar().isSliderDown()) << "still dragging";
        EXPECT_EQ(bar().value(), target);
        EXPECT_EQ(shown_frame(), target);
        EXPECT_EQ(ctx_.frame_settings.a_position, target);
        EXPECT_EQ(counter(), std::to_string(target + 1) + " / 10");
    }
    EXPECT_FALSE(trace_picture() == before) << "the view follows the drag before the release";
    QTest::mouseRelease(&bar(), Qt::LeftButton, {}, handle_centre_at(6));
    EXPECT_EQ(player().position(), 6);
    EXPECT_EQ(player().state(), orv::recorder::Player::Paused);
}

// "312 / 1000", and for a standard record the time recorded up to the end of the frame shown.
TEST_F(PlaybackNavigation, TheCounterShowsTheFrameAndAStandardRecordItsTime) {
    const struct {
        const char* what;
        uint32_t entries;
        uint8_t time_base;
        int jump_to;
        const char* time_first; // "": no time shown
        const char* time_jumped;
    } cases[] = {
        {"block frames", kBlockFrame, 7, 11, "", ""},
        {"standard, 250 KS/S", kStandardFrame, 7, 11, "10.000mS", "120.000mS"},
        {"standard, 25 KS/S", kStandardFrame, 10, 14, "100.000mS", "1.500S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open_set(c.entries, c.time_base, 15);
        const auto time = [&] {
            const QLabel* t = links().playback_time;
            return t->isVisible() ? t->text().toStdString() : std::string();
        };
        EXPECT_TRUE(links().playback_counter->isVisible());
        EXPECT_EQ(counter(), "1 / 15");
        EXPECT_EQ(time(), c.time_first);
        QTest::mouseClick(&bar(), Qt::LeftButton, {}, handle_centre_at(c.jump_to));
        EXPECT_EQ(counter(), std::to_string(c.jump_to + 1) + " / 15");
        EXPECT_EQ(time(), c.time_jumped);
    }
    form().ClosePlayback1Click();
    EXPECT_TRUE(links().playback_counter->isHidden());
    EXPECT_TRUE(links().playback_time->isHidden());
}

// Real Time chosen in "Playback Setting": a standard record comes by the clock (the dispatches
// alone move nothing, elapsed time skips the frames between), any other set by the interval.
TEST_F(PlaybackNavigation, RealTimePlaysAStandardRecordAtItsRecordedRate) {
    orv::ui::Tplaybacksettingpanel& panel = *links().settings;
    panel.show();
    EXPECT_FALSE(panel.real_time_box->isChecked()) << "the interval is the default";
    panel.real_time_box->setChecked(true);
    panel.ok_button->click();
    ASSERT_TRUE(panel.real_time());
    ctx_.user_prefs.playback_interval = 0; // the interval would step every dispatch
    orv::recorder::Player::Clock::time_point now{};
    links().clock = [&] { return now; };

    open_set(kStandardFrame, 7, 30); // 10 ms a frame
    form().playbackbarClick(MediaBar::Play);
    const uint64_t shown = form().frames_shown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() >= shown + 3; }, 5000));
    EXPECT_EQ(player().position(), 0) << "the clock stood still";
    now += 75ms;
    ASSERT_TRUE(QTest::qWaitFor([&] { return player().position() != 0; }, 3000));
    EXPECT_EQ(player().position(), 7) << "one move, frames 1 to 6 skipped";
    EXPECT_EQ(counter(), "8 / 30");
    EXPECT_EQ(links().playback_time->text().toStdString(), "80.000mS");

    open_set(kBlockFrame, 7, 30);
    form().playbackbarClick(MediaBar::Play);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player().position() >= 3; }, 5000)) << "by the interval";
    form().ClosePlayback1Click(); // no dispatch asks the test's clock once it is gone
}

// The choice lives in setup/playback.cfg: written by "OK", read when the window is made; a
// missing or damaged file leaves the interval. The preference image is not involved.
TEST_F(PlaybackNavigation, TheRealTimeChoiceIsKeptInItsOwnSetupFile) {
    const std::filesystem::path file = ctx_.program_folder.setup_file(orv::recorder::kPlaybackSetupFile);
    const auto file_text = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto chosen_in_new_window = [&] {
        orv::ui::Tplaybacksettingpanel panel(ctx_.user_prefs, ctx_.program_folder);
        panel.show();
        EXPECT_EQ(panel.real_time_box->isChecked(), panel.real_time());
        return panel.real_time();
    };
    std::filesystem::remove(file);
    EXPECT_FALSE(chosen_in_new_window()) << "missing";

    orv::ui::Tplaybacksettingpanel& panel = *links().settings;
    panel.show();
    panel.real_time_box->setChecked(true);
    panel.ok_button->click();
    EXPECT_EQ(file_text(), "pace=real-time\n");
    EXPECT_TRUE(chosen_in_new_window());
    panel.show();
    panel.default_button->click();
    EXPECT_FALSE(panel.real_time_box->isChecked());
    EXPECT_TRUE(panel.real_time()) << "Default changes nothing until OK";
    panel.ok_button->click();
    EXPECT_EQ(file_text(), "pace=interval\n");
    EXPECT_FALSE(chosen_in_new_window());

    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string("pace=\xff\0real-time", 16);
    EXPECT_FALSE(chosen_in_new_window()) << "damaged";
}

} // namespace
