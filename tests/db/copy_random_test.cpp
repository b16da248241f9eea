// Random sequences of copies, arrays and combined transforms, mixed with undos and redos, on
// drawings of mixed entities (symbols and blocks among them) at sizes from 1e-3 to 1e7: after
// every undo the drawing equals the snapshot kept before the step, after every redo the one
// after it (copies compared without identifiers, which a redo gives anew), identifiers stay
// unique and the group's counters and selection agree with its entities.

#include "tests/db/copy_support.h"

#include "db/edit/undo/cmd_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using tvtest::coordAt;

// A random list (now and then none: the selection) and a random edit; whether it recorded.
bool randomEdit(CZlBase& db, std::mt19937& rng, double s, int limit) {
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // Keep the drawing small: copies multiply it.
    if (g.ckGetEntCn() > limit) return false;
    CKIntAr picked = tvtest::randomList(rng, g.ckGetEntCn(), int(1 + rng() % 5));
    const CKIntAr* list = rng() % 4 == 0 ? nullptr : &picked;
    const tagDVT2D p{coordAt(rng, s), coordAt(rng, s)};
    // Now and then a zero move or pitch.
    const tagDVT2D v = rng() % 5 == 0 ? tagDVT2D{0, 0} : tagDVT2D{coordAt(rng, s), coordAt(rng, s)};
    const double a = rng() % 5 == 0 ? 0.0 : coordAt(rng, 7.0);
    switch (rng() % 12) {
    case 0:
        return g.ckCmdCopyMov(v, 0, list) == 1;
    case 1:
        return g.ckCmdCopyRot(p, std::sin(a), std::cos(a), 0, rng() % 2 ? &v : nullptr, list) == 1;
    case 2: {
        const tagDVT2D axis[2] = {p, rng() % 4 == 0 ? p : v};
        return g.ckCmdCopyMirror(axis, 0, list) == 1;
    }
    case 3:
        return g.ckCmdCopyMovArray(int(rng() % 4), v, 0, list) == 1;
    case 4:
        return g.ckCmdCopyRotArray(int(rng() % 4), p, a, 0, list) == 1;
    case 5:
        return g.ckCmdCopyArrayRect(int(rng() % 3), int(rng() % 3), v, 0, list) == 1;
    case 6:
        return g.ckCmdCopyScale(p, std::exp(coordAt(rng, 1.5)), 0, list) == 1;
    case 7: {
        const int relative = int(rng() % 2);
        return g.ckCmdCopyLayer(relative ? int(rng() % 601) - 300 : int(rng() % 300), relative,
                                int(rng() % 2), 0, list) == 1;
    }
    case 8:
        return g.ckCmdCopyMagnify(v, p, std::exp(coordAt(rng, 1.5)), 0, list) == 1;
    case 9:
        return g.ckCmdCopyTrans(p, v, std::exp(coordAt(rng, 1.5)), a, int(rng() % 2), int(rng() % 2), 0,
                                list) == 1;
    case 10:
        return g.ckCmdMoveTrans(p, v, std::exp(coordAt(rng, 1.5)), a, int(rng() % 2), int(rng() % 2), 0,
                                list) == 1;
    default: {
        // Move and magnify, opened directly as the move operations do.
        if (!list) return false;
        CKCmdMagnifyParam param{v, p, std::exp(coordAt(rng, 1.5)), list};
        if (!db.ckOnCmdBegin(CKCmdMoveMagnify::kType, 0, &param)) return false;
        g.ckMove(list->ckGetCn(), list->ckGetData(), v.x, v.y);
        g.ckScale(list->ckGetCn(), list->ckGetData(), &p, param.factor);
        db.ckOnCmdEnd(1, nullptr);
        return true;
    }
    }
}

std::string identifierFault(CZlEntGrp& g) {
    std::set<UINT> ids;
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (!ids.insert(g.ckGetEntAt(i)->ckGetID()).second)
            return "identifier repeats at " + std::to_string(i);
    return {};
}

void runSequence(uint32_t seed, double s, int steps) {
    std::mt19937 rng(seed);
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    tvtest::fillTransformDrawing(db, s);
    tvtest::fillMixed(&g, rng, 8, s);
    const size_t originals = size_t(g.ckGetEntCn());
    const int limit = 400;
    // The transforms are exact only up to rounding; copies are removed and made exactly.
    const double tol = 1e-8 * s;
    auto shot = [&] { return tvtest::copyShot(g, originals); };
    std::vector<tvtest::DrawingShot> history{shot()};
    size_t at = 0;
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " size " + std::to_string(s) + " step " +
                     std::to_string(step));
        const uint32_t pick = rng() % 10;
        USHORT type = 0;
        if (pick < 3 && at > 0) {
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            ASSERT_EQ(tvtest::diff(history[--at], shot(), tol), "");
        } else if (pick < 5 && at + 1 < history.size()) {
            ASSERT_EQ(db.ckOnEditRedo(type), 1);
            ASSERT_EQ(tvtest::diff(history[++at], shot(), tol), "");
        } else {
            const tvtest::DrawingShot before = shot();
            if (!randomEdit(db, rng, s, limit)) {
                ASSERT_EQ(tvtest::diff(before, shot(), 0.0), "");
                continue;
            }
            history.resize(at + 1);
            history.push_back(shot());
            ++at;
        }
        ASSERT_EQ(tvtest::consistencyFault(&g), "");
        ASSERT_EQ(identifierFault(g), "");
    }
}

TEST(CopyRandom, SequencesUndoAndRedoToTheirSnapshots) {
    uint32_t seed = 7;
    for (double s : {1e-3, 0.25, 1.0, 1e3, 1e7})
        for (int run = 0; run < 4; ++run)
            runSequence(seed++, s, 60);
}

} // namespace
