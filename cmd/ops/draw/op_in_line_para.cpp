/*
 * Collects the clicks of a continuous line run as vertices and keeps two parallel lines beside
 * them as a live preview. The base class steps through the points and applies its constraints; its
 * commit call lands in ckCommitSegment, which here only stores a vertex. Pointer moves, commits,
 * back steps and width changes rebuild the shared offset arrays through ckBuildOffsets, and
 * ckOnDrawOpe and ckGetOpeReg2D read the first m_nOffset entries of them. Nothing enters the
 * drawing until ckOnInputTermpoint, which rebuilds once more with the closing, appends every line
 * together and restarts the command.
 */
#include "cmd/ops/draw/op_in_line_para.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_rect.h"
#include "cmd/pages/prop_sheet.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "res/zil_res.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT kParaMsgTooMany = 3043;
// At least one slot must stay free behind the last vertex, because ckBuildOffsets also copies
// m_aVertex[m_nVertex], the provisional vertex.
constexpr int kParaSlots = 103; // the vertices, the closing and the provisional vertex
constexpr int kParaChanged = 1; // a value typed and confirmed, or chosen from a list
constexpr int kParaEnter = 5;   // Enter in a plain edit

// The same ids stand as plain numbers in kParaBar, so a changed id has to be changed in both
// places.
enum ParaBarItem : int {
    kParaItemExec = 23,
    kParaItemEndCaps = 52,
    kParaItemCenter = 53,
    kParaItemClosed = 54,
    kParaItemTotal = 150,
    kParaItemWidth = 151,
    kParaItemLength = 167,
    kParaItemAngle = 174,
    kParaItemAngleMode = 46,
    kParaItemTangent = 51
};

const CKRBarItemDef kParaBar[] = {{91, 20, 0, 0, {}, nullptr},
                                  {99, 35, 0, 0, {}, nullptr},
                                  {98, 54, 0, 0, {}, nullptr},
                                  {97, 20, 0, 0, {}, nullptr},
                                  {135, 30, 0, 0, {}, nullptr},
                                  {3, 8, 0, 0, {}, nullptr},
                                  {60, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                  {1, 4, 0, 0, {}, nullptr},
                                  {51, 0, 0, 0, rbBitmap(9026), u"接物"},
                                  {52, 0, 0, 0, rbBitmap(9016), u"端の開閉"},
                                  {53, 0, 0, 0, rbBitmap(9017), u"中心線描画"},
                                  {54, 0, 0, 0, rbBitmap(9014), u"閉図形"},
                                  {1, 4, 0, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"全幅:"), nullptr},
                                  {150, 12, RBF_TABSTOP, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"幅:"), nullptr},
                                  {151, 12, RBF_TABSTOP, 0, {}, nullptr},
                                  {1, 4, 0, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"長さ:"), nullptr},
                                  {167, 36, RBF_TABSTOP, 0, {}, nullptr},
                                  {112, 0, 0, 0, {}, nullptr},
                                  {1, 4, 0, 0, {}, nullptr},
                                  {46, 24, 0, 0, rbText(u"刻み角\n指定角"), nullptr},
                                  {174, 26, RBF_TABSTOP, 0, {}, nullptr},
                                  {116, 0, 0, 0, {}, nullptr},
                                  {1, 4, 0, 0, {}, nullptr},
                                  {23, 28, 0, 0, rbText(u"終了"), nullptr},
                                  {0, 0, 0, 0, {}, nullptr}};

double paraDist2(const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

const CKOpMakerRegistration kRegInLinePara("CKOpInLinePara", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpInLinePara();
});

} // namespace

// ---- geometry ----

bool kIntersectLines(const tagDVT2D* a, const tagDVT2D* b, tagDVT2D* out) {
    // Differences below 1e-12 become exactly 0, so nearly horizontal or vertical segments are
    // treated as exactly so.
    const auto clean = [](double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; };
    const double p1 = clean(a[1].y - a[0].y), q1 = clean(a[0].x - a[1].x);
    const double p2 = clean(b[1].y - b[0].y), q2 = clean(b[0].x - b[1].x);
    // Each line is written as p*x + q*y = r. For (0,5)-(10,5) that gives 0, -10, -50, and for
    // (5,0)-(5,10) it gives 10, 0, 50; det is then 100 and the crossing (5,5).
    const double r1 = p1 * a[0].x + q1 * a[0].y, r2 = p2 * b[0].x + q2 * b[0].y;
    const double det = p1 * q2 - p2 * q1;
    // Parallel when the sine of the angle between them is below 1e-10 (at every scale).
    const double lengths = std::hypot(p1, q1) * std::hypot(p2, q2);
    if (std::fabs(det) <= 1e-10 * lengths || lengths == 0.0) {
        // The tolerance for a shared end grows with the coordinates, since their rounding error
        // does: about 1e-12 near the origin, about 1e-9 at coordinates around 1000.
        const double scale = 1.0 + std::max({std::fabs(a[0].x), std::fabs(a[0].y), std::fabs(b[0].x), std::fabs(b[0].y)});
        const double tol2 = (1e-12 * scale) * (1e-12 * scale);
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                if (paraDist2(a[i], b[j]) >= tol2) continue;
                const tagDVT2D& s = a[i];
                const tagDVT2D& oa = a[1 - i];
                const tagDVT2D& ob = b[1 - j];
                // Both ends shared means the same segment twice, which has no single crossing.
                if (paraDist2(oa, ob) < tol2) return false;
                // The dot product is negative only when the other ends lie on opposite sides of s.
                // (0,0)-(5,0) and (5,0)-(9,0) give -5 * 4 = -20, so (5,0) is returned; a segment
                // folding back gives a positive value and no crossing.
                if ((oa.x - s.x) * (ob.x - s.x) + (oa.y - s.y) * (ob.y - s.y) >= 0.0) return false;
                if (out) *out = s;
                return true;
            }
        }
        return false;
    }
    if (out) *out = {(r1 * q2 - r2 * q1) / det, (p1 * r2 - p2 * r1) / det};
    return true;
}

// Shifts each segment sideways by offset, then takes the crossings of neighbouring shifted
// segments as corners. Points (0,0), (10,0), (10,10) with offset 5 give the segments (0,5)-(10,5)
// and (5,0)-(5,10), hence the corners (0,5), (5,5), (5,10).
void kMakeOffsetLine(tagDVT2D* out, const tagDVT2D* points, int n, double offset, bool closeLoop) {
    if (!out || !points || n <= 0) return;
    if (n == 1) {
        out[0] = points[0];
        return;
    }
    // Two shifted ends per segment; segment i occupies entries 2i and 2i + 1.
    std::vector<tagDVT2D> seg(size_t(2 * (n - 1)));
    for (int i = 0; i + 1 < n; ++i) {
        const double phi = std::atan2(points[i + 1].y - points[i].y, points[i + 1].x - points[i].x);
        const tagDVT2D o{-offset * std::sin(phi), offset * std::cos(phi)};
        seg[size_t(2 * i)] = {points[i].x + o.x, points[i].y + o.y};
        seg[size_t(2 * i + 1)] = {points[i + 1].x + o.x, points[i + 1].y + o.y};
    }
    const auto S = [&](int i) { return &seg[size_t(2 * i)]; };
    // The perpendicular through the first point meets the first segment at its start.
    out[0] = S(0)[0];
    // Where neighbours have no usable crossing, the start of the following shifted segment serves
    // as the corner, so out[i] is always set.
    for (int i = 1; i < n - 1; ++i)
        if (!kIntersectLines(S(i - 1), S(i), &out[i])) out[i] = S(i)[0];
    if (!closeLoop) {
        out[n - 1] = S(n - 2)[1];
        return;
    }
    // With closeLoop the last point has to repeat the first one, as ckBuildOffsets arranges. The
    // preset end stays in corner when the last and first segments have no crossing, and both ends
    // of out receive the same point so that the outline meets.
    tagDVT2D corner = S(n - 2)[1];
    kIntersectLines(S(n - 2), S(0), &corner);
    out[n - 1] = corner;
    out[0] = corner;
}

// Adds the unit vectors of c to b and b to a; they cancel only for opposite directions. With a
// (0,0), b (10,0) and c (5,0) the sum is (1,0) + (-1,0) = 0, so false. A zero length has no
// direction and counts as not reversed.
bool kIsNotReversed(const tagDVT2D& c, const tagDVT2D& b, const tagDVT2D& a) {
    const double l1 = std::sqrt(paraDist2(c, b)), l2 = std::sqrt(paraDist2(b, a));
    if (l1 == 0.0 || l2 == 0.0) return true;
    const double sx = (b.x - c.x) / l1 + (a.x - b.x) / l2, sy = (b.y - c.y) / l1 + (a.y - b.y) / l2;
    return !(std::fabs(sx) < 1e-10 && std::fabs(sy) < 1e-10);
}

// ---- life cycle ----

CKOpInLinePara::CKOpInLinePara()
    : CKOpInLine(0, 0, 1), m_aVertex(kParaSlots, tagDVT2D{0.0, 0.0}), m_aOffset1(kParaSlots, tagDVT2D{0.0, 0.0}),
      m_aOffset2(kParaSlots, tagDVT2D{0.0, 0.0}) {
    m_dAngle = 45.0;
}

CKOpInLinePara::~CKOpInLinePara() = default;

BOOL CKOpInLinePara::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                  unsigned autoFlags) {
    (void)pointMax;
    // The pointMax of the caller is replaced by 3, matching the use of bp(0) to bp(2) in
    // ckBuildOffsets.
    if (!CKOpInLine::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags)) return 0;
    m_nVertex = 0;
    m_nOffset = 0;
    return 1;
}

// An open polyline can end from two vertices, a closed one from three. m_nVertex is 0 or at least
// 2 between calls, because the first commit stores both ends of its segment.
BOOL CKOpInLinePara::ckIsEnableTermpoint() { return m_nVertex >= (m_bClosed ? 3 : 2) ? 1 : 0; }

UINT CKOpInLinePara::ckGetStepMessageID() {
    const bool tangent = ckIsTangentPoint(-1) != 0;
    if (m_nPoint == 0) return tangent ? 10712 : 10717;
    if (ckIsEnableTermpoint()) return tangent ? 10953 : 10731;
    return tangent ? 10712 : 10730;
}

tagDVT2D* CKOpInLinePara::ckGetStepBasePointPtr() {
    if (m_nVertex > 0) return &m_aVertex[size_t(m_nVertex - 1)];
    return CKOpInLine::ckGetStepBasePointPtr();
}

// ---- the vertices and the offsets ----

bool CKOpInLinePara::ckBuildOffsets(bool withPointer, bool closeLoop) {
    // Before the first point there is nothing to offset, and the arrays and m_nOffset keep their
    // former state.
    if (m_nVertex < 2 && m_nPoint == 0) return false;
    std::vector<tagDVT2D> pts;
    int n = 0;
    bool result = false;
    if (m_nVertex >= 2) {
        // One entry more than the vertices is copied: the provisional vertex, which counts only if
        // n is raised below.
        pts.assign(m_aVertex.begin(), m_aVertex.begin() + m_nVertex + 1);
        n = m_nVertex;
        // The first vertex is repeated at the end unless the last one already lies within 1e-6 of
        // it. A square of 4 vertices becomes 5 points. m_nVertex is raised too, though m_aVertex
        // gets no new entry, so the caller has to reset it afterwards, as ckOnInputTermpoint does.
        if (closeLoop && m_bClosed && m_nVertex < 256 && paraDist2(pts[size_t(n - 1)], pts[0]) > 1e-12) {
            pts.insert(pts.begin() + n, pts[0]);
            ++n;
            m_nVertex = n;
        }
        result = true;
    } else {
        if (!m_pvtPoint) return false;
        // Before the first vertex the rubber line stands in for the polyline. The third point
        // equals the second, so withPointer adds nothing to it.
        bp(2) = bp(1);
        pts = {bp(0), bp(1), bp(2)};
        n = 2;
    }
    // A provisional vertex still on the last vertex is left out, since a segment of zero length
    // has no direction to offset from.
    if (withPointer && size_t(n) < pts.size() &&
        (pts[size_t(n)].x != pts[size_t(n - 1)].x || pts[size_t(n)].y != pts[size_t(n - 1)].y))
        ++n;
    const bool closed = closeLoop && m_bClosed;
    // The arrays only grow, so their size says nothing about the valid part; m_nOffset does.
    if (m_aOffset1.size() < size_t(n)) {
        m_aOffset1.resize(size_t(n));
        m_aOffset2.resize(size_t(n));
    }
    // The two distances add up to the total width: total 10 and width 3 give +3 on the left and -7
    // on the right.
    kMakeOffsetLine(m_aOffset1.data(), pts.data(), n, m_dWidth, closed);
    kMakeOffsetLine(m_aOffset2.data(), pts.data(), n, -(m_dTotalWidth - m_dWidth), closed);
    // Kept for the centre line, both in the preview and in the final lines, so that it matches the
    // offsets point for point.
    m_aBuilt.assign(pts.begin(), pts.begin() + n);
    m_nOffset = n;
    return result;
}

// Does not rebuild the offsets: the end caps and the centre line are chosen while drawing, and the
// closing is applied only when the input ends.
void CKOpInLinePara::ckRepaint() {
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
}

// Returns 1 when the vertex was taken and 0 when the segment was refused, with the vertices
// unchanged. start is used for the first segment alone; later ones continue from the last stored
// vertex.
int CKOpInLinePara::ckCommitSegment(const tagDVT2D& start, const tagDVT2D& end) {
    // The distance is squared, so segments shorter than 0.001 are refused.
    if (paraDist2(start, end) < 1e-6) return 0;
    // A closed polyline stops one vertex earlier, because the closing adds one more: 98 becomes
    // 99.
    if (m_nVertex >= (m_bClosed ? kMaxClosed : kMaxOpen)) {
        _ZilMessageBox(kParaMsgTooMany, MB_OK);
        return 0;
    }
    // A segment running straight back over the previous one is refused, as its offset lines would
    // have no corner there.
    if (m_nVertex >= 2 && !kIsNotReversed(end, m_aVertex[size_t(m_nVertex - 1)], m_aVertex[size_t(m_nVertex - 2)]))
        return 0;
    _CZlHintRegs regs;
    // The region is added before and after the change, so that both the old and the new preview
    // are covered by the update.
    ckAddOpeRegs(regs, 0);
    if (m_nVertex == 0) m_aVertex[0] = start, m_nVertex = 1;
    m_aVertex[size_t(m_nVertex)] = end;
    ++m_nVertex;
    // The provisional vertex starts on the new end, so the preview gains no extra segment until
    // the pointer moves.
    m_aVertex[size_t(m_nVertex)] = end;
    ckBuildOffsets(false, false);
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
    return 1;
}

// ---- steps ----

int CKOpInLinePara::ckOnStep() {
    const int result = CKOpInLine::ckOnStep();
    if (ckIsEnableTermpoint()) {
        ckEnableCtrl(kParaItemExec, 1);
        CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x90000 + kParaItemExec, this);
    }
    return result;
}

// Inside a run this takes back one vertex and stays in the same step; otherwise the base class
// steps back. From vertices A, B, C it leaves A, B with B as input point; from A, B it leaves none
// and makes A-B the rubber line again.
int CKOpInLinePara::ckBackStep(int n) {
    if (m_nPoint == 1 && m_nVertex > 0 && m_pvtPoint) {
        if (m_nVertex <= 2) {
            // The first segment is entered again, its end at the former second vertex.
            bp(0) = m_aVertex[0];
            bp(1) = m_aVertex[1];
            m_vtInput = bp(1);
            m_nVertex = 0;
            m_nOffset = 2;
        } else {
            --m_nVertex;
            --m_nOffset;
            m_vtInput = m_aVertex[size_t(m_nVertex - 1)];
            // The freed slot becomes the provisional vertex and must not keep the removed
            // position, or the rebuild below would draw the segment again.
            m_aVertex[size_t(m_nVertex)] = m_vtInput;
            // The next segment is measured from the last vertex, as the preview shows it.
            bp(0) = bp(1) = m_vtInput;
        }
        ckBuildOffsets(true, false);
        ckRefreshPropSheet(1, 1);
        return m_nPoint;
    }
    // Hides the preview, which is drawn only from two offset points up.
    m_nOffset = 0;
    return CKOpInLine::ckBackStep(n);
}

void CKOpInLinePara::ckOnMovePoint(UINT flags) {
    CKOpInLine::ckOnMovePoint(flags);
    if (m_nVertex > 0) {
        // In step 1 the end point bp(1) is used instead of the raw input, so the preview follows
        // the point the base class works with.
        const tagDVT2D p = (m_nPoint == 1 && m_pvtPoint) ? bp(1) : m_vtInput;
        for (size_t i = size_t(m_nVertex); i < m_aVertex.size(); ++i) m_aVertex[i] = p;
    }
    ckBuildOffsets(true, false);
}

void CKOpInLinePara::ckOnInputTermpoint(int arg) {
    (void)arg;
    ckRedrawOpe(0);
    CZlEntGrp* grp = ckThisEntGrp();
    // ckBuildOffsets comes last in the test because it can raise m_nVertex; the reset to 0 below
    // relies on this block being entered whenever it succeeds.
    if (grp && m_pBase && ckIsEnableTermpoint() && ckBuildOffsets(false, true)) {
        const size_t n = size_t(m_nOffset);
        std::vector<LineEnds> lines;
        // n points give n - 1 lines. An open polyline of 3 vertices gives 2 per chain, so 4 for
        // both sides, 6 with end caps and 8 with the centre line as well.
        const auto chain = [&](const std::vector<tagDVT2D>& pts) {
            for (size_t i = 0; i + 1 < n; ++i) lines.push_back({pts[i], pts[i + 1]});
        };
        if (m_bCenterLine) chain(m_aBuilt);
        chain(m_aOffset1);
        chain(m_aOffset2);
        // A closed outline has no free ends, so it gets no caps.
        if (m_bEndCaps && !m_bClosed) {
            lines.push_back({m_aOffset1[0], m_aOffset2[0]});
            lines.push_back({m_aOffset1[n - 1], m_aOffset2[n - 1]});
        }
        const int first = ckAppendLines(this, m_line, lines);
        ckSetModifiedFlag(1);
        ckUpdateViewsHint16(first, grp->ckGetEntCn() - 1, 0);
        // The counts are cleared before the restart so that the next run begins without the old
        // vertices and preview.
        m_nVertex = 0;
        m_nOffset = 0;
        ckRestart(0);
    }
    ckRefreshPropSheet(1, 1);
    ckShowStatus();
}

// ---- drawing ----

void CKOpInLinePara::ckOnDrawOpe(CKDC& dc) {
    if (m_nOffset < 2) return;
    const int rop = CKUi::sm_rgbFrg != 0 ? 7 : 10;
    const int n = m_nOffset;
    // With width 0 the left offset line lies on the polyline itself, so the dotted line is not
    // drawn over it.
    if (m_bCenterLine && m_dWidth != 0.0) dc.kDrawOpPolyLine(n, m_aBuilt.data(), rop, CKDC::sm_ckUI.m_pcPenOpeDot.get());
    CPen* solid = CKDC::sm_ckUI.m_pcPenOpe.get();
    dc.kDrawOpPolyLine(n, m_aOffset1.data(), rop, solid);
    dc.kDrawOpPolyLine(n, m_aOffset2.data(), rop, solid);
    if (m_bEndCaps) {
        dc.kDrawOpLine(m_aOffset1[0], m_aOffset2[0], rop, solid);
        dc.kDrawOpLine(m_aOffset1[size_t(n - 1)], m_aOffset2[size_t(n - 1)], rop, solid);
    }
}

// The offset points suffice: the polyline and the caps run between the two sides as long as the
// width lies within 0 and the total.
BOOL CKOpInLinePara::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    if (m_nOffset < 2) return 0;
    region.kExpand(m_nOffset, m_aOffset1.data());
    region.kExpand(m_nOffset, m_aOffset2.data());
    return 1;
}

// ---- the option bar ----

const CKRBarItemDef* CKOpInLinePara::ckGetRBarDef() { return kParaBar; }

void CKOpInLinePara::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    // The range follows the angle mode before the value is exchanged: 0 to 180 for a step angle,
    // -360 to 360 for a specified angle.
    if (m_nAngleMode == 0)
        ckSetCtrlRange(kParaItemAngle, 0.0, 180.0);
    else
        ckSetCtrlRange(kParaItemAngle, -360.0, 360.0);
    BOOL tangent = m_bTangentToggle, caps = m_bEndCaps, centre = m_bCenterLine, closed = m_bClosed;
    ckDDXCheck(ex, kParaItemTangent, tangent);
    ckDDXCheck(ex, kParaItemEndCaps, caps);
    ckDDXCheck(ex, kParaItemCenter, centre);
    ckDDXCheck(ex, kParaItemClosed, closed);
    ckDDXLength(ex, kParaItemTotal, m_dTotalWidth, RBX_ROUNDLEN);
    ckDDXLength(ex, kParaItemWidth, m_dWidth, RBX_ROUNDLEN);
    ckDDXLength(ex, kParaItemLength, m_dLength, RBX_ROUNDLEN);
    ckDDXAngle(ex, kParaItemAngle, m_dAngle, RBX_ROUNDANG);
    BOOL lengthFix = m_bLengthFix, angleFix = m_bAngleFix;
    // Items 167 and 174 are exchanged twice, once for the number and once for the check that fixes
    // it.
    ckDDXCheck(ex, kParaItemLength, lengthFix);
    ckDDXCheck(ex, kParaItemAngle, angleFix);
    ckDDXComboIndex(ex, kParaItemAngleMode, m_nAngleMode);
    // The flags pass through BOOL locals and are stored back only in direction 1; in other
    // directions the members stay as they are.
    if (ex->m_nDirection == 1) {
        m_bTangentToggle = tangent ? 1 : 0;
        m_bEndCaps = caps ? 1 : 0;
        m_bCenterLine = centre ? 1 : 0;
        m_bClosed = closed ? 1 : 0;
        m_bLengthFix = lengthFix ? 1 : 0;
        m_bAngleFix = angleFix ? 1 : 0;
    }
    // Set after the exchange, since the total width that limits it may just have changed.
    ckSetCtrlRange(kParaItemWidth, 0.0, m_dTotalWidth);
}

// Adds only the handlers this command brings itself; the base class then registers its own, for
// instance for the length, which has no entry here.
void CKOpInLinePara::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kParaItemEndCaps, CN_COMMAND, [this](UINT) { OnBarEndCaps(); })
        .On(kParaItemCenter, CN_COMMAND, [this](UINT) { OnBarCenterLine(); })
        .On(kParaItemClosed, CN_COMMAND, [this](UINT) { OnBarClosed(); })
        .On(kParaItemExec, CN_COMMAND, [this](UINT) { OnBarExec(); })
        .On(kParaItemTotal, kParaEnter, [this](UINT) { OnBarTotalWidth(); })
        .On(kParaItemWidth, kParaEnter, [this](UINT) { OnBarWidth(); })
        .On(kParaItemAngle, kParaChanged, [this](UINT) { OnBarParaAngle(); });
    map.OnUpdate(kParaItemExec, [this](CCmdUI* ui) { OnUpdateBarExec(ui); });
    CKOpInLine::ckBuildMsgMap(map);
}

// The handler flips the member and writes the result to the button, without reading the button.
// Calling it therefore always toggles.
void CKOpInLinePara::OnBarEndCaps() {
    m_bEndCaps = m_bEndCaps ? 0 : 1;
    BOOL on = m_bEndCaps;
    ckExCheck(this, 0, kParaItemEndCaps, on);
    ckRepaint();
}

void CKOpInLinePara::OnBarCenterLine() {
    m_bCenterLine = m_bCenterLine ? 0 : 1;
    BOOL on = m_bCenterLine;
    ckExCheck(this, 0, kParaItemCenter, on);
    ckRepaint();
}

void CKOpInLinePara::OnBarClosed() {
    m_bClosed = m_bClosed ? 0 : 1;
    BOOL on = m_bClosed;
    ckExCheck(this, 0, kParaItemClosed, on);
    ckRepaint();
}

void CKOpInLinePara::OnBarTotalWidth() {
    double total = m_dTotalWidth;
    if (!ckExLength(this, 1, kParaItemTotal, total)) return;
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    m_dTotalWidth = total;
    // A left width that no longer fits is set to half the new total: 5 with a new total of 4
    // becomes 2, while a new total of 6 leaves 5 and gives 1 to the right.
    if (m_dWidth > m_dTotalWidth) {
        m_dWidth = m_dTotalWidth / 2.0;
        double w = m_dWidth;
        ckExLength(this, 0, kParaItemWidth, w);
    }
    ckSetCtrlRange(kParaItemWidth, 0.0, m_dTotalWidth);
    ckBuildOffsets(true, false);
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
    // Enter leads from the total width to the width and from there to the length; a confirmed
    // angle leads back to the total width.
    ckSetFocusCtrl(kParaItemWidth, 0);
}

void CKOpInLinePara::OnBarWidth() {
    double width = m_dWidth;
    // A width outside 0 to the total is refused and the member kept, because beyond the total both
    // lines would fall on the same side of the polyline.
    if (!ckExLength(this, 1, kParaItemWidth, width) || width < 0.0 || width > m_dTotalWidth) return;
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    m_dWidth = width;
    ckBuildOffsets(true, false);
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
    ckSetFocusCtrl(kParaItemLength, 0);
}

void CKOpInLinePara::OnBarParaAngle() {
    OnBarAngle();
    ckSetFocusCtrl(kParaItemTotal, 0);
}

// ---- remembered values and value commands ----

int CKOpInLinePara::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // The angle starts at 45 until a value is remembered.
    const double angle = m_dAngle;
    // A load with at most 4 stored values has no remembered angle, so the value from before the
    // base call is put back.
    const bool remembered = pack->m_nMode != CKCmdPack::kLoad || (pack->m_pValues && pack->m_pValues->m_nCount > 4);
    CKOpInLine::ckOnCmdParam(pack);
    if (!remembered) m_dAngle = angle;
    // Entries 5 to 7 belong to this command. Their positions and order decide what a remembered
    // value means, so new values need new indexes.
    pack->ckExchangeInt(5, m_bClosed, 0, 1, 0);
    pack->ckExchangeDouble(6, m_dTotalWidth, 0.000001, 1e15, 10.0);
    pack->ckExchangeDouble(7, m_dWidth, 0.000001, 1e15, 5.0);
    // The two widths are limited separately while loading, so their relation is restored here:
    // total 4 with width 5 gives width 2.
    if (m_dWidth > m_dTotalWidth) m_dWidth = m_dTotalWidth / 2.0;
    return 1;
}

void CKOpInLinePara::ckSetCmdValue(int index, double value, int mode) {
    // Shows the coming state on the button, then runs the handler, which flips the member to that
    // same state.
    const auto press = [this](int id, int state, void (CKOpInLinePara::*handler)()) {
        BOOL on = state ? 0 : 1;
        ckExCheck(this, 0, id, on);
        (this->*handler)();
    };
    switch (index) {
    case 110: press(kParaItemEndCaps, m_bEndCaps, &CKOpInLinePara::OnBarEndCaps); return;
    case 111: press(kParaItemCenter, m_bCenterLine, &CKOpInLinePara::OnBarCenterLine); return;
    case 112: press(kParaItemClosed, m_bClosed, &CKOpInLinePara::OnBarClosed); return;
    case 2: {
        BOOL on = int(value) != 0;
        ckExCheck(this, 0, kParaItemClosed, on);
        OnBarClosed();
        return;
    }
    case 113: OnBarExec(); return;
    default: CKOpInLine::ckSetCmdValue(index, value, mode);
    }
}

void CKOpInLinePara::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 2: cmdUI->Enable(1); return;
    case 110: cmdUI->SetCheck(m_bEndCaps); return;
    case 111: cmdUI->SetCheck(m_bCenterLine); return;
    case 112: cmdUI->SetCheck(m_bClosed); return;
    case 113: OnUpdateBarExec(cmdUI); return;
    default: CKOpInLine::ckUpdateCmdUI(index, cmdUI);
    }
}
