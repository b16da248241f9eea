// The join commands of the document: touching lines, arcs and elliptic curves of the
// selection become one entity each, as one undoable step.

#include "cmd/app/doc.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// Joins with or without the attribute condition. With everything selected every view is
// repainted, otherwise the region the selection covered.
void mergeSelectionDoc(CZilDoc* doc, int attrFlag) {
    CZlBase* base = doc->ckGetDBase();
    CZlEntGrp* grp = doc->thisEntGrp();
    if (!base || !grp || doc->ckIsCmdLocked()) return;
    base->ckClearAllSelMaskBit(0);
    const bool all = grp->ckGetSelCn() >= grp->ckGetEntCn();
    CKDReg2D reg;
    reg.kPreReg();
    if (!all) reg = doc->ckGetSelRegAllViews(grp);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (grp->ckCmdMerge(0, attrFlag)) {
        base->ckBackupSel(2);
        doc->SetModifiedFlag(TRUE);
    }
    QGuiApplication::restoreOverrideCursor();
    if (all || reg.vmin.x > reg.vmax.x || reg.vmin.y > reg.vmax.y)
        doc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    else
        doc->UpdateAllViews(nullptr, ZLHINT_REGION, &reg);
    doc->OnChxSelOperate();
}

} // namespace

void CZilDoc::OnMergeEnt() { mergeSelectionDoc(this, 1); }
void CZilDoc::OnMergeAttr() { mergeSelectionDoc(this, 0); }
