// Keys typed at the real main window with a drawing open: every built-in key reaches its
// command, once, with no shortcut ambiguous; the keys have their effects; the drawing windows'
// own keys switch and close them.

#include "input_support.h"

#include "cmd/app/doc.h"
#include "cmd/app/menu_keys.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "ui/frame/key_vk.h"

#include <functional>

namespace {

using tvtest::InputTest;
using tvtest::qtWarnings;

Qt::KeyboardModifiers modifiersOf(QKeyCombination combo) { return combo.keyboardModifiers(); }

TEST_F(InputTest, EveryBuiltInKeyReachesItsCommandOnce) {
    ASSERT_NE(activeView(), nullptr);
    frame()->swallow = true;
    int keys = 0;
    for (const ACCEL& a : CZilMenuKeys::ckBuiltInAccel()) {
        const QKeyCombination combo = tvui::accelToKeyCombination(a.fVirt, a.key);
        ASSERT_NE(combo.key(), Qt::Key(0)) << a.key;
        frame()->commands.clear();
        qtWarnings().clear();
        QTest::keyClick(frame(), combo.key(), modifiersOf(combo));
        spin(5);
        EXPECT_EQ(frame()->commands, std::vector<UINT>{UINT(a.cmd)})
            << "key " << a.key << " flags " << int(a.fVirt) << " command " << a.cmd;
        for (const QString& w : qtWarnings())
            EXPECT_FALSE(w.contains(QStringLiteral("Ambiguous"))) << w.toStdString();
        ++keys;
    }
    EXPECT_EQ(keys, CZilMenuKeys::kBuiltInAccelCount);
    frame()->swallow = false;
    // The commands these keys run with a fresh drawing open are not refused by the update road
    // (the drawing range's rule leaves the view's and the document's own commands alone). Save,
    // select all and delete need something in the drawing: their rules refuse an empty one.
    for (UINT id : {57600u, 57601u, 1401u, 1403u, 1404u, 1511u, 2035u, 2041u, 2042u, 2043u, 2044u}) {
        CCmdUI state(nullptr, id);
        frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state);
        EXPECT_FALSE(state.m_bEnableChanged && !state.m_bEnabled) << id;
    }
    for (UINT id : {57603u, 2014u, 1014u}) {
        CCmdUI state(nullptr, id);
        frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state);
        EXPECT_TRUE(state.m_bEnableChanged && !state.m_bEnabled) << id;
    }
}

#ifdef TVAN_SAMPLE_DRAWING
TEST_F(InputTest, KeysRunTheirCommands) {
    ASSERT_NE(openSample(), nullptr);
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    const int entities = doc->thisEntGrp()->ckGetEntCn();
    ASSERT_GT(entities, 0);
    const double whole = viewScale();
    const double ratio = doc->thisDbBase()->m_env.m_dPanZoom;
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        const char* what;
        std::function<bool()> effect;
    };
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::abs(b); };
    const Step steps[] = {
        {Qt::Key_PageUp, Qt::NoModifier, "zoom in", [&] { return near(viewScale(), whole * ratio); }},
        {Qt::Key_PageUp, Qt::NoModifier, "zoom in again", [&] { return near(viewScale(), whole * ratio * ratio); }},
        {Qt::Key_PageDown, Qt::NoModifier, "zoom out", [&] { return near(viewScale(), whole * ratio); }},
        {Qt::Key_W, Qt::ControlModifier, "zoom all", [&] { return near(viewScale(), whole); }},
        {Qt::Key_A, Qt::ControlModifier, "select all", [&] { return doc->thisEntGrp()->ckGetSelCn() == entities; }},
        {Qt::Key_Delete, Qt::NoModifier, "delete", [&] { return doc->thisEntGrp()->ckGetEntCn() == 0; }},
        {Qt::Key_Z, Qt::ControlModifier, "undo", [&] { return doc->thisEntGrp()->ckGetEntCn() == entities; }},
        {Qt::Key_Y, Qt::ControlModifier, "redo", [&] { return doc->thisEntGrp()->ckGetEntCn() == 0; }},
        {Qt::Key_Backspace, Qt::AltModifier, "undo by Alt+Backspace",
         [&] { return doc->thisEntGrp()->ckGetEntCn() == entities; }},
    };
    for (const Step& s : steps) {
        key(s.key, s.mods);
        EXPECT_TRUE(s.effect()) << s.what;
    }
}
#endif

TEST_F(InputTest, DrawingWindowKeysSwitchAndCloseThem) {
    // Two more drawings: three windows.
    key(Qt::Key_N, Qt::ControlModifier);
    key(Qt::Key_N, Qt::ControlModifier);
    QMdiArea* area = frame()->MDIClient();
    ASSERT_EQ(area->subWindowList().size(), 3);
    QMdiSubWindow* first = area->activeSubWindow();
    key(Qt::Key_F6, Qt::ControlModifier);
    QMdiSubWindow* second = area->activeSubWindow();
    EXPECT_NE(second, first);
    key(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(area->activeSubWindow(), first);
    // Ctrl+F4 closes the active drawing (an empty one: no question).
    key(Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    spin();
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_FALSE(area->subWindowList().contains(first));
}

} // namespace
