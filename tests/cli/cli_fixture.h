// SPDX-License-Identifier: MIT
// The fixture of the tests that run the built orv5800-cli: the program from ORV_PROGRAM_DIR (the
// test is skipped without it), a scratch folder per test holding a program folder "home" with the
// shipped setup/ copied in (unless the test wants an empty one), removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orv::test {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The exit code of a std::system / pclose status; -1 when the program did not exit normally.
inline int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

class CliFixture : public ::testing::Test {
protected:
    explicit CliFixture(bool with_setup = true) : with_setup_(with_setup) {}

    void SetUp() override {
        const char* dir = std::getenv("ORV_PROGRAM_DIR");
        if (!dir) GTEST_SKIP() << "ORV_PROGRAM_DIR not set";
        program_dir_ = dir;
        exe_ = program_dir_ / "orv5800-cli";
        if (!fs::exists(exe_)) GTEST_SKIP() << "orv5800-cli not built";
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        tmp_ = fs::temp_directory_path() / ("orv_" + std::string(test->test_suite_name()) + "_" + test->name());
        fs::remove_all(tmp_);
        fs::create_directories(home());
        if (with_setup_) fs::copy(program_dir_ / "setup", home() / "setup", fs::copy_options::recursive);
    }
    void TearDown() override {
        if (!tmp_.empty()) fs::remove_all(tmp_);
    }

    fs::path home() const { return tmp_ / "home"; }
    // The start of a command line running the CLI on the scratch program folder.
    std::string cli_command() const { return "'" + exe_.string() + "' --home '" + home().string() + "' "; }

    fs::path program_dir_, exe_, tmp_;

private:
    bool with_setup_;
};

} // namespace orv::test
