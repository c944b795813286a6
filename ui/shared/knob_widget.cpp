// SPDX-License-Identifier: MIT
#include "ui/shared/knob_widget.h"

#include "core/scope/tables.h"
#include "render/colour.h"
#include "render/logic/logic_knob.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orv::ui {
namespace knob_math {
namespace {

// Radians per degree.
constexpr double kDegree = orv::render::kTwoPi / 360.0;
// Multiplying an angle in radians by one of these constants gives its sector or step number. For
// example, with 10 sectors over 2pi, an angle of pi falls in sector 5.
constexpr double kSectorsPerRadianVolt = 1.5915494312177461526;    // 10 sectors
constexpr double kStepsPerRadianPosition = 47.746482927568600730;  // 1.2 degree steps
constexpr double kSectorsPerRadianTime = 3.8197186349225906313;    // 24 sectors
constexpr double kDeadZoneLow = 4.25162205706;
constexpr double kDeadZoneHigh = 5.1731559019399995;
constexpr int kCaptionSector = 7;
constexpr int kVariantWithoutExtremes = 52;

} // namespace

// The angle is measured from the integer centre (w/2, h/2). Screen y grows downward, so a point
// below the centre (dy > 0) is mapped into pi..2pi. On a 100x100 bitmap, (50, 20) gives pi/2 and
// (50, 80) gives 3pi/2.
std::optional<double> pointer_angle(int x, int y, int w, int h) {
    const float dx = static_cast<float>(x - w / 2);
    const float dy = static_cast<float>(y - h / 2);
    const int r = static_cast<int>(dx * dx + dy * dy);
    if (r <= 40) return std::nullopt;
    // `r` is truncated to an int, so sqrt(r) can be slightly smaller than the true distance and
    // the ratio can exceed 1. The clamp keeps acos inside its domain.
    double theta = std::acos(std::clamp(static_cast<double>(dx) / std::sqrt(static_cast<double>(r)), -1.0, 1.0));
    if (dy > 0) theta = orv::render::kTwoPi - theta;
    return theta;
}

// The sector is the truncated angle x 10/2pi, clamped to 0..kVoltDivs-1. An angle of 1.0 rad gives
// 1.59, which is sector 1. Sector 7 (the caption) yields nothing whatever the variant.
std::optional<int> volt_div_index(double angle, int device_variant) {
    const int k = std::clamp(static_cast<int>(angle * kSectorsPerRadianVolt), 0, orv::kVoltDivs - 1);
    if (k == kCaptionSector) return std::nullopt;
    if (device_variant == kVariantWithoutExtremes && (k == 0 || k == 8 || k == 9)) return std::nullopt;
    return k;
}

// Steps are 1.2 degrees wide, counted counter-clockwise from three o'clock. Below step 210 the
// value counts down from 75, and above it from 375. An angle of 1.0 rad gives c = 47, so the value
// is 28. Step 290 gives 85.
std::optional<int> position_value(double angle, double* draw_angle) {
    if (angle > kDeadZoneLow && angle < kDeadZoneHigh) return std::nullopt;
    const int c = static_cast<int>(angle * kStepsPerRadianPosition);
    int value;
    if (c < 210) value = 75 - c;
    else if (c > 210) value = 375 - c;
    else return std::nullopt; // inside the dead zone, but never trust float edges
    // The needle snaps to the middle of step c. For c = 47 that is 57 degrees.
    if (draw_angle) *draw_angle = (c + 0.5) * 1.2 * kDegree;
    // Steps next to 210 give values outside the range (75 - 209 = -134, 375 - 211 = 164), so the
    // result saturates at -126 or 126.
    return std::clamp(value, -126, 126);
}

// While the real-time text window is open, the angle is ignored. Otherwise the dial has 24 sectors
// of 15 degrees each.
int time_base_index(double angle, bool realtime_text_window) {
    if (realtime_text_window) return orv::kSlowestTimeBase;
    return std::clamp(static_cast<int>(angle * kSectorsPerRadianTime), 0, orv::kTimeBases - 1);
}

// These return the centre of a sector. Volts/div index 3 gives 126 degrees, and time-base index 3
// gives 52.5 degrees.
double volt_div_angle(int index) { return (index + 0.5) * 36.0 * kDegree; }
double time_base_angle(int index) { return (index + 0.5) * 15.0 * kDegree; }
// This is the inverse of position_value. Value 28 gives (75.5 - 28) x 1.2 = 57 degrees, the same
// angle position_value draws for c = 47. Value 100 gives -29.4 + 360 = 330.6 degrees, which lies
// in step 275, and 375 - 275 = 100.
double position_angle(int value) {
    double a = (75.5 - value) * 1.2;
    if (a < 0) a += 360.0;
    return a * kDegree;
}

namespace {

constexpr int kPositionSteps = 300; // 1.2 degree steps around the dial
constexpr int kLastLogicRate = 14;

// The step under a needle angle, counting counter-clockwise from three o'clock in `width` radians.
int step_of(double angle, double width, int steps) {
    // The epsilon pulls an angle that lies a rounding error below a step boundary into that step.
    // The double modulo maps negative angles, and angles at or past a full turn, into 0..steps-1.
    const int k = static_cast<int>(std::floor(angle / width + 1e-9));
    return ((k % steps) + steps) % steps;
}

} // namespace

std::optional<double> step_angle(orv::render::KnobKind kind, double angle, bool clockwise) {
    using orv::render::KnobKind;
    // +1 moves to the next higher index (counter-clockwise) and -1 to the lower one (clockwise).
    const int ccw = clockwise ? -1 : 1;
    switch (kind) {
    case KnobKind::VoltDiv: {
        const int k = step_of(angle, 36.0 * kDegree, orv::kVoltDivs);
        // The volts/div scale wraps around all kVoltDivs sectors, including the caption sector.
        // The handler refuses a step that lands there, and then turn() stops.
        return volt_div_angle((k + ccw + orv::kVoltDivs) % orv::kVoltDivs);
    }
    case KnobKind::TimeBase: {
        const int index = step_of(angle, 15.0 * kDegree, orv::kTimeBases);
        const int next = (index + ccw + orv::kTimeBases) % orv::kTimeBases;
        // The slowest range (16) and the fastest (17) sit side by side on the dial: the scale
        // ends between them.
        constexpr int slowest = orv::kSlowestTimeBase, fastest = orv::kSlowestTimeBase + 1;
        if ((index == slowest && next == fastest) || (index == fastest && next == slowest)) return std::nullopt;
        return time_base_angle(next);
    }
    case KnobKind::Position:
    case KnobKind::Level: {
        const int c = step_of(angle, 1.2 * kDegree, kPositionSteps);
        // This uses the same step-to-value mapping as position_value. Going clockwise from c = 47
        // (value 28) gives value 29.
        const int value = (c < 210 ? 75 - c : 375 - c) - ccw; // clockwise raises the value
        // The step is refused rather than clamped, so turn() stops at -126 or 126.
        if (value < -126 || value > 126) return std::nullopt;
        return position_angle(value);
    }
    case KnobKind::LogicRate: {
        // Drawn at (index - 2.5) x 20 degrees, by a click as an angle of 0..360 degrees.
        constexpr int sectors = 18;
        // This inverts the drawn angle (index - 2.5) x 20 degrees. Index 0 is drawn at -50
        // degrees, which a click reports as 310 degrees. That gives 15.5 + 2.5 = 18, which wraps
        // to index 0.
        const int index = ((static_cast<int>(std::lround(angle / (20.0 * kDegree) + 2.5)) % sectors) + sectors) % sectors;
        const int next = index + ccw;
        // Only indices 0..14 are steps. Moving below 0 or past 14 is refused instead of wrapping.
        if (next < 0 || next > kLastLogicRate) return std::nullopt;
        return orv::render::logic_knob_angle(next);
    }
    }
    // This line is reached only for a kind that no case above handles.
    return std::nullopt;
}

// Screen y points down, so the sine term is subtracted. With radius 400 the point usually lies far
// outside the bitmap. Only its direction matters to pointer_angle. On a 100x100 bitmap, angle 0
// gives (450, 50).
QPoint step_point(orv::render::KnobKind kind, double angle, int w, int h) {
    const double radius = kind == orv::render::KnobKind::LogicRate ? 90.0 : 400.0;
    return {w / 2 + static_cast<int>(std::lround(radius * std::cos(angle))),
            h / 2 - static_cast<int>(std::lround(radius * std::sin(angle)))};
}

} // namespace knob_math

// `image_` is bitmap x bitmap pixels and the widget is component x component. The image is
// pre-filled with the button face so the first paint shows something before draw() is called. That
// matters because the opaque-paint attribute requires paintEvent to cover every pixel.
KnobWidget::KnobWidget(orv::render::KnobKind kind, int bitmap, int component, QWidget* parent)
    : QWidget(parent), kind_(kind), image_(bitmap, bitmap, QImage::Format_RGB32) {
    image_.fill(orv::render::to_qcolor(orv::render::kSysButtonFace));
    setFixedSize(component, component);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus); // a click or Tab gives the arrow keys to the knob
}

void KnobWidget::draw(double angle, int time_base, bool ring) {
    // turn() compares `angle_` before and after a synthetic click. A handler that accepts a step
    // must therefore call draw() with the new angle.
    angle_ = angle;
    time_base_ = time_base;
    orv::render::draw_knob(image_, kind_, angle, time_base, ring);
    // The ring is drawn after the face so that it lies on top of it.
    if (ring) orv::render::draw_bevel_ring(image_, pressed_);
    update();
}

void KnobWidget::blank() {
    image_.fill(orv::render::to_qcolor(orv::render::kSysButtonFace));
    update();
}

// Without the ring only the flag changes. The next draw() with a ring uses the new look.
void KnobWidget::set_pressed_look(bool pressed, bool ring) {
    pressed_ = pressed;
    if (ring) {
        orv::render::draw_bevel_ring(image_, pressed_);
        update();
    }
}

// Points are scaled by the ratio of bitmap size to widget size, and max(1, ...) avoids dividing by
// zero on a zero-sized widget. An 80-pixel bitmap shown at 160 pixels maps (100, 60) to (50, 30).
QPoint KnobWidget::to_bitmap(const QPoint& p) const {
    if (width() == image_.width() && height() == image_.height()) return p;
    return {p.x() * image_.width() / std::max(1, width()), p.y() * image_.height() / std::max(1, height())};
}

// Each step emits a press and release at the target step's point. The refusal check only works if
// the connected handlers have run and redrawn the knob by the time emit returns. With zero steps
// nothing happens.
void KnobWidget::turn(int clockwise_steps) {
    const bool clockwise = clockwise_steps > 0;
    for (int i = std::abs(clockwise_steps); i > 0; --i) {
        const double before = angle_;
        const auto target = knob_math::step_angle(kind_, angle_, clockwise);
        // At the end of the scale the remaining steps are dropped.
        if (!target) return;
        // Pressed and released on the step's sector: the handler refuses, sends and redraws
        // exactly as for a click there.
        emit mouseDown(knob_math::step_point(kind_, *target, image_.width(), image_.height()));
        emit mouseUp();
        if (angle_ == before) return; // refused: the knob stays where it is
    }
}

void KnobWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Smooth scaling is used when the widget is shown larger or smaller than its bitmap.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(rect(), image_);
    // The dotted rectangle lies just inside the widget's edge and shows that the keyboard turns
    // this knob.
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void KnobWidget::wheelEvent(QWheelEvent* event) {
    event->accept(); // never scroll the panel under a knob
    if (event->buttons() & Qt::LeftButton) return; // a drag is in progress
    constexpr int kWheelNotch = 120; // eighths of a degree
    const QPoint delta = event->angleDelta();
    // A vertical delta is used if there is one. Otherwise the horizontal delta is used, negated.
    // The remainder accumulates across events: two events of 60 make one notch. Division truncates
    // toward zero, so -130 gives one notch back and leaves -10.
    wheel_rest_ += delta.y() != 0 ? delta.y() : -delta.x();
    const int notches = wheel_rest_ / kWheelNotch;
    wheel_rest_ -= notches * kWheelNotch;
    // A positive count (wheel turned away from the user) turns the knob clockwise.
    if (notches) turn(notches); // away from the user: clockwise
}

void KnobWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: turn(1); break;
    case Qt::Key_Down:
    case Qt::Key_Left: turn(-1); break;
    // Other keys go to the base class unaccepted, so Tab and the dialog shortcuts keep working.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// The widget repaints so the focus rectangle is drawn.
void KnobWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

// The widget repaints so the focus rectangle is erased.
void KnobWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void KnobWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Only the left button is reported, in bitmap coordinates.
    emit mouseDown(to_bitmap(event->position().toPoint()));
}

void KnobWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    // Moves are reported only while the left button is held. Mouse tracking is not enabled here.
    emit mouseMove(to_bitmap(event->position().toPoint()));
}

void KnobWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    emit mouseUp();
}

} // namespace orv::ui
