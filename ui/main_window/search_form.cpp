// SPDX-License-Identifier: MIT
#include "ui/main_window/search_form.h"

#include "core/scope/search.h"
#include "ui/shared/core_texts.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orv::ui {

// The dialog is non-modal and kept above other windows, so it does not block input to the main
// window while the search runs.
Tsearchform::Tsearchform(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tsearchform"));
    setWindowTitle(QString::fromLatin1(orv::kSearchCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    text_ = new QLabel(core_text(orv::kSearchText), this);
    text_->setObjectName(QStringLiteral("Label1"));
    QFont f = text_->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    // The label font is bold and two points larger than its default.
    text_->setFont(f);
    // The blinking text must not make the dialog jump: keep its space when hidden.
    QSizePolicy keep = text_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    text_->setSizePolicy(keep);
    demo_ = new QPushButton(core_text(orv::kEnterDemoButton), this);
    demo_->setObjectName(QStringLiteral("Button1"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(text_, 0, Qt::AlignHCenter);
    col->addSpacing(12);
    col->addWidget(demo_, 0, Qt::AlignHCenter);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    // The timer is only configured here, never started; its owner starts and stops it through
    // timer().
    timer_->setInterval(orv::kSearchIntervalMs);
    // Both callbacks are checked before each call, so a tick or click that arrives before the main
    // window has set them does nothing.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (on_tick) on_tick();
    });
    connect(demo_, &QPushButton::clicked, this, [this] {
        if (on_enter_demo) on_enter_demo();
    });
}

} // namespace orv::ui
