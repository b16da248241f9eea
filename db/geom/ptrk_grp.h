#pragma once
// Groups of path tracks (chains and loops of entity segments). So far only what the
// entity model and the NURBS segments call; the tracks themselves come with the path tracing.

#include "db/geom/segk.h"

class CKDReg2D;
class CZlEnt;
class CZlSubGrp;

// A path track: a segment record with its entity reference. The entity clone and its
// matching come with the path tracing.
class CZlPtrk : public _CZlSegk {
public:
    DWORD m_dwCloneFlag = 0; // bit 0: the clone no longer matches an entity of the group
};

// A group of path tracks.
class CZlPtrkGrp {
public:
    // The visible pieces of a figure from a trimming track group (owned by the caller);
    // null until path tracks are built.
    CZlSubGrp* coCreateTrimFig(CZlEnt* figure);
    // Appends a copy of the track and widens the extent by reg; 0 (nothing appended) until
    // path tracks are built.
    int ckInc(const CZlPtrk& track, const CKDReg2D* reg);
};
