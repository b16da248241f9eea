// The selection bar on the command input bar, driven through its real controls: the method
// combo with the document's kind and pick-only switch, the symbol kind's filter saved and put
// back, the multi-point end caption, select-next over overlapping entities, the filter dialog
// and its cancel, the command values of menus, and the right double click that leaves a block.

#include "selk_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/ent_attr.h"
#include "db/core/filter_state.h"
#include "db/core/point.h"
#include "db/select/filter.h"
#include "db/special/block.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/filter_sheet.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/or_button.h"
#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>
#include <QTest>

#include <cstring>

namespace selktest {

namespace {

QWidget* g_selBar = nullptr;

// Every field of a filter record, compared one by one.
void expectSameFilter(const _CZlFilterECPLLG& a, const _CZlFilterECPLLG& b) {
    EXPECT_EQ(a.m_iKindOn, b.m_iKindOn);
    EXPECT_EQ(a.m_iColorOn, b.m_iColorOn);
    EXPECT_EQ(a.m_iPenOn, b.m_iPenOn);
    EXPECT_EQ(a.m_iLTypeOn, b.m_iLTypeOn);
    for (int i = 0; i < _CZlFilterECPLLG::kKindCn; ++i) EXPECT_EQ(a.m_byKind[i], b.m_byKind[i]) << "kind " << i;
    EXPECT_EQ(a.m_byCLine, b.m_byCLine);
    EXPECT_EQ(a.m_byRes1, b.m_byRes1);
    EXPECT_EQ(a.m_byMarkup, b.m_byMarkup);
    EXPECT_EQ(a.m_byBlanked, b.m_byBlanked);
    EXPECT_EQ(a.m_byLayerOn, b.m_byLayerOn);
    EXPECT_EQ(a.m_byGroupOn, b.m_byGroupOn);
    EXPECT_EQ(a.m_bySymbSub, b.m_bySymbSub);
    EXPECT_EQ(a.m_byRes2, b.m_byRes2);
    EXPECT_EQ(0, std::memcmp(a.m_byLayer, b.m_byLayer, sizeof a.m_byLayer));
    EXPECT_EQ(a.m_wGroup, b.m_wGroup);
    EXPECT_EQ(0, std::memcmp(a.m_byColor, b.m_byColor, sizeof a.m_byColor));
    EXPECT_EQ(0, std::memcmp(a.m_byPen, b.m_byPen, sizeof a.m_byPen));
    EXPECT_EQ(0, std::memcmp(a.m_byLType, b.m_byLType, sizeof a.m_byLType));
    EXPECT_EQ(a.m_byRes3, b.m_byRes3);
}

class SelkBarTest : public SelTest {
protected:
    void SetUp() override {
        SelTest::SetUp();
        if (HasFatalFailure()) return;
        m_oldSource = CKRBarExchange::ckSetContainerSource(
            [](CKOperate*, int which) -> QWidget* { return which == 0 ? g_selBar : nullptr; });
    }
    void TearDown() override {
        CKRBarExchange::ckSetContainerSource(m_oldSource);
        if (bar) bar->m_pOperate = nullptr;
        delete bar.data();
        g_selBar = nullptr;
        doc->m_pSelFilterSaved.reset();
        doc->m_nSelKind = doc->m_bSelPickOnly = doc->m_bSelFilter = doc->m_bSelRemove = 0;
        base()->ckInvalidFilterSel();
        SelTest::TearDown();
    }
    // The selection command with its bar in pane 6, the controls written from the document.
    SelOp* startWithBar(int mode) {
        SelOp* sel = startSel(mode);
        CorRubberBar::ckResetCharUnit(8);
        CkExMDIFrameWnd::ShowPane(frame, 6, 1);
        bar = new CorRubberBar(0);
        bar->m_pDoc = doc;
        bar->m_pOperate = sel;
        bar->ckSetItemDef(sel->ckGetSelRBarDef(), sel->ckGetRBarDef(), 1);
        bar->ckCreateIn(dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(frame, 6)));
        g_selBar = bar;
        sel->ckUpdateRBar(0, 0);
        idle();
        return sel;
    }
    void idle() {
        tvui::SendMessage(bar, WM_IDLEUPDATECMDUI, 1, 0);
        spin(0);
    }
    QWidget* ctrl(int id) const { return tvui::GetDlgItem(bar, id); }
    void click(int id) {
        QWidget* b = ctrl(id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        spin(0);
    }
    // Opens the method or filter combo and clicks the entry in its list, as a person does.
    void choose(int id, int index) {
        auto* combo = qobject_cast<QComboBox*>(ctrl(id));
        ASSERT_NE(combo, nullptr) << id;
        combo->showPopup();
        spin(0);
        QAbstractItemView* list = combo->view();
        const QRect row = list->visualRect(combo->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        spin(0);
        EXPECT_EQ(combo->currentIndex(), index);
    }
    int checked(int id) const { return int(tvui::SendMessage(ctrl(id), BM_GETCHECK)); }
    QString caption(int id) const {
        auto* b = dynamic_cast<CorButton*>(ctrl(id));
        return b ? b->GetWindowText() : QString();
    }
    QPointer<CorRubberBar> bar;

private:
    CKRBarExchange::ContainerSource m_oldSource = nullptr;
};

} // namespace

// The method combo: each entry stores its kind and the pick-only switch.
TEST_F(SelkBarTest, MethodComboStoresKindAndPickOnly) {
    startWithBar(-1);
    struct Case {
        int index, kind, pickOnly, mode;
    };
    for (const Case c : {Case{1, 0, 1, 0}, Case{0, 0, 0, 1}, Case{2, 1, 0, 2}, Case{3, 2, 0, 3}, Case{1, 0, 1, 0}}) {
        choose(178, c.index);
        EXPECT_EQ(doc->m_nSelKind, c.kind) << c.index;
        EXPECT_EQ(doc->m_bSelPickOnly, c.pickOnly) << c.index;
        EXPECT_EQ(op()->ckGetSelMethod(), c.mode) << c.index;
    }
}

// "シンボル" saves the filter, lets only symbols through and switches the filter on; another
// method puts every field back and the switch as it was.
TEST_F(SelkBarTest, SymbolKindSavesAndRestoresTheFilter) {
    _CZlFilterECPLLG& f = base()->theFilterSel();
    f.m_byKind[_CZlFilterECPLLG::K_LINE] = 1;
    f.m_byKind[_CZlFilterECPLLG::K_CIRC] = 1;
    f.m_byColor[3] = 1;
    f.ckDetectSelcFilter();
    base()->ckSetFilterSel();
    const _CZlFilterECPLLG before = f;
    startWithBar(-1);
    const int switchBefore = doc->m_bSelFilter;
    choose(178, 4);
    EXPECT_EQ(doc->m_nSelKind, 3);
    ASSERT_NE(doc->m_pSelFilterSaved, nullptr);
    EXPECT_EQ(doc->m_bSelFilter, 1);
    const int symb = _CZlFilterECPLLG::s_ckKindIndex(27);
    for (int i = 0; i < _CZlFilterECPLLG::kKindCn; ++i) EXPECT_EQ(f.m_byKind[i], i == symb ? 1 : 0) << i;
    // Choosing the symbol kind again (its menu command) keeps the first copy.
    op()->ckSetCmdValue(59, 0.0, 0);
    EXPECT_EQ(f.m_byKind[_CZlFilterECPLLG::K_LINE], 0);
    choose(178, 0);
    EXPECT_EQ(doc->m_pSelFilterSaved, nullptr);
    EXPECT_EQ(doc->m_bSelFilter, switchBefore);
    expectSameFilter(f, before);
}

// The multi-point end button reads "ｸﾛｽ選択" with two fixed points and "多点終了" with three.
TEST_F(SelkBarTest, PolyEndCaption) {
    SelOp* sel = startWithBar(3);
    QWidget* end = ctrl(188);
    ASSERT_NE(end, nullptr);
    clickAt({0.0, 0.0});
    idle();
    EXPECT_FALSE(end->isEnabled());
    clickAt({5.0, 0.0});
    idle();
    EXPECT_TRUE(end->isEnabled());
    EXPECT_EQ(caption(188), QStringLiteral("ｸﾛｽ選択"));
    clickAt({5.0, 5.0});
    idle();
    EXPECT_EQ(caption(188), QStringLiteral("多点終了"));
    EXPECT_EQ(sel->m_nSelPoint, 3);
}

// Select-next is offered in modes 0 and 1 only and cycles through three overlapping lines.
TEST_F(SelkBarTest, SelectNextCyclesOverlappingEntities) {
    for (int i = 0; i < 3; ++i) addLine({-5.0, 0.0}, {5.0, 0.0});
    SelOp* sel = startSel(1);
    clickAt({0.0, 0.0});
    ASSERT_EQ(selected().size(), 1u);
    for (int mode : {0, 1, 2, 3, 12, 15}) {
        sel->mode = mode;
        EXPECT_EQ(sel->ckIsEnableSelectNext(), (mode == 0 || mode == 1) ? 1 : 0) << mode;
    }
    sel->mode = 1;
    std::set<int> seen = selected();
    for (int i = 0; i < 3; ++i) {
        doc->OnSelectNext();
        ASSERT_EQ(selected().size(), 1u);
        seen.insert(*selected().begin());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    EXPECT_GE(sel->changes, 3);
}

// The filter dialog: cancel changes nothing; OK puts the user's filter in force and checks the
// box.
TEST_F(SelkBarTest, FilterDialogCancelAndOk) {
    startWithBar(1);
    // Circles and arcs: one row of the dialog's kind list.
    base()->theFilterSelB().ckSetCircArc(1);
    base()->theFilterSelB().ckDetectSelcFilter();
    const _CZlFilterECPLLG before = base()->theFilterSel();
    const int switchBefore = doc->m_bSelFilter;
    std::vector<UINT> asked;
    int answer = IDCANCEL;
    auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        if (auto* sheet = dynamic_cast<CDlgFilterSheet*>(r.dialog)) {
            asked.push_back(1);
            EXPECT_EQ(sheet->windowTitle(), QStringLiteral("フィルタ"));
        }
        return answer;
    });
    click(183);
    EXPECT_EQ(asked.size(), 1u);
    expectSameFilter(base()->theFilterSel(), before);
    EXPECT_EQ(doc->m_bSelFilter, switchBefore);

    answer = IDOK;
    click(183);
    plat::setModalDialogHandler(std::move(old));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(doc->m_bSelFilter, 1);
    expectSameFilter(base()->theFilterSel(), base()->theFilterSelB());
    EXPECT_EQ(checked(182), 1);
    // The check box switches it off again.
    click(182);
    EXPECT_EQ(doc->m_bSelFilter, 0);
    EXPECT_FALSE(base()->theFilterSel().ckGetFilterSelStatus());
}

// One selected entity is the filter sheet's guide: a picked point gives the point row; a
// block's kind row comes from its origin, whatever its attribute flags hold.
TEST_F(SelkBarTest, OneSelectedEntityGuidesTheFilterSheet) {
    CZlBase* db = base();
    db->ckOnCmdBegin(1, 0, nullptr);
    auto* point = new CZlPoint(tagDVT2D{2.0, 3.0}, 0);
    point->m_mcColor1 = MCOLOR(4);
    point->m_wLayer = 6;
    group()->ckInc(point, 1, 0, nullptr);
    db->ckOnCmdEnd(1, nullptr);
    doc->czInvalidDBDraw();
    startWithBar(1);
    clickAt({2.0, 3.0});
    ASSERT_EQ(selected().size(), 1u);
    int kind = -9, pen = -9, ltype = -9, layer = -9, grp = -9;
    MCOLOR colour;
    EXPECT_EQ(op()->ckGetSelEntFilterData(&kind, &colour, &pen, &ltype, &layer, &grp), 1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(layer, 6);
    int guideKind = -9;
    std::set<int> highlighted;
    auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        if (auto* sheet = dynamic_cast<CDlgFilterSheet*>(r.dialog); sheet && sheet->AttrPage()) {
            CPagFiltAttr* page = sheet->AttrPage();
            guideKind = page->m_bHasSimilar ? page->m_nSimKind : -1;
            for (QListWidgetItem* it : page->KindList()->selectedItems()) highlighted.insert(page->KindList()->row(it));
        }
        return IDCANCEL;
    });
    click(183);
    plat::setModalDialogHandler(std::move(old));
    EXPECT_EQ(guideKind, 0);
    EXPECT_EQ(highlighted, std::set<int>{0});

    // Blocks: origin kind, attribute flags (bit 0 = construction) -> kind row.
    struct Case {
        int from;
        WORD flags;
        int row;
    } cases[] = {{0, 0, 19}, {0, _CZlEntAttr::CLINE, 19}, {1, 0, 12}, {2, 0, 14}, {3, 2, 13}, {5, 1, 19}};
    for (const Case& c : cases) {
        auto* block = new CZlBlock(base()->thisEntGrpRoot());
        block->coSetBlkFrom(c.from);
        block->m_wFlag = c.flags;
        group()->ckInc(block, 1, 0, nullptr);
        group()->ckSelOffAll();
        group()->ckSelOnEnt(group()->ckGetEntCn() - 1);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        kind = -9;
        EXPECT_EQ(op()->ckGetSelEntFilterData(&kind, &colour, &pen, &ltype, &layer, &grp), 1) << c.from;
        EXPECT_EQ(kind, c.row) << c.from << "/" << c.flags;
        EXPECT_EQ(pen, -1);
        EXPECT_EQ(ltype, -1);
    }
    // A line keeps its pen and line type; a construction line gives its kind only.
    for (WORD flags : {WORD(0), WORD(_CZlEntAttr::CLINE)}) {
        const int index = addLine({0.0, 9.0}, {4.0, 9.0});
        CZlEnt* line = entity(index);
        line->m_wFlag = WORD(line->m_wFlag | flags);
        line->m_byPen1 = 3;
        line->m_byLType = 5;
        line->m_mcColor1 = MCOLOR(7);
        group()->ckSelOffAll();
        group()->ckSelOnEnt(index);
        EXPECT_EQ(op()->ckGetSelEntFilterData(&kind, &colour, &pen, &ltype, &layer, &grp), 1);
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(pen, flags ? -1 : 2) << flags;
        EXPECT_EQ(ltype, flags ? -1 : 4) << flags;
        EXPECT_EQ(colour.Index(0), flags ? MCOLOR(-1).Index(0) : 7) << flags;
    }
}

// Command values toggle the switches through their controls, choose methods and the page.
TEST_F(SelkBarTest, CommandValues) {
    SelOp* sel = startWithBar(-1);
    sel->ckSetCmdValue(52, 0.0, 0);
    EXPECT_EQ(doc->m_bSelRemove, 1);
    EXPECT_EQ(checked(180), 1);
    sel->ckSetCmdValue(52, 0.0, 0);
    EXPECT_EQ(doc->m_bSelRemove, 0);
    sel->ckSetCmdValue(56, 0.0, 0);
    EXPECT_EQ(doc->m_bSelPickOnly, 1);
    EXPECT_EQ(qobject_cast<QComboBox*>(ctrl(178))->currentIndex(), 1);
    sel->ckSetCmdValue(61, 0.0, 0);
    EXPECT_EQ(doc->m_nSelRealVirtual, 1);
    const int page = CKOpSelK::s_nBarPage;
    sel->ckSetCmdValue(51, 0.0, 0);
    EXPECT_NE(CKOpSelK::s_nBarPage, page);
    sel->ckSetCmdValue(51, 0.0, 0);
    EXPECT_EQ(CKOpSelK::s_nBarPage, page);
    doc->m_nSelRealVirtual = 0;
}

// The right double click leaves a block only outside the edited region and only while no
// sub-step holds two points; a window drawn before does not disable it.
TEST_F(SelkBarTest, RightDoubleClickLeavesTheBlockAfterAWindow) {
    SelOp* sel = startSel(1);
    dragTo({20.0, 20.0}, {25.0, 25.0});
    ASSERT_GE(sel->m_vtsFence.GetSize(), 2);
    base()->theGrpIAr().ckAdd(0);
    base()->theRegEd().vmin = {0.0, 0.0};
    base()->theRegEd().vmax = {1.0, 1.0};
    moveTo({30.0, 30.0});
    const QPoint at = toView({30.0, 30.0});
    EXPECT_EQ(sel->ckOnRButtonDblClk(0, at.x(), at.y(), view), 1);
    // The posted 1030 would leave the block and end this command: the test goes on with it.
    tvui::RemovePostedMessages(frame, WM_COMMAND);
    moveTo({0.5, 0.5});
    EXPECT_EQ(sel->ckOnRButtonDblClk(0, at.x(), at.y(), view), 0);
    sel->m_nSelPoint = 2;
    moveTo({30.0, 30.0});
    EXPECT_EQ(sel->ckOnRButtonDblClk(0, at.x(), at.y(), view), 0);
    sel->m_nSelPoint = 0;
    base()->theGrpIAr().SetMaxSize(0, 0);
}

// The selection bar as a picture.
TEST_F(SelkBarTest, SelectionBarPicture) {
    startWithBar(-1);
    ASSERT_TRUE(bar->isVisible());
    const QImage picture = bar->grab().toImage();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("selk_selection_bar.png"))));
    EXPECT_NE(ctrl(178), nullptr);
    EXPECT_EQ(qobject_cast<QComboBox*>(ctrl(178))->count(), 5);
    EXPECT_EQ(qobject_cast<QComboBox*>(ctrl(181))->count(), 3);
}

} // namespace selktest
