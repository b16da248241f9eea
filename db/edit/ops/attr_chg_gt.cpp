// Tolerance frames, tolerance leaders and datums in the entity group: attribute query and
// collector, the four attribute parts, frame data and datum labels, the composite changes and
// the datum-label list.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/grp_cn.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_gt.h"
#include "db/special/block.h"
#include "db/special/datum.h"
#include "db/special/gt_attr.h"
#include "db/special/gt_ent.h"
#include "db/special/toler.h"

#include <QStringList>

namespace {

// Undo codes of the part changes, the frame data and the datum label.
constexpr USHORT kCodeGtL = CKCmdXGtL::kType;
constexpr USHORT kCodeGtK = CKCmdXGtK::kType;
constexpr USHORT kCodeGtH = CKCmdXGtH::kType;
constexpr USHORT kCodeGtC = CKCmdXGtC::kType;
constexpr USHORT kCodeGtD = CKCmdXGtD::kType;
constexpr USHORT kCodeGtDtm = CKCmdXGtDtm::kType;

// Null and foreign kinds give null. Callers rely on this and test the pointer, not the type code.
CZlGtEnt* gtOf(CZlEnt* e) {
    return e && CZlGtEnt::s_ckIsGtType(e->ckType()) ? dynamic_cast<CZlGtEnt*>(e) : nullptr;
}

// Lists (from list, null: the selection) the tolerance entities holding the part whose part
// differs from part under their map ORed with map; 0 for an empty input or a bad index.
template <class Part, class Map, class Same>
int collectPart(CZlEntGrp& grp, const CKIntAr* list, CKIntAr& out, const Part& part, const Map& map,
                int (CZlGtEnt::*get)(Part*, Map*), Same same) {
    return zledit::collect(grp, out, list, [&](CZlEnt* e) {
        CZlGtEnt* g = gtOf(e);
        Part v;
        Map m;
        // A getter that returns 0 means the entity does not hold this part, which leaves it out of
        // the result.
        if (!g || !(g->*get)(&v, &m)) return false;
        // The entity's own map comes from the getter, and the requested flags are added to it
        // before the comparison.
        m.ckOr(map);
        return !same(part, v, m);
    });
}

// Every listed entity holds the part; then each takes it.
template <class Part, class Map>
int applyPart(CZlEntGrp& grp, int n, const int* list, const Part& part, const Map& map,
              int (CZlGtEnt::*get)(Part*, Map*), int (CZlGtEnt::*chx)(const Part&, const Map*)) {
    if (n < 1 || !list || !zledit::validList(grp, n, list)) return 0;
    // This first pass only tests. A single entity without the part makes the call return 0 with
    // nothing changed, and the second pass can dereference gtOf without a test.
    for (int k = 0; k < n; ++k) {
        CZlGtEnt* g = gtOf(grp.ckGetEntAt(list[k]));
        Part v;
        Map m;
        if (!g || !(g->*get)(&v, &m)) return 0;
    }
    // The setter gets the caller's map, not one ORed with the entity's own. Its result is not
    // used, so a valid list returns 1 even if no value differed.
    for (int k = 0; k < n; ++k)
        (gtOf(grp.ckGetEntAt(list[k]))->*chx)(part, &map);
    grp.ckReGetReg2D(nullptr, 0);
    return 1;
}

// One step of code over what the collector keeps; the action when the step began.
template <class Part, class Map>
int recordPart(CZlEntGrp& grp, USHORT code, const Part& part, const Map& map, int child, const CKIntAr* list,
               int (CZlEntGrp::*collect)(const CKIntAr*, CKIntAr&, const Part&, const Map&),
               int (CZlEntGrp::*apply)(int, const int*, const Part&, const Map&)) {
    CKIntAr kept;
    // With nothing to change no step is begun, so the undo record does not receive an empty entry.
    if ((grp.*collect)(list, kept, part, map) < 1) return 0;
    // Holds addresses of the arguments and of kept, all of which live until ckOnCmdEnd below.
    GtPartParam data{&part, &map, &kept};
    // The end call follows a refused begin as well, with 0 as its result.
    if (!grp.ckOnCmdBegin(code, child, &data)) {
        grp.ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = (grp.*apply)(kept.ckGetCn(), kept.ckGetData(), part, map);
    grp.ckOnCmdEnd(ok, &data);
    return ok;
}

// These four wrappers give collectPart one callable form. The K part's own comparison is also
// called ckIsSameGtH; the type of a decides that the member of _CMaGtK runs, not the one of
// _CMaGtH.
bool sameK(const _CMaGtK& a, const _CMaGtK& b, const _CMmGtK& m) { return a.ckIsSameGtH(b, m); }
bool sameL(const _CMaGtL& a, const _CMaGtL& b, const _CMmGtL& m) { return a.ckIsSameGtL(b, m); }
bool sameH(const _CMaGtH& a, const _CMaGtH& b, const _CMmGtH& m) { return a.ckIsSameGtH(b, m); }
bool sameC(const _CMaGtC& a, const _CMaGtC& b, const _CMmGtC& m) { return a.ckIsSameGtC(b, m); }

} // namespace

int CZlEntGrp::ckGetSelGtAttr(_CMaGtAttr* attr, _CMmGtAttr* map) {
    if (!attr) return 0;
    bool first = true;
    for (int i = 0; i < ckGetSelCn(); ++i) {
        CZlGtEnt* g = gtOf(ckGetEntAt(int(theSelCnAr().GetAt(i))));
        if (!g) continue;
        // The first tolerance entity fills attr and map directly and is the reference for all
        // merges. Without a map there is nothing to merge, so the walk ends after it.
        if (first) {
            g->ckGetGtAttr(attr, map);
            first = false;
            if (!map) break;
            continue;
        }
        _CMaGtAttr v;
        _CMmGtAttr m;
        g->ckGetGtAttr(&v, &m);
        map->ckMergeMap(*attr, m, v);
    }
    // 0 means no tolerance entity was selected; otherwise the size of the whole selection is
    // returned. With five selected entities of which two are tolerances, the result is 5.
    return first ? 0 : ckGetSelCn();
}

int CZlEntGrp::ckGetSelEntIA_ChxGtAttr(CKIntAr& out, const _CMaGtAttr& attr, const _CMmGtAttr& map) {
    // The null list limits this collector to the selection; the collectors of the single parts
    // below also accept a list.
    return zledit::collect(*this, out, nullptr, [&](CZlEnt* e) {
        CZlGtEnt* g = gtOf(e);
        if (!g) return false;
        _CMaGtAttr v;
        _CMmGtAttr m;
        g->ckGetGtAttr(&v, &m);
        m.ckOr(map);
        return !attr.ckIsSameGtAttr(v, m);
    });
}

// This and the three collectors below differ only in the getter and comparison they pass on; the
// getter also decides which entities qualify.
int CZlEntGrp::ckGetSelEntIA_ChxGtL(const CKIntAr* list, CKIntAr& out, const _CMaGtL& part, const _CMmGtL& map) {
    return collectPart(*this, list, out, part, map, &CZlGtEnt::ckGetGtL, sameL);
}
int CZlEntGrp::ckGetSelEntIA_ChxGtK(const CKIntAr* list, CKIntAr& out, const _CMaGtK& part, const _CMmGtK& map) {
    return collectPart(*this, list, out, part, map, &CZlGtEnt::ckGetGtK, sameK);
}
int CZlEntGrp::ckGetSelEntIA_ChxGtH(const CKIntAr* list, CKIntAr& out, const _CMaGtH& part, const _CMmGtH& map) {
    return collectPart(*this, list, out, part, map, &CZlGtEnt::ckGetGtH, sameH);
}
int CZlEntGrp::ckGetSelEntIA_ChxGtC(const CKIntAr* list, CKIntAr& out, const _CMaGtC& part, const _CMmGtC& map) {
    return collectPart(*this, list, out, part, map, &CZlGtEnt::ckGetGtC, sameC);
}

// The getter serves to prove that each listed entity holds the part, the setter to write it. The
// three actions below follow the same pattern.
int CZlEntGrp::ckChxGtL(int n, const int* list, const _CMaGtL& part, const _CMmGtL& map) {
    return applyPart(*this, n, list, part, map, &CZlGtEnt::ckGetGtL, &CZlGtEnt::ckChxGtL);
}
int CZlEntGrp::ckChxGtK(int n, const int* list, const _CMaGtK& part, const _CMmGtK& map) {
    return applyPart(*this, n, list, part, map, &CZlGtEnt::ckGetGtK, &CZlGtEnt::ckChxGtK);
}
int CZlEntGrp::ckChxGtH(int n, const int* list, const _CMaGtH& part, const _CMmGtH& map) {
    return applyPart(*this, n, list, part, map, &CZlGtEnt::ckGetGtH, &CZlGtEnt::ckChxGtH);
}
int CZlEntGrp::ckChxGtC(int n, const int* list, const _CMaGtC& part, const _CMmGtC& map) {
    return applyPart(*this, n, list, part, map, &CZlGtEnt::ckGetGtC, &CZlGtEnt::ckChxGtC);
}

// The code given here names the undo step, so it has to match the part type, the collector and the
// action passed beside it. A null list stands for the selection.
int CZlEntGrp::ckCmdChxGtL(const _CMaGtL& part, const _CMmGtL& map, int child, const CKIntAr* list) {
    return recordPart(*this, kCodeGtL, part, map, child, list, &CZlEntGrp::ckGetSelEntIA_ChxGtL, &CZlEntGrp::ckChxGtL);
}
int CZlEntGrp::ckCmdChxGtK(const _CMaGtK& part, const _CMmGtK& map, int child, const CKIntAr* list) {
    return recordPart(*this, kCodeGtK, part, map, child, list, &CZlEntGrp::ckGetSelEntIA_ChxGtK, &CZlEntGrp::ckChxGtK);
}
int CZlEntGrp::ckCmdChxGtH(const _CMaGtH& part, const _CMmGtH& map, int child, const CKIntAr* list) {
    return recordPart(*this, kCodeGtH, part, map, child, list, &CZlEntGrp::ckGetSelEntIA_ChxGtH, &CZlEntGrp::ckChxGtH);
}
int CZlEntGrp::ckCmdChxGtC(const _CMaGtC& part, const _CMmGtC& map, int child, const CKIntAr* list) {
    return recordPart(*this, kCodeGtC, part, map, child, list, &CZlEntGrp::ckGetSelEntIA_ChxGtC, &CZlEntGrp::ckChxGtC);
}

int CZlEntGrp::ckCmdChxGtD(int index, const _CTvTolerD& data, int child) {
    // The index is checked against the entity count before it is used, and a bad one ends up as
    // the null frame refused below.
    CZlEnt* e = index >= 0 && index < ckGetEntCn() ? ckGetEntAt(index) : nullptr;
    auto* frame = e && e->ckType() == 60 ? dynamic_cast<CZlToler*>(e) : nullptr;
    if (!frame) return 0;
    GtOneParam param{&index, &data};
    if (!ckOnCmdBegin(kCodeGtD, child, &param)) {
        ckOnCmdEnd(0, &param);
        return 0;
    }
    const int ok = frame->ckChxGtD(data);
    // The frame decides whether it takes the data. Only then are the group's extents refreshed,
    // and the same result closes the step.
    if (ok) ckReGetReg2D(nullptr, 0);
    ckOnCmdEnd(ok, &param);
    return ok;
}

int CZlEntGrp::ckCmdChxGtDtm(int index, const QString& label, int child) {
    CZlEnt* e = index >= 0 && index < ckGetEntCn() ? ckGetEntAt(index) : nullptr;
    auto* datum = e && e->ckType() == 62 ? dynamic_cast<CZlDatum*>(e) : nullptr;
    // A datum without its data object is refused before the step begins, so the assignment below
    // can rely on it.
    if (!datum || !datum->thisDatumD()) return 0;
    GtOneParam param{&index, &label};
    if (!ckOnCmdBegin(kCodeGtDtm, child, &param)) {
        ckOnCmdEnd(0, &param);
        return 0;
    }
    // The label is replaced between begin and end, so the step is already open when the old text
    // disappears.
    datum->thisDatumD()->m_strLabel = label;
    datum->coInvalidate();
    ckReGetReg2D(nullptr, 0);
    ckOnCmdEnd(1, &param);
    return 1;
}

int CZlEntGrp::ckCmdChxGtBttr(const _CMaGtBttr& attr, const _CMmGtBttr& map, int child, const CKIntAr* list) {
    int any = 0;
    // The caller's child value is used until one part has made a step; after that the parts pass
    // 1. If L changes nothing and K does, K still gets the caller's value, while H and C get 1.
    auto next = [&]() { return any ? 1 : child; };
    // Each part collects for itself, so a part that is checked but equal everywhere adds no step
    // and leaves any as it was.
    if (map.m_l.ckIsAnyChecked()) any |= ckCmdChxGtL(attr.m_l, map.m_l, next(), list);
    if (map.m_k.ckIsAnyChecked()) any |= ckCmdChxGtK(attr.m_k, map.m_k, next(), list);
    if (map.m_h.ckIsAnyChecked()) any |= ckCmdChxGtH(attr.m_h, map.m_h, next(), list);
    if (map.m_c.ckIsAnyChecked()) any |= ckCmdChxGtC(attr.m_c, map.m_c, next(), list);
    return any;
}

int CZlEntGrp::ckCmdChxGtAttr(const CKIntAr* list, const _CMaGtAttr& attr, const _CMmGtAttr& map, int child) {
    CKIntAr collected;
    // The selection is resolved into a fixed list once. The attribute change below can alter the
    // selection, and the fonts and parts after it must still reach the same entities.
    if (!list) {
        if (ckGetSelEntIA_ChxGtAttr(collected, attr, map) < 1) return 0;
        list = &collected;
    }
    int any = 0;
    auto next = [&]() { return any ? 1 : child; };
    if (map.m_attr.ckIsAnyChecked()) any |= ckCmdChxEntAttr(attr.m_attr, map.m_attr, next(), list);
    // The two fonts are the same change applied to slot 0 and slot 1, with update set so that
    // extents are renewed at once.
    if (map.m_font1.ckIsAnyChecked()) any |= ckCmdChxCZlFont(list, attr.m_font1, map.m_font1, 1, next(), 0);
    if (map.m_font2.ckIsAnyChecked()) any |= ckCmdChxCZlFont(list, attr.m_font2, map.m_font2, 1, next(), 1);
    if (map.m_bttr.ckIsAnyChecked()) any |= ckCmdChxGtBttr(attr.m_bttr, map.m_bttr, next(), list);
    // Runs once after all parts, whether or not any of them made a change.
    ckReBuildGrpCnAr(1);
    return any;
}

int CZlEntGrp::coGetDatumList(int mode, QStringList& list, QString& work, QString& label, int withBlocks) {
    const CZlGrpCn& cn = theEntCn();
    // Mode 1 takes tolerance frames only, mode 2 datums only, and any other value takes both.
    const bool frames = mode != 2;
    const bool datums = mode != 1;
    // Nothing to look at: the list stays as it is.
    const int kinds = (frames ? cn.kGetTolerCn() : 0) + (datums ? cn.kGetDatumCn() : 0) +
                      (withBlocks ? cn.kGetBlockCn() : 0);
    // The group's counters save walking all entities when none of the wanted kinds is present.
    if (kinds < 1) return int(list.size());
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        const int t = e->ckType();
        if (t == 60 && frames) {
            if (auto* f = dynamic_cast<CZlToler*>(e)) f->coGetDatumList(list, work);
        } else if (t == 62 && datums) {
            auto* d = dynamic_cast<CZlDatum*>(e);
            // label serves as a buffer that is refilled for each datum, so after the call it does
            // not stand for the whole list.
            if (d && d->thisDatumD() && d->thisDatumD()->coGetDatumStr(label)) _ohIncDatum(list, label);
        } else if (t == 99 && withBlocks) {
            CZlBlock* b = CZlBlock::s_ckAsBlock(e);
            if (b && b->thisGrp()) {
                // The nested call gets buffers of its own, so the caller's work and label are not
                // overwritten. It passes 1 on, so blocks inside blocks are followed too.
                QString w;
                QString l;
                b->thisGrp()->coGetDatumList(mode, list, w, l, 1);
            }
        }
    }
    // Counts the whole list, including entries it held before the call.
    return int(list.size());
}

int CZlBase::coGetDatumList(int mode, QStringList& list, QString& work, QString& label, int withBlocks) {
    // With blocks the search starts at the root group, otherwise at the group thisEntGrp returns.
    // Without a group the list is left alone and its present size is returned.
    CZlEntGrp* g = withBlocks ? thisEntGrpRoot() : thisEntGrp();
    return g ? g->coGetDatumList(mode, list, work, label, withBlocks ? 1 : 0) : int(list.size());
}
