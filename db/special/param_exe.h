#pragma once
// The context of one parameter execution: which parametric entity runs, by how much, and the
// point transforms every entity's ckExecuteParam uses to follow the change.

#include "db/geom/dvt2d.h"

#include <cstdint>
#include <vector>

class CZlBase;
class CZlEnt;
class _CTvTolerL;
struct _CZlPpp;
class CZlEntGrp;
class CZlExPppTbl;
class CZlExPppTblAr;
class CZlLine;
class CZlParamEnt;
struct _CKParamExe;

class _CKParamExeInfo {
public:
    // Parameter kinds as execution treats them.
    enum : int {
        kLen = 0,      // length, one-sided
        kLenCent = 1,  // length, symmetric about the reference point
        kLenDim = 2,   // length taken from a dimension
        kLenDimC = 3,  // symmetric length taken from a dimension
        kRadius = 4,   // circle, arc or hole radius
        kFillet = 5,   // fillet radius
        kAng2 = 8,     // angle turning the second arm
        kAng1 = 9,     // angle turning the first arm
        kAng2Dim = 10, // the same taken from an angle dimension
        kAng1Dim = 11,
        kAngC = 12,    // angle symmetric about the bisector
        kAngCDim = 14,
    };

    _CKParamExeInfo() = default;
    _CKParamExeInfo(const _CKParamExeInfo&) = default;
    _CKParamExeInfo& operator=(const _CKParamExeInfo&) = default;

    CZlEntGrp* thisEntGrp() const { return m_pGrp; }
    CZlBase* thisDbBase() const;

    // ---- what runs ----
    bool ckIsParamCENT() const { return m_wKind == kLenCent || m_wKind == kLenDimC; }
    bool ckIsLength() const { return m_iType == 44; }
    bool ckIsRadius() const { return m_iType == 45; }
    bool ckIsAngle() const { return m_iType == 70; }
    bool ckIsFillet() const { return m_iType == 45 && m_wKind == kFillet; }

    // ---- point transforms ----
    // The new place of pt by the kind; out is not written where the point stays (callers pass
    // the point itself). 1 when out was written.
    int ckGetDesVT(const tagDVT2D& pt, tagDVT2D* out) const;
    // The new value of a length: radius kinds scale it by the ratio, length and angle kinds
    // leave it; other kinds write nothing (0).
    int ckGetDesREAL(double v, double* out) const;
    // pt moves as ref moves under the radius scaling.
    void ckGetDesRefVT_Paramr(const tagDVT2D& pt, const tagDVT2D& ref, tagDVT2D* out) const;
    // Tangent points slide along their lines; all other points follow the new fillet centre.
    void ckGetDesRefVT_Fillet(const tagDVT2D& pt, tagDVT2D* out) const;
    // Length and angle kinds: ckGetDesVT of pt; fillet: ckGetDesRefVT_Fillet; radius:
    // ckGetDesRefVT_Paramr with ref. 1.
    int ckGetDesRefVT(const tagDVT2D& pt, const tagDVT2D& ref, tagDVT2D* out) const;
    // The symmetric-length displacement of pt (move, its opposite or zero by the side of the
    // symmetry axis), with the context's move when move is null.
    void _ckCalParamlCentVt(const tagDVT2D& pt, const tagDVT2D* move, tagDVT2D* out) const;
    // The parametric entity's direction for the two points.
    int ckGetParamDir(const tagDVT2D& a, const tagDVT2D& b, tagDVT2D* dir) const;
    // Rotation of the angle kinds for a point of an entity: centre and (cos, sin); 0 with
    // (1, 0) when the point is not turned.
    int coGetRotParam(const tagDVT2D& pt, tagDVT2D* centre, tagDVT2D* cs) const;
    // 1 first tangent point, 2 second, 0 neither (1e-6).
    int _ckDetectFilletZone(const tagDVT2D& pt) const;
    // Finds the two fillet lines among the entries and the new tangent circle; 1 when found.
    int _ckCheckParamrFillet(const CZlExPppTblAr& ar);

    // ---- filling (the parametric entities' ckGetParamExeInfo) ----
    // Group, entity, index, identifier, type and kind; everything else cleared.
    void _ckSetEnt(CZlEntGrp* grp, CZlParamEnt* ent, int index);

    CZlEntGrp* m_pGrp = nullptr;
    CZlParamEnt* m_pEnt = nullptr;
    int32_t m_iEnt = -1;
    int32_t m_iID = 0;
    int32_t m_iType = 0;
    uint16_t m_wKind = 0;
    int32_t m_iValid = 0;
    double m_dCurVal = 0.0;
    double m_dNewVal = 0.0;
    tagDVT2D m_base{0.0, 0.0};
    double m_dRatio = 1.0;
    double m_dRatio1 = 0.0;    // ratio - 1, calculation noise removed
    tagDVT2D m_dir{1.0, 0.0};
    tagDVT2D m_move{0.0, 0.0}; // length: the move; angle: (cos, sin) of the turn
    tagDVT2D m_tan1{0.0, 0.0}, m_tan2{0.0, 0.0};
    CZlLine* m_pLine1 = nullptr;
    CZlLine* m_pLine2 = nullptr;
    tagDVT2D m_off1{0.0, 0.0}, m_off2{0.0, 0.0};
    tagDVT2D m_newCent{0.0, 0.0};
};

namespace zlparam {

// A value printed with 14 decimals and read back: the noise of a calculation removed.
double fixCalcError(double v);
// Indexes of the composite-curve pieces that answered 0 in the last piece execution (one
// list for the process; execution runs on the UI thread only).
std::vector<int>& removedPieces();
// Tolerance leaders, frames and datums: the extension base point first (when there is an
// extension line), then the leader points by the entity rule; 1 unless two consecutive
// leader points meet.
int executeTolLeader(CZlEnt& ent, _CTvTolerL& leader, _CKParamExeInfo& info, int n, _CZlPpp* items);

} // namespace zlparam
