// SPDX-License-Identifier: MIT
// The main window's side of the settings dialogs and the window layout: menu items and tool
// buttons, the panel sizes, the minimum window size and the rescue of a squeezed view.
#include "ui/main_window/main_form.h"

#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "render/colour.h"
#include "ui/front_panel/front_panel.h"
#include "ui/front_panel/mainview_setup_form.h"
#include "ui/front_panel/probe_setup_form.h"
#include "ui/front_panel/set_trig_x_loc_form.h"
#include "ui/shared/trace_view.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>

#include <cstring>

namespace orv::ui {
namespace {

// The smallest width and height in pixels that the main window may have. wire_settings_layout sets
// it as the minimum size, and FormResize enforces it again.
constexpr int kMinimumWindow = 400;
// This is the width the control panel gets from NormalizeControlPanel1Click. It is the second pane
// of Splitter1.
constexpr int kNormalControlPanel = 410;
// This is the size a collapsed panel gets. Because it is below the 21 threshold in
// apply_panel_layout, a panel of this size counts as closed there.
constexpr int kCollapsed = 2;

// Paints a label as a plain colour block. The colour is converted with to_qcolor, and QColor::name
// supplies the "#rrggbb" text that the style sheet needs.
void swatch(QLabel* l, uint32_t colour) {
    l->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;")
                         .arg(orv::render::to_qcolor(colour).name()));
}

// A null window is ignored. A visible window is hidden; a hidden one is shown and raised so that
// it comes above other windows.
void toggle_window(QWidget* w) {
    if (!w) return;
    if (w->isVisible()) {
        w->hide();
    } else {
        w->show();
        w->raise();
    }
}

// Tool-bar pictures, drawn so they read the same on every desktop.
QIcon tool_icon(const char* name) {
    // The transparent fill keeps the unpainted corners showing the tool bar behind the icon.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPen ink(QColor(30, 30, 30), 2);
    const QColor screen(20, 40, 20);
    const QColor trace(60, 220, 60);
    // With full_view the screen rectangle is 19x15; otherwise it is 13x10, which leaves room at
    // the right and bottom for the panel marks. The half-pixel offsets put the 1 px border on
    // pixel centres, so antialiasing does not blur it.
    const auto frame = [&](bool full_view) {
        p.setPen(QPen(QColor(30, 30, 30), 1));
        p.setBrush(screen);
        p.drawRect(full_view ? QRectF(2.5, 4.5, 19, 15) : QRectF(2.5, 4.5, 13, 10));
    };
    // Draws a shaft from x to x+dx and two head strokes that go back a third of dx. A negative dx
    // points left. For example, arrow(20, 12, -13) draws a shaft from 20 to 7, with head lines to
    // x≈11.3 at y 9 and y 15.
    const auto arrow = [&](double x, double y, double dx) {
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawLine(QPointF(x, y), QPointF(x + dx, y));
        p.drawLine(QPointF(x + dx, y), QPointF(x + dx - dx / 3, y - 3));
        p.drawLine(QPointF(x + dx, y), QPointF(x + dx - dx / 3, y + 3));
    };
    // Draws a vertical red line the full icon height with a short bar across its top.
    const auto marker = [&](double x) {
        p.setPen(QPen(QColor(220, 40, 40), 2));
        p.drawLine(QPointF(x, 4), QPointF(x, 20));
        p.drawLine(QPointF(x - 3, 4), QPointF(x + 3, 4));
    };
    // The name is copied into a std::string so that == compares the text and not the pointers.
    const std::string n = name;
    if (n == "ToolButton1") { // Main View
        frame(true);
        p.setPen(QPen(trace, 1.5));
        p.drawLine(QPointF(4, 15), QPointF(8, 8));
        p.drawLine(QPointF(8, 8), QPointF(13, 16));
        p.drawLine(QPointF(13, 16), QPointF(20, 7));
    } else if (n == "ToolButton2") { // Control
        frame(false);
        p.setPen(ink);
        p.setBrush(QColor(200, 200, 200));
        p.drawEllipse(QPointF(19, 9), 3, 3);
        p.drawEllipse(QPointF(19, 18), 3, 3);
    } else if (n == "ToolButton4") { // Measurement
        frame(false);
        p.setPen(QPen(QColor(30, 120, 30), 2));
        p.drawLine(QPointF(3, 18), QPointF(21, 18));
        p.drawLine(QPointF(3, 21), QPointF(16, 21));
    } else if (n == "ToolButton3") { // Cursor On/Off
        frame(true);
        p.setPen(QPen(QColor(255, 160, 0), 1.5, Qt::DashLine));
        p.drawLine(QPointF(8, 5), QPointF(8, 19));
        p.drawLine(QPointF(16, 5), QPointF(16, 19));
    } else if (n == "ToolButton19") { // Grid On/Off
        frame(true);
        p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
        for (double x : {7.0, 12.0, 17.0}) p.drawLine(QPointF(x, 5), QPointF(x, 19));
        for (double y : {9.0, 14.0}) p.drawLine(QPointF(3, y), QPointF(21, y));
    } else if (n == "ToolButton15") { // View To Left
        p.setPen(ink);
        p.drawLine(QPointF(4, 4), QPointF(4, 20));
        arrow(20, 12, -13);
    } else if (n == "ToolButton16") { // View To Center
        p.setPen(ink);
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        arrow(2, 12, 7);
        arrow(22, 12, -7);
    } else if (n == "ToolButton17") { // View To Right
        p.setPen(ink);
        p.drawLine(QPointF(20, 4), QPointF(20, 20));
        arrow(4, 12, 13);
    } else if (n == "ToolButton21" || n == "ToolButton23" || n == "ToolButton20") { // Trigger At 20/50/80 %
        // The marker sits at x 6, 12 or 18 inside the 21-wide box drawn below.
        const double x = n == "ToolButton21" ? 6 : (n == "ToolButton23" ? 12 : 18);
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.drawRect(QRectF(1.5, 3.5, 21, 17));
        marker(x);
    } else if (n == "ToolButton22") { // Trig & View At Center
        frame(true);
        marker(12);
        arrow(3, 17, 6);
        arrow(21, 17, -6);
    } else if (n == "ToolButton10") { // Close Tool Bar
        p.setPen(QPen(QColor(180, 30, 30), 2.5));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    }
    // A name that is not matched above gets the blank transparent pixmap.
    return QIcon(pm);
}

} // namespace

// Builds one of three dialogs by class name, keeps it in its member and wires its callbacks back
// to this window. Any other name returns nullptr and creates nothing.
QWidget* TMainForm::make_settings_form(const char* class_name) {
    if (std::strcmp(class_name, "TMainview_Setup_Panel") == 0) {
        mainview_setup_ = new TMainview_Setup_Panel(ctx_);
        mainview_setup_->logic_mode = [this] { return scope_->logic_mode; };
        // The dialog's colour picking goes through the front panel. It reports false, which leaves
        // the colour unchanged, when fp_ or its pick_colour is absent.
        mainview_setup_->pick_colour = [this](uint32_t& c) { return fp_ && fp_->pick_colour && fp_->pick_colour(c); };
        mainview_setup_->on_applied = [this] { apply_mainview_settings(); };
        // The lambda returns display_setup_ by value, so each call gives the dialog the window's
        // current display setup.
        mainview_setup_->display_setup = [this] { return display_setup_; };
        mainview_setup_->on_display_applied = [this](const orv::DisplaySetup& d) { apply_display_setup(d); };
        return mainview_setup_;
    }
    if (std::strcmp(class_name, "TProbe_setup_panel") == 0) {
        probe_setup_ = new TProbe_setup_panel(ctx_);
        probe_setup_->on_applied = [this] { apply_probe_settings(); };
        return probe_setup_;
    }
    if (std::strcmp(class_name, "TSet_trig_x_loc_form") == 0) {
        // Both scope_ and panel_ are dereferenced here, so they must be set before this dialog is
        // made.
        set_trig_x_loc_ = new TSet_trig_x_loc_form(*scope_, *panel_);
        return set_trig_x_loc_;
    }
    return nullptr;
}

// Runs after the Main Window Setting OK has written the preferences, and pushes them into this
// window.
void TMainForm::apply_mainview_settings() {
    const orv::UserPrefs& p = ctx_.user_prefs;
    // The logic-menu visibility is refreshed only outside logic mode. Only then can Button1Click
    // change logic_scope_enabled.
    if (!scope_->logic_mode) apply_logic_menu_visibility();
    label7_colour_ = static_cast<uint32_t>(p.a_colour);
    label8_colour_ = static_cast<uint32_t>(p.b_colour);
    swatch(Label7, label7_colour_);
    swatch(Label8, label8_colour_);
    swatch(Label5, static_cast<uint32_t>(p.trigger_cursor_colour));
    // Sending comes last, after the cached colours and swatches are up to date.
    send_or_reconnect();
}

void TMainForm::apply_probe_settings() {
    // The frame on screen reads with the new factors too (Hold and playback dispatch no settings);
    // refresh_front_panel refills the lists.
    orv::apply_probe_change(ctx_);
    // The context takes the probe change first, then the front panel is refilled, and only then
    // are panel listeners told of the Probe change.
    refresh_front_panel();
    panel_->notify(orv::panel::Change::Probe);
}

// Does nothing until make_settings_form has created the dialog.
void TMainForm::MainView1Click() {
    if (!mainview_setup_) return;
    mainview_setup_->show();
    mainview_setup_->raise();
}

void TMainForm::ex_sp8Click() { toggle_window(mainview_setup_); }

void TMainForm::General1Click() {
    if (!probe_setup_) return;
    probe_setup_->show();
    probe_setup_->raise();
}

// ------------------------------------------------------------------ layout

namespace {

// Keeps the combined size of the splitter's first two panes and gives the second pane `size`; the
// first gets the rest, clamped at 0. QList::value returns 0 for a missing pane. For example, with
// panes of 600 and 400 and size 410 the result is {590, 410}; with size 1200 it is {0, 1200}.
void set_second(QSplitter* s, int size) {
    const QList<int> sizes = s->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    s->setSizes({std::max(0, total - size), size});
}

} // namespace

// Collapses both panels and clears both open flags. FormResize then checks the view's room.
void TMainForm::MaximizeMainView1Click() {
    set_second(Splitter1, kCollapsed);
    set_second(Splitter2, kCollapsed);
    control_panel_open_ = false;
    measure_panel_open_ = false;
    FormResize();
}

void TMainForm::MinimizeControlPanel1Click() {
    set_second(Splitter1, kCollapsed);
    control_panel_open_ = false;
    FormResize();
}

// This restores the fixed normal control-panel width and marks the panel open.
void TMainForm::NormalizeControlPanel1Click() {
    set_second(Splitter1, kNormalControlPanel);
    control_panel_open_ = true;
    FormResize();
}

void TMainForm::MinimizeMeasurementPanel1Click() {
    set_second(Splitter2, kCollapsed);
    measure_panel_open_ = false;
    FormResize();
}

void TMainForm::NormalizeMeasurementPanel1Click() {
    // Uses the window's screen, falls back to the primary screen, and uses 800 if there is none.
    // The panel gets a fifth of that height: for example, 1080 gives 1080*2/10 = 216.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    set_second(Splitter2, (s ? s->size().height() : 800) * 2 / 10);
    measure_panel_open_ = true;
    FormResize();
}

// Negative sizes are set as 0. The open flags come from the raw values, so anything under 21,
// including kCollapsed and negatives, counts as closed.
void TMainForm::apply_panel_layout(int control_width, int measure_height) {
    set_second(Splitter1, std::max(0, control_width));
    set_second(Splitter2, std::max(0, measure_height));
    control_panel_open_ = control_width >= 21;
    measure_panel_open_ = measure_height >= 21;
    FormResize();
}

void TMainForm::ToolButton1Click() {
    // If either panel is open, both are collapsed. Only when both are closed are both restored to
    // their normal sizes.
    if (control_panel_open_ || measure_panel_open_) {
        MaximizeMainView1Click();
    } else {
        NormalizeControlPanel1Click();
        NormalizeMeasurementPanel1Click();
    }
}

void TMainForm::ToolButton2Click() {
    if (control_panel_open_) MinimizeControlPanel1Click();
    else NormalizeControlPanel1Click();
}

void TMainForm::ToolButton4Click() {
    if (measure_panel_open_) MinimizeMeasurementPanel1Click();
    else NormalizeMeasurementPanel1Click();
}

// Shows the tool bar when it is hidden and hides it when it is shown. ToolButton10 is wired here
// as well.
void TMainForm::ToolBar2Click() { ToolBar1->setVisible(ToolBar1->isHidden()); }

void TMainForm::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so FormResize sees the new geometry.
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize() {
    // This repeats the setMinimumSize limit: either dimension under 400 is raised to 400, and the
    // other is kept.
    if (width() < kMinimumWindow || height() < kMinimumWindow)
        resize(std::max(width(), kMinimumWindow), std::max(height(), kMinimumWindow));
    // resizeEvent can call this at any time, so if any of the three widgets is missing the method
    // stops after the size check.
    if (!Splitter1 || !Splitter2 || !viewpanel) return;
    // A view squeezed to nothing is given back room by shrinking the panel that took it.
    if (viewpanel->width() < 20 && Splitter1->width() > 30) set_second(Splitter1, Splitter1->width() - 30);
    // The same rescue in the vertical direction: the measurement panel is cut to the splitter
    // height minus 30.
    if (viewpanel->height() < 20 && Splitter2->height() > 30) set_second(Splitter2, Splitter2->height() - 30);
}

// ------------------------------------------------------------------ wiring

void TMainForm::wire_settings_layout() {
    setMinimumSize(kMinimumWindow, kMinimumWindow);
    // Looks up a QAction by object name. A missing action returns null and is skipped; a found one
    // is enabled and connected to the handler. The returned pointer lets the tools loop dress the
    // action further.
    const auto action = [this](const char* name, void (TMainForm::*handler)()) {
        QAction* a = findChild<QAction*>(QLatin1String(name));
        if (!a) return a;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    action("MaximizeMainView1", &TMainForm::MaximizeMainView1Click);
    action("MinimizeControlPanel1", &TMainForm::MinimizeControlPanel1Click);
    action("NormalizeControlPanel1", &TMainForm::NormalizeControlPanel1Click);
    action("MinimizeMeasurementPanel1", &TMainForm::MinimizeMeasurementPanel1Click);
    action("NormalizeMeasurementPanel1", &TMainForm::NormalizeMeasurementPanel1Click);
    action("ToolBar2", &TMainForm::ToolBar2Click);
    action("MenuSwitch1", &TMainForm::MenuSwitch1Click);
    action("MainView1", &TMainForm::MainView1Click);
    action("General1", &TMainForm::General1Click);
    // Cursor1 and Cursor2 share one handler.
    action("Cursor1", &TMainForm::Cursor1Click);
    action("Cursor2", &TMainForm::Cursor1Click);
    action("AB1", &TMainForm::AB1Click);

    // Each name serves both to find the action and to pick its picture in tool_icon.
    // ToolButtonMenuSwitch has no branch there, so it gets a blank icon.
    const std::pair<const char*, void (TMainForm::*)()> tools[] = {
        {"ToolButton1", &TMainForm::ToolButton1Click},   {"ToolButton2", &TMainForm::ToolButton2Click},
        {"ToolButton4", &TMainForm::ToolButton4Click},   {"ToolButton3", &TMainForm::Cursor1Click},
        {"ToolButton19", &TMainForm::ToolButton19Click}, {"ToolButton15", &TMainForm::ToolButton15Click},
        {"ToolButton16", &TMainForm::ToolButton16Click}, {"ToolButton17", &TMainForm::ToolButton17Click},
        {"ToolButton21", &TMainForm::ToolButton21Click}, {"ToolButton23", &TMainForm::ToolButton23Click},
        {"ToolButton20", &TMainForm::ToolButton20Click}, {"ToolButton22", &TMainForm::ToolButton22Click},
        {"ToolButton10", &TMainForm::ToolBar2Click}, {"ToolButtonMenuSwitch", &TMainForm::MenuSwitch1Click},
    };
    for (const auto& [name, handler] : tools) {
        QAction* a = action(name, handler);
        if (!a) continue;
        // The tooltip repeats the action's icon text, because the buttons show only the icon.
        a->setToolTip(a->iconText());
        a->setIcon(tool_icon(name));
    }
    // The icon size matches the 24x24 pixmaps from tool_icon, so they are not scaled.
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(24, 24));

    // The ex_sp8 button is optional; without it nothing is wired.
    if (auto* ex = findChild<QPushButton*>(QStringLiteral("ex_sp8"))) {
        ex->setEnabled(true);
        connect(ex, &QPushButton::clicked, this, &TMainForm::ex_sp8Click);
    }
    // Dragging either splitter runs the squeezed-view rescue in FormResize.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { FormResize(); });
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { FormResize(); });
}

} // namespace orv::ui
