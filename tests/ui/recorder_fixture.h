// SPDX-License-Identifier: MIT
// A main window against the simulated instrument with the recorder's windows attached and the
// file dialog answered by the test: shared by the recorder, player and standard-record tests.
#pragma once

#include "front_panel_fixture.h"

#include "ui/recorder/recorder_forms.h"
#include "ui/recorder/recorder_links.h"

#include <QStringList>

#include <filesystem>
#include <memory>
#include <vector>

namespace orv::test {

class RecorderWindowFixture : public MainWindowFixture {
protected:
    // `set_name`: the file the dialogs answer with, in the temporary program folder.
    explicit RecorderWindowFixture(const char* set_name) : set_name_(set_name) {}
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* name : {"Tplaybacksettingpanel", "TStandard_DAQ_set_Form", "Trecord_txt_form"})
            recorder_forms_.emplace_back(orv::ui::create_recorder_form(name, ctx_));
        form().attach_recorder([this](const QString& name) -> QWidget* {
            for (auto& w : recorder_forms_)
                if (w->objectName() == name) return w.get();
            return nullptr;
        });
        links().choose_file = [this](const orv::ui::RecorderDialog& d) {
            dialogs.push_back(d.title);
            return chosen;
        };
        chosen = QString::fromStdString((std::filesystem::path(folder_.path()) / set_name_).string());
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        recorder_forms_.clear();
    }
    orv::ui::RecorderLinks& links() { return *form().recorder(); }

    QString chosen;
    QStringList dialogs;
    std::vector<std::unique_ptr<QWidget>> recorder_forms_;

private:
    const char* set_name_;
};

} // namespace orv::test
