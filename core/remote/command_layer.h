// SPDX-License-Identifier: MIT
// The remote command set: IEEE 488.2 common commands, acquisition, channels, time base,
// measurements and their statistics, waveforms, files and pictures. Settings go through a ControlPort (the same
// actions as the front panel), readings come from the engine's frame on display with the same
// functions the measurement panel and the data file use. Runs on the thread that owns the
// engine; one CommandLayer serves every client, each with its own ClientState.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/measurements.h"
#include "core/remote/control_port.h"
#include "core/remote/decode_port.h"
#include "core/remote/error_queue.h"
#include "core/remote/scpi_parser.h"

namespace orv {
class Scope;
}
namespace orv::panel {
class MaskRun;
class StatisticsFeeder;
}

namespace orv::remote {

enum class WaveFormat : uint8_t { Byte = 0, Word = 1, Ascii = 2 };

// Per client: its error queue, event status and waveform choices.
struct ClientState {
    ErrorQueue errors;
    uint8_t event_status = 0; // *ESR bits
    int waveform_source = 0;  // 0 CHANnel1, 1 CHANnel2
    WaveFormat waveform_format = WaveFormat::Byte;

    void report(ScpiError error, std::string_view detail = {});

    // A line that waits at *OPC? or *WAI for a pending operation: the command it goes on from and
    // the answers it gave before.
    bool held = false;
    std::size_t resume_command = 0;
    std::string held_answer;
};

class CommandLayer {
public:
    // `version`: the program version *IDN? reports.
    CommandLayer(Scope& scope, ControlPort& port, std::string version);

    // Executes one line (without its terminator). The answers of its queries, joined by ';' and
    // ended by '\n', are appended to `out`; a line without queries appends nothing. False when
    // the line waits at *OPC? or *WAI while an operation is pending: nothing is appended yet, and
    // the same line, executed again once none is, goes on from there.
    bool execute(std::string_view line, ClientState& client, std::string& out);

    // SINGLE was pressed (by any client or at the panel) and its capture is not complete.
    bool capture_pending() const;
    // What *OPC? and *WAI wait for: a pending single capture or a running Autoset.
    bool operation_pending() const;

    // The last line executed, for the remote window (at most 200 characters).
    const std::string& last_command() const { return last_command_; }

    // The measurement statistics :MEASure:STATistics? reads and :MEASure:STATistics:RESet
    // resets; the front end feeds them. Without them those commands report -200.
    void set_statistics(panel::StatisticsFeeder* statistics) { statistics_ = statistics; }
    // The protocol decoding :DECode reaches; without it those commands report -200.
    void set_decoding(DecodePort* decoding) { decoding_ = decoding; }
    // The mask test the :MASK commands drive; without one they report -200.
    void set_mask_run(panel::MaskRun* run) { mask_run_ = run; }

private:
    struct Call;
    bool execute_command(Call& call);
    bool common(Call& call);
    bool acquisition(Call& call);
    bool channel(Call& call);
    bool timebase(Call& call);
    bool measure(Call& call);
    bool measure_statistics(Call& call);
    bool waveform(Call& call);
    bool files(Call& call);
    bool decoding(Call& call);
    // :SAVE:SESSion and :SAVE:CSV, the frame on display for other programs; :MASK.
    bool interchange(Call& call);
    bool mask(Call& call);
    // Whole pairs of the frame on display before the first end-of-data code.
    uint32_t waveform_points() const;
    bool frame_complete() const;

    Scope& scope_;
    ControlPort& port_;
    std::string version_;
    RunMode sweep_ = RunMode::Auto; // the mode :RUN returns to
    std::string last_command_;
    std::vector<ParsedCommand> commands_;
    std::vector<int> suffixes_;
    MeasureResult measure_;
    panel::StatisticsFeeder* statistics_ = nullptr;
    DecodePort* decoding_ = nullptr;
    panel::MaskRun* mask_run_ = nullptr;
};

} // namespace orv::remote
