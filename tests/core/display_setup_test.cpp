// SPDX-License-Identifier: MIT
// Persistence and averaging in setup/display.cfg: written through a temporary file and read
// back; a missing file, a value this program does not know or a file it did not write reads as
// the default, choice by choice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/scope/display_setup.h"

namespace fs = std::filesystem;
using namespace orv;

TEST(DisplaySetupTest, WrittenAndReadBackAndAnythingElseIsTheDefault) {
    const fs::path home = fs::temp_directory_path() / ("orv_display_setup_" + std::to_string(::getpid()));
    fs::remove_all(home);
    const ProgramFolder folder(home);
    EXPECT_EQ(read_display_setup(folder), DisplaySetup{}) << "missing";
    for (const DisplaySetup s : {DisplaySetup{8, 256}, DisplaySetup{1, 2}, DisplaySetup{0, 0}, DisplaySetup{4, 16}}) {
        ASSERT_TRUE(save_display_setup(folder, s));
        EXPECT_EQ(read_display_setup(folder), s);
    }
    EXPECT_FALSE(fs::exists(folder.setup_file("display.cfg.tmp")));
    std::ifstream in(folder.setup_file(kDisplaySetupFile));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "persistence=1\naveraging=16\n");

    const struct {
        std::string text;
        DisplaySetup read;
    } cases[] = {
        {"persistence=infinite\naveraging=off", {8, 0}},
        {"# by hand\r\n averaging = 128 \r\npersistence = 0.2\r\n", {2, 128}},
        {"persistence=0.3\naveraging=3\n", {0, 0}},
        {"persistence=10\naveraging=512\n", {7, 0}},
        {"persistence=Infinite\naveraging=016\n", {0, 0}},
        {std::string("\x01\0\xff=\xfe", 5), {0, 0}},
        {"averaging=16\n" + std::string(2000, '#'), {0, 0}}, // far longer than the file is
    };
    for (const auto& c : cases) {
        std::ofstream(folder.setup_file(kDisplaySetupFile), std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(read_display_setup(folder), c.read) << c.text;
    }
    fs::remove_all(home);
}
