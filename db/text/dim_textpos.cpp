// Moving the value text of a dimension: the dimension packet and the position modes.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/text/dim.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dim_textpos.h"
#include "db/text/dima.h"
#include "db/text/diml.h"
#include "db/text/dims.h"

#include <algorithm>
#include <cmath>

using namespace dimgeo;

namespace {

bool txposKindIn(int kind, std::initializer_list<int> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

// The packet points into the dimension's own point array, so the dimension must outlive it. The
// class and the kind select the array and its indices; a null dimension or an unhandled kind
// leaves null pointers and zero points.
_CZlDimXPacket::_CZlDimXPacket(CZlDim* dim) : m_pDim(dim) {
    if (!dim) return;
    const int kind = dim->_ckLinKind();
    tagDVT2D* p = nullptr;
    int m0 = -1, m1 = -1, ref = -1, text = -1;
    bool mirrorFirst = false;
    if (auto* l = dynamic_cast<CZlDiml*>(dim); l && kind <= 6 && kind != 5) {
        p = l->m_diml.pts;
        m0 = 4, m1 = 5, ref = 10;
        // Kinds 3 and 4 have a reference point but neither a text point nor a leader direction, so
        // a move must test those two pointers.
        if (kind != 3 && kind != 4) {
            text = 12;
            m_pDir = &l->m_diml.leaderDir;
        }
    } else if (auto* h = dynamic_cast<CZlDims*>(dim); h && (kind == 5 || kind == 18)) {
        p = h->m_dims.pts;
        m0 = 2, m1 = 3, ref = 8;
    } else if (auto* a = dynamic_cast<CZlDima*>(dim); a && (kind == 8 || kind == 9 || kind == 15)) {
        p = a->m_dima.pts;
        m0 = 3, m1 = 4, ref = 9, text = 10;
        m_pDir = &a->m_dima.leaderDir;
    } else if (dim->_ckDimbdrPts()) {
        p = dim->_ckDimbdrPts();
        tagDVT2D* dir = dim->_ckDimbdrLeaderDir();
        if (kind == 12 || kind == 20) {
            m0 = 0, m1 = 1, ref = 2;
        } else if (kind == 13 || kind == 16 || kind == 22) {
            // Both indices name p[1]; mirrorFirst then makes the first measured point its
            // reflection through p[0]. With p[0] at (0,0) and p[1] at (5,0) the pair is (-5,0) and
            // (5,0).
            m0 = 1, m1 = 1, ref = 2, text = 3;
            mirrorFirst = true;
            m_pDir = dir;
        } else if (kind == 14 || kind == 21) {
            m0 = 2, m1 = 4, ref = 3, text = 4;
            m_pDir = dir;
        } else if (kind == 10 || kind == 11 || kind == 19 || kind == 23) {
            m0 = 0, m1 = 1, ref = 2, text = 3;
            m_pDir = dir;
        } else {
            p = nullptr;
        }
    }
    if (!p || ref < 0) {
        m_pDir = nullptr;
        return;
    }
    m_pRefPt = &p[ref];
    // Copied before a move overwrites the original, since targets and offsets are measured from
    // this old position.
    m_base = p[ref];
    if (text >= 0) {
        m_pTextPt = &p[text];
        m_textPt = p[text];
    }
    m_measured[0] = mirrorFirst ? tagDVT2D{2 * p[0].x - p[1].x, 2 * p[0].y - p[1].y} : p[m0];
    m_measured[1] = p[m1];
}

// Mode 1 fits any kind and ignores the flag. The kinds of mode 3 have a text point in the packet,
// and those of mode 4 are linear kinds kept in CZlDiml.
int CZlDim::s_cxIsDimTextPosModeValid(int mode, int kind, int flag) {
    switch (mode) {
    case 1:
        return 1;
    case 2:
        return flag == 1 ? 1 : 0;
    case 3:
        return flag == 1 && txposKindIn(kind, {0, 1, 2, 6, 8, 9, 10, 13, 14, 15, 16, 19, 21, 22, 23}) ? 1 : 0;
    case 4:
        return flag == 1 && txposKindIn(kind, {0, 1, 2, 6}) ? 1 : 0;
    default:
        return 0;
    }
}

// The checks come before the duplicate is made, and the move works on that duplicate, so a call
// they refuse leaves the group's dimension untouched.
int CZlEntGrp::ckCmdChxDimTextPosAt(int index, short mode, short coordKind, tagDVT2D& pt, short dir, int child) {
    CZlEntGrp& grp = *this;
    if (coordKind != 1 && coordKind != 2) return 0;
    if (mode == 3 && (dir < 1 || dir > 4)) return 0;
    if (index < 0 || index >= grp.ckGetEntCn()) return 0;
    CZlEnt* ent = grp.ckGetEntAt(index);
    if (!ent || !ent->ckIsDimEnt()) return 0;
    auto* dim = dynamic_cast<CZlDim*>(ent);
    if (!dim || !CZlDim::s_cxIsDimTextPosModeValid(mode, dim->m_dimAttr.m_byKind, 1)) return 0;
    if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) return 0;
    auto* copy = dynamic_cast<CZlDim*>(dim->ckDup(&grp));
    if (!copy) return 0;
    _CZlDimXPacket packet(copy);
    // Coordinate kind 2 is an offset from the old reference point: base (100,50) and pt (10,5)
    // make the target (110,55).
    packet.m_target = coordKind == 1 ? pt : tagDVT2D{pt.x + packet.m_base.x, pt.y + packet.m_base.y};
    ckChxDimTextPosAt(packet, mode, dir);
    const int ok = grp.ckCmdChxCZlEnt(index, copy, 0, 1, child);
    // The duplicate is freed here only when the group's command returns zero; otherwise the
    // pointer is left with the group.
    if (!ok) delete copy;
    return ok;
}

// The result is 1 on every path, also where a mode lacks its text point or class and changes
// nothing, so it does not tell whether the text moved.
int CZlEntGrp::ckChxDimTextPosAt(_CZlDimXPacket& pk, short mode, short dir) {
    CZlEntGrp& grp = *this;
    CZlDim* d = pk.m_pDim;
    if (!d) return 1;
    CZlBase* base = grp.thisDbBase();
    const double s = dimenv::plotScale(base), g = dimenv::textOffset(base);
    _CZlFont& f = d->m_strAttr.m_font;
    const double cs = f.m_vtDir.x, sn = f.m_vtDir.y;
    const int kind = d->m_dimAttr.m_byKind;
    BYTE& placement = d->m_dimAttr.m_byLeaderMode;
    switch (mode) {
    case 1:
        // The offset stands at right angles to the text direction: with g = 2, direction (1,0)
        // gives (0,2) and direction (0,1) gives (-2,0).
        f.m_dRefOffX = -sn * g;
        f.m_dRefOffY = cs * g;
        placement = (kind == 16 || kind == 22) ? 3 : 0;
        d->ckMakeDimText(&grp);
        if (pk.m_pTextPt) *pk.m_pTextPt = *pk.m_pRefPt;
        d->ckCalReg2D(nullptr, &grp);
        break;
    case 2: {
        const BYTE code = f.m_byPlace;
        // The old placement must be read here: it is overwritten below and still decides how the
        // text is laid out.
        const int p = placement;
        tagDVT2D u{0.0, 0.0};
        bool hasDir = true;
        if (txposKindIn(kind, {0, 1, 2, 6})) {
            u = sub(pk.m_measured[1], pk.m_measured[0]);
        } else if ((kind == 14 || kind == 21) && d->_ckDimbdrPts()) {
            const tagDVT2D* q = d->_ckDimbdrPts();
            u = sub(q[3], mid(q[0], q[1]));
        } else {
            hasDir = false;
        }
        bool aligned = false;
        if (hasDir) {
            u = dimUnit(u, {0.0, 0.0}, 0.0);
            if (std::fabs(u.x) <= kDimTol) u.x = 0.0;
            if (std::fabs(u.y) <= kDimTol) u.y = 0.0;
            // Parallel counts in either sense: (0.6,0.8) against (-0.6,-0.8) has equal sizes and
            // two negative products, so it is aligned. Against (0.6,-0.8) the products differ in
            // sign, so it is not.
            const bool sameSize =
                std::fabs(std::fabs(u.x) - std::fabs(cs)) <= kDimTol && std::fabs(std::fabs(u.y) - std::fabs(sn)) <= kDimTol;
            const bool agree = u.x * cs >= 0 && u.y * sn >= 0;
            const bool disagree = u.x * cs <= 0 && u.y * sn <= 0;
            aligned = sameSize && (agree || disagree);
        }
        if (kind != 16 && kind != 22) placement = 1;
        if (pk.m_pTextPt) *pk.m_pTextPt = *pk.m_pRefPt;
        // Offsets are stored divided by the plot scale: a target 10 to the right of the base at s
        // = 2 stores 5.
        f.m_dRefOffX = (pk.m_target.x - pk.m_base.x) / s;
        f.m_dRefOffY = (pk.m_target.y - pk.m_base.y) / s;
        if (p == 0 || p == 1 || !aligned) {
            d->ckChxEntPnt(&grp, nullptr, 1, nullptr);
        } else {
            f.m_byPlace = code;
            if (p == 4 || p == 5) {
                d->ckChxEntPnt(&grp, nullptr, 1, nullptr);
                if (f.m_byPlace == 6) f.m_byPlace = 4;
            }
        }
        d->ckCalReg2D(nullptr, &grp);
        break;
    }
    case 3: {
        static const tagDVT2D dirs[] = {{1.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}};
        if (dir < 1 || dir > 4 || !pk.m_pTextPt) break;
        const tagDVT2D v = dirs[dir - 1];
        *pk.m_pTextPt = pk.m_target;
        if (txposKindIn(kind, {10, 11, 12, 13, 14, 16, 19, 20, 21, 22, 23})) {
            *pk.m_pRefPt = *pk.m_pTextPt;
            const bool byX = std::fabs(v.x) >= kDimTol;
            const bool back = byX ? v.x < 0 : v.y < 0;
            f.m_byPlace = back ? 7 : 1;
            placement = back ? 3 : 2;
            // Directions 1 and 2 give k = 0 and the offset (0, g); directions 3 and 4 give k = 1
            // and the offset (-g, 0).
            const double k = byX ? (v.x < 0 ? -v.y : v.y) : std::fabs(v.y);
            f.m_dRefOffX = -k * g;
            f.m_dRefOffY = std::fabs(v.x) * g;
            if (pk.m_pDir) *pk.m_pDir = v;
            d->ckChxEntPnt(&grp, nullptr, 1, nullptr);
            tagDVT2D* q = d->_ckDimbdrPts();
            if (kind == 13 && q) {
                const tagDVT2D a = pk.m_measured[0], b = pk.m_measured[1], t = *pk.m_pTextPt;
                const double den = std::fabs(b.x - a.x) > 0.0 ? b.x - a.x : b.y - a.y;
                const double num = std::fabs(b.x - a.x) > 0.0 ? t.x - a.x : t.y - a.y;
                // This is the text's position along the measured pair, 0 at a and 1 at b: a
                // (-5,0), b (5,0) and t (8,0) give 1.3, beyond b. Coinciding points give 0.5,
                // which leaves q[1] alone.
                const double at = den != 0.0 ? num / den : 0.5;
                // The stored end goes to the side the text lies beyond.
                if (at <= 0.0) q[1] = a;
                else if (at >= 1.0) q[1] = b;
            }
        } else {
            BYTE code = 1;
            placement = BYTE(CZlDim::s_ckCalRefOffset_LlinFree(base, v, *pk.m_pTextPt, *pk.m_pRefPt, &f, &code));
            if (pk.m_pDir) *pk.m_pDir = v;
            d->ckCalDimTextBox(&grp, pk.m_pRefPt, 0, nullptr);
        }
        d->ckCalReg2D(nullptr, &grp);
        break;
    }
    case 4: {
        auto* l = dynamic_cast<CZlDiml*>(d);
        if (!l) break;
        f.m_dRefOffX = f.m_dRefOffY = 0.0;
        l->ckCalRefOffset_LlinParl(base, pk.m_target, nullptr);
        d->ckMakeDimText(&grp);
        // Read after the offset calculation: placements 4 and 5 anchor the text box at the second
        // and first measured point, others at the reference point.
        const tagDVT2D* at = placement == 4 ? &pk.m_measured[1] : placement == 5 ? &pk.m_measured[0] : pk.m_pRefPt;
        d->ckCalDimTextBox(&grp, at, 0, nullptr);
        d->ckCalReg2D(nullptr, &grp);
        break;
    }
    default:
        break;
    }
    return 1;
}
