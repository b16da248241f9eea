#pragma once
// Clipping the pieces of a composite curve by a closed outline: the stretches of each piece
// that lie inside the outline are removed, those outside it or on it are kept. Line pop uses
// it to clear the parts of lines inside closed outlines made of other lines.
//
// Working pieces carry their index word and, in their value word, an alive mark (non-zero
// alive, 0 dropped); pieces appended by the clipping copy the index word of the piece they
// replace and are alive.

#include "db/core/prim_geom.h"
#include "db/core/prim_geom_ellipse.h"
#include "db/geom/dvt2d.h"

#include <vector>

class CZlSubEnt;
class CZlSubGrp;

inline bool kPopinIsAlive(const CZlSubEnt& p);

// Clips the first nWork pieces of work by the first nOutline pieces of outline, taken as one
// closed chain. Each clipped piece is dropped and its kept stretches are appended. 1 when any
// piece was clipped. mode is the classification mode (0).
int _kPopinClipLine(CZlSubGrp& work, int nWork, const CZlSubGrp& outline, int nOutline, int mode);
// Appends to pts the crossings of piece with edge or, for two lines on one infinite line
// without crossing, the ends of edge that lie within piece (start first); for two curved
// pieces on one circle or ellipse without crossing, the ends of edge that lie on piece.
// Returns how many points were appended.
int _kPopinGetCross(CZlSubEnt* piece, CZlSubEnt* edge, std::vector<tagDVT2D>& pts);
// Orders the cut points along piece (its _ckSortPoint) and classifies the stretches between
// consecutive points (and, for a circle or an oval, from the last back to the first): keep[i]
// is 1 to keep stretch i, 0 to remove it. 1 when at least one stretch is to be removed.
int _kPopinInOut(CZlSubEnt* piece, const CZlSubGrp& outline, int nOutline, std::vector<tagDVT2D>& pts,
                 std::vector<int>& keep, int mode);
// 1 when the stretch (two points) of piece lies on one of the first nOutline outline pieces.
int _kPopinCheckOnLine(CZlSubEnt* piece, const CZlSubGrp& outline, int nOutline, const tagDVT2D* stretch);
// Line piece: 1 when some outline line has both stretch ends within 1e-6 of its infinite line
// and within its span; arc piece: 1 when some outline arc has an equal centre and the
// stretch's ends and middle lie on it; 0 for other kinds.
int _kPopinCheckOnEdge(CZlSubEnt* piece, const CZlSubGrp& outline, int nOutline, const tagDVT2D* stretch);

// The piece operations behind _ckSortPoint and _ckPopinCheckOnEnt, one per geometry kind
// (see the piece classes, db/geom/sub_pieces.h).
int zlPopinSortPoint(const _CZlLine& g, tagDVT2D* pts, int& n);
int zlPopinSortPoint(const _CZlCirc& g, tagDVT2D* pts, int& n);
int zlPopinSortPoint(const _CZlArc& g, tagDVT2D* pts, int& n);
int zlPopinSortPoint(const _CZlOval& g, tagDVT2D* pts, int& n);
int zlPopinSortPoint(const _CZlEarc& g, tagDVT2D* pts, int& n);
int zlPopinCheckOnEnt(const _CZlLine& g, CZlSubEnt* other, const tagDVT2D* stretch);
int zlPopinCheckOnEnt(const _CZlCirc& g, CZlSubEnt* other, const tagDVT2D* stretch);
int zlPopinCheckOnEnt(const _CZlArc& g, CZlSubEnt* other, const tagDVT2D* stretch);
int zlPopinCheckOnEnt(const _CZlOval& g, CZlSubEnt* other, const tagDVT2D* stretch);
int zlPopinCheckOnEnt(const _CZlEarc& g, CZlSubEnt* other, const tagDVT2D* stretch);

#include "db/core/sub_ent.h"

inline bool kPopinIsAlive(const CZlSubEnt& p) { return p.m_nVal != 0; }
