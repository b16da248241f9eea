#pragma once
// The entity: a database object with attributes, identifier, properties and parameter points.

#include "db/core/ent_attr.h"
#include "db/core/obj_zil.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

class CKIntAr;
class QString;
class CZlBase;
class CZilDocBase;
class CZlPppTbl;
class CZlProp;
class CZlPtrk;
class CZlPtrkGrp;
class CZlSubEnt;
class CZlSubGrp;
class _CKParamExeInfo;
class _CZlFont;
class _CZlPointerMap;
class _CZlPointrerAttr;
struct _CZlPpp;
struct _CkENT;

// An entity of a drawing. Operations 66-125 follow those of CKObjZil. Copies are real
// copies: the property record and the parameter-point table are duplicated, never shared.
class CZlEnt : public CKObjZil, public _CZlEntAttr {
public:
    // Bits of the optional-parts byte.
    enum : BYTE { OPT_PROP = 0x01, OPT_PPP = 0x02 };

    // Entities live in the entity pool (db/core/ent_create_pool.h).
    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* p, std::size_t bytes) noexcept;
    static void operator delete(void* p, const std::nothrow_t&) noexcept;

    CZlEnt();
    CZlEnt(const CZlEnt& o);
    CZlEnt& operator=(const CZlEnt& o);
    ~CZlEnt() override;

    // What ckCreate gave: an entity, or why none.
    enum class Made { Entity, UnknownType, NoMemory };
    // A new, empty entity of the class for the type code (the group for the classes that
    // own or reach one); null for any other code and when memory runs out, which made (when
    // given) tells apart. The caller owns it (ckDel destroys it).
    static CZlEnt* ckCreate(int type, CZlEntGrp* grp, Made* made = nullptr);
    // The same for the readers of files: null only for a code without a class; when memory
    // runs out it raises plat::CMemoryException, which fails the whole read.
    static CZlEnt* ckCreateForRead(int type, CZlEntGrp* grp);
    // Test hook: after the given number of further creations the factory answers NoMemory
    // until it is called again (negative: never).
    static void s_ckFailCreateAfter(int creations);

    // Entity record I/O (symbol byte, attributes, optional parts).
    using CKObjZil::ckRead;
    using CKObjZil::ckReadOldV;
    using CKObjZil::ckReadZil;
    using CKObjZil::ckWrite;
    using CKObjZil::ckWriteZil;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // Older-version record: accepted (1).
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // The common header of the entity records (db/file/records/ent_records.cpp): symbol
    // byte, attributes, content-flag byte, then the property record (bit 0) and the
    // parameter-point table (bit 1) when the entity owns them. The class value of the
    // content-flag byte (bits 2-7) is the one m_byOpt holds; _ckWriteZilHead sets it first.
    void _ckWriteZilHead(plat::CFile* file, int version, BYTE classValue);
    // The record of the undo scratch file: the type code (one byte), then ckWriteZil.
    void ckSaveZil(plat::CFile* file, int version);
    // The class's old-version body written as a symbol member: the flag word reduced to bit 0
    // and the symbol mark 0 during the write, both put back after it (db/file/records/oldv_prim.cpp).
    void ckWriteSymbOldV(plat::CFile* file, CZlEntGrp* grp);
    // Reads one type byte and the revision-20 record of that class for the group; null when
    // the code has no class, memory runs out or the record fails (the half-read entity is
    // deleted).
    static CZlEnt* s_ckLoadZil(plat::CFile* file, CZilDocBase* doc, CZlEntGrp* grp);
    // The knot points of ckGetKnotVt when there are exactly two, else null.
    tagDVT2D* ckGetTermVt() override;
    // Grip points: the extent's centre (m 2, n 0), then each movable knot (m 1, n 1, 2, ...).
    int czGetCtrlVt(CKVt2DMNAr& out) override;
    // Grip 0 moves the centre of the extent to pt; grip k moves knot k - 1. 0 for other grips.
    int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) override;
    // Draws the entity with its attributes.
    int czDraw(CKDC& dc) override;

    // 66: 1 for construction lines, else whether the display filter of the current
    // database shows colour 1 and pen 1 (1 without a current database).
    virtual int coIsSelPossible();
    // 67: kind of entity; 4.
    virtual UINT coKind();
    // 68: 1 when the entity may be reordered; 1.
    virtual int coIsOrderAble();
    // 69: the extent, into clineReg for a construction line (2), else into reg (1); 0 on failure.
    virtual UINT coGetEntReg2D(CKDReg2D* reg, CKDReg2D* clineReg, CZlEntGrp* grp);
    // 70: 1 when annotation scaling applies; 0.
    virtual int cvIsAnnScalable();
    // 71: annotation scaling; nothing.
    virtual void cvAnnScale(CZlEntGrp* grp, double scale);
    // 72: draws for a transform preview.
    virtual void cvDrawTrans(CKDC& dc);
    // 73: ckDup, then the copy gets a deep copy of the parameter-point table (or none).
    virtual CZlEnt* ckDupZlEnt(CZlEntGrp* grp);
    // 74: colour 1 into out (when given); 1.
    virtual int coGetColors(MCOLOR* out);
    // 75: font record which (0 first, 1 second); null.
    virtual _CZlFont* ckVGet_CZlFont(int which);
    // 76: the entity's name (symbols, blocks, references); null.
    virtual const QString* cvGetStr();
    // 77: clip box of a text; 0.
    virtual int ckVGetClipTextBox(CKDC* dc, tagDVT2D* out);
    // 78: recalculates the extent.
    virtual void ckUpdateEnt(CKDReg2D* reg, CZlEntGrp* grp);
    // 79: kind-specific clone test; 0.
    virtual int ckIsCloneZlEnt(CZlEnt* other, UINT which);
    // 80: 1 for dimensions; 0.
    virtual int ckIsDimEnt();
    // 81: the piece a segment cuts; null.
    virtual CZlSubEnt* ckGetSubEnt(_CZlSegk& seg);
    // 82: an auxiliary piece towards a point; null.
    virtual CZlSubEnt* coGetAuxSubEnt(const tagDVT2D* pt);
    // 83: the entity a segment cuts; null.
    virtual CZlEnt* ckGetSegEnt(_CZlSegk& seg, BYTE withAttr);
    // 84: the composite curve of the entity; null.
    virtual CZlSubGrp* ckGetSubGrp();
    // 85: the drawing's defaults for a new entity.
    virtual void ckLoadDefAttr(CZlBase* base, USHORT mode);
    // 86: writes the attributes back into the drawing's defaults.
    virtual void ckSaveDefAttr(CZlBase* base);
    // 87: defaults of a part (-1 or 0: the attributes).
    virtual void ckLoadDef(CZlBase* base, int part);
    // 88: saves the defaults of a part (-1 or 0: the attributes).
    virtual void ckSaveDef(CZlBase* base, int part);
    // 89: replaces the flag word.
    virtual void ckSetAttr(USHORT flags);
    // 90: the flag word.
    virtual UINT ckGetAttr();
    // 91: sets the identifier.
    virtual void ckSetID(UINT id);
    // 92: the identifier.
    virtual UINT ckGetID();
    // 93: crossing with a selection line; 0.
    virtual int ckSelectCross(const tagDVT2D* line);
    // 94: flag bit 1.
    virtual int ckIsSelected();
    // 95: flag bit 0.
    virtual int ckIsCLine();
    // 96: 1 for clip texts; 0.
    virtual int ckIsClipText();
    // 97: 0 when already selected, else _ckSelOn and 1.
    virtual int ckSelOn();
    // 98: 0 when not selected, else _ckSelOff and 1.
    virtual int ckSelOff();
    // 99: sets the selection flag unless the selection is masked.
    virtual void _ckSelOn();
    // 100: clears the selection flag.
    virtual void _ckSelOff();
    // 101: knot points; null.
    virtual tagDVT2D* ckGetKnotVt(int* count);
    // 102: movable knots; null.
    virtual tagDVT2D* ckGetMovKnots(int* count);
    // 103: a points array of the entity; null.
    virtual tagDVT2D* _ckGetAnyVt(BYTE* closed);
    // 104: path tracks of the entity cut at n points; 0.
    virtual int ckCalGetSegPtrkAr(CZlPtrkGrp& out, _CkENT& ent, int n, tagDVT2D* pts);
    // The pieces left when the part between the projections of first and second is erased
    // (lines, circles, arcs, ovals, elliptic arcs), written to out[2] (owned by the caller):
    // 0, 1 or 2; eraseAll 1 when the entity is to be replaced or removed
    // (db/edit/ops/offset_trim.cpp).
    int cxGetTrimEnts(const tagDVT2D* first, const tagDVT2D* second, int& eraseAll, CZlEnt** out);
    // 105: moves knot i; 0.
    virtual int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp);
    // 106: prints the entity.
    virtual int ckPrint(CKDC* dc);
    // 107: pen set-up for printing.
    virtual int ckPrintAttr(CKDC* dc, CZlBase* base, int variant);
    // 108: pen set-up for printing in fixed colours.
    virtual int _ckPrintAttrFixColor(CKDC* dc, CZlBase* base, int variant);
    // 109: pen set-up for drawing.
    virtual int ckDrawAttr(CKDC* dc, CZlBase* base, int variant);
    // 110: pen set-up for drawing a selected entity.
    virtual int ckDrawSelAttr(CKDC* dc, CZlBase* base, int variant, int mode);
    // 111: print, selection or plain pen set-up; 0 when the entity is not to be drawn.
    virtual int ckDrawAttrA(CKDC* dc, CZlBase* base, int variant);
    // 112: extra drawing points; 1.
    virtual int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode);
    // 113: draws the exception points.
    virtual int ckDrawExPnts(CKDC* dc, BYTE show);
    // 114: the points of parameter n from the entity's table; 0 without a table.
    virtual int ckGetParamPnts(int n, CZlPppTbl& out);
    // 115: marks the named parameter points.
    virtual int ckDrawParamPnts(CKDC* dc, int n, _CZlPpp* items);
    // 116: extent of the named parameter points; 0 for n = 0.
    virtual int ckGetParamPntsReg2D(int n, _CZlPpp* items, CKDReg2D* reg);
    // 117: writes the points a pick of the kind (4 radius, 5 fillet, 8-14 angle) by the polygon
    // of n points (2: a rectangle) takes into out from index first on, its pieces' after its
    // own; returns how many (db/select/param_pick.cpp).
    virtual int ckSelParamPnts(USHORT kind, int n, tagDVT2D* pick, int first, CZlPppTbl& out);
    // 118: the points the entity holds for the parametric entities ents[idx[k]], as points of
    // piece track of an outline traced along trk, written into out from index n on (lines,
    // circles, arcs, ovals, elliptic arcs and holes; others none); how many.
    virtual int ckSelSegEntParamPnts(CZlPtrk& trk, CZlEnt** ents, CKIntAr& idx, int n, USHORT track, CZlPppTbl& out);
    // 119: moves the named feature points for a parameter change.
    virtual int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items);
    // 120: 1 for tolerancing entities; 0.
    virtual int ckIsGtEnt();
    // 121: 1 when the entity can become arcs; 0.
    virtual int ckIsToArcAble();
    // 122: 1 for shape-clipping entities; 0.
    virtual int ckIsShapeClip();
    // 123: the shape-clip area; 0.
    virtual int ckGetShapeClipArea(CKDC* dc, tagDVT2D* out, int n);
    // 124: crossing with a shape; 0.
    virtual int ckGetShapeCrossVt(double y, tagDVT2D* p1, tagDVT2D* p2, tagDVT2D* p3);
    // 125: draws the entity with extra switches.
    virtual void ckDrawEntEx(CKDC* dc, CZlBase* base, DWORD flags);

    // Leader attributes (db/text/ptr_attr.h) of the kinds that hold them, one form per class:
    // get copies the fields the entity holds into attr, change copies the checked applicable
    // fields of attr, compare is 1 when every checked applicable field equals attr's. An
    // entity without leader attributes: get 0 (attr untouched), change 0, compare 1.
    virtual int ckGetCZlPointrerAttr(_CZlPointrerAttr* /*attr*/) { return 0; }
    virtual int ckChxCZlPointrerAttr(const _CZlPointrerAttr& /*attr*/, const _CZlPointerMap& /*map*/) { return 0; }
    virtual int ckIsSameCZlPointrerAttr(const _CZlPointrerAttr& /*attr*/, const _CZlPointerMap& /*map*/) {
        return 1;
    }

    // --- drawing helpers (see zldraw in db/draw/draw_attr.h and draw_db.h) ---
    // Draws the entity once in a highlight mode (1 selected, 2 unselected, 3 highlight
    // colour); flags and the bound-clip switch are restored. The drawing result.
    int ckDrawAs(CKDC* dc, int mode);
    // Selects the pen of a sub-part drawn in its own pen number, colour and line type; 1.
    int ckSetPenColorLType(CKDC* dc, CZlBase* base, int pen, const MCOLOR& colour, int ltype);
    // The outline of the entity's region (for the surface's group) in the current pen.
    void ckDrawReg(CKDC* dc);
    // X marks on all feature points.
    void _ckDrawPaFeatureVts(CKDC* dc);
    // Operation-style drawing with the pen and raster operation that keeps the entity's fonts.
    int ckDrawOpZlEntWithFont(CKDC* dc, int rop, CPen* pen);

    using _CZlEntAttr::ckIsClone;
    // Same type code, same identifier and ckIsCloneZlEnt agrees.
    bool ckIsClone(CZlEnt* other, UINT which);
    // True when the two entities may share one attribute edit.
    bool _ckIsAttrMergeAble(CZlEnt* other);
    // Gives the copy a deep copy of the property record (bit 0 of which) and of the
    // parameter-point table (bit 1); a part not given is removed from the copy.
    void _ckDupPropParam(CZlEnt* copy, BYTE which);
    // Copies the attributes, the symbol byte (0 with bit 2 of which) and the optional-parts
    // byte into dest, then the property record (bit 0) and parameter points (bit 1) deep.
    void _ckDup_CZlEnt(CZlEnt* dest, BYTE which);
    // Number of property items.
    int ckGetPropCn() const;
    // Frees the property record: the entity has none afterwards.
    void ckEmptyProp();
    // Appends the table's items to the entity's table (a copy when the entity has none).
    void ckIncParamPnts(const CZlPppTbl& tbl);
    // -1 removes the whole table; otherwise the items of parameter id (the table is dropped
    // when it becomes empty).
    void ckRemoveParamPnts(int id);
    // Frees the parameter-point table.
    void _ckRemoveParamPnts();
    // Reports and clears the symbol-member byte and the construction-line flag for writing.
    void _ckWriteSymbPre(BYTE& symb, USHORT& flags);
    // Puts both back.
    void _ckWriteSymbPost(BYTE symb, USHORT flags);
    // Toggles the pop-in flag; 1 when it is now set.
    int _ckPopinReverse();
    // The symbol-member byte is non-zero.
    int ckIsSymbolized() const { return m_bySymb ? 1 : 0; }

    // Destroys every non-null entity of the array (ckDel) and clears its slot; the size stays.
    static void s_ckEmptyPtrAr(std::vector<CZlEnt*>& ar);
    // False for points, symbols and parametric dimensions (2, 27, 44, 45, 70).
    static bool s_ckIsPrintAbleEnt(int type);
    // True for line, circle, arc, oval and elliptic arc (1, 3, 4, 5, 6).
    static bool s_ckIsTangentable(int type);

    BYTE m_bySymb = 0;                    // non-zero while the entity belongs to a symbol
    BYTE m_byOpt = 0;                     // content-flag byte of the file record (bits 0-1: parts that follow)
    std::unique_ptr<CZlProp> m_pProp;     // property record, null when none
    std::unique_ptr<CZlPppTbl> m_pPppTbl; // parameter-point table, null when none
};
