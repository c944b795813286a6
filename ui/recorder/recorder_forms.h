// SPDX-License-Identifier: MIT
// The recorder's windows: the media-player style button bars, "Playback Setting", "Standard DAQ
// Setting" and the "DAQ" window (Trecord_txt_form) that the real-time recorders share.
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <vector>

#include "core/recorder/playback_setup.h"
#include "core/recorder/player.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace orv {
struct UserPrefs;
struct ScopeContext;
} // namespace orv

namespace orv::ui {

// A row of media-player buttons; only the buttons given exist. The bar never acts itself: it
// reports which button was pressed.
class MediaBar : public QWidget {
    Q_OBJECT
public:
    enum Button { Play, Pause, Stop, Step, Back, Eject, Record };
    MediaBar(const char* name, const std::vector<Button>& buttons, QWidget* parent = nullptr);
    QPushButton* button(Button b) const;

signals:
    void clicked(int button);

private:
    std::vector<std::pair<Button, QPushButton*>> buttons_;
};

// Writes "00:00:07" into the counter label, in red while recording and black otherwise.
void show_elapsed(QLabel* counter, const orv::recorder::ElapsedTime& t);
void colour_counter(QLabel* counter, bool recording);

// The speed slider is the preference's interval; "Real Time" is kept in the player's own setup
// file (playback_setup.h). Both take effect with "OK"; the two other boxes are read as they are.
class Tplaybacksettingpanel : public QDialog {
    Q_OBJECT
public:
    Tplaybacksettingpanel(orv::UserPrefs& prefs, const orv::ProgramFolder& folder, QWidget* parent = nullptr);
    bool repetitive() const;
    bool solid_time_base() const;
    // The stored choice: a real-time record in standard format plays at its recorded rate.
    bool real_time() const { return setup_.real_time; }

    QSlider* TrackBar1 = nullptr;
    QCheckBox* real_time_box = nullptr;
    QCheckBox* repetitive_box = nullptr;
    QCheckBox* solid_box = nullptr;
    QPushButton* ok_button = nullptr;
    QPushButton* default_button = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    orv::UserPrefs& prefs_;
    const orv::ProgramFolder& folder_;
    orv::recorder::PlaybackSetup setup_;
};

class TStandard_DAQ_set_Form : public QDialog {
    Q_OBJECT
public:
    explicit TStandard_DAQ_set_Form(QWidget* parent = nullptr);
    int rate_index() const;
    QString rate_text() const;
    QComboBox* DAQ_SS_List = nullptr;
};

// The "DAQ" window. Its flags say which recorder it serves; they are cleared when it closes.
class Trecord_txt_form : public QDialog {
    Q_OBJECT
public:
    explicit Trecord_txt_form(QWidget* parent = nullptr);

    bool daq_recording = false;
    bool daq_standard = false;
    bool daq_txt = false;
    bool daq_low_speed = false;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* recorder_counter = nullptr;
    MediaBar* recorderbar = nullptr;
    QPushButton* exit_button = nullptr;
    QTimer* Record_Timer = nullptr;
    orv::recorder::ElapsedTime elapsed;

    // Cleared counter, timer stopped (a new record starts).
    void reset_counter();
    void recorderbarClick(int button);

    // Set by the main window.
    std::function<void()> stop_recorder;           // StopREC1Click
    std::function<void()> on_close;                // the closing routine's main-window half
    std::function<bool()> run_mode_is_auto;
    std::function<void()> close_interval_window;   // the low-speed text recorder's window
    std::function<void()> write_text_headings;     // the text recorders' first lines

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override { close(); }

private:
    void Record_TimerTimer();
    bool closing_ = false;
};

// The recorder's window of `class_name`, else nullptr.
QWidget* create_recorder_form(const char* class_name, orv::ScopeContext& ctx);

} // namespace orv::ui
