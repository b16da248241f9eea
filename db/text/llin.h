#pragma once
// Leader line (type 21): a polyline whose first point carries a terminal mark.

#include "db/core/entity.h"
#include "db/geom/reg2d.h"

#include <vector>

class CKDC;
class _CZlPointrerAttr;
class _CZlPointerMap;

class CZlLlin : public CZlEnt {
public:
    CZlLlin();
    // The attributes (whole), the n points (copied), the terminal size and kind.
    CZlLlin(const _CZlEntAttr& attr, USHORT n, const tagDVT2D* pts, double termSize, BYTE termKind);
    CZlLlin(const CZlLlin&);
    CZlLlin& operator=(const CZlLlin&);
    ~CZlLlin() override;

    int ckType() override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    UINT coKind() override;
    int coIsOrderAble() override;
    int cvIsAnnScalable() override;
    // The terminal size times the factor.
    void cvAnnScale(CZlEntGrp* grp, double scale) override;

    // ---- geometry ----
    int ckGetReg2D(CKDReg2D* reg) override;
    // The points' extent, widened by the terminal mark at point 0 toward point 1.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double a) override;
    tagDVT2D* ckGetMovKnots(int* count) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // Point i to pt and the region recomputed; 0 when it is there already or i is out of range.
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    // With flags and grip k of 2 or more: knot k-1 and every later knot moved together.
    int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) override;

    // ---- drawing and picking ----
    // The polyline and the terminal mark at point 0; 1.
    int ckDraw(CKDC* dc) override;
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* line) override;
    // The points up to the hit segment (part 0x04000000 + segment below 8): count, points
    // and the segment's two points; the point count, or 0.
    int _coGetSelGtSubVt(DWORD part, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* seg);

    // ---- defaults and leader attributes ----
    void ckLoadDef(CZlBase* base, int part) override;
    int ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) override;
    int ckChxCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) override;
    int ckIsSameCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) override;

    // ---- records (db/text/leader_records.cpp) ----
    // Oldest-layout record (db/file/records/v4_text.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // The common header (content flags 28), the point count (u16), the terminal kind, a zero
    // byte, the terminal size and the points.
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when any part is short or not finite (the fields after the header then keep nothing
    // of it).
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_text.cpp): u16 count, the points, terminal kind
    // (u8) and size; the writer stores a kind above 3 as 3.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // SXF: one "LABEL" of every point, without text (db/sxf/sxf_write_lead.cpp).
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    std::vector<tagDVT2D> m_pts; // the points; 0 is the tip
    double m_dTermSize = 0.0;     // terminal mark size (paper)
    BYTE m_byTermKind = 0;        // terminal kind at point 0; 0 none
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
};

// Leader attributes of the kinds that hold only the terminal: get, change and compare.
int zlGetTermAttr(double size, BYTE kind, _CZlPointrerAttr* attr);
int zlChxTermAttr(double& size, BYTE& kind, const _CZlPointrerAttr& attr, const _CZlPointerMap& map);
int zlIsSameTermAttr(double size, BYTE kind, const _CZlPointrerAttr& attr, const _CZlPointerMap& map);
