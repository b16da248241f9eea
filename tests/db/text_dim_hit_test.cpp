// Picking the chamfer, large-arc, ordinate and coordinate dimensions: the value text box
// (part 0), the figure pieces, the second text box of a coordinate origin, a coordinate
// dimension without pieces, misses outside, and the crossing test, at several scales.

#include "tests/db/text_dimrad_support.h"

#include "db/geom/sub_marks.h"
#include "db/geom/sub_pieces.h"
#include "db/select/pick_state.h"
#include "db/text/dim_geo.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimo.h"
#include "db/text/dimz.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dim_hit_tests {

using namespace dimradtest;
using dimgeo::mid;

class DimHitTest : public dimltest::DimlTest {
protected:
    void SetUp() override {
        DimlTest::SetUp();
        saved = _kGetSelectTolr();
        _kSetSelectTolr(0.5);
    }
    void TearDown() override { _kSetSelectTolr(saved); }

    std::unique_ptr<CZlDim> chamfer(double s) {
        auto d = std::make_unique<CZlDimc>();
        commonAttrs(*d, 14);
        _CZlDimc& r = d->m_dimc;
        r.termLength = 3;
        r.pts[0] = {0, 0};
        r.pts[1] = {s, s};
        r.pts[2] = r.pts[3] = r.pts[4] = r.extBase = {s / 2, s / 2};
        r.pts[3] = r.pts[4] = {2 * s, 0.5 * s};
        return finish(std::move(d));
    }
    std::unique_ptr<CZlDim> largeArc(double s) {
        auto d = std::make_unique<CZlDimb>();
        commonAttrs(*d, 12);
        _CZlDimb& r = d->m_dimb;
        r.termLength = 3;
        r.shaftLength = 2;
        const tagDVT2D p[5] = {{0, 0}, {10 * s, 0}, {6 * s, 0}, {5 * s, s}, {2 * s, s}};
        std::copy(p, p + 5, r.pts);
        return finish(std::move(d));
    }
    std::unique_ptr<CZlDim> ordinate(double s) {
        auto d = std::make_unique<CZlDimo>();
        commonAttrs(*d, 7);
        d->m_dimAttr.m_byTermStart = 0;
        d->m_strAttr.m_font.m_vtDir = {0, 1};
        _CZlDimo& r = d->m_dimo;
        r.dimDistance = 1;
        r.overshoot = 2;
        const tagDVT2D p[9] = {{0, 0}, {3 * s, s}, {0, 5 * s}, {3 * s, 5 * s}, {}, {}, {}, {3 * s, 60 * s}, {}};
        std::copy(p, p + 9, r.pts);
        return finish(std::move(d));
    }
    std::unique_ptr<CZlDim> coordinate(double s, int kind, bool line) {
        auto d = std::make_unique<CZlDimz>();
        commonAttrs(*d, kind);
        d->m_dimAttr.ckSetDimA_sw1(line ? 1 : 0);
        d->m_dimAttr.ckSetDimA_sw2(1);
        d->m_termLength = 3;
        d->m_overshoot = 2;
        d->m_markHeight = line ? 2 : 0;
        d->m_pts[0] = {0, 0};
        d->m_pts[1] = {s, s};
        d->m_pts[2] = d->m_pts[3] = {4 * s, 3 * s};
        if (kind == 24) {
            d->m_strAttr.m_str = QStringLiteral("X");
            d->m_yText = QStringLiteral("Y");
        }
        // Kind 26 shows its own label.
        if (kind == 26) d->m_strAttr.m_str = QStringLiteral("P1");
        return finish(std::move(d));
    }
    template <class T> std::unique_ptr<CZlDim> finish(std::unique_ptr<T> d) {
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, root());
        return d;
    }
    // A point on the first segment of the first line or polyline piece.
    static bool pointOnPiece(CZlDim& d, tagDVT2D* out) {
        for (int i = 0; d.m_pDrawFig && i < d.m_pDrawFig->ckGetCn(); ++i) {
            CZlSubEnt* p = d.m_pDrawFig->ckGetObj(i);
            if (auto* l = dynamic_cast<CZlSubLine*>(p)) {
                if (dimgeo::dist(l->vt[0], l->vt[1]) <= 0.0) continue;
                *out = mid(l->vt[0], l->vt[1]);
                return true;
            }
            if (auto* pl = dynamic_cast<CKZlSubPoly*>(p); pl && pl->m_poly.m_n >= 2) {
                const tagDVT2D* v = pl->m_poly.pts();
                for (int k = 0; k + 1 < pl->m_poly.m_n; ++k)
                    if (dimgeo::dist(v[k], v[k + 1]) > 1e-6) {
                        *out = mid(v[k], v[k + 1]);
                        return true;
                    }
            }
        }
        return false;
    }
    double saved = 0.0;
};

TEST_F(DimHitTest, TextFigureAndMisses) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CZlDim>(double)> make;
        bool pieces;
    };
    const Case cases[] = {
        {"chamfer", [this](double s) { return chamfer(s); }, true},
        {"large arc", [this](double s) { return largeArc(s); }, true},
        {"ordinate", [this](double s) { return ordinate(s); }, true},
        {"coordinate 25", [this](double s) { return coordinate(s, 25, true); }, true},
        {"coordinate 26 without line", [this](double s) { return coordinate(s, 26, false); }, false},
        {"coordinate origin", [this](double s) { return coordinate(s, 24, true); }, true},
    };
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(s) + " " + c.what);
            auto d = c.make(s);
            ASSERT_EQ(d->m_pDrawFig != nullptr, c.pieces);
            int part = -1;
            double dist = -1;
            const tagDVT2D text = mid(d->m_textBox[0], d->m_textBox[2]);
            EXPECT_EQ(d->ckSelect(&text, &part, &dist), 1);
            EXPECT_EQ(part, 0);
            tagDVT2D on;
            if (c.pieces && pointOnPiece(*d, &on)) {
                // Under the selection-by-figure switch the text box is left out.
                _CSelGt figureOnly(1);
                EXPECT_EQ(d->ckSelect(&on, &part, &dist), 1);
                EXPECT_LE(dist, 1e-12 * s * s + 1e-18);
            }
            const tagDVT2D far{d->m_reg.vmax.x + 10, d->m_reg.vmax.y + 10};
            EXPECT_EQ(d->ckSelect(&far, &part, &dist), 0);
            // Crossing: a segment through the text box, and one beside the region.
            const tagDVT2D across[2] = {{text.x - 1e3 * s - 100, text.y}, {text.x + 1e3 * s + 100, text.y}};
            EXPECT_EQ(d->ckSelectCross(across), 1);
            const tagDVT2D beside[2] = {far, {far.x + 5, far.y + 5}};
            EXPECT_EQ(d->ckSelectCross(beside), 0);
        }
    }
}

// A coordinate origin's second text box answers as part 0 when the first misses.
TEST_F(DimHitTest, OriginSecondTextBox) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        auto d = coordinate(s, 24, true);
        auto* z = static_cast<CZlDimz*>(d.get());
        const tagDVT2D in = mid(z->m_yTextBox[0], z->m_yTextBox[2]);
        int part = -1;
        double dist = -1;
        ASSERT_EQ(d->ckSelect(&in, &part, &dist), 1);
        EXPECT_EQ(part, 0);
        z->m_yText.clear();
        EXPECT_EQ(d->ckSelect(&in, &part, &dist), 0) << "an empty second text has no box";
    }
}

} // namespace dim_hit_tests
