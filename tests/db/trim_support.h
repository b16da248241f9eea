#pragma once
// Helpers of the trimming and clipping tests: entities in a drawing, outlines and masks.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/sub_grp.h"
#include "db/special/block.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace trimtest {

constexpr double kPi = std::numbers::pi;

inline tagDVT2D P(double x, double y) {
    return {x, y};
}

inline bool near(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol;
}

inline CZlLine* newLine(tagDVT2D a, tagDVT2D b) {
    auto* l = new CZlLine();
    l->vs() = a;
    l->ve() = b;
    l->m_wLayer = 1;
    return l;
}

inline CZlArc* newArc(tagDVT2D c, double r, double a0, double a1, int dir) {
    auto* a = new CZlArc();
    a->vc() = c;
    a->vs() = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    a->ve() = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    a->r = r;
    a->dir = dir;
    a->m_wLayer = 1;
    return a;
}

inline CZlCirc* newCirc(tagDVT2D c, double r) {
    auto* e = new CZlCirc(c, r);
    e->m_wLayer = 1;
    return e;
}

// Adds the entity to the group without undo; its index.
inline int add(CZlEntGrp* g, CZlEnt* e) {
    g->ckInc(e, 1, 0, nullptr);
    return g->ckGetEntCn() - 1;
}

// A closed square outline of four lines, counter-clockwise, as one chain.
struct Square {
    Square(double x0, double y0, double x1, double y1) : curve(CKDReg2D(x0, y0, x1, y1)) {}
    CZlSubGrp curve;
    int32_t counts[1] = {4};
    CKDReg2D reg() {
        CKDReg2D r;
        curve.ckCalReg2D(&r);
        return r;
    }
};

// A mask block over the box: a member line along its diagonal gives the block its box, the
// border is the box's rectangle unless outline pieces are given.
inline int addMask(CZlEntGrp* g, const CKDReg2D& box, CZlSubGrp* outline = nullptr) {
    auto* b = new CZlBlock(g);
    b->m_dwMode |= 0x2000;
    b->m_wLayer = 1;
    b->thisGrp()->ckInc(newLine(box.vmin, box.vmax), 1, 0, nullptr);
    CZlSubGrp rect(box);
    b->m_border.theSubGrp().coAppendMv(outline ? *outline : rect);
    b->m_border.m_reg = box;
    const int i = add(g, b);
    g->coInvalidateTrim(3);
    return i;
}

} // namespace trimtest
