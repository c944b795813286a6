// SPDX-License-Identifier: MIT
// The "&Auto Calibrate", "&Customer  Adj." and "View Calibration" commands and the buttons of
// the calibration windows. The procedure itself is core's; this file only shows and hides.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QLabel>
#include <QTimer>

#include <chrono>

#include "core/calibration/calibration_analysis.h"
#include "core/scope/acquisition.h"
#include "core/scope/setup_files.h"
#include "ui/calibration/calibration_forms.h"
#include "ui/calibration/calibration_links.h"
#include "ui/help/about_form.h"
#include "ui/main_window/main_form.h"
#include "ui/shared/message_forms.h"

namespace orv::ui {

namespace {
// While a calibration runs, the watchdog timer fires four times a second, and each timeout hands
// the procedure the current steady time.
constexpr int kWatchdogIntervalMs = 250;
// Marked for translation in the CalibrationLinks context, so that tr() in finish() can find it
// when the procedure reports that the calibration data could not be written.
constexpr const char* kFileWriteError =
    QT_TRANSLATE_NOOP("orv::ui::CalibrationLinks", "Can't perform file operations: Create, Write or Close.");

// The procedure's failure texts, translated when shown.
[[maybe_unused]] constexpr const char* kCurveFailureTexts[] = {
    QT_TRANSLATE_NOOP("orv::ui::CalibrationLinks", "Device Error: calibration A failure!"),
    QT_TRANSLATE_NOOP("orv::ui::CalibrationLinks", "Device Error: calibration B failure!"),
    QT_TRANSLATE_NOOP("orv::ui::CalibrationLinks", "Device Error: calibration A and B failure!"),
};

// Gives seconds since the steady clock's epoch, which the standard leaves unspecified, so only
// differences between two readings mean anything. Changes to the wall clock cannot shift these
// intervals.
double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The handlers below use this because attach_calibration leaves a window pointer null when no
// window of that class was found.
void hide_if(QWidget* w) {
    if (w) w->hide();
}
} // namespace

// The links object is a child of the main window, so Qt deletes it along with the window. main_ is
// what brings the main window back after a run ends.
CalibrationLinks::CalibrationLinks(TMainForm* main) : QObject(main), main_(main) {}

void CalibrationLinks::progress(int remaining) {
    // If no running window was found, progress reports are dropped.
    if (on) on->set_remaining(remaining);
}

// Stops the watchdog so no further ticks reach a procedure that has failed, then hides the middle
// and running windows at once. The dialogs are only queued, so this call returns before any modal
// loop starts.
void CalibrationLinks::failed(std::string_view device_text) {
    watchdog->stop();
    hide_if(on);
    hide_if(mid);
    // An empty device text leaves text empty, and then the queued call shows only the general
    // message. tr() returns the text unchanged when no translation matches it.
    const QString text = device_text.empty() ? QString() : tr(std::string(device_text).c_str());
    // text is captured by value because the string_view's characters may be gone by the time the
    // queued call runs.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            main_->show();
            if (!text.isEmpty()) show_error(text);
            show_error(tr("Calibration Found Error From Oscilloscope !"));
        },
        Qt::QueuedConnection);
}

// The first and running windows are hidden right away, and finish() is deferred to the event loop
// so the modal completion dialog opens only after the procedure's call has returned.
void CalibrationLinks::completed() {
    watchdog->stop();
    hide_if(first);
    hide_if(on);
    QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
}

// completion_showing is true only while exec() runs, and the engine reads it through the
// on_calibration_dialog_showing hook. Any result other than Accepted, including closing the
// window, is treated as discard: finish(false).
void CalibrationLinks::finish() {
    completion_showing = true;
    const bool save = ok->exec() == QDialog::Accepted;
    completion_showing = false;
    const bool written = procedure->finish(save);
    main_->show();
    if (!written) show_error(tr(kFileWriteError));
}

// qobject_cast gives null for a missing window and for a window of another class. A command is
// connected only when its window exists, and the buttons are wired only when all four guiding
// windows exist. The procedure is given this object as its observer.
void TMainForm::attach_calibration(const std::function<QWidget*(const QString&)>& window_of) {
    calibration_ = new CalibrationLinks(this);
    CalibrationLinks& c = *calibration_;
    c.first = qobject_cast<TCALIBRATION1*>(window_of(QStringLiteral("TCALIBRATION1")));
    c.mid = qobject_cast<Tmid_calibratin_form*>(window_of(QStringLiteral("Tmid_calibratin_form")));
    c.on = qobject_cast<Ton_calibration_form*>(window_of(QStringLiteral("Ton_calibration_form")));
    c.ok = qobject_cast<Tok_Calibrate_Form*>(window_of(QStringLiteral("Tok_Calibrate_Form")));
    c.adjust = qobject_cast<TAdjust_form*>(window_of(QStringLiteral("TAdjust_form")));
    c.info = qobject_cast<TCali_info_form*>(window_of(QStringLiteral("TCali_info_form")));
    c.procedure = std::make_unique<orv::calibration::AutoCalibration>(*scope_, c);
    c.watchdog = new QTimer(&c);
    c.watchdog->setInterval(kWatchdogIntervalMs);
    connect(c.watchdog, &QTimer::timeout, &c, [&c] { c.procedure->watchdog(steady_seconds()); });
    // When the main window has no error form, errors are not shown at all.
    c.show_error = [this](const QString& text) {
        if (error_form_) show_error(*error_form_, text);
    };

    hooks_.on_calibration_running = [&c] { return c.procedure->running(); };
    hooks_.on_calibration_dialog_showing = [&c] { return c.completion_showing; };
    hooks_.on_calibration_frame_ready = [&c](const orv::Sample* f, uint32_t n) { c.procedure->frame_ready(f, n); };
    hooks_.on_calibration_step = [&c] { c.procedure->step(); };
    // This is called with from_menu false, so an open data view is updated but not raised, and a
    // closed one stays closed.
    hooks_.on_refresh_calibration_view = [this] {
        if (calibration_->info && calibration_->info->isVisible()) ViewCalibrationData1Click(false);
    };

    const auto action = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };
    // A missing action is skipped. Each action that is found is enabled and then connected.
    const auto on = [this](QAction* a, const std::function<void()>& handler) {
        if (!a) return;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, handler);
    };
    if (c.first && c.mid && c.on && c.ok) on(action("Calibrate1"), [this] { Calibrate1Click(); });
    if (c.adjust) on(action("UserAdj1"), [this] { UserAdj1Click(); });
    if (c.info) on(action("ViewCalibrationData1"), [this] { ViewCalibrationData1Click(true); });
    // Without all four guiding windows no button is wired, but the adjust and view commands
    // connected above still work.
    if (!(c.first && c.mid && c.on && c.ok)) return;

    // "Next": the settings for the sweep; "Factory Setting": the shipped table back.
    connect(c.first->next, &QPushButton::clicked, this, [this, &c] {
        // The middle window is shown before the first one closes. If prepare() fails, the middle
        // window is hidden again and the first one stays closed.
        c.mid->show();
        c.first->close();
        if (!c.procedure->prepare()) c.mid->hide();
    });
    connect(c.first->abort, &QPushButton::clicked, this, [this, &c] {
        c.procedure->abort();
        show();
        c.first->close();
    });
    // If factory recovery fails, the message is shown and the application exits with code 0. The
    // return keeps the rest of the handler from running after exit is requested.
    connect(c.first->factory, &QPushButton::clicked, this, [this, &c] {
        if (!orv::calibration::factory_recovery(ctx_)) {
            show_message_box(orv::calibration::kFactoryRecoveryMessage, orv::calibration::kFactoryRecoveryCaption);
            QApplication::exit(0);
            return;
        }
        show();
        c.procedure->abort();
        c.first->close();
    });
    // The bar is reset and shown before begin(), so progress reported during begin() lands on a
    // visible window. The watchdog starts only if begin() succeeds, and the middle window closes
    // in either case.
    connect(c.mid->begin, &QPushButton::clicked, this, [&c] {
        c.on->set_remaining(orv::calibration::kProgressStart);
        c.on->show();
        if (c.procedure->begin()) c.watchdog->start();
        c.mid->close();
    });
    connect(c.mid->abort, &QPushButton::clicked, this, [this, &c] {
        show();
        c.procedure->abort();
        c.mid->close();
    });
    // The watchdog is stopped before abort(), so no tick reaches a procedure that has been
    // aborted.
    connect(c.on->abort, &QPushButton::clicked, this, [this, &c] {
        c.watchdog->stop();
        c.procedure->abort();
        show();
        c.on->close();
    });
}

void TMainForm::Calibrate1Click() {
    CalibrationLinks& c = *calibration_;
    const orv::RunMode m = ctx_.current_settings.run_mode;
    // Any other run mode ignores the command.
    if (m != orv::RunMode::Auto && m != orv::RunMode::Normal && m != orv::RunMode::Single) return;
    // The player cannot be open in these run modes; a recording is closed with its files.
    StopREC1Click();
    // A second click while a run is active, or while the first window is open, is ignored so a
    // calibration cannot be started twice.
    if (c.procedure->running() || c.first->isVisible()) return;
    // Started hides the main window and opens the first guiding window. NoInstrument shows an
    // error, but only if the main window has a general error form. Every other result does
    // nothing.
    switch (c.procedure->start()) {
    case orv::calibration::AutoCalibration::StartResult::Started:
        hide();
        c.first->show();
        break;
    case orv::calibration::AutoCalibration::StartResult::NoInstrument:
        if (general_error_) orv::ui::show_general_error(*general_error_, tr("No Device Connected ."), this);
        break;
    default: break;
    }
}

void TMainForm::UserAdj1Click() {
    CalibrationLinks& c = *calibration_;
    // If "uadj.vit" cannot be read, the setup error is shown and the application exits.
    if (!c.adjust->load()) {
        show_message_box(orv::kSetupOpenErrorMessage, orv::kSetupErrorCaption);
        QApplication::exit(0);
        return;
    }
    // The labels are refreshed only when the adjustment is accepted.
    if (c.adjust->exec() == QDialog::Accepted) refresh_labels();
}

void TMainForm::ViewCalibrationData1Click(bool from_menu) {
    TCali_info_form& v = *calibration_->info;
    // Without device information, the default heading and "no device" are shown. With it,
    // cal_file_loaded chooses between the current-device texts and the default ones.
    if (!scope_->info_received) {
        v.Label1->setText(tr("Default Calibration Data :"));
        v.Label2->setText(tr("No Device Connected ."));
        v.Label3->clear();
    } else {
        v.Label1->setText(scope_->cal_file_loaded ? tr("Current Device Calibration Data :")
                                                  : tr("Default Calibration Data :"));
        v.Label2->setText(scope_->cal_file_loaded ? tr("Current Device Calibration OK.")
                                                  : tr("Current Device Need  Re-Calibration ."));
        v.Label3->setText(about_ ? about_->product_line() : QString());
    }
    // The statistics are recomputed from the context every time, whether or not a device is
    // connected.
    const auto lines = orv::calibration::statistics_lines(orv::calibration::run_calibration_analysis(ctx_));
    // This order follows the stats labels: x goes to Label4, d1 to Label6, d2 to Label7, px to
    // Label8 and zx to Label9.
    const std::string* texts[] = {&lines.x, &lines.d1, &lines.d2, &lines.px, &lines.zx};
    for (std::size_t i = 0; i < v.stats.size(); ++i) {
        v.stats[i]->setText(QString::fromStdString(*texts[i]));
        v.stats[i]->show();
    }
    // A refresh from the hook only rewrites the labels and never changes whether the window is
    // visible.
    if (from_menu) {
        v.show();
        v.raise();
    }
}

} // namespace orv::ui
