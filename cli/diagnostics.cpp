// SPDX-License-Identifier: MIT
#include "cli/diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/command.h"

namespace orv::cli {

int fail(std::string_view verb, std::string_view message, int code) {
    // %.*s takes the length from the string_view, which need not end in a null character.
    std::fprintf(stderr, "orv5800-cli %.*s: %.*s\n", static_cast<int>(verb.size()), verb.data(),
                 static_cast<int>(message.size()), message.data());
    return code;
}

// The error line comes before the usage text, and both go to stderr.
int usage_error(std::string_view verb, std::string_view message) {
    fail(verb, message, kExitUsage);
    const std::string usage = command_usage(verb);
    std::fputs(usage.c_str(), stderr);
    return kExitUsage;
}

bool input_file_ok(std::string_view verb, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload does not throw; a path whose status cannot be read counts as
    // missing.
    const fs::file_status st = fs::status(path, ec);
    std::string why;
    if (!fs::exists(st)) {
        why = "no such file";
    } else if (fs::is_directory(st)) {
        why = "is a folder, not a file";
    } else {
        // errno is cleared before opening, so that strerror describes this open; when it stays 0
        // the text is "open failed".
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        if (in) return true;
        why = std::string("cannot be read (") + (errno ? std::strerror(errno) : "open failed") + ")";
    }
    file_error(verb, path, why);
    return false;
}

int file_error(std::string_view verb, const std::string& path, std::string_view why) {
    return fail(verb, path + ": " + std::string(why));
}

} // namespace orv::cli
