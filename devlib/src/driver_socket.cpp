// SPDX-License-Identifier: MIT
// Linux driver layer: devices are the sockets of a device service (docs/device-protocol.md).
#include "driver_socket.h"

#include "orblink_wire.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orblink {
namespace {

namespace wire = orblink::wire;

// Time a service gets beyond the time-out it applies itself, before we give up on it.
constexpr int kGuardMs = 2000;

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The nominal request index of a code of either table.
std::optional<uint32_t> index_of(uint32_t code) {
    for (int table = 1; table <= 2; ++table)
        if (auto index = wire::request_index(table, code)) return index;
    return std::nullopt;
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

class SocketConnection final : public Connection {
public:
    explicit SocketConnection(int fd) : fd_(fd) {
        ahead_.resize(wire::kReadAheadBytes);
        reply_.payload.reserve(wire::kReadAheadBytes);
    }
    ~SocketConnection() override { hang_up(); }

    bool control(uint32_t code, const void* in, uint32_t in_size, void* out, uint32_t out_size,
                 uint32_t* returned) override {
        *returned = 0;
        if (fd_ < 0) return false;
        // The time-outs pass through here on their way to the service; remember them to know
        // how long a read or write may take.
        uint32_t read_to = read_timeout_, write_to = write_timeout_;
        note_timeouts(code, static_cast<const uint8_t*>(in), in_size, read_to, write_to);
        wire::Header h{uint32_t(wire::Kind::Ioctl), code, out_size, 0};
        if (!wire::send_message(fd_, h, {static_cast<const uint8_t*>(in), in ? in_size : 0},
                                kGuardMs))
            return fail();
        wire::Reply& reply = reply_;
        if (wire::receive_reply(fd_, wire::Kind::Ioctl, out_size, reply, kGuardMs) !=
            wire::IoResult::Ok)
            return fail();
        if (reply.status != 0) return false;
        if (reply.count) std::memcpy(out, reply.payload.data(), reply.count);
        *returned = reply.count;
        read_timeout_ = read_to;
        write_timeout_ = write_to;
        account_held_bytes(code, static_cast<const uint8_t*>(in), in_size, static_cast<uint8_t*>(out), *returned);
        return true;
    }

    // Bytes held from an earlier read-ahead come first; only what they do not cover is asked
    // of the service, with room for the next batch.
    bool read(void* buffer, uint32_t count, uint32_t* got) override {
        *got = 0;
        last_transfer_ = 0;
        if (fd_ < 0) return false;
        count = std::min(count, wire::kMaxPayload);
        auto* dst = static_cast<uint8_t*>(buffer);
        const uint32_t held = std::min(count, held_bytes());
        if (held) std::memcpy(dst, ahead_.data() + ahead_begin_, held);
        ahead_begin_ += held;
        *got = last_transfer_ = held;
        if (held == count) return true;

        const uint32_t rest = count - held;
        const uint32_t extra = rest < wire::kReadAheadBytes ? wire::kReadAheadBytes - rest : 0;
        if (!wire::send_message(fd_, wire::Header{uint32_t(wire::Kind::Read), rest, extra, 0}, {},
                                kGuardMs))
            return fail();
        if (wire::receive_reply(fd_, wire::Kind::Read, rest + extra, reply_, guard(read_timeout_)) !=
            wire::IoResult::Ok)
            return fail();
        const uint32_t take = std::min(reply_.count, rest);
        if (take) std::memcpy(dst + held, reply_.payload.data(), take);
        ahead_begin_ = 0;
        ahead_end_ = reply_.count - take;
        if (ahead_end_) std::memcpy(ahead_.data(), reply_.payload.data() + take, ahead_end_);
        *got = last_transfer_ = held + take;
        return reply_.status == 0;
    }

    bool write(const void* buffer, uint32_t count, uint32_t* put) override {
        *put = 0;
        last_transfer_ = 0;
        if (fd_ < 0) return false;
        count = std::min(count, wire::kMaxPayload);
        if (!wire::send_message(fd_, wire::Header{uint32_t(wire::Kind::Write), 0, 0, 0},
                                {static_cast<const uint8_t*>(buffer), count},
                                guard(write_timeout_)))
            return fail();
        wire::Reply& reply = reply_;
        if (wire::receive_reply(fd_, wire::Kind::Write, count, reply, guard(write_timeout_)) !=
            wire::IoResult::Ok)
            return fail();
        *put = last_transfer_ = reply.count;
        return reply.status == 0;
    }

    bool overlapped_result(void*, uint32_t* transferred, bool) override {
        *transferred = last_transfer_;
        return true;
    }

private:
    static int guard(uint32_t timeout_ms) {
        return int(std::min<uint64_t>(uint64_t(timeout_ms) + kGuardMs, 600000));
    }

    static void note_timeouts(uint32_t code, const uint8_t* in, uint32_t size, uint32_t& read_to,
                              uint32_t& write_to) {
        auto index = index_of(code);
        if (!index || *index != wire::kSetTimeouts || !in) return;
        if (size >= 20) {
            read_to = get32(in + 8);
            write_to = get32(in + 16);
        } else if (size >= 8) {
            read_to = get32(in);
            write_to = get32(in + 4);
        }
    }

    uint32_t held_bytes() const { return ahead_end_ - ahead_begin_; }

    // The bytes held here are part of the receive queue: the queue status counts them, a
    // receive purge drops them and a wait for received bytes sees them.
    void account_held_bytes(uint32_t code, const uint8_t* in, uint32_t in_size, uint8_t* out, uint32_t returned) {
        auto index = index_of(code);
        if (!index) return;
        if (*index == wire::kGetQueueStatus && out && returned >= 4) {
            const uint64_t total = uint64_t(get32(out)) + held_bytes();
            put32(out, uint32_t(std::min<uint64_t>(total, UINT32_MAX)));
        } else if (*index == wire::kPurge && in && in_size >= 4 && (get32(in) & 1)) {
            ahead_begin_ = ahead_end_ = 0;
        } else if (*index == wire::kSetWaitMask && in && in_size >= 4) {
            wait_mask_ = get32(in);
        } else if (*index == wire::kWaitEvent && out && returned >= 4 && held_bytes() &&
                   (wait_mask_ & wire::kEventRxChar)) {
            put32(out, get32(out) | wire::kEventRxChar);
        }
    }

    // After a lost, late or malformed reply the stream is out of step: hang up for good (and
    // drop what was held: the handle delivers nothing more).
    bool fail() {
        hang_up();
        return false;
    }
    void hang_up() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ahead_begin_ = ahead_end_ = 0;
    }

    int fd_;
    std::vector<uint8_t> ahead_; // read-ahead: bytes [ahead_begin_, ahead_end_) not yet delivered
    uint32_t ahead_begin_ = 0;
    uint32_t ahead_end_ = 0;
    wire::Reply reply_; // kept, so a read allocates nothing
    uint32_t read_timeout_ = 0;
    uint32_t write_timeout_ = 0;
    uint32_t last_transfer_ = 0;
    uint32_t wait_mask_ = 0; // as last sent to the service
};

std::string device_dir() {
    if (const char* dir = std::getenv("ORBLINK_DEVICE_DIR"); dir && *dir) return dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return std::string(runtime && *runtime ? runtime : "/tmp") + "/orblink";
}

// The sockets of the device directory in name order; nothing if it cannot be read.
std::optional<std::vector<DeviceRef>> list_devices() {
    const std::string dir = device_dir();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::vector<std::pair<std::string, DeviceRef>> found;
    while (dirent* e = ::readdir(d)) {
        std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        uint32_t instance = uint32_t(st.st_ino);
        found.push_back({e->d_name, DeviceRef{path, instance ? instance : 1}});
    }
    ::closedir(d);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    std::vector<DeviceRef> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

class SocketDriver final : public Driver {
public:
    Lookup find(uint32_t n, DeviceRef& out) override {
        auto devices = list_devices();
        if (!devices) return Lookup::Failed;
        if (n >= devices->size()) return Lookup::NoMore;
        out = (*devices)[n];
        return Lookup::Found;
    }
    std::optional<uint32_t> count() override {
        auto devices = list_devices();
        if (!devices) return std::nullopt;
        return uint32_t(devices->size());
    }
    std::unique_ptr<Connection> open(const std::string& path) override {
        int fd = wire::connect_device(path, kGuardMs);
        if (fd < 0) return nullptr;
        return make_socket_connection(fd);
    }
};

} // namespace

std::unique_ptr<Connection> make_socket_connection(int fd) {
    return std::make_unique<SocketConnection>(fd);
}

Driver& platform_driver() {
    static SocketDriver driver;
    return driver;
}

} // namespace orblink
