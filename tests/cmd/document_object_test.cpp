// The document object: title forms and the modified mark, closing its frame, the zoom-all
// extent, the file-name and revision tables, the base folders and its own update handlers.

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "ui/frame/ex_frame.h"
#include "cmd/pages/sheet_frame.h"
#include "document_support.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/head_rec.h"
#include "db/core/pic_info.h"
#include "platform/msgbox.h"
#include "tests/db/undo_support.h"

#include <QString>

using namespace doctest;

namespace {

struct TitleCase {
    const char* path; // empty: a new drawing titled "図面1"
    const char* plain;
    const char* marked;
};

TEST(DocumentTitle, PathAndMarkForms) {
    // The mark goes between the file name and the folder. The folder keeps its trailing separator,
    // and a slash, a backslash or a bare drive colon each end it: C:a.tvg gives the name a.tvg and
    // the folder C:.
    const TitleCase cases[] = {
        {"/d/a.tvg", "a.tvg /d/", "a.tvg [更新] /d/"},
        {"C:\\d\\a.tvg", "a.tvg C:\\d\\", "a.tvg [更新] C:\\d\\"},
        {"C:a.tvg", "a.tvg C:", "a.tvg [更新] C:"},
        {"/tmp/x y/図面 2.tvg", "図面 2.tvg /tmp/x y/", "図面 2.tvg [更新] /tmp/x y/"},
        {"", "図面1", "図面1 [更新]"},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.path);
        CZilDoc doc;
        const QString path = QString::fromUtf8(c.path);
        if (path.isEmpty()) doc.SetTitle(QStringLiteral("図面1"));
        else doc.SetPathName(path);
        EXPECT_EQ(doc.GetTitle(), QString::fromUtf8(c.plain));
        // A title given with a path is ignored.
        if (!path.isEmpty()) {
            doc.SetTitle(QStringLiteral("other"));
            EXPECT_EQ(doc.GetTitle(), QString::fromUtf8(c.plain));
        }
        doc.SetModifiedFlag(TRUE);
        doc.SetModifiedFlag(TRUE);
        EXPECT_EQ(doc.GetTitle(), QString::fromUtf8(c.marked));
        EXPECT_TRUE(doc.IsModified());
        doc.SetModifiedFlag(FALSE);
        EXPECT_EQ(doc.GetTitle(), QString::fromUtf8(c.plain));
        EXPECT_FALSE(doc.IsModified());
        // The mark alone, the flag left as it is.
        doc.ckShowModifiedMark(TRUE);
        EXPECT_EQ(doc.GetTitle(), QString::fromUtf8(c.marked));
        EXPECT_FALSE(doc.IsModified());
        doc.ckShowModifiedMark(FALSE);
        EXPECT_EQ(doc.GetTitle(), QString::fromUtf8(c.plain));
    }
}

TEST(DocumentTitle, ChildDocumentMarkedOnce) {
    CZilDoc doc;
    doc.SetTitle(QStringLiteral("部品"));
    doc.m_nChildStatus = 4;
    // Since the flag of a child document stays FALSE, each of these calls looks like the first
    // change. The title must still carry the mark once, so the flag cannot be what guards against
    // doubling it.
    for (int i = 0; i < 3; ++i) doc.SetModifiedFlag(TRUE);
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("部品 [更新]"));
    EXPECT_FALSE(doc.IsModified()); // a child document never asks to be saved
    doc.SetModifiedFlag(FALSE);
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("部品"));
}

TEST(DocumentTitle, WindowsShowTheTitle) {
    CMainFrame frame;
    QWidget* previous = tvui::setMainWindow(&frame);
    {
        CZilDoc doc;
        auto* view = new CZilView;
        doc.AddView(view);
        auto* child = new CkExMDIChildWnd;
        ASSERT_TRUE(child->Create(&frame, view));
        child->show();
        child->MDIActivate();
        doc.SetPathName(QStringLiteral("/d/a.tvg"));
        EXPECT_EQ(child->windowTitle(), QStringLiteral("a.tvg /d/"));
        doc.SetModifiedFlag(TRUE);
        EXPECT_EQ(child->windowTitle(), QStringLiteral("a.tvg [更新] /d/"));
        EXPECT_EQ(doc.ckGetActiveView(), view);
        EXPECT_EQ(doc.ckGetFirstView(), view);
        EXPECT_EQ(CZilDoc::s_ckGetActiveDocument(), &doc);
        EXPECT_EQ(doc.ckGetMainFrameWnd(), &frame);
        child->DestroyWindow();
        // Runs the deferred deletions now, while the document and the main window still exist,
        // rather than leaving them to a later event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    tvui::setMainWindow(previous);
}

TEST(DocumentTitle, ChangedWhileReadEndsModified) {
    CZilDoc doc;
    doc.SetTitle(QStringLiteral("a"));
    doc.SetModifiedFlag_EndFileOpen();
    EXPECT_FALSE(doc.IsModified());
    // Without a change noted during reading the document ended unmodified; with one it ends
    // modified, and the note is used up so that it cannot count twice.
    doc.ckGetDBase()->ckSetChangedOnRead(1);
    doc.SetModifiedFlag_EndFileOpen();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.ckGetDBase()->ckIsChangedOnRead(), 0);
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("a [更新]"));
}

TEST(DocumentClose, ChildPostsAbortOnce) {
    CommandLog main;
    QWidget* previous = tvui::setMainWindow(&main);
    {
        CZilDoc doc;
        doc.m_nChildStatus = 4;
        EXPECT_TRUE(doc.CanCloseFrame(nullptr));
        // Both tries are allowed, but the abort command must be posted once. runPosted delivers
        // it, since a posted command does not reach the main window at once.
        EXPECT_TRUE(doc.CanCloseFrame(nullptr));
        runPosted();
        EXPECT_EQ(main.commands, std::vector<UINT>{ID_ABORT_CHILD_DOC});
        EXPECT_EQ(doc.m_nChildResult, ID_ABORT_CHILD_DOC);
    }
    tvui::setMainWindow(previous);
}

TEST(DocumentClose, LockedOrdinaryDocumentStaysOpen) {
    CZilDoc doc;
    // The two locks are tested one at a time: the document's own while there is no operation, then
    // the operation's with the document's released. Either alone refuses the close.
    doc.m_bCmdLock = 1;
    EXPECT_FALSE(doc.CanCloseFrame(nullptr));
    doc.m_bCmdLock = 0;
    RecOp* op = giveOp(doc);
    op->locked = 1;
    EXPECT_FALSE(doc.CanCloseFrame(nullptr));
    op->locked = 0;
    // An empty drawing has nothing to save.
    EXPECT_TRUE(doc.CanCloseFrame(nullptr));
}

TEST(DocumentClose, ParametricExecutionKeepsTheSheet) {
    QWidget main;
    for (const int cmd : {1335, 1100}) {
        SCOPED_TRACE(cmd);
        CZilDoc doc;
        giveOp(doc, cmd);
        auto* sheet = new CKSheetFrame(&doc);
        sheet->Create(QString(), QStringLiteral("sheet"), 0, CRect(0, 0, 200, 150), &main, 0);
        doc.m_pSheetFrame = sheet;
        doc.PreCloseFrame(nullptr);
        // While ID_MPARAM_EXEC is the current command the sheet survives PreCloseFrame, so the
        // test has to destroy it and clear the pointer before the document goes. For the other
        // command PreCloseFrame clears the pointer itself.
        if (cmd == ID_MPARAM_EXEC) {
            EXPECT_EQ(doc.m_pSheetFrame, sheet);
            sheet->DestroyWindow();
            doc.m_pSheetFrame = nullptr;
        } else {
            EXPECT_EQ(doc.m_pSheetFrame, nullptr);
        }
    }
}

TEST(DocumentExtent, EmptyForcedAndPrintSheet) {
    CZilDoc doc;
    CZlBase* base = doc.ckGetDBase();
    CKDReg2D reg;
    EXPECT_EQ(doc.coGetReg2D(&reg, 1, 0, 0), 0);

    // The print sheet shown: a forced extent of an empty drawing is the sheet.
    CZlEnv* env = base->ckGetCZlEnv();
    // A 297 x 210 sheet without margins, placed at (100, 50), must give the region from (100, 50)
    // to (100 + 297, 50 + 210) = (397, 260).
    env->m_vtSheetSize = {297, 210};
    env->m_regSheetMargin = {{0, 0}, {0, 0}};
    base->_ckPrnSheetSizeOn(1);
    const tagDVT2D org{100, 50};
    base->ckSetPrintOrgVt(&org);
    base->_ckPrnSheetDispOn(1);
    // Showing the sheet is not enough for an empty drawing: the last argument has to be 1 before
    // the sheet counts.
    EXPECT_EQ(doc.coGetReg2D(&reg, 1, 0, 0), 0);
    ASSERT_EQ(doc.coGetReg2D(&reg, 1, 0, 1), 1);
    EXPECT_NEAR(reg.vmin.x, 100, 1e-9);
    EXPECT_NEAR(reg.vmin.y, 50, 1e-9);
    EXPECT_NEAR(reg.vmax.x, 397, 1e-9);
    EXPECT_NEAR(reg.vmax.y, 260, 1e-9);

    // Entities at several scales: the extent holds them and the sheet.
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        // A new document for each scale, so lines of an earlier round do not widen the extent. The
        // tolerance grows with s, from 1e-12 at s = 1e-3 to 0.01 at 1e7, because the precision of
        // a double is relative to its size.
        CZilDoc d;
        d.thisEntGrp()->ckInc(tvtest::line(-s, -2 * s, 3 * s, s), 1, 0, nullptr);
        ASSERT_EQ(d.coGetReg2D(&reg, 1, 0, 0), 1);
        EXPECT_NEAR(reg.vmin.x, -s, 1e-9 * s);
        EXPECT_NEAR(reg.vmax.y, s, 1e-9 * s);
    }
}

TEST(DocumentTables, FileNameCharacters) {
    // Nine characters that Windows forbids in file names are replaced one for one by wide or
    // typographic look-alikes, so the length stays the same. The backslash becomes the full-width
    // yen sign U+FFE5 and the slash U+FF0F.
    EXPECT_EQ(CZilDoc::ckToFileNameChars(QStringLiteral("a\"<>|:*?\\/b")),
              QStringLiteral("a\u201D\uFF1C\uFF1E\uFF5C\uFF1A\uFF0A\uFF1F\uFFE5\uFF0Fb"));
    EXPECT_EQ(CZilDoc::ckToFileNameChars(QStringLiteral("図面 1.tvg")), QStringLiteral("図面 1.tvg"));
    EXPECT_EQ(CZilDoc::ckToFileNameChars(QString()), QString());
}

TEST(DocumentTables, Revisions) {
    // An index i from 1 to 10 gives 21 - i, so 1 gives 20 and 10 gives 11; 11 to 15 all give 20.
    // The indices 0, 16 and -1 give 0.
    const int expected[] = {0, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 20, 20, 20, 20, 20, 0};
    for (int i = 0; i < int(std::size(expected)); ++i) EXPECT_EQ(CZilDoc::ckGetFilterRevision(i), expected[i]) << i;
    EXPECT_EQ(CZilDoc::ckGetFilterRevision(-1), 0);
}

TEST(DocumentPaths, SaveAndLoadFolders) {
    CZilDoc doc;
    // Points into the base's own table, so each later check reads the current folders. Entry 0
    // keeps the folder of the first save, entry 1 that of the latest save and entry 2 the load
    // folder, which the first save fills too.
    QString* f = doc.ckGetDBase()->ckGetCZlPicInfo()->theZlPathRef().m_str;
    doc._ckSet_TvBaseSavePath(QStringLiteral("/w/one/a.tvg"));
    EXPECT_EQ(f[0], QStringLiteral("/w/one"));
    EXPECT_EQ(f[1], QStringLiteral("/w/one"));
    EXPECT_EQ(f[2], QStringLiteral("/w/one"));
    doc._ckSet_TvBaseSavePath(QStringLiteral("C:\\two\\b.tvg"));
    EXPECT_EQ(f[0], QStringLiteral("/w/one")); // the first save's folder stays
    EXPECT_EQ(f[1], QStringLiteral("C:\\two"));
    doc._ckSet_TvBaseSavePath(QStringLiteral("c.tvg")); // no folder: nothing changes
    EXPECT_EQ(f[1], QStringLiteral("C:\\two"));
    doc._ckSet_TvBaseLoadPath(QStringLiteral("/r/x/d.tvg"));
    EXPECT_EQ(f[2], QStringLiteral("/r/x"));
    EXPECT_EQ(f[1], QStringLiteral("C:\\two"));
    // A bare name clears the load folder, unlike a save, where a name without a folder leaves the
    // entries alone.
    doc._ckSet_TvBaseLoadPath(QStringLiteral("d.tvg"));
    EXPECT_TRUE(f[2].isEmpty());
    doc._ckSet_TvBaseLoadPath(QString());
    EXPECT_TRUE(f[2].isEmpty());
}

TEST(DocumentCommands, ExitFollowsTheLockMailIsOff) {
    CZilDoc doc;
    // 57665 and 57612 are MFC's standard ids for exit and for sending mail. Exit is enabled just
    // when the lock is 0; mail stays disabled for either value.
    struct Case {
        UINT id;
        int lock;
        BOOL enabled;
    } cases[] = {{57665, 0, TRUE}, {57665, 1, FALSE}, {57612, 0, FALSE}, {57612, 1, FALSE}};
    for (const Case& c : cases) {
        doc.m_bCmdLock = c.lock;
        CCmdUI ui(nullptr, c.id);
        EXPECT_TRUE(doc.OnCmdMsg(c.id, CN_UPDATE_COMMAND_UI, &ui)) << c.id;
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id << " lock " << c.lock;
    }
}

TEST(DocumentViews, ServicesWithoutWindows) {
    CZilDoc doc;
    EXPECT_EQ(doc.ckGetViewCount(), 0);
    EXPECT_EQ(doc.ckGetFirstView(), nullptr);
    HintLog a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    EXPECT_EQ(doc.ckGetViewCount(), 2);
    EXPECT_TRUE(doc.ckIsValidView(&b));
    HintLog other;
    EXPECT_FALSE(doc.ckIsValidView(&other));
    EXPECT_FALSE(doc.ckIsValidView(nullptr));
    CRect r;
    EXPECT_EQ(doc.ckGetPlaceFrameRect(&r), 0);
    EXPECT_EQ(doc.ckGetStatusBar(), nullptr);
    doc.RemoveView(&a);
    doc.RemoveView(&b);
}

TEST(DocumentActivation, SheetAndOperationFollow) {
    CZilDoc doc;
    doc.ckOnActivateDoc(TRUE); // no operation: only the sheet is hidden
    RecOp* op = giveOp(doc);
    doc.ckOnActivateDoc(TRUE);
    // Activation refreshes the status before it tells the operation; deactivation sends only the
    // second call.
    EXPECT_EQ(op->names(), (std::vector<std::string>{"status", "activate"}));
    EXPECT_EQ(op->calls[1].flags, 1u);
    op->calls.clear();
    doc.ckOnActivateDoc(FALSE);
    EXPECT_EQ(op->names(), std::vector<std::string>{"activate"});
    EXPECT_EQ(op->calls[0].flags, 0u);
}

TEST(DocumentActivation, InPlaceEndReturnsToSelection) {
    CZilDoc doc;
    giveOp(doc, 1100);
    doc.OnDeactivateUI(FALSE);
    ASSERT_NE(doc.ckGetOperate(), nullptr);
    EXPECT_EQ(doc.ckGetOperate()->ckGetCmdID(), ID_SELECT);
    EXPECT_STREQ(doc.ckGetOperate()->ckClassName(), "CKOpSelect");
    EXPECT_EQ(doc.ckGetCurrCmdID(), 1011u);
}

TEST(DocumentClose, SaveQuestionAnswers) {
    std::vector<QString> asked;
    int answer = IDNO;
    // The handler captures this test's locals by reference, so it must be replaced again before
    // the test returns.
    const plat::MessageBoxHandler previous = plat::setMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        asked.push_back(r.text);
        // Only the save question takes the case's answer; a failed save's retry prompt is
        // cancelled.
        return asked.size() == 1 ? answer : IDCANCEL;
    });
    // questions counts every box of a round: Yes leads to the save question, the retry prompt and
    // the report, so 3, and the failed save keeps the document open. For child status 4 no box
    // appears, so its IDCANCEL is never used.
    struct Case {
        int answer;
        int child;
        BOOL closes;
        size_t questions;
    } cases[] = {{IDNO, 0, TRUE, 1}, {IDCANCEL, 0, FALSE, 1}, {IDYES, 0, FALSE, 3}, {IDCANCEL, 4, TRUE, 0}};
    // Yes saves: the copy into the missing folder fails, its retry prompt is cancelled and the
    // kept working file is reported.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        asked.clear();
        answer = c.answer;
        CZilDoc doc;
        doc.SetPathName(QStringLiteral("/d/a.tvg"));
        // Without an entity SaveModified would not ask, as the last test shows.
        doc.thisEntGrp()->ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
        doc.SetModifiedFlag(TRUE);
        // Set after the modified flag, because a child document does not take the flag. The child
        // round thus closes without a question although the flag is set.
        doc.m_nChildStatus = c.child;
        EXPECT_EQ(doc.SaveModified(), c.closes);
        ASSERT_EQ(asked.size(), c.questions);
        if (c.questions) {
            EXPECT_TRUE(asked[0].startsWith(QStringLiteral("/d/a.tvg ")));
        }
    }
    plat::setMessageBoxHandler(previous);
}

TEST(DocumentClose, EmptyDrawingHasNothingToSave) {
    CZilDoc doc;
    doc.SetModifiedFlag(TRUE);
    EXPECT_TRUE(doc.SaveModified()); // no question asked
}

} // namespace
