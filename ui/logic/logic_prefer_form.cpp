// SPDX-License-Identifier: MIT
#include "ui/logic/logic_prefer_form.h"

#include "core/scope/scope_context.h"
#include "ui/analysis/analysis_swatch.h"
#include "ui/shared/dialog_buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orv::ui {

// Builds the two groups and the three buttons, then calls FormShow, so the controls hold the
// stored preferences before the dialog is first shown.
Tlogic_prefer_form::Tlogic_prefer_form(orv::ScopeContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), ctx_(ctx) {
    setObjectName(QStringLiteral("Tlogic_prefer_form"));
    setWindowTitle(tr("Preference"));
    auto* col = new QVBoxLayout(this);

    auto* info = new QGroupBox(tr("Information Option"), this);
    info->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(info);
    CheckBox1 = new QCheckBox(tr("Information On/Off"), info);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(CheckBox1, 0, 0, 1, 2);
    Label14 = new ColourSwatch("Label14", info);
    grid->addWidget(new QLabel(tr("Informaton Color"), info), 1, 0);
    grid->addWidget(Label14, 1, 1);
    Label1 = new ColourSwatch("Label1", info);
    grid->addWidget(new QLabel(tr("Data Color"), info), 2, 0);
    grid->addWidget(Label1, 2, 1);
    col->addWidget(info);

    auto* data = new QGroupBox(tr("Data Switch Option"), this);
    data->setObjectName(QStringLiteral("RadioGroup1"));
    auto* items = new QVBoxLayout(data);
    RadioGroup1 = new QButtonGroup(data);
    // The captions are only marked for translation here and are translated by tr() in the loop.
    // Each radio button's id is its position, 0 None, 1 Hexdecimal, 2 Binary, and OKClick stores
    // that id as the data switch.
    const char* captions[] = {QT_TR_NOOP("None"), QT_TR_NOOP("Hexdecimal"), QT_TR_NOOP("Binary")};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(tr(captions[i]), data);
        RadioGroup1->addButton(r, i);
        items->addWidget(r);
    }
    col->addWidget(data);

    const DialogButtons made = dialog_buttons(this, col, {"OK", "Cancel", "Default"}, [this] { OKClick(); },
                                              [this] { CancelClick(); }, [this] { DefaultClick(); });
    // With auto-default off, a focused button does not become the default, so pressing Enter does
    // not click OK, Cancel or Default.
    for (QPushButton* b : {made.ok, made.cancel, made.defaults}) b->setAutoDefault(false);
    FormShow();
}

void Tlogic_prefer_form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reloading on every show drops any edits that were left when the dialog closed through
    // Cancel.
    FormShow();
}

void Tlogic_prefer_form::FormShow() {
    const orv::UserPrefs& p = ctx_.user_prefs;
    CheckBox1->setChecked(p.logic_info_on != 0);
    Label14->set_colour(static_cast<uint32_t>(p.logic_cursor_info_colour));
    Label1->set_colour(static_cast<uint32_t>(p.logic_info_colour));
    // Clamping maps an out-of-range stored value onto a real button; a stored 5, for example,
    // checks Binary (id 2).
    if (QAbstractButton* b = RadioGroup1->button(std::clamp<int>(p.logic_data_switch, 0, 2))) b->setChecked(true);
}

void Tlogic_prefer_form::OKClick() {
    orv::UserPrefs& p = ctx_.user_prefs;
    p.logic_info_on = CheckBox1->isChecked() ? 1 : 0;
    p.logic_cursor_info_colour = static_cast<int32_t>(Label14->colour());
    p.logic_info_colour = static_cast<int32_t>(Label1->colour());
    // checkedId() is -1 when no button is checked, so max turns that into 0 (None).
    p.logic_data_switch = static_cast<uint8_t>(std::max(0, RadioGroup1->checkedId()));
    if (on_applied) on_applied();
    close();
}

void Tlogic_prefer_form::CancelClick() { close(); }

// Resets only the controls, with both colours set to 0; nothing reaches the preferences unless OK
// follows.
void Tlogic_prefer_form::DefaultClick() {
    CheckBox1->setChecked(true);
    if (QAbstractButton* b = RadioGroup1->button(0)) b->setChecked(true);
    Label14->set_colour(0);
    Label1->set_colour(0);
}

} // namespace orv::ui
