#include "db/core/hole.h"
#include "db/select/pick_state.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/prim_frame.h"
#include "db/draw/kdc.h"
#include "db/geom/reg2d.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Half length of the centre lines in radii when the extension is not positive.
constexpr double kDefCrossRatio = 1.1;
// Line type of the centre lines (inner strokes) and of their outer strokes.
constexpr BYTE kCrossLType = 4;
constexpr BYTE kOuterLType = 1;

tagDVT2D g_holePaBuf[5];

// The angle brought to non-negative by whole turns (the loop's result without looping on
// huge values); angles past 2 pi are kept.
double nonNegative(double a) {
    if (a < 0.0) {
        if (a < -kTwoPi) a = std::fmod(a, kTwoPi);
        if (a < 0.0) a += kTwoPi;
    }
    return a;
}

} // namespace

CZlHole::CZlHole() = default;
CZlHole::CZlHole(const CZlHole& o) = default;
CZlHole& CZlHole::operator=(const CZlHole& o) = default;
CZlHole::~CZlHole() = default;

int CZlHole::ckType() {
    return 7;
}
CKObjZil* CZlHole::ckDup(CZlEntGrp*) {
    return zlDupPrimEnt(*this);
}

void CZlHole::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    if (reg) ckGetReg2D(reg);
    _coValidate();
}

int CZlHole::ckGetReg2D(CKDReg2D* reg) {
    const double l = ckGetCrossLen();
    if (reg) *reg = CKDReg2D(vc.x - l, vc.y - l, vc.x + l, vc.y + l);
    return 1;
}

double CZlHole::ckGetCrossLen() const {
    return m_dExtLen > 0.0 ? r + m_dExtLen : kDefCrossRatio * r;
}

void CZlHole::ckGetCrossVts(double len, tagDVT2D* out) const {
    const tagDVT2D u{std::cos(m_dAngle), std::sin(m_dAngle)};
    const tagDVT2D v{-u.y, u.x};
    out[0] = {vc.x + len * u.x, vc.y + len * u.y};
    out[1] = {vc.x - len * u.x, vc.y - len * u.y};
    out[2] = {vc.x + len * v.x, vc.y + len * v.y};
    out[3] = {vc.x - len * v.x, vc.y - len * v.y};
}

int CZlHole::ckGetFeatureVts(tagDVT2D* out) {
    if (out) {
        out[0] = vc;
        ckGetCrossVts(r, out + 1);
    }
    return 5;
}

int CZlHole::czGetAlignXVts(tagDVT2D* out) {
    if (out) *out = vc;
    return 1;
}

int CZlHole::czGetAlignYVts(tagDVT2D* out) {
    return czGetAlignXVts(out);
}

tagDVT2D* CZlHole::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    ckGetFeatureVts(g_holePaBuf);
    if (n) *n = 5;
    if (kinds) *kinds = nullptr;
    if (flag) *flag = 0;
    return g_holePaBuf;
}

void CZlHole::ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) {
    CZlCirc::ckScale(base, f, grp);
    if (m_dExtLen > 0.0) m_dExtLen *= f;
}

void CZlHole::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    CZlCirc::ckRotate(base, sin, cos, grp);
    m_dAngle = nonNegative(m_dAngle + std::atan2(sin, cos));
}

void CZlHole::_ckMirror(double y) {
    CZlCirc::_ckMirror(y);
    m_dAngle = nonNegative(std::numbers::pi - m_dAngle);
}

int CZlHole::ckIsDrawAttr1(CKDC* dc) {
    return (ckIsCLine() || dc->coIsVisCPL(m_mcColor1, m_byPen1, m_byLType)) ? 1 : 0;
}

int CZlHole::ckIsDrawAttr2(CKDC* dc) {
    return dc->coIsVisCPL(m_mcColor2, m_byPen2, kCrossLType) ? 1 : 0;
}

// The export twins of the strokes go through the drawing surface's export hooks, which
// receive nothing until an export target can be attached to the surface.
int CZlHole::ckDraw(CKDC* dc) {
    if (!dc) return 0;
    if (ckIsDrawAttr1(dc)) dc->ckDrawCircle(vc, r);
    if (ckIsDrawAttr2(dc)) {
        tagDVT2D inner[4];
        tagDVT2D outer[4];
        ckGetCrossVts(r, inner);
        ckGetCrossVts(ckGetCrossLen(), outer);
        const BYTE ltype = m_byLType;
        m_byLType = kCrossLType;
        if (ckDrawAttrA(dc, dc->thisDbBase(), 2)) {
            for (const tagDVT2D& p : inner)
                dc->ckDrawLine(vc, p, 1);
            // The outer strokes are solid: the second attribute set again with line type 1.
            m_byLType = kOuterLType;
            if (ckDrawAttrA(dc, dc->thisDbBase(), 2))
                for (int i = 0; i < 4; ++i)
                    dc->ckDrawLine(inner[i], outer[i], 0);
        }
        m_byLType = ltype;
    }
    return 1;
}

UINT CZlHole::coKind() {
    return 4;
}

int CZlHole::coGetColors(MCOLOR* out) {
    if (out) {
        out[0] = m_mcColor1;
        out[1] = m_mcColor2;
    }
    return 2;
}

void CZlHole::ckLoadDefAttr(CZlBase* base, USHORT mode) {
    _CZlEntAttr::ckLoadDefAttr(base, mode);
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return;
    const ZlDefHole* h = def->ckGetDefHole();
    m_byPen2 = h->m_byKind;
    m_mcColor2 = h->m_mcColor;
    m_dExtLen = h->m_dV;
}

void CZlHole::ckSaveDefAttr(CZlBase* base) {
    _CZlEntAttr::ckSaveDefAttr(base);
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return;
    ZlDefHole* h = def->ckGetDefHole();
    h->m_byKind = m_byPen2;
    h->m_mcColor = m_mcColor2;
    h->m_dV = m_dExtLen;
}

void CZlHole::ckLoadDef(CZlBase* base, int) {
    ckLoadDefAttr(base, 0xFFFF);
}

void CZlHole::ckSaveDef(CZlBase* base, int) {
    ckSaveDefAttr(base);
}

int CZlHole::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    ckGetFeatureVts(out);
    if (count) *count = 5;
    return 1;
}

// ---------------------------------------------------------------- hit tests

// The circle first, then the two centre lines across the whole cross.
int CZlHole::ckSelect(const tagDVT2D* pt, int*, double* dist) {
    if (!coIsSelPossible()) return 0;
    const double t = _kGetSelectTolr();
    const double len = ckGetCrossLen();
    const double reach = len + t;
    if (kDistance2Dp2(pt, &vc) > reach * reach) return 0;
    if (ckIsSelCirc(pt, nullptr, dist)) return 1;
    tagDVT2D cross[4];
    ckGetCrossVts(len, cross);
    for (int i = 0; i < 2; ++i) {
        _CZlLine ln;
        ln.vt[0] = cross[2 * i];
        ln.vt[1] = cross[2 * i + 1];
        if (_kSelectTolrHit<_CZlLine>(ln, pt, dist)) return 1;
    }
    return 0;
}

BOOL CZlHole::ckIsSelCirc(const tagDVT2D* pt, int* part, double* dist) {
    if (!_kSelectTolrHit<_CZlCirc>(*this, pt, dist)) return FALSE;
    if (part) *part = 0;
    return TRUE;
}

int CZlHole::ckSelectCross(const tagDVT2D* line) {
    if (!coIsSelPossible()) return 0;
    if (_CZlCirc::_ckSelectCross(line, 1) > 0) return 1;
    tagDVT2D cross[4];
    ckGetCrossVts(ckGetCrossLen(), cross);
    tagDVT2D x;
    for (int i = 0; i < 2; ++i)
        if (_kGetCrossVtP2LnLn(&x, line, &cross[2 * i], 1)) return 1;
    return 0;
}
