// Dimension texts on reading: the text pieces collected from a dimension's block, the value
// text built from them (value as U+E08B, tolerances, text override) and the text step that
// gives a rebuilt dimension its value text or leaves the pieces beside it.
#include "db/core/ent_attr.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/records/dxf_records.h"
#include "db/text/atext.h"
#include "db/text/diml.h"
#include "db/text/font.h"
#include "outside/morrit/morrit.h"
#include "tests/db/dxf_import_support.h"
#include "tests/support/ezdxf.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <optional>
#include <random>

namespace {

using dxfimport::DxfFile;

// Follows dimension texts from the block's records to the finished dimension. Collection fills the
// converter's piece list, puts texts past the limit into a second list and prepares a work text.
// The merge step then writes the value text into that work text and reports its decimals, and the
// conversion step gives it to the dimension or adds the pieces to the drawing. Tests enter this
// path either through a loaded block or by placing pieces in the list themselves. The lists live
// in the converter, so they must be cleared or renewed before the next case.
const QString kDtV = QString(QChar(0xE08B));
const QString kDtUp = QString(QChar(0xE082));
const QString kDtLo = QString(QChar(0xE083));
const QString kDtNext = QString(QChar(0xE085));

// A TEXT record: string, insertion point, height, rotation and justifications; style when given.
QStringList dtxText(const QString& s, double x, double y, double h, double rot = 0, int hj = 0, int vj = 0,
                    const char* style = nullptr) {
    // Seventeen significant digits bring a double back unchanged, so the tests can compare
    // positions exactly.
    QStringList g{"0", "TEXT", "8", "0", "10", QString::number(x, 'g', 17), "20", QString::number(y, 'g', 17),
                  "30", "0", "40", QString::number(h, 'g', 17), "1", s, "50", QString::number(rot, 'g', 17)};
    if (style) g << "7" << QString::fromUtf8(style);
    if (hj) g << "72" << QString::number(hj);
    if (vj) g << "73" << QString::number(vj);
    // DXF places a justified text by its second point, so it is written as soon as either
    // justification is set. It equals the first point, which keeps the expected position the same
    // for both kinds.
    if (hj || vj) g << "11" << QString::number(x, 'g', 17) << "21" << QString::number(y, 'g', 17) << "31" << "0";
    return g;
}

// An MTEXT record: string, insertion point, height and attachment point.
QStringList dtxMtext(const QString& s, double x, double y, double h, int attach) {
    return {"0", "MTEXT", "8", "0", "10", QString::number(x, 'g', 17), "20", QString::number(y, 'g', 17),
            "30", "0", "40", QString::number(h, 'g', 17), "71", QString::number(attach), "1", s};
}

// Offers two ways in: loadBlock() for tests that run the collection, and piece() for tests that
// start at the merge step. Tests using piece() must set the work text's font themselves if they
// check it.
class ImportDimTexts : public dxfimport::ImportFixture {
protected:
    // A file with the block "*D1" holding the records and a STYLE table, loaded into the engine
    // (no conversion), the converter's tables made ready.
    void loadBlock(const QStringList& records) {
        DxfFile f;
        // TATE carries the style flag 4, vertical text, which turns a text with rotation 0
        // upright. Styles other than these two are missing on purpose in the tests that name them.
        f.raw({"0", "TABLE", "2", "STYLE", "0", "STYLE", "2", "STANDARD", "70", "0", "3", "romans.shx", "0", "STYLE",
               "2", "TATE", "70", "4", "3", "", "0", "ENDTAB"});
        f.block(QStringLiteral("*D1"), 0, 0, records);
        f.entity({"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "0"});
        ASSERT_EQ(load(f.bytes()), 1);
        ASSERT_EQ(cnv->_coCDxfReadFontCnvData(), 1);
    }
    // Only the block name is filled. Override, insertion point, text move and colour keep their
    // defaults until a test sets them.
    CDXFDimensionMember_t dimOf(const char* block = "*D1") {
        CDXFDimensionMember_t r;
        r.m_strBlock = QString::fromUtf8(block);
        return r;
    }
    // A piece as the collection leaves it.
    CZlAText& piece(const QString& s, double x, double y, double h, tagDVT2D dir = {1.0, 0.0}) {
        // The list owns the piece through a pointer, so the returned reference survives further
        // calls of piece(). It ends when the list is cleared.
        auto t = std::make_unique<CZlAText>();
        t->m_str = s;
        t->m_vtRef = {x, y};
        t->m_font.m_dHeight = h;
        t->m_font.m_dWidth = 0.6 * h;
        t->m_font.m_dLinePitch = t->m_font.m_dCharPitch = 0.28 * h;
        t->m_font.m_vtDir = dir;
        t->m_font.m_byPlace = 1;
        cnv->m_aDimText.push_back(std::move(t));
        return *cnv->m_aDimText.back();
    }
    // Refers to the converter's live string, so it shows the result of the latest step and not a
    // copy.
    const QString& work() { return cnv->_coDimTextWork().m_str; }
};

// Twelve records give ten pieces: the empty text and the LINE are passed over without ending the
// collection.
TEST_F(ImportDimTexts, PiecesOfTheBlock) {
    QStringList recs;
    recs << dtxText("A", 1, 2, 2.5);                      // plain
    recs << dtxText("B", 1, 2, 0);                        // height 0
    recs << dtxText("C", 1, 2, 2.5, 270);                 // vertical
    recs << dtxText("D", 1, 2, 2.5, 180, 0, 3);           // leftwards, code 3
    recs << dtxText("E", 1, 2, 2.5, 180, 2, 2);           // leftwards, code 8
    recs << dtxText("", 1, 2, 2.5);                       // empty: skipped
    recs << dxfimport::rec("LINE", {{10, 0}, {20, 0}, {11, 5}, {21, 0}});
    recs << dtxMtext("F", 1, 2, 2.0, 1);
    recs << dtxMtext("G", 1, 2, 2.0, 5);
    recs << dtxMtext("H", 1, 2, 2.0, 9);
    recs << dtxMtext("I", 1, 2, 2.0, 12);                 // attachment outside 1-9
    recs << dtxText("J", 1, 2, 2.5, 0, 0, 0, "TATE");     // vertical style
    loadBlock(recs);
    CDXFDimensionMember_t d = dimOf();
    // Differs in x and y, so swapped or forgotten offsets would show: the point (1, 2) must arrive
    // at (101, 52).
    d.m_posClone = {100, 50, 0};
    ASSERT_EQ(cnv->_coGetDxfInDimnText(&d, nullptr), 10);
    // A height of 0 becomes 3.5. MTEXT counts its attachment along rows from the top, while places
    // count up columns from the bottom: 1 becomes 3, 5 stays 5 and 9 becomes 7. An attachment of
    // 12 falls back to place 1. Both upright pieces, C and J, end with direction (0, 1) and place
    // 8.
    const struct {
        const char* text;
        double height;
        int place;
        double dx, dy;
    } want[] = {{"A", 2.5, 1, 1, 0}, {"B", 3.5, 1, 1, 0}, {"C", 2.5, 8, 0, 1}, {"D", 2.5, 9, 1, 0},
                {"E", 2.5, 1, 1, 0}, {"F", 2.0, 3, 1, 0}, {"G", 2.0, 5, 1, 0}, {"H", 2.0, 7, 1, 0},
                {"I", 2.0, 1, 1, 0}, {"J", 2.5, 8, 0, 1}};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(want[i].text);
        const CZlAText& t = *cnv->m_aDimText[size_t(i)];
        EXPECT_EQ(t.m_str, QString::fromUtf8(want[i].text));
        EXPECT_DOUBLE_EQ(t.m_font.m_dHeight, want[i].height);
        EXPECT_EQ(t.m_font.m_byPlace, want[i].place);
        EXPECT_NEAR(t.m_font.m_vtDir.x, want[i].dx, 1e-9);
        EXPECT_NEAR(t.m_font.m_vtDir.y, want[i].dy, 1e-9);
        // Moved by the dimension's insertion point.
        EXPECT_DOUBLE_EQ(t.m_vtRef.x, 101);
        EXPECT_DOUBLE_EQ(t.m_vtRef.y, 52);
    }
    // The work text is the first piece without its string.
    EXPECT_TRUE(work().isEmpty());
    EXPECT_DOUBLE_EQ(cnv->_coDimTextWork().m_font.m_dHeight, 2.5);
    // Ten pieces are below the limit, so none goes to the second list.
    EXPECT_EQ(cnv->m_aDimTextOver.size(), 0u);
    cnv->_coClearDxfDimText();
    EXPECT_TRUE(cnv->m_aDimText.empty());
}

TEST_F(ImportDimTexts, MovedTextMissingBlocksAndStyles) {
    // The third text names a style that the table lacks. D has a good style but comes after it, so
    // it shows that the collection stops there instead of skipping one text.
    loadBlock(dtxText("A", 1, 2, 2.5) + dtxText("B", 3, 4, 2.5) + dtxText("C", 3, 4, 2.5, 0, 0, 0, "NOPE") +
              dtxText("D", 3, 4, 2.5));
    CDXFDimensionMember_t d = dimOf();
    // With a text move of 2 the pieces stand at the text middle point, so A and B both land on (7,
    // 8) although the block has them at different points.
    d.m_pTextMove = 2;
    d.m_posTextMid = {7, 8, 0};
    // The missing style ends the collection; the pieces before stay.
    EXPECT_EQ(cnv->_coGetDxfInDimnText(&d, nullptr), -1);
    ASSERT_EQ(cnv->m_aDimText.size(), 2u);
    for (const auto& t : cnv->m_aDimText) {
        EXPECT_DOUBLE_EQ(t->m_vtRef.x, 7);
        EXPECT_DOUBLE_EQ(t->m_vtRef.y, 8);
    }
    cnv->_coClearDxfDimText();
    // An empty name and an unknown name both fail before a piece is added.
    CDXFDimensionMember_t none = dimOf("");
    EXPECT_EQ(cnv->_coGetDxfInDimnText(&none, nullptr), -1);
    CDXFDimensionMember_t other = dimOf("*NOSUCH");
    EXPECT_EQ(cnv->_coGetDxfInDimnText(&other, nullptr), -1);
    EXPECT_TRUE(cnv->m_aDimText.empty());
    // A block name given replaces the record's.
    const QString name = QStringLiteral("*D1");
    // The result is -1 again because of the missing style, so the two pieces are what proves that
    // the given block was found.
    EXPECT_EQ(cnv->_coGetDxfInDimnText(&other, &name), -1);
    EXPECT_EQ(cnv->m_aDimText.size(), 2u);
}

// A fitted or aligned text measures its size between its two points, moved with the block.
TEST_F(ImportDimTexts, FittedAndAlignedTextsKeepTheirSize) {
    // Justification 5 is fitted and 3 is aligned. Both lie between (0, 0) and (10, 0), and their
    // size comes from that distance, so the two points must be moved together.
    const auto twoPoint = [](int hj) {
        return QStringList{"0", "TEXT", "8", "0", "10", "0", "20", "0", "30", "0", "40", "2.5", "1", "12.5",
                           "72", QString::number(hj), "11", "10", "21", "0", "31", "0"};
    };
    loadBlock(twoPoint(5) + twoPoint(3));
    CDXFDimensionMember_t d = dimOf();
    d.m_posClone = {4, 4, 0};
    ASSERT_EQ(cnv->_coGetDxfInDimnText(&d, nullptr), 2);
    for (const auto& t : cnv->m_aDimText) {
        EXPECT_GT(t->m_font.m_dWidth, 1.0);
        EXPECT_GT(t->m_font.m_dHeight, 1.0);
    }
    // The first piece is the fitted one: fitting changes the width and keeps the height. Aligning
    // may scale the height too, so the second piece has only a lower bound.
    EXPECT_DOUBLE_EQ(cnv->m_aDimText[0]->m_font.m_dHeight, 2.5);
}

// Value texts of one-piece blocks as files write them: special codes, stacked tolerances,
// prefixes of radius and diameter, and where the override puts "<>".
TEST_F(ImportDimTexts, ValueTextsOfBlockTexts) {
    const QString phi = QString::fromUtf8("φ");
    const QString deg = QString::fromUtf8("°");
    const QString pm = QString::fromUtf8("±");
    // A stacked tolerance inside one MTEXT is closed by this character. Tolerances joined from
    // separate pieces, in the tests further down, have no such end.
    const QString kEnd = QString(QChar(0xE086));
    // Special codes are converted before the number is sought, so "%%c25" gives "φ" and the value.
    // The degree sign goes into the value, but "±" stays in front of it. Font, height and
    // alignment codes of MTEXT vanish, and the decimals are those of the main number: "25" with a
    // stacked 0.1 reports 0.
    const struct {
        bool mtext;
        const char* text;
        const char* over;
        QString want;
        int decimals;
    } rows[] = {
        {false, "%%c25", "", phi + kDtV, 0},
        {false, "%%C25.5", "", phi + kDtV, 1},
        {false, "45%%d", "", kDtV, 0},
        {false, "45.5%%d", "", kDtV, 1},
        {false, "%%p0.05", "", pm + kDtV, 2},
        {false, "R12.5", "", "R" + kDtV, 1},
        {false, "R12.5", "R<>", "R" + kDtV, 1},
        {false, "%%c25", "%%c<>", phi + kDtV, 0},
        {false, "25 H7", "<> H7", kDtV + " H7", 0},
        {false, "(25)", "(<>)", "(" + kDtV + ")", 0},
        {false, "2X 25", "2X <>", "2X " + kDtV, 0},
        {true, "25\\S+0.1^-0.2;", "", kDtV + kDtUp + "+0.1" + kDtNext + kDtLo + "-0.2" + kEnd, 0},
        {true, "25\\S+0.1^ -0.2;", "", kDtV + kDtUp + "+0.1" + kDtNext + kDtLo + "-0.2" + kEnd, 0},
        {true, "{\\fArial|b0|i0;12.5}", "", kDtV, 1},
        {true, "\\A1;%%c30.00", "", phi + kDtV, 2},
        {true, "R\\H0.7x;12", "", "R" + kDtV, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " | " + r.over);
        fresh();
        // Attachment 7 is bottom left, the MTEXT counterpart of the plain TEXT without
        // justification.
        loadBlock(r.mtext ? dtxMtext(QString::fromUtf8(r.text), 0, 0, 2.5, 7)
                          : dtxText(QString::fromUtf8(r.text), 0, 0, 2.5));
        cnv->m_prms.m_in.m_nInDimText = 1;
        cnv->m_prms.m_in.m_nInDimValMode = 1;
        CDXFDimensionMember_t d = dimOf();
        d.m_strText = QString::fromUtf8(r.over);
        ASSERT_EQ(cnv->_coGetDxfInDimnText(&d, nullptr), 1);
        // No row expects 99, so a count that was never written would fail the comparison.
        unsigned char dec = 99;
        ASSERT_EQ(cnv->_coSetDxfDTexCommonDifference(&dec, d), 1);
        EXPECT_EQ(work(), r.want) << work().toStdString();
        EXPECT_EQ(int(dec), r.decimals);
    }
}

// Fifty pieces at most; the texts after them join the group only when the dimension is rebuilt.
TEST_F(ImportDimTexts, FiftyPiecesAndTheRest) {
    QStringList recs;
    // Numbered from T0, so the first text past the limit of fifty is T50.
    for (int i = 0; i < 53; ++i) recs << dtxText(QStringLiteral("T%1").arg(i), i, 0, 2.5);
    loadBlock(recs);
    CDXFDimensionMember_t d = dimOf();
    d.m_pColorText = 3;
    ASSERT_EQ(cnv->_coGetDxfInDimnText(&d, nullptr), 50);
    ASSERT_EQ(cnv->m_aDimTextOver.size(), 3u);
    EXPECT_EQ(cnv->m_aDimTextOver[0]->m_str, QStringLiteral("T50"));
    // The expected colour is made by the converter's own attribute conversion of colour 3, so the
    // test does not depend on the colour table.
    _CZlEntAttr green;
    CDXFAttr_t common;
    common.m_nColor = 3;
    cnv->_coCDxfCnvAttrDxf2Tvane(green, common);
    // Texts past the limit already take the dimension's text colour during collection, while the
    // first fifty still have their own.
    EXPECT_EQ(cnv->m_aDimTextOver[0]->m_mcColor1.Index(0), green.m_mcColor1.Index(0));
    EXPECT_NE(cnv->m_aDimText[0]->m_mcColor1.Index(0), green.m_mcColor1.Index(0));
    // Collecting alone draws nothing. The extra texts wait in their list until the conversion step
    // decides.
    EXPECT_EQ(count(), 0);
    // Kept as separate texts: 50 copies and the 3 others.
    cnv->m_prms.m_in.m_nInDimText = 0;
    CZlDiml dim;
    const tagDVT2D at{0, 0};
    // The conversion hands over the extra texts and empties their list. The fifty pieces are
    // copied, so the caller still has to clear them.
    EXPECT_EQ(cnv->_coConvertDxfInDimnText(&dim, d, &at, 10.0), 1);
    EXPECT_EQ(count(), 53);
    EXPECT_TRUE(cnv->m_aDimTextOver.empty());
    cnv->_coClearDxfDimText();
    // Read whole, a dimension that stays its block keeps all 53 texts in the block and adds
    // none to the drawing.
    fresh();
    // Without a rebuild the extra texts must be dropped, since the block already draws them;
    // otherwise the drawing would hold 54 entities instead of one.
    cnv->m_prms.m_in.m_nInDimStyleSw = 0; // every dimension its block
    DxfFile f;
    f.raw({"0", "TABLE", "2", "STYLE", "0", "STYLE", "2", "STANDARD", "70", "0", "3", "romans.shx", "0", "ENDTAB"});
    f.block(QStringLiteral("*D1"), 0, 0, recs);
    f.entity({"0", "DIMENSION", "8", "0", "2", "*D1", "70", "1", "10", "0", "20", "0", "13", "0", "23", "0", "14",
              "52", "24", "0"});
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(count(), 1);
    // Pieces left behind would be merged into the next dimension of the file, so a full read must
    // end with both lists empty.
    EXPECT_TRUE(cnv->m_aDimText.empty());
    EXPECT_TRUE(cnv->m_aDimTextOver.empty());
}

TEST_F(ImportDimTexts, SeparatorListSwitchesValueAnalysisOff) {
    const struct {
        const char* text;
        int mode;
    } rows[] = {{"12~3", 0}, {"12/3", 0}, {"123", 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        fresh();
        loadBlock(dtxText(QString::fromUtf8(r.text), 0, 0, 2.5));
        cnv->m_prms.m_in.m_nInDimValMode = 1;
        cnv->m_prms.m_in.m_nInDelFromText = 1;
        // The comma only parts the entries, so the list means "/" and "~".
        cnv->m_prms.m_in.m_strInDimValSep = QStringLiteral("/,~");
        CDXFDimensionMember_t d = dimOf();
        // The collection itself checks the texts and changes the mode. It still returns its piece,
        // so the result alone does not tell that analysis went off.
        EXPECT_EQ(cnv->_coGetDxfInDimnText(&d, nullptr), 1);
        EXPECT_EQ(cnv->m_prms.m_in.m_nInDimValMode, r.mode);
    }
}

// Single pieces: the number as U+E08B with its decimals and digit grouping.
TEST_F(ImportDimTexts, NumberOfTheValuePiece) {
    // Grouping is 0 for none, 1 for commas and 2 for spaces. A comma before three digits groups,
    // so "1,234" has no decimals, but "46,72" has two. A comma with no digit after it stays in the
    // text. Degrees and minutes form one value and report 0 decimals even for 15.5 minutes.
    // Full-width digits count like plain ones.
    const struct {
        QString text;
        QString want;
        int decimals; // -1: none reported
        int group;
    } rows[] = {
        {"25.40", kDtV, 2, 0},
        {"1 234.5", kDtV, 1, 2},
        {"1,234", kDtV, 0, 1},
        {QString::fromUtf8("30°15'"), kDtV, 0, 0},
        {QString::fromUtf8("30°15.5'"), kDtV, 0, 0},
        {"R12.5", "R" + kDtV, 1, 0},
        {"25 mm", kDtV + " mm", 0, 0},
        {"12,", kDtV + ",", 0, 0},
        {"46,72", kDtV, 2, 0},                  // a decimal comma
        {"R11,4", "R" + kDtV, 1, 0},
        {"1,234,567.5", kDtV, 1, 1},
        {"1 234 567", kDtV, 0, 2},
        {QString::fromUtf8("φ25H7"), QString::fromUtf8("φ") + kDtV + "H7", 0, 0},
        {QString::fromUtf8("\uFF12\uFF15\uFF0E\uFF14"), kDtV, 1, 0},
        {"abc", "abc", -1, 0},
        {".3", kDtV, 1, 0}, // the leading zero left out
        {"R.25", "R" + kDtV, 2, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        // The rows share one converter, so without this the new piece would be merged with the one
        // before.
        cnv->_coClearDxfDimText();
        cnv->m_prms.m_in.m_nInDimText = 1;
        cnv->m_prms.m_in.m_nInDimValMode = 1;
        // The grouping is kept in the converter, so a value from "1 234.5" would otherwise still
        // stand for the next row.
        cnv->m_nDimDigitGroup = 0;
        piece(r.text, 3, 4, 2.5);
        CDXFDimensionMember_t d;
        unsigned char dec = 99;
        EXPECT_EQ(cnv->_coSetDxfDTexCommonDifference(&dec, d), 1);
        EXPECT_EQ(work(), r.want);
        // A text without a number leaves the caller's variable alone, so it must be initialised
        // before the call.
        EXPECT_EQ(int(dec), r.decimals < 0 ? 99 : r.decimals);
        EXPECT_EQ(cnv->m_nDimDigitGroup, r.group);
    }
    // Value analysis off: the text as it is.
    cnv->_coClearDxfDimText();
    // With analysis off the merge still succeeds, but the number is copied as written and no
    // marker is put in.
    cnv->m_prms.m_in.m_nInDimValMode = 0;
    piece("25.40", 3, 4, 2.5);
    CDXFDimensionMember_t d;
    unsigned char dec = 99;
    EXPECT_EQ(cnv->_coSetDxfDTexCommonDifference(&dec, d), 1);
    EXPECT_EQ(work(), QStringLiteral("25.40"));
    cnv->_coClearDxfDimText();
    // An empty list is reported as -1, the same result as for pieces that cannot be merged.
    EXPECT_EQ(cnv->_coSetDxfDTexCommonDifference(&dec, d), -1);
}

// Random values at every scale, with each number of decimals, digit grouping, prefix and
// suffix: the number becomes U+E08B, its decimals and grouping are reported.
TEST_F(ImportDimTexts, RandomValueNumbersAtEveryScale) {
    // A fixed seed repeats the same values in each run, so a failing text can be found again.
    std::mt19937 rng(121);
    // (A degree sign belongs to the number; a digit in the prefix would be the number.)
    const QString prefixes[] = {"", "R", QString::fromUtf8("φ"), "M"};
    const QString suffixes[] = {"", " mm", "H7", "(ref)"};
    for (double scale : {1e-3, 1.0, 1e3, 1e5, 1e7}) {
        // The range spans one power of ten, which covers numbers too short for grouping as well as
        // numbers with several separators.
        std::uniform_real_distribution<double> u(scale, 10.0 * scale);
        for (int i = 0; i < 40; ++i) {
            const double v = u(rng);
            const int digits = int(rng() % 5);
            const int mode = int(rng() % 3);
            const QString& pre = prefixes[rng() % 4];
            const QString& suf = suffixes[rng() % 4];
            QString num = CZlDim::_kNumberToText(0, v, digits, 0);
            // Kept to see whether the grouping changed the text at all.
            const QString plain = num;
            CZlDim::_kInsertComma(num, mode);
            SCOPED_TRACE((pre + num + suf).toStdString());
            cnv->_coClearDxfDimText();
            cnv->m_prms.m_in.m_nInDimText = 1;
            cnv->m_prms.m_in.m_nInDimValMode = 1;
            cnv->m_nDimDigitGroup = 0;
            piece(pre + num + suf, 0, 0, 2.5);
            CDXFDimensionMember_t d;
            unsigned char dec = 99;
            ASSERT_EQ(cnv->_coSetDxfDTexCommonDifference(&dec, d), 1);
            EXPECT_EQ(work(), pre + kDtV + suf);
            // The digits are counted as written, so trailing zeros belong to the decimals.
            EXPECT_EQ(int(dec), digits);
            // A number such as 5.37 gets no separator in any mode, so the converter cannot know
            // the mode and must report 0.
            EXPECT_EQ(cnv->m_nDimDigitGroup, num == plain ? 0 : mode);
        }
    }
}

// A single text of the block becomes the dimension's value text, flagged as its own.
TEST_F(ImportDimTexts, SingleBlockTextBecomesTheValueText) {
    // The text stands at (12, 6), away from the dimension's text point, and must still be taken as
    // its value.
    loadBlock(dtxText("25.40", 12, 6, 2.5));
    cnv->m_prms.m_in.m_nInDimText = 1;
    cnv->m_prms.m_in.m_nInDimValMode = 1;
    CDXFDimensionMember_t d = dimOf();
    ASSERT_EQ(cnv->_coGetDxfInDimnText(&d, nullptr), 1);
    CZlDiml dim;
    dim.m_strAttr.m_font.m_byPlace = 1;
    const tagDVT2D at{10, 5};
    ASSERT_EQ(cnv->_coConvertDxfInDimnText(&dim, d, &at, 25.4), 1);
    EXPECT_EQ(dim.m_strAttr.m_str, kDtV);
    EXPECT_EQ(dim.m_dimAttr.kmDimA_textFlag(), 1);
    EXPECT_DOUBLE_EQ(dim.m_strAttr.m_font.m_dHeight, 2.5);
    // The piece went into the dimension. Adding it to the drawing as well would show the number
    // twice.
    EXPECT_EQ(count(), 0);
}

// Pieces in rows (value, upper and lower tolerance) at several drawing scales and turned.
TEST_F(ImportDimTexts, TolerancePiecesAtEveryScaleAndAngle) {
    struct P {
        const char* s;
        double x, y, h;
    };
    // A tolerance row is recognised by where it stands: its start is at y 2 for the upper part and
    // at -0.5 for the lower, beside a value at 0. One of them alone is enough.
    const struct {
        std::vector<P> pieces;
        QString want;
    } rows[] = {
        {{{"10", 0, 0, 3.5}, {"+0.1", 8, 2, 2}, {"-0.2", 8, -0.5, 2}}, kDtV + kDtUp + "+0.1" + kDtNext + kDtLo + "-0.2"},
        // The shorter tolerance string comes first.
        {{{"10", 0, 0, 3.5}, {"+0.15", 8, 2, 2}, {"-0.1", 8, -0.5, 2}},
         kDtV + kDtLo + "-0.1" + kDtNext + kDtUp + "+0.15"},
        {{{"10", 0, 0, 3.5}, {"+0.1", 8, 2, 2}}, kDtV + kDtUp + "+0.1"},
        {{{"10", 0, 0, 3.5}, {"-0.1", 8, -0.5, 2}}, kDtV + kDtLo + "-0.1"},
        // Pieces of one row are joined along x.
        {{{"R", 0, 0, 3.5}, {"10", 5, 0, 3.5}}, "R" + kDtV},
    };
    std::mt19937 rng(120);
    std::uniform_real_distribution<double> ang(0.0, 2.0 * 3.141592653589793);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int turn = 0; turn < 3; ++turn) {
            // The first round is not turned, so a failure there points at the row logic and not at
            // the rotation.
            const double a = turn == 0 ? 0.0 : ang(rng);
            const double c = std::cos(a), s = std::sin(a);
            // Moves the group off the origin, so the rows must be found from the distances between
            // pieces and not from their absolute positions.
            const double ox = 17.0 * scale, oy = -3.0 * scale;
            for (const auto& r : rows) {
                SCOPED_TRACE(r.want.toStdString() + " scale " + std::to_string(scale) + " angle " + std::to_string(a));
                fresh();
                // Positions are multiplied by the scale but heights are not. The converter needs
                // the scale to compare the two: at 1000 the pieces are 8000 apart with a height of
                // 3.5.
                cnv->m_dPaperScale = scale;
                cnv->m_prms.m_in.m_nInDimText = 1;
                cnv->m_prms.m_in.m_nInDimValMode = 1;
                for (const P& p : r.pieces) {
                    const double x = p.x * scale, y = p.y * scale;
                    // Turns the point by the angle and gives the piece the same direction, so
                    // along the text the layout is that of the table.
                    piece(QString::fromUtf8(p.s), ox + x * c - y * s, oy + x * s + y * c, p.h, {c, s});
                }
                CDXFDimensionMember_t d;
                unsigned char dec = 99;
                EXPECT_EQ(cnv->_coSetDxfDTexCommonDifference(&dec, d), 1);
                EXPECT_EQ(work(), r.want);
            }
        }
    }
}

TEST_F(ImportDimTexts, PiecesThatStaySeparate) {
    // Three layouts that are no value with tolerances: two rows of equal height starting at one x,
    // two pieces at right angles, and three rows in a column.
    const struct {
        const char* name;
        std::vector<std::pair<QString, tagDVT2D>> pieces; // string, position
        std::vector<tagDVT2D> dirs;
    } rows[] = {
        // Two lines of one note.
        {"lines", {{"AB", {0, 5}}, {"CD", {0, 0}}}, {{1, 0}, {1, 0}}},
        {"directions", {{"10", {0, 0}}, {"+0.1", {8, 2}}}, {{1, 0}, {0, 1}}},
        // Three rows starting at one x.
        {"column", {{"1", {0, 0}}, {"2", {0, 5}}, {"3", {0, 10}}}, {{1, 0}, {1, 0}, {1, 0}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fresh();
        cnv->m_prms.m_in.m_nInDimText = 1;
        cnv->m_prms.m_in.m_nInDimValMode = 1;
        for (size_t i = 0; i < r.pieces.size(); ++i)
            piece(r.pieces[i].first, r.pieces[i].second.x, r.pieces[i].second.y, 3.5, r.dirs[i]);
        CDXFDimensionMember_t d;
        unsigned char dec = 99;
        // The pieces cannot be made into one text, and the caller learns it from the result.
        EXPECT_EQ(cnv->_coSetDxfDTexCommonDifference(&dec, d), -1);
        // Under INCLUDE the dimension is left to its block.
        CZlDiml dim;
        const tagDVT2D at{0, 0};
        // A 0 tells the caller to keep the dimension as its block. No text may be added in that
        // case, because the block already shows them.
        EXPECT_EQ(cnv->_coConvertDxfInDimnText(&dim, d, &at, 10.0), 0);
        EXPECT_EQ(count(), 0);
    }
}

TEST_F(ImportDimTexts, TextOverride) {
    // The override says which text around the value counts, but only what the piece really shows
    // is kept: "<>mm" keeps "mm" for "25mm" and drops it for "25". An override without "<>" leaves
    // the piece unchanged.
    const struct {
        const char* over;
        const char* piece;
        int userText; // 1: override not used
        QString want;
    } rows[] = {
        {"%%c<>H7", "φ25H7", 0, QString::fromUtf8("φ") + kDtV + "H7"},
        {"φ<>H7", "φ25H7", 0, QString::fromUtf8("φ") + kDtV + "H7"},
        {"ABC", "ABC", 0, "ABC"},     // without "<>" the pieces stay
        {"X<>", "25", 0, kDtV},       // prefix not in the piece: dropped
        {"<>mm", "25mm", 0, kDtV + "mm"},
        {"<>mm", "25", 0, kDtV},      // suffix not in the piece: dropped
        {"%%c<>H7", "φ25H7", 1, QString::fromUtf8("φ") + kDtV + "H7"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.over);
        cnv->_coClearDxfDimText();
        cnv->m_prms.m_in.m_nInDimText = 1;
        cnv->m_prms.m_in.m_nInDimValMode = 1;
        // Must be set for each row, since the last row turns the override off and the case after
        // the loop needs it on again.
        cnv->m_prms.m_in.m_nInValUserText = r.userText;
        piece(QString::fromUtf8(r.piece), 0, 0, 2.5);
        CDXFDimensionMember_t d;
        d.m_strText = QString::fromUtf8(r.over);
        unsigned char dec = 99;
        EXPECT_EQ(cnv->_coSetDxfDTexCommonDifference(&dec, d), 1);
        EXPECT_EQ(work(), r.want);
    }
    // An override with tolerance rows after the value drops its suffix.
    cnv->_coClearDxfDimText();
    cnv->m_prms.m_in.m_nInValUserText = 0;
    piece("10", 0, 0, 3.5);
    // Smaller, to the right and higher than the value, so it is taken as the upper tolerance.
    piece("+0.1", 8, 2, 2);
    CDXFDimensionMember_t d;
    d.m_strText = QStringLiteral("<>mm");
    unsigned char dec = 99;
    EXPECT_EQ(cnv->_coSetDxfDTexCommonDifference(&dec, d), 1);
    // The suffix would otherwise stand after the tolerance and not after the value.
    EXPECT_EQ(work(), kDtV + kDtUp + "+0.1");
}

// The text step on a dimension: INCLUDE with a value text, EXCLUDE, and no pieces at all.
TEST_F(ImportDimTexts, TextStepOnADimension) {
    cnv->m_prms.m_in.m_nInDimText = 1;
    cnv->m_prms.m_in.m_nInDimValMode = 1;
    CZlAText& p = piece("25.40", 12, 6, 2.5);
    // Slant and font differ from the values a new dimension would have, so finding them there
    // shows that the font was taken from the block's text.
    p.m_font.m_dSlant = 1.2;
    p.m_font.m_iFont = 3;
    // The collection normally prepares the work text as the first piece without its string.
    // piece() goes round the collection, so the test does it here.
    cnv->_coDimTextWork() = p;
    cnv->_coDimTextWork().m_str.clear();
    CZlDiml dim;
    dim.m_strAttr.m_font.m_byPlace = 1;
    // An old offset that must be replaced and not added to.
    dim.m_strAttr.m_font.m_dRefOffX = 9;
    CDXFDimensionMember_t d;
    d.m_nType = 0;
    const tagDVT2D at{10, 5};
    ASSERT_EQ(cnv->_coConvertDxfInDimnText(&dim, d, &at, 25.4), 1);
    EXPECT_EQ(dim.m_strAttr.m_str, kDtV);
    EXPECT_EQ(dim.m_dimAttr.kmDimA_textFlag(), 1);
    EXPECT_DOUBLE_EQ(dim.m_strAttr.m_font.m_dHeight, 2.5);
    EXPECT_EQ(dim.m_strAttr.m_font.m_iFont, 3);
    EXPECT_DOUBLE_EQ(dim.m_strAttr.m_font.m_dSlant, 1.2);
    // Same anchor: the offset is where the merged text stands.
    EXPECT_DOUBLE_EQ(dim.m_strAttr.m_font.m_dRefOffX, 2);
    EXPECT_DOUBLE_EQ(dim.m_strAttr.m_font.m_dRefOffY, 1);
    EXPECT_EQ(count(), 0);

    // A target anchor the restriction refuses: the offset is 0.
    CZlDiml dim9;
    // Place 9 is one of the targets that the anchor shift refuses in its restricted mode, so the
    // distance to the new anchor is unknown.
    dim9.m_strAttr.m_font.m_byPlace = 9;
    dim9.m_strAttr.m_font.m_dHeight = 2.5;
    // Uses the same piece again: a conversion leaves the list filled.
    ASSERT_EQ(cnv->_coConvertDxfInDimnText(&dim9, d, &at, 25.4), 1);
    EXPECT_DOUBLE_EQ(dim9.m_strAttr.m_font.m_dRefOffX, 0);
    EXPECT_DOUBLE_EQ(dim9.m_strAttr.m_font.m_dRefOffY, 0);

    // EXCLUDE: the pieces go into the group, the value text is empty.
    cnv->_coClearDxfDimText();
    cnv->m_prms.m_in.m_nInDimText = 0;
    piece("25.40", 12, 6, 2.5);
    CZlDiml ex;
    // An earlier value text must be removed, or it would be drawn beside the separate pieces.
    ex.m_strAttr.m_str = QStringLiteral("keep?");
    ASSERT_EQ(cnv->_coConvertDxfInDimnText(&ex, d, &at, 25.4), 1);
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(ex.m_strAttr.m_str.isEmpty());
    // The merge step has not run here with analysis off: the work text shows the piece's own
    // string, with no marker for the number.
    EXPECT_EQ(work(), QStringLiteral("25.40"));

    // EXCLUDE without pieces keeps the dimension's own sizes.
    cnv->_coClearDxfDimText();
    CZlDiml bare;
    // Without pieces there is no font to take over, so the height of 4.5 stays. The offset of 3
    // and the string are still reset.
    bare.m_strAttr.m_font.m_dHeight = 4.5;
    bare.m_strAttr.m_font.m_dRefOffX = 3;
    bare.m_strAttr.m_str = QStringLiteral("x");
    ASSERT_EQ(cnv->_coConvertDxfInDimnText(&bare, d, &at, 25.4), 1);
    EXPECT_DOUBLE_EQ(bare.m_strAttr.m_font.m_dHeight, 4.5);
    EXPECT_DOUBLE_EQ(bare.m_strAttr.m_font.m_dRefOffX, 0);
    EXPECT_TRUE(bare.m_strAttr.m_str.isEmpty());
    // Still the one text of the case before, so this call added nothing.
    EXPECT_EQ(count(), 1);
}

TEST_F(ImportDimTexts, TextSizesFromTheRecord) {
    // The height is the text height times the scale, so 2.5 at 4 gives 10. A scale that is missing
    // or 0 counts as 1, and without a text height the old 3.0 stays.
    const struct {
        std::optional<double> txt, scale;
        double h;
    } rows[] = {{std::nullopt, std::nullopt, 3.0}, {2.5, std::nullopt, 2.5}, {2.5, 4.0, 10.0}, {2.5, 0.0, 2.5}};
    for (const auto& r : rows) {
        CZlStrAttr a;
        a.m_font.m_dHeight = 3.0;
        a.m_font.m_dRefOffX = 1.0;
        CDXFDimensionMember_t d;
        d.m_pTextHeight = r.txt;
        d.m_pScale = r.scale;
        cnv->_coResetDimTxtAttr(a, d);
        EXPECT_DOUBLE_EQ(a.m_font.m_dHeight, r.h);
        // The width follows the scaled height, and is checked only where the record gave a height.
        if (r.txt) EXPECT_DOUBLE_EQ(a.m_font.m_dWidth, r.h * 0.6);
        EXPECT_TRUE(std::isfinite(a.m_font.m_dRefOffX));
    }
}

// The sample files: every DIMENSION's block texts arrive as pieces with the digits ezdxf reads
// in them, and a single piece's number becomes the value with the decimals it shows.
TEST_F(ImportDimTexts, SampleFilesAgainstEzdxf) {
    const QString corpus = tvtest::corpusDir();
    if (corpus.isEmpty()) GTEST_SKIP() << "no sample files ($TVAN_CORPUS)";
    if (tvtest::ezdxfPython().isEmpty()) GTEST_SKIP() << "no python3-ezdxf";
    const QFileInfoList files = QDir(corpus + QStringLiteral("/dxf")).entryInfoList({QStringLiteral("*.dxf")}, QDir::Files);
    if (files.isEmpty()) GTEST_SKIP() << "no sample DXF files";
    // Lists the model space dimensions in file order. Texts with an empty string are left out, as
    // the collection does, so the two lists can be compared by index. Escaped character codes are
    // decoded first, because their digits would count as digits of the text.
    const QString script = QStringLiteral(
        "import sys, json, re, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "def u(s): return re.sub(r'\\\\[UM]\\+([0-9A-Fa-f]{4})', lambda m: chr(int(m.group(1), 16)), s)\n"
        "out = []\n"
        "for d in doc.modelspace().query('DIMENSION'):\n"
        "    name = d.dxf.get('geometry', '')\n"
        "    blk = doc.blocks.get(name) if name else None\n"
        "    texts = []\n"
        "    if blk is not None:\n"
        "        for e in blk:\n"
        "            if e.dxftype() == 'TEXT' and e.dxf.get('text', ''): texts.append(u(e.plain_text()))\n"
        "            elif e.dxftype() == 'MTEXT' and e.text: texts.append(u(e.plain_text()))\n"
        "    out.append({'block': name, 'exists': blk is not None, 'text': d.dxf.get('text', ''), 'texts': texts})\n"
        "print(json.dumps(out))\n");
    // Only digits are compared, since the two readers write symbols and spaces differently.
    const QRegularExpression digitsOnly(QStringLiteral("[^0-9]"));
    const QRegularExpression firstNumber(QStringLiteral("(\\d+)(?:([.,])(\\d+))?"));
    int dimensions = 0, values = 0;
    for (const QFileInfo& fi : files) {
        SCOPED_TRACE(fi.fileName().toStdString());
        QByteArray json;
        QString error;
        // Files ezdxf refuses are not compared.
        if (!tvtest::ezdxfScriptOutput(script, {fi.absoluteFilePath()}, &json, &error)) continue;
        const QJsonArray ez = QJsonDocument::fromJson(json).array();
        if (ez.isEmpty()) continue;
        fresh();
        // The steps of a read are made one by one up to the tables, in this order, so that
        // dimensions can be taken from the engine without converting the drawing.
        ASSERT_EQ(cnv->_coCDxfReadFontCnvData(), 1);
        ASSERT_EQ(cnv->_coCDxfReadTMCnvData(), 1);
        if (!cnv->_coCDxfReadFile(fi.absoluteFilePath())) continue;
        cnv->_coInitDxfAnotPropValue();
        ASSERT_EQ(cnv->_coCDxfReadHeader(), 1);
        ASSERT_EQ(cnv->_coCDxfReadTable(), 1);
        const int n = brSelectBlockList(nullptr);
        int k = 0;
        for (int i = 0; i < n; ++i) {
            // Other records do not advance k, which keeps it in step with the list of dimensions
            // from ezdxf.
            if (brGetRecordKind(i, nullptr) != morrit::kDimension) continue;
            CDXFDimensionMember_t d;
            ASSERT_EQ(brReadDxfDimension(i, d, nullptr), 1);
            ASSERT_LT(k, ez.size());
            const QJsonObject e = ez[k++].toObject();
            SCOPED_TRACE(d.m_strBlock.toStdString());
            // Stops at the first mismatch in order; the comparisons after it would be made against
            // the wrong dimension.
            ASSERT_EQ(d.m_strBlock, e.value(QStringLiteral("block")).toString());
            const QJsonArray texts = e.value(QStringLiteral("texts")).toArray();
            cnv->_coClearDxfDimText();
            const int got = cnv->_coGetDxfInDimnText(&d, nullptr);
            ++dimensions;
            if (!e.value(QStringLiteral("exists")).toBool()) {
                EXPECT_EQ(got, -1);
                continue;
            }
            // Blocks with more texts than the limit report only the limit, so the count from ezdxf
            // is capped in the same way.
            ASSERT_EQ(got, std::min<int>(int(texts.size()), kDxfMaxDimTextPieces));
            for (int j = 0; j < got; ++j) {
                const CZlAText& p = *cnv->m_aDimText[size_t(j)];
                EXPECT_EQ(QString(p.m_str).remove(digitsOnly), texts[j].toString().remove(digitsOnly)) << j;
                EXPECT_TRUE(std::isfinite(p.m_vtRef.x) && std::isfinite(p.m_vtRef.y));
                EXPECT_GT(p.m_font.m_dHeight, 0.0);
            }
            // With several pieces or an override the decimals depend on more than the first
            // number, so only plain single texts go on.
            if (got != 1 || !d.m_strText.isEmpty()) continue;
            const QRegularExpressionMatch m = firstNumber.match(texts[0].toString());
            if (!m.hasMatch()) continue;
            // The same rule as in the converter: "1,234" is grouped and has 0 decimals, "46,72"
            // has 2, and "1.234" has 3 because a point never groups here.
            const bool grouped = m.captured(2) == u"," && m.captured(3).size() == 3;
            const int want = grouped ? 0 : int(m.captured(3).size());
            cnv->m_prms.m_in.m_nInDimText = 1;
            cnv->m_prms.m_in.m_nInDimValMode = 1;
            unsigned char dec = 99;
            ASSERT_EQ(cnv->_coSetDxfDTexCommonDifference(&dec, d), 1);
            EXPECT_EQ(cnv->_coDimTextWork().m_str.count(kDtV), 1) << cnv->_coDimTextWork().m_str.toStdString();
            EXPECT_EQ(int(dec), want);
            ++values;
        }
        // Fewer would mean that dimensions known to ezdxf were not found in the engine's list.
        EXPECT_EQ(k, ez.size());
    }
    // Files may be passed over without a failure, so the counts show how much was really compared.
    RecordProperty("dimensions", dimensions);
    RecordProperty("values", values);
    std::printf("dimension texts compared: %d dimensions, %d values\n", dimensions, values);
}

} // namespace
