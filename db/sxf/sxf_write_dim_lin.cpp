// SXF features of the linear, half and chamfer dimensions.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/sxf/sxf_write_ann.h"
#include "db/text/dim_env.h"
#include "db/text/dimc.h"
#include "db/text/diml.h"
#include "db/text/dims.h"
#include "db/text/text_measure.h"

#include <cmath>

namespace {

// Turns the stored points of three dimension kinds into LINEAR_DIMENSION or LABEL records, plus
// loose segments for parts that go outside the record. Each writer fills a zeroed record with
// head, line or vertices, arrows and text and hands it to putFeature; leader and auxiliary
// segments follow only once that has succeeded. A stub or write that fails ends the method with 0
// at once. Stored lengths such as shaft and terminal are multiplied by the sheet scale s, while
// the points are used as they are and only moved by the origin.
tagDVT2D addLin(const tagDVT2D& a, const tagDVT2D& b) { return {a.x + b.x, a.y + b.y}; }
tagDVT2D subLin(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }
tagDVT2D mulLin(const tagDVT2D& a, double f) { return {a.x * f, a.y * f}; }
double distLin(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The extension line as written: the stored one when shown and of some length, else its stub
// on the dimension line; false when no stub can be made.
bool shownOrStubLin(bool shown, const tagDVT2D& start, const tagDVT2D& end, const tagDVT2D* dimLn, int index,
                    const tagDVT2D* measured, tagDVT2D* out) {
    // The stored line is copied before the test, so the stub call receives out already filled with
    // it and not with unset points.
    out[0] = start;
    out[1] = end;
    if (shown && distLin(start, end) > 1e-6) return true;
    return _kGetSXFStubOnDimLn(dimLn, index, out, measured) != 0;
}

} // namespace

int CZlDiml::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    const tagDVT2D o = *origin;
    const double s = sxfann::sheetScale(*grp);
    const tagDVT2D* p = m_diml.pts;
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    sxf::LinearDimRec r{};
    sxfann::putHead(r, h);
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    tagDVT2D ln[2] = {p[4], p[5]};
    // With the arrows outside, the line overruns both tips: for p[4] = (0, 0), p[5] = (10, 0), s =
    // 1 and both shaft lengths 5 it runs from (-5, 0) to (15, 0). Coinciding points give atan2(0,
    // 0) = 0, so the overrun is then horizontal. The arrows below still sit on p[4] and p[5], not
    // on the lengthened ends.
    if (!inside) {
        const double a = std::atan2(p[5].y - p[4].y, p[5].x - p[4].x);
        const tagDVT2D u{std::cos(a), std::sin(a)};
        ln[0] = subLin(p[4], mulLin(u, m_diml.shaftLength * s));
        ln[1] = addLin(p[5], mulLin(u, m_diml.shaftLength2 * s));
    }
    sxfann::putDimLine(r, ln[0], ln[1], o);
    const tagDVT2D measured[2] = {p[0], p[1]};
    tagDVT2D e1[2], e2[2];
    if (!shownOrStubLin(m_dimAttr.kmDimA_sw1() != 0, p[6], p[8], ln, 0, measured, e1) ||
        !shownOrStubLin(m_dimAttr.kmDimA_sw2() != 0, p[7], p[9], ln, 1, measured, e2))
        return 0;
    r.ext1 = sxfann::extLine(p[0], e1, o);
    r.ext2 = sxfann::extLine(p[1], e2, o);
    r.arr1 = sxfann::dimArrow(m_dimAttr.m_byTermStart, m_diml.termLengthStart, s, inside, p[4], o);
    r.arr2 = sxfann::dimArrow(m_dimAttr.m_byTermEnd, m_diml.termLengthEnd, s, inside, p[5], o);
    r.text = sxfann::dimTextBlock(*grp, *this, o);
    // The text flag follows the coded string: an empty text is marked 0.
    r.text.flg = r.text.str[0] ? 1 : 0;
    if (!sxfann::putFeature("LINEAR_DIMENSION", &r)) return 0;
    const int lm = m_dimAttr.m_byLeaderMode;
    const double w = r.text.width;
    if (lm <= 1) return 1;
    if (lm == 2 || lm == 3) return sxfann::writeTextLeader(h, p[10], p[12], m_diml.leaderDir, w, o);
    if (lm == 4 || lm == 5) {
        // Mode 4 carries the line on from the second tip, mode 5 from the first. The segment
        // passes k by the text width: end (10, 0), p[10] = (10, 0), k = (14, 0) and w = 6 give a
        // segment from (10, 0) to (20, 0).
        const tagDVT2D& end = lm == 4 ? p[5] : p[4];
        const tagDVT2D& k = p[12];
        const tagDVT2D dk = subLin(k, end);
        // When k lies within 1e-6 of the tip (squared: 1e-12), the terminal length is added to the
        // text width.
        const double wide = w + (dk.x * dk.x + dk.y * dk.y < 1e-12 ? m_diml.termLengthStart * s : 0.0);
        const double d = distLin(k, p[10]);
        // Guards the division when k and p[10] coincide; the direction is then the x axis.
        const tagDVT2D u = d < 1e-200 ? tagDVT2D{1.0, 0.0} : mulLin(subLin(k, p[10]), 1.0 / d);
        return sxfann::writeSegment(h, end, addLin(k, mulLin(u, wide)), o);
    }
    return 0;
}

int CZlDims::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    const tagDVT2D o = *origin;
    CZlBase* base = grp->thisDbBase();
    const double s = sxfann::sheetScale(*grp);
    const tagDVT2D* p = m_dims.pts;
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    sxf::LinearDimRec r{};
    sxfann::putHead(r, h);
    const int kind = m_dimAttr.m_byKind;
    // Kinds 3 and 4 take their text mode from a different environment setting than the other
    // kinds, and the mode affects the line end e1 obtained below.
    const int mode = (kind == 3 || kind == 4) ? base->ckGetCZlEnv()->kGetEnvDimMode_srun()
                                              : base->ckGetCZlEnv()->kGetEnvDimMode_sstd();
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 0);
    const _CZlFont& f = m_strAttr.m_font;
    // p[4] is the terminal tip, p[8] the open end, p[2] and p[3] the reference points.
    const tagDVT2D& tip = p[4];
    const tagDVT2D& open = p[8];
    tagDVT2D e0, e1;
    ckGetDimentionVt(mode, addLin(tip, subLin(p[2], p[3])), f.m_dWidth, vol.m_dWidth, vol.m_dHeight, s, &e0, &e1);
    const double t = (f.m_dWidth + f.m_dCharPitch) * s + 0.5 * vol.m_dWidth;
    const double hh = distLin(p[2], p[3]);
    // Moves the open end away from the tip by t / hh of the open-to-tip distance: tip (10, 0),
    // open (4, 0), t = 3 and hh = 6 give (1, 0). The shift equals t only when that distance equals
    // hh. Coinciding reference points leave the open end in place and avoid dividing by zero.
    const tagDVT2D start = std::fabs(hh) <= 1e-6 ? open : addLin(open, mulLin(subLin(open, tip), t / hh));
    const tagDVT2D ln[2] = {start, e1};
    sxfann::putDimLine(r, ln[0], ln[1], o);
    const tagDVT2D measured[2] = {p[0], p[1]};
    const tagDVT2D d = subLin(tip, open);
    // The open side has no stored extension line, so the one at the tip is shifted by open minus
    // tip and then passed to the stub call, whatever the switches say.
    tagDVT2D e1st[2] = {subLin(p[5], d), subLin(p[6], d)};
    if (!_kGetSXFStubOnDimLn(ln, 0, e1st, measured)) return 0;
    tagDVT2D e2nd[2];
    // Switch 1 and p[5], p[6] belong to the tip, which is side 2 of the record; side 1 is the open
    // end. The same swap puts the start terminal into arr2 below, while arr1 gets kind 0 with no
    // length.
    if (!shownOrStubLin(m_dimAttr.kmDimA_sw1() != 0, p[5], p[6], ln, 1, measured, e2nd)) return 0;
    r.ext1 = sxfann::extLine(p[0], e1st, o);
    r.ext2 = sxfann::extLine(p[1], e2nd, o);
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    r.arr1 = sxfann::dimArrow(0, 0.0, s, inside, open, o);
    r.arr2 = sxfann::dimArrow(m_dimAttr.m_byTermStart, m_dims.termLength, s, inside, tip, o);
    r.text = sxfann::dimTextBlock(*grp, *this, o);
    return sxfann::putFeature("LINEAR_DIMENSION", &r);
}

int CZlDimc::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    const tagDVT2D o = *origin;
    const double s = sxfann::sheetScale(*grp);
    const tagDVT2D* p = m_dimc.pts;
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    sxf::LabelRec r{};
    sxfann::putHead(r, h);
    // Only the first line of a value text of several lines.
    QString value;
    ckCalDimnValueStr(grp, &value, 0);
    if (muTxtGetLineCn(value) > 0) value = dimenv::splitDimLines(value).front();
    const _CZlFont& f = m_strAttr.m_font;
    const tagDVT2D* v = ckGetVtVal();
    r.text = sxfann::textBlock(*grp, value, f, {v->x + f.m_dRefOffX * s, v->y + f.m_dRefOffY * s}, o);
    const double w = r.text.width;
    const tagDVT2D& k = p[3];
    tagDVT2D dir = m_dimc.leaderDir;
    // Modes 0 and 1 continue the leader's own direction under the text; higher modes use the
    // stored direction. With p[2] = (0, 0), k = (3, 4) and w = 10 the direction is (0.6, 0.8) and
    // the last vertex (9, 12).
    if (m_dimAttr.m_byLeaderMode <= 1) {
        const double a = std::atan2(k.y - p[2].y, k.x - p[2].x);
        dir = {std::cos(a), std::sin(a)};
    }
    const tagDVT2D verts[3] = {p[2], k, addLin(k, mulLin(dir, w))};
    r.vertex_number = 3;
    for (const tagDVT2D& q : verts) {
        r.vertex_x.push_back(q.x - o.x);
        r.vertex_y.push_back(q.y - o.y);
    }
    const int kind = m_dimAttr.m_byTermStart;
    r.arr_code = sxfann::arrowCode(kind);
    r.arr_r = sxfann::arrowSize(kind, m_dimc.termLength, s);
    if (!sxfann::putFeature("LABEL", &r)) return 0;
    tagDVT2D a, b;
    // The auxiliary line is a separate segment after the label; if it is switched off or cannot be
    // calculated, the label alone counts as success.
    if (m_dimAttr.kmDimA_sw1() && _ckCalcAuxLineVts(&a, &b, s)) return sxfann::writeSegment(h, a, b, o);
    return 1;
}
