/*
 * Records the replacement of lines by new ones and replays it by handing rebuilt entities to the
 * group. ckOnOpeBegin writes both sets of lines, and replay gets them back through readRecord
 * before calling the group's undo or redo. The class derives from CKCmd directly, so it does its
 * own exception handling around the file work. Entities still in the two vectors after the group
 * call are freed in replay, also when an exception was caught.
 */
#include "db/edit/undo/cmd_line_pop.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"

using namespace zlundo;

namespace {

const CKCmdRegistrar kLinePopRegistered[] = {{{81}, _ckMakeCmdOf<CKCmdLinePop>}};

void freeEnts(std::vector<CZlEnt*>& v) {
    for (CZlEnt* e : v)
        if (e) e->ckDel();
    v.clear();
}

} // namespace

int CKCmdLinePop::ckOnOpeBegin(void* data) {
    const auto* p = static_cast<const CKCmdLinePopParam*>(data);
    // Equal sizes are required because the old lines are written without a count of their own; the
    // count of the index list serves for both.
    if (!p || !p->news || !p->indexes || !p->olds || p->indexes->size() != p->olds->size()) return 0;
    try {
        writeI32(m_pFile, p->firstIndex);
        writeI32(m_pFile, int32_t(p->firstId));
        writeI32(m_pFile, int32_t(p->news->size()));
        for (CZlEnt* e : *p->news) writeEntImage(m_pFile, e);
        writeList(m_pFile, int(p->indexes->size()), p->indexes->data());
        for (CZlEnt* e : *p->olds) writeEntImage(m_pFile, e);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

int CKCmdLinePop::readRecord(CKCmdKnot& knot, int32_t& firstIndex, UINT& firstId, std::vector<CZlEnt*>& news,
                             std::vector<int>& indexes, std::vector<CZlEnt*>& olds) {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return 0;
    CZilDocBase* doc = m_pBase ? m_pBase->thisDbDoc() : nullptr;
    _ckSeekRecord(knot);
    firstIndex = readI32(m_pFile);
    firstId = UINT(readI32(m_pFile));
    const int n = readCount(m_pFile, 1);
    // The holders own the lines until the checks below have passed, so an early return or an
    // exception deletes them.
    EntHolder readNew, readOld;
    for (int k = 0; k < n; ++k) readEntImage(m_pFile, doc, grp, readNew);
    readList(m_pFile, indexes);
    for (size_t k = 0; k < indexes.size(); ++k) readEntImage(m_pFile, doc, grp, readOld);
    if (firstIndex < 0 || n < 1) return 0;
    for (int idx : indexes)
        if (idx < 0) return 0;
    news = readNew.release();
    olds = readOld.release();
    return 1;
}

int CKCmdLinePop::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* grp = thisEntGrp();
    // Declared outside the try block so that the lines can still be freed after a throw.
    std::vector<CZlEnt*> news, olds;
    int ok = 0;
    try {
        int32_t firstIndex = 0;
        UINT firstId = 0;
        std::vector<int> indexes;
        // readRecord returns 0 for a null group, so grp is not dereferenced in that case.
        if (readRecord(knot, firstIndex, firstId, news, indexes, olds)) {
            CKDReg2D& reg = _ckChxReg(0);
            ok = undo ? grp->ckPopLineUndo(news, firstId, olds, indexes, &reg)
                      : grp->ckPopLineRedo(news, firstIndex, olds, indexes, &reg);
        }
    } catch (const plat::CException&) {
        ok = _ckFileError();
    }
    freeEnts(news);
    freeEnts(olds);
    if (!ok) return 0;
    _ckSetChxRegCn(1);
    if (undo) _ckNoRedoData(knot);
    return 1;
}

int CKCmdLinePop::ckUndo(CKCmdKnot& knot) { return replay(knot, true); }

int CKCmdLinePop::ckRedo(CKCmdKnot& knot) { return replay(knot, false); }
