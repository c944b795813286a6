// SPDX-License-Identifier: MIT
#include "ui/statistics/statistics_links.h"

#include "core/panel/panel_controller.h"
#include "core/panel/statistics_feeder.h"
#include "core/scope/acquisition.h"
#include "ui/main_window/main_form.h"
#include "ui/analysis/analysis_links.h"
#include "ui/recorder/recorder_links.h"
#include "ui/statistics/statistics_table.h"
#include "ui/statistics/log_form.h"
#include "ui/statistics/trend_form.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

namespace orv::ui {

// The feeder is built on the main form's scope and panel, and the setup is read from the program
// folder. The trend then starts, so its clock and axis are set before the first frame arrives.
StatisticsLinks::StatisticsLinks(TMainForm& form)
    : QObject(&form), form_(form),
      feeder_(std::make_unique<orv::panel::StatisticsFeeder>(form.scope(), form.panel())),
      setup_(orv::read_statistics_setup(form.context().program_folder)) {
    // The feeder calls back here each time it resets its statistics. It passes the changed
    // settings groups and a channel number, where a negative channel means a full reset.
    feeder_->on_reset = [this](orv::panel::Change groups, int channel) { on_reset(groups, channel); };
    restart_trend();
}

// log_form was created without a Qt parent, so it is deleted here along with trend_form. The log
// file is closed last, after the windows that read it are gone.
StatisticsLinks::~StatisticsLinks() {
    delete trend_form;
    delete log_form;
    log_.close();
}

void StatisticsLinks::show_trend() {
    // Does nothing until attach_statistics has created the window.
    if (!trend_form) return;
    trend_form->show();
    trend_form->raise();
}

const orv::MeasurementStatistics& StatisticsLinks::statistics() { return feeder_->statistics(); }

void StatisticsLinks::after_tick() {
    // Only a frame the feeder reports as counted goes on to the trend and the log. Otherwise
    // nothing is emitted.
    if (feeder_->feed_display()) take_counted_frame();
}

bool StatisticsLinks::feed(uint64_t serial, const orv::StatValues& values) {
    // Takes the same path as after_tick for values measured elsewhere. When the feeder refuses the
    // frame, false is returned and the trend and log stay untouched.
    if (!feeder_->feed(serial, values)) return false;
    take_counted_frame();
    return true;
}

void StatisticsLinks::take_counted_frame() {
    const orv::MeasurementStatistics& s = feeder_->statistics();
    // Each item's current value is copied into values_. The trend point and the log line are both
    // built from this one array, so they describe the same frame.
    for (int i = 0; i < orv::kStatItems; ++i) values_[static_cast<std::size_t>(i)] = s.item(i).current();
    trend_.add(trend_position(), values_);
    if (log_.is_open()) {
        // A failed write stops the log, which emits logging_changed(false). The log dialog then
        // shows the log's error message.
        if (log_.add_frame(orv::files::LogClock::now(), values_)) {
            ++logged_frames_;
            show_log_status();
        } else {
            stop_log();
        }
    }
    // Emitted last, so listeners see a trend and log that already hold this frame.
    emit counted();
}

void StatisticsLinks::reset() { feeder_->reset(); }

void StatisticsLinks::on_reset(orv::panel::Change groups, int channel) {
    // While logging, each reset is written to the log with its cause and the new settings. If that
    // write fails, the log is stopped.
    if (log_.is_open()) {
        const orv::ScopeContext& ctx = form_.context();
        if (!log_.settings_changed(orv::files::LogClock::now(), orv::panel::reset_cause(groups, channel),
                                   orv::files::describe_settings(ctx.current_settings, ctx.user_prefs)))
            stop_log();
    }
    // Only a full reset (negative channel) restarts the trend. A single channel's reset keeps the
    // trend's points.
    if (channel < 0) restart_trend();
    emit was_reset();
}

void StatisticsLinks::restart_trend() {
    trend_.clear();
    trend_start_ = std::chrono::steady_clock::now();
    // The axis is chosen only here, at construction and on a full reset. A change of run mode
    // therefore reaches the trend at the next full reset. Playback counts frames; any other mode
    // counts seconds.
    axis_ = form_.context().current_settings.run_mode == orv::RunMode::Playback ? TrendAxis::Frames
                                                                                 : TrendAxis::Seconds;
}

// On the seconds axis, the position is the time since restart_trend, so a frame 2.5 s later lands
// at 2.5. On the frames axis with no recorder, the position is the point count plus one, which
// puts the first point at 1. A standard record gives its recorded time, e.g. 1500 ms becomes 1.5.
// Any other playback gives the player's position plus one.
double StatisticsLinks::trend_position() {
    if (axis_ == TrendAxis::Frames) {
        // A set stores no times: the frame number, or for a standard real-time record, whose
        // frames follow each other, the time recorded up to the end of the frame.
        const RecorderLinks* r = form_.recorder();
        if (!r) return static_cast<double>(trend_.size() + 1);
        // Records which unit the frame positions use, for trend_recorded_seconds.
        recorded_seconds_ = r->play.standard_frame();
        return r->play.standard_frame() ? r->play.recorded_ms() / 1000.0 : r->play.player().position() + 1.0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - trend_start_).count();
}

void StatisticsLinks::set_panel_statistics(bool on) {
    // Returning when nothing changed ends the loop this call starts: setChecked on the menu action
    // fires toggled, which calls back here with the same value.
    if (setup_.panel == on) return;
    setup_.panel = on;
    save_setup();
    if (statistics_item) statistics_item->setChecked(on);
    if (table) {
        // The blocker keeps the switch's toggled signal from calling back while the switch is set.
        const QSignalBlocker block(table->switch_box());
        table->switch_box()->setChecked(true); // shown only while on
        table->show_statistics(statistics());
    }
    form_.measurepanelResize();
}

void StatisticsLinks::save_setup() { orv::save_statistics_setup(form_.context().program_folder, setup_); }

// Stopping first means every start opens a fresh file with a frame count of zero. If the open
// fails, false is returned without any signal, and the reason stays in the log's error.
bool StatisticsLinks::start_log(const std::string& path, std::span<const int> items, double interval_s) {
    stop_log();
    const orv::ScopeContext& ctx = form_.context();
    if (!log_.open(path, items, interval_s, orv::files::LogClock::now(),
                   orv::files::describe_settings(ctx.current_settings, ctx.user_prefs)))
        return false;
    logged_frames_ = 0;
    show_log_status();
    emit logging_changed(true);
    return true;
}

void StatisticsLinks::stop_log() {
    // Stopping with no log open does nothing. This way the dialog, the status bar button and a
    // failed write can all call stop, and logging_changed(false) is emitted only once.
    if (!log_.is_open()) return;
    log_.close();
    show_log_status();
    emit logging_changed(false);
}

void StatisticsLinks::show_log_status() {
    // Does nothing until attach_statistics has made the label. The whole status bar is visible
    // only while a log runs.
    if (!log_status) return;
    const bool on = log_.is_open();
    if (on) log_status->setText(tr("Logging measurements: %1 frames").arg(logged_frames_));
    log_status->setVisible(on);
    if (log_stop) log_stop->setVisible(on);
    form_.statusBar()->setVisible(on);
}

StatisticsLinks* attach_statistics(TMainForm& form) {
    // The links are registered with the form before anything else is built. Each menu entry is
    // added only when its menu is found by object name.
    auto* s = new StatisticsLinks(form);
    form.set_statistics(s);

    QMenu* view = form.findChild<QMenu*>(QStringLiteral("View1"));
    if (view) {
        view->addSeparator();
        s->statistics_item = view->addAction(StatisticsLinks::tr("Measurement &Statistics"));
        s->statistics_item->setObjectName(QStringLiteral("MeasurementStatistics1"));
        s->statistics_item->setCheckable(true);
        s->statistics_item->setChecked(s->panel_statistics());
        QObject::connect(s->statistics_item, &QAction::toggled, s, [s](bool on) { s->set_panel_statistics(on); });
        QAction* reset = view->addAction(StatisticsLinks::tr("&Reset Statistics"));
        reset->setObjectName(QStringLiteral("ResetStatistics1"));
        QObject::connect(reset, &QAction::triggered, s, [s] { s->reset(); });
        QAction* trend = view->addAction(StatisticsLinks::tr("Measurement &Trend..."));
        trend->setObjectName(QStringLiteral("MeasurementTrend1"));
        QObject::connect(trend, &QAction::triggered, s, [s] { s->show_trend(); });
    }
    s->trend_form = new TTrendForm(form, *s);

    // The log: its window from the Tools menu, and while it runs a line in the status bar with a
    // way to stop it.
    s->log_form = new TLogForm(form, *s);
    if (QMenu* tools = form.findChild<QMenu*>(QStringLiteral("Tools1"))) {
        tools->addSeparator();
        s->log_item = tools->addAction(StatisticsLinks::tr("Lo&g Measurements..."));
        s->log_item->setObjectName(QStringLiteral("LogMeasurements1"));
        QObject::connect(s->log_item, &QAction::triggered, s, [s] {
            s->log_form->show();
            s->log_form->raise();
        });
    }
    // The label and the Stop button belong to the main form and live in its status bar, with Stop
    // as a permanent widget. show_log_status hides both at once, since no log is open yet.
    s->log_status = new QLabel(&form);
    s->log_status->setObjectName(QStringLiteral("log_status_bar"));
    s->log_stop = new QPushButton(StatisticsLinks::tr("Stop Log"), &form);
    s->log_stop->setObjectName(QStringLiteral("log_stop_bar"));
    form.statusBar()->addWidget(s->log_status, 1);
    form.statusBar()->addPermanentWidget(s->log_stop);
    QObject::connect(s->log_stop, &QPushButton::clicked, s, [s] { s->stop_log(); });
    s->show_log_status();

    // The panel's rows, in its font, over the read-outs while the switch is on.
    if (auto* panel = form.findChild<QWidget*>(QStringLiteral("measurepanel"))) {
        // The table is a child of the measure panel and stays hidden until statistics are switched
        // on. It copies the font of the first read-out label when that label exists.
        auto* table = new StatisticsTable(panel);
        s->table = table;
        if (auto* first = form.findChild<QLabel*>(QStringLiteral("mrl_0"))) table->setFont(first->font());
        table->hide();
        if (AnalysisLinks* a = form.analysis()) {
            // Events for the table pass through the analysis links' event filter first.
            table->installEventFilter(a);
            // The read-outs' pop-up menu switches the rows on.
            if (a->label_menu) {
                a->label_menu->addSeparator();
                QAction* item = a->label_menu->addAction(StatisticsLinks::tr("Statistics"));
                item->setObjectName(QStringLiteral("PanelStatistics1"));
                item->setCheckable(true);
                // The check mark is refreshed each time the menu opens, because the setting can
                // also change from the View menu or the switch.
                QObject::connect(a->label_menu, &QMenu::aboutToShow, item,
                                 [s, item] { item->setChecked(s->panel_statistics()); });
                QObject::connect(item, &QAction::triggered, s, [s](bool on) { s->set_panel_statistics(on); });
            }
        }
        QObject::connect(table->switch_box(), &QCheckBox::toggled, s, [s](bool on) { s->set_panel_statistics(on); });
        QObject::connect(table->reset_button(), &QPushButton::clicked, s, [s] { s->reset(); });
        QObject::connect(table->trend_button(), &QPushButton::clicked, s, [s] { s->show_trend(); });
        // The table is refilled only while visible, which saves formatting text for a hidden
        // table. Both counting and resets trigger the refill.
        const auto refresh = [s, table] {
            if (table->isVisible()) table->show_statistics(s->statistics());
        };
        QObject::connect(s, &StatisticsLinks::counted, table, refresh);
        QObject::connect(s, &StatisticsLinks::was_reset, table, refresh);
        // The first fill gives the rows texts before any frame is counted.
        table->show_statistics(s->statistics());
        form.measurepanelResize();
    }
    return s;
}

} // namespace orv::ui
