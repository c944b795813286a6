// SPDX-License-Identifier: MIT
#include "ui/remote/ui_control_port.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "core/remote/command_layer.h"
#include "core/scope/acquisition.h"
#include "render/jpeg_picture.h"
#include "ui/front_panel/front_panel.h"
#include "ui/shared/knob_widget.h"
#include "ui/main_window/main_form.h"
#include "ui/front_panel/set_trig_x_loc_form.h"

namespace orv::ui {
namespace {

constexpr int kPositionOffset = 126;

// Selects a list entry as the user's choice would, then runs the list's change handler.
template <class Handler>
void choose(QComboBox* list, int row, Handler handler) {
    if (!list || row < 0 || row >= list->count()) return;
    {
        const QSignalBlocker block(list);
        list->setCurrentIndex(row);
    }
    handler();
}

} // namespace

UiControlPort::UiControlPort(TMainForm& form) : EngineControl(form.scope()), form_(form) {}

void UiControlPort::press_run_button(orv::RunMode mode) { form_.sp_control0Click(static_cast<int>(mode)); }

void UiControlPort::set_volt_div(int channel, int index) {
    FrontPanel* fp = form_.front_panel();
    QComboBox* list = channel == 0 ? fp->a_div_cb : fp->b_div_cb;
    const auto& order = orv::remote::kVoltDivChoices; // the list's own order
    const auto* it = std::find(order.begin(), order.end(), index);
    if (it == order.end()) return;
    choose(list, static_cast<int>(it - order.begin()),
           [&] { channel == 0 ? form_.a_div_cbChange() : form_.b_div_cbChange(); });
}

void UiControlPort::set_position(int channel, int counts) {
    FrontPanel* fp = form_.front_panel();
    choose(channel == 0 ? fp->a_pos_cb : fp->b_pos_cb, counts + kPositionOffset,
           [&] { channel == 0 ? form_.a_pos_cbChange() : form_.b_pos_cbChange(); });
}

void UiControlPort::set_coupling(int channel, int coupling) {
    FrontPanel* fp = form_.front_panel();
    // The buttons are DC, GND, AC: their order is the coupling code.
    auto& buttons = channel == 0 ? fp->a_couple : fp->b_couple;
    if (coupling >= 0 && coupling < 3) buttons[static_cast<std::size_t>(coupling)]->click();
}

void UiControlPort::set_probe(int channel, int probe_code) {
    orv::UserPrefs& p = form_.context().user_prefs;
    (channel == 0 ? p.probe_a : p.probe_b) = static_cast<int16_t>(probe_code);
    form_.apply_probe_settings();
}

void UiControlPort::set_channel_shown(int channel, bool shown) {
    auto* box = form_.findChild<QCheckBox*>(channel == 0 ? QStringLiteral("CheckBox1") : QStringLiteral("CheckBox2"));
    if (box) box->setChecked(shown);
}

bool UiControlPort::channel_shown(int channel) const {
    auto* box = form_.findChild<QCheckBox*>(channel == 0 ? QStringLiteral("CheckBox1") : QStringLiteral("CheckBox2"));
    return box ? box->isChecked() : EngineControl::channel_shown(channel);
}

void UiControlPort::set_trigger_source(int source) {
    FrontPanel* fp = form_.front_panel();
    (source == 1 ? fp->btrigbt : fp->atrigbt)->click();
}

void UiControlPort::set_trigger_edge(uint8_t edge) {
    FrontPanel* fp = form_.front_panel();
    QPushButton* b = edge == orv::kTriggerEdgeRising  ? fp->trigedgetop
                     : edge == orv::kTriggerEdgeLevel ? fp->trigedgelevel
                                                      : fp->trigedgebot;
    b->click();
}

void UiControlPort::set_trigger_level(int counts) {
    choose(form_.front_panel()->trig_pos_cb, counts + kPositionOffset, [&] { form_.trig_pos_cbChange(); });
}

void UiControlPort::set_trigger_percent(int percent) {
    // The "Time-Axis Trigger Setting" slider, moved quietly, then its change handler (which
    // stores and sends the position even when the slider already stood there).
    TSet_trig_x_loc_form* form = form_.set_trig_x_loc_form();
    if (!form) {
        EngineControl::set_trigger_percent(percent);
        return;
    }
    {
        const QSignalBlocker block(form->trig_x_loc_bar());
        form->trig_x_loc_bar()->setValue(percent);
    }
    form->trig_x_loc_barChange(percent);
}

void UiControlPort::set_time_base(int index) {
    // Turn the knob: the pointer on the middle of the index's sector, as set-knob-from-value does.
    KnobWidget* knob = form_.front_panel()->knobs[FrontPanel::TimeDiv];
    const double angle = knob_math::time_base_angle(index);
    const int c = knob->bitmap().width() / 2;
    const QPoint p(c + static_cast<int>(std::lround(100.0 * std::cos(angle))),
                   c - static_cast<int>(std::lround(100.0 * std::sin(angle))));
    form_.timedivMouseDown(p);
    form_.v1posMouseUp();
}

void UiControlPort::set_view_position(int timebar_position) {
    if (auto* bar = form_.findChild<QScrollBar*>(QStringLiteral("timebar"))) bar->setValue(timebar_position);
}

std::vector<uint8_t> UiControlPort::trace_image(orv::remote::ImageFormat format) {
    const QImage image = form_.last_trace_image();
    if (image.isNull()) return {};
    if (format == orv::remote::ImageFormat::Jpg) return render::encode_jpeg(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace orv::ui
