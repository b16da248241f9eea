#pragma once
// Groups of path tracks (chains and loops of entity segments). So far only what the
// entity model calls; the tracks themselves come with the path tracing.

class CZlEnt;
class CZlSubGrp;

// A group of path tracks.
class CZlPtrkGrp {
public:
    // The visible pieces of a figure from a trimming track group (owned by the caller);
    // null until path tracks are built.
    CZlSubGrp* coCreateTrimFig(CZlEnt* figure);
};
