#pragma once
// Composite curves: ordered lists of curve pieces that describe one or more chains (outlines
// of fills and paints, borders of symbols and blocks, figures, traced loops, fences).

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {
class CFile;
}
class CKDC;
class CKDReg2D;
class CKVt2Ds;
class CKVt2DMNAr;
class CKVt2DMNKAr;
class CZlEnt;
class CZlEntGrp;
class CZlSubEnt;
class _CKParamExeInfo;
struct _CZlPpp;
class _CKdyAr;
class _CKyAr;
class _CZlEntAttr;
struct SXFCurveSet;
struct _CKdyTbl;
struct tagDVT2DMN;

// An ordered list of owned pieces (slots may be null; every walker passes null slots over)
// with a flag word. Piece counts and indexes are 16 bits: an operation that would pass 65,535
// pieces fails (0) and leaves the curve as it was.
class CZlSubGrp {
public:
    static constexpr int kMaxPieces = 0xFFFF;

    CZlSubGrp() = default;
    // n null slots.
    explicit CZlSubGrp(USHORT n);
    // A closed rectangle of four line pieces, counter-clockwise from (xmin, ymin) for a region
    // that is not empty.
    explicit CZlSubGrp(const CKDReg2D& reg);
    CZlSubGrp(const CZlSubGrp&) = delete;
    CZlSubGrp& operator=(const CZlSubGrp&) = delete;
    // Deletes the pieces.
    ~CZlSubGrp();

    // ---- the list ----

    // Deletes the pieces and frees the slots; count and flags 0.
    void ckEmpty();
    // ckEmpty, then n null slots; 0 when the room cannot be had (left empty).
    int ckInit(int n);
    // Number of slots.
    int ckGetCn() const { return int(m_items.size()); }
    // The piece in slot i; i must lie below the count.
    CZlSubEnt* ckGetObj(int i) const;
    // Stores p in slot i, which must exist (a previous occupant is not deleted); 1.
    int ckSet(USHORT i, CZlSubEnt* p);
    // Stores p in slot i, growing the list to i + 1 slots when needed (new slots null; a
    // previous occupant is not deleted). 0 when the room cannot be had.
    int ckSetEx(USHORT i, CZlSubEnt* p);
    // Grows the list with null slots or deletes the pieces from n on; 0 when the room cannot be
    // had or n is outside 0..65,535.
    int ckSetSizeEx(int n);
    // Moves every piece of other to the end of this list; other is left empty with flags 0.
    // 0 (nothing moved) when the total would pass 65,535 pieces.
    int coAppendMv(CZlSubGrp& other);
    // Deletes piece i and closes the gap; 0 when i is out of range.
    int coRemoveAt(int i);
    // Number of pieces of the type code.
    int coGetCnOfType(int type) const;

    // ---- copies ----

    // A new curve with copies of the pieces and the same flags; null when a piece cannot be
    // copied.
    CZlSubGrp* ckDup() const;
    // Parameter execution on the pieces (db/special/param_exe_sub.cpp): the items (sorted here
    // by piece number) go in runs to piece number - 1; the index of every piece answering 0
    // joins the process-wide removed-piece list (zlparam::removedPieces). 1.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items);
    // Copies every piece (ckDup of each) into target with the same flags; 0 when a piece
    // cannot be copied (target is then empty).
    int _ckDup(CZlSubGrp& target) const;

    // ---- geometry of the whole list ----

    void ckRotate(const tagDVT2D* c, double sin, double cos);
    void ckMove(double dx, double dy);
    void ckScale(const tagDVT2D* c, double f);
    // Mirrors every piece about the horizontal line at y.
    void _ckMirror(double y);
    // Mirrors every piece about the line through base with direction (cos, sin).
    void ckMirror(const tagDVT2D& base, double sin, double cos);
    // Recomputes every piece's extent; out receives their union (emptied first). 1.
    int ckCalReg2D(CKDReg2D* out);
    // The union of the pieces' extents; 1.
    int ckGetReg2D(CKDReg2D* out);
    // The feature points of all pieces in order; their number (only the number with null).
    int ckGetFeatureVts(tagDVT2D* out) const;
    // Sum of the piece lengths.
    double ckCalLength() const;
    // Draws every piece with the current pen; 1.
    int ckDraw(CKDC* dc);

    // ---- stacking: a new piece with its value word set to flags, stored with ckSetEx ----

    int ckStackLine(USHORT i, const tagDVT2D& start, const tagDVT2D& end, UINT flags);
    int ckStackCircle(USHORT i, const tagDVT2D& centre, double r, UINT flags);
    // Counter-clockwise from start to end.
    int ckStackArc(USHORT i, const tagDVT2D& centre, const tagDVT2D& start, const tagDVT2D& end, double r,
                   UINT flags);
    // Clockwise from start to end.
    int ckStackArcNormal(USHORT i, const tagDVT2D& centre, const tagDVT2D& start, const tagDVT2D& end, double r,
                         UINT flags);
    // With copy the n points are copied, else the array (made with new[]) is adopted.
    int ckStackPolyline(USHORT i, int n, tagDVT2D* pts, int copy, UINT flags);
    // 0 when no mark can be made (CKZlSubTerm::_ckCreate).
    int ckStackTermMark(USHORT i, int kind, const tagDVT2D& tip, const tagDVT2D& from, double size, UINT flags);

    // ---- chains ----

    // Splits the list into consecutive runs that close on themselves (ends meeting within
    // 0.001); pieces are only reversed, zero-length lines that join nothing are deleted and
    // pieces after the last closed chain are deleted. Returns the number of chains and, when
    // counts is given, stores the pieces per chain there; -1 for an empty list, -2 when no
    // chain closes (counts unchanged).
    int ckCheckChain(std::vector<int32_t>* counts);
    // Reorders the line, arc and elliptic-arc pieces so that each starts where the previous
    // one ends (1e-6), reversing pieces as needed; a chain that cannot be continued from
    // either end is joined by a new line after it. With close a last chain left open gets a
    // closing line at the end. Pieces of other kinds are passed over and end a chain.
    void snLoopCheck(int close);
    // The start (end 0) or end point of a line, arc or elliptic-arc piece; null for other
    // kinds.
    static tagDVT2D* s_ckGetSubTermVt(CZlSubEnt* piece, int end);
    // Joins each piece to its successor at their crossing (the curves extended), and with
    // closed the last piece to the first.
    void ckClipLink(int closed);
    // Points of n consecutive pieces as one polygon (each piece's first point onto the
    // previous piece's last); device points with a surface. Returns the total (only the total
    // with a null out).
    static int _ckGetPolygon(CKDC* dc, int n, CZlSubEnt* const* pieces, tagDVT2D* out);
    // The same per chain: perChain[k] receives chain k's total; returns the grand total.
    int _ckGetPolyPolygon(CKDC* dc, int nChains, const int32_t* counts, int* perChain, tagDVT2D* out) const;

    // ---- offsets of chains (db/edit/ops/offset_trim.cpp) ----
    // The chain kind for an offset: 0 cannot be offset, 1 open chain, 2 one circle, 3 closed
    // chain; pieces that run against the chain are reversed.
    int ckLinkPreForOffset();
    // 1 when the first piece's start meets the last piece's end (0.001).
    int _ckIsCloseForOffset();
    // out becomes copies of the pieces offset by distance to side; their count, 0 (out
    // empty) when a piece cannot be offset.
    int _ckGetPreOffset(CZlSubGrp& out, int side, double distance);

    // ---- conversions ----

    // Appends one new entity per piece with the attribute record attr (a polyline gives one
    // line per segment); returns the array's new size.
    int coDup2EntAr(std::vector<CZlEnt*>& out, const _CZlEntAttr& attr) const;
    // Appends the crossings of ent with every piece (pieces whose index word is skipIndex are
    // passed over when skip is set) that out does not hold yet (1e-6); returns how many.
    int ckCalCrossVtAr(CZlEnt* ent, CKVt2Ds& out, int skipIndex, int skip) const;
    // Sums the crossing counts of the pieces with the segment (two points), stopping as soon
    // as the sum reaches limit.
    int _ckSelectCross(const tagDVT2D* seg, int limit) const;
    // Hit test at the installed pick tolerance: every piece with its own test, the strictly
    // nearest kept (the first on equal distances); part = its index plus its value word, dist2
    // the squared distance. 0 when nothing lies within the tolerance.
    int ckSelect(const tagDVT2D* pt, int* part, double* dist2) const;
    // The points of the piece a selection code names (above 0xFFFFFF, piece index in the low
    // 16 bits): see the line, polyline and arc forms in the source. 0 for anything else.
    int _coGetSelGtSubVt(DWORD code, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* ends) const;

    // ---- area and older-format copies ----

    // Pieces that n pieces from first become in an area copy (a NURBS piece: its polygon
    // points minus 1).
    int _coGetAreaSubEntCn(int first, int n) const;
    // The chains with NURBS pieces replaced by lines through their polygon points; returns
    // the new piece count, 0 (out untouched) when it would pass 65,535.
    int coGetAreaCZlSubGrp(int nChains, const int32_t* counts, CZlSubGrp& out, std::vector<int32_t>& outCounts) const;
    // The same, with the lines of a NURBS piece in a chain of two or more ending exactly on
    // its neighbours.
    int coGetZorpCZlSubGrp(int nChains, const int32_t* counts, CZlSubGrp& out, std::vector<int32_t>& outCounts) const;

    // ---- area and moments ----

    // Area, centroid and second moments (about the horizontal and the vertical axis through the
    // centroid) of the region enclosed by the closed chains; the chains are analysed first. 1
    // when the area is positive; 0 with area 0 otherwise, and 0 with area untouched when there
    // is no chain. reg, when given, receives the extent of the chains.
    int ckCalArea(double& area, tagDVT2D& centroid, tagDVT2D& moments, CKDReg2D* reg);
    // The area of the given chains, NURBS pieces replaced through the area copy (0 when that
    // copy fails) and the region between each curve and its polygon added from integrals on
    // the curve; the records of every element go to coll. o1 to o4 are set to 0. 0 (and no
    // record) when a belt cannot be bounded or an integral on a curve fails.
    double ckCalArea(int nChains, const int32_t* counts, double& o1, double& o2, double& o3, double& o4,
                     CKDReg2D* reg, std::vector<struct tyAREAMOM>& coll);
    // The same without the NURBS replacement.
    double _ckCalArea(int nChains, const int32_t* counts, double& o1, double& o2, double& o3, double& o4,
                      CKDReg2D* reg, std::vector<struct tyAREAMOM>& coll);
    // The area of one belt between yLow and yHigh bounded by the crossings (taken in pairs) of
    // its middle line; the records go to coll. o1 to o4 are set to 0. NaN when a piece does not
    // reach both heights of the belt.
    double _ckCalAreaBelt(double yLow, double yHigh, int n, const struct tagDVT2DMNK* crossings, double& o1,
                          double& o2, double& o3, double& o4, std::vector<struct tyAREAMOM>& coll) const;
    // Centroid and second moments of the collected records of a region of the given area
    // (positive).
    static void s_ckCombineAreaMom(const std::vector<struct tyAREAMOM>& coll, double area, tagDVT2D& centroid,
                                   tagDVT2D& moments);

    // ---- key tables ----

    // The keys of every piece for fill drawing; the key count, 0 (nothing added) when empty.
    int _ckGet_CKyTbls(_CKyAr& keys, int unused);
    // Keys for the crossings between pieces whose extents (regs, one per piece) overlap;
    // returns how many were added.
    int _ckGet_CKyTblsCross(const CKDReg2D* regs, _CKyAr& keys);

    // ---- scan-line crossings and inside tests ----

    // Crossings of one chain with the line y into out (emptied), M = chain; the filtered
    // count, 0 (out emptied) below two.
    static int _ckCalCrossVtLoop(int chain, int n, CZlSubEnt* const* pieces, double y, CKVt2DMNAr& out);
    // Every chain's crossings merged in x order; the total merged.
    int _ckCalCrossVt(int nChains, const int32_t* counts, double y, CKVt2DMNAr& out) const;
    // 1 when pt lies inside the area of the chains; f scales the edge tolerances (0: on the
    // outline counts as inside).
    int _ckIsInSide(const tagDVT2D& pt, int nChains, const int32_t* counts, double f) const;
    // 1 when all m points lie inside; 0 at the first that does not. Built on the scan table.
    int _ckIsInSide(int m, const tagDVT2D* pts, int nChains, const int32_t* counts, double f);
    // The scan table of every chain (one entry per piece and per connector whose ends differ
    // in y); region, when given, is emptied and widened by every piece. Returns the count.
    int _ckGet_CKdyTblYs(int nChains, const int32_t* counts, _CKdyAr& table, CKDReg2D* reg);
    // The entries of one chain appended; returns how many.
    int _ckGet_CKdyTblYsLoop(int chain, int first, int n, _CKdyAr& table, CKDReg2D* reg);
    // Crossings of the line y with the given entries of one chain (keys: piece or connector).
    static int _ckExCalCrossVtLoop(int n, const _CKdyTbl* entries, int chain, int first, int count,
                                   CZlSubEnt* const* all, double y, CKVt2DMNKAr& out);
    // The same for all chains, merged; the total merged.
    int _ckExCalCrossVt(int n, const _CKdyTbl* entries, int nChains, const int32_t* counts, double y,
                        CKVt2DMNKAr& out) const;
    // The simpler variant without chains and connectors.
    int _ckGet_CKdyTblYsV4(_CKdyAr& table, CKDReg2D* reg);
    int _ckExCalCrossVtV4(int n, const _CKdyTbl* entries, double y, CKVt2DMNKAr& out) const;
    int _ckIsInSideV4(const tagDVT2D& pt);

    // ---- records (native drawing files) ----

    // The oldest layout's form (db/file/records/v4_io.cpp): u16 piece count, then per piece
    // its code and its counted part (line, circle and oval parts followed by zero words). A
    // piece without such a part raises CFileException.
    void ckWrite(plat::CFile* file);
    // Replaces the pieces by that record's (flags kept); a paint's (ownerType 26) open chain of
    // lines gets a closing line. 0, pieces unchanged, on a short or damaged record.
    int ckRead(plat::CFile* file, int ownerType);
    // u16 piece count, then per piece its code (the low byte of its type) and its record.
    // A piece that has no record (terminal mark, polyline) raises CFileException.
    void ckWriteZil(plat::CFile* file);
    // Replaces the pieces by the record's (flags kept): lines whose ends meet are dropped,
    // arcs and elliptic arcs closed on themselves become circles and ovals. 0, pieces
    // unchanged, on a short record or an unknown piece code.
    int ckReadZil(plat::CFile* file);
    // The old composite curve (db/file/records/oldv_prim.cpp): u16 count, per piece a code
    // (its type minus 1: 0 line, 2 circle, 3 arc, 4 oval, 5 elliptic arc) and its geometry
    // record. Codes 1 and above 5 are left out with no bytes read. 0, pieces unchanged, on a
    // short or non-finite record. ownerType is the owning entity's type.
    int ckReadOldV(plat::CFile* file, int ownerType);
    // A piece without an old record (terminal mark, polyline, NURBS) or more than 65,535
    // pieces raise CFileException.
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp);

    // ---- SXF (db/sxf/sxf_write_area.cpp) ----
    // Writes each closed chain as a composite curve with ent's layer, colour and pen and line
    // type 1 (origin subtracted); the curve set of their codes, containing loops first and
    // the loops inside each with bit 31 (owned by the caller), or null after the output box.
    SXFCurveSet* ckWriteSXF(CZlEntGrp* grp, const tagDVT2D* origin, CZlEnt* ent) const;

    WORD m_wFlags = 0; // copied unchanged into derived composite curves

private:
    std::vector<CZlSubEnt*> m_items; // owned pieces
};

// Sum of n integers.
int _kSumIntAr(const int32_t* values, int n);
// 1 when x lies within one of the record pairs taken from the end of the sorted list (both
// bounds included); with an odd count the first record is unpaired.
int _kIsBetweenPairsX(double x, int n, const tagDVT2DMN* recs);
int _kIsBetweenPairsX(double x, int n, const struct tagDVT2DMNK* recs);
