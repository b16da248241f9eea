// The parametric entities: labels, region tables, measured values, transforms, copies,
// figures and records at every revision.

#include "tests/db/param_support.h"

#include "db/core/def_sets.h"
#include "db/core/sub_ent.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "tests/support/test_env.h"

#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace paramtest;

namespace {


// Builds length, radius and angle parameters with small helpers, runs one operation on them and
// compares the outcome with values that can be worked out by hand. The figure tests share a
// fixture that ties a device context to a database and its root group; ckDrawFig leaves its pieces
// in the entity's own region table, where the tests count them. The record tests turn an entity
// into bytes at a given revision, read it back into a new entity, and then cut or forge the bytes.
// User interface state, drawing constants and the character size are static, so they are set up
// before the calls that depend on them.
TEST(ParamLabel, NumberAndNameMakeTheLabel) {
    struct Case {
        int number;
        const char* name;
        const char* label; // empty: none
    } cases[] = {
        {3, "L1", "#3 L1"}, {0, "L1", "L1"}, {0, "", ""}, {12, "", "#12 "}, {-1, "W=L1*2", "#-1 W=L1*2"}};
    // A number other than 0, negative ones included, gives the prefix "#n " with its space, so 12
    // with an empty name yields "#12 ". Number 0 gives no prefix, and with an empty name too the
    // call returns 0 and leaves the string empty.
    for (const Case& c : cases) {
        Own<CZlParaml> p(makeLength({0, 0}, {10, 0}, 5, QString::fromUtf8(c.name), c.number));
        QString s;
        EXPECT_EQ(p->ckGetParamStr(s), c.label[0] ? 1 : 0) << c.label;
        EXPECT_EQ(s, QString::fromUtf8(c.label));
    }
}

TEST(ParamLabel, NoLabelMeansNoBox) {
    // The static interface state is reset and initialised before the device context is set up. The
    // context maps a drawing point to pixel (400 + 6x, 300 - 6y), the negative factor turning y
    // upwards.
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CKDC kdc;
    kdc.kInit(400, 300, 6, -6);
    Own<CZlParaml> named(makeLength({0, 0}, {10, 0}, 5, "L1", 0));
    Own<CZlParaml> empty(makeLength({0, 0}, {10, 0}, 5, "", 0));
    tagDVT2D box[4];
    EXPECT_EQ(named->ckGetTextBoxParam(&kdc, box), 1);
    EXPECT_EQ(empty->ckGetTextBoxParam(&kdc, box), 0);
    // The label size follows the process-wide character size setting.
    const int old = _CKMVar::sm_nPrmCharSz;
    _CKMVar::sm_nPrmCharSz = 0;
    named->ckGetTextBoxParam(&kdc, box);
    // Corners 0 and 3 span one side of the box, taken here as the label height. Comparing two
    // heights as a ratio keeps the view scale and the font's own proportions out of the result:
    // setting 2 must give twice the height of setting 0.
    const double h0 = std::hypot(box[3].x - box[0].x, box[3].y - box[0].y);
    _CKMVar::sm_nPrmCharSz = 2;
    named->ckGetTextBoxParam(&kdc, box);
    const double h2 = std::hypot(box[3].x - box[0].x, box[3].y - box[0].y);
    // The setting outlives this test, so the old value goes back before the final check.
    _CKMVar::sm_nPrmCharSz = old;
    EXPECT_NEAR(h2 / h0, 2.0, 1e-6);
}

TEST(ParamRegions, ExcludedRegionsWinAndSmallPolygonsHoldNothing) {
    CZlParamRegTbl t;
    tagDVT2D in[5], out[5];
    // The helper writes a closed square of five points from a centre and half a side: this one
    // covers -10 to 10, the next one 3 to 7 on both axes.
    square(in, {0, 0}, 10);
    square(out, {5, 5}, 2);
    // The last argument is the region's kind: 0 includes, and the other values used in this test
    // do not.
    ASSERT_EQ(t._ckAddTbl(5, in, 0), 1);
    EXPECT_EQ(t.ckIsVtInside({5, 5}), 1);
    ASSERT_EQ(t._ckAddTbl(5, out, 1), 1);
    EXPECT_EQ(t.ckIsVtInside({5, 5}), 0); // inside both: outside
    EXPECT_EQ(t.ckIsVtInside({-5, -5}), 1);
    EXPECT_EQ(t.ckIsVtInside({50, 5}), 0);
    // A region of two points never contains a point, even on its segment.
    CZlParamRegTbl two;
    const tagDVT2D seg[2] = {{0, 0}, {10, 10}};
    two._ckAddTbl(2, seg, 0);
    EXPECT_EQ(two.ckIsVtInside({5, 5}), 0);
    EXPECT_EQ(two.ckIsVtInside({0, 0}), 0);
    // An excluded region alone makes nothing inside.
    CZlParamRegTbl ex;
    ex._ckAddTbl(5, in, 7);
    EXPECT_EQ(ex.ckIsVtInside({0, 0}), 0);
}

TEST(ParamRegions, CountsPerRevisionAndCopies) {
    CZlParamRegTbl t;
    tagDVT2D a[5], b[5];
    square(a, {0, 0}, 1);
    square(b, {3, 3}, 1);
    t._ckAddTbl(5, a, 0);
    t._ckAddTbl(4, b, 2);
    t._ckAddTbl(5, a, 0);
    // Revision 7 counts just the regions of kind 0, two of them with 5 + 5 = 10 points. From
    // revision 8 the region of kind 2 counts as well, giving three regions and 5 + 4 + 5 = 14
    // points.
    EXPECT_EQ(t.ckGetcnTbl(7), 2);
    EXPECT_EQ(t.ckGetcnVt(7), 10);
    EXPECT_EQ(t.ckGetcnTbl(8), 3);
    EXPECT_EQ(t.ckGetcnVt(20), 14);
    CZlParamRegTbl c;
    ASSERT_EQ(t._ckDup(c), 1);
    ASSERT_EQ(c.ckGetCn(), 3);
    EXPECT_EQ(c.ckGetReg(1)->m_iKind, 2);
    EXPECT_EQ(c.ckGetReg(1)->ckGetCn(), 4);
    // Different addresses prove that the copy holds its own point array, so changing or destroying
    // one table cannot disturb the other.
    EXPECT_NE(c.ckGetReg(0)->ckPts(), t.ckGetReg(0)->ckPts());
    // The rectangle of an extent, closed.
    CZlParamRegTbl r;
    r._ckSetTVaneRegTbl(CKDReg2D(1, 2, 3, 4));
    // Four corners plus a repeat of the first: point 2 is the opposite corner (3, 4), and point 4
    // is back at (1, 2).
    ASSERT_EQ(r.ckGetReg(0)->ckGetCn(), 5);
    EXPECT_EQ(r.ckGetReg(0)->ckPts()[2].x, 3);
    EXPECT_EQ(r.ckGetReg(0)->ckPts()[4].y, 2);
    EXPECT_EQ(r.ckIsVtInside({2, 3}), 1);
    // Counts from several runs.
    const USHORT counts[2] = {5, 5};
    tagDVT2D both[10];
    std::copy(a, a + 5, both);
    std::copy(b, b + 5, both + 5);
    // One flat array is cut into regions by the list of counts. The second run covers 2 to 4 on
    // both axes and so holds (3, 3), while (1.5, 1.5) lies in the gap after the first run, which
    // ends at 1.
    ASSERT_EQ(r._ckSetTbl(2, counts, both), 1);
    EXPECT_EQ(r.ckIsVtInside({3, 3}), 1);
    EXPECT_EQ(r.ckIsVtInside({1.5, 1.5}), 0);
}

TEST(ParamMeasure, ValuesOfTheThreeKinds) {
    Own<CZlParaml> l(makeLength({1, 1}, {4, 5}, 3, "L", 1));
    // The sides are 3 and 4, so the distance is exactly 5.
    EXPECT_DOUBLE_EQ(l->ckVGet_MrDist(), 5.0);
    Own<CZlParamr> r(makeRadius({2, 2}, 7.5, "R", 2));
    EXPECT_NEAR(r->ckVGet_MrDist(), 7.5, 1e-12);
    Own<CZlParamA> a(makeAngle({0, 0}, 0.0, std::numbers::pi / 2, 10, "A", 3));
    EXPECT_NEAR(a->ckVGet_MrDist(), 90.0, 1e-9);
    // Angles are measured in degrees counter-clockwise from the first arm to the second. Swapping
    // the arms therefore gives 360 - 90 = 270, not 90 again.
    Own<CZlParamA> reflex(makeAngle({0, 0}, std::numbers::pi / 2, 0.0, 10, "A", 3));
    EXPECT_NEAR(reflex->ckVGet_MrDist(), 270.0, 1e-9);
    EXPECT_EQ(l->coIsDimParam(), 0);
    for (USHORT k : {2, 3, 10, 11, 14}) {
        l->m_wKind = k;
        EXPECT_EQ(l->coIsDimParam(), 1) << k;
    }
}

// The label reads left to right, or upwards when the line is vertical, at every scale.
TEST(ParamLabel, ReadingDirectionAndOffsets) {
    // Each direction appears with its end points in both orders and must give the same result. The
    // expected offset is the direction with its y negated: (r, r) gives (r, -r).
    const double r = std::sqrt(0.5);
    struct Case {
        tagDVT2D a, b;
        double c, s, offX, offY;
    } cases[] = {
        {{0, 0}, {10, 0}, 1, 0, 1, 0},   {{10, 0}, {0, 0}, 1, 0, 1, 0},   {{0, 0}, {0, 10}, 0, 1, 0, -1},
        {{0, 10}, {0, 0}, 0, 1, 0, -1},  {{0, 0}, {10, 10}, r, r, r, -r}, {{10, 10}, {0, 0}, r, r, r, -r},
        {{0, 10}, {10, 0}, r, -r, r, r}, {{0, 0}, {0, 0}, 1, 0, 1, 0},    {{5, 5}, {5 + 1e-7, 5}, 1, 0, 1, 0},
    };
    for (const double k : {1e-3, 1.0, 1e7}) {
        for (const Case& c : cases) {
            Own<CZlParaml> p(makeLength({0, 0}, {1, 0}, 1, "L", 1));
            const tagDVT2D a{c.a.x * k, c.a.y * k}, b{c.b.x * k, c.b.y * k};
            tagDVT2D m;
            // One call sets the font's direction and reference offset and writes the middle of the
            // segment to m.
            p->_ckCalTextRefOffset(a, b, &m);
            const _CZlFont& f = p->m_strAttr.m_font;
            // The limit is an absolute length and does not grow with the scale. The segment of
            // 1e-7 falls below it at scale 1 and takes the x axis as its direction; at scale 1e7
            // it is 1 long and its real direction, also along x, is used.
            const bool tiny = std::hypot(b.x - a.x, b.y - a.y) < 1e-6;
            SCOPED_TRACE(testing::Message() << k << " " << c.b.x << "," << c.b.y);
            EXPECT_NEAR(f.m_vtDir.x, tiny ? 1.0 : c.c, 1e-12);
            EXPECT_NEAR(f.m_vtDir.y, tiny ? 0.0 : c.s, 1e-12);
            EXPECT_NEAR(f.m_dRefOffX, tiny ? 1.0 : c.offX, 1e-12);
            EXPECT_NEAR(f.m_dRefOffY, tiny ? 0.0 : c.offY, 1e-12);
            EXPECT_DOUBLE_EQ(m.x, (a.x + b.x) / 2);
        }
    }
}

TEST(ParamLabel, SymmetricPlacementFollowsTheSide) {
    for (const double k : {1e-3, 1.0, 1e7}) {
        Own<CZlParaml> p(makeLength({-10 * k, 0}, {10 * k, 0}, 5 * k, "L", 1, 1));
        // The measured ends lie at -10k and 10k, so the symmetry line is x = 0, and point 0 is
        // placed on it.
        p->m_vt[0] = {0, 3 * k};
        tagDVT2D move{2 * k, 0}, out{};
        // The side of the given point decides the sign: right of the line the move of 2k is kept,
        // left of it the result is -2k. The y of the point plays no part.
        p->_ckCalParamlCentVt({4 * k, 9 * k}, &move, &out);
        EXPECT_EQ(out.x, 2 * k);
        p->_ckCalParamlCentVt({-4 * k, -9 * k}, &move, &out);
        EXPECT_EQ(out.x, -2 * k);
        // A point on the line belongs to neither side, so both the result and the caller's move
        // become 0.
        p->_ckCalParamlCentVt({0, 20 * k}, &move, &out); // on the symmetry line
        EXPECT_EQ(out.x, 0);
        EXPECT_EQ(move.x, 0);
    }
}

// Transforms move every point and every region alike, at every scale.
TEST(ParamTransform, PointsAndRegionsMoveTogetherAtEveryScale) {
    // A fixed seed makes the random probe and angle the same on each run, so a failure can be
    // repeated.
    QRandomGenerator rng(143);
    for (const double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        Own<CZlParaml> p(makeLength({0, 0}, {10 * s, 0}, 4 * s, "L", 1));
        tagDVT2D reg[5];
        square(reg, {5 * s, 0}, 6 * s);
        p->m_regTbl._ckAddTbl(5, reg, 0);
        // The probe stays within half a unit of the region's centre, while the region reaches 6
        // units out. Rounding in the transforms therefore cannot carry it over an edge.
        const tagDVT2D probe{5 * s + s * (rng.generateDouble() - 0.5), s * (rng.generateDouble() - 0.5)};
        ASSERT_EQ(p->ckIsVtInside(probe), 1);
        const double ang = rng.generateDouble() * 2 * std::numbers::pi;
        const tagDVT2D base{s * 3, -s * 2};
        // The sine is passed before the cosine. The order of these three calls matters too, since
        // scaling after the move also stretches the moved distance from the base point; the probe
        // below goes through the same order.
        p->ckRotate(&base, std::sin(ang), std::cos(ang), nullptr);
        p->ckMove(2 * s, 7 * s);
        p->ckScale(&base, 2.5, nullptr);
        // The same transform applied to the probe.
        tagDVT2D q{probe.x - base.x, probe.y - base.y};
        q = {q.x * std::cos(ang) - q.y * std::sin(ang) + base.x + 2 * s,
             q.x * std::sin(ang) + q.y * std::cos(ang) + base.y + 7 * s};
        q = {base.x + 2.5 * (q.x - base.x), base.y + 2.5 * (q.y - base.y)};
        EXPECT_EQ(p->ckIsVtInside(q), 1);
        // Turning and moving keep the length, and scaling makes it 2.5 * 10s = 25s. The tolerance
        // is relative, because a fixed one would be meaningless between 1e-3 and 1e7.
        EXPECT_NEAR(p->ckVGet_MrDist(), 25 * s, 1e-9 * 25 * s);
        // The mirror line is horizontal at y = 1.5s, so a point at y goes to 3s - y and lengths
        // stay the same.
        p->_ckMirror(1.5 * s);
        q.y = 3 * s - q.y;
        EXPECT_EQ(p->ckIsVtInside(q), 1);
        EXPECT_NEAR(p->ckVGet_MrDist(), 25 * s, 1e-9 * 25 * s);
    }
}

TEST(ParamTransform, MirroredAngleSwapsItsArms) {
    struct Case {
        // Kinds 8 and 9 change into each other because mirroring exchanges the two arms they tell
        // apart; the other kinds listed keep their number.
        USHORT kind, mirrored;
    } cases[] = {{8, 9}, {9, 8}, {10, 10}, {11, 11}, {12, 12}, {14, 14}};
    for (const Case& c : cases) {
        Own<CZlParamA> a(makeAngle({0, 0}, 0.2, 1.2, 10, "A", 1, c.kind));
        const tagDVT2D arm1 = a->m_vt[1], arm2 = a->m_vt[2];
        // Mirroring turns the arms at 0.2 and 1.2 to -0.2 and -1.2. Were they left in their
        // places, the counter-clockwise measure would become 360 degrees less the angle, so the
        // old second arm has to become the first.
        a->_ckMirror(0.0);
        EXPECT_EQ(a->m_wKind, c.mirrored);
        EXPECT_DOUBLE_EQ(a->m_vt[1].y, -arm2.y);
        EXPECT_DOUBLE_EQ(a->m_vt[2].y, -arm1.y);
        // The angle measured counter-clockwise stays the same.
        EXPECT_NEAR(a->ckVGet_MrDist(), 1.0 * 180 / std::numbers::pi, 1e-9);
    }
}

TEST(ParamCopy, CopiesOwnTheirRegionsAndKeepKinds) {
    Own<CZlParamA> a(makeAngle({0, 0}, 0.2, 1.2, 10, "A", 4, 12));
    tagDVT2D r[5];
    square(r, {0, 0}, 3);
    a->m_regTbl._ckAddTbl(5, r, 0);
    a->m_regTbl._ckAddTbl(5, r, 5);
    a->m_pPppTbl = std::make_unique<CZlPppTbl>();
    a->m_pPppTbl->ckExInc({0, 607, 9});
    Own<CZlParamA> c(static_cast<CZlParamA*>(a->ckDup(nullptr)));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->m_wKind, 12);
    EXPECT_EQ(c->m_nParam, 4);
    EXPECT_EQ(c->m_strAttr.m_str, "A");
    ASSERT_EQ(c->m_regTbl.ckGetCn(), 2);
    EXPECT_EQ(c->m_regTbl.ckGetReg(1)->m_iKind, 5);
    EXPECT_FALSE(c->m_pPppTbl); // a copy has no parameter points of its own
    EXPECT_FALSE(c->m_regTbl.m_pFig);
    // Moving the source after copying shows whether the points are shared. The copy's first corner
    // must stay at 0 - 3 = -3.
    a->m_regTbl.ckMove(100, 0);
    EXPECT_EQ(c->m_regTbl.ckGetReg(0)->ckPts()[0].x, -3);
    // The entity copy takes the parameter points along.
    Own<CZlEnt> d(a->ckDupZlEnt(nullptr));
    ASSERT_TRUE(d && d->m_pPppTbl);
    EXPECT_EQ(d->m_pPppTbl->ckGetCn(), 1);
}

class ParamFigure : public ::testing::Test {
protected:
    // The constants and the static interface state must be ready before the context is
    // initialised, and the database must exist before the context receives its pointer and root
    // group.
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        db = std::make_unique<CZlBase>(1);
        db->ckSetWorkDB(0);
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
        kdc.kInit(400, 300, 6, -6);
        kdc.coSetDbBase(db.get());
        kdc.coSetEntGrp(db->thisEntGrpRoot());
    }
    // An entity without a figure counts as 0 pieces, the same as an empty figure.
    int pieces(CZlParamEnt& p) { return p.m_regTbl.m_pFig ? p.m_regTbl.m_pFig->ckGetCn() : 0; }
    int pieceType(CZlParamEnt& p, int i) { return p.m_regTbl.m_pFig->ckGetObj(i)->ckType(); }

    std::unique_ptr<CZlBase> db;
    // Declared after db and so destroyed before it, which keeps the raw pointers given to the
    // context from outliving the database.
    CKDC kdc;
};

TEST_F(ParamFigure, KindsDrawTheirParts) {
    Own<CZlParaml> l(makeLength({0, 0}, {30, 0}, 10, "L1", 1, 0));
    // Drawing again replaces the stored figure. That is why the kind can be changed on the same
    // entity below and the new count compared directly, without adding the earlier pieces.
    l->ckDrawFig(&kdc);
    const int oneSided = pieces(*l);
    EXPECT_GE(oneSided, 4); // two extension lines, the dimension line, one mark
    l->m_wKind = 1;
    l->ckDrawFig(&kdc);
    EXPECT_EQ(pieces(*l), oneSided + 1); // a mark at both ends
    // These are two of the kinds that coIsDimParam reports as taken from a dimension. Redrawing
    // must also drop the figure left by the earlier kind.
    for (USHORT k : {2, 3}) {
        l->m_wKind = k;
        l->ckDrawFig(&kdc);
        EXPECT_EQ(pieces(*l), 0) << k;
    }
    Own<CZlParamr> r(makeRadius({0, 0}, 20, "R1", 2, 4));
    r->ckDrawFig(&kdc);
    EXPECT_GE(pieces(*r), 2);
    r->m_wKind = 2;
    r->ckDrawFig(&kdc);
    EXPECT_EQ(pieces(*r), 0);
    // An angle taken from a dimension draws no figure.
    Own<CZlParamA> a(makeAngle({0, 0}, 0, 1, 20, "A", 3, 10));
    a->ckDrawFig(&kdc);
    EXPECT_EQ(pieces(*a), 0);
    a->m_wKind = 8;
    a->ckDrawFig(&kdc);
    EXPECT_EQ(pieces(*a), 4); // two extension lines to the arc, the arc and one mark
    a->m_wKind = 12;
    a->ckDrawFig(&kdc);
    EXPECT_EQ(pieces(*a), 5); // a mark at both ends
    // With the label on the arms' ends no extension line is needed.
    a->m_vt[3] = {20 * std::cos(0.5), 20 * std::sin(0.5)};
    a->ckDrawFig(&kdc);
    EXPECT_EQ(pieces(*a), 3);
}

TEST_F(ParamFigure, AngleWithCoincidentArmsIsAFullCircleOnlyAboveTheLimit) {
    struct Case {
        double a2;   // second arm's angle, the first at 0
        bool circle; // a full circle is drawn
        bool any;    // some arc piece is drawn
    } cases[] = {{0.0, false, false}, {-1e-9, true, true}, {-1e-12, true, true}, {1e-3, false, true}};
    // The sweep runs counter-clockwise from 0 to the second angle. Equal angles give no sweep and
    // no arc, -1e-9 gives a sweep just short of a full turn, drawn as a circle, and 1e-3 gives a
    // short arc.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a2);
        Own<CZlParamA> a(makeAngle({0, 0}, 0.0, c.a2, 20, "A", 1, 8));
        a->m_vt[3] = {10, 10};
        // The caller owns the returned figure. It may be null, which the loop condition allows
        // for.
        std::unique_ptr<CZlSubGrp> fig(a->ckCalcDrawFigP(&kdc));
        int circles = 0, arcs = 0;
        for (int i = 0; fig && i < fig->ckGetCn(); ++i) {
            circles += fig->ckGetObj(i)->ckType() == 259;
            arcs += fig->ckGetObj(i)->ckType() == 260;
        }
        EXPECT_EQ(circles > 0, c.circle);
        EXPECT_EQ(circles + arcs > 0, c.any);
    }
}

TEST_F(ParamFigure, HitOnTheLabelOrTheFigure) {
    Own<CZlParamr> r(makeRadius({0, 0}, 20, "R1", 2, 4));
    int part = -1;
    double d = 0;
    const tagDVT2D far{500, 500};
    EXPECT_EQ(r->ckSelect(&far, &part, &d), 0); // no figure yet
    r->ckDrawFig(&kdc);
    CZlBase::sm_dTolrp2 = 0.25;
    // The radius helper places its measured point in direction (0.6, 0.8), so (6, 8) lies at
    // distance 10, halfway along the radius of 20.
    const tagDVT2D onLine{6, 8};
    ASSERT_EQ(r->ckSelect(&onLine, &part, &d), 1);
    EXPECT_GE(part, 1);
    EXPECT_EQ(r->ckSelect(&far, &part, &d), 0);
}

// A length and a radius parameter in a drawing, drawn on a picture kept as an artefact.
TEST_F(ParamFigure, DrawingOfALengthAndARadius) {
    CZlEntGrp* g = db->thisEntGrpRoot();
    // The group receives plain pointers. The test does not free them and reads them again after
    // drawing, so they must stay alive inside the group.
    CZlParaml* l = makeLength({-40, -20}, {20, -20}, 12, "L1", 0);
    l->ckInitCZlParamEnt(db.get(), 0);
    l->m_strAttr.m_str = "L1";
    // Point 5 receives the middle of points 1 and 2, and the font is turned to match them; this is
    // done before the entity enters the group.
    l->_ckCalTextRefOffset(l->m_vt[1], l->m_vt[2], &l->m_vt[5]);
    g->ckInc(l, 1, 0, nullptr);
    CZlParamr* r = makeRadius({30, 20}, 18, "R1", 0);
    r->ckInitCZlParamEnt(db.get(), 4);
    r->m_strAttr.m_str = "R1";
    g->ckInc(r, 1, 0, nullptr);
    CZlParamA* a = makeAngle({-40, 20}, 0.1, 1.3, 25, "A1", 0);
    a->ckInitCZlParamEnt(db.get(), 12);
    a->m_strAttr.m_str = "A1";
    a->_coCalTextPDO(nullptr);
    g->ckInc(a, 1, 0, nullptr);
    // The three were made with number 0 and receive 1, 2 and 3 in the order they were initialised
    // and inserted.
    EXPECT_EQ(l->m_nParam, 1);
    EXPECT_EQ(r->m_nParam, 2);
    EXPECT_EQ(a->m_nParam, 3);

    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    CImageDC painter(&image);
    // The context is attached to the painter first, and drawing is bracketed by begin and end. The
    // picture is saved and its pixels are read after the end call.
    kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    kdc.kBeginDraw();
    EXPECT_EQ(zldraw::ckDrawRoot(g, &kdc), 1);
    kdc.kEndDraw();
    EXPECT_TRUE(image.save(tvtest::artifactPath("param_length_radius.png"), "PNG"));
    EXPECT_GT(pieces(*l), 0);
    EXPECT_GT(pieces(*r), 0);
    EXPECT_GT(pieces(*a), 0);
    // Something was drawn near each figure: the dimension line of the length at y = -8.
    int ink = 0;
    // The line runs from x = -40 to 20, which is pixels 160 to 520, at row 300 + 48 = 348. Three
    // rows on either side allow for rounding and pen width, and the threshold of 100 is well below
    // the 361 columns scanned.
    for (int x = 400 - 40 * 6; x <= 400 + 20 * 6; ++x)
        for (int dy = -3; dy <= 3; ++dy)
            ink += image.pixel(x, 300 + 8 * 6 + dy) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 100);
}

// ---- records ----

Own<CZlParaml> recordSample(int salt) {
    // The salt changes the first point, the name and the number, so each revision is tried with
    // different data. The Japanese name checks that text beyond ASCII survives.
    Own<CZlParaml> p(
        makeLength({1.5 * salt, -2}, {30, 4.25}, 7, QStringLiteral("長さL%1").arg(salt), 3 + salt, 1));
    tagDVT2D a[5], b[5];
    square(a, {10, 0}, 12);
    square(b, {12, 1}, 1);
    p->m_regTbl._ckAddTbl(5, a, 0);
    // This region sits between two of kind 0, so dropping it below revision 8 shifts the last
    // region from index 2 to index 1.
    p->m_regTbl._ckAddTbl(5, b, 1);
    p->m_regTbl._ckAddTbl(3, a, 0); // an odd count of counts at revision 7
    p->m_wLayer = 4;
    p->m_dwID = 77;
    return p;
}

TEST(ParamRecords, RoundTripAtEveryRevision) {
    for (int rev : {4, 7, 8, 11, 19, 20}) {
        SCOPED_TRACE(rev);
        Own<CZlParaml> p = recordSample(rev);
        const QByteArray bytes = recordOf(*p, rev);
        Own<CZlEnt> e = readRecord(44, bytes, rev);
        ASSERT_TRUE(e);
        auto* q = static_cast<CZlParaml*>(e.get());
        for (int i = 0; i < CZlParaml::kPtCn; ++i) {
            // Coordinates are compared without tolerance, since a record has to return the same
            // doubles it was given.
            EXPECT_EQ(q->m_vt[i].x, p->m_vt[i].x);
            EXPECT_EQ(q->m_vt[i].y, p->m_vt[i].y);
        }
        EXPECT_EQ(q->m_nParam, p->m_nParam);
        EXPECT_EQ(q->m_wKind, 1);
        EXPECT_EQ(q->m_strAttr.m_str, p->m_strAttr.m_str);
        EXPECT_EQ(q->m_wLayer, 4);
        EXPECT_EQ(q->ckGetID(), 77u);
        // Below revision 8 only the influence regions are kept, without kinds.
        ASSERT_EQ(q->m_regTbl.ckGetCn(), rev >= 8 ? 3 : 2);
        if (rev >= 8) {
            EXPECT_EQ(q->m_regTbl.ckGetReg(1)->m_iKind, 1);
        } else {
            for (int i = 0; i < q->m_regTbl.ckGetCn(); ++i)
                EXPECT_EQ(q->m_regTbl.ckGetReg(i)->m_iKind, 0);
        }
        EXPECT_EQ(q->m_regTbl.ckGetReg(rev >= 8 ? 2 : 1)->ckGetCn(), 3);
        // Written again it gives the same bytes.
        EXPECT_EQ(recordOf(*q, rev), bytes);
    }
    // Radius (also under code 53) and angle.
    for (int rev : {4, 8, 20}) {
        Own<CZlParamr> r(makeRadius({3, 4}, 5, "R", 2, 5));
        Own<CZlEnt> e45 = readRecord(45, recordOf(*r, rev), rev);
        // The same radius bytes are accepted under both codes, and the entity read under 53
        // reports type 45.
        Own<CZlEnt> e53 = readRecord(53, recordOf(*r, rev), rev);
        ASSERT_TRUE(e45 && e53);
        EXPECT_EQ(e53->ckType(), 45);
        EXPECT_NEAR(static_cast<CZlParamr*>(e53.get())->ckVGet_MrDist(), 5.0, 1e-12);
        Own<CZlParamA> a(makeAngle({1, 1}, 0.5, 2, 9, "A", 2, 14));
        Own<CZlEnt> ea = readRecord(70, recordOf(*a, rev), rev);
        ASSERT_TRUE(ea);
        EXPECT_EQ(static_cast<CZlParamA*>(ea.get())->m_wKind, 14);
        EXPECT_NEAR(static_cast<CZlParamA*>(ea.get())->ckVGet_MrDist(), a->ckVGet_MrDist(), 1e-12);
    }
}

TEST(ParamRecords, FlagByteAndLayout) {
    Own<CZlParamr> r(makeRadius({0, 0}, 1, "", 1));
    Own<CZlParamA> a(makeAngle({0, 0}, 0, 1, 1, "", 1));
    const QByteArray rb = recordOf(*r, 20), ab = recordOf(*a, 20);
    // The angle record holds one more point than the radius; the flag class differs.
    EXPECT_EQ(ab.size() - rb.size(), 16);
    // The mask drops the two lowest bits and compares just the upper six.
    EXPECT_EQ(r->m_byOpt & 0xFC, 60);
    EXPECT_EQ(a->m_byOpt & 0xFC, 52);
}

TEST(ParamRecords, EveryPrefixFailsCleanly) {
    for (int rev : {7, 20}) {
        Own<CZlParaml> p = recordSample(1);
        const QByteArray bytes = recordOf(*p, rev);
        // The loop stops before the full length, so each prefix tried lacks at least one byte and
        // must be refused.
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            // A new entity for each prefix keeps regions from an earlier attempt out of the count
            // checked below.
            Own<CZlEnt> e(CZlEnt::ckCreate(44, nullptr));
            plat::CMemFile f(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(n));
            int ok = 0;
            try {
                ok = e->ckReadZil(&f, rev);
            } catch (...) {
                ADD_FAILURE() << "throws at " << n;
            }
            EXPECT_EQ(ok, 0) << "prefix " << n;
            // A failed read must not leave regions behind, even when the cut comes after some were
            // complete.
            EXPECT_EQ(static_cast<CZlParaml*>(e.get())->m_regTbl.ckGetCn(), 0);
        }
    }
}

TEST(ParamRecords, HugeRegionCountsAreRefusedBeforeAnyRoom) {
    Own<CZlParaml> p(makeLength({0, 0}, {1, 0}, 1, "", 1));
    plat::CMemFile f;
    // The qualified call bypasses the virtual one and writes just the base part. Its length tells
    // where the parameter's own data begins in a full record; the next 102 bytes are six points of
    // 16 bytes, then 6 bytes for number and kind.
    p->CZlEnt::ckWriteZil(&f, 20);
    QByteArray forged = bytesOf(f);
    forged += recordOf(*p, 20).mid(forged.size(), 96 + 6); // points, number and kind
    // 65,535 regions (odd: a pad follows) of 65,535 points each, and nothing more.
    for (int i = 0; i < 10; ++i)
        forged.append(char(0xFF)).append(char(0xFF));
    // The claimed points would take about 68.7 GB (65,535 * 65,535 * 16 bytes), so the counts have
    // to be checked against what remains in the file before memory is requested.
    EXPECT_FALSE(readRecord(44, forged, 20));
    // One region of 65,535 points with a few points only.
    QByteArray one = bytesOf(f) + recordOf(*p, 20).mid(int(f.GetLength()), 96 + 6);
    one.append(char(1)).append(char(0)).append(char(0xFF)).append(char(0xFF)).append(char(0)).append(char(0));
    // Three points are 48 bytes, while the count promises 65,535 * 16 = 1,048,560. A plausible
    // number of regions is therefore not enough; the point counts need checking as well.
    one.append(QByteArray(16 * 3, '\0'));
    EXPECT_FALSE(readRecord(44, one, 20));
}

} // namespace
