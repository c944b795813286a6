// SPDX-License-Identifier: MIT
#include "core/panel/mask_run.h"

#include "core/files/capture.h"
#include "core/scope/acquisition.h"
#include "core/scope/tables.h"

namespace orv::panel {

MaskRun::MaskRun(Scope& scope) : scope_(scope) {}

bool MaskRun::set_enabled(bool on) {
    // Turning the test on with an empty mask first builds one from the display; if that fails,
    // false returns and enabled_ stays as it was. Turning off always succeeds.
    if (on && tester_.mask().empty() && !make_from_display()) return false;
    enabled_ = on;
    // Frames already on display when the test starts are not counted.
    last_serial_ = scope_.frame_serial();
    return true;
}

void MaskRun::set_source(int channel) {
    // Any channel other than 1 means A. An existing mask on another channel is copied, retargeted
    // and handed back to the tester. An empty mask is left empty, so a later set_enabled builds it
    // from the channel chosen here.
    source_ = channel == 1 ? 1 : 0;
    if (tester_.mask().empty() || tester_.mask().channel == source_) return;
    mask::Mask m = tester_.mask();
    m.channel = source_;
    tester_.set_mask(std::move(m));
}

bool MaskRun::set_tolerance(double h, double v) {
    // The negated test also rejects NaN, because every comparison with NaN is false.
    if (!(h >= 0 && h <= mask::kMaxToleranceH && v >= 0 && v <= mask::kMaxToleranceV)) return false;
    tolerance_h_ = h;
    tolerance_v_ = v;
    return true;
}

bool MaskRun::make_from_display() {
    const uint64_t serial = scope_.frame_serial();
    // A zero serial or no sample buffer means there is no whole frame to copy, and the mask stays
    // as it was.
    if (scope_.logic_mode || serial == 0 || !scope_.frame_samples()) return false;
    const ScopeContext& ctx = scope_.context();
    const Torv& s = ctx.frame_settings;
    const files::Capture c = files::capture_on_display(scope_);
    if (c.samples() == 0) return false;
    tester_.set_mask(mask::make_mask(c.analog[static_cast<std::size_t>(source_)], source_, c.samplerate_hz,
                                     c.trigger_sample, tolerance_h_, tolerance_v_,
                                     trigger_span(s.time_base, ctx.device_model) / 10.0,
                                     source_ ? s.b_volts_per_div : s.a_volts_per_div));
    last_serial_ = serial; // the reference frame is not tested against itself
    return true;
}

void MaskRun::set_mask(mask::Mask m) {
    source_ = m.channel == 1 ? 1 : 0;
    tester_.set_mask(std::move(m));
}

MaskOutcome MaskRun::feed_display() {
    MaskOutcome out;
    const uint64_t serial = scope_.frame_serial();
    // Each serial is tested at most once. last_serial_ is updated before the test, so a failing
    // frame held on display is not counted again on the next tick.
    if (!enabled_ || scope_.logic_mode || serial == 0 || serial == last_serial_ || !scope_.frame_samples()) return out;
    last_serial_ = serial;
    const ScopeContext& ctx = scope_.context();
    const Torv& s = ctx.frame_settings;
    const std::span<const uint16_t> entries(scope_.frame_samples(), scope_.frame_length());
    out.tested = true;
    // The frame is scaled with frame_settings, the settings it was taken with, so a knob turned
    // since it arrived does not shift it against the mask.
    out.failed = tester_.test({entries, files::text_scaling(s, ctx.counts_per_div),
                               files::analog_samplerate_hz(s.time_base, ctx.device_model), scope_.trigger_position()});
    if (!out.failed) return out;
    out.hold = actions.stop;
    out.beep = actions.beep;
    if (actions.save) {
        const files::DatSettings d{s.time_base, s.a_volt_div, s.b_volt_div, s.a_position, s.b_position};
        out.saved = mask::save_failing_frame(actions.folder, tester_.tested(), entries, d);
        // save_failing_frame reports failure as an empty path.
        out.save_failed = out.saved.empty();
    }
    return out;
}

} // namespace orv::panel
