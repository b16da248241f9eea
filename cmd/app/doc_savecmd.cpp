// The commands that lead to a save or end a document: save, save as, the save decision of a
// close, the update of an embedded drawing, close, and the close processing.

#include "cmd/app/doc.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc_template.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "cmd/ops/edit/op_del_markup.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

int CZilDoc::s_nCloseMessage = 0;
int CZilDoc::s_nSaveAsFilterIndex = 0;

namespace {

// The file has no write permission for its owner (the read-only attribute).
bool isReadOnlyFile(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() && !(fi.permissions() & QFileDevice::WriteOwner);
}

// The wait cursor for the time of a save.
struct WaitCursor {
    WaitCursor() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            on = true;
        }
    }
    ~WaitCursor() {
        if (on) QApplication::restoreOverrideCursor();
    }
    bool on = false;
};

// Whether the document that saved is still open in a living main window (a save can end in
// its close).
bool stillOpen(const CZilDoc* doc) {
    CZilApp* app = ckGetZilApp();
    return tvui::mainWindow() && app && app->ckIsValidZilDoc(doc);
}

} // namespace

QString CZilDoc::ckGetRevisionName(int revision) {
    if (revision >= 1 && revision <= 3) return QStringLiteral("Brandel V4.0");
    if (revision >= 4 && revision <= 7) return QStringLiteral("Brandel V5.0");
    if (revision == 8) return QStringLiteral("Brandel V6.0");
    if (revision == 9 || revision == 10) return QStringLiteral("Brandel V7.0");
    static const char* const kCelest[] = {"Celest 2004", "Celest 2005", "Celest 2005R2", "Celest 2007", "Celest 2008",
                                          "Celest 2009", "Celest 2010", "Celest 2011", "Celest 2012"};
    if (revision >= 11 && revision <= 19) return QString::fromLatin1(kCelest[revision - 11]);
    if (revision >= 20) return QStringLiteral("Brandel ");
    return QString();
}

// ---- save ----

void CZilDoc::OnFileSave() {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    const QString path = GetPathName();
    const int prevTarget = base->m_iRevTarget;
    if (!path.isEmpty() && base->m_iRevTarget != base->m_iRevFile) {
        const QString tail = path.right(4);
        if (CMainFrame::DoIsNeedCvt(path)) {
            if (_ZilMessageBox(3039, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
            base->m_iRevTarget = 2;
        } else if (tail.compare(QStringLiteral(".pi3"), Qt::CaseInsensitive) == 0) {
            if (_ZilMessageBox(3039, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
        } else if (tail.compare(QStringLiteral(".pr3"), Qt::CaseInsensitive) == 0) {
            _ZilMessageBox(3064, MB_OK | MB_ICONEXCLAMATION);
            ckCmdToolDefault();
            m_bSaving = 1;
            _OnFileSaveAs();
            if (stillOpen(this)) {
                m_bSaving = 0;
                base->m_iRevTarget = prevTarget;
            }
            return;
        }
    } else if (_ZilIsSupportedExtent(path) == 3) {
        if (_ZilMessageBox(3039, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    }
    if (!path.isEmpty() && isReadOnlyFile(path)) {
        _ZilMessageBoxEx(3049, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return;
    }
    ckCmdToolDefault();
    m_bSaving = 1;
    if (_ZilIsSupportedExtent(path) == 4) _OnFileSaveAs();
    else DoFileSave();
    if (stillOpen(this)) {
        m_bSaving = 0;
        base->m_iRevTarget = prevTarget;
    }
    if (_CKMVar::szl_bOnActiveX == 1) {
        if (CZilApp* app = ckGetZilApp()) app->ckRemoveRecentFile(path);
        _CKMVar::szl_bOnActiveX = 0;
    }
}

BOOL CZilDoc::DoFileSave() {
    CZlBase* base = ckGetDBase();
    if (!base) return FALSE;
    QString path = GetPathName();
    const int kind = _ZilIsSupportedExtent(path);
    if (!path.isEmpty() && base->m_iRevTarget != base->m_iRevFile && kind == 0) {
        const QString name = ckGetRevisionName(base->m_iRevFile);
        const int answer = _ZilMessageBoxEx(3040, MB_YESNOCANCEL | MB_ICONQUESTION, qUtf16Printable(name),
                                            qUtf16Printable(name));
        if (answer == IDCANCEL) return FALSE;
        if (answer == IDNO) {
            base->m_iRevTarget = base->m_iRevFile;
        } else {
            const QFileInfo fi(path);
            const QString tvg = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".tvg");
            // The same name needs no question: the user just chose to convert it.
            if (tvg.compare(path, Qt::CaseInsensitive) != 0 && QFileInfo::exists(tvg)) {
                const QString text = QFileInfo(tvg).completeBaseName() + QStringLiteral(".tvg") +
                                     QStringLiteral("は既に存在します。上書き保管しますか？");
                if (plat::messageBox(text, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return FALSE;
            }
            SetPathName(tvg);
            path = tvg;
            base->m_iRevFile = CZlHead::kCurRevision;
        }
    }
    // No drawing is written over the file one of its reference pictures shows.
    if (kind != 3 && thisEntGrp() && !thisEntGrp()->ckChkSameRpict(path, 0)) {
        _ZilMessageBox(3055, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (path.right(4).compare(QStringLiteral(".pi3"), Qt::CaseInsensitive) == 0) {
        // The old-format save check answers 0 in this system: the old format is not written.
        _ZilMessageBox(3063, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const int pathKind = _ZilIsSupportedExtent(path);
    if (m_bSaving) {
        if ((!path.isEmpty() && isReadOnlyFile(path)) || m_bSaveAs) return _OnFileSaveLoop() == 1;
        if (path.isEmpty()) return _OnFileSaveAs();
        return OnSaveDocument(path);
    }
    if (!path.isEmpty() || pathKind == 4) return _OnFileSaveAs();
    return _OnFileSaveLoop() == 1;
}

// ---- save as ----

void CZilDoc::OnFileSaveAs() {
    // Save as takes the reference point first (CKOpSetVtRef), which then runs the file
    // chooser; without that operation the chooser asks for the name at once.
    if (!ckCmdStartsSomething(ID_FILE_SAVE_AS)) {
        if (!ckIsCmdLocked()) _OnFileSaveAs();
        return;
    }
    OnOpeCommand(ID_FILE_SAVE_AS);
}

int CZilDoc::_OnFileSaveAs() {
    CZlBase* base = ckGetDBase();
    if (!base) return 0;
    const QString oldPath = GetPathName();
    QString chosen = oldPath;
    int revision = base->m_iRevTarget;
    const int oldKind = _ZilIsSupportedExtent(oldPath);
    const bool noDialog = !oldPath.isEmpty() && oldKind != 4 && s_nCloseMessage > 0;
    if (!noDialog) {
        CKFileDialog dlg(0, u"*.tvg", oldPath, 6, _ZilGetFileType(1), tvui::mainWindow());
        dlg.SetHelpID(int(_ZilGetCommandHelpID(ID_FILE_SAVE_AS, 1)));
        dlg.SetDbBase(base);
        dlg.SetFilterIndex(s_nSaveAsFilterIndex);
        // A saved drawing may start in its own folder (6) instead of the last one saved to (1).
        dlg.SetPathType(!oldPath.isEmpty() && _CKMVar::sm_nSaveasDir == 1 ? 6 : 1);
        dlg.SetTitle(QStringLiteral("名前を付けて保存"));
        dlg.SetReadOnlyMark(m_bSaveAs);
        if (dlg.DoModal() != IDOK || dlg.GetPathName().isEmpty()) return 0;
        s_nSaveAsFilterIndex = dlg.GetFilterIndex();
        chosen = dlg.GetPathName();
        const bool otherExt = QFileInfo(oldPath).suffix().compare(QFileInfo(chosen).suffix(), Qt::CaseInsensitive) != 0;
        if (_ZilIsSupportedExtent(chosen) != 3 && thisEntGrp() && !thisEntGrp()->ckChkSameRpict(chosen, otherExt)) {
            _ZilMessageBox(3055, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        if (const int rev = ckGetFilterRevision(s_nSaveAsFilterIndex)) revision = rev;
        base->m_iRevTarget = revision;
        // The autosave copy of a converted DXF/DWG drawing is dropped with the autosave
        // documents.
    }
    int saved;
    {
        WaitCursor wait;
        saved = OnSaveDocument(chosen);
    }
    if (!saved) return 0;
    base->m_iRevFile = revision;
    CZilApp* app = ckGetZilApp();
    if (_ZilIsSupportedExtent(chosen) != 5) {
        SetPathName(chosen);
        if (app) app->AddToRecentFileList(chosen);
    }
    SetModifiedFlag(FALSE);
    if (_CKMVar::szl_bOnActiveX == 1) {
        if (app) app->ckRemoveRecentFile(oldPath);
        _CKMVar::szl_bOnActiveX = 0;
    }
    return 1;
}

int CZilDoc::_OnFileSaveLoop() {
    if (CZilView* view = ckGetFirstView()) {
        if (QWidget* main = tvui::mainWindow()) {
            if (main->isMinimized()) main->showNormal();
            main->show();
        }
        if (QWidget* frame = view->parentWidget()) {
            if (frame->isMinimized()) frame->showNormal();
            frame->show();
        }
    }
    CZilApp* app = ckGetZilApp();
    if (!app || ckIsCmdLocked()) return 0;
    // Without the save-as operation the file chooser asks for the name at once.
    if (!ckCmdStartsSomething(ID_FILE_SAVE_AS)) return _OnFileSaveAs();
    // A wait of its own, so that an automation wait around it is left alone.
    const int wait = app->ckBeginAutoWait();
    app->ckNewOpCommand(ID_FILE_SAVE_AS, this, this, 1, 0x40000000);
    bool served = false;
    for (int i = 0, n = app->ckGetDocCn(); i < n && !served; ++i) {
        const CKOperate* ope = app->ckGetDocument(i)->ckGetOperate();
        served = ope && ope->ckGetAutoWait() == wait;
    }
    // No save-as operation started: nothing will end the wait, and nothing was saved.
    if (!served && app->ckIsAutoRunning(wait)) {
        app->ckEndAutoWait(wait, 0);
        app->ckLoopOpeCmdActiveX(wait);
        return 0;
    }
    return app->ckLoopOpeCmdActiveX(wait);
}

// ---- update and close ----

void CZilDoc::OnFileUpdate() { ckOnFileUpdate(2); }

void CZilDoc::ckOnFileUpdate(int mode) {
    // Only an embedded drawing has a container to bring up to date, and drawings are not
    // embedded here.
    (void)mode;
}

void CZilDoc::OnFileClose() {
    auto* frame = dynamic_cast<CMainFrame*>(tvui::mainWindow());
    if (frame && frame->ckIsCustomizing()) return;
    ckOnFileUpdate(0);
    {
        CloseMessageScope closing;
        if (!SaveModified()) return;
    }
    OnCloseDocument();
}

void CZilDoc::OnCloseDocument() {
    m_bClosing = 1;
    // A running markup erase gives the drawing its user's layer flags back for good.
    { const CKMarkupLayerScope userLayers(this, false); }
    if (m_pOperate) m_pOperate->ckSetView(nullptr);
    // The autosave entries of a DXF/DWG drawing go with the autosave documents.
    const int embedded = 0;
    const int child = m_nChildStatus;
    const int childResultSet = m_nChildResult != 0;
    QWidget* main = ckGetMainFrameWnd();
    CZilApp* app = ckGetZilApp();
    CZilDocTemplate* tmpl = app ? app->ckGetDocTemplate() : nullptr;
    // The framework's close: the template closes the windows and deletes the document.
    if (tmpl && tmpl->HasDocument(this)) {
        tmpl->CloseDocument(this);
    } else {
        for (CZilViewBase* v : std::vector<CZilViewBase*>(ckGetViews())) RemoveView(v);
    }
    // From here on the document may be gone.
    if (child && !embedded) {
        tvui::PostMessage(main, WM_COMMAND, ID_FILE_AUTOSAVE_CHK, 0);
        if (!childResultSet) tvui::PostMessage(main, WM_COMMAND, ID_ABORT_CHILD_DOC, 0);
    }
    if (!child && app && tmpl) {
        const auto& docs = tmpl->GetDocuments();
        if (!docs.empty()) app->ckChxAllOpeDocSrc(docs.front());
    }
    zilmsg::post(zilmsg::ChkDocCount{});
}
