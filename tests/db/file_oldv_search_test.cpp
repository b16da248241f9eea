// Searching drawing files for texts without loading them.

#include "file_oldv_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/file/native/search.h"
#include "db/text/atext.h"
#include "db/text/dim.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A drawing of the texts and dimension values written at the revision.
QByteArray drawing(const QStringList& texts, const std::vector<std::pair<int, QString>>& dims, int revision = 20) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    double y = 0;
    for (const QString& t : texts) root->ckInc(new CZlAText(_CZlEntAttr(), {0, y += 10}, _CZlFont(), t), 1, 0, nullptr);
    for (const auto& [type, value] : dims) {
        CZlEnt* d = CZlEnt::ckCreate(type, root);
        static_cast<CZlDim*>(d)->m_strAttr.m_str = value;
        static_cast<CZlDim*>(d)->m_dimAttr.ckSetDimA_textFlag(1); // an edited value text
        root->ckInc(d, 1, 0, nullptr);
    }
    db.m_iRevTarget = revision;
    plat::CMemFile f;
    db.ckWrite(&f);
    const uint64_t n = f.GetLength();
    QByteArray out(qsizetype(n), '\0');
    f.Seek(0, plat::CFile::begin);
    f.Read(out.data(), UINT(n));
    return out;
}

QString utf16(const QByteArray& b) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
}

class FindTest : public testing::Test {
protected:
    QString put(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.filePath(name);
        EXPECT_TRUE(oldvtest::writeFile(p, bytes));
        return p;
    }
    QByteArray read(const QString& name) {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(FindTest, SearchTableOverNativeRevisions) {
    const QString gear = QStringLiteral("GEAR");
    const QString missing = QStringLiteral("NONE");
    for (int rev : {20, 19, 11, 4}) {
        SCOPED_TRACE(rev);
        const QString p = put(QStringLiteral("a.tvg"), drawing({QStringLiteral("gear A"), QStringLiteral("THE GEAR")}, {}, rev));
        EXPECT_EQ(ckFindEntString(p, 3, nullptr, &gear), 1);
        EXPECT_EQ(ckFindEntString(p, 3, nullptr, &missing), 0);
        EXPECT_EQ(ckFindEntString(p, 0, nullptr, &gear), 0);  // kind flags 0
        EXPECT_EQ(ckFindEntString(p, 2, nullptr, &gear), 0);  // parts lists only
        EXPECT_EQ(ckFindEntString(p, 3, nullptr, nullptr), 0);
    }
    EXPECT_EQ(ckFindEntString(QString(), 3, nullptr, &gear), -1);
    EXPECT_EQ(ckFindEntString(m_dir.filePath(QStringLiteral("none.tvg")), 3, nullptr, &gear), -1);
    EXPECT_EQ(ckFindEntString(put(QStringLiteral("x.dxf"), "0\nSECTION\n"), 3, nullptr, &gear), -1);
    EXPECT_EQ(ckFindEntString(m_dir.path(), 3, nullptr, &gear), -1);
    // Kind flags 0 answer before the file is looked at.
    EXPECT_EQ(ckFindEntString(QString(), 0, nullptr, &gear), 0);
}

TEST_F(FindTest, DimensionValuesAndResultsFile) {
    const QString v17 = QStringLiteral("R17");
    // Revision 19 keeps the records unpacked: the type-17 value is in the file.
    const QByteArray bytes = drawing({}, {{17, v17}, {12, QStringLiteral("100")}}, 19);
    ASSERT_TRUE(bytes.contains("R17"));
    const QString p = put(QStringLiteral("d.tvg"), bytes);
    EXPECT_EQ(ckFindEntString(p, 0x3F, nullptr, &v17), 0); // type 17 is never searched
    const QString hundred = QStringLiteral("100");
    EXPECT_EQ(ckFindEntString(p, 0x20, nullptr, &hundred), 1);
    // Only dimension values and kind flags 3: 0 and nothing written.
    const QString res = m_dir.filePath(QStringLiteral("res.txt"));
    EXPECT_EQ(ckFindEntString(p, 3, &res, nullptr), 0);
    EXPECT_FALSE(QFile::exists(res));

    // Results: UTF-16LE, CR LF per text, no mark; a shorter result leaves no old bytes.
    const QString t = put(QStringLiteral("t.tvg"), drawing({QStringLiteral("長い文字列 one"), QStringLiteral("two")}, {}));
    ASSERT_EQ(ckFindEntString(t, 3, &res, nullptr), 1);
    EXPECT_EQ(utf16(read(QStringLiteral("res.txt"))), QStringLiteral("長い文字列 one\r\ntwo\r\n"));
    const QString s = put(QStringLiteral("s.tvg"), drawing({QStringLiteral("x")}, {}));
    ASSERT_EQ(ckFindEntString(s, 3, &res, nullptr), 1);
    EXPECT_EQ(read(QStringLiteral("res.txt")), QByteArray("x\0\r\0\n\0", 6));
    // A results file that cannot be written.
    const QString bad = m_dir.filePath(QStringLiteral("no/res.txt"));
    EXPECT_EQ(ckFindEntString(s, 3, &bad, nullptr), -2);
}

TEST_F(FindTest, CutAndDamagedRevision20Files) {
    QStringList texts;
    for (int i = 0; i < 20000; ++i) texts << QStringLiteral("text %1").arg(i); // several chunks
    texts << QStringLiteral("LAST");
    const QByteArray whole = drawing(texts, {});
    const QString last = QStringLiteral("LAST"), first = QStringLiteral("text 0");
    EXPECT_EQ(ckFindEntString(put(QStringLiteral("w.tvg"), whole), 1, nullptr, &last), 1);
    // Cut in the data: searched up to the cut.
    const QString cut = put(QStringLiteral("c.tvg"), whole.left(whole.size() - 40));
    EXPECT_EQ(ckFindEntString(cut, 1, nullptr, &first), 1);
    EXPECT_EQ(ckFindEntString(cut, 1, nullptr, &last), 0);
    // A hit in the first chunk needs no later chunk: the last one is garbage here.
    QByteArray lastBad = whole;
    for (qsizetype i = whole.size() - 64; i < whole.size(); ++i) lastBad[i] = char(0x5A);
    const QString bad = put(QStringLiteral("b.tvg"), lastBad);
    EXPECT_EQ(ckFindEntString(bad, 1, nullptr, &first), 1);
    EXPECT_EQ(ckFindEntString(bad, 1, nullptr, &last), 0);
    // Damaged bytes near the end of the entity section end the walk cleanly.
    for (qsizetype at = whole.size() - 2000; at < whole.size(); at += 97) {
        QByteArray d = whole;
        d[at] = char(~uint8_t(d[at]));
        const int16_t r = ckFindEntString(put(QStringLiteral("d.tvg"), d), 1, nullptr, &last);
        EXPECT_GE(r, -1);
        EXPECT_LE(r, 1);
    }
}

TEST_F(FindTest, OldVersionFilesAreWalked) {
    oldvtest::Head h;
    using oldvtest::rec;
    using oldvtest::textBody;
    // Old code 9 is a text (10); old codes above 24 move by 2 (26: a reference symbol, skipped).
    QByteArray b = oldvtest::head(h) + oldvtest::record(rec(26, "abc")) + oldvtest::record(rec(9, textBody("abc"))) +
                   oldvtest::record(rec(9, textBody("xyz"))) + '\xFF' + oldvtest::record(rec(9, textBody("after")));
    const QString p = put(QStringLiteral("o.pi3"), b);
    const QString abc = QStringLiteral("abc"), after = QStringLiteral("after");
    EXPECT_EQ(ckFindEntString(p, 1, nullptr, &abc), 1);
    EXPECT_EQ(ckFindEntString(p, 2, nullptr, &abc), 0);
    EXPECT_EQ(ckFindEntString(p, 1, nullptr, &after), 0); // 255 ends the walk
    const QString res = m_dir.filePath(QStringLiteral("old.txt"));
    EXPECT_EQ(ckFindEntString(p, 1, &res, nullptr), 1);
    EXPECT_EQ(utf16(read(QStringLiteral("old.txt"))), QStringLiteral("abc\r\nxyz\r\n"));
    // A symbol file is walked with no environment and defaults after its head.
    const QString sym = put(QStringLiteral("o.sy3"), oldvtest::head([] {
                                                        oldvtest::Head s;
                                                        s.envDefs = false;
                                                        return s;
                                                    }()) + oldvtest::record(rec(9, textBody("abc"))) + '\xFF');
    EXPECT_EQ(ckFindEntString(sym, 1, nullptr, &abc), 1);
    // A text record ending inside its attribute fails the walk that asks for texts.
    const QString cut = put(QStringLiteral("c.pi3"),
                            oldvtest::head(h) + oldvtest::record(rec(9, textBody("abc").left(40))) + '\xFF');
    EXPECT_EQ(ckFindEntString(cut, 1, nullptr, &abc), -1);
    EXPECT_EQ(ckFindEntString(cut, 2, nullptr, &abc), 0);
    // A head that does not read: -1.
    EXPECT_EQ(ckFindEntString(put(QStringLiteral("h.sy3"), b.left(10)), 1, nullptr, &abc), -1);
}

} // namespace
