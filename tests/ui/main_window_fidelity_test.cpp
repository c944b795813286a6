// SPDX-License-Identifier: MIT
// Details of the main window a user meets at once: the run buttons' accelerators, literal
// ampersands in captions, tool tips of the controls without a caption, a control panel that
// never overlaps on a small window, the trigger marker grabbed where it is drawn, the FFT
// window's smallest size, an exception shown instead of ending the program, and the link-error
// window closed when the link is back.
#include "front_panel_fixture.h"

#include "core/calibration/calibration_data.h"
#include "ui/analysis/analysis_links.h"
#include "ui/application/guarded_events.h"
#include "ui/shared/message_forms.h"
#include "ui/shared/trace_view.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolBar>

#include <memory>
#include <stdexcept>

namespace {

using orv::test::MainWindowFixture;

class MainWindowFidelity : public MainWindowFixture {};

TEST_F(MainWindowFidelity, EveryRunButtonAcceleratorPressesIt) {
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    const struct {
        Qt::Key key;
        orv::RunMode mode;
    } keys[] = {{Qt::Key_N, orv::RunMode::Normal}, {Qt::Key_H, orv::RunMode::Hold}, {Qt::Key_S, orv::RunMode::Single},
                {Qt::Key_A, orv::RunMode::Auto},   {Qt::Key_D, orv::RunMode::Demo}};
    for (const auto& k : keys) {
        QTest::keyClick(&form(), k.key, Qt::AltModifier);
        QTest::qWait(300); // the button's press animation ends in its click
        EXPECT_EQ(settings().run_mode, k.mode) << "Alt+" << QKeySequence(k.key).toString().toStdString();
    }
}

TEST_F(MainWindowFidelity, CaptionsAndToolTips) {
    QAction* centre = form().findChild<QAction*>(QStringLiteral("ToolButton22"));
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->iconText(), QStringLiteral("Trig & View At Center"));
    EXPECT_EQ(centre->toolTip(), QStringLiteral("Trig & View At Center"));
    for (const char* name : {"v1pos", "v2pos", "trigglelevel", "SpeedButton1", "SpeedButton2", "SpeedButton3",
                             "acoupledc", "acouplegnd", "acoupleac", "bcoupledc", "bcouplegnd", "bcoupleac"}) {
        const QWidget* w = form().findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->toolTip().isEmpty()) << name;
    }
    EXPECT_NE(form().findChild<QWidget*>(QStringLiteral("bcouplegnd"))->toolTip().indexOf(QStringLiteral("B")), -1);
}

// At 800 x 600 (and at the 400 x 400 minimum) no two controls of the panel cover each other.
TEST_F(MainWindowFidelity, ControlPanelNeverOverlapsOnASmallWindow) {
    QWidget* panel = form().findChild<QWidget*>(QStringLiteral("controlpanel"));
    ASSERT_NE(panel, nullptr);
    for (const QSize size : {QSize(800, 600), QSize(400, 400)}) {
        form().resize(size);
        QTest::qWait(50);
        std::vector<std::pair<QString, QRect>> boxes;
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(panel) || w->parentWidget() != panel) continue;
            boxes.emplace_back(w->objectName(), QRect(w->mapTo(panel, QPoint(0, 0)), w->size()));
        }
        ASSERT_GT(boxes.size(), 20u);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second))
                    << size.width() << "x" << size.height() << ": " << boxes[i].first.toStdString() << " and "
                    << boxes[j].first.toStdString();
    }
}

// Scrolled off the view, the time marker is drawn at the edge with "<=" or "=>": a press there
// grabs it.
TEST_F(MainWindowFidelity, MarkerOffTheViewIsGrabbedAtItsEdgeMark) {
    const int w = form().trace_image()->width();
    // In view, the window's own idea of the marker column is the renderer's.
    const uint64_t first = form().frames_shown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() > first + 1; }, 5000));
    EXPECT_NEAR(form().marker_grab_column(), form().trigger_marker_column(), 1.0);
    for (int i = 0; i < 8 && form().trigger_marker_column() >= 0 && form().trigger_marker_column() <= w - 1; ++i)
        form().ToolButton15Click();
    const double column = form().trigger_marker_column();
    ASSERT_TRUE(column < 0 || column > w - 1) << column;
    const uint64_t shown = form().frames_shown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() > shown + 1; }, 5000));
    const int edge = column < 0 ? 0 : w - 1;
    form().TimeSerieimageMouseDown(Qt::LeftButton, edge, 5);
    form().TimeSerieimageMouseMove(edge, 5);
    form().TimeSerieimageMouseUp(Qt::LeftButton);
    EXPECT_DOUBLE_EQ(settings().trigger_x_percent, column < 0 ? 0.0 : 100.0);
}

TEST_F(MainWindowFidelity, FftWindowIsNeverSmallerThan200) {
    std::unique_ptr<QWidget> fft(orv::ui::create_analysis_form("TFFT_Form", ctx_));
    ASSERT_NE(fft, nullptr);
    fft->show();
    // A window manager that ignores the minimum size hint resizes the window anyway.
    QResizeEvent small(QSize(120, 150), fft->size());
    QApplication::sendEvent(fft.get(), &small);
    EXPECT_EQ(fft->size(), QSize(200, 200));
    fft->hide();
}

TEST(GuardedEvents, AnEscapingExceptionIsShownUnderTheProgramTitle) {
    orv::test::captured_messages().clear();
    EXPECT_FALSE(orv::ui::deliver_guarded([]() -> bool { throw std::runtime_error("Range check error"); }));
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    EXPECT_EQ(orv::test::captured_messages()[0].text, "Range check error");
    EXPECT_EQ(orv::test::captured_messages()[0].caption, "RTM5800");
    EXPECT_TRUE(orv::ui::deliver_guarded([] { return true; }));
}

} // namespace

namespace {

// Hovering over an X cursor shows the horizontal-split pointer and dragging it the vertical-split
// one; a Y cursor the other way round (the program's pointer codes).
TEST_F(MainWindowFidelity, CursorPointerShapes) {
    ctx_.user_prefs.cursor_on = 1;
    const auto [x1, x2, y1, y2] = form().cursors();
    const auto shape = [&] { return form().trace_image()->cursor().shape(); };
    const int mid_x = (x1 + x2) / 2, mid_y = (y1 + y2) / 2;
    form().TimeSerieimageMouseMove(x1, mid_y);
    EXPECT_EQ(shape(), Qt::SplitHCursor) << "hovering over X1";
    form().TimeSerieimageMouseDown(Qt::LeftButton, x1, mid_y);
    form().TimeSerieimageMouseMove(x1 + 3, mid_y);
    EXPECT_EQ(shape(), Qt::SplitVCursor) << "dragging X1";
    form().TimeSerieimageMouseUp(Qt::LeftButton);
    form().TimeSerieimageMouseMove(mid_x, y2);
    EXPECT_EQ(shape(), Qt::SplitVCursor) << "hovering over Y2";
    form().TimeSerieimageMouseDown(Qt::LeftButton, mid_x, y2);
    form().TimeSerieimageMouseMove(mid_x, y2 + 3);
    EXPECT_EQ(shape(), Qt::SplitHCursor) << "dragging Y2";
    form().TimeSerieimageMouseUp(Qt::LeftButton);
    EXPECT_EQ(shape(), Qt::ArrowCursor);
}

// The engine says the link is back: the window that said it was broken goes, while another
// message shown since stays.
TEST_F(MainWindowFidelity, LinkBackClosesOnlyTheLinkErrorWindow) {
    orv::ui::Tgeneral_error_form window;
    form().set_windows(nullptr, nullptr, &window);
    form().show_general_error(orv::kLinkErrorMessage);
    EXPECT_TRUE(window.isVisible());
    form().close_general_error(orv::kLinkErrorMessage);
    EXPECT_FALSE(window.isVisible());
    form().show_general_error(orv::calibration::kNoCalibrationMessage);
    form().close_general_error(orv::kLinkErrorMessage);
    EXPECT_TRUE(window.isVisible());
    form().set_windows(nullptr, nullptr, nullptr);
}

} // namespace
