#pragma once
// Spline entity (type code 9): a smooth curve through a list of points drawn as cubic Hermite
// segments with Catmull-Rom tangents, optionally closed.

#include "db/core/entity.h"
#include "db/geom/reg2d.h"
#include "db/geom/vt2d.h"

#include <memory>
#include <vector>

// The older free-curve entity.
class CZlSpline : public CZlEnt {
public:
    CZlSpline();
    ~CZlSpline() override;
    CZlSpline& operator=(const CZlSpline&) = delete;

    // Sets the points and the closed flag; drops the chunk list.
    void ckSetPoints(int n, const tagDVT2D* pts, bool closed);
    int ckGetCn() const { return int(m_pts.size()); }
    const tagDVT2D* ckGetPts() const { return m_pts.empty() ? nullptr : m_pts.data(); }
    bool ckIsClosed() const { return m_byClose == 1; }
    // Tangent at point i (Catmull-Rom; zero at the open ends).
    tagDVT2D ckGetTangent(int i) const;

    void ckInvalidDda();
    void _ckFreeMemory();
    // Subdivides the curve for the surface (or none) and draws it chunk by chunk.
    void ckCalDda(CKDC* dc, CKVt2Ds* list);
    void _ckCalDda(CKDC* dc);
    void _ckCalDdaSeg(const tagDVT2D& P, const tagDVT2D& E, const tagDVT2D& Ts, const tagDVT2D& Te, CKDC* dc);
    void _ckDraw(CKDC* dc);
    // Every point of the last drawing (null before one).
    const CKVt2Ds* theDrawnPts() const { return m_pDrawn.get(); }

    int ckType() override;
    void coInvalidate() override;
    int coIsCloseGeo() override;
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    // Does nothing: the section writer of the oldest layout writes splines with ckWriteV4.
    void ckWrite(plat::CFile* file) override;
    // Oldest-layout record (db/file/records/v4_prim.cpp): the header, u16 n and n points,
    // u16 1 and four bytes (u16 n, the closed flag, a zero byte). 0 on a short record or a
    // point that is not finite.
    int ckRead(plat::CFile* file) override;
    // Writes an oldest-layout record of the spline's attributes over the n points from pts;
    // with closing the spline's first point follows them and the closed flag is 0. More than
    // 65,535 points raise CFileException.
    void ckWriteV4(plat::CFile* file, int n, const tagDVT2D* pts, int closing);
    // The same with the flag word reduced to bit 0 and the symbol mark 0 for the write.
    void ckWriteSymbV4(plat::CFile* file, int n, const tagDVT2D* pts, int closing);
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // The header, u16 closed flag (low byte), u16 point count, the points. More than 65,535
    // points raise CFileException.
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 on a short record or a point that is not finite.
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_prim.cpp): closed flag, u16 count, the points;
    // consecutive points closer than 1e-6 in x and y are dropped, fewer than two left fail the
    // read and fewer than three open the curve. The spline writes no old-version body.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // An old-version body of n points from pts (u16 length 16 n + 3, closed flag, count,
    // points); with closing n - 1 points and then the first point of the spline, flag 0.
    void ckWriteSepOldV(plat::CFile* file, int n, const tagDVT2D* pts, int closing);
    // The same with the flag word reduced to bit 0 and the symbol mark 0 for the write.
    void ckWriteSymbSepOldV(plat::CFile* file, int n, const tagDVT2D* pts, int closing);
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Writes the entity's SXF feature (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int czGetAlignXVts(tagDVT2D* out) override;
    int czGetAlignYVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* line) override;
    int ckDraw(CKDC* dc) override;
    tagDVT2D* ckGetKnotVt(int* count) override;
    tagDVT2D* ckGetMovKnots(int* count) override;
    // Grips: 0 the centre of the extent, 1..n the through points.
    int czGetCtrlVt(CKVt2DMNAr& out) override;
    // Drags grip index to pt; 0 without points or for an index outside 0..n.
    int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) override;
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;

    BYTE m_byClose = 0;                // 1: closed
    std::vector<tagDVT2D> m_pts;       // the through points
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0}; // extent of the last subdivision
    double m_dStep = 0.0;              // step length of the last subdivision
    int m_nSkip = 1;                   // draw every k-th point
    std::unique_ptr<CKVt2Ds> m_pChunk; // the segment being drawn; only during a subdivision
    std::unique_ptr<CKVt2Ds> m_pDrawn; // every point of the last drawing

private:
    CZlSpline(const CZlSpline& o);
    // Step state of one subdivision run.
    bool m_bPrevOut = false;
    bool m_bHasOut = false;
    tagDVT2D m_vLastOut{0.0, 0.0};
};
