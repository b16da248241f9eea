// The origin commands (1381 drawing origin with its undo step, 1382 grid origin, 1383 relative
// origin) and the layer of a picked entity (1394 active, 1395 hidden) over a waiting command.

#include "opint_support.h"

#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/draw/op_in_line.h"
#include "cmd/ops/measure/op_set_vt_org.h"
#include "db/core/env.h"
#include "db/core/head_rec.h"
#include "db/core/pic_info.h"
#include "db/geom/mvar.h"
#include "ui/kit/ctrl_id.h"

#include <QMenu>

#include <memory>

namespace {

// Drives the origin and entity-layer commands with simulated clicks and compares the drawing
// before and after. The tests take snapshots of entity knots and origin settings through the
// fixture, run a command by its number, click, let events run with spin, and compare again.
// Snapshots have to be taken before the command starts, because the drawing origin moves the
// geometry and the settings together. Pointer comparisons with current() tell whether a command
// ended, stayed active or gave way to the one beneath it.
class OriginTest : public opint::IntTest {
protected:
    // Leaves the line command one click in, so its step is 1 and a command started next has
    // something to return to. Returns null when the command did not start, which callers check
    // first.
    CKOpInLine* waitingLine() {
        auto* line = startCmd<CKOpInLine>(1091);
        if (line) clickAt({-40, -20});
        return line;
    }
    // Flattens the knots of all entities in index order. Two snapshots are comparable only while
    // that order holds; a deleted entity shortens the list, so near() then fails on the size.
    std::vector<tagDVT2D> knots() const {
        std::vector<tagDVT2D> out;
        for (int i = 0; i < entityCount(); ++i) {
            int n = 0;
            if (tagDVT2D* v = entity(i)->ckGetKnotVt(&n))
                for (int k = 0; k < n; ++k) out.push_back(v[k]);
        }
        return out;
    }
    // The settings the drawing origin moves.
    std::vector<tagDVT2D> settings() const {
        // The order matters to callers: the current point must stay last, because the undo test
        // drops it with pop_back and its loop stops one short of it.
        CZlEnv* env = base()->ckGetCZlEnv();
        return {{env->m_dGridOrgX, env->m_dGridOrgY}, env->m_vtPrnOrg, base()->theZlRef().m_vtBase,
                base()->ckGetCurrentVt()};
    }
    // The shift is added to a, not to b, before the comparison. With a = (10, 5) and a shift of
    // (-20, -10), b has to hold (-10, -5) to within 1e-9 on both axes. Lists of different length
    // never match.
    static bool near(const std::vector<tagDVT2D>& a, const std::vector<tagDVT2D>& b, tagDVT2D shift = {0, 0}) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i].x + shift.x - b[i].x) > 1e-9 || std::abs(a[i].y + shift.y - b[i].y) > 1e-9) return false;
        return true;
    }
    CZlLayer* layer(int n) const { return base()->ckGetCZlPicInfo()->ckGetLayer(n); }
};

TEST_F(OriginTest, GridOriginStartsOnItAndShowsTheGrid) {
    CKOpInLine* line = waitingLine();
    ASSERT_NE(line, nullptr);
    // Nonzero, unequal values show that the command starts from the stored grid origin rather than
    // from zero, and that x and y are not swapped.
    base()->ckGetCZlEnv()->m_dGridOrgX = 3.0;
    base()->ckGetCZlEnv()->m_dGridOrgY = -4.0;
    const std::vector<tagDVT2D> before = knots();
    command(1382);
    auto* org = dynamic_cast<CKOpSetVtOrg*>(current());
    ASSERT_NE(org, nullptr);
    EXPECT_EQ(org->ckGetParentOp(), line);
    EXPECT_EQ(org->m_vtInput.x, 3.0);
    EXPECT_EQ(org->m_vtInput.y, -4.0);
    EXPECT_EQ(_CKMVar::sm_bGridForceDraw, 1) << "the grid shows while the command runs";
    EXPECT_EQ(org->ckGetStepMessageID(), 10785u);
    clickAt({20, 10});
    spin(20);
    // The click lands only near (20, 10), so the stored origin is compared exactly with the point
    // the program took, and that point with the click to within 1.0.
    const tagDVT2D p = base()->ckGetCurrentVt();
    EXPECT_EQ(base()->ckGetCZlEnv()->m_dGridOrgX, p.x);
    EXPECT_EQ(base()->ckGetCZlEnv()->m_dGridOrgY, p.y);
    EXPECT_NEAR(p.x, 20.0, 1.0);
    EXPECT_EQ(current(), line) << "back to the waiting line at its step";
    EXPECT_EQ(line->ckGetPoint(), 1);
    EXPECT_EQ(_CKMVar::sm_bGridForceDraw, 0);
    EXPECT_TRUE(near(knots(), before));
}

TEST_F(OriginTest, RelativeOriginOnly) {
    addLine({0, 0}, {10, 5});
    const std::vector<tagDVT2D> before = knots();
    CZlEnv* env = base()->ckGetCZlEnv();
    // Kept to prove that moving the relative origin leaves the grid origin alone.
    const double gx = env->m_dGridOrgX, gy = env->m_dGridOrgY;
    command(1383);
    auto* org = dynamic_cast<CKOpSetVtOrg*>(current());
    ASSERT_NE(org, nullptr);
    EXPECT_EQ(org->m_vtInput.x, 0.0);
    EXPECT_EQ(_CKMVar::sm_bGridForceDraw, 0);
    clickAt({-15, 25});
    spin(20);
    tagDVT2D rel{};
    ASSERT_EQ(base()->ckGetOrgVtRel(rel), 1);
    EXPECT_NEAR(rel.x, -15.0, 1.0);
    EXPECT_NEAR(rel.y, 25.0, 1.0);
    EXPECT_EQ(env->m_dGridOrgX, gx);
    EXPECT_EQ(env->m_dGridOrgY, gy);
    EXPECT_TRUE(near(knots(), before));
    EXPECT_NE(dynamic_cast<CKOpSetVtOrg*>(current()), org);
}

TEST_F(OriginTest, DrawingOriginUndoesAsOneStepInTheRightFrame) {
    addLine({0, 0}, {10, 5});
    addLine({-30, 12}, {4, -8});
    addLine({7, 7}, {7, 30});
    const tagDVT2D prn{2, 3};
    // The print origin, grid origin and base point get different values, so a setting left out of
    // the shift shows up by its own index in the loop below.
    base()->ckSetPrintOrgVt(&prn);
    base()->ckGetCZlEnv()->m_dGridOrgX = 1.0;
    base()->theZlRef().m_vtBase = {-5, 6};
    const std::vector<tagDVT2D> start = knots();
    // An earlier step: the second line deleted.
    CKIntAr list;
    // Index 1 is the second line. Removing it keeps the first line at index 0, which the
    // calculation of p relies on.
    list.kInc(1);
    ASSERT_EQ(group()->ckCmdDel(&list, 0, nullptr, 0), 1);
    const std::vector<tagDVT2D> deleted = knots();
    const std::vector<tagDVT2D> settingsBefore = settings();

    command(ID_SET_ORGPOINT);
    ASSERT_NE(dynamic_cast<CKOpSetVtOrg*>(current()), nullptr);
    EXPECT_EQ(dynamic_cast<CKOpSetVtOrg*>(current())->ckGetStepMessageID(), 10784u);
    clickAt({20, 10});
    spin(20);
    // The first line started at the origin: it now starts at minus the clicked point.
    const tagDVT2D p{-knots()[0].x, -knots()[0].y};
    // If the click gives (20, 10), the first knot goes from (0, 0) to (-20, -10), and negating it
    // gives p = (20, 10).
    EXPECT_NEAR(p.x, 20.0, 1.0);
    EXPECT_NEAR(p.y, 10.0, 1.0);
    EXPECT_TRUE(near(deleted, knots(), {-p.x, -p.y})) << "every entity moved by the same offset";
    const std::vector<tagDVT2D> movedSettings = settings();
    // Stops before the current point, which is checked separately against zero. With p = (20, 10)
    // the print origin (2, 3) becomes (-18, -7).
    for (size_t i = 0; i + 1 < movedSettings.size(); ++i) {
        EXPECT_NEAR(movedSettings[i].x, settingsBefore[i].x - p.x, 1e-9) << i;
        EXPECT_NEAR(movedSettings[i].y, settingsBefore[i].y - p.y, 1e-9) << i;
    }
    EXPECT_NEAR(base()->ckGetCurrentVt().x, 0.0, 1e-9) << "the clicked point is the new origin";

    undo();
    spin(20);
    EXPECT_TRUE(near(knots(), deleted)) << "undo shifts back";
    std::vector<tagDVT2D> back = settings();
    back.pop_back(); // the current point: the clicked one
    std::vector<tagDVT2D> want = settingsBefore;
    want.pop_back();
    EXPECT_TRUE(near(back, want));
    // The deleted line was recorded in the old frame, so the origin shift has to be undone first;
    // otherwise it would come back displaced from the other two.
    undo();
    spin(20);
    EXPECT_TRUE(near(knots(), start)) << "the delete's record restores the line where it was";
}

TEST_F(OriginTest, ActiveLayerFromAHiddenUnlockedLayer) {
    const int i = addLine({-20, 0}, {20, 0});
    entity(i)->m_wLayer = 5;
    base()->ckSetCurLayer(1);
    // The layer index here counts from zero while layer() takes the layer number, so 4 hides layer
    // 5, as the next assertion confirms.
    base()->ckGetCZlPicInfo()->ckSetLayerDisp(4, 0);
    ASSERT_TRUE(layer(5)->m_byStatus & CZlLayer::ST_HIDDEN);
    command(1394);
    auto* lay = dynamic_cast<CKOpSetObjLay*>(current());
    ASSERT_NE(lay, nullptr);
    clickAt({5, 0});
    spin(20);
    EXPECT_EQ(base()->ckGetCurLayer(), 5);
    EXPECT_FALSE(layer(5)->m_byStatus & CZlLayer::ST_HIDDEN) << "the layer is shown";
    EXPECT_NE(current(), lay) << "1394 finishes";
}

TEST_F(OriginTest, RefusedLayersKeepTheCommandWaiting) {
    const int i = addLine({-20, 0}, {20, 0});
    const int j = addLine({-20, 30}, {20, 30});
    entity(i)->m_wLayer = 3;
    entity(j)->m_wLayer = 1;
    base()->ckSetCurLayer(1);
    // This call is what makes layer 3 count as locked for the first row.
    layer(3)->setBackShow(1);
    ASSERT_TRUE(layer(3)->isLocked());
    answerBoxes(IDOK);
    struct Row {
        UINT cmd;
        tagDVT2D at;
        UINT message;
    };
    // The first row picks the line on locked layer 3 to make it active; the second tries to hide
    // layer 1, the current one.
    for (const Row& r : {Row{1394, {5, 0}, 3141}, Row{1395, {5, 30}, 3143}}) {
        command(r.cmd);
        CKOperate* op = current();
        ASSERT_NE(dynamic_cast<CKOpSetObjLay*>(op), nullptr) << r.cmd;
        // Counting beforehand proves that the click raised exactly one new box, and the assertion
        // on the count guards the call to back().
        const size_t shown = boxes().size();
        clickAt(r.at);
        spin(20);
        ASSERT_EQ(boxes().size(), shown + 1) << r.cmd;
        EXPECT_EQ(boxes().back().messageId, r.message) << r.cmd;
        EXPECT_EQ(current(), op) << "still waiting for another entity";
        EXPECT_EQ(base()->ckGetCurLayer(), 1);
        clickAt(r.at, Qt::RightButton);
        spin(20);
    }
    // 1395 on another layer hides it and stays for more.
    entity(i)->m_wLayer = 4;
    command(1395);
    CKOperate* hide = current();
    clickAt({5, 0});
    spin(20);
    EXPECT_TRUE(layer(4)->m_byStatus & CZlLayer::ST_HIDDEN);
    EXPECT_EQ(current(), hide);
}

TEST_F(OriginTest, ConstructionFilterPicksOnlyConstructionEntities) {
    const int real = addLine({-20, 0}, {20, 0});
    const int cline = addLine({-20, 30}, {20, 30});
    // Layers 2 and 6 both differ from the current layer 1, so the final layer number tells which
    // line was picked, if either was.
    entity(real)->m_wLayer = 2;
    entity(cline)->m_wLayer = 6;
    entity(cline)->m_wFlag |= _CZlEntAttr::CLINE;
    base()->ckSetCurLayer(1);
    command(1394);
    auto* lay = dynamic_cast<CKOpSetObjLay*>(current());
    ASSERT_NE(lay, nullptr);
    lay->ckSetCmdValue(103, 0.0, 0);
    EXPECT_EQ(lay->m_nPickFilter, 2);
    clickAt({5, 0});
    spin(20);
    EXPECT_EQ(base()->ckGetCurLayer(), 1) << "the real line is not picked";
    EXPECT_EQ(current(), lay);
    clickAt({5, 30});
    spin(20);
    EXPECT_EQ(base()->ckGetCurLayer(), 6);
}

TEST_F(OriginTest, PopupMenusOfTheCommands) {
    struct Row {
        UINT menu;
        const char16_t* title;
        std::vector<int> ids;
    };
    for (const Row& r : {Row{IDR_OPE_SETORG, u"基準点設定(&R)", {1381, 1382, 1383}},
                         Row{IDR_OPE_INIVALUE, u"初期値設定(&D)", {1391, 1392, 1393}}}) {
        // The unique_ptr owns the loaded menu, so popup and its actions are used only within this
        // pass of the loop.
        std::unique_ptr<QMenu> menu(ckLoadMenu(r.menu, FALSE));
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        QMenu* popup = menu->actions()[0]->menu();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(menu->actions()[0]->text(), QString::fromUtf16(r.title));
        std::vector<int> ids;
        // The ids are collected in display order, so a missing, extra or reordered item fails the
        // comparison.
        for (QAction* a : popup->actions()) ids.push_back(tvui::GetDlgCtrlID(a));
        EXPECT_EQ(ids, r.ids);
    }
    command(1383);
    EXPECT_EQ(current()->ckGetPopupMenuID(), IDR_OPE_SETORG);
}

} // namespace
