// Opening files into the document: the failure table, native drawings at several scales, the
// share lock against other programs, the conversion hand-off, DXF read directly, and the
// automation load.

#include "tests/cmd/docopen_support.h"

#include "cmd/ops/core/operate.h"
#include "db/dxf/params/conv_prms.h"
#include "db/geom/mvar.h"
#include "res/zil_res.h"
#include "tests/support/child_process.h"
#include "ui/settings/conv_settings.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <optional>

#include <sys/stat.h>

namespace {

using docopen::DocOpenTest;
using docopen::FrameStandIn;
using docopen::Line;

std::vector<Line> randomLines(int n, double scale, quint32 seed) {
    QRandomGenerator rng(seed);
    std::vector<Line> out;
    for (int i = 0; i < n; ++i) {
        auto v = [&] { return (rng.generateDouble() * 2.0 - 1.0) * scale; };
        out.push_back({{v(), v()}, {v(), v()}});
    }
    return out;
}

const CZlLine* lineAt(CZilDoc& doc, int i) { return dynamic_cast<const CZlLine*>(doc.thisEntGrpRoot()->ckGetEntAt(i)); }

TEST_F(DocOpenTest, FailuresOfTheOpenTable) {
    ASSERT_TRUE(docopen::writeDrawing(file("whole.tvg"), randomLines(40, 100.0, 1)));
    const QByteArray whole = docopen::readBytes(file("whole.tvg"));
    ASSERT_GT(whole.size(), 200);
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.tvg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe.tvg")).constData(), 0600), 0);
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // none: not written
        std::vector<UINT> boxes;
    } cases[] = {
        {"missing.tvg", {}, {3034}},
        {"folder.tvg", {}, {3034}},
        {"pipe.tvg", {}, {3034}},
        // The older editions' revisions and texts no edition wrote are refused without a word.
        {"rev10.tvg", docopen::revisionOnlyFile("T-Vane Brandel V7.0/WR2"), {}},
        {"rev1.tvg", docopen::revisionOnlyFile("T-Vane Brandel V3.0/W"), {}},
        {"future.tvg", docopen::revisionOnlyFile("T-Vane Celest 2099"), {}},
        // Damaged drawings reach the reader, which refuses them.
        {"garbage.tvg", QByteArray(300, '\x5a'), {3037}},
        {"cut.tvg", whole.left(whole.size() / 2), {3037}},
        {"headonly.tvg", whole.left(120), {3037}},
        {"empty.tvg", QByteArray(), {3037}},
        // The other product's archived drawings go to the native reader, which has none.
        {"other.dwx", QByteArray("!<arch>\n") + QByteArray(100, '\0'), {3037}},
        {"other.dwg", QByteArray("!<arch>\n") + QByteArray(100, '\0'), {3037}},
        {"notes.txt", QByteArray("text"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        if (c.bytes) {
            ASSERT_TRUE(docopen::writeBytes(path, *c.bytes));
        }
        const size_t before = m_boxes.requests().size();
        CZilDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        std::vector<UINT> shown;
        for (size_t i = before; i < m_boxes.requests().size(); ++i) shown.push_back(m_boxes.requests()[i].messageId);
        EXPECT_EQ(shown, c.boxes);
        if (!shown.empty()) {
            EXPECT_TRUE(m_boxes.requests().back().text.contains(path));
        }
        EXPECT_FALSE(doc.ckIsShareLocked());
        EXPECT_EQ(doc.m_bSaveAs, 0);
        EXPECT_EQ(_CKMVar::sm_bV4PiwCnvMode, 0);
    }
}

TEST_F(DocOpenTest, NoMemoryWhileReadingFailsTheOpenWithItsOwnMessage) {
    const QString path = file(QStringLiteral("lines.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, randomLines(500, 10.0, 9)));
    for (int after : {0, 250, 499}) {
        SCOPED_TRACE(after);
        const size_t before = m_boxes.requests().size();
        CZilDoc doc;
        CZlEnt::s_ckFailCreateAfter(after);
        const bool opened = doc.OnOpenDocument(path);
        CZlEnt::s_ckFailCreateAfter(-1);
        EXPECT_FALSE(opened);
        ASSERT_EQ(m_boxes.requests().size(), before + 1);
        EXPECT_EQ(m_boxes.requests().back().messageId, 2136u);
        EXPECT_EQ(m_boxes.requests().back().text, QStringLiteral("メモリが不足しているため、実行できません。"));
        EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 0);
        EXPECT_FALSE(doc.ckIsShareLocked());
    }
    // With memory back the same file opens whole.
    CZilDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 500);
}

TEST_F(DocOpenTest, NativeDrawingsOpenWholeAtEveryScale) {
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        const QString path = file(QStringLiteral("d%1.tvg").arg(scale));
        const std::vector<Line> lines = randomLines(200, scale, quint32(scale * 7 + 3));
        ASSERT_TRUE(docopen::writeDrawing(path, lines));
        CZilDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_TRUE(m_boxes.requests().empty());
        ASSERT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), int(lines.size()));
        for (int i = 0; i < int(lines.size()); ++i) {
            const CZlLine* l = lineAt(doc, i);
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->vs().x, lines[size_t(i)].a.x);
            EXPECT_EQ(l->ve().y, lines[size_t(i)].b.y);
        }
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(doc.m_bSaveAs, 0);
    }
    // Degenerate drawings: nothing at all, a zero-length line, coincident lines.
    const std::vector<std::vector<Line>> degenerate = {
        {}, {{{5, 5}, {5, 5}}}, {{{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}}};
    for (size_t k = 0; k < degenerate.size(); ++k) {
        const QString path = file(QStringLiteral("deg%1.tvg").arg(k));
        ASSERT_TRUE(docopen::writeDrawing(path, degenerate[k]));
        CZilDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), int(degenerate[k].size()));
    }
}

TEST_F(DocOpenTest, OpenDrawingIsLockedAgainstOtherProgramsUntilReleased) {
    const QString path = file(QStringLiteral("a.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, randomLines(3, 10.0, 5)));
    EXPECT_FALSE(plat::ShareLock::isHeldElsewhere(path));
    {
        CZilDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_TRUE(doc.ckIsShareLocked());
        EXPECT_TRUE(plat::ShareLock::isHeldElsewhere(path));
        // Locking again (as after a save) keeps one lock, not a conflict with itself.
        doc.ckShareLockFile(path);
        EXPECT_TRUE(doc.ckIsShareLocked());
        doc.ckShareReleaseFile();
        EXPECT_FALSE(plat::ShareLock::isHeldElsewhere(path));
        doc.ckShareLockFile(path);
        EXPECT_TRUE(plat::ShareLock::isHeldElsewhere(path));
    }
    // The document's end releases it.
    EXPECT_FALSE(plat::ShareLock::isHeldElsewhere(path));
    // Nothing is locked on a file another program holds, nor on what is no regular file.
    plat::ShareLock other;
    ASSERT_TRUE(other.lock(path));
    CZilDoc doc;
    doc.ckShareLockFile(path);
    EXPECT_FALSE(doc.ckIsShareLocked());
    other.release();
    for (const QString& bad : {file(QStringLiteral("none.tvg")), m_dir.path()}) {
        EXPECT_FALSE(other.lock(bad));
        EXPECT_FALSE(plat::ShareLock::isHeldElsewhere(bad));
    }
}

TEST_F(DocOpenTest, FileHeldByAnotherProgramAsksAndOpensForSaveAsOnly) {
    const QString path = file(QStringLiteral("held.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, randomLines(7, 1.0, 9)));
    plat::ShareLock other;
    ASSERT_TRUE(other.lock(path));
    {
        CZilDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(boxIds(), std::vector<UINT>{3035});
        EXPECT_EQ(m_boxes.requests().back().type & 0xF, UINT(MB_YESNO));
        EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 0);
        EXPECT_EQ(doc.m_bSaveAs, 0);
    }
    m_boxes.setAnswer(IDYES);
    CZilDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 7);
    EXPECT_EQ(doc.m_bSaveAs, 1);
    // The other program's lock is left alone.
    other.release();
    EXPECT_FALSE(plat::ShareLock::isHeldElsewhere(path));
}

// Two running instances of the program: the drawing one has open is held for the other.
TEST_F(DocOpenTest, DrawingOpenInAnotherInstanceIsHeld) {
    const QString path = file(QStringLiteral("shared.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, randomLines(4, 1e-3, 31)));
    tvtest::ChildProcess other(QStringLiteral("--docopen-child"));
    ASSERT_EQ(other.ask(QStringLiteral("open ") + path), QStringLiteral("open 1"));
    ASSERT_EQ(other.ask(QStringLiteral("locked")), QStringLiteral("locked 1"));
    {
        CZilDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(boxIds(), std::vector<UINT>{3035});
    }
    m_boxes.setAnswer(IDYES);
    {
        CZilDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.m_bSaveAs, 1);
        EXPECT_FALSE(doc.ckIsShareLocked());
    }
    // Once the other instance closed it, it opens without a question and is held here.
    ASSERT_EQ(other.ask(QStringLiteral("close")), QStringLiteral("closed"));
    CZilDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(boxIds().size(), 2u);
    EXPECT_EQ(doc.m_bSaveAs, 0);
    EXPECT_TRUE(doc.ckIsShareLocked());
    // The other instance is now the one that asks; answered No there, it does not open.
    EXPECT_EQ(other.ask(QStringLiteral("open ") + path), QStringLiteral("open 0"));
}

// Another instance opening the drawing while this one is still reading it finds it held: the
// look for another program's lock already holds this one's, so exactly one of the two opens it
// for writing and the other asks.
TEST_F(DocOpenTest, DrawingOpenedByAnotherInstanceWhileReadingIsHeld) {
    const QString path = file(QStringLiteral("race.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, randomLines(5, 1e7, 33)));
    tvtest::ChildProcess other(QStringLiteral("--docopen-child"));
    FrameStandIn frame;
    QString otherOpen;
    // The hand-off of the file to read comes between the look and the read.
    frame.fileToRead = [&](const QString& p) {
        if (otherOpen.isEmpty()) otherOpen = other.ask(QStringLiteral("open ") + path);
        return p;
    };
    CZilDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(otherOpen, QStringLiteral("open 0"));
    EXPECT_TRUE(doc.ckIsShareLocked());
    EXPECT_EQ(doc.m_bSaveAs, 0);
    EXPECT_TRUE(boxIds().empty());
    EXPECT_EQ(other.ask(QStringLiteral("locked")), QStringLiteral("locked 0"));
}

// Two other instances told to open one drawing at the same moment, round after round: one holds
// it, the other finds it held, never both nor neither.
TEST_F(DocOpenTest, TwoInstancesOpeningOneDrawingAtOnceOpenItOnce) {
    const QString path = file(QStringLiteral("both.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, randomLines(3, 1e-3, 35)));
    tvtest::ChildProcess first(QStringLiteral("--docopen-child"));
    tvtest::ChildProcess second(QStringLiteral("--docopen-child"));
    for (int round = 0; round < 25; ++round) {
        first.send(QStringLiteral("open ") + path);
        second.send(QStringLiteral("open ") + path);
        const QString a = first.line(), b = second.line();
        ASSERT_NE(a == QStringLiteral("open 1"), b == QStringLiteral("open 1")) << round << " " << a.toStdString()
                                                                                 << " " << b.toStdString();
        tvtest::ChildProcess& opener = a == QStringLiteral("open 1") ? first : second;
        EXPECT_EQ(opener.ask(QStringLiteral("locked")), QStringLiteral("locked 1")) << round;
        ASSERT_EQ(first.ask(QStringLiteral("close")), QStringLiteral("closed"));
        ASSERT_EQ(second.ask(QStringLiteral("close")), QStringLiteral("closed"));
        EXPECT_FALSE(plat::ShareLock::isHeldElsewhere(path)) << round;
    }
}

TEST_F(DocOpenTest, ConversionHandOffDecidesTheFileRead) {
    // A DXF whose parameters ask for the outside converter goes through the hand-off.
    CZlDxfConvPrms prms;
    prms.m_in.m_nInAnotPropSw = 1;
    const QString prm = file(QStringLiteral("user.pry"));
    ASSERT_EQ(prms.ckSaveParamFile(prm), 1);
    Zilui_SetConvTempFile(prm);
    const QString dxf = file(QStringLiteral("in.dxf"));
    ASSERT_TRUE(docopen::writeBytes(dxf, "0\nEOF\n"));
    const QString converted = file(QStringLiteral("converted.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(converted, randomLines(4, 50.0, 11)));

    FrameStandIn frame;
    frame.needsConversion = [](const QString& p) { return p.endsWith(QLatin1String(".dxf")) ? 1 : 0; };
    frame.fileToRead = [&](const QString& p) { return p == dxf ? converted : p; };
    {
        CZilDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(dxf));
        EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 4);
        // Neither the DXF nor the working file is locked; the conversion mode is over.
        EXPECT_FALSE(doc.ckIsShareLocked());
        EXPECT_FALSE(plat::ShareLock::isHeldElsewhere(converted));
        EXPECT_EQ(_CKMVar::sm_bV4PiwCnvMode, 0);
        EXPECT_EQ(frame.count(zilmsg::GetRefFnameL::kMessage), 1);
        EXPECT_EQ(frame.count(zilmsg::ChkDocCount::kMessage), 1);
    }
    // A failed conversion (empty answer) fails without a message of its own.
    frame.fileToRead = [](const QString&) { return QString(); };
    {
        CZilDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(dxf));
        EXPECT_TRUE(m_boxes.requests().empty());
    }
    // Native drawings ask the hand-off too, and are locked when it answers their own path.
    frame.fileToRead = {};
    const QString tvg = file(QStringLiteral("n.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(tvg, randomLines(2, 1.0, 12)));
    CZilDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(tvg));
    EXPECT_TRUE(doc.ckIsShareLocked());
    EXPECT_EQ(frame.asked.back(), tvg);
    Zilui_SetConvTempFile(QString());
}

TEST_F(DocOpenTest, DxfIsReadDirectlyWithTheDefaultParameters) {
    const QString dxf = file(QStringLiteral("direct.dxf"));
    ASSERT_TRUE(docopen::writeBytes(dxf, "0\nSECTION\n2\nENTITIES\n"
                                         "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n10.0\n21\n5.0\n31\n0.0\n"
                                         "0\nENDSEC\n0\nEOF\n"));
    FrameStandIn frame;
    frame.needsConversion = [](const QString&) { return 1; };
    // Twice: the stop that ends the first read's progress display does not stop the second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CZilDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(dxf));
        EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 1);
        EXPECT_EQ(frame.count(zilmsg::GetRefFnameL::kMessage), 0);
        EXPECT_TRUE(doc.ckIsShareLocked());
        EXPECT_EQ(_CKMVar::sm_bV4PiwCnvMode, 0);
    }
    EXPECT_TRUE(m_boxes.requests().empty());
}

TEST_F(DocOpenTest, AutomationLoadGivesANewDatabase) {
    const QString path = file(QStringLiteral("auto.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, randomLines(6, 1e3, 13)));
    CZilDoc doc;
    std::unique_ptr<CZlBase> loaded(doc.cxLoadFile(path));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded.get(), doc.ckGetDBase());
    EXPECT_EQ(loaded->thisEntGrpRoot()->ckGetEntCn(), 6);
    EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 0);
    EXPECT_TRUE(m_boxes.requests().empty());
    // Missing files and folders: 3034 and nothing.
    for (const QString& bad : {file(QStringLiteral("none.tvg")), m_dir.path()}) {
        EXPECT_EQ(doc.cxLoadFile(bad), nullptr);
        EXPECT_EQ(m_boxes.requests().back().messageId, 3034u);
    }
    // A damaged drawing: null, without a message of this function.
    const size_t before = m_boxes.requests().size();
    ASSERT_TRUE(docopen::writeBytes(file(QStringLiteral("bad.tvg")), QByteArray(100, '\x01')));
    EXPECT_EQ(doc.cxLoadFile(file(QStringLiteral("bad.tvg"))), nullptr);
    EXPECT_EQ(m_boxes.requests().size(), before);
}

TEST_F(DocOpenTest, NewDrawingIsEmptyAndUnmodified) {
    CZilDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 0);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace

namespace {

void spin(int ms = 50) {
    const QDeadlineTimer d(ms);
    while (!d.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// In the running program: the drawing opens through the application with the default tool,
// a second document of the same file is refused as already open (not as held by another
// program), and symbols go to the application.
TEST_F(DocOpenTest, InTheProgramAnOpenDrawingIsAlreadyOpenNotHeld) {
    const QString path = file(QStringLiteral("prog.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, randomLines(5, 20.0, 21)));
    ASSERT_TRUE(m_app.InitInstance());
    CMainFrame* frame = m_app.ckGetMainFrame();
    ASSERT_NE(frame, nullptr);
    CZilDoc* doc = m_app.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    spin();
    EXPECT_EQ(doc->thisEntGrpRoot()->ckGetEntCn(), 5);
    EXPECT_TRUE(doc->ckIsShareLocked());
    ASSERT_NE(doc->ckGetOperate(), nullptr);
    EXPECT_EQ(doc->ckGetCurrCmdID(), 1011u);
    EXPECT_TRUE(m_boxes.requests().empty());
    {
        CZilDoc again;
        EXPECT_FALSE(again.OnOpenDocument(path));
        EXPECT_EQ(boxIds(), std::vector<UINT>{3036});
        EXPECT_FALSE(again.ckIsShareLocked());
    }
    // An SXF drawing: read with its base point at the origin, not locked, and no figure file
    // of it left registered with the frame once the open is over.
    const QString sfc = file(QStringLiteral("plan.sfc"));
    {
        CZilDoc src;
        for (const Line& l : randomLines(3, 100.0, 22)) {
            auto* e = new CZlLine();
            e->vs() = l.a;
            e->ve() = l.b;
            src.thisEntGrpRoot()->ckInc(e, 0, 0, nullptr);
        }
        CZlBase::sm_bSXF_APIMode = 1;
        ASSERT_EQ(src.thisEntGrpRoot()->ckWriteSXF(sfc), 1);
    }
    {
        CZilDoc sxf;
        sxf.ckGetDBase()->theZlRef().m_vtBase = tagDVT2D{7.0, 8.0};
        ASSERT_TRUE(sxf.OnOpenDocument(sfc));
        EXPECT_EQ(sxf.thisEntGrpRoot()->ckGetEntCn(), 3);
        EXPECT_EQ(sxf.ckGetDBase()->theZlRef().m_vtBase.x, 0.0);
        EXPECT_EQ(sxf.ckGetDBase()->theZlRef().m_vtBase.y, 0.0);
        EXPECT_FALSE(sxf.ckIsShareLocked());
        EXPECT_TRUE(sxf.m_manageSxfFiles.isEmpty());
        EXPECT_TRUE(frame->ckGetManageSxfFiles().isEmpty());
    }
    // Raster folders of SXF files are handed to the frame only while a file is appended.
    {
        const QString folder = file(QStringLiteral("plan.sfc.Files/"));
        CZilDoc target;
        target.ckSetManageSXFFiles(folder);
        for (int id : {1100, 1001, 1002}) {
            auto* op = new CKOperate;
            op->ckInitialize(&target, &target, target.ckGetDBase(), id, 4, 0);
            delete target.m_pOperate;
            target.m_pOperate = op;
            target.ckSetManageSXFFiles(folder);
        }
        const auto& listed = frame->ckGetManageSxfFiles();
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed.begin().value().count, 2);
        frame->ckDelManageSxfFiles(folder);
        frame->ckDelManageSxfFiles(folder);
        EXPECT_TRUE(frame->ckGetManageSxfFiles().isEmpty());
    }
    // A symbol goes to the application, which shows it in a drawing of its own; the document
    // asked to read it is not kept under the symbol's name.
    const QString symbol = file(QStringLiteral("part.SYD"));
    ASSERT_TRUE(docopen::writeDrawing(symbol, randomLines(2, 1.0, 23)));
    const size_t opened = m_app.opened.size();
    const size_t docs = m_app.ckGetDocTemplate()->GetDocuments().size();
    CZilDoc viaSymbol;
    EXPECT_FALSE(viaSymbol.OnOpenDocument(symbol));
    ASSERT_EQ(m_app.opened.size(), opened + 1);
    EXPECT_EQ(m_app.opened.back(), symbol);
    EXPECT_EQ(m_app.ckGetDocTemplate()->GetDocuments().size(), docs + 1);
    for (CZilDoc* d : m_app.ckGetDocTemplate()->GetDocuments()) EXPECT_NE(d->GetPathName(), symbol);
    EXPECT_EQ(viaSymbol.thisEntGrpRoot()->ckGetEntCn(), 0);
    frame->close();
    spin();
    m_app.ExitInstance();
    EXPECT_FALSE(plat::ShareLock::isHeldElsewhere(path));
}

} // namespace
