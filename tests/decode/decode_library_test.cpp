// SPDX-License-Identifier: MIT
// The decoder library behind its owner: stack texts, the checks of a stack against the library,
// and a session decoding bytes handed to it in pieces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/decode/decode_session.h"
#include "core/decode/decoder_library.h"
#include "core/decode/stack_text.h"

namespace orv::decode {
namespace {

// A decoder that raises on the first edge it sees. The library reads its folder from the
// environment when it starts, which happens on first use, after this runs.
const bool g_raising_decoder_installed = [] {
    // The process id keeps separate test processes out of each other's decoder folders. This
    // initializer runs before main, so the variable is set before the library's first use reads
    // it.
    const auto dir = std::filesystem::temp_directory_path() / ("orv-decoders-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "orvraise");
    std::ofstream(dir / "orvraise" / "__init__.py") << "from .pd import Decoder\n";
    // The decoder waits for an edge on its one channel and then raises ValueError. The exception
    // test relies on this.
    std::ofstream(dir / "orvraise" / "pd.py") << R"(import sigrokdecode as srd
class Decoder(srd.Decoder):
    api_version = 3
    id = 'orvraise'
    name = 'RAISE'
    longname = 'Raises on the first edge'
    desc = 'A decoder that fails.'
    license = 'gplv2+'
    inputs = ['logic']
    outputs = []
    channels = ({'id': 'd', 'name': 'D', 'desc': 'data'},)
    annotations = (('x', 'X'),)
    def reset(self): pass
    def start(self): pass
    def decode(self):
        self.wait({0: 'e'})
        raise ValueError('broken on purpose')
)";
    ::setenv("SIGROKDECODE_DIR", dir.c_str(), 1);
    // The value itself is unused. Returning it only makes the lambda run during static
    // initialization.
    return true;
}();

TEST(StackText, ParsesAndWritesBack) {
    // A comma separates the decoders, a colon separates each decoder's settings, and the settings
    // keep their order, which is why sda is settings[1].
    const auto s = parse_stack("i2c:scl=A:sda=B,eeprom24xx:addr_counter=2");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->decoders.size(), 2u);
    EXPECT_EQ(s->decoders[0].id, "i2c");
    EXPECT_EQ(s->decoders[0].settings[1], (std::pair<std::string, std::string>{"sda", "B"}));
    EXPECT_EQ(s->decoders[1].id, "eeprom24xx");
    EXPECT_EQ(to_string(*s), "i2c:scl=A:sda=B,eeprom24xx:addr_counter=2");
    EXPECT_EQ(parse_stack(to_string(*s)), s);
    // A value may hold '=' (only the first one splits).
    EXPECT_EQ(parse_stack("x:k=a=b")->decoders[0].settings[0].second, "a=b");
}

TEST(StackText, RejectsMalformed) {
    // The strings are: empty, a lone comma, a trailing comma, a missing id, a key without '=', an
    // empty key, a repeated key, and a tab in a value. Each must fail and leave a non-empty error.
    for (const char* bad : {"", ",", "uart,", ":rx=A", "uart:rx", "uart:=A", "uart:rx=A:rx=B", "uart:rx=\tA"}) {
        std::string error;
        EXPECT_FALSE(parse_stack(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(StackCheck, SaysWhatIsWrong) {
    struct Case {
        const char* stack;
        const char* message;
    };
    const Case cases[] = {
        {"nosuchdecoder:rx=A", "no decoder \"nosuchdecoder\" in the decoder library"},
        {"i2c:scl=A", "decoder i2c: channel sda is not mapped (sda=A or sda=B)"},
        {"uart:baudrate=9600", "decoder uart: map at least one of its channels (rx, tx) to A or B"},
        {"uart:rx=C", "decoder uart: rx=C: a channel is A or B"},
        {"uart:rx=A:baudrate=fast", "decoder uart: baudrate=fast: not a whole number"},
        {"uart:rx=A:parity=sometimes", "decoder uart: parity=sometimes: not one of none, odd, even, zero, one, ignore"},
        {"uart:rx=A:speed=9600", "decoder uart has no channel or option \"speed\""},
        {"eeprom24xx", "decoder eeprom24xx decodes the output of another decoder (i2c), not the inputs: put it after one"},
        {"uart:rx=A,eeprom24xx", "decoder eeprom24xx cannot take the output of uart"},
        {"../uart:rx=A", "no decoder \"../uart\" in the decoder library"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DecoderLibrary::instance().resolve(c.stack, &error)) << c.stack;
        // Only the start of the error is compared, so a message may carry more text after the
        // expected part.
        EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << c.stack;
    }
    std::string error;
    const auto ok = DecoderLibrary::instance().resolve("i2c:scl=A:sda=B,eeprom24xx", &error);
    ASSERT_TRUE(ok) << error;
    // Mapping A becomes input 0 and mapping B becomes input 1.
    EXPECT_EQ(ok->decoders[0].channels, (std::vector<std::pair<std::string, int>>{{"scl", 0}, {"sda", 1}}));
}

TEST(Catalogue, ListsDecodersWithWhatADialogNeeds) {
    const auto all = DecoderLibrary::instance().catalogue();
    ASSERT_GT(all.size(), 100u);
    const auto uart = std::find_if(all.begin(), all.end(), [](const DecoderInfo& d) { return d.id == "uart"; });
    ASSERT_NE(uart, all.end());
    EXPECT_EQ(uart->longname, "Universal Asynchronous Receiver/Transmitter");
    // The option is checked for null before the lines below dereference it.
    ASSERT_NE(uart->option("baudrate"), nullptr);
    EXPECT_EQ(uart->option("baudrate")->type, OptionType::Integer);
    EXPECT_EQ(uart->option("baudrate")->default_value, "115200");
    EXPECT_FALSE(uart->channel("rx")->required);
    // The data class sits on the "rx-data" row.
    const int rx_data = uart->row_of_class(0);
    ASSERT_GE(rx_data, 0);
    EXPECT_EQ(uart->rows[static_cast<std::size_t>(rx_data)].id, "rx-data");
}

// 8N1 at `bit` samples a bit, idle high, on input B; `gap` idle samples before each byte.
std::vector<uint16_t> uart_samples(const std::string& text, int bit, int gap) {
    std::vector<uint16_t> s;
    auto put = [&](int level, int n) { s.insert(s.end(), static_cast<std::size_t>(n), level ? kBitB : 0); };
    for (const char c : text) {
        put(1, gap);
        put(0, bit);
        for (int i = 0; i < 8; ++i) put((c >> i) & 1, bit);
        put(1, bit);
    }
    put(1, gap);
    return s;
}

std::vector<std::string> data_texts(const std::vector<Annotation>& all) {
    std::vector<std::string> out;
    for (const Annotation& a : all)
        if (a.class_id == "rx-data") out.push_back(a.texts.at(0));
    return out;
}

TEST(Session, DecodesAByteCutBetweenTwoPieces) {
    std::string error;
    auto stack = DecoderLibrary::instance().resolve("uart:baudrate=100000:rx=B", &error);
    ASSERT_TRUE(stack) << error;
    // A baud rate of 100000 at 1e6 samples a second gives 10 samples a bit, matching the bit
    // length passed to uart_samples.
    DecodeSession session(*stack, SessionSettings{.samplerate = 1e6});
    const auto s = uart_samples("Hi", 10, 30);
    // The cut falls inside the 'i'.
    const std::size_t cut = 30 + 100 + 30 + 45;
    ASSERT_TRUE(session.submit({.kind = PieceKind::Samples, .first_sample = 5000, .entries = {s.data(), cut}}));
    ASSERT_TRUE(session.submit({.kind = PieceKind::Samples, .first_sample = 5000 + cut, .entries = {s.data() + cut, s.size() - cut}}));
    session.wait_idle();
    const auto got = session.take();
    EXPECT_EQ(data_texts(got), (std::vector<std::string>{"48", "69"}));
    const auto i = std::find_if(got.begin(), got.end(), [](const Annotation& a) { return a.texts[0] == "69"; });
    ASSERT_NE(i, got.end());
    // 5170 is where the first data bit of 'i' begins, just after its start bit at 5160.
    EXPECT_EQ(i->start, 5000u + 30 + 100 + 30 + 10);
    EXPECT_EQ(i->instance, "uart-1");
    EXPECT_TRUE(session.status().error.empty()) << session.status().error;

    // A piece that does not follow restarts the stream: the byte it cuts is not made up.
    ASSERT_TRUE(session.submit({.kind = PieceKind::Samples, .first_sample = 100000, .entries = {s.data(), cut}}));
    ASSERT_TRUE(session.submit({.kind = PieceKind::Samples, .first_sample = 200000 + cut, .entries = {s.data() + cut, s.size() - cut}}));
    session.wait_idle();
    EXPECT_EQ(data_texts(session.take()), (std::vector<std::string>{"48"}));
    EXPECT_EQ(session.status().restarts, 3u);
}

TEST(Session, ADecoderExceptionStopsTheSessionWithItsMessage) {
    std::string error;
    auto stack = DecoderLibrary::instance().resolve("orvraise:d=A", &error);
    ASSERT_TRUE(stack) << error;
    DecodeSession session(*stack, SessionSettings{});
    std::vector<uint16_t> s(100, 0);
    // Samples 50..99 are high on A, which gives the decoder mapped to A exactly one rising edge.
    std::fill(s.begin() + 50, s.end(), kBitA);
    ASSERT_TRUE(session.submit({.kind = PieceKind::Samples, .entries = s}));
    session.wait_idle();
    EXPECT_EQ(session.status().error, "the decoders of orvraise:d=A stopped: ValueError: broken on purpose");
    // A stopped session takes nothing more.
    EXPECT_FALSE(session.submit({.kind = PieceKind::Samples, .first_sample = 100, .entries = s}));
}

TEST(Session, ATimingDecoderWithoutSamplerateSaysSo) {
    // SessionSettings{} sets no samplerate, and the uart decoder needs one to time its bits.
    auto stack = DecoderLibrary::instance().resolve("uart:rx=B", nullptr);
    ASSERT_TRUE(stack);
    DecodeSession session(*stack, SessionSettings{});
    const auto s = uart_samples("H", 10, 30);
    session.submit({.kind = PieceKind::Samples, .entries = s});
    session.wait_idle();
    EXPECT_EQ(session.status().error, "the decoders of uart:rx=B stopped: SamplerateError: Cannot decode without samplerate.");
}

} // namespace
} // namespace orv::decode
