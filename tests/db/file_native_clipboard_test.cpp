// The clipboard block: its layout for an empty selection, pasting (exactly the added entities
// selected, none masked, twice adds twice, fonts by face name), and damaged blocks (truncated
// at every length, huge counts, bad revisions) failing cleanly with what was read selected.

#include "tests/db/file_native_support.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "db/text/atext.h"
#include "db/text/font.h"
#include "db/text/font_table.h"
#include "tests/db/text_entity_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using nativetest::le32;

QByteArray clipBlockOf(CZlBase& db) {
    plat::CMemFile f(4096);
    db.ckWriteToClipboard(&f);
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()));
}

int pasteBlock(CZlBase& db, const QByteArray& block) {
    plat::CMemFile f(reinterpret_cast<const BYTE*>(block.constData()), UINT(block.size()));
    return db.ckReadFromClipboard(&f);
}

// Three lines, a text in font "Beta" and a masked, backed-up line; all but line 1 selected.
void fillClipSource(CZlBase& db, double s) {
    CZlFont& fonts = db.theZlFont();
    fonts.ckSetAllFontCn(1);
    fonts.ckAddFont(QStringLiteral("Alpha"), CZlFont::KIND_TRUETYPE);
    const int beta = fonts.ckAddFont(QStringLiteral("Beta"), CZlFont::KIND_TRUETYPE);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    for (int i = 0; i < 3; ++i) g.ckInc(new CZlLine(_CZlEntAttr(), {i * s, 0}, {i * s + s, s}), 1, 0, nullptr);
    _CZlFont f = texttest::strokeFont(0.1 * s, 0.1 * s);
    f.m_iFont = beta;
    g.ckInc(new CZlAText(_CZlEntAttr(), {s, 2 * s}, f, QStringLiteral("T")), 1, 0, nullptr);
    auto* masked = new CZlLine(_CZlEntAttr(), {0, -s}, {s, -s});
    g.ckInc(masked, 1, 0, nullptr);
    for (int i : {0, 2, 3, 4}) g.ckIncSel(i);
    masked->m_wFlag |= _CZlEntAttr::SELMASK | _CZlEntAttr::SELBACKUP;
}

// Selected entities of the group are exactly those from first on, none masked.
void expectExactlyAddedSelected(CZlEntGrp& g, int first) {
    EXPECT_EQ(g.ckGetSelCn(), g.ckGetEntCn() - first);
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        SCOPED_TRACE(i);
        CZlEnt* e = g.ckGetEntAt(i);
        EXPECT_EQ(e->ckIsSelected() != 0, i >= first);
        if (i >= first) EXPECT_EQ(e->m_wFlag & (_CZlEntAttr::SELMASK | _CZlEntAttr::SELBACKUP), 0);
    }
}

TEST(ClipboardBlock, EmptySelectionGivesRevisionFontsAndTwoZeroCounts) {
    CZlBase db;
    db.theZlFont().ckSetAllFontCn(0);
    db.theZlFont().ckAddFont(QStringLiteral("AB"), CZlFont::KIND_TRUETYPE);
    db.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    const QByteArray block = clipBlockOf(db);
    tvtest::Bytes want;
    want.u32(20).u32(1).u32(2).u16('A').u16('B').u32(0).u32(0);
    EXPECT_EQ(block.toHex(), QByteArray(want).toHex());
    // Reading it adds nothing and succeeds.
    CZlBase to;
    EXPECT_EQ(pasteBlock(to, block), 1);
    EXPECT_EQ(to.thisEntGrpRoot()->ckGetEntCn(), 0);
    EXPECT_EQ(to.thisEntGrpRoot()->ckGetSelCn(), 0);
}

TEST(ClipboardBlock, PasteSelectsExactlyTheAddedEntitiesEachTime) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase from;
        fillClipSource(from, s);
        const QByteArray block = clipBlockOf(from);
        EXPECT_EQ(le32(block, 0), 20u);
        CZlBase to;
        to.theZlFont().ckSetAllFontCn(1);
        const int betaHere = to.theZlFont().ckAddFont(QStringLiteral("BETA"), CZlFont::KIND_TRUETYPE);
        CZlEntGrp& g = *to.thisEntGrpRoot();
        g.ckInc(new CZlLine(_CZlEntAttr(), {5, 5}, {6, 6}), 1, 0, nullptr);
        g.ckIncSel(0);
        g.ckSelOffAll();
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            g.ckSelOffAll();
            const int first = g.ckGetEntCn();
            ASSERT_EQ(pasteBlock(to, block), 1);
            ASSERT_EQ(g.ckGetEntCn(), first + 4);
            expectExactlyAddedSelected(g, first);
            auto* line = dynamic_cast<CZlLine*>(g.ckGetEntAt(first + 1));
            ASSERT_NE(line, nullptr);
            EXPECT_DOUBLE_EQ(line->vt[0].x, 2 * s);
            ASSERT_NE(g.ckGetEntAt(first + 2)->ckVGet_CZlFont(0), nullptr);
            EXPECT_EQ(g.ckGetEntAt(first + 2)->ckVGet_CZlFont(0)->m_iFont, betaHere) << "the face, not the number";
        }
        EXPECT_EQ(g.ckGetEntCn(), 9);
    }
}

TEST(ClipboardBlock, DamagedBlocksFailCleanlyKeepingWhatWasRead) {
    CZlBase from;
    fillClipSource(from, 1.0);
    const QByteArray block = clipBlockOf(from);
    // Every truncation: a failure or a shorter paste, exactly the added entities selected.
    for (qsizetype n = 0; n < block.size(); ++n) {
        SCOPED_TRACE(n);
        CZlBase to;
        const int ok = pasteBlock(to, block.left(n));
        CZlEntGrp& g = *to.thisEntGrpRoot();
        EXPECT_LT(g.ckGetEntCn(), 4);
        EXPECT_TRUE(ok == 0 || ok == 1);
        expectExactlyAddedSelected(g, 0);
    }
    // Huge counts, parameters beyond the count and revisions without framed records.
    struct Case {
        const char* name;
        uint32_t revision, count, params;
    } cases[] = {{"huge count", 20, 0xFFFFFFFFu, 0}, {"count past the bytes", 20, 1u << 24, 0},
                 {"params past count", 20, 4, 5},     {"revision 3", 3, 4, 0},
                 {"revision 21", 21, 4, 0},           {"revision 0", 0, 4, 0}};
    // Offsets of the counts: after the revision and the font table.
    CZlBase noFonts;
    noFonts.theZlFont().ckSetAllFontCn(0);
    fillClipSource(noFonts, 1.0);
    noFonts.theZlFont().ckSetAllFontCn(0);
    const QByteArray plain = clipBlockOf(noFonts);
    ASSERT_EQ(le32(plain, 4), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray b = plain;
        tvtest::Bytes head;
        head.u32(c.revision).u32(0).u32(c.count).u32(c.params);
        b.replace(0, 16, QByteArray(head));
        CZlBase to;
        EXPECT_EQ(pasteBlock(to, b), 0);
        EXPECT_EQ(to.thisEntGrpRoot()->ckGetEntCn(), 0);
    }
    // A record length past the end: the records before it stay, selected.
    QByteArray cut = plain;
    const qsizetype firstRecord = 16;
    const qsizetype second = firstRecord + 5 + qsizetype(le32(plain, firstRecord + 1));
    cut[second + 1] = char(0xFF);
    cut[second + 4] = char(0x7F);
    CZlBase to;
    EXPECT_EQ(pasteBlock(to, cut), 0);
    EXPECT_EQ(to.thisEntGrpRoot()->ckGetEntCn(), 1);
    expectExactlyAddedSelected(*to.thisEntGrpRoot(), 0);
}

// Writes the blocks of the tests above as seeds of the clipboard fuzz target when
// TVAN_CLIPBOARD_SEEDS names a folder.
TEST(ClipboardBlock, SeedsForTheFuzzTarget) {
    const QString dir = qEnvironmentVariable("TVAN_CLIPBOARD_SEEDS");
    if (dir.isEmpty()) GTEST_SKIP() << "TVAN_CLIPBOARD_SEEDS not set";
    CZlBase empty, full;
    fillClipSource(full, 1.0);
    const std::pair<const char*, QByteArray> seeds[] = {{"clip_empty", clipBlockOf(empty)},
                                                        {"clip_lines_text", clipBlockOf(full)}};
    for (const auto& [name, bytes] : seeds) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
}

} // namespace
