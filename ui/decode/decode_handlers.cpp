// SPDX-License-Identifier: MIT
// The window's protocol decoding. The engine's hooks run on the main thread (the window's engine
// runs on its timer): each whole frame reaches the decode controller once, stream packets as
// they come; the controller hands them to the decoders' own threads and never waits for them.
// Each tick takes what the decoders found and, when it changed, gives the trace worker a new
// overlay to draw under the traces and refills the packet table.
#include <QAction>
#include <QScrollBar>
#include <QSignalBlocker>

#include <chrono>
#include <cmath>

#include "core/scope/acquisition.h"
#include "ui/decode/decode_form.h"
#include "ui/decode/decode_links.h"
#include "ui/decode/packet_table_form.h"
#include "ui/main_window/main_form.h"
#include "ui/shared/worker_thread.h"

namespace orv::ui {

namespace {
// A held view (no frame for this long) is drawn again when its annotations arrive.
constexpr auto kHeld = std::chrono::milliseconds(150);
} // namespace

void TMainForm::attach_decode() {
    if (decode_) return;
    decode_ = std::make_shared<DecodeLinks>(ctx_.program_folder.setup_file(kDecodeSetupFile));
    // Each whole frame once, after the recorders (their order among themselves is kept).
    hooks_.on_record_frame = [this, before = hooks_.on_record_frame](const orv::Sample* frame, uint32_t length) {
        if (before) before(frame, length);
        if (decode_) decode_->record_frame(*scope_, frame, length);
    };
    hooks_.on_data_packet = [this, before = hooks_.on_data_packet](const orv::Scope& s, const orv::Sample* samples,
                                                                    uint32_t entries, uint64_t serial) {
        if (before) before(s, samples, entries, serial);
        if (decode_) decode_->data_packet(s, samples, entries, serial);
    };
    for (const char* name : {"Decode1", "ToolButtonDecode"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, &TMainForm::Decode1Click);
        }
    if (auto* a = findChild<QAction*>(QStringLiteral("DecodePackets1"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, &TMainForm::DecodePackets1Click);
    }
}

void TMainForm::Decode1Click() {
    if (!decode_) return;
    // The dialog lists the library's decoders: made on first use, not at start.
    if (!decode_->form) decode_->form = new TDecodeForm(*decode_, this);
    decode_->form->refresh();
    decode_->form->show();
    decode_->form->raise();
}

void TMainForm::DecodePackets1Click() {
    if (!decode_) return;
    if (!decode_->table) {
        decode_->table = new TPacketTableForm(*decode_, this);
        decode_->table->on_show_pair = [this](double pair) { show_record_pair(pair); };
    }
    decode_->table->show();
    decode_->table->raise();
    decode_->table->refresh();
}

void TMainForm::show_record_pair(double pair) {
    if (drawn_columns_per_entry_ <= 0) return;
    // The view's first pair moves one for one with the scroll bar; the centre column shows
    // first + (width - 1) / 2 / (2 x columns per entry).
    const double centre = drawn_first_entry_ / 2.0 + (view_width() - 1) / 2.0 / (2.0 * drawn_columns_per_entry_);
    const auto shift = static_cast<int32_t>(std::lround(pair - centre));
    scope_->set_timebar_position(scope_->timebar_position() - shift);
    const QSignalBlocker block(timebar);
    timebar->setValue(scope_->timebar_position());
}

void TMainForm::decode_tick() {
    if (!decode_ || decode_->idle()) return;
    const bool held = std::chrono::steady_clock::now() - decode_->last_frame_time() > kHeld;
    if (held && !scope_->logic_mode) decode_->decode_held(*scope_);
    if (!decode_->update(tr("decoding behind").toStdString())) return;
    if (decode_->table) decode_->table->refresh();
    // A held frame's annotations come after its picture: the worker draws its last job again.
    if (held && time_thread_ && time_thread_->passes() > 0 && !scope_->logic_mode && time_thread_->try_acquire())
        time_thread_->start();
}

std::shared_ptr<const orv::render::DecodeOverlay> TMainForm::decode_overlay(uint64_t frame_serial) const {
    return decode_ ? decode_->overlay_for(frame_serial) : nullptr;
}

} // namespace orv::ui
