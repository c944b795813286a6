// SPDX-License-Identifier: MIT
// The logic analyser in the main window: entering and leaving the mode (panels, menus and tool
// buttons), the logic demo, the sample-rate knob, the run keys, zoom, the data switch, the two
// logic dialogs, the information labels and the logic data and VCD files. What is sent to the
// instrument, and the logic state itself, is core's (Scope::logic()); this file shows and hides.
#include "ui/main_window/main_form.h"

#include "core/logic/logic_file.h"
#include "core/logic/logic_rates.h"
#include "core/logic/vcd_writer.h"
#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "core/scope/program_folder.h"
#include "core/scope/tables.h"
#include "render/colour.h"
#include "render/logic/logic_knob.h"
#include "ui/analysis/analysis_links.h"
#include "ui/analysis/corr_view_panel.h"
#include "ui/analysis/fft_form.h"
#include "ui/analysis/stereo_view_panel.h"
#include "ui/analysis/xy_plot_panel.h"
#include "ui/files/files_links.h"
#include "ui/front_panel/front_panel.h"
#include "ui/shared/core_texts.h"
#include "ui/shared/knob_widget.h"
#include "ui/logic/logic_links.h"
#include "ui/logic/logic_prefer_form.h"
#include "ui/logic/logic_setup_form.h"
#include "ui/front_panel/mainview_setup_form.h"
#include "ui/shared/message_forms.h"
#include "ui/shared/trace_view.h"
#include "ui/shared/worker_thread.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>

#include <cmath>
#include <cstring>
#include <fstream>

namespace orv::ui {

// The two logic dialogs by class name, created without a parent; any other name gives nullptr, so
// the caller can try each subsystem in turn.
QWidget* create_logic_form(const char* class_name, orv::ScopeContext& ctx) {
    if (std::strcmp(class_name, "TLogic_setup_form") == 0) return new TLogic_setup_form(ctx);
    if (std::strcmp(class_name, "Tlogic_prefer_form") == 0) return new Tlogic_prefer_form(ctx);
    return nullptr;
}

// on_resize is set by build_logic_panel to logic_panelResize, so the cursor information label
// follows every change of the panel's size.
void LogicPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (on_resize) on_resize();
}

namespace {

// Indexed by run-mode code (0 HOLD, 1 AUTO, 2 NORMAL, 3 SINGLE), the same index used for run_keys
// and show_logic_run_key.
constexpr const char* kRunKeyNames[4] = {"logic_hold_key", "logic_auto_key", "logic_normal_key", "logic_single_key"};
// The analogue view's tool buttons and menus that logic mode hides.
constexpr const char* kScopeOnlyTools[] = {"ToolButtonFFT",     "ToolButtonXY",         "ToolButtonCMap",
                                           "ToolButtonSMap",    "ToolButtonRecorder",   "ToolButtonRecAsTxt",
                                           "ToolButtonModeSave", "ToolButtonModeRestore", "ToolButton32",
                                           "ToolButtonMenuSwitch", "ToolButton10"};
// Each name is looked up in the menu bar first and then in the tool bar, so a name present in
// neither is skipped.
constexpr const char* kScopeOnlyMenus[] = {"Setup1Menu", "FFT1",          "XYPlot1",        "CPlot1",
                                           "XYPlot3",    "View1Menu",     "RecorderMenu",   "Playback1Menu",
                                           "Tools1Menu", "AB1",           "OutputToExcel1", "SaveAsTxtFile1"};

// True only for Auto, Normal and Single; Hold and every other mode count as stopped for zooming.
bool running(orv::RunMode m) {
    return m == orv::RunMode::Auto || m == orv::RunMode::Normal || m == orv::RunMode::Single;
}

// Tries to create the user folder; if that fails, the folder's path is still returned so the file
// dialog has a starting place.
QString folder_of(const orv::ScopeContext& ctx, orv::UserFolder f) {
    const auto dir = ctx.program_folder.ensure_user_folder(f);
    return QString::fromStdString((dir ? *dir : ctx.program_folder.user_folder(f)).string());
}

// The core texts use CR LF line breaks; each becomes a single newline in the label.
QString label_text(const char* text) {
    QString s = QString::fromLatin1(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// A double click on lb_cur_info shows Logic Setup.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(TMainForm* form, QObject* parent) : QObject(parent), form_(form) {}

protected:
    // Only a double click on the label named lb_cur_info is consumed; every other event passes on
    // to the base filter.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick && watched->objectName() == QLatin1String("lb_cur_info")) {
            form_->lb_cur_infoDblClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm* form_;
};

} // namespace

// ------------------------------------------------------------------ attaching

void TMainForm::attach_logic(const std::function<QWidget*(const QString&)>& window_of) {
    // Every other logic handler reads logic_, so this must run before the logic controls can be
    // used; several of them check logic_ for null, and the others rely on this having run.
    logic_ = new LogicLinks(this);
    LogicLinks& l = *logic_;
    // qobject_cast gives nullptr for a missing window or one of another type; every later use of
    // setup or prefer checks it first.
    l.setup = qobject_cast<TLogic_setup_form*>(window_of(QStringLiteral("TLogic_setup_form")));
    l.prefer = qobject_cast<Tlogic_prefer_form*>(window_of(QStringLiteral("Tlogic_prefer_form")));
    if (l.setup)
        l.setup->on_applied = [this] { scope_->logic().apply_logic_settings(); };
    if (l.prefer) l.prefer->on_applied = [this] { apply_logic_preferences(); };

    // The panel and its labels must exist before apply_logic_preferences at the end styles them.
    build_logic_panel();

    // The data-byte read-out sits on the measurement panel in place of the twelve read-outs.
    l.lb_logic_info = new QLabel(measurepanel);
    // The label is hidden until logic mode is entered; show_logic_texts sizes it to cover the
    // whole measurement panel.
    l.lb_logic_info->setObjectName(QStringLiteral("lb_logic_info"));
    l.lb_logic_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l.lb_logic_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l.lb_logic_info->setContextMenuPolicy(Qt::CustomContextMenu);
    // Its own background: the text colour of the preferences (black at the factory) must read on
    // it, and the measurement panel is black.
    l.lb_logic_info->setMargin(4);
    l.lb_logic_info->hide();
    // exec returns the chosen action, so only a click on Copy copies; closing the menu any other
    // way does nothing.
    connect(l.lb_logic_info, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* copy = menu.addAction(tr("Copy"));
        copy->setObjectName(QStringLiteral("CopyLogicInfo1"));
        if (menu.exec(logic_->lb_logic_info->mapToGlobal(at)) == copy) CopyLogicInfoClick();
    });

    // The tool buttons of logic mode, after the others.
    auto tool = [this](const char* name, const QString& caption) {
        // Each logic tool is appended to ToolBar1 hidden; switch_to_logic_panels shows and hides
        // the whole set together.
        QAction* a = ToolBar1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setVisible(false);
        return a;
    };
    // Kept in the links so the mode switch can tell it apart from the tool bar's other separators,
    // which it hides.
    l.separator = ToolBar1->addSeparator();
    l.separator->setObjectName(QStringLiteral("LogicToolSeparator"));
    l.separator->setVisible(false);
    l.ToolButton26 = tool("ToolButton26", tr("Zoom In"));
    l.ToolButton27 = tool("ToolButton27", tr("Zoom Out"));
    l.ToolButton28 = tool("ToolButton28", tr("Logic Setup On/Off"));
    l.ToolButton30 = tool("ToolButton30", tr("Data Switch"));
    l.ToolButton31 = tool("ToolButton31", tr("To Standard Scope"));
    connect(l.ToolButton26, &QAction::triggered, this, &TMainForm::ToolButton26Click);
    connect(l.ToolButton27, &QAction::triggered, this, &TMainForm::ToolButton27Click);
    connect(l.ToolButton28, &QAction::triggered, this, &TMainForm::ToolButton28Click);
    connect(l.ToolButton30, &QAction::triggered, this, &TMainForm::ToolButton30Click);
    connect(l.ToolButton31, &QAction::triggered, this, &TMainForm::StandardOscilloscope1Click);

    QMenuBar* bar = menuBar();
    // Finds a menu action by object name anywhere under the menu bar; nullptr when there is none.
    const auto menu_item = [bar](const char* name) { return bar->findChild<QAction*>(QString::fromLatin1(name)); };
    // Missing items are skipped; present ones are enabled and wired to their handler.
    const auto on = [this](QAction* a, void (TMainForm::*handler)()) {
        if (!a) return;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, handler);
    };
    on(menu_item("LogicSetup1"), &TMainForm::LogicSetup1Click);
    on(menu_item("Preference1"), &TMainForm::Preference1Click);
    on(DemoForLogicScope1, &TMainForm::DemoForLogicScope1Click);
    // ToolButton32 is also in kScopeOnlyTools, so logic mode hides its own entry button.
    on(ToolButton32, &TMainForm::LogicalOscilloscope1Click);
    // Wired without enabling: their enabled states are switched by the mode handlers and at the
    // end of this method.
    connect(LogicalOscilloscope1, &QAction::triggered, this, &TMainForm::LogicalOscilloscope1Click);
    connect(StandardOscilloscope1, &QAction::triggered, this, &TMainForm::StandardOscilloscope1Click);
    if (ex_sp4) {
        ex_sp4->setEnabled(true);
        connect(ex_sp4, &QPushButton::clicked, this, &TMainForm::LogicalOscilloscope1Click);
    }
    l.SaveAsVcd1 = menu_item("SaveAsVcd1");
    if (l.SaveAsVcd1) {
        l.SaveAsVcd1->setEnabled(true);
        connect(l.SaveAsVcd1, &QAction::triggered, this, &TMainForm::SaveAsVcd1Click);
    }

    // A connection made in logic mode re-enters the mode; a disconnect resets the controls.
    hooks_.on_enter_logic_mode = [this] {
        if (LogicalOscilloscope1) LogicalOscilloscope1->setEnabled(false);
        if (StandardOscilloscope1) StandardOscilloscope1->setEnabled(true);
        switch_to_logic_panels(true);
        show_logic_run_key(static_cast<int>(orv::RunMode::Auto)); // the engine re-enters in AUTO
    };
    hooks_.on_reset_logic_controls = [this] {
        // Outside logic mode the run keys are hidden, so only a logic-mode reset repaints them
        // with the current run mode.
        if (scope_->logic_mode) show_logic_run_key(static_cast<int>(ctx_.current_settings.run_mode));
    };

    logic_analyser_ready_ = true;
    // The entry item is enabled only when the scope is not already in logic mode.
    if (!scope_->logic_mode) LogicalOscilloscope1->setEnabled(true);
    // The preferences as the dialog's creation applies them.
    apply_logic_preferences();
}

void TMainForm::build_logic_panel() {
    LogicLinks& l = *logic_;
    // Created without a parent; Splitter1->addWidget at the end takes it in.
    l.logic_panel = new LogicPanel;
    l.logic_panel->setObjectName(QStringLiteral("logic_panel"));
    l.logic_panel->setMinimumSize(1, 1);
    auto* title = new QLabel(tr("Logic Analyzer"), l.logic_panel);
    title->setObjectName(QStringLiteral("logic_panel_caption"));
    title->move(8, 4);
    // Bitmap and component sizes are the same, so to_bitmap hands the handlers the mouse points
    // unchanged.
    l.logic_time_div = new KnobWidget(orv::render::KnobKind::LogicRate, orv::render::kLogicKnobSize,
                                      orv::render::kLogicKnobSize, l.logic_panel);
    l.logic_time_div->setObjectName(QStringLiteral("logic_time_div"));
    l.logic_time_div->move(70, 24);
    connect(l.logic_time_div, &KnobWidget::mouseDown, this, &TMainForm::logic_time_divMouseDown);
    connect(l.logic_time_div, &KnobWidget::mouseMove, this, &TMainForm::logic_time_divMouseMove);
    connect(l.logic_time_div, &KnobWidget::mouseUp, this, &TMainForm::logic_time_divMouseUp);
    // AUTO, NORMAL on the first row, SINGLE, HOLD on the second.
    const int order[4] = {1, 2, 3, 0};
    // Slot n goes to column n % 2 and row n / 2: slot 0 (AUTO) sits at (60, 310), slot 3 (HOLD) at
    // (210, 360). run_keys is indexed by mode, not by slot.
    for (int n = 0; n < 4; ++n) {
        const int mode = order[n];
        // The scope's run-button captions: "&HOLD", "&AUTO", "&NORMAL", "&SINGLE".
        auto* b = new QPushButton(core_text(orv::run_button_caption(mode)), l.logic_panel);
        b->setObjectName(QString::fromLatin1(kRunKeyNames[mode]));
        b->setGeometry(60 + (n % 2) * 150, 310 + (n / 2) * 50, 130, 40);
        connect(b, &QPushButton::clicked, this, [this, mode] { logic_run_keyClick(mode); });
        l.run_keys[static_cast<std::size_t>(mode)] = b;
    }
    l.Demo_show = new QLabel(tr("DEMO"), l.logic_panel);
    l.Demo_show->setObjectName(QStringLiteral("Demo_show"));
    l.Demo_show->setStyleSheet(QStringLiteral("color: #ff0000; font-weight: bold; font-size: 24px;"));
    l.Demo_show->setGeometry(170, 420, 120, 40);
    l.Demo_show->hide();
    l.lb_cur_info = new QLabel(l.logic_panel);
    l.lb_cur_info->setObjectName(QStringLiteral("lb_cur_info"));
    l.lb_cur_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l.lb_cur_info->installEventFilter(new DoubleClickFilter(this, l.lb_cur_info));
    l.logic_panel->on_resize = [this] { logic_panelResize(); };
    l.logic_panel->hide();
    // The analogue panel's place: the logic panel takes it while the mode lasts.
    l.scope_panel = Splitter1->widget(1);
    Splitter1->addWidget(l.logic_panel);
}

void TMainForm::apply_logic_preferences() {
    if (!logic_) return;
    const orv::UserPrefs& p = ctx_.user_prefs;
    LogicLinks& l = *logic_;
    // The cursor information shows only while its preference is on; the data read-out is shown or
    // hidden by the mode switch instead.
    l.lb_cur_info->setVisible(p.logic_info_on != 0);
    const auto colour = [](QLabel* label, int32_t c) {
        label->setStyleSheet(QStringLiteral("color: %1; background-color: %2;")
                                 .arg(orv::render::to_qcolor(static_cast<uint32_t>(c)).name(),
                                      orv::render::to_qcolor(orv::render::kSysButtonFace).name()));
    };
    colour(l.lb_cur_info, p.logic_cursor_info_colour);
    colour(l.lb_logic_info, p.logic_info_colour);
    // The data switch cycles through 0..2, so a stored value above 2 starts again at 0.
    l.data_switch = p.logic_data_switch <= 2 ? p.logic_data_switch : 0;
}

// ------------------------------------------------------------------ entering and leaving

void TMainForm::switch_to_logic_panels(bool logic) {
    LogicLinks& l = *logic_;
    // Repeated calls are ignored, so the reconnect hook and the menu handler can both request the
    // same mode safely.
    if (logic == l.logic_panels) return;
    l.logic_panels = logic;
    QMenuBar* bar = menuBar();
    const auto find = [bar, this](const char* name) -> QAction* {
        if (QAction* a = bar->findChild<QAction*>(QString::fromLatin1(name))) return a;
        return ToolBar1->findChild<QAction*>(QString::fromLatin1(name));
    };
    QAction* logic_setup = find("Logic_SetupMenu");
    if (logic) {
        // Only what is visible at entry is recorded, so leaving shows exactly those items again
        // and leaves alone any that were already hidden for other reasons.
        l.hidden_actions.clear();
        l.hidden_widgets.clear();
        for (const char* name : kScopeOnlyTools)
            if (QAction* a = find(name); a && a->isVisible()) l.hidden_actions.push_back(a);
        for (const char* name : kScopeOnlyMenus)
            if (QAction* a = find(name); a && a->isVisible()) l.hidden_actions.push_back(a);
        // The tool bar's separators between the groups it hides.
        for (QAction* a : ToolBar1->actions())
            if (a->isSeparator() && a != l.separator && a->isVisible()) l.hidden_actions.push_back(a);
        // Hidden only after all lists are built, so every visibility test above sees the state
        // from before entry.
        for (QAction* a : l.hidden_actions) a->setVisible(false);
        for (QLabel* m : mrl)
            if (!m->isHidden()) l.hidden_widgets.push_back(m);
        // The analysis windows are closed but not recorded, so leaving logic mode does not reopen
        // them.
        if (analysis_)
            for (QWidget* w : std::initializer_list<QWidget*>{analysis_->fft, analysis_->xy, analysis_->corr,
                                                              analysis_->stereo})
                if (w) w->hide();
        for (QWidget* w : l.hidden_widgets) w->hide();
        if (mainview_setup_) mainview_setup_->set_logic_box_enabled(false);
        if (logic_setup) logic_setup->setVisible(true);
        for (QAction* a : {l.separator, l.ToolButton26, l.ToolButton27, l.ToolButton28, l.ToolButton30, l.ToolButton31})
            a->setVisible(true);
        if (l.SaveAsVcd1) l.SaveAsVcd1->setVisible(true);
        ToolBar1->show();
        l.lb_logic_info->show();
        // Sizes are read before hiding, and the logic panel gets the analogue panel's width: {200,
        // 800, 0} becomes {200, 800, 800}, with index 1 hidden.
        const QList<int> sizes = Splitter1->sizes();
        l.scope_panel->hide();
        l.logic_panel->show();
        // The reverse on leaving: {200, 0, 800}, read before the logic panel hides, becomes {200,
        // 800, 0}.
        if (sizes.size() >= 2) Splitter1->setSizes({sizes.at(0), sizes.at(1), sizes.at(1)});
        draw_logic_knob();
    } else {
        for (QAction* a : l.hidden_actions) a->setVisible(true);
        for (QWidget* w : l.hidden_widgets) w->show();
        l.hidden_actions.clear();
        l.hidden_widgets.clear();
        if (mainview_setup_) mainview_setup_->set_logic_box_enabled(true);
        if (logic_setup) logic_setup->setVisible(false);
        for (QAction* a : {l.separator, l.ToolButton26, l.ToolButton27, l.ToolButton28, l.ToolButton30, l.ToolButton31})
            a->setVisible(false);
        if (l.SaveAsVcd1) l.SaveAsVcd1->setVisible(false);
        l.lb_logic_info->hide();
        l.Demo_show->hide();
        const QList<int> sizes = Splitter1->sizes();
        l.logic_panel->hide();
        l.scope_panel->show();
        if (sizes.size() >= 3) Splitter1->setSizes({sizes.at(0), sizes.at(2), 0});
    }
    // The marker sits where the mode's own trigger placement puts it until the next picture.
    drawn_marker_column_ = -1.0;
}

void TMainForm::LogicalOscilloscope1Click() {
    // Without a device nothing changes; the mode is entered only while an instrument is present.
    if (!logic_ || ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    if (analysis_) fabuttonClick(3);
    StandardOscilloscope1->setEnabled(true);
    LogicalOscilloscope1->setEnabled(false);
    // The panels switch before the engine is told, and the knob and run key are drawn even when
    // the command fails; only then does the scope reconnect.
    switch_to_logic_panels(true);
    const bool ok = scope_->logic().enter_logic_mode();
    draw_logic_knob();
    show_logic_run_key(static_cast<int>(ctx_.current_settings.run_mode));
    if (!ok) scope_->reconnect();
}

void TMainForm::DemoForLogicScope1Click() {
    if (!logic_ || ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    if (analysis_) fabuttonClick(3);
    StandardOscilloscope1->setEnabled(true);
    LogicalOscilloscope1->setEnabled(false);
    switch_to_logic_panels(true);
    // The demo sends no run key, so -1 leaves every key black.
    scope_->logic().enter_logic_demo();
    draw_logic_knob();
    show_logic_run_key(-1);
}

void TMainForm::StandardOscilloscope1Click() {
    if (!logic_) return;
    // Read before leaving: AUTO is pressed on the analogue panel only when logic mode was actually
    // on.
    const bool was_logic = scope_->logic_mode;
    switch_to_logic_panels(false);
    // Leaving carries on past a failed command: the scope's own sends reconnect if need be.
    scope_->logic().leave_logic_mode();
    if (was_logic) sp_control0Click(static_cast<int>(orv::RunMode::Auto));
    StandardOscilloscope1->setEnabled(false);
    LogicalOscilloscope1->setEnabled(true);
}

// ------------------------------------------------------------------ run keys, knob, zoom

void TMainForm::show_logic_run_key(int mode) {
    // The key of `mode` turns red and the others black; -1 or any other value outside 0..3 makes
    // all four black.
    for (int i = 0; i < 4; ++i)
        logic_->run_keys[static_cast<std::size_t>(i)]->setStyleSheet(
            i == mode ? QStringLiteral("color: #ff0000;") : QStringLiteral("color: #000000;"));
}

void TMainForm::logic_run_keyClick(int mode) {
    // Run keys do nothing during the demo; a running playback is closed first so the key acts on
    // live data.
    if (!logic_ || scope_->logic().logic_demo) return;
    if (ctx_.current_settings.run_mode == orv::RunMode::Playback && recorder_) ClosePlayback1Click();
    const int w = TimeSerieimage->width();
    std::optional<double> percent;
    // The marker column as a percent of the view: column 400 in an 801-pixel view gives 50 %. A
    // view of one pixel or less gives no position.
    if (w > 1) percent = trigger_marker_column() * 100.0 / (w - 1);
    const bool ok = scope_->logic().run_key(static_cast<orv::RunMode>(mode), percent);
    // The key stays unmarked if the device went away during the command.
    if (ctx_.current_settings.run_mode != orv::RunMode::NoDevice) show_logic_run_key(mode);
    if (!ok) scope_->reconnect();
}

void TMainForm::draw_logic_knob() {
    KnobWidget* k = logic_->logic_time_div;
    const bool ring = ctx_.button_3d_style != 0;
    // On models without the rate knob the face is blank and the mouse handlers ignore it.
    if (!orv::logic_rate_knob_allowed(ctx_.device_model)) {
        k->blank(); // the models without the knob
        return;
    }
    const int index = ctx_.logic_settings.rate_index;
    k->draw(orv::render::logic_knob_angle(index), index, ring);
}

void TMainForm::logic_time_divMouseDown(QPoint p) {
    logic_->knob_drag = true;
    logic_->logic_time_div->set_pressed_look(true, ctx_.button_3d_style != 0);
    // Handles the press point at once, so a click alone can choose a rate.
    logic_time_divMouseMove(p);
}

void TMainForm::logic_time_divMouseMove(QPoint p) {
    if (!logic_->knob_drag || !orv::logic_rate_knob_allowed(ctx_.device_model)) return;
    // Two steps: the point gives a sector and the sector a choice; a point in neither does
    // nothing.
    const std::optional<int> sector = orv::render::logic_knob_sector(p.x(), p.y());
    if (!sector) return;
    const std::optional<orv::render::LogicKnobChoice> choice = orv::render::logic_knob_choice(*sector);
    if (!choice) return;
    orv::LogicSettings& l = ctx_.logic_settings;
    // Compared before storing, so the settings are sent only when the rate really changes, though
    // the needle is redrawn at each move.
    const bool changed = l.rate_index != choice->index;
    logic_->logic_time_div->draw(choice->angle, choice->index, ctx_.button_3d_style != 0);
    l.rate_index = static_cast<int16_t>(choice->index);
    if (changed && !scope_->logic().apply_logic_settings()) scope_->reconnect();
}

void TMainForm::logic_time_divMouseUp() {
    // Ending the drag releases the pressed look on the logic knob and on every knob in fp_'s list.
    logic_->knob_drag = false;
    const bool ring = ctx_.button_3d_style != 0;
    logic_->logic_time_div->set_pressed_look(false, ring);
    if (fp_)
        for (KnobWidget* k : fp_->knobs)
            if (k) k->set_pressed_look(false, ring);
}

void TMainForm::ToolButton26Click() { logic_zoom(true); }
void TMainForm::ToolButton27Click() { logic_zoom(false); }

void TMainForm::logic_zoom(bool in) {
    if (!logic_) return;
    // The marker where it is drawn now, with the zoom the picture has.
    double column = trigger_marker_column();
    if (!(in ? scope_->logic().zoom_in() : scope_->logic().zoom_out())) return;
    orv::Torv& s = ctx_.current_settings;
    const int w = TimeSerieimage->width();
    const double middle = (w - 1) * 0.5;
    if (running(s.run_mode) && w > 1) {
        // While running, a pending marker reset puts it in the middle of the view; otherwise it
        // keeps its column.
        if (panel_->take_marker_reset()) column = middle;
        scope_->logic().place_trigger(column * 100.0 / (w - 1)); // a failure shows with the next send
    } else if (s.run_mode == orv::RunMode::Hold && ctx_.logic_settings.zoom != 0 && w > 1) {
        // The held frame zooms about the view's middle: the marker moves with its instant.
        column = middle + (column - middle) * (in ? 2.0 : 0.5);
        s.trigger_x_percent = column * 100.0 / (w - 1);
        s.view_offset = scope_->timebar_position();
    }
}

void TMainForm::ToolButton30Click() {
    if (!logic_) return;
    // Cycles 0, 1, 2, 0 and stores the value in the preferences as well.
    logic_->data_switch = static_cast<uint8_t>((logic_->data_switch + 1) % 3);
    ctx_.user_prefs.logic_data_switch = logic_->data_switch;
}

// ------------------------------------------------------------------ dialogs and labels

void TMainForm::LogicSetup1Click() {
    if (logic_ && logic_->setup) {
        logic_->setup->show();
        logic_->setup->raise();
    }
}

void TMainForm::ToolButton28Click() {
    if (!logic_ || !logic_->setup) return;
    // A toggle: hides Logic Setup if it is showing, otherwise shows it.
    if (logic_->setup->isVisible())
        logic_->setup->close();
    else
        LogicSetup1Click();
}

void TMainForm::Preference1Click() {
    if (logic_ && logic_->prefer) {
        logic_->prefer->show();
        logic_->prefer->raise();
    }
}

void TMainForm::lb_cur_infoDblClick() {
    // Only opens the setup window; a double click while it is already visible does nothing.
    if (logic_ && logic_->setup && !logic_->setup->isVisible()) LogicSetup1Click();
}

void TMainForm::CopyLogicInfoClick() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = logic_ ? logic_->lb_logic_info->text() : QString();
    if (clipboard) clipboard->setText(text);
    // The clipboard is read back, so the message appears when there is no clipboard or it did not
    // take the text.
    if (!clipboard || clipboard->text() != text) show_message_box("Failed To Copy Current Data To Clipboard!", "");
}

void TMainForm::logic_panelResize() {
    LogicLinks& l = *logic_;
    // The label fills the panel below y = 502, with a 50-pixel left and a 2-pixel right and bottom
    // margin: a 400-pixel-wide panel gives a 348-pixel label.
    l.lb_cur_info->setGeometry(50, 502, l.logic_panel->width() - 52, l.logic_panel->height() - 502 - 2);
}

void TMainForm::show_logic_texts() {
    if (!logic_ || !time_thread_) return;
    const orv::render::LogicResult& r = time_thread_->logic_result();
    LogicLinks& l = *logic_;
    // Set only on a change: a label relays itself out on every setText.
    if (std::strcmp(l.lb_logic_info->property("raw").toByteArray().constData(), r.data_text.c_str()) != 0) {
        l.lb_logic_info->setProperty("raw", QByteArray(r.data_text.c_str()));
        l.lb_logic_info->setText(label_text(r.data_text.c_str()));
    }
    if (std::strcmp(l.lb_cur_info->property("raw").toByteArray().constData(), r.summary_text.c_str()) != 0) {
        l.lb_cur_info->setProperty("raw", QByteArray(r.summary_text.c_str()));
        l.lb_cur_info->setText(label_text(r.summary_text.c_str()));
    }
    // The DEMO mark is updated only while the logic panel is showing.
    if (l.logic_panel->isVisible()) l.Demo_show->setVisible(r.demo_visible);
    // Keeps the data read-out covering the measurement panel as that panel is resized.
    if (l.lb_logic_info->geometry() != measurepanel->rect()) l.lb_logic_info->setGeometry(measurepanel->rect());
}

// ------------------------------------------------------------------ files

void TMainForm::LogicSaveClick() {
    // Saving needs the file links and a device; either missing makes the command do nothing.
    if (!files_ || ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    const QString name = files_->choose_file({true, tr("Save Current View As Logic Scope Data File"),
                                              QStringLiteral("*.gda|*.gda"), QStringLiteral("gda"),
                                              folder_of(ctx_, orv::UserFolder::LogicData)});
    if (!name.isEmpty()) save_logic_file(name);
}

bool TMainForm::save_logic_file(const QString& name) {
    orv::LogicSettings& fs = ctx_.logic_frame_settings;
    const uint32_t f = scope_->frame_count();
    // The stored count may be at most four times the frame count: a 1000-count frame allows
    // 0..4000.
    fs.sample_count = std::clamp<int32_t>(fs.sample_count, 0, static_cast<int32_t>(4 * f));
    const orv::Sample* frame = scope_->frame_samples();
    // No frame gives an empty span rather than a null pointer with a length.
    const std::span<const uint16_t> entries(frame, frame ? scope_->frame_length() : 0);
    if (orv::write_logic_file(orv::with_logic_file_extension(name.toStdString()), fs, entries, f) !=
        orv::LogicFileStatus::Ok) {
        show_message_box(orv::kLogicFileSaveError, orv::kLogicFileSaveCaption);
        return false;
    }
    return true;
}

void TMainForm::LogicOpenClick() {
    if (!files_ || ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    const QString name = files_->choose_file({false, tr("Open Logic Scope Data File"), QStringLiteral("*.gda|*.gda"),
                                              QStringLiteral("gda"),
                                              folder_of(ctx_, orv::UserFolder::LogicData)});
    if (!name.isEmpty()) open_logic_file(name);
}

bool TMainForm::open_logic_file(const QString& name) {
    const orv::LogicFileLoad load = orv::read_logic_file(
        name.toStdString(), ctx_.logic_frame_settings, std::span<uint16_t>(scope_->load_buffer(), orv::kLogicFileMaxEntries));
    switch (load.status) {
    case orv::LogicFileStatus::Ok: break;
    case orv::LogicFileStatus::FormatError:
        show_message_box((core_text(orv::kLogicFileFormatError) + QLatin1Char('\n') +
                          unreadable_file_text(name, orv::kLogicFileRejected))
                             .toStdString(),
                         orv::kLogicFileOpenCaption);
        return false;
    // Any status other than Ok and FormatError gives the general open error.
    default: show_message_box(orv::kLogicFileOpenError, orv::kLogicFileOpenCaption); return false;
    }
    // Only a successful read reaches the view, with the number of entries read.
    scope_->show_loaded_frame(load.entries);
    return true;
}

void TMainForm::SaveAsVcd1Click() {
    // VCD export is offered only while logic mode is on.
    if (!files_ || !scope_->logic_mode) return;
    const QString name = files_->choose_file({true, tr("Save Current View As Value Change Dump"),
                                              QStringLiteral("*.vcd|*.vcd"), QStringLiteral("vcd"),
                                              folder_of(ctx_, orv::UserFolder::LogicData)});
    if (!name.isEmpty()) save_vcd_file(name);
}

bool TMainForm::save_vcd_file(const QString& name) {
    const orv::Sample* frame = scope_->frame_samples();
    const std::span<const uint16_t> entries(frame, frame ? scope_->frame_length() : 0);
    // The trigger is where the marker stands in the record: the trigger point of the logic
    // settings, corrected by the frame's fine offset.
    const orv::LogicSettings& fs = ctx_.logic_frame_settings;
    const orv::Torv& c = ctx_.current_settings;
    const double zoom = ctx_.logic_settings.zoom;
    std::optional<int64_t> trigger;
    if (std::isfinite(zoom) && zoom > 0) {
        // The percent is mapped to -128..128 and scaled by the zoom: at 50 % that term is 0, so
        // with frame count 1000, no view offset and no fine offset h = 4000.
        const double h = (c.trigger_x_percent * 2.56 - 128) / zoom - c.view_offset + 4.0 * scope_->frame_count() +
                         fs.trigger_fine_offset * fs.zoom;
        // A trigger is written only when it falls inside the recorded samples; otherwise the file
        // has none.
        if (std::isfinite(h) && h >= 0 && h < fs.sample_count) trigger = static_cast<int64_t>(h);
    }
    const std::string text = orv::logic_frame_to_vcd(fs, entries, trigger);
    std::string path = name.toStdString();
    // Adds ".vcd" only when the chosen name has no extension.
    if (std::filesystem::path(path).extension().empty()) path += ".vcd";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Checked after close, so a failed open, write or flush all show the save error.
    if (!out) {
        show_message_box(orv::kLogicFileSaveError, orv::kLogicFileSaveCaption);
        return false;
    }
    return true;
}

} // namespace orv::ui
