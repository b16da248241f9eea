// The number of entities that writing dimensions for an older revision adds, by class,
// switches, line form, terminals and target revision, over the group or the selection, as
// the file head counts it; and which coordinate dimensions can be written unchanged.

#include "tests/db/dimsolve_support.h"

#include "db/core/head.h"
#include "db/file/native/head_sect.h"
#include "db/text/dima.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/dimr.h"
#include "db/text/dimz.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace dimsolvetest;

namespace {

void switches(CZlDim* d, bool sw1, bool sw2 = false) {
    d->m_dimAttr.ckSetDimA_sw1(sw1);
    d->m_dimAttr.ckSetDimA_sw2(sw2);
}

CZlDim* angle(int form) {
    auto* d = new CZlDima();
    d->m_dimAttr.m_byKind = 8;
    d->m_dimAttr.m_byLeaderMode = BYTE(form);
    return d;
}

// A radius dimension whose auxiliary arc reaches gap away from its mark point.
CZlDim* radius(bool sw1, double gap) {
    auto* d = new CZlDimr();
    d->m_dimAttr.m_byKind = 10;
    switches(d, sw1);
    d->m_dimr.pts[1] = {10, 0};
    d->m_dimr.auxPt = {10, gap};
    return d;
}

// A diameter dimension about the origin: first auxiliary arc gap1 from the mark point, the
// second gap2 from the mark point mirrored through the centre.
CZlDim* diameter(bool sw1, bool sw2, double gap1, double gap2) {
    auto* d = new CZlDimd();
    d->m_dimAttr.m_byKind = 11;
    switches(d, sw1, sw2);
    d->m_dimd.pts[1] = {10, 0};
    d->m_dimd.auxPt[0] = {10, gap1};
    d->m_dimd.auxPt[1] = {-10, gap2};
    return d;
}

CZlDim* chamfer(bool sw1, double gap) {
    auto* d = new CZlDimc();
    d->m_dimAttr.m_byKind = 14;
    switches(d, sw1);
    d->m_dimc.pts[2] = {5, 5};
    d->m_dimc.extBase = {5 + gap, 5};
    return d;
}

// An arc-length dimension with the terminals, whose extension lines are long1 and long2 long.
CZlDim* arcLength(int form, bool atype, int t1, int t2, double long1, double long2) {
    auto* d = new CZlDimk();
    d->m_dimAttr.m_byKind = 15;
    d->m_dimAttr.m_byLeaderMode = BYTE(form);
    d->m_dimAttr.ckSetDimA_atype(atype);
    d->m_dimAttr.m_byTermStart = BYTE(t1);
    d->m_dimAttr.m_byTermEnd = BYTE(t2);
    d->m_dima.pts[5] = {0, 0};
    d->m_dima.pts[7] = {long1, 0};
    d->m_dima.pts[6] = {0, 1};
    d->m_dima.pts[8] = {0, 1 + long2};
    return d;
}

CZlDim* coordinate(int kind, bool sw1, int t1 = 0, int t2 = 0) {
    auto* d = new CZlDimz();
    d->m_dimAttr.m_byKind = BYTE(kind);
    switches(d, sw1, true);
    d->m_dimAttr.m_byTermStart = BYTE(t1);
    d->m_dimAttr.m_byTermEnd = BYTE(t2);
    return d;
}

// One dimension alone in a drawing written for revision r: the count in modes 0 and 1.
TEST(DimSolveCount, EntitiesAddedPerDimension) {
    struct Case {
        const char* name;
        int r;
        std::function<CZlEnt*()> make;
        int mode0, mode1;
    } cases[] = {
        {"angle, form 4, 15", 15, [] { return angle(4); }, 2, 1},
        {"angle, form 5, 16", 16, [] { return angle(5); }, 0, 0},
        {"angle, form 3, 10", 10, [] { return angle(3); }, 0, 0},
        {"radius, aux arc, 10", 10, [] { return radius(true, 2e-6); }, 2, 1},
        {"radius, aux arc too short, 10", 10, [] { return radius(true, 0.9e-6); }, 1, 0},
        {"radius without sw1, 10", 10, [] { return radius(false, 1); }, 1, 0},
        {"radius, aux arc, 11", 11, [] { return radius(true, 1); }, 0, 0},
        {"diameter, both arcs, 10", 10, [] { return diameter(true, true, 1, 1); }, 3, 2},
        {"diameter, second arc on the mirrored point", 10, [] { return diameter(true, true, 1, 0); }, 2, 1},
        {"diameter, switches off", 4, [] { return diameter(false, false, 1, 1); }, 1, 0},
        {"diameter, 11", 11, [] { return diameter(true, true, 1, 1); }, 0, 0},
        {"chamfer, extension line, 10", 10, [] { return chamfer(true, 2); }, 2, 1},
        {"chamfer, 12", 12, [] { return chamfer(true, 2); }, 0, 0},
        {"arc length, 3, arrow and tick, one extension", 3, [] { return arcLength(0, false, 1, 2, 5, 1e-7); }, 6, 6},
        {"arc length, 3, no terminals, both extensions", 3, [] { return arcLength(0, false, 0, 0, 5, 5); }, 4, 4},
        {"arc length, 3, second type", 3, [] { return arcLength(0, true, 1, 1, 5, 5); }, 0, 0},
        {"arc length, form 4, 10", 10, [] { return arcLength(4, false, 1, 1, 5, 5); }, 2, 1},
        {"arc length, form 3, 10", 10, [] { return arcLength(3, false, 1, 1, 5, 5); }, 0, 0},
        {"arc length, form 4, 16", 16, [] { return arcLength(4, false, 1, 1, 5, 5); }, 0, 0},
        {"origin with mark, 16", 16, [] { return coordinate(24, true); }, 13, 12},
        {"origin without mark, 16", 16, [] { return coordinate(24, false); }, 1, 0},
        {"origin without mark alone, 17", 17, [] { return coordinate(24, false); }, 0, -1},
        {"origin with mark alone, 17", 17, [] { return coordinate(24, true); }, 0, -1},
        {"coordinate 25, sw1, arrow, circle mark, 16", 16, [] { return coordinate(25, true, 1, 1); }, 8, 7},
        {"coordinate 26, tick, cross mark, 16", 16, [] { return coordinate(26, true, 2, 2); }, 4, 3},
        {"coordinate 26 without sw1, no mark, 16", 16, [] { return coordinate(26, false, 1, 0); }, 3, 2},
        {"coordinate 25, 17", 17, [] { return coordinate(25, true, 1, 1); }, 0, 0},
        {"linear, 3", 3, [] { return new CZlDiml(); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZlBase db(1);
        db.thisEntGrpRoot()->ckInc(c.make(), 0, 0, nullptr);
        db.m_iRevTarget = c.r;
        EXPECT_EQ(db.ckGetDim2CompCn(0), c.mode0);
        EXPECT_EQ(db.ckGetDim2CompCn(1), c.mode1);
        db.m_iRevTarget = 20;
        EXPECT_EQ(db.ckGetDim2CompCn(0), 0);
    }
}

// An origin is written unchanged only before a next entity: with its mark switch on, or
// before a coordinate dimension of another kind.
TEST(DimSolveCount, WritableCoordinateDimensions) {
    std::unique_ptr<CZlEnt> line(new CZlLine());
    std::unique_ptr<CZlEnt> lin(new CZlDiml());
    std::unique_ptr<CZlEnt> c25(coordinate(25, false)), c26(coordinate(26, false));
    std::unique_ptr<CZlEnt> o(coordinate(24, false)), om(coordinate(24, true)), o2(coordinate(24, false));
    EXPECT_EQ(CZlEntGrp::ckIsWritableDim(lin.get(), nullptr), 1);
    EXPECT_EQ(CZlEntGrp::ckIsWritableDim(c25.get(), nullptr), 1);
    EXPECT_EQ(CZlEntGrp::ckIsWritableDim(nullptr, nullptr), 1);
    EXPECT_EQ(CZlEntGrp::ckIsWritableDim(o.get(), nullptr), 0);
    EXPECT_EQ(CZlEntGrp::ckIsWritableDim(om.get(), nullptr), 0);
    EXPECT_EQ(CZlEntGrp::ckIsWritableDim(om.get(), line.get()), 1);
    EXPECT_EQ(CZlEntGrp::ckIsWritableDim(o.get(), line.get()), 0);
    EXPECT_EQ(CZlEntGrp::ckIsWritableDim(o.get(), lin.get()), 0);
    EXPECT_EQ(CZlEntGrp::ckIsWritableDim(o.get(), c26.get()), 1);
    EXPECT_EQ(CZlEntGrp::ckIsWritableDim(o.get(), o2.get()), 0);
}

// Over a group the next entity is the next one written: the following member, or the next
// selected one when the selection only is written. The file head announces the records the
// down-conversion adds.
TEST(DimSolveCount, GroupSelectionAndFileHead) {
    CZlBase db(1);
    CZlEntGrp* grp = db.thisEntGrpRoot();
    grp->ckInc(coordinate(24, false), 0, 0, nullptr);   // 0: before a kind 25, writable
    grp->ckInc(coordinate(25, false), 0, 0, nullptr);   // 1
    grp->ckInc(coordinate(24, false), 0, 0, nullptr);   // 2: before a line, not writable
    grp->ckInc(new CZlLine(), 0, 0, nullptr);           // 3
    grp->ckInc(radius(true, 1), 0, 0, nullptr);         // 4
    db.m_iRevTarget = 17;
    EXPECT_EQ(db.ckGetDim2CompCn(1), -1);
    EXPECT_EQ(db.ckGetDim2CompCn(0), 0);
    // The selection 0 and 2: the first origin is followed by the second, the last by nothing.
    select(grp, {0, 2});
    db.m_bSelOnly = 1;
    EXPECT_EQ(db.ckGetDim2CompCn(1), -2);
    db.m_bSelOnly = 0;
    db.m_iRevTarget = 10;
    // Two origins without mark (1 each), a kind 25 without mark (2 + 1), the radius (1 + 1).
    EXPECT_EQ(db.ckGetDim2CompCn(0), 1 + 3 + 1 + 2);
    EXPECT_EQ(zlnative::ckGetHeadCounts(db).entities, DWORD(5 + 7));
}

} // namespace
