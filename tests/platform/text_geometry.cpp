// CPoint/CSize/CRect with Windows rectangle semantics, and their Qt conversions.

#include "platform/geometry.h"

#include <gtest/gtest.h>

// Checks integer rectangles, points and sizes whose right and bottom edges lie just outside the
// area they describe. The tests go from measuring one rectangle, through changing it in place, to
// combining pairs and converting to and from Qt types. The editing test applies its steps to a
// single rectangle, so each expected value builds on the one before and the steps cannot be
// reordered.
TEST(Geometry, RectBasics) {
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(20, 40));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.BottomRight(), CPoint(30, 60));
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    // The sum -3 + 0 halves to -1.5 and becomes -1; rounding down would give -2.
    EXPECT_EQ(CRect(-3, -3, 0, 0).CenterPoint(), CPoint(-1, -1)); // halving truncates
    // Right and bottom edges are outside.
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_TRUE(r.PtInRect(CPoint(29, 59)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 30)));
    EXPECT_FALSE(r.PtInRect(CPoint(15, 60)));
    EXPECT_FALSE(r.PtInRect(CPoint(9, 30)));
    EXPECT_FALSE(r.IsRectEmpty());
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_TRUE(CRect(9, 5, 5, 9).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 9).IsRectNull());
    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
}

TEST(Geometry, RectEditing) {
    CRect r(30, 60, 10, 20);
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(10, 20, 30, 60));
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(9, 18, 31, 62));
    // The four amounts apply to left, top, right and bottom in turn: 9+1, 18+2, 31-3, 62-4.
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(10, 20, 28, 58));
    r.OffsetRect(-10, 5);
    EXPECT_EQ(r, CRect(0, 25, 18, 63));
    r += CPoint(1, 1);
    EXPECT_EQ(r, CRect(1, 26, 19, 64));
    r -= CSize(1, 1);
    EXPECT_EQ(r, CRect(0, 25, 18, 63));
    EXPECT_NE(r, CRect(0, 25, 18, 64));
}

TEST(Geometry, IntersectAndUnion) {
    struct Case {
        CRect a, b, inter, uni;
        bool overlaps, anyArea;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}, true, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {}, {0, 0, 20, 10}, false, true}, // touching edges only
        {{0, 0, 10, 10}, {2, 2, 2, 8}, {}, {0, 0, 10, 10}, false, true},    // empty b is ignored
        {{5, 5, 5, 5}, {1, 1, 1, 9}, {}, {}, false, false},                 // both empty
        {{0, 0, 10, 10}, {-5, 3, 50, 4}, {0, 3, 10, 4}, {-5, 0, 50, 10}, true, true},
    };
    for (const Case& c : cases) {
        // Starts with an area of its own, so a call that finds nothing must still overwrite the
        // result with an empty rectangle.
        CRect r(1, 2, 3, 4);
        EXPECT_EQ(r.IntersectRect(c.a, c.b), c.overlaps);
        EXPECT_EQ(r, c.inter);
        EXPECT_EQ(r.UnionRect(c.a, c.b), c.anyArea);
        EXPECT_EQ(r, c.uni);
        EXPECT_EQ(c.a & c.b, c.inter);
        EXPECT_EQ(c.a | c.b, c.uni);
    }
    CRect self(0, 0, 10, 10);
    // The left operand is also the destination, so clearing the result before reading the operands
    // would lose 0,0,10,10.
    self &= CRect(5, 5, 20, 20); // aliasing of this and an argument
    EXPECT_EQ(self, CRect(5, 5, 10, 10));
}

TEST(Geometry, QtConversionsKeepThePixels) {
    const CRect r(10, 20, 30, 60);
    const QRect q = r.toQRect();
    EXPECT_EQ(q.left(), 10);
    EXPECT_EQ(q.right(), 29); // QRect's right edge is inclusive
    EXPECT_EQ(q.bottom(), 59);
    EXPECT_EQ(q.width(), 20);
    EXPECT_EQ(CRect::fromQRect(q), r);
    // Both corners name the same pixel, which is one unit wide, so the exclusive edges become 1+1
    // = 2.
    EXPECT_EQ(CRect::fromQRect(QRect(QPoint(1, 1), QPoint(1, 1))), CRect(1, 1, 2, 2));
    EXPECT_TRUE(CRect(4, 4, 4, 9).toQRect().isEmpty());
    EXPECT_EQ(r.toQRectF(), QRectF(10, 20, 20, 40));
    EXPECT_EQ(CPoint(3, -4).toQPoint(), QPoint(3, -4));
    EXPECT_EQ(CPoint::fromQPoint(QPoint(7, 8)), CPoint(7, 8));
    EXPECT_EQ(CSize(5, 6).toQSize(), QSize(5, 6));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    EXPECT_EQ(CPoint(5, 5) + CSize(1, 2), CPoint(6, 7));
}
