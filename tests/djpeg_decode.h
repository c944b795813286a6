// SPDX-License-Identifier: MIT
// Decodes a JPEG file with djpeg (libjpeg-turbo-progs), a decoder independent of the program's
// own encoder, into 8-bit RGB rows. No Qt, so every test layer can use it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace orv::test {

struct DecodedRgb {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * 3 bytes a row, no padding
    const uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

inline bool djpeg_available() { return std::system("djpeg -version >/dev/null 2>&1") == 0; }

// Empty (width 0) when djpeg rejects the file.
inline DecodedRgb djpeg_decode(const std::filesystem::path& jpeg) {
    const std::filesystem::path ppm = jpeg.string() + ".ppm";
    const std::string command = "djpeg -pnm -outfile '" + ppm.string() + "' '" + jpeg.string() + "' 2>/dev/null";
    DecodedRgb out;
    if (std::system(command.c_str()) != 0) return out;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> out.width >> out.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || out.width <= 0 || out.height <= 0) return {};
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
    if (!in) return {};
    return out;
}

// Mean and largest absolute difference per colour component against a reference given as a
// function (x, y, component) -> 0..255.
template <typename Reference>
std::pair<double, int> jpeg_error(const DecodedRgb& d, Reference&& reference) {
    double sum = 0;
    int worst = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int e = std::abs(int(d.at(x, y)[c]) - int(reference(x, y, c)));
                sum += e;
                worst = std::max(worst, e);
            }
    return {sum / (3.0 * d.width * d.height), worst};
}

} // namespace orv::test
