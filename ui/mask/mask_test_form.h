// SPDX-License-Identifier: MIT
// "Mask Test": makes a mask from the frame on display or a reference file (channel, tolerance in
// divisions) or opens a mask file, saves it, and tests every complete frame while started: the counts and the fail
// rate; on a failing frame it can stop (Hold, the failing frame stays on display), beep and
// save the frame as a data file into a folder. Frames are tested as the engine commits them
// (each once); the Hold is pressed after the tick, as a click would.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <functional>
#include <vector>

#include "core/panel/mask_run.h"
#include "core/panel/reference.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::ui {

class TMainForm;

class TMaskTestForm : public QDialog {
    Q_OBJECT
public:
    explicit TMaskTestForm(TMainForm& form, QWidget* parent = nullptr);

    orv::panel::MaskRun& run() { return run_; }
    // The buttons' work.
    bool make_from_display();
    // The mask around a reference read from a data file, a CSV file or a sigrok session (the
    // channel chosen here); the tolerance in divisions of the scales on the panel now.
    bool make_from_reference_file(const QString& path);
    // The mask around the window's REF1 (0) or REF2 (1); false with a message when it is empty.
    bool make_from_reference(int index);
    // Where the references come from (the window's Tools > References).
    void set_references(std::function<const orv::panel::Reference*(int)> source) { references_ = std::move(source); }
    void start();
    void stop();
    void reset();
    // The engine's hooks: a frame committed, the tick done.
    void frame_committed();
    void tick_done();
    // The number (Scope::frame_serial) of the last failing frame.
    uint64_t failed_serial() const { return failed_serial_; }

private:
    void take_controls();
    void refresh();
    void open_mask();
    void save_mask();
    void make_from(const orv::panel::Reference& ref);
    void mark_failing_points();

    TMainForm& form_;
    std::function<const orv::panel::Reference*(int)> references_;
    orv::panel::MaskRun run_;
    std::vector<uint16_t> failing_frame_; // reserved once for the largest frame
    // The failing points handed to the view: two blocks in turn, each refilled only once the view
    // holds it no more (a new one otherwise).
    std::array<std::shared_ptr<std::vector<std::pair<float, float>>>, 2> marks_;
    int marks_turn_ = 0;
    uint64_t failed_serial_ = 0;
    bool hold_pending_ = false;
    QComboBox* source_ = nullptr;
    QDoubleSpinBox* tolerance_h_ = nullptr;
    QDoubleSpinBox* tolerance_v_ = nullptr;
    QCheckBox* stop_ = nullptr;
    QCheckBox* beep_ = nullptr;
    QCheckBox* save_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QLabel* mask_ = nullptr;
    QLabel* counts_ = nullptr;
    QPushButton* start_ = nullptr;
};

// Enables "Too&ls" > "Mas&k Test..." and creates the window (hidden).
TMaskTestForm* attach_mask_test(TMainForm& form);

} // namespace orv::ui
