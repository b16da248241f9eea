/*
 * Writes and replays the undo records for the folder (70) and for the scale and angle (71) of
 * references. When an edit begins, ckOnOpeBegin checks the listed entities and stores their old
 * state. A replay reads the record, checks the list against the group as it now stands, and
 * changes references only after the whole read has succeeded. Undo of a folder change saves the
 * present folders for the redo, while redo of scale and angle takes the new values from the head
 * of the record.
 */
#include "db/edit/undo/cmd_ref.h"

#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/str_field.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/reg2d.h"
#include "db/special/ref_ent.h"

#include <QString>

#include <array>
#include <cmath>
#include <vector>

namespace {

// With transAble set, each entity must be a reference that also reports itself transformable; one
// wrong entity refuses the whole list.
bool refListCmdRef(CZlEntGrp& g, const std::vector<int>& list, bool transAble) {
    if (!zledit::validList(g, int(list.size()), list.data())) return false;
    for (int i : list) {
        CZlRefEnt* r = CZlRefEnt::s_ckCast(g.ckGetEntAt(i));
        if (!r || (transAble && !r->coIsTransAble())) return false;
    }
    return true;
}

// Gives null for an entity that is not a reference. The callers use the result without a test, so
// the list must have passed refListCmdRef first.
CZlRefEnt* refAtCmdRef(CZlEntGrp& g, int i) { return CZlRefEnt::s_ckCast(g.ckGetEntAt(i)); }

// A list without entries or without data gives an empty vector, so no range is built from a null
// pointer.
std::vector<int> listOfCmdRef(const CKIntAr& l) {
    return l.ckGetCn() > 0 && l.ckGetData() ? std::vector<int>(l.ckGetData(), l.ckGetData() + l.ckGetCn())
                                            : std::vector<int>();
}

// The folder with its closing separator, so that moving back gives the path exactly (also
// a folder of backslashes or the root).
QString folderOf(CZlRefEnt* r) { return _kGetDirectoryPart(r->coGetStoredPath()); }

void writeFolders(plat::CFile* f, CZlEntGrp& g, const std::vector<int>& list) {
    for (int i : list) _ohWriteStr(f, folderOf(refAtCmdRef(g, i)));
}

void readFolders(plat::CFile* f, size_t n, std::vector<QString>& out) {
    out.resize(n);
    for (QString& s : out)
        if (!_ohReadStr(f, s)) zlundo::fail(f);
}

} // namespace

// ---- folder (70) ----

template <>
int TCKCmdReplayed<70>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdRefDirParam*>(data);
    if (!g || !p || !p->list) return 0;
    // A positive count without data is refused here, because listOfCmdRef would turn it into an
    // empty list and hide the difference.
    if (p->list->ckGetCn() > 0 && !p->list->ckGetData()) return 0;
    const std::vector<int> list = listOfCmdRef(*p->list);
    if (!refListCmdRef(*g, list, false)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeList(f, int(list.size()), list.data());
        writeFolders(f, *g, list);
        return true;
    });
}

// Undo keeps every reference's own folder as redo data and moves each back to its recorded
// folder; redo moves each to the folder kept for it. Everything is read (and the redo data
// written) before the first reference moves.
template <>
int TCKCmdReplayed<70>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    std::vector<int> list;
    std::vector<QString> folders;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        zlundo::readList(f, list);
        if (!refListCmdRef(*g, list, false)) return false;
        if (undo) {
            readFolders(f, list.size(), folders);
            // The recorded folders are read first, while the file still stands right behind the
            // index list; the redo data goes through the same file and moves its position.
            const int64_t start = _ckBeginRedoData();
            writeFolders(f, *g, list);
            _ckEndRedoData(knot, start);
        } else {
            // The redo data holds folders only. The indexes come from the record, and their number
            // tells how many strings to read.
            f->Seek(knot.ckGetRedoOffset(), plat::CFile::begin);
            readFolders(f, list.size(), folders);
        }
        return true;
    }) : 0;
    if (!read) return 0;
    // Taken before the first change, so that the reported region covers the old places of the
    // references as well as the new ones.
    CKDReg2D reg = _ckExtentOf(*g, list);
    for (size_t k = 0; k < list.size(); ++k) {
        if (undo) {
            CZlRefEnt* r = refAtCmdRef(*g, list[k]);
            r->ckChxDirectory(folders[k], m_pBase);
            CKDReg2D one;
            one.kPreReg();
            r->ckCalReg2D(&one, g);
            reg.kExpand(one);
        } else {
            // The group's change takes a list of indexes but one folder, so each reference goes in
            // alone with the folder kept for it.
            CKIntAr one;
            one.kInc(list[k]);
            g->ckChxCZlRefDir(one, folders[k], &reg);
        }
    }
    g->ckReGetReg2D(nullptr, 0);
    _ckReportReg(reg);
    return 1;
}

// ---- scale and angle (71) ----

namespace {

// Slot 0 of both arrays belongs to the scale and slot 1 to the angle.
struct RefEx {
    std::array<double, 2> v{}; // scale, angle
    std::array<BYTE, 2> check{};
};

// A scale of 0.5 passes, 0 and -1 do not; the angle may be any finite number.
bool usable(double scale, double angle) { return std::isfinite(scale) && scale > 0.0 && std::isfinite(angle); }

} // namespace

template <>
int TCKCmdReplayed<71>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdRefExParam*>(data);
    if (!g || !p || !p->list || !p->values || !p->check) return 0;
    const std::vector<int> list = listOfCmdRef(*p->list);
    if (list.empty() || !refListCmdRef(*g, list, true)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeF64(f, p->values[0]);
        zlundo::writeF64(f, p->values[1]);
        f->Write(p->check, 2);
        zlundo::writeList(f, int(list.size()), list.data());
        // Both old values are stored whatever the check bytes say. Undo hands those bytes to the
        // reference's change together with the values.
        for (int i : list) {
            const CZlRefEnt* r = refAtCmdRef(*g, i);
            zlundo::writeF64(f, r->m_dScale);
            zlundo::writeF64(f, r->m_dAngle);
        }
        return true;
    });
}

// Undo gives every reference its recorded scale and angle (the checked ones) through the
// reference's own change; redo runs the group's change with the new values.
template <>
int TCKCmdReplayed<71>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    RefEx nv;
    std::vector<int> list;
    std::vector<std::array<double, 2>> old;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        nv.v[0] = zlundo::readF64(f);
        nv.v[1] = zlundo::readF64(f);
        if (f->Read(nv.check.data(), 2) != 2) zlundo::fail(f);
        zlundo::readList(f, list);
        if (list.empty() || !refListCmdRef(*g, list, true)) return false;
        if (undo) {
            old.resize(list.size());
            // One unusable pair refuses the whole undo while the references are still unchanged.
            for (auto& o : old) {
                o[0] = zlundo::readF64(f);
                o[1] = zlundo::readF64(f);
                if (!usable(o[0], o[1])) return false;
            }
        }
        return true;
    }) : 0;
    if (!read) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    if (undo) {
        for (size_t k = 0; k < list.size(); ++k)
            refAtCmdRef(*g, list[k])->ckChxCZlRefEx(old[k][0], old[k][1], nv.check[0], nv.check[1]);
        CKDReg2D after;
        after.kPreReg();
        g->ckCalReg2D(int(list.size()), list.data(), &after);
        reg.kExpand(after);
        g->ckReGetReg2D(nullptr, 0);
        // Redo needs only the new values at the head of the record, so there is no redo data.
        _ckNoRedoData(knot);
    } else {
        CKDReg2D after;
        if (!g->ckChxCZlRefEx(int(list.size()), list.data(), nv.v[0], nv.v[1], nv.check[0], nv.check[1], &after))
            return 0;
        g->ckReGetReg2D(nullptr, 0);
        reg.kExpand(after);
    }
    _ckReportReg(reg);
    return 1;
}


namespace {
const CKCmdRegistrar registerRef[] = {
    {{CKCmdRefDirX::kType}, &_ckMakeCmdOf<CKCmdRefDirX>},
    {{CKCmdRefExX::kType}, &_ckMakeCmdOf<CKCmdRefExX>},
};
} // namespace
