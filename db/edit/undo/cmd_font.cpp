/*
 * Records a font change so that it can be undone and redone. ckOnOpeBegin checks the request and
 * stores the new font, its map, the slot, the list and each listed entity's old font. replay reads
 * that record back, checks it against the group as it is now, and either copies the old fonts in
 * or runs the change action again. The slot picks the font record and has to be the same on both
 * sides.
 */
#include "db/edit/undo/cmd_font.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/font.h"

#include <vector>

namespace {

void writeFont(plat::CFile* f, const _CZlFont& font) {
    BYTE b[_CZlFont::kImageSize];
    font.coToImage(b);
    f->Write(b, sizeof b);
}

void readFont(plat::CFile* f, _CZlFont& font) {
    BYTE b[_CZlFont::kImageSize];
    // A short read throws, so a cut-off image never reaches coFromImage.
    if (f->Read(b, sizeof b) != sizeof b) throw plat::CFileException(plat::CFileException::endOfFile);
    font.coFromImage(b, sizeof b);
}

// Every listed entity has a font record in the slot.
bool allHaveFont(CZlEntGrp& g, int n, const int* list, int slot) {
    // Calls through each entity without a null test, so validList has to pass first, as both
    // callers ensure.
    for (int k = 0; k < n; ++k)
        if (!g.ckGetEntAt(list[k])->ckVGet_CZlFont(slot)) return false;
    return true;
}

struct FontRecord {
    _CZlFont font;
    _CZlFontMap map;
    int32_t slot = 0;
    std::vector<int> list;
    std::vector<_CZlFont> old;
};

} // namespace

template <>
int TCKCmdReplayed<49>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdFontParam*>(data);
    if (!g || !p || !p->font || !p->map || !p->list || !p->slot) return 0;
    const int n = p->list->ckGetCn();
    const int* idx = p->list->ckGetData();
    if (n < 1 || !idx || !zledit::validList(*g, n, idx) || !allHaveFont(*g, n, idx, *p->slot)) return 0;
    // For three entities the record takes 88 + 17 + 4 + 4 + 12 + 3 * 88 = 389 bytes.
    return _ckWriteRecord([&](plat::CFile* f) {
        writeFont(f, *p->font);
        f->Write(p->map->m_by, _CZlFontMap::SIZE);
        zlundo::writeI32(f, *p->slot);
        zlundo::writeList(f, n, idx);
        for (int k = 0; k < n; ++k)
            writeFont(f, *g->ckGetEntAt(idx[k])->ckVGet_CZlFont(*p->slot));
        return true;
    });
}

// Undo puts the old fonts back, redo changes the fonts again; both report the extents before
// and after as one region.
template <>
int TCKCmdReplayed<49>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    FontRecord r;
    const int read = _ckReadRecord(knot, [&](plat::CFile* f) {
        readFont(f, r.font);
        if (f->Read(r.map.m_by, _CZlFontMap::SIZE) != _CZlFontMap::SIZE) zlundo::fail(f);
        r.slot = zlundo::readI32(f);
        zlundo::readList(f, r.list);
        // Redo stops after the list and leaves the old fonts unread.
        if (undo) {
            r.old.resize(r.list.size());
            for (_CZlFont& o : r.old)
                readFont(f, o);
        }
        return true;
    });
    const int n = int(r.list.size());
    // The group may differ from the one recorded, so the list and slot are checked again before
    // any entity is touched.
    if (!read || !_ckValidList(*g, r.list) || !allHaveFont(*g, n, r.list.data(), r.slot)) return 0;
    // Taken before the change, because the old extent can't be had afterwards.
    CKDReg2D reg = _ckExtentOf(*g, r.list);
    if (undo) {
        // Everything is read before the first entity changes.
        for (int k = 0; k < n; ++k)
            *g->ckGetEntAt(r.list[size_t(k)])->ckVGet_CZlFont(r.slot) = r.old[size_t(k)];
        CKDReg2D after;
        after.kPreReg();
        g->ckCalReg2D(n, r.list.data(), &after);
        reg.kExpand(after);
        g->ckReGetReg2D(nullptr, 0);
        g->ckReBuildGrpCnAr(1);
        _ckReportReg(reg);
        _ckNoRedoData(knot);
        return 1;
    }
    if (!g->ckChxCZlFont(n, r.list.data(), r.font, r.map, 1, r.slot)) return 0;
    reg.kExpand(_ckExtentOf(*g, r.list));
    g->ckReGetReg2D(nullptr, 0);
    _ckReportReg(reg);
    return 1;
}

namespace {
const CKCmdRegistrar registerFont({CKCmdFontX::kType}, &_ckMakeCmdOf<CKCmdFontX>);
} // namespace
