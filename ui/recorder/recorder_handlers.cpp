// SPDX-License-Identifier: MIT
// The main window's side of the recorder and the player: the "Recorder" and "Playback" menus,
// the tool-bar and control-panel buttons, the bars on the control panel, the frames the engine
// commits and dispatches, and the real-time record in standard format with its "DAQ" window.
// Everything here runs on the main thread: the engine calls record_frame and player_advance
// from its tick, and no worker writes a recorder file.
#include "ui/main_window/main_form.h"

#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "core/scope/register_command.h"
#include "core/scope/tables.h"
#include "core/scope/value_text.h"
#include "ui/front_panel/front_panel.h"
#include "ui/shared/message_forms.h"
#include "ui/recorder/recorder_forms.h"
#include "ui/recorder/recorder_links.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace orv::ui {
namespace {

using orv::recorder::Recorder;
using orv::recorder::SetReader;

constexpr const char* kFileOpsCreate = QT_TRANSLATE_NOOP("orv::ui::TMainForm", "Can't perform file operations: Create, Write or Close.");
constexpr const char* kFileOpsOpen = QT_TRANSLATE_NOOP("orv::ui::TMainForm", "Can't perform file operations: Open, Read or Close.");
constexpr const char* kCantCreate = QT_TRANSLATE_NOOP("orv::ui::TMainForm", "Can't Create File.");

void message(const QString& text, const char* caption) { show_message_box(text.toStdString(), caption); }

QSlider* track_bar(const char* name, QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 0);
    s->setPageStep(1);
    s->hide();
    return s;
}

// A left click on the track puts the handle under the mouse (and a drag may go on from there)
// instead of stepping one page towards it.
class JumpToClickStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

QLabel* player_label(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->hide();
    return l;
}

QString default_choose_file(QWidget* parent, const RecorderDialog& d) {
    QFileDialog dialog(parent, d.title, d.folder, QStringLiteral("*.orv"));
    dialog.setDefaultSuffix(QStringLiteral("orv"));
    dialog.setAcceptMode(d.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(d.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString recorder_folder(const orv::ScopeContext& ctx) {
    const auto dir = ctx.program_folder.ensure_user_folder(orv::UserFolder::Recorder);
    return QString::fromStdString((dir ? *dir : ctx.program_folder.user_folder(orv::UserFolder::Recorder)).string());
}

} // namespace

void TMainForm::attach_recorder(const std::function<QWidget*(const QString&)>& window_of) {
    recorder_ = new RecorderLinks(this);
    RecorderLinks& r = *recorder_;
    r.settings = qobject_cast<Tplaybacksettingpanel*>(window_of(QStringLiteral("Tplaybacksettingpanel")));
    r.daq_setting = qobject_cast<TStandard_DAQ_set_Form*>(window_of(QStringLiteral("TStandard_DAQ_set_Form")));
    r.daq = qobject_cast<Trecord_txt_form*>(window_of(QStringLiteral("Trecord_txt_form")));
    r.choose_file = [this](const RecorderDialog& d) { return default_choose_file(this, d); };
    build_recorder_bars();

    const auto action = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };
    const auto on = [this](QAction* a, void (TMainForm::*handler)()) {
        if (!a) return;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, handler);
    };
    r.Recorder1 = action("Recorder1");
    r.StopREC1 = action("StopREC1");
    r.Playback2 = action("Playback2");
    r.ClosePlayback1 = action("ClosePlayback1");
    on(r.Recorder1, &TMainForm::Recorder1Click);
    on(action("ToolButtonRecorder"), &TMainForm::Recorder1Click);
    on(r.StopREC1, &TMainForm::StopREC1Click);
    on(r.Playback2, &TMainForm::Playback2Click);
    on(r.ClosePlayback1, &TMainForm::ClosePlayback1Click);
    on(action("PlaybackSetting1"), &TMainForm::Playback1Click);
    if (r.daq && r.daq_setting) {
        on(action("StandardRealTimeRecordToORV1"), &TMainForm::StandardRealTimeRecordToORV1Click);
        if (QAction* a = action("StandardDAQSetting1")) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, [s = r.daq_setting] {
                s->show();
                s->raise();
                s->activateWindow();
            });
        }
    }
    if (auto* b = findChild<QPushButton*>(QStringLiteral("ex_sp3"))) {
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, this, &TMainForm::Recorder1Click);
    }
    QPushButton* playback = sp_control[static_cast<std::size_t>(orv::RunMode::Playback)];
    playback->setEnabled(true);
    connect(playback, &QPushButton::clicked, this, &TMainForm::Playback2Click);

    panel_->playback_hold = [this] {
        recorder_->play.player().pause();
        show_player_bars();
    };
    panel_->close_playback = [this] { ClosePlayback1Click(); };
    hooks_.on_record_frame = [this](const orv::Sample* frame, uint32_t length) { record_frame(frame, length); };
    hooks_.on_player_advance = [this](orv::Scope&) { player_advance(); };
    hooks_.on_close_recording = [this] { StopREC1Click(); };

    if (r.daq) {
        r.daq->stop_recorder = [this] { StopREC1Click(); };
        r.daq->on_close = [this] { daq_closed(); };
        r.daq->run_mode_is_auto = [this] { return ctx_.current_settings.run_mode == orv::RunMode::Auto; };
    }
}

void TMainForm::build_recorder_bars() {
    RecorderLinks& r = *recorder_;
    r.area = new QWidget(controlpanel);
    r.area->setObjectName(QStringLiteral("recorder_area"));
    auto* col = new QVBoxLayout(r.area);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* rec_row = new QHBoxLayout;
    r.recorderbar = new MediaBar("recorderbar", {MediaBar::Pause, MediaBar::Stop, MediaBar::Record}, r.area);
    r.recorder_counter = new QLabel(QStringLiteral("00:00:00"), r.area);
    r.recorder_counter->setObjectName(QStringLiteral("recorder_counter"));
    QFont big = r.recorder_counter->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    r.recorder_counter->setFont(big);
    colour_counter(r.recorder_counter, false);
    rec_row->addWidget(r.recorderbar, 1);
    rec_row->addWidget(r.recorder_counter);
    col->addLayout(rec_row);
    r.playbackbar = new MediaBar(
        "playbackbar", {MediaBar::Play, MediaBar::Pause, MediaBar::Stop, MediaBar::Step, MediaBar::Back, MediaBar::Eject},
        r.area);
    col->addWidget(r.playbackbar);
    // Both track bars take the same place: the position bar while paused, the progress bar
    // (which the user cannot move) while playing.
    r.bkplaybar = track_bar("bkplaybar", r.area);
    auto* jump = new JumpToClickStyle; // on the application's style
    jump->setParent(r.bkplaybar);
    r.bkplaybar->setStyle(jump);
    r.playprogressbar = track_bar("playprogressbar", r.area);
    r.playprogressbar->setEnabled(false);
    col->addWidget(r.bkplaybar);
    col->addWidget(r.playprogressbar);
    auto* counter_row = new QHBoxLayout;
    r.playback_counter = player_label("playback_counter", r.area);
    r.playback_time = player_label("playback_time", r.area);
    counter_row->addWidget(r.playback_counter);
    counter_row->addStretch(1);
    counter_row->addWidget(r.playback_time);
    col->addLayout(counter_row);
    for (QWidget* w : {static_cast<QWidget*>(r.recorderbar), static_cast<QWidget*>(r.recorder_counter),
                       static_cast<QWidget*>(r.playbackbar)})
        w->hide();
    auto* panel_layout = qobject_cast<QVBoxLayout*>(controlpanel->layout());
    // Above the stretch that ends the panel.
    panel_layout->insertWidget(panel_layout->count() - 1, r.area);

    r.Record_Timer = new QTimer(this);
    r.Record_Timer->setObjectName(QStringLiteral("Record_Timer"));
    r.Record_Timer->setInterval(1000);
    connect(r.Record_Timer, &QTimer::timeout, this, &TMainForm::Record_TimerTimer);
    connect(r.recorderbar, &MediaBar::clicked, this, &TMainForm::recorderbarClick);
    connect(r.playbackbar, &MediaBar::clicked, this, &TMainForm::playbackbarClick);
    // A click on the track or a drag of the handle shows the frame under it at once, loaded as a
    // played frame is (settings, probe factors, then the trace and the measurements).
    connect(r.bkplaybar, &QSlider::valueChanged, this, [this](int v) {
        recorder_->play.player().set_position(v);
        load_frame_at_position();
    });
}

// ------------------------------------------------------------------ recorder

void TMainForm::Recorder1Click() {
    RecorderLinks& r = *recorder_;
    const orv::RunMode m = ctx_.current_settings.run_mode;
    if (m == orv::RunMode::NoDevice || m == orv::RunMode::Playback) return;
    if (!r.playbackbar->isHidden() || !r.recorderbar->isHidden() || (r.daq && r.daq->isVisible())) return;
    r.elapsed.reset();
    colour_counter(r.recorder_counter, false);
    r.Record_Timer->stop();
    show_elapsed(r.recorder_counter, r.elapsed);
    const QString folder = recorder_folder(ctx_);
    const QString name = r.choose_file({true, tr("Record As Oscilloscope Recorder File"), folder});
    if (name.isEmpty()) return;
    switch (r.rec.create(name.toStdString())) {
    case Recorder::CreateStatus::HeaderFailed:
        r.recorderbar->hide();
        message(tr(kFileOpsCreate), "Recoder Error");
        return;
    case Recorder::CreateStatus::SegmentFailed:
        message(tr(kCantCreate), "Recoder Exit");
        StopREC1Click();
        return;
    case Recorder::CreateStatus::Ok: break;
    }
    r.recorder_state = 1;
    r.write_error_queued = r.size_report_queued = false;
    r.recorderbar->show();
    r.recorder_counter->show();
    if (r.StopREC1) r.StopREC1->setVisible(true);
    if (r.Recorder1) r.Recorder1->setEnabled(false);
}

void TMainForm::recorderbarClick(int button) {
    RecorderLinks& r = *recorder_;
    switch (button) {
    case MediaBar::Record:
        if (r.recorder_state == 2) return;
        r.recorder_state = 2;
        r.recorder_counter->show();
        r.Record_Timer->start();
        colour_counter(r.recorder_counter, true);
        return;
    case MediaBar::Pause:
        r.recorder_state = 1;
        r.Record_Timer->stop();
        colour_counter(r.recorder_counter, false);
        return;
    case MediaBar::Stop: StopREC1Click(); return;
    default: return;
    }
}

void TMainForm::Record_TimerTimer() {
    RecorderLinks& r = *recorder_;
    r.elapsed.advance();
    show_elapsed(r.recorder_counter, r.elapsed);
    r.rec.refresh_header();
}

void TMainForm::queue_recorder_message(const QString& text, const char* caption, bool& queued) {
    // Never a modal box inside the engine's tick: the message waits for the event loop.
    if (queued) return;
    queued = true;
    QTimer::singleShot(0, this, [text, caption] { message(text, caption); });
}

void TMainForm::record_frame(const orv::Sample* frame, uint32_t length) {
    if (!recorder_) return;
    RecorderLinks& r = *recorder_;
    const bool recorder = !r.recorderbar->isHidden() && r.recorder_state == 2;
    const bool standard = r.daq && r.daq->daq_standard && r.daq->isVisible() && r.daq->daq_recording && r.rec.open();
    if (!recorder && !standard) return;
    switch (r.rec.append(frame, length, scope_->frame_count(), orv::recorder::trailer_of(ctx_.current_settings))) {
    case Recorder::AppendStatus::WriteFailed:
        // The set stays whole (cut back to its last record); recording pauses until the user
        // presses Record again.
        if (recorder) recorderbarClick(MediaBar::Pause);
        if (standard) r.daq->recorderbarClick(MediaBar::Pause);
        queue_recorder_message(tr(kFileOpsCreate), "Recoder Error", r.write_error_queued);
        r.write_error_queued = false; // a later failure is said again, after this one was seen
        break;
    case Recorder::AppendStatus::SegmentFailed:
        queue_recorder_message(tr(kCantCreate), "Recoder Exit", r.write_error_queued);
        r.write_error_queued = false;
        StopREC1Click();
        break;
    case Recorder::AppendStatus::OtherSize:
        queue_recorder_message(tr("Frames of another size are not recorded: this set keeps %1 entries per frame.")
                                   .arg(r.rec.samples_per_frame()),
                               "Recoder Error", r.size_report_queued);
        break;
    default: break;
    }
}

void TMainForm::StopREC1Click() {
    if (!recorder_) return;
    RecorderLinks& r = *recorder_;
    if (r.closing) return;
    r.closing = true;
    if (r.Recorder1) r.Recorder1->setEnabled(true);
    // Every path that ends a recording comes here, in any run mode: the counts are written and
    // the files closed even without an instrument, or the set would be lost.
    r.rec.close();
    colour_counter(r.recorder_counter, false);
    r.recorder_state = 0;
    r.recorderbar->hide();
    r.recorder_counter->hide();
    r.Record_Timer->stop();
    if (r.StopREC1) r.StopREC1->setVisible(false);
    if (r.daq && r.daq->isVisible()) r.daq->close();
    r.closing = false;
}

// ------------------------------------------------------------------ player

void TMainForm::show_player_bars() {
    RecorderLinks& r = *recorder_;
    const orv::recorder::Player& p = r.play.player();
    const bool playing = p.state() == orv::recorder::Player::Playing;
    for (QSlider* s : {r.bkplaybar, r.playprogressbar}) {
        const QSignalBlocker block(s);
        s->setMaximum(p.maximum());
        s->setValue(p.position());
    }
    const bool open = p.state() != orv::recorder::Player::Closed;
    r.bkplaybar->setVisible(open && !playing);
    r.playprogressbar->setVisible(playing);
    r.playback_counter->setVisible(open);
    r.playback_time->setVisible(open && r.play.standard_frame());
    if (!open) return;
    r.playback_counter->setText(QStringLiteral("%1 / %2").arg(p.position() + 1).arg(r.play.info().total_frames));
    if (r.play.standard_frame()) r.playback_time->setText(QString::fromStdString(orv::format_time(r.play.recorded_ms())));
}

void TMainForm::load_frame_at_position() {
    RecorderLinks& r = *recorder_;
    if (r.settings) r.play.solid_time_base = r.settings->solid_time_base();
    const SetReader::LoadStatus status = r.play.load(*scope_);
    show_player_bars();
    if (status == SetReader::LoadStatus::OpenError) {
        message(tr(kFileOpsOpen), "Playback Error");
        return;
    }
    if (status != SetReader::LoadStatus::Ok) return;
    const orv::Torv& s = ctx_.current_settings;
    // The lists are only rebuilt when the record's settings differ from the last one shown.
    const int key = (s.time_base << 24) ^ (s.a_volt_div << 20) ^ (s.b_volt_div << 16) ^ ((s.a_position & 0xFF) << 8) ^
                    (s.b_position & 0xFF);
    if (key != r.shown_settings_key) {
        r.shown_settings_key = key;
        set_knobs_from_settings();
        refresh_front_panel();
    }
}

void TMainForm::player_advance() {
    if (!recorder_) return;
    RecorderLinks& r = *recorder_;
    if (ctx_.current_settings.run_mode != orv::RunMode::Playback || r.playbackbar->isHidden()) return;
    if (r.play.player().state() != orv::recorder::Player::Playing) return;
    if (r.settings) {
        r.play.repetitive = r.settings->repetitive();
        r.play.solid_time_base = r.settings->solid_time_base();
        r.play.real_time = r.settings->real_time();
    }
    const int interval = std::clamp<int>(ctx_.user_prefs.playback_interval, 0, 10);
    if (!r.play.advance(interval, r.clock())) return;
    load_frame_at_position();
}

void TMainForm::Playback2Click() {
    RecorderLinks& r = *recorder_;
    const orv::RunMode m = ctx_.current_settings.run_mode;
    if (m == orv::RunMode::Record || m == orv::RunMode::Playback || m == orv::RunMode::NoDevice) return;
    if (!r.playbackbar->isHidden() || !r.recorderbar->isHidden()) return;
    r.play.close();
    show_player_bars();
    r.playbackbar->hide();
    const QString folder = recorder_folder(ctx_);
    const QString name = r.choose_file({false, tr("Open Oscilloscope Recorder File For Playback"), folder});
    if (name.isEmpty()) return;
    switch (r.play.open(name.toStdString(), *scope_)) {
    case orv::recorder::OpenStatus::Empty: message(tr("Empty File!"), "Oscilloscope File Open Error"); return;
    case orv::recorder::OpenStatus::NotASet:
        message(unreadable_file_text(name, orv::recorder::kNotARecorderSet), "Oscilloscope File Open Error");
        return;
    case orv::recorder::OpenStatus::ReadFailed: message(tr(kFileOpsOpen), "File Open Error"); return;
    case orv::recorder::OpenStatus::Ok: break;
    }
    scope_->set_timebar_position(static_cast<int32_t>(r.play.info().samples_per_frame / 4));
    set_timebar(scope_->timebar_maximum(), scope_->timebar_position());
    ctx_.current_settings.run_mode = orv::RunMode::Playback;
    r.playbackbar->show();
    // The instrument stops; the played frames come through the engine's load buffer.
    scope_->send_command(orv::reg::kRun, orv::kRunStop);
    highlight_run_button(static_cast<int>(orv::RunMode::Playback));
    scope_->clear_traces();
    r.shown_settings_key = -1;
    load_frame_at_position();
    if (r.ClosePlayback1) r.ClosePlayback1->setVisible(true);
    if (r.Playback2) r.Playback2->setEnabled(false);
}

void TMainForm::playbackbarClick(int button) {
    RecorderLinks& r = *recorder_;
    orv::recorder::Player& p = r.play.player();
    switch (button) {
    case MediaBar::Play:
        if (!p.play()) return;
        break;
    case MediaBar::Pause:
        p.pause();
        show_player_bars();
        return;
    case MediaBar::Stop: ClosePlayback1Click(); return;
    case MediaBar::Step: p.step(); break;
    case MediaBar::Back: p.back(); break;
    case MediaBar::Eject: p.eject(); break;
    default: return;
    }
    load_frame_at_position();
}

void TMainForm::ClosePlayback1Click() {
    RecorderLinks& r = *recorder_;
    if (r.ClosePlayback1) r.ClosePlayback1->setVisible(false);
    if (r.Playback2) r.Playback2->setEnabled(true);
    if (ctx_.current_settings.run_mode == orv::RunMode::NoDevice) return;
    r.playbackbar->hide();
    r.play.close();
    show_player_bars();
    if (!r.recorderbar->isHidden()) return;
    ctx_.current_settings.run_mode = orv::RunMode::Hold;
    highlight_run_button(static_cast<int>(orv::RunMode::Hold));
}

void TMainForm::Playback1Click() {
    RecorderLinks& r = *recorder_;
    if (!r.settings) return;
    r.settings->show();
    r.settings->raise();
    r.settings->activateWindow();
}

// ------------------------------------------------------------------ real-time record in standard format

void TMainForm::StandardRealTimeRecordToORV1Click() {
    RecorderLinks& r = *recorder_;
    Trecord_txt_form* daq = r.daq;
    if (!daq || !r.daq_setting) return;
    const orv::RunMode m = ctx_.current_settings.run_mode;
    if (m == orv::RunMode::NoDevice || m == orv::RunMode::Playback) return;
    if (!r.playbackbar->isHidden() || !r.recorderbar->isHidden() || daq->isVisible()) return;
    daq->reset_counter();
    const QString folder = recorder_folder(ctx_);
    const QString name = r.choose_file({true, tr("RealTime Record As Oscilloscope Recorder File"), folder});
    if (name.isEmpty()) return;
    switch (r.rec.create(name.toStdString())) {
    case Recorder::CreateStatus::HeaderFailed: message(tr(kFileOpsCreate), "Recod As Txt Error"); return;
    case Recorder::CreateStatus::SegmentFailed:
        message(tr(kCantCreate), "Recoder Exit");
        StopREC1Click();
        return;
    case Recorder::CreateStatus::Ok: break;
    }
    r.write_error_queued = r.size_report_queued = false;
    daq->Edit1->setText(name);
    if (analysis_) fabuttonClick(0); // "NFT": frequency tracking would move the time base
    const int index = r.daq_setting->rate_index();
    const int time_base = orv::recorder::standard_daq_time_base(index);
    orv::Torv& s = ctx_.current_settings;
    s.time_base = static_cast<uint8_t>(time_base);
    orv::refresh_derived(ctx_, s);
    set_knobs_from_settings();
    panel_->notify(orv::panel::Change::TimeBase);
    sp_control0Click(static_cast<int>(orv::RunMode::Auto));
    bool sent = scope_->send_settings();
    if (sent) sent = scope_->send_command(orv::reg::kRun, orv::recorder::kStreamRunCode);
    if (!sent) {
        // The failed link is reconnected by the next tick; the set is closed with its counts.
        StopREC1Click();
        return;
    }
    if (s.run_mode == orv::RunMode::Auto && s.time_base == time_base) {
        daq->daq_standard = true;
        daq->setWindowTitle(tr("RealTime Record As Oscilloscope Recorder File"));
        daq->Label2->setText(tr("Sampling Rate : ") + r.daq_setting->rate_text());
        daq->setModal(true);
        daq->show();
        daq->raise();
    } else {
        // The record did not start: the set is closed with its counts, and closing the window
        // ends the streaming.
        StopREC1Click();
        daq->close();
    }
}

void TMainForm::daq_closed() {
    RecorderLinks& r = *recorder_;
    // The set's counts are written on every way the window closes (its timer closes it when the
    // run mode leaves Auto).
    if (r.daq->daq_standard) StopREC1Click();
    // Hidden before its modality is dropped: a window that stops being modal while shown stays
    // in the application's list of modal windows after it is hidden, and once it is destroyed
    // the next window shown walks that list into freed memory.
    r.daq->hide();
    r.daq->setModal(false);
    r.daq->setWindowTitle(tr("DAQ"));
    // The run mode is sent again, which ends the streaming. A failed send is not reconnected
    // here: this may run inside reconnect itself; the next tick finds the failed link.
    ctx_.sent_settings.run_mode = static_cast<orv::RunMode>(255);
    scope_->send_settings();
}

} // namespace orv::ui
