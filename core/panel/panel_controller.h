// SPDX-License-Identifier: MIT
// The front panel's rules in one place: the run buttons, volts/div, positions, coupling, probe,
// trigger source, edge, level and placement, the time base and the reset to defaults. Each action
// writes CurrentSettings, sends what changed to the instrument (reconnecting when a write fails),
// asks the UiPort to redraw what shows it and tells the listeners which groups changed.
//
// The window's handlers, the remote-control port (headless or through the window), frequency
// tracking, the mode restore and the standard DAQ start all act through here, on the thread that
// owns the engine. What depends on the picture (its width, for the trigger marker's column) comes
// in as an argument: the window passes its trace view's, a headless caller its own picture's.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/panel/settings_change.h"
#include "core/scope/torv.h"

namespace orv {
class Scope;
struct TrackingDecision;
} // namespace orv

namespace orv::panel {

// Whether the time-base knob of `device_model` offers `time_base`: the slower models have no
// 20 ns (model 2) or 20 and 50 ns (models 3 and 4) range.
bool time_base_offered(int time_base, int device_model);

class PanelController {
public:
    using Listener = std::function<void(Change)>;

    explicit PanelController(Scope& scope) : scope_(scope) {}
    PanelController(const PanelController&) = delete;
    PanelController& operator=(const PanelController&) = delete;

    // Listeners are told after each action that changed something; the token removes one.
    int add_listener(Listener listener);
    void remove_listener(int token);
    // For writers outside these actions (a mode restore, a playback, a connection). A notice of
    // anything but a probe also starts the engine's average anew (Scope::restart_average).
    void notify(Change changed);

    // The window's player: HOLD during a playback pauses it, another run button closes it first.
    // Without them (headless) a playback is the player's to end and the buttons do nothing.
    std::function<void()> playback_hold;
    std::function<void()> close_playback;

    // Hold, Auto, Normal, Single (and Demo): a live mode re-anchors the trigger marker where it is
    // drawn, clears the traces and re-arms Single.
    void press_run_button(RunMode mode, int view_width);
    void set_volt_div(int channel, int index);
    void set_position(int channel, int counts); // clamped to -126..126
    void set_coupling(int channel, int coupling);
    void set_probe(int channel, int probe_code);
    void set_trigger_source(int source);
    void set_trigger_edge(uint8_t edge);
    void set_trigger_level(int counts); // clamped to -126..126
    // The trigger's place across the view, in percent (placement buttons, slider, marker drag).
    void place_trigger(double percent);
    // False when the model's knob does not offer `index` or it is the time base already. A live
    // mode keeps the marker on its drawn column (the first change centres it), Hold zooms the
    // held frame about the view's centre.
    bool set_time_base(int index, int view_width);
    // The settings of a fresh connection, sent and shown.
    void reset_to_defaults();
    // Frequency tracking's step: the time base and position it decided, as the knobs set them.
    bool follow_tracking(const TrackingDecision& decision, int view_width);

    // The first time-base change in a live mode centres the marker; the logic rate knob shares it.
    bool take_marker_reset() { return std::exchange(marker_reset_, false); }

private:
    class Action;
    void send_all();

    Scope& scope_;
    bool marker_reset_ = true;
    std::vector<std::pair<int, Listener>> listeners_;
    int next_token_ = 0;
};

} // namespace orv::panel
