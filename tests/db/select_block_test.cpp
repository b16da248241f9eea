// Hit and crossing tests of blocks and symbols: block selection mode off and on, with and
// without a pick surface, construction-line members hidden and shown, and random blocks at
// every scale against the members' own tests.

#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/select/filter.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "select_support.h"

#include <random>
#include <utility>
#include <vector>

namespace {

// Block selection mode for a scope.
class BlkSelMode {
public:
    explicit BlkSelMode(int on) : m_saved(_CKMVar::sm_bBlockSelMode) { _CKMVar::sm_bBlockSelMode = on; }
    ~BlkSelMode() { _CKMVar::sm_bBlockSelMode = m_saved; }
    BlkSelMode(const BlkSelMode&) = delete;
    BlkSelMode& operator=(const BlkSelMode&) = delete;

private:
    int m_saved;
};

class BlockPick : public seltest::SelDb {
protected:
    // A block at the origin named name: the lines y = 10 (x 10 to 30), x = 5 (y 12 to 28) and
    // x = 20 (y 12 to 20), and the construction line y = 30. Its box, the members without
    // construction lines, is (5, 10) - (30, 28); the insertion point lies outside it.
    CZlBlock* makeBlock(const QString& name = QString()) {
        auto* b = new CZlBlock(grp());
        static_cast<_CZlEntAttr&>(*b) = seltest::attr();
        b->m_strName = name;
        CZlEntGrp* m = b->thisGrp();
        m->ckInc(new CZlLine(seltest::attr(), {10, 10}, {30, 10}), 1, 0, nullptr);
        m->ckInc(new CZlLine(seltest::attr(), {5, 12}, {5, 28}), 1, 0, nullptr);
        m->ckInc(new CZlLine(seltest::attr(), {20, 12}, {20, 20}), 1, 0, nullptr);
        auto* c = new CZlLine(seltest::attr(), {10, 30}, {30, 30});
        c->m_wFlag |= _CZlEntAttr::CLINE;
        m->ckInc(c, 1, 0, nullptr);
        add(b);
        return b;
    }
    struct Hit {
        int hit, part;
        double d2;
    };
    static Hit hitOf(CZlEnt* e, tagDVT2D p) {
        Hit h{0, -7, -1.0};
        h.hit = e->ckSelect(&p, &h.part, &h.d2);
        return h;
    }
    static int crossOf(CZlEnt* e, tagDVT2D a, tagDVT2D b) {
        const tagDVT2D s[2] = {a, b};
        return e->ckSelectCross(s);
    }
};

TEST_F(BlockPick, ModeOffPicksTheBoxModeOnOnlyMembersAndMarks) {
    CZlBlock* b = makeBlock();
    struct Case {
        const char* what;
        tagDVT2D p;
        int mode;
        int hit, part;
        double d2;
    };
    const Case cases[] = {
        {"inside the box, off", {25, 20}, 0, 1, 0, 1.0},
        {"inside the box, on", {25, 20}, 1, 0, 0, 0},
        {"near a member, off: the box first", {20, 10.5}, 0, 1, 0, 1.0},
        {"near a member, on: the member", {20, 10.5}, 1, 1, -2, 0.25},
        {"near the insertion point, off", {0.5, 0.5}, 0, 1, 1, 0.5},
        {"near the insertion point, on", {0.5, 0.5}, 1, 1, 1, 0.5},
        {"within t outside the box, off", {4.5, 15}, 0, 1, 0, 1.0},
        {"beyond t outside the box", {3.5, 15}, 0, 0, 0, 0},
        {"between the insertion point and the box", {2, 2}, 0, 0, 0, 0},
        {"far away, on", {50, 50}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        BlkSelMode mode(c.mode);
        const Hit h = hitOf(b, c.p);
        EXPECT_EQ(h.hit, c.hit) << c.what;
        if (!h.hit || !c.hit) continue;
        if (c.part != -2) {
            EXPECT_EQ(h.part, c.part) << c.what;
        }
        EXPECT_NEAR(h.d2, c.d2, 1e-12) << c.what;
    }
}

TEST_F(BlockPick, ModeOnMembersCountDespiteTheSelectionFilter) {
    CZlBlock* b = makeBlock();
    // A selection filter that passes only colour 5: the members (colour 1) fail it.
    _CZlFilterECPLLG& f = base.theFilterSel();
    f.ckInit(0);
    f.m_byColor[4] = 1;
    base.ckSetFilterSel();
    ASSERT_TRUE(base.m_bFilterSelOn);
    ASSERT_FALSE(base.ckIsEnableSelcEnt(b->thisGrp()->ckGetEntAt(0)));
    {
        BlkSelMode mode(1);
        EXPECT_EQ(hitOf(b, {20, 10.5}).hit, 1);
        EXPECT_TRUE(base.m_bFilterSelOn); // put back
        // Crossing tests keep the filter: the member does not count.
        EXPECT_EQ(crossOf(b, {18, 15}, {22, 15}), 0);
    }
    base.ckInvalidFilterSel();
    base.ckSetFilterSel();
    EXPECT_EQ(crossOf(b, {18, 15}, {22, 15}), 1);
}

TEST_F(BlockPick, HiddenConstructionLineMembersAreNeverHit) {
    CZlBlock* b = makeBlock();
    CZlEnv* env = base.ckGetCZlEnv();
    BlkSelMode mode(1);
    for (int shown : {0, 1}) {
        env->kSetEnvBlkClineDisp(shown);
        b->coInvalidate();
        b->ckCalReg2D(nullptr, grp());
        ASSERT_EQ(b->thisGrp()->coIsVisGrpCLine(), shown);
        EXPECT_EQ(hitOf(b, {20, 30.5}).hit, shown) << shown;
        EXPECT_EQ(crossOf(b, {20, 35}, {20, 29}), shown) << shown;
    }
    env->kSetEnvBlkClineDisp(1);
}

TEST_F(BlockPick, CrossingTestsOfTheBlock) {
    CZlBlock* b = makeBlock();
    struct Case {
        const char* what;
        tagDVT2D a, c;
        int cross;
    };
    const Case cases[] = {
        {"through the box touching nothing", {8, 24}, {25, 24}, 0},
        {"across the box edge", {25, 27}, {25, 29}, 1},
        {"across a member inside the box", {18, 14}, {22, 16}, 1},
        {"axis-parallel across a member", {18, 15}, {22, 15}, 1},
        {"axis-parallel beside the members", {6, 20}, {8, 20}, 0},
        {"on the line of a member, beyond it", {20, 22}, {20, 26}, 0},
        {"outside", {40, 40}, {50, 50}, 0},
    };
    for (int on : {0, 1}) {
        BlkSelMode mode(on);
        for (const Case& c : cases)
            EXPECT_EQ(crossOf(b, c.a, c.c), c.cross) << c.what << " mode " << on;
    }
    // An outline that chains replaces the box.
    CZlSubGrp& o = b->m_border.theSubGrp();
    o.ckStackLine(0, {-10, -10}, {40, -10}, 0);
    o.ckStackLine(1, {40, -10}, {40, 40}, 0);
    o.ckStackLine(2, {40, 40}, {-10, 40}, 0);
    o.ckStackLine(3, {-10, 40}, {-10, -10}, 0);
    b->coInvalidate();
    EXPECT_EQ(crossOf(b, {25, 27}, {25, 29}), 0);
    EXPECT_EQ(crossOf(b, {-15, 20}, {-5, 20}), 1);
}

TEST_F(BlockPick, LabelCountsOnlyWithAPickSurface) {
    CZlBlock* b = makeBlock(QStringLiteral("BLOCK"));
    auto* s = new CZlSymb();
    static_cast<_CZlEntAttr&>(*s) = seltest::attr();
    s->m_vtIns = {100, 0};
    s->m_strName = QStringLiteral("SYMBOL");
    add(s);
    base.ckGetCZlEnv()->kSetEnvSymbolDisp(1);
    BlkSelMode mode(1);
    // The label mark runs from the insertion point 50 device units up and right (12.5 mm at
    // 4 units per mm), then 10 units (2.5 mm) right.
    const tagDVT2D onMark{6, 6.5}, onSymbMark{106, 6.5};
    EXPECT_EQ(hitOf(b, onMark).hit, 0);
    EXPECT_EQ(hitOf(s, onSymbMark).hit, 0);
    EXPECT_EQ(hitOf(s, {100.5, 0}).part, 1);
    EXPECT_EQ(crossOf(s, {100, 10}, {112, 10}), 0);

    CKDC dc;
    dc.kInit(0, 0, 4, -4);
    dc.coSetDbBase(&base);
    _kPreSelect(&base, 1.0, &dc);
    Hit h = hitOf(b, onMark);
    EXPECT_EQ(h.hit, 1);
    EXPECT_EQ(h.part, 1);
    EXPECT_NEAR(h.d2, 0.125, 1e-9);
    h = hitOf(s, onSymbMark);
    EXPECT_EQ(h.hit, 1);
    EXPECT_EQ(h.part, 1);
    // Just inside the name, right of the mark's end: the name's box.
    h = hitOf(s, {115.2, 12.7});
    EXPECT_EQ(h.hit, 1);
    EXPECT_EQ(h.part, 2);
    EXPECT_EQ(crossOf(s, {100, 10}, {112, 10}), 1);
    EXPECT_EQ(crossOf(b, {0, 10}, {9, 10}), 1);
    // With the symbols hidden the label is no mark.
    base.ckGetCZlEnv()->kSetEnvSymbolDisp(0);
    EXPECT_EQ(hitOf(s, onSymbMark).hit, 0);
    EXPECT_EQ(hitOf(b, onMark).hit, 0);
    _kPreSelect(&base, 1.0, nullptr);
    base.ckGetCZlEnv()->kSetEnvSymbolDisp(1);
}

TEST_F(BlockPick, SymbolWithoutSurfaceIsHitAtItsInsertionPointOnly) {
    auto* s = new CZlSymb();
    s->m_vtIns = {3, 4};
    s->m_strName = QStringLiteral("S");
    add(s);
    struct Case {
        tagDVT2D p;
        int hit;
    };
    for (const Case c : {Case{{3, 4}, 1}, Case{{3.6, 4.8}, 1}, Case{{3.61, 4.8}, 0}, Case{{10, 10}, 0}}) {
        const Hit h = hitOf(s, c.p);
        EXPECT_EQ(h.hit, c.hit) << c.p.x;
        if (h.hit) {
            EXPECT_EQ(h.part, 1);
        }
    }
}

// Random blocks of lines (one nested block among them) at every scale: with block selection
// mode on the block is hit exactly when a member is or the point is within t of the insertion
// point; with it off, whenever the point lies in the box widened by t.
TEST_F(BlockPick, RandomBlocksAgreeWithTheirMembersAtEveryScale) {
    std::mt19937 g(106);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        const double t = s / 50;
        _kPreSelect(&base, t, nullptr);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        auto* b = new CZlBlock(grp());
        b->m_vtIns = {u(g) * s, u(g) * s};
        auto* inner = new CZlBlock(b->thisGrp());
        inner->m_vtIns = {u(g) * s, u(g) * s};
        std::vector<std::pair<tagDVT2D, tagDVT2D>> segs;
        for (int i = 0; i < 6; ++i) {
            const tagDVT2D a{u(g) * s, u(g) * s};
            // Near-degenerate members too: a line of almost no length.
            const tagDVT2D e = i == 0 ? tagDVT2D{a.x + s * 1e-9, a.y} : tagDVT2D{u(g) * s, u(g) * s};
            (i % 3 ? b->thisGrp() : inner->thisGrp())
                ->ckInc(new CZlLine(seltest::attr(), a, e), 1, 0, nullptr);
            segs.push_back({a, e});
        }
        b->thisGrp()->ckInc(inner, 1, 0, nullptr);
        add(b);
        CKDReg2D box;
        b->coGetBoxReg2D(&box, nullptr);
        int memberHits = 0;
        for (int k = 0; k < 400; ++k) {
            // Every other point lies within 2 t of a member line, where hits and misses meet.
            tagDVT2D p{u(g) * 1.2 * s, u(g) * 1.2 * s};
            if (k % 2) {
                const auto& [a, e] = segs[size_t(k / 2) % segs.size()];
                const double f = (u(g) + 1) / 2;
                p = {a.x + f * (e.x - a.x) + 2 * t * u(g), a.y + f * (e.y - a.y) + 2 * t * u(g)};
            }
            const double dx = p.x - b->m_vtIns.x, dy = p.y - b->m_vtIns.y;
            const bool ins = dx * dx + dy * dy <= t * t;
            {
                BlkSelMode on(1);
                int part = 0;
                double d2 = 0.0;
                bool member = false;
                for (CZlEnt* m : b->thisGrp()->theEntAr())
                    member = member || m->ckSelect(&p, &part, &d2);
                memberHits += member;
                EXPECT_EQ(hitOf(b, p).hit, ins || member ? 1 : 0) << p.x << " " << p.y;
            }
            BlkSelMode off(0);
            EXPECT_EQ(hitOf(b, p).hit, box.kIsInSide(p, t) ? 1 : 0) << p.x << " " << p.y;
        }
        EXPECT_GT(memberHits, 40);
    }
}

} // namespace
