// SPDX-License-Identifier: MIT
// The handle operations against the in-process fake driver.
#include "fake_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace orblink;
using namespace orblink::testing;

namespace {

// Each test gets a fresh fake driver installed as the library's driver, so every request, read and
// write the library makes lands in the FakeDevice records and is counted in driver.calls.
class Orblink : public ::testing::Test {
protected:
    void SetUp() override { install_driver(&driver); }
    // Handles are closed first, while the fake is still installed, so no handle or device list
    // carries into the next test. Allocation-failure injection is then reset to 0 so a test that
    // set it cannot make a later test's opens fail.
    void TearDown() override {
        close_all_handles();
        install_driver(nullptr);
        fail_allocations(0);
    }

    // EXPECT rather than ASSERT, so a failed open is reported but still returns nullptr; callers
    // that go on to dereference the handle check it themselves.
    OB_HANDLE open(uint32_t index) {
        OB_HANDLE h = nullptr;
        EXPECT_EQ(OB_OpenIndex(index, &h), OB_SUCCESS);
        return h;
    }

    FakeDriver driver;
};

// Little-endian 32-bit encoding, matching the fake's reply layout. For example, 115200 = 0x1C200
// gives {0x00, 0xC2, 0x01, 0x00}.
std::vector<uint8_t> le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

TEST_F(Orblink, OpenFillsTheRecordAndCloseRemovesIt) {
    FakeDevice& d = driver.add("dev0", 77);
    d.chip_code = 0x40383720;
    d.serial = "RT123";
    d.description = "RTM5800 scope";
    driver.add("dev1");

    OB_HANDLE h = open(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->self, h);
    // The chip code 0x40383720 maps to type 2 in the table checked by ChipCodesMapToDeviceTypes.
    // device_id 0x1234 is the FakeDevice default.
    EXPECT_EQ(h->chip_type, 2);
    EXPECT_EQ(h->chip_type_copy, 2);
    EXPECT_EQ(h->device_id, 0x1234);
    EXPECT_EQ(h->dev_inst, 77u);
    EXPECT_EQ(h->open_flags, 0);
    EXPECT_STREQ(h->path_detail, "fake/dev0");
    // The device-information reply is kept in info with the serial at offset 0 and the description
    // at offset 16.
    EXPECT_STREQ(reinterpret_cast<char*>(h->info), "RT123");
    EXPECT_STREQ(reinterpret_cast<char*>(h->info + 16), "RTM5800 scope");
    // A generation-1 fake accepts table 1 and returns a zero status word, so the library keeps the
    // first request table.
    EXPECT_EQ(h->request_table, request_table(1));

    OB_HANDLE h1 = open(1);
    // Handles are kept as a linked list with the newest at the head, so h1 is first and points on
    // to h.
    EXPECT_EQ(open_handles(), h1) << "newest first";
    EXPECT_EQ(h1->next, h);

    EXPECT_EQ(OB_CloseDevice(h), OB_SUCCESS);
    EXPECT_FALSE(d.open);
    // After a close the pointer is no longer in the handle list, so the second close is refused
    // instead of touching the freed record.
    EXPECT_EQ(OB_CloseDevice(h), OB_BAD_HANDLE) << "second close";
    EXPECT_EQ(open_handles(), h1);
    EXPECT_EQ(OB_CloseDevice(h1), OB_SUCCESS);
    EXPECT_EQ(open_handles(), nullptr);
}

TEST_F(Orblink, OpenIndexStatuses) {
    driver.add("dev0");
    driver.add("dev1").in_use = true;
    OB_HANDLE h = nullptr;
    // Two devices exist, so index 2 equals the count and is out of range.
    EXPECT_EQ(OB_OpenIndex(2, &h), OB_NO_SUCH_DEVICE) << "index = count";
    // The fake's open returns nullptr for an in_use device; the library reports that as a bad
    // handle and leaves the output pointer at nullptr.
    EXPECT_EQ(OB_OpenIndex(1, &h), OB_BAD_HANDLE) << "opened by another program";
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(OB_OpenIndex(0, nullptr), OB_BAD_ARGUMENT);

    // Allocation failure is injected at counts 1 and then 2. Both open paths must report out of
    // memory and release the fake connection, which the fake shows by clearing open in the
    // connection's destructor.
    fail_allocations(1);
    EXPECT_EQ(OB_OpenIndex(0, &h), OB_OUT_OF_MEMORY);
    EXPECT_FALSE(driver.devices[0].open) << "nothing left open after a failed open";
    EXPECT_EQ(open_handles(), nullptr);
    fail_allocations(2);
    EXPECT_EQ(OB_OpenIndex(0, &h), OB_OUT_OF_MEMORY);
    EXPECT_FALSE(driver.devices[0].open);
}

TEST_F(Orblink, SecondProgramFallsThroughToTheNextDevice) {
    driver.add("dev0");
    driver.add("dev1");
    OB_HANDLE first = open(0);
    OB_HANDLE second = nullptr;
    // Index 0 is already open through this library, so the fake refuses it just as it refuses a
    // device held by another program.
    EXPECT_EQ(OB_OpenIndex(0, &second), OB_BAD_HANDLE);
    EXPECT_EQ(OB_OpenIndex(1, &second), OB_SUCCESS);
    EXPECT_NE(first, second);
}

// Every operation that takes a handle, called with h and harmless arguments.
const std::vector<std::pair<const char*, std::function<OB_STATUS(OB_HANDLE)>>> kHandleOps = {
    {"CloseDevice", [](OB_HANDLE h) { return OB_CloseDevice(h); }},
    {"ReadData", [](OB_HANDLE h) { uint8_t b[4]; uint32_t n; return OB_ReadData(h, b, 4, &n); }},
    {"WriteData", [](OB_HANDLE h) { uint8_t b[4] = {}; uint32_t n; return OB_WriteData(h, b, 4, &n); }},
    {"DeviceRequest", [](OB_HANDLE h) { return OB_DeviceRequest(h, 0x220004, nullptr, 0, nullptr, 0, nullptr); }},
    {"ResetPort", [](OB_HANDLE h) { return OB_ResetPort(h); }},
    {"SetLineSpeed", [](OB_HANDLE h) { return OB_SetLineSpeed(h, 115200); }},
    {"SetFraming", [](OB_HANDLE h) { return OB_SetFraming(h, 8, 0, 0); }},
    {"SetHandshake", [](OB_HANDLE h) { return OB_SetHandshake(h, 0, 0, 0); }},
    {"AssertDtr", [](OB_HANDLE h) { return OB_AssertDtr(h); }},
    {"ReleaseDtr", [](OB_HANDLE h) { return OB_ReleaseDtr(h); }},
    {"AssertRts", [](OB_HANDLE h) { return OB_AssertRts(h); }},
    {"ReleaseRts", [](OB_HANDLE h) { return OB_ReleaseRts(h); }},
    {"GetLineState", [](OB_HANDLE h) { uint32_t s = 0; return OB_GetLineState(h, &s); }},
    {"SetSpecialChars", [](OB_HANDLE h) { return OB_SetSpecialChars(h, 0, 0, 0, 0); }},
    {"PurgeBuffers", [](OB_HANDLE h) { return OB_PurgeBuffers(h, 3); }},
    {"SetIoTimeouts", [](OB_HANDLE h) { return OB_SetIoTimeouts(h, 400, 400); }},
    {"SetNotification", [](OB_HANDLE h) { return OB_SetNotification(h, 0, 0); }},
    {"GetQueueStatus", [](OB_HANDLE h) { uint32_t a, b, c; return OB_GetQueueStatus(h, &a, &b, &c); }},
    {"GetDeviceInfo", [](OB_HANDLE h) { return OB_GetDeviceInfo(h, nullptr, nullptr, nullptr, nullptr, nullptr); }},
    {"CommRead", [](OB_HANDLE h) { uint8_t b[4]; uint32_t n; return OB_CommRead(h, b, 4, &n, nullptr); }},
    {"CommWrite", [](OB_HANDLE h) { uint8_t b[4] = {}; uint32_t n; return OB_CommWrite(h, b, 4, &n, nullptr); }},
    {"CommGetOverlappedResult", [](OB_HANDLE h) { uint32_t n; return OB_CommGetOverlappedResult(h, nullptr, &n, 0); }},
    {"CommCancelIo", [](OB_HANDLE h) { return OB_CommCancelIo(h); }},
    {"CommSetBreak", [](OB_HANDLE h) { return OB_CommSetBreak(h); }},
    {"CommClearBreak", [](OB_HANDLE h) { return OB_CommClearBreak(h); }},
    {"CommEscape", [](OB_HANDLE h) { return OB_CommEscape(h, OB_ESCAPE_SETRTS); }},
    {"CommSetState", [](OB_HANDLE h) { OB_COMM_STATE s{}; s.size = sizeof s; return OB_CommSetState(h, &s); }},
    {"CommSetTimeouts", [](OB_HANDLE h) { OB_COMM_TIMEOUTS t{}; return OB_CommSetTimeouts(h, &t); }},
    {"CommPurge", [](OB_HANDLE h) { return OB_CommPurge(h, 0xF); }},
    {"CommGetModemStatus", [](OB_HANDLE h) { uint32_t s; return OB_CommGetModemStatus(h, &s); }},
    {"CommGetStatus", [](OB_HANDLE h) { OB_COMM_STATUS s; return OB_CommGetStatus(h, &s); }},
    {"CommGetState", [](OB_HANDLE h) { OB_COMM_STATE s; return OB_CommGetState(h, &s); }},
    {"CommGetTimeouts", [](OB_HANDLE h) { OB_COMM_TIMEOUTS t; return OB_CommGetTimeouts(h, &t); }},
    {"CommSetMask", [](OB_HANDLE h) { return OB_CommSetMask(h, OB_EVENT_RXCHAR); }},
    {"CommWaitEvent", [](OB_HANDLE h) { uint32_t e; return OB_CommWaitEvent(h, &e, nullptr); }},
};

// driver.calls counts every entry into the fake, so a final count of 0 proves that each operation
// rejects the handle before any driver contact.
TEST_F(Orblink, ClosedForeignAndNullHandlesNeverReachTheDriver) {
    driver.add("dev0");
    OB_HANDLE closed = open(0);
    OB_CloseDevice(closed);
    // The foreign record's self field points at itself, so passing this case shows that a matching
    // self pointer alone is not accepted as a valid handle.
    OB_DEVICE_RECORD stack_record{}; // a foreign pointer that even looks like a record
    stack_record.self = &stack_record;
    // The count is reset after the open and close above, so only the loop's calls are counted.
    driver.calls = 0;
    for (const auto& [name, op] : kHandleOps) {
        EXPECT_EQ(op(closed), OB_BAD_HANDLE) << name << " on a closed handle";
        EXPECT_EQ(op(&stack_record), OB_BAD_HANDLE) << name << " on a foreign handle";
        EXPECT_EQ(op(nullptr), OB_BAD_HANDLE) << name << " on NULL";
    }
    EXPECT_EQ(driver.calls, 0);
}

// Every case runs while the vector is built, before the check loop. The zero call count therefore
// covers all of them, including the list, count and identity calls that take no handle.
TEST_F(Orblink, MissingPointersAreBadArguments) {
    driver.add("dev0");
    OB_HANDLE h = open(0);
    driver.calls = 0;
    uint32_t n = 0;
    uint8_t b[4] = {};
    OB_DEVICE_LIST_ENTRY entry;
    // Besides null pointers, the cases below cover a non-empty size with a null buffer, a request
    // code past the table (0x2201C0), a code that is not nominal (0x220002), an identity kind of
    // 3, and a 2-byte buffer for a 4-byte identity number.
    const std::vector<std::pair<const char*, OB_STATUS>> cases = {
        {"ReadData got", OB_ReadData(h, b, 4, nullptr)},
        {"ReadData buffer", OB_ReadData(h, nullptr, 4, &n)},
        {"WriteData put", OB_WriteData(h, b, 4, nullptr)},
        {"WriteData buffer", OB_WriteData(h, nullptr, 4, &n)},
        {"GetLineState", OB_GetLineState(h, nullptr)},
        {"GetQueueStatus rx", OB_GetQueueStatus(h, nullptr, &n, &n)},
        {"GetQueueStatus tx", OB_GetQueueStatus(h, &n, nullptr, &n)},
        {"GetQueueStatus events", OB_GetQueueStatus(h, &n, &n, nullptr)},
        {"DeviceRequest in", OB_DeviceRequest(h, 0x220004, nullptr, 4, nullptr, 0, nullptr)},
        {"DeviceRequest out", OB_DeviceRequest(h, 0x220004, nullptr, 0, nullptr, 4, nullptr)},
        {"DeviceRequest code outside the table", OB_DeviceRequest(h, 0x2201C0, nullptr, 0, nullptr, 0, nullptr)},
        {"DeviceRequest code not nominal", OB_DeviceRequest(h, 0x220002, nullptr, 0, nullptr, 0, nullptr)},
        {"OpenByIdentity identity", OB_OpenByIdentity(nullptr, OB_IDENTITY_TEXT1, &h)},
        {"OpenByIdentity handle", OB_OpenByIdentity("x", OB_IDENTITY_TEXT1, nullptr)},
        {"OpenByIdentity kind", OB_OpenByIdentity("x", 3, &h)},
        {"CountDevices", OB_CountDevices(nullptr)},
        {"IdentityOf out", OB_IdentityOf(0, OB_IDENTITY_TEXT1, nullptr, 64)},
        {"IdentityOf number too small", OB_IdentityOf(0, OB_IDENTITY_NUMBER, b, 2)},
        {"IdentityOfAll count", OB_IdentityOfAll(OB_IDENTITY_NUMBER, b, 1, nullptr)},
        {"IdentityOfAll out", OB_IdentityOfAll(OB_IDENTITY_NUMBER, nullptr, 1, &n)},
        {"BuildDeviceList", OB_BuildDeviceList(nullptr)},
        {"GetDeviceListEntry", OB_GetDeviceListEntry(0, nullptr)},
        {"CommGetOverlappedResult", OB_CommGetOverlappedResult(h, nullptr, nullptr, 0)},
        {"CommSetState", OB_CommSetState(h, nullptr)},
        {"CommSetTimeouts", OB_CommSetTimeouts(h, nullptr)},
        {"CommGetModemStatus", OB_CommGetModemStatus(h, nullptr)},
        {"CommGetStatus", OB_CommGetStatus(h, nullptr)},
        {"CommGetState", OB_CommGetState(h, nullptr)},
        {"CommGetTimeouts", OB_CommGetTimeouts(h, nullptr)},
        {"CommWaitEvent", OB_CommWaitEvent(h, nullptr, nullptr)},
        {"CommEscape unknown", OB_CommEscape(h, 7)},
    };
    for (const auto& [name, status] : cases) EXPECT_EQ(status, OB_BAD_ARGUMENT) << name;
    EXPECT_EQ(driver.calls, 0);
    (void)entry;
}

// What each imported operation sends: nominal index and input bytes.
TEST_F(Orblink, RequestsCarryTheirNominalCodeAndInput) {
    // With a generation-1 device the library uses table 1, so each operation's code reaches the
    // fake unchanged and can be compared with the nominal value.
    FakeDevice& d = driver.add("dev0");
    OB_HANDLE h = open(0);
    struct Case {
        const char* name;
        std::function<OB_STATUS()> call;
        uint32_t nominal;
        std::vector<uint8_t> in;
    };
    // A distinctive parameter, 64 bits wide on 64-bit builds and 32 bits otherwise, lets the test
    // check how it is split into two 32-bit words.
    const uintptr_t param = sizeof(void*) == 8 ? uintptr_t(0x1122334455667788ull) : 0x55667788u;
    // The notification input begins with the low 32 bits of the handle's own pointer value.
    const auto low = le32(uint32_t(reinterpret_cast<uintptr_t>(h)));
    std::vector<uint8_t> notification = low;
    // After those 4 bytes come the mask 0x0F, then the low half of param and then its high half.
    // The high half is 0 on 32-bit builds.
    for (auto v : {le32(0x0F), le32(uint32_t(uint64_t(param))), le32(uint32_t(uint64_t(param) >> 32))})
        notification.insert(notification.end(), v.begin(), v.end());
    // Some traced encodings: SetIoTimeouts(400, 300) gives 0x190 and 0x12C little-endian. The
    // purge flags RXABORT and TXCLEAR|RXCLEAR become 1 and 3 under PurgeBuffers' code. The escapes
    // reuse the DTR and break codes. GetLineState sends the caller's initial value 5, and
    // GetQueueStatus sends 12 zero bytes.
    const std::vector<Case> cases = {
        {"ResetPort", [&] { return OB_ResetPort(h); }, 0x220004, {}},
        {"SetLineSpeed", [&] { return OB_SetLineSpeed(h, 115200); }, 0x220104, le32(115200)},
        {"SetFraming", [&] { return OB_SetFraming(h, 7, 2, 3); }, 0x22010C, {2, 3, 7}},
        {"SetHandshake", [&] { return OB_SetHandshake(h, 0x400, 0x11, 0x13); }, 0x220164, {0x00, 0x04, 0x11, 0x13}},
        {"AssertDtr", [&] { return OB_AssertDtr(h); }, 0x220124, {}},
        {"ReleaseDtr", [&] { return OB_ReleaseDtr(h); }, 0x220128, {}},
        {"AssertRts", [&] { return OB_AssertRts(h); }, 0x220130, {}},
        {"ReleaseRts", [&] { return OB_ReleaseRts(h); }, 0x220134, {}},
        {"GetLineState", [&] { uint32_t s = 5; return OB_GetLineState(h, &s); }, 0x220168, le32(5)},
        {"SetSpecialChars", [&] { return OB_SetSpecialChars(h, 0x7E, 1, 0x3F, 0); }, 0x22015C, {0x7E, 1, 0x3F, 0}},
        {"PurgeBuffers", [&] { return OB_PurgeBuffers(h, 3); }, 0x22014C, le32(3)},
        {"SetIoTimeouts", [&] { return OB_SetIoTimeouts(h, 400, 300); }, 0x22011C, {0x90, 1, 0, 0, 0x2C, 1, 0, 0}},
        {"SetNotification", [&] { return OB_SetNotification(h, 0x0F, param); }, 0x22008C, notification},
        {"GetQueueStatus", [&] { uint32_t a, b, c; return OB_GetQueueStatus(h, &a, &b, &c); }, 0x220094, std::vector<uint8_t>(12)},
        {"CommPurge rx abort", [&] { return OB_CommPurge(h, OB_COMM_PURGE_RXABORT); }, 0x22014C, le32(1)},
        {"CommPurge tx clear + rx clear", [&] { return OB_CommPurge(h, OB_COMM_PURGE_TXCLEAR | OB_COMM_PURGE_RXCLEAR); }, 0x22014C, le32(3)},
        {"CommEscape SETDTR", [&] { return OB_CommEscape(h, OB_ESCAPE_SETDTR); }, 0x220124, {}},
        {"CommEscape CLRBREAK", [&] { return OB_CommEscape(h, OB_ESCAPE_CLRBREAK); }, 0x220114, {}},
        {"CommSetTimeouts", [&] { OB_COMM_TIMEOUTS t{1, 2, 3, 4, 5}; return OB_CommSetTimeouts(h, &t); }, 0x22011C,
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0}},
        {"CommGetState", [&] { OB_COMM_STATE s; return OB_CommGetState(h, &s); }, 0x220108, {}},
        {"CommGetTimeouts", [&] { OB_COMM_TIMEOUTS t; return OB_CommGetTimeouts(h, &t); }, 0x220120, {}},
        {"CommSetMask", [&] { return OB_CommSetMask(h, OB_EVENT_RXCHAR | OB_EVENT_TXEMPTY); }, 0x220144, le32(5)},
        {"CommWaitEvent", [&] { uint32_t e; return OB_CommWaitEvent(h, &e, nullptr); }, 0x220148, {}},
    };
    // Each case must send exactly one request, so the log is cleared before every call.
    for (const auto& c : cases) {
        d.requests.clear();
        EXPECT_EQ(c.call(), OB_SUCCESS) << c.name;
        ASSERT_EQ(d.requests.size(), 1u) << c.name;
        EXPECT_EQ(d.requests[0].code, c.nominal) << c.name << ": table 1 sends the nominal code";
        EXPECT_EQ(d.requests[0].in, c.in) << c.name;
    }
}

TEST_F(Orblink, OutputsComeFromTheReply) {
    FakeDevice& d = driver.add("dev0");
    d.rx = {1, 2, 3};
    OB_HANDLE h = open(0);
    uint32_t rx = 0, tx = 0, ev = 0, state = 0;
    // The fake's queue-status reply is the rx deque size (3 here) followed by the fixed words 7
    // and 9.
    EXPECT_EQ(OB_GetQueueStatus(h, &rx, &tx, &ev), OB_SUCCESS);
    EXPECT_EQ(rx, 3u);
    EXPECT_EQ(tx, 7u);
    EXPECT_EQ(ev, 9u);
    // The fake always answers a line-state request with 0x30, and the test expects that to equal
    // CTS together with DSR.
    EXPECT_EQ(OB_GetLineState(h, &state), OB_SUCCESS);
    EXPECT_EQ(state, OB_LINE_CTS | OB_LINE_DSR);

    uint32_t type = 9, id = 0, extra = 0;
    char serial[16], description[64];
    EXPECT_EQ(OB_GetDeviceInfo(h, &type, &id, serial, description, &extra), OB_SUCCESS);
    // The type is preset to 9 so that the 0 can only come from the reply; the default chip code
    // 0x40360011 maps to type 0.
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(id, 0x1234u);
    EXPECT_EQ(extra, 0xE0E0u);
    EXPECT_STREQ(serial, "SN");
    EXPECT_STREQ(description, "Scope");

    // The generic request: translated code, and the unfilled rest of the output zeroed.
    uint8_t out[8];
    // The 0xAA fill shows that bytes 4 to 7, beyond the 4-byte reply, are zeroed by the library
    // rather than left alone.
    std::memset(out, 0xAA, sizeof out);
    uint32_t returned = 99;
    // 0x220168 is the GetLineState nominal code, so the fake returns its 4-byte line-state reply
    // and returned becomes 4.
    EXPECT_EQ(OB_DeviceRequest(h, 0x220168, "\0\0\0\0", 4, out, sizeof out, &returned), OB_SUCCESS);
    EXPECT_EQ(returned, 4u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{0x30, 0, 0, 0, 0, 0, 0, 0}));
}

// The comm-style read-backs decode the driver's reply; a failed one leaves the output alone.
TEST_F(Orblink, CommStateTimeoutsAndEventsComeFromTheReply) {
    FakeDevice& d = driver.add("dev0");
    // The first four bytes decode to 115200 and the next two to 0x0400, the handshake value that
    // XON_XOFF maps to in the SetHandshake cases. The remaining bytes are the framing and the
    // special characters.
    d.replies[wire::kGetLineSettings] = {0x00, 0xC2, 0x01, 0x00, 0x00, 0x04, 7, 1, 2, 0x11, 0x13, 0x7E, 1, 0x3F, 1, 0};
    // 0x190 = 400 and 0x12C = 300. The expected timeouts below show these land in the third and
    // fifth fields, and the others are zeroed.
    d.replies[wire::kGetTimeouts] = {0x90, 0x01, 0, 0, 0x2C, 0x01, 0, 0};
    d.replies[wire::kWaitEvent] = le32(OB_EVENT_RXCHAR);
    OB_HANDLE h = open(0);

    OB_COMM_STATE s;
    // The 0xAA fill makes the memcmp show that every byte of the state, size included, is written
    // from the reply.
    std::memset(&s, 0xAA, sizeof s);
    ASSERT_EQ(OB_CommGetState(h, &s), OB_SUCCESS);
    OB_COMM_STATE want{};
    want.size = 28;
    want.baud = 115200;
    want.handshake = OB_HANDSHAKE_XON_XOFF;
    want.word_length = 7;
    want.parity = 1;
    want.stop_bits = 2;
    want.xon_char = 0x11;
    want.xoff_char = 0x13;
    want.event_char = 0x7E;
    want.event_enable = 1;
    want.error_char = 0x3F;
    want.error_enable = 1;
    EXPECT_EQ(std::memcmp(&s, &want, sizeof s), 0);

    OB_COMM_TIMEOUTS t{9, 9, 9, 9, 9};
    ASSERT_EQ(OB_CommGetTimeouts(h, &t), OB_SUCCESS);
    const OB_COMM_TIMEOUTS want_t{0, 0, 400, 0, 300};
    EXPECT_EQ(std::memcmp(&t, &want_t, sizeof t), 0);

    // The record of an overlapped wait reaches the driver with the request.
    int record = 0;
    uint32_t events = 0;
    d.requests.clear();
    // The overlapped record is passed through control_overlapped, which stores it on the logged
    // request.
    ASSERT_EQ(OB_CommWaitEvent(h, &events, &record), OB_SUCCESS);
    EXPECT_EQ(events, OB_EVENT_RXCHAR);
    ASSERT_EQ(d.requests.size(), 1u);
    EXPECT_EQ(d.requests[0].overlapped, &record);

    // kSetWaitMask is included so that CommSetMask fails too. Each read-back must then leave its
    // output exactly as the previous successful call left it.
    d.failing = {wire::kGetLineSettings, wire::kGetTimeouts, wire::kWaitEvent, wire::kSetWaitMask};
    const OB_COMM_STATE kept = s;
    EXPECT_EQ(OB_CommGetState(h, &s), OB_REQUEST_FAILED);
    EXPECT_EQ(std::memcmp(&s, &kept, sizeof s), 0);
    EXPECT_EQ(OB_CommGetTimeouts(h, &t), OB_REQUEST_FAILED);
    EXPECT_EQ(t.read_constant, 400u);
    EXPECT_EQ(OB_CommSetMask(h, OB_EVENT_RXCHAR), OB_REQUEST_FAILED);
    EXPECT_EQ(OB_CommWaitEvent(h, &events, nullptr), OB_REQUEST_FAILED);
}

TEST_F(Orblink, FailedRequestsReadsAndWrites) {
    FakeDevice& d = driver.add("dev0");
    OB_HANDLE h = open(0);
    // A refused line speed has its own status, separate from the generic request failure that the
    // other two get.
    d.failing = {wire::kResetPort, wire::kSetLineSpeed, wire::kGetQueueStatus};
    uint32_t rx = 11, tx = 12, ev = 13;
    EXPECT_EQ(OB_ResetPort(h), OB_REQUEST_FAILED);
    EXPECT_EQ(OB_SetLineSpeed(h, 5), OB_SPEED_REFUSED);
    EXPECT_EQ(OB_GetQueueStatus(h, &rx, &tx, &ev), OB_REQUEST_FAILED);
    EXPECT_EQ(rx, 11u) << "outputs untouched on failure";

    uint8_t buf[8];
    uint32_t got = 99;
    // An empty rx queue with no read failure is a time-out: success with 0 bytes.
    EXPECT_EQ(OB_ReadData(h, buf, 8, &got), OB_SUCCESS) << "read time-out";
    EXPECT_EQ(got, 0u);

    d.read_fails = true;
    EXPECT_EQ(OB_ReadData(h, buf, 8, &got), OB_REQUEST_FAILED);
    EXPECT_EQ(got, 0u);
    d.rx = {5, 6};
    // A read the driver reports as failed still succeeds if it moved bytes; here both queued bytes
    // arrive.
    EXPECT_EQ(OB_ReadData(h, buf, 8, &got), OB_SUCCESS) << "a failed read that moved bytes";
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(buf[1], 6);

    const uint8_t cmd[4] = {0x00, 0x42, 0x8F, 0xE0};
    uint32_t put = 99;
    d.write_fails = true;
    // With write_limit 0 the failed write moves nothing and is reported as failed. With limit 3
    // the same failing write moved 3 bytes and counts as success.
    d.write_limit = 0;
    EXPECT_EQ(OB_WriteData(h, cmd, 4, &put), OB_REQUEST_FAILED);
    EXPECT_EQ(put, 0u);
    d.write_limit = 3;
    EXPECT_EQ(OB_WriteData(h, cmd, 4, &put), OB_SUCCESS);
    EXPECT_EQ(put, 3u);

    // The connection's device() now returns null, so every request fails, yet closing the handle
    // still succeeds.
    d.present = false; // unplugged while open
    EXPECT_EQ(OB_AssertDtr(h), OB_REQUEST_FAILED);
    EXPECT_EQ(OB_CloseDevice(h), OB_SUCCESS);
}

TEST_F(Orblink, RequestTableSwitchesWhenDeviceInformationFails) {
    struct Case {
        const char* name;
        int generation;
        bool status_fails;
        int table;
    };
    // A generation-2 fake does not recognise table-1 codes, and a nonzero status word also rejects
    // table 1. Both fall back to table 2.
    for (const Case c : {Case{"current driver", 1, false, 1},
                         Case{"older driver rejects table 1", 2, false, 2},
                         Case{"nonzero status word", 1, true, 2}}) {
        // Clearing the deque is done only after the previous handle is closed, so no connection
        // looks up a device that is gone.
        driver.devices.clear();
        FakeDevice& d = driver.add("dev0");
        d.generation = c.generation;
        d.info_status_fails = c.status_fails;
        d.chip_code = 0x40360012;
        OB_HANDLE h = open(0);
        EXPECT_EQ(h->request_table, request_table(c.table)) << c.name;
        d.requests.clear();
        // The request succeeds only when the chosen table matches what the driver understands. In
        // the nonzero-status case table 2 is sent to a generation-1 fake, which rejects it.
        EXPECT_EQ(OB_AssertRts(h), c.table == c.generation ? OB_SUCCESS : OB_REQUEST_FAILED) << c.name;
        ASSERT_EQ(d.requests.size(), 1u);
        // 0x130 / 4 is the request index whose nominal code is AssertRts' 0x220130 in table 1.
        EXPECT_EQ(d.requests[0].code, wire::table_code(c.table, 0x130 / 4)) << c.name;
        // The chip type is checked only when the device information was usable; chip code
        // 0x40360012 maps to 5.
        if (!c.status_fails) {
            EXPECT_EQ(h->chip_type, 5) << c.name;
        }
        OB_CloseDevice(h);
    }
}

TEST_F(Orblink, ChipCodesMapToDeviceTypes) {
    const std::pair<uint32_t, int32_t> cases[] = {{0x40360011, 0}, {0x40360010, 1}, {0x40383720, 2},
                                                  {0x40360100, 4}, {0x40360012, 5}, {0x12345678, 3}};
    // Any code not in the table, such as 0x12345678, maps to type 3.
    for (auto [code, type] : cases) EXPECT_EQ(chip_type_of(code), type) << std::hex << code;
}

class Identity : public Orblink {
protected:
    // Three devices, dev0 to dev2, with instances 100 to 102. Text 1 is the name given to add,
    // text 2 is "second" plus the index, and the number is 500 plus the index.
    void SetUp() override {
        Orblink::SetUp();
        for (uint32_t i = 0; i < 3; ++i) {
            FakeDevice& d = driver.add("dev" + std::to_string(i), 100 + i);
            d.identity2 = "second" + std::to_string(i);
            d.identity_number = 500 + i;
        }
    }
};

TEST_F(Identity, OpenByTextAndByNumber) {
    OB_HANDLE h = nullptr;
    ASSERT_EQ(OB_OpenByIdentity("dev1", OB_IDENTITY_TEXT1, &h), OB_SUCCESS);
    EXPECT_STREQ(h->path_detail, "fake/dev1");
    // The open flags record which identity kind found the device.
    EXPECT_EQ(h->open_flags, int32_t(OB_IDENTITY_TEXT1));
    // Opening by identity opens candidates to read their identity, and dev0 must be closed again
    // once it fails to match.
    EXPECT_FALSE(driver.devices[0].open) << "non-matching devices are closed again";

    ASSERT_EQ(OB_OpenByIdentity("second2", OB_IDENTITY_TEXT2, &h), OB_SUCCESS);
    EXPECT_STREQ(h->path_detail, "fake/dev2");

    const uint32_t number = 500;
    ASSERT_EQ(OB_OpenByIdentity(&number, OB_IDENTITY_NUMBER, &h), OB_SUCCESS);
    EXPECT_STREQ(h->path_detail, "fake/dev0");

    // The terminator takes part: a prefix or an extension is no match.
    EXPECT_EQ(OB_OpenByIdentity("dev", OB_IDENTITY_TEXT1, &h), OB_NO_SUCH_DEVICE);
    EXPECT_EQ(OB_OpenByIdentity("dev1x", OB_IDENTITY_TEXT1, &h), OB_NO_SUCH_DEVICE);
    // The handle from the number search is still at the head of the list, so neither failed search
    // left a new handle behind.
    EXPECT_EQ(open_handles()->path_detail, std::string("fake/dev0")) << "failed searches leave nothing open";
}

TEST_F(Identity, DevicesThatVanishOrAreBusyAreSkipped) {
    driver.devices[2].identity1 = "wanted";
    // dev0 is unplugged right after counting, so the search meets a device that vanished between
    // count and open. dev1 is busy, so only dev2 can be opened.
    driver.after_count = [&] { driver.devices[0].present = false; };
    driver.devices[1].in_use = true;
    OB_HANDLE h = nullptr;
    ASSERT_EQ(OB_OpenByIdentity("wanted", OB_IDENTITY_TEXT1, &h), OB_SUCCESS);
    EXPECT_STREQ(h->path_detail, "fake/dev2");

    driver.after_count = nullptr;
    for (auto& d : driver.devices) d.present = false;
    EXPECT_EQ(OB_OpenByIdentity("wanted", OB_IDENTITY_TEXT1, &h), OB_NO_SUCH_DEVICE);
}

TEST_F(Identity, IdentityOfOneAndAll) {
    uint32_t count = 0;
    EXPECT_EQ(OB_CountDevices(&count), OB_SUCCESS);
    EXPECT_EQ(count, 3u);

    char text[64];
    EXPECT_EQ(OB_IdentityOf(1, OB_IDENTITY_TEXT2, text, sizeof text), OB_SUCCESS);
    EXPECT_STREQ(text, "second1");
    // An unknown kind for IdentityOf reads text 1, whereas OpenByIdentity refuses kind 3 as a bad
    // argument.
    EXPECT_EQ(OB_IdentityOf(1, 0, text, sizeof text), OB_SUCCESS) << "unknown kind reads text 1";
    EXPECT_STREQ(text, "dev1");
    char small[4];
    // "dev1" needs 5 bytes with its terminator, so a 4-byte buffer is refused.
    EXPECT_EQ(OB_IdentityOf(1, OB_IDENTITY_TEXT1, small, sizeof small), OB_BAD_ARGUMENT)
        << "never writes past the caller's buffer";
    uint32_t number = 0;
    EXPECT_EQ(OB_IdentityOf(2, OB_IDENTITY_NUMBER, &number, 4), OB_SUCCESS);
    EXPECT_EQ(number, 502u);
    // Index 3 equals the count of three devices. The later check shows that IdentityOf closes
    // every device it opened.
    EXPECT_EQ(OB_IdentityOf(3, OB_IDENTITY_NUMBER, &number, 4), OB_NO_SUCH_DEVICE);
    EXPECT_EQ(open_handles(), nullptr);

    driver.devices[1].in_use = true;
    uint32_t numbers[3] = {};
    // Results are packed: with dev1 busy, the numbers of dev0 and dev2 fill the first two slots.
    EXPECT_EQ(OB_IdentityOfAll(OB_IDENTITY_NUMBER, numbers, 3, &count), OB_SUCCESS);
    EXPECT_EQ(count, 2u) << "a device that cannot be opened is skipped";
    EXPECT_EQ(numbers[0], 500u);
    EXPECT_EQ(numbers[1], 502u);
    char a[64], b[64];
    char* texts[] = {a, b};
    // For text identities the output is an array of buffer pointers, and the capacity of 1 stops
    // after the first device.
    EXPECT_EQ(OB_IdentityOfAll(OB_IDENTITY_TEXT1, texts, 1, &count), OB_SUCCESS);
    EXPECT_EQ(count, 1u) << "capacity bounds the array";
    EXPECT_STREQ(a, "dev0");
}

TEST_F(Identity, DeviceListMatchesOpenHandlesByInstance) {
    OB_HANDLE mine = open(1);
    // dev2 cannot be opened here, so its entry has no serial and no handle.
    driver.devices[2].in_use = true; // another program, no handle here
    uint32_t count = 0;
    ASSERT_EQ(OB_BuildDeviceList(&count), OB_SUCCESS);
    ASSERT_EQ(count, 3u);
    OB_DEVICE_LIST_ENTRY e[3];
    for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(OB_GetDeviceListEntry(i, &e[i]), OB_SUCCESS);
    EXPECT_EQ(OB_GetDeviceListEntry(3, &e[0]), OB_NO_SUCH_DEVICE);

    EXPECT_EQ(e[0].flags, 0u);
    EXPECT_EQ(e[0].identity_number, 500u);
    EXPECT_STREQ(e[0].serial, "SN");
    EXPECT_STREQ(e[0].description, "Scope");
    EXPECT_EQ(e[0].handle, 0u);
    EXPECT_FALSE(driver.devices[0].open) << "listed devices are closed again";

    EXPECT_EQ(e[1].flags, OB_DEVICE_OPEN_HERE);
    // An entry is matched to an open handle by instance number, and the handle's pointer value is
    // reported widened to 64 bits.
    EXPECT_EQ(e[1].handle, uint64_t(reinterpret_cast<uintptr_t>(mine)));
    EXPECT_EQ(e[1].id, 0x1234u);

    EXPECT_EQ(e[2].flags, 0u);
    EXPECT_EQ(e[2].handle, 0u);
    EXPECT_EQ(e[2].serial[0], 0);

    // An unknown instance number (0) matches nothing, even an open handle with instance 0.
    driver.devices.clear();
    driver.add("a", 0);
    driver.add("b", 0);
    OB_HANDLE zero = open(0);
    ASSERT_EQ(OB_BuildDeviceList(&count), OB_SUCCESS);
    ASSERT_EQ(OB_GetDeviceListEntry(0, &e[0]), OB_SUCCESS);
    EXPECT_EQ(e[0].flags, 0u);
    EXPECT_EQ(e[0].handle, 0u);
    (void)zero;

    // After the list is freed its entries are gone. With allocation failure injected, building a
    // new list fails.
    EXPECT_EQ(OB_FreeDeviceList(), OB_SUCCESS);
    EXPECT_EQ(OB_GetDeviceListEntry(0, &e[0]), OB_NO_SUCH_DEVICE);
    fail_allocations(1);
    EXPECT_EQ(OB_BuildDeviceList(&count), OB_OUT_OF_MEMORY);
}

TEST_F(Orblink, CommSetStateStopsAtTheFirstRefusal) {
    FakeDevice& d = driver.add("dev0");
    OB_HANDLE h = open(0);
    OB_COMM_STATE s{};
    s.size = sizeof s;
    s.baud = 9600;
    s.handshake = OB_HANDSHAKE_XON_XOFF;
    s.word_length = 8;
    s.xon_char = 0x11;
    s.xoff_char = 0x13;
    d.requests.clear();
    // A full state is applied as four requests in order: speed, framing, handshake, special
    // characters.
    EXPECT_EQ(OB_CommSetState(h, &s), OB_SUCCESS);
    std::vector<uint32_t> sent;
    for (const auto& r : d.requests) sent.push_back(nominal_index(d, r));
    EXPECT_EQ(sent, (std::vector<uint32_t>{wire::kSetLineSpeed, wire::kSetFraming,
                                           wire::kSetHandshake, wire::kSetSpecialChars}));
    // XON_XOFF handshake with characters 0x11 and 0x13 produces the same bytes as
    // SetHandshake(0x400, 0x11, 0x13).
    EXPECT_EQ(d.requests[2].in, (std::vector<uint8_t>{0x00, 0x04, 0x11, 0x13}));

    d.failing = {wire::kSetLineSpeed};
    d.requests.clear();
    // When the first request is refused the remaining three are not sent, and the speed status is
    // returned.
    EXPECT_EQ(OB_CommSetState(h, &s), OB_SPEED_REFUSED);
    EXPECT_EQ(d.requests.size(), 1u);
    // A size field smaller than the structure is refused as a bad argument.
    s.size = 20;
    EXPECT_EQ(OB_CommSetState(h, &s), OB_BAD_ARGUMENT);
}

} // namespace
