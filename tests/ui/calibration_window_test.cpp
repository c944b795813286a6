// SPDX-License-Identifier: MIT
// The calibration windows over the whole application and the in-process simulated instrument:
// what the front panel shows after the procedure, and the calibration data view while it is open.
#include "ui_test_environment.h"

#include "core/calibration/calibration_analysis.h"
#include "core/scope/acquisition.h"
#include "ui/application/application.h"
#include "ui/calibration/calibration_forms.h"
#include "ui/calibration/calibration_links.h"
#include "ui/front_panel/front_panel.h"
#include "ui/main_window/main_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <string>

namespace {

using orv::test::TempProgramFolder;

class CalibrationWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder_.ok()) GTEST_SKIP() << "ORV_PROGRAM_DIR has no setup files";
        orv::test::captured_messages().clear();
        orv::ui::AppOptions o;
        o.home = folder_.path();
        o.simulate_model = 1;
        app_ = std::make_unique<orv::ui::Application>(o);
        ASSERT_FALSE(app_->create().has_value());
        app_->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form().scope().info_received && form().frames_shown() > 2; }, 5000));
    }
    void TearDown() override {
        if (app_) form().close();
        app_.reset();
    }
    orv::ui::TMainForm& form() { return *app_->main_form(); }
    orv::ui::CalibrationLinks& cal() { return *form().calibration(); }
    orv::ScopeContext& ctx() { return form().scope().context(); }

    TempProgramFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<orv::ui::Application> app_;
};

bool green(const QPushButton* b) { return b->styleSheet().contains(QStringLiteral("#00ff00")); }

// The sweep runs on AC at 1 V/div and 1 ms/div; aborting it (here in the window before "Begin
// Calibration") gives the panel back as it was, DC included.
TEST_F(CalibrationWindow, AbortShowsTheFrontPanelAsItWasBefore) {
    orv::ui::FrontPanel& fp = *form().front_panel();
    form().acoupledcClick(orv::kCouplingDC);
    form().bcoupledcClick(orv::kCouplingDC);
    fp.a_div_cb->setCurrentIndex(3);
    form().a_div_cbChange();
    const orv::Torv before = ctx().current_settings;
    const QString a_range = fp.a_div_cb->currentText();
    ASSERT_NE(before.a_volt_div, 4);

    form().Calibrate1Click();
    ASSERT_TRUE(cal().first->isVisible());
    cal().first->next->click();
    ASSERT_TRUE(cal().mid->isVisible());
    EXPECT_EQ(ctx().current_settings.a_coupling, orv::kCouplingAC) << "the sweep's settings";
    cal().mid->abort->click();

    EXPECT_TRUE(form().isVisible());
    const orv::Torv& after = ctx().current_settings;
    EXPECT_EQ(after.a_coupling, orv::kCouplingDC);
    EXPECT_EQ(after.b_coupling, orv::kCouplingDC);
    EXPECT_EQ(after.a_volt_div, before.a_volt_div);
    EXPECT_EQ(after.time_base, before.time_base);
    EXPECT_TRUE(green(fp.a_couple[orv::kCouplingDC]));
    EXPECT_FALSE(green(fp.a_couple[orv::kCouplingAC]));
    EXPECT_TRUE(green(fp.b_couple[orv::kCouplingDC]));
    EXPECT_EQ(fp.a_div_cb->currentText(), a_range);
    // And the instrument received them.
    EXPECT_EQ(ctx().sent_settings.a_coupling, orv::kCouplingDC);
    EXPECT_EQ(ctx().sent_settings.a_volt_div, before.a_volt_div);
}

// The five statistics lines of the view, one after the other.
std::string shown(const orv::ui::TCali_info_form& view) {
    std::string all;
    for (const QLabel* l : view.stats) all += l->text().toStdString() + "|";
    return all;
}

// The view open beside the calibration window: "Factory Setting" puts the shipped table in use,
// and the next ticks show its statistics instead of the calibrated unit's.
TEST_F(CalibrationWindow, DataViewFollowsFactorySettingOnTheTick) {
    orv::ui::TCali_info_form& view = *cal().info;
    form().ViewCalibrationData1Click(true);
    ASSERT_TRUE(view.isVisible());
    const std::string calibrated = shown(view);

    form().Calibrate1Click();
    ASSERT_TRUE(cal().first->isVisible());
    cal().first->factory->click();
    const auto f = orv::calibration::statistics_lines(orv::calibration::run_calibration_analysis(ctx()));
    const std::string factory = f.x + "|" + f.d1 + "|" + f.d2 + "|" + f.px + "|" + f.zx + "|";
    ASSERT_NE(factory, calibrated) << "the shipped table differs from the unit's";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(view) == factory; }, 2000)) << shown(view);
}

} // namespace
