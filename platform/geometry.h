#pragma once
// POINT/SIZE/RECT and CPoint/CSize/CRect with Windows semantics: a rectangle's right and
// bottom edges are exclusive. QRect's are inclusive, so conversions are explicit
// (toQRect/fromQRect) and never implicit.

#include "platform/win_types.h"

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

// A point in integer device or logical units.
struct POINT {
    LONG x;
    LONG y;
};

// An extent in integer units.
struct SIZE {
    LONG cx;
    LONG cy;
};

// A rectangle; right and bottom are exclusive.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// An extent with arithmetic.
class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(LONG x, LONG y) : SIZE{x, y} {}
    constexpr CSize(const SIZE& s) : SIZE(s) {}

    constexpr bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
    constexpr bool operator!=(const CSize& o) const { return !(*this == o); }
    constexpr CSize operator+(const CSize& o) const { return CSize(cx + o.cx, cy + o.cy); }
    constexpr CSize operator-(const CSize& o) const { return CSize(cx - o.cx, cy - o.cy); }
    constexpr CSize operator-() const { return CSize(-cx, -cy); }
    CSize& operator+=(const CSize& o) {
        cx += o.cx;
        cy += o.cy;
        return *this;
    }
    CSize& operator-=(const CSize& o) {
        cx -= o.cx;
        cy -= o.cy;
        return *this;
    }

    // The same extent as a QSize (same numbers; no edge convention involved).
    QSize toQSize() const { return QSize(cx, cy); }
    static CSize fromQSize(const QSize& s) { return CSize(s.width(), s.height()); }
};

// A point with arithmetic.
class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(LONG x, LONG y) : POINT{x, y} {}
    constexpr CPoint(const POINT& p) : POINT(p) {}
    // The point (cx, cy) of an extent.
    constexpr explicit CPoint(const SIZE& s) : POINT{s.cx, s.cy} {}

    void Offset(LONG dx, LONG dy) {
        x += dx;
        y += dy;
    }
    void Offset(const SIZE& s) { Offset(s.cx, s.cy); }
    void SetPoint(LONG nx, LONG ny) {
        x = nx;
        y = ny;
    }

    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const CPoint& o) const { return !(*this == o); }
    constexpr CPoint operator+(const CSize& s) const { return CPoint(x + s.cx, y + s.cy); }
    constexpr CPoint operator-(const CSize& s) const { return CPoint(x - s.cx, y - s.cy); }
    constexpr CSize operator-(const CPoint& o) const { return CSize(x - o.x, y - o.y); }
    constexpr CPoint operator-() const { return CPoint(-x, -y); }
    CPoint& operator+=(const CSize& s) {
        Offset(s);
        return *this;
    }
    CPoint& operator-=(const CSize& s) {
        Offset(-s.cx, -s.cy);
        return *this;
    }

    QPoint toQPoint() const { return QPoint(x, y); }
    static CPoint fromQPoint(const QPoint& p) { return CPoint(p.x(), p.y()); }
};

// A rectangle with Windows semantics: it holds the points left <= x < right, top <= y < bottom.
class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    constexpr CRect(const POINT& topLeft, const SIZE& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    constexpr CRect(const POINT& topLeft, const POINT& bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    constexpr LONG Width() const { return right - left; }
    constexpr LONG Height() const { return bottom - top; }
    constexpr CSize Size() const { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const { return CPoint(left, top); }
    constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
    // The centre; the sums are halved by integer division (towards zero), as on Windows.
    constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // No area: width or height is zero or negative.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // All four coordinates are zero.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The point lies inside (right and bottom edges excluded).
    constexpr bool PtInRect(const POINT& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    void SetRect(LONG l, LONG t, LONG r, LONG b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    // Swaps the edges so that left <= right and top <= bottom.
    void NormalizeRect();
    // Moves the left and top edges out by l, t and the right and bottom edges by r, b.
    void InflateRect(LONG l, LONG t, LONG r, LONG b);
    void InflateRect(LONG dx, LONG dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(const SIZE& s) { InflateRect(s.cx, s.cy); }
    void DeflateRect(LONG l, LONG t, LONG r, LONG b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
    void DeflateRect(const SIZE& s) { InflateRect(-s.cx, -s.cy); }
    void OffsetRect(LONG dx, LONG dy);
    void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    void OffsetRect(const SIZE& s) { OffsetRect(s.cx, s.cy); }
    // This becomes the overlap of a and b; when they do not overlap it becomes (0,0,0,0)
    // and the result is false.
    bool IntersectRect(const RECT& a, const RECT& b);
    // This becomes the smallest rectangle holding a and b; empty ones are ignored. False when
    // both are empty (this then becomes (0,0,0,0)).
    bool UnionRect(const RECT& a, const RECT& b);

    // Same four coordinates (as Windows' EqualRect).
    constexpr bool operator==(const RECT& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const RECT& o) const { return !(*this == o); }
    constexpr bool operator==(const CRect& o) const { return *this == static_cast<const RECT&>(o); }
    constexpr bool operator!=(const CRect& o) const { return !(*this == o); }
    CRect& operator+=(const POINT& p) {
        OffsetRect(p);
        return *this;
    }
    CRect& operator+=(const SIZE& s) {
        OffsetRect(s);
        return *this;
    }
    CRect& operator-=(const POINT& p) {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    CRect& operator-=(const SIZE& s) {
        OffsetRect(-s.cx, -s.cy);
        return *this;
    }
    CRect operator+(const POINT& p) const {
        CRect r(*this);
        r += p;
        return r;
    }
    CRect operator-(const POINT& p) const {
        CRect r(*this);
        r -= p;
        return r;
    }
    CRect operator&(const RECT& o) const {
        CRect r;
        r.IntersectRect(*this, o);
        return r;
    }
    CRect operator|(const RECT& o) const {
        CRect r;
        r.UnionRect(*this, o);
        return r;
    }
    CRect& operator&=(const RECT& o) {
        IntersectRect(*this, o);
        return *this;
    }
    CRect& operator|=(const RECT& o) {
        UnionRect(*this, o);
        return *this;
    }

    // The same pixels as a QRect (whose right and bottom are inclusive). A rectangle with a
    // negative width or height gives a QRect with that negative width or height.
    QRect toQRect() const { return QRect(left, top, Width(), Height()); }
    QRectF toQRectF() const { return QRectF(left, top, Width(), Height()); }
    static CRect fromQRect(const QRect& r) {
        return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
    }
};
