// The drawing a DXF file reads into, pinned: runs of lines, circles, arcs, texts and points that
// change layer, colour, line type and line weight from one record to the next, a block with its
// insertion, at several scales. Every entity's record (identifier included), the group's kind
// counters and both extents must hash as before the reading was reworked for speed.
#include "tests/db/dxf_import_support.h"
#include "tests/db/file_records_support.h"

#include "db/core/grp_cn.h"
#include "db/special/block.h"
#include "db/geom/reg2d.h"

#include <QCryptographicHash>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace dxfimport;

namespace {

class DxfImportPinned : public ImportFixture {};

QString num(double v) {
    return QString::number(v, 'g', 17);
}

// Records of one scale: the kind, layer, colour, line type and weight each run on their own
// cycle, so that neighbours rarely share all of them.
QStringList runsAt(double s, double dx) {
    static const char* const kLayers[] = {"0", "A", "B", "C"};
    static const char* const kColors[] = {nullptr, "2", "0", "256", "7"};
    static const char* const kTypes[] = {nullptr, "BYLAYER", "DASHED", "BYBLOCK", "CONTINUOUS", "CENTER"};
    static const char* const kWeights[] = {nullptr, "50", "-1", "-2"};
    QStringList g;
    for (int i = 0; i < 60; ++i) {
        const double x = dx + (i % 7) * s, y = (i / 7) * 0.75 * s;
        const int kind = i % 5;
        static const char* const kKinds[] = {"LINE", "CIRCLE", "ARC", "TEXT", "POINT"};
        g << QStringLiteral("0") << QString::fromLatin1(kKinds[kind]) << QStringLiteral("8")
          << QString::fromLatin1(kLayers[i % 4]);
        if (const char* c = kColors[i % 5]) g << QStringLiteral("62") << QString::fromLatin1(c);
        if (const char* t = kTypes[i % 6]) g << QStringLiteral("6") << QString::fromLatin1(t);
        if (const char* w = kWeights[i % 4]) g << QStringLiteral("370") << QString::fromLatin1(w);
        g << QStringLiteral("10") << num(x) << QStringLiteral("20") << num(y) << QStringLiteral("30")
          << QStringLiteral("0");
        switch (kind) {
        case 0:
            // Every eleventh line has no length and is left out.
            g << QStringLiteral("11") << num(i % 11 == 0 ? x : x + 0.5 * s) << QStringLiteral("21")
              << num(i % 11 == 0 ? y : y - 0.3 * s) << QStringLiteral("31") << QStringLiteral("0");
            break;
        case 1: g << QStringLiteral("40") << num(0.25 * s); break;
        case 2:
            g << QStringLiteral("40") << num(0.4 * s) << QStringLiteral("50") << num(15.0 * i) << QStringLiteral("51")
              << num(15.0 * i + 100.0);
            break;
        case 3: g << QStringLiteral("40") << num(0.2 * s) << QStringLiteral("1") << QStringLiteral("T%1").arg(i); break;
        default: break;
        }
    }
    return g;
}

std::string digestOf(CZlEntGrp* grp) {
    return QCryptographicHash::hash(readResultOf(*grp), QCryptographicHash::Sha256).toHex().left(24).toStdString();
}

TEST_F(DxfImportPinned, RunsOfMixedAttributesReadAsBefore) {
    DxfFile f;
    f.layer("A", 1, "DASHED").layer("B", 3, "CONTINUOUS", 0, 50).layer("C", 5, "CENTER", 0, -3);
    double dx = 0.0;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        f.entity(runsAt(s, dx));
        dx += 20.0 * s;
    }
    // A block of mixed records, placed twice.
    QStringList blk = runsAt(1.0, 0.0).mid(0, 120);
    f.block(QStringLiteral("BK"), 1.0, 2.0, blk);
    f.entity(insertRec(QStringLiteral("BK"), {{10, 5.0}, {20, 6.0}, {30, 0.0}}, "A"));
    f.entity(insertRec(QStringLiteral("BK"), {{10, -5.0}, {20, 1e5}, {30, 0.0}, {41, 2.0}, {42, 2.0}, {50, 30.0}}, "B"));
    ASSERT_EQ(read(f), 1);
    EXPECT_GT(count(), 200);
    EXPECT_EQ(digestOf(root()), "790a1fa1c7a0fbd4b9f6fc62");
}

// A block's members are read once for each reference and take its colour, line type and
// weight where they are BYBLOCK: the second reference's members read as when it stands alone,
// and differ from the first's.
TEST_F(DxfImportPinned, EachReferenceGivesItsOwnByBlockAttributes) {
    const auto file = [](bool both) {
        DxfFile f;
        f.layer("A", 1, "DASHED");
        f.block(QStringLiteral("BB"), 0.0, 0.0,
                {"0", "LINE", "8", "0", "62", "0", "6", "BYBLOCK", "370", "-2", "10", "0", "20", "0", "30", "0", "11", "1",
                 "21", "1", "31", "0"});
        if (both)
            f.entity({"0", "INSERT", "8", "A", "2", "BB", "62", "1", "6", "DASHED", "370", "50", "10", "0", "20", "0", "30",
                      "0"});
        f.entity({"0", "INSERT", "8", "A", "2", "BB", "62", "3", "6", "CENTER", "370", "25", "10", "5", "20", "0", "30",
                  "0"});
        return f;
    };
    const auto member = [this](int i) -> _CZlEntAttr {
        CZlBlock* b = CZlBlock::s_ckAsBlock(ent(i));
        if (!b || !b->thisGrp() || b->thisGrp()->ckGetEntCn() != 1) {
            ADD_FAILURE() << "no block of one member at " << i;
            return {};
        }
        return *b->thisGrp()->ckGetEntAt(0);
    };
    ASSERT_EQ(read(file(true)), 1);
    ASSERT_EQ(count(), 2);
    const _CZlEntAttr first = member(0), second = member(1);
    fresh();
    ASSERT_EQ(read(file(false)), 1);
    ASSERT_EQ(count(), 1);
    const _CZlEntAttr alone = member(0);
    const auto fields = [](const _CZlEntAttr& a) {
        return std::vector<int>{a.m_wFlag, a.m_mcColor1.m_wIndex, int(a.m_mcColor1.m_dwRgb), a.m_mcColor2.m_wIndex,
                                int(a.m_mcColor2.m_dwRgb), a.m_byColorC, a.m_byLType, a.m_byPen1, a.m_byPen2,
                                a.m_wGroup, a.m_wLayer};
    };
    EXPECT_EQ(fields(second), fields(alone));
    EXPECT_NE(fields(first), fields(second));
    EXPECT_NE(first.m_mcColor1.m_wIndex, second.m_mcColor1.m_wIndex);
    EXPECT_NE(first.m_byLType, second.m_byLType);
}

// Texts of several styles in turn: each reads as when it is the only record of the file, and the
// vertical style gives another text than the standard one.
TEST_F(DxfImportPinned, EachTextTakesItsOwnStyle) {
    const auto text = [](const char* s, const char* style) {
        QStringList g{QStringLiteral("0"), QStringLiteral("TEXT"), QStringLiteral("8"), QStringLiteral("0"),
                      QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("2"),
                      QStringLiteral("30"), QStringLiteral("0"), QStringLiteral("40"), QStringLiteral("3"),
                      QStringLiteral("1"), QString::fromLatin1(s)};
        if (*style) g << QStringLiteral("7") << QString::fromLatin1(style);
        return g;
    };
    const QStringList texts[] = {text("ab", "STANDARD"), text("ab", "TATE"), text("ab", ""), text("ab", "TATE"),
                                 text("ab", "STANDARD")};
    const auto file = [](const std::vector<QStringList>& records) {
        DxfFile f;
        f.raw({"0", "TABLE", "2", "STYLE", "0", "STYLE", "2", "STANDARD", "70", "0", "3", "romans.shx", "41", "0.8",
               "0", "STYLE", "2", "TATE", "70", "4", "3", "", "41", "1.5", "0", "ENDTAB"});
        for (const QStringList& r : records) f.entity(r);
        return f;
    };
    const auto recordAt = [this](int i) {
        ent(i)->ckSetID(0);
        return tvtest::recordOf(*ent(i), 20);
    };
    ASSERT_EQ(read(file({std::begin(texts), std::end(texts)})), 1);
    ASSERT_EQ(count(), int(std::size(texts)));
    std::vector<QByteArray> together;
    for (int i = 0; i < count(); ++i) together.push_back(recordAt(i));
    EXPECT_NE(together[0], together[1]);
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(i);
        fresh();
        ASSERT_EQ(read(file({texts[i]})), 1);
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(recordAt(0), together[i]);
    }
}

// Lines about a millionth long: kept when their length reaches it, whether one side does or only
// both together, near the origin and far from it.
TEST_F(DxfImportPinned, LinesAboutTheShortestLength) {
    struct Case {
        double dx, dy;
        bool kept;
    };
    const Case cases[] = {
        {0.5e-6, 0.9e-6, true},  {0.5e-6, 0.8e-6, false}, {1.0001e-6, 0.0, true}, {0.9999e-6, 0.0, false},
        {0.0, -1.0001e-6, true}, {-0.75e-6, 0.75e-6, true}, {-0.7e-6, -0.7e-6, false}, {0.0, 0.0, false},
    };
    for (double origin : {0.0, 1.0, 1e3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << origin << ": " << c.dx << ", " << c.dy);
            fresh();
            DxfFile f;
            f.entity(rec("LINE", {{10, origin}, {20, origin}, {11, origin + c.dx}, {21, origin + c.dy}}));
            ASSERT_EQ(read(f), 1);
            const tagDVT2D a{origin, origin}, b{origin + c.dx, origin + c.dy};
            // The ends as stored: what the length is measured on.
            const bool kept = std::hypot(b.x - a.x, b.y - a.y) >= 1e-6;
            ASSERT_EQ(kept, c.kept);
            EXPECT_EQ(count(), kept ? 1 : 0);
        }
    }
}

} // namespace
