// The main frame's autosave: the temporary save of every open drawing (command 2002 and timer
// 9999), its restore (2003), and the start, check and end of the autosave's working files.

#include "cmd/app/main_frame.h"

#include "cmd/app/app.h"
#include "cmd/app/child_frame.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/doc_template.h"
#include "cmd/app/error_box.h"
#include "cmd/app/status_bar.h"
#include "cmd/app/tool_bars.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/grp_path.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/autosave_man.h"
#include "ui/settings/profile_customize.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

CZilDocTemplate* autoSaveTemplate() {
    CZilApp* app = ckGetZilApp();
    return app ? app->ckGetDocTemplate() : nullptr;
}

std::vector<CqnAutoSaveDocument*> openAutoSaveDocs() {
    std::vector<CqnAutoSaveDocument*> out;
    if (CZilDocTemplate* tmpl = autoSaveTemplate())
        for (CZilDoc* doc : tmpl->GetDocuments()) out.push_back(doc);
    return out;
}

// Entities of the whole drawing (0 without a database).
int wholeDrawingCount(CZilDoc* doc) {
    // Each step may be null, so 0 stands both for a drawing with nothing in it and for one without
    // a document, base or root group.
    CZlBase* base = doc ? doc->ckGetDBase() : nullptr;
    CZlEntGrp* root = base ? base->thisEntGrpRoot() : nullptr;
    return root ? root->ckGetEntCn() : 0;
}

// The frame is taken as the parent widget of the document's first view; a parent of another type
// gives null, and callers skip the window work then.
CZilChildFrame* autoSaveChildOf(CZilDoc* doc) {
    CZilView* view = doc ? doc->ckGetFirstView() : nullptr;
    return view ? dynamic_cast<CZilChildFrame*>(view->parentWidget()) : nullptr;
}

QStatusBar* autoSaveBar(const CMainFrame* frame) {
    const CZilToolBars* bars = frame->ckGetZilTBars();
    return bars ? bars->ckGetStatusBar() : nullptr;
}

} // namespace

void CMainFrame::ckAddAutoSaveCommands(CKCmdMap& map) {
    map.OnCommand(ID_FILE_AUTOSAVE_CHK, [this] { OnFileAutosaveChk(); })
        .OnCommand(ID_FILE_SAVETMP, [this] { OnFileSavetmp(); })
        .OnUpdate(ID_FILE_SAVETMP, [this](CCmdUI* ui) { OnUpdateFileSavetmp(ui); })
        .OnCommand(ID_FILE_LOADTMP, [this] { OnFileLoadtmp(); })
        .OnUpdate(ID_FILE_LOADTMP, [this](CCmdUI* ui) { OnUpdateFileLoadtmp(ui); });
}

void CMainFrame::OnFileAutosaveChk() {
    // The interval doubles as the state: while it is 0 the command runs the start, and once a
    // start has set it the command runs the check. With autosave switched off it stays 0, so a
    // repeated command starts over and deletes kind 3 again.
    if (m_nAutoSaveInterval) {
        DoAutoSaveCheck();
        return;
    }
    DoAutoSaveStart();
}

void CMainFrame::DoAutoSaveStart() {
    m_bAutoSaveStarted = TRUE;
    CqnAutoSaveMan().DeleteAll(3);
    UINT minutes = 15;
    int on = 0;
    CkProfileCustomize().ReadSysAutoSvTime(minutes, on);
    // The product is formed in 64 bits before the clamp: 15 minutes give 900000 ms, while 40000
    // minutes give 2400000000, which is above INT_MAX and is cut to it.
    if (on && minutes) {
        // A value beyond what a timer holds waits as long as one can.
        m_nAutoSaveInterval = int(std::min<quint64>(quint64(minutes) * 60000u, INT_MAX));
        SetTimer(kAutoSaveTimer, UINT(m_nAutoSaveInterval));
    } else {
        // Zero also keeps OnFileSavetmp from setting the timer after a manual save.
        m_nAutoSaveInterval = 0;
    }
}

void CMainFrame::DoAutoSaveCheck() { CqnAutoSaveMan().CheckBackupDocs(openAutoSaveDocs(), 0); }

void CMainFrame::DoTempSaveCheck() {
    const std::vector<CqnAutoSaveDocument*> docs = openAutoSaveDocs();
    for (int kind : {9, 1, 2}) CqnAutoSaveMan().DelInActiveDocument(docs, kind);
}

// Kind 9, which OnFileSavetmp writes and OnFileLoadtmp reads, is not in this list, so the
// temporary saves are not asked to go at the end. Kind 3 is left to the next DoAutoSaveStart.
void CMainFrame::DoAutoSaveEnd() {
    for (int kind : {0, 1, 2}) CqnAutoSaveMan().DeleteAll(kind);
}

void CMainFrame::OnFileSavetmp() {
    DoTempSaveCheck();
    _ckDispMsg(QStringLiteral("一時保管処理中..."), autoSaveBar(this));
    if (CZilDocTemplate* tmpl = autoSaveTemplate()) {
        CqnAutoSaveMan man;
        int newSet = 1;
        // The loop runs over its own list of pointers, so it does not depend on the template's
        // list staying unchanged during the saves.
        for (CZilDoc* doc : std::vector<CZilDoc*>(tmpl->GetDocuments())) {
            CZlBase* base = doc->ckGetDBase();
            if (!base || !base->thisEntGrpRoot()) continue;
            // The whole drawing, whatever group is being edited.
            _CGrpEdStack whole(base, base->thisEntGrpRoot());
            // Checked before the hold begins, so an empty drawing adds no copy and leaves newSet
            // as it was.
            if (wholeDrawingCount(doc) == 0) continue;
            CZilDoc::TempSaveHold hold;
            doc->ckBeginTempSave(hold);
            // newSet stays 1 until a backup succeeds. If the first drawing fails, the second is
            // still saved with 1 and the third with 0.
            if (man.BackupDocument(*doc, newSet, 9)) newSet = 0;
            doc->ckEndTempSave(hold);
        }
    }
    _ckDispMsg(QString(), autoSaveBar(this));
    // A manual save sets the timer again too, with the interval that DoAutoSaveStart worked out.
    if (m_nAutoSaveInterval > 0) SetTimer(kAutoSaveTimer, UINT(m_nAutoSaveInterval));
}

void CMainFrame::OnUpdateFileSavetmp(CCmdUI* cmdUI) {
    CZilDoc* doc = ckGetActiveDocument();
    // Only the active drawing decides whether the command is enabled, although the command goes
    // through every open one.
    cmdUI->Enable(doc && !ckIsCmdLocked() && wholeDrawingCount(doc) > 0);
}

void CMainFrame::OnFileLoadtmp() {
    CqnAutoSaveMan man;
    CZilDocTemplate* tmpl = autoSaveTemplate();
    if (!tmpl || man.GetKindCount(9) == 0) return;
    // The count and the active document are noted before the loop, because restoring changes both.
    const size_t openBefore = tmpl->GetDocuments().size();
    CZilDoc* before = ckGetActiveDocument();
    bool first = true;
    for (int i = 0; i < man.GetCount(); ++i) {
        if (man.GetKind(i) != 9) continue;
        // A copy that cannot be read leaves the others to be restored.
        if (!man.RestoreDocument(tmpl, i, 0)) continue;
        CZilDoc* active = ckGetActiveDocument();
        CZilChildFrame* child = autoSaveChildOf(active);
        // The stored window state is applied to the first restored drawing, and only when nothing
        // was open before. A stored value of 0 leaves the window as it is.
        if (first && openBefore == 0 && child) {
            if (const UINT show = CZilChildFrame::ckStoredShowCmd()) child->Replace(show);
        }
        first = false;
        if (child) tvui::SendMessage(child, WM_COMMAND, ID_ZOOM_ALL, 0);
    }
    // The pointer is looked up in the template before it is used, as the document may have gone
    // meanwhile. If it is still there without content, its window is closed.
    if (before && tmpl->HasDocument(before)) {
        CZlBase* base = before->ckGetDBase();
        if (!base || base->ckIsEmpty(1)) {
            if (CZilChildFrame* child = autoSaveChildOf(before)) tvui::SendMessage(child, WM_COMMAND, ID_DOC_CLOSE, 0);
        }
    }
    // The active document is asked for again, since the restores and the close may have changed
    // it.
    if (CZilDoc* active = ckGetActiveDocument()) active->ckOnActivateDoc(1);
}

void CMainFrame::OnUpdateFileLoadtmp(CCmdUI* cmdUI) {
    CZilDocTemplate* tmpl = autoSaveTemplate();
    const size_t open = tmpl ? tmpl->GetDocuments().size() : 0;
    CZilDoc* doc = ckGetActiveDocument();
    // One open document is allowed if it is empty, as the restore then closes it. Whether any copy
    // exists is not looked at here; OnFileLoadtmp returns early when there is none.
    bool on = open <= 1;
    if (on && doc) {
        CZlBase* base = doc->ckGetDBase();
        on = !ckIsCmdLocked() && (!base || base->ckIsEmpty(1));
    }
    cmdUI->Enable(on);
}

void CMainFrame::OnTimer(UINT id) {
    if (id == kAutoSaveTimer) {
        // Nothing a save throws goes on into the event loop.
        try {
            OnFileSavetmp();
        } catch (...) {
            tvapp::showCommandError(std::current_exception());
        }
        return;
    }
    CkExMDIFrameWnd::OnTimer(id);
}
