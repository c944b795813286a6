// SPDX-License-Identifier: MIT
// What a remote command may do to the instrument: the same actions a user's knob, button or list
// performs. The window implements it by pressing its own controls, so the panel follows a
// script; the headless engine implements it in engine_control.h. Called on the thread that owns
// the engine, between ticks.
#pragma once

#include <cstdint>
#include <vector>

#include "core/scope/torv.h"

namespace orv::remote {

enum class ImageFormat { Png, Jpg };

class ControlPort {
public:
    virtual ~ControlPort() = default;

    // The run buttons: Hold, Auto, Normal or Single.
    virtual void press_run_button(RunMode mode) = 0;
    // Channel 0 is A, 1 is B. Values are already checked against what the control offers.
    virtual void set_volt_div(int channel, int index) = 0;  // never the unused index 7
    virtual void set_position(int channel, int counts) = 0; // -126..126
    virtual void set_coupling(int channel, int coupling) = 0;
    virtual void set_probe(int channel, int probe_code) = 0; // 0 x1, 1 x10, 2 x100
    virtual void set_channel_shown(int channel, bool shown) = 0;
    virtual bool channel_shown(int channel) const = 0;
    virtual void set_trigger_source(int source) = 0;
    virtual void set_trigger_edge(uint8_t edge) = 0;
    virtual void set_trigger_level(int counts) = 0;       // -126..126
    virtual void set_trigger_percent(int percent) = 0;    // 10..90, as the placement slider
    virtual void set_time_base(int index) = 0;            // one the model's knob accepts
    virtual void set_view_position(int timebar_position) = 0;
    // The settings of a fresh connection (reset_scope_defaults), sent and shown.
    virtual void reset_settings() = 0;
    // Autoset, as its key starts it; false when it cannot run now (logic mode, no instrument,
    // Demo). It goes on with the engine's ticks.
    virtual bool start_autoset() = 0;
    virtual bool autoset_running() const = 0;
    // The trace picture as shown, encoded; empty when this front end cannot make it.
    virtual std::vector<uint8_t> trace_image(ImageFormat format) = 0;
};

} // namespace orv::remote
