// Parts-list records: the 64-byte form (revisions 14 and later), the 56-byte form (4 to 13),
// the body of the oldest layout, the undo form, records that end early or claim more columns
// than they hold, and drawings saved for older revisions.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/str_field.h"
#include "db/file/records/rec_io.h"
#include "tests/db/plist_support.h"

#include <gtest/gtest.h>

using plisttest::cols;
using plisttest::Owned;

namespace {

// Offset of the table record in a record of the current layout: the common header of a
// table without property items or parameter points.
qsizetype tableOffset(CZlPlist& t, int revision) {
    plat::CMemFile f;
    t._ckWriteZilHead(&f, revision, 28);
    return qsizetype(f.GetLength());
}

// The fields of two tables are equal (colours as written at the revision).
void expectSameTable(const CZlPlist& a, const CZlPlist& b, bool withExSw) {
    EXPECT_EQ(a.m_vtOrg.x, b.m_vtOrg.x);
    EXPECT_EQ(a.m_vtOrg.y, b.m_vtOrg.y);
    EXPECT_EQ(a.m_dTitleH, b.m_dTitleH);
    EXPECT_EQ(a.m_dPitch, b.m_dPitch);
    EXPECT_EQ(a.m_wRows, b.m_wRows);
    EXPECT_EQ(a.m_wCols, b.m_wCols);
    EXPECT_EQ(a.m_byPlace, b.m_byPlace);
    EXPECT_EQ(a.m_byTitleBottom, b.m_byTitleBottom);
    EXPECT_EQ(a.m_byDisp, b.m_byDisp);
    if (withExSw) EXPECT_EQ(a.m_byExSw, b.m_byExSw);
    EXPECT_EQ(a.m_byValPen, b.m_byValPen);
    EXPECT_EQ(a.m_byFrameLType, b.m_byFrameLType);
    EXPECT_EQ(a.m_byRulePen, b.m_byRulePen);
    EXPECT_EQ(a.m_byRuleLType, b.m_byRuleLType);
    EXPECT_EQ(a.m_byBoundPen, b.m_byBoundPen);
    EXPECT_EQ(a.m_byBoundLType, b.m_byBoundLType);
    EXPECT_EQ(a.m_cols, b.m_cols);
    EXPECT_EQ(a.m_str, b.m_str);
    EXPECT_EQ(a.m_fontTitle.m_dHeight, b.m_fontTitle.m_dHeight);
    EXPECT_EQ(a.m_fontValue.m_dCharPitch, b.m_fontValue.m_dCharPitch);
}

// The drawing written whole as the document's archive writes it, and read back into back.
QByteArray savedDrawing(CZlBase& db) {
    plat::CMemFile f(1 << 16);
    {
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
    }
    return tvtest::bytesOf(f);
}

int reopenedDrawing(CZlBase& back, const QByteArray& bytes) {
    plat::CMemFile f(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
    plat::CArchive ar(&f, plat::CArchive::load);
    return back.ckRead(ar, 1, 3, 1);
}

CZlPlist* sample() {
    CZlPlist* t = plisttest::table3x4({12.5, -7.25});
    t->m_byTitleBottom = 1;
    t->m_byExSw = 1;
    t->m_byPlace = 6;
    t->m_byDisp = 0x1B;
    t->ckGetCol(0)->m_byValueAlign = 3;
    t->ckGetCol(2)->m_byTitleAlign = 2;
    t->m_mcVal.setRgb(0x204060, 0, 0);
    return t;
}

} // namespace

// Round trips of the 64-byte form at revisions 20 and 14 and of the 56-byte form at 13, with
// the record flag byte 28 without a text and 60 with one.
TEST(PlistRecords, RoundTrips) {
    for (int rev : {20, 14, 13, 4})
        for (bool text : {true, false}) {
            SCOPED_TRACE("revision " + std::to_string(rev) + (text ? " with text" : " without text"));
            Owned t(sample());
            if (!text) t->m_str.clear();
            const QByteArray rec = tvtest::recordOf(*t, rev);
            const qsizetype at = tableOffset(*t, rev);
            EXPECT_EQ(BYTE(rec[at - 1]) & 0xFC, text ? 60 : 28);
            Owned back(new CZlPlist());
            tvtest::MemIn in(rec);
            ASSERT_EQ(back->ckReadZil(&in.f, rev), 1);
            EXPECT_EQ(in.f.GetPosition(), in.f.GetLength());
            expectSameTable(*t, *back, rev >= 14);
            if (rev >= 14) {
                EXPECT_EQ(back->m_mcVal, t->m_mcVal);
                EXPECT_EQ(rec.mid(at + 64, 10).size(), 10);
                // The colour's direct value is stored at offset 44 of the record.
                EXPECT_EQ(plat::getLE32(reinterpret_cast<const BYTE*>(rec.constData()) + at + 44), t->m_mcVal.m_dwRgb);
            } else {
                // Palette colours only, no extended switch; zero bytes in the gaps.
                EXPECT_EQ(back->m_mcVal.m_dwRgb, 0u);
                EXPECT_EQ(back->m_mcRule, MCOLOR(4));
                EXPECT_EQ(back->m_byExSw, 0);
                for (int z : {39, 43, 47, 51, 52, 53, 54, 55})
                    EXPECT_EQ(rec[at + z], 0) << z;
                EXPECT_EQ(BYTE(rec[at + 44]), t->m_byRulePen);
                EXPECT_EQ(BYTE(rec[at + 46]), t->m_byRuleLType);
                EXPECT_EQ(BYTE(rec[at + 50]), t->m_byBoundLType);
                // The columns follow right after the 56 bytes.
                EXPECT_EQ(plat::getLEDouble(reinterpret_cast<const BYTE*>(rec.constData()) + at + 56), 12.0);
            }
        }
}

// Every prefix of a record fails, a column count larger than the record holds fails before
// anything is allocated, and a failed read leaves the table's fields as they were.
TEST(PlistRecords, ShortRecordsFail) {
    for (int rev : {20, 13}) {
        SCOPED_TRACE(rev);
        Owned t(sample());
        const QByteArray rec = tvtest::recordOf(*t, rev);
        for (qsizetype n = 0; n < rec.size(); ++n) {
            Owned cut(plisttest::table(2, cols({1}), QStringLiteral("keep")));
            tvtest::MemIn part(rec.left(n));
            ASSERT_EQ(cut->ckReadZil(&part.f, rev), 0) << n;
            EXPECT_EQ(cut->m_str, QStringLiteral("keep"));
            EXPECT_EQ(cut->ckGetColCn(), 1);
            EXPECT_EQ(cut->m_wRows, 2);
        }
        const qsizetype at = tableOffset(*t, rev);
        for (uint16_t count : {100, 0xFFFF}) {
            QByteArray big = rec;
            big[at + 34] = char(count & 0xFF);
            big[at + 35] = char(count >> 8);
            Owned back(new CZlPlist());
            tvtest::MemIn in(big);
            EXPECT_EQ(back->ckReadZil(&in.f, rev), 0) << count;
        }
    }
}

// Sizes that are not finite are read as 0, huge ones held at the largest size; an origin that
// is not a number fails the record.
TEST(PlistRecords, UnmeasurableValues) {
    Owned t(sample());
    t->m_dTitleH = std::numeric_limits<double>::quiet_NaN();
    t->ckGetCol(1)->m_dWidth = std::numeric_limits<double>::infinity();
    t->ckGetCol(2)->m_dWidth = -1e300;
    Owned back(new CZlPlist());
    tvtest::MemIn in(tvtest::recordOf(*t, 20));
    ASSERT_EQ(back->ckReadZil(&in.f, 20), 1);
    EXPECT_EQ(back->m_dTitleH, 0.0);
    EXPECT_EQ(back->ckGetCol(1)->m_dWidth, 0.0);
    EXPECT_EQ(back->ckGetCol(2)->m_dWidth, -_CZlFont::kMaxSize);
    t->m_vtOrg.x = std::numeric_limits<double>::quiet_NaN();
    tvtest::MemIn bad(tvtest::recordOf(*t, 20));
    EXPECT_EQ(back->ckReadZil(&bad.f, 20), 0);
}

// The oldest layout's body: round trip, the direction made of unit length and given to the
// value font, the counts checked against each other and the bytes left.
TEST(PlistRecords, OldestLayoutBody) {
    struct Case {
        tagDVT2D dir;
        tagDVT2D want;
    } cases[] = {{{0.6, 0.8}, {0.6, 0.8}}, {{3.0, 4.0}, {0.6, 0.8}}, {{0.0, 0.0}, {1.0, 0.0}},
                 {{0.9999995, 0.0}, {0.9999995, 0.0}}, {{0.0, -2.0}, {0.0, -1.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dir.x) + "," + std::to_string(c.dir.y));
        Owned t(sample());
        t->m_fontTitle.m_vtDir = c.dir;
        t->m_fontValue.m_vtDir = {1, 0};
        t->m_fontTitle.m_iFont = 2;
        t->m_fontTitle._ckSetBoldTextOn();
        plat::CMemFile f;
        t->_ckWriteOldBody(&f);
        const QByteArray body = tvtest::bytesOf(f);
        Owned back(new CZlPlist());
        tvtest::MemIn in(body);
        ASSERT_EQ(back->_ckReadOldBody(&in.f), 1);
        EXPECT_EQ(in.f.GetPosition(), in.f.GetLength());
        expectSameTable(*t, *back, true);
        EXPECT_NEAR(back->m_fontTitle.m_vtDir.x, c.want.x, 1e-15);
        EXPECT_NEAR(back->m_fontTitle.m_vtDir.y, c.want.y, 1e-15);
        EXPECT_EQ(back->m_fontValue.m_vtDir.x, back->m_fontTitle.m_vtDir.x);
        EXPECT_EQ(back->m_fontValue.m_vtDir.y, back->m_fontTitle.m_vtDir.y);
        EXPECT_EQ(back->m_fontTitle.m_iFont, 2);
        EXPECT_EQ(back->m_fontTitle.ckIsBoldText(), 1);
        EXPECT_EQ(back->ckGetCol(0)->m_byValueAlign, 3);
        EXPECT_EQ(back->m_mcRule, MCOLOR(4));
        // Counts: 2 points, columns + 16 doubles, columns + 6 words.
        const auto* b = reinterpret_cast<const BYTE*>(body.constData());
        EXPECT_EQ(plat::getLE16(b), 2);
        EXPECT_EQ(plat::getLE16(b + 34), 3 + 16);
        EXPECT_EQ(plat::getLE16(b + 36 + 8 * 19), 3 + 6);
        for (qsizetype n = 0; n < body.size(); n += 3) {
            Owned cut(new CZlPlist());
            tvtest::MemIn part(body.left(n));
            EXPECT_EQ(cut->_ckReadOldBody(&part.f), 0) << n;
        }
        // A double count the file cannot hold, and one that disagrees with the column count.
        for (uint16_t count : {uint16_t(0xFFFF), uint16_t(3 + 17), uint16_t(15)}) {
            QByteArray bad = body;
            bad[34] = char(count & 0xFF);
            bad[35] = char(count >> 8);
            Owned back2(new CZlPlist());
            tvtest::MemIn in2(bad);
            EXPECT_EQ(back2->_ckReadOldBody(&in2.f), 0) << count;
        }
    }
    // The whole oldest-layout record: the length (discarded), the entity part, the body.
    Owned t(sample());
    plat::CMemFile whole;
    t->ckWrite(&whole);
    const QByteArray rec = tvtest::Bytes().u16(0).raw(tvtest::bytesOf(whole));
    Owned back3(new CZlPlist());
    tvtest::MemIn in3(rec);
    ASSERT_EQ(back3->ckRead(&in3.f), 1);
    plat::CMemFile again;
    back3->ckWrite(&again);
    EXPECT_EQ(tvtest::bytesOf(again), tvtest::bytesOf(whole));
    tvtest::MemIn cut(rec.left(rec.size() - 1));
    Owned back4(new CZlPlist());
    EXPECT_EQ(back4->ckRead(&cut.f), 0);
}

// The undo form keeps everything but the origin; a short form changes nothing.
TEST(PlistRecords, UndoForm) {
    Owned t(sample());
    plat::CMemFile f;
    ASSERT_EQ(t->_ckWriteUndo(&f), 1);
    const QByteArray form = tvtest::bytesOf(f);
    Owned back(plisttest::table(2, cols({1}), QStringLiteral("other"), {100, 200}));
    tvtest::MemIn in(form);
    ASSERT_EQ(back->_ckReadUndo(&in.f), 1);
    EXPECT_EQ(in.f.GetPosition(), in.f.GetLength());
    EXPECT_EQ(back->m_vtOrg.x, 100.0);
    back->m_vtOrg = t->m_vtOrg;
    expectSameTable(*t, *back, true);
    EXPECT_EQ(back->m_mcVal, t->m_mcVal);
    EXPECT_EQ(back->m_mcColor2, t->m_mcColor2);
    for (qsizetype n = 0; n < form.size(); n += 5) {
        Owned keep(plisttest::table(2, cols({1}), QStringLiteral("other"), {100, 200}));
        tvtest::MemIn part(form.left(n));
        EXPECT_EQ(keep->_ckReadUndo(&part.f), 0) << n;
        EXPECT_EQ(keep->m_str, QStringLiteral("other"));
        EXPECT_EQ(keep->ckGetColCn(), 1);
        EXPECT_EQ(keep->m_dTitleH, 8.0);
    }
}

// A drawing holding a parts list saved for every older revision reopens with the table in the
// form that revision keeps (the 56-byte form below 14, the oldest layout below 4), wherever
// the table stands; old-version files have no parts-list code, so its old-version writer
// writes nothing and its reader reads nothing.
TEST(PlistRecords, SavedForEveryOlderRevisionReopens) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (int rev = 1; rev <= 20; ++rev) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " revision " << rev);
            CZlBase db(1);
            CZlEntGrp* root = db.thisEntGrpRoot();
            CZlPlist* t = sample();
            t->m_vtOrg = {12.5 * s, -7.25 * s};
            root->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {4 * s, 3 * s}), 1, 0, nullptr);
            root->ckInc(t, 1, 0, nullptr);
            db.m_iRevTarget = rev;
            const QByteArray before = tvtest::recordOf(*t, 20);
            const QByteArray file = savedDrawing(db);
            EXPECT_EQ(tvtest::recordOf(*t, 20), before) << "the drawing is left as it was";
            CZlBase back(1);
            ASSERT_EQ(reopenedDrawing(back, file), 1);
            CZlEntGrp* br = back.thisEntGrpRoot();
            ASSERT_EQ(br->ckGetEntCn(), 2);
            EXPECT_EQ(br->ckGetEntAt(0)->ckType(), 1);
            auto* got = CZlPlist::s_ckAsPlist(br->ckGetEntAt(1));
            ASSERT_NE(got, nullptr);
            expectSameTable(*t, *got, rev >= 14 || rev <= 3);
            if (rev >= 14) EXPECT_EQ(got->m_mcVal, t->m_mcVal);
        }
    }
    Owned t(sample());
    plat::CMemFile out;
    t->ckWriteOldV(&out, nullptr);
    EXPECT_EQ(out.GetLength(), 0u);
    const QByteArray image = tvtest::recordOf(*t, 20);
    tvtest::MemIn in(QByteArray(8, '\x01'));
    EXPECT_EQ(t->ckReadOldV(&in.f, nullptr), 1);
    EXPECT_EQ(in.f.GetPosition(), 0u);
    EXPECT_EQ(tvtest::recordOf(*t, 20), image);
}
