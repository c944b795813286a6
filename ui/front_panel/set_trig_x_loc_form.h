// SPDX-License-Identifier: MIT
// "Time-Axis Trigger Setting": a track bar that places the trigger between 10 % and 90 % of the
// view.
#pragma once

#include <QDialog>

class QLabel;
class QSlider;

namespace orv {
class Scope;
}
namespace orv::panel {
class PanelController;
}

namespace orv::ui {

class TSet_trig_x_loc_form : public QDialog {
    Q_OBJECT
public:
    TSet_trig_x_loc_form(orv::Scope& scope, orv::panel::PanelController& panel, QWidget* parent = nullptr);

    QSlider* trig_x_loc_bar() const { return bar_; }
    void FormShow();
    void trig_x_loc_barChange(int position);

protected:
    void showEvent(QShowEvent* event) override;

private:
    orv::Scope& scope_;
    orv::panel::PanelController& panel_;
    QSlider* bar_ = nullptr;
    QLabel* Label3 = nullptr;
};

} // namespace orv::ui
