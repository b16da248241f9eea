// Parameter numbering, the append bracket's re-matching, dependencies of new parameters and
// the group's parameter-point arrays.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/ppp_tbl.h"
#include "db/draw/draw_attr.h"
#include "db/geom/reg2d.h"
#include "db/special/param_a.h"
#include "db/special/param_order.h"
#include "db/special/paraml.h"
#include "db/special/paramr.h"
#include "platform/numfmt.h"

#include <algorithm>

namespace {

CZlParamEnt* asParam(CZlEnt* e) {
    return (e && zldraw::isParamType(e->ckType())) ? dynamic_cast<CZlParamEnt*>(e) : nullptr;
}

// Adds the entity's extent when it reports one. A null reg means the caller needs no region.
void addExtent(CZlEntGrp& g, CZlEnt* e, CKDReg2D* reg) {
    if (!reg) return;
    CKDReg2D r;
    r.kPreReg();
    if (e->coGetReg2D(&r, &g)) reg->kExpand(r);
}

} // namespace

// ---------------------------------------------------------------- records

double _CKParamExe::s_ckRoundValue(double v) {
    // Printing with 10 decimals and reading back removes digits beyond them: 12.34567890123
    // becomes 12.3456789012.
    return plat::parseDouble(plat::formatW(u"%.10f", v));
}

// Snapshots a parameter for editing or execution. Current and new value start equal, so the record
// stands for no change until the new value is set. ent must not be null.
void _CKParamExe::ckSet(int index, CZlParamEnt* ent) {
    m_iEnt = index;
    m_iID = int32_t(ent->ckGetID());
    m_nParam = ent->m_nParam;
    m_dCurVal = m_dNewVal = s_ckRoundValue(ent->ckVGet_MrDist());
    m_wKind = ent->m_wKind;
    const QString& name = ent->m_strAttr.m_str;
    // A longer name is cut at kNameMax. The terminator goes to index n, so the buffer needs one
    // place more than kNameMax.
    const int n = std::min<int>(int(name.size()), kNameMax);
    for (int i = 0; i < n; ++i)
        m_szName[i] = name.at(i).unicode();
    m_szName[n] = 0;
}

// Records with the same number may come out in either order, as std::sort is not stable.
void _CKParamExe::s_ckSort_nParamInc(int n, _CKParamExe* r) {
    if (n >= 2)
        std::sort(r, r + n,
                  [](const _CKParamExe& a, const _CKParamExe& b) { return a.m_nParam < b.m_nParam; });
}

// The order counts as unchanged when the record at position i carries number i + 1, so a gap in
// the numbering also counts as a change.
int CKParamExeAr::ckIsParamOrderChanged() const {
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i].m_nParam != int(i) + 1) return 1;
    return 0;
}

// Overwrites the old numbers, so ckGetOrderChangedArs has to be called before it to learn them.
void CKParamExeAr::ckDoChxParamOrder() {
    for (size_t i = 0; i < size(); ++i)
        (*this)[i].m_nParam = int(i) + 1;
}

// The three lists run in parallel: new number, old number and entity index. Numbers 1, 3, 2 give
// new numbers 2, 3 and old numbers 3, 2; the first record is left out.
int CKParamExeAr::ckGetOrderChangedArs(std::vector<int>& pos, std::vector<int>& old,
                                       std::vector<int>& idx) const {
    pos.clear();
    old.clear();
    idx.clear();
    pos.reserve(size());
    old.reserve(size());
    idx.reserve(size());
    for (size_t i = 0; i < size(); ++i) {
        const _CKParamExe& r = (*this)[i];
        if (r.m_nParam == int(i) + 1) continue;
        pos.push_back(int(i) + 1);
        old.push_back(r.m_nParam);
        idx.push_back(r.m_iEnt);
    }
    return int(pos.size());
}

void _CKParam3N::s_ckSort_nParamInc(int n, _CKParam3N* t) {
    if (n >= 2)
        std::sort(t, t + n, [](const _CKParam3N& a, const _CKParam3N& b) { return a.m_nParam < b.m_nParam; });
}

// Returns the position in t, not the entity index, or -1 when the identifier is absent.
int _CKParam3N::s_ckSearch_nID(int id, int n, const _CKParam3N* t) {
    for (int i = 0; i < n; ++i)
        if (t[i].m_iID == id) return i;
    return -1;
}

// Tells how many places an existing number must move up to make room for the numbers in t, which
// must be ascending. With 2 and 4 inserted, 1 moves by 0, 2 by 1 and 3 by 2, giving 1, 3 and 5
// around the new ones.
int _CKParam3N::s_ckGetOrderGE(int number, int n, const _CKParam3N* t) {
    for (int i = 0; i < n; ++i)
        if (number + i < t[i].m_nParam) return i;
    return n;
}

// ---------------------------------------------------------------- group: numbering

int CZlEntGrp::ckGetCKParamExeAr(CKParamExeAr& out) {
    // Records already in out keep their place; the sort and the returned count cover those
    // appended here.
    const size_t first = out.size();
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlParamEnt* p = asParam(m_entAr[size_t(i)]);
        if (!p) continue;
        _CKParamExe r;
        r.ckSet(i, p);
        out.push_back(r);
    }
    _CKParamExe::s_ckSort_nParamInc(int(out.size() - first), out.data() + first);
    return int(out.size() - first);
}

// Null indexes means positions 0 to n - 1. Triples are appended in the order visited, not by
// number, and entities that are not parameters are left out.
int CZlEntGrp::ckGetCKParam3NAr(int n, const int* indexes, CKParam3NAr& out) {
    int added = 0;
    for (int k = 0; k < n; ++k) {
        const int i = indexes ? indexes[k] : k;
        CZlParamEnt* p = asParam(ckGetEntAt(i));
        if (!p) continue;
        out.push_back({i, int32_t(p->ckGetID()), p->m_nParam});
        ++added;
    }
    return added;
}

int CZlEntGrp::ckGetParamEntCn(int n, const int* indexes) {
    int c = 0;
    for (int k = 0; k < n; ++k)
        c += asParam(ckGetEntAt(indexes ? indexes[k] : k)) ? 1 : 0;
    return c;
}

// Both ends are included and clipped to the group, so first may be negative and last may pass the
// end.
int CZlEntGrp::ckGetParamEntCn(int first, int last) {
    int c = 0;
    for (int i = std::max(0, first); i <= last && i < ckGetEntCn(); ++i)
        c += asParam(m_entAr[size_t(i)]) ? 1 : 0;
    return c;
}

// values needs n places. An entry that is no longer a parameter gets 0.0, which keeps values[i]
// matched to t[i].
int CZlEntGrp::ckGetParamMrValues(int n, const _CKParam3N* t, double* values) {
    for (int i = 0; i < n; ++i) {
        CZlParamEnt* p = asParam(ckGetEntAt(t[i].m_iEnt));
        values[i] = p ? p->ckVGet_MrDist() : 0.0;
    }
    return n;
}

// Numbers the parameters of t from start + 1 upwards in the order of their present numbers. With
// start 5, the numbers 2, 7, 9 become 6, 7, 8, and the middle one is untouched. t is sorted in
// place but keeps the old numbers. A given reg is reset even when there is nothing to do.
int CZlEntGrp::ckShiftParamOrders(int start, int n, _CKParam3N* t, CKDReg2D* reg) {
    _CKParam3N::s_ckSort_nParamInc(n, t);
    if (reg) reg->kPreReg();
    if (n <= 0) return 0;
    int changed = 0;
    for (int k = 0; k < n; ++k) {
        CZlParamEnt* p = asParam(ckGetEntAt(t[k].m_iEnt));
        // An entry without a parameter still uses up its position k, so the entries after it do
        // not move down.
        if (!p || p->m_nParam == start + 1 + k) continue;
        p->m_nParam = start + 1 + k;
        p->coInvalidate();
        addExtent(*this, p, reg);
        changed = 1;
    }
    return changed;
}

// Renumbers the whole group from 1 and so closes gaps: 1, 4, 6 become 1, 2, 3.
int CZlEntGrp::ckReOrderParams(CKDReg2D* reg) {
    CKParam3NAr all;
    if (ckGetCKParam3NAr(ckGetEntCn(), nullptr, all) == 0) return 0;
    return ckShiftParamOrders(0, int(all.size()), all.data(), reg);
}

// Makes room for inserted parameters by raising the numbers of the others. ins must be sorted by
// number, as s_ckGetOrderGE relies on it. reg is extended, not reset, so the caller prepares it.
int CZlEntGrp::_ckShiftParamOrdersOnInsert(int n, const _CKParam3N* ins, CKParam3NAr& out, CKDReg2D* reg) {
    int shifted = 0;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlParamEnt* p = asParam(m_entAr[size_t(i)]);
        // Inserted parameters are recognised by identifier and keep the numbers they came with.
        if (!p || _CKParam3N::s_ckSearch_nID(int32_t(p->ckGetID()), n, ins) >= 0) continue;
        const int b = _CKParam3N::s_ckGetOrderGE(p->m_nParam, n, ins);
        if (b <= 0) continue;
        // The triple is stored before the change, so out holds the old number.
        out.push_back({i, int32_t(p->ckGetID()), p->m_nParam});
        p->m_nParam += b;
        p->coInvalidate();
        addExtent(*this, p, reg);
        ++shifted;
    }
    return shifted;
}

// Goes from the old identifier to the entity index in t and from there to the identifier that
// entity has now. -1 means the parameter is not in t or its index holds no entity.
int CZlEntGrp::_ckGetTheNewParamEntID(DWORD oldId, int n, const _CKParam3N* t) {
    const int k = _CKParam3N::s_ckSearch_nID(int32_t(oldId), n, t);
    if (k < 0) return -1;
    CZlEnt* e = ckGetEntAt(t[k].m_iEnt);
    return e ? int(e->ckGetID()) : -1;
}

// Replaces old parameter identifiers by new ones and closes up the table in place. When t leads
// from 8 to 21 and lacks 9, the items 8, 8, 9 become 21, 21 with drop set; without it the 9 stays.
// The result is 0 when drop has emptied the table.
int CZlEntGrp::_ckReMatchParam(CZlPppTbl& tbl, int n, const _CKParam3N* t, int drop) {
    int kept = 0;
    DWORD lastOld = 0;
    int lastNew = -1;
    // lastOld starts at 0, which could also be the first identifier read, so this flag forces the
    // first lookup. After that a run of equal identifiers is looked up once.
    bool looked = false;
    for (int i = 0; i < tbl.ckGetCn(); ++i) {
        _CZlPpp it = *tbl.ckGetItemI(i);
        if (!looked || it.m_dwParamID != lastOld) {
            lastOld = it.m_dwParamID;
            lastNew = _ckGetTheNewParamEntID(lastOld, n, t);
            looked = true;
        }
        if (lastNew >= 0)
            it.m_dwParamID = DWORD(lastNew);
        else if (drop)
            continue;
        *tbl.ckGetItemI(kept++) = it;
    }
    tbl.ckSetCn(kept, 0);
    return (!drop || kept > 0) ? 1 : 0;
}

int CZlEntGrp::ckReMatchParams(int first, int count, int n, const _CKParam3N* t, int drop) {
    for (int i = std::max(0, first); i < first + count && i < ckGetEntCn(); ++i) {
        CZlEnt* e = m_entAr[size_t(i)];
        if (!e->m_pPppTbl) continue;
        _ckReMatchParam(*e->m_pPppTbl, n, t, drop);
        // An empty table is removed along with its option bit, so the bit does not announce points
        // that are gone.
        if (e->m_pPppTbl->ckGetCn() == 0) {
            e->_ckRemoveParamPnts();
            e->m_byOpt &= BYTE(~CZlEnt::OPT_PPP);
        }
    }
    return 1;
}

// Drops the parameter points of a range of entities, clipped to the group. The parameters they
// refer to are not touched.
void CZlEntGrp::ckDelEntsParams(int first, int count) {
    for (int i = std::max(0, first); i < first + count && i < ckGetEntCn(); ++i) {
        m_entAr[size_t(i)]->_ckRemoveParamPnts();
        m_entAr[size_t(i)]->m_byOpt &= BYTE(~CZlEnt::OPT_PPP);
    }
}

// Handles one parameter already placed in the group; before is the highest number that was in use.
// With before 5, a new 3 turns the old 3, 4, 5 into 4, 5, 6, while a new 6 lands at the end and
// moves nothing.
void CZlEntGrp::_ckOnIncParam(CZlEnt* ent, int before, CKDReg2D* reg) {
    CZlParamEnt* p = asParam(ent);
    if (!p || p->m_nParam <= 0 || p->m_nParam > before) return;
    const _CKParam3N ins{_coFindEntIndex(ent), int32_t(p->ckGetID()), p->m_nParam};
    CKParam3NAr shifted;
    // The changes are gathered in a region of their own and merged, so what reg already holds is
    // kept.
    CKDReg2D changed;
    changed.kPreReg();
    if (_ckShiftParamOrdersOnInsert(1, &ins, shifted, &changed) > 0 && reg) reg->kExpand(changed);
}

void CZlEntGrp::_ckEndInsertParams(int n, const int* indexes, CKDReg2D* region) {
    const int total = ckGetParamCn();
    if (total == 0 || n <= 0 || !indexes) return;
    CKParam3NAr ins;
    // When the inserted parameters are the whole set, no other parameter is left to shift.
    if (ckGetCKParam3NAr(n, indexes, ins) == 0 || int(ins.size()) >= total) return;
    // The shift count is right only for ascending numbers, and indexes may come in another order.
    _CKParam3N::s_ckSort_nParamInc(int(ins.size()), ins.data());
    CKParam3NAr shifted;
    CKDReg2D changed;
    changed.kPreReg();
    if (_ckShiftParamOrdersOnInsert(int(ins.size()), ins.data(), shifted, &changed) > 0 && region)
        region->kExpand(changed);
}

// ---------------------------------------------------------------- dependencies

namespace {

// Parameters numbered before ent, in group order.
template <class F> void eachEarlierParam(CZlEntGrp& g, CZlParamEnt* ent, F&& f) {
    for (CZlEnt* e : g.theEntAr()) {
        CZlParamEnt* p = asParam(e);
        // The strict comparison leaves out a parameter with the same number, so ent needs its
        // final number before detection.
        if (p && p != ent && p->m_nParam < ent->m_nParam) f(p);
    }
}

// Gives the found points to ent as a new table or adds them to the one it has. Returns the number
// of items, or 0 when nothing was found or the append failed.
int handOver(CZlParamEnt* ent, const CZlPppTbl& found) {
    if (found.ckGetCn() == 0) return 0;
    if (!ent->m_pPppTbl) {
        ent->m_pPppTbl = std::make_unique<CZlPppTbl>(found);
    } else if (!ent->m_pPppTbl->ckAppendOther(found)) {
        return 0;
    }
    return found.ckGetCn();
}

// Looks for earlier parameters whose area contains feature points of ent and records those points,
// so that ent follows when the earlier parameter runs. A parameter already present in the entity's
// table is passed over, which keeps a repeated detection from adding its points twice.
int detectByPoints(CZlEntGrp& g, CZlParamEnt* ent, bool length) {
    CZlPppTbl found;
    int n = 0;
    const tagDVT2D* pts = ent->ckGetPaFeatureVts(&n, nullptr, nullptr);
    eachEarlierParam(g, ent, [&](CZlParamEnt* p) {
        const DWORD id = p->ckGetID();
        if (ent->m_pPppTbl && ent->m_pPppTbl->ckGetParamCn(id) > 0) return;
        if (found.ckGetParamCn(id) > 0) return;
        bool first = false;
        for (int j = 0; j < n; ++j) {
            if (!p->ckIsVtInside(pts[j])) continue;
            if (j == 0) first = true;
            // These codes must match what the execution decodes: CZlParaml reads 603 as point 0
            // and 606 + j as point j, CZlParamA reads 607 + j.
            const int code = length ? (j == 0 ? 603 : 606 + j) : 607 + j;
            found.ckExInc({0, WORD(code), id});
        }
        // Symmetric lengths get an extra 612 when point 0 is inside. CZlParaml::ckExecuteParam
        // ignores it, since 612 - 606 is past point 4.
        if (length && first && (ent->m_wKind == 1 || ent->m_wKind == 3)) found.ckExInc({0, 612, id});
    });
    return handOver(ent, found);
}

} // namespace

int CZlEntGrp::_ckDetectParamlPreEff(CZlParamEnt* ent) {
    return detectByPoints(*this, ent, true);
}

int CZlEntGrp::_ckDetectParamAPreEff(CZlParamEnt* ent) {
    return detectByPoints(*this, ent, false);
}

int CZlEntGrp::_ckDetectParamrPreEff(CZlParamEnt* ent) {
    CZlPppTbl found;
    int n = 0;
    const tagDVT2D* pts = ent->ckGetPaFeatureVts(&n, nullptr, nullptr);
    // Points 0 and 1 are both read below.
    if (n < 2) return 0;
    eachEarlierParam(*this, ent, [&](CZlParamEnt* p) {
        // Among type 45 only kind 4 can move a radius parameter; fillets are passed over. Other
        // parameter types go through.
        if (!(p->m_wKind == 4 || p->ckType() != 45)) return;
        // Both points have to be inside, and then the three codes are recorded together so the
        // parameter moves as a whole.
        if (!p->ckIsVtInside(pts[0]) || !p->ckIsVtInside(pts[1])) return;
        const DWORD id = p->ckGetID();
        for (WORD code : {WORD(607), WORD(608), WORD(609)})
            found.ckExInc({0, code, id});
    });
    return handOver(ent, found);
}

// Types 44, 45 and 70 have a detection of their own; another type or null gives 0.
int CZlEntGrp::_ckDetectParamPreEff(CZlParamEnt* ent) {
    if (!ent) return 0;
    switch (ent->ckType()) {
    case 44:
        return _ckDetectParamlPreEff(ent);
    case 45:
        return _ckDetectParamrPreEff(ent);
    case 70:
        return _ckDetectParamAPreEff(ent);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- append bracket

void CZlEntGrp::ckAppendEntID_Begin(int withParams) {
    if (!m_pBase) return;
    // The counts are taken before the append because ckAppendEntID_End uses them to tell the new
    // entities and parameters from the old. Each Begin therefore needs its End after the last
    // entity is added.
    m_pBase->m_iAppendIDCn = int32_t(m_pBase->ckGetEntIDCn());
    m_pBase->m_iAppendEntCn = ckGetEntCn();
    m_pBase->m_iAppendParamCn = ckGetParamCn();
    m_pBase->ckSetEntIDMode(withParams ? 1 : 0);
    if (withParams)
        m_pBase->ckNewParamRenumAr();
    else
        m_pBase->ckFreeParamRenumAr();
}

void CZlEntGrp::ckAppendEntID_End(bool withParamPnts) {
    if (!m_pBase) return;
    const int first = std::max(0, int(m_pBase->m_iAppendEntCn));
    const int n = ckGetEntCn() - first;
    const int m = ckGetParamCn() - int(m_pBase->m_iAppendParamCn);
    _CZlParamRenumAr* rec = m_pBase->thisParamRenumAr();
    // Matching needs the recorded old identifiers and at least one appended parameter. Without
    // them the points of the new entities have nothing to refer to, and the other branch removes
    // them.
    if (n > 0 && m_pBase->ckGetEntIDMode() == 1 && rec && m > 0) {
        CKParam3NAr triples;
        for (const _CZlParamRenum& r : *rec)
            triples.push_back({r.m_iIndex, int32_t(r.m_dwOldID), r.m_iOrder});
        // Points whose parameter was not appended along with them are dropped here.
        if (withParamPnts) ckReMatchParams(first, n, int(triples.size()), triples.data(), 1);
        // Appended parameters are numbered after those present: with 4 in the group, appended
        // numbers 1 and 3 become 5 and 6.
        ckShiftParamOrders(int(m_pBase->m_iAppendParamCn), int(triples.size()), triples.data(), nullptr);
    } else if (n > 0 && withParamPnts) {
        ckDelEntsParams(first, n);
    }
    // The bracket state is cleared on both branches, which lets _ckReadBracketBegin open a new
    // one.
    m_pBase->ckFreeParamRenumAr();
    m_pBase->ckSetEntIDMode(0);
}

// Opens a bracket unless one with parameters is already running. The result has to be handed to
// _ckReadBracketEnd, so that a nested read leaves closing to the outer owner.
int CZlEntGrp::_ckReadBracketBegin() {
    if (!m_pBase || m_pBase->ckGetEntIDMode() != 0 || m_pBase->thisParamRenumAr()) return 0;
    ckAppendEntID_Begin(1);
    return 1;
}

void CZlEntGrp::_ckReadBracketEnd(int opened, bool withParamPnts) {
    if (opened) ckAppendEntID_End(withParamPnts);
}

// ---------------------------------------------------------------- parameter points

CZlExPppTblAr& _CMeEntGrp::theExPppTblAr() {
    // The array is created on first use; ckGetExPppTblArCn answers 0 without creating it.
    if (!m_pExPppTblAr) m_pExPppTblAr = std::make_unique<CZlExPppTblAr>();
    return *m_pExPppTblAr;
}

int _CMeEntGrp::ckGetExPppTblArCn() const {
    return m_pExPppTblAr ? int(m_pExPppTblAr->size()) : 0;
}

// Collects the points of parameter id from the whole group, one entry per entity, leaving out
// indexes in skip and entities that fail the display test. Entries are added to out, and the
// result is 1 when at least one was.
int CZlEntGrp::ckGetParamPnts(DWORD id, CZlExPppTblAr& out, const std::vector<int>* skip) {
    int added = 0;
    CZlPppTbl scratch;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = m_entAr[size_t(i)];
        if (!e->m_pPppTbl || (skip && std::find(skip->begin(), skip->end(), i) != skip->end())) continue;
        if (!ckExIsEnableDispEnt(e, 2)) continue;
        if (e->m_pPppTbl->ckGetParamPnts(id, scratch) == 0) continue;
        // Composite curves get their items ordered by piece.
        if (e->ckGetSubGrp()) _CZlPpp::s_ckSort_wnSubEntInc(scratch.ckGetCn(), scratch.ckGetItemI(0));
        added += CZlExPppTbl::s_ckInc(out, i, scratch);
    }
    return added > 0 ? 1 : 0;
}

void CZlEntGrp::ckRemoveParamPnts(DWORD id) {
    for (CZlEnt* e : m_entAr)
        if (e->m_pPppTbl) {
            // The entity may give up its table when the last point goes, so the pointer is tested
            // again before the bit is cleared.
            e->ckRemoveParamPnts(int(id));
            if (!e->m_pPppTbl) e->m_byOpt &= BYTE(~CZlEnt::OPT_PPP);
        }
}

void CZlEntGrp::ckEmptyParamPntsAr(CZlExPppTblAr& ar) {
    CZlExPppTbl::s_ckEmptyPtrAr(ar);
}

void CZlEntGrp::ckEmptySelParamPntsAr() {
    CZlExPppTbl::s_ckEmptyPtrAr(theExPppTblAr());
}

// The first argument of s_ckCopyPtrAr is the target: backup copies the selected points out, and
// ckRestorePppTblAr copies them back.
void CZlEntGrp::ckBackupPppTblAr(CZlExPppTblAr& copy) {
    CZlExPppTbl::s_ckCopyPtrAr(copy, theExPppTblAr());
}

void CZlEntGrp::ckRestorePppTblAr(const CZlExPppTblAr& copy) {
    CZlExPppTbl::s_ckCopyPtrAr(theExPppTblAr(), copy);
}

int CZlEntGrp::ckGetParamPntsReg2D(const CZlExPppTblAr& ar, CKDReg2D* reg) {
    if (!reg) return 0;
    reg->kPreReg();
    int any = 0;
    for (const auto& entry : ar) {
        CZlEnt* e = entry ? ckGetEntAt(entry->m_iEnt) : nullptr;
        if (!e || entry->m_tbl.ckGetCn() == 0) continue;
        // The entity gets a copy, so reordering the items would not disturb ar.
        CZlPppTbl t(entry->m_tbl);
        CKDReg2D r;
        r.kPreReg();
        // vmin.x above vmax.x means an empty region, which must not enter the union.
        if (!e->ckGetParamPntsReg2D(t.ckGetCn(), t.ckGetItemI(0), &r) || r.vmin.x > r.vmax.x) continue;
        reg->kExpand(r);
        any = 1;
    }
    return any;
}

int CZlEntGrp::ckSetParamEffPnts(CZlParamEnt* ent, CKDReg2D*, int empty) {
    CZlExPppTblAr& ar = theExPppTblAr();
    if (!ent || ar.empty()) return 0;
    // The selected points must carry the parameter's identifier before they are handed to the
    // entities, or they could not be found by it later.
    CZlExPppTbl::s_ckExSetParamID(ar, ent->ckGetID());
    for (const auto& entry : ar) {
        CZlEnt* e = entry ? ckGetEntAt(entry->m_iEnt) : nullptr;
        if (!e || entry->m_tbl.ckGetCn() == 0) continue;
        e->ckIncParamPnts(entry->m_tbl);
    }
    // With empty at 0 the selection stays available for another use.
    if (empty) ckEmptySelParamPntsAr();
    return 1;
}

// Gives the group indexes of the selected parameters in selection order. out is cleared first, so
// it is empty whenever the result is 0.
int CZlEntGrp::_ckGetSelParamEntAr(std::vector<int>& out) {
    out.clear();
    if (ckGetSelCn() == 0 || ckGetSelParamCn() == 0) return 0;
    for (int k = 0; k < ckGetSelCn(); ++k) {
        const int i = ckGetSelAt(k);
        if (asParam(ckGetEntAt(i))) out.push_back(i);
    }
    return int(out.size());
}
