// SPDX-License-Identifier: MIT
// "measure": runs the built orv5800-cli on a data file; the readings follow the probe factors of
// the program folder's preferences, as the window's do after opening the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/files/dat_file.h"
#include "core/scope/setup_files.h"

#include "tests/cli/cli_fixture.h"

namespace {

// The volts of a read-out line such as "A: Vpp=4.000V" or "B: Vpp=800.0mV".
double volts_of(const std::string& line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return -1.0;
    const double v = std::strtod(line.c_str() + eq + 1, nullptr);
    return line.find("mV") != std::string::npos ? v / 1000.0 : v;
}

class CliMeasure : public orv::test::CliFixture {
protected:
    // The twelve lines of `measure` with probe codes `a` and `b` in the folder's preferences.
    std::vector<std::string> measure_with_probes(int16_t a, int16_t b) {
        orv::ScopeContext ctx;
        ctx.program_folder = orv::ProgramFolder(home());
        EXPECT_TRUE(orv::read_language_file(ctx).ok());
        EXPECT_TRUE(orv::load_setup_files(ctx).ok());
        ctx.user_prefs.probe_a = a;
        ctx.user_prefs.probe_b = b;
        EXPECT_TRUE(orv::save_user_prefs(ctx));
        const std::string cmd = cli_command() + "measure '" + (tmp_ / "frame.dat").string() + "'";
        std::vector<std::string> lines;
        std::unique_ptr<FILE, int (*)(FILE*)> out(::popen(cmd.c_str(), "r"), ::pclose);
        char buf[128];
        while (out && std::fgets(buf, sizeof buf, out.get())) {
            std::string line(buf);
            if (!line.empty() && line.back() == '\n') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(CliMeasure, ReadingsFollowTheProbeOfEachChannel) {
    // A a square wave of 100 counts, B a flat line one division below the centre, at 1 V/div.
    std::vector<uint16_t> samples(6144);
    for (std::size_t i = 0; i < 3072; ++i) {
        samples[2 * i] = (i / 100) % 2 ? 77 : 177;
        samples[2 * i + 1] = 152;
    }
    orv::files::DatSettings settings;
    settings.time_base = 7;
    settings.a_volt_div = 4;
    settings.b_volt_div = 4;
    ASSERT_EQ(orv::files::write_dat_file((tmp_ / "frame.dat").string(), samples, settings), orv::files::DatStatus::Ok);

    const std::vector<std::string> plain = measure_with_probes(0, 0);
    ASSERT_EQ(plain.size(), 12u);
    ASSERT_GT(volts_of(plain[4]), 1.0) << plain[4];
    const struct {
        int16_t a, b;
        double fa, fb;
    } cases[] = {{1, 0, 10.0, 1.0}, {2, 1, 100.0, 10.0}};
    for (const auto& c : cases) {
        const std::vector<std::string> lines = measure_with_probes(c.a, c.b);
        ASSERT_EQ(lines.size(), 12u);
        // Within the rounding of the plain text (three decimals), scaled.
        EXPECT_NEAR(volts_of(lines[4]), c.fa * volts_of(plain[4]), c.fa * 0.0005) << lines[4]; // A: Vpp
        EXPECT_NEAR(volts_of(lines[9]), c.fb * volts_of(plain[9]), c.fb * 0.0005) << lines[9]; // B: Vmin
        EXPECT_EQ(lines[5], plain[5]) << "the frequency does not scale";
    }
}

} // namespace
