// SPDX-License-Identifier: MIT
#include "ui/logic/logic_setup_form.h"

#include "core/logic/logic_settings.h"
#include "core/scope/scope_context.h"
#include "ui/shared/dialog_buttons.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orv::ui {
namespace {

// Wraps the items in a titled group box and numbers its radio buttons from 0 in list order, so a
// button's id is its position.
QButtonGroup* radio_group(QWidget* parent, QBoxLayout* into, const char* name, const QString& title,
                          std::initializer_list<QString> items) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* col = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    int id = 0;
    for (const QString& item : items) {
        auto* r = new QRadioButton(item, box);
        group->addButton(r, id++);
        col->addWidget(r);
    }
    into->addWidget(box);
    return group;
}

// Because radio_group numbered the ids from 0, clamping to the button count picks a real button.
// In a three-button group, index 7 checks id 2 and index -1 checks id 0.
void select(QButtonGroup* g, int index) {
    if (QAbstractButton* b = g->button(std::clamp(index, 0, static_cast<int>(g->buttons().size()) - 1)))
        b->setChecked(true);
}

} // namespace

// Builds the three option groups side by side, then the trigger-byte row, the note and the
// buttons. It resets the logic settings to their creation defaults before the first FormShow, so
// the controls show those defaults.
TLogic_setup_form::TLogic_setup_form(orv::ScopeContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TLogic_setup_form"));
    setWindowTitle(tr("Logic Setup"));
    auto* col = new QVBoxLayout(this);
    col->setSizeConstraint(QLayout::SetFixedSize); // sized to its content

    auto* groups = new QHBoxLayout;
    rg_logic_trig_Source = radio_group(this, groups, "rg_logic_trig_Source", tr("Trigger Source When  Internal Clock"),
                                       {tr("Channel  A"), tr("Channel  B")});
    rg_ext_clock_enable_edge =
        radio_group(this, groups, "rg_ext_clock_enable_edge", tr("Enable Edge When External Clock  (Channal A As Clock)"),
                    {tr("Positive Edge"), tr("Negative Edge"), tr("Both Edge")});
    rg_trig_mode = radio_group(this, groups, "rg_trig_mode", tr("Trigger Mode"),
                               {tr("Positive Edge"), tr("Negative Edge"), tr("Trigger Byte")});
    col->addLayout(groups);

    auto* byte = new QGroupBox(tr("Trigger Byte"), this);
    byte->setObjectName(QStringLiteral("GroupBoxTriggerByte"));
    auto* grid = new QGridLayout(byte);
    grid->addWidget(new QLabel(tr("Bit 7"), byte), 0, 0, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr("Bit 0"), byte), 0, 7, Qt::AlignRight);
    // Left to right: BitBtn8 (bit 7) ... BitBtn1 (bit 0).
    for (int bit = 7; bit >= 0; --bit) {
        auto* b = new QPushButton(byte);
        b->setObjectName(QStringLiteral("BitBtn%1").arg(bit + 1));
        b->setFixedWidth(36);
        b->setAutoDefault(false);
        // Capturing bit by value gives each button its own bit number.
        connect(b, &QPushButton::clicked, this, [this, bit] { BitBtnClick(bit); });
        bits_[static_cast<std::size_t>(bit)] = b;
        grid->addWidget(b, 1, 7 - bit);
    }
    col->addWidget(byte);

    auto* note = new QLabel(
        tr("When External Clock Mode ,Channel A As External Clock , Channel B As Trigger Source ."), this);
    note->setObjectName(QStringLiteral("Label1"));
    col->addWidget(note);

    const DialogButtons made = dialog_buttons(this, col, {"OK", "Cancel", "Default"}, [this] { OKClick(); },
                                              [this] { CancelClick(); }, [this] { DefaultClick(); });
    for (QPushButton* b : {made.ok, made.cancel, made.defaults}) b->setAutoDefault(false);

    // Every run starts from the defaults, whatever the setup file held.
    orv::apply_logic_creation_defaults(ctx_.logic_settings, ctx_.logic_frame_settings);
    FormShow();
}

void TLogic_setup_form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// shown_ is the edited copy of the trigger byte; trigger_bits_ changes only in OKClick. The
// caption is the first character of the state's text.
void TLogic_setup_form::show_bit(int bit, uint8_t state) {
    shown_[static_cast<std::size_t>(bit)] = state;
    bits_[static_cast<std::size_t>(bit)]->setText(QString::fromLatin1(orv::trigger_bit_caption(state).data(), 1));
}

void TLogic_setup_form::FormShow() {
    orv::LogicSettings& l = ctx_.logic_settings;
    select(rg_logic_trig_Source, l.trigger_source);
    select(rg_ext_clock_enable_edge, l.clock_edge);
    select(rg_trig_mode, l.trigger_mode);
    // The negated range test also replaces NaN with 1.0, because every comparison with NaN is
    // false.
    if (!(l.zoom >= 0.00001 && l.zoom <= 100000)) l.zoom = 1.0;
    // Redraws from the committed trigger_bits_, so bit clicks not confirmed by OK are lost on
    // reopening.
    for (int bit = 0; bit < 8; ++bit) show_bit(bit, trigger_bits_[static_cast<std::size_t>(bit)]);
}

void TLogic_setup_form::BitBtnClick(int bit) {
    // Advances only the shown state of that bit; the settings are untouched until OK.
    show_bit(bit, orv::next_trigger_bit_state(shown_[static_cast<std::size_t>(bit)]));
}

void TLogic_setup_form::OKClick() {
    orv::LogicSettings& l = ctx_.logic_settings;
    // A group with nothing checked gives -1, which is stored as 0.
    l.trigger_source = static_cast<int16_t>(std::max(0, rg_logic_trig_Source->checkedId()));
    l.trigger_mode = static_cast<int16_t>(std::max(0, rg_trig_mode->checkedId()));
    l.clock_edge = static_cast<uint8_t>(std::max(0, rg_ext_clock_enable_edge->checkedId()));
    // The edited bits are committed first, because the pattern below is built from trigger_bits_.
    trigger_bits_ = shown_;
    const orv::TriggerPattern pattern = orv::trigger_pattern_for_mode(l.trigger_mode, trigger_bits_);
    l.trigger_mask = pattern.mask;
    l.trigger_value = pattern.value;
    if (on_applied) on_applied();
    close();
}

void TLogic_setup_form::CancelClick() { close(); }

// Checks the first option in every group and sets all eight bits to kTriggerBitAny in the shown
// copy only; trigger_bits_ and the settings are unchanged until OK.
void TLogic_setup_form::DefaultClick() {
    for (QButtonGroup* g : {rg_logic_trig_Source, rg_ext_clock_enable_edge, rg_trig_mode}) select(g, 0);
    for (int bit = 0; bit < 8; ++bit) show_bit(bit, orv::kTriggerBitAny);
}

} // namespace orv::ui
