// SPDX-License-Identifier: MIT
// The main window's Help menu: the user manual in the current language, the maker's home page
// and the About window, whose product line the engine writes through set_product_line.
#include "ui/main_window/main_form.h"

#include "ui/application/application.h"
#include "ui/help/about_form.h"
#include "ui/shared/message_forms.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace orv::ui {
namespace {

constexpr const char* kHomePage = "https://www.talvor.com/";

} // namespace

void TMainForm::attach_help(TAbout_Form* about) {
    about_ = about;
    const std::pair<const char*, void (TMainForm::*)()> items[] = {
        {"Help2", &TMainForm::Help2Click},
        {"HelpOnWeb1", &TMainForm::HelpOnWeb1Click},
        {"HelpAboutItem", &TMainForm::HelpAboutItemClick},
    };
    for (const auto& [name, handler] : items) {
        if (QAction* a = findChild<QAction*>(QLatin1String(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, handler);
        }
    }
}

void TMainForm::show_about_product_line(std::string_view line) {
    if (about_)
        about_->set_product_line(QString::fromUtf8(line.data(), static_cast<int>(line.size())));
}

bool TMainForm::open_address(const QUrl& url) { return open_url ? open_url(url) : QDesktopServices::openUrl(url); }

std::filesystem::path TMainForm::user_manual_path() const {
    // Read at the click: a language chosen in the Language window counts at once.
    const char* name = ctx_.language == 1 ? "c-ORV-5800.html" : "e-ORV-5800.html";
    // Absolute, so the desktop's handler finds it whatever folder it starts in; the process's
    // own current folder is never changed for it.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(ctx_.program_folder.images_dir() / name, ec);
    return ec ? ctx_.program_folder.images_dir() / name : p;
}

void TMainForm::Help2Click() {
    const std::filesystem::path manual = user_manual_path();
    std::error_code ec;
    // Nothing useful would open: a browser shows its own error page for a missing file.
    if (!std::filesystem::is_regular_file(manual, ec)) {
        std::fprintf(stderr, "ORV_5800: user manual not found: %s\n", manual.c_str());
        return;
    }
    const QString path = QString::fromStdString(manual.string());
    if (open_address(QUrl::fromLocalFile(path))) return;
    // Without a browser the user can still open it by hand.
    std::fprintf(stderr, "ORV_5800: no program to show the user manual %s\n", manual.c_str());
    show_message_box(tr("No program to show the user manual. It is here:\n%1").arg(path).toStdString(),
                     kApplicationTitle);
}

void TMainForm::HelpOnWeb1Click() { open_address(QUrl(QString::fromLatin1(kHomePage))); }

void TMainForm::HelpAboutItemClick() {
    if (!about_) return;
    about_->show();
    about_->raise();
    about_->activateWindow();
}

} // namespace orv::ui
