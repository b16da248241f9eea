// The entity array's change count moves on with every write of the array, by the group's own
// calls and by the writable forms handed out to other code, and stays put for readers.

#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/select/ent_box_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

CZlLine* arrLine(double x) { return new CZlLine(_CZlEntAttr(), tagDVT2D{x, 0.0}, tagDVT2D{x + 1.0, 1.0}); }

// A group of n lines outside any drawing.
void arrFill(CZlEntGrp& g, int n) {
    for (int i = 0; i < n; ++i) g.ckInc(arrLine(double(i)), 1, 1, nullptr);
}

struct ArrWrite {
    std::string name;
    std::function<void(CZlEntGrp&)> write;
    bool restores = false; // writes and puts the same entries back
};

TEST(EntArrayChanges, EveryWriterPathMovesTheCount) {
    const std::vector<ArrWrite> writes = {
        {"ckInc", [](CZlEntGrp& g) { g.ckInc(arrLine(9), 1, 1, nullptr); }},
        {"ckInsert", [](CZlEntGrp& g) { g.ckInsert(1, arrLine(9), 1); }},
        {"ckDec", [](CZlEntGrp& g) { g.ckDec(1, nullptr); }},
        {"_ckInsert",
         [](CZlEntGrp& g) {
             CZlEnt* e[] = {arrLine(7), arrLine(8)};
             g._ckInsert(0, 2, e, 1, 1, nullptr);
         }},
        {"_ckRemove", [](CZlEntGrp& g) { g._ckRemove(1, 2, 1); }},
        {"ckChxCZlEnt", [](CZlEntGrp& g) { g.ckChxCZlEnt(2, arrLine(9), 1); }},
        {"ckDel",
         [](CZlEntGrp& g) {
             const int at[] = {0, 3};
             g.ckDel(2, at, 0, nullptr, nullptr, nullptr);
         }},
        {"ckSplit",
         [](CZlEntGrp& g) {
             CZlEnt* e[] = {arrLine(7), arrLine(8)};
             g.ckSplit(1, 2, e, 1);
         }},
        {"ckEmpty", [](CZlEntGrp& g) { g.ckEmpty(); }},
        {"element through theEntAr", [](CZlEntGrp& g) { std::swap(g.theEntAr()[0], g.theEntAr()[1]); }},
        {"vector through theEntAr",
         [](CZlEntGrp& g) {
             std::vector<CZlEnt*>& v = g.theEntAr();
             CZlEnt* last = v.back();
             v.pop_back();
             v.insert(v.begin(), last);
         }},
        {"swapped vector",
         [](CZlEntGrp& g) {
             std::vector<CZlEnt*> mine;
             mine.swap(g.theEntAr());
             g.theEntAr().swap(mine);
         },
         true},
        {"pointer from ckGetEntData",
         [](CZlEntGrp& g) {
             CZlEnt** p = g.ckGetEntData();
             std::swap(p[0], p[3]);
         }},
        {"iterators", [](CZlEntGrp& g) { std::reverse(g.theEntAr().begin(), g.theEntAr().end()); }},
        {"erase and resize",
         [](CZlEntGrp& g) {
             CZlEntArray& a = g.theEntAr();
             CZlEnt* first = a[0];
             a.erase(a.cbegin());
             a.resize(a.size() + 1, first);
         }},
        {"assigned vector",
         [](CZlEntGrp& g) {
             const std::vector<CZlEnt*>& cur = std::as_const(g.theEntAr()).vec();
             std::vector<CZlEnt*> v(cur.rbegin(), cur.rend());
             g.theEntAr() = std::move(v);
         }},
        {"print copies",
         [](CZlEntGrp& g) {
             g.ckPrintDupDBCreate(1);
             g.ckPrintDupDBDel(1);
         },
         true},
    };
    for (const ArrWrite& w : writes) {
        SCOPED_TRACE(w.name);
        CZlEntGrp g;
        arrFill(g, 5);
        const std::vector<CZlEnt*> was = std::as_const(g).theEntAr();
        const uint64_t before = g.ckGetEntArChanges();
        w.write(g);
        EXPECT_GT(g.ckGetEntArChanges(), before);
        // The row wrote the array indeed.
        EXPECT_EQ(std::as_const(g).theEntAr().vec() == was, w.restores);
    }
}

TEST(EntArrayChanges, ReadersLeaveTheCountAlone) {
    CZlEntGrp g;
    arrFill(g, 4);
    const uint64_t before = g.ckGetEntArChanges();
    const CZlEntGrp& c = g;
    int seen = 0;
    for (CZlEnt* e : c.theEntAr()) seen += e != nullptr;
    for (int i = 0; i < g.ckGetEntCn(); ++i) seen += g.ckGetEntAt(i) != nullptr;
    seen += c.ckGetEntData()[3] != nullptr;
    seen += g.ckGetEntAtLast() != nullptr;
    const std::vector<CZlEnt*>& v = c.theEntAr();
    seen += int(v.size());
    EXPECT_EQ(seen, 14);
    // Room made without moving the entries is no change either.
    g.theEntAr().reserve(2);
    EXPECT_EQ(g.ckGetEntArChanges(), before);
    // Room that moves the buffer counts (a cache may hold the old address).
    g.theEntAr().reserve(4096);
    EXPECT_GT(g.ckGetEntArChanges(), before);
}

// The spatial index trusts an array whose count stands still and compares it otherwise: two
// members swapped through the pointer handed out are found at their new places.
TEST(EntArrayChanges, IndexFollowsAWriteThroughTheHandedOutPointer) {
    CZlEntGrp g;
    arrFill(g, 600);
    zlsel::EntBoxIndex& index = zlsel::EntBoxIndex::of(g);
    const CKDReg2D box(10.2, 0.2, 10.8, 0.8); // meets line 10 only
    std::vector<int> out;
    for (int k = 0; k < 3; ++k) index.query(g, box, 0.0, out, 1.0);
    ASSERT_TRUE(index.query(g, box, 0.0, out, 1.0));
    const auto found = [&](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(found(out), (std::vector<int>{10}));
    CZlEnt** p = g.ckGetEntData();
    std::swap(p[10], p[400]);
    ASSERT_TRUE(index.query(g, box, 0.0, out, 1.0));
    EXPECT_EQ(found(out), (std::vector<int>{400}));
    zlsel::EntBoxIndex::forget(&g);
}

} // namespace
