#pragma once
// Small concrete entity and piece classes for the object-model tests: a figure holding one
// point (and a few knots), and a straight piece.

#include "db/core/ent_fig.h"
#include "db/core/ent_grp.h"
#include "db/core/sub_ent.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"

#include <cmath>
#include <vector>

namespace tvtest {

inline void rotatePt(tagDVT2D& p, const tagDVT2D& c, double s, double co) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    p = {c.x + dx * co - dy * s, c.y + dx * s + dy * co};
}

// A figure entity at one point, with optional knots; hit-free, extent = its point and knots.
class PtEnt : public CZlEntFig {
public:
    int ckType() override { return 1001; }
    CKObjZil* ckDup(CZlEntGrp*) override {
        auto* c = new PtEnt(*this);
        _ckDupPropParam(c, OPT_PROP);
        return c;
    }
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) override {
        m_reg = CKDReg2D(m_pt);
        for (const tagDVT2D& k : m_knots) m_reg.kExpand(k);
        _coValidate();
        if (reg) *reg = m_reg;
    }
    int ckGetReg2D(CKDReg2D* reg) override {
        if (reg) *reg = m_reg;
        return 1;
    }
    void ckMove(double dx, double dy) override {
        m_pt.x += dx;
        m_pt.y += dy;
    }
    void ckScale(const tagDVT2D* b, double f, CZlEntGrp*) override {
        m_pt = {b->x + f * (m_pt.x - b->x), b->y + f * (m_pt.y - b->y)};
    }
    void ckRotate(const tagDVT2D* b, double s, double c, CZlEntGrp*) override { rotatePt(m_pt, *b, s, c); }
    void _ckMirror(double y) override { m_pt.y = 2 * y - m_pt.y; }
    tagDVT2D* ckGetKnotVt(int* n) override {
        *n = int(m_knots.size());
        return m_knots.empty() ? nullptr : m_knots.data();
    }
    tagDVT2D* ckGetMovKnots(int* n) override { return ckGetKnotVt(n); }
    int ckChxKnotVt(int i, tagDVT2D* p, CZlEntGrp*) override {
        m_knots.at(size_t(i)) = *p;
        return 1;
    }
    int ckGetFeatureVts(tagDVT2D* out) override {
        if (out)
            for (size_t i = 0; i < m_knots.size(); ++i) out[i] = m_knots[i];
        return int(m_knots.size());
    }
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) override {
        if (kinds) *kinds = nullptr;
        if (m) *m = 0;
        *n = int(m_knots.size());
        return m_knots.empty() ? nullptr : m_knots.data();
    }
    // The entity stands for the x axis: the foot of a point is (x, 0), the tangent (1, 0).
    int ckGetNearPrjVt(const tagDVT2D* p, tagDVT2D* out) override {
        *out = {p->x, 0};
        return 1;
    }
    int ckGetTangentDir(const tagDVT2D*, tagDVT2D* dir) override {
        *dir = {1, 0};
        return 1;
    }

    tagDVT2D m_pt{0, 0};
    std::vector<tagDVT2D> m_knots;
    CKDReg2D m_reg{0, 0, 0, 0};
};

// A straight piece from a to b: copies itself, rotates, and crosses scan lines.
class LinePiece : public CZlSubEnt {
public:
    LinePiece(tagDVT2D a, tagDVT2D b) : m_a(a), m_b(b) {}
    int ckType() override { return 257; }
    void ckWrite(plat::CFile*) override {}
    int ckRead(plat::CFile*) override { return 0; }
    CKObjZil* ckDup(CZlEntGrp*) override { return new LinePiece(*this); }
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) override {
        if (reg) CKDReg2D::kGetReg2D(m_a, m_b, reg);
    }
    void ckRotate(const tagDVT2D* c, double s, double co, CZlEntGrp*) override {
        rotatePt(m_a, *c, s, co);
        rotatePt(m_b, *c, s, co);
    }
    int ckCalCrossVt(double y, CKVt2DMNAr& out) override {
        if ((y - m_a.y) * (y - m_b.y) > 0 || m_a.y == m_b.y) return 0;
        const double t = (y - m_a.y) / (m_b.y - m_a.y);
        const tagDVT2DMN r{m_a.x + t * (m_b.x - m_a.x), y, 0, m_b.y > m_a.y ? 1 : -1};
        out.ckSortInc(1, &r);
        return 1;
    }

    tagDVT2D m_a, m_b;
};

// An entity group standing in where an operation needs one.
class GrpStub : public CZlEntGrp {
public:
    int ckType() override { return 200; }
    void ckWrite(plat::CFile*) override {}
    int ckRead(plat::CFile*) override { return 0; }
};

} // namespace tvtest
