// Code page conversions: code page 932 both ways as Windows does them.

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using plat::fromUnicode;
using plat::toUnicode;

namespace {

QByteArray bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

bool isTrailByte(int b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Rows of JIS X 0208 (kanji, kana, symbols) and the user-defined area: these must round-trip exactly.
bool isExactRow(int lead) {
    return (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) ||
           (lead >= 0xE0 && lead <= 0xEA) || (lead >= 0xF0 && lead <= 0xF9);
}

} // namespace

TEST(CodePage932, EveryDoubleByteCodeRoundTrips) {
    int mapped = 0, oneWay = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!plat::isDbcsLeadByte(uint8_t(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isTrailByte(trail)) continue;
            const QByteArray code = bytes({lead, trail});
            const QString text = toUnicode(code);
            ASSERT_EQ(text.size(), 1) << std::hex << lead << trail;
            if (text[0] == QChar(0x30FB) && code != bytes({0x81, 0x45})) continue; // undefined code
            ++mapped;
            const QByteArray back = fromUnicode(text);
            ASSERT_EQ(back.size(), 2) << std::hex << lead << trail;
            // Decoding the preferred code gives the same character again.
            ASSERT_EQ(toUnicode(back), text) << std::hex << lead << trail;
            if (back != code) {
                ++oneWay;
                EXPECT_FALSE(isExactRow(lead)) << std::hex << lead << trail;
                // Only the NEC row 13, NEC-selected IBM and IBM extension duplicates are one-way.
                EXPECT_TRUE(lead == 0x87 || lead == 0xED || lead == 0xEE || lead >= 0xFA)
                    << std::hex << lead << trail;
            }
        }
    }
    // 7,724 characters and 1,880 user-defined codes; 398 duplicates map to a preferred code.
    EXPECT_EQ(mapped, 9604);
    EXPECT_EQ(oneWay, 398);
}

TEST(CodePage932, PreferredCodesOfDuplicates) {
    struct Case {
        std::initializer_list<int> code;
        std::initializer_list<int> preferred;
    };
    const Case cases[] = {
        {{0xED, 0x40}, {0xFA, 0x5C}}, // NEC-selected IBM extension -> IBM extension
        {{0xEE, 0xEF}, {0xFA, 0x40}}, // small roman numeral one
        {{0xFA, 0x4A}, {0x87, 0x54}}, // roman numeral one -> NEC row 13
        {{0xFA, 0x54}, {0x81, 0xCA}}, // not sign -> JIS X 0208
        {{0x87, 0x9A}, {0x81, 0xE6}}, // because -> JIS X 0208
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromUnicode(toUnicode(bytes(c.code))), bytes(c.preferred));
}

TEST(CodePage932, UserDefinedControlCharacters) {
    for (int i = 0; i <= 0xD1 - 0xC3; ++i) {
        const QByteArray code = bytes({0xF0, 0xC3 + i});
        const QString ch(QChar(char16_t(0xE082 + i)));
        EXPECT_EQ(toUnicode(code), ch) << i;
        EXPECT_EQ(fromUnicode(ch), code) << i;
    }
}

TEST(CodePage932, WindowsSpecificMappings) {
    struct Case {
        char16_t unicode;
        std::initializer_list<int> code;
        bool roundTrip; // false: the character is only written, another one is read back
    };
    const Case cases[] = {
        {0xFF3C, {0x81, 0x5F}, true},  {0xFF5E, {0x81, 0x60}, true},  {0x2225, {0x81, 0x61}, true},
        {0xFF0D, {0x81, 0x7C}, true},  {0xFFE0, {0x81, 0x91}, true},  {0xFFE2, {0x81, 0xCA}, true},
        {0x301C, {0x81, 0x60}, false}, {0x2016, {0x81, 0x61}, false}, {0x2212, {0x81, 0x7C}, false},
        {0x00A5, {0x5C}, false},       {0x005C, {0x5C}, true},        {0x007E, {0x7E}, true},
        {0xFF71, {0xB1}, true},        {0x0080, {0x80}, true},        {0xF8F0, {0xA0}, true},
        {0xF8F1, {0xFD}, true},        {0xF8F3, {0xFF}, true},        {0x3042, {0x82, 0xA0}, true},
        {0x4E9C, {0x88, 0x9F}, true},
    };
    for (const Case& c : cases) {
        const QString text(QChar(c.unicode));
        EXPECT_EQ(fromUnicode(text), bytes(c.code)) << std::hex << int(c.unicode);
        if (c.roundTrip) {
            EXPECT_EQ(toUnicode(bytes(c.code)), text) << std::hex << int(c.unicode);
        }
    }
}

TEST(CodePage932, UnmappableCharactersBecomeOneQuestionMark) {
    EXPECT_EQ(fromUnicode(u"a\u00E9b"), QByteArray("a?b"));
    EXPECT_EQ(fromUnicode(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));  // emoji pair
    EXPECT_EQ(fromUnicode(QString(QChar(0xD800)) + QLatin1Char('z')), QByteArray("?z")); // lone high
    EXPECT_EQ(fromUnicode(QStringLiteral("z") + QChar(0xDC00)), QByteArray("z?"));       // lone low
    EXPECT_EQ(fromUnicode(QString::fromUtf8("\xC3\xA9\xE3\x81\x82")), bytes({'?', 0x82, 0xA0}));
    EXPECT_TRUE(fromUnicode(u"").isEmpty());
}

TEST(CodePage932, DecodingBrokenInput) {
    EXPECT_EQ(toUnicode(bytes({0x85, 0x40, 'a'})), QStringView(u"\u30FBa").toString()); // undefined code
    EXPECT_EQ(toUnicode(bytes({0x81, 0x20, 'a'})), QStringView(u"\u30FB a").toString()); // bad trail byte
    EXPECT_EQ(toUnicode(bytes({'a', 0x82})), QStringView(u"a").toString()); // lone lead at the end
    EXPECT_EQ(toUnicode(bytes({0x82, 0xA0, 0x00, 'b'})),
              QStringView(u"\u3042").toString() + QChar(0) + QLatin1Char('b'));
    EXPECT_TRUE(toUnicode(QByteArray()).isEmpty());
}

// A byte that cannot follow a lead byte is never swallowed by it: the lead alone becomes the
// default character and the byte is decoded on its own (a line feed stays a line feed).
TEST(CodePage932, LeadByteBeforeANonTrailByte) {
    const int leads[] = {0x81, 0x88, 0x9F, 0xE0, 0xEA, 0xF0, 0xFC};
    std::vector<int> nonTrail;
    for (int b = 0x00; b <= 0x3F; ++b)
        nonTrail.push_back(b);
    for (int b : {0x7F, 0xFD, 0xFE, 0xFF})
        nonTrail.push_back(b);
    for (int lead : leads) {
        for (int b : nonTrail) {
            const QString alone = toUnicode(bytes({b}));
            ASSERT_EQ(alone.size(), 1) << std::hex << b;
            EXPECT_EQ(toUnicode(bytes({lead, b, 'z'})), QChar(0x30FB) + alone + QLatin1Char('z'))
                << std::hex << lead << ' ' << b;
        }
        // Lead bytes in a row: the second one is a trail byte of the first.
        EXPECT_EQ(toUnicode(bytes({lead, lead, 0x0A})).size(), 2) << std::hex << lead;
        EXPECT_EQ(toUnicode(bytes({lead})), QString()) << std::hex << lead; // alone at the end
        EXPECT_EQ(toUnicode(bytes({'a', lead, 0x0A})), QStringView(u"a\u30FB\n").toString()) << std::hex << lead;
    }
    // The ends of the trail ranges pair up.
    struct Case {
        int trail;
        char16_t unicode;
    };
    const Case edges[] = {{0x40, 0x3000}, {0x7E, 0x00D7}, {0x80, 0x00F7}, {0xFC, 0x25EF}};
    for (const Case& c : edges)
        EXPECT_EQ(toUnicode(bytes({0x81, c.trail, 0x0A})), QChar(c.unicode) + QLatin1Char('\n')) << std::hex << c.trail;
    // Two lines of text with a broken character at the end of the first keep their line end.
    EXPECT_EQ(toUnicode(bytes({0x82, 0xA0, 0x82, 0x0D, 0x0A, 0x82, 0xA2})),
              QStringView(u"\u3042\u30FB\r\n\u3044").toString());
}

TEST(CodePage932, MixedTextBothWays) {
    const QString text = QString::fromUtf8("図面 ABC-123 ｶﾀｶﾅ ①Ⅱ㈱ \\~");
    const QByteArray sjis = fromUnicode(text);
    EXPECT_EQ(sjis.size(), 4 + 9 + 4 + 1 + 6 + 1 + 2);
    EXPECT_EQ(toUnicode(sjis), text);
}

// Characters are coded as they are first asked for: threads asking for the same new characters
// at once all get codes that read back as the text, the same codes as a later call.
TEST(CodePageOther, ThreadsCodingAtOnceAgree) {
    if (!plat::isCodePageAvailable(949)) GTEST_SKIP() << "code page 949 is not available";
    QString text;
    for (char16_t u = 0xAC00; u < 0xD7A0; u += 3) // Hangul syllables, all in the code page
        text.append(QChar(u));
    std::vector<QByteArray> coded(4);
    std::vector<std::thread> threads;
    for (auto& c : coded)
        threads.emplace_back([&text, &c] { c = fromUnicode(text, 949); });
    for (auto& t : threads)
        t.join();
    const QByteArray again = fromUnicode(text, 949);
    for (const QByteArray& c : coded) {
        EXPECT_EQ(c, again);
        EXPECT_EQ(toUnicode(c, 949), text);
    }
}

TEST(CodePage932, LeadBytes) {
    for (int b = 0; b < 256; ++b) {
        const bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(plat::isDbcsLeadByte(uint8_t(b)), expected) << b;
    }
}

TEST(CodePageOther, ChineseAndKoreanWhenAvailable) {
    struct Case {
        int codePage;
        const char* utf8;
    };
    const Case cases[] = {{936, "中文字体"}, {949, "한국어"}, {950, "中文字體"}};
    for (const Case& c : cases) {
        if (!plat::isCodePageAvailable(c.codePage)) continue;
        const QString text = QString::fromUtf8(c.utf8);
        const QByteArray coded = fromUnicode(text, c.codePage);
        EXPECT_EQ(coded.size(), text.size() * 2) << c.codePage;
        EXPECT_EQ(toUnicode(coded, c.codePage), text) << c.codePage;
    }
    EXPECT_FALSE(plat::isCodePageAvailable(12345));
    EXPECT_EQ(fromUnicode(u"a\u3042", 12345), QByteArray("a?"));
}

// The other double-byte code pages keep a byte outside their trail ranges out of the
// character before it, as code page 932 does; their default character is '?'.
TEST(CodePageOther, LeadByteBeforeANonTrailByte) {
    struct Case {
        int codePage;
        int lead;
        int next;
        bool paired; // the next byte is a trail byte of the code page
    };
    const Case cases[] = {
        {936, 0x81, 0x0A, false}, {936, 0xD6, 0x3F, false}, {936, 0xFE, 0xFF, false}, {936, 0xD6, 0xD0, true},
        {936, 0x81, 0x40, true},  {936, 0x81, 0x80, true},  {949, 0x81, 0x0A, false}, {949, 0xC7, 0x40, false},
        {949, 0xC7, 0x5B, false}, {949, 0xC7, 0x7B, false}, {949, 0xC7, 0x80, false}, {949, 0xC7, 0xD1, true},
        {949, 0x81, 0x41, true},  {949, 0x81, 0x61, true},  {950, 0x81, 0x0A, false}, {950, 0xA4, 0x3F, false},
        {950, 0xA4, 0x7F, false}, {950, 0xA4, 0x80, false}, {950, 0xA4, 0x0D, false}, {950, 0xA4, 0xFF, false},
        {950, 0xA4, 0xA4, true},  {950, 0xA4, 0x40, true},
    };
    for (const Case& c : cases) {
        if (!plat::isCodePageAvailable(c.codePage)) continue;
        const QString text = toUnicode(bytes({c.lead, c.next, 'z'}), c.codePage);
        SCOPED_TRACE(testing::Message() << c.codePage << std::hex << ' ' << c.lead << ' ' << c.next);
        if (c.paired) {
            EXPECT_EQ(text.size(), 2);
        } else {
            const QString alone = toUnicode(bytes({c.next}), c.codePage);
            ASSERT_EQ(alone.size(), 1);
            EXPECT_EQ(text, QLatin1Char('?') + alone + QLatin1Char('z'));
        }
    }
}
