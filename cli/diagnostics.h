// SPDX-License-Identifier: MIT
// How every subcommand reports a problem: one line on stderr that starts with
// "orv5800-cli VERB:", and the exit code that says what kind of problem it was.
#pragma once

#include <string>
#include <string_view>

namespace orv::cli {

// Exit codes shared by every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the work could not be done (files, the instrument)
inline constexpr int kExitUsage = 2;   // the command line is wrong; the verb's usage follows
inline constexpr int kExitTimeout = 3; // the instrument did not deliver in time

// "orv5800-cli VERB: MESSAGE"; returns `code`.
int fail(std::string_view verb, std::string_view message, int code = kExitFailure);
// The message, then the verb's usage; returns kExitUsage.
int usage_error(std::string_view verb, std::string_view message);
// A file the verb is given to read: true when it can be opened, else the reason is reported as
// "orv5800-cli VERB: PATH: no such file" (or "is a folder", or why it cannot be read).
bool input_file_ok(std::string_view verb, const std::string& path);
// "orv5800-cli VERB: PATH: WHY" for a file that was opened but is not what the verb reads.
int file_error(std::string_view verb, const std::string& path, std::string_view why);

} // namespace orv::cli
