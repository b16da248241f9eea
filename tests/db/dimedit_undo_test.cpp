// Undo records of the dimension edits: value texts (64), break (65), scale (66), extended
// attributes (67), terminal reversal (91), dimension-line move (92), coordinate origin (105),
// and the steps the group builds of them.

#include "tests/db/dimedit_support.h"

#include "db/edit/undo/cmd_dim.h"
#include "db/text/dim_attr.h"
#include "db/text/dimc.h"
#include "db/text/dimz.h"
#include "db/text/font.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace dimedittest;
using namespace Qt::StringLiterals;

CZlDimz* addDimz(CZlEntGrp& g, int kind, const QString& text, const QString& second) {
    auto* d = new CZlDimz();
    d->m_dimAttr.m_byKind = BYTE(kind);
    d->m_dimAttr.ckSetDimA_sw2(1);
    d->m_pts[1] = {10.0, 20.0};
    d->m_pts[2] = {15.0, 25.0};
    d->m_pts[3] = {15.0, 25.0};
    d->m_strAttr.m_str = text;
    d->m_yText = second;
    d->m_dimAttr.ckSetDimA_textFlag(1);
    g.ckInc(d, 1, 0, nullptr);
    return d;
}

// Undo gives every dimension its own old text, second text and fixed flag; redo gives each
// exactly what the change made of it, also when the first listed one is of kind 24 (which
// the change leaves alone); undo, redo, undo writes the redo data at the same end offset.
TEST(DimEditUndo, ValueTextsComeBackPerDimension) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    addDimz(g, 24, u"ORG"_s, u"Y0"_s);
    addDiml(g, 25.0, u"25"_s);
    addDiml(g, 26.0, u"L=26"_s, 0, false, false, 30.0);
    addDiml(g, 27.0, u"typed"_s, 0, true, false, 60.0);
    addDimz(g, 25, u"X1"_s, u"Y1"_s);
    const int all[] = {0, 1, 2, 3, 4};
    const QString second = u"Y9"_s;
    ASSERT_EQ(g.ckCmdChxCZlDimStr(5, all, u"26"_s, 1, 0, &second), 1);
    EXPECT_EQ(knotsOf(db), (std::vector<std::pair<int, int>>{{64, 0}}));
    auto* z = dynamic_cast<CZlDimz*>(g.ckGetEntAt(4));
    const QString after[] = {u"ORG"_s, u"26"_s, u"26"_s, u"26"_s, u"26"_s};
    const int afterFixed[] = {1, 1, 0, 1, 1};
    auto expectAfter = [&] {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(textAt(g, i), after[i]) << i;
            EXPECT_EQ(fixedAt(g, i), afterFixed[i]) << i;
        }
        EXPECT_EQ(z->m_yText, u"Y9"_s);
        EXPECT_EQ(dynamic_cast<CZlDimz*>(g.ckGetEntAt(0))->m_yText, u"Y0"_s);
    };
    expectAfter();
    int64_t end = -1;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo(db));
        const QString before[] = {u"ORG"_s, u"25"_s, u"L=26"_s, u"typed"_s, u"X1"_s};
        const int beforeFixed[] = {1, 0, 0, 1, 1};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(textAt(g, i), before[i]) << i;
            EXPECT_EQ(fixedAt(g, i), beforeFixed[i]) << i;
        }
        EXPECT_EQ(z->m_yText, u"Y1"_s);
        if (round == 0) end = db.thisCmdTree()->ckGetEndOffset();
        EXPECT_EQ(db.thisCmdTree()->ckGetEndOffset(), end) << "redo data at the same end offset";
        ASSERT_TRUE(redo(db));
        expectAfter();
    }
    EXPECT_EQ(g.ckCmdChxCZlDimStr(0, all, u"x"_s, 1, 0, nullptr), 0);
    CKIntAr none;
    EXPECT_EQ(g.ckCmdChxCZlDimStr(&none, u"x"_s, 1, 0, nullptr), 0) << "empty list, no step";
    EXPECT_EQ(db.ckGetCmdCn(), 1);
}

// Undo of a break change restores the break and the value texts the change regenerated;
// redo switches it on again.
TEST(DimEditUndo, BreakUndoRestoresTheValueTexts) {
    for (double s : {1e-3, 1.0, 1e5}) {
        SCOPED_TRACE(s);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        addDiml(g, 25.0 * s, u"L="_s + QString::number(25.0 * s, 'f', 3), 3);
        addDiml(g, 40.0 * s, QString::number(40.0 * s, 'f', 3), 3, false, false, 50.0 * s);
        dimAt(g, 1)->ckSetDimBreak(2.0 * s, 1);
        dimAt(g, 1)->m_strAttr.m_str = QString::number(42.0 * s, 'f', 3);
        g.ckIncSel(0, 1);
        ASSERT_EQ(g.ckCmdChxCZlDimValue(nullptr, 1, 5.0 * s, 0, nullptr), 1);
        EXPECT_EQ(knotsOf(db), (std::vector<std::pair<int, int>>{{74, 0}, {65, 1}}));
        EXPECT_EQ(textAt(g, 0), u"L="_s + QString::number(30.0 * s, 'f', 3));
        EXPECT_EQ(textAt(g, 1), QString::number(45.0 * s, 'f', 3));
        ASSERT_TRUE(undo(db));
        EXPECT_EQ(textAt(g, 0), u"L="_s + QString::number(25.0 * s, 'f', 3));
        EXPECT_EQ(textAt(g, 1), QString::number(42.0 * s, 'f', 3));
        EXPECT_EQ(dimAt(g, 0)->m_dimAttr.kmDimA_bflag(), 0);
        EXPECT_EQ(dimAt(g, 1)->ckGetDimBreak(), 2.0 * s);
        EXPECT_EQ(dimAt(g, 1)->m_dimAttr.kmDimA_bflag(), 1);
        ASSERT_TRUE(redo(db));
        EXPECT_EQ(textAt(g, 0), u"L="_s + QString::number(30.0 * s, 'f', 3));
        EXPECT_EQ(dimAt(g, 1)->ckGetDimBreak(), 5.0 * s);
    }
}

// Scale: undo brings back the old scale text and with it the number of the automatic text.
TEST(DimEditUndo, ScaleUndoAndRedo) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    addDiml(g, 25.0, u"L=25"_s);
    const int i = 0;
    ASSERT_EQ(g._ckCmdChxCZlDimScale(1, &i, "1/4", 1, 0), 1);
    EXPECT_EQ(textAt(g, 0), u"L=100"_s);
    ASSERT_TRUE(undo(db));
    EXPECT_STREQ(dimAt(g, 0)->m_szScale, "1/1");
    EXPECT_EQ(textAt(g, 0), u"L=25"_s);
    ASSERT_TRUE(redo(db));
    EXPECT_STREQ(dimAt(g, 0)->m_szScale, "1/4");
    EXPECT_EQ(textAt(g, 0), u"L=100"_s);
}

// Extended attributes: a line shift of +5 is undone by -5 (and redone); a change without the
// shift leaves the distance alone; a dimension of odd direction code takes the change on its
// exchanged side and gets its own sides back on undo.
TEST(DimEditUndo, AttributesShiftAndSides) {
    for (double s : {1e-3, 1.0, 1e6}) {
        SCOPED_TRACE(s);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        addDiml(g, 25.0 * s, u"25"_s);
        addDiml(g, 25.0 * s, u"25"_s, 0, false, true, 40.0 * s);
        auto* right = dynamic_cast<CZlDiml*>(g.ckGetEntAt(0));
        auto* left = dynamic_cast<CZlDiml*>(g.ckGetEntAt(1));
        EXPECT_EQ(g.ckGetSelDimDirection(right), 0);
        EXPECT_EQ(g.ckGetSelDimDirection(left), 1);
        right->m_diml.span = 10.0 * s;
        left->m_diml.span = -3.0 * s;
        left->m_dimAttr.m_byTermStart = 1;
        left->m_dimAttr.m_byTermEnd = 2;
        CZlDimExAttr attr;
        right->ckGetCZlDimExAttr(&db, &attr);
        attr.m_dSpacingDelta = 5.0 * s;
        attr.m_byTermStart = 4;
        _CZlDimExMap map;
        std::memset(map.m_by, 0, sizeof map.m_by);
        map.m_by[2] = 1;
        map.m_by[13] = 1;
        const int both[] = {0, 1};
        ASSERT_EQ(g._ckCmdChxCZlDimAttr(2, both, attr, map, 1, 0), 1);
        EXPECT_NEAR(right->m_diml.span, 15.0 * s, 1e-9 * s);
        EXPECT_NEAR(left->m_diml.span, 2.0 * s, 1e-9 * s);
        EXPECT_EQ(right->m_dimAttr.m_byTermStart, 4);
        EXPECT_EQ(left->m_dimAttr.m_byTermStart, 1) << "odd code: the second side";
        EXPECT_EQ(left->m_dimAttr.m_byTermEnd, 4);
        ASSERT_TRUE(undo(db));
        EXPECT_NEAR(right->m_diml.span, 10.0 * s, 1e-9 * s);
        EXPECT_NEAR(left->m_diml.span, -3.0 * s, 1e-9 * s);
        EXPECT_EQ(right->m_dimAttr.m_byTermStart, 1);
        EXPECT_EQ(left->m_dimAttr.m_byTermStart, 1);
        EXPECT_EQ(left->m_dimAttr.m_byTermEnd, 2);
        ASSERT_TRUE(redo(db));
        EXPECT_NEAR(right->m_diml.span, 15.0 * s, 1e-9 * s);
        EXPECT_EQ(left->m_dimAttr.m_byTermEnd, 4);
        // Without the shift the distance stays.
        map.m_by[2] = 0;
        attr.m_byTermStart = 3;
        ASSERT_EQ(g._ckCmdChxCZlDimAttr(2, both, attr, map, 1, 0), 1);
        ASSERT_TRUE(undo(db));
        EXPECT_NEAR(right->m_diml.span, 15.0 * s, 1e-9 * s);
        EXPECT_EQ(right->m_dimAttr.m_byTermStart, 4);
    }
}

// The selection's attributes: the first dimension's values in its own sides, the merged map,
// the direction nibbles and the text difference; the collector and the dialog's apply.
TEST(DimEditUndo, SelectionAttributesAndDialogApply) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    addDiml(g, 25.0, u"25"_s, 0, false, true);
    addDiml(g, 30.0, u"30"_s, 0, false, false, 40.0);
    dimAt(g, 0)->m_dimAttr.m_byTermStart = 1;
    dimAt(g, 0)->m_dimAttr.m_byTermEnd = 2;
    dimAt(g, 1)->m_dimAttr.m_byTermStart = 2;
    dimAt(g, 1)->m_dimAttr.m_byTermEnd = 3;
    g.ckIncSel(0, 1);
    CZlDimExAttr attr;
    _CZlDimExMap map;
    int dir = -1, diff = -1;
    ASSERT_EQ(g.ckGetSelDimExAttr(&attr, &map, &dir, &diff), 2);
    EXPECT_EQ(attr.m_byTermStart, 2) << "sides of the first, exchanged";
    EXPECT_EQ(attr.m_byTermEnd, 1);
    EXPECT_EQ(map.m_by[13] & _CZlDimExMap::VARY, 0) << "2 and 2 on the shown side";
    EXPECT_EQ(map.m_by[14] & _CZlDimExMap::VARY, _CZlDimExMap::VARY);
    EXPECT_EQ(dir, 0x10);
    EXPECT_EQ(diff, 0x80);
    EXPECT_EQ(g.ckGetSelDimExAttr(&attr, nullptr, &dir, &diff), 2);
    EXPECT_EQ(dir, 0x10);
    EXPECT_EQ(diff, 0);
    // The dialog: decimals and a scale; one parent with two children, one undo.
    _CZlDimExMap apply;
    std::memset(apply.m_by, 0, sizeof apply.m_by);
    apply.m_by[23] = 1;
    apply.m_by[11] = 1;
    attr.m_byDecimals = 1;
    std::snprintf(attr.m_szScale, sizeof attr.m_szScale, "1/2");
    _CZlFont font;
    _CZlFontMap fontMap;
    std::memset(&fontMap, 0, sizeof fontMap);
    CKDReg2D reg;
    reg.kPreReg();
    ASSERT_EQ(g.ckCmdChxCZlDimAttr(font, fontMap, attr, apply, &reg, 0), 1);
    EXPECT_EQ(knotsOf(db), (std::vector<std::pair<int, int>>{{74, 0}, {66, 1}, {67, 1}}));
    EXPECT_EQ(textAt(g, 0), u"50.0"_s);
    EXPECT_EQ(textAt(g, 1), u"60.0"_s);
    ASSERT_TRUE(undo(db));
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(textAt(g, 0), u"25"_s);
    EXPECT_EQ(textAt(g, 1), u"30"_s);
    EXPECT_EQ(dimAt(g, 1)->m_dimAttr.m_byDecimals, 0);
    EXPECT_EQ(g.ckCmdChxCZlDimAttr(font, fontMap, CZlDimExAttr{}, _CZlDimExMap{}, &reg, 0), 0) << "nothing checked";
}

// Terminal reversal: undone and redone, kind 14 (and 3, 4, 7, 21) left as it was.
TEST(DimEditUndo, TerminalReversalKeepsKind14) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    addDiml(g, 25.0, u"25"_s);
    auto* c = new CZlDimc();
    c->m_dimAttr.m_byKind = 14;
    c->m_dimAttr.m_byFlags = CZlDimAttr::F_DIR;
    g.ckInc(c, 1, 0, nullptr);
    const BYTE flags0 = dimAt(g, 0)->m_dimAttr.m_byFlags;
    g.ckIncSel(0, 1);
    CKDReg2D reg;
    reg.kPreReg();
    ASSERT_EQ(g.ckCmdChxDimTermReverse(&reg), 1);
    EXPECT_EQ(knotsOf(db), (std::vector<std::pair<int, int>>{{74, 0}, {91, 1}}));
    EXPECT_EQ(dimAt(g, 0)->m_dimAttr.m_byFlags, flags0 ^ CZlDimAttr::F_DIR);
    EXPECT_EQ(c->m_dimAttr.m_byFlags, CZlDimAttr::F_DIR);
    ASSERT_TRUE(undo(db));
    EXPECT_EQ(dimAt(g, 0)->m_dimAttr.m_byFlags, flags0);
    EXPECT_EQ(c->m_dimAttr.m_byFlags, CZlDimAttr::F_DIR);
    ASSERT_TRUE(redo(db));
    EXPECT_EQ(dimAt(g, 0)->m_dimAttr.m_byFlags, flags0 ^ CZlDimAttr::F_DIR);
    EXPECT_EQ(c->m_dimAttr.m_byFlags, CZlDimAttr::F_DIR);
    g.ckDecSel(2);
    EXPECT_EQ(g.ckCmdChxDimTermReverse(&reg), 0) << "empty selection";
}

// The dimension line of one dimension moves and comes back; two dimensions record nothing.
TEST(DimEditUndo, LineMoveOfOneDimensionOnly) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    addDiml(g, 25.0, u"25"_s);
    addDiml(g, 30.0, u"30"_s, 0, false, false, 40.0);
    auto* d = dynamic_cast<CZlDiml*>(g.ckGetEntAt(0));
    const tagDVT2D from = d->m_diml.pts[4];
    const tagDVT2D to{from.x, from.y + 7.0};
    const int both[] = {0, 1};
    EXPECT_EQ(g._ckCmdMoveDimLine(2, both, from, to, 1, 0, 0), 0);
    g.ckIncSel(0, 1);
    CKDReg2D reg;
    reg.kPreReg();
    EXPECT_EQ(g.ckCmdMoveDimLine(&reg, from, to, 0, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0) << "nothing recorded for two dimensions";
    g.ckDecSel(1);
    const tagDVT2D before = d->m_diml.pts[4];
    ASSERT_EQ(g.ckCmdMoveDimLine(&reg, from, to, 0, 0), 1);
    EXPECT_EQ(knotsOf(db), (std::vector<std::pair<int, int>>{{74, 0}, {92, 1}}));
    const tagDVT2D moved = d->m_diml.pts[4];
    EXPECT_NEAR(moved.y, to.y, 1e-9);
    ASSERT_TRUE(undo(db));
    EXPECT_NEAR(d->m_diml.pts[4].y, before.y, 1e-9);
    ASSERT_TRUE(redo(db));
    EXPECT_NEAR(d->m_diml.pts[4].y, moved.y, 1e-9);
}

// Coordinate origins: the dimensions at the old origin take the new one and get it back.
TEST(DimEditUndo, CoordinateOrigin) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    addDimz(g, 25, u"X"_s, u"Y"_s);
    addDimz(g, 26, u"Z"_s, u""_s)->m_pts[0] = {1.0, 1.0};
    CKIntAr list = tvtest::listOf({0, 1});
    CKDReg2D reg;
    reg.kPreReg();
    ASSERT_EQ(g.ckCmdChxDimzOrg(list, {0.0, 0.0}, {5.0, 6.0}, &reg, 0), 1);
    auto origin = [&](int i) { return dynamic_cast<CZlDimz*>(g.ckGetEntAt(i))->m_pts[0]; };
    EXPECT_EQ(origin(0).x, 5.0);
    EXPECT_EQ(origin(1).x, 1.0) << "not at the old origin";
    ASSERT_TRUE(undo(db));
    EXPECT_EQ(origin(0).x, 0.0);
    EXPECT_EQ(origin(0).y, 0.0);
    ASSERT_TRUE(redo(db));
    EXPECT_EQ(origin(0).y, 6.0);
}

} // namespace
