// SPDX-License-Identifier: MIT
// A front-panel knob: the component that shows the knob's bitmap and reports the left button
// pressed, dragged and released over it. What a pointer position means is decided by the pure
// functions below, which the main window's knob handlers use.
#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

#include "render/knob_render.h"

namespace orv::ui {

namespace knob_math {

// Angle of the pointer (x, y) around the centre of a w x h bitmap, counter-clockwise from three
// o'clock in 0..2pi; nothing within sqrt(40) pixels of the centre, where the angle is noise.
std::optional<double> pointer_angle(int x, int y, int w, int h);

// The volts/div index of a pointer angle; nothing for the caption sector (7) and, on variant 52
// instruments, for the three ranges they lack (0, 8 and 9).
std::optional<int> volt_div_index(double angle, int device_variant);

// The position or trigger-level count of a pointer angle (-126..126); nothing in the dead zone
// around six o'clock. `draw_angle` receives the angle the needle is drawn at.
std::optional<int> position_value(double angle, double* draw_angle = nullptr);

// The time-base index of a pointer angle (whether the model has that range is the panel
// controller's to decide). While the real-time text recording window is open only 1 s/div is
// possible.
int time_base_index(double angle, bool realtime_text_window);

// The needle angles of a value (set-knob-from-value).
double volt_div_angle(int index);
double time_base_angle(int index);
double position_angle(int value);

// Where one step of the wheel or an arrow key turns a knob drawn at `angle`: the needle angle of
// the neighbouring step, clockwise or counter-clockwise. Nothing past the ends of the scale
// (positions and levels at +-126, the time base between 1 s/div and 20 ns/div, the logic rate
// between "100MS/S" and "High Ext."); a refused or caption sector is left to the knob's handler.
std::optional<double> step_angle(orv::render::KnobKind kind, double angle, bool clockwise);

// The bitmap point a step is fed through the knob's click handler at: far enough out on the
// step's centre line that a 1.2 degree position step survives rounding to a pixel, near enough
// for the logic rate knob's ring.
QPoint step_point(orv::render::KnobKind kind, double angle, int w, int h);

} // namespace knob_math

class KnobWidget : public QWidget {
    Q_OBJECT
public:
    // `bitmap` is the drawing size; the component may be shown larger or smaller (stretched).
    KnobWidget(orv::render::KnobKind kind, int bitmap, int component, QWidget* parent = nullptr);

    orv::render::KnobKind kind() const { return kind_; }
    const QImage& bitmap() const { return image_; }
    // Draws the face; the bevel ring (when `ring`) in the current look.
    void draw(double angle, int time_base, bool ring);
    void set_pressed_look(bool pressed, bool ring);
    // An empty face: a knob the instrument model does without.
    void blank();
    bool pressed_look() const { return pressed_; }
    double angle() const { return angle_; }
    // A component point in bitmap coordinates.
    QPoint to_bitmap(const QPoint& p) const;
    // Turns the knob by whole steps (positive clockwise), each one a click on that step's sector.
    void turn(int clockwise_steps);

signals:
    // Bitmap coordinates.
    void mouseDown(QPoint point);
    void mouseMove(QPoint point);
    void mouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    orv::render::KnobKind kind_;
    QImage image_;
    double angle_ = 0;
    int time_base_ = 0;
    bool pressed_ = false;
    int wheel_rest_ = 0; // eighths of a degree short of a whole notch (fine-grained wheels)
};

} // namespace orv::ui
