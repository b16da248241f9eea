#include "cmd/ops/core/op_select.h"

#include "cmd/app/cmd_table.h"
#include "db/core/ent_grp.h"

void CKOpSelK::ckOnSelectNext(int index) { (void)index; }

void CKOpSelK::ckRebuildDragNodes(BOOL reset, BOOL repaint) {
    (void)reset;
    (void)repaint;
}

void CKOpSelK::ckClearDragNodes(BOOL reset, BOOL repaint) {
    (void)reset;
    (void)repaint;
}

int CKOpSelect::ckGetSelKind() {
    CZlEntGrp* grp = ckThisEntGrp();
    return (grp && grp->ckGetSelCn() > 0) ? 0 : -1;
}

void CKOpSelect::ckToolDefault() {
    ckClearDragNodes(1, 1);
    CKOperate::ckToolDefault();
}

namespace {
const CKOpMakerRegistration kRegSelect("CKOpSelect", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSelect;
});
const CKOpMakerRegistration kRegSeledEdit("CKOpSeledEdit", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSeledEdit;
});
} // namespace
