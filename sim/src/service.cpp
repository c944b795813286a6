// SPDX-License-Identifier: MIT
#include "sim/service.h"

#include "orblink_service.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace orv::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Device k's socket name, e.g. k = 2 gives "dev2"; create joins it to the device directory.
std::string socket_name(int k) { return "dev" + std::to_string(k); }

// A simulated instrument behind a wire device. The device server calls the overridden hooks below,
// and each one first calls tick so the instrument is current before bytes move. With the virtual
// clock, the instrument's time moves only when read_data or queued_bytes step it.
class SimDevice : public orblink::wire::BasicDevice {
public:
    // The instrument is copied from the options, and the identity is built from its id bytes and
    // the device number. Both callbacks capture this and write to the log only when one was given.
    SimDevice(const DeviceOptions& opt, int number, bool virtual_clock, FILE* log)
        : BasicDevice(identity_for(opt, number)), opt_(opt), virtual_(virtual_clock), log_(log),
          instrument_(opt.instrument) {
        // One log line per register write: time, register, value, e.g. "0.125000 3 17".
        instrument_.on_register([this](double t, int r, int v) {
            if (log_) std::fprintf(log_, "%.6f %d %d\n", t, r, v);
        });
        // total is a running count, so it replaces dropped_ rather than adding to it; the atomic
        // lets Service read it while the serving thread updates it.
        instrument_.on_drop([this](double t, uint64_t total) {
            dropped_.store(total);
            if (log_) std::fprintf(log_, "# %.6f dropped %llu\n", t, static_cast<unsigned long long>(total));
        });
    }

    // Wall time moves the instrument; the virtual clock moves only on demand.
    void tick() {
        // In wall-clock mode the instrument catches up to the seconds since power_on; sent_
        // mirrors its packet count for readers on other threads.
        if (!virtual_) instrument_.advance_to(elapsed());
        sent_.store(instrument_.packets_sent(), std::memory_order_relaxed);
    }
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - epoch_).count(); }
    // Power cycling resets the instrument and restarts elapsed() at zero. In virtual mode the
    // instrument is set to time 0 explicitly, since tick never advances it there.
    void power_on() {
        instrument_.power_cycle();
        epoch_ = Clock::now();
        if (virtual_) instrument_.advance_to(0.0);
    }
    Instrument& instrument() { return instrument_; }
    uint64_t dropped() const { return dropped_.load(); }
    uint64_t sent() const { return sent_.load(std::memory_order_relaxed); }
    FILE* log() const { return log_; }
    // The flag is borrowed, not owned; read_data polls it to cut a wall-clock wait short, and null
    // means no early stop.
    void set_stop_flag(const std::atomic<bool>* stop) { stop_ = stop; }

protected:
    // Returns at most max bytes, possibly none. In virtual mode it steps the instrument up to 64
    // times, stopping once max bytes are queued or step returns false; a wait_ms of 0 only drains
    // what is already queued. In wall-clock mode it polls every millisecond until enough bytes are
    // queued, the wait ends or the stop flag is set.
    std::size_t read_data(uint8_t* dst, std::size_t max, uint32_t wait_ms) override {
        tick();
        if (virtual_) {
            // Packets on demand: produce until the read can be served or nothing is due.
            for (int i = 0; i < 64 && instrument_.queued() < max && wait_ms > 0; ++i)
                if (!instrument_.step(1.0)) break;
            return instrument_.read(dst, max);
        }
        // E.g. wait_ms 100 allows about 100 one-millisecond polls before whatever is queued is
        // returned.
        auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
        while (instrument_.queued() < max && Clock::now() < deadline && !(stop_ && stop_->load())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            tick();
        }
        return instrument_.read(dst, max);
    }
    // The whole buffer is always reported as written; the time-out argument is ignored.
    std::size_t write_data(std::span<const uint8_t> data, uint32_t) override {
        tick();
        instrument_.write(data);
        return data.size();
    }
    uint32_t queued_bytes() override {
        tick();
        // An empty queue in virtual mode gets one step, so a caller polling the count sees data
        // without reading first.
        if (virtual_ && instrument_.queued() == 0) instrument_.step(1.0);
        return uint32_t(instrument_.queued());
    }
    void purge(uint32_t mask) override {
        tick();
        instrument_.purge(mask);
    }
    void on_connect() override {
        BasicDevice::on_connect();
        // A new handle starts with an empty driver buffer; the instrument keeps its registers.
        tick();
        // The buffer is sized to the queued count so that a single read drains it.
        std::vector<uint8_t> sink(instrument_.queued());
        instrument_.read(sink.data(), sink.size());
    }

private:
    // The serial is "RT" followed by bytes 1 to 4 of the id as two hex digits each, 10 characters
    // that fit the 16-byte buffer. identity_number counts from 1, so device 0 reports 1.
    static orblink::wire::DeviceIdentity identity_for(const DeviceOptions& opt, int number) {
        orblink::wire::DeviceIdentity id;
        char serial[16];
        const auto& b = opt.instrument.id;
        std::snprintf(serial, sizeof serial, "RT%02X%02X%02X%02X", b[1], b[2], b[3], b[4]);
        id.serial = serial;
        id.identity2 = serial;
        id.description = "RTM5800 USB Oscilloscope";
        id.identity1 = "RTM5800";
        id.identity_number = uint32_t(number + 1);
        return id;
    }

    DeviceOptions opt_;
    bool virtual_;
    // Borrowed: the owning Slot closes it in ~Impl.
    FILE* log_;
    Instrument instrument_;
    // Reset by power_on; elapsed() measures from here.
    Clock::time_point epoch_ = Clock::now();
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> sent_{0};
    const std::atomic<bool>* stop_ = nullptr;
};

// Per-device state shared by Service's methods and the thread serving the device. server is null
// while the device is unplugged. next_change at time_point::max means no change is scheduled, and
// next_is_unplug says which change is due.
struct Slot {
    std::unique_ptr<SimDevice> device;
    std::unique_ptr<orblink::wire::DeviceServer> server;
    std::string path;
    DeviceOptions options;
    Clock::time_point next_change{Clock::time_point::max()};
    bool next_is_unplug = false;
    std::atomic<int> request{0}; // 1 unplug, 2 replug
    // Atomic because plugged() can read it while the serving thread flips it.
    std::atomic<bool> plugged{false};
    // Owned by the slot; closed in ~Impl after the dropped total is written to it.
    FILE* log = nullptr;
};

} // namespace

struct Service::Impl {
    SimulatorOptions options;
    std::string dir;
    std::vector<std::unique_ptr<Slot>> slots;

    // Each client is dropped before its server is reset. Each log gets a final "# dropped N" line
    // before it is closed. The devices themselves go with the slots afterwards.
    ~Impl() {
        for (auto& s : slots) {
            if (s->server && s->device) s->server->drop_client(*s->device);
            s->server.reset();
            if (s->log) {
                std::fprintf(s->log, "# dropped %llu\n", static_cast<unsigned long long>(s->device->dropped()));
                std::fclose(s->log);
            }
        }
    }

    // Listens on the slot's socket path, passing error to listen. It then powers the instrument
    // on, so each plug starts from a fresh clock, and schedules the next unplug. On failure the
    // slot stays unplugged.
    bool plug(Slot& s, std::string* error) {
        s.server = orblink::wire::DeviceServer::listen(s.path, error);
        if (!s.server) return false;
        s.device->power_on();
        s.plugged = true;
        schedule_unplug(s);
        return true;
    }
    // Drops the client, removes the socket and resets the instrument, then schedules a replug. A
    // negative replug_after_s leaves the device unplugged until a replug is requested; e.g. 2.5
    // sets next_change 2.5 s from now.
    void unplug(Slot& s) {
        if (s.server) {
            s.server->drop_client(*s.device);
            s.server.reset(); // removes the socket file: the device is gone
        }
        s.device->instrument().power_cycle();
        s.plugged = false;
        if (s.options.replug_after_s >= 0) {
            s.next_change = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(s.options.replug_after_s));
            s.next_is_unplug = false;
        } else {
            s.next_change = Clock::time_point::max();
        }
    }
    // An unplug_after_s of 0 unplugs on the next pass of the serving loop; a negative value
    // schedules nothing.
    void schedule_unplug(Slot& s) {
        if (s.options.unplug_after_s >= 0) {
            s.next_change = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(s.options.unplug_after_s));
            s.next_is_unplug = true;
        } else {
            s.next_change = Clock::time_point::max();
        }
    }
};

Service::Service(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
Service::~Service() = default;

// Uses default_device_dir when options.dir is empty and creates it. Each device then gets a socket
// path, an optional register log and a device that is plugged at once, so every socket exists when
// this returns. Any failure returns null with error set.
std::unique_ptr<Service> Service::create(const SimulatorOptions& options, std::string* error) {
    auto d = std::make_unique<Impl>();
    d->options = options;
    d->dir = options.dir.empty() ? default_device_dir() : options.dir;
    std::error_code ec;
    std::filesystem::create_directories(d->dir, ec);
    if (ec) {
        if (error) *error = "cannot create " + d->dir + ": " + ec.message();
        return nullptr;
    }
    for (std::size_t k = 0; k < options.devices.size(); ++k) {
        auto s = std::make_unique<Slot>();
        s->options = options.devices[k];
        s->path = d->dir + "/" + socket_name(int(k));
        if (!options.log_registers.empty()) {
            // Device 0 logs to the given name and the others add their number, e.g. "regs",
            // "regs.1", "regs.2".
            std::string file = options.log_registers + (k ? "." + std::to_string(k) : "");
            s->log = std::fopen(file.c_str(), "w");
            if (!s->log) {
                if (error) *error = "cannot write " + file;
                return nullptr;
            }
        }
        s->device = std::make_unique<SimDevice>(s->options, int(k), options.virtual_clock, s->log);
        if (!d->plug(*s, error)) return nullptr;
        d->slots.push_back(std::move(s));
    }
    return std::unique_ptr<Service>(new Service(std::move(d)));
}

// Serves every slot until stop is set. Slot 0 runs on the calling thread and each other slot on
// its own thread; the call returns after all threads are joined. With no slots it returns at once.
void Service::run(const std::atomic<bool>& stop) {
    // One thread per instrument: a read that waits out its time-out on one device must not
    // hold up the requests of another.
    auto serve = [this, &stop](Slot& s) {
        s.device->set_stop_flag(&stop);
        while (!stop.load()) {
            // exchange consumes the request, so each one is acted on once; a request for the state
            // the device is already in is dropped.
            int req = s.request.exchange(0);
            if (req == 1 && s.plugged) d_->unplug(s);
            if (req == 2 && !s.plugged) d_->plug(s, nullptr);
            // If a scheduled plug fails, next_change stays in the past, so the plug is retried on
            // every pass until it succeeds.
            if (Clock::now() >= s.next_change) {
                if (s.next_is_unplug) d_->unplug(s);
                else d_->plug(s, nullptr);
            }
            if (s.server) {
                s.device->tick();
                s.server->poll_once(*s.device, 4);
                // Logs are flushed on each pass so the file can be read while the service runs.
                if (s.log) std::fflush(s.log);
            } else {
                // While unplugged there is no server to poll, so the loop only sleeps.
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < d_->slots.size(); ++k) threads.emplace_back(serve, std::ref(*d_->slots[k]));
    if (!d_->slots.empty()) serve(*d_->slots[0]);
    for (auto& t : threads) t.join();
}

const std::string& Service::directory() const { return d_->dir; }
// at throws std::out_of_range for a device number outside 0 to device_count() - 1; the other
// per-device accessors do the same.
std::string Service::device_path(int device) const { return d_->slots.at(std::size_t(device))->path; }
int Service::device_count() const { return int(d_->slots.size()); }
uint64_t Service::dropped_packets(int device) const { return d_->slots.at(std::size_t(device))->device->dropped(); }
uint64_t Service::packets_sent(int device) const { return d_->slots.at(std::size_t(device))->device->sent(); }
uint64_t Service::total_dropped() const {
    uint64_t n = 0;
    for (const auto& s : d_->slots) n += s->device->dropped();
    return n;
}
// A later request overwrites one the serving thread has not yet taken, so only the last one
// counts.
void Service::request_unplug(int device) { d_->slots.at(std::size_t(device))->request = 1; }
void Service::request_replug(int device) { d_->slots.at(std::size_t(device))->request = 2; }
bool Service::plugged(int device) const { return d_->slots.at(std::size_t(device))->plugged.load(); }

} // namespace orv::sim
