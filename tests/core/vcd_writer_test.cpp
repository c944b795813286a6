// SPDX-License-Identifier: MIT
// The Value Change Dump of a logic frame, read back by hand: where no external decoder is
// installed this is the check that the dump says what the frame holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/logic/vcd_writer.h"

using namespace orv;

TEST(VcdWriter, OnlyTheChannelThatChangesIsWrittenAtEachChange) {
    LogicSettings frame = default_logic_settings();
    frame.rate_index = 1; // 20 ns: 10 ns unit, two steps per sample
    frame.sample_count = 24;
    // Bit 7 is the earliest sample. A: 1 for samples 0..10, then 0. B: 0, 1 at 4..7, 0 at 8..11,
    // 1 at 12..15. The third pair holds the end-of-data code: the frame ends before it.
    const uint16_t entries[] = {0xFF, 0x0F, 0xE0, 0x0F, 256, 256};
    const std::string vcd = logic_frame_to_vcd(frame, entries, 5);

    EXPECT_NE(vcd.find("$timescale 10 ns $end\n"), std::string::npos) << vcd;
    EXPECT_NE(vcd.find("$var wire 1 ! A $end\n$var wire 1 \" B $end\n"), std::string::npos) << vcd;
    EXPECT_NE(vcd.find("$comment trigger at sample 5, time 10 $end\n"), std::string::npos) << vcd;
    const std::string marker = "$enddefinitions $end\n";
    const std::size_t body = vcd.find(marker);
    ASSERT_NE(body, std::string::npos) << vcd;
    EXPECT_EQ(vcd.substr(body + marker.size()),
              "#0\n$dumpvars\n1!\n0\"\n$end\n" // both initial values
              "#8\n1\"\n"                      // sample 4: B rises, A stays
              "#16\n0\"\n"                     // sample 8: B falls, A stays
              "#22\n0!\n"                      // sample 11: A falls, B stays
              "#24\n1\"\n"                     // sample 12: B rises, A stays
              "#32\n");                        // the last sample lasts one period
}
