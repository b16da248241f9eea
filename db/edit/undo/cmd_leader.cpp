/*
 * Records a leader attribute change and replays it in two different ways. Recording checks that
 * the listed entities carry leader attributes, then saves the new values, the map, the list and
 * the attributes each entity has at that moment, so it must run before the change. Undo applies
 * each entity's own saved values under the map, while redo hands the new values to the group's
 * change. Both read the common head through readHeadCmdLeader, which rejects a list that no longer
 * names leader-bearing entities.
 */
#include "db/edit/undo/cmd_leader.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/ptr_attr.h"

namespace {

void writeAttrCmdLeader(plat::CFile* f, const _CZlPointrerAttr& a) {
    BYTE b[_CZlPointrerAttr::kBytes];
    a.ckToBytes(b);
    f->Write(b, sizeof b);
}

// A short read has to throw, so that _ckReadRecord ends in _ckFileError and no attributes are
// built from a partly filled buffer.
void readExactCmdLeader(plat::CFile* f, BYTE* b, UINT n) {
    if (f->Read(b, n) != n) throw plat::CFileException(plat::CFileException::endOfFile);
}

_CZlPointrerAttr readAttrCmdLeader(plat::CFile* f) {
    BYTE b[_CZlPointrerAttr::kBytes];
    readExactCmdLeader(f, b, sizeof b);
    _CZlPointrerAttr a;
    a.ckFromBytes(b);
    return a;
}

bool leaderList(CZlEntGrp& g, const std::vector<int>& list) {
    return zledit::listOfKind(g, int(list.size()), list.data(), &_CZlPointrerAttr::s_ckHasPointrerAttr);
}

// The new attributes, the map and the index list, which must name leader-bearing entities.
bool readHeadCmdLeader(plat::CFile* f, CZlEntGrp& g, _CZlPointrerAttr& attr, _CZlPointerMap& map,
                       std::vector<int>& list) {
    attr = readAttrCmdLeader(f);
    readExactCmdLeader(f, map.m_by, _CZlPointerMap::SIZE);
    zlundo::readList(f, list);
    return leaderList(g, list);
}

} // namespace

int CKCmdPtrAttrX::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdPtrAttrParam*>(data);
    if (!g || !p || !p->attr || !p->map || !p->list) return 0;
    const int n = p->list->ckGetCn();
    const int* idx = p->list->ckGetData();
    if (n < 1 || !idx || !zledit::listOfKind(*g, n, idx, &_CZlPointrerAttr::s_ckHasPointrerAttr)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        writeAttrCmdLeader(f, *p->attr);
        f->Write(p->map->m_by, _CZlPointerMap::SIZE);
        zlundo::writeList(f, n, idx);
        // The old blocks carry no index: the k-th block belongs to the k-th list entry. For two
        // entities the record takes 40 + 6 + 4 + 8 + 80 = 138 bytes.
        for (int k = 0; k < n; ++k) {
            _CZlPointrerAttr old;
            _CZlPointrerAttr::s_ckGetCZlPointrerAttr(g->ckGetEntAt(idx[k]), &old);
            writeAttrCmdLeader(f, old);
        }
        return true;
    });
}

int CKCmdPtrAttrX::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    _CZlPointrerAttr attr;
    _CZlPointerMap map;
    std::vector<int> list;
    std::vector<_CZlPointrerAttr> old;
    const int ok = _ckReadRecord(knot, [&](plat::CFile* f) {
        if (!readHeadCmdLeader(f, *g, attr, map, list)) return false;
        for (size_t k = 0; k < list.size(); ++k)
            old.push_back(readAttrCmdLeader(f));
        return true;
    });
    // Everything is read before the first entity changes.
    if (!ok) return 0;
    // Taken before the change; _ckEndListed widens it by the extent recomputed afterwards.
    CKDReg2D reg = _ckExtentOf(*g, list);
    for (size_t k = 0; k < list.size(); ++k)
        _CZlPointrerAttr::s_ckChxCZlPointrerAttr(g->ckGetEntAt(list[k]), old[k], map);
    return _ckEndListed(*g, list, reg, &knot);
}

int CKCmdPtrAttrX::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    _CZlPointrerAttr attr;
    _CZlPointerMap map;
    std::vector<int> list;
    // Reading stops after the list, since redo does not use the old attributes. The unread rest
    // does no harm to the next replay, which seeks to its own record.
    if (!_ckReadRecord(knot, [&](plat::CFile* f) { return readHeadCmdLeader(f, *g, attr, map, list); }))
        return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    if (!g->ckChxCZlPointrerAttr(int(list.size()), list.data(), attr, map, 1)) return 0;
    reg.kExpand(_ckExtentOf(*g, list));
    g->ckReGetReg2D(nullptr, 0);
    _ckReportReg(reg);
    return 1;
}

namespace {
const CKCmdRegistrar registerPtrAttr({CKCmdPtrAttrX::kType}, &_ckMakeCmdOf<CKCmdPtrAttrX>);
} // namespace
