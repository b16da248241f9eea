// Full-width and half-width mapping.

#include "platform/width.h"

#include <gtest/gtest.h>

namespace {

// Converts text between half-width and full-width forms and checks both directions against tables
// and over a whole character range. Literals are written as UTF-8 and pass through this helper to
// become UTF-16 strings. The central rule is that a half-width kana and a following sound mark
// join into one full-width character where such a character exists, and split into two again on
// the way back.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(Width, TableOfCases) {
    struct Case {
        const char* half; // the half-width text
        const char* full; // its full-width form
        bool backToHalf;  // toHalfWidth(full) gives half again
    };
    // Joining shortens the text: ｶﾞ is two characters and ガ is one. Rows marked false have
    // full-width text that does not return to the first column; in the kanji row アガ would become
    // ｱｶﾞ. The row with the emoji shows that private-use characters, surrogate pairs, tabs and
    // line feeds pass through unchanged.
    const Case cases[] = {
        {"ABC xyz 0129", "ＡＢＣ　ｘｙｚ　０１２９", true},
        {"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
         "！＂＃＄％＆＇（）＊＋，－．／：；＜＝＞？＠［＼］＾＿｀｛｜｝～", true},
        {"ｶﾞｷﾞｸﾞｹﾞｺﾞ", "ガギグゲゴ", true},
        {"ﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ", "ダヂヅデド", true},
        {"ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "バビブベボパピプペポ", true},
        {"ｳﾞﾜﾞｦﾞ", "ヴヷヺ", true},
        {"ｱｲｳｴｵﾝｧｨｩｪｫｬｭｮｯｰ", "アイウエオンァィゥェォャュョッー", true},
        {"ﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦ", "マミムメモヤユヨラリルレロワヲ", true},
        {"｡｢｣､･", "。「」、・", true},
        {"ｶﾟｱﾞﾞﾟ", "カ゜ア゛゛゜", true}, // marks that join nothing stay separate
        {"ﾞｶ", "゛カ", true},
        {"¢£¬¯¦¥₩", "￠￡￢￣￤￥￦", true},
        {"⦅⦆", "｟｠", true},
        {"あがアガ漢字", "あがアガ漢字", false}, // already full width
        {"\xEF\xBF\xA8\xEF\xBF\xA9\xEF\xBF\xAB\xEF\xBF\xAD\xEF\xBF\xAE", "│←→■○", false},
        {"\xEE\x82\x82\xF0\x9F\x98\x80\t\n", "\xEE\x82\x82\xF0\x9F\x98\x80\t\n", true},
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::toFullWidth(u(c.half)), u(c.full)) << c.half;
        if (c.backToHalf) {
            EXPECT_EQ(plat::toHalfWidth(u(c.full)), u(c.half)) << c.full;
        }
    }
}

TEST(Width, HalfWidthLeavesWhatHasNoHalfForm) {
    // Hiragana, katakana without a half-width form, arrows and box drawing stay as they are.
    const QString keep = u("あがヮヰヱヵヶヸヽ→│■○─");
    EXPECT_EQ(plat::toHalfWidth(keep), keep);
    // One character can become two: ガ turns into ｶ plus the mark.
    EXPECT_EQ(plat::toHalfWidth(u("アガ")), u("ｱｶﾞ"));
    EXPECT_EQ(plat::toHalfWidth(u("～")), u("~"));
}

TEST(Width, EveryHalfWidthKanaRoundTrips) {
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) {
        const QString half(QChar{c});
        const QString full = plat::toFullWidth(half);
        // Fatal, because the next line reads the first character.
        ASSERT_EQ(full.size(), 1);
        EXPECT_EQ(plat::toFullWidthChar(c), full[0].unicode());
        EXPECT_EQ(plat::toHalfWidth(full), half) << std::hex << int(c);
        // Pairs that join and pairs that stay apart must both come back as the same two
        // characters.
        for (char16_t mark : {char16_t(0xFF9E), char16_t(0xFF9F)}) {
            const QString pair = half + QChar(mark);
            EXPECT_EQ(plat::toHalfWidth(plat::toFullWidth(pair)), pair) << std::hex << int(c);
        }
    }
}

TEST(Width, FullWidthAtReportsJoinedMarks) {
    const QString text = u("ｶﾞｶA");
    char16_t c = 0;
    // The result is the number of characters used up, so a caller can advance by it: 2 for ｶ with
    // its mark, 1 for a single one, 0 at the end of the text.
    EXPECT_EQ(plat::toFullWidthAt(text, 0, &c), 2);
    EXPECT_EQ(c, char16_t(0x30AC));
    EXPECT_EQ(plat::toFullWidthAt(text, 1, &c), 1); // the mark alone
    EXPECT_EQ(c, char16_t(0x309B));
    EXPECT_EQ(plat::toFullWidthAt(text, 2, &c), 1); // ｶ followed by A
    EXPECT_EQ(c, char16_t(0x30AB));
    EXPECT_EQ(plat::toFullWidthAt(text, 4, &c), 0);
    // Works on one character without seeing its neighbour, so it joins no marks.
    EXPECT_EQ(plat::toFullWidthChar(u'~'), char16_t(0xFF5E));
    EXPECT_EQ(plat::toFullWidthChar(0x4E00), char16_t(0x4E00));
}
