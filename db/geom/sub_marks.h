#pragma once
// The two piece kinds that exist only inside composite curves: terminal marks (263) of
// dimension and leader figures, and polylines (264).

#include "db/core/sub_ent.h"

#include <cstdint>
#include <memory>
#include <vector>

class _CZlEntAttr;

// Terminal-mark record: kind 1 arrow (tip, two wing points), 2 oblique tick (its two ends),
// 3 and 4 round marks (centre; the radius is held in the x of the second point).
struct _CKZlTerm {
    int32_t m_nKind = 0;
    tagDVT2D m_vt[3] = {};

    double radius() const { return m_vt[1].x; }
    // The extent of the mark's points (round marks: the centre plus and minus the radius);
    // another kind leaves reg untouched.
    void ckCalReg2D(CKDReg2D* reg) const;
    // Draws the mark: an arrow filled, a tick as a line, kind 3 a circle, kind 4 a filled disc.
    int ckDraw(CKDC* dc) const;
    // Hit test at the installed pick tolerance.
    int ckSelect(const tagDVT2D* pt, double* dist2) const;
    // Number of the mark's edges the segment seg[2] crosses.
    int _ckSelectCross(const tagDVT2D* seg) const;
};

// Terminal mark piece (263). Never written to files; nothing of it moves with a move, scale
// or mirror (the figure that holds marks is rebuilt instead).
class CKZlSubTerm : public CZlSubEnt {
public:
    CKZlSubTerm() = default;
    // kind with three points (arrow), two (tick), or a centre and a radius (round marks).
    CKZlSubTerm(int kind, const tagDVT2D& p0, const tagDVT2D& p1, const tagDVT2D& p2);
    CKZlSubTerm(int kind, const tagDVT2D& p0, const tagDVT2D& p1);
    CKZlSubTerm(int kind, const tagDVT2D& centre, double radius);
    CKZlSubTerm(const CKZlSubTerm&) = default;
    CKZlSubTerm& operator=(const CKZlSubTerm&) = default;
    ~CKZlSubTerm() override;

    // The mark of kind 1-4 at tip pointing away from from, of the given size: null when tip
    // and from are closer than 1e-6, the kind is unknown or memory runs out.
    static CKZlSubTerm* _ckCreate(int kind, const tagDVT2D& tip, const tagDVT2D& from, double size);

    int ckType() override { return 263; }
    using CKObjZil::ckRead;
    using CKObjZil::ckWrite;
    // Writes nothing; reads nothing and succeeds.
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // Rotates the points the kind uses.
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckDraw(CKDC* dc) override;
    int _ckSelectCross(const tagDVT2D* pts, int n) override;

    _CKZlTerm m_term;
};

// Polyline record: the point count and the points.
struct _CKZlPoly {
    int32_t m_n = 0;
    std::unique_ptr<tagDVT2D[]> m_pts;

    const tagDVT2D* pts() const { return m_pts.get(); }
    void ckCalReg2D(CKDReg2D* reg) const;
    int ckDraw(CKDC* dc) const;
    // Hit test at the installed pick tolerance: the nearest segment into *part.
    int ckSelect(const tagDVT2D* pt, int* part, double* dist2) const;
    // Number of segments the segment seg[2] crosses.
    int _ckSelectCross(const tagDVT2D* seg) const;
    // Appends n - 1 lines joining consecutive points with the attribute record attr; returns
    // the array's size.
    int coDup2EntAr(std::vector<CZlEnt*>& out, const _CZlEntAttr& attr) const;
};

// Polyline piece (264). Copies, including assignment, have their own points. Never written
// to files.
class CKZlSubPoly : public CZlSubEnt {
public:
    CKZlSubPoly() = default;
    // With copy the points are copied; otherwise the array (made with new[]) is adopted.
    CKZlSubPoly(int n, tagDVT2D* pts, int copy);
    CKZlSubPoly(const CKZlSubPoly& o);
    CKZlSubPoly& operator=(const CKZlSubPoly& o);
    ~CKZlSubPoly() override;

    int ckType() override { return 264; }
    using CKObjZil::ckRead;
    using CKObjZil::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckDraw(CKDC* dc) override;
    int _ckSelectCross(const tagDVT2D* pts, int n) override;

    _CKZlPoly m_poly;
};
