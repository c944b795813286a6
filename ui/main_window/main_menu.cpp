// SPDX-License-Identifier: MIT
// The main window's menu bar: every menu and item of the program in its place and order. Items
// whose commands arrive with later subsystems are present and disabled until then; the
// subsystems find their items by object name and enable them.
#include "ui/main_window/main_form.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace orv::ui {
namespace {

// Adds one item to the drop-down and returns it so the caller can keep it or hide it. The item
// gets the given object name and is disabled unless enabled is true. Subsystems later look items
// up by that object name (attach_mask_test finds "MaskTest1" this way), so each name must stay
// unique and unchanged.
QAction* item(QMenu* menu, const char* name, const QString& caption, bool enabled = false) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(enabled);
    return a;
}

// The QMenu takes the name, and its bar entry (menuAction) takes the name plus "Menu", e.g.
// "Setup1" and "Setup1Menu", so the drop-down and the bar entry can each be found on their own.
// Hiding the menuAction is what takes a whole menu off the bar.
QMenu* submenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    return m;
}

// A command on the menu bar itself, without a drop-down.
QAction* command(QMenuBar* bar, const char* name, const QString& caption) {
    QAction* a = bar->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // Bar commands have no enabled parameter: each one starts disabled until its subsystem enables
    // it.
    a->setEnabled(false);
    return a;
}

// Separators get an object name only when code must find or toggle them, as menu_switch does with
// N5; the others stay unnamed.
QAction* separator(QMenu* menu, const char* name = nullptr) {
    QAction* s = menu->addSeparator();
    if (name) s->setObjectName(QString::fromLatin1(name));
    return s;
}

} // namespace

// Every item and bar command except Exit is created disabled. Most of the pointers stored here are
// the ones that menu_switch and apply_logic_menu_visibility show and hide.
void TMainForm::build_menus() {
    QMenuBar* bar = menuBar();

    QMenu* file = submenu(bar, "File1", tr("&File"));
    Open2 = item(file, "Open2", tr("&Open"));
    Save2 = item(file, "Save2", tr("Sa&ve"));
    // Logic mode only: the frame for waveform viewers and protocol decoders.
    item(file, "SaveAsVcd1", tr("Save As V&CD"))->setVisible(false);
    // N5 is kept so that menu_switch hides it together with Open2 and Save2, which leaves the top
    // of the file menu without a leading separator in the second layout.
    N5 = separator(file, "N5");
    item(file, "PageSetup1", tr("P&rint Setup"));
    item(file, "Print1", tr("&Print"));
    separator(file);
    item(file, "BatchDelete1", tr("Batch &Delete"));
    separator(file);
    // Exit is the only item enabled from the start; it closes the main window through
    // QWidget::close.
    connect(item(file, "Exit1", tr("E&xit"), true), &QAction::triggered, this, &QWidget::close);

    // The second menu layout ("Menu S&witch") shows these on the bar instead of the two items
    // at the top of the file menu.
    QMenu* open = submenu(bar, "Open1", tr("&Open"));
    // The bar entries of the Open and Save menus are kept so menu_switch can show or hide each
    // whole menu. Nothing in build_menus hides them, so which layout shows is decided by
    // menu_switch.
    Open1 = open->menuAction();
    item(open, "Open3", tr("&Open"));
    QMenu* save = submenu(bar, "Save1", tr("Sa&ve"));
    Save1 = save->menuAction();
    item(save, "Save3", tr("Sa&ve"));
    item(save, "SaveAsTxtFile1", tr("Save As T&xt"));
    item(save, "OutputToExcel1", tr("Output To &Excel"));
    item(save, "SaveAsSigrokSession1", tr("Save As sigrok &Session"));
    item(save, "SaveAsCsv1", tr("Save As &CSV"));

    QMenu* view = submenu(bar, "View1", tr("Vie&w"));
    item(view, "FFT2", tr("&FFT"));
    item(view, "XYPlot2", tr("&X-Y Plot"));
    item(view, "CMap2", tr("&C Map"));
    item(view, "SMap2", tr("&S Map"));
    separator(view);
    item(view, "MaximizeMainView1", tr("Maximize Main View"));
    item(view, "MinimizeControlPanel1", tr("Minimize Control Panel"));
    item(view, "NormalizeControlPanel1", tr("Normalize Control Panel"));
    item(view, "MinimizeMeasurementPanel1", tr("Minimize Measurement Panel"));
    item(view, "NormalizeMeasurementPanel1", tr("Normalize Measurement Panel"));
    separator(view);
    item(view, "ToolBar2", tr("Tool Bar"));
    item(view, "MenuSwitch1", tr("Menu S&witch"));
    item(view, "Cursor1", tr("C&ursor"));

    command(bar, "FFT1", tr("FF&T"));
    // Only these three bar commands are stored because menu_switch toggles them; FFT1 and AB1 are
    // left alone by it.
    XYPlot3 = command(bar, "XYPlot3", tr("&X-Y Plot"));
    XYPlot1 = command(bar, "XYPlot1", tr("S &Map"));
    CPlot1 = command(bar, "CPlot1", tr("&C Map"));
    command(bar, "AB1", tr("A&+/-B"));

    QMenu* setup = submenu(bar, "Setup1", tr("S&etup"));
    item(setup, "Autoset1", tr("A&utoset"));
    item(setup, "UndoAutoset1", tr("U&ndo Autoset"));
    separator(setup);
    item(setup, "MainView1", tr("&Main Window"));
    item(setup, "General1", tr("Pro&be"));
    item(setup, "Cursor2", tr("Curso&r"));
    separator(setup);
    item(setup, "FFTWindow1", tr("&FFT Window"));
    item(setup, "XYWindow1", tr("&X-Y Window"));
    item(setup, "PlaybackSetting1", tr("&Playback"));
    separator(setup);
    item(setup, "Calibrate1", tr("&Auto Calibrate"));
    item(setup, "UserAdj1", tr("&Customer  Adj."))->setVisible(false);
    separator(setup);
    item(setup, "HelpLanguage1", tr("&Language"));

    // Logic mode shows this one in place of "S&etup".
    QMenu* logic_setup = submenu(bar, "Logic_Setup", tr("S&etup"));
    item(logic_setup, "LogicSetup1", tr("&Logic "));
    item(logic_setup, "Preference1", tr("&Preference"));
    // Hiding the menu action takes this second "S&etup" off the bar, while its items stay built
    // and can still be found by name.
    logic_setup->menuAction()->setVisible(false);

    QMenu* recorder = submenu(bar, "Recorder", tr("&Recorder"));
    item(recorder, "Recorder1", tr("Recorder"));
    item(recorder, "StopREC1", tr("&Close REC"))->setVisible(false);

    QMenu* playback = submenu(bar, "Playback1", tr("Playbac&k"));
    item(playback, "Playback2", tr("Playbac&k"));
    item(playback, "ClosePlayback1", tr("&Close Playback"))->setVisible(false);

    QMenu* tools = submenu(bar, "Tools1", tr("Too&ls"));
    item(tools, "ModeSave2", tr("Mode S&ave"));
    item(tools, "ModeRestore2", tr("Mode Re&store"));
    separator(tools);
    item(tools, "HighSpeed1", tr("Real-Time Record  As &TXT"));
    item(tools, "RealTimeRecord1", tr("&Low-Speed Real-Time Record  As TXT"));
    item(tools, "LowSpeedRealTimeRecordSetting1", tr("L&ow-Speed Real-Time Record Setting"));
    separator(tools);
    item(tools, "StandardRealTimeRecordToORV1", tr("Real-Time Record  As &Standard Format"));
    item(tools, "StandardDAQSetting1", tr("Real-Time &Record Setting"));
    separator(tools);
    item(tools, "ViewCalibrationData1", tr("View Calibration"));
    item(tools, "MultimeterModule1", tr("Multimeter &Module"));
    separator(tools);
    item(tools, "RemoteControl1", tr("Remote Control (SCPI)..."));
    item(tools, "MaskTest1", tr("Mas&k Test..."));
    separator(tools);
    item(tools, "Decode1", tr("&Decode..."));
    item(tools, "DecodePackets1", tr("Decoded &Packets..."));

    // The logic analyser's menu; its accelerator leaves every run button's letter free.
    QMenu* device = submenu(bar, "DeviceMenu", tr("Dev&ice"));
    Device1 = device->menuAction();
    // Replaces the "DeviceMenuMenu" name that submenu gave the bar entry, so the entry is found as
    // "Device1".
    Device1->setObjectName(QStringLiteral("Device1"));
    StandardOscilloscope1 = item(device, "StandardOscilloscope1", tr("Standard &Oscilloscope"));
    LogicalOscilloscope1 = item(device, "LogicalOscilloscope1", tr("&Logic Oscilloscope"));
    DemoForLogicScope1 = item(device, "DemoForLogicScope1", tr("De&mo For Logic Scope"));

    QMenu* help = submenu(bar, "Help1", tr("He&lp"));
    item(help, "Help2", tr("User &Manual"));
    item(help, "HelpOnWeb1", tr("Talvor Home &Page"));
    separator(help);
    item(help, "HelpAboutItem", tr("&About"));
}

void TMainForm::menu_switch() {
    // The current layout is read from Open2's own visible flag. If Open2 is visible, the call
    // moves to the second layout: it shows the five bar entries and hides Open2, Save2 and N5. The
    // next call finds Open2 hidden and does the reverse, so each call flips the layout.
    const bool second_layout = Open2->isVisible();
    for (QAction* a : {Save1, Open1, XYPlot1, CPlot1, XYPlot3}) a->setVisible(second_layout);
    for (QAction* a : {Open2, Save2, N5}) a->setVisible(!second_layout);
}

void TMainForm::apply_logic_menu_visibility() {
    // Only a stored value of exactly 1 turns logic mode on; 0 or any other value counts as off.
    const bool logic = ctx_.user_prefs.logic_scope_enabled == 1;
    for (QAction* a : {Device1, LogicalOscilloscope1, DemoForLogicScope1, ToolButton32}) a->setVisible(logic);
    // ex_sp4 follows the logic flag, and sb_4 is set to the opposite state.
    ex_sp4->setVisible(logic);
    sb_4->setVisible(!logic);
}

} // namespace orv::ui
