// TvConv as a process: DXF to native and back, refused inputs and outputs, the batch log.
#include "db/core/base.h"
#include "db/core/dummy_doc.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/pic_info.h"
#include "db/dxf/params/conv_prms.h"
#include "db/geom/mvar.h"
#include "db/text/str_attr.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

namespace {

// Strings are taken in pairs, a group code and then its value. Items at even positions are
// right-justified to three columns, so "0" becomes "  0" and "10" becomes " 10", while values stay
// as they are. Each item ends its own line with CR LF. A missing or extra string would turn every
// later value into a code, so callers must keep the pairs complete.
QByteArray dxfOf(std::initializer_list<const char*> pairs) {
    QString text;
    int i = 0;
    for (const char* p : pairs) {
        const QString s = QString::fromUtf8(p);
        text += (i++ % 2 == 0 ? s.rightJustified(3, QLatin1Char(' ')) : s) + QStringLiteral("\r\n");
    }
    return plat::fromUnicode(text);
}

// Two lines on layer WALLS and a text on layer NOTES.
QByteArray smallDrawing() {
    // The "70", "3" of the LAYER table matches the three LAYER records after it, so both have to
    // change together. The ENTITIES section holds two LINE records and one TEXT, which is where
    // the tests get their count of three.
    return dxfOf({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "0", "ENDSEC",
                  "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "70", "3",
                  "0", "LAYER", "2", "0", "70", "0", "62", "7", "6", "CONTINUOUS",
                  "0", "LAYER", "2", "WALLS", "70", "0", "62", "1", "6", "CONTINUOUS",
                  "0", "LAYER", "2", "NOTES", "70", "0", "62", "3", "6", "CONTINUOUS",
                  "0", "ENDTAB", "0", "ENDSEC",
                  "0", "SECTION", "2", "ENTITIES",
                  "0", "LINE", "8", "WALLS", "10", "0", "20", "0", "11", "100", "21", "0",
                  "0", "LINE", "8", "WALLS", "10", "100", "20", "0", "11", "100", "21", "50",
                  "0", "TEXT", "8", "NOTES", "10", "5", "20", "5", "40", "2.5", "1", "room",
                  "0", "ENDSEC", "0", "EOF"});
}

// Types go into a multiset so that two lines count as two. Layers and texts are plain sets, so
// neither their order nor repeated names affect a comparison.
struct Drawing {
    int entities = 0;
    std::multiset<int> types;
    std::set<QString> layers;
    std::set<QString> texts;
};

// Reduces a document to values that can be compared after it has been written and read again. It
// looks only at the entries of the root group itself.
Drawing describe(CZilDummyDoc& doc) {
    Drawing d;
    CZlEntGrp* grp = doc.thisEntGrpRoot();
    d.entities = grp->ckGetEntCn();
    for (int i = 0; i < d.entities; ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        d.types.insert(e->ckType());
        // Only entities that pass the cast add a text; the others still count through their type.
        if (auto* s = dynamic_cast<CZlStrAttr*>(e)) d.texts.insert(s->m_str);
    }
    for (const CZlLayer& l : doc.thisDbBase()->ckGetCZlPicInfo()->m_layers) {
        // Unnamed entries of the layer table are left out, so only named layers are compared.
        const QString name = QString::fromUtf16(l.m_szName);
        if (!name.isEmpty()) d.layers.insert(name);
    }
    return d;
}

// Before each test this prepares a temporary home with a style folder, a registry value naming
// that folder and a saved parameter file. The converter runs as a separate process, so these must
// be in place before a test starts it.
class TvConvRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is static and the tests also read DXF inside this process, so a value left by
        // an earlier test would carry over.
        _CKMVar::sm_bDxfInterrupt = 0;
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Style")));
        plat::RegKey key;
        ASSERT_TRUE(key.create(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath()));
        ASSERT_TRUE(key.setString(QStringLiteral("StylePath"), style()));
        CZlDxfConvPrms prms;
        // Default-constructed parameters are saved once here, and both the direct reads and the
        // converter runs use this file.
        ASSERT_EQ(prms.ckSaveParamFile(param()), 1);
    }
    QString style() const { return m_home.path() + QStringLiteral("/Style"); }
    QString param() const { return m_home.path() + QStringLiteral("/conv.pry"); }
    QString path(const QString& name) const { return m_home.path() + QLatin1Char('/') + name; }
    // The file is closed when f goes out of scope, so the bytes are written out before the caller
    // hands the returned path to the converter.
    QString put(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // Returns the converter's exit code, or a negative number when there is none: -100 if it did
    // not start or did not finish within 60 seconds, -200 if it ended abnormally. Both lie outside
    // the range of real exit codes, so a failed expectation shows which case it was.
    int run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(TVAN_TVCONV_PROGRAM), args);
        if (!p.waitForFinished(60'000)) {
            p.kill();
            p.waitForFinished();
            return -100;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -200;
    }
    // The argument order is input, output, parameter file, mode, style folder. The round trip uses
    // mode "0" from DXF to native and "1" for the way back.
    int convert(const QString& in, const QString& out, const char* mode = "0") {
        return run({in, out, param(), QString::fromLatin1(mode), style()});
    }

    tvtest::ScopedTempHome m_home;
    tvtest::MessageBoxRecorder m_boxes;
};

// The DXF read directly in this process is the reference. The converter's native file and then its
// DXF are each loaded into a fresh document and compared with it, so a loss can be pinned to one
// of the two steps.
TEST_F(TvConvRun, DxfToNativeAndBackKeepsEntitiesLayersAndTexts) {
    const QString dxf = put(QStringLiteral("plan.dxf"), smallDrawing());
    CZilDummyDoc direct(1);
    ASSERT_EQ(direct.thisEntGrpRoot()->ckReadDXF(dxf, param(), 1, 1, 1), 1);
    const Drawing read = describe(direct);
    // Two lines and a text. Without this check, two equally empty drawings would compare as equal
    // further down.
    ASSERT_EQ(read.entities, 3);
    EXPECT_TRUE(read.layers.count(QStringLiteral("WALLS"))) << QStringList(read.layers.begin(), read.layers.end()).join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(read.texts.count(QStringLiteral("room")));

    const QString native = path(QStringLiteral("plan.piw"));
    ASSERT_EQ(convert(dxf, native), 1);
    CZilDummyDoc reopened(1);
    ASSERT_EQ(ckReadNativeFileInto(reopened.thisDbBase(), native), 1);
    const Drawing mid = describe(reopened);
    EXPECT_EQ(mid.entities, read.entities);
    EXPECT_EQ(mid.types, read.types);
    EXPECT_EQ(mid.layers, read.layers);
    EXPECT_EQ(mid.texts, read.texts);

    const QString back = path(QStringLiteral("back.dxf"));
    ASSERT_EQ(convert(native, back, "1"), 1);
    CZilDummyDoc again(1);
    ASSERT_EQ(again.thisEntGrpRoot()->ckReadDXF(back, param(), 1, 1, 1), 1);
    const Drawing last = describe(again);
    EXPECT_EQ(last.entities, read.entities);
    EXPECT_EQ(last.types, read.types);
    // Only the two named layers are looked for after the way back, so additional layers in the
    // written DXF do not fail the test. Entity types and texts are still compared as a whole.
    EXPECT_TRUE(last.layers.count(QStringLiteral("WALLS")));
    EXPECT_TRUE(last.layers.count(QStringLiteral("NOTES")));
    EXPECT_EQ(last.texts, read.texts);
}

// Inputs that cannot be read give a code other than 1 and no output.
TEST_F(TvConvRun, UnreadableInputsWriteNothing) {
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"old.dwg", QByteArray("AC1009") + QByteArray(200, '\0')}, // before release 13
        {"junk.dwg", QByteArray("not a dwg at all")},
        {"junk.dxf", QByteArray("0\nSECTION\n2\nNOPE\n")},
        {"empty.piw", QByteArray()},
    };
    for (const auto& r : rows) {
        const QString in = put(QString::fromLatin1(r.name), r.bytes);
        // The rows share one output path. This works because none of them may create it; a file
        // left by one row would fail the rows after it as well.
        const QString out = path(QStringLiteral("out.piw"));
        EXPECT_NE(convert(in, out), 1) << r.name;
        EXPECT_FALSE(QFileInfo::exists(out)) << r.name;
    }
    // A folder or a missing file as input.
    EXPECT_NE(convert(m_home.path(), path(QStringLiteral("o.piw"))), 1);
    EXPECT_NE(convert(path(QStringLiteral("missing.dxf")), path(QStringLiteral("o.piw"))), 1);
}

// Exit code 3 stands for an output that cannot be written, here for three reasons: the parent
// folder is missing, the output is itself a folder, or the folder denies writing. The input is
// valid each time, so the output alone decides the result.
TEST_F(TvConvRun, UnwritableOutputFolderGivesThree) {
    const QString dxf = put(QStringLiteral("plan.dxf"), smallDrawing());
    EXPECT_EQ(convert(dxf, path(QStringLiteral("nofolder/plan.piw"))), 3);
    EXPECT_EQ(convert(dxf, m_home.path()), 3); // a folder as output
    // The skip comes after the first two checks because those hold for root too.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // Read and execute without write lets the folder be entered and listed, but no file can be
    // created in it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(convert(dxf, locked + QStringLiteral("/plan.piw")), 3);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/plan.piw")));
}

TEST_F(TvConvRun, WrongArgumentsAreRefused) {
    const QString dxf = put(QStringLiteral("plan.dxf"), smallDrawing());
    const QString out = path(QStringLiteral("o.piw"));
    // In order: no arguments, no mode, a mode of "2", the batch form without its log folder, and
    // an empty output name. Four arguments with mode "0" are accepted in the style folder test, so
    // the third row is refused for its mode.
    const QList<QStringList> rows = {
        {},
        {dxf, out, param()},
        {dxf, out, param(), QStringLiteral("2")},
        {QStringLiteral("-S"), dxf, out, param(), QStringLiteral("1")},
        {dxf, QString(), param(), QStringLiteral("0")},
    };
    for (const QStringList& args : rows) {
        EXPECT_NE(run(args), 1) << args.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// The batch form logs the source's name and the result in "convert.log" of a folder.
TEST_F(TvConvRun, BatchFormWritesTheLog) {
    const QString dxf = put(QStringLiteral("plan.dxf"), smallDrawing());
    const QString logs = path(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    ASSERT_EQ(run({QStringLiteral("-S"), dxf, path(QStringLiteral("plan.tvg")), param(), QStringLiteral("1"), logs}), 1);
    const QString bad = put(QStringLiteral("bad.dxf"), QByteArray("junk"));
    // This run uses the same log folder as the one before, so its line has to be added after the
    // first and not replace it.
    EXPECT_NE(run({QStringLiteral("-S"), bad, path(QStringLiteral("bad.tvg")), param(), QStringLiteral("1"), logs}), 1);
    QFile log(logs + QStringLiteral("/convert.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The whole log is compared: one line per run in the order of the runs, the source name
    // without its folder, and LF line ends. The first message says that the conversion ended
    // normally, the second that reading the source file failed.
    EXPECT_EQ(text, QStringLiteral("plan.dxf : 変換は正常終了しました。\nbad.dxf : 変換元ファイルの読込みに失敗しました。\n"));
}

} // namespace

// The front end's fifth argument is the style folder the DXF reader takes its tables from: an
// empty font-name list there makes the read fail, whichever folder the registry names.
TEST_F(TvConvRun, StyleArgumentNamesTheReadersFolder) {
    ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Broken")));
    const QString broken = m_home.path() + QStringLiteral("/Broken");
    // The empty list is what breaks this folder. The fixture puts no list into Style, and
    // conversions that use it still succeed.
    put(QStringLiteral("Broken/FontName.Lst"), QByteArray());
    const QString dxf = put(QStringLiteral("plan.dxf"), smallDrawing());
    struct Case {
        const char* name;
        QString registered;
        QString argument;
        int exit;
    };
    // The argument wins over the registry whenever it is given: in the third row the registry
    // names Broken, yet the exit code is 1. In the fourth row there is no argument, so the
    // registry's Broken is used and the code is 2.
    const Case cases[] = {
        {"good argument, good registry", style(), style(), 1},
        {"broken argument, good registry", style(), broken, 2},
        {"good argument, broken registry", broken, style(), 1},
        {"no argument, broken registry", broken, QString(), 2},
        {"no argument, good registry", style(), QString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::RegKey key;
        ASSERT_TRUE(key.create(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath()));
        // SetUp ran once for the whole test, so each case has to set its own registry value.
        ASSERT_TRUE(key.setString(QStringLiteral("StylePath"), c.registered));
        const QString out = path(QStringLiteral("plan.tvg"));
        // The first case leaves plan.tvg behind. Without this removal the second case would find
        // that file although its own run fails.
        QFile::remove(out);
        QStringList args{dxf, out, param(), QStringLiteral("0")};
        // An empty argument is left out altogether, so the converter gets four arguments, not
        // five. The fixture's convert() cannot be used here because it passes the style folder
        // every time.
        if (!c.argument.isEmpty()) args << c.argument;
        EXPECT_EQ(run(args), c.exit);
        EXPECT_EQ(QFileInfo::exists(out), c.exit == 1);
    }
}
