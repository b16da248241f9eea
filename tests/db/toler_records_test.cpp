// File records of the tolerance and datum data: round trips at old and current revisions,
// the layouts without comment attributes and with one-byte colours, truncated and hostile
// records.

#include "tests/db/toler_support.h"

#include "db/core/str_field.h"
#include "db/draw/mcolor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace toltest;
using tvtest::Bytes;

namespace {

constexpr int kRevisions[] = {13, 14, 20};

// A frame of three rows: datums with a common datum and a fixed width, a two-line row, and a
// row whose second value is set without its flag.
_CTvTolerD sampleFrame() {
    _CTvTolerD d;
    d.m_font = font(3.5);
    d.m_fontCmt = font(2.5, 0.3, 0.7, 3);
    d.m_strCmt1 = QStringLiteral("2X");
    d.m_strCmt2 = QStringLiteral("CZ");
    d.m_mcFrame.setIndex(3);
    d.m_byFramePen = 2;
    d.m_dRowH = 7.0;
    d.m_dMargin = 2.0;
    d.m_mcCmt.setIndex(5);
    d.m_byCmtPen = 4;
    d.m_bySymCode = 10;
    d.m_bySyCirc = 2;
    d.m_byForm = 1;
    d.m_dValWidth = -20.0;
    d.m_strVal = QStringLiteral("0.05");
    d.m_dtm.Add(datum(QStringLiteral("A"), 1, QStringLiteral("B"), 2, -12.5));
    d.m_dtm.Add(datum(QStringLiteral("C")));
    d._coAdd(row(7, QStringLiteral("0.1"), {"D"}, QStringLiteral("0.2")));
    _CMbTolerD* third = row(1, QStringLiteral("0.3"));
    third->m_strVal2 = QStringLiteral("not stored");
    d._coAdd(third);
    return d;
}

} // namespace

// Every record reads back what it wrote at each revision; the comparison covers fonts,
// colours, sizes and the width caches that _ckIsSameD leaves out.
TEST(TolerRecords, FrameDataRoundTripsAtEachRevision) {
    for (int rev : kRevisions) {
        SCOPED_TRACE(rev);
        _CTvTolerD src = sampleFrame();
        _CTvTolerD back;
        back._coAdd(row(3, QStringLiteral("old rows are replaced")));
        back.m_strVal2 = QStringLiteral("held before");
        ASSERT_EQ(readBack(back, written(src, rev), rev), 1);
        // The third row's second value is not stored: it reads back empty over the old one.
        EXPECT_TRUE(back.rowMbTolerD(2)->m_strVal2.isEmpty());
        EXPECT_TRUE(back.m_strVal2.isEmpty());
        EXPECT_EQ(back._ckIsSameD(src), 1);
        EXPECT_EQ(back.coGetRowCn(), 3);
        EXPECT_EQ(back.m_dValWidth, -20.0);
        const _CMrDatum& a = back.m_dtm.GetAt(0);
        ASSERT_NE(a.thisDatumCom(), nullptr);
        EXPECT_EQ(a.thisDatumCom()->m_str, QStringLiteral("B"));
        EXPECT_EQ(a.thisDatumCom()->m_byForm, 2);
        EXPECT_EQ(a.m_dWidth, -12.5);
        EXPECT_EQ(back.m_dtm.GetAt(1).thisDatumCom(), nullptr);
        EXPECT_EQ(back.m_font, src.m_font);
        EXPECT_EQ(back.m_fontCmt, src.m_fontCmt);
        EXPECT_EQ(back.m_mcFrame, src.m_mcFrame);
        EXPECT_EQ(back.m_mcCmt, src.m_mcCmt);
        EXPECT_EQ(back.m_byFramePen, 2);
        EXPECT_EQ(back.m_byCmtPen, 4);
        EXPECT_EQ(back.m_dRowH, 7.0);
        EXPECT_EQ(back.m_dMargin, 2.0);
        EXPECT_EQ(back.rowMbTolerD(1)->m_strVal2, QStringLiteral("0.2"));
    }
}

TEST(TolerRecords, LeaderDatumAndLabelDataRoundTrip) {
    for (int rev : kRevisions) {
        SCOPED_TRACE(rev);
        _CTvDatum src;
        src.m_mcBox.setIndex(6);
        src.m_byBoxPen = 3;
        src.m_dBoxSize = 7.0;
        src.m_dBoxMargin = 1.5;
        src.m_font = font(3.0);
        src.m_strLabel = QStringLiteral("A");
        src.m_byTermKind = 3;
        src.m_byStyle = 1;
        src.m_dLink = 4.0;
        src.m_dTermSize = 3.0;
        const tagDVT2D pts[] = {{0, 0}, {10, 5}, {20, 5}};
        src.m_pts.ckSetData(3, pts);
        src.coSetHLine(1, {-5, 0}, {0, 1});
        src.m_mcH.setIndex(4);
        src.m_byHPen = 2;
        src.m_dHGap = 1.0;
        src.m_dHOver = 2.0;
        _CTvDatum back;
        ASSERT_EQ(readBack(back, written(src, rev), rev), 1);
        EXPECT_EQ(back.m_strLabel, QStringLiteral("A"));
        EXPECT_EQ(back.m_mcBox, src.m_mcBox);
        EXPECT_EQ(back.m_dBoxSize, 7.0);
        EXPECT_EQ(back.m_font, src.m_font);
        EXPECT_EQ(back.m_byFlags, src.m_byFlags);
        EXPECT_EQ(back.m_pts.ckGetCn(), 3);
        EXPECT_EQ(back.m_pts.GetAt(2).x, 20.0);
        EXPECT_EQ(back.m_vtHBase.x, -5.0);
        EXPECT_EQ(back.m_vtHDir.y, 1.0);
        EXPECT_EQ(back.m_mcH, src.m_mcH);
        EXPECT_EQ(back.m_dHOver, 2.0);

        // Without the extension line its fields are not stored.
        src.coSetHLine(0);
        EXPECT_EQ(written(static_cast<const _CTvTolerL&>(src), rev).size(),
                  4 + 16 + 4 + 3 * 16);
    }
}

// Layout version 0 has no comment attributes: the comment font is the tolerance font, the
// comment colour index 1 without a direct colour, the comment pen 1.
TEST(TolerRecords, AttributeLayoutVersion0TakesTheToleranceFont) {
    for (int rev : kRevisions) {
        SCOPED_TRACE(rev);
        _CZlFont f = font(3.5);
        f.m_iFont = 2;
        plat::CMemFile fb;
        f.ckWriteZil(&fb, rev);
        plat::CMemFile tail;
        muWriteStr(&tail, QStringLiteral("top"), rev, 0);
        muWriteStr(&tail, QString(), rev, 0);
        MCOLOR frame(4);
        ohWriteColor(&tail, frame, rev);
        Bytes b;
        b.u32(0).raw(tvtest::bytesOf(fb)).raw(tvtest::bytesOf(tail)).u8(2).f64(7.0).f64(2.0);
        _CMaTolerD a;
        a.m_mcCmt.setRgb(0x123456, 0, 1);
        ASSERT_EQ(readBack(a, b, rev), 1);
        EXPECT_EQ(a.m_fontCmt, a.m_font);
        EXPECT_EQ(a.m_mcCmt.m_wIndex, 1);
        EXPECT_EQ(a.m_mcCmt.m_dwRgb, 0u);
        EXPECT_EQ(a.m_byCmtPen, 1);
        EXPECT_EQ(a.m_strCmt1, QStringLiteral("top"));
        EXPECT_EQ(a.m_mcFrame.m_wIndex, 4);
        EXPECT_EQ(a.m_dRowH, 7.0);
        EXPECT_EQ(a.m_dMargin, 2.0);
    }
}

// Before revision 14 a colour is one byte of the older numbering: 1-8 stay, 9-16 are the
// extended basic colours 256-263, 17 and above the palette from 9.
TEST(TolerRecords, OneByteColoursMapToPaletteIndexes) {
    struct Case {
        int code;
        int index;
    } cases[] = {{1, 1}, {8, 8}, {9, 256}, {16, 263}, {17, 9}, {100, 92}, {255, 247}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        _CTvDatumD d;
        Bytes b;
        plat::CMemFile fb;
        font(3.0).ckWriteZil(&fb, 13);
        plat::CMemFile label;
        muWriteStr(&label, QStringLiteral("A"), 13, 0);
        b.u8(c.code).u8(1).f64(7).f64(1).raw(tvtest::bytesOf(fb)).raw(tvtest::bytesOf(label));
        ASSERT_EQ(readBack(d, b, 13), 1);
        EXPECT_EQ(d.m_mcBox.m_wIndex, c.index);
        // Written back at the old revision a basic colour keeps its code.
        if (c.code <= 16) {
            EXPECT_EQ(uint8_t(written(d, 13).at(0)), c.code);
        }
    }
}

// Every proper prefix of a record fails cleanly (0), the whole record reads.
TEST(TolerRecords, EveryPrefixFails) {
    for (int rev : kRevisions) {
        SCOPED_TRACE(rev);
        _CTvTolerD small;
        small.m_font = font(3.5);
        small.m_strVal = QStringLiteral("0.1");
        small.m_dtm.Add(datum(QStringLiteral("A"), 1, QStringLiteral("B")));
        small._coAdd(row(2, QStringLiteral("0.2"), {}, QStringLiteral("0.3")));
        const QByteArray whole = written(small, rev);
        for (int n = 0; n < whole.size(); ++n) {
            _CTvTolerD d;
            ASSERT_EQ(readBack(d, whole.left(n), rev), 0) << "prefix " << n;
        }
        _CTvTolerD d;
        EXPECT_EQ(readBack(d, whole, rev), 1);

        _CTvDatum datumData;
        datumData.m_strLabel = QStringLiteral("A");
        const tagDVT2D p[2] = {{0, 0}, {1, 1}};
        datumData.m_pts.ckSetData(2, p);
        datumData.coSetHLine(1, {0, 0}, {1, 0});
        const QByteArray dw = written(datumData, rev);
        for (int n = 0; n < dw.size(); ++n) {
            _CTvDatum back;
            ASSERT_EQ(readBack(back, dw.left(n), rev), 0) << "datum prefix " << n;
        }
    }
}

// A row whose datum count is negative fails; so does a count the record cannot hold, before
// anything is allocated for it.
TEST(TolerRecords, BadDatumCountsFail) {
    for (uint32_t count : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 1000u}) {
        SCOPED_TRACE(count);
        Bytes b;
        b.u8(1).u8(0).u8(0).u8(0).u32(0).f64(0).u32(0).u32(count);
        for (int i = 0; i < 20; ++i)
            b.u8(0);
        _CMbTolerD r;
        EXPECT_EQ(readBack(r, b, 20), 0);
        EXPECT_LT(r.m_dtm.m_ar.capacity(), 100u);
    }
}

// A chain of a million rows, each with its next flag set, fails without a recursion per row
// or an allocation beyond the bound; a long chain below the bound reads, copies, compares and
// is destroyed without recursion.
TEST(TolerRecords, HostileRowChainsAreBounded) {
    auto chain = [](int rows, bool lastNext) {
        Bytes b;
        for (int i = 0; i < rows; ++i)
            b.u8(1).u8(0).u8(0).u8(0).u32(0).f64(0).u32(0).u32(0).u32(i + 1 < rows || lastNext ? 1 : 0);
        return QByteArray(b);
    };
    {
        _CMbTolerD r;
        EXPECT_EQ(readBack(r, chain(1000000, true), 20), 0);
    }
    const int n = _CMbTolerD::kMaxRows;
    _CMbTolerD r;
    ASSERT_EQ(readBack(r, chain(n, false), 20), 1);
    EXPECT_EQ(r.coGetRowCn(), n);
    _CMbTolerD copy(r);
    EXPECT_EQ(copy.ckIsSameMbD(r), 1);
    EXPECT_EQ(copy.indexLn2Row(n + 5), n - 1);
    _CMbTolerD over;
    EXPECT_EQ(readBack(over, chain(n + 1, false), 20), 0);
}

// Random frames at several size scales read back the same at each revision.
TEST(TolerRecords, RandomFramesRoundTrip) {
    std::mt19937 rng(63);
    std::uniform_int_distribution<int> small(0, 3), code(0, 15);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 20; ++k) {
            _CTvTolerD d;
            d.m_font = font(3.5 * scale);
            d.m_dRowH = 7.0 * scale;
            d.m_dMargin = 2.0 * scale;
            const int rows = 1 + small(rng);
            for (int i = 0; i < rows; ++i) {
                _CMbTolerD* r = i == 0 ? &d : new _CMbTolerD();
                r->m_bySymCode = BYTE(code(rng));
                r->m_bySyCirc = BYTE(small(rng));
                r->m_byForm = BYTE(code(rng) % 7);
                r->m_strVal = QString::number(scale * (k + 1));
                if (small(rng) == 0) {
                    r->coSetDblVal(1);
                    r->m_strVal2 = QString::number(-scale);
                }
                r->m_dValWidth = small(rng) == 0 ? -scale * 9 : 0.0;
                for (int j = small(rng); j > 0; --j)
                    r->m_dtm.Add(datum(QString(QChar(u'A' + j)), BYTE(j), j == 2 ? QStringLiteral("Z") : QString(),
                                       0, small(rng) == 1 ? -scale : 0.0));
                if (i > 0) d._coAdd(r);
            }
            for (int rev : kRevisions) {
                _CTvTolerD back;
                ASSERT_EQ(readBack(back, written(d, rev), rev), 1);
                EXPECT_EQ(back._ckIsSameD(d), 1);
                EXPECT_EQ(back.m_dRowH, d.m_dRowH);
                for (int i = 0; i < rows; ++i)
                    EXPECT_EQ(back.rowMbTolerD(i)->m_dValWidth, d.rowMbTolerD(i)->m_dValWidth);
                // The data-only form keeps comments and rows.
                plat::CMemFile f;
                d._ckWriteD(&f, rev);
                _CTvTolerD onlyD;
                tvtest::MemIn in(tvtest::bytesOf(f));
                ASSERT_EQ(onlyD._ckReadD(&in.f, rev), 1);
                EXPECT_EQ(onlyD._ckIsSameD(d), 1);
            }
        }
    }
}
