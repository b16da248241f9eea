// Tolerance leaders and frames as entities: drawing passes, hit and crossing tests with their
// part codes, records and the off-left flag of old files, transforms, copies, colours, pens and
// defaults; a drawn frame kept as an artefact.

#include "tests/db/drawdb_support.h"
#include "tests/db/toler_support.h"

#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/filter_state.h"
#include "db/core/prop.h"
#include "db/geom/distance.h"
#include "db/geom/polygon.h"
#include "db/select/pick_state.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace toltest;

namespace {

constexpr int kPart = 16777216;

CZlTolLn* leader(std::initializer_list<tagDVT2D> pts) {
    auto* l = new CZlTolLn();
    std::vector<tagDVT2D> v(pts);
    l->m_pts.ckSetData(int(v.size()), v.data());
    l->m_byTermKind = 1;
    l->m_dTermSize = 3;
    static_cast<_CZlEntAttr&>(*l) = drawdbtest::attr(1);
    return l;
}

class TolerEntity : public drawdbtest::DrawDb {
protected:
    using Owned = std::unique_ptr<CZlEnt, CKObjZilDel>;
    void SetUp() override {
        DrawDb::SetUp();
        _kPreSelect(&base, 0.5, nullptr);
    }
    void TearDown() override {
        _kPreSelect(nullptr, 0.0, nullptr);
        DrawDb::TearDown();
    }
    void draw(CZlEnt* e) {
        view(CRect(0, 0, 800, 600));
        kdc.kBeginDraw();
        e->ckDraw(&kdc);
        kdc.kEndDraw();
    }
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const CDrawRecord& r : recs())
            if (r.kind == CDrawRecord::TEXT) out.push_back(r.text);
        return out;
    }
    // The frame's corner and outline.
    CKVt2Ds outline(CZlToler* f) {
        CKVt2Ds poly;
        f->coGetFramePolygon(&base, poly);
        return poly;
    }
};

} // namespace

// A one-point leader draws nothing, is never hit, and its extent is that point.
TEST_F(TolerEntity, OnePointLeaderDrawsNothing) {
    for (bool frame : {false, true}) {
        SCOPED_TRACE(frame);
        Owned e(frame ? static_cast<CZlEnt*>(threeRowFrame()) : leader({{5, 5}}));
        auto* l = dynamic_cast<CZlTolLn*>(e.get());
        l->m_pts.ckSetData(1, std::vector<tagDVT2D>{{5, 5}}.data());
        l->coInvalidate();
        draw(e.get());
        EXPECT_TRUE(recs().empty());
        int part = -1;
        double d = -1;
        const tagDVT2D at{5, 5};
        EXPECT_EQ(e->ckSelect(&at, &part, &d), 0);
        CKDReg2D r;
        e->ckCalReg2D(&r, root());
        EXPECT_EQ(r.vmin.x, 5);
        EXPECT_EQ(r.vmax.y, 5);
        const tagDVT2D cross[2] = {{0, 0}, {10, 10}};
        EXPECT_EQ(e->ckSelectCross(cross), 0);
    }
}

// Without the offset-line flag a frame draws its leader but no frame and no texts, and
// crossing lines never find it.
TEST_F(TolerEntity, FrameWithoutOffsetLine) {
    std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
    f->coSetOffLine(0, 0);
    draw(f.get());
    EXPECT_FALSE(recs().empty());
    EXPECT_TRUE(texts().empty());
    for (const CDrawRecord& r : recs())
        EXPECT_NE(r.pen.color(), rgb(3)) << "no frame lines";
    const tagDVT2D acrossLeader[2] = {{-60, -10}, {-40, -10}};
    EXPECT_EQ(f->ckSelectCross(acrossLeader), 0);
    f->coSetOffLine(1, 0);
    EXPECT_EQ(f->ckSelectCross(acrossLeader), 1);
}

// Drawing a frame of three rows with datums and comments: leader, link, frame lines, then the
// symbols, values, datums and comments in order, each in its colour.
TEST_F(TolerEntity, DrawnPrimitivesInOrder) {
    std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
    draw(f.get());
    // Characters are drawn one by one: their order spells the frame's texts.
    QString all;
    for (const QString& t : texts())
        all += t;
    EXPECT_EQ(all, QString::fromUtf16(u"\u03C60.05MAB-C0.1A0.20.32XCZ"));
    // Colour runs: leader (1), frame (3), texts (2), comments (4).
    std::vector<COLORREF> runs = colourRuns();
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(runs[0], rgb(1));
    EXPECT_EQ(runs[1], rgb(3));
    EXPECT_EQ(runs[2], rgb(2));
    EXPECT_EQ(runs.back(), rgb(4));
    // The frame lines (the outline of three widths and the separators) come before any text.
    const CKVt2Ds poly = outline(f.get());
    EXPECT_EQ(poly.ckGetCn(), 9) << "three rows of three widths";
    size_t lastFrame = 0, firstText = recs().size();
    int frameLines = 0;
    for (size_t i = 0; i < recs().size(); ++i) {
        if (recs()[i].kind == CDrawRecord::TEXT) firstText = std::min(firstText, i);
        else if (recs()[i].pen.color() == rgb(3)) {
            lastFrame = i;
            ++frameLines;
        }
    }
    EXPECT_LT(lastFrame, firstText);
    // Outline (8 segments or one polyline), 3 row separators, 1 value separator, the symbol
    // cell's edge and 5 cell edges at least.
    EXPECT_GE(frameLines, 10);
}

// The drawn frame as a picture.
TEST_F(TolerEntity, RenderedFrameArtefact) {
    CZlToler* f = threeRowFrame();
    add(f);
    CZlToler* g = threeRowFrame();
    g->ckMove(80, 40);
    g->m_pts.ElementAt(2) = {20, 40};
    g->coSetOffLine(1, 0);
    g->m_dtm.ElementAt(0).m_byForm = 2;
    g->rowMbTolerD(1)->m_bySymCode = 5;
    g->rowMbTolerD(1)->coSetOutAll(0);
    g->coSetOutAll(0);
    g->coInvalidate();
    add(g);
    const QImage image = renderRoot("tolerance_frame.png");
    f->ckCalReg2D(nullptr, root());
    g->ckCalReg2D(nullptr, root());
    const auto [painted, outside] = paintedOutside(image, {f->m_reg, g->m_reg}, 3);
    EXPECT_GT(painted, 1000);
    EXPECT_EQ(outside, 0);
}

// A revision-13 file had no off-left flag: a frame whose last segment runs against the text
// gets the offset-line and off-left flags; later revisions keep the stored flags.
TEST_F(TolerEntity, OldRecordsDeriveOffLeft) {
    struct Case {
        int rev;
        tagDVT2D last;
        int offLeft;
    } cases[] = {{13, {-50, 0}, 1}, {13, {-30, 0}, 0}, {13, {-40, 20}, 0}, {14, {-50, 0}, 0}, {20, {-50, 0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rev);
        std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
        f->m_pts.ElementAt(2) = c.last;
        const QByteArray rec = tvtest::recordOf(*f, c.rev);
        std::unique_ptr<CZlToler, CKObjZilDel> back(new CZlToler());
        tvtest::MemIn in(rec);
        ASSERT_EQ(back->ckReadZil(&in.f, c.rev), 1);
        EXPECT_EQ(back->coIsOffLeft(), c.offLeft);
        EXPECT_EQ(back->coHasOffLine(), 1);
        EXPECT_EQ(back->_ckIsSameD(*f), 1);
        EXPECT_EQ(in.f.GetPosition(), in.f.GetLength());
        // Record flag byte 60 after the attributes.
        EXPECT_EQ(back->m_byOpt & 0xFC, 60);
        // Every prefix fails.
        for (int n = 0; n < rec.size(); n += 7) {
            std::unique_ptr<CZlToler, CKObjZilDel> cut(new CZlToler());
            tvtest::MemIn part(rec.left(n));
            EXPECT_EQ(cut->ckReadZil(&part.f, c.rev), 0) << n;
        }
    }
    // The leader writes flag byte 28 and reads back its points.
    Owned l(leader({{0, 0}, {10, 0}}));
    const QByteArray rec = tvtest::recordOf(*l, 20);
    Owned back(new CZlTolLn());
    tvtest::MemIn in(rec);
    ASSERT_EQ(back->ckReadZil(&in.f, 20), 1);
    EXPECT_EQ(back->m_byOpt & 0xFC, 28);
    EXPECT_EQ(dynamic_cast<CZlTolLn&>(*back).m_pts.ckGetCn(), 2);
}

// ckRotate keeps the frame's text upright; ckPrintRotate turns it.
TEST_F(TolerEntity, RotateAndPrintRotate) {
    std::unique_ptr<CZlToler, CKObjZilDel> a(threeRowFrame()), b(threeRowFrame());
    const tagDVT2D o{0, 0};
    a->ckRotate(&o, 1.0, 0.0, root());
    b->ckPrintRotate(&o, 1.0, 0.0, root());
    EXPECT_NEAR(a->m_pts.GetAt(0).x, 30, 1e-12);
    EXPECT_NEAR(a->m_pts.GetAt(0).y, -60, 1e-12);
    EXPECT_EQ(a->m_font.m_vtDir.x, 1.0);
    EXPECT_NEAR(b->m_font.m_vtDir.y, 1.0, 1e-12);
    EXPECT_NEAR(b->m_fontCmt.m_vtDir.y, 1.0, 1e-12);
    EXPECT_NEAR(b->m_pts.GetAt(0).x, 30, 1e-12);
    // The turned frame's outline runs up the page.
    const CKVt2Ds pb = outline(b.get());
    EXPECT_NEAR(pb.GetAt(0).x, pb.GetAt(1).x, 1e-9);
    EXPECT_GT(pb.GetAt(0).y, pb.GetAt(1).y);
    const CKVt2Ds pa = outline(a.get());
    EXPECT_NEAR(pa.GetAt(0).y, pa.GetAt(1).y, 1e-9);
}

// Mirroring toggles the side of a frame without an extension line.
TEST_F(TolerEntity, MirrorTogglesOffLeft) {
    std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
    EXPECT_EQ(f->coIsOffLeft(), 0);
    f->_ckMirror(0.0);
    EXPECT_EQ(f->coIsOffLeft(), 1);
    EXPECT_EQ(f->m_pts.GetAt(0).y, 30);
    f->_ckMirror(0.0);
    EXPECT_EQ(f->coIsOffLeft(), 0);
    EXPECT_EQ(f->coHasOffLine(), 1);
    const tagDVT2D o{0, 0};
    f->ckMirror(&o, 0.0, 1.0, root());
    EXPECT_EQ(f->coIsOffLeft(), 0) << "a horizontal mirror line keeps the side";
    f->ckMirror(&o, 1.0, 0.0, root());
    EXPECT_EQ(f->coIsOffLeft(), 1);
    f->coSetHLine(1, {-60, -40}, {0, 1});
    f->_ckMirror(0.0);
    EXPECT_EQ(f->coIsOffLeft(), 1) << "an extension line keeps the side";
    EXPECT_EQ(f->m_vtHDir.y, -1.0);
    EXPECT_EQ(f->m_vtHBase.y, 40.0);
}

// Hit parts: kind x 16,777,216 + index.
TEST_F(TolerEntity, HitPartCodes) {
    std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
    f->ckCalReg2D(nullptr, root());
    tagDVT2D T;
    ASSERT_EQ(f->coGetFrameTopLeftVt(&base, &T), 1);
    const double t2 = 0.25;
    struct Case {
        const char* name;
        tagDVT2D pt;
        int hit, part;
        double dist;
    } cases[] = {
        {"leader segment 1", {-35, 0.2}, 1, 7 * kPart + 1, 0.04},
        {"leader segment 0", {-50, -15}, 1, 7 * kPart + 0, -1},
        {"link line", {-27, -0.3}, 1, 8 * kPart, 0.09},
        {"frame top", {T.x + 20, T.y + 0.1}, 1, 9 * kPart + 0, 0.01},
        {"frame left", {T.x - 0.2, T.y - 3}, 1, 9 * kPart + 1, 0.04},
        {"inside", {T.x + 3.5 + 0.3, T.y - 7 - 3.5}, 1, 10 * kPart + 5, t2},
        {"comment 2", {T.x + 2.5, T.y - 28 - 1 - 1}, 1, -1, -1},
        {"nothing", {T.x + 200, T.y}, 0, 0, 0},
        {"terminator", {-60 + 0.3, -30 + 0.8}, 1, 6 * kPart, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int part = 0;
        double d = 0;
        ASSERT_EQ(f->ckSelect(&c.pt, &part, &d), c.hit);
        if (!c.hit) continue;
        if (c.part >= 0) {
            EXPECT_EQ(part, c.part);
        }
        if (c.part < 0) {
            EXPECT_EQ(part / kPart, 12);
        }
        if (c.dist >= 0) {
            EXPECT_NEAR(d, c.dist, 1e-9);
        }
        EXPECT_LE(d, t2);
    }
    // Not selectable (its colour hidden by the display filter): never hit.
    const tagDVT2D inside{T.x + 3.8, T.y - 10.5};
    f->ckSetAttr(USHORT(f->ckGetAttr()));
    int part = 0;
    double d = 0;
    EXPECT_EQ(f->ckSelect(&inside, &part, &d), 1);
    _kPreSelect(nullptr, 0.5, nullptr);
    EXPECT_EQ(f->ckSelect(&inside, &part, &d), 0);
}

TEST_F(TolerEntity, CrossingTests) {
    std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
    tagDVT2D T;
    ASSERT_EQ(f->coGetFrameTopLeftVt(&base, &T), 1);
    struct Case {
        const char* name;
        tagDVT2D a, b;
        int hit;
    } cases[] = {
        {"across the frame", {T.x + 10, T.y + 5}, {T.x + 10, T.y - 40}, 1},
        {"across comment 1 only", {T.x + 2.5, T.y + 10}, {T.x + 2.5, T.y + 1.5}, 1},
        {"inside the frame", {T.x + 3, T.y - 3}, {T.x + 4, T.y - 4}, 0},
        {"across the leader", {-50, -20}, {-50, 5}, 1},
        {"across the link", {-27, 5}, {-27, -5}, 1},
        {"far away", {100, 100}, {120, 100}, 0},
    };
    for (const Case& c : cases) {
        const tagDVT2D line[2] = {c.a, c.b};
        EXPECT_EQ(f->ckSelectCross(line), c.hit) << c.name;
    }
    Owned l(leader({{0, 0}, {10, 0}}));
    const tagDVT2D cross[2] = {{5, -1}, {5, 1}};
    EXPECT_EQ(l->ckSelectCross(cross), 1);
    _kPreSelect(nullptr, 0.5, nullptr);
    EXPECT_EQ(l->ckSelectCross(cross), 0);
}

// Random transforms at several scales: moved, turned and scaled there and back the points come
// back, and the extent holds the leader and the outline.
TEST_F(TolerEntity, TransformsRoundTripAtEveryScale) {
    std::mt19937 rng(122);
    std::uniform_real_distribution<double> u(-1, 1), ang(0, 2 * tvtest::kPi);
    for (double s : tvtest::kScales) {
        for (int k = 0; k < 8; ++k) {
            std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
            const tagDVT2D o{0, 0};
            f->ckScale(&o, s, root());
            f->coSetHLine(1, {s * u(rng), s * u(rng)}, {0, 1});
            std::vector<tagDVT2D> before(f->m_pts.ckGetVts(), f->m_pts.ckGetVts() + 3);
            const tagDVT2D c{s * u(rng) * 10, s * u(rng) * 10};
            const double a = ang(rng);
            f->ckMove(c.x, c.y);
            f->ckRotate(&c, std::sin(a), std::cos(a), root());
            f->ckScale(&c, 2.0, root());
            f->ckScale(&c, 0.5, root());
            f->ckRotate(&c, -std::sin(a), std::cos(a), root());
            f->ckMove(-c.x, -c.y);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(f->m_pts.GetAt(i).x, before[size_t(i)].x, 1e-9 * s * 100);
                EXPECT_NEAR(f->m_pts.GetAt(i).y, before[size_t(i)].y, 1e-9 * s * 100);
            }
            CKDReg2D r;
            f->ckCalReg2D(&r, root());
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(r.kIsInSide(f->m_pts.GetAt(i), 0.0));
            const CKVt2Ds poly = outline(f.get());
            for (int i = 0; i < poly.ckGetCn(); ++i)
                EXPECT_TRUE(r.kIsInSide(poly.GetAt(i), 1e-9));
        }
    }
}

// Copies are whole and deep; the copy's caches are its own.
TEST_F(TolerEntity, CopiesAreDeep) {
    std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
    f->m_pProp = std::make_unique<CZlProp>();
    f->m_pProp->ckAddItem(u"name", u"value");
    f->m_bySymb = 3;
    std::unique_ptr<CKObjZil, CKObjZilDel> obj(f->ckDup(root()));
    auto* c = dynamic_cast<CZlToler*>(obj.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->_ckIsSameD(*f), 1);
    EXPECT_EQ(c->m_bySymb, 3);
    EXPECT_NE(c->m_pProp.get(), nullptr);
    EXPECT_NE(c->m_pProp.get(), f->m_pProp.get());
    EXPECT_EQ(c->m_font, f->m_font);
    EXPECT_EQ(c->m_pts.ckGetCn(), 3);
    c->rowMbTolerD(2)->m_strVal = QStringLiteral("changed");
    EXPECT_EQ(f->rowMbTolerD(2)->m_strVal, QStringLiteral("0.2"));
    // Merged duplicates list both frames' rows.
    std::unique_ptr<CZlToler, CKObjZilDel> m(f->coMergeDup(*c, 0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->coGetRowCn(), 6);
    EXPECT_EQ(m->m_strCmt1, QStringLiteral("2X\n2X"));
    // Replacing the data takes comments and rows only.
    _CTvTolerD d;
    d.m_strVal = QStringLiteral("9");
    d.m_dRowH = 99;
    EXPECT_EQ(f->ckChxGtD(d), 1);
    EXPECT_EQ(f->coGetRowCn(), 1);
    EXPECT_EQ(f->m_dRowH, 7.0);
    EXPECT_TRUE(f->m_strCmt1.isEmpty());
    QStringList list;
    QString work;
    EXPECT_EQ(c->coGetDatumList(list, work), 3);
    EXPECT_EQ(list, (QStringList{"A", "B", "C"}));
}

TEST_F(TolerEntity, ColoursPensAndTraits) {
    std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
    MCOLOR c[8];
    BYTE p[8];
    EXPECT_EQ(f->coGetColors(c), 4);
    EXPECT_EQ(c[2].m_wIndex, 3);
    EXPECT_EQ(c[3].m_wIndex, 4);
    f->m_byCmtPen = 5;
    EXPECT_EQ(f->coGetPens(p), 4);
    EXPECT_EQ(p[3], 5);
    f->coSetHLine(1, {0, 0}, {0, 1});
    f->m_strCmt1.clear();
    f->m_strCmt2.clear();
    EXPECT_EQ(f->coGetColors(nullptr), 4);
    EXPECT_EQ(f->coGetPens(nullptr), 4);
    Owned l(leader({{0, 0}, {1, 1}}));
    EXPECT_EQ(dynamic_cast<CZlTolLn&>(*l).coGetPens(nullptr), 1);
    EXPECT_EQ(l->coGetColors(nullptr), 1);
    EXPECT_EQ(f->ckType(), 60);
    EXPECT_EQ(l->ckType(), 61);
    EXPECT_EQ(f->coKind(), 3u);
    EXPECT_EQ(l->coKind(), 1u);
    EXPECT_EQ(f->ckIsGtEnt(), 1);
    EXPECT_EQ(f->coIsOrderAble(), 0);
    EXPECT_EQ(f->cvIsAnnScalable(), 1);
    EXPECT_EQ(f->ckVGet_CZlFont(1), &f->m_fontCmt);
    EXPECT_EQ(l->ckVGet_CZlFont(0), nullptr);
    EXPECT_EQ(f->ckIsClipText(), 0);
    f->m_fontCmt._ckSetClipTextOn();
    EXPECT_EQ(f->ckIsClipText(), 0) << "no comment to clip";
    f->m_strCmt2 = QStringLiteral("c");
    EXPECT_EQ(f->ckIsClipText(), 1);
    // The masking boxes: the outline's box and the comment's.
    std::vector<tagDVT2D> boxes;
    EXPECT_EQ(f->coGetClipTextBoxes(&base, boxes), 2);
    EXPECT_EQ(boxes.size(), 8u);
    tagDVT2D box[4];
    EXPECT_EQ(f->ckVGetClipTextBox(&kdc, box), 1);
    const CKVt2Ds poly = outline(f.get());
    EXPECT_EQ(box[0].x, poly.GetAt(1).x);
    EXPECT_EQ(f->ckGetShapeClipArea(&kdc, nullptr, 0), poly.ckGetCn());
    // Annotation scaling scales the sizes and both fonts.
    f->cvAnnScale(root(), 2.0);
    EXPECT_EQ(f->m_dRowH, 14.0);
    EXPECT_EQ(f->m_dLink, 10.0);
    EXPECT_EQ(f->m_font.m_dHeight, 7.0);
    EXPECT_EQ(f->m_fontCmt.m_dHeight, 5.0);
}

// The knots are the leader points; a point on another is refused, a bad index too.
TEST_F(TolerEntity, KnotChanges) {
    std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
    int n = 0;
    EXPECT_EQ(f->ckGetMovKnots(&n), f->m_pts.ckGetVts());
    EXPECT_EQ(n, 3);
    tagDVT2D p{-40, 0};
    EXPECT_EQ(f->ckChxKnotVt(0, &p, root()), 0);
    p = {-70, -30};
    EXPECT_EQ(f->ckChxKnotVt(0, &p, root()), 1);
    EXPECT_LE(f->m_reg.vmin.x, -70.0);
    EXPECT_EQ(f->coIsValid(), 1);
#ifdef QT_NO_DEBUG
    p = {1, 1};
    EXPECT_EQ(f->ckChxKnotVt(3, &p, root()), 0);
    EXPECT_EQ(f->ckChxKnotVt(-1, &p, root()), 0);
#endif
}

// Defaults come from the tolerance, dimension and pointer defaults of the drawing.
TEST_F(TolerEntity, DefaultsLoaded) {
    CZlDef* def = base.thisDef();
    def->ckGetDefToler()->m_mcColor.setIndex(2);
    def->ckGetDefToler()->m_byPen = 2;
    def->ckGetDefToler()->m_dVal[0] = 7.0;
    def->ckGetDefToler()->m_dVal[1] = 2.0;
    def->ckGetDefToler()->m_byV1 = 1;
    def->ckGetDefToler()->m_byV2 = 1;
    def->ckGetDefToler()->m_dV3 = 5.0;
    def->ckGetDefToler()->m_byV6 = 1;
    def->ckGetDefToler()->m_mcColor2.setIndex(1);
    def->ckGetDefToler()->m_byE[0] = 2;
    def->ckGetDefPointer()->m_byV2 = 2;
    std::unique_ptr<CZlToler, CKObjZilDel> f(new CZlToler());
    f->ckLoadDef(&base, -1);
    EXPECT_EQ(f->m_mcFrame.m_wIndex, 2);
    EXPECT_EQ(f->m_byFramePen, 2);
    EXPECT_EQ(f->m_dRowH, 7.0);
    EXPECT_EQ(f->m_dMargin, 2.0);
    EXPECT_EQ(f->m_byTermKind, 1);
    EXPECT_EQ(f->m_dLink, 5.0);
    EXPECT_EQ(f->m_dTermSize, def->ckGetDefPointer()->m_dV3);
    EXPECT_EQ(f->m_font.m_dHeight, def->ckGetDefPointer()->m_dVal[0]);
    EXPECT_EQ(f->m_font.m_byPlace, 2);
    EXPECT_EQ(f->m_font.ckIsItalicText(), 1);
    EXPECT_EQ(f->m_font.ckIsBoldText(), 0);
    EXPECT_EQ(f->m_fontCmt.m_byPlace, 3);
    EXPECT_EQ(f->m_fontCmt.ckIsBoldText(), 1);
    EXPECT_EQ(f->m_fontCmt.m_dHeight, def->ckGetDefText()->m_dVal[0]);
    // Reloading without "all" takes only the tolerance values.
    f->m_dTermSize = 99;
    def->ckGetDefToler()->m_dVal[0] = 8.0;
    f->_coReLoadDef(def, 0);
    EXPECT_EQ(f->m_dRowH, 8.0);
    EXPECT_EQ(f->m_dTermSize, 99.0);
    f->_coReLoadDef(def, 1);
    EXPECT_EQ(f->m_dTermSize, def->ckGetDefPointer()->m_dV3);
    f->_coReLoadDef(nullptr, 1);
    // Never written back.
    f->m_dRowH = 1;
    f->ckSaveDef(&base, -1);
    EXPECT_EQ(def->ckGetDefToler()->m_dVal[0], 8.0);
}

// Consecutive leader points closer than 1e-6 make a degenerate leader, at every scale.
TEST(TolerLeaderLine, CoincidentPointsAreFound) {
    for (double s : tvtest::kScales) {
        struct Case {
            double gap;
            int ok;
        } cases[] = {{0.0, 0}, {5e-7, 0}, {9.9e-7, 0}, {1.01e-6, 1}, {1e-3, 1}};
        for (const Case& c : cases) {
            const tagDVT2D pts[3] = {{s, -s}, {s + c.gap, -s}, {3 * s, s}};
            EXPECT_EQ(CZlGtEnt::s_ckChkGtLine(3, pts), c.ok) << s << " " << c.gap;
            _CTvTolerL l;
            l.m_pts.ckSetData(3, pts);
            EXPECT_EQ(l._ckChkOpGtLine(), c.ok);
        }
        EXPECT_EQ(CZlGtEnt::s_ckChkGtLine(0, nullptr), 1);
    }
}

// A leader whose points coincide is drawn and picked without a fault; the extension line
// ends the datum triangle's half width past the first point on datums only.
TEST_F(TolerEntity, DegenerateLeaderAndExtensionLine) {
    Owned l(leader({{1, 1}, {1, 1}, {1, 1}}));
    draw(l.get());
    int part = 0;
    double d = 0;
    const tagDVT2D at{1, 1};
    l->ckCalReg2D(nullptr, root());
    EXPECT_EQ(l->ckSelect(&at, &part, &d), 0);
    auto& t = dynamic_cast<CZlTolLn&>(*l);
    t.coSetHLine(1, {0, -10}, {0, 1});
    t.m_dHGap = 1;
    t.m_dHOver = 2;
    tagDVT2D h[2];
    ASSERT_EQ(t._coCalLineH(2.0, h), 1);
    EXPECT_EQ(h[0].y, -8.0);
    EXPECT_EQ(h[1].y, 5.0);
    _CTvDatumL dl;
    dl.m_pts.ckSetData(1, &at);
    dl.coSetHLine(1, {0, -10}, {0, 1});
    dl.m_dHOver = 2;
    dl.m_dTermSize = 3;
    dl.m_byTermKind = 1;
    ASSERT_EQ(dl._coCalLineH(1.0, h), 1);
    EXPECT_EQ(h[1].y, 1 + 2 + 3.0);
    dl.m_byTermKind = 0;
    dl._coCalLineH(1.0, h);
    EXPECT_NEAR(h[1].y, 1 + 2 + 3 / std::sqrt(3.0), 1e-12);
}

// The display filter takes a frame's own pens: a frame whose first and second pens are
// hidden still shows by its frame pen.
TEST_F(TolerEntity, DisplayFilterTakesTheFramePens) {
    std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
    f->m_byPen1 = f->m_byPen2 = 1;
    f->m_byFramePen = 5;
    f->m_byCmtPen = 1;
    _CZlFilterECPLLG filter;
    filter.ckInitDisp();
    for (BYTE& p : filter.m_byPen)
        p = 0;
    filter.m_byPen[4] = 1;
    filter.ckDetectDispFilter();
    ASSERT_NE(filter.m_iPenOn, 0);
    EXPECT_EQ(filter.ckIsEntDispON(f.get()), 1);
    f->m_byFramePen = 2;
    EXPECT_EQ(filter.ckIsEntDispON(f.get()), 0);
    f->m_byCmtPen = 5;
    EXPECT_EQ(filter.ckIsEntDispON(f.get()), 1);
}

// At every plot scale, random points inside the outline and farther than the tolerance from
// it pick the inside (kind 10, index 5, distance t squared); points near an outline side pick
// that side.
TEST_F(TolerEntity, InsidePicksAtEveryPlotScale) {
    std::mt19937 rng(1225);
    std::uniform_real_distribution<double> u01(0, 1);
    for (double s : tvtest::kScales) {
        SCOPED_TRACE(s);
        base.ckGetCZlEnv()->ckSetPScaleEx(s);
        std::unique_ptr<CZlToler, CKObjZilDel> f(threeRowFrame());
        const tagDVT2D o{0, 0};
        f->ckScale(&o, s, root());
        const double t = 0.2 * s;
        _kPreSelect(&base, t, nullptr);
        f->ckCalReg2D(nullptr, root());
        const CKVt2Ds poly = outline(f.get());
        ASSERT_EQ(poly.ckGetCn(), 9);
        CKDReg2D box;
        box.kPreReg();
        box.kExpand(poly.ckGetCn(), poly.ckGetVts());
        int inside = 0;
        for (int k = 0; k < 200; ++k) {
            const tagDVT2D p{box.vmin.x + u01(rng) * (box.vmax.x - box.vmin.x),
                             box.vmin.y + u01(rng) * (box.vmax.y - box.vmin.y)};
            int idx = 0;
            double d2 = 0;
            kDistp2Of_PntToPoly2D(poly.ckGetCn(), poly.ckGetVts(), sizeof(tagDVT2D), &p, &idx, &d2);
            int part = 0;
            double d = 0;
            if (d2 > 1.01 * t * t && _kIsVtInsidePolygon(poly.ckGetCn(), poly.ckGetVts(), &p)) {
                ++inside;
                ASSERT_EQ(f->ckSelect(&p, &part, &d), 1);
                EXPECT_EQ(part, 10 * kPart + 5);
                EXPECT_DOUBLE_EQ(d, t * t);
            } else if (d2 < 0.99 * t * t) {
                ASSERT_EQ(f->ckSelect(&p, &part, &d), 1);
                EXPECT_EQ(part, 9 * kPart + idx);
                EXPECT_NEAR(d, d2, 1e-9 * t * t);
            }
        }
        EXPECT_GT(inside, 50);
    }
    base.ckGetCZlEnv()->ckSetPScaleEx(1.0);
}
