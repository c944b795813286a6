// SPDX-License-Identifier: MIT
// "Customer Adjustment": the stored factor shown on the arrows and in the edit, Default and
// Cancel storing nothing, Save taking the factor into the readings' scale, and the edit written
// and read in the same locale.
#include "ui_test_environment.h"

#include "core/scope/scope_context.h"
#include "core/scope/setup_files.h"
#include "ui/calibration/calibration_forms.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using orv::test::TempProgramFolder;

class CustomerAdjustment : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder_.ok()) GTEST_SKIP() << "ORV_PROGRAM_DIR has no setup files";
        ctx_.program_folder = orv::ProgramFolder(folder_.path());
        ASSERT_TRUE(orv::read_language_file(ctx_).ok());
        ASSERT_TRUE(orv::load_setup_files(ctx_).ok());
    }
    // Overwrites the setup file with the factor's raw bytes in host order, exactly sizeof(double)
    // of them, which is the layout stored_factor reads back.
    void store(double factor) {
        std::ofstream out(folder_.setup_file("uadj.vit"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(&factor), sizeof factor);
    }
    // The file's bytes as they are, so a test can check that a form wrote nothing at all; a
    // missing file gives an empty vector.
    std::vector<char> stored() {
        std::ifstream in(folder_.setup_file("uadj.vit"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Reads 0 unless the file holds exactly one double, so a file of the wrong size fails any
    // check against a real factor.
    double stored_factor() {
        const auto b = stored();
        double f = 0;
        if (b.size() == sizeof f) std::memcpy(&f, b.data(), sizeof f);
        return f;
    }
    TempProgramFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    orv::ScopeContext ctx_;
};

TEST_F(CustomerAdjustment, StoredFactorOpensOnTheArrowsToTheNearestStep) {
    const struct {
        double stored;
        int position;
        // One arrow step is 0.001 from 1.000: 1.2 opens at 200 and 0.95 at -50, while a value just
        // above 1.2 is expected to open at 0 with "1.000".
        const char* text;
    } cases[] = {{1.2, 200, "1.200"}, {1.2000001, 0, "1.000"}, {0.8, -200, "0.800"}, {0.95, -50, "0.950"}};
    for (const auto& c : cases) {
        store(c.stored);
        orv::ui::TAdjust_form form(ctx_);
        ASSERT_TRUE(form.load()) << c.stored;
        EXPECT_EQ(form.UpDown1->value(), c.position) << c.stored;
        EXPECT_EQ(form.Edit1->text().toStdString(), c.text) << c.stored;
    }
}

// The first half compares the bytes on disk before and after; the second half checks that Save
// changes the readings' scale, not only the file.
TEST_F(CustomerAdjustment, DefaultThenCancelStoresNothingAndSaveScalesTheReadings) {
    store(1.1);
    const auto before = stored();
    {
        orv::ui::TAdjust_form form(ctx_);
        ASSERT_TRUE(form.load());
        form.DefaultClick();
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("1.000"));
        form.cancel->click();
    }
    EXPECT_EQ(stored(), before);

    // Starting from a factor of 1 makes the scale a baseline, so the ratio after saving 0.95
    // should be 0.95 itself.
    ctx_.user_gain_adjust = 1.0;
    orv::recompute_scale(ctx_);
    const double scale = ctx_.volts_scale;
    orv::ui::TAdjust_form form(ctx_);
    ASSERT_TRUE(form.load());
    form.UpDown1->setValue(-50);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("0.950"));
    ASSERT_TRUE(form.SaveClick());
    EXPECT_DOUBLE_EQ(stored_factor(), 0.95);
    EXPECT_NEAR(ctx_.volts_scale / scale, 0.95, 1e-12) << "the readings follow the factor";
}

// Under a locale with a decimal comma the edit shows "0,950" and saves 0.95.
TEST_F(CustomerAdjustment, TheEditIsWrittenAndReadInTheSameLocale) {
    // Copies the current default locale so that later tests get it back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        orv::ui::TAdjust_form form(ctx_);
        ASSERT_TRUE(form.load());
        form.UpDown1->setValue(-50);
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("0,950"));
        EXPECT_TRUE(form.SaveClick());
    }
    QLocale::setDefault(saved);
    // The file holds the double's bytes, so the same 0.95 comes back whatever locale the edit was
    // written in.
    EXPECT_DOUBLE_EQ(stored_factor(), 0.95);
}

} // namespace
