// SPDX-License-Identifier: MIT
#include "ui/files/interval_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "core/files/text_export.h"

namespace orv::ui {

// Builds the dialog with a slider from 1 to 200 starting at 10, a label beside it, and an OK
// button that only closes the window. The value therefore stays in the slider after the window
// closes.
Trecord_interval_setting_form::Trecord_interval_setting_form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Trecord_interval_setting_form"));
    setWindowTitle(tr("Low-Speed DAQ Interval Setting"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* col = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(1, 200);
    TrackBar1->setValue(10);
    TrackBar1->setMinimumWidth(240);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setMinimumWidth(60);
    row->addWidget(TrackBar1, 1);
    row->addWidget(Label2);
    col->addLayout(row);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    col->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    connect(TrackBar1, &QSlider::valueChanged, this, &Trecord_interval_setting_form::TrackBar1Change);
    // The slider is connected after setValue(10), so that call emits no change to this handler.
    // This call fills the label for the starting value. on_change is still unset here, so only the
    // label changes.
    TrackBar1Change(TrackBar1->value());
}

// Gives the raw slider position, not a value in seconds.
int Trecord_interval_setting_form::interval() const { return TrackBar1->value(); }

// Runs on every slider move. It shows interval_seconds_text for the position with " S" appended,
// then passes the position to on_change when one is set.
void Trecord_interval_setting_form::TrackBar1Change(int position) {
    Label2->setText(QString::fromStdString(orv::files::interval_seconds_text(position)) + QStringLiteral(" S"));
    if (on_change) on_change(position);
}

} // namespace orv::ui
