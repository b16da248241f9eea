// Whole DXF writes of drawings that hold what no DXF record stands for, and the weights of
// INSERT records: kinds without a record are left out and counted, never failing the write;
// a writer that fails names its kind; INSERT records carry no weight outside the format's.
#include "tests/db/dxf_write_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/dxf/write/write_pending.h"
#include "db/special/img_ent.h"
#include "db/special/ole_ent.h"
#include "db/special/paraml.h"
#include "db/special/sheet.h"
#include "db/special/symb.h"

#include <QFile>

using namespace dxfwrite;

namespace {

class DxfWriteLeftOut : public DrawingWriteFixture {
protected:
    void add(CZlEnt* e) {
        e->ckCalReg2D(nullptr, group());
        group()->ckInc(e, 1, 0, nullptr);
    }
    // The values of every group 370 of the file, as written.
    static std::vector<int> weightsOf(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QList<QByteArray> lines = f.readAll().split('\n');
        std::vector<int> out;
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
            if (lines[i].trimmed() == "370") out.push_back(lines[i + 1].trimmed().toInt());
        return out;
    }
};

TEST_F(DxfWriteLeftOut, KindsWithoutARecordAreLeftOutAndCounted) {
    add(new CZlLine(_CZlEntAttr(), {0, 0}, {10, 5}));
    add(new CZlSheet());
    add(new CZlSheet());
    add(new CZlParaml());
    add(new CZlOleEnt());
    add(new CZlImgEnt());
    add(new CZlLine(_CZlEntAttr(), {0, 5}, {10, 0}));
    for (int version : {1, 3}) {
        SCOPED_TRACE(version);
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = version;
        const QString file = path(QStringLiteral("leftout%1.dxf").arg(version));
        ASSERT_EQ(cnv->coCDxfWrite(file), 1);
        EXPECT_EQ(kDxfFailedKind(), 0);
        EXPECT_EQ(kDxfWriteOsError(), 0);
        const std::vector<std::pair<int, int>> want{{30, 2}, {44, 1}, {48, 1}, {55, 1}};
        EXPECT_EQ(kDxfLeftOutKinds(), want);
        ezdxfClean(file);
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        EXPECT_EQ(recordsOf(sp->modelSpace, "LINE").size(), 2u);
    }
    // The next write starts its account afresh.
    base = std::make_unique<CZlBase>();
    cnv = std::make_unique<CCnvDXF>(group());
    ASSERT_EQ(cnv->coCDxfWrite(path(QStringLiteral("empty.dxf"))), 1);
    EXPECT_TRUE(kDxfLeftOutKinds().empty());
}

TEST_F(DxfWriteLeftOut, AFailedWriterNamesItsKindAndNoSystemError) {
    // A symbol whose block name is taken fails its writer.
    auto* s = new CZlSymb();
    s->m_vtIns = {1, 2};
    add(s);
    tablesOnly();
    CDXFBlockMember_t taken;
    taken.m_strName = QStringLiteral("S0");
    ASSERT_TRUE(brWriteDxfBlockData(cnv->m_hDb, cnv->m_hOwner, taken));
    cnv->m_prms.m_out.m_nOutBlockSw = 1;
    kDxfResetWriteAccount();
    EXPECT_EQ(cnv->_coCDxfEntity2DXF(s, nullptr), 0);
    EXPECT_EQ(kDxfFailedKind(), 27);
    EXPECT_EQ(kDxfWriteOsError(), 0);
    brWriteDxfEnd();
    // A file that cannot be made is the system's error, and no kind's.
    cnv = std::make_unique<CCnvDXF>(group());
    cnv->m_prms.m_out.m_nOutBlockSw = 0;
    EXPECT_EQ(cnv->coCDxfWrite(path(QStringLiteral("no/such/folder/x.dxf"))), 0);
    EXPECT_EQ(kDxfFailedKind(), 0);
    EXPECT_NE(kDxfWriteOsError(), 0);
}

TEST_F(DxfWriteLeftOut, InsertRecordsCarryOnlyTheFormatsWeights) {
    // A symbol (its INSERT has no attribute part) and a hole drawn as a construction line.
    auto* s = new CZlSymb();
    s->m_vtIns = {1, 2};
    add(s);
    auto* member = new CZlLine(_CZlEntAttr(), {1, 2}, {6, 4});
    member->m_bySymb = 1;
    add(member);
    auto* hole = new CZlHole();
    hole->vc = {-5, -3};
    hole->r = 2;
    hole->m_wFlag |= _CZlEntAttr::CLINE;
    add(hole);
    for (int blockSw : {1, 2}) {
        SCOPED_TRACE(blockSw);
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = 3;
        cnv->m_prms.m_out.m_nOutBlockSw = blockSw;
        const QString file = path(QStringLiteral("weights%1.dxf").arg(blockSw));
        ASSERT_EQ(cnv->coCDxfWrite(file), 1);
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        EXPECT_FALSE(recordsOf(sp->modelSpace, "INSERT").empty());
        const std::vector<int> weights = weightsOf(file);
        EXPECT_FALSE(weights.empty());
        for (int w : weights) {
            EXPECT_GE(w, -3);
            EXPECT_LE(w, 211);
        }
        ezdxfClean(file);
    }
}

} // namespace
