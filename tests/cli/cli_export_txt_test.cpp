// SPDX-License-Identifier: MIT
// "export-txt": runs the built orv5800-cli on a data file and reads the text it writes, in the
// C locale and in a decimal-comma locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "core/calibration/calibration_data.h"
#include "core/files/dat_file.h"
#include "core/files/text_export.h"
#include "core/scope/setup_files.h"

#include "tests/cli/cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using orv::test::slurp;

// Splits on CR LF only, so a lone LF stays inside a line; a text ending in CR LF gives an empty
// last element, e.g. "a\r\nb\r\n" gives {"a", "b", ""}, which is why the line count below adds one
// for the empty tail.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
        out.push_back(text.substr(start, p - start));
    out.push_back(text.substr(start));
    return out;
}

// std::system returns 0 only when grep matched; -i and -x accept the whole locale name in any
// case, with or without the hyphen in "utf-8".
bool has_comma_locale() { return std::system("locale -a 2>/dev/null | grep -qix 'de_DE.utf-\\?8'") == 0; }

class CliExportTxt : public orv::test::CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        // A skipped base SetUp (no ORV_PROGRAM_DIR or no built CLI) leaves no scratch folder, so
        // nothing below may run.
        if (IsSkipped()) return;

        // 1 V/div on A, 0.5 V/div on B with B moved 10 counts; an odd entry count, as a roll
        // frame still filling may leave (the reader wants at least 20 entries).
        samples_ = {127, 127, 102, 152, 152, 77, 128, 117};
        // Pads to 41 entries: twenty whole A/B pairs and one entry without a partner, which the
        // test expects to find no line for.
        samples_.resize(41, 140);
        orv::files::DatSettings settings;
        settings.time_base = 12;
        settings.a_volt_div = 4;
        settings.b_volt_div = 3;
        settings.b_position = 10;
        // The shipped calibration sets the counts per division.
        ctx_.program_folder = orv::ProgramFolder(tmp_ / "home");
        ASSERT_TRUE(orv::read_language_file(ctx_).ok());
        ASSERT_TRUE(orv::load_setup_files(ctx_).ok());
        ASSERT_EQ(orv::files::write_dat_file((tmp_ / "frame.dat").string(), samples_, settings),
                  orv::files::DatStatus::Ok);
    }

    // env is put before the command as shell variable assignments, e.g. "LC_ALL=C.UTF-8"; stdout
    // is discarded and stderr kept in tmp_/stderr so a failing assert can print it; returns the
    // exit code, or -1 if the CLI did not exit normally.
    int run(const std::string& env, const std::string& args) const {
        const std::string cmd = env + " " + cli_command() + "export-txt " + args + " >/dev/null 2>'" + (tmp_ / "stderr").string() + "'";
        const int status = std::system(cmd.c_str());
        return orv::test::exit_code(status);
    }
    std::string in() const { return "'" + (tmp_ / "frame.dat").string() + "'"; }
    std::string out() const { return "'" + (tmp_ / "out.txt").string() + "'"; }

    // "A\tB" of pair i as the window writes it, with `dp` as separator.
    std::string pair_line(std::size_t i, char dp) const {
        std::string line;
        // Pair i is samples 2i (A: position 0, 1.0 V/div) and 2i+1 (B: position 10, 0.5 V/div),
        // matching the settings written in SetUp.
        orv::files::append_volts(line, orv::calibration::raw_to_volts(samples_[2 * i], 0, 1.0, ctx_.counts_per_div), dp);
        line += '\t';
        orv::files::append_volts(line, orv::calibration::raw_to_volts(samples_[2 * i + 1], 10, 0.5, ctx_.counts_per_div),
                                 dp);
        return line;
    }

    std::vector<uint16_t> samples_;
    orv::ScopeContext ctx_;
};

TEST_F(CliExportTxt, WritesTheSnapshotScaledWithTheFileSettings) {
    ASSERT_EQ(run("LC_ALL=C.UTF-8", in() + " " + out()), 0) << slurp(tmp_ / "stderr");
    const std::string text = slurp(tmp_ / "out.txt");
    ASSERT_EQ(text.rfind("\r\n"), text.size() - 2) << "every data line ends in CR LF";
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 5u + 20u + 1u); // five heading items, twenty whole pairs, the empty tail
    EXPECT_EQ(lines[0], "Data From\tRTM5800");
    // rfind(x, 0) == 0 is a starts-with test; the date and time change from run to run, so only
    // their labels are fixed.
    EXPECT_EQ(lines[1].rfind("Date\t", 0), 0u);
    EXPECT_EQ(lines[2].rfind("Time\t", 0), 0u);
    EXPECT_EQ(std::count(lines[2].begin(), lines[2].end(), ':'), 2) << "the time has seconds: " << lines[2];
    EXPECT_EQ(lines[3], "Unit\tV");
    EXPECT_EQ(lines[4], "A\tB");
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(lines[5 + i], pair_line(i, '.')) << i;
    // The literal text holds only at 25 counts per division; lines[7] is pair 2, samples 102 and
    // 152.
    if (ctx_.counts_per_div == 25.0) {
        EXPECT_EQ(lines[7], "-1.000\t0.800");
    }
    // 0xEF is the first byte of a UTF-8 byte-order mark.
    EXPECT_EQ(text.find('\xEF'), std::string::npos) << "no byte-order mark";
}

// The separator follows the system locale (LC_ALL), not the interface language.
TEST_F(CliExportTxt, CommaLocaleWritesCommas) {
    ASSERT_TRUE(has_comma_locale()) << "de_DE.UTF-8 is not generated: run scripts/install-deps.sh";
    // Both runs write out.txt, so the point version is read before the comma run replaces it.
    ASSERT_EQ(run("LC_ALL=C.UTF-8", in() + " " + out()), 0);
    const std::vector<std::string> point = lines_of(slurp(tmp_ / "out.txt"));
    ASSERT_EQ(run("LC_ALL=de_DE.UTF-8", in() + " " + out()), 0) << slurp(tmp_ / "stderr");
    const std::vector<std::string> comma = lines_of(slurp(tmp_ / "out.txt"));
    ASSERT_EQ(comma.size(), point.size());
    // lines[6] is pair 1, samples 127 and 102.
    EXPECT_EQ(comma[6], pair_line(1, ','));
    // Starts at 5, past the heading, whose date and time differ between the runs.
    for (std::size_t i = 5; i < comma.size(); ++i) {
        std::string expected = point[i];
        std::replace(expected.begin(), expected.end(), '.', ',');
        EXPECT_EQ(comma[i], expected);
    }
    // The comma locale still writes points in the date.
    EXPECT_NE(comma[1].find('.'), std::string::npos) << "German short date: " << comma[1];
}

TEST_F(CliExportTxt, RejectsBadArgumentsAndFiles) {
    std::ofstream(tmp_ / "short.dat") << "too short";
    const struct {
        std::string args;
        int code;
    } cases[] = {
        {in(), 2},
        {in() + " " + out() + " --model 9", 2},
        {in() + " " + out() + " extra", 2},
        {"'" + (tmp_ / "missing.dat").string() + "' " + out(), 1},
        {"'" + (tmp_ / "short.dat").string() + "' " + out(), 1},
        {in() + " '" + (tmp_ / "no" / "such" / "dir.txt").string() + "'", 1},
    };
    // Codes 2 are usage errors (missing output, a bad --model, an extra argument), codes 1 are
    // input or output file errors; every case must leave no out.txt behind.
    for (const auto& c : cases) {
        EXPECT_EQ(run("", c.args), c.code) << c.args;
        EXPECT_FALSE(fs::exists(tmp_ / "out.txt")) << c.args;
    }
}

} // namespace
