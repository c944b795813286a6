// SPDX-License-Identifier: MIT
// TMainForm: the oscilloscope's main window. Its handlers are split by subsystem:
// main_form_layout.cpp (menus, tool bar, panels), main_form_lifecycle.cpp (creation, show,
// close), main_form_acquisition.cpp (the engine's user-interface port, timers, workers).
#pragma once

#include <QImage>
#include <QMainWindow>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/scope/display_setup.h"
#include "core/scope/engine_hooks.h"
#include "ui/main_window/main_form_hooks.h"
#include "core/scope/scope_context.h"
#include "core/scope/ui_port.h"

class QAction;
class QImage;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QSplitter;
class QTimer;
class QToolBar;
class QUrl;
class QWidget;

namespace orv {
class DeviceLibrary;
class Scope;
} // namespace orv

namespace orv::render {
struct DecodeOverlay;
} // namespace orv::render

namespace orv::panel {
class Autoset;
class PanelController;
} // namespace orv::panel

namespace orv::ui {

class AnalysisLinks;
class FilesLinks;
class RecorderLinks;
class CalibrationLinks;
class DecodeLinks;
class LogicLinks;
class StatisticsLinks;
class FrontPanel;
class TAbout_Form;
class TErrorForm;
class TMainview_Setup_Panel;
class TProbe_setup_panel;
class TSet_trig_x_loc_form;
class THelp_lanuage_form;
class Tgeneral_error_form;
class Tsearchform;
class TimeThread;
class TraceImage;
class WorkerThread;

// A fatal start-up problem: the message box to show before the process ends with code 0.
struct FatalStart {
    std::string message;
    std::string caption;
};

class TMainForm : public QMainWindow, public orv::UiPort {
    Q_OBJECT
public:
    TMainForm(orv::ScopeContext& ctx, orv::DeviceLibrary& library, int instance_number,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // The other windows the main window talks to (created after it).
    void set_windows(TErrorForm* error_form, Tsearchform* search_form, Tgeneral_error_form* general_error);

    std::optional<FatalStart> FormCreate();
    void FormShow();
    void FormClose();
    // Runs after the window has closed (the application ends its event loop there).
    std::function<void()> on_closed;

    // ---- UiPort
    void set_caption(std::string_view caption) override;
    void set_product_line(std::string_view line) override;
    void show_message(std::string_view text, std::string_view caption) override;
    void show_general_error(std::string_view text) override;
    void close_general_error(std::string_view text) override;
    void highlight_run_button(int index) override;
    void show_search_dialog() override;
    void hide_search_dialog() override;
    void set_search_text_visible(bool visible) override;
    void redraw_knobs() override;
    void refresh_labels() override;
    void set_timebar(int maximum, int position) override;
    void enter_scope_layout() override;

    // ---- state read by tests and later subsystems
    orv::Scope& scope() { return *scope_; }
    // The front panel's rules; every control of this window acts through it.
    orv::panel::PanelController& panel() { return *panel_; }
    // Autoset, ticked with the engine (the key, the menu and the remote port start it).
    orv::panel::Autoset& autoset() { return *autoset_; }
    // The trace view's width, which the controller anchors the trigger marker in.
    int view_width() const;
    orv::ScopeContext& context() { return ctx_; }
    MainFormHooks& hooks() { return hooks_; }
    QTimer* read_timer() const { return ReadTimer; }
    TraceImage* trace_image() const { return TimeSerieimage; }
    TimeThread* time_thread() const { return time_thread_; }
    int highlighted_run_button() const { return highlighted_run_; }
    uint64_t frames_shown() const { return frames_shown_; }
    bool closed() const { return closed_; }
    std::array<int32_t, 4> cursors() const { return {cursor_x1_, cursor_x2_, cursor_y1_, cursor_y2_}; }

    // ---- measurement panel, frequency tracking, multimeter and the analysis windows
    // (analysis/measure_panel_handlers.cpp, analysis/analysis_handlers.cpp)
    void attach_analysis(const std::function<QWidget*(const QString&)>& window_of);
    AnalysisLinks* analysis() const { return analysis_; }
    void measurepanelResize();
    void mrl_0Click(int label);
    void mrl_3ContextPopup(int label);
    void CopyCurrentMeasurement1Click();
    void SaveAll1Click();
    void fabuttonClick(int mode);

    // ---- recorder and player (recorder/recorder_handlers.cpp)
    void attach_recorder(const std::function<QWidget*(const QString&)>& window_of);
    RecorderLinks* recorder() const { return recorder_; }
    void Recorder1Click();
    void recorderbarClick(int button);
    void StopREC1Click();
    void Record_TimerTimer();
    void Playback2Click();
    void playbackbarClick(int button);
    void ClosePlayback1Click();
    void Playback1Click();
    void StandardRealTimeRecordToORV1Click();
    // ---- file commands (files/file_commands.cpp)
    void attach_files(const std::function<QWidget*(const QString&)>& window_of);
    FilesLinks* files() const { return files_; }
    void Save3Click();
    void Open3Click();
    void ModeSave1Click();
    void ModeRestore1Click();
    void SaveAsTxtFile1Click();
    // The frame on display (a logic frame in logic mode) for other programs.
    void SaveAsSigrokSession1Click();
    void SaveAsCsv1Click();
    void HighSpeed1Click();
    void RecordAsTxtFile1Click();
    void LowSpeedRealTimeRecordSetting1Click();
    void OutputToExcel1Click();
    void SaveasJPG1Click();
    void copy1Click();
    void PageSetup1Click();
    void Print1Click();
    void Delete1Click();
    // The steps after the dialog; false when nothing was loaded.
    bool open_data_file(const QString& name);
    bool restore_mode_file(const QString& name);
    // The picture the trace worker last handed to the main thread.
    QImage last_trace_image() const;
    // ---- calibration (calibration/calibration_handlers.cpp)
    void attach_calibration(const std::function<QWidget*(const QString&)>& window_of);
    CalibrationLinks* calibration() const { return calibration_; }
    void Calibrate1Click();
    void UserAdj1Click();
    void ViewCalibrationData1Click(bool from_menu);
    // ---- logic analyser (logic/logic_handlers.cpp)
    void attach_logic(const std::function<QWidget*(const QString&)>& window_of);
    LogicLinks* logic() const { return logic_; }
    void LogicalOscilloscope1Click();  // enter logic mode
    void DemoForLogicScope1Click();    // the logic demo
    void StandardOscilloscope1Click(); // leave logic mode
    void logic_run_keyClick(int mode); // 0 HOLD, 1 AUTO, 2 NORMAL, 3 SINGLE
    void logic_time_divMouseDown(QPoint p);
    void logic_time_divMouseMove(QPoint p);
    void logic_time_divMouseUp();
    void ToolButton26Click(); // Zoom In
    void ToolButton27Click(); // Zoom Out
    void ToolButton28Click(); // Logic Setup On/Off
    void ToolButton30Click(); // Data Switch
    void LogicSetup1Click();
    void Preference1Click();
    void lb_cur_infoDblClick();
    void CopyLogicInfoClick();
    void logic_panelResize();
    void LogicSaveClick();
    void LogicOpenClick();
    void SaveAsVcd1Click();
    // The steps after the dialogs; false when nothing was written or loaded.
    bool save_logic_file(const QString& name);
    bool open_logic_file(const QString& name);
    bool save_vcd_file(const QString& name);

    // ---- protocol decoding (decode/decode_handlers.cpp): the Decode dialog, the packet table,
    // the annotation rows under the traces and the :DECode remote commands
    void attach_decode();
    DecodeLinks* decode() const { return decode_.get(); }
    void Decode1Click();
    void DecodePackets1Click();
    // Scrolls the view so that record pair `pair` (a sample of the frame on display) is at its
    // centre, as the last picture placed it.
    void show_record_pair(double pair);
    // ---- measurement statistics, trend and log (ui/statistics/); owned from here on
    void set_statistics(StatisticsLinks* links) { statistics_ = links; }
    StatisticsLinks* statistics() const { return statistics_; }

    // ---- language option (ui/help/language_handlers.cpp)
    void attach_language_form(THelp_lanuage_form* form);
    void HelpLanguage1Click();

    // ---- front panel (front_panel/front_panel_handlers.cpp): knobs, lists, buttons
    FrontPanel* front_panel() const { return fp_; }
    void timedivMouseDown(QPoint p);
    void timedivMousMove(QPoint p);
    void v1divMouseDown(QPoint p);
    void v1divMouseMove(QPoint p);
    void v2divMouseDown(QPoint p);
    void v2divMouseMove(QPoint p);
    void v1posMouseDown(QPoint p);
    void v1posMouseMove(QPoint p);
    void v2posMouseDown(QPoint p);
    void v2posMouseMove(QPoint p);
    void trigglelevelMouseDown(QPoint p);
    void trigglelevelMouseMove(QPoint p);
    void v1posMouseUp();
    void a_div_cbChange();
    void b_div_cbChange();
    void a_pos_cbChange();
    void b_pos_cbChange();
    void trig_pos_cbChange();
    void UpDown2ChangingEx(int direction);
    void UpDown3ChangingEx(int direction);
    void UpDown4ChangingEx(int direction);
    void acoupledcClick(int coupling);
    void bcoupledcClick(int coupling);
    void atrigbtClick(int source);
    void trigedgetopClick(int edge);
    void sp_control0Click(int index);
    void Label1Click();
    void Label2Click();
    void Label3Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Label7Click();
    void Label8Click();
    void Label5Click();
    void AB1Click();
    // ---- Autoset (front_panel/autoset_key.cpp): the AUTOSET key and the Setup menu's items
    void AutosetClick();
    void UndoAutosetClick();
    // Starts Autoset as the key does and sets frequency tracking off; false when it cannot run.
    bool start_autoset();
    // ---- persistence and averaging (front_panel/display_modes.cpp): the tool bar's
    // "Persistence" choices and "Clear", the Main Window Setting's choices, the channel labels'
    // "AVG" count. Stored in setup/display.cfg.
    void set_persistence(int index);
    void PersistenceClearClick();
    // False (with a message) when averaging is asked for at a streamed time base.
    bool set_averaging(int frames);
    void apply_display_setup(const orv::DisplaySetup& setup);
    const orv::DisplaySetup& display_setup() const { return display_setup_; }
    // Changes whenever the persistence picture is to start anew.
    uint32_t persistence_epoch() const { return persistence_epoch_; }
    // Draws every knob at its value in CurrentSettings and selects the list entries (no send).
    void set_knobs_from_settings();
    // Rebuilds the lists and button captions from CurrentSettings and the probe factors.
    void refresh_front_panel();
    void fill_volt_div_lists();

    // ---- cursors and view navigation (front_panel/cursor_navigation.cpp)
    void TimeSerieimageMouseDown(Qt::MouseButton button, int x, int y);
    void TimeSerieimageMouseMove(int x, int y);
    void TimeSerieimageMouseUp(Qt::MouseButton button);
    void Panel7Resize();
    void Cursor1Click();
    void ToolButton15Click();
    void ToolButton16Click();
    void ToolButton17Click();
    void ToolButton19Click();
    void ToolButton20Click();
    void ToolButton21Click();
    void ToolButton22Click();
    void ToolButton23Click();
    void SetTriggleLocationXAxis1Click();
    // The trigger markers where the renderer puts them for the current settings and view size
    // (the column unclamped).
    double trigger_marker_column() const;
    // The column mouse-down and hover test for the time marker: the one last drawn.
    double marker_grab_column() const;
    int32_t trigger_marker_row() const;

    // ---- main-window settings, probe settings, layout (front_panel/front_panel_settings.cpp)
    void MainView1Click();
    void General1Click();
    void ex_sp8Click();
    void MaximizeMainView1Click();
    void MinimizeControlPanel1Click();
    void NormalizeControlPanel1Click();
    void MinimizeMeasurementPanel1Click();
    void NormalizeMeasurementPanel1Click();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton4Click();
    void ToolBar2Click();
    void MenuSwitch1Click() { menu_switch(); }
    // A control panel of `control_width` and a measurement panel of `measure_height` pixels (a
    // mode restore), each "normal" from 21 pixels on as at start-up.
    void apply_panel_layout(int control_width, int measure_height);
    // The settings windows of this subsystem, in their places among the application's windows.
    QWidget* make_settings_form(const char* class_name);
    TMainview_Setup_Panel* mainview_setup() const { return mainview_setup_; }
    TProbe_setup_panel* probe_setup() const { return probe_setup_; }
    TSet_trig_x_loc_form* set_trig_x_loc_form() const { return set_trig_x_loc_; }
    // After the main-window settings changed: swatches, logic items, send.
    void apply_mainview_settings();
    // After a probe change: derived volts, labels and lists; nothing is sent.
    void apply_probe_settings();
    // send_settings, and reconnect when the link failed.
    void send_or_reconnect();

    // ---- help (ui/help/help_commands.cpp): user manual, home page, About
    void attach_help(TAbout_Form* about);
    void Help2Click();
    void HelpOnWeb1Click();
    void HelpAboutItemClick();
    // The manual of the current language below the program folder, as an absolute path.
    std::filesystem::path user_manual_path() const;
    TAbout_Form* about_form() const { return about_; }
    // The About window's product line (help_commands.cpp).
    void show_about_product_line(std::string_view line);
    // Hands an address to the desktop's handler; tests replace it to capture the address.
    std::function<bool(const QUrl&)> open_url;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // layout
    void build_menus();
    void build_tool_bar();
    void build_panels();
    QWidget* build_control_panel();
    void build_measure_panel();
    void menu_switch();
    void apply_logic_menu_visibility();
    void wire_front_panel();
    void wire_autoset();
    void wire_display_modes();
    void save_display_setup();
    // "CH-A AVG 16" (or "AVG 5/16" while the mean fills) on both channel labels.
    void show_average_labels();
    // The key's caption (the progress while Autoset runs) and whether Undo is offered.
    void show_autoset_progress();
    void wire_navigation();
    void wire_settings_layout();
    void FormResize();

    // recorder and player (recorder/recorder_handlers.cpp)
    void build_recorder_bars();
    void record_frame(const orv::Sample* frame, uint32_t length);
    void player_advance();
    void load_frame_at_position();
    void show_player_bars();
    void daq_closed();
    // text records (files/file_commands.cpp)
    void start_text_record(bool low_speed);
    void write_text_headings();
    void append_text_frame(const orv::Sample* frame, uint32_t length);
    void low_speed_tick(const orv::Torv& s, const orv::Sample* packet, uint32_t entries);
    void text_write_failed();
    // "Save As JPG", "Copy", "Print Setup", "Print Main Window" in the view's pop-up menu
    void add_picture_items();
    void queue_recorder_message(const QString& text, const char* caption, bool& queued);

    // acquisition
    void ReadTimerTimer();
    void on_time_pass_done();
    void create_workers();
    void stop_workers();
    void SearchTimerTimer();
    void enter_demo();
    void on_peak_pass_done();
    void wire_measure_panel();
    // logic analyser (logic/logic_handlers.cpp)
    void build_logic_panel();
    void switch_to_logic_panels(bool logic);
    void show_logic_run_key(int mode);
    void draw_logic_knob();
    void logic_zoom(bool in);
    void show_logic_texts();
    void apply_logic_preferences();
    void wire_analysis_commands();
    // protocol decoding (decode/decode_handlers.cpp): the timer's share
    void decode_tick();
    std::shared_ptr<const orv::render::DecodeOverlay> decode_overlay(uint64_t frame_serial) const;
    bool open_address(const QUrl& url);

    orv::ScopeContext& ctx_;
    orv::DeviceLibrary& library_;
    MainFormHooks hooks_;
    std::unique_ptr<orv::Scope> scope_;
    std::unique_ptr<orv::panel::PanelController> panel_;
    std::unique_ptr<orv::panel::Autoset> autoset_;
    int instance_number_ = 0;

    TErrorForm* error_form_ = nullptr;
    Tsearchform* searchform_ = nullptr;
    Tgeneral_error_form* general_error_ = nullptr;

    // components, by the system's names
    QTimer* ReadTimer = nullptr;
    TraceImage* TimeSerieimage = nullptr;
    QScrollBar* timebar = nullptr;
    QWidget* viewpanel = nullptr;
    QWidget* controlpanel = nullptr;
    QWidget* measurepanel = nullptr;
    QSplitter* Splitter1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* labela_b = nullptr;
    std::array<QLabel*, 12> mrl{};
    std::array<QPushButton*, 8> sp_control{};
    QAction* Open1 = nullptr;
    QAction* Open2 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Save2 = nullptr;
    QAction* N5 = nullptr;
    QAction* XYPlot1 = nullptr;
    QAction* CPlot1 = nullptr;
    QAction* XYPlot3 = nullptr;
    QAction* Device1 = nullptr;
    bool logic_analyser_ready_ = false;
    QAction* LogicalOscilloscope1 = nullptr;
    QAction* StandardOscilloscope1 = nullptr;
    QAction* DemoForLogicScope1 = nullptr;
    QAction* ToolButton32 = nullptr;
    QPushButton* ex_sp4 = nullptr;
    QPushButton* sb_4 = nullptr;
    QPushButton* autoset_key_ = nullptr;
    QAction* Autoset1 = nullptr;
    QAction* UndoAutoset1 = nullptr;
    int autoset_shown_ = -1; // the percentage on the key; -1 its caption
    orv::DisplaySetup display_setup_;
    uint32_t persistence_epoch_ = 0;
    QAction* persistence_tool_ = nullptr;
    QMenu* persistence_menu_ = nullptr;
    QAction* persistence_clear_ = nullptr;
    std::array<QLabel*, 2> channel_labels_{};
    int average_shown_ = -1; // count * 1000 + frames on the labels; -1 their captions

    FrontPanel* fp_ = nullptr;
    TMainview_Setup_Panel* mainview_setup_ = nullptr;
    TProbe_setup_panel* probe_setup_ = nullptr;
    TSet_trig_x_loc_form* set_trig_x_loc_ = nullptr;

    // the six workers
    TimeThread* time_thread_ = nullptr;
    std::array<WorkerThread*, 5> other_workers_{};

    // bitmaps owned by the window
    std::array<QImage*, 8> knob_bitmaps_{};
    std::array<QImage*, 5> view_bitmaps_{};

    uint32_t label7_colour_ = 0;
    uint32_t label8_colour_ = 0;
    int32_t cursor_x1_ = 0, cursor_x2_ = 0, cursor_y1_ = 0, cursor_y2_ = 0;
    QList<int> initial_split1_, initial_split2_;
    bool control_panel_open_ = true;
    bool measure_panel_open_ = true;
    int highlighted_run_ = -1;
    uint64_t frames_shown_ = 0;
    bool timer_error_shown_ = false;
    double drawn_marker_column_ = -1.0; // published by the renderer with each picture
    bool rerender_pending_ = false; // a failed render is tried again with the same job
    bool created_ = false;
    bool closed_ = false;
    AnalysisLinks* analysis_ = nullptr;
    RecorderLinks* recorder_ = nullptr;
    FilesLinks* files_ = nullptr;
    CalibrationLinks* calibration_ = nullptr;
    LogicLinks* logic_ = nullptr;
    StatisticsLinks* statistics_ = nullptr;
    TAbout_Form* about_ = nullptr;
    THelp_lanuage_form* language_form_ = nullptr;
    std::shared_ptr<DecodeLinks> decode_;
    // Where the last picture put the record: entry f at column (f - first) x columns per entry.
    int drawn_first_entry_ = 0;
    double drawn_columns_per_entry_ = 0.0;
};

} // namespace orv::ui
