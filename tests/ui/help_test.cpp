// SPDX-License-Identifier: MIT
// The Help menu: the user manual of the language in force at the click, the home page, the About
// window with the instrument's product line, and the manuals the build puts in images/.
#include "ui_test_environment.h"

#include "core/scope/acquisition.h"
#include "sim/simulator_host.h"
#include "ui/application/application.h"
#include "ui/help/about_form.h"
#include "ui/main_window/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orv::test::TempProgramFolder;

// Only when simulate is set does the application get model 1 of the simulated instrument;
// otherwise the simulated model is left as AppOptions has it, and the window runs without an
// instrument.
orv::ui::AppOptions options_for(const TempProgramFolder& folder, bool simulate) {
    orv::ui::AppOptions o;
    o.home = folder.path();
    if (simulate) o.simulate_model = 1;
    return o;
}

// Fires a menu action found by its object name on the main form. The ASSERT macros inside this
// void helper return only from the helper, so a missing or disabled action fails the test while
// the caller keeps going, and the caller's later checks then fail on what was never opened.
void trigger(orv::ui::TMainForm* form, const char* name) {
    QAction* a = form->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(a, nullptr) << name;
    ASSERT_TRUE(a->isEnabled()) << name;
    a->trigger();
}

// Binary mode keeps the bytes exactly as stored, with no line-ending translation; a file that
// cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects the first capture group of every non-overlapping match, in document order; a pattern
// without a group yields an empty string for each match.
std::vector<std::string> captures(const std::string& text, const char* pattern) {
    std::vector<std::string> out;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

class Help : public ::testing::Test {
protected:
    // Clearing the shared message list makes each test see only the message boxes its own clicks
    // raise.
    void SetUp() override {
        if (!folder_.ok()) GTEST_SKIP() << "ORV_PROGRAM_DIR has no setup files";
        orv::test::captured_messages().clear();
    }
    // Every address the program hands to the desktop, instead of starting a browser.
    void capture_opened(orv::ui::TMainForm* form) {
        // Returning true tells the form the address was opened, so it takes its success path; the
        // no-program test installs its own handler that returns false.
        form->open_url = [this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        };
    }
    TempProgramFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::vector<QUrl> opened_;
};

// Run without the simulator: the manual lookup needs only the program folder and the language
// setting.
TEST_F(Help, UserManualOfTheLanguageInForceAtTheClick) {
    orv::ui::Application app(options_for(folder_, false));
    ASSERT_FALSE(app.create().has_value());
    orv::ui::TMainForm* form = app.main_form();
    capture_opened(form);
    const fs::path working = fs::current_path();
    // A language saved in the Language window counts at the next click, without a restart.
    const struct {
        int16_t language;
        const char* manual;
    } cases[] = {{0, "e-ORV-5800.html"}, {1, "c-ORV-5800.html"}, {0, "e-ORV-5800.html"}};
    for (const auto& c : cases) {
        form->context().language = c.language;
        opened_.clear();
        trigger(form, "Help2");
        ASSERT_EQ(opened_.size(), 1u) << c.manual;
        // Expected as an absolute local-file URL under images/ of the temporary program folder;
        // the working-directory check after the loop shows the path is resolved without changing
        // directory.
        const fs::path expected = fs::absolute(folder_.path() / "images" / c.manual);
        EXPECT_EQ(opened_[0], QUrl::fromLocalFile(QString::fromStdString(expected.string()))) << c.manual;
        EXPECT_TRUE(opened_[0].isLocalFile());
        EXPECT_TRUE(fs::path(opened_[0].toLocalFile().toStdString()).is_absolute());
    }
    EXPECT_EQ(fs::current_path(), working);
    EXPECT_TRUE(orv::test::captured_messages().empty());
}

TEST_F(Help, MissingManualIsOneLineOnStandardErrorAndNothingOpens) {
    // Removed before the application is created; the click then looks for this file, as the check
    // on the error text shows.
    fs::remove(folder_.path() / "images" / "e-ORV-5800.html");
    orv::ui::Application app(options_for(folder_, false));
    ASSERT_FALSE(app.create().has_value());
    capture_opened(app.main_form());
    ::testing::internal::CaptureStderr();
    trigger(app.main_form(), "Help2");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A browser would only show its own error page for a file that is not there.
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(orv::test::captured_messages().empty());
    EXPECT_NE(err.find("e-ORV-5800.html"), std::string::npos) << err;
    // One newline in the captured error output means a single line, and the empty message list
    // shows no message box was raised.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(Help, NoProgramToShowTheManualSaysWhereItIs) {
    orv::ui::Application app(options_for(folder_, false));
    ASSERT_FALSE(app.create().has_value());
    // A handler that returns false makes the form behave as on a desktop with no program for the
    // file; standard error is captured and dropped so only the message box is checked.
    app.main_form()->open_url = [](const QUrl&) { return false; };
    ::testing::internal::CaptureStderr();
    trigger(app.main_form(), "Help2");
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    const fs::path manual = fs::absolute(folder_.path() / "images" / "e-ORV-5800.html");
    EXPECT_EQ(orv::test::captured_messages()[0].text,
              "No program to show the user manual. It is here:\n" + manual.string());
    EXPECT_EQ(orv::test::captured_messages()[0].caption, "RTM5800");
}

TEST_F(Help, HomePageGoesToTheDesktop) {
    orv::ui::Application app(options_for(folder_, false));
    ASSERT_FALSE(app.create().has_value());
    capture_opened(app.main_form());
    trigger(app.main_form(), "HelpOnWeb1");
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], QUrl(QStringLiteral("https://www.talvor.com/")));
    EXPECT_TRUE(orv::test::captured_messages().empty());
}

TEST_F(Help, AboutShowsTheProductLineOfTheConnectedInstrumentOnly) {
    orv::ui::Application app(options_for(folder_, true));
    ASSERT_FALSE(app.create().has_value());
    ASSERT_NE(app.simulator(), nullptr) << app.simulator_error();
    orv::ui::TMainForm* form = app.main_form();
    // The About window already exists after create(), before any menu click. QPointer becomes null
    // if the widget is deleted, which the check after closing relies on to show that the close box
    // only hides it.
    QPointer<orv::ui::TAbout_Form> about = qobject_cast<orv::ui::TAbout_Form*>(app.window(QStringLiteral("TAbout_Form")));
    ASSERT_FALSE(about.isNull());
    EXPECT_EQ(form->about_form(), about.data());
    // Nothing has been received from the instrument yet, so the product line starts empty.
    EXPECT_TRUE(about->product_line().isEmpty());

    trigger(form, "HelpAboutItem");
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(about->windowTitle().toStdString(), "About");
    EXPECT_EQ(about->minimumSize(), about->maximumSize()) << "a fixed border";
    const auto* name = about->findChild<QLabel*>(QStringLiteral("ProductName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "Talvor RTM5800 V2.10C");

    app.show();
    // The product identifier arrives only after the window is shown and the simulated link is up;
    // the Product ID line is compared only once it has come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->scope().info_received; }, 5000));
    const std::string& id = form->scope().product_identifier();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(about->PTID->text().toStdString(), "Product ID: " + id);

    // Unplugged: the engine reconnects and clears the line; plugged again, it comes back.
    app.simulator()->unplug();
    // On a timeout the streamed text shows what the line still held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return about->PTID->text().isEmpty(); }, 5000)) << about->PTID->text().toStdString();
    app.simulator()->replug();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !about->PTID->text().isEmpty(); }, 5000));
    EXPECT_EQ(about->PTID->text().toStdString(), "Product ID: " + form->scope().product_identifier());

    // The close box hides the window; the menu brings the same one back.
    about->close();
    EXPECT_FALSE(about->isVisible());
    ASSERT_FALSE(about.isNull());
    trigger(form, "HelpAboutItem");
    EXPECT_TRUE(about->isVisible());
    form->close();
}

// Checks the real build folder named by ORV_PROGRAM_DIR, not a temporary copy: each manual must
// exist, declare UTF-8 and show at least one picture, and every picture must be a relative path to
// a file present under images/.
TEST(UserManuals, InstalledWithEveryPictureAndSectionTheyReference) {
    const char* built = std::getenv("ORV_PROGRAM_DIR");
    if (!built) GTEST_SKIP() << "ORV_PROGRAM_DIR is not set";
    const fs::path images = fs::path(built) / "images";
    std::set<std::string> sections[2];
    const char* manuals[2] = {"e-ORV-5800.html", "c-ORV-5800.html"};
    for (int i = 0; i < 2; ++i) {
        const fs::path page = images / manuals[i];
        ASSERT_TRUE(fs::is_regular_file(page)) << page;
        const std::string html = slurp(page);
        EXPECT_NE(html.find("charset=\"utf-8\""), std::string::npos) << manuals[i];

        const std::vector<std::string> pictures = captures(html, "<img[^>]*\\ssrc=\"([^\"]+)\"");
        EXPECT_FALSE(pictures.empty()) << manuals[i];
        for (const std::string& src : pictures) {
            EXPECT_TRUE(fs::path(src).is_relative()) << manuals[i] << ": " << src;
            EXPECT_TRUE(fs::is_regular_file(images / src)) << manuals[i] << ": broken picture " << src;
        }

        // All id attributes are collected before any link is checked, so a link to a section
        // further down the page still resolves.
        for (const std::string& id : captures(html, "\\sid=\"([^\"]+)\"")) sections[i].insert(id);
        // Only in-page links starting with # are checked; links to other files or addresses are
        // not matched by this pattern.
        for (const std::string& target : captures(html, "href=\"#([^\"]+)\""))
            EXPECT_TRUE(sections[i].count(target)) << manuals[i] << ": broken link #" << target;
    }
    // Both languages describe the same sections, so a reader switching language finds each one.
    EXPECT_EQ(sections[0], sections[1]);
}

} // namespace
