// SPDX-License-Identifier: MIT
// The automatic offset calibration: with the probes removed and the input grounded by the
// instrument (register 156 = 3), both offset DACs are swept over 0..4090 in steps of 10 on the
// volts/div indices 4, 5 and 6; each sweep becomes a transfer curve (mean raw reading per DAC
// code) that is inverted into one block of a new offset table. The windows and the command-line
// tool drive the same state machine; it is stepped once per calibration frame the engine marks
// ready and talks back through CalibrationObserver. Main thread only, no allocation per step.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/calibration/calibration_data.h"
#include "core/scope/engine_hooks.h"
#include "core/scope/torv.h"
#include "core/scope/worker_jobs.h"

namespace orv {
class Scope;
}

namespace orv::calibration {

inline constexpr std::string_view kCalibrationErrorMessage = "Calibration Found Error From Oscilloscope !";
inline constexpr std::string_view kFailureA = "Device Error: calibration A failure!";
inline constexpr std::string_view kFailureB = "Device Error: calibration B failure!";
inline constexpr std::string_view kFailureAB = "Device Error: calibration A and B failure!";

inline constexpr int kDacCodes = 4096;
inline constexpr int kDacStep = 10;
inline constexpr int kDacLastMeasured = 4090;
inline constexpr int kFirstVoltDiv = 4;
inline constexpr int kLastVoltDiv = 6;
inline constexpr int kFirstSettleFrames = 15;
inline constexpr int kNextSettleFrames = 12;
// The progress text counts down from this; the whole run is kTotalSteps frames.
inline constexpr int kProgressStart = 1270;
inline constexpr int kTotalSteps = kFirstSettleFrames + 2 * kNextSettleFrames + 3 * (kDacLastMeasured / kDacStep + 1);
// Without a frame for this long the frame is requested once more; after a second wait the
// calibration fails (a reconnect is not allowed while calibrating, so a lost frame would hang).
inline constexpr double kFrameWatchdogSeconds = 1.0;

// Mean raw reading of each channel (0 = A, 1 = B) at every DAC code.
struct SweepTable {
    double mean[2][kDacCodes]{};
};

using OffsetBlocks = int16_t[kOffsetBlocks][kBlockEntries];

enum class CurveFailure { None, A, B, AB };
std::string_view curve_failure_text(CurveFailure failure);

// Completes the measured codes 0, 10, ..., 4090 of both channels into a curve over all 4096
// codes: interpolation between the first code reading at least 1.0 and the last reading at most
// 253.0, linear extrapolation beyond them. A channel without such a range fails and is left as
// measured.
CurveFailure build_transfer_curve(SweepTable& sweep);

// For each raw level 0..255 the DAC code whose mean is closest (lowest code on a tie); levels
// that found only code 0 take the next level's code. Written A, B interleaved into `block`.
void invert_curve(const SweepTable& sweep, int16_t (&block)[kBlockEntries]);

// Within a table, the measured blocks 4, 5, 6 copied to the ranges one and two decades below.
void copy_decades(int16_t (&blocks)[kOffsetBlocks][kBlockEntries]);
void copy_decades(OffsetTable& table);

// What the procedure asks of its front end (windows or command line).
class CalibrationObserver {
public:
    virtual ~CalibrationObserver() = default;
    // Steps still to go: "About Remained " + remaining + " Cycles".
    virtual void progress(int remaining) = 0;
    // The sweep failed. `device_text` is one of the curve failure texts or empty; the front end
    // shows it, then kCalibrationErrorMessage, and shows the main window again.
    virtual void failed(std::string_view device_text) = 0;
    // All three indices are measured: ask the user to save or discard, then call finish().
    virtual void completed() = 0;
};

class AutoCalibration {
public:
    enum class Phase { Idle, WaitingNext, Prepared, Sweeping, Completed };
    enum class StartResult { Started, WrongRunMode, Busy, NoInstrument };

    AutoCalibration(Scope& scope, CalibrationObserver& observer);

    Phase phase() const { return phase_; }
    // While set, the engine hands block frames to the procedure instead of the display.
    bool running() const { return calibrating_; }
    int steps() const { return steps_; }
    int volt_div() const { return volt_div_; }
    int dac() const { return dac_; }
    const SweepTable& sweep() const { return sweep_; }
    const OffsetBlocks& new_table() const { return new_table_; }

    // "&Auto Calibrate": stops the instrument and waits for "Next". The front end closes the
    // recorder and player first and hides the main window on Started. Refused before the
    // instrument has identified itself: the per-instrument file would have no name.
    StartResult start();
    // "Next": calibration settings, grounded inputs, both DACs at 0. False on a failed command
    // (the calibration error has been reported).
    bool prepare();
    // "Begin Calibration": the first calibration frame is requested. False on failure.
    bool begin();
    // The engine's frame hand-over (the frame stays valid until the step that follows).
    void frame_ready(const Sample* frame, uint32_t length);
    // One step per ready frame.
    void step();
    // Re-requests a lost frame once, then fails. `now_s` is any monotonic clock in seconds.
    void watchdog(double now_s);
    // Result of the completion window. Save stores the new table and writes the three files
    // (false when a file could not be written); Discard writes nothing and keeps the table in
    // use with the decade copies already applied.
    bool finish(bool save);
    // Abort from any window: nothing is written, finished blocks are dropped.
    void abort();
    // Auto with the couplings, ranges, positions, trigger and time base that were in force when
    // the procedure started (1 ms/div, 5 V/div, centred when it never started); logic mode left;
    // everything sent again; calibration mode off.
    void restore_standard_operation();

    // The clock the watchdog measures against; tests replace it.
    std::function<double()> clock;

private:
    void fail(std::string_view device_text = {});
    bool request_frame();
    bool set_dacs(int code);
    void measure();

    Scope& scope_;
    CalibrationObserver& observer_;
    Phase phase_ = Phase::Idle;
    bool calibrating_ = false;
    int volt_div_ = kFirstVoltDiv;
    int dac_ = 0;
    int settle_ = kFirstSettleFrames;
    int steps_ = 0;
    const Sample* frame_ = nullptr;
    uint32_t frame_length_ = 0;
    double last_frame_s_ = 0.0;
    bool rerequested_ = false;
    SweepTable sweep_;
    OffsetBlocks new_table_{};
    // The user's settings when "&Auto Calibrate" was chosen; the restore puts them back.
    Torv before_;
    bool have_before_ = false;
};

// Engine hooks that hand calibration frames to a procedure: what the command-line tool and the
// tests run the engine with. The main window forwards from its own hooks instead.
class CalibrationHooks : public EngineHooks {
public:
    AutoCalibration* procedure = nullptr;
    bool completion_showing = false;

    bool calibration_running() const override { return procedure && procedure->running(); }
    bool calibration_dialog_showing() const override { return completion_showing; }
    void calibration_frame_ready(const Sample* frame, uint32_t length) override {
        if (procedure) procedure->frame_ready(frame, length);
    }
    void calibration_step() override {
        if (procedure) procedure->step();
    }
};

} // namespace orv::calibration
