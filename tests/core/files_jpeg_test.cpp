// SPDX-License-Identifier: MIT
// The JPEG encoder, checked with an independent decoder.
#include "core/files/jpeg_encoder.h"

#include "djpeg_decode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace orv::files;

namespace {

namespace fs = std::filesystem;

// An odd-sized picture (no whole 8 x 8 blocks) with a gradient and three saturated blocks, so a
// swapped channel, a wrong stride or a lost row shows as a large error.
constexpr int kWidth = 101;
constexpr int kHeight = 67;
uint8_t reference(int x, int y, int c) {
    if (x >= 8 && x < 40 && y >= 8 && y < 40) return c == 0 ? 255 : 0; // red
    if (x >= 48 && x < 80 && y >= 8 && y < 40) return c == 1 ? 255 : 0; // green
    if (x >= 8 && x < 40 && y >= 48) return c == 2 ? 255 : 40;           // blue
    return static_cast<uint8_t>(c == 0 ? x * 2 : c == 1 ? y * 3 : 128);
}

// The picture in `layout` with `pad` spare bytes at the end of every row.
std::vector<uint8_t> pixels(PixelLayout layout, int pad) {
    const int bpp = layout == PixelLayout::RGB ? 3 : 4;
    std::vector<uint8_t> out(static_cast<std::size_t>(kWidth * bpp + pad) * kHeight, 0xEE);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) out[static_cast<std::size_t>(y * (kWidth * bpp + pad) + x * bpp + c)] = reference(x, y, c);
    return out;
}

fs::path temp(const char* name) { return fs::temp_directory_path() / name; }

TEST(JpegEncoder, DecodesToThePictureWithinJpegTolerance) {
    if (!orv::test::djpeg_available()) GTEST_FAIL() << "djpeg missing: run scripts/install-deps.sh";
    const std::vector<uint8_t> rgbx = pixels(PixelLayout::RGBX, 12);
    const PixelRows picture{kWidth, kHeight, kWidth * 4 + 12, PixelLayout::RGBX, rgbx.data()};
    const fs::path path = temp("orv_jpeg_encoder.jpg");
    ASSERT_TRUE(write_jpeg_file(path.string(), picture));
    const orv::test::DecodedRgb d = orv::test::djpeg_decode(path);
    ASSERT_EQ(d.width, kWidth);
    ASSERT_EQ(d.height, kHeight);
    const auto [mean, worst] = orv::test::jpeg_error(d, reference);
    EXPECT_LT(mean, 6.0); // the colour blocks bleed at their edges (chroma at half resolution)
    (void)worst;
    // Inside the blocks the colours themselves, so no channel is swapped.
    struct Probe { int x, y, channel; };
    for (const Probe& p : {Probe{24, 24, 0}, Probe{64, 24, 1}, Probe{24, 58, 2}}) {
        for (int c = 0; c < 3; ++c) {
            if (c == p.channel) EXPECT_GT(d.at(p.x, p.y)[c], 230) << p.x << "," << p.y;
            else EXPECT_LT(d.at(p.x, p.y)[c], 60) << p.x << "," << p.y << " channel " << c;
        }
    }

    // Packed RGB rows give the same file byte for byte.
    const std::vector<uint8_t> rgb = pixels(PixelLayout::RGB, 0);
    EXPECT_EQ(encode_jpeg({kWidth, kHeight, kWidth * 3, PixelLayout::RGB, rgb.data()}), encode_jpeg(picture));
}

TEST(JpegEncoder, RefusesWhatItCannotWrite) {
    const std::vector<uint8_t> rgbx = pixels(PixelLayout::RGBX, 0);
    const PixelRows good{kWidth, kHeight, kWidth * 4, PixelLayout::RGBX, rgbx.data()};
    struct Case { const char* name; PixelRows rows; };
    const Case cases[] = {
        {"no pixels", {kWidth, kHeight, kWidth * 4, PixelLayout::RGBX, nullptr}},
        {"zero width", {0, kHeight, kWidth * 4, PixelLayout::RGBX, rgbx.data()}},
        {"rows shorter than the width", {kWidth, kHeight, kWidth * 4 - 1, PixelLayout::RGBX, rgbx.data()}},
        {"wider than JPEG allows", {70000, 1, 70000 * 4, PixelLayout::RGBX, rgbx.data()}},
    };
    for (const Case& c : cases) EXPECT_TRUE(encode_jpeg(c.rows).empty()) << c.name;

    const fs::path missing_dir = temp("orv_no_such_dir") / "x.jpg";
    EXPECT_FALSE(write_jpeg_file(missing_dir.string(), good));
    EXPECT_FALSE(fs::exists(missing_dir));
}

} // namespace
