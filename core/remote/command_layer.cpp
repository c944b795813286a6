// SPDX-License-Identifier: MIT
#include "core/remote/command_layer.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <span>

#include "core/analysis/measurement_statistics.h"
#include "core/files/capture.h"
#include "core/files/csv_capture.h"
#include "core/files/dat_file.h"
#include "core/files/sigrok_session.h"
#include "core/panel/mask_run.h"
#include "core/panel/panel_controller.h"
#include "core/panel/statistics_feeder.h"
#include "core/scope/acquisition.h"
#include "core/scope/tables.h"

namespace orv::remote {
namespace {

// The largest magnitude, in counts from centre, that a trigger level or channel position may take.
// Requests beyond it are rejected as out of range, not clamped.
constexpr int kPositionLimit = 126;
constexpr int kTriggerPercentMin = 10; // the placement slider's range
constexpr int kTriggerPercentMax = 90;
// last_command_ keeps only this many characters of each line, whatever the line's length.
constexpr std::size_t kLastCommandChars = 200;
constexpr std::size_t kMaxFileNameChars = 100;
// The items of :MEASure:<item>? and :MEASure:STATistics? <item>, in StatQuantity order.
constexpr std::array<std::string_view, kStatQuantities> kMeasureItems{
    "VAVerage", "VRMS", "VMAX", "VMIN", "VPP", "FREQuency", "PERiod", "PWIDth", "DUTYcycle"};

// Standard event status bits.
constexpr uint8_t kOperationComplete = 0x01;
constexpr uint8_t kQueryError = 0x04;
constexpr uint8_t kDeviceError = 0x08;
constexpr uint8_t kExecutionError = 0x10;
constexpr uint8_t kCommandErrorBit = 0x20;

// A channel's volts per division as exchanged with clients: the range index in volts, multiplied
// by that channel's probe factor.
double volts_per_div_of(const ScopeContext& ctx, const Torv& s, int channel) {
    return volts_per_div(channel == 0 ? s.a_volt_div : s.b_volt_div) *
           probe_factor(channel == 0 ? ctx.user_prefs.probe_a : ctx.user_prefs.probe_b);
}

// "CHANnel1" / "CHAN2" -> 0 / 1; -1 for anything else.
int channel_argument(std::string_view arg) {
    // match_node fills n with the node's numeric suffix. Only 1 and 2 are channels, mapped to
    // indices 0 and 1, so CHANnel3 gives -1.
    int n = 0;
    if (!match_node(arg, "CHANnel", &n)) return -1;
    return (n == 1 || n == 2) ? n - 1 : -1;
}

// A file name inside the user data folder: no folders, no parent, nothing hidden.
bool plain_file_name(std::string_view name) {
    // Empty names, names over kMaxFileNameChars and names starting with a dot are refused; the dot
    // rule also rules out "." and "..".
    if (name.empty() || name.size() > kMaxFileNameChars || name.front() == '.') return false;
    // Every character must be at or above 0x20, not DEL and neither slash nor backslash, so the
    // name is a single path component.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != '/' && c != '\\' && c != 0x7F;
    });
}

std::string_view unquote(std::string_view s) {
    // Strips one pair of matching single or double quotes. A lone quote or a mismatched pair, such
    // as 'a", leaves the text unchanged.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) return s.substr(1, s.size() - 2);
    return s;
}

} // namespace

// The error is queued first; then the hundreds band of its code picks one event status bit (100s
// command, 200s execution, 300s device, 400s query). An error of -410 gives 410 and sets the query
// bit; codes outside 100..499 set none.
void ClientState::report(ScpiError error, std::string_view detail) {
    errors.push(error, detail);
    const int code = -static_cast<int>(error);
    if (code >= 100 && code < 200) event_status |= kCommandErrorBit;
    else if (code >= 200 && code < 300) event_status |= kExecutionError;
    else if (code >= 300 && code < 400) event_status |= kDeviceError;
    else if (code >= 400 && code < 500) event_status |= kQueryError;
}

// Bundles one parsed command with its client, the answer being built for it, and the suffix vector
// that each is() match writes.
struct CommandLayer::Call {
    const ParsedCommand& cmd;
    ClientState& client;
    std::string& answer;
    std::vector<int>& suffixes;

    // match_header writes the header's numeric suffixes into the shared vector; channel() reads
    // them after its match.
    bool is(std::string_view pattern) const { return match_header(cmd.header, pattern, &suffixes); }
    // A setter with exactly one argument, or a query with none; anything else is reported.
    bool setter_arity() const {
        if (cmd.query) {
            if (!cmd.args.empty()) client.report(ScpiError::ParameterNotAllowed);
            return cmd.args.empty();
        }
        if (cmd.args.empty()) client.report(ScpiError::MissingParameter);
        else if (cmd.args.size() > 1) client.report(ScpiError::ParameterNotAllowed);
        return cmd.args.size() == 1;
    }
    // Valid only after an argument count check has made sure at least one argument exists.
    std::string_view arg() const { return cmd.args.front(); }
    void number(double v) { append_number(answer, v); }
};

CommandLayer::CommandLayer(Scope& scope, ControlPort& port, std::string version)
    : scope_(scope), port_(port), version_(std::move(version)) {}

bool CommandLayer::execute(std::string_view line, ClientState& client, std::string& out) {
    last_command_.assign(line.substr(0, kLastCommandChars));
    split_line(line, commands_);
    // A held line resumes at resume_command with the answers it gathered before, so a *OPC? held
    // behind earlier queries still sends them all on one output line.
    std::string& answers = client.held_answer;
    const std::size_t first = client.held ? client.resume_command : 0;
    if (!client.held) answers.clear();
    // held is cleared up front and set again only when a wait command finds an operation still
    // pending.
    client.held = false;
    std::string answer;
    for (std::size_t i = first; i < commands_.size(); ++i) {
        const ParsedCommand& cmd = commands_[i];
        // A command that failed to parse is reported and skipped; the rest of the line still runs.
        if (cmd.syntax_error) {
            client.report(ScpiError::SyntaxError);
            continue;
        }
        // *OPC? answers, and *WAI lets the next command run, once the capture is complete and
        // Autoset has finished.
        if (cmd.common && cmd.header.size() == 3 && match_node(cmd.header, cmd.query ? "OPC" : "WAI") &&
            operation_pending()) {
            // Returning false tells the session to keep this line first and call again. Commands
            // before i have already run and are not repeated.
            client.held = true;
            client.resume_command = i;
            return false;
        }
        answer.clear();
        Call call{cmd, client, answer, suffixes_};
        // No handler recognized the header or this form of it (set or query).
        if (!execute_command(call)) {
            client.report(ScpiError::UndefinedHeader);
            continue;
        }
        // Setters and empty answers add nothing. Query answers are joined with ';' and the line
        // ends with one newline, so two queries give e.g. "1;AUTO\n".
        if (!cmd.query || answer.empty()) continue;
        if (!answers.empty()) answers.push_back(';');
        answers += answer;
    }
    // A line without query answers writes nothing, not even a newline.
    if (!answers.empty()) {
        out += answers;
        out.push_back('\n');
        answers.clear();
    }
    return true;
}

// Only Single mode can make a capture pending: it stays pending until a real frame is on display.
// Auto and Normal never hold *OPC?.
bool CommandLayer::capture_pending() const {
    return scope_.context().current_settings.run_mode == RunMode::Single && !frame_complete();
}

// An operation is also pending while Autoset runs, whatever the run mode.
bool CommandLayer::operation_pending() const { return capture_pending() || port_.autoset_running(); }

// A frame of real samples is on display (the cleared display holds end-of-data codes).
bool CommandLayer::frame_complete() const {
    // A frame is complete when there is a sample buffer, its filled length reaches the expected
    // count, and its first entry is not the end-of-data code.
    const Sample* samples = scope_.frame_samples();
    return samples && scope_.frame_length() >= scope_.frame_count() && samples[0] != kEndOfData;
}

// Common (*) commands go to common() alone. Every other header is offered to each handler in turn
// until one returns true, meaning it recognized the command, perhaps only to report an error for
// it.
bool CommandLayer::execute_command(Call& call) {
    if (call.cmd.common) return common(call);
    if (call.is("SYSTem:ERRor") || call.is("SYSTem:ERRor:NEXT")) {
        if (!call.cmd.query) return false;
        call.client.errors.pop_to(call.answer);
        return true;
    }
    return acquisition(call) || channel(call) || timebase(call) || measure(call) || waveform(call) || files(call) ||
           interchange(call) || mask(call) || decoding(call);
}

bool CommandLayer::decoding(Call& call) {
    ClientState& client = call.client;
    const ParsedCommand& c = call.cmd;
    const bool add = call.is("DECode:ADD"), clear = call.is("DECode:CLEar"), list = call.is("DECode:LIST"),
               data = call.is("DECode:DATA");
    // A wrong form, such as ADD? or LIST without ?, returns false and ends as an undefined header.
    if (!add && !clear && !list && !data) return false;
    // ADD and CLEar are commands, LIST? and DATA? queries.
    if ((add || clear) == c.query) return false;
    // Without a decoding object, the command is recognized but fails with an execution error.
    if (!decoding_) return client.report(ScpiError::ExecutionError, "no protocol decoding here"), true;
    if (add) {
        if (c.args.empty()) return client.report(ScpiError::MissingParameter), true;
        if (c.args.size() > 1) return client.report(ScpiError::ParameterNotAllowed), true;
        // The stack description is unquoted. A non-empty string from add_stack is error text,
        // reported as an illegal parameter value.
        const std::string error = decoding_->add_stack(unquote(call.arg()));
        if (!error.empty()) client.report(ScpiError::IllegalParameterValue, error);
        return true;
    }
    if (!c.args.empty()) return client.report(ScpiError::ParameterNotAllowed), true;
    if (clear) {
        decoding_->clear_stacks();
    } else if (list) {
        const auto stacks = decoding_->stacks();
        // LIST? answers the stack names, each quoted and comma-separated; with none it answers one
        // empty quoted string.
        if (stacks.empty()) call.answer += "\"\"";
        for (std::size_t i = 0; i < stacks.size(); ++i) call.answer += (i ? ",\"" : "\"") + stacks[i] + "\"";
    } else {
        // One annotation a line: start time, row, text.
        std::string lines;
        // Each annotation becomes one text line "seconds,row,text"; all of them go out together in
        // one block from append_block.
        for (const DecodedLine& l : decoding_->last_frame()) {
            append_number(lines, l.seconds);
            lines += ',' + l.row + ',' + l.text + '\n';
        }
        append_block(call.answer, lines);
    }
    return true;
}

bool CommandLayer::common(Call& call) {
    const ParsedCommand& c = call.cmd;
    ClientState& client = call.client;
    const std::string_view h = c.header;
    // A common header must have exactly the name's length, so only the three-letter forms match.
    const auto named = [&](std::string_view name) {
        return h.size() == name.size() && match_node(h, name);
    };
    // The answer holds the maker and model, then the connected model's bandwidth once the
    // instrument has sent its info, then the serial and the program version, all comma-separated.
    if (named("IDN") && c.query) {
        const ScopeContext& ctx = scope_.context();
        call.answer += "Talvor,RTM5800";
        if (scope_.info_received) {
            call.answer += ' ';
            call.answer += kModelBandwidth[static_cast<std::size_t>(bounded_model(ctx.device_model))];
        }
        call.answer += ',';
        // The serial is the identity half of the product identifier ("2 51 1 12345...").
        const std::string& id = scope_.product_identifier();
        // The serial is whatever follows the first blank of the product identifier; an identifier
        // without a blank answers "0".
        const std::size_t blank = id.find(' ');
        call.answer += blank == std::string::npos ? std::string_view("0") : std::string_view(id).substr(blank + 1);
        call.answer += ',';
        call.answer += version_;
        return true;
    }
    // *RST returns the remembered sweep to Auto before the panel's settings are reset.
    if (named("RST") && !c.query) {
        sweep_ = RunMode::Auto;
        port_.reset_settings();
        return true;
    }
    // *CLS empties this client's error queue and clears its event status register.
    if (named("CLS") && !c.query) {
        client.errors.clear();
        client.event_status = 0;
        return true;
    }
    // *OPC sets the operation-complete bit at once, because execute() already held the line while
    // anything was pending.
    if (named("OPC")) {
        // Commands run in order; a pending capture or Autoset held the line until it completed.
        if (c.query) call.answer += '1';
        else client.event_status |= kOperationComplete;
        return true;
    }
    if (named("WAI") && !c.query) return true;
    // *ESR? answers the register in decimal and clears it, so an immediate second *ESR? answers 0
    // unless new events came.
    if (named("ESR") && c.query) {
        call.answer += std::to_string(client.event_status);
        client.event_status = 0;
        return true;
    }
    // Any other common header, or a known one in the wrong set or query form, is undefined.
    return false;
}

bool CommandLayer::acquisition(Call& call) {
    ScopeContext& ctx = scope_.context();
    const Torv& s = ctx.current_settings;
    const ParsedCommand& c = call.cmd;
    ClientState& client = call.client;
    const auto no_query = [&] { return !c.query; };

    // RUN starts acquisition in the sweep remembered in sweep_, which need not be Auto.
    if (call.is("RUN") && no_query()) {
        port_.press_run_button(sweep_);
        return true;
    }
    if (call.is("STOP") && no_query()) {
        port_.press_run_button(RunMode::Hold);
        return true;
    }
    if (call.is("SINGle") && no_query()) {
        port_.press_run_button(RunMode::Single);
        return true;
    }
    if (call.is("AUToscale") && no_query()) {
        if (!port_.start_autoset())
            client.report(ScpiError::SettingsConflict, "Autoset needs an instrument in oscilloscope mode");
        return true;
    }
    // The query reports the live mode when it is Normal or Single. While running in Auto or
    // stopped, it answers the remembered sweep, which is what :RUN would start.
    if (call.is("TRIGger:SWEep")) {
        if (!call.setter_arity()) return true;
        if (c.query) {
            const RunMode m = s.run_mode == RunMode::Normal || s.run_mode == RunMode::Single ? s.run_mode : sweep_;
            call.answer += m == RunMode::Normal ? "NORM" : (m == RunMode::Single ? "SING" : "AUTO");
            return true;
        }
        // match_choice accepts each keyword's long or short form; anything else is an illegal
        // parameter.
        RunMode m;
        if (match_choice(call.arg(), "AUTO")) m = RunMode::Auto;
        else if (match_choice(call.arg(), "NORMal")) m = RunMode::Normal;
        else if (match_choice(call.arg(), "SINGle")) m = RunMode::Single;
        else return client.report(ScpiError::IllegalParameterValue), true;
        sweep_ = m;
        // Stopped stays stopped; :RUN starts the chosen mode.
        if (s.run_mode != RunMode::Hold) port_.press_run_button(m);
        return true;
    }
    if (call.is("TRIGger:SOURce")) {
        if (!call.setter_arity()) return true;
        if (c.query) {
            // Source index 1 answers CHAN2; any other value answers CHAN1.
            call.answer += s.trigger_source == 1 ? "CHAN2" : "CHAN1";
            return true;
        }
        const int ch = channel_argument(call.arg());
        if (ch < 0) return client.report(ScpiError::IllegalParameterValue), true;
        port_.set_trigger_source(ch);
        return true;
    }
    if (call.is("TRIGger:SLOPe")) {
        if (!call.setter_arity()) return true;
        if (c.query) {
            // Rising and level edges answer POS and LEV; every other edge code answers NEG.
            call.answer += s.trigger_edge == kTriggerEdgeRising ? "POS" : (s.trigger_edge == kTriggerEdgeLevel ? "LEV" : "NEG");
            return true;
        }
        uint8_t edge;
        if (match_choice(call.arg(), "POSitive")) edge = kTriggerEdgeRising;
        else if (match_choice(call.arg(), "NEGative")) edge = kTriggerEdgeFalling;
        else if (match_choice(call.arg(), "LEVel")) edge = kTriggerEdgeLevel;
        else return client.report(ScpiError::IllegalParameterValue), true;
        port_.set_trigger_edge(edge);
        return true;
    }
    if (call.is("TRIGger:LEVel")) {
        if (!call.setter_arity()) return true;
        // The level converts with the volts per division of the trigger source channel, probe
        // included.
        const double vpd = volts_per_div_of(ctx, s, s.trigger_source == 1 ? 1 : 0);
        if (c.query) {
            call.number(counts_to_volts(s.trigger_level, vpd, ctx.counts_per_div));
            return true;
        }
        const auto v = parse_number(call.arg(), "V");
        if (!v) return client.report(ScpiError::SyntaxError), true;
        // Volts become counts by scaling with counts per division over volts per division, then
        // rounding: with 25 counts per division and 1 V/div, 2 V gives 50 counts.
        const double counts = std::round(*v * ctx.counts_per_div / vpd);
        // The negated <= test also rejects NaN and infinity, which would fail every comparison.
        if (!(std::abs(counts) <= kPositionLimit)) return client.report(ScpiError::DataOutOfRange), true;
        port_.set_trigger_level(static_cast<int>(counts));
        return true;
    }
    if (call.is("TRIGger:POSition")) {
        if (!call.setter_arity()) return true;
        if (c.query) {
            call.number(s.trigger_x_percent);
            return true;
        }
        const auto p = parse_number(call.arg(), "PCT");
        if (!p) return client.report(ScpiError::SyntaxError), true;
        // The request is rounded before the 10..90 check, so 9.6 is accepted as 10 and 90.4 as 90;
        // NaN fails.
        const double percent = std::round(*p);
        if (!(percent >= kTriggerPercentMin && percent <= kTriggerPercentMax))
            return client.report(ScpiError::DataOutOfRange), true;
        port_.set_trigger_percent(static_cast<int>(percent));
        return true;
    }
    // STATus is query-only. Auto always answers RUN. Normal answers TD once a real frame is on
    // display, and WAIT before. Single answers STOP when its frame is complete. Hold and other
    // modes answer STOP.
    if (call.is("TRIGger:STATus")) {
        if (!c.query) return false;
        const bool complete = frame_complete();
        switch (s.run_mode) {
        case RunMode::Auto: call.answer += "RUN"; break;
        case RunMode::Normal: call.answer += complete ? "TD" : "WAIT"; break;
        case RunMode::Single: call.answer += complete ? "STOP" : "WAIT"; break;
        default: call.answer += "STOP"; break;
        }
        return true;
    }
    return false;
}

bool CommandLayer::channel(Call& call) {
    // All five channel headers share the suffix and argument count checks before their own branch.
    if (!call.is("CHANnel#:SCALe") && !call.is("CHANnel#:POSition") && !call.is("CHANnel#:COUPling") &&
        !call.is("CHANnel#:PROBe") && !call.is("CHANnel#:DISPlay"))
        return false;
    const int n = call.suffixes.front();
    ClientState& client = call.client;
    // The channel number comes from the header suffix, so CHANnel3:SCALe is a suffix error rather
    // than an undefined header.
    if (n != 1 && n != 2) return client.report(ScpiError::HeaderSuffixOutOfRange), true;
    const int ch = n - 1;
    if (!call.setter_arity()) return true;
    ScopeContext& ctx = scope_.context();
    const Torv& s = ctx.current_settings;
    const bool query = call.cmd.query;
    // The probe factor scales every range, so the volts exchanged include the probe.
    const double factor = probe_factor(ch == 0 ? ctx.user_prefs.probe_a : ctx.user_prefs.probe_b);

    if (call.is("CHANnel#:SCALe")) {
        if (query) return call.number(volts_per_div_of(ctx, s, ch)), true;
        const auto v = parse_number(call.arg(), "V");
        if (!v) return client.report(ScpiError::SyntaxError), true;
        // The nearest range at or above the request; a hair of tolerance so "0.1" finds 100 mV.
        int best = -1;
        // Picks the smallest range not below the request, allowing a relative shortfall of 1e-9.
        // For 0.3 V with ranges of 0.2 and 0.5 V, it picks 0.5 V; a request above every range
        // leaves best at -1.
        for (int index : kVoltDivChoices) {
            const double range = volts_per_div(index) * factor;
            if (range >= *v * (1.0 - 1e-9) && (best < 0 || range < volts_per_div(best) * factor)) best = index;
        }
        // Zero, negative and NaN requests are out of range, as is one larger than the biggest
        // range.
        if (!(*v > 0) || best < 0) return client.report(ScpiError::DataOutOfRange), true;
        port_.set_volt_div(ch, best);
        return true;
    }
    if (call.is("CHANnel#:POSition")) {
        const int counts_now = ch == 0 ? s.a_position : s.b_position;
        // The query answers divisions: the stored counts divided by counts per division.
        if (query) return call.number(counts_now / ctx.counts_per_div), true;
        const auto div = parse_number(call.arg(), "DIV");
        if (!div) return client.report(ScpiError::SyntaxError), true;
        // Divisions become rounded counts, which must stay within kPositionLimit, the same bound
        // as the trigger level.
        const double counts = std::round(*div * ctx.counts_per_div);
        if (!(std::abs(counts) <= kPositionLimit)) return client.report(ScpiError::DataOutOfRange), true;
        port_.set_position(ch, static_cast<int>(counts));
        return true;
    }
    if (call.is("CHANnel#:COUPling")) {
        const int now = ch == 0 ? s.a_coupling : s.b_coupling;
        // The AC and GND codes answer their names; any other coupling code answers DC.
        if (query) return call.answer += now == kCouplingAC ? "AC" : (now == kCouplingGND ? "GND" : "DC"), true;
        int coupling;
        if (match_choice(call.arg(), "DC")) coupling = kCouplingDC;
        else if (match_choice(call.arg(), "AC")) coupling = kCouplingAC;
        else if (match_choice(call.arg(), "GND")) coupling = kCouplingGND;
        else return client.report(ScpiError::IllegalParameterValue), true;
        port_.set_coupling(ch, coupling);
        return true;
    }
    if (call.is("CHANnel#:PROBe")) {
        // The query answers the probe factor truncated to an integer.
        if (query) return call.answer += std::to_string(static_cast<int>(factor)), true;
        const auto v = parse_number(call.arg());
        if (!v) return client.report(ScpiError::SyntaxError), true;
        // Only the exact values 1, 10 and 100 are accepted, as probe codes 0, 1 and 2; 5 or 10.5
        // are out of range.
        const int code = *v == 1 ? 0 : (*v == 10 ? 1 : (*v == 100 ? 2 : -1));
        if (code < 0) return client.report(ScpiError::DataOutOfRange), true;
        port_.set_probe(ch, code);
        return true;
    }
    // DISPlay
    if (query) return call.answer += port_.channel_shown(ch) ? '1' : '0', true;
    // parse_boolean gives nothing for an unrecognized word, which is reported as an illegal
    // parameter.
    const auto on = parse_boolean(call.arg());
    if (!on) return client.report(ScpiError::IllegalParameterValue), true;
    port_.set_channel_shown(ch, *on);
    return true;
}

bool CommandLayer::timebase(Call& call) {
    const bool scale = call.is("TIMebase:SCALe");
    if (!scale && !call.is("TIMebase:POSition")) return false;
    if (!call.setter_arity()) return true;
    ScopeContext& ctx = scope_.context();
    const Torv& s = ctx.current_settings;
    ClientState& client = call.client;
    // Which time bases are offered depends on the connected model.
    const int model = ctx.device_model;
    if (scale) {
        if (call.cmd.query) return call.number(time_per_div_ms(s.time_base) / 1000.0), true;
        const auto v = parse_number(call.arg(), "S");
        if (!v) return client.report(ScpiError::SyntaxError), true;
        if (!(*v > 0)) return client.report(ScpiError::DataOutOfRange), true;
        // The nearest on a logarithmic scale: 3 ms sits between 2 and 5 ms like the knob's steps.
        int best = -1;
        double best_distance = 0;
        // The distance is the absolute logarithm of the ratio. For 3 ms, 2 ms gives about 0.405
        // and 5 ms about 0.511, so 2 ms wins. On a tie the earlier time base stays, since only a
        // strictly smaller distance replaces it.
        for (int tb = 0; tb < kTimeBases; ++tb) {
            if (!panel::time_base_offered(tb, model)) continue;
            const double distance = std::abs(std::log(time_per_div_ms(tb) / 1000.0 / *v));
            if (best < 0 || distance < best_distance) {
                best = tb;
                best_distance = distance;
            }
        }
        port_.set_time_base(best);
        return true;
    }
    // The view's scroll position as the time of its centre from the middle of the record.
    const double seconds_per_pair =
        time_per_div_ms(s.time_base) / 1000.0 * 10.0 / std::max(1, trigger_span(s.time_base, model));
    // seconds_per_pair is ten divisions' time over the trigger span, which is at least 1. The
    // scroll bar runs from 0 to maximum, and its midpoint is time zero.
    const int maximum = scope_.timebar_maximum();
    // The query answers the bar's offset from the middle, in pairs, times the seconds per pair; a
    // position left of centre gives a positive time.
    if (call.cmd.query) return call.number((maximum / 2 - scope_.timebar_position()) * seconds_per_pair), true;
    const auto t = parse_number(call.arg(), "S");
    if (!t) return client.report(ScpiError::SyntaxError), true;
    // The setter inverts the query's conversion. With maximum 1000 and 1 ms per pair, 0.1 s gives
    // 500 - 100 = 400, which is inside 0..1000 and accepted.
    const double position = maximum / 2 - std::round(*t / seconds_per_pair);
    if (!(position >= 0 && position <= maximum)) return client.report(ScpiError::DataOutOfRange), true;
    port_.set_view_position(static_cast<int>(position));
    return true;
}

bool CommandLayer::measure(Call& call) {
    if (call.is("MEASure:STATistics") || call.is("MEASure:STATistics:RESet")) return measure_statistics(call);
    std::size_t item = kMeasureItems.size();
    for (std::size_t i = 0; i < kMeasureItems.size(); ++i)
        if (call.is(std::string("MEASure:") + std::string(kMeasureItems[i]))) item = i;
    if (item == kMeasureItems.size()) return false;
    // An item without '?' is not a command of this layer and ends as an undefined header.
    if (!call.cmd.query) return false;
    ClientState& client = call.client;
    if (call.cmd.args.size() > 1) return client.report(ScpiError::ParameterNotAllowed), true;
    // Without an argument, CHANnel1 is measured; a bad channel is an illegal parameter.
    const int ch = call.cmd.args.empty() ? 0 : channel_argument(call.arg());
    if (ch < 0) return client.report(ScpiError::IllegalParameterValue), true;

    // The panel's pass over the frame on display, with the frame's own settings.
    const ScopeContext& ctx = scope_.context();
    // Each query measures the frame on display again, with the settings it was captured with
    // rather than the current ones. Without a frame, the span is empty.
    const Sample* samples = scope_.frame_samples();
    const uint32_t length = samples ? scope_.frame_length() : 0;
    const std::span<const MeasureSample> frame(samples, length);
    const MeasureFrame settings = measure_frame_from(ctx.frame_settings, ctx.device_model, ctx.counts_per_div);
    measure_frame(frame, length, settings, measure_);
    const ChannelReadings& r = measure_.channel[static_cast<std::size_t>(ch)];
    // Without a measurement, the answer is the not-a-number value and no error is queued.
    if (!measure_.measured) return call.number(kNotANumber), true;
    // The value is answered; the queue says the trace was clipped, as the panel's colour does.
    if (r.clipped) client.report(ScpiError::DataQuestionable);
    const auto q = static_cast<StatQuantity>(item);
    // Frequency is kept in kHz and answered in Hz; an invalid one answers not-a-number.
    if (q == StatQuantity::Freq) return call.number(r.frequency_valid() ? r.frequency_khz * 1000.0 : kNotANumber), true;
    // Items from Period on (period, positive width, duty cycle) come from a separate pulse pass
    // over the same frame. This comparison and the casts hold only while kMeasureItems follows
    // StatQuantity order.
    if (q >= StatQuantity::Period) {
        const PulseReadings p = measure_pulses(frame, measure_, ch, settings);
        const double v = q == StatQuantity::Period ? p.period_s
                         : q == StatQuantity::PositiveWidth ? p.positive_width_s
                                                             : p.duty_percent;
        return call.number(has_value(v) ? v : kNotANumber), true;
    }
    // The first five items index this array directly, so VAVerage to VPP must keep this order. The
    // chosen count becomes volts with the frame's volts per division.
    const std::array<double, 5> counts{r.avg, r.rms, r.max, r.min, r.pp};
    const double vpd = ch == 0 ? ctx.frame_settings.a_volts_per_div : ctx.frame_settings.b_volts_per_div;
    call.number(measure_volts(counts[item], vpd, ctx.counts_per_div));
    return true;
}

// ":MEASure:STATistics? <item>[,<source>]": current, minimum, maximum, mean, standard deviation
// and count of the item since the last reset; ":MEASure:STATistics:RESet".
bool CommandLayer::measure_statistics(Call& call) {
    ClientState& client = call.client;
    const ParsedCommand& c = call.cmd;
    const bool reset = call.is("MEASure:STATistics:RESet");
    // RESet must be a command and STATistics a query; the other forms fall through as undefined.
    if (reset == c.query) return false;
    if (!statistics_) return client.report(ScpiError::ExecutionError, "no statistics kept here"), true;
    if (reset) {
        if (!c.args.empty()) return client.report(ScpiError::ParameterNotAllowed), true;
        statistics_->reset();
        return true;
    }
    if (c.args.empty()) return client.report(ScpiError::MissingParameter), true;
    if (c.args.size() > 2) return client.report(ScpiError::ParameterNotAllowed), true;
    // The item argument is matched with the same long and short rule, and its index is the
    // StatQuantity.
    const auto named = std::find_if(kMeasureItems.begin(), kMeasureItems.end(),
                                    [&](std::string_view name) { return match_choice(c.args[0], name); });
    // An optional second argument picks the channel; CHANnel1 is the default.
    const int ch = c.args.size() == 1 ? 0 : channel_argument(c.args[1]);
    if (named == kMeasureItems.end() || ch < 0) return client.report(ScpiError::IllegalParameterValue), true;
    const auto q = static_cast<StatQuantity>(named - kMeasureItems.begin());
    const RunningStatistics& s = statistics_->statistics().item(stat_item(ch, q));
    // The answer has six fields: five values, each followed by a comma, then the count. A value
    // without data answers not-a-number.
    for (const double v : {s.current(), s.min(), s.max(), s.mean(), s.sigma()}) {
        call.number(has_value(v) ? v : kNotANumber);
        call.answer += ',';
    }
    call.answer += std::to_string(s.count());
    return true;
}

uint32_t CommandLayer::waveform_points() const {
    uint32_t pairs = 0;
    const Sample* samples = scope_.frame_samples();
    if (!samples) return 0;
    // At most the display buffer's entries are scanned. Entries are interleaved in pairs, one per
    // channel, and the scan stops at the first pair holding an end-of-data code in either half, so
    // an odd trailing entry never counts.
    const uint32_t length = std::min(scope_.frame_length(), kDisplayBufferEntries);
    // Whole pairs up to the first end-of-data code: every code of the answer is a real sample.
    while (pairs < length / 2 && samples[2 * pairs] != kEndOfData && samples[2 * pairs + 1] != kEndOfData) ++pairs;
    return pairs;
}

bool CommandLayer::waveform(Call& call) {
    ClientState& client = call.client;
    const ParsedCommand& c = call.cmd;
    if (call.is("WAVeform:SOURce")) {
        if (!call.setter_arity()) return true;
        // The source, like the format, is stored per client, so two clients can read different
        // channels.
        if (c.query) return call.answer += client.waveform_source == 1 ? "CHAN2" : "CHAN1", true;
        const int ch = channel_argument(call.arg());
        if (ch < 0) return client.report(ScpiError::IllegalParameterValue), true;
        client.waveform_source = ch;
        return true;
    }
    if (call.is("WAVeform:FORMat")) {
        if (!call.setter_arity()) return true;
        if (c.query) {
            const WaveFormat f = client.waveform_format;
            call.answer += f == WaveFormat::Word ? "WORD" : (f == WaveFormat::Ascii ? "ASC" : "BYTE");
            return true;
        }
        // An unknown format is reported, and the previous format is kept.
        if (match_choice(call.arg(), "BYTE")) client.waveform_format = WaveFormat::Byte;
        else if (match_choice(call.arg(), "WORD")) client.waveform_format = WaveFormat::Word;
        else if (match_choice(call.arg(), "ASCii")) client.waveform_format = WaveFormat::Ascii;
        else client.report(ScpiError::IllegalParameterValue);
        return true;
    }
    const bool points = call.is("WAVeform:POINts");
    const bool preamble = call.is("WAVeform:PREamble");
    const bool data = call.is("WAVeform:DATA");
    if (!points && !preamble && !data) return false;
    if (!c.query) return false;
    if (!c.args.empty()) return client.report(ScpiError::ParameterNotAllowed), true;

    const uint32_t pairs = waveform_points();
    const ScopeContext& ctx = scope_.context();
    const Torv& fs = ctx.frame_settings;
    const int ch = client.waveform_source;
    // POINts? answers the pair count even when it is 0, while DATA? with no pairs is an error.
    if (points) return call.answer += std::to_string(pairs), true;
    // An empty block would leave a client's reader nothing to convert.
    if (data && pairs == 0) return client.report(ScpiError::DataCorruptOrStale, "no captured frame"), true;

    // volts = (code - y reference) x y increment + y origin, the program's own conversion.
    const int position = ch == 0 ? fs.a_position : fs.b_position;
    // The increment is negative, so codes above the reference give negative volts. The reference
    // is 127 minus the channel position: position 10 puts zero volts at code 117.
    const double vpd = ch == 0 ? fs.a_volts_per_div : fs.b_volts_per_div;
    const double y_increment = -vpd / ctx.counts_per_div;
    const int y_reference = 127 - position;
    // Preamble fields: the format as its enum value, points, seconds per pair, the first point's
    // time, volts per count, a y origin of 0, and the y reference. The first time is minus half
    // the pretrigger entries times seconds per pair, since two entries make one pair.
    if (preamble) {
        const double seconds_per_pair = time_per_div_ms(fs.time_base) / 1000.0 * 10.0 /
                                        std::max(1, trigger_span(fs.time_base, ctx.device_model));
        std::string& a = call.answer;
        a += std::to_string(static_cast<int>(client.waveform_format));
        a += ',';
        a += std::to_string(pairs);
        a += ',';
        append_number(a, seconds_per_pair);
        a += ',';
        append_number(a, -static_cast<double>(scope_.pretrigger_entries() / 2) * seconds_per_pair);
        a += ',';
        append_number(a, y_increment);
        a += ",0,";
        a += std::to_string(y_reference);
        return true;
    }
    const Sample* samples = scope_.frame_samples();
    std::string bytes;
    switch (client.waveform_format) {
    // BYTE sends the low byte of the chosen channel's code from each pair, picked by channel
    // index.
    case WaveFormat::Byte:
        bytes.resize(pairs);
        for (uint32_t i = 0; i < pairs; ++i) bytes[i] = static_cast<char>(samples[2 * i + ch]);
        append_block(call.answer, bytes);
        break;
    case WaveFormat::Word:
        // Little-endian 16-bit codes, as the data file holds them.
        bytes.resize(2 * std::size_t{pairs});
        for (uint32_t i = 0; i < pairs; ++i) {
            const Sample v = samples[2 * i + ch];
            bytes[2 * i] = static_cast<char>(v & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(v >> 8);
        }
        append_block(call.answer, bytes);
        break;
    case WaveFormat::Ascii:
        // ASCii sends comma-separated volts, using the formula the preamble describes.
        for (uint32_t i = 0; i < pairs; ++i) {
            if (i) call.answer += ',';
            append_number(call.answer, (samples[2 * i + ch] - y_reference) * y_increment);
        }
        break;
    }
    return true;
}

bool CommandLayer::files(Call& call) {
    ClientState& client = call.client;
    const ParsedCommand& c = call.cmd;
    // SAVE:WAVeform is set-only. The name is unquoted, checked, and gets ".dat" unless it ends in
    // ".dat" or ".DAT", so "run.Dat" becomes "run.Dat.dat".
    if (call.is("SAVE:WAVeform")) {
        if (c.query) return false;
        if (!call.setter_arity()) return true;
        std::string name(unquote(call.arg()));
        if (!plain_file_name(name)) return client.report(ScpiError::IllegalParameterValue, "file name"), true;
        if (name.size() < 4 || (name.compare(name.size() - 4, 4, ".dat") != 0 && name.compare(name.size() - 4, 4, ".DAT") != 0))
            name += ".dat";
        const ScopeContext& ctx = scope_.context();
        // No device, logic mode or no frame refuses the save before the folder is touched.
        if (ctx.current_settings.run_mode == RunMode::NoDevice || scope_.logic_mode || !scope_.frame_samples())
            return client.report(ScpiError::ExecutionError, "no waveform to save"), true;
        // The user data folder is created if needed; failure is reported as a save error.
        const auto folder = ctx.program_folder.ensure_user_folder(UserFolder::Data);
        if (!folder) return client.report(ScpiError::ExecutionError, "File Save Error"), true;
        const Torv& fs = ctx.frame_settings;
        // The trailer carries the settings the frame was captured with, not the current ones.
        const files::DatSettings trailer{fs.time_base, fs.a_volt_div, fs.b_volt_div, fs.a_position, fs.b_position};
        const std::span<const uint16_t> frame(scope_.frame_samples(), scope_.frame_length());
        // A failed write becomes an execution error, but the command still counts as handled.
        if (files::write_dat_file((*folder / name).string(), frame, trailer) != files::DatStatus::Ok)
            client.report(ScpiError::ExecutionError, "File Save Error");
        return true;
    }
    if (call.is("DISPlay:DATA")) {
        if (!c.query) return false;
        if (c.args.size() > 1) return client.report(ScpiError::ParameterNotAllowed), true;
        // PNG is the default; JPG and JPEG both select JPEG.
        ImageFormat format = ImageFormat::Png;
        if (!c.args.empty()) {
            if (match_choice(call.arg(), "PNG")) format = ImageFormat::Png;
            else if (match_choice(call.arg(), "JPG") || match_choice(call.arg(), "JPEG")) format = ImageFormat::Jpg;
            else return client.report(ScpiError::IllegalParameterValue), true;
        }
        // An empty picture from the port is reported as an error; otherwise the bytes go out
        // unchanged as one block.
        const std::vector<uint8_t> image = port_.trace_image(format);
        if (image.empty())
            return client.report(ScpiError::ExecutionError, "no trace picture"), true;
        append_block(call.answer, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        return true;
    }
    return false;
}

// ":SAVE:SESSion "name"" and ":SAVE:CSV "name"": the frame on display (a logic frame in logic
// mode) as a sigrok session or CSV file in the user data folder, for other programs.
bool CommandLayer::interchange(Call& call) {
    const bool session = call.is("SAVE:SESSion");
    if (!session && !call.is("SAVE:CSV")) return false;
    ClientState& client = call.client;
    if (call.cmd.query) return false;
    if (!call.setter_arity()) return true;
    std::string name(unquote(call.arg()));
    if (!plain_file_name(name)) return client.report(ScpiError::IllegalParameterValue, "file name"), true;
    const std::string_view ext = session ? files::kSigrokExtension : files::kCsvExtension;
    // The name's tail is lowered and compared with the extension, so an upper-case ending is kept
    // as it is. A name no longer than the extension always gets it added.
    if (name.size() < ext.size() + 1 || !std::equal(ext.begin(), ext.end(), name.end() - static_cast<std::ptrdiff_t>(ext.size()),
                                                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        name += ext;
    const ScopeContext& ctx = scope_.context();
    // A frame serial of 0 is refused just like a missing frame.
    if (ctx.current_settings.run_mode == RunMode::NoDevice || !scope_.frame_samples() || scope_.frame_serial() == 0)
        return client.report(ScpiError::ExecutionError, "no whole frame to save"), true;
    // Logic mode saves into the logic data folder; scope mode saves into the data folder.
    const auto folder = ctx.program_folder.ensure_user_folder(scope_.logic_mode ? UserFolder::LogicData : UserFolder::Data);
    if (!folder) return client.report(ScpiError::ExecutionError, "File Save Error"), true;
    const files::Capture capture = files::capture_on_display(scope_);
    const std::string path = (*folder / name).string();
    // The session writer signals success with an empty string; the CSV branch builds the text and
    // writes it as one file.
    const bool ok = session ? files::write_sigrok_session(path, capture).empty()
                            : files::write_text_file(path, files::capture_csv(capture));
    if (!ok) client.report(ScpiError::ExecutionError, "File Save Error");
    return true;
}

// ":MASK:ENABle ON|OFF" (starting without a mask makes one from the frame on display),
// ":MASK:SOURce CHANnel1|CHANnel2", ":MASK:TOLerance H,V" (divisions), ":MASK:CREate" (the mask
// from the frame on display), ":MASK:COUNt?" (tested, passed, failed), ":MASK:RATE?" (failed
// share in percent), ":MASK:RESet" (the counts).
bool CommandLayer::mask(Call& call) {
    // MASK headers outside this list fall through. A recognized one fails with an execution error
    // when there is no mask run object.
    if (!call.is("MASK:ENABle") && !call.is("MASK:SOURce") && !call.is("MASK:TOLerance") && !call.is("MASK:CREate") &&
        !call.is("MASK:COUNt") && !call.is("MASK:RATE") && !call.is("MASK:RESet"))
        return false;
    ClientState& client = call.client;
    const ParsedCommand& c = call.cmd;
    if (!mask_run_) return client.report(ScpiError::ExecutionError, "no mask test here"), true;
    panel::MaskRun& run = *mask_run_;
    // For forms that take no argument: any argument is reported and the command is skipped.
    const auto no_args = [&] {
        if (!c.args.empty()) client.report(ScpiError::ParameterNotAllowed);
        return c.args.empty();
    };
    if (call.is("MASK:COUNt") || call.is("MASK:RATE")) {
        if (!c.query) return false;
        if (!no_args()) return true;
        const mask::MaskTester& t = run.tester();
        // RATE? answers the failed share as a percentage, so a share of 0.25 answers 25.
        if (call.is("MASK:RATE")) return call.number(100.0 * t.fail_rate()), true;
        // COUNt? answers the tested, passed and failed counts as three comma-separated integers.
        call.answer += std::to_string(t.tested()) + "," + std::to_string(t.passed()) + "," + std::to_string(t.failed());
        return true;
    }
    if (call.is("MASK:RESet") || call.is("MASK:CREate")) {
        if (c.query) return false;
        if (!no_args()) return true;
        // RESet clears only the counts. CREate replaces the mask from the frame on display and
        // reports a conflict when no whole scope frame is there.
        if (call.is("MASK:RESet")) run.reset_counts();
        else if (!run.make_from_display()) client.report(ScpiError::SettingsConflict, "no whole scope frame on display");
        return true;
    }
    if (call.is("MASK:TOLerance")) {
        if (c.query) {
            if (!no_args()) return true;
            call.number(run.tolerance_h());
            call.answer += ',';
            call.number(run.tolerance_v());
            return true;
        }
        // TOLerance takes exactly two numbers, horizontal then vertical. Without an argument it
        // reports a missing parameter; with any other count, a parameter not allowed.
        if (c.args.size() != 2) return client.report(c.args.empty() ? ScpiError::MissingParameter : ScpiError::ParameterNotAllowed), true;
        const auto h = parse_number(c.args[0], "DIV");
        const auto v = parse_number(c.args[1], "DIV");
        if (!h || !v) return client.report(ScpiError::SyntaxError), true;
        // A false result from set_tolerance is reported with the accepted ranges.
        if (!run.set_tolerance(*h, *v)) client.report(ScpiError::DataOutOfRange, "0..10,0..8 divisions");
        return true;
    }
    // Only SOURce and ENABle remain: one-argument setters or queries without an argument.
    if (!call.setter_arity()) return true;
    if (call.is("MASK:SOURce")) {
        if (c.query) return call.answer += run.source() ? "CHAN2" : "CHAN1", true;
        const int ch = channel_argument(call.arg());
        if (ch < 0) return client.report(ScpiError::IllegalParameterValue), true;
        run.set_source(ch);
        return true;
    }
    // ENABle
    if (c.query) return call.answer += run.enabled() ? '1' : '0', true;
    // An unrecognized boolean word is an illegal parameter. A refused enable, with no mask and no
    // whole frame to make one, is a settings conflict.
    const auto on = parse_boolean(call.arg());
    if (!on) return client.report(ScpiError::IllegalParameterValue), true;
    if (!run.set_enabled(*on)) client.report(ScpiError::SettingsConflict, "no mask and no whole scope frame on display");
    return true;
}

} // namespace orv::remote
