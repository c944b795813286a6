// SPDX-License-Identifier: MIT
#include "ui/calibration/calibration_forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

#include "core/calibration/calibration_analysis.h"
#include "core/scope/scope_context.h"
#include "ui/shared/message_forms.h"

namespace orv::ui {

namespace {

// A window closed only by its own buttons: no title-bar buttons, optionally no border at all.
void without_system_buttons(QDialog* d, bool borderless) {
    // CustomizeWindowHint clears the default title-bar buttons; with the title hint alone the
    // caption stays, while FramelessWindowHint removes the frame as well.
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint;
    f |= borderless ? Qt::FramelessWindowHint : Qt::WindowTitleHint;
    d->setWindowFlags(f);
    // The window is non-modal: the other windows stay usable while it is shown.
    d->setModal(false);
}

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    // Without a name, the label keeps an empty object name.
    if (name) l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QPushButton* button(const QString& text, QWidget* parent, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Turning off auto-default means Enter does not press whichever button has focus.
    b->setAutoDefault(false);
    return b;
}

// The stretches on both sides centre the widgets in the row.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* r = new QHBoxLayout;
    r->addStretch();
    for (QWidget* w : widgets) r->addWidget(w);
    r->addStretch();
    return r;
}

} // namespace

TCALIBRATION1::TCALIBRATION1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TCALIBRATION1"));
    setWindowTitle(tr("CALIBRATION"));
    without_system_buttons(this, false);
    auto* col = new QVBoxLayout(this);
    QLabel* title = label(tr("CALIBRATION"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    title->setFont(f);
    col->addWidget(title);
    col->addWidget(label(tr("Before Press \"Next\",Pull Out Probes !"), this));
    next = button(tr("Next"), this, "Button1");
    abort = button(tr("ABORT"), this, "Button2");
    factory = button(tr("Factory Setting"), this, "Button3");
    // The factory button exists as "Button3" but stays hidden unless other code shows it.
    factory->hide();
    col->addLayout(row({next, abort, factory}));
}

Tmid_calibratin_form::Tmid_calibratin_form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tmid_calibratin_form"));
    setWindowTitle(tr("Calibration"));
    without_system_buttons(this, true);
    auto* col = new QVBoxLayout(this);
    col->addWidget(label(tr("If Press \"Abort\",ORV System Need Restart !"), this));
    begin = button(tr("Begin Calibration"), this, "Button1");
    abort = button(tr("Abort"), this, "Button2");
    col->addLayout(row({begin, abort}));
}

Ton_calibration_form::Ton_calibration_form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Ton_calibration_form"));
    setWindowTitle(tr("Calibration "));
    without_system_buttons(this, true);
    auto* col = new QVBoxLayout(this);
    QLabel* title = label(tr("NOW SYSTEM ON CALIBRATION"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    col->addWidget(title);
    col->addWidget(label(tr("This need about  2 minutes"), this));
    col->addWidget(label(tr("Pls wait or press \"ABORT\""), this));
    // The label is kept as a member so that set_remaining can replace its text.
    remindedbar = label(tr("Remained"), this, "remindedbar");
    col->addWidget(remindedbar);
    col->addWidget(label(tr("If Press \"ABORT\",ORV System Need Restart !"), this));
    abort = button(tr("ABORT"), this, "Button1");
    col->addLayout(row({abort}));
}

void Ton_calibration_form::set_remaining(int remaining) {
    // For example, remaining 12 gives "About Remained 12 Cycles"; QString::number does not
    // localise the digits.
    remindedbar->setText(tr("About Remained ") + QString::number(remaining) + tr(" Cycles"));
}

Tok_Calibrate_Form::Tok_Calibrate_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tok_Calibrate_Form"));
    without_system_buttons(this, true);
    auto* col = new QVBoxLayout(this);
    QLabel* title = label(tr("SYSTEM CALIBRATION OK !"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    col->addWidget(title);
    col->addWidget(label(tr("After Save Or Discard,Pls Restart ORV System!"), this));
    save = button(tr("Save Calibration Data"), this, "Button1");
    discard = button(tr("Discard Calibation Data"), this, "Button2");
    col->addLayout(row({save, discard}));
    // Save accepts and discard rejects, so the dialog's result tells the two choices apart; this
    // form sets no window title.
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(discard, &QPushButton::clicked, this, &QDialog::reject);
}

TAdjust_form::TAdjust_form(orv::ScopeContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TAdjust_form"));
    setWindowTitle(tr("Customer Adjustment"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* col = new QVBoxLayout(this);
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // The range is symmetric around 0, which stands for a factor of 1.000.
    UpDown1->setRange(-calibration::kUserGainStepsMax, calibration::kUserGainStepsMax);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    col->addLayout(row({Edit1, UpDown1}));
    save = button(tr("Save"), this, "Button1");
    defaults = button(tr("Default"), this, "Button2");
    cancel = button(tr("Cancel"), this, "Button3");
    col->addLayout(row({save, defaults, cancel}));
    // The field shows 1.000 until load() reads a stored factor.
    show_factor(1.0);
    // load() and DefaultClick block this signal so that setting the value programmatically does
    // not call UpDown1Click and overwrite the shown factor.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this] { UpDown1Click(); });
    connect(defaults, &QPushButton::clicked, this, &TAdjust_form::DefaultClick);
    connect(save, &QPushButton::clicked, this, [this] {
        if (!SaveClick())
            show_message_box("Can't perform file operations: Create, Write or Close.", "File Save Error");
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAdjust_form::show_factor(double f) {
    // Written in the locale that SaveClick reads it back with.
    Edit1->setText(QLocale().toString(f, 'f', 3));
}

bool TAdjust_form::load() {
    const auto f = calibration::read_user_gain(ctx_);
    if (!f) return false;
    const QSignalBlocker block(UpDown1);
    // The spin box gets the step position while the field shows the exact stored factor, which may
    // differ from the step's own value.
    UpDown1->setValue(calibration::user_gain_position(*f));
    show_factor(*f);
    return true;
}

// Each step is 0.001: a value of 25 gives 1.025 and a value of -40 gives 0.960.
void TAdjust_form::UpDown1Click() { show_factor(UpDown1->value() * 0.001 + 1.0); }

void TAdjust_form::DefaultClick() {
    const QSignalBlocker block(UpDown1);
    UpDown1->setValue(0);
    show_factor(1.0);
}

bool TAdjust_form::SaveClick() {
    bool ok = false;
    // The saved factor is the three-decimal text in the read-only field, not the spin value; text
    // that fails to parse saves 1.0.
    double f = QLocale().toDouble(Edit1->text(), &ok);
    if (!ok) f = 1.0;
    // On a failed save the dialog stays open and returns false, and the save button's handler then
    // shows the file error box.
    if (!calibration::save_user_gain(ctx_, f)) return false;
    accept();
    return true;
}

TCali_info_form::TCali_info_form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TCali_info_form"));
    setWindowTitle(tr("Calibration Info."));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* col = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    col->addWidget(Label1);
    col->addWidget(Label2);
    col->addWidget(Label3);
    const char* names[] = {"Label4", "Label6", "Label7", "Label8", "Label9"};
    // Each stats entry takes its name from names, so stats must not hold more than five entries.
    for (std::size_t i = 0; i < stats.size(); ++i) {
        stats[i] = new QLabel(this);
        stats[i]->setObjectName(QString::fromLatin1(names[i]));
        // The statistics labels start hidden.
        stats[i]->hide();
        col->addWidget(stats[i]);
    }
    QPushButton* ok = button(tr("OK"), this, "Button1");
    col->addLayout(row({ok}));
    // OK closes the dialog without accepting it.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
}

// The class name is compared with each known name; nullptr lets the caller try its next factory.
// TAdjust_form is the only form here that receives the context.
QWidget* create_calibration_form(const char* class_name, orv::ScopeContext& ctx) {
    if (std::strcmp(class_name, "TCALIBRATION1") == 0) return new TCALIBRATION1;
    if (std::strcmp(class_name, "Tmid_calibratin_form") == 0) return new Tmid_calibratin_form;
    if (std::strcmp(class_name, "Ton_calibration_form") == 0) return new Ton_calibration_form;
    if (std::strcmp(class_name, "Tok_Calibrate_Form") == 0) return new Tok_Calibrate_Form;
    if (std::strcmp(class_name, "TAdjust_form") == 0) return new TAdjust_form(ctx);
    if (std::strcmp(class_name, "TCali_info_form") == 0) return new TCali_info_form;
    return nullptr;
}

} // namespace orv::ui
