// Records of composite curves, splines, paints, fills and sheets: hand-built records checked
// byte for byte, write-read-write round trips at several scales, the readers' repairs and
// refusals, and the framed writers leaving out what the drawing readers would drop.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/paint.h"
#include "db/core/spline.h"
#include "db/core/sub_nurbs.h"
#include "db/file/records/records.h"
#include "db/geom/sub_marks.h"
#include "db/geom/sub_pieces.h"
#include "db/special/sheet.h"
#include "db/text/sytext.h"
#include "tests/db/file_records_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

using tvtest::attr26;
using tvtest::Bytes;
using tvtest::bytesOf;
using tvtest::MemIn;
using tvtest::recordOf;

namespace {

// Checks the records of entities that carry an outline or a list of points, and of the pieces an
// outline is made of. Helpers build the same shape twice, once as objects and once as bytes, and
// the tests compare the two, read the bytes into a fresh object and write that again. The same
// bytes are then cut short or altered to see what a reader repairs, refuses or leaves alone. The
// last tests put such entities into a group and compare what each form of writer leaves out with
// what the matching reader would drop. Objects owned by a test are released through ckDel, not by
// a plain delete.
template <class T> struct LoopDeleter {
    void operator()(T* p) const { p->ckDel(); }
};
template <class T> using LoopOwned = std::unique_ptr<T, LoopDeleter<T>>;

// The write throws if a piece has no record, so this helper suits only curves whose pieces can all
// be stored.
QByteArray loopCurveBytes(CZlSubGrp& g) {
    plat::CMemFile f;
    g.ckWriteZil(&f);
    return bytesOf(f);
}

// Builds an elliptic arc from its ellipse, so that the end points really lie on it. t0 and t1 are
// parameters of the ellipse, not angles seen from the centre: with a = 2, b = 1 and no turn, t =
// pi / 2 gives the point one unit above the centre. The slots hold the centre, the start and the
// end in this order.
tagZlEARC loopEarcRec(tagDVT2D c, double a, double b, double angle, double t0, double t1) {
    tagZlEARC r{};
    r.vt[0] = c;
    const double ca = std::cos(angle), sa = std::sin(angle);
    auto at = [&](double t) {
        const double x = a * std::cos(t), y = b * std::sin(t);
        return tagDVT2D{c.x + x * ca - y * sa, c.y + x * sa + y * ca};
    };
    r.vt[1] = at(t0);
    r.vt[2] = at(t1);
    r.a = a;
    r.b = b;
    r.angle = angle;
    r.dir = 1;
    return r;
}

// One piece of every kind with a record: line, arc, circle, oval, elliptic arc and, with
// nurbs, a NURBS piece through three points; all scaled by s.
void loopEveryPiece(CZlSubGrp& g, double s, bool nurbs) {
    g.ckSetEx(0, new CZlSubLine(tagDVT2D{0, 0}, tagDVT2D{3 * s, 4 * s}));
    // A quarter arc about (s, 2s) with radius 2s, from the point on its right to the point above
    // it.
    g.ckSetEx(1, new CZlSubArc({s, 2 * s}, {3 * s, 2 * s}, {s, 4 * s}, 2 * s, 1));
    g.ckSetEx(2, new CZlSubCirc({5 * s, 5 * s}, 1.5 * s));
    g.ckSetEx(3, new CZlSubOval({0, 0}, 3 * s, s, 0.5));
    g.ckSetEx(4, new CZlSubEarc(loopEarcRec({-s, -s}, 2 * s, s, 0.25, 0.0, 2.0)));
    // The first five pieces have a layout simple enough to be written out by hand; the NURBS piece
    // is for round trips only.
    if (!nurbs) return;
    CZlSpline sp;
    const tagDVT2D pts[] = {{0, 0}, {s, 2 * s}, {3 * s, -s}};
    sp.ckSetPoints(3, pts, false);
    // The piece is filled from a converted spline. The converted curve is released when this
    // function ends, so its data goes into the piece through _ckCopy_Nurbs.
    LoopOwned<CZlNurbs> curve(CZlNurbs::s_ckMakeNurbs(&sp));
    auto* piece = new CZlSubNurbs();
    curve->m_nurbs._ckCopy_Nurbs(piece->m_nurbs);
    g.ckSetEx(5, piece);
}

// The closed rectangle (x0, y0)-(x1, y1) as four line pieces from slot i on.
void loopRect(CZlSubGrp& g, int i, double x0, double y0, double x1, double y1) {
    // Each side starts where the one before it ended and the fourth returns to the first corner,
    // so the four pieces form one closed chain. loopRectBytes lists the same points in the same
    // order; change both together.
    g.ckStackLine(USHORT(i), {x0, y0}, {x1, y0}, 0);
    g.ckStackLine(USHORT(i + 1), {x1, y0}, {x1, y1}, 0);
    g.ckStackLine(USHORT(i + 2), {x1, y1}, {x0, y1}, 0);
    g.ckStackLine(USHORT(i + 3), {x0, y1}, {x0, y0}, 0);
}

// clang-format off
QByteArray loopRectBytes(double x0, double y0, double x1, double y1) {
    return Bytes()
        .u16(4)
        .u8(1).pt(x0, y0).pt(x1, y0)
        .u8(1).pt(x1, y0).pt(x1, y1)
        .u8(1).pt(x1, y1).pt(x0, y1)
        .u8(1).pt(x0, y1).pt(x0, y0);
}
// clang-format on

_CZlEntAttr loopAttr() {
    // Mostly distinct small values, so that a field stored in the wrong place shows up in the byte
    // comparison.
    _CZlEntAttr a;
    a.m_dwID = 77;
    a.m_wLayer = 3;
    a.m_byLType = 2;
    a.m_byPen1 = 1;
    a.m_byPen2 = 1;
    a.m_wGroup = 9;
    a.m_mcColor1.setIndex(4);
    return a;
}

// The start of these records at revision 20: a zero byte, 26 bytes of attributes and the option
// byte, which therefore lies at offset 27.
QByteArray loopHead(const _CZlEntAttr& a, int opt) {
    return Bytes().u8(0).raw(attr26(a)).u8(opt);
}

// ---------------------------------------------------------------- composite curve

TEST(LoopRecords, CompositeCurveMatchesTheLayoutAndRoundTrips) {
    CZlSubGrp g;
    loopEveryPiece(g, 1.0, false);
    // Uses the same helper and arguments as the piece built for s = 1, so the expected end points
    // are equal to the last bit.
    const tagZlEARC e = loopEarcRec({-1, -1}, 2, 1, 0.25, 0.0, 2.0);
    // clang-format off
    const QByteArray expected = Bytes()
                                    .u16(5)
                                    .u8(1).pt(0, 0).pt(3, 4)
                                    .u8(4).pt(1, 2).pt(3, 2).pt(1, 4).f64(2).u32(1)
                                    .u8(3).pt(5, 5).f64(1.5)
                                    .u8(5).pt(0, 0).f64(3).f64(1).f64(0.5)
                                    .u8(6).pt(-1, -1).pt(e.vt[1].x, e.vt[1].y).pt(e.vt[2].x, e.vt[2].y)
                                    .f64(2).f64(1).f64(0.25).u32(1);
    // clang-format on
    ASSERT_EQ(loopCurveBytes(g), expected);

    CZlSubGrp back;
    // Set before the read to show that reading replaces the pieces but not the flags of the curve.
    back.m_wFlags = 0x12;
    MemIn in(expected);
    ASSERT_EQ(back.ckReadZil(&in.f), 1);
    // The record carries no length of its own, so the reader has to stop exactly behind the last
    // piece for whatever follows an outline.
    EXPECT_EQ(in.f.GetPosition(), uint64_t(expected.size()));
    ASSERT_EQ(back.ckGetCn(), 5);
    // In memory a piece reports 256 plus its record code: code 1 is 257, code 4 is 260, and a
    // NURBS piece with code 58 is 314.
    const int types[] = {257, 260, 259, 261, 262};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.ckGetObj(i)->ckType(), types[i]);
    EXPECT_EQ(back.m_wFlags, 0x12);
    EXPECT_EQ(loopCurveBytes(back), expected);
}

TEST(LoopRecords, CompositeCurvesOfEveryScaleRoundTripWithNurbsPieces) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        CZlSubGrp g;
        loopEveryPiece(g, s, true);
        // Null slots are passed over.
        g.ckSetEx(8, new CZlSubLine(tagDVT2D{s, s}, tagDVT2D{-s, s}));
        const QByteArray first = loopCurveBytes(g);
        // Six pieces and the line in slot 8 make 7. The empty slots 6 and 7 are not counted and
        // leave no trace, so after reading the pieces stand without gaps.
        EXPECT_EQ(first.left(2), Bytes().u16(7).bytes());
        CZlSubGrp back;
        MemIn in(first);
        ASSERT_EQ(back.ckReadZil(&in.f), 1);
        ASSERT_EQ(back.ckGetCn(), 7);
        EXPECT_EQ(back.ckGetObj(5)->ckType(), 314);
        EXPECT_EQ(loopCurveBytes(back), first);
    }
}

TEST(LoopRecords, CompositeCurveReaderRepairsDegeneratePieces) {
    // Both parameters are 1.0, so the start and the end coincide and the piece describes the whole
    // ellipse.
    const tagZlEARC closedE = loopEarcRec({7, 8}, 4, 2, 0.3, 1.0, 1.0);
    // clang-format off
    const QByteArray bytes = Bytes()
                                 .u16(5)
                                 .u8(1).pt(1, 1).pt(1 + 5e-7, 1)   // ends within 1e-6: dropped
                                 .u8(4).pt(0, 0).pt(2, 0).pt(2, 4e-7).f64(2).u32(1) // a circle
                                 .u8(1).pt(0, 0).pt(2e-6, 0)       // kept
                                 .u8(6).pt(7, 8).pt(closedE.vt[1].x, closedE.vt[1].y)
                                 .pt(closedE.vt[2].x, closedE.vt[2].y).f64(4).f64(2).f64(0.3).u32(0) // an oval
                                 .u8(4).pt(0, 0).pt(2, 0).pt(0, 2).f64(2).u32(1);
    // clang-format on
    CZlSubGrp g;
    MemIn in(bytes);
    ASSERT_EQ(g.ckReadZil(&in.f), 1);
    // Five pieces are stored and the line shorter than 1e-6 is dropped, so each later piece moves
    // up by one slot.
    ASSERT_EQ(g.ckGetCn(), 4);
    EXPECT_EQ(g.ckGetObj(0)->ckType(), 259);
    // The second piece is an arc of radius 2 whose ends are 4e-7 apart, a sweep of about 2e-7. It
    // is turned into a full circle with the arc's centre and radius.
    auto* c = static_cast<CZlSubCirc*>(g.ckGetObj(0));
    EXPECT_EQ(c->vc.x, 0.0);
    EXPECT_EQ(c->r, 2.0);
    EXPECT_EQ(g.ckGetObj(1)->ckType(), 257);
    ASSERT_EQ(g.ckGetObj(2)->ckType(), 261);
    // The oval takes over centre, axes and axis angle of the closed elliptic arc unchanged; only
    // its ends and its direction go.
    auto* o = static_cast<CZlSubOval*>(g.ckGetObj(2));
    EXPECT_EQ(o->vc.y, 8.0);
    EXPECT_EQ(o->a, 4.0);
    EXPECT_EQ(o->b, 2.0);
    EXPECT_EQ(o->angle, 0.3);
    EXPECT_EQ(g.ckGetObj(3)->ckType(), 260);

    // A curve whose only line has coincident ends reads back with no pieces.
    CZlSubGrp empty;
    MemIn one(Bytes().u16(1).u8(1).pt(4, 4).pt(4, 4));
    // Dropping a piece is a repair and not an error, so the read succeeds even if nothing is left.
    ASSERT_EQ(empty.ckReadZil(&one.f), 1);
    EXPECT_EQ(empty.ckGetCn(), 0);
}

TEST(LoopRecords, CompositeCurveReaderRefusesDamageAndKeepsItsPieces) {
    CZlSubGrp src;
    loopEveryPiece(src, 1.0, true);
    const QByteArray good = loopCurveBytes(src);
    std::vector<QByteArray> bad;
    // The full length is left out, as it is valid. Length 0 is in the list: unlike a group
    // section, a curve needs at least its count.
    for (qsizetype n = 0; n < good.size(); ++n)
        bad.push_back(good.left(n));
    // Unknown piece codes, among them the figure-only marks and polylines.
    for (int code : {0, 2, 7, 8, 9, 57, 255})
        bad.push_back(Bytes().u16(1).u8(code).pt(0, 0).pt(1, 1));
    // A count beyond the bytes left, and a piece that is not finite.
    bad.push_back(Bytes().u16(0xFFFF).u8(1).pt(0, 0).pt(1, 1));
    // A coordinate that is not a number is refused even though the record is complete and its code
    // is known.
    bad.push_back(Bytes().u16(1).u8(3).pt(0, NAN).f64(1));
    for (size_t k = 0; k < bad.size(); ++k) {
        CZlSubGrp g;
        // A piece that is there before the read. Several of the bad inputs contain whole pieces
        // ahead of the damage, so the old one survives only if the reader changes the curve after
        // everything has been read.
        g.ckSetEx(0, new CZlSubCirc({1, 1}, 1));
        MemIn in(bad[k]);
        EXPECT_EQ(g.ckReadZil(&in.f), 0) << k;
        ASSERT_EQ(g.ckGetCn(), 1) << k;
        EXPECT_EQ(g.ckGetObj(0)->ckType(), 259) << k;
    }
}

TEST(LoopRecords, PiecesWithoutARecordFailTheWrite) {
    for (int kind : {0, 1}) {
        CZlSubGrp g;
        g.ckSetEx(0, new CZlSubLine(tagDVT2D{0, 0}, tagDVT2D{1, 0}));
        // Slot 0 can be written and slot 1 cannot, which makes it visible whether a failing write
        // leaves a first part behind.
        if (kind == 0)
            g.ckStackTermMark(1, 1, {0, 0}, {1, 0}, 0.5, 0);
        else {
            const tagDVT2D pts[] = {{0, 0}, {1, 1}, {2, 0}};
            g.ckStackPolyline(1, 3, const_cast<tagDVT2D*>(pts), 1, 0);
        }
        ASSERT_EQ(g.ckGetCn(), 2);
        plat::CMemFile f;
        EXPECT_THROW(g.ckWriteZil(&f), plat::CFileException) << kind;
        // Not even the count or the line in slot 0 is written, so the check of the pieces has to
        // come before the first byte.
        EXPECT_EQ(f.GetLength(), 0u) << kind;
    }
}

// ---------------------------------------------------------------- spline

TEST(LoopRecords, SplineRecordMatchesTheLayoutAndRoundTrips) {
    CZlSpline sp;
    static_cast<_CZlEntAttr&>(sp) = loopAttr();
    const tagDVT2D pts[] = {{0, 0}, {1.5, 2}, {-3, 4}};
    sp.ckSetPoints(3, pts, true);
    // After the head come the closed word, the number of points as 16 bits, and the points.
    const QByteArray expected =
        Bytes().raw(loopHead(loopAttr(), 0x14)).u16(1).u16(3).pt(0, 0).pt(1.5, 2).pt(-3, 4);
    ASSERT_EQ(recordOf(sp, 20), expected);

    CZlSpline back;
    MemIn in(expected);
    ASSERT_EQ(back.ckReadZil(&in.f, 20), 1);
    EXPECT_TRUE(back.ckIsClosed());
    EXPECT_EQ(back.m_dwID, 77u);
    EXPECT_EQ(recordOf(back, 20), expected);

    // The high byte of the closed word means nothing; an open curve of no points reads.
    CZlSpline open;
    // Stored with the low byte first, 0x0100 has a low byte of 0, which reads as open although the
    // word is not zero.
    MemIn in2(Bytes().raw(loopHead(loopAttr(), 0x14)).u16(0x0100).u16(0));
    ASSERT_EQ(open.ckReadZil(&in2.f, 20), 1);
    EXPECT_FALSE(open.ckIsClosed());
    EXPECT_EQ(open.ckGetCn(), 0);

    // Every shorter record, a count beyond the bytes and a point that is not finite fail.
    for (qsizetype n = 0; n < expected.size(); ++n) {
        CZlSpline s;
        MemIn cut(expected.left(n));
        EXPECT_EQ(s.ckReadZil(&cut.f, 20), 0) << n;
    }
    CZlSpline nan;
    MemIn inNan(Bytes().raw(loopHead(loopAttr(), 0x14)).u16(0).u16(1).pt(INFINITY, 0));
    EXPECT_EQ(nan.ckReadZil(&inNan.f, 20), 0);

    // More points than the count field holds cannot be written.
    CZlSpline big;
    // 70000 does not fit in 16 bits and would be stored as 70000 - 65536 = 4464. The writer throws
    // instead of storing a wrong count.
    std::vector<tagDVT2D> many(70000, tagDVT2D{1, 1});
    big.ckSetPoints(int(many.size()), many.data(), false);
    plat::CMemFile f;
    EXPECT_THROW(big.ckWriteZil(&f, 20), plat::CFileException);
}

TEST(LoopRecords, GroupReadersTurnSplinesIntoNurbsCurvesAndTheScratchFileKeepsThem) {
    for (double s : {1e-3, 1.0, 1e7}) {
        LoopOwned<CZlSpline> sp(new CZlSpline());
        static_cast<_CZlEntAttr&>(*sp) = loopAttr();
        const tagDVT2D pts[] = {{0, 0}, {s, s}, {2 * s, 0}, {3 * s, s}};
        sp->ckSetPoints(4, pts, false);
        // The expected entity is made by the same conversion directly, so the test compares the
        // record of the result, attributes included, with what the group reader produced.
        LoopOwned<CZlNurbs> made(CZlNurbs::s_ckMakeNurbs(sp.get()));

        CZlEntGrp grp;
        MemIn in(Bytes().frame(9, recordOf(*sp, 20)));
        ASSERT_EQ(grp.ckReadZil(&in.f), 1);
        ASSERT_EQ(grp.ckGetEntCn(), 1);
        ASSERT_EQ(grp.ckGetEntAt(0)->ckType(), 58);
        EXPECT_EQ(recordOf(*grp.ckGetEntAt(0), 20), recordOf(*made, 20));

        CZlEntGrp placed;
        MemIn in2(Bytes().frame(9, recordOf(*sp, 20)));
        // Scale 1, sine 0, cosine 1 and no move: the placement changes nothing here, so only the
        // change of kind is tested.
        ASSERT_EQ(placed.ckReadZilEx(&in2.f, 0, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 20, 1, 1.0, 0), 1);
        ASSERT_EQ(placed.ckGetEntCn(), 1);
        EXPECT_EQ(placed.ckGetEntAt(0)->ckType(), 58);

        // The scratch form has to give back the entity as it was, so loading from it does no
        // conversion, and the spline keeps its code 9.
        plat::CMemFile scratch;
        sp->ckSaveZil(&scratch, 20);
        scratch.SeekToBegin();
        LoopOwned<CZlEnt> loaded(CZlEnt::s_ckLoadZil(&scratch, nullptr, &grp));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->ckType(), 9);
        EXPECT_EQ(recordOf(*loaded, 20), recordOf(*sp, 20));
    }
}

// ---------------------------------------------------------------- paint and fill

TEST(LoopRecords, PaintRecordMatchesTheLayoutAtEachRevision) {
    CZlPaint p;
    static_cast<_CZlEntAttr&>(p) = loopAttr();
    // Four different bytes, so a wrong byte order or a word cut short would be seen.
    p.m_nValue = 0x01020304;
    loopRect(p.theSubGrp(), 0, 0, 0, 4, 2);
    const QByteArray loop = loopRectBytes(0, 0, 4, 2);
    // The two last numbers are the chain table: one chain, made of four pieces. Bit 0x80 of the
    // option byte tells the reader that the table is there.
    const QByteArray rec20 = Bytes().raw(loopHead(loopAttr(), 0xC0)).u32(0x01020304).raw(loop).u32(1).u32(4);
    ASSERT_EQ(recordOf(p, 20), rec20);
    // No option word before revision 15.
    EXPECT_EQ(recordOf(p, 14), Bytes().raw(loopHead(loopAttr(), 0xC0)).raw(loop).u32(1).u32(4).bytes());

    for (int rev : {20, 15, 14, 11, 10, 4}) {
        SCOPED_TRACE(rev);
        // Among the revisions tried, the option byte lies at offset 27 from 14 on and at 17 before
        // that, because the older head is ten bytes shorter. The check at the end of the loop
        // depends on this.
        const QByteArray rec = recordOf(p, rev);
        CZlPaint back;
        MemIn in(rec);
        ASSERT_EQ(back.ckReadZil(&in.f, rev), 1);
        EXPECT_EQ(in.f.GetPosition(), uint64_t(rec.size()));
        // Older records do not hold the value, so it comes back as 0 and not as the number set
        // above.
        EXPECT_EQ(back.m_nValue, rev >= 15 ? 0x01020304 : 0);
        EXPECT_EQ(back.theSubGrp().ckGetCn(), 4);
        EXPECT_EQ(recordOf(back, rev), rev >= 15 ? rec : recordOf(back, rev));
        // Revisions up to 10 store no chain table.
        EXPECT_EQ(uint8_t(rec[rev >= 14 ? 27 : 17]) & 0x80, rev > 10 ? 0x80 : 0);
    }
    // Cuts inside the chain table fail as well, although the outline before it is complete by
    // then.
    for (qsizetype n = 0; n < rec20.size(); ++n) {
        CZlPaint cut;
        MemIn in(rec20.left(n));
        EXPECT_EQ(cut.ckReadZil(&in.f, 20), 0) << n;
    }
}

TEST(LoopRecords, FillRecordMatchesTheLayoutAndReadsOldTypes) {
    CZlFill f;
    static_cast<_CZlEntAttr&>(f) = loopAttr();
    const double vals[] = {0.5, 2.0, 3.0, 4.5};
    f.ckSetPattern(2, vals, 4);
    f.theBaseVt() = {1, -2};
    loopRect(f.theSubGrp(), 0, 0, 0, 4, 2);
    const QByteArray loop = loopRectBytes(0, 0, 4, 2);
    // The order is head, base point, fill type, number of pattern values, the values, the outline
    // and the chain table. Compared with the record without values below, the option byte has the
    // additional bit 0x08.
    const QByteArray rec = Bytes()
                               .raw(loopHead(loopAttr(), 0xDC))
                               .pt(1, -2)
                               .u32(2)
                               .u32(4)
                               .f64(0.5)
                               .f64(2)
                               .f64(3)
                               .f64(4.5)
                               .raw(loop)
                               .u32(1)
                               .u32(4);
    ASSERT_EQ(recordOf(f, 20), rec);
    CZlFill back;
    MemIn in(rec);
    ASSERT_EQ(back.ckReadZil(&in.f, 20), 1);
    EXPECT_EQ(recordOf(back, 20), rec);

    // Without a table the count is still written, and no values.
    CZlFill bare;
    static_cast<_CZlEntAttr&>(bare) = loopAttr();
    // A null table with count 0 is allowed. The record then has option 0xD4, and the outline
    // follows the count directly.
    bare.ckSetPattern(4, nullptr, 0);
    loopRect(bare.theSubGrp(), 0, 0, 0, 4, 2);
    const QByteArray bareRec =
        Bytes().raw(loopHead(loopAttr(), 0xD4)).pt(0, 0).u32(4).u32(0).raw(loop).u32(1).u32(4);
    ASSERT_EQ(recordOf(bare, 20), bareRec);

    // Stored types of older writers: the low byte, and a default table.
    const double pi2 = std::numbers::pi / 2;
    struct Old {
        uint32_t stored;
        int type;
        std::vector<double> pat;
    };
    // 0x0101 has the low byte 1, 258 has the low byte 2 and 0x030A has the low byte 10, and these
    // become the types. 15 is read as type 1, and 0 stays 0 with no values at all.
    const Old olds[] = {{0x0101, 1, {0, 1}},
                        {2 + 256, 2, {0, pi2, 1, 1}},
                        {0, 0, {}},
                        {15, 1, {0, 1}},
                        {0x030A, 10, {0, 1, 1}}};
    for (const Old& o : olds) {
        SCOPED_TRACE(o.stored);
        CZlFill old;
        // The count says 9, yet the outline follows at once. For these stored types the reader
        // must not fetch nine values, or it would take the outline for pattern data. Option 0x5C
        // lacks bit 0x80, so no chain table is expected either.
        MemIn oin(Bytes().raw(loopHead(loopAttr(), 0x5C)).pt(0, 0).u32(o.stored).u32(9).raw(loop));
        ASSERT_EQ(old.ckReadZil(&oin.f, 20), 1);
        EXPECT_EQ(old.ckGetFillType(), o.type);
        EXPECT_EQ(std::vector<double>(old.ckGetPatValues(), old.ckGetPatValues() + old.ckGetPatValueCn()),
                  o.pat);
    }

    // A line type of 0 reads as 1; below revision 10 the line type is written as 0.
    _CZlEntAttr a0 = loopAttr();
    a0.m_byLType = 0;
    CZlFill lt;
    MemIn lin(Bytes().raw(loopHead(a0, 0x54)).pt(0, 0).u32(4).u32(0).raw(loop));
    ASSERT_EQ(lt.ckReadZil(&lin.f, 20), 1);
    EXPECT_EQ(lt.m_byLType, 1);
    const QByteArray rec9 = recordOf(f, 9);
    // Offset 1 skips the leading zero byte and 9 is the place of the line type within the
    // attributes.
    EXPECT_EQ(rec9[1 + 9], 0);
    // The zero goes into the record only; the fill that was written keeps its line type 2.
    EXPECT_EQ(f.m_byLType, 2);
    CZlFill back9;
    MemIn in9(rec9);
    ASSERT_EQ(back9.ckReadZil(&in9.f, 9), 1);
    // The two rules meet here: the older writer stores 0, and the reader turns that into 1, so the
    // original 2 does not come back.
    EXPECT_EQ(back9.m_byLType, 1);
    EXPECT_EQ(back9.theSubGrp().ckGetCn(), 4);

    for (qsizetype n = 0; n < rec.size(); ++n) {
        CZlFill cut;
        MemIn cin(rec.left(n));
        EXPECT_EQ(cut.ckReadZil(&cin.f, 20), 0) << n;
    }
}

// ---------------------------------------------------------------- what the writers leave out

TEST(LoopRecords, SheetHasNoRecordAndReadersRefuseIt) {
    CZlSheet sheet;
    // A sheet writes nothing at all, which is why the frame built for it below has an empty body.
    EXPECT_EQ(recordOf(sheet, 20), QByteArray());
    MemIn none(QByteArray(8, '\0'));
    EXPECT_EQ(sheet.ckReadZil(&none.f, 20), 0);

    LoopOwned<CZlLine> line(new CZlLine());
    line->ve() = {1, 1};
    // The line comes first so that the tests can tell a reader that stops at the sheet from one
    // that takes nothing.
    const QByteArray section = Bytes().frame(1, recordOf(*line, 20)).frame(30, QByteArray());
    {
        CZlEntGrp grp;
        MemIn in(section);
        EXPECT_EQ(grp.ckReadZil(&in.f), 0);
        // The read fails at the sheet, but the line that came before it stays in the group. Code
        // 30 is thus refused, where a code that is not known would be stepped over.
        EXPECT_EQ(grp.ckGetEntCn(), 1);
    }
    {
        CZlEntGrp grp;
        MemIn in(section);
        EXPECT_EQ(grp.ckReadZilEx(&in.f, 0, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 20, 1, 1.0, 0), 0);
    }
    {
        CZlEntGrp grp;
        MemIn in(section);
        int count = -1;
        // The pattern reader differs from the other two: it passes over the sheet, succeeds and
        // counts the line.
        EXPECT_EQ(grp.ckReadPtnZil(&in.f, {0, 0}, 1, 0, 1, 0, 0, 20, &count), 1);
        EXPECT_EQ(count, 1);
    }
}

// A group of a line and each kind a drawing reader drops or refuses.
void loopLeftOutGroup(CZlEntGrp& grp) {
    auto* line = new CZlLine();
    line->ve() = {1, 2};
    grp.ckInc(line, 1, 0, nullptr);
    grp.ckInc(new CZlSheet(), 1, 0, nullptr);
    grp.ckInc(new CZlSyText(), 1, 0, nullptr);
    grp.ckInc(new CZlPaint(), 1, 0, nullptr);
    auto* arc = new CZlArc();
    arc->r = 1;
    // Start and end coincide, so this is the closed form that the group reader drops.
    arc->vs() = arc->ve() = {1, 0};
    arc->dir = 1;
    grp.ckInc(arc, 1, 0, nullptr);
    auto* paint = new CZlPaint();
    // The outline is what separates this paint from the empty one added earlier; both report type
    // 26.
    loopRect(paint->theSubGrp(), 0, 0, 0, 1, 1);
    grp.ckInc(paint, 1, 0, nullptr);
}

TEST(LoopRecords, WritersLeaveOutWhatTheReadersOfTheirFormDrop) {
    CZlBase db;
    CZlEntGrp* grp = db.thisEntGrpRoot();
    loopLeftOutGroup(*grp);
    auto typesOf = [](CZlEntGrp& g) {
        std::vector<int> t;
        for (int i = 0; i < g.ckGetEntCn(); ++i)
            t.push_back(g.ckGetEntAt(i)->ckType());
        return t;
    };

    // Drawing sections: only the line and the paint with an outline.
    plat::CMemFile f;
    {
        // The block ends the archive before the file is rewound, so that buffered bytes are in f
        // by then.
        plat::CArchive ar(&f, plat::CArchive::store);
        grp->ckWriteZil(ar);
    }
    // Six entities less the two that are written: the sheet, the text, the empty paint and the
    // closed arc.
    EXPECT_EQ(zlGetLeftOutCn(*grp, 0, 20), 4);
    f.SeekToBegin();
    CZlEntGrp back;
    ASSERT_EQ(back.ckReadZil(&f), 1);
    EXPECT_EQ(typesOf(back), (std::vector<int>{1, 26}));

    // The clipboard block keeps the second-kind text and the empty paint, which its reader
    // keeps too.
    plat::CMemFile clip;
    // The same call on a file object instead of an archive follows other rules. Only the sheet and
    // the closed arc are missing, so four entities come back, the text as type 54 and both paints
    // as 26.
    grp->ckWriteZil(&clip);
    clip.SeekToBegin();
    CZlEntGrp pasted;
    ASSERT_EQ(pasted.ckReadZil(&clip), 1);
    EXPECT_EQ(typesOf(pasted), (std::vector<int>{1, 54, 26, 26}));
}

} // namespace
