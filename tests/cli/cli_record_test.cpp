// SPDX-License-Identifier: MIT
// "record" and "convert": a set recorded from the simulator converts into one data file per
// record, and a recording killed with SIGKILL plays and converts every record that reached the disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/files/dat_file.h"
#include "core/recorder/recorder_set.h"

// Declared by hand so that posix_spawn can give the child the test's own environment.
extern char** environ;

#include "tests/cli/cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using orv::test::slurp;

class CliRecord : public orv::test::CliFixture {
protected:
    // stdout is thrown away. stderr goes to a file, which is copied into err only when the caller
    // asks for it.
    int run(const std::string& args, std::string* err = nullptr) const {
        const fs::path e = tmp_ / "stderr";
        const std::string cmd = cli_command() + args +
                                " >/dev/null 2>'" + e.string() + "'";
        const int status = std::system(cmd.c_str());
        if (err) *err = slurp(e);
        return orv::test::exit_code(status);
    }
    // Segment files are named by appending a number to this path, as in rec.orv0 and rec.orv1.
    std::string set() const { return (tmp_ / "rec.orv").string(); }
};

TEST_F(CliRecord, RecordsFramesAndConvertsEachRecordIntoADataFile) {
    std::string err;
    ASSERT_EQ(run("record --simulate --frames 105 --out '" + set() + "'", &err), 0) << err;
    orv::recorder::SetInfo info;
    ASSERT_EQ(orv::recorder::read_set_info(set(), info), orv::recorder::OpenStatus::Ok);
    EXPECT_EQ(info.total_frames, 105u);
    EXPECT_EQ(info.samples_per_frame, 6144u);
    // With 105 frames recorded, segment 1 must hold exactly five whole records.
    EXPECT_EQ(fs::file_size(set() + "1"), 5 * orv::recorder::record_bytes(6144));

    const fs::path out = tmp_ / "dat";
    ASSERT_EQ(run("convert '" + set() + "' --to-dat '" + out.string() + "'", &err), 0) << err;
    std::array<uint16_t, orv::files::kDatLoadBufferEntries> buffer{};
    // Converted files are numbered from 0: the first, the 100th and the last record are checked,
    // and 105.dat must not exist.
    for (int k : {0, 99, 104}) {
        const auto load = orv::files::read_dat_file((out / (std::to_string(k) + ".dat")).string(), buffer);
        ASSERT_EQ(load.status, orv::files::DatStatus::Ok) << k;
        EXPECT_EQ(load.entries, 6144u);
        EXPECT_EQ(load.settings.time_base, 7) << "the start-up time base";
    }
    EXPECT_FALSE(fs::exists(out / "105.dat"));
    // An unknown input extension is a usage error (exit 2), while a missing input file is a
    // failure (exit 1) that names the file.
    EXPECT_EQ(run("convert '" + (tmp_ / "x.txt").string() + "' --to-dat '" + out.string() + "'"), 2)
        << "no conversion for that extension";
    EXPECT_EQ(run("convert '" + (tmp_ / "none.orv").string() + "' --to-dat '" + out.string() + "'", &err), 1);
    EXPECT_NE(err.find("none.orv: no such file"), std::string::npos) << err;
}

// The CLI is spawned directly, not through a shell, so pid is the recorder itself and SIGKILL
// reaches it without any chance to finish the set. The million frames keep it recording until
// then.
TEST_F(CliRecord, AKilledRecordingPlaysEveryWholeRecord) {
    const std::string home = (tmp_ / "home").string(), out = set();
    std::vector<std::string> args = {exe_.string(), "--home", home, "record", "--simulate", "--frames", "1000000",
                                     "--out", out};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    const auto start = std::chrono::steady_clock::now();
    // Long enough for a segment change and a few header refreshes.
    const auto seg1 = out + "1";
    // It waits up to 30 s for segment 1 to appear, then 2.5 s longer, so writing is under way in a
    // later segment when the kill arrives.
    while (!fs::exists(seg1) && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // If segment 1 never appeared within the wait, the test stops here.
    ASSERT_TRUE(fs::exists(seg1));

    const std::size_t r = orv::recorder::record_bytes(6144);
    std::size_t written = 0;
    // Integer division counts only whole records in each segment, so a record cut short by the
    // kill is not counted.
    for (int i = 0; fs::exists(out + std::to_string(i)); ++i) written += fs::file_size(out + std::to_string(i)) / r;
    uint32_t counted = 0;
    {
        std::ifstream header(out, std::ios::binary);
        // The frame count stored in the header's first four bytes is read only to show it in the
        // failure message below.
        header.read(reinterpret_cast<char*>(&counted), 4);
    }
    orv::recorder::SetInfo info;
    ASSERT_EQ(orv::recorder::read_set_info(out, info), orv::recorder::OpenStatus::Ok);
    // read_set_info must report the whole records on disk, whatever count the header holds.
    EXPECT_EQ(info.total_frames, written) << counted << " counted in the header";
    orv::recorder::SetReader reader;
    reader.attach(out, info);
    std::array<uint16_t, orv::files::kDatLoadBufferEntries> buffer{};
    orv::files::DatSettings s;
    for (uint32_t k = 0; k < info.total_frames; ++k)
        ASSERT_EQ(reader.load(static_cast<int32_t>(k), buffer, s), orv::recorder::SetReader::LoadStatus::Ok) << k;
    const fs::path dat = tmp_ / "dat";
    std::string err;
    ASSERT_EQ(run("convert '" + out + "' --to-dat '" + dat.string() + "'", &err), 0) << err;
    // Conversion must produce exactly written files, numbered 0 to written - 1.
    EXPECT_TRUE(fs::exists(dat / (std::to_string(written - 1) + ".dat")));
    EXPECT_FALSE(fs::exists(dat / (std::to_string(written) + ".dat")));
}

} // namespace
