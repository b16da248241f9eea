// Parameter execution of leader texts and of the parametric entities moved by another
// parameter.

#include "db/core/ent_grp.h"
#include "db/core/ppp_tbl.h"
#include "db/geom/projection.h"
#include "db/geom/vec_angle.h"
#include "db/special/param_a.h"
#include "db/special/param_exe.h"
#include "db/special/paraml.h"
#include "db/special/paramr.h"
#include "db/text/ltext.h"

#include <algorithm>
#include <cmath>

namespace {

bool exeSamePt(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
}

// f starts as a, so a projection that writes nothing gives a back.
tagDVT2D exeFoot(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    tagDVT2D f = a;
    double t = 0.0;
    _kGetPrjVt_Line(&p, &a, &b, &f, &t);
    return f;
}

} // namespace

// Codes 607, 608 and 609 name the tip, knee and end. They are collected as flags first, so a code
// listed twice moves its point once. The result is 1 on every path, so executeEntries does not
// list a leader text as failed.
int CZlLtext::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    tagDVT2D* pts[3] = {&m_vtTip, &m_vtKnee, &m_vtEnd};
    bool listed[3] = {false, false, false};
    for (int i = 0; i < n; ++i) {
        const int k = int(items[i].m_wPntCode) - 607;
        if (k >= 0 && k < 3) listed[k] = true;
    }
    tagDVT2D knee = m_vtKnee;
    for (int k = 0; k < 3; ++k) {
        if (!listed[k]) continue;
        // The old place is copied because pts[k] is also the output.
        const tagDVT2D p = *pts[k];
        info.ckGetDesRefVT(p, p, pts[k]);
    }
    // An end that is not listed keeps its offset from a moved knee: when the knee goes from (10,
    // 0) to (15, 0), an end at (20, 0) goes to (25, 0).
    if (listed[1] && !listed[2]) {
        const tagDVT2D d{m_vtKnee.x - knee.x, m_vtKnee.y - knee.y};
        m_vtEnd = {m_vtEnd.x + d.x, m_vtEnd.y + d.y};
    }
    coInvalidate();
    ckCalReg2D(nullptr, info.thisEntGrp());
    return 1;
}

// The new points are built in v and reach m_vt after the test that points 3 and 4 stay apart. A -1
// therefore leaves the points as they were, and executeEntries does not list the entity, since it
// looks for 0.
int CZlParaml::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    // Code 603 names point 0, 606 + j point j.
    tagDVT2D v[kPtCn];
    std::copy(m_vt, m_vt + kPtCn, v);
    bool mark[kPtCn] = {};
    for (int i = 0; i < n; ++i) {
        const int code = items[i].m_wPntCode;
        if (code <= 600 || code >= 821) continue;
        const int j = code == 603 ? 0 : code - 606;
        // Code 607 gives point 1 and 610 gives point 4; a code such as 612 gives 6 and marks
        // nothing.
        if (j >= 0 && j <= 4) mark[j] = true;
    }
    if (info.ckIsAngle()) {
        for (int j = 0; j <= 4; ++j)
            if (mark[j]) info.ckGetDesVT(v[j], &v[j]);
    } else {
        const tagDVT2D F = exeFoot(info.m_base, m_vt[3], m_vt[4]);
        tagDVT2D P{0.0, 0.0};
        info.ckGetParamDir(m_vt[3], m_vt[4], &P);
        const tagDVT2D D{m_vt[4].x - m_vt[3].x, m_vt[4].y - m_vt[3].y};
        tagDVT2D N{-D.y, D.x};
        // Points 3 and 4 in one place have no normal, so the direction from 2 to 4 takes its part.
        if (std::hypot(N.x, N.y) < 1e-6) N = {m_vt[4].x - m_vt[2].x, m_vt[4].y - m_vt[2].y};
        auto own = [&](int j) { info.ckGetDesRefVT(m_vt[j], m_vt[j], &v[j]); };
        auto byF = [&](int j) { info.ckGetDesRefVT(m_vt[j], F, &v[j]); };
        if (std::fabs(N.x * P.y - N.y * P.x) >= 1e-6) {
            if (mark[1] || mark[3]) {
                own(1);
                byF(3);
            }
            if (mark[2] || mark[4]) {
                own(2);
                byF(4);
            }
        } else {
            if (mark[1]) own(1);
            if (mark[2]) own(2);
            if (mark[3] || mark[4]) {
                byF(3);
                byF(4);
            }
        }
        if (info.ckIsRadius()) {
            // The feet bring 3 and 4 back opposite 1 and 2. The new v[3] lies on the old line, so
            // the second projection still uses that line.
            v[3] = exeFoot(v[1], v[3], v[4]);
            v[4] = exeFoot(v[2], v[3], v[4]);
        }
        if (mark[0]) info.ckGetDesRefVT(m_vt[0], m_vt[0], &v[0]);
    }
    if (std::hypot(v[4].x - v[3].x, v[4].y - v[3].y) < 1e-6) return -1;
    std::copy(v, v + kPtCn, m_vt);
    _ckCalTextRefOffset(m_vt[3], m_vt[4], nullptr);
    coInvalidate();
    return 1;
}

int CZlParamr::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    tagDVT2D v[kPtCn];
    std::copy(m_vt, m_vt + kPtCn, v);
    bool mark[kPtCn] = {};
    for (int i = 0; i < n; ++i) {
        const int k = int(items[i].m_wPntCode) - 607;
        if (k >= 0 && k < kPtCn) mark[k] = true;
    }
    // A fillet ignores the marks and rebuilds the three points. With centre (5, 5), new radius 3,
    // u = (1, 0) and a text offset of (4, 0), points 1 and 2 become (8, 5) and (12, 5).
    if (info.ckIsFillet()) {
        tagDVT2D u;
        _kGet2dDirOf2P(&m_vt[1], &m_vt[0], &u);
        const tagDVT2D off{m_vt[2].x - m_vt[1].x, m_vt[2].y - m_vt[1].y};
        v[0] = info.m_newCent;
        v[1] = {v[0].x + info.m_dNewVal * u.x, v[0].y + info.m_dNewVal * u.y};
        v[2] = {v[1].x + off.x, v[1].y + off.y};
    } else if (info.ckIsLength()) {
        // Marked points take the displacement of point 0, not their own, so a symmetric length
        // cannot pull them to different sides. p0 starts as the old point because ckGetDesVT
        // writes nothing where it stays.
        tagDVT2D p0 = m_vt[0];
        info.ckGetDesVT(m_vt[0], &p0);
        const tagDVT2D d{p0.x - m_vt[0].x, p0.y - m_vt[0].y};
        for (int k = 0; k < kPtCn; ++k)
            if (mark[k]) v[k] = {m_vt[k].x + d.x, m_vt[k].y + d.y};
    } else {
        for (int k = 0; k < kPtCn; ++k) {
            if (!mark[k]) continue;
            if (info.ckIsRadius())
                info.ckGetDesRefVT_Paramr(m_vt[k], m_vt[k], &v[k]);
            else
                info.ckGetDesVT(m_vt[k], &v[k]);
        }
    }
    if (exeSamePt(v[0], v[1])) return -1;
    std::copy(v, v + kPtCn, m_vt);
    coInvalidate();
    return 1;
}

int CZlParamA::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    tagDVT2D v[kPtCn];
    std::copy(m_vt, m_vt + kPtCn, v);
    if (info.ckIsFillet()) {
        // The fillet branch uses the number of items, not their codes: points 1 to cn - 1 are
        // scaled about point 0 and carried to the new centre.
        const int cn = std::min(n, kPtCn);
        if (cn > 1) {
            const double d = std::hypot(m_vt[1].x - m_vt[0].x, m_vt[1].y - m_vt[0].y);
            if (d < 1e-10) return 0;
            // Point 1 lands at the new radius: with d = 10 and a new value of 5, s is 0.5 and an
            // offset of (0, 20) becomes (0, 10).
            const double s = info.m_dNewVal / d;
            for (int k = 1; k < cn; ++k)
                v[k] = {info.m_newCent.x + s * (m_vt[k].x - m_vt[0].x), info.m_newCent.y + s * (m_vt[k].y - m_vt[0].y)};
        }
        v[0] = info.m_newCent;
    } else {
        for (int i = 0; i < n; ++i) {
            const int code = items[i].m_wPntCode;
            if (code <= 600 || code >= 821) continue;
            const int k = code - 607;
            // v[k] is input and output, so a code must be listed once; a repeat would move the
            // point again.
            if (k >= 0 && k < kPtCn) info.ckGetDesVT(v[k], &v[k]);
        }
    }
    const double dx = v[0].x - v[3].x, dy = v[0].y - v[3].y;
    // Point 0 must stay clear of points 1, 2 and 3. The 0 leaves m_vt unchanged and makes
    // executeEntries list the entity as failed.
    if (dx * dx + dy * dy < 1e-12 || exeSamePt(v[0], v[1]) || exeSamePt(v[0], v[2])) return 0;
    std::copy(v, v + kPtCn, m_vt);
    _coCalTextPDO(nullptr);
    return 1;
}
