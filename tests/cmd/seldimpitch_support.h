#pragma once
// Shared set-up of the equal-pitch tests: linear and half dimensions added to the fixture's
// drawing, selected through the view or by the database, the dimension modify command made
// for the selection, and the position of a dimension's line.

#include "opselect_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_sel_dim.h"
#include "db/core/env.h"
#include "db/edit/undo/cmd.h"
#include "db/edit/undo/cmd_dim_chain.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/diml.h"
#include "db/text/dims.h"
#include "tests/db/dimchain_support.h"
#include "tests/db/text_entity_support.h"
#include "tests/support/test_env.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace dimpitchtest {

using dimchaintest::styleDim;

// A linear dimension measuring p0-p1 whose base line lies h drawing units to the left of
// p0 -> p1, with the span (paper units) on the far side of the measured points.
inline CZlDiml* makeDiml(CZlEntGrp* grp, const tagDVT2D& p0, const tagDVT2D& p1, double h, double span,
                         int kind = 0) {
    auto* d = new CZlDiml();
    styleDim(*d, kind);
    _CZlDiml& r = d->m_diml;
    r.dimDistance = 1.0;
    r.overshoot = 2.0;
    r.termLengthStart = r.termLengthEnd = 3.0;
    r.leaderTermLength = 3.0;
    r.span = span;
    const double l = std::hypot(p1.x - p0.x, p1.y - p0.y);
    const tagDVT2D n{-(p1.y - p0.y) / l, (p1.x - p0.x) / l};
    tagDVT2D* p = r.pts;
    p[0] = p0;
    p[1] = p1;
    p[2] = {p0.x + n.x * h, p0.y + n.y * h};
    p[3] = {p1.x + n.x * h, p1.y + n.y * h};
    // The line's side: beyond the base line, away from the measured points.
    p[5] = {p[3].x + n.x * h, p[3].y + n.y * h};
    p[11] = {p[2].x + n.x * h, p[2].y + n.y * h};
    d->ckChxEntPnt(grp, nullptr, 0, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

// A half dimension of kind 5 (or 18) mirrored about p0 and measuring p1, its base line
// horizontal through (p0.x, y), the span above it; join byte and layer byte as given.
inline CZlDims* makeDims(CZlEntGrp* grp, const tagDVT2D& p0, const tagDVT2D& p1, double y, double span,
                         int kind, int join, int layer) {
    auto* d = new CZlDims();
    styleDim(*d, kind);
    d->m_dimAttr.m_byChain = BYTE(join);
    d->m_dimAttr.m_byTierNo = BYTE(layer);
    _CZlDims& r = d->m_dims;
    r.dimDistance = 1.0;
    r.overshoot = 2.0;
    r.termLength = 3.0;
    r.shaftLength = 2.0;
    r.span = span;
    r.pts[0] = p0;
    r.pts[1] = p1;
    r.pts[2] = {p0.x, y};
    r.pts[3] = {p0.x + 1.0, y};
    r.pts[7] = {p0.x, y + 1e3};
    d->ckChxEntPnt(grp, nullptr, 1, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

// Signed distance of the dimension line from the first measured point along the left normal
// of the measured points.
inline double lineOffset(CZlEnt* e) {
    auto* d = dynamic_cast<CZlDiml*>(e);
    if (!d) return NAN;
    const tagDVT2D* p = d->m_diml.pts;
    const double l = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    return ((p[4].x - p[0].x) * -(p[1].y - p[0].y) + (p[4].y - p[0].y) * (p[1].x - p[0].x)) / l;
}

// Per dimension: type, kind, the first two points, the line ends and the span.
inline std::string dimShot(CZlEntGrp* g) {
    std::string s;
    char buf[256];
    for (int i = 0; i < g->ckGetEntCn(); ++i) {
        auto* d = dynamic_cast<CZlDim*>(g->ckGetEntAt(i));
        if (!d) continue;
        int n = 0;
        const tagDVT2D* p = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
        std::snprintf(buf, sizeof buf, "[%d] %d/%d (%.9g %.9g)-(%.9g %.9g) P4 (%.9g %.9g) span %.9g\n", i,
                      d->ckType(), d->m_dimAttr.m_byKind, p[0].x, p[0].y, p[1].x, p[1].y, p[4].x, p[4].y,
                      d->ckGetDimSpan());
        s += buf;
    }
    return s;
}

// Makes the n-th creation of a span-change record fail (as a scratch file that cannot take it
// would); the maker of the code comes back when the object goes.
class FailNthSpanRecord {
public:
    explicit FailNthSpanRecord(int n) {
        s_fail = n;
        s_calls = 0;
        s_real = _ckSwapCmdMakerForTests(CKCmdDimSpanEx::kType, make);
    }
    ~FailNthSpanRecord() { _ckSwapCmdMakerForTests(CKCmdDimSpanEx::kType, s_real); }
    FailNthSpanRecord(const FailNthSpanRecord&) = delete;
    FailNthSpanRecord& operator=(const FailNthSpanRecord&) = delete;
    static int calls() { return s_calls; }

private:
    static CKCmd* make(CKCmdTree* tree, USHORT type) {
        if (++s_calls == s_fail) return nullptr;
        return s_real ? s_real(tree, type) : nullptr;
    }
    static inline CKCmdMaker s_real = nullptr;
    static inline int s_fail = 0;
    static inline int s_calls = 0;
};

class PitchTest : public seltest::SelectTest {
protected:
    int add(CZlEnt* e) {
        group()->ckInc(e, 1, 0, nullptr);
        return entityCount() - 1;
    }
    int addDiml(const tagDVT2D& p0, const tagDVT2D& p1, double h, double span, int kind = 0) {
        return add(makeDiml(group(), p0, p1, h, span, kind));
    }
    // The dimension modify command for the current selection: the one the document made, or
    // one started on it.
    CKOpSelDim* modifyCommand() {
        if (auto* op = dynamic_cast<CKOpSelDim*>(current())) return op;
        auto* op = new CKOpSelDim(0);
        startOperate(op, ID_SELECT);
        return dynamic_cast<CKOpSelDim*>(current());
    }
    // Everything selected by the database, then the command.
    CKOpSelDim* selectAllDims() {
        if (!sel()) startSelect();
        selectAll();
        doc->OnChxSelOperate();
        spin(0);
        return modifyCommand();
    }
    // A window from a to b drawn in the view, then the command.
    CKOpSelDim* selectByWindow(const tagDVT2D& a, const tagDVT2D& b) {
        if (!sel()) startSelect();
        dragTo(a, b, 6);
        spin(20);
        return modifyCommand();
    }
    // Nothing selected, the plain select command running and the drawing emptied.
    void clearDrawing() {
        if (!sel()) startSelect();
        doc->ckClearSel(0, 2, 0);
        doc->OnChxSelOperate();
        spin(0);
        group()->_ckRemove(0, entityCount(), 1);
    }
    double offsetOf(int i) const { return lineOffset(entity(i)); }
    double spanOf(int i) const {
        auto* d = dynamic_cast<CZlDim*>(entity(i));
        return d ? d->ckGetDimSpan() : NAN;
    }
    int redoSteps() const { return base()->thisCmdTree()->ckGetRedoCn(); }
    bool modified() const { return doc->IsModified() != 0; }
};

} // namespace dimpitchtest
