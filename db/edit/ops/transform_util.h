#pragma once
// Pieces shared by the transform edits of the entity group, their undo records and the
// placing readers of entity records: parameter and list checks, the scopes of the drawing's
// transform counter and current drawing, and one entity's scale, rotation and move by the
// classes of _kGetTransType.

#include "db/core/base.h"
#include "db/geom/dvt2d.h"

class CZlEnt;
class CZlEntGrp;

namespace zledit {

// How far sin² + cos² of a rotation may stray from 1.
constexpr double kTurnTol = 1e-6;

// n indexes, each naming an entity of the group (n 0 with or without list is valid).
bool validList(CZlEntGrp& grp, int n, const int* list);
bool finite(double v);
bool finite(const tagDVT2D& p);
// Finite sine and cosine of one angle (within kTurnTol of the unit circle).
bool unitTurn(double sin, double cos);
// A turn within 1e-12 of a quarter turn (0, 90, 180 or 270 degrees and their multiples)
// becomes exactly that turn, so that the points it turns land exactly.
void exactQuarterTurn(double& sin, double& cos);
// sin and cos of an angle in radians, exact at 0 and at the quarter turns.
void turnOf(double angle, double& sin, double& cos);
// A finite factor above 0 whose inverse is finite too.
bool invertibleScale(double f);
// Scale, rotation and move of one entity for a _kGetTransType class (1 move, 2 scale,
// 4 rotation and their sums); nothing for 0.
void transSRM(CZlEnt* e, int kind, const tagDVT2D& base, double f, double sin, double cos, double dx, double dy,
              CZlEntGrp* grp);

// Raises the drawing's update counter (the transform counter) while it lives, when on.
class TransCounter {
public:
    TransCounter(CZlBase* base, bool on) : m_base(on ? base : nullptr) {
        if (m_base) m_base->ckUpdateEntBegin();
    }
    ~TransCounter() {
        if (m_base) m_base->ckUpdateEntEnd();
    }
    TransCounter(const TransCounter&) = delete;
    TransCounter& operator=(const TransCounter&) = delete;

private:
    CZlBase* m_base;
};

// Points the process-wide current drawing (CZlBase::sm_pcBase) at base while it lives.
class CurrentDb {
public:
    explicit CurrentDb(CZlBase* base) : m_old(CZlBase::sm_pcBase) {
        if (base) CZlBase::sm_pcBase = base;
    }
    ~CurrentDb() { CZlBase::sm_pcBase = m_old; }
    CurrentDb(const CurrentDb&) = delete;
    CurrentDb& operator=(const CurrentDb&) = delete;

private:
    CZlBase* m_old;
};

} // namespace zledit
