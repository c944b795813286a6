// SPDX-License-Identifier: MIT
#include "core/scope/acquisition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/calibration/calibration_data.h"
#include "core/scope/register_command.h"

namespace orv {

namespace {

// Turns the run mode into an int so that the numeric mode tests below can compare it directly.
int mode_of(const Torv& s) { return static_cast<int>(s.run_mode); }
// Modes 1 to 3 are the ones whose frames come from the instrument. Only they feed the mean, set
// display_count_ from frame_count_ in dispatch_frame, and close the link error window.
bool is_running_mode(int m) { return m == 1 || m == 2 || m == 3; }
// Modes 7 and 8 draw synthesize_demo's waveform instead of instrument data.
bool is_demo_mode(int m) { return m == 7 || m == 8; }

// Marks n entries as end-of-data. Every clearing of a trace goes through here, so a reader stops
// at the first cleared entry.
void fill(Sample* p, uint32_t n) { std::fill(p, p + n, kEndOfData); }

// Appends v in decimal, most significant digit first, keeping at most its four lowest digits. For
// example, v = 205 collects '5', '0', '2' in digits and then pushes "205".
void append_decimal(std::string& s, unsigned v) {
    char digits[4];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 4);
    while (n) s.push_back(digits[--n]);
}

// Caption suffixes, indexed by the model byte of an info packet. handle_info_packet only indexes
// this table after checking that byte against kModels.
constexpr std::array<std::string_view, kModels> kModelCaptionText{
    "      Oscilloscope  200M", "      Oscilloscope  100M", "      Oscilloscope  60M",
    "      Oscilloscope  20M",  "      Oscilloscope  40M",  "      Oscilloscope  150M"};

} // namespace

// Allocates every buffer the engine uses once, here. The logic acquisition and the device search
// get a reference back to this object.
Scope::Scope(ScopeContext& ctx, DeviceLibrary& lib, UiPort& ui, EngineHooks& hooks)
    : ctx_(ctx), link_(lib), ui_(ui), hooks_(hooks), search_(*this),
      logic_(*this, LogicFrameAccess(*this)),
      packets_(std::make_unique<Sample[]>(kPacketBuffers * kPacketBufferEntries)),
      display_(std::make_unique<Sample[]>(kDisplayBufferEntries)),
      rolls_(std::make_unique<Sample[]>(2 * kRollBufferEntries)),
      load_(std::make_unique<Sample[]>(kLoadBufferEntries)) {
    // The display and both roll halves start as end-of-data, so a hand-off before the first frame
    // copies no stale values. The packet and load buffers are not filled here.
    fill(display_.get(), kDisplayBufferEntries);
    fill(rolls_.get(), 2 * kRollBufferEntries);
    // Roll acquisition starts in the first half of rolls_. switch_roll_buffer alternates between
    // the two halves of kRollBufferEntries each.
    roll_buffer_ = rolls_.get();
    frame_samples_ = display_.get();
    // The texts grow on connection and identification only; reserving here keeps even those
    // ticks free of allocation.
    caption_.reserve(128);
    product_id_.reserve(64);
    cal_name_.reserve(72);
    caption_ = kBaseCaption;
    product_id_ = "123456";
}

// Points the frame back at the display buffer with no entries, then clears the traces. A frame
// left over from before start is therefore never committed.
void Scope::start() {
    frame_samples_ = display_.get();
    frame_length_ = 0;
    clear_traces();
}

// Turning off handoff_allowed_ makes every later dispatch_frame skip hand_off. The stop command
// goes out only while a device is connected.
void Scope::stop() {
    handoff_allowed_ = false;
    if (link_.connected()) send_command(reg::kRun, kRunStop);
}

// Wraps any index onto the kPacketBuffers ring. For example, index 3 selects buffer 0, so callers
// can simply pass "current + 1".
void Scope::select_packet_buffer(uint32_t index) { packet_buffer_index_ = index % kPacketBuffers; }

void Scope::first_roll_buffer() { roll_buffer_ = rolls_.get(); }

void Scope::switch_roll_buffer() {
    // Alternates between the halves, so a committed roll frame stays intact while the next one
    // fills the other half.
    roll_buffer_ = roll_buffer_ == rolls_.get() ? rolls_.get() + kRollBufferEntries : rolls_.get();
}

// The carry, the count, the logic stream and the buffer selections all return to their first
// state, so the next packet starts a fresh roll frame in roll half 0 and packet buffer 0.
void Scope::reset_roll_state() {
    roll_carry_ = 0;
    roll_count_ = 0;
    logic_.reset_stream();
    first_roll_buffer();
    select_packet_buffer(0);
}

void Scope::clear_traces() {
    // At most kDisplayCount entries are cleared per buffer. The display is cleared in both of its
    // halves of kDisplayCount.
    const uint32_t n = std::min<uint32_t>(frame_count_, kDisplayCount);
    // The current frame may be a packet buffer, the roll buffer, the display or the load buffer;
    // only the ones the engine owns are writable, and those are exactly the ones cleared below.
    fill(roll_buffer_, n);
    fill(display_.get(), n);
    fill(display_.get() + kDisplayCount, n);
    // Zeroing whole_length_ makes frame_serial() report 0 until the next whole frame is counted.
    whole_length_ = 0;
    const Sample* packet_frame = current_packet() + 3;
    if (frame_samples_ == packet_frame) fill(current_packet() + 3, n);
    roll_count_ = 0;
    first_roll_buffer();
}

// The position is clamped into 0..maximum, and a negative maximum counts as 0. For example,
// maximum 3072 with position 5000 gives 3072. The UI is only told when either value actually
// changes.
void Scope::set_timebar(int32_t maximum, int32_t position) {
    position = std::clamp(position, 0, std::max(maximum, 0));
    if (maximum == timebar_max_ && position == timebar_pos_) return;
    timebar_max_ = maximum;
    timebar_pos_ = position;
    ui_.set_timebar(timebar_max_, timebar_pos_);
}

// The user's scroll position is clamped the same way as in set_timebar, but the UI is not
// notified, because it already shows this position.
void Scope::set_timebar_position(int32_t position) { timebar_pos_ = std::clamp(position, 0, std::max(timebar_max_, 0)); }

bool Scope::trig_and_view_at_center() {
    // Centres the view: with timebar_max_ 3072 the position becomes 1536.
    set_timebar(timebar_max_, timebar_max_ / 2);
    // In logic mode, the logic acquisition places the trigger itself and its result is returned.
    // The scope trigger settings are left untouched.
    if (logic_mode) return logic_.place_trigger(50.0);
    ctx_.current_settings.trigger_x_percent = 50.0;
    ctx_.current_settings.view_offset = timebar_pos_;
    return send_trigger_position();
}

// Clamps the entry count to what a worker job can hold, then shows the load buffer as a whole
// frame. The serial counting in count_whole_frame gives it a new frame number.
void Scope::show_loaded_frame(uint32_t entries) {
    entries = std::min<uint32_t>(entries, kJobSampleCapacity);
    frame_samples_ = load_.get();
    frame_length_ = entries;
    display_count_ = entries;
    count_whole_frame();
}

// Each whole frame gets the next number. Recording its length lets frame_serial() tell a whole
// frame from a growing or cleared one with the same pointer.
void Scope::count_whole_frame() {
    ++frames_completed_;
    whole_length_ = frame_length_;
}

static_assert(kAveragedEntries >= kDisplayCount, "a job holds the mean of a whole block frame");

// Only a whole frame that sits in the display buffer is added to the mean. The frame must also be
// from a running mode outside logic mode, with averaging on and offered for the current settings,
// and not within the hold ticks set by restart_average.
void Scope::average_frame() {
    const Torv& cur = ctx_.current_settings;
    if (!average_.on() || logic_mode || average_hold_ticks_ > 0 || !is_running_mode(mode_of(cur)) ||
        !averaging_offered(cur) || frame_samples_ != display_.get())
        return;
    // The serial and the count are recorded only when the mean actually took the frame.
    // shown_average_count then pairs the mean with exactly that frame number.
    if (!average_.add({display_.get(), frame_length_})) return;
    averaged_serial_ = frames_completed_;
    averaged_count_ = average_.count();
}

void Scope::restart_average() {
    average_.reset();
    // ReadTimerTimer decrements this counter once at the start of each tick. Frames committed
    // before two ticks have begun are therefore kept out of the new mean.
    average_hold_ticks_ = 2;
}

int Scope::shown_average_count() const {
    // A non-zero result requires the frame on display to be the very whole frame the mean was last
    // taken at. Any later, growing or cleared frame reports 0.
    return averaged_serial_ != 0 && frame_serial() == averaged_serial_ ? averaged_count_ : 0;
}

// ---------------------------------------------------------------- tick

void Scope::idle_tick(bool count_toggle_b) {
    // toggle_a_ halves the rate: only every second idle call goes on. With count_toggle_b,
    // toggle_b_ halves it again, so with an empty queue the frame is dispatched on one call in
    // four.
    toggle_a_ = !toggle_a_;
    if (!toggle_a_) return;
    const int m = mode_of(ctx_.current_settings);
    // In mode 0 and in the demo modes no packet commits a frame, so the idle tick commits it.
    if (m == 0 || is_demo_mode(m)) commit_frame();
    if (count_toggle_b) {
        toggle_b_ = !toggle_b_;
        if (!toggle_b_) return;
    }
    dispatch_frame();
}

// One 40 ms tick. It ages the average hold and the clear request, then either idles or drains the
// device's receive queue in chunks through the assembler.
void Scope::ReadTimerTimer() {
    if (average_hold_ticks_ > 0) --average_hold_ticks_;
    if (clear_request) {
        // A clear request stays set for three ticks, so dispatch_frame clears the traces on each
        // of them, then it resets itself.
        if (++clear_ticks_ >= 3) {
            clear_request = false;
            clear_ticks_ = 0;
        }
    } else {
        clear_ticks_ = 0;
    }

    if (!link_.connected()) {
        idle_tick(false);
        return;
    }
    // Ticks are only counted toward a link error once a resynchronisation has happened without a
    // whole frame since.
    if (resyncs_without_frame_ > 0) ++ticks_without_frame_;
    DeviceLibrary& lib = link_.library();
    const DeviceHandle h = link_.connected_handle();
    uint32_t rx = 0, tx = 0, events = 0;
    link_.link_status = lib.get_queue_status(h, &rx, &tx, &events);
    uint32_t line = 0;
    if (lib.get_line_state(h, &line) == kLibSuccess) {
        ConnectionSlot& s = link_.slot(link_.connected_slot());
        // Bits 0x10 and 0x20 of the line state are stored as the slot's cts and dsr flags.
        s.cts = (line & 0x10) ? 1 : 0;
        s.dsr = (line & 0x20) ? 1 : 0;
    }
    if (!check_link()) {
        // A recording plays back without the instrument: reconnect waits while the player is
        // open, and its frames keep coming meanwhile.
        if (mode_of(ctx_.current_settings) == 6) idle_tick(true);
        return;
    }
    // An empty queue is an idle tick, with both toggles counting.
    if (rx == 0) {
        idle_tick(true);
        return;
    }
    // While the player is open, incoming packets are assembled in packet buffer 0 only.
    if (mode_of(ctx_.current_settings) == 6) select_packet_buffer(0);

    // queued_ is what discard_queued and drop_backlog take as this tick's outstanding bytes. It
    // must be current before each assemble call.
    queued_ = rx;
    while (queued_ > 0) {
        // Reads at most kReadChunk bytes at a time. For example, rx = 600 gives reads of 256, 256
        // and 88.
        const uint32_t want = std::min(queued_, kReadChunk);
        uint32_t got = 0;
        link_.link_status = lib.read_data(h, chunk_.data(), want, &got);
        // A failed read, or one that timed out short, means the queue figure is stale (or the
        // device is gone): stop here rather than spin.
        if (link_.link_status != kLibSuccess || got == 0) break;
        got = std::min(got, want);
        queued_ -= got;
        bytes_read_ += got;
        // A false return means a resynchronisation or a dropped backlog has already drained the
        // queue, so the tick ends without touching queued_ again.
        if (!assemble(chunk_.data(), got)) return;
        if (got < want) break;
    }
    queued_ = 0;
}

// Splits the bytes into kReadChunk pieces and keeps queued_ and bytes_read_ as a device read
// would. Stream positions and staleness therefore behave as in ReadTimerTimer.
void Scope::feed(const uint8_t* bytes, uint32_t count) {
    while (count > 0) {
        const uint32_t n = std::min(count, kReadChunk);
        queued_ = count - n;
        bytes_read_ += n;
        if (!assemble(bytes, n)) {
            // Resynchronisation or a dropped backlog took the rest of this read.
            queued_ = 0;
            return;
        }
        bytes += n;
        count -= n;
    }
    queued_ = 0;
}

// ---------------------------------------------------------------- assembler

bool Scope::assemble(const uint8_t* chunk, uint32_t count) {
    // Cleared per chunk, so only a drop_backlog inside this chunk's packets stops it.
    read_dropped_ = false;
    uint32_t pos = 0;
    while (pos < count) {
        Sample* pb = current_packet();
        // Until four bytes of a packet are in, the minimum length is expected. After that, the
        // length is the little-endian value of header bytes 0 and 1. For example, bytes 3 and 24
        // give 3 + 6144 = 6147.
        packet_expected_ = packet_received_ > 3 ? pb[0] + 256u * pb[1] : kMinPacketLength;
        while (packet_received_ < packet_expected_ && pos < count) {
            // Once the header is complete, the real length replaces kMinPacketLength before the
            // fifth byte is stored.
            if (packet_received_ == 4) packet_expected_ = pb[0] + 256u * pb[1];
            // bytes_read_ already counts the whole chunk, so the first byte's stream position is
            // bytes_read_ minus what is still unread. For example, 1000 − (256 − 100) = 844 at pos
            // 100.
            if (packet_received_ == 0) packet_start_ = bytes_read_ - (count - pos);
            pb[packet_received_++] = chunk[pos++];
            // A length above kMaxPacketLength would overrun the packet buffer. It means the stream
            // is out of step, so the engine resynchronises and the rest of the chunk is given up.
            if (packet_expected_ > kMaxPacketLength) {
                resynchronise();
                return false;
            }
        }
        // A header length under kMinPacketLength can never be a valid packet, and would end
        // assembly at once.
        if (packet_expected_ < kMinPacketLength) {
            resynchronise();
            return false;
        }
        if (packet_received_ == packet_expected_) complete_packet();
        // A packet's handling set the instrument up anew (the first frame's trigger centring,
        // an information packet in logic mode): the rest of this chunk is backlog as well.
        if (read_dropped_) return false;
    }
    return true;
}

// Dispatches a finished packet by its length and its type byte pb[2]. Info packets go to
// handle_info_packet. Data packets of either allowed length that are not stale go to the data hook
// and the scope or logic frame handler.
void Scope::complete_packet() {
    Sample* pb = current_packet();
    const uint32_t length = packet_expected_;
    const Sample type = pb[2];
    if (length == kInfoPacketLength && type == kInfoPacketType) handle_info_packet();
    // Resetting the received count first means the next byte starts a new packet whatever the
    // handlers do.
    packet_received_ = 0;
    // A data packet that began before the current run mode, time base or range was sent belongs
    // to the old settings: in Single it would pass for the capture, otherwise it would be drawn
    // and measured with settings it was not captured with.
    const bool stale = packet_start_ < stream_start_;
    const bool data = type == kDataPacketType && (length == kMaxPacketLength || length == kShortDataPacketLength);
    if (data && stale) ++packet_serial_; // a gap for whoever follows the stream
    if (data && !stale) {
        // The first three bytes are the length and type header. For example, 6147 gives 6144
        // samples and 5003 gives 5000.
        frame_count_ = length - 3;
        hooks_.data_packet(*this, pb + 3, frame_count_, ++packet_serial_);
        if (first_frame_pending) {
            first_frame_pending = false;
            // The first frame sets the scroll range to half the frame, times eight in logic mode,
            // for example 6144 → 3072, before the view is centred.
            set_timebar(static_cast<int32_t>(frame_count_ / 2) * (logic_mode ? 8 : 1), timebar_pos_);
            trig_and_view_at_center();
        }
        if (!logic_mode)
            handle_scope_frame();
        else
            logic_.handle_packet();
        dispatch_frame();
        // A packet just dispatched a frame, so the next idle tick passes both toggles and does not
        // wait a further one to four ticks.
        toggle_a_ = toggle_b_ = false;
    }
    // Zero here makes assemble recompute the expected length for the next packet.
    packet_expected_ = 0;
}

void Scope::resynchronise() {
    ++resync_count_;
    ++packet_serial_; // what was lost leaves a gap in the packet numbers
    // The error is only reported after kLinkErrorResyncs resynchronisations and kLinkErrorTicks
    // ticks with no whole frame. link_error_shown_ keeps it to one report until commit_frame
    // clears it.
    if (++resyncs_without_frame_ >= kLinkErrorResyncs && ticks_without_frame_ >= kLinkErrorTicks &&
        !link_error_shown_) {
        link_error_shown_ = link_error_open_ = true;
        ui_.show_general_error(kLinkErrorMessage);
    }
    // Stopping, draining, then restarting in run_code() throws away everything the instrument
    // queued while the stream was out of step.
    send_command(reg::kRun, kRunStop);
    // The status is reset so discard_queued's drain loop runs even after a failed read.
    link_.link_status = kLibSuccess;
    discard_queued();
    packet_received_ = 0;
    roll_count_ = 0;
    roll_carry_ = 0;
    roll_triggered_ = false;
    logic_.reset_stream();
    first_roll_buffer();
    select_packet_buffer(0);
    send_command(reg::kRun, run_code());
}

void Scope::discard_queued() {
    if (link_.connected()) {
        DeviceLibrary& lib = link_.library();
        const DeviceHandle h = link_.connected_handle();
        // Everything queued before the stop is out of step, not only what this tick's queue
        // figure counted: a drain that ended inside that backlog would leave the next tick out of
        // step as well, and at a fast time base (more than a drain per tick arriving) every tick
        // after it, with no frame ever again.
        uint32_t rx = 0, tx = 0, events = 0;
        // Takes the larger of the tick's own figure and the driver's current count, so bytes that
        // arrived after the tick's status query are drained too.
        if (lib.get_queue_status(h, &rx, &tx, &events) == kLibSuccess) queued_ = std::max(queued_, rx);
        // The loop ends when the queue figure is used up, on a failed or empty read, on a short
        // read, or after kResyncDrainChunks chunks of kReadChunk bytes (131072 bytes).
        for (uint32_t chunks = 0; queued_ > 0 && link_.link_status == kLibSuccess && chunks < kResyncDrainChunks;
             ++chunks) {
            const uint32_t want = std::min(queued_, kReadChunk);
            uint32_t got = 0;
            link_.link_status = lib.read_data(h, chunk_.data(), want, &got);
            if (link_.link_status != kLibSuccess || got == 0) break;
            queued_ -= std::min(got, want);
            bytes_read_ += std::min(got, want);
            if (got < want) break;
        }
    }
    // Whatever remains uncounted is forgotten. The caller's read loop then sees nothing left for
    // this tick.
    queued_ = 0;
}

void Scope::drop_backlog() {
    discard_queued();
    ++packet_serial_; // the packets dropped leave a gap
    packet_received_ = 0;
    // Tells assemble to give up the rest of the chunk it is working through.
    read_dropped_ = true;
}

void Scope::mark_stream_start() {
    // The stream starts after every byte read so far and every byte still in the driver's queue.
    // Any packet whose first byte came earlier counts as stale in complete_packet.
    stream_start_ = bytes_read_;
    if (!link_.connected()) return;
    uint32_t rx = 0, tx = 0, events = 0;
    if (link_.library().get_queue_status(link_.connected_handle(), &rx, &tx, &events) == kLibSuccess)
        stream_start_ += rx;
}

void Scope::handle_info_packet() {
    const Sample* pb = current_packet();
    // An unknown model would index past the per-model tables.
    ctx_.device_model = bounded_model(pb[4]);
    // The model is refreshed on every info packet; the identification, caption, calibration load
    // and settings send happen only for the first.
    if (info_received) return;
    device_variant = pb[3];
    info_received = true;

    product_id_.clear();
    // The product identifier is bytes 2 to 4 in decimal, a space, then bytes 5 to 9 in decimal,
    // with no separators inside either group.
    for (int i = 2; i <= 4; ++i) append_decimal(product_id_, pb[i]);
    product_id_.push_back(' ');
    for (int i = 5; i <= 9; ++i) append_decimal(product_id_, pb[i]);
    cal_name_ = "cal_";
    cal_name_ += product_id_;

    // Only variants 51 and 52 add a caption letter. Any other value is replaced by 51 without a
    // letter.
    if (device_variant == 51)
        caption_ += "S";
    else if (device_variant == 52)
        caption_ += "R";
    else
        device_variant = 51;
    if (pb[4] < kModels) caption_ += kModelCaptionText[pb[4]];
    ui_.set_caption(caption_);
    std::string line = "Product ID: ";
    line += product_id_;
    ui_.set_product_line(line);

    // A loaded calibration is applied to the instrument at once through the current offsets.
    // Without one, the general error window reports it.
    if (calibration::load_instrument_calibration(ctx_, cal_name_)) {
        cal_file_loaded = true;
        send_current_offsets();
    } else {
        cal_file_loaded = false;
        ui_.show_general_error(calibration::kNoCalibrationMessage);
    }

    // The sent time base is marked unsent before the send and again after it. After this packet,
    // the sent settings never record the time base as transmitted.
    ctx_.sent_settings.time_base = kUnsentTimeBase;
    // In logic mode registers 153/154 carry the logic sample clock and 166/167 the logic trigger
    // point: the scope time base would run the capture at another rate than its settings say.
    if (logic_mode)
        logic_.apply_logic_settings();
    else
        send_time_base();
    ctx_.sent_settings.time_base = kUnsentTimeBase;
    hooks_.refresh_calibration_view();
}

// ---------------------------------------------------------------- frame handler

void Scope::append_pair(const Sample* packet, uint32_t index) {
    // Copies the two entries at index and index + 1 side by side and advances the count by two.
    // The roll buffer stays a series of pairs.
    roll_buffer_[roll_count_] = packet[index];
    roll_buffer_[roll_count_ + 1] = packet[index + 1];
    roll_count_ += 2;
}

// Tests the pair at i against the pair before it (i − 2), for crossing or equalling level. Even
// codes test the first entry of the pair and odd codes the second. 0/1 test a rise, 2/3 a fall and
// 4/5 equality.
bool Scope::trigger_test(uint32_t i, int code, int level) const {
    const Sample* b = roll_buffer_;
    switch (code) {
    case 0: return b[i] >= level && b[i - 2] < level;
    case 1: return b[i + 1] >= level && b[i - 1] < level;
    case 2: return b[i] <= level && b[i - 2] > level;
    case 3: return b[i + 1] <= level && b[i - 1] > level;
    case 4: return b[i] == level;
    case 5: return b[i + 1] == level;
    default: return false;
    }
}

// Builds the displayed frame from a data packet in one of three ways. A block packet is shown
// whole. In mode 1 the pairs are appended and each packet is committed. Otherwise the pairs are
// appended and the software trigger is searched before anything is committed.
void Scope::handle_scope_frame() {
    Torv& cur = ctx_.current_settings;
    const int m = mode_of(cur);
    const bool calibrating = hooks_.calibration_running();
    // Mode 6, and mode 0 outside calibration, take no frames from packets and only recycle packet
    // buffer 0.
    if ((m == 0 && !calibrating) || m == 6) {
        select_packet_buffer(0);
        return;
    }
    const Sample* pb = current_packet();

    if (cur.block_transfer == 1 || calibrating) {
        // A block frame is used in place in the packet buffer. Moving on to the next of the three
        // buffers keeps the next packet from overwriting it before commit_frame copies it.
        roll_count_ = frame_length_ = frame_count_;
        frame_samples_ = pb + 3;
        select_packet_buffer(packet_buffer_index_ + 1);
        if (calibrating) {
            calibration_frame_ready_ = true;
            hooks_.calibration_frame_ready(frame_samples_, frame_length_);
        }
        commit_frame();
        return;
    }

    // A count past frame_count_ cannot be continued, so the roll frame restarts empty in the other
    // roll half.
    if (roll_count_ > frame_count_) {
        roll_carry_ = 0;
        roll_count_ = 0;
        frame_length_ = 0;
        frame_samples_ = roll_buffer_;
        roll_triggered_ = false;
        switch_roll_buffer();
    }

    // Only every step-th entry is taken, with step counting entries, so it advances in whole
    // pairs. The overshoot past the packet end is carried into the next packet. For example, end
    // 6147, start 3, step 10: the last pair is at 6143, and 6153 − 6147 = 6 carries, so the next
    // packet starts at index 9.
    const auto step = static_cast<uint32_t>(decimation_step(cur.time_base, ctx_.device_model));
    const uint32_t end = frame_count_ + 3;
    uint32_t idx = roll_carry_ + 3;

    if (m == 1) {
        // The low-speed text recorder takes a pair from this packet; by the time a frame is
        // committed the packet index has moved on.
        hooks_.roll_packet(cur, pb, frame_count_ + 3);
        // Mode 1 has no trigger: each packet commits the growing frame. A full frame is committed
        // once and then restarts in roll half 0.
        for (; idx < end; idx += step) {
            append_pair(pb, idx);
            if (roll_count_ >= frame_count_) {
                frame_length_ = frame_count_;
                frame_samples_ = roll_buffer_;
                commit_frame();
                roll_count_ = 0;
                first_roll_buffer();
                return;
            }
        }
        roll_carry_ = idx - end;
        select_packet_buffer(packet_buffer_index_ + 1);
        frame_length_ = roll_count_;
        frame_samples_ = roll_buffer_;
        commit_frame();
        return;
    }

    // In mode 3, a full frame stays on display until the trigger is armed again.
    if (m == 3 && !cur.single_armed && frame_length_ == frame_count_) return;

    for (; idx < end; idx += step) {
        append_pair(pb, idx);
        // A triggered frame that fills up mid-packet is committed whole. The rest of the packet
        // goes on into the other roll half.
        if (roll_count_ >= frame_count_ && roll_triggered_) {
            frame_length_ = frame_count_;
            frame_samples_ = roll_buffer_;
            commit_frame();
            roll_count_ = 0;
            roll_triggered_ = false;
            switch_roll_buffer();
        }
    }
    roll_carry_ = idx - end;
    select_packet_buffer(packet_buffer_index_ + 1);

    const uint32_t M = pretrigger_entries();
    // The trigger level setting is converted to a sample value by 127 − level. For example, a
    // setting of 27 gives 100.
    const int level = 127 - cur.trigger_level;
    if (roll_count_ > M && !roll_triggered_ && (m != 3 || cur.single_armed)) {
        bool hit = false;
        // Searches only at or after the M pre-trigger entries, pair by pair, so a hit always has M
        // entries before it.
        for (uint32_t i = M; i < roll_count_; i += 2) {
            trigger_index_ = i;
            if (trigger_test(i, cur.trigger_code, level)) {
                hit = true;
                break;
            }
        }
        if (!hit) {
            // With no trigger found, only the last M entries are kept, moved to the front. The
            // next packet then still has its full pre-trigger history.
            std::memmove(roll_buffer_, roll_buffer_ + (roll_count_ - M), M * sizeof(Sample));
            roll_count_ = M;
            return;
        }
        roll_triggered_ = true;
        cur.single_armed = 0;
        // The entries before the trigger beyond M are shifted out, so the trigger lands at index
        // M. For example, a hit at 900 with M 600 drops 300 entries.
        const uint32_t shift = trigger_index_ - M;
        roll_count_ -= shift;
        std::memmove(roll_buffer_, roll_buffer_ + shift, roll_count_ * sizeof(Sample));
        roll_count_ = std::min(roll_count_, frame_count_);
        // When the step is not 2, the triggered frame is committed at once. With step 2 it waits
        // for a later packet.
        if (step != 2) {
            frame_length_ = roll_count_;
            frame_samples_ = roll_buffer_;
            commit_frame();
        }
        return;
    }
    if (roll_count_ > M && roll_triggered_) {
        roll_count_ = std::min(roll_count_, frame_count_);
        frame_length_ = roll_count_;
        frame_samples_ = roll_buffer_;
        commit_frame();
    }
}

// ---------------------------------------------------------------- commit and dispatch

void Scope::commit_frame() {
    // A complete frame of any mode resets the link error counters and allows a new report.
    if (frame_length_ != 0 && frame_length_ == frame_count_) {
        resyncs_without_frame_ = ticks_without_frame_ = 0;
        link_error_shown_ = false;
        // Only the instrument's frames say the link is back: Hold and the demo commit theirs too.
        if (is_running_mode(mode_of(ctx_.current_settings)) && std::exchange(link_error_open_, false))
            ui_.close_general_error(kLinkErrorMessage);
    }
    // A switch between scope and logic mode clears the traces and commits nothing from the old
    // mode's frame.
    if (logic_mode != logic_mode_seen_) {
        logic_mode_seen_ = logic_mode;
        clear_traces();
        // The roll buffer was just cleared: a stream must not go on filling it from the middle.
        roll_triggered_ = false;
        logic_.reset_stream();
        return;
    }
    // While calibrating, only a freshly arrived calibration frame advances the calibration, once.
    // Nothing is shown.
    if (hooks_.calibration_running()) {
        if (calibration_frame_ready_) {
            calibration_frame_ready_ = false;
            hooks_.calibration_step();
        }
        return;
    }
    const Torv& cur = ctx_.current_settings;
    const int m = mode_of(cur);
    // A Single scope roll frame shows only once triggered; logic frames are only committed
    // when they are to be shown (a Single block frame is the instrument's triggered capture).
    if (m == 3 && !roll_triggered_ && cur.block_transfer == 0 && !logic_mode) return;
    // Demo frames are drawn directly into the display buffer by synthesize_demo, so committing
    // only points the frame back at it.
    if (is_demo_mode(m)) {
        frame_samples_ = display_.get();
        return;
    }
    if (m == 0 || m == 6) return;
    // A loaded data file can be longer than the display buffer.
    frame_length_ = std::min(frame_length_, kDisplayBufferEntries);
    // Frames held in a packet, roll or load buffer are copied into the display. The display is
    // always what gets averaged, recorded and handed off.
    if (frame_samples_ != display_.get())
        std::memmove(display_.get(), frame_samples_, frame_length_ * sizeof(Sample));
    frame_samples_ = display_.get();
    // Only a frame that reached frame_count_ is counted and averaged. Growing roll frames are
    // recorded but not numbered.
    if (frame_length_ != 0 && frame_length_ == frame_count_) {
        count_whole_frame();
        average_frame();
    }
    hooks_.record_frame(frame_samples_, frame_length_);
}

void Scope::synthesize_demo() {
    // The phase restarts at 0 once past 1500 or negative, and moves on 12.5 per frame, so the
    // waveform drifts across successive frames.
    if (demo_phase_ > 1500.0 || demo_phase_ < 0.0) demo_phase_ = 0.0;
    demo_phase_ += 12.5;
    const double t = ctx_.current_settings.time_per_div_ms;
    const double p = demo_phase_;
    double ka, kb;
    bool plain = false;
    // The time per division picks the frequency factors of the two sines. At the fastest settings
    // the phase alone is used as the argument, without multiplying by t.
    if (t > 500) {
        ka = 8e-6; kb = 4e-6;
    } else if (t >= 10) {
        ka = 0.002; kb = 0.001;
    } else if (t >= 0.2) {
        ka = 0.04; kb = 0.02;
    } else if (t > 0.002) {
        ka = 6; kb = 3;
    } else {
        ka = 0.4; kb = 0.6;
        plain = true;
    }
    Sample* d = display_.get();
    for (int i = 0; i < kDisplayCount / 2; ++i) {
        const double x = plain ? (i + p) : t * (i + p);
        // Amplitude 125 around 127 keeps each value within 2..252.
        d[2 * i] = static_cast<Sample>(static_cast<int>(std::sin(x * ka) * 125 + 127));
        d[2 * i + 1] = static_cast<Sample>(static_cast<int>(std::sin(x * kb) * 125 + 127));
    }
    // The demo frame is described with fixed volt divisions and positions; only the time base and
    // transfer mode follow the current settings.
    Torv& f = ctx_.frame_settings;
    const Torv& cur = ctx_.current_settings;
    f.a_volt_div = 3;
    f.b_volt_div = 2;
    f.a_volts_per_div = volts_per_div(3);
    f.b_volts_per_div = volts_per_div(2);
    f.time_base = cur.time_base;
    f.time_per_div_ms = cur.time_per_div_ms;
    f.block_transfer = cur.block_transfer;
    f.a_position = 0;
    f.b_position = -32;
    f.a_position_volts = 0.0;
    f.b_position_volts = counts_to_volts(-32, f.b_volts_per_div, ctx_.counts_per_div);
}

// Snapshots the settings the frame was taken with, or produces the frame for playback or demo. It
// then updates the scroll range and hands the frame to the workers.
void Scope::dispatch_frame() {
    if (hooks_.calibration_running()) return;
    if (clear_request) clear_traces();
    const int m = mode_of(ctx_.current_settings);
    if (m == 6) {
        hooks_.player_advance(*this);
    } else if (is_demo_mode(m)) {
        synthesize_demo();
    } else if (m != 0) {
        // The frame is labelled with the settings in force when it is dispatched. Workers format
        // it with these, not with settings the user changes later.
        Torv& f = ctx_.frame_settings;
        const Torv& c = ctx_.current_settings;
        f.a_volt_div = c.a_volt_div;
        f.b_volt_div = c.b_volt_div;
        f.time_base = c.time_base;
        f.a_position = c.a_position;
        f.b_position = c.b_position;
        f.a_volts_per_div = c.a_volts_per_div;
        f.b_volts_per_div = c.b_volts_per_div;
        f.time_per_div_ms = c.time_per_div_ms;
        f.block_transfer = c.block_transfer;
        f.a_position_volts = c.a_position_volts;
        f.b_position_volts = c.b_position_volts;
        ctx_.logic_frame_settings = ctx_.logic_settings;
    }
    if (is_running_mode(m)) {
        display_count_ = frame_count_;
    } else if (is_demo_mode(m)) {
        display_count_ = frame_length_ = kDisplayCount;
        frame_samples_ = display_.get();
        count_whole_frame();
    }
    // The scroll range is half the larger of the display count and the frame length. For example,
    // 6144 and 2000 give 3072, multiplied by eight in logic mode.
    int32_t maximum = static_cast<int32_t>(display_count_ < frame_length_ ? frame_length_ / 2 : display_count_ / 2);
    if (logic_mode) maximum *= 8;
    set_timebar(maximum, timebar_pos_);

    if (handoff_allowed_ && !hooks_.realtime_text_recording()) hand_off();
}

// Finds the owned buffer p points into and returns the entries from p to that buffer's end. For
// example, display + 100 gives 2 × kDisplayCount − 100.
uint32_t Scope::readable_entries(const Sample* p) const {
    const auto inside = [p](const Sample* base, uint32_t size) -> uint32_t {
        return p >= base && p < base + size ? static_cast<uint32_t>(base + size - p) : 0;
    };
    if (const uint32_t n = inside(display_.get(), kDisplayBufferEntries)) return n;
    if (const uint32_t n = inside(load_.get(), kLoadBufferEntries)) return n;
    if (const uint32_t n = inside(rolls_.get(), 2 * kRollBufferEntries)) return n;
    if (const uint32_t n = inside(packets_.get(), kPacketBuffers * kPacketBufferEntries)) return n;
    return frame_length_; // a buffer owned elsewhere (playback): only what it says it holds
}

void Scope::hand_off() {
    // Each registered worker whose view is wanted, and which is free, gets its own copy of the
    // frame and its settings, then is started. A busy worker skips this frame.
    for (int k = 0; k < kWorkerKinds; ++k) {
        Worker* w = workers_[static_cast<std::size_t>(k)];
        if (!w) continue;
        const auto kind = static_cast<WorkerKind>(k);
        bool wanted = false;
        switch (kind) {
        case WorkerKind::Time: wanted = true; break;
        case WorkerKind::Correlation: wanted = controls.correlation_visible; break;
        case WorkerKind::Xy: wanted = controls.xy_visible; break;
        case WorkerKind::Stereo: wanted = controls.stereo_visible; break;
        // Peaks are only measured on frames longer than 10 entries, with the measurement panel
        // taller than 25, outside logic mode.
        case WorkerKind::Peak: wanted = frame_length_ > 10 && controls.measure_panel_height > 25 && !logic_mode; break;
        case WorkerKind::Fft: wanted = controls.fft_visible; break;
        }
        if (!wanted || !w->try_acquire()) continue;
        FrameJob& job = w->job();
        job.kind = kind;
        job.frame_length = std::min(frame_length_, kJobSampleCapacity);
        // The renderer walks display_count entries, not only the new ones: copy the whole record
        // so a cleared view reads as end-of-data instead of the job's previous frame.
        const uint32_t record = std::min(std::max(job.frame_length, display_count_), kJobSampleCapacity);
        const uint32_t readable = frame_samples_ ? std::min(record, readable_entries(frame_samples_)) : 0;
        if (readable) std::memcpy(job.samples.get(), frame_samples_, readable * sizeof(Sample));
        // Entries from readable up to the record plus the trailing entries are set to end-of-data.
        // A short or unreadable source then never leaves the job's previous frame behind.
        std::fill(job.samples.get() + readable, job.samples.get() + record + kJobTrailingEntries, kEndOfData);
        job.display_count = display_count_;
        job.frame_count = frame_count_;
        job.frame_serial = frame_serial();
        // The exact mean behind an averaged frame's rounded codes.
        job.average_count = shown_average_count();
        if (job.average_count > 0) {
            const std::span<const float> mean = average_.mean();
            std::copy_n(mean.data(), std::min<std::size_t>(mean.size(), kAveragedEntries), job.averaged.get());
        }
        job.timebar_maximum = timebar_max_;
        job.timebar_position = timebar_pos_;
        // The view centre is counted from the end of the scroll range, so position 0 gives
        // timebar_max_.
        job.view_centre = timebar_max_ - timebar_pos_;
        job.logic_mode = logic_mode;
        job.device_model = ctx_.device_model;
        job.volts_scale = ctx_.volts_scale;
        job.counts_per_div = ctx_.counts_per_div;
        job.frame_settings = ctx_.frame_settings;
        job.current_settings = ctx_.current_settings;
        job.prefs = ctx_.user_prefs;
        job.logic_settings = ctx_.logic_settings;
        job.logic_frame_settings = ctx_.logic_frame_settings;
        // The job carries copies of every settings group and the control values, so the worker
        // never reads the engine's state while it runs.
        job.controls = controls;
        w->start();
    }
}

} // namespace orv
