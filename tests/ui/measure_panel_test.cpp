// SPDX-License-Identifier: MIT
// The measurement panel in the application: its layout, the selection form, the copy commands,
// and frequency tracking applied on the main thread after a PeakThread pass.
#include "ui_test_environment.h"

#include "core/scope/acquisition.h"
#include "core/scope/tables.h"
#include "ui/analysis/analysis_links.h"
#include "ui/analysis/analysis_workers.h"
#include "ui/application/application.h"
#include "ui/analysis/measure_select_form.h"
#include "core/analysis/statistics_setup.h"
#include "ui/statistics/statistics_links.h"
#include "ui/statistics/statistics_table.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QButtonGroup>
#include <QClipboard>
#include <QSlider>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

namespace {

using orv::test::TempProgramFolder;

class MeasurePanel : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder_.ok()) GTEST_SKIP() << "ORV_PROGRAM_DIR has no setup files";
        orv::ui::AppOptions o;
        o.home = folder_.path();
        app_ = std::make_unique<orv::ui::Application>(o);
        ASSERT_FALSE(app_->create().has_value());
        main_ = app_->main_form();
        links_ = main_->analysis();
        ASSERT_NE(links_, nullptr);
        orv::test::captured_messages().clear();
    }
    QLabel* label(int i) const { return main_->findChild<QLabel*>(QStringLiteral("mrl_%1").arg(i)); }

    // Runs one PeakThread pass over `samples` and waits until the main thread has taken it.
    void run_peak_pass(const std::vector<uint16_t>& samples, const orv::Torv& frame) {
        orv::ui::PeakThread* w = links_->peak_thread;
        ASSERT_TRUE(w->try_acquire());
        orv::FrameJob& job = w->job();
        std::copy(samples.begin(), samples.end(), job.samples.get());
        job.frame_length = static_cast<uint32_t>(samples.size());
        job.display_count = job.frame_length;
        job.device_model = main_->context().device_model;
        job.counts_per_div = 25.0;
        job.frame_settings = frame;
        job.current_settings = main_->context().current_settings;
        job.prefs = main_->context().user_prefs;
        w->start();
        ASSERT_TRUE(QTest::qWaitFor([w] { return !w->busy(); }, 5000));
    }

    TempProgramFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<orv::ui::Application> app_;
    orv::ui::TMainForm* main_ = nullptr;
    orv::ui::AnalysisLinks* links_ = nullptr;
};

// A square wave whose period is `period` sample pairs, 100 counts peak to peak about the centre.
std::vector<uint16_t> square(int pairs, int period) {
    std::vector<uint16_t> s;
    for (int i = 0; i < pairs; ++i) {
        const uint16_t v = (i % period) < period / 2 ? 77 : 177;
        s.push_back(v);
        s.push_back(v);
    }
    return s;
}

TEST_F(MeasurePanel, LabelsFlowInRowsAndShowTheirReadings) {
    orv::Torv frame = main_->context().current_settings;
    frame.a_volts_per_div = frame.b_volts_per_div = 1.0;
    frame.a_position = frame.b_position = 0;
    run_peak_pass(square(3000, 100), frame);
    EXPECT_EQ(label(4)->text(), QStringLiteral("A: Vpp= 3.960 V"));
    // Width for two labels and a bit: rows of two, starting at (10, 7).
    QWidget* panel = main_->findChild<QWidget*>(QStringLiteral("measurepanel"));
    panel->resize(10 + 2 * 210 + 5, 200);
    main_->measurepanelResize();
    EXPECT_EQ(label(0)->pos(), QPoint(10, 7));
    EXPECT_EQ(label(1)->pos(), QPoint(220, 7));
    EXPECT_EQ(label(2)->pos(), QPoint(10, 39));
    EXPECT_EQ(label(11)->pos(), QPoint(220, 7 + 5 * 32));
    EXPECT_EQ(label(0)->font().pointSize(), 16);
    EXPECT_FALSE(links_->measure_scroll->isVisible()) << "everything fits";
}

// A panel too low for its rows (a small window) scrolls them beside a bar: the wheel or the bar
// brings channel B's last reading into view, and no reading lies under the bar or another one.
TEST_F(MeasurePanel, RowsThatDoNotFitScroll) {
    main_->show();
    QWidget* panel = main_->findChild<QWidget*>(QStringLiteral("measurepanel"));
    panel->resize(300, 100);
    main_->measurepanelResize();
    QScrollBar* bar = links_->measure_scroll;
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().right(), panel->width() - 1);
    const auto in_view = [&](int i) { return panel->rect().contains(label(i)->geometry()); };
    EXPECT_TRUE(in_view(0));
    EXPECT_FALSE(in_view(11));
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(label(i)->geometry().intersects(bar->geometry())) << i;
        for (int j = i + 1; j < 12; ++j) EXPECT_FALSE(label(i)->geometry().intersects(label(j)->geometry())) << i << j;
    }
    // The wheel over a reading scrolls down, a page a notch at the most.
    for (int notch = 0; notch < 6; ++notch) {
        QWheelEvent down(QPointF(20, 20), panel->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(label(0), &down);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(in_view(11));
    EXPECT_FALSE(in_view(0));
    // Room again: no bar, the rows from the top.
    panel->resize(10 + 2 * 210 + 5, 200);
    main_->measurepanelResize();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(label(0)->pos(), QPoint(10, 7));
}

// A channel whose frame reaches code 0 or 255 shows its readings in orange, whatever their own
// colour; the texts, and so what Copy copies, stay as they are. A label shown as blanks keeps
// its own colour.
TEST_F(MeasurePanel, ReadingsOfAClippedTraceAreShownInTheWarningColour) {
    orv::Torv frame = main_->context().current_settings;
    frame.a_volts_per_div = frame.b_volts_per_div = 1.0;
    frame.a_position = frame.b_position = 0;
    std::vector<uint16_t> clipped = square(3000, 100);
    for (std::size_t i = 0; i < clipped.size(); i += 2)
        if (clipped[i] == 77) clipped[i] = 0; // channel A down to the bottom code
    main_->context().current_settings.measure_count = 5; // label 5, A's frequency, shows blanks
    main_->mrl_3ContextPopup(2);
    const QString orange = QStringLiteral("color: #ff8000;"), own = QStringLiteral("color: #00ff00;");
    const struct {
        const char* what;
        std::vector<uint16_t> samples;
        bool a_clipped;
    } passes[] = {{"A clipped", clipped, true}, {"nothing clipped", square(3000, 100), false}};
    for (const auto& p : passes) {
        SCOPED_TRACE(p.what);
        run_peak_pass(p.samples, frame);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(label(i)->styleSheet(), p.a_clipped ? orange : own) << i;
        for (int i = 5; i < 12; ++i) EXPECT_EQ(label(i)->styleSheet(), own) << i;
        EXPECT_EQ(label(2)->text(), p.a_clipped ? QStringLiteral("A: Vmax= 5.080 V") : QStringLiteral("A: Vmax= 2.000 V"));
        main_->CopyCurrentMeasurement1Click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), label(2)->text().replace(QLatin1Char(' '), QLatin1Char('\t')));
    }
}

// "Copy All Measurements" with four labels shown: the four texts and eight lines of six tabs.
TEST_F(MeasurePanel, CopyCommandsTurnBlanksIntoTabs) {
    orv::Torv frame = main_->context().current_settings;
    frame.a_volts_per_div = frame.b_volts_per_div = 1.0;
    run_peak_pass(square(3000, 100), frame);
    main_->context().current_settings.measure_count = 4;
    main_->measurepanelResize();
    main_->SaveAll1Click();
    const QString all = QGuiApplication::clipboard()->text();
    const QStringList lines = all.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 14); // leading empty line, twelve labels, empty tail
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_EQ(lines[1], label(0)->text().replace(QLatin1Char(' '), QLatin1Char('\t')));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("A:\tVavg=\t")));
    for (int i = 5; i <= 12; ++i) EXPECT_EQ(lines[i], QStringLiteral("\t\t\t\t\t\t")) << i;
    // The current measurement is the label whose menu was opened last (label 0 before any).
    main_->CopyCurrentMeasurement1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines[1]);
    main_->mrl_3ContextPopup(2);
    main_->CopyCurrentMeasurement1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines[3]);
    EXPECT_TRUE(orv::test::captured_messages().empty());
}

TEST_F(MeasurePanel, SelectionFormStoresChoiceColourAndCount) {
    main_->mrl_0Click(3);
    orv::ui::Tmeasureselectform* form = links_->select;
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->RadioGroup1->checkedId(), 3);
    form->RadioGroup1->button(10)->setChecked(true);
    form->TrackBar1->setValue(5);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("5"));
    form->BitBtn1Click();
    EXPECT_FALSE(form->isVisible());
    const orv::UserPrefs& p = main_->context().user_prefs;
    EXPECT_EQ(p.measure_item[3], 10);
    EXPECT_EQ(p.measure_count, 5);
    EXPECT_EQ(main_->context().current_settings.measure_count, 5);
    EXPECT_EQ(label(5)->text(), QStringLiteral("      "));
    // Default loads the factory choice of the remembered label without storing it.
    main_->mrl_0Click(3);
    form->Button1Click();
    EXPECT_EQ(form->RadioGroup1->checkedId(), main_->context().default_prefs.measure_item[3]);
    form->BitBtn2Click();
    EXPECT_EQ(p.measure_item[3], 10);
}

// Tracking A at 0.4 periods per division steps the time base one position slower, on the main
// thread, and corrects the position of a signal centred 10 codes below mid-screen.
TEST_F(MeasurePanel, FrequencyTrackingIsAppliedOnTheMainThread) {
    orv::Torv& cur = main_->context().current_settings;
    cur.run_mode = orv::RunMode::Auto;
    cur.a_position = 0;
    const int model = main_->context().device_model;
    const orv::Torv frame = cur;
    const int per_div = orv::trigger_span(frame.time_base, model) / 10;
    // 0.4 periods per division; the square wave sits 10 codes below the centre.
    std::vector<uint16_t> s = square(3072, static_cast<int>(per_div / 0.4));
    for (uint16_t& v : s) v = static_cast<uint16_t>(v + 10);
    orv::Torv expected = cur;
    expected.step_time_base(+1, model);

    main_->fabuttonClick(1);
    EXPECT_EQ(main_->findChild<QPushButton*>(QStringLiteral("fabutton"))->styleSheet(), QStringLiteral("color: #00ff00;"));
    run_peak_pass(s, frame);
    EXPECT_EQ(cur.time_base, expected.time_base);
    EXPECT_EQ(cur.a_position, 3);
    EXPECT_EQ(links_->tracking_steps, 1u);
    // The next pass on a frame of the new settings steps again at once: tracking converges at
    // one step a pass.
    cur.run_mode = orv::RunMode::Auto; // no instrument here: the send above fell back to searching
    orv::Torv stepped = cur;
    expected.step_time_base(+1, model);
    std::vector<uint16_t> s2 = square(3072, static_cast<int>(orv::trigger_span(stepped.time_base, model) / 10 / 0.4));
    for (uint16_t& v : s2) v = static_cast<uint16_t>(v + 10 - 3); // the corrected position
    run_peak_pass(s2, stepped);
    EXPECT_EQ(cur.time_base, expected.time_base);
    EXPECT_EQ(links_->tracking_steps, 2u);
    // A pass on a frame made before the last step is dropped.
    run_peak_pass(s, frame);
    EXPECT_EQ(links_->tracking_steps, 2u);

    // "NFT": no tracking.
    main_->fabuttonClick(0);
    const uint8_t tb = cur.time_base;
    orv::Torv now = cur;
    run_peak_pass(s, now);
    EXPECT_EQ(cur.time_base, tb);
    EXPECT_EQ(links_->tracking_steps, 2u);
}

} // namespace

namespace {

// A text's box in the panel's coordinates.
struct Box {
    QString text;
    QRect rect;
};

} // namespace

// At 800 x 600 with statistics on, the twelve rows and their controls lie side by side: no two
// texts intersect, none is wider than its box or reaches under the scroll bar, and the bar
// brings the last row into view. The switch is kept in its own setup file.
TEST_F(MeasurePanel, StatisticsRowsNeverOverlapOnASmallWindow) {
    // A normal window: the first start maximises it, and a maximised window keeps its size.
    main_->showNormal();
    main_->resize(800, 600);
    QTest::qWait(50);
    ASSERT_EQ(main_->size(), QSize(800, 600));
    orv::ui::StatisticsLinks* stats = main_->statistics();
    ASSERT_NE(stats, nullptr);
    main_->context().current_settings.measure_count = 12;
    stats->set_panel_statistics(true);
    // The widest figures a value can give ("-999.99 mHz"), counted as two whole frames.
    orv::StatValues values;
    values.fill(-0.99999);
    ASSERT_TRUE(stats->feed(1, values));
    values.fill(-0.99998);
    ASSERT_TRUE(stats->feed(2, values));
    QWidget* panel = main_->findChild<QWidget*>(QStringLiteral("measurepanel"));
    orv::ui::StatisticsTable* table = stats->table;
    ASSERT_TRUE(table->isVisible());
    EXPECT_FALSE(label(0)->isVisible());
    QScrollBar* bar = links_->measure_scroll;
    ASSERT_TRUE(bar->isVisible()) << "twelve rows do not fit the small panel";

    const QFontMetrics fm(table->font());
    std::vector<Box> boxes;
    for (const auto& c : table->cells())
        if (!c.text.isEmpty()) {
            boxes.push_back({c.text, QRect(table->mapTo(panel, c.rect.topLeft()), c.rect.size())});
            EXPECT_EQ(fm.elidedText(c.text, Qt::ElideRight, c.rect.width()), c.text) << "cut short";
        }
    for (QWidget* w : {static_cast<QWidget*>(table->switch_box()), static_cast<QWidget*>(table->reset_button()),
                       static_cast<QWidget*>(table->trend_button())})
        boxes.push_back({w->objectName(), QRect(w->mapTo(panel, QPoint(0, 0)), w->size())});
    EXPECT_GE(boxes.size(), 3u + 7u * 12u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_LT(boxes[i].rect.right(), bar->x()) << boxes[i].text.toStdString();
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].rect.intersects(boxes[j].rect))
                << boxes[i].text.toStdString() << " and " << boxes[j].text.toStdString();
    }
    bar->setValue(bar->maximum());
    const auto& last = table->cells().back();
    EXPECT_TRUE(panel->rect().contains(QRect(table->mapTo(panel, last.rect.topLeft()), last.rect.size())));

    EXPECT_TRUE(orv::read_statistics_setup(main_->context().program_folder).panel);
    table->switch_box()->setChecked(false);
    EXPECT_FALSE(table->isVisible());
    EXPECT_TRUE(label(0)->isVisible());
    EXPECT_FALSE(orv::read_statistics_setup(main_->context().program_folder).panel);
}
