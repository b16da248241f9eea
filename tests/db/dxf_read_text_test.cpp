// DXF text codes: TEXT "%%" codes and MTEXT format codes into program text, program text into
// MTEXT and TEXT codes, and the escapes of characters outside code page 932.
#include "db/dxf/read/text_codes.h"
#include "db/geom/mvar.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Runs the text converters over tables of input and expected output, then over round trips of
// fixed and seeded random texts. Reading turns TEXT or MTEXT codes into program text, in which
// private-use characters from U+E080 on mark decorations, stacks and breaks. Writing takes the
// opposite path in two steps: dxfText2TextCode or dxfText2MTextCode makes the codes, then
// brEncodeDxfText turns characters into \U+ or \M+ escapes, so the order of the two calls matters.
// The escape functions are also tested alone, under a fixture that resets the global flag on which
// the encoder's result depends.
struct Case {
    const char16_t* in;
    const char16_t* out;
};

// Without a length, fromUtf16 reads up to the terminating zero, so a table text cannot contain
// U+0000.
QString str(const char16_t* s) {
    return QString::fromUtf16(s);
}

TEST(DxfTextCodes, TextCodesToProgramText) {
    // A number is read with three digits first, then with two: "%%0320" uses 032 and leaves "0",
    // while "%%320" is out of range as 320, so it uses 32 and also leaves "0". Program text has
    // one decoration mark in force at a time. In "%%uA%%oB%%oC%%u" the end of the overline
    // therefore writes the underline mark U+E08A again, and U+E08C comes when both are off.
    const Case cases[] = {
        {u"%%32", u"\u3000"},
        {u"%%032", u"\u3000"},
        {u"%%0320", u"\u30000"},
        {u"%%320", u"\u30000"},
        {u"a%%130b", u"ab"},
        {u"a%%31b", u"ab"},
        {u"%%31", u""},
        {u"%%65%%065%%99%%129", u"\uFF21\uFF21\uFF43\u03C6"},
        {u"%%34%%39%%92%%96%%126%%127%%128", u"\u201D\u2019\uFFE5\u2018\uFFE3\u00B0\u00B1"},
        {u"%%d%%p%%c", u"\u00B0\u00B1\u03C6"},
        {u"%%D%%P%%C", u"\u00B0\u00B1\u03C6"},
        {u"%%%", u"\uFF05"},
        {u"50%", u"50%"},
        {u"a%%xbc", u"abc"},     // unknown letter: three characters dropped
        {u"a%%!bc", u"abc"},     // below "0": three
        {u"a%%\uFF41bc", u"ac"}, // full-width third character: four
        {u"%%1", u""},           // fewer than four: all
        {u"x%%", u"x"},
        {u"\u00F0x\u00F0", u"\u3000\u3000"},
        {u"%%uA%%oB%%oC%%u", u"\uE08AA\uE089B\uE08AC\uE08C"},
        {u"%%uA%%oB%%uC%%o", u"\uE08AA\uE089BC\uE08C"},
        {u"%%oA%%uB%%uC%%o", u"\uE089A\uE08AB\uE089C\uE08C"},
        {u"%%oA%%uB%%oC%%u", u"\uE089A\uE08ABC\uE08C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_coDxfCode2Text(str(c.in)), str(c.out)) << QString::fromUtf16(c.in).toStdString();
}

TEST(DxfTextCodes, NumericLookupAndDropLengths) {
    QString ch;
    // The result is the number of characters used, counting the two percent signs: 4 for "%%32"
    // and 5 for "%%129". Zero means that there is no such code.
    EXPECT_EQ(_coDxfNumCode2Char(u"%%32x", ch), 4);
    EXPECT_EQ(ch, QString(QChar(0x3000)));
    EXPECT_EQ(_coDxfNumCode2Char(u"%%129", ch), 5);
    // The three-digit lookup refuses "%%32x". The variable still holds a character from the lookup
    // above, so the empty string shows that a failed lookup clears its output.
    EXPECT_EQ(_coDxfNumCode3Char(u"%%32x", ch), 0);
    EXPECT_TRUE(ch.isEmpty());
    EXPECT_EQ(_coDxfNumCode2Char(u"%%130", ch), 0);
    EXPECT_TRUE(ch.isEmpty());
    EXPECT_EQ(_coDxfNumCode2Char(u"%%031", ch), 0);
    // These lengths say how much to skip when no character results. At most three digits belong to
    // a code, so "%%1304" gives 5 and its "4" stays as text. A text that ends early gives what is
    // left, 3 for "%%1". A full-width third character takes the next one with it, which makes 4.
    const struct {
        const char16_t* text;
        int length;
    } drops[] = {{u"%%1", 3}, {u"%%130", 5}, {u"%%1304", 5}, {u"%%31z", 4}, {u"%%xyz", 3},
                 {u"%% yz", 3}, {u"%%\u3042yz", 4}};
    for (const auto& d : drops) EXPECT_EQ(_coDxfCodeLength(d.text), d.length);
}

TEST(DxfTextCodes, TextCountsHalfAndFullWidth) {
    // "A" and "b" are the two half-width characters. The degree sign, the kana, the full-width A
    // and the full-width space are the four wide ones. The overline mark is not counted, and
    // U+00F0 swallows the "z" after it to give one full-width space.
    int half = -1, full = -1;
    EXPECT_EQ(_coDxfCode2Text(u"Ab%%d\u3042%%o%%65\u00F0z", &half, &full),
              str(u"Ab\u00B0\u3042\uE089\uFF21\u3000"));
    EXPECT_EQ(half, 2);
    EXPECT_EQ(full, 4);
    // The variable still holds 4 from the call above, so 0 shows that a count is overwritten and
    // not added to.
    _coDxfCode2Text(u"x", nullptr, &full); // either pointer may be null
    EXPECT_EQ(full, 0);
}

TEST(DxfTextCodes, MTextToProgramText) {
    // Within a stack a comma becomes a decimal point and one space after "^" is dropped, but the
    // comma in "x,y" after the ";" stays. A plus-minus sign also starts a stack, without the
    // opening mark U+E082. A code that needs a ";" and has none takes the rest of the text, as in
    // "a\Q15", while an unknown letter or a lone backslash at the end is kept as text.
    const Case cases[] = {
        {u"\\S1^2;", u"\uE0821\uE085\uE0832\uE086"},
        {u"\\S1^ 2;", u"\uE0821\uE085\uE0832\uE086"},
        {u"\\S1,5^2;x,y", u"\uE0821.5\uE085\uE0832\uE086x,y"},
        {u"\u00B11^2;", u"\u00B11\uE085\uE0832\uE086"},
        {u"{\\fArial|b0|i0;text}", u"text"},
        {u"{\\fArial;text}", u"text"},
        {u"a\\Pb\\Xc", u"a\r\nb\r\nc"},
        {u"\\\\\\{\\}\\~", u"\\{} "},
        {u"\\H2.5x;big\\C1;\\W0.8;w", u"bigw"},
        {u"a\\Q15", u"a"},
        {u"{\\c0;red}\\pxqc;mid", u"redmid"},
        {u"\\OA\\O\\oB\\o", u"\uE089A\uE08CB"},
        {u"\\LA\\OB\\oC\\l", u"\uE08AA\uE089B\uE08AC\uE08C"},
        {u"\\Zq\\", u"\\Zq\\"},
        {u"%%d{%%uX%%u}", u"\u00B0\uE08AX\uE08C"},
    };
    for (const Case& c : cases) {
        QString out, font;
        _coDxfMTextCode2Text(out, str(c.in), nullptr, nullptr, &font);
        EXPECT_EQ(out, str(c.out)) << QString::fromUtf16(c.in).toStdString();
    }
}

TEST(DxfTextCodes, MTextFontNameAndCounts) {
    // The font name is reported when the text opens with "{\f". With text before the brace, or
    // with no brace, the string stays empty. The name ends at "|" or ";", whichever comes first.
    const struct {
        const char16_t* in;
        const char* font;
    } fonts[] = {{u"{\\fArial|b0|i0;text}", "Arial"},
                 {u"{\\fArial;text}", "Arial"},
                 {u"x{\\fArial;text}", ""},
                 {u"\\fArial;text", ""}};
    for (const auto& f : fonts) {
        QString out, font = QStringLiteral("");
        _coDxfMTextCode2Text(out, f.in, nullptr, nullptr, &font);
        EXPECT_EQ(font, QString::fromLatin1(f.font));
    }
    QString out, font = QStringLiteral("pre:");
    // Both counts start at 7 to show that the call resets them. The font string behaves
    // differently: the name is appended to what the caller passed, so "pre:" becomes "pre:MS".
    int half = 7, full = 7;
    _coDxfMTextCode2Text(out, u"{\\fMS;a\u3042\\\\\\S1^2;\\P}", &half, &full, &font);
    EXPECT_EQ(font, QStringLiteral("pre:MS"));
    // "{", "a", "\\", "1", "2", "}" half; the kana full; codes and stack marks uncounted.
    EXPECT_EQ(half, 6);
    EXPECT_EQ(full, 1);
}

TEST(DxfTextCodes, ProgramTextToMText) {
    // The first number is the height of decimals in percent: 50 turns the ".5" of "12.5" into a
    // stack under \H0.50x, and 100 leaves "12.5" plain. The second is the height of stacked parts,
    // 70 giving \H0.70x. With the third set to 1 the decimals are written as "\S.5" instead of "\S
    // ^ .5".
    const DxfTextRatio half{50, 70, 0};
    const DxfTextRatio full{100, 100, 0};
    const DxfTextRatio halfStacked{50, 70, 1};
    const struct {
        const char16_t* in;
        DxfTextRatio ratio;
        const char16_t* out;
        // Counts the \P codes written. Two line characters in a row make one break, so "\r\n",
        // "\n\n" and "\n\r" count once each and the fourth row gives 4 with its last single "\r".
        int breaks;
    } cases[] = {
        {u"12.5", half, u"12{_T(\\H0.50x;\\S ^ .5)}", 0},
        {u"12.5", full, u"12.5", 0},
        {u"12.5", halfStacked, u"12{_T(\\H0.50x;\\S.5)}", 0},
        {u"12.5mm", half, u"12{_T(\\H0.50x;\\S ^ .5);}mm", 0},
        {u"x\uE089y\uE08Cz", full, u"x{\\Oy)}z", 0},
        {u"\uE089a\uE08Ab", full, u"{\\Oa)}{\\Lb)}", 0},
        {u"AB\uE084CD", full, u"AB\\PCD", 1},
        {u"a\r\nb\n\nc\n\r\rd", full, u"a\\Pb\\Pc\\P\\Pd", 4},
        {u"\uE0821\uE085\uE0832\uE086", half, u"{_T(\\H0.70x;\\S1^ 2);}", 0},
        {u"\uE0821\uE0832\uE086", half, u"{_T(\\H0.70x;\\S1^ ;}{_T(\\H0.70x;2);}", 0},
        {u"\uE0831\uE0822\uE086", half, u"{_T(\\H0.70x;1);}{_T(\\H0.70x;\\S2);}", 0},
        {u"a\uE087b", half, u"ab)}", 0},
        {u"a\uE087b", full, u"ab", 0},
        // A backslash and a brace of the text are written as themselves.
        {u"\uE090a\uE08E\uE08F\uE08D\\{", half, u"{_T(\\H0.70x;\\A1a\uE08D\\\\\\{", 0},
        // Inside a stack "^", ";" and "," are escaped, and so are control characters.
        {u"\uE0821^;,\t\uE086\u00B1^;,\t", full, u"{_T(\\H1.00x;\\S1\\U+005E\\U+003B\\U+002C\\U+0009);}\u00B1\\U+005E\\U+003B\\U+002C\\U+0009", 0},
        {u"^;,\t%%", full, u"^ ;,^I\\U+0025%", 0},
    };
    for (const auto& c : cases) {
        int breaks = -1;
        EXPECT_EQ(dxfText2MTextCode(c.in, u"", c.ratio, &breaks), str(c.out))
            << QString::fromUtf16(c.in).toStdString();
        EXPECT_EQ(breaks, c.breaks);
    }
    // U+E08B is the place of the second argument. If that is empty, "<>" is written, which in a
    // DXF dimension text stands for the measured value.
    EXPECT_EQ(dxfText2MTextCode(u"R\uE08B", u"10.5", full), QStringLiteral("R10.5"));
    EXPECT_EQ(dxfText2MTextCode(u"R\uE08B", u"", full), QStringLiteral("R<>"));
}

TEST(DxfTextCodes, ProgramTextToTextCodes) {
    // A percent sign is escaped when another follows it, so "%%%" becomes two escapes and a plain
    // "%". A backslash is escaped before "U+" or "M+" in either case, but not before "x". The
    // counts refer to the program text and not to the longer output: the "%%%" row still counts 3.
    // A repeated overline mark writes no second %%o, because that would switch the overline off.
    const struct {
        const char16_t* in;
        const char16_t* out;
        int half, full;
    } cases[] = {
        {u"a%b", u"a%b", 3, 0},
        // Texts are written as they stand: no "%%" code, escape or caret code is opened.
        {u"%%c5%%D", u"\\U+0025%c5\\U+0025%D", 7, 0},
        {u"%%x", u"\\U+0025%x", 3, 0},
        {u"%%%", u"\\U+0025\\U+0025%", 3, 0},
        {u"\\U+0041\\m+19573\\x", u"\\U+005CU+0041\\U+005Cm+19573\\x", 17, 0},
        {u"a\tb\u0001\u001F^J^", u"a^Ib^A^_^ J^ ", 8, 0},
        {u"a\r\nb\rc\nd\uE084e", u"a\uE084b\uE084c\uE084d\uE084e", 5, 0},
        {u"\uE089a\uE08Ab\uE08C", u"%%oa%%o%%ub%%u", 2, 0},
        {u"\uE08Aa\uE089b\uE08Cc", u"%%ua%%u%%ob%%oc", 3, 0},
        {u"\uE089a\uE089b\uE08C", u"%%oab%%o", 2, 0},
        {u"\uE080\uE081\uE08B\uE090", u"\uE080\uE081\uFF0B\uFF0B", 0, 4},
        {u"\uE082\uE083\uE085\uE086\uE087\uE088\uE08E\uE08F\uE08D\u3042", u"\uE08D\u3042", 0, 2},
    };
    for (const auto& c : cases) {
        int half = -1, full = -1;
        EXPECT_EQ(dxfText2TextCode(c.in, &half, &full), str(c.out))
            << QString::fromUtf16(c.in).toStdString();
        EXPECT_EQ(half, c.half);
        EXPECT_EQ(full, c.full);
    }
}

// A single decoration written as TEXT codes reads back to the same program text.
TEST(DxfTextCodes, TextDecorationsRoundTrip) {
    // Two decorations side by side would gain a mark: an overlined "a" followed by an underlined
    // "b" is written as "%%oa%%o%%ub%%u", and the second %%o reads back as a U+E08C of its own.
    const char16_t* texts[] = {u"x\uE089y\uE08Cz", u"\uE08Aab\uE08C"};
    for (const char16_t* t : texts) EXPECT_EQ(_coDxfCode2Text(dxfText2TextCode(t)), str(t));
}

// Program texts written as TEXT and as MTEXT strings (codes, then the engine's escapes) read
// back as the same texts.
TEST(DxfTextCodes, TextsReadBackAsWritten) {
    const char16_t* texts[] = {
        u"%%c%%d%%p 100%", u"\\U+0041", u"\\M+19573", u"\\u+20ac\\", u"a\tb\u0001c\u001F", u"^J^ ^",
        u"%", u"%%", u"%%%", u"%%%%u", u"50%%o", u"\u00F0x", u"\u20AC\u4E0D%%c", u"{a}\\P\\S1^2;",
        u"\u00B1 1;2,3^4", u"\u00B1\t%%", u"a\\", u"\\",
    };
    const DxfTextRatio plain;
    for (const char16_t* t : texts) {
        SCOPED_TRACE(QString::fromUtf16(t).toStdString());
        const QString text = str(t);
        // "%%c" is written as "\U+0025%c". It must come back as "%%c" and not as a diameter sign,
        // so the reader may not let a percent sign from an escape open a code.
        EXPECT_EQ(_coDxfCode2Text(brEncodeDxfText(dxfText2TextCode(text))), text);
        // The second form repeats the text after a line break, so the end of a text meets a \P
        // code. The text "a\" checks that its last backslash does not run into that code.
        for (const QString& lines : {text, text + QStringLiteral("\r\n") + text}) {
            QString out;
            _coDxfMTextCode2Text(out, brEncodeDxfText(dxfText2MTextCode(lines, u"", plain)), nullptr, nullptr, nullptr);
            EXPECT_EQ(out, lines);
        }
    }
    // Random texts of the characters that make codes, at several lengths.
    std::mt19937 rng(80);
    // Repeated characters come up more often, which makes "%%" and "\" sequences likely. Line
    // breaks are absent because the TEXT writer turns them into U+E084, and the comparison with
    // the source text would fail.
    const char16_t alphabet[] = u"%%%\\\\^^;,{}UuMm+0123456789ABCDEFcdpou \t\u0001\u001F\u00B1\u00F0\u20AC\u4E0D\u3042";
    // The distribution includes both ends and std::size counts the terminating zero, so the last
    // valid index is the size minus 2.
    std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 2);
    for (int length : {1, 2, 5, 20, 200}) {
        for (int k = 0; k < 200; ++k) {
            QString text;
            for (int i = 0; i < length; ++i) text += QChar(alphabet[pick(rng)]);
            // ASSERT ends the test at the first text that differs, and the message shows that
            // text, so one fault does not print hundreds of failures.
            ASSERT_EQ(_coDxfCode2Text(brEncodeDxfText(dxfText2TextCode(text))), text) << text.toStdString();
            QString out;
            _coDxfMTextCode2Text(out, brEncodeDxfText(dxfText2MTextCode(text, u"", plain)), nullptr, nullptr, nullptr);
            ASSERT_EQ(out, text) << text.toStdString();
        }
    }
}

// Keeps the global flag at 0 before and after each test. With the flag at 1 the encoder leaves the
// euro sign as it is, so a value left over would change the results of later tests.
class DxfEscapes : public ::testing::Test {
protected:
    void SetUp() override { _CKMVar::sm_bUseOpenDirectIF = 0; }
    void TearDown() override { _CKMVar::sm_bUseOpenDirectIF = 0; }
};

TEST_F(DxfEscapes, EncodeForTheEngine) {
    // An escape covers one UTF-16 unit, so a character beyond U+FFFF takes two, one for each
    // surrogate. U+4E0D is written by its code page 932 code 9573 after "\M+1", while the kana and
    // the other kanji stay as they are.
    const Case cases[] = {
        {u"\u20AC", u"\\U+20AC"},
        {u"\u4E0D", u"\\M+19573"},
        {u"a b\u3042\u6F22", u"a b\u3042\u6F22"},
        {u"\u00E9\U0001F600", u"\\U+00E9\\U+D83D\\U+DE00"},
    };
    for (const Case& c : cases) EXPECT_EQ(brEncodeDxfText(c.in), str(c.out));
    EXPECT_EQ(brEncodeDxfText(u"a b\u20AC", true), QString::fromUtf16(u"a_b\\U+20AC"));
    // With the flag set the euro sign passes unescaped, but U+4E0D is still written as \M+19573.
    // TearDown clears the flag again, also after a failed check.
    _CKMVar::sm_bUseOpenDirectIF = 1;
    EXPECT_EQ(brEncodeDxfText(u"a b\u20AC\u4E0D", true), QString::fromUtf16(u"a_b\u20AC\\M+19573"));
    EXPECT_TRUE(brIsCp932Char(u'\u3042'));
    EXPECT_FALSE(brIsCp932Char(u'\u20AC'));
}

TEST_F(DxfEscapes, DecodeEscapes) {
    // A well-formed escape whose code does not exist becomes "?". One that is malformed, too short
    // or holds a wrong digit stays in the text letter for letter. The digit after "\M+" picks the
    // code page of the four hex digits that follow.
    const Case cases[] = {
        {u"\\U+20AC", u"\u20AC"},
        {u"x\\u+20acy", u"x\u20ACy"},
        {u"\\M+19573", u"\u4E0D"},
        {u"\\m+19573", u"\u4E0D"},
        {u"\\M+182A0", u"\u3042"},
        {u"\\M+18145", u"\u30FB"}, // the default character's own code
        {u"\\M+1FFFF", u"?"},      // undefined double-byte code
        {u"\\M+10041", u"?"},      // not a lead byte
        {u"\\M+2FFFF", u"?"},
        {u"\\M+19G73", u"\\M+19G73"},
        {u"\\U+20A", u"\\U+20A"},  // too short
        {u"\\M+1957", u"\\M+1957"},
        {u"\\U20AC", u"\\U20AC"},
        {u"\\M+x9573", u"\\M+x9573"},
        {u"\\M+99573", u"\u4E0D"}, // any other digit: the ANSI code page
        // Peer codecs: cp950, cp949, johab and gbk.
        {u"\\M+2A4A4\\M+2C163\\M+2C073\\M+2A578", u"\u4E2D\u7E41\u9F8D\u53F0"},
        {u"\\M+3C7D1\\M+3B1B9\\M+3C652\\M+3F9D3", u"\uD55C\uAD6D\uD7A3\u6F22"},
        {u"\\M+4D065\\M+48B69\\M+48861\\M+4D3BD\\M+48862", u"\uD55C\uAE00\uAC00\uD7A3\uAC01"},
        {u"\\M+5BCF2\\M+5CCE5\\M+5D6D0\\M+5C1FA", u"\u7B80\u4F53\u4E2D\u9F99"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brDecodeDxfText(c.in), str(c.out)) << QString::fromUtf16(c.in).toStdString();
}

TEST_F(DxfEscapes, ForeignCharacterTest) {
    // An escape counts as foreign when its character lies outside code page 932. "\U+0025" and
    // "\U+005C", which the program's own TEXT writer produces, do not count, nor does "\M+1",
    // whose digit names code page 932 itself.
    const struct {
        const char16_t* text;
        bool foreign;
    } cases[] = {{u"a\\U+20AC", true}, {u"\\u+20ac", true},  {u"\\M+19573", false},
                 {u"\\M+2A4A4", true}, {u"\\M+5BCF2", true}, {u"\\M+6BCF2", false},
                 {u"\\U+20A", false},  {u"plain", false},   {u"\\U+0025\\U+005C", false}};
    for (const auto& c : cases) EXPECT_EQ(brHasForeignChars(c.text), c.foreign);
}

// Random texts of every length scale survive encoding and decoding unchanged.
TEST_F(DxfEscapes, EncodeDecodeRoundTrip) {
    std::mt19937 rng(32);
    std::uniform_int_distribution<int> unit(0x20, 0xFFFD);
    for (int length : {1, 10, 1000, 100000}) {
        QString text;
        for (int i = 0; i < length; ++i) {
            char16_t u = char16_t(unit(rng));
            // A random surrogate would usually stand without its partner and could not be
            // converted. U+4E0D replaces it, which also brings in many \M+1 escapes.
            if (u >= 0xD800 && u < 0xE000) u = 0x4E0D;
            text += QChar(u);
        }
        const QString encoded = brEncodeDxfText(text);
        // The computed length must equal the number of bytes that the conversion really makes. The
        // next check shows that the encoded text passes through code page 932 without loss, so no
        // character that needs an escape was left bare.
        EXPECT_EQ(GetMBLength(encoded), plat::fromUnicode(encoded).size());
        EXPECT_EQ(plat::toUnicode(plat::fromUnicode(encoded)), encoded);
        EXPECT_EQ(brDecodeDxfText(encoded), text) << length;
    }
}

TEST(DxfTextLength, CodePage932Bytes) {
    EXPECT_EQ(GetMBLength(u""), 0);
    EXPECT_EQ(GetMBLength(u"abc"), 3);
    EXPECT_EQ(GetMBLength(u"\u3042\u3044"), 4);
    EXPECT_EQ(GetMBLength(u"\uFF71\u20AC"), 2); // half-width kana one byte; "?" for the euro
}

} // namespace
