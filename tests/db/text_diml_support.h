#pragma once
// Shared set-up of the linear dimension tests: a drawing with a root group and a maker of
// linear dimensions from their measured points and the position of the dimension line.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/text/diml.h"
#include "tests/db/text_entity_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dimltest {

// A linear dimension of the kind measuring a, b with its line through at: gap 1, overshoot
// 2, arrows of length 3 at both ends, both extension lines, stroke font 3.5 high.
// The base line runs along dir, by default along a-b.
inline CZlDiml* makeDiml(CZlEntGrp* grp, const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& at, int kind = 0,
                         double span = 0.0, const tagDVT2D* dir = nullptr) {
    auto* d = new CZlDiml();
    d->m_dimAttr.m_byKind = BYTE(kind);
    d->m_dimAttr.m_byTierNo = 1;
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(1);
    d->m_dimAttr.m_byTermStart = 1;
    d->m_dimAttr.m_byTermEnd = 1;
    d->m_strAttr.m_font = texttest::strokeFont(3.5, 3.5, 0.0, 1.0, 4);
    d->m_wLayer = 1;
    d->m_mcColor1.setIndex(1);
    d->m_mcColor2.setIndex(1);
    d->m_byPen1 = d->m_byPen2 = 1;
    _CZlDiml& r = d->m_diml;
    r.dimDistance = 1.0;
    r.overshoot = 2.0;
    r.termLengthStart = r.termLengthEnd = 3.0;
    r.leaderTermLength = 3.0;
    r.span = span;
    tagDVT2D* p = r.pts;
    p[0] = a;
    p[1] = b;
    const tagDVT2D along = dir ? *dir : tagDVT2D{b.x - a.x, b.y - a.y};
    p[2] = at;
    p[3] = {at.x + along.x, at.y + along.y};
    p[5] = at;
    p[11] = at;
    d->ckChxEntPnt(grp, nullptr, 0, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

inline bool near(const tagDVT2D& p, const tagDVT2D& q, double tol = 1e-9) {
    return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

// A drawing with a root group; standard text mode 0, run mode 0, text offset 1.
class DimlTest : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        env()->kSetEnvDimMode_sstd(0);
        env()->kSetEnvDimMode_srun(0);
        env()->m_dDimTxtOff = 1.0;
    }
    CZlEnv* env() { return base.ckGetCZlEnv(); }
    CZlEntGrp* root() { return base.thisEntGrpRoot(); }

    CZlBase base{1};
};

} // namespace dimltest
