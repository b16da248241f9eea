#pragma once
// The automatic search for the closed loop around a picked point: the entities that take
// part, the junction steps of the path and the depth-first search over them.

#include "db/geom/dvt2d.h"
#include "db/geom/segk.h"

#include "db/geom/reg2d.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CKVt2DMNAr;
class CZlEnt;
class CZlPtrkGrp;

// One junction step of the path: arriving on entity from (-1 at the start), continuing on to.
struct _CKTraceKnot {
    int32_t from = -1;
    int32_t to = -1;
    uint8_t fromDir = 0;   // 1: the arriving entity was travelled from its end
    uint8_t dir = 0;       // 1: the continuing entity is travelled from its end
    uint8_t startBits = 0; // start byte of the track that begins here (1 cut)
    tagDVT2D pt{0.0, 0.0};
    double t = 0.0;        // parameter of pt on the continuing entity
    double dist = 0.0;     // parameter distance travelled on the arriving entity
    double angle = 0.0;    // turn from the continuing to the arriving direction, (-pi, pi]
};

// Candidate continuations (ordered) or the visited list of one search.
class CKTraceKnotAr : public std::vector<_CKTraceKnot> {
public:
    // Ordered insert: left turns (right turns in island mode) nearest first, then the rest
    // farthest first.
    void coIncSorted(const _CKTraceKnot& k, int island);
    // Position of an equal knot (either way round); -1.
    int coFindKnot(const _CKTraceKnot& k) const;

private:
    // Positions by entity pair, for the lists that only grow at the end (the visited list).
    mutable std::unordered_multimap<uint64_t, int> m_index;
    mutable size_t m_indexed = 0;
};

// The entities that take part in one search, addressed by position.
class COkEntAr : public std::vector<_CkENT> {
public:
    int coFindOf(const _CkENT& ref) const;
    // Appends unless present; 1 when appended.
    int coIncUni(const _CkENT& ref);
    // The elements whose extent lies within reg (bounds included); out's count.
    int coGetEntArRegInside(COkEntAr& out, const CKDReg2D& reg) const;
    // The same, without the entities a track of loops refers to.
    int coGetEntArForInLoop(COkEntAr& out, const CKDReg2D& reg, const CZlPtrkGrp& loops) const;

    // Search steps.
    int _coGetCrossAr(const tagDVT2D& pt, CKVt2DMNAr& out);
    int _coSelLoopAuto(const tagDVT2D& pt, const CKVt2DMNAr& crs, CZlPtrkGrp& found, CKDReg2D* reg);
    int _coSelLoopAutoOne(const tagDVT2D& pt, const struct tagDVT2DMN& crs, CZlPtrkGrp& found, int island);
    int _coSelLoopAutoOneRep(const tagDVT2D& pt, const _CKTraceKnot& start, CKTraceKnotAr& cands,
                             CZlPtrkGrp& found, CKTraceKnotAr& visited, int island);
    int _coGetTraceKnotAr(const _CKTraceKnot& k, CKTraceKnotAr& cands, const CKTraceKnotAr& visited, int island);
    void _coGetCrossKnots(CKTraceKnotAr& cands, const CKTraceKnotAr& visited, const _CKTraceKnot& k,
                          const tagDVT2D* ends, CZlEnt* a, int posB, CZlEnt* b, int island);
    // A knot that comes back round a closed entity to where the path got on it: 1 when that
    // entity alone is the loop (the path's only track; it then becomes the closed track), -1
    // when the knot is to be passed over, 0 for any other knot.
    int _coSelLoopWholeTurn(const tagDVT2D& pt, const _CKTraceKnot& q, CZlPtrkGrp& found, int island);
    int _coSelLoopIncTraceKnotChkFin(const tagDVT2D& pt, const _CKTraceKnot& start, const _CKTraceKnot& q,
                                     CZlPtrkGrp& found, int island);
    // Appends the islands inside the outer loop of found (its tracks) as further loops.
    int _coSelLoopInLoop(const tagDVT2D& pt, CZlPtrkGrp& found, const CKDReg2D& reg);

    // The entity at a position (null when it is gone).
    CZlEnt* coEntAt(int pos);
    // Whether pt can lie inside a loop of the elements: to its left, above and below it some
    // element's extent reaches (a loop around pt crosses every ray from it).
    bool coMaySurround(const tagDVT2D& pt);
    // The same for the elements linked with the one at pos through overlapping extents: a
    // loop through pos is made of them only.
    bool coMaySurround(const tagDVT2D& pt, int pos);
    // Whether a path joins pt to open space keeping clear of every element by ten times the
    // junction tolerance (every loop of the elements lies within that clearance of them, so
    // then none can hold pt), by a flood over grid cells: 1 it does, 0 the clear cells around
    // pt are enclosed, -1 pt lies too close to an element to tell.
    int coReachesOpen(const tagDVT2D& pt);

private:
    // Entities and extents of the elements, with a grid of cells over them, taken once.
    void coPrepare();
    // The positions whose extent overlaps reg (strictly), ascending.
    void coNearOf(const CKDReg2D& reg, std::vector<int>& out);
    // The crossings of the elements at positions a and b, found once per array.
    const std::vector<tagDVT2D>& coCrossOf(int a, int b);
    std::vector<CZlEnt*> m_ents;
    std::vector<CKDReg2D> m_regs;
    CKDReg2D m_all;
    int m_nGrid = 0;
    double m_cellW = 1.0, m_cellH = 1.0;
    std::vector<int64_t> m_cellStart; // per cell the first of its elements in m_cellItems
    std::vector<int> m_cellItems;
    std::vector<unsigned> m_seen;
    unsigned m_stamp = 0;
    std::unordered_map<uint64_t, std::vector<tagDVT2D>> m_cross;
    // Per element, whether its linked set may surround m_reachPt: 0 not known, 1 yes, -1 no,
    // 2 being gathered.
    std::vector<int8_t> m_reach;
    tagDVT2D m_reachPt{0.0, 0.0};
};

// A junction found by the tracing: the point, the turn angle, which end of the other entity
// touches (0 start, 1 end), whether it lies before the far end, the direction flag to take
// and the entity.
struct _CKTraceHit {
    int found = 0;
    tagDVT2D pt{0.0, 0.0};
    double angle = 0.0;
    int end = 0;
    int beforeFar = 0;
    uint8_t dir = 0;
    int idx = -1;
    CZlEnt* ent = nullptr;
};

namespace zlloop {

// Set while the user has cancelled the running search; cleared at the start of each search.
extern bool s_bSelLoopAutoCancel;
// The early exits that prove no loop can hold the point (on; tests compare with them off).
extern bool s_bSelLoopAutoPrune;

} // namespace zlloop
