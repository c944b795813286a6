// SPDX-License-Identifier: MIT
#include "ui/analysis/fft_form.h"

#include "core/scope/user_prefs.h"
#include "ui/analysis/print_support.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace orv::ui {
namespace {
// Used both as the size hint and as the floor that resizeEvent enforces.
constexpr int kMinimumSide = 200;
} // namespace

// ---- cursors

void FftCursors::press(int x, int y, FftChannelDisplay display) {
    // dragging is set even when no cursor is grabbed. The column is tested first, so a press near
    // the column and a level grabs the column.
    dragging = true;
    if (std::abs(x - cx) <= kTolerance) grabbed = FftGrab::Column;
    else if (std::abs(y - cy_a) <= kTolerance && display != FftChannelDisplay::BOnly) grabbed = FftGrab::ALevel;
    else if (std::abs(y - cy_b) <= kTolerance && display != FftChannelDisplay::AOnly) grabbed = FftGrab::BLevel;
    else grabbed = FftGrab::None;
}

Qt::CursorShape FftCursors::move(int x, int y, int width, int height, FftChannelDisplay display) {
    const FftLayout l = fft_layout(height, display);
    // A zero or negative width clamps x to 0, because max(0, width - 1) is then 0.
    x = std::clamp(x, 0, std::max(0, width - 1));
    if (grabbed == FftGrab::None) {
        if (std::abs(x - cx) <= kTolerance) return Qt::SplitHCursor;
        const bool near_a = std::abs(y - cy_a) <= kTolerance && display != FftChannelDisplay::BOnly;
        const bool near_b = std::abs(y - cy_b) <= kTolerance && display != FftChannelDisplay::AOnly;
        return near_a || near_b ? Qt::SplitVCursor : Qt::ArrowCursor;
    }
    if (!dragging) return Qt::ArrowCursor;
    // While dragging, the level cursors never rise into the text rows at the top.
    y = std::max(y, kFftTextRows);
    switch (grabbed) {
    case FftGrab::Column:
        cx = x;
        // fx is the fraction of width - 1. For example, x 250 on a width of 501 gives 0.5. A
        // one-pixel-wide picture keeps the old fraction.
        if (width > 1) fx = static_cast<double>(x) / (width - 1);
        return Qt::SplitVCursor;
    case FftGrab::ALevel:
        // The A level is capped at yA of the last drawing. fy_a is 0 at that baseline and -1 at
        // the text rows, so it is never positive.
        cy_a = std::min(y, drawn_y_a);
        if (l.y_a > kFftTextRows) fy_a = static_cast<double>(cy_a - l.y_a) / (l.y_a - kFftTextRows);
        return Qt::SplitHCursor;
    case FftGrab::BLevel:
        // With both channels shown, the B level cannot rise above B's top. In B-only mode it can
        // rise up to the text rows.
        if (display != FftChannelDisplay::BOnly) y = std::max(y, l.top_b);
        cy_b = std::min(y, drawn_y_b);
        // fy_b is 0 at yB and -1 at B's top. A layout with no height for B keeps the old fraction.
        if (l.top_b < l.y_b) fy_b = static_cast<double>(cy_b - l.y_b) / (l.y_b - l.top_b);
        return Qt::SplitHCursor;
    case FftGrab::None: break;
    }
    return Qt::ArrowCursor;
}

void FftCursors::release() {
    dragging = false;
    grabbed = FftGrab::None;
}

// place reverses the fractions of move. For example, fx 0.5 on width 501 gives cx 250, and the
// casts truncate toward zero.
void FftCursors::place(int width, int height, FftChannelDisplay display) {
    const FftLayout l = fft_layout(height, display);
    cx = static_cast<int>((width - 1) * fx);
    cy_a = static_cast<int>(l.y_a + (l.y_a - kFftTextRows) * fy_a);
    cy_b = static_cast<int>(l.y_b + (l.y_b - l.top_b) * fy_b);
    // Until the next drawing publishes its layout, this one bounds the level cursors.
    drawn_y_a = l.y_a;
    drawn_y_b = l.y_b;
}

// ---- window

TFFT_Form::TFFT_Form(orv::UserPrefs& prefs, QWidget* parent) : QDialog(parent), prefs_(prefs) {
    setObjectName(QStringLiteral("TFFT_Form"));
    setWindowTitle(tr("FFT View"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont f(QStringLiteral("Arial"), 8);
    f.setBold(true);
    setFont(f);
    setMinimumSize(kMinimumSide, kMinimumSide);
    resize(530, 390);
    // The window is centred on the primary screen. Without one, the window system's default
    // position stays.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());

    fftPanel1 = new QWidget(this);
    fftPanel1->setObjectName(QStringLiteral("fftPanel1"));
    auto* client = new QVBoxLayout(this);
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(fftPanel1);
    // The panel is filtered for its resizes and the picture for mouse and context-menu events,
    // both in eventFilter.
    fftPanel1->installEventFilter(this);
    FFT_map = new ViewImage(fftPanel1);
    FFT_map->setObjectName(QStringLiteral("FFT_map"));
    FFT_map->setMouseTracking(true);
    FFT_map->installEventFilter(this);

    popup = new QMenu(this);
    popup->addAction(tr("Setup FFT Window"), this, [this] {
        if (on_setup) on_setup();
    });
    popup->addAction(tr("Print Setup"), this, [this] { run_print_setup(this); });
    popup->addAction(tr("Print FFT Window"), this,
                     [this] { print_with_dialog(this, FFT_map->image(), PrintFrame::PageEighths); });
    popup->addAction(tr("Copy"), this, [this] { copy_picture_or_complain(FFT_map->image()); });
    popup->addAction(tr("Close"), this, &QWidget::hide);

    // Before the first drawing, the level bounds come from the layout of the initial height 390,
    // less the 5-pixel margin on each side used in fftPanel1Resize.
    load_cursors();
    const FftLayout l = fft_layout(390 - 10, display());
    cursors_.drawn_y_a = l.y_a;
    cursors_.drawn_y_b = l.y_b;
}

void TFFT_Form::load_cursors() {
    // The live cursors start from the saved pixels; the fractions keep them in place on resizes.
    cursors_.cx = prefs_.fftview_cursor_pixels[0];
    cursors_.cy_a = prefs_.fftview_cursor_pixels[1];
    cursors_.cy_b = prefs_.fftview_cursor_pixels[2];
    cursors_.fx = prefs_.fftview_cursor_fractions[0];
    cursors_.fy_a = prefs_.fftview_cursor_fractions[1];
    cursors_.fy_b = prefs_.fftview_cursor_fractions[2];
}

FftChannelDisplay TFFT_Form::display() const {
    return prefs_.fftview_channel_display == 1   ? FftChannelDisplay::AOnly
           : prefs_.fftview_channel_display == 2 ? FftChannelDisplay::BOnly
                                                 : FftChannelDisplay::Both;
}

void TFFT_Form::store_cursors() {
    // The record always holds the live values, so closing the program or saving a mode file
    // finds them there.
    prefs_.fftview_cursor_pixels[0] = cursors_.cx;
    prefs_.fftview_cursor_pixels[1] = cursors_.cy_a;
    prefs_.fftview_cursor_pixels[2] = cursors_.cy_b;
    prefs_.fftview_cursor_fractions[0] = cursors_.fx;
    prefs_.fftview_cursor_fractions[1] = cursors_.fy_a;
    prefs_.fftview_cursor_fractions[2] = cursors_.fy_b;
}

void TFFT_Form::take_result(const FFT_Thread& worker) {
    // When nothing was drawn, the previous picture and level bounds stay.
    if (!worker.drawn()) return;
    cursors_.drawn_y_a = worker.result().layout.y_a;
    cursors_.drawn_y_b = worker.result().layout.y_b;
    FFT_map->set_image(worker.image());
}

void TFFT_Form::fftPanel1Resize() {
    // The picture gets a 5-pixel margin on every side and is never smaller than 1 by 1.
    FFT_map->setGeometry(5, 5, std::max(1, fftPanel1->width() - 10), std::max(1, fftPanel1->height() - 10));
    cursors_.place(FFT_map->width(), FFT_map->height(), display());
    // Each re-placement is written to the preferences at once.
    store_cursors();
}

void TFFT_Form::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The minimum size is only a hint to the window manager; a window sized below 200 in either
    // direction anyway (a manager that ignores it, a script) is set back to 200 there, or its
    // scale texts overlap.
    const QSize s = event->size();
    // The resize triggers this handler again, but the new size then meets the floor, so it stops
    // there.
    if (s.width() < kMinimumSide || s.height() < kMinimumSide)
        resize(std::max(s.width(), kMinimumSide), std::max(s.height(), kMinimumSide));
}

bool TFFT_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fftPanel1 && event->type() == QEvent::Resize) {
        fftPanel1Resize();
        // Returning false lets the panel still handle its own resize.
        return false;
    }
    if (watched != FFT_map) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Presses count only with the cursors switched on and only for the left button.
        if (e->button() == Qt::LeftButton && prefs_.fftview_cursor_on)
            cursors_.press(e->position().toPoint().x(), e->position().toPoint().y(), display());
        return false;
    }
    case QEvent::MouseMove: {
        if (!prefs_.fftview_cursor_on) return false;
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        FFT_map->setCursor(cursors_.move(p.x(), p.y(), FFT_map->width(), FFT_map->height(), display()));
        // The preferences are written only while a cursor is really being dragged, not on every
        // hover.
        if (cursors_.dragging && cursors_.grabbed != FftGrab::None) store_cursors();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && prefs_.fftview_cursor_on) {
            cursors_.release();
            FFT_map->setCursor(Qt::ArrowCursor);
        }
        return false;
    }
    case QEvent::ContextMenu:
        popup->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Returning true consumes the event, so the menu opens only once.
        return true;
    default: return false;
    }
}

void TFFT_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (on_visibility) on_visibility(true);
}

void TFFT_Form::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (on_visibility) on_visibility(false);
}

} // namespace orv::ui
