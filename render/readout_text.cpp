// SPDX-License-Identifier: MIT
#include "render/time_job.h"

#include "core/scope/value_text.h"

#include <cstdio>
#include <string>

namespace orv::render {

namespace {

void set_text(ReadoutText& t, const char* prefix, double value, int decimals, const char* unit) {
    const std::string number = orv::format_fixed(value, decimals);
    // The number is capped at 20 characters, and snprintf truncates the whole text to the buffer.
    std::snprintf(t.text.data(), t.text.size(), "%s%.20s%s", prefix, number.c_str(), unit);
}

void volts_text(ReadoutText& t, const char* prefix, double volts) {
    // Values of 1 and above are shown in volts with 3 decimals; values below 1 are shown in
    // millivolts with 1 decimal, so 0.25 gives "250.0mV".
    if (volts >= 1.0)
        set_text(t, prefix, volts, 3, "V");
    else
        set_text(t, prefix, volts * 1000.0, 1, "mV");
}

} // namespace

void time_span_texts(double t, const char* prefix, ReadoutText& time_text, ReadoutText& freq_text) {
    std::snprintf(time_text.text.data(), time_text.text.size(), "%s%.24s", prefix, orv::format_time(t).c_str());

    // Spans of 1e-7 ms or less leave the frequency text empty. For example, t = 0.5 ms gives 2
    // kHz, shown as "2.000KHz", and t = 0.0005 ms gives "2.000MHz".
    if (t > 1e-7) {
        const double f = 1.0 / t; // kilohertz
        if (f > 1000.0)
            set_text(freq_text, "", f * 0.001, 3, "MHz");
        else if (f > 1.0)
            set_text(freq_text, "", f, 3, "KHz");
        else
            set_text(freq_text, "", f * 1000.0, 3, "Hz");
    } else {
        freq_text.text[0] = '\0';
    }
}

// The cursor distances in divisions are multiplied by each channel's volts/div and by the time per
// division.
CursorTexts cursor_texts(double dx_divs, double dy_divs, double time_per_div_ms,
                         double a_volts_per_div, double b_volts_per_div) {
    CursorTexts out;
    volts_text(out.a_text, "|Y1-Y2|: ", dy_divs * a_volts_per_div);
    volts_text(out.b_text, "", dy_divs * b_volts_per_div);

    time_span_texts(dx_divs * time_per_div_ms, "|X1-X2|: ", out.time_text, out.freq_text);
    return out;
}

} // namespace orv::render
