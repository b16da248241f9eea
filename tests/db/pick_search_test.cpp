// The search-and-replace job: the derived words, the per-entity test with value, text and
// style conditions, the entity values by code and their binary forms.

#include "select_support.h"
#include "tests/db/text_entity_support.h"

#include "db/core/filter_state.h"
#include "db/core/str_util.h"
#include "db/select/search_replace.h"
#include "db/special/plist.h"
#include "db/special/symb.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/dim.h"
#include "db/text/font.h"
#include "platform/file.h"

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <tuple>

namespace {

using namespace seltest;

// Entities are released through ckDel() and not by a plain delete, so EntP can hold them without
// each test having to free them.
struct EntDel {
    void operator()(CZlEnt* e) const { e->ckDel(); }
};
using EntP = std::unique_ptr<CZlEnt, EntDel>;

// The font size 3.5 matters to the callers: the font height test relies on it as the value that
// needs no change.
EntP textEnt(const QString& s) {
    return EntP(new CZlAText(attr(), {0, 0}, texttest::strokeFont(3.5, 3.5), s));
}

// A job searching texts (kind 10) for pattern and replacing it by rep.
_CZlSR textJob(const QString& pattern, const QString& rep) {
    // Relies on the defaults of a new job: entity type 10 and value code 8 for both search and
    // replace, which is the text. PreExe() has to come after setREntVal(1), since it builds the
    // execution word from the options set so far.
    _CZlSR sr;
    sr.m_sVar.m_str = pattern;
    sr.m_rVar.m_str = rep;
    sr.setREntVal(1);
    sr.PreExe();
    sr.PreStyFilter();
    return sr;
}

// Checks a new job first, then what IniSR() resets and what it keeps. The fields are given values
// other than their defaults in between, so a reset can be told from a field that was never
// touched.
TEST(SearchReplaceTest, InitialValuesAndIniSR) {
    _CZlSR sr;
    EXPECT_EQ(sr.m_iEntType, 10);
    EXPECT_EQ(sr.m_iOperand, 1);
    EXPECT_EQ(sr.m_iSValCode, 8);
    EXPECT_EQ(sr.m_iRValCode, 8);
    EXPECT_EQ(sr.m_rStyle.m_mcColor.m_wIndex, 1);
    EXPECT_EQ(sr.m_rStyle.m_byPen, 1);
    EXPECT_EQ(sr.m_sVar.m_dRadius, 100.0);
    EXPECT_EQ(sr.m_sVar.m_dHoleDiam, 50.0);
    EXPECT_EQ(sr.m_sVar.m_byFontPlace, 5);
    EXPECT_EQ(sr.m_sVar.m_byDimByte2, 3);
    EXPECT_EQ(sr.m_sVar.m_dTermSize, 3.0);
    // IniSR keeps the scope and the holders' slots other than the text.
    sr.m_iScope = 1;
    sr.m_sVar.m_dRadius = 7.0;
    sr.m_sVar.m_str = QStringLiteral("x");
    sr.m_iSOpt = -1;
    sr.m_iROpt = -1;
    sr.m_byLayer[3] = 1;
    sr.m_sStyle.m_byPen[2] = 1;
    sr.m_rStyle.m_byPen = 4;
    sr.m_iEntType = 3;
    sr.IniSR();
    EXPECT_EQ(sr.isSelSR(), 1);
    EXPECT_EQ(sr.m_sVar.m_dRadius, 7.0);
    EXPECT_TRUE(sr.m_sVar.m_str.isEmpty());
    EXPECT_EQ(sr.m_iSOpt, 0);
    EXPECT_EQ(sr.m_iROpt, 0);
    EXPECT_EQ(sr.m_byLayer[3], 0);
    EXPECT_EQ(sr.m_sStyle.m_byPen[2], 0);
    EXPECT_EQ(sr.m_rStyle.m_byPen, 1);
    EXPECT_EQ(sr.m_iEntType, 10);
    // The argument decides how far the reset goes: 0 clears only the text and leaves the radius at
    // 3, while 1 also brings the default radius of 100 back.
    _CSRVar v;
    v.m_dRadius = 3.0;
    v.m_str = QStringLiteral("y");
    v.IniSRVar(0);
    EXPECT_EQ(v.m_dRadius, 3.0);
    EXPECT_TRUE(v.m_str.isEmpty());
    v.IniSRVar(1);
    EXPECT_EQ(v.m_dRadius, 100.0);
}

// The words are built from bits: 2 for colour, 4 for pen, 8 for line type and 0x10 for the entity
// value, so 0x1E is all four. A kind allows only some of them; kind 2, for example, gives 0x12,
// which is colour and value.
TEST(SearchReplaceTest, TargetKindQueriesAndExecutionWord) {
    struct Row {
        int kind;
        int entVal, pen, ltype;
        int exe; // with every replace option on
    };
    const std::vector<Row> rows = {
        {0, 0, 1, 1, 0x2 | 0x4 | 0x8},   {-3, 0, 1, 1, 0x2 | 0x4 | 0x8}, {1, 0, 1, 1, 0x2 | 0x4 | 0x8},
        {58, 0, 1, 1, 0x2 | 0x4 | 0x8},  {2, 1, 0, 0, 0x10 | 0x2},       {3, 1, 1, 1, 0x1E},
        {10, 1, 1, 0, 0x10 | 0x2 | 0x4}, {46, 1, 1, 1, 0x1E},            {27, 1, 1, 0, 0x10 | 0x2 | 0x4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        _CZlSR sr;
        sr.m_iEntType = r.kind;
        EXPECT_EQ(sr.hasEntVal(), r.entVal);
        EXPECT_EQ(sr.hasPEN(), r.pen);
        EXPECT_EQ(sr.hasLType(), r.ltype);
        // All four replace options are on, so whatever is absent from the PreExe() result was
        // removed because of the target kind.
        sr.setRColor(1);
        sr.setRPen(1);
        sr.setRLType(1);
        sr.setREntVal(1);
        EXPECT_EQ(sr.PreExe(), r.exe);
        EXPECT_EQ(sr.m_iExe, r.exe);
        EXPECT_EQ(sr.theEntRA(), 2 | (r.entVal ? 0x10 : 0) | (r.pen ? 4 : 0) | (r.ltype ? 8 : 0));
        // Without a replacement value code there is nothing to write, so the value bit goes even
        // for kinds that have a value.
        sr.m_iRValCode = -1;
        EXPECT_EQ(sr.theEntRA() & 0x10, 0);
    }
}

// Target kind 0: the value is never replaced, colour, pen and line type only where the
// entity's kind has them.
TEST(SearchReplaceTest, AnyKindRestrictsReplacementsPerEntity) {
    _CZlSR sr;
    sr.m_iEntType = 0;
    sr.setREntVal(1);
    sr.setRColor(1);
    sr.setRPen(1);
    sr.setRLType(1);
    sr.m_rStyle.m_mcColor.setIndex(5);
    sr.m_rStyle.m_byPen = 3;
    sr.m_rStyle.m_byLType = 4;
    ASSERT_EQ(sr.PreExe(), 0x2 | 0x4 | 0x8);
    sr.PreStyFilter();
    EntP l(line({0, 0}, {1, 0}));
    EntP p(point({0, 0}));
    EntP t = textEnt(QStringLiteral("abc"));
    EntP s(CZlEnt::ckCreate(27, nullptr));
    // Assigning through the base class copies only the attribute part, which gives the created
    // entity the same test attributes as the others and leaves its class and other fields alone.
    static_cast<_CZlEntAttr&>(*s) = attr();
    QString out;
    // The job asks for colour, pen and line type, 0xE. The line takes all three, the point only
    // the colour, the text colour and pen. The symbol takes none here, although a job aimed at
    // kind 27 itself allows it colour and pen.
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 0x2 | 0x4 | 0x8);
    EXPECT_EQ(sr.coFiltrPreSR(p.get(), out), 0x2);
    EXPECT_EQ(sr.coFiltrPreSR(t.get(), out), 0x2 | 0x4);
    EXPECT_EQ(sr.coFiltrPreSR(s.get(), out), 0);
    EXPECT_TRUE(out.isEmpty());
    // Equal attributes: nothing would change.
    l->m_mcColor1.setIndex(5);
    l->m_byPen1 = 3;
    l->m_byLType = 4;
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 0);
    // A negative kind leaves the execution word unrestricted.
    sr.m_iEntType = -1;
    sr.PreExe();
    // The same symbol that gave 0 under target kind 0 now gets the full word 0xE.
    EXPECT_EQ(sr.coFiltrPreSR(s.get(), out), 0x2 | 0x4 | 0x8);
}

// Follows a radius through the steps of the value test: _coFiltrPreSR_VS() says whether the entity
// matches the search, _coFiltrPreSR_VR() whether the replacement would change it, and
// _coFiltrPreSR_V() joins both as 0x100 for a match and 0x10 for a change.
TEST(SearchReplaceTest, RadiusWithinSixDecimalsMatchesAndReportsNoChange) {
    _CZlSR sr;
    sr.m_iEntType = 3;
    sr.setREntVal(1);
    sr.m_iSValCode = 1;
    sr.m_iRValCode = 1;
    sr.m_iOperand = 2;
    sr.m_sVar.m_dRadius = 10.0;
    sr.m_rVar.m_dRadius = 10.0;
    ASSERT_EQ(sr.PreExe(), 0x10);
    sr.PreStyFilter();
    QString out;
    // Rounded to six decimals, 10.0000004 is 10.000000 and equals the searched radius, while 10.1
    // stays different.
    EntP near(circle({0, 0}, 10.0000004));
    EntP far(circle({0, 0}, 10.1));
    EXPECT_EQ(sr._coFiltrPreSR_VS(near.get()), 1);
    EXPECT_EQ(sr._coFiltrPreSR_VR(near.get()), 0);
    EXPECT_EQ(sr._coFiltrPreSR_V(near.get(), out), 0x100);
    // A match alone is not enough: the new radius equals the old one within six decimals, so there
    // is nothing to do and the entity is left out.
    EXPECT_EQ(sr.coFiltrPreSR(near.get(), out), 0);
    EXPECT_EQ(sr.coFiltrPreSR(far.get(), out), 0);
    // With 12 as the new radius the same match now means a change.
    sr.m_rVar.m_dRadius = 12.0;
    EXPECT_EQ(sr.coFiltrPreSR(near.get(), out), 0x10);
    // Operator 6: radius above the searched one.
    sr.m_iOperand = 6;
    // The near circle is equal after rounding, so it is not above 10; only 10.1 is.
    EXPECT_EQ(sr.coFiltrPreSR(near.get(), out), 0);
    EXPECT_EQ(sr.coFiltrPreSR(far.get(), out), 0x10);
    // Without a value condition: only whether the replacement differs.
    sr.m_iSValCode = -1;
    EXPECT_EQ(sr.coFiltrPreSR(far.get(), out), 0x10);
    // The replacement now equals the radius of the far circle, so even without a search condition
    // it is passed over.
    sr.m_rVar.m_dRadius = 10.1;
    EXPECT_EQ(sr.coFiltrPreSR(far.get(), out), 0);
    // A line has no radius.
    EntP l(line({0, 0}, {1, 0}));
    EXPECT_EQ(sr._coFiltrPreSR_VS(l.get()), 0);
    EXPECT_TRUE(out.isEmpty());
}

// For numbers operator 4 means "less than", but for bytes it means only "different". Pens 3 to 8
// therefore match a searched pen 2 just as pen 1 does.
TEST(SearchReplaceTest, ByteOperatorFourMatchesEveryDifferentValue) {
    _CZlSR sr;
    sr.m_iEntType = 1 + 2; // circles
    sr.setREntVal(1);
    sr.m_iSValCode = 7;
    sr.m_iRValCode = 7;
    sr.m_iOperand = 4;
    sr.m_sVar.m_byPen2 = 2;
    sr.m_rVar.m_byPen2 = 5;
    sr.PreExe();
    sr.PreStyFilter();
    QString out;
    for (int pen = 1; pen <= 8; ++pen) {
        SCOPED_TRACE(pen);
        EntP c(circle({0, 0}, 1));
        c->m_byPen2 = BYTE(pen);
        // Pen 2 is the searched value and does not match. Pen 5 matches but already has the new
        // value, so the full test gives 0 and the value step gives 0x100. The other pens match and
        // change: 0x110 in the value step, 0x10 in the end.
        const int want = pen == 2 ? 0 : (pen == 5 ? 0 : 0x10);
        EXPECT_EQ(sr.coFiltrPreSR(c.get(), out), want);
        EXPECT_EQ(sr._coFiltrPreSR_V(c.get(), out), pen == 2 ? 0 : (pen == 5 ? 0x100 : 0x110));
    }
    // Colours know only equality too; operator 2 needs the same index and direct colour.
    const MCOLOR a(3), b(3);
    MCOLOR rgb(3);
    // This colour has the same index 3 as a but also a direct colour, so comparing the index alone
    // would wrongly call the two equal.
    rgb.m_dwRgb = 0x1000000 | 0x123456;
    // Each operator except 2 acts as "different" here. That includes 1 and 8, which match nothing
    // at all when integers or doubles are compared.
    for (int op = 1; op <= 8; ++op) {
        EXPECT_EQ(_CZlOperand::s_OperandChkColor(op, a, b), op == 2 ? 1 : 0);
        EXPECT_EQ(_CZlOperand::s_OperandChkColor(op, a, rgb), op == 2 ? 0 : 1);
        EXPECT_EQ(_CZlOperand::s_OperandChkBYTE(op, 4, 4), op == 2 ? 1 : 0);
    }
}

TEST(SearchReplaceTest, IntegerAndDoubleOperators) {
    struct Row {
        int op;
        int lt, eq, gt; // a < b, a = b, a > b
    };
    // Read by row: 2 is equal, 3 different, 4 less, 5 less or equal, 6 greater, 7 greater or
    // equal. Operators 1 and 8 are never true.
    const std::vector<Row> rows = {{1, 0, 0, 0}, {2, 0, 1, 0}, {3, 1, 0, 1}, {4, 1, 0, 0},
                                   {5, 1, 1, 0}, {6, 0, 0, 1}, {7, 0, 1, 1}, {8, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.op);
        EXPECT_EQ(_CZlOperand::s_OperandChkI(r.op, 1, 2), r.lt);
        EXPECT_EQ(_CZlOperand::s_OperandChkI(r.op, 2, 2), r.eq);
        EXPECT_EQ(_CZlOperand::s_OperandChkI(r.op, 3, 2), r.gt);
        for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
            SCOPED_TRACE(scale);
            const double b = 1.234567 * scale;
            // The last argument is the number of decimals compared. A step of 1e-5 is ten units of
            // the sixth decimal, so it survives the rounding; the extra term adds up to 5e-6 at
            // the largest scale, where doubles are coarsest.
            EXPECT_EQ(_CZlOperand::s_OperandChkD(r.op, b - 1e-5 - 0.5e-5 * scale / 1e7, b, 6), r.lt);
            // 3e-7 is less than half a unit of the sixth decimal and must vanish. At scale 1e-3
            // the values 0.001234567 and 0.001234867 both round to 0.001235.
            EXPECT_EQ(_CZlOperand::s_OperandChkD(r.op, b + 3e-7, b, 6), r.eq);
            EXPECT_EQ(_CZlOperand::s_OperandChkD(r.op, b + 1e-5, b, 6), r.gt);
        }
    }
    // Random values well away from a rounding border compare as their differences say.
    std::mt19937 rng(123);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> u(-scale, scale);
        for (int k = 0; k < 200; ++k) {
            const double a = std::round(u(rng) * 1e6) / 1e6, b = std::round(u(rng) * 1e6) / 1e6;
            // The two values are pushed apart in opposite directions, so even equal a and b differ
            // by 2e-7 as raw doubles. The comparison has to absorb this.
            const double a2 = a + 1e-7, b2 = b - 1e-7; // inside the same sixth decimal
            // a and b are multiples of 1e-6, so any real difference is at least that large. Half
            // of it, 5e-7, separates equal from different without being upset by rounding noise.
            EXPECT_EQ(_CZlOperand::s_OperandChkD(2, a2, b2, 6), std::fabs(a - b) < 5e-7 ? 1 : 0) << a << ' ' << b;
            EXPECT_EQ(_CZlOperand::s_OperandChkD(4, a2, b2, 6), a < b - 5e-7 ? 1 : 0) << a << ' ' << b;
        }
    }
}

// The text step returns 0x1110: 0x100 for the match, 0x10 for the change and 0x1000 for a new text
// handed back in out. Each "a" of "banana" becomes "b", which gives "bbnbnb".
TEST(SearchReplaceTest, TextReplaceBananaAndEmptyPattern) {
    EntP t = textEnt(QStringLiteral("banana"));
    _CZlSR sr = textJob(QStringLiteral("a"), QStringLiteral("b"));
    QString out;
    EXPECT_EQ(sr._coFiltrPreSR_VStr(t.get(), out), 0x1110);
    EXPECT_EQ(out, QStringLiteral("bbnbnb"));
    out.clear();
    // The full test drops the match bit 0x100 and passes on only what is to be done, so 0x1110
    // becomes 0x1010.
    EXPECT_EQ(sr.coFiltrPreSR(t.get(), out), 0x1010);
    EXPECT_EQ(out, QStringLiteral("bbnbnb"));
    // The entity itself is unchanged by the test.
    EXPECT_EQ(*t->cvGetStr(), QStringLiteral("banana"));
    // Longer and overlapping patterns: left to right, without overlap.
    const std::vector<std::tuple<QString, QString, QString, QString>> rows = {
        {QStringLiteral("aaaa"), QStringLiteral("aa"), QStringLiteral("x"), QStringLiteral("xx")},
        {QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("x"), QStringLiteral("xa")},
        {QStringLiteral("abcabc"), QStringLiteral("bc"), QStringLiteral(""), QStringLiteral("aa")},
        {QStringLiteral("xyz"), QStringLiteral("xyz"), QStringLiteral("12345"), QStringLiteral("12345")},
        {QStringLiteral("Hello"), QStringLiteral("L"), QStringLiteral("L"), QStringLiteral("HeLLo")},
    };
    // In "aaa" the pattern "aa" is taken once from the left and the last "a" is copied, giving
    // "xa". An empty replacement simply deletes. "Hello" shows that matching ignores case by
    // default while the replacement goes in as written, so both small letters turn into capitals.
    for (const auto& [text, pat, rep, want] : rows) {
        SCOPED_TRACE(text.toStdString() + "/" + pat.toStdString());
        EntP e = textEnt(text);
        _CZlSR job = textJob(pat, rep);
        QString got;
        EXPECT_EQ(job.coFiltrPreSR(e.get(), got), 0x1010);
        EXPECT_EQ(got, want);
    }
    // An empty pattern is refused: no match, no change, and no endless loop.
    _CZlSR empty = textJob(QString(), QStringLiteral("b"));
    out.clear();
    // An empty string would be found at each position without moving forward, which is why the job
    // must refuse it before the search loop.
    EXPECT_EQ(empty.coFiltrPreSR(t.get(), out), 0);
    EXPECT_TRUE(out.isEmpty());
    // Not found, or an entity without text.
    _CZlSR none = textJob(QStringLiteral("q"), QStringLiteral("b"));
    EXPECT_EQ(none.coFiltrPreSR(t.get(), out), 0);
    EntP l(line({0, 0}, {1, 0}));
    // The text step is called directly here, on a line that has no text and on a text that is
    // empty. Both give 0 and leave out as it was.
    EXPECT_EQ(sr._coFiltrPreSR_VStr(l.get(), out), 0);
    EntP blank = textEnt(QString());
    EXPECT_EQ(sr._coFiltrPreSR_VStr(blank.get(), out), 0);
    EXPECT_TRUE(out.isEmpty());
}

TEST(SearchReplaceTest, WidthAndCaseFolding) {
    // A full-width upper-case pattern finds the half-width lower-case letters; the
    // replacement takes the place of the unconverted characters.
    EntP t = textEnt(QStringLiteral("xxabcyy"));
    // These three characters are the full-width capitals A, B and C. To find "abc" both the width
    // and the case have to be levelled before comparing.
    const QString fullABC = QString(QChar(0xFF21)) + QChar(0xFF22) + QChar(0xFF23);
    _CZlSR sr = textJob(fullABC, QStringLiteral("Z"));
    QString out;
    EXPECT_EQ(sr.coFiltrPreSR(t.get(), out), 0x1010);
    EXPECT_EQ(out, QStringLiteral("xxZyy"));
    // Widths distinguished: not found.
    sr.setSNoZenHan(1);
    out.clear();
    EXPECT_EQ(sr.coFiltrPreSR(t.get(), out), 0);
    // Case-sensitive: "ABC" does not find "abc".
    sr.setSNoZenHan(0);
    sr.setSNoCap(1);
    EXPECT_EQ(sr.coFiltrPreSR(t.get(), out), 0);
    // With the same case the pattern is found again, so the refusal just before came from the case
    // check alone.
    sr.m_sVar.m_str = QStringLiteral("abc");
    EXPECT_EQ(sr.coFiltrPreSR(t.get(), out), 0x1010);
    EXPECT_EQ(out, QStringLiteral("xxZyy"));
    // Full-width lower case in the text, half-width upper case in the pattern.
    EntP full = textEnt(QString(QChar(0xFF41)) + QChar(0xFF42) + QStringLiteral("-"));
    _CZlSR up = textJob(QStringLiteral("AB"), QStringLiteral("c"));
    out.clear();
    // The hyphen that was not matched is copied from the original text, while the two full-width
    // letters give way to one "c".
    EXPECT_EQ(up.coFiltrPreSR(full.get(), out), 0x1010);
    EXPECT_EQ(out, QStringLiteral("c-"));
}

// Characters whose half-width form is longer (voiced full-width katakana) must not shift the
// copied parts of the original text.
TEST(SearchReplaceTest, HalfWidthExpansionKeepsTheOriginalText) {
    const QString ga = QString(QChar(0x30AC)); // full-width katakana GA
    QString half;
    muStr2HalfWidth(ga, half);
    // The test needs a character that becomes two in half width. If the conversion stopped doing
    // so, the checks below would pass without testing the shift, so this stops the test first.
    ASSERT_EQ(half.size(), 2) << "the width table no longer expands GA";
    // The text has 7 characters, but 10 in half width, as each GA counts double. The "c" is at
    // position 4 in the original and at 6 in the converted form, so a match position must be
    // mapped back before the parts around it are copied.
    const QString text = ga + ga + QStringLiteral("abc") + ga + QStringLiteral("d");
    EntP t = textEnt(text);
    _CZlSR sr = textJob(QStringLiteral("c"), QStringLiteral("X"));
    QString out;
    EXPECT_EQ(sr.coFiltrPreSR(t.get(), out), 0x1010);
    EXPECT_EQ(out, ga + ga + QStringLiteral("abX") + ga + QStringLiteral("d"));
    // The expanded character itself as the pattern (full-width in the pattern too).
    _CZlSR sr2 = textJob(ga, QStringLiteral("-"));
    out.clear();
    EXPECT_EQ(sr2.coFiltrPreSR(t.get(), out), 0x1010);
    EXPECT_EQ(out, QStringLiteral("--abc-d"));
    // Only the voicing mark: the whole character it belongs to is replaced.
    _CZlSR sr3 = textJob(half.mid(1), QStringLiteral("+"));
    out.clear();
    EXPECT_EQ(sr3.coFiltrPreSR(t.get(), out), 0x1010);
    EXPECT_EQ(out, QStringLiteral("++abc+d"));
}

// Searches by text but replaces the font height. The text contains "b", so the entity matches, but
// 3.5 is the height textEnt() gave it and nothing would change.
TEST(SearchReplaceTest, ValueCodeOtherThanTextOnATextSearch) {
    EntP t = textEnt(QStringLiteral("abc"));
    _CZlSR sr = textJob(QStringLiteral("b"), QString());
    sr.m_iRValCode = 10; // font height
    sr.m_rVar.m_dFontH = 3.5;
    QString out;
    EXPECT_EQ(sr._coFiltrPreSR_V(t.get(), out), 0x100);
    EXPECT_EQ(sr.coFiltrPreSR(t.get(), out), 0);
    sr.m_rVar.m_dFontH = 4.0;
    // The change is reported as 0x10 without 0x1000, because no new text is produced; out stays
    // empty.
    EXPECT_EQ(sr.coFiltrPreSR(t.get(), out), 0x10);
    EXPECT_TRUE(out.isEmpty());
}

// The job only recolours, from 6 to 9, so a result of 2 means that the line passed the conditions
// and 0 that one of them held it back.
TEST(SearchReplaceTest, LayersAndSearchStyle) {
    EntP l(line({0, 0}, {1, 0}));
    l->m_wLayer = 4;
    l->m_mcColor1.setIndex(6);
    l->m_byPen1 = 2;
    l->m_byLType = 3;
    _CZlSR sr;
    sr.m_iEntType = 1;
    sr.setRColor(1);
    sr.m_rStyle.m_mcColor.setIndex(9);
    sr.PreExe();
    sr.PreStyFilter();
    QString out;
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 2);
    // Switching the layer condition on without marking a layer excludes the line: an empty layer
    // list means none, not all.
    sr.setSLayer(1);
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 0);
    // Slot 3 is layer 4, the layer of the line.
    sr.m_byLayer[3] = 1;
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 2);
    // Layer 0 reads as layer 1.
    l->m_wLayer = 0;
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 0);
    sr.m_byLayer[0] = 1;
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 2);
    // The style restricts only where its flags differ.
    sr.setSStyle(1);
    // With all colour flags alike the colours do not restrict anything, so PreStyFilter() reports
    // no active part. It has to run again after each edit of the style, since the test works with
    // the parts it found.
    std::memset(sr.m_sStyle.m_byColor, 1, sizeof sr.m_sStyle.m_byColor);
    EXPECT_EQ(sr.PreStyFilter(), 0);
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 2);
    sr.m_sStyle.m_byColor[5] = 0; // colour 6 off
    EXPECT_EQ(sr.PreStyFilter(), 2);
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 0);
    // All colours are on again, so the colour bit drops out, and the single pen flag makes the pen
    // the only active part.
    sr.m_sStyle.m_byColor[5] = 1;
    sr.m_sStyle.m_byPen[1] = 1; // pen 2 only
    EXPECT_EQ(sr.PreStyFilter(), 4);
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 2);
    l->m_byPen1 = 0; // read as pen 1
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 0);
    l->m_byPen1 = 2;
    sr.m_sStyle.m_byLType[2] = 1; // line type 3 only
    // Both parts are active now and both must hold: the line has pen 2 and line type 3, so it
    // passes.
    EXPECT_EQ(sr.PreStyFilter(), 4 | 8);
    EXPECT_EQ(sr.coFiltrPreSR(l.get(), out), 2);
    // The search style's lookups.
    EXPECT_EQ(sr.m_sStyle._isColorON(MCOLOR(0)), sr.m_sStyle.m_byColor[0]);
    EXPECT_EQ(sr.m_sStyle._isColorON(MCOLOR(300)), sr.m_sStyle.m_byColor[262]);
    EXPECT_EQ(sr.m_sStyle._isLTypeON(99), 0);
    EXPECT_EQ(sr.m_sStyle._isAnyFiltrON(), 1);
    sr.m_sStyle.IniSStyle();
    EXPECT_EQ(sr.m_sStyle._isAnyFiltrON(), 0);
}

TEST(SearchReplaceTest, PartsListIsRestyledByItsTableLineType) {
    // raw keeps the real class within reach for its own fields, while pl owns the object and
    // releases it.
    auto* raw = new CZlPlist();
    static_cast<_CZlEntAttr&>(*raw) = attr();
    EntP pl(raw);
    raw->m_byLType = 1;
    raw->m_byFrameLType = 3;
    _CZlSR sr;
    sr.m_iEntType = 46;
    sr.setRLType(1);
    sr.m_rStyle.m_byLType = 5;
    sr.setSStyle(1);
    sr.m_sStyle.m_byLType[2] = 1; // line type 3
    sr.PreExe();
    ASSERT_EQ(sr.PreStyFilter(), 8);
    QString out;
    // The search for line type 3 succeeds through m_byFrameLType; m_byLType is 1 and would not
    // match.
    EXPECT_EQ(sr.coFiltrPreSR(pl.get(), out), 8);
    sr.m_sStyle.m_byLType[2] = 0;
    sr.m_sStyle.m_byLType[0] = 1; // line type 1: the attribute's, not the table's
    sr.PreStyFilter();
    EXPECT_EQ(sr.coFiltrPreSR(pl.get(), out), 0);
    _CZlSR::s_SetEntStyle(pl.get(), 8, sr.m_rStyle);
    // Only the table's line type is written. The attribute keeps its 1, although flag 8 changes
    // exactly that attribute for other entities.
    EXPECT_EQ(raw->m_byFrameLType, 5);
    EXPECT_EQ(raw->m_byLType, 1);
    // Replacing with the table's own line type changes nothing.
    sr.m_sStyle.IniSStyle();
    sr.setSStyle(0);
    sr.PreStyFilter();
    // The table already has line type 5 from the call to s_SetEntStyle() above, so the replacement
    // would change nothing.
    EXPECT_EQ(sr.coFiltrPreSR(pl.get(), out), 0);
    // The written style is the table's line type.
    plat::CMemFile f;
    _CZlSR::s_WriteEntStyle(&f, pl.get(), 2 | 4 | 8);
    EXPECT_EQ(f.GetLength(), 8u);
    f.SeekToBegin();
    _CRStyle back;
    // The stored form is only the chosen fields one after the other, 6 + 1 + 1 bytes, so it has to
    // be read with the same flags it was written with.
    ASSERT_EQ(back._coRead(&f, 2 | 4 | 8), 1);
    EXPECT_EQ(back.m_byLType, 5);
    EXPECT_EQ(back.m_byPen, 1);
    EXPECT_TRUE(back.m_mcColor == raw->m_mcColor1);
    // Colour and pen of a line.
    EntP l(line({0, 0}, {1, 0}));
    _CRStyle st;
    st.m_mcColor.setIndex(7);
    st.m_byPen = 6;
    st.m_byLType = 2;
    // Flag 8 is absent, so the line type 2 in st is ignored and the line keeps its 1.
    _CZlSR::s_SetEntStyle(l.get(), 2 | 4, st);
    EXPECT_EQ(l->m_mcColor1.m_wIndex, 7);
    EXPECT_EQ(l->m_byPen1, 6);
    EXPECT_EQ(l->m_byLType, 1);
}

// Reading and writing every value code on an entity that has it and one that does not.
TEST(SearchReplaceTest, EntityValuesByCode) {
    EntP pt(point({0, 0}));
    EntP ci(circle({0, 0}, 4));
    EntP ar(arc({0, 0}, 4, 0.0, 1.0));
    EntP ov(oval({0, 0}, 6, 3, 0.0));
    EntP ea(earc({0, 0}, 6, 3, 0.0, 0.0, 1.5));
    EntP ho(CZlEnt::ckCreate(7, nullptr));
    static_cast<CZlCirc&>(*ho).r = 2.5;
    EntP tx = textEnt(QStringLiteral("abc"));
    EntP bl(new CZlBaln());
    EntP dm(CZlEnt::ckCreate(12, nullptr));
    EntP ln(line({0, 0}, {1, 0}));

    // has is an entity that carries the value and lacks one that does not; lacks is null where no
    // such counterpart is tested. put fills in a new value and same compares just the slot that
    // belongs to the code.
    struct Row {
        int code;
        CZlEnt* has;
        CZlEnt* lacks;
        std::function<void(_CSRVar&)> put; // a new value into the holder
        std::function<bool(const _CSRVar&, const _CSRVar&)> same;
    };
    // Builds a comparison for one slot from a pointer to member. Doubles may differ by less than
    // 1e-9, since a value such as the hole diameter is converted on its way into the entity and
    // back.
    auto dbl = [](double _CSRVar::*m) {
        return [m](const _CSRVar& a, const _CSRVar& b) { return std::fabs(a.*m - b.*m) < 1e-9; };
    };
    auto byt = [](BYTE _CSRVar::*m) { return [m](const _CSRVar& a, const _CSRVar& b) { return a.*m == b.*m; }; };
    // The rows share their entities, so values written early are still there for the checks after
    // the loop. Adding a row or changing the order can alter what those checks see.
    const std::vector<Row> rows = {
        {0, pt.get(), ci.get(), [](_CSRVar& v) { v.m_iPointShape = 3; },
         [](const _CSRVar& a, const _CSRVar& b) { return a.m_iPointShape == b.m_iPointShape; }},
        {1, ci.get(), ov.get(), [](_CSRVar& v) { v.m_dRadius = 7.5; }, dbl(&_CSRVar::m_dRadius)},
        {1, ar.get(), ln.get(), [](_CSRVar& v) { v.m_dRadius = 2.0; }, dbl(&_CSRVar::m_dRadius)},
        {2, ov.get(), ci.get(), [](_CSRVar& v) { v.m_dRadius1 = 8.0; }, dbl(&_CSRVar::m_dRadius1)},
        {3, ea.get(), ci.get(), [](_CSRVar& v) { v.m_dRadius2 = 1.0; }, dbl(&_CSRVar::m_dRadius2)},
        {4, ho.get(), ci.get(), [](_CSRVar& v) { v.m_dHoleDiam = 9.0; }, dbl(&_CSRVar::m_dHoleDiam)},
        {5, ho.get(), ci.get(), [](_CSRVar& v) { v.m_dHoleExt = 0.7; }, dbl(&_CSRVar::m_dHoleExt)},
        {6, ln.get(), nullptr, [](_CSRVar& v) { v.m_mcColor2.setIndex(12); },
         [](const _CSRVar& a, const _CSRVar& b) { return a.m_mcColor2 == b.m_mcColor2; }},
        {7, ln.get(), nullptr, [](_CSRVar& v) { v.m_byPen2 = 7; }, byt(&_CSRVar::m_byPen2)},
        {8, tx.get(), ln.get(), [](_CSRVar& v) { v.m_str = QStringLiteral("new"); },
         [](const _CSRVar& a, const _CSRVar& b) { return a.m_str == b.m_str; }},
        {9, tx.get(), ln.get(), [](_CSRVar& v) { v.m_iFont = 4; },
         [](const _CSRVar& a, const _CSRVar& b) { return a.m_iFont == b.m_iFont; }},
        {10, tx.get(), ln.get(), [](_CSRVar& v) { v.m_dFontH = 2.25; }, dbl(&_CSRVar::m_dFontH)},
        {11, tx.get(), ln.get(), [](_CSRVar& v) { v.m_dFontW = 1.75; }, dbl(&_CSRVar::m_dFontW)},
        {12, tx.get(), ln.get(), [](_CSRVar& v) { v.m_byFontPlace = 7; }, byt(&_CSRVar::m_byFontPlace)},
        {13, tx.get(), ln.get(), [](_CSRVar& v) { v.m_byFontClip = 1; }, byt(&_CSRVar::m_byFontClip)},
        {14, tx.get(), ln.get(), [](_CSRVar& v) { v.m_dFontScale = 0.5; }, dbl(&_CSRVar::m_dFontScale)},
        {15, ci.get(), nullptr, [](_CSRVar& v) { v.m_mcColor2b.setIndex(30); },
         [](const _CSRVar& a, const _CSRVar& b) { return a.m_mcColor2b == b.m_mcColor2b; }},
        {16, ci.get(), nullptr, [](_CSRVar& v) { v.m_byPen2b = 8; }, byt(&_CSRVar::m_byPen2b)},
        {17, bl.get(), tx.get(), [](_CSRVar& v) { v.m_byTermKind = 3; }, byt(&_CSRVar::m_byTermKind)},
        {18, bl.get(), tx.get(), [](_CSRVar& v) { v.m_dTermSize = 2.5; }, dbl(&_CSRVar::m_dTermSize)},
        {19, bl.get(), tx.get(), [](_CSRVar& v) { v.m_dMarkSize = 12.0; }, dbl(&_CSRVar::m_dMarkSize)},
        {20, bl.get(), tx.get(), [](_CSRVar& v) { v.m_dMarkSize2 = 11.0; }, dbl(&_CSRVar::m_dMarkSize2)},
        {21, bl.get(), tx.get(), [](_CSRVar& v) { v.m_byMarkShape = 2; }, byt(&_CSRVar::m_byMarkShape)},
        {22, bl.get(), tx.get(), [](_CSRVar& v) { v.m_byMarkShape2 = 1; }, byt(&_CSRVar::m_byMarkShape2)},
        {23, dm.get(), tx.get(), [](_CSRVar& v) { v.m_byDimByte2 = 4; }, byt(&_CSRVar::m_byDimByte2)},
        {24, dm.get(), tx.get(), [](_CSRVar& v) { v.m_byDimZomit = 1; }, byt(&_CSRVar::m_byDimZomit)},
        {25, dm.get(), tx.get(), [](_CSRVar& v) { v.m_byDimByte9 = 2; }, byt(&_CSRVar::m_byDimByte9)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        _CSRVar want;
        r.put(want);
        ASSERT_EQ(_CZlSR::s_SetEntVal(r.code, r.has, want), 1);
        // The value is read into a fresh holder, so it has to come from the entity and not from
        // the one that was written.
        _CSRVar got;
        ASSERT_EQ(_CZlSR::s_GetEntVal(r.code, r.has, got), 1);
        EXPECT_TRUE(r.same(got, want));
        if (r.lacks) {
            _CSRVar none;
            EXPECT_EQ(_CZlSR::s_GetEntVal(r.code, r.lacks, none), 0);
            EXPECT_EQ(_CZlSR::s_SetEntVal(r.code, r.lacks, want), 0);
        }
    }
    // Side effects the codes name.
    EXPECT_NEAR(static_cast<CZlCirc&>(*ho).r, 4.5, 1e-12);
    EXPECT_TRUE(tx->ckVGet_CZlFont(0)->ckIsClipText());
    EXPECT_EQ(static_cast<CZlDim&>(*dm).m_dimAttr.kmDimA_zomit(), 1);
    auto* a = static_cast<CZlArc*>(ar.get());
    // An arc takes its new radius by moving its points: the start point now lies 2 from the
    // centre.
    EXPECT_NEAR(std::hypot(a->vs().x - a->vc().x, a->vs().y - a->vc().y), 2.0, 1e-12);
    auto* e = static_cast<CZlEarc*>(ea.get());
    // Code 3 writes the second axis only; the first keeps the 6 it was created with.
    EXPECT_EQ(e->a, 6.0);
    EXPECT_EQ(e->b, 1.0);
    EXPECT_EQ(*tx->cvGetStr(), QStringLiteral("new"));
    // Codes 26 and 27 read the text but are never written; unknown codes do nothing.
    _CSRVar v;
    v.m_str = QStringLiteral("zzz");
    for (int code : {26, 27, 28, -1, 99}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(_CZlSR::s_SetEntVal(code, tx.get(), v), 0);
        EXPECT_EQ(*tx->cvGetStr(), QStringLiteral("new"));
    }
    _CSRVar r26;
    EXPECT_EQ(_CZlSR::s_GetEntVal(26, tx.get(), r26), 1);
    EXPECT_EQ(r26.m_str, QStringLiteral("new"));
    EXPECT_EQ(_CZlSR::s_GetEntVal(99, tx.get(), r26), 0);
    // A radius that is negative or not finite is not written.
    _CSRVar bad;
    bad.m_dRadius = -1.0;
    EXPECT_EQ(_CZlSR::s_SetEntVal(1, ci.get(), bad), 0);
    // NaN fails every ordinary comparison, so a check for negative values alone would let it
    // through. The circle must keep the 7.5 it got from the table.
    bad.m_dRadius = std::nan("");
    EXPECT_EQ(_CZlSR::s_SetEntVal(1, ci.get(), bad), 0);
    EXPECT_EQ(static_cast<CZlCirc&>(*ci).r, 7.5);
}

// Every value code's binary form: its size, and read back into a fresh holder it gives the
// same slot; a short file reads 0.
TEST(SearchReplaceTest, BinaryFormsRoundTrip) {
    _CSRVar v;
    v.m_iPointShape = -7;
    v.m_dRadius = 1e7 + 0.125;
    v.m_dRadius1 = 1e-3;
    v.m_dRadius2 = -2.5;
    v.m_dHoleDiam = 33.0;
    v.m_dHoleExt = 0.01;
    v.m_mcColor2.setIndex(200);
    v.m_byPen2 = 8;
    // The last character does not fit in one byte, so it shows that the text is stored with two
    // bytes a character. With four characters the form is 4 + 2 * 4 = 12 bytes, the first four for
    // the length.
    v.m_str = QStringLiteral("abc") + QChar(0x30AC);
    v.m_iFont = 123456;
    v.m_dFontH = 1.5;
    v.m_dFontW = 2.5;
    v.m_byFontPlace = 9;
    v.m_byFontClip = 1;
    v.m_dFontScale = 0.75;
    v.m_mcColor2b.m_wIndex = 3;
    // Index and direct colour are both set, so losing either part of the 6-byte colour form would
    // show when the bytes are compared.
    v.m_mcColor2b.m_dwRgb = 0x1000000 | 0x00A0B0C0;
    v.m_byPen2b = 6;
    v.m_byTermKind = 4;
    v.m_dTermSize = 3.25;
    v.m_dMarkSize = 12.5;
    v.m_dMarkSize2 = 13.5;
    v.m_byMarkShape = 3;
    v.m_byMarkShape2 = 2;
    v.m_byDimByte2 = 5;
    v.m_byDimZomit = 1;
    v.m_byDimByte9 = 2;
    // The range runs past both ends of the known codes. Codes -1 and 26 to 28 have no binary form:
    // writing and reading them succeed but touch no bytes.
    for (int code = -1; code <= 28; ++code) {
        SCOPED_TRACE(code);
        plat::CMemFile f;
        ASSERT_EQ(v._coWrite(&f, code), 1);
        uint64_t want = 0;
        if (code == 0 || code == 9) want = 4;
        else if ((code >= 1 && code <= 5) || code == 10 || code == 11 || code == 14 || (code >= 18 && code <= 20))
            want = 8;
        else if (code == 6 || code == 15) want = 6;
        else if (code == 8) want = 4 + 2 * uint64_t(v.m_str.size());
        else if (code == 7 || code == 12 || code == 13 || code == 16 || code == 17 || (code >= 21 && code <= 25))
            want = 1;
        EXPECT_EQ(f.GetLength(), want);
        f.SeekToBegin();
        _CSRVar back;
        back.m_str.clear();
        ASSERT_EQ(back._coRead(&f, code), 1);
        plat::CMemFile again;
        // Writing the holder out a second time lets one byte comparison serve all codes, with no
        // need to pick out the slot that belongs to each.
        back._coWrite(&again, code);
        ASSERT_EQ(again.GetLength(), f.GetLength());
        // Empty forms have no bytes to compare, and want - 1 below would wrap around to a huge
        // size, as want is unsigned.
        if (want == 0) continue;
        // Byte for byte the same form.
        std::vector<BYTE> a(static_cast<size_t>(want)), b(static_cast<size_t>(want));
        f.SeekToBegin();
        again.SeekToBegin();
        f.Read(a.data(), UINT(want));
        again.Read(b.data(), UINT(want));
        EXPECT_EQ(a, b);
        // A file one byte short reads 0.
        plat::CMemFile shortFile(a.data(), UINT(want - 1));
        _CSRVar cut;
        // For the text this means that the length can still be read but the last character cannot,
        // and that has to count as a failure too.
        EXPECT_EQ(cut._coRead(&shortFile, code), 0);
    }
    // The replace style's form: 6 + 1 + 1 bytes by the flags.
    _CRStyle st;
    st.m_mcColor.setIndex(44);
    st.m_byPen = 3;
    st.m_byLType = 9;
    for (int flags : {0, 2, 4, 8, 2 | 8, 2 | 4 | 8}) {
        SCOPED_TRACE(flags);
        plat::CMemFile f;
        ASSERT_EQ(st._coWrite(&f, flags), 1);
        EXPECT_EQ(f.GetLength(), uint64_t((flags & 2 ? 6 : 0) + (flags & 4 ? 1 : 0) + (flags & 8 ? 1 : 0)));
        f.SeekToBegin();
        _CRStyle back;
        ASSERT_EQ(back._coRead(&f, flags), 1);
        // A slot that is not in the flags keeps the default of the new object. The values 44, 3
        // and 9 differ from those defaults, so equality holds exactly when the field was really
        // read.
        EXPECT_EQ(back.m_mcColor == st.m_mcColor, (flags & 2) != 0);
        EXPECT_EQ(back.m_byPen == 3, (flags & 4) != 0);
        EXPECT_EQ(back.m_byLType == 9, (flags & 8) != 0);
    }
}

// The job in force follows the process-wide hold.
TEST(SearchReplaceTest, JobInForceFollowsTheHold) {
    CZlBase a{1}, b{1};
    // The hold applies to the whole process, so the old value is kept and put back at the end;
    // otherwise later tests would run in a different mode.
    const int saved = _CTvFilter::ckIsSelFilterSysHold();
    _CTvFilter::ckSetSelFilterSysHold(0);
    a.theSR().m_iEntType = 3;
    // With the hold off each base has its own job: the change in a leaves b at the default type
    // 10.
    EXPECT_EQ(b.theSR().m_iEntType, 10);
    _CTvFilter::ckSetSelFilterSysHold(1);
    // Comparing addresses proves that the base hands out the shared job itself and not a copy with
    // equal contents.
    EXPECT_EQ(&a.theSR(), &_CTvBase::sm_ckSR);
    _CTvFilter::ckSetSelFilterSysHold(saved);
}

} // namespace
