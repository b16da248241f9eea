// The drawing origin move as one undo step: undo and redo shift the drawing and the settings
// that moved with it, and the steps recorded before the move replay in their own frame.

#include "undo_support.h"

#include "db/core/env.h"
#include "db/core/head_rec.h"
#include "db/core/int_array.h"
#include "db/edit/undo/cmd_org.h"

#include <gtest/gtest.h>

namespace {

using namespace tvtest;

// What the origin move shifts: every knot of every entity and the moved settings.
struct OrgShot {
    std::vector<tagDVT2D> knots;
    std::vector<tagDVT2D> settings;
};

OrgShot orgShot(CZlBase& db) {
    OrgShot s;
    CZlEntGrp* grp = db.thisEntGrpRoot();
    for (int i = 0; i < grp->ckGetEntCn(); ++i) {
        int n = 0;
        if (tagDVT2D* v = grp->ckGetEntAt(i)->ckGetKnotVt(&n))
            for (int k = 0; k < n; ++k) s.knots.push_back(v[k]);
    }
    const CZlEnv* env = db.ckGetCZlEnv();
    s.settings.push_back({env->m_dGridOrgX, env->m_dGridOrgY});
    s.settings.push_back(env->m_vtPrnOrg);
    s.settings.push_back(db.theZlRef().m_vtBase);
    s.settings.push_back(db.theZlRef().m_reg.vmin);
    s.settings.push_back(db.theZlRef().m_reg.vmax);
    s.settings.push_back(db.ckGetCurrentVt());
    return s;
}

// Equal within a rounding margin of the scale (a shift and its opposite need not give the
// same bits back).
::testing::AssertionResult sameShot(const OrgShot& a, const OrgShot& b, double scale) {
    const double tol = scale * 1e-12 + 1e-12;
    auto near = [&](const std::vector<tagDVT2D>& x, const std::vector<tagDVT2D>& y, const char* what) {
        if (x.size() != y.size()) return ::testing::AssertionFailure() << what << " counts differ";
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs(x[i].x - y[i].x) > tol || std::abs(x[i].y - y[i].y) > tol)
                return ::testing::AssertionFailure() << what << " " << i << ": (" << x[i].x << ", " << x[i].y
                                                     << ") vs (" << y[i].x << ", " << y[i].y << ")";
        return ::testing::AssertionSuccess();
    };
    if (auto r = near(a.knots, b.knots, "knot"); !r) return r;
    return near(a.settings, b.settings, "setting");
}

void setSettings(CZlBase& db, std::mt19937& g, double s) {
    const tagDVT2D org{coordAt(g, s), coordAt(g, s)};
    db.ckSetPrintOrgVt(&org);
    db.ckGetCZlEnv()->m_dGridOrgX = coordAt(g, s);
    db.ckGetCZlEnv()->m_dGridOrgY = coordAt(g, s);
    db.theZlRef().m_vtBase = {coordAt(g, s), coordAt(g, s)};
    db.theZlRef().m_reg = {{-s, -s}, {s, s}};
    db.ckSetCurrentVt({coordAt(g, s), coordAt(g, s)});
}

TEST(UndoOrigin, MoveUndoRedoAndEarlierStepsInTheirFrame) {
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::mt19937 g(uint32_t(scale * 1000) + 7);
        CZlBase db(1);
        CZlEntGrp* grp = db.thisEntGrpRoot();
        fillMixed(grp, g, 20, scale);
        setSettings(db, g, scale);
        const OrgShot start = orgShot(db);
        // An earlier step: one entity deleted.
        CKIntAr list;
        list.kInc(3);
        ASSERT_EQ(grp->ckCmdDel(&list, 0, nullptr, 0), 1);
        const OrgShot deleted = orgShot(db);
        const double dx = coordAt(g, scale), dy = coordAt(g, scale);
        ASSERT_EQ(_ckCmdChxZlBaseOrgVt(&db, dx, dy), 1) << scale;
        const OrgShot moved = orgShot(db);
        ASSERT_FALSE(sameShot(moved, deleted, scale)) << "the move shifts the drawing";

        USHORT type = 0;
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_TRUE(sameShot(orgShot(db), deleted, scale)) << scale;
        // The delete's record puts the entity back where it was before the move.
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_TRUE(sameShot(orgShot(db), start, scale)) << scale;
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        EXPECT_TRUE(sameShot(orgShot(db), moved, scale)) << scale;
    }
}

TEST(UndoOrigin, DegenerateMoves) {
    CZlBase db(1);
    CZlEntGrp* grp = db.thisEntGrpRoot();
    grp->ckInc(line(1, 1, 1, 1), 1, 0, nullptr); // zero length
    const OrgShot start = orgShot(db);
    // A move by nothing is still one step; a move by a value that is not a number is none.
    ASSERT_EQ(_ckCmdChxZlBaseOrgVt(&db, 0.0, 0.0), 1);
    EXPECT_EQ(db.ckGetCmdCn(), 1);
    EXPECT_EQ(_ckCmdChxZlBaseOrgVt(&db, std::nan(""), 1.0), 0);
    EXPECT_EQ(_ckCmdChxZlBaseOrgVt(&db, 1.0, HUGE_VAL), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 1);
    EXPECT_TRUE(sameShot(orgShot(db), start, 1.0));
    // An empty drawing moves its settings alone.
    CZlBase empty(1);
    ASSERT_EQ(_ckCmdChxZlBaseOrgVt(&empty, -5.0, 2.0), 1);
    EXPECT_EQ(empty.ckGetCurrentVt().x, -5.0);
    USHORT type = 0;
    ASSERT_EQ(empty.ckOnEditUndo(type), 1);
    EXPECT_EQ(empty.ckGetCurrentVt().x, 0.0);
    EXPECT_EQ(empty.ckGetCZlEnv()->m_dGridOrgY, 0.0);
}

} // namespace
