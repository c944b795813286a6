// SPDX-License-Identifier: MIT
// "Main Window Setting" and "Probe Setting": only OK changes anything, Default loads the factory
// values into the controls, a probe change rescales labels and lists without a register write,
// and the layout commands.
#include "front_panel_fixture.h"

#include "core/scope/byte_image.h"
#include "ui/front_panel/front_panel.h"
#include "ui/shared/knob_widget.h"
#include "ui/front_panel/mainview_setup_form.h"
#include "ui/front_panel/probe_setup_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>

namespace {

using orv::test::MainWindowFixture;

// Each test runs against the fixture's main window and its dialogs; ctx_ holds the stored
// preferences (user_prefs) and the factory ones (default_prefs), and lib_.writes collects what is
// sent to the instrument.
class SettingsDialogs : public MainWindowFixture {};

// Button3 is Default, Button2 is Cancel; the stored preferences are compared byte for byte, so a
// change to any field would fail the test, not only to the two set here.
TEST_F(SettingsDialogs, DefaultThenCancelChangesNothing) {
    auto* d = form().mainview_setup();
    ASSERT_NE(d, nullptr);
    // Both fields are moved off their expected factory values so that Default has something to
    // change in the controls.
    ctx_.user_prefs.logic_scope_enabled = 0;
    ctx_.user_prefs.grid_colour = 0x123456;
    const auto before = orv::to_bytes(ctx_.user_prefs);
    d->show();
    // CheckBox6 drives logic_scope_enabled (see OkStoresAndAppliesTheLook), so a tick here shows
    // the factory value reached the control while the stored field is still 0.
    d->Button3Click();
    EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("CheckBox6"))->isChecked());
    EXPECT_EQ(d->swatch_colour(orv::ui::TMainview_Setup_Panel::Grid), static_cast<uint32_t>(ctx_.default_prefs.grid_colour));
    d->Button2Click();
    EXPECT_EQ(orv::to_bytes(ctx_.user_prefs), before);
    // Neither Default nor Cancel sends anything.
    EXPECT_TRUE(lib_.writes.empty());
    // Shown again, the controls read the stored fields, not the defaults left in them.
    d->show();
    EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("CheckBox6"))->isChecked());
    EXPECT_EQ(d->swatch_colour(orv::ui::TMainview_Setup_Panel::Grid), 0x123456u);
    d->close();
}

TEST_F(SettingsDialogs, OkStoresAndAppliesTheLook) {
    auto* d = form().mainview_setup();
    ctx_.user_prefs.logic_scope_enabled = 0;
    // The colour chooser is replaced so a swatch click needs no dialog: it returns true and sets
    // blue, 0x0000FF, which OK must store in a_colour.
    d->pick_colour = [](uint32_t& c) {
        c = 0x0000FF;
        return true;
    };
    d->show();
    // CheckBox6 maps to logic_scope_enabled, CheckBox4 to grid_on and radio id 2 to
    // channel_draw_mode 2, as the expectations below check.
    d->findChild<QCheckBox*>(QStringLiteral("CheckBox6"))->setChecked(true);
    d->findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->setChecked(false);
    d->findChild<QButtonGroup*>(QStringLiteral("RadioGroup1_items"))->button(2)->setChecked(true);
    d->swatch_click(orv::ui::TMainview_Setup_Panel::ChannelA);
    d->Button1Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ctx_.user_prefs.logic_scope_enabled, 1);
    EXPECT_EQ(ctx_.user_prefs.grid_on, 0);
    EXPECT_EQ(ctx_.user_prefs.channel_draw_mode, 2);
    EXPECT_EQ(ctx_.user_prefs.a_colour, 0x0000FF);
    // isVisibleTo(&form()) checks visibility relative to the main window, so the result does not
    // depend on the window being shown on screen.
    EXPECT_TRUE(form().findChild<QPushButton*>(QStringLiteral("ex_sp4"))->isVisibleTo(&form()));
    EXPECT_FALSE(form().findChild<QPushButton*>(QStringLiteral("sb_4"))->isVisibleTo(&form()));
    // The stored 0x0000FF is expected to appear in Label7's style sheet as #ff0000, so the stored
    // colour and the style sheet colour have their bytes in opposite order.
    EXPECT_NE(form().findChild<QLabel*>(QStringLiteral("Label7"))->styleSheet().indexOf(QStringLiteral("#ff0000")), -1);

    // While the logic oscilloscope runs it cannot be withdrawn.
    form().scope().logic_mode = true;
    d->show();
    d->findChild<QCheckBox*>(QStringLiteral("CheckBox6"))->setChecked(false);
    d->Button1Click();
    EXPECT_EQ(ctx_.user_prefs.logic_scope_enabled, 1);
    // Turned off again so the fixture is left as it was found.
    form().scope().logic_mode = false;
}

TEST_F(SettingsDialogs, ProbeOnTheTriggerChannelRescalesWithoutSending) {
    // Channel A must be the trigger source, so the A probe change must also rescale the trigger
    // level.
    ASSERT_EQ(settings().trigger_source, 0);
    settings().trigger_level = 40;
    settings().a_position = 10;
    // The refresh derives the volt values from the raw level 40 and position 10; they are captured
    // as the baseline for the ×10 check.
    form().refresh_front_panel();
    const double level_volts = settings().trigger_level_volts;
    const double position_volts = settings().a_position_volts;
    auto* knob = form().front_panel()->knobs[orv::ui::FrontPanel::V1Div];
    const double angle = knob->angle();
    // Only writes made by the probe change are counted from here.
    lib_.writes.clear();

    auto* d = form().probe_setup();
    d->show();
    d->probe_a_group()->button(1)->setChecked(true); // 1:10
    d->Button1Click();
    EXPECT_EQ(ctx_.user_prefs.probe_a, 1);
    EXPECT_DOUBLE_EQ(settings().trigger_level_volts, level_volts * 10);
    EXPECT_DOUBLE_EQ(settings().a_position_volts, position_volts * 10);
    // With a 1:10 probe the A list runs 50V/Div down to 100mV/Div across its 9 entries, while B's
    // list still starts at 5V/Div, so only the A channel is rescaled.
    EXPECT_DOUBLE_EQ(settings().a_volts_per_div, 50.0);
    QComboBox* list = form().front_panel()->a_div_cb;
    ASSERT_EQ(list->count(), 9);
    EXPECT_EQ(list->itemText(0).toStdString(), "50V/Div");
    EXPECT_EQ(list->itemText(8).toStdString(), "100mV/Div");
    EXPECT_EQ(form().front_panel()->b_div_cb->itemText(0).toStdString(), "5V/Div");
    // The knob angle and the empty write list show that the probe change rescales what is
    // displayed and sends nothing.
    EXPECT_DOUBLE_EQ(knob->angle(), angle);
    EXPECT_TRUE(lib_.writes.empty());

    // Default only selects 1:1 in the dialog.
    d->show();
    // Default only checks id 0 (1:1) in the dialog; Cancel then leaves the stored 1:10 (probe_a 1)
    // in place.
    d->Button3Click();
    EXPECT_EQ(d->probe_a_group()->checkedId(), 0);
    d->Button2Click();
    EXPECT_EQ(ctx_.user_prefs.probe_a, 1);
}

TEST_F(SettingsDialogs, LayoutCommandsAndMinimumSize) {
    auto* s1 = form().findChild<QSplitter*>(QStringLiteral("Splitter1"));
    auto* s2 = form().findChild<QSplitter*>(QStringLiteral("Splitter2"));
    // Maximize collapses the second pane of both splitters to 2 pixels.
    form().MaximizeMainView1Click();
    EXPECT_EQ(s1->sizes().value(1), 2);
    EXPECT_EQ(s2->sizes().value(1), 2);
    form().ToolButton1Click(); // both collapsed: normalise both
    EXPECT_EQ(s1->sizes().value(1), 410);
    EXPECT_GT(s2->sizes().value(1), 2);
    // ToolButton2 toggles Splitter1 alone between collapsed (2) and the normal 410.
    form().ToolButton2Click();
    EXPECT_EQ(s1->sizes().value(1), 2);
    form().ToolButton2Click();
    EXPECT_EQ(s1->sizes().value(1), 410);

    auto* bar = form().findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    const bool shown = bar->isVisible();
    form().ToolBar2Click();
    EXPECT_NE(bar->isVisible(), shown);
    // Toggled a second time so the toolbar ends as it began.
    form().ToolBar2Click();

    form().resize(300, 200);
    // The wait lets the resize events be processed before the minimum of 400 by 400 is checked.
    QTest::qWait(20);
    EXPECT_GE(form().width(), 400);
    EXPECT_GE(form().height(), 400);
}

// On the smallest window a normal control panel (410 pixels) is wider than the window: every
// layout command leaves a view of at least 20 pixels, as a resize or a splitter drag does.
TEST_F(SettingsDialogs, LayoutCommandsLeaveAView) {
    form().resize(400, 400);
    // The resize may only take effect once events are processed, so the test waits for the width
    // to reach 400.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().width() == 400; }, 5000));
    auto* view = form().findChild<QWidget*>(QStringLiteral("viewpanel"));
    ASSERT_NE(view, nullptr);
    using Form = orv::ui::TMainForm;
    // ToolButton2 appears twice because it toggles: the first call collapses the pane and the
    // second restores it, so both states are checked.
    const std::pair<const char*, void (Form::*)()> commands[] = {
        {"NormalizeControlPanel1", &Form::NormalizeControlPanel1Click},
        {"NormalizeMeasurementPanel1", &Form::NormalizeMeasurementPanel1Click},
        {"MaximizeMainView1", &Form::MaximizeMainView1Click},
        {"ToolButton1", &Form::ToolButton1Click},
        {"ToolButton2", &Form::ToolButton2Click},
        {"ToolButton2", &Form::ToolButton2Click},
        {"ToolButton4", &Form::ToolButton4Click},
    };
    for (const auto& [name, command] : commands) {
        // Tags any failure inside the loop with the command's name.
        SCOPED_TRACE(name);
        (form().*command)();
        EXPECT_GE(view->width(), 20);
        EXPECT_GE(view->height(), 20);
    }
}

} // namespace
