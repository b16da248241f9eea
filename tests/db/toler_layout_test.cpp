// Layout of tolerance frames: cell widths and their caches, row heights, the outline with its
// stepped right side, shared symbols, the frame's side at the end of its leader, the link line
// and the comment boxes.

#include "tests/db/drawdb_support.h"
#include "tests/db/toler_support.h"

#include "db/core/env.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace toltest;

namespace {

constexpr double kRowH = 7.0, kMargin = 2.0;

// A frame at the end of a leader through pts, its rows given, text along dir.
CZlToler* makeFrame(std::initializer_list<tagDVT2D> pts, double link = 5.0, tagDVT2D dir = {1, 0}) {
    auto* f = new CZlToler();
    std::vector<tagDVT2D> v(pts);
    f->m_pts.ckSetData(int(v.size()), v.data());
    f->coSetOffLine(1, 0);
    f->m_dLink = link;
    f->m_dTermSize = 3.0;
    f->m_byTermKind = 1;
    f->m_font = font(3.5);
    f->m_font.m_vtDir = dir;
    f->m_font.m_iFont = 2;
    f->m_fontCmt = font(2.5, 0.3, 1.0, 3);
    f->m_fontCmt.m_iFont = 2;
    f->m_dRowH = kRowH;
    f->m_dMargin = kMargin;
    f->m_mcColor1.setIndex(1);
    f->m_mcColor2.setIndex(1);
    f->m_mcFrame.setIndex(1);
    f->m_mcCmt.setIndex(1);
    f->m_byPen1 = f->m_byPen2 = f->m_byFramePen = f->m_byCmtPen = 1;
    return f;
}

double areaOf(const CKVt2Ds& poly) {
    double a = 0.0;
    for (int i = 0; i + 1 < poly.ckGetCn(); ++i)
        a += poly.GetAt(i).x * poly.GetAt(i + 1).y - poly.GetAt(i + 1).x * poly.GetAt(i).y;
    return std::fabs(a) / 2.0;
}

class TolerLayout : public drawdbtest::DrawDb {
protected:
    using Owned = std::unique_ptr<CZlToler, CKObjZilDel>;
    double width(const QString& s, double h = 3.5) { return _kGtTextWidth(&base, s, [&] {
        _CZlFont f = font(h);
        f.m_iFont = 2;
        return f;
    }()); }
};

} // namespace

// A datum narrower than R sits centred in a square cell R wide; a wider one, or a common
// datum, sits M from the left of a cell of its width + 2M.
TEST_F(TolerLayout, DatumCellWidths) {
    _CZlFont F = font(3.5);
    F.m_iFont = 2;
    const double R = kRowH, M = kMargin, g = F.m_dCharPitch;
    struct Case {
        const char* name;
        _CMrDatum d;
        double want, pad;
    } cases[] = {
        {"A", datum(QStringLiteral("A")), R, (R - width(QStringLiteral("A"))) / 2},
        {"ABC", datum(QStringLiteral("ABCD")), width(QStringLiteral("ABCD")) + 2 * M, M},
        {"A with mark", datum(QStringLiteral("A"), 1), R, (R - width(QStringLiteral("A")) - 1.1 * 3.5 - g) / 2},
        {"AB with mark", datum(QStringLiteral("AB"), 1), width(QStringLiteral("AB")) + 1.1 * 3.5 + g + 2 * M, M},
        {"A-B", datum(QStringLiteral("A"), 0, QStringLiteral("B")),
         width(QStringLiteral("-B")) + g + width(QStringLiteral("A")) + 2 * M, M},
        {"fixed", datum(QStringLiteral("A"), 0, {}, 0, -15.0), 15.0, M},
        {"fixed at R", datum(QStringLiteral("A"), 0, {}, 0, -R), R, (R - width(QStringLiteral("A"))) / 2},
    };
    ASSERT_GT(width(QStringLiteral("ABCD")), R);
    ASSERT_LT(width(QStringLiteral("A")), R);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        double pad = -1;
        EXPECT_NEAR(c.d.coGetWidthK(&base, F, R, M, &pad), c.want, 1e-9);
        EXPECT_NEAR(pad, c.pad, 1e-9);
        // Measured once: the cached answer is the same, pad included.
        EXPECT_NEAR(c.d.coGetWidthK(&base, F, R, M, &pad), c.want, 1e-9);
        EXPECT_NEAR(pad, c.pad, 1e-9);
        // Invalidation clears measured widths only.
        const double before = c.d.m_dWidth;
        c.d._coInvalidTmp();
        EXPECT_EQ(c.d.m_dWidth, before < 0 ? before : 0.0);
    }
}

// Value cells: prefix, value and mark; two-line rows take the wider line and are 2R high.
TEST_F(TolerLayout, ValueCellsAndRowHeights) {
    Owned f(makeFrame({{0, 0}, {10, 10}}));
    _CZlFont F;
    double R = 0, M = 0;
    f->coGetLayout(&base, F, R, M);
    const double g = F.m_dCharPitch;
    f->m_strVal = QStringLiteral("0.05");
    f->m_bySyCirc = 2;
    f->m_byForm = 1;
    const double c0 = width(QString::fromUtf16(u"\u03C6")) + g + width(QStringLiteral("0.05")) + 1.1 * 3.5 + g;
    EXPECT_NEAR(f->_coCalValWidthK(0, &base, F), c0, 1e-9);
    EXPECT_NEAR(f->coGetValWidthK(&base, F, M), c0 + 2 * M, 1e-9);
    f->_coAdd(row(1, QStringLiteral("1"), {}, QStringLiteral("0.0001")));
    _CMbTolerD* two = f->rowMbTolerD(1);
    EXPECT_NEAR(two->coGetValWidthK(&base, F, M), width(QStringLiteral("0.0001")) + 2 * M, 1e-9);
    std::vector<tagDVT2D> wh;
    int runs = 0;
    ASSERT_EQ(f->coGetFrameWHs(&base, wh, runs), 2);
    EXPECT_NEAR(wh[0].y, R, 1e-12);
    EXPECT_NEAR(wh[1].y, 3 * R, 1e-12);
    EXPECT_NEAR(f->coGetFrameH(1.0), 3 * R, 1e-12);
    EXPECT_EQ(runs, 2);
}

// Rows 40, 30, 30 wide: two runs, seven points, the step at the bottom of row 0.
TEST(TolerOutline, SteppedPolygon) {
    const std::vector<tagDVT2D> wh = {{40, 10}, {30, 20}, {30, 30}};
    CKVt2Ds poly;
    ASSERT_EQ(_CTvTolerD::_coGetFramePolygon({0, 0}, {1, 0}, wh, 2, poly), 7);
    const tagDVT2D want[7] = {{40, 0}, {0, 0}, {0, -30}, {30, -30}, {30, -10}, {40, -10}, {40, 0}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(poly.GetAt(i).x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(poly.GetAt(i).y, want[i].y) << i;
    }
    // Widths 30, 40, 20 climb two steps from the bottom.
    const std::vector<tagDVT2D> zig = {{30, 10}, {40, 20}, {20, 30}};
    ASSERT_EQ(_CTvTolerD::_coGetFramePolygon({0, 0}, {1, 0}, zig, 3, poly), 9);
    const tagDVT2D want2[9] = {{30, 0}, {0, 0}, {0, -30}, {20, -30}, {20, -20}, {40, -20}, {40, -10}, {30, -10},
                               {30, 0}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_DOUBLE_EQ(poly.GetAt(i).x, want2[i].x) << i;
        EXPECT_DOUBLE_EQ(poly.GetAt(i).y, want2[i].y) << i;
    }
    EXPECT_EQ(_CTvTolerD::_coGetFramePolygon({0, 0}, {1, 0}, {}, 0, poly), 0);
}

// Random rows at several scales and directions: a closed outline of 2k + 3 points whose area
// is the sum of the rows' areas; widths within 1e-6 of each other make one run.
TEST(TolerOutline, RandomRowsGiveTheirArea) {
    std::mt19937 rng(125);
    std::uniform_int_distribution<int> rowsN(1, 6), pick(0, 3);
    std::uniform_real_distribution<double> angle(0, 2 * tvtest::kPi);
    for (double s : tvtest::kScales) {
        for (int k = 0; k < 40; ++k) {
            const int m = rowsN(rng);
            std::vector<tagDVT2D> wh;
            double b = 0, area = 0, prev = -1;
            int runs = 0;
            for (int i = 0; i < m; ++i) {
                // Near-equal neighbours (within 1e-7 of the scale) stay in one run.
                double w = prev > 0 && pick(rng) == 0 ? prev + 1e-7 * std::min(s, 1.0) : s * (10 + 10 * pick(rng));
                const double h = s * (pick(rng) == 0 ? 14 : 7);
                if (prev < 0 || std::fabs(w - prev) >= 1e-6) ++runs;
                b += h;
                area += w * h;
                wh.push_back({w, b});
                prev = w;
            }
            const double a = angle(rng);
            CKVt2Ds poly;
            const tagDVT2D T{s * 3, -s * 5};
            const int N = _CTvTolerD::_coGetFramePolygon(T, {std::cos(a), std::sin(a)}, wh, runs, poly);
            ASSERT_EQ(N, 2 * runs + 3);
            EXPECT_EQ(poly.GetAt(0).x, poly.GetAt(N - 1).x);
            EXPECT_EQ(poly.GetAt(1).x, T.x);
            // Rows merged into one run may differ by up to 1e-6 in width.
            EXPECT_NEAR(areaOf(poly), area, area * 1e-9 + 1e-6 * b) << "scale " << s;
        }
    }
}

// Two consecutive rows with the same symbol share one symbol centred over both, and their
// separator starts after the symbol cell; the value separator of a two-line row spans the
// value cell only.
TEST_F(TolerLayout, SharedSymbolAndSeparators) {
    Owned f(makeFrame({{0, 0}, {10, 10}}, 0.0));
    f->m_bySymCode = 1;
    f->m_strVal = QStringLiteral("0.1");
    f->_coAdd(row(1, QStringLiteral("0.2"), {"A"}));
    f->_coAdd(row(2, QStringLiteral("0.3"), {}, QStringLiteral("0.4")));
    _CZlFont F;
    double R = 0, M = 0;
    f->coGetLayout(&base, F, R, M);
    const tagDVT2D T{0, 0};
    kdc.kBeginDraw();
    f->_ckDrawSym(&kdc, T, F, R);
    kdc.kEndDraw();
    // Symbol 1 (one line) once over rows 0-1, symbol 2 (a parallelogram of four segments)
    // over the two lines of row 2.
    ASSERT_EQ(recs().size(), 5u);
    EXPECT_EQ(recs()[0].kind, CDrawRecord::LINE);
    EXPECT_EQ(recs()[0].pts[0].y, 300 + 4 * 7);
    EXPECT_EQ(recs()[0].pts[0].x, 400 + 4 * (3.5 - 1.75));
    int top = 600, bottom = 0;
    for (size_t i = 1; i < recs().size(); ++i)
        for (const CPoint& p : recs()[i].pts) {
            top = std::min(top, int(p.y));
            bottom = std::max(bottom, int(p.y));
        }
    EXPECT_NEAR((top + bottom) / 2.0, 300 + 4 * 21, 1);

    view(CRect(0, 0, 800, 600));
    kdc.kBeginDraw();
    f->_ckDrawSeparators(&kdc, &base, T, F, R, M);
    kdc.kEndDraw();
    std::vector<std::pair<CPoint, CPoint>> horizontal;
    for (const CDrawRecord& r : recs())
        if (r.kind == CDrawRecord::LINE && r.pts[0].y == r.pts[1].y) horizontal.push_back({r.pts[0], r.pts[1]});
    ASSERT_EQ(horizontal.size(), 3u);
    // Rows 0 and 1 share symbol 1: the line starts at R.
    EXPECT_EQ(horizontal[0].first.x, 400 + 4 * 7);
    EXPECT_EQ(horizontal[0].first.y, 300 + 4 * 7);
    // Rows 1 and 2 differ: the line starts at the frame's left side.
    EXPECT_EQ(horizontal[1].first.x, 400);
    // Row 2's value lines are parted over its value cell only.
    const double V = f->rowMbTolerD(2)->coGetValWidthK(&base, F, M);
    EXPECT_EQ(horizontal[2].first.x, 400 + 4 * 7);
    EXPECT_NEAR(horizontal[2].second.x, 400 + 4 * (7 + V), 1);
    EXPECT_EQ(horizontal[2].first.y, 300 + 4 * 21);
}

// Where the frame sits at the end of its leader.
TEST_F(TolerLayout, FrameSideAtTheLeaderEnd) {
    struct Case {
        const char* name;
        std::vector<tagDVT2D> pts;
        int offLeft;
        tagDVT2D dir;
        bool left;
    } cases[] = {
        {"along the text", {{0, 0}, {10, 10}, {20, 10}}, 0, {1, 0}, false},
        {"against the text", {{0, 0}, {10, 10}, {0, 10}}, 0, {-1, 0}, true},
        {"against, off-left set", {{0, 0}, {10, 10}, {0, 10}}, 1, {-1, 0}, true},
        {"perpendicular", {{0, 0}, {0, 10}}, 0, {1, 0}, false},
        {"perpendicular, off-left", {{0, 0}, {0, 10}}, 1, {-1, 0}, true},
        {"slightly against", {{0, 0}, {10, 10}, {9.9, 30}}, 0, {-1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned f(makeFrame({{0, 0}}, 5.0));
        f->m_pts.ckSetData(int(c.pts.size()), c.pts.data());
        f->coSetOffLine(1, c.offLeft);
        f->m_strVal = QStringLiteral("0.1");
        f->_coAdd(row(8, QStringLiteral("0.2"), {"A", "B"}));
        f->_coAdd(row(8, QStringLiteral("0.3")));
        tagDVT2D dir;
        ASSERT_EQ(f->_coGetOffLineDir(&dir, 0), 1);
        EXPECT_NEAR(dir.x, c.dir.x, 1e-12);
        EXPECT_EQ(f->_coIsLineEndVert(), c.pts.size() == 2 ? 1 : 0);
        const tagDVT2D last = c.pts.back();
        const tagDVT2D K{last.x + 5 * dir.x, last.y};
        tagDVT2D link[2];
        ASSERT_EQ(f->coGetFrameLinkLn(&base, link), 1);
        EXPECT_NEAR(link[1].x, K.x, 1e-12);
        tagDVT2D T;
        ASSERT_EQ(f->coGetFrameTopLeftVt(&base, &T), 1);
        const double H = 3 * kRowH;
        EXPECT_NEAR(T.y, K.y + H / 2, 1e-12);
        // Against the text the link meets the middle row's right side.
        EXPECT_NEAR(T.x, c.left ? K.x - f->coGetFrameW(&base, 1) : K.x, 1e-9);
        EXPECT_NEAR(f->coGetFrameWc(&base), f->coGetFrameW(&base, 1), 1e-12);
    }
}

// Adjusting turns the last segment along the offset direction, its length kept (three points
// and more only).
TEST_F(TolerLayout, OffsetDirectionAdjustsTheLastSegment) {
    Owned f(makeFrame({{0, 0}, {10, 10}, {13, 14}}));
    tagDVT2D dir;
    ASSERT_EQ(f->_coGetOffLineDir(&dir, 1), 1);
    EXPECT_NEAR(f->m_pts.GetAt(2).x, 15, 1e-12);
    EXPECT_NEAR(f->m_pts.GetAt(2).y, 10, 1e-12);
    Owned two(makeFrame({{0, 0}, {3, 4}}));
    two->_coGetOffLineDir(&dir, 1);
    EXPECT_EQ(two->m_pts.GetAt(1).x, 3);
    // Coincident last points: the text direction and 0.
    Owned same(makeFrame({{0, 0}, {5, 5}, {5, 5}}, 5.0, {0, 1}));
    EXPECT_EQ(same->_coGetOffLineDir(&dir, 1), 0);
    EXPECT_EQ(dir.y, 1.0);
    // No offset line: (1, 0) and 0.
    same->coSetOffLine(0, 0);
    EXPECT_EQ(same->_coGetOffLineDir(&dir, 0), 0);
    EXPECT_EQ(dir.x, 1.0);
    tagDVT2D T;
    EXPECT_EQ(same->coGetFrameTopLeftVt(&base, &T), 0);
}

// A link of length 0 gives no link line, but the corner is there at the last point's height.
TEST_F(TolerLayout, ZeroLinkKeepsTheCorner) {
    for (double link : {0.0, 1e-7, -1e-7}) {
        Owned f(makeFrame({{0, 0}, {10, 10}, {20, 10}}, link));
        tagDVT2D ln[2];
        EXPECT_EQ(f->coGetFrameLinkLn(&base, ln), 0) << link;
        tagDVT2D T;
        ASSERT_EQ(f->coGetFrameTopLeftVt(&base, &T), 1);
        EXPECT_NEAR(T.x, 20, 1e-6);
        EXPECT_NEAR(T.y, 10 + kRowH / 2, 1e-12);
    }
}

// Comment 1 lies above the frame and comment 2 below it, one line spacing away, whatever
// reference code the comment font holds.
TEST_F(TolerLayout, CommentsAboveAndBelow) {
    for (BYTE place : {1, 3, 5, 7, 9}) {
        SCOPED_TRACE(int(place));
        Owned f(makeFrame({{0, 0}, {10, 10}, {20, 10}}));
        f->m_strVal = QStringLiteral("0.1");
        f->m_fontCmt.m_byPlace = place;
        f->m_strCmt1 = QStringLiteral("2X");
        f->m_strCmt2 = QStringLiteral("CZ");
        tagDVT2D T;
        ASSERT_EQ(f->coGetFrameTopLeftVt(&base, &T), 1);
        tagDVT2D b1[4], b2[4];
        ASSERT_EQ(f->_coGetCmtBox(&base, T, 1, b1), 1);
        ASSERT_EQ(f->_coGetCmtBox(&base, T, 2, b2), 1);
        const double p = f->m_fontCmt.m_dLinePitch;
        CKDReg2D r1, r2;
        r1.kPreReg();
        r1.kExpand(4, b1);
        r2.kPreReg();
        r2.kExpand(4, b2);
        EXPECT_NEAR(r1.vmin.y, T.y + p, 1e-9);
        EXPECT_NEAR(r1.vmin.x, T.x + kMargin, 1e-9);
        EXPECT_NEAR(r2.vmax.y, T.y - kRowH - p, 1e-9);
        CKDReg2D all;
        ASSERT_EQ(f->_coCalReg2D(&base, T, &all), 1);
        EXPECT_NEAR(all.vmax.y, r1.vmax.y, 1e-9);
        EXPECT_NEAR(all.vmin.y, r2.vmin.y, 1e-9);
        f->m_strCmt2.clear();
        EXPECT_EQ(f->_coGetCmtBox(&base, T, 2, b2), 0);
    }
}

// Sizes follow the plot scale: the frame keeps its paper size; a cache measured at another
// scale is not used.
TEST_F(TolerLayout, PlotScaleKeepsThePaperSize) {
    Owned f(makeFrame({{0, 0}, {10, 10}, {20, 10}}));
    f->m_strVal = QStringLiteral("0.05");
    f->m_dtm.Add(datum(QStringLiteral("A")));
    f->m_dtm.Add(datum(QStringLiteral("BC"), 0, QStringLiteral("D")));
    CKVt2Ds one;
    ASSERT_GT(f->coGetFramePolygon(&base, one), 0);
    for (double s : {2.0, 0.5, 1e-3, 1e3}) {
        SCOPED_TRACE(s);
        base.ckGetCZlEnv()->ckSetPScaleEx(s);
        CKVt2Ds poly;
        ASSERT_GT(f->coGetFramePolygon(&base, poly), 0);
        const tagDVT2D last{20, 10};
        for (int i = 0; i < poly.ckGetCn(); ++i) {
            // Each point is the scale-1 point scaled about the link's end at the leader.
            const tagDVT2D k1{last.x + 5, last.y}, ks{last.x + 5 * s, last.y};
            EXPECT_NEAR(poly.GetAt(i).x - ks.x, s * (one.GetAt(i).x - k1.x), 1e-9 * std::max(1.0, s)) << i;
            EXPECT_NEAR(poly.GetAt(i).y - ks.y, s * (one.GetAt(i).y - k1.y), 1e-9 * std::max(1.0, s)) << i;
        }
    }
    base.ckGetCZlEnv()->ckSetPScaleEx(1.0);
}
