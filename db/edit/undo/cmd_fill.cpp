/*
 * Records, undoes and repeats changes of extended fill attributes and of parts lists. Both records
 * begin with the request (new values, then the maps), followed by the index list and the old state
 * of each listed entity. Undo moves past the request and loads the old states through
 * loadAllOrNone, which takes back a partly done load; redo reads only up to the list and runs the
 * group's edit again. Writer and readers share no layout description, so a change to the order or
 * size of a field has to be made in ckOnOpeBegin, ckUndo and ckRedo together.
 */
#include "db/edit/undo/cmd_fill.h"

#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/fill_attr.h"
#include "db/core/int_array.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/special/plist.h"
#include "db/special/plist_map.h"

#include <memory>
#include <vector>

namespace {

// The listed entities as E (asE), all of them, or false.
template <class E>
bool listedAs(CZlEntGrp& g, const std::vector<int>& list, E* (*asE)(CZlEnt*), std::vector<E*>& out) {
    // The pointers come out in list order, which the callers use to match entities with stored
    // data. On false, out may already hold some entities and must not be used.
    out.clear();
    if (list.empty() || !zledit::validList(g, int(list.size()), list.data())) return false;
    for (int i : list) {
        E* e = asE(g.ckGetEntAt(i));
        if (!e) return false;
        out.push_back(e);
    }
    return true;
}

// A null or empty array becomes an empty vector, which listedAs then refuses, so callers need no
// test of their own.
std::vector<int> listOf(const CKIntAr* l) {
    if (!l || l->ckGetCn() < 1 || !l->ckGetData()) return {};
    return std::vector<int>(l->ckGetData(), l->ckGetData() + l->ckGetCn());
}

// Reads each entity's old state from f with load in order, then what follows them with
// tail. When one cannot be read (load or tail 0, or the file exception), every entity touched
// so far gets back the state that save put aside first, and the result is 0 (the exception
// passes on). 1 when all was read.
template <class E, class Save, class Load, class Tail>
int loadAllOrNone(plat::CFile* f, const std::vector<E*>& ents, Save save, Load load, Tail tail) {
    std::vector<std::unique_ptr<plat::CMemFile>> kept;
    for (E* e : ents) {
        kept.push_back(std::make_unique<plat::CMemFile>());
        // The states of the whole list are put aside before the first load, so a failure here
        // returns with nothing changed.
        if (!save(e, kept.back().get())) return 0;
    }
    size_t k = 0;
    // Entity k is included because its load may have stopped halfway. With 3 entities and a
    // failure at k = 1, entities 0 and 1 are restored; when tail fails, k is already 3 and the
    // second test ends the loop after entity 2.
    auto rollBack = [&] {
        for (size_t j = 0; j <= k && j < ents.size(); ++j) {
            kept[j]->SeekToBegin();
            load(ents[j], kept[j].get());
        }
    };
    try {
        for (; k < ents.size(); ++k)
            if (!load(ents[k], f)) {
                rollBack();
                return 0;
            }
        if (!tail(f)) {
            rollBack();
            return 0;
        }
    } catch (const plat::CFileException&) {
        rollBack();
        throw;
    }
    return 1;
}

// Puts the flag word back when it goes.
struct FlagKeeper {
    CZlEnt* e;
    WORD flag;
    ~FlagKeeper() { e->m_wFlag = flag; }
};

// Reads and drops n bytes in pieces of at most 128: 300 bytes go as 128, 128 and 44. A short read
// is reported through zlundo::fail.
void skip(plat::CFile* f, UINT n) {
    BYTE b[128];
    while (n > 0) {
        const UINT k = n < sizeof b ? n : UINT(sizeof b);
        if (f->Read(b, k) != k) zlundo::fail(f);
        n -= k;
    }
}

} // namespace

// ---- extended fill attributes (54) ----

int CKCmdFillExAttrX::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdFillExAttrParam*>(data);
    if (!g || !p || !p->attr || !p->map) return 0;
    const std::vector<int> list = listOf(p->list);
    std::vector<CZlFill*> fills;
    if (!listedAs(*g, list, &CZlFill::s_ckAsFill, fills)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        p->attr->coWrite(f);
        f->Write(p->map->m_by, _CZlFillExMap::SIZE);
        zlundo::writeList(f, int(list.size()), list.data());
        // These are the attributes before the change, one block per fill in list order, as undo
        // loads them.
        for (CZlFill* fill : fills)
            if (!fill->_ckWriteFillExAttr(f)) return false;
        return true;
    });
}

int CKCmdFillExAttrX::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    std::vector<int> list;
    std::vector<CZlFill*> fills;
    const int ok = _ckReadRecord(knot, [&](plat::CFile* f) {
        // Undo does not need the new attributes and map. The length skipped must equal what
        // coWrite and the map write put ahead of the list.
        skip(f, _CZlFillExAttr::kBytes + _CZlFillExMap::SIZE);
        zlundo::readList(f, list);
        if (!listedAs(*g, list, &CZlFill::s_ckAsFill, fills)) return false;
        // Nothing follows the old attributes in this record, so the tail has nothing to read and
        // just succeeds.
        return loadAllOrNone(
                   f, fills, [](CZlFill* e, plat::CFile* m) { return e->_ckWriteFillExAttr(m) != 0; },
                   [](CZlFill* e, plat::CFile* in) { return e->_ckReadFillExAttr(in) != 0; },
                   [](plat::CFile*) { return true; }) != 0;
    });
    if (!ok) return 0;
    for (CZlFill* fill : fills)
        fill->coInvalidate();
    CKDReg2D reg;
    reg.kPreReg();
    g->ckCalReg2D(int(list.size()), list.data(), &reg);
    _ckReportReg(reg);
    _ckNoRedoData(knot);
    return 1;
}

int CKCmdFillExAttrX::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    _CZlFillExAttr attr;
    _CZlFillExMap map;
    std::vector<int> list;
    std::vector<CZlFill*> fills;
    if (!_ckReadRecord(knot, [&](plat::CFile* f) {
            attr.coRead(f);
            if (f->Read(map.m_by, _CZlFillExMap::SIZE) != UINT(_CZlFillExMap::SIZE)) zlundo::fail(f);
            zlundo::readList(f, list);
            return listedAs(*g, list, &CZlFill::s_ckAsFill, fills);
        }))
        return 0;
    // Taken before the change, while the fills still have their present extents.
    CKDReg2D reg = _ckExtentOf(*g, list);
    if (!g->ckChxFillExAttr(int(list.size()), list.data(), attr, map)) return 0;
    _ckReportReg(reg);
    return 1;
}

// ---- parts lists (63) ----

namespace {

// The parts list's undo form with its selected bit cleared.
bool writePlistUnselected(CZlPlist* pl, plat::CFile* f) {
    // The keeper restores the whole flag word on every way out, including an exception from the
    // write, so recording does not alter the user's selection.
    FlagKeeper keep{pl, pl->m_wFlag};
    pl->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
    return pl->_ckWriteUndo(f) != 0;
}

// A parts list of the group's kind to read a template into: a copy of the group's first parts
// list (the template comes before the list in the record); null when none can be made.
std::unique_ptr<CZlPlist, void (*)(CZlPlist*)> scratchPlist(CZlEntGrp& g) {
    // The copy is given back through ckDel rather than delete, so the deleter travels with the
    // pointer.
    auto del = [](CZlPlist* p) {
        if (p) p->ckDel();
    };
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (CZlPlist* pl = CZlPlist::s_ckAsPlist(g.ckGetEntAt(i))) {
            // A duplicate that turns out not to be a parts list is released here, as the returned
            // pointer would be null and could not free it.
            CKObjZil* dup = pl->ckDup(&g);
            auto* copy = dynamic_cast<CZlPlist*>(dup);
            if (!copy && dup) dup->ckDel();
            return {copy, del};
        }
    return {nullptr, del};
}

} // namespace

int CKCmdPlistX::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdPlistParam*>(data);
    if (!g || !p || !p->plist || !p->entMap || !p->plistMap) return 0;
    const std::vector<int> list = listOf(p->list);
    std::vector<CZlPlist*> plists;
    if (!listedAs(*g, list, &CZlPlist::s_ckAsPlist, plists)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        // The template is written with its flags as they are; only the old forms further down have
        // the selected bit cleared. The cast is needed because the parameter holds a const
        // pointer.
        if (!const_cast<CZlPlist*>(p->plist)->_ckWriteUndo(f)) return false;
        f->Write(p->entMap->m_by, _CZlEntAttrMAP::SIZE);
        for (int i = 0; i < CZlPlistMap::SIZE; ++i)
            zlundo::writeU8(f, p->plistMap->at(i));
        zlundo::writeList(f, int(list.size()), list.data());
        for (CZlPlist* pl : plists)
            if (!writePlistUnselected(pl, f)) return false;
        // The blanked bits, which the undo forms do not keep.
        for (CZlPlist* pl : plists)
            zlundo::writeU8(f, (pl->m_wFlag & _CZlEntAttr::BLANKED) ? 1 : 0);
        return true;
    });
}

int CKCmdPlistX::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    // No length is written ahead of the template, so undo has to read it into a scratch parts list
    // just to reach the fields behind it. Without a parts list in the group there is nothing to
    // copy, and both undo and redo return 0.
    auto scratch = scratchPlist(*g);
    if (!scratch) return 0;
    std::vector<int> list;
    std::vector<CZlPlist*> plists;
    std::vector<WORD> blanked;
    CKDReg2D reg;
    const int ok = _ckReadRecord(knot, [&](plat::CFile* f) {
        if (!scratch->_ckReadUndo(f)) return false;
        skip(f, _CZlEntAttrMAP::SIZE + CZlPlistMap::SIZE);
        zlundo::readList(f, list);
        if (!listedAs(*g, list, &CZlPlist::s_ckAsPlist, plists)) return false;
        // Measured inside the read, because the next steps already overwrite the parts lists;
        // afterwards the old extents would be gone.
        reg = _ckExtentOf(*g, list);
        // The blanked bits are read with the forms, so that a failure takes both back.
        auto readBlanked = [&](plat::CFile* in) {
            // Runs as the tail of loadAllOrNone and only collects the bits; they are applied once
            // the whole record has been read.
            for (size_t k = 0; k < plists.size(); ++k)
                blanked.push_back(zlundo::readU8(in) ? WORD(_CZlEntAttr::BLANKED) : WORD(0));
            return true;
        };
        // A failed read puts the forms back, and these bits, which the forms do not keep.
        std::vector<WORD> now;
        // Noted before the first form is loaded, since loading may change the flag word.
        for (CZlPlist* pl : plists)
            now.push_back(WORD(pl->m_wFlag & _CZlEntAttr::BLANKED));
        auto putBack = [&] {
            for (size_t k = 0; k < plists.size(); ++k)
                plists[k]->m_wFlag = WORD((plists[k]->m_wFlag & ~_CZlEntAttr::BLANKED) | now[k]);
        };
        int read = 0;
        // Failure arrives in two ways, as an exception or as 0. In both, loadAllOrNone has already
        // reloaded the forms, and putBack must come after that so that the reload cannot overwrite
        // the bits.
        try {
            read = loadAllOrNone(
                f, plists, [](CZlPlist* e, plat::CFile* m) { return e->_ckWriteUndo(m) != 0; },
                [](CZlPlist* e, plat::CFile* in) { return e->_ckReadUndo(in) != 0; }, readBlanked);
        } catch (const plat::CFileException&) {
            putBack();
            throw;
        }
        if (!read) putBack();
        return read != 0;
    });
    if (!ok) return 0;
    for (size_t k = 0; k < plists.size(); ++k) {
        // Replaces just the blanked bit and keeps the other flags that came with the form.
        plists[k]->m_wFlag = WORD((plists[k]->m_wFlag & ~_CZlEntAttr::BLANKED) | blanked[k]);
        plists[k]->coInvalidate();
    }
    CKDReg2D after;
    // The region after the undo is calculated separately and joined to the one taken before, so a
    // parts list that changed size is covered in both states.
    after.kPreReg();
    g->ckCalReg2D(int(list.size()), list.data(), &after);
    reg.kExpand(after);
    // The old forms come back deselected.
    g->ckReBuildGrpCnAr(1);
    g->ckReGetReg2D(nullptr, 0);
    _ckReportReg(reg);
    _ckNoRedoData(knot);
    return 1;
}

int CKCmdPlistX::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    auto scratch = scratchPlist(*g);
    if (!scratch) return 0;
    _CZlEntAttrMAP entMap;
    CZlPlistMap plistMap;
    std::vector<int> list;
    std::vector<CZlPlist*> plists;
    if (!_ckReadRecord(knot, [&](plat::CFile* f) {
            // Here the scratch list is really used: it carries the template's values into
            // ckChxPlist, and the two maps go with it.
            if (!scratch->_ckReadUndo(f)) return false;
            if (f->Read(entMap.m_by, _CZlEntAttrMAP::SIZE) != UINT(_CZlEntAttrMAP::SIZE)) zlundo::fail(f);
            for (int i = 0; i < CZlPlistMap::SIZE; ++i)
                plistMap.at(i) = zlundo::readU8(f);
            zlundo::readList(f, list);
            return listedAs(*g, list, &CZlPlist::s_ckAsPlist, plists);
        }))
        return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    // When the group refuses the change, redo returns 0 without reporting a region.
    if (!g->ckChxPlist(int(list.size()), list.data(), *scratch, entMap, plistMap)) return 0;
    reg.kExpand(_ckExtentOf(*g, list));
    _ckReportReg(reg);
    return 1;
}

namespace {
const CKCmdRegistrar registerFill({CKCmdFillExAttrX::kType}, &_ckMakeCmdOf<CKCmdFillExAttrX>);
const CKCmdRegistrar registerPlist({CKCmdPlistX::kType}, &_ckMakeCmdOf<CKCmdPlistX>);
} // namespace
