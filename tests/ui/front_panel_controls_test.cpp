// SPDX-License-Identifier: MIT
// The front panel against the simulated instrument: what a control changes in CurrentSettings,
// which lists it rebuilds, and which register commands go out (or do not).
#include "front_panel_fixture.h"

#include "core/scope/register_command.h"
#include "render/colour.h"
#include "ui/front_panel/front_panel.h"
#include "ui/shared/knob_widget.h"
#include "ui/shared/trace_view.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QLabel>

#include <cmath>

namespace {

using orv::test::MainWindowFixture;
using orv::ui::FrontPanel;

QPoint at_degrees(int size, double degrees, double radius) {
    const double a = degrees * M_PI / 180.0;
    return {size / 2 + static_cast<int>(std::lround(radius * std::cos(a))),
            size / 2 - static_cast<int>(std::lround(radius * std::sin(a)))};
}

class FrontPanelControls : public MainWindowFixture {
protected:
    FrontPanel& fp() { return *form().front_panel(); }
};

TEST_F(FrontPanelControls, VoltDivKnobSelectsRangeSendsRelaysAndRebuildsLists) {
    ASSERT_EQ(settings().trigger_source, 0);
    // Six o'clock is the caption: nothing changes and nothing is sent.
    form().v1divMouseDown(at_degrees(136, 270, 50));
    form().v1posMouseUp();
    EXPECT_EQ(settings().a_volt_div, 6);
    EXPECT_TRUE(lib_.writes.empty());

    form().v1divMouseDown(at_degrees(136, 300, 50));
    form().v1posMouseUp();
    EXPECT_EQ(settings().a_volt_div, 8);
    EXPECT_DOUBLE_EQ(settings().a_volts_per_div, 0.01);
    EXPECT_TRUE(lib_.has(orv::reg::kRelayA));
    EXPECT_EQ(fp().a_div_cb->currentText().toStdString(), "10mV/Div");
    // One count at 10 mV/div: the position list and (A is the trigger source) the level list.
    EXPECT_EQ(fp().a_pos_cb->itemText(127).toStdString(), "0.4mV");
    EXPECT_EQ(fp().trig_pos_cb->itemText(127).toStdString(), "  0.4mV");
    EXPECT_EQ(fp().b_pos_cb->itemText(127).toStdString(), "200.0mV");
    EXPECT_EQ(fp().a_pos_cb->count(), 253);
}

TEST_F(FrontPanelControls, TriggerSourceSendsTheCodeAndRescalesTheLevel) {
    fp().b_div_cb->setCurrentIndex(3); // 500 mV/div
    form().b_div_cbChange();
    settings().trigger_level = 50;
    lib_.writes.clear();

    form().atrigbtClick(1);
    EXPECT_EQ(settings().trigger_source, 1);
    EXPECT_EQ(lib_.last(orv::reg::kTriggerCode), settings().trigger_edge + 1);
    EXPECT_DOUBLE_EQ(settings().trigger_level_volts, 50 * 0.5 / ctx_.counts_per_div);
    EXPECT_EQ(fp().trig_pos_cb->currentIndex(), 50 + 126);
    EXPECT_EQ(fp().trig_pos_cb->itemText(127).toStdString(), "  20.0mV");

    // The edge is the other half of the same register.
    lib_.writes.clear();
    form().trigedgetopClick(orv::kTriggerEdgeFalling);
    EXPECT_EQ(lib_.last(orv::reg::kTriggerCode), orv::kTriggerEdgeFalling + 1);
}

TEST_F(FrontPanelControls, SpinButtonsStopAtTheEndsWithoutSending) {
    fp().a_pos_cb->setCurrentIndex(252);
    form().a_pos_cbChange();
    ASSERT_EQ(settings().a_position, 126);
    lib_.writes.clear();

    form().UpDown2ChangingEx(+1);
    EXPECT_EQ(settings().a_position, 126);
    EXPECT_TRUE(lib_.writes.empty());

    form().UpDown2ChangingEx(-1);
    EXPECT_EQ(settings().a_position, 125);
    EXPECT_FALSE(lib_.writes.empty());
    EXPECT_EQ(fp().a_pos_cb->currentIndex(), 125 + 126);

    // The level spin at the bottom end.
    settings().trigger_level = -126;
    lib_.writes.clear();
    form().UpDown4ChangingEx(-1);
    EXPECT_EQ(settings().trigger_level, -126);
    EXPECT_TRUE(lib_.writes.empty());

    // The zero button puts the position back and sends it.
    form().SpeedButton1Click();
    EXPECT_EQ(settings().a_position, 0);
    EXPECT_EQ(fp().a_pos_cb->currentIndex(), 126);
}

TEST_F(FrontPanelControls, PositionKnobDeadZoneChangesNothing) {
    form().v2posMouseDown(at_degrees(80, 0, 30));
    EXPECT_EQ(settings().b_position, 75);
    lib_.writes.clear();
    form().v2posMouseMove(at_degrees(80, 260, 30)); // still dragging, into the dead zone
    form().v1posMouseUp();
    EXPECT_EQ(settings().b_position, 75);
    EXPECT_TRUE(lib_.writes.empty());
    // A move after the button is up is not a turn.
    form().v2posMouseMove(at_degrees(80, 90, 30));
    EXPECT_EQ(settings().b_position, 75);
}

TEST_F(FrontPanelControls, RunModeButtons) {
    form().sp_control0Click(0);
    EXPECT_EQ(settings().run_mode, orv::RunMode::Hold);
    EXPECT_EQ(lib_.last(orv::reg::kRun), orv::kRunStop);
    EXPECT_EQ(form().highlighted_run_button(), 0);

    // Scroll the held view: the marker moves on the screen with it. Back to a live mode, the
    // trigger is placed where the marker was drawn, on the view as it is now, and the mode is
    // sent again.
    orv::Scope& scope = form().scope();
    scope.set_timebar_position(scope.timebar_position() - 300);
    const uint64_t shown = form().frames_shown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() > shown + 1; }, 5000));
    const double drawn = form().marker_grab_column();
    const int w = form().trace_image()->width();
    ASSERT_GT(drawn, 0.0);
    ASSERT_LT(drawn, w - 1.0);
    ASSERT_GT(std::fabs(drawn * 100.0 / (w - 1) - settings().trigger_x_percent), 5.0) << "the scroll moved the marker";
    lib_.writes.clear();
    form().sp_control0Click(1);
    EXPECT_EQ(settings().run_mode, orv::RunMode::Auto);
    EXPECT_TRUE(lib_.has(orv::reg::kRun));
    EXPECT_EQ(settings().view_offset, scope.timebar_position());
    // The drawn column is truncated to a pixel.
    EXPECT_NEAR(settings().trigger_x_percent, drawn * 100.0 / (w - 1), 100.0 / (w - 1));
}

// SINGLE pressed while AUTO runs, twenty times over: each press leaves on the screen a capture
// triggered where the trigger was placed, and it is still there after several more redraws.
TEST_F(FrontPanelControls, SingleFromAutoLeavesATriggeredCaptureThatStays) {
    const orv::Scope& scope = form().scope();
    const auto captured = [&] {
        const orv::Sample* f = scope.frame_samples();
        return scope.frame_length() == scope.frame_count() && f[0] != orv::kEndOfData;
    };
    const int level = 127 - settings().trigger_level;
    for (int press = 0; press < 20; ++press) {
        SCOPED_TRACE(press);
        form().sp_control0Click(static_cast<int>(orv::RunMode::Auto));
        uint64_t shown = form().frames_shown();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() > shown + 1; }, 5000));
        form().sp_control0Click(static_cast<int>(orv::RunMode::Single));
        ASSERT_TRUE(QTest::qWaitFor(captured, 5000));
        shown = form().frames_shown();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() > shown + 2; }, 5000));
        ASSERT_TRUE(captured()) << "the capture stays";
        // The rising crossing of channel A at the trigger pair.
        const uint32_t pair = scope.pretrigger_entries() / 2;
        const orv::Sample* f = scope.frame_samples();
        EXPECT_GT(f[2 * (pair - 1)], level);
        EXPECT_LE(f[2 * pair], level);
    }
}

// In Hold the frame on screen stays; zooming the time base about the view centre keeps the
// trigger marker on the sample it marked.
TEST_F(FrontPanelControls, HoldTimeBaseChangeKeepsTheMarkerOnItsInstant) {
    form().sp_control0Click(0);
    QTest::qWait(100);
    settings().trigger_x_percent = 30.0;
    settings().view_offset = form().scope().timebar_position() - 200;
    ASSERT_EQ(settings().time_base, 7);
    // Where the renderer drew the marker, and the mean row of trace A in that column of the
    // picture: the same instant of the held frame reads the same value.
    const QColor a_colour = orv::render::to_qcolor(static_cast<uint32_t>(ctx_.user_prefs.a_colour));
    const auto marker_and_a_row = [&] {
        const uint64_t shown = form().frames_shown();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() > shown + 1; }, 5000));
        const int x = static_cast<int>(form().marker_grab_column());
        const QImage& img = form().trace_image()->image();
        double sum = 0;
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            if (img.pixelColor(x, y) == a_colour) {
                sum += y;
                ++n;
            }
        EXPECT_GT(n, 0) << "trace A crosses the marker's column " << x;
        return std::pair{x, n ? sum / n : -1.0};
    };
    const auto [before_x, before_row] = marker_and_a_row();

    // 0.5 ms/div is index 6: the sector centred at 97.5 degrees.
    form().timedivMouseDown(at_degrees(180, 97.5, 60));
    form().v1posMouseUp();
    ASSERT_EQ(settings().time_base, 6);
    const auto [after_x, after_row] = marker_and_a_row();
    EXPECT_NE(after_x, before_x) << "the zoom about the view centre moves the marker";
    EXPECT_NEAR(after_row, before_row, 3.0) << "the marker still stands on the same instant";
    EXPECT_EQ(settings().view_offset, form().scope().timebar_position());
}

TEST_F(FrontPanelControls, FirstLiveTimeBaseChangeCentresTheMarker) {
    settings().trigger_x_percent = 20.0;
    settings().view_offset = form().scope().timebar_position();
    form().timedivMouseDown(at_degrees(180, 112.5, 60)); // index 7 is current: no change
    EXPECT_DOUBLE_EQ(settings().trigger_x_percent, 20.0);
    form().timedivMousMove(at_degrees(180, 142.5, 60)); // index 9, 5 ms/div
    form().v1posMouseUp();
    EXPECT_EQ(settings().time_base, 9);
    EXPECT_DOUBLE_EQ(settings().trigger_x_percent, 50.0);
    EXPECT_TRUE(lib_.has(orv::reg::kTimeBaseLow));
    EXPECT_TRUE(lib_.has(orv::reg::kTriggerPosLow));

    // Later changes keep the marker where it is.
    settings().trigger_x_percent = 20.0;
    form().timedivMouseDown(at_degrees(180, 157.5, 60)); // index 10
    form().v1posMouseUp();
    EXPECT_EQ(settings().time_base, 10);
    EXPECT_NEAR(settings().trigger_x_percent, 20.0, 1e-9);
}

// The widgets' own mouse events reach the handlers; the time-base knob is shown smaller than its
// bitmap, so the pointer is scaled back to bitmap pixels.
TEST_F(FrontPanelControls, PointerEventsOnTheComponents) {
    orv::ui::KnobWidget* timediv = fp().knobs[FrontPanel::TimeDiv];
    const double scale = static_cast<double>(timediv->width()) / timediv->bitmap().width();
    const QPoint bitmap_point = at_degrees(180, 157.5, 60); // index 10
    const QPoint shown(static_cast<int>(bitmap_point.x() * scale), static_cast<int>(bitmap_point.y() * scale));
    QTest::mousePress(timediv, Qt::LeftButton, {}, shown);
    QTest::mouseRelease(timediv, Qt::LeftButton, {}, shown);
    EXPECT_EQ(settings().time_base, 10);
    EXPECT_FALSE(fp().knob_drag);

    orv::ui::KnobWidget* level = fp().knobs[FrontPanel::TriggerLevel];
    QTest::mousePress(level, Qt::RightButton, {}, at_degrees(80, 0, 30));
    EXPECT_EQ(settings().trigger_level, 0);
    // Released, or the test library keeps it held for every later test in this process (a
    // slider then ignores a left press with another button down).
    QTest::mouseRelease(level, Qt::RightButton, {}, at_degrees(80, 0, 30));
    QTest::mousePress(level, Qt::LeftButton, {}, at_degrees(80, 0, 30));
    QTest::mouseRelease(level, Qt::LeftButton, {}, at_degrees(80, 0, 30));
    EXPECT_EQ(settings().trigger_level, 75);

    QWidget* view = form().trace_image();
    const int row = form().trigger_marker_row();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(3, row));
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 0), view->mapToGlobal(QPointF(3, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(3, 0));
    EXPECT_EQ(settings().trigger_level, 125);
}

TEST_F(FrontPanelControls, MathTraceCycles) {
    const orv::UserPrefs& p = ctx_.user_prefs;
    const char* labels[] = {"+", "-", ""};
    ctx_.user_prefs.show_a_plus_b = ctx_.user_prefs.show_a_minus_b = 0;
    for (const char* expected : labels) {
        form().AB1Click();
        EXPECT_EQ(form().findChild<QLabel*>(QStringLiteral("labela_b"))->text().toStdString(), expected);
        EXPECT_LE(p.show_a_plus_b + p.show_a_minus_b, 1);
    }
    EXPECT_EQ(p.show_a_plus_b + p.show_a_minus_b, 0);
}

} // namespace
