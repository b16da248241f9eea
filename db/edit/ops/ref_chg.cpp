// Folder, scale and angle changes of the file references of the entity group: query,
// collectors, actions and undoable edits; normalising references into the entities of their
// files, and the combined change of the reference property page.

#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/prop.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_ref.h"
#include "db/file/native/keep_symbols.h"
#include "db/geom/reg2d.h"
#include "db/file/native/file_att.h"
#include "db/special/ref_ent.h"
#include "db/special/ref_path.h"
#include "db/special/symb.h"

#include <QString>

#include <cmath>

namespace {

// Changes the folder, scale and angle of the references in a group, and can put the entities of a
// referenced file in place of the reference. The ckChx methods check the whole list and then alter
// the entities directly. The ckCmd forms first cut the list down to references that really differ
// and run the direct change inside a recorded step. ckCmdChxCZlRef ties them together: it collects
// from the selection first, then runs the folder change, the scale and angle change and the
// normalising in that order as child steps. Regions of the changed entities are gathered along the
// way for the caller.
constexpr double kTolRefChg = 1e-6;

// Gives null where the cast fails, which is how the loops below skip entities of other kinds.
CZlRefEnt* refAt(CZlEntGrp& g, int i) { return CZlRefEnt::s_ckCast(g.ckGetEntAt(i)); }

// n > 0 valid indexes (list not null) that all name references (that can be transformed).
bool refList(CZlEntGrp& g, int n, const int* list, bool transAble) {
    // The list is checked as a whole before anything is touched. After a true result the callers
    // use refAt on the entries without a null test, and one bad entry refuses the list with
    // nothing changed.
    if (n < 1 || !list || !zledit::validList(g, n, list)) return false;
    for (int k = 0; k < n; ++k) {
        CZlRefEnt* r = refAt(g, list[k]);
        if (!r || (transAble && !r->coIsTransAble())) return false;
    }
    return true;
}

// The selected references in selection order for which pick holds, into out.
template <class P>
int collectSelected(CZlEntGrp& g, CKIntAr& out, P pick) {
    return zledit::collect(g, out, nullptr, [&](CZlEnt* e) {
        CZlRefEnt* r = CZlRefEnt::s_ckCast(e);
        return r && pick(r);
    });
}

using zledit::recordStep;

bool takes(BYTE b) { return zledit::checkedValue(&b, 0); }
// Rejects 0, negative values, infinity and NaN; 0.5 passes.
bool positive(double v) { return std::isfinite(v) && v > 0.0; }

// Only the varies bit is added, so other bits the caller put in the byte stay. A null byte means
// the caller does not ask for this value.
void setVaries(BYTE* b) {
    if (b) *b |= ZLMAP_VARIES;
}

} // namespace

// The values come from the first selected reference; later ones can only mark a value as varying.
// Scales 1.0, 1.0 and 2.0 give 1.0 with the varies bit set. The result counts the selected
// entities of any kind, not the references, and without a reference in the selection the outputs
// stay untouched.
int CZlEntGrp::ckGetSelChxCZlRef(QString* folder, double* scale, double* angle, BYTE* folderByte, BYTE* scaleByte,
                                 BYTE* angleByte) {
    const int n = ckGetSelCn();
    if (n < 1) return 0;
    CZlRefEnt* first = nullptr;
    QString firstFolder;
    for (int i = 0; i < n; ++i) {
        CZlRefEnt* r = refAt(*this, ckGetSelAt(i));
        if (!r) continue;
        QString own;
        _kGetDirectory(r->coGetStoredPath(), own);
        if (!first) {
            first = r;
            firstFolder = own;
            if (folder) *folder = own;
            if (scale) *scale = r->m_dScale;
            if (angle) *angle = r->m_dAngle;
            continue;
        }
        // Folders are told apart with regard to case here.
        if (own != firstFolder) setVaries(folderByte);
        // Written as a negated <= so that a NaN on either side counts as varying; a plain > would
        // be false for NaN and pass it as equal.
        if (!(std::fabs(r->m_dScale - first->m_dScale) <= kTolRefChg)) setVaries(scaleByte);
        if (!(std::fabs(r->m_dAngle - first->m_dAngle) <= kTolRefChg)) setVaries(angleByte);
    }
    return n;
}

// Keeps the references not yet in the folder, so an empty result means a folder change would have
// nothing to do.
int CZlEntGrp::ckGetSelEntIA_ChxCZlRefDir(CKIntAr& out, const QString& folder) {
    return collectSelected(*this, out, [&](CZlRefEnt* r) { return !r->ckIsSameDirectory(folder); });
}

int CZlEntGrp::ckGetSelEntIA_ChxCZlRefEx(CKIntAr& out, double scale, double angle, BYTE scaleByte,
                                         BYTE angleByte) {
    return collectSelected(*this, out,
                           [&](CZlRefEnt* r) { return !r->ckIsSameCZlRefEx(scale, angle, scaleByte, angleByte); });
}

// Changes the entities without opening a step of its own. The region is only expanded, not reset,
// so the caller has to prepare it with kPreReg, and it receives the extents after the change.
int CZlEntGrp::ckChxCZlRefDir(const CKIntAr& list, const QString& folder, CKDReg2D* region) {
    const int n = list.ckGetCn();
    if (!refList(*this, n, list.ckGetData(), false)) return 0;
    for (int k = 0; k < n; ++k) {
        CZlRefEnt* r = refAt(*this, list.ckGetAt(k));
        r->ckChxDirectory(folder, m_pBase);
        CKDReg2D one;
        one.kPreReg();
        r->ckCalReg2D(&one, this);
        if (region) region->kExpand(one);
    }
    return 1;
}

// All or nothing: the checks are finished before the first reference is altered. Unlike
// ckChxCZlRefDir this resets the region itself, so whatever the caller had gathered in it is lost.
int CZlEntGrp::ckChxCZlRefEx(int n, const int* list, double scale, double angle, BYTE scaleByte, BYTE angleByte,
                             CKDReg2D* region) {
    if (!refList(*this, n, list, true)) return 0;
    // Unusable values (a scale of 0 would make every later change divide by it) change nothing.
    const bool doScale = takes(scaleByte), doAngle = takes(angleByte);
    // A value whose byte is not taken is not checked here, so an unused scale may hold 0 without
    // refusing the call.
    if ((doScale && !positive(scale)) || (doAngle && !std::isfinite(angle))) return 0;
    // The present values must be usable too. This is a separate pass because a bad value in the
    // last reference would otherwise be found only after the earlier ones had changed.
    for (int k = 0; k < n; ++k) {
        const CZlRefEnt* r = refAt(*this, list[k]);
        if ((doScale && !positive(r->m_dScale)) || (doAngle && !std::isfinite(r->m_dAngle))) return 0;
    }
    if (region) region->kPreReg();
    for (int k = 0; k < n; ++k) {
        CZlRefEnt* r = refAt(*this, list[k]);
        r->ckChxCZlRefEx(scale, angle, scaleByte, angleByte);
        CKDReg2D one;
        one.kPreReg();
        r->ckCalReg2D(&one, this);
        if (region) region->kExpand(one);
    }
    return 1;
}

int CZlEntGrp::ckCmdChxCZlRefDir(const CKIntAr& list, const QString& folder, CKDReg2D* region, int child) {
    if (!refList(*this, list.ckGetCn(), list.ckGetData(), false)) return 0;
    // Only references whose folder differs move.
    CKIntAr changed;
    for (int k = 0; k < list.ckGetCn(); ++k)
        if (!refAt(*this, list.ckGetAt(k))->ckIsSameDirectory(folder)) changed.kInc(list.ckGetAt(k));
    if (changed.ckGetCn() < 1) return 0;
    // The step's data names the filtered list, so references already in the folder are not part of
    // the step.
    CKCmdRefDirParam data{&changed};
    return recordStep(*this, CKCmdRefDirX::kType, child, &data, [&] {
        const int ok = ckChxCZlRefDir(changed, folder, region);
        if (ok) ckReGetReg2D(nullptr, 0);
        return ok;
    });
}

int CZlEntGrp::ckCmdChxCZlRefEx(const CKIntAr& list, double scale, double angle, BYTE scaleByte, BYTE angleByte,
                                CKDReg2D* region, int child) {
    // References that cannot be transformed refuse the list here, while the folder change accepts
    // them.
    if (!refList(*this, list.ckGetCn(), list.ckGetData(), true)) return 0;
    // Only references whose checked values differ change.
    CKIntAr changed;
    for (int k = 0; k < list.ckGetCn(); ++k)
        if (!refAt(*this, list.ckGetAt(k))->ckIsSameCZlRefEx(scale, angle, scaleByte, angleByte))
            changed.kInc(list.ckGetAt(k));
    if (changed.ckGetCn() < 1) return 0;
    // Values and check bytes are parallel: index 0 is the scale, index 1 the angle.
    const double values[2] = {scale, angle};
    const BYTE check[2] = {scaleByte, angleByte};
    CKCmdRefExParam data{&changed, values, check};
    return recordStep(*this, CKCmdRefExX::kType, child, &data, [&] {
        const int ok = ckChxCZlRefEx(changed.ckGetCn(), changed.ckGetData(), scale, angle, scaleByte, angleByte,
                                     region);
        if (ok) ckReGetReg2D(nullptr, 0);
        return ok;
    });
}

// ---- normalising ----

namespace {

// Appends the referenced file at the reference's place (its scale and angle, relative to the
// file's base point, as a symbol for a reference symbol, unselected, layers kept); the number
// of entities added (negative: none).
int appendReferenced(CZlBase* base, const QString& path, CZlRefEnt& r, CKDReg2D* added) {
    // The angle is held in radians and handed on as sine and cosine; an angle of 0 gives 0 and 1.
    const double sin = std::sin(r.m_dAngle), cos = std::cos(r.m_dAngle);
    const int symbol = r.ckType() == 28 ? 1 : 0;
    const WORD layer = r.m_wLayer;
    // The first entity added is to be the reference symbol's symbol.
    CKKeepSymbolsOnRead keepSymbols;
    // Both readers get the same arguments; the path alone decides which one is used.
    return CZlRefEnt::s_ckIsOldVPath(path)
               ? base->ckAppendOldV(path, r.m_vtIns, r.m_dScale, sin, cos, 0.0, 0.0, 0, 0, symbol, 0, layer, 0, added, 1, 1)
               : base->ckAppend(path, r.m_vtIns, r.m_dScale, sin, cos, 0.0, 0.0, 0, 0, symbol, 0, layer, 0, added, 1, 1);
}

// The file name without folder and without what follows its first ".".
QString symbolNameOf(const QString& path) {
    const QString name = path.mid(zlrefpath::lastSep(path) + 1);
    // Without a "." the whole name is kept. "a.b.c" gives "a", and a name that starts with "."
    // gives an empty string.
    return name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
}

} // namespace

// Adds the contents of the reference but leaves the reference itself in the group;
// ckCmdNormalizRef deletes it afterwards.
int CZlEntGrp::ckNormlizeIncCZlRef(int index, CKDReg2D* region) {
    CZlRefEnt* r = refAt(*this, index);
    // The file's entities are appended to the root group.
    if (!r || !m_pBase || m_pBase->thisEntGrpRoot() != this) return 0;
    QString path;
    if (r->coGetPathRef(m_pBase, path) < 0 || path.isEmpty()) return 0;
    // The count before the append is the index of the first entity added: with 10 entities in the
    // group it lands at 10.
    const int first = ckGetEntCn();
    CKDReg2D added;
    added.kPreReg();
    // A positive result is not enough; the group must have grown as well, because the entity at
    // first is read next.
    if (appendReferenced(m_pBase, path, *r, &added) <= 0 || ckGetEntCn() <= first) return 0;
    // Stays null for a plain reference or when the first added entity is no symbol; the added
    // entities are then left as they were read.
    auto* symb = r->ckType() == 28 ? dynamic_cast<CZlSymb*>(ckGetEntAt(first)) : nullptr;
    if (symb) {
        symb->m_bySymb = 1;
        symb->m_vtIns = r->m_vtIns;
        symb->m_strName = symbolNameOf(path);
        CZlProp props;
        // Properties are read only for files that are not in the old format, and an empty set
        // leaves the symbol without the option bit.
        if (!CZlRefEnt::s_ckIsOldVPath(path) && _kLoadZlFileAtt(path, nullptr, &props, nullptr) > 0 &&
            props.ckGetCn() > 0) {
            symb->m_pProp = props.ckDup();
            symb->m_byOpt |= CZlEnt::OPT_PROP;
        }
        // Runs after the insertion point, name and properties are set, since the label's region is
        // asked for next and has to be added to that of the appended entities.
        symb->ckCalReg2D(nullptr, this);
        CKDReg2D label;
        label.kPreReg();
        if (symb->_ckGetReg2DLable(&label)) added.kExpand(label);
    }
    if (region) region->kExpand(added);
    return 1;
}

int CZlEntGrp::_ckCmdNormlizeIncCZlRef(int index, CKDReg2D* region, int child) {
    if (!refAt(*this, index)) return 0;
    // Begin and end stay paired even when begin refuses; the 0 given to the end reports that
    // nothing was done.
    if (!ckOnCmdBegin(1, child, nullptr)) {
        ckOnCmdEnd(0, nullptr);
        return 0;
    }
    const int ok = ckNormlizeIncCZlRef(index, region);
    ckOnCmdEnd(ok, nullptr);
    return ok;
}

int CZlEntGrp::_ckCmdNormlizeIncCZlRefs(const CKIntAr& list, CKDReg2D* region, int child, CKIntAr& normalised) {
    if (!region || !zledit::validList(*this, list.ckGetCn(), list.ckGetData())) return 0;
    region->kPreReg();
    int any = 0;
    for (int k = 0; k < list.ckGetCn(); ++k) {
        CKDReg2D one;
        one.kPreReg();
        // Until one reference succeeds the caller's child value is passed on, afterwards 1, so the
        // later steps join the first. With child 0 and a list of 4, 7, 9 where 4 fails, 7 gets 0
        // and 9 gets 1. Failed references are skipped and do not enter normalised.
        if (!_ckCmdNormlizeIncCZlRef(list.ckGetAt(k), &one, any ? 1 : child)) continue;
        normalised.kInc(list.ckGetAt(k));
        region->kExpand(one);
        any = 1;
    }
    return any;
}

int CZlEntGrp::ckCmdNormalizRef(const CKIntAr* list, CKDReg2D* region, int child) {
    CKIntAr l;
    // A null list stands for the sorted selection.
    if (list)
        l = *list;
    else
        ckSortGetSelAr(l);
    if (!region || l.ckGetCn() < 1) return 0;
    CKIntAr normalised;
    if (!_ckCmdNormlizeIncCZlRefs(l, region, child, normalised)) return 0;
    // The references are deleted only after all of them have been handled. Appended entities go to
    // the end, so the listed indexes hold during the loop, whereas a delete in between would shift
    // them. Only references that were really replaced are deleted.
    normalised.ckSortINC();
    CKDReg2D gone;
    gone.kPreReg();
    if (ckCmdDel(&normalised, 0, &gone, 1)) region->kExpand(gone);
    return 1;
}

int CZlEntGrp::ckCmdChxCZlRef(int normalise, const QString& folder, double scale, double angle, BYTE folderByte,
                              BYTE scaleByte, BYTE angleByte, CKDReg2D* region, int child) {
    CKIntAr sorted;
    if (ckSortGetSelAr(sorted) < 1) return 0;
    CKIntAr dirs, exs;
    // Both lists are collected before any change, and both hold indexes that the in-place changes
    // below do not move.
    if (takes(folderByte)) ckGetSelEntIA_ChxCZlRefDir(dirs, folder);
    if (takes(scaleByte) || takes(angleByte)) ckGetSelEntIA_ChxCZlRefEx(exs, scale, angle, scaleByte, angleByte);
    if (dirs.ckGetCn() < 1 && exs.ckGetCn() < 1 && !normalise) return 0;
    CKDReg2D local;
    // A local region stands in for a null one, so the steps below can expand it without a test.
    CKDReg2D* reg = region ? region : &local;
    reg->kPreReg();
    // As a child the call joins the caller's step; otherwise a parent is opened first to hold the
    // steps below together.
    if (!child && !ckCmdParent(75)) return 0;
    if (dirs.ckGetCn() > 0) ckCmdChxCZlRefDir(dirs, folder, reg, 1);
    if (exs.ckGetCn() > 0) {
        // Needs its own region because ckChxCZlRefEx resets the one it gets; passing reg would
        // drop the area of the folder change.
        CKDReg2D own;
        own.kPreReg();
        if (ckCmdChxCZlRefEx(exs, scale, angle, scaleByte, angleByte, &own, 1)) reg->kExpand(own);
    }
    // Comes last so that the files are looked up in the new folder and placed with the new scale
    // and angle. It takes the whole sorted selection, not just the references that changed.
    if (normalise) {
        CKDReg2D own;
        own.kPreReg();
        if (ckCmdNormalizRef(&sorted, &own, 1)) reg->kExpand(own);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}
