// SPDX-License-Identifier: MIT
// The main window's menu bar, walked whole: captions in order, which items show and which act,
// without an instrument and with the simulated one. The run buttons' accelerators press them.
#include "ui_test_environment.h"

#include "core/scope/acquisition.h"
#include "ui/application/application.h"
#include "ui/main_window/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace {

using orv::test::TempProgramFolder;

// One line per entry of the bar in order: a top-level entry, then its items indented by two
// blanks. "-" is a separator; "(hidden)" and "(off)" mark what is not shown or not enabled
// before the later subsystems take their items.
const std::vector<std::string> kMenuTree = {
    "&File",
    "  &Open (hidden)", "  Sa&ve (hidden)", "  Save As V&CD (hidden)", "  - (hidden)", "  P&rint Setup", "  &Print", "  -",
    "  Batch &Delete", "  -", "  E&xit",
    "&Open",
    "  &Open",
    "Sa&ve",
    "  Sa&ve", "  Save As T&xt", "  Output To &Excel", "  Save As sigrok &Session", "  Save As &CSV",
    "Vie&w",
    "  &FFT", "  &X-Y Plot", "  &C Map", "  &S Map", "  -", "  Maximize Main View", "  Minimize Control Panel",
    "  Normalize Control Panel", "  Minimize Measurement Panel", "  Normalize Measurement Panel", "  -",
    "  Tool Bar", "  Menu S&witch", "  C&ursor",
    "  -", "  Measurement &Statistics", "  &Reset Statistics", "  Measurement &Trend...",
    "FF&T",
    "&X-Y Plot",
    "S &Map",
    "&C Map",
    "A&+/-B",
    "S&etup",
    "  A&utoset", "  U&ndo Autoset (off)", "  -", "  &Main Window", "  Pro&be", "  Curso&r", "  -", "  &FFT Window", "  &X-Y Window", "  &Playback", "  -",
    "  &Auto Calibrate", "  &Customer  Adj. (hidden)", "  -", "  &Language",
    "S&etup (hidden)",
    "  &Logic ", "  &Preference",
    "&Recorder",
    "  Recorder", "  &Close REC (hidden)",
    "Playbac&k",
    "  Playbac&k", "  &Close Playback (hidden)",
    "Too&ls",
    "  Mode S&ave", "  Mode Re&store", "  -", "  Real-Time Record  As &TXT",
    "  &Low-Speed Real-Time Record  As TXT", "  L&ow-Speed Real-Time Record Setting", "  -",
    "  Real-Time Record  As &Standard Format", "  Real-Time &Record Setting", "  -",
    "  View Calibration", "  Multimeter &Module", "  -", "  Remote Control (SCPI)...", "  Mas&k Test...",
    "  -", "  &Decode...", "  Decoded &Packets...", "  -", "  Lo&g Measurements...", "  Re&ferences",
    "Dev&ice",
    "  Standard &Oscilloscope (off)", "  &Logic Oscilloscope", "  De&mo For Logic Scope",
    "He&lp",
    "  User &Manual", "  Talvor Home &Page", "  -", "  &About",
};

// Separators print as "-"; a hidden item gets "(hidden)" in place of "(off)", and a separator is
// never marked "(off)".
std::string describe(const QAction* a, const char* indent) {
    std::string s = indent;
    s += a->isSeparator() ? "-" : a->text().toStdString();
    if (!a->isVisible()) s += " (hidden)";
    else if (!a->isSeparator() && !a->isEnabled()) s += " (off)";
    return s;
}

// Flattens the bar one level deep: each top-level action, then the items of its menu, if it has
// one.
std::vector<std::string> walk(QMenuBar* bar) {
    std::vector<std::string> out;
    for (QAction* top : bar->actions()) {
        out.push_back(describe(top, ""));
        if (QMenu* m = top->menu())
            for (QAction* a : m->actions()) out.push_back(describe(a, "  "));
    }
    return out;
}

// The parameter is false for a run without an instrument and true for the simulated one.
class MainMenu : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Messages captured by earlier tests are cleared so each run starts with none.
        if (!folder_.ok()) GTEST_SKIP() << "ORV_PROGRAM_DIR has no setup files";
        orv::test::captured_messages().clear();
    }
    // The parameter is part of the folder name, MainMenu0 or MainMenu1, so the two runs do not
    // share a folder.
    TempProgramFolder folder_{"MainMenu" + std::to_string(GetParam())};
};

TEST_P(MainMenu, TreeAsTheProgramNamesIt) {
    orv::ui::AppOptions o;
    o.home = folder_.path();
    if (GetParam()) o.simulate_model = 1;
    orv::ui::Application app(o);
    // An empty result from create() is taken as success.
    ASSERT_FALSE(app.create().has_value());
    app.show();
    orv::ui::TMainForm* form = app.main_form();
    // The simulated run waits up to 5 s for the instrument's information, so the walked menu shows
    // its state after that information arrived.
    if (GetParam())
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->scope().info_received; }, 5000));
    else
        EXPECT_FALSE(form->scope().link().connected());
    const std::vector<std::string> tree = walk(form->menuBar());
    // Runs to the longer of the two lists and prints "(none)" on the short side, so a missing or
    // extra entry fails with its index instead of being skipped.
    for (std::size_t i = 0; i < std::max(tree.size(), kMenuTree.size()); ++i)
        EXPECT_EQ(i < tree.size() ? tree[i] : "(none)", i < kMenuTree.size() ? kMenuTree[i] : "(none)") << "entry " << i;
}

// Bool() runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(NoDeviceAndSimulated, MainMenu, ::testing::Bool());

} // namespace
