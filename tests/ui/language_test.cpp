// SPDX-License-Identifier: MIT
// The interface language: the resource module chosen by language.vit at start-up, the engine's
// texts translated where the windows show them, and the "Language Option" window.
#include "ui_test_environment.h"

#include "core/analysis/multimeter.h"
#include "core/calibration/calibration_data.h"
#include "core/files/dat_file.h"
#include "core/files/mode_file.h"
#include "core/logic/logic_file.h"
#include "core/recorder/recorder_set.h"
#include "core/scope/scope_context.h"
#include "core/scope/search.h"
#include "core/scope/setup_files.h"
#include "core/scope/tables.h"
#include "ui/application/application.h"
#include "ui/shared/core_texts.h"
#include "ui/main_window/interface_language.h"
#include "ui/help/language_option_form.h"
#include "ui/shared/message_forms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orv::test::TempProgramFolder;

// Expected caption of the first menu-bar action when the Chinese module is in force;
// file_menu_caption reads the same action.
const char* const kChineseFile = "\u6587\u4ef6(&F)"; // the File menu
// Expected caption of the HelpOnWeb1 action under code 1; the "Chinese without a module" case
// expects it even with no module present, so this caption does not depend on the module.
const char* const kChineseHome = "\u8bbf\u95eeTalvor(&P)";

// Gives the built Chinese module only when ORV_PROGRAM_DIR is set and that folder holds
// ORV_5800.chs; nullopt makes the fixture skip rather than fail.
std::optional<fs::path> built_module() {
    const char* dir = std::getenv("ORV_PROGRAM_DIR");
    if (!dir) return std::nullopt;
    const fs::path p = fs::path(dir) / "ORV_5800.chs";
    return fs::exists(p) ? std::optional<fs::path>(p) : std::nullopt;
}

// Replaces the whole file with `bytes`, so each case starts from exactly the stored code it lists.
void write_bytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads the file back as raw bytes for exact comparison; a missing file gives an empty vector.
std::vector<uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Points the application's home at the temporary program folder, so language.vit and the module
// are looked up there and not in a real installation.
orv::ui::AppOptions options_for(const TempProgramFolder& folder) {
    orv::ui::AppOptions o;
    o.home = folder.path();
    return o;
}

std::string file_menu_caption(const orv::ui::Application& app) {
    return app.main_form()->menuBar()->actions().value(0)->text().toStdString();
}

// Found by object name, so this follows the action wherever the menus place it.
std::string home_caption(const orv::ui::Application& app) {
    return app.main_form()->findChild<QAction*>(QStringLiteral("HelpOnWeb1"))->text().toStdString();
}

// Each test skips unless both the setup files and the built module exist, so a missing build input
// never shows as a failure.
class Language : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder_.ok()) GTEST_SKIP() << "ORV_PROGRAM_DIR has no setup files";
        module_ = built_module();
        if (!module_) GTEST_SKIP() << "ORV_PROGRAM_DIR has no ORV_5800.chs";
        // Captured messages are shared across tests; clearing them lets later tests count only
        // their own.
        orv::test::captured_messages().clear();
    }
    // Overwrites, so cases that reuse a name in the same folder get a fresh copy.
    void place_module(const char* name) const { fs::copy_file(*module_, folder_.path() / name, fs::copy_options::overwrite_existing); }
    // Removes both module names (std::filesystem::remove does not throw for an absent file), so a
    // case without a module really starts with none.
    void remove_modules() const {
        for (const char* name : {"ORV_5800.chs", "ORV_5800.ch"}) fs::remove(folder_.path() / name);
    }

    // Named after the running test, so tests never share a program folder.
    TempProgramFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::optional<fs::path> module_;
};

TEST_F(Language, StartUpTakesTheModuleOfTheStoredCode) {
    // In this order, so an English start after a Chinese one shows that the module left the
    // application with its program.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* module; // nullptr: none in the program folder
        bool chinese_texts;
        bool chinese_home;
    } cases[] = {
        {"Chinese", {1, 0, 1}, "ORV_5800.chs", true, true},
        {"English with the module present", {0, 0, 1}, "ORV_5800.chs", false, false},
        {"nothing selected when saved", {0xff, 0xff, 1}, "ORV_5800.chs", false, false},
        {"Chinese, two-letter module", {1, 0, 0}, "ORV_5800.ch", true, true},
        {"Chinese without a module", {1, 0, 1}, nullptr, false, true},
    };
    // Cases share one folder and run in order; remove_modules runs first so a module placed by an
    // earlier case cannot leak into a later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        remove_modules();
        if (c.module) place_module(c.module);
        write_bytes(folder_.setup_file("language.vit"), c.file);
        // Each case builds a fresh Application, so the language is chosen again from the file just
        // written.
        orv::ui::Application app(options_for(folder_));
        // create() returns an empty optional on success; any value means start-up failed.
        ASSERT_FALSE(app.create().has_value());
        EXPECT_EQ(file_menu_caption(app), c.chinese_texts ? kChineseFile : "&File");
        EXPECT_EQ(home_caption(app), c.chinese_home ? kChineseHome : "Talvor Home &Page");
        // Windows built after the main window, and a text that comes from the engine.
        EXPECT_EQ(app.window(QStringLiteral("THelp_lanuage_form"))->windowTitle().toStdString(),
                  c.chinese_texts ? "\u8bed\u8a00\u9009\u9879" : "Language Option");
        // The AUTO key's caption comes from the engine, so this checks translation where the
        // window shows an engine text.
        EXPECT_EQ(app.main_form()->findChild<QPushButton*>(QStringLiteral("sp_control1"))->text().toStdString(),
                  c.chinese_texts ? "AUTO(&A)" : "&AUTO");
        EXPECT_EQ(app.main_form()->findChild<QAction*>(QStringLiteral("Autoset1"))->text().toStdString(),
                  c.chinese_texts ? "\u81ea\u52a8\u8bbe\u7f6e(&U)" : "A&utoset");
        // Window texts only: number and date formats keep the system's locale.
        EXPECT_EQ(QLocale().name().toStdString(), QLocale::system().name().toStdString());
    }
}

TEST_F(Language, MessagesAreShownInTheInterfaceLanguage) {
    place_module("ORV_5800.chs");
    write_bytes(folder_.setup_file("language.vit"), {1, 0, 1});
    orv::ui::Application app(options_for(folder_));
    ASSERT_FALSE(app.create().has_value());
    // show_message is captured by the test environment, so the translated text and caption can be
    // compared without a dialog appearing.
    app.main_form()->show_message(orv::kSetupOpenErrorMessage, orv::kSetupErrorCaption);
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    EXPECT_EQ(orv::test::captured_messages()[0].text, "\u65e0\u6cd5\u6253\u5f00\u8bbe\u7f6e\u6587\u4ef6\uff01");
    EXPECT_EQ(orv::test::captured_messages()[0].caption, "\u6253\u5f00\u9519\u8bef");
}

// The engine's texts reach lupdate only through ui/shared/core_texts.cpp; a constant changed in
// core/ without its listing would silently lose its translation.
TEST_F(Language, EveryEngineTextTheWindowsShowHasATranslation) {
    // Owner of the installed translator; it is found again below as the owner's child.
    QObject owner;
    // Installs code 1 from the folder holding the built module; a null result means no module
    // could be loaded.
    ASSERT_NE(orv::ui::install_interface_language(1, module_->parent_path(), &owner), nullptr);
    std::vector<std::string_view> texts = {
        orv::kSetupOpenErrorMessage, orv::kSetupOtherErrorMessage, orv::kSetupErrorCaption,
        orv::calibration::kNoCalibrationMessage, orv::calibration::kFactoryRecoveryMessage,
        orv::calibration::kFactoryRecoveryCaption, orv::kMeterInvalidInput, orv::kSearchText,
        orv::kEnterDemoButton, orv::files::kDatFileRejected, orv::files::kModeFileRejected, orv::kLogicFileRejected,
        orv::recorder::kNotARecorderSet,
    };
    // Adds every run-button caption, indices 0 to kRunButtons - 1, since these reach the windows
    // as engine texts too.
    for (int i = 0; i < orv::kRunButtons; ++i) texts.push_back(orv::run_button_caption(i));
    const auto* translator = owner.findChild<QTranslator*>();
    ASSERT_NE(translator, nullptr);
    for (std::string_view t : texts) {
        const std::string source(t);
        // An empty translation means the text has no entry under the core-text context; the
        // failing source text is printed.
        EXPECT_FALSE(translator->translate(orv::ui::kCoreTextContext, source.c_str()).isEmpty()) << source;
    }
    // The window's own text beside them, with the manual's path put in.
    EXPECT_FALSE(translator->translate("orv::ui::TMainForm", "No program to show the user manual. It is here:\n%1")
                     .isEmpty());
    // The English texts stay byte-identical once the module is gone.
    delete translator;
    // With the translator deleted, Qt drops it from the application, so core_text falls back to
    // the source, checked byte for byte including the "\r\n".
    EXPECT_EQ(orv::ui::core_text(orv::calibration::kNoCalibrationMessage).toStdString(),
              "No Calibration Data About This Device.\r\nThis Oscilloscope Need To Be Auto-Calibrated.");
}

TEST(LanguageModule, LookupTriesTheThreeLetterThenTheTwoLetterName) {
    // The process id keeps parallel test runs from sharing this folder.
    const fs::path dir = fs::temp_directory_path() / ("orv_test_ui_module_lookup_" + std::to_string(::getpid()));
    const struct {
        int language;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        const char* expected; // nullptr: none
    } cases[] = {
        {1, {"ORV_5800.chs", "ORV_5800.ch"}, {}, "ORV_5800.chs"},
        {1, {"ORV_5800.ch"}, {}, "ORV_5800.ch"},
        {1, {"ORV_5800.ch"}, {"ORV_5800.chs"}, "ORV_5800.ch"}, // only files count
        {1, {"ORV_5800.enu", "ORV_5800.c"}, {}, nullptr},
        {0, {"ORV_5800.chs", "ORV_5800.en"}, {}, "ORV_5800.en"},
        {0, {"ORV_5800.enu", "ORV_5800.en"}, {}, "ORV_5800.enu"},
        {-1, {"ORV_5800.enu"}, {}, "ORV_5800.enu"},
        {7, {"ORV_5800.chs"}, {}, nullptr}, // any code but 1 is English
    };
    // Every case starts from an empty folder so files from the previous case cannot be found.
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Each file holds a single byte; only which name the lookup returns is checked.
        for (const char* f : c.files) write_bytes(dir / f, {0});
        // A directory carrying a module's name must be passed over, as the third case shows: code
        // 1 with a folder ORV_5800.chs and a file ORV_5800.ch yields the .ch file.
        for (const char* f : c.folders) fs::create_directories(dir / f);
        // The abbreviation decides the names tried: for code 1, ORV_5800.chs then ORV_5800.ch; for
        // 0, -1 or 7, ORV_5800.enu then ORV_5800.en.
        const auto found = orv::ui::find_language_module(dir, orv::ui::kModuleProgramName,
                                                         orv::ui::language_abbreviation(c.language));
        EXPECT_EQ(found ? found->filename().string() : std::string("(none)"), c.expected ? c.expected : "(none)")
            << "language " << c.language << ", first file " << c.files.front();
    }
    // Removes the scratch folder after the last case.
    fs::remove_all(dir);
}

// The language window, as the menu item opens it; `act` runs while it is shown.
void with_language_window(orv::ui::Application& app, const std::function<void(orv::ui::THelp_lanuage_form&)>& act) {
    // The window exists from start-up under this object name; the cast yields null if it has
    // another type.
    auto* form = qobject_cast<orv::ui::THelp_lanuage_form*>(app.window(QStringLiteral("THelp_lanuage_form")));
    ASSERT_NE(form, nullptr);
    bool acted = false;
    // A zero-delay timer fires only once the event loop runs, and trigger() below opens the window
    // modally, so `act` runs inside that modal loop while the window is shown.
    QTimer::singleShot(0, form, [&] {
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), form);
        act(*form);
        acted = true;
        // A check that left the window open must not hang the test.
        if (form->isVisible()) form->reject();
    });
    // Returns only after the window closes, which is why the timer must act and close it first.
    app.main_form()->findChild<QAction*>(QStringLiteral("HelpLanguage1"))->trigger();
    // Fails if the timer never fired, that is, if the window was never opened modally.
    EXPECT_TRUE(acted);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Language, SaveStoresTheChoiceAndTheWindowsFollowAtTheNextStart) {
    place_module("ORV_5800.chs");
    write_bytes(folder_.setup_file("language.vit"), {0, 0, 1});
    {
        orv::ui::Application app(options_for(folder_));
        ASSERT_FALSE(app.create().has_value());
        orv::ScopeContext& ctx = app.main_form()->context();
        // Button1 saves and Button2 cancels.
        with_language_window(app, [](orv::ui::THelp_lanuage_form& f) {
            EXPECT_EQ(f.windowTitle().toStdString(), "Language Option");
            EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
            EXPECT_TRUE(f.CheckBox5->isChecked());
            f.ComboBox1->setCurrentIndex(1);
            f.CheckBox5->setChecked(false);
            f.Button1->click();
        });
        // Code 1 with CheckBox5 cleared is stored as {1, 0, 0}.
        EXPECT_EQ(read_bytes(folder_.setup_file("language.vit")), (std::vector<uint8_t>{1, 0, 0}));
        // The code is in force at once (the manual follows it); the knobs keep their start-up look.
        EXPECT_EQ(ctx.language, 1);
        EXPECT_EQ(ctx.language_option, 0);
        // The 3D button style keeps its start-up value until the restart below reads 0.
        EXPECT_EQ(ctx.button_3d_style, 1);
        EXPECT_EQ(file_menu_caption(app), "&File");
        EXPECT_EQ(home_caption(app), "Talvor Home &Page");

        // Cancel: nothing changes, though the window showed the new code.
        with_language_window(app, [](orv::ui::THelp_lanuage_form& f) {
            EXPECT_EQ(f.ComboBox1->currentIndex(), 1);
            EXPECT_FALSE(f.CheckBox5->isChecked());
            f.ComboBox1->setCurrentIndex(0);
            f.CheckBox5->setChecked(true);
            f.Button2->click();
        });
        EXPECT_EQ(read_bytes(folder_.setup_file("language.vit")), (std::vector<uint8_t>{1, 0, 0}));
        EXPECT_EQ(ctx.language, 1);
        EXPECT_EQ(ctx.language_option, 0);
        // Neither saving nor cancelling may show a message.
        EXPECT_TRUE(orv::test::captured_messages().empty());
    }
    // A new Application reads the saved file, so the Chinese captions and the flat button style
    // now apply.
    orv::ui::Application restarted(options_for(folder_));
    ASSERT_FALSE(restarted.create().has_value());
    EXPECT_EQ(file_menu_caption(restarted), kChineseFile);
    EXPECT_EQ(home_caption(restarted), kChineseHome);
    EXPECT_EQ(restarted.main_form()->context().button_3d_style, 0);
}

TEST_F(Language, FailedSaveKeepsTheFileAndTheProgramsValues) {
    write_bytes(folder_.setup_file("language.vit"), {0, 0, 1});
    orv::ui::Application app(options_for(folder_));
    ASSERT_FALSE(app.create().has_value());
    // The temporary file cannot be made.
    fs::create_directories(folder_.setup_file("language.vit.tmp") / "x");
    with_language_window(app, [](orv::ui::THelp_lanuage_form& f) {
        f.ComboBox1->setCurrentIndex(1);
        f.Button1->click();
        // Still open: the user may cancel or try again.
        EXPECT_TRUE(f.isVisible());
    });
    // After the failed save the file still holds its old bytes, and the context keeps code 0 and
    // option 1.
    EXPECT_EQ(read_bytes(folder_.setup_file("language.vit")), (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(app.main_form()->context().language, 0);
    EXPECT_EQ(app.main_form()->context().language_option, 1);
    // Exactly one error message is shown for the failed save.
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    EXPECT_EQ(orv::test::captured_messages()[0].text, "Can't Operate Setup Files.");
}

} // namespace
