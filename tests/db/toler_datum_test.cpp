// Datum symbols as entities: the box and its placement, the label's alignment with the leader,
// the triangle of each kind, drawing with and without the offset line, hit and crossing tests,
// records, copies, colours, pens and defaults; dragging the box, parameter execution; datums of
// every kind and placement kept as an artefact.

#include "tests/db/drawdb_support.h"
#include "tests/db/param_support.h"
#include "tests/db/toler_support.h"

#include "db/core/def.h"
#include "db/core/env.h"
#include "db/geom/distance.h"
#include "db/select/pick_state.h"
#include "db/special/datum.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace toltest;

namespace {

constexpr int kDatumPart = 16777216;
using OwnedDatum = std::unique_ptr<CZlDatum, CKObjZilDel>;

// A datum on the leader pts with the label, terminator kind and offset-line flag; terminator
// 3, link 4, box 7 with margin 1, label font 3.5 high; colours 1 (lines), 2 (label), 3 (box).
CZlDatum* datumOn(std::vector<tagDVT2D> pts, const QString& label, BYTE kind = 0, bool offLine = true) {
    auto* d = new CZlDatum();
    d->m_pts.ckSetData(int(pts.size()), pts.data());
    d->m_byTermKind = kind;
    d->m_dTermSize = 3;
    d->m_dLink = 4;
    d->coSetOffLine(offLine ? 1 : 0);
    d->m_font = font(3.5);
    d->m_font.m_iFont = 2;
    d->m_dBoxSize = 7;
    d->m_dBoxMargin = 1;
    d->m_strLabel = label;
    static_cast<_CZlEntAttr&>(*d) = drawdbtest::attr(1);
    d->m_mcColor2.setIndex(2);
    d->m_mcBox.setIndex(3);
    d->m_byBoxPen = 1;
    return d;
}

double dist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }
tagDVT2D mid(const tagDVT2D& a, const tagDVT2D& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

class DatumEntity : public drawdbtest::DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        _kPreSelect(&base, 0.5, nullptr);
    }
    void TearDown() override {
        _kPreSelect(nullptr, 0.0, nullptr);
        base.ckGetCZlEnv()->ckSetPScaleEx(1.0);
        DrawDb::TearDown();
    }
    void draw(CZlEnt* e) {
        view(CRect(0, 0, 800, 600));
        kdc.kBeginDraw();
        e->ckDraw(&kdc);
        kdc.kEndDraw();
    }
    int count(CDrawRecord::Kind kind) const {
        int n = 0;
        for (const CDrawRecord& r : recs())
            n += r.kind == kind;
        return n;
    }
    // The label width in the drawing's scaled label font.
    double labelWidth(CZlDatum& d) {
        _CZlFont F = d.m_font;
        base.ckScaleFont(&F);
        return _kGtTextWidth(&base, d.m_strLabel, F);
    }
};

} // namespace

// A label narrower than the box gives a square box with the label centred; a wider one the
// label's width plus two margins, the label at the margin; every size at several plot scales.
TEST_F(DatumEntity, BoxWidthFollowsTheLabel) {
    for (double s : tvtest::kScales) {
        SCOPED_TRACE(s);
        base.ckGetCZlEnv()->ckSetPScaleEx(s);
        for (const char* label : {"A", "ABCDEFGH", ""}) {
            SCOPED_TRACE(label);
            OwnedDatum d(datumOn({{0, 0}, {0, -10 * s}, {10 * s, -10 * s}}, QString::fromLatin1(label)));
            tagDVT2D box[4];
            double pad = -1;
            ASSERT_EQ(d->coGetDatumBox(&base, box, &pad), 2);
            const double t = labelWidth(*d);
            const double b = 7 * s, m = 1 * s;
            const bool wide = t >= b;
            EXPECT_NEAR(dist(box[0], box[3]), b, 1e-9 * b) << "height";
            EXPECT_NEAR(dist(box[0], box[1]), wide ? t + 2 * m : b, 1e-9 * b) << "width";
            if (*label == 0)
                EXPECT_NEAR(pad, m, 1e-12 * b) << "no label: the margin";
            else
                EXPECT_NEAR(pad, wide ? m : (b - t) / 2, 1e-9 * b);
            // Code 2: the left middle at the link point, 4 x s beyond the leader's end.
            const tagDVT2D K = mid(box[0], box[3]);
            EXPECT_NEAR(K.x, 14 * s, 1e-9 * b);
            EXPECT_NEAR(K.y, -10 * s, 1e-9 * b);
            EXPECT_LT(box[0].x, box[1].x) << "bottom left, bottom right";
            EXPECT_GT(box[3].y, box[0].y) << "top left above bottom left";
        }
    }
}

// The last leader segment picks the box's side: from the left code 2 (box to the right), from
// above 6 (box below), from the right 8, from below 4; the link point sits at the matching
// reference point; without the offset line or with a zero segment there is no box.
TEST_F(DatumEntity, PlacementCodesFromTheLastSegment) {
    struct Case {
        tagDVT2D last;
        int code;
        int c1, c2; // corners whose middle is the link point
    } cases[] = {
        {{10, -10}, 2, 0, 3},
        {{0, -20}, 6, 2, 3},
        {{-10, -10}, 8, 1, 2},
        {{0, 0.5}, 4, 0, 1},
        {{10, -12}, 2, 0, 3},   // mostly along the label
        {{2, -20}, 6, 2, 3},    // mostly across
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        OwnedDatum d(datumOn({{0, 5}, {0, -10}, c.last}, "A"));
        EXPECT_EQ(d->coGetBoxRefType(), c.code);
        tagDVT2D box[4];
        ASSERT_EQ(d->coGetDatumBox(&base, box, nullptr), c.code);
        tagDVT2D off[2];
        ASSERT_EQ(d->coGetOffLine(1.0, off), 1);
        EXPECT_EQ(off[0].x, 0);
        EXPECT_EQ(off[0].y, -10);
        const tagDVT2D K = mid(box[c.c1], box[c.c2]);
        EXPECT_NEAR(K.x, off[1].x, 1e-12);
        EXPECT_NEAR(K.y, off[1].y, 1e-12);
        EXPECT_NEAR(dist(c.last, off[1]), 4.0, 1e-12) << "link length beyond the last point";
    }
    OwnedDatum d(datumOn({{0, 0}, {0, -10}, {0, -10}}, "A"));
    tagDVT2D dir{9, 9};
    EXPECT_EQ(d->_coGetOffLineDir(&dir), 0) << "zero last segment";
    EXPECT_EQ(dir.x, 0);
    EXPECT_EQ(dir.y, 1);
    EXPECT_EQ(d->coGetDatumBox(&base, nullptr, nullptr), 0);
    EXPECT_EQ(d->coGetBoxRefType(), 0);
    OwnedDatum n(datumOn({{0, 0}, {10, 0}}, "A", 0, false));
    EXPECT_EQ(n->coGetDatumBox(&base, nullptr, nullptr), 0);
    tagDVT2D off[2];
    EXPECT_EQ(n->coGetOffLine(1.0, off), 0);
    OwnedDatum one(datumOn({{0, 0}}, "A"));
    EXPECT_EQ(one->coGetDatumBox(&base, nullptr, nullptr), 0);
}

// With the box-aligned flag a rotation turns the label across the new last segment with a
// non-negative x component; without it the label keeps its direction (print rotation turns
// it); the property holds for any angle and scale.
TEST_F(DatumEntity, BoxAlignedRotation) {
    OwnedDatum d(datumOn({{0, 0}, {0, -10}, {10, -10}}, "A"));
    d->coSetBoxDimr(1);
    const tagDVT2D o{0, 0};
    d->ckRotate(&o, 1.0, 0.0, nullptr); // 90 degrees: the last segment runs up
    EXPECT_NEAR(d->m_font.m_vtDir.x, 1.0, 1e-15);
    EXPECT_NEAR(d->m_font.m_vtDir.y, 0.0, 1e-15);
    EXPECT_EQ(d->coGetBoxRefType(), 4) << "box above the link point";
    const double r2 = std::sqrt(0.5);
    d->ckRotate(&o, r2, r2, nullptr); // 135 degrees: the last segment runs up and left
    EXPECT_NEAR(d->m_font.m_vtDir.x, r2, 1e-15);
    EXPECT_NEAR(d->m_font.m_vtDir.y, r2, 1e-15) << "(D.y, -D.x) for D = (-r, r)";
    std::mt19937 rng(62);
    std::uniform_real_distribution<double> ang(-M_PI, M_PI);
    for (double s : tvtest::kScales)
        for (int k = 0; k < 20; ++k) {
            OwnedDatum r(datumOn({{0, 0}, {0, -10 * s}, {10 * s, -10 * s}}, "A"));
            r->coSetBoxDimr(1);
            const double a = ang(rng);
            r->ckRotate(&o, std::sin(a), std::cos(a), nullptr);
            tagDVT2D D;
            ASSERT_EQ(r->_coGetOffLineDir(&D), 1);
            const tagDVT2D& u = r->m_font.m_vtDir;
            EXPECT_GE(u.x, 0.0);
            EXPECT_NEAR(u.x * D.x + u.y * D.y, 0.0, 1e-9) << "across the segment";
            EXPECT_NEAR(std::hypot(u.x, u.y), 1.0, 1e-12);
            r->_ckMirror(0.0);
            EXPECT_GE(r->m_font.m_vtDir.x, 0.0);
        }
    OwnedDatum plain(datumOn({{0, 0}, {0, -10}, {10, -10}}, "A"));
    plain->ckRotate(&o, 1.0, 0.0, nullptr);
    EXPECT_EQ(plain->m_font.m_vtDir.x, 1.0) << "not aligned: unchanged";
    plain->ckPrintRotate(&o, 1.0, 0.0, nullptr);
    EXPECT_NEAR(plain->m_font.m_vtDir.y, 1.0, 1e-15) << "print rotation turns the label";
}

// The triangle of each kind: its height is the terminator size, its half width the height
// (bit 0) or height / sqrt 3, its apex points back along the leader; bit 1 fills it. A datum
// of two points without the offset line draws the triangle alone.
TEST_F(DatumEntity, TriangleKinds) {
    struct Case {
        BYTE kind;
        double halfWidth;
        bool filled;
    } cases[] = {{0, 3 / std::sqrt(3.0), false}, {1, 3, false}, {2, 3 / std::sqrt(3.0), true}, {3, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        for (double s : {1e-3, 1.0, 1e7}) {
            const tagDVT2D p0{s, 2 * s}, p1{s, 12 * s};
            tagDVT2D poly[4];
            ASSERT_EQ(_CTvDatumL::_coGetTermPolygon(c.kind, p0, p1, 3 * s, poly), 4);
            EXPECT_NEAR(poly[0].x, s, 1e-12 * s);
            EXPECT_NEAR(poly[0].y, 5 * s, 1e-12 * s) << "apex towards p1";
            EXPECT_EQ(poly[3].x, poly[0].x);
            EXPECT_EQ(poly[3].y, poly[0].y);
            EXPECT_NEAR(dist(poly[1], poly[2]), 2 * c.halfWidth * s, 1e-12 * s);
            EXPECT_NEAR(dist(mid(poly[1], poly[2]), p0), 0.0, 1e-12 * s) << "base on the feature";
        }
        EXPECT_EQ(_CTvDatumL::_coGetTermPolygon(c.kind, {0, 0}, {0, 5e-7}, 3, nullptr), 0);
        tagDVT2D poly[4];
        EXPECT_EQ(_CTvDatumL::_coGetTermPolygon(c.kind, {0, 0}, {0, 5e-7}, 3, poly), 0) << "points coincide";
        OwnedDatum d(datumOn({{0, 0}, {0, 10}}, "A", c.kind, false));
        draw(d.get());
        EXPECT_EQ(count(CDrawRecord::POLYGON), c.filled ? 1 : 0);
        EXPECT_EQ(count(CDrawRecord::TEXT), 0);
        EXPECT_EQ(count(CDrawRecord::LINE), c.filled ? 0 : 3) << "two points: the triangle alone";
        EXPECT_NEAR(d->_coGetTmTrWidthHalf(), c.halfWidth, 1e-15);
    }
}

// Without the offset-line flag the triangle and the leader are drawn, no box and no label; only
// the triangle is hit and crossing lines find nothing. With it the leader, offset line, box and
// label are drawn and each part answers its code.
TEST_F(DatumEntity, OffsetLineDecidesWhatIsDrawnAndHit) {
    OwnedDatum d(datumOn({{0, 0}, {0, -10}, {10, -10}}, "A", 0, false));
    d->ckCalReg2D(nullptr, root());
    draw(d.get());
    EXPECT_EQ(count(CDrawRecord::TEXT), 0);
    EXPECT_FALSE(recs().empty());
    for (const CDrawRecord& r : recs())
        EXPECT_EQ(r.pen.color(), rgb(1)) << "lines only, no box colour";
    struct Hit {
        const char* name;
        tagDVT2D pt;
        int withoutFlag, withFlag; // part codes, -1 no hit
    } hits[] = {
        {"triangle side", {0.6, -1.5}, 6 * kDatumPart, 6 * kDatumPart},
        {"leader segment 0", {0.2, -6}, -1, 7 * kDatumPart},
        {"offset line", {8, -10.2}, -1, 8 * kDatumPart},
        {"box left side", {14.1, -9}, -1, 10 * kDatumPart + 3},
        {"nothing", {40, 40}, -1, -1},
    };
    for (int flag : {0, 1}) {
        d->coSetOffLine(flag);
        d->ckCalReg2D(nullptr, root());
        for (const Hit& h : hits) {
            SCOPED_TRACE(std::string(h.name) + (flag ? " with" : " without"));
            int part = -1;
            double dd = -1;
            const int want = flag ? h.withFlag : h.withoutFlag;
            ASSERT_EQ(d->ckSelect(&h.pt, &part, &dd), want >= 0 ? 1 : 0);
            if (want >= 0) {
                EXPECT_EQ(part / kDatumPart, want / kDatumPart);
                if (want / kDatumPart != 10) {
                    EXPECT_EQ(part, want);
                }
                EXPECT_LE(dd, 0.25);
            }
        }
        const tagDVT2D acrossLeader[2] = {{-5, -6}, {5, -6}};
        EXPECT_EQ(d->ckSelectCross(acrossLeader), flag);
    }
    draw(d.get());
    EXPECT_GT(count(CDrawRecord::TEXT), 0);
    const std::vector<COLORREF> runs = colourRuns();
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs.front(), rgb(1));
    EXPECT_NE(std::find(runs.begin(), runs.end(), rgb(3)), runs.end()) << "the box";
    // Not selectable without a pick drawing.
    _kPreSelect(nullptr, 0.5, nullptr);
    int part = 0;
    double dd = 0;
    const tagDVT2D tri{0.6, -1.5};
    EXPECT_EQ(d->ckSelect(&tri, &part, &dd), 0);
}

// The label is drawn at the pad from the box's left side, vertically centred; the leader of
// two points with the offset line starts its offset line at the apex.
TEST_F(DatumEntity, LabelAndTwoPointOffsetLine) {
    OwnedDatum d(datumOn({{0, 0}, {0, -10}}, "A"));
    tagDVT2D box[4];
    double pad = 0;
    ASSERT_EQ(d->coGetDatumBox(&base, box, &pad), 6);
    draw(d.get());
    EXPECT_GT(count(CDrawRecord::TEXT), 0);
    // Lines: the triangle, the offset line from the apex (0, -3) to the link point, the box.
    bool fromApex = false;
    for (const CDrawRecord& r : recs()) {
        if (r.kind != CDrawRecord::LINE && r.kind != CDrawRecord::POLYLINE) continue;
        // Device: 400 + 4x, 300 - 4y.
        if (r.pts.size() == 2 && r.pts[0] == CPoint(400, 312) && r.pts[1] == CPoint(400, 356)) fromApex = true;
    }
    EXPECT_TRUE(fromApex) << "offset line from the apex to the link point (0, -14)";
    EXPECT_EQ(d->ckIsClipText(), 0);
    tagDVT2D clip[4];
    ASSERT_EQ(d->ckVGetClipTextBox(&kdc, clip), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(clip[i].x, box[i].x);
        EXPECT_EQ(clip[i].y, box[i].y);
    }
    // An empty label draws no text.
    d->m_strLabel.clear();
    draw(d.get());
    EXPECT_EQ(count(CDrawRecord::TEXT), 0);
}

// The extent holds the points, the triangle and the box; every painted pixel of datums of each
// kind and placement lies inside their extents (kept as an artefact).
TEST_F(DatumEntity, RenderedDatumsArtefact) {
    // Per placement the leader after the feature point: to the right (code 2), down (6), to
    // the left (8), and up again beside the triangle (4).
    const std::vector<tagDVT2D> legs[] = {
        {{0, -10}, {12, -10}}, {{0, -16}}, {{0, -10}, {-12, -10}}, {{0, -10}, {9, -10}, {9, 2}}};
    std::vector<CKDReg2D> regs;
    std::vector<CZlDatum*> all;
    for (int kind = 0; kind < 4; ++kind)
        for (int place = 0; place < 4; ++place) {
            const double x0 = -80 + 45 * place, y0 = 60 - 33 * kind;
            std::vector<tagDVT2D> pts{{x0, y0}};
            for (const tagDVT2D& l : legs[place])
                pts.push_back({x0 + l.x, y0 + l.y});
            const QString label = QString(QChar(u'A' + kind)) + (place == 1 ? QStringLiteral("12") : QString());
            CZlDatum* d = datumOn(pts, label, BYTE(kind));
            add(d);
            all.push_back(d);
        }
    all[5]->coSetOffLine(0);
    const QImage image = renderRoot("datum_symbols.png");
    for (CZlDatum* d : all) {
        d->ckCalReg2D(nullptr, root());
        regs.push_back(d->m_reg);
        tagDVT2D box[4];
        if (d->coGetDatumBox(&base, box, nullptr)) {
            for (const tagDVT2D& c : box) {
                EXPECT_TRUE(d->m_reg.kIsInSide(c, 1e-9));
            }
        }
    }
    const auto [painted, outside] = paintedOutside(image, regs, 3);
    EXPECT_GT(painted, 1000);
    EXPECT_EQ(outside, 0);
}

// Records: flag byte 60, the label and leader data back at revisions 13, 14 and 20; every
// prefix fails; the older file record is empty.
TEST_F(DatumEntity, RecordsRoundTrip) {
    for (int rev : {13, 14, 20}) {
        SCOPED_TRACE(rev);
        OwnedDatum d(datumOn({{1, 2}, {1, -10}, {11.5, -10}}, QStringLiteral("Ｂ"), 3));
        d->coSetHLine(1, {0.5, 0.25}, {0, 1});
        d->m_dHGap = 0.7;
        d->m_byStyle = 1;
        const QByteArray rec = tvtest::recordOf(*d, rev);
        OwnedDatum back(new CZlDatum());
        tvtest::MemIn in(rec);
        ASSERT_EQ(back->ckReadZil(&in.f, rev), 1);
        EXPECT_EQ(in.f.GetPosition(), in.f.GetLength());
        EXPECT_EQ(back->m_byOpt & 0xFC, 60);
        EXPECT_EQ(back->m_strLabel, d->m_strLabel);
        EXPECT_EQ(back->m_dBoxSize, 7);
        EXPECT_EQ(back->m_dBoxMargin, 1);
        EXPECT_EQ(back->m_mcBox, d->m_mcBox);
        EXPECT_EQ(back->m_font.m_dHeight, d->m_font.m_dHeight);
        EXPECT_EQ(back->m_pts.ckGetCn(), 3);
        EXPECT_EQ(back->m_pts.GetAt(2).x, 11.5);
        EXPECT_EQ(back->m_byTermKind, 3);
        EXPECT_EQ(back->coHasOffLine(), 1);
        EXPECT_EQ(back->coHasHLine(), 1);
        EXPECT_EQ(back->m_dHGap, 0.7);
        EXPECT_EQ(tvtest::recordOf(*back, rev), rec) << "written again byte for byte";
        for (int n = 0; n < rec.size(); n += 5) {
            OwnedDatum cut(new CZlDatum());
            tvtest::MemIn part(rec.left(n));
            EXPECT_EQ(cut->ckReadZil(&part.f, rev), 0) << n;
        }
    }
    OwnedDatum d(datumOn({{0, 0}, {0, 1}}, "A"));
    plat::CMemFile f;
    d->ckWrite(&f);
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(d->ckRead(&f), 1);
}

// A copy is a datum with the same data, flags and attributes, independent of its source.
TEST_F(DatumEntity, CopiesAreDeep) {
    OwnedDatum d(datumOn({{0, 0}, {0, -10}, {10, -10}}, "A", 1));
    d->coSetBoxDimr(1);
    d->m_byOpt = 0x54;
    OwnedDatum c(dynamic_cast<CZlDatum*>(d->ckDup(root())));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ckType(), 62);
    EXPECT_EQ(c->m_strLabel, "A");
    EXPECT_EQ(c->coIsBoxDimr(), 1);
    EXPECT_EQ(c->m_byTermKind, 1);
    EXPECT_EQ(c->m_mcColor2, d->m_mcColor2);
    EXPECT_EQ(c->m_byOpt, d->m_byOpt);
    EXPECT_EQ(c->coIsValid(), 0);
    c->m_pts.ElementAt(0) = {5, 5};
    c->m_strLabel = "B";
    EXPECT_EQ(d->m_pts.GetAt(0).x, 0);
    EXPECT_EQ(d->m_strLabel, "A");
    EXPECT_EQ(c->thisDatumD(), static_cast<_CTvDatumD*>(c.get()));
}

// Colours and pens: lines, label, box, and the extension line's when there is one; fixed
// traits; annotation scaling multiplies every paper size.
TEST_F(DatumEntity, ColoursPensAndTraits) {
    OwnedDatum d(datumOn({{0, 0}, {0, -10}, {10, -10}}, "A"));
    d->m_byPen2 = 2;
    d->m_byBoxPen = 3;
    MCOLOR cols[4];
    BYTE pens[4];
    EXPECT_EQ(d->coGetColors(nullptr), 3);
    EXPECT_EQ(d->coGetColors(cols), 3);
    EXPECT_EQ(cols[2], d->m_mcBox);
    EXPECT_EQ(d->coGetPens(pens), 3);
    EXPECT_EQ(pens[1], 2);
    EXPECT_EQ(pens[2], 3);
    d->coSetHLine(1, {0, 0}, {1, 0});
    d->m_mcH.setIndex(6);
    d->m_byHPen = 4;
    EXPECT_EQ(d->coGetColors(cols), 4);
    EXPECT_EQ(cols[3].m_wIndex, 6);
    EXPECT_EQ(d->coGetPens(pens), 4);
    EXPECT_EQ(pens[3], 4);
    EXPECT_EQ(d->coKind(), 3u);
    EXPECT_EQ(d->ckIsGtEnt(), 1);
    EXPECT_EQ(*d->cvGetStr(), "A");
    EXPECT_EQ(d->ckVGet_CZlFont(0), &d->m_font);
    EXPECT_EQ(d->ckVGet_CZlFont(1), nullptr);
    d->m_font._ckSetClipTextOn();
    EXPECT_EQ(d->ckIsClipText(), 1);
    d->m_dHGap = 0.5;
    d->cvAnnScale(root(), 2.0);
    EXPECT_EQ(d->m_dBoxSize, 14);
    EXPECT_EQ(d->m_dBoxMargin, 2);
    EXPECT_EQ(d->m_dLink, 8);
    EXPECT_EQ(d->m_dTermSize, 6);
    EXPECT_EQ(d->m_dHGap, 1);
    EXPECT_EQ(d->m_font.m_dHeight, 7);
}

// Defaults: the datum values of the tolerance defaults, a stored leader style 3 becomes 1, the
// label font from the pointer defaults with its font index as stored; nothing written back.
TEST_F(DatumEntity, DefaultsLoaded) {
    CZlDef* def = base.thisDef();
    ZlDefToler* tol = def->ckGetDefToler();
    tol->m_mcColor.setIndex(5);
    tol->m_byPen = 2;
    tol->m_dVal[0] = 6.5;
    tol->m_dVal[1] = 1.5;
    tol->m_byV2 = 3;
    tol->m_dV3 = 4.5;
    tol->m_byV4 = 3;
    tol->m_dV5 = 2.5;
    def->ckGetDefPointer()->m_byV1 = 2;
    def->ckGetDefPointer()->m_dwV = 7;
    OwnedDatum d(new CZlDatum());
    d->ckLoadDef(&base, -1);
    EXPECT_EQ(d->m_byStyle, 1) << "style 3 becomes 1";
    EXPECT_EQ(d->m_dLink, 4.5);
    EXPECT_EQ(d->m_byTermKind, 3);
    EXPECT_EQ(d->m_dTermSize, 2.5);
    EXPECT_EQ(d->m_mcBox.m_wIndex, 5);
    EXPECT_EQ(d->m_byBoxPen, 2);
    EXPECT_EQ(d->m_dBoxSize, 6.5);
    EXPECT_EQ(d->m_dBoxMargin, 1.5);
    EXPECT_EQ(d->m_font.m_byPlace, 2);
    EXPECT_EQ(d->m_font.m_iFont, 7) << "not made global";
    EXPECT_EQ(d->m_font.ckIsBoldText(), 1);
    EXPECT_EQ(d->m_font.m_vtDir.x, 1.0);
    EXPECT_EQ(d->m_font.m_dHeight, def->ckGetDefPointer()->m_dVal[0]);
    EXPECT_EQ(d->m_mcH, def->ckGetDefDim()->m_mcColor);
    tol->m_byV2 = 2;
    d->_coReLoadDef(def, 0);
    EXPECT_EQ(d->m_byStyle, 2);
    d->m_dBoxSize = 1;
    d->ckSaveDef(&base, -1);
    EXPECT_EQ(tol->m_dVal[0], 6.5);
}

// Knots and feature points are the leader points; transforms round-trip at every scale and
// invalidate; a knot equal to a leader point or a bad index is refused.
TEST_F(DatumEntity, PointsAndTransforms) {
    for (double s : tvtest::kScales) {
        SCOPED_TRACE(s);
        OwnedDatum d(datumOn({{s, 2 * s}, {s, -8 * s}, {11 * s, -8 * s}}, "A"));
        d->coSetHLine(1, {s, 0}, {1, 0});
        const tagDVT2D o{0.5 * s, 0.25 * s};
        d->ckMove(3 * s, -s);
        d->ckScale(&o, 2.0, nullptr);
        d->ckRotate(&o, std::sin(0.3), std::cos(0.3), nullptr);
        d->ckRotate(&o, std::sin(-0.3), std::cos(-0.3), nullptr);
        d->ckScale(&o, 0.5, nullptr);
        d->ckMove(-3 * s, s);
        EXPECT_NEAR(d->m_pts.GetAt(2).x, 11 * s, 1e-9 * s);
        EXPECT_NEAR(d->m_pts.GetAt(2).y, -8 * s, 1e-9 * s);
        EXPECT_NEAR(d->m_vtHBase.x, s, 1e-9 * s);
        EXPECT_EQ(d->coIsValid(), 0);
        tagDVT2D out[3];
        EXPECT_EQ(d->ckGetFeatureVts(out), 3);
        int n = 0;
        EXPECT_EQ(d->ckGetMovKnots(&n), d->m_pts.ckGetVts());
        EXPECT_EQ(n, 3);
        int all = 0;
        d->ckGetPaFeatureVts(&n, nullptr, &all);
        EXPECT_EQ(all, 1) << "all or nothing with an extension line";
        tagDVT2D same = d->m_pts.GetAt(1);
        EXPECT_EQ(d->ckChxKnotVt(2, &same, root()), 0);
        tagDVT2D moved{20 * s, -8 * s};
        EXPECT_EQ(d->ckChxKnotVt(2, &moved, root()), 1);
        EXPECT_EQ(d->m_pts.GetAt(2).x, 20 * s);
    }
}

// Crossing of two lines with the distances of the crossing along each; parallel and nearly
// parallel directions give 0 and leave the outputs alone.
TEST(DatumCross, LinesCrossOrAreParallel) {
    for (double s : tvtest::kScales) {
        SCOPED_TRACE(s);
        const double r2 = std::sqrt(0.5);
        tagDVT2D x{-1, -1};
        double t1 = -1, t2 = -1;
        ASSERT_EQ(CZlDatum::s_ohGetCrossEx({0, 5 * s}, {1, 0}, {3 * s, 0}, {r2, r2}, &x, &t1, &t2), 1);
        EXPECT_NEAR(x.x, 8 * s, 1e-12 * s);
        EXPECT_NEAR(x.y, 5 * s, 1e-12 * s);
        EXPECT_NEAR(t1, 8 * s, 1e-12 * s);
        EXPECT_NEAR(t2, 5 * s / r2, 1e-12 * s);
        ASSERT_EQ(CZlDatum::s_ohGetCrossEx({0, 5 * s}, {-1, 0}, {3 * s, 0}, {0, -1}, &x, &t1, nullptr), 1);
        EXPECT_NEAR(t1, -3 * s, 1e-12 * s) << "behind p1 along d1";
        EXPECT_EQ(CZlDatum::s_ohGetCrossEx({0, 0}, {0, 1}, {s, s}, {1, 0}, nullptr, nullptr, nullptr), 1);
        x = {-1, -1};
        t1 = t2 = -1;
        EXPECT_EQ(CZlDatum::s_ohGetCrossEx({0, 0}, {1, 0}, {0, s}, {-1, 0}, &x, &t1, &t2), 0) << "parallel";
        EXPECT_EQ(CZlDatum::s_ohGetCrossEx({0, 0}, {1, 0}, {0, 0}, {1, 0}, &x, &t1, &t2), 0) << "same line";
        EXPECT_EQ(CZlDatum::s_ohGetCrossEx({0, 0}, {1, 0}, {0, s}, {1, 5e-7}, &x, &t1, &t2), 0)
            << "|d1 x d2| < 1e-6";
        EXPECT_EQ(x.x, -1);
        EXPECT_EQ(t1, -1);
        EXPECT_EQ(t2, -1);
        EXPECT_EQ(CZlDatum::s_ohGetCrossEx({0, 0}, {1, 0}, {0, s}, {1, 2e-6}, &x, &t1, &t2), 1)
            << "just across";
        EXPECT_NEAR(x.y, 0.0, 1e-12 * s);
    }
}

namespace {

std::vector<tagDVT2D> datumPts(const CZlDatum& d) {
    return {d.m_pts.ckGetVts(), d.m_pts.ckGetVts() + d.m_pts.ckGetCn()};
}

} // namespace

// Dragging the box re-routes the leader so it arrives along the placement: two points gain a
// knee; with more, the last two give way to the crossing and the new end, or the end replaces
// the second-to-last when the crossing falls on the point before it; when no crossing lies
// ahead the leader walks back to a segment its cross line meets. Plot scale and geometry scale
// together (terminator 3 s); corner numbers run over the table.
TEST_F(DatumEntity, BoxDragReroutesTheLeader) {
    const double e = 0.001; // the fixed step before the new end
    struct Case {
        const char* what;
        std::vector<tagDVT2D> pts; // at unit scale
        int code;
        tagDVT2D move;
        std::vector<tagDVT2D> want; // at unit scale
        std::vector<tagDVT2D> ex;   // multiples of e added to want (the step before the end)
    } cases[] = {
        {"two points: a knee", {{0, 0}, {0, -10}}, 2, {10, -5}, {{0, 0}, {0, -15}, {10, -15}}, {}},
        {"two points, slanted", {{0, 0}, {10, -10}}, 2, {20, -10}, {{0, 0}, {20, -20}, {30, -20}}, {}},
        {"three points: last two replaced",
         {{0, 0}, {10, -10}, {20, -10}},
         6,
         {0, -20},
         {{0, 0}, {20, -20}, {20, -30}},
         {}},
        {"four points: last two replaced",
         {{0, 0}, {0, -10}, {10, -20}, {10, -30}},
         8,
         {-30, -10},
         {{0, 0}, {0, -10}, {30, -40}, {-20, -40}},
         {}},
        {"crossing on the point before: the end replaces it",
         {{0, 0}, {0, -10}, {10, -10}, {10, -20}},
         6,
         {-10, -5},
         {{0, 0}, {0, -10}, {0, -25}},
         {}},
        {"crossing within the terminator size, not on the first segment",
         {{0, 0}, {0, -10}, {10, -10}, {10, -20}},
         6,
         {-9, -5},
         {{0, 0}, {0, -10}, {1, -10}, {1, -25}},
         {}},
        {"walks back past a segment parallel to the cross line",
         {{0, 0}, {10, -10}, {10, -20}},
         2,
         {10, -10},
         {{0, 0}, {20, -20}, {20, -30}, {20, -30}},
         {{0, 0}, {-1, 1}, {-1, 0}, {0, 0}}},
        {"two points, crossing behind the end: the cross line",
         {{0, 0}, {10, -10}},
         2,
         {0, -20},
         {{0, 0}, {10, -10}, {10, -30}, {10, -30}},
         {{0, 0}, {-1, 1}, {-1, 0}, {0, 0}}},
    };
    int corner = 0;
    for (double s : tvtest::kScales) {
        base.ckGetCZlEnv()->ckSetPScaleEx(s);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << " at " << s);
            std::vector<tagDVT2D> pts, want;
            for (const tagDVT2D& p : c.pts)
                pts.push_back({p.x * s, p.y * s});
            for (size_t i = 0; i < c.want.size(); ++i) {
                const tagDVT2D x = i < c.ex.size() ? c.ex[i] : tagDVT2D{0, 0};
                want.push_back({c.want[i].x * s + x.x * e, c.want[i].y * s + x.y * e});
            }
            OwnedDatum ref(datumOn(want, "A"));
            tagDVT2D box[4];
            ASSERT_EQ(ref->coGetDatumBox(&base, box, nullptr), c.code)
                << "the table's end runs along the code";
            const int k = corner++ % 4;
            OwnedDatum d(datumOn(pts, "A"));
            d->ckCalReg2D(nullptr, root());
            ASSERT_EQ(d->_coSnapGtMove(&base, c.code, c.move.x * s, c.move.y * s, k, box[k]), 1);
            const std::vector<tagDVT2D> got = datumPts(*d);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                EXPECT_NEAR(got[i].x, want[i].x, 1e-9 * s) << i;
                EXPECT_NEAR(got[i].y, want[i].y, 1e-9 * s) << i;
            }
            EXPECT_EQ(d->coIsValid(), 0) << "invalidated";
        }
    }
}

// A drag that cannot give the asked box leaves the leader exactly as it was and answers 0: a
// target off the corner, a label turned so the placement differs, no offset line, no segment
// whose cross line is acceptable, a bad code, corner or point count.
TEST_F(DatumEntity, BoxDragThatCannotMatchRestoresTheLeader) {
    for (double s : tvtest::kScales) {
        SCOPED_TRACE(s);
        base.ckGetCZlEnv()->ckSetPScaleEx(s);
        const std::vector<tagDVT2D> two{{0, 0}, {0, -10 * s}};
        const std::vector<tagDVT2D> four{{0, 0}, {0, -10 * s}, {10 * s, -20 * s}, {10 * s, -30 * s}};
        OwnedDatum ok(datumOn({{0, 0}, {0, -15 * s}, {10 * s, -15 * s}}, "A"));
        tagDVT2D box[4];
        ASSERT_EQ(ok->coGetDatumBox(&base, box, nullptr), 2);
        struct Case {
            const char* what;
            std::vector<tagDVT2D> pts;
            int code, corner;
            tagDVT2D move, target;
            int offLine;
            tagDVT2D fontDir;
        } cases[] = {
            {"target off the corner (by more than 1e-4)",
             two,
             2,
             0,
             {10 * s, -5 * s},
             {box[0].x + 0.01 * s + 0.001, box[0].y},
             1,
             {1, 0}},
            {"target at another corner", two, 2, 0, {10 * s, -5 * s}, box[1], 1, {1, 0}},
            {"label upright: placement 6", two, 2, 0, {10 * s, -5 * s}, box[0], 1, {0, 1}},
            {"no offset line", two, 2, 0, {10 * s, -5 * s}, box[0], 0, {1, 0}},
            {"cross line within the terminator of the first point",
             two,
             6,
             0,
             {5 * s, 9 * s},
             box[0],
             1,
             {1, 0}},
            {"bad code", two, 3, 0, {10 * s, -5 * s}, box[0], 1, {1, 0}},
            {"corner beyond the box", two, 2, 4, {10 * s, -5 * s}, box[0], 1, {1, 0}},
            {"negative corner", two, 2, -1, {10 * s, -5 * s}, box[0], 1, {1, 0}},
            {"four points, wrong target", four, 8, 2, {-30 * s, -10 * s}, box[2], 1, {1, 0}},
            {"one point", {{s, s}}, 2, 0, {10 * s, -5 * s}, box[0], 1, {1, 0}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            OwnedDatum d(datumOn(c.pts, "A", 0, c.offLine != 0));
            d->m_font.m_vtDir = c.fontDir;
            d->ckCalReg2D(nullptr, root());
            const int valid = d->coIsValid();
            EXPECT_EQ(d->_coSnapGtMove(&base, c.code, c.move.x, c.move.y, c.corner, c.target), 0);
            const std::vector<tagDVT2D> got = datumPts(*d);
            ASSERT_EQ(got.size(), c.pts.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].x, c.pts[i].x) << i;
                EXPECT_EQ(got[i].y, c.pts[i].y) << i;
            }
            EXPECT_EQ(d->coIsValid(), valid) << "extent kept";
        }
        // The matching drag of the first rows succeeds.
        OwnedDatum d(datumOn(two, "A"));
        EXPECT_EQ(d->_coSnapGtMove(&base, 2, 10 * s, -5 * s, 0, box[0]), 1);
    }
}

namespace {

// Parameter execution of datums in a drawing of their own.
class DatumParamExe : public paramtest::ExeFixture {};

} // namespace

// A one-sided length 10 -> 12 moves the bound leader points by 2 and, first, the extension
// line's base point with them; the direction stays.
TEST_F(DatumParamExe, LengthMovesLeaderAndExtensionBase) {
    for (double s : tvtest::kScales) {
        SCOPED_TRACE(s);
        db = std::make_unique<CZlBase>();
        auto* p = paramtest::makeLength({0, 0}, {10 * s, 0}, 3 * s, "L", 1, 0);
        add(p);
        auto* d = datumOn({{10 * s, 0}, {10 * s, -10 * s}, {20 * s, -10 * s}}, "A");
        d->coSetHLine(1, {10 * s, 5 * s}, {0, 1});
        add(d);
        bind(d, p, {607, 608, 609});
        ASSERT_EQ(run(p, 12 * s), 1);
        const double tol = 1e-9 * s;
        ASSERT_EQ(d->m_pts.ckGetCn(), 3);
        EXPECT_NEAR(d->m_pts.GetAt(0).x, 12 * s, tol);
        EXPECT_NEAR(d->m_pts.GetAt(0).y, 0, tol);
        EXPECT_NEAR(d->m_pts.GetAt(1).x, 12 * s, tol);
        EXPECT_NEAR(d->m_pts.GetAt(2).x, 22 * s, tol);
        EXPECT_NEAR(d->m_pts.GetAt(2).y, -10 * s, tol);
        EXPECT_NEAR(d->m_vtHBase.x, 12 * s, tol) << "extension base moved";
        EXPECT_NEAR(d->m_vtHBase.y, 5 * s, tol);
        EXPECT_EQ(d->m_vtHDir.x, 0);
        EXPECT_EQ(d->m_vtHDir.y, 1);
        EXPECT_EQ(g().theRmEntAr().GetSize(), 0);
    }
}
