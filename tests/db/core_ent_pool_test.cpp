// The entity pool: objects of every size stay apart and aligned, memory comes back when the
// objects go, and entities made and destroyed through the factory pass through it.

#include "db/core/ent_create_pool.h"
#include "db/core/ent_array.h"
#include "db/core/entity.h"
#include "db/core/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Block {
    unsigned char* p;
    size_t bytes;
    unsigned char mark;
};

void fill(const Block& b) {
    std::memset(b.p, b.mark, b.bytes);
}

bool intact(const Block& b) {
    return std::all_of(b.p, b.p + b.bytes, [&](unsigned char c) { return c == b.mark; });
}

// True when the pool is in use (not under AddressSanitizer): it then counts what it holds.
bool pooled() {
    const entpool::Stats before = entpool::stats();
    void* p = entpool::allocate(32);
    const bool counted = entpool::stats().objects == before.objects + 1;
    entpool::release(p, 32);
    return counted;
}

TEST(EntPool, RandomBlocksStayApartAlignedAndIntact) {
    // Sizes at the class edges, the largest entity and past the pool's limit.
    const size_t sizes[] = {1, 15, 16, 17, 104, 112, 392, 511, 512, 513, 4096};
    std::mt19937 rng(7);
    std::vector<Block> live;
    const entpool::Stats before = entpool::stats();
    unsigned char mark = 1;
    for (int step = 0; step < 60000; ++step) {
        // Grows for the first half, then shrinks to nothing: slabs fill, empty and go.
        const bool add = live.empty() || (step < 30000 ? rng() % 4 != 0 : rng() % 4 == 0);
        if (add) {
            const size_t bytes = sizes[rng() % std::size(sizes)];
            auto* p = static_cast<unsigned char*>(entpool::allocate(bytes));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes;
            live.push_back({p, bytes, mark});
            fill(live.back());
            mark = mark == 255 ? 1 : mark + 1;
        } else {
            const size_t i = rng() % live.size();
            ASSERT_TRUE(intact(live[i])) << "block of " << live[i].bytes << " bytes overwritten";
            // Half go back with their size, half without.
            if (rng() % 2) entpool::release(live[i].p, live[i].bytes);
            else entpool::release(live[i].p);
            live[i] = live.back();
            live.pop_back();
        }
    }
    for (const Block& b : live) {
        EXPECT_TRUE(intact(b));
        entpool::release(b.p, b.bytes);
    }
    const entpool::Stats after = entpool::stats();
    EXPECT_EQ(after.objects, before.objects);
    // At most one emptied slab stays per size class.
    if (pooled()) {
        EXPECT_LE(after.slabs, before.slabs + entpool::kMaxBytes / 16);
    }
}

TEST(EntPool, EntitiesComeAndGoThroughThePool) {
    if (!pooled()) GTEST_SKIP() << "the global heap serves entities under AddressSanitizer";
    const entpool::Stats before = entpool::stats();
    std::vector<CZlEnt*> ents;
    // Enough lines for several slabs; every other type code of the factory as well.
    for (int i = 0; i < 60000; ++i) ents.push_back(CZlEnt::ckCreate(1, nullptr));
    // Classes above the pool's object size (the dimensions, the tolerance frame) come from the
    // global heap.
    size_t heap = 0;
    for (int type = 2; type < 120; ++type) {
        const size_t objects = entpool::stats().objects;
        if (CZlEnt* e = CZlEnt::ckCreate(type, nullptr)) {
            ents.push_back(e);
            if (entpool::stats().objects == objects) {
                ++heap;
                EXPECT_TRUE(e->ckIsDimEnt() || type == 60) << "type " << type;
            }
        }
    }
    const entpool::Stats mid = entpool::stats();
    EXPECT_EQ(mid.objects, before.objects + ents.size() - heap);
    EXPECT_GE(mid.slabs, before.slabs + 3);
    // Copies are entities of the pool too; a deleted copy leaves its original intact.
    auto* line = static_cast<CZlLine*>(ents[0]);
    line->vt[0] = {1.5, -2.5};
    CZlLine* copy = new CZlLine(*line);
    EXPECT_EQ(entpool::stats().objects, mid.objects + 1);
    copy->ckDel();
    EXPECT_EQ(line->vt[0].x, 1.5);
    for (CZlEnt* e : ents) e->ckDel();
    const entpool::Stats after = entpool::stats();
    EXPECT_EQ(after.objects, before.objects);
    EXPECT_LE(after.slabs, before.slabs + 1 + entpool::kMaxBytes / 16) << "emptied slabs must go back";
}

// Two classes grown together over many slabs, most of them made ahead on the pool's worker:
// every object stays apart and intact, and only the slabs in use are counted. Grown a second
// time, the class takes what was made ahead meanwhile.
TEST(EntPool, ClassesGrownOverManySlabsStayApart) {
    if (!pooled()) GTEST_SKIP() << "the global heap serves entities under AddressSanitizer";
    const size_t sizes[] = {96, 112};
    const size_t perSlab[] = {((size_t(2) << 20) - 128) / 96, ((size_t(2) << 20) - 128) / 112};
    const entpool::Stats before = entpool::stats();
    for (int round = 0; round < 2; ++round) {
        std::vector<Block> live;
        unsigned char mark = 1;
        const size_t each = 12 * perSlab[1] + 5;
        for (size_t i = 0; i < each; ++i) {
            for (const size_t bytes : sizes) {
                auto* p = static_cast<unsigned char*>(entpool::allocate(bytes));
                ASSERT_NE(p, nullptr);
                live.push_back({p, bytes, mark});
                fill(live.back());
                mark = mark == 255 ? 1 : mark + 1;
            }
        }
        size_t broken = 0;
        for (const Block& b : live) broken += intact(b) ? 0 : 1;
        EXPECT_EQ(broken, 0u) << "round " << round;
        // The slabs these objects need, give or take a partly used one per class from before.
        const size_t need = (each + perSlab[0] - 1) / perSlab[0] + (each + perSlab[1] - 1) / perSlab[1];
        const entpool::Stats full = entpool::stats();
        EXPECT_GE(full.slabs, before.slabs + need - 2) << "round " << round;
        EXPECT_LE(full.slabs, before.slabs + need) << "round " << round;
        for (const Block& b : live) entpool::release(b.p, b.bytes);
        const entpool::Stats after = entpool::stats();
        EXPECT_EQ(after.objects, before.objects);
        EXPECT_LE(after.slabs, before.slabs + 2) << "emptied slabs must go back";
    }
}

TEST(EntPool, ThreadsShareThePool) {
    const entpool::Stats before = entpool::stats();
    std::vector<std::thread> threads;
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &faults] {
            std::mt19937 rng{unsigned(t)};
            std::vector<Block> mine;
            for (int step = 0; step < 20000; ++step) {
                if (mine.empty() || rng() % 3 != 0) {
                    const size_t bytes = 16 + rng() % 200;
                    auto* p = static_cast<unsigned char*>(entpool::allocate(bytes));
                    if (!p) {
                        ++faults[size_t(t)];
                        continue;
                    }
                    mine.push_back({p, bytes, static_cast<unsigned char>(t + 1)});
                    fill(mine.back());
                } else {
                    const Block b = mine.back();
                    mine.pop_back();
                    if (!intact(b)) ++faults[size_t(t)];
                    entpool::release(b.p, b.bytes);
                }
            }
            for (const Block& b : mine) {
                if (!intact(b)) ++faults[size_t(t)];
                entpool::release(b.p, b.bytes);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int f : faults) EXPECT_EQ(f, 0);
    EXPECT_EQ(entpool::stats().objects, before.objects);
}

} // namespace

// Objects by their type size: a size that is a multiple of 16 keeps 16-byte alignment, any
// other takes a slot of its size rounded up to 8 (8-byte aligned), so that a slab holds as many as
// fit; blocks of both kinds of call, side by side, stay intact and go back.
TEST(EntPool, ObjectsTakeSlotsOfTheirSizeRoundedToEight) {
    const size_t sizes[] = {8, 24, 72, 96, 104, 112, 168, 1000, 2040, 2048, 2056};
    std::mt19937 rng(11);
    std::vector<Block> live;
    const entpool::Stats before = entpool::stats();
    for (int step = 0; step < 20000; ++step) {
        if (live.empty() || (step < 10000 ? rng() % 4 != 0 : rng() % 4 == 0)) {
            const size_t bytes = sizes[rng() % std::size(sizes)];
            const bool object = rng() % 2;
            auto* p = static_cast<unsigned char*>(object ? entpool::allocateObject(bytes) : entpool::allocate(bytes));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % (object && bytes % 16 ? 8 : 16), 0u) << bytes;
            live.push_back({p, bytes, static_cast<unsigned char>(1 + step % 250)});
            fill(live.back());
        } else {
            const size_t i = rng() % live.size();
            ASSERT_TRUE(intact(live[i])) << "block of " << live[i].bytes << " bytes overwritten";
            entpool::release(live[i].p, live[i].bytes);
            live[i] = live.back();
            live.pop_back();
        }
    }
    for (const Block& b : live) {
        EXPECT_TRUE(intact(b));
        entpool::release(b.p, b.bytes);
    }
    EXPECT_EQ(entpool::stats().objects, before.objects);
    if (!pooled()) return;
    // 2097 objects of 1000 bytes fill one slab in slots of 1000 bytes (in slots of 1008 they
    // would need two).
    const entpool::Stats start = entpool::stats();
    std::vector<void*> objects;
    for (int i = 0; i < 2097; ++i) objects.push_back(entpool::allocateObject(1000));
    EXPECT_LE(entpool::stats().slabs, start.slabs + 1);
    for (void* p : objects) entpool::release(p, 1000);
}

// An entity array's large reservation asks for huge pages: the entries stay, the array grows
// past the room and keeps its order; the advice on ranges of any size and alignment leaves the
// memory as it was.
TEST(EntPool, LargeArrayReservationsKeepTheirEntries) {
    CZlEntArray ents;
    std::vector<CZlEnt*> want;
    const auto fake = [](size_t i) { return reinterpret_cast<CZlEnt*>(uintptr_t(i + 1) * 16); };
    for (size_t i = 0; i < 1000; ++i) want.push_back(fake(i));
    for (CZlEnt* e : want) ents.push_back(e);
    const uint64_t changes = ents.changes();
    ents.reserve(size_t(3) << 20);
    EXPECT_GT(ents.changes(), changes) << "a moved buffer counts as a change";
    ASSERT_GE(ents.capacity(), size_t(3) << 20);
    while (want.size() < ents.capacity() + 5) want.push_back(fake(want.size()));
    for (size_t i = ents.size(); i < want.size(); ++i) ents.push_back(want[i]);
    ASSERT_EQ(ents.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), ents.begin()));

    std::vector<unsigned char> bytes((size_t(9) << 20) + 3, 0x5A);
    for (const size_t at : {size_t(0), size_t(1), size_t(4095), size_t(2) << 20})
        for (const size_t n : {size_t(0), size_t(1), size_t(4) << 20, bytes.size() - at})
            entpool::adviseHuge(bytes.data() + at, std::min(n, bytes.size() - at));
    entpool::adviseHuge(nullptr, size_t(8) << 20);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c == 0x5A; }));
    bytes.back() = 1;
    EXPECT_EQ(bytes.back(), 1);
}
