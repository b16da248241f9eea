// Saves that end early, however they end: the previous file keeps its name, no working file
// stays, the drawing stays modified and a box names the cause; a command that throws ends with
// a box and the program goes on. Exports that fail say why, and an emptied drawing is saved.

#include "docsave_support.h"

#include "cmd/app/main_frame.h"
#include "db/core/hole.h"
#include "db/file/native/container.h"
#include "db/special/datum.h"
#include "ui/frame/cmd_actions.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/frame_ids.h"

#include <QAction>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

namespace {

using tvtest::DocSaveTest;
using tvtest::FailingDoc;
using tvtest::readBytes;
using tvtest::writeBytes;

QString osReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// The files of a folder, hidden ones included.
QStringList savedFilesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST_F(DocSaveTest, ChunksArePackedInPlaceWhenNoThreadCanStart) {
    // Three chunks and more of records, over a file that is there.
    const QString path = file(QStringLiteral("many.tvg"));
    ASSERT_TRUE(writeBytes(path, "before"));
    for (int i = 0; i < 40000; ++i) addLine(A, {double(i), 0.0}, {double(i), 1e3 + i});
    A->SetModifiedFlag(TRUE);
    zlnative::ckSetThreadStartFailsForTests(true);
    const bool saved = A->OnSaveDocument(path);
    zlnative::ckSetThreadStartFailsForTests(false);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(A->IsModified());
    EXPECT_TRUE(workFiles().isEmpty());
    auto back = tvtest::readDrawing(path);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 40000);
    auto* last = dynamic_cast<CZlLine*>(back->thisEntGrpRoot()->ckGetEntAt(39999));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->ve().y, 1e3 + 39999);
}

TEST_F(DocSaveTest, AnExceptionHalfWayPutsTheFileBack) {
    const struct {
        const char* name;
        std::exception_ptr thrown;
        UINT box;
        QString tail; // the end of the box's text; empty: not checked
    } cases[] = {
        // No thread could start, memory ran out: the memory box.
        {"thread", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again))),
         2136, {}},
        {"memory", std::make_exception_ptr(std::bad_alloc()), 2136, {}},
        {"platform memory", std::make_exception_ptr(plat::CMemoryException()), 2136, {}},
        // Anything else: the write failure with what is known of it.
        {"other", std::make_exception_ptr(std::runtime_error("odd state")), 3049, QStringLiteral("\n\nodd state")},
        {"system", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::read_only_file_system))),
         3049, QStringLiteral("\n\n") + osReason(EROFS)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QStringLiteral("kept.tvg"));
        ASSERT_TRUE(writeBytes(path, "the user's drawing"));
        FailingDoc doc;
        doc.throwMidway = c.thrown;
        doc.SetModifiedFlag(TRUE);
        boxes.clear();
        EXPECT_FALSE(doc.OnSaveDocument(path));
        // The file under its name as it was, no backup of it, no working file.
        EXPECT_EQ(readBytes(path), QByteArray("the user's drawing"));
        EXPECT_EQ(savedFilesIn(m_dir.path()), QStringList{QStringLiteral("kept.tvg")});
        ASSERT_EQ(doc.written.size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(doc.written[0]));
        EXPECT_TRUE(workFiles().isEmpty());
        EXPECT_TRUE(doc.IsModified());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].messageId, c.box);
        if (!c.tail.isEmpty()) {
            EXPECT_TRUE(boxes[0].text.startsWith(path));
            EXPECT_TRUE(boxes[0].text.endsWith(c.tail)) << boxes[0].text.toStdString();
        }
    }
}

TEST_F(DocSaveTest, AFileThatCannotMoveAsideGivesTheSystemsReason) {
    // A name too long for its backup name: a real refusal that is not "exists".
    const QString longPath = file(QString(248, QLatin1Char('x')) + QStringLiteral(".tvg"));
    // The refusal of a read-only file system, from the test hook.
    const QString plainPath = file(QStringLiteral("ro.tvg"));
    const struct {
        QString path;
        int injected;
        int err;
    } cases[] = {{longPath, 0, ENAMETOOLONG}, {plainPath, EROFS, EROFS}, {plainPath, EACCES, EACCES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        ASSERT_TRUE(writeBytes(c.path, "the user's drawing"));
        addLine(A, {0, 0}, {1, 1});
        A->SetModifiedFlag(TRUE);
        boxes.clear();
        CZilDoc::s_nBackupErrorForTests = c.injected;
        const bool saved = A->OnSaveDocument(c.path);
        CZilDoc::s_nBackupErrorForTests = 0;
        EXPECT_FALSE(saved);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].messageId, 3049u);
        EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("\n\n") + osReason(c.err))) << boxes[0].text.toStdString();
        EXPECT_EQ(readBytes(c.path), QByteArray("the user's drawing"));
        EXPECT_TRUE(backups(c.path).isEmpty());
        EXPECT_TRUE(workFiles().isEmpty());
        EXPECT_TRUE(A->IsModified());
        QFile::remove(c.path);
    }
}

TEST_F(DocSaveTest, AThrowingCommandEndsWithABoxAndTheProgramGoesOn) {
    CZilDoc* doc = m_frame->ckGetActiveDocument();
    ASSERT_NE(doc, nullptr);
    const QString path = file(QStringLiteral("locked.tvg"));
    ASSERT_TRUE(writeBytes(path, "the user's drawing"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    doc->SetPathName(path);
    addLine(doc, {0, 0}, {3, 3});
    doc->SetModifiedFlag(TRUE);
    const struct {
        const char* name;
        std::exception_ptr thrown;
        UINT box;
        QString text;
    } cases[] = {
        {"memory", std::make_exception_ptr(std::bad_alloc()), 2136, {}},
        {"other", std::make_exception_ptr(std::logic_error("broken")),
         0, QStringLiteral("コマンドの実行中にエラーが発生しました。\n\nbroken")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The read-only file's box of the Save command throws.
        boxes.clear();
        onBox = [&](const plat::MessageBoxRequest& r) {
            if (r.messageId == 3049) std::rethrow_exception(c.thrown);
            return IDOK;
        };
        EXPECT_TRUE(m_frame->OnCommand(ID_FILE_SAVE, 0, nullptr));
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].messageId, c.box);
        if (!c.text.isEmpty()) EXPECT_EQ(boxes[1].text, c.text);
        EXPECT_EQ(readBytes(path), QByteArray("the user's drawing"));
        EXPECT_TRUE(doc->IsModified());
    }
    // The program goes on: the next commands run, and once the file may be written it is saved.
    onBox = nullptr;
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(m_frame->OnCommand(ID_FILE_SAVE, 0, nullptr));
    EXPECT_FALSE(doc->IsModified());
    auto back = tvtest::readDrawing(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 1);
}

TEST_F(DocSaveTest, DxfSavesOneAfterAnotherWriteEveryKind) {
    int dialogs = 0;
    const QString path = file(QStringLiteral("out.dxf"));
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog& dlg) {
        ++dialogs;
        dlg.ckChoose(path, 11);
        return IDOK;
    });
    addLine(A, {0, 0}, {1, 1});
    // One DXF save after another: each is written.
    for (int i = 0; i < 2; ++i) {
        A->SetModifiedFlag(TRUE);
        EXPECT_EQ(A->_OnFileSaveAs(), 1);
        EXPECT_TRUE(QFile::remove(path));
    }
    EXPECT_TRUE(boxes.empty());
    dialogs = 0;
    CZlEntGrp* grp = A->thisEntGrpRoot();
    for (int i = 0; i < 2; ++i) grp->ckInc(new CZlHole(), 1, 0, nullptr);
    grp->ckInc(new CZlDatum(), 1, 0, nullptr);
    // Holes, dimensions, blocks and datums are written too.
    for (int type : {12, 15, 99})
        if (CZlEnt* e = CZlEnt::ckCreate(type, grp)) grp->ckInsert(grp->ckGetEntCn(), e, 1);
    A->SetModifiedFlag(TRUE);
    EXPECT_EQ(A->_OnFileSaveAs(), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_FALSE(A->IsModified());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DocSaveTest, AnEmptySxfSaveSaysWhy) {
    const QString path = file(QStringLiteral("empty.sfc"));
    A->SetModifiedFlag(TRUE);
    EXPECT_FALSE(A->OnSaveDocument(path));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("出力できる要素がありません。"))) << boxes[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(DocSaveTest, AnEmptiedNamedDrawingSavesAndClosingAsks) {
    CZilDoc* doc = m_frame->ckGetActiveDocument();
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<QWidget*>(doc->ckGetFirstView());
    ASSERT_NE(view, nullptr);
    const QString path = file(QStringLiteral("emptied.tvg"));
    CZlBase* db = doc->ckGetDBase();
    db->ckOnCmdBegin(1, 0, nullptr);
    db->thisEntGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {10, 0}), 1, 0, nullptr);
    db->ckOnCmdEnd(1, nullptr);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->SetPathName(path);
    const auto saveEnabled = [&] {
        CCmdUI state(nullptr, ID_FILE_SAVE);
        m_frame->OnCmdMsg(ID_FILE_SAVE, CN_UPDATE_COMMAND_UI, &state);
        return state.m_bEnableChanged && state.m_bEnabled;
    };

    // Undone by its key: the drawing is empty and differs from its file.
    view->setFocus();
    tvtest::spinEvents();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    tvtest::spinEvents();
    ASSERT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), 0);
    ASSERT_TRUE(doc->IsModified());
    EXPECT_TRUE(saveEnabled());
    // Saved by its key: the file is empty too.
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    tvtest::spinEvents();
    EXPECT_FALSE(doc->IsModified());
    auto back = tvtest::readDrawing(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 0);
    EXPECT_FALSE(saveEnabled());

    // Emptied again and closed: the close asks; Cancel keeps it open, Yes saves it.
    addLine(doc, {1, 1}, {2, 2});
    ASSERT_TRUE(doc->OnSaveDocument(path));
    db->thisEntGrpRoot()->_ckRemove(0, 1, 1);
    doc->SetModifiedFlag(TRUE);
    const int open = m_app->ckGetDocCn();
    boxes.clear();
    onBox = [](const plat::MessageBoxRequest&) { return IDCANCEL; };
    // Closed from the menu: its action.
    QAction* close = tvui::CKCmdActions::instance()->Action(ID_FILE_CLOSE);
    ASSERT_NE(close, nullptr);
    close->trigger();
    tvtest::spinEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("への変更を保存しますか?")));
    EXPECT_EQ(m_app->ckGetDocCn(), open);
    boxes.clear();
    onBox = [](const plat::MessageBoxRequest& r) { return r.messageId == 0 ? IDYES : IDNO; };
    close->trigger();
    tvtest::spinEvents();
    EXPECT_EQ(m_app->ckGetDocCn(), open - 1);
    back = tvtest::readDrawing(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 0);

    // A drawing never saved and empty has nothing to lose: no question.
    CZilDoc* fresh = m_frame->ckGetActiveDocument();
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->GetPathName().isEmpty());
    fresh->SetModifiedFlag(TRUE);
    boxes.clear();
    fresh->OnFileClose();
    EXPECT_TRUE(boxes.empty());
}

} // namespace
