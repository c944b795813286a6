// SPDX-License-Identifier: MIT
// The program folder: the executable's folder, or the one given with --home. "setup/" below it
// is read and written alike, so a copy started from another working folder still finds and keeps
// its settings.
//
// An installed copy lives in a folder its users cannot write. It then keeps setup/ and the user
// folders in a per-user program folder ($XDG_DATA_HOME/ORV_5800) seeded from the installed
// setup/, and reads images/ and the language modules from the installation.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace orv {

enum class UserFolder { Data, Mode, Recorder, Excel, Jpg, LogicData };

std::string_view user_folder_name(UserFolder folder); // "user_data", ..., "logic_data"

// The folder of the running executable (from /proc/self/exe); empty when it cannot be found.
std::filesystem::path executable_folder();

class ProgramFolder {
public:
    ProgramFolder() = default;
    explicit ProgramFolder(std::filesystem::path root) : root_(root), install_root_(std::move(root)) {}
    ProgramFolder(std::filesystem::path root, std::filesystem::path install_root)
        : root_(std::move(root)), install_root_(std::move(install_root)) {}

    // `home` when given (--home DIR); else the executable's folder when this user may write it;
    // else the per-user folder, seeded from the executable's folder (see choose_program_folder).
    static ProgramFolder resolve(const std::optional<std::filesystem::path>& home = std::nullopt);

    // Where setup/ and the user folders are.
    const std::filesystem::path& root() const { return root_; }
    // Where the shipped read-only files are (images/, language modules); root() unless installed.
    const std::filesystem::path& install_root() const { return install_root_; }
    std::filesystem::path setup_dir() const { return root_ / "setup"; }
    std::filesystem::path setup_file(std::string_view name) const { return setup_dir() / name; }
    std::filesystem::path images_dir() const { return install_root_ / "images"; }
    std::filesystem::path user_folder(UserFolder folder) const { return root_ / user_folder_name(folder); }

    // The user folder, created on first use. nullopt when it cannot be created.
    std::optional<std::filesystem::path> ensure_user_folder(UserFolder folder) const;

private:
    std::filesystem::path root_;
    std::filesystem::path install_root_;
};

// Whether this process may create files in `dir` by its permission bits (owner, group, other, as
// they apply to the effective user) and by the file system (read-only mounts, ACLs). The bits
// count for root too: an installation whose folders carry no write bit is read-only for everyone.
bool folder_writable(const std::filesystem::path& dir);

// $XDG_DATA_HOME/ORV_5800, else $HOME/.local/share/ORV_5800; empty when neither is known.
std::filesystem::path per_user_program_folder();

// Copies the installed setup files into `to`: the factory files every time (they follow the
// installed version), every other file only when missing (those are the user's). False when
// `to` cannot be created or a missing file cannot be copied.
bool seed_setup_folder(const std::filesystem::path& from, const std::filesystem::path& to);

// The decision behind resolve(), with its inputs explicit. An executable folder counts as
// writable when both it and its setup/ are; otherwise the per-user folder is seeded and used,
// unless it cannot be made, when the executable's folder is kept (reads work; writes report
// their own errors).
ProgramFolder choose_program_folder(const std::optional<std::filesystem::path>& home,
                                    const std::filesystem::path& exe_folder,
                                    const std::filesystem::path& per_user_folder);

} // namespace orv
