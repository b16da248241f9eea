// The dimension header variables, the terminal blocks, the default dimension style, the datum
// triangles and the finish marks of DXF output.
#include "tests/db/dxf_write_support.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/records/dxf_records.h"
#include "db/text/str_attr.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>

using namespace dxfwrite;

namespace {

// Drives the DXF converter over a fixture drawing and checks the output by reading the file back
// through the engine, in places also through ezdxf. Whole-file tests go through writeAs, or set
// the output options themselves and call coCDxfWrite. The datum and finish mark tests call
// blocksOnly, then a single drawing method, then finish, so the model space holds just what that
// method drew. The converter sits in the fixture's cnv and is replaced before a new write. The
// header and table lookups read engine database 1, so readBack must come before them.
constexpr double kMarkPi = 3.14159265358979323846;

class DxfWriteDimStyle : public DrawingWriteFixture {
protected:
    // The whole file in the version; its path, empty when the write failed.
    QString writeAs(int version, const QString& name) {
        // A new converter for the write keeps output state from an earlier row out of this one. It
        // stays in the fixture member, so a test can still inspect it afterwards.
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = version;
        const QString file = path(name);
        // Only a return of 1 counts as success; anything else gives a null string, which callers
        // catch with isEmpty.
        return cnv->coCDxfWrite(file) == 1 ? file : QString();
    }
    // A variable missing from the header comes back as -99, so a row that expects -99 asserts that
    // the variable was not written.
    static int hInt(const char* n, int g = 70) {
        return int(morrit::engItemInt(morrit::engGetHeaderVar(1, n, g), -99));
    }
    // No test expects -99.0, so a missing real variable fails its comparison instead of passing as
    // zero.
    static double hReal(const char* n) {
        return morrit::engItemReal(morrit::engGetHeaderVar(1, n, 40), -99.0);
    }
    // Keeps a variable that is absent apart from one that is present with empty text.
    static QString hText(const char* n, int g = 1) {
        const auto it = morrit::engGetHeaderVar(1, n, g);
        return it ? brGetText(1, it->text) : QStringLiteral("<absent>");
    }
    // Starts a bridge write with the tables of the converter, ready for block records.
    void blocksOnly() {
        // Returns void because ASSERT_TRUE can only be used in a function that does. The tables
        // must come before the block records.
        tablesOnly();
        ASSERT_TRUE(cnv->_coCDxfOutModel_Paper_Block());
    }
    // LINE records of the model space as x1, y1, x2, y2.
    static std::vector<std::array<double, 4>> modelLines(const morrit::Space* sp) {
        // Keeps the records in the order recordsOf gives them, since callers rely on positions
        // such as the first side or the last three lines.
        std::vector<std::array<double, 4>> out;
        for (const morrit::Record& r : recordsOf(sp->modelSpace, "LINE"))
            out.push_back({morrit::engGetItemReal(r, 10), morrit::engGetItemReal(r, 20),
                           morrit::engGetItemReal(r, 11), morrit::engGetItemReal(r, 21)});
        return out;
    }
};

// ---- header variables

TEST_F(DxfWriteDimStyle, HeaderVariablesByVersionFlagsAndTextMode) {
    // The inputs come first, then the expected integers, where -99 means the variable must be
    // absent from that version.
    struct Row {
        int version;
        bool zerosOff;
        int textMode;
        int zin, tzin, azin, tad, tih;
    };
    // Text modes 0 to 3 cover the four pairs of tad and tih: mode 0 gives 1 and 0, mode 1 gives 0
    // and 0, mode 2 gives 0 and 1, mode 3 gives 1 and 1. Turning zeros off moves DIMZIN from 1 to
    // 8 and DIMTZIN from 2 to 0. DIMAZIN is expected only in version 3.
    const Row rows[] = {
        {0, false, 1, 1, 2, -99, 0, 0}, {3, false, 1, 1, 2, 0, 0, 0}, {3, true, 3, 8, 0, 2, 1, 1},
        {1, true, 0, 8, 0, -99, 1, 0},  {3, false, 2, 1, 2, 0, 0, 1},
    };
    CZlDef* def = base->thisDef();
    CZlEnv* env = base->ckGetCZlEnv();
    tagTvDefDIM& dim = *def->ckGetDefDim();
    // The lengths set here all differ, so a value written under the wrong variable shows up: 7.0
    // must reach $DIMDLI, 1.5 $DIMEXO and 2.25 $DIMEXE.
    dim.m_dV3 = 2.5;      // terminal-mark length
    dim.m_byV1 = 4;       // decimal places
    dim.m_dVal[0] = 7.0;  // interval
    dim.m_dVal[1] = 1.5;  // dimension distance
    dim.m_dVal[2] = 2.25; // overshoot
    def->ckGetDefDimTx()->m_dVal[0] = 3.5;
    env->m_dDimTxtOff = 0.75;
    // Held as a percentage: 70 comes out as 0.7 in $DIMTFAC.
    env->m_byCDiff = 70;
    // The scale must appear in both $DIMSCALE and $LTSCALE, while lengths such as $DIMASZ stay
    // unscaled at 2.5.
    ASSERT_TRUE(env->ckSetPScaleEx(2.0));
    for (const Row& row : rows) {
        // Packs the row into one number for failure messages; version 3 with zeros off and text
        // mode 3 reads 313.
        SCOPED_TRACE(row.version * 100 + row.zerosOff * 10 + row.textMode);
        // The setter takes the opposite sense: 1 shows zeros, 0 suppresses them.
        def->ckSetDefZeroDisp(row.zerosOff ? 0 : 1);
        env->kSetEnvDimMode_sstd(row.textMode);
        const QString file = writeAs(row.version, QStringLiteral("dimvars.dxf"));
        ASSERT_FALSE(file.isEmpty());
        // Loads the file just written, so the lookups below see this row and not the previous one.
        ASSERT_TRUE(readBack(file));
        const bool ac2k = row.version == 3;
        EXPECT_EQ(hInt("$DIMZIN"), row.zin);
        EXPECT_EQ(hInt("$DIMTZIN"), row.tzin);
        EXPECT_EQ(hInt("$DIMAZIN"), row.azin);
        EXPECT_EQ(hInt("$DIMTAD"), row.tad);
        EXPECT_EQ(hInt("$DIMTIH"), row.tih);
        EXPECT_EQ(hInt("$DIMTOH"), row.tih);
        EXPECT_EQ(hInt("$DIMATFIT"), ac2k ? 3 : -99);
        EXPECT_EQ(hInt("$DIMLUNIT"), ac2k ? 2 : -99);
        EXPECT_EQ(hInt("$DIMTMOVE"), ac2k ? 0 : -99);
        // The arrow name loses its leading underscore in version 3 only; the other versions also
        // repeat it in $DIMBLK1 and $DIMBLK2.
        EXPECT_EQ(hText("$DIMBLK"), ac2k ? QStringLiteral("OPEN30") : QStringLiteral("_OPEN30"));
        if (!ac2k) {
            EXPECT_EQ(hText("$DIMBLK1"), QStringLiteral("_OPEN30"));
            EXPECT_EQ(hText("$DIMBLK2"), QStringLiteral("_OPEN30"));
        } else {
            EXPECT_TRUE(hText("$DIMBLK1").isEmpty() || hText("$DIMBLK1") == QStringLiteral("<absent>"));
        }
        EXPECT_DOUBLE_EQ(hReal("$DIMASZ"), 2.5);
        EXPECT_EQ(hInt("$DIMDEC"), 4);
        EXPECT_EQ(hInt("$DIMALTD"), 4);
        EXPECT_DOUBLE_EQ(hReal("$DIMDLI"), 7.0);
        EXPECT_DOUBLE_EQ(hReal("$DIMEXO"), 1.5);
        EXPECT_DOUBLE_EQ(hReal("$DIMEXE"), 2.25);
        EXPECT_DOUBLE_EQ(hReal("$DIMTXT"), 3.5);
        EXPECT_DOUBLE_EQ(hReal("$DIMGAP"), 0.75);
        EXPECT_DOUBLE_EQ(hReal("$DIMTFAC"), 0.7);
        EXPECT_DOUBLE_EQ(hReal("$DIMSCALE"), 2.0);
        EXPECT_DOUBLE_EQ(hReal("$LTSCALE"), 2.0);
        // Also proves the variable is present, because a missing one would read as -99.
        EXPECT_DOUBLE_EQ(hReal("$DIMTM"), 0.0);
        EXPECT_EQ(hText("$DIMSTYLE", 2), QStringLiteral("STANDARD"));
        EXPECT_EQ(hText("$DIMTXSTY", 7), QStringLiteral("DIMSTANDARD"));
        if (ac2k) {
            const QJsonObject o = ezdxfClean(file, {QStringLiteral("$DIMZIN"), QStringLiteral("$DIMASZ"),
                                                    QStringLiteral("$DIMTM"), QStringLiteral("$DIMBLK")});
            // An empty object means there is no ezdxf result to compare, so the second reading is
            // skipped.
            if (!o.isEmpty()) {
                const QJsonObject h = o[QStringLiteral("header")].toObject();
                EXPECT_EQ(h[QStringLiteral("$DIMZIN")].toInt(), row.zin);
                EXPECT_DOUBLE_EQ(h[QStringLiteral("$DIMASZ")].toDouble(), 2.5);
                EXPECT_TRUE(h.contains(QStringLiteral("$DIMTM")));
                EXPECT_EQ(h[QStringLiteral("$DIMBLK")].toString(), QStringLiteral("OPEN30"));
            }
        }
    }
}

// Degrees-minutes-seconds and thousands separators.
TEST_F(DxfWriteDimStyle, AngleAndSeparatorVariables) {
    for (int dms : {0, 1}) {
        SCOPED_TRACE(dms);
        base->ckGetCZlEnv()->kSetUnitAngle(dms);
        // Flag 2 selects the separated form, expected as $DIMLUNIT 6; flag 0 leaves it at 2.
        base->thisDef()->ckSetDefCommaFlag(dms ? 2 : 0);
        const QString file = writeAs(3, QStringLiteral("dms.dxf"));
        ASSERT_FALSE(file.isEmpty());
        ASSERT_TRUE(readBack(file));
        EXPECT_EQ(hInt("$DIMAUNIT"), dms);
        // With degrees-minutes-seconds the angle precision is fixed at 4; otherwise it follows the
        // decimal places of the dimension defaults.
        EXPECT_EQ(hInt("$DIMADEC"), dms ? 4 : base->thisDef()->ckGetDefDim()->m_byV1);
        EXPECT_EQ(hInt("$DIMLUNIT"), dms ? 6 : 2);
    }
}

// ---- the default style

TEST_F(DxfWriteDimStyle, StandardStyleByVersion) {
    // The fields after the inputs are the values expected in groups 371, 372, 278, 289 and 277, in
    // that order.
    struct Row {
        int version, lengthUnit;
        int lwd, lwe, dsep, atfit, lunit;
    };
    // Versions 1 and 2 expect -2 and zeros, not the -99 fallback, so the record read back must
    // still hold these groups. The length unit changes the result only in version 3, where group
    // 277 goes from 2 to 3.
    const Row rows[] = {
        {1, 0, -2, 0, 0, 0, 0},
        {2, 4, -2, 0, 0, 0, 0},
        {3, 0, -1, -1, 46, 3, 2},
        {3, 4, -1, -1, 46, 3, 3}, // a length unit from 4 on gives 3 whatever the flags say
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version * 10 + row.lengthUnit);
        base->ckGetCZlEnv()->kSetUnitLenth(row.lengthUnit);
        const QString file = writeAs(row.version, QStringLiteral("dimstyle.dxf"));
        ASSERT_FALSE(file.isEmpty());
        ASSERT_TRUE(readBack(file));
        const morrit::Record s = morrit::engFindTableRecord(1, morrit::kTabDimstyle, "STANDARD");
        ASSERT_TRUE(bool(s));
        EXPECT_EQ(morrit::engGetItemInt(s, 371, -99), row.lwd);
        EXPECT_EQ(morrit::engGetItemInt(s, 372, -99), row.lwe);
        EXPECT_EQ(morrit::engGetItemInt(s, 278, -99), row.dsep);
        EXPECT_EQ(morrit::engGetItemInt(s, 289, -99), row.atfit);
        EXPECT_EQ(morrit::engGetItemInt(s, 277, -99), row.lunit);
        EXPECT_EQ(morrit::engGetItemInt(s, 77, -99), 3);  // DIMTAD
        EXPECT_EQ(morrit::engGetItemInt(s, 287, -99), 5); // DIMFIT
        EXPECT_EQ(morrit::engGetItemInt(s, 272, -99), 4); // DIMTDEC
        EXPECT_DOUBLE_EQ(morrit::engGetItemReal(s, 41, -99), base->thisDef()->ckGetDefDim()->m_dV3);
        // Group 5 of a DIMSTYLE record is the arrow block's name, not a handle.
        EXPECT_EQ(textOf(s, 5), QStringLiteral("_OPEN30"));
        // Reads the same style through the bridge, which must take the block name from group 5 as
        // well.
        CDXFTabDimStyleMember_t style;
        ASSERT_TRUE(brReadDxfTableDimStyle(QStringLiteral("STANDARD"), style));
        EXPECT_EQ(style.m_strDIMBLK, QStringLiteral("_OPEN30"));
        ezdxfClean(file);
        // This check needs a Python with ezdxf, so it runs only where one is found. The script
        // gets the file as its first argument and prints the style's dimblk.
        if (!tvtest::ezdxfPython().isEmpty()) {
            QByteArray out;
            QString why;
            ASSERT_TRUE(tvtest::ezdxfScriptOutput(
                QStringLiteral("import sys, ezdxf\n"
                               "print(ezdxf.readfile(sys.argv[1]).dimstyles.get('STANDARD').dxf.get('dimblk', ''))\n"),
                {file}, &out, &why))
                << why.toStdString();
            EXPECT_EQ(out.trimmed(), QByteArray("_OPEN30"));
        }
        // The header's $DIMLUNIT follows the flag word only.
        EXPECT_EQ(hInt("$DIMLUNIT"), row.version == 3 ? 2 : -99);
    }
    // The last row leaves the length unit at 4, so it is set back to 0.
    base->ckGetCZlEnv()->kSetUnitLenth(0);
}

// ---- terminal blocks

TEST_F(DxfWriteDimStyle, TerminalBlocksInOrderWithByBlockAttributes) {
    // The order matters: the converter's own list and the blocks in the file are both compared
    // with this array by index.
    const char* const order[] = {"_SMALL",       "_OPEN30",      "_OBLIQUE",    "_DOT",        "_DOTSMALL",
                                 "_DATUMFILLED", "DATUMFILLED2", "_DATUMBLANK", "DATUMBLANK2", "_NONE"};
    // The one entity type a block may hold, and how many of it, not counting polyline vertices.
    struct Content {
        const char* type;
        int count;
    };
    // Runs parallel to the names above, so _OPEN30 has three lines and _DOTSMALL one polyline. The
    // empty type for _NONE is never compared, because any entity there already breaks the count of
    // 0.
    const Content content[] = {{"CIRCLE", 1}, {"LINE", 3},  {"LINE", 1}, {"LWPOLYLINE", 1}, {"POLYLINE", 1},
                               {"SOLID", 1},  {"SOLID", 1}, {"LINE", 3}, {"LINE", 3},       {"", 0}};
    // The pen colours and line widths of the output ask for other attributes; the blocks keep
    // theirs.
    cnv = std::make_unique<CCnvDXF>(group());
    cnv->m_prms.m_out.m_nOutDataType = 3;
    cnv->m_prms.m_out.m_nOutColorType = 1;
    cnv->m_prms.m_out.m_nOutLineWidthSw = 1;
    const QString file = path(QStringLiteral("terms.dxf"));
    ASSERT_EQ(cnv->coCDxfWrite(file), 1);
    // The write must leave the caller's colour setting as it was, even though the blocks ignore
    // it.
    EXPECT_EQ(cnv->m_prms.m_out.m_nOutColorType, 1);
    // Fatal, because the loop below indexes the converter's list by the length of the expected
    // one.
    ASSERT_EQ(cnv->m_aTermBlockOut.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(cnv->m_aTermBlockOut[i].m_strName, QString::fromLatin1(order[i]));
        EXPECT_FALSE(cnv->m_aTermBlockOut[i].m_strHandle.isEmpty());
    }
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    std::vector<const morrit::BlockEntry*> blocks;
    for (const morrit::BlockEntry& b : sp->blocks) {
        const QString n = brGetText(1, b.name);
        // Names starting with an asterisk, such as those of the model and paper space, are not
        // terminals. What remains must match the list exactly, with no extra block.
        if (!n.startsWith(u'*')) blocks.push_back(&b);
    }
    ASSERT_EQ(blocks.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(brGetText(1, blocks[i]->name), QString::fromLatin1(order[i]));
        int n = 0;
        for (size_t k = 0; k < blocks[i]->records.count(); ++k) {
            const morrit::Record r = blocks[i]->records.at(k);
            const std::string_view t = r.typeName();
            // These records only frame a block or close a vertex list, so they are neither counted
            // nor checked for attributes.
            if (t == "BLOCK" || t == "ENDBLK" || t == "SEQEND") continue;
            // Vertices belong to their polyline and do not add to the count, but they still pass
            // through the attribute checks below.
            if (t != "VERTEX") {
                ++n;
                EXPECT_EQ(t, std::string_view(content[i].type));
            }
            // Colour 0 and line width -2 are the DXF codes for BYBLOCK, so the terminal takes its
            // look from the dimension that inserts it. Group 62 must be written out, as a missing
            // one would read as -99.
            EXPECT_EQ(morrit::engGetItemInt(r, 62, -99), 0);
            EXPECT_EQ(textOf(r, 8), QStringLiteral("0"));
            EXPECT_EQ(textOf(r, 6), QStringLiteral("BYBLOCK"));
            EXPECT_EQ(morrit::engGetItemInt(r, 370, -99), -2);
        }
        EXPECT_EQ(n, content[i].count);
    }
    ezdxfClean(file);
}

// ---- datum triangles

TEST_F(DxfWriteDimStyle, DatumTriangles) {
    // Inputs are the triangle kind and the paint switch; lines counts the sides only, without
    // hatch lines.
    struct Row {
        int kind, paint;
        int lines, solids;
        double half; // half width of the base in sizes
    };
    // Kinds 0 and 1 are outlines, 2 and 3 are filled. The half width is tan 30 degrees for the
    // even kinds and 1.0 for the odd ones. The rounding in 0.57735027 is about 8e-10, just inside
    // the 1e-9 tolerance, so fewer digits would fail. Paint 1 turns the filled kind 2 into lines,
    // while paint 0 and 2 give one SOLID.
    const Row rows[] = {
        {0, 0, 3, 0, 0.57735027}, {1, 0, 3, 0, 1.0},        {2, 0, 0, 1, 0.57735027},
        {3, 2, 0, 1, 1.0},        {2, 1, 3, 0, 0.57735027}, // ANA: sides plus hatch lines
    };
    // Covers ten orders of magnitude; the tolerances below scale with the size, so a fixed epsilon
    // in the geometry would show.
    for (double size : {1e-3, 1.0, 1e7}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(size * 100 + row.kind * 10 + row.paint);
            cnv = std::make_unique<CCnvDXF>(group());
            cnv->m_prms.m_out.m_nOutPaintSw = row.paint;
            // Scaled with the triangle so that the hatching stays in proportion at 1e-3 and at
            // 1e7.
            cnv->m_prms.m_out.m_dOutPatternSize = size / 8;
            blocksOnly();
            _CZlEntAttr attr;
            attr.m_wLayer = 1;
            attr.m_byLType = 1;
            // Away from the origin with unequal coordinates, so a dropped offset or swapped axes
            // cannot pass.
            const tagDVT2D at{3 * size, -2 * size};
            const double a = 0.6;
            ASSERT_EQ(cnv->_coCDxfDimTermDatum(row.kind, &attr, at, a, size, nullptr), 1);
            const QString file = path(QStringLiteral("datum.dxf"));
            ASSERT_EQ(finish(file, 3), 1);
            const morrit::Space* sp = readBack(file);
            ASSERT_TRUE(sp);
            // The tip lies one size back from the point against direction a. For size 1 and a =
            // 0.6 it is about (2.175, -2.565).
            const tagDVT2D tip{at.x - size * std::cos(a), at.y - size * std::sin(a)};
            // K1 is a base corner, half a base width from the point at a right angle to a. For
            // size 1 and half 1.0 it is about (2.435, -1.175).
            const tagDVT2D k1{at.x - row.half * size * std::sin(a), at.y + row.half * size * std::cos(a)};
            const auto solids = recordsOf(sp->modelSpace, "SOLID");
            EXPECT_EQ(int(solids.size()), row.solids);
            if (!solids.empty()) {
                EXPECT_NEAR(morrit::engGetItemReal(solids[0], 11), tip.x, 1e-9 * size);
                EXPECT_NEAR(morrit::engGetItemReal(solids[0], 21), tip.y, 1e-9 * size);
                EXPECT_NEAR(morrit::engGetItemReal(solids[0], 10), k1.x, 1e-9 * size);
                // A SOLID has four corners, so a triangle repeats its third as the fourth.
                EXPECT_EQ(morrit::engGetItemReal(solids[0], 12), morrit::engGetItemReal(solids[0], 13));
            }
            const auto lines = modelLines(sp);
            if (row.paint == 1) {
                EXPECT_GT(int(lines.size()), row.lines); // the hatch lines come first
            } else {
                EXPECT_EQ(int(lines.size()), row.lines);
            }
            if (row.lines) {
                // Counting from the end finds this side both in a plain outline and after hatch
                // lines.
                const auto& side = lines[lines.size() - 3]; // K1 to the tip
                EXPECT_NEAR(side[0], k1.x, 1e-9 * size);
                EXPECT_NEAR(side[1], k1.y, 1e-9 * size);
                EXPECT_NEAR(side[2], tip.x, 1e-9 * size);
                EXPECT_NEAR(side[3], tip.y, 1e-9 * size);
            }
        }
    }
}

// ---- finish marks

TEST_F(DxfWriteDimStyle, FinishMarks) {
    // closed says whether the outline returns to its start; it is not used for a mark that draws
    // no lines.
    struct Row {
        char16_t mark;
        int lines;
        bool closed;
    };
    // The last row is an ordinary letter, which must draw nothing and make the call return 0.
    const Row rows[] = {{u'\u25A1', 4, true}, {u'\uE080', 3, true}, {u'\uE081', 17, false}, {u'A', 0, false}};
    for (double h : {1e-3, 2.5, 1e7}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(h * 100000 + row.mark);
            cnv = std::make_unique<CCnvDXF>(group());
            blocksOnly();
            CDXFAttr_t attr;
            attr.m_strLayer = QStringLiteral("MARKS");
            attr.m_nColor = 5;
            CZlStrAttr text;
            text.m_font.m_dHeight = h;
            text.m_font.m_dWidth = 0.8 * h;
            // The mark leads the string and an ordinary letter follows; the expected counts are
            // those of the mark alone, so the letter must add no lines.
            text.m_str = QString(QChar(row.mark)) + QStringLiteral("x");
            const tagDVT2D at{10 * h, 20 * h};
            const double a = kMarkPi / 6;
            EXPECT_EQ(cnv->_coCDxfWriteFinishSym(attr, text, at, a, nullptr), row.lines ? 1 : 0);
            const QString file = path(QStringLiteral("marks.dxf"));
            ASSERT_EQ(finish(file, 3), 1);
            const morrit::Space* sp = readBack(file);
            ASSERT_TRUE(sp);
            const auto lines = modelLines(sp);
            ASSERT_EQ(int(lines.size()), row.lines);
            // Without lines there is no first or last side for the checks below to index.
            if (!row.lines) continue;
            for (const morrit::Record& r : recordsOf(sp->modelSpace, "LINE")) {
                EXPECT_EQ(textOf(r, 8), QStringLiteral("MARKS"));
                EXPECT_EQ(morrit::engGetItemInt(r, 62, -99), 5);
            }
            // Consecutive sides meet; the last meets the first only when closed.
            for (size_t i = 1; i < lines.size(); ++i) {
                EXPECT_NEAR(lines[i][0], lines[i - 1][2], 1e-9 * h);
                EXPECT_NEAR(lines[i][1], lines[i - 1][3], 1e-9 * h);
            }
            // Distance from the end of the last line to the start of the first. An open mark must
            // leave more than a tenth of the height, so a nearly closed outline fails too.
            const double gap = std::hypot(lines.back()[2] - lines[0][0], lines.back()[3] - lines[0][1]);
            if (row.closed)
                EXPECT_NEAR(gap, 0.0, 1e-9 * h);
            else
                EXPECT_GT(gap, 0.1 * h);
            if (row.mark == u'\u25A1') {
                // The square of side h from (0, h) turned by 30 degrees about the point.
                EXPECT_NEAR(lines[0][0], at.x - h * std::sin(a), 1e-9 * h);
                // With h = 2.5 the point is (25, 50) and the first corner comes to about (23.75,
                // 52.165).
                EXPECT_NEAR(lines[0][1], at.y + h * std::cos(a), 1e-9 * h);
                for (const auto& l : lines)
                    EXPECT_NEAR(std::hypot(l[2] - l[0], l[3] - l[1]), h, 1e-9 * h);
            }
        }
    }
}

// Checks that text is cut so that each finish mark stands alone, with the text between marks kept
// whole and in order, and that the return value equals the number of pieces.
TEST_F(DxfWriteDimStyle, SplittingAtFinishMarks) {
    struct Row {
        QString text;
        QStringList pieces;
    };
    const QString sq(QChar(0x25A1)), tri(QChar(0xE080)), wav(QChar(0xE081));
    // The edge cases: empty text still gives one empty piece, two marks side by side have no empty
    // piece between them, and a mark at the start or end adds none outside it.
    const Row rows[] = {
        {QStringLiteral("abc"), {QStringLiteral("abc")}},
        {QString(), {QString()}},
        {QStringLiteral("10") + sq + QStringLiteral("20"), {QStringLiteral("10"), sq, QStringLiteral("20")}},
        {sq + sq, {sq, sq}},
        {QStringLiteral("a") + tri + QStringLiteral("b") + wav,
         {QStringLiteral("a"), tri, QStringLiteral("b"), wav}},
    };
    for (const Row& row : rows) {
        // A new list for each row, so pieces of an earlier text cannot mix into the comparison.
        QStringList out;
        EXPECT_EQ(CCnvDXF::_coCDxfSplitFinishSym(row.text, &out), int(row.pieces.size()));
        EXPECT_EQ(out, row.pieces);
    }
}

} // namespace
