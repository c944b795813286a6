// SPDX-License-Identifier: MIT
// The calibration windows: the four that guide the automatic calibration, the customer
// adjustment and the calibration data view. None of the four guiding windows has system
// buttons: the user leaves them only through their own buttons.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace orv {
struct ScopeContext;
}

namespace orv::ui {

class TCALIBRATION1 : public QDialog {
    Q_OBJECT
public:
    explicit TCALIBRATION1(QWidget* parent = nullptr);
    QPushButton* next = nullptr;
    QPushButton* abort = nullptr;
    QPushButton* factory = nullptr; // hidden
};

class Tmid_calibratin_form : public QDialog {
    Q_OBJECT
public:
    explicit Tmid_calibratin_form(QWidget* parent = nullptr);
    QPushButton* begin = nullptr;
    QPushButton* abort = nullptr;
};

class Ton_calibration_form : public QDialog {
    Q_OBJECT
public:
    explicit Ton_calibration_form(QWidget* parent = nullptr);
    void set_remaining(int remaining);
    QLabel* remindedbar = nullptr;
    QPushButton* abort = nullptr;
};

// Modal: accepted is "Save Calibration Data", rejected "Discard Calibation Data".
class Tok_Calibrate_Form : public QDialog {
    Q_OBJECT
public:
    explicit Tok_Calibrate_Form(QWidget* parent = nullptr);
    QPushButton* save = nullptr;
    QPushButton* discard = nullptr;
};

class TAdjust_form : public QDialog {
    Q_OBJECT
public:
    explicit TAdjust_form(orv::ScopeContext& ctx, QWidget* parent = nullptr);
    // Loads the stored factor into the controls. False when "uadj.vit" cannot be read.
    bool load();
    void UpDown1Click();
    void DefaultClick();
    // False when the file could not be written (the window stays open).
    bool SaveClick();
    QSpinBox* UpDown1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* save = nullptr;
    QPushButton* defaults = nullptr;
    QPushButton* cancel = nullptr;

private:
    void show_factor(double f);
    orv::ScopeContext& ctx_;
};

class TCali_info_form : public QDialog {
    Q_OBJECT
public:
    explicit TCali_info_form(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr; // heading
    QLabel* Label2 = nullptr; // status
    QLabel* Label3 = nullptr; // product line
    std::array<QLabel*, 5> stats{}; // Label4, Label6, Label7, Label8, Label9
};

// The calibration windows by class name, or nullptr for another name.
QWidget* create_calibration_form(const char* class_name, orv::ScopeContext& ctx);

} // namespace orv::ui
