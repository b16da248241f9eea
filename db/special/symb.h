#pragma once
// Symbol entity (type code 27) and the symbol data shared with blocks and file references.

#include "db/core/entity.h"
#include "db/geom/tv_loop.h"

#include <QString>

#include <vector>

class CKDC;
class CZlBlock;

// Symbol data: insertion point, angle (radians), scale and name.
class _CTvSymb {
public:
    _CTvSymb() = default;
    _CTvSymb(const _CTvSymb&) = default;
    _CTvSymb& operator=(const _CTvSymb&) = default;

    void _ckCopy_CTvSymb(_CTvSymb& target) const { target = *this; }
    // Mode byte of a mode index: 2 gives 5, 0 gives 3, any other index 1.
    static BYTE s_ckIndexToSymbMode(int index);
    // Mode index of a mode byte: 3 gives 0, 5 gives 2, any other byte 1.
    static int s_ckSymbModeToIndex(BYTE mode);

    tagDVT2D m_vtIns{0.0, 0.0}; // insertion point
    double m_dAngle = 0.0;      // placement angle
    double m_dScale = 1.0;      // placement scale
    QString m_strName;          // the label text
};

// Symbol part: the symbol data and the outline (also the first part of a block).
class _CZlSymb : public _CTvSymb {
public:
    // Symbol data and outline into target (the outline with pieces of its own); 0 when an
    // outline piece cannot be copied (target's outline is then empty).
    int _ckCopy_CZlSymb(_CZlSymb& target) const;
    // Insertion point and outline together. A rotation adds its angle (a negative sum is
    // brought into [0, 2 pi)); a mirror about a horizontal line turns the angle by pi.
    void _ckMoveSymb(double dx, double dy);
    void _ckScaleSymb(const tagDVT2D* base, double f);
    void _ckRotateSymb(const tagDVT2D* base, double sin, double cos);
    void _ckMirrorSymb(double y);
    // The insertion point as the one point of the point queries: copied to out (when
    // given), or in place; count 1.
    int _ckGetInsVt(tagDVT2D* out, int* count) const;
    tagDVT2D* _ckGetInsVtPtr(int* count);

    _CTvBorder m_border;
};

// Label rules of symbols, blocks and file references.
namespace zllabel {
// The property display switch of the drawing (0 without one).
int propSwitch(CZlBase* base);
// The label extent at pt for the drawing of the measuring surface (current, else registered);
// 0 when the text is empty or there is no surface with a drawing.
int labelReg(const QString& name, const CZlProp* props, const tagDVT2D& pt, CKDReg2D* out);
// Draws the label at pt in the label font with the current pen.
void drawLabel(CKDC* dc, const tagDVT2D& pt, const QString& label);
// The label on the pick surface (db/special/block_select.cpp): the label mark (insertion
// point and the two points after it) and the corners of the name laid out where the label
// text goes (hasBox 0 when the name cannot be measured). 0, nothing set, without a pick
// surface, without a name or while the surface's drawing hides symbols.
int pickLabel(const QString& name, const tagDVT2D& pt, tagDVT2D* mark3, tagDVT2D* box4, int* hasBox);
} // namespace zllabel

// A symbol entity: insertion point, angle, scale, name and outline of the figures that
// follow it in its group (they carry its symbol byte).
class CZlSymb : public CZlEnt, public _CZlSymb {
public:
    // ---- as a block (db/file/records/older_symb_block.cpp) ----
    // A new block under parent from this symbol at index of src and the members that follow
    // it (the entities with the member mark; memberCn in: how many when above 0, out: how many
    // were copied), deselected and without mark; marked as made from a symbol with the mode
    // bits of its mode and the dimension mode set (CZlBlock::coSetBlkDimMode). Null when this
    // is not the entity at index or a copy fails.
    CZlBlock* ckDup2Block(CZlEntGrp* parent, CZlEntGrp* src, int index, int* memberCn, int dimMode);
    // The two halves: the symbol's part (attributes, properties, parameters, symbol data,
    // outline, kind and mode bits) and the members (count of them after index of ents).
    // _ckCopy2Block: both, counting the members when count is 0; 1 + the members, 0 on failure.
    int _ckCopy2Block(CZlBlock* blk, CZlEntGrp* src, int index, int count);
    int _ckCopy2BlockH(CZlBlock* blk);
    static int s_ckCopy2BlockM(CZlBlock* blk, int index, int count, const std::vector<CZlEnt*>& ents);
    CZlSymb();
    CZlSymb(const CZlSymb& o) = delete;
    CZlSymb& operator=(const CZlSymb&) = delete;
    ~CZlSymb() override;

    // 27.
    int ckType() override;
    // Oldest-layout record (db/file/records/v4_special.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // The record (db/special/symb_records.cpp): content flags 60 without outline, 124 with
    // one (0x80 more with the chain table); the reader fails on a failed name or outline.
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_special.cpp): name (coded string), insertion point,
    // angle, scale, outline as old composite curve. No old-version writer.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // A copy with its own outline pieces and properties, no parameter-point table; null when
    // an outline piece cannot be copied.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Recomputes the outline's extent; out (when given) as ckGetReg2D; marks the cache valid.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // The insertion point, grown by the outline when selected and by the label; 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    // The insertion point; 1.
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    // Outline and name label (only while shown and not printing); 1.
    int ckDraw(CKDC* dc) override;
    // 4.
    UINT coKind() override;
    // The name.
    const QString* cvGetStr() override;
    // The outline.
    CZlSubGrp* ckGetSubGrp() override;
    // Parameter execution: the points of one parameter follow its change.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    // SXF output (db/sxf/sxf_write_fig.cpp): the placement of the figure of the symbol and its
    // members at its insertion point; 0 without members.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // The symbol defaults: cleared flags, colours, line type and pens; the defaults'
    // construction-line colour code and the current layer.
    void ckLoadDefAttr(CZlBase* base, USHORT mode) override;
    void ckLoadDef(CZlBase* base, int part) override;
    // The insertion point; count 1.
    tagDVT2D* ckGetKnotVt(int* count) override;
    // Moves the insertion point (not the outline); 0 when it does not move.
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Hit test: on a pick surface the label mark (part 1) and the name's box (part 2), else
    // the insertion point (part 1).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // The label mark or the name's box on a pick surface, else the outline when it chains.
    int ckSelectCross(const tagDVT2D* seg) override;

    // The label text with the property switch; its length.
    int _ckGetLabelStr(QString& out, int withProps) const;
    // The label extent; 0 without a label.
    int _ckGetReg2DLable(CKDReg2D* out) const;
};
