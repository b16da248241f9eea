/*
 * Makes entities with uniform attributes and runs selection calls on a drawing that lives for one
 * test. The makers return raw pointers from new, and add puts them into the root group and gives
 * back the index that at, sel and both selection lists work with. SetUp has to install the drawing
 * as pick state before a pick or hit test; a test may call _kPreSelect again for another
 * tolerance.
 */
#pragma once
// Shared set-up of the selection tests: a drawing with entity makers and the pick state
// installed on it.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/geom/mvar.h"
#include "db/select/pick_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace seltest {

inline _CZlEntAttr attr(int colour = 1, int layer = 1) {
    _CZlEntAttr a;
    a.m_mcColor1.setIndex(colour);
    a.m_mcColor2.setIndex(colour);
    a.m_wLayer = WORD(layer);
    a.m_byLType = 1;
    a.m_byPen1 = 1;
    a.m_byPen2 = 1;
    return a;
}

inline CZlLine* line(tagDVT2D a, tagDVT2D b) { return new CZlLine(attr(), a, b); }

inline CZlCirc* circle(tagDVT2D c, double r) {
    auto* e = new CZlCirc(c, r);
    // Assigns the attribute base part alone, so the centre and radius set by the constructor stay.
    static_cast<_CZlEntAttr&>(*e) = attr();
    return e;
}

inline CZlArc* arc(tagDVT2D c, double r, double a0, double a1) {
    auto* e = new CZlArc();
    static_cast<_CZlEntAttr&>(*e) = attr();
    // Centre, start and end point, angles in radians: centre (50, 0), r 15, angles 0 and 3.0 give
    // (65, 0) and about (35.15, 2.12).
    e->vt[0] = c;
    e->vt[1] = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    e->vt[2] = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    e->r = r;
    e->dir = 1;
    return e;
}

inline CZlOval* oval(tagDVT2D c, double a, double b, double ang) {
    auto* e = new CZlOval(c, a, b, ang);
    static_cast<_CZlEntAttr&>(*e) = attr();
    return e;
}

// Elliptic arc between the eccentric angles t0 and t1, counter-clockwise.
inline CZlEarc* earc(tagDVT2D c, double a, double b, double ang, double t0, double t1) {
    auto* e = new CZlEarc();
    static_cast<_CZlEntAttr&>(*e) = attr();
    e->vt[0] = c;
    e->a = a;
    e->b = b;
    e->angle = ang;
    e->dir = 1;
    const double co = std::cos(ang), s = std::sin(ang);
    for (int k = 0; k < 2; ++k) {
        const double t = k == 0 ? t0 : t1;
        const double x = a * std::cos(t), y = b * std::sin(t);
        // Turns the point by ang about the centre, then shifts it: a = 2, t = 0, ang = pi/2 lands
        // at (c.x, c.y + 2).
        e->vt[1 + k] = {c.x + x * co - y * s, c.y + x * s + y * co};
    }
    return e;
}

inline CZlPoint* point(tagDVT2D p) {
    auto* e = new CZlPoint(p, 1);
    static_cast<_CZlEntAttr&>(*e) = attr();
    return e;
}

// Hit test of an entity: hit, squared distance, part.
struct Hit {
    int hit = 0;
    // No squared distance is negative, so -1 shows that ckSelect wrote none.
    double d2 = -1.0;
    int part = -7;
};

inline Hit hitOf(CZlEnt* e, tagDVT2D p) {
    Hit h;
    h.hit = e->ckSelect(&p, &h.part, &h.d2);
    return h;
}

// A drawing whose edited group is the root, with the pick state installed on it.
class SelDb : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        _kPreSelect(&base, 1.0, nullptr);
    }
    // Runs before the fixture's members are destroyed, so the pick state is reset while base still
    // exists.
    void TearDown() override { _kPreSelect(nullptr, 0.0, nullptr); }
    CZlEntGrp* grp() { return base.thisEntGrpRoot(); }
    int add(CZlEnt* e) { return grp()->ckInc(e, 1, 0, nullptr); }
    CZlEnt* at(int i) { return grp()->ckGetEntAt(i); }
    bool sel(int i) { return at(i)->ckIsSelected() != 0; }
    // Selected indexes in selection-list order.
    std::vector<int> selList() {
        // Picks of 2, 0, 1 give {2, 0, 1} here but {0, 1, 2} from selFlags.
        std::vector<int> v;
        for (int k = 0; k < grp()->ckGetSelCn(); ++k) v.push_back(grp()->ckGetSelAt(k));
        return v;
    }
    // Selected indexes by the flags, ascending.
    std::vector<int> selFlags() {
        std::vector<int> v;
        for (int i = 0; i < grp()->ckGetEntCn(); ++i)
            if (sel(i)) v.push_back(i);
        return v;
    }
    // Successive picks add up, since nothing is cleared first. The entity and index found are
    // dropped; tests read the outcome from the lists.
    int pick(tagDVT2D p, int deselect = 0, int toggle = 1, int backup = 1, int clineMode = 0) {
        CZlEnt* e = nullptr;
        int idx = -1;
        return grp()->ckSelectObj(deselect, &p, nullptr, &e, &idx, 0, toggle, clineMode, 0, backup, nullptr, nullptr);
    }

    CZlBase base{1};
};

} // namespace seltest
