// SPDX-License-Identifier: MIT
// What the engine tests against the simulator start from: a program folder with its setup/, the
// simulator serving from its private device folder (ORBLINK_DEVICE_DIR points there) with its
// register log in the program folder, and a settings context with the start-up defaults of that
// folder. A fixture derives from it beside ::testing::Test, so that its own members (the engine
// first) are gone before the simulator stops and the folder is removed.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/scope/scope_context.h"
#include "sim/options.h"
#include "sim/simulator_host.h"
#include "tests/sim/sim_helpers.h"

namespace orv::sim::testing {

class SimulatedSetup {
protected:
    // The program folder orv_<name>_<process>_<test> in the temporary folder, then the
    // simulator with `options` (quiet, logging its registers); call it through
    // ASSERT_NO_FATAL_FAILURE.
    void start_simulator(const std::string& name, SimulatorOptions options) {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        home = std::filesystem::temp_directory_path() /
               ("orv_" + name + "_" + std::to_string(::getpid()) + "_" + test);
        std::filesystem::create_directories(home / "setup");
        options.quiet = true;
        options.log_registers = (home / "registers.log").string();
        std::string error;
        host = SimulatorHost::start(options, &error);
        ASSERT_TRUE(host) << error;
        ::setenv("ORBLINK_DEVICE_DIR", host->directory().c_str(), 1);
        ctx.program_folder = ProgramFolder(home);
        apply_startup_defaults(ctx);
    }

    ~SimulatedSetup() {
        host.reset();
        if (!home.empty()) std::filesystem::remove_all(home);
    }

    // The (register, value) writes the instrument has logged so far.
    std::vector<std::pair<int, int>> register_log() const { return register_writes(home / "registers.log"); }

    std::filesystem::path home;
    std::unique_ptr<SimulatorHost> host;
    ScopeContext ctx;
};

} // namespace orv::sim::testing
