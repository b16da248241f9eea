// SXF features of ordinate and coordinate dimensions, which the standard has no feature for:
// leader polylines, origin figures, point marks, terminal marks and value texts as primitives.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/geom/projection.h"
#include "db/geom/sub_grp.h"
#include "db/sxf/sxf_write_ann.h"
#include "db/sxf/sxf_write_lead.h"
#include "db/text/dimo.h"
#include "db/text/dimz.h"
#include "outside/sxf/sxf_records.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Points no more than 1e-6 apart count as one; the leader below uses this to leave out segments of
// no length.
bool nearOrd(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y) <= 1e-6; }

} // namespace

// ---- ordinate dimension ----

int CZlDimo::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    // The leader as the figure draws it: the figure is built for its points only.
    std::unique_ptr<CZlSubGrp> fig(ckCalcDrawFig(grp));
    // Building the figure is what brings m_legs up to date, so it has to happen before they are
    // read; the figure itself can go at once.
    fig.reset();
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    std::vector<tagDVT2D> pts{m_legs[0]};
    // Each leg point is compared with its direct predecessor: (0,0), (5,0), (5,0), (5,8) gives a
    // polyline of three points. The first point is always kept.
    for (int i = 1; i < 4; ++i)
        if (!nearOrd(m_legs[i], m_legs[i - 1])) pts.push_back(m_legs[i]);
    if (!sxfann::writePolyline(h, pts.data(), int(pts.size()), *o)) return 0;
    return sxfann::writeText(h, h.colour, sxfann::dimTextBlock(*grp, *this, *o));
}

// ---- coordinate dimension ----

int CZlDimz::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    CZlBase* base = grp->thisDbBase();
    const double s = sxfann::sheetScale(*grp);
    const double Lt = m_termLength * s, Nm = m_markHeight * s, Ge = m_overshoot * s;
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    // Value texts take the second colour, while leader, marks and arms keep the head's own.
    const int textColour = grp->_ckGetSXFColorCode(m_mcColor2);
    const _CZlFont& font = m_strAttr.m_font;

    if (m_dimAttr.m_byKind == 24) {
        // With sw2 off, kind 24 returns 0 before any feature is written, the same result as a
        // failed write.
        if (!m_dimAttr.kmDimA_sw2()) return 0;
        if (m_dimAttr.kmDimA_sw1()) {
            // The two arms: (dx, dy) points from the origin to the arm's foot.
            const tagDVT2D& O = m_pts[0];
            for (const tagDVT2D along : {tagDVT2D{0.0, 1.0}, tagDVT2D{1.0, 0.0}}) {
                // Swapping and negating the components gives the perpendicular that leads away
                // from the arm: (0,1) gives (-1,0), and (1,0) gives (0,-1). With O = (0,0), Nm =
                // 10 and Lt = 4, the first arm starts at A = (-10,0) and its tip is (-10,14).
                const tagDVT2D back{-along.y, -along.x};
                const tagDVT2D A{O.x + Nm * back.x, O.y + Nm * back.y};
                const tagDVT2D tip{A.x + 3.5 * Lt * along.x, A.y + 3.5 * Lt * along.y};
                if (Nm > 0.0 && !sxfann::writeSegment(h, O, A, *o)) return 0;
                if (Lt > 0.0) {
                    if (!sxfann::writeSegment(h, A, tip, *o)) return 0;
                    if (!sxfann::writeTermMark(h, 1, tip, A, Lt, *o)) return 0;
                }
                // Lt / 2 is the radius of the circle round A, so the tail crosses it and sticks
                // out by Ge. If Lt is zero, the circle is left out and the tail is Ge alone.
                const double tail = Lt / 2 + Ge;
                if ((Lt > 0.0 || Ge > 0.0) && !sxfann::writeSegment(h, A, {A.x + tail * back.x, A.y + tail * back.y}, *o))
                    return 0;
                if (Lt > 0.0 && !sxfann::writeCircle(h, A, Lt / 2, *o)) return 0;
            }
        }
        tagDVT2D at[2];
        ckGetDimzOrgTextVt(base, &at[0], &at[1], nullptr);
        const QString* texts[2] = {&m_strAttr.m_str, &m_yText};
        for (int i = 0; i < 2; ++i) {
            QString text = *texts[i];
            // The conversion works on a copy, so the entity keeps its text as entered.
            if (base->ckGetCZlEnv()->kGetEnvAntDosCv()) {
                QString half;
                muStr2HalfWidth(text, half);
                text = half;
            }
            sxf::DimText t = sxfann::textBlock(*grp, text, font, at[i], *o);
            t.b_pnt = i == 0 ? 4 : 2;
            if (!sxfann::writeText(h, textColour, t)) return 0;
        }
        return 1;
    }

    // Point mark at the measured point.
    const tagDVT2D& P = m_pts[1];
    const tagDVT2D& E = m_pts[3];
    // Nm is the full size of the mark: the circle's diameter or the length of each cross stroke.
    // Other kinds write no mark.
    if (ckMarkKind() == 1) {
        if (!sxfann::writeCircle(h, P, Nm / 2, *o)) return 0;
    } else if (ckMarkKind() == 2) {
        if (!sxfann::writeSegment(h, {P.x, P.y - Nm / 2}, {P.x, P.y + Nm / 2}, *o) ||
            !sxfann::writeSegment(h, {P.x - Nm / 2, P.y}, {P.x + Nm / 2, P.y}, *o))
            return 0;
    }
    if (m_dimAttr.kmDimA_sw1()) {
        if (!sxfann::writeTermMark(h, m_dimAttr.m_byTermStart, P, E, Lt, *o)) return 0;
        if (!sxfann::writeSegment(h, P, E, *o)) return 0;
        if (m_dimAttr.m_byKind == 25) {
            // The line under the text, to the foot of the frame's corner on the leader's line.
            const tagDVT2D& F = m_dimAttr.m_byLeaderMode == 3 ? m_textBox[0] : m_textBox[1];
            // m_pts[4] serves as a direction here, not a position; the factor 10 merely sets a
            // second point to define the line through E.
            const tagDVT2D far{E.x + 10 * m_pts[4].x, E.y + 10 * m_pts[4].y};
            tagDVT2D foot = E;
            _kGetPrjVt_Line(&F, &E, &far, &foot, nullptr);
            if (!sxfann::writeSegment(h, E, foot, *o)) return 0;
        }
    }

    // Value lines from the first line's reference point down.
    const QString value = ckCalDimzValueStr(grp, 1);
    const QStringList lines = sxflead::textLines(value);
    const double a = std::atan2(font.m_vtDir.y, font.m_vtDir.x);
    _CZlFont f = font;
    tagDVT2D ref = m_pts[2];
    if (lines.size() > 1) {
        // The call needs the original placement, so f.m_byPlace may change to 3 only afterwards;
        // every row is then written with that placement from its own reference point.
        ref = grp->ckCalChxTextRefVt(m_pts[2], a, reinterpret_cast<const char16_t*>(value.utf16()), &f, f.m_byPlace,
                                     3);
        f.m_byPlace = 3;
    }
    ref = {ref.x + font.m_dRefOffX * s, ref.y + font.m_dRefOffY * s};
    // The text direction turned a quarter clockwise: angle 0 gives (0,-1), 90 degrees gives (1,0).
    const tagDVT2D down{std::sin(a), -std::cos(a)};
    // Negative until a row has been written, so empty rows at the start do not push the first
    // visible one down.
    double lastHeight = -1.0;
    for (const QString& line : lines) {
        QString clean;
        muStrClearCntlCode(line, clean);
        if (clean.isEmpty()) continue;
        if (lastHeight >= 0.0) {
            // With a scaled pitch of 2 and a previous row 3.5 high, the reference moves by 5.5.
            // Skipped empty rows add nothing.
            const double step = font.m_dLinePitch * s + lastHeight;
            ref = {ref.x + down.x * step, ref.y + down.y * step};
        }
        const sxf::DimText t = sxfann::textBlock(*grp, line, f, ref, *o);
        if (!sxfann::writeText(h, textColour, t)) return 0;
        lastHeight = t.height;
    }
    return 1;
}
