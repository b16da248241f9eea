#pragma once
// Parameter-point tables: the points of an entity that parameters act on, and the arrays of
// tables that pick and execution routines collect per entity.

#include "db/core/items.h"

#include <memory>
#include <vector>

namespace plat {
class CFile;
}
class CKDC;
class CKDReg2D;
class CZlEnt;
struct tagDVT2D;

// One parameter point (8 bytes in files): the piece number (0 the entity itself, k the k-th
// piece of its composite curve), the code of the point and the parameter identifier. Two
// points are the same point when piece number and code agree.
struct _CZlPpp {
    WORD m_wFlag;
    WORD m_wPntCode;
    DWORD m_dwParamID;

    bool ckIsSamePnt(const _CZlPpp& o) const { return m_wFlag == o.m_wFlag && m_wPntCode == o.m_wPntCode; }
    // Sorts by ascending piece number (the order within one piece is not kept).
    static void s_ckSort_wnSubEntInc(int n, _CZlPpp* items);
    // Number of leading items whose piece number is at most sub.
    static int s_ckGetSubPppCn(int n, const _CZlPpp* items, int sub);
    // Length of the next run of items with one piece number above sub (every item when sub is
    // 0xFFFF); that number into *next. 0 when there is none.
    static int s_ckGetNextSubPpp(int n, const _CZlPpp* items, int sub, int* next);
};

// A table of parameter points (at most 65,535; an append past that is refused and leaves the
// table as it was).
class CZlPppTbl : public TCKItems<_CZlPpp> {
public:
    // Replaces item i; 0 when i is not below the count.
    int ckSet(int i, const _CZlPpp& item);
    // Inserts before item i, or appends when i is not below the count. 0 on failure.
    int ckIns(int i, const _CZlPpp& item);
    // Removes item i, closing the gap (the block is not shrunk); 0 when i is not below the count.
    int ckDel(int i);
    // A new table with a copy of the items; null when this one is empty.
    std::unique_ptr<CZlPppTbl> ckDup() const;
    // Makes other an exact copy of this table; 1.
    int _ckDup(CZlPppTbl& other) const;
    // Number of items of parameter id.
    int ckGetParamCn(DWORD id) const;
    // out becomes the items of parameter id, in order; how many.
    int ckGetParamPnts(DWORD id, CZlPppTbl& out) const;
    // Removes the items of parameter id keeping the order of the others; the items left.
    int ckRemoveParamPnts(DWORD id);
    // Sets the parameter id of every item.
    void ckExSetParamID(DWORD id);
    // Adds delta to the parameter id of every item.
    void ckShiftParamID(int delta);
    // Appends every item of other without a duplicate test; the new count, 0 (table
    // unchanged) when the sum would pass 65,535 or memory runs out.
    int ckAppendOther(const CZlPppTbl& other);
    // Merges item by item (ckExAppendItem); the new count, 0 when an append is refused.
    int ckExAppend(int remove, const CZlPppTbl& other, int unused, int toggle);
    // Merge rule for one item: a point already present is kept (remove and toggle 0) or
    // removed; a point not present is ignored (remove set, toggle 0) or appended. 0 when an
    // append is refused (table unchanged), else 1.
    int ckExAppendItem(int remove, const _CZlPpp& item, int unused, int toggle);
    // Appends one item; 0 (table unchanged) when the table is full or memory runs out.
    int ckExInc(const _CZlPpp& item);
    // The index of the same point (piece number and code), -1 when absent.
    int ckSeek(const _CZlPpp& item) const;
    // File record (db/file/records/ent_records.cpp): u16 count, then 8 bytes per item (u16
    // piece number, u16 point code, u32 parameter identifier). The reader checks the count
    // against the bytes left before it makes room; 0 on a short read; no room raises
    // CMemoryException.
    void ckWrite(plat::CFile* file) const;
    int ckRead(plat::CFile* file);
};

class CZlExPppTblAr;

// One entry of a pick or execution array: an entity's index in its group and its points.
class CZlExPppTbl {
public:
    int32_t m_iEnt = -1;
    CZlPppTbl m_tbl;

    using Ar = CZlExPppTblAr;

    // Appends an entry with a copy of the table; 1 (0 when memory runs out).
    static int s_ckInc(Ar& ar, int ent, const CZlPppTbl& tbl);
    // Merges the table into the entity's entry (ckExAppend; an entry left empty leaves the
    // array): 1 when its count changed. Without an entry: remove set and toggle 0 adds
    // nothing, else a new entry; 1.
    static int s_ckExInc(int remove, Ar& ar, int unused, int toggle, int ent, const CZlPppTbl& tbl);
    // Sets the parameter id of every point of every entry.
    static void s_ckExSetParamID(Ar& ar, DWORD id);
    // The entity index of every entry, in entry order; their number.
    static int s_ckGetEntAr(const Ar& ar, std::vector<int>& out);
    // dest becomes a deep copy of src; 1.
    static int s_ckCopyPtrAr(Ar& dest, const Ar& src);
    static void s_ckEmptyPtrAr(Ar& ar);
    // The entry of the entity; null when none.
    static CZlExPppTbl* s_ckFind(const Ar& ar, int ent);
};

// An array of owned entries.
class CZlExPppTblAr : public std::vector<std::unique_ptr<CZlExPppTbl>> {};

namespace zlppp {

// Calls visit(point) for each point the items name on the entity, as the extent and the
// marks of parameter points use them (line codes, whole circles, ovals and holes, pieces of
// composite curves). Items whose code lies outside 601..820, and items naming a point past
// the entity's or a piece's points (only a damaged file holds them), are passed over.
// whole(ent or piece extent) is called where the extent of a whole figure counts.
struct Visitor {
    virtual ~Visitor() = default;
    virtual void point(const tagDVT2D& p) = 0;
    // A whole circle, oval or hole (the entity, or piece k >= 1 of its curve).
    virtual void whole(CZlEnt* ent, int piece) = 0;
};
void visitParamPnts(CZlEnt* ent, int n, const _CZlPpp* items, Visitor& v);
// 1 when the item names a point of the entity (codes outside 601..820 always do).
int isValidParamPnt(CZlEnt* ent, const _CZlPpp& item);
// Drops the items of the entity's table that name no point of it (the table goes when none
// is left); how many were dropped.
int dropBadParamPnts(CZlEnt* ent);

} // namespace zlppp
