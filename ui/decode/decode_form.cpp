// SPDX-License-Identifier: MIT
#include "ui/decode/decode_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/decode/stack_text.h"
#include "ui/decode/decode_links.h"

namespace orv::ui {

namespace {

// fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Rows are removed from the top until none are left. removeRow also deletes each row's widgets, so
// the pointers in channel_boxes_ and option_boxes_ must be cleared together with the rows.
void clear_form(QFormLayout* form) {
    while (form->rowCount() > 0) form->removeRow(0);
}

} // namespace

// A non-modal window with only a close button. The left column lists the running stacks and the
// input levels, and the right column builds a new stack. The constructor ends with show_decoder()
// and refresh(), so both columns show the current state as soon as the window opens.
TDecodeForm::TDecodeForm(DecodeLinks& links, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint), links_(links) {
    setObjectName(QStringLiteral("TDecodeForm"));
    setWindowTitle(tr("Decode"));
    auto* columns = new QHBoxLayout(this);

    auto* running = new QGroupBox(tr("Decoders"), this);
    auto* left = new QVBoxLayout(running);
    stacks_ = new QListWidget(running);
    stacks_->setObjectName(QStringLiteral("stacks"));
    left->addWidget(stacks_);
    remove_ = new QPushButton(tr("&Remove"), running);
    remove_->setObjectName(QStringLiteral("remove"));
    left->addWidget(remove_);
    // With nothing selected, currentRow() is -1, and remove() ignores it.
    connect(remove_, &QPushButton::clicked, this, [this] { remove(stacks_->currentRow()); });

    auto* levels = new QGroupBox(tr("Analog inputs: level of a one"), running);
    auto* level_form = new QFormLayout(levels);
    // Index 0 is input A and index 1 is input B, in the controls, in their object names and in
    // links_.setup().thresholds.
    for (int c = 0; c < 2; ++c) {
        auto* row = new QHBoxLayout;
        automatic_[c] = new QCheckBox(tr("Automatic"), levels);
        automatic_[c]->setObjectName(c == 0 ? QStringLiteral("auto_a") : QStringLiteral("auto_b"));
        level_[c] = new QDoubleSpinBox(levels);
        level_[c]->setObjectName(c == 0 ? QStringLiteral("level_a") : QStringLiteral("level_b"));
        // The level runs from -400 V to 400 V, shown to 0.01 V, and each arrow press moves it by
        // 0.1 V.
        level_[c]->setRange(-400.0, 400.0);
        level_[c]->setDecimals(2);
        level_[c]->setSingleStep(0.1);
        level_[c]->setSuffix(QStringLiteral(" V"));
        row->addWidget(automatic_[c]);
        row->addWidget(level_[c]);
        level_form->addRow(c == 0 ? tr("A:") : tr("B:"), row);
        // Both signals go to apply_thresholds(), which ignores them while refresh() is filling the
        // controls.
        connect(automatic_[c], &QCheckBox::toggled, this, [this] { apply_thresholds(); });
        connect(level_[c], &QDoubleSpinBox::valueChanged, this, [this] { apply_thresholds(); });
    }
    left->addWidget(levels);
    columns->addWidget(running);

    auto* adding = new QGroupBox(tr("Add a decoder"), this);
    auto* right = new QVBoxLayout(adding);
    decoder_ = new QComboBox(adding);
    decoder_->setObjectName(QStringLiteral("decoder"));
    right->addWidget(decoder_);
    description_ = new QLabel(adding);
    description_->setObjectName(QStringLiteral("description"));
    description_->setWordWrap(true);
    description_->setMinimumWidth(360);
    right->addWidget(description_);
    auto* channel_box = new QGroupBox(tr("Channels"), adding);
    channels_ = new QFormLayout(channel_box);
    right->addWidget(channel_box);
    auto* option_box = new QGroupBox(tr("Options"), adding);
    options_ = new QFormLayout(option_box);
    right->addWidget(option_box);
    auto* stack_row = new QFormLayout;
    stack_ = new QLineEdit(adding);
    stack_->setObjectName(QStringLiteral("stack"));
    stack_->setToolTip(tr("Stack a decoder on it with a comma: i2c:scl=A:sda=B,eeprom24xx"));
    stack_row->addRow(tr("Stack:"), stack_);
    right->addLayout(stack_row);
    add_ = new QPushButton(tr("&Add"), adding);
    add_->setObjectName(QStringLiteral("add"));
    right->addWidget(add_);
    message_ = new QLabel(adding);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #c00000;"));
    right->addWidget(message_);
    right->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, adding);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    right->addWidget(buttons);
    // The stretch factor of 1 gives the adding column any extra width.
    columns->addWidget(adding, 1);
    connect(add_, &QPushButton::clicked, this, [this] { add(); });

    // A non-empty start error leaves catalogue_ empty, so the decoder list is empty and Add stays
    // disabled.
    const std::string error = orv::decode::DecoderLibrary::instance().start_error();
    if (!error.empty()) {
        message_->setText(q(error));
        add_->setEnabled(false);
    } else {
        catalogue_ = orv::decode::DecoderLibrary::instance().catalogue();
    }
    // Items are added in catalogue order, so a combo index is also an index into catalogue_, which
    // show_decoder and update_stack_text rely on. The id is stored as item data so select_decoder
    // can find it.
    for (const orv::decode::DecoderInfo& d : catalogue_)
        decoder_->addItem(q(d.name) + QStringLiteral(" (") + q(d.id) + QStringLiteral(")"), q(d.id));
    // The signal is connected only after the items are added, so adding them does not rebuild the
    // form; show_decoder() runs once, explicitly, below.
    connect(decoder_, &QComboBox::currentIndexChanged, this, [this] { show_decoder(); });
    show_decoder();
    refresh();
}

// filling_ keeps setChecked and setValue from calling apply_thresholds and writing the same values
// back. A level box is disabled while its input is automatic.
void TDecodeForm::refresh() {
    filling_ = true;
    stacks_->clear();
    for (const std::string& s : links_.stacks()) stacks_->addItem(q(s));
    remove_->setEnabled(stacks_->count() > 0);
    for (int c = 0; c < 2; ++c) {
        const orv::decode::Threshold& t = links_.setup().thresholds[static_cast<std::size_t>(c)];
        automatic_[c]->setChecked(t.automatic);
        level_[c]->setValue(t.volts);
        level_[c]->setEnabled(!t.automatic);
    }
    filling_ = false;
}

// When the index changes, the currentIndexChanged signal rebuilds the channel and option rows
// through show_decoder().
bool TDecodeForm::select_decoder(const QString& id) {
    const int i = decoder_->findData(id);
    if (i < 0) return false;
    decoder_->setCurrentIndex(i);
    return true;
}

// filling_ stops each new box from rebuilding the stack text before the form is complete, and the
// text is built once at the end. An index of -1, as with an empty catalogue, clears both the
// description and the stack text.
void TDecodeForm::show_decoder() {
    filling_ = true;
    clear_form(channels_);
    clear_form(options_);
    channel_boxes_.clear();
    option_boxes_.clear();
    const int i = decoder_->currentIndex();
    if (i < 0 || i >= static_cast<int>(catalogue_.size())) {
        description_->clear();
        filling_ = false;
        update_stack_text();
        return;
    }
    const orv::decode::DecoderInfo& d = catalogue_[static_cast<std::size_t>(i)];
    // Both texts are HTML-escaped so that library text is not read as markup in the rich-text
    // label.
    description_->setText(QStringLiteral("<b>%1</b><br>%2").arg(q(d.longname).toHtmlEscaped(), q(d.desc).toHtmlEscaped()));
    // The first required channel (or, without any, the first channel) on A, the next on B.
    int next_input = 0;
    // next_input counts the inputs handed out: 0 gives A (item 1), 1 gives B (item 2), and any
    // later channel stays at "(none)". With two required channels, the first gets A and the second
    // gets B.
    for (const orv::decode::ChannelInfo& c : d.channels) {
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("channel_") + q(c.id));
        box->addItem(tr("(none)"), QString());
        box->addItem(QStringLiteral("A"), QStringLiteral("A"));
        box->addItem(QStringLiteral("B"), QStringLiteral("B"));
        // This is true only for the first channel in the list, and only when it is optional. A
        // decoder whose channels are all optional therefore gets A on its first channel and
        // "(none)" on the rest.
        const bool first_optional = !c.required && next_input == 0 && &c == &d.channels.front();
        if ((c.required || first_optional) && next_input < 2) box->setCurrentIndex(1 + next_input++);
        box->setToolTip(q(c.desc));
        // A " *" after the name marks a required channel.
        channels_->addRow(q(c.name) + (c.required ? QStringLiteral(" *") : QString()), box);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { update_stack_text(); });
        channel_boxes_.emplace_back(c.id, box);
    }
    for (const orv::decode::OptionInfo& o : d.options) {
        QWidget* w = nullptr;
        // An option with allowed values gets a combo box; any other gets a line edit filled with
        // the default. update_stack_text tells the two apart with qobject_cast.
        if (!o.values.empty()) {
            auto* box = new QComboBox;
            for (const std::string& v : o.values) box->addItem(q(v), q(v));
            // If the default is not among the allowed values, findData gives -1 and the first
            // value is selected.
            box->setCurrentIndex(std::max(0, box->findData(q(o.default_value))));
            connect(box, &QComboBox::currentIndexChanged, this, [this] { update_stack_text(); });
            w = box;
        } else {
            auto* edit = new QLineEdit(q(o.default_value));
            connect(edit, &QLineEdit::textChanged, this, [this] { update_stack_text(); });
            w = edit;
        }
        w->setObjectName(QStringLiteral("option_") + q(o.id));
        w->setToolTip(q(o.desc));
        // The row is labelled with the option's description, not its id.
        options_->addRow(q(o.desc), w);
        option_boxes_.emplace_back(o.id, w);
    }
    filling_ = false;
    update_stack_text();
}

// Channel keys are checked first, then option keys.
bool TDecodeForm::set_choice(const QString& key, const QString& value) {
    for (auto& [id, box] : channel_boxes_)
        if (q(id) == key) {
            // The value is upper-cased, so "a" selects input A.
            const int i = box->findData(value.toUpper());
            if (i < 0) return false;
            box->setCurrentIndex(i);
            return true;
        }
    for (auto& [id, w] : option_boxes_)
        if (q(id) == key) {
            if (auto* box = qobject_cast<QComboBox*>(w)) {
                const int i = box->findData(value);
                if (i < 0) return false;
                box->setCurrentIndex(i);
            } else {
                // A line edit accepts any text, so this branch always reports success.
                static_cast<QLineEdit*>(w)->setText(value);
            }
            return true;
        }
    // An unknown key changes nothing.
    return false;
}

// Channels set to "(none)" carry empty data and are left out, and channels with an input are added
// in form order.
void TDecodeForm::update_stack_text() {
    if (filling_) return;
    const int i = decoder_->currentIndex();
    if (i < 0 || i >= static_cast<int>(catalogue_.size())) {
        stack_->clear();
        return;
    }
    const orv::decode::DecoderInfo& d = catalogue_[static_cast<std::size_t>(i)];
    orv::decode::StackEntry entry{d.id, {}};
    for (auto& [id, box] : channel_boxes_)
        if (!box->currentData().toString().isEmpty()) entry.settings.emplace_back(id, box->currentData().toString().toStdString());
    // Only what differs from the decoder's default goes into the text.
    for (std::size_t k = 0; k < option_boxes_.size(); ++k) {
        QWidget* w = option_boxes_[k].second;
        const auto* box = qobject_cast<QComboBox*>(w);
        const std::string value = (box ? box->currentData().toString() : static_cast<QLineEdit*>(w)->text()).toStdString();
        // If the decoder has no option of this id, the value is dropped.
        const orv::decode::OptionInfo* o = d.option(option_boxes_[k].first);
        if (o && value != o->default_value) entry.settings.emplace_back(option_boxes_[k].first, value);
    }
    // The text is built from a single stack made of this one decoder entry.
    stack_->setText(q(orv::decode::to_string({{entry}})));
}

QString TDecodeForm::stack_text() const { return stack_->text(); }

// The text is trimmed before it goes to links_. On error, nothing else changes and the reason
// stays in the message label.
bool TDecodeForm::add() {
    const std::string error = links_.add_stack(stack_->text().trimmed().toStdString());
    if (!error.empty()) {
        message_->setText(q(error));
        return false;
    }
    // After a successful add, the message is cleared unless the setup file could not be written.
    message_->setText(links_.saved() ? QString() : tr("The choice could not be kept for the next start."));
    refresh();
    // After the refresh, the last row is selected.
    stacks_->setCurrentRow(stacks_->count() - 1);
    return true;
}

// Rows out of range, including -1 when nothing is selected, are ignored.
void TDecodeForm::remove(int row) {
    if (row < 0 || row >= stacks_->count()) return;
    links_.remove_stack(static_cast<std::size_t>(row));
    refresh();
}

QString TDecodeForm::message() const { return message_->text(); }

// Both thresholds are rebuilt from the controls on every change. set_thresholds ignores a pair
// that has not changed, so repeated signals write nothing.
void TDecodeForm::apply_thresholds() {
    if (filling_) return;
    std::array<orv::decode::Threshold, 2> t{};
    for (int c = 0; c < 2; ++c) {
        t[static_cast<std::size_t>(c)] = {automatic_[c]->isChecked(), level_[c]->value()};
        level_[c]->setEnabled(!automatic_[c]->isChecked());
    }
    links_.set_thresholds(t);
}

} // namespace orv::ui
