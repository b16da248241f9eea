// The main frame's temporary save through its commands: 2005 starts the autosave (timer 9999
// only with "SysAutoSvOn"), 2002 and the timer copy every drawing holding entities with empty
// title fields and properties while the drawings keep theirs, and after a restart 2003 opens
// every kind-9 copy and closes the one empty drawing.

#include "appshell_support.h"
#include "op_fixture.h"

#include "cmd/app/cmd_ids.h"
#include "db/core/ent_grp.h"
#include "db/core/head_rec.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/file/native/file_att.h"
#include "ui/settings/autosave_man.h"
#include "ui/settings/profile_customize.h"

#include <QFileInfo>
#include <QMdiSubWindow>

#include <climits>

namespace {

struct SaveCmdUI : CCmdUI {
    explicit SaveCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on = TRUE) override { enabled = on; }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const QString&) override {}
    int enabled = -1;
};

void setText(char16_t* field, const QString& text) {
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), field);
    field[text.size()] = 0;
}

class AutoSaveTest : public optest::OpFixture {
protected:
    void command(UINT id) {
        tvui::SendMessage(frame, WM_COMMAND, id, 0);
        spin(30);
    }
    int enabled(UINT id) {
        SaveCmdUI ui(id);
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.enabled;
    }
    static void settings(UINT minutes, int on) { CkProfileCustomize().WriteSysAutoSvTime(minutes, on); }
    // A new drawing window; the fixture follows it.
    CZilDoc* openNew() {
        m_app->OnFileNew();
        spin(30);
        CkExMDIChildWnd* child = frame->MDIGetActive();
        view = child ? dynamic_cast<CZilView*>(child->GetActiveViewWidget()) : nullptr;
        doc = view ? view->GetDocument() : nullptr;
        return doc;
    }
    const std::vector<CZilDoc*>& docs() const { return m_app->ckGetDocTemplate()->GetDocuments(); }
    // The working file of the document's kind-9 copy; empty when none.
    static QString copyOf(CZilDoc* d) {
        CqnAutoSaveMan man;
        const QString key = QStringLiteral("9") + CqnAutoSaveMan::DocumentKey(*d);
        const int i = int(man.keys().indexOf(key));
        return i >= 0 ? man.files().at(i) : QString();
    }
};

// Without the switch there is no timer, yet 2002 copies; with it the timer runs at the
// minutes given (a value beyond a timer's reach waits as long as one can) and copies too.
TEST_F(AutoSaveTest, TimerFollowsTheSwitchAndSaveCopiesEitherWay) {
    settings(3, 0);
    command(ID_FILE_AUTOSAVE_CHK);
    EXPECT_EQ(frame->ckGetAutoSaveInterval(), 0);
    EXPECT_EQ(frame->TimerInterval(CMainFrame::kAutoSaveTimer), 0u);
    addLine({0, 0}, {10, 0});
    EXPECT_EQ(enabled(ID_FILE_SAVETMP), 1);
    command(ID_FILE_SAVETMP);
    const QString file = copyOf(doc);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_EQ(frame->TimerInterval(CMainFrame::kAutoSaveTimer), 0u) << "no timer after the save either";

    struct Case {
        UINT minutes;
        int interval;
    };
    for (const Case c : {Case{3, 180000}, Case{4000000, INT_MAX}}) {
        SCOPED_TRACE(c.minutes);
        frame->KillTimer(CMainFrame::kAutoSaveTimer);
        settings(c.minutes, 1);
        // The interval is read once: a new start needs it unset.
        frame->DoAutoSaveStart();
        EXPECT_EQ(frame->ckGetAutoSaveInterval(), c.interval);
        EXPECT_EQ(frame->TimerInterval(CMainFrame::kAutoSaveTimer), UINT(c.interval));
    }
    // The timer's save copies the new state and arms the timer again.
    addLine({0, 5}, {10, 5});
    QFile::remove(file);
    ASSERT_TRUE(frame->FireTimer(CMainFrame::kAutoSaveTimer));
    spin(10);
    EXPECT_TRUE(QFileInfo::exists(copyOf(doc)));
    EXPECT_EQ(frame->TimerInterval(CMainFrame::kAutoSaveTimer), UINT(INT_MAX));
    {
        CZilDoc* copy = openNew();
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(copy->LoadFromPath(copyOf(docs().front())));
        EXPECT_EQ(copy->thisEntGrpRoot()->ckGetEntCn(), 2);
    }
}

// The copy has empty title fields and no properties; the drawing keeps its own, in their
// order, with its modified state and title; the copy is the whole drawing while a block is
// being edited.
TEST_F(AutoSaveTest, CopyLeavesTitleFieldsOutAndTheDrawingKeepsThem) {
    command(ID_FILE_AUTOSAVE_CHK);
    addLine({0, 0}, {10, 0});
    addLine({0, 4}, {10, 4});
    CZlFileAtt& att = base()->theZlFileAtt();
    const QString texts[3] = {QStringLiteral("工事名"), QStringLiteral("図面名ABCDEFGHIJKLMNOPQ"),
                              QStringLiteral("備考")};
    setText(att.m_szProject, texts[0]);
    setText(att.m_szName, texts[1]);
    setText(att.m_szComment, texts[2]);
    CZlProp& prop = base()->theZlProp();
    ASSERT_TRUE(prop.ckAddItem(u"作成者", u"山田"));
    ASSERT_TRUE(prop.ckAddItem(u"rev", u"3"));
    for (BOOL modified : {FALSE, TRUE}) {
        SCOPED_TRACE(modified);
        doc->SetModifiedFlag(modified);
        const QString title = doc->GetTitle();
        command(ID_FILE_SAVETMP);
        const QString file = copyOf(doc);
        ASSERT_FALSE(file.isEmpty());
        CZlFileAtt read;
        CZlProp readProp;
        ASSERT_TRUE(_kLoadZlFileAtt(file, &read, &readProp, nullptr));
        EXPECT_EQ(QString::fromUtf16(read.m_szProject), QString());
        EXPECT_EQ(QString::fromUtf16(read.m_szName), QString());
        EXPECT_EQ(QString::fromUtf16(read.m_szComment), QString());
        EXPECT_EQ(readProp.ckGetCn(), 0);
        // The drawing keeps its own.
        EXPECT_EQ(QString::fromUtf16(att.m_szProject), texts[0]);
        EXPECT_EQ(QString::fromUtf16(att.m_szName), texts[1]);
        EXPECT_EQ(QString::fromUtf16(att.m_szComment), texts[2]);
        ASSERT_EQ(prop.ckGetCn(), 2);
        QString name, value;
        prop.ckGetItem(0, name, value);
        EXPECT_EQ(name, QStringLiteral("作成者"));
        EXPECT_EQ(value, QStringLiteral("山田"));
        prop.ckGetItem(1, name, value);
        EXPECT_EQ(name, QStringLiteral("rev"));
        EXPECT_EQ(doc->IsModified(), modified);
        EXPECT_EQ(doc->GetTitle(), title);
    }
}

// Drawings without entities are not copied, and 2002 is off while the active one is empty.
TEST_F(AutoSaveTest, EmptyDrawingsAreNotCopied) {
    command(ID_FILE_AUTOSAVE_CHK);
    CZilDoc* full = doc;
    addLine({0, 0}, {10, 0});
    CZilDoc* empty = openNew();
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty, full);
    EXPECT_EQ(enabled(ID_FILE_SAVETMP), 0);
    command(ID_FILE_SAVETMP);
    EXPECT_EQ(CqnAutoSaveMan().GetKindCount(9), 0) << "the command is off";
    // The timer's save goes over every drawing whichever is active.
    frame->OnFileSavetmp();
    EXPECT_EQ(CqnAutoSaveMan().GetKindCount(9), 1);
    EXPECT_FALSE(copyOf(full).isEmpty());
    EXPECT_TRUE(copyOf(empty).isEmpty());
}

// After a restart (drawings closed, the frame's end, one new empty drawing), 2003 is on,
// opens every kind-9 copy as a new untitled drawing and closes the empty one; the working
// files of kinds 1 and 2 went with the end, the copies stayed.
TEST_F(AutoSaveTest, RestartRestoresEveryCopyAndClosesTheEmptyDrawing) {
    command(ID_FILE_AUTOSAVE_CHK);
    addLine({0, 0}, {10, 0});
    CZilDoc* second = openNew();
    ASSERT_NE(second, nullptr);
    addLine({0, 0}, {5, 5});
    addLine({0, 5}, {5, 0});
    command(ID_FILE_SAVETMP);
    ASSERT_EQ(CqnAutoSaveMan().GetKindCount(9), 2);
    EXPECT_EQ(enabled(ID_FILE_LOADTMP), 0) << "two drawings are open";
    // A converted copy (kind 1) goes with the end.
    const QString converted = CqnAutoSaveMan::GetTmpName();
    ASSERT_TRUE(CqnAutoSaveMan().BackupFileName(QStringLiteral("/nowhere/a.dxf"), converted, 1));

    m_app->ckGetDocTemplate()->CloseAllDocuments();
    spin(30);
    frame->DoAutoSaveEnd();
    EXPECT_FALSE(QFileInfo::exists(converted));
    EXPECT_EQ(CqnAutoSaveMan().GetKindCount(9), 2);

    CZilDoc* fresh = openNew();
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(docs().size(), 1u);
    EXPECT_EQ(enabled(ID_FILE_LOADTMP), 1);
    command(ID_FILE_LOADTMP);
    spin(50);
    ASSERT_EQ(docs().size(), 2u) << "two copies opened, the empty drawing closed";
    EXPECT_FALSE(m_app->ckGetDocTemplate()->HasDocument(fresh));
    std::vector<int> counts;
    for (CZilDoc* d : docs()) {
        counts.push_back(d->thisEntGrpRoot()->ckGetEntCn());
        EXPECT_TRUE(d->GetPathName().isEmpty());
        EXPECT_FALSE(d->IsModified());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
    EXPECT_EQ(enabled(ID_FILE_LOADTMP), 0) << "two drawings with entities are open";
}

// Nothing listed: 2003 does nothing.
TEST_F(AutoSaveTest, RestoreWithoutCopiesDoesNothing) {
    command(ID_FILE_AUTOSAVE_CHK);
    const size_t before = docs().size();
    command(ID_FILE_LOADTMP);
    EXPECT_EQ(docs().size(), before);
}

} // namespace
