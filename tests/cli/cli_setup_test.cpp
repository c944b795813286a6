// SPDX-License-Identifier: MIT
// Runs the built orv5800-cli from the program folder against temporary setup folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "tests/cli/cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using orv::test::slurp;

struct CliRun {
    int exit_code;
    std::string out;
    std::string err;
};

class Cli : public orv::test::CliFixture {
protected:
    // The fixture is built without a setup folder, so each test copies the shipped one where it
    // needs it.
    Cli() : CliFixture(/*with_setup=*/false) {}

    CliRun run(const std::string& args) const {
        const auto out = tmp_ / "stdout", err = tmp_ / "stderr";
        // exe_ runs with exactly the given arguments, so each test passes --home itself.
        const std::string cmd = "'" + exe_.string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        return {orv::test::exit_code(status), slurp(out), slurp(err)};
    }
};

TEST_F(Cli, Version) {
    const CliRun r = run("--version");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "orv5800-cli 2.10\n");
}

TEST_F(Cli, SetupShowDecodesTheShippedFolder) {
    fs::copy(program_dir_ / "setup", tmp_ / "home" / "setup", fs::copy_options::recursive);
    // uadj.vit = 1.1 must show up in the derived scale.
    const double gain = 1.1;
    // The 8 raw bytes of the double 1.1 are written in host byte order as the whole of uadj.vit.
    std::ofstream(tmp_ / "home" / "setup" / "uadj.vit", std::ios::binary).write(reinterpret_cast<const char*>(&gain), 8);

    const CliRun r = run("--home '" + (tmp_ / "home").string() + "' setup show");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // 22.727273 is 25 / 1.1, so the gain from uadj.vit divides the counts per division.
    EXPECT_NE(r.out.find("counts_per_div                 22.727273\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("volts_scale                    1.100000\n"), std::string::npos);
    // The default item list holds twelve entries, numbered 0 to 11.
    EXPECT_NE(r.out.find("measure_item                   0 1 2 3 4 5 6 7 8 9 10 11\n"), std::string::npos);
    EXPECT_NE(r.out.find("logic_cursor_info_colour"), std::string::npos);
}

TEST_F(Cli, MissingSetupFileFailsWithItsNameAndTheSystemMessage) {
    fs::copy(program_dir_ / "setup", tmp_ / "home" / "setup", fs::copy_options::recursive);
    fs::remove(tmp_ / "home" / "setup" / "usp.vit");
    const CliRun r = run("--home '" + (tmp_ / "home").string() + "' setup show");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind("orv5800-cli setup: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usp.vit: Can't Open Setup File!\n"), std::string::npos) << r.err;
    // On this failure, stdout must stay empty, with no partial listing printed before the error.
    EXPECT_TRUE(r.out.empty());
}

TEST_F(Cli, UnknownCommandIsAUsageError) {
    EXPECT_EQ(run("frobnicate").exit_code, 2);
    // --home with no folder after it is a usage error, the same exit code as an unknown command.
    EXPECT_EQ(run("--home").exit_code, 2);
}

} // namespace

// A tick commits several frames at 1 ms/div; every one counted is written, so N asked is N files.
TEST_F(Cli, CaptureWritesEveryFrameItCounts) {
    const fs::path out = tmp_ / "frames";
    fs::create_directories(out);
    // %d in the output name is replaced by the frame number, and the checks below expect f1 to
    // f60, numbered from 1.
    const CliRun r = run("--home '" + (tmp_ / "home").string() + "' capture --simulate --frames 60 --timeout 60 --out '" +
                         (out / "f%d.dat").string() + "'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    int files = 0;
    for (const auto& e : fs::directory_iterator(out)) {
        ++files;
        // Every file in the folder must be a complete frame of the same size.
        EXPECT_EQ(fs::file_size(e.path()), 12298u) << e.path();
    }
    // The count must be exactly 60: each frame counted is written once, with none missing and none
    // extra.
    EXPECT_EQ(files, 60);
    EXPECT_TRUE(fs::exists(out / "f1.dat"));
    EXPECT_TRUE(fs::exists(out / "f60.dat"));
}
