#include "cmd/app/doc.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cursors.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/srvr_item.h"
#include "cmd/app/status_bar.h"
#include "cmd/app/tool_bars.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/select_rbar.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/filter_state.h"
#include "db/core/head_rec.h"
#include "db/core/pic_info.h"
#include "db/draw/kdc.h"
#include "db/sxf/sxf_read_fig.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/kit_wnd.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <set>

namespace {

const QString kMark = QStringLiteral(" [更新]");

// A path split as the title shows it: the file name with its extension, and the drive and
// folder up to and including the last separator (either slash).
struct SplitPath {
    QString name;
    QString folder;
};

SplitPath splitPath(const QString& path) {
    const int sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (sep >= 0) return {path.mid(sep + 1), path.left(sep + 1)};
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':')) return {path.mid(2), path.left(2)};
    return {path, QString()};
}

// The folder of a path without its file name and without the separator before it; empty when
// nothing is left.
QString directoryOf(const QString& path) {
    const SplitPath sp = splitPath(path);
    QString dir = sp.folder;
    if (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))) dir.chop(1);
    return dir;
}

} // namespace

CZilDoc::CZilDoc() {
    if (CZlBase* base = ckGetDBase()) base->ckSetCurrentVt(tagDVT2D{0.0, 0.0});
}

CZilDoc::~CZilDoc() {
    // The main frame's record of the last style update must not outlive the document.
    if (CMainFrame::s_pLastDoc == this) CMainFrame::s_pLastDoc = nullptr;
    if (CorBlockRBar* bar = s_ckGetBlockBar(FALSE); bar && bar->m_pDoc == this) bar->ckOnDocChanged(nullptr);
    // The operation belongs to the document; it goes first, while the database is alive.
    // The sheet's pages let go of it before: a page's handler may still run as its frame closes.
    // The frame may have gone before, with the main window.
    // The frame (with its sheet, pages and command input bar) goes with the document: nothing
    // else closes it, and every drawing opened and closed would keep one.
    if (m_pSheetFrame)
        for (QWidget* w : QApplication::allWidgets())
            if (auto* frame = dynamic_cast<CKSheetFrame*>(w); frame && frame == m_pSheetFrame) {
                if (m_pOperate) frame->ckDetachOpe(m_pOperate);
                if (frame->ckGetDoc() == this) frame->DestroyWindow();
                break;
            }
    m_pSheetFrame = nullptr;
    delete m_pOperate;
    m_pOperate = nullptr;
    ckShareReleaseFile();
}

// ---- the framework document ----

void CZilDoc::SetTitle(const QString& title) {
    if (m_strPathName.isEmpty()) {
        m_strTitle = title;
    } else {
        const SplitPath sp = splitPath(m_strPathName);
        m_strTitle = sp.name + QLatin1Char(' ') + sp.folder;
    }
    updateWindowTitles();
}

void CZilDoc::SetPathName(const QString& path) {
    m_strPathName = path;
    SetTitle(QString());
}

BOOL CZilDoc::IsModified() { return m_nChildStatus ? FALSE : CZilDocBase::IsModified(); }

void CZilDoc::ckShowModifiedMark(BOOL on) {
    const int at = m_strTitle.indexOf(kMark);
    if (on) {
        if (at >= 0) return;
        if (m_strPathName.isEmpty()) {
            m_strTitle += kMark;
        } else {
            const SplitPath sp = splitPath(m_strPathName);
            m_strTitle = sp.name + kMark + QLatin1Char(' ') + sp.folder;
        }
    } else {
        if (at < 0) return;
        // With a path the folder comes back after the name.
        if (m_strPathName.isEmpty()) {
            m_strTitle.truncate(at);
        } else {
            const SplitPath sp = splitPath(m_strPathName);
            m_strTitle = sp.name + QLatin1Char(' ') + sp.folder;
        }
    }
    updateWindowTitles();
}

void CZilDoc::SetModifiedFlag(BOOL modified) {
    // The mark follows the stored flag: a child document answers IsModified with 0 and would
    // get the mark again on every change.
    const BOOL stored = CZilDocBase::IsModified();
    if (!stored && modified) ckShowModifiedMark(TRUE);
    else if (stored && !modified) ckShowModifiedMark(FALSE);
    CZilDocBase::SetModifiedFlag(modified);
    if (CZlEntGrp* grp = thisEntGrp()) grp->ckReSetLayerStatus();
}

void CZilDoc::SetModifiedFlag_EndFileOpen() {
    CZlBase* base = ckGetDBase();
    if (!base || !base->ckIsChangedOnRead()) return;
    SetModifiedFlag(TRUE);
    base->ckSetChangedOnRead(0);
}

BOOL CZilDoc::SaveModified() {
    CZlBase* base = ckGetDBase();
    // An empty drawing never saved has nothing to lose; a named one may have been emptied.
    if (!base || (ckIsEmpty(1) && m_strPathName.isEmpty())) return TRUE;
    if (IsBlkEditing()) base->coOnBlockEditEnd();
    if (!IsModified()) return TRUE;
    // The question names the file, or the title of a drawing never saved.
    const QString name = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
    switch (plat::messageBox(QStringLiteral("%1 への変更を保存しますか?").arg(name),
                             MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDNO:
        return TRUE;
    case IDYES: {
        // Saving for a close: a titled drawing is saved without the dialog.
        const CloseMessageScope closing;
        return DoFileSave();
    }
    default:
        return FALSE;
    }
}

BOOL CZilDoc::CanCloseFrame(QWidget* frame) {
    (void)frame;
    // Another window of the document stays open.
    std::set<QWidget*> frames;
    for (CZilViewBase* v : ckGetViews()) {
        if (auto* w = dynamic_cast<QWidget*>(v)) frames.insert(w->parentWidget());
    }
    if (frames.size() > 1) return TRUE;
    if (!m_nChildStatus) return ckIsCmdLocked() ? FALSE : SaveModified();
    if (!m_nChildResult) {
        m_nChildResult = ID_ABORT_CHILD_DOC;
        ckPostCmdMessage(ID_ABORT_CHILD_DOC);
    }
    return TRUE;
}

void CZilDoc::PreCloseFrame(QWidget* frame) {
    (void)frame;
    if (m_pOperate && m_pOperate->ckGetCmdID() == ID_MPARAM_EXEC) return;
    ckDestroyPropSheet();
}

void CZilDoc::OnFrameWindowActivate(BOOL activate) { (void)activate; }

CZilSrvrItem* CZilDoc::OnGetEmbeddedItem() {
    if (!m_pSrvrItem) m_pSrvrItem = std::make_unique<CZilSrvrItem>(this);
    return m_pSrvrItem.get();
}

void CZilDoc::OnDeactivateUI(BOOL undoable) {
    (void)undoable;
    // Nothing is edited in place here, so the container needs no update and no in-place
    // frame has bars to show or hide; the document goes back to the selection command.
    auto* op = new CKOpSelect;
    _ckNewOperate(op);
    op->ckInitialize(this, this, ckGetDBase(), ID_SELECT, 4, 0);
    m_nCurrCmdID = ID_SELECT;
    for (CZilViewBase* v : ckGetViews()) {
        if (auto* view = dynamic_cast<CZilView*>(v)) view->ckSetCursor(IDC_ARROW);
    }
    ckDestroyPropSheet();
}

// ---- views and frames ----

int CZilDoc::ckIsValidView(const CZilViewBase* view) const {
    if (!view) return 0;
    for (CZilViewBase* v : ckGetViews())
        if (v == view) return 1;
    return 0;
}

CZilView* CZilDoc::ckGetFirstView() const {
    const auto& views = ckGetViews();
    return views.empty() ? nullptr : dynamic_cast<CZilView*>(views.front());
}

int CZilDoc::ckGetViewCount() const { return int(ckGetViews().size()); }

QWidget* CZilDoc::ckGetMainFrameWnd() const { return tvui::mainWindow(); }

CZilView* CZilDoc::ckGetActiveView() const {
    auto* frame = dynamic_cast<CkExMDIFrameWnd*>(tvui::mainWindow());
    CkExMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    auto* view = child ? dynamic_cast<CZilView*>(child->GetActiveView()) : nullptr;
    // Another document's view is never this document's: a new document has none yet.
    return ckIsValidView(view) ? view : nullptr;
}

void CZilDoc::ckShowEnvInStatusBar() {
    CZlBase* base = ckGetDBase();
    QStatusBar* bar = ckGetStatusBar();
    if (!base || !bar) return;
    CZlEnv* env = base->ckGetCZlEnv();
    _ckDispScale(QString::fromLatin1(env->m_szPScale, int(qstrnlen(env->m_szPScale, sizeof env->m_szPScale))), bar);
    _ckDispUnit(env->kGetUnitLenth(), env->kGetUnitAngle(), bar);
}

QStatusBar* CZilDoc::ckGetStatusBar() const {
    auto* frame = dynamic_cast<CMainFrame*>(ckGetMainFrameWnd());
    const CZilToolBars* bars = frame ? frame->ckGetZilTBars() : nullptr;
    return bars ? bars->ckGetStatusBar() : nullptr;
}

int CZilDoc::ckGetPlaceFrameRect(CRect* rect) const {
    (void)rect;
    return 0;
}

void CZilDoc::ckSetNormalSizeWin(QWidget* window) {
    if (window && (window->isMinimized() || window->isMaximized())) window->showNormal();
}

namespace {
QPointer<CorBlockRBar> g_blockBar; // parented to its pane: gone with the main window
} // namespace

CorBlockRBar* CZilDoc::s_ckGetBlockBar(BOOL create) {
    if (!g_blockBar && create) {
        auto* bar = new CorBlockRBar(0);
        if (!bar->ckCreateBar()) {
            delete bar;
            return nullptr;
        }
        g_blockBar = bar;
    }
    return g_blockBar.data();
}

CZilDoc* CZilDoc::s_ckGetActiveDocument() {
    auto* frame = dynamic_cast<CkExMDIFrameWnd*>(tvui::mainWindow());
    return frame ? dynamic_cast<CZilDoc*>(frame->GetActiveDocument()) : nullptr;
}

void CZilDoc::ckOnActivateDoc(BOOL activate) {
    if (activate && !m_pOperate) {
        ckHidePropSheet(0);
        return;
    }
    if (activate) {
        ckRestorePropSheet();
        ckShowEnvInStatusBar();
        if (m_pOperate) m_pOperate->ckShowTitles();
        ckShowStepMessage();
    } else {
        ckHidePropSheet(0);
    }
    if (m_pOperate) m_pOperate->ckOnActivate(activate);
    CorBlockRBar* blockBar = s_ckGetBlockBar(FALSE);
    if (!activate) {
        if (blockBar) blockBar->ckShowPane(0);
        return;
    }
    if (blockBar) blockBar->ckOnDocChanged(this);
    if (m_pOperate) m_pOperate->ckRefreshPropSheet(1, 1);
    if (m_nPaperSize != -1) ckSetPaperInfo(0);
}

// ---- drawing services ----

int CZilDoc::coGetReg2D(CKDReg2D* reg, int root, int zoomOpt, int force) {
    CZlBase* base = ckGetDBase();
    if (!base || !reg) return 0;
    if (!force && ckIsEmpty(root)) return 0;
    CZlEntGrp* grp = root ? thisEntGrpRoot() : thisEntGrp();
    int result = grp ? grp->ckGetReg2D_ZoomAll(reg, zoomOpt) : 0;
    if (!result) reg->kPreReg();
    if (base->ckIsPrnSheetEnableDisp()) {
        tagDVT2D sheet[4];
        if (base->ckGetPrnSheetRect(sheet, nullptr, 0, 0.0, 0.0)) {
            reg->kExpand(4, sheet);
            result = 1;
        }
    }
    return result;
}

int CZilDoc::ckPrint(CKDC* dc) {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* root = thisEntGrpRoot();
    if (!dc || !base || !root) return 0;
    dc->coSetDbBase(base);
    dc->coSetEntGrp(root);
    dc->kBeginDraw();
    root->ckDrawRoot(dc);
    dc->kEndDraw();
    return 1;
}

void CZilDoc::ckUpdatePaperSize() {
    if (CZlBase* base = ckGetDBase()) base->_ckUpdatePrnSheetSize();
}

int CZilDoc::ckIsEnableOleIVerbOpen() {
    CZlBase* base = ckGetDBase();
    if (!m_pOperate || !base || m_pOperate->ckGetCmdID() != ID_SELECT) return 0;
    return (base->ckGetSelCn() == 1 && m_pOperate->ckGetSelKind() == 48) ? 1 : 0;
}

QString CZilDoc::ckToFileNameChars(const QString& text) { return sxfread::fileSafeName(text); }

int CZilDoc::ckGetFilterRevision(int index) {
    if (index == 1) return 20;
    if (index >= 2 && index <= 10) return 21 - index;
    if (index >= 11 && index <= 15) return 20;
    return 0;
}

void CZilDoc::_ckSet_TvBaseSavePath(const QString& path) {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    const QString dir = directoryOf(path);
    if (dir.isEmpty()) return;
    _CZlPathRef& ref = base->ckGetCZlPicInfo()->theZlPathRef();
    if (ref.m_str[0].isEmpty()) ref.m_str[0] = dir;
    ref.m_str[1] = dir;
    ref.m_str[2] = dir;
}

void CZilDoc::_ckSet_TvBaseLoadPath(const QString& path) {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    base->ckGetCZlPicInfo()->theZlPathRef().m_str[2] = directoryOf(path);
}

int CZilDoc::ckIsCmdLocked() const {
    if (m_bCmdLock) return 1;
    return (m_pOperate && m_pOperate->ckIsCmdLocked()) ? 1 : 0;
}

void CZilDoc::ckOnUpdateFileSendMail(CCmdUI* cmdUI) {
    // The framework enables mail only with a mail system, and there is none here; the
    // document's rule (not while locked or editing a block) comes on top of that.
    const BOOL mailSystem = FALSE;
    cmdUI->Enable(mailSystem && !ckIsCmdLocked() && !IsBlkEditing());
}

void CZilDoc::ckOnUpdateFileExit(CCmdUI* cmdUI) { cmdUI->Enable(!ckIsCmdLocked()); }

// ---- the document's commands ----

BOOL CZilDoc::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) { return cmdMap().Dispatch(id, code, cmdUI); }

const CKCmdMap& CZilDoc::cmdMap() {
    if (m_pCmdMap) return *m_pCmdMap;
    m_pCmdMap = std::make_unique<CKCmdMap>();
    CKCmdMap& m = *m_pCmdMap;
    using Cmd = void (CZilDoc::*)();
    using RangeCmd = void (CZilDoc::*)(UINT);
    using Upd = void (CZilDoc::*)(CCmdUI*);
    const auto cmd = [&](UINT id, Cmd f) { m.OnCommand(id, [this, f] { (this->*f)(); }); };
    const auto upd = [&](UINT id, Upd f) { m.OnUpdate(id, [this, f](CCmdUI* ui) { (this->*f)(ui); }); };
    const auto range = [&](UINT first, UINT last, RangeCmd f, Upd u) {
        m.OnCommandRange(first, last, [this, f](UINT id) { (this->*f)(id); });
        if (u) m.OnUpdateRange(first, last, [this, u](CCmdUI* ui) { (this->*u)(ui); });
    };
    // Single commands first: they win over the operation range below.
    cmd(ID_EDIT_UNDO, &CZilDoc::OnEditUndo);
    upd(ID_EDIT_UNDO, &CZilDoc::OnUpdateEditUndo);
    cmd(ID_EDIT_REDO, &CZilDoc::OnEditRedo);
    upd(ID_EDIT_REDO, &CZilDoc::OnUpdateEditRedo);
    cmd(ID_EDIT_PROPERTY, &CZilDoc::OnkProperties);
    upd(ID_EDIT_PROPERTY, &CZilDoc::OnUpdatekProperties);
    cmd(ID_EDIT_PROPERTY2, &CZilDoc::OnkProperties2);
    upd(ID_EDIT_PROPERTY2, &CZilDoc::OnUpdatekProperties2);
    cmd(ID_EDIT_PROPERTY1, &CZilDoc::OnkProperties1);
    upd(ID_EDIT_PROPERTY1, &CZilDoc::OnUpdatekProperties1);
    cmd(ID_HIDE_PROPERTY, &CZilDoc::OnkHideProp);
    cmd(ID_RESTORE_PROPERTY, &CZilDoc::OnkRestoreProperty);
    cmd(ID_PROPERTY_APPLY, &CZilDoc::OnPropertyApply);
    cmd(ID_SELECT_NEXT, &CZilDoc::OnSelectNext);
    cmd(ID_SELECT_CLEAR, &CZilDoc::OnSelectClear);
    cmd(ID_SELECT_RESTORE, &CZilDoc::OnSelectRestore);
    cmd(ID_SELECT_ALL, &CZilDoc::OnSelectAll);
    cmd(ID_EDIT_DELET, &CZilDoc::OnEditDelete);
    cmd(ID_MERGE_ENT, &CZilDoc::OnMergeEnt);
    cmd(ID_MERGE_ATTR, &CZilDoc::OnMergeAttr);
    cmd(ID_CHX_SEL_OPERATE, &CZilDoc::OnChxSelOperate);
    upd(ID_EDIT_KPASTE, &CZilDoc::OnUpdateEditPaste);
    cmd(ID_EDIT_STEPBACK, &CZilDoc::OnEditStepBack);
    cmd(ID_OPECMD_INC, &CZilDoc::OnOpecmdInc);
    cmd(ID_CLINE_ROOT, &CZilDoc::OnCLineRoot);
    cmd(ID_ABORT_CHILD_DOC, &CZilDoc::OnAbortChildDoc);
    cmd(ID_FINISH_CHILD_DOC, &CZilDoc::OnFinshChildDoc);
    cmd(ID_OPE_COMMAND_PARENT, &CZilDoc::OnOpeCommandParent);
    cmd(ID_FILE_CLOSE, &CZilDoc::OnFileClose);
    cmd(ID_DOC_CLOSE, &CZilDoc::OnFileClose);
    cmd(ID_FILE_SAVE, &CZilDoc::OnFileSave);
    cmd(ID_FILE_SAVE_AS, &CZilDoc::OnFileSaveAs);
    cmd(ID_FILE_UPDATE, &CZilDoc::OnFileUpdate);
    cmd(ID_FILE_SAVESEL, &CZilDoc::OnFileSavesel);
    upd(ID_FILE_SAVESEL, &CZilDoc::OnUpdateFileSavesel);
    upd(ID_FILE_CLOSE, &CZilDoc::OnUpdateCmdLocked);
    upd(ID_APP_EXIT, &CZilDoc::ckOnUpdateFileExit);
    upd(ID_FILE_SEND_MAIL, &CZilDoc::ckOnUpdateFileSendMail);
    cmd(ID_EDIT_QREPLACE, &CZilDoc::OnEditQReplace);
    // PDF output of the active drawing (doc_print.cpp).
    cmd(ID_PDF_OUTPUT, &CZilDoc::OnPdfOutput);
    upd(ID_PDF_OUTPUT, &CZilDoc::OnUpdatePdfOutput);
    // Point input.
    range(ID_INPUT_TERMPOINT_FIRST, ID_INPUT_TERMPOINT_LAST, &CZilDoc::OnInputTermpoint,
          &CZilDoc::OnUpdateInputTermpoint);
    range(ID_SUBCMD_FIRST, ID_SUBCMD_LAST, &CZilDoc::OnSubCmdExec, &CZilDoc::OnUpdateSubCmdExec);
    range(ID_SELPOLY_FIRST, ID_SELPOLY_LAST, &CZilDoc::OnSelPoly, &CZilDoc::OnUpdateSelPoly);
    range(ID_INPUT_DIMINT_FIRST, ID_INPUT_DIMINT_LAST, &CZilDoc::OnInputDimInt,
          &CZilDoc::OnUpdateInputDimInt);
    range(ID_INPUT_DIMLAY_FIRST, ID_INPUT_DIMLAY_LAST, &CZilDoc::OnInputDimLay,
          &CZilDoc::OnUpdateInputDimLay);
    range(ID_INPUT_SKIPPOINT_FIRST, ID_INPUT_SKIPPOINT_LAST, &CZilDoc::OnInputSkipPoint,
          &CZilDoc::OnUpdateInputSkipPoint);
    range(ID_INPUT_BACKPOINT_FIRST, ID_INPUT_BACKPOINT_LAST, &CZilDoc::OnInputBackPoint,
          &CZilDoc::OnUpdateInputBackPoint);
    // Window division: the main frame divides its drawing area between this drawing's windows.
    for (UINT id = ID_WINDOW_2DIV; id <= ID_WINDOW_4DIV; ++id)
        m.OnCommand(id, [this, id] {
            if (auto* frame = dynamic_cast<CMainFrame*>(ckGetMainFrameWnd()))
                frame->OnWindowDivide(int(id - ID_WINDOW_2DIV) + 2);
        });
    // Drawing-level, settings and outside commands.
    ckAddLevelHandlers(m);
    ckAddSettingsHandlers(m);
    // Enabling rules and point modes.
    ckAddEnableHandlers(m);
    ckAddPmodeHandlers(m);
    // Every other command of the operations.
    range(ID_OPE_FIRST, ID_OPE_LAST, &CZilDoc::OnOpeCommand, &CZilDoc::OnUpdateOpeCommand);
    return m;
}

// ---- window titles ----

void CZilDoc::updateWindowTitles() {
    std::vector<QWidget*> frames;
    for (CZilViewBase* view : ckGetViews())
        if (auto* w = dynamic_cast<QWidget*>(view); w && w->parentWidget()) frames.push_back(w->parentWidget());
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i]->setWindowTitle(frames.size() > 1 ? m_strTitle + QStringLiteral(":%1").arg(i + 1) : m_strTitle);
    if (auto* main = dynamic_cast<CMainFrame*>(ckGetMainFrameWnd())) main->ckUpdateTitle();
}
