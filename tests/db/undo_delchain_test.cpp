// Deleting dimensions out of joined chains repairs the join bytes of the chain, and ordinate
// origins stay while coordinate dimensions that depend on them stay. Stand-ins of the linear
// (12) and coordinate (71) dimensions carry the join byte, kind and points; the chains are
// repaired through the plain delete with the terminals the undoable delete gathers.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/edit/ops/del_support.h"
#include "db/geom/reg2d.h"
#include "db/text/dim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A dimension of the type with a kind, a join byte and an origin point (point 0).
class DelChainDim : public CZlDim {
public:
    DelChainDim(int type, int kind, int join, tagDVT2D origin = {0.0, 0.0}) : m_type(type) {
        m_dimAttr.m_byKind = BYTE(kind);
        m_dimAttr.m_byChain = BYTE(join);
        m_pts[0] = origin;
        m_pts[1] = {origin.x + 10.0, origin.y};
        m_pts[2] = m_pts[0];
        m_pts[3] = m_pts[1];
    }
    int ckType() override { return m_type; }
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE**, int*) override {
        if (n) *n = 4;
        return m_pts;
    }
    tagDVT2D m_pts[4] = {};
    int m_type;
};

// A drawing of a line, then the chain members with the join bytes, then a line.
void fillChain(CZlEntGrp& g, const std::vector<int>& joins, int kind = 0) {
    g.ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    for (int j : joins) g.ckInc(new DelChainDim(12, kind, j), 1, 0, nullptr);
    g.ckInc(new CZlLine(_CZlEntAttr(), {2, 2}, {3, 3}), 1, 0, nullptr);
}

// The join bytes and sw1 switches of the dimensions left, as "2-1 0*": a star for sw1 set.
std::string joinsOf(CZlEntGrp& g) {
    std::string out;
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        auto* d = dynamic_cast<DelChainDim*>(g.ckGetEntAt(i));
        if (!d) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(zledit::dimJoinMark(d));
        if (zledit::dimSw1(d)) out += '*';
    }
    return out;
}

CKIntAr listOf(std::initializer_list<int> v) {
    CKIntAr a;
    for (int i : v) a.kInc(i);
    return a;
}

} // namespace

// The repairs of the chain for each join byte of the deleted dimension; the dimensions whose
// layout changes are marked (sw1) unless their kind runs (3, 4).
TEST(DelChain, JoinBytesAreRepairedForEachPlaceInTheChain) {
    const struct {
        const char* name;
        std::vector<int> joins;
        std::vector<int> del; // indexes in the chain
        int kind;
        const char* want;
    } rows[] = {
        {"first of three", {2, 1, 1}, {0}, 0, "2* 1"},
        {"first of two", {2, 1}, {0}, 0, "0*"},
        {"middle of three", {2, 1, 1}, {1}, 0, "0 0*"},
        {"second of four", {2, 1, 1, 1}, {1}, 0, "0 2* 1"},
        {"last of three", {2, 1, 1}, {2}, 0, "2 1"},
        {"layer start inside", {2, 1, 3, 1}, {2}, 0, "2 1 3*"},
        {"layer start last", {2, 1, 3}, {2}, 0, "2 1"},
        {"layer start after the first", {2, 3}, {1}, 0, "0"},
        {"middle with a layer after it", {2, 1, 1, 3, 1}, {1}, 0, "2 0* 3 1"},
        {"first and second of four", {2, 1, 1, 1}, {0, 1}, 0, "2* 1"},
        {"running kind keeps sw1", {2, 1, 1}, {0}, 3, "2 1"},
        {"not joined", {0, 0}, {0}, 0, "0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        fillChain(g, r.joins, r.kind);
        std::vector<int> del;
        for (int k : r.del) del.push_back(k + 1);
        std::vector<int> firsts, lasts;
        zledit::dimJoinTerminals(&g, int(del.size()), del.data(), firsts, lasts);
        CKDReg2D region;
        ASSERT_EQ(g.ckDel(int(del.size()), del.data(), int(firsts.size()), firsts.data(), lasts.data(), &region),
                  int(del.size()));
        EXPECT_EQ(joinsOf(g), r.want);
        EXPECT_EQ(g.ckGetEntCn(), int(r.joins.size() - r.del.size()) + 2);
    }
}

// The terminals of the chains a list touches, one pair per chain however many of its members
// are listed; members joined as 3 stay in their chain, a 2 starts the next one.
TEST(DelChain, TerminalsOfTheListedChains) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillChain(g, {2, 1, 3, 2, 1, 0, 2, 1});
    // 0 line, 1-3 first chain, 4-5 second, 6 alone, 7-8 third, 9 line.
    const std::vector<int> list = {0, 2, 3, 5, 6, 8};
    std::vector<int> firsts, lasts;
    EXPECT_EQ(zledit::dimJoinTerminals(&g, int(list.size()), list.data(), firsts, lasts), 3);
    EXPECT_EQ(firsts, (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(lasts, (std::vector<int>{3, 5, 8}));
    EXPECT_EQ(zledit::dimJoinMark(g.ckGetEntAt(0)), 0) << "a line has no join byte";
    zledit::setDimJoinMark(g.ckGetEntAt(0), 2);
    zledit::setDimSw1(g.ckGetEntAt(0), 1);
    EXPECT_EQ(zledit::dimJoinMark(g.ckGetEntAt(0)), 0);
    EXPECT_EQ(zledit::dimSw1(g.ckGetEntAt(0)), 0);
}

// An ordinate origin (coordinate dimension of kind 24) has as dependents the coordinate
// dimensions after it with its origin point; a delete keeps it unless they all go with it.
TEST(DelChain, OrdinateOriginsStayWhileTheirDimensionsStay) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const tagDVT2D o{5e6, -3e6}, other{9, 9};
    g.ckInc(new DelChainDim(71, 24, 0, o), 1, 0, nullptr);
    g.ckInc(new DelChainDim(71, 25, 0, {o.x + 1e-7, o.y}), 1, 0, nullptr);
    g.ckInc(new DelChainDim(71, 26, 0, o), 1, 0, nullptr);
    g.ckInc(new DelChainDim(71, 25, 0, other), 1, 0, nullptr);
    g.ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    g.ckInc(new DelChainDim(71, 24, 0, other), 1, 0, nullptr);
    int dependents = -1;
    EXPECT_TRUE(zledit::isOrdinateOrigin(&g, 0, &dependents));
    EXPECT_EQ(dependents, 2) << "the run with the same origin point";
    EXPECT_FALSE(zledit::isOrdinateOrigin(&g, 1, &dependents));
    EXPECT_EQ(dependents, 0);
    EXPECT_FALSE(zledit::isOrdinateOrigin(&g, 4, &dependents)) << "a line";
    EXPECT_TRUE(zledit::isOrdinateOrigin(&g, 5, &dependents));
    EXPECT_EQ(dependents, 0) << "nothing follows it";

    // The origin listed with the line but without its dimensions stays; the line goes.
    CZlEnt* origin = g.ckGetEntAt(0);
    origin->_ckSelOn();
    CKIntAr list = listOf({0, 4});
    ASSERT_EQ(g.ckCmdDel(&list, 0, nullptr, 0), 1);
    ASSERT_EQ(g.ckGetEntCn(), 5);
    EXPECT_EQ(g.ckGetEntAt(0), origin);
    EXPECT_EQ(origin->ckIsSelected(), 0) << "the selection is cleared";
    EXPECT_EQ(db.ckGetCmdCn(), 2) << "the delete and the origin's attribute change";
    // Listed alone it stays too; its attribute change goes under a parent step.
    list = listOf({0});
    ASSERT_EQ(g.ckCmdDel(&list, 0, nullptr, 0), 1);
    EXPECT_EQ(g.ckGetEntCn(), 5);
    EXPECT_EQ(db.ckGetCmdCn(), 4);
    // The origin with all its dimensions goes with them through the plain delete.
    const int all[] = {0, 1, 2};
    ASSERT_EQ(g.ckDel(3, all, 0, nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(g.ckGetEntCn(), 2);
}
