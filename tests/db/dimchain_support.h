#pragma once
// Shared set-up of the dimension chain tests: a drawing with undo, makers of linear, half and
// ordinate dimensions laid along x, and a printable shot of the chain state of a group.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/edit/undo/cmd_io.h"
#include "db/geom/mvar.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dims.h"
#include "platform/file.h"
#include "tests/db/text_entity_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace dimchaintest {

inline void styleDim(CZlDim& d, int kind) {
    d.m_dimAttr.m_byKind = BYTE(kind);
    d.m_dimAttr.m_byTierNo = 1;
    d.m_dimAttr.m_byTermStart = d.m_dimAttr.m_byTermEnd = 1;
    d.m_strAttr.m_font = texttest::strokeFont(3.5, 3.5, 0.0, 1.0, 4);
    d.m_wLayer = 1;
    d.m_mcColor1.setIndex(1);
    d.m_mcColor2.setIndex(1);
    d.m_byPen1 = d.m_byPen2 = 1;
}

// A linear dimension of kind measuring (a, 0)-(b, 0) with its base line at height y and the
// dimension line span above it; join byte and layer as given.
inline CZlDiml* makeChainDiml(CZlEntGrp* grp, double a, double b, double y, int kind, int join, int layer,
                              double span = 0.0) {
    auto* d = new CZlDiml();
    styleDim(*d, kind);
    d->m_dimAttr.m_byChain = BYTE(join);
    d->m_dimAttr.m_byTierNo = BYTE(layer);
    _CZlDiml& r = d->m_diml;
    r.dimDistance = 1.0;
    r.overshoot = 2.0;
    r.termLengthStart = r.termLengthEnd = 3.0;
    r.leaderTermLength = 3.0;
    r.span = span;
    tagDVT2D* p = r.pts;
    p[0] = {a, 0.0};
    p[1] = {b, 0.0};
    p[2] = {a, y};
    p[3] = {b, y};
    p[5] = {b, y};
    p[11] = {a, y};
    d->ckChxEntPnt(grp, nullptr, 0, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

// An ordinate dimension of (x, -5) from the origin (0, 0) with its base line at y = 0 and a
// vertical extension line (a leader along +y); shift line of the given length and offset.
inline CZlDimo* makeChainDimo(CZlEntGrp* grp, double x, double shiftL = 1.0, double shiftH = 0.0) {
    auto* d = new CZlDimo();
    styleDim(*d, 7);
    d->m_dimAttr.m_byTermStart = 0;
    d->m_strAttr.m_font.m_vtDir = {0.0, 1.0};
    _CZlDimo& r = d->m_dimo;
    r.dimDistance = 1.0;
    r.overshoot = 2.0;
    r.shiftLength = shiftL;
    r.shiftHeight = shiftH;
    tagDVT2D* p = r.pts;
    p[0] = {0.0, 0.0};
    p[1] = {x, -5.0};
    p[2] = {0.0, 0.0};
    p[3] = {x, 0.0};
    p[7] = {0.0, 10.0};
    d->ckChxEntPnt(grp, nullptr, 1, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

// Per entity: type, and for dimensions kind, join byte, layer, the first two points, the
// span, the switches and the ordinate shift values.
inline std::string chainShot(CZlEntGrp& g) {
    std::string s;
    char buf[256];
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        CZlEnt* e = g.ckGetEntAt(i);
        auto* d = dynamic_cast<CZlDim*>(e);
        if (!d) {
            std::snprintf(buf, sizeof buf, "[%d] type %d\n", i, e->ckType());
        } else {
            int n = 0;
            const tagDVT2D* p = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
            std::snprintf(buf, sizeof buf, "[%d] type %d kind %d join %d layer %d (%.9g %.9g)-(%.9g %.9g) span %.9g sw %d sel %d",
                          i, e->ckType(), d->m_dimAttr.m_byKind, d->m_dimAttr.m_byChain, d->m_dimAttr.m_byTierNo,
                          p[0].x, p[0].y, p[1].x, p[1].y, d->ckGetDimSpan(), d->m_dimAttr.m_byFlags,
                          e->ckIsSelected() ? 1 : 0);
            s += buf;
            if (auto* o = dynamic_cast<CZlDimo*>(d)) {
                std::snprintf(buf, sizeof buf, " shifts %.9g %.9g %.9g", o->m_dimo.shiftLength, o->m_dimo.shiftHeight,
                              o->m_dimo.overshoot);
                s += buf;
            }
            std::snprintf(buf, sizeof buf, "\n");
        }
        s += buf;
    }
    return s;
}

// Whether the undo scratch file can hold a linear dimension (its entity record is written).
inline bool dimRecordsWritten() {
    CZlDiml d;
    plat::CMemFile f;
    try {
        zlundo::writeEntImage(&f, &d);
    } catch (const plat::CFileException&) {
        return false;
    }
    return true;
}

// A drawing with undo; standard text mode 0, text offset 1.
class ChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        env()->kSetEnvDimMode_sstd(0);
        env()->kSetEnvDimMode_srun(0);
        env()->m_dDimTxtOff = 1.0;
    }
    CZlEnv* env() { return base.ckGetCZlEnv(); }
    CZlEntGrp* root() { return base.thisEntGrpRoot(); }
    CZlDiml* add(double a, double b, double y = 10.0, int kind = 0, int join = 0, int layer = 1, double span = 0.0) {
        CZlDiml* d = makeChainDiml(root(), a, b, y, kind, join, layer, span);
        root()->ckInc(d, 1, 0, nullptr);
        return d;
    }
    CZlDim* dimAt(int i) { return dynamic_cast<CZlDim*>(root()->ckGetEntAt(i)); }
    double valueAt(int i) { return dimAt(i)->ckGetDimnAutoValue(0); }
    int undo() {
        USHORT t = 0;
        return base.ckOnEditUndo(t);
    }
    int redo() {
        USHORT t = 0;
        return base.ckOnEditRedo(t);
    }

    CZlBase base;
};

} // namespace dimchaintest
