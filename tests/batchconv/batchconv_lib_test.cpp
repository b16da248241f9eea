// The batch converter's exports called in process: the conversion list, the revision of older
// files, layout names, the dialogs without a GUI application, the registry key switch.

#include "batchconv_support.h"

#include "batchconv/cv_state.h"
#include "batchconv/tvane_cv.h"
#include "db/core/temp_folder.h"
#include "tests/db/file_oldv_support.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace cvtest;

namespace {

// Calls the batch converter's exports in this process and checks their return codes, the buffers
// they fill and the files they leave on disk. Each test writes its input into a temporary folder,
// passes the paths as UTF-16 text and reads the results back with the drawing reader or as raw
// bytes. The exports keep state between calls: the folders in the registry key, the parameter file
// path, the collected layout names and the temporary list. The order of calls inside a test
// therefore matters, and a test that changes such state puts it back or sets it anew.
std::u16string u16(const QString& s) { return s.toStdU16String(); }

class BatchLib : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        setFolders(m_dir.path() + QStringLiteral("/bin"), m_dir.path() + QStringLiteral("/style"));
        // setFolders only stores the two paths as strings in the registry key, so the style folder
        // has to be made on disk separately.
        QDir().mkpath(m_dir.path() + QStringLiteral("/style"));
        // The private temporary folder is chosen once per process: it outlives the homes of
        // earlier tests.
        QDir().mkpath(QFileInfo(_oMakeFullTempName(QStringLiteral("x"))).absolutePath());
    }
    // The host and library overrides are held outside the fixture object, so one left set would
    // reach the next test in the same process.
    void TearDown() override {
        tvanecv::setHostExeForTests(u"");
        tvanecv::setUiLibraryForTests(u"");
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Declared before m_dir, so the home exists first and is destroyed last.
    tvtest::ScopedTempHome m_home;
    QTemporaryDir m_dir;
};

TEST_F(BatchLib, VersionOfFilesByKindAndRevision) {
    writeDrawing(path(QStringLiteral("cur.piw")), [](CZlBase&) {}, 10);
    writeDrawing(path(QStringLiteral("early.piw")), [](CZlBase&) {}, 2);
    writeDrawing(path(QStringLiteral("new.tvg")), [](CZlBase&) {}, 20);
    ASSERT_TRUE(oldvtest::writeFile(path(QStringLiteral("old.pi3")), oldvtest::head(oldvtest::Head{})));
    ASSERT_TRUE(oldvtest::writeFile(path(QStringLiteral("old.sy3")), oldvtest::head(oldvtest::Head{})));
    ASSERT_TRUE(oldvtest::writeFile(path(QStringLiteral("old.pr3")), oldvtest::head(oldvtest::Head{})));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("bad.pi3")), "garbage"));
    // The three old.* files hold the same header bytes, yet only the .pi3 gives 3, so the
    // extension counts as well as the content. Among the .piw files, revision 10 gives 1 and
    // revision 2 gives 2. Damaged and missing files share the answer 0.
    const struct { const char* name; int expected; } rows[] = {
        {"cur.piw", 1}, {"new.tvg", 1}, {"early.piw", 2}, {"old.pi3", 3}, {"bad.pi3", 0},
        {"old.sy3", 0}, {"old.pr3", 0}, {"missing.piw", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(GetVersionPIW(u16(path(QString::fromLatin1(r.name))).c_str()), r.expected);
    }
}

TEST_F(BatchLib, ConversionListCopiesCurrentFilesAndCleansUp) {
    writeDrawing(path(QStringLiteral("a.piw")), [](CZlBase&) {}, 10);   // a current layout: copied
    writeDrawing(path(QStringLiteral("e.piw")), [](CZlBase&) {}, 2);    // early: kept
    writeDrawing(path(QStringLiteral("d.tvg")), [](CZlBase&) {}, 20);   // other kinds: dropped
    const QString a = path(QStringLiteral("a.piw")), e = path(QStringLiteral("e.piw"));
    const QByteArray list = ("\"" + a + "\" \"/out/a.tvg\"\r\n" + // quoted names
                             e + " /out/e.tvg\n" +                  // unquoted, the last one at the end
                             "\"/nowhere/x.piw\" \"/out/x.tvg\"\n" + // missing: copied unchanged
                             "\"" + path("d.tvg") + "\" \"/out/d.piw\"\n")
                                .toUtf8();
    const QString listFile = path(QStringLiteral("in.lst"));
    ASSERT_TRUE(writeBytes(listFile, list));

    // A buffer too small is refused and leaves nothing behind.
    char16_t small[8];
    // The filler makes a write visible: a refused call must leave the first unit as '#', not even
    // set to a terminator.
    std::fill(std::begin(small), std::end(small), u'#');
    EXPECT_EQ(MakeCvListN(u16(listFile).c_str(), small, 8), 0);
    EXPECT_EQ(small[0], u'#');
    const QString tempDir = QFileInfo(_oMakeFullTempName(QStringLiteral("x"))).absolutePath();
    EXPECT_FALSE(QFile::exists(tempDir + QStringLiteral("/a.piw")));
    EXPECT_FALSE(QFile::exists(tempDir + QStringLiteral("/_TmpLst_.Cnv")));

    char16_t buf[tvanecv::kCvPathUnits];
    // The result is the length of the list's path in UTF-16 units without the terminator, which is
    // why buf[n] must be 0.
    const int n = MakeCvList(u16(listFile).c_str(), buf);
    ASSERT_GT(n, 0);
    const QString out = QString::fromUtf16(buf, n);
    EXPECT_EQ(buf[n], 0);
    EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("_TmpLst_.Cnv"));
    const QString copy = tempDir + QStringLiteral("/a.piw");
    // The source was written at revision 10 and its copy reads as 2, so the copy is a rewrite in
    // the older layout, not a duplicate of the bytes.
    EXPECT_EQ(fileRevision(copy), 2);
    // Of four input rows three remain. The first now names the temporary copy as its source, the
    // next two keep their text and quoting, and the .tvg row is gone. Every row ends in CR LF,
    // including those that came with a bare LF.
    EXPECT_EQ(QString::fromUtf8(readBytes(out)),
              "\"" + copy + "\" \"/out/a.tvg\"\r\n" + e + " /out/e.tvg\r\n" + "\"/nowhere/x.piw\" \"/out/x.tvg\"\r\n");
    // Removes both the list and the copies made for it, so the list's content has to be read
    // before this call.
    KillCvList();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(copy));

    // A list that needs no copy: 0 and the buffer untouched.
    ASSERT_TRUE(writeBytes(listFile, ("\"" + e + "\" \"/out/e.tvg\"\n").toUtf8()));
    // The buffer still holds the path from the earlier call, so it is filled again before checking
    // that nothing is written.
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(MakeCvList(u16(listFile).c_str(), buf), 0);
    EXPECT_EQ(buf[0], u'#');
    EXPECT_EQ(MakeCvList(u16(path(QStringLiteral("none.lst"))).c_str(), buf), 0);
}

TEST_F(BatchLib, SymbolFilesBothWays) {
    const QString src = path(QStringLiteral("src.tvg"));
    ASSERT_TRUE(writeDrawing(src, textAndBlock));
    // The older symbol file holds no block: the block's members stand in its place.
    const struct { const char* name; int revision, members; } rows[] = {{"part.syd", 20, 2}, {"part.syw", 10, 3}};
    for (const auto& [name, revision, members] : rows) {
        SCOPED_TRACE(name);
        const QString sym = path(QString::fromLatin1(name));
        ASSERT_EQ(CvDataZil(u16(src).c_str(), u16(sym).c_str(), 4, nullptr), 1);
        EXPECT_EQ(fileRevision(sym), revision);
        // Back into a drawing: the symbol file's entities are placed.
        const QString back = path(QStringLiteral("back.tvg"));
        ASSERT_EQ(CvDataZil(u16(sym).c_str(), u16(back).c_str(), 4, nullptr), 1);
        CZlBase db(1);
        plat::CFile f;
        ASSERT_TRUE(f.Open(back, plat::CFile::modeRead));
        plat::CArchive ar(&f, plat::CArchive::load);
        ASSERT_EQ(db.ckRead(ar, 1, 3, 1), 1);
        // They come back as one symbol named after the file, which the drawing reader makes a
        // block of its members.
        CZlEntGrp* g = db.thisEntGrpRoot();
        ASSERT_EQ(g->ckGetEntCn(), 1);
        CZlBlock* block = CZlBlock::s_ckAsBlock(g->ckGetEntAt(0));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->m_strName, QStringLiteral("part"));
        ASSERT_NE(block->thisGrp(), nullptr);
        EXPECT_EQ(block->thisGrp()->ckGetEntCn(), members);
    }
}

TEST_F(BatchLib, LayoutNamesAndParameterSwitches) {
    const QString prm = path(QStringLiteral("in.pry"));
    ASSERT_TRUE(writeParams(prm, true, true));
    // The temporary string lives only until this statement ends, while the parameter path is still
    // in use by later calls.
    SetDXFParam(u16(prm).c_str());
    EXPECT_EQ(GetDxfPrmPaper(), 1);
    EXPECT_EQ(GetDxfPrmOldCnv(), 0);
    // Each LAYOUT carries group code 1 twice: an empty text under AcDbPlotSettings and the sheet
    // name under AcDbLayout. A reader that took the first one would return empty names.
    const QByteArray dxf =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n"
        "0\nSECTION\n2\nOBJECTS\n"
        "0\nLAYOUT\n5\nA1\n100\nAcDbPlotSettings\n1\n\n100\nAcDbLayout\n1\nSheetA\n70\n1\n71\n1\n"
        "0\nLAYOUT\n5\nA2\n100\nAcDbPlotSettings\n1\n\n100\nAcDbLayout\n1\nSheetB\n70\n1\n71\n2\n"
        "0\nENDSEC\n0\nEOF\n";
    const QString file = path(QStringLiteral("l.dxf"));
    ASSERT_TRUE(writeBytes(file, dxf));
    // The count call has to come first: the name calls take only an index, counted from 0, and
    // answer from the file counted last.
    ASSERT_EQ(GetDxfLayoutCnt(u16(file).c_str()), 2);
    char name[260];
    GetDxfLayoutName(1, name);
    EXPECT_STREQ(name, "SheetB");
    GetDxfLayoutName(2, name); // at the count
    EXPECT_STREQ(name, "");
    // The name needs 7 bytes with its terminator. The array starts without any terminator, so the
    // comparison below holds only if the call writes one.
    char tiny[4] = {'#', '#', '#', '#'};
    GetDxfLayoutNameN(0, tiny, 4); // "SheetA" does not fit: empty
    EXPECT_STREQ(tiny, "");
    EXPECT_EQ(GetDxfLayoutCnt(u16(path(QStringLiteral("l.txt"))).c_str()), 0);
    // Through the converter: no layouts.
    ASSERT_TRUE(writeParams(prm, false, true));
    // The file was rewritten under the same path without another SetDXFParam, so the switch is
    // read from the file at the time of the query.
    EXPECT_EQ(GetDxfPrmOldCnv(), 1);
    EXPECT_EQ(GetDxfLayoutCnt(u16(file).c_str()), 0);
    // The path is process-wide state and points into this test's folder, which is removed with the
    // fixture.
    SetDXFParam(u"");
}

TEST_F(BatchLib, DialogsWithoutAGuiApplicationGiveEmptyTexts) {
    // Both texts start non-empty, so the zeros checked below must have been written by the call.
    char16_t folder[8] = {u'x', 0}, name[8] = {u'y', 0};
    DlgDxfParam(nullptr, folder, name, 1);
    EXPECT_EQ(folder[0], 0);
    EXPECT_EQ(name[0], 0);
    DlgOldvState(nullptr, 1); // shows nothing, returns
    EXPECT_EQ(CheckResource(), 1);
}

TEST_F(BatchLib, ViewerKeyChosenByTheProgramInTheBaseFolder) {
    // Host at <root>/App/bin/host: the base folder is <root>/App.
    const QString app = path(QStringLiteral("App"));
    QDir().mkpath(app + QStringLiteral("/bin"));
    tvanecv::setHostExeForTests(u16(app + QStringLiteral("/bin/host")).c_str());
    const QString tvStyle = path(QStringLiteral("tv")), viewStyle = path(QStringLiteral("view"));
    // Both style folders get the same files, so which log disappears shows which folder was
    // chosen.
    for (const QString& s : {tvStyle, viewStyle}) {
        QDir().mkpath(s);
        ASSERT_TRUE(writeBytes(s + QStringLiteral("/ZilOvfS.ini"), "[ConvHist]\r\nconvHistoryFlag=1\r\n"));
        ASSERT_TRUE(writeBytes(s + QStringLiteral("/ZilOvf.log"), "log"));
    }
    setFolders(QString(), tvStyle);
    plat::RegKey viewer;
    ASSERT_TRUE(viewer.create(plat::RegRoot::CurrentUser, QStringLiteral("SOFTWARE\\Vorne\\Kestrova\\2013\\General")));
    viewer.setString(QStringLiteral("StylePath"), viewStyle);

    // With no program file under the base folder yet, the converter's own key applies, and
    // ClearOvLog works on its style folder.
    tvanecv::cvChooseFolders();
    ClearOvLog();
    EXPECT_FALSE(QFile::exists(tvStyle + QStringLiteral("/ZilOvf.log")));
    EXPECT_TRUE(QFile::exists(viewStyle + QStringLiteral("/ZilOvf.log")));

    QDir().mkpath(app + QStringLiteral("/PROGRAM"));
    // One byte is enough here, as the file's presence switches the choice to the viewer's key. The
    // folders are then chosen again, and the style path comes back with a slash added to the
    // stored text.
    ASSERT_TRUE(writeBytes(app + QStringLiteral("/PROGRAM/kestrova.exe"), "x"));
    EXPECT_EQ(tvanecv::cvChooseFolders().stylePath, viewStyle + u'/');
    ClearOvLog();
    EXPECT_FALSE(QFile::exists(viewStyle + QStringLiteral("/ZilOvf.log")));
}

} // namespace
