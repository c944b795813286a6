// SPDX-License-Identifier: MIT
// "Mask Test" in the window against the simulated instrument: a mask with room (from the frame on
// display or from a reference file) passes every frame;
// one without room fails, saves the failing frame as a data file and, with "stop", holds that
// very frame on display.
#include "front_panel_fixture.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <array>
#include <filesystem>

#include "core/files/dat_file.h"
#include "core/scope/acquisition.h"
#include "render/colour.h"
#include "render/reference_trace.h"
#include "ui/mask/mask_test_form.h"
#include "ui/shared/trace_view.h"

namespace {

namespace fs = std::filesystem;

class MaskWindow : public orv::test::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        window = orv::ui::attach_mask_test(form());
    }
    template <class T>
    T* child(const char* name) {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    void tolerance(double h, double v) {
        child<QDoubleSpinBox>("tolerance_h")->setValue(h);
        child<QDoubleSpinBox>("tolerance_v")->setValue(v);
    }
    orv::ui::TMaskTestForm* window = nullptr;
};

} // namespace

// The mask test is driven through the window's own controls, so a tolerance or check box only
// takes effect through the widget the form reads it from.
TEST_F(MaskWindow, RoomyMaskPassesAndATightOneHoldsAndSavesTheFailingFrame) {
    const auto& t = window->run().tester();
    tolerance(1.0, 2.0);
    ASSERT_TRUE(window->make_from_display());
    window->start();
    // The tester's count is polled for up to 10 s, and the count reached is printed if 20 frames
    // were not tested in that time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.tested() >= 20; }, 10000)) << t.tested();
    EXPECT_EQ(t.failed(), 0u);
    window->stop();

    // The same from a reference: the frame on display saved as a data file.
    const orv::Scope& shown = form().scope();
    const orv::Torv& fs = ctx_.frame_settings;
    const std::string ref = (folder_.path() / "ref.dat").string();
    // The reference file holds the shown frame's samples with the settings it was taken at, so a
    // mask made from it should match live frames as the display mask did.
    ASSERT_EQ(orv::files::write_dat_file(ref, {shown.frame_samples(), shown.frame_length()},
                                         {fs.time_base, fs.a_volt_div, fs.b_volt_div, fs.a_position, fs.b_position}),
              orv::files::DatStatus::Ok);
    ASSERT_TRUE(window->make_from_reference_file(QString::fromStdString(ref)));
    // A path that cannot be opened makes the call return false.
    EXPECT_FALSE(window->make_from_reference_file(QStringLiteral("/nonexistent.csv")));
    window->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.tested() >= 20; }, 10000)) << t.tested();
    EXPECT_EQ(t.failed(), 0u);
    window->stop();

    const fs::path folder = folder_.path() / "fails";
    child<QCheckBox>("stop")->setChecked(true);
    child<QCheckBox>("save_failures")->setChecked(true);
    child<QLineEdit>("folder")->setText(QString::fromStdString(folder.string()));
    // With zero horizontal and vertical room, any frame that differs at all from the captured one
    // fails.
    tolerance(0.0, 0.0);
    ASSERT_TRUE(window->make_from_display());
    window->start();
    // With "stop" checked, a failure puts the run mode into Hold, so reaching Hold means at least
    // one frame failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctx_.current_settings.run_mode == orv::RunMode::Hold; }, 10000))
        << t.tested();
    EXPECT_GE(t.failed(), 1u);
    EXPECT_FALSE(window->run().enabled()) << "the test stops with the acquisition";
    // The pause gives a late frame time to replace the held one, if one were going to.
    QTest::qWait(300);
    const orv::Scope& scope = form().scope();
    EXPECT_EQ(scope.frame_serial(), window->failed_serial()) << "the failing frame stays on display";
    // A fresh tester with the same mask tests the held frame again, apart from the running
    // tester's counts.
    orv::mask::MaskTester again;
    again.set_mask(t.mask());
    EXPECT_TRUE(again.test({{scope.frame_samples(), scope.frame_length()},
                            orv::files::text_scaling(ctx_.frame_settings, ctx_.counts_per_div),
                            t.mask().samplerate_hz, scope.trigger_position()}));
    // Its failing points are marked on the view.
    const uint64_t pictures = form().frames_shown();
    // Two more pictures are awaited because the next may already have been handed over before the
    // hold.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() >= pictures + 2; }, 5000));
    const QImage& view = form().trace_image()->image();
    const QColor mark = orv::render::to_qcolor(orv::render::kFailColour);
    int marked = 0;
    // Only pixels exactly equal to the fail colour are counted.
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) marked += view.pixelColor(x, y) == mark;
    EXPECT_GT(marked, 0);

    // One buffer is reused for every saved file; each read must report Ok.
    std::array<uint16_t, orv::files::kDatLoadBufferEntries> buffer{};
    unsigned saved = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(orv::files::read_dat_file(entry.path().string(), buffer).status, orv::files::DatStatus::Ok);
        ++saved;
    }
    // One file is expected for each failed frame the tester counted.
    EXPECT_EQ(saved, t.failed());
}
