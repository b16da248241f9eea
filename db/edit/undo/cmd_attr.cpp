/*
 * Records an attribute change so that it can be undone and redone. The begin step writes the new
 * attributes, the map and the index list, then the old attributes of each listed entity and a
 * frame-line byte per parts list. Undo reads all of it back and assigns the old values entity by
 * entity; redo reads only the head and runs the group's attribute change again. Reading must
 * follow the write order exactly, since the record carries no field marks. Both replays report one
 * region, the extent of the listed entities after the change.
 */
#include "db/edit/undo/cmd_attr.h"

#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/reg2d.h"
#include "db/special/plist.h"

#include <cstring>

namespace {

// A short read becomes the file exception, so the handler in ckUndo or ckRedo covers truncated
// data as well as device errors.
void readBytes(plat::CFile* f, BYTE* buf, UINT n) {
    if (f->Read(buf, n) != n) throw plat::CFileException(plat::CFileException::endOfFile);
}

// True when the map marks attribute i as checked and not as ZLMAP_NA.
bool checkedCmdAttr(const _CZlEntAttrMAP& map, int i) {
    return (map.m_by[i] & ZLMAP_CHECKED) && !(map.m_by[i] & ZLMAP_NA);
}

// The new attributes, the map and a list valid in the group.
bool readHead(plat::CFile* f, CZlEntGrp& g, _CZlEntAttr& attr, _CZlEntAttrMAP& map, std::vector<int>& list) {
    zlundo::readAttr(f, attr);
    readBytes(f, map.m_by, _CZlEntAttrMAP::SIZE);
    zlundo::readList(f, list);
    // validList accepts a count of 0, so the empty list is refused separately.
    return !list.empty() && zledit::validList(g, int(list.size()), list.data());
}

} // namespace

namespace zlundo {

// The stored form of the current revision with the whole flag word in front (the stored form
// drops the blanked bit).
void writeAttr(plat::CFile* f, const _CZlEntAttr& a) {
    plat::CMemFile mem(CKCmdEntAttrX::kAttrBytes);
    a.coWrite(&mem, 20);
    // The size is tested before the copy below, which takes exactly kAttrBytes from the buffer.
    if (mem.GetLength() != CKCmdEntAttrX::kAttrBytes) fail(f);
    BYTE b[CKCmdEntAttrX::kAttrBytes];
    std::memcpy(b, mem.data(), sizeof b);
    // Overwrites the first two bytes, the flag word as coWrite stored it, with the complete
    // m_wFlag.
    plat::putLE16(b, a.m_wFlag);
    f->Write(b, sizeof b);
}

void readAttr(plat::CFile* f, _CZlEntAttr& a) {
    BYTE b[CKCmdEntAttrX::kAttrBytes];
    readBytes(f, b, sizeof b);
    plat::CMemFile mem(b, sizeof b);
    if (!a.coRead(&mem, 20)) fail(f);
    // Set after coRead, which fills the flag word from the stored form; the raw word then brings
    // back the bits that form drops.
    a.m_wFlag = plat::getLE16(b);
}

} // namespace zlundo

// Two listed entities without a parts list take 26 + 11 + 4 + 8 + 52 = 101 bytes; each parts list
// adds one more.
int CKCmdEntAttrX::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdEntAttrParam*>(data);
    if (!g || !p || !p->attr || !p->map || !p->list) return 0;
    const int n = p->list->ckGetCn();
    const int* idx = p->list->ckGetData();
    if (n < 1 || !idx || !zledit::validList(*g, n, idx)) return 0;
    try {
        zlundo::writeAttr(m_pFile, *p->attr);
        m_pFile->Write(p->map->m_by, _CZlEntAttrMAP::SIZE);
        zlundo::writeList(m_pFile, n, idx);
        for (int k = 0; k < n; ++k) {
            // Copies just the attribute part of the entity, so clearing the selected bit leaves
            // the live entity alone.
            _CZlEntAttr old = *g->ckGetEntAt(idx[k]);
            old.m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
            zlundo::writeAttr(m_pFile, old);
        }
        // Then the frame-line line type of every listed parts list, in list order.
        for (int k = 0; k < n; ++k)
            if (const CZlPlist* pl = CZlPlist::s_ckAsPlist(g->ckGetEntAt(idx[k])))
                zlundo::writeU8(m_pFile, pl->m_byFrameLType);
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    return 1;
}

int CKCmdEntAttrX::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    _CZlEntAttr attr;
    _CZlEntAttrMAP map;
    std::vector<int> list;
    std::vector<_CZlEntAttr> old;
    std::vector<BYTE> frameLTypes;
    try {
        _ckSeekRecord(knot);
        if (!readHead(m_pFile, *g, attr, map, list)) return 0;
        old.resize(list.size());
        for (_CZlEntAttr& a : old)
            zlundo::readAttr(m_pFile, a);
        // No count is stored for these bytes: the listed entities themselves tell how many follow,
        // so they must be of the same kinds as when the record was written.
        for (int i : list)
            if (CZlPlist::s_ckAsPlist(g->ckGetEntAt(i))) frameLTypes.push_back(zlundo::readU8(m_pFile));
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    // Everything is read before the first entity changes.
    size_t nextFrame = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        CZlEnt* e = g->ckGetEntAt(list[k]);
        // Assigns through the attribute base class, which leaves the rest of the entity untouched.
        static_cast<_CZlEntAttr&>(*e) = old[k];
        // nextFrame advances at parts lists only: for a line followed by two parts lists, bytes 0
        // and 1 go to list entries 1 and 2.
        if (CZlPlist* pl = CZlPlist::s_ckAsPlist(e)) pl->m_byFrameLType = frameLTypes[nextFrame++];
        e->coInvalidate();
    }
    g->ckReBuildGrpCnAr(1);
    if (checkedCmdAttr(map, _CZlEntAttrMAP::GROUP)) g->ckUpdateTvGroupStatus();
    g->ckReGetReg2D(nullptr, 0);
    CKDReg2D reg;
    reg.kPreReg();
    g->ckGetReg2D(int(list.size()), list.data(), &reg);
    _ckChxReg(0) = reg;
    _ckSetChxRegCn(1);
    // Redo needs nothing extra, because the new attributes and the map already head the record.
    _ckNoRedoData(knot);
    if (map.m_by[_CZlEntAttrMAP::SELBACKUP] & ZLMAP_CHECKED) g->_ckRecountBackupSel();
    return 1;
}

int CKCmdEntAttrX::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    _CZlEntAttr attr;
    _CZlEntAttrMAP map;
    std::vector<int> list;
    try {
        _ckSeekRecord(knot);
        if (!readHead(m_pFile, *g, attr, map, list)) return 0;
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    // Works on the list validated by readHead; a change that returns 0 fails the redo before a
    // region is reported.
    if (!g->ckChxCZlEntAttr(int(list.size()), list.data(), attr, map)) return 0;
    CKDReg2D reg;
    reg.kPreReg();
    g->ckGetReg2D(int(list.size()), list.data(), &reg);
    _ckChxReg(0) = reg;
    _ckSetChxRegCn(1);
    return 1;
}

namespace {
// Registers code 48 during static initialization, which lets the factory make this record without
// naming its class.
const CKCmdRegistrar registerAttr({CKCmdEntAttrX::kType}, &_ckMakeCmdOf<CKCmdEntAttrX>);
} // namespace
