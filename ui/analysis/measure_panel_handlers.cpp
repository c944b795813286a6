// SPDX-License-Identifier: MIT
// The main window's side of the measurements: the read-out panel, its selection form and copy
// commands, the frequency-tracking buttons, and the result of each PeakThread pass (labels,
// multimeter read-outs and the tracking decision, all applied here on the main thread).
#include "ui/main_window/main_form.h"

#include "core/analysis/measurements.h"
#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "render/colour.h"
#include "ui/analysis/analysis_links.h"
#include "ui/analysis/analysis_workers.h"
#include "ui/analysis/measure_select_form.h"
#include "ui/shared/message_forms.h"
#include "ui/analysis/multimeter_form.h"
#include "ui/statistics/statistics_links.h"
#include "ui/statistics/statistics_table.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <span>

namespace orv::ui {
namespace {

// show_message_box translates them in the core-text context.
constexpr const char* kCopyCurrentFailed = QT_TRANSLATE_NOOP("CoreTexts", "Failed To Copy Current Measurement To Clipboard!");
constexpr const char* kCopyAllFailed = QT_TRANSLATE_NOOP("CoreTexts", "Failed To Copy Measurements To Clipboard!");

bool put_text_on_clipboard(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    const QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    clipboard->setText(s);
    return clipboard->text() == s;
}

// A reading taken on a clipped trace: orange (in the preferences' BGR order), whatever the
// label's own colour; its text stays as it is.
constexpr uint32_t kClippedColour = 0x0080FF;

void style_label(QLabel* l, uint32_t colour) {
    const QString sheet = QStringLiteral("color: %1;").arg(orv::render::to_qcolor(colour).name());
    // Every pass restyles the labels; an unchanged sheet is not set again.
    if (l->styleSheet() != sheet) l->setStyleSheet(sheet);
}

// 16 points in a face of Arial's widths where there is one: the labels keep their fixed width,
// and the wider default faces would cut "A: Freq= 999.667 Hz" short.
QFont label_font() {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                   QStringLiteral("DejaVu Sans Condensed")});
    f.setPointSize(16);
    return f;
}

bool running_mode(orv::RunMode m) {
    return m == orv::RunMode::Auto || m == orv::RunMode::Normal || m == orv::RunMode::Single;
}

} // namespace

void TMainForm::wire_measure_panel() {
    AnalysisLinks& a = *analysis_;
    const orv::UserPrefs& p = ctx_.user_prefs;
    for (int i = 0; i < kMeasureTexts; ++i) {
        const auto k = static_cast<std::size_t>(i);
        a.items[k] = std::clamp<int>(p.measure_item[k], 0, kMeasureTexts - 1);
        a.colours[k] = static_cast<uint32_t>(p.measure_colour[k]);
        QLabel* l = mrl[k];
        l->setFont(label_font());
        style_label(l, a.colours[k]);
        // A label beyond the count shows blanks rather than disappearing.
        l->setVisible(true);
        l->setContextMenuPolicy(Qt::DefaultContextMenu);
        l->installEventFilter(&a);
    }
    measurepanel->installEventFilter(&a);
    a.lb_logic_info = measurepanel->findChild<QLabel*>(QStringLiteral("lb_logic_info"));
    a.measure_scroll = new QScrollBar(Qt::Vertical, measurepanel);
    a.measure_scroll->setObjectName(QStringLiteral("measure_scroll"));
    a.measure_scroll->hide();
    connect(a.measure_scroll, &QScrollBar::valueChanged, this, [this] { measurepanelResize(); });

    a.label_menu = new QMenu(this);
    a.label_menu->setObjectName(QStringLiteral("MeasurePopup"));
    a.label_menu->addAction(tr("Copy Current Measurement"), this, &TMainForm::CopyCurrentMeasurement1Click)
        ->setObjectName(QStringLiteral("CopyCurrentMeasurement1"));
    a.label_menu->addAction(tr("Copy All Measurements"), this, &TMainForm::SaveAll1Click)
        ->setObjectName(QStringLiteral("SaveAll1"));

    a.filter = [this](QObject* watched, QEvent* event) {
        // The wheel over the panel or a read-out scrolls the read-outs when they need it.
        const bool on_panel = watched == measurepanel || std::find(mrl.begin(), mrl.end(), watched) != mrl.end() ||
                              (statistics_ && watched == statistics_->table);
        if (on_panel && event->type() == QEvent::Wheel && analysis_->measure_scroll->isVisible()) {
            QCoreApplication::sendEvent(analysis_->measure_scroll, event);
            return true;
        }
        if (watched == measurepanel) {
            if (event->type() == QEvent::Resize) measurepanelResize();
            return false;
        }
        for (int i = 0; i < kMeasureTexts; ++i) {
            if (watched != mrl[static_cast<std::size_t>(i)]) continue;
            if (event->type() == QEvent::MouseButtonDblClick) {
                mrl_0Click(i);
                return true;
            }
            if (event->type() == QEvent::ContextMenu) {
                mrl_3ContextPopup(i);
                analysis_->label_menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
        }
        return false;
    };

    // "FA", "FB", "NFT": a row of the control panel, above its stretch.
    auto* row = new QHBoxLayout;
    const char* names[3][2] = {{"fabutton", "FA"}, {"fbbutton", "FB"}, {"nftbutton", "NFT"}};
    const int modes[3] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(names[i][1]), controlpanel);
        b->setObjectName(QString::fromLatin1(names[i][0]));
        connect(b, &QPushButton::clicked, this, [this, mode = modes[i]] { fabuttonClick(mode); });
        row->addWidget(b);
        a.tracking_buttons[static_cast<std::size_t>(i)] = b;
    }
    if (auto* col = qobject_cast<QBoxLayout*>(controlpanel->layout()))
        col->insertLayout(std::max(0, col->count() - 1), row);
    fabuttonClick(0);

    if (a.select) {
        a.select->on_ok = [this] {
            AnalysisLinks& s = *analysis_;
            const auto k = static_cast<std::size_t>(s.selected_label);
            s.items[k] = s.select->selection_index();
            s.colours[k] = s.select->colour();
            style_label(mrl[k], s.colours[k]);
            const int count = s.select->count();
            orv::UserPrefs& up = ctx_.user_prefs;
            for (std::size_t i = 0; i < s.items.size(); ++i) {
                up.measure_item[i] = static_cast<int16_t>(s.items[i]);
                up.measure_colour[i] = static_cast<int32_t>(s.colours[i]);
            }
            up.measure_count = static_cast<int16_t>(count);
            ctx_.current_settings.measure_count = static_cast<int16_t>(count);
            measurepanelResize();
        };
        a.select->on_default = [this] {
            const AnalysisLinks& s = *analysis_;
            const orv::UserPrefs& d = ctx_.default_prefs;
            const auto k = static_cast<std::size_t>(s.selected_label);
            s.select->load(d.measure_item[k], static_cast<uint32_t>(d.measure_colour[k]), d.measure_count);
        };
    }
    measurepanelResize();
}

void TMainForm::measurepanelResize() {
    if (!analysis_) return;
    const AnalysisLinks& a = *analysis_;
    const int count = ctx_.current_settings.measure_count;
    const int width = measurepanel->width();
    const int height = measurepanel->height();
    for (int i = 0; i < kMeasureTexts; ++i) {
        const auto k = static_cast<std::size_t>(i);
        QLabel* l = mrl[k];
        const std::string_view text = orv::measure_label_text(a.result, i, a.items[k], count);
        l->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        const bool clipped = i < count && orv::measure_item_clipped(a.result, a.items[k]);
        style_label(l, clipped ? kClippedColour : a.colours[k]);
    }
    // The labels flow in rows across `w`, from (10, 7) moved up by `offset`; returns the bottom
    // of the last row.
    const auto flow = [this](int w, bool place, int offset) {
        int left = 10;
        int top = 7;
        for (int i = 0; i < kMeasureTexts; ++i) {
            QLabel* l = mrl[static_cast<std::size_t>(i)];
            if (i > 0 && w < left + l->width() + 1) {
                top += l->height();
                left = 10;
            }
            if (place) l->move(left, top - offset);
            left += l->width();
        }
        return top + mrl.back()->height();
    };
    // Rows that do not fit scroll, beside a bar at the right edge; the logic mode's text covers
    // the panel and needs none.
    QScrollBar* bar = a.measure_scroll;
    const bool logic_text = a.lb_logic_info && a.lb_logic_info->isVisible();
    // With the "Statistics" switch on, the statistics rows of the shown read-outs take the
    // labels' place.
    StatisticsTable* table = statistics_ && !logic_text && statistics_->panel_statistics() ? statistics_->table : nullptr;
    if (statistics_ && statistics_->table) statistics_->table->setVisible(table != nullptr);
    // The labels come back only where the rows hid them, and never over the logic mode's text
    // (which hides them itself).
    if (table && !statistics_->labels_hidden) {
        for (QLabel* l : mrl) l->hide();
        statistics_->labels_hidden = true;
    } else if (!table && !logic_text && statistics_ && statistics_->labels_hidden) {
        for (QLabel* l : mrl) l->show();
        statistics_->labels_hidden = false;
    }
    if (table) {
        std::array<int, kMeasureTexts> items{};
        const std::size_t shown = static_cast<std::size_t>(std::clamp(count, 0, kMeasureTexts));
        for (std::size_t i = 0; i < shown; ++i) items[i] = orv::stat_item_of_selection(a.items[i]);
        table->set_rows(std::span(items).first(shown), std::span(a.colours).first(shown));
    }
    const auto bottom = [&](int w) { return table ? table->lay_out(w) : flow(w, false, 0); };
    const int bar_width = bar ? bar->sizeHint().width() : 0;
    const bool scroll = bar && !logic_text && bottom(width) > height;
    const int rows_width = scroll ? width - bar_width : width;
    if (bar) {
        const QSignalBlocker block(bar);
        bar->setVisible(scroll);
        bar->setGeometry(width - bar_width, 0, bar_width, height);
        bar->setRange(0, scroll ? bottom(rows_width) + 7 - height : 0);
        bar->setPageStep(height);
        bar->setSingleStep(mrl.front()->height());
    }
    const int offset = scroll ? bar->value() : 0;
    if (table) {
        table->setGeometry(0, -offset, rows_width, table->lay_out(rows_width));
        if (bar) bar->raise();
    } else {
        flow(rows_width, true, offset);
    }
    if (a.lb_logic_info) a.lb_logic_info->setGeometry(10, 10, width - 20, height - 20);
}

void TMainForm::mrl_0Click(int label) {
    AnalysisLinks& a = *analysis_;
    a.selected_label = std::clamp(label, 0, kMeasureTexts - 1);
    if (!a.select) return;
    const auto k = static_cast<std::size_t>(a.selected_label);
    a.select->show();
    a.select->raise();
    a.select->load(a.items[k], a.colours[k], ctx_.current_settings.measure_count);
}

void TMainForm::mrl_3ContextPopup(int label) { analysis_->context_label = std::clamp(label, 0, kMeasureTexts - 1); }

void TMainForm::CopyCurrentMeasurement1Click() {
    const int label = std::max(0, analysis_->context_label);
    const std::string text =
        orv::copy_current_measurement(mrl[static_cast<std::size_t>(label)]->text().toLatin1().toStdString());
    if (!put_text_on_clipboard(text)) show_message_box(kCopyCurrentFailed, "RTM5800");
}

void TMainForm::SaveAll1Click() {
    std::array<std::string, kMeasureTexts> texts;
    std::array<std::string_view, kMeasureTexts> views;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = mrl[i]->text().toLatin1().toStdString();
        views[i] = texts[i];
    }
    if (!put_text_on_clipboard(orv::copy_all_measurements(views))) show_message_box(kCopyAllFailed, "RTM5800");
}

void TMainForm::fabuttonClick(int mode) {
    AnalysisLinks& a = *analysis_;
    a.tracking = mode == 1 ? orv::FrequencyTracking::ChannelA
                 : mode == 2 ? orv::FrequencyTracking::ChannelB
                             : orv::FrequencyTracking::None;
    const int pressed = mode == 1 ? 0 : (mode == 2 ? 1 : 2);
    for (int i = 0; i < 3; ++i) {
        if (QPushButton* b = a.tracking_buttons[static_cast<std::size_t>(i)])
            b->setStyleSheet(i == pressed ? QStringLiteral("color: #00ff00;") : QStringLiteral("color: #000000;"));
    }
}

void TMainForm::on_peak_pass_done() {
    AnalysisLinks& a = *analysis_;
    PeakThread* w = a.peak_thread;
    w->take_pass();
    const orv::PeakPassOutput& out = w->output();
    a.result = out.measure;
    measurepanelResize();
    if (out.meter_updated && a.meter && a.meter->isVisible()) a.meter->show_readings(out.meter);

    const orv::TrackingDecision& d = out.tracking;
    const orv::Torv& cur = ctx_.current_settings;
    const orv::Torv& frame = w->job().frame_settings;
    const int16_t frame_position = d.channel == 0 ? frame.a_position : frame.b_position;
    const int16_t position = d.channel == 0 ? cur.a_position : cur.b_position;
    // A decision is only as good as the frame it was made on: one made with settings that changed
    // since, with tracking switched off or outside Auto, Normal and Single is dropped.
    const bool current = a.tracking != orv::FrequencyTracking::None && running_mode(cur.run_mode) &&
                         frame.time_base == cur.time_base && frame_position == position;
    if (d.active && current && panel_->follow_tracking(d, view_width())) ++a.tracking_steps;
    w->release();
}

} // namespace orv::ui
