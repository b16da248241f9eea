// The execution context of a parameter: filling it from the parametric entities, the point
// transforms and the fillet preparation.

#include "db/special/param_exe.h"

#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/num_util.h"
#include "db/core/ppp_tbl.h"
#include "db/geom/projection.h"
#include "db/geom/tangent_circ.h"
#include "db/geom/vec_angle.h"
#include "db/special/param_a.h"
#include "db/special/param_order.h"
#include "db/special/paraml.h"
#include "db/special/paramr.h"

#include <cmath>

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// cs and sn are the cosine and sine of the turn, and a positive sn turns counterclockwise. (3,1)
// about (1,1) with cs 0 and sn 1 gives (1,3).
tagDVT2D rotAbout(const tagDVT2D& p, const tagDVT2D& c, double cs, double sn) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}

// Compares each axis on its own, so the tolerance is a square and not a circle.
bool nearPt(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

} // namespace

double zlparam::fixCalcError(double v) {
    return kiFixCalcError(v, 0);
}

CZlBase* _CKParamExeInfo::thisDbBase() const {
    return m_pGrp ? m_pGrp->thisDbBase() : nullptr;
}

void _CKParamExeInfo::_ckSetEnt(CZlEntGrp* grp, CZlParamEnt* ent, int index) {
    *this = _CKParamExeInfo();
    m_pGrp = grp;
    m_pEnt = ent;
    m_iEnt = index;
    // The context has been reset above, so nothing of a previous parameter remains; without an
    // entity only the group and index are set.
    if (!ent) return;
    m_iID = int32_t(ent->ckGetID());
    m_iType = ent->ckType();
    m_wKind = ent->m_wKind;
}

// ---------------------------------------------------------------- filling

int CZlParamEnt::ckGetParamExeInfo(CZlEntGrp* grp, const _CKParamExe& rec, _CKParamExeInfo& info, int) {
    // Each filler must begin with _ckSetEnt, because it resets the whole context and would wipe
    // values set earlier.
    info._ckSetEnt(grp, this, rec.m_iEnt);
    info.m_dNewVal = rec.m_dNewVal;
    return 1;
}

void CZlParamEnt::_coExePostChx(_CKParamExeInfo&, CZlEnt*) {}

int CZlParaml::ckGetParamExeInfo(CZlEntGrp* grp, const _CKParamExe& rec, _CKParamExeInfo& info, int mul) {
    info._ckSetEnt(grp, this, rec.m_iEnt);
    info.m_dCurVal = ckVGet_MrDist();
    info.m_dNewVal = rec.m_dNewVal;
    info.m_base = m_vt[0];
    _kGet2dDirOf2P(&m_vt[4], &m_vt[3], &info.m_dir);
    const double d = zlparam::fixCalcError(info.m_dNewVal - info.m_dCurVal);
    // A change below 1e-6 is marked as having no effect, though the move is still filled in.
    info.m_iValid = std::fabs(d) >= 1e-6 ? 1 : 0;
    const tagDVT2D& u = info.m_dir;
    switch (m_wKind) {
    case 0:
        info.m_move = {d * u.x, d * u.y};
        break;
    // Centred lengths take half the change, because ckGetDesVT pushes the points on either side of
    // the base apart by m_move each. From 10 to 14 along (1,0) the move is (2,0), against (4,0)
    // for kind 0.
    case 1:
    case 3:
        info.m_move = {d / 2.0 * u.x, d / 2.0 * u.y};
        break;
    default: {
        // Taken from a dimension: the change runs towards positive x.
        info.m_move = {d * std::fabs(u.x), d * u.y};
        // When the direction points left or straight down, y is negated along with x, so the whole
        // vector turns round. With d 10, (-0.6, 0.8) gives the move (6, -8), and (0, -1) gives (0,
        // 10).
        if (std::fabs(u.y) > 1e-6 && (u.x < 0.0 || (u.x < 1e-6 && u.y < 0.0))) info.m_move.y = -d * u.y;
        break;
    }
    }
    // Only the move is scaled; the values and the valid flag stay those of the record.
    if (mul != 1) info.m_move = {info.m_move.x * mul, info.m_move.y * mul};
    return 1;
}

int CZlParamr::ckGetParamExeInfo(CZlEntGrp* grp, const _CKParamExe& rec, _CKParamExeInfo& info, int) {
    info._ckSetEnt(grp, this, rec.m_iEnt);
    // The current radius comes from the record, whereas lengths and angles measure it on the
    // entity.
    info.m_dCurVal = rec.m_dCurVal;
    info.m_dNewVal = rec.m_dNewVal;
    info.m_base = m_vt[0];
    // A current radius of 0 has no finite ratio: such a parameter is not run.
    if (!(std::fabs(info.m_dCurVal) >= 1e-6) || !std::isfinite(info.m_dNewVal)) {
        info.m_iValid = 0;
        return 1;
    }
    // From 10 to 15 the ratio is 1.5 and m_dRatio1 is 0.5.
    info.m_dRatio = info.m_dNewVal / info.m_dCurVal;
    info.m_dRatio1 = zlparam::fixCalcError(info.m_dRatio - 1.0);
    // Kind 5 may shrink to radius 0; the other kinds need at least 1e-6.
    info.m_iValid = (m_wKind == 5 ? info.m_dNewVal >= 0.0 : info.m_dNewVal >= 1e-6) ? 1 : 0;
    return 1;
}

int CZlParamA::ckGetParamExeInfo(CZlEntGrp* grp, const _CKParamExe& rec, _CKParamExeInfo& info, int) {
    info._ckSetEnt(grp, this, rec.m_iEnt);
    info.m_dCurVal = ckVGet_MrDist();
    info.m_dNewVal = rec.m_dNewVal;
    info.m_base = m_vt[0];
    ckGetParamDir(0, &info.m_dir);
    // Values are in degrees and the turn is in radians.
    double a = zlparam::fixCalcError((info.m_dNewVal - info.m_dCurVal) * kDegToRad);
    info.m_iValid = std::fabs(a) >= 1e-6 ? 1 : 0;
    // Halved after the validity test, which therefore looks at the full change. From 30 to 50
    // degrees these kinds turn by 10 degrees.
    if (m_wKind == 12 || m_wKind == 14) a /= 2.0;
    // For angles m_move is no offset but the cosine and sine of the turn, as coGetRotParam
    // expects.
    info.m_move = {std::cos(a), std::sin(a)};
    return 1;
}

// ---------------------------------------------------------------- transforms

int _CKParamExeInfo::ckGetDesVT(const tagDVT2D& pt, tagDVT2D* out) const {
    // pt and out may be the same point, as in the _coExePostChx methods: each result is complete
    // before it is stored.
    switch (m_wKind) {
    case kLenCent:
    case kLenDimC: {
        // Signed distance from the base along m_dir, which tells the side of the point. With base
        // (0,0), direction (1,0) and move (2,0), (5,1) goes to (7,1) and (-5,1) to (-7,1), while
        // (0,3) stays.
        const double s = (pt.x - m_base.x) * m_dir.x + (pt.y - m_base.y) * m_dir.y;
        if (s < -1e-6)
            *out = {pt.x - m_move.x, pt.y - m_move.y};
        else if (s > 1e-6)
            *out = {pt.x + m_move.x, pt.y + m_move.y};
        else
            *out = pt;
        return 1;
    }
    case kLen:
    case kLenDim:
        *out = {pt.x + m_move.x, pt.y + m_move.y};
        return 1;
    // Scales about the centre: with base (0,0) and ratio 1.5, (10,0) goes to (15,0).
    case kRadius:
        *out = {m_base.x + (pt.x - m_base.x) * m_dRatio, m_base.y + (pt.y - m_base.y) * m_dRatio};
        return 1;
    case kFillet:
        ckGetDesRefVT_Fillet(pt, out);
        return 1;
    case kAng2:
    case kAng2Dim:
    case kAng1:
    case kAng1Dim:
    case kAngC:
    case kAngCDim: {
        // When coGetRotParam finds no turn, the result is 0 and *out is not written, so a point
        // transformed in place keeps its position.
        tagDVT2D c, cs;
        if (!coGetRotParam(pt, &c, &cs)) return 0;
        *out = rotAbout(pt, c, cs.x, cs.y);
        return 1;
    }
    default:
        return 0;
    }
}

int _CKParamExeInfo::ckGetDesREAL(double v, double* out) const {
    // Plain values scale only when a radius changes; the kinds listed below pass them through, and
    // any other kind returns 0 without writing *out.
    if (m_wKind == kRadius || m_wKind == kFillet) {
        *out = v * m_dRatio;
        return 1;
    }
    if (m_wKind <= 3 || (m_wKind >= 8 && m_wKind <= 12) || m_wKind == 14) {
        *out = v;
        return 1;
    }
    return 0;
}

void _CKParamExeInfo::ckGetDesRefVT_Paramr(const tagDVT2D& pt, const tagDVT2D& ref, tagDVT2D* out) const {
    // Shifts pt by what scaling would do to ref, so whatever hangs on ref moves along without
    // being stretched. With base (0,0), ratio 1.5 and ref (10,0), the point (12,3) goes to (17,3).
    const double k = m_dRatio - 1.0;
    *out = {pt.x + (ref.x - m_base.x) * k, pt.y + (ref.y - m_base.y) * k};
}

int _CKParamExeInfo::_ckDetectFilletZone(const tagDVT2D& pt) const {
    // The first tangent point takes precedence if both lie within the tolerance.
    if (nearPt(pt, m_tan1, 1e-6)) return 1;
    if (nearPt(pt, m_tan2, 1e-6)) return 2;
    return 0;
}

void _CKParamExeInfo::ckGetDesRefVT_Fillet(const tagDVT2D& pt, tagDVT2D* out) const {
    // Relies on the tangent points, their offsets and the new centre that _ckCheckParamrFillet
    // works out, so that must have succeeded first. Points that are neither tangent point follow
    // the shift of the centre.
    switch (_ckDetectFilletZone(pt)) {
    case 1:
        *out = {pt.x + m_off1.x, pt.y + m_off1.y};
        break;
    case 2:
        *out = {pt.x + m_off2.x, pt.y + m_off2.y};
        break;
    default:
        *out = {pt.x + m_newCent.x - m_base.x, pt.y + m_newCent.y - m_base.y};
        break;
    }
}

int _CKParamExeInfo::ckGetDesRefVT(const tagDVT2D& pt, const tagDVT2D& ref, tagDVT2D* out) const {
    // ref matters only for a plain radius; the other kinds depend on pt alone.
    if (m_wKind == kFillet)
        ckGetDesRefVT_Fillet(pt, out);
    else if (m_wKind == kRadius)
        ckGetDesRefVT_Paramr(pt, ref, out);
    else
        ckGetDesVT(pt, out);
    return 1;
}

void _CKParamExeInfo::_ckCalParamlCentVt(const tagDVT2D& pt, const tagDVT2D* move, tagDVT2D* out) const {
    // A null move stands for the context's own; the copy keeps the callee from holding a pointer
    // into this const context.
    tagDVT2D m = move ? *move : m_move;
    auto* l = dynamic_cast<CZlParaml*>(m_pEnt);
    // Also covers a context without an entity, since the cast of a null pointer is null.
    if (!l) {
        *out = {0.0, 0.0};
        return;
    }
    l->_ckCalParamlCentVt(pt, &m, out);
}

int _CKParamExeInfo::ckGetParamDir(const tagDVT2D& a, const tagDVT2D& b, tagDVT2D* dir) const {
    if (!m_pEnt) return 0;
    // The direction is a plain difference of points and is not brought to length 1.
    if (auto* l = dynamic_cast<CZlParaml*>(m_pEnt)) {
        *dir = {l->m_vt[4].x - l->m_vt[3].x, l->m_vt[4].y - l->m_vt[3].y};
        return 1;
    }
    if (auto* r = dynamic_cast<CZlParamr*>(m_pEnt)) {
        tagDVT2D f;
        double t = 0.0;
        // For a radius the direction runs from the centre to its projection on the line through a
        // and b. With centre (0,0) and a line along y = 5 it is (0,5).
        _kGetPrjVt_Line(&r->m_vt[0], &a, &b, &f, &t);
        *dir = {f.x - r->m_vt[0].x, f.y - r->m_vt[0].y};
        return 1;
    }
    return m_pEnt->ckGetParamDir(0, dir);
}

int _CKParamExeInfo::coGetRotParam(const tagDVT2D& pt, tagDVT2D* centre, tagDVT2D* cs) const {
    *centre = m_base;
    switch (m_wKind) {
    case kAng2:
    case kAng2Dim:
        *cs = m_move;
        return 1;
    // These kinds turn the other way: the same cosine with the sine negated.
    case kAng1:
    case kAng1Dim:
        *cs = {m_move.x, -m_move.y};
        return 1;
    case kAngC:
    case kAngCDim: {
        tagDVT2D v;
        if (_kGet2dDirOf2P(&pt, &m_base, &v)) {
            // The cross product's sign tells on which side of m_dir the point lies. With m_dir
            // (1,0), a point above turns by +a and one below by -a, so the angle opens evenly;
            // points on the line through the base stay.
            const double c = m_dir.x * v.y - m_dir.y * v.x;
            if (c > 1e-6) {
                *cs = m_move;
                return 1;
            }
            if (c < -1e-6) {
                *cs = {m_move.x, -m_move.y};
                return 1;
            }
        }
        break;
    }
    default:
        break;
    }
    *cs = {1.0, 0.0};
    return 0;
}

// ---------------------------------------------------------------- fillet

int _CKParamExeInfo::_ckCheckParamrFillet(const CZlExPppTblAr& ar) {
    if (ar.size() < 2 || !m_pGrp) return 0;
    // Cleared first, so that the test after the loop sees only lines found in this call.
    m_pLine1 = m_pLine2 = nullptr;
    for (const auto& entry : ar) {
        // Only entries with exactly one item qualify, since a single point code decides which side
        // of the fillet the line belongs to.
        if (!entry || entry->m_tbl.ckGetCn() != 1) continue;
        auto* ln = dynamic_cast<CZlLine*>(m_pGrp->ckGetEntAt(entry->m_iEnt));
        if (!ln || ln->ckType() != 1) continue;
        const int code = entry->m_tbl.ckGetItemI(0)->m_wPntCode;
        const tagDVT2D& s = ln->vs();
        const tagDVT2D& e = ln->ve();
        const double ds = std::hypot(s.x - m_base.x, s.y - m_base.y);
        const double de = std::hypot(e.x - m_base.x, e.y - m_base.y);
        // The end nearer the old centre serves as tangent point; at equal distance it is the end
        // point. With centre (2,2), a line from (2,0) to (10,0) gives (2,0).
        const tagDVT2D nearer = ds < de ? s : e;
        tagDVT2D foot = nearer;
        // For these two codes the tangent point is the old centre's projection on the line instead
        // of one of its ends.
        if (code == 613 || code == 614) ln->ckGetNearPrjVt(&m_base, &foot);
        if (code == 609 || code == 610 || code == 613) {
            m_tan1 = code == 613 ? foot : nearer;
            m_pLine1 = ln;
        } else if (code == 611 || code == 612 || code == 614) {
            m_tan2 = code == 614 ? foot : nearer;
            m_pLine2 = ln;
        }
    }
    if (!m_pLine1 || !m_pLine2) return 0;
    tagDVT2D work[2] = {};
    // Uses m_dNewVal and, in the loop above, m_base, so ckGetParamExeInfo must have filled the
    // context before.
    if (!_kCalcTangentCircR2T(m_dNewVal, &m_tan1, &m_tan2, m_pLine1, m_pLine2, work, &m_newCent)) return 0;
    tagDVT2D f1, f2;
    m_pLine1->ckGetNearPrjVt(&m_newCent, &f1);
    m_pLine2->ckGetNearPrjVt(&m_newCent, &f2);
    // The new centre's feet on the lines are the new tangent points. For lines along the axes and
    // a radius going from 2 to 3, the centre moves from (2,2) to (3,3), giving the offsets (1,0)
    // and (0,1).
    m_off1 = {f1.x - m_tan1.x, f1.y - m_tan1.y};
    m_off2 = {f2.x - m_tan2.x, f2.y - m_tan2.y};
    return 1;
}

// ---------------------------------------------------------------- the parametric entity's update

void CZlParaml::_coExePostChx(_CKParamExeInfo& info, CZlEnt*) {
    // The context holds its own copy of the base, so changing m_vt[0] first does not affect the
    // points that follow.
    info.ckGetDesVT(m_vt[0], &m_vt[0]);
    info.ckGetDesVT(m_vt[2], &m_vt[2]);
    info.ckGetDesVT(m_vt[4], &m_vt[4]);
    // In the centred kinds both ends move; in the others points 1 and 3 are the end that stays.
    if (m_wKind == 1 || m_wKind == 3) {
        info.ckGetDesVT(m_vt[1], &m_vt[1]);
        info.ckGetDesVT(m_vt[3], &m_vt[3]);
    }
    // Has to come after the transforms, since it reads the new points 3 and 4.
    _ckCalTextRefOffset(m_vt[3], m_vt[4], nullptr);
    coInvalidate();
}

void CZlParamr::_coExePostChx(_CKParamExeInfo&, CZlEnt* refFig) {
    // Without a reference arc or circle there is no new radius to follow, and the entity stays as
    // it is.
    if (!refFig) return;
    tagDVT2D c{0.0, 0.0};
    double r = 0.0;
    if (auto* arc = dynamic_cast<_CZlArc*>(refFig)) {
        c = arc->vc();
        r = arc->r;
    } else if (auto* circ = dynamic_cast<_CZlCirc*>(refFig)) {
        c = circ->vc;
        r = circ->r;
    } else {
        return;
    }
    tagDVT2D u;
    // The direction and the label's offset must be taken from the old points, before these are
    // overwritten. Old points (0,0), (10,0), (13,2) and a new circle at (1,1) with radius 15 give
    // (1,1), (16,1), (19,3).
    _kGet2dDirOf2P(&m_vt[1], &m_vt[0], &u);
    const tagDVT2D off{m_vt[2].x - m_vt[1].x, m_vt[2].y - m_vt[1].y};
    m_vt[0] = c;
    m_vt[1] = {c.x + r * u.x, c.y + r * u.y};
    m_vt[2] = {m_vt[1].x + off.x, m_vt[1].y + off.y};
    _ckCalTextRefOffset(m_vt[0], m_vt[1], nullptr);
    coInvalidate();
}

void CZlParamA::_coExePostChx(_CKParamExeInfo& info, CZlEnt*) {
    // One leg turns in kinds 8 to 11 and both in the remaining ones. m_vt[0] is the centre of the
    // turn and needs no update.
    if (m_wKind == 8 || m_wKind == 10) {
        info.ckGetDesVT(m_vt[2], &m_vt[2]);
    } else if (m_wKind == 9 || m_wKind == 11) {
        info.ckGetDesVT(m_vt[1], &m_vt[1]);
    } else {
        info.ckGetDesVT(m_vt[1], &m_vt[1]);
        info.ckGetDesVT(m_vt[2], &m_vt[2]);
    }
    // Comes last, so that the label is placed from the turned points.
    _coCalTextPDO(nullptr);
}
