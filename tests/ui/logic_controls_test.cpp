// SPDX-License-Identifier: MIT
// The logic analyser in the main window against the simulated instrument: entering and leaving
// the mode, the sample-rate knob, zoom, the run keys, the Logic Setup dialog, the labels the
// renderer fills and the logic data file.
#include "front_panel_fixture.h"

#include "core/logic/logic_file.h"
#include "core/scope/register_command.h"
#include "render/knob_render.h"
#include "render/logic/logic_knob.h"
#include "ui/shared/knob_widget.h"
#include "ui/logic/logic_links.h"
#include "ui/logic/logic_prefer_form.h"
#include "ui/logic/logic_setup_form.h"
#include "ui/shared/trace_view.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using orv::test::captured_messages;

// Fixture for the main window in logic mode: the base fixture builds the window, then SetUp
// creates the setup and preference forms and gives the window a lookup that finds them by object
// name.
class LogicWindow : public orv::test::MainWindowFixture {
protected:
    // The flag goes straight to the base fixture; the default of true runs these tests against the
    // simulated instrument.
    explicit LogicWindow(bool simulate = true) : MainWindowFixture(simulate) {}

    void SetUp() override {
        MainWindowFixture::SetUp();
        // A skipped or fatally failed base setup leaves no usable window, so the logic forms are
        // not created at all.
        if (IsSkipped() || HasFatalFailure()) return;
        // Both forms are built from the shared context and kept in logic_forms_, which owns them
        // for the whole test.
        for (const char* name : {"TLogic_setup_form", "Tlogic_prefer_form"})
            logic_forms_.emplace_back(orv::ui::create_logic_form(name, ctx_));
        // The lookup returns the first owned form whose object name equals the requested one, or
        // nullptr when none matches; the window gets raw pointers only, while ownership stays
        // here.
        form().attach_logic([this](const QString& name) -> QWidget* {
            for (auto& w : logic_forms_)
                if (w->objectName() == name) return w.get();
            return nullptr;
        });
    }
    void TearDown() override {
        // The forms are freed only after the base teardown, so the pointers the window was given
        // stay valid while that teardown runs.
        MainWindowFixture::TearDown();
        logic_forms_.clear();
    }

    // The result is dereferenced without a check, so this is only usable after SetUp has reached
    // attach_logic.
    orv::ui::LogicLinks& links() { return *form().logic(); }
    // Searches only the menu bar's children, so a toolbar action with the same name is never
    // returned here.
    QAction* menu(const char* name) { return form().menuBar()->findChild<QAction*>(QString::fromLatin1(name)); }
    // Searches the whole window, which is how toolbar actions are reached.
    QAction* tool(const char* name) { return form().findChild<QAction*>(QString::fromLatin1(name)); }
    // Switches to logic mode, then forgets the writes the switch made, so later checks of
    // lib_.writes see only what the step under test sent.
    void enter() {
        form().LogicalOscilloscope1Click();
        lib_.writes.clear();
    }
    // Waits for pictures drawn in logic mode.
    bool wait_logic_frames(int count) {
        // Counts from the frames already shown, so frames drawn before the call do not count;
        // returns false if fewer than count new frames appear within 5000 ms.
        const uint64_t start = form().frames_shown();
        return QTest::qWaitFor([&] { return form().frames_shown() >= start + static_cast<uint64_t>(count); }, 5000);
    }

    // Owns the forms that the lookup hands to the window; cleared in TearDown after the base
    // teardown.
    std::vector<std::unique_ptr<QWidget>> logic_forms_;
};

} // namespace

TEST_F(LogicWindow, EnteringAndLeavingSwitchPanelsMenusAndTimebar) {
    QScrollBar* timebar = form().findChild<QScrollBar*>(QStringLiteral("timebar"));
    ASSERT_TRUE(menu("LogicalOscilloscope1")->isEnabled());
    const bool fft_shown = menu("FFT1")->isVisible();
    form().LogicalOscilloscope1Click();
    EXPECT_TRUE(form().scope().logic_mode);
    EXPECT_TRUE(links().logic_panel->isVisible());
    EXPECT_FALSE(form().findChild<QWidget*>(QStringLiteral("controlpanel"))->isVisible());
    EXPECT_TRUE(menu("Logic_SetupMenu")->isVisible());
    EXPECT_FALSE(menu("Setup1Menu")->isVisible());
    EXPECT_FALSE(menu("FFT1")->isVisible());
    EXPECT_FALSE(menu("Tools1Menu")->isVisible());
    EXPECT_TRUE(links().ToolButton26->isVisible());
    EXPECT_FALSE(tool("ToolButton32")->isVisible());
    EXPECT_TRUE(menu("StandardOscilloscope1")->isEnabled());
    EXPECT_FALSE(menu("LogicalOscilloscope1")->isEnabled());
    // In logic mode the time bar spans 24576 positions and starts at 12288, exactly half of that,
    // so the view is centred.
    EXPECT_EQ(timebar->maximum(), 24576);
    EXPECT_EQ(timebar->value(), 12288);
    EXPECT_TRUE(lib_.has(orv::reg::kLogicMode));
    // AUTO is the chosen key.
    EXPECT_TRUE(links().run_keys[1]->styleSheet().contains(QStringLiteral("#ff0000")));

    // Pictures of the logic view fill the summary label.
    ASSERT_TRUE(wait_logic_frames(3));
    // The label starts with the internal clock and the rate of index 0, which is the rate logic
    // mode starts with.
    EXPECT_TRUE(links().lb_cur_info->text().startsWith(QStringLiteral("Current Setting :\n   Internal Clock .100MS/S")))
        << links().lb_cur_info->text().toStdString();

    // Cleared so that writes[0] to writes[2] below are the first commands sent by leaving logic
    // mode.
    lib_.writes.clear();
    form().StandardOscilloscope1Click();
    EXPECT_FALSE(form().scope().logic_mode);
    EXPECT_FALSE(links().logic_panel->isVisible());
    EXPECT_TRUE(form().findChild<QWidget*>(QStringLiteral("controlpanel"))->isVisible());
    EXPECT_TRUE(menu("Setup1Menu")->isVisible());
    EXPECT_FALSE(menu("Logic_SetupMenu")->isVisible());
    // fft_shown was read before entering, so leaving must restore the menu's earlier visibility
    // rather than force it on.
    EXPECT_EQ(menu("FFT1")->isVisible(), fft_shown); // what was shown before is shown again
    EXPECT_TRUE(menu("Tools1Menu")->isVisible());
    EXPECT_TRUE(tool("ToolButton32")->isVisible());
    EXPECT_FALSE(links().ToolButton26->isVisible());
    // Back in scope mode the time bar returns to its 3072-position range.
    EXPECT_EQ(timebar->maximum(), 3072);
    EXPECT_EQ(ctx_.user_prefs.grid_on, 1);
    // The leave sequence, then the scope clock, then the scope's AUTO.
    ASSERT_GE(lib_.writes.size(), 3u);
    EXPECT_EQ(lib_.writes[0], (orv::test::Command{orv::reg::kRun, 0}));
    EXPECT_EQ(lib_.writes[1], (orv::test::Command{orv::reg::kLogicMode, 0}));
    EXPECT_EQ(lib_.writes[2], (orv::test::Command{orv::reg::kScopeMode, 0}));
    EXPECT_TRUE(lib_.has(orv::reg::kTimeBaseLow));
    EXPECT_EQ(ctx_.current_settings.run_mode, orv::RunMode::Auto);
}

TEST_F(LogicWindow, KnobSectorsSelectRatesAndTheEmptySectorNothing) {
    enter();
    // Turns an angle into a press on a circle of radius 70 around (130, 130); y is subtracted
    // because screen y grows downward. For 50 degrees, 70·cos ≈ 45.0 and 70·sin ≈ 53.6, giving the
    // point (175, 76).
    const auto press = [&](double degrees) {
        const double a = degrees * M_PI / 180;
        const QPoint p(130 + static_cast<int>(std::lround(70 * std::cos(a))),
                       130 - static_cast<int>(std::lround(70 * std::sin(a))));
        form().logic_time_divMouseDown(p);
        form().logic_time_divMouseUp();
    };
    // Picking index 5 writes 20 to kTimeBaseLow; the value is only compared, not derived here.
    press(50);  // sector 2: index 5, "2.5MS/S"
    EXPECT_EQ(ctx_.logic_settings.rate_index, 5);
    EXPECT_EQ(lib_.last(orv::reg::kTimeBaseLow), 20);
    press(245); // sector 12 maps to 15: "High Ext."
    EXPECT_EQ(ctx_.logic_settings.rate_index, 14);
    lib_.writes.clear();
    // The writes were cleared just before, so an empty list proves the empty sector sent nothing
    // as well as kept the rate.
    press(270); // sector 13 maps to 16: nothing
    EXPECT_EQ(ctx_.logic_settings.rate_index, 14);
    EXPECT_TRUE(lib_.writes.empty());
    press(290); // sector 14 maps to 17: "100MS/S"
    EXPECT_EQ(ctx_.logic_settings.rate_index, 0);

    // A 20 MHz model has no knob: the rate stays.
    ctx_.device_model = 3;
    // Cleared so that the empty check below covers only the press made while the model has no
    // knob.
    lib_.writes.clear();
    press(50);
    EXPECT_EQ(ctx_.logic_settings.rate_index, 0);
    EXPECT_TRUE(lib_.writes.empty());
}

// A wheel notch or an arrow key is one step of the rate knob, through its click handler; the
// scale ends at "100MS/S" and "High Ext.", and a click on a rate's text picks that rate.
TEST_F(LogicWindow, KnobTurnsByWheelAndKeysAndByItsTexts) {
    enter();
    orv::ui::KnobWidget* knob = links().logic_time_div;
    // angleDelta is given in eighths of a degree, so 120 is one standard wheel notch and -240 is
    // two notches the other way; sendEvent delivers it at the knob's centre before returning.
    const auto wheel = [&](int eighths) {
        const QPointF centre(knob->width() / 2.0, knob->height() / 2.0);
        QWheelEvent e(centre, knob->mapToGlobal(centre), QPoint(), QPoint(0, eighths), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(knob, &e);
    };
    ASSERT_EQ(ctx_.logic_settings.rate_index, 0);
    wheel(120); // clockwise from "100MS/S": the end of the scale
    EXPECT_EQ(ctx_.logic_settings.rate_index, 0);
    EXPECT_TRUE(lib_.writes.empty());
    // From index 0, Key_Left moves one step to index 1 and sends the new rate.
    QTest::keyClick(knob, Qt::Key_Left);
    EXPECT_EQ(ctx_.logic_settings.rate_index, 1);
    EXPECT_TRUE(lib_.has(orv::reg::kTimeBaseLow));
    // Two notches backwards move two steps: from 1 to 3.
    wheel(-240);
    EXPECT_EQ(ctx_.logic_settings.rate_index, 3);
    // Key_Up steps the other way: from 3 back to 2.
    QTest::keyClick(knob, Qt::Key_Up);
    EXPECT_EQ(ctx_.logic_settings.rate_index, 2);
    // The same angle-to-point arithmetic as the press helper in the previous test, aimed at the
    // 245-degree sector.
    const double a = 245 * M_PI / 180; // "High Ext."
    form().logic_time_divMouseDown(QPoint(130 + static_cast<int>(std::lround(70 * std::cos(a))),
                                          130 - static_cast<int>(std::lround(70 * std::sin(a)))));
    form().logic_time_divMouseUp();
    ASSERT_EQ(ctx_.logic_settings.rate_index, 14);
    lib_.writes.clear();
    QTest::keyClick(knob, Qt::Key_Down); // counter-clockwise from "High Ext.": the other end
    EXPECT_EQ(ctx_.logic_settings.rate_index, 14);
    EXPECT_TRUE(lib_.writes.empty());
    // The mouse-up above ended the press, so no knob drag is left active after the key steps.
    EXPECT_FALSE(links().knob_drag);

    // Each printed scale text with the rate index a click on it must select; indices 6 and 8 are
    // not tried.
    const std::pair<const char*, int> texts[] = {{"100M", 0}, {"50M", 1}, {"25M", 2},  {"10M", 3},  {"5M", 4},
                                                 {"2.5M", 5}, {"0.5M", 7}, {"100K", 9}, {"50K", 10}, {"25K", 11},
                                                 {"10K", 12}, {"Ext L", 13}, {"Ext H", 14}};
    // The label boxes come in the renderer's coordinates for a knob of kLogicKnobSize pixels.
    const auto labels = orv::render::knob_scale_labels(orv::render::KnobKind::LogicRate, orv::render::kLogicKnobSize);
    for (const auto& [text, index] : texts) {
        SCOPED_TRACE(text);
        const auto l = std::find_if(labels.begin(), labels.end(), [&](const auto& x) { return x.text == text; });
        ASSERT_NE(l, labels.end());
        const QPointF centre(l->left + l->width / 2, l->top + l->height / 2);
        // The label's centre is scaled by the widget width over kLogicKnobSize to widget pixels;
        // both axes use the width.
        QTest::mouseClick(knob, Qt::LeftButton, {}, (centre * knob->width() / orv::render::kLogicKnobSize).toPoint());
        EXPECT_EQ(ctx_.logic_settings.rate_index, index);
    }

    // With this model a wheel notch must neither change the rate nor send a command.
    ctx_.device_model = 3; // no knob on a 20 MHz model
    lib_.writes.clear();
    wheel(120);
    EXPECT_TRUE(lib_.writes.empty());
}

TEST_F(LogicWindow, ZoomLimitsAndTheMarkerInHold) {
    enter();
    // 64 is the largest zoom: zooming in there leaves it unchanged, just as 1/128 is the smallest
    // for zooming out.
    ctx_.logic_settings.zoom = 64;
    form().ToolButton26Click();
    EXPECT_EQ(ctx_.logic_settings.zoom, 64);
    ctx_.logic_settings.zoom = 1.0 / 128;
    form().ToolButton27Click();
    EXPECT_EQ(ctx_.logic_settings.zoom, 1.0 / 128);
    ctx_.logic_settings.zoom = 1;

    // HOLD: the marker 100 pixels right of the middle moves to 200 pixels right; nothing is sent.
    form().logic_run_keyClick(0);
    ASSERT_EQ(ctx_.current_settings.run_mode, orv::RunMode::Hold);
    const int w = form().trace_image()->width();
    const double middle = (w - 1) * 0.5;
    // The marker column is converted to a percentage of w - 1; with w = 801 the middle is 400 and
    // column 500 gives 62.5 percent.
    ctx_.current_settings.trigger_x_percent = (middle + 100) * 100.0 / (w - 1);
    // Aligning the view offset with the time bar makes the marker column depend only on that
    // percentage.
    ctx_.current_settings.view_offset = form().scope().timebar_position();
    ASSERT_NEAR(form().trigger_marker_column(), middle + 100, 1e-9);
    lib_.writes.clear();
    form().ToolButton26Click();
    EXPECT_EQ(ctx_.logic_settings.zoom, 2);
    // Zooming in doubles the marker's distance from the middle, 100 to 200 pixels, so zoom is
    // centred on the middle of the view.
    EXPECT_NEAR(form().trigger_marker_column(), middle + 200, 1e-9);
    EXPECT_TRUE(lib_.writes.empty());
    form().ToolButton27Click();
    EXPECT_NEAR(form().trigger_marker_column(), middle + 100, 1e-9);
}

TEST_F(LogicWindow, RunKeysAndDataSwitch) {
    enter();
    // Key 2 selects NORMAL: it turns red, the previous AUTO key turns black, and a run command is
    // sent.
    form().logic_run_keyClick(2);
    EXPECT_EQ(ctx_.current_settings.run_mode, orv::RunMode::Normal);
    EXPECT_TRUE(links().run_keys[2]->styleSheet().contains(QStringLiteral("#ff0000")));
    EXPECT_TRUE(links().run_keys[1]->styleSheet().contains(QStringLiteral("#000000")));
    EXPECT_TRUE(lib_.has(orv::reg::kRun));

    // The read-out's "Copy".
    links().lb_logic_info->setText(QStringLiteral("\n A :  41\n\n B :  42"));
    form().CopyLogicInfoClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), links().lb_logic_info->text());

    // Each click advances the switch by one modulo 3 and stores it in the preferences; starting
    // from 2 the values are 0, 1, 2.
    const uint8_t start = links().data_switch;
    for (int i = 1; i <= 3; ++i) {
        form().ToolButton30Click();
        EXPECT_EQ(links().data_switch, (start + i) % 3);
        EXPECT_EQ(ctx_.user_prefs.logic_data_switch, links().data_switch);
    }
}

TEST_F(LogicWindow, LogicSetupTriggerByteButtonsAndDefault) {
    orv::ui::TLogic_setup_form& setup = *links().setup;
    setup.show();
    // Every start: positive edge on channel A and eight "X".
    EXPECT_EQ(setup.trigger_mode_group()->checkedId(), 0);
    EXPECT_EQ(setup.trigger_source_group()->checkedId(), 0);
    for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(setup.bit_button(bit)->text(), QStringLiteral("X"));
    // X -> 1 -> 0 -> X.
    setup.bit_button(3)->click();
    EXPECT_EQ(setup.bit_button(3)->text(), QStringLiteral("1"));
    setup.bit_button(3)->click();
    EXPECT_EQ(setup.bit_button(3)->text(), QStringLiteral("0"));
    setup.bit_button(3)->click();
    EXPECT_EQ(setup.bit_button(3)->text(), QStringLiteral("X"));

    // X, 1, X, X, X, X, X, 0 from the left: mask 0x41, value 0x40.
    setup.bit_button(6)->click();
    setup.bit_button(0)->click();
    setup.bit_button(0)->click();
    // Mode 2 makes OK store the byte pattern from the buttons.
    setup.trigger_mode_group()->button(2)->setChecked(true);
    setup.OKClick();
    EXPECT_EQ(ctx_.logic_settings.trigger_mask, 0x41);
    EXPECT_EQ(ctx_.logic_settings.trigger_value, 0x40);
    EXPECT_EQ(ctx_.logic_settings.trigger_mode, 2);

    // Positive edge after a trigger byte: the edge's pattern, the buttons keep their captions.
    setup.show();
    setup.trigger_mode_group()->button(0)->setChecked(true);
    setup.OKClick();
    // With the edge mode OK stores mask 0xC0 and value 0x40 whatever the buttons show, and the
    // captions set earlier stay.
    EXPECT_EQ(ctx_.logic_settings.trigger_mask, 0xC0);
    EXPECT_EQ(ctx_.logic_settings.trigger_value, 0x40);
    setup.show();
    EXPECT_EQ(setup.bit_button(6)->text(), QStringLiteral("1"));
    EXPECT_EQ(setup.bit_button(0)->text(), QStringLiteral("0"));

    // Default resets the controls and stores nothing.
    setup.trigger_source_group()->button(1)->setChecked(true);
    // Default puts the controls back but stores nothing; trigger_bits() still keeps bit 6 at
    // kTriggerBitOne.
    setup.DefaultClick();
    EXPECT_EQ(setup.trigger_source_group()->checkedId(), 0);
    for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(setup.bit_button(bit)->text(), QStringLiteral("X"));
    EXPECT_EQ(setup.trigger_bits()[6], orv::kTriggerBitOne);
    // Cancel after Default leaves the stored mask as the edge mode's OK left it.
    setup.CancelClick();
    EXPECT_EQ(ctx_.logic_settings.trigger_mask, 0xC0);
}

TEST_F(LogicWindow, DataFileSavedAndOpenedAgainAndABadOneRefused) {
    enter();
    ASSERT_TRUE(wait_logic_frames(3));
    // HOLD keeps the frame from changing between saving it and comparing it after reopening.
    form().logic_run_keyClick(0); // hold the frame on screen
    const QString name = QString::fromStdString((folder_.path() / "capture").string());
    // The name has no extension; the saved file gets ".gda" appended.
    ASSERT_TRUE(form().save_logic_file(name));
    const std::filesystem::path saved = folder_.path() / "capture.gda";
    ASSERT_TRUE(std::filesystem::exists(saved));
    const int32_t count = ctx_.logic_frame_settings.sample_count;
    // A 48-byte header plus 4 bytes for every 8 samples: a count of 8000 would give 48 + 1000·4 =
    // 4048 bytes.
    EXPECT_EQ(std::filesystem::file_size(saved), 48u + static_cast<uint64_t>(count / 8) * 4);
    // Copies the frame in memory so it can be compared after the file replaces it.
    std::vector<orv::Sample> frame(form().scope().frame_samples(),
                                   form().scope().frame_samples() + form().scope().frame_length());

    // Zeroing the count proves the value seen afterwards came from the file.
    ctx_.logic_frame_settings.sample_count = 0;
    ASSERT_TRUE(form().open_logic_file(QString::fromStdString(saved.string())));
    EXPECT_EQ(ctx_.logic_frame_settings.sample_count, count);
    // The reopened frame holds count / 8 · 2 entries, and they must equal the first that many of
    // the copy.
    ASSERT_EQ(form().scope().frame_length(), static_cast<uint32_t>(count / 8 * 2));
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + count / 8 * 2, form().scope().frame_samples()));

    // The same frame as a Value Change Dump, with the trigger where the marker stands: the
    // middle of the centred view.
    ASSERT_TRUE(form().save_vcd_file(QString::fromStdString((folder_.path() / "capture").string())));
    std::ifstream vcd(folder_.path() / "capture.vcd");
    const std::string dump((std::istreambuf_iterator<char>(vcd)), std::istreambuf_iterator<char>());
    EXPECT_NE(dump.find("$var wire 1"), std::string::npos) << dump.substr(0, 400);
    // 12288 is half of the 24576-position time bar, the centre where the marker stands in the
    // centred view.
    EXPECT_NE(dump.find("$comment trigger at sample 12288"), std::string::npos) << dump.substr(0, 400);

    // A header with a zoom of 0: refused with the format message and why, the settings kept.
    std::string bytes(48, '\0');
    const std::filesystem::path bad = folder_.path() / "bad.gda";
    std::ofstream(bad, std::ios::binary) << bytes;
    captured_messages().clear();
    EXPECT_FALSE(form().open_logic_file(QString::fromStdString(bad.string())));
    ASSERT_EQ(captured_messages().size(), 1u);
    EXPECT_EQ(captured_messages()[0].text, "Logic Scope File Format Error.\nbad.gda: not a logic data file (under 48 "
                                           "bytes, a header field out of range or fewer entries than it counts)");
    EXPECT_EQ(captured_messages()[0].caption, "File Open Error");
    // The refused file must not have touched the sample count loaded before.
    EXPECT_EQ(ctx_.logic_frame_settings.sample_count, count);
}

TEST_F(LogicWindow, PreferencesApplyToTheLabels) {
    orv::ui::Tlogic_prefer_form& prefer = *links().prefer;
    prefer.show();
    // Unticking the information box hides the current-setting label when OK is pressed;
    // isVisibleTo checks it relative to the panel whether or not the panel itself is shown.
    prefer.information_box()->setChecked(false);
    prefer.data_switch_group()->button(2)->setChecked(true);
    prefer.OKClick();
    EXPECT_EQ(ctx_.user_prefs.logic_info_on, 0);
    EXPECT_EQ(links().data_switch, 2);
    EXPECT_FALSE(links().lb_cur_info->isVisibleTo(links().logic_panel));
    prefer.show();
    // Default only resets the dialog's controls; the preference changes only on OK, and Cancel
    // then discards the reset.
    prefer.DefaultClick();
    EXPECT_TRUE(prefer.information_box()->isChecked());
    EXPECT_EQ(ctx_.user_prefs.logic_info_on, 0); // nothing stored before OK
    prefer.CancelClick();
}
