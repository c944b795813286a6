// SPDX-License-Identifier: MIT
// The remote commands' actions, handed to the front panel's controller: the remote port follows
// the same rules as a hand on the panel. The trigger marker is anchored in a picture
// `view_width()` pixels wide: the window's trace view, or headless the picture the serve command
// draws.
#pragma once

#include <memory>

#include "core/remote/control_port.h"

namespace orv {
class Scope;
}
namespace orv::panel {
class Autoset;
class PanelController;
} // namespace orv::panel

namespace orv::remote {

class EngineControl : public ControlPort {
public:
    // The width of the picture `orv5800-cli serve` draws.
    static constexpr int kHeadlessViewWidth = 1001;

    // Acts through `panel` and `autoset`, which outlive this port.
    EngineControl(Scope& scope, panel::PanelController& panel, panel::Autoset& autoset);
    // A port with a controller and an Autoset of its own (a headless engine with no other front
    // end), whose owner ticks autoset() after each engine tick.
    explicit EngineControl(Scope& scope);
    ~EngineControl() override;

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
    bool start_autoset() override;
    bool autoset_running() const override;
    std::vector<uint8_t> trace_image(ImageFormat) override { return {}; }

    panel::PanelController& panel() { return panel_; }
    panel::Autoset& autoset() { return autoset_; }

protected:
    Scope& scope() { return scope_; }
    virtual int view_width() const { return kHeadlessViewWidth; }

private:
    Scope& scope_;
    std::unique_ptr<panel::PanelController> own_panel_;
    panel::PanelController& panel_;
    std::unique_ptr<panel::Autoset> own_autoset_;
    panel::Autoset& autoset_;
};

} // namespace orv::remote
