// SPDX-License-Identifier: MIT
#include "ui/analysis/print_support.h"

#include "ui/analysis/analysis_workers.h"
#include "ui/shared/message_forms.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>

namespace orv::ui {

// Maps a frame choice to a rectangle on a w by h page. QRect(QPoint, QPoint) includes both
// corners, hence each -1. For 800 by 1000, PageEighths leaves an eighth margin on every side,
// giving (100,125) to (699,874). SquareEighths uses the shorter side in both directions, giving
// (100,100) to (699,699). StripTenths gives a band of that square, (80,80) to (719,159).
QRect print_target(PrintFrame frame, int w, int h) {
    switch (frame) {
    case PrintFrame::PageEighths: return QRect(QPoint(w / 8, h / 8), QPoint(7 * w / 8 - 1, 7 * h / 8 - 1));
    case PrintFrame::SquareEighths: {
        const int s = std::min(w, h);
        return QRect(QPoint(s / 8, s / 8), QPoint(7 * s / 8 - 1, 7 * s / 8 - 1));
    }
    case PrintFrame::StripTenths: {
        const int s = std::min(w, h);
        return QRect(QPoint(s / 10, s / 10), QPoint(9 * s / 10 - 1, 2 * s / 10 - 1));
    }
    }
    // A frame value outside the switch yields an empty QRect.
    return {};
}

// One printer for the whole application, created on first use in high resolution. Print Setup and
// the print dialog both edit it, so page choices carry over to later prints.
QPrinter& application_printer() {
    static std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

// Returns false when painting cannot begin on the printer. A null image draws nothing, but
// painting is still begun and ended, and the result of end() is returned.
bool print_picture(QPrinter& printer, const QImage& image, PrintFrame frame) {
    QPainter p;
    if (!p.begin(&printer)) return false;
    // The printable area in device pixels, as the page's width and height.
    const QRect target = print_target(frame, printer.width(), printer.height());
    if (!image.isNull()) p.drawImage(target, image);
    return p.end();
}

// The dialog's result is ignored: on acceptance, QPageSetupDialog applies its settings to the
// printer itself.
void run_print_setup(QWidget* parent) {
    QPageSetupDialog dialog(&application_printer(), parent);
    dialog.exec();
}

void print_with_dialog(QWidget* parent, const QImage& image, PrintFrame frame) {
    // The picture is taken now: the worker may publish a newer one while the dialog is open.
    const QImage picture = image.copy();
    QPrintDialog dialog(&application_printer(), parent);
    // A cancelled dialog prints nothing. The result of print_picture is dropped, so a failed print
    // shows no message.
    if (dialog.exec() != QDialog::Accepted) return;
    print_picture(application_printer(), picture, frame);
}

// A null image or a missing clipboard returns false before the clipboard is touched. Otherwise
// success means the clipboard afterwards reports image data.
bool copy_picture(const QImage& image) {
    if (image.isNull()) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setImage(image.copy());
    const QMimeData* data = clipboard->mimeData();
    return data && data->hasImage();
}

void copy_picture_or_complain(const QImage& image) {
    if (!copy_picture(image)) show_message_box(kCopyImageFailed, "RTM5800");
}

// WA_OpaquePaintEvent promises that paintEvent covers every pixel, which is why it fills the
// uncovered parts black.
ViewImage::ViewImage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

void ViewImage::set_image(const QImage& image) {
    image_ = image;
    update();
}

void ViewImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (image_.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // The picture is drawn unscaled from the top-left corner.
    p.drawImage(0, 0, image_);
    // A picture older than the latest resize leaves the rest of the component dark.
    if (image_.width() < width()) p.fillRect(image_.width(), 0, width() - image_.width(), height(), Qt::black);
    if (image_.height() < height()) p.fillRect(0, image_.height(), width(), height() - image_.height(), Qt::black);
}

// The description supplies the object names, caption and menu texts; frame_ fixes the print layout
// for this window.
PictureWindow::PictureWindow(const Description& description, QWidget* parent) : QDialog(parent), frame_(description.frame) {
    setObjectName(QString::fromLatin1(description.class_name));
    setWindowTitle(tr(description.caption));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* client = new QVBoxLayout(this);
    client->setContentsMargins(0, 0, 0, 0);
    picture_ = new ViewImage(this);
    picture_->setObjectName(QString::fromLatin1(description.picture_name));
    picture_->installEventFilter(this);
    client->addWidget(picture_);

    popup_ = new QMenu(this);
    // The setup item is added only when the description names one, and it does nothing unless
    // on_setup is set.
    if (description.setup_item) {
        popup_->addAction(tr(description.setup_item), this, [this] {
            if (on_setup) on_setup();
        });
    }
    popup_->addAction(tr("Print Setup"), this, [this] { run_print_setup(this); });
    popup_->addAction(tr(description.print_item), this, [this] { print_picture_with_dialog(); });
    popup_->addAction(tr("Copy"), this, [this] { copy_picture(); });
    // Close only hides the window; the window and its picture remain.
    popup_->addAction(tr(description.close_item), this, &QWidget::hide);
}

// A worker that has not drawn leaves the previous picture in place.
void PictureWindow::take_result(const ImageWorker& worker) {
    if (worker.drawn()) picture_->set_image(worker.image());
}

void PictureWindow::print_picture_with_dialog() { print_with_dialog(this, picture_->image(), frame_); }

void PictureWindow::copy_picture() { copy_picture_or_complain(picture_->image()); }

// Only context-menu events on the picture are taken here; all other events go on to QDialog.
bool PictureWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture_ && event->type() == QEvent::ContextMenu) {
        popup_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The base handler runs first, then on_visibility reports the window as shown, as hideEvent does
// for hidden.
void PictureWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (on_visibility) on_visibility(true);
}

void PictureWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (on_visibility) on_visibility(false);
}

} // namespace orv::ui
