// SPDX-License-Identifier: MIT
// One annotation of a decoder, copied out of the library on the decoder's thread: it owns all of
// its text and may cross any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::decode {

struct Annotation {
    uint64_t start = 0; // first and last sample, in the numbering of the samples fed
    uint64_t end = 0;
    std::string instance; // the decoder in its stack: "uart-1"
    std::string decoder;  // its id: "uart"
    int decoder_index = 0; // position in the stack, lowest 0
    int row = -1;          // index in the decoder's rows (DecoderInfo::row_of_class)
    std::string row_id;    // "rx-data"; the class id when the decoder has no rows
    int ann_class = 0;
    std::string class_id;
    std::vector<std::string> texts; // longest first
    bool operator==(const Annotation&) const = default;
};

} // namespace orv::decode
