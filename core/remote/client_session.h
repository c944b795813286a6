// SPDX-License-Identifier: MIT
// One remote client's buffers: the bytes received until a line is complete (a line longer than
// 64 KiB is dropped with -223 and the connection kept) and the answers not yet sent. A client
// that does not read its answers is paused: once 1 MiB waits for it, its lines wait too, its
// socket is no longer read and the sender's own flow control holds it back. An answer that
// would take the waiting answers past 8 MiB is dropped with -410. Nothing here grows without
// bound, whatever a client sends or fails to read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/remote/command_layer.h"

namespace orv::remote {

class ClientSession {
public:
    static constexpr std::size_t kMaxLine = 64 * 1024;
    static constexpr std::size_t kPauseOutput = 1024 * 1024;
    static constexpr std::size_t kMaxPendingOutput = 8 * 1024 * 1024;

    ClientSession();

    // How many bytes receive() takes now; 0 while whole lines wait to be executed.
    std::size_t input_room() const;
    void receive(std::string_view bytes);

    // Executes at most `max_lines` complete lines while the client is not paused; returns how
    // many ran to their end. A line held by *OPC? or *WAI stays first until the single capture
    // is complete and Autoset has finished; the client's later lines wait behind it.
    std::size_t run_lines(CommandLayer& layer, std::size_t max_lines);
    bool has_complete_line() const;
    // A complete line waits, the client is reading its answers, and no pending operation holds it.
    bool ready(const CommandLayer& layer) const {
        return pending_output().size() < kPauseOutput && has_complete_line() &&
               !(state_.held && layer.operation_pending());
    }

    // Answers waiting to be sent, and how many of them went out.
    std::string_view pending_output() const { return std::string_view(out_).substr(sent_); }
    void consume_output(std::size_t bytes);

    ClientState& state() { return state_; }

private:
    std::string in_;
    bool discarding_ = false;  // inside a line that was too long, until its end
    std::string out_;
    std::size_t sent_ = 0;
    std::string answer_;
    ClientState state_;
};

} // namespace orv::remote
