// SPDX-License-Identifier: MIT
#include "ui/remote/ui_control_port.h"

#include <QBuffer>
#include <QCheckBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

#include "render/jpeg_picture.h"
#include "ui/front_panel/set_trig_x_loc_form.h"
#include "ui/main_window/main_form.h"

namespace orv::ui {

// Everything not overridden here goes to the base, built on the window's scope, panel and autoset.
UiControlPort::UiControlPort(TMainForm& form) : EngineControl(form.scope(), form.panel(), form.autoset()), form_(form) {}

int UiControlPort::view_width() const { return form_.view_width(); }

void UiControlPort::set_channel_shown(int channel, bool shown) {
    // Channel 0 is CheckBox1 and any other channel is CheckBox2. setChecked emits the box's
    // signals, so the window reacts as it would to a click.
    auto* box = form_.findChild<QCheckBox*>(channel == 0 ? QStringLiteral("CheckBox1") : QStringLiteral("CheckBox2"));
    if (box) box->setChecked(shown);
}

bool UiControlPort::channel_shown(int channel) const {
    auto* box = form_.findChild<QCheckBox*>(channel == 0 ? QStringLiteral("CheckBox1") : QStringLiteral("CheckBox2"));
    // Without the box, the base's state answers.
    return box ? box->isChecked() : EngineControl::channel_shown(channel);
}

void UiControlPort::set_trigger_percent(int percent) {
    // The "Time-Axis Trigger Setting" slider, moved quietly, then its change handler (which
    // places the trigger even when the slider already stood there).
    TSet_trig_x_loc_form* form = form_.set_trig_x_loc_form();
    // Without the placement window, the base places the trigger.
    if (!form) {
        EngineControl::set_trigger_percent(percent);
        return;
    }
    {
        // The blocked slider emits nothing. The handler is then called once directly, so it runs
        // even when the value did not change.
        const QSignalBlocker block(form->trig_x_loc_bar());
        form->trig_x_loc_bar()->setValue(percent);
    }
    form->trig_x_loc_barChange(percent);
}

void UiControlPort::set_view_position(int timebar_position) {
    // Without the scroll bar the request is ignored.
    if (auto* bar = form_.findChild<QScrollBar*>(QStringLiteral("timebar"))) bar->setValue(timebar_position);
}

// As the key starts it, so the key shows the progress.
bool UiControlPort::start_autoset() { return form_.start_autoset(); }

std::vector<uint8_t> UiControlPort::trace_image(orv::remote::ImageFormat format) {
    const QImage image = form_.last_trace_image();
    // Before any trace has been drawn the picture is null, and an empty vector is returned.
    if (image.isNull()) return {};
    if (format == orv::remote::ImageFormat::Jpg) return render::encode_jpeg(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded into bytes through a QBuffer. A failed encode returns an empty vector.
    if (!image.save(&buffer, "PNG")) return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace orv::ui
