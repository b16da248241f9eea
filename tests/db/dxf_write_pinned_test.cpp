// The bytes the DXF writer gives, pinned: a drawing of entities of every kind but fills, at
// several scales, and lines on awkward coordinates, written in every version, must hash as the
// writer made it before its output stage was reworked; the drawing read back from each file must
// hash the same as well (the records of every entity read). A changed hash means changed output:
// when the change is meant, take the new digests from the failure messages.
#include "tests/db/dxf_write_support.h"
#include "tests/db/file_records_support.h"
#include "tests/db/record_kinds_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/dxf/params/conv_prms.h"

#include <QCryptographicHash>

#include <random>
#include <string>

using namespace dxfwrite;

namespace {

class DxfWritePinned : public DrawingWriteFixture {};

std::string digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24).toStdString();
}

// Every kind but fills (their hatchings run to gigabytes on some sizes) at 1e-3 and unit size,
// the primitives (line to elliptic arc) far from it (curves are flattened to 0.001 mm for the
// older versions), dimension chains at every scale, and lines whose ends sit on the edges of
// the writer's number forms (0.1, 1e5, four and five decimals, tiny, large, negative).
void fillPinned(CZlBase& db) {
    constexpr int kPrimitives = 6;
    constexpr int kFillKind = 11;
    CZlEntGrp* root = db.thisEntGrpRoot();
    std::mt19937 g(126);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < (s > 1.0 ? kPrimitives : tvtest::kKinds); ++k)
            if (k != kFillKind) root->ckInc(tvtest::kindsEntity(g, k, s, root), 1, 0, nullptr);
        for (CZlEnt* d : tvtest::dimChainOf(root, 3, s, s / 8)) root->ckInc(d, 1, 0, nullptr);
    }
    const double edges[] = {0.1,      0.09999999999999999, 99999.9999, 99999.99995, 100000.0, 1e5 + 0.5,
                            123.4567, 123.45678,           1.0 / 3.0,  -0.25,       -0.0,     2.5e-9,
                            1e-7,     3e8,                 -12345.6789, 0.30000000000000004, 7.0, 65536.0625};
    _CZlEntAttr attr;
    attr.m_wLayer = 2;
    attr.m_byPen1 = 3;
    attr.m_byLType = 1;
    for (size_t i = 0; i < std::size(edges); ++i) {
        const double a = edges[i], b = edges[(i + 5) % std::size(edges)];
        root->ckInc(new CZlLine(attr, {a, b}, {-b, a}), 1, 0, nullptr);
    }
}

// Type and record of every entity of the group, hashed.
std::string recordsDigest(CZlEntGrp* grp) {
    return digestOf(tvtest::typedRecordsOf(*grp, 20));
}

TEST_F(DxfWritePinned, EveryVersionWritesAndReadsBackAsBefore) {
    struct Row {
        int type;
        const char* written;
        const char* read;
    };
    // m_nOutDataType 0 AC1006, 1 AC1009, 2 AC1012, 3 AC1015.
    const Row rows[] = {
        {0, "1b3e818c8dfecaad423976e5", "e48628df9edec891bcd09fda"},
        {1, "cd9f92dcfda020ec6d154ea8", "5f51142af46b5a3c15f08489"},
        {2, "783052e0a505e1a0c47557d5", "70ba19295e4c87d0ffa2ac96"},
        {3, "e7c361ff99133521b6c0f670", "70ba19295e4c87d0ffa2ac96"},
    };
    CZlBase db(1);
    fillPinned(db);
    // The dates of the header, fixed.
    db.theZlFileAtt().m_iCreated = 1240317;
    db.theZlFileAtt().m_iUpdated = 1261217;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "output type " << row.type);
        CZlDxfConvPrms prms;
        prms.ckSetDefault();
        prms.m_out.m_nOutDataType = row.type;
        const QString pry = path(QStringLiteral("pinned%1.pry").arg(row.type));
        ASSERT_EQ(prms.ckSaveParamFile(pry), 1);
        const QString file = path(QStringLiteral("pinned%1.dxf").arg(row.type));
        ASSERT_EQ(db.thisEntGrpRoot()->ckWriteDXF(file, pry), 1);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(digestOf(bytes), row.written);

        CZlBase back(1);
        ASSERT_EQ(back.thisEntGrpRoot()->ckReadDXF(file, pry, 1, 1, 1), 1);
        EXPECT_GT(back.thisEntGrpRoot()->ckGetEntCn(), 100);
        EXPECT_EQ(recordsDigest(back.thisEntGrpRoot()), row.read);
    }
}

} // namespace
