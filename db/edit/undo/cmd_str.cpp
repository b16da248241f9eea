/*
 * Keeps whole texts (50), one entity (51) or several entities (52), so that undo and redo exchange
 * states instead of running the edit again. ckOnOpeBegin stores the old state under the listed
 * indexes. On undo, replay reads that state, writes what the group now holds as redo data, and
 * only then puts the old state in; on redo it seeks to the redo data and puts that in. Loaded
 * entities stay in an EntHolder until they are handed to the group, so a failed read leaves the
 * group as it was.
 */
#include "db/edit/undo/cmd_str.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/head.h"
#include "db/core/int_array.h"
#include "db/core/str_field.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/reg2d.h"
#include "db/text/dim.h"

#include <QString>

#include <vector>

namespace {

CKDReg2D regionOf(CZlEnt* e, CZlEntGrp& g) {
    CKDReg2D r;
    r.kPreReg();
    e->coGetReg2D(&r, &g);
    return r;
}

// Each entity must have a text: writeTexts dereferences what cvGetStr returns without testing it.
// An empty list is refused as well.
bool textList(CZlEntGrp& g, const std::vector<int>& list) {
    if (list.empty() || !zledit::validList(g, int(list.size()), list.data())) return false;
    for (int i : list)
        if (!g.ckGetEntAt(i)->cvGetStr()) return false;
    return true;
}

void readText(plat::CFile* f, QString& s) {
    if (!_ohReadStr(f, s)) zlundo::fail(f);
}

// Gives null for an entity that is not a dimension. Reader and writer both use this to decide
// whether a listed entity has a flag byte.
CZlDim* dimOfCmdStr(CZlEntGrp& g, int i) { return dynamic_cast<CZlDim*>(g.ckGetEntAt(i)); }

// The texts, then one byte for each listed dimension: its value-fixed flag.
void readTexts(plat::CFile* f, CZlEntGrp& g, const std::vector<int>& list, std::vector<QString>& out,
               std::vector<BYTE>& fixed) {
    out.resize(list.size());
    for (QString& s : out) readText(f, s);
    fixed.assign(list.size(), 0);
    // Which entities have a byte is judged from the group, not from the file. With a dimension,
    // another text entity and a dimension listed, two bytes follow the three texts. The listed
    // places must therefore hold the same kinds of entity as when the bytes were written.
    for (size_t k = 0; k < list.size(); ++k)
        if (dimOfCmdStr(g, list[k])) fixed[k] = zlundo::readU8(f);
}

void writeTexts(plat::CFile* f, CZlEntGrp& g, const std::vector<int>& list) {
    // Two separate loops, since readTexts expects all the texts before the first flag.
    for (int i : list) _ohWriteStr(f, *g.ckGetEntAt(i)->cvGetStr());
    for (int i : list)
        if (CZlDim* d = dimOfCmdStr(g, i)) zlundo::writeU8(f, BYTE(d->m_dimAttr.kmDimA_textFlag()));
}

// Gives the listed entities the texts (dimensions their fixed flags, value positions
// cleared); change region 0 = before widened by their new regions.
void putTexts(CZlEntGrp& g, const std::vector<int>& list, const std::vector<QString>& texts,
              const std::vector<BYTE>& fixed, CKDReg2D& reg) {
    // The old extents are gathered before the first text changes, because the loop below
    // recalculates them.
    reg.kPreReg();
    g.ckGetReg2D(int(list.size()), list.data(), &reg);
    for (size_t k = 0; k < list.size(); ++k) {
        CZlEnt* e = g.ckGetEntAt(list[k]);
        zledit::setText(e, texts[k]);
        // Flag and value position are settled before the extent is calculated, so that the new
        // region is that of the finished dimension.
        if (CZlDim* d = dimOfCmdStr(g, list[k])) {
            d->m_dimAttr.ckSetDimA_textFlag(fixed[k]);
            d->ckClearValPost(0);
        }
        CKDReg2D r;
        r.kPreReg();
        e->ckCalReg2D(&r, &g);
        reg.kExpand(r);
    }
    g.ckReGetReg2D(nullptr, 0);
}

} // namespace

// ---- texts (50) ----

template <>
int TCKCmdReplayed<50>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdStrParam*>(data);
    // The data pointer is tested before a vector is built from it.
    if (!g || !p || !p->list || !p->list->ckGetData()) return 0;
    const std::vector<int> list(p->list->ckGetData(), p->list->ckGetData() + p->list->ckGetCn());
    if (!textList(*g, list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeList(f, int(list.size()), list.data());
        writeTexts(f, *g, list);
        return true;
    });
}

// Undo keeps every entity's own text as redo data (so that redo gives each back what the
// edit made of it) and puts the recorded texts back; redo puts the kept texts back.
template <>
int TCKCmdReplayed<50>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    std::vector<int> list;
    std::vector<QString> texts;
    std::vector<BYTE> fixed;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        zlundo::readList(f, list);
        if (!textList(*g, list)) return false;
        if (undo) {
            readTexts(f, *g, list, texts, fixed);
            // The group is still unchanged here, so this stores the texts as the edit left them.
            // The recorded texts had to be read first, because writing moves the position in the
            // same file.
            const int64_t start = _ckBeginRedoData();
            writeTexts(f, *g, list);
            _ckEndRedoData(knot, start);
        } else {
            f->Seek(knot.ckGetRedoOffset(), plat::CFile::begin);
            readTexts(f, *g, list, texts, fixed);
        }
        return true;
    }) : 0;
    if (!read) return 0;
    CKDReg2D reg;
    putTexts(*g, list, texts, fixed, reg);
    _ckReportReg(reg);
    return 1;
}


// ---- one entity (51) ----

template <>
int TCKCmdReplayed<51>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdEntParam*>(data);
    if (!g || !p || !p->index || !g->ckGetEntAt(*p->index)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeI32(f, *p->index);
        zlundo::writeEntImage(f, g->ckGetEntAt(*p->index));
        return true;
    });
}

// Undo loads the recorded entity (deselected) and keeps the one it replaces as redo data;
// redo loads that one (with the selected bit it had).
template <>
int TCKCmdReplayed<51>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    zlundo::EntHolder held;
    int index = 0;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        index = zlundo::readI32(f);
        if (!g->ckGetEntAt(index)) return false;
        if (undo) {
            zlundo::readEntImage(f, zlundo::docOf(m_pBase), g, held)->_ckSelOff();
            const int64_t start = _ckBeginRedoData();
            zlundo::writeEntImage(f, g->ckGetEntAt(index));
            _ckEndRedoData(knot, start);
        } else {
            // The index was read from the record itself; the redo data starts directly with the
            // entity.
            f->Seek(knot.ckGetRedoOffset(), plat::CFile::begin);
            zlundo::readEntImage(f, zlundo::docOf(m_pBase), g, held);
        }
        return true;
    }) : 0;
    if (!read) return 0;
    // Exactly one entity was read, so the front one is it. From here the holder no longer owns it
    // and the group must take it.
    CZlEnt* e = held.release().front();
    // The old entity's extent is read before ckChxCZlEnt puts the loaded one in its place.
    CKDReg2D reg = regionOf(g->ckGetEntAt(index), *g);
    g->ckChxCZlEnt(index, e, 1);
    reg.kExpand(regionOf(e, *g));
    _ckReportReg(reg);
    return 1;
}


// ---- entities (52) ----

template <>
int TCKCmdReplayed<52>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdEntsParam*>(data);
    if (!g || !p || !p->list || !p->list->ckGetData()) return 0;
    const std::vector<int> list(p->list->ckGetData(), p->list->ckGetData() + p->list->ckGetCn());
    if (!_ckValidList(*g, list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeList(f, int(list.size()), list.data());
        for (int i : list) zlundo::writeEntImage(f, g->ckGetEntAt(i));
        return true;
    });
}

// As the one-entity record for every listed entity; the loaded ones come back deselected.
template <>
int TCKCmdReplayed<52>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    zlundo::EntHolder held;
    std::vector<int> list;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        zlundo::readList(f, list);
        if (!_ckValidList(*g, list)) return false;
        // On undo the images follow the index list directly. On redo the list still comes from the
        // record, but the images come from the redo data.
        if (!undo) f->Seek(knot.ckGetRedoOffset(), plat::CFile::begin);
        // One image is read for each index, in list order, so the k-th held entity belongs to
        // list[k].
        for (size_t k = 0; k < list.size(); ++k) zlundo::readEntImage(f, zlundo::docOf(m_pBase), g, held);
        if (undo) {
            // Written only after all the recorded images are read, since both use the one file
            // position.
            const int64_t start = _ckBeginRedoData();
            for (int i : list) zlundo::writeEntImage(f, g->ckGetEntAt(i));
            _ckEndRedoData(knot, start);
        }
        return true;
    }) : 0;
    if (!read) return 0;
    CKIntAr l;
    l.kCopy(int(list.size()), list.data());
    CKDReg2D reg = _ckExtentOf(*g, list);
    // The holder keeps the loaded entities until the group has accepted them. On a refusal they
    // are still the holder's; after success release must follow, or both would own them.
    if (!g->ckChxCZlEnts(l, held.ents().data(), 0, 1)) return 0;
    held.release();
    // The same indexes now name the loaded entities, so this adds the new extent to the old one.
    reg.kExpand(_ckExtentOf(*g, list));
    _ckReportReg(reg);
    return 1;
}


namespace {
const CKCmdRegistrar registerStr[] = {
    {{CKCmdStrX::kType}, &_ckMakeCmdOf<CKCmdStrX>},
    {{CKCmdEntX::kType}, &_ckMakeCmdOf<CKCmdEntX>},
    {{CKCmdEntsX::kType}, &_ckMakeCmdOf<CKCmdEntsX>},
};
} // namespace
