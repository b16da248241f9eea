// DIMENSION records on reading: the dimension block form (its name, members, placement), the
// conversion switches, dropped undefined kinds, dimension styles missing from the file, and
// the colours, pens and terminal types of a dimension.
#include "db/core/ent_attr.h"
#include "db/core/line.h"
#include "db/dxf/records/dxf_records.h"
#include "db/special/block.h"
#include "tests/db/dxf_import_support.h"
#include "tests/support/ezdxf.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

using dxfimport::DxfFile;
using dxfimport::insertRec;
using dxfimport::rec;

QStringList lineRecDim(double x1, double y1, double x2, double y2, const char* layer = "0") {
    return rec("LINE", {{10, x1}, {20, y1}, {11, x2}, {21, y2}}, layer);
}

// A DIMENSION of the block with its type code and further numeric groups.
QStringList dimRec(const QString& block, int type, std::initializer_list<std::pair<int, double>> values,
                   const char* style = nullptr) {
    QStringList g{QStringLiteral("0"), QStringLiteral("DIMENSION"), QStringLiteral("8"), QStringLiteral("0"),
                  QStringLiteral("2"), block, QStringLiteral("70"), QString::number(type)};
    if (style) g << QStringLiteral("3") << QString::fromUtf8(style);
    for (const auto& [code, v] : values) g << QString::number(code) << QString::number(v, 'g', 17);
    return g;
}

class ImportDim : public dxfimport::ImportFixture {
protected:
    CZlBlock* blockAt(int i) { return CZlBlock::s_ckAsBlock(ent(i)); }
    // A file with one dimension block "*D1" (two lines) and the DIMENSION records given.
    DxfFile withDimBlock() {
        DxfFile f;
        QStringList members = lineRecDim(0, 0, 10, 0);
        members << lineRecDim(0, 0, 0, 5);
        f.block(QStringLiteral("*D1"), 0, 0, members);
        return f;
    }
};

// Every kind becomes the dimension's block while its rebuild is not made: the name without
// the "*", the members as the block draws them, moved by the insertion point (12), with the
// text middle point (11) as base point; whatever the switches say.
TEST_F(ImportDim, DimensionsBecomeTheirBlocks) {
    for (int sw : {0, 1, 2}) {
        for (int type : {0, 1, 2, 3, 4, 5, 6, 33, 64, 70, 128, 160, 198}) {
            SCOPED_TRACE(std::to_string(sw) + "/" + std::to_string(type));
            fresh();
            cnv->m_prms.m_in.m_nInDimStyleSw = sw;
            DxfFile f = withDimBlock();
            f.entity(dimRec(QStringLiteral("*D1"), type, {{10, 0}, {20, 0}, {11, 5}, {21, 2}, {12, 1}, {22, 3}}));
            f.entity(lineRecDim(0, 9, 1, 9));
            ASSERT_EQ(read(f), 1);
            ASSERT_EQ(types(), (std::vector<int>{99, 1}));
            CZlBlock* b = blockAt(0);
            EXPECT_EQ(b->m_strName, QStringLiteral("D1"));
            EXPECT_TRUE(b->coIsBlkSymb());
            EXPECT_EQ(b->coGetBlkFrom(), _CTvBlock::IndexFromOf(27));
            EXPECT_DOUBLE_EQ(b->m_vtIns.x, 5);
            EXPECT_DOUBLE_EQ(b->m_vtIns.y, 2);
            ASSERT_EQ(b->thisGrp()->ckGetEntCn(), 2);
            auto* l = dynamic_cast<CZlLine*>(b->thisGrp()->ckGetEntAt(0));
            ASSERT_TRUE(l);
            EXPECT_DOUBLE_EQ(l->vt[0].x, 1);
            EXPECT_DOUBLE_EQ(l->vt[0].y, 3);
            EXPECT_DOUBLE_EQ(l->vt[1].x, 11);
        }
    }
    EXPECT_TRUE(m_boxes.requests().empty());
}

// An undefined kind under "SKIP" is dropped, unless the switches are held at their rebuild
// value ("OFF"); the switches read as before after every dimension.
TEST_F(ImportDim, SwitchesSkipAndAreRestored) {
    struct Case {
        int styleSw, notDef, type;
        bool kept;
    };
    const Case cases[] = {
        {2, 5, 64, false}, {2, 5, 7, false}, {1, 5, 64, true}, {0, 5, 64, true}, {2, 5, 0, true}, {2, 4, 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.styleSw) + "/" + std::to_string(c.notDef) + "/" + std::to_string(c.type));
        fresh();
        _CZlDxfInPrmStrs& in = cnv->m_prms.m_in;
        in.m_nInDimStyleSw = c.styleSw;
        in.m_nInNotDefCnv = c.notDef;
        in.m_nInRadiusCnv = 1; // "SYMB"
        DxfFile f = withDimBlock();
        f.entity(dimRec(QStringLiteral("*D1"), c.type, {})).entity(dimRec(QStringLiteral("*D1"), 4, {}));
        ASSERT_EQ(read(f), 1);
        EXPECT_EQ(types(), c.kept ? (std::vector<int>{99, 99}) : (std::vector<int>{99}));
        EXPECT_EQ(in.m_nInNotDefCnv, c.notDef);
        EXPECT_EQ(in.m_nInRadiusCnv, 1);
        EXPECT_EQ(in.m_nInDimStyleSw, c.styleSw);
    }
}

// A dimension block read inside a block leaves the placement of that block's walk as it was;
// a dimension block that leads back into itself adds nothing more; an invisible or
// paper-space dimension adds nothing; a dimension whose block is missing is an empty block.
TEST_F(ImportDim, DimensionBlocksInsideBlocksAndBadBlocks) {
    DxfFile f = withDimBlock();
    QStringList inner = dimRec(QStringLiteral("*D1"), 0, {});
    inner << lineRecDim(5, 0, 6, 0);
    f.block(QStringLiteral("B"), 5, 0, inner);
    QStringList self = lineRecDim(0, 0, 1, 0);
    self << dimRec(QStringLiteral("*D9"), 0, {});
    f.block(QStringLiteral("*D9"), 0, 0, self);
    f.entity(insertRec(QStringLiteral("B"), {{10, 100}, {20, 0}}));
    f.entity(dimRec(QStringLiteral("*D9"), 1, {}));
    f.entity(dimRec(QStringLiteral("*D1"), 1, {{60, 1}})).entity(dimRec(QStringLiteral("*D1"), 1, {{67, 1}}));
    f.entity(dimRec(QStringLiteral("*NOPE"), 1, {}));
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(types(), (std::vector<int>{99, 99, 99}));
    // The line after the dimension keeps the block's base point as origin.
    CZlEntGrp* g = blockAt(0)->thisGrp();
    ASSERT_EQ(g->ckGetEntCn(), 2);
    auto* l = dynamic_cast<CZlLine*>(g->ckGetEntAt(1));
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ(l->vt[0].x, 100);
    // The self-referencing block holds its line and one empty-handed dimension block.
    CZlEntGrp* s = blockAt(1)->thisGrp();
    ASSERT_EQ(s->ckGetEntCn(), 2);
    EXPECT_EQ(CZlBlock::s_ckAsBlock(s->ckGetEntAt(1))->thisGrp()->ckGetEntCn(), 0);
    EXPECT_EQ(blockAt(2)->m_strName, QStringLiteral("NOPE"));
    EXPECT_EQ(blockAt(2)->thisGrp()->ckGetEntCn(), 0);
    EXPECT_TRUE(cnv->m_aInsertWalk.empty());
}

// A style missing from the file is filled from the header; the dimension's slots stay empty.
TEST_F(ImportDim, MissingStyleTakesTheHeader) {
    DxfFile f;
    f.header({"9", "$DIMASZ", "40", "2.5", "9", "$DIMEXO", "40", "0.625", "9", "$DIMDEC", "70", "2"});
    ASSERT_EQ(read(f), 1);
    CDXFTabDimStyleMember_t style;
    CDXFDimensionMember_t dim;
    ASSERT_EQ(cnv->_coCDxfReadTabDimStyle(QStringLiteral("NOSUCH"), style, &dim), 1);
    EXPECT_DOUBLE_EQ(style.m_dDIMASZ, 2.5);
    EXPECT_DOUBLE_EQ(style.m_dDIMEXO, 0.625);
    EXPECT_EQ(style.m_nDIMDEC, 2);
    EXPECT_EQ(style.m_nDIMLUNIT, 2);
    EXPECT_DOUBLE_EQ(style.m_dDIMLFAC, 1.0);
    for (const QString* s : {&style.m_strDIMBLK, &style.m_strDIMBLK1, &style.m_strDIMBLK2, &style.m_strDIMLDRBLK})
        EXPECT_EQ(*s, QStringLiteral("_OPEN30"));
    EXPECT_FALSE(dim.m_pArrowSize.has_value());
}

// Terminal types of block names: the table without regard to case, or under "OTHER" the four
// name lists compared exactly (the last name of a list included), else the complex-entity
// value.
TEST_F(ImportDim, TerminalTypesOfBlockNames) {
    ASSERT_EQ(read(DxfFile()), 1);
    _CZlDxfInPrmStrs& in = cnv->m_prms.m_in;
    in.m_nInDimStyleSw = 1;
    EXPECT_EQ(cnv->_coGetDxfInTrmType(QString()), 1);
    EXPECT_EQ(cnv->_coGetDxfInTrmType(QStringLiteral("_archtick")), 2);
    EXPECT_EQ(cnv->_coGetDxfInTrmType(QStringLiteral("_NONE")), 0);
    EXPECT_EQ(cnv->_coGetDxfInTrmType(QStringLiteral("_DotBlank")), 3);
    EXPECT_EQ(cnv->_coGetDxfInTrmType(QStringLiteral("MYARROW")), 1);
    in.m_nInDimStyleSw = 2;
    in.m_strInTmNotNames = QStringLiteral("N1");
    in.m_strInTmArrowNames = QStringLiteral("A1,A2,ArrowLast");
    in.m_strInTmSlashNames = QStringLiteral("S1");
    in.m_strInTmDotNames = QStringLiteral("D1,D2");
    struct Row {
        const char* name;
        int complex;
        int type;
    };
    const Row rows[] = {
        {"N1", 0, 0},        {"A1", 1, 1},      {"A2", 1, 1},      {"ArrowLast", 1, 1}, {"S1", 0, 2},
        {"D2", 0, 3},        {"arrowlast", 0, 1}, {"arrowlast", 1, 3}, {"arrowlast", 2, 2}, {"arrowlast", 3, 0},
        {"_ARCHTICK", 1, 3},
    };
    for (const Row& r : rows) {
        in.m_nInTmComplexEnt = r.complex;
        EXPECT_EQ(cnv->_coGetDxfInTrmType(QString::fromLatin1(r.name)), r.type) << r.name << " " << r.complex;
    }
}

// Colours and pens of a dimension: DIMCLRD for the lines, DIMCLRT for the text, the three pen
// modes; a DIMLWD of -1 leaves both pens at the default in the line-weight mode.
TEST_F(ImportDim, DimensionColoursAndPens) {
    DxfFile f;
    f.layer("DIM", 3, "CONTINUOUS", 0, 50);
    ASSERT_EQ(read(f), 1);
    _CZlDxfInPrmStrs& in = cnv->m_prms.m_in;
    const auto attrOf = [&](const CDXFDimensionMember_t& r) {
        _CZlEntAttr a;
        cnv->_coCDxfCnvAttrDxf2Tvane(a, r);
        EXPECT_EQ(cnv->_coSetDxfDimnEntiAttribute(a, r), 1);
        return a;
    };
    CDXFDimensionMember_t r;
    r.m_strLayer = QStringLiteral("DIM");
    r.m_nColor = 1;
    in.m_nInPenMode = 0;
    _CZlEntAttr a = attrOf(r);
    EXPECT_EQ(a.m_mcColor1.Index(0), a.m_mcColor2.Index(0));
    r.m_pColorDim = 256;
    r.m_pColorText = 5;
    a = attrOf(r);
    EXPECT_EQ(a.m_mcColor1.Index(0), 3); // the layer's
    EXPECT_EQ(a.m_mcColor2.Index(0), std::abs(kDxfColorToIndex(5)));
    r.m_pColorDim = -2;
    r.m_pColorText = 0; // the reference's colour; 7 at the top
    a = attrOf(r);
    EXPECT_EQ(a.m_mcColor1.Index(0), std::abs(kDxfColorToIndex(2)));
    EXPECT_EQ(a.m_mcColor2.Index(0), std::abs(kDxfColorToIndex(7)));
    r.m_pColorDim = 0; // no change
    a = attrOf(r);
    EXPECT_EQ(a.m_mcColor1.Index(0), std::abs(kDxfColorToIndex(1)));

    in.m_nInPenMode = 2;
    in.m_nInLnwToPenDefault = 2;
    for (uint8_t& p : in.m_byInLnwPen) p = 3;
    in.m_byInLnwPen[7] = 5;  // 0.25 mm
    in.m_byInLnwPen[11] = 6; // 0.50 mm
    r.m_nLineWeight = 25;
    r.m_pLineWeight = -1;
    a = attrOf(r);
    EXPECT_EQ(a.m_byPen1, 3);
    EXPECT_EQ(a.m_byPen2, 3);
    r.m_pLineWeight = 50;
    a = attrOf(r);
    EXPECT_EQ(a.m_byPen1, 6);
    EXPECT_EQ(a.m_byPen2, 5);
    r.m_pLineWeight = -2; // the layer's 0.50
    r.m_nLineWeight = -2;
    a = attrOf(r);
    EXPECT_EQ(a.m_byPen1, 6);
    EXPECT_EQ(a.m_byPen2, 6);

    in.m_nInPenMode = 1;
    for (uint8_t& p : in.m_byInColorPen) p = 1;
    in.m_byInColorPen[kDxfIndexToColor(3)] = 4;
    r.m_pColorDim = 256;
    r.m_pColorText.reset();
    r.m_nColor = 1;
    a = attrOf(r);
    EXPECT_EQ(a.m_byPen1, 4);
    EXPECT_EQ(a.m_byPen2, 1);
}

} // namespace

namespace {

// Dimensions rendered by an independent writer (ezdxf, when the machine has it): rotated,
// aligned, oblique, angular by two lines and by three points, radius, diameter, ordinate X
// and Y each arrive as the block the writer drew, named without the "*", with every record
// of that block and its value text.
const char* kDimWriter = R"PY(
import sys, json, ezdxf
doc = ezdxf.new('R2010', setup=True)
msp = doc.modelspace()
dims = [msp.add_linear_dim(base=(3, 2), p1=(0, 0), p2=(3, 0), angle=0),
        msp.add_linear_dim(base=(3, 2), p1=(0, 0), p2=(3, 4), angle=30),
        msp.add_aligned_dim(p1=(0, 0), p2=(3, 4), distance=1)]
d = msp.add_linear_dim(base=(3, 2), p1=(0, 0), p2=(3, 0))
d.dimension.dxf.oblique_angle = 60
dims += [d,
         msp.add_angular_dim_2l(base=(5, 5), line1=((0, 0), (10, 0)), line2=((0, 0), (10, 10))),
         msp.add_angular_dim_3p(base=(5, 5), center=(0, 0), p1=(10, 0), p2=(0, 10)),
         msp.add_radius_dim(center=(0, 0), radius=3, angle=45),
         msp.add_diameter_dim(center=(0, 0), radius=3, angle=45),
         msp.add_ordinate_x_dim(feature_location=(3, 4), offset=(1, 2), origin=(0, 0)),
         msp.add_ordinate_y_dim(feature_location=(3, 4), offset=(1, 2), origin=(0, 0))]
out = []
for d in dims:
    d.render()
    b = doc.blocks.get(d.dimension.dxf.geometry)
    out.append({'block': b.name, 'count': len(b),
                'texts': [x.plain_text() for x in b if x.dxftype() in ('TEXT', 'MTEXT')]})
doc.saveas(sys.argv[1])
print(json.dumps(out))
)PY";

class ImportDimEzdxf : public dxfimport::ImportFixture {};

TEST_F(ImportDimEzdxf, RenderedDimensionsArriveAsTheirBlocks) {
    if (tvtest::ezdxfPython().isEmpty()) GTEST_SKIP() << "python3 ezdxf not available";
    const QString path = m_home.path() + QStringLiteral("/dims.dxf");
    QByteArray json;
    QString error;
    ASSERT_TRUE(tvtest::ezdxfScriptOutput(QString::fromUtf8(kDimWriter), {path}, &json, &error)) << error.toStdString();
    const QJsonArray want = QJsonDocument::fromJson(json).array();
    ASSERT_EQ(want.size(), 10);
    // "ON": no dimension is rebuilt (the rebuilds are checked by the dimension rebuild tests).
    for (int sw : {0}) {
        SCOPED_TRACE(sw);
        fresh();
        cnv->m_prms.m_in.m_nInDimStyleSw = sw;
        ASSERT_EQ(cnv->coCDxfRead(path, 1, 1, 1), 1);
        ASSERT_EQ(count(), int(want.size()));
        for (int i = 0; i < count(); ++i) {
            const QJsonObject w = want[i].toObject();
            SCOPED_TRACE(w.value(QStringLiteral("block")).toString().toStdString());
            CZlBlock* b = CZlBlock::s_ckAsBlock(ent(i));
            ASSERT_TRUE(b);
            EXPECT_EQ(QStringLiteral("*") + b->m_strName, w.value(QStringLiteral("block")).toString());
            CZlEntGrp* g = b->thisGrp();
            EXPECT_EQ(g->ckGetEntCn(), w.value(QStringLiteral("count")).toInt());
            QStringList ours;
            for (int k = 0; k < g->ckGetEntCn(); ++k)
                if (const QString* s = g->ckGetEntAt(k)->cvGetStr(); s && !CZlBlock::s_ckAsBlock(g->ckGetEntAt(k)))
                    ours << *s;
            for (const QJsonValue& t : w.value(QStringLiteral("texts")).toArray()) {
                const QString digits = QString(t.toString()).remove(QRegularExpression(QStringLiteral("[^0-9.]")));
                bool found = false;
                for (const QString& s : ours) found = found || QString(s).remove(QRegularExpression(QStringLiteral("[^0-9.]"))) == digits;
                EXPECT_TRUE(found) << t.toString().toStdString() << " among " << ours.join(u'|').toStdString();
            }
        }
    }
}

} // namespace
