/*
 * Works out the region to save, shows it as a rubber rectangle, and on the next step stores it
 * with the reference point and runs the document's save. m_nPoint separates the two phases: 0
 * while a point is awaited, 1 from just before the save call, which stays inside ckOnStep until
 * the save is over. Keeping the old reference point takes the same step with m_bKeepRef set. Undo
 * and redo compute the region again and may end the command. For another document the region is
 * neither computed nor stored.
 */
#include "cmd/ops/edit/op_set_vt_ref.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/head_rec.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr int kVtRefItemKeep = 7;
constexpr int kVtRefValueKeep = 100;

const CKOpMakerRegistration kRegSetVtRef("CKOpSetVtRef", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSetVtRef;
});

const CKRBarItemDef kVtRefKeepBar[] = {{kVtRefItemKeep, 60, RBF_TABSTOP, 0, rbText(u"基準点利用"), nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};

// The test is inclusive: a region of zero width or height, such as that of one horizontal line,
// still counts, and only an inverted one fails.
bool vtRefValidReg(const tagDREG2D& r) { return r.vmax.x >= r.vmin.x && r.vmax.y >= r.vmin.y; }

// A right-button press and release at (1, 1) of the view, as the pointer would send them.
void vtRefPostRightClick(CZilView* view) {
    if (!view) return;
    const QPointF at(1.0, 1.0);
    // Posted events are handled after the current handler returns, and the Qt queue owns and
    // deletes them, so they must come from new.
    QCoreApplication::postEvent(view, new QMouseEvent(QEvent::MouseButtonPress, at, view->mapToGlobal(at),
                                                      Qt::RightButton, Qt::RightButton, Qt::NoModifier));
    QCoreApplication::postEvent(view, new QMouseEvent(QEvent::MouseButtonRelease, at, view->mapToGlobal(at),
                                                      Qt::RightButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

CKOpSetVtRef::~CKOpSetVtRef() {
    if (ckGetAutoWait())
        if (CZilApp* app = ckGetZilApp()) app->ckClearAutoRunning(ckGetAutoWait());
}

BOOL CKOpSetVtRef::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    if (!ckIsOtherDoc()) {
        m_bKeepRef = 0;
        // Only save as can offer the kept point; for the other command m_bHasFile stays 0, which
        // hides the bar and makes OnBarKeepRef do nothing.
        if (m_nCmdID == kSaveAsCmd) m_bHasFile = doc->GetPathName().isEmpty() ? 0 : 1;
        ckComputeRegion(true);
    }
    return 1;
}

// At the start a drawing without entities is still measured; after undo or redo (atStart false) an
// entity count of 0 gives false at once, and ckAfterUndoRedo ends the command. On failure m_reg
// becomes a zero region, so no old extent is left in it.
bool CKOpSetVtRef::ckComputeRegion(bool atStart) {
    CZlEntGrp* grp = ckThisEntGrp();
    CKDReg2D r;
    r.kPreReg();
    bool found = false;
    if (grp && m_nCmdID == kSaveSelCmd) {
        found = grp->ckGetSelCn() > 0 && grp->ckGetSelReg2D(&r) && vtRefValidReg(r);
    } else if (grp && (atStart || grp->ckGetEntCn() > 0)) {
        // The drawn layers, else the construction lines.
        found = grp->ckGetReg2D_DrawLayer(&r) && vtRefValidReg(r);
        if (!found) {
            r.kPreReg();
            found = grp->ckGetReg2DCline(&r) && vtRefValidReg(r);
        }
    }
    m_reg = found ? r : CKDReg2D(0.0, 0.0, 0.0, 0.0);
    return found;
}

int CKOpSetVtRef::ckOnStep() {
    if (!ckIsReady()) return 0;
    // A step that arrives while the save is running must not start a second save; it is turned
    // into a right click on the view.
    if (m_nPoint != 0) {
        vtRefPostRightClick(ckGetView());
        return 0;
    }
    if (ckIsOtherDoc()) {
        m_nPoint = 0;
        return 0;
    }
    CZlRef& ref = m_pBase->theZlRef();
    if (!m_bKeepRef) ref.m_vtBase = m_vtInput;
    ref.m_reg = m_reg;
    m_nPoint = 1;
    ckRedrawOpe(0);
    ckShowStatus();
    // The document and the wait go into locals because this object may be gone when the save call
    // returns; up to the test below no member may be read.
    CZilDoc* doc = m_pDoc;
    const int wait = ckGetAutoWait();
    const int saved = m_nCmdID == kSaveSelCmd ? doc->_OnFileSavesel() : doc->_OnFileSaveAs();
    CZilApp* app = ckGetZilApp();
    if (wait && app) app->ckEndAutoWait(wait, saved);
    // The file dialog runs events: the command may have been replaced meanwhile.
    if (app && (!app->ckIsValidZilDoc(doc) || doc->ckGetOperate() != this)) return -2;
    ckRedrawOpe(0);
    ckToolDefault();
    return 1;
}

void CKOpSetVtRef::OnBarKeepRef() {
    if (!m_bHasFile) return;
    m_bKeepRef = 1;
    ckOnStep();
}

void CKOpSetVtRef::ckSetCmdValue(int index, double value, int mode) {
    if (index == kVtRefValueKeep) {
        OnBarKeepRef();
        return;
    }
    CKOperate::ckSetCmdValue(index, value, mode);
}

void CKOpSetVtRef::ckAfterUndoRedo() {
    if (ckIsOtherDoc()) return;
    if (!ckComputeRegion(false)) ckToolDefault();
}

void CKOpSetVtRef::ckOnEditUndo() {
    CKOperate::ckOnEditUndo();
    ckAfterUndoRedo();
}

void CKOpSetVtRef::ckOnEditRedo() {
    CKOperate::ckOnEditRedo();
    ckAfterUndoRedo();
}

void CKOpSetVtRef::ckOnDrawOpe(CKDC& dc) {
    if (!ckIsOtherDoc() && m_nPoint == 0 && vtRefValidReg(m_reg)) {
        // With either raster mode, drawing the same rectangle a second time restores the pixels
        // under it.
        CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
        dc.kDrawOpRect(m_reg.vmin, m_reg.vmax, CKUi::sm_rgbFrg != 0 ? R2_XORPEN : R2_NOTXORPEN,
                       pen ? pen : CDC::stockPen(BLACK_PEN));
    }
    CKOperate::ckOnDrawOpe(dc);
}

BOOL CKOpSetVtRef::ckGetOpeReg2D(CKDReg2D& region) {
    region = m_reg;
    return 1;
}

const CKRBarItemDef* CKOpSetVtRef::ckGetRBarDef() { return m_bHasFile ? kVtRefKeepBar : nullptr; }

void CKOpSetVtRef::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kVtRefItemKeep, CN_COMMAND, [this](UINT) { OnBarKeepRef(); });
    CKOperate::ckBuildMsgMap(map);
}
