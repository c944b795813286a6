// SPDX-License-Identifier: MIT
// The engine's side of the main window: its user-interface port, the 40 ms ReadTimer, the
// search dialog's timer and the six workers.
#include "ui/main_window/main_form.h"

#include "core/panel/autoset.h"
#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "ui/shared/core_texts.h"
#include "ui/shared/message_forms.h"
#include "ui/main_window/search_form.h"
#include "ui/shared/trace_view.h"
#include "ui/shared/worker_thread.h"
#include "ui/statistics/statistics_links.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <chrono>

namespace orv::ui {
namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// show_message_box translates them in the core-text context.
constexpr const char* kTimeThreadMessage = QT_TRANSLATE_NOOP("CoreTexts", "Can't perform TimeThread normally.");
constexpr const char* kTimeThreadCaption = QT_TRANSLATE_NOOP("CoreTexts", "Timer Error");

} // namespace

// ---- UiPort

void TMainForm::set_caption(std::string_view caption) { setWindowTitle(qs(caption)); }

void TMainForm::set_product_line(std::string_view line) {
    show_about_product_line(line);
    // Said on every connection and disconnection.
    if (panel_) panel_->notify(orv::panel::Change::Instrument);
}

void TMainForm::show_message(std::string_view text, std::string_view caption) { show_message_box(text, caption); }

void TMainForm::show_general_error(std::string_view text) {
    if (general_error_) orv::ui::show_general_error(*general_error_, core_text(text), this);
}

void TMainForm::close_general_error(std::string_view text) {
    // Another message shown since stays.
    if (general_error_ && general_error_->message() == core_text(text)) general_error_->hide();
}

void TMainForm::show_search_dialog() {
    if (!searchform_) return;
    searchform_->adjustSize();
    if (const QScreen* s = QGuiApplication::primaryScreen())
        searchform_->move(s->geometry().center() - searchform_->rect().center());
    searchform_->show();
    searchform_->raise();
    searchform_->timer()->start();
}

void TMainForm::hide_search_dialog() {
    if (!searchform_) return;
    searchform_->timer()->stop();
    searchform_->hide();
}

void TMainForm::set_search_text_visible(bool visible) {
    if (searchform_) searchform_->text_label()->setVisible(visible);
}

void TMainForm::redraw_knobs() { set_knobs_from_settings(); }

void TMainForm::refresh_labels() { refresh_front_panel(); }

void TMainForm::set_timebar(int maximum, int position) {
    if (!timebar) return;
    const QSignalBlocker block(timebar);
    timebar->setMaximum(maximum);
    timebar->setValue(position);
}

void TMainForm::enter_scope_layout() {
    if (StandardOscilloscope1) StandardOscilloscope1->setEnabled(false);
    // The logic analyser's own subsystem sets logic_analyser_ready_ when it takes the item.
    if (LogicalOscilloscope1) LogicalOscilloscope1->setEnabled(logic_analyser_ready_);
}

// ---- timers

void TMainForm::ReadTimerTimer() {
    // The controls the hand-off reads are copied here, on the main thread.
    orv::ControlValues& c = scope_->controls;
    c.show_a = CheckBox1->isChecked();
    c.show_b = CheckBox2->isChecked();
    c.show_trigger = CheckBox3->isChecked();
    c.measure_panel_height = measurepanel->isVisible() ? measurepanel->height() : 0;
    const QScreen* s = screen();
    c.screen_height = s ? s->geometry().height() : 0;
    // The worker kept its job after a failed render: it draws it again, once a tick, and takes
    // new frames as soon as a render succeeds.
    if (rerender_pending_ && time_thread_) {
        rerender_pending_ = false;
        time_thread_->start();
    }
    decode_tick();
    scope_->ReadTimerTimer();
    if (statistics_) statistics_->after_tick();
    autoset_->tick();
    show_autoset_progress();
    show_average_labels();
    // The calibration data view, while it is open, follows the table in use ("Factory Setting",
    // a saved calibration, a reconnection).
    hooks_.refresh_calibration_view();
    if (hooks_.on_tick_done) hooks_.on_tick_done();
}

void TMainForm::SearchTimerTimer() { scope_->search().tick(); }

void TMainForm::enter_demo() { scope_->search().enter_demo(); }

// ---- workers

void TMainForm::create_workers() {
    time_thread_ = new TimeThread(this);
    time_thread_->set_extras_source([this](TimeExtras& e) {
        e.width = TimeSerieimage->width();
        e.height = TimeSerieimage->height();
        e.x1 = cursor_x1_;
        e.x2 = cursor_x2_;
        e.y1 = cursor_y1_;
        e.y2 = cursor_y2_;
        e.a_colour = label7_colour_;
        e.b_colour = label8_colour_;
        e.timebar_position = scope_->timebar_position();
        e.decode = decode_overlay(time_thread_->job().frame_serial);
        e.persistence.seconds = display_setup_.persistence_seconds();
        e.persistence.epoch = persistence_epoch_;
        e.persistence.time_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    });
    connect(time_thread_, &WorkerThread::passDone, this, &TMainForm::on_time_pass_done, Qt::QueuedConnection);
    scope_->set_worker(orv::WorkerKind::Time, time_thread_);

    // The other five take frames once their windows exist; until then they only idle.
    const std::pair<const char*, orv::WorkerKind> others[] = {
        {"CorrelationThread", orv::WorkerKind::Correlation},
        {"StereoThread", orv::WorkerKind::Stereo},
        {"PeakThread", orv::WorkerKind::Peak},
        {"FFT_Thread", orv::WorkerKind::Fft},
        {"xy_Thread", orv::WorkerKind::Xy},
    };
    for (std::size_t i = 0; i < other_workers_.size(); ++i) {
        auto* w = new WorkerThread(others[i].first, this);
        connect(w, &WorkerThread::passDone, this, [w] { w->release(); }, Qt::QueuedConnection);
        other_workers_[i] = w;
        scope_->set_worker(others[i].second, w);
    }
}

void TMainForm::stop_workers() {
    if (time_thread_) {
        time_thread_->wait_idle();
        time_thread_->shutdown();
    }
    for (WorkerThread* w : other_workers_)
        if (w) w->shutdown();
}

void TMainForm::on_time_pass_done() {
    if (!time_thread_) return;
    time_thread_->take_pass();
    if (time_thread_->failed()) {
        // Shown once: a renderer that fails may keep failing, and a box per frame would lock
        // the program. The worker stays busy with its job and renders it again on the next tick.
        if (!timer_error_shown_) {
            timer_error_shown_ = true;
            show_message_box(kTimeThreadMessage, kTimeThreadCaption);
        }
        rerender_pending_ = true;
        return;
    }
    const orv::render::TimeResult& r = time_thread_->result();
    if (r.rendered) {
        TimeSerieimage->set_image(time_thread_->image(time_thread_->last_index()));
        drawn_marker_column_ = r.trigger_column_px;
        drawn_first_entry_ = time_thread_->axis().first_entry;
        drawn_columns_per_entry_ = time_thread_->axis().columns_per_entry;
        ++frames_shown_;
    }
    if (time_thread_->logic_pass()) show_logic_texts();
    time_thread_->release();
}

} // namespace orv::ui
