// The select-and-modify members around their edits: the entities the concentric sub-modes add
// (their property items, attributes and the touched list), the style-bar values of each member,
// the entity-bar switch and the hole explosion from the bar, and the redo list kept over a
// failed replacement.

#include "selmod_support.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/edit/op_sel_curve.h"
#include "cmd/ops/edit/op_sel_fill.h"
#include "cmd/ops/edit/op_sel_image.h"
#include "cmd/ops/edit/op_sel_point.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/prop.h"
#include "db/special/img_ent.h"
#include "db/special/ole_ent.h"
#include "image/qn_image.h"
#include "tests/support/test_env.h"

#include <cmath>
#include <vector>

using selmodtest::kPi;
using selmodtest::SelModTest;

namespace {

class SelModWorkTest : public SelModTest {
protected:
    // Every entity removed (no undo).
    void clearDrawing() {
        resetSelection();
        std::vector<int> all(static_cast<size_t>(entityCount()));
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        CKDReg2D gone;
        if (!all.empty()) group()->ckDel(int(all.size()), all.data(), 0, nullptr, nullptr, &gone);
    }
    static QString propValue(CZlEnt* e, const char16_t* name) {
        if (!e || !e->m_pProp) return {};
        const char16_t* v = e->m_pProp->ckGetValue(name);
        return v ? QString::fromUtf16(v) : QString();
    }
    static int propCount(CZlEnt* e) { return (e && e->m_pProp) ? e->m_pProp->ckGetCn() : 0; }
};

} // namespace

// In the concentric-arc sub-mode the property items answered are the work arc's; the edited copy
// stored back goes to the arc added next, not to the selected circle. The added entities join
// the touched list; the arc is a plain (not construction) entity like the selection, and a
// full-circle arc is not added. In sub-mode 0 the items are the selection's again.
TEST_F(SelModWorkTest, SubModeWorkEntityPropertyItemsAndTouchedList) {
    for (double s : {1e-3, 1.0, 1e5}) {
        SCOPED_TRACE(s);
        clearDrawing();
        const tagDVT2D o{100 * s, 100 * s};
        setScale(4.0 / s, o);
        const int circle = addCircle(o, 10 * s);
        entity(circle)->m_pProp = std::make_unique<CZlProp>();
        entity(circle)->m_pProp->ckAddItem(u"部品", u"A");
        entity(circle)->m_byOpt |= CZlEnt::OPT_PROP;
        auto* op = dynamic_cast<CKOpSelCirc*>(clickSelect({o.x + 10 * s, o.y}));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 1);

        op->ckSetCmdValue(131, 0, 0);
        ASSERT_EQ(op->ckGetSubMode(), 2);
        int valid = -1;
        CZlProp* items = op->ckGetSelProp(&valid);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(valid, 1);
        EXPECT_EQ(QString::fromUtf16(items->ckGetValue(u"部品")), QStringLiteral("A"));
        ASSERT_EQ(items->ckAddItem(u"材質", u"SS"), 1);
        op->ckEndSelEdit(1);
        // The selection stays and keeps its own items.
        EXPECT_EQ(group()->ckGetSelCn(), 1);
        EXPECT_EQ(current(), op);
        EXPECT_EQ(propCount(entity(circle)), 1);
        // The bar's attribute fields edit the arc about to be added: not a construction line.
        const _CZlEntAttr* attr = op->ckGetEntAttr(1);
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(attr->m_wFlag & _CZlEntAttr::CLINE, 0);

        group()->theTouchAr().clear();
        const int count = entityCount();
        clickAt({o.x + 20 * s, o.y});
        clickAt({o.x + 40 * s, o.y});
        clickAt({o.x, o.y + 30 * s});
        ASSERT_EQ(entityCount(), count + 1);
        CZlEnt* arc = entity(count);
        ASSERT_EQ(arc->ckType(), 4);
        EXPECT_EQ(arc->m_wFlag & _CZlEntAttr::CLINE, 0);
        EXPECT_EQ(propCount(arc), 2);
        EXPECT_EQ(propValue(arc, u"材質"), QStringLiteral("SS"));
        EXPECT_EQ(group()->theTouchAr(), (std::vector<int32_t>{count}));

        // A central angle a hair below 360 degrees would close into a circle (less than 1e-6
        // short of it): not added.
        if (s <= 1.0) {
            showBar();
            op->ckSetCmdValue(124, 0, 0);
            ASSERT_EQ(op->m_nThirdKind, 1);
            showBar();
            clickAt({o.x + 20 * s, o.y});
            clickAt({o.x + 40 * s, o.y});
            ASSERT_EQ(op->ckGetArcStep(), 2);
            ASSERT_TRUE(typeInBar(175, QStringLiteral("359.9999999")));
            EXPECT_EQ(entityCount(), count + 1);
            EXPECT_EQ(op->ckGetArcStep(), 2);
            op->ckBackStep(1);
            op->ckBackStep(1);
            op->ckBackStep(1);
            ASSERT_EQ(op->ckGetSubMode(), 0);
            op->m_nThirdKind = 0;
        }

        // Sub-mode 1: emptied items leave the next circle without any.
        op->ckSetCmdValue(130, 0, 0);
        ASSERT_EQ(op->ckGetSubMode(), 1);
        items = op->ckGetSelProp(&valid);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(valid, 1);
        items->ckEmpty();
        op->ckEndSelEdit(1);
        clickAt({o.x + 50 * s, o.y});
        ASSERT_EQ(entityCount(), count + 2);
        EXPECT_EQ(entity(count + 1)->ckType(), 3);
        EXPECT_EQ(propCount(entity(count + 1)), 0);
        EXPECT_EQ(group()->theTouchAr(), (std::vector<int32_t>{count, count + 1}));
        op->ckBackStep(1);
        ASSERT_EQ(op->ckGetSubMode(), 0);

        // Sub-mode 0: the selection's items.
        items = op->ckGetSelProp(&valid);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(valid, 1);
        EXPECT_EQ(items->ckGetCn(), 1);
        EXPECT_EQ(QString::fromUtf16(items->ckGetValue(u"部品")), QStringLiteral("A"));
    }
}

// Each member's style-bar group with the common attribute's values: colour, pen and line type
// undefined where the selection differs or the kind has none; a construction point has no
// colour; the plain select command gives none.
TEST_F(SelModWorkTest, StyleBarGroupsOfTheMembers) {
    const auto styled = [](CZlEnt* e, int pen) {
        e->m_mcColor1.setIndex(3);
        e->m_byPen1 = BYTE(pen);
        e->m_byLType = 2;
        e->m_wLayer = 4;
        e->m_wGroup = 0x6;
        return e;
    };
    const auto colourImage = [](const tagDVT2D& at) {
        auto* e = new CZlImgEnt;
        auto* dib = new CqnImgDIB;
        dib->CreateDIB(8, 8, 24, 0);
        e->ckSetImage(dib);
        e->m_vtPos = at;
        return e;
    };
    const auto fill = [](double x) {
        auto* f = new CZlFill;
        const double values[] = {45 * kPi / 180, 5.0};
        f->ckSetPattern(1, values, 2);
        f->theBaseVt() = {x, 0};
        return f;
    };
    struct Row {
        const char* what;
        std::function<std::vector<CZlEnt*>()> make;
        BOOL given;
        int kind, colour, pen, ltype;
    };
    constexpr int kNone = -1;
    const Row rows[] = {
        {"circles",
         [&] {
             return std::vector<CZlEnt*>{styled(new CZlCirc({0, 0}, 5), 3),
                                         styled(new CZlCirc({20, 0}, 6), 3)};
         },
         1, 2, 3, 2, 1},
        {"circles of two pens",
         [&] {
             return std::vector<CZlEnt*>{styled(new CZlCirc({0, 0}, 5), 3),
                                         styled(new CZlCirc({20, 0}, 6), 5)};
         },
         1, 2, 3, kNone, 1},
        {"ellipses",
         [&] {
             return std::vector<CZlEnt*>{styled(new CZlOval({0, 0}, 6, 3, 0), 3),
                                         styled(new CZlOval({20, 0}, 6, 3, 1), 3)};
         },
         1, 3, 3, 2, 1},
        {"holes",
         [&] {
             auto* h = new CZlHole;
             h->vc = {0, 0};
             h->r = 4;
             return std::vector<CZlEnt*>{styled(h, 3)};
         },
         1, 5, 3, 2, 1},
        {"fills",
         [&] {
             return std::vector<CZlEnt*>{styled(fill(0), 3), styled(fill(30), 3)};
         },
         1, 10, 3, 2, 1},
        {"images",
         [&] {
             return std::vector<CZlEnt*>{styled(colourImage({0, 0}), 3), styled(colourImage({40, 0}), 3)};
         },
         1, 18, 3, kNone, kNone},
        {"OLE items",
         [&] {
             return std::vector<CZlEnt*>{styled(new CZlOleEnt, 3), styled(new CZlOleEnt, 3)};
         },
         1, 17, kNone, kNone, kNone},
        {"points",
         [&] {
             return std::vector<CZlEnt*>{styled(new CZlPoint({0, 0}, 1), 3),
                                         styled(new CZlPoint({9, 0}, 2), 3)};
         },
         1, 0, 3, kNone, kNone},
        {"construction points",
         [&] {
             CZlEnt* p = styled(new CZlPoint({0, 0}, 1), 3);
             p->m_wFlag |= _CZlEntAttr::CLINE;
             return std::vector<CZlEnt*>{p};
         },
         1, 0, kNone, kNone, kNone},
        {"line and circle",
         [&] {
             return std::vector<CZlEnt*>{styled(new CZlLine(_CZlEntAttr(), {0, 0}, {9, 9}), 3),
                                         styled(new CZlCirc({20, 0}, 6), 3)};
         },
         0, kNone, kNone, kNone, kNone},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clearDrawing();
        for (CZlEnt* e : r.make())
            add(e);
        auto* op = dynamic_cast<CKOpSelK*>(selectEverything());
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), entityCount());
        int kind = 99, pen = 99, ltype = 99, layer = 99, groups = 99;
        MCOLOR colour;
        colour.setIndex(7);
        EXPECT_EQ(op->ckGetStyleBarAttr(&kind, &colour, &pen, &ltype, &layer, &groups) != 0, r.given != 0);
        EXPECT_EQ(kind, r.kind);
        if (r.colour == kNone) {
            EXPECT_TRUE(colour == MCOLOR(-1));
        } else {
            MCOLOR want;
            want.setIndex(r.colour);
            EXPECT_TRUE(colour == want);
        }
        EXPECT_EQ(pen, r.pen);
        EXPECT_EQ(ltype, r.ltype);
        EXPECT_EQ(layer, r.given ? 4 : kNone);
        EXPECT_EQ(groups, r.given ? 0x6 : kNone);
    }
}

// The back button (5) of a member's bar turns the entity-bar switch off and the selection bar
// comes; its forward button (6) brings the member's bar back. The paint member keeps the
// selection bar either way.
TEST_F(SelModWorkTest, EntityBarSwitchFromTheBarButtons) {
    addCircle({0, 0}, 10);
    auto* op = dynamic_cast<CKOpSelCirc*>(clickSelect({10, 0}));
    ASSERT_NE(op, nullptr);
    showBar();
    ASSERT_NE(barCtrl(164), nullptr);
    QWidget* back = barCtrl(5);
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    spin(20);
    EXPECT_EQ(CKOpSelK::s_nBarPage, 0);
    EXPECT_EQ(op->ckGetRBarDef(), op->CKOpSelect::ckGetRBarDef());
    showBar();
    EXPECT_EQ(barCtrl(164), nullptr);
    QWidget* forward = barCtrl(6);
    ASSERT_NE(forward, nullptr);
    QTest::mouseClick(forward, Qt::LeftButton, {}, forward->rect().center());
    spin(20);
    EXPECT_EQ(CKOpSelK::s_nBarPage, 1);
    showBar();
    EXPECT_NE(barCtrl(164), nullptr);
    // Value '3' flips it both ways.
    op->ckSetCmdValue('3', 0, 0);
    EXPECT_EQ(CKOpSelK::s_nBarPage, 0);
    op->ckSetCmdValue('3', 0, 0);
    EXPECT_EQ(CKOpSelK::s_nBarPage, 1);
}

// Button 51 of the hole bar explodes the selected holes into plain entities as one undo step
// and ends the select-and-modify step; undo brings the holes back.
TEST_F(SelModWorkTest, HoleExplosionFromTheBar) {
    setScale(12.0, {15, 0});
    for (double x : {0.0, 30.0}) {
        auto* h = new CZlHole;
        h->vc = {x, 0};
        h->r = 4;
        add(h);
    }
    auto* op = dynamic_cast<CKOpSelHole*>(selectWindow({-10, -10}, {40, 10}));
    ASSERT_NE(op, nullptr);
    showBar();
    QWidget* button = barCtrl(51);
    ASSERT_NE(button, nullptr);
    const int steps = undoSteps();
    doc->SetModifiedFlag(0);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    spin(20);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_TRUE(modified());
    int holes = 0, circles = 0;
    for (int i = 0; i < entityCount(); ++i) {
        holes += entity(i)->ckType() == 7 ? 1 : 0;
        circles += entity(i)->ckType() == 3 ? 1 : 0;
    }
    EXPECT_EQ(holes, 0);
    EXPECT_EQ(circles, 2);
    view->grab().save(tvtest::artifactPath(QStringLiteral("selmod_hole_exploded.png")));
    doc->ckOnEditUndo(nullptr);
    spin(0);
    holes = 0;
    for (int i = 0; i < entityCount(); ++i)
        holes += entity(i)->ckType() == 7 ? 1 : 0;
    EXPECT_EQ(holes, 2);
    // One undo took the whole explosion back.
    EXPECT_EQ(undoSteps(), steps);
}

// A replacement of an arc by its circle that fails leaves the arc, records nothing and keeps
// what could be redone before the attempt.
TEST_F(SelModWorkTest, FailedReplacementKeepsTheRedoList) {
    const int arc = addArc({0, 0}, 10, 0, kPi / 2);
    ASSERT_TRUE(group()->ckCmdInc(new CZlLine(_CZlEntAttr(), {30, 30}, {40, 40}), 1, 0));
    doc->ckOnEditUndo(nullptr);
    spin(0);
    ASSERT_TRUE(base()->ckIsRedoAble());
    const int count = entityCount(), steps = undoSteps();

    struct FailingArc : CKOpSelArc {
        int ckAddReplacement(CZlCirc* circle) override {
            delete circle;
            return 0;
        }
    };
    const CKOpMaker previous =
        ckRegisterOpMaker("CKOpSelArc", [](const std::vector<int>&) -> CKOperate* { return new FailingArc; });
    auto* failing = dynamic_cast<FailingArc*>(clickSelect({10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4)}));
    ckRegisterOpMaker("CKOpSelArc", previous);
    ASSERT_NE(failing, nullptr);
    EXPECT_FALSE(failing->OnBarArcToCircle());
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_NE(dynamic_cast<CZlArc*>(entity(arc)), nullptr);
    // The line comes back by redo, and only it.
    ASSERT_TRUE(base()->ckIsRedoAble());
    doc->ckOnEditRedo(nullptr, nullptr);
    spin(0);
    ASSERT_EQ(entityCount(), count + 1);
    EXPECT_EQ(entity(count)->ckType(), 1);
    EXPECT_NE(dynamic_cast<CZlArc*>(entity(arc)), nullptr);
    EXPECT_FALSE(base()->ckIsRedoAble());
}
