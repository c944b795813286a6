// SPDX-License-Identifier: MIT
#include "ui/application/application.h"

#include "core/scope/device_library.h"
#include "sim/simulator_host.h"
#include "ui/analysis/analysis_links.h"
#include "ui/files/interval_form.h"
#include "ui/calibration/calibration_forms.h"
#include "ui/help/about_form.h"
#include "ui/help/help_forms.h"
#include "ui/help/language_option_form.h"
#include "ui/logic/logic_links.h"
#include "ui/shared/message_forms.h"
#include "ui/application/placeholder_forms.h"
#include "ui/recorder/recorder_forms.h"
#include "core/remote/command_layer.h"
#include "ui/mask/mask_test_form.h"
#include "ui/references/reference_menu.h"
#include "ui/remote/remote_form.h"
#include "ui/main_window/search_form.h"
#include "ui/statistics/statistics_links.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>

namespace orv::ui {

Application::Application(AppOptions options) : options_(std::move(options)) {}

// Reverse creation order deletes the main window last; the members ctx_ and then simulator_ are
// destroyed only after this body, ctx_ first because it is declared later.
Application::~Application() {
    // Windows before the simulator: the engine may still hold a device open.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) delete *it;
    windows_.clear();
}

std::optional<FatalStart> Application::create() {
    // The variable is set with overwrite, so the simulator's directory replaces any value already
    // in the environment; it is set before any window exists.
    if (options_.simulate_model) {
        simulator_ = orv::sim::SimulatorHost::start(*options_.simulate_model, &simulator_error_);
        // Without a simulator the program still runs: it searches and offers the demo.
        if (simulator_) ::setenv("ORBLINK_DEVICE_DIR", simulator_->directory().c_str(), 1);
    }
    ctx_ = std::make_unique<orv::ScopeContext>();
    ctx_->program_folder = orv::ProgramFolder::resolve(options_.home);

    // No display name: the toolkit would append it to every window title, and the captions are
    // exactly the program's own.
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));

    // The main window is created first and runs its creation handler before the others exist.
    main_ = new TMainForm(*ctx_, orv::orblink_library(), options_.instance_number);
    windows_.push_back(main_);
    // A fatal result returns at once, with only the main window in windows_; the destructor still
    // deletes it.
    if (auto fatal = main_->FormCreate()) return fatal;
    error_ = new TErrorForm;
    windows_.push_back(error_);
    search_ = new Tsearchform;
    windows_.push_back(search_);
    for (int i = 0; i < kLaterFormCount; ++i) {
        // The general error window is created just before the DAQ entry, so it takes that place in
        // the creation order.
        if (std::strcmp(kLaterForms[i].class_name, "TStandard_DAQ_set_Form") == 0) {
            general_error_ = new Tgeneral_error_form;
            windows_.push_back(general_error_);
        }
        // Each factory is tried in turn and the first non-null form wins; a name that none of them
        // knows gets a PlaceholderForm. windows_ thus ends with one entry per table row, plus the
        // main, error, search and general error windows.
        QWidget* form = main_->make_settings_form(kLaterForms[i].class_name);
        if (!form) form = create_analysis_form(kLaterForms[i].class_name, *ctx_);
        if (!form) form = create_recorder_form(kLaterForms[i].class_name, *ctx_);
        if (!form && std::strcmp(kLaterForms[i].class_name, "Trecord_interval_setting_form") == 0)
            form = new Trecord_interval_setting_form;
        if (!form) form = create_help_form(kLaterForms[i].class_name, *ctx_);
        if (!form) form = create_calibration_form(kLaterForms[i].class_name, *ctx_);
        if (!form) form = create_logic_form(kLaterForms[i].class_name, *ctx_);
        if (!form && std::strcmp(kLaterForms[i].class_name, "THelp_lanuage_form") == 0) form = new THelp_lanuage_form(*ctx_);
        windows_.push_back(form ? form : new PlaceholderForm(kLaterForms[i].class_name, kLaterForms[i].caption));
    }
    main_->set_windows(error_, search_, general_error_);
    // Each lambda captures this and resolves names through window() at call time, so it depends on
    // the Application outliving the main window's use of it.
    main_->attach_analysis([this](const QString& name) { return window(name); });
    main_->attach_recorder([this](const QString& name) { return window(name); });
    main_->attach_files([this](const QString& name) { return window(name); });
    main_->attach_calibration([this](const QString& name) { return window(name); });
    main_->attach_logic([this](const QString& name) { return window(name); });
    // qobject_cast yields nullptr when no window has that name or the window found is of another
    // class.
    main_->attach_help(qobject_cast<TAbout_Form*>(window(QStringLiteral("TAbout_Form"))));
    main_->attach_language_form(qobject_cast<THelp_lanuage_form*>(window(QStringLiteral("THelp_lanuage_form"))));
    main_->attach_decode();
    attach_statistics(*main_);
    // The remote :MASK commands drive the mask test of the window.
    TMaskTestForm* mask = attach_mask_test(*main_);
    attach_remote(*main_, options_.scpi_port)->layer().set_mask_run(&mask->run());
    ReferenceMenu* references = attach_references(*main_);
    // The lambda copies the menu pointer and looks up reference i on each call, returning the
    // address of the menu's own reference.
    mask->set_references([references](int i) { return &references->reference(i); });
    return std::nullopt;
}

void Application::show() {
    // The window is shown before FormShow runs the first connection attempt.
    main_->show();
    main_->FormShow();
}

QWidget* Application::window(const QString& class_name) const {
    // This is a linear scan in creation order; the first window whose object name matches wins,
    // and an unknown name gives nullptr.
    for (QWidget* w : windows_)
        if (w->objectName() == class_name) return w;
    return nullptr;
}

} // namespace orv::ui
