// SPDX-License-Identifier: MIT
// "Preference" of the logic analyser: whether the settings summary shows, the colours of the two
// information texts and what the data-byte read-out shows. Nothing is stored until OK.
#pragma once

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;

namespace orv {
struct ScopeContext;
}

namespace orv::ui {

class ColourSwatch;

class Tlogic_prefer_form : public QDialog {
    Q_OBJECT
public:
    explicit Tlogic_prefer_form(orv::ScopeContext& ctx, QWidget* parent = nullptr);

    // After OK stored the preferences: the window updates its labels and the data switch.
    std::function<void()> on_applied;

    QCheckBox* information_box() const { return CheckBox1; }
    ColourSwatch* information_colour() const { return Label14; }
    ColourSwatch* data_colour() const { return Label1; }
    QButtonGroup* data_switch_group() const { return RadioGroup1; }

    void FormShow();
    void OKClick();
    void CancelClick();
    void DefaultClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    orv::ScopeContext& ctx_;
    QCheckBox* CheckBox1 = nullptr;
    ColourSwatch* Label14 = nullptr;
    ColourSwatch* Label1 = nullptr;
    QButtonGroup* RadioGroup1 = nullptr;
};

} // namespace orv::ui
