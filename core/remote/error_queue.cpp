// SPDX-License-Identifier: MIT
#include "core/remote/error_queue.h"

#include <algorithm>
#include <cstring>

namespace orv::remote {

// Keeps up to 16 errors of one client in a fixed ring and writes them out oldest first as SCPI
// error answers. push writes at head_ + count_, and pop_to reads at head_. Neither one allocates,
// apart from appending to the caller's string. error_text gives each code's standard text.
std::string_view error_text(ScpiError error) {
    switch (error) {
    case ScpiError::None: return "No error";
    case ScpiError::CommandError: return "Command error";
    case ScpiError::SyntaxError: return "Syntax error";
    case ScpiError::ParameterNotAllowed: return "Parameter not allowed";
    case ScpiError::MissingParameter: return "Missing parameter";
    case ScpiError::UndefinedHeader: return "Undefined header";
    case ScpiError::HeaderSuffixOutOfRange: return "Header suffix out of range";
    case ScpiError::ExecutionError: return "Execution error";
    case ScpiError::SettingsConflict: return "Settings conflict";
    case ScpiError::DataOutOfRange: return "Data out of range";
    case ScpiError::TooMuchData: return "Too much data";
    case ScpiError::IllegalParameterValue: return "Illegal parameter value";
    case ScpiError::DataCorruptOrStale: return "Data corrupt or stale";
    case ScpiError::DataQuestionable: return "Data questionable";
    case ScpiError::QueueOverflow: return "Queue overflow";
    case ScpiError::QueryInterrupted: return "Query INTERRUPTED";
    }
    // Reached only when an int is cast to ScpiError and is none of the listed codes.
    return "Command error";
}

void ErrorQueue::push(ScpiError error, std::string_view detail) {
    // When the queue is full, the newest entry becomes -350 and loses its detail, and the new
    // error is dropped. count_ stays 16, so repeated pushes leave a single overflow entry at the
    // tail.
    if (count_ == kCapacity) {
        Entry& last = entries_[(head_ + kCapacity - 1) % kCapacity];
        last.error = ScpiError::QueueOverflow;
        last.detail_size = 0;
        return;
    }
    Entry& e = entries_[(head_ + count_) % kCapacity];
    e.error = error;
    // Longer detail is cut: 100 characters keep the first 80.
    e.detail_size = std::min(detail.size(), e.detail.size());
    // Quotes inside the detail would end the answer's string early.
    for (std::size_t i = 0; i < e.detail_size; ++i) e.detail[i] = detail[i] == '"' ? '\'' : detail[i];
    ++count_;
}

void ErrorQueue::pop_to(std::string& out) {
    if (count_ == 0) {
        out += "0,\"No error\"";
        return;
    }
    const Entry& e = entries_[head_];
    out += std::to_string(static_cast<int>(e.error));
    out += ",\"";
    out += error_text(e.error);
    if (e.detail_size > 0) {
        out.push_back(';');
        out.append(e.detail.data(), e.detail_size);
    }
    out.push_back('"');
    // Advancing head_ modulo 16 frees the slot: a head_ of 15 becomes 0.
    head_ = (head_ + 1) % kCapacity;
    --count_;
}

} // namespace orv::remote
