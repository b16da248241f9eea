// The dimension modify command: made for a selection of dimensions in the view, its enabling
// and starting of edit kinds, the tables and labels of its bar, the pitch, layer and
// terminal controls, the document's dimension commands and the Shift+F keys.

#include "selmod_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/edit/op_sel_dim.h"
#include "db/text/dim.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/text_diml_support.h"
#include "tests/support/test_env.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/core/line.h"
#include "ui/kit/kit_wnd.h"

#include <QLabel>
#include <QMenu>

#include <memory>

#include <vector>

using selmodtest::SelModTest;

namespace {

class SelDimTest : public SelModTest {
protected:
    void SetUp() override {
        SelModTest::SetUp();
        if (HasFatalFailure()) return;
        _CKMVar::_ckInitConsts();
    }
    // A linear dimension of the kind measuring a-b with its line through at.
    int addDim(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& at, int kind = 0) {
        return add(dimltest::makeDiml(group(), a, b, at, kind));
    }
    // Dimension class i of the kinds table, size s, at c.
    int addKind(int i, double s, const tagDVT2D& c) { return add(tvtest::dimKindAt(group(), i, s, c)); }
    CZlDim* dim(int i) const { return dynamic_cast<CZlDim*>(entity(i)); }
    CKOpSelDim* dimOp() const { return dynamic_cast<CKOpSelDim*>(current()); }
    CorRubberBar* showDimBar() { return showBar(true); }
    // The texts of the bar's labels in order.
    std::vector<QString> labels() const {
        std::vector<QString> out;
        if (!selmodtest::g_selmodBar) return out;
        for (CRBI_Base* it : selmodtest::g_selmodBar->ckGetItems())
            if (auto* l = qobject_cast<QLabel*>(it->ckGetWnd())) out.push_back(l->text());
        return out;
    }
    // The selection dropped and the plain select command running; the test's bar lets go of
    // the command it showed first.
    void resetSel() {
        if (selmodtest::g_selmodBar) {
            selmodtest::g_selmodBar->m_pOperate = nullptr;
            delete selmodtest::g_selmodBar.data();
        }
        resetSelection();
    }
    bool hasLabel(const QString& text) const {
        for (const QString& l : labels())
            if (l == text) return true;
        return false;
    }
    // A document dimension command run through the document's command routing.
    void runDocCmd(UINT id) {
        doc->OnCmdMsg(id, CN_COMMAND, nullptr);
        spin(0);
    }
    // Whether the document enables the command.
    bool docEnabled(UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_bEnabled = TRUE;
        doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.m_bEnabled != 0;
    }
    double span(int i) const { return dim(i)->ckGetDimSpan(); }
    // Exactly the entities listed selected by the database, then the member made.
    CKOperate* selectOnly(std::initializer_list<int> list) {
        if (!sel()) startSelect();
        doc->ckClearSel(0, 2, 0);
        for (int i : list) group()->ckIncSel(i);
        doc->OnChxSelOperate();
        spin(20);
        return current();
    }
    // Keeps a picture of the widget (in $TVAN_ARTIFACT_DIR).
    static void keepImageOf(QWidget* w, const char* name) {
        const QImage image = w->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(tvtest::artifactPath(QString::fromLatin1(name)), "PNG"));
    }
};

} // namespace

// A single horizontal kind-0 dimension: T1 with left and right labels, state code 1; a
// vertical one (measured downwards or upwards) gives the upper and lower labels and code 2.
TEST_F(SelDimTest, SingleLinearTableAndTerminalLabels) {
    addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 30}));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetSelKind(), 102);
    showDimBar();
    EXPECT_EQ(op->ckGetBarTable(), 1);
    EXPECT_TRUE(hasLabel(QStringLiteral("左端末記号：")));
    EXPECT_TRUE(hasLabel(QStringLiteral("右端末記号：")));
    EXPECT_TRUE(hasLabel(QStringLiteral("間隔：")));
    for (int id : {51, 70, 52, 169, 42, 43, 81, 82, 53, 54, 71, 103, 108, 106, 136})
        EXPECT_NE(barCtrl(id), nullptr) << id;
    EXPECT_EQ(barCtrl(55), nullptr);
    EXPECT_EQ(op->ckGetSelBarState(), 1);
    if (selmodtest::g_selmodBar) keepImageOf(selmodtest::g_selmodBar, "seldim_bar_t1.png");

    for (const tagDVT2D end : {tagDVT2D{80, -40}, tagDVT2D{80, 40}}) {
        resetSel();
        const int index = addDim({80, 0}, end, {90, 0});
        auto* v = dynamic_cast<CKOpSelDim*>(selectOnly({index}));
        ASSERT_NE(v, nullptr) << end.y;
        showDimBar();
        EXPECT_EQ(v->ckGetBarTable(), 1);
        EXPECT_TRUE(hasLabel(QStringLiteral("上端末記号："))) << end.y;
        EXPECT_TRUE(hasLabel(QStringLiteral("下端末記号："))) << end.y;
        EXPECT_FALSE(hasLabel(QStringLiteral("左端末記号：")));
        EXPECT_EQ(v->ckGetSelBarState(), 2);
    }
}

// Kinds 0 and 3 together, one of them vertical: different families (summary -1), T7 with
// the span applying, the labels first and second; the selection bar state is 0.
TEST_F(SelDimTest, MixedFamiliesGiveFirstSecondLabels) {
    addDim({0, 0}, {40, 0}, {0, 10}, 0);
    addDim({60, 0}, {60, -40}, {70, 0}, 3);
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -50}, {80, 30}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    EXPECT_EQ(op->ckGetSelClass(), 0);
    EXPECT_EQ(op->ckGetSummaryKind(), -1);
    EXPECT_TRUE(op->ckGetBarTable() == 7 || op->ckGetBarTable() == 8);
    EXPECT_EQ(op->ckGetBarTable(), 7);
    EXPECT_EQ(std::u16string(op->ckGetTermLabel(0)), u"第一端末記号：");
    EXPECT_EQ(std::u16string(op->ckGetTermLabel(1)), u"第二端末記号：");
    EXPECT_EQ(op->ckGetSelBarState(), 0);
    EXPECT_NE(barCtrl(169), nullptr);
    EXPECT_EQ(barCtrl(42), nullptr);
}

// A chamfer dimension (kind 14) gives state code 11 and T15; a jogged radius (kind 12) gives
// T11 and state 13; coordinate dimensions alone give T6 and code 17, with another kind T5 and
// code 18.
TEST_F(SelDimTest, TablesAndStatesByKind) {
    const struct {
        int index;
        int table;
        int state;
    } cases[] = {{18, 15, 11}, {16, 11, 13}, {8, 12, 12}, {12, 14, 14}, {14, 3, 9}, {22, 16, 16}};
    for (const auto& c : cases) {
        resetSel();
        const int index = addKind(c.index, 1.0, {0, 0});
        auto* op = dynamic_cast<CKOpSelDim*>(selectOnly({index}));
        ASSERT_NE(op, nullptr) << c.index;
        showDimBar();
        EXPECT_EQ(op->ckGetBarTable(), c.table) << c.index;
        EXPECT_EQ(op->ckGetSelBarState(), c.state) << c.index;
    }
    resetSel();
    const int z1 = addKind(22, 1.0, {0, 0});
    const int z2 = addKind(23, 1.0, {100, 0});
    auto* op = dynamic_cast<CKOpSelDim*>(selectOnly({z1, z2}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    EXPECT_EQ(op->ckGetBarTable(), 6);
    EXPECT_EQ(op->ckGetSelBarState(), 17);
    resetSel();
    const int lin = addKind(0, 1.0, {0, 200});
    op = dynamic_cast<CKOpSelDim*>(selectOnly({z1, z2, lin}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    EXPECT_EQ(op->ckGetBarTable(), 5);
    EXPECT_EQ(op->ckGetSelBarState(), 18);
    EXPECT_FALSE(op->ckIsEnable(2));
    EXPECT_FALSE(op->ckIsEnable(7));
}

// Starting 10 or 20 is refused and changes nothing; several selected disable the placement
// kinds 1, 3, 4 and 5 and enable 2 and 7; the document's commands start their kinds; while
// kind 8 waits only the two interrupt directions are enabled.
TEST_F(SelDimTest, EnablingStartingAndDocumentCommands) {
    addDim({0, 0}, {40, 0}, {0, 10}, 2);
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 30}));
    ASSERT_NE(op, nullptr);
    for (int k : {10, 20, -1}) {
        EXPECT_FALSE(op->ckStartEdit(k)) << k;
        EXPECT_EQ(op->ckGetEditKind(), 0);
        EXPECT_EQ(op->ckGetStep(), 0);
    }
    EXPECT_EQ(op->ckGetModeNameID(), 10032u);
    // The popup menu: the edit popup with the dimension edit submenu after "消去(&D)".
    std::unique_ptr<QMenu> menu(ckLoadMenu(op->ckGetPopupMenuID(), FALSE));
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    QMenu* edit = menu->actions().first()->menu();
    ASSERT_NE(edit, nullptr);
    const QList<QAction*> entries = edit->actions();
    qsizetype at = -1;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i]->menu() && entries[i]->text() == QStringLiteral("寸法編集(&Z)")) at = i;
    ASSERT_GT(at, 0);
    EXPECT_EQ(tvui::GetDlgCtrlID(entries[at - 1]), 1014);
    std::vector<int> ids;
    for (QAction* a : entries[at]->menu()->actions()) {
        if (QMenu* sub = a->menu()) {
            EXPECT_EQ(a->text(), QStringLiteral("割込寸法追加(&W)"));
            for (QAction* b : sub->actions()) ids.push_back(tvui::GetDlgCtrlID(b));
        } else {
            ids.push_back(tvui::GetDlgCtrlID(a));
        }
    }
    EXPECT_EQ(ids, (std::vector<int>{2201, 2202, 2208, 2203, 2204, 2211, 2212, 2206, 2207, 2205}));
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(op->ckIsEnable(k)) << k;
    // The value is not placed at a leader.
    EXPECT_FALSE(op->ckIsEnable(5));
    EXPECT_TRUE(op->ckIsEnable(8));

    const UINT kAll[] = {ID_EDDIM_ANYPOS, ID_EDDIM_NORMPOS, ID_EDDIM_ANYLIN, ID_EDDIM_PARPLIN, ID_EDDIM_DELETE,
                         ID_EDDIM_ADDVERT, ID_EDDIM_ADDHORZ, ID_EDDIM_MIRRORPOS, 2209u, ID_EDDIM_VALUE,
                         ID_EDDIM_STYLE};
    EXPECT_TRUE(docEnabled(ID_EDDIM_ANYPOS));
    // A value at a leader end: kind 5 runs as kind 10, and the items stay enabled by their
    // tests meanwhile.
    dim(0)->m_dimAttr.m_byLeaderMode = 4;
    EXPECT_TRUE(op->ckIsEnable(5));
    EXPECT_TRUE(op->ckStartEdit(5));
    EXPECT_EQ(op->ckGetEditKind(), 10);
    EXPECT_EQ(op->ckGetModeNameID(), 10037u);
    EXPECT_EQ(op->ckGetStepMessageID(), 10737u);
    EXPECT_TRUE(docEnabled(ID_EDDIM_ANYPOS));
    op->ckBackStep(1);
    dim(0)->m_dimAttr.m_byLeaderMode = 0;
    runDocCmd(ID_EDDIM_ANYLIN);
    EXPECT_EQ(op->ckGetEditKind(), 3);
    EXPECT_EQ(op->ckGetLeaderOrigin(), 2);
    EXPECT_EQ(op->ckGetModeNameID(), 10035u);
    EXPECT_EQ(op->ckGetStepMessageID(), 10736u);
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    runDocCmd(ID_EDDIM_ADDHORZ);
    ASSERT_EQ(op->ckGetEditKind(), 8);
    EXPECT_EQ(op->ckGetInterruptDir(), 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10722u);
    // A click away from the dimension is the edit's point, not a new selection.
    clickAt({-30, -30});
    spin(0);
    EXPECT_EQ(dimOp(), op);
    EXPECT_EQ(op->ckGetEditKind(), 8);
    EXPECT_EQ(group()->ckGetSelCn(), 1);
    for (UINT id : kAll) {
        const bool interrupt = id == ID_EDDIM_ADDVERT || id == ID_EDDIM_ADDHORZ;
        EXPECT_EQ(docEnabled(id), interrupt) << id;
    }
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    EXPECT_TRUE(docEnabled(ID_EDDIM_ANYPOS));

    addDim({0, 50}, {40, 50}, {0, 60}, 0);
    op = dynamic_cast<CKOpSelDim*>(selectEverything());
    ASSERT_NE(op, nullptr);
    for (int k : {1, 3, 4, 5}) EXPECT_FALSE(op->ckIsEnable(k)) << k;
    for (int k : {2, 7, 11}) EXPECT_TRUE(op->ckIsEnable(k)) << k;
    EXPECT_FALSE(docEnabled(ID_EDDIM_ANYPOS));
    EXPECT_TRUE(docEnabled(ID_EDDIM_NORMPOS));
    EXPECT_TRUE(docEnabled(ID_EDDIM_MIRRORPOS));
    runDocCmd(ID_EDDIM_MIRRORPOS);
    EXPECT_EQ(op->ckGetEditKind(), 7);
    EXPECT_EQ(op->ckGetStepMessageID(), 10847u);
}

// "*5" adds 5 to every selected span in one step, undone and redone as one; a plain number
// sets the span of all; a change the database refuses leaves no step at all.
TEST_F(SelDimTest, PitchAddsToAllSpansInOneStep) {
    addDim({0, 0}, {40, 0}, {0, 10});
    addDim({0, 30}, {30, 30}, {0, 45});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 60}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    ASSERT_EQ(op->ckGetBarTable(), 7);
    const double s0 = span(0), s1 = span(1);
    const int steps = undoSteps();
    ASSERT_TRUE(typeInBar(169, QStringLiteral("*5")));
    EXPECT_GT(undoSteps(), steps);
    EXPECT_NEAR(span(0), s0 + 5, 1e-9);
    EXPECT_NEAR(span(1), s1 + 5, 1e-9);
    EXPECT_TRUE(modified());
    doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
    spin(0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NEAR(span(0), s0, 1e-9);
    EXPECT_NEAR(span(1), s1, 1e-9);
    doc->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr);
    spin(0);
    EXPECT_NEAR(span(0), s0 + 5, 1e-9);
    EXPECT_NEAR(span(1), s1 + 5, 1e-9);

    // A line joins the selection behind the command's back: the database refuses the list.
    // The parent step is taken back and the step that could be redone stays redoable.
    add(new CZlLine(_CZlEntAttr(), {100, 100}, {120, 100}));
    doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
    spin(0);
    ASSERT_NEAR(span(0), s0, 1e-9);
    group()->ckSelectAll(1, 0, 2, 0, 0, 1);
    const int before = undoSteps();
    const int redo = base()->thisCmdTree()->ckGetRedoCn();
    ASSERT_GT(redo, 0);
    const double a = span(0), b = span(1);
    EXPECT_FALSE(op->ckAddSpanAll(5.0));
    EXPECT_EQ(undoSteps(), before);
    EXPECT_EQ(base()->thisCmdTree()->ckGetRedoCn(), redo);
    EXPECT_NEAR(span(0), a, 1e-12);
    EXPECT_NEAR(span(1), b, 1e-12);
    doc->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr);
    spin(0);
    EXPECT_NEAR(span(0), s0 + 5, 1e-9);
    EXPECT_NEAR(span(1), s1 + 5, 1e-9);
}

// "a8" starts the equal pitch with 8 (one step, its prompt); a click that finds no usable base
// keeps it waiting; the back step returns to the selection.
TEST_F(SelDimTest, PitchTextStartsEqualPitch) {
    addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 30}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    ASSERT_TRUE(typeInBar(169, QStringLiteral("a8")));
    EXPECT_EQ(op->ckGetEditKind(), 15);
    EXPECT_EQ(op->ckGetStep(), 1);
    EXPECT_NEAR(op->ckGetPitch(), 8.0, 1e-12);
    EXPECT_EQ(op->ckGetStepMessageID(), 10957u);
    EXPECT_EQ(op->ckGetTypedValueMark(), 0);
    clickAt({200, 200});
    spin(0);
    EXPECT_EQ(dimOp(), op);
    EXPECT_EQ(op->ckGetEditKind(), 15);
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    EXPECT_EQ(op->ckGetStep(), 0);
}

// "a8" then a click on the innermost of three stacked dimensions lays the other two one and two
// pitches out from it, in one undo step; the command goes back to kind 0.
TEST_F(SelDimTest, PitchClickAlignsTheStackOnTheClickedBase) {
    const int a = addDim({0, 0}, {10, 0}, {0, 10});
    const int b = addDim({0, 0}, {20, 0}, {0, 15});
    const int c = addDim({0, 0}, {30, 0}, {0, 27});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 40}));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 3);
    showDimBar();
    ASSERT_TRUE(typeInBar(169, QStringLiteral("a8")));
    ASSERT_EQ(op->ckGetEditKind(), 15);
    const int steps = undoSteps();
    const auto lineY = [this](int i) { return dynamic_cast<CZlDiml*>(entity(i))->m_diml.pts[4].y; };
    clickAt({5, 10});
    spin(20);
    EXPECT_NEAR(lineY(a), 10.0, 1e-9);
    EXPECT_NEAR(lineY(b), 18.0, 1e-9);
    EXPECT_NEAR(lineY(c), 26.0, 1e-9);
    if (CKOpSelDim* now = dimOp()) { EXPECT_EQ(now->ckGetEditKind(), 0); }
    doc->ckOnEditUndo(nullptr);
    spin(0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NEAR(lineY(b), 15.0, 1e-9);
    EXPECT_NEAR(lineY(c), 27.0, 1e-9);
}

// "L300" puts the old layer back, "l12" moves both selected dimensions to layer 12.
TEST_F(SelDimTest, LayerTextWithPrefix) {
    addDim({0, 0}, {40, 0}, {0, 10});
    addDim({0, 30}, {30, 30}, {0, 45});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 60}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    ASSERT_NE(barCtrl(136), nullptr);
    const int steps = undoSteps();
    ASSERT_TRUE(typeInBar(136, QStringLiteral("L300")));
    for (int i : {0, 1}) EXPECT_EQ(dim(i)->m_wLayer, 1) << i;
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(typeInBar(136, QStringLiteral("l12")));
    for (int i : {0, 1}) EXPECT_EQ(dim(i)->m_wLayer, 12) << i;
    EXPECT_GT(undoSteps(), steps);
}

// The terminal combo changes the first terminal of the selection as one step; the value list
// of a kind-3 dimension (three items) starts kind 7 for its last item; Shift+F3 starts kind 1
// on a single kind-0 dimension.
TEST_F(SelDimTest, TerminalListAndKeys) {
    addDim({0, 0}, {40, 0}, {0, 10}, 3);
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 30}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    ASSERT_EQ(op->ckGetBarTable(), 2);
    const int steps = undoSteps();
    ASSERT_TRUE(keyInBar(42, Qt::Key_End));
    EXPECT_EQ(dim(0)->m_dimAttr.m_byTermStart, 4);
    EXPECT_EQ(dim(0)->m_dimAttr.m_byTermEnd, 1);
    EXPECT_GT(undoSteps(), steps);
    doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
    spin(0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(dim(0)->m_dimAttr.m_byTermStart, 1);
    doc->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr);
    spin(0);
    EXPECT_EQ(dim(0)->m_dimAttr.m_byTermStart, 4);
    op->ckSetCmdValue(122, 0, 0);
    EXPECT_EQ(op->ckGetEditKind(), 7);
    op->ckBackStep(1);

    resetSel();
    const int plain = addDim({0, 100}, {40, 100}, {0, 110}, 0);
    op = dynamic_cast<CKOpSelDim*>(selectOnly({plain}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    view->setFocus();
    keyClick(Qt::Key_F3, Qt::ShiftModifier);
    spin(0);
    EXPECT_EQ(op->ckGetEditKind(), 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10701u);
}

// The page side: a value text handed over goes to both selected dimensions and an attribute
// chosen in the cached record to both, each as one undoable step.
TEST_F(SelDimTest, PagesApplyValueTextAndAttributes) {
    addDim({0, 0}, {40, 0}, {0, 10});
    addDim({0, 30}, {30, 30}, {0, 45});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 60}));
    ASSERT_NE(op, nullptr);
    CKSelDimEdit* page = op;
    CKSelStyleEdit* style = op;
    const int steps = undoSteps();
    op->ckSetValueTexts(QStringLiteral("ABC"), QString());
    page->ckApplyDimEdit(0);
    for (int i : {0, 1}) EXPECT_EQ(*dim(i)->cvGetStr(), QStringLiteral("ABC")) << i;
    doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
    spin(0);
    EXPECT_EQ(undoSteps(), steps);
    for (int i : {0, 1}) EXPECT_NE(*dim(i)->cvGetStr(), QStringLiteral("ABC")) << i;

    CZlDimExAttr* rec = style->ckGetSelDimAttr(TRUE);
    ASSERT_NE(rec, nullptr);
    ASSERT_NE(style->ckGetSelFont(TRUE), nullptr);
    rec->m_byTermEnd = 3;
    ckDimExMap().m_by[14] |= 1;
    EXPECT_TRUE(style->ckApplyStyle());
    for (int i : {0, 1}) {
        EXPECT_EQ(dim(i)->m_dimAttr.m_byTermEnd, 3) << i;
        EXPECT_EQ(dim(i)->m_dimAttr.m_byTermStart, 1) << i;
    }
    doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
    spin(0);
    EXPECT_EQ(undoSteps(), steps);
    for (int i : {0, 1}) EXPECT_EQ(dim(i)->m_dimAttr.m_byTermEnd, 1) << i;
    EXPECT_EQ(op->ckGetTypedValueMark(), 0);
    style->ckSetEditValue(6.0);
    EXPECT_EQ(op->ckGetEditKind(), 15);
    EXPECT_EQ(op->ckGetTypedValueMark(), 1);
}

// A plain number in the pitch control sets the span of every selected dimension; the
// interrupt switches start kind 8 in their direction and lock each other out; option 105
// switches the multi-layer display of the selection in one step.
TEST_F(SelDimTest, PlainPitchSwitchesAndMultiLayer) {
    addDim({0, 0}, {40, 0}, {0, 10}, 2);
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 30}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    ASSERT_EQ(op->ckGetBarTable(), 1);
    const int steps = undoSteps();
    ASSERT_TRUE(typeInBar(169, QStringLiteral("12")));
    EXPECT_NEAR(span(0), 12.0, 1e-9);
    EXPECT_GT(undoSteps(), steps);

    CCmdUI ui;
    op->ckUpdateCmdUI(101, &ui);
    EXPECT_TRUE(ui.m_bEnabled);
    QWidget* parallel = barCtrl(81);
    ASSERT_NE(parallel, nullptr);
    QTest::mouseClick(parallel, Qt::LeftButton, {}, parallel->rect().center());
    spin(0);
    EXPECT_EQ(op->ckGetEditKind(), 8);
    EXPECT_EQ(op->ckGetInterruptDir(), 1);
    CCmdUI serial;
    op->ckUpdateCmdUI(102, &serial);
    EXPECT_FALSE(serial.m_bEnabled);
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 0);

    const int before = undoSteps();
    CZlDimExAttr* rec = op->ckGetSelDimAttr(TRUE);
    ASSERT_NE(rec, nullptr);
    const BYTE was = rec->m_byMultiLine;
    op->ckSetCmdValue(105, 0, 0);
    rec = op->ckGetSelDimAttr(TRUE);
    ASSERT_NE(rec, nullptr);
    EXPECT_NE(rec->m_byMultiLine, was);
    EXPECT_GT(undoSteps(), before);
}

// Shift+F2 starts kind 2 for several dimensions, Shift+F3 does nothing then; a single
// coordinate dimension takes no Shift+F key.
TEST_F(SelDimTest, ShiftKeysBySelection) {
    addDim({0, 0}, {40, 0}, {0, 10});
    addDim({0, 30}, {30, 30}, {0, 45});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 60}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    view->setFocus();
    keyClick(Qt::Key_F3, Qt::ShiftModifier);
    spin(0);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    keyClick(Qt::Key_F2, Qt::ShiftModifier);
    spin(0);
    EXPECT_EQ(op->ckGetEditKind(), 2);
    op->ckBackStep(1);

    resetSel();
    const int z = addKind(23, 1.0, {200, 0});
    op = dynamic_cast<CKOpSelDim*>(selectOnly({z}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    view->setFocus();
    keyClick(Qt::Key_F2, Qt::ShiftModifier);
    spin(0);
    EXPECT_EQ(op->ckGetEditKind(), 0);
}

// Option 109 switches the dimension-line mode (kind 17); backing out of kind 12 in that mode
// returns to 17, and a placement kind switches the mode off.
TEST_F(SelDimTest, DimensionLineModeByOption) {
    addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 30}));
    ASSERT_NE(op, nullptr);
    showDimBar();
    CCmdUI ui;
    op->ckUpdateCmdUI(109, &ui);
    EXPECT_TRUE(ui.m_bEnabled);
    op->ckSetCmdValue(109, 0, 0);
    EXPECT_EQ(op->ckGetEditKind(), 17);
    EXPECT_EQ(op->ckGetStepMessageID(), 10808u);
    EXPECT_TRUE(op->ckStartEdit(12));
    EXPECT_EQ(op->ckGetStepMessageID(), 10704u);
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 17);
    EXPECT_TRUE(op->ckStartEdit(2));
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    op->ckSetCmdValue(109, 0, 0);
    EXPECT_EQ(op->ckGetEditKind(), 17);
    op->ckSetCmdValue(109, 0, 0);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    EXPECT_EQ(op->ckGetStep(), 0);
}

// With the entity-bar switch off the bar is the selection command's and the option values go
// to it: no edit starts.
TEST_F(SelDimTest, EntityBarSwitchOffLeavesTheSelectionBar) {
    addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 30}));
    ASSERT_NE(op, nullptr);
    CKOpSelK::s_nBarPage = 0;
    showDimBar();
    EXPECT_EQ(op->ckGetBarTable(), 0);
    EXPECT_EQ(barCtrl(169), nullptr);
    op->ckSetCmdValue(104, 0, 0);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    CKOpSelK::s_nBarPage = 1;
    showDimBar();
    EXPECT_EQ(op->ckGetBarTable(), 1);
    op->ckSetCmdValue(104, 0, 0);
    EXPECT_EQ(op->ckGetEditKind(), 13);
}
