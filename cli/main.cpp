// SPDX-License-Identifier: MIT
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "core/scope/tables.h"

#ifndef ORV_VERSION
// Used only when the build supplies no ORV_VERSION, so `--version` then prints "orv5800-cli 0".
#define ORV_VERSION "0"
#endif

namespace orv::cli {

// Function-local so commands registered from other files during static initialisation find it.
static std::vector<Command>& registry() {
    static std::vector<Command> list;
    return list;
}

// The list is sorted by name after every insert, so lookups and the usage listing see commands in
// name order whatever order the files register in. A duplicate name is kept as a second entry, and
// main's find_if takes whichever one sorts first. The function always returns true.
bool register_command(const Command& command) {
    auto& list = registry();
    list.push_back(command);
    std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return true;
}

const std::vector<Command>& commands() { return registry(); }

// Returns the command's own help text when it has one; otherwise it builds a one-line usage. For
// example, verb "measure" with usage "FILE" gives "usage: orv5800-cli [--home DIR] measure
// FILE\n". An unknown verb gives an empty string.
std::string command_usage(std::string_view verb) {
    for (const Command& c : commands()) {
        if (c.name != verb) continue;
        if (!c.help.empty()) return std::string(c.help);
        return "usage: orv5800-cli [--home DIR] " + std::string(c.name) + (c.usage.empty() ? "" : " ") +
               std::string(c.usage) + "\n";
    }
    return {};
}

// Accepts only a whole decimal string in [0, kModels). "", "3x", "-1" and kModels itself all fail,
// and on failure `model` is left as it was.
bool parse_model_code(std::string_view text, int& model) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < 0 || value >= kModels)
        return false;
    model = value;
    return true;
}

namespace {

void print_usage(std::FILE* out) {
    std::fprintf(out, "usage: orv5800-cli [--home DIR] COMMAND [ARGS]\n"
                      "       orv5800-cli COMMAND --help\n"
                      "       orv5800-cli --version\n\n"
                      "  --home DIR   use DIR as the program folder (setup/, images/, user folders)\n\n"
                      "commands:\n");
    // The longest name's length feeds the `%-*.*s` width, so every name is padded to one column
    // and the summaries line up.
    std::size_t width = 0;
    for (const Command& c : commands()) width = std::max(width, c.name.size());
    for (const Command& c : commands())
        std::fprintf(out, "  %-*.*s  %.*s\n", static_cast<int>(width), static_cast<int>(c.name.size()), c.name.data(),
                     static_cast<int>(c.summary.size()), c.summary.data());
    std::fprintf(out, "\nexit status: 0 done, 1 failed, 2 wrong command line, 3 the instrument timed out\n");
}

} // namespace
} // namespace orv::cli

int main(int argc, char** argv) {
    using namespace orv::cli;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::optional<std::filesystem::path> home;

    // Options are read only until the first argument that does not start with "-". That argument
    // is the command, and everything after it belongs to the command, so `--home` must come before
    // the verb.
    std::size_t i = 0;
    for (; i < args.size() && args[i].starts_with("-"); ++i) {
        const std::string_view a = args[i];
        if (a == "--version") {
            std::printf("orv5800-cli %s\n", ORV_VERSION);
            return kExitOk;
        }
        if (a == "--help" || a == "-h") {
            print_usage(stdout);
            return kExitOk;
        }
        if (a == "--home") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "orv5800-cli: --home needs a folder\n");
                return kExitUsage;
            }
            // The pre-increment consumes the folder, and the loop's ++i then moves past it.
            home = std::filesystem::path(args[++i]);
            continue;
        }
        std::fprintf(stderr, "orv5800-cli: unknown option %.*s\n", static_cast<int>(a.size()), a.data());
        print_usage(stderr);
        return kExitUsage;
    }
    // Options with no command after them, such as "--home DIR" alone, are a usage error.
    if (i >= args.size()) {
        print_usage(stderr);
        return kExitUsage;
    }

    const std::string_view name = args[i];
    const auto& list = commands();
    const auto it = std::find_if(list.begin(), list.end(), [&](const Command& c) { return c.name == name; });
    if (it == list.end()) {
        std::fprintf(stderr, "orv5800-cli: unknown command %.*s\n", static_cast<int>(name.size()), name.data());
        print_usage(stderr);
        return kExitUsage;
    }
    const Args rest = Args(args).subspan(i + 1);
    // A `--help` or `-h` anywhere among the command's arguments prints its usage and summary
    // instead of running it, even where it would be another option's value.
    if (std::any_of(rest.begin(), rest.end(), [](std::string_view a) { return a == "--help" || a == "-h"; })) {
        std::fputs(command_usage(name).c_str(), stdout);
        std::printf("\n  %.*s\n", static_cast<int>(it->summary.size()), it->summary.data());
        return kExitOk;
    }
    // The program folder is resolved only once a command is sure to run, from `--home` when it was
    // given.
    GlobalOptions options{orv::ProgramFolder::resolve(home)};
    return it->run(options, rest);
}
