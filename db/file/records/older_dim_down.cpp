// Dimensions written for an older revision: written as they are, as a changed copy, or
// replaced wholly or partly by the lines, arcs, circles and texts that draw them.

#include "db/file/records/older_write.h"

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/str_util.h"
#include "db/geom/sub_marks.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "db/text/dim.h"
#include "db/text/dim_geo.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimr.h"
#include "db/text/dimz.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kDownTol = 1e-6;

using OwnedEnt = std::unique_ptr<CZlEnt, CKObjZilDel>;

// Counters of the block names "Dima_", "Dimr_", "Dimd_", "Dimc_", "Dimk_", "Dimz_".
std::array<int, 6> g_dimBlockNo{};

int dimNameSlot(int type) {
    switch (type) {
    case 13:
        return 0;
    case 15:
        return 1;
    case 17:
        return 2;
    case 18:
        return 3;
    case 19:
        return 4;
    default:
        return 5;
    }
}

QString dimBlockName(int type) {
    static const char* const names[6] = {"Dima_", "Dimr_", "Dimd_", "Dimc_", "Dimk_", "Dimz_"};
    const int slot = dimNameSlot(type);
    const int n = g_dimBlockNo[size_t(slot)]++;
    return QString::fromLatin1(names[slot]) + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

double downDist(const tagDVT2D& a, const tagDVT2D& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Characters that make a TrueType value text unreadable to the older revisions.
bool hasBreakChars(const QString& s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == 0x0D || u == 0x0A || u == 0xE08A || u == 0xE088 || u == 0xE086 || u == 0xE08C ||
            u == 0xE08B || u == 0xE087)
            return true;
    }
    return false;
}

// Whether the class is converted for revision rev (else written as it is).
bool convertedClass(CZlDim& dim, int rev) {
    switch (dim.ckType()) {
    case 13:
        return rev < 16;
    case 15:
    case 16:
    case 17:
    case 18:
        return rev < 11;
    case 19:
        return rev < 4 || (rev <= 15 && dim.m_dimAttr.m_byLeaderMode > 3);
    case 71:
        return rev <= 16;
    default:
        return false;
    }
}

// One conversion: what it makes is written at once (drawing and symbol files) or gathered
// for a block (the member list of a block).
class DimDown {
public:
    DimDown(CZlEntGrp& grp, plat::CFile* file, CZlDim& dim, int rev, int mode)
        : m_grp(grp), m_file(file), m_dim(dim), m_rev(rev), m_mode(mode) {
        if (CZlBase* b = grp.thisDbBase()) {
            b->ckGetCZlEnv()->ckGetPScale(&m_scale, nullptr);
            m_oldText = b->ckGetCZlEnv()->kGetEnvAntDosCv() != 0;
        }
        m_attr = dim;
        m_attr.m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
        m_attr.m_byLType = 1;
    }

    double scale() const { return m_scale; }
    // The text in full width when the drawing's old-text conversion is on.
    QString oldTextForm(const QString& text) const {
        QString wide;
        return m_oldText && muStr2FullWidthWithFC(text, wide) > 0 ? wide : text;
    }

    // A member made by the conversion.
    void member(CZlEnt* made) {
        OwnedEnt owned(made);
        if (m_mode == 99) {
            made->m_bySymb = 0;
            m_parts.push_back(std::move(owned));
            return;
        }
        made->m_bySymb = 1;
        _ckWriteEntRecord(&m_grp, made, zlOlderRecordMode(m_rev), m_file, m_mode);
    }
    // A dimension copy written in place of the dimension (before members: a copy of it into
    // the block in block-member mode); the caller keeps copy.
    void plain(CZlEnt* copy, bool beforeMembers) {
        if (m_mode == 99 && beforeMembers) {
            // The caller keeps its copy: the block gets one of its own.
            OwnedEnt owned(static_cast<CZlEnt*>(copy->ckDup(&m_grp)));
            if (!owned) throw plat::CMemoryException();
            owned->m_bySymb = 0;
            m_parts.push_back(std::move(owned));
            return;
        }
        _ckWriteEntRecord(&m_grp, copy, zlOlderRecordMode(m_rev), m_file, m_mode == 99 ? 0 : m_mode);
    }

    void line(const tagDVT2D& p, const tagDVT2D& q) {
        if (downDist(p, q) <= kDownTol) return;
        member(new CZlLine(m_attr, p, q));
    }
    void circle(const tagDVT2D& c, double r) {
        auto* e = new CZlCirc(c, r);
        static_cast<_CZlEntAttr&>(*e) = m_attr;
        member(e);
    }
    void arc(const tagDVT2D& c, double r, const tagDVT2D& from, const tagDVT2D& to, int dir) {
        auto* e = new CZlArc();
        static_cast<_CZlEntAttr&>(*e) = m_attr;
        e->vc() = c;
        e->r = r;
        e->vs() = from;
        e->ve() = to;
        e->dir = dir ? 1 : 0;
        member(e);
    }
    void text(const tagDVT2D& at, const QString& s, int place) {
        if (s.isEmpty()) return;
        _CZlEntAttr a = m_attr;
        a.m_mcColor1 = m_dim.m_mcColor2;
        a.m_byPen1 = m_dim.m_byPen2;
        a.m_byLType = m_dim.m_byLType;
        _CZlFont f = m_dim.m_strAttr.m_font;
        if (place >= 0) f.m_byPlace = BYTE(place);
        member(new CZlAText(a, at, f, s));
    }
    // A terminator as lines (arrow, slash) or a circle of the mark's radius (dots).
    void term(int kind, const tagDVT2D& tip, const tagDVT2D& from, double size) {
        std::unique_ptr<CKZlSubTerm> t(CKZlSubTerm::_ckCreate(kind, tip, from, size));
        if (!t) return;
        const _CKZlTerm& m = t->m_term;
        switch (m.m_nKind) {
        case 1:
            line(m.m_vt[1], m.m_vt[0]);
            line(m.m_vt[2], m.m_vt[0]);
            break;
        case 2:
            line(m.m_vt[0], m.m_vt[1]);
            break;
        case 3:
        case 4:
            circle(m.m_vt[0], size / 6);
            break;
        default:
            break;
        }
    }

    // Block-member mode: the gathered entities as one block record in the dimension's place.
    // 2 when written, 0 when nothing was gathered.
    int flushBlock(const tagDVT2D& ins) {
        if (m_mode != 99 || m_parts.empty()) return 0;
        OwnedEnt owned(new CZlBlock(&m_grp));
        auto* blk = static_cast<CZlBlock*>(owned.get());
        static_cast<_CZlEntAttr&>(*blk) = m_dim;
        blk->m_wFlag &= WORD(~(_CZlEntAttr::SELECTED));
        blk->m_bySymb = m_dim.m_bySymb;
        blk->m_vtIns = ins;
        blk->m_dAngle = 0.0;
        blk->m_dScale = 1.0;
        blk->m_strName = dimBlockName(m_dim.ckType());
        for (OwnedEnt& p : m_parts)
            blk->thisGrp()->ckInc(p.release(), 1, 0, nullptr);
        m_parts.clear();
        blk->ckCalReg2D(nullptr, &m_grp);
        _ckWriteEntRecord(&m_grp, blk, m_rev, m_file, 0);
        return 2;
    }

    CZlEntGrp& m_grp;
    plat::CFile* m_file;
    CZlDim& m_dim;
    int m_rev;
    int m_mode;
    double m_scale = 1.0;
    bool m_oldText = false;
    _CZlEntAttr m_attr;
    std::vector<OwnedEnt> m_parts;
};

// A copy of the dimension (owned).
template <class T> std::unique_ptr<T, CKObjZilDel> dimCopy(T& d, CZlEntGrp& grp) {
    return std::unique_ptr<T, CKObjZilDel>(dynamic_cast<T*>(static_cast<CZlEnt*>(d.ckDup(&grp))));
}

// Length of the arc about c from a to b in direction dir (1 counter-clockwise).
double arcLen(const tagDVT2D& c, double r, const tagDVT2D& a, const tagDVT2D& b, int dir) {
    const double t = dir ? dimgeo::ccwAngle(c, a, b) : dimgeo::ccwAngle(c, b, a);
    return t * r;
}

// The arc member of the angle and arc-length forms: from the arc end the text lies beyond,
// round to the far corner of the value-text box.
void angleArcMember(DimDown& w, CZlDim& d, const _CZlDima& g) {
    const tagDVT2D K = g.pts[0], A1 = g.pts[3], A2 = g.pts[4], T = g.pts[10];
    if (downDist(A1, A2) <= kDownTol) return;
    const double r = downDist(K, A1);
    if (r <= kDownTol) return;
    const double len0 = downDist(A1, T) <= kDownTol ? 0.0 : arcLen(K, r, A2, T, 0);
    const double len1 = downDist(A2, T) <= kDownTol ? 0.0 : arcLen(K, r, A2, T, 1);
    const tagDVT2D start = len1 > len0 ? A1 : A2;
    const int dir = len1 > len0 ? 0 : 1;
    const double half = M_PI * r;
    tagDVT2D best = start;
    double bestLen = -1.0;
    for (int i = 0; i < 2; ++i) {
        const tagDVT2D& c = d.m_textBox[i];
        const tagDVT2D u = dimgeo::dimUnit(dimgeo::sub(c, K));
        const tagDVT2D p{K.x + u.x * r, K.y + u.y * r};
        double l = arcLen(K, r, start, p, dir);
        if (l > half) l = 0.0;
        if (l >= bestLen) {
            bestLen = l;
            best = p;
        }
    }
    w.arc(K, r, start, best, dir);
}

// The leg correction of the angle dimension: a measured point on a line through it moves to
// that line's end nearer the extension line's start.
tagDVT2D legPoint(CZlEntGrp& grp, const tagDVT2D& K, const tagDVT2D& M, const tagDVT2D& A, const tagDVT2D& E,
                  const tagDVT2D& F) {
    CZlEnt* hit = nullptr;
    int index = -1;
    tagDVT2D at = M;
    if (!grp.ckSelObjLine(&at, &hit, &index, 0, 1, 1) || !hit || hit->ckType() != 1) return M;
    const tagDVT2D um = dimgeo::dimUnit(dimgeo::sub(M, K)), ua = dimgeo::dimUnit(dimgeo::sub(A, K));
    if (downDist(um, ua) <= kDownTol) return M;
    auto* line = static_cast<CZlLine*>(hit);
    tagDVT2D cand = downDist(line->vs(), E) < downDist(line->ve(), E) ? line->vs() : line->ve();
    if (downDist(cand, K) <= kDownTol) {
        cand = E;
        if (downDist(E, K) <= kDownTol) cand = dimgeo::add(E, dimgeo::dimUnit(dimgeo::sub(F, E)));
    }
    return downDist(cand, K) > kDownTol ? cand : M;
}

// Angle (below 16) and arc length with a leader line form (4 to 15): a changed copy, with
// line form 1 and the arc member for the leader forms (result 2).
int downAngle(DimDown& w, CZlDima& d, bool legs) {
    auto copy = dimCopy(d, w.m_grp);
    if (!copy) return 0;
    _CZlDima& g = copy->m_dima;
    if (legs) {
        g.pts[1] = legPoint(w.m_grp, g.pts[0], g.pts[1], g.pts[3], g.pts[5], g.pts[7]);
        g.pts[2] = legPoint(w.m_grp, g.pts[0], g.pts[2], g.pts[4], g.pts[6], g.pts[8]);
    }
    if (copy->m_dimAttr.m_byLeaderMode <= 3) {
        w.plain(copy.get(), false);
        return 2;
    }
    copy->m_dimAttr.m_byLeaderMode = 1;
    w.plain(copy.get(), true);
    angleArcMember(w, d, d.m_dima);
    return 2;
}

// Large-arc radius of kind 20 below 11: a copy of kind 12 (result 2).
int downLargeArc(DimDown& w, CZlDimb& d) {
    if (d.m_dimAttr.m_byKind != 20) return 0;
    auto copy = dimCopy(d, w.m_grp);
    if (!copy) return 0;
    copy->m_dimAttr.m_byKind = 12;
    w.plain(copy.get(), false);
    return 2;
}

// Diameter below 11: the auxiliary arcs as members (result 1), or kind 22 as a copy of kind
// 13 measured through the mirrored point (result 2).
int downDiameter(DimDown& w, CZlDimd& d) {
    const _CZlDimd& g = d.m_dimd;
    const tagDVT2D K = g.pts[0];
    const tagDVT2D mirrored{2 * K.x - g.pts[1].x, 2 * K.y - g.pts[1].y};
    const double r = d.ckGetDimnAutoValue(0) / 2;
    int arcs = 0;
    if (d.m_dimAttr.kmDimA_sw1() && downDist(g.pts[1], g.auxPt[0]) >= kDownTol) {
        w.arc(K, r, g.auxPt[0], g.pts[1], g.auxArcDir);
        ++arcs;
    }
    if (d.m_dimAttr.kmDimA_sw2() && downDist(g.auxPt[1], mirrored) >= kDownTol) {
        w.arc(K, r, g.auxPt[1], mirrored, g.auxArcDir ? 0 : 1);
        ++arcs;
    }
    if (arcs) return 1;
    if (d.m_dimAttr.m_byKind != 22) return 0;
    auto copy = dimCopy(d, w.m_grp);
    if (!copy) return 0;
    copy->m_dimAttr.m_byKind = 13;
    copy->m_dimd.pts[1] = mirrored;
    w.plain(copy.get(), false);
    return 2;
}

// Chamfer below 11: kind 21 as a copy of kind 14 keeping its full value text (result 2);
// the extension line as a member.
int downChamfer(DimDown& w, CZlDimc& d) {
    const _CZlDimc& g = d.m_dimc;
    const bool apart = downDist(g.pts[2], g.extBase) >= kDownTol;
    const bool sw1 = d.m_dimAttr.kmDimA_sw1() != 0;
    const bool kind21 = d.m_dimAttr.m_byKind == 21;
    if (!kind21 && !(sw1 && apart)) return 0;
    int r = 1;
    if (kind21) {
        auto copy = dimCopy(d, w.m_grp);
        if (!copy) return 0;
        copy->m_dimAttr.m_byKind = 14;
        QString full;
        d.ckCalDimnValueStr(&w.m_grp, &full, 0);
        copy->m_strAttr.m_str = full.left(256);
        copy->m_dimAttr.ckSetDimA_textFlag(1);
        w.plain(copy.get(), true);
        r = 2;
    }
    if (sw1 || apart) w.line(g.extBase, g.pts[2]);
    return r;
}

// A radius hole below 11: written as a diameter dimension of kind 16 (result 2).
int downRadiusHole(DimDown& w, CZlDimr& d) {
    std::unique_ptr<CZlDimd, CKObjZilDel> dd(new CZlDimd());
    static_cast<_CZlEntAttr&>(*dd) = d;
    dd->m_bySymb = d.m_bySymb;
    dd->m_dimAttr = d.m_dimAttr;
    dd->m_dimAttr.m_byKind = 16;
    dd->m_strAttr = d.m_strAttr;
    dd->m_strAttr.m_str = d.ckGetDimnAutoValueStr(&w.m_grp, 0);
    BYTE rimg[_CZlDimr::kImageSize] = {}, dimg[_CZlDimd::kImageSize] = {};
    d.m_dimr.coToImage(rimg);
    std::memcpy(dimg, rimg, 96);
    std::memcpy(dimg + 96, rimg + 80, 16);
    std::memcpy(dimg + 112, rimg + 96, 32);
    std::memcpy(dimg + 144, rimg + 128, 4);
    dd->m_dimd.coFromImage(dimg);
    w.plain(dd.get(), true);
    return 2;
}

// The radius dimension for revisions below 11: the auxiliary arc as a member (result 1).
int downRadius(DimDown& w, CZlDimr& d) {
    const _CZlDimr& g = d.m_dimr;
    if (!d.m_dimAttr.kmDimA_sw1() || downDist(g.pts[1], g.auxPt) <= kDownTol) return 0;
    w.arc(g.pts[0], d.ckGetDimnAutoValue(0), g.auxPt, g.pts[1], g.auxArcDir);
    return 1;
}

// The coordinate dimension for revisions up to 16: always replaced (result 2).
int downCoord(DimDown& w, CZlDimz& d) {
    const double S = w.scale();
    const int kind = d.m_dimAttr.m_byKind;
    if (kind == 24) {
        if (!d.m_dimAttr.kmDimA_sw2()) return 2;
        const tagDVT2D O = d.m_pts[0];
        const double s = d.m_termLength * S, a = d.m_markHeight * S, b = d.m_overshoot * S;
        const tagDVT2D up{O.x - a, O.y + 3.5 * s}, right{O.x + 3.5 * s, O.y - a};
        if (d.m_dimAttr.kmDimA_sw1()) {
            const tagDVT2D xa{O.x - a, O.y}, ya{O.x, O.y - a};
            w.line(O, xa);
            w.line(xa, up);
            w.term(1, up, xa, s);
            const tagDVT2D x3{O.x - a - s / 2 - b, O.y};
            w.line(xa, x3);
            if (downDist(xa, x3) > kDownTol) w.circle(xa, s / 2);
            w.line(O, ya);
            w.line(ya, right);
            w.term(1, right, ya, s);
            w.line(ya, {O.x, O.y - a - s / 2 - b});
            if (s / 2 > kDownTol) w.circle(ya, s / 2);
        }
        w.text(up, w.oldTextForm(d.m_yText), 4);
        w.text(right, w.oldTextForm(d.m_strAttr.m_str), 2);
        return 2;
    }
    const tagDVT2D M = d.m_pts[1];
    const double h = d.m_markHeight * S / 2;
    if (d.ckMarkKind() == 1) {
        w.circle(M, h);
    } else if (d.ckMarkKind() == 2) {
        w.line({M.x, M.y - h}, {M.x, M.y + h});
        w.line({M.x - h, M.y}, {M.x + h, M.y});
    }
    if (d.m_dimAttr.kmDimA_sw1() && d.m_dimAttr.m_byTermStart)
        w.term(d.m_dimAttr.m_byTermStart, M, d.m_pts[3], d.m_termLength * S);
    w.line(M, d.m_pts[3]);
    if (kind == 25) {
        const tagDVT2D& c = d.m_dimAttr.m_byLeaderMode == 3 ? d.m_textBox[0] : d.m_textBox[1];
        const tagDVT2D p = d.m_pts[3], u = d.m_pts[4];
        const double l2 = u.x * u.x + u.y * u.y;
        if (l2 > 0) {
            const double t = ((c.x - p.x) * u.x + (c.y - p.y) * u.y) / l2;
            w.line(p, {p.x + u.x * t, p.y + u.y * t});
        }
    }
    w.text(d.m_pts[2], d.ckCalDimzValueStr(&w.m_grp, 1), -1);
    return 2;
}

// Arc length below revision 4: arc, text, terminators and extension lines (result 2).
int downArcLength(DimDown& w, CZlDima& d) {
    const _CZlDima& g = d.m_dima;
    const double S = w.scale();
    tagDVT2D K = g.pts[0];
    double r = downDist(K, g.pts[9]);
    const double s = downDist(K, g.pts[1]);
    if (r < s && !d.m_dimAttr.kmDimA_atype() && r > 0) {
        K = {K.x + (K.x - g.pts[9].x) * (s - r) / r, K.y + (K.y - g.pts[9].y) * (s - r) / r};
        r = s;
    }
    w.arc(K, r, g.pts[3], g.pts[4], 1);
    w.text(g.pts[9], d.m_strAttr.m_str, -1);
    w.term(d.m_dimAttr.m_byTermStart, g.pts[3], g.pts[4], g.termLengthStart * S);
    w.term(d.m_dimAttr.m_byTermEnd, g.pts[4], g.pts[3], g.termLengthEnd * S);
    w.line(g.pts[5], g.pts[7]);
    w.line(g.pts[6], g.pts[8]);
    return 2;
}

} // namespace

int CZlEntGrp::ckChxDim2Compatible(plat::CFile* file, CZlDim* dim, int rev, int mode) {
    if (!file && !dim) {
        g_dimBlockNo.fill(0);
        return 0;
    }
    if (!file || !dim || rev >= CZlHead::kCurRevision) return 0;
    // A value text with line breaks in a TrueType font: a copy in the default font.
    OwnedEnt copy;
    CZlDim* work = dim;
    CZlBase* base = thisDbBase();
    if (rev <= 16 && !dim->m_strAttr.m_font.ckIsStrokeFont(base) && hasBreakChars(dim->m_strAttr.m_str)) {
        copy.reset(static_cast<CZlEnt*>(dim->ckDup(this)));
        if (auto* c = dynamic_cast<CZlDim*>(copy.get())) {
            c->m_strAttr.m_font.m_iFont = 0;
            c->ckCalReg2D(nullptr, this);
            work = c;
        } else {
            copy.reset();
        }
    }
    DimDown w(*this, file, *work, rev, mode);
    int r = 0;
    tagDVT2D ins = work->ckGetVtVal() ? *work->ckGetVtVal() : tagDVT2D{0.0, 0.0};
    if (convertedClass(*work, rev)) {
        switch (work->ckType()) {
        case 13:
            if (auto* d = dynamic_cast<CZlDima*>(work)) {
                ins = d->m_dima.pts[0];
                r = downAngle(w, *d, true);
            }
            break;
        case 15:
            if (auto* d = dynamic_cast<CZlDimr*>(work)) {
                ins = d->m_dimr.pts[0];
                if (d->m_dimAttr.ckIsDimRadHole()) {
                    r = downRadiusHole(w, *d);
                    downRadius(w, *d);
                } else {
                    r = downRadius(w, *d);
                }
            }
            break;
        case 16:
            if (auto* d = dynamic_cast<CZlDimb*>(work)) r = downLargeArc(w, *d);
            break;
        case 17:
            if (auto* d = dynamic_cast<CZlDimd*>(work)) {
                ins = d->m_dimd.pts[0];
                r = downDiameter(w, *d);
            }
            break;
        case 18:
            if (auto* d = dynamic_cast<CZlDimc*>(work)) {
                ins = d->m_dimc.pts[2];
                r = downChamfer(w, *d);
            }
            break;
        case 19:
            if (auto* d = dynamic_cast<CZlDima*>(work)) {
                ins = d->m_dima.pts[0];
                r = rev < 4 ? downArcLength(w, *d) : downAngle(w, *d, false);
            }
            break;
        case 71:
            if (auto* d = dynamic_cast<CZlDimz*>(work)) {
                ins = d->m_pts[1];
                r = downCoord(w, *d);
            }
            break;
        default:
            break;
        }
    }
    // The copy of the first step stands for the dimension.
    if (copy && r < 2) {
        w.plain(copy.get(), convertedClass(*work, rev));
        r = 2;
    }
    if (mode == 99) {
        if (w.flushBlock(ins) == 2) return 2;
        return r == 1 ? 0 : r;
    }
    return r;
}
