// SPDX-License-Identifier: MIT
#include "core/decode/decode_controller.h"

#include <algorithm>

#include "core/logic/logic_rates.h"
#include "core/scope/acquisition.h"
#include "core/scope/tables.h"

namespace orv::decode {

namespace {
// Enough for a frame of the busiest decoder; older ones are of no frame on display any more.
constexpr std::size_t kKeptAnnotations = 200000;
} // namespace

FrameSource frame_source(const Scope& scope) {
    const ScopeContext& ctx = scope.context();
    const Torv& c = ctx.current_settings;
    FrameSource s;
    s.logic = scope.logic_mode;
    s.rate_index = ctx.logic_settings.rate_index;
    s.time_base = c.time_base;
    s.device_model = ctx.device_model;
    s.scaling.position = {c.a_position, c.b_position};
    s.scaling.volts_per_div = {volts_per_div(c.a_volt_div), volts_per_div(c.b_volt_div)};
    s.scaling.counts_per_div = ctx.counts_per_div;
    return s;
}

bool streamed_source(const Scope& scope) {
    const ScopeContext& ctx = scope.context();
    // "Low Ext." streams too, but the program keeps only the samples at channel A's clock edges:
    // its frames, each decoded on its own, are what the decoders should see.
    if (scope.logic_mode)
        return logic_rate(ctx.logic_settings.rate_index).transfer == LogicTransfer::Stream &&
               ctx.logic_settings.rate_index != kLowExtLogicRate;
    return block_transfer(ctx.current_settings.time_base, ctx.device_model) == 0;
}

DecodeController::DecodeController(const SessionSettings& settings) : feed_(settings) {}

std::string DecodeController::add_stack(std::string_view text) {
    std::string error;
    auto stack = DecoderLibrary::instance().resolve(text, &error);
    if (!stack) return error;
    auto stacks = feed_.stacks();
    stacks.push_back(std::move(*stack));
    feed_.set_stacks(std::move(stacks));
    kept_.clear();
    return {};
}

void DecodeController::clear_stacks() {
    feed_.set_stacks({});
    kept_.clear();
    fresh_.clear();
}

std::vector<std::string> DecodeController::stacks() const {
    std::vector<std::string> out;
    for (const ResolvedStack& s : feed_.stacks()) out.push_back(s.text());
    return out;
}

void DecodeController::frame(const Scope& scope, const Sample* samples, uint32_t length) {
    if (!active() || streamed_source(scope)) return;
    const FrameSource src = frame_source(scope);
    feed_.frame(src, std::span<const Sample>(samples, length), next_frame_sample_);
    window_ = {next_frame_sample_, source_samples(src, length), source_samplerate(src, false)};
    next_frame_sample_ += window_.samples;
}

void DecodeController::packet(const Scope& scope, const Sample* samples, uint32_t entries, uint64_t serial) {
    if (!active() || !streamed_source(scope)) return;
    const FrameSource src = frame_source(scope);
    feed_.packet(src, std::span<const Sample>(samples, entries), serial);
    // The last frame's worth of samples, ending with this packet.
    const uint64_t per_packet = source_samples(src, entries);
    const uint64_t end = (serial + 1) * per_packet;
    // A frame holds frame_count() entries of the kept (decimated) samples.
    const double kept = source_samplerate(src, false), received = source_samplerate(src, true);
    const auto frame = static_cast<uint64_t>(static_cast<double>(source_samples(src, scope.frame_count())) *
                                             (kept > 0 ? received / kept : 1.0));
    window_ = {end > frame ? end - frame : 0, frame, source_samplerate(src, true)};
}

void DecodeController::collect() {
    for (Annotation& a : feed_.take()) {
        fresh_.push_back(a);
        kept_.push_back(std::move(a));
    }
    while (kept_.size() > kKeptAnnotations) kept_.pop_front();
}

std::vector<Annotation> DecodeController::take_new() {
    collect();
    std::vector<Annotation> out;
    out.swap(fresh_);
    return out;
}

std::vector<remote::DecodedLine> DecodeController::last_frame() {
    // A query waits for the decoders to finish what they were given (a frame takes milliseconds).
    feed_.wait_idle();
    collect();
    std::vector<remote::DecodedLine> out;
    std::vector<const Annotation*> in;
    for (const Annotation& a : kept_)
        if (a.start >= window_.first && a.start < window_.first + window_.samples) in.push_back(&a);
    std::stable_sort(in.begin(), in.end(), [](const Annotation* x, const Annotation* y) { return x->start < y->start; });
    for (const Annotation* a : in) {
        const double t = window_.samplerate > 0 ? (a->start - window_.first) / window_.samplerate : 0.0;
        out.push_back({t, a->instance + ":" + a->row_id, a->texts.empty() ? std::string() : a->texts.front()});
    }
    return out;
}

} // namespace orv::decode
