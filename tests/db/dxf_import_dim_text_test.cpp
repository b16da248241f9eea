// Dimension texts on reading: the value text a record gives by itself (override, DIMPOST,
// tolerances), anchor shifts, reading directions and the value-separator switch.
#include "db/dxf/records/dxf_records.h"
#include "db/text/font.h"
#include "tests/db/dxf_import_support.h"

#include <cmath>
#include <random>

namespace {

// Calls three groups of converter helpers directly on values built in memory, with no DXF file
// read. The first group turns a record's override, DIMPOST and tolerances into a value text, the
// second moves anchors and turns reading directions, and the third may switch value analysis off.
// The separator rows share one converter, so its parameters are set again for each row. The
// constants stand for the marker characters expected in the built texts.
const QString kV = QString(QChar(0xE08B));
const QString kUp = QString(QChar(0xE082));
const QString kLo = QString(QChar(0xE083));
const QString kNext = QString(QChar(0xE085));
const QString kEnd = QString(QChar(0xE086));

class ImportDimText : public dxfimport::ImportFixture {};

TEST_F(ImportDimText, ValueTextOfTheRecord) {
    struct Row {
        QString over, post;
        int tol;
        double tp, tm;
        QString want;
    };
    // DIMPOST is expanded first and then put where the override has "<>": "a<>b" with "x<>y" gives
    // "ax", the value, "yb". A DIMPOST without "<>" follows the value, and an override without
    // "<>" ignores it.
    const std::vector<Row> rows = {
        {"", "", 0, 0, 0, "KEEP"},
        {"", "mm", 0, 0, 0, kV + "mm"},
        {"", "R<>mm", 0, 0, 0, "R" + kV + "mm"},
        {"ABC", "mm", 0, 0, 0, "ABC"},
        {"a<>b", "", 0, 0, 0, "a" + kV + "b"},
        {"a<>b", "mm", 0, 0, 0, "a" + kV + "mmb"},
        {"a<>b", "x<>y", 0, 0, 0, "ax" + kV + "yb"},
        {"%%c<>", "", 0, 0, 0, QString::fromUtf8("φ") + kV},
        {"<>", "", 1, 0.1, 0.1, kV + QString::fromUtf8("±0.1") + kEnd},
        {"<>", "", 1, 0.1, 0.05, kV + kUp + "+0.1" + kNext + kLo + "-0.05" + kEnd},
        {"<>", "", 1, 0, 0.05, kV + kUp + "0" + kNext + kLo + "-0.05" + kEnd},
        {"<>", "", 1, 0.1, -0.3, kV + kUp + "+0.1" + kEnd},   // lower part above the upper: left out
        {"<>", "", 1, 0.2, -0.1, kV + kUp + "+0.2" + kNext + kLo + "0.1" + kEnd},
        {"<>", "", 1, 1e-11, 1e-11, kV + QString::fromUtf8("±0") + kEnd},
        {"<>", "", 0, 0.1, 0.05, kV},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE((r.over + "|" + r.post + "|" + QString::number(r.tp) + "|" + QString::number(r.tm)).toStdString());
        CDXFDimensionMember_t rec;
        rec.m_strText = r.over;
        rec.m_strPost = r.post;
        // Left unset for 0, so those rows test a missing flag. The last row shows that tolerances
        // of 0.1 and 0.05 then add nothing.
        if (r.tol) rec.m_pTol = r.tol;
        rec.m_pTolPlus = r.tp;
        rec.m_pTolMinus = r.tm;
        // The marker tells an output left untouched from one that was emptied.
        QString out = QStringLiteral("KEEP");
        cnv->_coAnzDimPostText(&out, rec);
        EXPECT_EQ(out, r.want) << out.toStdString();
    }
}

TEST_F(ImportDimText, AnchorShifts) {
    double d[2] = {7, 7};
    // The shift overwrites the old 7s and is not added to them. From code 1 to 9 is two columns of
    // half the width and two rows of half the height: 10 and 2.
    ASSERT_EQ(CCnvDXF::_coMoveTextAnchor(d, 2, 10, 1, 9, 0), 1);
    EXPECT_DOUBLE_EQ(d[0], 10);
    EXPECT_DOUBLE_EQ(d[1], 2);
    // With the last argument 1, these four targets are refused, though the same call with 0
    // accepts 9 above.
    for (unsigned char t : {3, 5, 6, 9}) EXPECT_EQ(CCnvDXF::_coMoveTextAnchor(d, 2, 10, 1, t, 1), 0) << int(t);
    for (unsigned char t : {0, 10}) EXPECT_EQ(CCnvDXF::_coMoveTextAnchor(d, 2, 10, 1, t, 0), 0) << int(t);
    // A source code of 0 is accepted, but gives no shift.
    ASSERT_EQ(CCnvDXF::_coMoveTextAnchor(d, 2, 10, 0, 5, 0), 1);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 0);
    // Any pair of codes: there and back cancel; the grid's column and row give the steps, at
    // every scale.
    std::mt19937 gen(90);
    std::uniform_int_distribution<int> code(1, 9);
    for (double scale : {1e-3, 1.0, 1e7}) {
        for (int k = 0; k < 50; ++k) {
            const int s = code(gen), t = code(gen);
            double there[2], back[2];
            ASSERT_EQ(CCnvDXF::_coMoveTextAnchor(there, 2 * scale, 10 * scale, s, t, 0), 1);
            ASSERT_EQ(CCnvDXF::_coMoveTextAnchor(back, 2 * scale, 10 * scale, t, s, 0), 1);
            EXPECT_DOUBLE_EQ(there[0], -back[0]);
            EXPECT_DOUBLE_EQ(there[1], -back[1]);
            // Codes run up a column before the next begins, so integer division gives the column
            // and the remainder the row. From 2 to 7 is two columns right and one row down: 10 and
            // -1 at scale 1.
            EXPECT_NEAR(there[0], ((t - 1) / 3 - (s - 1) / 3) * 5 * scale, 1e-12 * scale);
            EXPECT_NEAR(there[1], ((t - 1) % 3 - (s - 1) % 3) * scale, 1e-12 * scale);
        }
    }
}

TEST_F(ImportDimText, ReadingDirections) {
    struct Row {
        double x, y, rx, ry;
        int place, newPlace;
    };
    // A direction pointing left or straight down is reversed and its place changes side, as 3 to 9
    // or 2 to 8, while the middle 5 stays. An x of 5e-7 counts as vertical, so only y changes
    // sign.
    const Row rows[] = {
        {1, 0, 1, 0, 3, 3},      {-1, 0, 1, 0, 3, 9},   {-1, 0, 1, 0, 8, 1},  {-1, 0, 1, 0, 5, 5},
        {0, -1, 0, 1, 2, 8},     {0, 1, 0, 1, 2, 2},    {-0.6, 0.8, 0.6, -0.8, 7, 1},
        {5e-7, -1, 5e-7, 1, 1, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.place));
        _CZlFont f;
        f.m_vtDir = {r.x, r.y};
        f.m_byPlace = BYTE(r.place);
        CCnvDXF::_coSetTextReadingDir(f);
        EXPECT_DOUBLE_EQ(f.m_vtDir.x, r.rx);
        EXPECT_DOUBLE_EQ(f.m_vtDir.y, r.ry);
        EXPECT_EQ(f.m_byPlace, r.newPlace);
        tagDVT2D u;
        // The input is three times as long, so a result of length 1 shows that it was normalised.
        CCnvDXF::_coGetReadingDir(&u, {r.x * 3, r.y * 3});
        EXPECT_NEAR(std::hypot(u.x, u.y), 1.0, 1e-12);
        EXPECT_GE(u.x, 0.0);
    }
    tagDVT2D u;
    // A zero vector has no direction; the result must only be free of a division by zero.
    CCnvDXF::_coGetReadingDir(&u, {0, 0});
    EXPECT_TRUE(std::isfinite(u.x) && std::isfinite(u.y));
}

// The separator list switches value analysis off for the rest of the read once a text holds
// one of its entries; only with analysis on and "OFF" for deleting from texts.
TEST_F(ImportDimText, ValueSeparatorSwitch) {
    struct Row {
        const char* list;
        const char* text;
        int del;
        int mode; // after
    };
    // An entry matches anywhere in the text. An empty entry at the end of the list matches
    // nothing, while one at the start matches "10". The entry "%%c" finds "φ", so special codes
    // are compared in their converted form.
    const Row rows[] = {
        {"x,y", "10y", 1, 0},  {"x,y", "10", 1, 1},  {"x,y", "x10", 1, 0}, {"x,y", "10y", 0, 1},
        {"x", "ax", 1, 0},      {"x,", "10", 1, 1},   {"", "10", 1, 1},     {",x", "10", 1, 0},
        {"%%c", "φ10", 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.list) + " in " + r.text);
        _CZlDxfInPrmStrs& in = cnv->m_prms.m_in;
        // Set again for each row, because an earlier match leaves the mode at 0.
        in.m_nInDimValMode = 1;
        in.m_nInDelFromText = r.del;
        in.m_strInDimValSep = QString::fromUtf8(r.list);
        cnv->_coSetConvertParamsValFlag(QString::fromUtf8(r.text));
        EXPECT_EQ(in.m_nInDimValMode, r.mode);
        // Once off it stays off.
        cnv->_coSetConvertParamsValFlag(QStringLiteral("plain"));
        EXPECT_EQ(in.m_nInDimValMode, r.mode);
    }
}

} // namespace
