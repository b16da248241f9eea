// Text controls between the display form and the code form, the narrow string record and the
// user-defined character codes.

#include "db/text/text_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A UTF-16 text from units (28 is the escape).
QString U(std::initializer_list<char16_t> units) {
    QString s;
    for (char16_t c : units)
        s += QChar(c);
    return s;
}
QString C(const char* text) {
    return QString::fromLatin1(text);
}
// A narrow text from bytes.
QByteArray B(std::initializer_list<int> bytes) {
    // A 0 in the list is stored and counted in size() like any other byte, so inputs read as C
    // strings end with one and the expected outputs leave it out.
    QByteArray b;
    for (int v : bytes)
        b.append(char(v));
    return b;
}

TEST(TextControls, CodeToDisplay) {
    struct Case {
        QString code;
        // 0 turns the 'n' pair into the display character 0xE084, 1 into CR LF.
        int crlf;
        QString text;
        int result;
    };
    const Case cases[] = {
        {U({'A', 28, 'u', '2'}), 0, U({'A', 0xE082, '2'}), 1},
        {U({'A', 28, 'z', '2'}), 0, U({'A', 28, 'z', '2'}), 1}, // unknown key kept
        {U({'A', 28}), 0, U({'A', 28}), 1},                     // escape at the end kept
        {U({'A', 28, 'n', 'B'}), 0, U({'A', 0xE084, 'B'}), 1},
        {U({'A', 28, 'n', 'B'}), 1, C("A\r\nB"), 1},
        {U({28, 'v', 28, 'k', 28, 'a', 28, 'm'}), 0, U({0xE08B, 0xE08E, 0xE08F, 0xE090}), 1},
        {QString(), 0, QString(), 0},
    };
    for (const Case& c : cases) {
        // The junk shows that the output is replaced even when the call returns 0: the empty case
        // must leave it empty.
        QString out = "junk";
        EXPECT_EQ(_CZlStr::ckCodeToTextU(c.code, out, c.crlf), c.result);
        EXPECT_EQ(out, c.text) << c.code.toStdString();
    }
    // Every control survives the round trip.
    for (const ZlTextCntl& t : g_zlTextCntls) {
        QString text = U({'x', t.display, 'y'});
        QString code;
        QString back;
        _CZlStr::ckTextToCodeU(text, code, 0, 0, 0);
        EXPECT_EQ(code, U({'x', 28, char16_t(t.key), 'y'}));
        _CZlStr::ckCodeToTextU(code, back, 0);
        EXPECT_EQ(back, text);
        EXPECT_TRUE(_kIsTextCntl(t.display));
    }
    // The control codes have holes. 0xE08D lies between 0xE08B and 0xE08E, which the 'v' and 'k'
    // pairs above give, so a plain range check would fail here.
    EXPECT_FALSE(_kIsTextCntl(0xE08D));
    EXPECT_FALSE(_kIsTextCntl(0xE081));
}

TEST(TextControls, DisplayToCode) {
    struct Case {
        QString text;
        // perLine is the number of characters after which a break is forced, tab the number of
        // blanks that replace a tab; 0 turns either off. The blanks are not aligned to a stop:
        // "A\tB" with 4 gets four, not the three that would reach column 4.
        int crLf, perLine, tab;
        QString code;
        int result;
    };
    const QString br = U({28, 'n'});
    // With crLf set, a line of blanks between two breaks disappears with one of the breaks, while
    // an empty line keeps both. Breaks with no text at all give an empty code and 0, as empty
    // input does.
    const Case cases[] = {
        {C("ABCDE"), 0, 3, 0, C("ABC") + br + C("DE"), 1},
        {C("A\tB"), 0, 0, 4, C("A    B"), 1},
        {C("A\tB"), 0, 0, 0, C("A\tB"), 1},
        {C("\r\n\r\n"), 1, 0, 4, QString(), 0},
        {C("Open\r\nClose"), 1, 0, 4, C("Open") + br + C("Close"), 1},
        {C("A\r\n   \r\nB"), 1, 0, 4, C("A") + br + C("B"), 1},
        {C("A\r\n\r\nB"), 1, 0, 4, C("A") + br + br + C("B"), 1},
        {C("A\n\nB"), 1, 0, 0, C("A") + br + C("B"), 1}, // LF LF counts as one break
        {C("A\r\rB"), 1, 0, 0, C("A") + br + br + C("B"), 1},
        {C("A\r\nB"), 0, 0, 0, C("A\r\nB"), 1},             // breaks kept as characters
        {C("AB  "), 0, 0, 4, C("AB  "), 1},                 // trailing blanks stay after text
        {C("AB\tCD"), 0, 3, 4, C("AB ") + br + C("CD"), 1}, // blanks filling a line vanish
        {C("AB\t\t"), 0, 2, 4, C("AB") + br, 1},            // a forced break before tabs only
        {U({'A', 0xE084, 'B'}), 0, 0, 0, U({'A', 28, 'n', 'B'}), 1},
        {QString(), 1, 0, 0, QString(), 0},
    };
    for (const Case& c : cases) {
        QString out = "junk";
        EXPECT_EQ(_CZlStr::ckTextToCodeU(c.text, out, c.crLf, c.perLine, c.tab), c.result)
            << c.text.toStdString();
        EXPECT_EQ(out, c.code) << c.text.toStdString();
    }
}

TEST(TextControls, ShiftJisForms) {
    // A Shift-JIS character counts as one; controls become their user-defined codes.
    QByteArray out;
    // The 'u' pair becomes the user-defined code 0xF0 0xC3; 'q' is no known key, so its pair
    // passes through unchanged.
    EXPECT_EQ(_CZlStr::ckCodeToText(B({0x82, 0xA0, 28, 'u', '2', 28, 'q', 0}).constData(), out, 0), 1);
    EXPECT_EQ(out, B({0x82, 0xA0, 0xF0, 0xC3, '2', 28, 'q'}));
    EXPECT_EQ(_CZlStr::ckCodeToText(B({'A', 28, 'n', 'B', 0}).constData(), out, 1), 1);
    EXPECT_EQ(out, QByteArray("A\r\nB"));
    // Old program-specific codes come in as user-defined codes and go out in the old form.
    EXPECT_EQ(_CZlStr::ckCodeToText(B({0x84, 0x9F, 0x85, 0x63, 0}).constData(), out, 0), 1);
    EXPECT_EQ(out, B({0xF0, 0x40, 0xF0, 0xC1}));
    // Two characters fill a line, so the first forced break comes before 0x82 0xA2. The control
    // 0xF0 0xC5 then gives a break of its own and also takes the second place of that line, so
    // another break is forced before 'x'.
    EXPECT_EQ(_CZlStr::ckTextToCode(B({0xF0, 0x40, 0x82, 0xA0, 0x82, 0xA2, 0xF0, 0xC5, 'x', 0}).constData(),
                                    out, 0, 2, 0),
              1);
    EXPECT_EQ(out, B({0x84, 0x9F, 0x82, 0xA0, 28, 'n', 0x82, 0xA2, 28, 'n', 28, 'n', 'x'}));
    // The buffer still holds the previous result here, so this also checks that empty input clears
    // it.
    EXPECT_EQ(_CZlStr::ckTextToCode("", out, 0, 0, 0), 0);
    EXPECT_TRUE(out.isEmpty());
}

TEST(TextControls, UserDefinedCodes) {
    struct Case {
        int lead, trail, index;
    };
    // Each lead byte from 0xF0 to 0xF9 covers 188 trail bytes, 0x40 to 0xFC without 0x7F, so
    // trails above 0x7F count one less. For 0xF9 0xFC that is 9 * 188 + 188 - 1 = 1879, the last
    // index.
    const Case cases[] = {{0xF0, 0x40, 0},   {0xF0, 0x7E, 62},   {0xF0, 0x80, 63}, {0xF0, 0xFC, 187},
                          {0xF1, 0x40, 188}, {0xF9, 0xFC, 1879}, {0xF0, 0x7F, -1}, {0xFA, 0x40, -1},
                          {0xEF, 0x40, -1},  {0xF0, 0x3F, -1},   {0xF0, 0xFD, -1}, {0xF0, 0xC3, 130}};
    for (const Case& c : cases) {
        const char code[3] = {char(c.lead), char(c.trail), 0};
        EXPECT_EQ(_kGaijiCodeToIndex(code), c.index) << std::hex << c.lead << " " << c.trail;
        if (c.index < 0) continue;
        char back[2] = {0, 0};
        ASSERT_EQ(_kGaijiIndexToCode(c.index, back), 1);
        // char may be signed, and 0xF0 would then compare as a negative number without the cast.
        EXPECT_EQ(BYTE(back[0]), c.lead);
        EXPECT_EQ(BYTE(back[1]), c.trail);
    }
    // 1880 is one past the last index; a refused index must leave the caller's bytes alone.
    char keep[2] = {'a', 'b'};
    EXPECT_EQ(_kGaijiIndexToCode(1880, keep), 0);
    EXPECT_EQ(_kGaijiIndexToCode(-1, keep), 0);
    EXPECT_EQ(keep[0], 'a');
}

TEST(TextControls, OldCodeConversion) {
    struct Case {
        QByteArray old, ud;
    };
    // The first pairs fit one straight run: 0x84 0x9F to 0x84 0xFC are 94 codes, indexes 0 to 93,
    // so 0x85 0x40 has index 94, which is 0xF0 0x9F. After 0x85 0x64 the targets jump, passing
    // over codes such as 0xF0 0xC3 and 0xF0 0xC5 that belong to controls.
    const Case cases[] = {
        {B({0x84, 0x9F}), B({0xF0, 0x40})}, {B({0x84, 0xFC}), B({0xF0, 0x9E})},
        {B({0x85, 0x40}), B({0xF0, 0x9F})}, {B({0x85, 0x61}), B({0xF0, 0xC0})},
        {B({0x85, 0x63}), B({0xF0, 0xC1})}, {B({0x85, 0x64}), B({0xF0, 0xC2})},
        {B({0x85, 0x65}), B({0xF0, 0xCE})}, {B({0x85, 0x67}), B({0xF0, 0xD3})},
        {B({0x85, 0x69}), B({0xF0, 0xD5})},
    };
    for (const Case& c : cases) {
        // The conversion works in place, which is possible because both forms take two bytes; the
        // copy keeps c.old intact for the comparison after the way back.
        QByteArray t = c.old;
        EXPECT_EQ(_kConvertStringSJisTVane(t.data(), 1), 1);
        EXPECT_EQ(t, c.ud) << c.old.toHex().toStdString();
        EXPECT_EQ(_kConvertStringSJisTVane(t.data(), 0), 1);
        EXPECT_EQ(t, c.old) << c.old.toHex().toStdString();
    }
    // Codes that are neither stay; the controls stay user-defined.
    QByteArray other = B({0x85, 0x66, 0x82, 0xA0, 0xF0, 0xC5, 'A'});
    EXPECT_EQ(_kConvertStringSJisTVane(other.data(), 1), 0);
    EXPECT_EQ(_kConvertStringSJisTVane(other.data(), 0), 0);
    EXPECT_EQ(other, B({0x85, 0x66, 0x82, 0xA0, 0xF0, 0xC5, 'A'}));
    // A result of 1 does not mean that the text changed: this trail byte lies below 0x9F, where
    // the old codes begin, and the bytes stay.
    QByteArray lead84 = B({0x84, 0x40});
    EXPECT_EQ(_kConvertStringSJisTVane(lead84.data(), 1), 1); // met a 0x84 lead byte
    EXPECT_EQ(lead84, B({0x84, 0x40}));
    EXPECT_EQ(_kConvertStringSJisTVane(nullptr, 1), 0);
    // A trail byte that looks like a lead byte is stepped over with its character.
    QByteArray trail = B({0x81, 0x84, 0x9F});
    // A scan byte by byte would find 0x84 0x9F here and write 0xF0 0x40 over it, breaking the
    // character 0x81 0x84.
    _kConvertStringSJisTVane(trail.data(), 1);
    EXPECT_EQ(trail, B({0x81, 0x84, 0x9F}));
}

TEST(NarrowString, RecordAndLines) {
    _CZlStr s;
    EXPECT_EQ(s.ckIsEmpty(), 1);
    EXPECT_EQ(s.ckChkString(), 0);
    s.ckSetStr("AB");
    // The size includes the terminating zero.
    EXPECT_EQ(s.ckGetSize(), 3);
    _CZlStr d;
    EXPECT_EQ(s.ckDup_CZlStr(&d), 1);
    EXPECT_EQ(d.ckIsSame(s), 1);
    // This compares addresses, not characters: the copy needs a buffer of its own.
    EXPECT_NE(d.ckGetStr(), s.ckGetStr());
    d.ckSetStr("");
    EXPECT_EQ(d.ckIsEmpty(), 1);
    EXPECT_EQ(d.ckIsSame(s), 0);
    EXPECT_EQ(d.ckIsSame(_CZlStr()), 1);
    const std::string longText(70000, 'x');
    s.ckSetStr(longText.c_str());
    // The size stops at the largest 16-bit value; 70001 bytes would otherwise wrap round to 4465.
    EXPECT_EQ(s.ckGetSize(), 65535);

    // An escape pair alone is not enough for ckChkString to return 1: 'n' and 'u' give 0, 'v'
    // gives 1.
    s.ckSetStr(B({28, 'n', 28, 'u', 0}).constData());
    EXPECT_EQ(s.ckChkString(), 0);
    s.ckSetStr(B({28, 'v', 0}).constData());
    EXPECT_EQ(s.ckChkString(), 1);
    EXPECT_EQ(_CZlStr::s_ckIsThereLeadCode_v(s.ckGetStr()), 1);
    s.ckSetStr(B({28, 'o', 'x', 0}).constData());
    EXPECT_EQ(s.ckGetFormLeadType(), 1);

    QByteArray t = B({'A', 28, 'u', 'B', 28, 'k', '\n', 'C', 0});
    _CZlStr::s_ckClearCntlCode(t.data());
    // The text was shortened in place, so the array's own size is out of date and the result is
    // read up to its new terminator.
    EXPECT_EQ(QByteArray(t.constData()), B({'A', 'B', 28, 'k', 'C'}));

    char wrapped[258];
    EXPECT_EQ(_CZlStr::s_ckSetTextLengTV(wrapped, "ABCD", 4, 2), 6);
    EXPECT_EQ(QByteArray(wrapped), B({'A', 'B', 28, 'n', 'C', 'D'}));
    EXPECT_EQ(_CZlStr::s_ckSetTextLengTV(wrapped, "ABC", 3, 5), 3);
    EXPECT_EQ(QByteArray(wrapped), QByteArray("ABC"));
    const std::string many(400, 'z');
    // In full this would take 400 characters and 39 breaks of two bytes, 478 in all. The result is
    // cut so that it fits the 258 bytes with its terminator.
    EXPECT_LE(_CZlStr::s_ckSetTextLengTV(wrapped, many.c_str(), 400, 10), 257);
    // Breaks are counted, not lines. The doubled escape is taken as a pair, so the 'n' after it is
    // an ordinary letter and no third break.
    EXPECT_EQ(_CZlStr::ckGetTextLineCn(B({'a', 28, 'n', 'b', 28, 'n', 28, 28, 'n', 0}).constData()), 2);

    QByteArray lines = B({'a', 'b', 28, 'u', 'c', 28, 'n', 'd', 0});
    int n = 0;
    char* next = nullptr;
    ASSERT_EQ(_CZlStr::ckGetNextLineStr(lines.data(), &n, &next), 1);
    // The length is in source bytes and includes the 'u' pair. The next pointer stops on the break
    // pair itself, so a caller has to step over its two bytes to reach 'd'.
    EXPECT_EQ(n, 5);
    EXPECT_EQ(next, lines.data() + 5);
    char buf[16];
    ASSERT_EQ(_CZlStr::ckGetAndFiltNextLineStr(lines.data(), &n, buf, &next), 1);
    // Here n is the filtered length, 3, and can't be used to advance in the source; the next
    // pointer still refers to the source.
    EXPECT_EQ(QByteArray(buf, n), QByteArray("abc"));
    EXPECT_EQ(next, lines.data() + 5);
    QByteArray tail = B({'a', 28, 0});
    ASSERT_EQ(_CZlStr::ckGetAndFiltNextLineStr(tail.data(), &n, buf, &next), 1);
    // A lone escape at the end is dropped, and the next pointer stops on the terminator, not past
    // it.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(*next, 0);
    EXPECT_EQ(_CZlStr::ckGetNextLineStr(nullptr, &n, &next), 0);
}

TEST(TextControls, Digits) {
    EXPECT_EQ(_kIsDigitW(u'0'), 1);
    EXPECT_EQ(_kIsDigitW(0xFF19), 1);
    EXPECT_EQ(_kIsDigitW(u'a'), 0);
    // The full-width digits end at 0xFF19, so this is the first code after them.
    EXPECT_EQ(_kIsDigitW(0xFF1A), 0);
}

} // namespace
