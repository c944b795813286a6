// SPDX-License-Identifier: MIT
#include "ui/mask/mask_test_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/files/capture.h"
#include "core/files/mask_file.h"
#include "core/panel/reference.h"
#include "core/scope/acquisition.h"
#include "core/scope/worker_jobs.h"
#include "ui/main_window/main_form.h"
#include "ui/main_window/main_form_hooks.h"
#include "ui/shared/message_forms.h"
#include "ui/shared/worker_thread.h"

namespace orv::ui {

TMaskTestForm::TMaskTestForm(TMainForm& form, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint), form_(form), run_(form.scope()) {
    setObjectName(QStringLiteral("TMaskTestForm"));
    setWindowTitle(tr("Mask Test"));
    // Reserving once means the assign in frame_committed does not reallocate, as long as a frame
    // fits within kJobSampleCapacity.
    failing_frame_.reserve(orv::kJobSampleCapacity);
    auto* col = new QVBoxLayout(this);
    auto* grid = new QFormLayout;
    source_ = new QComboBox(this);
    source_->setObjectName(QStringLiteral("source"));
    // The combo index is used directly as the channel number: 0 for A, 1 for B.
    source_->addItems({tr("Channel A"), tr("Channel B")});
    grid->addRow(tr("&Channel:"), source_);
    // Each spin box runs from 0 to its maximum in steps of 0.05 with two decimals. It starts at
    // run_'s current tolerance, so the dialog opens showing what the test already uses.
    const auto spin = [this](const char* name, double max, double value) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0.0, max);
        s->setDecimals(2);
        s->setSingleStep(0.05);
        s->setValue(value);
        return s;
    };
    tolerance_h_ = spin("tolerance_h", orv::mask::kMaxToleranceH, run_.tolerance_h());
    tolerance_v_ = spin("tolerance_v", orv::mask::kMaxToleranceV, run_.tolerance_v());
    grid->addRow(tr("&Horizontal tolerance (div):"), tolerance_h_);
    grid->addRow(tr("&Vertical tolerance (div):"), tolerance_v_);
    col->addLayout(grid);

    auto* mask_row = new QHBoxLayout;
    auto* make = new QPushButton(tr("&Make From Display"), this);
    make->setObjectName(QStringLiteral("make"));
    auto* from_file = new QPushButton(tr("From Reference F&ile..."), this);
    from_file->setObjectName(QStringLiteral("from_file"));
    auto* open = new QPushButton(tr("&Open Mask..."), this);
    open->setObjectName(QStringLiteral("open"));
    auto* save = new QPushButton(tr("Sa&ve Mask..."), this);
    save->setObjectName(QStringLiteral("save"));
    mask_row->addWidget(make);
    mask_row->addWidget(from_file);
    mask_row->addWidget(open);
    mask_row->addWidget(save);
    col->addLayout(mask_row);
    auto* ref_row = new QHBoxLayout;
    for (int i = 0; i < orv::panel::kReferences; ++i) {
        // The lambda captures i by value, so button 0 calls make_from_reference(0) and button 1
        // calls make_from_reference(1). Their object names are make_from_ref1 and make_from_ref2.
        auto* from_ref = new QPushButton(i ? tr("Make From REF&2") : tr("Make From REF&1"), this);
        from_ref->setObjectName(QStringLiteral("make_from_ref%1").arg(i + 1));
        connect(from_ref, &QPushButton::clicked, this, [this, i] { make_from_reference(i); });
        ref_row->addWidget(from_ref);
    }
    col->addLayout(ref_row);
    mask_ = new QLabel(this);
    mask_->setObjectName(QStringLiteral("mask"));
    col->addWidget(mask_);

    stop_ = new QCheckBox(tr("On failure: s&top (Hold)"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    beep_ = new QCheckBox(tr("On failure: &beep"), this);
    beep_->setObjectName(QStringLiteral("beep"));
    save_ = new QCheckBox(tr("On failure: save the frame into the &folder"), this);
    save_->setObjectName(QStringLiteral("save_failures"));
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("folder"));
    // By default, failing frames go to a "mask_failures" folder inside the user's Data folder.
    const auto data = form.context().program_folder.user_folder(orv::UserFolder::Data) / "mask_failures";
    folder_->setText(QString::fromStdString(data.string()));
    // The casts give one initializer list of QWidget pointers, since the four widgets have
    // different types.
    for (QWidget* w : {static_cast<QWidget*>(stop_), static_cast<QWidget*>(beep_), static_cast<QWidget*>(save_),
                       static_cast<QWidget*>(folder_)})
        col->addWidget(w);

    auto* run_row = new QHBoxLayout;
    start_ = new QPushButton(tr("&Start"), this);
    start_->setObjectName(QStringLiteral("start"));
    auto* stop_button = new QPushButton(tr("St&op"), this);
    stop_button->setObjectName(QStringLiteral("stop_test"));
    auto* reset_button = new QPushButton(tr("&Reset"), this);
    reset_button->setObjectName(QStringLiteral("reset"));
    run_row->addWidget(start_);
    run_row->addWidget(stop_button);
    run_row->addWidget(reset_button);
    col->addLayout(run_row);
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("counts"));
    col->addWidget(counts_);

    connect(make, &QPushButton::clicked, this, [this] { make_from_display(); });
    connect(from_file, &QPushButton::clicked, this, [this] {
        // The file dialog starts in the failure folder's path. Cancelling returns an empty name,
        // and nothing happens.
        const QString name = QFileDialog::getOpenFileName(this, tr("Reference For The Mask"), folder_->text(),
                                                          tr("Captures (*.dat *.csv *.sr)"));
        if (!name.isEmpty()) make_from_reference_file(name);
    });
    connect(open, &QPushButton::clicked, this, &TMaskTestForm::open_mask);
    connect(save, &QPushButton::clicked, this, &TMaskTestForm::save_mask);
    connect(start_, &QPushButton::clicked, this, &TMaskTestForm::start);
    connect(stop_button, &QPushButton::clicked, this, &TMaskTestForm::stop);
    connect(reset_button, &QPushButton::clicked, this, &TMaskTestForm::reset);
    // Refreshing once here fills both labels and the Start button before the dialog is first
    // shown.
    refresh();
}

// Copies the tolerances, failure actions and folder from the widgets into run_. It runs before
// each make and each start, so these always use what is on screen at that moment. open_mask does
// not call it.
void TMaskTestForm::take_controls() {
    run_.set_tolerance(tolerance_h_->value(), tolerance_v_->value());
    run_.actions.stop = stop_->isChecked();
    run_.actions.beep = beep_->isChecked();
    run_.actions.save = save_->isChecked();
    run_.actions.folder = folder_->text().toStdString();
}

// Only this path passes the combo's channel to run_.set_source. Either way refresh runs, so the
// labels show the result or the mask left in place.
bool TMaskTestForm::make_from_display() {
    take_controls();
    run_.set_source(source_->currentIndex());
    const bool ok = run_.make_from_display();
    if (!ok) show_message_box(tr("No whole frame on display to make a mask from.").toStdString(), "Mask Test");
    refresh();
    return ok;
}

bool TMaskTestForm::make_from_reference_file(const QString& path) {
    take_controls();
    const int channel = source_->currentIndex();
    const orv::ScopeContext& ctx = form_.context();
    // The reference is read for the chosen channel with the current context. On failure, the
    // message starts with the path, and no mask is made.
    const orv::panel::ReferenceLoad r = orv::panel::load_reference(path.toStdString(), channel, ctx);
    if (!r.ok) {
        show_message_box(path.toStdString() + ": " + r.message, "Mask Test");
        return false;
    }
    make_from(r.reference);
    return true;
}

bool TMaskTestForm::make_from_reference(int index) {
    take_controls();
    // If no reference source was set, this counts the same as an empty slot. For example, index 1
    // then gives "REF2 is empty.".
    const orv::panel::Reference* ref = references_ ? references_(index) : nullptr;
    if (!ref || ref->empty()) {
        show_message_box(tr("REF%1 is empty.").arg(index + 1).toStdString(), "Mask Test");
        return false;
    }
    make_from(*ref);
    return true;
}

// The band around the reference, the tolerance in divisions of the tested channel's scales on the
// panel now.
void TMaskTestForm::make_from(const orv::panel::Reference& ref) {
    const int channel = source_->currentIndex();
    const orv::Torv& s = form_.context().current_settings;
    // The horizontal scale is given in samples per division: rate × ms per division / 1000. For
    // example, 1,000,000 Hz at 0.5 ms/div gives 500 samples per division. The vertical scale is
    // the chosen channel's volts per division, B when channel is nonzero. The tolerances are the
    // ones take_controls has just put into run_.
    run_.set_mask(orv::mask::make_mask(ref.volts, channel, ref.samplerate_hz, ref.trigger_sample, run_.tolerance_h(),
                                       run_.tolerance_v(),
                                       static_cast<double>(ref.samplerate_hz) * s.time_per_div_ms / 1000.0,
                                       channel ? s.b_volts_per_div : s.a_volts_per_div));
    refresh();
}

void TMaskTestForm::start() {
    // Clears the view's fail marks from an earlier run by handing it an empty mark set, if a time
    // thread exists.
    if (TimeThread* thread = form_.time_thread()) thread->set_fail_marks({});
    take_controls();
    // Resetting these means a Hold left pending by an earlier run cannot fire in this one.
    failed_serial_ = 0;
    hold_pending_ = false;
    // set_enabled(true) returning false means the test could not start; the message is shown and
    // refresh leaves Start enabled.
    if (!run_.set_enabled(true))
        show_message_box(tr("No whole frame on display to make a mask from.").toStdString(), "Mask Test");
    refresh();
}

void TMaskTestForm::stop() {
    run_.set_enabled(false);
    refresh();
}

void TMaskTestForm::reset() {
    // Only the counts are cleared; the mask and the running state stay as they are.
    run_.reset_counts();
    refresh();
}

void TMaskTestForm::frame_committed() {
    // Called through the on_record_frame hook for every committed frame. Nothing is done unless
    // the test is running.
    if (!run_.enabled()) return;
    const orv::panel::MaskOutcome o = run_.feed_display();
    if (!o.tested || !o.failed) return;
    mark_failing_points();
    const orv::Scope& scope = form_.scope();
    // Marks are drawn for every failing frame. Only the first failure that asks for Hold within a
    // tick saves its frame and serial, and hold_pending_ keeps later failures in the same tick
    // from overwriting that saved frame.
    if (o.hold && !hold_pending_) {
        hold_pending_ = true;
        failed_serial_ = scope.frame_serial();
        failing_frame_.assign(scope.frame_samples(), scope.frame_samples() + scope.frame_length());
    }
    if (o.beep) QApplication::beep();
}

// The failing points of the frame just tested, at its time and volts scales, for the view.
void TMaskTestForm::mark_failing_points() {
    TimeThread* thread = form_.time_thread();
    const orv::Scope& scope = form_.scope();
    const orv::ScopeContext& ctx = form_.context();
    const orv::Torv& f = ctx.frame_settings;
    const double rate = static_cast<double>(orv::files::analog_samplerate_hz(f.time_base, ctx.device_model));
    if (!thread || !(rate > 0)) return;
    // The turn flips 0, 1, 0, 1, so successive calls use the two blocks in alternation.
    marks_turn_ ^= 1;
    auto& block = marks_[static_cast<std::size_t>(marks_turn_)];
    // A block that the view still shares (use_count above 1) is replaced by a fresh one instead of
    // being cleared while the view may read it. The old block lives on only through the view's
    // reference.
    if (!block || block.use_count() > 1) {
        block = std::make_shared<std::vector<std::pair<float, float>>>();
        block->reserve(orv::kJobSampleCapacity / 2);
    }
    block->clear();
    // The channel comes from the mask under test, not from the combo, which may have been changed
    // since.
    const int channel = run_.tester().mask().channel ? 1 : 0;
    // Volts per raw count is the channel's volts per division over counts per division. For
    // example, 1 V/div with 25 counts/div gives 0.04 V per count.
    const double volts_per_count = (channel ? f.b_volts_per_div : f.a_volts_per_div) / ctx.counts_per_div;
    const int64_t trigger = scope.trigger_position();
    const uint16_t* samples = scope.frame_samples();
    for (const uint32_t p : run_.tester().failing_points()) {
        // The frame interleaves both channels, so point p of a channel is at 2p + channel; point
        // 10 of channel B is entry 21.
        const std::size_t entry = 2 * static_cast<std::size_t>(p) + static_cast<std::size_t>(channel);
        // The loop stops at the first point past the frame's end, so no later point is marked.
        if (entry >= scope.frame_length()) break;
        // Where the trace was drawn: the raw code holds the channel's position.
        block->emplace_back(static_cast<float>((static_cast<double>(p) - static_cast<double>(trigger)) / rate),
                            static_cast<float>((127 - samples[entry]) * volts_per_count));
    }
    // The view receives the shared block together with the channel, and its copy keeps the block
    // alive.
    thread->set_fail_marks({block, channel});
}

void TMaskTestForm::tick_done() {
    // Runs through the on_tick_done hook after the engine's tick. The test is switched off first,
    // then Hold is pressed through the same handler a click on the run control uses.
    if (hold_pending_) {
        hold_pending_ = false;
        run_.set_enabled(false);
        form_.sp_control0Click(static_cast<int>(orv::RunMode::Hold));
        // A later frame of the same tick may have replaced the failing one: it goes back on display.
        orv::Scope& scope = form_.scope();
        // If a later frame of the tick is now on display, the saved failing frame is copied into
        // the load buffer and shown again. failed_serial_ then takes the serial now on display, so
        // failed_serial() names the frame the user sees.
        if (scope.frame_serial() != failed_serial_ && !failing_frame_.empty()) {
            std::copy(failing_frame_.begin(), failing_frame_.end(), scope.load_buffer());
            scope.show_loaded_frame(static_cast<uint32_t>(failing_frame_.size()));
            failed_serial_ = scope.frame_serial();
        }
    }
    // The labels are refreshed only while the window is visible; the constructor and each button
    // handler refresh them anyway.
    if (isVisible()) refresh();
}

void TMaskTestForm::refresh() {
    const orv::mask::Mask& m = run_.tester().mask();
    // The mask line shows the channel letter, the mask's sample count (the size of its low bound)
    // and both tolerances.
    mask_->setText(m.empty() ? tr("No mask")
                             : tr("Mask of channel %1: %2 samples, tolerance %3 / %4 div")
                                   .arg(m.channel ? QStringLiteral("B") : QStringLiteral("A"))
                                   .arg(m.low.size())
                                   .arg(m.tolerance_h_div)
                                   .arg(m.tolerance_v_div));
    const orv::mask::MaskTester& t = run_.tester();
    // The fail rate is shown as a percentage with three decimals; a rate of 0.0125 appears as
    // "1.250 %".
    counts_->setText(tr("Frames: %1   Passed: %2   Failed: %3   Fail rate: %4 %")
                         .arg(t.tested())
                         .arg(t.passed())
                         .arg(t.failed())
                         .arg(100.0 * t.fail_rate(), 0, 'f', 3));
    // Start is disabled while the test runs and enabled again once it stops.
    start_->setEnabled(!run_.enabled());
}

void TMaskTestForm::open_mask() {
    const QString name = QFileDialog::getOpenFileName(this, tr("Open Mask"), folder_->text(), tr("Masks (*.mask)"));
    if (name.isEmpty()) return;
    const orv::files::MaskRead r = orv::files::read_mask_file(name.toStdString());
    if (!r.ok) {
        show_message_box(name.toStdString() + ": " + r.message, "Mask Test");
        return;
    }
    run_.set_mask(r.mask);
    // The combo follows the opened mask's channel, so a later make uses the same channel unless
    // the user changes it.
    source_->setCurrentIndex(r.mask.channel);
    refresh();
}

void TMaskTestForm::save_mask() {
    // Without a mask there is nothing to save, and no message is shown.
    if (run_.tester().mask().empty()) return;
    QString name = QFileDialog::getSaveFileName(this, tr("Save Mask"), folder_->text(), tr("Masks (*.mask)"));
    if (name.isEmpty()) return;
    // The comparison is case-sensitive, so "a.MASK" becomes "a.MASK.mask".
    if (!name.endsWith(QStringLiteral(".mask"))) name += QStringLiteral(".mask");
    if (!orv::files::write_mask_file(name.toStdString(), run_.tester().mask()))
        show_message_box("Can't perform file Save operation.", "File Save Error");
}

TMaskTestForm* attach_mask_test(TMainForm& form) {
    // The window is parented to the main form, so it is deleted with it. It starts hidden until
    // the menu item shows it.
    auto* window = new TMaskTestForm(form, &form);
    MainFormHooks& hooks = form.hooks();
    // Each new hook captures the previous hook by value and calls it first. Earlier subscribers
    // keep running in the order they were attached, and the test sees the frame after them.
    hooks.on_record_frame = [window, previous = hooks.on_record_frame](const orv::Sample* frame, uint32_t length) {
        if (previous) previous(frame, length);
        window->frame_committed();
    };
    hooks.on_tick_done = [window, previous = hooks.on_tick_done] {
        if (previous) previous();
        window->tick_done();
    };
    // The item is the one build_menus named "MaskTest1". If it is not found, the window is still
    // created but cannot be opened from the menu.
    if (auto* item = form.findChild<QAction*>(QStringLiteral("MaskTest1"))) {
        item->setEnabled(true);
        QObject::connect(item, &QAction::triggered, window, [window] {
            window->show();
            window->raise();
        });
    }
    // The caller receives the window to set its reference source.
    return window;
}

} // namespace orv::ui
