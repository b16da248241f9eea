// Drawings saved and opened in the oldest entity layout (revisions 1 to 3): every kind the
// layout holds comes back, records the readers do not take are skipped by their 16-bit
// length, records longer than that length can say still read whole, free dimension lines
// keep their direction through the point that codes it, long splines are split, and records
// cut anywhere fail cleanly.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/core/nurbs.h"
#include "db/core/spline.h"
#include "db/geom/mvar.h"
#include "db/special/paraml.h"
#include "db/special/paramr.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "db/text/diml.h"
#include "db/text/llin.h"
#include "tests/db/file_native_support.h"
#include "tests/db/record_kinds_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <random>
#include <vector>

namespace {

using nativetest::open;
using nativetest::save;

// The entity section of a whole file (without the carried word).
QByteArray oldestEntitySection(const QByteArray& file) {
    std::vector<nativetest::Section> secs;
    if (!nativetest::sections(file, secs)) return {};
    for (const auto& s : secs)
        if (s.id == 3) return s.data.mid(4);
    return {};
}

// Type code and stored 16-bit length of each record of a section whose records all have a
// u16 length that tells their true size.
struct OldestRec {
    int type;
    uint32_t len;
    QByteArray body;
};
std::vector<OldestRec> oldestRecords(const QByteArray& sect) {
    std::vector<OldestRec> out;
    qsizetype at = 0;
    while (at + 3 <= sect.size()) {
        const int type = uint8_t(sect[at]);
        const uint32_t len = uint8_t(sect[at + 1]) | (uint32_t(uint8_t(sect[at + 2])) << 8);
        out.push_back({type, len, sect.mid(at + 3, len)});
        at += 3 + len;
    }
    return out;
}

// Whether kind k of kindsEntity is written in the oldest layout as it stands (tolerance
// frames, their leaders and coordinate dimensions have no record there; balloons, markers
// and the angle, radius, large-arc, diameter, chamfer and arc-length dimensions are
// converted for those revisions, which the tests of the older-revision writers cover).
bool oldestHolds(CZlEnt* e) {
    const int t = e->ckType();
    return t != 60 && t != 61 && t != 62 && t != 71 && t != 13 && !(t >= 15 && t <= 19) && t != 23 && t != 24 &&
           t != 56 && t != 57;
}

CZlBase* oldestDrawing(std::mt19937& g, double s, int copies) {
    auto* db = new CZlBase(1);
    CZlEntGrp* root = db->thisEntGrpRoot();
    for (int i = 0; i < copies * tvtest::kKinds; ++i) {
        CZlEnt* e = tvtest::kindsEntity(g, i % tvtest::kKinds, s, root);
        if (oldestHolds(e)) root->ckInc(e, 1, 0, nullptr);
        else e->ckDel();
    }
    return db;
}

// Every kind the layout holds, at every scale and in each of the three revisions: the same
// count and kinds come back (older splines as NURBS curves), the primitive curves and points
// equal, and from there on saving and opening is a fixed point.
TEST(NativeOldest, EveryKindRoundTripsAtRevisionsOneToThree) {
    std::mt19937 g(115);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int rev : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " revision " << rev);
            std::unique_ptr<CZlBase> db(oldestDrawing(g, s, 2));
            CZlEntGrp* root = db->thisEntGrpRoot();
            db->m_iRevTarget = rev;
            QByteArray file;
            ASSERT_NO_THROW(file = save(*db));
            CZlBase back(1);
            ASSERT_EQ(open(back, file), 1);
            EXPECT_EQ(back.m_iRevFile, rev);
            CZlEntGrp* got = back.thisEntGrpRoot();
            ASSERT_EQ(got->ckGetEntCn(), root->ckGetEntCn());
            for (int i = 0; i < root->ckGetEntCn(); ++i) {
                CZlEnt* a = root->ckGetEntAt(i);
                CZlEnt* b = got->ckGetEntAt(i);
                const int type = a->ckType() == 9 ? 58 : a->ckType();
                ASSERT_EQ(b->ckType(), type) << "entity " << i;
                EXPECT_EQ(b->m_wLayer, a->m_wLayer);
                EXPECT_EQ(b->m_wGroup, a->m_wGroup);
                EXPECT_EQ(b->ckIsCLine(), a->ckIsCLine());
                // The primitive curves and points keep every byte of their current records.
                if (type <= 6) {
                    EXPECT_EQ(tvtest::recordOf(*b, 20), tvtest::recordOf(*a, 20)) << "type " << type;
                }
            }
            back.m_iRevTarget = rev;
            const QByteArray second = save(back);
            CZlBase third(1);
            ASSERT_EQ(open(third, second), 1);
            third.m_iRevTarget = rev;
            EXPECT_EQ(oldestEntitySection(save(third)), oldestEntitySection(second));
        }
    }
}

// A sheet record (30) and a record of a code above 100 are skipped by their u16 length;
// so is a code without class. The records around them read.
TEST(NativeOldest, SheetAndUnknownRecordsAreSkippedByTheirLength) {
    CZlBase src(1);
    auto* l = new CZlLine();
    l->vs() = {1, 2};
    l->ve() = {3, 4};
    src.thisEntGrpRoot()->ckInc(l, 1, 0, nullptr);
    plat::CMemFile f;
    src.thisEntGrpRoot()->ckWrite(&f);
    const QByteArray line = tvtest::bytesOf(f);
    const QByteArray skipped[] = {tvtest::Bytes().u8(30).u16(5).raw("abcde"),
                                  tvtest::Bytes().u8(101).u16(3).raw("\x01\x02\x03"),
                                  tvtest::Bytes().u8(200).u16(0), tvtest::Bytes().u8(8).u16(2).u16(9)};
    for (const QByteArray& skip : skipped) {
        CZlBase db(1);
        tvtest::MemIn in(line + skip + line);
        ASSERT_EQ(db.thisEntGrpRoot()->ckRead(&in.f), 1) << int(uint8_t(skip[0]));
        ASSERT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 2);
        for (int i = 0; i < 2; ++i) {
            auto* got = dynamic_cast<CZlLine*>(db.thisEntGrpRoot()->ckGetEntAt(i));
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->vs().x, 1);
            EXPECT_EQ(got->ve().y, 4);
        }
        // A length beyond the bytes left fails the section.
        QByteArray cut = line + skip;
        cut.chop(1);
        CZlBase db2(1);
        tvtest::MemIn in2(cut);
        EXPECT_EQ(db2.thisEntGrpRoot()->ckRead(&in2.f), 0);
        EXPECT_EQ(db2.thisEntGrpRoot()->ckGetEntCn(), 1);
    }
    // The sheet writes an empty record.
    CZlBase withSheet(1);
    withSheet.thisEntGrpRoot()->ckInc(CZlEnt::ckCreate(30, nullptr), 1, 0, nullptr);
    plat::CMemFile sheet;
    withSheet.thisEntGrpRoot()->ckWrite(&sheet);
    EXPECT_EQ(tvtest::bytesOf(sheet), tvtest::Bytes().u8(30).u16(0));
}

// A linear dimension whose dimension line runs freely (form 2) codes its direction D1 as the
// point P12 + D1 with coding byte 1; it reads back with D1 and P10 (the middle of P4 and P5).
TEST(NativeOldest, FreeLinearDimensionCodesItsDirectionInAPoint) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int form : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " form " << form);
            CZlBase db(1);
            CZlEntGrp* root = db.thisEntGrpRoot();
            auto* d = static_cast<CZlDiml*>(tvtest::dimKindAt(root, 0, s));
            d->m_pProp.reset();
            d->m_pPppTbl.reset();
            d->m_dimAttr.m_byLeaderMode = BYTE(form);
            const tagDVT2D dir = form == 3 ? tagDVT2D{-1, 0} : form == 2 ? tagDVT2D{0.6, 0.8} : tagDVT2D{1, 0};
            d->m_diml.leaderDir = dir;
            _CZlDiml& gm = d->m_diml;
            gm.pts[10] = {(gm.pts[4].x + gm.pts[5].x) / 2, (gm.pts[4].y + gm.pts[5].y) / 2};
            root->ckInc(d, 1, 0, nullptr);
            plat::CMemFile f;
            root->ckWrite(&f);
            const QByteArray rec = tvtest::bytesOf(f);
            // type, length, symbol mark, 16 attribute bytes, content flags; 14 points, 17
            // values, 3 font bytes, the attribute record, then the coding byte.
            ASSERT_GT(rec.size(), 400);
            EXPECT_EQ(uint8_t(rec[0]), 12);
            EXPECT_EQ(uint8_t(rec[20]) & 3, 0);
            EXPECT_EQ(uint8_t(rec[400]), form == 2 || form == 3 ? 1 : 0);
            CZlBase back(1);
            tvtest::MemIn in(rec);
            ASSERT_EQ(back.thisEntGrpRoot()->ckRead(&in.f), 1);
            auto* r = dynamic_cast<CZlDiml*>(back.thisEntGrpRoot()->ckGetEntAt(0));
            ASSERT_NE(r, nullptr);
            // D1 comes back to within the rounding of the point that carries it.
            const double tol = 4e-16 * (1.0 + 20.0 * s);
            EXPECT_NEAR(r->m_diml.leaderDir.x, dir.x, tol);
            EXPECT_NEAR(r->m_diml.leaderDir.y, dir.y, tol);
            EXPECT_NEAR(r->m_diml.pts[10].x, gm.pts[10].x, 1e-9 * s);
            EXPECT_NEAR(r->m_diml.pts[10].y, gm.pts[10].y, 1e-9 * s);
            for (int i = 0; i < 10; ++i) {
                EXPECT_DOUBLE_EQ(r->m_diml.pts[i].x, gm.pts[i].x);
                EXPECT_DOUBLE_EQ(r->m_diml.pts[i].y, gm.pts[i].y);
            }
            EXPECT_EQ(r->m_strAttr.m_str, d->m_strAttr.m_str);
        }
    }
}

// Spline record point counts and first points of a section.
std::vector<std::pair<int, tagDVT2D>> splineRecords(const QByteArray& sect) {
    std::vector<std::pair<int, tagDVT2D>> out;
    for (const OldestRec& r : oldestRecords(sect)) {
        if (r.type != 9) continue;
        // Symbol mark, attribute record and content flags come first.
        const auto* p = reinterpret_cast<const BYTE*>(r.body.constData()) + 18;
        out.push_back({plat::getLE16(p), {plat::getLEDouble(p + 2), plat::getLEDouble(p + 10)}});
    }
    return out;
}

// A spline of 250 points saved through the document's archive becomes records of 100, 100
// and 52 points, each after the first starting at the previous one's last point; a closed
// one ends with its first point.
TEST(NativeOldest, LongSplinesAreSplitIntoRecordsOfAHundredPoints) {
    for (bool closed : {false, true}) {
        for (int rev : {1, 2, 3}) {
            CZlBase db(1);
            std::vector<tagDVT2D> pts;
            for (int i = 0; i < 250; ++i)
                pts.push_back({i * 1.5, std::sin(i * 0.1) * 20});
            auto* sp = new CZlSpline();
            sp->ckSetPoints(250, pts.data(), closed);
            db.thisEntGrpRoot()->ckInc(sp, 1, 0, nullptr);
            db.m_iRevTarget = rev;
            const QByteArray file = save(db);
            const auto recs = splineRecords(oldestEntitySection(file));
            ASSERT_EQ(recs.size(), 3u);
            EXPECT_EQ(recs[0].first, 100);
            EXPECT_EQ(recs[1].first, 100);
            EXPECT_EQ(recs[2].first, closed ? 53 : 52);
            EXPECT_EQ(recs[1].second.x, pts[99].x);
            EXPECT_EQ(recs[2].second.x, pts[198].x);
            CZlBase back(1);
            ASSERT_EQ(open(back, file), 1);
            EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 3);
            // The file-object form keeps the spline whole.
            db.m_iRevTarget = rev;
            const auto whole = splineRecords(oldestEntitySection(nativetest::saveFile(db)));
            ASSERT_EQ(whole.size(), 1u);
            EXPECT_EQ(whole[0].first, 250);
        }
    }
}

// The symbol-file form of a spline record writes the flag word reduced to bit 0 and the
// symbol mark 0, and leaves the entity as it was.
TEST(NativeOldest, SymbolSplineRecordsDropFlagsAndMark) {
    CZlSpline sp;
    const tagDVT2D pts[] = {{0, 0}, {1, 1}, {2, 0}};
    sp.ckSetPoints(3, pts, true);
    sp.m_bySymb = 1;
    sp.m_wFlag = WORD(_CZlEntAttr::CLINE | _CZlEntAttr::MARKUP | _CZlEntAttr::SELECTED);
    plat::CMemFile f;
    sp.ckWriteSymbV4(&f, 3, pts, 1);
    const QByteArray rec = tvtest::bytesOf(f);
    EXPECT_EQ(uint8_t(rec[0]), 0);
    EXPECT_EQ(plat::getLE16(reinterpret_cast<const BYTE*>(rec.constData()) + 1), _CZlEntAttr::CLINE);
    // With the closing switch the first point follows and the closed flag is 0.
    EXPECT_EQ(plat::getLE16(reinterpret_cast<const BYTE*>(rec.constData()) + 18), 4);
    EXPECT_EQ(uint8_t(rec[rec.size() - 2]), 0);
    EXPECT_EQ(sp.m_bySymb, 1);
    EXPECT_EQ(sp.m_wFlag, WORD(_CZlEntAttr::CLINE | _CZlEntAttr::MARKUP | _CZlEntAttr::SELECTED));
    tvtest::MemIn in(tvtest::Bytes().u8(9).u16(uint32_t(rec.size())).raw(rec));
    CZlBase back(1);
    ASSERT_EQ(back.thisEntGrpRoot()->ckRead(&in.f), 1);
    ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 1);
    EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntAt(0)->m_bySymb, 0);
}

// A parametric length without regions writes the point count 7 (the font direction and six
// feature points) and reads back.
TEST(NativeOldest, ParametricLengthWithoutRegionsWritesSevenPoints) {
    for (double s : {1e-3, 1.0, 1e7}) {
        CZlParaml p;
        int n = 0;
        tagDVT2D* pts = p.ckPts(&n);
        ASSERT_EQ(n, 6);
        for (int i = 0; i < n; ++i)
            pts[i] = {i * s, -i * s / 2};
        p.m_nParam = 3;
        p.m_wKind = 1;
        p.m_strAttr.m_str = QStringLiteral("L1");
        p.m_strAttr.m_font.m_vtDir = {1, 0};
        plat::CMemFile f;
        p.ckWrite(&f);
        const QByteArray rec = tvtest::bytesOf(f);
        EXPECT_EQ(plat::getLE16(reinterpret_cast<const BYTE*>(rec.constData()) + 18), 7);
        tvtest::MemIn in(tvtest::Bytes().u16(uint32_t(rec.size())).raw(rec));
        CZlParaml back;
        ASSERT_EQ(back.ckRead(&in.f), 1);
        int m = 0;
        const tagDVT2D* got = back.ckPts(&m);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(got[i].x, pts[i].x);
            EXPECT_EQ(got[i].y, pts[i].y);
        }
        EXPECT_EQ(back.m_nParam, 3);
        EXPECT_EQ(back.m_strAttr.m_str, QStringLiteral("L1"));
    }
}

// A record over 65,535 bytes is written with the low 16 bits of its length and reads back
// whole, and so does the record after it.
TEST(NativeOldest, RecordLongerThanItsLengthFieldReadsWhole) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    auto* ll = new CZlLlin();
    for (int i = 0; i < 5000; ++i)
        ll->m_pts.push_back({i * 0.25, (i % 7) * 1e3});
    ll->m_dTermSize = 2.5;
    root->ckInc(ll, 1, 0, nullptr);
    auto* l = new CZlLine();
    l->vs() = {-1, -2};
    l->ve() = {5, 6};
    root->ckInc(l, 1, 0, nullptr);
    plat::CMemFile f;
    root->ckWrite(&f);
    const QByteArray sect = tvtest::bytesOf(f);
    const uint32_t len = uint8_t(sect[1]) | (uint32_t(uint8_t(sect[2])) << 8);
    ASSERT_GT(sect.size(), 0x10000 + 40);
    EXPECT_EQ(uint8_t(sect[0]), 21);
    EXPECT_LT(len, 0x10000u);
    CZlBase back(1);
    tvtest::MemIn in(sect);
    ASSERT_EQ(back.thisEntGrpRoot()->ckRead(&in.f), 1);
    ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 2);
    auto* got = dynamic_cast<CZlLlin*>(back.thisEntGrpRoot()->ckGetEntAt(0));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->m_pts.size(), 5000u);
    EXPECT_EQ(got->m_pts.back().x, ll->m_pts.back().x);
    EXPECT_EQ(tvtest::recordOf(*back.thisEntGrpRoot()->ckGetEntAt(1), 20), tvtest::recordOf(*l, 20));
}

// Every record cut short anywhere fails its read: the section answers 0 and keeps only the
// entities before it, never reading past the bytes given.
TEST(NativeOldest, SectionsCutAnywhereFailCleanly) {
    std::mt19937 g(1150);
    for (double s : {1e-3, 1e3}) {
        std::unique_ptr<CZlBase> db(oldestDrawing(g, s, 1));
        plat::CMemFile f;
        db->thisEntGrpRoot()->ckWrite(&f);
        const QByteArray sect = tvtest::bytesOf(f);
        // Record boundaries: a cut there leaves whole records that read.
        std::vector<qsizetype> ends{0};
        for (const OldestRec& r : oldestRecords(sect))
            ends.push_back(ends.back() + 3 + r.body.size());
        ASSERT_EQ(ends.back(), sect.size());
        for (qsizetype cut = 0; cut < sect.size(); cut += 1 + cut / 97) {
            CZlBase back(1);
            tvtest::MemIn in(sect.left(cut));
            const bool boundary = std::find(ends.begin(), ends.end(), cut) != ends.end();
            const int ok = back.thisEntGrpRoot()->ckRead(&in.f);
            EXPECT_EQ(ok, boundary ? 1 : 0) << "cut " << cut;
            EXPECT_LE(back.thisEntGrpRoot()->ckGetEntCn(), db->thisEntGrpRoot()->ckGetEntCn());
        }
    }
}

// The kinds of the layout the drawing samples do not hold, each through a section of its own:
// a symbol keeps only the file-name part of its name and its outline; a file reference its
// placement and path; a parametric radius turns upright with its kind word raised by 4; a fill
// of the older form (25) becomes a fill with the pattern table its type keeps; a paint whose
// chain of lines stays open gets the closing line.
TEST(NativeOldest, SymbolsReferencesParametersOlderFillsAndOpenPaints) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        auto rect = [s](CZlSubGrp& g, int sides) {
            const tagDVT2D p[] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
            for (int i = 0; i < sides; ++i)
                g.ckStackLine(USHORT(i), p[i], p[(i + 1) % 4], 0);
        };
        auto* sym = new CZlSymb();
        sym->m_vtIns = {s, 2 * s};
        sym->m_dAngle = 0.5;
        sym->m_dScale = 2;
        sym->m_strName = QStringLiteral("C:\\PARTS\\BOLT.SY3");
        rect(sym->m_border.theSubGrp(), 4);
        root->ckInc(sym, 1, 0, nullptr);
        auto* ref = new CZlRsym(root);
        ref->m_vtIns = {-s, s};
        for (int i = 0; i < 4; ++i)
            ref->m_vtFrame[i] = {i * s, -i * s};
        ref->m_dScale = 3;
        ref->coSetPathRef(QStringLiteral("parts/nut.syd"));
        root->ckInc(ref, 1, 0, nullptr);
        auto* pr = new CZlParamr();
        int n = 0;
        tagDVT2D* pts = pr->ckPts(&n);
        for (int i = 0; i < n; ++i)
            pts[i] = {i * s, s};
        pr->m_wKind = 1;
        pr->m_strAttr.m_font.m_vtDir = {1, 0};
        pr->m_strAttr.m_font.m_dSlant = 0.3;
        root->ckInc(pr, 1, 0, nullptr);
        auto* old = new CZlFillOld();
        old->m_vt = {s, s};
        old->m_nType = 1;
        const double vals[4] = {0.1, s / 4, 0.3, s / 2};
        std::copy(vals, vals + 4, old->m_dVal);
        rect(old->m_subGrp, 4);
        root->ckInc(old, 1, 0, nullptr);
        auto* paint = new CZlPaint();
        rect(paint->theSubGrp(), 3);
        root->ckInc(paint, 1, 0, nullptr);
        plat::CMemFile f;
        root->ckWrite(&f);
        CZlBase back(1);
        tvtest::MemIn in(tvtest::bytesOf(f));
        {
            // The records as read: a symbol without members would be dropped by the reader's
            // symbol-to-block step.
            const int keep = _CKMVar::sm_bNotConvSymb2Block;
            _CKMVar::sm_bNotConvSymb2Block = 1;
            const int ok = back.thisEntGrpRoot()->ckRead(&in.f);
            _CKMVar::sm_bNotConvSymb2Block = keep;
            ASSERT_EQ(ok, 1);
        }
        CZlEntGrp* got = back.thisEntGrpRoot();
        ASSERT_EQ(got->ckGetEntCn(), 5);
        auto* gs = dynamic_cast<CZlSymb*>(got->ckGetEntAt(0));
        ASSERT_NE(gs, nullptr);
        EXPECT_EQ(gs->m_strName, QStringLiteral("BOLT"));
        EXPECT_EQ(gs->m_vtIns.y, 2 * s);
        EXPECT_EQ(gs->m_dScale, 2);
        EXPECT_EQ(gs->m_border.theSubGrp().ckGetCn(), 4);
        auto* gr = dynamic_cast<CZlRsym*>(got->ckGetEntAt(1));
        ASSERT_NE(gr, nullptr);
        EXPECT_EQ(gr->theZlPathRef(), QStringLiteral("parts/nut.syd"));
        EXPECT_EQ(gr->m_vtFrame[3].y, -3 * s);
        EXPECT_EQ(gr->m_dScale, 3);
        auto* gp = dynamic_cast<CZlParamr*>(got->ckGetEntAt(2));
        ASSERT_NE(gp, nullptr);
        EXPECT_EQ(gp->m_wKind, 5);
        EXPECT_DOUBLE_EQ(gp->m_strAttr.m_font.m_dSlant, std::acos(-1.0) / 2);
        EXPECT_EQ(gp->ckPts(&n)[2].x, 2 * s);
        auto* gf = dynamic_cast<CZlFill*>(got->ckGetEntAt(3));
        ASSERT_NE(gf, nullptr);
        EXPECT_EQ(gf->ckGetFillType(), 1);
        ASSERT_EQ(gf->ckGetPatValueCn(), 2);
        EXPECT_EQ(gf->ckGetPatValues()[0], vals[1]);
        EXPECT_EQ(gf->ckGetPatValues()[1], vals[3]);
        EXPECT_EQ(gf->theSubGrp().ckGetCn(), 4);
        auto* gpaint = dynamic_cast<CZlPaint*>(got->ckGetEntAt(4));
        ASSERT_NE(gpaint, nullptr);
        EXPECT_EQ(gpaint->theSubGrp().ckGetCn(), 4);
    }
}

} // namespace

namespace {

void selectOldestSymb(CZlEntGrp& g, int i) {
    CZlEnt* e = g.ckGetEntAt(i);
    e->_ckSelOn();
    g._ckIncSelCnAr(e, i);
}

} // namespace

// Symbol files of revisions 1 to 3: the symbol's record, then the selected entities in the
// oldest layout with the flag word reduced to the construction-line bit and no member mark
// (the drawing keeps both); a spline of 250 points as records of 100, 100 and 52; a NURBS
// curve as an older spline. Placed in symbol mode the file gives the symbol and its members
// back, scaled about the file's base point at every scale.
TEST(NativeOldest, SymbolFilesOfRevisionsOneToThreeRoundTrip) {
    QTemporaryDir dir;
    for (int rev : {1, 2, 3}) {
        SCOPED_TRACE(rev);
        CZlBase db(1);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        _CZlEntAttr a;
        a.m_wLayer = 1;
        auto* line = new CZlLine(a, {0, 0}, {10, 0});
        line->m_wFlag |= _CZlEntAttr::CLINE | _CZlEntAttr::POPIN;
        line->m_bySymb = 1;
        g.ckInc(line, 1, 0, nullptr);                          // 0, selected
        g.ckInc(new CZlLine(a, {0, 0}, {0, 10}), 1, 0, nullptr); // 1, not selected
        std::vector<tagDVT2D> pts;
        for (int i = 0; i < 250; ++i)
            pts.push_back({i * 0.5, std::cos(i * 0.2) * 4});
        auto* sp = new CZlSpline();
        sp->ckSetPoints(250, pts.data(), false);
        g.ckInc(sp, 1, 0, nullptr); // 2
        CZlSpline small;
        const tagDVT2D four[4] = {{0, 0}, {5, 3}, {10, -2}, {15, 0}};
        small.ckSetPoints(4, four, false);
        g.ckInc(CZlNurbs::s_ckMakeNurbs(&small), 1, 0, nullptr); // 3
        for (int i : {0, 2, 3}) selectOldestSymb(g, i);
        const WORD flags = line->m_wFlag;
        CZlSymb symb;
        symb.m_strName = QStringLiteral("SYM");
        symb.m_vtIns = {1, 2};
        symb.m_wLayer = 1;
        const QString path = dir.filePath(QStringLiteral("sym%1.syd").arg(rev));
        db.m_iRevTarget = rev;
        ASSERT_EQ(db.ckSaveSymbFile(path, &symb), 1);
        EXPECT_EQ(db.m_iRevTarget, 20);
        EXPECT_EQ(line->m_wFlag, flags);
        EXPECT_EQ(line->m_bySymb, 1);

        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray file = in.readAll();
        const QByteArray sect = oldestEntitySection(file);
        const auto recs = oldestRecords(sect);
        std::vector<int> types;
        for (const OldestRec& r : recs) types.push_back(r.type);
        EXPECT_EQ(types, (std::vector<int>{27, 1, 9, 9, 9, 9}));
        ASSERT_GE(recs.size(), 2u);
        EXPECT_EQ(uint8_t(recs[1].body[0]), 0);
        EXPECT_EQ(plat::getLE16(reinterpret_cast<const BYTE*>(recs[1].body.constData()) + 1), _CZlEntAttr::CLINE);
        const auto splines = splineRecords(sect);
        ASSERT_EQ(splines.size(), 4u);
        EXPECT_EQ(splines[0].first, 100);
        EXPECT_EQ(splines[1].first, 100);
        EXPECT_EQ(splines[2].first, 52);
        EXPECT_EQ(splines[2].second.x, pts[198].x);

        for (double s : {1e-3, 1.0, 1e7}) {
            SCOPED_TRACE(s);
            CZlBase placed(1);
            // The records as placed: the symbol kept (read as usual it becomes a block).
            _CKMVar::sm_bNotConvSymb2Block = 1;
            const int n = placed.ckAppend(path, {100 * s, 0}, s, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, nullptr, 1, 1);
            _CKMVar::sm_bNotConvSymb2Block = 0;
            CZlEntGrp& r = *placed.thisEntGrpRoot();
            ASSERT_EQ(n, 6);
            ASSERT_EQ(r.ckGetEntAt(0)->ckType(), 27);
            const auto* back = static_cast<CZlSymb*>(r.ckGetEntAt(0));
            EXPECT_EQ(back->m_strName, QStringLiteral("SYM"));
            EXPECT_NEAR(back->m_vtIns.x, 100 * s + s, 1e-9 * std::max(1.0, s));
            EXPECT_NEAR(back->m_vtIns.y, 2 * s, 1e-9 * std::max(1.0, s));
            for (int i = 1; i < n; ++i) EXPECT_EQ(r.ckGetEntAt(i)->m_bySymb, 1) << i;
            EXPECT_EQ(r.ckGetEntAt(1)->m_wFlag & (_CZlEntAttr::CLINE | _CZlEntAttr::POPIN), _CZlEntAttr::CLINE);
            const auto* l = static_cast<CZlLine*>(r.ckGetEntAt(1));
            EXPECT_NEAR(l->vt[1].x, 100 * s + 10 * s, 1e-9 * std::max(1.0, s));
            EXPECT_EQ(r.ckGetEntAt(2)->ckType(), 58);
        }
    }
}
