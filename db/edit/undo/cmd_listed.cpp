/*
 * Supplies the list checks, extents and closing steps shared by undo records that keep an index
 * list. A replay takes an extent before its change, then either passes it to _ckEndListed or
 * widens and reports it itself.
 */
#include "db/edit/undo/cmd_listed.h"

#include "db/core/ent_grp.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"

bool CKCmdListed::_ckValidList(CZlEntGrp& g, const std::vector<int>& list) {
    return !list.empty() && zledit::validList(g, int(list.size()), list.data());
}

int CKCmdListed::_ckReadListRecord(CKCmdKnot& knot, CZlEntGrp& g, std::vector<int>& list) {
    // The list is validated only after a successful read, so a partly read one is not looked at.
    return _ckReadRecord(knot,
                         [&](plat::CFile* f) {
                             zlundo::readList(f, list);
                             return true;
                         }) &&
           _ckValidList(g, list);
}

CKDReg2D CKCmdListed::_ckExtentOf(CZlEntGrp& g, const std::vector<int>& list) {
    CKDReg2D r;
    r.kPreReg();
    g.ckGetReg2D(int(list.size()), list.data(), &r);
    return r;
}

void CKCmdListed::_ckReportReg(const CKDReg2D& r) {
    _ckChxReg(0) = r;
    _ckSetChxRegCn(1);
}

CKDReg2D CKCmdListed::_ckCalRegOf(CZlEntGrp& g, const std::vector<int>& list) {
    CKDReg2D r;
    r.kPreReg();
    g.ckCalReg2D(int(list.size()), list.data(), &r);
    return r;
}

int CKCmdListed::_ckEndListed(CZlEntGrp& g, const std::vector<int>& list, CKDReg2D reg, CKCmdKnot* undoKnot) {
    // The caller's reg holds the extent from before the change, so the join covers old and new
    // positions.
    reg.kExpand(_ckCalRegOf(g, list));
    g.ckReGetReg2D(nullptr, 0);
    if (undoKnot) _ckNoRedoData(*undoKnot);
    _ckReportReg(reg);
    return 1;
}
