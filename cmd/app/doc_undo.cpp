// Undo and redo of the drawing's steps with the redraw of what changed, and the document's
// property sheet: the floating frame that shows the pages of the current operation.

#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/kdc.h"
#include "ui/kit/kit_wnd.h"

#include <QApplication>
#include <QPointer>

namespace {

// Ids of a sheet that the operation does not offer.
constexpr int kNoSheet = 0;
constexpr int kDefaultSheet = 6001;
// Show states of the frame and its bars.
constexpr int kHide = 0;
constexpr int kShowNoActivate = 8;

// The last document that switched the sheet.
QPointer<CZilDoc> s_lastSheetDoc;

bool hasSheet(int id) { return id != kNoSheet && id != kDefaultSheet; }

} // namespace

// ---- undo and redo ----

void CZilDoc::ckOnEditUndo(int* stepType) {
    USHORT type = 0;
    if (CZlBase* base = ckGetDBase()) {
        const int collecting = CKDC::s_ckBeginGetReg2DAllViews(this, 1);
        base->ckOnEditUndo(type);
        CKDC::s_ckEndGetReg2DAllViews(collecting);
    }
    if (stepType) *stepType = type;
}

void CZilDoc::ckOnEditRedo(int* count, int* stepType) {
    USHORT type = 0;
    CZlBase* base = ckGetDBase();
    if (count) *count = base ? base->ckGetCmdCn() : 0;
    if (base) {
        const int collecting = CKDC::s_ckBeginGetReg2DAllViews(this, 1);
        base->ckOnEditRedo(type);
        CKDC::s_ckEndGetReg2DAllViews(collecting);
    }
    if (stepType) *stepType = type;
}

namespace {

// One undo or redo: the operation (or the document without one) replays, then the
// operation's overlay and navigation are repainted with the database's changed region, or
// everything.
void undoRedo(CZilDoc* doc, bool undo) {
    tvui::RequestCmdUIUpdate();
    // Whether the drawing had a step to replay: the drawing then differs from its file.
    const CZlBase* before = doc->ckGetDBase();
    const bool replays = before && (undo ? before->ckIsUndoAble() : before->ckIsRedoAble());
    _CZlHintRegs regs;
    CZilView* view = nullptr;
    if (CKOperate* op = doc->ckGetOperate()) {
        view = op->ckOnEditUndoRedoRegs(regs);
        if (undo) op->ckOnEditUndo();
        else op->ckOnEditRedo();
    } else if (undo) {
        doc->ckOnEditUndo(nullptr);
    } else {
        doc->ckOnEditRedo(nullptr, nullptr);
    }
    CZlBase* base = doc->ckGetDBase();
    if (!base) return;
    if (CZlEntGrp* grp = doc->thisEntGrp()) grp->ckReSetLayerStatus();
    CKDReg2D changed;
    const int repaint = base->ckGetUndoRedoReg(changed);
    if (replays && repaint) doc->SetModifiedFlag(TRUE);
    switch (repaint) {
    case 1:
        regs.ckAddRegDraw(changed);
        doc->czUpdateDbOpDraw(view, &regs);
        break;
    case 2:
        doc->czUpdateDbOpDraw(view, nullptr);
        break;
    default:
        break;
    }
}

} // namespace

void CZilDoc::OnEditUndo() { undoRedo(this, true); }
void CZilDoc::OnEditRedo() { undoRedo(this, false); }

void CZilDoc::OnUpdateEditUndo(CCmdUI* cmdUI) {
    CZlBase* base = ckGetDBase();
    const bool refused = m_pOperate && !m_pOperate->ckIsUndoEnabled();
    cmdUI->Enable(!refused && base && base->ckIsUndoAble());
}

void CZilDoc::OnUpdateEditRedo(CCmdUI* cmdUI) {
    CZlBase* base = ckGetDBase();
    const bool refused = m_pOperate && !m_pOperate->ckIsRedoEnabled();
    cmdUI->Enable(!refused && base && base->ckIsRedoAble());
}

// ---- the property sheet ----

int CZilDoc::ckGetPropSheetID() {
    if (!m_pOperate) return kDefaultSheet;
    int count = 0;
    const int* ids = nullptr;
    int show = 0;
    return m_pOperate->ckGetPropSheetID(&count, &ids, &show);
}

namespace {

// The number of pages of the current operation that the sheet can show (kinds whose page is
// not built yet show nothing).
int sheetPageCount(CKOperate* op) {
    if (!op) return 0;
    int count = 0;
    const int* ids = nullptr;
    int show = 0;
    op->ckGetPropSheetID(&count, &ids, &show);
    if (!ids) return 0;
    int shown = 0;
    for (int i = 0; i < count; ++i)
        if (CKPropSheet::ckHasPage(ids[i])) ++shown;
    return shown;
}

} // namespace

void CZilDoc::ckChangePropSheet(int show, int reserved) {
    if (s_ckGetActiveDocument() != this) {
        if (m_pSheetFrame) m_pSheetFrame->ckShow(kHide);
        return;
    }
    const int id = ckGetPropSheetID();
    // The selection command over an in-place active OLE item hides the sheet: OLE items come
    // with the view's clipboard and OLE items.

    QWidget* mainFrame = ckGetMainFrameWnd();
    if (m_pSheetFrame && m_pSheetFrame->parentWidget() != mainFrame) {
        if (m_pSheetFrame->ckGetDoc() == this) ckDestroyPropSheet();
        else m_pSheetFrame = nullptr;
    }
    if (!m_pSheetFrame) {
        // A frame is a window: without a widget application there is none to make.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        auto* frame = new CKSheetFrame(this);
        if (!frame->ckCreate(mainFrame, mainFrame)) {
            delete frame;
            return;
        }
        m_pSheetFrame = frame;
    }
    m_pSheetFrame->ckChangeOpe(this, m_pOperate, reserved);
    if (!hasSheet(id) || sheetPageCount(m_pOperate) < 1) m_pSheetFrame->ckShow(kHide);
    else if (show && !m_pSheetFrame->ckIsVisible()) m_pSheetFrame->ckShow(kShowNoActivate);
    m_pSheetFrame->ckShowBars(s_ckGetActiveDocument() == this ? kShowNoActivate : kHide);
    s_lastSheetDoc = this;
}

void CZilDoc::ckShowPropSheet() {
    const int id = ckGetPropSheetID();
    if (!m_pSheetFrame || id == kNoSheet) {
        ckChangePropSheet(1, 0);
        return;
    }
    if (id == kDefaultSheet) return;
    m_pSheetFrame->ckShow(kShowNoActivate);
    m_pSheetFrame->ckShowBars(kShowNoActivate);
}

void CZilDoc::ckHidePropSheet(int withBars) {
    if (!m_pSheetFrame) return;
    m_pSheetFrame->ckShow(kHide);
    if (withBars) m_pSheetFrame->ckShowBars(kHide);
}

void CZilDoc::ckDestroyPropSheet() {
    if (!m_pSheetFrame || m_pSheetFrame->ckGetDoc() != this) return;
    if (m_pOperate) m_pOperate->ckSetPropSheet(nullptr);
    m_pSheetFrame->DestroyWindow();
    m_pSheetFrame = nullptr;
}

void CZilDoc::ckRestorePropSheet() {
    auto* frame = dynamic_cast<CMainFrame*>(tvui::mainWindow());
    if (!frame || frame->isMinimized() || !m_pOperate) return;
    CkExMDIChildWnd* child = frame->MDIGetActive();
    bool shown = false;
    if (child && !child->isMinimized() && ckGetViewCount() > 0) {
        shown = child->GetActiveDocument() == this;
        for (CZilViewBase* v : ckGetViews()) {
            auto* w = dynamic_cast<QWidget*>(v);
            if (w && child->isAncestorOf(w)) shown = true;
        }
    }
    if (shown) ckChangePropSheet(CkPropertySheet::sm_PinOn, 0);
    else ckHidePropSheet(1);
}

int CZilDoc::ckIsForcePropShfVisible() { return m_pOperate ? CkPropertySheet::sm_PinOn : 0; }

namespace {

// 1016, 1023, 1019: page -1 any page, else the page that must be visible to hide the sheet.
void toggleSheet(CZilDoc* doc, int page) {
    CKSheetFrame* frame = doc->ckGetSheetFrame();
    const bool visible = frame && frame->ckIsVisible();
    if (visible && (page < 0 || frame->ckGetActivePage() == page)) {
        doc->ckHidePropSheet(0);
        return;
    }
    if (frame && page >= 0) frame->ckSetActivePage(page);
    doc->ckChangePropSheet(1, 0);
    if (CZilView* view = doc->ckGetActiveView()) {
        if (view->ckIsTextEditOpen()) view->ckDisableTextEdit();
    }
}

} // namespace

void CZilDoc::OnkProperties() { toggleSheet(this, -1); }
void CZilDoc::OnkProperties1() { toggleSheet(this, 0); }
void CZilDoc::OnkProperties2() { toggleSheet(this, 1); }
void CZilDoc::OnkHideProp() { ckHidePropSheet(1); }
void CZilDoc::OnkRestoreProperty() { ckRestorePropSheet(); }

void CZilDoc::OnPropertyApply() {
    if (m_pSheetFrame) m_pSheetFrame->ckApplyAll();
}

void CZilDoc::OnUpdatekProperties(CCmdUI* cmdUI) {
    // Grey while the operation has no page the sheet can show.
    const bool pages = hasSheet(ckGetPropSheetID()) && sheetPageCount(m_pOperate) >= 1;
    cmdUI->Enable(pages);
    cmdUI->SetCheck(pages && m_pSheetFrame && m_pSheetFrame->ckIsVisible() ? 1 : 0);
}

void CZilDoc::OnUpdatekProperties1(CCmdUI* cmdUI) {
    cmdUI->Enable(sheetPageCount(m_pOperate) >= 1);
    cmdUI->SetCheck(m_pSheetFrame && m_pSheetFrame->ckIsVisible() && m_pSheetFrame->ckGetActivePage() == 0 ? 1 : 0);
}

void CZilDoc::OnUpdatekProperties2(CCmdUI* cmdUI) {
    cmdUI->Enable(sheetPageCount(m_pOperate) > 1);
    cmdUI->SetCheck(m_pSheetFrame && m_pSheetFrame->ckIsVisible() && m_pSheetFrame->ckGetActivePage() == 1 ? 1 : 0);
}
