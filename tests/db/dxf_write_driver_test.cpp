// The writing driver on a drawing: whole writes in every version, the header, layer, style and
// line-type tables, the look-ups of the record writers, Julian dates and the PDF settings.
#include "tests/db/dxf_write_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/draw/kdc.h"
#include "db/draw/ltype.h"
#include "db/draw/mcolor.h"
#include "db/dxf/read/cnv_dxf.h"
#include "db/text/font.h"
#include "platform/ini.h"

#include <QDate>
#include <QFileInfo>

#include <cmath>
#include <memory>

using namespace dxfwrite;

namespace {

class DxfWriteDriver : public DrawingWriteFixture {
protected:
    CZlPicInfo* pic() { return base->ckGetCZlPicInfo(); }
    QStringList layerNames() {
        QStringList names;
        for (size_t i = 0; i < morrit::engGetTableCount(1, morrit::kTabLayer); ++i)
            names << brGetText(1, morrit::engGetItemText(morrit::engGetTableRecordAt(1, morrit::kTabLayer, i), 2));
        return names;
    }
};

TEST_F(DxfWriteDriver, AnEmptyDrawingInEveryVersion) {
    struct Row {
        int type;
        const char* acadver;
        bool r2000;
    };
    const Row rows[] = {{0, "AC1006", false}, {1, "AC1009", false}, {2, "AC1012", false}, {3, "AC1015", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.acadver);
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = row.type;
        const QString file = path(QStringLiteral("empty%1.dxf").arg(row.type));
        ASSERT_EQ(cnv->coCDxfWrite(file), 1);
        EXPECT_FALSE(morrit::engWriting());
        ezdxfClean(file);
        ogrReads(file);
        ASSERT_TRUE(readBack(file));
        const auto version = morrit::engGetHeaderVar(1, "$ACADVER", 1);
        ASSERT_TRUE(version);
        EXPECT_EQ(brGetText(1, version->text), QString::fromLatin1(row.acadver));
        EXPECT_EQ(bool(morrit::engGetHeaderVar(1, "$EXTNAMES", 290)), row.r2000);
        EXPECT_EQ(bool(morrit::engGetHeaderVar(1, "$CELWEIGHT", 370)), row.r2000);
        EXPECT_EQ(bool(morrit::engGetHeaderVar(1, "$PSTYLEMODE", 290)), row.r2000);
        const auto page = morrit::engGetHeaderVar(1, "$DWGCODEPAGE", 3);
        ASSERT_TRUE(page);
        EXPECT_EQ(brGetText(1, page->text), QStringLiteral("ANSI_932"));
        // Files before AC1012 carry no handles.
        EXPECT_EQ(bool(morrit::engGetHeaderVar(1, "$HANDSEED", 5)), row.type >= 2);
        EXPECT_EQ(morrit::engGetItemInt(morrit::engFindTableRecord(1, morrit::kTabStyle, "STANDARD"), 70, -1), 0);
    }
}

TEST_F(DxfWriteDriver, ParameterFileAndFailedStagesDecideTheResult) {
    const QString pry = path(QStringLiteral("out.pry"));
    CZlDxfConvPrms prms;
    prms.ckSetDefault();
    ASSERT_EQ(prms.ckSaveParamFile(pry), 1);
    const QString file = path(QStringLiteral("out.dxf"));
    EXPECT_EQ(group()->ckWriteDXF(file, pry), 1);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(group()->ckWriteDXF(path(QStringLiteral("bad.dxf")), path(QStringLiteral("param.txt"))), 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("bad.dxf"))));
    // A hole is written: the previous file is replaced.
    const QByteArray empty = [&] {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    CZlEnt* hole = CZlEnt::ckCreate(7, group());
    ASSERT_TRUE(hole);
    group()->ckInsert(0, hole, 1);
    EXPECT_EQ(group()->ckWriteDXF(file, pry), 1);
    // A stage that fails (the entity loop, stopped by the user) ends the write: the old file
    // stays.
    const QByteArray before = [&] {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    _CKMVar::sm_bDxfInterrupt = 1;
    EXPECT_EQ(group()->ckWriteDXF(file, pry), 0);
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt.load(), 0);
    EXPECT_FALSE(morrit::engWriting());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    EXPECT_EQ(after, before);
    EXPECT_NE(after, empty);
    EXPECT_TRUE(m_boxes.requests().empty());
    // A DWG target is refused, and nothing is written.
    group()->_ckRemove(0, group()->ckGetEntCn(), 1);
    EXPECT_EQ(group()->ckWriteDXF(path(QStringLiteral("out.dwg")), pry), 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.dwg"))));
}

TEST_F(DxfWriteDriver, LayerNames) {
    struct Row {
        int version;
        std::vector<const char16_t*> names;
        QStringList expect;
    };
    const Row rows[] = {
        {3, {u"A", u"A", u"A"}, {"A", "A_0", "A_1"}},
        {3, {u"A/B", u"A_B", u"A?B"}, {"A_B", "A_B_0", "A_B_1"}},
        {3, {u"断面｜Ａ", u"x|y", u"ＡＢ－"}, {"断面_Ａ", "x_y", "ＡＢ_"}},
        {3, {u"a", u"A", u""}, {"a", "A_0", "3"}},
        {1, {u"A", u"B", u"C"}, {"1", "2", "3"}},
    };
    for (const Row& row : rows) {
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = row.version;
        cnv->m_prms.m_out.m_nOutLayerMode = 0;
        cnv->m_prms.m_out.m_nOutClineSw = 2;
        for (int l = 1; l <= 255; ++l) pic()->ckGetLayer(l)->m_szName[0] = 0;
        for (size_t i = 0; i < row.names.size(); ++i) {
            CZlLayer* layer = pic()->ckGetLayer(int(i) + 1);
            std::u16string_view n(row.names[i]);
            std::copy(n.begin(), n.end(), layer->m_szName);
            layer->m_szName[n.size()] = 0;
        }
        // The visible layers are written in this mode; only the first three are named.
        cnv->m_prms.m_out.m_nOutLayerMode = 1;
        tablesOnly();
        const QStringList names = layerNames();
        ASSERT_GE(names.size(), 3);
        EXPECT_EQ(names.mid(0, 3), row.expect);
        const auto clayer = morrit::engGetHeaderVar(1, "$CLAYER", 8);
        ASSERT_TRUE(clayer);
        EXPECT_EQ(brGetText(1, clayer->text), row.expect[0]);
        EXPECT_EQ(cnv->_coCDxfGetDxfLayer(2), row.expect[1]);
        brWriteDxfEnd();
    }
}

TEST_F(DxfWriteDriver, LayerStatesAndColours) {
    struct Row {
        BYTE status;
        int colorType;
        int color;
        int flags;
    };
    // Layer colour index 4 is DXF colour 2 under the layer colour type.
    const Row rows[] = {{0, 0, 7, 0},
                        {CZlLayer::ST_HIDDEN, 0, -7, 2},
                        {CZlLayer::ST_HIDDEN | CZlLayer::ST_BACK, 0, 7, 4},
                        {CZlLayer::ST_ONLY, 3, 2, 4},
                        {CZlLayer::ST_HIDDEN, 3, -2, 2}};
    for (const Row& row : rows) {
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = 3;
        cnv->m_prms.m_out.m_nOutColorType = row.colorType;
        cnv->m_prms.m_out.m_nOutClineSw = 0;
        pic()->ckSetCurLayer(5);
        CZlLayer* layer = pic()->ckGetLayer(5);
        layer->m_byStatus = row.status;
        layer->m_dwColor = 4;
        std::u16string_view n(u"L5");
        std::copy(n.begin(), n.end(), layer->m_szName);
        layer->m_szName[n.size()] = 0;
        tablesOnly();
        const morrit::Record r = morrit::engFindTableRecord(1, morrit::kTabLayer, "L5");
        ASSERT_TRUE(r);
        EXPECT_EQ(morrit::engGetItemInt(r, 62), row.color);
        EXPECT_EQ(morrit::engGetItemInt(r, 70), row.flags);
        // The construction-line layer names a line type the table has.
        const morrit::Record defpoints = morrit::engFindTableRecord(1, morrit::kTabLayer, "DEFPOINTS");
        ASSERT_TRUE(defpoints);
        EXPECT_TRUE(morrit::engFindTableRecord(1, morrit::kTabLtype, textOf(defpoints, 6).toStdString()));
        brWriteDxfEnd();
    }
}

// The line-type record of a name in the write database: description, total and elements.
struct LtypeSeen {
    bool found = false;
    QString desc;
    double total = 0.0;
    std::vector<double> elements;
    int count = 0; // records of that name
};
LtypeSeen ltypeOf(const char* name) {
    LtypeSeen s;
    for (size_t i = 0; i < morrit::engGetTableCount(1, morrit::kTabLtype); ++i) {
        const morrit::Record r = morrit::engGetTableRecordAt(1, morrit::kTabLtype, i);
        if (brGetText(1, morrit::engGetItemText(r, 2)) != QString::fromLatin1(name)) continue;
        ++s.count;
        s.found = true;
        s.desc = brGetText(1, morrit::engGetItemText(r, 3));
        s.total = morrit::engGetItemReal(r, 40);
        for (const morrit::Item& it : morrit::engGetItemList(r, 49)) s.elements.push_back(it.real);
    }
    return s;
}

TEST_F(DxfWriteDriver, StandardLineTypes) {
    cnv->m_prms.m_out.m_nOutLineKindSw = 0;
    cnv->m_prms.ckResetDxfOutLineType();
    tablesOnly();
    const LtypeSeen hidden = ltypeOf("HIDDEN");
    ASSERT_TRUE(hidden.found);
    EXPECT_EQ(hidden.total, 9.525);
    EXPECT_EQ(hidden.elements, (std::vector<double>{6.35, -3.175}));
    EXPECT_EQ(cnv->_coCDxfGetDxfLineType(2), QStringLiteral("HIDDEN"));
    EXPECT_EQ(ltypeOf("CONTINUOUS").desc, QStringLiteral("Solid line"));
    EXPECT_EQ(ltypeOf("DOTX2").desc, QStringLiteral("Dot (2x) .  .  .  .  .  .  .  .  .  .  .  .  . "));
    EXPECT_EQ(ltypeOf("DOTX2").elements, (std::vector<double>{0.0, -12.7}));
    EXPECT_TRUE(ltypeOf("BYBLOCK").found);
    EXPECT_TRUE(ltypeOf("BYLAYER").found);
    struct Lookup {
        uint8_t type;
        const char* name;
    };
    for (const Lookup& l : {Lookup{0, "BYBLOCK"}, {1, "CONTINUOUS"}, {16, "PHANTOMX2"}, {20, "CONTINUOUS"}})
        EXPECT_EQ(cnv->_coCDxfGetDxfLineType(l.type), QString::fromLatin1(l.name)) << int(l.type);
}

TEST_F(DxfWriteDriver, DrawingPatternsWithoutADeviceScale) {
    // A headless batch write: no device has scaled the patterns yet.
    CKDC::sm_ckLType.m_dDotPerMM = -1.0;
    cnv->m_prms.m_out.m_nOutLineKindSw = 3;
    cnv->m_prms.ckResetDxfOutLineType();
    tablesOnly();
    EXPECT_EQ(cnv->_coCDxfGetDxfLineType(2), QStringLiteral("M_HIDDEN"));
    const LtypeSeen m = ltypeOf("M_HIDDEN");
    ASSERT_TRUE(m.found);
    EXPECT_TRUE(m.desc.startsWith(QStringLiteral("M_Hidden")));
    EXPECT_GT(m.total, 0.0);
    double sum = 0.0;
    for (double e : m.elements) sum += std::fabs(e);
    EXPECT_NEAR(sum, m.total, 1e-9 * m.total);
    EXPECT_EQ(m.total, CKLType::sm_LTtables[2].pitch);
    EXPECT_EQ(ltypeOf("CONTINUOUS").desc, QStringLiteral("Solid line"));
}

TEST_F(DxfWriteDriver, UserLineTypesAreWrittenOnce) {
    cnv->m_prms.m_out.m_nOutLineKindSw = 2;
    for (int i = 0; i < 16; ++i) cnv->m_prms.m_out.m_strOutLineType[i] = QStringLiteral("CONTINUOUS");
    cnv->m_prms.m_out.m_strOutLineType[1] = QStringLiteral("MYLINE");
    cnv->m_prms.m_out.m_strOutLineType[2] = QStringLiteral("MYLINE");
    cnv->m_prms.m_out.m_strOutLineType[3] = QStringLiteral("HIDDEN");
    cnv->m_prms.m_out.m_strOutLineType[4] = QStringLiteral("HIDDEN");
    cnv->m_prms.m_out.m_strOutLineType[5] = QString(); // an empty slot is solid
    cnv->m_prms.m_out.m_nOutClineSw = 0;
    tablesOnly();
    EXPECT_EQ(cnv->_coCDxfGetDxfLineType(6), QStringLiteral("CONTINUOUS"));
    // No DIVIDE among these names: the construction-line layer is solid, never a dangling name.
    const morrit::Record defpoints = morrit::engFindTableRecord(1, morrit::kTabLayer, "DEFPOINTS");
    ASSERT_TRUE(defpoints);
    EXPECT_EQ(textOf(defpoints, 6), QStringLiteral("CONTINUOUS"));
    const LtypeSeen my = ltypeOf("MYLINE");
    EXPECT_EQ(my.count, 1);
    EXPECT_EQ(my.desc, QStringLiteral("MYLINE"));
    EXPECT_TRUE(my.elements.empty());
    EXPECT_EQ(my.total, 0.0);
    EXPECT_EQ(ltypeOf("HIDDEN").count, 1);
    EXPECT_EQ(ltypeOf("HIDDEN").total, 9.525);
    EXPECT_EQ(ltypeOf("CONTINUOUS").count, 1);
    EXPECT_EQ(cnv->_coCDxfGetDxfLineType(3), QStringLiteral("MYLINE"));
    const QString file = path(QStringLiteral("user.dxf"));
    EXPECT_EQ(brWriteDxfFile(file, style(), QString(), 0, 3), 1);
    ezdxfClean(file);
}

TEST_F(DxfWriteDriver, HeaderVariablesOfTheDrawing) {
    struct Row {
        int version;
        int angleBit;
    };
    for (const Row& row : {Row{1, 0}, Row{3, 1}}) {
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = row.version;
        base->ckGetCZlEnv()->kSetUnitAngle(row.angleBit);
        base->theZlFileAtt().m_iCreated = 1250315; // 2025-03-15
        base->theZlFileAtt().m_iUpdated = 0;
        tablesOnly();
        ASSERT_TRUE(cnv->_coCDxfFont2DXF());
        ASSERT_TRUE(cnv->_coCDxfOutModel_Paper_Block());
        ASSERT_TRUE(cnv->_coCDxfZlEnv2DXF());
        ASSERT_TRUE(cnv->_coCDxfZlDef2DXF());
        auto text = [](const char* n, int g) {
            const auto it = morrit::engGetHeaderVar(1, n, g);
            return it ? brGetText(1, it->text) : QString();
        };
        auto num = [](const char* n, int g) { return morrit::engItemInt(morrit::engGetHeaderVar(1, n, g), -99); };
        EXPECT_EQ(text("$ACADVER", 1), row.version == 1 ? QStringLiteral("AC1009") : QStringLiteral("AC1015"));
        EXPECT_EQ(num("$AUNITS", 70), row.angleBit);
        EXPECT_EQ(num("$AUPREC", 70), row.angleBit ? 3 : 0);
        EXPECT_EQ(num("$EXTNAMES", 290), row.version == 3 ? 1 : -99);
        EXPECT_EQ(num("$CELWEIGHT", 370), row.version == 3 ? -1 : -99);
        EXPECT_EQ(num("$PSTYLEMODE", 290), row.version == 3 ? 1 : -99);
        EXPECT_EQ(num("$PDMODE", 70), 65);
        EXPECT_EQ(text("$MENU", 1), QStringLiteral("ACAD"));
        EXPECT_NEAR(morrit::engItemReal(morrit::engGetHeaderVar(1, "$TDCREATE", 40), 0), 2460750.0, 1e-6);
        EXPECT_NEAR(morrit::engItemReal(morrit::engGetHeaderVar(1, "$TDUPDATE", 40), 0),
                    double(QDate::currentDate().toJulianDay()), 1.0);
        brWriteDxfEnd();
    }
}

TEST_F(DxfWriteDriver, LookupsOfTheRecordWriters) {
    _CZlDxfOutPrmStrs& out = cnv->m_prms.m_out;
    pic()->ckGetLayer(5)->m_dwColor = 4;
    struct ColorRow {
        int type;
        int index;
        int pen;
        int layer;
        int off;
        int expect;
    };
    const ColorRow colors[] = {{1, 1, 2, 0, 0, 3}, {1, 1, 0, 0, 0, 7},   {1, 1, 9, 0, 0, 7},  {3, 1, 1, 5, 0, 2},
                               {3, 3, 1, 5, 1, 3}, {0, 120, 1, 0, 0, 120}, {3, 120, 1, -1, 0, 120},
                               {0, 2, 1, 0, 0, 1}, {2, 1, 0, 0, 0, 7},   {2, 1, 4, 0, 0, 44}};
    out.m_nOutPenColor[3] = 44;
    for (const ColorRow& c : colors) {
        out.m_nOutColorType = c.type;
        EXPECT_EQ(cnv->_coCDxfGetDxfColor(MCOLOR(c.index), c.pen, c.layer, c.off), c.expect)
            << c.type << " " << c.index << " " << c.pen;
    }
    out.m_nOutLineWidthSw = 0;
    for (uint8_t pen : {0, 1, 8, 9}) EXPECT_EQ(cnv->_coCDxfGetDxfPenWeight(pen), -1);
    out.m_nOutLineWidthSw = 1;
    out.m_nOutLineWidth[0] = 35;
    EXPECT_EQ(cnv->_coCDxfGetDxfPenWeight(1), 35);
    EXPECT_EQ(cnv->_coCDxfGetDxfPenWeight(9), -3);
    EXPECT_EQ(cnv->_coCDxfGetDxfPenWeight(0), -3);
    EXPECT_EQ(cnv->_coCDxfGetDxfLayer(0), QStringLiteral("0"));
    EXPECT_EQ(cnv->_coCDxfGetDxfLayer(17), QStringLiteral("17"));
    EXPECT_EQ(cnv->_coCDxfGetDxfLayer(300), QString());
    EXPECT_EQ(cnv->_coCDxfGetDxfLayer(-1), QString());
}

// Julian day number of a civil date, counted independently of the code under test.
int64_t civilJulian(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 2440588;
}

TEST_F(DxfWriteDriver, JulianDatesOfEveryDay) {
    // Every day from 1910 to 2200 (the 1900-based year runs past 255).
    for (QDate d(1910, 1, 1); d <= QDate(2200, 12, 31); d = d.addDays(1)) {
        const int32_t v = (d.year() - 1900) * 10000 + d.month() * 100 + d.day();
        ASSERT_NEAR(kDateToDxfJulian(v), double(civilJulian(d.year(), d.month(), d.day())), 1e-6) << v;
    }
    struct Row {
        int32_t value;
        int64_t expect; // 0: today
    };
    const Row rows[] = {{810101, 2444606},          {50101, civilJulian(2005, 1, 1)}, {91231, civilJulian(2009, 12, 31)},
                        {1001231, civilJulian(2000, 12, 31)}, {0, 0}, {-5, 0}, {1251301, 0}, {1250100, 0}, {1250231, 0}};
    const QDate t = QDate::currentDate();
    for (const Row& r : rows) {
        const double want = r.expect ? double(r.expect) : double(civilJulian(t.year(), t.month(), t.day()));
        EXPECT_NEAR(kDateToDxfJulian(r.value), want, r.expect ? 1e-6 : 1.0) << r.value;
    }
}

TEST_F(DxfWriteDriver, PdfSettingsAndMode) {
    struct FlagRow {
        int library, pdf, expect;
    };
    for (const FlagRow& f : {FlagRow{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}) {
        _CKMVar::sm_bUseOpenDirectIF = f.library;
        g_bDxfWritePDF = f.pdf;
        EXPECT_EQ(kIsDxfPdfMode(), f.expect);
    }
    _CKMVar::sm_bUseOpenDirectIF = 0;
    g_bDxfWritePDF = 0;
    struct WidthRow {
        double mm;
        int weight;
    };
    for (const WidthRow& w : {WidthRow{0.13, 13}, {0.2, 20}, {0.3, 30}, {0.5, 50}, {0.7, 70}, {1.0, 100}, {1.4, 140},
                              {2.5, 211}, {0.14, 15}, {0.0, 0}, {-0.1, -3}, {2.11, 211}, {0.0500001, 5}})
        EXPECT_EQ(kDxfLineWeightOfWidth(w.mm), w.weight) << w.mm;

    const QString ini = style() + QStringLiteral("/PdfParam.ini");
    const QString sec = QStringLiteral("PDFCVPRM");
    ASSERT_TRUE(plat::iniWriteString(ini, sec, QStringLiteral("LWIDTH"), QStringLiteral("1")));
    ASSERT_TRUE(plat::iniWriteString(ini, sec, QStringLiteral("STROKE2POLY"), QStringLiteral("1")));
    ASSERT_TRUE(plat::iniWriteString(ini, sec, QStringLiteral("STROKE2TTF"), QStringLiteral("IPAGothic")));
    ASSERT_TRUE(plat::iniWriteString(ini, sec, QStringLiteral("FILLCOLOR"), QStringLiteral("12x")));
    const double pens[8] = {0.13, 0.2, 0.3, 0.5, 0.7, 1.0, 1.4, 2.5};
    std::copy(pens, pens + 8, base->ckGetCZlEnv()->m_dPlotPenWd);
    cnv->m_strPdfStrokeFace = QStringLiteral("kept");
    cnv->_coCDxfReadPdfParam();
    const int expect[8] = {13, 20, 30, 50, 70, 100, 140, 211};
    for (int p = 0; p < 8; ++p) EXPECT_EQ(cnv->m_prms.m_out.m_nOutLineWidth[p], expect[p]);
    EXPECT_EQ(cnv->m_prms.m_out.m_nOutLineWidthSw, 1);
    EXPECT_EQ(cnv->m_prms.m_out.m_nOutLineKindSw, 3);
    EXPECT_EQ(cnv->m_strPdfStrokeFace, QStringLiteral("kept"));
    EXPECT_EQ(cnv->m_nPdfStroke2Poly, 1);
    EXPECT_EQ(cnv->m_nPdfOutHideLayer, 1);
    EXPECT_EQ(cnv->m_nPdfFillColor, 12);
    EXPECT_EQ(cnv->m_nPdfHatchColor, 0);
    ASSERT_TRUE(plat::iniWriteString(ini, sec, QStringLiteral("STROKE2POLY"), QStringLiteral("0")));
    cnv->_coCDxfReadPdfParam();
    EXPECT_EQ(cnv->m_strPdfStrokeFace, QStringLiteral("IPAGothic"));

    // PDF output goes through the library, which this platform lacks: the write fails and
    // the engine is not touched.
    _CKMVar::sm_bUseOpenDirectIF = 1;
    g_bDxfWritePDF = 1;
    const QString file = path(QStringLiteral("out.pdf"));
    EXPECT_EQ(cnv->coCDxfWrite(file), 0);
    EXPECT_EQ(cnv->m_bOpenLibrary, 1);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(morrit::engWriting());
}

TEST_F(DxfWriteDriver, StyleNamesAndHandles) {
    cnv->m_prms.m_out.m_nOutDataType = 3;
    base->ckGetCZlEnv()->kSetEnvAntDosCv(1); // full-width dimension digits: widths as given
    tablesOnly();
    ASSERT_TRUE(cnv->_coCDxfFont2DXF());
    ASSERT_TRUE(cnv->_coCDxfZlDefDim2TxtStyle());
    _CZlFont font;
    font.m_iFont = 0; // the default stroke font
    const ZlDefDimTx* tx = base->thisDef()->ckGetDefDimTx();
    font.m_dHeight = tx->m_dVal[0];
    font.m_dWidth = tx->m_dVal[1];
    EXPECT_EQ(cnv->_coCDxfGetTextStyleName(&font, 1), QStringLiteral("DIMSTANDARD"));
    font.m_dHeight = 7.0;
    font.m_dWidth = 3.5;
    EXPECT_EQ(cnv->_coCDxfGetTextStyleName(&font, 1), QStringLiteral("DIMSTANDARD1"));
    EXPECT_EQ(cnv->_coCDxfGetTextStyleName(&font, 2), QStringLiteral("DIMSTANDARD1"));
    font.m_dHeight = 9.0;
    EXPECT_EQ(cnv->_coCDxfGetTextStyleName(&font, 1), QStringLiteral("DIMSTANDARD2"));
    const morrit::Record r = morrit::engFindTableRecord(1, morrit::kTabStyle, "DIMSTANDARD1");
    ASSERT_TRUE(r);
    EXPECT_EQ(morrit::engGetItemReal(r, 40), 7.0);
    EXPECT_EQ(morrit::engGetItemReal(r, 41), 0.5);
    // Handles: each style's own, STANDARD for a name not written.
    const QString standard = cnv->_coCDxfGetTextStyleHndl(QString());
    EXPECT_FALSE(standard.isEmpty());
    EXPECT_EQ(cnv->_coCDxfGetTextStyleHndl(QStringLiteral("NOSUCH")), standard);
    EXPECT_NE(cnv->_coCDxfGetTextStyleHndl(QStringLiteral("DIMSTANDARD")), standard);
    EXPECT_NE(cnv->_coCDxfGetTextStyleHndl(QStringLiteral("DIMSTANDARD1")), standard);
    EXPECT_EQ(cnv->_coCDxfGetBlockHndl(QStringLiteral("NONE")), QString());
    // The handles are those the records carry in the file.
    const QString file = path(QStringLiteral("styles.dxf"));
    ASSERT_EQ(brWriteDxfFile(file, style(), QString(), 0, 3), 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QMap<QString, QString> handles;
    for (qsizetype i = 0; i + 7 < lines.size(); i += 2) {
        if (lines[i].trimmed() != "0" || lines[i + 1].trimmed() != "STYLE") continue;
        const QString h = QString::fromLatin1(lines[i + 3].trimmed());
        for (qsizetype k = i + 2; k + 1 < lines.size() && lines[k].trimmed() != "0"; k += 2)
            if (lines[k].trimmed() == "2") handles[QString::fromLatin1(lines[k + 1].trimmed())] = h;
    }
    EXPECT_EQ(handles.value(QStringLiteral("STANDARD")), standard);
    EXPECT_EQ(handles.value(QStringLiteral("DIMSTANDARD1")), cnv->_coCDxfGetTextStyleHndl(QStringLiteral("DIMSTANDARD1")));
}

// Dimension texts in half-width digits (the drawing's full-width switch off) halve their width
// factors: the default dimension style's and a Windows font's; with the switch on a Windows
// dimension font is twice as wide as a plain text's.
TEST_F(DxfWriteDriver, DimensionTextWidthsFollowTheFullWidthSwitch) {
    cnv->m_prms.m_out.m_nOutDataType = 3;
    tablesOnly();
    ASSERT_TRUE(cnv->_coCDxfZlDefDim2TxtStyle());
    const ZlDefDimTx* tx = base->thisDef()->ckGetDefDimTx();
    const morrit::Record def = morrit::engFindTableRecord(1, morrit::kTabStyle, "DIMSTANDARD");
    ASSERT_TRUE(def);
    EXPECT_DOUBLE_EQ(morrit::engGetItemReal(def, 41), tx->m_dVal[1] / tx->m_dVal[0] / 2);

    _CZlFont font;
    font.m_iFont = base->theZlFont().ckGetFontID(QStringLiteral("IPAGothic"), 1, CZlFont::KIND_TRUETYPE);
    ASSERT_NE(font.m_iFont, 0);
    font.m_dHeight = 3.5;
    font.m_dWidth = 3.5;
    struct Row {
        int fullWidth, kind;
        const char* name;
        double width;
    } rows[] = {{0, 1, "WinFont1", 0.8}, {0, 0, "WinFont1", 0.8}, {1, 1, "WinFont2", 1.6}, {1, 0, "WinFont1", 0.8}};
    for (const Row& r : rows) {
        base->ckGetCZlEnv()->kSetEnvAntDosCv(r.fullWidth);
        const QString name = cnv->_coCDxfGetTextStyleName(&font, uint8_t(r.kind));
        EXPECT_EQ(name, QString::fromLatin1(r.name)) << r.fullWidth << r.kind;
        const morrit::Record rec = morrit::engFindTableRecord(1, morrit::kTabStyle, r.name);
        ASSERT_TRUE(rec);
        EXPECT_DOUBLE_EQ(morrit::engGetItemReal(rec, 41), r.width) << r.name;
    }
}

} // namespace
