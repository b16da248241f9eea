#include "cmd/ops/core/op_doc.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/draw/kdc.h"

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
