// SPDX-License-Identifier: MIT
#include "ui/help/about_form.h"

#include "core/scope/acquisition.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace orv::ui {
namespace {

// The caption's base text without the blank the engine appends the instance number to.
QString program_name() {
    std::string_view base = orv::kBaseCaption;
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    return QString::fromLatin1(base.data(), static_cast<qsizetype>(base.size()));
}

} // namespace

TAbout_Form::TAbout_Form(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("TAbout_Form"));
    setWindowTitle(tr("About"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 18, 24, 18);
    col->setSpacing(8);
    // A fixed border: the window takes the size of its contents and follows them.
    col->setSizeConstraint(QLayout::SetFixedSize);

    name_ = new QLabel(program_name(), this);
    name_->setObjectName(QStringLiteral("ProductName"));
    QFont big = name_->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    name_->setFont(big);
    col->addWidget(name_, 0, Qt::AlignHCenter);

    auto* what = new QLabel(tr("Software for the RTM5800 two-channel USB oscilloscopes"), this);
    what->setObjectName(QStringLiteral("Comments"));
    col->addWidget(what, 0, Qt::AlignHCenter);

    PTID = new QLabel(this);
    PTID->setObjectName(QStringLiteral("PTID"));
    PTID->setAlignment(Qt::AlignCenter);
    PTID->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for a whole product line, so the window does not jump when an instrument identifies.
    PTID->setMinimumWidth(PTID->fontMetrics().horizontalAdvance(QStringLiteral("Product ID: 000000 0000000000")));
    col->addWidget(PTID);

    adjustSize();
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void TAbout_Form::set_product_line(const QString& line) { PTID->setText(line); }

QString TAbout_Form::product_line() const { return PTID->text(); }

} // namespace orv::ui
