// SPDX-License-Identifier: MIT
// The program folder of an installed copy: which folder a start uses and how the per-user folder
// is seeded. Tests may run as root, where a folder without write bits can still be written; the
// choice follows the bits, so a read-only installation made here means the same for root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/scope/program_folder.h"
#include "core/scope/setup_files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a missing file yields an empty string.
std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void write_text(const fs::path& file, const std::string& text) {
    // The temporary stream flushes and closes at the end of the statement, so the text is on disk
    // before the next line runs.
    std::ofstream(file, std::ios::binary) << text;
}

// An installation (the executable's folder with setup/ and images/) and a home for per-user data.
class Installation : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder, named after the test. make_read_write comes before
        // remove_all because a folder left without write bits could not be emptied.
        base_ = fs::temp_directory_path() /
                ("orv_install_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        make_read_write();
        fs::remove_all(base_);
        fs::create_directories(install() / "setup");
        fs::create_directories(install() / "images");
        write_text(setup(kDefaultPrefsFile), "factory prefs v2");
        write_text(setup(kFactoryCalFile), "factory table v2");
        write_text(setup(kFactoryConstantFile), "factory constant v2");
        write_text(setup(kUserPrefsFile), "shipped user prefs");
        write_text(setup(kLanguageFile), "en");
        // A calibration file outside the named setup files shows that seeding copies what setup/
        // holds, not only the known names.
        write_text(setup("cal_RT0001.vit"), "shipped calibration");
    }
    void TearDown() override {
        make_read_write();
        fs::remove_all(base_);
    }

    // The installation and the per-user folder both live under base_, so TearDown removes
    // everything a test made.
    fs::path install() const { return base_ / "lib" / "orv5800"; }
    fs::path setup(std::string_view name) const { return install() / "setup" / name; }
    fs::path user() const { return base_ / "home" / ".local" / "share" / "ORV_5800"; }

    // Write bits are removed for owner, group and others on setup/ and on the installation folder.
    // choose_program_folder decides by these bits through folder_writable, so the test holds even
    // when run as root.
    void make_read_only() {
        fs::permissions(install() / "setup", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        fs::permissions(install(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    void make_read_write() {
        // Errors are ignored because on the first SetUp neither folder exists yet.
        std::error_code ec;
        for (const auto& dir : {install(), install() / "setup"})
            fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add, ec);
    }

    fs::path base_;
};

TEST_F(Installation, WritableFolderIsItsOwnProgramFolder) {
    // With no home option and a writable installation, the installation is the root and the
    // per-user folder is never made.
    const ProgramFolder folder = choose_program_folder(std::nullopt, install(), user());
    EXPECT_EQ(folder.root(), install());
    EXPECT_EQ(folder.images_dir(), install() / "images");
    EXPECT_FALSE(fs::exists(user()));
}

TEST_F(Installation, ReadOnlyInstallationUsesASeededPerUserFolder) {
    make_read_only();
    ASSERT_FALSE(folder_writable(install()));

    const ProgramFolder folder = choose_program_folder(std::nullopt, install(), user());
    EXPECT_EQ(folder.root(), user());
    EXPECT_EQ(folder.setup_file(kUserPrefsFile), user() / "setup" / kUserPrefsFile);
    // Even when the root moves to the per-user folder, images are still read from the
    // installation, and install_root keeps its path.
    EXPECT_EQ(folder.images_dir(), install() / "images");
    EXPECT_EQ(folder.install_root(), install());
    EXPECT_EQ(read_text(user() / "setup" / kUserPrefsFile), "shipped user prefs");
    EXPECT_EQ(read_text(user() / "setup" / "cal_RT0001.vit"), "shipped calibration");
    // ensure_user_folder makes the named subfolder under the root and returns its path.
    EXPECT_EQ(folder.ensure_user_folder(UserFolder::Recorder), user() / "user_recorder");
}

// A newer installation brings new factory files; what the user saved stays.
TEST_F(Installation, LaterStartsRefreshFactoryFilesAndKeepTheUsersOwn) {
    make_read_only();
    // The first start seeds the per-user folder. Then the user's prefs change, the factory table
    // goes stale and the language file is lost.
    choose_program_folder(std::nullopt, install(), user());
    write_text(user() / "setup" / kUserPrefsFile, "the user's prefs");
    write_text(user() / "setup" / kFactoryCalFile, "stale factory table");
    fs::remove(user() / "setup" / kLanguageFile);

    make_read_write();
    // The installation then brings a new factory table and new shipped user prefs, with write bits
    // restored only long enough to write them.
    write_text(setup(kFactoryCalFile), "factory table v3");
    write_text(setup(kUserPrefsFile), "shipped user prefs v3");
    make_read_only();
    const ProgramFolder folder = choose_program_folder(std::nullopt, install(), user());

    EXPECT_EQ(folder.root(), user());
    // The user's own prefs are kept over the shipped v3 copy, while the factory table is refreshed
    // and the missing language file is seeded again.
    EXPECT_EQ(read_text(user() / "setup" / kUserPrefsFile), "the user's prefs");
    EXPECT_EQ(read_text(user() / "setup" / kFactoryCalFile), "factory table v3");
    EXPECT_EQ(read_text(user() / "setup" / kLanguageFile), "en");
}

TEST_F(Installation, HomeOptionWinsOverEverything) {
    make_read_only();
    const fs::path home = base_ / "elsewhere";
    // An explicit home is used even over a read-only installation. Images then come from the home
    // as well, and no per-user folder is made.
    const ProgramFolder folder = choose_program_folder(home, install(), user());
    EXPECT_EQ(folder.root(), home);
    EXPECT_EQ(folder.images_dir(), home / "images");
    EXPECT_FALSE(fs::exists(user()));
}

// No per-user folder can be made (its place is a file): the installation serves as it is.
TEST_F(Installation, UnusablePerUserFolderKeepsTheInstallation) {
    make_read_only();
    fs::create_directories(user().parent_path());
    // A file stands where the per-user folder would go, so the folder cannot be made.
    write_text(user(), "not a folder");
    EXPECT_EQ(choose_program_folder(std::nullopt, install(), user()).root(), install());
}

TEST(PerUserProgramFolder, FollowsXdgDataHomeThenHome) {
    const char* old_data = std::getenv("XDG_DATA_HOME");
    const char* old_home = std::getenv("HOME");
    // Both variables are saved as strings, because the pointers from getenv may not stay valid
    // after setenv.
    const std::string saved_data = old_data ? old_data : "", saved_home = old_home ? old_home : "";

    ::setenv("XDG_DATA_HOME", "/data/alice", 1);
    ::setenv("HOME", "/home/alice", 1);
    // An absolute XDG_DATA_HOME is used directly. Otherwise the folder is HOME/.local/share,
    // whether the variable is relative or unset.
    EXPECT_EQ(per_user_program_folder(), fs::path("/data/alice/ORV_5800"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1); // only absolute paths count
    EXPECT_EQ(per_user_program_folder(), fs::path("/home/alice/.local/share/ORV_5800"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(per_user_program_folder(), fs::path("/home/alice/.local/share/ORV_5800"));

    // XDG_DATA_HOME was unset above, so it only needs setting again if it existed before. HOME is
    // always put back to its earlier state.
    if (old_data) ::setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
    if (old_home) ::setenv("HOME", saved_home.c_str(), 1);
    else ::unsetenv("HOME");
}

} // namespace
} // namespace orv
