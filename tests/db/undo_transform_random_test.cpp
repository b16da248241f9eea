// Random sequences of move, rotate, scale, mirror and layer edits with undos and redos at
// sizes from 1e-3 to 1e7, coordinate dimensions among the entities: after every undo the drawing matches the copy kept before the step,
// after every redo the copy after it. A transform's inverse is exact only up to rounding, so
// geometry is compared within 1e-9 of its size; everything else exactly. The edits whose
// replay is exact in floating point (scaling by 2 and 0.5 about the origin, no move, layer
// changes) also join the byte-exact random test of all edits.

#include "undo_transform_support.h"

#include "db/core/int_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

using tvtest::coordAt;
using tvtest::randomList;

// The caller's random list (k entities) or, one time in three, none: the selection.
const CKIntAr* pickList(CZlEntGrp& g, std::mt19937& rng, CKIntAr& holder) {
    if (rng() % 3 == 0) return nullptr;
    holder = randomList(rng, g.ckGetEntCn(), int(1 + rng() % 6));
    return &holder;
}

// ---- rows of the byte-exact random test ----

const tvtest::UndoEditRow kScaleByTwo({"scale by 2 or 0.5 about the origin", [](CZlBase& db, std::mt19937& g, double) {
                                           CKIntAr list;
                                           const CKIntAr* l = pickList(*db.thisEntGrp(), g, list);
                                           return db.thisEntGrp()->ckCmdScale({0, 0}, g() % 2 ? 2.0 : 0.5, 0, l) == 1;
                                       }});
const tvtest::UndoEditRow kMoveByNothing({"move by nothing", [](CZlBase& db, std::mt19937& g, double) {
                                              CKIntAr list;
                                              const CKIntAr* l = pickList(*db.thisEntGrp(), g, list);
                                              return db.thisEntGrp()->ckCmdMove({0, 0}, 0, l) == 1;
                                          }});
const tvtest::UndoEditRow kLayer({"layer change", [](CZlBase& db, std::mt19937& g, double) {
                                      CKIntAr list;
                                      const CKIntAr* l = pickList(*db.thisEntGrp(), g, list);
                                      const int relative = int(g() % 2);
                                      const int layer = relative ? int(g() % 61) - 30 : int(1 + g() % 255);
                                      return db.thisEntGrp()->ckCmdMoveLayer(layer, relative, int(g() % 2), 0, l) == 1;
                                  }});

// ---- the transform sequences ----

// One random edit of the family; whether it recorded a step.
bool randomEdit(CZlEntGrp& g, std::mt19937& rng, double s) {
    CKIntAr holder;
    const CKIntAr* list = pickList(g, rng, holder);
    const tagDVT2D base{coordAt(rng, s), coordAt(rng, s)};
    switch (rng() % 6) {
    case 0:
        return g.ckCmdMove({coordAt(rng, s), coordAt(rng, s)}, 0, list) == 1;
    case 1: {
        // Now and then no turn or a full turn.
        const uint32_t k = rng() % 4;
        const double a = k == 0 ? 0.0 : k == 1 ? 2 * std::numbers::pi : coordAt(rng, 10.0);
        const tagDVT2D move{coordAt(rng, s), coordAt(rng, s)};
        return g.ckCmdRotate(base, std::sin(a), std::cos(a), 0, rng() % 2 ? &move : nullptr, list) == 1;
    }
    case 2:
        return g.ckCmdScale(base, rng() % 4 == 0 ? 1.0 : std::exp(coordAt(rng, 1.5)), 0, list) == 1;
    case 3: {
        // Now and then an axis along the knots of an entity, or two equal points.
        tagDVT2D axis[2] = {base, {coordAt(rng, s), coordAt(rng, s)}};
        int n = 0;
        tagDVT2D* knots = g.ckGetEntAt(int(rng() % g.ckGetEntCn()))->ckGetKnotVt(&n);
        const uint32_t k = rng() % 4;
        if (k == 0 && knots && n >= 2) axis[0] = knots[0], axis[1] = knots[1];
        if (k == 1) axis[1] = axis[0];
        return g.ckCmdMirror(axis, 0, list) == 1;
    }
    case 4: {
        const int relative = int(rng() % 2);
        return g.ckCmdMoveLayer(relative ? int(rng() % 21) - 10 : int(1 + rng() % 255), relative, int(rng() % 2), 0,
                                list) == 1;
    }
    default:
        return g.ckCmdMoveTrans(base, {coordAt(rng, s), 0}, 1.5, 0.3, 1, 0, 0, list) == 1;
    }
}

// Coordinate dimensions (kind 25, both values shown) about the drawing, their texts as
// computed.
void addCoordinateDims(CZlEntGrp& g, std::mt19937& rng, double s) {
    for (int k = 0; k < 3; ++k) {
        auto* d = new CZlDimz();
        d->m_dimAttr.m_byKind = 25;
        d->m_dimAttr.m_byTierNo = 1;
        d->m_dimAttr.m_byTermStart = d->m_dimAttr.m_byTermEnd = 1;
        d->m_dimAttr.m_byDecimals = BYTE(k);
        d->m_dimAttr.ckSetDimA_sw1(1);
        d->m_dimAttr.ckSetDimA_sw2(1);
        d->m_strAttr.m_font.m_dHeight = d->m_strAttr.m_font.m_dWidth = 0.1 * s;
        d->m_strAttr.m_font.m_vtDir = {1.0, 0.0};
        d->m_wLayer = 1;
        d->m_mcColor1.setIndex(1);
        d->m_mcColor2.setIndex(1);
        d->m_byPen1 = d->m_byPen2 = 1;
        d->m_pts[0] = {coordAt(rng, s), coordAt(rng, s)};
        d->m_pts[1] = {coordAt(rng, s), coordAt(rng, s)};
        d->m_pts[2] = d->m_pts[3] = {coordAt(rng, s), coordAt(rng, s)};
        d->ckChxEntPnt(&g, nullptr, 1, nullptr);
        d->ckCalDimzValueStr(&g, 0);
        d->ckCalReg2D(nullptr, &g);
        g.ckInc(d, 1, 0, nullptr);
    }
}

void runTransformSequence(uint32_t seed, double s, int steps) {
    std::mt19937 rng(seed);
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    tvtest::fillMixed(&g, rng, 20, s);
    tvtest::fillTransformDrawing(db, s);
    addCoordinateDims(g, rng, s);
    const double tol = 1e-9 * s;
    std::vector<tvtest::DrawingShot> history{tvtest::shotOf(g)};
    size_t at = 0;
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " size " + std::to_string(s) + " step " + std::to_string(step));
        const uint32_t pick = rng() % 10;
        USHORT type = 0;
        if (pick < 3 && at > 0) {
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            ASSERT_EQ(tvtest::diff(history[--at], tvtest::shotOf(g), tol), "");
        } else if (pick < 5 && at + 1 < history.size()) {
            ASSERT_EQ(db.ckOnEditRedo(type), 1);
            ASSERT_EQ(tvtest::diff(history[++at], tvtest::shotOf(g), tol), "");
        } else {
            const tvtest::DrawingShot before = tvtest::shotOf(g);
            if (!randomEdit(g, rng, s)) {
                ASSERT_EQ(tvtest::diff(before, tvtest::shotOf(g), 0.0), "");
                continue;
            }
            history.resize(at + 1);
            history.push_back(tvtest::shotOf(g));
            ++at;
        }
    }
}

TEST(TransformRandom, SequencesOfEditsUndosAndRedosAtEveryScale) {
    uint32_t seed = 100;
    for (double s : {1e-3, 1.0, 1e3, 1e7})
        for (int run = 0; run < 3; ++run) runTransformSequence(seed++, s, 200);
}

} // namespace
