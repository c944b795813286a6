// SPDX-License-Identifier: MIT
#include "core/panel/settings_change.h"

#include <cmath>
#include <iterator>

#include "core/scope/torv.h"
#include "core/scope/user_prefs.h"

namespace orv::panel {

std::string change_names(Change groups) {
    static constexpr const char* kNames[] = {"range",     "probe",   "coupling", "position",
                                             "time base", "trigger", "run mode", "instrument"};
    std::string s;
    // Bit n of the mask names kNames[n], following the enum's order. All gives all eight names,
    // and None gives an empty string.
    for (uint32_t bit = 0; bit < std::size(kNames); ++bit) {
        if (!touches(groups, static_cast<Change>(1u << bit))) continue;
        if (!s.empty()) s += ", ";
        s += kNames[bit];
    }
    return s;
}

// A placement recomputed from the marker's column may differ in its last bits: that is no move.
Change changed_groups(const Torv& b, const UserPrefs& pb, const Torv& a, const UserPrefs& pa) {
    Change c = Change::None;
    // Instrument is never set here; a comparison of settings cannot tell that group, so only a
    // notice carries it.
    if (a.a_volt_div != b.a_volt_div || a.b_volt_div != b.b_volt_div) c |= Change::Range;
    // The probe factors live in UserPrefs, not in Torv, which is why both preference images are
    // passed.
    if (pa.probe_a != pb.probe_a || pa.probe_b != pb.probe_b) c |= Change::Probe;
    if (a.a_coupling != b.a_coupling || a.b_coupling != b.b_coupling) c |= Change::Coupling;
    if (a.a_position != b.a_position || a.b_position != b.b_position) c |= Change::Position;
    if (a.time_base != b.time_base) c |= Change::TimeBase;
    if (a.trigger_source != b.trigger_source || a.trigger_edge != b.trigger_edge ||
        a.trigger_level != b.trigger_level || std::abs(a.trigger_x_percent - b.trigger_x_percent) > 1e-9)
        c |= Change::Trigger;
    if (a.run_mode != b.run_mode) c |= Change::RunMode;
    return c;
}

} // namespace orv::panel
