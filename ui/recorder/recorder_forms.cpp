// SPDX-License-Identifier: MIT
#include "ui/recorder/recorder_forms.h"

#include "core/calibration/calibration_data.h"
#include "core/scope/scope_context.h"
#include "core/scope/user_prefs.h"
#include "ui/shared/message_forms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace orv::ui {
namespace {

// Pairs a media button with the suffix of its object name and its untranslated caption.
struct ButtonText {
    MediaBar::Button button;
    const char* name;
    const char* caption;
};

// MediaBar indexes this table by Button value, so the entries must stay in the enum's order. The
// captions are only marked for translation here, in the MediaBar context, and tr translates them
// when the buttons are made.
constexpr ButtonText kButtonTexts[] = {
    {MediaBar::Play, "Play", QT_TRANSLATE_NOOP("orv::ui::MediaBar", "Play")},
    {MediaBar::Pause, "Pause", QT_TRANSLATE_NOOP("orv::ui::MediaBar", "Pause")},
    {MediaBar::Stop, "Stop", QT_TRANSLATE_NOOP("orv::ui::MediaBar", "Stop")},
    {MediaBar::Step, "Step", QT_TRANSLATE_NOOP("orv::ui::MediaBar", "Step")},
    {MediaBar::Back, "Back", QT_TRANSLATE_NOOP("orv::ui::MediaBar", "Back")},
    {MediaBar::Eject, "Eject", QT_TRANSLATE_NOOP("orv::ui::MediaBar", "Eject")},
    {MediaBar::Record, "Record", QT_TRANSLATE_NOOP("orv::ui::MediaBar", "Record")},
};

// The rate captions shown in the DAQ rate list; the combo's index is what rate_index returns.
constexpr const char* kRates[orv::recorder::kStandardDaqRates] = {"25 KS/S", "50 KS/S", "125 KS/S", "250 KS/S"};

} // namespace

// ------------------------------------------------------------------ MediaBar

MediaBar::MediaBar(const char* name, const std::vector<Button>& buttons, QWidget* parent) : QWidget(parent) {
    // Each button's object name is the bar's name, an underscore and the button's name, for
    // example "recorderbar_Record".
    setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (Button b : buttons) {
        const ButtonText& t = kButtonTexts[b];
        auto* p = new QPushButton(tr(t.caption), this);
        p->setObjectName(QString::fromLatin1(name) + QLatin1Char('_') + QLatin1String(t.name));
        // NoFocus keeps a click on a media button from taking keyboard focus from other widgets.
        p->setFocusPolicy(Qt::NoFocus);
        p->setMinimumWidth(40);
        row->addWidget(p);
        buttons_.emplace_back(b, p);
        // The clicked signal carries the Button value, so one handler can switch on which button
        // was pressed.
        connect(p, &QPushButton::clicked, this, [this, b] { emit clicked(b); });
    }
}

QPushButton* MediaBar::button(Button b) const {
    // A linear search over the bar's own buttons; a button not placed on this bar, such as Play on
    // the recorder bar, gives nullptr.
    for (const auto& [which, p] : buttons_)
        if (which == b) return p;
    return nullptr;
}

void show_elapsed(QLabel* counter, const orv::recorder::ElapsedTime& t) {
    char text[24];
    // ElapsedTime::text writes into the 24-byte buffer, and the label shows it as Latin-1.
    t.text(text, sizeof text);
    counter->setText(QString::fromLatin1(text));
}

void colour_counter(QLabel* counter, bool recording) {
    // The counter is red while recording and black otherwise.
    counter->setStyleSheet(recording ? QStringLiteral("color: #ff0000;") : QStringLiteral("color: #000000;"));
}

// ------------------------------------------------------------------ Playback Setting

Tplaybacksettingpanel::Tplaybacksettingpanel(orv::UserPrefs& prefs, const orv::ProgramFolder& folder, QWidget* parent)
    : QDialog(parent), prefs_(prefs), folder_(folder), setup_(orv::recorder::read_playback_setup(folder)) {
    setObjectName(QStringLiteral("Tplaybacksettingpanel"));
    setWindowTitle(tr("Playback Setting"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(tr("Playback Speed Setting"), this));
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // The slider runs from 0 to 10, and OK stores 10 minus its value. Fast (10) gives a playback
    // interval of 0, and Slow (0) gives 10.
    TrackBar1->setRange(0, 10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setPageStep(1);
    col->addWidget(TrackBar1);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(tr("Slow"), this));
    ends->addStretch(1);
    ends->addWidget(new QLabel(tr("Fast"), this));
    col->addLayout(ends);
    real_time_box = new QCheckBox(tr("Real Time"), this);
    real_time_box->setObjectName(QStringLiteral("RealTime"));
    real_time_box->setToolTip(tr("A real-time record in standard format plays at the rate it was recorded, "
                                 "skipping frames the display cannot show. Other sets keep the speed above."));
    col->addWidget(real_time_box);
    repetitive_box = new QCheckBox(tr("Repetitive Play "), this);
    repetitive_box->setObjectName(QStringLiteral("CheckBox1"));
    solid_box = new QCheckBox(tr("Solid TimeBase While Playback"), this);
    solid_box->setObjectName(QStringLiteral("CheckBox2"));
    col->addWidget(repetitive_box);
    col->addWidget(solid_box);
    auto* buttons = new QHBoxLayout;
    ok_button = new QPushButton(tr("OK"), this);
    ok_button->setObjectName(QStringLiteral("OK"));
    default_button = new QPushButton(tr("Default"), this);
    default_button->setObjectName(QStringLiteral("Default"));
    buttons->addWidget(ok_button);
    buttons->addWidget(default_button);
    col->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize); // a single border: no resizing
    // Only the interval (into prefs_) and the real-time flag (into setup_, then saved) are stored
    // here. The two other boxes are read by their owner through repetitive() and
    // solid_time_base().
    connect(ok_button, &QPushButton::clicked, this, [this] {
        prefs_.playback_interval = static_cast<int16_t>(10 - TrackBar1->value());
        setup_.real_time = real_time_box->isChecked();
        // The choice holds for this run even when its file cannot be written.
        if (!orv::recorder::save_playback_setup(folder_, setup_))
            show_message_box(orv::calibration::kFactoryRecoveryMessage, QT_TRANSLATE_NOOP("CoreTexts", "Error"));
        close();
    });
    connect(default_button, &QPushButton::clicked, this, [this] {
        // Default only resets the widgets; nothing is stored until OK is pressed. The slider at 10
        // means an interval of 0.
        TrackBar1->setValue(10);
        real_time_box->setChecked(false);
        repetitive_box->setChecked(false);
        solid_box->setChecked(false);
    });
}

bool Tplaybacksettingpanel::repetitive() const { return repetitive_box->isChecked(); }
bool Tplaybacksettingpanel::solid_time_base() const { return solid_box->isChecked(); }

void Tplaybacksettingpanel::showEvent(QShowEvent* event) {
    // The slider and the real-time box are reloaded from the stored values each time the panel is
    // shown, so a cancelled change does not linger. The other two boxes keep their last state.
    TrackBar1->setValue(10 - prefs_.playback_interval);
    real_time_box->setChecked(setup_.real_time);
    QDialog::showEvent(event);
}

// ------------------------------------------------------------------ Standard DAQ Setting

TStandard_DAQ_set_Form::TStandard_DAQ_set_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TStandard_DAQ_set_Form"));
    setWindowTitle(tr("Standard DAQ Setting"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* col = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("DAQ Sampling Rate :"), this));
    DAQ_SS_List = new QComboBox(this);
    DAQ_SS_List->setObjectName(QStringLiteral("DAQ_SS_List"));
    for (const char* r : kRates) DAQ_SS_List->addItem(QString::fromLatin1(r));
    // The first rate is selected by default. OK only closes the dialog, and the choice stays in
    // the combo for rate_index and rate_text.
    DAQ_SS_List->setCurrentIndex(0);
    row->addWidget(DAQ_SS_List);
    col->addLayout(row);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    col->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
}

// A combo with no selection reports -1; it is clamped to 0, the first rate.
int TStandard_DAQ_set_Form::rate_index() const { return std::max(0, DAQ_SS_List->currentIndex()); }
QString TStandard_DAQ_set_Form::rate_text() const { return DAQ_SS_List->currentText(); }

// ------------------------------------------------------------------ DAQ

Trecord_txt_form::Trecord_txt_form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Trecord_txt_form"));
    setWindowTitle(tr("DAQ"));
    // A dialog border without system buttons: it closes through Stop or "EXIT" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(tr("Save As :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setMinimumWidth(320);
    Label2 = new QLabel(tr("DAQ Interval : 1 S"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    recorder_counter = new QLabel(QStringLiteral("00:00:00"), this);
    recorder_counter->setObjectName(QStringLiteral("recorder_counter"));
    QFont big = recorder_counter->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    recorder_counter->setFont(big);
    colour_counter(recorder_counter, false);
    recorderbar = new MediaBar("recorderbar", {MediaBar::Pause, MediaBar::Stop, MediaBar::Record}, this);
    exit_button = new QPushButton(tr("EXIT"), this);
    exit_button->setObjectName(QStringLiteral("EXIT"));
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0, 1, 2);
    grid->addWidget(recorder_counter, 1, 2, Qt::AlignRight);
    grid->addWidget(recorderbar, 2, 0, 1, 2);
    grid->addWidget(exit_button, 2, 2);
    Record_Timer = new QTimer(this);
    Record_Timer->setObjectName(QStringLiteral("Record_Timer"));
    // The counter advances once per timer tick, every 1000 ms, and only while the timer runs.
    Record_Timer->setInterval(1000);
    connect(Record_Timer, &QTimer::timeout, this, &Trecord_txt_form::Record_TimerTimer);
    connect(recorderbar, &MediaBar::clicked, this, &Trecord_txt_form::recorderbarClick);
    // EXIT takes the same path as the Stop button.
    connect(exit_button, &QPushButton::clicked, this, [this] { recorderbarClick(MediaBar::Stop); });
}

// Zeroes the elapsed time, stops the timer and shows 00-state in black; Pause alone keeps the
// elapsed time, so Record resumes counting from there.
void Trecord_txt_form::reset_counter() {
    elapsed.reset();
    Record_Timer->stop();
    colour_counter(recorder_counter, false);
    show_elapsed(recorder_counter, elapsed);
}

void Trecord_txt_form::recorderbarClick(int button) {
    switch (button) {
    case MediaBar::Record:
        // Record does nothing unless one of the three DAQ modes is set.
        if (!daq_standard && !daq_txt && !daq_low_speed) return;
        // In the text modes, the headings call comes before the daq_recording check, so it runs on
        // each Record press, including one that resumes after Pause.
        if ((daq_txt || daq_low_speed) && write_text_headings) write_text_headings();
        if (daq_recording) return;
        daq_recording = true;
        Record_Timer->start();
        colour_counter(recorder_counter, true);
        return;
    case MediaBar::Pause:
        if (!daq_standard && !daq_txt && !daq_low_speed) return;
        daq_recording = false;
        Record_Timer->stop();
        colour_counter(recorder_counter, false);
        return;
    case MediaBar::Stop:
        // Stop calls stop_recorder whatever the mode, then close() leads into closeEvent, which
        // clears the mode flags.
        if (stop_recorder) stop_recorder();
        daq_recording = false;
        Record_Timer->stop();
        close();
        return;
    default: return;
    }
}

void Trecord_txt_form::Record_TimerTimer() {
    elapsed.advance();
    show_elapsed(recorder_counter, elapsed);
    // Each second, if the run-mode query is set and reports that the mode is no longer auto, the
    // interval window is closed through its callback, and then this window closes.
    if (run_mode_is_auto && !run_mode_is_auto()) {
        if (close_interval_window) close_interval_window();
        close();
    }
}

void Trecord_txt_form::closeEvent(QCloseEvent* event) {
    // The closing routine runs once however the window is closed (its own buttons, the timer,
    // the main window's close routine calling back here).
    if (!closing_) {
        closing_ = true;
        Record_Timer->stop();
        if (on_close) on_close();
        // The flags are cleared only after on_close has run, so on_close still sees which mode was
        // active.
        daq_recording = daq_standard = daq_txt = daq_low_speed = false;
        closing_ = false;
    }
    // Not QDialog::closeEvent: it calls reject(), which comes back to close() while the window
    // is already closing, and then refuses the event, so the window would stay open.
    event->accept();
}

QWidget* create_recorder_form(const char* name, orv::ScopeContext& ctx) {
    // The form is picked by its class name; an unknown name gives nullptr. The forms are made
    // without a parent, so the caller owns them. The playback panel keeps references into ctx, so
    // ctx must outlive it.
    if (std::strcmp(name, "Tplaybacksettingpanel") == 0)
        return new Tplaybacksettingpanel(ctx.user_prefs, ctx.program_folder);
    if (std::strcmp(name, "TStandard_DAQ_set_Form") == 0) return new TStandard_DAQ_set_Form;
    if (std::strcmp(name, "Trecord_txt_form") == 0) return new Trecord_txt_form;
    return nullptr;
}

} // namespace orv::ui
