// SPDX-License-Identifier: MIT
// A window decodes each block frame on its own: the decoders' session starts anew once a frame,
// for as long as the program runs.
#include "core/decode/decode_session.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv::decode {
namespace {

TEST(Session, ThousandsOfFramesEachDecodedOnItsOwn) {
    std::string error;
    auto stack = DecoderLibrary::instance().resolve("uart:baudrate=100000:rx=A", &error);
    ASSERT_TRUE(stack) << error;
    DecodeSession session(*stack, SessionSettings{.samplerate = 1e6});
    // Idle, a start bit, 0x00, a stop bit, idle.
    std::vector<uint16_t> frame(200, kBitA);
    std::fill(frame.begin() + 50, frame.begin() + 140, 0);
    constexpr int kFrames = 3000;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(session.submit({.kind = PieceKind::Samples,
                                    .first_sample = static_cast<uint64_t>(i) * 1000,
                                    .restart = true,
                                    .entries = frame}));
        // The queue holds a few frames; a window skips what does not fit, this test waits.
        if (i % 4 == 3) session.wait_idle();
    }
    session.wait_idle();
    EXPECT_TRUE(session.status().error.empty()) << session.status().error;
    EXPECT_EQ(session.status().restarts, static_cast<uint64_t>(kFrames));
    EXPECT_FALSE(session.take().empty());
}

} // namespace
} // namespace orv::decode
