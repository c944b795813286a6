// SPDX-License-Identifier: MIT
// References in the window against the simulated instrument: a reference saved from channel A is
// drawn at the same pixels by a window started again over the same program folder and follows
// the volts/div knob; the Mask Test window makes its mask from one.
#include "front_panel_fixture.h"

#include <QCheckBox>
#include <QAction>
#include <QDoubleSpinBox>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "core/panel/panel_controller.h"
#include "render/colour.h"
#include "ui/mask/mask_test_form.h"
#include "ui/references/reference_menu.h"
#include "ui/shared/trace_view.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

class References : public orv::test::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        menu = orv::ui::attach_references(form());
    }
    void show_channels(bool on) {
        for (const char* name : {"CheckBox1", "CheckBox2"}) form().findChild<QCheckBox*>(name)->setChecked(on);
    }
    // The pixels in REF1's colour of a picture drawn after now.
    Pixels ref1_pixels() {
        const uint64_t shown = form().frames_shown();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form().frames_shown() >= shown + 2; }, 5000));
        const QImage& image = form().trace_image()->image();
        const QColor colour = orv::render::to_qcolor(orv::render::kRefColours[0]);
        Pixels out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour) out.insert({x, y});
        return out;
    }
    orv::ui::ReferenceMenu* menu = nullptr;
};

// The largest distance in rows from the centre row.
double reach(const Pixels& p, int height) {
    double r = 0;
    for (const auto& [x, y] : p) r = std::max(r, std::abs(y - (height - 1) * 0.5));
    return r;
}

} // namespace

TEST_F(References, SavedDrawnOnItsTraceKeptAcrossARestartAndRescaled) {
    // The view's size is the one a closing window keeps: the picture to compare with is taken in a
    // window started the way the one after the restart will be.
    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(menu->save_from_display(0, 0));
    EXPECT_EQ(menu->reference(0).source, "A");
    show_channels(false);
    const Pixels taken = ref1_pixels();
    ASSERT_GT(taken.size(), 100u);

    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(menu->reference(0).empty()) << "loaded from the setup folder";
    show_channels(false);
    const int height = form().trace_image()->image().height();
    EXPECT_EQ(ref1_pixels(), taken) << "drawn at the same pixels after the restart";

    const double before = settings().a_volts_per_div;
    form().panel().set_volt_div(0, settings().a_volt_div - 1);
    const double after = settings().a_volts_per_div;
    ASSERT_NE(before, after);
    const Pixels rescaled = ref1_pixels();
    EXPECT_NEAR(reach(rescaled, height) / reach(taken, height) / (before / after), 1.0, 0.15);

    menu->set_shown(0, false);
    EXPECT_TRUE(ref1_pixels().empty());
}

TEST_F(References, MaskTestMakesItsMaskFromAReference) {
    orv::ui::TMaskTestForm* mask = orv::ui::attach_mask_test(form());
    mask->set_references([this](int i) { return &menu->reference(i); });
    EXPECT_FALSE(mask->make_from_reference(1)) << "REF2 is empty";
    ASSERT_TRUE(menu->save_from_display(1, 0));
    mask->findChild<QDoubleSpinBox*>(QStringLiteral("tolerance_h"))->setValue(1.0);
    mask->findChild<QDoubleSpinBox*>(QStringLiteral("tolerance_v"))->setValue(2.0);
    ASSERT_TRUE(mask->make_from_reference(1));
    const auto& t = mask->run().tester();
    mask->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.tested() >= 20; }, 10000)) << t.tested();
    EXPECT_EQ(t.failed(), 0u) << "the signal the reference was taken from fits the mask around it";
    mask->stop();
}

namespace {

// "A: Freq= 3.000 kHz" -> 3000.
double hertz_in(const QString& text) {
    const QStringList words = text.section(QLatin1Char('='), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 2) return -1;
    const double scale = words[1] == QStringLiteral("MHz") ? 1e6 : words[1] == QStringLiteral("kHz") ? 1e3 : 1.0;
    return words[0].toDouble() * scale;
}

} // namespace

// The panel's measurements read on a reference: the simulator's 1 kHz sine of 3 V peak on A, read
// on the reference taken from it; an empty reference says so.
TEST_F(References, MeasurementsReadOnAReference) {
    EXPECT_EQ(menu->measurements_text(1), QStringLiteral("REF2 holds no waveform."));
    ASSERT_TRUE(menu->save_from_display(0, 0));
    const QStringList lines = menu->measurements_text(0).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    ASSERT_TRUE(lines[4].startsWith(QStringLiteral("REF1: Vpp= "))) << lines[4].toStdString();
    EXPECT_NEAR(lines[4].section(QLatin1Char(' '), 2, 2).toDouble(), 6.0, 0.5) << lines[4].toStdString();
    ASSERT_TRUE(lines[5].startsWith(QStringLiteral("REF1: Freq= "))) << lines[5].toStdString();
    EXPECT_NEAR(hertz_in(lines[5]), 1000.0, 20.0) << lines[5].toStdString();

    orv::test::captured_messages().clear();
    for (QAction* a : form().findChild<QMenu*>(QStringLiteral("REF1"))->actions())
        if (a->text() == QStringLiteral("&Measurements...")) a->trigger();
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    EXPECT_EQ(orv::test::captured_messages()[0].text, menu->measurements_text(0).toStdString());
}
