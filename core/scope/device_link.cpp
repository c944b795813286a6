// SPDX-License-Identifier: MIT
#include "core/scope/device_link.h"

#include "core/scope/register_command.h"

namespace orv {

namespace {
// A name's position in this array is its slot index; parse_device_name and device_name convert
// between the two.
constexpr std::array<std::string_view, kDeviceSlots> kDeviceNames{"Dev0", "Dev1", "Dev2", "Dev3"};
}

// The comparison is exact and case-sensitive, so "dev0" or "Dev4" give nullopt, and open_device
// never indexes slots_ with a value that was not checked.
std::optional<int> parse_device_name(std::string_view name) {
    for (int i = 0; i < kDeviceSlots; ++i)
        if (name == kDeviceNames[static_cast<std::size_t>(i)]) return i;
    return std::nullopt;
}

std::string_view device_name(int index) {
    // An index outside 0..3 gives an empty view instead of reading past the array.
    return (index >= 0 && index < kDeviceSlots) ? kDeviceNames[static_cast<std::size_t>(index)] : std::string_view{};
}

// Index 10, which is the ConnectionSlot default, is not listed and falls to the default of 115200,
// as does any other unlisted or negative index.
uint32_t baud_rate(int baud_index) {
    switch (baud_index) {
    case 0: return 300;
    case 1: return 600;
    case 2: return 1200;
    case 3: return 2400;
    case 4: return 4800;
    case 5: return 9600;
    case 6: return 14400;
    case 7: return 19200;
    case 8: return 38400;
    case 9: return 57600;
    case 11: return 230400;
    case 12: return 460800;
    case 13: return 921600;
    default: return 115200;
    }
}

bool DeviceLink::open_device(std::string_view name) {
    const auto n = parse_device_name(name);
    if (!n) return false;
    // Here *n is 0..3, because parse_device_name only returns those values.
    ConnectionSlot& s = slots_[static_cast<std::size_t>(*n)];
    // A slot with an owner is attached to a window and is refused.
    if (s.owner) return false;
    DeviceHandle h = nullptr;
    if (lib_.open_index(*n, &h) != kLibSuccess) return false;
    // The slot is reset before configure_link reads it, so a freshly opened device always gets the
    // default settings: for example, data bits index 1 gives a word length of 8.
    s = ConnectionSlot{};
    uint32_t line = 0;
    // On any failure the handle is closed, and s.handle stays null because the slot was just
    // reset.
    if (!configure_link(h, s) || lib_.get_line_state(h, &line) != kLibSuccess) {
        lib_.close_device(h);
        return false;
    }
    // Line-state bits 0x10 and 0x20 become the cts and dsr flags.
    s.cts = (line & 0x10) ? 1 : 0;
    s.dsr = (line & 0x20) ? 1 : 0;
    // The handle is stored last, so a slot holds one only after every required step succeeded.
    s.handle = h;
    return true;
}

// The first required step that fails returns false without undoing the earlier ones, and the
// caller closes the handle.
bool DeviceLink::configure_link(DeviceHandle h, ConnectionSlot& s) {
    if (lib_.reset_port(h) != kLibSuccess) return false;
    if (lib_.set_line_speed(h, baud_rate(s.baud_index)) != kLibSuccess) return false;
    // The word length is the index plus 7: index 0 gives 7 and index 1 gives 8.
    const auto word = static_cast<uint8_t>(s.data_bits_index + 7);
    // Stop index 1 sends 2, and every other index sends 0.
    const uint8_t stop = s.stop_bits_index == 1 ? 2 : 0;
    if (lib_.set_framing(h, word, stop, static_cast<uint8_t>(s.parity)) != kLibSuccess) return false;
    LibStatus hs;
    // Flow indices 1, 2 and 3 pick the modes 0x100, 0x200 and 0x400. Only index 3 passes the
    // slot's xon and xoff characters, and any other index sends 0, 0, 0.
    switch (s.flow_index) {
    case 1: hs = lib_.set_handshake(h, 0x100, 0, 0); break;
    case 2: hs = lib_.set_handshake(h, 0x200, 0, 0); break;
    case 3: hs = lib_.set_handshake(h, 0x400, s.xon_char, s.xoff_char); break;
    default: hs = lib_.set_handshake(h, 0, 0, 0); break;
    }
    if (hs != kLibSuccess) return false;
    if (lib_.set_special_chars(h, s.event_char, s.event_char_on ? 1 : 0, s.error_char, s.error_char_on ? 1 : 0) !=
        kLibSuccess)
        return false;
    // The remaining settings are best effort: the link works without them.
    lib_.set_notification(h, static_cast<uint32_t>(s.event_mask), 0);
    // Each line follows its flag, and the slot defaults assert both.
    if (s.dtr_on) lib_.assert_dtr(h); else lib_.release_dtr(h);
    if (s.rts_on) lib_.assert_rts(h); else lib_.release_rts(h);
    lib_.set_io_timeouts(h, static_cast<uint32_t>(s.read_timeout_ms), static_cast<uint32_t>(s.write_timeout_ms));
    lib_.purge_buffers(h, 3);
    return true;
}

// No check is made here: index must be a valid slot, normally the one open_device just filled. The
// current and connected slots always change together.
void DeviceLink::attach(int index, const void* owner) {
    slots_[static_cast<std::size_t>(index)].owner = owner;
    connected_slot_ = current_slot_ = index;
}

// This does nothing when nothing is connected. Resetting the slot clears its owner and handle, so
// the slot is free again.
void DeviceLink::close_connected() {
    if (connected_slot_ < 0) return;
    ConnectionSlot& s = slots_[static_cast<std::size_t>(connected_slot_)];
    link_status = lib_.close_device(s.handle);
    s = ConnectionSlot{};
    connected_slot_ = current_slot_ = -1;
}

// Unlike close_connected, this skips the close when there is no handle and discards the close
// status.
void DeviceLink::close_slot(int index) {
    ConnectionSlot& s = slots_[static_cast<std::size_t>(index)];
    if (s.handle) lib_.close_device(s.handle);
    s = ConnectionSlot{};
    // The connected state is cleared only when this slot was the connected one.
    if (connected_slot_ == index) connected_slot_ = current_slot_ = -1;
}

// Both slots must be set. attach and the two close methods set and clear them together.
bool DeviceLink::send_command(uint8_t reg, uint8_t value) {
    if (current_slot_ < 0 || connected_slot_ < 0) {
        link_status = kLibRequestFailed;
        return false;
    }
    const auto bytes = command_bytes(reg, value);
    uint32_t put = 0;
    // The result depends only on the library status, not on the count returned in put.
    link_status = lib_.write_data(slots_[static_cast<std::size_t>(current_slot_)].handle, bytes.data(), 4, &put);
    return link_status == kLibSuccess;
}

// The writes go in this order: A low, A high, B low, B high.
bool DeviceLink::send_offsets(int16_t offset_a, int16_t offset_b) {
    const int16_t offsets[2] = {offset_a, offset_b};
    const uint8_t low_regs[2] = {reg::kOffsetLowA, reg::kOffsetLowB};
    const uint8_t high_regs[2] = {reg::kOffsetHighA, reg::kOffsetHighB};
    bool ok = true;
    for (std::size_t ch = 0; ch < 2; ++ch) {
        // Two's complement: an offset of -1 becomes 0xFFFF, so the low byte is 0xFF and bits 8-11
        // are 0xF.
        const auto v = static_cast<uint16_t>(offsets[ch]);
        // The call comes before "&& ok", so each write is still attempted after an earlier one
        // failed.
        ok = send_command(low_regs[ch], static_cast<uint8_t>(v & 0xFF)) && ok;
        // This keeps the last upper nibble, puts bits 8-11 of the offset in the lower nibble, and
        // steps the upper nibble by adding 16. For example, last 0x10 and offset 0x123 give 0x21,
        // and 0xF1 + 16 wraps to 0x01. Bits 12-15 of the offset are dropped.
        const auto high = static_cast<uint8_t>(((last_offset_high_[ch] & 0xF0) | ((v >> 8) & 0x0F)) + 16);
        // The value is stored even if the write fails, so the sequence advances on every attempt.
        last_offset_high_[ch] = high;
        ok = send_command(high_regs[ch], high) && ok;
    }
    return ok;
}

} // namespace orv
