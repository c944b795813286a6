// SPDX-License-Identifier: MIT
// The AUTOSET key on the window against the simulated instrument (1 kHz, 3 V sine on A; 500 Hz,
// 1.5 V square on B): where it sits, its accelerator, Autoset through it with the panel following
// and its progress on the key, and "Undo Autoset".
#include "front_panel_fixture.h"

#include "core/panel/autoset.h"
#include "core/panel/panel_controller.h"
#include "core/scope/tables.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

class AutosetKey : public orv::test::MainWindowFixture {
protected:
    QPushButton* key() { return form().findChild<QPushButton*>(QStringLiteral("autoset_key")); }
};

// In the cells the hidden FREE RUN and RECORDE keys leave: without it every control of the
// panel stays where it is.
TEST_F(AutosetKey, SitsWhereNoOtherControlMoves) {
    QWidget* panel = form().findChild<QWidget*>(QStringLiteral("controlpanel"));
    ASSERT_NE(key(), nullptr);
    ASSERT_TRUE(key()->isVisible());
    const auto places = [&] {
        std::vector<std::pair<QWidget*, QRect>> out;
        for (QWidget* w : panel->findChildren<QWidget*>())
            if (w != key() && w->isVisibleTo(panel))
                out.emplace_back(w, QRect(w->mapTo(panel, QPoint(0, 0)), w->size()));
        return out;
    };
    const auto with_key = places();
    ASSERT_GT(with_key.size(), 20u);
    key()->hide();
    panel->layout()->activate();
    QApplication::processEvents();
    EXPECT_EQ(places(), with_key);
}

TEST_F(AutosetKey, AltUFramesTheInputsAndUndoPutsTheSettingsBack) {
    // Alt+U is the key's alone: no key or menu-bar entry of the window shares it.
    int owners = 0;
    const QKeySequence alt_u(Qt::ALT | Qt::Key_U);
    for (const QAbstractButton* b : form().findChildren<QAbstractButton*>())
        owners += QKeySequence::mnemonic(b->text()) == alt_u;
    for (const QAction* a : form().menuBar()->actions()) owners += QKeySequence::mnemonic(a->text()) == alt_u;
    EXPECT_EQ(owners, 1);

    orv::Torv& s = settings();
    form().panel().set_volt_div(0, 8);
    form().panel().set_time_base(12, form().view_width());
    form().panel().press_run_button(orv::RunMode::Hold, form().view_width());
    const orv::Torv before = s;

    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    QTest::keyClick(&form(), Qt::Key_U, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().autoset().running(); }, 2000));
    EXPECT_TRUE(key()->text().endsWith(QLatin1Char('%'))) << key()->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form().autoset().running(); }, 10000));
    ASSERT_EQ(form().autoset().state(), orv::panel::AutosetState::Done);
    EXPECT_EQ(key()->text(), QStringLiteral("A&UTOSET"));
    EXPECT_EQ(s.a_volt_div, 4); // 1 V/div: 6 divisions of the 3 V sine
    EXPECT_EQ(s.b_volt_div, 3); // 0.5 V/div
    EXPECT_EQ(s.run_mode, orv::RunMode::Auto);
    EXPECT_EQ(s.trigger_source, 0);
    EXPECT_EQ(s.trigger_edge, orv::kTriggerEdgeRising);
    const double periods = 1000.0 * 10 * orv::time_per_div_ms(s.time_base) * 1e-3;
    EXPECT_TRUE(periods >= 2.0 - 1e-9 && periods <= 5.0 + 1e-9) << periods;
    // The panel shows what it chose, as for a hand on the knob.
    EXPECT_EQ(form().findChild<QComboBox*>(QStringLiteral("a_div_cb"))->currentText(), QStringLiteral("1V/Div"));
    EXPECT_EQ(form().highlighted_run_button(), static_cast<int>(orv::RunMode::Auto));

    QAction* undo = form().findChild<QAction*>(QStringLiteral("UndoAutoset1"));
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(s.a_volt_div, before.a_volt_div);
    EXPECT_EQ(s.b_volt_div, before.b_volt_div);
    EXPECT_EQ(s.time_base, before.time_base);
    EXPECT_EQ(s.trigger_level, before.trigger_level);
    EXPECT_EQ(s.run_mode, orv::RunMode::Hold);
    EXPECT_EQ(form().findChild<QComboBox*>(QStringLiteral("a_div_cb"))->currentText(), QStringLiteral("10mV/Div"));
}

} // namespace
