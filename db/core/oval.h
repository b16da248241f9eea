#pragma once
// Oval entity: the full ellipse of a drawing (type code 5).

#include "db/core/ent_fig.h"
#include "db/core/pending_records.h"
#include "db/core/prim_geom_ellipse.h"
#include "db/geom/reg2d.h"

// A full ellipse running counter-clockwise; its geometry operations are those of _CZlOval.
// The exact extent is cached (validity bit 0).
class CZlOval : public TZlPendingOldRecords<CZlEntFig>, public _CZlOval {
public:
    // Everything zero.
    CZlOval();
    // Empty attributes, the given centre, radii and first-axis angle.
    CZlOval(const tagDVT2D& centre, double a, double b, double angle);
    CZlOval(const CZlOval& o);
    CZlOval& operator=(const CZlOval& o);
    ~CZlOval() override;

    // 5.
    int ckType() override;
    // 1: closed.
    int coIsCloseGeo() override;
    // The common duplicate procedure (the cached extent is copied).
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Writes the entity's SXF feature (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // Recalculates the cache, then copies it into reg (when given).
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // The cached extent; 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    // Circumference by numerical integration.
    double ckCalLength() override;
    // 2 pi: the parameter is the ellipse's own angle.
    double ckGetDeltaT() override;
    // Point of the oval on the ray from the centre.
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int czGetAlignXVts(tagDVT2D* out) override;
    int czGetAlignYVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // The centre; 1.
    int coGetChkPoint(tagDVT2D* out) override;
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) override;
    // The transforms change the centre, radii and angle and invalidate the cache.
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    // The trimmed pieces when trimmed, else the oval; 1.
    int ckDraw(CKDC* dc) override;
    // The common clone test over the 40 bytes of the record.
    int ckIsCloneZlEnt(CZlEnt* other, UINT which) override;
    // The point at parameter 0 in the class buffer; closed (kind 1).
    tagDVT2D* _ckGetAnyVt(BYTE* closed) override;
    // The five feature points, count 5; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Hit test at the installed pick tolerance (no part).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // 1 when the segment line[2] crosses the entity.
    int ckSelectCross(const tagDVT2D* line) override;
    // 1: the oval can be approximated by arcs.
    int ckIsToArcAble() override;

    using _CZlOval::ckCalCrossVt;
    using _CZlOval::ckIsClone;
    using CKObjZil::ckCalCrossVt;
    using CZlEnt::ckIsClone;


    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0}; // cached exact extent, current while validity bit 0 is set

    // --- records (db/file/records/prim_records.cpp); the oldest-layout and old-version
    // records are not built yet (TZlPendingOldRecords) ---
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Entity record: the common header (class value 0x0C), then the 40-byte oval part.
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when a part is short or not finite.
    int ckReadZil(plat::CFile* file, int version) override;
};
