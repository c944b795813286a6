// SPDX-License-Identifier: MIT
// The main window's file commands: data and mode files, the text snapshot and the real-time
// text records (in the recorder's "DAQ" window), the spreadsheet hand-off, the trace picture
// (JPEG, copy, print; also in the view's pop-up menu) and batch delete. Everything runs on the
// main thread; the real-time records are written from the engine's tick through the hooks, and
// a failure there is queued, never modal.
#include "ui/main_window/main_form.h"

#include "core/files/capture.h"
#include "core/files/csv_capture.h"
#include "core/files/dat_file.h"
#include "core/files/sigrok_session.h"
#include "core/files/mode_file.h"
#include "core/files/settings_check.h"
#include "core/files/text_export.h"
#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "core/scope/register_command.h"
#include "core/scope/tables.h"
#include "core/recorder/player.h"
#include "ui/analysis/analysis_links.h"
#include "ui/application/application.h"
#include "ui/analysis/fft_form.h"
#include "ui/files/files_links.h"
#include "ui/files/interval_form.h"
#include "render/colour.h"
#include "render/jpeg_picture.h"
#include "render/regional_text.h"
#include "ui/front_panel/front_panel.h"
#include "ui/shared/message_forms.h"
#include "ui/analysis/print_support.h"
#include "ui/recorder/recorder_forms.h"
#include "ui/recorder/recorder_links.h"
#include "ui/front_panel/set_trig_x_loc_form.h"
#include "ui/shared/trace_view.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>

#include <filesystem>

namespace orv::ui {
namespace {

using orv::render::regional_date;
using orv::render::regional_time;
using orv::render::system_decimal_point;

// Marked for translation in the TMainForm context, so tr(kFileSave) inside TMainForm's methods
// finds the translated text at the time of use.
constexpr const char* kFileOpsOpen = QT_TRANSLATE_NOOP("orv::ui::TMainForm", "Can't perform file operations: Open, Read or Close.");
constexpr const char* kFileOpsCreate = QT_TRANSLATE_NOOP("orv::ui::TMainForm", "Can't perform file operations: Create, Write or Close.");
constexpr const char* kModeOpsOpen = QT_TRANSLATE_NOOP("orv::ui::TMainForm", "Can't perform mode operations: Open, Read or Close.");
constexpr const char* kFileSave = QT_TRANSLATE_NOOP("orv::ui::TMainForm", "Can't perform file Save operation.");

// Shows the text with a caller-chosen caption through show_message_box.
void message(const QString& text, const char* caption) { show_message_box(text.toStdString(), caption); }
// The toolkit's plain information box: the program title as caption.
void plain(const QString& text) { show_message_box(text.toStdString(), kApplicationTitle); }

// Asks the program folder to create the user folder. If that fails, it still returns the folder's
// path so the file dialog opens at the intended place.
QString folder_of(const orv::ScopeContext& ctx, orv::UserFolder f) {
    const auto dir = ctx.program_folder.ensure_user_folder(f);
    return QString::fromStdString((dir ? *dir : ctx.program_folder.user_folder(f)).string());
}

// Save requests allow new names and add the default suffix, while open requests require an
// existing file. Cancel or no selection returns an empty string, which each caller treats as "do
// nothing".
QString default_choose_file(QWidget* parent, const FileDialogRequest& d) {
    QFileDialog dialog(parent, d.title, d.folder, dialog_filter(d.filter));
    dialog.setDefaultSuffix(d.default_suffix);
    dialog.setAcceptMode(d.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(d.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

bool default_start_spreadsheet(const QStringList& arguments) {
    QString program;
    // Takes the first of these names found on the search path, in this order.
    for (const char* name : {"soffice", "libreoffice", "localc"}) {
        program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) break;
    }
    if (program.isEmpty()) return false;
    // False when none is found or the start fails. The process is started detached and is not
    // waited for.
    return QProcess::startDetached(program, arguments);
}

std::span<const uint16_t> frame_of(const orv::Scope& scope) {
    // A scope with no frame gives an empty span. The sigrok and CSV commands check for that and
    // return early.
    if (!scope.frame_samples()) return {};
    return {scope.frame_samples(), scope.frame_length()};
}

} // namespace

// Turns "desc|pattern|desc|pattern" pairs into the toolkit's filter form. For example,
// "*.dat|*.dat" becomes "*.dat (*.dat)", and pairs are joined with ";;". A trailing part without a
// partner is dropped.
QString dialog_filter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) out << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    return out.join(QStringLiteral(";;"));
}

int spreadsheet_language_id(char decimal_point, const QString& locale_name) {
    // A '.' decimal point always gives 1033, whatever the locale.
    if (decimal_point == '.') return 1033;
    struct Id { const char* name; int id; };
    static constexpr Id ids[] = {{"de_AT", 3079}, {"de", 1031}, {"fr", 1036}, {"es", 3082}, {"it", 1040},
                                 {"nl", 1043},    {"pt_BR", 1046}, {"pt", 2070}, {"ru", 1049}, {"pl", 1045},
                                 {"sv", 1053},    {"da", 1030}, {"fi", 1035}, {"nb", 1044}, {"cs", 1029},
                                 {"tr", 1055},    {"uk", 1058}, {"hu", 1038}, {"el", 1032}, {"ro", 1048}};
    // The first entry whose name is a prefix of the locale name wins. "de_AT" and "pt_BR" come
    // before "de" and "pt" so that de_AT gives 3079, while de_CH falls through to "de" and gives
    // 1031.
    for (const Id& i : ids)
        if (locale_name.startsWith(QLatin1String(i.name))) return i.id;
    return 1031; // a comma locale the table lacks: any comma locale reads the numbers
}

// Creates the FilesLinks object and gives it the default dialog and spreadsheet functions, which
// are plain fields and can be replaced. It then connects each action found by object name. It
// reads recorder_ and the existing hooks_ as they stand at call time, so both must already be in
// place.
void TMainForm::attach_files(const std::function<QWidget*(const QString&)>& window_of) {
    files_ = new FilesLinks(this);
    FilesLinks& f = *files_;
    f.choose_file = [this](const FileDialogRequest& d) { return default_choose_file(this, d); };
    f.start_spreadsheet = default_start_spreadsheet;
    f.interval_form = qobject_cast<Trecord_interval_setting_form*>(window_of(QStringLiteral("Trecord_interval_setting_form")));

    const auto action = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };
    // A missing action is skipped. An action that is found is enabled and connected, so several
    // menu and tool entries can share one handler.
    const auto on = [this](QAction* a, void (TMainForm::*handler)()) {
        if (!a) return;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, handler);
    };
    on(action("Open3"), &TMainForm::Open3Click);
    on(action("Open2"), &TMainForm::Open3Click);
    on(action("ToolButtonOpen"), &TMainForm::Open3Click);
    on(action("Save3"), &TMainForm::Save3Click);
    on(action("Save2"), &TMainForm::Save3Click);
    on(action("ToolButtonSave"), &TMainForm::Save3Click);
    on(action("ModeSave2"), &TMainForm::ModeSave1Click);
    on(action("ToolButtonModeSave"), &TMainForm::ModeSave1Click);
    on(action("ModeRestore2"), &TMainForm::ModeRestore1Click);
    on(action("ToolButtonModeRestore"), &TMainForm::ModeRestore1Click);
    on(action("SaveAsTxtFile1"), &TMainForm::SaveAsTxtFile1Click);
    on(action("OutputToExcel1"), &TMainForm::OutputToExcel1Click);
    on(action("SaveAsSigrokSession1"), &TMainForm::SaveAsSigrokSession1Click);
    on(action("SaveAsCsv1"), &TMainForm::SaveAsCsv1Click);
    on(action("PageSetup1"), &TMainForm::PageSetup1Click);
    on(action("Print1"), &TMainForm::Print1Click);
    on(action("BatchDelete1"), &TMainForm::Delete1Click);
    // The sb_4 button saves the same way as the Save menu items.
    if (sb_4) {
        sb_4->setEnabled(true);
        connect(sb_4, &QPushButton::clicked, this, &TMainForm::Save3Click);
    }
    RecorderLinks* r = recorder_;
    // The DAQ commands, heading writer and close chain are wired only when a recorder with a DAQ
    // window exists.
    if (r && r->daq) {
        on(action("HighSpeed1"), &TMainForm::HighSpeed1Click);
        on(action("RealTimeRecord1"), &TMainForm::RecordAsTxtFile1Click);
        on(action("ToolButtonRecAsTxt"), &TMainForm::RecordAsTxtFile1Click);
        r->daq->write_text_headings = [this] { write_text_headings(); };
        // The text file closes with the window, however it closes; then the recorder's half.
        r->daq->on_close = [this, previous = r->daq->on_close] {
            // The on_close present at this moment is captured by value and runs after the text
            // file closes. A later assignment to on_close would replace this chain.
            files_->text.close();
            if (previous) previous();
        };
        if (f.interval_form) {
            r->daq->close_interval_window = [form = f.interval_form] { form->close(); };
            // The interval slider relabels the DAQ window only while it is in low-speed mode.
            f.interval_form->on_change = [daq = r->daq](int position) {
                if (daq->daq_low_speed)
                    daq->Label2->setText(tr("DAQ Interval : ") +
                                         QString::fromStdString(orv::files::interval_seconds_text(position)) +
                                         QStringLiteral(" S"));
            };
        }
    }
    if (f.interval_form) on(action("LowSpeedRealTimeRecordSetting1"), &TMainForm::LowSpeedRealTimeRecordSetting1Click);
    add_picture_items();

    // The text frame is written before the recorder appends the same frame.
    hooks_.on_record_frame = [this, recorder = hooks_.on_record_frame](const orv::Sample* frame, uint32_t length) {
        // The record-frame hook present before this call is captured and called after the text
        // frame is written.
        append_text_frame(frame, length);
        if (recorder) recorder(frame, length);
    };
    // The roll-packet hook is replaced, not chained. Each packet goes to the low-speed text line
    // writer.
    hooks_.on_roll_packet = [this](const orv::Torv& s, const orv::Sample* packet, uint32_t entries) {
        low_speed_tick(s, packet, entries);
    };
    hooks_.on_realtime_text_recording = [this] {
        // Reports real-time text recording only while the DAQ window is visible and one of its two
        // text modes is on.
        const Trecord_txt_form* daq = recorder_ ? recorder_->daq : nullptr;
        return daq && daq->isVisible() && (daq->daq_txt || daq->daq_low_speed);
    };
}

// ------------------------------------------------------------------ data file

void TMainForm::Save3Click() {
    // With no device the command does nothing. Logic mode has its own save path.
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    if (scope_->logic_mode) return LogicSaveClick();
    const QString name = files_->choose_file({true, tr("Save Current View As Oscilloscope Data File"),
                                              QStringLiteral("*.dat|*.dat"), QStringLiteral("dat"),
                                              folder_of(ctx_, orv::UserFolder::Data)});
    if (name.isEmpty()) return;
    const orv::Torv& fs = ctx_.frame_settings;
    // The trailer takes frame_settings, the settings of the frame on display, not the current knob
    // settings.
    const orv::files::DatSettings trailer{fs.time_base, fs.a_volt_div, fs.b_volt_div, fs.a_position, fs.b_position};
    // Any status other than Ok gives the one save-error box.
    if (orv::files::write_dat_file(name.toStdString(), frame_of(*scope_), trailer) != orv::files::DatStatus::Ok)
        message(tr(kFileSave), "File Save Error");
}

void TMainForm::Open3Click() {
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    if (scope_->logic_mode) return LogicOpenClick();
    const QString name = files_->choose_file({false, tr("Open Oscilloscope Data File"), QStringLiteral("*.dat|*.dat"),
                                              QStringLiteral("dat"), folder_of(ctx_, orv::UserFolder::Data)});
    if (name.isEmpty()) return;
    open_data_file(name);
}

bool TMainForm::open_data_file(const QString& name) {
    // Loads into the scope's fixed-size load buffer. The read is bounded by kDatLoadBufferEntries.
    const orv::files::DatLoad load = orv::files::read_dat_file(
        name.toStdString(),
        std::span<uint16_t, orv::files::kDatLoadBufferEntries>(scope_->load_buffer(), orv::files::kDatLoadBufferEntries));
    // Open and read failures get the generic file message. Any other non-Ok status means the
    // content was rejected and gets the unreadable-file text.
    if (load.status == orv::files::DatStatus::OpenFailed || load.status == orv::files::DatStatus::ReadFailed) {
        message(tr(kFileOpsOpen), "File Open Error");
        return false;
    }
    if (load.status != orv::files::DatStatus::Ok) {
        message(unreadable_file_text(name, orv::files::kDatFileRejected), "File Open Error");
        return false;
    }
    scope_->show_loaded_frame(load.entries);
    // The five loaded values go into both frame_settings and current_settings, and derived values
    // are recomputed for each. The panel and a later save then both describe the loaded frame.
    for (orv::Torv* s : {&ctx_.frame_settings, &ctx_.current_settings}) {
        s->time_base = load.settings.time_base;
        s->a_volt_div = load.settings.a_volt_div;
        s->b_volt_div = load.settings.b_volt_div;
        s->a_position = load.settings.a_position;
        s->b_position = load.settings.b_position;
        orv::refresh_derived(ctx_, *s);
    }
    refresh_front_panel();
    return true;
}

// ------------------------------------------------------------------ mode file

void TMainForm::ModeSave1Click() {
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    const QString name = files_->choose_file({true, tr("Backup Current Mode"), QStringLiteral("*.uat|*.uat"),
                                              QStringLiteral("uat"), folder_of(ctx_, orv::UserFolder::Mode)});
    if (name.isEmpty()) return;
    orv::UserPrefs& p = ctx_.user_prefs;
    p.main_width = width();
    p.main_height = height();
    // Pane sizes are stored only when the splitter has a second pane to measure.
    if (Splitter1 && Splitter1->sizes().size() > 1) p.control_panel_width = Splitter1->sizes().at(1);
    if (Splitter2 && Splitter2->sizes().size() > 1) p.measure_panel_height = Splitter2->sizes().at(1);
    const std::array<int32_t, 4> c = cursors();
    for (std::size_t i = 0; i < 4; ++i) p.cursor_pixels[i] = c[i];
    // The image holds the current settings, the preferences just updated from the window and
    // cursors, and the three check boxes' states.
    orv::files::ModeImage image{ctx_.current_settings, p,
                                {CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()}};
    if (orv::files::write_mode_file(name.toStdString(), image) != orv::files::ModeStatus::Ok)
        message(tr("Can't perform Mode Save operation."), "Mode Save Error");
}

void TMainForm::ModeRestore1Click() {
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    const QString name = files_->choose_file({false, tr("Restore User Mode"), QStringLiteral("*.uat|*.uat"),
                                              QStringLiteral("uat"), folder_of(ctx_, orv::UserFolder::Mode)});
    if (name.isEmpty()) return;
    restore_mode_file(name);
}

bool TMainForm::restore_mode_file(const QString& name) {
    // Read into temporaries and check; nothing is applied from a file that fails.
    orv::files::ModeLoad load = orv::files::read_mode_file(name.toStdString());
    // ReadFailed gets the file message, and Rejected gets the mode message plus the reason. Any
    // other non-Ok status gets the mode message alone, and nothing is applied.
    switch (load.status) {
    case orv::files::ModeStatus::Ok: break;
    case orv::files::ModeStatus::ReadFailed: message(tr(kFileOpsOpen), "File Open Error"); return false;
    case orv::files::ModeStatus::Rejected:
        message(tr(kModeOpsOpen) + QLatin1Char('\n') + unreadable_file_text(name, orv::files::kModeFileRejected),
                "File Open Error");
        return false;
    default: message(tr(kModeOpsOpen), "File Open Error"); return false;
    }
    orv::Torv& s = ctx_.current_settings;
    // The file's run mode is taken before repair, for choosing the run button at the end.
    const orv::RunMode file_mode = load.image.settings.run_mode;
    // The settings are repaired against the scope's time bar maximum before anything is copied
    // into the live settings.
    orv::files::repair_settings(load.image.settings, scope_->timebar_maximum());
    orv::files::repair_prefs(load.image.prefs);
    const orv::RunMode current_mode = s.run_mode;
    s = load.image.settings;
    // The settings are replaced wholesale, but the present run mode is put back. The mode changes
    // only through the run button pressed below.
    s.run_mode = current_mode;
    ctx_.user_prefs = load.image.prefs;
    const orv::UserPrefs& p = ctx_.user_prefs;
    CheckBox1->setChecked(load.image.check_boxes[0]);
    CheckBox2->setChecked(load.image.check_boxes[1]);
    CheckBox3->setChecked(load.image.check_boxes[2]);
    // The file's block_transfer and time_per_div_ms are never trusted.
    orv::refresh_derived(ctx_, s);
    set_knobs_from_settings();
    // Any nonzero trigger source selects the second source button.
    atrigbtClick(s.trigger_source != 0 ? 1 : 0);
    // Every edge value that is neither rising nor level is treated as falling.
    trigedgetopClick(s.trigger_edge == orv::kTriggerEdgeRising  ? orv::kTriggerEdgeRising
                     : s.trigger_edge == orv::kTriggerEdgeLevel ? orv::kTriggerEdgeLevel
                                                                : orv::kTriggerEdgeFalling);
    acoupledcClick(s.a_coupling);
    bcoupledcClick(s.b_coupling);
    if (analysis_) {
        // Each measurement item and its colour come from the restored preferences, and the label's
        // colour is restyled to match.
        for (std::size_t i = 0; i < analysis_->items.size(); ++i) {
            analysis_->items[i] = p.measure_item[i];
            analysis_->colours[i] = static_cast<uint32_t>(p.measure_colour[i]);
            mrl[i]->setStyleSheet(QStringLiteral("color: %1;")
                                      .arg(orv::render::to_qcolor(static_cast<uint32_t>(p.measure_colour[i])).name()));
        }
    }
    s.measure_count = p.measure_count;
    apply_mainview_settings(); // name label colours and the trigger marker colour
    refresh_front_panel();
    // The run button of the file's mode transmits the restored settings.
    const orv::RunMode reenter = orv::files::run_mode_to_reenter(file_mode);
    // Only a re-entry mode below kRunButtons presses a run button. Otherwise the run mode stays as
    // it was.
    if (static_cast<int>(reenter) < orv::kRunButtons) sp_control0Click(static_cast<int>(reenter));
    // The panel is refreshed again because pressing a run button can change settings after the
    // first refresh.
    refresh_front_panel();
    if (set_trig_x_loc_) set_trig_x_loc_->FormShow();
    panel_->notify(orv::panel::Change::All);
    // The layout, the window fitted to the screen. The panels and cursors come last: the view's
    // resizes place the time cursors from their fractions, and the spectrum window would write
    // its own cursors back over the file's.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    // A saved size of zero or less leaves the window size alone. Otherwise each side is clamped to
    // the available screen area.
    if (p.main_width > 0 && p.main_height > 0)
        resize(std::min(p.main_width, screen.width()), std::min(p.main_height, screen.height()));
    apply_panel_layout(p.control_panel_width, p.measure_panel_height);
    cursor_x1_ = p.cursor_pixels[0];
    cursor_x2_ = p.cursor_pixels[1];
    cursor_y1_ = p.cursor_pixels[2];
    cursor_y2_ = p.cursor_pixels[3];
    if (analysis_ && analysis_->fft) analysis_->fft->load_cursors();
    return true;
}

// ------------------------------------------------------------------ text

void TMainForm::SaveAsTxtFile1Click() {
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    const QString name = files_->choose_file({true, tr("Save Current View As Txt File"), QStringLiteral("*.txt|*.txt"),
                                              QStringLiteral("txt"), folder_of(ctx_, orv::UserFolder::Excel)});
    if (name.isEmpty()) return;
    const QDateTime now = QDateTime::currentDateTime();
    // The text uses the current settings' scaling, the system decimal point and A/B column
    // headings.
    const std::string text = orv::files::snapshot_text(
        frame_of(*scope_), orv::files::text_scaling(ctx_.current_settings, ctx_.counts_per_div), system_decimal_point(),
        regional_date(now).toStdString(), regional_time(now).toStdString(), orv::files::ColumnHeading::AB);
    if (!orv::files::write_text_file(name.toStdString(), text)) message(tr(kFileSave), "File Save Error");
}

// ------------------------------------------------------------------ for other programs

void TMainForm::SaveAsSigrokSession1Click() {
    // Both exports need a frame on display; with none the command does nothing.
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice || frame_of(*scope_).empty()) return;
    const QString name = files_->choose_file(
        {true, tr("Save Current View As sigrok Session"), QStringLiteral("*.sr|*.sr"), QStringLiteral("sr"),
         folder_of(ctx_, scope_->logic_mode ? orv::UserFolder::LogicData : orv::UserFolder::Data)});
    if (name.isEmpty()) return;
    // An empty returned string means success. Any text means the write failed.
    if (!orv::files::write_sigrok_session(name.toStdString(), orv::files::capture_on_display(*scope_)).empty())
        message(tr(kFileSave), "File Save Error");
}

void TMainForm::SaveAsCsv1Click() {
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice || frame_of(*scope_).empty()) return;
    const QString name = files_->choose_file({true, tr("Save Current View As CSV File"), QStringLiteral("*.csv|*.csv"),
                                              QStringLiteral("csv"), folder_of(ctx_, orv::UserFolder::Excel)});
    if (name.isEmpty()) return;
    if (!orv::files::write_text_file(name.toStdString(), orv::files::capture_csv(orv::files::capture_on_display(*scope_))))
        message(tr(kFileSave), "File Save Error");
}

// Starts a real-time text record in high-speed or low-speed mode. The order is: choose the file,
// create it, write the creation heading, set the time base, switch to Auto and send the settings.
// The modal DAQ window opens only if Auto and the chosen time base actually took hold.
void TMainForm::start_text_record(bool low_speed) {
    RecorderLinks& r = *recorder_;
    FilesLinks& f = *files_;
    Trecord_txt_form* daq = r.daq;
    const QDateTime started = QDateTime::currentDateTime();
    const orv::RunMode m = ctx_.current_settings.run_mode;
    if (m == orv::RunMode::NoDevice || m == orv::RunMode::Playback) return;
    // Nothing starts while a player or recorder bar is showing or the DAQ window is already open.
    if (!r.playbackbar->isHidden() || !r.recorderbar->isHidden() || daq->isVisible()) return;
    if (low_speed && !f.interval_form) return;
    // The interval counter and the DAQ window's counter are reset before the file dialog, so a
    // cancel also leaves them reset.
    f.daq_interval_ticks = 0;
    daq->reset_counter();
    const QString name = f.choose_file({true, low_speed ? tr("Record As Txt File") : tr("RealTime Record As Txt File"),
                                        QStringLiteral("*.txt|*.txt"), QStringLiteral("txt"),
                                        folder_of(ctx_, orv::UserFolder::Excel)});
    if (name.isEmpty()) return;
    // A file that cannot be created shows a message and stops recording through StopREC1Click.
    if (!f.text.create(name.toStdString())) {
        message(tr("Can't Create File."), "Recoder Exit");
        StopREC1Click();
        return;
    }
    if (!f.text.write(orv::files::realtime_creation_heading(regional_date(started).toStdString(),
                                                            regional_time(started).toStdString()))) {
        // A failed heading write closes the new file before the message is shown.
        f.text.close();
        message(tr(kFileOpsCreate), "Recod As Txt Error");
        return;
    }
    // Low-speed line numbers start over, and the decimal point is fixed for the whole record.
    f.daq_line_number = 0;
    f.decimal_point = system_decimal_point();
    f.write_error_queued = false;
    daq->Edit1->setText(name);
    if (analysis_) fabuttonClick(0); // "NFT": frequency tracking would move the time base
    orv::Torv& s = ctx_.current_settings;
    // Low speed always uses the slowest time base. High speed takes its time base from the rate
    // setting's index, or index 0 when there is no rate form.
    const int time_base = low_speed ? orv::kSlowestTimeBase
                                    : orv::recorder::standard_daq_time_base(r.daq_setting ? r.daq_setting->rate_index() : 0);
    s.time_base = static_cast<uint8_t>(time_base);
    orv::refresh_derived(ctx_, s);
    set_knobs_from_settings();
    panel_->notify(orv::panel::Change::TimeBase);
    sp_control0Click(static_cast<int>(orv::RunMode::Auto));
    bool sent = scope_->send_settings();
    // The stream run command is sent only for high speed, and only after the settings were sent.
    if (sent && !low_speed) sent = scope_->send_command(orv::reg::kRun, orv::recorder::kStreamRunCode);
    if (!sent) return; // the file stays open until the DAQ window next closes
    // The mode and time base are checked again because the run button and the sends may have left
    // different values than were set.
    if (s.run_mode == orv::RunMode::Auto && s.time_base == time_base) {
        if (low_speed) {
            daq->daq_low_speed = true;
            daq->setWindowTitle(tr("Low Speed DAQ"));
            daq->Label2->setText(tr("DAQ Interval : ") +
                                 QString::fromStdString(orv::files::interval_seconds_text(f.interval_form->interval())) +
                                 QStringLiteral(" S"));
        } else {
            daq->daq_txt = true;
            daq->setWindowTitle(tr("RealTime Record As TXT File"));
            daq->Label2->setText(tr("Sampling Rate : ") + (r.daq_setting ? r.daq_setting->rate_text() : QString()));
        }
        daq->setModal(true);
        daq->show();
        daq->raise();
    } else {
        // Closing the DAQ window runs its on_close chain, which closes the text file opened above.
        daq->close();
    }
}

void TMainForm::HighSpeed1Click() { start_text_record(false); }
void TMainForm::RecordAsTxtFile1Click() { start_text_record(true); }

void TMainForm::LowSpeedRealTimeRecordSetting1Click() {
    if (files_->interval_form) files_->interval_form->exec();
}

void TMainForm::write_text_headings() {
    RecorderLinks& r = *recorder_;
    FilesLinks& f = *files_;
    // Headings are written only before recording starts and only into an open file.
    if (r.daq->daq_recording || !f.text.open()) return;
    bool ok = true;
    // Low-speed headings take precedence when both flags are set. With neither flag nothing is
    // written and no error is shown.
    if (r.daq->daq_low_speed && f.interval_form)
        ok = f.text.write(orv::files::low_speed_headings(orv::files::interval_seconds_text(f.interval_form->interval())));
    else if (r.daq->daq_txt)
        ok = f.text.write(orv::files::high_speed_headings((r.daq_setting ? r.daq_setting->rate_text() : QString()).toStdString()));
    if (!ok) message(tr(kFileOpsCreate), "Recoder Error");
}

void TMainForm::text_write_failed() {
    // Recording pauses and the message waits for the event loop: never a box per frame from
    // inside the tick.
    recorder_->daq->recorderbarClick(MediaBar::Pause);
    queue_recorder_message(tr(kFileOpsCreate), "Recoder Error", files_->write_error_queued);
    // The flag is false again after each call, whatever the queued message did with it.
    files_->write_error_queued = false;
}

// Runs from the record-frame hook before the recorder's own handler. It writes a frame only in
// high-speed mode, while the DAQ window is visible and recording into an open file.
void TMainForm::append_text_frame(const orv::Sample* frame, uint32_t length) {
    if (!recorder_ || !files_) return;
    const Trecord_txt_form* daq = recorder_->daq;
    FilesLinks& f = *files_;
    if (!daq || !daq->daq_txt || !daq->isVisible() || !daq->daq_recording || !f.text.open()) return;
    if (!f.text.append_frame({frame, length}, orv::files::text_scaling(ctx_.current_settings, ctx_.counts_per_div),
                             f.decimal_point))
        text_write_failed();
}

// Runs for every roll packet. It writes only in Auto at the slowest time base, in low-speed mode,
// while the DAQ window is visible and recording.
void TMainForm::low_speed_tick(const orv::Torv& s, const orv::Sample* packet, uint32_t entries) {
    if (!recorder_ || !files_) return;
    const Trecord_txt_form* daq = recorder_->daq;
    FilesLinks& f = *files_;
    if (s.run_mode != orv::RunMode::Auto || s.time_base != orv::kSlowestTimeBase) return;
    if (!daq || !daq->isVisible() || !daq->daq_recording || !f.text.open() || !daq->daq_low_speed || !f.interval_form)
        return;
    // The counter counts the packets that pass the guards. With interval 3, the fourth packet
    // writes, the counter goes back to 0 and then to 1, and after that every third packet writes.
    // A due packet with 10 entries or fewer writes nothing, and the next packet with enough
    // entries writes instead.
    if (f.daq_interval_ticks >= f.interval_form->interval() && entries > 10) {
        f.daq_interval_ticks = 0;
        // Line numbers start at 1 because start_text_record resets the count to 0.
        ++f.daq_line_number;
        const QDateTime now = QDateTime::currentDateTime();
        if (!f.text.append_low_speed_line(f.daq_line_number, regional_date(now).toStdString(),
                                          regional_time(now).toStdString(), packet[9], packet[10],
                                          orv::files::text_scaling(s, ctx_.counts_per_div), f.decimal_point))
            text_write_failed();
    }
    ++f.daq_interval_ticks;
}

// ------------------------------------------------------------------ spreadsheet

void TMainForm::OutputToExcel1Click() {
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    // One fixed file name in the spreadsheet folder is overwritten by each hand-off.
    const QString path = folder_of(ctx_, orv::UserFolder::Excel) + QStringLiteral("/oscilloscope_system_tmp.txt");
    const QDateTime now = QDateTime::currentDateTime();
    // The decimal point is read once, so the numbers written and the language given to the
    // spreadsheet agree.
    const char dp = system_decimal_point();
    const std::string text = orv::files::snapshot_text(
        frame_of(*scope_), orv::files::text_scaling(ctx_.current_settings, ctx_.counts_per_div), dp,
        regional_date(now).toStdString(), regional_time(now).toStdString(), orv::files::ColumnHeading::ChAB);
    if (!orv::files::write_text_file(path.toStdString(), text)) {
        message(tr(kFileSave), "File Save Error");
        return;
    }
    // Tab-separated, '"' as text delimiter, UTF-8, from line 1, in the language whose decimal
    // separator was written, so the numbers are read as numbers.
    const QString filter = QStringLiteral("Text - txt - csv (StarCalc):9,34,76,1,,%1")
                               .arg(spreadsheet_language_id(dp, QLocale::system().name()));
    // The program gets the calc switch, the import filter and the file path. A failure to start
    // shows a plain box and stops here.
    if (!files_->start_spreadsheet({QStringLiteral("--calc"), QStringLiteral("--infilter=") + filter, path})) {
        plain(tr("Can't Startup Excel !"));
        return;
    }
    // The temporary file is checked for once more after the start.
    if (!QFile::exists(path)) plain(tr("File Error!"));
}

// ------------------------------------------------------------------ picture, print, delete

void TMainForm::add_picture_items() {
    // Below the view pop-up's own items.
    const auto add = [this](const char* name, const QString& text, void (TMainForm::*handler)()) {
        // Each item is parented to the trace view and appended after the view's existing pop-up
        // actions.
        auto* a = new QAction(text, TimeSerieimage);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        TimeSerieimage->addAction(a);
    };
    const auto separator = [this] {
        auto* a = new QAction(TimeSerieimage);
        a->setSeparator(true);
        TimeSerieimage->addAction(a);
    };
    separator();
    add("SaveasJPG1", tr("Save As JPG"), &TMainForm::SaveasJPG1Click);
    add("copy1", tr("Copy"), &TMainForm::copy1Click);
    separator();
    add("PrintSetup1", tr("Print Setup"), &TMainForm::PageSetup1Click);
    add("PrintMainWindow1", tr("Print Main Window"), &TMainForm::Print1Click);
}

void TMainForm::SaveasJPG1Click() {
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    const QString name = files_->choose_file({true, tr("Save Current View As JPG File"), QStringLiteral("*.jpg|*.jpg"),
                                              QStringLiteral("jpg"), folder_of(ctx_, orv::UserFolder::Jpg)});
    if (name.isEmpty()) return;
    // last_trace_image gives a null image when there is no trace view. A failed write shows the
    // save error.
    if (!orv::render::write_jpeg_file(name.toStdString(), last_trace_image()))
        message(tr("Can't perform jpg file Save operation."), "File Save Error");
}

void TMainForm::copy1Click() { copy_picture_or_complain(last_trace_image()); }

void TMainForm::PageSetup1Click() {
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    run_print_setup(this);
}

void TMainForm::Print1Click() {
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    // The picture goes to the application's printer in the PageEighths frame.
    print_picture(application_printer(), last_trace_image(), PrintFrame::PageEighths);
}

QImage TMainForm::last_trace_image() const { return TimeSerieimage ? TimeSerieimage->image() : QImage(); }

void TMainForm::Delete1Click() {
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    const QString name = files_->choose_file({false, tr("Batch Delete oscilloscope File"),
                                              QStringLiteral("*.orv|*.orv|*.dat|*.dat|*.uat|*.uat|*.txt|*.txt|*.gda|*.gda"),
                                              QString(), folder_of(ctx_, orv::UserFolder::Recorder)});
    // The batch filter is set before the cancel check, so a cancelled dialog sets it too.
    files_->last_batch_filter = QStringLiteral("*.dat|*.dat");
    if (name.isEmpty()) return;
    batch_delete(name.toStdString());
}

// Removes the chosen file, then name+"0", name+"1" and so on, stopping at the first missing one or
// after 30000. For example, "rec.orv" is followed by "rec.orv0" and then "rec.orv1". Errors are
// kept in ec and not reported, and an exists check that fails ends the loop.
void batch_delete(const std::string& name) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
    // The numbered companions (recorder segments) up to the first gap.
    for (int n = 0; n < 30000; ++n) {
        const std::string part = name + std::to_string(n);
        if (!std::filesystem::exists(part, ec)) break;
        std::filesystem::remove(part, ec);
    }
}

} // namespace orv::ui
