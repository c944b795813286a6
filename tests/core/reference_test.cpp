// SPDX-License-Identifier: MIT
// Reference waveforms: the same reference from a data file, the sigrok session and the CSV file
// converted from it; kept across a restart in the setup folder; damaged files refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/files/capture.h"
#include "core/files/csv_capture.h"
#include "core/files/dat_file.h"
#include "core/files/sigrok_session.h"
#include "core/panel/reference.h"
#include "core/panel/reference_measurements.h"
#include "core/scope/scope_context.h"

using namespace orv;
using namespace orv::panel;

namespace {

namespace fs = std::filesystem;

class References : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test and process: CTest runs the tests of this file side by side.
        dir = fs::temp_directory_path() /
              ("orv_references_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "setup");
        ctx.program_folder = ProgramFolder(dir);
        apply_startup_defaults(ctx);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }

    fs::path dir;
    ScopeContext ctx;
};

} // namespace

TEST_F(References, ADataFileAndTheFilesConvertedFromItGiveTheSameReference) {
    std::vector<uint16_t> frame;
    for (int i = 0; i < 600; ++i) frame.insert(frame.end(), {static_cast<uint16_t>(i % 200), static_cast<uint16_t>(255 - i % 90)});
    const files::DatSettings d{8, 4, 3, 5, -7};
    ASSERT_EQ(files::write_dat_file(path("f.dat"), frame, d), files::DatStatus::Ok);
    // As convert writes them: the file's settings scaled with the program's calibration.
    Torv s = ctx.current_settings;
    s.time_base = d.time_base;
    s.a_volt_div = d.a_volt_div;
    s.b_volt_div = d.b_volt_div;
    s.a_position = d.a_position;
    s.b_position = d.b_position;
    refresh_derived(ctx, s);
    const files::Capture c = files::analog_capture(frame, files::text_scaling(s, ctx.counts_per_div),
                                                   {8, ctx.device_model, 4, 3, files::dat_trigger_sample(600)});
    ASSERT_EQ(files::write_sigrok_session(path("f.sr"), c), "");
    ASSERT_TRUE(files::write_text_file(path("f.csv"), files::capture_csv(c)));

    const ReferenceLoad dat = load_reference(path("f.dat"), 1, ctx);
    ASSERT_TRUE(dat.ok) << dat.message;
    EXPECT_EQ(dat.reference.volts, c.analog[1]);
    EXPECT_EQ(dat.reference.time_base, 8);
    EXPECT_EQ(dat.reference.volts_per_div, s.b_volts_per_div);
    for (const char* name : {"f.sr", "f.csv"}) {
        const ReferenceLoad r = load_reference(path(name), 1, ctx);
        ASSERT_TRUE(r.ok) << name << ": " << r.message;
        EXPECT_EQ(r.reference.volts, dat.reference.volts) << name;
        EXPECT_EQ(r.reference.samplerate_hz, dat.reference.samplerate_hz) << name;
        EXPECT_EQ(r.reference.trigger_sample, dat.reference.trigger_sample) << name;
    }
    const ReferenceLoad csv = load_reference(path("f.csv"), 1, ctx);
    EXPECT_EQ(csv.reference.time_base, 8) << "the CSV's notes keep the scales";
    EXPECT_EQ(csv.reference.volts_per_div, s.b_volts_per_div);

    files::write_text_file(path("bad.csv"), "time,A\n0,1\n");
    const ReferenceLoad bad = load_reference(path("bad.csv"), 0, ctx);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message, "fewer than two rows");
    EXPECT_EQ(load_reference(path("f.txt"), 0, ctx).message, "not a data file, a CSV file or a sigrok session");
}

TEST_F(References, KeptAcrossARestartInTheSetupFolder) {
    std::array<Reference, kReferences> refs;
    refs[1].volts = {0.5f, -1.25f, 3.0f};
    refs[1].samplerate_hz = 250000;
    refs[1].trigger_sample = 2;
    refs[1].time_base = 9;
    refs[1].volts_per_div = 0.2;
    refs[1].offset_volts = -0.3;
    refs[1].shown = false;
    refs[1].channel = 1;
    refs[1].source = "run 3.dat";
    ASSERT_TRUE(save_references(ctx.program_folder, refs));
    EXPECT_TRUE(fs::exists(dir / "setup" / "ref2.sr"));
    EXPECT_FALSE(fs::exists(dir / "setup" / "ref1.sr"));
    EXPECT_EQ(load_references(ctx.program_folder), refs);

    refs[1] = {};
    ASSERT_TRUE(save_references(ctx.program_folder, refs));
    EXPECT_FALSE(fs::exists(dir / "setup" / "ref2.sr")) << "a cleared reference leaves no file";
    EXPECT_EQ(load_references(ctx.program_folder), refs);
}

// The panel's six measurements read on a reference: a 1 kHz sine of 1.5 V peak on 0.2 V with noise
// near its crossings (which the hysteresis must not count twice), a flat one, an empty one.
TEST(ReferenceMeasurements, ReadTheWaveformAsThePanelWritesThem) {
    Reference sine;
    sine.samplerate_hz = 100000;
    for (int i = 0; i < 1000; ++i) {
        const double noise = (i % 2 ? 0.1 : -0.1); // more than a sample's step at the crossings
        sine.volts.push_back(static_cast<float>(0.2 + 1.5 * std::sin(2 * M_PI * 1000.0 * i / 1e5) + noise));
    }
    sine.offset_volts = 5.0; // moved on the screen: not part of the signal
    const ReferenceReadings r = measure_reference(sine);
    ASSERT_TRUE(r.measured);
    EXPECT_NEAR(r.avg, 0.2, 0.01);
    EXPECT_NEAR(r.rms, std::sqrt(0.2 * 0.2 + 1.5 * 1.5 / 2 + 0.1 * 0.1), 0.01);
    EXPECT_NEAR(r.max, 1.8, 0.01);
    EXPECT_NEAR(r.min, -1.397, 0.01);
    EXPECT_NEAR(r.frequency_hz, 1000.0, 1.0);
    const auto texts = reference_readout_texts(r, "REF1");
    EXPECT_EQ(texts[0], "REF1: Vavg= 200.0 mV");
    EXPECT_EQ(texts[4], "REF1: Vpp= 3.197 V");
    EXPECT_EQ(texts[5], "REF1: Freq= 1.000 kHz");

    Reference flat;
    flat.samplerate_hz = 1000;
    flat.volts.assign(100, 1.25f);
    EXPECT_EQ(reference_readout_texts(measure_reference(flat), "REF2")[5], "REF2: Freq= -- Hz");
    EXPECT_FALSE(measure_reference(Reference{}).measured);
}
