// The undoable delete of dimensions: chains are repaired and recorded, protected ordinate
// origins lose their origin flags through a dimension attribute change recorded under the
// delete (or under a parent step of its own), and undo, redo, undo give back the drawing
// exactly.

#include "tests/db/dimchain_support.h"
#include "tests/db/undo_support.h"

#include "db/edit/undo/cmd_tree.h"
#include "db/text/dimz.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A coordinate dimension of the kind from the origin (0, 0) to (x, 5); both origin flags set.
CZlDimz* dimDelCoord(CZlEntGrp* g, int kind, double x) {
    auto* d = new CZlDimz();
    dimchaintest::styleDim(*d, kind);
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(1);
    d->m_pts[0] = {0.0, 0.0};
    d->m_pts[1] = {x, 5.0};
    d->m_pts[2] = {x, 15.0};
    d->m_pts[3] = {x, 15.0};
    d->ckCalReg2D(nullptr, g);
    g->ckInc(d, 1, 0, nullptr);
    return d;
}

std::vector<std::pair<int, int>> dimDelKnots(CZlBase& db) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < db.ckGetCmdCn(); ++i) {
        const CKCmdKnot& k = db.thisCmdTree()->ckGetKnot(i);
        out.push_back({k.ckGetType(), k.ckIsChildCmd()});
    }
    return out;
}

// A drawing with undo: 0 line; 1-3 a chain (2 1 1); 4 line; 5 an ordinate origin with its
// dimensions 6 and 7.
struct DimDelDrawing {
    DimDelDrawing() {
        _CKMVar::_ckInitConsts();
        CZlEnv* env = base.ckGetCZlEnv();
        env->kSetEnvDimMode_sstd(0);
        env->kSetEnvDimMode_srun(0);
        env->m_dDimTxtOff = 1.0;
        CZlEntGrp* g = root();
        g->ckInc(tvtest::line(-5, -5, -4, -4), 1, 0, nullptr);
        const int joins[] = {2, 1, 1};
        const double xs[] = {0, 10, 25, 40};
        for (int k = 0; k < 3; ++k)
            g->ckInc(dimchaintest::makeChainDiml(g, xs[k], xs[k + 1], 10.0, 0, joins[k], 1), 1, 0, nullptr);
        g->ckInc(tvtest::line(50, 0, 60, 0), 1, 0, nullptr);
        dimDelCoord(g, 24, 0.0);
        dimDelCoord(g, 25, 20.0);
        dimDelCoord(g, 25, 35.0);
    }
    CZlEntGrp* root() { return base.thisEntGrpRoot(); }
    bool undo() {
        USHORT t = 0;
        return base.ckOnEditUndo(t) != 0;
    }
    bool redo() {
        USHORT t = 0;
        return base.ckOnEditRedo(t) != 0;
    }
    CZlBase base;
};

} // namespace

// Each delete is recorded with the steps the table gives; the protected origin keeps its
// place and loses both origin flags; undo, redo, undo give back every entity record.
TEST(DimDelete, ChainsAndProtectedOriginsComeBackExactly) {
    if (!dimchaintest::dimRecordsWritten()) GTEST_SKIP() << "no dimension records";
    using Knots = std::vector<std::pair<int, int>>;
    const struct {
        const char* name;
        std::vector<int> list;
        int child;
        int count;  // entities left
        int origin; // index of the protected origin after the delete, -1 none
        Knots knots;
        const char* joins; // join bytes of the chain left
    } rows[] = {
        {"chain head, a line and the origin", {1, 4, 5}, 0, 6, 3, {{21, 0}, {67, 1}}, "2 1"},
        {"the origin alone", {5}, 0, 8, 5, {{74, 0}, {67, 1}}, "2 1 1"},
        {"the origin alone as a child", {5}, 1, 8, 5, {{74, 0}, {67, 1}}, "2 1 1"},
        {"chain middle and the origin with its dimensions", {2, 5, 6, 7}, 0, 4, -1, {{21, 0}}, "0 0"},
        {"the whole chain", {1, 2, 3}, 0, 5, -1, {{21, 0}}, ""},
        {"chain end and the origin with one of two", {3, 5, 6}, 0, 6, 4, {{21, 0}, {67, 1}}, "2 1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        DimDelDrawing dr;
        CZlBase& base = dr.base;
        auto root = [&] { return dr.root(); };
        auto undo = [&] { return dr.undo(); };
        auto redo = [&] { return dr.redo(); };
        if (r.child) {
            ASSERT_TRUE(root()->ckCmdParent(74));
        }
        const tvtest::GroupState before = tvtest::stateOf(root());
        for (int i : r.list) root()->ckGetEntAt(i)->_ckSelOn();
        root()->ckReBuildGrpCnAr(1);
        CKIntAr list;
        for (int i : r.list) list.kInc(i);
        CKDReg2D region;
        region.kPreReg();
        ASSERT_EQ(root()->ckCmdDel(&list, 0, &region, r.child), 1);
        ASSERT_EQ(root()->ckGetEntCn(), r.count);
        EXPECT_EQ(dimDelKnots(base), r.knots);
        EXPECT_EQ(root()->ckGetSelCn(), 0);
        EXPECT_EQ(tvtest::consistencyFault(root()), "");
        if (r.origin >= 0) {
            auto* o = dynamic_cast<CZlDimz*>(root()->ckGetEntAt(r.origin));
            ASSERT_TRUE(o);
            EXPECT_EQ(o->m_dimAttr.m_byKind, 24);
            EXPECT_EQ(o->m_dimAttr.kmDimA_sw1(), 0);
            EXPECT_EQ(o->m_dimAttr.kmDimA_sw2(), 0);
            CKDReg2D own;
            ASSERT_TRUE(root()->ckGetReg2D(r.origin, r.origin, &own));
            EXPECT_TRUE(region.kIsInSide(&own, 1e-9)) << "the region holds the changed origin";
        }
        std::string joins;
        for (int i = 0; i < root()->ckGetEntCn(); ++i)
            if (auto* d = dynamic_cast<CZlDiml*>(root()->ckGetEntAt(i)))
                joins += (joins.empty() ? "" : " ") + std::to_string(d->m_dimAttr.m_byChain);
        EXPECT_EQ(joins, r.joins);
        const tvtest::GroupState after = tvtest::stateOf(root());
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(undo());
            EXPECT_TRUE(tvtest::stateOf(root()) == before)
                << round << ": " << tvtest::firstDifference(tvtest::stateOf(root()), before);
            EXPECT_EQ(tvtest::consistencyFault(root()), "");
            if (round == 1) break;
            ASSERT_TRUE(redo());
            EXPECT_TRUE(tvtest::stateOf(root()) == after) << tvtest::firstDifference(tvtest::stateOf(root()), after);
        }
    }
}
