#include "cmd/ops/core/op_doc.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"

BOOL CKOpAddSymbWorkDB::ckGetNaviReg2D(CKDReg2D& region) {
    if (!m_pDoc || !m_pDoc->ckGetDBase()) return 0;
    return CKOperate::ckGetNaviReg2D(region);
}

namespace {
const CKOpMakerRegistration kRegPaste("CKOpPaste", [](const std::vector<int>&) -> CKOperate* { return new CKOpPaste; });
const CKOpMakerRegistration kRegAddSymbWorkDB("CKOpAddSymbWorkDB",
                                              [](const std::vector<int>&) -> CKOperate* { return new CKOpAddSymbWorkDB; });
const CKOpMakerRegistration kRegCenterScroll("CKOpCenterScroll",
                                             [](const std::vector<int>&) -> CKOperate* { return new CKOpCenterScroll; });
} // namespace
