// SPDX-License-Identifier: MIT
// What the logic view's renderer reads and what it leaves behind. Like the oscilloscope's job,
// it holds copies of everything it reads (both logic settings records, the data switch, the
// view and window state), so a render never touches memory the main thread writes meanwhile.
#pragma once

#include "core/logic/logic_settings.h"
#include "render/time_job.h"

#include <array>
#include <cstdint>
#include <span>

namespace orv::render {

struct LogicJob {
    // Interleaved entries: 2k channel A byte k, 2k + 1 channel B byte k, eight samples each with
    // the earliest in bit 7; 256 ends the data. Entries past the end read as 256.
    std::span<const uint16_t> samples;
    int32_t record_samples = 0;   // display_count x 4: samples per channel the record holds
    int32_t frame_count = 6144;   // F: entries of an instrument frame
    int32_t view_centre = 0;      // timebar maximum - position
    int32_t timebar_position = 0;
    double trigger_x_percent = 50.0; // CurrentSettings
    int32_t view_offset = 12288;     // CurrentSettings
    uint8_t run_mode = 1;            // CurrentSettings
    orv::LogicSettings live;         // LogicSettings: zoom, summary, trigger
    orv::LogicSettings frame;        // LogicFrameSettings: the frame on screen
    uint8_t data_switch = 0;         // 0 none, 1 hexadecimal, 2 binary
    TracePrefs prefs;
    uint32_t a_colour = 0x00FFFF;    // Label7: channel A and the clock rows
    uint32_t b_colour = 0x00FF00;    // Label8
    int32_t x1 = 0, x2 = 0;          // vertical cursors, pixels
    int measure_panel_height = 0;    // lb_logic_info stays empty at 10 pixels or less
    int screen_height = 768;         // lb_cur_info stays empty below 601 pixels
};

// Long texts of the logic view, in fixed buffers so a pass allocates nothing. Lines end with
// "\r\n".
template <std::size_t N>
struct FixedText {
    std::array<char, N> text{};
    std::size_t size = 0;
    const char* c_str() const { return text.data(); }
    void clear() {
        size = 0;
        text[0] = '\0';
    }
    void append(const char* s) {
        while (*s && size + 1 < N) text[size++] = *s++;
        text[size] = '\0';
    }
};

struct LogicResult {
    bool rendered = false;            // false: the image is too small to draw on
    double trigger_column = 0;        // not clamped
    int32_t trigger_column_px = 0;    // clamped to the plot, truncated
    ReadoutText time_text, freq_text, zoom_text; // cursor read-outs (empty with the cursors off)
    FixedText<1024> data_text;        // lb_logic_info
    FixedText<512> summary_text;      // lb_cur_info
    bool demo_visible = false;        // Demo_show
};

} // namespace orv::render
