/*
 * Draws a set of polygons as given when every point fits the widened client rectangle. Otherwise
 * each one is rounded, closed and cut, and the survivors go out in a single call, so that even-odd
 * filling still works across them.
 */
#include "db/draw/poly_clip_fill.h"

#include "db/draw/kdc.h"
#include "db/geom/clip_polygon.h"

#include <vector>

void kDrawPolyPolygonClipDC(CKDC* dc, const tagDVT2D* pts, const int* counts, int total, int polys, int fill) {
    if (!dc || !pts || total <= 0 || polys <= 0) return;
    const CRect& c = dc->m_rcClient;
    const CRect rc(c.left - 1, c.top - 1, c.right + 1, c.bottom + 1);
    bool inside = true;
    for (int i = 0; i < total && inside; ++i)
        inside = pts[i].x >= rc.left && pts[i].x <= rc.right && pts[i].y >= rc.top && pts[i].y <= rc.bottom;
    if (inside) {
        dc->_ckDrawPolyPolygonDC(pts, counts, total, polys, fill);
        return;
    }
    std::vector<tagDVT2D> kept;
    std::vector<int> keptCounts;
    std::vector<CPoint> chain, cut;
    int first = 0;
    for (int k = 0; k < polys; ++k) {
        const int n = counts[k];
        chain.clear();
        for (int i = 0; i < n && first + i < total; ++i)
            chain.push_back({kRoundDC(pts[first + i].x), kRoundDC(pts[first + i].y)});
        // Advanced before the skips below, so that a dropped polygon still leaves the next one
        // starting at its own points.
        first += n;
        if (chain.size() < 3) continue;
        if (chain.front() != chain.back()) chain.push_back(chain.front());
        // An open triangle closes to 4 points, so its 3 edges get room for 4 * 3 + 1 = 13 output
        // points.
        cut.resize(4 * (chain.size() - 1) + 1);
        const int m = _kCalClipPolygon(rc, chain.data(), int(chain.size()), cut.data());
        if (m <= 2) continue;
        for (int i = 0; i < m; ++i) kept.push_back({double(cut[std::size_t(i)].x), double(cut[std::size_t(i)].y)});
        keptCounts.push_back(m);
    }
    if (keptCounts.empty()) return;
    dc->_ckDrawPolyPolygonDC(kept.data(), keptCounts.data(), int(kept.size()), int(keptCounts.size()), fill);
}
