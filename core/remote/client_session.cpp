// SPDX-License-Identifier: MIT
#include "core/remote/client_session.h"

#include <algorithm>

namespace orv::remote {

// The reserve covers the kMaxLine + 1 bytes that input_room() can ever allow, so filling the
// buffer stays within one allocation.
ClientSession::ClientSession() { in_.reserve(kMaxLine + 1); }

bool ClientSession::has_complete_line() const { return in_.find('\n') != std::string::npos; }


// Zero while a whole line waits, so the caller stops reading until run_lines() takes it. Otherwise
// it is the room left below kMaxLine + 1: with 65 000 bytes buffered, 65 537 - 65 000 = 537 more
// are taken.
std::size_t ClientSession::input_room() const {
    if (has_complete_line()) return 0;
    return kMaxLine + 1 - std::min(in_.size(), kMaxLine + 1);
}

void ClientSession::receive(std::string_view bytes) {
    bytes = bytes.substr(0, input_room());
    // After an over-long line, bytes are thrown away up to and including its newline; a chunk
    // without one is dropped whole.
    if (discarding_) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) return;
        discarding_ = false;
        bytes.remove_prefix(end + 1);
    }
    in_.append(bytes);
    // A line that cannot end within the limit is dropped now, so the buffer never grows past it.
    if (in_.size() > kMaxLine && in_.find('\n') == std::string::npos) {
        in_.clear();
        discarding_ = true;
        state_.report(ScpiError::TooMuchData, "line longer than 64 KiB");
    }
}

// Lines run in place from offset start and are erased in one go at the end, so the remaining bytes
// move only once per batch.
std::size_t ClientSession::run_lines(CommandLayer& layer, std::size_t max_lines) {
    std::size_t ran = 0;
    std::size_t start = 0;
    while (ran < max_lines && ready(layer)) {
        const std::size_t end = in_.find('\n', start);
        if (end == std::string::npos) break;
        std::string_view line(in_.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        answer_.clear();
        // A held line returns false. start is not advanced, so that line stays first and resumes
        // later at its held command.
        if (!layer.execute(line, state_, answer_)) break;
        // An answer that would take the unsent output past kMaxPendingOutput is discarded with an
        // error, but the line still counts as run.
        if (out_.size() - sent_ + answer_.size() > kMaxPendingOutput) state_.report(ScpiError::QueryInterrupted);
        else out_ += answer_;
        start = end + 1;
        ++ran;
    }
    in_.erase(0, start);
    return ran;
}

void ClientSession::consume_output(std::size_t bytes) {
    sent_ += std::min(bytes, out_.size() - sent_);
    // Sent output is erased only once it is more than half the buffer: with 1000 bytes and 600
    // sent, the 600 go; with 400 sent, nothing moves yet.
    if (sent_ == out_.size()) {
        out_.clear();
        sent_ = 0;
    } else if (sent_ > out_.size() / 2) {
        out_.erase(0, sent_);
        sent_ = 0;
    }
}

} // namespace orv::remote
