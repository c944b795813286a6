// SPDX-License-Identifier: MIT
// The control port of the headless engine (orv5800-cli serve, tests): each action writes
// CurrentSettings and sends them the way the front-panel handler of the same control does, and
// tells the engine's UiPort to redraw the knobs and labels. Without a window there is no trace
// marker column: a live time-base change keeps the trigger percentage, a held one zooms it
// about the view centre.
#pragma once

#include "core/remote/control_port.h"

namespace orv {
class Scope;
}

namespace orv::remote {

class EngineControl : public ControlPort {
public:
    explicit EngineControl(Scope& scope) : scope_(scope) {}

    void press_run_button(RunMode mode) override;
    void set_volt_div(int channel, int index) override;
    void set_position(int channel, int counts) override;
    void set_coupling(int channel, int coupling) override;
    void set_probe(int channel, int probe_code) override;
    void set_channel_shown(int channel, bool shown) override;
    bool channel_shown(int channel) const override;
    void set_trigger_source(int source) override;
    void set_trigger_edge(uint8_t edge) override;
    void set_trigger_level(int counts) override;
    void set_trigger_percent(int percent) override;
    void set_time_base(int index) override;
    void set_view_position(int timebar_position) override;
    void reset_settings() override;
    std::vector<uint8_t> trace_image(ImageFormat) override { return {}; }

protected:
    Scope& scope() { return scope_; }

private:
    // Derived values, then the changed groups to the instrument (reconnect on a failed write).
    void send();

    Scope& scope_;
};

} // namespace orv::remote
