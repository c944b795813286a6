// SPDX-License-Identifier: MIT
// The library against real device services on Unix-domain sockets in a temporary directory.
#include "devlib/src/driver_socket.h"
#include "fake_driver.h"
#include "orblink_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orblink;
namespace fs = std::filesystem;

namespace {

// A device that echoes nothing: it queues what the test pushes and keeps what the client writes.
class TestDevice final : public wire::BasicDevice {
public:
    using BasicDevice::BasicDevice;

    // Called from the test thread while the service thread drains rx_ in read_data, so the append
    // happens under m_.
    void push(std::vector<uint8_t> bytes) {
        std::lock_guard lock(m_);
        rx_.insert(rx_.end(), bytes.begin(), bytes.end());
    }
    // Returns a copy taken under the lock, so the test can compare it while the service thread may
    // still append to tx_.
    std::vector<uint8_t> written() {
        std::lock_guard lock(m_);
        return tx_;
    }

protected:
    // Waits until at least max bytes are queued or wait_ms has passed, then hands over min(max,
    // queued). With 300 queued and max 256 it returns 256 at once. With 100 queued and a 20 ms
    // wait it returns 100 after about 20 ms. A wait of 0 returns whatever is queued right away.
    std::size_t read_data(uint8_t* dst, std::size_t max, uint32_t wait_ms) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        for (;;) {
            {
                std::lock_guard lock(m_);
                // The deadline is checked under the lock, but the 1 ms sleep happens outside it,
                // so push is never blocked by a waiting read.
                if (rx_.size() >= max || std::chrono::steady_clock::now() >= deadline) {
                    const std::size_t n = std::min(max, rx_.size());
                    std::copy_n(rx_.begin(), n, dst);
                    // Consumed bytes leave the front of the deque, so the next read continues the
                    // stream in order.
                    rx_.erase(rx_.begin(), rx_.begin() + std::ptrdiff_t(n));
                    return n;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Keeps every byte the client sends and reports the whole span as written, so a write never
    // comes back short.
    std::size_t write_data(std::span<const uint8_t> data, uint32_t) override {
        std::lock_guard lock(m_);
        tx_.insert(tx_.end(), data.begin(), data.end());
        return data.size();
    }
    // What a queue-status request reports as waiting: just the bytes pushed and not yet read.
    uint32_t queued_bytes() override {
        std::lock_guard lock(m_);
        return uint32_t(rx_.size());
    }

private:
    // Guards both rx_ and tx_, which the test thread and the service thread touch concurrently.
    std::mutex m_;
    std::deque<uint8_t> rx_;
    std::vector<uint8_t> tx_;
};

// One device socket served on its own thread.
class Service {
public:
    // A listen failure is reported with the text listen gives back.
    Service(const std::string& path, wire::DeviceIdentity identity) : device(std::move(identity)) {
        std::string error;
        server_ = wire::DeviceServer::listen(path, &error);
        EXPECT_TRUE(server_) << error;
        // Each loop polls the device for up to 5 ms, so stop and unplug are seen within a few
        // milliseconds. exchange(false) consumes an unplug request, so each request drops the
        // client exactly once.
        thread_ = std::thread([this] {
            while (!stop_) {
                server_->poll_once(device, 5);
                if (unplug_.exchange(false)) server_->drop_client(device);
            }
        });
    }
    // stop() may already have run; the joinable check keeps a second join from happening.
    ~Service() { stop(); }
    // The service goes away: sockets closed, socket file removed.
    void stop() {
        // The flag is set before the join so the loop can end. The server is reset only after the
        // thread has finished, so poll_once never runs on a destroyed server.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }
    // Blocks until the service thread has taken the request, that is, reset the flag. drop_client
    // follows right after that exchange.
    void unplug() {
        unplug_ = true;
        while (unplug_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Public so tests can push receive bytes and inspect what was written.
    TestDevice device;

private:
    std::unique_ptr<wire::DeviceServer> server_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, unplug_{false};
};

// Each test gets a fresh temporary directory, and ORBLINK_DEVICE_DIR points the library at it.
// Only the services a test starts exist there.
class SocketDevices : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orblink-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ::setenv("ORBLINK_DEVICE_DIR", dir_.c_str(), 1);
        install_driver(nullptr);
    }
    void TearDown() override {
        // Handles are closed while their services still run. Clearing services_ then runs
        // ~Service, which stops each thread and removes its socket file.
        orblink::testing::close_all_handles();
        services_.clear();
        ::unsetenv("ORBLINK_DEVICE_DIR");
        fs::remove_all(dir_);
    }
    // The socket is named after the device and the serial is "SN-" plus the name, which the tests
    // later check through the handle's info and the device list. The generation picks the request
    // table.
    Service& serve(const std::string& name, int generation = 1, uint32_t number = 0) {
        wire::DeviceIdentity id;
        id.generation = generation;
        id.serial = "SN-" + name;
        id.identity1 = name;
        id.identity_number = number;
        services_.push_back(std::make_unique<Service>(dir_ + "/" + name, id));
        return *services_.back();
    }
    std::string dir_;
    std::vector<std::unique_ptr<Service>> services_;
};

// The directory beside the two sockets checks that counting skips anything that is not a socket.
TEST_F(SocketDevices, ConfigureWriteAndReadThroughTheService) {
    Service& s = serve("dev0");
    serve("dev1", 2);
    fs::create_directory(dir_ + "/not-a-device");

    uint32_t count = 0;
    ASSERT_EQ(OB_CountDevices(&count), OB_SUCCESS);
    EXPECT_EQ(count, 2u) << "only sockets count";

    OB_HANDLE h = nullptr;
    ASSERT_EQ(OB_OpenIndex(0, &h), OB_SUCCESS);
    struct stat st;
    ASSERT_EQ(::stat((dir_ + "/dev0").c_str(), &st), 0);
    // The handle's instance number is the socket file's inode, truncated to 32 bits.
    EXPECT_EQ(h->dev_inst, uint32_t(st.st_ino));
    EXPECT_EQ(h->request_table, request_table(1));
    EXPECT_STREQ(reinterpret_cast<char*>(h->info), "SN-dev0");

    // What the application's link set-up sends, and what the service keeps of it.
    EXPECT_EQ(OB_ResetPort(h), OB_SUCCESS);
    EXPECT_EQ(OB_SetLineSpeed(h, 115200), OB_SUCCESS);
    // A line speed of 1 is refused with its own status rather than as a general failure.
    EXPECT_EQ(OB_SetLineSpeed(h, 1), OB_SPEED_REFUSED);
    EXPECT_EQ(OB_SetFraming(h, 8, 2, 1), OB_SUCCESS);
    EXPECT_EQ(OB_SetHandshake(h, OB_HANDSHAKE_RTS_CTS, 0x11, 0x13), OB_SUCCESS);
    EXPECT_EQ(OB_SetSpecialChars(h, 0, 0, 0, 0), OB_SUCCESS);
    EXPECT_EQ(OB_SetNotification(h, 0, 0), OB_SUCCESS);
    EXPECT_EQ(OB_AssertDtr(h), OB_SUCCESS);
    EXPECT_EQ(OB_AssertRts(h), OB_SUCCESS);
    EXPECT_EQ(OB_SetIoTimeouts(h, 400, 300), OB_SUCCESS);
    EXPECT_EQ(OB_PurgeBuffers(h, 3), OB_SUCCESS);
    uint32_t state = 0;
    EXPECT_EQ(OB_GetLineState(h, &state), OB_SUCCESS);
    EXPECT_EQ(state, OB_LINE_CTS | OB_LINE_DSR);
    // The service's view of the line settings, read back to confirm that each set-up call reached
    // it.
    const wire::LineSettings& line = s.device.line();
    EXPECT_EQ(line.baud, 115200u);
    EXPECT_EQ(line.word_length, 8);
    EXPECT_EQ(line.stop_bits, 2);
    EXPECT_EQ(line.parity, 1);
    EXPECT_EQ(line.handshake, 0x100);
    EXPECT_TRUE(line.dtr && line.rts);
    EXPECT_EQ(line.read_timeout_ms, 400u);
    EXPECT_EQ(line.write_timeout_ms, 300u);

    const uint8_t cmd[4] = {0x00, 0x42, 0x8F, 0xE0};
    uint32_t put = 0;
    EXPECT_EQ(OB_WriteData(h, cmd, 4, &put), OB_SUCCESS);
    EXPECT_EQ(put, 4u);
    EXPECT_EQ(s.device.written(), std::vector<uint8_t>(cmd, cmd + 4));
    // The comm-style write completes at once here; its overlapped result is that write.
    uint32_t transferred = 0;
    // With a null overlapped argument the write finishes at once, and the result query reports the
    // 3 bytes of that call.
    EXPECT_EQ(OB_CommWrite(h, cmd, 3, &put, nullptr), OB_SUCCESS);
    EXPECT_EQ(OB_CommGetOverlappedResult(h, nullptr, &transferred, 1), OB_SUCCESS);
    EXPECT_EQ(transferred, 3u);

    std::vector<uint8_t> packet(300);
    // Bytes i*7 mod 256 make any loss or reordering across the 256-byte chunks show in the
    // comparison.
    for (std::size_t i = 0; i < packet.size(); ++i) packet[i] = uint8_t(i * 7);
    s.device.push(packet);
    uint32_t rx = 0, tx = 0, ev = 0;
    EXPECT_EQ(OB_GetQueueStatus(h, &rx, &tx, &ev), OB_SUCCESS);
    EXPECT_EQ(rx, 300u);
    std::vector<uint8_t> got;
    uint8_t chunk[256];
    while (got.size() < packet.size()) {
        uint32_t n = 0;
        // As the application does: ask only for what is queued, so no read waits.
        const auto want = uint32_t(std::min(sizeof chunk, packet.size() - got.size()));
        ASSERT_EQ(OB_ReadData(h, chunk, want, &n), OB_SUCCESS);
        // Guards the loop: a read returning 0 bytes would otherwise spin forever.
        ASSERT_GT(n, 0u);
        got.insert(got.end(), chunk, chunk + n);
    }
    EXPECT_EQ(got, packet);

    // The older driver generation on dev1.
    OB_HANDLE old = nullptr;
    // dev1 was served as generation 2, so its handle gets the other request table.
    ASSERT_EQ(OB_OpenIndex(1, &old), OB_SUCCESS);
    EXPECT_EQ(old->request_table, request_table(2));
    EXPECT_STREQ(reinterpret_cast<char*>(old->info), "SN-dev1");
    EXPECT_EQ(OB_AssertRts(old), OB_SUCCESS);
}

// What the comm-style calls set, the service keeps and reports back. A wait reports received
// bytes, also those the connection already holds from a read-ahead.
TEST_F(SocketDevices, CommStateTimeoutsAndEventsReadBackFromTheService) {
    Service& s = serve("dev0");
    OB_HANDLE h = nullptr;
    ASSERT_EQ(OB_OpenIndex(0, &h), OB_SUCCESS);

    OB_COMM_STATE set{};
    set.size = sizeof set;
    set.baud = 57600;
    set.handshake = OB_HANDSHAKE_XON_XOFF;
    set.word_length = 7;
    set.parity = 1;
    set.stop_bits = 2;
    set.xon_char = 0x11;
    set.xoff_char = 0x13;
    set.event_char = 0x7E;
    set.event_enable = 1;
    set.error_char = 0x3F;
    set.error_enable = 1;
    ASSERT_EQ(OB_CommSetState(h, &set), OB_SUCCESS);
    OB_COMM_STATE got;
    // Filling with 0xAA makes any field that CommGetState leaves unwritten fail the memcmp.
    std::memset(&got, 0xAA, sizeof got);
    ASSERT_EQ(OB_CommGetState(h, &got), OB_SUCCESS);
    EXPECT_EQ(std::memcmp(&got, &set, sizeof set), 0);

    // Either form of setting the time-outs; the driver keeps the constants.
    const OB_COMM_TIMEOUTS comm{1, 2, 3, 4, 5};
    // Only the two constants are kept: {1, 2, 3, 4, 5} reads back as {0, 0, 3, 0, 5}.
    ASSERT_EQ(OB_CommSetTimeouts(h, &comm), OB_SUCCESS);
    OB_COMM_TIMEOUTS t{};
    ASSERT_EQ(OB_CommGetTimeouts(h, &t), OB_SUCCESS);
    EXPECT_EQ(std::vector<uint32_t>({t.read_interval, t.read_multiplier, t.read_constant, t.write_multiplier, t.write_constant}),
              std::vector<uint32_t>({0, 0, 3, 0, 5}));
    // The plain time-out call sets the same two constants that CommGetTimeouts reports.
    ASSERT_EQ(OB_SetIoTimeouts(h, 400, 300), OB_SUCCESS);
    ASSERT_EQ(OB_CommGetTimeouts(h, &t), OB_SUCCESS);
    EXPECT_EQ(t.read_constant, 400u);
    EXPECT_EQ(t.write_constant, 300u);

    uint32_t events = 99;
    // With no event mask set, a wait fails instead of blocking.
    EXPECT_EQ(OB_CommWaitEvent(h, &events, nullptr), OB_REQUEST_FAILED) << "no mask: nothing to wait for";
    ASSERT_EQ(OB_CommSetMask(h, OB_EVENT_RXCHAR), OB_SUCCESS);
    ASSERT_EQ(OB_CommWaitEvent(h, &events, nullptr), OB_SUCCESS);
    // The wait returns at once with no event set rather than blocking until data comes.
    EXPECT_EQ(events, 0u) << "nothing received yet";
    s.device.push(std::vector<uint8_t>(300, 0x5A));
    ASSERT_EQ(OB_CommWaitEvent(h, &events, nullptr), OB_SUCCESS);
    EXPECT_EQ(events, OB_EVENT_RXCHAR);
    uint8_t buf[300];
    uint32_t n = 0;
    // A 10-byte read brings along the 290 bytes queued behind it. A wait must still report RXCHAR
    // while they are held on the client side.
    ASSERT_EQ(OB_ReadData(h, buf, 10, &n), OB_SUCCESS);
    ASSERT_EQ(n, 10u); // the other 290 came along with the read and are held here
    ASSERT_EQ(OB_CommWaitEvent(h, &events, nullptr), OB_SUCCESS);
    EXPECT_EQ(events, OB_EVENT_RXCHAR) << "held bytes are received bytes";
    ASSERT_EQ(OB_ReadData(h, buf, 290, &n), OB_SUCCESS);
    ASSERT_EQ(n, 290u);
    ASSERT_EQ(OB_CommWaitEvent(h, &events, nullptr), OB_SUCCESS);
    EXPECT_EQ(events, 0u);
    // With nothing held or queued and nothing waiting to go out, only the transmit-empty event is
    // reported.
    ASSERT_EQ(OB_CommSetMask(h, OB_EVENT_RXCHAR | OB_EVENT_TXEMPTY), OB_SUCCESS);
    ASSERT_EQ(OB_CommWaitEvent(h, &events, nullptr), OB_SUCCESS);
    EXPECT_EQ(events, OB_EVENT_TXEMPTY);
}

TEST_F(SocketDevices, ReadWithNothingQueuedTimesOutEmpty) {
    serve("dev0");
    OB_HANDLE h = nullptr;
    ASSERT_EQ(OB_OpenIndex(0, &h), OB_SUCCESS);
    // Short 30 ms time-outs keep the empty read quick; got starts at 99 so the test can see that
    // it was set to 0.
    ASSERT_EQ(OB_SetIoTimeouts(h, 30, 30), OB_SUCCESS);
    uint8_t buf[16];
    uint32_t got = 99;
    EXPECT_EQ(OB_ReadData(h, buf, sizeof buf, &got), OB_SUCCESS);
    EXPECT_EQ(got, 0u);
}

TEST_F(SocketDevices, ASecondClientIsRefusedUntilTheFirstCloses) {
    serve("dev0");
    serve("dev1");
    OB_HANDLE first = nullptr, second = nullptr;
    ASSERT_EQ(OB_OpenIndex(0, &first), OB_SUCCESS);
    // A second open of a device already open in this process fails with OB_BAD_HANDLE.
    EXPECT_EQ(OB_OpenIndex(0, &second), OB_BAD_HANDLE);
    bool busy = false;
    // A direct connect while the device is taken returns -1 and sets busy, which is how another
    // program would see it.
    EXPECT_EQ(wire::connect_device(dir_ + "/dev0", 2000, &busy), -1) << "another program";
    EXPECT_TRUE(busy);
    EXPECT_EQ(OB_OpenIndex(1, &second), OB_SUCCESS) << "the application moves on to Dev1";

    // The device list finds the open device by its instance number.
    uint32_t count = 0;
    ASSERT_EQ(OB_BuildDeviceList(&count), OB_SUCCESS);
    ASSERT_EQ(count, 2u);
    OB_DEVICE_LIST_ENTRY e;
    ASSERT_EQ(OB_GetDeviceListEntry(0, &e), OB_SUCCESS);
    EXPECT_EQ(e.flags, OB_DEVICE_OPEN_HERE);
    // The list entry carries the open handle's pointer value as an integer.
    EXPECT_EQ(e.handle, uint64_t(reinterpret_cast<uintptr_t>(first)));
    EXPECT_STREQ(e.serial, "SN-dev0");

    EXPECT_EQ(OB_CloseDevice(first), OB_SUCCESS);
    // The service notices the hang-up on its next poll; the open after it gets the device.
    OB_HANDLE again = nullptr;
    OB_STATUS s = OB_BAD_HANDLE;
    // Up to 200 tries 5 ms apart gives the service about a second to notice the closed connection.
    for (int i = 0; i < 200 && s != OB_SUCCESS; ++i) {
        s = OB_OpenIndex(0, &again);
        if (s != OB_SUCCESS) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(s, OB_SUCCESS);
}

TEST_F(SocketDevices, AVanishedServiceFailsRequestsWithoutHangingOrSigpipe) {
    Service& s0 = serve("dev0");
    Service& s1 = serve("dev1");
    OB_HANDLE h0 = nullptr, h1 = nullptr;
    ASSERT_EQ(OB_OpenIndex(0, &h0), OB_SUCCESS);
    ASSERT_EQ(OB_OpenIndex(1, &h1), OB_SUCCESS);

    // Both ways of vanishing, a hang-up and an exit, must fail requests quickly.
    s0.unplug(); // the service hangs up on its client
    s1.stop();   // the service exits
    const uint8_t cmd[4] = {1, 2, 3, 4};
    for (OB_HANDLE h : {h0, h1}) {
        // put starts at 99 so the test can check that a failed write reports 0 bytes.
        uint32_t put = 99, rx, tx, ev;
        EXPECT_EQ(OB_WriteData(h, cmd, 4, &put), OB_REQUEST_FAILED);
        EXPECT_EQ(put, 0u);
        EXPECT_EQ(OB_GetQueueStatus(h, &rx, &tx, &ev), OB_REQUEST_FAILED);
        // Closing a failed handle still succeeds, so the application can always release it.
        EXPECT_EQ(OB_CloseDevice(h), OB_SUCCESS);
    }
    OB_HANDLE h = nullptr;
    EXPECT_EQ(OB_OpenIndex(1, &h), OB_NO_SUCH_DEVICE) << "its socket file is gone";

    // A socket file left behind by a crashed service: present, but it cannot be opened.
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = dir_ + "/dev9";
    // Copies the terminator too; the path must fit in sun_path.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(stale);
    EXPECT_EQ(OB_OpenIndex(1, &h), OB_BAD_HANDLE);

    // A hung service: it listens but never accepts, so no hello comes; the open gives up.
    const std::string hung_path = dir_ + "/dev8";
    std::memcpy(addr.sun_path, hung_path.c_str(), hung_path.size() + 1);
    int hung = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(hung, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A backlog of 1 lets the connect succeed, but no accept follows, so the open waits for a
    // hello that never comes.
    ASSERT_EQ(::listen(hung, 1), 0);
    EXPECT_EQ(OB_OpenIndex(1, &h), OB_BAD_HANDLE);
    ::close(hung);
}

// Replies the library must treat as a failed request: never a crash, an over-read or a hang.
TEST(SocketReplies, MalformedOrMissingRepliesFailAndHangUp) {
    // Overwrites byte 0 with the low byte of magic. With the default value it writes the low byte
    // of kMagic; with 0 it spoils the header.
    auto header = [](uint32_t kind, uint32_t a, uint32_t b, uint32_t length, uint32_t magic = wire::kMagic) {
        std::vector<uint8_t> out(wire::kHeaderSize);
        wire::encode_header(wire::Header{kind, a, b, length}, out.data());
        out[0] = uint8_t(magic);
        return out;
    };
    // Pads the message with 0xAB bytes to make a payload of n bytes.
    auto with_payload = [](std::vector<uint8_t> h, std::size_t n) {
        h.resize(h.size() + n, 0xAB);
        return h;
    };
    enum Op { Control, Read, Write };
    struct Case {
        const char* name;
        Op op;
        std::vector<uint8_t> reply;
        bool close_after; // false: the service stays silent
    };
    const std::vector<Case> cases = {
        {"wrong magic", Control, header(0x82, 0, 0, 0, 0x00), true},
        {"reply of another kind", Control, header(0x83, 0, 0, 0), true},
        {"output longer than asked", Control, with_payload(header(0x82, 0, 0, 9), 9), true},
        {"length beyond the maximum", Control, header(0x82, 0, 0, wire::kMaxPayload + 1), true},
        {"payload cut short", Control, with_payload(header(0x82, 0, 0, 4), 2), true},
        {"header cut short", Read, std::vector<uint8_t>(7, 0), true},
        {"more data than asked with its read-ahead", Read,
         with_payload(header(0x83, 0, 0, wire::kReadAheadBytes + 1), wire::kReadAheadBytes + 1), true},
        {"write count above what was sent", Write, header(0x84, 0, 5, 0), true},
        {"write reply with payload", Write, with_payload(header(0x84, 0, 4, 1), 1), true},
        {"hung up", Read, {}, true},
        {"silent", Read, {}, false},
    };
    // A fresh socket pair for each case, so one malformed reply cannot affect the next case.
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        auto conn = make_socket_connection(fds[0]);
        // An empty reply sends nothing, so write_all's result only matters when there are bytes to
        // send.
        ASSERT_TRUE(wire::write_all(fds[1], c.reply.data(), c.reply.size()) || c.reply.empty());
        // Shutting the write half gives end-of-stream after the reply. The silent case leaves it
        // open, so the read must give up on its own.
        if (c.close_after) ::shutdown(fds[1], SHUT_WR);
        uint8_t buf[16] = {};
        // n starts at 99 so each case checks that a failed request sets the count to 0.
        uint32_t n = 99;
        bool ok = true;
        switch (c.op) {
        // The control request asks for at most 8 bytes of output, so the 9-byte payload case is
        // over-long.
        case Control: ok = conn->control(0x220168, buf, 4, buf, 8, &n); break;
        case Read: ok = conn->read(buf, 16, &n); break;
        case Write: ok = conn->write(buf, 4, &n); break;
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(n, 0u) << c.name;
        // The stream is out of step now: later requests fail without waiting.
        EXPECT_FALSE(conn->control(0x220004, nullptr, 0, nullptr, 0, &n)) << c.name;
        ::close(fds[1]);
    }
}

TEST(SocketReplies, StatusWordsAndShortOutput) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto conn = make_socket_connection(fds[0]);
    auto send = [&](uint32_t kind, uint32_t a, uint32_t b, std::vector<uint8_t> payload) {
        ASSERT_TRUE(wire::send_message(fds[1], wire::Header{kind, a, b, 0}, payload));
    };
    uint8_t out[8];
    uint32_t n = 0;
    // A nonzero first word marks a rejected request. Because the reply is complete, the next
    // request still lines up with its reply.
    send(0x82, 1, 0, {});
    EXPECT_FALSE(conn->control(0x220004, nullptr, 0, out, 8, &n)) << "rejected request";
    send(0x82, 0, 0, {1, 2});
    EXPECT_TRUE(conn->control(0x220168, nullptr, 0, out, 8, &n)) << "the stream stays usable";
    EXPECT_EQ(n, 2u);
    send(0x83, 5, 0, {9, 9, 9});
    // A read reply with a nonzero status still delivers its 3 bytes, and n reports them even
    // though the call returns false.
    EXPECT_FALSE(conn->read(out, 8, &n)) << "a failed read that moved bytes";
    EXPECT_EQ(n, 3u);
    // The write count comes from the reply's second word, here 4.
    send(0x84, 0, 4, {});
    EXPECT_TRUE(conn->write(out, 4, &n));
    EXPECT_EQ(n, 4u);
    ::close(fds[1]);
}

TEST(Wire, HeadersAndRequestCodes) {
    uint8_t raw[wire::kHeaderSize];
    wire::encode_header(wire::Header{2, 0x220198, 104, 104}, raw);
    auto h = wire::decode_header(raw);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->kind, 2u);
    EXPECT_EQ(h->a, 0x220198u);
    EXPECT_EQ(h->length, 104u);
    // A 19-byte span is too short to decode as a header.
    EXPECT_FALSE(wire::decode_header(std::span<const uint8_t>(raw, 19)));

    // The index is the offset from the generation's base divided by 4: 0x198 is 408, and 408 / 4 =
    // 102. Generation 2's code is 0x800 higher and maps to the same 102.
    EXPECT_EQ(wire::request_index(1, 0x220198), std::optional<uint32_t>(102));
    EXPECT_EQ(wire::request_index(2, 0x220998), std::optional<uint32_t>(102));
    EXPECT_FALSE(wire::request_index(2, 0x220198)) << "generations never share a code";
    // 0x1C0 is 448, and 448 / 4 = 112, which is beyond the table. 0x220002 is not on a 4-byte step
    // and is rejected.
    EXPECT_FALSE(wire::request_index(1, 0x2201C0)) << "index 112 is past the table";
    EXPECT_FALSE(wire::request_index(1, 0x220002));

    // Texts without terminators come back terminated.
    std::vector<uint8_t> info(wire::kDeviceInfoSize, 'x');
    auto decoded = wire::decode_device_info(info);
    EXPECT_EQ(std::strlen(decoded.serial), 15u);
    EXPECT_EQ(std::strlen(decoded.description), 63u);
}

} // namespace
