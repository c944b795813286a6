// SPDX-License-Identifier: MIT
// The CLI as a script sees it: every command takes --help, every failure is one line naming the
// command (and the file, and why), and the exit code says what kind of failure it was.
#include "tests/cli/cli_fixture.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ORV_SOURCE_DIR
// Without ORV_SOURCE_DIR from the build, the completion file is looked for under packaging/
// relative to the folder the test runs in.
#define ORV_SOURCE_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using orv::test::slurp;

// One finished run of the CLI: its exit code and everything it wrote to stdout and to stderr, each
// read back from the file the shell redirected it to.
struct CliRun {
    int exit_code;
    std::string out, err;
};

class CliMisuse : public orv::test::CliFixture {
protected:
    // If the base SetUp skipped the test, nothing is created. Otherwise it prepares the failures
    // the cases need: a folder named folder.dat gives "is a folder", and the short files of plain
    // text give the format errors. The empty no_devices folder is handed to the CLI by run() as
    // its device folder.
    void SetUp() override {
        CliFixture::SetUp();
        if (IsSkipped()) return;
        fs::create_directories(tmp_ / "folder.dat");
        fs::create_directories(tmp_ / "no_devices");
        std::ofstream(tmp_ / "short.dat", std::ios::binary) << "not a frame";
        std::ofstream(tmp_ / "short.gda", std::ios::binary) << "not a frame";
    }
    // `args` with @ standing for the scratch folder; no instrument is attached.
    CliRun run(std::string args) const {
        // Each @ is replaced one at a time until none is left, so "measure @/none.dat" becomes
        // "measure <scratch>/none.dat".
        for (std::size_t at; (at = args.find('@')) != std::string::npos;) args.replace(at, 1, tmp_.string());
        const fs::path out = tmp_ / "stdout", err = tmp_ / "stderr";
        // The environment variable prefixes only this one command. The stdout and stderr files are
        // overwritten on each run, so a result never mixes two runs.
        const std::string cmd = "ORBLINK_DEVICE_DIR='" + (tmp_ / "no_devices").string() + "' " + cli_command() + args +
                                " >'" + out.string() + "' 2>'" + err.string() + "'";
        // std::system returns a wait status rather than the exit code, so it goes through
        // orv::test::exit_code before it is compared.
        const int status = std::system(cmd.c_str());
        return {orv::test::exit_code(status), slurp(out), slurp(err)};
    }
    // The command names of the top-level help.
    std::vector<std::string> verbs() const {
        // Only the lines between "commands:" and the next empty line are read. Each is taken as
        // two spaces of indent, then the name up to the next space: "  fft   Spectrum ..." gives
        // "fft". A line with no later space gives the rest of the line, because substr clamps the
        // npos length.
        std::istringstream help(run("--help").out);
        std::vector<std::string> names;
        bool listed = false;
        for (std::string line; std::getline(help, line);) {
            if (line == "commands:") listed = true;
            else if (listed && line.empty()) break;
            else if (listed) names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
        return names;
    }
};

// Each case is one command line with no instrument attached. The table expects exit 2 for argument
// mistakes, 1 when a file or device fails, and 3 for the capture timeout.
TEST_F(CliMisuse, ExitCodesAndFirstWords) {
    struct Case {
        const char* args;
        int exit_code;
        const char* starts;  // the first words on stderr
        const char* says;    // further on in the same line
    };
    // An empty says always passes, because find("") returns 0; those cases check only the exit
    // code and the opening words.
    const Case cases[] = {
        {"frobnicate", 2, "orv5800-cli: unknown command frobnicate", ""},
        {"--frobnicate", 2, "orv5800-cli: unknown option --frobnicate", ""},
        {"measure", 2, "orv5800-cli measure: ", "needs FILE.dat"},
        {"measure @/x.dat --model 9", 2, "orv5800-cli measure: ", "--model"},
        {"measure @/none.dat", 1, "orv5800-cli measure: ", "/none.dat: no such file"},
        {"measure @/folder.dat", 1, "orv5800-cli measure: ", "/folder.dat: is a folder"},
        {"measure @/short.dat", 1, "orv5800-cli measure: ", "/short.dat: not an oscilloscope data file"},
        {"measure --stats --frames 3", 2, "orv5800-cli measure: ", "either --simulate or --device"},
        {"measure --simulate", 2, "orv5800-cli measure: ", "either --stats or --log OUT.csv"},
        {"measure --simulate --stats", 2, "orv5800-cli measure: ", "--stats needs --frames N"},
        {"measure --simulate --stats --frames 3 --items A:VPP,C:VPP", 2, "orv5800-cli measure: ", "--items"},
        {"measure --simulate --log @/x.csv --interval 0s", 2, "orv5800-cli measure: ", "--interval needs a time"},
        {"measure --simulate --log @/x.csv --out @/y.dat", 2, "orv5800-cli measure: ", "--out"},
        {"measure --device 0 --stats --frames 3", 1, "orv5800-cli measure: ", "no device Dev0"},
        {"measure --simulate --log @/none/x.csv", 1, "orv5800-cli measure: ", "/none/x.csv: cannot be written"},
        {"render @/none.dat", 2, "orv5800-cli render: ", "needs FILE.dat and OUT"},
        {"render @/none.dat @/out.png", 1, "orv5800-cli render: ", "/none.dat: no such file"},
        {"export-txt @/short.dat @/out.txt", 1, "orv5800-cli export-txt: ", "/short.dat: not an oscilloscope"},
        {"export-txt @/none.dat @/out.txt --bogus", 2, "orv5800-cli export-txt: ", "unexpected argument --bogus"},
        {"fft", 2, "orv5800-cli fft: ", "needs one FILE.dat"},
        {"fft @/none.dat", 1, "orv5800-cli fft: ", "/none.dat: no such file"},
        {"fft @/short.dat", 1, "orv5800-cli fft: ", "/short.dat: not an oscilloscope data file"},
        {"decode", 2, "orv5800-cli decode: ", "needs FILE.gda"},
        {"decode @/none.gda", 1, "orv5800-cli decode: ", "/none.gda: no such file"},
        {"decode @/short.gda", 1, "orv5800-cli decode: ", "/short.gda: Logic Scope File Format Error."},
        {"convert @/none.orv", 2, "orv5800-cli convert: ", "needs IN"},
        {"convert @/none.orv --to-dat @/dat", 1, "orv5800-cli convert: ", "/none.orv: no such file"},
        {"convert @/none.gda --to-vcd @/out.vcd", 1, "orv5800-cli convert: ", "/none.gda: no such file"},
        {"convert @/short.gda --to-vcd @/out.vcd", 1, "orv5800-cli convert: ", "/short.gda: Logic Scope File Format"},
        {"convert @/x.txt --to-dat @/dat", 2, "orv5800-cli convert: ", "no conversion for"},
        {"capture --simulate", 2, "orv5800-cli capture: ", "--out is required"},
        {"capture --simulate --device 0 --out @/x.dat", 2, "orv5800-cli capture: ", "either --simulate or --device"},
        {"capture --device 0 --out @/x.dat", 1, "orv5800-cli capture: ", "no device Dev0"},
        {"capture --simulate --timeout 0 --out @/x.dat", 3, "orv5800-cli capture: ", "timeout"},
        {"record --simulate --frames 0 --out @/set.orv", 2, "orv5800-cli record: ", "--frames"},
        {"record --device 1 --frames 1 --out @/set.orv", 1, "orv5800-cli record: ", "no device"},
        {"calibrate --save", 2, "orv5800-cli calibrate: ", "either --simulate or --device"},
        {"calibrate --device 0", 1, "orv5800-cli calibrate: ", "no device Dev0"},
        {"serve --simulate --port 70000", 2, "orv5800-cli serve: ", "--port"},
        {"autoset --simulate --volts-a 3", 2, "orv5800-cli autoset: ", "unexpected argument --volts-a"},
        {"autoset --device 0", 1, "orv5800-cli autoset: ", "no device Dev0"},
        {"serve --device 0", 1, "orv5800-cli serve: ", "no device Dev0"},
        {"setup", 2, "orv5800-cli setup: ", "needs show"},
        {"setup show --bogus", 2, "orv5800-cli setup: ", "unknown argument --bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code);
        // rfind with position 0 only tries a match at the very start, so this is a prefix test on
        // stderr.
        EXPECT_EQ(r.err.rfind(c.starts, 0), 0u) << r.err;
        // The reason is looked for only in the first line, which holds the rule that the command
        // name and the reason share one line.
        const std::string first_line = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first_line.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(CliMisuse, EveryCommandTakesHelp) {
    const std::vector<std::string> names = verbs();
    // If the "commands:" heading were not found, the list would be empty and the loop below would
    // pass without testing anything; the lower bound catches that.
    ASSERT_GE(names.size(), 11u);
    for (const std::string& verb : names) {
        SCOPED_TRACE(verb);
        // After other arguments too, and without running anything.
        for (const std::string& args : {verb + " --help", verb + " --simulate -h"}) {
            const CliRun r = run(args);
            EXPECT_EQ(r.exit_code, 0) << r.err;
            EXPECT_TRUE(r.err.empty()) << r.err;
            EXPECT_NE(r.out.find("usage: orv5800-cli"), std::string::npos) << r.out;
            // The spaces on both sides make the usage text name this verb as a whole word, not as
            // part of a longer one.
            EXPECT_NE(r.out.find(" " + verb + " "), std::string::npos) << r.out;
        }
    }
}

// The summaries start in one column; the completion offers exactly the commands there are.
TEST_F(CliMisuse, HelpColumnsAndCompletionFollowTheCommands) {
    const CliRun r = run("--help");
    ASSERT_EQ(r.exit_code, 0);
    std::istringstream help(r.out);
    std::size_t column = 0;
    bool listed = false;
    for (std::string line; std::getline(help, line);) {
        if (line == "commands:") {
            listed = true;
            continue;
        }
        if (!listed || line.empty()) {
            if (listed) break;
            continue;
        }
        // find(' ', 2) ends the name and find_first_not_of skips the padding: in "  fft
        // Spectrum" the name ends at 5 and the summary starts at 12.
        const std::size_t summary = line.find_first_not_of(' ', line.find(' ', 2));
        // The first command line fixes the column, and every later line must start its summary
        // there.
        if (column == 0) column = summary;
        EXPECT_EQ(summary, column) << line;
    }
    // A column of 0 would mean no command line was seen at all.
    EXPECT_GT(column, 0u);

    const std::string completion = slurp(fs::path(ORV_SOURCE_DIR) / "packaging" / "orv5800-cli.bash-completion");
    // The word list is taken from between commands=" and the next double quote, then split on
    // whitespace.
    const std::string key = "commands=\"";
    const std::size_t from = completion.find(key);
    ASSERT_NE(from, std::string::npos) << "no completion file";
    const std::size_t to = completion.find('"', from + key.size());
    ASSERT_NE(to, std::string::npos);
    std::vector<std::string> offered;
    std::istringstream words(completion.substr(from + key.size(), to - from - key.size()));
    for (std::string w; words >> w;) offered.push_back(w);
    // The completion must list the same names as --help, in the same order.
    EXPECT_EQ(offered, verbs());
}

} // namespace
