// Solving holes: circle and centre lines by radius, extension and angle at every scale, the
// attributes each piece takes, one undo step restoring the drawing exactly, and a failing
// scratch file leaving the holes in place.

#include "tests/db/dimsolve_support.h"
#include "tests/db/undo_support.h"

#include "db/core/circ.h"
#include "db/core/hole.h"
#include "db/core/prop.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dimsolvetest;

namespace {

int holeCount(CZlEntGrp* grp) {
    int n = 0;
    for (int i = 0; i < grp->ckGetEntCn(); ++i) n += grp->ckGetEntAt(i)->ckType() == 7;
    return n;
}

CZlHole* makeHole(const tagDVT2D& c, double r, double ext, double angle) {
    auto* h = new CZlHole();
    h->vc = c;
    h->r = r;
    h->m_dExtLen = ext;
    h->m_dAngle = angle;
    h->m_wLayer = 7;
    h->m_mcColor1.setIndex(3);
    h->m_mcColor2.setIndex(5);
    h->m_byPen1 = 2;
    h->m_byPen2 = 6;
    h->m_byLType = 2;
    h->m_wGroup = 0x12;
    return h;
}

// Centre lines of length 2.2 r, or 2 (r + extension) for a positive extension; an angle up to
// 1e-6 keeps them exactly axis-parallel, a larger one turns both about the centre.
TEST(DimSolveHole, CentreLinesByRadiusExtensionAndAngle) {
    struct Case {
        double r, ext, angle, want;
    } cases[] = {{10, 0, 0, 22}, {10, 3, 0, 26}, {10, -2, 0, 22}, {10, 0, 5e-7, 22}, {10, 3, 0.5, 26}};
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " r " << c.r << " ext " << c.ext << " angle " << c.angle);
            CZlBase db(1);
            CZlEntGrp* grp = db.thisEntGrp();
            const tagDVT2D o{3.25 * s, -7.5 * s};
            grp->ckInc(makeHole(o, c.r * s, c.ext * s, c.angle), 1, 0, nullptr);
            select(grp, {0});
            ASSERT_EQ(grp->ckCmdSolveHole(nullptr), 1);
            ASSERT_EQ(grp->ckGetEntCn(), 3);
            auto* circ = dynamic_cast<CZlCirc*>(grp->ckGetEntAt(0));
            ASSERT_TRUE(circ && circ->ckType() == 3);
            EXPECT_EQ(circ->vc.x, o.x);
            EXPECT_EQ(circ->vc.y, o.y);
            EXPECT_EQ(circ->r, c.r * s);
            auto* h = static_cast<CZlLine*>(grp->ckGetEntAt(1));
            auto* v = static_cast<CZlLine*>(grp->ckGetEntAt(2));
            ASSERT_EQ(h->ckType(), 1);
            ASSERT_EQ(v->ckType(), 1);
            EXPECT_NEAR(length(h), c.want * s, 1e-12 * c.want * s);
            EXPECT_NEAR(length(v), c.want * s, 1e-12 * c.want * s);
            if (c.angle <= 1e-6) {
                EXPECT_EQ(h->vs().y, o.y);
                EXPECT_EQ(h->ve().y, o.y);
                EXPECT_EQ(v->vs().x, o.x);
                EXPECT_EQ(v->ve().x, o.x);
                EXPECT_LT(h->vs().x, h->ve().x);
                EXPECT_LT(v->vs().y, v->ve().y);
            } else {
                const double a = std::atan2(h->ve().y - h->vs().y, h->ve().x - h->vs().x);
                EXPECT_NEAR(a, c.angle, 1e-12);
                const double b = std::atan2(v->ve().y - v->vs().y, v->ve().x - v->vs().x);
                EXPECT_NEAR(b, c.angle + std::acos(-1.0) / 2, 1e-12);
            }
            // Both lines cross at the centre.
            EXPECT_NEAR((h->vs().x + h->ve().x) / 2, o.x, 1e-12 * s * 10);
            EXPECT_NEAR((v->vs().y + v->ve().y) / 2, o.y, 1e-12 * s * 10);
        }
    }
}

// The circle keeps the hole's attributes and a copy of its properties; the centre lines take
// the second colour and pen with line type 4 and no properties; nothing is selected.
TEST(DimSolveHole, PiecesTakeTheHoleAttributes) {
    CZlBase db(1);
    CZlEntGrp* grp = db.thisEntGrp();
    grp->ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
    CZlHole* hole = makeHole({5, 5}, 2, 0, 0);
    hole->m_pProp = std::make_unique<CZlProp>();
    ZlPropItem it{};
    it.m_szName[0] = u'k';
    it.m_szValue[0] = u'7';
    hole->m_pProp->ckExInc(it, 0);
    grp->ckInc(hole, 1, 0, nullptr);
    const DWORD holeId = hole->ckGetID();
    select(grp, {1});
    ASSERT_EQ(grp->ckCmdSolveHole(nullptr), 1);
    ASSERT_EQ(grp->ckGetEntCn(), 4);
    EXPECT_EQ(grp->ckGetSelCn(), 0);
    CZlEnt* circ = grp->ckGetEntAt(1);
    EXPECT_EQ(circ->m_wLayer, 7);
    EXPECT_EQ(circ->iColor1(0), 3);
    EXPECT_EQ(circ->m_byPen1, 2);
    EXPECT_EQ(circ->m_byLType, 2);
    EXPECT_EQ(circ->m_wGroup, 0x12);
    EXPECT_NE(circ->ckGetID(), holeId);
    ASSERT_EQ(circ->ckGetPropCn(), 1);
    for (int i : {2, 3}) {
        CZlEnt* l = grp->ckGetEntAt(i);
        EXPECT_EQ(l->m_wLayer, 7);
        EXPECT_EQ(l->iColor1(0), 5);
        EXPECT_EQ(l->m_byPen1, 6);
        EXPECT_EQ(l->m_byLType, 4);
        EXPECT_EQ(l->ckGetPropCn(), 0);
        EXPECT_FALSE(l->ckIsSelected());
    }
    EXPECT_EQ(tvtest::consistencyFault(grp), "");
}

// Solving two holes among other entities is one step: undo gives every entity back exactly
// (the holes come back unselected, as after any undone delete), redo the solved drawing;
// other selected entities stay.
TEST(DimSolveHole, OneStepUndoneAndRedoneExactly) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db(1);
        CZlEntGrp* grp = db.thisEntGrp();
        grp->ckInc(makeHole({0, 0}, 10 * s, 0, 0.25), 1, 0, nullptr);
        grp->ckInc(tvtest::line(0, 0, s, s), 1, 0, nullptr);
        grp->ckInc(makeHole({30 * s, 0}, 4 * s, 3 * s, 0), 1, 0, nullptr);
        select(grp, {0, 1, 2});
        const tvtest::GroupState before = tvtest::stateOf(grp);
        const int steps = db.ckGetCmdCn();
        ASSERT_EQ(grp->ckCmdSolveHole(nullptr), 1);
        EXPECT_EQ(grp->ckGetEntCn(), 1 + 6);
        EXPECT_EQ(grp->ckGetEntAt(0)->ckType(), 1);
        EXPECT_EQ(holeCount(grp), 0);
        const tvtest::GroupState after = tvtest::stateOf(grp);
        USHORT type = 0;
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(type, 108);
        EXPECT_EQ(db.ckGetCmdCn(), steps);
        EXPECT_EQ(tvtest::stateOf(grp).records, before.records) << tvtest::firstDifference(tvtest::stateOf(grp), before);
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        EXPECT_EQ(tvtest::stateOf(grp).records, after.records) << tvtest::firstDifference(tvtest::stateOf(grp), after);
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(tvtest::stateOf(grp).records, before.records);
        EXPECT_EQ(tvtest::consistencyFault(grp), "");
    }
}

// Nothing selected, or no hole among the selection: no step.
TEST(DimSolveHole, NothingToSolveRecordsNoStep) {
    CZlBase db(1);
    CZlEntGrp* grp = db.thisEntGrp();
    grp->ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
    const int steps = db.ckGetCmdCn();
    EXPECT_EQ(grp->ckCmdSolveHole(nullptr), 0);
    select(grp, {0});
    EXPECT_EQ(grp->ckCmdSolveHole(nullptr), 0);
    EXPECT_EQ(grp->ckCmdSolveDim(nullptr), 0);
    EXPECT_EQ(db.ckGetCmdCn(), steps);
    EXPECT_EQ(grp->ckGetEntCn(), 1);
    EXPECT_EQ(grp->_ckCmdSolveHole(0, nullptr), 1);
}

// A scratch file that fills up part way: solving fails, the holes stay in the drawing and no
// more than the pieces recorded before the failure were added.
TEST(DimSolveHole, FailedPieceLeavesTheHoles) {
    int failures = 0;
    for (int budget = 0; budget < 4096; budget += 16) {
        CZlBase db(1);
        auto file = std::make_unique<tvtest::FailingFile>();
        file->writeBudget = budget;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp* grp = db.thisEntGrp();
        grp->ckInc(makeHole({0, 0}, 10, 0, 0), 1, 0, nullptr);
        grp->ckInc(makeHole({30, 0}, 5, 0, 0), 1, 0, nullptr);
        select(grp, {0, 1});
        if (grp->ckCmdSolveHole(nullptr) == 1) {
            EXPECT_EQ(holeCount(grp), 0);
            break;
        }
        ++failures;
        SCOPED_TRACE(budget);
        EXPECT_EQ(holeCount(grp), 2);
        EXPECT_LE(grp->ckGetEntCn(), 2 + 6);
        EXPECT_EQ(tvtest::consistencyFault(grp), "");
    }
    EXPECT_GT(failures, 0);
}

} // namespace
