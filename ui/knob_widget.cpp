// SPDX-License-Identifier: MIT
#include "ui/knob_widget.h"

#include "core/scope/tables.h"
#include "render/colour.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orv::ui {
namespace knob_math {
namespace {

constexpr double kDegree = orv::render::kTwoPi / 360.0;
constexpr double kSectorsPerRadianVolt = 1.5915494312177461526;    // 10 sectors
constexpr double kStepsPerRadianPosition = 47.746482927568600730;  // 1.2 degree steps
constexpr double kSectorsPerRadianTime = 3.8197186349225906313;    // 24 sectors
constexpr double kDeadZoneLow = 4.25162205706;
constexpr double kDeadZoneHigh = 5.1731559019399995;
constexpr int kCaptionSector = 7;
constexpr int kVariantWithoutExtremes = 52;

} // namespace

// Example: dx = 10, dy = 0 gives r = 100 and angle 0; a point straight above the centre gives
// pi/2, straight below gives 3pi/2. The squared distance is truncated to int, so the cosine is
// clamped before acos.
std::optional<double> pointer_angle(int x, int y, int w, int h) {
    const float dx = static_cast<float>(x - w / 2);
    const float dy = static_cast<float>(y - h / 2);
    const int r = static_cast<int>(dx * dx + dy * dy);
    if (r <= 40) return std::nullopt;
    double theta = std::acos(std::clamp(static_cast<double>(dx) / std::sqrt(static_cast<double>(r)), -1.0, 1.0));
    if (dy > 0) theta = orv::render::kTwoPi - theta;
    return theta;
}

std::optional<int> volt_div_index(double angle, int device_variant) {
    // Ten sectors of 36 degrees each; pi/2 gives 1.5708 * 1.5915 = 2.5, so index 2. The clamp
    // keeps an angle of exactly 2pi inside the table.
    const int k = std::clamp(static_cast<int>(angle * kSectorsPerRadianVolt), 0, orv::kVoltDivs - 1);
    if (k == kCaptionSector) return std::nullopt;
    if (device_variant == kVariantWithoutExtremes && (k == 0 || k == 8 || k == 9)) return std::nullopt;
    return k;
}

std::optional<int> position_value(double angle, double* draw_angle) {
    if (angle > kDeadZoneLow && angle < kDeadZoneHigh) return std::nullopt;
    // Steps of 1.2 degrees from three o'clock: angle 0 gives c = 0 and value 75, angle pi gives c
    // = 150 and value -75. Above 210 the count wraps, so a step near 2pi such as c = 299 gives 76.
    const int c = static_cast<int>(angle * kStepsPerRadianPosition);
    int value;
    if (c < 210) value = 75 - c;
    else if (c > 210) value = 375 - c;
    else return std::nullopt; // inside the dead zone, but never trust float edges
    // The needle is drawn at the middle of the chosen 1.2 degree step, not at the raw pointer
    // angle.
    if (draw_angle) *draw_angle = (c + 0.5) * 1.2 * kDegree;
    return std::clamp(value, -126, 126);
}

std::optional<int> time_base_index(double angle, int device_model, bool realtime_text_window) {
    // 24 sectors of 15 degrees each; the index is clamped before the real-time override replaces
    // it.
    int index = std::clamp(static_cast<int>(angle * kSectorsPerRadianTime), 0, orv::kTimeBases - 1);
    if (realtime_text_window) index = orv::kSlowestTimeBase;
    // Model 2 lacks index 17, models 3 and 4 lack 17 and 18; those sectors return nothing, so the
    // knob stays where it was.
    const int model = orv::bounded_model(device_model);
    if (model == 2 && index == 17) return std::nullopt;
    if ((model == 3 || model == 4) && (index == 17 || index == 18)) return std::nullopt;
    return index;
}

// Inverses of the index functions: each returns the centre of its sector, for example volt index 2
// gives 2.5 * 36 = 90 degrees.
double volt_div_angle(int index) { return (index + 0.5) * 36.0 * kDegree; }
double time_base_angle(int index) { return (index + 0.5) * 15.0 * kDegree; }
double position_angle(int value) {
    // Value 75 gives 0.6 degrees; value 76 gives -0.6, wrapped to 359.4, which is the step
    // position_value maps back to 76.
    double a = (75.5 - value) * 1.2;
    if (a < 0) a += 360.0;
    return a * kDegree;
}

} // namespace knob_math

KnobWidget::KnobWidget(orv::render::KnobKind kind, int bitmap, int component, QWidget* parent)
    : QWidget(parent), kind_(kind), image_(bitmap, bitmap, QImage::Format_RGB32) {
    image_.fill(orv::render::to_qcolor(orv::render::kSysButtonFace));
    setFixedSize(component, component);
    // paintEvent covers the whole rectangle with the bitmap, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

// The angle and time base are kept so the face can be redrawn in the same place; the ring uses the
// last pressed look set.
void KnobWidget::draw(double angle, int time_base, bool ring) {
    angle_ = angle;
    time_base_ = time_base;
    orv::render::draw_knob(image_, kind_, angle, time_base, ring);
    if (ring) orv::render::draw_bevel_ring(image_, pressed_);
    update();
}

void KnobWidget::blank() {
    image_.fill(orv::render::to_qcolor(orv::render::kSysButtonFace));
    update();
}

// Without a ring only the flag is stored; the next draw with a ring uses it.
void KnobWidget::set_pressed_look(bool pressed, bool ring) {
    pressed_ = pressed;
    if (ring) {
        orv::render::draw_bevel_ring(image_, pressed_);
        update();
    }
}

QPoint KnobWidget::to_bitmap(const QPoint& p) const {
    if (width() == image_.width() && height() == image_.height()) return p;
    // Scales a component point into bitmap pixels: a 100-pixel bitmap shown at 200 maps (150, 50)
    // to (75, 25). max(1, ...) avoids a division by zero for a zero-sized component.
    return {p.x() * image_.width() / std::max(1, width()), p.y() * image_.height() / std::max(1, height())};
}

void KnobWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(rect(), image_);
}

void KnobWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Press and move are reported in bitmap coordinates, so the knob_math functions work on the
    // bitmap's own width and height whatever the component size.
    emit mouseDown(to_bitmap(event->position().toPoint()));
}

void KnobWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    emit mouseMove(to_bitmap(event->position().toPoint()));
}

void KnobWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    emit mouseUp();
}

} // namespace orv::ui
