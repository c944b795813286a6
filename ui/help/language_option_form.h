// SPDX-License-Identifier: MIT
// THelp_lanuage_form "Language Option": the interface language and the "Button 3D Style" byte
// of language.vit. Saving changes the stored values and the language code the program reads
// from then on; the window texts and the knob ring follow at the next start.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orv {
struct ScopeContext;
}

namespace orv::ui {

class THelp_lanuage_form : public QDialog {
    Q_OBJECT
public:
    explicit THelp_lanuage_form(orv::ScopeContext& ctx, QWidget* parent = nullptr);

    // The stored values into the controls (each time the window opens).
    void FormShow();
    // Code = selected index (-1: none), option byte = CheckBox5; language.vit is rewritten. On a
    // failed write the program keeps its values and the window stays open.
    void Button1Click();
    void Button2Click();

    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr; // Save
    QPushButton* Button2 = nullptr; // Cancel

protected:
    void showEvent(QShowEvent* event) override;

private:
    orv::ScopeContext& ctx_;
};

} // namespace orv::ui
