// Random sequences of block changes, merges, separations and joins with undo and redo: after
// every undo and redo the drawing equals the copy the test kept of it at that point.

#include "tests/db/attrchg_support.h"

#include "db/edit/ops/block_edit.h"
#include "db/special/block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tvtest;

// What the test compares of one entity: its kind, and for blocks mode word, scales, name and
// the geometry of their line members; for lines their ends.
struct EntShotRnd {
    int type = 0;
    DWORD mode = 0;
    double scale = 0, zscale = 0;
    QString name;
    // Flat x, y pairs, four numbers a line: the entity's own ends, or for a block those of its
    // line members in member order.
    std::vector<double> pts;
};

void linePtsRnd(CZlEnt* e, std::vector<double>& out) {
    if (auto* l = dynamic_cast<CZlLine*>(e))
        for (const tagDVT2D& p : l->vt) {
            out.push_back(p.x);
            out.push_back(p.y);
        }
}

// Copies values and keeps no entity pointers, so a shot stays usable after a merge or separation
// has replaced the entities it was taken from. A block's members are read one level deep: a block
// inside a block adds no points.
std::vector<EntShotRnd> shotRnd(CZlEntGrp& g) {
    std::vector<EntShotRnd> out;
    for (CZlEnt* e : g.theEntAr()) {
        EntShotRnd s;
        s.type = e->ckType();
        linePtsRnd(e, s.pts);
        if (CZlBlock* b = CZlBlock::s_ckAsBlock(e)) {
            s.mode = b->m_dwMode;
            s.scale = b->m_dScale;
            s.zscale = b->m_dZScale;
            s.name = b->m_strName;
            for (int i = 0; i < b->thisGrp()->ckGetEntCn(); ++i)
                linePtsRnd(b->thisGrp()->ckGetEntAt(i), s.pts);
        }
        out.push_back(std::move(s));
    }
    return out;
}

// The tolerance is relative to the larger of size and |a|; size is the floor that keeps
// coordinates near zero from being held to an impossible precision. At size 1e7 a coordinate of 0
// may be off by 0.01, one of 3e8 by 0.3.
bool nearRnd(double a, double b, double size) { return std::fabs(a - b) <= 1e-9 * std::max({size, std::fabs(a), 1e-300}); }

// Returns the first difference as text, or an empty string when the shots match. Sizes are
// compared before both vectors are indexed, and entities are paired by position, so undo has to
// restore their order as well.
std::string diffRnd(const std::vector<EntShotRnd>& a, const std::vector<EntShotRnd>& b, double size) {
    if (a.size() != b.size()) return "entity count " + std::to_string(a.size()) + " / " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const EntShotRnd& x = a[i];
        const EntShotRnd& y = b[i];
        std::ostringstream why;
        why << "entity " << i << ": ";
        if (x.type != y.type) return why.str() + "type";
        if (x.mode != y.mode) return why.str() + "mode word";
        // Scales are plain factors that do not grow with the drawing, so their floor is 1.0
        // instead of size.
        if (!nearRnd(x.scale, y.scale, 1.0) || !nearRnd(x.zscale, y.zscale, 1.0)) return why.str() + "scales";
        if (x.name != y.name) return why.str() + "name";
        if (x.pts.size() != y.pts.size()) return why.str() + "member count";
        for (size_t k = 0; k < x.pts.size(); ++k)
            if (!nearRnd(x.pts[k], y.pts[k], size)) return why.str() + "geometry";
    }
    return "";
}

// The block is returned without being put into g; the caller inserts it. With x = 10, s = 1 and n
// = 2 the members run from (10, 0) to (11, 0.3) and from (11, 0) to (12, 0.3).
CZlBlock* newBlockRnd(CZlEntGrp& g, double x, double s, int n) {
    auto* b = new CZlBlock(&g);
    b->m_vtIns = {x * s, 0.0};
    b->m_strName = QStringLiteral("b%1").arg(x);
    for (int i = 0; i < n; ++i)
        b->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {(x + i) * s, 0.0}, {(x + i + 1) * s, 0.3 * s}), 1, 0, nullptr);
    b->thisGrp()->ckReBuildGrpCnAr(0);
    return b;
}

TEST(BlkRandom, EditsUndoAndRedoMatchKeptCopies) {
    std::set<int> kinds; // the step kinds recorded over all runs
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("size " + std::to_string(s) + " seed " + std::to_string(seed));
            // Adding 10 keeps the logarithm's part positive before the conversion to unsigned:
            // size 1 gives 10, size 1e7 gives 17.
            std::mt19937 rng(seed * 7919u + unsigned(std::log10(s) + 10));
            CZlBase db;
            db.ckGetCZlEnv()->m_dPScale = 2.0;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            for (int k = 0; k < 4; ++k)
                g.ckInc(newBlockRnd(g, 10.0 * k, s, 1 + k % 3), 1, 0, nullptr);
            // Four lines laid end to end, so that ckCmdMerge has touching collinear pieces to
            // join.
            for (int k = 0; k < 4; ++k)
                g.ckInc(new CZlLine(_CZlEntAttr(), {k * s, 5 * s}, {(k + 1) * s, 5 * s}), 1, 0, nullptr);
            // hist[k] is the drawing after k recorded steps, hist[0] the start; undo and redo are
            // checked by moving along this index.
            std::vector<std::vector<EntShotRnd>> hist{shotRnd(g)};
            auto pick = [&](int n) { return int(rng() % unsigned(n)); };
            // Yields 0.25 to 4.246, so a scale is never zero or negative.
            auto rnd = [&] { return 0.25 + 4.0 * double(rng() % 1000) / 1000.0; };
            int steps = 0;
            for (int op = 0; op < 30; ++op) {
                // A random selection of one to three entities.
                for (CZlEnt* e : g.theEntAr())
                    e->_ckSelOff();
                // The same entity can be drawn twice, so this is an upper limit on the selection
                // size.
                const int want = 1 + pick(3);
                for (int k = 0; k < want && g.ckGetEntCn() > 0; ++k)
                    g.ckGetEntAt(pick(g.ckGetEntCn()))->_ckSelOn();
                g.ckReBuildGrpCnAr(1);
                const int before = db.ckGetCmdCn();
                int r = 0;
                switch (pick(11)) {
                case 0: r = g.ckCmdChxBlkScale(rnd(), 0); break;
                case 1: r = g.ckCmdChxBlkZScale(rnd(), 0); break;
                case 2: r = g.ckCmdChxBlkZPScale(rnd(), rnd(), 0); break;
                case 3: r = g.ckCmdChxBlkScaleD(rnd(), 0); break;
                case 4: r = g.ckCmdChxBlkDimFix(pick(2), 0); break;
                case 5: r = g.ckCmdChxBlkMode(pick(3), 0); break;
                case 6: r = g.ckCmdChxBlkType(pick(3), 0); break;
                case 7: r = g.ckCmdChxBlkName(QStringLiteral("n%1").arg(pick(3)), 0); break;
                case 8: r = g.ckCmdMerBlock(new CZlBlock(&g), 1 + pick(2), pick(2), 0); break;
                case 9: r = g.ckCmdSepBlock(0, pick(2)); break;
                default: r = g.ckCmdMerge(0, 0); break;
                }
                // An edit that recorded nothing gets no shot, whatever it returned; otherwise hist
                // would run ahead of the undo steps.
                if (db.ckGetCmdCn() == before) continue;
                ASSERT_EQ(r, 1) << "a recorded step reports success";
                // The count before the edit is the index of the step it added.
                kinds.insert(db.thisCmdTree()->ckGetKnot(before).ckGetType());
                ++steps;
                hist.push_back(shotRnd(g));
                // Now and then one step back and forth.
                if (pick(3) == 0) {
                    USHORT t = 0;
                    // The shot of this step was just pushed, so size() - 2 is the state before it.
                    // The redo below must follow, or the next edit would start from an undone
                    // state that hist does not have at its end.
                    ASSERT_EQ(db.ckOnEditUndo(t), 1);
                    ASSERT_EQ(diffRnd(shotRnd(g), hist[hist.size() - 2], s), "") << "after undo";
                    ASSERT_EQ(db.ckOnEditRedo(t), 1);
                    ASSERT_EQ(diffRnd(shotRnd(g), hist.back(), s), "") << "after redo";
                }
                ASSERT_EQ(consistencyFault(&g), "");
            }
            EXPECT_GT(steps, 5);
            // Everything back to the start, then forward again.
            USHORT t = 0;
            // Undoing step k must land on hist[k - 1]; the loop ends after k = 1, back at the
            // start.
            for (size_t k = hist.size() - 1; k > 0; --k) {
                ASSERT_EQ(db.ckOnEditUndo(t), 1) << "undo " << k;
                ASSERT_EQ(diffRnd(shotRnd(g), hist[k - 1], s), "") << "undo to " << k - 1;
            }
            for (size_t k = 1; k < hist.size(); ++k) {
                ASSERT_EQ(db.ckOnEditRedo(t), 1) << "redo " << k;
                ASSERT_EQ(diffRnd(shotRnd(g), hist[k], s), "") << "redo to " << k;
            }
        }
    }
    for (int code : {50, 83, 84, 85, 86, 87, 88, 89, 90, 106})
        EXPECT_TRUE(kinds.count(code)) << "no step of kind " << code;
    // A join can be recorded under either code, so one of the two is enough.
    EXPECT_TRUE(kinds.count(51) || kinds.count(52)) << "no join";
}

} // namespace
