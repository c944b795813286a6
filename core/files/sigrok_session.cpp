// SPDX-License-Identifier: MIT
#include "core/files/sigrok_session.h"

#include <zip.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

namespace orv::files {
namespace {

constexpr std::string_view kDevice = "device 1";
constexpr std::string_view kLogicCapture = "logic-1";
constexpr int kMaxChannels = 64;

// Strips whitespace from both ends and returns a view into the same storage, so the result is
// valid only while the text it came from lives. The cast to unsigned char keeps std::isspace
// defined for bytes above 127.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Accepts only a plain decimal in 0..limit, with whitespace allowed around it. "+5", "5x" and ""
// fail because std::from_chars takes no sign and the whole trimmed text must be consumed. On
// failure `out` is left alone, so the caller's default stays. Example: " 8 " with limit 8 gives 8;
// "9" fails.
bool parse_count(std::string_view text, int limit, int& out) {
    text = trim(text);
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc{} || r.ptr != text.data() + text.size() || v < 0 || v > limit) return false;
    out = v;
    return true;
}

// The first chunk of an analog channel numbered after the probes, e.g. channel 3 gives
// "analog-1-3-1"; the reader accepts this name through read_chunks.
std::string analog_chunk(int channel) { return "analog-1-" + std::to_string(channel) + "-1"; }

// Turns a zip_open error code into text. The zip_error_t owns the message, so it is copied into
// the std::string before zip_error_fini releases it.
std::string zip_message(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string m = zip_error_strerror(&e);
    zip_error_fini(&e);
    return m;
}

// zip_discard closes without writing anything. Every early return in the writer or reader
// therefore drops the archive; only the success path of the writer calls zip_close and then
// releases the handle.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// The whole entry `name`; nullopt when it is missing. A message when it exceeds `limit` bytes or
// cannot be read whole.
struct Entry {
    // Three outcomes: `present` false means the entry does not exist; `present` with a non-empty
    // `error` means it exists but is unusable; otherwise `bytes` holds it whole.
    bool present = false;
    std::string bytes;
    std::string error;
};
// Stats the entry by name before reading. The size must be known and at most `limit` before any
// buffer is sized, so `limit` bounds the memory a damaged or hostile archive can claim.
Entry read_entry(zip_t* z, const std::string& name, std::size_t limit) {
    Entry e;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, name.c_str(), 0, &st) != 0) return e;
    e.present = true;
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > limit) {
        e.error = name + " is too large";
        return e;
    }
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    if (!f) {
        e.error = name + " cannot be read: " + zip_strerror(z);
        return e;
    }
    e.bytes.resize(static_cast<std::size_t>(st.size));
    // An empty entry skips zip_fread; n stays 0, which equals the stored size 0.
    const zip_int64_t n = e.bytes.empty() ? 0 : zip_fread(f, e.bytes.data(), st.size);
    char extra = 0;
    // A stored size smaller than the data is a damaged archive too.
    const bool whole = n == static_cast<zip_int64_t>(st.size) && zip_fread(f, &extra, 1) == 0;
    // The file's error text is taken before zip_fclose, while `f` is still open.
    if (!whole) e.error = name + " cannot be read: " + zip_file_strerror(f);
    zip_fclose(f);
    return e;
}

// Every chunk of `base`: base itself, or base-1, base-2, ... concatenated.
Entry read_chunks(zip_t* z, const std::string& base, std::size_t limit) {
    // A chunk named exactly `base` wins. Otherwise base-1, base-2, ... are read until the first
    // missing number. Each part gets only the budget left, e.g. limit 100 and a 60-byte base-1
    // leave 40 bytes for base-2, so the total never exceeds `limit`.
    Entry whole = read_entry(z, base, limit);
    if (whole.present) return whole;
    Entry all;
    for (int k = 1;; ++k) {
        Entry part = read_entry(z, base + "-" + std::to_string(k), limit - all.bytes.size());
        // No base-1 at all leaves `all.present` false, and the caller reports the chunks as
        // missing.
        if (!part.present) break;
        all.present = true;
        if (!part.error.empty()) {
            all.error = part.error;
            return all;
        }
        all.bytes += part.bytes;
    }
    return all;
}

// A failed read: `ok` stays false and the capture is empty.
SigrokRead refuse(std::string message) {
    SigrokRead r;
    r.message = std::move(message);
    return r;
}

} // namespace

// Accepts digits, an optional fraction, optional whitespace, an optional k/M/G (either case, so
// 'm' is mega) and an optional "Hz". Example "2.5 MHz": whole 2, frac 5, frac_scale 10, mult 1e6,
// giving 2,000,000 + 5,000,000/10 = 2,500,000.
bool parse_sigrok_samplerate(std::string_view text, uint64_t& hz) {
    text = trim(text);
    std::size_t i = 0;
    uint64_t whole = 0;
    const auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    if (!digit(0)) return false;
    for (; digit(i); ++i) {
        // Stops before whole * 10 + 9 could pass UINT64_MAX.
        if (whole > (UINT64_MAX - 9) / 10) return false;
        whole = whole * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    uint64_t frac = 0, frac_scale = 1;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digit(i)) return false;
        for (; digit(i); ++i)
            if (frac_scale < 1'000'000'000) {
                frac = frac * 10 + static_cast<uint64_t>(text[i] - '0');
                frac_scale *= 10;
            }
    }
    // Whitespace is allowed only between the number and the prefix. After the prefix, the rest
    // must be exactly "hz", so "2.5 M Hz" fails.
    std::string_view rest = trim(text.substr(i));
    uint64_t mult = 1;
    if (!rest.empty()) {
        switch (rest.front()) {
        case 'k': case 'K': mult = 1'000; rest.remove_prefix(1); break;
        case 'm': case 'M': mult = 1'000'000; rest.remove_prefix(1); break;
        case 'g': case 'G': mult = 1'000'000'000; rest.remove_prefix(1); break;
        default: break;
        }
    }
    if (!rest.empty() && !(rest.size() == 2 && std::tolower(static_cast<unsigned char>(rest[0])) == 'h' &&
                           std::tolower(static_cast<unsigned char>(rest[1])) == 'z'))
        return false;
    // Bounds the whole part before multiplying. The fractional share is truncated toward zero by
    // the integer division below.
    if (whole > UINT64_MAX / mult) return false;
    hz = whole * mult + frac * mult / frac_scale;
    return true;
}

// Probes are numbered 1..P and analog channels P+1..P+A, e.g. two probes and one analog channel
// give probe1, probe2, analog3. This numbering matches the analog chunk names the writer uses.
// capturefile appears only when there are logic names.
std::string sigrok_metadata(const Capture& c) {
    std::string m = "[global]\nsigrok version=0.5.2\n\n[device 1]\n";
    if (!c.logic_names.empty()) m += "capturefile=" + std::string(kLogicCapture) + "\n";
    m += "samplerate=" + std::to_string(c.samplerate_hz) + "\n";
    const std::size_t probes = c.logic_names.size();
    m += "total probes=" + std::to_string(probes) + "\n";
    for (std::size_t k = 0; k < probes; ++k) m += "probe" + std::to_string(k + 1) + "=" + c.logic_names[k] + "\n";
    m += "total analog=" + std::to_string(c.analog_names.size()) + "\n";
    for (std::size_t k = 0; k < c.analog_names.size(); ++k)
        m += "analog" + std::to_string(probes + k + 1) + "=" + c.analog_names[k] + "\n";
    m += "unitsize=1\n";
    return m;
}

std::string write_sigrok_session(const std::string& path, const Capture& c) {
    if (c.samplerate_hz == 0) return "the capture has no sample rate";
    // The logic chunk holds one byte per sample (unitsize=1), which has room for eight probes.
    if (c.logic_names.size() > 8) return "more than 8 logic channels";
    // The metadata names and the chunk numbers both come from these vectors, so their sizes must
    // agree.
    if (c.analog.size() != c.analog_names.size()) return "analog channels without names";
    int code = 0;
    // ZIP_TRUNCATE starts the archive empty even when the path already holds one.
    ZipHandle z(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!z) return zip_message(code);

    // libzip reads the buffers at zip_close: they live until then.
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back("version", "2");
    entries.emplace_back("metadata", sigrok_metadata(c));
    if (!c.logic_names.empty())
        entries.emplace_back(std::string(kLogicCapture) + "-1", std::string(c.logic.begin(), c.logic.end()));
    for (std::size_t k = 0; k < c.analog.size(); ++k) {
        // Each float's bits are written least significant byte first, so the file is little-endian
        // on any host.
        std::string bytes(4 * c.analog[k].size(), '\0');
        for (std::size_t i = 0; i < c.analog[k].size(); ++i) {
            const uint32_t w = std::bit_cast<uint32_t>(c.analog[k][i]);
            for (int b = 0; b < 4; ++b) bytes[4 * i + static_cast<std::size_t>(b)] = static_cast<char>(w >> (8 * b));
        }
        // The chunk number P + k + 1 matches the "analogN" key that sigrok_metadata wrote for the
        // same channel.
        entries.emplace_back(analog_chunk(static_cast<int>(c.logic_names.size() + k + 1)), std::move(bytes));
    }
    for (const auto& [name, bytes] : entries) {
        // With freep 0, libzip does not free the buffer; `entries` owns it until zip_close has
        // read it.
        zip_source_t* src = zip_source_buffer(z.get(), bytes.data(), bytes.size(), 0);
        if (!src) return zip_strerror(z.get());
        if (zip_file_add(z.get(), name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
            // A source that zip_file_add refused still belongs to the caller; after a successful
            // add, the archive owns it.
            zip_source_free(src);
            return zip_strerror(z.get());
        }
    }
    // On failure the handle is still open, and ZipCloser discards it on return.
    if (zip_close(z.get()) != 0) return zip_strerror(z.get());
    // A successful zip_close frees the handle, so it must not reach zip_discard again.
    z.release(); // closed
    return {};
}

// The buffer source refers to `image` without copying it; the archive is local, so `image`
// outlives every read.
SigrokRead decode_sigrok_session(std::span<const uint8_t> image) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(image.data(), image.size(), 0, &error);
    if (!src) {
        zip_error_fini(&error);
        return refuse("not a sigrok session (no zip archive)");
    }
    ZipHandle z(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    zip_error_fini(&error);
    if (!z) {
        // zip_open_from_source leaves the source with the caller when it fails, so it is freed
        // here.
        zip_source_free(src);
        return refuse("not a sigrok session (no zip archive)");
    }

    // An oversized version entry comes back with empty bytes. Its trimmed text "" is not "2", so
    // it is refused by the version check below.
    const Entry version = read_entry(z.get(), "version", 16);
    if (!version.present) return refuse("not a sigrok session (no version entry)");
    if (trim(version.bytes) != "2") return refuse("sigrok session version \"" + std::string(trim(version.bytes).substr(0, 8)) + "\" is not read (only 2)");
    const Entry meta = read_entry(z.get(), "metadata", 64 * 1024);
    if (!meta.present) return refuse("not a sigrok session (no metadata entry)");
    if (!meta.error.empty()) return refuse(meta.error);

    // The keys of [device 1].
    std::map<std::string, std::string, std::less<>> keys;
    std::string section;
    std::size_t pos = 0, line_no = 0;
    const std::string_view text = meta.bytes;
    // Lines split on '\n'. trim also removes a '\r', so CR LF files parse the same way. Blank
    // lines and '#' or ';' comments are skipped.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(pos, end - pos));
        // For the last line without '\n', pos becomes size + 1 and the loop ends.
        pos = end + 1;
        ++line_no;
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // A lone "[" fails here because its last character is '['. "[]" names the empty
            // section.
            if (line.back() != ']') return refuse("metadata line " + std::to_string(line_no) + ": unclosed section");
            section = std::string(trim(line.substr(1, line.size() - 2)));
            continue;
        }
        const std::size_t eq = line.find('=');
        // Every other line, in any section or before the first one, must hold '='. The keys
        // themselves are kept only for [device 1].
        if (eq == std::string_view::npos)
            return refuse("metadata line " + std::to_string(line_no) + ": no key=value");
        // A repeated key keeps its last value.
        if (section == kDevice) keys[std::string(trim(line.substr(0, eq)))] = std::string(trim(line.substr(eq + 1)));
    }
    // A missing [device 1] and one without keys are refused alike.
    if (keys.empty()) return refuse("metadata has no [device 1]");
    const auto key = [&](std::string_view k) -> const std::string* {
        const auto it = keys.find(k);
        return it == keys.end() ? nullptr : &it->second;
    };

    SigrokRead r;
    Capture& c = r.capture;
    const std::string* rate = key("samplerate");
    if (!rate) return refuse("metadata has no samplerate");
    if (!parse_sigrok_samplerate(*rate, c.samplerate_hz) || c.samplerate_hz == 0)
        return refuse("samplerate \"" + rate->substr(0, 32) + "\" is not a rate");
    // Defaults for absent keys: no probes, no analog channels, unitsize 1.
    int probes = 0, analogs = 0, unitsize = 1;
    if (const std::string* v = key("total probes"); v && !parse_count(*v, kMaxChannels, probes))
        return refuse("total probes \"" + v->substr(0, 32) + "\" is not 0..64");
    if (const std::string* v = key("total analog"); v && !parse_count(*v, kMaxChannels, analogs))
        return refuse("total analog \"" + v->substr(0, 32) + "\" is not 0..64");
    if (const std::string* v = key("unitsize"); v && !parse_count(*v, 8, unitsize))
        return refuse("unitsize \"" + v->substr(0, 32) + "\" is not 1..8");
    const std::string* capturefile = key("capturefile");
    if (probes > 0 && !capturefile) return refuse("logic probes without a capturefile");
    if (probes > 8 || (capturefile && unitsize != 1)) return refuse("logic of more than 8 probes is not read");
    if (probes + analogs == 0) return refuse("the session holds no channels");

    // A probeN or analogN key that is missing names the channel by its number, e.g. "3".
    const auto name_of = [&](const char* prefix, int n) {
        const std::string* v = key(prefix + std::to_string(n));
        return v ? *v : std::to_string(n);
    };
    for (int k = 1; k <= probes; ++k) c.logic_names.push_back(name_of("probe", k));
    if (capturefile) {
        // capturefile becomes a chunk name, so it must be non-empty, at most 64 characters and
        // contain no '/'.
        if (capturefile->empty() || capturefile->size() > 64 || capturefile->find('/') != std::string::npos)
            return refuse("capturefile \"" + capturefile->substr(0, 32) + "\" is not a chunk name");
        // One byte per logic sample, so the budget in bytes equals the sample limit.
        Entry logic = read_chunks(z.get(), *capturefile, kSigrokMaxSamples);
        if (!logic.present) return refuse("no logic chunks " + *capturefile + "-1 ...");
        if (!logic.error.empty()) return refuse(logic.error);
        c.logic.assign(logic.bytes.begin(), logic.bytes.end());
        // A capturefile with zero probes is still read and checked, but its data is dropped.
        if (probes == 0) c.logic.clear();
    }
    for (int k = probes + 1; k <= probes + analogs; ++k) {
        c.analog_names.push_back(name_of("analog", k));
        const std::string base = "analog-1-" + std::to_string(k);
        // Four bytes per float32 sample.
        Entry chunk = read_chunks(z.get(), base, 4 * kSigrokMaxSamples);
        if (!chunk.present) return refuse("no chunks " + base + "-1 ... for analog channel " + std::to_string(k));
        if (!chunk.error.empty()) return refuse(chunk.error);
        if (chunk.bytes.size() % 4 != 0) return refuse(base + " is not whole float32 values");
        std::vector<float> v(chunk.bytes.size() / 4);
        for (std::size_t i = 0; i < v.size(); ++i) {
            uint32_t w = 0;
            for (int b = 0; b < 4; ++b)
                w |= static_cast<uint32_t>(static_cast<uint8_t>(chunk.bytes[4 * i + static_cast<std::size_t>(b)])) << (8 * b);
            v[i] = std::bit_cast<float>(w);
        }
        // Every analog channel must match the length of the first one.
        if (!c.analog.empty() && v.size() != c.analog.front().size())
            return refuse("analog channels of different lengths");
        c.analog.push_back(std::move(v));
    }
    if (!c.analog.empty() && probes > 0 && c.logic.size() != c.analog.front().size())
        return refuse("logic and analog channels of different lengths");
    r.ok = true;
    return r;
}

// Reads the whole file into memory and then decodes it.
SigrokRead read_sigrok_session(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse("cannot be opened");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure. Files above eight bytes per sample of the maximum capture are
    // refused before any allocation.
    if (size < 0 || static_cast<uint64_t>(size) > 8 * kSigrokMaxSamples) return refuse("too large for a capture");
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return refuse("cannot be read");
    return decode_sigrok_session(bytes);
}

} // namespace orv::files
