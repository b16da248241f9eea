#pragma once
// The growable point list of the drawing database.

#include "db/geom/dvt2d.h"
#include "db/geom/karray.h"
#include "platform/win_types.h"

namespace plat {
class CFile;
}

// A list of points: point lists, polylines, control points. Copies copy the points.
class CKVt2Ds : public TKArray<tagDVT2D> {
public:
    // Appends n points; returns 1.
    int ckInc(const tagDVT2D* pts, int n);
    // Appends the point unless one of the list equals it within tol; 1 when appended.
    int ckExInc(const tagDVT2D& pt, double tol);
    // Appends the given points equal to none the list held when the call began; returns how many.
    int ckExInc(int n, const tagDVT2D* pts, double tol);
    // Appends the segment p1, p2 unless the list holds it as two consecutive points; 2 when appended.
    int ckExInc(const tagDVT2D& p1, const tagDVT2D& p2, double tol);
    // Appends each point i whose mark equals value; returns how many.
    int _ckExInc(int n, const tagDVT2D* pts, const BYTE* marks, BYTE value);
    // Removes each point i whose mark equals value, keeping order and capacity; returns the count.
    int _ckExRemove(const BYTE* marks, BYTE value);
    // Exclusive merge: removes points matched by given ones, appends the unmatched given ones.
    int ckExIncXOR(int n, const tagDVT2D* pts, double tol);
    // Removes the points equal to some given point; returns how many were removed.
    int ckExDelAND(int n, const tagDVT2D* pts, double tol);
    // ckExIncXOR with xorMode, else ckExDelAND with andMode, else ckExInc with the other list.
    int ckExAppend(int andMode, int xorMode, const CKVt2Ds& other, double tol);
    // The list becomes the n given points.
    void ckSetData(int n, const tagDVT2D* pts);
    // Sets point i, growing the list with (0, 0) points; returns 1.
    int ckSet(int i, const tagDVT2D& pt);
    // Reserves room for cap points when the count is below it; returns the count.
    int SetMaxSize(int cap, int growBy);
    // The same reservation; returns 1.
    int ckInit(int growBy, int cap);

    // Number of points.
    int ckGetCn() const { return m_nSize; }
    // Address of the first point.
    tagDVT2D* ckGetVts() { return GetData(); }
    const tagDVT2D* ckGetVts() const { return GetData(); }
    // Address of point i.
    tagDVT2D* ckGetVti(int i) { return &ElementAt(i); }
    // Address of the last point (the list must not be empty).
    tagDVT2D* ckGetVte() { return &ElementAt(m_nSize - 1); }
    // Drops the last point when there is one.
    void ckDec() {
        if (m_nSize > 0) --m_nSize;
    }
    // Sets the count without reallocating when n fits the capacity.
    void _ckSetCn(int n);
    // Removes all points.
    void ckEmpty() { RemoveAll(); }
    // Frees unused capacity.
    void ckPack() { FreeExtra(); }
    // Thins the list into out: points 0, k, 2k, ... below the last, then the last; returns 1.
    int ckCopy(CKVt2Ds& out, int k) const;

    // Writes the count (i32) and the points (x, y as doubles), little-endian.
    void ckWrite(plat::CFile* file) const;
    // Reads the stored form; 0 (list unchanged) when the count is negative, exceeds the
    // bytes left in the file, or the points cannot all be read.
    int ckRead(plat::CFile* file);
};

