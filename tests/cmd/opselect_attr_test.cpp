// The select command's common attribute through a command input bar built from its item
// tables: the attribute controls by the kind of the selection, a line style or line type the
// selection already has (no undo step) and a real change (one undo step that restores every
// attribute), the layer typed as text, locked layers; prompts, pages and titles; the
// automation selection request (modes, title, cancel and end).

#include "opselect_support.h"

#include "cmd/app/app.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/bars/rbar_items.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/kit/qn_message_box.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <set>

namespace seltest {
namespace {

// Kept at file scope because barSource is a plain function pointer and can't reach the fixture.
// The QPointer turns null when the bar is destroyed, so the null checks below still hold after a
// delete.
QPointer<CorRubberBar> g_bar;
// Ignores the command it is asked for: container 0 is the test bar for whichever command asks, or
// null while there is no bar, and other containers get null.
QWidget* barSource(CKOperate*, int which) { return which == 0 ? g_bar.data() : nullptr; }

class AttrTest : public SelectTest {
protected:
    // The early return is needed because a fatal failure in the base SetUp only leaves that
    // function. Without it, this one would go on with a half-built fixture.
    void SetUp() override {
        SelectTest::SetUp();
        if (HasFatalFailure()) return;
        m_old = CKRBarExchange::ckSetContainerSource(barSource);
        setScale(10.0);
    }
    // The bar is detached from its command and deleted first, while the document and command of
    // the base fixture still exist. Deleting a null pointer does nothing, so tests that never made
    // a bar pass through here too.
    void TearDown() override {
        if (g_bar) g_bar->m_pOperate = nullptr;
        delete g_bar.data();
        CKRBarExchange::ckSetContainerSource(m_old);
        // Closes message windows that a test left open, so that shownMessage can't pick them up in
        // the next test. topLevelWidgets returns a list of its own, so closing windows inside the
        // loop doesn't disturb it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w)) m->close();
        SelectTest::TearDown();
    }
    // The select command's bar: its attribute controls by the selection, then the line-style
    // and line-type combos.
    CorRubberBar* makeBar() {
        // The table is passed on without a length, and the empty item closes it. It is static so
        // that it outlives this call. The codes 138 and 133 are also the control ids the tests use
        // to reach the two combos.
        static const CKRBarItemDef kMain[] = {item(138, 60), item(133, 54), {}};
        // A second call in one test replaces the bar. The old one lets go of its command before it
        // is deleted, as in TearDown.
        if (g_bar) {
            g_bar->m_pOperate = nullptr;
            delete g_bar.data();
        }
        CorRubberBar::ckResetCharUnit(8);
        CkExMDIFrameWnd::ShowPane(frame, 6, 1);
        // g_bar has to be set before ckUpdateRBar below, since barSource hands out this pointer.
        g_bar = new CorRubberBar(0);
        g_bar->m_pDoc = doc;
        g_bar->m_pOperate = sel();
        g_bar->ckCreateIn(dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(frame, 6)));
        // The first table is fetched from the command at this moment and depends on what is
        // selected. Tests therefore make their selection before calling makeBar; a later change in
        // the kind of selection needs a new bar.
        g_bar->ckSetItemDef(sel()->ckGetSelRBarDef(), kMain, TRUE);
        g_bar->ckShowInPane(TRUE);
        spin(0);
        sel()->ckUpdateRBar(0, 0);
        return g_bar;
    }
    static CKRBarItemDef item(WORD code, short width) {
        CKRBarItemDef d;
        d.code = code;
        d.width = width;
        return d;
    }
    // Items without a window or with an id of zero or less are left out. As the result is a set,
    // comparisons ignore the order of the controls and would not notice a repeated id.
    std::set<int> barIds() const {
        std::set<int> ids;
        for (CRBI_Base* it : g_bar->ckGetItems())
            if (QWidget* w = it->ckGetWnd(); w && tvui::GetDlgCtrlID(w) > 0) ids.insert(tvui::GetDlgCtrlID(w));
        return ids;
    }
    // Chooses an entry as the drop-down list does: the entry becomes current and the combo
    // reports the choice.
    bool choose(int id, int index) {
        // A missing control, one that is not a combo box and an index outside the list all give
        // false, so callers wrap this in ASSERT_TRUE to tell a failed choice from one without
        // effect.
        auto* c = qobject_cast<QComboBox*>(barCtrl(id));
        if (!c || index < 0 || index >= c->count()) return false;
        c->setCurrentIndex(index);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand. It also goes out when the entry was already current, which the tests that
        // choose the present value rely on.
        emit c->activated(index);
        spin(0);
        return true;
    }
    QWidget* barCtrl(int id) const { return g_bar ? tvui::GetDlgItem(g_bar, id) : nullptr; }
    // Types into the bar's editable combo and presses Enter.
    bool typeIn(int id, const QString& text) {
        auto* c = qobject_cast<QComboBox*>(barCtrl(id));
        // lineEdit is null for a combo that is not editable, so typing into such a control gives
        // false.
        QLineEdit* edit = c ? c->lineEdit() : nullptr;
        if (!edit) return false;
        edit->setFocus();
        // Selecting the old text makes the typed keys replace it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        spin(0);
        return true;
    }
    // Handles pending events first, then returns the text of the first visible message window. An
    // empty result stands for no message, so a window with empty text would count as none.
    static QString shownMessage() {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w); m && m->isVisible()) return m->text();
        return QString();
    }
    static void closeMessages() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w)) m->close();
        QApplication::processEvents();
    }
    // Two lines of one attribute, both selected under the select command.
    void twoLines(const _CZlEntAttr& attr) {
        // The lines run from x 0 to 10 at y 0 and y 1. entity(0) and entity(1) are these lines
        // only if the drawing was empty before. The attributes are written straight into the
        // entities, before the callers read their undo count.
        for (int i = 0; i < 2; ++i) {
            addLine({0.0, double(i)}, {10.0, double(i)});
            CZlEnt* e = entity(i);
            e->m_mcColor1 = attr.m_mcColor1;
            e->m_mcColor2 = attr.m_mcColor2;
            e->m_byPen1 = attr.m_byPen1;
            e->m_byPen2 = attr.m_byPen2;
            e->m_byLType = attr.m_byLType;
            e->m_wLayer = attr.m_wLayer;
        }
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(startSelect(), nullptr);
        selectAll();
    }
    // Both colours get the same index and both pens the same number, so a test can check the first
    // of each pair. The casts cut larger numbers down to the field width.
    static _CZlEntAttr lineAttr(int colour, int pen, int ltype, int layer) {
        _CZlEntAttr a;
        a.m_mcColor1.setIndex(colour);
        a.m_mcColor2.setIndex(colour);
        a.m_byPen1 = a.m_byPen2 = BYTE(pen);
        a.m_byLType = BYTE(ltype);
        a.m_wLayer = WORD(layer);
        return a;
    }

    CKRBarExchange::ContainerSource m_old = nullptr;
};

TEST_F(AttrTest, AttributeControlsFollowTheKindOfTheSelection) {
    struct Case {
        int type;
        std::set<int> ids;
    };
    // 138 and 133 come from the fixed table in makeBar and so appear in every case. The rest
    // follows the selection: type 26 lacks 98, and type 27 keeps only 136.
    const Case cases[] = {{1, {91, 99, 98, 97, 136, 138, 133}},
                          {26, {91, 99, 97, 136, 138, 133}},
                          {27, {136, 138, 133}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case gets a fresh fixture, so exactly one entity exists and the former bar is gone.
        // The last SetUp is paired with the TearDown that the test framework runs.
        TearDown();
        SetUp();
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(CZlEnt::ckCreate(c.type, group()), 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        ASSERT_NE(startSelect(), nullptr);
        group()->ckSelectAll(1, 0, 2, 0, 0, 0);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        makeBar();
        EXPECT_EQ(barIds(), c.ids);
    }
}

TEST_F(AttrTest, ALineStyleTheSelectionHasRecordsNothingAndAnotherIsOneUndoStep) {
    CZlEnv* env = base()->ckGetCZlEnv();
    env->kGetLStyleArray().clear();
    CZlEnvLStyle s0, s1;
    s0.m_strName = "a";
    s0.m_mcColor.setIndex(2);
    s0.m_byPen = 2;
    s0.m_byLType = 1;
    s1.m_strName = "b";
    s1.m_mcColor.setIndex(4);
    s1.m_byPen = 3;
    s1.m_byLType = 2;
    // The array is filled before makeBar, so entries 0 and 1 of the combo are s0 and s1. The lines
    // carry colour 2, pen 2 and line type 1, which is exactly s0: choosing entry 0 changes
    // nothing, while entry 1 changes all three values in one step.
    env->kGetLStyleArray() = {s0, s1};
    twoLines(lineAttr(2, 2, 1, 1));
    makeBar();
    const int steps = undoSteps();
    ASSERT_TRUE(choose(138, 0));
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(choose(138, 1));
    EXPECT_EQ(undoSteps(), steps + 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entity(i)->m_byLType, 2);
        EXPECT_EQ(entity(i)->m_byPen1, 3);
        EXPECT_EQ(entity(i)->m_mcColor1.m_wIndex, 4);
    }
    doc->OnEditUndo();
    spin(0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entity(i)->m_byLType, 1);
        EXPECT_EQ(entity(i)->m_byPen1, 2);
        EXPECT_EQ(entity(i)->m_mcColor1.m_wIndex, 2);
        EXPECT_EQ(entity(i)->m_wLayer, 1);
    }
}

TEST_F(AttrTest, ALineTypeIsAppliedOnlyWhereItDiffers) {
    twoLines(lineAttr(1, 1, 3, 1));
    makeBar();
    const int steps = undoSteps();
    // Entry numbers start at 0 and line types at 1: entry 2 is type 3, which both lines already
    // have, and entry 4 is type 5.
    ASSERT_TRUE(choose(133, 2));
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(choose(133, 4));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(entity(0)->m_byLType, 5);
    EXPECT_EQ(entity(1)->m_byLType, 5);
}

TEST_F(AttrTest, AVaryingLineTypeIsMarkedAndAnyChoiceAppliesIt) {
    twoLines(lineAttr(1, 1, 3, 1));
    // Changed before the bar is built, so the selection holds types 3 and 1. Both lines are still
    // on layer 1, so the layer control 136 is not marked.
    entity(1)->m_byLType = 1;
    makeBar();
    EXPECT_TRUE(ckbar::isUndef(barCtrl(133)));
    EXPECT_FALSE(ckbar::isUndef(barCtrl(136)));
    const int steps = undoSteps();
    // The first entity's type: still a change, for the second differs.
    ASSERT_TRUE(choose(133, 2));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(entity(1)->m_byLType, 3);
    // Reads the selection into the bar again; both lines now have type 3, so the mark goes.
    sel()->ckUpdateRBar(0, 0);
    EXPECT_FALSE(ckbar::isUndef(barCtrl(133)));
}

TEST_F(AttrTest, LayerTypedAsText) {
    struct Case {
        const char* text;
        int layer;          // layer of the selection afterwards
        bool message;       // a message window is shown
        int steps;          // undo steps added
    };
    // The L is optional and may be in either case. The numbers 0 and 256 are dropped silently,
    // whereas abc brings a message; in all three the lines stay on layer 1 with no undo step.
    const Case cases[] = {{"L12", 12, false, 1}, {"l12", 12, false, 1}, {"12", 12, false, 1},
                          {"0", 1, false, 0},    {"256", 1, false, 0},  {"abc", 1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        twoLines(lineAttr(1, 1, 1, 1));
        makeBar();
        const int steps = undoSteps();
        ASSERT_TRUE(typeIn(136, QString::fromLatin1(c.text)));
        EXPECT_EQ(entity(0)->m_wLayer, c.layer);
        EXPECT_EQ(entity(1)->m_wLayer, c.layer);
        EXPECT_EQ(undoSteps(), steps + c.steps);
        EXPECT_EQ(!shownMessage().isEmpty(), c.message);
        closeMessages();
    }
}

TEST_F(AttrTest, ALockedLayerIsRefusedWithMessage3141) {
    twoLines(lineAttr(1, 1, 1, 1));
    // Sets one status bit on layer 7 and keeps the others. The lines themselves are on layer 1, so
    // it is the target layer that blocks the change.
    base()->ckGetCZlPicInfo()->ckGetLayer(7)->m_byStatus |= CZlLayer::ST_BACK;
    makeBar();
    const int steps = undoSteps();
    ASSERT_TRUE(typeIn(136, "L7"));
    EXPECT_EQ(entity(0)->m_wLayer, 1);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(shownMessage().contains(QString::fromUtf16(u"ロックされたレイヤ")));
}

TEST_F(AttrTest, PromptsPagesAndTitles) {
    ASSERT_NE(startSelect(), nullptr);
    // Starting at -1 makes a count that the call never fills in fail the check.
    int count = -1, show = -1;
    const int* pages = nullptr;
    EXPECT_EQ(sel()->ckGetStepMessageID(), 10856u);
    EXPECT_EQ(sel()->ckGetPropSheetID(&count, &pages, &show), 10405);
    EXPECT_EQ(count, 1);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages[0], 10031);
    addLine({0.0, 0.0}, {10.0, 0.0});
    selectAll();
    EXPECT_EQ(sel()->ckGetPropSheetID(&count, &pages, &show), 10406);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pages[1], 10002);
    EXPECT_EQ(sel()->ckGetSelKind(), 0);
    // Mode 2 (cross line) asks for its points.
    doc->m_nSelKind = 1;
    EXPECT_EQ(sel()->ckGetSelMethod(), 2);
    EXPECT_EQ(sel()->ckGetStepMessageID(), 10708u);
    // The prompt follows the number of points taken: 10708 at 0, 10709 at 1, and at 2 the general
    // prompt 10856 again.
    sel()->m_nSelPoint = 1;
    EXPECT_EQ(sel()->ckGetStepMessageID(), 10709u);
    sel()->m_nSelPoint = 2;
    EXPECT_EQ(sel()->ckGetStepMessageID(), 10856u);
    sel()->m_nSelPoint = 0;
    doc->m_nSelKind = 0;
}

// A click that selects hands over to the command that suits the selection (2146): the
// select command comes back with the selection and the node list in place.
TEST_F(AttrTest, AClickThatSelectsHandsOverWithTheNodesInPlace) {
    addLine({0.0, 0.0}, {10.0, 0.0});
    CKOpSelect* first = startSelect();
    ASSERT_NE(first, nullptr);
    // The point lies on the line but away from its nodes at x 0, 5 and 10. After the click the
    // command is fetched anew through sel(), because the handover may replace the object; first
    // must not be used from here on.
    clickAt({2.5, 0.0});
    spin(20);
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    ASSERT_NE(sel(), nullptr);
    EXPECT_EQ(sel()->ckGetCmdID(), int(ID_SELECT));
    EXPECT_EQ(nodeCount(), 3);
    // Clearing the selection empties the nodes.
    doc->OnSelectClear();
    spin(20);
    EXPECT_EQ(group()->ckGetSelCn(), 0);
    EXPECT_EQ(nodeCount(), 0);
}

// The automation selection request: keep flag and request mode.
class AutoRequestTest : public SelectTest {
protected:
    // The mode may carry further flags such as OPAUTO_STARTED, as it is simply combined with the
    // keep flag. The result can be null, so callers check it.
    CKOpSelect* startRequest(unsigned mode) {
        doc->OnEditSelect(doc, OPAUTO_KEEPSEL | mode);
        spin(0);
        return sel();
    }
};

TEST_F(AutoRequestTest, RequestModesSetTheDocumentsSelectionSettings) {
    struct Case {
        unsigned mode;
        int kind, remove, pickOnly, kindLock, method;
    };
    // Where the method is not 0, kinds 0 to 2 give method kind + 1 and kind 3 gives 15. Modes 9,
    // 12 and 13 have method 0 although their kind is 0, so the method can't be worked out from the
    // kind alone. The unlisted mode 77 behaves like mode 0.
    const Case cases[] = {{0, 0, 0, 0, 0, 1},  {2, 1, 0, 0, 0, 2},  {7, 2, 1, 0, 0, 3}, {4, 3, 0, 0, 0, 15},
                          {9, 0, 0, 0, 0, 0},  {10, 1, 0, 0, 1, 2}, {11, 1, 1, 0, 1, 2}, {12, 0, 0, 1, 0, 0},
                          {13, 0, 1, 1, 0, 0}, {77, 0, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Cleared for each case, so a value left by the case before can't pass for one set by this
        // request.
        doc->m_nSelKind = 0;
        doc->m_bSelRemove = 0;
        doc->m_bSelPickOnly = 0;
        CKOpSelect* op = startRequest(c.mode);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(doc->m_nSelKind, c.kind);
        EXPECT_EQ(doc->m_bSelRemove, c.remove);
        EXPECT_EQ(doc->m_bSelPickOnly, c.pickOnly);
        EXPECT_EQ(op->m_bKindLock, c.kindLock);
        EXPECT_EQ(op->ckGetSelMethod(), c.method);
        int count = -1;
        const int* pages = nullptr;
        EXPECT_EQ(op->ckGetPropSheetID(&count, &pages, nullptr), c.mode == 9 ? 10601 : 10602);
        EXPECT_EQ(count, 0);
    }
}

TEST_F(AutoRequestTest, RightReleaseWithTheKindLockedCancelsAndEndingWithASelectionGivesOne) {
    CZilApp* app = ckGetZilApp();
    ASSERT_NE(app, nullptr);
    setScale(10.0);
    addLine({0.0, 0.0}, {10.0, 0.0});
    for (const int cancel : {1, 0}) {
        SCOPED_TRACE(cancel);
        // The wait is opened before the request starts, and its number is used afterwards to ask
        // for the result.
        const int wait = app->ckBeginAutoWait();
        // Mode 10 locks the kind, as the table in the test above shows; mode 0 doesn't.
        CKOpSelect* op = startRequest((OPAUTO_STARTED) | (cancel ? 10u : 0u));
        ASSERT_NE(op, nullptr);
        if (cancel) {
            clickAt({5.0, 5.0}, Qt::RightButton);
            EXPECT_EQ(app->ckGetAutoResult(wait), 0);
        } else {
            // The command can be ended only once something is selected, so the same question is
            // asked before and after selectAll.
            EXPECT_FALSE(op->ckIsEnableTermpoint());
            selectAll();
            EXPECT_TRUE(op->ckIsEnableTermpoint());
            op->ckOnInputTermpoint(0);
            EXPECT_EQ(app->ckGetAutoResult(wait), 1);
        }
        EXPECT_FALSE(app->ckIsAutoRunning(wait));
        app->ckLoopOpeCmdActiveX(wait);
        // A first argument of 0 clears the selection. The next pass expects that ending is not yet
        // possible, which a leftover selection would upset.
        group()->ckSelectAll(0, 0, 2, 0, 0, 1);
    }
}

// The cross request (mode 10): a click answers it with the entity under the press, a drag
// selects by the cross line; either ends the request with result 1.
TEST_F(AutoRequestTest, TheCrossRequestIsAnsweredByAClickOrACrossLine) {
    CZilApp* app = ckGetZilApp();
    ASSERT_NE(app, nullptr);
    setScale(10.0);
    addLine({0.0, 0.0}, {10.0, 0.0});
    addLine({0.0, 5.0}, {10.0, 5.0});
    for (const bool drag : {false, true}) {
        SCOPED_TRACE(drag);
        // The click pass leaves the first line selected; without this the drag pass would not
        // start from an empty selection.
        group()->ckSelectAll(0, 0, 2, 0, 0, 1);
        const int wait = app->ckBeginAutoWait();
        CKOpSelect* op = startRequest(OPAUTO_STARTED | 10u);
        ASSERT_NE(op, nullptr);
        if (drag) {
            // A vertical stroke across both lines.
            moveTo({3.0, -2.0});
            pressAt({3.0, -2.0});
            moveTo({3.0, 2.0});
            // The last move stops at y 2, past the first line only. Both lines are selected only
            // if the stroke runs on to the release point at y 7, beyond the second line at y 5.
            releaseAt({3.0, 7.0});
            EXPECT_EQ(group()->ckGetSelCn(), 2);
        } else {
            clickAt({6.0, 0.0});
            EXPECT_EQ(group()->ckGetSelCn(), 1);
            EXPECT_TRUE(entity(0)->ckIsSelected());
        }
        EXPECT_EQ(app->ckGetAutoResult(wait), 1);
        EXPECT_FALSE(app->ckIsAutoRunning(wait));
        app->ckLoopOpeCmdActiveX(wait);
    }
}

} // namespace
} // namespace seltest
