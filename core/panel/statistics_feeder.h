// SPDX-License-Identifier: MIT
// Feeds the measurement statistics with each whole frame once, and resets them when what a
// measurement means changes. Main thread (the thread that owns the engine) only.
//
// Counted: a frame the engine numbers as whole (Scope::frame_serial), once. A streamed frame
// committed again and again while it grows has no number until it is complete; a held frame
// handed to the measurement pass on every dispatch keeps its number. Frames that were whole
// before a reset by the settings or the button are not counted after it (a job the window's
// worker is still measuring, the frame held on display).
//
// Reset: the panel controller's notice of a range, probe, coupling, time-base or instrument
// change, the run mode going into or out of Playback (also when a player sets it directly: seen
// at the next frame or read, so a playback's start resets too), a channel shown or hidden (that
// channel's items; the shown state is the engine's ControlValues, seen at the next frame or
// read), and reset().
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/analysis/measurement_statistics.h"
#include "core/panel/settings_change.h"
#include "core/scope/torv.h"

namespace orv {
class Scope;
}

namespace orv::panel {

class PanelController;

// The notice groups that change what a measurement means.
inline constexpr Change kStatisticsResetGroups =
    Change::Range | Change::Probe | Change::Coupling | Change::TimeBase | Change::Instrument;

// What caused a reset in a log's words: "range, time base", "A shown or hidden", or "reset" for
// the user's reset.
std::string reset_cause(Change groups, int channel);

class StatisticsFeeder {
public:
    // Listens to `panel` until destroyed; both outlive the feeder.
    StatisticsFeeder(Scope& scope, PanelController& panel);
    ~StatisticsFeeder();
    StatisticsFeeder(const StatisticsFeeder&) = delete;
    StatisticsFeeder& operator=(const StatisticsFeeder&) = delete;

    // The values a measurement pass took from the frame numbered `serial` (its job's
    // frame_serial). True when they were counted.
    bool feed(uint64_t serial, const StatValues& values);
    // The frame on display, measured here with its frame settings (a headless engine, after each
    // tick). True when it was counted.
    bool feed_display();
    // The user's reset (a button, :MEASure:STATistics:RESet).
    void reset();

    // The statistics, after the changes seen so far.
    const MeasurementStatistics& statistics();

    // Told after each reset: the groups that caused it (None for reset() and a channel), and the
    // channel whose items alone were reset, or -1 for all.
    std::function<void(Change groups, int channel)> on_reset;

private:
    // A notice's groups (None when asked otherwise), and the run mode and the channels' shown
    // state compared with the last seen.
    void observe(Change groups);
    void reset_all(Change groups, bool drop_shown_frames);

    Scope& scope_;
    PanelController& panel_;
    int listener_ = -1;
    MeasurementStatistics stats_;
    uint64_t floor_ = 0; // serials up to this one are counted or skipped
    RunMode mode_;
    std::array<bool, 2> shown_{};
    MeasureResult measure_;
    StatValues values_{};
};

} // namespace orv::panel
