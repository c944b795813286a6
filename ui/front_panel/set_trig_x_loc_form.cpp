// SPDX-License-Identifier: MIT
#include "ui/front_panel/set_trig_x_loc_form.h"

#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace orv::ui {

TSet_trig_x_loc_form::TSet_trig_x_loc_form(orv::Scope& scope, orv::panel::PanelController& panel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), scope_(scope),
      panel_(panel) {
    setObjectName(QStringLiteral("TSet_trig_x_loc_form"));
    setWindowTitle(tr("Time-Axis Trigger Setting"));
    auto* col = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    bar_ = new QSlider(Qt::Horizontal, this);
    bar_->setObjectName(QStringLiteral("trig_x_loc_bar"));
    // Only 10..90 are reachable by dragging; a stored value outside that range is still shown in
    // the label by FormShow.
    bar_->setRange(10, 90);
    bar_->setValue(50);
    bar_->setTickInterval(1);
    bar_->setTickPosition(QSlider::TicksBelow);
    bar_->setMinimumWidth(300);
    Label3 = new QLabel(QStringLiteral("%"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setVisible(false);
    row->addWidget(bar_, 1);
    row->addWidget(Label3);
    col->addLayout(row);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    col->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    // Connected after the initial setValue(50), so building the form never moves the trigger.
    connect(bar_, &QSlider::valueChanged, this, &TSet_trig_x_loc_form::trig_x_loc_barChange);
}

void TSet_trig_x_loc_form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TSet_trig_x_loc_form::FormShow() {
    const int percent = static_cast<int>(scope_.context().current_settings.trigger_x_percent);
    {
        // Showing the form only reflects the trigger; a 95 % trigger must not become 90 %.
        const QSignalBlocker block(bar_);
        bar_->setValue(percent);
    }
    // Uses the stored percent, not the slider's clamped value, so a 95 % trigger reads 95%.
    Label3->setText(QString::number(percent) + QStringLiteral("%"));
    // The trigger as it stands, sent again.
    if (!scope_.send_trigger_position()) scope_.reconnect();
}

// Runs on every value change, including each step of a drag, so the trigger follows the slider
// live.
void TSet_trig_x_loc_form::trig_x_loc_barChange(int position) {
    Label3->setText(QString::number(position) + QStringLiteral("%"));
    panel_.place_trigger(position);
}

} // namespace orv::ui
