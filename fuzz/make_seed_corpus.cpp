// SPDX-License-Identifier: MIT
// Writes the kept seed corpus of every fuzz target (fuzz/corpus/<target>/) from the program's own
// writers and the simulator, so the seeds are real inputs of each reader:
//   make_seed_corpus fuzz/corpus
// The files are committed; rerun this after a format changes and commit what changed.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/calibration/offset_table.h"
#include "core/analysis/mask.h"
#include "core/files/capture.h"
#include "core/files/csv_capture.h"
#include "core/files/dat_file.h"
#include "core/files/mask_file.h"
#include "core/files/sigrok_session.h"
#include "core/files/mode_file.h"
#include "core/logic/logic_settings.h"
#include "core/recorder/recorder_set.h"
#include "core/scope/acquisition.h"
#include "core/scope/register_command.h"
#include "core/scope/scope_context.h"
#include "core/scope/display_setup.h"
#include "core/scope/setup_files.h"
#include "core/scope/user_prefs.h"
#include "orblink_wire.h"
#include "sim/instrument.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path root;

void seed(const char* target, const char* name, const Bytes& bytes) {
    const fs::path dir = root / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make_seed_corpus: cannot write %s/%s\n", target, name);
        std::exit(1);
    }
}

template <class T>
Bytes image_of(const T& record, std::size_t size = sizeof(T)) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(p, p + size);
}

Bytes read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Block captures at 1 ms/div, the way the engine starts the unit (or the stream at a slow base).
const std::array<std::array<uint8_t, 2>, 11> kBlockStart{{
    {15, 0}, {156, 0}, {170, 0}, {13, 0}, {154, 1}, {153, 144}, {161, 0}, {160, 0x49}, {161, 0x81}, {15, 1}, {161, 24},
}};
const std::array<std::array<uint8_t, 2>, 6> kStreamStart{{{15, 0}, {156, 0}, {154, 0}, {153, 13}, {15, 5}, {161, 24}}};

template <std::size_t N>
Bytes instrument_bytes(const std::array<std::array<uint8_t, 2>, N>& commands, std::size_t at_least, int garbage = 0) {
    orv::sim::InstrumentConfig config;
    config.model = 1;
    config.garbage_every = garbage;
    orv::sim::Instrument instrument(config);
    for (const auto& [reg, value] : commands) instrument.write(orv::command_bytes(reg, value));
    Bytes out, chunk(1 << 16);
    for (int i = 0; i < 64 && out.size() < at_least && instrument.step(1.0); ++i) {
        const std::size_t n = instrument.read(chunk.data(), chunk.size());
        out.insert(out.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(n));
    }
    return out;
}

// The sample pairs of the first data packet in a stream (packet: u16 length, type, samples).
std::vector<uint16_t> samples_of(const Bytes& stream) {
    std::size_t at = 0;
    while (at + 3 <= stream.size()) {
        const std::size_t length = stream[at] | std::size_t(stream[at + 1]) << 8;
        if (stream[at + 2] == orv::kDataPacketType && at + length <= stream.size())
            return std::vector<uint16_t>(stream.begin() + std::ptrdiff_t(at + 3), stream.begin() + std::ptrdiff_t(at + length));
        if (length < 3) break;
        at += length;
    }
    return {};
}

void setup_files() {
    const double one = 1.0, gain = 1.1;
    const std::array<uint8_t, 3> language{1, 0, 1};
    seed("fuzz_setup_files", "usp.vit", image_of(orv::factory_user_prefs()));
    seed("fuzz_setup_files", "dcal.vit", image_of(orv::calibration::nominal_offset_table()));
    seed("fuzz_setup_files", "def_const.vit", image_of(one));
    seed("fuzz_setup_files", "uadj.vit", image_of(gain));
    seed("fuzz_setup_files", "language.vit", Bytes(language.begin(), language.end()));
    seed("fuzz_setup_files", "logic_usp.vit", image_of(orv::default_logic_settings()));
}

void display_setup() {
    const auto text = [](const orv::DisplaySetup& s) {
        const std::string t = orv::display_setup_text(s);
        return Bytes(t.begin(), t.end());
    };
    seed("fuzz_display_setup", "default", text({}));
    seed("fuzz_display_setup", "persistence-1s-average-16", text({4, 16}));
    seed("fuzz_display_setup", "infinite-256", text({8, 256}));
}

void packet_streams(const Bytes& block, const Bytes& stream) {
    // Six choice bytes (run mode, time base, trigger code, level, trigger %, view offset), then
    // the bytes as the queue delivers them.
    auto with = [](std::array<uint8_t, 6> head, const Bytes& bytes, std::size_t limit) {
        Bytes out(head.begin(), head.end());
        out.insert(out.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(limit, bytes.size())));
        return out;
    };
    seed("fuzz_packet_stream", "auto-block", with({1, 7, 2, 0, 50, 0}, block, 13000));
    seed("fuzz_packet_stream", "normal-roll", with({2, 13, 2, 10, 50, 0}, stream, 16000));
    seed("fuzz_packet_stream", "garbage", with({1, 7, 2, 0, 20, 3}, instrument_bytes(kBlockStart, 13000, 1), 14000));
}

void sim_commands() {
    Bytes pairs{1};
    for (const auto& [reg, value] : kBlockStart) pairs.insert(pairs.end(), {reg, value});
    seed("fuzz_sim_commands", "block-start-pairs", pairs);
    Bytes raw{0};
    for (const auto& [reg, value] : kStreamStart) {
        const auto c = orv::command_bytes(reg, value);
        raw.push_back(3); // the decoder's chunk size byte: 1 + 3 = 4 bytes follow
        raw.insert(raw.end(), c.begin(), c.end());
    }
    seed("fuzz_sim_commands", "stream-start-raw", raw);
}

void orblink_replies() {
    namespace wire = orblink::wire;
    auto message = [](uint32_t kind, uint32_t a, uint32_t b, const Bytes& payload) {
        Bytes out(wire::kHeaderSize);
        wire::encode_header(wire::Header{kind, a, b, uint32_t(payload.size())}, out.data());
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    wire::DeviceInfo info;
    info.chip_code = 0x40360011;
    std::snprintf(info.serial, sizeof info.serial, "RT01020304");
    std::snprintf(info.description, sizeof info.description, "RTM5800 USB Oscilloscope");
    Bytes info_bytes(wire::kDeviceInfoSize);
    wire::encode_device_info(info, info_bytes.data());
    // Plan byte: (plan + step) & 3 picks control / read / write / reset; (plan >> 2) % 128 + 1 is
    // the buffer size. Plan 0x1FC: control first with a 128-byte buffer.
    Bytes a{0xFC};
    for (const Bytes& m : {message(0x82, 0, 0, info_bytes), message(0x83, 0, 0, Bytes(100, 0x7F)), message(0x84, 0, 128, {})})
        a.insert(a.end(), m.begin(), m.end());
    seed("fuzz_orblink_reply", "info-read-write", a);
    Bytes b{0x41};
    for (const Bytes& m : {message(0x83, 0, 0, Bytes(17, 1)), message(0x84, 1, 0, {}), message(0x82, 0, 0, {})})
        b.insert(b.end(), m.begin(), m.end());
    seed("fuzz_orblink_reply", "read-write-reset", b);
}

void data_files(const Bytes& block) {
    const std::vector<uint16_t> samples = samples_of(block);
    orv::files::DatSettings settings;
    settings.time_base = 7;
    settings.a_volt_div = 6;
    settings.b_volt_div = 6;
    seed("fuzz_dat_file", "block-1ms", orv::files::encode_dat(samples, settings));
    settings.time_base = 23;
    seed("fuzz_dat_file", "short-slowest", orv::files::encode_dat(std::span(samples).first(600), settings));
}

void mode_files() {
    orv::ScopeContext ctx;
    orv::apply_startup_defaults(ctx);
    orv::files::ModeImage image{ctx.current_settings, orv::factory_user_prefs(), {true, true, true}};
    seed("fuzz_mode_file", "startup", orv::files::encode_mode(image));
    image.settings.time_base = 13;
    image.settings.run_mode = orv::RunMode::Normal;
    image.check_boxes = {true, false, false};
    seed("fuzz_mode_file", "roll-normal", orv::files::encode_mode(image));
}

void recorder_sets(const Bytes& block) {
    // Input: header size (% 101), header, then segments 0 and 1 split at size * first byte / 256.
    const std::vector<uint16_t> samples = samples_of(block);
    const fs::path dir = fs::temp_directory_path() / "orv-seed-recorder";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string header = (dir / "set.orv").string();
    orv::recorder::Recorder recorder;
    orv::files::DatSettings trailer;
    trailer.time_base = 7;
    if (recorder.create(header) != orv::recorder::Recorder::CreateStatus::Ok) std::exit(1);
    const uint32_t n = uint32_t(std::min<std::size_t>(samples.size(), 1000)); // a short frame keeps the seed small
    std::vector<orv::Sample> frame(samples.begin(), samples.begin() + n);
    for (int i = 0; i < 2; ++i) recorder.append(frame.data(), n, n, trailer);
    recorder.close();
    const Bytes head = read_file(header), segment = read_file(header + "0");
    Bytes input{uint8_t(head.size())};
    input.insert(input.end(), head.begin(), head.end());
    input.insert(input.end(), segment.begin(), segment.end());
    seed("fuzz_recorder_set", "two-records", input);
    fs::remove_all(dir);
}

// Decoder stacks as users type them: a plain one, a stacked one, and three the checks refuse.
void decode_stacks() {
    const std::pair<const char*, std::string_view> stacks[] = {
        {"uart", "uart:baudrate=9600:rx=A"},
        {"i2c_stacked", "i2c:scl=A:sda=B,eeprom24xx"},
        {"mismatch", "uart:rx=B:parity=odd:level=1.5,eeprom24xx"},
        {"twice", "uart:rx=A:rx=B"},
        {"missing", "i2c:scl=a"},
    };
    for (const auto& [name, text] : stacks) seed("fuzz_decode_stack", name, Bytes(text.begin(), text.end()));
}

// A short stretch of the block capture as a sigrok session, a CSV file and a mask; a logic
// session from eight bytes of it. The sessions' zip entries carry the time they were written, so
// those two seeds differ at every run; keep the committed ones unless the format changed.
void interchange_files(const Bytes& block) {
    const std::vector<uint16_t> samples = samples_of(block);
    // From the middle of the frame, where the signal is.
    const std::size_t from = samples.size() / 4 * 2;
    const std::span<const uint16_t> some =
        std::span(samples).subspan(from, std::min<std::size_t>(samples.size() - from, 400));
    const orv::files::Capture analog =
        orv::files::analog_capture(some, {0, 0, 5.0, 5.0, 25.0}, {7, 1, 6, 6, 100});
    const fs::path dir = fs::temp_directory_path() / "orv-seed-sigrok";
    fs::create_directories(dir);
    orv::LogicSettings logic_settings = orv::default_logic_settings();
    logic_settings.rate_index = 9;
    logic_settings.sample_count = 64;
    const orv::files::Capture logic = orv::files::logic_capture(logic_settings, some.first(16), 32);
    for (const auto& [name, capture] : {std::pair{"analog", &analog}, std::pair{"logic", &logic}}) {
        const fs::path file = dir / name;
        if (!orv::files::write_sigrok_session(file.string(), *capture).empty()) std::exit(1);
        seed("fuzz_sigrok_session", name, read_file(file));
    }
    fs::remove_all(dir);
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    seed("fuzz_capture_csv", "analog", text(orv::files::capture_csv(analog)));
    seed("fuzz_capture_csv", "logic", text(orv::files::capture_csv(logic)));
    const orv::mask::Mask mask = orv::mask::make_mask(analog.analog[0], 0, analog.samplerate_hz, 100, 0.1, 0.2, 250, 5);
    seed("fuzz_mask_file", "sine", text(orv::files::mask_text(mask)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seed_corpus CORPUS_DIR\n");
        return 2;
    }
    root = argv[1];
    const Bytes block = instrument_bytes(kBlockStart, 7000);
    const Bytes stream = instrument_bytes(kStreamStart, 16000);
    setup_files();
    display_setup();
    packet_streams(block, stream);
    sim_commands();
    orblink_replies();
    data_files(block);
    mode_files();
    recorder_sets(block);
    decode_stacks();
    interchange_files(block);
    return 0;
}
