/*
 * Implements what drawing entities have in common: copying, extent and grips, selection, attribute
 * comparison and the upkeep of two optional parts, the property record and the parameter-point
 * table. Many virtuals give a neutral answer (0 or null), and the shared methods call them, so
 * grips, end points and clone tests gain content once a class overrides the knot and clone
 * methods. The flag word carries selection, construction-line and pop-in state side by side, so
 * methods change single bits of it. Drawing helpers pass straight on to zldraw. _ckWriteSymbPre
 * and _ckWriteSymbPost must be called as a pair around a write.
 */
#include "db/core/entity.h"

#include "db/core/base.h"
#include "db/core/geo_stamp.h"
#include "db/core/pending.h"
#include "db/core/ppp_tbl.h"
#include "db/core/prop.h"
#include "db/draw/draw_attr.h"
#include "db/draw/draw_db.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"
#include "db/select/filter.h"

#include <vector>

CZlEnt::CZlEnt() = default;

CZlEnt::CZlEnt(const CZlEnt& o)
    : CKObjZil(o), _CZlEntAttr(o), m_bySymb(o.m_bySymb), m_byOpt(o.m_byOpt),
      m_pProp(o.m_pProp ? std::make_unique<CZlProp>(*o.m_pProp) : nullptr),
      m_pPppTbl(o.m_pPppTbl ? std::make_unique<CZlPppTbl>(*o.m_pPppTbl) : nullptr) {}

CZlEnt& CZlEnt::operator=(const CZlEnt& o) {
    if (this == &o) return *this;
    zlgeo::geoTouch(this);
    // Both parts are cloned into locals before any field is overwritten: if an allocation throws,
    // this entity still has its old attributes, property record and table. The moves further down
    // cannot fail.
    auto prop = o.m_pProp ? std::make_unique<CZlProp>(*o.m_pProp) : nullptr;
    auto tbl = o.m_pPppTbl ? std::make_unique<CZlPppTbl>(*o.m_pPppTbl) : nullptr;
    CKObjZil::operator=(o);
    _CZlEntAttr::operator=(o);
    m_bySymb = o.m_bySymb;
    m_byOpt = o.m_byOpt;
    m_pProp = std::move(prop);
    m_pPppTbl = std::move(tbl);
    return *this;
}

// Defaulted here rather than in the header, because the unique_ptr members need the complete
// CZlProp and CZlPppTbl to delete them, and the header only forward-declares both.
CZlEnt::~CZlEnt() = default;

// ckWriteZil and ckReadZil are defined with the entity records (db/file/records/ent_records.cpp),
// ckWrite and ckRead (the oldest layout) in db/file/records/v4_prim.cpp.

int CZlEnt::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 1; }

tagDVT2D* CZlEnt::ckGetTermVt() {
    // Starts at 0 because the base ckGetKnotVt returns null without writing the count; the test
    // for 2 then fails cleanly.
    int n = 0;
    tagDVT2D* pts = ckGetKnotVt(&n);
    return n == 2 ? pts : nullptr;
}

int CZlEnt::czGetCtrlVt(CKVt2DMNAr& out) {
    out.SetSize(0);
    CKDReg2D reg;
    reg.kPreReg();
    coGetReg2D(&reg, nullptr);
    tagDVT2D c;
    reg.kGetCenterVt(&c);
    // The last field is the grip number that czSetCtrlVt takes back as index: 0 for the centre,
    // knot i as i + 1. An entity with two movable knots therefore yields three grips, numbered 0,
    // 1 and 2.
    out.Add({c.x, c.y, 2, 0});
    int n = 0;
    const tagDVT2D* knots = ckGetMovKnots(&n);
    for (int i = 0; knots && i < n; ++i) out.Add({knots[i].x, knots[i].y, 1, i + 1});
    return out.GetSize();
}

int CZlEnt::czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD) {
    if (index == 0) {
        CKDReg2D reg;
        reg.kPreReg();
        coGetReg2D(&reg, &grp);
        tagDVT2D c;
        reg.kGetCenterVt(&c);
        // Moves by the difference, not to the point: with the centre at (10, 5) and pt at (13, 4)
        // the entity shifts by (3, -1).
        ckMove(pt.x - c.x, pt.y - c.y);
        coInvalidate();
        return 1;
    }
    int n = 0;
    // Called only for the count. Without movable knots n stays 0, so any index other than 0 is
    // refused.
    ckGetMovKnots(&n);
    if (index < 1 || index > n) return 0;
    ckChxKnotVt(index - 1, &pt, &grp);
    return 1;
}

// czDraw, the attribute operations (ckDrawAttr, ckDrawSelAttr, ckDrawAttrA), ckDrawExPnts,
// ckDrawParamPnts and ckDrawEntEx are defined with the drawing attributes (db/draw/draw_attr.cpp).

int CZlEnt::coIsSelPossible() {
    if (ckIsCLine()) return 1;
    CZlBase* base = CZlBase::sm_pcBase;
    if (!base) return 1;
    const _CTvFilter* filter = base->thisFilter();
    // A database without a filter makes the entity unselectable, whereas having no current
    // database at all leaves it selectable.
    return filter ? filter->coIsVisCP(m_mcColor1, m_byPen1) : 0;
}

UINT CZlEnt::coKind() { return 4; }
int CZlEnt::coIsOrderAble() { return 1; }

UINT CZlEnt::coGetEntReg2D(CKDReg2D* reg, CKDReg2D* clineReg, CZlEntGrp* grp) {
    if (ckIsCLine()) return coGetReg2D(clineReg, grp) ? 2 : 0;
    return coGetReg2D(reg, grp) ? 1 : 0;
}

int CZlEnt::cvIsAnnScalable() { return 0; }
void CZlEnt::cvAnnScale(CZlEntGrp*, double) {}
void CZlEnt::cvDrawTrans(CKDC& dc) { ckDraw(&dc); }

CZlEnt* CZlEnt::ckDupZlEnt(CZlEntGrp* grp) {
    CZlEnt* copy = dynamic_cast<CZlEnt*>(ckDup(grp));
    if (!copy) return nullptr;
    copy->m_pPppTbl = m_pPppTbl ? m_pPppTbl->ckDup() : nullptr;
    // Keeps the optional-parts byte in step with the missing table. The bit is only cleared here;
    // when a table was copied, the byte stays as ckDup left it.
    if (!copy->m_pPppTbl) copy->m_byOpt &= BYTE(~OPT_PPP);
    return copy;
}

int CZlEnt::coGetColors(MCOLOR* out) {
    if (out) *out = m_mcColor1;
    return 1;
}

_CZlFont* CZlEnt::ckVGet_CZlFont(int) { return nullptr; }
const QString* CZlEnt::cvGetStr() { return nullptr; }
int CZlEnt::ckVGetClipTextBox(CKDC*, tagDVT2D*) { return 0; }
void CZlEnt::ckUpdateEnt(CKDReg2D* reg, CZlEntGrp* grp) { ckCalReg2D(reg, grp); }
int CZlEnt::ckIsCloneZlEnt(CZlEnt*, UINT) { return 0; }
int CZlEnt::ckIsDimEnt() { return 0; }
CZlSubEnt* CZlEnt::ckGetSubEnt(_CZlSegk&) { return nullptr; }
CZlSubEnt* CZlEnt::coGetAuxSubEnt(const tagDVT2D*) { return nullptr; }
CZlEnt* CZlEnt::ckGetSegEnt(_CZlSegk&, BYTE) { return nullptr; }
CZlSubGrp* CZlEnt::ckGetSubGrp() { return nullptr; }
void CZlEnt::ckLoadDefAttr(CZlBase* base, USHORT mode) { _CZlEntAttr::ckLoadDefAttr(base, mode); }
void CZlEnt::ckSaveDefAttr(CZlBase* base) { _CZlEntAttr::ckSaveDefAttr(base); }

void CZlEnt::ckLoadDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
}

void CZlEnt::ckSaveDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckSaveDefAttr(base);
}

// Overwrites the whole word, so a caller changing one flag must start from ckGetAttr. Setting
// SELECTED this way also bypasses the SELMASK test of _ckSelOn.
void CZlEnt::ckSetAttr(USHORT flags) { m_wFlag = flags; }
UINT CZlEnt::ckGetAttr() { return m_wFlag; }
void CZlEnt::ckSetID(UINT id) { m_dwID = id; }
UINT CZlEnt::ckGetID() { return m_dwID; }
int CZlEnt::ckSelectCross(const tagDVT2D*) { return 0; }
int CZlEnt::ckIsSelected() { return (m_wFlag & SELECTED) ? 1 : 0; }
int CZlEnt::ckIsCLine() { return (m_wFlag & CLINE) ? 1 : 0; }
int CZlEnt::ckIsClipText() { return 0; }

int CZlEnt::ckSelOn() {
    if (ckIsSelected()) return 0;
    _ckSelOn();
    return 1;
}

int CZlEnt::ckSelOff() {
    if (!ckIsSelected()) return 0;
    _ckSelOff();
    return 1;
}

void CZlEnt::_ckSelOn() {
    // A masked entity stays unselected, so the 1 from ckSelOn says that it was not selected
    // before, not that the flag is now set.
    if (!(m_wFlag & SELMASK)) m_wFlag |= SELECTED;
}

void CZlEnt::_ckSelOff() { m_wFlag &= WORD(~SELECTED); }
// The count is left unwritten here and in the next two methods, so callers must initialise it to
// 0.
tagDVT2D* CZlEnt::ckGetKnotVt(int*) { return nullptr; }
tagDVT2D* CZlEnt::ckGetMovKnots(int*) { return nullptr; }
tagDVT2D* CZlEnt::_ckGetAnyVt(BYTE*) { return nullptr; }
int CZlEnt::ckCalGetSegPtrkAr(CZlPtrkGrp&, _CkENT&, int, tagDVT2D*) { return 0; }
int CZlEnt::ckChxKnotVt(int, tagDVT2D*, CZlEntGrp*) { return 0; }

// Printing and its pen set-up are in ent_grp_print.cpp.

int CZlEnt::ckGetDrawExVts(tagDVT2D*, int*, BYTE) { return 1; }

int CZlEnt::ckGetParamPnts(int n, CZlPppTbl& out) { return m_pPppTbl ? m_pPppTbl->ckGetParamPnts(n, out) : 0; }

// ckGetParamPntsReg2D and ckDrawParamPnts are with the parameter-point walks (ppp_pnts.cpp).

// Picking and moving parameter points come with the parametric entities; they fail until then.
// ckSelParamPnts is with the parameter-point picks (db/select/param_pick.cpp).
// ckExecuteParam is with the parameter execution (db/special/param_exe_ent.cpp).

// ckSelSegEntParamPnts is with the symbol outline (db/select/param_pick_symb.cpp).

int CZlEnt::ckIsGtEnt() { return 0; }
int CZlEnt::ckIsToArcAble() { return 0; }
int CZlEnt::ckIsShapeClip() { return 0; }
int CZlEnt::ckGetShapeClipArea(CKDC*, tagDVT2D*, int) { return 0; }
int CZlEnt::ckGetShapeCrossVt(double, tagDVT2D*, tagDVT2D*, tagDVT2D*) { return 0; }

bool CZlEnt::ckIsClone(CZlEnt* other, UINT which) {
    // The cheap tests run first and guard the virtual call: ckIsCloneZlEnt sees only a non-null
    // entity of the same type and identifier. Since its base version returns 0, a class without an
    // override has no clones.
    return other && ckType() == other->ckType() && ckGetID() == other->ckGetID() && ckIsCloneZlEnt(other, which);
}

bool CZlEnt::_ckIsAttrMergeAble(CZlEnt* o) {
    constexpr WORD mask = CLINE | MARKUP | POPIN;
    if ((m_wFlag & mask) != (o->m_wFlag & mask)) return false;
    // Construction lines are compared by their own colour field and group alone; pen, line type
    // and layer do not count for them.
    if (m_wFlag & CLINE) return m_byColorC == o->m_byColorC && m_wGroup == o->m_wGroup;
    return m_mcColor1 == o->m_mcColor1 && m_byLType == o->m_byLType && m_byPen1 == o->m_byPen1 &&
           m_wGroup == o->m_wGroup && m_wLayer == o->m_wLayer;
}

// The copy's previous parts are replaced in either case. With which = 1 and a property record
// present, the copy gets the record but loses its table, and an m_byOpt of 0x07 becomes 0x05: bits
// above the two part bits survive.
void CZlEnt::_ckDupPropParam(CZlEnt* copy, BYTE which) {
    copy->m_pProp = ((which & OPT_PROP) && m_pProp) ? m_pProp->ckDup() : nullptr;
    if (!copy->m_pProp) copy->m_byOpt &= BYTE(~OPT_PROP);
    copy->m_pPppTbl = ((which & OPT_PPP) && m_pPppTbl) ? m_pPppTbl->ckDup() : nullptr;
    if (!copy->m_pPppTbl) copy->m_byOpt &= BYTE(~OPT_PPP);
}

int CZlEnt::ckGetPropCn() const { return m_pProp ? m_pProp->ckGetCn() : 0; }

void CZlEnt::ckEmptyProp() {
    m_pProp.reset();
    m_byOpt = BYTE(m_byOpt & ~OPT_PROP);
}

void CZlEnt::ckIncParamPnts(const CZlPppTbl& tbl) {
    const int n = tbl.ckGetCn();
    if (n == 0) return;
    if (!m_pPppTbl) {
        m_pPppTbl = std::make_unique<CZlPppTbl>(tbl);
        return;
    }
    // Appending a table to itself would read items from storage that is being grown, so a
    // temporary copy is the source. The copy has another address, so the recursion goes one level
    // deep.
    if (m_pPppTbl.get() == &tbl) {
        const CZlPppTbl copy(tbl);
        ckIncParamPnts(copy);
        return;
    }
    USHORT old = 0;
    if (!m_pPppTbl->ckMemInc(n, &old)) return;
    // old is the index of the first added slot: three items plus two new ones fill indexes 3 and
    // 4.
    for (int i = 0; i < n; ++i) *m_pPppTbl->ckGetItemI(old + i) = *tbl.ckGetItemI(i);
}

void CZlEnt::ckRemoveParamPnts(int id) {
    if (!m_pPppTbl) return;
    if (id == -1) {
        _ckRemoveParamPnts();
        return;
    }
    // Runs backwards so that a deletion does not shift items still to be visited. For ids 7, 9, 7
    // and id 7, indexes 2 and 0 go and 9 remains.
    for (int i = m_pPppTbl->ckGetCn() - 1; i >= 0; --i)
        if (m_pPppTbl->ckGetItemI(i)->m_dwParamID == DWORD(id)) m_pPppTbl->ckDel(i);
    if (m_pPppTbl->ckGetCn() == 0) _ckRemoveParamPnts();
}

void CZlEnt::_ckRemoveParamPnts() { m_pPppTbl.reset(); }

void CZlEnt::_ckWriteSymbPre(BYTE& symb, USHORT& flags) {
    symb = m_bySymb;
    flags = m_wFlag;
    m_bySymb = 0;
    m_wFlag &= WORD(~CLINE);
}

// Restores the complete flag word saved by _ckWriteSymbPre, so flag changes made in between are
// lost.
void CZlEnt::_ckWriteSymbPost(BYTE symb, USHORT flags) {
    m_bySymb = symb;
    m_wFlag = flags;
}

int CZlEnt::_ckPopinReverse() {
    m_wFlag ^= POPIN;
    return (m_wFlag & POPIN) ? 1 : 0;
}

void CZlEnt::s_ckEmptyPtrAr(std::vector<CZlEnt*>& ar) {
    for (CZlEnt*& e : ar) {
        // The same entity must not occupy two slots: the second would still point at the destroyed
        // object. Clearing each slot makes a repeated call harmless.
        if (e) e->ckDel();
        e = nullptr;
    }
}

bool CZlEnt::s_ckIsPrintAbleEnt(int type) {
    return !(type == 2 || type == 27 || type == 44 || type == 45 || type == 70);
}

bool CZlEnt::s_ckIsTangentable(int type) { return type == 1 || (type >= 3 && type <= 6); }

// ---------------------------------------------------------------- drawing helpers (zldraw)

int CZlEnt::ckDrawAs(CKDC* dc, int mode) {
    return zldraw::ckDrawAs(this, dc, mode);
}

int CZlEnt::ckSetPenColorLType(CKDC* dc, CZlBase* base, int pen, const MCOLOR& colour, int ltype) {
    return zldraw::ckSetPenColorLType(this, dc, base, pen, colour, ltype);
}

void CZlEnt::ckDrawReg(CKDC* dc) {
    zldraw::ckDrawReg(this, dc);
}

void CZlEnt::_ckDrawPaFeatureVts(CKDC* dc) {
    zldraw::_ckDrawPaFeatureVts(this, dc);
}

int CZlEnt::ckDrawOpZlEntWithFont(CKDC* dc, int rop, CPen* pen) {
    return zldraw::ckDrawOpZlEntWithFont(this, dc, rop, pen);
}
