// Old-version entity bodies: what each class reads into the drawing (through the entity section
// and directly), and the bodies the writers give back, at small and large coordinates.

#include "file_oldv_support.h"

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/pic_info.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/core/str_field.h"
#include "db/core/str_util.h"
#include "db/file/records/oldv_io.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/special/block.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>

using namespace oldvtest;

namespace {

// The QByteArray constructor with a length makes a deep copy, so the result stays valid after the
// memory file is gone, and zero bytes in the middle do not cut it short.
QByteArray bodiesBytesOf(plat::CMemFile& f) {
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()));
}

// Calls the entity's reader directly, without the section around it. The body must start after the
// length word, which is just what bodiesWritten returns, so a writer's output can be fed straight
// back. The result is the reader's own: the tests expect 1 for success and 0 for failure.
int bodiesRead(CZlEnt& e, const QByteArray& body) {
    plat::CMemFile f(reinterpret_cast<const BYTE*>(body.constData()), UINT(body.size()), 0);
    return e.ckReadOldV(&f, nullptr);
}

// The body a writer wrote, after checking that its length word counts it; empty when it wrote
// nothing.
QByteArray bodiesWritten(CZlEnt& e) {
    plat::CMemFile f;
    e.ckWriteOldV(&f, nullptr);
    const QByteArray all = bodiesBytesOf(f);
    if (all.isEmpty()) return all;
    EXPECT_GE(all.size(), 2);
    // The length word is stored low byte first and does not count itself: an arc body of 57 bytes
    // makes a file of 59 with the word 57. The casts to uint8_t keep bytes from 0x80 up from being
    // sign-extended.
    const int len = uint8_t(all[0]) | (uint8_t(all[1]) << 8);
    EXPECT_EQ(len, all.size() - 2);
    return all.mid(2);
}

// A coded string (revision 1) or an old string record (revision 0) as the writers lay it out.
QByteArray bodiesStr(const QString& s, int revision) {
    plat::CMemFile f;
    muWriteStr(&f, s, revision, 1);
    return bodiesBytesOf(f);
}

// The old text attribute: direction, sizes, slant in degrees, offsets, placement, text bytes.
QByteArray bodiesFont(double slantDeg, int place, const QByteArray& text, tagDVT2D dir = {3.0, 4.0}) {
    // The fixed part is nine doubles, a placement byte and a 16-bit text length, 75 bytes in all,
    // before the text itself. Tests that cut a body short or expect a value at a given place
    // depend on this order; the last double, -0.75, is the one checked as m_dRefOffX.
    Bytes b;
    b.f64(dir.x).f64(dir.y).f64(3.5).f64(3.0).f64(1.5).f64(0.5).f64(slantDeg).f64(0.25).f64(-0.75).u8(place);
    b.u16(int(text.size())).raw(text);
    return b.b;
}

QByteArray bodiesPt(tagDVT2D p) {
    return Bytes().f64(p.x).f64(p.y).b;
}

// An old composite curve of a line, a piece of code 7 (no bytes) and a circle.
QByteArray bodiesOutline() {
    // The count of 3 includes the piece of code 7, so a reader that leaves that piece out ends up
    // with two pieces and must still find the circle directly behind the code byte.
    Bytes b;
    b.u16(3).u8(0).raw(lineBody(0, 0, 4, 0)).u8(7).u8(2).f64(2).f64(2).f64(1);
    return b.b;
}

// The conversion switch is a static member shared by the whole program, so the fixture sets it
// before each of its tests and puts it back to 0 afterwards. With it at 1 the symbols of the
// section stay CZlSymb objects that the tests can inspect; a test that wants blocks has to clear
// it before loading.
class OldVBodies : public testing::Test {
protected:
    void SetUp() override { _CKMVar::sm_bNotConvSymb2Block = 1; }
    void TearDown() override { _CKMVar::sm_bNotConvSymb2Block = 0; }
    // Builds a complete file of head, records and a closing 0xFF byte, writes it to disk and reads
    // it through an archive as a drawing. A null result covers a failed write or open as well as a
    // failed read. On success the caller owns the drawing.
    std::unique_ptr<CZlBase> load(const std::vector<Rec>& recs) {
        QByteArray bytes = head(Head{});
        for (const Rec& r : recs) bytes += record(r);
        bytes += '\xFF';
        const QString path = m_dir.filePath(QStringLiteral("b.pi3"));
        if (!writeFile(path, bytes)) return nullptr;
        auto db = std::make_unique<CZlBase>(1);
        plat::CFile f;
        if (!f.Open(path, plat::CFile::modeRead)) return nullptr;
        plat::CArchive ar(&f, plat::CArchive::load, 4096);
        // The read result is kept and the archive closed first; a drawing whose read failed is
        // destroyed here and not handed out half filled.
        const int ok = db->ckReadOldV(ar, 1, 3, 0);
        ar.Close();
        return ok ? std::move(db) : nullptr;
    }
    // A test that loads twice overwrites the same b.pi3. The directory is removed with the fixture
    // object, and gtest makes a new one for each test.
    QTemporaryDir m_dir;
};

TEST_F(OldVBodies, GeometryBodiesThroughTheSection) {
    // Seven doubles and a direction byte, 57 bytes. The two arcs differ only in that last byte: 2
    // has to read as dir 0 and 1 as dir 1.
    const Bytes arc2 = Bytes().f64(0).f64(0).f64(1).f64(0).f64(0).f64(1).f64(1).u8(2);
    const Bytes arc1 = Bytes().f64(0).f64(0).f64(1).f64(0).f64(0).f64(1).f64(1).u8(1);
    const Bytes hole = Bytes().f64(5).f64(6).f64(2).f64(1).u16(3).raw("abc").u16(0).u8(0).f64(9).u16(7).u16(0x25).u16(0x13);
    const Bytes flat = Bytes().f64(5).f64(6).f64(2).f64(1e-7).u16(0).u16(0).u8(0).f64(0).u16(0).u16(0).u16(0);
    auto db = load({rec(3, arc2.b), rec(3, arc1.b), rec(1, bodiesPt({7, 8})), rec(7, flat.b), rec(7, hole.b),
                    rec(6, Bytes().f64(1).f64(2).f64(3).f64(0.5).b)});
    ASSERT_NE(db, nullptr);
    CZlEntGrp* g = db->thisEntGrpRoot();
    ASSERT_EQ(g->ckGetEntCn(), 5); // the degenerate hole is dropped
    EXPECT_EQ(static_cast<CZlArc*>(g->ckGetEntAt(0))->dir, 0);
    EXPECT_EQ(static_cast<CZlArc*>(g->ckGetEntAt(1))->dir, 1);
    auto* pt = static_cast<CZlPoint*>(g->ckGetEntAt(2));
    EXPECT_EQ(pt->byShape, 1);
    EXPECT_EQ(pt->vt.x, 7.0);
    auto* h2 = static_cast<CZlHole*>(g->ckGetEntAt(3));
    EXPECT_EQ(h2->ckType(), 7);
    EXPECT_EQ(h2->r, 2.0);
    // The fourth number of a kind 7 body, 1 here, must not end up as the angle. In the shorter
    // kind 6 body the number at the same place, 0.5, is the angle.
    EXPECT_EQ(h2->m_dAngle, 0.0);
    MCOLOR want;
    // The expected colour goes through the same index conversion, so the test does not depend on
    // which colour index 3 stands for.
    want.setIndexCvt(3);
    EXPECT_EQ(h2->m_mcColor2, want);
    EXPECT_EQ(h2->m_byPen2, 6);
    // The kind 7 hole uses up a single identifier, so the entity read right after it carries the
    // next one.
    EXPECT_EQ(g->ckGetEntAt(3)->m_dwID + 1, g->ckGetEntAt(4)->m_dwID);
    EXPECT_EQ(static_cast<CZlHole*>(g->ckGetEntAt(4))->m_dAngle, 0.5);
}

TEST_F(OldVBodies, TextsLeadersAndMarksThroughTheSection) {
    // The explicit length of 5 covers A, a backslash, B, 0xB1 and 0x07. The expected text has 0x1C
    // in place of the backslash and nothing for the 0x07.
    const QByteArray raw("A\\B\xB1\x07", 5);
    QString want;
    // The literal is split because a hex escape takes in all the hex digits that follow: written
    // in one piece, \x1CB would be read as a single escape.
    muStrTv2U("A\x1C"
              "B\xB1",
              want, 1);
    const QByteArray leader = Bytes().u16(2).f64(1).f64(1).f64(9).f64(9).u8(5).f64(2.5).b;
    // The first five records are the same as in the second load, so the failure can only come from
    // the sixth. Its 60 bytes hold the 16 of the point and 44 of the attribute, which ends in the
    // middle of the sixth double.
    auto db = load({rec(9, bodiesPt({1, 2}) + bodiesFont(30.0, 12, raw)),
                    rec(20, leader),
                    rec(22, bodiesPt({0, 0}) + bodiesPt({20, 0}) + Bytes().f64(8).u8(2).f64(3).b +
                                bodiesFont(90.0, 3, "12")),
                    rec(23, bodiesPt({4, 4}) + Bytes().f64(6).b + bodiesFont(90.0, 1, "A")),
                    rec(10, bodiesPt({0, 0}) + bodiesFont(90.0, 1, "gone")),
                    rec(9, bodiesPt({0, 0}) + bodiesFont(90.0, 1, "cut", {0, 0}).left(60))});
    EXPECT_EQ(db, nullptr); // a body ending inside its text attribute fails the read
    db = load({rec(9, bodiesPt({1, 2}) + bodiesFont(30.0, 12, raw)), rec(20, leader),
               rec(22, bodiesPt({0, 0}) + bodiesPt({20, 0}) + Bytes().f64(8).u8(2).f64(3).b + bodiesFont(90.0, 3, "12")),
               rec(23, bodiesPt({4, 4}) + Bytes().f64(6).b + bodiesFont(90.0, 1, "A")),
               rec(10, bodiesPt({0, 0}) + bodiesFont(90.0, 1, "gone"))});
    ASSERT_NE(db, nullptr);
    CZlEntGrp* g = db->thisEntGrpRoot();
    ASSERT_EQ(g->ckGetEntCn(), 4); // the second-kind text is dropped
    auto* t = static_cast<CZlAText*>(g->ckGetEntAt(0));
    EXPECT_EQ(t->m_str, want);
    EXPECT_EQ(t->m_vtRef.y, 2.0);
    EXPECT_NEAR(t->m_font.m_vtDir.x, 0.6, 1e-12); // (3, 4) normalised
    EXPECT_NEAR(t->m_font.m_dSlant, std::numbers::pi / 2, 1e-12); // 30 degrees lies outside 45-135
    EXPECT_EQ(t->m_font.m_byPlace, 1);                // 12 is no placement
    EXPECT_EQ(t->m_font.m_dRefOffX, -0.75);
    auto* l = static_cast<CZlLlin*>(g->ckGetEntAt(1));
    ASSERT_EQ(l->m_pts.size(), 2u);
    EXPECT_EQ(l->m_byTermKind, 5);
    // The offset skips the 2-byte point count and two points of 16 bytes each, so byte 34 is the
    // terminator. Reading keeps the 5 as it is; only the writer limits it.
    EXPECT_EQ(bodiesWritten(*l).at(16 * 2 + 2), 3); // terminator 5 is written as 3
    auto* b = static_cast<CZlBaln*>(g->ckGetEntAt(2));
    auto* m = static_cast<CZlMarker*>(g->ckGetEntAt(3));
    EXPECT_EQ(b->m_dSize2, 8.0);
    EXPECT_EQ(b->m_byTermKind, 2);
    EXPECT_EQ(m->m_dSize2, 6.0);
    // Both bodies carry the direction (3, 4) and placements of their own, 3 and 1. The readers
    // replace these with placement 5 and the x direction, so the stored values must not show
    // through.
    for (CZlTxPtrEnt* e : {static_cast<CZlTxPtrEnt*>(b), static_cast<CZlTxPtrEnt*>(m)}) {
        EXPECT_EQ(e->m_font.m_byPlace, 5);
        EXPECT_EQ(e->m_font.m_vtDir.x, 1.0);
        EXPECT_EQ(e->m_font.m_vtDir.y, 0.0);
    }
}

TEST_F(OldVBodies, FillsSymbolsAndReferencesThroughTheSection) {
    // Two angles followed by two distances. Equal angles, 45 and 45, read as a fill of type 1 that
    // keeps 45 and 2.5; the second distance, 9, is not among the two values checked.
    const QByteArray fillHead = bodiesPt({1, 1}) + Bytes().f64(45).f64(45).f64(2.5).f64(9).b;
    // With different angles, 45 and 135, the fill becomes type 2 and the second angle moves into
    // pattern value 1, where type 1 has its distance.
    const QByteArray twoHatch = bodiesPt({1, 1}) + Bytes().f64(45).f64(135).f64(2.5).f64(3).b;
    const QByteArray symb = bodiesStr(QStringLiteral("BOLT"), 1) + bodiesPt({3, 4}) + Bytes().f64(0.5).f64(2).b +
                            bodiesOutline();
    // Layout shared by both reference kinds: coded path, insertion point, four frame points,
    // angle, scale. The frame points get x = 0 to 3, so a shifted or swapped point shows up in
    // m_vtFrame.
    auto ref = [](const QString& path) {
        Bytes b;
        b.raw(bodiesStr(path, 1)).raw(bodiesPt({1, 2}));
        for (int i = 0; i < 4; ++i) b.raw(bodiesPt({double(i), 0}));
        return b.f64(0.25).f64(3).b;
    };
    auto db = load({rec(24, fillHead + bodiesOutline()), rec(24, twoHatch + bodiesOutline()), rec(25, symb),
                    rec(26, ref(QStringLiteral("parts\\bolt.sy3"))), rec(27, ref(QStringLiteral("plan"))),
                    rec(24, fillHead + Bytes().u16(1).u8(9).b)});
    ASSERT_NE(db, nullptr);
    CZlEntGrp* g = db->thisEntGrpRoot();
    ASSERT_EQ(g->ckGetEntCn(), 5); // the fill whose outline keeps no piece is dropped
    auto* one = static_cast<CZlFill*>(g->ckGetEntAt(0));
    EXPECT_EQ(one->ckGetFillType(), 1);
    ASSERT_GE(one->ckGetPatValueCn(), 2);
    EXPECT_EQ(one->ckGetPatValues()[0], 45.0);
    EXPECT_EQ(one->ckGetPatValues()[1], 2.5);
    EXPECT_EQ(one->theSubGrp().ckGetCn(), 2); // piece code 7 left out
    // Leaving a piece out makes no gap: the circle was third in the body and is now at index 1.
    EXPECT_EQ(one->theSubGrp().ckGetObj(1)->ckType(), 259);
    auto* two = static_cast<CZlFill*>(g->ckGetEntAt(1));
    EXPECT_EQ(two->ckGetFillType(), 2);
    EXPECT_EQ(two->ckGetPatValues()[1], 135.0);
    auto* s = static_cast<CZlSymb*>(g->ckGetEntAt(2));
    EXPECT_EQ(s->m_strName, QStringLiteral("BOLT"));
    EXPECT_EQ(s->m_dScale, 2.0);
    EXPECT_EQ(s->m_border.theSubGrp().ckGetCn(), 2);
    auto* rs = static_cast<CZlRefEnt*>(g->ckGetEntAt(3));
    auto* rp = static_cast<CZlRefEnt*>(g->ckGetEntAt(4));
    // The suffix depends on the record kind, .SY3 for 26 and .PI3 for 27, and is added even though
    // this stored path already ends in .sy3.
    EXPECT_EQ(rs->theZlPathRef(), QStringLiteral("parts\\bolt.sy3.SY3"));
    EXPECT_EQ(rp->theZlPathRef(), QStringLiteral("plan.PI3"));
    EXPECT_EQ(rp->m_vtFrame[3].x, 3.0);
    EXPECT_EQ(rp->m_dAngle, 0.25);
}

// Read as the program reads (symbols turned into blocks): each symbol of the section with
// its marked members becomes a block with the mode bits of its symbol mode (below keeps its
// bit; above without a member left outside none); a symbol without members is dropped.
TEST_F(OldVBodies, SectionSymbolsBecomeBlocksOfTheirMode) {
    const QByteArray symb = bodiesStr(QStringLiteral("BOLT"), 1) + bodiesPt({3, 4}) + Bytes().f64(0).f64(1).b +
                            bodiesOutline();
    Rec above = rec(25, symb);
    above.mark = 3;
    Rec below = rec(25, symb);
    below.mark = 5;
    Rec lone = rec(25, symb);
    lone.mark = 1;
    // This must come before load, because symbols are turned into blocks while the section is
    // read. TearDown leaves the switch at 0 as well.
    _CKMVar::sm_bNotConvSymb2Block = 0;
    // Marked lines belong to the symbol before them: one to the first, two to the second. The last
    // line is unmarked, so the third symbol has no members, and the line stays in the drawing on
    // its own as the third entity.
    auto db = load({above, rec(0, lineBody(0, 0, 1, 0)).marked(), below, rec(0, lineBody(0, 1, 1, 1)).marked(),
                    rec(0, lineBody(0, 2, 1, 2)).marked(), lone, rec(0, lineBody(0, 3, 1, 3))});
    ASSERT_NE(db, nullptr);
    CZlEntGrp* g = db->thisEntGrpRoot();
    ASSERT_EQ(g->ckGetEntCn(), 3);
    auto* up = CZlBlock::s_ckAsBlock(g->ckGetEntAt(0));
    auto* down = CZlBlock::s_ckAsBlock(g->ckGetEntAt(1));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(up->coGetEntCn(), 1);
    EXPECT_EQ(up->coGetBlkMode(), 0u);
    EXPECT_EQ(down->coGetEntCn(), 2);
    EXPECT_EQ(down->coIsBlockDown(), 1);
    EXPECT_EQ(down->m_strName, QStringLiteral("BOLT"));
    // Once in the block, the members must no longer carry the symbol mark they had in the section.
    for (CZlEnt* m : down->thisGrp()->theEntAr()) EXPECT_EQ(m->m_bySymb, 0);
    EXPECT_EQ(g->ckGetEntAt(2)->ckType(), 1);
    EXPECT_EQ(g->ckGetEntAt(2)->m_bySymb, 0);
}

TEST_F(OldVBodies, SplinePointsAndTheirFailures) {
    auto body = [](int closed, std::initializer_list<tagDVT2D> pts) {
        Bytes b;
        b.u8(closed).u16(int(pts.size()));
        for (const tagDVT2D& p : pts) b.f64(p.x).f64(p.y);
        return b.b;
    };
    CZlSpline sp;
    // The second point is only 1e-7 from the first and is merged into it, which leaves two points.
    // That is too few for a closed curve, so the closed byte of 1 is ignored.
    ASSERT_EQ(bodiesRead(sp, body(1, {{0, 0}, {0, 1e-7}, {5, 5}})), 1);
    EXPECT_EQ(sp.ckGetCn(), 2);
    EXPECT_FALSE(sp.ckIsClosed());
    EXPECT_EQ(sp.ckGetPts()[1].x, 5.0);
    // Five points shrink to three: (0, 1e-7) merges into the first and (5, 5.0000005) into (5, 5).
    // Three points are enough to stay closed. The count of 3 also shows that a second read
    // replaces the points the spline already held.
    ASSERT_EQ(bodiesRead(sp, body(1, {{0, 0}, {0, 1e-7}, {5, 5}, {5, 5.0000005}, {0, 9}})), 1);
    EXPECT_EQ(sp.ckGetCn(), 3);
    EXPECT_TRUE(sp.ckIsClosed());
    // All three points coincide, so a single one would be left, and the read fails.
    EXPECT_EQ(bodiesRead(sp, body(0, {{2, 2}, {2, 2}, {2, 2.0000001}})), 0);
    // The full body has 35 bytes. Cut to 20, it keeps the first point, which ends at byte 19, and
    // one byte of the second.
    EXPECT_EQ(bodiesRead(sp, body(0, {{2, 2}, {3, 3}}).left(20)), 0);
    EXPECT_EQ(bodiesRead(sp, Bytes().u8(0).u16(60000).b), 0); // count beyond the body
    // The entity section fails on the degenerate spline; a good one becomes a curve.
    EXPECT_EQ(load({rec(8, body(0, {{2, 2}, {2, 2}}))}), nullptr);
    auto db = load({rec(8, body(0, {{0, 0}, {1, 1}, {2, 0}}))});
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), 1);
    EXPECT_NE(db->thisEntGrpRoot()->ckGetEntAt(0)->ckType(), 9);
}

TEST(OldVLeaderText, ShelfAndDirectionFollowTheKnee) {
    struct Case {
        tagDVT2D knee, end;
        tagDVT2D wantEnd;
        int place;
        tagDVT2D dir;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {1, 0}, 1, {1, 0}},     // the shelf end where the text would end: kept
        {{0, 0}, {3, 4}, {3, 0}, 1, {1, 0}},     // elsewhere: levelled with the knee
        {{10, 0}, {0, 0}, {0, 0}, 7, {1, 0}},    // to the left
        {{1e7, 5}, {1e7, 5}, {1e7, 5}, 1, {1, 0}}, // coincident: along x
    };
    for (const Case& c : cases) {
        CZlLtext t;
        // The attribute is written with placement 3 and direction (3, 4), neither of which any
        // case expects: the reader has to work both out from knee and end. The text is empty, so
        // it adds no length to the shelf.
        const QByteArray body = bodiesPt({-1, -1}) + bodiesPt(c.knee) + bodiesPt(c.end) + Bytes().u8(1).f64(2).b +
                                bodiesFont(90.0, 3, "");
        ASSERT_EQ(bodiesRead(t, body), 1);
        EXPECT_EQ(t.m_vtEnd.x, c.wantEnd.x);
        EXPECT_EQ(t.m_vtEnd.y, c.wantEnd.y);
        EXPECT_EQ(t.m_font.m_byPlace, c.place);
        EXPECT_NEAR(t.m_font.m_vtDir.x, c.dir.x, 1e-12);
        EXPECT_NEAR(t.m_font.m_vtDir.y, c.dir.y, 1e-12);
    }
    // Straight up is placement 1, straight down 7; both run upwards.
    for (double dy : {1.0, -1.0}) {
        CZlLtext t;
        t.m_vtKnee = {2, 0};
        t.m_vtEnd = {2, 5 * dy};
        // The reference point lies one unit from the knee towards the end: an end at y = 5 gives
        // 1, an end at -5 gives -1.
        const tagDVT2D r = t.ckSetLtextRefPoint(nullptr);
        EXPECT_EQ(r.y, dy);
        // The shelf end in the body is placed exactly on that reference point. This makes the
        // reader keep the vertical shelf and not level it with the knee, as it does with an end
        // elsewhere.
        ASSERT_EQ(bodiesRead(t, bodiesPt({0, 0}) + bodiesPt({2, 0}) + bodiesPt({2, dy}) + Bytes().u8(1).f64(2).b +
                                    bodiesFont(90.0, 3, "")),
                  1);
        EXPECT_EQ(t.m_font.m_byPlace, dy > 0 ? 1 : 7);
        EXPECT_EQ(t.m_font.m_vtDir.y, 1.0);
    }
}

// Writers and readers agree bit for bit at every scale, near degenerate shapes included.
TEST(OldVRoundTrip, EveryKindWithAWriterAtEveryScale) {
    // A fixed seed gives the same points in each run, so a failure can be repeated. Adding or
    // moving a draw changes the values of everything after it.
    std::mt19937 rng(118);
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        std::uniform_real_distribution<double> u(-s, s);
        auto p = [&] { return tagDVT2D{u(rng), u(rng)}; };
        for (int round = 0; round < 20; ++round) {
            CZlLine line, line2;
            line.vs() = p();
            line.ve() = round == 0 ? line.vs() : p(); // zero length too
            ASSERT_EQ(bodiesRead(line2, bodiesWritten(line)), 1);
            EXPECT_EQ(std::memcmp(line.vt, line2.vt, sizeof line.vt), 0);

            CZlArc arc, arc2;
            // Points, radius and direction are drawn independently and do not form a true arc.
            // Exact equality after reading therefore shows that the reader stores the values and
            // does not recompute them from each other.
            arc.vc() = p(), arc.vs() = p(), arc.ve() = p(), arc.r = std::fabs(u(rng)), arc.dir = round & 1;
            QByteArray b = bodiesWritten(arc);
            ASSERT_EQ(b.size(), 57);
            ASSERT_EQ(bodiesRead(arc2, b), 1);
            EXPECT_EQ(arc2.vs().x, arc.vs().x);
            EXPECT_EQ(arc2.r, arc.r);
            EXPECT_EQ(arc2.dir, arc.dir);

            CZlEarc ea, ea2;
            ea.vc() = p(), ea.vs() = p(), ea.ve() = p(), ea.a = s, ea.b = s / 2, ea.angle = 0.3, ea.dir = 1;
            b = bodiesWritten(ea);
            // Nine doubles and the direction byte: three points, two half axes and the angle.
            ASSERT_EQ(b.size(), 73);
            ASSERT_EQ(bodiesRead(ea2, b), 1);
            EXPECT_EQ(ea2.ve().y, ea.ve().y);
            EXPECT_EQ(ea2.dir, 1);

            CZlCirc c, c2;
            c.vc = p(), c.r = s;
            ASSERT_EQ(bodiesRead(c2, bodiesWritten(c)), 1);
            EXPECT_EQ(c2.vc.x, c.vc.x);
            CZlOval o, o2;
            // At the smallest scale the second half axis is 1e-9. Such a thin oval must still pass
            // through the direct reader with its value unchanged.
            o.vc = p(), o.a = s, o.b = s * 1e-6, o.angle = -1.0;
            ASSERT_EQ(bodiesRead(o2, bodiesWritten(o)), 1);
            EXPECT_EQ(o2.b, o.b);
            CZlHole h, h2;
            h.vc = p(), h.r = s, h.m_dAngle = 0.75;
            ASSERT_EQ(bodiesRead(h2, bodiesWritten(h)), 1);
            EXPECT_EQ(h2.vc.y, h.vc.y);
            EXPECT_EQ(h2.m_dAngle, 0.75);
            CZlPoint pt, pt2;
            pt.vt = p(), pt.byShape = 3;
            ASSERT_EQ(bodiesRead(pt2, bodiesWritten(pt)), 1);
            EXPECT_EQ(pt2.vt.x, pt.vt.x);

            CZlLlin l, l2;
            l.m_pts = {p(), p(), p()};
            // The rounds go through kinds 0 to 6. Kinds 4, 5 and 6 are written as 3, hence the
            // limit in the comparison below.
            l.m_byTermKind = BYTE(round % 7);
            l.m_dTermSize = s;
            ASSERT_EQ(bodiesRead(l2, bodiesWritten(l)), 1);
            EXPECT_EQ(l2.m_pts[2].x, l.m_pts[2].x);
            EXPECT_EQ(l2.m_byTermKind, std::min<int>(l.m_byTermKind, 3));

            // Splines through the chunk writer, closing on the first point.
            std::vector<tagDVT2D> pts{p(), p(), p(), p()};
            CZlSpline sp, sp2;
            sp.ckSetPoints(int(pts.size()), pts.data(), false);
            plat::CMemFile chunk;
            // The final argument of 1 closes the curve in the output: four points are still
            // written, but the last one comes back equal to pts[0].
            sp.ckWriteSepOldV(&chunk, 4, pts.data(), 1);
            const QByteArray all = bodiesBytesOf(chunk);
            // A 2-byte length word, four points of 16 bytes, and 3 bytes for the closed flag and
            // the point count. The reader gets the part after the length word.
            ASSERT_EQ(all.size(), 2 + 16 * 4 + 3);
            ASSERT_EQ(bodiesRead(sp2, all.mid(2)), 1);
            EXPECT_EQ(sp2.ckGetCn(), 4);
            EXPECT_EQ(sp2.ckGetPts()[3].x, pts[0].x);

            // Texts: the font part of the writer and the old string record.
            CZlAText t, t2;
            t.m_vtRef = p();
            t.m_font.m_vtDir = {0.0, 1.0};
            t.m_font.m_dHeight = s;
            t.m_font.m_dWidth = s / 2;
            t.m_font.m_dSlant = 1.0;
            t.m_font.m_byPlace = BYTE(1 + round % 9);
            t.m_str = QStringLiteral("T%1").arg(round);
            // CZlAText has no old-version writer of its own, so the body is put together here in
            // the order the reader expects: point, attribute, then the string as a revision 0
            // record. The qualified call picks the writer of the CZlStrAttr base.
            plat::CMemFile tf;
            zloldv::writePt(&tf, t.m_vtRef);
            t.CZlStrAttr::ckWriteOldV(&tf);
            muWriteStr(&tf, t.m_str, 0, 1);
            ASSERT_EQ(bodiesRead(t2, bodiesBytesOf(tf)), 1);
            EXPECT_EQ(t2.m_vtRef.x, t.m_vtRef.x);
            EXPECT_EQ(t2.m_font.m_dWidth, t.m_font.m_dWidth);
            // The slant is stored in degrees, so the conversion there and back may cost the last
            // bits. One radian is about 57.3 degrees, inside the 45 to 135 range, and is therefore
            // kept.
            EXPECT_NEAR(t2.m_font.m_dSlant, 1.0, 1e-12);
            EXPECT_EQ(t2.m_font.m_byPlace, t.m_font.m_byPlace);
            EXPECT_EQ(t2.m_str, t.m_str);
        }
    }
}

// The kinds without an old-version writer read their bodies exactly at every scale.
// The old text attribute's direction comes back a unit vector at every magnitude; one without
// a length reads as the x direction, one that is not finite fails the read. Dimensions read
// the same record.
TEST(OldVTextAttr, DirectionIsMadeAUnitVector) {
    const double inf = std::numeric_limits<double>::infinity();
    // The very small and very large pairs cannot be normalised by simply squaring: the squares of
    // 3e-300 underflow to zero and those of 1e300 overflow to infinity. Both must still give a
    // proper unit vector.
    struct Case {
        tagDVT2D in, want;
        int ok;
    } cases[] = {{{3, 4}, {0.6, 0.8}, 1},         {{3e-300, 4e-300}, {0.6, 0.8}, 1},
                 {{-3e7, 4e7}, {-0.6, 0.8}, 1},   {{1e300, 1e300}, {M_SQRT1_2, M_SQRT1_2}, 1},
                 {{0, -1e-3}, {0, -1}, 1},        {{0, 0}, {1, 0}, 1},
                 {{inf, 0}, {1, 0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << " " << c.in.y);
        CZlAText t;
        ASSERT_EQ(bodiesRead(t, bodiesPt({1, 2}) + bodiesFont(90.0, 5, "A", c.in)), c.ok);
        // After a failed read the entity's contents are not specified here, so the wanted
        // direction of that case is just a filler.
        if (!c.ok) continue;
        EXPECT_NEAR(t.m_font.m_vtDir.x, c.want.x, 1e-12);
        EXPECT_NEAR(t.m_font.m_vtDir.y, c.want.y, 1e-12);
        EXPECT_EQ(t.m_font.m_byPlace, 5);
    }
}

TEST(OldVRoundTrip, KindsWithoutAWriterReadAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        // The expected values are the very doubles put into the body, so they can be compared
        // exactly even where a product such as -3 * 1e-3 is rounded.
        const tagDVT2D a{-3 * s, 7 * s}, c{11 * s, -5 * s};
        CZlBaln b;
        ASSERT_EQ(bodiesRead(b, bodiesPt(a) + bodiesPt(c) + Bytes().f64(s).u8(1).f64(s / 4).b + bodiesFont(90, 5, "7")), 1);
        EXPECT_EQ(b.m_vtTip.x, a.x);
        EXPECT_EQ(b.m_vtCentre.y, c.y);
        EXPECT_EQ(b.m_dSize2, s);
        EXPECT_EQ(b.m_dTermSize, s / 4);
        CZlMarker m;
        ASSERT_EQ(bodiesRead(m, bodiesPt(c) + Bytes().f64(s).b + bodiesFont(90, 5, "M")), 1);
        EXPECT_EQ(m.m_vtPos.x, c.x);
        EXPECT_EQ(m.m_dSize, s);
        CZlLtext t;
        // The shelf end has the same y as the knee, so m_vtEnd.y is c.y whether the reader keeps
        // the end or levels it.
        ASSERT_EQ(bodiesRead(t, bodiesPt(a) + bodiesPt(c) + bodiesPt({c.x + s, c.y}) + Bytes().u8(2).f64(s).b +
                                    bodiesFont(90, 1, "")),
                  1);
        EXPECT_EQ(t.m_vtTip.y, a.y);
        EXPECT_EQ(t.m_vtKnee.x, c.x);
        EXPECT_EQ(t.m_vtEnd.y, c.y);
        CZlSymb sy;
        // The symbol's outline is one piece of code 5: centre, start and end, two half axes, angle
        // and direction. The cast to CZlSubEarc below relies on that code.
        ASSERT_EQ(bodiesRead(sy, bodiesStr(QStringLiteral("S"), 1) + bodiesPt(a) + Bytes().f64(0.5).f64(s).b +
                                     Bytes().u16(1).u8(5).raw(bodiesPt(c)).raw(bodiesPt(a)).raw(bodiesPt(c)).f64(s).f64(s / 2).f64(0.1).u8(1).b),
                  1);
        EXPECT_EQ(sy.m_vtIns.x, a.x);
        EXPECT_EQ(sy.m_dScale, s);
        ASSERT_EQ(sy.m_border.theSubGrp().ckGetCn(), 1);
        auto* ea = static_cast<CZlSubEarc*>(sy.m_border.theSubGrp().ckGetObj(0));
        EXPECT_EQ(ea->b, s / 2);
        EXPECT_EQ(ea->dir, 1);
        CZlRpict rp(nullptr);
        Bytes rb;
        rb.raw(bodiesStr(QStringLiteral("d:\\x\\plan"), 1)).raw(bodiesPt(a));
        for (int i = 0; i < 4; ++i) rb.raw(bodiesPt({c.x * i, c.y}));
        // f64 appends to rb itself, so rb.b now also holds the angle and scale, and the cuts below
        // are made from the complete body.
        ASSERT_EQ(bodiesRead(rp, rb.f64(-0.5).f64(s).b), 1);
        EXPECT_EQ(rp.m_vtFrame[2].x, 2 * c.x);
        EXPECT_EQ(rp.m_dScale, s);
        EXPECT_EQ(rp.theZlPathRef(), QStringLiteral("d:\\x\\plan.PI3"));
        // Cut anywhere, each body fails.
        const QByteArray whole = rb.b;
        // Steps of 7 against 8-byte values put the cuts at different places inside the numbers as
        // well as in the path. The full length itself is not reached, so each of these reads must
        // fail.
        for (int n = 0; n < whole.size(); n += 7) EXPECT_EQ(bodiesRead(rp, whole.left(n)), 0) << n;
    }
}

TEST(OldVRoundTrip, FillOutlinesAndTheirLimits) {
    for (double s : {1e-3, 1e7}) {
        CZlFill f;
        f.theBaseVt() = {s, -s};
        const double pat[2] = {30.0, s};
        f.ckSetPattern(1, pat, 2);
        CZlSubGrp& g = f.theSubGrp();
        g.ckStackLine(0, {0, 0}, {s, 0}, 0);
        g.ckStackArc(1, {s, s / 2}, {s, 0}, {s, s}, s / 2, 0);
        g.ckStackCircle(2, {s / 4, s / 4}, s / 8, 0);
        const QByteArray body = bodiesWritten(f);
        // Base point 16, two angles and two distances 32, piece count 2, then a code byte in front
        // of each piece: 33 for the line, 58 for the arc and 25 for the circle, 166 in all.
        ASSERT_EQ(body.size(), 16 + 32 + 2 + (1 + 32) + (1 + 57) + (1 + 24));
        CZlFill back;
        ASSERT_EQ(bodiesRead(back, body), 1);
        EXPECT_EQ(back.ckGetFillType(), 1);
        EXPECT_EQ(back.ckGetPatValues()[1], s);
        ASSERT_EQ(back.theSubGrp().ckGetCn(), 3);
        auto* arc = static_cast<CZlSubArc*>(back.theSubGrp().ckGetObj(1));
        EXPECT_EQ(arc->ckType(), 260);
        EXPECT_EQ(arc->r, s / 2);
    }
    CZlFill big;
    const double pat[4] = {0, 90, 1, 2};
    big.ckSetPattern(2, pat, 4);
    // 99 pieces is the largest outline the writer accepts; one more and it writes nothing at all,
    // not a shortened outline.
    for (int i = 0; i < 99; ++i) big.theSubGrp().ckStackLine(USHORT(i), {double(i), 0}, {double(i + 1), 0}, 0);
    EXPECT_FALSE(bodiesWritten(big).isEmpty());
    big.theSubGrp().ckStackLine(99, {99, 0}, {100, 0}, 0);
    EXPECT_TRUE(bodiesWritten(big).isEmpty()); // 100 pieces: nothing
    // Back to one piece, so that the empty result below comes from the pattern type and not from
    // the piece limit.
    big.theSubGrp().ckSetSizeEx(1);
    big.ckSetPattern(3, pat, 4);
    EXPECT_TRUE(bodiesWritten(big).isEmpty()); // no old form of type 3
}

TEST(OldVRoundTrip, SymbolMemberWriteKeepsTheEntity) {
    CZlLine line;
    line.ve() = {1, 1};
    // Flag and symbol mark are set to non-default values so that a write that changed them without
    // restoring them would be noticed.
    line.m_wFlag = 0x8003;
    line.m_bySymb = 1;
    plat::CMemFile asMember, plain;
    line.ckWriteSymbOldV(&asMember, nullptr);
    line.ckWriteOldV(&plain, nullptr);
    EXPECT_EQ(bodiesBytesOf(asMember), bodiesBytesOf(plain));
    EXPECT_EQ(line.m_wFlag, 0x8003);
    EXPECT_EQ(line.m_bySymb, 1);
    // Kinds without an old-version writer write nothing.
    CZlSymb symb;
    CZlAText text;
    for (CZlEnt* e : {static_cast<CZlEnt*>(&symb), static_cast<CZlEnt*>(&text)})
        EXPECT_TRUE(bodiesWritten(*e).isEmpty());
}

TEST(OldVHeadPicture, PartsFollowTheFlagBits) {
    CZlBase db(1);
    db.m_ref.m_vtBase = {1e7, -1e-3};
    db.m_ref.m_reg = tagDREG2D{{-2, -3}, {4e6, 5e-3}};
    CZlPicInfo& pic = db.m_picInfo;
    pic.m_ti.m_byV = 0x35;
    for (int i = 0; i < 64; ++i) pic.m_ti.m_byBlock[i] = BYTE(i);
    plat::CMemFile none;
    // The flags 0x0003 select no part: the writer reports success and leaves the file empty.
    EXPECT_EQ(pic.ckWriteOldV(&none, &db, 0x0003, 9), 1);
    EXPECT_EQ(none.GetLength(), 0u);
    plat::CMemFile f;
    EXPECT_EQ(pic.ckWriteOldV(&f, &db, 0x40 | 0x80 | 0x800 | 0x1000, 123456), 1);
    Bytes want;
    // The expected bytes are listed in writing order and compared as a whole, so a part that is
    // missing, extra or moved fails the test.
    want.u16(1).u8(1).u16(40).u16(40).u16(9951).u16(6479).f64(0).f64(0).f64(1000.0).f64(630.0);
    want.f64(1e7).f64(-1e-3).f64(-2).f64(-3).f64(4e6).f64(5e-3);
    // These four words match the low four bits of m_byV, lowest first: 0x35 gives 1, 0, 1, 0. Its
    // set bits 4 and 5 leave no trace here.
    want.u16(1).u16(0).u16(1).u16(0);
    for (int i = 0; i < 64; ++i) want.u8(i);
    // The last argument of the call closes the output as a 32-bit number, after two doubles of
    // zero.
    want.f64(0).f64(0).u32(123456);
    EXPECT_EQ(bodiesBytesOf(f), want.b);
}

} // namespace
