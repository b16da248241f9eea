#pragma once
// Path tracks and their groups: pieces of a contour traced over entities (a whole closed
// entity, a piece between two cut points, or a plain straight piece without entity), kept in
// tracing order, optionally divided into closed loops.

#include "db/geom/reg2d.h"
#include "db/geom/segk.h"

#include <cstddef>
#include <vector>

class CKDC;
class CKIntAr;
class CKVt2Ds;
class CZlSubEnt;
class CZlSubGrp;
class CZlPppTbl;
class COkEntAr;
struct _CZlEntAttr;

// A path track: a segment record with its entity reference and an owned copy of the entity
// (the clone) that finds the entity again after its group was renumbered. Copies copy the
// clone: every track owns its own.
class CZlPtrk : public _CZlSegk {
public:
    CZlPtrk() = default;
    CZlPtrk(const CZlPtrk& o);
    CZlPtrk& operator=(const CZlPtrk& o);
    CZlPtrk(CZlPtrk&& o) noexcept;
    CZlPtrk& operator=(CZlPtrk&& o) noexcept;
    // Deletes the clone.
    ~CZlPtrk();

    // True for a plain straight piece (no entity).
    bool ckIsPlain() const { return m_ent.idx < 0; }
    // The clone when there is one, else the entity of the reference (null when none).
    CZlEnt* ckGetEntPtr() const;
    // The clone becomes a copy of the entity (when the track has one and no clone yet); matched.
    void ckMakeClone();
    // Finds the entity that is a clone of the stored copy in the reference's group: a new
    // index and matched, or not matched (the index stays).
    void ckMatchClone();
    bool _ckIsDisMatchClone() const { return (m_dwCloneFlag & 1) != 0; }
    void _ckSetMatchClone(bool matched) { m_dwCloneFlag = matched ? (m_dwCloneFlag & ~1u) : (m_dwCloneFlag | 1u); }
    // A new piece of the track (owned by the caller): a line from start to end for a plain
    // track, else the entity's piece of the segment; null when the entity is missing.
    CZlSubEnt* ckGetSubEnt();
    // The extent of the piece into reg (emptied first; stays empty for a missing entity).
    void ckCalReg2D(CKDReg2D* reg);
    // Whether pt picks the piece, its squared distance into *dist2; 0 for a missing entity.
    int ckSelSeg(const tagDVT2D* pt, int* part, double* dist2);
    // The middle of the piece: the midpoint of the two points for a plain track; 0 for a
    // missing entity.
    int ckGetSegMiddleVt(tagDVT2D* out);
    // The start point when present, else the end point when present, else the middle.
    void coGetAnyVtOnSeg(tagDVT2D& out);
    // Draws the piece in the selection style.
    void ckDrawSel(CKDC* dc);
    // 0 for a closed or plain track; else 1 (start) or 2 (end) when pt is that end (0.001).
    int ckMatchTmVt(const tagDVT2D* pt) const;
    // Marks done[i] for every point the piece picks; the number of marked entries.
    int ckMatchVts(int n, const tagDVT2D* pts, int* done);
    // 1 when both ends of other lie within 0.0001 of this track's ends.
    int _ckMatchClipPtrk(const CZlPtrk& other) const;
    // Length of the piece: the distance of the points for a plain track, else the entity's
    // segment length (0 for a missing entity).
    double ckCalLength();

    DWORD m_dwCloneFlag = 0;    // bit 0: the clone no longer matches an entity of the group
    CZlEnt* m_pClone = nullptr; // owned copy of the tracked entity, null when none
};

using CZlPtrkAr = std::vector<CZlPtrk>;

// A group of path tracks with their extent and the track counts of its closed loops.
class CZlPtrkGrp {
public:
    CZlPtrkGrp() { m_reg.kPreReg(); }
    explicit CZlPtrkGrp(CZlBase* base) : m_pBase(base) { m_reg.kPreReg(); }

    // The database's current entity group; null without database.
    CZlEntGrp* thisEntGrp() const;
    CZlBase* thisBase() const { return m_pBase; }

    int ckGetCn() const { return int(m_ar.size()); }
    CZlPtrk& ckGetAt(int i) { return m_ar[std::size_t(i)]; }
    const CZlPtrk& ckGetAt(int i) const { return m_ar[std::size_t(i)]; }
    // 1 with the start point of the first track; 0 when empty.
    int ckGetVt0(tagDVT2D& out) const;
    // The start (end 0) or end (end 1) point of track i.
    void ckGetVt(int end, int i, tagDVT2D& out) const;

    // Removes every track and loop count; the extent becomes empty.
    void ckEmpty();
    // Removes every track.
    void coEmptyPtrk() { m_ar.clear(); }
    // Appends a copy of the track; widens the extent by reg when given. 1.
    int ckInc(const CZlPtrk& track, const CKDReg2D* reg);
    // Inserts n copies of the track at position at. 1.
    int ckInsert(int at, const CZlPtrk& track, int n);
    // Removes the last n tracks (reg receives the union of their extents first); recalc
    // recomputes the extent from the rest.
    void ckDec(int n, int recalc, CKDReg2D* reg);
    // The same for n tracks from first. 1.
    int ckRemove(int first, int n, int recalc, CKDReg2D* reg);
    // Adds (removeMode 0), removes (removeMode 1) or with force toggles the track. 1.
    int ckExInc(int removeMode, const CZlPtrk& track, CKDReg2D* reg, int ignored, int force);
    // The first track that is the same piece (same reference and closed, or the same two
    // ends in either order); -1 when none.
    int ckMatchPtrk(const CZlPtrk& track) const;
    // The first track of the reference whose piece pt picks; -1 when none.
    int ckMatchFree(const tagDVT2D* pt, const _CkENT& ref);
    // 1 when a track of the reference has pt at one of its ends.
    int ckMatchTerm(const _CkENT& ref, const tagDVT2D* pt) const;
    // 1 when a track has the reference.
    int isEntOf(const _CkENT& ref) const;
    // Recomputes the extent from the tracks; copies it to reg when given.
    void ckCalReg2D(CKDReg2D* reg);
    // The union of the extents of n tracks from first into reg.
    void ckCalReg2D(int first, int n, CKDReg2D* reg);
    const CKDReg2D& theReg() const { return m_reg; }
    // Moves the present points of every track and the extent; clones stay.
    void ckMove(double dx, double dy);
    // Draws every track in the selection style; 1.
    int ckDraw(CKDC* dc);
    // 1 when no track has an entity.
    int ckExIsPoly() const;
    // Appends each track's entity index unless present; the array's new count.
    int ckGetEntIAr(CKIntAr& out) const;
    // Sets (Begin) or clears (End) mask in the flag word of every tracked entity and of the
    // entities of extra; nothing without tracks.
    void _ckExcludeBegin(WORD mask, const CKIntAr* extra);
    void _ckExcludeEnd(WORD mask, const CKIntAr* extra);
    // ckMakeClone / ckMatchClone of every track.
    void ckBuildClone();
    void ckMatchClone();
    // One piece per track into the composite curve (source index the track's entity index);
    // 0 without tracks (the curve untouched) or when a piece cannot be made.
    int ckGetCZlSubGrp(CZlSubGrp* out);
    // The points the tracks' entities hold for the parametric entities ents[params[k]], as points
    // of piece i + 1 for track i (db/select/param_pick_symb.cpp); their number (out's count).
    int ckSelSubEntParamPnts(CZlEnt** ents, CKIntAr& params, CZlPppTbl& out);
    // New entities of the pieces (owned by the caller) appended to out; without attr only
    // tracks with an entity. The number appended.
    int ckGetCZlEnts(std::vector<CZlEnt*>& out, const _CZlEntAttr* attr, DWORD flags);
    // The entities of the pieces added to the database's current group; the number added.
    int ckTransIncToCZlBase(CZlBase* base, const _CZlEntAttr* attr, CKDReg2D* reg);
    // One track per entity first..first+n-1 of the database's current group.
    void ckMapCZlBaseEnts(CZlBase* base, int n, int first, const CKDReg2D* reg);
    // Straight tracks along the polygon (two points: the box of the two corners); 0 for n < 2.
    int ckExIncPoly(int n, const tagDVT2D* pts, const _CkENT& ref);
    // The offset pieces of tracks order[0..n-1] (negative -j-1: track j reversed) into out;
    // n, or 0 when n is 0 or an offset fails.
    int _ckGetCZlSubGrpOffset(CZlSubGrp* out, int n, const int* order, int side, double dist);
    // The position of the nearest picked track among order[0..n-1]; -1 when none is picked.
    int ckFindNearSeg(const tagDVT2D* pt, int n, const int* order);
    // The side of pt against the nearest picked track in its running direction (-1 left,
    // 1 right); 0 when none is picked or the nearest is a plain track.
    int ckGetRefDir(const tagDVT2D* pt, int n, const int* order);
    // Offset entities of the tracks added to the database's current group; the count.
    int _ckOffsetIncToCZlBase(int n, const int* order, int linkMode, int side, double dist, const _CZlEntAttr* attr,
                              CZlPtrkGrp* outGrp, CKDReg2D* reg);
    // The same; side 2 offsets to both sides.
    int ckOffsetIncToCZlBase(int n, const int* order, int linkMode, int side, double dist, const _CZlEntAttr* attr,
                             CZlPtrkGrp* outGrp, CKDReg2D* reg);
    // The first and last index of the free chain that holds track a.
    void ckTarceFree(const tagDVT2D* pt, int a, int& begin, int& end) const;
    // Sum of the track lengths; 0 for an empty group.
    double ckCalLength();
    // The area of the closed loops (one piece per track, CZlSubGrp::ckCalArea); 0 without loop
    // or track. The records go to coll; o1 to o4 are set to 0.
    double ckCalArea(double& o1, double& o2, double& o3, double& o4, CKDReg2D* reg, std::vector<struct tyAREAMOM>& coll);

    // ---- Loops (ptrk_loop.cpp). Loop k is the run of m_loopCn[k] tracks after the tracks
    // of loops 0..k-1; a group used for loops is changed through these operations only.
    int ckGetLoopCn() const { return int(m_loopCn.size()); }
    // Index of the first track of loop k; count (when given) receives its track count.
    int ckGetLoopIndex(int k, int* count) const;
    // All tracks of other as one new loop; widen grows the extent by other's. 1.
    int ckIncLoop(const CZlPtrkGrp& other, int widen);
    // The polygon of n points (2: a box) as one loop; 0 when refused. widen grows the extent
    // by the points' box.
    int ckIncLoop(int n, const tagDVT2D* pts, const _CkENT* ref, int widen);
    // One track as a loop of its own; the extent grows by reg when given. 1.
    int ckIncLoop(const CZlPtrk& track, const CKDReg2D* reg);
    // Removes the tracks and the count of loop k (reg receives their extent first).
    void ckRemoveLoop(int k, int recalc, CKDReg2D* reg);
    // Removes the last loop; 0 when there is none.
    int ckDecLoop(int recalc, CKDReg2D* reg);
    // Removes the loops of the ascending numbers, last first; reg collects their extents.
    void coRemoveLoops(const std::vector<int>& loops, int recalc, CKDReg2D* reg);
    // Appends every track and loop count of other. 1.
    int coIncLoops(const CZlPtrkGrp& other, int widen);
    // The first loop that is the same as all tracks of other (entities and points); -1.
    int ckMatchLoop(CZlPtrkGrp& other);
    int _coMatchLoop(int n, CZlPtrk* tracks);
    // 1 when every loop of other matches a loop of this group; the matches, ascending.
    int coMatchLoops(CZlPtrkGrp& other, std::vector<int>& loops);
    static int ckMatchLoopEnts(int n, const CZlPtrk* tracks, int m, const CZlPtrk* others);
    static int ckMatchLoopVts(int n, CZlPtrk* tracks, int m, CZlPtrk* others);
    // 1 when the others of the same entity pick both ends and the middle of the track.
    static int _ckMatchLoopVts(CZlPtrk& track, int m, CZlPtrk* others);
    // Toggles other as a loop: 1 added, -1 removed, 0 unchanged.
    int ckExIncLoop(int removeMode, CZlPtrkGrp* other, int widen, int ignored, int force);
    // The same for other with the islands inside it.
    int coExIncLoop(int removeMode, CZlPtrkGrp* other, int widen, int ignored, int force, int optA, int optB);
    // Adds the polygon with the islands inside it; 0 when the polygon is refused.
    int coExIncPolyLoop(int n, const tagDVT2D* pts, const _CkENT* ref, int widen, int optA, int optB);
    // Adds other as a loop and drops the loops it encloses (their entities into removed);
    // curve follows the islands' outline. 1.
    int coIncInLoopOneWithRemove(CZlPtrkGrp& other, CZlSubGrp& curve, COkEntAr& removed);
    // Links the first n tracks into one chain (order: j, or ~j for track j backwards): 0 not
    // linkable (or a closed track among several), 1 open chain, 2 one closed track, 3 closed.
    int ckLinkPre(int n, int* order) const;
    // Paints the area of the loops. 1.
    int ckDrawPaint(CKDC* dc);

    // ---- Tracing (auto_trace.cpp, loop_auto.cpp).
    // Of tracks first..first+n-1, the position (0..n-1) of the nearest one whose piece pt
    // picks; -1 when none (dist untouched).
    int ckSelPtrk(const tagDVT2D* pt, int n, int first, double* dist);
    // The loop whose nearest picked track is nearest; -1 when none.
    int ckSelLoop(const tagDVT2D* pt, double* dist);
    int ckSelFree(const tagDVT2D* pt, double* dist);
    // Moves track last to position first, shifting the ones between up.
    void _ckShiftTrace(int first, int last, int ignored);
    // Track steps of the loop search: a head, a closed track, the tail of the last track
    // (0 when it is of another entity), the track count, the closing and inside tests.
    void coIncTraceKnotH(BYTE dir, BYTE startBits, const tagDVT2D* pt, const _CkENT& ref);
    void coIncTraceKnotC(const _CkENT& ref);
    int coIncTraceKnotT(const _CkENT& ref, const tagDVT2D* pt);
    void ckSetCn(int n);
    int _coPreChkSelLoopAutoClose(const tagDVT2D& pt) const;
    int _ckPostChkSelLoopAutoInside(const tagDVT2D& pt);

    // ---- trimming (ptrk_trim.cpp) ----
    // The track at i; out of range raises std::invalid_argument.
    CZlPtrk& coPtrkAt(int i);
    // Number of tracks with the pop-in flag.
    int coGetPopinCn() const;
    // 1 when there is a track and every track has the pop-in flag.
    int IsAllPopin() const;
    // Sets the cut bit of both end bytes of tracks first..end-1.
    void coSetCutFlags(int first, int end);
    // Track i becomes the first track of tracks (record and clone copied), the others are
    // inserted after it in order; 0 when i is out of range or tracks is empty.
    int coReplaceAt(int i, const CZlPtrkGrp& tracks);
    // A new composite curve with the figure's piece of every track (pop-in flags carried),
    // owned by the caller; null without tracks.
    CZlSubGrp* coCreateTrimFig(CZlEnt* figure);
    // ---- clipping (db/edit/ops/clip_track.cpp) ----
    // The cut ends of the listed tracks (each once, 1e-6); the list's count.
    int ckGetClipedTermVtAr(const CKIntAr& tracks, CKVt2Ds& out);
    // The smallest entity index above after among the tracks, and its tracks; 0 when none.
    int _ckFindNextEnt(int after, int& ent, CKIntAr& tracks) const;
    // 1 when a listed track picks the piece's middle and both its ends (trace tolerance 0.01).
    int _ckMatchClipPtrk(const CKIntAr& tracks, CZlPtrk& piece, const tagDVT2D& mid);
    // 1 when a track lies along the line p0 p1 over a length (1e-6).
    int _ckIsLineOverlapPoly(const tagDVT2D& p0, const tagDVT2D& p1) const;
    // The lines of grp lying on the tracks; 1 when any.
    int _ckGetLineEntOnPoly(CZlEntGrp* grp, CKIntAr& out, int clineMode) const;
    // A new entity of the track's piece (attributes of its entity with flags); null when none.
    CZlEnt* _ckGetCZlEnt(CZlPtrk& track, DWORD flags);
    // The extent of the tracks; 0 without tracks.
    int ckGetReg2D(CKDReg2D& out);

    CZlBase* m_pBase = nullptr;   // not owned
    CKDReg2D m_reg;               // extent of the tracks
    CZlPtrkAr m_ar;               // tracks in tracing order
    std::vector<UINT> m_loopCn;   // track count of each closed loop, in order
};

// Whether an entity takes part under a construction-line mode of the track operations: 0 every
// entity, 1 all but construction lines, any other construction lines only.
bool ptrkClineOk(const CZlEnt* e, int mode);
// Whether a and b lie more than tol apart in x or in y.
bool ptrkDiffer(const tagDVT2D& a, const tagDVT2D& b, double tol);
