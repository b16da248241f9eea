// Block references on reading: stretch, mirror, rotation and scale of the placed copies, array
// cells in column order, the member form, external-reference texts, references dropped with
// their block, and the guards against references that loop, nest too deep or multiply.
#include "db/core/line.h"
#include "db/geom/reg2d.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "tests/db/dxf_import_support.h"

#include <functional>
#include <cmath>

namespace {

using dxfimport::DxfFile;
using dxfimport::insertRec;
using dxfimport::rec;

QStringList circleAt0(double r = 1) {
    return rec("CIRCLE", {{10, 0}, {20, 0}, {40, r}});
}
QStringList lineRec(double x1, double y1, double x2, double y2) {
    return rec("LINE", {{10, x1}, {20, y1}, {11, x2}, {21, y2}});
}

QStringList lineAtY7() {
    return lineRec(0, 7, 1, 7);
}

class ImportInsert : public dxfimport::ImportFixture {
protected:
    CZlBlock* blockAt(int i) { return CZlBlock::s_ckAsBlock(ent(i)); }
    CKDReg2D extent(CZlEnt* e) {
        CKDReg2D r;
        e->ckGetReg2D(&r);
        return r;
    }
};

// Scales: the stretch is read into the contents, the uniform part and the signs applied to
// the placed block about its insertion point.
TEST_F(ImportInsert, ScalesStretchMirrorAndScaleTheCopy) {
    struct Case {
        double sx, sy;
        int memberType;          // circle 3, oval 5
        double x0, y0, x1, y1;   // extent of the placed block
    };
    const Case cases[] = {
        {2, 2, 3, 8, 3, 12, 7},
        {2, 1, 5, 8, 4, 12, 6},   // read as an oval 2 x 1, scaled by 1
        {1, 3, 5, 9, 2, 11, 8},
        {-1, 1, 3, 9, 4, 11, 6},  // a circle mirrored is the same circle
        {0.5, 0.5, 3, 9.5, 4.5, 10.5, 5.5},
        {-2, -2, 3, 8, 3, 12, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sx) + "," + std::to_string(c.sy));
        fresh();
        DxfFile f;
        f.block(QStringLiteral("C"), 0, 0, circleAt0());
        f.entity(insertRec(QStringLiteral("C"), {{10, 10}, {20, 5}, {41, c.sx}, {42, c.sy}}));
        ASSERT_EQ(read(f), 1);
        ASSERT_EQ(types(), std::vector<int>{99});
        CZlBlock* b = blockAt(0);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->m_strName, QStringLiteral("C"));
        EXPECT_DOUBLE_EQ(b->m_vtIns.x, 10);
        EXPECT_DOUBLE_EQ(b->m_vtIns.y, 5);
        EXPECT_TRUE(b->coIsBlkSymb());
        EXPECT_EQ(b->coGetBlkFrom(), _CTvBlock::IndexFromOf(27));
        ASSERT_EQ(b->thisGrp()->ckGetEntCn(), 1);
        EXPECT_EQ(b->thisGrp()->ckGetEntAt(0)->ckType(), c.memberType);
        const CKDReg2D r = extent(b);
        EXPECT_NEAR(r.vmin.x, c.x0, 1e-9);
        EXPECT_NEAR(r.vmin.y, c.y0, 1e-9);
        EXPECT_NEAR(r.vmax.x, c.x1, 1e-9);
        EXPECT_NEAR(r.vmax.y, c.y1, 1e-9);
    }
    EXPECT_TRUE(m_boxes.requests().empty());
}

// A line shows the mirror, the rotation and the base point of the block taken as origin.
TEST_F(ImportInsert, MirrorRotationAndBasePoint) {
    struct Case {
        double sx, sy, rot;
        double ex, ey; // where the block's (4, 1) lands; the block's base (1, 0) lands on (10, 5)
    };
    const Case cases[] = {
        {1, 1, 0, 13, 6},
        {-1, 1, 0, 7, 6},
        {1, -1, 0, 13, 4},
        {1, 1, 90, 9, 8},
        {-1, -1, 0, 7, 4},
        {2, 2, 0, 16, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sx) + "," + std::to_string(c.sy) + "@" + std::to_string(c.rot));
        fresh();
        DxfFile f;
        f.block(QStringLiteral("L"), 1, 0, lineRec(1, 0, 4, 1));
        f.entity(insertRec(QStringLiteral("L"), {{10, 10}, {20, 5}, {41, c.sx}, {42, c.sy}, {50, c.rot}}));
        ASSERT_EQ(read(f), 1);
        ASSERT_EQ(types(), std::vector<int>{99});
        auto* line = dynamic_cast<CZlLine*>(blockAt(0)->thisGrp()->ckGetEntAt(0));
        ASSERT_TRUE(line);
        EXPECT_NEAR(line->vt[0].x, 10, 1e-9);
        EXPECT_NEAR(line->vt[0].y, 5, 1e-9);
        EXPECT_NEAR(line->vt[1].x, c.ex, 1e-9);
        EXPECT_NEAR(line->vt[1].y, c.ey, 1e-9);
    }
}

// Array cells column by column, along the axes whatever the rotation; no columns, nothing.
TEST_F(ImportInsert, ArrayCellsInColumnOrder) {
    for (double rot : {0.0, 30.0}) {
        SCOPED_TRACE(rot);
        fresh();
        DxfFile f;
        f.block(QStringLiteral("C"), 0, 0, circleAt0());
        f.entity(insertRec(QStringLiteral("C"), {{10, 100}, {20, 50}, {50, rot}, {70, 3}, {71, 2}, {44, 10}, {45, 5}}));
        ASSERT_EQ(read(f), 1);
        ASSERT_EQ(types(), std::vector<int>(6, 99));
        const double off[6][2] = {{0, 0}, {0, 5}, {10, 0}, {10, 5}, {20, 0}, {20, 5}};
        for (int i = 0; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(blockAt(i)->m_vtIns.x, 100 + off[i][0]) << i;
            EXPECT_DOUBLE_EQ(blockAt(i)->m_vtIns.y, 50 + off[i][1]) << i;
        }
    }
    for (int cols : {0, -2}) {
        fresh();
        DxfFile f;
        f.block(QStringLiteral("C"), 0, 0, circleAt0());
        f.entity(insertRec(QStringLiteral("C"), {{70, double(cols)}, {71, 2}})).entity(lineRec(0, 0, 1, 0));
        ASSERT_EQ(read(f), 1);
        EXPECT_EQ(types(), std::vector<int>{1}) << cols;
    }
}

// Nested references: the inner block is placed inside the outer one's members with the outer
// stretch; a missing block, an invisible or paper-space reference adds nothing.
TEST_F(ImportInsert, NestedAndSkippedReferences) {
    DxfFile f;
    f.block(QStringLiteral("IN"), 0, 0, circleAt0());
    f.block(QStringLiteral("OUT"), 0, 0, insertRec(QStringLiteral("IN"), {{10, 5}, {20, 0}, {70, 2}, {44, 1}}));
    f.entity(insertRec(QStringLiteral("OUT"), {{10, 100}, {20, 0}, {41, 2}, {42, 2}}));
    f.entity(insertRec(QStringLiteral("NONE"), {{10, 0}, {20, 0}}));
    QStringList invisible = insertRec(QStringLiteral("IN"), {{60, 1}});
    f.entity(invisible);
    f.entity(insertRec(QStringLiteral("IN"), {{67, 1}}));
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(types(), std::vector<int>{99});
    CZlBlock* out = blockAt(0);
    ASSERT_EQ(out->thisGrp()->ckGetEntCn(), 2);
    // Inner cells at 5 and 6, doubled about the outer insertion point.
    for (int k = 0; k < 2; ++k) {
        CZlBlock* in = CZlBlock::s_ckAsBlock(out->thisGrp()->ckGetEntAt(k));
        ASSERT_TRUE(in);
        EXPECT_EQ(in->m_strName, QStringLiteral("IN"));
        EXPECT_NEAR(in->m_vtIns.x, 110 + 2 * k, 1e-9);
        EXPECT_NEAR(in->m_vtIns.y, 0, 1e-9);
        CKDReg2D r;
        in->thisGrp()->ckGetEntAt(0)->ckGetReg2D(&r);
        EXPECT_NEAR(r.vmin.x, 108 + 2 * k, 1e-9);
        EXPECT_NEAR(r.vmax.x, 112 + 2 * k, 1e-9);
        EXPECT_NEAR(r.vmax.y, 2, 1e-9);
    }
}

// The member form: the block's members are added, no block entity.
TEST_F(ImportInsert, AloneAddsTheMembers) {
    cnv->m_prms.m_in.m_nInComplexLtCnv = 1;
    DxfFile f;
    QStringList two = lineRec(0, 0, 1, 0);
    two << lineRec(0, 1, 1, 1);
    f.block(QStringLiteral("L"), 0, 0, two);
    f.entity(insertRec(QStringLiteral("L"), {{10, 10}, {20, 0}, {70, 2}, {44, 5}}));
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(types(), std::vector<int>(4, 1));
    EXPECT_NEAR(as<CZlLine>(0)->vt[0].x, 10, 1e-9);
    EXPECT_NEAR(as<CZlLine>(2)->vt[0].x, 15, 1e-9);

    // Nested: the inner reference's members go into the outer block's walk, then out again.
    fresh();
    cnv->m_prms.m_in.m_nInComplexLtCnv = 1;
    DxfFile n;
    n.block(QStringLiteral("L"), 0, 0, two);
    QStringList outer = insertRec(QStringLiteral("L"), {{10, 1}, {20, 0}});
    outer << lineAtY7();
    n.block(QStringLiteral("O"), 0, 0, outer);
    n.entity(insertRec(QStringLiteral("O"), {{10, 100}, {20, 0}}));
    ASSERT_EQ(read(n), 1);
    ASSERT_EQ(types(), std::vector<int>(3, 1));
    EXPECT_NEAR(as<CZlLine>(0)->vt[0].x, 101, 1e-9);
    EXPECT_NEAR(as<CZlLine>(2)->vt[0].y, 7, 1e-9);
}

// A BLOCK of an external reference holds the text naming the file.
TEST_F(ImportInsert, ExternalReferenceBecomesAText) {
    DxfFile f;
    f.block(QStringLiteral("X"), 2, 3, circleAt0(), 36, QStringLiteral("C:\\parts\\bolt.dxf"), "0", 3);
    f.block(QStringLiteral("P"), 0, 0, circleAt0(), 0, QStringLiteral("ignored.dxf"));
    f.entity(insertRec(QStringLiteral("X"), {{10, 10}, {20, 10}}));
    f.entity(insertRec(QStringLiteral("P"), {{10, 0}, {20, 0}}));
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(types(), (std::vector<int>{99, 99}));
    CZlEntGrp* g = blockAt(0)->thisGrp();
    ASSERT_EQ(g->ckGetEntCn(), 2);
    auto* text = dynamic_cast<CZlAText*>(g->ckGetEntAt(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->m_str, QStringLiteral("XRef C:\\parts\\bolt.dxf"));
    EXPECT_EQ(text->m_font.m_byPlace, 1);
    // Its position is the base point as the BLOCK record is met (the reference's stretch, the
    // enclosing offsets), carried along with the contents to the insertion point.
    EXPECT_NEAR(text->m_vtRef.x, 12, 1e-9);
    EXPECT_NEAR(text->m_vtRef.y, 13, 1e-9);
    EXPECT_EQ(blockAt(1)->thisGrp()->ckGetEntCn(), 1);
}

// A text whose style is missing fails the block's walk: every reference to that block adds
// nothing and reading goes on.
TEST_F(ImportInsert, UnreadableMemberDropsTheReferences) {
    DxfFile f;
    QStringList bad = lineRec(0, 0, 1, 0);
    bad << QStringList{QStringLiteral("0"), QStringLiteral("TEXT"), QStringLiteral("8"), QStringLiteral("0"),
                       QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("20"), QStringLiteral("0"),
                       QStringLiteral("40"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("abc"),
                       QStringLiteral("7"), QStringLiteral("NOSUCHSTYLE")};
    f.block(QStringLiteral("B"), 0, 0, bad);
    f.block(QStringLiteral("G"), 0, 0, circleAt0());
    f.entity(insertRec(QStringLiteral("B"), {{10, 0}})).entity(insertRec(QStringLiteral("G"), {{10, 0}}));
    f.entity(insertRec(QStringLiteral("B"), {{10, 5}})).entity(lineRec(0, 9, 1, 9));
    ASSERT_EQ(read(f), 1);
    EXPECT_EQ(types(), (std::vector<int>{99, 1}));
}

// Bad block input ends in bounded time and memory: references that loop add nothing at the
// point where they would loop; nesting beyond the depth limit and arrays multiplying beyond
// the copy limit are refused with one message; a scale of 0 adds nothing; the rest is read.
TEST_F(ImportInsert, LoopsDepthAndCopiesAreBounded) {
    struct Case {
        const char* name;
        std::function<void(DxfFile&)> build;
        std::vector<int> types;
        int messages;
    };
    const auto selfRef = [](DxfFile& f) {
        QStringList r = lineRec(0, 0, 1, 0);
        r << insertRec(QStringLiteral("A"), {{10, 5}});
        f.block(QStringLiteral("A"), 0, 0, r);
        f.entity(insertRec(QStringLiteral("a"), {{10, 0}}));
    };
    const auto mutual = [](DxfFile& f) {
        QStringList a = lineRec(0, 0, 1, 0), b = lineRec(0, 1, 1, 1);
        a << insertRec(QStringLiteral("B"), {});
        b << insertRec(QStringLiteral("A"), {});
        f.block(QStringLiteral("A"), 0, 0, a).block(QStringLiteral("B"), 0, 0, b);
        f.entity(insertRec(QStringLiteral("A"), {})).entity(insertRec(QStringLiteral("B"), {}));
    };
    const auto scale0 = [](DxfFile& f) {
        f.block(QStringLiteral("C"), 0, 0, circleAt0());
        f.entity(insertRec(QStringLiteral("C"), {{41, 0}})).entity(insertRec(QStringLiteral("C"), {{42, 0}}));
    };
    const auto huge = [](DxfFile& f) {
        f.block(QStringLiteral("C"), 0, 0, circleAt0());
        f.block(QStringLiteral("M"), 0, 0, insertRec(QStringLiteral("C"), {{70, 30000}, {71, 30000}}));
        f.block(QStringLiteral("T"), 0, 0, insertRec(QStringLiteral("M"), {{70, 30000}, {71, 30000}}));
        f.entity(insertRec(QStringLiteral("T"), {})).entity(insertRec(QStringLiteral("M"), {}));
    };
    const auto deep = [](DxfFile& f) {
        for (int k = 0; k < 300; ++k) {
            QStringList r = lineRec(0, k, 1, k);
            if (k + 1 < 300) r << insertRec(QStringLiteral("N%1").arg(k + 1), {});
            f.block(QStringLiteral("N%1").arg(k), 0, 0, r);
        }
        f.entity(insertRec(QStringLiteral("N0"), {}));
    };
    // Two references to the next level in every block: 2^40 walks and copies without the copy
    // bound; the top reference would copy more than the bound and is refused.
    const auto fan = [](DxfFile& f) {
        for (int k = 0; k < 40; ++k) {
            QStringList r = lineRec(0, k, 1, k);
            if (k + 1 < 40) r << insertRec(QStringLiteral("F%1").arg(k + 1), {}) << insertRec(QStringLiteral("F%1").arg(k + 1), {});
            f.block(QStringLiteral("F%1").arg(k), 0, 0, r);
        }
        f.entity(insertRec(QStringLiteral("F0"), {}));
    };
    const Case cases[] = {
        {"self", selfRef, {99, 1}, 0},
        {"mutual", mutual, {99, 99, 1}, 0},
        {"scale0", scale0, {1}, 0},
        {"huge", huge, {1}, 1},
        {"deep", deep, {99, 1}, 1},
        {"fan", fan, {1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const size_t before = m_boxes.requests().size();
        DxfFile f;
        c.build(f);
        f.entity(lineRec(0, 50, 1, 50));
        ASSERT_EQ(read(f), 1);
        EXPECT_EQ(types(), c.types);
        EXPECT_EQ(int(m_boxes.requests().size() - before), c.messages);
        EXPECT_TRUE(cnv->m_aInsertWalk.empty());
    }
}

// The depth limit: a chain of exactly the limit is read whole.
TEST_F(ImportInsert, ChainAtTheDepthLimitIsReadWhole) {
    DxfFile f;
    const int n = kDxfMaxInsertDepth;
    for (int k = 0; k < n; ++k) {
        QStringList r = lineRec(0, k, 1, k);
        if (k + 1 < n) r << insertRec(QStringLiteral("N%1").arg(k + 1), {});
        f.block(QStringLiteral("N%1").arg(k), 0, 0, r);
    }
    f.entity(insertRec(QStringLiteral("N0"), {}));
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(types(), std::vector<int>{99});
    EXPECT_TRUE(m_boxes.requests().empty());
    int depth = 0;
    for (CZlBlock* b = blockAt(0); b; ++depth) {
        CZlEntGrp* g = b->thisGrp();
        b = g->ckGetEntCn() > 1 ? CZlBlock::s_ckAsBlock(g->ckGetEntAt(1)) : nullptr;
    }
    EXPECT_EQ(depth, n);
}

} // namespace
