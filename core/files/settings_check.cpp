// SPDX-License-Identifier: MIT
#include "core/files/settings_check.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/multimeter.h"
#include "core/scope/tables.h"

namespace orv::files {
namespace {

template <class T>
void clamp_to(T& v, int lo, int hi) {
    v = static_cast<T>(std::clamp<int>(v, lo, hi));
}

double clamp_fraction(double f, double lo = 0.0, double hi = 1.0) {
    if (std::isnan(f)) return 0.0; // inside both ranges
    return std::clamp(f, lo, hi);
}

} // namespace

void repair_settings(Torv& s, int32_t timebar_maximum) {
    clamp_to(s.a_position, kControlMin, kControlMax);
    clamp_to(s.b_position, kControlMin, kControlMax);
    clamp_to(s.trigger_level, kControlMin, kControlMax);
    s.trigger_x_percent = std::isnan(s.trigger_x_percent) ? 50.0 : std::clamp(s.trigger_x_percent, 0.0, 100.0);
    s.view_offset = std::clamp<int32_t>(s.view_offset, 0, std::max<int32_t>(0, timebar_maximum));
    clamp_to(s.measure_count, 0, kMeasureReadouts);
    // The lists have ten entries; an index past them reads 1 V in every table lookup, so it
    // becomes the list's 1 V entry.
    if (s.a_volt_div >= kVoltDivs) s.a_volt_div = 4;
    if (s.b_volt_div >= kVoltDivs) s.b_volt_div = 4;
    if (s.trigger_source > 1) s.trigger_source = 0;
    if (s.trigger_edge != kTriggerEdgeRising && s.trigger_edge != kTriggerEdgeLevel) s.trigger_edge = kTriggerEdgeFalling;
    if (s.a_coupling != kCouplingDC && s.a_coupling != kCouplingAC) s.a_coupling = kCouplingGND;
    if (s.b_coupling != kCouplingDC && s.b_coupling != kCouplingAC) s.b_coupling = kCouplingGND;
    s.single_armed = s.single_armed ? 1 : 0;
}

void repair_prefs(UserPrefs& p) {
    repair_meter_setting(p.meter_ra, p.meter_ra_unit);
    repair_meter_setting(p.meter_rb, p.meter_rb_unit);
    // The fractions place the cursors on the image; outside 0..1 they would sit off the view.
    for (double& f : p.cursor_fractions) f = clamp_fraction(f);
    // FFT: the column runs 0..1 across; a level runs from 0 at its baseline to -1 at the top.
    p.fftview_cursor_fractions[0] = clamp_fraction(p.fftview_cursor_fractions[0]);
    for (int i : {1, 2}) p.fftview_cursor_fractions[i] = clamp_fraction(p.fftview_cursor_fractions[i], -1.0, 0.0);
    // The count bounds loops over the twelve read-outs.
    if (p.measure_count < 0 || p.measure_count > kMeasureReadouts) p.measure_count = kMeasureReadouts;
    for (int16_t& item : p.measure_item) clamp_to(item, 0, kMeasureReadouts - 1);
    clamp_to(p.playback_interval, 0, 10);
    for (int16_t* mode : {&p.channel_draw_mode, &p.cursor_draw_mode, &p.grid_draw_mode, &p.fftview_grid_draw_mode,
                          &p.fftview_cursor_draw_mode})
        clamp_to(*mode, 0, 2);
    for (int16_t* choice : {&p.fftview_channel_display, &p.cplot_channel_display}) clamp_to(*choice, 0, 2);
    clamp_to(p.fftview_scheme, 0, 1);
    clamp_to(p.fftview_display_mode, 0, 1);
    // Any other probe code means x1 (probe_factor); the probe window can only show 0..2.
    for (int16_t* probe : {&p.probe_a, &p.probe_b})
        if (*probe != 1 && *probe != 2) *probe = 0;
}

} // namespace orv::files
