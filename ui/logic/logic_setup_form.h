// SPDX-License-Identifier: MIT
// "Logic Setup": the trigger source with the internal clock, the enabling edge of an external
// clock, the trigger mode and the eight buttons of the trigger byte. The buttons' states live
// here, for the run only; OK stores the rest into LogicSettings and sends it.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "core/logic/trigger_byte.h"

class QButtonGroup;
class QPushButton;

namespace orv {
struct ScopeContext;
}

namespace orv::ui {

class TLogic_setup_form : public QDialog {
    Q_OBJECT
public:
    explicit TLogic_setup_form(orv::ScopeContext& ctx, QWidget* parent = nullptr);

    // After OK stored the settings: apply_logic_settings (its result is ignored).
    std::function<void()> on_applied;

    QButtonGroup* trigger_source_group() const { return rg_logic_trig_Source; }
    QButtonGroup* clock_edge_group() const { return rg_ext_clock_enable_edge; }
    QButtonGroup* trigger_mode_group() const { return rg_trig_mode; }
    // Bit `bit` (0..7) of the trigger byte; BitBtn1 is bit 0, BitBtn8 bit 7.
    QPushButton* bit_button(int bit) const { return bits_[static_cast<std::size_t>(bit)]; }
    const orv::TriggerBits& trigger_bits() const { return trigger_bits_; }

    void FormShow();
    void BitBtnClick(int bit);
    void OKClick();
    void CancelClick();
    void DefaultClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show_bit(int bit, uint8_t state);

    orv::ScopeContext& ctx_;
    QButtonGroup* rg_logic_trig_Source = nullptr;
    QButtonGroup* rg_ext_clock_enable_edge = nullptr;
    QButtonGroup* rg_trig_mode = nullptr;
    std::array<QPushButton*, 8> bits_{};
    std::array<uint8_t, 8> shown_{};          // what each button shows
    orv::TriggerBits trigger_bits_ = orv::kAllTriggerBitsAny; // stored by OK
};

} // namespace orv::ui
