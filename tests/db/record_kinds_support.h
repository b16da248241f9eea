#pragma once
// Entities of every kind the drawing records hold, for the tests that save, reopen, undo and
// redo drawings: the primitives, the free curve and its older spline, texts, paints and fills
// over outlines of line, arc, circle and NURBS pieces, tolerance frames and their leaders,
// every dimension class and kind, leader lines, leader texts, balloons and markers, and
// blocks of them (nested), at any scale.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/core/sub_nurbs.h"
#include "db/special/block.h"
#include "db/geom/sub_grp.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/atext.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/leader_kinds_support.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace tvtest {

inline void kindsAttr(std::mt19937& g, CZlEnt& e) {
    e.m_wLayer = WORD(1 + g() % 255);
    e.m_mcColor1.setIndex(int(1 + g() % 8));
    e.m_byPen1 = BYTE(1 + g() % 8);
    e.m_byLType = BYTE(1 + g() % 4);
    e.m_wGroup = WORD(g() % 16);
    if (g() % 6 == 0) e.m_wFlag |= _CZlEntAttr::CLINE;
}

// A closed outline at c of size s: a rectangle, a circle, or a chain of a line, an arc and
// a NURBS piece back to its start.
// Outlines stay at least 0.05 across: chain ends meet within 0.001 whatever their size, so a
// smaller outline would chain differently each time its chains are worked out.
inline void kindsOutline(CZlSubGrp& g, std::mt19937& rng, tagDVT2D c, double s) {
    s = std::max(s, 0.05);
    switch (rng() % 3) {
    case 0:
        g.ckStackLine(0, c, {c.x + s, c.y}, 0);
        g.ckStackLine(1, {c.x + s, c.y}, {c.x + s, c.y + s}, 0);
        g.ckStackLine(2, {c.x + s, c.y + s}, {c.x, c.y + s}, 0);
        g.ckStackLine(3, {c.x, c.y + s}, c, 0);
        break;
    case 1:
        g.ckStackCircle(0, c, s, 0);
        break;
    default: {
        g.ckStackLine(0, c, {c.x + 2 * s, c.y}, 0);
        g.ckStackArc(1, {c.x + 2 * s, c.y + s}, {c.x + 2 * s, c.y}, {c.x + 2 * s, c.y + 2 * s}, s, 0);
        CZlSpline sp;
        const tagDVT2D pts[] = {{c.x + 2 * s, c.y + 2 * s}, {c.x + s, c.y + 3 * s}, c};
        sp.ckSetPoints(3, pts, false);
        CZlNurbs* curve = CZlNurbs::s_ckMakeNurbs(&sp);
        auto* piece = new CZlSubNurbs();
        curve->m_nurbs._ckCopy_Nurbs(piece->m_nurbs);
        curve->ckDel();
        g.ckSetEx(2, piece);
        break;
    }
    }
}

// A font along (1, 0) sized by the drawing's scale.
inline void kindsFont(_CZlFont& f, double r) {
    f.m_vtDir = {1, 0};
    f.m_dHeight = r / 10;
    f.m_dWidth = r / 12;
    f.m_dCharPitch = r / 50;
    f.m_dLinePitch = r / 8;
    f.m_byPlace = 1;
}

// The kinds of kindsEntity: 0..13 the primitives, curves, texts, paints, fills and tolerance
// frames, then every dimension kind, then leader lines, leader texts, balloons and markers.
inline constexpr int kKindsDim = 14;
inline constexpr int kKindsLeader = kKindsDim + kDimKinds;
inline constexpr int kLeaderKindTypes[] = {21, 22, 23, 56, 24, 57};
inline constexpr int kKinds = kKindsLeader + 6;

// One entity of kind k (0..kKinds-1) around the origin at scale s; dimensions are laid out
// in the group grp (its settings and the values they measure).
inline CZlEnt* kindsEntity(std::mt19937& g, int k, double s, CZlEntGrp* grp = nullptr) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const tagDVT2D c{u(g) * s, u(g) * s};
    const double r = (0.05 + std::abs(u(g))) * s;
    CZlEnt* e = nullptr;
    if (k >= kKindsLeader) {
        const int type = kLeaderKindTypes[k - kKindsLeader];
        e = leaderRecordSample(type, int(g() % 4), r).release();
        // Balloons and markers write their texts horizontal.
        if (type == 23 || type == 56) static_cast<CZlBaln*>(e)->m_font.m_vtDir = {1, 0};
        if (type == 24 || type == 57) static_cast<CZlMarker*>(e)->m_font.m_vtDir = {1, 0};
        kindsAttr(g, *e);
        return e;
    }
    if (k >= kKindsDim) {
        e = settledTypedText(dimKindAt(grp, k - kKindsDim, r / 10, c), grp);
        kindsAttr(g, *e);
        return e;
    }
    switch (k) {
    case 0: {
        auto* l = new CZlLine();
        l->vs() = c;
        l->ve() = {c.x + r, c.y - r};
        e = l;
        break;
    }
    case 1:
        e = new CZlPoint(c, BYTE(1 + g() % 3));
        break;
    case 2: {
        auto* ci = new CZlCirc();
        ci->vc = c;
        ci->r = r;
        e = ci;
        break;
    }
    case 3: {
        auto* a = new CZlArc();
        a->vc() = c;
        a->r = r;
        a->vs() = {c.x + r, c.y};
        a->ve() = {c.x, c.y + r};
        a->dir = 1;
        e = a;
        break;
    }
    case 4: {
        auto* o = new CZlOval();
        o->vc = c;
        o->a = r;
        o->b = r / 3;
        o->angle = u(g);
        e = o;
        break;
    }
    case 5: {
        auto* a = new CZlEarc();
        a->vc() = c;
        a->a = r;
        a->b = r / 2;
        a->vs() = {c.x + r, c.y};
        a->ve() = {c.x, c.y + r / 2};
        a->dir = 1;
        e = a;
        break;
    }
    case 6: {
        auto* h = new CZlHole();
        h->vc = c;
        h->r = r;
        h->m_dAngle = std::abs(u(g));
        e = h;
        break;
    }
    case 7:
    case 8: {
        // The free-curve command's NURBS curve, and the older spline it is made from.
        auto* sp = new CZlSpline();
        std::vector<tagDVT2D> pts;
        for (int i = 0; i < 4 + int(g() % 5); ++i)
            pts.push_back({c.x + i * r, c.y + u(g) * r});
        sp->ckSetPoints(int(pts.size()), pts.data(), g() % 2 == 0);
        if (k == 8) {
            e = sp;
            break;
        }
        e = CZlNurbs::s_ckMakeNurbs(sp);
        sp->ckDel();
        break;
    }
    case 9: {
        auto* t = new CZlAText();
        t->m_vtRef = c;
        kindsFont(t->m_font, r);
        t->m_str = g() % 3 == 0 ? QString() : QStringLiteral("Ｔ-Vane %1").arg(g() % 100);
        e = t;
        break;
    }
    case 10: {
        auto* p = new CZlPaint();
        kindsOutline(p->theSubGrp(), g, c, r);
        p->m_nValue = int32_t(g() % 3);
        e = p;
        break;
    }
    case 11: {
        auto* f = new CZlFill();
        kindsOutline(f->theSubGrp(), g, c, r);
        // The kinds laid out by their values; the fixed patterns (sand, concrete, wood,
        // water) are millimetre-sized whatever the fill's size.
        const int valued[] = {1, 2, 3, 8, 10, 12, 13, 14};
        const int type = s > 10 ? valued[g() % 8] : 1 + int(g() % 14);
        const double vals[] = {0.3, r / 4, r / 3, r / 2, r};
        const bool table = CZlFill::_ckGetPatternSize(type) > 0 && g() % 4 != 0;
        f->ckSetPattern(type, table ? vals : nullptr, table ? 5 : 0);
        f->theBaseVt() = c;
        e = f;
        break;
    }
    case 12: {
        auto* t = new CZlToler();
        const tagDVT2D pts[] = {c, {c.x + r, c.y + r}, {c.x + 2 * r, c.y + r}};
        t->m_pts.ckSetData(3, pts);
        t->m_bySymCode = BYTE(g() % 14);
        t->m_strVal = QString::number(r / 100);
        kindsFont(t->m_font, r);
        kindsFont(t->m_fontCmt, r);
        e = t;
        break;
    }
    default: {
        auto* t = new CZlTolLn();
        const tagDVT2D pts[] = {c, {c.x - r, c.y + r}};
        t->m_pts.ckSetData(2, pts);
        e = t;
        break;
    }
    }
    kindsAttr(g, *e);
    return e;
}

// A block in grp around the origin at scale s holding one entity of each of the kinds up to
// the dimensions and, down to depth, a nested block; members are made before the block joins
// grp, as the readers make them.
inline CZlBlock* kindsBlock(std::mt19937& g, double s, CZlEntGrp* grp, int depth) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    auto* b = new CZlBlock(grp);
    kindsAttr(g, *b);
    b->m_wFlag &= WORD(~_CZlEntAttr::CLINE);
    // The readers give blocks line type 1.
    b->m_byLType = 1;
    b->m_vtIns = {u(g) * s, u(g) * s};
    b->m_dScale = 1.0 + std::abs(u(g));
    b->m_dZScale = 0.5 + std::abs(u(g));
    b->m_strName = g() % 3 == 0 ? QString() : QStringLiteral("ブロック%1").arg(g() % 100);
    b->coSetBlkModeI(int(g() % 3));
    if (g() % 2) b->coSetBlkDetail(1);
    for (int k = 0; k < kKindsDim; ++k)
        b->thisGrp()->ckInc(kindsEntity(g, k, s, b->thisGrp()), 1, 0, nullptr);
    if (depth > 0) b->thisGrp()->ckInc(kindsBlock(g, s, b->thisGrp(), depth - 1), 1, 0, nullptr);
    if (g() % 2) kindsOutline(b->m_border.theSubGrp(), g, {u(g) * s, u(g) * s}, s / 2);
    return b;
}

} // namespace tvtest
