// SPDX-License-Identifier: MIT
// The main window's side of the calibration: the procedure shared with the command-line tool,
// its windows, and the watchdog timer. Modal dialogs are opened from queued calls, never from
// inside the engine's tick that stepped the procedure.
#pragma once

#include <QObject>

#include <memory>

#include "core/calibration/auto_calibration.h"

class QTimer;

namespace orv::ui {

class TCALIBRATION1;
class Tmid_calibratin_form;
class Ton_calibration_form;
class Tok_Calibrate_Form;
class TAdjust_form;
class TCali_info_form;
class TMainForm;

class CalibrationLinks : public QObject, public orv::calibration::CalibrationObserver {
    Q_OBJECT
public:
    explicit CalibrationLinks(TMainForm* main);

    std::unique_ptr<orv::calibration::AutoCalibration> procedure;
    TCALIBRATION1* first = nullptr;
    Tmid_calibratin_form* mid = nullptr;
    Ton_calibration_form* on = nullptr;
    Tok_Calibrate_Form* ok = nullptr;
    TAdjust_form* adjust = nullptr;
    TCali_info_form* info = nullptr;
    QTimer* watchdog = nullptr;
    bool completion_showing = false;
    // How errors reach the user: the modal error dialog of the main window.
    std::function<void(const QString&)> show_error;

    void progress(int remaining) override;
    void failed(std::string_view device_text) override;
    void completed() override;
    // The completion window's result (queued after completed()).
    void finish();

private:
    TMainForm* main_;
};

} // namespace orv::ui
