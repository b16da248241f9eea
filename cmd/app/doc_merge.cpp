// The join commands of the document: touching lines, arcs and elliptic curves of the
// selection become one entity each, as one undoable step.

#include "cmd/app/doc.h"

#include "db/core/ent_grp.h"

namespace {

// Joins with or without the attribute condition; every view is repainted, since the
// selection is dropped in any case.
void mergeSelectionDoc(CZilDoc* doc, int attrFlag) {
    CZlEntGrp* grp = doc->thisEntGrp();
    if (!grp || doc->ckIsCmdLocked()) return;
    if (grp->ckCmdMerge(0, attrFlag)) doc->SetModifiedFlag(TRUE);
    doc->UpdateAllViews(nullptr, 0);
}

} // namespace

void CZilDoc::OnMergeEnt() { mergeSelectionDoc(this, 1); }
void CZilDoc::OnMergeAttr() { mergeSelectionDoc(this, 0); }
