#include "cmd/ops/core/op_doc.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "platform/file.h"
#include "res/zil_res.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// ---- the clipboard's drawing block ----

QString zlclip::mimeType() { return QStringLiteral("application/x-tvane-v52w-drawing"); }

bool zlclip::selectionBlock(CZlBase* base, QByteArray& out) {
    if (!base) return false;
    base->ckClearAllSelMaskBit(0);
    plat::CMemFile file(4096);
    try {
        base->ckWriteToClipboard(&file);
    } catch (const plat::CException&) {
        return false;
    }
    out = QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.GetLength()));
    return true;
}

bool zlclip::copySelection(CZlBase* base) {
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    QByteArray block;
    if (!clipboard || !selectionBlock(base, block)) return false;
    auto* data = new QMimeData;
    data->setData(mimeType(), block);
    clipboard->setMimeData(data);
    return true;
}

bool zlclip::hasBlock() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(mimeType());
}

namespace {

// Pastes the clipboard's block into base; whether it read whole and selected something.
bool pasteBlock(CZlBase* base) {
    if (!zlclip::hasBlock()) return false;
    const QByteArray block = QGuiApplication::clipboard()->mimeData()->data(zlclip::mimeType());
    plat::CMemFile file(reinterpret_cast<const BYTE*>(block.constData()), UINT(block.size()));
    return base->ckReadFromClipboard(&file) && base->thisEntGrpRoot()->ckGetSelCn() > 0;
}

} // namespace

int CKOpPaste::ckOnStep() {
    CZlBase* base = m_pDoc ? m_pDoc->ckGetDBase() : nullptr;
    CZlEntGrp* root = base ? base->thisEntGrpRoot() : nullptr;
    // The block is read into the root group: not while a member group is edited.
    if (!root || base->thisEntGrp() != root) return 0;
    const int cleared = root->ckCmdClearSelBackupBit(0);
    int ok = 0;
    if (base->ckOnCmdBegin(1, cleared, nullptr)) {
        const bool native = zlclip::hasBlock();
        ok = native && pasteBlock(base);
        // Placed before the step closes, so that a redo brings them back where they landed.
        CKDReg2D placed;
        placed.kPreReg();
        CKIntAr sel;
        if (ok && root->ckSortGetSelAr(sel) > 0 && root->ckGetReg2D(sel.ckGetCn(), sel.ckGetData(), &placed))
            root->ckMove(sel.ckGetCn(), sel.ckGetData(), m_vtInput.x - placed.vmin.x, m_vtInput.y - placed.vmin.y);
        if (!native) _ZilMessageBox(3052, 0);
    }
    base->ckOnCmdEnd(ok, nullptr);
    if (ok) {
        ckSetModifiedFlag(1);
        m_pDoc->czUpdateDraw(nullptr, 0, nullptr);
    }
    const int restore = _CKMVar::sm_nMode_SelRestore;
    _CKMVar::sm_nMode_SelRestore = 1;
    m_pDoc->ckClearSel(0, 2, 0);
    ckToolDefault();
    _CKMVar::sm_nMode_SelRestore = restore;
    return 0;
}

BOOL CKOpAddSymbWorkDB::ckGetNaviReg2D(CKDReg2D& region) {
    if (!m_pDoc || !m_pDoc->ckGetDBase()) return 0;
    return CKOperate::ckGetNaviReg2D(region);
}

int CKOpCenterScroll::ckOnStep() {
    CZilView* view = ckGetView();
    if (!view) return m_nPoint;
    const tagDVT2D at = m_vtInput;
    ckSetCurPoint(at);
    CPoint pixel;
    view->theKDC().kMMtoIDC(at, pixel);
    view->ckCenteringScrl(pixel.x, pixel.y);
    // Posted: the command is deleted on the way back, and its caller still runs.
    if (m_pDoc && m_pDoc->ckGetOperate() == this) ckEndInterupt();
    return m_nPoint;
}

namespace {
const CKOpMakerRegistration kRegPaste("CKOpPaste", [](const std::vector<int>&) -> CKOperate* { return new CKOpPaste; });
const CKOpMakerRegistration kRegAddSymbWorkDB("CKOpAddSymbWorkDB",
                                              [](const std::vector<int>&) -> CKOperate* { return new CKOpAddSymbWorkDB; });
const CKOpMakerRegistration kRegCenterScroll("CKOpCenterScroll",
                                             [](const std::vector<int>&) -> CKOperate* { return new CKOpCenterScroll; });
} // namespace
