// SPDX-License-Identifier: MIT
// The remote commands' control port in the window: the actions go to the window's panel
// controller, which redraws the panel as for a hand on it, with the trigger marker anchored in
// the trace view. What only the window holds (the channel check boxes, the scroll bar, the
// placement slider, the picture) is set on its widgets.
#pragma once

#include "core/remote/engine_control.h"

namespace orv::ui {

class TMainForm;

class UiControlPort : public orv::remote::EngineControl {
public:
    explicit UiControlPort(TMainForm& form);

    void set_channel_shown(int channel, bool shown) override;
    bool channel_shown(int channel) const override;
    void set_trigger_percent(int percent) override;
    void set_view_position(int timebar_position) override;
    bool start_autoset() override;
    std::vector<uint8_t> trace_image(orv::remote::ImageFormat format) override;

protected:
    int view_width() const override;

private:
    TMainForm& form_;
};

} // namespace orv::ui
