// SPDX-License-Identifier: MIT
// What the remote commands of protocol decoding reach: the decoder stacks of the front end that
// serves them and the annotations of its last frame. The headless engine's is
// decode::DecodeController; a front end without decoding leaves it unset (CommandLayer then
// reports -200 for :DECode commands). Called on the thread that owns the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::remote {

struct DecodedLine {
    double seconds = 0.0; // the annotation's start, from the start of the frame
    std::string row;      // "uart-1:rx-data"
    std::string text;     // the longest of its texts
};

class DecodePort {
public:
    virtual ~DecodePort() = default;
    // Adds a stack ("uart:baudrate=9600:rx=A"); empty when added, else why not.
    virtual std::string add_stack(std::string_view text) = 0;
    virtual void clear_stacks() = 0;
    virtual std::vector<std::string> stacks() const = 0;
    // The annotations of the last frame decoded, in time order.
    virtual std::vector<DecodedLine> last_frame() = 0;
};

} // namespace orv::remote
