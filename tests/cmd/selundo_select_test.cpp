// The document's selection commands: select all, reverse, clear, delete and undo and redo of
// the delete, with the hints and regions the views see, at several scales.

#include "selundo_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/edit/op_sel_curve.h"
#include "db/core/circ.h"
#include "db/core/hints.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"

#include <cmath>

using namespace selundotest;

namespace {

// Select all asks the views for the selection's region, telling them only the selection grew.
constexpr LPARAM kSelGrown = LPARAM(ZLHINT_REGION) | ZLHINT_SELONLY;

constexpr LPARAM kDbOpeNow = 0x10000007;

// Lines i = 0 .. n-1 from (i, 0) to (i + 1, 1) times the scale, on layer 1.
void addLines(CZilDoc* doc, int n, double s) {
    for (int i = 0; i < n; ++i) doc->thisEntGrp()->ckInc(tvtest::line(i * s, 0, (i + 1) * s, s), 1, 0, nullptr);
}

void select(CZilDoc* doc, std::initializer_list<int> indexes) {
    for (int i : indexes) doc->thisEntGrp()->ckGetEntAt(i)->ckSelOn();
    doc->thisEntGrp()->ckReBuildGrpCnAr(1);
}

std::vector<int> selected(CZilDoc* doc) { return tvtest::stateOf(doc->thisEntGrp()).selected; }

bool isDefaultCommand(CZilDoc* doc) {
    CKOperate* op = doc->ckGetOperate();
    return op && op->ckGetCmdID() == ID_SELECT && dynamic_cast<CKOpSelect*>(op) != nullptr;
}

// The union of the cached extents of every entity.
CKDReg2D extentOf(CZilDoc* doc) {
    CKDReg2D r;
    r.kPreReg();
    CZlEntGrp* grp = doc->thisEntGrp();
    CKDReg2D e;
    for (int i = 0; i < grp->ckGetEntCn(); ++i)
        if (grp->ckGetReg2D(i, i, &e)) r.kExpand(e);
    return r;
}

class SelectCommands : public SelUndoTest {};

// Select all, delete, undo, redo over mixed drawings (degenerate figures among them) at
// every scale: undo gives back exactly the drawing that was deleted and repaints the step's
// region in one database-and-overlay update; redo deletes again.
TEST_F(SelectCommands, DeleteOfEverythingUndoneAndRedoneExactly) {
    for (const double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        CZilDoc* doc = open();
        fill(doc, 40, scale, unsigned(scale * 7 + 3));
        HintView* view = viewOf(doc);
        CZlEntGrp* grp = doc->thisEntGrp();

        clearHints();
        doc->OnSelectAll();
        ASSERT_GT(grp->ckGetSelCn(), 0);
        ASSERT_FALSE(view->hints.empty());
        EXPECT_EQ(view->hints.back().hint, kSelGrown);
        ASSERT_TRUE(view->hints.back().region.has_value());
        CKDReg2D sel;
        grp->ckGetSelReg2D(&sel);
        EXPECT_TRUE(holds(*view->hints.back().region, sel));

        const tvtest::GroupState before = tvtest::stateOf(grp);
        const int count = grp->ckGetEntCn();
        const int selectedCount = grp->ckGetSelCn();
        EXPECT_FALSE(doc->IsModified());
        clearHints();
        doc->OnEditDelete();
        EXPECT_EQ(grp->ckGetEntCn(), count - selectedCount);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(isDefaultCommand(doc));
        EXPECT_EQ(doc->ckGetCurrCmdID(), 1011u);
        ASSERT_FALSE(view->hints.empty());
        EXPECT_EQ(view->hints.front().hint, 1);
        ASSERT_TRUE(view->hints.front().region.has_value());
        const CKDReg2D deleted = *view->hints.front().region;
        EXPECT_TRUE(holds(deleted, sel));

        clearHints();
        doc->OnEditUndo();
        const tvtest::GroupState undone = tvtest::stateOf(grp);
        EXPECT_EQ(undone.records, before.records) << tvtest::firstDifference(undone, before);
        EXPECT_EQ(tvtest::consistencyFault(grp), "");
        // The select command also repaints its overlay (node marks); one hint touches the drawing.
        std::erase_if(view->hints, [](const auto& h) { return h.hint == 0x10007; });
        ASSERT_EQ(view->hints.size(), 1u);
        EXPECT_EQ(view->hints[0].hint, kDbOpeNow);
        ASSERT_TRUE(view->hints[0].regs.has_value());
        EXPECT_TRUE(view->hints[0].regs->ckIsDrawON());
        EXPECT_TRUE(holds(view->hints[0].regs->m_regDraw, deleted));

        clearHints();
        doc->OnEditRedo();
        EXPECT_EQ(grp->ckGetEntCn(), count - selectedCount);
        ASSERT_EQ(view->hints.size(), 1u);
        EXPECT_EQ(view->hints[0].hint, kDbOpeNow);
        ASSERT_TRUE(view->hints[0].regs.has_value());
        EXPECT_TRUE(holds(view->hints[0].regs->m_regDraw, deleted));
    }
}

// What the view shows after the undo of a delete is the drawing as it was, from the hints
// alone (the view is not told to draw everything again).
TEST_F(SelectCommands, UndoneDeleteIsPaintedAgain) {
    CZilDoc* doc = open();
    addLines(doc, 8, 10.0);
    HintView* view = viewOf(doc);
    view->kZoomAll(0);
    view->czInvalidDBDraw();
    const auto paint = [view] {
        view->OnDraw(QRegion(0, 0, view->ckGetClientRect().Width(), view->ckGetClientRect().Height()));
        return view->ckGetScreenImage().copy();
    };
    const QImage drawn = paint();
    doc->OnSelectAll();
    doc->OnEditDelete();
    const QImage empty = paint();
    EXPECT_NE(empty, drawn);
    doc->OnEditUndo();
    doc->OnSelectClear();
    const QImage undone = paint();
    keepImage(drawn, QStringLiteral("selundo_before_delete.png"));
    keepImage(undone, QStringLiteral("selundo_undone_delete.png"));
    EXPECT_EQ(undone, drawn);
}

TEST_F(SelectCommands, ReverseSelection) {
    struct Case {
        std::vector<int> before;
        std::vector<int> after;
    };
    for (const Case& c : {Case{{}, {0, 1, 2, 3, 4}}, Case{{1, 3}, {0, 2, 4}}, Case{{0, 1, 2, 3, 4}, {}}}) {
        CZilDoc* doc = open();
        addLines(doc, 5, 1.0);
        for (int i : c.before) select(doc, {i});
        clearHints();
        doc->OnSelectReverse();
        EXPECT_EQ(selected(doc), c.after);
        // One redraw covers the drawing whatever changed.
        const HintView* view = viewOf(doc);
        ASSERT_FALSE(view->hints.empty());
        const HintView::Hint& last = view->hints.back();
        EXPECT_EQ(last.hint, 1);
        ASSERT_TRUE(last.region.has_value());
        EXPECT_TRUE(holds(*last.region, extentOf(doc)));
    }
}

// Clearing everything repaints the whole view (hint 0); clearing part of the drawing only
// the region of what was selected.
TEST_F(SelectCommands, ClearSelectionHints) {
    struct Case {
        std::vector<int> chosen;
        LPARAM hint;
    };
    for (const Case& c : {Case{{0, 1, 2, 3}, 0}, Case{{1, 2}, 1}, Case{{3}, 1}}) {
        CZilDoc* doc = open();
        addLines(doc, 4, 1e5);
        doc->OnToolDefault(doc);
        for (int i : c.chosen) select(doc, {i});
        CKDReg2D chosenReg;
        doc->thisEntGrp()->ckGetSelReg2D(&chosenReg);
        clearHints();
        doc->OnSelectClear();
        EXPECT_TRUE(selected(doc).empty());
        const HintView* view = viewOf(doc);
        ASSERT_FALSE(view->hints.empty());
        EXPECT_EQ(view->hints.front().hint, c.hint);
        if (c.hint == 1) {
            ASSERT_TRUE(view->hints.front().region.has_value());
            EXPECT_TRUE(holds(*view->hints.front().region, chosenReg));
            EXPECT_TRUE(holds(chosenReg, *view->hints.front().region));
        }
        EXPECT_TRUE(isDefaultCommand(doc));
    }
}

// With everything already selected, select all still redraws the selection and leaves the
// selection command current.
TEST_F(SelectCommands, SelectAllWhenAllSelectedStillRedraws) {
    CZilDoc* doc = open();
    addLines(doc, 3, 1e-3);
    doc->OnSelectAll();
    ASSERT_EQ(selected(doc), (std::vector<int>{0, 1, 2}));
    clearHints();
    doc->OnSelectAll();
    const HintView* view = viewOf(doc);
    ASSERT_FALSE(view->hints.empty());
    EXPECT_EQ(view->hints.front().hint, kSelGrown);
    EXPECT_TRUE(view->hints.front().region.has_value());
    EXPECT_TRUE(isDefaultCommand(doc));
}

// A drawing of one zero-length line: its selection has a region of no size, still redrawn.
TEST_F(SelectCommands, ZeroSizeSelectionIsRedrawn) {
    for (const double at : {0.0, 1e-3, 1e7}) {
        CZilDoc* doc = open();
        doc->thisEntGrp()->ckInc(tvtest::line(at, at, at, at), 1, 0, nullptr);
        clearHints();
        doc->OnSelectAll();
        ASSERT_EQ(selected(doc), std::vector<int>{0}) << at;
        const HintView* view = viewOf(doc);
        ASSERT_FALSE(view->hints.empty()) << at;
        EXPECT_EQ(view->hints.front().hint, kSelGrown) << at;
        ASSERT_TRUE(view->hints.front().region.has_value()) << at;
        EXPECT_TRUE(holds(*view->hints.front().region, CKDReg2D(tagDVT2D{at, at}))) << at;
    }
}

// While the symbol registrations (1192, 1194) or the filter selection (1373) run, select all
// selects for them and keeps them current; 1373 repaints everything.
TEST_F(SelectCommands, SelectAllUnderOperationsThatStay) {
    struct Case {
        int id;
        LPARAM hint;
    };
    for (const Case c : {Case{1192, kSelGrown}, Case{1194, kSelGrown}, Case{1373, 0}}) {
        CZilDoc* doc = open();
        addLines(doc, 3, 1e7);
        auto* op = new CKOperate;
        op->m_nCmdID = c.id;
        doc->_ckNewOperate(op);
        clearHints();
        doc->OnSelectAll();
        EXPECT_EQ(selected(doc), (std::vector<int>{0, 1, 2})) << c.id;
        EXPECT_EQ(doc->ckGetOperate(), op) << c.id;
        ASSERT_FALSE(viewOf(doc)->hints.empty());
        EXPECT_EQ(viewOf(doc)->hints.front().hint, c.hint) << c.id;
    }
}

// The selection operation follows what is selected: one circle under the selection command
// makes the circle's operation once; while its class has no maker the command stays.
TEST_F(SelectCommands, SwitchToTheOperationOfTheSelection) {
    CZilDoc* doc = open();
    doc->thisEntGrp()->ckInc(new CZlCirc(tagDVT2D{5, 5}, 2), 1, 0, nullptr);
    addLines(doc, 2, 1.0);
    doc->OnToolDefault(doc);
    select(doc, {0});
    CKOperate* const plain = doc->ckGetOperate();
    ASSERT_TRUE(isDefaultCommand(doc));
    const CKOpMaker previous = ckRegisterOpMaker("CKOpSelCirc", {});
    doc->OnChxSelOperate();
    EXPECT_EQ(doc->ckGetOperate(), plain);

    int made = 0;
    ckRegisterOpMaker("CKOpSelCirc", [&made](const std::vector<int>&) -> CKOperate* {
        ++made;
        return new CKOpSelCirc;
    });
    doc->OnChxSelOperate();
    CKOperate* circle = doc->ckGetOperate();
    EXPECT_NE(dynamic_cast<CKOpSelCirc*>(circle), nullptr);
    EXPECT_EQ(circle->ckGetCmdID(), ID_SELECT);
    EXPECT_EQ(doc->ckGetCurrCmdID(), 1011u);
    EXPECT_EQ(selected(doc), std::vector<int>{0});
    doc->OnChxSelOperate();
    EXPECT_EQ(doc->ckGetOperate(), circle);
    EXPECT_EQ(made, 1);
    ckRegisterOpMaker("CKOpSelCirc", previous);
}

// Nothing deletable: the modified flag is left alone, the default command still follows.
TEST_F(SelectCommands, DeleteWithNothingSelected) {
    for (const bool modified : {false, true}) {
        CZilDoc* doc = open();
        addLines(doc, 3, 1.0);
        doc->SetModifiedFlag(modified);
        clearHints();
        doc->OnEditDelete();
        EXPECT_EQ(doc->thisEntGrp()->ckGetEntCn(), 3);
        EXPECT_EQ(bool(doc->IsModified()), modified);
        EXPECT_TRUE(isDefaultCommand(doc));
        EXPECT_EQ(doc->thisDbBase()->ckGetCmdCn(), 0);
    }
}

// The extended selection is cleared with its region and the overlay left alone (0x20001);
// an empty drawing or selection is left untouched.
TEST_F(SelectCommands, ExClearSel) {
    CZilDoc* doc = open();
    clearHints();
    doc->ckExClearSel(0, 2, 0);
    EXPECT_TRUE(viewOf(doc)->hints.empty());
    addLines(doc, 3, 1.0);
    doc->ckExClearSel(0, 2, 0);
    EXPECT_TRUE(viewOf(doc)->hints.empty());
    select(doc, {0, 2});
    doc->ckExClearSel(0, 2, 0);
    EXPECT_TRUE(selected(doc).empty());
    ASSERT_EQ(viewOf(doc)->hints.size(), 1u);
    EXPECT_EQ(viewOf(doc)->hints[0].hint, 0x20001);
    EXPECT_TRUE(viewOf(doc)->hints[0].region.has_value());
    // The cleared selection can be restored.
    EXPECT_TRUE(doc->thisDbBase()->ckOnUpdateSelRestore());
}

TEST_F(SelectCommands, RestoreSelection) {
    CZilDoc* doc = open();
    addLines(doc, 4, 1.0);
    doc->OnToolDefault(doc);
    select(doc, {1, 3});
    doc->thisDbBase()->ckBackupSel(2);
    doc->OnSelectClear();
    ASSERT_TRUE(selected(doc).empty());
    clearHints();
    doc->OnSelectRestore();
    EXPECT_EQ(selected(doc), (std::vector<int>{1, 3}));
    const HintView* view = viewOf(doc);
    ASSERT_FALSE(view->hints.empty());
    EXPECT_EQ(view->hints.front().hint, 1);
    EXPECT_TRUE(isDefaultCommand(doc));
}

// Undo or redo with nothing to replay repaints nothing.
TEST_F(SelectCommands, NothingToReplayLeavesTheViewsAlone) {
    CZilDoc* doc = open();
    addLines(doc, 2, 1.0);
    for (const bool withOperation : {false, true}) {
        if (withOperation) doc->OnToolDefault(doc);
        clearHints();
        doc->OnEditUndo();
        doc->OnEditRedo();
        EXPECT_TRUE(viewOf(doc)->hints.empty()) << withOperation;
        EXPECT_EQ(doc->thisEntGrp()->ckGetEntCn(), 2);
    }
}

// An operation that refuses undo and redo disables both; without one the database decides.
class RefusingOp : public CKOperate {
public:
    BOOL ckIsUndoEnabled() override { return 0; }
};

TEST_F(SelectCommands, UndoRedoUpdateHandlers) {
    CZilDoc* doc = open();
    addLines(doc, 3, 1.0);
    auto state = [&] {
        CCmdUI undo, redo;
        doc->OnUpdateEditUndo(&undo);
        doc->OnUpdateEditRedo(&redo);
        EXPECT_TRUE(undo.m_bEnableChanged && redo.m_bEnableChanged);
        return std::pair<bool, bool>(undo.m_bEnabled, redo.m_bEnabled);
    };
    EXPECT_EQ(state(), std::make_pair(false, false));
    select(doc, {1});
    doc->OnEditDelete();
    EXPECT_EQ(state(), std::make_pair(true, false));
    doc->OnEditUndo();
    EXPECT_EQ(state(), std::make_pair(false, true));
    doc->OnEditRedo();
    EXPECT_EQ(state(), std::make_pair(true, false));
    doc->_ckNewOperate(new RefusingOp);
    EXPECT_EQ(state(), std::make_pair(false, false));
}

} // namespace
