// SPDX-License-Identifier: MIT
// The window's measurement statistics: one accumulator fed with each whole frame on display after
// the engine's tick, the trend of the same values, the measurement log, and what the main window
// keeps of their panel rows and windows. Main thread only.
#pragma once

#include <QObject>

#include <chrono>
#include <memory>

#include "core/analysis/measurement_statistics.h"
#include "core/analysis/statistics_setup.h"
#include "core/analysis/trend.h"
#include "core/files/measurement_log.h"
#include "core/panel/settings_change.h"

class QAction;
class QLabel;
class QPushButton;

namespace orv::panel {
class StatisticsFeeder;
}

namespace orv::ui {

class TMainForm;
class StatisticsTable;
class TTrendForm;
class TLogForm;

// What a trend's positions are.
enum class TrendAxis { Seconds, Frames };

class StatisticsLinks : public QObject {
    Q_OBJECT
public:
    explicit StatisticsLinks(TMainForm& form);
    ~StatisticsLinks() override;

    orv::panel::StatisticsFeeder& feeder() { return *feeder_; }
    const orv::MeasurementStatistics& statistics();
    // After each engine tick: the frame on display, counted once, into the trend and the log.
    void after_tick();
    // The values a measurement pass took from the frame numbered `serial`, the same way.
    bool feed(uint64_t serial, const orv::StatValues& values);
    // The "Reset" button and the menu's "Reset Statistics".
    void reset();
    // "Measurement Trend..." (the menu, the panel's "Trend..." button).
    void show_trend();

    // The panel's "Statistics" switch, stored in its setup file at once.
    void set_panel_statistics(bool on);
    bool panel_statistics() const { return setup_.panel; }
    orv::StatisticsSetup& setup() { return setup_; }
    void save_setup();

    const orv::TrendStore& trend() const { return trend_; }
    TrendAxis trend_axis() const { return axis_; }
    // True when the frames of a played-back standard record give the positions in seconds.
    bool trend_recorded_seconds() const { return recorded_seconds_; }

    // The log ("Log Measurements..."): false with the reason in the log's error when it cannot
    // start.
    bool start_log(const std::string& path, std::span<const int> items, double interval_s);
    void stop_log();
    // The status bar's line: shown with the frame count while logging, hidden otherwise.
    void show_log_status();
    bool logging() const { return log_.is_open(); }
    const orv::files::MeasurementLog& log() const { return log_; }

    StatisticsTable* table = nullptr;
    bool labels_hidden = false; // the panel's read-outs, hidden by the rows
    TTrendForm* trend_form = nullptr;
    TLogForm* log_form = nullptr;
    QAction* statistics_item = nullptr; // View > "Measurement Statistics"
    QAction* log_item = nullptr;        // Tools > "Log Measurements..."
    QLabel* log_status = nullptr;       // the status bar's text while logging
    QPushButton* log_stop = nullptr;

signals:
    // A frame was counted (after the trend and the log took it).
    void counted();
    // The statistics were reset (the trend too, unless only a channel's items were).
    void was_reset();
    void logging_changed(bool on);

private:
    void on_reset(orv::panel::Change groups, int channel);
    void take_counted_frame();
    void restart_trend();
    double trend_position();

    TMainForm& form_;
    std::unique_ptr<orv::panel::StatisticsFeeder> feeder_;
    orv::StatisticsSetup setup_;
    orv::TrendStore trend_;
    TrendAxis axis_ = TrendAxis::Seconds;
    bool recorded_seconds_ = false;
    std::chrono::steady_clock::time_point trend_start_{};
    orv::StatValues values_{};
    orv::files::MeasurementLog log_;
    uint64_t logged_frames_ = 0;
};

// Creates the statistics subsystem of `form`: its menu items, the panel rows, the trend and log
// windows (hidden). Before attach_remote, whose port answers from it.
StatisticsLinks* attach_statistics(TMainForm& form);

} // namespace orv::ui
