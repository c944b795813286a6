// SPDX-License-Identifier: MIT
// The main window at the sizes users run it at, in both interface languages: every visible text
// keeps clear of every other, a caption fits its control, and the run keys are in view without
// scrolling the control panel.
#include "front_panel_fixture.h"

#include "core/analysis/measurement_statistics.h"
#include "ui/application/application.h"
#include "ui/main_window/interface_language.h"
#include "ui/statistics/statistics_links.h"
#include "ui/statistics/statistics_table.h"
#include "ui/shared/knob_widget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTranslator>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using orv::test::MainWindowFixture;

struct Box {
    QWidget* widget;
    QRect rect; // in window coordinates, clipped by every ancestor
};

// What of `w` shows, in the window's coordinates: its rectangle cut by each ancestor's.
QRect shown_rect(QWidget* w, QWidget* window) {
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r;
}

bool shows_text(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return !l->text().trimmed().isEmpty();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return !b->text().trimmed().isEmpty();
    return qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<orv::ui::KnobWidget*>(w);
}

bool related(QWidget* a, QWidget* b) { return a->isAncestorOf(b) || b->isAncestorOf(a); }

// A caption cut by its own control's edge: single-line labels and push buttons.
bool caption_cut(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->wordWrap() || l->textFormat() == Qt::RichText || l->text().contains(QLatin1Char('\n'))) return false;
        return l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width();
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QString text = b->text();
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        return b->fontMetrics().horizontalAdvance(text) > b->width() - 4;
    }
    return false;
}

class LayoutWalk : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        if (GetParam() == 1) {
            const char* dir = std::getenv("ORV_PROGRAM_DIR");
            if (!dir || !std::filesystem::exists(std::filesystem::path(dir) / "ORV_5800.chs"))
                GTEST_SKIP() << "no Chinese module in ORV_PROGRAM_DIR";
            translator_ = orv::ui::install_interface_language(1, dir, &translator_owner_);
            ASSERT_NE(translator_, nullptr);
        }
        MainWindowFixture::SetUp();
    }

    QObject translator_owner_;
    QTranslator* translator_ = nullptr;
};

TEST_P(LayoutWalk, NoTextCoversAnotherAndTheRunKeysAreInView) {
    QWidget* window = &form();
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("controlpanel_scroll"));
    ASSERT_NE(scroll, nullptr);
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        window->resize(size);
        QTest::qWait(100);
        ASSERT_EQ(window->size(), size) << at;

        std::vector<Box> boxes;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || !shows_text(w)) continue;
            const QRect r = shown_rect(w, window);
            if (r.isEmpty()) continue;
            boxes.push_back({w, r});
            EXPECT_FALSE(caption_cut(w)) << at << ": the caption of " << w->objectName().toStdString() << " is cut";
        }
        ASSERT_GT(boxes.size(), 30u) << at;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                if (!related(boxes[i].widget, boxes[j].widget)) {
                    EXPECT_FALSE(boxes[i].rect.intersects(boxes[j].rect))
                        << at << ": " << boxes[i].widget->objectName().toStdString() << " and "
                        << boxes[j].widget->objectName().toStdString();
                }

        // The run keys show whole, with the panel scrolled to its top.
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << at;
        const QRect view(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
        for (const char* key : {"sp_control0", "sp_control1", "sp_control2", "sp_control3", "sp_control6",
                                "sp_control7", "autoset_key"}) {
            auto* w = window->findChild<QWidget*>(QString::fromLatin1(key));
            ASSERT_NE(w, nullptr) << key;
            EXPECT_TRUE(view.contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()))) << at << ": " << key;
        }
    }
    // With room to spare the knobs keep their full size.
    auto* time_base = window->findChild<orv::ui::KnobWidget*>(QStringLiteral("timediv"));
    ASSERT_NE(time_base, nullptr);
    EXPECT_EQ(time_base->width(), time_base->bitmap().width());
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutWalk, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param == 1 ? "Chinese" : "English"; });

// The measurement panel with its "Statistics" switch on, in the application (the rows need the
// measurement panel's wiring): at each size every row text keeps clear of every other text of the
// window and of the others, none is cut short, and the panel scrolls to the last row.
class LayoutWalkStatistics : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!folder_.ok()) GTEST_SKIP() << "ORV_PROGRAM_DIR has no setup files";
        if (GetParam() == 1) {
            const char* dir = std::getenv("ORV_PROGRAM_DIR");
            if (!std::filesystem::exists(std::filesystem::path(dir) / "ORV_5800.chs"))
                GTEST_SKIP() << "no Chinese module in ORV_PROGRAM_DIR";
            ASSERT_NE(orv::ui::install_interface_language(1, dir, &translator_owner_), nullptr);
        }
        orv::ui::AppOptions o;
        o.home = folder_.path();
        app_ = std::make_unique<orv::ui::Application>(o);
        ASSERT_FALSE(app_->create().has_value());
    }

    QObject translator_owner_;
    orv::test::TempProgramFolder folder_{"LayoutWalkStatistics" + std::to_string(GetParam())};
    std::unique_ptr<orv::ui::Application> app_;
};

TEST_P(LayoutWalkStatistics, RowTextsKeepClearOfEveryText) {
    orv::ui::TMainForm* window = app_->main_form();
    orv::ui::StatisticsLinks* stats = window->statistics();
    ASSERT_NE(stats, nullptr);
    // Shown as a normal window: the first start maximises it, and a maximised window keeps its size.
    window->showNormal();
    window->context().current_settings.measure_count = 12;
    stats->set_panel_statistics(true);
    // The widest figures a value gives ("-999.99 mHz").
    orv::StatValues values;
    values.fill(-0.99999);
    ASSERT_TRUE(stats->feed(1, values));
    orv::ui::StatisticsTable* table = stats->table;
    auto* bar = window->findChild<QScrollBar*>(QStringLiteral("measure_scroll"));
    ASSERT_NE(bar, nullptr);
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        window->resize(size);
        QTest::qWait(100);
        ASSERT_EQ(window->size(), size) << at;
        std::vector<Box> boxes;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && shows_text(w))
                if (const QRect r = shown_rect(w, window); !r.isEmpty()) boxes.push_back({w, r});
        const QRect shown = shown_rect(table, window);
        std::vector<QRect> cells;
        for (const auto& c : table->cells()) {
            if (c.text.isEmpty()) continue;
            EXPECT_EQ(table->fontMetrics().elidedText(c.text, Qt::ElideRight, c.rect.width()), c.text)
                << at << ": cut short";
            EXPECT_LE(c.rect.right(), table->width()) << at;
            const QRect r = QRect(table->mapTo(window, c.rect.topLeft()), c.rect.size()) & shown;
            if (!r.isEmpty()) cells.push_back(r); // else scrolled out of view
        }
        ASSERT_GT(cells.size(), 7u) << at;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            for (std::size_t j = i + 1; j < cells.size(); ++j)
                EXPECT_FALSE(cells[i].intersects(cells[j])) << at << ": two row texts";
            for (const Box& b : boxes)
                EXPECT_FALSE(cells[i].intersects(b.rect)) << at << ": a row text and " << b.widget->objectName().toStdString();
        }
        if (bar->isVisible()) {
            bar->setValue(bar->maximum());
            const auto& last = table->cells().back();
            EXPECT_TRUE(shown_rect(table, window).contains(QRect(table->mapTo(window, last.rect.topLeft()), last.rect.size())))
                << at << ": the last row is out of reach";
            bar->setValue(0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutWalkStatistics, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param == 1 ? "Chinese" : "English"; });

} // namespace
