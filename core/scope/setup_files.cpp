// SPDX-License-Identifier: MIT
#include "core/scope/setup_files.h"

#include "core/files/settings_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace orv {
namespace {

// Lets unique_ptr close the file on each return path of read_raw_file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads up to `size` bytes of the target's object representation straight from setup/name. A
// shorter file leaves the rest of the target as it was. On failure, returns the status together
// with the file path.
template <class T>
SetupLoadResult read_setup(const ScopeContext& ctx, std::string_view name, T& target, std::size_t size = sizeof(T)) {
    const auto file = ctx.program_folder.setup_file(name);
    const auto r = read_raw_file(file, std::as_writable_bytes(std::span<T, 1>(&target, 1)).first(size));
    if (r.status != SetupStatus::Ok) return {r.status, file};
    return {};
}

} // namespace

// Ok also when the file is shorter than dst, with the count in bytes. read_setting_file treats a
// count equal to the buffer size as too long.
RawRead read_raw_file(const std::filesystem::path& file, std::span<std::byte> dst) {
    FilePtr f(std::fopen(file.c_str(), "rb"));
    if (!f) return {SetupStatus::CannotOpen, 0};
    const std::size_t n = std::fread(dst.data(), 1, dst.size(), f.get());
    if (std::ferror(f.get())) return {SetupStatus::OtherError, n};
    return {SetupStatus::Ok, n};
}

// Writes to name.tmp, flushes and closes it, then renames it over the target, so the target holds
// either the old or the new content in full. Any failure removes the temporary file and returns
// false. A directory-creation error is ignored and shows up as the fopen failure.
bool write_raw_file_atomic(const std::filesystem::path& file, std::span<const std::byte> bytes) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    auto tmp = file;
    tmp += ".tmp";
    std::FILE* raw = std::fopen(tmp.c_str(), "wb");
    if (!raw) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size();
    const bool flushed = std::fflush(raw) == 0;
    const bool closed = std::fclose(raw) == 0;
    if (!(written && flushed && closed)) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// The buffer is filled with the current values first, so a short file changes only the bytes it
// holds. Layout: two bytes of language in native byte order, then the option byte. A language
// outside 0..1 becomes 0.
SetupLoadResult read_language_file(ScopeContext& ctx) {
    const auto file = ctx.program_folder.setup_file(kLanguageFile);
    // A two-byte file keeps the option byte the program already had.
    std::byte bytes[kLanguageFileSize]{};
    std::memcpy(bytes, &ctx.language, 2);
    bytes[2] = static_cast<std::byte>(ctx.language_option);
    const auto r = read_raw_file(file, bytes);
    if (r.status != SetupStatus::Ok) return {r.status, file};
    std::memcpy(&ctx.language, bytes, 2);
    ctx.language_option = static_cast<uint8_t>(bytes[2]);
    ctx.button_3d_style = ctx.language_option;
    if (ctx.language < 0 || ctx.language > 1) ctx.language = 0;
    return {};
}

bool save_language_file(const ScopeContext& ctx) {
    std::byte bytes[kLanguageFileSize]{};
    std::memcpy(bytes, &ctx.language, 2);
    bytes[2] = static_cast<std::byte>(ctx.language_option);
    return write_raw_file_atomic(ctx.program_folder.setup_file(kLanguageFile), bytes);
}

// Reads in a fixed order and stops at the first failure. Records already read stay loaded, and
// repair and recompute_scale are skipped. The language file is read here only into the two-byte
// language field.
SetupLoadResult load_setup_files(ScopeContext& ctx) {
    SetupLoadResult r;
    if (!(r = read_setup(ctx, kLanguageFile, ctx.language)).ok()) return r;
    if (!(r = read_setup(ctx, kUserAdjustFile, ctx.user_gain_adjust)).ok()) return r;
    if (!(r = read_setup(ctx, kCalConstantFile, ctx.cal_constant)).ok()) return r;
    if (!(r = read_setup(ctx, kUserPrefsFile, ctx.user_prefs)).ok()) return r;
    if (!(r = read_setup(ctx, kDefaultPrefsFile, ctx.default_prefs)).ok()) return r;
    if (!(r = read_setup(ctx, kUserCalFile, ctx.offset_table)).ok()) return r;
    if (!(r = read_setup(ctx, kFactoryCalFile, ctx.factory_offset_table)).ok()) return r;
    if (!(r = read_setup(ctx, kLogicPrefsFile, ctx.logic_settings)).ok()) return r;
    repair_setup_values(ctx);
    recompute_scale(ctx);
    return {};
}

// The negated range test also catches a NaN gain. The cal constant is checked after the gain is
// repaired, since cal_constant_usable divides by their product.
void repair_setup_values(ScopeContext& ctx) {
    if (ctx.language < 0 || ctx.language > 1) ctx.language = 0;
    if (!(ctx.user_gain_adjust >= 0.8 && ctx.user_gain_adjust <= 1.2)) ctx.user_gain_adjust = 1.0;
    if (!cal_constant_usable(ctx.cal_constant, ctx.user_gain_adjust)) ctx.cal_constant = 1.0;
    files::repair_prefs(ctx.user_prefs);
    files::repair_prefs(ctx.default_prefs);
}

// Writes both files even when the first fails; true only when both succeed.
bool save_user_prefs(ScopeContext& ctx) {
    const bool prefs = write_record(ctx.program_folder.setup_file(kUserPrefsFile), ctx.user_prefs);
    const bool logic = write_record(ctx.program_folder.setup_file(kLogicPrefsFile), ctx.logic_settings);
    return prefs && logic;
}

} // namespace orv
