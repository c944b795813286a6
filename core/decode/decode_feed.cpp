// SPDX-License-Identifier: MIT
#include "core/decode/decode_feed.h"

#include <algorithm>

#include "core/logic/logic_rates.h"

namespace orv::decode {

// Stream packets arrive before the program's decimation, so the logic rate is multiplied by the
// rate's step, counting a step of 0 or less as 1. For example, step 4 at rate r gives 4r. Analog
// rates come from the time base and model.
double source_samplerate(const FrameSource& source, bool stream_packet) {
    if (!source.logic) return analog_samplerate(source.time_base, source.device_model, stream_packet);
    const double rate = logic_samplerate(source.rate_index);
    return stream_packet ? rate * std::max<int>(1, logic_rate(source.rate_index).step) : rate;
}

uint64_t source_samples(const FrameSource& source, std::size_t entries) {
    // Two entries make one sample per channel, or eight logic samples. 1000 entries give 500
    // analog samples or 4000 logic samples; an odd last entry is dropped.
    return source.logic ? 8u * (entries / 2) : entries / 2;
}

DecodeFeed::DecodeFeed(const SessionSettings& base) : base_(base) {}
DecodeFeed::~DecodeFeed() = default;

void DecodeFeed::set_stacks(std::vector<ResolvedStack> stacks) {
    // Only a flag is set here; the sessions are rebuilt lazily by the next frame or packet.
    stacks_ = std::move(stacks);
    rebuild_ = true;
}

void DecodeFeed::ensure_sessions(double samplerate) {
    // samplerate_ starts at -1, so the first piece always builds. Frames and packets can ask for
    // different rates, which rebuilds the sessions on each switch.
    if (!rebuild_ && samplerate == samplerate_) return;
    // Clearing destroys the old sessions together with any annotations not yet taken from them.
    sessions_.clear();
    SessionSettings s = base_;
    s.samplerate = samplerate;
    for (const ResolvedStack& stack : stacks_) sessions_.push_back(std::make_unique<DecodeSession>(stack, s));
    samplerate_ = samplerate;
    rebuild_ = false;
}

void DecodeFeed::frame(const FrameSource& source, std::span<const uint16_t> entries, uint64_t first_sample) {
    ensure_sessions(source_samplerate(source, false));
    // Frames always restart the decoders and are whole, so each one is decoded on its own from
    // first_sample.
    Piece p{.kind = source.logic ? PieceKind::Logic : PieceKind::Analog,
            .first_sample = first_sample,
            .restart = true,
            .whole_frame = true,
            .scaling = source.scaling,
            .threshold = thresholds_,
            .entries = entries};
    for (auto& s : sessions_) s->submit(p);
}

void DecodeFeed::packet(const FrameSource& source, std::span<const uint16_t> entries, uint64_t serial) {
    ensure_sessions(source_samplerate(source, true));
    // Packets are numbered by serial: 1000-entry analog packets put serial 3 at sample 1500.
    // Because restart is false, consecutive packets continue one decode.
    const uint64_t per_packet = source_samples(source, entries.size());
    Piece p{.kind = source.logic ? PieceKind::Logic : PieceKind::Analog,
            .first_sample = serial * per_packet,
            .restart = false,
            .whole_frame = false,
            .scaling = source.scaling,
            .threshold = thresholds_,
            .entries = entries};
    for (auto& s : sessions_) s->submit(p);
}

void DecodeFeed::finish() {
    for (auto& s : sessions_) s->finish();
}

void DecodeFeed::wait_idle() {
    for (auto& s : sessions_) s->wait_idle();
}

std::vector<Annotation> DecodeFeed::take() {
    std::vector<Annotation> out;
    // Each session's annotations are appended in turn, so the order is session order.
    for (auto& s : sessions_) s->take(out);
    return out;
}

std::vector<SessionStatus> DecodeFeed::status() const {
    std::vector<SessionStatus> out;
    for (const auto& s : sessions_) out.push_back(s->status());
    return out;
}

} // namespace orv::decode
