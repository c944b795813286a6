// SPDX-License-Identifier: MIT
// Masks: the band a tolerance makes around a reference, frames held against it (at the same and
// at another rate), and the mask file, written and read back or refused with the line.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "core/analysis/mask.h"
#include "core/files/dat_file.h"
#include "core/files/mask_file.h"

using namespace orv;
using namespace orv::mask;

namespace {

// Channel A raw codes as a frame (B at mid-screen); volts = (127 - raw) / 25 at 1 V/div.
std::vector<uint16_t> frame_of(const std::vector<int>& a) {
    std::vector<uint16_t> f;
    for (int v : a) f.insert(f.end(), {static_cast<uint16_t>(v), 127});
    return f;
}
const files::TextScaling kScaling{0, 0, 1.0, 1.0, 25.0};

} // namespace

TEST(Mask, TheBandSpansTheReferenceWithinTheTolerance) {
    // A step: 0 V for four samples, then 1 V. Two samples a division.
    const std::vector<float> ref{0, 0, 0, 0, 1, 1, 1, 1};
    const Mask m = make_mask(ref, 0, 1000, 2, 0.5, 0.1, 2.0, 1.0);
    // Half a division is one sample either side; 0.1 div of 1 V/div widens by 0.1 V.
    EXPECT_EQ(m.low, (std::vector<float>{-0.1f, -0.1f, -0.1f, -0.1f, -0.1f, 0.9f, 0.9f, 0.9f}));
    EXPECT_EQ(m.high, (std::vector<float>{0.1f, 0.1f, 0.1f, 1.1f, 1.1f, 1.1f, 1.1f, 1.1f}));
    EXPECT_EQ(m.trigger_sample, 2);
    const Mask exact = make_mask(ref, 1, 1000, 0, 0, 0, 2.0, 1.0);
    EXPECT_EQ(exact.low, ref);
    EXPECT_EQ(exact.high, ref);
    EXPECT_EQ(exact.channel, 1);
}

TEST(Mask, FramesFailWhereASampleLeavesTheBandAndAreCounted) {
    MaskTester t;
    // 0 V everywhere, within 0.2 V; the mask's time zero at its sample 2.
    Mask m;
    m.samplerate_hz = 1000;
    m.trigger_sample = 2;
    m.low.assign(6, -0.2f);
    m.high.assign(6, 0.2f);
    t.set_mask(m);

    const struct {
        const char* name;
        std::vector<int> a;
        int64_t trigger;
        uint64_t rate;
        std::vector<uint32_t> failing;
    } cases[] = {
        {"inside", {127, 123, 131, 127, 127, 127}, 2, 1000, {}},
        {"above and below", {127, 121, 127, 133, 127, 127}, 2, 1000, {1, 3}},
        // Shifted by two samples: the frame's first two lie before the mask and are not tested.
        {"outside the mask's span", {0, 0, 127, 127, 127, 127}, 4, 1000, {}},
        {"the end-of-data code ends the frame", {127, 127, 127, 256, 0, 0}, 2, 1000, {}},
        // At twice the rate frame sample 6 is mask sample 2 + (6 - 4) / 2 = 3.
        {"another rate", {127, 127, 127, 127, 127, 127, 0, 127}, 4, 2000, {6}},
    };
    uint64_t failed = 0;
    for (const auto& c : cases) {
        const std::vector<uint16_t> f = frame_of(c.a);
        const bool fails = t.test({f, kScaling, c.rate, c.trigger});
        EXPECT_EQ(fails, !c.failing.empty()) << c.name;
        EXPECT_EQ(std::vector<uint32_t>(t.failing_points().begin(), t.failing_points().end()), c.failing) << c.name;
        failed += fails;
    }
    EXPECT_EQ(t.tested(), std::size(cases));
    EXPECT_EQ(t.failed(), failed);
    EXPECT_EQ(counts_text(t), "5 frames: 3 passed, 2 failed (40.000 %)");

    // Channel B's scaling when the mask is of B.
    m.channel = 1;
    t.set_mask(m);
    EXPECT_EQ(t.tested(), 0u) << "a new mask starts the counts again";
    const std::vector<uint16_t> b_low{127, 140, 127, 140, 127, 140}; // B 13 codes low
    EXPECT_TRUE(t.test({b_low, {0, 0, 1.0, 1.0, 25.0}, 1000, 2}));
    EXPECT_FALSE(t.test({b_low, {0, -13, 1.0, 1.0, 25.0}, 1000, 2})) << "B's position brings it back";
}

TEST(MaskFile, WrittenMasksReadBackAndDamagedOnesAreRefusedWithTheLine) {
    const Mask m = make_mask(std::vector<float>{0.5f, -1.25f, 3.0f}, 1, 250000, 1, 0.1, 0.25, 250.0, 2.0);
    const files::MaskRead back = files::read_mask_text(files::mask_text(m));
    ASSERT_TRUE(back.ok) << back.message;
    EXPECT_EQ(back.mask, m);

    const std::string head = "mask 1\nchannel A\nsample rate 1000\ntrigger sample 0\n";
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "not a mask file"},
        {"masque 1\n", "line 1: not a mask file"},
        {"mask 2\n", "line 1: mask file version 2"},
        {"mask 1\nchannel C\n", "line 2: the channel is A or B"},
        {"mask 1\nsample rate 0\n", "line 2: the sample rate"},
        {"mask 1\nsample rate 1e3\n", "line 2: the sample rate"},
        {"mask 1\ntolerance 11 0\n", "line 2: the tolerance"},
        {"mask 1\nsamples 2\n", "line 2: channel, sample rate and trigger sample come before"},
        {head, "no \"samples\" line"},
        {head + "samples 0\n", "line 5: samples is 1.."},
        {head + "samples 2\n0 1\n", "1 sample lines where \"samples\" says 2"},
        {head + "samples 1\n0 1\n0 1\n", "line 7: more sample lines"},
        {head + "samples 1\n1 0\n", "line 6: the lower volts are above the upper"},
        {head + "samples 1\n0,5 1\n", "line 6: a sample line is two numbers"},
        {head + "samples 1\n0 1 2 3\n", "line 6: too many words"},
        {head + "colour red\n", "line 5: unknown line \"colour red\""},
    };
    for (const auto& c : cases) {
        const files::MaskRead r = files::read_mask_text(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.text << " -> " << r.message;
    }
}

TEST(MaskFile, AFailingFrameIsSavedAsADataFile) {
    const auto dir = std::filesystem::temp_directory_path() / "orv_mask_save";
    std::filesystem::remove_all(dir);
    const std::vector<uint16_t> f = frame_of(std::vector<int>(40, 100));
    const std::string path = save_failing_frame((dir / "fails").string(), 12, f, {7, 4, 4, 0, 0});
    EXPECT_EQ(path, (dir / "fails" / "fail_000012.dat").string());
    std::array<uint16_t, files::kDatLoadBufferEntries> buffer{};
    const files::DatLoad load = files::read_dat_file(path, buffer);
    ASSERT_EQ(load.status, files::DatStatus::Ok);
    EXPECT_EQ(load.entries, 80u);
    EXPECT_EQ(buffer[0], 100);
    std::filesystem::remove_all(dir);
}
