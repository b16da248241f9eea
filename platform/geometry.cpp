/*
 * Changes rectangles in place by plain edge arithmetic; only NormalizeRect reorders crossed edges,
 * while overlap and union treat such rectangles as empty.
 */
#include "platform/geometry.h"

#include <algorithm>
#include <utility>

void CRect::NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

void CRect::InflateRect(LONG l, LONG t, LONG r, LONG b) {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

void CRect::OffsetRect(LONG dx, LONG dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

bool CRect::IntersectRect(const RECT& a, const RECT& b) {
    const CRect ra(a), rb(b); // either may be *this
    // Touching rectangles do not overlap: x ranges 0 to 10 and 10 to 20 give left 10 and right 10,
    // which is empty.
    const CRect r(std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
                  std::min(ra.bottom, rb.bottom));
    if (ra.IsRectEmpty() || rb.IsRectEmpty() || r.IsRectEmpty()) {
        SetRectEmpty();
        return false;
    }
    *this = r;
    return true;
}

bool CRect::UnionRect(const RECT& a, const RECT& b) {
    const CRect ra(a), rb(b);
    // Empty inputs are left out because their coordinates would still stretch the result:
    // (50,50,50,60) would pull (0,0,10,10) out to (0,0,50,60).
    if (ra.IsRectEmpty()) {
        if (rb.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = rb;
        return true;
    }
    if (rb.IsRectEmpty()) {
        *this = ra;
        return true;
    }
    SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
            std::max(ra.bottom, rb.bottom));
    return true;
}
