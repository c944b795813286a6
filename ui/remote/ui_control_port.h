// SPDX-License-Identifier: MIT
// The remote commands' control port in the window: each action presses the main window's own
// control (list entry, button, knob, check box, scroll bar, placement slider), so the panel shows
// what a script set and the instrument is sent exactly what the control sends.
#pragma once

#include "core/remote/engine_control.h"

namespace orv::ui {

class TMainForm;

class UiControlPort : public orv::remote::EngineControl {
public:
    explicit UiControlPort(TMainForm& form);

    void press_run_button(orv::RunMode mode) override;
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
    std::vector<uint8_t> trace_image(orv::remote::ImageFormat format) override;

private:
    TMainForm& form_;
};

} // namespace orv::ui
