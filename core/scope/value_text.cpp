// SPDX-License-Identifier: MIT
#include "core/scope/value_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orv {
namespace {

// Integer parts longer than this switch to exponent form. Shorter ones keep at most this many
// digits in total.
constexpr int kSignificantDigits = 8;

// Copies at most capacity - 1 characters and always terminates. A zero capacity writes nothing and
// returns 0.
std::size_t put(char* out, std::size_t capacity, const char* s) {
    if (capacity == 0) return 0;
    const std::size_t n = std::min(std::strlen(s), capacity - 1);
    std::memcpy(out, s, n);
    out[n] = '\0';
    return n;
}

} // namespace

std::size_t format_fixed_to(char* out, std::size_t capacity, double value, int decimals) {
    decimals = std::clamp(decimals, 0, 18);
    if (std::isnan(value)) return put(out, capacity, "NAN");
    if (std::isinf(value)) return put(out, capacity, value < 0 ? "-INF" : "INF");

    char buf[64];
    const double a = std::fabs(value);
    // For example, 123.4 gives 3. Values below 1 give 0 or less (0.05 gives -1), so `kept` below
    // is held to `decimals`.
    const int integer_digits = a > 0 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 0;
    if (integer_digits > kSignificantDigits) {
        std::snprintf(buf, sizeof buf, "%.*E", kSignificantDigits - 1, value);
        return put(out, capacity, buf);
    }
    // For example, 12345.678 with 6 decimals has 5 integer digits, so 3 decimals are printed and 3
    // zeros are appended: "12345.678000".
    const int kept = std::clamp(kSignificantDigits - integer_digits, 0, decimals);
    int n = std::snprintf(buf, sizeof buf, "%.*f", kept, value);
    if (kept < decimals) {
        // With no decimals printed there is no point yet: 12345678.9 with 2 decimals prints
        // "12345679", and the point is added to give "12345679.00".
        if (kept == 0) buf[n++] = '.';
        for (int i = kept; i < decimals; ++i) buf[n++] = '0';
        buf[n] = '\0';
    }
    // "-0.0" reads as a sign error on a label; a value that rounds to zero is written unsigned.
    if (buf[0] == '-' && std::strspn(buf + 1, "0.") == std::strlen(buf + 1)) {
        // For example, -0.0004 with 3 decimals prints "-0.000" and is returned as "0.000".
        return put(out, capacity, buf + 1);
    }
    return put(out, capacity, buf);
}

std::string format_fixed(double value, int decimals) {
    char buf[64];
    const std::size_t n = format_fixed_to(buf, sizeof buf, value, decimals);
    return std::string(buf, n);
}

std::string format_volts(double volts) {
    // 1.25 becomes "1.250V", and 0.25 becomes "250.0mV".
    if (std::fabs(volts) >= 1.0) return format_fixed(volts, 3) + "V";
    return format_fixed(volts * 1000.0, 1) + "mV";
}

std::string format_level(double volts) { return "  " + format_volts(volts); }

std::string format_volts_no_decimals(double volts) {
    if (std::fabs(volts) >= 1.0) return format_fixed(volts, 0) + "V";
    return format_fixed(volts * 1000.0, 0) + "mV";
}

std::string format_time(double ms) {
    // The comparisons are strict, so exactly 1000 ms prints "1000.000mS" and exactly 1 ms prints
    // "1000.000uS".
    if (ms > 1000.0) return format_fixed(ms * 0.001, 3) + "S";
    if (ms > 1.0) return format_fixed(ms, 3) + "mS";
    if (ms > 0.001) return format_fixed(ms * 1000.0, 3) + "uS";
    return format_fixed(ms * 1000000.0, 3) + "nS";
}

} // namespace orv
