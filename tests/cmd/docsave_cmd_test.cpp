// The save, save-as and close commands: conversion of older revisions, the revision a
// save-as writes, when the dialog is shown, and closing a modified drawing.

#include "docsave_support.h"

#include "cmd/ops/core/operate.h"
#include "db/geom/mvar.h"
#include "res/zil_res.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

using tvtest::DocSaveTest;
using tvtest::readBytes;
using tvtest::writeBytes;

TEST(DocSaveNames, RevisionNamesAndFilterRevisions) {
    const struct {
        int revision;
        const char* name;
    } names[] = {{1, "Brandel V4.0"},  {3, "Brandel V4.0"},  {4, "Brandel V5.0"},  {7, "Brandel V5.0"},
                 {8, "Brandel V6.0"},  {9, "Brandel V7.0"},  {10, "Brandel V7.0"}, {11, "Celest 2004"},
                 {12, "Celest 2005"},  {13, "Celest 2005R2"}, {14, "Celest 2007"}, {15, "Celest 2008"},
                 {16, "Celest 2009"},  {17, "Celest 2010"},  {18, "Celest 2011"},  {19, "Celest 2012"},
                 {20, "Brandel "},     {25, "Brandel "},     {0, ""},              {-3, ""}};
    for (const auto& n : names) EXPECT_EQ(CZilDoc::ckGetRevisionName(n.revision), QString::fromLatin1(n.name)) << n.revision;
    const int revisions[] = {0, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 20, 20, 20, 20, 20, 0};
    for (int index = 0; index <= 16; ++index) EXPECT_EQ(CZilDoc::ckGetFilterRevision(index), revisions[index]) << index;
}

TEST_F(DocSaveTest, OlderRevisionAsksToConvert) {
    const struct {
        int answer;
        const char* source;
        const char* saved;
        int revision;
    } cases[] = {{IDYES, "yes.syd", "yes.tvg", 20}, {IDNO, "no.tvg", "no.tvg", 17}, {IDCANCEL, "cancel.tvg", "", 0}};
    for (const auto& c : cases) {
        const QString source = file(QString::fromLatin1(c.source));
        ASSERT_TRUE(writeBytes(source, "edition 2010"));
        A->SetPathName(source);
        addLine(A, {0, 0}, {2, 3});
        A->ckGetDBase()->m_iRevFile = 17;
        A->ckGetDBase()->m_iRevTarget = 20;
        boxes.clear();
        answers[3040] = c.answer;
        A->OnFileSave();
        ASSERT_EQ(boxIds(), std::vector<UINT>{3040}) << c.source;
        EXPECT_EQ(boxes[0].text.count(QStringLiteral("Celest 2010")), 2) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].type & 0xF, UINT(MB_YESNOCANCEL));
        if (!c.saved[0]) {
            EXPECT_EQ(readBytes(source), QByteArray("edition 2010"));
            EXPECT_EQ(A->GetPathName(), source);
            continue;
        }
        const QString saved = file(QString::fromLatin1(c.saved));
        EXPECT_EQ(A->GetPathName(), saved) << c.source;
        EXPECT_EQ(tvtest::fileRevision(saved), c.revision) << c.source;
        EXPECT_FALSE(A->IsModified());
        // Yes leaves the source file as it was.
        if (saved != source) {
            EXPECT_EQ(readBytes(source), QByteArray("edition 2010"));
        }
    }
}

TEST_F(DocSaveTest, SaveAsFilterDecidesTheRevision) {
    int dialogs = 0;
    QString chosen;
    int index = 0;
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog& dlg) {
        ++dialogs;
        EXPECT_EQ(dlg.IsOpen(), 0);
        EXPECT_EQ(dlg.GetTitle(), QStringLiteral("名前を付けて保存"));
        EXPECT_EQ(dlg.GetDefExt(), QStringLiteral("*.tvg"));
        EXPECT_EQ(dlg.GetDbBase(), A->ckGetDBase());
        dlg.ckChoose(chosen, index);
        return IDOK;
    });
    addLine(A, {0, 0}, {1, 1});

    chosen = file(QStringLiteral("e2010.tvg"));
    index = 4;
    EXPECT_EQ(A->_OnFileSaveAs(), 1);
    EXPECT_EQ(tvtest::fileRevision(chosen), 17);
    EXPECT_EQ(A->GetPathName(), chosen);
    EXPECT_EQ(A->ckGetDBase()->m_iRevFile, 17);
    EXPECT_EQ(m_app->ckGetRecentFiles().value(0), chosen);

    // The DXF entry leaves the revision at the current one and writes the exchange file.
    A->ckGetDBase()->m_iRevTarget = 20;
    chosen = file(QStringLiteral("out.dxf"));
    index = 11;
    EXPECT_EQ(A->_OnFileSaveAs(), 1);
    EXPECT_EQ(A->ckGetDBase()->m_iRevTarget, 20);
    EXPECT_TRUE(QFileInfo::exists(chosen));
    // The last choice is offered first next time.
    EXPECT_EQ(CZilDoc::s_nSaveAsFilterIndex, 11);
    EXPECT_EQ(dialogs, 2);

    // Cancel: nothing.
    CKFileDialog::ckSetTestAnswer([](CKFileDialog&) { return IDCANCEL; });
    EXPECT_EQ(A->_OnFileSaveAs(), 0);
}

// "Save as" starts in the last folder saved to, or with the setting 1 in a saved drawing's own
// folder.
TEST_F(DocSaveTest, SaveAsStartFolderFollowsTheSetting) {
    const int kept = _CKMVar::sm_nSaveasDir;
    int type = -1;
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog& dlg) {
        type = dlg.GetPathType();
        return IDCANCEL;
    });
    addLine(A, {0, 0}, {1, 1});
    struct Row {
        bool saved;
        int setting, type;
    };
    const Row rows[] = {{false, 0, 1}, {false, 1, 1}, {true, 0, 1}, {true, 1, 6}};
    for (const Row& r : rows) {
        if (r.saved && A->GetPathName().isEmpty()) {
            const QString named = file(QStringLiteral("placed.tvg"));
            CKFileDialog::ckSetTestAnswer([&](CKFileDialog& dlg) {
                dlg.ckChoose(named, 1);
                return IDOK;
            });
            ASSERT_EQ(A->_OnFileSaveAs(), 1);
            CKFileDialog::ckSetTestAnswer([&](CKFileDialog& dlg) {
                type = dlg.GetPathType();
                return IDCANCEL;
            });
        }
        _CKMVar::sm_nSaveasDir = r.setting;
        type = -1;
        EXPECT_EQ(A->_OnFileSaveAs(), 0);
        EXPECT_EQ(type, r.type) << r.saved << " " << r.setting;
    }
    _CKMVar::sm_nSaveasDir = kept;
}

TEST_F(DocSaveTest, SaveOfAnUntitledDrawingAsksForAName) {
    int dialogs = 0;
    const QString chosen = file(QStringLiteral("named.tvg"));
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog& dlg) {
        ++dialogs;
        dlg.ckChoose(chosen, 1);
        return IDOK;
    });
    addLine(A, {0, 0}, {1, 1});
    A->OnFileSave();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(A->GetPathName(), chosen);
    EXPECT_EQ(tvtest::fileRevision(chosen), 20);
    EXPECT_EQ(A->m_bSaving, 0);
}

TEST_F(DocSaveTest, SaveAsLoopWithoutItsOperationSavesNothing) {
    // A drawing opened write-protected saves through the save-as command; without that
    // operation the loop answers 0 at once instead of a result that reads as saved.
    struct NoMaker {
        CKOpMaker kept = ckRegisterOpMaker("CKOpSetVtRef", {});
        ~NoMaker() { ckRegisterOpMaker("CKOpSetVtRef", std::move(kept)); }
    } noMaker;
    const QString path = file(QStringLiteral("protected.tvg"));
    ASSERT_TRUE(writeBytes(path, "protected"));
    A->SetPathName(path);
    A->m_bSaveAs = 1;
    addLine(A, {0, 0}, {1, 1});
    A->m_bSaving = 1;
    EXPECT_FALSE(A->DoFileSave());
    EXPECT_EQ(A->_OnFileSaveLoop(), 0);
    EXPECT_EQ(readBytes(path), QByteArray("protected"));
    EXPECT_EQ(m_app->ckCurrentAutoWait(), 0);
}

TEST_F(DocSaveTest, OldPictureNameIsRefusedBeforeWriting) {
    const QString path = file(QStringLiteral("pic.pi3"));
    ASSERT_TRUE(writeBytes(path, "pi3"));
    A->SetPathName(path);
    addLine(A, {0, 0}, {1, 1});
    answers[3039] = IDYES;
    A->OnFileSave();
    EXPECT_EQ(boxIds(), (std::vector<UINT>{3063}));
    EXPECT_EQ(readBytes(path), QByteArray("pi3"));
}

TEST_F(DocSaveTest, ClosingAModifiedTitledDrawingSavesWithoutTheDialog) {
    int dialogs = 0;
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog&) {
        ++dialogs;
        return IDCANCEL;
    });
    const QString path = file(QStringLiteral("close.tvg"));
    ASSERT_TRUE(A->OnSaveDocument(path));
    A->SetPathName(path);
    addLine(A, {0, 0}, {7, 7});
    A->SetModifiedFlag(TRUE);
    onBox = [](const plat::MessageBoxRequest& r) { return r.messageId == 0 ? IDYES : IDNO; };
    CZilDoc* closing = A;
    A = nullptr;
    closing->OnFileClose();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(m_app->ckGetDocCn(), 2);
    EXPECT_EQ(m_app->ckGetDocument(0), B);
    auto back = tvtest::readDrawing(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 1);

    // An untitled drawing closed the same way goes through save as: its command takes the
    // reference point (a click of the waiting close), then the chooser asks for the name:
    // cancelled, nothing is saved and the drawing stays open; named, the drawing is saved
    // there and closes.
    int clicks = 0;
    const auto clickWhenAsked = [&](CZilDoc* doc) {
        QTimer::singleShot(0, [&clicks, doc] {
            if (CKOperate* op = doc->ckGetOperate(); op && op->ckGetCmdID() == 57604) {
                ++clicks;
                op->ckOnLPoint(0);
            }
        });
    };
    addLine(B, {0, 0}, {1, 1});
    B->SetModifiedFlag(TRUE);
    clickWhenAsked(B);
    B->OnFileClose();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(m_app->ckGetDocCn(), 2);
    EXPECT_TRUE(B->IsModified());
    const QString named = file(QStringLiteral("named.tvg"));
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog& dlg) {
        ++dialogs;
        EXPECT_FALSE(dlg.IsOpen());
        dlg.ckChoose(named, 1);
        return IDOK;
    });
    CZilDoc* untitled = B;
    B = nullptr;
    // The ended command's return to the default command runs first.
    QCoreApplication::processEvents();
    clickWhenAsked(untitled);
    untitled->OnFileClose();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(m_app->ckGetDocCn(), 1);
    auto saved = tvtest::readDrawing(named);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->thisEntGrpRoot()->ckGetEntCn(), 1);
}

} // namespace

namespace {

using tvtest::DocSaveTest;

TEST_F(DocSaveTest, SaveCommandChecksTheKindFirst) {
    const struct {
        const char* name;
        int revFile;
        int answer3039;
        std::vector<UINT> boxes;
        int dialogs;
        bool written;
    } cases[] = {
        // Kinds that lose data in their own format ask first; No stops there.
        {"a.dwg", 17, IDNO, {3039}, 0, false},
        {"b.sfc", 20, IDNO, {3039}, 0, false},
        {"c.pi3", 17, IDNO, {3039}, 0, false},
        // A parametric file of the old version goes to the dialog.
        {"d.pr3", 2, IDYES, {3064}, 1, false},
        // The same revision under a native name: saved at once.
        {"e.tvg", 20, IDYES, {}, 0, true},
    };
    for (const auto& c : cases) {
        const QString path = file(QString::fromLatin1(c.name));
        ASSERT_TRUE(tvtest::writeBytes(path, "before"));
        A->SetPathName(path);
        A->ckGetDBase()->m_iRevFile = c.revFile;
        A->ckGetDBase()->m_iRevTarget = 20;
        int dialogs = 0;
        CKFileDialog::ckSetTestAnswer([&](CKFileDialog&) {
            ++dialogs;
            return IDCANCEL;
        });
        boxes.clear();
        answers[3039] = c.answer3039;
        A->OnFileSave();
        EXPECT_EQ(boxIds(), c.boxes) << c.name;
        EXPECT_EQ(dialogs, c.dialogs) << c.name;
        EXPECT_EQ(tvtest::readBytes(path) != QByteArray("before"), c.written) << c.name;
        // The Save command leaves no trace of itself.
        EXPECT_EQ(A->m_bSaving, 0) << c.name;
        EXPECT_EQ(A->ckGetDBase()->m_iRevTarget, 20) << c.name;
    }
}

TEST_F(DocSaveTest, ClosingAChildDocumentEndsItAsAborted) {
    m_frame->commands.clear();
    B->m_nChildStatus = 1;
    CZilDoc* child = B;
    B = nullptr;
    child->OnCloseDocument();
    tvtest::spin();
    EXPECT_EQ(m_app->ckGetDocCn(), 2);
    const auto& cmds = m_frame->commands;
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), 2005u), cmds.end());
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), 2081u), cmds.end());

    // A child whose end was already decided is not aborted again.
    m_frame->commands.clear();
    C->m_nChildStatus = 1;
    C->m_nChildResult = 2082;
    CZilDoc* finished = C;
    C = nullptr;
    finished->OnCloseDocument();
    tvtest::spin();
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), 2005u), cmds.end());
    EXPECT_EQ(std::find(cmds.begin(), cmds.end(), 2081u), cmds.end());
    EXPECT_EQ(m_app->ckGetDocCn(), 1);
}

} // namespace
