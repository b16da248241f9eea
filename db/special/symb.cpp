/*
 * Implements the symbol entity: a named insertion point with an outline, and the label helpers
 * that go with it. _CZlSymb changes point, angle and outline together, while CZlSymb wraps those
 * changes as entity operations and calls coInvalidate after them. ckCalReg2D refreshes the
 * outline's stored extent and validates the cache; ckGetReg2D then combines that extent with the
 * point and the label. Drawing and measuring take the label text from the same CZlRefEnt function,
 * so both follow the drawing's property switch.
 */
#include "db/special/symb.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/prop.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/distance.h"
#include "db/geom/point_transform.h"
#include "db/special/ref_ent.h"
#include "db/text/font.h"

#include <cmath>
#include <numbers>

// ---- symbol data ----

BYTE _CTvSymb::s_ckIndexToSymbMode(int index) {
    if (index == 2) return 5;
    if (index == 0) return 3;
    return 1;
}

// Undoes s_ckIndexToSymbMode for 0, 1 and 2; any other index, such as 7, comes back as 1.
int _CTvSymb::s_ckSymbModeToIndex(BYTE mode) {
    if (mode == 3) return 0;
    if (mode == 5) return 2;
    return 1;
}

// ---- symbol part ----

int _CZlSymb::_ckCopy_CZlSymb(_CZlSymb& target) const {
    if (&target == this) return 1;
    _ckCopy_CTvSymb(target);
    return m_border._ckCopy_CTvBorder(target.m_border);
}

void _CZlSymb::_ckMoveSymb(double dx, double dy) {
    _kMoveVt2Ds(1, &m_vtIns, dx, dy);
    m_border.theSubGrp().ckMove(dx, dy);
}

// Leaves m_dScale alone; CZlSymb::ckScale multiplies it.
void _CZlSymb::_ckScaleSymb(const tagDVT2D* base, double f) {
    _kScaleVt2D(&m_vtIns, base, f);
    m_border.theSubGrp().ckScale(base, f);
}

void _CZlSymb::_ckRotateSymb(const tagDVT2D* base, double sin, double cos) {
    _kRotateVt2Ds(1, &m_vtIns, base, sin, cos);
    m_border.theSubGrp().ckRotate(base, sin, cos);
    m_dAngle += std::atan2(sin, cos);
    // fmod rather than a loop: an angle read from a file may be huge.
    if (m_dAngle < 0.0) {
        m_dAngle = std::fmod(m_dAngle, 2.0 * std::numbers::pi);
        if (m_dAngle < 0.0) m_dAngle += 2.0 * std::numbers::pi;
    }
}

void _CZlSymb::_ckMirrorSymb(double y) {
    // Reflects about the horizontal line at y: with y = 10, a point at 3 goes to 17.
    m_vtIns.y = 2.0 * y - m_vtIns.y;
    m_dAngle += std::numbers::pi;
    if (m_dAngle > 2.0 * std::numbers::pi) m_dAngle -= 2.0 * std::numbers::pi;
    m_border.theSubGrp()._ckMirror(y);
}

int _CZlSymb::_ckGetInsVt(tagDVT2D* out, int* count) const {
    if (out) out[0] = m_vtIns;
    if (count) *count = 1;
    return 1;
}

// Points into the symbol itself: writing through it moves neither the outline nor marks the cache
// as stale.
tagDVT2D* _CZlSymb::_ckGetInsVtPtr(int* count) {
    if (count) *count = 1;
    return &m_vtIns;
}

// ---- labels ----

namespace zllabel {

int propSwitch(CZlBase* base) {
    return (base && base->ckGetCZlEnv()) ? base->ckGetCZlEnv()->kIsEnvSysPropDisp() : 0;
}

int labelReg(const QString& name, const CZlProp* props, const tagDVT2D& pt, CKDReg2D* out) {
    if (name.isEmpty()) return 0;
    CKDC* dc = CKDC::s_ckGetRegKDC();
    if (!dc) return 0;
    QString label;
    // The switch comes from the measuring surface's drawing, not from the entity's own.
    const int len = CZlRefEnt::s_ckGetLabelStrWithProp(name, props, label, propSwitch(dc->thisDbBase()));
    if (len <= 0) return 0;
    _CZlFont font;
    font.ckInitFontRef();
    tagDVT2D at = pt;
    // len + 1 counts the terminating null, as in drawLabel.
    return dc->kGetLabelReg2D(out, &at, len + 1, label, &font);
}

void drawLabel(CKDC* dc, const tagDVT2D& pt, const QString& label) {
    _CZlFont font;
    font.ckInitFontRef();
    tagDVT2D at = pt;
    dc->kDrawLabel(&at, int(label.size()) + 1, label, &font);
}

} // namespace zllabel

// ---- symbol entity ----

CZlSymb::CZlSymb() = default;
CZlSymb::~CZlSymb() = default;
int CZlSymb::ckType() {
    return 27;
}
UINT CZlSymb::coKind() {
    return 4;
}
const QString* CZlSymb::cvGetStr() {
    return &m_strName;
}
CZlSubGrp* CZlSymb::ckGetSubGrp() {
    return &m_border.theSubGrp();
}

CKObjZil* CZlSymb::ckDup(CZlEntGrp*) {
    auto* copy = new CZlSymb;
    static_cast<CZlEnt&>(*copy) = *this;
    _ckDupPropParam(copy, OPT_PROP);
    // A copy without the whole outline would be another symbol.
    if (!_ckCopy_CZlSymb(*copy)) {
        copy->ckDel();
        return nullptr;
    }
    return copy;
}

void CZlSymb::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    // Must precede ckGetReg2D, which reads the stored m_reg without recomputing it.
    if (m_border.hasPieces()) m_border.theSubGrp().ckCalReg2D(&m_border.m_reg);
    if (reg) ckGetReg2D(reg);
    _coValidate();
}

int CZlSymb::ckGetReg2D(CKDReg2D* reg) {
    if (!reg) return 1;
    *reg = CKDReg2D(m_vtIns);
    // An unselected symbol reports only its point and label, even when ckDraw shows the outline.
    if (ckIsSelected() && m_border.hasPieces()) reg->kExpand(m_border.m_reg);
    CKDReg2D label;
    if (_ckGetReg2DLable(&label)) reg->kExpand(label);
    return 1;
}

int CZlSymb::_ckGetLabelStr(QString& out, int withProps) const {
    return CZlRefEnt::s_ckGetLabelStrWithProp(m_strName, m_pProp.get(), out, withProps);
}

int CZlSymb::_ckGetReg2DLable(CKDReg2D* out) const {
    return zllabel::labelReg(m_strName, m_pProp.get(), m_vtIns, out);
}

int CZlSymb::ckGetFeatureVts(tagDVT2D* out) {
    return _ckGetInsVt(out, nullptr);
}

tagDVT2D* CZlSymb::ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) {
    if (kinds) *kinds = nullptr;
    if (m) *m = 0;
    return _ckGetInsVtPtr(n);
}

void CZlSymb::ckMove(double dx, double dy) {
    _ckMoveSymb(dx, dy);
    coInvalidate();
}

void CZlSymb::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    // Factors accumulate: scaling by 2 and then by 3 leaves 6 times the starting scale.
    m_dScale *= f;
    _ckScaleSymb(base, f);
    coInvalidate();
}

void CZlSymb::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    _ckRotateSymb(base, sin, cos);
    coInvalidate();
}

void CZlSymb::_ckMirror(double y) {
    _ckMirrorSymb(y);
    coInvalidate();
}

int CZlSymb::ckDraw(CKDC* dc) {
    CZlBase* base = dc->thisDbBase();
    const bool selected = ckIsSelected() != 0;
    // Without a drawing only a selected symbol is shown.
    const bool shown = selected || (base && base->ckGetCZlEnv()->kIsEnvSymbolShown());
    if (m_strName.isEmpty() || !shown || dc->IsPrinting()) return 1;
    COLORREF lock = 0;
    const bool haveLock =
        base && !IsMarkuped() && base->coGetLayerLockRGB(int(m_wLayer) - 1, lock, dc->coRgbMode());
    // A selected symbol sets no pen, so it is drawn with the one the caller chose.
    if (!selected) dc->_coSelectDrawPen(haveLock ? lock : CKUi::sm_rgbExs[1], 0, 0);
    m_border.theSubGrp().ckDraw(dc);
    if (!dc->ckIsDrawAsOp()) {
        QString label;
        const int len = _ckGetLabelStr(label, zllabel::propSwitch(base));
        if (len > 0) {
            if (!selected) dc->_coSelectDrawPen(haveLock ? lock : CKUi::sm_rgbFrg, 0, 0);
            zllabel::drawLabel(dc, m_vtIns, label);
        }
    }
    return 1;
}

void CZlSymb::ckLoadDefAttr(CZlBase* base, USHORT) {
    CZlDef* def = base ? base->thisDef() : nullptr;
    // Without defaults the attributes keep their present values.
    if (!def) return;
    m_wFlag = 0;
    m_dwID = 0;
    m_mcColor1 = MCOLOR();
    m_mcColor2 = MCOLOR();
    m_byColorC = def->ckGetDefColorC();
    m_byLType = 0;
    m_byPen1 = m_byPen2 = 0;
    m_wGroup = 0;
    m_wLayer = WORD(base->ckGetCurLayer());
}

void CZlSymb::ckLoadDef(CZlBase* base, int) {
    ckLoadDefAttr(base, 0xFFFF);
}

tagDVT2D* CZlSymb::ckGetKnotVt(int* count) {
    return _ckGetInsVtPtr(count);
}

int CZlSymb::ckChxKnotVt(int, tagDVT2D* pt, CZlEntGrp* grp) {
    // A shift within the 1e-6 tolerance counts as no move and leaves the symbol untouched.
    if (!pt || _kCheckEqual1Px1P(pt, &m_vtIns, 1e-6)) return 0;
    m_vtIns = *pt;
    // The label moves with the point, so the extent is refreshed at once.
    ckCalReg2D(nullptr, grp);
    return 1;
}

int CZlSymb::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    return _ckGetInsVt(out, count);
}
