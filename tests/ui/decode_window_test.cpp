// SPDX-License-Identifier: MIT
// Protocol decoding in the window against the simulated instrument with a UART on input A: a
// decoder added through the Decode dialog is drawn as a row under the trace, its start-bit box
// where trace A falls, and stays on that edge when a click in the packet table scrolls the view.
#include "front_panel_fixture.h"

#include "core/panel/panel_controller.h"
#include "render/colour.h"
#include "render/decode_rows.h"
#include "sim/signal.h"
#include "ui/decode/decode_form.h"
#include "ui/decode/decode_links.h"
#include "ui/decode/decode_setup.h"
#include "ui/decode/packet_table_form.h"
#include "ui/shared/trace_view.h"
#include "ui/shared/worker_thread.h"

#include <QCheckBox>
#include <QTableWidget>

#include <cmath>
#include <cstdlib>

namespace {

using orv::test::MainWindowFixture;

constexpr int kStartBitClass = 2; // the UART decoder's "RX start bits"

class DecodeWindow : public MainWindowFixture {
protected:
    DecodeWindow() {
        orv::sim::SimulatorOptions o;
        o.devices[0].instrument.model = orv::sim::kSimulatedModel;
        o.devices[0].instrument.id = orv::sim::default_id(0);
        o.devices[0].instrument.signal[0] = *orv::sim::parse_signal("uart:19200:Hi");
        // Below A's low level, so each trace's rows stay its own.
        o.devices[0].instrument.signal[1] = *orv::sim::parse_signal("dc:0:-2");
        o.quiet = true;
        sim_options_ = o;
    }

    // The picture shown after the next two passes, with the axis it was drawn on.
    struct Shown {
        QImage image;
        orv::render::TimeAxis axis;
    };
    Shown next_picture() {
        const uint64_t shown = form().frames_shown();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() >= shown + 2; }, 5000));
        form().time_thread()->wait_idle();
        return {form().trace_image()->image(), form().time_thread()->axis()};
    }

    // The mean row of trace A's pixels in a column, above the decoder rows.
    double a_row(const QImage& image, int x, int above) const {
        const QColor a = orv::render::to_qcolor(static_cast<uint32_t>(ctx_.user_prefs.a_colour));
        double sum = 0;
        int n = 0;
        for (int y = 0; y < above; ++y)
            if (image.pixelColor(x, y) == a) {
                sum += y;
                ++n;
            }
        return n ? sum / n : -1.0;
    }

    // The start-bit box of `mark` is drawn in its place, and trace A falls there: high half a bit
    // before it, low half a bit into it.
    void expect_drawn_on_the_edge(const Shown& p, const orv::render::DecodeOverlay& overlay,
                                  const orv::render::DecodeMark& mark, double left, double bit) {
        const int lanes = static_cast<int>(overlay.lanes.size());
        const int top = orv::render::lane_top(mark.lane, lanes, p.image.height());
        const int x = static_cast<int>(std::ceil(left));
        EXPECT_EQ(p.image.pixelColor(x + 1, top + 3), QColor::fromRgb(orv::render::class_colour(kStartBitClass)))
            << "box at column " << x;
        const int lanes_top = orv::render::lane_top(0, lanes, p.image.height());
        const int half = static_cast<int>(bit / 2);
        const double before = a_row(p.image, x - half, lanes_top), after = a_row(p.image, x + half, lanes_top);
        ASSERT_GE(before, 0);
        ASSERT_GE(after, 0);
        EXPECT_GT(after - before, 10.0) << "trace A falls (idle to start bit) at column " << x;
    }
};

TEST_F(DecodeWindow, AUartAddedInTheDialogIsDrawnUnderTheTraceAndFollowsAScroll) {
    form().attach_decode();
    // 0.2 ms/div: about two characters at 19200 baud, a bit a quarter of a division wide.
    ASSERT_TRUE(form().panel().set_time_base(5, form().view_width()));

    form().Decode1Click();
    orv::ui::TDecodeForm* dialog = form().decode()->form;
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->select_decoder(QStringLiteral("uart")));
    // A bad choice is said in the decoding core's words and adds nothing.
    ASSERT_TRUE(dialog->set_choice(QStringLiteral("baudrate"), QStringLiteral("fast")));
    EXPECT_FALSE(dialog->add());
    EXPECT_EQ(dialog->message().toStdString(), "decoder uart: baudrate=fast: not a whole number");
    EXPECT_TRUE(form().decode()->stacks().empty());
    ASSERT_TRUE(dialog->set_choice(QStringLiteral("baudrate"), QStringLiteral("19200")));
    ASSERT_TRUE(dialog->set_choice(QStringLiteral("rx"), QStringLiteral("A")));
    ASSERT_TRUE(dialog->add()) << dialog->message().toStdString();
    EXPECT_EQ(orv::ui::read_decode_setup(folder_.setup_file(orv::ui::kDecodeSetupFile)).stacks,
              std::vector<std::string>{"uart:rx=A:baudrate=19200"});

    // Decoded rows arrive; then the frame is held so the picture stays.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto o = form().decode()->overlay();
            return o && std::any_of(o->marks.begin(), o->marks.end(),
                                    [](const auto& m) { return m.ann_class == kStartBitClass; });
        },
        8000));
    form().sp_control0Click(static_cast<int>(orv::RunMode::Hold));
    QTest::qWait(300);
    Shown p = next_picture();
    // What the picture was drawn with: the held frame's own annotations.
    const auto overlay = form().decode()->overlay_for(form().time_thread()->job().frame_serial);
    ASSERT_TRUE(overlay);
    // The decoder's rows in its order: the bits above the bytes.
    EXPECT_EQ(overlay->lanes, (std::vector<std::string>{"uart: RX bits", "uart: RX"}));

    // The start bit farthest from the view's centre with room around it for the trace's check,
    // clear of the lane captions at the left edge.
    constexpr double kCaptions = 100;
    const orv::render::DecodeMark* mark = nullptr;
    double left = 0, bit = 0;
    const double centre = (p.image.width() - 1) / 2.0;
    for (const auto& m : overlay->marks) {
        const auto c = orv::render::mark_columns(*overlay, m, p.axis);
        const double w = c.right - c.left;
        if (m.ann_class == kStartBitClass && c.left > kCaptions && c.left < p.image.width() - w - 2 &&
            (!mark || std::abs(c.left - centre) > std::abs(left - centre))) {
            mark = &m;
            left = c.left;
            bit = w;
        }
    }
    ASSERT_TRUE(mark) << "no start bit in the view";
    ASSERT_GT(bit, 6.0);
    expect_drawn_on_the_edge(p, *overlay, *mark, left, bit);
    if (const char* dir = std::getenv("ORV_SCREENSHOT_DIR")) p.image.save(QString::fromUtf8(dir) + "/decode_rows.png");

    // Its line in the packet table, clicked, brings it to the view's centre.
    form().DecodePackets1Click();
    QTableWidget* table = form().decode()->table->table();
    const auto& shown = form().decode()->shown();
    int line = -1;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i].start == mark->start && shown[i].ann_class == kStartBitClass) line = static_cast<int>(i);
    ASSERT_GE(line, 0);
    ASSERT_EQ(table->rowCount(), static_cast<int>(shown.size()));
    EXPECT_EQ(table->item(line, 3)->text().toStdString(), shown[static_cast<std::size_t>(line)].texts.front());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(line, 0)).center());

    p = next_picture();
    const auto moved = orv::render::mark_columns(*overlay, *mark, p.axis);
    EXPECT_NEAR(moved.left, (p.image.width() - 1) / 2.0, 2 * 2 * p.axis.columns_per_entry);
    expect_drawn_on_the_edge(p, *overlay, *mark, moved.left, bit);
    if (const char* dir = std::getenv("ORV_SCREENSHOT_DIR")) p.image.save(QString::fromUtf8(dir) + "/decode_rows_scrolled.png");
}

} // namespace
