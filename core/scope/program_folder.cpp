// SPDX-License-Identifier: MIT
#include "core/scope/program_folder.h"

#include "core/scope/setup_files.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace fs = std::filesystem;

// An enum value outside these cases falls through to the return below and gets "user_data".
std::string_view user_folder_name(UserFolder folder) {
    switch (folder) {
    case UserFolder::Data: return "user_data";
    case UserFolder::Mode: return "user_mode";
    case UserFolder::Recorder: return "user_recorder";
    case UserFolder::Excel: return "user_excel";
    case UserFolder::Jpg: return "user_jpg";
    case UserFolder::LogicData: return "logic_data";
    }
    return "user_data";
}

// The path comes from the Linux /proc/self/exe link. The result is an empty path when the link
// cannot be read.
fs::path executable_folder() {
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

// The permission class is chosen the way the kernel chooses it: owner bits if the effective uid
// owns the folder, else group bits on a group match, else the bits for others.
bool folder_writable(const fs::path& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const uid_t uid = ::geteuid();
    mode_t bit = S_IWOTH;
    if (st.st_uid == uid) bit = S_IWUSR;
    else if (st.st_gid == ::getegid() || (uid != 0 && ::group_member(st.st_gid))) bit = S_IWGRP;
    if ((st.st_mode & bit) == 0) return false;
    // access checks the real uid and gid, and it also needs search permission (X_OK).
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

fs::path per_user_program_folder() {
    // XDG_DATA_HOME is used only when it is an absolute path. Otherwise HOME is used, then the
    // passwd entry, and an empty path results if none of them gives a home.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return fs::path(data) / "ORV_5800";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !*home) return {};
    return fs::path(home) / ".local" / "share" / "ORV_5800";
}

// Each regular file in from is copied into to. The three factory files always overwrite, and other
// files are copied only when absent, so a user's own files are kept.
bool seed_setup_folder(const fs::path& from, const fs::path& to) {
    static constexpr std::array kFactoryFiles{kDefaultPrefsFile, kFactoryCalFile, kFactoryConstantFile};
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec || !fs::is_directory(to, ec)) return false;
    bool ok = true;
    // When from cannot be listed, ec is set, the loop does not run, and the result is false.
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const auto name = entry.path().filename();
        bool factory = false;
        for (auto f : kFactoryFiles) factory = factory || name == f;
        const auto target = to / name;
        if (!factory && fs::exists(target, ec)) continue;
        // Through the atomic writer: a start that dies half way never leaves a short file.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A read error other than end of file counts as a failure, and that file is not written.
        // The loop goes on with the next file.
        if (!in.good() && !in.eof()) ok = false;
        else if (!write_raw_file_atomic(target, std::as_bytes(std::span(bytes)))) ok = false;
    }
    // An error left in ec by the listing or the last check also fails the result.
    return ok && !ec;
}

// The priority order is an explicit home first, then the executable's folder when it and any setup
// folder are writable, then a per-user folder seeded from the installation's setup folder.
ProgramFolder choose_program_folder(const std::optional<fs::path>& home, const fs::path& exe_folder,
                                    const fs::path& per_user_folder) {
    if (home && !home->empty()) {
        std::error_code ec;
        auto absolute = fs::absolute(*home, ec);
        // A relative home is made absolute. If that fails, it is used as given.
        return ProgramFolder(ec ? *home : absolute);
    }
    std::error_code ec;
    const fs::path setup = exe_folder / "setup";
    const bool writable = folder_writable(exe_folder) && (!fs::exists(setup, ec) || folder_writable(setup));
    // The executable's folder is also used, even when read-only, when no per-user folder can be
    // named.
    if (writable || per_user_folder.empty()) return ProgramFolder(exe_folder);
    if (!seed_setup_folder(setup, per_user_folder / "setup")) {
        // A per-user folder that already holds every file still serves; one that cannot be made
        // at all leaves the installation as it is.
        if (!fs::is_directory(per_user_folder / "setup", ec)) return ProgramFolder(exe_folder);
    }
    // The per-user folder is returned together with the executable's folder.
    return ProgramFolder(per_user_folder, exe_folder);
}

ProgramFolder ProgramFolder::resolve(const std::optional<fs::path>& home) {
    // An explicit home skips looking up the executable and per-user paths.
    if (home && !home->empty()) return choose_program_folder(home, {}, {});
    return choose_program_folder(std::nullopt, executable_folder(), per_user_program_folder());
}

// The folder is created with its parents. The result is nullopt when it cannot be made or is not a
// directory.
std::optional<fs::path> ProgramFolder::ensure_user_folder(UserFolder folder) const {
    auto dir = user_folder(folder);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) return std::nullopt;
    return dir;
}

} // namespace orv
