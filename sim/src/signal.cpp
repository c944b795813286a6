// SPDX-License-Identifier: MIT
#include "sim/signal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace orv::sim {
namespace {

// Splits into at most max_parts pieces, and the last piece keeps any further separators:
// split("uart:9600:a:b", ':', 3) gives "uart", "9600", "a:b". At least one piece is always
// returned (an empty text gives one empty piece), so parts[0] is always valid.
std::vector<std::string_view> split(std::string_view text, char sep, std::size_t max_parts) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < max_parts) {
        auto at = text.find(sep);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

// The whole field must be a finite number: "12x", "inf" and "" give nothing. The copy gives strtod
// the terminator that a string_view lacks.
std::optional<double> number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::string copy(s);
    char* end = nullptr;
    double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Always in [0, 1), also for negative x: frac(-0.25) is 0.75.
double frac(double x) { return x - std::floor(x); }

bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

} // namespace

// phase is the position within the current cycle, so each periodic kind is drawn from one cycle's
// shape. The noise value depends only on noise_key, not on t. Pattern returns directly and so
// never gets a glitch; the other kinds may get the glitch pulse added below.
double SignalSpec::volts(double t, uint64_t noise_key) const {
    const double cycles = frequency_hz * t;
    const double phase = frac(cycles);
    double v = 0.0;
    switch (kind) {
    case SignalKind::Sine: v = offset_v + amplitude_v * std::sin(2.0 * std::numbers::pi * phase); break;
    case SignalKind::Square: v = offset_v + (phase < 0.5 ? amplitude_v : -amplitude_v); break;
    case SignalKind::Triangle: {
        // Starts at 0 and rises, like the sine.
        double x = frac(phase + 0.25);
        // With the quarter shift, phase 0 gives x = 0.25 and 4x - 1 = 0. The peak of +1 falls at
        // phase 0.25 and the trough of -1 at phase 0.75.
        v = offset_v + amplitude_v * (x < 0.5 ? 4.0 * x - 1.0 : 3.0 - 4.0 * x);
        break;
    }
    case SignalKind::Dc: v = offset_v + amplitude_v; break;
    case SignalKind::Noise: v = offset_v + amplitude_v * (2.0 * unit_from(mix64(noise_key)) - 1.0); break;
    // E.g. duty_percent 25 gives the high level for phase below 0.25, the low level for the rest.
    case SignalKind::Pulse: v = offset_v + (phase < duty_percent * 0.01 ? amplitude_v : -amplitude_v); break;
    case SignalKind::Pattern: {
        // The edge ramps over the rise time: the share of the last rise time spent high.
        if (!pattern) break;
        constexpr int kSteps = 5;
        // frequency_hz is the bit rate here, so the rise lasts kPatternRiseBits bits; with no
        // frequency, all five samples fall at t.
        const double rise = frequency_hz > 0.0 ? kPatternRiseBits / frequency_hz : 0.0;
        int high = 0;
        // Five looks back, a quarter of the rise apart, from t to t - rise. Two of five high gives
        // offset + 0.4 amplitude.
        for (int i = 0; i < kSteps; ++i) high += pattern->level(t - rise * i / (kSteps - 1)) ? 1 : 0;
        return offset_v + amplitude_v * high / kSteps;
    }
    }
    // Every glitch_every-th cycle (cycles 0, 3, 6, ... for 3) gets amplitude_v added inside the
    // glitch window of its phase.
    if (glitched() && phase >= kGlitchPhase && phase < kGlitchPhase + kGlitchWidth &&
        std::fmod(std::floor(cycles), double(glitch_every)) == 0.0)
        v += amplitude_v;
    return v;
}

// A pulse spends d = duty/100 of each cycle at +A and the rest at -A, so its mean is offset + A(2d
// - 1); duty 25 gives offset - A/2. A pattern counts as high half the time. Sine, square, triangle
// and noise average to the offset. Glitches are left out.
double SignalSpec::mean() const {
    switch (kind) {
    case SignalKind::Dc: return offset_v + amplitude_v;
    case SignalKind::Pulse: return offset_v + amplitude_v * (duty_percent * 0.02 - 1.0);
    case SignalKind::Pattern: return offset_v + amplitude_v / 2.0;
    default: return offset_v;
    }
}
// A pattern ranges from offset to offset + A. A glitch adds amplitude_v, which lowers the minimum
// only when it is negative: a square with offset 0 and amplitude -2 gives -2 - 2 = -4.
double SignalSpec::lowest() const {
    if (kind == SignalKind::Pattern) return offset_v;
    const double base = kind == SignalKind::Dc ? offset_v + amplitude_v : offset_v - std::fabs(amplitude_v);
    return base + (glitched() ? std::min(0.0, amplitude_v) : 0.0);
}
// Mirrors lowest: a glitch raises the maximum only for a positive amplitude.
double SignalSpec::highest() const {
    if (kind == SignalKind::Pattern) return offset_v + amplitude_v;
    const double base = kind == SignalKind::Dc ? offset_v + amplitude_v : offset_v + std::fabs(amplitude_v);
    return base + (glitched() ? std::max(0.0, amplitude_v) : 0.0);
}
// Zero means not periodic. Dc and noise count as periodic only when glitched, because the glitch
// then recurs with frequency_hz.
double SignalSpec::period() const {
    if (kind == SignalKind::Pattern) return pattern ? pattern->period() : 0.0;
    if (frequency_hz <= 0.0) return 0.0;
    if ((kind == SignalKind::Dc || kind == SignalKind::Noise) && !glitched()) return 0.0;
    return 1.0 / frequency_hz;
}
// The time until the waveform, glitch included, repeats: 1 kHz with a glitch every 4 cycles gives
// 4 ms.
double SignalSpec::repeat() const { return period() * std::max(1, glitch_every); }
bool SignalSpec::glitched() const { return glitch_every > 0 && frequency_hz > 0.0; }

// frequency_hz becomes the bit rate (the logic rate divided by slots per bit), so volts measures
// rise times in bits. An I2C table at 400 kHz with 4 slots a bit gives 100 kHz. Copies of the spec
// share one immutable pattern.
SignalSpec pattern_signal(const LogicSpec& pattern) {
    SignalSpec s;
    s.kind = SignalKind::Pattern;
    s.frequency_hz = pattern.frequency_hz / std::max(1, pattern.slots_per_bit);
    s.amplitude_v = kPatternHighV;
    s.offset_v = 0.0;
    s.pattern = std::make_shared<const LogicSpec>(pattern);
    return s;
}

// Text starting "uart:" goes whole to parse_logic and becomes a pattern. Any other text is
// KIND:FREQ:AMPLITUDE[:OFFSET], or exactly five fields ending in the duty for pulse. "sine:1000:3"
// is a 1 kHz sine of 3 V about 0 V; "dc::2" is a steady 2 V.
std::optional<SignalSpec> parse_signal(std::string_view text, std::string* error) {
    if (text.starts_with("uart:")) {
        auto l = parse_logic(text, error);
        if (!l) return std::nullopt;
        return pattern_signal(*l);
    }
    auto parts = split(text, ':', 5);
    const bool pulse = parts[0] == "pulse";
    // The field count is checked before the kind, so a pulse with four fields, or any kind with
    // six, fails here with the expected forms.
    if (parts.size() < 3 || (pulse ? parts.size() != 5 : parts.size() > 4)) {
        fail(error, "signal '" + std::string(text) +
                        "': expected KIND:FREQ_HZ:AMPLITUDE_V[:OFFSET_V] or "
                        "pulse:FREQ_HZ:AMPLITUDE_V:OFFSET_V:DUTY_PERCENT");
        return std::nullopt;
    }
    SignalSpec s;
    if (parts[0] == "sine") s.kind = SignalKind::Sine;
    else if (parts[0] == "square") s.kind = SignalKind::Square;
    else if (parts[0] == "triangle") s.kind = SignalKind::Triangle;
    else if (parts[0] == "dc") s.kind = SignalKind::Dc;
    else if (parts[0] == "noise") s.kind = SignalKind::Noise;
    else if (pulse) s.kind = SignalKind::Pulse;
    else {
        fail(error, "signal kind '" + std::string(parts[0]) +
                        "' is not one of sine, square, triangle, dc, noise, pulse");
        return std::nullopt;
    }
    // A dc level has no frequency; an empty field is allowed there.
    auto f = parts[1].empty() && s.kind == SignalKind::Dc ? std::optional<double>(0.0) : number(parts[1]);
    auto a = number(parts[2]);
    auto o = parts.size() > 3 ? number(parts[3]) : std::optional<double>(0.0);
    // Limits: 0 to 1e9 Hz, with amplitude and offset within ±1e4 V; a negative amplitude is
    // allowed.
    if (!f || !a || !o || *f < 0.0 || *f > 1e9 || std::fabs(*a) > 1e4 || std::fabs(*o) > 1e4) {
        fail(error, "signal '" + std::string(text) + "': bad number");
        return std::nullopt;
    }
    if (pulse) {
        auto d = number(parts[4]);
        // The duty excludes 0 and 100, which would leave the pulse at one level.
        if (!d || !(*d > 0.0 && *d < 100.0)) {
            fail(error, "signal '" + std::string(text) + "': the duty is a percentage above 0 and below 100");
            return std::nullopt;
        }
        s.duty_percent = *d;
    }
    s.frequency_hz = *f;
    s.amplitude_v = *a;
    s.offset_v = *o;
    return s;
}

// Names are indexed by the kind's enum value, in the order sine to pulse. A pattern prints only
// its bit rate.
std::string to_string(const SignalSpec& s) {
    static const char* names[] = {"sine", "square", "triangle", "dc", "noise", "pulse"};
    char buf[160];
    if (s.kind == SignalKind::Pattern)
        std::snprintf(buf, sizeof buf, "pattern:%g", s.frequency_hz);
    else if (s.kind == SignalKind::Pulse)
        std::snprintf(buf, sizeof buf, "pulse:%g:%g:%g:%g", s.frequency_hz, s.amplitude_v, s.offset_v, s.duty_percent);
    else
        std::snprintf(buf, sizeof buf, "%s:%g:%g:%g", names[static_cast<int>(s.kind)], s.frequency_hz, s.amplitude_v,
                      s.offset_v);
    return buf;
}

// The level of the logic line at time t; a non-finite t reads low.
bool LogicSpec::level(double t) const {
    if (!std::isfinite(t)) return false;
    switch (kind) {
    case LogicKind::Analog: return false;
    case LogicKind::Clock: return frac(frequency_hz * t) < 0.5;
    case LogicKind::Counter: {
        // The data changes on the clock's falling edge, so a rising edge sees a settled bit.
        auto k = static_cast<int64_t>(std::floor(frequency_hz * t + 0.5));
        if (k < 0) k = 0;
        // k is f*t rounded, so each bit changes half a cycle after the clock rises. Bit k is bit 7
        // - k%8 of byte k/8, so the line counts up one byte every 8 bits, MSB first, wrapping
        // after 256. E.g. f*t = 17.6 gives k = 18, bit 5 of byte 2, which is low.
        auto byte = static_cast<uint8_t>(k / 8);
        return (byte >> (7 - k % 8)) & 1;
    }
    // The table repeats: slot k reads entry k modulo its size, and an empty table reads high.
    case LogicKind::Table: {
        if (!table || table->empty()) return true;
        auto k = static_cast<int64_t>(std::floor(frequency_hz * t));
        if (k < 0) k = 0;
        return (*table)[static_cast<std::size_t>(k) % table->size()] != 0;
    }
    // Each character takes 20 bit times: the start bit at 0, data at 1 to 8, and high from 9 to
    // 19. The text repeats, and the time before 0 is idle high.
    case LogicKind::Uart: {
        if (text.empty()) return true;
        auto k = static_cast<int64_t>(std::floor(frequency_hz * t));
        if (k < 0) return true;
        auto slot = k / 20;
        auto pos = k % 20;
        auto byte = static_cast<uint8_t>(text[static_cast<std::size_t>(slot) % text.size()]);
        if (pos == 0) return false;                      // start bit
        if (pos <= 8) return (byte >> (pos - 1)) & 1;    // data, LSB first
        return true;                                     // stop bit and idle
    }
    }
    return false;
}

double LogicSpec::period() const {
    if (kind == LogicKind::Analog || frequency_hz <= 0.0) return 0.0;
    return 1.0 / frequency_hz;
}

// The text is split into at most three fields, so a UART text may itself contain colons:
// "uart:9600:a:b" sends "a:b". "analog" stands alone. Every other kind needs a frequency above 0
// and at most 1e9.
std::optional<LogicSpec> parse_logic(std::string_view text, std::string* error) {
    auto parts = split(text, ':', 3);
    LogicSpec s;
    if (parts[0] == "analog" && parts.size() == 1) return s;
    if (parts.size() < 2) {
        fail(error, "logic pattern '" + std::string(text) + "': expected clock:FREQ, counter:FREQ, uart:BAUD:TEXT or analog");
        return std::nullopt;
    }
    auto f = number(parts[1]);
    if (!f || *f <= 0.0 || *f > 1e9) {
        fail(error, "logic pattern '" + std::string(text) + "': bad frequency");
        return std::nullopt;
    }
    s.frequency_hz = *f;
    if (parts[0] == "clock" && parts.size() == 2) s.kind = LogicKind::Clock;
    else if (parts[0] == "counter" && parts.size() == 2) s.kind = LogicKind::Counter;
    else if (parts[0] == "uart" && parts.size() == 3 && !parts[2].empty()) {
        s.kind = LogicKind::Uart;
        if (parts[2].rfind("0x", 0) == 0 || parts[2].rfind("0X", 0) == 0) {
            // Byte values: 0x55,0xAA,13 (any byte, not only printable text).
            for (auto b : split(parts[2], ',', 256)) {
                std::string one(b);
                char* end = nullptr;
                // Only the first entry needs the 0x prefix. Base 0 reads each entry as hex,
                // decimal or, with a leading 0, octal, so "0x55,13" gives two bytes.
                long v = std::strtol(one.c_str(), &end, 0);
                if (one.empty() || *end != '\0' || v < 0 || v > 255) {
                    fail(error, "logic pattern '" + std::string(text) + "': bad byte '" + one + "'");
                    return std::nullopt;
                }
                s.text.push_back(char(v));
            }
        } else {
            s.text = std::string(parts[2]);
        }
    } else {
        fail(error, "logic pattern '" + std::string(text) + "' is not understood");
        return std::nullopt;
    }
    return s;
}

namespace {

// One to 256 bytes from pairs of hex digits, high digit first, in either case: "A1b2" gives 0xA1,
// 0xB2. An odd length or a non-hex digit gives nothing.
std::optional<std::vector<uint8_t>> hex_bytes(std::string_view hex) {
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 512) return std::nullopt;
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned v = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            const char c = hex[j];
            const int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1));
            if (d < 0) return std::nullopt;
            v = v * 16 + unsigned(d);
        }
        out.push_back(uint8_t(v));
    }
    return out;
}

// Two lines drawn slot by slot.
struct BusDrawing {
    // Both lines grow together, so they always have the same length.
    std::vector<uint8_t> a, b;
    void put(int la, int lb, int slots = 1) {
        for (int i = 0; i < slots; ++i) {
            a.push_back(uint8_t(la));
            b.push_back(uint8_t(lb));
        }
    }
};

// Four slots a bit: SCL low with the data set up, high for two slots, low again.
void i2c_bit(BusDrawing& d, int bit) {
    // a carries SCL and b carries SDA. SDA changes only while SCL is low, so it is steady for both
    // high slots.
    d.put(0, bit);
    d.put(1, bit, 2);
    d.put(0, bit);
}
// Eight data bits MSB first, then a ninth bit driven as the ack: 0 acknowledges, 1 does not.
void i2c_byte(BusDrawing& d, uint8_t byte, int ack) {
    for (int i = 7; i >= 0; --i) i2c_bit(d, (byte >> i) & 1);
    i2c_bit(d, ack);
}
// Start and stop each take four slots, like a bit.
void i2c_start(BusDrawing& d) {
    d.put(1, 1);
    d.put(1, 0, 2); // SDA falls while SCL is high
    d.put(0, 0);
}
void i2c_stop(BusDrawing& d) {
    d.put(0, 0);
    d.put(1, 0, 2);
    d.put(1, 1); // SDA rises while SCL is high
}

} // namespace

// Draws one bus transfer as two repeating tables: A is the clock (SCL or SCLK) and B is the data
// (SDA or MOSI). An I2C transfer is 10 idle bits, a write of the bytes to the address, a stop, 2
// idle bits, and a read of the same bytes with the last one not acknowledged. The bit rate
// defaults to 100 kHz, with a maximum of 10 MHz.
std::optional<std::array<LogicSpec, 2>> parse_bus(std::string_view text, std::string* error) {
    auto parts = split(text, ':', 5);
    const bool i2c = parts[0] == "i2c", spi = parts[0] == "spi";
    const std::size_t fixed = i2c ? 3 : 2;
    if ((!i2c && !spi) || parts.size() < fixed || parts.size() > fixed + 1) {
        fail(error, "bus '" + std::string(text) + "': expected i2c:ADDRESS:HEXBYTES[:HZ] or spi:HEXBYTES[:HZ]");
        return std::nullopt;
    }
    double hz = 100e3;
    // The optional last field is the bit rate, e.g. "spi:A55A01:1e6".
    if (parts.size() == fixed + 1) {
        auto f = number(parts[fixed]);
        if (!f || *f <= 0.0 || *f > 10e6) {
            fail(error, "bus '" + std::string(text) + "': bad bit rate");
            return std::nullopt;
        }
        hz = *f;
    }
    auto bytes = hex_bytes(parts[fixed - 1]);
    if (!bytes) {
        fail(error, "bus '" + std::string(text) + "': the bytes are pairs of hex digits, 1 to 256 of them");
        return std::nullopt;
    }
    BusDrawing d;
    int slots_per_bit = 2;
    if (i2c) {
        std::string addr(parts[1]);
        char* end = nullptr;
        // Base 0 accepts "0x50" and "80" alike.
        const long a = std::strtol(addr.c_str(), &end, 0);
        if (addr.empty() || *end != '\0' || a < 0 || a > 127) {
            fail(error, "bus '" + std::string(text) + "': the address is 7 bits, 0..127");
            return std::nullopt;
        }
        slots_per_bit = 4;
        d.put(1, 1, 10 * slots_per_bit);
        i2c_start(d);
        i2c_byte(d, uint8_t(a << 1), 0);
        for (uint8_t b : *bytes) i2c_byte(d, b, 0);
        i2c_stop(d);
        d.put(1, 1, 2 * slots_per_bit);
        i2c_start(d);
        i2c_byte(d, uint8_t(a << 1 | 1), 0);
        for (std::size_t i = 0; i < bytes->size(); ++i) i2c_byte(d, (*bytes)[i], i + 1 == bytes->size() ? 1 : 0);
        i2c_stop(d);
    } else {
        // Mode 0: the clock idles low, MOSI changes while it is low and is read as it rises.
        d.put(0, 0, 10 * slots_per_bit);
        // After 10 idle bits low, each bit takes two slots, clock low and then high, with the data
        // held across both.
        for (uint8_t b : *bytes)
            for (int i = 7; i >= 0; --i) {
                d.put(0, (b >> i) & 1);
                d.put(1, (b >> i) & 1);
            }
        // A final low slot brings the clock back down after the last rising edge.
        d.put(0, 0);
    }
    std::array<LogicSpec, 2> lines;
    for (int ch = 0; ch < 2; ++ch) {
        LogicSpec& l = lines[std::size_t(ch)];
        l.kind = LogicKind::Table;
        // The rate is in slots per second: 100 kHz I2C at 4 slots a bit gives 400000.
        l.frequency_hz = hz * slots_per_bit;
        l.slots_per_bit = slots_per_bit;
        l.table = std::make_shared<const std::vector<uint8_t>>(ch == 0 ? d.a : d.b);
    }
    return lines;
}

} // namespace orv::sim
