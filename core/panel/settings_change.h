// SPDX-License-Identifier: MIT
// Which groups of the front-panel settings an action changed. Listeners of the panel controller
// (statistics, persistence, averaging, masks) reset on the groups they depend on.
#pragma once

#include <cstdint>
#include <string>

namespace orv {
struct Torv;
struct UserPrefs;
} // namespace orv

namespace orv::panel {

enum class Change : uint32_t {
    None = 0,
    Range = 1u << 0,    // volts/div of a channel
    Probe = 1u << 1,    // probe factor of a channel
    Coupling = 1u << 2, // DC / GND / AC of a channel
    Position = 1u << 3, // vertical position of a channel
    TimeBase = 1u << 4,
    Trigger = 1u << 5,    // source, edge, level or placement
    RunMode = 1u << 6,    // Hold, Auto, Normal, Single, Demo, Playback
    Instrument = 1u << 7, // connected, lost, another model, or settings put back wholesale
    All = (1u << 8) - 1,
};

constexpr Change operator|(Change a, Change b) {
    return static_cast<Change>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr Change& operator|=(Change& a, Change b) { return a = a | b; }
constexpr Change operator&(Change a, Change b) {
    return static_cast<Change>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
// Whether `set` names any of the groups in `groups`.
constexpr bool touches(Change set, Change groups) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(groups)) != 0;
}

// "range, time base": the groups' names in the order above; empty for None.
std::string change_names(Change groups);

// The groups in which `after` differs from `before`.
Change changed_groups(const Torv& before, const UserPrefs& prefs_before, const Torv& after,
                      const UserPrefs& prefs_after);

} // namespace orv::panel
