// Reading the header variables and the layer and text-style tables, and the conversion of a
// record's colour, line type, layer and line weight into an entity's attributes.
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/dxf/bridge/br_read.h"
#include "platform/codepage.h"
#include "tests/db/dxf_import_support.h"
#include "tests/support/test_env.h"

#include <QFileInfo>

#include <cmath>
#include <numbers>

namespace {

using dxfimport::DxfFile;
using dxfimport::rec;

class ImportHeader : public dxfimport::ImportFixture {
protected:
    // A line on the layer with the given extra groups (colour, line type, weight ...).
    static QStringList lineOn(const char* layer, std::initializer_list<std::pair<int, double>> extra = {}) {
        QStringList g = rec("LINE", {{10, 0}, {20, 0}, {11, 10}, {21, 0}}, layer);
        for (const auto& [code, v] : extra) g << QString::number(code) << QString::number(v);
        return g;
    }
};

TEST(DxfColors, ColourNumbersToPaletteAndBack) {
    const int table[][2] = {{0, 0}, {1, 2}, {2, 4}, {3, 3}, {4, 7}, {5, 5}, {6, 6}, {7, 1},
                            {8, 8}, {9, 9}, {30, 30}, {255, 255}, {-1, -2}, {-7, -1}, {-30, -30}};
    for (const auto& [c, i] : table) {
        EXPECT_EQ(kDxfColorToIndex(c), i) << c;
        if (c >= 0) {
            EXPECT_EQ(kDxfIndexToColor(i), c) << c;
        }
    }
}

TEST_F(ImportHeader, VersionScaleUnitsAndDecimals) {
    struct Row {
        std::vector<const char*> header;
        int version;
        double paperScale, unit;
        int decimals, tolRatio;
    };
    const Row rows[] = {
        {{"9", "$ACADVER", "1", "AC1015", "9", "$DIMSCALE", "40", "2.5"}, 1015, 2.5, 1.0, 3, 100},
        {{"9", "$ACADVER", "1", "AC1009", "9", "$DIMSCALE", "40", "0", "9", "$LUNITS", "70", "4"}, 1009, 1.0, 25.4, 3, 100},
        {{"9", "$DIMLUNIT", "70", "2", "9", "$LUNITS", "70", "4", "9", "$DIMDEC", "70", "8"}, 1015, 1.0, 1.0, 6, 100},
        {{"9", "$DIMLUNIT", "70", "3", "9", "$DIMALTD", "70", "2", "9", "$DIMTFAC", "40", "0.3"}, 1015, 1.0, 25.4, 2, 50},
        {{"9", "$DIMTFAC", "40", "1.5", "9", "$DIMDEC", "70", "-1"}, 1015, 1.0, 1.0, 3, 100},
        {{"9", "$DIMTFAC", "40", "0.75", "9", "$DIMSCALE", "40", "1e12"}, 1015, 1.0, 1.0, 3, 75},
    };
    for (const Row& r : rows) {
        fresh();
        DxfFile f;
        for (size_t i = 0; i < r.header.size(); i += 2) f.header({r.header[i], r.header[i + 1]});
        ASSERT_EQ(read(f), 1);
        EXPECT_EQ(cnv->m_nAcadVer, r.version);
        EXPECT_DOUBLE_EQ(cnv->m_dPaperScale, r.paperScale);
        double plot = 0;
        base->m_env.ckGetPScale(&plot, nullptr);
        EXPECT_DOUBLE_EQ(plot, r.paperScale); // annotation source 0: the plot scale follows
        EXPECT_DOUBLE_EQ(base->m_env.kGetUnitLenSize(), r.unit);
        EXPECT_EQ(int(cnv->m_nDefDecPlaces), r.decimals);
        EXPECT_EQ(int(cnv->m_nTolTextRatio), r.tolRatio);
    }
}

TEST_F(ImportHeader, VersionTextsWithoutAcGiveMinusOne) {
    for (const char* v : {"", "R12"}) {
        fresh();
        // The engine may refuse a file of no known version; one it reads has no number.
        if (read(DxfFile().header({"9", "$ACADVER", "1", v})) == 1) {
            EXPECT_EQ(cnv->m_nAcadVer, -1) << v;
        }
    }
}

TEST_F(ImportHeader, AnnotationDefaultsAndPens) {
    cnv->m_prms.m_in.m_nInPenMode = 2;
    for (int i = 0; i < 25; ++i) cnv->m_prms.m_in.m_byInLnwPen[i] = uint8_t(i % 8 + 1);
    DxfFile f;
    f.header({"9", "$DIMTXT", "40", "2", "9", "$TEXTSIZE", "40", "4", "9", "$DIMCLRD", "70", "1", "9", "$DIMCLRT",
              "70", "1000", "9", "$CECOLOR", "62", "3", "9", "$DIMZIN", "70", "8", "9", "$DIMLWD", "70", "50", "9",
              "$CELWEIGHT", "370", "25", "9", "$PDMODE", "70", "34", "9", "$DIMGAP", "40", "0.7", "9", "$DIMTAD",
              "70", "1"});
    base->m_env.m_dwFlag |= 0x70;
    ASSERT_EQ(read(f), 1);
    const CZlDef* def = base->thisDef();
    EXPECT_DOUBLE_EQ(def->m_dimTx.m_dVal[0], 2.0);
    EXPECT_DOUBLE_EQ(def->m_dimTx.m_dVal[1], 1.26);
    EXPECT_DOUBLE_EQ(def->m_dimTx.m_dVal[2], 0.34);
    EXPECT_DOUBLE_EQ(def->m_text.m_dVal[0], 4.0);
    EXPECT_DOUBLE_EQ(def->m_text.m_dVal[1], 4.0);
    EXPECT_DOUBLE_EQ(def->m_text.m_dVal[3], 0.68);
    EXPECT_EQ(def->m_dim.m_mcColor.m_wIndex, 2);
    EXPECT_EQ(def->m_dimTx.m_mcColor.m_wIndex, 256); // 1000 is no colour: BYLAYER
    EXPECT_EQ(def->m_mcColor.m_wIndex, 3);
    EXPECT_EQ(def->ckIsDefZeroDisp(), 0);
    EXPECT_EQ(def->m_dim.m_byPen, 11 % 8 + 1); // weight 50 is the 12th standard weight
    EXPECT_EQ(def->m_byPen, 7 % 8 + 1);        // weight 25 the 8th
    EXPECT_EQ(def->m_dimTx.m_byPen, def->m_byPen);
    EXPECT_EQ(cnv->m_nPdMode, 2);
    EXPECT_DOUBLE_EQ(base->m_env.m_dDimTxtOff, 0.7);
    EXPECT_EQ(base->m_env.m_dwFlag & 0x70, 0u);
}

TEST_F(ImportHeader, LineTypeNames) {
    const struct {
        const char* name;
        int type;
    } rows[] = {{"XREF1$0$CENTER2", 7}, {"A$B", 1}, {"ByLayer", 1}, {"BYLAYER", 256}, {"BYBLOCK", 0},
                {"X$1$Y$22$hidden", 2}, {"$0$DASHED", 6}, {"CONTINUOUS", 1}, {"NOSUCH", 1}};
    for (const auto& r : rows) EXPECT_EQ(cnv->_coGetDxfInLineType(QString::fromUtf8(r.name)), r.type) << r.name;
}

TEST_F(ImportHeader, LayersTakeNamesStatesAndColours) {
    DxfFile f;
    f.header({"9", "$CLAYER", "8", "walls"});
    f.layer("frozen", 1, "CONTINUOUS", 1).layer("WALLS", 3).layer("locked", 5, "CONTINUOUS", 4);
    f.layer("off", -5).layer("bad", 1000, "HIDDEN").layer("DEFPOINTS", 2);
    f.entity(lineOn("off")).entity(lineOn("bad")).entity(lineOn("nolayer")).entity(lineOn("DEFPOINTS"));
    cnv->m_prms.m_in.m_nInConstructCnv = 0;
    for (int c : {1000, -5, 257}) f.entity(lineOn("WALLS", {{62, double(c)}}));
    ASSERT_EQ(read(f), 1);
    CZlPicInfo* pic = base->ckGetCZlPicInfo();
    EXPECT_EQ(QString::fromUtf16(pic->ckGetLayer(2)->m_szName), QStringLiteral("frozen"));
    EXPECT_TRUE(pic->ckGetLayer(2)->m_byStatus & CZlLayer::ST_HIDDEN);
    EXPECT_EQ(pic->ckGetCurLayer(), 3); // "$CLAYER" ignores case
    EXPECT_TRUE(pic->ckGetLayer(4)->isBackShow());
    EXPECT_TRUE(pic->ckGetLayer(5)->m_byStatus & CZlLayer::ST_HIDDEN);
    EXPECT_EQ(pic->ckGetLayer(5)->m_dwColor, 5u);
    EXPECT_EQ(pic->ckGetLayer(6)->m_dwColor, 1u); // colour 1000 reads as 7
    ASSERT_EQ(count(), 7);
    EXPECT_EQ(ent(0)->m_wLayer, 5);
    EXPECT_EQ(ent(0)->m_mcColor1.m_wIndex, 5);
    EXPECT_EQ(ent(1)->m_mcColor1.m_wIndex, 1);
    EXPECT_EQ(ent(1)->m_byLType, 2);
    EXPECT_EQ(ent(2)->m_wLayer, 1); // unknown layer
    EXPECT_EQ(ent(2)->m_mcColor1.m_wIndex, 1);
    EXPECT_EQ(ent(3)->m_wFlag & _CZlEntAttr::CLINE, _CZlEntAttr::CLINE);
    EXPECT_EQ(ent(2)->m_wFlag & _CZlEntAttr::CLINE, 0);
    for (int i = 4; i < 7; ++i) EXPECT_EQ(ent(i)->m_mcColor1.m_wIndex, 3) << "colour outside 0-256 is BYLAYER";
}

TEST_F(ImportHeader, ConstructionLayerIsNeverCurrent) {
    DxfFile f;
    f.header({"9", "$CLAYER", "8", "construction_line"}).layer("CONSTRUCTION_LINE");
    f.entity(lineOn("Construction_Line"));
    cnv->m_prms.m_in.m_nInConstructCnv = 1;
    ASSERT_EQ(read(f), 1);
    EXPECT_EQ(base->ckGetCZlPicInfo()->ckGetCurLayer(), 1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(ent(0)->m_wFlag & _CZlEntAttr::CLINE, _CZlEntAttr::CLINE);
    // Without a construction layer any layer may be current.
    fresh();
    cnv->m_prms.m_in.m_nInConstructCnv = 2;
    ASSERT_EQ(read(DxfFile().header({"9", "$CLAYER", "8", "DEFPOINTS"}).layer("DEFPOINTS")), 1);
    EXPECT_EQ(base->ckGetCZlPicInfo()->ckGetCurLayer(), 2);
}

TEST_F(ImportHeader, WithoutLayerNamesOnlyOffLayersAreHidden) {
    DxfFile f;
    f.layer("frozen", 1, "CONTINUOUS", 1).layer("off", -2);
    ASSERT_EQ(read(f, 1, 1, 0), 1);
    CZlPicInfo* pic = base->ckGetCZlPicInfo();
    EXPECT_FALSE(pic->ckGetLayer(2)->m_byStatus & CZlLayer::ST_HIDDEN);
    EXPECT_TRUE(pic->ckGetLayer(3)->m_byStatus & CZlLayer::ST_HIDDEN);
    EXPECT_EQ(pic->ckGetLayer(2)->m_szName[0], u'\0');
}

TEST_F(ImportHeader, PenModes) {
    struct Row {
        int mode;
        QStringList line;
        int index, pen;
    };
    const Row rows[] = {
        {0, lineOn("0", {{62, 1}}), 2, 1},
        {0, lineOn("0", {{62, 7}}), 1, 7},
        {0, lineOn("0", {{62, 30}}), 30, 8},
        {0, lineOn("red"), 2, 1},             // BYLAYER on a red layer
        {1, lineOn("0", {{62, 30}}), 30, 4},  // the colour's own pen
        {1, lineOn("red"), 2, 1 % 8 + 1},     // BYLAYER looks up the layer's colour 1
        {2, lineOn("w50"), 1, 11 % 8 + 1},    // no weight: the layer's 50
        {2, lineOn("w50", {{370, 13}}), 1, 3 % 8 + 1},
        {2, lineOn("w50", {{370, 14}}), 1, 24 % 8 + 1}, // not a standard weight
        {2, lineOn("w50", {{370, -1}}), 1, 24 % 8 + 1}, // BYLAYER takes the reference's -3
    };
    for (const Row& r : rows) {
        fresh();
        cnv->m_prms.m_in.m_nInPenMode = r.mode;
        for (int i = 0; i < 256; ++i) cnv->m_prms.m_in.m_byInColorPen[i] = uint8_t(i == 30 ? 4 : i % 8 + 1);
        for (int i = 0; i < 25; ++i) cnv->m_prms.m_in.m_byInLnwPen[i] = uint8_t(i % 8 + 1);
        ASSERT_EQ(read(DxfFile().layer("red", 1).layer("w50", 7, "CONTINUOUS", 0, 50).entity(r.line)), 1);
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(ent(0)->m_mcColor1.m_wIndex, r.index) << r.mode << " " << r.line.join(u' ').toStdString();
        EXPECT_EQ(ent(0)->m_byPen1, r.pen) << r.mode << " " << r.line.join(u' ').toStdString();
        EXPECT_EQ(ent(0)->m_byPen2, r.pen);
    }
}

TEST_F(ImportHeader, FontKinds) {
    ASSERT_EQ(cnv->_coCDxfReadFontCnvData(), 1);
    int n = -1;
    EXPECT_EQ(cnv->_coCDxfGetFontNumber(QStringLiteral("romans.SHX"), &n), 2);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cnv->_coCDxfGetFontNumber(QStringLiteral("TXT"), &n), 1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cnv->_coCDxfGetFontNumber(QStringLiteral("unknown"), &n), 1);
    EXPECT_EQ(n, 0);
    const int gothic = std::max(0, base->ckFindFont(QString::fromUtf16(u"ＭＳ ゴシック")));
    EXPECT_EQ(cnv->_coCDxfGetFontNumber(QStringLiteral("msgothic.ttf"), &n), 1);
    EXPECT_EQ(n, gothic);
    EXPECT_EQ(cnv->_coCDxfGetFontNumber(QStringLiteral("NoSuchFace.ttf"), &n), 1);
    EXPECT_EQ(n, gothic); // a face the drawing lacks falls back to the gothic face
}

TEST_F(ImportHeader, MissingHeaderTextStyleFailsTheRead) {
    EXPECT_EQ(read(DxfFile().header({"9", "$TEXTSTYLE", "7", "NOSUCH"})), 0);
    fresh();
    DxfFile f;
    f.header({"9", "$TEXTSTYLE", "7", "Narrow", "9", "$TEXTSIZE", "40", "2"});
    f.raw({"0", "TABLE", "2", "STYLE", "0", "STYLE", "2", "Narrow", "70", "4", "40", "0", "41", "0.5", "50", "15",
           "3", "romans.shx", "0", "ENDTAB"});
    f.header({"9", "$DIMTXSTY", "7", "Gothic"});
    f.raw({"0", "TABLE", "2", "STYLE", "0", "STYLE", "2", "Gothic", "70", "0", "3", "msgothic.ttf", "0", "ENDTAB"});
    base->thisDef()->m_dimTx.m_dwV = 77;
    ASSERT_EQ(read(f), 1);
    int gothic = -1;
    cnv->_coCDxfGetFontNumber(QStringLiteral("msgothic.ttf"), &gothic);
    EXPECT_EQ(base->thisDef()->m_dimTx.m_dwV, DWORD(gothic)); // a TrueType style sets the font
    EXPECT_DOUBLE_EQ(base->thisDef()->m_text.m_dVal[1], 1.0);
    EXPECT_NEAR(base->thisDef()->m_text.m_dVal[4], (15.0 - 90.0) * std::numbers::pi / 180.0, 1e-12);
}

TEST_F(ImportHeader, EscapedLayerNamesAreFoundAndDecodedForEachDrawing) {
    // Layer names with characters code page 932 lacks, kept escaped: each layer is found by
    // its decoded name. The file is read twice with the names swapped: the names of one
    // file must not stand for the other's texts.
    const struct {
        int colors[2]; // of the layers "\U+00E9" and "\U+00E8"
        bool swapped;  // "\U+00E8" is listed first
    } reads[] = {{{1, 3}, false}, {{5, 6}, true}};
    for (const auto& r : reads) {
        fresh();
        DxfFile f;
        const char* names[2] = {"\\U+00E9", "\\U+00E8"};
        const int first = r.swapped ? 1 : 0;
        f.layer(names[first], r.colors[first]).layer(names[1 - first], r.colors[1 - first]);
        // The lower-case escape is the same name once decoded.
        for (const char* layer : {"\\U+00E8", "\\U+00E9", "\\u+00e9", "\\U+00EA"}) f.entity(lineOn(layer));
        ASSERT_EQ(read(f), 1);
        ASSERT_EQ(count(), 4);
        const int pos[2] = {r.swapped ? 3 : 2, r.swapped ? 2 : 3}; // drawing layers of é and è
        EXPECT_EQ(ent(0)->m_wLayer, pos[1]);
        EXPECT_EQ(ent(0)->m_mcColor1.m_wIndex, kDxfColorToIndex(r.colors[1]));
        for (int i : {1, 2}) {
            EXPECT_EQ(ent(i)->m_wLayer, pos[0]) << i;
            EXPECT_EQ(ent(i)->m_mcColor1.m_wIndex, kDxfColorToIndex(r.colors[0])) << i;
        }
        EXPECT_EQ(ent(3)->m_wLayer, 1); // no such layer
        EXPECT_EQ(QString::fromUtf16(base->ckGetCZlPicInfo()->ckGetLayer(pos[0])->m_szName), QString::fromUtf16(u"é"));
    }
}

TEST_F(ImportHeader, LayerNamesEscapingCharactersOfCodePage932AreFound) {
    // A file written in another code page escapes characters code page 932 has as well: the
    // entities still find their layer, whether they name it escaped or not.
    DxfFile f;
    f.layer("A\\U+3042\\U+00E9", 3).layer("B", 5);
    for (const char* layer : {"A\\U+3042\\U+00E9", "A\\u+3042\\U+00e9", "B"}) f.entity(lineOn(layer));
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(count(), 3);
    for (int i : {0, 1}) {
        EXPECT_EQ(ent(i)->m_mcColor1.m_wIndex, kDxfColorToIndex(3)) << i;
        EXPECT_EQ(QString::fromUtf16(base->ckGetCZlPicInfo()->ckGetLayer(ent(i)->m_wLayer)->m_szName), QString::fromUtf16(u"Aあé")) << i;
    }
    EXPECT_EQ(ent(2)->m_mcColor1.m_wIndex, kDxfColorToIndex(5));
    EXPECT_NE(ent(0)->m_wLayer, ent(2)->m_wLayer);
}

TEST_F(ImportHeader, LayerNamesMatchWhateverTheirLetterCase) {
    DxfFile f;
    f.layer("WALLS", 3).layer("Doors", 5).layer("doors", 6); // the second "doors" is the same name
    for (const char* layer : {"walls", "Walls", "WALLS", "DOORS", "doors"}) f.entity(lineOn(layer));
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(count(), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ent(i)->m_wLayer, 2) << i;
        EXPECT_EQ(ent(i)->m_mcColor1.m_wIndex, kDxfColorToIndex(3)) << i;
    }
    for (int i = 3; i < 5; ++i) {
        EXPECT_EQ(ent(i)->m_wLayer, 3) << i; // the first of the names, as the engine's tables
        EXPECT_EQ(ent(i)->m_mcColor1.m_wIndex, kDxfColorToIndex(5)) << i;
    }
}

// Layer names stored as raw characters of the file's code page mixed with "\U+" escapes: the
// layer is read by its place in the table, and entities naming it either way find it.
TEST_F(ImportHeader, LayerNamesMixingRawCharactersAndEscapesAreRead) {
    struct Row {
        const char* codePage;
        const char* stored;   // as written in the layer table (UTF-8 here; "°" becomes 0xB0 in 1252)
        const char* other;    // another spelling an entity may use
        const char16_t* name; // decoded
    };
    const Row rows[] = {
        {"ANSI_932", "外\\U+5F62", "外形", u"外形"},
        {"ANSI_1252", "45°\\U+03B1", "45°\\U+03b1", u"45°α"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.codePage);
        fresh();
        DxfFile f;
        f.header({"9", "$DWGCODEPAGE", "3", r.codePage});
        f.layer("A", 1).layer(r.stored, 3);
        f.entity(lineOn(r.stored)).entity(lineOn(r.other)).entity(lineOn("A"));
        QByteArray bytes = f.bytes();
        // Code page 1252 keeps "°" as its one byte.
        if (QByteArray(r.codePage) == "ANSI_1252") bytes.replace(plat::fromUnicode(QStringLiteral("°")), "\xB0");
        ASSERT_EQ(read(bytes), 1);
        ASSERT_EQ(count(), 3);
        for (int i : {0, 1}) {
            EXPECT_EQ(ent(i)->m_wLayer, 3) << i;
            EXPECT_EQ(ent(i)->m_mcColor1.m_wIndex, kDxfColorToIndex(3)) << i;
        }
        EXPECT_EQ(ent(2)->m_wLayer, 2);
        EXPECT_EQ(QString::fromUtf16(base->ckGetCZlPicInfo()->ckGetLayer(3)->m_szName), QString::fromUtf16(r.name));
        // Found by its decoded name too.
        CDXFTabLayerMember_t layer;
        ASSERT_EQ(brReadDxfTableLayer(QString::fromUtf16(r.name), layer), 1);
        EXPECT_EQ(layer.m_nColor, 3);
    }
}

TEST_F(ImportHeader, CorpusLayerOfEscapesAndRawBytesKeepsItsEntities) {
    const QString corpus = tvtest::corpusDir();
    const QString file = corpus + QStringLiteral("/dxf/acad_r12_unicode_escapes.dxf");
    if (corpus.isEmpty() || !QFileInfo::exists(file)) GTEST_SKIP() << "no sample files ($TVAN_CORPUS)";
    ASSERT_EQ(cnv->coCDxfRead(file, 1, 1, 1), 1);
    CZlPicInfo* pic = base->ckGetCZlPicInfo();
    // The second layer: "ΛΑΓΕΡ" escaped, then three raw bytes of the file.
    const QString name = QString::fromUtf16(pic->ckGetLayer(2)->m_szName);
    EXPECT_TRUE(name.startsWith(QString::fromUtf16(u"ΛΑΓΕΡ"))) << name.toStdString();
    ASSERT_GT(count(), 0);
    for (int i = 0; i < count(); ++i) EXPECT_EQ(ent(i)->m_wLayer, 2) << i;
}

} // namespace
