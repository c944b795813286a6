// SPDX-License-Identifier: MIT
// "Low-Speed DAQ Interval Setting": the slider of the low-speed text record's interval, in
// tenths of a second (1..200). The interval lives only in this slider and is not saved.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QSlider;

namespace orv::ui {

class Trecord_interval_setting_form : public QDialog {
    Q_OBJECT
public:
    explicit Trecord_interval_setting_form(QWidget* parent = nullptr);
    int interval() const;
    void TrackBar1Change(int position);

    QSlider* TrackBar1 = nullptr;
    QLabel* Label2 = nullptr;
    // The DAQ window's label follows the slider.
    std::function<void(int position)> on_change;
};

} // namespace orv::ui
