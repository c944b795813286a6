// SPDX-License-Identifier: MIT
// "autoset --simulate": the simulator's inputs (1 kHz, 3 V sine on A; 500 Hz, 1.5 V square on B)
// framed as the window's key frames them, and what was chosen printed one line each.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"

namespace {

namespace fs = std::filesystem;

class CliAutoset : public orv::test::CliFixture {};

// The frequency of a channel's line ("A: 1V/div, periodic 999.667 Hz, ..."), in hertz; 0 without one.
double frequency_of(const std::string& line) {
    const std::string key = "periodic ";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return 0;
    std::size_t used = 0;
    const double value = std::stod(line.substr(at + key.size()), &used);
    const std::string unit = line.substr(at + key.size() + used + 1, 3);
    return value * (unit == "MHz" ? 1e6 : unit == "kHz" ? 1e3 : 1.0);
}

TEST_F(CliAutoset, PrintsTheRangesTimeBaseAndTrigger) {
    const fs::path out = tmp_ / "stdout", err = tmp_ / "stderr";
    const int status =
        std::system((cli_command() + "autoset --simulate >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
    ASSERT_EQ(orv::test::exit_code(status), 0) << orv::test::slurp(err);
    std::istringstream text(orv::test::slurp(out));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << text.str();
    EXPECT_EQ(lines[0].rfind("A: 1V/div, periodic ", 0), 0u) << lines[0];
    EXPECT_NEAR(frequency_of(lines[0]), 1000, 10) << lines[0];
    EXPECT_EQ(lines[1].rfind("B: 500mV/div, periodic ", 0), 0u) << lines[1];
    EXPECT_NEAR(frequency_of(lines[1]), 500, 5) << lines[1];
    // 2 or 5 periods of 1 kHz: both ends of the span, the measurement decides.
    EXPECT_TRUE(lines[2] == "time base: 200uS/Div" || lines[2] == "time base: 500uS/Div") << lines[2];
    EXPECT_EQ(lines[3].rfind("trigger: A, rising, ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find("mV, Auto"), std::string::npos) << "a level near 0 V: " << lines[3];
}

} // namespace
