// SPDX-License-Identifier: MIT
#include "ui/help/language_option_form.h"

#include "core/calibration/calibration_data.h"
#include "core/scope/scope_context.h"
#include "core/scope/setup_files.h"
#include "ui/shared/message_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {
THelp_lanuage_form::THelp_lanuage_form(orv::ScopeContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ctx_(ctx) {
    setObjectName(QStringLiteral("THelp_lanuage_form"));
    setWindowTitle(tr("Language Option"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The entry index is the language code.
    ComboBox1->addItem(tr("English"));
    ComboBox1->addItem(tr("Chinese"));
    CheckBox5 = new QCheckBox(tr("Button 3D Style"), this);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    Label1 = new QLabel(tr("Changes Will  Take Effect The Next Start ."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(tr("So After Change,Pls Restart The Application !"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Button1 = new QPushButton(tr("Save"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(tr("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* col = new QVBoxLayout(this);
    col->addWidget(ComboBox1);
    col->addWidget(CheckBox5);
    col->addSpacing(6);
    col->addWidget(Label1);
    col->addWidget(Label2);
    col->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    col->addLayout(buttons);
    // A single border: the window cannot be resized.
    col->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &THelp_lanuage_form::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &THelp_lanuage_form::Button2Click);
}

void THelp_lanuage_form::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void THelp_lanuage_form::FormShow() {
    // A code without an entry selects nothing.
    ComboBox1->setCurrentIndex(ctx_.language >= 0 && ctx_.language < ComboBox1->count() ? ctx_.language : -1);
    CheckBox5->setChecked(ctx_.language_option != 0);
}

void THelp_lanuage_form::Button1Click() {
    const int16_t old_language = ctx_.language;
    const uint8_t old_option = ctx_.language_option;
    ctx_.language = static_cast<int16_t>(ComboBox1->currentIndex());
    // Only the stored byte: the knobs keep the look they started with until the next start.
    ctx_.language_option = CheckBox5->isChecked() ? 1 : 0;
    if (!orv::save_language_file(ctx_)) {
        // The file still holds the old values; so does the program.
        ctx_.language = old_language;
        ctx_.language_option = old_option;
        // The program's own text for a setup file it cannot write.
        show_message_box(orv::calibration::kFactoryRecoveryMessage, QT_TRANSLATE_NOOP("CoreTexts", "Error"));
        return;
    }
    accept();
}

void THelp_lanuage_form::Button2Click() { reject(); }

} // namespace orv::ui
