// SPDX-License-Identifier: MIT
#include "ui_test_environment.h"

#include "ui/shared/message_forms.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace orv::test {
namespace fs = std::filesystem;

namespace {

// Registered as a global test environment, it creates the one QApplication before any test runs
// and destroys it after all of them.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A developer may ask for a real display with QT_QPA_PLATFORM=xcb.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("ORBLINK_DEVICE_DIR", empty_device_dir().c_str(), 1);
        // Static because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        // Messages are recorded as text and caption in captured_messages, where tests can read
        // them.
        orv::ui::set_message_sink([](std::string_view text, std::string_view caption) {
            captured_messages().push_back({std::string(text), std::string(caption)});
        });
    }
    void TearDown() override {
        orv::ui::set_message_sink({});
        app_.reset();
        fs::remove_all(empty_device_dir());
    }

private:
    std::unique_ptr<QApplication> app_;
};

// gtest takes ownership of the environment; registering it during static initialisation sets it up
// before the first test.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

std::vector<CapturedMessage>& captured_messages() {
    static std::vector<CapturedMessage> messages;
    return messages;
}

const fs::path& empty_device_dir() {
    static const fs::path dir = [] {
        // The process id in the name keeps concurrent test processes out of each other's folders.
        fs::path d = fs::temp_directory_path() / ("orv_test_ui_devices_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

TempProgramFolder::TempProgramFolder(const std::string& name) {
    root_ = fs::temp_directory_path() / ("orv_test_ui_" + std::to_string(::getpid()) + "_" + name);
    // Cleared first so files from an earlier run with the same name do not carry over.
    fs::remove_all(root_);
    fs::create_directories(root_);
    const char* built = std::getenv("ORV_PROGRAM_DIR");
    // ok_ stays false unless ORV_PROGRAM_DIR holds setup/usp.vit; tests skip in that case, and the
    // images folder is copied only if present.
    if (!built || !fs::exists(fs::path(built) / "setup" / "usp.vit")) return;
    fs::copy(fs::path(built) / "setup", root_ / "setup", fs::copy_options::recursive);
    if (fs::exists(fs::path(built) / "images"))
        fs::copy(fs::path(built) / "images", root_ / "images", fs::copy_options::recursive);
    ok_ = true;
}

TempProgramFolder::~TempProgramFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ec);
}

} // namespace orv::test
