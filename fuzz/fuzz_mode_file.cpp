// SPDX-License-Identifier: MIT
// Arbitrary bytes through the mode-file reader and the repairs a restore applies: an accepted
// image has a usable time base, and after the repairs every value the controls show is in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/files/mode_file.h"
#include "core/files/settings_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv::files;
    ModeLoad load = decode_mode(std::span<const uint8_t>(data, size));
    if (load.status != ModeStatus::Ok) return 0;
    orv::Torv& s = load.image.settings;
    if (!time_base_acceptable(s.time_base)) std::abort();
    repair_settings(s, 3072);
    repair_prefs(load.image.prefs);
    if (s.a_position < kControlMin || s.a_position > kControlMax || s.trigger_level < kControlMin ||
        s.trigger_level > kControlMax || !(s.trigger_x_percent >= 0 && s.trigger_x_percent <= 100) ||
        s.view_offset < 0 || s.view_offset > 3072 || s.measure_count < 0 || s.measure_count > 12)
        std::abort();
    for (int16_t item : load.image.prefs.measure_item)
        if (item < 0 || item > 11) std::abort();
    for (double f : load.image.prefs.cursor_fractions)
        if (!(f >= 0.0 && f <= 1.0)) std::abort();
    if (encode_mode(load.image).size() != kModeFileBytes) std::abort();
    return 0;
}
