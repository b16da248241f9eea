// Large-arc dimensions: the jogged line and its mark, swinging the line about the centre,
// scaling with and without a fixed text, attribute exchange, annotation scaling, copies and
// transforms, at several scales.

#include "tests/db/text_dimrad_support.h"

#include "db/core/ppp_tbl.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/sub_marks.h"
#include "db/text/dim_geo.h"
#include "db/text/dimb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace dimb_tests {

using namespace dimradtest;

class DimbTest : public dimltest::DimlTest {
protected:
    // Kind 12 (or 20) of the arc about (0, 0) through (10 s, 0): the line jogs towards the
    // centre from the mark at P1.
    std::unique_ptr<CZlDimb> dim(double s, int kind = 12) {
        auto d = std::make_unique<CZlDimb>();
        commonAttrs(*d, kind);
        _CZlDimb& r = d->m_dimb;
        r.termLength = 3;
        r.shaftLength = 2;
        r.pts[0] = {0, 0};
        r.pts[1] = {10 * s, 0};
        r.pts[2] = {6 * s, 0};
        r.pts[3] = {5 * s, 1 * s};
        r.pts[4] = {2 * s, 1 * s};
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, root());
        return d;
    }
};

// The commands' work dimension: constructed empty whatever the memory held, then given its
// kind, marks and definition points and handed to the re-computation.
TEST_F(DimbTest, EmptyWorkDimensionTakesTheCommandsPoints) {
    alignas(CZlDimb) unsigned char raw[sizeof(CZlDimb)];
    std::memset(raw, 0xA5, sizeof raw);
    auto* w = ::new (static_cast<void*>(raw)) CZlDimb();
    EXPECT_EQ(w->ckType(), 16);
    BYTE img[_CZlDimb::kImageSize];
    w->m_dimb.coToImage(img);
    for (int i = 0; i < _CZlDimb::kImageSize; ++i) EXPECT_EQ(img[i], 0) << i;
    EXPECT_EQ(w->m_dimAttr.m_byKind, 0);
    EXPECT_EQ(w->m_dimAttr.m_byTermStart, 0);
    EXPECT_EQ(w->m_pDrawFig, nullptr);
    EXPECT_EQ(w->m_pPppTbl, nullptr);
    EXPECT_TRUE(w->m_strAttr.m_str.isEmpty());
    tagDVT2D f[5];
    ASSERT_EQ(w->ckGetFeatureVts(f), 5);
    for (const tagDVT2D& p : f) EXPECT_TRUE(near(p, {0, 0}, 0.0));
    w->~CZlDimb();

    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int kind : {12, 20}) {
            SCOPED_TRACE(std::to_string(s) + " kind " + std::to_string(kind));
            CZlDimb d;
            commonAttrs(d, kind);
            d.m_dimb.termLength = 3;
            tagDVT2D q[5] = {{s, 2 * s}, {11 * s, 2 * s}, {7 * s, 2 * s}, {6 * s, 3 * s}, {3 * s, 3 * s}};
            ASSERT_EQ(d.ckChxEntPnt(root(), q, 1, nullptr), 1);
            for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(d.m_dimb.pts[i], q[i], 0.0)) << i;
            EXPECT_NEAR(d.ckGetDimnAutoValue(0), (kind == 12 ? 10 : 20) * s, 1e-9 * s);
            QString text;
            d.ckCalDimnValueStr(root(), &text, 0);
            EXPECT_TRUE(text.startsWith(kind == 12 ? QStringLiteral("R") : QString::fromUtf16(u"\u03C6")))
                << text.toStdString();
            d.ckCalReg2D(nullptr, root());
            ASSERT_TRUE(d.m_pDrawFig);
            EXPECT_EQ(d.m_pDrawFig->ckGetCn(), 2);
            for (int i = 1; i < 5; ++i) EXPECT_TRUE(d.m_reg.kIsInSide(q[i], 1e-9 * s)) << i;
        }
    }
}

// The figure: the polyline P1-P4 and the mark at P1 drawn from the centre; without a mark
// kind only the polyline.
TEST_F(DimbTest, FigureByMarkKind) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        auto d = dim(s);
        ASSERT_TRUE(d->m_pDrawFig);
        EXPECT_EQ(d->m_pDrawFig->ckGetCn(), 2);
        const auto* poly = dynamic_cast<CKZlSubPoly*>(d->m_pDrawFig->ckGetObj(0));
        ASSERT_TRUE(poly);
        d->m_dimAttr.m_byTermStart = 0;
        d->ckCalReg2D(nullptr, root());
        ASSERT_TRUE(d->m_pDrawFig);
        EXPECT_EQ(d->m_pDrawFig->ckGetCn(), 1);
        EXPECT_TRUE(dynamic_cast<CKZlSubPoly*>(d->m_pDrawFig->ckGetObj(0)));
        // The region holds every corner of the line.
        for (int i = 1; i < 5; ++i) {
            const tagDVT2D q = d->m_dimb.pts[i];
            EXPECT_TRUE(q.x >= d->m_reg.vmin.x - 1e-9 * s && q.x <= d->m_reg.vmax.x + 1e-9 * s) << i;
        }
        tagDVT2D hp{9, 9};
        EXPECT_EQ(d->ckGetHPDir(&hp), 0);
        EXPECT_TRUE(near(hp, {0, 0}, 0.0));
    }
}

// Swinging the line to a pick at another distance keeps the radius and the measured value.
TEST_F(DimbTest, MoveLineKeepsRadius) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int kind : {12, 20}) {
            for (double a : {0.3, 2.0, -1.2, 3.14159}) {
                SCOPED_TRACE(std::to_string(s) + " kind " + std::to_string(kind) + " angle " + std::to_string(a));
                auto d = dim(s, kind);
                const double value = d->ckGetDimnAutoValue(0);
                const double r = dimgeo::dist(d->m_dimb.pts[1], d->m_dimb.pts[0]);
                const double l23 = dimgeo::dist(d->m_dimb.pts[2], d->m_dimb.pts[3]);
                tagDVT2D g{3 * s * std::cos(a), 3 * s * std::sin(a)};
                ASSERT_EQ(d->ckMoveDimLine(root(), &g, 0), 1);
                const _CZlDimb& m = d->m_dimb;
                EXPECT_NEAR(dimgeo::dist(m.pts[1], m.pts[0]), r, 1e-9 * s);
                EXPECT_NEAR(d->ckGetDimnAutoValue(0), value, 1e-9 * s);
                EXPECT_NEAR(dimgeo::dist(m.pts[2], m.pts[3]), l23, 1e-9 * s);
                EXPECT_NEAR(std::atan2(m.pts[1].y, m.pts[1].x), std::atan2(g.y, g.x), 1e-9);
            }
        }
    }
}

// Scaling rewrites a text that shows the automatic value; a fixed text stays.
TEST_F(DimbTest, ScaleWithAndWithoutFixedText) {
    for (int kind : {12, 20}) {
        SCOPED_TRACE(kind);
        auto d = dim(1.0, kind);
        d->ckCalDimnValueStr(root(), nullptr, 0);
        const QString before = d->m_strAttr.m_str;
        const tagDVT2D c{0, 0};
        d->ckScale(&c, 2.0, root());
        QString s;
        d->ckCalDimnValueStr(root(), &s, 0);
        EXPECT_EQ(s, kind == 12 ? QStringLiteral("R20") : QString::fromUtf16(u"\u03C640"));
        EXPECT_NE(d->m_strAttr.m_str, before);

        auto fixed = dim(1.0, kind);
        fixed->m_strAttr.m_str = QStringLiteral("R10 (ref)");
        fixed->m_dimAttr.ckSetDimA_textFlag(1);
        fixed->ckScale(&c, 2.0, root());
        EXPECT_EQ(fixed->m_strAttr.m_str, QStringLiteral("R10 (ref)"));
        EXPECT_TRUE(near(fixed->m_dimb.pts[1], {20, 0}, 1e-12));
    }
}

// Attribute exchange: mark and shaft lengths; arc-length type 2 clears the arc-length bit.
TEST_F(DimbTest, AttributesAndAnnotationScale) {
    auto d = dim(1.0);
    CZlDimExAttr attr;
    d->ckGetCZlDimExAttr(&base, &attr);
    EXPECT_EQ(attr.m_dTermLength, 3.0);
    EXPECT_EQ(attr.m_dShaftLength, 2.0);
    d->m_dimAttr.ckSetDimA_atype(1);
    attr.m_byArcLenType = 2;
    attr.m_dShaftLength = 7;
    d->ckPutCZlDimExAttr(&attr);
    EXPECT_EQ(d->m_dimAttr.kmDimA_atype(), 0);
    EXPECT_EQ(d->m_dimb.shaftLength, 7.0);
    _CZlDimExMap map;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&attr, &map), 1);

    // A free offset moves towards the standard one for f < 1 and away for f > 1, whatever the
    // leader mode.
    for (const auto& [f, mode] : {std::pair{0.5, 1}, std::pair{2.0, 1}, std::pair{2.0, 0}, std::pair{0.5, 2}}) {
        SCOPED_TRACE(std::to_string(f) + " mode " + std::to_string(mode));
        auto a = dim(1.0);
        a->m_dimAttr.m_byLeaderMode = BYTE(mode);
        tagDVT2D std{0, 0};
        a->_ckCalDimrStdTextRefOffset(&base, &std.x, &std.y, a->m_dimb.pts);
        a->m_strAttr.m_font.m_dRefOffX = std.x + 4;
        a->m_strAttr.m_font.m_dRefOffY = std.y - 2;
        a->cvAnnScale(root(), f);
        EXPECT_NEAR(a->m_strAttr.m_font.m_dRefOffX - std.x, 4 * f, 1e-12);
        EXPECT_NEAR(a->m_strAttr.m_font.m_dRefOffY - std.y, -2 * f, 1e-12);
        EXPECT_EQ(a->m_dimb.termLength, 3 * f);
        EXPECT_EQ(a->m_dimb.shaftLength, 2 * f);
    }
}

// A copy has no parameter list while the source keeps it; transforms come back; the record
// image reads back.
TEST_F(DimbTest, CopiesAndTransforms) {
    auto d = dim(1.0);
    d->m_pPppTbl = std::make_unique<CZlPppTbl>();
    d->m_byOpt |= CZlEnt::OPT_PPP;
    std::unique_ptr<CZlDimb> copy(static_cast<CZlDimb*>(d->ckDup(root())));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ckType(), 16);
    EXPECT_EQ(copy->m_pPppTbl, nullptr);
    EXPECT_EQ(copy->m_byOpt & CZlEnt::OPT_PPP, 0);
    EXPECT_NE(d->m_byOpt & CZlEnt::OPT_PPP, 0);
    EXPECT_EQ(std::memcmp(copy->m_dimb.pts, d->m_dimb.pts, sizeof d->m_dimb.pts), 0);
    for (double s : {1e-3, 1.0, 1e7}) {
        for (int lm : {0, 1}) {
            SCOPED_TRACE(std::to_string(s) + " mode " + std::to_string(lm));
            auto t = dim(s);
            t->m_dimAttr.m_byLeaderMode = BYTE(lm);
            t->m_strAttr.m_font.m_dRefOffX = 1.5;
            t->m_strAttr.m_font.m_dRefOffY = -0.5;
            const _CZlDimb before = t->m_dimb;
            const tagDVT2D c{0.3 * s, -0.7 * s};
            t->ckRotate(&c, std::sin(0.9), std::cos(0.9), root());
            t->ckRotate(&c, std::sin(-0.9), std::cos(-0.9), root());
            t->ckMirror(&c, std::sin(0.4), std::cos(0.4), root());
            t->ckMirror(&c, std::sin(0.4), std::cos(0.4), root());
            t->_ckMirror(s);
            t->_ckMirror(s);
            t->ckMove(s, 2 * s);
            t->ckMove(-s, -2 * s);
            for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(t->m_dimb.pts[i], before.pts[i], 1e-9 * s)) << i;
            EXPECT_NEAR(t->m_strAttr.m_font.m_dRefOffX, 1.5, 1e-9);
            EXPECT_NEAR(t->m_strAttr.m_font.m_dRefOffY, -0.5, 1e-9);
            BYTE a[_CZlDimb::kImageSize], b[_CZlDimb::kImageSize];
            t->m_dimb.coToImage(a);
            _CZlDimb back;
            back.coFromImage(a);
            back.coToImage(b);
            EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
        }
    }
    // Rotation turns a mode-1 offset with the points; other modes keep it.
    auto r = dim(1.0);
    r->m_dimAttr.m_byLeaderMode = 1;
    r->m_strAttr.m_font.m_dRefOffX = 1;
    r->m_strAttr.m_font.m_dRefOffY = 0;
    const tagDVT2D o{0, 0};
    r->ckRotate(&o, 1.0, 0.0, root());
    EXPECT_NEAR(r->m_strAttr.m_font.m_dRefOffX, 0.0, 1e-12);
    EXPECT_NEAR(r->m_strAttr.m_font.m_dRefOffY, 1.0, 1e-12);
}

} // namespace dimb_tests
