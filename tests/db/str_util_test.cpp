// Text utilities: width classes and conversions, the private text characters, lines, CSV
// cells, search and replace, and the Shift-JIS helpers.

#include "db/core/str_util.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <vector>

namespace {

// Checks the text helpers by exact results: each test feeds short literals to a conversion or scan
// and compares both the returned count and the text written. Many helpers come in two forms, one
// filling a QString and one writing to a caller's buffer, and some tests run both on similar
// input. Private characters such as U+E084 stand in the UTF-16 literals, while the byte tests use
// 0x1C pairs for codes. Str turns an expected UTF-16 view into a QString for the comparison. The
// tests share no state, but within a test an output is often reused, so a later check also shows
// that old content was replaced.
QString Str(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

TEST(StrUtil, FullWidthClasses) {
    struct Case {
        char16_t c;
        int full;
    } cases[] = {{0x3000, 1},
                 {0xFF21, 1},
                 {0x4E00, 1},
                 {0xE084, 0},
                 {0xE08D, 1},
                 {0xE000, 1},
                 {0x00B0, 1},
                 {u'A', 0},
                 {0xFF61, 0},
                 {0x03C6, 1},
                 {0x25A1, 1},
                 {0x2032, 1},
                 // Not in the listed ranges, double-byte in code page 932.
                 {0x2500, 1},
                 {0x00A7, 1},
                 // Nothing in code page 932.
                 {0x0E01, 0},
                 {0xD800, 0}};
    // The code is printed in hex on failure, since the table rows carry no other label.
    for (const Case& k : cases)
        EXPECT_EQ(muIsFullWidth(k.c), k.full) << std::hex << int(k.c);
    // U+E08D is no control code here and counts as full width above, so the private range cannot
    // be treated as one block.
    EXPECT_TRUE(_muIsCntlCode(0xE082));
    EXPECT_TRUE(_muIsCntlCode(0xE090));
    EXPECT_FALSE(_muIsCntlCode(0xE08D));
    EXPECT_FALSE(_muIsCntlCode(0xE081));
}

TEST(StrUtil, ValidityFindAndTabs) {
    EXPECT_EQ(_muStrIsValid(nullptr), 0);
    EXPECT_EQ(_muStrIsValid(u""), 0);
    EXPECT_EQ(_muStrIsValid(u"\uE084\uE086"), 0);
    EXPECT_EQ(_muStrIsValid(u"\uE084\uE08B"), 1);
    EXPECT_EQ(_muStrIsValid(u"\uE084a"), 1);
    EXPECT_EQ(muStrFind(nullptr, u'a'), -1);
    EXPECT_EQ(muStrFind(u"abc", u'c'), 2);
    EXPECT_EQ(muStrFind(u"abc", u'x'), -1);
    const char16_t set[] = u"xyzc";
    // The count limits how much of the set is read: with 3 the c at set[3] is left out and z
    // matches at index 3. With 4 the answer is 2, the earliest match in the text rather than in
    // set order.
    EXPECT_EQ(muStrFind(u"abcz", 3, set), 3); // only x, y, z count
    EXPECT_EQ(muStrFind(u"abcz", 4, set), 2);
    EXPECT_EQ(muStrFind(nullptr, 4, set), -1);
    EXPECT_EQ(muTxtTabCn(u"a\tb\t\tc"), 3);
}

TEST(StrUtil, HalfWidthKeepsWaveDashes) {
    QString out;
    EXPECT_EQ(muStr2HalfWidth(u"Ａ～Ｂ", out), 3);
    EXPECT_EQ(out, Str(u"A～B"));
    // One U+E081 in the text changes the whole conversion: the plain wave dash becomes an ASCII
    // tilde and U+E081 becomes the wave dash. Without it, as above, the dash stays as it is.
    EXPECT_EQ(muStr2HalfWidth(u"Ａ～Ｂ\uE081Ｃ", out), 5);
    EXPECT_EQ(out, Str(u"A~B～C"));
    // The output can be longer than the input: the voiced kana splits into a kana and a sound
    // mark, so 6 units become 7.
    EXPECT_EQ(muStr2HalfWidth(u"ＡＢ　ｶﾞガ", out), 7);
    EXPECT_EQ(out, Str(u"AB ｶﾞｶﾞ"));
    char16_t buf[32];
    EXPECT_EQ(_muStr2HalfWidth(u"\uE081\uE081", buf), 2);
    EXPECT_EQ(std::u16string_view(buf), u"～～");
    EXPECT_EQ(muStr2FullWidth(u"A b", out), 3);
    EXPECT_EQ(out, Str(u"Ａ　ｂ"));
}

TEST(StrUtil, FullWidthRunMarks) {
    struct Case {
        std::u16string_view in, out;
    } cases[] = {
        {u"12.5", u"１２\uE087．５\uE086"},
        {u"1 2", u"１\uE087　\uE086２"},
        {u"A B", u"Ａ\uE087　\uE086Ｂ"},
        {u"1.5°", u"１\uE087．５\uE086°"},
        {u"\uE084\uE084a", u"\uE084ａ"}, // a control character given twice is written once
        {u"1.5漢", u"１\uE087．５\uE086漢"},
        {u"ｶﾞ", u"ガ"},   // a kana joined with its sound mark
        {u".5", u"．５"}, // no digit before the stop: no run
    };
    for (const Case& k : cases) {
        QString out = QStringLiteral("unchanged");
        const int n = muStr2FullWidthTvHarlo(k.in, out);
        EXPECT_EQ(out, Str(k.out)) << QString::fromUtf16(k.in.data(), qsizetype(k.in.size())).toStdString();
        EXPECT_EQ(n, int(k.out.size()));
        QString fc;
        muStr2FullWidthWithFC(k.in, fc);
        EXPECT_EQ(fc, out);
        // Marks make the output longer than the input, so the buffer allows two units per
        // character and a terminator. For "12.5", 4 units become 6, and 7 of the 9 places are
        // used.
        std::vector<char16_t> buf(2 * k.in.size() + 1);
        EXPECT_EQ(_muStr2FullWidthTvHarlo(k.in, buf.data()), n);
        EXPECT_EQ(std::u16string_view(buf.data()), k.out);
    }
    QString out = QStringLiteral("unchanged");
    // Empty input returns 0 and leaves the output untouched, so a caller must not expect it to be
    // cleared.
    EXPECT_EQ(muStr2FullWidthTvHarlo(u"", out), 0);
    EXPECT_EQ(out, QStringLiteral("unchanged"));
    // The earlier rule writes the end mark before a full-width character in a run only after
    // U+E08C.
    char16_t buf[32];
    _TvHanCharToZenSjis(u"1.5漢", buf);
    EXPECT_EQ(std::u16string_view(buf), u"１\uE087．５漢");
}

TEST(StrUtil, ControlCharacterFilters) {
    char16_t buf[32];
    // Of the two U+E088 only the second stays, and both U+E086 go, which leaves 3 units.
    EXPECT_EQ(_muStr2TvHarlo(u"1\uE086\uE088a\uE088\uE086", buf), 3);
    EXPECT_EQ(std::u16string_view(buf, 3), u"1a\uE088");
    _muStrClearCntlCode(u"a\nb\uE084c\uE08Dd", buf);
    EXPECT_EQ(std::u16string_view(buf), u"abc\uE08Dd");
    QString out;
    // Unlike _muStrClearCntlCode above, this filter keeps the ordinary newline and drops only the
    // private character.
    muStrReomoveMUFC(u"a\nb\uE084c", out);
    EXPECT_EQ(out, Str(u"a\nbc"));
    EXPECT_EQ(muStrReomoveMUFC(u"\uE082x"), QStringLiteral("x"));
    _muStrTrimForFileCvDown(u"a\uE080b\uE094c\u25A1d\uE095", buf);
    EXPECT_EQ(std::u16string_view(buf), u"abcd\uE095");

    char mb[32];
    // 0x1C pairs, the wave dash and the symbol codes go; 0x85 0x66 is no special code.
    _maStrTrimForFileCvDown("a\x1C"
                            "nb\x81\x60\x85\x63\x85\x66\x85\x69"
                            "c\x1C",
                            mb);
    // The last 0x1C has no partner byte and is still dropped. The literal is split because c is a
    // hex digit and would be read as part of the escape \x66.
    EXPECT_STREQ(mb, "ab\x85\x66"
                     "c");
}

TEST(StrUtil, TerminalCutsAtWholeCharacters) {
    char a[] = "ab\x8A\xBF";
    // The size counts the terminator, so 3 bytes would fit, but the third is the lead byte of a
    // pair; the cut moves back to 2.
    _maStrTerminal(a, 4);
    EXPECT_STREQ(a, "ab");
    char b[] = "abc";
    _maStrTerminal(b, 4); // already fits
    EXPECT_STREQ(b, "abc");
    // The trail byte 0x88 of the first character looks like a lead byte: cutting before it
    // would leave a lone lead byte.
    char c[] = "\x88\x88\x41\x42";
    _maStrTerminal(c, 3);
    EXPECT_STREQ(c, "\x88\x88");
    char d[] = "\x88\x88\x8A\xBF";
    _maStrTerminal(d, 4);
    EXPECT_STREQ(d, "\x88\x88");
}

TEST(StrUtil, ShiftJisWidthConversions) {
    char buf[64];
    const QByteArray full = plat::fromUnicode(u"ＡＢ");
    // A null buffer only asks for the length: two double-byte characters give 4, without the
    // terminator.
    EXPECT_EQ(_WinAPI_HanCharToZenSjis("AB", nullptr), 4);
    EXPECT_EQ(_WinAPI_HanCharToZenSjis("AB", buf), 4);
    EXPECT_EQ(QByteArray(buf), full);
    // Runs between the special codes are mapped; the codes are kept or dropped.
    const QByteArray in =
        plat::fromUnicode(u"Ａ") + QByteArray("\x81\x60", 2) + plat::fromUnicode(u"Ｂ") + "\x1Cn";
    // With 0 the codes are kept: 1 + 2 + 1 + 2 = 6 bytes. With 1 both the wave dash and the 0x1C
    // pair go, leaving 2.
    EXPECT_EQ(_TvZenSjisToHanChar(in.constData(), buf, 0), 6);
    EXPECT_EQ(QByteArray(buf), QByteArray("A\x81\x60"
                                          "B\x1Cn"));
    EXPECT_EQ(_TvZenSjisToHanChar(in.constData(), buf, 1), 2);
    EXPECT_STREQ(buf, "AB");
}

TEST(StrUtil, Lines) {
    // The result counts line breaks, not lines: CR LF is one and U+E084 another. A lone newline,
    // checked next, is not counted.
    EXPECT_EQ(muTxtGetLineCn(u"a\r\nb\uE084c"), 2);
    EXPECT_EQ(muTxtGetLineCn(u"a\nb"), 0);
    EXPECT_EQ(muTxtGetLineCn(nullptr), -1);
    EXPECT_EQ(muTxtGetLineCn(u""), 0);

    const char16_t text[] = u"ab\r\nc";
    int endLen = -1;
    const char16_t* endPos = nullptr;
    EXPECT_EQ(muTxtNextLine(text, &endLen, &endPos), 2);
    EXPECT_EQ(endLen, 2);
    // endPos points at the line end itself and endLen is its length, so their sum is the start of
    // the next line: 2 + 2 = 4, the c.
    EXPECT_EQ(endPos + endLen, text + 4);
    EXPECT_EQ(muTxtNextLine(u"ab\uE084", &endLen, &endPos), 2);
    EXPECT_EQ(endLen, 1);
    // A named array is needed because the returned pointer is compared with the start of this same
    // text.
    const char16_t empty[] = u"";
    EXPECT_EQ(muTxtNextLine(empty, &endLen, &endPos), 0);
    EXPECT_EQ(endLen, 0);
    EXPECT_EQ(endPos, empty);

    char16_t buf[8];
    // This reader passes over U+E084 as part of the line and stops at the CR, while muTxtGetLine
    // below stops at U+E084.
    EXPECT_EQ(muStrStdGetLine(u"ab\uE084c\rd", buf, &endLen, 8), 4);
    EXPECT_EQ(std::u16string_view(buf), u"ab\uE084c");
    EXPECT_EQ(endLen, 1);
    EXPECT_EQ(muTxtGetLine(u"ab\uE084c\rd", buf, &endLen, 8), 2);
    EXPECT_EQ(endLen, 1);
    EXPECT_EQ(muTxtGetLine(u"abcdefgh", buf, &endLen, 4), 3); // cut at size - 1
    EXPECT_EQ(std::u16string_view(buf), u"abc");
    EXPECT_EQ(endLen, 0);

    int count = -1;
    const char16_t* pos = nullptr;
    const char16_t two[] = u"ab\uE084cd";
    EXPECT_EQ(muStrGetAndFiltNextLine(two, &count, buf, &pos), 1);
    EXPECT_EQ(count, 2);
    // The position stays on the line end, not after it, so a caller looping over lines has to step
    // past it.
    EXPECT_EQ(pos, two + 2);
    EXPECT_EQ(muStrGetAndFiltNextLine(u"", &count, buf, &pos), 0);

    // Widths are in half-width cells: the second line takes 2 + 2 + 1 = 5, more than the 2 and 4
    // of its neighbours.
    EXPECT_EQ(_muTxtGetCnHalfMax(u"ab\r\n漢字x\uE084abcd"), 5);
    EXPECT_EQ(_muTxtGetCnHalfMax(nullptr), 0);
}

TEST(StrUtil, TabsAndWrapping) {
    char16_t buf[64];
    // A tab becomes a fixed number of spaces, not a jump to the next tab stop, which would give 3
    // after the a. A width of 0 removes the tab.
    _muTxtUnTabify(u"a\tb", buf, 4);
    EXPECT_EQ(std::u16string_view(buf), u"a    b");
    _muTxtUnTabify(u"a\tb", buf, 0);
    EXPECT_EQ(std::u16string_view(buf), u"ab");
    _muTxtLnWrap(u"abcdefg", buf, 3);
    EXPECT_EQ(std::u16string_view(buf), u"abc\r\ndef\r\ng");
    // Line ends restart the column; control characters take none.
    _muTxtLnWrap(u"ab\r\nabc\uE084d", buf, 3);
    EXPECT_EQ(std::u16string_view(buf), u"ab\r\nabc\uE084\r\nd");
    QString out;
    // Text that exactly fills the width gets no break after it; one is written only when another
    // character follows.
    muTxtLnWrap(u"abc", out, 3);
    EXPECT_EQ(out, QStringLiteral("abc"));
}

TEST(StrUtil, CaseAndReplace) {
    char16_t t[] = u"abZｚ1";
    _muStrMakeUpper(t);
    EXPECT_EQ(std::u16string_view(t), u"ABZＺ1");
    QString q = QStringLiteral("xy");
    muStrMakeUpper(q);
    EXPECT_EQ(q, QStringLiteral("XY"));

    QString out;
    // Matches do not overlap: the first two letters are replaced and the search goes on after
    // them, so the last a stays.
    EXPECT_EQ(muStrReplace(u"aaa", out, u"aa", u"b"), 1);
    EXPECT_EQ(out, QStringLiteral("ba"));
    EXPECT_EQ(muStrReplace(u"abab", out, u"ab", u"xyz"), 2);
    EXPECT_EQ(out, QStringLiteral("xyzxyz"));
    // An empty search text matches nothing, yet the input is still copied to the output.
    EXPECT_EQ(muStrReplace(u"abc", out, u"", u"x"), 0);
    EXPECT_EQ(out, QStringLiteral("abc"));
    char16_t buf[32];
    EXPECT_EQ(_muStrReplace(u"a.b.c", buf, 1, u".", 2, u"::"), 2);
    EXPECT_EQ(std::u16string_view(buf), u"a::b::c");
}

TEST(StrUtil, CsvCells) {
    struct Case {
        std::u16string_view in, out;
    } cases[] = {
        {u"abc", u"abc"},
        {u"a,b", u"\"a,b\""},
        {u"a\"b", u"\"a\"\"b\""},
        {u"a\uE084b", u"\"a\r\nb\""},
        {u"a b\r\nc", u"\"a b\"\r\nc"},
    };
    // U+E084 is a break inside a cell and is quoted as CR LF, while a real CR LF separates rows
    // and stays outside the quotes.
    for (const Case& k : cases) {
        QString out;
        EXPECT_EQ(muStrQut2CSV(k.in, out), int(k.out.size()));
        EXPECT_EQ(out, Str(k.out));
    }
    QString out;
    EXPECT_EQ(muStrQut2CSV(nullptr, out), 0);
}

TEST(StrUtil, CodePagesAndCodeForm) {
    EXPECT_EQ(muStrU2A(u"漢a"), QByteArray("\x8A\xBF"
                                           "a"));
    EXPECT_EQ(muStrA2U("\x8A\xBF"
                       "a"),
              Str(u"漢a"));
    EXPECT_TRUE(muStrU2A(u"").isEmpty());
    // A line break becomes the pair 0x1C 'n' of the code form and comes back.
    QByteArray code;
    muStrU2Tv(u"漢\uE084b", code, 0);
    EXPECT_EQ(code, QByteArray("\x8A\xBF\x1Cn"
                               "b"));
    QString back;
    muStrTv2U(code.constData(), back, 0);
    EXPECT_EQ(back, Str(u"漢\uE084b"));
    // The output still holds the bytes from above, so this proves that empty input clears it,
    // unlike muStr2FullWidthTvHarlo.
    muStrU2Tv(u"", code, 0);
    EXPECT_TRUE(code.isEmpty());
    muStrTv2U("", back, 0);
    EXPECT_TRUE(back.isEmpty());
    muStrTv2U(nullptr, back, 0);
    EXPECT_TRUE(back.isEmpty());
}

} // namespace
