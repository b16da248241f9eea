// Records no reader builds are named and counted in the one report of a read; TOLERANCE
// records become tolerance frames; R12 dimensions take their decimals from the drawn value
// text and their arrows from names without underscore; the header's defaults reach the
// drawing.
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/special/toler.h"
#include "db/text/diml.h"
#include "tests/db/dxf_import_support.h"

#include <cmath>

namespace {

using dxfimport::DxfFile;
using dxfimport::rec;

QStringList faultLineAt(double y) {
    return rec("LINE", {{10, 0}, {20, y}, {11, 10}, {21, y}});
}

QStringList faultRecord(const char* type, std::initializer_list<const char*> pairs) {
    QStringList g{QStringLiteral("0"), QString::fromUtf8(type), QStringLiteral("8"), QStringLiteral("0")};
    for (const char* p : pairs) g << QString::fromUtf8(p);
    return g;
}

class ImportUnread : public dxfimport::ImportFixture {};

TEST_F(ImportUnread, EveryUnreadKindIsNamedAndCounted) {
    DxfFile f;
    f.entity(faultLineAt(0)).entity(faultRecord("MLEADER", {"10", "0", "20", "0"}));
    f.entity(faultRecord("ARC_DIMENSION", {"10", "0", "20", "0"})).entity(faultRecord("ARC_DIMENSION", {"10", "1", "20", "0"}));
    f.entity(faultRecord("RAY", {"10", "0", "20", "0", "11", "1", "21", "0"})).entity(faultLineAt(1));
    // A TOLERANCE whose text names no characteristic makes no frame: it is reported too.
    f.entity(faultRecord("TOLERANCE", {"10", "0", "20", "0", "1", "junk"}));
    const size_t before = m_boxes.requests().size();
    ASSERT_EQ(read(f), 1);
    EXPECT_EQ(types(), (std::vector<int>{1, 1}));
    ASSERT_EQ(m_boxes.requests().size(), before + 1);
    const QString text = m_boxes.requests().back().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("次の図形は読み込まれませんでした。"))) << text.toStdString();
    for (const char* line : {"ARC_DIMENSION: 2", "MLEADER: 1", "RAY: 1", "TOLERANCE: 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << " in " << text.toStdString();
}

TEST_F(ImportUnread, ToleranceRecordsBecomeFrames) {
    // Position with a diameter zone, modifier M and datums A and B-C, then flatness; the
    // leader made with it ends at the insertion point.
    DxfFile f;
    f.entity(faultRecord("TOLERANCE", {"10", "50", "20", "20", "1",
                                 "{\\Fgdt;j}%%v{\\Fgdt;n}0.1{\\Fgdt;m}%%v%%vA%%vB-C^J{\\Fgdt;c}%%v0.05%%v%%v",
                                 "11", "1", "21", "0"}));
    f.entity(faultRecord("LEADER", {"71", "1", "72", "0", "73", "1", "76", "2", "10", "30", "20", "5", "10", "50", "20", "20"}));
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(types(), (std::vector<int>{60}));
    auto* t = as<CZlToler>(0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->m_bySymCode, 10);
    EXPECT_EQ(t->m_bySyCirc, 2);
    EXPECT_EQ(t->m_byForm, 1);
    EXPECT_EQ(t->m_strVal, QStringLiteral("0.1"));
    ASSERT_EQ(t->coGetDtmCn(), 2);
    EXPECT_EQ(t->m_dtm.GetAt(0).m_str, QStringLiteral("A"));
    EXPECT_EQ(t->m_dtm.GetAt(1).m_str, QStringLiteral("B"));
    ASSERT_TRUE(t->m_dtm.GetAt(1).thisDatumCom());
    EXPECT_EQ(t->m_dtm.GetAt(1).thisDatumCom()->m_str, QStringLiteral("C"));
    _CMbTolerD* second = t->nextMbTolerD();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->m_bySymCode, 2);
    EXPECT_EQ(second->m_strVal, QStringLiteral("0.05"));
    EXPECT_FALSE(second->nextMbTolerD());
    // The leader is the frame's: from (30, 5) to the insertion point, the frame to its right.
    ASSERT_EQ(t->m_pts.ckGetCn(), 2);
    EXPECT_DOUBLE_EQ(t->m_pts.GetAt(0).x, 30);
    EXPECT_DOUBLE_EQ(t->m_pts.GetAt(1).y, 20);
    tagDVT2D tl;
    ASSERT_TRUE(t->coGetFrameTopLeftVt(base.get(), &tl));
    EXPECT_NEAR(tl.x, 50, 1e-9);
    EXPECT_GT(tl.y, 20);
    EXPECT_TRUE(m_boxes.requests().empty());
}

// An R12 file: a dimension style without DIMDEC, its arrow named "OBLIQUE", and a linear
// dimension whose block draws the value with the given text.
QByteArray r12Dimension(double length, const char* drawn, const char* arrow) {
    DxfFile f;
    f.header({"9", "$ACADVER", "1", "AC1009"});
    f.raw({"0", "TABLE", "2", "DIMSTYLE", "70", "1", "0", "DIMSTYLE", "2", "R12", "70", "0", "5", arrow, "40", "1",
           "41", "2.5", "42", "0.625", "43", "3.75", "44", "1.25", "140", "2.5", "0", "ENDTAB"});
    const QString l = QString::number(length, 'g', 17);
    QStringList members = rec("LINE", {{10, 0}, {20, 5}, {11, length}, {21, 5}});
    members << QStringList{"0", "TEXT", "8", "0", "10", QString::number(length / 2 - 4), "20", "6", "40", "2.5", "1",
                           QString::fromUtf8(drawn)};
    f.block(QStringLiteral("*D1"), 0, 0, members);
    f.entity(QStringList{"0", "DIMENSION", "8", "0", "2", "*D1", "3", "R12", "70", "0", "13", "0", "23", "0", "14", l,
                         "24", "0", "10", l, "20", "5", "11", QString::number(length / 2), "21", "6", "50", "0"});
    return f.bytes();
}

TEST_F(ImportUnread, R12DimensionsShowTheDecimalsTheyWereDrawnWith) {
    struct Case {
        double length;
        const char* drawn;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {{30.98, "30.98", 2, "30.98"}, {12.345, "12.345", 3, "12.345"}, {31, "31", 0, "31"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawn);
        fresh();
        cnv->m_prms.m_in.m_nInDimStyleSw = 1;
        ASSERT_EQ(read(r12Dimension(c.length, c.drawn, "OBLIQUE")), 1);
        ASSERT_EQ(types(), std::vector<int>{12});
        auto* d = as<CZlDiml>(0);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->m_dimAttr.m_byDecimals, c.decimals);
        EXPECT_EQ(d->ckDimDisplayText(root(), 0), QString::fromUtf8(c.shown));
    }
}

TEST_F(ImportUnread, R12ArrowNamesWithoutUnderscore) {
    // The names a style of an R12 file gives, and the same with the underscore.
    struct Case {
        const char* name;
        int kind;
    };
    const Case cases[] = {{"OBLIQUE", 2}, {"_OBLIQUE", 2}, {"DOT", 4}, {"_DOT", 4}, {"NONE", 0}, {"_NONE", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        cnv->m_prms.m_in.m_nInDimStyleSw = 1;
        ASSERT_EQ(read(r12Dimension(10, "10", c.name)), 1);
        auto* d = as<CZlDiml>(0);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->m_dimAttr.m_byTermStart, c.kind);
        EXPECT_EQ(d->m_dimAttr.m_byTermEnd, c.kind);
    }
}

TEST_F(ImportUnread, HeaderDefaultsReachTheDrawing) {
    DxfFile f;
    f.header({"9", "$INSBASE", "10", "5", "20", "-6", "30", "0", "9", "$DIMTFAC", "40", "0.75", "9", "$DIMDEC", "70", "4",
              "9", "$DIMDLI", "40", "8", "9", "$DIMASZ", "40", "2.5", "9", "$DIMEXE", "40", "1.25", "9", "$DIMEXO", "40",
              "0.625"});
    f.entity(faultLineAt(0));
    ASSERT_EQ(read(f), 1);
    EXPECT_EQ(base->m_ref.m_vtBase.x, 5);
    EXPECT_EQ(base->m_ref.m_vtBase.y, -6);
    EXPECT_EQ(base->ckGetCZlEnv()->m_byCDiff, 75);
    const tagTvDefDIM& dim = *base->thisDef()->ckGetDefDim();
    EXPECT_EQ(dim.m_byV1, 4);
    EXPECT_EQ(dim.m_dVal[0], 8);
    EXPECT_EQ(dim.m_dVal[1], 0.625);
    EXPECT_EQ(dim.m_dVal[2], 1.25);
    EXPECT_EQ(dim.m_dV3, 2.5);
}

} // namespace
