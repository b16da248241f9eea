#pragma once
// Block entity (type code 99): a set of entities owned as one unit in a member group.

#include "db/core/entity.h"
#include "db/special/symb.h"

#include <memory>

class CKDC;
class CZlEntGrp;
class CZlRefEnt;

// While a block (or a file reference) hands work to its member group: the group's drawing is
// remembered and, with a surface, the surface's current group is the member group and its
// print-splitting switch (selected entities only) is off. Everything is put back at the end.
class CZlBlkMemberCtx {
public:
    CZlBlkMemberCtx(CZlEntGrp* grp, CKDC* dc);
    CZlBlkMemberCtx(const CZlBlkMemberCtx&) = delete;
    CZlBlkMemberCtx& operator=(const CZlBlkMemberCtx&) = delete;
    ~CZlBlkMemberCtx();

private:
    CZlEntGrp* m_grp;
    CKDC* m_dc;
    CZlBase* m_base = nullptr;
    CZlEntGrp* m_dcGrp = nullptr;
    int m_selOnly = 0;
};

// Block data: symbol data and outline (the symbol part), mode word, reserved word, own
// geometric scale (Z scale) and the owned member group.
class _CTvBlock : public _CZlSymb {
public:
    // Bits of the mode word.
    enum : DWORD {
        BLK_FROM = 0x0000000F,   // origin kind
        BLK_ZSCALE = 0x00000400, // the stored record holds the Z scale
        BLK_NOREF = 0x00000800,  // no reference file
        BLK_SYMB = 0x00001000,   // stands for a symbol
        BLK_UP = 0x00002000,     // mode up
        BLK_DOWN = 0x00004000,   // mode down: members drawn as pop-in entities
        BLK_NEW = 0x00008000,    // set by the constructor
        // Dimension fix: scaling the block scales the block scale too. Being bit 0 of the
        // word's third byte it is also the own-scale switch: the members measure with the
        // block scale (CZlEntGrp::coGetScaleR).
        BLK_DIMFIX = 0x00010000,
        BLK_DETAIL = 0x00100000  // detail block
    };

    _CTvBlock();
    _CTvBlock(const _CTvBlock&) = delete;
    _CTvBlock& operator=(const _CTvBlock&) = delete;
    ~_CTvBlock();

    CZlEntGrp* thisGrp() const { return m_pGrp.get(); }
    // The member group's parent group (null without member group).
    CZlEntGrp* thisGrpPa() const;
    // The member group's drawing (null without one).
    CZlBase* thisDbBase() const;
    int coGetEntCn() const;
    int coGetBlockCn() const;
    // Symbol data, outline, mode, reserved word and Z scale into target, and the members
    // into target's member group when both have one. 0 when an outline piece or a member
    // cannot be copied.
    int _ckCopy_CTvBlock(_CTvBlock& target) const;

    // Origin kind: 0 made as a block, 1 from a symbol, 2 from a symbol-file reference,
    // 3 from a picture-file reference.
    void coSetBlkFrom(int kind) { m_dwMode = (m_dwMode & ~BLK_FROM) | (DWORD(kind) & BLK_FROM); }
    int coGetBlkFrom() const { return int(m_dwMode & BLK_FROM); }
    // The origin kind of an entity type code (27 → 1, 28 → 2, 29 → 3, else 0).
    static int IndexFromOf(int type);
    void coSetNoRefFile(int on) { setBit(BLK_NOREF, on); }
    int coIsNoRefFile() const { return (m_dwMode & BLK_NOREF) ? 1 : 0; }
    void coSetBlkSymb(int on) { setBit(BLK_SYMB, on); }
    int coIsBlkSymb() const { return (m_dwMode & BLK_SYMB) ? 1 : 0; }
    int coIsBlockUp() const { return (m_dwMode & BLK_UP) ? 1 : 0; }
    int coIsBlockDown() const { return (m_dwMode & BLK_DOWN) ? 1 : 0; }
    // Mode bits 13-14 as they stand (0, 0x2000, 0x4000 or both).
    DWORD coGetBlkMode() const { return m_dwMode & (BLK_UP | BLK_DOWN); }
    void coSetBlkMode(DWORD mode) {
        m_dwMode = (m_dwMode & ~(BLK_UP | BLK_DOWN)) | (mode & (BLK_UP | BLK_DOWN));
    }
    // Mode index: 0 up, 1 neither, 2 down.
    void coSetBlkModeI(int index);
    int coGetBlkModeI() const;
    void coSetBlkDimFix(int on) { setBit(BLK_DIMFIX, on); }
    int coIsBlkDimFix() const { return (m_dwMode & BLK_DIMFIX) ? 1 : 0; }
    // 1 sets the detail bit and the dimension fix; 0 clears the detail bit only.
    void coSetBlkDetail(int on);
    int coIsBlkDetail() const { return (m_dwMode & BLK_DETAIL) ? 1 : 0; }
    // 2 detail block; 1 made from a symbol; else 0.
    int coGetBlkType() const;
    // 0 plain: clears the detail bit; 2 detail: sets detail and dimension fix and copies the Z
    // scale into the block scale; any other value changes nothing.
    void coChxBlkType(int type);
    // 1 clears the dimension fix, 2 sets it, 0 sets it for blocks from picture references.
    void coSetBlkDimMode(int mode);

    DWORD m_dwMode = BLK_NEW; // mode word
    int32_t m_iReserved = -1; // kept and stored, no other use
    double m_dZScale = 1.0;   // geometric magnification the block has undergone

protected:
    void setBit(DWORD bit, int on) { m_dwMode = on ? (m_dwMode | bit) : (m_dwMode & ~bit); }

    std::unique_ptr<CZlEntGrp, CKObjZilDel> m_pGrp; // the members
};

// A block: draws, transforms and hit-tests its members through its member group.
class CZlBlock : public CZlEnt, public _CTvBlock {
public:
    // The member group gets the group's drawing (none without group), the group as parent
    // and this block as owner.
    explicit CZlBlock(CZlEntGrp* grp);
    CZlBlock(const CZlBlock&) = delete;
    CZlBlock& operator=(const CZlBlock&) = delete;
    ~CZlBlock() override;

    // The entity as a block; null for anything else.
    static CZlBlock* s_ckAsBlock(CZlEnt* ent);

    // 99.
    int ckType() override;
    // Clears the validity word and invalidates the member group.
    void coInvalidate() override;
    // A new block in grp (the source's parent group when null) with the attributes, symbol
    // byte, record flags, properties and a deep copy of the members; no parameter points.
    // Null when an outline piece or a member (at any depth) cannot be copied.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) override;
    // The insertion point as grip 0 (kind 2); the new count.
    int czGetCtrlVt(CKVt2DMNAr& out) override;
    // Grip 0 moves the block to pt; others as for any entity.
    int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    int ckDraw(CKDC* dc) override;
    // The preview drawing: every member that is not a construction line.
    void cvDrawTrans(CKDC& dc) override;
    // Nothing: a nested block keeps its own block scale.
    void ckOnChxBlkScale(double scale) override;
    // 8.
    UINT coKind() override;
    UINT coGetEntReg2D(CKDReg2D* reg, CKDReg2D* clineReg, CZlEntGrp* grp) override;
    int cvIsAnnScalable() override;
    void cvAnnScale(CZlEntGrp* grp, double scale) override;
    const QString* cvGetStr() override;
    CZlSubGrp* ckGetSubGrp() override;
    // The attribute record's own default loading with mask 0xFFFF.
    void ckLoadDefAttr(CZlBase* base, USHORT mode) override;
    void ckLoadDef(CZlBase* base, int part) override;
    tagDVT2D* ckGetKnotVt(int* count) override;
    // Moves the block so that its insertion point becomes pt; 0 when it does not move.
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    int ckPrint(CKDC* dc) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // SXF: the composite curves and raster figures of the members (db/sxf/sxf_write_area.cpp).
    int ckWriteSXF_Img_FillEntity(CZlEntGrp* grp, tagDVT2D* origin);
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    // Own marks, else the members (db/special/block_select.cpp). With block selection mode
    // on the members are tested with the selection filter off.
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* seg) override;
    // Own marks: label mark (part 1) and name box (part 2) on a pick surface, else the
    // insertion point (part 1); anywhere in the box or label widened by the tolerance gives
    // part 0 at the squared tolerance unless block selection mode is on.
    int _ckSelect(const tagDVT2D* pt, int* part, double* dist);
    // The outline (when it chains) or the box, then the label mark and name box.
    int _ckSelectCross(const tagDVT2D* seg);
    // The members' tests; 0 without members.
    int _ckSelectM(const tagDVT2D* pt, int* part, double* dist);
    int _ckSelectCrossM(const tagDVT2D* seg);

    // Extent with its flags (bit 0 plain, bit 1 construction lines), recomputed / cached.
    UINT _coCalReg2D(CKDReg2D* reg, CKDReg2D* clineReg, CZlEntGrp* grp);
    UINT _coGetReg2D(CKDReg2D* reg, CKDReg2D* clineReg);
    // The box extent: 1 when it has width and height, else the empty box and 0.
    int coGetBoxReg2D(CKDReg2D* out, CKDC* dc);
    // The square shown for a block without extent, centred on the insertion point.
    void coGetBoxReg2DEmpty(CKDReg2D* out, CKDC* dc) const;
    // Fills the background under the block (outline inside, else the box).
    void coDrawBkg(CKDC* dc);
    // Whether a member (at any depth) is blanked.
    int coHasBlankEnt() const;
    // Gives every member, at every depth, the block's layer.
    void coPackLayer();
    // The scale of the reference picture the block lies in (through enclosing blocks); 0 when
    // it lies in none.
    int coIsGrpPaRpict(double* scale) const;
    // The Z scale converted by the drawing's environment (the Z scale itself without one).
    double coGetScaleD() const;
    // Installs grp as the member group; the previous one goes to the caller.
    CZlEntGrp* ckReplaceGrp(CZlEntGrp* grp);
    // Sets the block scale and tells the members; 0 when it is already that.
    int ckChxBlkScale(double scale);
    // Scales the block about its insertion point to the Z scale; 0 when it is already that or
    // the factor cannot be formed.
    int ckChxBlkZScale(double zscale);
    // Z scale and block scale together.
    int ckChxBlkZPScale(double zscale, double scale);
    // Follows a paper-scale change by the factor; 0 for factor 1.
    int coOnEnvPScaleChx(double factor);
    // Extent of the members when printed rotated about centre.
    void ckGetReg2D_Print(const tagDVT2D* centre, double sin, double cos, CKDReg2D* out);
    int _ckGetLabelStr(QString& out, int withProps) const;
    int _ckGetReg2DLable(CKDReg2D* out) const;

    using CZlEnt::ckRead;
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWrite;
    using CZlEnt::ckWriteOldV;
    using CZlEnt::ckWriteZil;
    // The older layouts hold no blocks: nothing is written, readers read nothing and give 1.
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // The block record of the current layouts (written with the native files).
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;

    // --- the older edition (db/file/native/block2ref_block.cpp) ---
    // Writes the block as a picture file of the blocks folder of the save and, into file, the
    // record of a picture reference to it (ckWriteAsZorpRpict). Raises CFileException when no
    // folder was prepared for this save or the picture file cannot be written.
    void ckWriteAsZorp(plat::CFile* file, int version);
    void ckWriteAsZorpRpict(plat::CFile* file, int version);
    // 29: the type code under which the group writers write such a block.
    static int coGetAsZorpType() { return 29; }
    // A picture reference made from the block (under its parent group, not added) with the
    // block's members and the parts of a block file copied into db; null when they cannot be
    // copied.
    CZlRefEnt* ckDup2Rpict(CZlBase* db);
    // The reference fields from the block: attributes, symbol byte, properties, insertion
    // point, the box corners as frame, angle, scale and the name as path.
    void _ckCopy2Rpict(CZlRefEnt* ref);
    // Writes the block as a symbol record (unless symbMember) and its members marked as
    // symbol members, each framed for the target revision (u8 type, u32 length, record;
    // from revision 4 only: raises CFileException below).
    void ckWriteAsSymb(plat::CFile* file, int version, int symbMember);
    // A new symbol header made from the block (the caller owns it).
    CZlSymb* _coCreateSymbH();
    // Whether the block and every block nested in it can become a symbol again; one block.
    int coIsReSymbAble();
    int _coIsReSymbAble();
    // Members of the block with those of nested blocks.
    int coGetMemberCnEx();

    CKDReg2D m_regBox; // cached extent
    // SXF output (db/sxf/sxf_write_fig.cpp): the placement of the block's figure at position
    // index of grp, and the members of its figure relative to origin; 1 or 0.
    using CZlEnt::ckWriteSXF;
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin, int index);
    int ckWriteSXF_BlockEntity(CZlEntGrp* grp, tagDVT2D* origin);

private:
    // The group that holds the block: grp when given, else the member group's parent.
    CZlEntGrp* parentOr(CZlEntGrp* grp) const { return grp ? grp : thisGrpPa(); }
    // The parent is the root or the edited group.
    bool isTopLevel(CZlEntGrp* parent) const;
    // The cached extent (the empty box without one), with the insertion point and the label
    // when the parent is the root or the edited group.
    CKDReg2D cachedBox(CZlEntGrp* parent) const;
    // Scales the block about its insertion point; 0 for a factor that is 0 or not finite.
    int scaleAboutIns(double f);
};

// Whether the entity is a block made from a symbol (origin kind 1).
bool _ohIsFromSymb(CZlEnt* ent);
