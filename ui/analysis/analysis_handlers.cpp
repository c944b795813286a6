// SPDX-License-Identifier: MIT
// The main window's side of the analysis windows: their workers, every command that opens them
// (View menu, the analysis menu items, tool and control-panel buttons, Setup menu items) and the
// visibility the frame hand-off reads.
#include "ui/main_window/main_form.h"

#include "core/scope/acquisition.h"
#include "ui/analysis/analysis_links.h"
#include "ui/analysis/analysis_workers.h"
#include "ui/analysis/corr_view_panel.h"
#include "ui/analysis/fft_form.h"
#include "ui/analysis/fft_setup_panel.h"
#include "ui/analysis/measure_select_form.h"
#include "ui/shared/message_forms.h"
#include "ui/analysis/multimeter_form.h"
#include "ui/analysis/stereo_view_panel.h"
#include "ui/analysis/xy_plot_panel.h"
#include "ui/analysis/xy_setup_panel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace orv::ui {
namespace {

// Hides a visible window, otherwise shows it and brings it to the front; a null window, one the
// lookup did not find, is ignored.
void toggle(QWidget* w) {
    if (!w) return;
    if (w->isVisible()) {
        w->hide();
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

// Unlike toggle, this never hides: a window already open is only brought to the front.
void show_front(QWidget* w) {
    if (!w) return;
    if (!w->isVisible()) w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

// Each window is looked up by class name through window_of; qobject_cast leaves a slot null when
// the name is missing or has another type, and every later step checks for that.
void TMainForm::attach_analysis(const std::function<QWidget*(const QString&)>& window_of) {
    analysis_ = new AnalysisLinks(this);
    AnalysisLinks& a = *analysis_;
    // The template lambda deduces T from the slot, so each lookup is cast to its own field's type.
    const auto find = [&]<typename T>(T*& slot, const char* name) {
        slot = qobject_cast<T*>(window_of(QString::fromLatin1(name)));
    };
    find(a.fft, "TFFT_Form");
    find(a.fft_setup, "TFFT_setup_panel");
    find(a.xy, "Txyplotpanel");
    find(a.xy_setup, "Txy_setup_panel");
    find(a.corr, "Tcorrviewpanel");
    find(a.stereo, "Tsteroviewpanel");
    find(a.select, "Tmeasureselectform");
    find(a.meter, "TMulti_metre_form");

    // The workers take the places of the idle ones made at creation (none has run yet).
    a.corr_thread = new CorrelationThread(this);
    a.stereo_thread = new StereoThread(this);
    a.peak_thread = new PeakThread(this);
    a.fft_thread = new FFT_Thread(this);
    a.xy_thread = new xy_Thread(this);
    const std::pair<WorkerThread*, orv::WorkerKind> mine[] = {
        {a.corr_thread, orv::WorkerKind::Correlation}, {a.stereo_thread, orv::WorkerKind::Stereo},
        {a.peak_thread, orv::WorkerKind::Peak},        {a.fft_thread, orv::WorkerKind::Fft},
        {a.xy_thread, orv::WorkerKind::Xy},
    };
    // mine[i] goes into slot i, so the entries of mine follow the order of other_workers_. Each
    // old worker is shut down before it is deleted, and the scope is told the new worker for that
    // kind.
    for (std::size_t i = 0; i < other_workers_.size(); ++i) {
        if (WorkerThread* old = other_workers_[i]) {
            old->shutdown();
            delete old;
        }
        other_workers_[i] = mine[i].first;
        scope_->set_worker(mine[i].second, mine[i].first);
    }

    // The options are read at each pass, so tracking, the frame count and the meter's visibility
    // are current when the pass runs.
    a.peak_thread->set_options_source([this](orv::PeakPassOptions& o) {
        o.tracking = analysis_->tracking;
        o.frame_count = scope_->frame_count();
        o.meter_visible = analysis_->meter && analysis_->meter->isVisible();
    });
    // Queued, so the handler runs on the main form's thread after the worker signals.
    connect(a.peak_thread, &WorkerThread::passDone, this, &TMainForm::on_peak_pass_done, Qt::QueuedConnection);

    // The size source reports the picture widget's current size. After a pass the window takes the
    // result before release, because the job stays the worker's until release and no new job can
    // replace it while the window reads it.
    const auto image_worker = [this](auto* w, auto* window, QWidget* picture) {
        if (!window) return; // the worker is never handed a frame then
        w->set_size_source([picture] { return picture->size(); });
        connect(w, &WorkerThread::passDone, this, [w, window] {
            w->take_pass();
            window->take_result(*w);
            w->release();
        }, Qt::QueuedConnection);
    };
    image_worker(a.fft_thread, a.fft, a.fft ? a.fft->FFT_map : nullptr);
    if (a.fft) a.fft_thread->set_cursor_source([f = a.fft] { return f->cursor_pixels(); });
    image_worker(a.xy_thread, a.xy, a.xy ? a.xy->picture() : nullptr);
    image_worker(a.corr_thread, a.corr, a.corr ? a.corr->picture() : nullptr);
    image_worker(a.stereo_thread, a.stereo, a.stereo ? a.stereo->picture() : nullptr);

    // The hand-off reads these; they follow the windows however they are shown or hidden.
    orv::ControlValues& c = scope_->controls;
    // c refers to scope_->controls, so the flags the frame hand-off reads follow each window's own
    // visibility changes.
    if (a.fft) a.fft->on_visibility = [&c](bool v) { c.fft_visible = v; };
    if (a.xy) a.xy->on_visibility = [&c](bool v) { c.xy_visible = v; };
    if (a.corr) a.corr->on_visibility = [&c](bool v) { c.correlation_visible = v; };
    if (a.stereo) a.stereo->on_visibility = [&c](bool v) { c.stereo_visible = v; };

    if (a.fft && a.fft_setup) {
        a.fft->on_setup = [s = a.fft_setup] { show_front(s); };
        // After the FFT setup is stored, the FFT window redoes its resize handling.
        a.fft_setup->on_stored = [f = a.fft] { f->fftPanel1Resize(); };
    }
    if (a.xy && a.xy_setup) a.xy->on_setup = [s = a.xy_setup] { show_front(s); };
    if (a.meter) {
        // Goes to the error form when there is one, otherwise to a message box.
        a.meter->on_invalid_input = [this](const QString& text) {
            if (error_form_) show_error(*error_form_, text);
            else show_message_box(text.toStdString(), QT_TRANSLATE_NOOP("CoreTexts", "Error"));
        };
    }

    // Both wiring steps read analysis_, so they run after every window and worker has been set
    // above.
    wire_measure_panel();
    wire_analysis_commands();
}

void TMainForm::wire_analysis_commands() {
    AnalysisLinks& a = *analysis_;
    QWidget* fft = a.fft;
    QWidget* xy = a.xy;
    QWidget* corr = a.corr;
    QWidget* stereo = a.stereo;
    QWidget* fft_setup = a.fft_setup;
    QWidget* xy_setup = a.xy_setup;
    QWidget* meter = a.meter;

    // A missing action is skipped; one that is found is enabled before it is connected.
    const auto on_action = [this](QAction* act, std::function<void()> run) {
        if (!act) return;
        act->setEnabled(true);
        connect(act, &QAction::triggered, this, std::move(run));
    };
    const auto existing_action = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };
    // Several names share a window, so menu items and tool buttons toggle the same FFT, XY,
    // correlation or stereo window.
    const std::pair<const char*, QWidget*> toggles[] = {
        {"FFT2", fft},    {"XYPlot2", xy},       {"CMap2", corr},         {"SMap2", stereo},
        {"FFT1", fft},    {"XYPlot3", xy},       {"XYPlot1", stereo},     {"CPlot1", corr},
        {"ToolButtonFFT", fft}, {"ToolButtonXY", xy}, {"ToolButtonCMap", corr}, {"ToolButtonSMap", stereo},
        {"MultimeterModule1", meter},
    };
    for (const auto& [name, window] : toggles) on_action(existing_action(name), [w = window] { toggle(w); });
    // The setup menu items only bring their window forward, while the ex_sp6 and ex_sp7 buttons
    // below toggle the same windows.
    on_action(existing_action("FFTWindow1"), [fft_setup] { show_front(fft_setup); });
    on_action(existing_action("XYWindow1"), [xy_setup] { show_front(xy_setup); });

    // Control-panel shortcut buttons.
    const std::pair<const char*, QWidget*> buttons[] = {
        {"ex_sp0", fft}, {"ex_sp1", corr}, {"ex_sp2", xy}, {"ex_sp5", stereo}, {"ex_sp6", fft_setup}, {"ex_sp7", xy_setup},
    };
    for (const auto& [name, window] : buttons) {
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name))) {
            b->setEnabled(true);
            connect(b, &QPushButton::clicked, this, [w = window] { toggle(w); });
        }
    }
}

} // namespace orv::ui
