// SPDX-License-Identifier: MIT
// The recorder file set, written and read back: segment layout, the header counts kept current,
// frames the set must not take, failed writes, and the reader's checks of what it is given. Then
// the player's paces, the player's own setup file and playback through the engine.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/recorder/playback.h"
#include "core/recorder/playback_setup.h"
#include "core/recorder/player.h"
#include "core/recorder/recorder_set.h"
#include "core/files/text_export.h"
#include "core/remote/command_layer.h"
#include "core/remote/engine_control.h"
#include "engine_fakes.h"

using namespace orv;
using namespace orv::recorder;
namespace fs = std::filesystem;

namespace {

class RecorderSetTest : public ::testing::Test {
protected:
    // A static counter plus the process id gives every fixture its own folder, even within one
    // run. Segment files are the header path with a decimal index appended, as seg() builds.
    RecorderSetTest() {
        static int counter = 0;
        dir = fs::temp_directory_path() / ("orv_recorder_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir);
        header = (dir / "trace.orv").string();
    }
    ~RecorderSetTest() override { fs::remove_all(dir); }

    // Frame k: every A entry k mod 256, every B entry 255 - that; a_position k - 100 marks it.
    static std::vector<Sample> frame(uint32_t k, uint32_t n = 6144) {
        // The A value k % 256 and the B value 255 - k % 256 let buffer[0] and buffer[n - 1]
        // identify the frame. Frame 260, for example, holds 4 and 251.
        std::vector<Sample> f(n);
        for (uint32_t i = 0; i < n; i += 2) {
            f[i] = static_cast<Sample>(k % 256);
            f[i + 1] = static_cast<Sample>(255 - k % 256);
        }
        return f;
    }
    static files::DatSettings mark(uint32_t k) {
        // Every field is fixed except a_position, and k - 100 is computed in int so small k goes
        // negative (k = 3 gives -97) rather than wrapping.
        return files::DatSettings{7, 3, 4, static_cast<int16_t>(static_cast<int>(k) - 100), -5};
    }
    void record(Recorder& r, uint32_t frames, uint32_t n = 6144) {
        for (uint32_t k = 0; k < frames; ++k) {
            const auto f = frame(k, n);
            // The ASSERT returns only from this helper, and the test then carries on with fewer
            // frames recorded.
            ASSERT_EQ(r.append(f.data(), n, n, mark(k)), Recorder::AppendStatus::Written) << k;
        }
    }
    // For example, seg(0) is "…/trace.orv0".
    std::string seg(int i) const { return header + std::to_string(i); }
    std::array<uint32_t, 2> header_counts() const {
        std::ifstream in(header, std::ios::binary);
        std::array<uint32_t, 2> c{};
        // The header begins with two uint32 values, the total frames and the samples per frame,
        // read here in host byte order.
        in.read(reinterpret_cast<char*>(c.data()), 8);
        return c;
    }

    fs::path dir;
    std::string header;
    std::array<uint16_t, files::kDatLoadBufferEntries> buffer{};
};

TEST_F(RecorderSetTest, TwoHundredFiftyFramesMakeThreeSegmentsAndPlayBackByPosition) {
    {
        Recorder r;
        ASSERT_EQ(r.create(header), Recorder::CreateStatus::Ok);
        record(r, 250);
        // Segments hold 100 records each: 250 frames fill segments 0 and 1, and segment 2 holds
        // 50.
        EXPECT_EQ(r.segment_index(), 2u);
        EXPECT_EQ(r.segment_frames(), 50u);
        ASSERT_TRUE(r.close());
    }
    // 12298 = 6144 samples * 2 bytes + a 10-byte trailer after the samples, where the settings of
    // the frame are kept.
    const std::size_t R = record_bytes(6144);
    EXPECT_EQ(R, 12298u);
    EXPECT_EQ(fs::file_size(seg(0)), 100 * R);
    EXPECT_EQ(fs::file_size(seg(1)), 100 * R);
    EXPECT_EQ(fs::file_size(seg(2)), 50 * R);
    EXPECT_FALSE(fs::exists(seg(3)));
    // The header has a fixed size of 100 bytes.
    ASSERT_EQ(fs::file_size(header), 100u);
    EXPECT_EQ(header_counts(), (std::array<uint32_t, 2>{250, 6144}));
    // The rest of the header: one space, the signature's text, zeros.
    std::ifstream in(header, std::ios::binary);
    std::string image(100, '\0');
    in.read(image.data(), 100);
    EXPECT_EQ(image.substr(8, 45), " KTRX-0917 ORV-5800 Recorder file vemlodrakis");
    // 8 count bytes + 45 text bytes + 47 zero bytes make the 100.
    EXPECT_EQ(image.substr(53), std::string(47, '\0'));

    SetInfo info;
    ASSERT_EQ(read_set_info(header, info), OpenStatus::Ok);
    SetReader reader;
    // attach lets the reader find position p in segment p / 100 at record p % 100: position 199 is
    // segment 1, record 99.
    reader.attach(header, info);
    // The positions lie on either side of each segment boundary, checking that the segment index
    // and record offset are worked out right.
    const std::pair<int32_t, int> cases[] = {{0, 0}, {99, 99}, {199, 199}, {200, 200}, {249, 249}};
    for (const auto& [position, k] : cases) {
        files::DatSettings s;
        ASSERT_EQ(reader.load(position, buffer, s), SetReader::LoadStatus::Ok) << position;
        EXPECT_EQ(s.a_position, k - 100) << position;
        EXPECT_EQ(buffer[0], k % 256) << position;
        EXPECT_EQ(buffer[6143], 255 - k % 256) << position;
        EXPECT_EQ(s.time_base, 7);
        EXPECT_EQ(s.b_position, -5);
    }
    files::DatSettings s;
    // A position past the last frame gives Reset, not an error.
    EXPECT_EQ(reader.load(250, buffer, s), SetReader::LoadStatus::Reset) << "past the set";

    // A new set of the same name takes the old segments away: a full old segment 1 would
    // otherwise extend the new set if it were killed just after filling its segment 0.
    Recorder again;
    // Creating again truncates segment 0 and deletes every later segment.
    ASSERT_EQ(again.create(header), Recorder::CreateStatus::Ok);
    EXPECT_EQ(fs::file_size(seg(0)), 0u);
    EXPECT_FALSE(fs::exists(seg(1)));
    EXPECT_FALSE(fs::exists(seg(2)));
}

TEST_F(RecorderSetTest, OnlyCompleteFramesOfTheFirstSizeAreRecorded) {
    Recorder r;
    ASSERT_EQ(r.create(header), Recorder::CreateStatus::Ok);
    const auto full = frame(1);
    // A roll trace that is still filling is not a frame.
    EXPECT_EQ(r.append(full.data(), 3000, 6144, mark(1)), Recorder::AppendStatus::Partial);
    EXPECT_EQ(r.append(full.data(), 0, 6144, mark(1)), Recorder::AppendStatus::Partial);
    EXPECT_EQ(r.total_frames(), 0u);
    EXPECT_EQ(r.append(full.data(), 6144, 6144, mark(1)), Recorder::AppendStatus::Written);
    // Across 10 / 11 the instrument switches to 5000-entry frames: the set keeps its first size.
    const auto roll = frame(2, 5000);
    // The first Written record fixes the frame size of the set. Frames of any other size are
    // OtherSize, not written, and counted in skipped_frames.
    EXPECT_EQ(r.append(roll.data(), 5000, 5000, mark(2)), Recorder::AppendStatus::OtherSize);
    EXPECT_EQ(r.append(roll.data(), 5000, 5000, mark(3)), Recorder::AppendStatus::OtherSize);
    EXPECT_EQ(r.append(full.data(), 6144, 6144, mark(4)), Recorder::AppendStatus::Written);
    EXPECT_EQ(r.skipped_frames(), 2u);
    ASSERT_TRUE(r.close());

    SetInfo info;
    ASSERT_EQ(read_set_info(header, info), OpenStatus::Ok);
    EXPECT_EQ(info.total_frames, 2u);
    EXPECT_EQ(info.samples_per_frame, 6144u) << "the size of the records, not of the last frame seen";
    SetReader reader;
    reader.attach(header, info);
    files::DatSettings s;
    ASSERT_EQ(reader.load(1, buffer, s), SetReader::LoadStatus::Ok);
    EXPECT_EQ(s.a_position, 4 - 100);
}

TEST_F(RecorderSetTest, HeaderCountsStayCurrentWhileRecording) {
    Recorder r;
    ASSERT_EQ(r.create(header), Recorder::CreateStatus::Ok);
    // With an hour-long interval, only the first record and each segment change rewrite the header
    // during this test.
    r.header_interval = std::chrono::hours(1);
    record(r, 1);
    // The first record fixes the frame size in the header at once.
    EXPECT_EQ(header_counts(), (std::array<uint32_t, 2>{1, 6144}));
    record(r, 149);
    // After 150 records, the header was last written when segment 1 began, at 100.
    EXPECT_EQ(header_counts(), (std::array<uint32_t, 2>{100, 6144})) << "written at the segment change";
    {
        // Killed now, the set plays every record on disk, not only the 100 counted.
        SetInfo info;
        ASSERT_EQ(read_set_info(header, info), OpenStatus::Ok);
        // read_set_info counts the whole records on disk rather than trusting the header's 100:
        // 100 in segment 0 and 50 in segment 1.
        EXPECT_EQ(info.total_frames, 150u);
        SetReader reader;
        reader.attach(header, info);
        files::DatSettings s;
        ASSERT_EQ(reader.load(149, buffer, s), SetReader::LoadStatus::Ok);
        // The second record() call starts k again at 0, so position 1 holds its frame 0 and
        // position 149 its frame 148.
        EXPECT_EQ(s.a_position, 148 - 100) << "frame 148 of the second call";
    }
    // refresh_header writes the current counts at once, whatever the interval.
    EXPECT_TRUE(r.refresh_header());
    EXPECT_EQ(header_counts(), (std::array<uint32_t, 2>{150, 6144})) << "the one-second timer catches up";
    // An interval of zero has always passed, so the next append rewrites the header.
    r.header_interval = std::chrono::seconds(0);
    record(r, 1);
    EXPECT_EQ(header_counts(), (std::array<uint32_t, 2>{151, 6144})) << "written when the interval has passed";

    // What a killed program leaves: the set as it is now plays every counted record.
    SetInfo info;
    ASSERT_EQ(read_set_info(header, info), OpenStatus::Ok);
    SetReader reader;
    reader.attach(header, info);
    files::DatSettings s;
    EXPECT_EQ(reader.load(150, buffer, s), SetReader::LoadStatus::Ok);
}

TEST_F(RecorderSetTest, AFailedWriteLeavesWholeRecordsOnly) {
    Recorder r;
    ASSERT_EQ(r.create(header), Recorder::CreateStatus::Ok);
    record(r, 2);
    const std::size_t R = record_bytes(6144);
    // The file-size limit lets the third record in only half way.
    struct rlimit old {};
    // The limit lets segment 0 grow to 2.5 records. SIGXFSZ is ignored so that the oversized write
    // returns an error instead of ending the process, and the old limit and handler are put back
    // before the checks.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(2 * R + R / 2);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto f = frame(2);
    const auto status = r.append(f.data(), 6144, 6144, mark(2));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(status, Recorder::AppendStatus::WriteFailed);
    EXPECT_EQ(r.total_frames(), 2u);
    // The recorder cuts the segment back to 2R, so no partial record stays behind the whole ones.
    EXPECT_EQ(fs::file_size(seg(0)), 2 * R) << "cut back to the last record boundary";
    // Recording goes on where the set is whole.
    EXPECT_EQ(r.append(f.data(), 6144, 6144, mark(2)), Recorder::AppendStatus::Written);
    ASSERT_TRUE(r.close());
    SetInfo info;
    ASSERT_EQ(read_set_info(header, info), OpenStatus::Ok);
    SetReader reader;
    reader.attach(header, info);
    files::DatSettings s;
    ASSERT_EQ(reader.load(2, buffer, s), SetReader::LoadStatus::Ok);
    EXPECT_EQ(s.a_position, 2 - 100);
}

TEST_F(RecorderSetTest, CreationFailuresAndOtherThreads) {
    Recorder r;
    // The header cannot be made in a folder that does not exist, which gives HeaderFailed.
    EXPECT_EQ(r.create((dir / "missing" / "x.orv").string()), Recorder::CreateStatus::HeaderFailed);
    // A folder carrying segment 0's name makes the segment fail to open even though the header
    // succeeded. close() afterwards still reports true.
    fs::create_directories(dir / "blocked.orv0"); // the segment's name is taken by a folder
    EXPECT_EQ(r.create((dir / "blocked.orv").string()), Recorder::CreateStatus::SegmentFailed);
    EXPECT_TRUE(r.close());

    ASSERT_EQ(r.create(header), Recorder::CreateStatus::Ok);
    const auto f = frame(0);
    Recorder::AppendStatus from_worker{};
    // An append from another thread is refused with WrongThread and counts nothing.
    std::thread([&] { from_worker = r.append(f.data(), 6144, 6144, mark(0)); }).join();
    EXPECT_EQ(from_worker, Recorder::AppendStatus::WrongThread);
    EXPECT_EQ(r.total_frames(), 0u);
}

TEST_F(RecorderSetTest, ReaderCountsTheWholeRecordsOfTheSegments) {
    const std::size_t R = record_bytes(6144);
    constexpr long long kNone = -1;
    // Writes a header from new_header_image with the given counts, plus segments filled with 0x7f
    // bytes. kNone means no segment 1, and any segment 1 from an earlier case is removed first.
    const auto write_set = [&](uint32_t total, uint32_t samples, std::size_t seg0_bytes, long long seg1_bytes) {
        auto image = new_header_image();
        std::memcpy(image.data(), &total, 4);
        std::memcpy(image.data() + 4, &samples, 4);
        std::ofstream(header, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 100);
        std::ofstream(seg(0), std::ios::binary) << std::string(seg0_bytes, '\x7f');
        fs::remove(seg(1));
        if (seg1_bytes != kNone)
            std::ofstream(seg(1), std::ios::binary) << std::string(static_cast<std::size_t>(seg1_bytes), '\x7f');
    };
    struct Case {
        const char* what;
        uint32_t total, samples;
        std::size_t seg0;
        long long seg1;
        OpenStatus expected;
        uint32_t frames; // what plays
    };
    const long long RL = static_cast<long long>(R);
    // The whole records on disk win over the header's count in both directions: 4R + 7 bytes play
    // 4 frames against a count of 3, and 2R play 2 against 3. Segment 1 counts only behind a full
    // segment 0 and only if it holds at most 100 records. 100R bytes of 5000-sample records (10010
    // bytes each) would be about 122 records, so those sets are refused.
    const Case cases[] = {
        {"a good short set", 3, 6144, 3 * R, kNone, OpenStatus::Ok, 3},
        {"a killed set with a partial record", 3, 6144, 4 * R + 7, kNone, OpenStatus::Ok, 4},
        {"a killed set counted a second late", 120, 6144, 100 * R, 45 * RL + 9, OpenStatus::Ok, 145},
        {"a full segment and the next one just opened", 100, 6144, 100 * R, 0, OpenStatus::Ok, 100},
        {"a count above the records on disk", 3, 6144, 2 * R, kNone, OpenStatus::Ok, 2},
        {"a short segment 0 ends the set", 150, 6144, 50 * R, 100 * RL, OpenStatus::Ok, 50},
        {"a segment 1 of other records ends it", 150, 6144, 100 * R, 150 * RL, OpenStatus::Ok, 100},
        {"no frames", 0, 6144, 3 * R, kNone, OpenStatus::Empty, 0},
        {"the spaces of a set never closed", 0x20202020, 0x20202020, 3 * R, kNone, OpenStatus::NotASet, 0},
        {"no samples", 3, 0, 3 * R, kNone, OpenStatus::NotASet, 0},
        {"more samples than a frame", 3, 6145, 3 * record_bytes(6145), kNone, OpenStatus::NotASet, 0},
        {"records of another size", 150, 5000, 100 * R, kNone, OpenStatus::NotASet, 0},
        {"no whole record", 3, 6144, R - 1, kNone, OpenStatus::NotASet, 0},
        {"a segment longer than 100 records", 3, 5000, 100 * R, kNone, OpenStatus::NotASet, 0},
    };
    for (const Case& c : cases) {
        write_set(c.total, c.samples, c.seg0, c.seg1);
        SetInfo info;
        EXPECT_EQ(read_set_info(header, info), c.expected) << c.what;
        EXPECT_EQ(info.total_frames, c.frames) << c.what;
    }
    // A header without its segment 0 is NotASet, a missing header reads as Empty, and a header of
    // three bytes is NotASet.
    write_set(3, 6144, 3 * R, kNone);
    fs::remove(seg(0));
    SetInfo info;
    EXPECT_EQ(read_set_info(header, info), OpenStatus::NotASet) << "no segment 0";
    EXPECT_EQ(read_set_info((dir / "none.orv").string(), info), OpenStatus::Empty) << "no header";
    std::ofstream(header, std::ios::binary | std::ios::trunc) << "abc";
    EXPECT_EQ(read_set_info(header, info), OpenStatus::NotASet) << "a header cut short";
}

TEST_F(RecorderSetTest, ReaderResetsOnRecordsItCannotShow) {
    {
        Recorder r;
        ASSERT_EQ(r.create(header), Recorder::CreateStatus::Ok);
        // The Recorder is destroyed without close(), and the set still opens.
        record(r, 120);
    }
    SetInfo info;
    ASSERT_EQ(read_set_info(header, info), OpenStatus::Ok);
    SetReader reader;
    reader.attach(header, info);
    const std::size_t R = record_bytes(6144);
    files::DatSettings s;

    // A killed recording ends in a partial record: the whole ones before it play.
    { std::ofstream(seg(1), std::ios::binary | std::ios::app) << std::string(100, '\x01'); }
    // 100 stray bytes after segment 1's 20 records do not stop the last whole record from playing,
    // and segment_records counts only the whole ones.
    EXPECT_EQ(reader.load(119, buffer, s), SetReader::LoadStatus::Ok);
    EXPECT_EQ(reader.segment_records(), 20u);

    // A trailer the data-file reader would reject (time base 24) is not drawn.
    {
        std::fstream f(seg(0), std::ios::binary | std::ios::in | std::ios::out);
        // 5R + 2 * 6144 is the first trailer byte of record 5, just after its 6144 two-byte
        // samples. Writing 24 there sets its time base.
        f.seekp(static_cast<std::streamoff>(5 * R + 2 * 6144));
        const uint16_t bad = 24;
        f.write(reinterpret_cast<const char*>(&bad), 2);
    }
    // Only the bad record is refused; its neighbour still plays.
    EXPECT_EQ(reader.load(5, buffer, s), SetReader::LoadStatus::Reset);
    EXPECT_EQ(reader.load(4, buffer, s), SetReader::LoadStatus::Ok);

    // Samples outside 0..256 are clamped as a data file's are.
    {
        std::fstream f(seg(0), std::ios::binary | std::ios::in | std::ios::out);
        // The first two samples of record 0 become the raw values -300 and 9000, and the clamp
        // turns them into 0 and 256.
        const int16_t wild[2] = {-300, 9000};
        f.write(reinterpret_cast<const char*>(wild), 4);
    }
    ASSERT_EQ(reader.load(0, buffer, s), SetReader::LoadStatus::Ok);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 256);

    fs::remove(seg(1));
    // A segment removed after attach, or one too short to read, gives Reset rather than an error.
    EXPECT_EQ(reader.load(100, buffer, s), SetReader::LoadStatus::Reset) << "missing segment";
    std::ofstream(seg(1), std::ios::binary) << "short";
    EXPECT_EQ(reader.load(100, buffer, s), SetReader::LoadStatus::Reset) << "segment shorter than 20 bytes";
}

// ------------------------------------------------------------------ player arithmetic

struct AdvanceCase {
    const char* what;
    uint32_t total;
    int interval;
    bool repetitive;
    int dispatches;
    std::vector<int32_t> loaded; // positions loaded, in order
    Player::State end_state;
};

// advance(interval, repetitive) moves one frame every interval dispatches, treating 0 and 1 alike,
// and returns true when it moved: interval 3 over 7 dispatches moves twice. A step past the last
// frame goes to 0, and the player pauses there unless repetitive is set.
TEST(PlayerTest, AdvanceFollowsTheIntervalAndTheEndRule) {
    const AdvanceCase cases[] = {
        {"interval 0: every dispatch", 10, 0, false, 3, {1, 2, 3}, Player::Playing},
        {"interval 1: every dispatch as well", 10, 1, false, 4, {1, 2, 3}, Player::Playing},
        {"interval 3: every third", 10, 3, false, 7, {1, 2}, Player::Playing},
        {"end without repetition: paused at 0", 3, 0, false, 4, {1, 2, 0}, Player::Paused},
        {"end with repetition wraps and plays on", 3, 0, true, 4, {1, 2, 0, 1}, Player::Playing},
    };
    for (const AdvanceCase& c : cases) {
        Player p;
        p.open(c.total);
        ASSERT_TRUE(p.play());
        std::vector<int32_t> loaded;
        for (int i = 0; i < c.dispatches; ++i) {
            // Dispatching stops once the player has paused, so the case's dispatch count is an
            // upper bound.
            if (p.state() != Player::Playing) break;
            if (p.advance(c.interval, c.repetitive)) loaded.push_back(p.position());
        }
        EXPECT_EQ(loaded, c.loaded) << c.what;
        EXPECT_EQ(p.state(), c.end_state) << c.what;
    }
}

TEST(PlayerTest, ButtonsMoveThePosition) {
    Player p;
    p.open(3);
    // open leaves the player paused at position 0.
    EXPECT_EQ(p.state(), Player::Paused);
    EXPECT_TRUE(p.back());
    EXPECT_EQ(p.position(), 0) << "Back at 0 stays";
    p.step();
    p.step();
    EXPECT_EQ(p.position(), 2);
    ASSERT_TRUE(p.play());
    EXPECT_FALSE(p.play()) << "already playing";
    p.step();
    // Step at the last frame goes to 0 and leaves the player paused, although it was playing.
    EXPECT_EQ(p.position(), 0) << "Step at the end wraps";
    EXPECT_EQ(p.state(), Player::Paused);
    p.step();
    p.eject();
    EXPECT_EQ(p.position(), 0);
    p.set_position(99);
    // set_position clamps to the last frame: 99 becomes 2 for a three-frame set.
    EXPECT_EQ(p.position(), 2);
}

// The real-time pace follows the clock, not the dispatches: the first dispatch after Play
// anchors the frame shown; later ones show the frame recorded the time since then after it.
TEST(PlayerTest, RealTimePaceFollowsTheClock) {
    const struct {
        const char* what;
        uint32_t total;
        int32_t start;
        int period_ms;
        bool repetitive;
        std::vector<int> dispatch_ms;
        std::vector<int32_t> loaded;
        Player::State end_state;
    } cases[] = {
        {"10 ms frames, 40 ms dispatches: three of four skipped", 20, 0, 10, false, {0, 40, 80, 120}, {4, 8, 12}, Player::Playing},
        {"100 ms frames: one stays for several dispatches", 20, 0, 100, false, {0, 40, 80, 120, 160, 200}, {1, 2}, Player::Playing},
        {"from the position Play started at", 20, 5, 10, false, {1000, 1025}, {7}, Player::Playing},
        {"a clock standing still moves nothing", 20, 0, 10, false, {0, 0, 0}, {}, Player::Playing},
        {"end without repetition: paused at 0", 5, 0, 10, false, {0, 30, 60}, {3, 0}, Player::Paused},
        {"end with repetition: on from 0, timed from the wrap", 5, 0, 10, true, {0, 30, 60, 75}, {3, 0, 1}, Player::Playing},
    };
    // The default time point serves as the origin; only differences between dispatch times matter.
    const Player::Clock::time_point t0{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.open(c.total);
        p.set_position(c.start);
        ASSERT_TRUE(p.play());
        std::vector<int32_t> loaded;
        for (int ms : c.dispatch_ms)
            if (p.advance_real_time(t0 + std::chrono::milliseconds(ms), std::chrono::milliseconds(c.period_ms),
                                    c.repetitive))
                loaded.push_back(p.position());
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(p.state(), c.end_state);
    }

    // A new Play, or the interval's pace in between, anchors again where the player stands.
    Player p;
    p.open(100);
    const auto at = [&](int ms) { return p.advance_real_time(t0 + std::chrono::milliseconds(ms), std::chrono::milliseconds(10), false); };
    p.play();
    // The first dispatch after Play only anchors, and 30 ms later the player is at 3.
    at(0);
    ASSERT_TRUE(at(30));
    p.pause();
    p.play();
    // Pause and Play drop the old anchor, so the dispatch at 5000 anchors at 3 instead of jumping,
    // and 5010 gives 4.
    EXPECT_FALSE(at(5000)) << "anchored, not 500 frames on";
    ASSERT_TRUE(at(5010));
    EXPECT_EQ(p.position(), 4);
    // An interval step moves to 5 and re-anchors, so 9000 anchors and 9020 gives 7.
    ASSERT_TRUE(p.advance(0, false));
    EXPECT_FALSE(at(9000));
    ASSERT_TRUE(at(9020));
    EXPECT_EQ(p.position(), 7);
}

// "Real Time" of "Playback Setting" in setup/playback.cfg: written through a temporary file and
// read back; a missing file, or one this program did not write, reads as the default.
TEST(PlaybackSetupTest, WrittenAndReadBackAndAnythingElseIsTheDefault) {
    const fs::path home = fs::temp_directory_path() / ("orv_playback_setup_" + std::to_string(::getpid()));
    fs::remove_all(home);
    const ProgramFolder folder(home);
    // Neither setup/ nor the file exists yet, and reading gives the default, with Real Time off.
    EXPECT_EQ(read_playback_setup(folder), PlaybackSetup{}) << "missing (no setup/ either)";
    EXPECT_FALSE(read_playback_setup(folder).real_time);
    for (bool real_time : {true, false, true}) {
        ASSERT_TRUE(save_playback_setup(folder, PlaybackSetup{real_time}));
        EXPECT_EQ(read_playback_setup(folder).real_time, real_time);
    }
    // Saving goes through a temporary file that is gone once the save succeeds.
    EXPECT_FALSE(fs::exists(folder.setup_file("playback.cfg.tmp")));
    std::ifstream in(folder.setup_file(kPlaybackSetupFile));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "pace=real-time\n");

    const struct {
        std::string text;
        bool real_time;
    } cases[] = {
        {"pace=real-time", true},
        {"# edited by hand\r\n pace = real-time \r\n", true},
        {"pace=interval\n", false},
        {"", false},
        {"pace=real-tim", false},
        {"pace=REAL-TIME\n", false},
        {std::string("\x01\0\xff\xfe", 4), false},
        {"pace=real-time\n" + std::string(2000, '#'), false}, // far longer than the file is
    };
    // Comment lines, CR line ends and spaces around the key and value are accepted. The value must
    // match exactly and in case. Binary bytes, or a file far longer than the setting needs, read
    // as the default.
    for (const auto& c : cases) {
        std::ofstream(folder.setup_file(kPlaybackSetupFile), std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(read_playback_setup(folder).real_time, c.real_time) << c.text;
    }
    fs::remove_all(home);
}

TEST(ElapsedTimeTest, Text) {
    const std::pair<int, const char*> cases[] = {{7, "00:00:07"}, {60, "00:01:00"}, {3723, "01:02:03"}, {360000, "100:00:00"}};
    for (const auto& [seconds, text] : cases) {
        ElapsedTime t;
        // advance adds one second each time. The hours field is not capped at two digits: 360000 s
        // is 100 hours.
        for (int i = 0; i < seconds; ++i) t.advance();
        char out[24];
        t.text(out, sizeof out);
        EXPECT_STREQ(out, text);
    }
}

} // namespace

// ------------------------------------------------------------------ through the engine

class PlaybackEngineTest : public orv::test::EngineTest {};

TEST_F(PlaybackEngineTest, SolidTimeBaseKeepsTheKnobWhileTheFrameFollowsTheRecords) {
    const std::string header = (home / "tb.orv").string();
    {
        Recorder r;
        ASSERT_EQ(r.create(header), Recorder::CreateStatus::Ok);
        std::vector<Sample> f(6144, 100);
        // Three frames with time bases 3, 5 and 9; each also carries its time base in sample 0, so
        // the frame on screen can be identified.
        for (uint8_t tb : {3, 5, 9}) {
            f[0] = tb;
            ASSERT_EQ(r.append(f.data(), 6144, 6144, files::DatSettings{tb, 2, 4, 10, -10}), Recorder::AppendStatus::Written);
        }
    }
    // The time base knob is set to 7, and refresh_derived brings the settings derived from it in
    // line.
    ctx.current_settings.time_base = 7;
    refresh_derived(ctx, ctx.current_settings);
    ctx.current_settings.run_mode = RunMode::Playback;
    for (bool solid : {true, false}) {
        PlaybackSession session;
        session.solid_time_base = solid;
        ASSERT_EQ(session.open(header, *scope), OpenStatus::Ok);
        for (int32_t pos = 0; pos < 3; ++pos) {
            session.player().set_position(pos);
            ASSERT_EQ(session.load(*scope), SetReader::LoadStatus::Ok);
            const uint8_t tb = pos == 0 ? 3 : pos == 1 ? 5 : 9;
            // The frame settings always follow the record. The live time base stays at the knob's
            // 7 only with solid_time_base set, and otherwise takes the record's value; the
            // record's B position reaches the live settings either way.
            EXPECT_EQ(ctx.frame_settings.time_base, tb);
            EXPECT_DOUBLE_EQ(ctx.frame_settings.time_per_div_ms, time_per_div_ms(tb));
            EXPECT_EQ(ctx.frame_settings.a_volt_div, 2);
            EXPECT_EQ(ctx.current_settings.b_position, -10);
            EXPECT_EQ(scope->frame_samples()[0], tb);
            EXPECT_EQ(scope->frame_length(), 6144u);
            if (solid) {
                EXPECT_EQ(ctx.current_settings.time_base, 7);
                EXPECT_DOUBLE_EQ(ctx.current_settings.time_per_div_ms, time_per_div_ms(7));
            } else {
                EXPECT_EQ(ctx.current_settings.time_base, tb);
            }
        }
        // The knob is put back to 7 so the second pass starts like the first.
        ctx.current_settings.time_base = 7;
        refresh_derived(ctx, ctx.current_settings);
    }
}

// Every reading of a played frame takes the probe in force, on the first load and on every later
// one with the same settings: the frame (measurements, remote answers), the live settings (panel,
// text exports) and, after playback, what the next live frame copies.
TEST_F(PlaybackEngineTest, PlayedFramesReadWithTheProbeInForce) {
    const std::string header = (home / "probe.orv").string();
    {
        // A a square wave of 100 counts, B flat; 1 V/div on both.
        Recorder r;
        ASSERT_EQ(r.create(header), Recorder::CreateStatus::Ok);
        std::vector<Sample> f(6144);
        for (std::size_t i = 0; i < 3072; ++i) {
            // A alternates between 177 and 77 every 100 sample pairs, a 100-count square wave, and
            // B stays at 140.
            f[2 * i] = (i / 100) % 2 ? 77 : 177;
            f[2 * i + 1] = 140;
        }
        for (int k = 0; k < 2; ++k)
            ASSERT_EQ(r.append(f.data(), 6144, 6144, files::DatSettings{7, 4, 4, 10, -10}), Recorder::AppendStatus::Written);
    }
    remote::EngineControl control(*scope);
    remote::CommandLayer layer(*scope, control, "test");
    remote::ClientState client;
    // Asks the command layer for channel 1's peak-to-peak and parses the number at the start of
    // the answer.
    const auto vpp = [&] {
        std::string out;
        layer.execute(":MEASure:VPP? CHANnel1", client, out);
        return std::strtod(out.c_str(), nullptr);
    };
    const double cpd = ctx.counts_per_div;
    // The plain value is measured once, on the first load with probe code 0, and later rows expect
    // it scaled by their probe factor.
    double vpp_plain = 0; // at x1, the first row
    const struct {
        int16_t a, b;
    } probes[] = {{0, 0}, {1, 0}, {2, 1}};
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << "probe codes " << p.a << " " << p.b);
        ctx.user_prefs.probe_a = p.a;
        ctx.user_prefs.probe_b = p.b;
        const double a_vpd = volts_per_div(4) * probe_factor(p.a);
        const double b_vpd = volts_per_div(4) * probe_factor(p.b);
        ctx.current_settings.run_mode = RunMode::Playback;
        PlaybackSession session;
        ASSERT_EQ(session.open(header, *scope), OpenStatus::Ok);
        // Position 1 is loaded twice, checking that a repeat load with the same settings applies
        // the probe again.
        for (int32_t pos : {0, 1, 1}) {
            session.player().set_position(pos);
            ASSERT_EQ(session.load(*scope), SetReader::LoadStatus::Ok);
            for (const Torv* s : {&ctx.frame_settings, &ctx.current_settings}) {
                EXPECT_DOUBLE_EQ(s->a_volts_per_div, a_vpd);
                EXPECT_DOUBLE_EQ(s->b_volts_per_div, b_vpd);
                EXPECT_DOUBLE_EQ(s->a_position_volts, counts_to_volts(10, a_vpd, cpd));
                EXPECT_DOUBLE_EQ(s->b_position_volts, counts_to_volts(-10, b_vpd, cpd));
            }
            EXPECT_DOUBLE_EQ(files::text_scaling(ctx.current_settings, cpd).a_volts_per_div, a_vpd);
            if (p.a == 0 && vpp_plain == 0) vpp_plain = vpp();
            EXPECT_GT(vpp_plain, 3.0);
            EXPECT_NEAR(vpp(), vpp_plain * probe_factor(p.a), 1e-6 * a_vpd);
        }
        // The probe changed while paused: the frame on screen reads with the new factor at once.
        control.set_probe(0, 2);
        // The expected value shows probe code 2 giving a factor of 100 on the frame already shown.
        EXPECT_DOUBLE_EQ(ctx.frame_settings.a_volts_per_div, volts_per_div(4) * 100.0);
        EXPECT_NEAR(vpp(), vpp_plain * 100.0, 1e-4);
        // The row's own probe is restored before closing, so the live settings checked below carry
        // that row's probe.
        control.set_probe(0, p.a);
        session.close();
        // What the next live frame copies carries the probe, not the record's plain values.
        ctx.current_settings.run_mode = RunMode::Auto;
        EXPECT_DOUBLE_EQ(ctx.current_settings.a_volts_per_div, a_vpd);
        EXPECT_DOUBLE_EQ(ctx.current_settings.b_volts_per_div, b_vpd);
    }
}

// A real-time record in standard format is told by its frames: 2500 stream pairs at one of the
// four DAQ time bases. Its frames carry their recorded time and, with "Real Time", come by the
// clock; any other set keeps the dispatch interval.
TEST_F(PlaybackEngineTest, StandardRecordsAreToldByTheirFramesAndPlayByTheClock) {
    const struct {
        const char* what;
        uint32_t entries;
        uint8_t time_base;
        bool standard;
    } cases[] = {
        {"250 KS/S", 5000, 7, true},
        {"25 KS/S", 5000, 10, true},
        {"block frames at a DAQ time base", 6144, 7, false},
        {"a roll record", 5000, 11, false},
        {"stream-sized frames at a faster time base", 5000, 6, false},
    };
    ctx.current_settings.run_mode = RunMode::Playback;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string header = (home / "pace.orv").string();
        {
            Recorder r;
            ASSERT_EQ(r.create(header), Recorder::CreateStatus::Ok);
            const std::vector<Sample> f(c.entries, 128);
            for (int k = 0; k < 10; ++k)
                ASSERT_EQ(r.append(f.data(), c.entries, c.entries, files::DatSettings{c.time_base, 4, 4, 0, 0}),
                          Recorder::AppendStatus::Written);
        }
        PlaybackSession session;
        // Real Time is asked for, but only a standard record plays by the clock.
        session.real_time = true;
        ASSERT_EQ(session.open(header, *scope), OpenStatus::Ok);
        EXPECT_FALSE(session.standard_frame()) << "nothing loaded yet";
        session.player().set_position(2);
        ASSERT_EQ(session.load(*scope), SetReader::LoadStatus::Ok);
        ASSERT_EQ(session.standard_frame(), c.standard);
        if (c.standard) {
            // Position 2 is the third frame, and each frame spans ten divisions, so its recorded
            // time is 3 * 10 * time per division.
            EXPECT_DOUBLE_EQ(session.recorded_ms(), 3 * 10 * time_per_div_ms(c.time_base));
        }

        const Player::Clock::time_point t0{};
        ASSERT_TRUE(session.player().play());
        // Standard frames use the clock: the first dispatch only anchors and the second sees no
        // time pass, so both return false. Other sets step once per dispatch at interval 0.
        EXPECT_EQ(session.advance(0, t0), !c.standard) << "anchors the clock, or the interval's step";
        EXPECT_EQ(session.advance(0, t0), !c.standard) << "the clock stands still";
        const auto one_frame = std::chrono::milliseconds(static_cast<int>(10 * time_per_div_ms(c.time_base)));
        EXPECT_TRUE(session.advance(0, t0 + one_frame));
        // One frame's time moves a standard record from 2 to 3, while the interval pace has
        // stepped three times, from 2 to 5.
        EXPECT_EQ(session.player().position(), c.standard ? 3 : 5);
        session.real_time = false;
        // With Real Time off, the interval pace steps even though the clock is back at t0.
        EXPECT_TRUE(session.advance(0, t0)) << "the interval without Real Time";
    }
}
