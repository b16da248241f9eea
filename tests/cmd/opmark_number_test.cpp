// The numbering the mark and text commands share, and the cut of a mark text at 254 units.

#include "cmd/ops/draw/mark_number.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;

// Each ckNext(0, f) call returns the current number and then moves the counter by one increment,
// so n comes back count steps further on; that is why it is taken by reference.
std::vector<QString> markNumbers(CKMarkNumbering& n, const CKMarkNumFormat& f, int count) {
    std::vector<QString> out;
    for (int i = 0; i < count; ++i) out.push_back(n.ckNext(0, f));
    return out;
}

// Only the last character of the start text counts: a letter is stepped within its own alphabet,
// keeping its case and width, and the text before it stays. "No.x" with increment 2 goes through
// indexes 23, 25 and 27, and 27 wraps to 1, giving x, z, b. A last digit or an empty text repeats
// unchanged.
TEST(MarkNumbering, LettersFollowTheStartTextsAlphabetAndWrap) {
    struct Case {
        const char16_t* start;
        int increment;
        int count;
        std::vector<QString> expected; // the first ones and the last one
    };
    const Case cases[] = {
        {u"a", 1, 27, {u"a"_s, u"b"_s, u"c"_s}},
        {u"B", 1, 3, {u"B"_s, u"C"_s, u"D"_s}},
        {u"Ｙ", 1, 3, {u"Ｙ"_s, u"Ｚ"_s, u"Ａ"_s}},
        {u"No.x", 2, 3, {u"No.x"_s, u"No.z"_s, u"No.b"_s}},
        {u"y", 3, 2, {u"y"_s, u"b"_s}},
        {u"a7", 1, 4, {u"a7"_s, u"a7"_s, u"a7"_s}}, // a digit last repeats itself
        {u"８", 5, 2, {u"８"_s, u"８"_s}},
        {u"", 1, 2, {u""_s, u""_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.start).toStdString());
        CKMarkNumbering n;
        n.nKind = 1;
        n.strStart = QString::fromUtf16(c.start);
        n.nIncrement = c.increment;
        // Has to follow the kind and start text, since for letters the counter is worked out from
        // them.
        n.ckResetCounter(true);
        const std::vector<QString> got = markNumbers(n, CKMarkNumFormat{}, c.count);
        // Stops at the shorter list, so the 27-number row is compared on its first three entries;
        // the wrap after z is checked by the separate run below.
        for (size_t i = 0; i < c.expected.size() && i < got.size(); ++i) EXPECT_EQ(got[i], c.expected[i]) << i;
    }
    // a, b, ..., z, a
    CKMarkNumbering n;
    n.nKind = 1;
    n.ckResetCounter(true);
    const std::vector<QString> all = markNumbers(n, CKMarkNumFormat{}, 27);
    EXPECT_EQ(all[25], u"z"_s);
    EXPECT_EQ(all[26], u"a"_s);
}

// The width is a minimum that includes the minus sign, so -4 at width 3 has one zero added, while
// 123 at width 2 keeps its three digits. Prefix and suffix come on top of the width and are not
// widened with the digits.
TEST(MarkNumbering, DigitsTakeWidthFullWidthAndPrefixSuffix) {
    struct Case {
        int width, fullWidth, preSuf, start;
        const char16_t* expected;
    };
    // A nullptr means that only the length of the result is checked.
    const Case cases[] = {
        {1, 0, 0, 1, u"1"},         {3, 0, 0, 1, u"001"},          {3, 1, 0, 1, u"００１"},
        {2, 1, 0, 123, u"１２３"},  {3, 0, 1, 7, u"(007)"},        {3, 1, 1, 7, u"(００７)"},
        {1, 0, 0, -4, u"-4"},       {3, 1, 0, -4, u"－０４"},      {0, 0, 0, 5, u"5"},
        {-3, 0, 0, 5, u"5"},        {100000, 0, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CKMarkNumFormat f;
        f.nWidth = c.width;
        f.bFullWidth = c.fullWidth;
        f.bPreSuf = c.preSuf;
        f.strPrefix = u"("_s;
        f.strSuffix = u")"_s;
        CKMarkNumbering n;
        n.nStart = c.start;
        n.ckResetCounter(true);
        const QString text = n.ckNext(0, f);
        if (c.expected) EXPECT_EQ(text, QString::fromUtf16(c.expected));
        else EXPECT_EQ(text.size(), kMarkTextMax); // a huge width is held to the text limit
        // The text shows the counter before the step, so a start of -4 prints -4 and leaves -3.
        EXPECT_EQ(n.nCounter, c.start + 1);
    }
}

// The first argument of ckNext is counted in increments, not in units. With letters and increment
// 2 the counter stands at 6 after a, c, e; -2 takes it back to 2, returns c and leaves 4, so the
// next -2 returns a.
TEST(MarkNumbering, StepBackGivesTheLastNumberAgain) {
    CKMarkNumFormat f;
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        CKMarkNumbering n;
        n.nKind = kind;
        n.nIncrement = 2;
        n.ckResetCounter(true);
        const QString first = n.ckNext(0, f);   // the first mark
        const QString second = n.ckNext(0, f);  // the second mark
        const QString pending = n.ckNext(0, f); // shown for the third
        EXPECT_EQ(n.ckNext(-2, f), second);     // undo: the undone mark's number again
        EXPECT_EQ(n.ckNext(-2, f), first);
        EXPECT_EQ(n.ckNext(0, f), second);      // redo moves forward
        EXPECT_EQ(n.ckNext(0, f), pending);
        // Without this, a numbering stuck on one text would pass the comparisons above.
        EXPECT_NE(first, second);
        // Kept in a variable so that the peek surely runs before ckNext moves the counter.
        const QString peeked = n.ckPeek(f);
        EXPECT_EQ(peeked, n.ckNext(0, f)); // peeking does not advance
    }
    // Letters wrap below "a" once.
    CKMarkNumbering n;
    n.nKind = 1;
    n.ckResetCounter(true);
    // Two steps below index 0 is -2, which wraps to 24, the letter y.
    EXPECT_EQ(n.ckNext(-2, f), u"y"_s);
}

// For numbers the counter returns to nStart only when the flag says the mode changed, otherwise it
// is kept. For letters it is set either way to the index of the last letter, d giving 3, or to 0
// when a digit is last.
TEST(MarkNumbering, ModeSwitchCounterRule) {
    struct Case {
        int kind;
        const char16_t* start;
        bool changed;
        int before, expected;
    };
    const Case cases[] = {{0, u"a", true, 9, 4},   {0, u"a", false, 9, 9},  {1, u"d", false, 9, 3},
                          {1, u"Ｃ", true, 9, 2},  {1, u"ｅ", true, 9, 4},  {1, u"x9", true, 9, 0},
                          {1, u"０", false, 9, 0}, {1, u"F", true, 9, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.start).toStdString());
        CKMarkNumbering n;
        n.nKind = c.kind;
        n.strStart = QString::fromUtf16(c.start);
        n.nStart = 4;
        n.nCounter = c.before;
        n.ckResetCounter(c.changed);
        EXPECT_EQ(n.nCounter, c.expected);
    }
}

TEST(MarkTextCut, KeepsWholeCharactersUpTo254Units) {
    const QString kanji = u"漢"_s;
    const QString pair = QString::fromUcs4(U"\U00020BB7"); // two UTF-16 units
    struct Case {
        QString text;
        qsizetype kept;
        bool cut;
    };
    const Case cases[] = {
        {QString(300, u'x'), 254, true},
        {kanji.repeated(300), 254, true},
        {QString(253, u'a') + pair + u"bc"_s, 253, true}, // the 254th unit opens a pair
        {QString(252, u'a') + pair + u"bc"_s, 254, true}, // the pair ends at 254
        {QString(254, u'x'), 254, false},
        {pair.repeated(200), 254, true},
        {QString(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        // The cut works in place, so a copy leaves the case text whole for the prefix comparison.
        QString t = c.text;
        EXPECT_EQ(ckCutMarkText(t), c.cut);
        EXPECT_EQ(t.size(), c.kept);
        EXPECT_EQ(t, c.text.left(c.kept));
        // The empty check comes first because back() needs at least one character.
        EXPECT_FALSE(!t.isEmpty() && t.back().isHighSurrogate());
    }
    QString longText = QString(70000, u'y');
    // The second argument replaces the default limit of 254.
    EXPECT_TRUE(ckCutMarkText(longText, 65526));
    EXPECT_EQ(longText.size(), 65526);
}

TEST(MarkTextCut, ClipShowsMessage2165OnceWith254) {
    struct Case {
        qsizetype first, second;
        size_t boxes;
    };
    // Two overlong texts still give a single message, and exactly 254 units give none.
    const Case cases[] = {{300, 0, 1}, {0, 300, 1}, {300, 400, 1}, {254, 254, 0}, {10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 1000 + c.second);
        // A new recorder for each case, in place before the call, keeps the count of boxes to that
        // case.
        tvtest::MessageBoxRecorder rec;
        QString a = u"図"_s.repeated(c.first), b = QString(c.second, u'b');
        EXPECT_EQ(ckClipMarkTexts(a, b), c.boxes == 1);
        EXPECT_EQ(a, u"図"_s.repeated(std::min<qsizetype>(c.first, 254)));
        EXPECT_EQ(b.size(), std::min<qsizetype>(c.second, 254));
        // ASSERT ends the test on a wrong count, so the index 0 below is valid.
        ASSERT_EQ(rec.requests().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(rec.requests()[0].messageId, 2165u);
            EXPECT_TRUE(rec.requests()[0].text.contains(u"254"_s));
        }
    }
}

} // namespace
