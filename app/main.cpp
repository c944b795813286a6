// SPDX-License-Identifier: MIT
// ORV_5800: instance number, windows, event loop.
#include "ui/application/instance_lock.h"
#include "app/quit_signals.h"
#include "sim/simulator_host.h"
#include "ui/application/application.h"
#include "ui/application/guarded_events.h"
#include "ui/shared/message_forms.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Printed to stdout for --help or -h with exit code 0, and to stderr with exit code 2 when parse()
// rejects an argument.
constexpr const char* kUsage =
    "usage: ORV_5800 [--simulate[=MODEL]] [--home DIR] [--scpi[=PORT]] [--help] [--version]\n"
    "  --simulate[=MODEL]  attach an in-process simulated instrument (model 0..5, default 1: 100 MHz)\n"
    "  --home DIR          use DIR as the program folder (setup/, images/, user folders)\n"
    "  --scpi[=PORT]       remote control over SCPI on a raw socket, default port 5025, on this\n"
    "                      computer only (127.0.0.1). Tools > Remote Control (SCPI) can open it to the\n"
    "                      network: WARNING, anyone on that network can then control the instrument\n"
    "  --help, --version   print this text or the version and exit (no display needed)\n";
constexpr const char* kVersion = "ORV_5800 2.10\n";
constexpr const char* kNoDisplay =
    "ORV_5800: no display (DISPLAY and WAYLAND_DISPLAY are unset); run it under xvfb-run, or use "
    "orv5800-cli for work without a window\n";

// True only when the variable exists and is non-empty, so DISPLAY set to an empty string counts as
// no display.
bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A start without any display would end in the toolkit's plugin message; a platform chosen
// explicitly (offscreen, for instance) needs none.
bool have_display() { return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM"); }

// ok becomes false at the first rejected argument, but parsing goes on; main discards options
// whenever ok is false.
struct Parsed {
    orv::ui::AppOptions options;
    bool ok = true;
};

// Starts at index 1 to skip the program name. --help and --version never get here, because main
// answers them first. For "--simulate=7", toInt succeeds but 7 is above 5, so ok turns false even
// though model 7 is stored.
Parsed parse(const QStringList& args) {
    Parsed p;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--simulate")) {
            p.options.simulate_model = orv::sim::kSimulatedModel;
        } else if (a.startsWith(QLatin1String("--simulate="))) {
            bool ok = false;
            // mid(11) drops the 11 characters of "--simulate="; "--scpi=" and "--home=" below are
            // both 7 characters, hence mid(7).
            const int model = a.mid(11).toInt(&ok);
            if (!ok || model < 0 || model > 5) p.ok = false;
            p.options.simulate_model = model;
        } else if (a == QLatin1String("--scpi")) {
            p.options.scpi_port = 5025;
        } else if (a.startsWith(QLatin1String("--scpi="))) {
            bool ok = false;
            const int port = a.mid(7).toInt(&ok);
            if (!ok || port < 1 || port > 65535) p.ok = false;
            p.options.scpi_port = port;
        } else if (a == QLatin1String("--home") && i + 1 < args.size()) {
            p.options.home = args[++i].toStdString();
        } else if (a.startsWith(QLatin1String("--home="))) {
            p.options.home = a.mid(7).toStdString();
        } else {
            p.ok = false;
        }
    }
    return p;
}

} // namespace

int main(int argc, char** argv) {
    // Answered before anything needs a display or an instance number.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(kVersion, stdout);
            return 0;
        }
    }
    if (!have_display()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    // The lock is taken before the toolkit starts and before options are checked; a null result
    // means no instance number is free, and the program exits quietly with code 0.
    auto lock = orv::ui::InstanceLock::acquire(orv::ui::InstanceLock::default_runtime_dir());
    if (!lock) return 0; // every instance number is taken

    // Built before parse() because QApplication::arguments() needs a running application object.
    orv::ui::GuardedApplication app(argc, argv);
    const Parsed parsed = parse(QApplication::arguments());
    if (!parsed.ok) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    orv::ui::AppOptions options = parsed.options;
    options.instance_number = lock->number();

    // The inner block destroys Application right after exec() returns, before main returns the
    // loop's exit code.
    int code = 0;
    {
        orv::ui::Application application(options);
        // create() returns a fatal error, if any; it is shown in a message box and the program
        // still exits with code 0.
        if (auto fatal = application.create()) {
            orv::ui::show_message_box(fatal->message, fatal->caption);
            return 0;
        }
        // A simulator that fails to start is not fatal: the reason goes to stderr and the window
        // opens anyway.
        if (options.simulate_model && !application.simulator())
            std::fprintf(stderr, "ORV_5800: simulator not started: %s\n", application.simulator_error().c_str());
        orv::ui::TMainForm* form = application.main_form();
        // Closing the main form ends the event loop; SIGTERM and SIGINT close the form, so they
        // take the same path as a user's close.
        form->on_closed = [] { QApplication::quit(); };
        orv::app::install_quit_signals([form] { form->close(); });
        application.show();
        code = QApplication::exec();
    }
    return code;
}
