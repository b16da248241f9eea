#pragma once
// Hatching entity: a region bounded by a closed outline, filled with one of fourteen line
// patterns laid out from a base point; and the fill of older files.

#include "db/core/entity.h"
#include "db/geom/reg2d.h"
#include "db/geom/tv_loop.h"

#include <cstdint>
#include <functional>
#include <vector>

class CDC;
class CRect;
class _CKFillPattern;
class _CZlFillExAttr;
class _CZlFillExMap;
struct _CKdyTbl;
struct tagDVT2DMNK;
struct ZlFillDrawCtx;

// Hatching entity. It owns its outline pieces, chain table and pattern block, so it is not
// copied by construction or assignment: ckDup makes the independent copy.
class CZlFill : public CZlEnt, public _CTvLoop {
public:
    static constexpr int kMaxVal = 5;
    // Scan lines one family draws at most.
    static constexpr int kMaxScanLines = 1000000;

    CZlFill();
    CZlFill(const CZlFill&) = delete;
    CZlFill& operator=(const CZlFill&) = delete;
    ~CZlFill() override;

    int ckType() override;
    // Oldest-layout record (db/file/records/v4_loop.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    // The older form's record (type 25): base point, four values, type word, outline; the
    // values become the pattern table the type keeps.
    int ckReadOld(plat::CFile* file);
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // The record (db/file/records/loop_records.cpp); the reader fails when the outline loop
    // cannot be read.
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_loop.cpp): pass point, four reals h1 to h4, the
    // outline as old composite curve. h1 = h2 reads as one hatch (type 1, h1 and h3), other
    // values as two (type 2, all four); line type 0 becomes 1. The writer writes nothing for an
    // outline of more than 99 pieces or a type other than 1 and 2.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;

    // ---- pattern types ----
    // Bytes of the pattern values of a type: 16 for 1 and 8, 32 for 2, 24 for 3, 10 and 14,
    // 40 for 12 and 13, else 0.
    static int _ckGetPatternSize(int type);
    // Whether fills of the type take a base point (types 1, 2, 3, 8, 12, 13, 14).
    static int s_ckIsPassVtEditable(int type);
    // Kinds whose lines pass through the base point (1, 2, 3, 14).
    static int s_ckIsSolid(int type);
    // 1 when the fills at the indexes of ents all have one pattern type (1 for fewer than two);
    // 0 when an entity is not a fill or cannot tell its type.
    static int s_ckIsSameFillType(CZlEnt* const* ents, int n, const int* idx);
    // The entity as a fill, or null.
    static CZlFill* s_ckAsFill(CZlEnt* e);

    // ---- data ----
    // Sets the type and the pattern block: the first n values (at most five; missing values of
    // the type are zero).
    void ckSetPattern(int type, const double* values, int n);
    int ckGetFillType() const { return m_nType; }
    // The stored pattern values (null when there are none) and their number.
    const double* ckGetPatValues() const { return m_pat.empty() ? nullptr : m_pat.data(); }
    int ckGetPatValueCn() const { return int(m_pat.size()); }
    tagDVT2D& theBaseVt() { return m_vtPass; }
    // Empties the outline, the base point and the pattern block (nothing kept).
    void _coInit();

    // ---- entity operations ----
    // A new fill with the attributes, type, base point, pattern block, outline and chain
    // table, and a deep copy of the property record; null when the outline cannot be copied.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    // The base point, then the outline's feature points.
    int ckGetFeatureVts(tagDVT2D* out) override;
    // The base point alone.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    void ckMove(double dx, double dy) override;
    // The pattern values are not scaled.
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    // The angle values turn with the outline.
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    // Mirrors about y = m; the angle values stay.
    void _ckMirror(double m) override;
    // Analyses the chains on first use and hatches; 1.
    int ckDraw(CKDC* dc) override;
    int cvIsAnnScalable() override;
    void cvAnnScale(CZlEntGrp* grp, double scale) override;
    CZlSubGrp* ckGetSubGrp() override;
    // Parameter execution: the points of one parameter follow its change.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Inside the stored extent and inside the outline: hit at distance t squared.
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // The outline chains and the segment crosses a piece of it.
    int ckSelectCross(const tagDVT2D* line) override;

    // Multiplies the pattern's length values by f.
    void _ckMdfAnnScale(double f);
    // Draws the fill with every stroke and mark also appended to out as sub-lines; 0 for a
    // null curve, or when out filled up (65,535 pieces) and strokes may be missing.
    int ckMakeDrawPtn2ZlSubGrp(CKDC* dc, CZlSubGrp* out);
    // SXF (db/sxf/sxf_write_area.cpp): the boundary's composite curves as for paints; the
    // hatching features of the next curve set (kinds 4 to 13 as 45-degree lines of 2.0, other
    // kinds 0); and the hatching of kinds 1, 2, 3 and 14.
    int ckWriteSXFLoop(CZlEntGrp* grp, tagDVT2D* origin);
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    int _ckWriteSXFHatchUser(CZlEntGrp* grp, tagDVT2D* origin);
    // The same, handing the strokes on whenever out is full: full takes out's pieces and
    // empties it, so no stroke is refused. 0 for a null curve, or when full answered 0 or left
    // out full (the strokes after that are missing).
    int ckMakeDrawPtn2ZlSubGrp(CKDC* dc, CZlSubGrp* out, const std::function<int(CZlSubGrp&)>& full);

    // ---- hatching ----
    // 1 when both base-point coordinates are non-zero and the kind is 8, 12 or 13: dashes are
    // anchored at the base point instead of the outline's extent.
    int ckIsNewDashDraw(int kind) const;
    // Draws every family of the pattern; older selects the crossing computation without
    // chain table. Stops when the abort hook asks to.
    void _ckDrawPattern(CKDC* dc, int older);
    // One family of the pattern into pat (0 when there is none).
    int _ckGetEnumPattern(int& counter, _CKFillPattern& pat, double scale, double printAngle) const;

    // ---- extended attributes ----
    // Type, base point, the type's pattern values and their count; 1.
    virtual int ckGetCZlFillExAttr(_CZlFillExAttr* out) const;
    // The map of this fill's type for a selection of selCn fills: the type, base-point and one
    // byte per value of the type 0 (0x80 from two fills on), the base point 0x40 (0xC0) when
    // the type takes none, the other value bytes 0x40. 0 (map unchanged) when the attributes
    // cannot be read.
    int ckGetCZlFillExMap(_CZlFillExMap* map, int selCn) const;
    // 0 when a checked attribute of map differs from attr (values by 1e-6 or more; the base
    // point only when attr's type takes one; values only when the types agree); else 1.
    int ckIsSameFillExAttr(const _CZlFillExAttr& attr, const _CZlFillExMap& map) const;
    // Applies the checked attributes: a new type with a new pattern block of the given values,
    // the base point when attr's type takes one, the values when the type stays. 1 when
    // anything was set.
    virtual int ckChxFillExAttr(const _CZlFillExAttr& attr, const _CZlFillExMap& map);
    // The record: base point (2 f64), i32 type, i32 n, n f64 pattern values (n from the type).
    virtual int _ckWriteFillExAttr(plat::CFile* f);
    // Reads the record over the base point, type and pattern block. A count outside 0..5 or
    // beyond the bytes left fails (0) with the fill unchanged; a block shorter than the type
    // needs is padded with zeros.
    virtual int _ckReadFillExAttr(plat::CFile* f);

private:
    // The values the type reads, padded with zeros, into out (five); null when the block is
    // empty.
    const double* padValues(double* out) const;
    void drawFamily(ZlFillDrawCtx& ctx, _CKFillPattern& pat, int older);
    int _ckDrawPatternSingle(ZlFillDrawCtx& ctx, int n, _CKdyTbl* table, CZlSubGrp& turned, _CKFillPattern& pat,
                             int older);
    void _ckDrawPatternLine(ZlFillDrawCtx& ctx, int n, const tagDVT2DMNK* xs, CZlSubGrp& turned,
                            _CKFillPattern& pat, int fromEnd);
    void _ckDrawDashedLine(ZlFillDrawCtx& ctx, double x1, double x2, double y, const _CKFillPattern& pat,
                           int newer);
    void _ckDrawRandomLine(ZlFillDrawCtx& ctx, const tagDVT2DMNK& left, const tagDVT2DMNK& right,
                           CZlSubGrp& turned, const _CKFillPattern& pat);
    // Moves the stroke end (x, y) along the line to (ox, oy) onto the outline piece named by
    // the crossing (and its neighbours).
    void s_ckRoundShapeVt(double& x, double& y, double ox, double oy, const tagDVT2DMNK& crossing,
                          CZlSubGrp& turned) const;

    tagDVT2D m_vtPass{0.0, 0.0};        // base point of the pattern
    int32_t m_nType = 0;                // pattern kind 1-14
    std::vector<double> m_pat;          // pattern values (at most five)
    CKDReg2D m_reg;                     // cached extent of the outline
    CZlSubGrp* m_pCollect = nullptr;    // strokes are appended here while set (not owned)
    const std::function<int(CZlSubGrp&)>* m_pCollectFull = nullptr; // takes m_pCollect when full
    bool m_bCollectFailed = false;      // the taker failed: collecting stopped
};

// The fill of older files (type 25): a point, a pattern type, four pattern values and the
// outline. Only its readers fill it; it neither draws nor transforms. Not copied by
// construction or assignment, since it owns its outline: ckDup makes the independent copy.
class CZlFillOld : public CZlEnt {
public:
    CZlFillOld();
    CZlFillOld(const CZlFillOld&) = delete;
    CZlFillOld& operator=(const CZlFillOld&) = delete;
    ~CZlFillOld() override;

    int ckType() override;
    // The entity part, point, type and values, and a copy of every outline piece; null when a
    // piece cannot be copied.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Oldest-layout record (db/file/records/v4_loop.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // The fill's record (db/file/records/loop_records.cpp): its table from the values as the
    // pattern type keeps them; the reader fails when the outline cannot be read.
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // The same old-version body over the older fill's type and four values.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;

    tagDVT2D m_vt{0.0, 0.0};
    int32_t m_nType = 0;
    double m_dVal[4] = {};
    CZlSubGrp m_subGrp;
};

// The pattern of the defaults' entry patIndex drawn into rect of the device context, as the
// dialogs preview it: white ground, a black frame when frame is set, the strokes clipped to
// the rectangle.
void _kDrawRectFillPattern(CDC* dc, CZlBase* db, const CRect& rect, int patIndex, int frame);
