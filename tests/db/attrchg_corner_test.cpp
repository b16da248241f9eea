// Chamfer and fillet of two entities: the trims as knot moves, a line that shrinks to nothing
// deleted, the new line or arc, parameter points carried over, picking and the failures that
// change nothing.

#include "tests/db/attrchg_support.h"

#include "db/core/ppp_tbl.h"
#include "db/core/view_base.h"
#include "db/select/pick_state.h"
#include "db/edit/undo/cmd_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using tvtest::consistencyFault;
using tvtest::firstDifference;
using tvtest::GroupState;
using tvtest::line;
using tvtest::lineAt;
using tvtest::stateOf;

const double kSizes[] = {1e-3, 1.0, 1e3, 1e7};

std::string sizeNote(double s) { return "size " + std::to_string(s); }

CZlArc* arcAt(CZlEntGrp& g, int i) { return dynamic_cast<CZlArc*>(g.ckGetEntAt(i)); }

// Points agree within a few rounding steps of the drawing's size.
void expectAt(const tagDVT2D& p, double x, double y, double s) {
    const double tol = 1e-9 * std::max(1.0, s);
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// Line i runs from a to b (times the size s).
void expectLine(CZlEntGrp& g, int i, const tagDVT2D& a, const tagDVT2D& b, double s) {
    CZlLine* l = lineAt(g, i);
    ASSERT_NE(l, nullptr) << "entity " << i;
    expectAt(l->vt[0], a.x * s, a.y * s, s);
    expectAt(l->vt[1], b.x * s, b.y * s, s);
}

// The edit's step undoes to before and redoes to what it made, exactly, twice; one undo takes
// the whole step.
void expectCornerUndoRedo(CZlBase& db, const GroupState& before) {
    CZlEntGrp* g = db.thisEntGrpRoot();
    const GroupState after = stateOf(g);
    for (int round = 0; round < 2; ++round) {
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(stateOf(g), before) << "undo: " << firstDifference(stateOf(g), before);
        EXPECT_EQ(db.ckGetCmdCn(), 0) << "one step";
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_EQ(stateOf(g), after) << "redo: " << firstDifference(stateOf(g), after);
    }
    EXPECT_EQ(consistencyFault(g), "");
}

CZlArc* arcThrough(const tagDVT2D& c, double r, const tagDVT2D& s, const tagDVT2D& e) {
    auto* a = new CZlArc();
    a->vc() = c;
    a->r = r;
    a->vs() = s;
    a->ve() = e;
    a->dir = 1;
    a->m_wLayer = 1;
    return a;
}

void addAll(CZlEntGrp& g, std::initializer_list<CZlEnt*> ents) {
    for (CZlEnt* e : ents) g.ckInc(e, 1, 0, nullptr);
}

void setParams(CZlEnt* e, std::initializer_list<_CZlPpp> items) {
    e->m_pPppTbl = std::make_unique<CZlPppTbl>();
    for (const _CZlPpp& it : items) e->m_pPppTbl->ckExSet(e->m_pPppTbl->ckGetCn(), it);
    e->m_byOpt |= CZlEnt::OPT_PPP;
}

// The items of an entity's table as (word, code, identifier) triples.
std::vector<std::vector<unsigned>> paramsOf(CZlEnt* e) {
    std::vector<std::vector<unsigned>> out;
    if (!e->m_pPppTbl) return out;
    for (int i = 0; i < e->m_pPppTbl->ckGetCn(); ++i) {
        const _CZlPpp& it = *e->m_pPppTbl->ckGetItemI(i);
        out.push_back({it.m_wFlag, it.m_wPntCode, it.m_dwParamID});
    }
    return out;
}

// A line keeps one of its two ends and has the other at p.
void expectOneEndAt(CZlLine* l, const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& p, double s) {
    ASSERT_NE(l, nullptr);
    const double tol = 1e-9 * std::max(1.0, s);
    auto same = [&](const tagDVT2D& u, const tagDVT2D& v) {
        return std::fabs(u.x - v.x) <= tol && std::fabs(u.y - v.y) <= tol;
    };
    const bool keptA = same(l->vt[0], a) && same(l->vt[1], p);
    const bool keptB = same(l->vt[0], p) && same(l->vt[1], b);
    EXPECT_TRUE(keptA || keptB) << "(" << l->vt[0].x << ", " << l->vt[0].y << ") - (" << l->vt[1].x << ", "
                                << l->vt[1].y << ")";
}

// ---------------------------------------------------------------- chamfer of length 0

// Crossing lines (and lines short of their crossing) are trimmed (extended) to the crossing as
// two knot moves by a chamfer or a fillet of 0; no line or arc is added.
TEST(AttrCorner, CornerOfZeroTrimsBothToTheCrossingAndAddsNothing) {
    struct Case {
        const char* name;
        tagDVT2D a0, a1, b0, b1;
    };
    const Case cases[] = {
        {"crossing", {-2, 0}, {3, 0}, {0, -1}, {0, 4}},
        {"short of the crossing", {-2, 0}, {-1, 0}, {0, 1}, {0, 3}},
        {"slanted", {-2, -1}, {3, 1.5}, {1, -3}, {-0.5, 3}},
    };
    for (const Case& c : cases)
        for (double s : kSizes)
            for (int form = 0; form < 3; ++form) {
                SCOPED_TRACE(std::string(c.name) + " " + sizeNote(s) + " form " + std::to_string(form));
                CZlBase db;
                CZlEntGrp& g = *db.thisEntGrpRoot();
                auto sc = [&](tagDVT2D p) { return tagDVT2D{p.x * s, p.y * s}; };
                addAll(g, {line(sc(c.a0).x, sc(c.a0).y, sc(c.a1).x, sc(c.a1).y),
                           line(sc(c.b0).x, sc(c.b0).y, sc(c.b1).x, sc(c.b1).y)});
                const tagDVT2D p1 = {(sc(c.a0).x * 0.2 + sc(c.a1).x * 0.8), (sc(c.a0).y * 0.2 + sc(c.a1).y * 0.8)};
                const tagDVT2D p2 = {(sc(c.b0).x * 0.2 + sc(c.b1).x * 0.8), (sc(c.b0).y * 0.2 + sc(c.b1).y * 0.8)};
                const GroupState before = stateOf(&g);
                // Forms: the picked chamfer, the inner one, the picked fillet of radius 0.
                const int r = form == 0   ? g.ckCmdChamfer2Ent(0.0, -1.0, &p1, &p2, 0, 4)
                              : form == 1 ? g._ckCmdChamfer2Ent(0.0, -1.0, &p1, &p2, 0, lineAt(g, 0), lineAt(g, 1),
                                                                0, 1, 4)
                                          : g.ckCmdFillet2Ent(0.0, &p1, &p2, 0, 4);
                ASSERT_EQ(r, 1);
                ASSERT_EQ(g.ckGetEntCn(), 2) << "no line or arc added";
                EXPECT_EQ(db.ckGetCmdCn(), 2) << "two knot moves";
                // The crossing of the two unbounded lines.
                const tagDVT2D d1{c.a1.x - c.a0.x, c.a1.y - c.a0.y}, d2{c.b1.x - c.b0.x, c.b1.y - c.b0.y};
                const double t = ((c.b0.x - c.a0.x) * d2.y - (c.b0.y - c.a0.y) * d2.x) / (d1.x * d2.y - d1.y * d2.x);
                const tagDVT2D x{(c.a0.x + t * d1.x) * s, (c.a0.y + t * d1.y) * s};
                expectOneEndAt(lineAt(g, 0), sc(c.a0), sc(c.a1), x, s);
                expectOneEndAt(lineAt(g, 1), sc(c.b0), sc(c.b1), x, s);
                expectCornerUndoRedo(db, before);
            }
}

// ---------------------------------------------------------------- fillet consuming a line

// Line 0 runs from the corner exactly as far as the radius: the fillet leaves nothing of it,
// so it is deleted, line 1 is trimmed and the arc is added.
TEST(AttrCorner, FilletConsumingALineDeletesItAndAddsTheArc) {
    for (double s : kSizes)
        for (int form = 0; form < 3; ++form) {
            SCOPED_TRACE(sizeNote(s) + " form " + std::to_string(form));
            CZlBase db;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            addAll(g, {line(0, 0, s, 0), line(0, 0, 0, 3 * s)});
            const GroupState before = stateOf(&g);
            const tagDVT2D corner{0.1 * s, 0.02 * s}, p1{0.5 * s, 0}, p2{0, 2 * s};
            int r = 0;
            if (form == 0) r = g.ckCmdFilletPoint(s, &corner, 0, 0);
            if (form == 1) r = g.ckCmdFillet2Ent(s, &p1, &p2, 0, 0);
            if (form == 2) r = g._ckCmdFilletPoint(s, &corner, 0, g.ckGetEntAt(0), g.ckGetEntAt(1), 0, 1, 0, 0);
            ASSERT_EQ(r, 1);
            ASSERT_EQ(g.ckGetEntCn(), 2);
            EXPECT_EQ(db.ckGetCmdCn(), 3) << "delete, knot move, add";
            expectLine(g, 0, {0, 1}, {0, 3}, s);
            CZlArc* a = arcAt(g, 1);
            ASSERT_NE(a, nullptr);
            expectAt(a->vc(), s, s, s);
            EXPECT_NEAR(a->r, s, 1e-9 * std::max(1.0, s));
            EXPECT_EQ(a->dir, 1);
            expectAt(a->vs(), 0, s, s);
            expectAt(a->ve(), s, 0, s);
            expectCornerUndoRedo(db, before);
        }
}

// Crossing lines picked on their long arms: both are trimmed at the fillet's touching points
// and the arc is added, at every size (a quarter of a micrometre included).
TEST(AttrCorner, FilletOfCrossingLinesAtEverySize) {
    for (double s : kSizes) {
        SCOPED_TRACE(sizeNote(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        addAll(g, {line(-0.5 * s, 0, 1.5 * s, 0), line(0, -0.5 * s, 0, 1.5 * s)});
        const GroupState before = stateOf(&g);
        const tagDVT2D p1{s, 0}, p2{0, s};
        ASSERT_EQ(g.ckCmdFillet2Ent(0.25 * s, &p1, &p2, 0, 0), 1);
        ASSERT_EQ(g.ckGetEntCn(), 3);
        expectLine(g, 0, {0.25, 0}, {1.5, 0}, s);
        expectLine(g, 1, {0, 0.25}, {0, 1.5}, s);
        CZlArc* a = arcAt(g, 2);
        ASSERT_NE(a, nullptr);
        expectAt(a->vc(), 0.25 * s, 0.25 * s, s);
        EXPECT_NEAR(a->r, 0.25 * s, 1e-9 * std::max(1.0, s));
        expectCornerUndoRedo(db, before);
    }
}

// ---------------------------------------------------------------- chamfer at a corner

// Two lines from a common corner: both cut back by the length (the second length -1 is the
// first), the chamfer line between the cut points. A chamfer as long as a line leaves nothing of
// it: that line is deleted, not left whole beside the chamfer line (its knot could not move
// onto its other end).
TEST(AttrCorner, ChamferAtACornerCutsBothAndAddsTheLine) {
    struct Case {
        const char* name;
        tagDVT2D first0, first1; // line 1 runs from (0, 0) to (0, 5)
        double len1, len2;
        int steps;
        std::vector<std::pair<tagDVT2D, tagDVT2D>> lines; // expected, in order
    };
    const Case cases[] = {
        {"equal lengths", {4, 0}, {0, 0}, 1, -1, 3, {{{4, 0}, {1, 0}}, {{0, 1}, {0, 5}}, {{1, 0}, {0, 1}}}},
        {"two lengths", {4, 0}, {0, 0}, 1, 2, 3, {{{4, 0}, {1, 0}}, {{0, 2}, {0, 5}}, {{1, 0}, {0, 2}}}},
        {"whole first line", {0, 0}, {2, 0}, 2, -1, 3, {{{0, 2}, {0, 5}}, {{2, 0}, {0, 2}}}},
    };
    for (const Case& c : cases)
        for (double s : kSizes) {
            SCOPED_TRACE(std::string(c.name) + " " + sizeNote(s));
            CZlBase db;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            addAll(g, {line(c.first0.x * s, c.first0.y * s, c.first1.x * s, c.first1.y * s), line(0, 0, 0, 5 * s)});
            const GroupState before = stateOf(&g);
            const tagDVT2D pick{0.3 * s, 0.01 * s};
            ASSERT_EQ(g.ckCmdChamferPoint(c.len1 * s, c.len2 < 0 ? c.len2 : c.len2 * s, &pick, 0, 0), 1);
            ASSERT_EQ(g.ckGetEntCn(), int(c.lines.size()));
            EXPECT_EQ(db.ckGetCmdCn(), c.steps);
            for (size_t i = 0; i < c.lines.size(); ++i) expectLine(g, int(i), c.lines[i].first, c.lines[i].second, s);
            expectCornerUndoRedo(db, before);
        }
}

// The corner chamfer whose first cut fails retries from the first line's end at the corner,
// offset along the sum of both tangents times a tenth of the length, then turned by +90
// degrees each time: here the second try (turned once) cuts on the far side of the crossing.
TEST(AttrCorner, CornerChamferRetriesTurnCounterClockwise) {
    for (double s : kSizes) {
        SCOPED_TRACE(sizeNote(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        addAll(g, {line(-100 * s, 0, s, 0), line(0, -100 * s, 0, 100 * s)});
        const GroupState before = stateOf(&g);
        const tagDVT2D pt{s, 0};
        ASSERT_EQ(g._ckCmdChamferPoint(15 * s, -1, &pt, 0, lineAt(g, 0), lineAt(g, 1), 0, 1, 1, 0), 1);
        ASSERT_EQ(g.ckGetEntCn(), 3);
        expectLine(g, 0, {-100, 0}, {-15, 0}, s);
        expectLine(g, 1, {0, 15}, {0, 100}, s);
        expectLine(g, 2, {-15, 0}, {0, 15}, s);
        expectCornerUndoRedo(db, before);
        // Every try cutting 2 from the short end of line 0 fails: 0 and nothing recorded.
        CZlBase db2;
        CZlEntGrp& g2 = *db2.thisEntGrpRoot();
        addAll(g2, {line(-100 * s, 0, s, 0), line(0, -100 * s, 0, 100 * s)});
        const GroupState before2 = stateOf(&g2);
        EXPECT_EQ(g2._ckCmdChamferPoint(2 * s, -1, &pt, 0, lineAt(g2, 0), lineAt(g2, 1), 0, 1, 1, 0), 0);
        EXPECT_EQ(stateOf(&g2), before2);
        EXPECT_EQ(db2.ckGetCmdCn(), 0);
    }
}

// ---------------------------------------------------------------- parameter points

TEST(AttrCorner, ParameterPointsOfTheTrimmedEndReappearWithTheirCodes) {
    using Items = std::vector<std::vector<unsigned>>;
    const Items line2 = {{7, 607, 70}, {7, 608, 70}};
    const Items arc3 = {{7, 607, 70}, {7, 608, 70}, {7, 609, 70}};
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(sizeNote(s));
        struct Case {
            const char* name;
            double firstLen; // line 0 runs from the corner along x
            std::function<int(CZlEntGrp&, const tagDVT2D&)> edit;
            int added; // index of the new entity
            Items expected;
        };
        const Case cases[] = {
            {"chamfer", 4, [&](CZlEntGrp& g, const tagDVT2D& p) { return g.ckCmdChamferPoint(s, -1, &p, 0, 0); }, 2,
             line2},
            {"fillet trimming", 4, [&](CZlEntGrp& g, const tagDVT2D& p) { return g.ckCmdFilletPoint(s, &p, 0, 0); },
             2, arc3},
            {"fillet deleting", 1, [&](CZlEntGrp& g, const tagDVT2D& p) { return g.ckCmdFilletPoint(s, &p, 0, 0); },
             1, arc3},
            // The first line kept: the points come from the second line's trimmed end.
            {"first kept", 4, [&](CZlEntGrp& g, const tagDVT2D& p) { return g.ckCmdFilletPoint(s, &p, 0, 1); }, 2,
             {{9, 607, 90}, {9, 608, 90}, {9, 609, 90}}},
            // Both kept: nothing moves, so no point is carried over.
            {"both kept", 4, [&](CZlEntGrp& g, const tagDVT2D& p) { return g.ckCmdChamferPoint(s, -1, &p, 0, 3); }, 2,
             {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CZlBase db;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            CZlLine* l0 = line(0, 0, c.firstLen * s, 0);
            CZlLine* l1 = line(0, 4 * s, 0, 0);
            // Line 0 has the corner at its start (607), line 1 at its end (608).
            setParams(l0, {{7, 607, 70}, {8, 608, 80}});
            setParams(l1, {{6, 607, 60}, {9, 608, 90}});
            addAll(g, {l0, l1});
            const GroupState before = stateOf(&g);
            ASSERT_EQ(c.edit(g, {0.2 * s, 0.01 * s}), 1);
            ASSERT_EQ(g.ckGetEntCn(), c.added + 1);
            EXPECT_EQ(paramsOf(g.ckGetEntAt(c.added)), c.expected);
            expectCornerUndoRedo(db, before);
        }
    }
}

TEST(AttrCorner, AddParamCopiesMatchingItemsOrDropsTheTable) {
    CZlPppTbl tbl;
    for (const _CZlPpp& it : {_CZlPpp{1, 607, 10}, _CZlPpp{2, 608, 20}, _CZlPpp{3, 607, 30}})
        tbl.ckExSet(tbl.ckGetCn(), it);
    using Items = std::vector<std::vector<unsigned>>;
    struct Case {
        bool arc;
        int k;
        Items expected;
    };
    const Case cases[] = {
        {false, 0, {{1, 607, 10}, {1, 608, 10}, {3, 607, 30}, {3, 608, 30}}},
        {false, 1, {{2, 607, 20}, {2, 608, 20}}},
        {false, -1, {}},
        {false, 2, {}},
        {true, 1, {{2, 607, 20}, {2, 608, 20}, {2, 609, 20}}},
        {true,
         -1,
         {{1, 607, 10}, {1, 608, 10}, {1, 609, 10}, {2, 607, 20}, {2, 608, 20}, {2, 609, 20}, {3, 607, 30},
          {3, 608, 30}, {3, 609, 30}}},
        {true, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arc ? "arc " : "line ") + std::to_string(c.k));
        std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> e(c.arc ? static_cast<CZlEnt*>(new CZlArc())
                                                           : static_cast<CZlEnt*>(new CZlLine()),
                                                     [](CZlEnt* p) { p->ckDel(); });
        // A table the entity had before is replaced (or dropped).
        setParams(e.get(), {{4, 607, 40}});
        const int matched = c.arc ? CZlEntGrp::s_AddParamArc(&tbl, dynamic_cast<CZlArc*>(e.get()), c.k)
                                  : CZlEntGrp::s_AddParamLn(&tbl, dynamic_cast<CZlLine*>(e.get()), c.k);
        EXPECT_EQ(matched, int(c.expected.size()) / (c.arc ? 3 : 2));
        EXPECT_EQ(paramsOf(e.get()), c.expected);
        EXPECT_EQ((e->m_byOpt & CZlEnt::OPT_PPP) != 0, !c.expected.empty());
    }
    CZlLine l;
    EXPECT_EQ(CZlEntGrp::s_AddParamLn(nullptr, &l, 0), 0);
    EXPECT_EQ(l.m_pPppTbl, nullptr);
}

// ---------------------------------------------------------------- flags and attributes

TEST(AttrCorner, FlagsKeepEntitiesAndChooseTheAttributes) {
    const WORD firstFlags = 0x0001 | 0x0020 | 0x0040 | 0x2000 | 0x8000;
    for (UINT flags : {0u, 1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        CZlBase db;
        db.ckSetCurLayer(9);
        MCOLOR defColor;
        defColor.setIndex(6);
        db.thisDef()->ckSetDefColor(defColor);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CZlLine* l0 = line(0, 0, 4, 0);
        CZlLine* l1 = line(0, 0, 0, 4);
        l0->m_wLayer = 3;
        l0->m_mcColor1.setIndex(2);
        l0->m_byPen1 = 5;
        l0->m_wGroup = 0x0024;
        l0->m_wFlag = firstFlags; // a construction line: the inner form, which does not pick
        addAll(g, {l0, l1});
        const tagDVT2D corner{0, 0};
        ASSERT_EQ(g._ckCmdFilletPoint(1.0, &corner, 0, l0, l1, 0, 1, 0, flags), 1);
        ASSERT_EQ(g.ckGetEntCn(), 3);
        EXPECT_NEAR(lineAt(g, 0)->vt[0].x, (flags & 1) ? 0.0 : 1.0, 1e-12);
        EXPECT_NEAR(lineAt(g, 1)->vt[0].y, (flags & 2) ? 0.0 : 1.0, 1e-12);
        CZlArc* a = arcAt(g, 2);
        ASSERT_NE(a, nullptr);
        if (flags & 4) {
            EXPECT_EQ(a->m_wLayer, 3);
            EXPECT_EQ(a->m_mcColor1.m_wIndex, 2);
            EXPECT_EQ(a->m_byPen1, 5);
            EXPECT_EQ(a->m_wGroup, 0x0024);
            EXPECT_EQ(a->m_wFlag, firstFlags & 0xA001);
        } else {
            EXPECT_EQ(a->m_wLayer, 9);
            EXPECT_EQ(a->m_mcColor1.m_wIndex, 6);
            EXPECT_EQ(a->m_wFlag & ~0xA001, 0);
        }
        EXPECT_NE(a->m_dwID, l0->m_dwID);
        EXPECT_EQ(db.ckGetCmdCn(), 1 + ((flags & 1) ? 0 : 1) + ((flags & 2) ? 0 : 1));
    }
}

// The first recorded part takes the caller's child flag, the rest follow it.
TEST(AttrCorner, ChildFlagJoinsTheCallersStep) {
    for (int child : {0, 1}) {
        SCOPED_TRACE("child " + std::to_string(child));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        addAll(g, {line(4, 0, 0, 0), line(0, 0, 0, 5), line(10, 10, 11, 10)});
        const GroupState first = stateOf(&g);
        const int idx[] = {2}, knot[] = {1};
        const tagDVT2D to{12, 12};
        ASSERT_EQ(g.ckCmdChxKnotVt(1, idx, knot, &to, 0), 1);
        const GroupState second = stateOf(&g);
        const tagDVT2D pick{0.3, 0.01};
        ASSERT_EQ(g.ckCmdChamferPoint(1, -1, &pick, child, 0), 1);
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(stateOf(&g), child ? first : second);
    }
}

// ---------------------------------------------------------------- picking

// Without a view the tolerance is max(length, 10); an active view widens it to 8 pixels.
TEST(AttrCorner, PickToleranceFromTheActiveView) {
    for (int withView : {0, 1})
        for (int corner : {0, 1}) {
            SCOPED_TRACE(std::string(withView ? "view" : "headless") + (corner ? " corner" : " two"));
            CZlBase db;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            addAll(g, {line(0, 0, 400, 0), line(0, 0, 0, 400), line(300, 300, 400, 300)});
            CZilViewBase view;
            view.theKDC().m_dScaleX = 0.02; // 8 pixels are 400 mm
            const auto old = CZilViewBase::ckSetActiveViewHook(
                withView ? CZilViewBase::ActiveViewHook([&view] { return &view; }) : CZilViewBase::ActiveViewHook());
            // 50 below line 0 and 60 left of line 1 (50 from the corner): beyond 20, within 400.
            const tagDVT2D p1{200, -50}, p2{-60, 200}, at{-30, -40};
            const int r = corner ? g.ckCmdFilletPoint(20, &at, 0, 0) : g.ckCmdChamfer2Ent(20, -1, &p1, &p2, 0, 0);
            CZilViewBase::ckSetActiveViewHook(old);
            EXPECT_EQ(r, withView);
            EXPECT_EQ(g.ckGetEntCn(), withView ? 4 : 3);
        }
}

TEST(AttrCorner, JointPicker) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // 0 and 1 meet at (0, 0); 2 is an arc ending there; 3 meets 1 at its end (0, 5).
    addAll(g, {line(0, 0, 5, 0), line(0, 5, 0, 0), arcThrough({0, -3}, 3, {3, -3}, {0, 0}), line(0, 5, -4, 8)});
    _kPreSelect(&db, 1.0, nullptr);
    struct Case {
        tagDVT2D pt;
        int linesOnly, unique;
        int result, i1, end1, i2, end2;
    };
    const Case cases[] = {
        {{1, 0.1}, 1, 0, 1, 0, 0, 1, 1},  // line 0 near its start; line 1 ends there
        {{1, 0.1}, 1, 1, 1, 0, 0, 1, 1},  // the arc does not count with lines only
        {{1, 0.1}, 0, 1, 0, 0, 0, 0, 0},  // line 1 and the arc: not unique
        {{0.3, -0.9}, 0, 0, 1, 2, 1, 1, 1}, // the arc first, near its end; line 1 projects nearer
        {{0.3, -0.9}, 1, 0, 1, 0, 0, 1, 1}, // lines only: the nearest line
        {{2.5, 0.1}, 1, 0, 1, 0, 0, 1, 1},  // halfway: the start
        {{0.1, 4.5}, 1, 0, 1, 1, 0, 3, 0},  // line 1 near its start (0, 5), line 3 starts there
        {{20, 20}, 0, 0, 0, 0, 0, 0, 0},    // nothing near
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pt.x) + ", " + std::to_string(c.pt.y));
        CZlEnt *e1 = nullptr, *e2 = nullptr;
        int i1 = -1, i2 = -1, end1 = -1, end2 = -1;
        ASSERT_EQ(g.ckSelJoint2Objs(&c.pt, &e1, &i1, &end1, &e2, &i2, &end2, c.linesOnly, c.unique), c.result);
        if (!c.result) continue;
        EXPECT_EQ(i1, c.i1);
        EXPECT_EQ(end1, c.end1);
        EXPECT_EQ(i2, c.i2);
        EXPECT_EQ(end2, c.end2);
        EXPECT_EQ(e1, g.ckGetEntAt(i1));
        EXPECT_EQ(e2, g.ckGetEntAt(i2));
    }
    EXPECT_EQ(g.ckGetSelCn(), 0) << "the joint picker selects nothing";
}

// ---------------------------------------------------------------- failures

// Each returns 0 and leaves the drawing, the selection and the history as they were.
TEST(AttrCorner, FailuresChangeNothing) {
    for (double s : kSizes) {
        SCOPED_TRACE(sizeNote(s));
        const double nan = std::nan("");
        struct Case {
            const char* name;
            std::function<void(CZlEntGrp&)> fill;
            std::function<int(CZlEntGrp&)> edit;
        };
        auto corner = [s](CZlEntGrp& g) { addAll(g, {line(0, 0, 4 * s, 0), line(0, 0, 0, 4 * s)}); };
        const tagDVT2D near{0.2 * s, 0.01 * s}, on0{2 * s, 0}, on1{0, 2 * s}, on0b{3 * s, 0};
        const tagDVT2D far{1e3 * s + 1e3, 1e3 * s + 1e3};
        const Case cases[] = {
            {"nothing picked (corner)", corner, [&](CZlEntGrp& g) { return g.ckCmdChamferPoint(s, -1, &far, 0, 0); }},
            {"nothing picked (two)", corner,
             [&](CZlEntGrp& g) { return g.ckCmdFillet2Ent(s, &far, &on1, 0, 0); }},
            {"same line twice", corner, [&](CZlEntGrp& g) { return g.ckCmdChamfer2Ent(s, -1, &on0, &on0b, 0, 0); }},
            {"same line twice (fillet)", corner,
             [&](CZlEntGrp& g) { return g.ckCmdFillet2Ent(s, &on0, &on0b, 0, 0); }},
            {"parallel lines", [s](CZlEntGrp& g) { addAll(g, {line(0, 0, 4 * s, 0), line(0, s, 4 * s, s)}); },
             [&](CZlEntGrp& g) {
                 const tagDVT2D a{2 * s, 0}, b{2 * s, s};
                 return g.ckCmdChamfer2Ent(0.5 * s, -1, &a, &b, 0, 0);
             }},
            {"collinear at a joint (every retry)",
             [s](CZlEntGrp& g) { addAll(g, {line(0, 0, 4 * s, 0), line(4 * s, 0, 8 * s, 0)}); },
             [&](CZlEntGrp& g) {
                 const tagDVT2D p{3.9 * s, 0.01 * s};
                 return g.ckCmdChamferPoint(s, -1, &p, 0, 0);
             }},
            {"chamfer longer than a line", corner,
             [&](CZlEntGrp& g) { return g.ckCmdChamferPoint(5 * s, -1, &near, 0, 0); }},
            {"circle too far from the line for the radius",
             [s](CZlEntGrp& g) { addAll(g, {new CZlCirc({0, 0}, s), line(-3 * s, 10 * s, 3 * s, 10 * s)}); },
             [&](CZlEntGrp& g) {
                 const tagDVT2D a{s, 0}, b{0, 10 * s};
                 return g._ckCmdFillet2Ent(s, &a, &b, 0, g.ckGetEntAt(0), g.ckGetEntAt(1), 0, 1, 0);
             }},
            {"NaN length", corner, [&](CZlEntGrp& g) { return g.ckCmdChamferPoint(nan, -1, &near, 0, 0); }},
            {"NaN radius", corner, [&](CZlEntGrp& g) { return g.ckCmdFilletPoint(nan, &near, 0, 0); }},
            {"negative radius", corner, [&](CZlEntGrp& g) { return g.ckCmdFilletPoint(-s, &near, 0, 0); }},
            {"NaN point", corner,
             [&](CZlEntGrp& g) {
                 const tagDVT2D p{nan, 0};
                 return g.ckCmdFillet2Ent(s, &p, &on1, 0, 0);
             }},
            {"null point", corner, [&](CZlEntGrp& g) { return g.ckCmdChamferPoint(s, -1, nullptr, 0, 0); }},
            {"index beyond", corner,
             [&](CZlEntGrp& g) {
                 return g._ckCmdChamferPoint(s, -1, &near, 0, lineAt(g, 0), lineAt(g, 1), 0, 2, 0, 0);
             }},
            {"entity not at its index", corner,
             [&](CZlEntGrp& g) {
                 return g._ckCmdFillet2Ent(s, &on0, &on1, 0, g.ckGetEntAt(1), g.ckGetEntAt(0), 0, 1, 0);
             }},
            {"one entity twice", corner,
             [&](CZlEntGrp& g) {
                 return g._ckCmdChamfer2Ent(s, -1, &on0, &on0b, 0, lineAt(g, 0), lineAt(g, 0), 0, 0, 0);
             }},
            {"knot index 2", corner,
             [&](CZlEntGrp& g) {
                 return g._ckCmdFilletPoint(s, &near, 0, g.ckGetEntAt(0), g.ckGetEntAt(1), 0, 1, 2, 0);
             }},
            {"circle at a corner", [s](CZlEntGrp& g) { addAll(g, {new CZlCirc({0, 0}, s), line(s, 0, 4 * s, 0)}); },
             [&](CZlEntGrp& g) {
                 return g._ckCmdFilletPoint(s, &near, 0, g.ckGetEntAt(0), g.ckGetEntAt(1), 0, 1, 0, 0);
             }},
            {"a point entity", [s](CZlEntGrp& g) { addAll(g, {new CZlPoint({0, 0}, 1), line(0, 0, 4 * s, 0)}); },
             [&](CZlEntGrp& g) {
                 return g._ckCmdFillet2Ent(s, &near, &on0, 0, g.ckGetEntAt(0), g.ckGetEntAt(1), 0, 1, 0);
             }},
            {"zero-length line", [s](CZlEntGrp& g) { addAll(g, {line(s, s, s, s), line(0, 0, 0, 4 * s)}); },
             [&](CZlEntGrp& g) {
                 const tagDVT2D a{s, s};
                 return g._ckCmdChamfer2Ent(0.5 * s, -1, &a, &on1, 0, lineAt(g, 0), lineAt(g, 1), 0, 1, 0);
             }},
            // Nothing to trim, and no line of length 0 or arc of radius 0 is added.
            {"lines meeting already (chamfer 0)", corner,
             [&](CZlEntGrp& g) { return g.ckCmdChamfer2Ent(0, -1, &on0, &on1, 0, 0); }},
            {"chamfer 0 at a corner", corner, [&](CZlEntGrp& g) { return g.ckCmdChamferPoint(0, -1, &near, 0, 0); }},
            {"fillet 0 at a corner", corner, [&](CZlEntGrp& g) { return g.ckCmdFilletPoint(0, &near, 0, 0); }},
            // The cut moves the ends nearer the picks to the corner: both lines shrink to a
            // point, and without an arc nothing takes their place, so nothing is deleted.
            {"fillet below 1e-6 picked at the middles", corner,
             [&](CZlEntGrp& g) { return g.ckCmdFillet2Ent(5e-7, &on0, &on1, 0, 0); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CZlBase db;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            c.fill(g);
            g.ckIncSel(1);
            const GroupState before = stateOf(&g);
            EXPECT_EQ(c.edit(g), 0);
            EXPECT_EQ(stateOf(&g), before) << firstDifference(stateOf(&g), before);
            EXPECT_EQ(db.ckGetCmdCn(), 0);
            EXPECT_EQ(g.ckGetSelCn(), 1);
            EXPECT_EQ(consistencyFault(&g), "");
        }
    }
}

// Random corners at every size, also near degenerate ones (nearly parallel lines, a line
// tangent to a circle, ends that nearly coincide, tiny and huge radii): a result of 0 leaves
// everything as it was; 1 undoes and redoes exactly as one step.
TEST(AttrCorner, RandomCornersUndoExactlyOrChangeNothing) {
    for (double s : kSizes)
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(sizeNote(s) + " seed " + std::to_string(seed));
            std::mt19937 gen(seed);
            std::uniform_real_distribution<double> u(-1.0, 1.0);
            int done = 0;
            for (int round = 0; round < 40; ++round) {
                CZlBase db;
                CZlEntGrp& g = *db.thisEntGrpRoot();
                const tagDVT2D c{u(gen) * s, u(gen) * s};
                const double a0 = u(gen) * 3.2;
                const int kind = round % 6;
                // Nearly parallel for kind 1; a tangent circle for kind 2; an arc ending at the
                // corner for kind 5.
                const double a1 = kind == 1 ? a0 + 1e-9 * u(gen) : a0 + 0.3 + 2.5 * (u(gen) + 1) / 2;
                const double l0 = s * (0.5 + (u(gen) + 1)), l1 = s * (0.5 + (u(gen) + 1));
                CZlEnt* e0 = line(c.x, c.y, c.x + l0 * std::cos(a0), c.y + l0 * std::sin(a0));
                CZlEnt* e1 = nullptr;
                if (kind == 2) {
                    const tagDVT2D n{-std::sin(a0), std::cos(a0)};
                    e1 = new CZlCirc({c.x + n.x * 0.4 * s + std::cos(a0) * 0.8 * s,
                                      c.y + n.y * 0.4 * s + std::sin(a0) * 0.8 * s},
                                     0.4 * s);
                } else if (kind == 5) {
                    const double r1 = l1, from = a1 + 3.14159 - 1.2;
                    const tagDVT2D k{c.x + r1 * std::cos(a1), c.y + r1 * std::sin(a1)};
                    e1 = arcThrough(k, r1, {k.x + r1 * std::cos(from), k.y + r1 * std::sin(from)}, c);
                } else {
                    // Kind 3: the second line's end misses the corner by a hair.
                    const double miss = kind == 3 ? 1e-7 * s : 0.0;
                    e1 = line(c.x + l1 * std::cos(a1), c.y + l1 * std::sin(a1), c.x + miss, c.y);
                }
                addAll(g, {e0, e1});
                const GroupState before = stateOf(&g);
                const double len = s * (kind == 4 ? 1e-8 : 0.05 + 0.5 * (u(gen) + 1));
                const tagDVT2D pick{c.x + 0.05 * l0 * std::cos(a0), c.y + 0.05 * l0 * std::sin(a0)};
                const tagDVT2D q0{c.x + 0.7 * l0 * std::cos(a0), c.y + 0.7 * l0 * std::sin(a0)};
                tagDVT2D q1{c.x + 0.7 * l1 * std::cos(a1), c.y + 0.7 * l1 * std::sin(a1)};
                if (kind == 5) {
                    const double mid = a1 + 3.14159 - 0.6;
                    q1 = {c.x + l1 * std::cos(a1) + l1 * std::cos(mid), c.y + l1 * std::sin(a1) + l1 * std::sin(mid)};
                }
                if (kind == 2) {
                    // The top of the circle, away from line 0.
                    const tagDVT2D n{-std::sin(a0), std::cos(a0)};
                    q1 = {c.x + n.x * 0.8 * s + std::cos(a0) * 0.8 * s, c.y + n.y * 0.8 * s + std::sin(a0) * 0.8 * s};
                }
                int r = 0;
                switch (gen() % 4) {
                case 0: r = g.ckCmdChamferPoint(len, -1, &pick, 0, gen() % 8); break;
                case 1: r = g.ckCmdChamfer2Ent(len, -1, &q0, &q1, 0, gen() % 8); break;
                case 2: r = g.ckCmdFilletPoint(len, &pick, 0, gen() % 8); break;
                default: r = g.ckCmdFillet2Ent(len, &q0, &q1, 0, gen() % 8); break;
                }
                EXPECT_EQ(consistencyFault(&g), "");
                if (!r) {
                    EXPECT_EQ(stateOf(&g), before) << firstDifference(stateOf(&g), before);
                    EXPECT_EQ(db.ckGetCmdCn(), 0);
                    continue;
                }
                ++done;
                expectCornerUndoRedo(db, before);
            }
            // Below unit size the cut's fixed tolerances (1e-5 mm) refuse many corners.
            if (s >= 1.0) {
                EXPECT_GT(done, 10) << "most corners succeed";
            }
        }
}

// A scratch file that fails at any byte: the drawing stays consistent; a result of 0 with
// nothing recorded leaves it as it was; what stays recorded (also when a later record of the
// corner failed and the result is 0) undoes to the drawing before the edit.
TEST(AttrCorner, ScratchFileFailuresKeepTheDrawingConsistent) {
    for (int64_t budget = 0; budget <= 160; budget += 4) {
        SCOPED_TRACE("write budget " + std::to_string(budget));
        CZlBase db;
        auto file = std::make_unique<tvtest::FailingFile>();
        tvtest::FailingFile* raw = file.get();
        file->writeBudget = budget;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CZlLine* l0 = line(0, 0, 1, 0);
        setParams(l0, {{7, 607, 70}});
        addAll(g, {l0, line(0, 0, 0, 3)});
        const GroupState before = stateOf(&g);
        const tagDVT2D pick{0.1, 0.02};
        const int r = g.ckCmdFilletPoint(1.0, &pick, 0, 0);
        EXPECT_EQ(consistencyFault(&g), "");
        if (!r && db.ckGetCmdCn() == 0) {
            EXPECT_EQ(stateOf(&g), before);
            continue;
        }
        if (db.ckGetCmdCn() > 0) {
            raw->writeBudget = -1; // the undo writes its redo data
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(stateOf(&g), before) << firstDifference(stateOf(&g), before);
        }
    }
}

} // namespace
