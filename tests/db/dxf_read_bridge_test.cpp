// The bridge's readers over a database the engine loaded from DXF files the tests write.
#include "db/dxf/bridge/br_read.h"

#include "tests/db/dxf_read_support.h"

#include <gtest/gtest.h>

namespace {

using dxfread::DxfBuilder;

// Builds small drawings as DXF group code and value pairs, loads them into the engine and compares
// the records the read calls fill with the values written. drawingStart supplies the shared tables
// and one block and leaves the ENTITIES section open; a test appends its entities, finish closes
// the drawing and load hands it over, so reads come after a load that returned 1. Entities are
// then addressed by their position, either in the ENTITIES section (null block name) or in a named
// block. The style names and handles set up at the start are what later entities refer to.
class BridgeReaders : public dxfread::EngineFixture {};

// Header, tables with a text style, a block record for an arrow, a dimension style, a block.
DxfBuilder drawingStart(std::initializer_list<const char*> header) {
    // The header argument is spliced in before the HEADER section ends, so it must be a flat run
    // of pairs beginning with a 9 and a variable name. An empty list leaves just the version and
    // the code page.
    DxfBuilder d;
    d({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "9", "$DWGCODEPAGE", "3", "ANSI_932"});
    d(header);
    d({"0", "ENDSEC", "0", "SECTION", "2", "TABLES"});
    // The second layer's name is written as a \U+ escape, so a reader that skips decoding is
    // caught when the names are compared. Its place after Walls fixes the expected table order.
    d({"0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "Walls", "70", "4", "62", "3", "6", "DASHED", "370", "25",
       "0", "LAYER", "2", "\\U+20ACa", "70", "0", "62", "1", "6", "CONTINUOUS", "0", "ENDTAB"});
    // ST carries a value for each field the style test compares. NOFLAGS has the extended data
    // with a font name but no 1071 flags, which is the case where the flags must come back as 0.
    d({"0", "TABLE", "2", "STYLE", "0", "STYLE", "5", "30", "2", "ST", "70", "0", "40", "2.5", "41", "0.8",
       "50", "15", "71", "2", "42", "3.0", "3", "txt", "4", "big", "1001", "ACAD", "1000", "Arial", "1071",
       "34", "0", "STYLE", "5", "31", "2", "NOFLAGS", "3", "txt", "1001", "ACAD", "1000", "Mincho",
       "0", "ENDTAB"});
    // Handle 40 is what group 342 of the dimension style and the override in the dimension test
    // point to; changing it here breaks both lookups.
    d({"0", "TABLE", "2", "BLOCK_RECORD", "0", "BLOCK_RECORD", "5", "40", "2", "_DOT", "0", "ENDTAB"});
    // A DIMSTYLE entry has its own handle under 105 instead of 5, because 5 is a dimension
    // variable there. Groups 340 and 342 hold handles, 30 for text style ST and 40 for block
    // record _DOT, and the reader has to turn them into names.
    d({"0", "TABLE", "2", "DIMSTYLE", "0", "DIMSTYLE", "105", "50", "2", "DS", "70", "0", "41", "2.5", "48",
       "0.3", "77", "1", "271", "3", "340", "30", "342", "40", "0", "ENDTAB"});
    d({"0", "ENDTAB", "0", "ENDSEC"});
    // The block gives two records when listed by name: the BLOCK itself at index 0 and the LINE
    // from (0,0) to (1,1) at index 1. ENDBLK is not counted.
    d({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "L1", "2", "*D1", "70", "1", "10", "1", "20", "2",
       "30", "0", "3", "*D1", "1", "", "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1", "0",
       "ENDBLK", "8", "0", "0", "ENDSEC"});
    d({"0", "SECTION", "2", "ENTITIES"});
    return d;
}

// Appends to the caller's builder, so it is called once, after the last entity; pairs added later
// would follow the EOF mark.
QByteArray finish(DxfBuilder& d) {
    d({"0", "ENDSEC", "0", "EOF"});
    return d.bytes();
}

TEST_F(BridgeReaders, HeaderVariablesUnderTheirFileNamesAndDefaults) {
    {
        // The values differ from the record's own defaults, for example 0.5 against 0.1 for
        // $SKETCHINC and 0 against 1 for $USRTIMER, so a variable that was not read shows up as a
        // failure.
        DxfBuilder d = drawingStart({"9", "$DIMTM", "40", "0.05", "9", "$SKETCHINC", "40", "0.5", "9",
                                     "$SHADEDGE", "70", "2", "9", "$USRTIMER", "70", "0", "9", "$CLAYER",
                                     "8", "\\U+20ACa", "9", "$EXTMIN", "10", "1", "20", "2", "30", "3", "9",
                                     "$CECOLOR", "62", "0"});
        ASSERT_EQ(load(finish(d)), 1);
        CDXFHeaderMember_t h;
        ASSERT_EQ(brReadDxfHeader(h), 1);
        EXPECT_EQ(h.m_strACADVER, QStringLiteral("AC1015"));
        EXPECT_DOUBLE_EQ(h.m_dDIMTM, 0.05);
        EXPECT_DOUBLE_EQ(h.m_dSKETCHINC, 0.5);
        EXPECT_EQ(h.m_nSHADEDGE, 2);
        EXPECT_EQ(h.m_nUSRTIMER, 0);
        EXPECT_EQ(h.m_strCLAYER, QString::fromUtf16(u"\u20ACa"));
        EXPECT_DOUBLE_EQ(h.m_posEXTMIN.z, 3);
        EXPECT_EQ(h.m_nCECOLOR, 7); // 0 stored as 7
        // $DIMASZ and $TREEDEPTH are not in this file, so the record's defaults must survive the
        // read.
        EXPECT_DOUBLE_EQ(h.m_dDIMASZ, 0.18);
        EXPECT_EQ(h.m_nTREEDEPTH, 3020);
    }
    {
        // A colour other than 0 passes through unchanged, which shows that the replacement by 7 is
        // limited to special cases.
        DxfBuilder d = drawingStart({"9", "$CECOLOR", "62", "5"});
        ASSERT_EQ(load(finish(d)), 1);
        CDXFHeaderMember_t h;
        ASSERT_EQ(brReadDxfHeader(h), 1);
        EXPECT_EQ(h.m_nCECOLOR, 5);
    }
    {
        DxfBuilder d = drawingStart({});
        ASSERT_EQ(load(finish(d)), 1);
        CDXFHeaderMember_t h;
        ASSERT_EQ(brReadDxfHeader(h), 1);
        // A new header record holds 256 here, so the 7 comes from the reader and is not a default
        // left in place.
        EXPECT_EQ(h.m_nCECOLOR, 7); // absent
        EXPECT_DOUBLE_EQ(h.m_dSKETCHINC, 0.1);
        EXPECT_EQ(h.m_nUSRTIMER, 1);
    }
}

TEST_F(BridgeReaders, LayersAndTextStyles) {
    DxfBuilder d = drawingStart({});
    ASSERT_EQ(load(finish(d)), 1);
    CDXFTabLayerMember_t layer;
    // The lookup ignores case, yet the record gets the name as the file spells it: "walls" finds
    // the layer and returns "Walls".
    ASSERT_EQ(brReadDxfTableLayer(QStringLiteral("walls"), layer), 1);
    EXPECT_EQ(layer.m_strName, QStringLiteral("Walls"));
    EXPECT_EQ(layer.m_nFlags, 4);
    EXPECT_EQ(layer.m_nColor, 3);
    EXPECT_EQ(layer.m_strLineType, QStringLiteral("DASHED"));
    EXPECT_EQ(layer.m_nLineWeight, 25);
    CDXFTabLayerMember_t missing;
    // The 99 is a marker: a failed lookup must return 0 without resetting or partly filling the
    // caller's record.
    missing.m_nColor = 99;
    EXPECT_EQ(brReadDxfTableLayer(QStringLiteral("nope"), missing), 0);
    EXPECT_EQ(missing.m_nColor, 99);
    QStringList names;
    ASSERT_EQ(brGetLayerNames(names), 1);
    EXPECT_TRUE(names.contains(QStringLiteral("Walls")));
    EXPECT_TRUE(names.contains(QString::fromUtf16(u"\u20ACa"))); // decoded
    EXPECT_LT(names.indexOf(QStringLiteral("Walls")), names.indexOf(QString::fromUtf16(u"\u20ACa")));

    CDXFTabStyleMember_t st;
    ASSERT_EQ(brReadDxfTableStyleData(QStringLiteral("ST"), st), 1);
    EXPECT_DOUBLE_EQ(st.m_dHeight, 2.5);
    EXPECT_DOUBLE_EQ(st.m_dWidthFactor, 0.8);
    EXPECT_DOUBLE_EQ(st.m_dOblique, 15);
    EXPECT_EQ(st.m_nGenFlags, 2);
    EXPECT_DOUBLE_EQ(st.m_dLastHeight, 3.0);
    EXPECT_EQ(st.m_strFont, QStringLiteral("txt"));
    EXPECT_EQ(st.m_strBigFont, QStringLiteral("big"));
    EXPECT_EQ(st.m_strFullFont, QStringLiteral("Arial"));
    EXPECT_EQ(st.m_nFontFlags, 34);
    CDXFTabStyleMember_t plain;
    // Preset to 7 to prove that a successful read writes 0 when the style has no flags, instead of
    // leaving the caller's old value.
    plain.m_nFontFlags = 7;
    ASSERT_EQ(brReadDxfTableStyleData(QStringLiteral("NOFLAGS"), plain), 1);
    EXPECT_EQ(plain.m_strFullFont, QStringLiteral("Mincho"));
    EXPECT_EQ(plain.m_nFontFlags, 0);

    // Library mode: readers answer 0 and leave the record alone.
    _CKMVar::sm_bUseOpenDirectIF = 1;
    // The switch is a static shared by the whole process, so it is set after the reads that need
    // the loaded database. Both names exist in that database; the 0 comes from the mode alone.
    CDXFTabLayerMember_t lib;
    EXPECT_EQ(brReadDxfTableLayer(QStringLiteral("Walls"), lib), 0);
    EXPECT_TRUE(lib.m_strName.isEmpty());
    EXPECT_EQ(brReadDxfTableStyleData(QStringLiteral("ST"), st), 0);
}

TEST_F(BridgeReaders, DimensionStyleHandlesAndOverrides) {
    // Longer than the 254 characters the reader keeps, so the cut can be seen in m_strText.
    const QString text300(300, QLatin1Char('x'));
    DxfBuilder d = drawingStart({});
    d({"0", "DIMENSION", "8", "0", "2", "*D1", "10", "1", "20", "2", "11", "3", "21", "4", "70", "32", "3",
       "DS", "13", "5", "23", "6", "14", "7", "24", "8"});
    d.pair(1, text300);
    // Overrides travel as extended data in pairs: a 1070 names the dimension variable's group code
    // and the next item is its value. Here 41 becomes 9.0, 271 becomes 5 and 5 becomes handle 40,
    // which resolves to _DOT.
    d({"1001", "ACAD", "1000", "DSTYLE", "1002", "{", "1070", "41", "1040", "9.0", "1070", "271", "1070",
       "5", "1070", "5", "1005", "40", "1002", "}"});
    ASSERT_EQ(load(finish(d)), 1);

    CDXFTabDimStyleMember_t style;
    ASSERT_EQ(brReadDxfTableDimStyle(QStringLiteral("DS"), style), 1);
    EXPECT_DOUBLE_EQ(style.m_dDIMASZ, 2.5);
    EXPECT_DOUBLE_EQ(style.m_dDIMTM, 0.3);
    EXPECT_EQ(style.m_nDIMTAD, 1);
    EXPECT_EQ(style.m_strDIMTXSTY, QStringLiteral("ST")); // handle 30 resolved
    EXPECT_EQ(style.m_strDIMBLK, QStringLiteral("_DOT")); // handle 40 resolved
    EXPECT_EQ(brReadDxfTableDimStyle(QStringLiteral("NONE"), style), 0);

    // A null block name means the ENTITIES section. The dimension is its single record, so index 1
    // is already past the end and gives kNoRecord, not an error.
    ASSERT_EQ(brGetRecordKind(0, nullptr), morrit::kDimension);
    EXPECT_EQ(brGetRecordKind(1, nullptr), morrit::kNoRecord);
    EXPECT_EQ(brSelectBlockList(nullptr), 1);
    CDXFDimensionMember_t dim;
    ASSERT_EQ(brReadDxfDimension(0, dim), 1);
    EXPECT_EQ(dim.m_strText, text300.left(254));
    EXPECT_EQ(dim.m_strBlock, QStringLiteral("*D1"));
    EXPECT_EQ(dim.m_strStyle, QStringLiteral("DS"));
    // The type is handed over as stored, with the 32 still in it; code that needs the bare
    // dimension type must mask it.
    EXPECT_EQ(dim.m_nType, 32);
    // The entity has no group 50, so this is the record's default angle.
    EXPECT_DOUBLE_EQ(dim.m_dAngle, 90.0);
    EXPECT_DOUBLE_EQ(dim.m_posDef14.y, 8);
    EXPECT_DOUBLE_EQ(*dim.m_pArrowSize, 9.0);
    EXPECT_EQ(*dim.m_pDec, 5);
    EXPECT_EQ(dim.m_strBlk, QStringLiteral("_DOT"));
    // Reading the entity fills in its own overrides and nothing from the style, so the 0.3 of DS
    // is still absent here. The style read that is given &dim adds it.
    EXPECT_FALSE(dim.m_pTolMinus.has_value());
    // The order matters: the dimension is read first, then completed from the style named in it.
    // Values already present win, so the arrow size stays 9.0 although DS says 2.5.
    ASSERT_EQ(brReadDxfTableDimStyle(dim.m_strStyle, style, &dim), 1);
    EXPECT_DOUBLE_EQ(*dim.m_pArrowSize, 9.0); // its own override kept
    EXPECT_EQ(*dim.m_pDec, 5);
    EXPECT_DOUBLE_EQ(*dim.m_pTolMinus, 0.3);  // completed from the style
    EXPECT_EQ(dim.m_strTextStyle, QStringLiteral("ST"));
    EXPECT_EQ(*dim.m_pFit, 0); // taken even when the style does not carry it
    // Neither the dimension nor DS carries this value, and unlike m_pFit it stays empty, so
    // callers must test it before use.
    EXPECT_FALSE(dim.m_pGap.has_value());

    // A reader of another kind leaves the record as it was.
    CDXFLineMember_t line;
    line.m_nColor = 42;
    // Record 0 is a DIMENSION. The kind is checked before the record is touched, which the 42
    // confirms.
    EXPECT_EQ(brReadDxfLine(0, line), 0);
    EXPECT_EQ(line.m_nColor, 42);
}

TEST_F(BridgeReaders, PolylineLeavesOutSplineFrameVertices) {
    DxfBuilder d = drawingStart({});
    d({"0", "POLYLINE", "8", "P", "66", "1", "10", "0", "20", "0", "30", "4", "70", "4"});
    // Columns are x, y and the vertex flags. Flag 16 marks a control point of the spline frame and
    // 8 a point on the fitted curve, so x = 1 and x = 3 drop out and 0, 2 and 4 remain.
    const char* vertices[][3] = {{"0", "0", "0"}, {"1", "5", "16"}, {"2", "0", "8"}, {"3", "5", "16"}, {"4", "0", "8"}};
    for (const auto& v : vertices) d({"0", "VERTEX", "8", "V", "10", v[0], "20", v[1], "30", "0", "70", v[2]});
    d({"0", "SEQEND", "8", "P", "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "0"});
    ASSERT_EQ(load(finish(d)), 1);
    ASSERT_EQ(brGetRecordKind(0, nullptr), morrit::kPolyline);
    CDXFPolylineMember_t pl;
    ASSERT_EQ(brReadDxfPolyline(0, pl), 1);
    EXPECT_EQ(pl.m_nFlags, 4);
    // Skipped and kept vertices add up to the five written. m_nVertices counts the kept ones and
    // must match the size of m_pVertices.
    EXPECT_EQ(pl.m_nSkipped, 2);
    ASSERT_EQ(pl.m_nVertices, 3);
    ASSERT_EQ(pl.m_pVertices.size(), 3u);
    EXPECT_DOUBLE_EQ(pl.m_pVertices[1].m_pos.x, 2);
    EXPECT_DOUBLE_EQ(pl.m_pVertices[2].m_pos.x, 4);
    // A vertex keeps its own layer V and does not take over P from the polyline.
    EXPECT_EQ(pl.m_pVertices[2].m_strLayer, QStringLiteral("V"));
    EXPECT_EQ(pl.m_strLayer, QStringLiteral("P"));
    // The index of the LINE is taken from the count, so the test does not depend on how many
    // records the polyline with its vertices and SEQEND takes up.
    const int count = brSelectBlockList(nullptr);
    EXPECT_EQ(brGetRecordKind(count, nullptr), morrit::kNoRecord);
    EXPECT_EQ(brGetRecordKind(count - 1, nullptr), morrit::kLine);
}

TEST_F(BridgeReaders, LeaderLastVertexMovedOnlyForShortStraightLeadersWithTextAbove) {
    DxfBuilder d = drawingStart({});
    // Writes a straight leader for path "0" and a curved one for "1", with vertices at x = 0, 10,
    // 20 and so on along y = 0. Unmoved, the last x is therefore 20 for three vertices and 50 for
    // six.
    auto leader = [&d](int vertices, const char* path) {
        d({"0", "LEADER", "8", "0", "3", "DS", "72", path, "41", "2.0"});
        d.pair(76, QString::number(vertices));
        for (int i = 0; i < vertices; ++i)
            d.pair(10, QString::number(i * 10)).pair(20, QStringLiteral("0")).pair(30, QStringLiteral("0"));
    };
    leader(3, "0");
    leader(6, "0");
    leader(3, "1");
    // An own DIMTAD 0 (code 77) overrides the style's 1.
    leader(3, "0");
    // Extended data belongs to the entity written just before it, so this must directly follow the
    // fourth leader.
    d({"1001", "ACAD", "1000", "DSTYLE", "1002", "{", "1070", "77", "1070", "0", "1070", "41", "1040", "4.0",
       "1002", "}"});
    ASSERT_EQ(load(finish(d)), 1);
    // Just the first leader meets all the conditions and its end moves 2.2 along x, from 20 to
    // 22.2. The others each break one: six vertices, a curved path, an own DIMTAD of 0. The exact
    // vertex limit between three and six is not pinned down here.
    const struct {
        int index;
        int vertices;
        double lastX;
    } rows[] = {{0, 3, 20 + 2.2}, {1, 6, 50}, {2, 3, 20}, {3, 3, 20}};
    for (const auto& r : rows) {
        CDXFLeaderMember_t l;
        ASSERT_EQ(brReadDxfLeader(r.index, l), 1) << r.index;
        ASSERT_EQ(l.m_nVertices, r.vertices);
        EXPECT_DOUBLE_EQ(l.m_pVertices.back().x, r.lastX) << r.index;
        EXPECT_DOUBLE_EQ(l.m_pVertices.back().y, 0) << r.index;
        EXPECT_EQ(l.m_nArrow, 1);
        if (r.index == 3) {
            // value_or turns a missing override into a plain mismatch instead of a read from an
            // empty optional.
            EXPECT_DOUBLE_EQ(l.m_pArrowSize.value_or(0), 4.0);
        }
    }
}

TEST_F(BridgeReaders, EntitiesOfModelSpaceAndBlocks) {
    DxfBuilder d = drawingStart({});
    // The order of the entities fixes the indexes used below, from 0 for the arc to 6 for the
    // ellipse; insert new ones at the end.
    d({"0", "ARC", "8", "A", "62", "3", "6", "DOT", "370", "13", "10", "1", "20", "2", "40", "5", "50", "10",
       "51", "80"});
    // The block name is in lower case while the block is *D1, so counting its records needs a
    // lookup that ignores case. Group 42 is left out and the y scale has to come back as 1.
    d({"0", "INSERT", "8", "0", "2", "*d1", "10", "4", "20", "5", "41", "2", "50", "30"});
    d({"0", "TEXT", "8", "0", "10", "1", "20", "1", "40", "3.5", "1", "%%dA", "7", "ST", "72", "1"});
    d({"0", "ATTRIB", "8", "0", "10", "1", "20", "1", "40", "2", "1", "\\U+20AC", "2", "TAG", "70", "1"});
    d({"0", "MTEXT", "8", "0", "10", "7", "20", "8", "40", "2", "3", "first ", "1", "last", "71", "5"});
    // Degree 3 with 4 control points needs 4 + 3 + 1 = 8 knots. The one weight, 1.5, belongs to
    // the first control point.
    d({"0", "SPLINE", "8", "0", "70", "8", "71", "3", "72", "8", "73", "4", "74", "0", "40", "0", "40", "0",
       "40", "0", "40", "0", "40", "1", "40", "1", "40", "1", "40", "1", "10", "0", "20", "0", "30", "0", "41",
       "1.5", "10", "1", "20", "1", "30", "0", "10", "2", "20", "1", "30", "0", "10", "3", "20", "0", "30",
       "0"});
    d({"0", "ELLIPSE", "8", "0", "10", "0", "20", "0", "11", "4", "21", "0", "40", "0.5", "41", "0", "42",
       "3.14"});
    ASSERT_EQ(load(finish(d)), 1);
    CDXFLineMember_t arc;
    ASSERT_EQ(brReadDxfArc(0, arc), 1);
    EXPECT_EQ(arc.m_nColor, 3);
    EXPECT_EQ(arc.m_strLayer, QStringLiteral("A"));
    EXPECT_EQ(arc.m_strLineType, QStringLiteral("DOT"));
    EXPECT_EQ(arc.m_nLineWeight, 13);
    // An arc shares the line record: the second point holds radius, start angle and end angle,
    // here 5, 10 and 80, and is not a position.
    EXPECT_DOUBLE_EQ(arc.m_pos[1].x, 5);
    EXPECT_DOUBLE_EQ(arc.m_pos[1].y, 10);
    EXPECT_DOUBLE_EQ(arc.m_pos[1].z, 80);
    CDXFInsertMember_t ins;
    ASSERT_EQ(brReadDxfInsert(1, ins), 1);
    EXPECT_EQ(ins.m_nBlockRecords, 2); // BLOCK and LINE
    EXPECT_DOUBLE_EQ(ins.m_dScaleX, 2);
    EXPECT_DOUBLE_EQ(ins.m_dScaleY, 1);
    CDXFTextMember_t text;
    ASSERT_EQ(brReadDxfText(2, text), 1);
    // Control codes such as %%d are passed on untouched, while \U+ escapes are decoded, as the
    // attribute below shows.
    EXPECT_EQ(text.m_strText, QStringLiteral("%%dA"));
    EXPECT_EQ(text.m_nHJustify, 1);
    CDXFAttribMember_t att;
    ASSERT_EQ(brReadDxfAttrib(3, att), 1);
    EXPECT_EQ(att.m_strValue, QString::fromUtf16(u"\u20AC"));
    EXPECT_EQ(att.m_strTag, QStringLiteral("TAG"));
    CDXFMtextMember_t mt;
    ASSERT_EQ(brReadDxfMtext(4, mt), 1);
    // Group 3 holds the leading piece of a long text and group 1 the last, joined in that order
    // with no separator.
    EXPECT_EQ(mt.m_strText, QStringLiteral("first last"));
    // For MTEXT the insertion point of group 10 is found in m_extrusion, so this field must not be
    // used as a normal direction here.
    EXPECT_DOUBLE_EQ(mt.m_extrusion.x, 7);
    EXPECT_EQ(mt.m_nAttach, 5);
    CDXFSplineMember_t sp;
    ASSERT_EQ(brReadDxfSpline(5, sp), 1);
    EXPECT_EQ(sp.m_aKnots.size(), 8u);
    ASSERT_EQ(sp.m_aControls.size(), 4u);
    EXPECT_DOUBLE_EQ(sp.m_aWeights[0], 1.5);
    // A control point without a weight gets 0.0, not 1.0; users of the weights must allow for
    // that.
    EXPECT_DOUBLE_EQ(sp.m_aWeights[1], 0.0);
    EXPECT_DOUBLE_EQ(sp.m_aControls[2].x, 2);
    EXPECT_DOUBLE_EQ(sp.m_dKnotTol, 1e-7);
    EXPECT_DOUBLE_EQ(sp.m_dFitTol, 1e-10);
    CDXFEllipseMember_t el;
    ASSERT_EQ(brReadDxfEllipse(6, el), 1);
    EXPECT_DOUBLE_EQ(el.m_dRatio, 0.5);
    EXPECT_DOUBLE_EQ(el.m_dEnd, 3.14);

    const QString block = QStringLiteral("*D1");
    EXPECT_EQ(brSelectBlockList(&block), 2);
    // With a block name the indexes count inside that block: index 1 is the LINE here but the
    // INSERT in the ENTITIES section.
    EXPECT_EQ(brGetRecordKind(1, &block), morrit::kLine);
    CDXFLineMember_t line;
    ASSERT_EQ(brReadDxfLine(1, line, &block), 1);
    EXPECT_DOUBLE_EQ(line.m_pos[1].x, 1);
    CDXFBlockMember_t bh;
    ASSERT_EQ(brReadDxfBlockHeader(0, block, bh), 1);
    EXPECT_EQ(bh.m_strLayer, QStringLiteral("L1"));
    EXPECT_EQ(bh.m_nFlags, 1);
    EXPECT_DOUBLE_EQ(bh.m_posBase.y, 2);
    const QString none = QStringLiteral("NOBLOCK");
    EXPECT_EQ(brReadDxfLine(1, line, &none), 0);
    // An unknown block does not fall back to the ENTITIES section, where index 0 would have given
    // the arc.
    EXPECT_EQ(brGetRecordKind(0, &none), morrit::kNoRecord);
}

} // namespace
