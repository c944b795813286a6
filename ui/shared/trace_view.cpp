// SPDX-License-Identifier: MIT
#include "ui/shared/trace_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace orv::ui {

TraceImage::TraceImage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A 2x2 minimum keeps the view from collapsing to nothing. Tracking reports moves even when no
    // button is pressed.
    setMinimumSize(2, 2);
    setMouseTracking(true); // the pointer shape changes over the cursors and markers
}

void TraceImage::set_image(const QImage& image) {
    image_ = image; // shared, not copied: the worker renders into its other image meanwhile
    update();
}

void TraceImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Before the first rendered picture arrives, the view is solid black.
    if (image_.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // Source mode copies the pixels unblended. The image is drawn unscaled at the top left, and
    // any strip it leaves uncovered is filled black, because the opaque-paint attribute requires
    // every pixel to be painted.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image_);
    if (image_.width() < width()) p.fillRect(image_.width(), 0, width() - image_.width(), height(), Qt::black);
    if (image_.height() < height()) p.fillRect(0, image_.height(), width(), height() - image_.height(), Qt::black);
}

void TraceImage::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Any handler left unset simply ignores the event. Widget pixels equal image pixels here
    // because the image is drawn unscaled at the origin.
    if (on_mouse_down) on_mouse_down(event->button(), p.x(), p.y());
}

void TraceImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (on_mouse_move) on_mouse_move(p.x(), p.y());
}

void TraceImage::mouseReleaseEvent(QMouseEvent* event) {
    if (on_mouse_up) on_mouse_up(event->button());
}

void TraceImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The main window's handler runs after the widget has its new size.
    if (on_resize) on_resize();
}

} // namespace orv::ui
