// SPDX-License-Identifier: MIT
#include "core/remote/engine_control.h"

#include "core/panel/autoset.h"
#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"

namespace orv::remote {

// Forwards each remote action to a panel::PanelController and a panel::Autoset, so a remote
// command follows the same path as a hand on the panel. Only the shown flags and the view position
// go straight to the Scope. The run button, the time base and Autoset also receive view_width(),
// the width of the picture the trigger marker is anchored in; a derived class may override it.
EngineControl::EngineControl(Scope& scope, panel::PanelController& panel, panel::Autoset& autoset)
    : scope_(scope), panel_(panel), autoset_(autoset) {}

// The members are declared in the order scope_, own_panel_, panel_, own_autoset_, autoset_. Each
// owned object therefore exists before its reference is bound, and the Autoset is built with the
// controller it acts through.
EngineControl::EngineControl(Scope& scope)
    : scope_(scope), own_panel_(std::make_unique<panel::PanelController>(scope)), panel_(*own_panel_),
      own_autoset_(std::make_unique<panel::Autoset>(scope, panel_)), autoset_(*own_autoset_) {}

EngineControl::~EngineControl() = default;

void EngineControl::press_run_button(RunMode mode) { panel_.press_run_button(mode, view_width()); }
void EngineControl::set_volt_div(int channel, int index) { panel_.set_volt_div(channel, index); }
void EngineControl::set_position(int channel, int counts) { panel_.set_position(channel, counts); }
void EngineControl::set_coupling(int channel, int coupling) { panel_.set_coupling(channel, coupling); }
void EngineControl::set_probe(int channel, int probe_code) { panel_.set_probe(channel, probe_code); }

// The flag is written directly, without the controller; any channel other than 0 selects B.
void EngineControl::set_channel_shown(int channel, bool shown) {
    (channel == 0 ? scope_.controls.show_a : scope_.controls.show_b) = shown;
}

bool EngineControl::channel_shown(int channel) const {
    return channel == 0 ? scope_.controls.show_a : scope_.controls.show_b;
}

void EngineControl::set_trigger_source(int source) { panel_.set_trigger_source(source); }
void EngineControl::set_trigger_edge(uint8_t edge) { panel_.set_trigger_edge(edge); }
void EngineControl::set_trigger_level(int counts) { panel_.set_trigger_level(counts); }
void EngineControl::set_trigger_percent(int percent) { panel_.place_trigger(percent); }
void EngineControl::set_time_base(int index) { panel_.set_time_base(index, view_width()); }
void EngineControl::set_view_position(int timebar_position) { scope_.set_timebar_position(timebar_position); }
void EngineControl::reset_settings() { panel_.reset_to_defaults(); }
bool EngineControl::start_autoset() { return autoset_.start(view_width()); }
bool EngineControl::autoset_running() const { return autoset_.running(); }

} // namespace orv::remote
