// Chain queries over an entity array, the previous dimension of a layer and the enabling
// queries of insertion and deletion.

#include "tests/db/dimchain_support.h"

#include <vector>

namespace dimchain_query {

using namespace dimchaintest;

class DimChainQuery : public ChainTest {
protected:
    // 0 line; 1-4 a chain: head, follower, a second layer started and followed (the second
    // layer's line lies elsewhere); 5 line; 6 lone dimension; 7, 8 a chain of two; 9 a half
    // dimension joined as a follower.
    void SetUp() override {
        ChainTest::SetUp();
        root()->ckInc(new CZlLine(), 1, 0, nullptr);
        add(0, 10, 10, 1, 2, 1);
        add(10, 20, 10, 1, 1, 1);
        add(0, 30, 20, 1, 3, 2);
        add(30, 40, 20, 1, 1, 2);
        root()->ckInc(new CZlLine(), 1, 0, nullptr);
        add(0, 50, 10, 0, 0, 1);
        add(0, 60, 30, 1, 2, 1);
        add(60, 70, 30, 1, 1, 1);
        auto* h = new CZlDims();
        styleDim(*h, 5);
        h->m_dimAttr.m_byChain = 1;
        root()->ckInc(h, 1, 0, nullptr);
    }
    CZlEnt* const* ents() { return root()->ckGetEntData(); }
    int count() { return root()->ckGetEntCn(); }
};

TEST_F(DimChainQuery, WalksOverTheArray) {
    const struct {
        int index, top, end, topLay, topLayStarts, endLay;
    } rows[] = {
        {0, 0, -1, 0, 0, 0}, {1, 1, 4, 1, 1, 2}, {2, 1, 4, 1, 1, 2}, {3, 1, 4, 3, 3, 4},
        {4, 1, 4, 3, 3, 4},  {6, 6, 5, 6, 6, 6}, {7, 7, 9, 7, 7, 9}, {8, 7, 9, 7, 7, 9},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(CZlDim::s_ckGetDimJoinTop(ents(), r.index, 0), r.top);
        EXPECT_EQ(CZlDim::s_ckGetDimJoinEnd(ents(), r.index, count()), r.end < 0 ? r.index - 1 : r.end);
        EXPECT_EQ(root()->ckGetDimJoinTopLay(r.index, 0, 0), r.topLay);
        EXPECT_EQ(root()->ckGetDimJoinTopLay(r.index, 0, 1), r.topLayStarts);
        EXPECT_EQ(root()->ckGetDimJoinEndLay(r.index), r.endLay);
    }
    // The walk back stops at the lowest index given.
    EXPECT_EQ(CZlDim::s_ckGetDimJoinTop(ents(), 4, 3), 4);
    EXPECT_EQ(CZlDim::s_ckGetDimJoinTopLay(ents(), 2, 2, 0), 2);
    EXPECT_TRUE(CZlDim::s_ckIsThereDimJA(ents(), 5, count(), 2));
    EXPECT_FALSE(CZlDim::s_ckIsThereDimJA(ents(), 8, count(), 2));
    EXPECT_FALSE(CZlDim::s_ckIsThereDimJA(ents(), 0, count(), 4));
}

TEST_F(DimChainQuery, TerminalsAndJoinedLists) {
    CKIntAr tops, ends;
    const std::vector<int> list{2, 3, 4, 6, 8, 9};
    ASSERT_EQ(root()->ckGetDimJoinTerminalAr(int(list.size()), list.data(), 1, tops, ends), 2);
    EXPECT_EQ(tops[0], 1);
    EXPECT_EQ(ends[0], 4);
    EXPECT_EQ(tops[1], 7);
    EXPECT_EQ(ends[1], 9);
    // Without a list every entity counts; nothing selected and not all: none.
    EXPECT_EQ(root()->ckGetDimJoinTerminalAr(count(), nullptr, 1, tops, ends), 2);
    EXPECT_EQ(root()->ckGetDimJoinTerminalAr(count(), nullptr, 0, tops, ends), 0);
    CKIntAr joined;
    EXPECT_EQ(root()->ckGetDimJoinAr(count(), nullptr, 1, joined), 7);
    EXPECT_FALSE(joined.kIsThere(6));
    int at = -1;
    EXPECT_EQ(root()->ckGetLastDimJ(&at, 0), root()->ckGetEntAt(9));
    EXPECT_EQ(at, 9);
    EXPECT_EQ(root()->ckGetLastDimJ(&at, 10), nullptr);
}

TEST_F(DimChainQuery, EnablingQueries) {
    // Insertion by kind: 2 -> 3, 5 -> 2, 0 1 3 4 7 18 -> 1, others 0; only linear, ordinate and
    // half dimensions.
    EXPECT_EQ(root()->ckGetEnableInsertDimStatus(6), 1);
    EXPECT_EQ(root()->ckGetEnableInsertDimStatus(9), 2);
    EXPECT_EQ(root()->ckGetEnableInsertDimStatus(0), 0);
    dimAt(6)->m_dimAttr.m_byKind = 2;
    EXPECT_EQ(root()->ckGetEnableInsertDimStatus(6), 3);
    EXPECT_EQ(root()->ckGetEnableInsertDimStatus(-1), 0);
    root()->ckIncSel(6);
    EXPECT_EQ(root()->ckGetEnableInsertDimStatus(-1), 3);
    // Deleting out of a chain: exactly one joined linear or half dimension selected.
    EXPECT_EQ(root()->ckIsEnableDelDim(), 0);
    root()->ckIncSel(0);
    root()->ckIncSel(8);
    EXPECT_EQ(root()->ckIsEnableDelDim(), 0);
    root()->_ckSelOff(1, std::vector<int>{6}.data(), 1);
    EXPECT_EQ(root()->ckIsEnableDelDim(), 1);
}

// The previous dimension of a layer: walking back over the trailing linear dimensions, the
// one based at the point on that layer; with a pick point the one whose extension lines pass
// nearest; a chain head ends the walk.
TEST_F(DimChainQuery, PreviousDimensionOfALayer) {
    CZlBase db;
    CZlEntGrp* g = db.thisEntGrpRoot();
    auto put = [&](double a, double b, int join, int layer) {
        CZlDiml* d = makeChainDiml(g, a, b, 10, 1, join, layer);
        g->ckInc(d, 1, 0, nullptr);
        return d;
    };
    g->ckInc(new CZlLine(), 1, 0, nullptr);
    put(0, 10, 2, 1)->m_diml.pts[11] = {100, 100};
    put(10, 20, 1, 1)->m_diml.pts[11] = {5, 5};
    put(20, 30, 1, 1)->m_diml.pts[11] = {5, 5};
    put(30, 40, 1, 2)->m_diml.pts[11] = {5, 5};
    EXPECT_EQ(g->ckFindPreviusSameLayDiml({5, 5}, 1, nullptr), 3);
    EXPECT_EQ(g->ckFindPreviusSameLayDiml({5, 5}, 2, nullptr), 4);
    const tagDVT2D nearSecond{11, 50};
    EXPECT_EQ(g->ckFindPreviusSameLayDiml({5, 5}, 1, &nearSecond), 2);
    // No match before the head: the head.
    EXPECT_EQ(g->ckFindPreviusSameLayDiml({7, 7}, 1, nullptr), 1);
    EXPECT_EQ(g->ckFindPreviusSameLayDiml({7, 7}, 1, &nearSecond), 1);
    // The walk stops at an entity that is not a linear dimension.
    g->ckInc(new CZlLine(), 1, 0, nullptr);
    EXPECT_EQ(g->ckFindPreviusSameLayDiml({5, 5}, 1, nullptr), -1);
}

// The chain continued over stacked layers: layers met on each side of the first span must
// follow one another; a dimension not based at the layer top's point ends the chain.
TEST_F(DimChainQuery, ContinuedOverLayers) {
    CZlBase db;
    CZlEntGrp* g = db.thisEntGrpRoot();
    auto put = [&](double b, int join, int layer, double span) {
        g->ckInc(makeChainDiml(g, 0, b, 10, 2, join, layer, span), 1, 0, nullptr);
    };
    put(40, 2, 1, 10);
    put(70, 3, 2, 20);
    put(100, 3, 3, 30);
    EXPECT_EQ(CZlDim::s_ckGetDimJoinEndLayContinued(g->ckGetEntData(), 0, g->ckGetEntCn()), 2);
    EXPECT_EQ(CZlDim::s_ckGetDimJoinEndLayContinued(g->ckGetEntData(), 2, g->ckGetEntCn()), 2);
    put(120, 3, 5, 40); // skips layer 4
    EXPECT_EQ(CZlDim::s_ckGetDimJoinEndLayContinued(g->ckGetEntData(), 0, g->ckGetEntCn()), 2);
    CZlBase db2;
    CZlEntGrp* g2 = db2.thisEntGrpRoot();
    g2->ckInc(makeChainDiml(g2, 0, 40, 10, 2, 2, 1, 10), 1, 0, nullptr);
    g2->ckInc(makeChainDiml(g2, 5, 70, 10, 2, 3, 2, 20), 1, 0, nullptr);
    EXPECT_EQ(CZlDim::s_ckGetDimJoinEndLayContinued(g2->ckGetEntData(), 0, g2->ckGetEntCn()), 0);
    // An unjoined dimension of the kind based at the point closes the chain with itself.
    g2->ckInc(makeChainDiml(g2, 5, 90, 10, 2, 0, 1, 10), 1, 0, nullptr);
    EXPECT_EQ(CZlDim::s_ckGetDimJoinEndLayContinued(g2->ckGetEntData(), 1, g2->ckGetEntCn()), 2);
}

} // namespace dimchain_query
