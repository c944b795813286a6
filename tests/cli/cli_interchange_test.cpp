// SPDX-License-Identifier: MIT
// Captures converted for other programs: sigrok-cli (Debian) reads our sigrok sessions with the
// rate, the channels and the samples of our CSV files, which Python's csv module reads; a
// standard real-time record becomes one file, any other set one file per record. A mask made from
// a data file passes the clean simulated signal and saves each frame the glitches fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/dat_file.h"
#include "core/files/sigrok_session.h"
#include "core/files/text_export.h"
#include "core/recorder/recorder_set.h"
#include "tests/cli/cli_fixture.h"

#ifndef ORV_SOURCE_DIR
// Without a definition the check script is looked up relative to the working directory.
#define ORV_SOURCE_DIR "."
#endif

namespace {

namespace fs = std::filesystem;

class CliInterchange : public orv::test::CliFixture {
protected:
    // Stderr is merged into stdout so *out holds both; returns the exit code, or -1 when popen
    // fails or the shell did not exit normally.
    static int shell(const std::string& cmd, std::string* out) {
        std::FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        std::size_t n;
        out->clear();
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
        return orv::test::exit_code(::pclose(p));
    }
    int cli(const std::string& args, std::string* out) const { return shell(cli_command() + args, out); }
    std::string path(const std::string& name) const { return (tmp_ / name).string(); }
    // command -v exits 0 only when sigrok-cli is found on PATH.
    static bool have_sigrok() {
        std::string out;
        return shell("command -v sigrok-cli", &out) == 0;
    }
    // Our CSV against sigrok-cli's rows of our session, by Python's csv module.
    void expect_same_samples(const std::string& csv, const std::string& sr, double tolerance) const {
        std::string out;
        // sigrok-cli turns our session into CSV rows in sigrok.txt, and the Python script compares
        // them with our own CSV within the tolerance, given in volts; 0 asks for an exact match.
        ASSERT_EQ(shell("sigrok-cli -i '" + sr + "' -O csv > '" + path("sigrok.txt") + "'", &out), 0) << out;
        EXPECT_EQ(shell("python3 '" ORV_SOURCE_DIR "/tests/cli/interchange_check.py' '" + csv + "' '" +
                            path("sigrok.txt") + "' " + std::to_string(tolerance),
                        &out),
                  0)
            << out;
    }
};

} // namespace

TEST_F(CliInterchange, AnalogCaptureOpensInSigrokWithOurVolts) {
    std::string out;
    // The conversions run before the sigrok-cli check, so the convert commands are tested even
    // where it is missing.
    ASSERT_EQ(cli("capture --simulate --timebase 8 --volts-a 4 --volts-b 3 --out " + path("a.dat"), &out), 0) << out;
    ASSERT_EQ(cli("convert " + path("a.dat") + " --to-sr " + path("a.sr"), &out), 0) << out;
    ASSERT_EQ(cli("convert " + path("a.dat") + " --to-csv " + path("a.csv"), &out), 0) << out;
    if (!have_sigrok()) GTEST_SKIP() << "sigrok-cli is not installed";
    ASSERT_EQ(shell("sigrok-cli -i '" + path("a.sr") + "' --show", &out), 0) << out;
    // 2 ms/div: 2500 samples over 20 ms.
    EXPECT_NE(out.find("Samplerate: 125000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("- A: analog\n- B: analog\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Analog sample count: 3072\n"), std::string::npos) << out;
    // One code of channel B's 0.5 V/div.
    expect_same_samples(path("a.csv"), path("a.sr"), 0.5 / 25);
}

TEST_F(CliInterchange, LogicCaptureOpensInSigrokWithOurBits) {
    std::string out;
    ASSERT_EQ(cli("capture --simulate --logic --rate 3 --sim-logic-a clock:1000000 --sim-logic-b uart:115200:Hi --out " +
                      path("l.gda"),
                  &out),
              0)
        << out;
    ASSERT_EQ(cli("convert " + path("l.gda") + " --to-sr " + path("l.sr"), &out), 0) << out;
    ASSERT_EQ(cli("convert " + path("l.gda") + " --to-csv " + path("l.csv"), &out), 0) << out;
    if (!have_sigrok()) GTEST_SKIP() << "sigrok-cli is not installed";
    ASSERT_EQ(shell("sigrok-cli -i '" + path("l.sr") + "' --show", &out), 0) << out;
    EXPECT_NE(out.find("Samplerate: 10000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("- A: logic\n- B: logic\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Logic sample count: 24576\n"), std::string::npos) << out;
    // Logic bits have no scaling, so the tolerance is zero.
    expect_same_samples(path("l.csv"), path("l.sr"), 0);
}

TEST_F(CliInterchange, RecorderSetsBecomeOneFilePerRecordOrOneContiguousRecord) {
    std::string out;
    ASSERT_EQ(cli("record --simulate --frames 3 --out " + path("r.orv"), &out), 0) << out;
    // A recorder set that is not a standard real-time record becomes a folder with one session per
    // record, named by index: three frames give 0.sr to 2.sr and no 3.sr.
    ASSERT_EQ(cli("convert " + path("r.orv") + " --to-sr " + path("each"), &out), 0) << out;
    for (const char* name : {"0.sr", "1.sr", "2.sr"}) {
        const auto r = orv::files::read_sigrok_session(path("each/") + name);
        ASSERT_TRUE(r.ok) << name << ": " << r.message;
        EXPECT_EQ(r.capture.samples(), 3072u) << name;
    }
    EXPECT_FALSE(fs::exists(path("each/3.sr")));

    // A standard real-time record: 5000-entry frames at 2 ms/div, each at its own level.
    {
        orv::recorder::Recorder rec;
        ASSERT_EQ(rec.create(path("std.orv")), orv::recorder::Recorder::CreateStatus::Ok);
        for (uint16_t level : {100, 110, 120}) {
            // Each frame holds one constant level, so within a record the first and last converted
            // samples must be equal, and the record joins show as steps.
            std::vector<uint16_t> frame(5000, level);
            ASSERT_EQ(rec.append(frame.data(), 5000, 5000, {8, 4, 4, 0, 0}),
                      orv::recorder::Recorder::AppendStatus::Written);
        }
        ASSERT_TRUE(rec.close());
    }
    ASSERT_EQ(cli("convert " + path("std.orv") + " --to-sr " + path("std.sr"), &out), 0) << out;
    const auto r = orv::files::read_sigrok_session(path("std.sr"));
    ASSERT_TRUE(r.ok) << r.message;
    // Three records of 2500 samples: 3 × 2500 = 7500.
    ASSERT_EQ(r.capture.samples(), 7500u) << "the records follow each other";
    const std::vector<float>& a = r.capture.analog[0];
    // Indices 2499/2500 and 4999/5000 are the two joins between records.
    EXPECT_EQ(a[0], a[2499]);
    EXPECT_GT(a[2499], a[2500]) << "the next record, ten codes lower in volts";
    EXPECT_EQ(a[2500], a[4999]);
    EXPECT_GT(a[4999], a[5000]);
    ASSERT_EQ(cli("convert " + path("std.orv") + " --to-csv " + path("std.csv"), &out), 0) << out;
    // The CSV keeps all records in one file and states their count in a comment line.
    EXPECT_EQ(orv::test::slurp(path("std.csv")).find("# records: 3\n") != std::string::npos, true);
}

TEST_F(CliInterchange, MaskFromADataFileCountsAndSavesTheGlitchedFrames) {
    std::string out;
    // Shared by the reference capture and both mask runs, so the mask fits the signal it is tested
    // on.
    const std::string settings = " --simulate --timebase 7 --volts-a 4 --sim-signal-a sine:1000:3 ";
    ASSERT_EQ(cli("capture" + settings + "--out " + path("ref.dat"), &out), 0) << out;
    ASSERT_EQ(cli("mask --make-from " + path("ref.dat") + " --tolerance 0.02,0.2 --out " + path("m.mask"), &out), 0)
        << out;
    ASSERT_EQ(cli("mask" + settings + "--mask " + path("m.mask") + " --frames 100", &out), 0) << out;
    EXPECT_NE(out.find("100 frames: 100 passed, 0 failed (0.000 %)"), std::string::npos) << out;

    // Exit code 1 when any frame fails the mask.
    ASSERT_EQ(cli("mask" + settings + "--sim-glitch-every 25 --mask " + path("m.mask") + " --frames 100 --save-failures " +
                      path("fails"),
                  &out),
              1)
        << out;
    unsigned passed = 0, failed = 0;
    // sscanf returns 2 only when the output starts with the summary and both counts parse.
    ASSERT_EQ(std::sscanf(out.c_str(), "100 frames: %u passed, %u failed", &passed, &failed), 2) << out;
    EXPECT_GT(failed, 10u) << out;
    unsigned saved = 0;
    for (const auto& entry : fs::directory_iterator(path("fails"))) {
        // Only the first load.entries entries are data; the rest stay zero.
        std::array<uint16_t, orv::files::kDatLoadBufferEntries> buffer{};
        const auto load = orv::files::read_dat_file(entry.path().string(), buffer);
        ASSERT_EQ(load.status, orv::files::DatStatus::Ok) << entry.path();
        // The glitch doubles the 3 V crest: clipped far beyond the clean crest's code 52.
        EXPECT_LT(*std::min_element(buffer.begin(), buffer.begin() + load.entries), 30) << entry.path();
        ++saved;
    }
    // Each failing frame is saved as its own file.
    EXPECT_EQ(saved, failed);

    // A damaged mask is refused before anything runs.
    orv::files::write_text_file(path("bad.mask"), "mask 1\nchannel A\nsamples 3\n");
    EXPECT_EQ(cli("mask" + settings + "--mask " + path("bad.mask") + " --frames 1", &out), 1);
    EXPECT_NE(out.find("bad.mask: not a mask file: line 3: channel, sample rate and trigger sample come before"),
              std::string::npos)
        << out;
}
