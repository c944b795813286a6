// SPDX-License-Identifier: MIT
// What the main window keeps for the recorder and the player: the open set and the played one,
// the bars on the control panel, the menu items and the windows.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

#include "core/recorder/playback.h"
#include "core/recorder/recorder_set.h"

class QAction;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

namespace orv::ui {

class MediaBar;
class TStandard_DAQ_set_Form;
class Tplaybacksettingpanel;
class Trecord_txt_form;

// What a file dialog of the recorder is asked.
struct RecorderDialog {
    bool save = true;
    QString title;
    QString folder;
};

class RecorderLinks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    orv::recorder::Recorder rec;
    orv::recorder::PlaybackSession play;
    int recorder_state = 0; // 0 idle, 1 open but paused, 2 recording
    orv::recorder::ElapsedTime elapsed;

    QWidget* area = nullptr; // the place on the control panel both bars share
    MediaBar* recorderbar = nullptr;
    QLabel* recorder_counter = nullptr;
    QTimer* Record_Timer = nullptr;
    MediaBar* playbackbar = nullptr;
    QSlider* bkplaybar = nullptr;        // a click on its track jumps there
    QSlider* playprogressbar = nullptr;
    QLabel* playback_counter = nullptr;  // "312 / 1000"
    QLabel* playback_time = nullptr;     // the recorded time of a standard record's frame

    QAction* Recorder1 = nullptr;
    QAction* StopREC1 = nullptr;
    QAction* Playback2 = nullptr;
    QAction* ClosePlayback1 = nullptr;

    Tplaybacksettingpanel* settings = nullptr;
    TStandard_DAQ_set_Form* daq_setting = nullptr;
    Trecord_txt_form* daq = nullptr;

    // The file dialog; tests replace it. An empty name is a cancel.
    std::function<QString(const RecorderDialog&)> choose_file;
    // The real-time pace's clock; tests replace it.
    std::function<std::chrono::steady_clock::time_point()> clock = &std::chrono::steady_clock::now;

    bool write_error_queued = false;  // one message per failure, shown after the tick
    bool size_report_queued = false;  // frames of another size: said once per set
    bool closing = false;             // the close routine is running
    // The five values of the record last shown, so the panel is only rebuilt when they change.
    int shown_settings_key = -1;
};

} // namespace orv::ui
