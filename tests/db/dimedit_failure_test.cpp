// Scratch-file failures of the dimension records: a step that cannot be written changes no
// dimension; a replay whose reads fail forgets the history and leaves the dimensions as they
// were.

#include "tests/db/attrchg_support.h"
#include "tests/db/dimedit_support.h"

#include "db/text/dim_attr.h"
#include "db/text/dimz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dimedittest;
using namespace Qt::StringLiterals;

// Linear dimensions 0-2 (the second measured leftwards) and a coordinate dimension 3.
void fillDimsFail(CZlBase& db) {
    // Insertion order gives the indices by which the edits below pick their dimensions, so one
    // added in between would shift their targets.
    CZlEntGrp& g = *db.thisEntGrpRoot();
    addDiml(g, 25.0, u"L=25"_s);
    addDiml(g, 30.0, u"30"_s, 0, false, true, 40.0);
    addDiml(g, 12.5, u"typed"_s, 1, true, false, 80.0);
    auto* z = new CZlDimz();
    z->m_dimAttr.m_byKind = 25;
    // m_pts[0] stays at {0, 0}, the old origin that the origin edit looks for.
    z->m_pts[1] = {10.0, 20.0};
    z->m_strAttr.m_str = u"X"_s;
    z->m_yText = u"Y"_s;
    g.ckInc(z, 1, 0, nullptr);
}

// Writes one line of text per dimension. std::to_string gives doubles six decimals, so a smaller
// difference does not show.
std::string dimShotFail(CZlEntGrp& g) {
    std::string out;
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        // dimAt gives null for an entity that is no dimension, so the drawing may hold nothing
        // else.
        CZlDim* d = dimAt(g, i);
        out += d->m_strAttr.m_str.toStdString() + "|" + std::to_string(d->m_dimAttr.m_byFlags) + "|" +
               std::to_string(d->m_dimAttr.m_byTermStart) + "|" + std::to_string(d->m_dimAttr.m_byTermEnd) + "|" +
               std::to_string(d->m_dimAttr.m_byDecimals) + "|" + d->m_szScale + "|" +
               std::to_string(d->ckGetDimBreak()) + "|" + std::to_string(d->ckGetDimSpan());
        // The origin edit moves x from 0 to 4, so x is enough to show it.
        if (auto* z = dynamic_cast<CZlDimz*>(d))
            out += "|" + z->m_yText.toStdString() + "|" + std::to_string(z->m_pts[0].x);
        out += "\n";
    }
    return out;
}

// An empty result means equal; otherwise both shots are returned with "--" between them.
std::string differFail(const std::string& a, const std::string& b) { return a == b ? std::string() : a + "--\n" + b; }

std::vector<std::pair<const char*, std::function<int(CZlEntGrp&)>>> dimEditsFail() {
    // Static, because the lambdas use the arrays without capturing them and run after this
    // function has returned.
    static const int three[] = {0, 1, 2};
    static const int all[] = {0, 1, 2, 3};
    // A count of 2 leaves out dimension 2, whose text is fixed. The scale 1/2 turns "L=25" into
    // "L=50".
    return {
        {"value text", [](CZlEntGrp& g) { return g.ckCmdChxCZlDimStr(4, all, u"31"_s, 1, 0, nullptr); }},
        {"break", [](CZlEntGrp& g) { return g._ckCmdChxCZlDimBreak(2, three, 5.0, 1, 0); }},
        {"scale", [](CZlEntGrp& g) { return g._ckCmdChxCZlDimScale(2, three, "1/2", 1, 0); }},
        {"attributes",
         [](CZlEntGrp& g) {
             CZlDimExAttr a;
             dimAt(g, 0)->ckGetCZlDimExAttr(g.thisDbBase(), &a);
             a.m_byTermStart = 4;
             a.m_byDecimals = 2;
             a.m_dSpacingDelta = 5.0;
             _CZlDimExMap m;
             // Cleared first, so that only the entries set below select a change.
             std::memset(m.m_by, 0, sizeof m.m_by);
             // Entry 2 goes with the spacing shift, 13 with the start terminal, 23 with the
             // decimals. The leftward dimension 1 takes the terminal at its end side.
             m.m_by[2] = m.m_by[13] = m.m_by[23] = 1;
             return g._ckCmdChxCZlDimAttr(3, three, a, m, 1, 0);
         }},
        {"terminals", [](CZlEntGrp& g) { return g._ckCmdChxDimTermReverse(3, three, 1, 0); }},
        {"line",
         [](CZlEntGrp& g) {
             const tagDVT2D p = dynamic_cast<CZlDiml*>(g.ckGetEntAt(0))->m_diml.pts[4];
             // The count stays 1, since a move of two dimensions records no step.
             return g._ckCmdMoveDimLine(1, three, p, {p.x, p.y + 3.0}, 1, 0, 0);
         }},
        {"origin",
         [](CZlEntGrp& g) {
             CKIntAr l;
             l.kInc(3);
             return g.ckCmdChxDimzOrg(l, {0.0, 0.0}, {4.0, 4.0}, nullptr, 0);
         }},
    };
}

TEST(DimEditFailure, FailedWritesChangeNothing) {
    for (const auto& [what, edit] : dimEditsFail()) {
        SCOPED_TRACE(what);
        tvtest::expectFailedWritesKeep(&fillDimsFail, edit, {0, 4, 12}, &dimShotFail, &differFail);
    }
}

TEST(DimEditFailure, FailedReplaysKeepTheDimensions) {
    for (const auto& [what, edit] : dimEditsFail()) {
        SCOPED_TRACE(what);
        // Each edit is run with both values on a newly filled drawing.
        for (bool atRedo : {false, true})
            tvtest::expectFailedReplayKeeps(&fillDimsFail, edit, atRedo, &dimShotFail, &differFail);
    }
}

} // namespace
