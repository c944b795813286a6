// SPDX-License-Identifier: MIT
#include "ui/shared/message_forms.h"

#include "ui/shared/core_texts.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orv::ui {
namespace {

// This builds the layout both error windows share: a critical icon, a stretching message label,
// and a centred OK button that accepts the dialog. Both windows get the title translated in the
// "orv::ui::TErrorForm" context. The label is returned so the form can set and read its text.
// Every widget is parented to `d`.
QLabel* build(QDialog& d, const char* object_name) {
    d.setObjectName(QString::fromLatin1(object_name));
    d.setWindowTitle(QCoreApplication::translate("orv::ui::TErrorForm", "Error"));
    auto* icon = new QLabel(&d);
    icon->setPixmap(d.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    auto* text = new QLabel(&d);
    text->setObjectName(QStringLiteral("text"));
    auto* ok = new QPushButton(QCoreApplication::translate("orv::ui::TErrorForm", "OK"), &d);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* col = new QVBoxLayout(&d);
    col->addLayout(row);
    col->addWidget(ok, 0, Qt::AlignHCenter);
    return text;
}

MessageSink& sink() {
    // The sink is created on first use, is empty until set_message_sink is called, and is shared
    // by every caller.
    static MessageSink s;
    return s;
}

} // namespace

TErrorForm::TErrorForm(QWidget* parent) : QDialog(parent) {
    text_ = build(*this, "TErrorForm");
    // The dialog is modal, and show_error shows it with exec().
    setModal(true);
}
void TErrorForm::set_message(const QString& text) { text_->setText(text); }
QString TErrorForm::message() const { return text_->text(); }

Tgeneral_error_form::Tgeneral_error_form(QWidget* parent) : QDialog(parent) {
    text_ = build(*this, "Tgeneral_error_form");
    // This window is not modal. It stays on top and shows itself without blocking the caller.
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}
void Tgeneral_error_form::set_message(const QString& text) { text_->setText(text); }
QString Tgeneral_error_form::message() const { return text_->text(); }

void show_error(TErrorForm& form, const QString& text) {
    form.set_message(text);
    // This blocks in a nested event loop until the user presses OK or closes the dialog.
    form.exec();
}

void show_general_error(Tgeneral_error_form& form, const QString& text, const QWidget* over) {
    form.set_message(text);
    // The form is resized to the new text first, so that rect() gives the size that is actually
    // centred on `over`.
    form.adjustSize();
    if (over) form.move(over->geometry().center() - form.rect().center());
    form.show();
    // If the window is already shown, this brings it to the front again.
    form.raise();
}

void set_message_sink(MessageSink s) { sink() = std::move(s); }

void show_message_box(std::string_view text, std::string_view caption) {
    const QString shown_text = core_text(text);
    const QString shown_caption = core_text(caption);
    // The texts are translated before the sink is checked, so a test sink receives exactly what a
    // user would see. The std::string temporaries only live until the call returns, so the sink
    // must not keep the views.
    if (sink()) {
        sink()(shown_text.toStdString(), shown_caption.toStdString());
        return;
    }
    QMessageBox::information(nullptr, shown_caption, shown_text);
}

QString unreadable_file_text(const QString& path, std::string_view reason) {
    // Only the file name is kept and the directories are dropped. For example, "/data/run/a.csv"
    // becomes "a.csv: " followed by the translated reason.
    return QFileInfo(path).fileName() + QStringLiteral(": ") + core_text(reason);
}

} // namespace orv::ui
