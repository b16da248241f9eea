// Selection by a segment, a rectangle and a polygon, select-all, the symbol checks and the
// selection masks of the entity group.

#include "db/select/sel_support.h"

#include "db/core/ent_grp_db.h"
#include "db/geom/polygon.h"
#include "db/special/symb.h"

#include <algorithm>
#include <cmath>

#include <vector>

using namespace zlsel;

namespace {

// Whether select-all keeps an existing restore backup (the process-wide restore switch is
// not among the settings yet: off).
constexpr bool kKeepRestoreBackup = false;

// The line through s passes through or touches the extent, which overlaps the segment's.
bool segmentMeetsReg(const tagDVT2D* s, const CKDReg2D& r) {
    CKDReg2D sr;
    CKDReg2D::kGetReg2D(s[0], s[1], &sr);
    if (!r.kIsOverlapEx(sr)) return false;
    const double a = s[1].y - s[0].y, b = s[0].x - s[1].x;
    const double c = -(a * s[0].x + b * s[0].y);
    const auto f = [&](double x, double y) { return a * x + b * y + c; };
    const double v0 = f(r.vmin.x, r.vmin.y);
    return v0 * f(r.vmax.x, r.vmin.y) <= 0.0 || v0 * f(r.vmax.x, r.vmax.y) <= 0.0 ||
           v0 * f(r.vmin.x, r.vmax.y) <= 0.0;
}

// The mode and filter checks, the segment pre-test and the entity's own crossing test of the
// selections by a segment; r receives the entity's extent.
bool crossedBy(CZlEnt* e, CZlEntGrp* grp, const tagDVT2D* seg, int clineMode, int symbMode, CKDReg2D& r) {
    if (!clineModeOk(e, clineMode) || symbExcluded(e, symbMode) || !filtersPass(grp->thisDbBase(), e)) return false;
    return entReg(e, grp, r) && segmentMeetsReg(seg, r) && e->ckSelectCross(seg);
}

// An all-clear selection filter in force for the lifetime, when none is in force.
class TempSelFilter {
public:
    explicit TempSelFilter(CZlBase* base) : m_base(base) {
        if (!base || base->m_bFilterSelOn) return;
        m_active = true;
        m_saved = base->theFilterSel();
        _CZlFilterECPLLG clear;
        clear.ckInit(0);
        clear.m_bySymbSub = 0;
        clear.m_wGroup = 0;
        base->theFilterSel() = clear;
        base->m_bFilterSelOn = 1;
    }
    TempSelFilter(const TempSelFilter&) = delete;
    TempSelFilter& operator=(const TempSelFilter&) = delete;
    ~TempSelFilter() {
        if (!m_active) return;
        m_base->theFilterSel() = m_saved;
        m_base->m_bFilterSelOn = 0;
    }

private:
    CZlBase* m_base;
    bool m_active = false;
    _CZlFilterECPLLG m_saved;
};

// Sets the drawing's selection-filter-in-force flag for the lifetime.
class FilterOnFlag {
public:
    FilterOnFlag(CZlBase* base, int on) : m_base(base) {
        if (!base) return;
        m_saved = base->m_bFilterSelOn;
        base->m_bFilterSelOn = on ? 1 : 0;
    }
    FilterOnFlag(const FilterOnFlag&) = delete;
    FilterOnFlag& operator=(const FilterOnFlag&) = delete;
    ~FilterOnFlag() {
        if (m_base) m_base->m_bFilterSelOn = m_saved;
    }

private:
    CZlBase* m_base;
    int32_t m_saved = 0;
};

// The insertion point of a symbol or block.
bool insertionPoint(CZlEnt* e, tagDVT2D& out) {
    if (const auto* s = dynamic_cast<const _CZlSymb*>(e)) {
        out = s->m_vtIns;
        return true;
    }
    return false;
}

// The extent an area selection tests: a symbol's insertion point, a block's box, else the
// stored extent.
bool testReg(CZlEnt* e, CZlEntGrp* grp, CKDReg2D& r) {
    tagDVT2D ins;
    if (isSymb(e) && insertionPoint(e, ins)) {
        r.kInit(ins);
        return true;
    }
    const int type = e->ckType();
    if (type == kTypeBlock)
        if (CZlBlock* b = CZlBlock::s_ckAsBlock(e)) return b->coGetBoxReg2D(&r, nullptr) != 0;
    if ((type == 28 || type == 29) && zlgrp::refFrameReg(e, r)) return true;
    return entReg(e, grp, r);
}

// Selects (or deselects) an ordinary entity by the two modes; true when it changed.
bool applyModes(CZlEnt* e, int deselect, int toggle) {
    if (!isSel(e)) {
        if (deselect && !toggle) return false;
        e->_ckSelOn();
        return isSel(e);
    }
    if (!(deselect || toggle)) return false;
    e->_ckSelOff();
    return true;
}

} // namespace

// ---------------------------------------------------------------- by a segment

int CZlEntGrp::ckSelectCross(int deselect, const tagDVT2D* seg, int toggle, int clineMode, int symbMode,
                             int backupKind, CKDReg2D* region, const int* filter) {
    if (region) region->kPreReg();
    CZlBase* base = m_pBase;
    if (base) base->ckSetFilterPropSel();
    CZlEnt** ents = m_entAr.data();
    const int n = ckGetEntCn();
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[i];
        if (!listed(filter, i) || !ckExIsEnableDispEnt(e, 2)) continue;
        if (isMarkup(e) || isBlanked(e) || isDeleted(e)) continue;
        CKDReg2D r;
        if (!crossedBy(e, this, seg, clineMode, symbMode, r)) continue;
        if (isSymb(e)) {
            int mc = 0;
            CKDReg2D sr;
            if (_ckSelectSymb(deselect, toggle, i, symbMode, n, ents, &sr, &mc)) {
                changed = true;
                if (region && sr.kIsValid()) region->kExpand(sr);
            }
            i += mc;
            continue;
        }
        if (!applyModes(e, deselect, toggle)) continue;
        changed = true;
        if (region) region->kExpand(r);
    }
    if (!changed) return 0;
    if (backupKind) ckBackupSel(backupKind, nullptr);
    selRebuildKeepFirst();
    return 1;
}

int CZlEntGrp::ckSelectCross(CKIntAr& out, const tagDVT2D* seg, int clineMode, int symbMode, int includeBlocks) {
    out.ckSetCn(0);
    CZlBase* base = m_pBase;
    if (base) base->ckSetFilterPropSel();
    CZlEnt** ents = m_entAr.data();
    const int n = ckGetEntCn();
    bool symbChanged = false;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[i];
        if (!includeBlocks && e->ckType() == kTypeBlock) continue;
        if (!ckExIsEnableDispEnt(e, 2) || isMarkup(e) || isBlanked(e)) continue;
        CKDReg2D r;
        if (!crossedBy(e, this, seg, clineMode, symbMode, r)) continue;
        if (isSymb(e)) {
            int mc = 0;
            if (_ckSelectSymb(0, 0, i, symbMode, n, ents, nullptr, &mc)) {
                out.kInc(i);
                symbChanged = true;
            }
            i += mc;
            continue;
        }
        out.kInc(i);
    }
    // Symbols selected on the way keep the selection record in step with the flags.
    if (symbChanged) selRebuildKeepFirst();
    return out.ckGetCn() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- by a rectangle

int CZlEntGrp::ckSelFindSymb(tagDVT2D* pt, int selected, int clineMode) {
    const int n = ckGetEntCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_entAr[size_t(i)];
        if (!isBlockFromSymb(e) || isMarkup(e) || isBlanked(e)) continue;
        if ((selected != 0) != isSel(e)) continue;
        int p = 0;
        double d = 0.0;
        if (!e->ckSelect(pt, &p, &d)) continue;
        if (!clineModeOk(e, clineMode) || !ckExIsEnableDispEnt(e, 2)) return 0;
        tagDVT2D ins;
        if (insertionPoint(e, ins)) *pt = ins;
        return 1;
    }
    return 0;
}

int CZlEntGrp::ckSelectRect(int deselect, CKDReg2D* rect, int outside, int toggle, int clineMode, int symbMode,
                            int backupKind, const int* filter) {
    m_selWork3 = -1;
    CZlBase* base = m_pBase;
    if (base) base->ckSetFilterPropSel();
    TempSelFilter clear(base);
    CZlEnt** ents = m_entAr.data();
    const int n = ckGetEntCn();
    CKDReg2D symbReg;
    symbReg.kPreReg();
    bool changed = false, met = false;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[i];
        if (!listed(filter, i) || isMarkup(e) || isBlanked(e) || isDeleted(e)) continue;
        if (!ckExIsEnableDispEnt(e, 2) || !clineModeOk(e, clineMode) || symbExcluded(e, symbMode)) continue;
        if (!filtersPass(base, e) || !e->coIsSelPossible()) continue;
        CKDReg2D tr;
        if (!testReg(e, this, tr)) continue;
        const bool inside = rect->kIsInSide(&tr, 0.0) != 0;
        if (inside == (outside != 0)) continue;
        const int type = e->ckType();
        if (type == 28 || type == 29 || type == kTypeBlock) {
            CKDReg2D full;
            if (entReg(e, this, full)) symbReg.kExpand(full);
            met = true;
        }
        if (isSymb(e)) {
            int mc = 0;
            CKDReg2D sr;
            if (_ckSelectSymb(deselect, toggle, i, symbMode == 3 ? 0 : symbMode, n, ents, &sr, &mc)) {
                if (sr.kIsValid()) symbReg.kExpand(sr);
                met = true;
            }
            i += mc;
            continue;
        }
        const bool before = changed;
        if (!applyModes(e, deselect, toggle)) continue;
        changed = true;
        if (symbMode == 3 && before) {
            int j = i - 1;
            while (j >= 0 && !isSymb(ents[j]))
                --j;
            if (j >= 0 && !isSel(ents[j])) {
                int mc = 0;
                CKDReg2D sr;
                if (_ckSelectSymb(deselect, toggle, j, 0, n, ents, &sr, &mc) && sr.kIsValid()) symbReg.kExpand(sr);
                i += mc;
            }
        }
    }
    if (!changed && !met) return 0;
    if (backupKind) ckBackupSel(backupKind, nullptr);
    selRebuildKeepFirst();
    if (met && symbReg.kIsValid()) rect->kExpand(symbReg);
    return 1;
}

// ---------------------------------------------------------------- by a polygon

// The fence loop comes as the composite curve of the group's path tracks, which the path
// tracks do not give yet: no fence.
int CZlEntGrp::ckSelectPolygon(int, CKDReg2D*, int, int, int, int, const int*) { return 0; }

int CZlEntGrp::_ckSelectPolygonVts(int np, const tagDVT2D* poly, int deselect, CKDReg2D* region, int outside,
                                   int toggle, int clineMode, int backupKind, const int* filter) {
    if (np < 3 || !poly) return 0;
    // The inside test takes the polygon closed by repeating its first point.
    std::vector<tagDVT2D> loop(poly, poly + np);
    if (loop.back().x != loop.front().x || loop.back().y != loop.front().y) loop.push_back(loop.front());
    CZlBase* base = m_pBase;
    if (base) base->ckSetFilterPropSel();
    if (region) region->kPreReg();
    TempSelFilter clear(base);
    CZlEnt** ents = m_entAr.data();
    const int n = ckGetEntCn();
    CKDReg2D symbReg;
    symbReg.kPreReg();
    bool changed = false;
    std::vector<tagDVT2D> pts;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[i];
        if (!listed(filter, i) || isMarkup(e) || isBlanked(e) || isDeleted(e)) continue;
        if (!ckExIsEnableDispEnt(e, 2) || !clineModeOk(e, clineMode)) continue;
        if (!filtersPass(base, e) || !e->coIsSelPossible()) continue;
        CKDReg2D tr;
        if (!testReg(e, this, tr)) continue;
        pts.clear();
        tagDVT2D ins;
        if (isSymb(e) && insertionPoint(e, ins)) {
            pts.push_back(ins);
        } else if (e->ckType() == 28 || e->ckType() == 29) {
            pts.resize(4);
            tr.kGetVt4(pts.data());
        } else {
            const int fn = e->ckGetFeatureVts(nullptr);
            if (fn > 0) {
                std::vector<tagDVT2D> all(size_t(fn) + 8);
                const int got = e->ckGetFeatureVts(all.data());
                for (int k = 0; k < std::min(fn, got > 0 ? got : fn); ++k)
                    if (tr.kIsInSide(all[size_t(k)], 1e-9)) pts.push_back(all[size_t(k)]);
            }
        }
        if (pts.empty()) continue;
        const bool inside = _kIsVtInsidePolygonEx(int(loop.size()), loop.data(), int(pts.size()), pts.data()) != 0;
        if (inside == (outside != 0)) continue;
        if (isSymb(e)) {
            int mc = 0;
            CKDReg2D sr;
            if (_ckSelectSymb(deselect, toggle, i, 0, n, ents, &sr, &mc)) {
                changed = true;
                if (sr.kIsValid()) symbReg.kExpand(sr);
            }
            i += mc;
            continue;
        }
        if (!applyModes(e, deselect, toggle)) continue;
        changed = true;
        CKDReg2D r;
        if (region && entReg(e, this, r)) region->kExpand(r);
    }
    if (region && symbReg.kIsValid()) region->kExpand(symbReg);
    if (changed && backupKind) ckBackupSel(backupKind, nullptr);
    ckReBuildGrpCnAr(1);
    return changed ? 1 : 0;
}

// ---------------------------------------------------------------- everything

int CZlEntGrp::ckExSelectAll(int select, int clineMode, int backupKind, int useFilters) {
    return ckSelectAll(select, clineMode, backupKind, useFilters, 0, 0);
}

int CZlEntGrp::ckSelectAll(int select, int clineMode, int backupKind, int useFilters, int symbMode,
                           int skipMarkups) {
    m_selWork3 = -1;
    const int n = ckGetEntCn();
    if (n == 0) return 0;
    const int before = m_selCnAr.GetSize();
    if (backupKind && !(backupKind == 2 && ckOnUpdateSelRestore() && kKeepRestoreBackup))
        ckBackupSel(backupKind, nullptr);
    CZlBase* base = m_pBase;
    if (useFilters && base) {
        base->ckSetFilterPropSel();
        base->ckSetFilterSel();
    }
    const auto filtered = [&](CZlEnt* e) { return useFilters && !filtersPass(base, e); };
    CZlEnt** ents = m_entAr.data();
    const int passMode = symbMode == 3 ? 0 : symbMode;
    if (select) {
        for (int i = 0; i < n; ++i) {
            CZlEnt* e = ents[i];
            if (skipMarkups && isMarkup(e)) continue;
            if (!ckExIsEnableDispEnt(e, 2) || !clineModeOk(e, clineMode) || symbExcluded(e, symbMode)) continue;
            if (filtered(e) || !e->coIsSelPossible()) continue;
            if (isSymb(e)) {
                int mc = 0;
                {
                    FilterOnFlag flag(base, useFilters);
                    _ckSelectSymb(0, 0, i, passMode, n, ents, nullptr, &mc);
                }
                i += mc;
                continue;
            }
            e->_ckSelOn();
        }
    } else {
        if (before == 0) return 0;
        for (int i = 0; i < n; ++i) {
            CZlEnt* e = ents[i];
            if (!clineModeOk(e, clineMode) || (symbMode == 3 && !isSymb(e)) || filtered(e)) continue;
            if (isSymb(e)) {
                int mc = 0;
                int res = 0;
                {
                    FilterOnFlag flag(base, useFilters);
                    res = _ckSelectSymb(1, 0, i, passMode, n, ents, nullptr, &mc);
                }
                if (!(res == 0 && mc != 0)) e->_ckSelOff();
                i += mc;
                continue;
            }
            e->_ckSelOff();
        }
    }
    if (select && before > 0) {
        selRebuildKeepFirst();
    } else {
        m_selCnAr.ckEmptySel();
        for (int i = 0; i < n; ++i)
            if (isSel(ents[i])) _ckIncSelCnAr(ents[i], i);
    }
    return m_selCnAr.GetSize() != before ? 1 : 0;
}

// ---------------------------------------------------------------- symbol checks

int CZlEntGrp::ckIsSymbOpeEditAble(int selectMembers) {
    if (ckIsSymbEditAble()) return 1;
    const int n = ckGetEntCn();
    int symb = -1;
    for (int k = 0; k < m_selCnAr.GetSize() && symb < 0; ++k) {
        const int i = int(m_selCnAr.GetAt(k));
        if (i >= 0 && i < n && isSymb(m_entAr[size_t(i)])) symb = i;
    }
    if (symb < 0) return 0;
    if (selectMembers && _ckSelSymbMember(symb + 1, n, m_entAr.data(), 1, nullptr, 0) > 0) ckReBuildGrpCnAr(1);
    return 1;
}

namespace {

// Symbols, their references and OLE objects, which cannot go into a registered symbol.
int symbolLikeCn(const CZlGrpCn& c) { return c.kGetSymbCn() + c.kGetRefEntCn() + c.kGetCn(48); }

// What a dynamic symbol cannot hold.
int dynaForbiddenCn(const CZlGrpCn& c) {
    return c.kGetSymbolizedCn() + c.kGetCn(48) + c.kGetParamCn() + c.kGetRefEntCn() + c.kGetSymbCn();
}

} // namespace

int CZlEntGrp::ckIsEnableRegSymb() {
    const int n = ckGetEntCn();
    return n > 0 && n > symbolLikeCn(m_entCn) ? 1 : 0;
}

int CZlEntGrp::ckIsEnableRegSymbSel() {
    const int n = m_selCnAr.GetSize();
    return n > 0 && n > symbolLikeCn(m_selCnAr.theCn()) ? 1 : 0;
}

int CZlEntGrp::ckIsEnableDynaRegSymb() {
    const int n = ckGetEntCn();
    return n > 0 && n > dynaForbiddenCn(m_entCn) - m_entCn.kGetDynSymbSubCn() ? 1 : 0;
}

int CZlEntGrp::ckIsEnableDynaRegSymbSel() {
    const int n = m_selCnAr.GetSize();
    return n > 0 && n > dynaForbiddenCn(m_selCnAr.theCn()) ? 1 : 0;
}

// ---------------------------------------------------------------- masks

namespace {

bool isParamType(int t) { return t == 44 || t == 45 || t == 53 || t == 70; }

} // namespace

// Deselects the selected entities the predicate strips and recounts everything; true when
// any was stripped.
template <class Strip>
static bool stripSelection(CZlEntGrp& grp, CKDReg2D* region, Strip strip) {
    grp.theSelCnAr().ckEmptySel();
    grp.theEntCn().ckEmpty();
    if (region) region->kPreReg();
    bool any = false;
    const int n = grp.ckGetEntCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        if (isSel(e) && strip(e)) {
            e->_ckSelOff();
            any = true;
            CKDReg2D r;
            if (region && entReg(e, &grp, r)) region->kExpand(r);
        }
        grp._ckIncGrpCnAr(e, i, 1);
    }
    return any;
}

int CZlEntGrp::_ckSelSymbMaskDyna(CKDReg2D* region) {
    const CZlGrpCn& c = m_selCnAr.theCn();
    if (c.kGetSymbCn() + c.kGetRefEntCn() + c.kGetParamCn() + c.kGetCn(48) + c.kGetSymbolizedCn() == 0) return 0;
    stripSelection(*this, region, [](CZlEnt* e) {
        const int t = e->ckType();
        return t == 27 || e->ckIsSymbolized() || t == 28 || t == 29 || isParamType(t) || t == 48;
    });
    return 1;
}

int CZlEntGrp::_ckSelSymbMaskFile(CKDReg2D* region) {
    const CZlGrpCn& c = m_selCnAr.theCn();
    if (c.kGetSymbCn() + c.kGetRefEntCn() + c.kGetCn(48) == 0) return 0;
    stripSelection(*this, region, [](CZlEnt* e) {
        const int t = e->ckType();
        return t == 27 || t == 28 || t == 29 || t == 48;
    });
    return 1;
}

// References stay: whether one can become a block member comes with the references.
int CZlEntGrp::_ckSelMaskBlock(CKDReg2D* region) {
    const CZlGrpCn& c = m_selCnAr.theCn();
    if (c.kGetParamCn() + c.kGetRefEntCn() + c.kGetSymbolizedCn() == 0) return 0;
    return stripSelection(*this, region, [](CZlEnt* e) { return isParamType(e->ckType()) || (e->ckIsSymbolized() && !isSymb(e)); })
               ? 1
               : 0;
}

int CZlEntGrp::_ckSelMaskOrderAble(CKDReg2D* region) {
    return stripSelection(*this, region, [](CZlEnt* e) { return isCLine(e) || !e->coIsOrderAble(); }) ? 1 : 0;
}

// ---------------------------------------------------------------- print extent

int CZlBase::ckGetSelReg2D_Print(CKDReg2D* out) {
    CZlEntGrp* grp = thisEntGrp();
    if (!out || !grp) return 0;
    out->kPreReg();
    const double a = zlgrp::printAngle(this);
    const tagDVT2D org = zlgrp::printOrigin(this);
    const double sn = std::sin(-a), cs = std::cos(-a);
    int any = 0;
    for (int k = 0; k < grp->ckGetSelCn(); ++k) {
        CZlEnt* e = grp->ckGetEntAt(grp->ckGetSelAt(k));
        if (!e || isCLine(e) || !CZlEnt::s_ckIsPrintAbleEnt(e->ckType())) continue;
        CKDReg2D r;
        const int type = e->ckType();
        const bool have = (type == 28 || type == 29 || type == kTypeBlock) ? zlgrp::printReg(e, org, sn, cs, r)
                                                                           : entReg(e, grp, r);
        if (!have) continue;
        out->kExpand(r);
        any = 1;
    }
    return any;
}
