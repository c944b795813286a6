// SPDX-License-Identifier: MIT
// Test doubles for the engine: a scripted device library, a recording user interface and
// workers that keep their last job.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/scope/acquisition.h"
#include "core/scope/device_library.h"
#include "core/scope/ui_port.h"

namespace orv::test {

// One register write as the fake decodes it from a 4-byte write; the defaulted == lets tests use
// EXPECT_EQ and std::find.
struct Command {
    uint8_t reg;
    uint8_t value;
    bool operator==(const Command&) const = default;
};

// Up to four devices. Bytes queued with `queue` come back through the queue status and reads;
// every 4-byte write is decoded into a register command.
class FakeLibrary : public DeviceLibrary {
public:
    // Which of the four slots open_index can open; only slot 0 at first.
    bool present[4] = {true, false, false, false};
    bool unplugged = false;       // every call on an open handle fails
    uint32_t short_read_limit = 0; // > 0: reads return at most this many bytes
    bool report_more_than_queued = false; // the queue status claims bytes that never come
    // Negative never fails a write; 0 fails every write; n > 0 lets n writes succeed and then
    // fails all later ones.
    int writes_before_failure = -1;
    // Bytes waiting to be read, in arrival order: queue appends and read_data takes from the
    // front.
    std::deque<uint8_t> rx;
    // Commands from 4-byte writes, in order, until take_commands empties the list.
    std::vector<Command> commands;
    std::vector<std::string> calls; // the link-configuration calls, in order
    // Handles opened and not yet closed; close_device lowers it only for a handle that was open.
    int open_handles = 0;
    // Counts every read_data call, failed ones included.
    int reads = 0;

    void queue(const std::vector<uint8_t>& bytes) { rx.insert(rx.end(), bytes.begin(), bytes.end()); }
    // std::exchange returns the log and leaves an empty vector in its place.
    std::vector<Command> take_commands() { return std::exchange(commands, {}); }

    // An index outside 0..3, an absent slot or an unplug gives kLibNoSuchDevice; an already open
    // slot gives kLibBadHandle, so a slot cannot be opened again until it is closed.
    LibStatus open_index(int32_t index, DeviceHandle* h) override {
        if (index < 0 || index > 3 || !present[index] || unplugged) return kLibNoSuchDevice;
        if (handle_open[index]) return kLibBadHandle;
        // The handle is the address of the slot's flag, which close_device and ok compare against.
        handle_open[index] = true;
        ++open_handles;
        *h = &handle_open[index];
        return kLibSuccess;
    }
    LibStatus close_device(DeviceHandle h) override {
        // Only an open slot with this address matches, so closing the same handle twice gives
        // kLibBadHandle the second time.
        for (auto& open : handle_open)
            if (h == &open && open) {
                open = false;
                --open_handles;
                return kLibSuccess;
            }
        return kLibBadHandle;
    }
    LibStatus read_data(DeviceHandle h, void* buffer, uint32_t count, uint32_t* got) override {
        ++reads;
        *got = 0;
        // A failed read reports no bytes, since got is zeroed first.
        if (!ok(h)) return kLibRequestFailed;
        // Never more than requested or queued: a request of 4096 with 6147 bytes queued and
        // short_read_limit 1000 yields 1000.
        uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(rx.size()));
        if (short_read_limit) n = std::min(n, short_read_limit);
        auto* out = static_cast<uint8_t*>(buffer);
        for (uint32_t i = 0; i < n; ++i) {
            out[i] = rx.front();
            rx.pop_front();
        }
        *got = n;
        return kLibSuccess;
    }
    LibStatus write_data(DeviceHandle h, const void* buffer, uint32_t count, uint32_t* put) override {
        *put = 0;
        if (!ok(h)) return kLibRequestFailed;
        // The failure count is checked only after the handle check, and a failing write does not
        // decrement it, so 0 stays 0.
        if (writes_before_failure == 0) return kLibRequestFailed;
        if (writes_before_failure > 0) --writes_before_failure;
        const auto* b = static_cast<const uint8_t*>(buffer);
        // Only 4-byte writes become commands, built from each byte's low nibble: {0x01, 0x08,
        // 0x0F, 0x09} gives register 0x9F = 159 and value 0x18 = 24; other lengths are reported as
        // fully written with no record.
        if (count == 4)
            commands.push_back({static_cast<uint8_t>((b[3] & 0x0F) << 4 | (b[2] & 0x0F)),
                                static_cast<uint8_t>((b[0] & 0x0F) << 4 | (b[1] & 0x0F))});
        *put = count;
        return kLibSuccess;
    }
    // Each configuration call is recorded in calls even when the handle is bad or the device
    // unplugged; only the status shows the failure.
    LibStatus reset_port(DeviceHandle h) override { return call(h, "reset"); }
    LibStatus set_line_speed(DeviceHandle h, uint32_t baud) override {
        return call(h, "speed " + std::to_string(baud));
    }
    LibStatus set_framing(DeviceHandle h, uint8_t w, uint8_t s, uint8_t p) override {
        return call(h, "framing " + std::to_string(w) + " " + std::to_string(s) + " " + std::to_string(p));
    }
    LibStatus set_handshake(DeviceHandle h, uint16_t mode, uint8_t xon, uint8_t xoff) override {
        return call(h, "handshake " + std::to_string(mode) + " " + std::to_string(xon) + " " + std::to_string(xoff));
    }
    LibStatus assert_dtr(DeviceHandle h) override { return call(h, "dtr on"); }
    LibStatus release_dtr(DeviceHandle h) override { return call(h, "dtr off"); }
    LibStatus assert_rts(DeviceHandle h) override { return call(h, "rts on"); }
    LibStatus release_rts(DeviceHandle h) override { return call(h, "rts off"); }
    // The same fixed state is written whether or not the call succeeds.
    LibStatus get_line_state(DeviceHandle h, uint32_t* state) override {
        *state = 0x30;
        return ok(h) ? kLibSuccess : kLibRequestFailed;
    }
    LibStatus set_special_chars(DeviceHandle h, uint8_t ec, uint8_t eon, uint8_t erc, uint8_t eron) override {
        return call(h, "chars " + std::to_string(ec) + " " + std::to_string(eon) + " " + std::to_string(erc) + " " +
                           std::to_string(eron));
    }
    LibStatus purge_buffers(DeviceHandle h, uint32_t mask) override { return call(h, "purge " + std::to_string(mask)); }
    LibStatus set_io_timeouts(DeviceHandle h, uint32_t r, uint32_t w) override {
        return call(h, "timeouts " + std::to_string(r) + " " + std::to_string(w));
    }
    LibStatus set_notification(DeviceHandle h, uint32_t mask, uint64_t) override {
        return call(h, "notify " + std::to_string(mask));
    }
    LibStatus get_queue_status(DeviceHandle h, uint32_t* rxq, uint32_t* txq, uint32_t* ev) override {
        *rxq = *txq = *ev = 0;
        // All three outputs are zeroed first; on success only the receive count is set, to the
        // queued bytes plus 1000 that never arrive when report_more_than_queued is on.
        if (!ok(h)) return kLibRequestFailed;
        *rxq = static_cast<uint32_t>(rx.size()) + (report_more_than_queued ? 1000u : 0u);
        return kLibSuccess;
    }

private:
    // An unplug fails every handle; otherwise a handle is valid only while it points to an open
    // slot.
    bool ok(DeviceHandle h) const {
        if (unplugged) return false;
        for (const auto& open : handle_open)
            if (h == &open && open) return true;
        return false;
    }
    LibStatus call(DeviceHandle h, std::string what) {
        calls.push_back(std::move(what));
        return ok(h) ? kLibSuccess : kLibRequestFailed;
    }
    // One flag per device index; their addresses serve as handles.
    bool handle_open[4] = {false, false, false, false};
};

// Stores the last value each call passed or counts the calls, so tests can read back what the
// engine showed.
class RecordingUi : public UiPort {
public:
    std::string caption;
    std::string product_line;
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::string> general_errors;
    std::vector<std::string> closed_general_errors;
    // -1 until the engine first highlights a run button.
    int highlighted = -1;
    bool search_visible = false;
    int search_shows = 0;
    // Starts visible, so hiding the text on a search tick can be seen.
    bool search_text_visible = true;
    int knob_redraws = 0;
    int label_refreshes = 0;
    // -1 until set_timebar is called.
    int timebar_max = -1;
    int timebar_pos = -1;
    int scope_layouts = 0;

    void set_caption(std::string_view c) override { caption = c; }
    void set_product_line(std::string_view l) override { product_line = l; }
    void show_message(std::string_view t, std::string_view c) override { messages.emplace_back(t, c); }
    void show_general_error(std::string_view t) override { general_errors.emplace_back(t); }
    void close_general_error(std::string_view t) override { closed_general_errors.emplace_back(t); }
    void highlight_run_button(int i) override { highlighted = i; }
    void show_search_dialog() override {
        search_visible = true;
        ++search_shows;
    }
    void hide_search_dialog() override { search_visible = false; }
    void set_search_text_visible(bool v) override { search_text_visible = v; }
    void redraw_knobs() override { ++knob_redraws; }
    void refresh_labels() override { ++label_refreshes; }
    void set_timebar(int maximum, int position) override {
        timebar_max = maximum;
        timebar_pos = position;
    }
    void enter_scope_layout() override { ++scope_layouts; }
};

class FakeWorker : public Worker {
public:
    bool busy = false;
    int jobs = 0;
    // Succeeds only while not busy and marks the worker busy; only finish clears it.
    bool try_acquire() override {
        if (busy) return false;
        busy = true;
        return true;
    }
    // Always the same FrameJob, so last() shows what the engine wrote for the latest hand-off,
    // even after later frames were skipped.
    FrameJob& job() override { return job_; }
    // start only counts; the job is not processed.
    void start() override { ++jobs; }
    void finish() { busy = false; }
    const FrameJob& last() const { return job_; }

private:
    FrameJob job_;
};

// Packet builders.
inline std::vector<uint8_t> packet(uint8_t type, const std::vector<uint8_t>& payload) {
    // Three header bytes (length low, length high, type) and a length that counts them: 3072 pairs
    // give 6144 payload bytes and length 6147 = 0x1803, stored as 0x03, 0x18.
    const auto length = static_cast<uint32_t>(payload.size() + 3);
    std::vector<uint8_t> p(length);
    p[0] = static_cast<uint8_t>(length & 0xFF);
    p[1] = static_cast<uint8_t>(length >> 8);
    p[2] = type;
    std::copy(payload.begin(), payload.end(), p.begin() + 3);
    return p;
}
inline std::vector<uint8_t> info_packet(uint8_t variant, uint8_t model, std::vector<uint8_t> id = {1, 2, 3, 4, 5}) {
    // The payload is the variant, the model, then the id bytes.
    std::vector<uint8_t> payload{variant, model};
    payload.insert(payload.end(), id.begin(), id.end());
    return packet(kInfoPacketType, payload);
}
// A data packet of `pairs` sample pairs, A = a(i), B = b(i).
template <class FA, class FB>
std::vector<uint8_t> data_packet(uint32_t pairs, FA a, FB b) {
    std::vector<uint8_t> payload;
    payload.reserve(2 * pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        // Each pair is A then B, each cast to its low 8 bits.
        payload.push_back(static_cast<uint8_t>(a(i)));
        payload.push_back(static_cast<uint8_t>(b(i)));
    }
    return packet(kDataPacketType, payload);
}
inline std::vector<uint8_t> flat_packet(uint32_t pairs, uint8_t a, uint8_t b) {
    return data_packet(pairs, [a](uint32_t) { return a; }, [b](uint32_t) { return b; });
}

} // namespace orv::test

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

namespace orv::test {

// The register numbers of the commands, in order.
inline std::vector<uint8_t> regs(const std::vector<Command>& cmds) {
    std::vector<uint8_t> r;
    for (const auto& c : cmds) r.push_back(c.reg);
    return r;
}

// An engine over a scripted library with a private program folder, at the start-up defaults.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        // The folder name joins the process id and a per-process counter, so fixtures in one
        // process and parallel test processes never share a folder.
        static std::atomic<int> counter{0};
        home = std::filesystem::temp_directory_path() /
               ("orv_engine_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(home / "setup");
        ctx.program_folder = ProgramFolder(home);
        // Start-up defaults are applied before the Scope is built on this context.
        apply_startup_defaults(ctx);
        scope = std::make_unique<Scope>(ctx, lib, ui, hooks);
        scope->start();
    }
    // Removes the private folder with everything in it.
    ~EngineTest() override { std::filesystem::remove_all(home); }

    // Connects to Dev0 and forgets the initialisation traffic. Unless told, the view is taken
    // as already centred, so the first frame sends nothing and moves no trigger.
    void connect(bool first_frame_pending = false) {
        ASSERT_TRUE(scope->connect("Dev0"));
        // Set after connect, so it overrides whatever connect left.
        scope->first_frame_pending = first_frame_pending;
        // Discards the initialisation commands so tests see only their own.
        lib.take_commands();
    }
    // A new engine on the same context and library (the old one's device is closed first).
    void fresh_scope() {
        // The fake refuses to open a slot twice, so the old connection is closed before a new
        // engine can reconnect.
        scope->link().close_connected();
        scope = std::make_unique<Scope>(ctx, lib, ui, hooks);
        scope->start();
    }
    void set_mode(RunMode m) {
        ctx.current_settings.run_mode = m;
        ctx.sent_settings.run_mode = m;
    }
    void set_time_base(int tb) {
        // Only the low 8 bits of tb are kept.
        ctx.current_settings.time_base = static_cast<uint8_t>(tb);
        refresh_derived(ctx, ctx.current_settings);
        ctx.sent_settings.time_base = ctx.current_settings.time_base;
    }
    void tick_with(const std::vector<uint8_t>& bytes) {
        // Queued before the tick so that tick's reads find the bytes.
        lib.queue(bytes);
        scope->ReadTimerTimer();
    }

    std::filesystem::path home;
    // ctx, lib, ui and hooks are declared before scope, so they are built before it and destroyed
    // after it.
    ScopeContext ctx;
    FakeLibrary lib;
    RecordingUi ui;
    EngineHooks hooks;
    std::unique_ptr<Scope> scope;
};

} // namespace orv::test
