// SPDX-License-Identifier: MIT
// Arbitrary client bytes through one remote session: line framing, the parser, every command
// of the command layer on an engine without a device. The session's buffers must stay within
// their bounds whatever arrives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/panel/mask_run.h"
#include "core/remote/client_session.h"
#include "core/remote/command_layer.h"
#include "core/remote/engine_control.h"
#include "core/scope/acquisition.h"
#include "core/scope/null_ports.h"

namespace {

struct Rig {
    Rig() {
        // A folder that can never be created: ":SAVE:WAV" fails instead of writing files.
        ctx.program_folder = orv::ProgramFolder("/dev/null/orv_fuzz");
        orv::apply_startup_defaults(ctx);
        scope.start();
        layer.set_mask_run(&masks);
    }
    orv::ScopeContext ctx;
    orv::NoDeviceLibrary lib;
    orv::NullUiPort ui;
    orv::EngineHooks hooks;
    orv::Scope scope{ctx, lib, ui, hooks};
    orv::remote::EngineControl control{scope};
    orv::remote::CommandLayer layer{scope, control, "0"};
    orv::panel::MaskRun masks{scope};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    orv::remote::ClientSession session;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Nothing acquires here: a line held for a single capture waits for ever, and so does the rest.
    const auto held = [&] { return session.state().held && rig.layer.capture_pending(); };
    while (!bytes.empty() && !held()) {
        const std::size_t room = session.input_room();
        if (room == 0) {
            // A client that reads its answers: a paused session goes on once they are taken.
            if (session.run_lines(rig.layer, 64) == 0) session.consume_output(session.pending_output().size());
            continue;
        }
        const std::size_t n = std::min(room, bytes.size());
        session.receive(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
    while (session.has_complete_line() && !held()) {
        if (session.run_lines(rig.layer, 64) == 0) session.consume_output(session.pending_output().size());
    }
    if (session.pending_output().size() > orv::remote::ClientSession::kMaxPendingOutput) std::abort();
    if (session.state().errors.size() > orv::remote::ErrorQueue::kCapacity) std::abort();
    return 0;
}
