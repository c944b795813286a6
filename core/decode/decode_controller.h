// SPDX-License-Identifier: MIT
// Decoding beside a running engine: the decoder stacks the user chose, fed from the engine's
// hooks (whole block frames once each, streamed sources packet by packet), and the annotations
// of the last frame for whoever shows or reports them. The remote commands reach it as a
// remote::DecodePort; a window builds its own view on take_new() and frame_window().
//
// Thread safety: the engine's thread only; the decoding itself runs on the sessions' threads.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/decode/decode_feed.h"
#include "core/remote/decode_port.h"
#include "core/scope/worker_jobs.h"

namespace orv {
class Scope;
}

namespace orv::decode {

// What the engine's current settings make of its samples.
FrameSource frame_source(const Scope& scope);
// The engine receives a stream (the streamed time bases, the standard real-time record, the
// internal-clock logic stream rates): decoded from the data packets rather than from the frames.
bool streamed_source(const Scope& scope);

class DecodeController final : public remote::DecodePort {
public:
    explicit DecodeController(const SessionSettings& settings = {});

    // remote::DecodePort
    std::string add_stack(std::string_view text) override;
    void clear_stacks() override;
    std::vector<std::string> stacks() const override;
    std::vector<remote::DecodedLine> last_frame() override;

    void set_thresholds(const std::array<Threshold, 2>& thresholds) { feed_.set_thresholds(thresholds); }
    bool active() const { return !feed_.stacks().empty(); }

    // From the engine's hooks. `frame`: a whole committed frame (the caller takes each once);
    // ignored for streamed sources, which come through `packet`.
    void frame(const Scope& scope, const Sample* samples, uint32_t length);
    void packet(const Scope& scope, const Sample* samples, uint32_t entries, uint64_t serial);

    // The annotations decoded since the last call, and the sample range of the last frame with
    // its samplerate (for a stream: the last frame's length of samples, ending at the newest).
    std::vector<Annotation> take_new();
    struct Window {
        uint64_t first = 0, samples = 0;
        double samplerate = 0.0;
    };
    Window frame_window() const { return window_; }
    std::vector<SessionStatus> status() const { return feed_.status(); }

private:
    void collect();

    DecodeFeed feed_;
    Window window_;
    uint64_t next_frame_sample_ = 0;
    std::deque<Annotation> kept_; // the recent ones, for last_frame()
    std::vector<Annotation> fresh_;
};

} // namespace orv::decode
