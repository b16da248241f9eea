// Records of the text entities and their font record: round trips at the current and older
// revisions (code page 932 with the special codes below 20), the three font record forms
// built from the layout, and damaged records.

#include "tests/db/file_records_support.h"
#include "tests/db/text_entity_support.h"

#include "db/core/prop.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace texttest;
using tvtest::Bytes;

namespace {

// Texts of both kinds in Japanese and Latin, with layout controls and line breaks, every
// style flag and every placement code, stroke and TrueType font indexes.
std::vector<std::unique_ptr<CZlAText, CKObjZilDel>> sampleTexts() {
    const QString texts[] = {
        QStringLiteral("図面 タイトル"),
        QStringLiteral("Drawing A-1"),
        QStringLiteral("φ10\uE0821\uE0852\uE086 H7"),
        QStringLiteral("一行目\uE084二行目"),
        QStringLiteral("ｶﾅ and ＡＢＣ"),
        QStringLiteral("R\uE08A5\uE08C"),
        QStringLiteral("寸法　１２３"),
        QStringLiteral("x"),
        QStringLiteral(""),
    };
    std::vector<std::unique_ptr<CZlAText, CKObjZilDel>> out;
    for (int i = 0; i < 9; ++i) {
        std::unique_ptr<CZlAText, CKObjZilDel> t(i % 2 ? new CZlSyText() : new CZlAText());
        t->m_vtRef = {1.5 * i - 3, -2.25 * i};
        t->m_font = strokeFont(2.5 + i, 2 + i, 0.5 * i, 1.0 + i, i + 1);
        t->m_font.m_vtDir = {std::cos(0.3 * i), std::sin(0.3 * i)};
        t->m_font.m_dSlant = 1.2 + 0.01 * i;
        t->m_font.m_dRefOffY = 0.75 * i;
        t->m_font.m_dRefOffX = -0.5 * i;
        t->m_font.m_byFlags = BYTE(1 << (i % 5));
        t->m_font.m_byUnderline = BYTE(i % 2);
        t->m_font.m_iFont = i % 3; // stroke, then the two TrueType faces of a new drawing
        t->m_str = texts[i];
        t->m_wLayer = WORD(1 + i);
        t->m_mcColor1.setIndex(1 + i);
        t->m_byPen1 = BYTE(1 + i % 8);
        out.push_back(std::move(t));
    }
    return out;
}

void expectSameText(CZlAText& got, CZlAText& want, int revision) {
    SCOPED_TRACE(revision);
    EXPECT_EQ(got.ckType(), want.ckType());
    // The coded form of older revisions gives line breaks back as CR LF.
    QString text = want.m_str;
    if (revision < 20) text.replace(QChar(0xE084), QStringLiteral("\r\n"));
    EXPECT_EQ(got.m_str, text);
    EXPECT_EQ(got.m_vtRef.x, want.m_vtRef.x);
    EXPECT_EQ(got.m_vtRef.y, want.m_vtRef.y);
    EXPECT_EQ(got.m_font, want.m_font);
    EXPECT_EQ(got.m_wLayer, want.m_wLayer);
    EXPECT_EQ(got.m_byPen1, want.m_byPen1);
}

QByteArray textRecord(CZlAText& t, int revision) {
    return tvtest::recordOf(t, revision);
}

TEST(TextRecords, EveryTextComesBackAtEveryRevision) {
    for (int rev = 4; rev <= 20; ++rev) {
        for (auto& t : sampleTexts()) {
            // Clip ratios exist from revision 15; font indexes above 255 from 17.
            if (rev < 15) t->m_font.m_dClipRatio = 1.0;
            else t->m_font.m_dClipRatio = 1.5;
            if (rev >= 17) t->m_font.m_iFont = 300 + t->m_font.m_iFont;
            const QByteArray rec = textRecord(*t, rev);
            tvtest::MemIn in(rec);
            std::unique_ptr<CZlEnt, CKObjZilDel> back(CZlEnt::ckCreate(t->ckType(), nullptr));
            ASSERT_TRUE(back);
            ASSERT_EQ(back->ckReadZil(&in.f, rev), 1) << rev;
            EXPECT_EQ(in.f.GetPosition(), uint64_t(rec.size())) << "the whole record is read";
            t->m_font.m_byOldFont = BYTE(t->m_font.m_iFont & 0xFF);
            expectSameText(static_cast<CZlAText&>(*back), *t, rev);
        }
    }
}

// Below revision 20 the text is one coded Shift-JIS string: the special controls become
// two-byte codes, and no UTF-16 unit reaches the file.
TEST(TextRecords, OldRevisionsStoreCodePage932WithSpecialCodes) {
    CZlAText t;
    t.m_font = strokeFont(3, 3);
    t.m_str = QStringLiteral("図\uE0821\uE0852\uE086");
    for (int rev : {13, 19}) {
        const QByteArray rec = textRecord(t, rev);
        EXPECT_TRUE(rec.contains(QByteArray("\x90\x7D", 2))) << rev; // 図
        EXPECT_TRUE(rec.contains('\x1C')) << "controls as code pairs";
        EXPECT_FALSE(rec.contains(QByteArray("\x82\xE0", 2))) << "no UTF-16 units of the controls";
    }
    EXPECT_TRUE(textRecord(t, 20).contains(QByteArray("\x82\xE0", 2))) << "UTF-16LE at 20";
}

// The font record forms built from the layout: 76 bytes below 15 (scale 1.0), 84 at 15 and
// 16 (scale stored, index from the short form), 88 from 17 (u32 index).
TEST(TextRecords, FontRecordFormsFromTheLayout) {
    struct Case {
        int rev;
        int size;
        double scale;
        int index;
    } cases[] = {{4, 76, 1.0, 0x34}, {14, 76, 1.0, 0x34}, {15, 84, 1.75, 0x34}, {16, 84, 1.75, 0x34},
                 {17, 88, 1.75, 0x1234}, {20, 88, 1.75, 0x1234}};
    for (const Case& c : cases) {
        Bytes b;
        b.f64(0.6).f64(0.8).f64(5).f64(4).f64(1.5).f64(0.5).f64(1.2).f64(0.25).f64(-0.25);
        b.u8(0x34).u8(9).u8(0x1F).u8(1);
        if (c.size >= 84) b.f64(1.75);
        if (c.size >= 88) b.u32(0x1234);
        ASSERT_EQ(b.bytes().size(), c.size);
        tvtest::MemIn in(b);
        _CZlFont f;
        ASSERT_EQ(f.ckReadZil(&in.f, c.rev), 1) << c.rev;
        EXPECT_EQ(f.m_vtDir.x, 0.6);
        EXPECT_EQ(f.m_vtDir.y, 0.8);
        EXPECT_EQ(f.m_dHeight, 5);
        EXPECT_EQ(f.m_dWidth, 4);
        EXPECT_EQ(f.m_dLinePitch, 1.5);
        EXPECT_EQ(f.m_dCharPitch, 0.5);
        EXPECT_EQ(f.m_dSlant, 1.2);
        EXPECT_EQ(f.m_dRefOffY, 0.25);
        EXPECT_EQ(f.m_dRefOffX, -0.25);
        EXPECT_EQ(f.m_byPlace, 9);
        EXPECT_EQ(f.m_byFlags, 0x1F);
        EXPECT_EQ(f.m_byUnderline, 1);
        EXPECT_EQ(f.m_dClipRatio, c.scale) << c.rev;
        EXPECT_EQ(f.m_iFont, c.index) << c.rev;
        // Written back for the same revision: the same bytes (the short form refreshed).
        plat::CMemFile out;
        f.ckWriteZil(&out, c.rev);
        QByteArray want = b;
        if (c.rev >= 17) want[72] = char(0x34);
        EXPECT_EQ(tvtest::bytesOf(out), want) << c.rev;
        // One byte short fails and leaves the record as it was.
        const _CZlFont before = f;
        tvtest::MemIn shortIn(b.bytes().left(c.size - 1));
        EXPECT_EQ(f.ckReadZil(&shortIn.f, c.rev), 0);
        EXPECT_EQ(f, before);
    }
}

TEST(TextRecords, PlacementOutOfRangeReadsAsOne) {
    for (int code : {0, 10, 12, 255, 1, 9}) {
        CZlAText t;
        t.m_font = strokeFont(3, 3);
        t.m_str = QStringLiteral("A");
        QByteArray rec = textRecord(t, 20);
        // The placement byte: after the header and the point, offset 73 of the font record.
        const qsizetype font = rec.size() - 88 - 4 - 2;
        ASSERT_EQ(rec[font + 73], char(1));
        rec[font + 73] = char(code);
        tvtest::MemIn in(rec);
        CZlAText back;
        ASSERT_EQ(back.ckReadZil(&in.f, 20), 1);
        EXPECT_EQ(back.m_font.m_byPlace, code >= 1 && code <= 9 ? code : 1) << code;
    }
}

// Every truncation of a text record fails; so do sizes that are not finite.
TEST(TextRecords, DamagedRecordsFail) {
    for (int rev : {4, 13, 16, 19, 20}) {
        CZlAText t;
        t.m_font = strokeFont(3, 3);
        t.m_str = QStringLiteral("図面A");
        t.m_pProp = std::make_unique<CZlProp>();
        const QByteArray rec = textRecord(t, rev);
        for (qsizetype n = 0; n < rec.size(); ++n) {
            tvtest::MemIn in(rec.left(n));
            CZlAText back;
            back.m_str = QStringLiteral("keep");
            EXPECT_EQ(back.ckReadZil(&in.f, rev), 0) << rev << " cut at " << n;
            EXPECT_EQ(back.m_str, QStringLiteral("keep")) << rev << " cut at " << n;
        }
    }
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double v : bad) {
        for (int field : {0, 2, 6}) { // the point x, the font's height, its slant
            CZlAText t;
            t.m_font = strokeFont(3, 3);
            t.m_str = QStringLiteral("A");
            QByteArray rec = textRecord(t, 20);
            const qsizetype font = rec.size() - 88 - 4 - 2;
            const qsizetype at = field == 0 ? font - 16 : font + 8 * field;
            Bytes b;
            b.f64(v);
            rec.replace(at, 8, b.bytes());
            tvtest::MemIn in(rec);
            CZlAText back;
            EXPECT_EQ(back.ckReadZil(&in.f, 20), 0) << field;
        }
    }
}

// A short record inside a framed group is never added; type 11 is read as the second kind.
TEST(TextRecords, GroupReaderSkipsNothingAndAddsNoBrokenText) {
    CZlBase db{1};
    CZlEntGrp* grp = db.thisEntGrp();
    CZlAText t;
    t.m_font = strokeFont(3, 3);
    t.m_str = QStringLiteral("記号");
    t.m_wLayer = 1;
    const QByteArray rec = textRecord(t, 19);
    {
        Bytes file;
        file.frame(11, rec);
        tvtest::MemIn in(file);
        int left = -1;
        ASSERT_EQ(grp->ckReadZilRecords(&in.f, 19, CZlEntGrp::ZIL_FILE, left), 1);
        ASSERT_EQ(grp->ckGetEntCn(), 1);
        EXPECT_EQ(grp->ckGetEntAt(0)->ckType(), 54);
        EXPECT_EQ(static_cast<CZlAText*>(grp->ckGetEntAt(0))->m_str, t.m_str);
    }
    {
        Bytes file;
        file.frame(10, rec.left(rec.size() - 3));
        tvtest::MemIn in(file);
        int left = -1;
        EXPECT_EQ(grp->ckReadZilRecords(&in.f, 19, CZlEntGrp::ZIL_FILE, left), 0);
        EXPECT_EQ(grp->ckGetEntCn(), 1) << "the short text is not added";
    }
}

// A drawing of texts saved and opened whole at the current revision; the same texts written
// and read as framed records at revisions 13 and 19.
TEST(TextRecords, DrawingsWithTextsSaveAndOpen) {
    _CKMVar::_ckInitConsts();
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CZlBase db{1};
    auto texts = sampleTexts();
    for (auto& t : texts) {
        std::unique_ptr<CZlAText, CKObjZilDel> copy(static_cast<CZlAText*>(t->ckDup(nullptr)));
        db.thisEntGrp()->ckInc(copy.release(), 1, 0, nullptr);
    }
    plat::CMemFile f(1 << 16);
    {
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
    }
    const QByteArray saved = tvtest::bytesOf(f);
    CZlBase back{1};
    {
        tvtest::MemIn in(saved);
        plat::CArchive ar(&in.f, plat::CArchive::load);
        ASSERT_EQ(back.ckRead(ar, 1, 3, 1), 1);
    }
    // Opening a drawing drops the texts of the second kind.
    int k = 0;
    for (auto& t : texts) {
        t->m_font.m_byOldFont = BYTE(t->m_font.m_iFont);
        if (t->ckType() != 10) continue;
        ASSERT_LT(k, back.thisEntGrp()->ckGetEntCn());
        auto* got = static_cast<CZlAText*>(back.thisEntGrp()->ckGetEntAt(k++));
        expectSameText(*got, *t, 20);
        EXPECT_EQ(got->coIsValid(), 1) << "opened texts have their region";
    }
    EXPECT_EQ(back.thisEntGrp()->ckGetEntCn(), k);

    for (int rev : {13, 19}) {
        CZlBase older{1};
        tvtest::MemIn in(tvtest::framedRecordsOf(*db.thisEntGrp(), rev));
        int left = -1;
        ASSERT_EQ(older.thisEntGrp()->ckReadZilRecords(&in.f, rev, CZlEntGrp::ZIL_FILE, left), 1) << rev;
        ASSERT_EQ(older.thisEntGrp()->ckGetEntCn(), int(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            expectSameText(*static_cast<CZlAText*>(older.thisEntGrp()->ckGetEntAt(int(i))), *texts[i], rev);
    }
    CKUi::_ckResetStatics();
}

} // namespace
