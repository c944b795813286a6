// SPDX-License-Identifier: MIT
// Turning the front-panel knobs without dragging: a wheel notch or an arrow key is one step, taken
// by the knob's own click handler (so its refusals, sends and redraws), and a click on a scale
// text picks the step that text names.
#include "front_panel_fixture.h"

#include "render/knob_render.h"
#include "ui/front_panel/front_panel.h"
#include "ui/shared/knob_widget.h"

#include <QApplication>
#include <QWheelEvent>

#include <functional>
#include <vector>

namespace {

using orv::ui::FrontPanel;
namespace km = orv::ui::knob_math;

// One input: a wheel turn in eighths of a degree (120 a notch, positive away from the user), or
// an arrow key when `wheel` is 0.
struct Input {
    int wheel = 0;
    Qt::Key key = Qt::Key_unknown;
};
constexpr Input kWheelUp{120}, kWheelDown{-120};
constexpr Input key(Qt::Key k) { return {0, k}; }

void deliver(QWidget* w, const Input& in) {
    if (in.wheel == 0) {
        QTest::keyClick(w, in.key);
        return;
    }
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(centre, w->mapToGlobal(centre), QPoint(), QPoint(0, in.wheel), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

class KnobTurn : public orv::test::MainWindowFixture {
protected:
    FrontPanel& fp() { return *form().front_panel(); }

    // The knob's value in the settings and the needle angle that value is drawn at.
    int value(int knob) const {
        const orv::Torv& s = ctx_.current_settings;
        switch (knob) {
        case FrontPanel::TimeDiv: return s.time_base;
        case FrontPanel::V1Div: return s.a_volt_div;
        case FrontPanel::V2Div: return s.b_volt_div;
        case FrontPanel::V1Pos: return s.a_position;
        case FrontPanel::V2Pos: return s.b_position;
        default: return s.trigger_level;
        }
    }
    static double angle_of(int knob, int v) {
        if (knob == FrontPanel::TimeDiv) return km::time_base_angle(v);
        if (knob == FrontPanel::V1Div || knob == FrontPanel::V2Div) return km::volt_div_angle(v);
        return km::position_angle(v);
    }
    void set(int knob, int v) {
        orv::Torv& s = settings();
        switch (knob) {
        case FrontPanel::TimeDiv: s.time_base = static_cast<uint8_t>(v); break;
        case FrontPanel::V1Div: s.a_volt_div = static_cast<uint8_t>(v); break;
        case FrontPanel::V2Div: s.b_volt_div = static_cast<uint8_t>(v); break;
        case FrontPanel::V1Pos: s.a_position = static_cast<int16_t>(v); break;
        case FrontPanel::V2Pos: s.b_position = static_cast<int16_t>(v); break;
        default: s.trigger_level = static_cast<int16_t>(v); break;
        }
        form().set_knobs_from_settings();
    }
};

TEST_F(KnobTurn, WheelNotchesAndArrowKeysStepEveryKnob) {
    struct Case {
        const char* what;
        int knob;
        int from;
        std::vector<Input> inputs;
        int to;
        int model = 1;
    };
    const Case cases[] = {
        // Away from the user and Up/Right turn clockwise: faster, more sensitive, higher.
        {"time base clockwise", FrontPanel::TimeDiv, 9, {kWheelUp}, 8},
        {"time base counter-clockwise", FrontPanel::TimeDiv, 9, {key(Qt::Key_Left)}, 10},
        {"time base across three o'clock", FrontPanel::TimeDiv, 0, {key(Qt::Key_Right)}, 23},
        {"time base stops at 1 s/div", FrontPanel::TimeDiv, 16, {kWheelDown}, 16},
        {"time base stops at 20 ns/div", FrontPanel::TimeDiv, 17, {key(Qt::Key_Up)}, 17},
        {"time base refused by the model", FrontPanel::TimeDiv, 19, {kWheelUp}, 19, 3},
        {"volts/div A clockwise", FrontPanel::V1Div, 4, {kWheelUp}, 3},
        {"volts/div B across three o'clock", FrontPanel::V2Div, 0, {key(Qt::Key_Right)}, 9},
        {"volts/div at 5 V meets the caption", FrontPanel::V1Div, 6, {kWheelDown}, 6},
        {"volts/div at 10 mV meets the caption", FrontPanel::V2Div, 8, {key(Qt::Key_Up)}, 8},
        {"position A, two notches at once", FrontPanel::V1Pos, 0, {{240}}, 2},
        {"position A, two half notches", FrontPanel::V1Pos, 0, {{60}, {60}}, 1},
        {"position B down", FrontPanel::V2Pos, 0, {key(Qt::Key_Down)}, -1},
        {"position across three o'clock", FrontPanel::V1Pos, 75, {key(Qt::Key_Right)}, 76},
        {"level stops at +126", FrontPanel::TriggerLevel, 126, {kWheelUp}, 126},
        {"level stops at -126", FrontPanel::TriggerLevel, -126, {key(Qt::Key_Left)}, -126},
        {"level up", FrontPanel::TriggerLevel, 10, {kWheelUp, key(Qt::Key_Up)}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx_.device_model = c.model;
        set(c.knob, c.from);
        lib_.writes.clear();
        orv::ui::KnobWidget* k = fp().knobs[static_cast<std::size_t>(c.knob)];
        for (const Input& in : c.inputs) deliver(k, in);
        EXPECT_EQ(value(c.knob), c.to);
        EXPECT_NEAR(k->angle(), angle_of(c.knob, c.to), 1e-9);
        EXPECT_EQ(lib_.writes.empty(), c.from == c.to); // a step is sent, a refusal is not
        EXPECT_FALSE(fp().knob_drag);
        EXPECT_FALSE(k->pressed_look());
    }
}

// The scale was laid out for Arial's widths: with them each text sits on its own sector.
TEST_F(KnobTurn, ClickOnAScaleTextPicksThatStep) {
    struct Case {
        int knob;
        const char* text;
        int step;
    };
    const Case cases[] = {
        {FrontPanel::TimeDiv, "10uS", 1},  {FrontPanel::TimeDiv, "0.1mS", 4}, {FrontPanel::TimeDiv, "1mS", 7},
        {FrontPanel::TimeDiv, "10mS", 10}, {FrontPanel::TimeDiv, "0.1S", 13}, {FrontPanel::TimeDiv, "1S", 16},
        {FrontPanel::TimeDiv, "0.1uS", 19}, {FrontPanel::TimeDiv, "1uS", 22},
        {FrontPanel::V1Div, ".05", 0}, {FrontPanel::V1Div, ".1", 1}, {FrontPanel::V1Div, ".2", 2},
        {FrontPanel::V1Div, ".5", 3},  {FrontPanel::V1Div, "1", 4},  {FrontPanel::V1Div, "2", 5},
        {FrontPanel::V1Div, "5", 6},   {FrontPanel::V1Div, ".01", 8}, {FrontPanel::V1Div, ".02", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        orv::ui::KnobWidget* k = fp().knobs[static_cast<std::size_t>(c.knob)];
        const int size = k->bitmap().width();
        QPointF centre(-1, -1);
        for (const orv::render::KnobScaleLabel& l : orv::render::knob_scale_labels(k->kind(), size))
            if (l.text == c.text) centre = {l.left + l.width / 2, l.top + l.height / 2};
        ASSERT_GE(centre.x(), 0);
        const QPoint shown((centre * k->width() / size).toPoint());
        QTest::mouseClick(k, Qt::LeftButton, {}, shown);
        EXPECT_EQ(value(c.knob), c.step);
    }
}

} // namespace
