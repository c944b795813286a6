// SPDX-License-Identifier: MIT
// The AUTOSET key and the Setup menu's "Autoset" and "Undo Autoset". Autoset itself
// (core/panel/autoset.h) runs with the engine's ticks; the key counts its progress meanwhile.
#include "ui/main_window/main_form.h"

#include "core/panel/autoset.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>

#include <cmath>

namespace orv::ui {

void TMainForm::wire_autoset() {
    autoset_key_ = controlpanel->findChild<QPushButton*>(QStringLiteral("autoset_key"));
    autoset_key_->setEnabled(true);
    autoset_key_->setFocusPolicy(Qt::NoFocus);
    connect(autoset_key_, &QPushButton::clicked, this, &TMainForm::AutosetClick);
    Autoset1 = menuBar()->findChild<QAction*>(QStringLiteral("Autoset1"));
    UndoAutoset1 = menuBar()->findChild<QAction*>(QStringLiteral("UndoAutoset1"));
    Autoset1->setEnabled(true);
    connect(Autoset1, &QAction::triggered, this, &TMainForm::AutosetClick);
    connect(UndoAutoset1, &QAction::triggered, this, &TMainForm::UndoAutosetClick);
}

void TMainForm::AutosetClick() { start_autoset(); }

bool TMainForm::start_autoset() {
    const bool started = autoset_->start(view_width());
    // Frequency tracking would move the time base under it ("NFT").
    if (started && analysis_) fabuttonClick(0);
    show_autoset_progress();
    return started;
}

void TMainForm::UndoAutosetClick() {
    autoset_->undo(view_width());
    show_autoset_progress();
}

void TMainForm::show_autoset_progress() {
    if (!autoset_key_) return;
    const int shown = autoset_->running() ? static_cast<int>(std::lround(autoset_->progress() * 100)) : -1;
    if (shown != autoset_shown_) {
        autoset_shown_ = shown;
        autoset_key_->setText(shown < 0 ? tr("A&UTOSET") : tr("AUTOSET %1%").arg(shown));
    }
    UndoAutoset1->setEnabled(autoset_->can_undo());
}

} // namespace orv::ui
