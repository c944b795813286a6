// SPDX-License-Identifier: MIT
// The window's measurement statistics beyond the panel: the trend window (its item list, span,
// cursors, CSV, picture) and the measurement log started and stopped from the window.
#include "ui_test_environment.h"

#include "core/analysis/measurement_statistics.h"
#include "ui/application/application.h"
#include "ui/main_window/main_form.h"
#include "ui/statistics/statistics_links.h"
#include "ui/statistics/log_form.h"
#include "ui/statistics/trend_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orv::test::TempProgramFolder;

class StatisticsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder_.ok()) GTEST_SKIP() << "ORV_PROGRAM_DIR has no setup files";
        orv::ui::AppOptions o;
        o.home = folder_.path();
        app_ = std::make_unique<orv::ui::Application>(o);
        ASSERT_FALSE(app_->create().has_value());
        main_ = app_->main_form();
        stats_ = main_->statistics();
        ASSERT_NE(stats_, nullptr);
    }
    // Counts frames 1..n with A:FREQ at 1000 + i and A:DUTY without a value.
    void count_frames(int n) {
        for (int i = 1; i <= n; ++i) {
            orv::StatValues v;
            v.fill(1.0);
            v[orv::stat_item(0, orv::StatQuantity::Freq)] = 1000.0 + i;
            v[orv::stat_item(0, orv::StatQuantity::Duty)] = orv::kNoValue;
            ASSERT_TRUE(stats_->feed(static_cast<uint64_t>(i), v));
        }
    }
    std::vector<std::string> lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

    TempProgramFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<orv::ui::Application> app_;
    orv::ui::TMainForm* main_ = nullptr;
    orv::ui::StatisticsLinks* stats_ = nullptr;
};

TEST_F(StatisticsWindow, TrendOfAnItemWithCursorsCsvAndPicture) {
    count_frames(5);
    main_->findChild<QAction*>(QStringLiteral("MeasurementTrend1"))->trigger();
    orv::ui::TTrendForm* trend = stats_->trend_form;
    ASSERT_TRUE(trend->isVisible());
    // The shown read-outs' items and the six added ones.
    auto* items = trend->findChild<QComboBox*>(QStringLiteral("trend_item"));
    EXPECT_EQ(items->count(), 12 + 6);
    EXPECT_GE(items->findText(QStringLiteral("B: +Width")), 0);
    const int freq = orv::stat_item(0, orv::StatQuantity::Freq);
    trend->set_item(freq);
    EXPECT_EQ(trend->item(), freq);

    const auto [x0, x1] = trend->span();
    EXPECT_LE(x0, x1);
    trend->set_cursor(0, x0);
    trend->set_cursor(1, x1);
    const QString text = trend->cursor_text();
    EXPECT_TRUE(text.contains(QStringLiteral("C1:")) && text.contains(QStringLiteral("\u0394: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("4.0000 Hz"))) << "the difference of the first and last value";
    EXPECT_EQ(trend->picture().width(), trend->trend_image().width() + trend->histogram_image().width());

    const std::string csv = (folder_.path() / "trend.csv").string();
    ASSERT_TRUE(trend->save_csv(QString::fromStdString(csv)));
    const auto l = lines(csv);
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], "position (s),A:FREQ (Hz)");
    EXPECT_EQ(l[5].substr(l[5].find(',')), ",1005");
    // An item no frame had a value for: its lines carry an empty field.
    trend->set_item(orv::stat_item(0, orv::StatQuantity::Duty));
    ASSERT_TRUE(trend->save_csv(QString::fromStdString(csv)));
    EXPECT_EQ(lines(csv)[1].back(), ',');
    const std::string jpg = (folder_.path() / "trend.jpg").string();
    ASSERT_TRUE(trend->save_jpg(QString::fromStdString(jpg)));
    EXPECT_TRUE(QImage(QString::fromStdString(jpg)).size() == trend->picture().size());

    // A reset starts the trend again.
    stats_->reset();
    EXPECT_EQ(stats_->trend().size(), 0u);
}

// The log from the window: the chosen items of every frame, the reset as a comment line, the
// status bar's count while it runs and its Stop button.
TEST_F(StatisticsWindow, LogMeasurementsRunsUntilStoppedFromTheStatusBar) {
    main_->findChild<QAction*>(QStringLiteral("LogMeasurements1"))->trigger();
    orv::ui::TLogForm* log = stats_->log_form;
    ASSERT_TRUE(log->isVisible());
    EXPECT_EQ(log->chosen_items().size(), 12u) << "the shown read-outs are chosen at first";
    const int freq = orv::stat_item(0, orv::StatQuantity::Freq), duty = orv::stat_item(0, orv::StatQuantity::Duty);
    log->choose_items({duty, freq});
    const std::string path = (folder_.path() / "log.csv").string();
    log->set_file(QString::fromStdString(path));
    log->set_interval_s(0.0);
    ASSERT_TRUE(log->start());
    EXPECT_TRUE(stats_->logging());
    count_frames(2);
    stats_->reset();
    ASSERT_TRUE(stats_->feed(3, [] {
        orv::StatValues v;
        v.fill(2.0);
        return v;
    }()));
    auto* bar_text = main_->findChild<QLabel*>(QStringLiteral("log_status_bar"));
    EXPECT_TRUE(main_->statusBar()->isVisibleTo(main_));
    EXPECT_TRUE(bar_text->text().contains(QStringLiteral("3"))) << bar_text->text().toStdString();
    main_->findChild<QPushButton*>(QStringLiteral("log_stop_bar"))->click();
    EXPECT_FALSE(stats_->logging());
    EXPECT_FALSE(main_->statusBar()->isVisibleTo(main_));

    std::vector<std::string> data, comments;
    for (const std::string& l : lines(path)) (l.starts_with('#') ? comments : data).push_back(l);
    ASSERT_EQ(data.size(), 4u);
    // The items in the list's order, whatever order they were ticked in.
    EXPECT_EQ(data[0], "time,A:FREQ (Hz),A:DUTY (%)");
    EXPECT_TRUE(data[1].ends_with(",1001,")) << data[1];
    EXPECT_TRUE(data[3].ends_with(",2,2")) << data[3];
    ASSERT_FALSE(comments.empty());
    EXPECT_NE(comments.back().find("settings changed (reset)"), std::string::npos) << comments.back();
    // A second log cannot start without an item.
    log->choose_items({});
    EXPECT_FALSE(log->start());
}

} // namespace
