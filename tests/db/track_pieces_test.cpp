// Pieces of segments and path tracks, auxiliary extension pieces, offsets of tracks into the
// drawing, and chaining the pieces of a composite curve.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "track_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace tracktest;

struct ObjDel {
    void operator()(CKObjZil* p) const {
        if (p) p->ckDel();
    }
};
template <class T>
using Own = std::unique_ptr<T, ObjDel>;

TEST(SubPieces, PiecesOfSegments) {
    CZlCirc c(P(0, 0), 2);
    const tagDVT2D s = P(2, 0), e = P(-2, 0);
    _CZlSegk noEnd;
    noEnd.Set(_CZlSegk::A_POPIN, _CZlSegk::E_CUT, &s, 0, nullptr);
    Own<CZlSubEnt> whole(c.ckGetSubEnt(noEnd));
    ASSERT_EQ(whole->ckType(), 259);
    EXPECT_EQ(whole->m_byFlag, 0x80);
    EXPECT_EQ(whole->m_nIdx, -1);
    _CZlSegk half;
    half.Set(_CZlSegk::A_INVERSE, _CZlSegk::E_CUT, &s, _CZlSegk::E_CUT, &e);
    Own<CZlSubEnt> arc(c.ckGetSubEnt(half));
    ASSERT_EQ(arc->ckType(), 260);
    EXPECT_EQ(arc->m_byFlag, 0);
    EXPECT_EQ(static_cast<CZlSubArc*>(arc.get())->dir, 0);
    EXPECT_NEAR(arc->ckCalLength(), 2 * kPi, 1e-12);

    CZlOval o(P(0, 0), 3, 1, 0);
    _CZlSegk all;
    all.ckInitClosed(_CkENT());
    Own<CZlSubEnt> ov(o.ckGetSubEnt(all));
    EXPECT_EQ(ov->ckType(), 261);
    EXPECT_EQ(ov->ckGetDeltaT(), 2 * kPi);
    const tagDVT2D os = P(3, 0), oe = P(0, 1);
    _CZlSegk q;
    q.Set(0, _CZlSegk::E_CUT, &os, _CZlSegk::E_CUT, &oe);
    Own<CZlSubEnt> ea(o.ckGetSubEnt(q));
    EXPECT_EQ(ea->ckType(), 262);

    CZlLine l = line(P(0, 0), P(10, 0));
    const tagDVT2D a = P(4, 0);
    _CZlSegk tail;
    tail.Set(0, _CZlSegk::E_CUT, &a, 0, nullptr);
    Own<CZlSubEnt> lp(l.ckGetSubEnt(tail));
    ASSERT_EQ(lp->ckType(), 257);
    EXPECT_EQ(static_cast<CZlSubLine*>(lp.get())->vs().x, 4.0);
    EXPECT_EQ(static_cast<CZlSubLine*>(lp.get())->ve().x, 10.0);
}

TEST(SubPieces, AuxiliaryExtensionPieces) {
    CZlLine l = line(P(0, 0), P(10, 0));
    const tagDVT2D inside = P(10.000005, 0), past = P(13, 0), before = P(-2, 1);
    EXPECT_EQ(l.coGetAuxSubEnt(&inside), nullptr);
    Own<CZlSubEnt> ext(l.coGetAuxSubEnt(&past));
    ASSERT_NE(ext, nullptr);
    auto* le = static_cast<CZlSubLine*>(ext.get());
    EXPECT_EQ(le->vs().x, 13.0);
    EXPECT_EQ(le->ve().x, 10.0);
    Own<CZlSubEnt> back(l.coGetAuxSubEnt(&before));
    EXPECT_EQ(static_cast<CZlSubLine*>(back.get())->ve().x, 0.0);

    CZlArc arc;
    setArc(arc, P(0, 0), 1, 0, kPi / 2, 1);
    const tagDVT2D onArc = polarPt(0.5), nearStart = polarPt(-0.3), nearEnd = polarPt(kPi / 2 + 0.3);
    EXPECT_EQ(arc.coGetAuxSubEnt(&onArc), nullptr);
    Own<CZlSubEnt> s(arc.coGetAuxSubEnt(&nearStart));
    auto* sa = static_cast<CZlSubArc*>(s.get());
    EXPECT_EQ(sa->vs().y, nearStart.y); // from the point to the start
    EXPECT_EQ(sa->ve().x, 1.0);
    EXPECT_EQ(sa->dir, 1);
    EXPECT_NEAR(sa->ckCalLength(), 0.3, 1e-12);
    Own<CZlSubEnt> e(arc.coGetAuxSubEnt(&nearEnd));
    auto* eb = static_cast<CZlSubArc*>(e.get());
    EXPECT_NEAR(eb->vs().y, 1.0, 1e-15); // from the end to the point
    EXPECT_NEAR(eb->ckCalLength(), 0.3, 1e-12);
    CZlCirc c(P(0, 0), 1);
    EXPECT_EQ(c.coGetAuxSubEnt(&past), nullptr);
}

TEST(SubPieces, TracksIntoCompositeCurvesAndEntities) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrp();
    const int il = g.ckInc(new CZlLine(_CZlEntAttr{}, P(0, 0), P(10, 0)), 1, 0, nullptr);
    g.ckGetEntAt(il)->m_wLayer = 9;
    CZlPtrkGrp t(&db);
    CZlSubGrp curve;
    curve.ckInit(2);
    EXPECT_EQ(t.ckGetCZlSubGrp(&curve), 0); // no tracks: the curve stays
    EXPECT_EQ(curve.ckGetCn(), 2);
    CZlPtrk lt;
    const tagDVT2D a = P(2, 0), b = P(8, 0);
    lt.Set(0, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
    lt.m_ent = _CkENT(&g, il);
    t.ckInc(lt, nullptr);
    const tagDVT2D up = P(8, 5);
    CZlPtrk pl;
    pl.Set(0, 0, &b, 0, &up);
    t.ckInc(pl, nullptr);
    ASSERT_EQ(t.ckGetCZlSubGrp(&curve), 1);
    ASSERT_EQ(curve.ckGetCn(), 2);
    EXPECT_EQ(curve.ckGetObj(0)->m_nIdx, il);
    EXPECT_EQ(curve.ckGetObj(1)->m_nIdx, -1);
    EXPECT_NEAR(curve.ckCalLength(), 11.0, 1e-12);

    std::vector<CZlEnt*> ents;
    EXPECT_EQ(t.ckGetCZlEnts(ents, nullptr, 1), 1); // without attributes only entity tracks
    ASSERT_EQ(ents.size(), 1u);
    EXPECT_EQ(ents[0]->m_wLayer, 9);
    _CZlEntAttr attr;
    attr.m_wLayer = 4;
    EXPECT_EQ(t.ckGetCZlEnts(ents, &attr, 1), 2);
    EXPECT_EQ(ents[2]->m_wLayer, 4);
    CZlEnt::s_ckEmptyPtrAr(ents);

    const int before = g.ckGetEntCn();
    CKDReg2D reg;
    EXPECT_EQ(t.ckTransIncToCZlBase(&db, &attr, &reg), 2);
    EXPECT_EQ(g.ckGetEntCn(), before + 2);
    EXPECT_NEAR(reg.vmax.y, 5.0, 1e-12);
}

// Offsets of a traced square to both sides: the pieces are joined at their corners and come
// back as tracks of the new entities.
TEST(SubPieces, OffsetTracksIntoTheDrawing) {
    for (double s : {1e-2, 1.0, 1e5}) {
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrp();
        CZlPtrkGrp t(&db);
        const tagDVT2D box[2] = {P(0, 0), P(4 * s, 4 * s)};
        t.ckExIncPoly(2, box, _CkENT());
        CZlSubGrp curve;
        ASSERT_EQ(t._ckGetCZlSubGrpOffset(&curve, 4, nullptr, 1, s), 4);
        const int order[4] = {-4, -3, -2, -1}; // backwards
        CZlSubGrp rev;
        ASSERT_EQ(t._ckGetCZlSubGrpOffset(&rev, 4, order, 1, s), 4);
        // The last side taken backwards runs up the y axis: its right is +x.
        EXPECT_NEAR(static_cast<CZlSubLine*>(rev.ckGetObj(0))->vs().x, s, 1e-9 * s);
        CZlPtrkGrp out;
        CKDReg2D reg;
        ASSERT_EQ(t.ckOffsetIncToCZlBase(4, nullptr, 3, 1, s, nullptr, &out, &reg), 4);
        ASSERT_EQ(g.ckGetEntCn(), 4);
        ASSERT_EQ(out.ckGetCn(), 4);
        for (int i = 0; i < 4; ++i) {
            const tagDVT2D* ends = g.ckGetEntAt(i)->ckGetTermVt();
            ASSERT_NE(ends, nullptr);
            EXPECT_NEAR(kDistanceOf(ends[0], ends[1]), 6 * s, 1e-9 * s) << "joined at the corners";
            EXPECT_EQ(out.ckGetAt(i).m_ent.idx, i);
        }
        EXPECT_NEAR(reg.vmax.x - reg.vmin.x, 6 * s, 1e-9 * s);
        EXPECT_EQ(t.ckOffsetIncToCZlBase(4, nullptr, 3, 2, s, nullptr, nullptr, &reg), 8);
        EXPECT_EQ(g.ckGetEntCn(), 12);
        EXPECT_NEAR(reg.vmax.x - reg.vmin.x, 6 * s, 1e-9 * s);
    }
}

CZlSubLine* L(tagDVT2D a, tagDVT2D b) { return new CZlSubLine(a, b); }

void fill(CZlSubGrp& g, std::initializer_list<CZlSubEnt*> pieces) {
    g.ckInit(int(pieces.size()));
    int i = 0;
    for (CZlSubEnt* p : pieces) g.ckSet(USHORT(i++), p);
}

struct Seg {
    double x0, y0, x1, y1;
};

void expectChain(CZlSubGrp& g, std::initializer_list<Seg> want) {
    ASSERT_EQ(g.ckGetCn(), int(want.size()));
    int i = 0;
    for (const Seg& w : want) {
        const tagDVT2D* s = CZlSubGrp::s_ckGetSubTermVt(g.ckGetObj(i), 0);
        const tagDVT2D* e = CZlSubGrp::s_ckGetSubTermVt(g.ckGetObj(i), 1);
        ASSERT_TRUE(s && e) << i;
        EXPECT_EQ(s->x, w.x0) << i;
        EXPECT_EQ(s->y, w.y0) << i;
        EXPECT_EQ(e->x, w.x1) << i;
        EXPECT_EQ(e->y, w.y1) << i;
        ++i;
    }
}

TEST(SubLoopCheck, ChainsPiecesEndToEnd) {
    const tagDVT2D A = P(0, 0), B = P(4, 0), C = P(4, 3), D = P(0, 3);
    CZlSubGrp g;
    fill(g, {L(A, B), L(C, B), L(C, A)});
    g.snLoopCheck(1);
    expectChain(g, {{0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 0, 0}});

    // Out of order: the matching piece is swapped in; an open chain gets a closing line.
    fill(g, {L(A, B), L(C, D), L(B, C)});
    g.snLoopCheck(1);
    expectChain(g, {{0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 0, 3}, {0, 3, 0, 0}});
    fill(g, {L(A, B), L(C, D), L(B, C)});
    g.snLoopCheck(0);
    EXPECT_EQ(g.ckGetCn(), 3);

    // A chain that cannot go on from its end is rebuilt from its other end.
    fill(g, {L(B, C), L(D, A), L(A, B)});
    g.snLoopCheck(0);
    expectChain(g, {{4, 3, 4, 0}, {4, 0, 0, 0}, {0, 0, 0, 3}});

    // Two pieces that meet nowhere: each is turned round (rebuilt from its other end) and
    // joined by a line right after itself.
    const tagDVT2D E = P(10, 0), F = P(12, 0);
    fill(g, {L(A, B), L(E, F)});
    g.snLoopCheck(0);
    expectChain(g, {{4, 0, 0, 0}, {0, 0, 4, 0}, {12, 0, 10, 0}, {10, 0, 12, 0}});

    // Another kind ends the chain; the walk resumes after it.
    fill(g, {L(A, B), new CZlSubCirc(P(50, 50), 1), L(B, C)});
    g.snLoopCheck(0);
    ASSERT_EQ(g.ckGetCn(), 4); // the first chain ends at the circle unjoined
    EXPECT_EQ(g.ckGetObj(1)->ckType(), 259);
    EXPECT_EQ(CZlSubGrp::s_ckGetSubTermVt(g.ckGetObj(0), 1)->x, 4.0);

    // Arcs reverse too (start and end exchanged, direction toggled).
    auto* arc = new CZlSubArc(P(2, 0), P(0, 0), P(4, 0), 2, 1);
    fill(g, {L(B, C), arc, L(C, A)});
    g.snLoopCheck(1);
    expectChain(g, {{4, 0, 4, 3}, {4, 3, 0, 0}, {0, 0, 4, 0}});
    EXPECT_EQ(static_cast<CZlSubArc*>(g.ckGetObj(2))->dir, 1);
    EXPECT_EQ(g.ckGetObj(2), arc);
}

} // namespace
