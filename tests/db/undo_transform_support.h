/*
 * Builds a fixed set of entities in a root group, turns a group into plain values, and reports how
 * two such value sets differ. A test fills the drawing, takes a shot, runs an edit with its undo
 * or redo, takes a second shot and passes both to diff, where an empty string means they agree.
 * The group and entity versions of shotOf call each other, so block members are captured to
 * whatever depth they nest. Shots hold copied values rather than entity pointers, so they stay
 * usable after the edit replaces or deletes entities. Entities are paired by index, which makes a
 * changed order show up as differences.
 */
#pragma once
// A drawing of mixed entities for the transform edits and a snapshot of it that undo and
// redo are compared against within a tolerance (the inverse of a transform is exact only up
// to rounding).

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "db/text/dim.h"
#include "db/text/dimz.h"
#include "undo_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace tvtest {

// ---- the drawing ----

inline void setAttr(CZlEnt* e, int k) {
    // Different strides keep the fields from moving together as k grows. For k = 6 the layer is 1
    // + 18 % 17 = 2, the colours are 7 and 2, the pens 7 and 4, the line type 2.
    e->m_wLayer = WORD(1 + (3 * k) % 17);
    e->m_mcColor1.setIndex(1 + k % 8);
    e->m_mcColor2.setIndex(1 + (k + 3) % 8);
    e->m_byPen1 = BYTE(1 + k % 8);
    e->m_byPen2 = BYTE(1 + (k + 5) % 8);
    e->m_byLType = BYTE(k % 4);
    // One bit per entity; the modulus keeps the shift at 9 or less, well inside a WORD. For k = 6
    // the value is 64.
    e->m_wGroup = WORD(1u << (k % 10));
}

// Line, arc, circle, oval, elliptic arc, point, hole, a block of two members and a symbol with
// one member, all of size s about (s, s) and distinct. Entities 1, 3, 5 and 7 are selected,
// in the order 7, 1, 5, 3 (selection order differs from index order).
inline void fillTransformDrawing(CZlBase& db, double s) {
    // Works on the root group, not on a block being edited. The group must be empty on entry,
    // because the selection at the end picks entities by fixed index.
    CZlEntGrp* g = db.thisEntGrpRoot();
    std::vector<CZlEnt*> ents;
    ents.push_back(new CZlLine(_CZlEntAttr(), {0.3 * s, 0.1 * s}, {2.2 * s, 1.7 * s}));
    auto* arc = new CZlArc();
    arc->vc() = {1.5 * s, 0.5 * s};
    arc->r = 0.8 * s;
    // Both end points must lie on the circle: 1.5 + 0.8 = 2.3 along x for the start, 0.5 + 0.8 =
    // 1.3 along y for the end.
    arc->vs() = {2.3 * s, 0.5 * s};
    arc->ve() = {1.5 * s, 1.3 * s};
    arc->dir = 1;
    ents.push_back(arc);
    ents.push_back(new CZlCirc({-0.4 * s, 1.2 * s}, 0.35 * s));
    ents.push_back(new CZlOval({0.8 * s, -0.6 * s}, 0.9 * s, 0.3 * s, 0.4));
    auto* earc = new CZlEarc();
    earc->vc() = {2.0 * s, 2.0 * s};
    earc->a = 0.6 * s;
    earc->b = 0.2 * s;
    earc->angle = 0.0;
    // With angle 0 the ends sit on the two axes of the ellipse: 2.0 + 0.6 = 2.6 along x and 2.0 +
    // 0.2 = 2.2 along y.
    earc->vs() = {2.6 * s, 2.0 * s};
    earc->ve() = {2.0 * s, 2.2 * s};
    earc->dir = 1;
    ents.push_back(earc);
    ents.push_back(new CZlPoint({1.1 * s, 2.9 * s}, 2));
    auto* hole = new CZlHole();
    hole->vc = {-1.0 * s, -0.7 * s};
    hole->r = 0.25 * s;
    hole->m_dAngle = 0.3;
    hole->m_dExtLen = 0.05 * s;
    ents.push_back(hole);
    auto* blk = new CZlBlock(g);
    blk->m_vtIns = {0.5 * s, 0.5 * s};
    auto* m1 = new CZlLine(_CZlEntAttr(), {0.5 * s, 0.5 * s}, {1.4 * s, 0.9 * s});
    auto* m2 = new CZlCirc({0.9 * s, 0.2 * s}, 0.1 * s);
    // Numbers 20 and 21 stay clear of 0 to 9, which the loop below gives to the top-level
    // entities.
    setAttr(m1, 20);
    setAttr(m2, 21);
    blk->thisGrp()->ckInc(m1, 1, 0, nullptr);
    blk->thisGrp()->ckInc(m2, 1, 0, nullptr);
    ents.push_back(blk);
    auto* sym = new CZlSymb();
    sym->m_vtIns = {-0.5 * s, 2.5 * s};
    sym->m_bySymb = 1;
    ents.push_back(sym);
    auto* member = new CZlLine(_CZlEntAttr(), {-0.5 * s, 2.5 * s}, {0.1 * s, 2.8 * s});
    // The same byte as the symbol just before it, and a first point on its insertion point.
    // setAttr leaves this byte alone, so the later loop does not undo it.
    member->m_bySymb = 1;
    ents.push_back(member);
    for (size_t k = 0; k < ents.size(); ++k) {
        setAttr(ents[k], int(k));
        g->ckInc(ents[k], 1, 0, nullptr);
    }
    for (int i : {7, 1, 5, 3}) {
        CZlEnt* e = g->ckGetEntAt(i);
        // Selection is kept twice, as a state of the entity and as an index in the group's list,
        // so both have to be set together.
        e->_ckSelOn();
        g->_ckIncSelCnAr(e, i);
    }
}

// ---- snapshots ----

// One entity: attributes and member byte exactly, geometry as lengths (compared with a
// tolerance) and angles (compared modulo their period), members of blocks recursively.
struct EntShot {
    int type = 0;
    WORD flag = 0, group = 0, layer = 0;
    UINT id = 0;
    WORD color1 = 0, color2 = 0;
    BYTE colorC = 0, ltype = 0, pen1 = 0, pen2 = 0, symb = 0;
    // What a position means depends on the entity type that filled it, so two lists are comparable
    // only between entities of the same type.
    std::vector<double> lens;
    std::vector<std::pair<double, double>> angles; // value, period
    std::vector<int> ints;
    std::vector<QString> texts; // value texts of dimensions
    std::vector<EntShot> members;
};

struct DrawingShot {
    std::vector<EntShot> ents;
    std::vector<UINT> selection; // in selection order
    // Meaningful only when hasExtent is nonzero; diff does not look at it otherwise.
    CKDReg2D extent{0, 0, 0, 0};
    int hasExtent = 0;
};

// Pushes x before y, which fixes the numbering in diffEnt's messages: for a line, length 2 is the
// x of its second point.
inline void addPt(EntShot& s, const tagDVT2D& p) {
    s.lens.push_back(p.x);
    s.lens.push_back(p.y);
}

// Declared ahead because the entity version below calls it for blocks, while its body calls the
// entity version.
inline DrawingShot shotOf(CZlEntGrp& g);

inline EntShot shotOf(CZlEnt* e) {
    EntShot s;
    s.type = e->ckType();
    s.flag = e->m_wFlag;
    s.id = e->m_dwID;
    s.color1 = e->m_mcColor1.m_wIndex;
    s.color2 = e->m_mcColor2.m_wIndex;
    s.colorC = e->m_byColorC;
    s.ltype = e->m_byLType;
    s.pen1 = e->m_byPen1;
    s.pen2 = e->m_byPen2;
    s.group = e->m_wGroup;
    s.layer = e->m_wLayer;
    s.symb = e->m_bySymb;
    constexpr double pi = std::numbers::pi;
    // The first matching branch of this chain wins. The checks after it are independent, so they
    // can add to what the chain recorded.
    if (auto* l = dynamic_cast<tagZlLINE*>(e)) {
        addPt(s, l->vt[0]);
        addPt(s, l->vt[1]);
    } else if (auto* a = dynamic_cast<tagZlARC*>(e)) {
        for (const tagDVT2D& p : a->vt) addPt(s, p);
        s.lens.push_back(a->r);
        s.ints.push_back(a->dir);
    } else if (auto* o = dynamic_cast<tagZlOVAL*>(e)) {
        addPt(s, o->vc);
        s.lens.push_back(o->a);
        s.lens.push_back(o->b);
        // An ellipse turned by half a turn is the same figure, hence the period pi.
        s.angles.push_back({o->angle, pi});
    } else if (auto* ea = dynamic_cast<tagZlEARC*>(e)) {
        for (const tagDVT2D& p : ea->vt) addPt(s, p);
        s.lens.push_back(ea->a);
        s.lens.push_back(ea->b);
        s.angles.push_back({ea->angle, pi});
        s.ints.push_back(ea->dir);
    } else if (auto* pt = dynamic_cast<tagZlPOINT*>(e)) {
        addPt(s, pt->vt);
        s.ints.push_back(pt->byShape);
    } else if (auto* c = dynamic_cast<tagZlCIRC*>(e)) {
        addPt(s, c->vc);
        s.lens.push_back(c->r);
        if (auto* h = dynamic_cast<CZlHole*>(e)) {
            // Angles a quarter turn apart count as equal here, so 0.3 matches 0.3 + pi / 2.
            s.angles.push_back({h->m_dAngle, pi / 2});
            s.lens.push_back(h->m_dExtLen);
        }
    }
    if (auto* sy = dynamic_cast<_CTvSymb*>(e)) {
        addPt(s, sy->m_vtIns);
        s.lens.push_back(sy->m_dScale);
        s.angles.push_back({sy->m_dAngle, 2 * pi});
    }
    if (auto* z = dynamic_cast<CZlDimz*>(e))
        for (int i = 0; i < 4; ++i) addPt(s, z->m_pts[i]);
    if (auto* d = dynamic_cast<CZlDim*>(e))
        for (int which = 0; which < 2; ++which)
            if (const QString* t = d->ckValueText(which)) s.texts.push_back(*t);
    if (auto* b = CZlBlock::s_ckAsBlock(e)) {
        s.lens.push_back(b->m_dZScale);
        s.ints.push_back(int(b->m_dwMode));
        // Takes just the entities of the inner shot; the selection and extent of a block's own
        // group are not compared.
        if (b->thisGrp()) s.members = shotOf(*b->thisGrp()).ents;
    }
    return s;
}

inline DrawingShot shotOf(CZlEntGrp& g) {
    DrawingShot d;
    for (int i = 0; i < g.ckGetEntCn(); ++i) d.ents.push_back(shotOf(g.ckGetEntAt(i)));
    // Copied in list order, not sorted, so a replay that restores the same entities in another
    // selection order is noticed.
    for (int i = 0; i < g.ckGetSelCn(); ++i) d.selection.push_back(g.theSelCnAr().GetAt(i));
    d.hasExtent = g.ckGetReg2D(&d.extent);
    return d;
}

// Lengths agree: exactly with tol 0, else within tol or 1e-9 of their size.
inline bool near(double a, double b, double tol) {
    if (tol == 0.0) return a == b;
    // The relative part takes over for large coordinates: at 1e7 it allows 0.01, however small a
    // nonzero tol is.
    return std::fabs(a - b) <= std::max(tol, 1e-9 * std::max(std::fabs(a), std::fabs(b)));
}

// Differences of two snapshots (empty when equal). Lengths agree as near says; angles within
// 1e-9 modulo their period (exactly with tol 0).
inline void diffEnt(const EntShot& a, const EntShot& b, double tol, const std::string& at, std::ostringstream& out) {
    auto note = [&](const char* what) { out << at << ": " << what << "\n"; };
    // Stops here because the lists of different types do not correspond; the loops below index b
    // with the sizes of a.
    if (a.type != b.type) return note("type");
    if (a.flag != b.flag) note("flag word");
    if (a.id != b.id) note("identifier");
    if (a.color1 != b.color1 || a.color2 != b.color2 || a.colorC != b.colorC) note("colours");
    if (a.ltype != b.ltype || a.pen1 != b.pen1 || a.pen2 != b.pen2) note("line type or pens");
    if (a.group != b.group) note("drawing groups");
    if (a.layer != b.layer) note("layer");
    if (a.symb != b.symb) note("symbol byte");
    if (a.ints != b.ints) note("integer fields");
    if (a.texts != b.texts) note("dimension texts");
    for (size_t i = 0; i < a.lens.size(); ++i)
        if (!near(a.lens[i], b.lens[i], tol)) {
            out << at << ": length " << i << " " << a.lens[i] << " vs " << b.lens[i] << "\n";
        }
    for (size_t i = 0; i < a.angles.size(); ++i) {
        const double period = a.angles[i].second;
        // The shorter way round the period counts. With period pi, 0 and pi - 1e-10 differ by
        // almost pi, but period - d brings that down to about 1e-10.
        double d = std::fmod(std::fabs(a.angles[i].first - b.angles[i].first), period);
        d = std::min(d, period - d);
        if (!(tol == 0.0 ? a.angles[i].first == b.angles[i].first : d <= 1e-9)) out << at << ": angle " << i << " " << a.angles[i].first << " vs " << b.angles[i].first << "\n";
    }
    if (a.members.size() != b.members.size()) return note("member count");
    // The path grows with the nesting: "entity 7/1" is the second member of the block at index 7.
    for (size_t i = 0; i < a.members.size(); ++i) diffEnt(a.members[i], b.members[i], tol, at + "/" + std::to_string(i), out);
}

inline std::string diff(const DrawingShot& a, const DrawingShot& b, double tol) {
    std::ostringstream out;
    // Pairing by index makes no sense with unequal counts, so nothing else is reported in that
    // case.
    if (a.ents.size() != b.ents.size()) return "entity count\n";
    for (size_t i = 0; i < a.ents.size(); ++i) diffEnt(a.ents[i], b.ents[i], tol, "entity " + std::to_string(i), out);
    if (a.selection != b.selection) out << "selection\n";
    if (a.hasExtent != b.hasExtent) {
        out << "extent presence\n";
    } else if (a.hasExtent) {
        const double v[4][2] = {{a.extent.vmin.x, b.extent.vmin.x},
                                {a.extent.vmin.y, b.extent.vmin.y},
                                {a.extent.vmax.x, b.extent.vmax.x},
                                {a.extent.vmax.y, b.extent.vmax.y}};
        for (const auto& p : v)
            if (!near(p[0], p[1], tol)) out << "extent " << p[0] << " vs " << p[1] << "\n";
    }
    return out.str();
}

} // namespace tvtest
