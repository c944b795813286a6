// SPDX-License-Identifier: MIT
// The logic analyser from the command line: a capture from the simulator saved as .gda, its
// bytes decoded from the trigger, and its VCD read by an independent decoder (sigrok-cli).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/cli/cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using orv::test::slurp;

class CliLogic : public orv::test::CliFixture {
protected:
    // Runs a shell command line; its standard output in *out.
    static int shell(const std::string& cmd, std::string* out) {
        std::FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        std::size_t n;
        out->clear();
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
        const int status = ::pclose(p);
        return orv::test::exit_code(status);
    }
    int cli(const std::string& args, std::string* out) const {
        return shell(cli_command() + args, out);
    }
    std::string path(const char* name) const { return (tmp_ / name).string(); }
};

} // namespace

TEST_F(CliLogic, UartCaptureConvertsToAVcdThatSigrokDecodes) {
    std::string out;
    ASSERT_EQ(cli("capture --simulate --logic --rate 9 --sim-logic-b uart:9600:Hello --out " + path("uart"), &out), 0)
        << out;
    ASSERT_TRUE(fs::exists(path("uart.gda"))) << "the default extension";
    EXPECT_EQ(fs::file_size(path("uart.gda")), 48u + 4u * 6144 / 2) << "a full frame: 24576 samples a channel";
    ASSERT_EQ(cli("convert " + path("uart.gda") + " --to-vcd " + path("uart.vcd"), &out), 0) << out;

    if (shell("command -v sigrok-cli", &out) != 0) GTEST_SKIP() << "sigrok-cli is not installed";
    ASSERT_EQ(shell("sigrok-cli -I vcd -i '" + path("uart.vcd") + "' -P uart:rx=B:baudrate=9600 -A uart=rx-data", &out),
              0)
        << out;
    // 100KS/S for 245 ms: the text repeats, and sigrok finds it whole at the right baud rate.
    std::string bytes;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("uart-1: ", 0) == 0) bytes += line.substr(8) + " ";
    EXPECT_NE(bytes.find("48 65 6C 6C 6F 48 65 6C 6C 6F"), std::string::npos) << bytes;
}

TEST_F(CliLogic, TriggerByteCaptureDecodesFromTheTrigger) {
    std::string out;
    // A counter, one bit a sample at 1MS/S: the trigger byte 0x2A sits at the trigger point.
    ASSERT_EQ(cli("capture --simulate --logic --rate 6 --trigger-byte 00101010 --sim-logic-a counter:1000000 --out " +
                      path("count.gda"),
                  &out),
              0)
        << out;
    ASSERT_EQ(cli("decode " + path("count.gda") + " --from-trigger", &out), 0) << out;
    EXPECT_EQ(out.rfind("A: 2A ", 0), 0u) << out.substr(0, 200);
    ASSERT_EQ(cli("decode " + path("count.gda") + " --bin --from-trigger", &out), 0) << out;
    EXPECT_EQ(out.rfind("A: 00101010 ", 0), 0u) << out.substr(0, 200);
    ASSERT_EQ(cli("decode " + path("count.gda"), &out), 0) << out;
    EXPECT_EQ(out.size(), 2 + 3 * 3072 + 1 + 2 + 3 * 3072 + 1) << "every byte of both channels";
}

TEST_F(CliLogic, BadFilesAndArguments) {
    std::string out;
    {
        std::ofstream bad(path("bad.gda"), std::ios::binary);
        bad << std::string(47, '\0');
    }
    EXPECT_EQ(cli("decode " + path("bad.gda"), &out), 1);
    EXPECT_NE(out.find("Logic Scope File Format Error."), std::string::npos) << out;
    EXPECT_EQ(cli("convert " + path("bad.gda") + " --to-vcd " + path("bad.vcd"), &out), 1);
    EXPECT_NE(out.find("Logic Scope File Format Error."), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(path("bad.vcd")));
    EXPECT_NE(cli("capture --simulate --logic --rate 15 --out " + path("x.gda"), &out), 0);
    EXPECT_NE(cli("capture --simulate --logic --trigger-byte X1XXXXX2 --out " + path("x.gda"), &out), 0);
    EXPECT_NE(cli("capture --simulate --rate 3 --out " + path("x.dat"), &out), 0) << "--rate needs --logic";
}
