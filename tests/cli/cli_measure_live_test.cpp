// SPDX-License-Identifier: MIT
// "measure" on the simulated instrument: the statistics lines parsed, the CSV log read back by
// Python's csv module (measure_log_check.py), and a log killed with SIGKILL, whose lines reach
// the file one by one.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_fixture.h"

#ifndef ORV_SOURCE_DIR
#define ORV_SOURCE_DIR "."
#endif

// Passed to posix_spawn so the child gets the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orv::test::slurp;

// One statistics line: five figures and the count n.
struct Figures {
    double current, min, max, mean, sigma;
    long n;
};

class CliMeasureLive : public orv::test::CliFixture {
protected:
    // The standard output of `measure ARGS`, under a locale with a decimal comma.
    std::string run_measure(const std::string& args, int* code) const {
        // The locale has a decimal comma, yet the parsing below uses the stream's default C
        // locale, so the CLI's statistics must use decimal points whatever LC_ALL says.
        const std::string cmd = "LC_ALL=de_DE.UTF-8 " + cli_command() + "measure " + args;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
        std::string out;
        char buf[256];
        while (pipe && std::fgets(buf, sizeof buf, pipe.get())) out += buf;
        *code = orv::test::exit_code(::pclose(pipe.release()));
        return out;
    }
    // measure_log_check.py on `log`: its verdict, with the reason in *why.
    bool python_accepts(const fs::path& log, const std::string& header, const std::string& options,
                        std::string* why) const {
        // The script's stderr lands in check.err and is returned as the reason.
        const fs::path err = tmp_ / "check.err";
        const std::string cmd = "python3 '" + std::string(ORV_SOURCE_DIR) + "/tests/cli/measure_log_check.py' '" +
                                log.string() + "' '" + header + "' " + options + " >/dev/null 2>'" + err.string() + "'";
        const bool ok = orv::test::exit_code(std::system(cmd.c_str())) == 0;
        *why = slurp(err);
        return ok;
    }
};

TEST_F(CliMeasureLive, StatisticsLinesOfTheSimulatedSignals) {
    // The simulator's A: a 1 kHz sine of 3 V peak; B: a 500 Hz square of 1.5 V. A at 1 V/div.
    int code = -1;
    const std::string out =
        run_measure("--simulate --volts-a 4 --stats --frames 15 --items A:VPP,a:freq,B:DUTY,B:PWIDTH", &code);
    ASSERT_EQ(code, 0) << out;
    std::istringstream in(out);
    std::string heading;
    std::getline(in, heading);
    EXPECT_EQ(heading, "item current min max mean sigma n");
    std::map<std::string, Figures> items;
    std::vector<std::string> order;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        Figures f{};
        // A comma in a number would stop the parse of that double, leaving the stream failed or
        // not at its end.
        fields >> name >> f.current >> f.min >> f.max >> f.mean >> f.sigma >> f.n;
        ASSERT_TRUE(fields && fields.eof()) << "not seven fields with decimal points: " << line;
        EXPECT_LE(f.min, f.mean) << line;
        EXPECT_LE(f.mean, f.max) << line;
        EXPECT_GE(f.sigma, 0.0) << line;
        items[name] = f;
        order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A:VPP", "A:FREQ", "B:DUTY", "B:PWIDTH"}));
    EXPECT_EQ(items["A:VPP"].n, 15);
    // A 3 V peak sine is 6 V peak to peak; 0.12 is 2 %.
    EXPECT_NEAR(items["A:VPP"].mean, 6.0, 0.12);
    EXPECT_NEAR(items["A:FREQ"].mean, 1000.0, 10.0);
    EXPECT_NEAR(items["B:DUTY"].mean, 50.0, 1.0);
    // A 500 Hz square at 50 % duty is high for 1 ms.
    EXPECT_NEAR(items["B:PWIDTH"].mean, 1e-3, 2e-5);
}

TEST_F(CliMeasureLive, LogsReadBackWithPythonsCsvModule) {
    struct Case {
        const char* name;
        const char* args;
        const char* header;
        const char* check;
    };
    const Case cases[] = {
        {"every frame", "--frames 12 --items A:VPP,B:FREQ,B:DUTY", "time,A:VPP (V),B:FREQ (Hz),B:DUTY (%)",
         "--min-rows 12"},
        {"per interval", "--interval 0.2s --duration 1.3s --items A:VRMS,B:PERIOD",
         "time,frames,A:VRMS mean (V),A:VRMS min (V),A:VRMS max (V),B:PERIOD mean (s),B:PERIOD min (s),"
         "B:PERIOD max (s)",
         "--interval 0.2 --min-rows 5"},
    };
    for (const Case& c : cases) {
        const fs::path log = tmp_ / "log.csv";
        int code = -1;
        run_measure("--simulate --log '" + log.string() + "' " + c.args, &code);
        ASSERT_EQ(code, 0) << c.name;
        std::string why;
        EXPECT_TRUE(python_accepts(log, c.header, c.check, &why)) << c.name << ": " << why;
        const std::string text = slurp(log);
        // The log header holds the channel settings as comment lines.
        EXPECT_NE(text.find("\n# A: "), std::string::npos) << c.name << ": the settings in the header\n" << text;
    }
}

TEST_F(CliMeasureLive, AKilledLogKeepsEveryLineButTheLast) {
    const fs::path log = tmp_ / "killed.csv";
    const std::string exe = exe_.string(), home_dir = home().string(), out = log.string();
    // The CLI is spawned directly, not through a shell, so pid is the CLI itself and SIGKILL
    // reaches it.
    std::vector<std::string> args{exe, "--home", home_dir, "measure", "--simulate", "--log", out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdout and stderr go to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Watch the file grow: each look finds whole lines only, as each is flushed when complete.
    const auto lines_of = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    int looks = 0, cut_off = 0;
    long seen = 0;
    const auto end = std::chrono::steady_clock::now() + 15s;
    // Four header lines and 25 data lines, or 15 s, whichever comes first.
    while (seen < 4 + 25 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(15ms);
        const std::string text = slurp(log);
        // The log may not exist yet; slurp then gives an empty text.
        if (text.empty()) continue;
        ++looks;
        // A look whose text does not end in a newline caught a line while it was being written.
        cut_off += text.back() != '\n';
        seen = lines_of(text);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(seen, 4 + 25) << "the header and 25 frames within 15 s";
    // Up to one look in ten may end inside a line.
    EXPECT_LE(cut_off, looks / 10) << cut_off << " of " << looks << " looks ended inside a line";
    // Killing the CLI must not lose lines that were already seen in the file.
    EXPECT_GE(lines_of(slurp(log)), seen);
    // "time" and then nine items for each channel, 19 columns in all.
    std::string header = "time";
    for (const char* ch : {"A:", "B:"})
        for (const char* item : {"VAVG (V)", "VRMS (V)", "VMAX (V)", "VMIN (V)", "VPP (V)", "FREQ (Hz)", "PERIOD (s)",
                                 "PWIDTH (s)", "DUTY (%)"})
            header += std::string(",") + ch + item;
    std::string why;
    EXPECT_TRUE(python_accepts(log, header, "--killed --min-rows 25", &why)) << why;
}

} // namespace
