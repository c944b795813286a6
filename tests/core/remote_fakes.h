// SPDX-License-Identifier: MIT
// A control port that writes down what it was asked, over an engine with no device: enough to
// test the command layer's parsing, range checks and answers without an instrument.
#pragma once

#include <string>
#include <vector>

#include "core/remote/command_layer.h"
#include "core/scope/acquisition.h"
#include "core/scope/null_ports.h"

namespace orv::test {

class RecordingPort : public remote::ControlPort {
public:
    std::vector<std::string> calls;
    bool shown[2] = {true, true};
    std::vector<uint8_t> png;
    std::vector<uint8_t> jpg;
    bool autoset_possible = true;
    bool autoset_runs = false;

    void press_run_button(RunMode m) override { log("run", static_cast<int>(m)); }
    void set_volt_div(int ch, int i) override { log("volt_div", ch, i); }
    void set_position(int ch, int c) override { log("position", ch, c); }
    void set_coupling(int ch, int c) override { log("coupling", ch, c); }
    void set_probe(int ch, int p) override { log("probe", ch, p); }
    void set_channel_shown(int ch, bool s) override { shown[ch] = s; }
    bool channel_shown(int ch) const override { return shown[ch]; }
    void set_trigger_source(int s) override { log("source", s); }
    void set_trigger_edge(uint8_t e) override { log("edge", e); }
    void set_trigger_level(int c) override { log("level", c); }
    void set_trigger_percent(int p) override { log("percent", p); }
    void set_time_base(int i) override { log("time_base", i); }
    void set_view_position(int p) override { log("view", p); }
    void reset_settings() override { log("reset"); }
    bool start_autoset() override {
        log("autoset");
        autoset_runs = autoset_possible;
        return autoset_possible;
    }
    bool autoset_running() const override { return autoset_runs; }
    std::vector<uint8_t> trace_image(remote::ImageFormat f) override {
        return f == remote::ImageFormat::Png ? png : jpg;
    }

private:
    template <class... T>
    void log(const char* what, T... v) {
        std::string s = what;
        ((s += " " + std::to_string(static_cast<int>(v))), ...);
        calls.push_back(s);
    }
};

// One command layer over a deviceless engine with the start-up settings.
struct RemoteRig {
    RemoteRig() {
        // A folder that can never be created: nothing a test sends writes a file.
        ctx.program_folder = ProgramFolder("/dev/null/orv_remote_test");
        apply_startup_defaults(ctx);
        scope.start();
    }
    // Runs a line for `client` and returns the answer without its '\n'.
    std::string run(std::string_view line, remote::ClientState& client) {
        std::string out;
        layer.execute(line, client, out);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    std::string run(std::string_view line) { return run(line, client); }

    ScopeContext ctx;
    NoDeviceLibrary lib;
    NullUiPort ui;
    EngineHooks hooks;
    Scope scope{ctx, lib, ui, hooks};
    RecordingPort port;
    remote::CommandLayer layer{scope, port, "2.10"};
    remote::ClientState client;
};

} // namespace orv::test
