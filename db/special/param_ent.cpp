/*
 * Keeps the polygons that decide which points a parameter influences, and gives the parametric
 * dimension entities their shared label, extent, transform and pick behaviour. The region table
 * owns its regions and forwards each transform to them. The entity applies a transform to the
 * points its subclass hands out through ckPts, then to the table, and ends with coInvalidate,
 * which drops the cached figure. Picking works on that figure, so an entity without one cannot be
 * picked. Drawing, extent and picking all take the label's text and font from the same two helpers
 * and so follow one size rule.
 */
#include "db/special/param_ent.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/sub_ent.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/polygon.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/select/pick_state.h"
#include "db/text/dim_env.h"

#include <cmath>

// ---------------------------------------------------------------- one region

int _CZlParamReg::_ckSetTbl(int n, const tagDVT2D* pts) {
    // A null pts is accepted only together with n 0, which makes an empty region.
    if (n < 0 || n > 0xFFFF || (n > 0 && !pts)) return 0;
    if (!ckInit(n)) return 0;
    for (int i = 0; i < n; ++i)
        m_block[size_t(i)] = pts[i];
    return 1;
}

std::unique_ptr<_CZlParamReg> _CZlParamReg::ckDup() const {
    auto r = std::unique_ptr<_CZlParamReg>(new (std::nothrow) _CZlParamReg());
    // An empty region passes here too: ckPts gives null for it, and _ckSetTbl takes null with a
    // count of 0.
    if (!r || !r->_ckSetTbl(m_cn, ckPts())) return nullptr;
    r->m_iKind = m_iKind;
    return r;
}

int _CZlParamReg::ckIsVtInside(const tagDVT2D& pt) const {
    // Tells only whether the point is inside; what a hit means for the kind is decided by the
    // table.
    if (m_cn <= 2) return 0;
    return _kIsVtInsidePolygon(m_cn, m_block.data(), &pt) ? 1 : 0;
}

void _CZlParamReg::ckMove(double dx, double dy) {
    if (m_cn) _kMoveVt2Ds(m_cn, m_block.data(), dx, dy);
}

void _CZlParamReg::ckScale(const tagDVT2D& base, double f) {
    if (m_cn) _kScaleVt2Ds(m_cn, m_block.data(), &base, f);
}

void _CZlParamReg::ckRotate(const tagDVT2D& base, double sin, double cos) {
    if (m_cn) _kRotateVt2Ds(m_cn, m_block.data(), &base, sin, cos);
}

void _CZlParamReg::ckMirror(double y) {
    if (m_cn) _kMirrorVt2Ds(m_cn, m_block.data(), y);
}

// ---------------------------------------------------------------- region table

CZlParamRegTbl::CZlParamRegTbl() = default;
CZlParamRegTbl::~CZlParamRegTbl() = default;

int CZlParamRegTbl::_ckAddTbl(int n, const tagDVT2D* pts, int kind) {
    if (ckGetCn() >= kMaxRegs) return 0;
    auto r = std::unique_ptr<_CZlParamReg>(new (std::nothrow) _CZlParamReg());
    if (!r || !r->_ckSetTbl(n, pts)) return 0;
    r->m_iKind = kind;
    // If the vector cannot grow, the table keeps its old content and r still owns the new region,
    // which is freed on return.
    try {
        m_regs.push_back(std::move(r));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CZlParamRegTbl::_ckSetTbl(int regs, const USHORT* counts, const tagDVT2D* pts) {
    // Emptying comes before the checks, so a rejected call also leaves the table empty.
    ckEmpty();
    if (regs <= 0) return 1;
    if (regs > kMaxRegs || !counts) return 0;
    // Index of the current region's first point in pts: with counts 5 and 4 the second region
    // starts at pts + 5. With a null pts only counts of 0 succeed.
    size_t at = 0;
    for (int i = 0; i < regs; ++i) {
        if (!_ckAddTbl(counts[i], pts ? pts + at : nullptr, 0)) {
            ckEmpty();
            return 0;
        }
        at += counts[i];
    }
    return 1;
}

int CZlParamRegTbl::_ckDup(CZlParamRegTbl& dest) const {
    // Without this test, emptying dest would destroy the regions about to be copied.
    if (&dest == this) return 1;
    dest.ckEmpty();
    for (const auto& r : m_regs) {
        auto c = r->ckDup();
        if (!c) {
            dest.ckEmpty();
            return 0;
        }
        dest.m_regs.push_back(std::move(c));
    }
    return 1;
}

int CZlParamRegTbl::_ckSetTVaneRegTbl(const CKDReg2D& reg) {
    // Walks round the corners and returns to the start: the extent (0,0)-(4,3) gives (0,0), (4,0),
    // (4,3), (0,3), (0,0).
    const tagDVT2D a = reg.vmin, b = reg.vmax;
    const tagDVT2D pts[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
    return _ckAddTbl(5, pts, 0);
}

void CZlParamRegTbl::ckEmpty() {
    // Swapping with a temporary also gives back the vector's own storage, which clear() would
    // keep. The cached figure stays.
    std::vector<std::unique_ptr<_CZlParamReg>>().swap(m_regs);
}

int CZlParamRegTbl::ckIsVtInside(const tagDVT2D& pt) const {
    int in = 0;
    for (const auto& r : m_regs) {
        if (!r->ckIsVtInside(pt)) continue;
        // An excluded region wins whatever its place in the table, so the loop cannot stop at the
        // first influence region. A point in region 0 (kind 0) and region 2 (kind 1) yields 0.
        if (r->m_iKind != 0) return 0;
        in = 1;
    }
    return in;
}

bool CZlParamRegTbl::ckIsWritten(int i, int revision) const {
    const _CZlParamReg* r = ckGetReg(i);
    // An index outside the table gives a null region and so false.
    return r && (revision >= 8 || r->m_iKind == 0);
}

int CZlParamRegTbl::ckGetcnTbl(int revision) const {
    int n = 0;
    // Uses the same test as ckGetcnVt, so the region count and the point count for a revision
    // describe the same regions.
    for (int i = 0; i < ckGetCn(); ++i)
        n += ckIsWritten(i, revision) ? 1 : 0;
    return n;
}

int CZlParamRegTbl::ckGetcnVt(int revision) const {
    int n = 0;
    for (int i = 0; i < ckGetCn(); ++i)
        if (ckIsWritten(i, revision)) n += m_regs[size_t(i)]->ckGetCn();
    return n;
}

void CZlParamRegTbl::ckMove(double dx, double dy) {
    for (auto& r : m_regs)
        r->ckMove(dx, dy);
}
void CZlParamRegTbl::ckScale(const tagDVT2D& base, double f) {
    for (auto& r : m_regs)
        r->ckScale(base, f);
}
void CZlParamRegTbl::ckRotate(const tagDVT2D& base, double sin, double cos) {
    for (auto& r : m_regs)
        r->ckRotate(base, sin, cos);
}
void CZlParamRegTbl::ckMirror(double y) {
    for (auto& r : m_regs)
        r->ckMirror(y);
}

// ---------------------------------------------------------------- the entity

CZlParamEnt::CZlParamEnt() = default;

CZlParamEnt::~CZlParamEnt() = default;

void CZlParamEnt::ckInitCZlParamEnt(CZlBase* base, USHORT kind) {
    // Defaults go first; the kind, number and name set below belong to the new entity alone.
    ckLoadDef(base, -1);
    if (kind != 0xFFFF) m_wKind = kind;
    // The number is one past the current count: a group with 2 parameters gives 3. Without a base
    // or a current group it is 1.
    m_nParam = (base && base->thisEntGrp() ? base->ckGetParamCn() : 0) + 1;
    m_strAttr.m_str.clear();
}

void CZlParamEnt::ckLoadDef(CZlBase* base, int) {
    // Attributes and font are reset, but the variable name and the label's reading direction are
    // left as they were.
    ckLoadDefAttr(base, 0);
    _CZlFont& f = m_strAttr.m_font;
    f.m_dHeight = 12.0;
    f.m_dWidth = 12.0;
    f.m_dLinePitch = 1.0;
    f.m_dCharPitch = 1.0;
    f.m_dSlant = 1.5707963267948966;
    f.m_iFont = 1;
    f.m_byOldFont = 1;
    f.m_byPlace = 4;
    f.m_byFlags = 0;
}

void CZlParamEnt::ckLoadDefAttr(CZlBase* base, USHORT) {
    m_wFlag = 0;
    m_dwID = 0;
    m_mcColor1 = MCOLOR{2};
    m_mcColor2 = MCOLOR{1};
    m_byLType = 1;
    m_byPen1 = 1;
    m_byPen2 = 2;
    m_wGroup = 0;
    // Without a base or its defaults, the values that would come from them keep what the entity
    // already holds.
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (def) m_byColorC = def->ckGetDefColorC();
    if (base) m_wLayer = WORD(base->ckGetCurLayer());
}

void CZlParamEnt::coInvalidate() {
    // The figure must not outlive a change of the points, since ckSelect measures distances
    // against it.
    m_regTbl.m_pFig.reset();
    CKObjZil::coInvalidate();
}

_CZlFont* CZlParamEnt::ckVGet_CZlFont(int which) {
    return which == 0 ? &m_strAttr.m_font : nullptr;
}

const QString* CZlParamEnt::cvGetStr() {
    return &m_strAttr.m_str;
}

int CZlParamEnt::ckGetParamStr(QString& out) const {
    // Number 3 with the name L gives "#3 L". The result can be empty only for number 0 with an
    // empty name.
    out = m_nParam != 0 ? QStringLiteral("#%1 ").arg(m_nParam) + m_strAttr.m_str : m_strAttr.m_str;
    return out.isEmpty() ? 0 : 1;
}

double CZlParamEnt::ckVGet_MrDist() {
    return 0.0;
}

// The length and radius directions come with the parameter execution.
int CZlParamEnt::ckGetParamDir(int, tagDVT2D*) {
    return 0;
}

void CZlParamEnt::_ckCalTextRefOffset(const tagDVT2D& a, const tagDVT2D& b, tagDVT2D* middle) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    // Points closer than 1e-6 have no usable direction, so the label then reads along positive x.
    double c = 1.0, s = 0.0;
    if (len >= 1e-6) {
        c = std::fabs(dx) / len;
        // A vertical pair reads upwards whichever end comes first; this is the case
        // _ckSetLabelOffsets treats separately.
        if (std::fabs(dx) < 1e-6) {
            s = std::fabs(dy) / len;
        } else {
            s = dy / len;
            // The cosine is already positive, so flipping the sine turns the whole direction round
            // and the label never reads leftwards. From (0,0) to (-3,4) the direction becomes
            // (0.6, -0.8) and the offsets (0.6, 0.8).
            if (b.x < a.x) s = -s;
        }
    }
    m_strAttr.m_font.m_vtDir = {c, s};
    // Reads m_vtDir, so it has to follow the assignment above.
    _ckSetLabelOffsets();
    if (middle) *middle = {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

const tagDVT2D* CZlParamEnt::_ckGetFilletRegVts(int* n) const {
    const _CZlParamReg* r = m_regTbl.ckGetReg(0);
    if (n) *n = r ? r->ckGetCn() : 0;
    return r ? r->ckPts() : nullptr;
}

void CZlParamEnt::_ckSetFilletRegVts(tagDVT2D* out5, const tagDVT2D& a, const tagDVT2D& b) {
    out5[0] = a;
    out5[1] = {b.x, a.y};
    out5[2] = b;
    out5[3] = {a.x, b.y};
    out5[4] = a;
}

CKObjZil* CZlParamEnt::_ckDupInto(CZlParamEnt* copy) {
    if (!copy) return nullptr;
    // Copies the common part; the points are reached only through each object's own ckPts and
    // follow below.
    _ckDupParam(copy);
    int n = 0, m = 0;
    const tagDVT2D* from = ckPts(&n);
    tagDVT2D* to = copy->ckPts(&m);
    // Stops at the smaller of the two counts, so neither point array is overrun.
    for (int i = 0; i < n && i < m; ++i)
        to[i] = from[i];
    return copy;
}

void CZlParamEnt::_ckSetLabelOffsets() {
    _CZlFont& f = m_strAttr.m_font;
    const double c = f.m_vtDir.x, s = f.m_vtDir.y;
    // The cosine is never negative after _ckCalTextRefOffset, so a value near 0 means a vertical
    // label.
    if (c < 1e-6) {
        f.m_dRefOffX = 0.0;
        f.m_dRefOffY = -std::fabs(s);
    } else {
        f.m_dRefOffX = c;
        f.m_dRefOffY = -s;
    }
}

void CZlParamEnt::_ckDupParam(CZlParamEnt* copy) {
    // Assigns only the attribute part of the entity; the members of this class are copied one by
    // one below.
    static_cast<_CZlEntAttr&>(*copy) = static_cast<const _CZlEntAttr&>(*this);
    copy->m_bySymb = m_bySymb;
    copy->m_byOpt = m_byOpt;
    copy->m_strAttr = m_strAttr;
    copy->m_nParam = m_nParam;
    copy->m_wKind = m_wKind;
    copy->m_reg = m_reg;
    // Copies regions only, so the copy does not share or inherit the cached figure.
    m_regTbl._ckDup(copy->m_regTbl);
    _ckDupPropParam(copy, OPT_PROP);
    copy->coInvalidate();
}

// ---- label ----

_CZlFont CZlParamEnt::_ckLabelFont(CKDC* dc, int* worldSizes) const {
    // Works on a copy: the sizes set here are for one surface and must not reach the stored font.
    _CZlFont f = m_strAttr.m_font;
    const int kind = dc ? dc->ckGetDCType() : 0;
    CZlBase* base = dc ? dc->thisDbBase() : nullptr;
    // On these kinds the drawing's text defaults replace the stored sizes. If no defaults are
    // available the stored sizes stay, but are still flagged as world sizes.
    if (kind == 1 || kind == 5) {
        CZlDef* def = base ? base->thisDef() : nullptr;
        if (def) {
            f.m_dHeight = def->ckGetDefText()->m_dVal[0];
            f.m_dWidth = def->ckGetDefText()->m_dVal[1];
        }
        *worldSizes = 1;
    } else {
        // Each step of the setting adds half the stored size: 0 gives factor 1, 1 gives 1.5 and 2
        // gives 2, so a height of 12 becomes 12, 18 or 24.
        const double k = _CKMVar::sm_nPrmCharSz * 0.5 + 1.0;
        f.m_dHeight *= k;
        f.m_dWidth *= k;
        *worldSizes = 0;
    }
    return f;
}

int CZlParamEnt::ckGetTextBoxParam(CKDC* dc, tagDVT2D* box4) {
    QString s;
    if (!dc || !box4 || !ckGetParamStr(s)) return 0;
    int world = 0;
    const _CZlFont f = _ckLabelFont(dc, &world);
    const tagDVT2D* at = ckVGetTextPosVt();
    return dc->kGetTextBox(at, int(s.size()) + 1, dimenv::chars(s), &f, box4, 0, world, 0);
}

int CZlParamEnt::ckDrawStr(CKDC* dc) {
    QString s;
    // Having no label is not a failure, so this also returns 1.
    if (!dc || !ckGetParamStr(s)) return 1;
    int world = 0;
    const _CZlFont f = _ckLabelFont(dc, &world);
    tagDVT2D box[4];
    dc->kDrawText(ckVGetTextPosVt(), nullptr, int(s.size()) + 1, dimenv::chars(s), &f, 0, world, 0, 0, box);
    return 1;
}

int CZlParamEnt::ckDraw(CKDC* dc) {
    if (!dc) return 1;
    const int kind = dc->ckGetDCType();
    if (kind == 2 || kind == 3) return 1;
    ckDrawFig(dc);
    ckDrawStr(dc);
    return 1;
}

double CZlParamEnt::s_ckTermSize(CKDC* dc, double plot, bool paper) {
    // A null surface counts as kind 0, so dc is dereferenced only in the branch where it exists.
    const int kind = dc ? dc->ckGetDCType() : 0;
    if (kind == 1 || kind == 5) {
        CZlBase* base = dc->thisDbBase();
        CZlDef* def = base ? base->thisDef() : nullptr;
        const double t = def ? def->ckGetDefDim()->m_dV3 : 3.0;
        // With a default of 3 and plot scale 2 this gives 3 on paper and 6 in the drawing.
        return paper ? t : t * plot;
    }
    const double dev = dc ? dc->kDCtoMM(15.0) : 15.0;
    // If the 15 device units measure 5, plot scale 2 gives 2.5 on paper and 5 in the drawing. A
    // scale of 0 or less counts as 1, which avoids dividing by zero.
    return paper ? dev / (plot > 0.0 ? plot : 1.0) : dev;
}

// ---- geometry ----

void CZlParamEnt::_ckRegOfPts(CKDReg2D* reg, int first, int last) {
    int n = 0;
    const tagDVT2D* p = ckPts(&n);
    reg->kPreReg();
    // last may exceed the number of points; first must not be negative.
    for (int i = first; i <= last && i < n; ++i)
        reg->kExpand(p[i]);
    // The label box depends on the surface, so the extent is measured on the one CKDC provides for
    // this purpose. Without a surface or a label the extent covers the points alone.
    CKDC* dc = CKDC::s_ckGetRegKDC();
    tagDVT2D box[4];
    if (dc && ckGetTextBoxParam(dc, box)) reg->kExpand(4, box);
}

void CZlParamEnt::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    CKDReg2D r;
    r.kPreReg();
    // A virtual call: a subclass can compute the extent here, while the base version only returns
    // the stored m_reg. The result is stored even when the caller passes no reg.
    ckGetReg2D(&r);
    m_reg = r;
    m_dwValid |= 1;
    if (reg) *reg = r;
}

int CZlParamEnt::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

int CZlParamEnt::ckGetFeatureVts(tagDVT2D* out) {
    int n = 0;
    const tagDVT2D* p = ckPts(&n);
    if (out)
        for (int i = 0; i < n; ++i)
            out[i] = p[i];
    // The count is returned even for a null out, so a caller can ask for the size first.
    return n;
}

int CZlParamEnt::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    int n = 0;
    const tagDVT2D* p = ckPts(&n);
    if (out)
        for (int i = 0; i < n; ++i)
            out[i] = p[i];
    if (count) *count = n;
    return 1;
}

void CZlParamEnt::ckMove(double dx, double dy) {
    int n = 0;
    tagDVT2D* p = ckPts(&n);
    _kMoveVt2Ds(n, p, dx, dy);
    // The regions must follow the entity's own points, or the parameter would influence points at
    // the old place.
    m_regTbl.ckMove(dx, dy);
    coInvalidate();
}

void CZlParamEnt::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    if (!base) return;
    int n = 0;
    tagDVT2D* p = ckPts(&n);
    // Only positions are scaled; the label font keeps its size.
    _kScaleVt2Ds(n, p, base, f);
    m_regTbl.ckScale(*base, f);
    coInvalidate();
}

void CZlParamEnt::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    if (!base) return;
    int n = 0;
    tagDVT2D* p = ckPts(&n);
    _kRotateVt2Ds(n, p, base, sin, cos);
    m_regTbl.ckRotate(*base, sin, cos);
    // The label's direction is held in the font and not in the points, so it has to be turned
    // separately.
    m_strAttr.m_font.ckRotateDimFont(sin, cos);
    coInvalidate();
}

void CZlParamEnt::_ckMirror(double y) {
    int n = 0;
    tagDVT2D* p = ckPts(&n);
    _kMirrorVt2Ds(n, p, y);
    m_regTbl.ckMirror(y);
    m_strAttr.m_font._ckMirror();
    coInvalidate();
}

// ---- picking ----

int CZlParamEnt::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    if (!pt) return 0;
    CZlSubGrp* fig = m_regTbl.m_pFig.get();
    if (!fig) return 0;
    tagDVT2D box[4];
    // The box is measured on the pick surface, so the label is hit at the size it has there.
    const bool label = ckGetTextBoxParam(_kGetSelectKDC(), box) != 0;
    double best = 1e300;
    int bestPart = -1;
    int p = 0;
    double d = 0.0;
    if (label && _kSelectBox(pt, box, &p, &d)) {
        best = d;
        bestPart = 0;
    }
    for (int i = 0; i < fig->ckGetCn(); ++i) {
        CZlSubEnt* piece = fig->ckGetObj(i);
        // The strict comparison leaves ties with the earlier candidate, the label first, and also
        // rejects a distance that is not a number. With the label at 0.2 and pieces 0 and 1 both
        // at 0.1, the result is part 1.
        if (!piece || !piece->ckSelect(pt, &p, &d) || !(d < best)) continue;
        best = d;
        bestPart = i + 1;
    }
    // The nearest candidate must still lie within the pick tolerance; on a miss part and dist stay
    // untouched.
    if (bestPart < 0 || best > CZlBase::sm_dTolrp2) return 0;
    if (part) *part = bestPart;
    if (dist) *dist = best;
    return 1;
}
