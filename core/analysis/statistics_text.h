// SPDX-License-Identifier: MIT
// The texts the window shows of the measurement statistics: an item's caption in the panel's
// words and a value with an SI prefix. The CSV log and the remote port write plain numbers
// instead (core/files/measurement_log.h).
#pragma once

#include <string>
#include <string_view>

namespace orv {

// "A: Vavg" ... "B: Freq" as the panel names the twelve, then "A: Period", "A: +Width", "A: Duty".
std::string stat_item_caption(int item);

// The SI prefix for values up to `magnitude` in `unit` (none for percent): the factor a value is
// divided by and the prefix's letter ("k", "m", "u", "" ...).
struct SiScale {
    double factor = 1.0;
    const char* prefix = "";
};
SiScale si_scale(double magnitude, std::string_view unit);

// `value` in `unit` with an SI prefix and five significant digits: "999.67 Hz", "-12.300 mV",
// "50.000 %" (no prefix for percent); "----" for kNoValue.
std::string format_stat_value(double value, std::string_view unit);

} // namespace orv
