/*
 * Implements a leader line: a polyline whose first point can carry a terminal mark, built from the
 * first two points. The mark's size is kept unscaled and multiplied by the drawing's plot scale
 * whenever it is measured, drawn or picked. Edits either call coInvalidate or recompute the region
 * at once through ckCalReg2D; picking relies on that region to turn away distant points early. The
 * part code that ckSelect reports for a segment is what _coGetSelGtSubVt later decodes. The
 * zl...TermAttr functions hold the attribute logic apart from the class, working on a bare size
 * and kind.
 */
#include "db/text/llin.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/prim_frame.h"
#include "db/core/sub_ent.h"
#include "db/draw/draw_attr.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/select/pick_state.h"
#include "db/text/dim.h"
#include "db/text/ptr_attr.h"

#include <cmath>

namespace {
// Without a drawing the scale is 1.0.
double plotScaleLlin(CZlBase* base) {
    double s = 1.0;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}
} // namespace

CZlLlin::CZlLlin() = default;
// The points are copied; with a null pts the line stays empty, whatever n says.
CZlLlin::CZlLlin(const _CZlEntAttr& attr, USHORT n, const tagDVT2D* pts, double termSize, BYTE termKind)
    : m_dTermSize(termSize), m_byTermKind(termKind) {
    static_cast<_CZlEntAttr&>(*this) = attr;
    if (pts) m_pts.assign(pts, pts + n);
}
CZlLlin::CZlLlin(const CZlLlin&) = default;
CZlLlin& CZlLlin::operator=(const CZlLlin&) = default;
CZlLlin::~CZlLlin() = default;

int CZlLlin::ckType() { return 21; }
CKObjZil* CZlLlin::ckDup(CZlEntGrp*) { return zlDupPrimEnt(*this); }
UINT CZlLlin::coKind() { return 1; }
int CZlLlin::coIsOrderAble() { return 0; }
int CZlLlin::cvIsAnnScalable() { return 1; }

// Scales the mark alone; the points stay where they are.
void CZlLlin::cvAnnScale(CZlEntGrp*, double scale) {
    m_dTermSize *= scale;
    coInvalidate();
}

// Hands out the stored region as it stands and recomputes nothing.
int CZlLlin::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

// Without a group, the plot scale comes from the drawing being selected in. The polyline's region
// is taken first and then widened for the mark: a mark size of 3 at plot scale 2 is measured as 6.
void CZlLlin::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    if (!base) base = _kGetSelectCZlBase();
    m_reg.kPreReg();
    if (!m_pts.empty()) CKDReg2D::kGetPolyReg2D(int(m_pts.size()), m_pts.data(), &m_reg);
    if (m_byTermKind != 0 && m_pts.size() >= 2)
        CZlDim::ckExpandReg2D_TermMark(&m_reg, m_byTermKind, m_pts[0], m_pts[1], m_dTermSize * plotScaleLlin(base));
    if (reg) *reg = m_reg;
    _coValidate();
}

void CZlLlin::ckMove(double dx, double dy) {
    for (tagDVT2D& p : m_pts) {
        p.x += dx;
        p.y += dy;
    }
    coInvalidate();
}

void CZlLlin::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    // Copied because the caller's pointer may refer to one of these points, for example through
    // ckGetMovKnots, and would change during the loop. The mark size is not scaled.
    const tagDVT2D b = *base;
    for (tagDVT2D& p : m_pts) _kScaleVt2D(&p, &b, f);
    coInvalidate();
}

void CZlLlin::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    const tagDVT2D b = *base;
    _kRotateVt2Ds(int(m_pts.size()), m_pts.data(), &b, sin, cos);
    coInvalidate();
}

// Mirrors in the horizontal line y = a: with a 10, a point at y 4 goes to 16.
void CZlLlin::_ckMirror(double a) {
    for (tagDVT2D& p : m_pts) p.y = 2.0 * a - p.y;
    coInvalidate();
}

// Returns the line's own storage, not a copy. Writing through it does not invalidate the entity,
// and the pointer goes stale when the point list is reallocated.
tagDVT2D* CZlLlin::ckGetMovKnots(int* count) {
    if (count) *count = int(m_pts.size());
    return m_pts.empty() ? nullptr : m_pts.data();
}

// The buffer must have room for every point; a call with null gives the count first.
int CZlLlin::ckGetFeatureVts(tagDVT2D* out) {
    if (out) std::copy(m_pts.begin(), m_pts.end(), out);
    return int(m_pts.size());
}

int CZlLlin::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    ckGetFeatureVts(out);
    if (count) *count = int(m_pts.size());
    return 1;
}

tagDVT2D* CZlLlin::ckGetPaFeatureVts(int* n, BYTE**, int* flag) {
    if (n) *n = int(m_pts.size());
    if (flag) *flag = 0;
    return m_pts.empty() ? nullptr : m_pts.data();
}

// A move of less than 1e-6 in both x and y counts as no change and returns 0.
int CZlLlin::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) {
    if (!pt || i < 0 || i >= int(m_pts.size())) return 0;
    tagDVT2D& p = m_pts[size_t(i)];
    if (std::fabs(pt->x - p.x) < 1e-6 && std::fabs(pt->y - p.y) < 1e-6) return 0;
    p = *pt;
    ckCalReg2D(nullptr, grp);
    return 1;
}

// Shifts the tail of the line: with 4 points and index 3, points 2 and 3 move by the same offset
// while 0 and 1 stay. Indexes below 2 and calls without flags go to the base class.
int CZlLlin::czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) {
    if (flags == 0 || index < 2) return CZlEnt::czSetCtrlVt(grp, pt, index, flags);
    const int n = int(m_pts.size());
    if (n < index) return 0;
    // A copy, not a reference: the loop moves this point first, and the offset for the later
    // points would otherwise become zero.
    const tagDVT2D k = m_pts[size_t(index - 1)];
    if (std::fabs(pt.x - k.x) < 1e-6 && std::fabs(pt.y - k.y) < 1e-6) return 0;
    for (int i = index - 1; i < n; ++i) {
        m_pts[size_t(i)].x += pt.x - k.x;
        m_pts[size_t(i)].y += pt.y - k.y;
    }
    ckCalReg2D(nullptr, &grp);
    return 1;
}

// ---------------------------------------------------------------- drawing and picking

int CZlLlin::ckDraw(CKDC* dc) {
    if (!dc || m_pts.empty()) return 1;
    dc->ckDrawPolyline(int(m_pts.size()), m_pts.data());
    dc->ckExportDrawPolyline(int(m_pts.size()), m_pts.data(), 0);
    if (m_byTermKind != 0 && m_pts.size() >= 2)
        zldraw::ckDrawTermMark(dc, m_byTermKind, m_pts[0], m_pts[1], m_dTermSize * plotScaleLlin(dc->thisDbBase()));
    return 1;
}

// The segments are tried one by one, then the mark; on equal distance the earlier candidate stays.
// Distances are compared with the squared tolerance, so a tolerance of 0.5 accepts values up to
// 0.25, and dist receives the value on that same scale.
int CZlLlin::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    if (!pt || m_pts.size() < 2) return 0;
    const double t = _kGetSelectTolr();
    if (!m_reg.kIsInSide(*pt, t)) return 0;
    double best = _CKMVar::sm_dMAX;
    int bestPart = 0;
    CZlSubGrp sub;
    sub.ckInit(1);
    for (size_t i = 0; i + 1 < m_pts.size(); ++i) {
        sub.ckStackLine(0, m_pts[i], m_pts[i + 1], 0);
        int p = 0;
        double d = 0.0;
        CZlSubEnt* seg = sub.ckGetObj(0);
        if (seg && seg->ckSelect(pt, &p, &d) && d < best) {
            best = d;
            // The top byte 0x04 marks a segment and the low bits hold its index; the mark reports
            // plain 2.
            bestPart = 0x04000000 | int(i);
        }
        // Frees the single slot for the next segment and, after the last one, for the mark.
        sub.ckEmpty();
        sub.ckInit(1);
    }
    if (!(best <= t * t)) best = _CKMVar::sm_dMAX;
    if (CZlBase* base = _kGetSelectCZlBase(); base && m_byTermKind != 0 &&
        sub.ckStackTermMark(0, m_byTermKind, m_pts[0], m_pts[1], m_dTermSize * plotScaleLlin(base), 0)) {
        int p = 0;
        double d = 0.0;
        if (sub.ckGetObj(0)->ckSelect(pt, &p, &d) && d < best) {
            best = d;
            bestPart = 2;
        }
    }
    if (!(best <= t * t)) return 0;
    if (part) *part = bestPart;
    if (dist) *dist = best;
    return 1;
}

// The polyline takes slot 0 and the mark slot 1, which stays unfilled when there is no mark or no
// drawing.
int CZlLlin::ckSelectCross(const tagDVT2D* line) {
    if (!line || m_pts.size() < 2) return 0;
    CZlSubGrp sub;
    sub.ckInit(2);
    std::vector<tagDVT2D> pts = m_pts;
    sub.ckStackPolyline(0, int(pts.size()), pts.data(), 1, 0);
    if (CZlBase* base = _kGetSelectCZlBase(); base && m_byTermKind != 0)
        sub.ckStackTermMark(1, m_byTermKind, m_pts[0], m_pts[1], m_dTermSize * plotScaleLlin(base), 0);
    return sub._ckSelectCross(line, 1) > 0 ? 1 : 0;
}

// Part 0x04000002 means segment 2: n becomes 4, points 0 to 3 go to pts, and points 2 and 3 to
// seg. Segments from 8 on are refused, so pts needs room for at most 9 points. The result is the
// full point count, which can exceed n.
int CZlLlin::_coGetSelGtSubVt(DWORD part, const tagDVT2D&, int& n, tagDVT2D* pts, tagDVT2D* seg) {
    if ((part >> 24) != 0x04) return 0;
    const int s = int(part & 0xFFFF);
    if (s >= 8 || s + 2 > int(m_pts.size())) return 0;
    n = s + 2;
    if (pts) std::copy(m_pts.begin(), m_pts.begin() + n, pts);
    if (seg) {
        seg[0] = m_pts[size_t(s)];
        seg[1] = m_pts[size_t(s) + 1];
    }
    return int(m_pts.size());
}

// ---------------------------------------------------------------- defaults and attributes

void CZlLlin::ckLoadDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def || !(part == -1 || part == 1)) return;
    m_dTermSize = def->ckGetDefPointer()->m_dV3;
    m_byTermKind = def->ckGetDefPointer()->m_byV4;
}

int zlGetTermAttr(double size, BYTE kind, _CZlPointrerAttr* attr) {
    if (!attr) return 0;
    attr->m_dTermSize = size;
    attr->m_byTermKind = kind;
    return 1;
}

// Puts the current values into a temporary record so that the comparison and the takeover selected
// by map can work on it, then copies back the size and kind. On 0 both references are untouched.
int zlChxTermAttr(double& size, BYTE& kind, const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    _CZlPointrerAttr now;
    zlGetTermAttr(size, kind, &now);
    if (now.ckIsSameChecked(attr, map)) return 0;
    now.ckTakeChecked(attr, map);
    size = now.m_dTermSize;
    kind = now.m_byTermKind;
    return 1;
}

int zlIsSameTermAttr(double size, BYTE kind, const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    _CZlPointrerAttr now;
    zlGetTermAttr(size, kind, &now);
    return now.ckIsSameChecked(attr, map);
}

int CZlLlin::ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) { return zlGetTermAttr(m_dTermSize, m_byTermKind, attr); }

// The region includes the mark, so a changed size or kind invalidates it.
int CZlLlin::ckChxCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    if (!zlChxTermAttr(m_dTermSize, m_byTermKind, attr, map)) return 0;
    coInvalidate();
    return 1;
}

int CZlLlin::ckIsSameCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    return zlIsSameTermAttr(m_dTermSize, m_byTermKind, attr, map);
}
