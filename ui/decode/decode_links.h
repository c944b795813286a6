// SPDX-License-Identifier: MIT
// The window's protocol decoding: the decode controller fed from the window's engine hooks, the
// choice kept in setup/decode.cfg, and what the view and the packet table show of it. Everything
// here runs on the main thread (the window's engine runs on its timer); the decoders work on the
// sessions' threads and their annotations reach this side as copies through take_new().
#pragma once

#include <QObject>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/decode/decode_controller.h"
#include "render/decode_rows.h"
#include "ui/decode/decode_setup.h"

namespace orv::ui {

class TDecodeForm;
class TPacketTableForm;

// One committed frame as the decoders numbered it.
struct DecodedFrame {
    uint64_t serial = 0;       // Scope::frame_serial()
    uint64_t first = 0, samples = 0;
    double samplerate = 0.0;
    double pairs_per_sample = 1.0;
};

class DecodeLinks {
public:
    explicit DecodeLinks(std::filesystem::path setup_file);

    orv::decode::DecodeController& controller() { return controller_; }
    const DecodeSetup& setup() const { return setup_; }

    // The dialog's changes; each is kept in the setup file. Empty when done, else why not (the
    // decoding core's words).
    std::string add_stack(const std::string& text);
    void remove_stack(std::size_t index);
    void set_thresholds(const std::array<orv::decode::Threshold, 2>& thresholds);
    std::vector<std::string> stacks() const { return controller_.stacks(); }
    // False when the setup file could not be written.
    bool saved() const { return saved_; }

    // From the engine's hooks: each whole frame once, stream packets as they come.
    void record_frame(const orv::Scope& scope, const orv::Sample* frame, uint32_t length);
    void data_packet(const orv::Scope& scope, const orv::Sample* samples, uint32_t entries, uint64_t serial);
    // A held view whose frame the decoders have not reached (they skipped it when they were
    // behind): the frame on display is given to them again, once.
    void decode_held(const orv::Scope& scope);

    // A tick of the window's timer: takes what the decoders found since the last one. True when
    // what the view shows changed. `behind` is the notice shown while the decoders skip work.
    bool update(const std::string& behind);
    // Nothing decodes and nothing is shown: a tick has nothing to do.
    bool idle() const { return !controller_.active() && !overlay_ && notice_.empty(); }

    // What the view draws (shared with the renderer's thread, never changed once handed out).
    std::shared_ptr<const orv::render::DecodeOverlay> overlay() const { return overlay_; }
    // What to draw over frame `serial`: its own annotations when the decoders are past it (a
    // held view), else those of the newest frame decoded (a live view, one frame behind).
    std::shared_ptr<const orv::render::DecodeOverlay> overlay_for(uint64_t serial);
    // The annotations of the frame shown, in time order, and that frame.
    const std::vector<orv::decode::Annotation>& shown() const { return shown_; }
    const DecodedFrame& shown_frame() const { return shown_frame_; }
    // The seconds from the start of the frame shown to an annotation's first sample.
    double seconds_of(const orv::decode::Annotation& a) const;
    // The lane caption of an annotation ("uart: RX data").
    std::string lane_caption(const orv::decode::Annotation& a) const;
    // The record pair (sample of the frame on display) an annotation starts at.
    double pair_of(const orv::decode::Annotation& a) const;
    // When the last frame came: a held view is drawn again when its annotations arrive later.
    std::chrono::steady_clock::time_point last_frame_time() const { return last_frame_time_; }

    TDecodeForm* form = nullptr;
    TPacketTableForm* table = nullptr;

private:
    struct Lane {
        std::size_t stack = 0;
        int decoder_index = 0;
        int row = 0;
        std::string caption;
    };
    void restore();
    void save();
    void rebuild_lanes();
    int lane_of(const orv::decode::Annotation& a) const;
    std::shared_ptr<orv::render::DecodeOverlay> make_overlay(const DecodedFrame& frame,
                                                             const std::vector<orv::decode::Annotation>& shown) const;

    std::filesystem::path file_;
    orv::decode::DecodeController controller_;
    DecodeSetup setup_;
    bool saved_ = true;
    std::vector<std::string> lane_stacks_; // the stacks the lanes were made for
    std::vector<orv::decode::ResolvedStack> resolved_;
    std::vector<Lane> lanes_; // every row of every decoder, in stack and row order

    uint64_t decoded_serial_ = 0;
    uint64_t held_serial_ = 0; // the held frame given again
    std::deque<DecodedFrame> frames_;             // the recent frames, oldest first
    std::deque<orv::decode::Annotation> recent_; // annotations of the recent frames
    DecodedFrame shown_frame_;
    std::vector<orv::decode::Annotation> shown_;
    std::shared_ptr<const orv::render::DecodeOverlay> overlay_;
    std::shared_ptr<const orv::render::DecodeOverlay> older_; // of an older frame on display
    uint64_t older_serial_ = 0;
    uint64_t behind_seen_ = 0;
    std::string error_;
    std::chrono::steady_clock::time_point status_read_{};
    std::chrono::steady_clock::time_point behind_until_{};
    std::chrono::steady_clock::time_point last_frame_time_{};
    std::string notice_;
};

} // namespace orv::ui
