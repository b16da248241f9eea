// Clipping pieces of a composite curve by a closed outline (line pop's clearing of inner
// stretches): which stretches go, which stay, the pieces that replace a clipped one.

#include "db/geom/popin_clip.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace popin_clip_test {

struct PopinSeg {
    tagDVT2D a, b;
};

// A closed outline of lines through the points (scaled by s).
void outlineOf(CZlSubGrp& g, const std::vector<tagDVT2D>& pts, double s) {
    // The index wraps round at the last point, so the outline closes on its first one: four points
    // give pieces 0 to 3, and a caller passes 4 as the outline count.
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const tagDVT2D& a = pts[i];
        const tagDVT2D& b = pts[(i + 1) % pts.size()];
        g.ckStackLine(USHORT(i), {a.x * s, a.y * s}, {b.x * s, b.y * s}, 0);
    }
}

// The alive line pieces of the working curve.
std::vector<PopinSeg> aliveLines(const CZlSubGrp& g) {
    std::vector<PopinSeg> out;
    for (int i = 0; i < g.ckGetCn(); ++i) {
        CZlSubEnt* p = g.ckGetObj(i);
        // Slots may be empty, so the pointer is tested before the piece is asked anything. Pieces
        // that a clip has dropped stay in the group and are filtered out here.
        if (p && kPopinIsAlive(*p) && p->ckType() == 257) out.push_back({p->ckGetTermVt()[0], p->ckGetTermVt()[1]});
    }
    return out;
}

const std::vector<tagDVT2D> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<tagDVT2D> kDiamond = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}};

TEST(PopinClip, LinesAgainstOutlinesAtScales) {
    struct Case {
        const char* name;
        const std::vector<tagDVT2D>* outline;
        PopinSeg line;
        int clipped;
        std::vector<PopinSeg> kept; // alive pieces afterwards
    };
    // The cut depends on the ends: one end inside loses the stretch up to the outline, while a
    // line with both ends inside or both outside stays whole even when it crosses. For the
    // diamond, the side from (0, -10) to (10, 0) and the line both lie on y = x - 10.
    const std::vector<Case> cases = {
        {"end inside loses the inner stretch", &kSquare, {{5, 5}, {15, 5}}, 1, {{{10, 5}, {15, 5}}}},
        {"start inside, end outside below", &kSquare, {{5, 5}, {5, -5}}, 1, {{{5, 0}, {5, -5}}}},
        {"passes straight through stays whole", &kSquare, {{-5, 5}, {15, 5}}, 0, {{{-5, 5}, {15, 5}}}},
        {"wholly inside stays whole", &kSquare, {{2, 5}, {8, 5}}, 0, {{{2, 5}, {8, 5}}}},
        {"outside untouched", &kSquare, {{20, 20}, {30, 25}}, 0, {{{20, 20}, {30, 25}}}},
        {"along a side stays whole", &kDiamond, {{-5, -15}, {15, 5}}, 0, {{{-5, -15}, {15, 5}}}},
        // Right and top side both meet the line at the corner: one cut point, so three in all.
        {"cut points at a corner count once", &kSquare, {{5, 5}, {15, 15}}, 1, {{{10, 10}, {15, 15}}}},
    };
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(s));
            CZlSubGrp outline, work;
            outlineOf(outline, *c.outline, s);
            work.ckStackLine(0, {c.line.a.x * s, c.line.a.y * s}, {c.line.b.x * s, c.line.b.y * s}, 1);
            // A marker that is neither 0 nor -1: below, replacements as well as the piece they
            // came from have to carry it.
            work.ckGetObj(0)->m_nIdx = 7;
            EXPECT_EQ(_kPopinClipLine(work, 1, outline, 4, 0), c.clipped);
            const std::vector<PopinSeg> got = aliveLines(work);
            ASSERT_EQ(got.size(), c.kept.size());
            // The tolerance grows with the drawing, from 1e-12 at scale 1e-3 to 1e-2 at scale 1e7.
            const double tol = 1e-9 * s;
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k].a.x, c.kept[k].a.x * s, tol);
                EXPECT_NEAR(got[k].a.y, c.kept[k].a.y * s, tol);
                EXPECT_NEAR(got[k].b.x, c.kept[k].b.x * s, tol);
                EXPECT_NEAR(got[k].b.y, c.kept[k].b.y * s, tol);
            }
            for (int i = 0; i < work.ckGetCn(); ++i) EXPECT_EQ(work.ckGetObj(i)->m_nIdx, 7);
        }
    }
}

TEST(PopinClip, OnlyTheGivenPiecesTakePart) {
    // Outline pieces past the given count and dropped working pieces are left alone.
    CZlSubGrp outline, work;
    outlineOf(outline, kSquare, 1.0);
    outline.ckStackLine(4, {5, -20}, {5, 20}, 0); // not part of the outline
    work.ckStackLine(0, {5, 5}, {15, 5}, 0);      // dropped
    // This piece ends inside, at (5, 7), and is cut at x = 0, leaving (-5, 7) to (0, 7). The
    // replacement goes to the end of the group, which is why piece 2 comes first among the alive
    // lines.
    work.ckStackLine(1, {-5, 7}, {5, 7}, 1);
    work.ckStackLine(2, {5, 3}, {15, 3}, 1);      // past nWork
    EXPECT_EQ(_kPopinClipLine(work, 2, outline, 4, 0), 1);
    const std::vector<PopinSeg> got = aliveLines(work);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].a.x, 5, 1e-12); // piece 2, untouched
    EXPECT_NEAR(got[1].a.x, -5, 1e-12);
    EXPECT_NEAR(got[1].b.x, 0, 1e-12);
    EXPECT_EQ(work.ckGetObj(0)->m_nVal, 0);
}

TEST(PopinClip, ArcEndingInsideKeepsItsOuterPart) {
    CZlSubGrp outline, work;
    outlineOf(outline, kSquare, 1.0);
    // The upper half circle about (12, 5) with radius 4 starts outside at (16, 5) and ends inside
    // at (8, 5). It meets the right side x = 10 where 2² + dy² = 16, so dy is the root of 12 and
    // the cut lies at about (10, 8.46).
    work.ckSetEx(0, new CZlSubArc({12, 5}, {16, 5}, {8, 5}, 4, 1));
    work.ckGetObj(0)->m_nVal = 1;
    EXPECT_EQ(_kPopinClipLine(work, 1, outline, 4, 0), 1);
    // The old arc keeps slot 0 and its outer part is appended in slot 1.
    ASSERT_EQ(work.ckGetCn(), 2);
    auto* kept = dynamic_cast<CZlSubArc*>(work.ckGetObj(1));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->dir, 1);
    EXPECT_NEAR(kept->vs().x, 16, 1e-9);
    EXPECT_NEAR(kept->ve().x, 10, 1e-9);
    EXPECT_NEAR(kept->ve().y, 5 + std::sqrt(12.0), 1e-9);
}

TEST(PopinClip, SortPointOrdersAlongThePieceAndDropsDuplicates) {
    struct Case {
        CZlSubEnt* piece;
        std::vector<tagDVT2D> in, out;
    };
    CZlSubLine line({0, 0}, {10, 0});
    CZlSubArc cw({0, 0}, {1, 0}, {-1, 0}, 1, 0); // clockwise through (0, -1)
    CZlSubCirc circ({0, 0}, 1);
    const std::vector<Case> cases = {
        {&line, {{10, 0}, {3, 0}, {3 + 5e-7, 0}, {0, 0}}, {{0, 0}, {3, 0}, {10, 0}}},
        {&cw, {{-1, 0}, {0, -1}, {1, 0}}, {{1, 0}, {0, -1}, {-1, 0}}},
        {&circ, {{0, 1}, {0, -1}, {-1, 0}}, {{0, 1}, {-1, 0}, {0, -1}}},
    };
    for (const Case& c : cases) {
        std::vector<tagDVT2D> pts = c.in;
        int n = int(pts.size());
        // n goes in as the number of points and comes back as the number left. On the line, 3 and
        // 3 + 5e-7 merge into one point; on the circle the order is by angle from (1, 0), so 90,
        // 180 and 270 degrees.
        EXPECT_EQ(c.piece->_ckSortPoint(pts.data(), n), int(c.out.size()));
        ASSERT_EQ(n, int(c.out.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(pts[std::size_t(i)].x, c.out[std::size_t(i)].x, 1e-12);
            EXPECT_NEAR(pts[std::size_t(i)].y, c.out[std::size_t(i)].y, 1e-12);
        }
    }
}

TEST(PopinClip, CollinearLinesGiveTheOutlineEndsAsCutPoints) {
    CZlSubLine work({0, 0}, {10, 0});
    CZlSubLine inside({2, 0}, {12, 0}), apart({0, 1}, {10, 1});
    std::vector<tagDVT2D> pts;
    EXPECT_EQ(_kPopinGetCross(&work, &inside, pts), 1); // (12, 0) lies beyond the span
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].x, 2);
    EXPECT_EQ(_kPopinGetCross(&work, &apart, pts), 0);
    // The stretch lies on the other line; a stretch beside it does not.
    const tagDVT2D on[2] = {{3, 0}, {9, 0}}, off[2] = {{3, 1e-8}, {9, 0}};
    EXPECT_EQ(work._ckPopinCheckOnEnt(&inside, on), 1);
    // An offset of 1e-8 at one end is already too much here, although _ckSortPoint merges points
    // 5e-7 apart: the two checks work with different tolerances.
    EXPECT_EQ(work._ckPopinCheckOnEnt(&inside, off), 0);
}

} // namespace popin_clip_test
