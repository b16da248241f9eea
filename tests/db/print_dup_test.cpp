// The turned duplicate of a print with a print angle: the members replaced by turned copies
// and given back, also when a copy fails and when the scope object is left by an exception.

#include "db/core/circ.h"
#include "db/draw/print.h"
#include "db/special/block.h"
#include "print_support.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace {

using namespace printtest;

class PrintDup : public PrintDb {
protected:
    void setAngle(double a, tagDVT2D org = {0, 0}) {
        base.ckSetPrintOrgVt(&org);
        base.ckGetCZlEnv()->m_dwPrnFlag |= CZlEnv::PRN_SHEETDISP;
        base.ckSetPrintAngle(&a);
    }
    std::vector<CZlEnt*> members() { return root()->theEntAr(); }
};

// p turned by angle a about o.
tagDVT2D turned(const tagDVT2D& p, double a, const tagDVT2D& o) {
    const double c = std::cos(a), s = std::sin(a);
    return {o.x + (p.x - o.x) * c - (p.y - o.y) * s, o.y + (p.x - o.x) * s + (p.y - o.y) * c};
}

} // namespace

TEST_F(PrintDup, NoAngleAndNoForceLeavesTheGroup) {
    add(probe(1, 1));
    add(probe(2, 1));
    const auto before = members();
    EXPECT_EQ(root()->ckPrintDupDBCreate(0), 1);
    EXPECT_EQ(members(), before);
    EXPECT_TRUE(root()->theEntArAside().empty());
    EXPECT_EQ(root()->ckPrintDupDBDel(0), 1);
    EXPECT_EQ(members(), before);
    {
        _COPrintDupDB scope(root(), 0);
        EXPECT_EQ(scope.ckIsOK(), 1);
        EXPECT_EQ(members(), before);
    }
    EXPECT_EQ(members(), before);
}

TEST_F(PrintDup, CopiesAreTurnedAboutThePrintOriginAtEveryScale) {
    std::mt19937 rng(7);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (double a : {0.7, 1e-12, 2 * std::numbers::pi - 1e-12, std::numbers::pi / 2, -2.5}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " angle " << a);
            std::uniform_real_distribution<double> u(-scale, scale);
            root()->ckEmpty();
            root()->ckReBuildGrpCnAr(0);
            const tagDVT2D org{u(rng), u(rng)};
            setAngle(a, org);
            std::vector<std::pair<tagDVT2D, tagDVT2D>> ends;
            for (int i = 0; i < 6; ++i) {
                const tagDVT2D p{u(rng), u(rng)};
                // One zero-length line and one starting at the origin.
                const tagDVT2D q = i == 0 ? p : (i == 1 ? org : tagDVT2D{u(rng), u(rng)});
                add(new CZlLine(attr(2), i == 1 ? q : p, i == 1 ? p : q));
                ends.push_back({i == 1 ? q : p, i == 1 ? p : q});
            }
            add(new CZlCirc(org, scale / 3));
            const auto before = members();
            ASSERT_EQ(root()->ckPrintDupDBCreate(0), 1);
            ASSERT_EQ(root()->theEntArAside(), before);
            ASSERT_EQ(root()->ckGetEntCn(), int(before.size()));
            const double tol = 1e-9 * scale;
            for (size_t i = 0; i < ends.size(); ++i) {
                auto* copy = dynamic_cast<CZlLine*>(root()->ckGetEntAt(int(i)));
                ASSERT_NE(copy, nullptr);
                EXPECT_NE(copy, before[i]);
                for (int k = 0; k < 2; ++k) {
                    const tagDVT2D want = turned(k == 0 ? ends[i].first : ends[i].second, -a, org);
                    EXPECT_NEAR(copy->vt[k].x, want.x, tol);
                    EXPECT_NEAR(copy->vt[k].y, want.y, tol);
                }
                // The member itself is untouched.
                const auto* own = static_cast<CZlLine*>(before[i]);
                EXPECT_EQ(own->vt[0].x, ends[i].first.x);
                EXPECT_EQ(own->vt[1].y, ends[i].second.y);
            }
            auto* circ = dynamic_cast<CZlCirc*>(root()->ckGetEntAtLast());
            ASSERT_NE(circ, nullptr);
            EXPECT_NEAR(circ->vc.x, org.x, tol);
            EXPECT_NEAR(circ->vc.y, org.y, tol);
            ASSERT_EQ(root()->ckPrintDupDBDel(0), 1);
            EXPECT_EQ(members(), before);
            EXPECT_TRUE(root()->theEntArAside().empty());
        }
    }
}

TEST_F(PrintDup, ForcedCopiesOfAnUnturnedDrawingAndBlocks) {
    auto* blk = new CZlBlock(root());
    static_cast<_CZlEntAttr&>(*blk) = attr(7);
    blk->thisGrp()->ckInc(new CZlLine(attr(4), {0, 0}, {5, 0}), 1, 0, nullptr);
    add(blk);
    add(new CZlLine(attr(2), {1, 2}, {3, 4}));
    const auto before = members();
    ASSERT_EQ(root()->ckPrintDupDBCreate(1), 1);
    auto* copy = dynamic_cast<CZlLine*>(root()->ckGetEntAt(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, before[1]);
    EXPECT_EQ(copy->vt[1].x, 3);
    EXPECT_EQ(copy->vt[1].y, 4);
    EXPECT_NE(root()->ckGetEntAt(0), before[0]);
    ASSERT_EQ(root()->ckPrintDupDBDel(1), 1);
    EXPECT_EQ(members(), before);
}

TEST_F(PrintDup, FailedCopyGivesTheMembersBack) {
    setAngle(0.5);
    for (Probe::DupMode mode : {Probe::DUP_NULL, Probe::DUP_THROW}) {
        root()->ckEmpty();
        root()->ckReBuildGrpCnAr(0);
        add(probe(1, 1));
        Probe* bad = probe(2, 1);
        bad->m_dup = mode;
        add(bad);
        add(probe(3, 1));
        const auto before = members();
        if (mode == Probe::DUP_NULL) {
            EXPECT_EQ(root()->ckPrintDupDBCreate(0), 0);
        } else {
            EXPECT_THROW(root()->ckPrintDupDBCreate(0), std::runtime_error);
        }
        EXPECT_EQ(members(), before);
        EXPECT_TRUE(root()->theEntArAside().empty());
        // Nothing is kept aside, so deleting leaves the drawing's own members.
        EXPECT_EQ(root()->ckPrintDupDBDel(1), 1);
        EXPECT_EQ(members(), before);
        if (mode == Probe::DUP_NULL) {
            _COPrintDupDB scope(root(), 0);
            EXPECT_EQ(scope.ckIsOK(), 0);
        } else {
            EXPECT_THROW(_COPrintDupDB(root(), 0), std::runtime_error);
        }
        EXPECT_EQ(members(), before);
        EXPECT_TRUE(root()->theEntArAside().empty());
        bad->m_dup = Probe::DUP_OK;
    }
}

TEST_F(PrintDup, ScopeGivesTheMembersBackOnEveryExit) {
    setAngle(1.0, {5, 5});
    add(probe(1, 1));
    add(probe(2, 1));
    const auto before = members();
    try {
        _COPrintDupDB scope(root(), 0);
        ASSERT_EQ(scope.ckIsOK(), 1);
        EXPECT_NE(members(), before);
        throw std::runtime_error("print cancelled");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(members(), before);
    EXPECT_TRUE(root()->theEntArAside().empty());

    // The angle gone meanwhile: the scope still removes its copies.
    {
        _COPrintDupDB scope(root(), 0);
        base.ckGetCZlEnv()->m_dwPrnFlag &= ~DWORD(CZlEnv::PRN_SHEETDISP);
    }
    EXPECT_EQ(members(), before);
}

TEST_F(PrintDup, SecondCreateIsRefused) {
    setAngle(0.3);
    add(probe(1, 1));
    const auto before = members();
    ASSERT_EQ(root()->ckPrintDupDBCreate(0), 1);
    const auto copies = members();
    EXPECT_EQ(root()->ckPrintDupDBCreate(0), 0);
    EXPECT_EQ(members(), copies);
    EXPECT_EQ(root()->theEntArAside(), before);
    EXPECT_EQ(root()->ckPrintDupDBDel(0), 1);
    EXPECT_EQ(members(), before);
}

TEST_F(PrintDup, TurnedDrawingPrints) {
    setAngle(std::numbers::pi / 2);
    add(new CZlLine(attr(2), {0, 0}, {10, 0}));
    _COPrintDupDB scope(root(), 0);
    ASSERT_EQ(scope.ckIsOK(), 1);
    print();
    // The line turned by minus a quarter turn runs down the page from the origin.
    bool found = false;
    for (const CDrawRecord& r : rec.records())
        if (r.kind == CDrawRecord::LINE && r.pts[0] == CPoint(400, 300) && r.pts[1] == CPoint(400, 340))
            found = true;
    EXPECT_TRUE(found);
}
