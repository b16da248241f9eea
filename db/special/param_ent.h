#pragma once
// Base of the parametric dimension entities (length 44, radius 45, angle 70) and their region
// table: the polygons that say which points of other entities a parameter influences.

#include "db/core/entity.h"
#include "db/core/items.h"
#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "db/text/str_attr.h"

#include <cstdint>
#include <memory>
#include <vector>

class CKDC;
class CZlSubGrp;
struct _CKParamExe;

// One region: a closed polygon (first point repeated last by the makers) and its kind, 0 for
// an influence region, anything else for an excluded one.
class _CZlParamReg : public TCKItems<tagDVT2D> {
public:
    // A copy of the n points; 0 when n is outside 0..65,535 or memory runs out.
    int _ckSetTbl(int n, const tagDVT2D* pts);
    // A new region with the same points and kind; null when memory runs out.
    std::unique_ptr<_CZlParamReg> ckDup() const;
    // Inside the polygon; a region of 2 points or fewer contains nothing.
    int ckIsVtInside(const tagDVT2D& pt) const;
    void ckMove(double dx, double dy);
    void ckScale(const tagDVT2D& base, double f);
    void ckRotate(const tagDVT2D& base, double sin, double cos);
    // About the horizontal line at y.
    void ckMirror(double y);
    const tagDVT2D* ckPts() const { return m_cn ? m_block.data() : nullptr; }

    int32_t m_iKind = 0;
};

// The regions of a parameter and the cached figure of its entity (owned by the entity: the
// table's own operations never touch it).
class CZlParamRegTbl {
public:
    // The largest number of regions (their count is 16 bits in files).
    static constexpr int kMaxRegs = 0xFFFF;

    CZlParamRegTbl();
    CZlParamRegTbl(const CZlParamRegTbl&) = delete;
    CZlParamRegTbl& operator=(const CZlParamRegTbl&) = delete;
    ~CZlParamRegTbl();

    int ckGetCn() const { return int(m_regs.size()); }
    const _CZlParamReg* ckGetReg(int i) const {
        return (i >= 0 && i < ckGetCn()) ? m_regs[size_t(i)].get() : nullptr;
    }
    // Appends a region with a copy of the n points and the kind; 0 when the table is full or
    // memory runs out.
    int _ckAddTbl(int n, const tagDVT2D* pts, int kind);
    // Makes one region per count, taking the points in turn from pts (kinds 0); the table is
    // emptied first. 0 (table empty) when memory runs out.
    int _ckSetTbl(int regs, const USHORT* counts, const tagDVT2D* pts);
    // dest (emptied first) receives a copy of every region; 1.
    int _ckDup(CZlParamRegTbl& dest) const;
    // Appends the rectangle of the extent as a closed five-point kind-0 polygon.
    int _ckSetTVaneRegTbl(const CKDReg2D& reg);
    // Frees every region.
    void ckEmpty();
    // 0 as soon as the point lies in an excluded region; else 1 when it lies in an influence
    // region.
    int ckIsVtInside(const tagDVT2D& pt) const;
    // Regions a file of the revision holds: every one from revision 8, only kind 0 before.
    int ckGetcnTbl(int revision) const;
    // Sum of the point counts of those regions.
    int ckGetcnVt(int revision) const;
    // The region i goes into a file of the revision.
    bool ckIsWritten(int i, int revision) const;

    void ckMove(double dx, double dy);
    void ckScale(const tagDVT2D& base, double f);
    void ckRotate(const tagDVT2D& base, double sin, double cos);
    void ckMirror(double y);

    // Records: the counts part (u16 count, u16 point counts, a u16 0 after an odd count) and
    // the points part (16 bytes a point, then from revision 8 the region's kind). Readers
    // check every count against the bytes left and take nothing on a short read (0).
    void _ckWriteCns(plat::CFile* file, int revision) const;
    void _ckWriteVts(plat::CFile* file, int revision) const;
    int _ckReadCns(plat::CFile* file, std::vector<USHORT>& counts) const;
    int _ckReadVts(plat::CFile* file, int revision, const std::vector<USHORT>& counts);

    std::vector<std::unique_ptr<_CZlParamReg>> m_regs;
    std::unique_ptr<CZlSubGrp> m_pFig; // cached figure of the owning entity
};

// Base of the parametric entities: label font and variable name, parameter number, kind and
// region table. Subclasses own their points (ckPts).
class CZlParamEnt : public CZlEnt {
public:
    ~CZlParamEnt() override;

    // ---- set-up ----
    // ckLoadDef, the kind (unless 0xFFFF), the next number of the current group and an empty
    // name.
    void ckInitCZlParamEnt(CZlBase* base, USHORT kind);
    void ckLoadDef(CZlBase* base, int part) override;
    void ckLoadDefAttr(CZlBase* base, USHORT mode) override;
    void coInvalidate() override;
    _CZlFont* ckVGet_CZlFont(int which) override;
    const QString* cvGetStr() override;

    // ---- parameter ----
    // Taken from an existing dimension (kind bit 1).
    int coIsDimParam() const { return (m_wKind & 2) ? 1 : 0; }
    int ckIsVtInside(const tagDVT2D& pt) const { return m_regTbl.ckIsVtInside(pt); }
    // "#n " and the name, or the name alone for number 0; 1 when not empty.
    int ckGetParamStr(QString& out) const;
    // The measured value; 0 for the base.
    virtual double ckVGet_MrDist();
    // The direction of the change; 0 when the class gives none.
    virtual int ckGetParamDir(int unused, tagDVT2D* dir);
    // Fills the execution context for the record's change (db/special/param_exe.cpp); mul
    // -1 turns a length change the other way. The context's valid flag says whether the
    // change has an effect. 1.
    virtual int ckGetParamExeInfo(CZlEntGrp* grp, const _CKParamExe& rec, _CKParamExeInfo& info, int mul);
    // The entity's own update once its parameter ran (the label placement follows).
    virtual void _coExePostChx(_CKParamExeInfo& info, CZlEnt* refFig);
    // The label position.
    virtual tagDVT2D* ckVGetTextPosVt() = 0;
    // The label's four corners on the surface; 0 without a label.
    int ckGetTextBoxParam(CKDC* dc, tagDVT2D* box4);
    // Reading direction and offsets of the label for a label between a and b; the middle.
    void _ckCalTextRefOffset(const tagDVT2D& a, const tagDVT2D& b, tagDVT2D* middle);
    int _ckSetTVaneRegTbl(const CKDReg2D& reg) { return m_regTbl._ckSetTVaneRegTbl(reg); }
    // The points of the first region (null without one, n 0).
    const tagDVT2D* _ckGetFilletRegVts(int* n) const;
    // The closed rectangle a, (b.x, a.y), b, (a.x, b.y), a.
    static void _ckSetFilletRegVts(tagDVT2D* out5, const tagDVT2D& a, const tagDVT2D& b);
    // The own points and their number.
    virtual tagDVT2D* ckPts(int* n) = 0;
    // Terminator size on the surface: on kinds 1 and 5 the drawing's default (paper), else 15
    // device units; paper: as a paper length at the plot scale, else a drawing length.
    static double s_ckTermSize(CKDC* dc, double plot, bool paper);

    // ---- geometry (all own points and every region; the entity becomes invalid) ----
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;

    // ---- drawing and picking ----
    // Nothing on surface kinds 2 and 3; else figure, then label.
    int ckDraw(CKDC* dc) override;
    virtual int ckDrawFig(CKDC* dc) = 0;
    int ckDrawStr(CKDC* dc);
    // Label box (part 0) or the nearer piece of the cached figure (piece part + 1).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;

    // ---- records (db/special/param_records.cpp) ----
    // Old-version files carry parameters as a table, not as records: ckReadOldV and
    // ckWriteOldV stay the entity's (nothing read, nothing written).
    // Oldest-layout record (db/file/records/v4_special.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;

    CZlStrAttr m_strAttr;    // label font and variable name
    int32_t m_nParam = 0;    // 1-based number among the group's parameters; 0 none
    USHORT m_wKind = 0;      // parameter kind
    CZlParamRegTbl m_regTbl; // influence regions and the cached figure

protected:
    CZlParamEnt();
    // Copies everything but the cached figure, the property record and the point table into a
    // new entity of the same class.
    void _ckDupParam(CZlParamEnt* copy);
    // The label's font as drawn on the surface (size rule of the surface kind); the size
    // switch of the text routines into worldSizes.
    _CZlFont _ckLabelFont(CKDC* dc, int* worldSizes) const;
    // Extent of points first..last widened by the label box on the current surface.
    void _ckRegOfPts(CKDReg2D* reg, int first, int last);
    // copy (null when memory ran out) takes everything of this entity; copy, or null.
    CKObjZil* _ckDupInto(CZlParamEnt* copy);
    // The label's offsets from its reading direction: (cos, -sin), or (0, -|sin|) when it
    // reads upwards.
    void _ckSetLabelOffsets();
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
};
