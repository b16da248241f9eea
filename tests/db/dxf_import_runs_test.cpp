// Reading the model space in runs while the engine reads the file, against the same file loaded
// whole first (an empty TABLES section after ENTITIES keeps the whole load): the same drawing,
// the same report and the same failure, at several scales; files whose later sections change the
// tables or the model space read as they always did.
#include "tests/db/dxf_import_support.h"
#include "tests/db/file_records_support.h"

#include "db/core/grp_cn.h"
#include "db/geom/reg2d.h"
#include "outside/morrit/morrit.h"

#include <QCryptographicHash>

using namespace dxfimport;

namespace {

class DxfImportRuns : public ImportFixture {
protected:
    // What the read made: every entity's record, the kind counters, both extents, and the boxes
    // shown since `boxes`.
    QByteArray made(size_t boxes) {
        QByteArray all = readResultOf(*root());
        for (size_t i = boxes; i < m_boxes.requests().size(); ++i) all += m_boxes.requests()[i].text.toUtf8() + '\n';
        return all;
    }
    struct Read {
        int result = 0;
        bool inRuns = false; // the engine kept no model space: it went by in runs
        size_t records = 0;  // the model space the engine kept
        int count = 0;
        QByteArray made;
        QString failure;
    };
    Read readFresh(const QByteArray& bytes) {
        fresh();
        const size_t boxes = m_boxes.requests().size();
        Read r;
        r.result = read(bytes);
        const morrit::Space* sp = morrit::engGetRoot().space(1);
        r.inRuns = sp && sp->modelSpace.count() == 0;
        r.records = sp ? sp->modelSpace.count() : 0;
        r.count = count();
        r.made = made(boxes);
        r.failure = cnv->m_strReadFailure;
        return r;
    }
};

// The same bytes with an empty section after ENTITIES that keeps the whole load.
QByteArray loadedWhole(QByteArray bytes, const char* section = "TABLES") {
    const QByteArray eof = "  0\r\nEOF\r\n";
    EXPECT_TRUE(bytes.endsWith(eof));
    bytes.chop(eof.size());
    return bytes + "  0\r\nSECTION\r\n  2\r\n" + section + "\r\n  0\r\nENDSEC\r\n" + eof;
}

QString runsNum(double v) {
    return QString::number(v, 'g', 17);
}

// A cycle of records at scale s: lines (one of no length), a circle, an arc, a point, a text, a
// polyline with its vertices, a hatch (exploded into lines and a fill), a solid, a reference to
// a block and a kind no reader builds, on layers and colours that change.
QStringList runsCycle(double s, int i) {
    const double x = (i % 97) * s, y = (i / 97) * s;
    const QString layer = QString::fromLatin1(i % 3 == 0 ? "0" : i % 3 == 1 ? "A" : "B");
    const auto head = [&](const char* kind, QStringList more) {
        QStringList g{QStringLiteral("0"), QString::fromLatin1(kind), QStringLiteral("8"), layer};
        if (i % 4 == 1) g << QStringLiteral("62") << QString::number(1 + i % 9);
        return g << more;
    };
    QStringList g;
    g << head("LINE", {"10", runsNum(x), "20", runsNum(y), "11", runsNum(x + 0.5 * s), "21", runsNum(y + 0.25 * s)});
    g << head("LINE", {"10", runsNum(x), "20", runsNum(y), "11", runsNum(x), "21", runsNum(y)});
    g << head("CIRCLE", {"10", runsNum(x), "20", runsNum(y), "40", runsNum(0.3 * s)});
    g << head("ARC", {"10", runsNum(x), "20", runsNum(y), "40", runsNum(0.4 * s), "50", runsNum(i % 360), "51",
                      runsNum((i * 7) % 360)});
    g << head("POINT", {"10", runsNum(x), "20", runsNum(y)});
    g << head("TEXT", {"10", runsNum(x), "20", runsNum(y), "40", runsNum(0.2 * s), "1", QStringLiteral("T%1").arg(i)});
    g << head("POLYLINE", {"66", "1", "70", "0"}) << head("VERTEX", {"10", runsNum(x), "20", runsNum(y)})
      << head("VERTEX", {"10", runsNum(x + s), "20", runsNum(y + s)}) << head("SEQEND", {});
    if (i % 5 == 0) {
        g << head("HATCH", {"10", "0", "20", "0", "30", "0", "2", "SOLID", "70", "1", "71", "0", "91", "1", "92", "3",
                            "72", "0", "73", "1", "93", "4"});
        for (const auto& [px, py] : std::vector<std::pair<double, double>>{{0, 0}, {4, 0}, {4, 3}, {0, 5}})
            g << QStringLiteral("10") << runsNum(x + px * s) << QStringLiteral("20") << runsNum(y + py * s);
        g << QStringList{"97", "0", "75", "0", "76", "1", "98", "0"};
    }
    g << head("SOLID", {"10", runsNum(x), "20", runsNum(y), "11", runsNum(x + s), "21", runsNum(y), "12", runsNum(x),
                        "22", runsNum(y + s), "13", runsNum(x + s), "23", runsNum(y + s)});
    if (i % 7 == 0) g << insertRec(QStringLiteral("BK"), {{10, x}, {20, y}, {30, 0}, {41, 2}, {42, 2}, {50, 30}}, "A");
    if (i % 11 == 0) g << head("RAY", {"10", runsNum(x), "20", runsNum(y), "11", "1", "21", "0"});
    return g;
}

DxfFile runsFile(double s, int cycles, const QStringList& extra = {}, int extraAt = -1) {
    DxfFile f;
    f.layer("A", 1, "DASHED").layer("B", 3, "CONTINUOUS", 0, 50);
    f.block(QStringLiteral("BK"), 1.0, 2.0, runsCycle(1.0, 1).mid(0, 40));
    for (int i = 0; i < cycles; ++i) {
        if (i == extraAt) f.entity(extra);
        f.entity(runsCycle(s, i));
    }
    return f;
}

} // namespace

TEST_F(DxfImportRuns, MixedRecordsReadAsTheWholeFileAtEveryScale) {
    for (const double s : {1e-3, 1.0, 1e3, 1e7}) {
        const QByteArray bytes = runsFile(s, 1000).bytes();
        const Read runs = readFresh(bytes);
        const Read whole = readFresh(loadedWhole(bytes));
        ASSERT_EQ(runs.result, 1) << s;
        ASSERT_EQ(whole.result, 1) << s;
        EXPECT_TRUE(runs.inRuns) << s;
        EXPECT_FALSE(whole.inRuns) << s;
        EXPECT_GT(whole.records, 2u * 4096u) << s; // three runs at least
        EXPECT_EQ(runs.count, whole.count) << s;
        // The report names the exploded hatches' fills and the kinds left out, as counted whole.
        EXPECT_TRUE(runs.made.contains("HATCH")) << s;
        EXPECT_TRUE(runs.made.contains("RAY: 91")) << s;
        EXPECT_TRUE(runs.made == whole.made) << s;
    }
}

// A record no reader can read in a later run fails the read with its place in the whole model
// space, and takes back what the earlier runs made.
TEST_F(DxfImportRuns, FailureInALaterRunIsTheWholeFilesFailure) {
    const QStringList bad{"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "2", "1", "abc", "7", "NOSUCH"};
    const QByteArray bytes = runsFile(1.0, 700, bad, 600).bytes();
    const Read runs = readFresh(bytes);
    const Read whole = readFresh(loadedWhole(bytes));
    EXPECT_EQ(runs.result, 0);
    EXPECT_EQ(whole.result, 0);
    EXPECT_FALSE(runs.failure.isEmpty());
    EXPECT_EQ(runs.failure, whole.failure);
    EXPECT_TRUE(runs.made == whole.made);
    // Through the drawing's reader, nothing stays of the earlier runs.
    CZlDxfConvPrms prms;
    const QString params = m_home.path() + QStringLiteral("/in.pry");
    ASSERT_EQ(prms.ckSaveParamFile(params), 1);
    fresh();
    EXPECT_EQ(root()->ckReadDXF(write(QStringLiteral("bad.dxf"), bytes), params, 1, 1, 0), 0);
    EXPECT_EQ(count(), 0);
}

// Layers defined, or entities given, in sections after the first ENTITIES section read as when
// they come in their usual place: such files are loaded whole before their entities are made.
TEST_F(DxfImportRuns, LaterSectionsReadInTheirPlace) {
    DxfFile usual = runsFile(1.0, 400);
    usual.layer("LATE", 5, "DASHED");
    usual.entity({"0", "LINE", "8", "LATE", "10", "0", "20", "0", "11", "3", "21", "4"});
    const Read expected = readFresh(usual.bytes());
    ASSERT_EQ(expected.result, 1);

    QByteArray lateLayer = runsFile(1.0, 400).entity({"0", "LINE", "8", "LATE", "10", "0", "20", "0", "11", "3", "21", "4"}).bytes();
    lateLayer.chop(QByteArray("  0\r\nEOF\r\n").size());
    lateLayer += "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n  0\r\nLAYER\r\n  2\r\nLATE\r\n 70\r\n0\r\n"
                 " 62\r\n5\r\n  6\r\nDASHED\r\n  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    const Read late = readFresh(lateLayer);
    ASSERT_EQ(late.result, 1);
    EXPECT_FALSE(late.inRuns);
    EXPECT_TRUE(late.made == expected.made);

    QByteArray split = DxfFile(usual).bytes();
    const QByteArray last = "  0\r\nLINE\r\n  8\r\nLATE\r\n";
    const qsizetype at = split.lastIndexOf(last);
    ASSERT_GT(at, 0);
    split.insert(at, "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n");
    const Read twice = readFresh(split);
    ASSERT_EQ(twice.result, 1);
    EXPECT_FALSE(twice.inRuns);
    EXPECT_TRUE(twice.made == expected.made);
}
