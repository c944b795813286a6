// SPDX-License-Identifier: MIT
// Persistence and averaging in the window against the simulated instrument: the tool bar's
// choices and "Clear", "Main Window Setting", setup/display.cfg, the "AVG" count on the channel
// labels and the refusal at a streamed time base.
#include "front_panel_fixture.h"

#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "core/scope/display_setup.h"
#include "ui/front_panel/mainview_setup_form.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class DisplayModes : public orv::test::MainWindowFixture {
protected:
    std::string stored() const {
        std::ifstream in(ctx_.program_folder.setup_file(orv::kDisplaySetupFile));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    QString label(const char* name) { return form().findChild<QLabel*>(QLatin1String(name))->text(); }
};

TEST_F(DisplayModes, PersistenceChoicesClearAndTheirOwnSetupFile) {
    const auto usp_size = std::filesystem::file_size(ctx_.program_folder.setup_file("usp.vit"));
    QAction* one_second = form().findChild<QAction*>(QStringLiteral("persistence_4"));
    QAction* clear = form().findChild<QAction*>(QStringLiteral("ToolButtonPersistenceClear"));
    ASSERT_TRUE(one_second && clear);
    EXPECT_FALSE(clear->isEnabled()) << "nothing to clear while off";
    one_second->trigger();
    EXPECT_EQ(form().display_setup().persistence, 4);
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_EQ(stored(), "persistence=1\naveraging=off\n");

    // The picture starts anew on Clear and on a notice of range, position, time base, run mode.
    uint32_t epoch = form().persistence_epoch();
    clear->trigger();
    EXPECT_NE(form().persistence_epoch(), epoch);
    epoch = form().persistence_epoch();
    form().panel().set_trigger_level(20);
    EXPECT_EQ(form().persistence_epoch(), epoch) << "the trigger level leaves it";
    form().panel().set_position(0, 10);
    EXPECT_NE(form().persistence_epoch(), epoch);

    // "Main Window Setting": OK hands its choices over, Cancel does not.
    auto* d = form().mainview_setup();
    d->show();
    auto* persistence = d->findChild<QComboBox*>(QStringLiteral("persistence_cb"));
    auto* averaging = d->findChild<QComboBox*>(QStringLiteral("averaging_cb"));
    ASSERT_TRUE(persistence && averaging);
    EXPECT_EQ(persistence->currentIndex(), 4);
    EXPECT_EQ(persistence->currentText(), QStringLiteral("1 s"));
    persistence->setCurrentIndex(8);
    averaging->setCurrentIndex(averaging->findData(16));
    d->Button2Click();
    EXPECT_EQ(form().display_setup(), (orv::DisplaySetup{4, 0}));
    d->show();
    persistence->setCurrentIndex(8);
    averaging->setCurrentIndex(averaging->findData(16));
    d->Button1Click();
    EXPECT_EQ(form().display_setup(), (orv::DisplaySetup{8, 16}));
    EXPECT_EQ(form().scope().averaging().frames(), 16);
    EXPECT_EQ(stored(), "persistence=infinite\naveraging=16\n");
    EXPECT_EQ(std::filesystem::file_size(ctx_.program_folder.setup_file("usp.vit")), usp_size);
}

TEST_F(DisplayModes, AveragingCountsOnTheLabelsAndIsRefusedAtAStreamedTimeBase) {
    ASSERT_TRUE(form().set_averaging(4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return label("Label1") == QStringLiteral("CH-A AVG 4"); }, 5000))
        << label("Label1").toStdString();
    EXPECT_EQ(label("Label2"), QStringLiteral("CH-B AVG 4"));
    form().panel().set_position(1, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return label("Label2").startsWith(QStringLiteral("CH-B AVG ")) &&
                                             label("Label2").endsWith(QStringLiteral("/4")); }, 5000))
        << "filling up again after a change: " << label("Label2").toStdString();

    // At 50 ms/div the frames stream in: averaging pauses there and cannot be switched on.
    ASSERT_TRUE(form().set_averaging(0));
    ASSERT_TRUE(form().panel().set_time_base(12, form().view_width()));
    orv::test::captured_messages().clear();
    EXPECT_FALSE(form().set_averaging(16));
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    EXPECT_EQ(orv::test::captured_messages()[0].text, orv::kAveragingRefusedMessage);
    EXPECT_EQ(form().display_setup().averaging, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return label("Label1") == QStringLiteral("CH-A"); }, 2000));
}

} // namespace
