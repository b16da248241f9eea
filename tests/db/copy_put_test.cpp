// Placing every entity of a loaded picture or symbol file into a drawing: the transform, the
// fonts by face name, the layer, the selection, the symbol pass (what it leaves out, the member
// run), the block the placed symbol becomes with its place, properties and mode, and the add
// step with its undo.

#include "tests/db/copy_support.h"
#include "tests/db/text_entity_support.h"

#include "db/core/prop.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "db/text/font_table.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <numbers>

using namespace tvtest;

namespace {

CZlLine* putLine(double x0, double y0, double x1, double y1) {
    return new CZlLine(_CZlEntAttr(), {x0, y0}, {x1, y1});
}

CZlLine* lineOf(CZlEntGrp& g, int i) { return dynamic_cast<CZlLine*>(g.ckGetEntAt(i)); }

TEST(PutPic, PlacesEveryEntityTransformedAsOneStep) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase src, dst;
        CZlEntGrp& from = *src.thisEntGrpRoot();
        from.ckInc(putLine(0, 0, s, 0), 1, 0, nullptr);
        from.ckInc(putLine(0, s, 0, 2 * s), 1, 0, nullptr);
        src.theZlFont().ckSetAllFontCn(1);
        _CZlFont f = texttest::strokeFont(0.1 * s, 0.1 * s);
        f.m_iFont = src.theZlFont().ckAddFont(QStringLiteral("Beta"), CZlFont::KIND_TRUETYPE);
        from.ckInc(new CZlAText(_CZlEntAttr(), {s, s}, f, QStringLiteral("T")), 1, 0, nullptr);
        CZlEntGrp& to = *dst.thisEntGrpRoot();
        to.ckInc(putLine(-s, -s, -2 * s, -2 * s), 1, 0, nullptr);
        dst.theZlFont().ckSetAllFontCn(1);
        dst.theZlFont().ckAddFont(QStringLiteral("Alpha"), CZlFont::KIND_TRUETYPE);
        const int steps = dst.ckGetCmdCn();
        int count = -1;
        CKDReg2D region;
        // Mirrored about the horizontal line through (s, 0), doubled and turned a quarter about
        // it, moved by (10 s, 0); layer 9, selected.
        ASSERT_EQ(to.ckCmdPutPic(&src, 0, &count, {s, 0}, 2.0, 1.0, 0.0, 10 * s, 0, 1, 0, 1, 9, 1, 0.0, &region, 0), 1);
        EXPECT_EQ(count, 3);
        ASSERT_EQ(to.ckGetEntCn(), 4);
        EXPECT_EQ(dst.ckGetCmdCn(), steps + 1);
        EXPECT_EQ(to.ckGetSelCn(), 3);
        // (0, s)-(0, 2 s): mirrored to (0, -s)-(0, -2 s), scaled about (s, 0) to (-s, -2 s)-(-s, -4 s),
        // turned: (x, y) -> (s - (y), x - s) about (s, 0): (3 s, -2 s)-(5 s, -2 s), moved by 10 s.
        CZlLine* l = lineOf(to, 2);
        ASSERT_NE(l, nullptr);
        const double tol = 1e-12 * s * 10;
        EXPECT_NEAR(l->vs().x, 13 * s, tol);
        EXPECT_NEAR(l->vs().y, -2 * s, tol);
        EXPECT_NEAR(l->ve().x, 15 * s, tol);
        EXPECT_NEAR(l->ve().y, -2 * s, tol);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(to.ckGetEntAt(i)->m_wLayer, 9);
        const int font = to.ckGetEntAt(3)->ckVGet_CZlFont(0)->m_iFont;
        EXPECT_EQ(dst.theZlFont().ckGetFontName(font), QStringLiteral("Beta"));
        EXPECT_NEAR(region.vmax.x, 15 * s, tol * 10);
        USHORT type = 0;
        ASSERT_EQ(dst.ckOnEditUndo(type), 1);
        EXPECT_EQ(type, 1);
        EXPECT_EQ(to.ckGetEntCn(), 1);
        EXPECT_EQ(from.ckGetEntCn(), 3) << "the source keeps its entities";
        EXPECT_EQ(consistencyFault(&to), "");
    }
}

TEST(PutPic, SourceOriginGoesOntoTheBasePoint) {
    CZlBase src, dst;
    src.theZlRef().m_vtBase = {5, 5};
    src.thisEntGrpRoot()->ckInc(putLine(5, 5, 6, 5), 1, 0, nullptr);
    CZlEntGrp& to = *dst.thisEntGrpRoot();
    ASSERT_EQ(to.ckPutPicSym(&src, nullptr, {100, 200}, 3.0, 0.0, 1.0, 0, 0, 0, 0, 0, 0, 1, 0, 0.0, nullptr, 1), 1);
    CZlLine* l = lineOf(to, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l->vs().x, 100, 1e-12);
    EXPECT_NEAR(l->vs().y, 200, 1e-12);
    EXPECT_NEAR(l->ve().x, 103, 1e-12);
    EXPECT_EQ(to.ckGetSelCn(), 0);
}

TEST(PutPic, NothingToPlaceRecordsNothing) {
    CZlBase src, dst;
    CZlEntGrp& to = *dst.thisEntGrpRoot();
    int count = -1;
    EXPECT_EQ(to.ckCmdPutPic(&src, 0, &count, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0.0, nullptr, 0), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dst.ckGetCmdCn(), 0);
    // Bad values and a drawing placed into itself.
    src.thisEntGrpRoot()->ckInc(putLine(0, 0, 1, 1), 1, 0, nullptr);
    EXPECT_EQ(to.ckPutPicSym(&src, nullptr, {0, 0}, 0.0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0.0, nullptr, 0), 0);
    EXPECT_EQ(to.ckPutPicSym(&src, nullptr, {0, 0}, 1.0, 0.5, 0.5, 0, 0, 0, 0, 0, 0, 1, 0, 0.0, nullptr, 0), 0);
    EXPECT_EQ(to.ckPutPicSym(&src, nullptr, {std::nan(""), 0}, 1.0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0.0, nullptr, 0), 0);
    EXPECT_EQ(src.thisEntGrpRoot()->ckPutPicSym(&src, nullptr, {0, 0}, 1.0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0.0, nullptr, 0),
              0);
    EXPECT_EQ(to.ckGetEntCn(), 0);
}

// A symbol file: symbol, line, reference symbol, line, second symbol, line.
void fillSymbolFile(CZlBase& src) {
    CZlEntGrp& g = *src.thisEntGrpRoot();
    auto* sy = new CZlSymb();
    sy->m_vtIns = {0, 0};
    sy->m_bySymb = 1;
    g.ckInc(sy, 1, 0, nullptr);
    g.ckInc(putLine(0, 0, 1, 0), 1, 0, nullptr);
    CZlEnt* ref = CZlEnt::ckCreate(28, &g);
    ASSERT_NE(ref, nullptr);
    g.ckInc(ref, 1, 0, nullptr);
    g.ckInc(putLine(0, 1, 1, 1), 1, 0, nullptr);
    auto* other = new CZlSymb();
    other->m_bySymb = 1;
    g.ckInc(other, 1, 0, nullptr);
    g.ckInc(putLine(0, 2, 1, 2), 1, 0, nullptr);
}

TEST(PutSym, SymbolPassTakesTheFirstSymbolWithItsMembersOnly) {
    CZlBase src, dst;
    fillSymbolFile(src);
    CZlEntGrp& to = *dst.thisEntGrpRoot();
    ASSERT_EQ(to.ckPutPicSym(&src, nullptr, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0.0, nullptr, 0), 4);
    const int types[] = {27, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(to.ckGetEntAt(i)->ckType(), types[i]);
        EXPECT_EQ(to.ckGetEntAt(i)->m_bySymb, 1);
    }
    // Without the symbol flag everything is placed.
    CZlBase all;
    EXPECT_EQ(all.thisEntGrpRoot()->ckPutPicSym(&src, nullptr, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0.0, nullptr, 0),
              6);
}

// The placed symbol and its members become one block: the symbol's place, the properties
// given and the requested mode's bits (above 0x2000, below 0x4000); one add step that undo
// takes away and redo brings back as the block.
TEST(PutSym, PlacedSymbolBecomesABlockWithPlacePropertiesAndMode) {
    struct Case {
        int mode, select, useOrigin;
        DWORD bits;
    } cases[] = {{1, 1, 0, 0}, {3, 0, 0, 0x2000}, {5, 1, 1, 0x4000}, {3, 1, 1, 0x2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.select << " " << c.useOrigin);
        CZlBase src, dst;
        fillSymbolFile(src);
        src.theZlRef().m_vtBase = {1, 1};
        CZlProp props;
        props.ckAddItem(u"Maker", u"Value");
        CZlEntGrp& to = *dst.thisEntGrpRoot();
        to.ckInc(putLine(-1, -1, -2, -2), 1, 0, nullptr);
        int count = 0;
        ASSERT_EQ(to.ckCmdPutSym(&src, nullptr, &props, c.mode, 0, &count, {10, 20}, 1, 0, 1, 3, 4, 0, 0, 0, 1,
                                 c.select, 0.0, nullptr, c.useOrigin),
                  1);
        EXPECT_EQ(count, 4);
        ASSERT_EQ(to.ckGetEntCn(), 2);
        EXPECT_EQ(to.ckGetEntAt(0)->ckType(), 1) << "what was there stays";
        CZlBlock* blk = CZlBlock::s_ckAsBlock(to.ckGetEntAt(1));
        ASSERT_NE(blk, nullptr);
        EXPECT_EQ(blk->m_bySymb, 0);
        EXPECT_EQ(blk->coGetBlkFrom(), 1);
        EXPECT_EQ(blk->coGetBlkMode(), c.bits);
        ASSERT_EQ(blk->coGetEntCn(), 3);
        for (CZlEnt* m : blk->thisGrp()->theEntAr()) {
            EXPECT_EQ(m->ckType(), 1);
            EXPECT_EQ(m->m_bySymb, 0);
            EXPECT_FALSE(m->ckIsSelected());
        }
        const tagDVT2D want = c.useOrigin ? tagDVT2D{10, 20} : tagDVT2D{13, 24};
        EXPECT_NEAR(blk->m_vtIns.x, want.x, 1e-12);
        EXPECT_NEAR(blk->m_vtIns.y, want.y, 1e-12);
        ASSERT_NE(blk->m_pProp, nullptr);
        EXPECT_EQ(blk->m_pProp->ckGetCn(), 1);
        EXPECT_EQ(to.ckGetSelCn(), c.select ? 1 : 0);
        EXPECT_EQ(dst.ckGetCmdCn(), 1);
        EXPECT_EQ(consistencyFault(&to), "");
        USHORT type = 0;
        ASSERT_EQ(dst.ckOnEditUndo(type), 1);
        EXPECT_EQ(to.ckGetEntCn(), 1);
        ASSERT_EQ(dst.ckOnEditRedo(type), 1);
        ASSERT_EQ(to.ckGetEntCn(), 2);
        CZlBlock* again = CZlBlock::s_ckAsBlock(to.ckGetEntAt(1));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->coGetEntCn(), 3);
        EXPECT_EQ(again->coGetBlkMode(), c.bits);
        EXPECT_EQ(consistencyFault(&to), "");
    }
    CZlBase src, dst;
    EXPECT_EQ(dst.thisEntGrpRoot()->ckCmdPutSym(&src, nullptr, nullptr, 2, 0, nullptr, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0,
                                                1, 1, 0.0, nullptr, 0),
              0)
        << "no such mode";
}

// A popped-in member stays in the drawing in front of the block; a symbol file holding
// nothing but its symbol places nothing and records no step.
TEST(PutSym, PoppedInMembersStayOutsideAndAnEmptySymbolPlacesNothing) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase src, dst;
        CZlEntGrp& from = *src.thisEntGrpRoot();
        auto* sy = new CZlSymb();
        sy->m_bySymb = 1;
        from.ckInc(sy, 1, 0, nullptr);
        CZlLine* pop = putLine(0, 0, s, 0);
        pop->m_wFlag |= _CZlEntAttr::POPIN;
        from.ckInc(pop, 1, 0, nullptr);
        from.ckInc(putLine(0, s, s, s), 1, 0, nullptr);
        CZlEntGrp& to = *dst.thisEntGrpRoot();
        ASSERT_EQ(to.ckCmdPutSym(&src, nullptr, nullptr, 1, 0, nullptr, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0.0,
                                 nullptr, 0),
                  1);
        ASSERT_EQ(to.ckGetEntCn(), 2);
        EXPECT_EQ(to.ckGetEntAt(0)->ckType(), 1);
        EXPECT_EQ(to.ckGetEntAt(0)->m_wFlag & _CZlEntAttr::POPIN, 0);
        EXPECT_EQ(to.ckGetEntAt(0)->m_bySymb, 0);
        CZlBlock* blk = CZlBlock::s_ckAsBlock(to.ckGetEntAt(1));
        ASSERT_NE(blk, nullptr);
        ASSERT_EQ(blk->coGetEntCn(), 1);
        auto* inside = static_cast<CZlLine*>(blk->thisGrp()->ckGetEntAt(0));
        EXPECT_NEAR(inside->vs().y, s, 1e-12 * s);
        EXPECT_EQ(consistencyFault(&to), "");

        CZlBase lone, put;
        auto* only = new CZlSymb();
        only->m_bySymb = 1;
        lone.thisEntGrpRoot()->ckInc(only, 1, 0, nullptr);
        int count = -1;
        EXPECT_EQ(put.thisEntGrpRoot()->ckCmdPutSym(&lone, nullptr, nullptr, 3, 0, &count, {0, 0}, 1, 0, 1, 0, 0, 0,
                                                    0, 0, 1, 0, 0.0, nullptr, 0),
                  0);
        EXPECT_EQ(put.thisEntGrpRoot()->ckGetEntCn(), 0);
        EXPECT_EQ(put.ckGetCmdCn(), 0);
    }
}

} // namespace
