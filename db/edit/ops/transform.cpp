// Move, rotate, scale, mirror and layer changes of the entity group, without undo and as
// undoable steps.

#include "db/core/ent_grp.h"

#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/pic_info.h"
#include "db/edit/ops/del_support.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_transform.h"
#include "db/geom/point_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using zledit::CurrentDb;
using zledit::TransCounter;

// Shows a layer (1-255) of the drawing; nothing for other numbers or without a drawing.
void showLayerTransform(CZlBase* base, int layer) {
    if (!base) return;
    // The mask clears the hidden bit and keeps the layer's other status bits.
    if (CZlLayer* l = base->ckGetCZlPicInfo()->ckGetLayer(layer)) l->m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
}

} // namespace

// ---- checks ----

namespace zledit {

bool validList(CZlEntGrp& grp, int n, const int* list) {
    // An empty list is valid even with a null pointer, while a null pointer with a positive count
    // is not. Callers that need at least one entity must test for it themselves.
    return n >= 0 && (n == 0 || list) && inRange(n, list, grp.ckGetEntCn());
}

bool finite(double v) { return std::isfinite(v); }

bool finite(const tagDVT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool unitTurn(double sin, double cos) {
    // A pair off the unit circle would stretch the figure as well as turn it. For 0.6 and 0.8 the
    // sum is 0.36 + 0.64, so the difference is 0. The finite tests come first to keep infinities
    // and NaN out of the sum.
    return finite(sin) && finite(cos) && std::fabs(sin * sin + cos * cos - 1.0) <= kTurnTol;
}

void exactQuarterTurn(double& sin, double& cos) {
    constexpr double kQuarterTol = 1e-12;
    // Snapping needs one value near 0 and the other near 1 or -1. A pair that meets just one
    // condition is left alone, so a malformed turn is not disguised as a quarter turn.
    auto unit = [](double v) { return std::fabs(std::fabs(v) - 1.0) <= kQuarterTol; };
    if (std::fabs(sin) <= kQuarterTol && unit(cos)) {
        sin = 0.0;
        cos = cos > 0.0 ? 1.0 : -1.0;
    } else if (std::fabs(cos) <= kQuarterTol && unit(sin)) {
        cos = 0.0;
        sin = sin > 0.0 ? 1.0 : -1.0;
    }
}

void turnOf(double angle, double& sin, double& cos) {
    sin = angle == 0.0 ? 0.0 : std::sin(angle);
    cos = angle == 0.0 ? 1.0 : std::cos(angle);
    // Removes the rounding of the library functions: for an angle of pi, std::sin gives about
    // 1.2e-16, which becomes 0 with a cosine of -1. Horizontal and vertical lines thus stay
    // exactly so.
    exactQuarterTurn(sin, cos);
}

// A positive factor can still be too small to reverse: 1e-310 is finite, but its reciprocal
// overflows to infinity.
bool invertibleScale(double f) { return finite(f) && f > 0.0 && std::isfinite(1.0 / f); }

} // namespace zledit

// ---- actions without undo ----

int CZlEntGrp::ckMove(int n, const int* list, double dx, double dy) {
    // The whole list is checked before the first entity changes, so a bad index cannot leave a
    // half-moved group.
    if (!zledit::validList(*this, n, list)) return 0;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_entAr[size_t(list[i])];
        e->ckMove(dx, dy);
        // Entity extents are refreshed one by one in the loop, and the group's extent is renewed
        // once after it.
        e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

// Calls fn for every selected entity in index order and reports its index into out (at most
// as many slots as the selection counts). 0 when nothing is selected.
template <class Fn>
static int forSelectedTransform(CZlEntGrp& grp, int* out, Fn fn) {
    const int cap = grp.ckGetSelCn();
    if (cap == 0) return 0;
    int k = 0;
    const int n = grp.ckGetEntCn();
    // Entities are visited by index, not in the order they were selected, and out is filled in
    // that order.
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        if (!e->ckIsSelected()) continue;
        fn(e);
        // The bound protects the caller's array, sized by the selection count, should more
        // entities carry the flag than were counted.
        if (out && k < cap) out[k++] = i;
    }
    return 1;
}

int CZlEntGrp::ckMoveSel(double dx, double dy, int* out) {
    if (!forSelectedTransform(*this, out, [&](CZlEnt* e) { e->ckMove(dx, dy); })) return 0;
    // The helper only changes entities, so the extents are recalculated here. An empty selection
    // has already returned 0.
    ckCalReg2D(1, nullptr);
    return 1;
}

int CZlEntGrp::ckScale(int n, const int* list, const tagDVT2D* base, double f) {
    if (!zledit::validList(*this, n, list)) return 0;
    const tagDVT2D b = *base; // base may point into an entity that is scaled
    CurrentDb current(m_pBase);
    // The counter lives until the method returns and so spans the whole loop. ckMove works without
    // one.
    TransCounter counter(m_pBase, true);
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_entAr[size_t(list[i])];
        e->ckScale(&b, f, this);
        e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::ckScaleSel(const tagDVT2D* base, double f, int* out) {
    // Copied for the same reason as in the list form: base may belong to a selected entity and
    // would change during the loop.
    const tagDVT2D b = *base;
    CurrentDb current(m_pBase);
    TransCounter counter(m_pBase, true);
    if (!forSelectedTransform(*this, out, [&](CZlEnt* e) { e->ckScale(&b, f, this); })) return 0;
    ckUpdateEnts(1, nullptr);
    return 1;
}

int CZlEntGrp::ckRotate(int n, const int* list, const tagDVT2D* base, double sin, double cos,
                        const tagDVT2D* move) {
    if (!zledit::validList(*this, n, list)) return 0;
    // sin and cos are parameters by value, so snapping them does not reach the caller.
    zledit::exactQuarterTurn(sin, cos);
    const tagDVT2D b = *base;
    TransCounter counter(m_pBase, true);
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_entAr[size_t(list[i])];
        e->ckRotate(&b, sin, cos, this);
        // The shift follows the turn, so base is not shifted. _ckRotateSymbUndo depends on this
        // order. move is read again for each entity, unlike base, and must not point into one that
        // is being changed.
        if (move) e->ckMove(move->x, move->y);
        e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::ckRotateSel(const tagDVT2D* base, double sin, double cos, int* out, const tagDVT2D* move) {
    // Snapped as in the list form, so both give the same coordinates for the same turn.
    zledit::exactQuarterTurn(sin, cos);
    const tagDVT2D b = *base;
    TransCounter counter(m_pBase, true);
    const int done = forSelectedTransform(*this, out, [&](CZlEnt* e) {
        e->ckRotate(&b, sin, cos, this);
        if (move) e->ckMove(move->x, move->y);
    });
    if (!done) return 0;
    ckUpdateEnts(1, nullptr);
    return 1;
}

// The axis through p1 and p2 as its point and direction; false for two equal points.
static bool mirrorAxis(const tagDVT2D* p1, const tagDVT2D* p2, tagDVT2D& at, double& sin, double& cos) {
    const double dx = p2->x - p1->x, dy = p2->y - p1->y;
    // Equal points give no direction, and the division by len would be 0 / 0.
    if (dx == 0.0 && dy == 0.0) return false;
    const double len = std::hypot(dx, dy);
    at = *p1;
    // The direction is stored as sine and cosine, without computing an angle: from (1,1) to (4,5)
    // the differences are 3 and 4, the length 5, so sin is 0.8 and cos 0.6.
    sin = dy / len;
    cos = dx / len;
    return true;
}

int CZlEntGrp::ckMirror(int n, const int* list, const tagDVT2D* p1, const tagDVT2D* p2) {
    if (!zledit::validList(*this, n, list)) return 0;
    tagDVT2D at;
    double sin, cos;
    // An axis without direction counts as done with nothing changed, unlike a bad list, which
    // gives 0.
    if (!mirrorAxis(p1, p2, at, sin, cos)) return 1;
    TransCounter counter(m_pBase, true);
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_entAr[size_t(list[i])];
        e->ckMirror(&at, sin, cos, this);
        e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::ckMirror(const tagDVT2D* p1, const tagDVT2D* p2) {
    // Tested before the axis, so an empty selection gives 0 even when the two points are equal.
    if (ckGetSelCn() == 0) return 0;
    tagDVT2D at;
    double sin, cos;
    if (!mirrorAxis(p1, p2, at, sin, cos)) return 1;
    TransCounter counter(m_pBase, true);
    forSelectedTransform(*this, nullptr, [&](CZlEnt* e) { e->ckMirror(&at, sin, cos, this); });
    ckUpdateEnts(1, nullptr);
    return 1;
}

int CZlEntGrp::_ckMirror(int n, const int* list, double y) {
    if (!zledit::validList(*this, n, list)) return 0;
    TransCounter counter(m_pBase, true);
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_entAr[size_t(list[i])];
        // Takes a single number in place of two axis points, so there is no degenerate axis to
        // handle.
        e->_ckMirror(y);
        e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::_ckMirrorSel(double y) {
    TransCounter counter(m_pBase, true);
    if (!forSelectedTransform(*this, nullptr, [&](CZlEnt* e) { e->_ckMirror(y); })) return 0;
    ckUpdateEnts(1, nullptr);
    return 1;
}

void zledit::transSRM(CZlEnt* e, int kind, const tagDVT2D& base, double f, double sin, double cos, double dx,
                      double dy, CZlEntGrp* grp) {
    tagDVT2D b = base;
    // kind is a sum of parts: 1 for move, 2 for scale, 4 for rotation. Kind 5 is thus rotation
    // with move and 7 all three.
    switch (kind) {
    case 1:
        e->ckMove(dx, dy);
        break;
    case 2:
        e->ckScale(&b, f, grp);
        break;
    case 3:
        e->ckTransSM(&b, f, dx, dy, grp);
        break;
    case 4:
        e->ckRotate(&b, sin, cos, grp);
        break;
    case 5:
        e->ckTransRM(&b, sin, cos, dx, dy, grp);
        break;
    case 6:
        e->ckTransSR(&b, f, sin, cos, grp);
        break;
    case 7:
        e->ckTrans(&b, f, sin, cos, dx, dy, grp);
        break;
    // Kind 0 gets here when an entity is mirrored but not otherwise transformed.
    default:
        break;
    }
}

int CZlEntGrp::_ckTransSRMMi(const CKIntAr* list, const tagDVT2D* base, double f, double sin, double cos,
                             double dx, double dy, int mirrorY, int mirrorX) {
    // A null list means the whole group here, not the selection as in the undoable edits. Callers
    // that mean the selection must pass it as a list.
    const int n = list ? list->ckGetCn() : ckGetEntCn();
    const int* idx = list ? list->ckGetData() : nullptr;
    if (list && !zledit::validList(*this, n, idx)) return 0;
    const int kind = _kGetTransType(f, sin, cos, dx, dy, 1e-6);
    // Nothing to change still counts as success.
    if (kind == 0 && !mirrorY && !mirrorX) return 1;
    const tagDVT2D b = *base;
    // A pure move, kind 1, does not count as a transformation unless a mirroring comes with it.
    TransCounter counter(m_pBase, kind > 1 || mirrorY || mirrorX);
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_entAr[size_t(idx ? idx[i] : i)];
        // ckMirror takes a pointer, so every entity starts from a fresh copy of the base point.
        tagDVT2D at = b;
        // Mirroring precedes the other parts. Sine 0 and cosine 1 give a horizontal axis through
        // base, which reverses y, and the next line uses a vertical one. With base (0,0), mirrorY
        // and a move of (10,0), the point (3,2) goes to (3,-2) and then to (13,-2).
        if (mirrorY) e->ckMirror(&at, 0.0, 1.0, this);
        if (mirrorX) e->ckMirror(&at, 1.0, 0.0, this);
        zledit::transSRM(e, kind, b, f, sin, cos, dx, dy, this);
        e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::_ckMoveLayer(int n, const int* list, int layer, int relative, int show) {
    if (!zledit::validList(*this, n, list)) return 0;
    // An absolute target is one layer for the whole list, so it is shown once. Relative targets
    // differ by entity and are shown in the loop.
    if (!relative && show) showLayerTransform(m_pBase, layer);
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_entAr[size_t(list[i])];
        if (relative) {
            // layer is an offset here and the result is held within the valid layers: layer 3 with
            // offset -5 would be -2 and becomes 1. Such a change cannot be reversed by the
            // opposite offset.
            const int to = std::clamp(int(e->m_wLayer) + layer, 1, CZlPicInfo::kLayerCn);
            e->m_wLayer = USHORT(to);
            if (show) showLayerTransform(m_pBase, to);
        } else {
            // The number is stored unchecked. ckCmdMoveLayer tests the range before it calls.
            e->m_wLayer = USHORT(layer);
        }
    }
    return 1;
}

// ---- undoable edits ----

namespace {

// The entities an undoable edit works on: the caller's list, or the selection. False when
// there is none, the list is empty or names an index outside the group.
bool resolveTargets(CZlEntGrp& grp, const CKIntAr* list) {
    // An empty list is refused although validList accepts it, so no undo step is opened for
    // nothing.
    if (list) return list->ckGetCn() > 0 && zledit::validList(grp, list->ckGetCn(), list->ckGetData());
    return grp.ckGetSelCn() > 0;
}

// The caller's list, or the selection ascending in holder.
const CKIntAr* listOrSortedSelection(CZlEntGrp& grp, const CKIntAr* list, CKIntAr& holder) {
    // The result may point to holder, which therefore has to outlive its use.
    if (list) return list;
    const std::vector<int> sel = zledit::resolveList(&grp, nullptr);
    holder.kCopy(int(sel.size()), sel.data());
    return &holder;
}

// Runs one undo step: begin with the record's parameters, the change only when the step
// began, then end. The result is whether the step began.
template <class Param, class Change>
int runStep(CZlEntGrp& grp, USHORT type, int child, Param& param, Change change) {
    // A step that could not begin is still closed, with 0, and the change is not run. What the
    // change itself returns is not looked at.
    if (!grp.ckOnCmdBegin(type, child, &param)) {
        grp.ckOnCmdEnd(0, &param);
        return 0;
    }
    change();
    grp.ckOnCmdEnd(1, nullptr);
    return 1;
}

} // namespace

int CZlEntGrp::ckCmdMove(const tagDVT2D& move, int child, const CKIntAr* list) {
    if (!zledit::finite(move) || !resolveTargets(*this, list)) return 0;
    // list stays null for the selection, and the record gets it that way.
    CKCmdMoveParam param{move, list};
    return runStep(*this, CKCmdMove::kType, child, param, [&] {
        if (list) ckMove(list->ckGetCn(), list->ckGetData(), move.x, move.y);
        else ckMoveSel(move.x, move.y);
    });
}

int CZlEntGrp::ckCmdRotate(const tagDVT2D& base, double sin, double cos, int child, const tagDVT2D* move,
                           const CKIntAr* list) {
    if (!zledit::finite(base) || !zledit::unitTurn(sin, cos) || (move && !zledit::finite(*move)) ||
        !resolveTargets(*this, list))
        return 0;
    // Snapped before the record is filled, so the record holds the same values that turn the
    // entities.
    zledit::exactQuarterTurn(sin, cos);
    // A missing move is recorded as a zero shift.
    CKCmdRotateParam param{base, move ? *move : tagDVT2D{0.0, 0.0}, sin, cos, list};
    return runStep(*this, CKCmdRotate::kType, child, param, [&] {
        if (list) ckRotate(list->ckGetCn(), list->ckGetData(), &base, sin, cos, move);
        else ckRotateSel(&base, sin, cos, nullptr, move);
    });
}

int CZlEntGrp::ckCmdMirror(const tagDVT2D pts[2], int child, const CKIntAr* list) {
    // Two equal points pass this test: the step is recorded and the mirroring leaves the entities
    // as they are.
    if (!zledit::finite(pts[0]) || !zledit::finite(pts[1]) || !resolveTargets(*this, list)) return 0;
    CKCmdMirrorParam param{{pts[0], pts[1]}, list};
    return runStep(*this, CKCmdMirror::kType, child, param, [&] {
        if (list) ckMirror(list->ckGetCn(), list->ckGetData(), &pts[0], &pts[1]);
        else ckMirror(&pts[0], &pts[1]);
    });
}

int CZlEntGrp::ckCmdScale(const tagDVT2D& base, double f, int child, const CKIntAr* list) {
    // The factor must have a finite reciprocal, so that the scaling can be reversed.
    if (!zledit::finite(base) || !zledit::invertibleScale(f) || !resolveTargets(*this, list)) return 0;
    CKCmdScaleParam param{base, f, list};
    return runStep(*this, CKCmdScale::kType, child, param, [&] {
        if (list) ckScale(list->ckGetCn(), list->ckGetData(), &base, f);
        else ckScaleSel(&base, f);
    });
}

int CZlEntGrp::ckCmdMoveLayer(int layer, int relative, int show, int child, const CKIntAr* list) {
    // A relative value is an offset and may be zero or negative, so the range applies to absolute
    // layers alone. _ckMoveLayer clamps the relative results.
    if (!relative && (layer < 1 || layer > CZlPicInfo::kLayerCn)) return 0;
    if (!resolveTargets(*this, list)) return 0;
    CKIntAr sorted;
    // The selection is turned into a list, so that the old layers below and the change go by the
    // same order of entities.
    list = listOrSortedSelection(*this, list, sorted);
    const int n = list->ckGetCn();
    // The old layers must be read before the change, one for each list entry. Clamping can bring
    // layers 1 and 3 both to 1, after which the offset no longer tells them apart.
    std::vector<int32_t> previous(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        previous[size_t(i)] = m_entAr[size_t(list->ckGetAt(i))]->m_wLayer;
    CKCmdMoveLayerParam param{layer, relative, previous.data(), list};
    return runStep(*this, CKCmdMoveLayer::kType, child, param,
                   [&] { _ckMoveLayer(n, list->ckGetData(), layer, relative, show); });
}

int CZlEntGrp::ckCmdMoveTrans(const tagDVT2D& base, const tagDVT2D& move, double f, double angle, int mirrorY,
                              int mirrorX, int child, const CKIntAr* list) {
    if (!zledit::finite(base) || !zledit::finite(move) || !zledit::invertibleScale(f) || !zledit::finite(angle))
        return 0;
    if (!resolveTargets(*this, list)) return 0;
    CKIntAr sorted;
    // Needed for correctness: passed on as null, the list would make _ckTransSRMMi transform the
    // whole group and not just the selection.
    list = listOrSortedSelection(*this, list, sorted);
    double sin, cos;
    zledit::turnOf(angle, sin, cos);
    // The record keeps the angle, while the change uses the sine and cosine from turnOf. Code that
    // repeats the step from the record has to derive them the same way to reach identical
    // coordinates.
    CKCmdMoveTransParam param{base, move, f, angle, mirrorY, mirrorX, list};
    return runStep(*this, CKCmdMoveTransParam::kType, child, param,
                   [&] { _ckTransSRMMi(list, &base, f, sin, cos, move.x, move.y, mirrorY, mirrorX); });
}
