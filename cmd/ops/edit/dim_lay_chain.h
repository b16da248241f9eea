#pragma once
// Chains of layered linear dimensions for the equal-pitch edit of the dimension modify
// command: the selected dimensions parallel to a base grouped into chains of connected
// dimensions, each member with a layer number relative to its chain's root, and the spans
// that put every line a whole number of pitches from the base's line (or, in a chain without
// the base, from its outermost member's line).

#include "db/geom/dvt2d.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CZlDiml;
class CZlEnt;
class CZlEntGrp;

// What the chains read of one linear dimension (drawing coordinates).
struct CKDimLayGeo {
    int index = -1; // entity index in the group
    CZlDiml* dim = nullptr;
    tagDVT2D ref[2] = {};    // measured points (P0, P1)
    tagDVT2D end[2] = {};    // dimension-line ends (P4, P5)
    tagDVT2D ext[2][2] = {}; // extension lines (P6-P8, P7-P9)
    tagDVT2D dir{1.0, 0.0};  // unit direction of the dimension line
    double value = 0.0;      // measured value

    // The geometry of a linear dimension (type 12); false for anything else.
    static bool ckRead(CZlEnt* ent, int index, CKDimLayGeo* out);
    // The unit normal of the line pointing from the measured points to the line; when they
    // lie on the line, the reading-side normal, reversed for a negative span.
    tagDVT2D ckOutward() const;
};

// One chain: its root and three member lists (0: the root's side being aligned, 1 and 2:
// members beyond the root's first and second line end), each with its layer numbers (0 on
// the root's line, positive outwards, negative inwards).
class CKDimLayChain {
public:
    int m_nRoot = -1;
    std::vector<int> m_aMember[3];
    std::vector<int> m_aLayer[3];

    // The root or a member.
    bool ckHas(int index) const;
    // The list that holds the member (-1: the root or not in the chain).
    int ckListOf(int index) const;
    // The layer number (0 for the root and for entities not in the chain).
    int ckLayerOf(int index) const;
    // Every member of every list (root excluded), list by list.
    std::vector<int> ckAllMembers() const;
};

// The chains of one alignment: the base, the chain that holds it and the chains.
class CKDimLayChainSet {
public:
    int m_nBase = -1;
    int m_nBaseChain = -1;
    std::vector<std::unique_ptr<CKDimLayChain>> m_aChain;

    // The selected linear dimensions of kinds 0-2 of grp whose lines are parallel or
    // antiparallel to the base's (both direction components equal or opposite within 1e-6),
    // the base included when selected; ascending entity indexes.
    static std::vector<int> s_ckGetCandidates(CZlEntGrp* grp, int base);

    // Orders the candidates by measured value, builds and merges the chains, distributes the
    // members over the lists and numbers the layers. False (and no chains) when the base is
    // not among the candidates or a candidate is no linear dimension.
    bool ckBuild(CZlEntGrp* grp, int base, const std::vector<int>& candidates);

    // The new spans (paper mm) for a pitch in paper mm: the base chain's first list with its
    // root (first), then its other lists and every other chain (rest). Entity indexes and
    // spans in step.
    struct Spans {
        std::vector<int> firstIdx, restIdx;
        std::vector<double> firstSpan, restSpan;
    };
    Spans ckCalcSpans(CZlEntGrp* grp, double pitch) const;

    // The span (paper mm) that puts the linear dimension's line through target, found on
    // duplicates of it as the span change computes it; 0 below 1e-6.
    static double s_ckSpanThrough(CZlEntGrp* grp, CZlDiml* dim, const tagDVT2D& target);

    // ---- relations of two dimensions (tolerance 1e-6) ----
    // A measured point of a projects inside b's line extended perpendicular on both ends.
    static bool s_ckIsBeside(const CKDimLayGeo& a, const CKDimLayGeo& b);
    // Any line ends coincide, or one lies beside the other and a measured point of either
    // coincides with one of the other or lies on its dimension or extension lines.
    static bool s_ckIsConnected(const CKDimLayGeo& a, const CKDimLayGeo& b);

    // The geometry read for an entity index of the candidates (null when not one).
    const CKDimLayGeo* ckGeo(int index) const;

private:
    // Layer numbers of one list of a chain along the normal n.
    void numberList(CKDimLayChain& chain, int list, const tagDVT2D& n) const;
    bool connected(int a, int b) const;

    std::vector<CKDimLayGeo> m_geo;
    std::unordered_map<int, int> m_pos; // entity index -> position in m_geo
};
