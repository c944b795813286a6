// SPDX-License-Identifier: MIT
#include "render/colour.h"
#include "render/decode_rows.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orv::render;

namespace {

constexpr uint32_t kA = 0x00FFFF;
constexpr int kPairs = 200, kStep = 110; // trace A falls at pair kStep
constexpr uint64_t kFirst = 5000;        // the decoder's number of the record's first pair

struct StepFrame {
    std::vector<uint16_t> samples = std::vector<uint16_t>(2 * kPairs, 127);
    TimeJob job;
    QImage image{401, 121, QImage::Format_RGB32};
    TimeRenderState state;

    StepFrame() {
        for (int j = 0; j < kPairs; ++j) samples[static_cast<std::size_t>(2 * j)] = j < kStep ? 77 : 177;
        job.samples = samples;
        job.record_length = job.fill_position = 2 * kPairs;
        job.span_current = job.span_frame = kPairs / 2; // the plot shows half the record
        job.current.view_offset = job.frame.view_offset = 0;
        job.prefs.grid_on = false;
        job.prefs.cursor_on = false;
        job.a_colour = kA;
        job.show_b = false;
        job.show_markers = false;
    }
    // The first column where trace A reaches the row it keeps after the step.
    int step_column() const {
        int low_row = -1;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(image.width() - 5, y) == to_qcolor(kA)) low_row = y;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, low_row) == to_qcolor(kA)) return x;
        return -1;
    }
};

} // namespace

// An annotation starting at the step's sample begins in the column where the trace steps, and
// its box is drawn there in its class's colour, for any scroll and zoom of the view.
TEST(DecodeRows, BoxesStartWhereTheTraceDrawsTheirSample) {
    struct Case {
        const char* name;
        int view_centre;
        double current_ms, frame_ms;
    };
    const Case cases[] = {
        {"centred", kStep, 1.0, 1.0},
        {"scrolled right", kStep - 30, 1.0, 1.0},
        {"scrolled left", kStep + 30, 1.0, 1.0},
        {"zoomed in", kStep + 10, 0.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepFrame f;
        f.job.view_centre = c.view_centre;
        f.job.current.time_per_div_ms = c.current_ms;
        f.job.frame.time_per_div_ms = c.frame_ms;
        ASSERT_TRUE(render_time(f.job, f.image, f.state).rendered);
        const int edge = f.step_column();
        ASSERT_GT(edge, 0);

        DecodeOverlay overlay;
        overlay.lanes = {"uart: RX"};
        overlay.first_sample = kFirst;
        overlay.marks.push_back({kFirst + kStep, kFirst + kStep + 20, 0, 3, {"Data: 55", "55"}});
        const TimeAxis axis = time_axis(f.job, f.image.width());
        const MarkColumns m = mark_columns(overlay, overlay.marks[0], axis);
        EXPECT_NEAR(m.left, edge, 1.0);
        EXPECT_NEAR(m.right - m.left, 21 * 2 * axis.columns_per_entry, 1e-9);

        draw_decode_rows(overlay, axis, f.image);
        const int y = lane_top(0, 1, f.image.height()) + 3;
        const auto x = static_cast<int>(std::ceil(m.left));
        EXPECT_EQ(f.image.pixelColor(x + 1, y), QColor::fromRgb(class_colour(3)));
        EXPECT_NE(f.image.pixelColor(x - 2, y), QColor::fromRgb(class_colour(3)));
    }
}

TEST(DecodeRows, TheLongestTextThatFitsElseAMarker) {
    const auto six_per_char = [](std::string_view t) { return 6.0 * static_cast<double>(t.size()); };
    const std::vector<std::string> texts{"Data write: A1", "Write A1", "A1"};
    struct Case {
        double width;
        int chosen;
    };
    // A text fits with 4 pixels to spare.
    for (const Case& c : {Case{200, 0}, Case{88, 0}, Case{87.9, 1}, Case{52, 1}, Case{51, 2}, Case{16, 2}, Case{15, -1}})
        EXPECT_EQ(choose_text(texts, c.width, six_per_char), c.chosen) << c.width;
    EXPECT_EQ(choose_text({}, 500, six_per_char), -1);
}
