#pragma once
// The drawing shared by the pick and snap benchmarks: 200,000 lines, circles and arcs on a
// 500-wide lattice of 2 mm cells, and the floor that only walks the entities' cached boxes.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"

#include <memory>

namespace benchdb {

constexpr int kMixedEnts = 200000;

inline CZlBase& mixedDrawing() {
    static std::unique_ptr<CZlBase> db = [] {
        _CKMVar::_ckInitConsts();
        auto d = std::make_unique<CZlBase>(1);
        _CZlEntAttr attr;
        attr.m_wLayer = 1;
        attr.m_byPen1 = 1;
        CZlEntGrp* g = d->thisEntGrpRoot();
        for (int i = 0; i < kMixedEnts; ++i) {
            const double x = (i % 500) * 2.0, y = (i / 500) * 2.0;
            CZlEnt* e = nullptr;
            if (i % 3 == 0) {
                e = new CZlLine(attr, {x, y}, {x + 1.5, y + 0.7});
            } else if (i % 3 == 1) {
                auto* c = new CZlCirc({x + 0.5, y + 0.5}, 0.4);
                static_cast<_CZlEntAttr&>(*c) = attr;
                e = c;
            } else {
                auto* a = new CZlArc();
                static_cast<_CZlEntAttr&>(*a) = attr;
                a->vt[0] = {x + 1, y + 1};
                a->vt[1] = {x + 1.6, y + 1};
                a->vt[2] = {x + 1, y + 1.6};
                a->r = 0.6;
                a->dir = 1;
                e = a;
            }
            g->ckInc(e, 1, 0, nullptr);
        }
        return d;
    }();
    return *db;
}

// Points spread over the drawing, some on entities and some in gaps.
inline tagDVT2D mixedPoint(int k) { return {double((k * 37) % 1000) + 0.25, double((k * 53) % 800) + 0.3}; }

// The entities whose cached box holds p widened by 0.1.
inline int floorCachedBoxes(CZlEntGrp* g, const tagDVT2D& p) {
    int n = 0;
    CKDReg2D r;
    for (int i = 0; i < g->ckGetEntCn(); ++i) {
        g->ckGetEntAt(i)->ckGetReg2D(&r);
        n += r.kIsInSide(p, 0.1);
    }
    return n;
}

} // namespace benchdb
