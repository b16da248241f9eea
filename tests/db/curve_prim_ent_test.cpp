// The five primitive curve entities side by side through the entity interface: what sets each
// kind apart (closed or open, cached extent, knots, check point, arcs), duplicates and clones,
// and a zeroed geometry record on construction.

#include "tests/db/curve_support.h"

#include "db/core/earc.h"
#include "db/core/num_util.h"
#include "db/core/oval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

using curvetest::kPi;
using curvetest::near;
using curvetest::P;

namespace {

struct RegCentGuard {
    explicit RegCentGuard(int on) : old(_oSetRegCent(on)) {}
    ~RegCentGuard() { _oSetRegCent(old); }
    int old;
};

struct KindCase {
    const char* name;
    std::function<std::unique_ptr<CZlEnt>()> make;
    int type;
    bool closed;
    bool cached;
    double deltaT;
    int middle;      // count of ckGetMiddleVts
    bool toArc;      // ckIsToArcAble
    tagDVT2D chk;    // coGetChkPoint
    tagDVT2D any;    // _ckGetAnyVt
    tagDVT2D centre; // outside the extent for the open kinds with a centre
};

std::vector<KindCase> kinds() {
    const double s = std::sqrt(0.5);
    return {
        {"line",
         [] { return std::make_unique<CZlLine>(_CZlEntAttr{}, P(0, 0), P(4, 2)); }, 1, false, false, 1.0, 1,
         false, P(2, 1), P(0, 0), P(2, 1)},
        {"circle", [] { return std::make_unique<CZlCirc>(P(1, 2), 3); }, 3, true, false, 2 * kPi, 4, false,
         P(1, 2), P(4, 2), P(1, 2)},
        {"arc",
         [] {
             auto a = std::make_unique<CZlArc>();
             curvetest::setArc(*a, P(10, 0), 2, kPi / 6, kPi / 3, 1);
             return a;
         },
         4, false, true, 2 * kPi, 1, false, P(10 + 2 * s, 2 * s), P(10 + std::sqrt(3.0), 1), P(10, 0)},
        {"oval", [] { return std::make_unique<CZlOval>(P(1, 1), 3, 1, 0); }, 5, true, true, 2 * kPi, 0, true,
         P(1, 1), P(4, 1), P(1, 1)},
        {"elliptic arc",
         [] {
             auto e = std::make_unique<CZlEarc>();
             e->vt[0] = P(0, -5);
             e->vt[1] = P(4 * std::cos(kPi / 6), -5 + 2 * std::sin(kPi / 6));
             e->vt[2] = P(4 * std::cos(kPi / 3), -5 + 2 * std::sin(kPi / 3));
             e->a = 4;
             e->b = 2;
             e->dir = 1;
             return e;
         },
         6, false, true, 2 * kPi, 0, true, P(4 * s, -5 + 2 * s), P(4 * std::cos(kPi / 6), -4), P(0, -5)},
    };
}

bool holds(const CKDReg2D& r, tagDVT2D p) {
    return r.vmin.x <= p.x && p.x <= r.vmax.x && r.vmin.y <= p.y && p.y <= r.vmax.y;
}

} // namespace

TEST(CurvePrimEnt, KindsThroughTheEntityInterface) {
    for (const KindCase& k : kinds()) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<CZlEnt> e = k.make();
        EXPECT_EQ(e->ckType(), k.type);
        EXPECT_EQ(e->coIsCloseGeo(), k.closed ? 1 : 0);
        EXPECT_EQ(e->ckIsToArcAble(), k.toArc ? 1 : 0);
        EXPECT_DOUBLE_EQ(e->ckGetDeltaT(), k.deltaT);
        EXPECT_EQ(e->ckGetMiddleVts(nullptr), k.middle);
        tagDVT2D chk{-1, -1};
        EXPECT_EQ(e->coGetChkPoint(&chk), 1);
        EXPECT_TRUE(near(chk, k.chk, 1e-12)) << chk.x << ' ' << chk.y;

        BYTE closed = 9;
        const tagDVT2D* any = e->_ckGetAnyVt(&closed);
        ASSERT_NE(any, nullptr);
        EXPECT_EQ(closed, k.closed ? 1 : 0);
        EXPECT_TRUE(near(*any, k.any, 1e-12));

        // Open kinds: the start and end in place; closed kinds have none and refuse a change.
        int n = -1;
        tagDVT2D* knots = e->ckGetKnotVt(&n);
        int moved = -1;
        tagDVT2D* movKnots = e->ckGetMovKnots(&moved);
        if (k.closed) {
            EXPECT_EQ(knots, nullptr);
            EXPECT_EQ(movKnots, nullptr);
            tagDVT2D p = P(50, 50);
            EXPECT_EQ(e->ckChxKnotVt(1, &p, nullptr), 0);
        } else {
            ASSERT_NE(knots, nullptr);
            EXPECT_EQ(n, 2);
            EXPECT_EQ(knots, any);
            // Only the line moves its knots.
            EXPECT_EQ(movKnots, k.type == 1 ? knots : nullptr);
        }

        // The extent: cached kinds are stale until calculated and after every transform.
        EXPECT_EQ(e->coIsValid(), k.cached ? 0 : 1);
        CKDReg2D reg;
        e->ckCalReg2D(&reg, nullptr);
        EXPECT_EQ(e->coIsValid(), 1);
        CKDReg2D got;
        EXPECT_EQ(e->ckGetReg2D(&got), 1);
        EXPECT_TRUE(curvetest::nearReg(got, reg, 0));
        {
            // The region-centre switch grows the extent of the open kinds with a centre only.
            RegCentGuard on(1);
            CKDReg2D withCentre;
            e->ckGetReg2D(&withCentre);
            const bool grows = k.cached && !k.closed;
            EXPECT_EQ(holds(reg, k.centre), !grows);
            EXPECT_TRUE(holds(withCentre, k.centre));
        }
        e->ckMove(1, 1);
        EXPECT_EQ(e->coIsValid(), k.cached ? 0 : 1);
        e->ckCalReg2D(nullptr, nullptr);
        EXPECT_EQ(e->coIsValid(), 1);
        e->ckRotate(&k.chk, 0, 1, nullptr);
        EXPECT_EQ(e->coIsValid(), k.cached ? 0 : 1);

        if (!k.closed) {
            // A knot change recalculates a cached extent.
            CKDReg2D before;
            e->ckCalReg2D(&before, nullptr);
            tagDVT2D far = P(knots[1].x + 0.25, knots[1].y + 0.5);
            EXPECT_EQ(e->ckChxKnotVt(1, &far, nullptr), 1);
            EXPECT_TRUE(near(knots[1], far, 0));
            EXPECT_EQ(e->coIsValid(), 1);
            CKDReg2D after;
            e->ckGetReg2D(&after);
            CKDReg2D fresh;
            e->ckCalReg2D(&fresh, nullptr);
            EXPECT_TRUE(curvetest::nearReg(after, fresh, 0));
            EXPECT_FALSE(curvetest::nearReg(after, before, 1e-9));
            // An end equal to the other end is refused.
            tagDVT2D same = knots[0];
            EXPECT_EQ(e->ckChxKnotVt(1, &same, nullptr), 0);
        }
    }
}

TEST(CurvePrimEnt, DuplicatesAndClonesKeepTheKind) {
    const std::vector<KindCase> ks = kinds();
    std::vector<std::unique_ptr<CZlEnt>> ents;
    for (const KindCase& k : ks) ents.push_back(k.make());
    // A hole is a circle to the circle's clone test.
    CZlHole hole;
    hole.vc = P(1, 2);
    hole.r = 3;
    for (size_t i = 0; i < ents.size(); ++i) {
        SCOPED_TRACE(ks[i].name);
        CZlEnt* e = ents[i].get();
        e->ckCalReg2D(nullptr, nullptr);
        std::unique_ptr<CZlEnt> d(dynamic_cast<CZlEnt*>(e->ckDup(nullptr)));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(typeid(*d), typeid(*e));
        EXPECT_EQ(d->coIsValid(), 1);
        EXPECT_EQ(e->ckIsCloneZlEnt(d.get(), 3), 1);
        for (size_t j = 0; j < ents.size(); ++j) {
            if (j != i) {
                EXPECT_EQ(e->ckIsCloneZlEnt(ents[j].get(), 2), 0) << ks[j].name;
            }
        }
        EXPECT_EQ(e->ckIsCloneZlEnt(&hole, 2), ks[i].type == 3 ? 1 : 0);
        d->ckMove(0, 1e-9);
        EXPECT_EQ(e->ckIsCloneZlEnt(d.get(), 2), 0);
        EXPECT_EQ(e->ckIsCloneZlEnt(d.get(), 0), 1);
    }
}

namespace {

// Constructs T over a buffer of 0xFF bytes; 1 when the geometry record G comes out all zero.
template <class T, class G> bool zeroedGeometry(size_t recSize) {
    alignas(T) unsigned char buf[sizeof(T)];
    std::memset(buf, 0xFF, sizeof buf);
    T* t = ::new (buf) T();
    std::vector<unsigned char> zero(recSize, 0);
    const bool ok = std::memcmp(static_cast<const G*>(t), zero.data(), recSize) == 0;
    t->~T();
    return ok;
}

} // namespace

TEST(CurvePrimEnt, DefaultConstructionZeroesTheGeometry) {
    EXPECT_TRUE((zeroedGeometry<CZlLine, tagZlLINE>(kZlLineRecSize)));
    EXPECT_TRUE((zeroedGeometry<CZlCirc, tagZlCIRC>(kZlCircRecSize)));
    EXPECT_TRUE((zeroedGeometry<CZlArc, tagZlARC>(kZlArcRecSize)));
    EXPECT_TRUE((zeroedGeometry<CZlOval, tagZlOVAL>(kZlOvalRecSize)));
    EXPECT_TRUE((zeroedGeometry<CZlEarc, tagZlEARC>(kZlEarcRecSize)));
    EXPECT_TRUE((zeroedGeometry<CZlHole, tagZlCIRC>(kZlCircRecSize)));
    // The attribute constructor of the line zeroes nothing it then sets.
    alignas(CZlLine) unsigned char buf[sizeof(CZlLine)];
    std::memset(buf, 0xFF, sizeof buf);
    CZlLine* l = ::new (buf) CZlLine(_CZlEntAttr{}, P(1, 2), P(3, 4));
    EXPECT_TRUE(near(l->vt[0], P(1, 2), 0));
    EXPECT_TRUE(near(l->vt[1], P(3, 4), 0));
    l->~CZlLine();
}
