// Reading TEXT, ATTRIB and MTEXT records: sizes, the width estimates, placement, slant and
// the fonts of vertical and foreign texts.
#include "db/text/atext.h"
#include "tests/db/dxf_import_support.h"
#include "tests/support/test_math.h"

#include <cmath>
#include <numbers>

namespace {

using dxfimport::DxfFile;
using tvtest::kPi;

// A TEXT record: text, height and extra group pairs.
QStringList textRec(const QString& text, double height, std::initializer_list<std::pair<int, QString>> extra = {}) {
    // Each record lies on layer "0" with its insertion point at (1, 2), which lets a test tell
    // that point from a second alignment point given in groups 11 and 21.
    QStringList g{QStringLiteral("0"), QStringLiteral("TEXT"), QStringLiteral("8"), QStringLiteral("0"),
                  QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("2"),
                  QStringLiteral("40"), QString::number(height), QStringLiteral("1"), text};
    for (const auto& [code, v] : extra) g << QString::number(code) << v;
    return g;
}

class ImportText : public dxfimport::ImportFixture {
protected:
    // The text returned belongs to the drawing made by fresh(), so the next readOne() or fresh()
    // destroys it: finish checking one text before reading another. The result is null when the
    // root does not hold exactly one entity, or when that entity is not a CZlAText. A paper of 0
    // leaves $DIMSCALE out of the header.
    CZlAText* readOne(const QStringList& record, int widthSwitch = 1, double paper = 0) {
        fresh();
        // Must come after fresh(), which replaces the converter and its options, and before
        // read(). With 1 the width follows from height and width factor; with 0 it is worked out
        // from the estimated length of the text.
        cnv->m_prms.m_in.m_nInStrWidthSw = widthSwitch;
        DxfFile f;
        if (paper > 0) f.header({"9", "$DIMSCALE", "40", qPrintable(QString::number(paper))});
        // Flag 4 in group 70 is what makes TATE a vertical style; STANDARD has 0.
        f.raw({"0", "TABLE", "2", "STYLE", "0", "STYLE", "2", "STANDARD", "70", "0", "3", "romans.shx", "0", "STYLE",
               "2", "TATE", "70", "4", "3", "", "0", "ENDTAB"});
        f.entity(record);
        EXPECT_EQ(read(f), 1);
        return count() == 1 ? as<CZlAText>(0) : nullptr;
    }
};

TEST_F(ImportText, HeightWidthFactorAndStandardStyle) {
    // A height of 0 is replaced by 3.5, and the other sizes follow from it: width 3.5 * 0.78 =
    // 2.73, character pitch 2.73 * 0.28 = 0.7644.
    CZlAText* t = readOne(textRec(QStringLiteral("abc"), 0));
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->m_font.m_dHeight, 3.5);
    EXPECT_DOUBLE_EQ(t->m_font.m_dWidth, 3.5 * 0.78); // width factor 1 when the record has none
    EXPECT_DOUBLE_EQ(t->m_font.m_dCharPitch, 3.5 * 0.78 * 0.28);
    EXPECT_EQ(t->m_font.m_iFont, 0); // "STANDARD" ignores its font file
    EXPECT_EQ(t->m_str, QStringLiteral("abc"));
    EXPECT_EQ(t->m_font.m_byPlace, 1);
    EXPECT_DOUBLE_EQ(t->m_vtRef.x, 1);
    EXPECT_DOUBLE_EQ(t->m_vtRef.y, 2);

    t = readOne(textRec(QStringLiteral("abc"), 2, {{41, QStringLiteral("0")}}));
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->m_font.m_dWidth, 1.2); // width factor 0 is taken as 1
    t = readOne(textRec(QStringLiteral("abc"), 2, {{41, QStringLiteral("2")}}));
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->m_font.m_dWidth, 2 * 2 * 0.78);
}

// Heights at every scale divide by the reading paper scale and keep their proportions.
TEST_F(ImportText, SizesAtScales) {
    // Height 1000 on paper 50 reads as 20, with width 15.6 and pitch 4.368. The smallest quotient,
    // 1e-3 / 50 = 2e-5, still lies above the 1e-6 limit.
    for (double h : {1e-3, 1.0, 1e3, 1e7})
        for (double paper : {1.0, 50.0}) {
            CZlAText* t = readOne(textRec(QStringLiteral("Ab"), h), 1, paper);
            ASSERT_NE(t, nullptr) << h;
            const double expect = h / paper > 1e-6 ? h / paper : 3.5;
            // The tolerance is relative, because the expected heights run from 2e-5 to 1e7 and no
            // fixed one would suit both ends.
            EXPECT_NEAR(t->m_font.m_dHeight, expect, 1e-12 * expect) << h << " " << paper;
            if (h / paper > 1e-6) {
                EXPECT_NEAR(t->m_font.m_dWidth, expect * 0.78, 1e-12 * expect);
                EXPECT_NEAR(t->m_font.m_dCharPitch, expect * 0.78 * 0.28, 1e-12 * expect);
            }
        }
}

TEST_F(ImportText, ObliqueAnglesToSlant) {
    // The slant is 90 minus the oblique angle, after that angle is brought within half a turn, and
    // is held between 45 and 135. So 330 counts as -30 and gives 120, while 300 counts as -60,
    // which would give 150 and stops at 135.
    const double rows[][2] = {{0, 90}, {15, 75}, {-15, 105}, {60, 45}, {300, 135}, {330, 120}, {-300, 45}, {-330, 60}};
    for (const auto& [o, slant] : rows) {
        CZlAText* t = readOne(textRec(QStringLiteral("x"), 2, {{51, QString::number(o)}}));
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->m_font.m_dSlant, slant * kPi / 180, 1e-12) << o;
    }
}

TEST_F(ImportText, VerticalTexts) {
    int gothic = 0;
    // This converter has read no file yet, so its font data is loaded by hand before the lookup.
    // The number is kept in a local because readOne() replaces the converter.
    cnv->_coCDxfReadFontCnvData();
    cnv->_coCDxfGetFontNumber(QStringLiteral("@MS Gothic.ttf"), &gothic);
    // Two ways to a vertical text: a rotation of 270 in the standard style, and the vertical style
    // with no rotation. Both must run straight down in the "@" font.
    for (const QStringList& r : {textRec(QStringLiteral("縦"), 2, {{50, QStringLiteral("270")}}),
                                 textRec(QStringLiteral("縦"), 2, {{7, QStringLiteral("TATE")}, {72, QStringLiteral("1")}})}) {
        CZlAText* t = readOne(r);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->m_font.m_vtDir.x, 0, 1e-12);
        EXPECT_NEAR(t->m_font.m_vtDir.y, -1, 1e-12);
        EXPECT_EQ(t->m_font.m_iFont, gothic);
        EXPECT_DOUBLE_EQ(t->m_font.m_dLinePitch, t->m_font.m_dCharPitch);
    }
    // The drawing still holds the last record of the loop, the TATE one with group 72 = 1, so the
    // order of that list matters.
    EXPECT_EQ(as<CZlAText>(0)->m_font.m_byPlace, 5); // centred vertical text
    CZlAText* t = readOne(textRec(QStringLiteral("x"), 2, {{50, QStringLiteral("30")}, {72, QStringLiteral("2")},
                                                        {73, QStringLiteral("3")}, {11, QStringLiteral("7")},
                                                        {21, QStringLiteral("8")}}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_font.m_byPlace, 9);
    EXPECT_NEAR(t->m_font.m_vtDir.x, std::cos(kPi / 6), 1e-12);
    EXPECT_DOUBLE_EQ(t->m_vtRef.x, 7); // the second alignment point
}

TEST_F(ImportText, FitAndAlignedWidths) {
    const QString four = QString::fromUtf16(u"四文字列");
    // The two points are (1, 2) and (61, 2), so the text has a length of 60 to fill.
    CZlAText* t = readOne(textRec(four, 5, {{72, QStringLiteral("5")}, {11, QStringLiteral("61")}, {21, QStringLiteral("2")}}));
    ASSERT_NE(t, nullptr);
    // Four characters and the three gaps between them, each 0.17 of a width, take 4 * 1.17 - 0.17
    // = 4.51 widths; 60 / 4.51 is about 13.3.
    const double w = 60 / (4 * 1.17 - 0.17);
    EXPECT_NEAR(t->m_font.m_dWidth, w, 1e-12);
    EXPECT_NEAR(t->m_font.m_dCharPitch, 0.17 * w, 1e-12);
    EXPECT_DOUBLE_EQ(t->m_font.m_dHeight, 5);
    EXPECT_DOUBLE_EQ(t->m_vtRef.x, 1); // the insertion point
    // Group 72 = 3 (aligned) scales the height along with the width, where 5 (fit) left it at 5.
    t = readOne(textRec(four, 5, {{72, QStringLiteral("3")}, {11, QStringLiteral("61")}, {21, QStringLiteral("2")}}));
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->m_font.m_dHeight, w, 1e-12);
}

// A text made only of codes has no characters to share the estimate: widths stay as set.
TEST_F(ImportText, CodeOnlyTextKeepsItsWidths) {
    // With no characters the divisor n * 1.17 - 0.17 would be negative, hence the plain widths
    // even with the switch at 0.
    for (const char* s : {"%%u", "%%o%%u"}) {
        CZlAText* t = readOne(textRec(QString::fromLatin1(s), 2), 0);
        ASSERT_NE(t, nullptr) << s;
        EXPECT_DOUBLE_EQ(t->m_font.m_dWidth, 2 * 0.78) << s;
        EXPECT_DOUBLE_EQ(t->m_font.m_dCharPitch, 2 * 0.78 * 0.28) << s;
    }
    // The estimate of two letters; a width factor of 0 counts as 1 in it.
    const double length = ((1.0 - 0.17) * 2 + 2 * 0.666669) * 2;
    for (const char* factor : {"1", "0"}) {
        CZlAText* t = readOne(textRec(QStringLiteral("AB"), 2, {{41, QString::fromLatin1(factor)}}), 0);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->m_font.m_dWidth, length / (2 * 1.17 - 0.17), 1e-9) << factor;
        EXPECT_NEAR(t->m_font.m_dCharPitch, 0.17 * length / (2 * 1.17 - 0.17), 1e-9) << factor;
    }
}

TEST_F(ImportText, WidthEstimates) {
    EXPECT_DOUBLE_EQ(CCnvDXF::_coDxfTextWidth(u"", 3), 0);
    EXPECT_NEAR(CCnvDXF::_coDxfTextWidth(u"A", 1), 2 * 0.666669, 1e-12);
    // A character with another after it gives up 0.17 before doubling; the last one is counted by
    // a rule of its own.
    EXPECT_NEAR(CCnvDXF::_coDxfTextWidth(u"iA", 2), ((0.333333 - 0.17) * 2 + 2 * 0.666669) * 2, 1e-12);
    EXPECT_NEAR(CCnvDXF::_coDxfTextWidth(u"漢字", 1), 1.2 + 0.866668, 1e-12);
    EXPECT_NEAR(CCnvDXF::_coDxfTextWidth(u"^Ia", 1), 1.0 + 2 * 0.666669, 1e-12);
    // A caret with nothing after it is an unfinished code, reported as -1 and not as a length.
    EXPECT_EQ(CCnvDXF::_coDxfTextWidth(u"ab^", 1), -1);
    EXPECT_NEAR(CCnvDXF::_coDxfMTextWidth(u"ab;", 1), (1 - 0.17) * 4 + 2 * 0.166667, 1e-12);
    // Braces and the font code add no length, yet the closing brace keeps "b" from being the last
    // character, so both letters count 1.66.
    EXPECT_NEAR(CCnvDXF::_coDxfMTextWidth(u"{\\fArial;ab}", 1), (1 - 0.17) * 4, 1e-12);
    // The paragraph break adds nothing: both paragraphs are summed as if they were "ab" on one
    // line.
    EXPECT_NEAR(CCnvDXF::_coDxfMTextWidth(u"a\\Pb", 1), (1 - 0.17) * 2 + 2 * 0.666669, 1e-12);
    EXPECT_EQ(CCnvDXF::_coDxfMTextWidth(u"a\\U+30", 1), -1);
    EXPECT_EQ(CCnvDXF::_coDxfMTextWidth(u"a\\", 1), -1);
}

TEST_F(ImportText, AttributesAndForeignCharacters) {
    // An invisible attribute (flags 1) adds nothing and reading goes on.
    const auto attrib = [](const char* flags, const char* value) {
        return QStringList{QStringLiteral("0"), QStringLiteral("ATTRIB"), QStringLiteral("8"), QStringLiteral("0"),
                           QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("20"), QStringLiteral("0"),
                           QStringLiteral("40"), QStringLiteral("2"), QStringLiteral("1"), QString::fromUtf8(value),
                           QStringLiteral("2"), QStringLiteral("TAG"), QStringLiteral("70"), QString::fromUtf8(flags)};
    };
    DxfFile f;
    // Block "B" is not defined in this file; the read still succeeds, and the visible attribute is
    // the only entity made.
    f.entity({"0", "INSERT", "8", "0", "66", "1", "2", "B", "10", "0", "20", "0"});
    f.entity(attrib("1", "hidden")).entity(attrib("0", "shown"));
    f.entity({"0", "SEQEND", "8", "0"});
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(as<CZlAText>(0)->m_str, QStringLiteral("shown"));

    int unicodeFont = 0;
    cnv->_coCDxfGetFontNumber(QStringLiteral("MS Gothic.ttf"), &unicodeFont);
    // The code becomes the single character é, and the text takes the MS Gothic font though its
    // record names no style.
    CZlAText* t = readOne(textRec(QStringLiteral("x\\U+00E9y"), 2));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_str, QString::fromUtf16(u"xéy"));
    EXPECT_EQ(t->m_font.m_iFont, unicodeFont);
}

TEST_F(ImportText, MTextParagraphsAndAttachment) {
    // Attachment 7 is bottom left, which becomes place 1. The text value has to stay last in the
    // list, since m.back() rewrites it below.
    QStringList m{QStringLiteral("0"), QStringLiteral("MTEXT"), QStringLiteral("8"), QStringLiteral("0"),
                  QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("4"),
                  QStringLiteral("40"), QStringLiteral("2.5"), QStringLiteral("71"), QStringLiteral("7"),
                  QStringLiteral("11"), QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("2"),
                  QStringLiteral("1"), QStringLiteral("one\\Ptwo\\Pthree")};
    CZlAText* t = readOne(m, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_str.count(QStringLiteral("\r\n")), 2) << t->m_str.toStdString();
    EXPECT_EQ(t->m_font.m_byPlace, 1);
    EXPECT_DOUBLE_EQ(t->m_font.m_dHeight, 2.5);
    EXPECT_DOUBLE_EQ(t->m_font.m_vtDir.y, 1); // the x-axis direction, made a unit vector
    EXPECT_DOUBLE_EQ(t->m_vtRef.x, 3);
    EXPECT_GT(t->m_font.m_dWidth, 0);
    // Only format codes: nothing to show, no entity.
    m.back() = QStringLiteral("{\\H2;}");
    // The read itself still returns 1, as readOne() checks; null here means that no entity was
    // made.
    EXPECT_EQ(readOne(m), nullptr);
}

// A text whose style is missing fails the read; reading stops there.
TEST_F(ImportText, MissingStyleFailsTheRead) {
    // Calls read() directly because readOne() expects success. Texts that name no style read
    // without a STYLE table, as the attributes above do; naming an absent one is what fails.
    ASSERT_EQ(read(DxfFile().entity(textRec(QStringLiteral("a"), 2, {{7, QStringLiteral("NOSUCH")}}))), 0);
    EXPECT_EQ(count(), 0);
}

} // namespace
