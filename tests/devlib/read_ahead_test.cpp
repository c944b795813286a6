// SPDX-License-Identifier: MIT
// Read-ahead in the socket driver: a read takes what the service already holds beyond the count
// asked for, and later reads are served from it without a round trip. The stream a caller sees
// must stay exactly the service's stream.
#include "devlib/src/driver_socket.h"
#include "orblink.h"
#include "orblink_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

// g++ 12 pairs the replaced global new and delete below wrongly once it inlines them, and
// reports malloc/free as mismatched; they are the matching pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// Allocations of the calling thread only: the service thread allocates as it likes.
thread_local long t_allocations = 0;
} // namespace

void* operator new(std::size_t n) {
    ++t_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace orblink;
namespace fs = std::filesystem;

namespace {

// A device whose receive stream is the byte sequence 0, 1, 2, ... (mod 251), released by the test
// in portions; it counts the read requests it serves.
class CountingDevice final : public wire::BasicDevice {
public:
    void release(std::size_t n) {
        std::lock_guard lock(m_);
        released_ += n;
    }
    int read_requests() const { return read_requests_; }

    uint32_t read(uint32_t max, std::vector<uint8_t>& data) override {
        ++read_requests_;
        return BasicDevice::read(max, data);
    }

protected:
    std::size_t read_data(uint8_t* dst, std::size_t max, uint32_t) override {
        std::lock_guard lock(m_);
        std::size_t n = 0;
        for (; n < max && sent_ < released_; ++n, ++sent_) dst[n] = uint8_t(sent_ % 251);
        return n;
    }
    uint32_t queued_bytes() override {
        std::lock_guard lock(m_);
        return uint32_t(released_ - sent_);
    }
    void purge(uint32_t mask) override {
        std::lock_guard lock(m_);
        if (mask & 1) sent_ = released_;
    }

private:
    std::mutex m_;
    std::size_t released_ = 0, sent_ = 0;
    std::atomic<int> read_requests_{0};
};

class ReadAhead : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orblink-ahead-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ::setenv("ORBLINK_DEVICE_DIR", dir_.c_str(), 1);
        server_ = wire::DeviceServer::listen(dir_ + "/dev0");
        ASSERT_TRUE(server_);
        thread_ = std::thread([this] {
            while (!stop_) {
                server_->poll_once(device_, 5);
                if (unplug_.exchange(false)) server_->drop_client(device_);
            }
        });
        ASSERT_EQ(OB_OpenIndex(0, &h_), OB_SUCCESS);
        ASSERT_EQ(OB_SetIoTimeouts(h_, 20, 20), OB_SUCCESS);
    }
    void TearDown() override {
        if (h_) OB_CloseDevice(h_);
        stop_ = true;
        thread_.join();
        server_.reset();
        ::unsetenv("ORBLINK_DEVICE_DIR");
        fs::remove_all(dir_);
    }
    // One ReadTimer tick: queue status, then reads of at most 256 bytes until that much came.
    std::vector<uint8_t> tick() {
        uint32_t rx = 0, tx = 0, ev = 0;
        EXPECT_EQ(OB_GetQueueStatus(h_, &rx, &tx, &ev), OB_SUCCESS);
        std::vector<uint8_t> out;
        uint8_t chunk[256];
        while (rx > 0) {
            uint32_t got = 0;
            const uint32_t want = rx < 256 ? rx : 256;
            if (OB_ReadData(h_, chunk, want, &got) != OB_SUCCESS || got == 0) break;
            out.insert(out.end(), chunk, chunk + got);
            rx -= got;
        }
        return out;
    }
    static void expect_stream(const std::vector<uint8_t>& bytes, std::size_t from) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != uint8_t((from + i) % 251)) return ADD_FAILURE() << "byte " << from + i << " out of order";
    }

    std::string dir_;
    CountingDevice device_;
    std::unique_ptr<wire::DeviceServer> server_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, unplug_{false};
    OB_HANDLE h_ = nullptr;
};

// Ticks of the engine's pattern over a stream released in uneven portions: every byte once, in
// order, and a whole packet costs one read request instead of one per 256 bytes.
TEST_F(ReadAhead, EnginePatternGetsTheWholeStreamInOrderWithFewRequests) {
    std::size_t total = 0;
    for (std::size_t portion : {6147u, 6147u, 300u, 1u, 20000u, 255u, 257u, 65536u, 70000u}) {
        device_.release(portion);
        const int before = device_.read_requests();
        std::vector<uint8_t> got;
        while (got.size() < portion) {
            auto more = tick();
            ASSERT_FALSE(more.empty()) << "stalled at " << total + got.size();
            got.insert(got.end(), more.begin(), more.end());
        }
        ASSERT_EQ(got.size(), portion);
        expect_stream(got, total);
        total += portion;
        EXPECT_LE(device_.read_requests() - before, int(portion / 65536 + 2)) << "portion " << portion;
    }
    uint32_t rx = 1, tx, ev;
    ASSERT_EQ(OB_GetQueueStatus(h_, &rx, &tx, &ev), OB_SUCCESS);
    EXPECT_EQ(rx, 0u);
}

// The engine calls the library on every tick: once a connection is warm, a tick allocates nothing.
TEST_F(ReadAhead, TicksAllocateNothingInTheCaller) {
    device_.release(6147);
    tick();
    uint32_t line = 0;
    const long before = t_allocations;
    for (int i = 0; i < 10; ++i) {
        device_.release(6147);
        uint32_t rx = 0, tx, ev;
        ASSERT_EQ(OB_GetQueueStatus(h_, &rx, &tx, &ev), OB_SUCCESS);
        ASSERT_EQ(OB_GetLineState(h_, &line), OB_SUCCESS);
        uint8_t chunk[256];
        for (uint32_t got = 0; rx > 0; rx -= got)
            ASSERT_EQ(OB_ReadData(h_, chunk, rx < 256 ? rx : 256, &got), OB_SUCCESS);
        const uint8_t command[4] = {0x00, 0x41, 0x8F, 0xE0};
        uint32_t put = 0;
        ASSERT_EQ(OB_WriteData(h_, command, 4, &put), OB_SUCCESS);
    }
    EXPECT_EQ(t_allocations - before, 0);
}

// The queue status counts what the library holds; a receive purge empties it too.
TEST_F(ReadAhead, QueueStatusCountsHeldBytesAndPurgeDropsThem) {
    device_.release(1000);
    uint8_t buf[1000];
    uint32_t got = 0, rx = 0, tx, ev;
    ASSERT_EQ(OB_ReadData(h_, buf, 100, &got), OB_SUCCESS);
    ASSERT_EQ(got, 100u);
    ASSERT_EQ(OB_GetQueueStatus(h_, &rx, &tx, &ev), OB_SUCCESS);
    EXPECT_EQ(rx, 900u);
    ASSERT_EQ(OB_ReadData(h_, buf, 50, &got), OB_SUCCESS);
    expect_stream({buf, buf + got}, 100);

    ASSERT_EQ(OB_PurgeBuffers(h_, 1), OB_SUCCESS);
    ASSERT_EQ(OB_GetQueueStatus(h_, &rx, &tx, &ev), OB_SUCCESS);
    EXPECT_EQ(rx, 0u);
    device_.release(10);
    ASSERT_EQ(OB_ReadData(h_, buf, 10, &got), OB_SUCCESS);
    ASSERT_EQ(got, 10u);
    expect_stream({buf, buf + got}, 1000);
}

// A read larger than what is held takes the held bytes first and the rest from the service.
TEST_F(ReadAhead, ReadSpanningHeldAndNewBytesKeepsTheOrder) {
    device_.release(300);
    uint8_t buf[600];
    uint32_t got = 0;
    ASSERT_EQ(OB_ReadData(h_, buf, 10, &got), OB_SUCCESS); // holds 290 now
    device_.release(300);
    ASSERT_EQ(OB_ReadData(h_, buf, 590, &got), OB_SUCCESS);
    ASSERT_EQ(got, 590u);
    expect_stream({buf, buf + got}, 10);
}

// Unplugged with bytes held: what arrived before the unplug is still delivered, in order; the
// next request that needs the service fails and the handle stays failed.
TEST_F(ReadAhead, UnplugWithHeldBytesDeliversThemThenFails) {
    device_.release(1000);
    uint8_t buf[1000];
    uint32_t got = 0;
    ASSERT_EQ(OB_ReadData(h_, buf, 100, &got), OB_SUCCESS);
    unplug_ = true;
    while (unplug_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(OB_ReadData(h_, buf, 900, &got), OB_SUCCESS);
    ASSERT_EQ(got, 900u);
    expect_stream({buf, buf + got}, 100);
    uint32_t rx, tx, ev;
    EXPECT_EQ(OB_GetQueueStatus(h_, &rx, &tx, &ev), OB_REQUEST_FAILED);
    EXPECT_EQ(OB_ReadData(h_, buf, 1, &got), OB_REQUEST_FAILED);
}

// A batch cut off in the middle of its payload: nothing of it reaches the caller, the request
// fails, and so does everything after it (the stream is out of step).
TEST(ReadAheadReplies, BatchCutShortDeliversNothing) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto conn = make_socket_connection(fds[0]);
    std::vector<uint8_t> reply(wire::kHeaderSize + 3000, 0x5A);
    wire::encode_header(wire::Header{0x83, 0, 0, 6000}, reply.data());
    ASSERT_TRUE(wire::write_all(fds[1], reply.data(), reply.size()));
    ::shutdown(fds[1], SHUT_WR);
    uint8_t buf[256];
    uint32_t got = 99;
    EXPECT_FALSE(conn->read(buf, 256, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(conn->read(buf, 256, &got));
    EXPECT_EQ(got, 0u);
    ::close(fds[1]);
}

} // namespace
