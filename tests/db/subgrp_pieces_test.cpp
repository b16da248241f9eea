// Pieces of composite curves: factory, slots per kind, copies, entities made from pieces.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/sub_nurbs.h"
#include "db/geom/area_moment.h"
#include "db/geom/curve_cross.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/vt2d.h"
#include "db/special/symb.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

using PiecePtr = std::unique_ptr<CZlSubEnt, CKObjZilDel>;

// The fields agree with each other: with a = 4 and b = 2 about vt[0], both vt[1] = (4, 0) and
// vt[2] = (0, 2) satisfy x²/16 + y²/4 = 1. Changing one field alone would take the points off the
// ellipse, so BeltBoundsOfCurvedPieces replaces both points and both radii together.
tagZlEARC earcRec() {
    tagZlEARC e{};
    e.vt[0] = {0, 0};
    e.vt[1] = {4, 0};
    e.vt[2] = {0, 2};
    e.a = 4;
    e.b = 2;
    e.angle = 0;
    e.dir = 1;
    return e;
}

// The caller owns the piece through PiecePtr. A type without a case of its own falls to the
// elliptic arc instead of failing, so a new row in a table needs a new case here; the ckType check
// in SlotsPerKind would show the mix-up.
PiecePtr makePiece(int type) {
    switch (type) {
    case 257: return PiecePtr(new CZlSubLine(1, 2, 4, 6));
    case 259: return PiecePtr(new CZlSubCirc({1, 1}, 2));
    case 260: return PiecePtr(new CZlSubArc({0, 0}, {1, 0}, {0, 1}, 1, 1));
    case 261: return PiecePtr(new CZlSubOval({0, 0}, 3, 1, 0));
    default: return PiecePtr(new CZlSubEarc(earcRec()));
    }
}

} // namespace

// The factory takes the short code and the piece reports that code plus 256: 1 gives 257 and 58
// gives 314. The state fields start at 0, -1 and 0.
TEST(SubPieces, FactoryMakesEmptyPiecesOfTheKnownCodes) {
    struct Row {
        int code;
        int type;
    } rows[] = {{1, 257}, {3, 259}, {4, 260}, {5, 261}, {6, 262}, {58, 314}};
    for (const Row& r : rows) {
        PiecePtr p(CZlSubEnt::ckCreate(r.code));
        ASSERT_NE(p, nullptr) << r.code;
        EXPECT_EQ(p->ckType(), r.type);
        EXPECT_EQ(p->isSubEnt(), 1);
        EXPECT_EQ(p->m_byFlag, 0);
        EXPECT_EQ(p->m_nIdx, -1);
        EXPECT_EQ(p->m_nVal, 0);
    }
    // Passing a piece's own type, such as 257 or 314, gives null as well: a caller holding a
    // ckType value has to take 256 off first.
    for (int code : {0, 2, 7, 9, 26, 257, 314, -1}) EXPECT_EQ(CZlSubEnt::ckCreate(code), nullptr) << code;
}

// Table of what one fresh piece of each kind answers. A length of -1 is no expected result; it
// marks the two kinds whose length is not compared.
TEST(SubPieces, SlotsPerKind) {
    struct Row {
        int type;
        int closed;
        bool term;
        int features;
        int middles;
        double deltaT;
        double length;
    } rows[] = {
        {257, 0, true, 2, 1, 1.0, 5.0},
        {259, 1, false, 1, 0, 2 * std::numbers::pi, 4 * std::numbers::pi},
        {260, 0, true, 3, 1, 2 * std::numbers::pi, std::numbers::pi / 2},
        {261, 1, false, 5, 0, 2 * std::numbers::pi, -1},
        {262, 0, true, 3, 0, 2 * std::numbers::pi, -1},
    };
    for (const Row& r : rows) {
        PiecePtr p = makePiece(r.type);
        SCOPED_TRACE(r.type);
        EXPECT_EQ(p->ckType(), r.type);
        EXPECT_EQ(p->coIsCloseGeo(), r.closed);
        EXPECT_EQ(p->ckGetTermVt() != nullptr, r.term);
        EXPECT_EQ(p->ckGetFeatureVts(nullptr), r.features);
        tagDVT2D mids[8];
        EXPECT_EQ(p->ckGetMiddleVts(mids), r.middles);
        EXPECT_DOUBLE_EQ(p->ckGetDeltaT(), r.deltaT);
        if (r.length >= 0) {
            EXPECT_NEAR(p->ckCalLength(), r.length, 1e-12);
        }
        // The extent is always recalculated; a given region is required only for arcs.
        CKDReg2D reg;
        reg.kPreReg();
        EXPECT_EQ(p->ckGetReg2D(&reg), 1);
        EXPECT_TRUE(reg.kIsValid());
        EXPECT_EQ(p->coIsValid(), 1);
        // Moving leaves the line and the circle valid, but not the two arcs or the oval, so after
        // ckMove a caller can't count on coIsValid still being 1.
        p->ckMove(1, 0);
        EXPECT_EQ(p->coIsValid(), (r.type == 257 || r.type == 259) ? 1 : 0);
    }
    // The circle's feature point is its centre; the line and circle accept no region.
    CZlSubCirc c({3, 4}, 1);
    tagDVT2D f{};
    ASSERT_EQ(c.ckGetFeatureVts(&f), 1);
    EXPECT_EQ(f.x, 3.0);
    EXPECT_EQ(f.y, 4.0);
    c.ckCalReg2D(nullptr, nullptr);
    EXPECT_EQ(c.coIsValid(), 1);
}

TEST(SubPieces, TerminalChangesAndReversal) {
    // A circle has no ends, refuses to change them and does not reverse.
    CZlSubCirc c({0, 0}, 2);
    const tagDVT2D p{5, 5};
    EXPECT_EQ(c.ckChxTermVt(0, &p), 0);
    c.ckReverseDir();
    EXPECT_EQ(c.r, 2.0);

    // An arc reversed once exchanges its ends and toggles the direction; twice restores it.
    CZlSubArc a({0, 0}, {1, 0}, {0, 1}, 1, 1);
    // The assignment copies just the record part of the piece. The later memcmp casts the piece to
    // the same base, so it compares kZlArcRecSize bytes of the record and not the other parts of
    // the object.
    const tagZlARC before = a;
    a.ckReverseDir();
    EXPECT_EQ(a.vs().x, 0.0);
    EXPECT_EQ(a.vs().y, 1.0);
    EXPECT_EQ(a.ve().x, 1.0);
    EXPECT_NE(a.dir, 1);
    a.ckReverseDir();
    EXPECT_EQ(std::memcmp(&before, static_cast<tagZlARC*>(&a), kZlArcRecSize), 0);

    // The line takes a new end unless it falls on either end.
    CZlSubLine l(0, 0, 1, 0);
    const tagDVT2D onStart{0, 0}, fresh{3, 3};
    // The line's start is already (0, 0), so moving its end there would leave it without length;
    // the call refuses with 0.
    EXPECT_EQ(l.ckChxTermVt(1, &onStart), 0);
    EXPECT_EQ(l.ckChxTermVt(1, &fresh), 1);
    EXPECT_EQ(l.ve().x, 3.0);
    l.ckReverseDir();
    EXPECT_EQ(l.vs().x, 3.0);
}

TEST(SubPieces, DuplicateKeepsStateAndIsIndependent) {
    for (int type : {257, 259, 260, 261, 262}) {
        PiecePtr p = makePiece(type);
        // Values that differ from the factory's 0, -1 and 0, so a copy built afresh without taking
        // over the state would be noticed.
        p->m_byFlag = 0x80;
        p->m_nIdx = 42;
        p->m_nVal = 7;
        PiecePtr q(dynamic_cast<CZlSubEnt*>(p->ckDup(nullptr)));
        ASSERT_NE(q, nullptr) << type;
        EXPECT_EQ(q->ckType(), type);
        EXPECT_EQ(q->m_byFlag, 0x80);
        EXPECT_EQ(q->m_nIdx, 42);
        EXPECT_EQ(q->m_nVal, 7);
        tagDVT2D a[8], b[8];
        const int n = p->ckGetFeatureVts(a);
        ASSERT_EQ(q->ckGetFeatureVts(b), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(a[i].x, b[i].x);
        // The array a still holds the points from before the move. Reading the original again into
        // b and comparing shows whether both objects share their geometry.
        q->ckMove(10, 0);
        p->ckGetFeatureVts(b);
        EXPECT_EQ(a[0].x, b[0].x) << "the original moved with its copy";
    }
}

TEST(SubPieces, EntitiesMadeFromPieces) {
    struct Row {
        int type;
        int entType;
    } rows[] = {{257, 1}, {259, 3}, {260, 4}, {261, 5}, {262, 6}};
    for (const Row& r : rows) {
        PiecePtr p = makePiece(r.type);
        std::unique_ptr<CZlEnt, CKObjZilDel> e(p->ckCreateCZlEnt());
        ASSERT_NE(e, nullptr) << r.type;
        EXPECT_EQ(e->ckType(), r.entType);
        EXPECT_EQ(e->ckCalLength(), p->ckCalLength());
        CKDReg2D re, rp;
        e->ckCalReg2D(&re, nullptr);
        p->ckCalReg2D(&rp, nullptr);
        EXPECT_EQ(re.vmin.x, rp.vmin.x);
        EXPECT_EQ(re.vmax.y, rp.vmax.y);
        EXPECT_EQ(e->m_byLType, 0);
    }
}

TEST(SubPieces, CrossingWrappersSizeTheirArrays) {
    CZlSubLine l(0, 0, 0, 2);
    CKVt2DMNAr xs;
    // Start with a wrong size so that the checks below prove the call sets it, down to 0 when
    // nothing is crossed. The line from (0, 0) to (0, 2) meets height 1 at x = 0 and ends below
    // height 3.
    xs.SetSize(5);
    ASSERT_EQ(l.ckCalCrossVt(1.0, xs), 1);
    ASSERT_EQ(xs.GetSize(), 1);
    EXPECT_EQ(xs[0].x, 0.0);
    EXPECT_EQ(xs[0].n, -1); // running upwards
    EXPECT_EQ(l.ckCalCrossVt(3.0, xs), 0);
    EXPECT_EQ(xs.GetSize(), 0);

    // A line met only on its extension with the on-segment flag: none, and an empty array.
    CZlSubLine h(0, 0, 1, 0);
    const tagDVT2D seg[2] = {{2, -1}, {2, 1}};
    CKVt2Ds pts;
    pts.SetSize(3);
    EXPECT_EQ(h.ckCalLnCrossVt(seg, pts, 1), 0);
    EXPECT_EQ(pts.GetSize(), 0);
    EXPECT_EQ(h.ckCalLnCrossVt(seg, pts, 0), 1);
    EXPECT_EQ(pts[0].x, 2.0);

    CZlSubCirc c({0, 0}, 1);
    EXPECT_EQ(c.ckCalCrossVt(0.0, xs), 2);
}

TEST(SubPieces, PiecesCrossThroughTheirEntities) {
    CZlSubLine a(0, 0, 2, 2), b(0, 2, 2, 0);
    CKVt2Ds pts;
    ASSERT_EQ(_kCalcCrossVts(&a, &b, pts, 1), 1);
    EXPECT_NEAR(pts[0].x, 1.0, 1e-12);
}

TEST(SubPieces, RecordRoundTripAndShortRead) {
    for (int type : {257, 259, 260, 261, 262}) {
        PiecePtr p = makePiece(type);
        plat::CMemFile f;
        p->ckWriteZil(&f, 30);
        const auto len = f.GetLength();
        f.SeekToBegin();
        PiecePtr q = makePiece(type);
        // Move the target away first; otherwise its points would already equal those of p and a
        // read that did nothing would pass.
        q->ckMove(9, 9);
        ASSERT_EQ(q->ckReadZil(&f, 30), 1) << type;
        tagDVT2D a[8], b[8];
        const int n = p->ckGetFeatureVts(a);
        q->ckGetFeatureVts(b);
        for (int i = 0; i < n; ++i) EXPECT_EQ(a[i].y, b[i].y);
        // A record cut short is refused and leaves the piece as it was.
        plat::CMemFile cut;
        std::vector<BYTE> bytes(size_t(len) - 1, 0);
        cut.Write(bytes.data(), UINT(bytes.size()));
        cut.SeekToBegin();
        EXPECT_EQ(q->ckReadZil(&cut, 30), 0);
        q->ckGetFeatureVts(b);
        EXPECT_EQ(a[0].y, b[0].y);
    }
}

TEST(SubPieces, SymbolWithOutlinePiecesCanBeCopied) {
    CZlSymb s;
    CZlSubGrp& g = s.m_border.theSubGrp();
    ASSERT_EQ(g.ckInit(3), 1);
    g.ckSet(0, new CZlSubLine(0, 0, 1, 0));
    g.ckSet(1, new CZlSubArc({1, 1}, {1, 0}, {2, 1}, 1, 1));
    // An empty slot counts towards the size of 3 and has to come back as null in the copy instead
    // of being skipped.
    g.ckSet(2, nullptr);
    std::unique_ptr<CKObjZil, CKObjZilDel> copy(s.ckDup(nullptr));
    ASSERT_NE(copy, nullptr);
    auto* c = dynamic_cast<CZlSymb*>(copy.get());
    ASSERT_EQ(c->m_border.theSubGrp().ckGetCn(), 3);
    EXPECT_NE(c->m_border.theSubGrp().ckGetObj(0), g.ckGetObj(0));
    EXPECT_EQ(c->m_border.theSubGrp().ckGetObj(1)->ckType(), 260);
    EXPECT_EQ(c->m_border.theSubGrp().ckGetObj(2), nullptr);
}

TEST(SubPieces, BeltBoundsOfCurvedPieces) {
    // Between the belt points (1, 0) and (0, 1) of the unit circle: the quarter's segment
    // counter-clockwise, the three-quarter one the other way round.
    const double quarter = std::numbers::pi / 4 - 0.5, rest = 3 * std::numbers::pi / 4 + 0.5;
    const tagDVT2D belt[2] = {{1, 0}, {0, 1}};
    tagZlEARC er = earcRec();
    er.vt[1] = {1, 0};
    er.vt[2] = {0, 1};
    // With both radii 1 the elliptic arc becomes a quarter of the unit circle, so the four curved
    // kinds share the same two expected areas.
    er.a = er.b = 1;
    CZlSubCirc c({0, 0}, 1);
    CZlSubArc a({0, 0}, {1, 0}, {0, 1}, 1, 1);
    CZlSubOval o({0, 0}, 1, 1, 0);
    CZlSubEarc e(er);
    CZlSubLine l(0, 0, 1, 1);
    struct Row {
        CZlSubEnt* piece;
        short sense;
        double area;
    } rows[] = {{&c, 1, quarter}, {&c, -1, rest}, {&a, 1, quarter}, {&a, -1, rest},
                {&o, 1, quarter}, {&o, -1, rest}, {&e, 1, quarter}, {&e, -1, rest}};
    for (const Row& r : rows) {
        tyAREAMOM m[4] = {};
        const int n = r.piece->_ckCalAreaBeltBound(r.sense, belt, 1e-9, m);
        ASSERT_GE(n, 1) << r.piece->ckType();
        double sum = 0;
        // A piece may return its bound in more than one moment, so the areas are added up before
        // comparing. The quarter is the sector less its triangle, 0.785 - 0.5 = 0.285, and the
        // rest is what remains of pi, 2.856.
        for (int i = 0; i < n; ++i) sum += m[i].dA;
        EXPECT_NEAR(std::abs(sum), r.area, 1e-6) << r.piece->ckType() << " sense " << r.sense;
    }
    tyAREAMOM m[2] = {};
    EXPECT_EQ(l._ckCalAreaBeltBound(1, belt, 1e-9, m), 0);
}
