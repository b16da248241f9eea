// String fields of the drawing file in each revision's form, the coded string records, and
// the small text files.

#include "db/core/str_field.h"
#include "db/text/text_string.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Passes the length along, since a string_view need not end in a zero and fromUtf16 would
// otherwise search for one.
QString S(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// Takes the whole content whatever the file position is, so a test can call it straight after
// writing, before any SeekToBegin.
QByteArray fieldBytes(plat::CMemFile& f) {
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()));
}

// A memory file holding the bytes, positioned at 0.
struct Mem {
    // Tests pass temporary arrays that are gone once the declaration ends, so the reads that
    // follow depend on the file not pointing into b.
    explicit Mem(const QByteArray& b) : f(reinterpret_cast<const BYTE*>(b.constData()), UINT(b.size())) {}
    plat::CMemFile f;
};

// Low byte first: 300 gives 2C 01.
QByteArray le16(uint16_t v) {
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}
// Low half first. A negative count is passed as its two's complement: -5 gives FB FF FF FF.
QByteArray le32(uint32_t v) {
    return le16(uint16_t(v)) + le16(uint16_t(v >> 16));
}
// Code units only, low byte first, with neither byte order mark nor terminator. Tests add the
// count or the mark themselves.
QByteArray utf16(std::u16string_view s) {
    QByteArray b;
    for (char16_t c : s)
        b += le16(c);
    return b;
}

// ---------------------------------------------------------------- current string form

TEST(StrField, CurrentStringForm) {
    plat::CMemFile f;
    _ohWriteStr(&f, QString());
    EXPECT_EQ(fieldBytes(f), le32(0));
    f.SeekToBegin();
    // Starts non-empty so that a reader which returns 1 without touching its target is caught.
    QString s = QStringLiteral("x");
    EXPECT_EQ(_ohReadStr(&f, s), 1);
    EXPECT_TRUE(s.isEmpty());

    plat::CMemFile g;
    _ohWriteStr(&g, S(u"図面A"));
    // The count is in UTF-16 units, not bytes: 3 is followed by 6 bytes.
    EXPECT_EQ(fieldBytes(g), le32(3) + utf16(u"図面A"));
    g.SeekToBegin();
    EXPECT_EQ(_ohReadStr(&g, s), 1);
    EXPECT_EQ(s, S(u"図面A"));

    // Negative counts are the empty string; a short text keeps what arrived.
    Mem neg(le32(uint32_t(-5)));
    EXPECT_EQ(_ohReadStr(&neg.f, s), 1);
    EXPECT_TRUE(s.isEmpty());
    // Four units are announced, but only two and a single odd byte follow. The odd byte must not
    // turn up as half a unit in the result.
    Mem shortText(le32(4) + utf16(u"ab") + "x");
    EXPECT_EQ(_ohReadStr(&shortText.f, s), 0);
    EXPECT_EQ(s, QStringLiteral("ab"));
    // A count far beyond the file is refused without making room for it.
    Mem huge(le32(0x7FFFFFFF) + utf16(u"ab"));
    EXPECT_EQ(_ohReadStr(&huge.f, s), 0);
    // One byte cannot hold the four-byte count, so the read fails before any text.
    Mem none(QByteArray("\x01", 1));
    EXPECT_EQ(_ohReadStr(&none.f, s), 0);
}

TEST(StrField, StringArrays) {
    plat::CMemFile f;
    const QStringList ar{QStringLiteral("a"), QString(), S(u"漢字")};
    _ohWriteStrAr(&f, ar);
    // A 32-bit element count, then each element in the single-string form. An empty element still
    // takes its four count bytes, otherwise the elements after it would shift.
    EXPECT_EQ(fieldBytes(f), le32(3) + le32(1) + utf16(u"a") + le32(0) + le32(2) + utf16(u"漢字"));
    f.SeekToBegin();
    QStringList back;
    EXPECT_EQ(_ohReadStrAr(&f, back), 1);
    EXPECT_EQ(back, ar);
    // An element count the file cannot hold is refused before the array is sized.
    Mem huge(le32(0xFFFFFFFF) + le32(0));
    // Unlike a single string, where a negative count reads as empty with success, the bytes FF FF
    // FF FF must fail here.
    EXPECT_EQ(_ohReadStrAr(&huge.f, back), 0);
    EXPECT_TRUE(back.isEmpty());
    // The first of two elements is complete and the second has a count but no text. One good
    // element is not enough for success.
    Mem cut(le32(2) + le32(1) + utf16(u"a") + le32(3));
    EXPECT_EQ(_ohReadStrAr(&cut.f, back), 0);
}

// ---------------------------------------------------------------- text fields

TEST(StrField, TextFieldPerRevision) {
    plat::CMemFile v19;
    muWriteStr(&v19, QStringLiteral("Abc"), 19, 0);
    // Below 20 the field is a 16-bit count of bytes and the Shift-JIS text; from 20 it is a 32-bit
    // count of UTF-16 units and the units.
    EXPECT_EQ(fieldBytes(v19), le16(3) + "Abc");
    plat::CMemFile v20;
    muWriteStr(&v20, QStringLiteral("Abc"), 20, 0);
    EXPECT_EQ(fieldBytes(v20), le32(3) + utf16(u"Abc"));
    plat::CMemFile v0;
    muWriteStr(&v0, QStringLiteral("Abc"), 0, 0);
    EXPECT_EQ(fieldBytes(v0), le16(3) + "Abc");

    // Japanese texts in Shift-JIS below 20, the line break as its code pair.
    for (int rev : {0, 1, 3, 4, 11, 13, 17, 19, 20}) {
        plat::CMemFile f;
        // Revision 0 gets a text without the line break U+E084, so the loop says nothing about
        // breaks at that revision.
        const QString text = rev > 0 ? S(u"図面の名前\uE084第２行") : S(u"図面の名前");
        muWriteStr(&f, text, rev, 0);
        f.SeekToBegin();
        QString back = QStringLiteral("stale");
        EXPECT_EQ(muReadStr(&f, back, rev, 0), 1) << rev;
        EXPECT_EQ(back, text) << rev;
        // The reader must stop exactly where the writer did, or the next field of a drawing would
        // be read from the wrong place.
        EXPECT_EQ(f.GetPosition(), f.GetLength()) << rev;
    }
    plat::CMemFile sj;
    muWriteStr(&sj, S(u"漢\uE084"), 19, 0);
    // U+E084 becomes the two bytes 1C 6E, so one character and one break give a byte count of 4.
    EXPECT_EQ(fieldBytes(sj), le16(4) + "\x8A\xBF\x1Cn");
    // An empty record reads as the empty text.
    Mem empty(le16(0));
    QString back = QStringLiteral("stale");
    EXPECT_EQ(muReadStr(&empty.f, back, 19, 0), 1);
    EXPECT_TRUE(back.isEmpty());
    // Five bytes announced, two present. This reader clears the target on failure, whereas
    // _ohReadStr keeps the part that arrived.
    Mem cut(le16(5) + "ab");
    EXPECT_EQ(muReadStr(&cut.f, back, 13, 0), 0);
    EXPECT_TRUE(back.isEmpty());
}

TEST(StrField, CodedRecordDropsUnknownCodesPerRevision) {
    _CZlStr rec;
    // Three code pairs sit between the letters: 85 67, 85 65 and 1C 61. The literal is split
    // because a hex escape swallows every hex digit after it; "\x67B" would be read as one escape.
    rec.ckSetStr(QByteArray("A\x85\x67"
                            "B\x85\x65"
                            "C\x1C"
                            "aD"));
    struct Case {
        int rev;
        QByteArray stored;
    } cases[] = {
        {19, "A\x85\x67"
             "B\x85\x65"
             "C\x1C"
             "aD"},
        {18, "A\x85\x67"
             "B\x85\x65"
             "C\x1C"
             "aD"},
        {15, "AB\x85\x65"
             "C\x1C"
             "aD"},
        {12, "AB\x85\x65"
             "C\x1C"
             "aD"},
        {11, "ABCD"},
        {4, "ABCD"},
    };
    // Revisions 18 and 19 keep all three pairs, 12 and 15 lose 85 67, and 11 and 4 lose all three.
    // The tested revisions leave open where between 15 and 18 the first change falls.
    for (const Case& k : cases) {
        plat::CMemFile f;
        rec._ckWriteZil(&f, k.rev);
        // The count is that of the bytes left after dropping: 10 at revision 19, 8 at 15 and 4 at
        // 11. A count taken before dropping would make a reader run past the field.
        EXPECT_EQ(fieldBytes(f), le16(uint16_t(k.stored.size())) + k.stored) << k.rev;
    }
    // The trail byte 0x85 of a character followed by 'e' is no code pair.
    _CZlStr kanji;
    kanji.ckSetStr(QByteArray("\x88\x85"
                              "e\x85\x65"));
    plat::CMemFile f;
    kanji._ckWrite(&f);
    // The input is 88 85 65 85 65. A plain byte search would find 85 65 at the second byte and
    // tear the first character apart; stepping by whole characters removes the last two bytes
    // only, leaving a count of 3.
    EXPECT_EQ(fieldBytes(f), le16(3) + "\x88\x85"
                                    "e");
}

TEST(StrField, CodedRecordReadCleansMarks) {
    struct Case {
        QByteArray stored, text;
    } cases[] = {
        {"12\x1Ct", "12"},                  // a break mark after a digit goes
        {"A\x1Ct", "A\x1Ct"},               // after a letter it stays
        {"\x82\x50\x1Ct", "\x82\x50"},      // after a full-width digit it goes
        {"\x8A\xBF\x1Ct", "\x8A\xBF\x1Ct"}, // after another character it stays
        {"x\x1C"
         "c\x1C"
         "c",
         "x\x1C"
         "c"}, // a repeated run end goes
        {"x\x1C"
         "cy\x1C"
         "c",
         "x\x1C"
         "cy\x1C"
         "c"},
    };
    // In the last two cases, 1C 63 directly after another 1C 63 goes, but with a y in between both
    // stay. Only adjacent repeats are removed.
    for (const Case& k : cases) {
        Mem m(le16(uint16_t(k.stored.size())) + k.stored);
        _CZlStr rec;
        EXPECT_EQ(rec._ckRead(&m.f, 1), 1);
        EXPECT_EQ(QByteArray(rec.ckGetStr()), k.text) << k.stored.toHex().toStdString();
    }
    // Nine bytes announced, three present: the record ends up empty, not holding "abc".
    Mem cut(le16(9) + "abc");
    _CZlStr rec;
    EXPECT_EQ(rec._ckRead(&cut.f, 1), 0);
    EXPECT_TRUE(rec.ckIsEmpty());
}

TEST(StrField, OldStringRecord) {
    // Printable bytes and whole characters stay, a backslash becomes the code byte.
    const QByteArray stored("a\x01\\b\x8A\xBF\x81\x7F\xB1\xFF", 10);
    // Traced through the ten bytes: 01 goes, the backslash becomes 1C, 8A BF stays as a pair, 81
    // 7F goes because 7F is no valid second byte, B1 stays as a single-byte katakana, and FF goes.
    Mem m(le16(uint16_t(stored.size())) + stored);
    _CZlStr rec;
    EXPECT_EQ(rec._ckReadOldV(&m.f, 1), 1);
    EXPECT_EQ(QByteArray(rec.ckGetStr()), QByteArray("a\x1C"
                                                     "b\x8A\xBF\xB1"));
    // At most 255 bytes, never half a character.
    const QByteArray longText = QByteArray(254, 'x') + "\x8A\xBF";
    // 254 letters and one two-byte character make 256 bytes. Byte 255 would be the first half of
    // that character, so the text ends at 254.
    Mem l(le16(uint16_t(longText.size())) + longText);
    EXPECT_EQ(rec._ckReadOldV(&l.f, 1), 1);
    EXPECT_EQ(QByteArray(rec.ckGetStr()), QByteArray(254, 'x'));
    // A 300-byte record is cut at the last whole character within 255 bytes, and the whole
    // record is consumed.
    QByteArray pairs;
    for (int i = 0; i < 149; ++i) pairs += "\x8A\xBF";
    const QByteArray text300 = "yz" + pairs;
    ASSERT_EQ(text300.size(), 300);
    Mem t(le16(300) + text300 + "next");
    EXPECT_EQ(rec._ckReadOldV(&t.f, 1), 1);
    EXPECT_EQ(QByteArray(rec.ckGetStr()), text300.left(254));
    // 2 count bytes and 300 text bytes. Stopping at the cut instead would leave the reader inside
    // the text, not at "next".
    EXPECT_EQ(t.f.GetPosition(), 302u);
    plat::CMemFile out;
    rec.ckSetStr(QByteArray("ab"));
    rec._ckWriteOldV(&out);
    EXPECT_EQ(fieldBytes(out), le16(2) + "ab");
}

// ---------------------------------------------------------------- counted fields

TEST(StrField, Std16And32Writers) {
    const std::u16string text25 = u"abcdefghijklmnopqrstuvwxy";
    plat::CMemFile f20;
    _muWriteStrStd16(&f20, text25.c_str(), 20, 20);
    // The stored count is the cut length, 20, not the 25 of the source, so that it matches the
    // units that follow.
    EXPECT_EQ(fieldBytes(f20), le16(20) + utf16(std::u16string_view(text25).substr(0, 20)));
    plat::CMemFile f19;
    _muWriteStrStd16(&f19, u"漢字ab", 20, 19);
    // Below 20 the count is in bytes: two kanji of two bytes each and two letters give 6.
    EXPECT_EQ(fieldBytes(f19), le16(6) + "\x8A\xBF\x8E\x9A"
                                      "ab");
    plat::CMemFile e;
    _muWriteStrStd16(&e, u"", 20, 19);
    EXPECT_EQ(fieldBytes(e), le16(0));
    plat::CMemFile n32;
    _muWriteStrStd32(&n32, u"漢x", 8, 13);
    EXPECT_EQ(fieldBytes(n32), le32(3) + "\x8A\xBF"
                                      "x");
    plat::CMemFile w32;
    _muWriteStrStd32(&w32, u"漢x", 1, 20);
    // From 20 the maximum counts units, so a limit of 1 still admits a whole kanji that takes two
    // bytes in Shift-JIS.
    EXPECT_EQ(fieldBytes(w32), le32(1) + utf16(u"漢"));
    plat::CMemFile nul;
    _muWriteStrStd16(&nul, nullptr, 20, 20);
    // A null pointer is written like an empty text, as a count of 0.
    EXPECT_EQ(fieldBytes(nul), le16(0));
}

TEST(StrField, Std16And32Readers) {
    // 20 units and the terminator: the maximum passed to the readers leaves the terminator out, so
    // a buffer needs one more.
    char16_t buf[21];
    // From 20 a count above the maximum reads only the count.
    Mem over(le16(21) + utf16(u"abcdefghijklmnopqrstu"));
    EXPECT_EQ(_muReadStrStd16(&over.f, buf, 20, 20), 0);
    EXPECT_EQ(over.f.GetPosition(), 2u);
    Mem ok(le16(3) + utf16(u"図面A"));
    EXPECT_EQ(_muReadStrStd16(&ok.f, buf, 20, 20), 1);
    EXPECT_EQ(std::u16string_view(buf), u"図面A");
    // Three units announced, one present. The call fails, yet the buffer holds what arrived,
    // properly terminated.
    Mem shortW(le16(3) + utf16(u"図"));
    EXPECT_EQ(_muReadStrStd16(&shortW.f, buf, 20, 20), 0);
    EXPECT_EQ(std::u16string_view(buf), u"図");

    // Below 20 the bytes are cut at the maximum without halving a character.
    char16_t b3[4];
    Mem cut(le16(4) + "\x8A\xBF\x8E\x9A"
                      "Z");
    EXPECT_EQ(_muReadStrStd16(&cut.f, b3, 3, 19), 1);
    EXPECT_EQ(std::u16string_view(b3), u"漢");
    // All 4 announced bytes are consumed although only 2 were kept, which leaves the file at "Z".
    EXPECT_EQ(cut.f.GetPosition(), 6u);
    Mem cutProp(le16(4) + "\x8A\xBF\x8E\x9A");
    // The Prop reader does not cut: 4 bytes against a maximum of 3 fail after the count alone, as
    // _muReadStrStd16 does from revision 20.
    EXPECT_EQ(_muReadStrStd16Prop(&cutProp.f, b3, 3, 19), 0);
    EXPECT_EQ(cutProp.f.GetPosition(), 2u);
    Mem zero(le16(0));
    EXPECT_EQ(_muReadStrStd16(&zero.f, b3, 3, 19), 1);
    EXPECT_EQ(b3[0], 0);
    Mem shortN(le16(4) + "ab");
    EXPECT_EQ(_muReadStrStd16(&shortN.f, b3, 3, 19), 0);
    EXPECT_EQ(std::u16string_view(b3), u"ab");

    // A 32-bit count of -1 is taken as an empty text and succeeds; the next case does the same
    // with a count of 0 below 20.
    Mem neg(le32(uint32_t(-1)));
    EXPECT_EQ(_muReadStrStd32(&neg.f, buf, 20, 20), 1);
    EXPECT_EQ(buf[0], 0);
    Mem neg19(le32(0));
    EXPECT_EQ(_muReadStrStd32(&neg19.f, buf, 20, 19), 1);
    // A count far beyond the file reads what there is and fails.
    Mem huge(le32(0x7FFFFFFF) + "abc");
    EXPECT_EQ(_muReadStrStd32(&huge.f, buf, 20, 13), 0);
    EXPECT_EQ(std::u16string_view(buf), u"abc");
    Mem huge20(le32(0x7FFFFFFF) + utf16(u"abc"));
    EXPECT_EQ(_muReadStrStd32(&huge20.f, buf, 20, 20), 0);
    Mem missing(QByteArray("\x01", 1));
    EXPECT_EQ(_muReadStrStd16(&missing.f, buf, 20, 20), 0);
}

TEST(StrField, FixedFields) {
    // The caller's buffer holds stale characters after the terminator: only zeros are written.
    const char16_t stale[5] = {u'a', u'b', 0, u'X', u'Y'};
    plat::CMemFile f20;
    _muWriteStrFix(&f20, stale, 5, 20);
    // A fixed field has no count: 5 units always take 10 bytes, here 4 of text and 6 zeros.
    EXPECT_EQ(fieldBytes(f20), utf16(u"ab") + QByteArray(6, '\0'));
    // Below 20 the field is cut at whole characters and zero-filled.
    plat::CMemFile f19;
    _muWriteStrFix(&f19, u"漢字漢", 5, 19);
    // The third kanji would need bytes 5 and 6 of a 5-byte field, so it is left out whole and byte
    // 5 is zero.
    EXPECT_EQ(fieldBytes(f19), QByteArray("\x8A\xBF\x8E\x9A\0", 5));
    plat::CMemFile none;
    _muWriteStrFix(&none, u"abc", 0, 20);
    EXPECT_EQ(none.GetLength(), 0u);

    char16_t buf[6];
    // Writing left the position at the end, so both files are rewound before being read back.
    f20.SeekToBegin();
    EXPECT_EQ(_muReadStrFix(&f20, buf, 5, 20), 1);
    EXPECT_EQ(std::u16string_view(buf), u"ab");
    f19.SeekToBegin();
    EXPECT_EQ(_muReadStrFix(&f19, buf, 5, 19), 1);
    EXPECT_EQ(std::u16string_view(buf), u"漢字");
    // A field filled to its end, without a terminator, is kept whole and terminated.
    Mem full(QByteArray("abcde"));
    EXPECT_EQ(_muReadStrFix(&full.f, buf, 5, 19), 1);
    EXPECT_EQ(std::u16string_view(buf), u"abcde");
    Mem full20(utf16(u"abcde"));
    EXPECT_EQ(_muReadStrFix(&full20.f, buf, 5, 20), 1);
    EXPECT_EQ(std::u16string_view(buf), u"abcde");
    Mem shortF(QByteArray("ab"));
    EXPECT_EQ(_muReadStrFix(&shortF.f, buf, 5, 19), 0);
    EXPECT_EQ(std::u16string_view(buf), u"ab");
    // Four of the ten bytes are there. The read fails but keeps the two units, as it does below
    // 20.
    Mem short20(utf16(u"ab"));
    EXPECT_EQ(_muReadStrFix(&short20.f, buf, 5, 20), 0);
    EXPECT_EQ(std::u16string_view(buf), u"ab");
}

// ---------------------------------------------------------------- text files

class TextFiles : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened also gives an empty array, so a test that must tell missing
    // from empty asks QFile::exists.
    QByteArray load(const QString& p) const {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed ASSERT leaves only this helper; the calling test goes on. The file is closed on
    // return, so its bytes are written before the tested function opens it.
    void save(const QString& p, const QByteArray& b) const {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    QTemporaryDir m_dir;
};

// The UTF-16 little-endian byte order mark.
const QByteArray kBom("\xFF\xFE", 2);

TEST_F(TextFiles, LoadForms) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"empty", QByteArray(), QString()},
        {"bom", kBom, QString()},                                     // only the mark: empty
        {"bom3", kBom + "A", QString::fromUtf16(u"\uF8F3\uF8F2A")},   // 1 to 3 bytes: multibyte
        {"utf16", kBom + utf16(u"図面\r\nx") + "!", S(u"図面\r\nx")}, // odd last byte ignored
        {"sjis", QByteArray("\x8A\xBF\x8E\x9A"), S(u"漢字")},
    };
    for (const Case& k : cases) {
        save(path(k.name), k.bytes);
        QString out = QStringLiteral("stale");
        EXPECT_EQ(muLoadTxtFile(path(k.name), out), 1) << k.name;
        EXPECT_EQ(out, k.text) << k.name;
    }
    QString out = QStringLiteral("keep");
    EXPECT_EQ(muLoadTxtFile(path("missing"), out), 0);
    EXPECT_EQ(muLoadTxtFile(m_dir.path(), out), 0);
    const QString fifo = path("fifo");
    // Opening a pipe for reading normally waits for a writer, and none comes here. A loader that
    // opened it without checking the kind of file would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(muLoadTxtFile(fifo, out), 0);
    QFile big(path("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Gives the file a length one byte over the limit without writing that much data.
    ASSERT_TRUE(big.resize(kMuTxtFileMax + 1));
    big.close();
    EXPECT_EQ(muLoadTxtFile(path("big"), out), 0);
    // Checked once after all four failures: none of them may touch the caller's text.
    EXPECT_EQ(out, QStringLiteral("keep"));
}

TEST_F(TextFiles, SaveForms) {
    // The last argument picks the form: 0 writes the mark and UTF-16, 1 writes Shift-JIS without a
    // mark.
    EXPECT_EQ(muSaveTxtFile(path("u"), S(u"図a"), 0), 1);
    EXPECT_EQ(load(path("u")), kBom + utf16(u"図a"));
    EXPECT_EQ(muSaveTxtFile(path("o"), S(u"図a"), 1), 1);
    EXPECT_EQ(load(path("o")), QByteArray("\x90\x7D"
                                          "a"));
    // An empty text is refused and must not leave an empty file behind.
    EXPECT_EQ(muSaveTxtFile(path("e"), QString(), 0), 0);
    EXPECT_FALSE(QFile::exists(path("e")));
    EXPECT_EQ(muSaveTxtFile(m_dir.path(), QStringLiteral("x"), 0), 0);

    // Appending keeps the file's own form.
    save(path("sj"), QByteArray("\x8A\xBF"));
    // Here the last argument means something else than in muSaveTxtFile: 1 appends, 0 replaces.
    EXPECT_EQ(muSaveTxtFileEx(path("sj"), S(u"字"), 1), 1);
    EXPECT_EQ(load(path("sj")), QByteArray("\x8A\xBF\x8E\x9A"));
    save(path("uni"), kBom + utf16(u"a"));
    EXPECT_EQ(muSaveTxtFileEx(path("uni"), S(u"字"), 1), 1);
    // One mark only; a second one in the middle would become part of the text.
    EXPECT_EQ(load(path("uni")), kBom + utf16(u"a字"));
    EXPECT_EQ(muSaveTxtFileEx(path("new"), S(u"字"), 1), 1);
    EXPECT_EQ(load(path("new")), kBom + utf16(u"字"));
    EXPECT_EQ(muSaveTxtFileEx(path("uni"), S(u"b"), 0), 1);
    EXPECT_EQ(load(path("uni")), kBom + utf16(u"b"));
    EXPECT_EQ(muSaveTxtFileEx(path("uni"), QString(), 1), 0);

    EXPECT_EQ(_muCreateUnicodeFile(path("uni")), 1);
    EXPECT_EQ(load(path("uni")), kBom);
    // A file of one byte gets the mark after that byte.
    save(path("one"), QByteArray("x"));
    EXPECT_EQ(muSaveTxtFileEx(path("one"), S(u"字"), 1), 1);
    EXPECT_EQ(load(path("one")), "x" + kBom + utf16(u"字"));
}

TEST_F(TextFiles, WritesBeyondAFileSizeLimitFailAndKeepTheOldFile) {
    const QString text(5000, QLatin1Char('w')); // past the 4 KiB limit in either form
    // 3002 bytes, and the Shift-JIS one has 3000: both fit under the 4096 limit, so only the new
    // content can exceed it.
    const QByteArray unicodeOld = kBom + utf16(std::u16string(1500, u'u'));
    const QByteArray sjisOld(3000, 's');
    const struct {
        const char* name;
        QByteArray old;
        std::function<int(const QString&)> write;
    } cases[] = {
        {"save utf16", unicodeOld, [&](const QString& p) { return muSaveTxtFile(p, text, 0); }},
        {"save oem", sjisOld, [&](const QString& p) { return muSaveTxtFile(p, text, 1); }},
        {"replace", unicodeOld, [&](const QString& p) { return muSaveTxtFileEx(p, text, 0); }},
        {"append utf16", unicodeOld, [&](const QString& p) { return muSaveTxtFileEx(p, text, 1); }},
        {"append oem", sjisOld, [&](const QString& p) { return muSaveTxtFileEx(p, text, 1); }},
        {"string list", unicodeOld,
         [&](const QString& p) { return muSaveStrArray(p, QStringList(100, QString(40, QLatin1Char('l')))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path("limited");
        save(p, c.old);
        // 1: reported as written; 100 + the signal of a writer that died (an escaped exception).
        EXPECT_EQ(tvtest::runUnderFileSizeLimit(4096, [&] { return c.write(p); }), 0);
        // The old content survives whole, which rules out truncating the target before the new
        // bytes are known to fit.
        EXPECT_EQ(load(p), c.old);
        // No leftover working file may remain, hidden ones included.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("limited")});
        // The same write without the limit goes through.
        EXPECT_EQ(c.write(p), 1);
        // Proves that the content really exceeds the limit, so the failure above came from the
        // limit and not from a refused argument.
        EXPECT_GT(load(p).size(), 4096);
    }
}

TEST_F(TextFiles, StringLists) {
    const QStringList ar{QStringLiteral("a"), S(u"漢字"), QStringLiteral("b c")};
    EXPECT_EQ(muSaveStrArray(path("list"), ar), 1);
    // Each string is followed by CR LF, the last one too.
    EXPECT_EQ(load(path("list")), kBom + utf16(u"a\r\n漢字\r\nb c\r\n"));
    QStringList back{QStringLiteral("old")};
    EXPECT_EQ(muLoadStrArray(path("list"), back), 1);
    EXPECT_EQ(back, ar);

    // Empty lines (also a lone CR) are skipped.
    save(path("gaps"), kBom + utf16(u"a\r\n\r\n\r\nb\n\nc"));
    // A lone LF also ends a line, and the final "c" counts although nothing ends it.
    EXPECT_EQ(muLoadStrArray(path("gaps"), back), 1);
    EXPECT_EQ(back, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    plat::CFile file;
    ASSERT_TRUE(file.Open(path("gaps"), plat::CFile::modeRead));
    // muReadStrArray reads from the current position, so the two-byte mark is skipped first. It
    // returns the number of strings, where muLoadStrArray returns 1 for success.
    file.Seek(2, plat::CFile::begin);
    QStringList direct;
    EXPECT_EQ(muReadStrArray(&file, direct), 3);

    save(path("empty"), QByteArray());
    EXPECT_EQ(muLoadStrArray(path("empty"), back), 1);
    EXPECT_TRUE(back.isEmpty());
    save(path("nobom"), QByteArray("a\r\n"));
    // A list needs the mark; muLoadTxtFile would take the same bytes as Shift-JIS.
    EXPECT_EQ(muLoadStrArray(path("nobom"), back), 0);

    // A list file over the limit is a failure, never an empty list reported as read.
    save(path("big"), kBom + utf16(std::u16string(kMuStrArrayFileMax / 2, u'x')));
    back = QStringList{QStringLiteral("old")};
    EXPECT_EQ(muLoadStrArray(path("big"), back), 0);
    // The text fills the limit and the mark takes it over. The earlier entries are cleared on this
    // failure, unlike the caller's text in muLoadTxtFile.
    EXPECT_TRUE(back.isEmpty());
    plat::CFile bigFile;
    ASSERT_TRUE(bigFile.Open(path("big"), plat::CFile::modeRead));
    EXPECT_EQ(muReadStrArray(&bigFile, back), 0);
    EXPECT_EQ(muLoadStrArray(path("missing"), back), 0);
    EXPECT_EQ(muLoadStrArray(m_dir.path(), back), 0);
}

} // namespace
