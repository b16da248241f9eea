// Characteristic symbols of tolerance frames: the unit figures, their placement by position,
// direction and size, the prefix and letter texts and the circled-letter mark.

#include "tests/db/drawdb_support.h"
#include "tests/db/toler_support.h"

#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace toltest;

namespace {

bool closeTo(const tagDVT2D& p, double x, double y, double tol) {
    return std::fabs(p.x - x) <= tol && std::fabs(p.y - y) <= tol;
}

class TolerSym : public drawdbtest::DrawDb {};

// Horizontal device extent of a recorded primitive: (min x, max x).
std::pair<int, int> spanX(const CDrawRecord& r) {
    int lo = r.pts.empty() ? 0 : r.pts[0].x, hi = lo;
    for (const CPoint& p : r.pts) {
        lo = std::min(lo, int(p.x));
        hi = std::max(hi, int(p.x));
    }
    return {lo, hi};
}

} // namespace

TEST(TolerSymTable, CodesWithoutFigureLeaveTheOutputAlone) {
    for (int code : {0, 15, -1, 255}) {
        CZlSubGrp out;
        out.ckStackLine(0, {0, 0}, {1, 1}, 0);
        EXPECT_EQ(_CMbTolerD::s_ckGetTolerSymSubGrp(out, {0, 0}, {1, 0}, code, 3.5), 0) << code;
        EXPECT_EQ(out.ckGetCn(), 1);
    }
    EXPECT_EQ(_oGetTolerSymbFig(-1), nullptr);
    EXPECT_EQ(_oGetTolerSymbFig(14), nullptr);
    // One table for the process.
    EXPECT_EQ(_oGetTolerSymbFig(3), _oGetTolerSymbFig(3));
    // Pieces per figure, as stored.
    const int pieces[14] = {1, 1, 1, 3, 1, 2, 2, 2, 1, 3, 2, 3, 2, 3};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(_oGetTolerSymbFig(i)->ckGetCn(), pieces[i]) << i + 1;
}

TEST(TolerSymTable, ProfileArcPlaced) {
    CZlSubGrp out;
    ASSERT_EQ(_CMbTolerD::s_ckGetTolerSymSubGrp(out, {10, 20}, {1, 0}, 5, 3.5), 1);
    ASSERT_EQ(out.ckGetCn(), 1);
    auto* arc = dynamic_cast<CZlSubArc*>(out.ckGetObj(0));
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(closeTo(arc->vt[0], 10, 19.125, 1e-12));
    EXPECT_NEAR(arc->r, 1.75, 1e-12);
    EXPECT_TRUE(closeTo(arc->vt[1], 11.75, 19.125, 1e-12));
    EXPECT_TRUE(closeTo(arc->vt[2], 8.25, 19.125, 1e-12));
    EXPECT_EQ(arc->dir, 1);
}

// Direction (1, 0) leaves the figure unturned; (0, 1) turns it a quarter counter-clockwise.
TEST(TolerSymTable, DirectionTurnsTheFigure) {
    struct Case {
        tagDVT2D dir;
        tagDVT2D start, end;
    } cases[] = {
        {{1, 0}, {-1, 0}, {1, 0}},
        {{0, 1}, {0, -1}, {0, 1}},
        {{-1, 0}, {1, 0}, {-1, 0}},
        {{0, -1}, {0, 1}, {0, -1}},
    };
    for (const Case& c : cases) {
        CZlSubGrp out;
        ASSERT_EQ(_CMbTolerD::s_ckGetTolerSymSubGrp(out, {0, 0}, c.dir, 1, 2.0), 1);
        auto* ln = dynamic_cast<CZlSubLine*>(out.ckGetObj(0));
        ASSERT_NE(ln, nullptr);
        EXPECT_TRUE(closeTo(ln->vt[0], c.start.x, c.start.y, 1e-12)) << c.dir.x << "," << c.dir.y;
        EXPECT_TRUE(closeTo(ln->vt[1], c.end.x, c.end.y, 1e-12));
    }
    // The perpendicular symbol's stem turns with the frame: upright text, vertical stem.
    CZlSubGrp perp;
    _CMbTolerD::s_ckGetTolerSymSubGrp(perp, {0, 0}, {0, 1}, 8, 10.0);
    auto* stem = dynamic_cast<CZlSubLine*>(perp.ckGetObj(1));
    ASSERT_NE(stem, nullptr);
    EXPECT_TRUE(closeTo(stem->vt[0], 3, 0, 1e-12));
    EXPECT_TRUE(closeTo(stem->vt[1], -3, 0, 1e-12));
}

// Every placed figure lies within the square of its size about the position, turned with the
// direction, at every scale and direction; the table stays as it was.
TEST(TolerSymTable, PlacedFiguresStayInTheirSquare) {
    std::mt19937 rng(121);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * tvtest::kPi), off(-1.0, 1.0);
    CKDReg2D unit[14];
    for (int i = 0; i < 14; ++i)
        const_cast<CZlSubGrp*>(_oGetTolerSymbFig(i))->ckGetReg2D(&unit[i]);
    for (double scale : tvtest::kScales) {
        for (int k = 0; k < 10; ++k) {
            const double a = angle(rng);
            const tagDVT2D dir{std::cos(a), std::sin(a)};
            const tagDVT2D pos{off(rng) * scale * 100, off(rng) * scale * 100};
            for (int code = 1; code <= 14; ++code) {
                CZlSubGrp out;
                ASSERT_EQ(_CMbTolerD::s_ckGetTolerSymSubGrp(out, pos, dir, code, scale), 1);
                const int n = out.ckGetFeatureVts(nullptr);
                std::vector<tagDVT2D> pts(static_cast<size_t>(n));
                out.ckGetFeatureVts(pts.data());
                for (const tagDVT2D& p : pts) {
                    // Back into the unit frame of the figure.
                    const double dx = (p.x - pos.x) / scale, dy = (p.y - pos.y) / scale;
                    const double ux = dx * dir.x + dy * dir.y, uy = -dx * dir.y + dy * dir.x;
                    EXPECT_LE(std::fabs(ux), 0.5 + 1e-9) << code << " at " << scale;
                    EXPECT_LE(std::fabs(uy), 0.5 + 1e-9) << code << " at " << scale;
                }
            }
        }
    }
    for (int i = 0; i < 14; ++i) {
        CKDReg2D again;
        const_cast<CZlSubGrp*>(_oGetTolerSymbFig(i))->ckGetReg2D(&again);
        EXPECT_EQ(again.vmin.x, unit[i].vmin.x);
        EXPECT_EQ(again.vmax.y, unit[i].vmax.y);
    }
}

TEST(TolerSymTable, PrefixAndLetterTexts) {
    QString s = QStringLiteral("x");
    EXPECT_EQ(CZlToler::s_coGetTolerSyCirc(1, s), 1);
    EXPECT_EQ(s, QString::fromUtf16(u"\uFF33\u03C6"));
    EXPECT_EQ(CZlToler::s_coGetTolerSyCirc(2, s), 1);
    EXPECT_EQ(s, QString::fromUtf16(u"\u03C6"));
    for (int kind : {0, 3, 255}) {
        s = QStringLiteral("x");
        EXPECT_EQ(CZlToler::s_coGetTolerSyCirc(kind, s), 0);
        EXPECT_TRUE(s.isEmpty());
    }
    const char* letters[] = {"M", "L", "S", "P", "F"};
    for (int code = 1; code <= 5; ++code) {
        EXPECT_EQ(_CMbTolerD::s_coGetTolerForm(code, s), 1);
        EXPECT_EQ(s, QString::fromLatin1(letters[code - 1]));
    }
    for (int code : {0, 6, 200}) {
        s = QStringLiteral("x");
        EXPECT_EQ(_CMbTolerD::s_coGetTolerForm(code, s), 0);
        EXPECT_TRUE(s.isEmpty());
    }
}

TEST_F(TolerSym, DrawingASymbolWithoutFigureDrawsNothing) {
    kdc.kBeginDraw();
    _CMbTolerD::s_ckDrawTolerSym(&kdc, {0, 0}, {1, 0}, 0, 3.5);
    _CMbTolerD::s_ckDrawTolerSym(&kdc, {0, 0}, {1, 0}, 15, 3.5);
    EXPECT_TRUE(recs().empty());
    _CMbTolerD::s_ckDrawTolerSym(&kdc, {0, 0}, {1, 0}, 3, 10.0);
    kdc.kEndDraw();
    ASSERT_EQ(recs().size(), 1u);
    // Radius 4.5 mm at 4 pixels per millimetre: 36 pixels across.
    const auto [lo, hi] = spanX(recs()[0]);
    EXPECT_NEAR(hi - lo, 36, 1);
    EXPECT_NEAR((hi + lo) / 2.0, 400, 1);
}

// The circled letter: a circle of radius 0.55 h right of the position and the letter inside;
// the font's height and width and the surface's text-clip switch are as before.
TEST_F(TolerSym, CircledLetterRestoresFontAndClip) {
    for (int clip : {0, 1}) {
        view(CRect(0, 0, 800, 600));
        _CZlFont f = font(4.0);
        f.m_dWidth = 3.0;
        f.m_iFont = 2;
        const _CZlFont before = f;
        kdc.ckSetTextClip(clip);
        kdc.kBeginDraw();
        _CMbTolerD::s_ckDrawTolerForm(&kdc, &base, 1, {10, 0}, f);
        _CMbTolerD::s_ckDrawTolerForm(&kdc, &base, 6, {10, 0}, f);
        kdc.kEndDraw();
        EXPECT_EQ(f, before);
        EXPECT_EQ(kdc.ckSetTextClip(clip), clip);
        int circles = 0, texts = 0;
        for (const CDrawRecord& r : recs()) {
            if (r.kind == CDrawRecord::POLYLINE) {
                ++circles;
                // Centre 10 + 2.2 mm, radius 2.2 mm.
                const auto [lo, hi] = spanX(r);
                EXPECT_NEAR((lo + hi) / 2.0, 400 + 4 * 12.2, 1);
                EXPECT_NEAR(hi - lo, 4 * 4.4, 1);
            }
            if (r.kind == CDrawRecord::TEXT) {
                ++texts;
                EXPECT_EQ(r.text, QStringLiteral("M"));
            }
        }
        EXPECT_EQ(circles, 1);
        EXPECT_EQ(texts, 1);
    }
}
