// SPDX-License-Identifier: MIT
// The decoding of an acquisition: a session per decoder stack, fed with whole block frames (each
// decoded on its own) or with the data packets of a stream as they arrive (numbered by the
// packet count, so a byte cut by a frame boundary decodes whole). The samplerate follows the
// source; a change of it rebuilds the sessions.
//
// Thread safety: one owner thread (the engine's); annotations leave as copies.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/decode/decode_session.h"

namespace orv::decode {

// What the entries handed over are and how fast they were taken.
struct FrameSource {
    bool logic = false;
    // Analog: raw codes of A and B interleaved.
    int time_base = 0;
    int device_model = 0;
    AnalogScaling scaling;
    // Logic: the rate index of the capture.
    int rate_index = 0;
};

// The rate of the samples a source delivers: a frame's, or a stream packet's (before the
// program's decimation). 0 for the external-clock rates.
double source_samplerate(const FrameSource& source, bool stream_packet);
// Samples of one channel a piece of `entries` entries holds.
uint64_t source_samples(const FrameSource& source, std::size_t entries);

class DecodeFeed {
public:
    explicit DecodeFeed(const SessionSettings& base = {});
    ~DecodeFeed();

    // The stacks to run; the sessions are rebuilt with the next piece.
    void set_stacks(std::vector<ResolvedStack> stacks);
    const std::vector<ResolvedStack>& stacks() const { return stacks_; }
    void set_thresholds(const std::array<Threshold, 2>& thresholds) { thresholds_ = thresholds; }
    const std::array<Threshold, 2>& thresholds() const { return thresholds_; }

    // A whole block frame, decoded on its own from sample `first_sample`.
    void frame(const FrameSource& source, std::span<const uint16_t> entries, uint64_t first_sample);
    // A data packet of a stream; `serial` counts packets, and one that does not follow the last
    // starts the stream anew.
    void packet(const FrameSource& source, std::span<const uint16_t> entries, uint64_t serial);
    // The end of the input: the decoders are reset (what they held back is lost).
    void finish();
    void wait_idle();

    // The annotations since the last call, stack by stack (session order), each stack's in the
    // order its decoders gave them.
    std::vector<Annotation> take();
    std::vector<SessionStatus> status() const;

private:
    void ensure_sessions(double samplerate);

    SessionSettings base_;
    std::vector<ResolvedStack> stacks_;
    std::array<Threshold, 2> thresholds_{};
    std::vector<std::unique_ptr<DecodeSession>> sessions_;
    double samplerate_ = -1.0;
    bool rebuild_ = true;
};

} // namespace orv::decode
