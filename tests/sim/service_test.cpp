// SPDX-License-Identifier: MIT
#include "orblink_wire.h"
#include "sim/options.h"
#include "sim/simulator_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <sys/wait.h>

using namespace orv::sim;
namespace wire = orblink::wire;

namespace {

// The requests of the device library, spoken directly on the socket.
class Client {
public:
    explicit Client(const std::string& path) : fd_(wire::connect_device(path, 2000, &busy_)) {}
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    bool busy() const { return busy_; }

    // Status word of the reply, or -1 when the request failed on the wire.
    long ioctl(uint32_t index, std::vector<uint8_t> in, uint32_t out_size, std::vector<uint8_t>* out = nullptr) {
        // The header carries the kind, table_code(1, index) as the request code, the reply size
        // the caller expects and the input's size; *out is replaced only when the exchange
        // succeeds on the wire.
        wire::Header h{uint32_t(wire::Kind::Ioctl), wire::table_code(1, index), out_size, uint32_t(in.size())};
        if (!wire::send_message(fd_, h, in)) return -1;
        wire::Reply r;
        if (wire::receive_reply(fd_, wire::Kind::Ioctl, out_size, r, 3000) != wire::IoResult::Ok) return -1;
        if (out) *out = r.payload;
        // A wire success with a nonzero status comes back as that status, so callers test against
        // 0 rather than only against -1.
        return long(r.status);
    }
    long set(uint32_t index, std::initializer_list<uint32_t> words) {
        // Each word goes out as four bytes, low byte first: 115200 (0x1C200) becomes 00 C2 01 00.
        std::vector<uint8_t> in;
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i) in.push_back(uint8_t(w >> (8 * i)));
        return ioctl(index, in, 0);
    }
    uint32_t queued() {
        std::vector<uint8_t> out;
        // 0xFFFFFFFF doubles as the failure value, so a vanished device reads as an impossible
        // queue size rather than as an empty queue; read_some and the unplug test both check for
        // it.
        if (ioctl(wire::kGetQueueStatus, {}, 12, &out) != 0 || out.size() < 4) return 0xFFFFFFFF;
        // The top byte is widened before its shift so that a byte of 0x80 or more lands in bit 31
        // of an unsigned value instead of in an int's sign bit.
        return out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24;
    }
    bool command(int reg, int value) {
        // The register and value are split into nibbles, the last three bytes tagged in their top
        // bits: register 160 with value 73 gives 04 49 80 EA.
        std::vector<uint8_t> b{uint8_t(value >> 4), uint8_t(0x40 | (value & 15)), uint8_t(0x80 | (reg & 15)), uint8_t(0xE0 | (reg >> 4))};
        wire::Header h{uint32_t(wire::Kind::Write), 0, 0, 4};
        if (!wire::send_message(fd_, h, b)) return false;
        wire::Reply r;
        // Success needs the wire exchange, a zero status and all four bytes taken, so a partial
        // write counts as failure.
        return wire::receive_reply(fd_, wire::Kind::Write, 4, r, 3000) == wire::IoResult::Ok && r.status == 0 && r.count == 4;
    }
    std::optional<std::vector<uint8_t>> read(uint32_t max) {
        // The header carries `max` and no payload; an empty payload with status 0 is still an
        // answer, a read that timed out with nothing to give.
        wire::Header h{uint32_t(wire::Kind::Read), max, 0, 0};
        if (!wire::send_message(fd_, h)) return std::nullopt;
        wire::Reply r;
        if (wire::receive_reply(fd_, wire::Kind::Read, max, r, 3000) != wire::IoResult::Ok || r.status != 0) return std::nullopt;
        return r.payload;
    }
    // What configure_link does after the open.
    bool configure() {
        // The && chain stops at the first request that fails, so false says only that some step
        // failed, not which.
        return ioctl(wire::kResetPort, {}, 0) == 0 && set(wire::kSetLineSpeed, {115200}) == 0 &&
               ioctl(wire::kSetFraming, {0, 0, 8}, 0) == 0 && ioctl(wire::kSetHandshake, {0, 0, 0, 0}, 0) == 0 &&
               ioctl(wire::kSetSpecialChars, {0, 0, 0, 0}, 0) == 0 && set(wire::kSetNotification, {1, 0, 0, 0}) == 0 &&
               ioctl(wire::kAssertDtr, {}, 0) == 0 && ioctl(wire::kAssertRts, {}, 0) == 0 &&
               set(wire::kSetTimeouts, {400, 400}) == 0 && set(wire::kPurge, {3}) == 0;
    }

private:
    // busy_ is declared before fd_ so its false initialiser runs before the constructor's
    // connect_device call writes through &busy_; in the other order a busy report would be
    // overwritten with false.
    bool busy_ = false;
    int fd_ = -1;
};

SimulatorOptions virtual_options() {
    SimulatorOptions o;
    // Every test here starts from these options; the two-instrument test turns the virtual clock
    // off so that its read waits out a time-out in wall time.
    o.virtual_clock = true;
    o.quiet = true;
    o.devices[0].instrument.id = default_id(0);
    return o;
}

// Reads everything the queue reports until `want` bytes came or the queue stays empty.
std::vector<uint8_t> read_some(Client& c, std::size_t want) {
    std::vector<uint8_t> all;
    // At most 200 rounds of at most 256 bytes, so one call returns no more than 51,200 bytes; it
    // can overshoot `want`, since each round takes whatever is queued up to 256.
    for (int i = 0; i < 200 && all.size() < want; ++i) {
        uint32_t q = c.queued();
        // An empty queue ends the loop at once, so the caller must ask after the instrument has
        // queued its answer; the sentinel ends it too when the device is gone.
        if (q == 0 || q == 0xFFFFFFFF) break;
        auto got = c.read(std::min<uint32_t>(q, 256));
        if (!got) break;
        all.insert(all.end(), got->begin(), got->end());
    }
    return all;
}

} // namespace

TEST(Service, AnswersTheLibrarysRequestsAndServesTheInitialisationSequence) {
    auto host = SimulatorHost::start(virtual_options());
    ASSERT_TRUE(host);
    Client c(host->device_path());
    ASSERT_TRUE(c.connected());
    // The simulator takes one client per device: a second connect is refused and reports busy.
    Client second(host->device_path());
    EXPECT_FALSE(second.connected());
    EXPECT_TRUE(second.busy());

    std::vector<uint8_t> info(104);
    info[0] = 17;
    // The same buffer is sent and receives the 104-byte reply that decode_device_info reads.
    ASSERT_EQ(c.ioctl(wire::kDeviceInfo, info, 104, &info), 0);
    auto di = wire::decode_device_info(info);
    EXPECT_EQ(di.status, 0u);
    EXPECT_EQ(di.chip_code, 0x40360011u);
    EXPECT_STRNE(di.serial, "");
    EXPECT_STRNE(di.description, "");
    std::vector<uint8_t> text;
    EXPECT_EQ(c.ioctl(wire::kIdentityText1, std::vector<uint8_t>(64), 64, &text), 0);
    EXPECT_NE(text.at(0), 0);

    ASSERT_TRUE(c.configure());
    std::vector<uint8_t> state;
    ASSERT_EQ(c.ioctl(wire::kGetLineState, {0, 0, 0, 0}, 4, &state), 0);
    EXPECT_EQ(state.at(0) & 0x30, 0x30); // CTS and DSR

    // The start of init_instrument: the first command after the purge brings the information
    // packet; the run command brings data.
    ASSERT_TRUE(c.command(15, 0));
    // The first command after configure's purge brings the 10-byte information packet, whose third
    // byte, 67, is its type, as drain in the helpers expects.
    ASSERT_TRUE(c.command(156, 0));
    auto first = read_some(c, 10);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first[2], 67);
    for (auto [r, v] : {std::pair{15, 0}, {170, 0}, {13, 0}, {154, 1}, {153, 144}, {161, 0}, {160, 0x49}, {161, 0x81}, {15, 1}, {161, 24}})
        ASSERT_TRUE(c.command(r, v));
    // A data packet starts with its own length, low byte first, then type 223; 6147 is the default
    // frame size, which the options test also checks.
    auto data = read_some(c, 6147);
    ASSERT_GE(data.size(), 6147u);
    EXPECT_EQ(data[0] | data[1] << 8, 6147);
    EXPECT_EQ(data[2], 223);
}

TEST(Service, ReadsHonourTheTimeOutAndRegistersOutliveTheConnection) {
    auto host = SimulatorHost::start(virtual_options());
    ASSERT_TRUE(host);
    {
        Client c(host->device_path());
        ASSERT_TRUE(c.configure());
        ASSERT_TRUE(c.set(wire::kSetTimeouts, {30, 30}) == 0);
        // With time-outs of 30 the stopped instrument sends nothing, yet the read succeeds with an
        // empty payload rather than failing.
        auto nothing = c.read(100); // stopped: nothing comes, and the read still returns
        ASSERT_TRUE(nothing);
        EXPECT_TRUE(nothing->empty());
        // Registers 153 and 154 take a code's low and high byte, as send_code does: 144 and 1 make
        // 400.
        ASSERT_TRUE(c.command(153, 144));
        ASSERT_TRUE(c.command(154, 1));
        ASSERT_TRUE(c.command(15, 4));
    }
    // A new client finds the instrument still running.
    Client c(host->device_path());
    // The first client's closed socket freed the device; the new client's configure leaves the
    // instrument running, so data is already queued.
    ASSERT_TRUE(c.configure());
    auto data = read_some(c, 6147);
    ASSERT_GE(data.size(), 6147u);
    EXPECT_EQ(data[2], 223);
}

TEST(Service, UnplugFailsTheNextRequestAndReplugIsAFreshDevice) {
    auto host = SimulatorHost::start(virtual_options());
    ASSERT_TRUE(host);
    Client c(host->device_path());
    ASSERT_TRUE(c.configure());
    host->unplug();
    // Unplugging completes on its own schedule, so the test polls plugged() for up to a second
    // (200 × 5 ms) before checking the open client.
    for (int i = 0; i < 200 && host->plugged(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The still-open client's next request fails on the wire, which queued() turns into its
    // sentinel.
    EXPECT_EQ(c.queued(), 0xFFFFFFFFu);
    EXPECT_FALSE(std::filesystem::exists(host->device_path()));
    host->replug();
    for (int i = 0; i < 200 && !host->plugged(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Client again(host->device_path());
    EXPECT_TRUE(again.connected());
}

TEST(Service, TwoInstrumentsIdentifyThemselvesDifferently) {
    auto o = virtual_options();
    o.virtual_clock = false; // a stopped instrument on wall time: the read below waits it out
    // The second device copies the first's options and differs only in its id, so any difference
    // in their information packets comes from the id.
    o.devices.push_back(o.devices[0]);
    o.devices[1].instrument.id = default_id(1);
    auto host = SimulatorHost::start(o);
    ASSERT_TRUE(host);
    Client a(host->device_path(0)), b(host->device_path(1));
    ASSERT_TRUE(a.configure() && b.configure());
    // A read that waits out its time-out on one device does not hold up the other.
    ASSERT_EQ(a.set(wire::kSetTimeouts, {800, 400}), 0);
    // The order is explicit: a's read has begun (latch) before b's exchange, and a's read ends
    // by its time-out after b's exchange is complete.
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> a_started{false};
    Clock::time_point a_begin, a_end;
    // a_begin and a_end are written by the thread and read only after join, which orders those
    // writes before the reads; a_started is atomic because the main thread spins on it meanwhile.
    std::thread slow([&] {
        a_begin = Clock::now();
        a_started = true;
        a.read(100);
        a_end = Clock::now();
    });
    while (!a_started.load()) std::this_thread::yield();
    ASSERT_TRUE(b.command(15, 0));
    auto info_b = read_some(b, 10);
    const Clock::time_point b_end = Clock::now();
    slow.join();
    EXPECT_LT(b_end, a_end) << "b was served while a's read was waiting";
    // 700 ms leaves a margin below the 800 set for a, so scheduling jitter does not fail the
    // check.
    EXPECT_GE(a_end - a_begin, std::chrono::milliseconds(700)) << "a's read waited out its time-out";
    ASSERT_EQ(a.set(wire::kSetTimeouts, {400, 400}), 0);
    ASSERT_TRUE(a.command(15, 0));
    auto info_a = read_some(a, 10);
    ASSERT_EQ(info_a.size(), 10u);
    ASSERT_EQ(info_b.size(), 10u);
    EXPECT_NE(info_a, info_b);
}

TEST(Service, ScheduledUnplugAndReplug) {
    auto o = virtual_options();
    o.devices[0].unplug_after_s = 0.05;
    o.devices[0].replug_after_s = 0.05;
    auto host = SimulatorHost::start(o);
    ASSERT_TRUE(host);
    Client c(host->device_path());
    ASSERT_TRUE(c.configure());
    ASSERT_TRUE(c.command(153, 144));
    // wait_for polls up to 400 × 2 ms = 0.8 s and returns whether plugged() reached `state`, so a
    // device that never changes fails the ASSERT instead of hanging.
    auto wait_for = [&](bool state) {
        for (int i = 0; i < 400 && host->plugged() != state; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return host->plugged() == state;
    };
    ASSERT_TRUE(wait_for(false));
    // The open client's command fails once the device is gone; after the replug only a fresh
    // connection is served.
    EXPECT_FALSE(c.command(15, 1)); // the library sees a failed request and reconnects
    ASSERT_TRUE(wait_for(true));
    Client again(host->device_path());
    EXPECT_TRUE(again.connected());
}

TEST(Service, HostRemovesItsPrivateDirectory) {
    std::string dir;
    {
        auto host = SimulatorHost::start(3);
        ASSERT_TRUE(host);
        // The directory is copied out while the host exists, since the host is destroyed at the
        // end of this scope.
        dir = host->directory();
        EXPECT_TRUE(std::filesystem::exists(host->device_path()));
    }
    EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(Options, ParseTheDaemonsCommandLine) {
    auto r = parse_options({"--count", "2", "--model=3", "--device", "1", "--id", "1,2,3,4,5", "--frame", "5003",
                            "--signal-a", "square:2000:1.5:0.25", "--channel-fault", "b:dead", "--virtual-clock"});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.options.devices.size(), 2u);
    EXPECT_EQ(r.options.devices[0].instrument.model, 3);
    EXPECT_EQ(r.options.devices[1].instrument.model, 3);
    EXPECT_EQ(r.options.devices[0].instrument.id, default_id(0));
    EXPECT_NE(default_id(0), default_id(1));
    EXPECT_EQ(r.options.devices[1].instrument.id, (std::array<uint8_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(r.options.devices[1].instrument.frame_bytes, 5003);
    EXPECT_EQ(r.options.devices[0].instrument.frame_bytes, 6147);
    EXPECT_EQ(r.options.devices[1].instrument.signal[0].kind, SignalKind::Square);
    // "b" in the channel fault selects index 1, and the last number of "square:2000:1.5:0.25"
    // lands in offset_v.
    EXPECT_DOUBLE_EQ(r.options.devices[1].instrument.signal[0].offset_v, 0.25);
    EXPECT_EQ(r.options.devices[1].instrument.channel_fault[1], ChannelFault::Dead);
    EXPECT_TRUE(r.options.virtual_clock);
    // The glitch goes on every signal, whichever option came first.
    r = parse_options({"--glitch-every", "10", "--signal-b", "pulse:10000:2:0.5:5"});
    ASSERT_TRUE(r.ok) << r.error;
    const auto& pulse = r.options.devices[0].instrument.signal[1];
    EXPECT_EQ(pulse.kind, SignalKind::Pulse);
    EXPECT_DOUBLE_EQ(pulse.duty_percent, 5.0);
    // Worked from offset 0.5, amplitude 2 and duty 5 %: 0.5 − 2 × 0.9 = −1.3, the mean of a level
    // at offset ± amplitude that is high 5 % of the time (0.5 + 2 × 0.05 − 2 × 0.95).
    EXPECT_DOUBLE_EQ(pulse.mean(), 0.5 - 2.0 * 0.9);
    for (const auto& s : r.options.devices[0].instrument.signal) EXPECT_EQ(s.glitch_every, 10);
    // Logic bytes may be numbers in hex or decimal, as here, or plain text, as in the next check.
    auto bytes = parse_logic("uart:9600:0x55,0xAA,13");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->text, std::string("\x55\xAA\x0D"));
    EXPECT_EQ(parse_logic("uart:9600:hi")->text, "hi");

    // Each vector is parsed alone and must fail; bad[0] names it in the failure message.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--model", "6"}, {"--frame", "6000"}, {"--id", "1,2,3,4"},
                                         {"--id", "1,2,3,4,5,6"}, {"--signal-a", "saw:1:1"}, {"--signal-b", "sine:x:1"},
                                         {"--signal-a", "pulse:1000:1:0"}, {"--signal-a", "pulse:1000:1:0:100"},
                                         {"--signal-a", "sine:1000:1:0:5"}, {"--glitch-every", "0"},
                                         {"--channel-fault", "c:dead"}, {"--garbage-every", "0"}, {"--count", "5"},
                                         {"--device", "1"}, {"--variant", "50"}, {"--logic-a", "uart:9600"}, {"--logic-b", "uart:9600:0x100"}, {"--bogus", "1"}, {"--dir"}})
        EXPECT_FALSE(parse_options(bad).ok) << bad[0];
}

TEST(Daemon, ServesTheDirectoryAndLogsRegisterWrites) {
    const char* bin = std::getenv("ORV_PROGRAM_DIR");
    // The daemon is found through ORV_PROGRAM_DIR; without it or the built program the test is
    // skipped rather than failed.
    std::string exe = std::string(bin ? bin : "") + "/rtm5800-sim";
    if (!bin || !std::filesystem::exists(exe)) GTEST_SKIP() << "rtm5800-sim not built";
    auto dir = std::filesystem::temp_directory_path() / ("sim-daemon-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string log = (dir / "regs.txt").string();
    pid_t pid = ::fork();
    // execl replaces the child, so _exit(127) runs only when the exec fails, leaving the parent's
    // test state and buffers untouched.
    if (pid == 0) {
        ::execl(exe.c_str(), exe.c_str(), "--dir", dir.c_str(), "--virtual-clock", "--quiet", "--log-registers",
                log.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string sock = (dir / "dev0").string();
    // The daemon creates dev0 in --dir once it serves; the parent polls up to 2 s (400 × 5 ms) for
    // it.
    for (int i = 0; i < 400 && !std::filesystem::exists(sock); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        // The client is scoped so that its socket closes before the daemon is terminated.
        Client c(sock);
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.configure());
        ASSERT_TRUE(c.command(160, 73));
        EXPECT_EQ(read_some(c, 10).size(), 10u);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // SIGTERM must end the daemon normally with status 0, not kill it by the signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    double t;
    int reg, value;
    std::istringstream first(text.str());
    // The log's first line is a time, a register and a value; this client's only register write
    // was 160 = 73, and lines starting with #, such as the dropped count, are ones register_writes
    // in the helpers skips.
    ASSERT_TRUE(first >> t >> reg >> value);
    EXPECT_EQ(reg, 160);
    EXPECT_EQ(value, 73);
    EXPECT_NE(text.str().find("# dropped 0"), std::string::npos);
    std::filesystem::remove_all(dir);
}
