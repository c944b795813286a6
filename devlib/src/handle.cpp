// SPDX-License-Identifier: MIT
#include "handle.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace orblink {
namespace {

// Entry i is Base + 4 * i and is computed at compile time; for Base 0x220000, entry 3 is 0x22000C.
template <uint32_t Base> constexpr std::array<uint32_t, kRequestCount> make_table() {
    std::array<uint32_t, kRequestCount> t{};
    for (uint32_t i = 0; i < kRequestCount; ++i) t[i] = Base + 4 * i;
    return t;
}
// The two driver generations number their requests from different function bases.
constexpr auto kTable1 = make_table<0x220000>();
constexpr auto kTable2 = make_table<0x220800>();

// Singly linked list of open records, newest first; open_by_index pushes onto it and close_handle
// unlinks from it.
OB_DEVICE_RECORD* g_head = nullptr;
// Null means the platform driver is used.
Driver* g_installed = nullptr;
// How many of the next alloc_zeroed calls still fail.
int g_failing_allocations = 0;

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Stores type, ID and texts from a device-information reply (zeros when the query failed).
void store_device_info(OB_HANDLE h, const uint8_t* reply) {
    // Offsets as read here: chip code at 4, ID at 8, and 80 info bytes from 24; 24 + 80 = 104 fits
    // kDeviceInfoSize.
    h->chip_type = chip_type_of(get32(reply + 4));
    h->chip_type_copy = h->chip_type;
    h->device_id = int32_t(get32(reply + 8));
    std::memcpy(h->info, reply + 24, sizeof h->info);
    // Forces the terminators of the 16-byte serial number and the 64-byte description even when
    // the reply filled every byte.
    h->info[15] = 0;
    h->info[79] = 0;
}

} // namespace

const uint32_t* request_table(int generation) {
    // Any generation other than 2 gets table 1.
    return generation == 2 ? kTable2.data() : kTable1.data();
}

Driver& active_driver() { return g_installed ? *g_installed : platform_driver(); }
void install_driver(Driver* driver) { g_installed = driver; }
void fail_allocations(int n) { g_failing_allocations = n; }

void* alloc_zeroed(std::size_t size) {
    // While the counter is positive, each call uses up one count and returns null without
    // allocating.
    if (g_failing_allocations > 0) {
        --g_failing_allocations;
        return nullptr;
    }
    return std::calloc(1, size);
}

OB_DEVICE_RECORD* open_handles() { return g_head; }

bool is_open(OB_HANDLE h) {
    if (!h) return false;
    // A linear walk, so a closed handle is no longer found.
    for (OB_DEVICE_RECORD* r = g_head; r; r = r->next)
        if (r == h) return true;
    return false;
}

int32_t chip_type_of(uint32_t chip_code) {
    switch (chip_code) {
    case 0x40360011: return 0;
    case 0x40360010: return 1;
    case 0x40383720: return 2;
    case 0x40360100: return 4;
    case 0x40360012: return 5;
    // Unrecognised codes, including the zero code left by a failed query, map to 3.
    default: return 3;
    }
}

bool send_request(OB_HANDLE h, uint32_t nominal, const void* in, uint32_t in_size, void* out,
                  uint32_t out_size, uint32_t* returned, void* overlapped) {
    if (returned) *returned = 0;
    // The mask drops the base: 0x220198 >> 2 is 0x88066, masked to 0x66 = 102, which is below 112,
    // so generation 2 sends 0x220800 + 4 * 102 = 0x220998.
    const uint32_t index = (nominal >> 2) & 0xFFF;
    if (index >= kRequestCount || !h->request_table) return false;
    uint32_t filled = 0;
    const uint32_t code = h->request_table[index];
    const bool ok = overlapped ? h->device->control_overlapped(code, in, in_size, out, out_size,
                                                               &filled, overlapped)
                               : h->device->control(code, in, in_size, out, out_size, &filled);
    // A reported count above out_size is clamped, so the memset and *returned stay inside the
    // buffer.
    if (filled > out_size) filled = out_size;
    // After a short or failed reply, callers read zeros instead of stale bytes.
    if (out && filled < out_size)
        std::memset(static_cast<uint8_t*>(out) + filled, 0, out_size - filled);
    if (returned) *returned = filled;
    return ok;
}

bool query_device_info(OB_HANDLE h, uint8_t reply[kDeviceInfoSize]) {
    std::memset(reply, 0, kDeviceInfoSize);
    reply[0] = 17;
    // One buffer serves as input and output, as the driver expects.
    if (!send_request(h, kDeviceInfoCode, reply, kDeviceInfoSize, reply, kDeviceInfoSize))
        return false;
    // A call that succeeds but returns a nonzero status word at offset 0 still counts as a
    // failure.
    return get32(reply) == 0;
}

OB_STATUS open_by_index(uint32_t n, OB_HANDLE* out, uint32_t* instance) {
    if (instance) *instance = 0;
    Driver& driver = active_driver();
    DeviceRef ref;
    // NoMore and Failed both become OB_NO_SUCH_DEVICE.
    if (driver.find(n, ref) != Lookup::Found) return OB_NO_SUCH_DEVICE;
    if (instance) *instance = ref.instance;

    // A zeroed copy of the path that the record owns; close_handle frees it, and each early exit
    // below frees it first.
    char* detail = static_cast<char*>(alloc_zeroed(ref.path.size() + 1));
    if (!detail) return OB_OUT_OF_MEMORY;
    std::memcpy(detail, ref.path.c_str(), ref.path.size() + 1);

    // The unique_ptr closes the device if the record allocation below fails.
    std::unique_ptr<Connection> device = driver.open(ref.path);
    if (!device) {
        std::free(detail);
        return OB_BAD_HANDLE;
    }
    auto* h = static_cast<OB_DEVICE_RECORD*>(alloc_zeroed(sizeof(OB_DEVICE_RECORD)));
    if (!h) {
        std::free(detail);
        return OB_OUT_OF_MEMORY;
    }
    // From here on nothing can fail, so a linked record always ends in OB_SUCCESS.
    h->next = g_head;
    g_head = h;
    h->device = device.release();
    h->path_detail = detail;
    h->dev_inst = ref.instance;
    // Generation 1 is tried first; if its query fails, generation 2 is kept even when it fails
    // too, and the info is then zeros with chip type 3.
    h->request_table = kTable1.data();
    h->self = h;

    uint8_t reply[kDeviceInfoSize];
    if (!query_device_info(h, reply)) {
        h->request_table = kTable2.data();
        if (!query_device_info(h, reply)) std::memset(reply, 0, sizeof reply);
    }
    store_device_info(h, reply);
    *out = h;
    return OB_SUCCESS;
}

OB_STATUS close_handle(OB_HANDLE h) {
    // A pointer-to-pointer walk unlinks the head and inner nodes alike; an unknown or already
    // closed h gives OB_BAD_HANDLE and is left untouched.
    OB_DEVICE_RECORD** link = &g_head;
    while (*link && *link != h) link = &(*link)->next;
    if (!*link) return OB_BAD_HANDLE;
    // Deleting the Connection closes the device; after the record is freed, h must not be used.
    delete h->device;
    std::free(h->path_detail);
    *link = h->next;
    std::free(h);
    return OB_SUCCESS;
}

} // namespace orblink
