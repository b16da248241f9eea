#pragma once
// The entity group: the ordered container of a drawing's entities, with identifiers,
// per-kind and selection counters, extents, the touch list, undoable adds and the
// queries over its contents. Groups nest: blocks and references own member groups.

#include "db/core/ent_array.h"
#include "db/core/grp_cn.h"
#include "db/core/int_array.h"
#include "db/core/obj_zil.h"
#include "db/geom/reg2d.h"
#include "db/geom/vt2d.h"

#include <QtContainerFwd>

#include <memory>
#include <vector>

class CDC;
class CKIntAr;
class CZlBlock;
struct CZlBlkChx;
class CRect;
class CZilDocBase;
class CZlBase;
class CZlDIBSection;
class MCOLOR;
class CZlEnt;
class CZlDim;
class CZlParamEnt;
class CZlSymb;
class CZlPppTbl;
class CZlExPppTblAr;
class CKParamExeAr;
class CKParam3NAr;
struct _CKParam3N;
struct _CKParamExe;
class CZlProp;
class CZlFont;
class CZlPtrkGrp;
class COkEntAr;
struct _CKTraceHit;
class CZlSubGrp;
struct SXFCurveInfo;
class QString;
class _CZlEntAttr;
class _CTvLoop;
class _CZlEntAttrMAP;
class _CTvFilter;
class _CZlFilterECPLLG;
class _CZlFilterEV;
namespace zlnative {
struct ZlParamOldV;
}
namespace zlgrp {
class DispTest;
}
struct ZlPropName;
class _CZlFilterProp;
class _CZlFont;
class _CZlFontMap;
class _CZlPointrerAttr;
class _CZlPointerMap;
class _CZlFillExAttr;
class _CZlFillExMap;
class CZlPlist;
// Dimension edits.
class CZlDimExAttr;
class _CZlDimExMap;
class CZlPlistMap;
class _CMaGtAttr;
class _CMmGtAttr;
class _CMaGtBttr;
class _CMmGtBttr;
class _CMaGtL;
class _CMmGtL;
class _CMaGtK;
class _CMmGtK;
class _CMaGtH;
class _CMmGtH;
class _CMaGtC;
class _CMmGtC;
class _CTvTolerD;
class _CKIdAr;
class CoGrpIdxAr;
class CoGrpEntKtAr;
class _CZdSnap;
class _CZtNavi;
struct _CZlDimXPacket;

// Data part of a group that serves the selection: the selection record, the path-track
// groups of loop and free selection, the temporary entity and the working lists of the
// selection operations.
class _CMeEntGrp {
public:
    _CMeEntGrp();
    _CMeEntGrp(const _CMeEntGrp&) = delete;
    _CMeEntGrp& operator=(const _CMeEntGrp&) = delete;
    ~_CMeEntGrp();

    // The selection record (selected indexes in selection order, and their counters).
    CKSelCnAr& theSelCnAr() { return m_selCnAr; }
    const CKSelCnAr& theSelCnAr() const { return m_selCnAr; }
    // Number selected.
    int ckGetSelCn() const { return m_selCnAr.GetSize(); }
    // The selected indexes (null when none is allocated).
    const UINT* ckGetSelData() const { return m_selCnAr.GetData(); }
    // The i-th selected index; -1 when i is out of range.
    int ckGetSelAt(int i) const;

    // Replaces the loop path-track group (the previous one is deleted unless it is p).
    void ckSetPtrkGrpLoop(CZlPtrkGrp* p);
    // Deletes the loop path-track group.
    void ckEmptyPtrkGrpLoop();
    CZlPtrkGrp* thisPtrkGrpLoop() const { return m_pPtrkLoop.get(); }
    CZlPtrkGrp* thisPtrkGrpFree() const { return m_pPtrkFree.get(); }
    // The same for the free path-track group.
    void ckSetPtrkGrpFree(CZlPtrkGrp* p);
    void ckEmptyPtrkGrpFree();
    // The path tracks refer to entities of the group (composite curves and path tracks; 0
    // until built).
    int ckIsDependentPtrkGrp() const;
    // The selected parameter-point array: the points picked for the parameter being
    // defined, one entry per entity in the order the entities first got a point.
    CZlExPppTblAr& theExPppTblAr();
    // Number of its entries.
    int ckGetExPppTblArCn() const;
    // Parameter execution: the failed-entity list (indexes of entities that could not take
    // a change, deleted by the caller once its batch is done), and the origin points and
    // indexes of the origin-kind coordinate dimensions remembered before an execution.
    CKUIntArray& theRmEntAr() { return m_rmEntAr; }
    CKVt2Ds& theDimzOrgVtsAr() { return m_dimzOrgVts; }
    CKIntAr& theDimzOrgEntAr() { return m_dimzOrgEnts; }

    // Stores the temporary-snap switch; returns the previous value.
    int ckSetSnapTmp(int v);
    // The entity treated as index -1 by navigation (not owned, not in the group).
    void ckSetEntTmp(CZlEnt* e) { m_pEntTmp = e; }
    CZlEnt* thisEntTmp() const { return m_pEntTmp; }
    // Whether e is the temporary entity.
    bool ckIsTmpEnt(const CZlEnt* e) const { return e && e == m_pEntTmp; }
    // Points collected for automatic dimensioning.
    CKVt2Ds& theAutoDimVtAr() { return m_autoDimVtAr; }

    // Counts of the selected entities by kind and state.
    int ckGetSelClipTextCn() const { return m_selCnAr.theCn().kGetClipTextCn(); }
    int ckGetSelExLlinCn() const { return m_selCnAr.theCn().kGetExLlinCn(); }
    int ckGetSelExFontCn() const { return m_selCnAr.theCn().kGetExFontCn(); }
    int ckGetSelImgObjCn() const { return m_selCnAr.theCn().kGetImgObjCn(); }
    int ckGetSelFillCn() const { return m_selCnAr.theCn().kGetFillCn(); }
    int ckGetSelRefEntCn() const { return m_selCnAr.theCn().kGetRefEntCn(); }
    int ckGetSelTolLnCn() const { return m_selCnAr.theCn().kGetTolLnCn(); }
    int ckGetSelDatumCn() const { return m_selCnAr.theCn().kGetDatumCn(); }
    int ckGetSelTolDatCn() const { return m_selCnAr.theCn().kGetTolDatCn(); }
    int ckGetSelBlockCn() const { return m_selCnAr.theCn().kGetBlockCn(); }
    int ckGetSelSymbolizedCn() const { return m_selCnAr.theCn().kGetSymbolizedCn(); }
    int ckGetSelTolerCn() const { return m_selCnAr.theCn().kGetTolerCn(); }
    // Parametric entities (types 44, 45, 70) among the selected.
    int ckGetSelParamCn() const { return m_selCnAr.theCn().kGetParamCn(); }
    int ckGetSelCLineCn() const { return m_selCnAr.theCn().kGetCLineCn(); }

protected:
    CKSelCnAr m_selCnAr;
    std::unique_ptr<CZlPtrkGrp> m_pPtrkLoop; // closed loops found by loop selection
    std::unique_ptr<CZlPtrkGrp> m_pPtrkFree; // open chains found by free selection
    int32_t m_nSnapTmp = 0;
    CZlEnt* m_pEntTmp = nullptr;
    CKVt2Ds m_autoDimVtAr;
    // Working lists of the selection operations.
    CKUIntArray m_selWorkAr1;
    CKVt2Ds m_selWorkVts;
    CKUIntArray m_selWorkAr2;
    int32_t m_selWork1 = 0;
    int32_t m_selWork2 = -1;
    CKIntAr m_selWorkIdx1;
    int32_t m_selWork3 = -1;
    CKIntAr m_selWorkIdx2;
    std::unique_ptr<CZlExPppTblAr> m_pExPppTblAr; // made on first use
    CKUIntArray m_rmEntAr;
    CKVt2Ds m_dimzOrgVts;
    CKIntAr m_dimzOrgEnts;
};

// Data part of a group that holds the entities: the owned entity array, the counters,
// the touch list, the trim state, the two extents and the links to database, parent
// group and owner entity.
class _CTvEntGrp : public _CMeEntGrp {
public:
    _CTvEntGrp() : _CTvEntGrp(nullptr, nullptr, nullptr) {}
    _CTvEntGrp(CZlBase* base, CZlEntGrp* parent, CZlEnt* owner);
    // Deletes every entity.
    ~_CTvEntGrp();

    // Number of entities.
    int ckGetEntCn() const { return int(m_entAr.size()); }
    // The array of entity pointers (null when empty). The writable forms count as a change
    // of the array (ckGetEntArChanges).
    CZlEnt** ckGetEntData() { return m_entAr.empty() ? nullptr : m_entAr.data(); }
    CZlEnt* const* ckGetEntData() const { return m_entAr.empty() ? nullptr : m_entAr.data(); }
    CZlEntArray& theEntAr() { return m_entAr; }
    const CZlEntArray& theEntAr() const { return m_entAr; }
    // The number of changes of the entity array so far: it moves on with every write of the
    // array, whoever makes it (caches of the array's contents are keyed on it).
    uint64_t ckGetEntArChanges() const { return m_entAr.changes(); }
    // Entity i; null when i is outside 0..count-1.
    CZlEnt* ckGetEntAt(int i) const {
        return (i >= 0 && i < int(m_entAr.size())) ? m_entAr[size_t(i)] : nullptr;
    }
    // The last entity; null when empty.
    CZlEnt* ckGetEntAtLast() const { return m_entAr.empty() ? nullptr : m_entAr.back(); }
    // The group's counters.
    CZlGrpCn& theEntCn() { return m_entCn; }
    const CZlGrpCn& theEntCn() const { return m_entCn; }
    // Deletes every entity and empties the array; the counters are not touched.
    void ckEmpty();

    // Extends the touch list in use (an empty list stays empty) by index, dropping the
    // oldest entry at the navigation limit; an index already listed changes nothing.
    void ckAddTouchEnt(int index);
    // Whether index is in the touch list.
    bool coIsTouchedEnt(int index) const;
    // The touched entities, oldest first, into out; indexes no longer inside the group are
    // dropped from the list. Empty group: the list is emptied and 0 returned; else the count.
    int ckGetTouchEntPtrAr(std::vector<CZlEnt*>& out);
    // The touch list (the navigation starts it).
    std::vector<int32_t>& theTouchAr() { return m_touchAr; }
    std::vector<int32_t>& ckGetTouchEntAr() { return m_touchAr; }
    int ckGetTouchEntCn() const { return int(m_touchAr.size()); }
    // The entry at a position of the touch list (positions inside the list).
    int ckGetTouchEntNoData(int pos) const { return m_touchAr[size_t(pos)]; }
    // No entity.
    bool ckIsEmpty() const { return m_entAr.empty(); }

    // The trim state (bits 0-1: trimming current).
    DWORD& theTrimSt() { return m_dwTrimSt; }

    CZlBase* thisDbBase() const { return m_pBase; }
    void coSetDbBase(CZlBase* base) { m_pBase = base; }
    CZlEntGrp* thisGrpPa() const { return m_pGrpPa; }
    CZlEnt* thisEntPa() const { return m_pEntPa; }
    void coSetGrpPa(CZlEntGrp* parent) { m_pGrpPa = parent; }
    void coSetEntPa(CZlEnt* owner) { m_pEntPa = owner; }
    // The show-blanked switch: non-zero makes blanked entities of this group drawable.
    int coIsShowBlanked() const { return m_bShowBlanked; }
    void coSetShowBlanked(int on) { m_bShowBlanked = on; }

    // Counts of the group's entities.
    int ckGetBlockCn() const { return m_entCn.kGetBlockCn(); }
    int ckGetSymbolizedCn() const { return m_entCn.kGetSymbolizedCn(); }
    int ckGetPopinCn() const { return m_entCn.kGetPopinCn(); }
    int ckGetMarkupCn() const { return m_entCn.kGetMarkupCn(); }
    int ckGetImgObjCn() const { return m_entCn.kGetImgObjCn(); }
    int ckGetParamACn() const { return m_entCn.kGetParamACn(); }
    int ckGetFillCn() const { return m_entCn.kGetFillCn(); }
    int ckGetRefEntCn() const { return m_entCn.kGetRefEntCn(); }
    int ckGetTolerCn() const { return m_entCn.kGetTolerCn(); }
    int ckGetDatumCn() const { return m_entCn.kGetDatumCn(); }
    int ckGetTolDatCn() const { return m_entCn.kGetTolDatCn(); }
    // Tolerance leaders (the counter block's meaning of the name).
    int ckGetTolLnCn() const { return m_entCn.kGetTolLnCn(); }
    int ckGetExLlinCn() const { return m_entCn.kGetExLlinCn(); }
    int ckGetExFontCn() const { return m_entCn.kGetExFontCn(); }
    int ckGetCLineCn() const { return m_entCn.kGetCLineCn(); }
    int ckGetSymbCn() const { return m_entCn.kGetSymbCn(); }
    int ckGetDimCn() const { return m_entCn.kGetDimCn(); }
    int ckGetParamCn() const { return m_entCn.kGetParamCn(); }

    // --- finding a referenced file (db/special/ref_path.cpp) ---
    // Looks for the file of a reference stored as path, stage after stage: 1 the path
    // itself; 2, 3 the same place relative to the first and the last save folder, re-applied
    // to the current folder (flags bit 0); 4 the current folder (bit 1); 5 the folders below
    // it (bit 2); 6-8 the configured search folders. Flags bit 15 tries stage 1 only. stage
    // holds the stage tried last: start at 0, call again to go on after an unusable find. 1
    // with the file's local path in found and the finding stage in stage; 0 when none is
    // left. A file an enclosing reference or the drawing itself shows is passed over.
    int coGetRPicPath(const QString& path, UINT flags, QString& found, int& stage);
    // Relative search against the first (which 0) or the last save folder (which >= 1).
    int _coGetRPicPathRef(const QString& path, int which, QString& found);
    // The file name in the current folder.
    int _coGetRPicPathSelf(const QString& path, QString& found);
    // The file name in a folder below the current folder (depth first, bounded).
    int _coGetRPicPathSub(const QString& path, QString& found);
    // The file name in a configured folder (".\" and "..\" lead from the current folder).
    int _coGetRPicPathSrch(const QString& path, const QString& folder, QString& found);
    // 1 when path names the drawing's own file or a file an enclosing reference shows.
    int _coChkRefPathRepeated(const QString& path);

protected:
    CZlEntArray m_entAr;            // owned entities; index 0 is drawn first
    CZlGrpCn m_entCn;
    std::vector<int32_t> m_touchAr; // touched entity indexes, oldest first
    DWORD m_dwTrimSt = 0;
    CKDReg2D m_regNoCL;             // extent of the entities that are not construction lines
    CKDReg2D m_regAll;              // extent of all entities
    CZlBase* m_pBase = nullptr;
    CZlEntGrp* m_pGrpPa = nullptr;
    CZlEnt* m_pEntPa = nullptr;
    int32_t m_bShowBlanked = 0;
};

// The ordered container of entities (type code 200).
class CZlEntGrp : public CKObjZil, public _CTvEntGrp {
public:
    // Everything empty and zero, no links (for classes that embed a group and link it later).
    CZlEntGrp();
    // Everything empty and zero with the three links set.
    CZlEntGrp(CZlBase* base, CZlEntGrp* parent, CZlEnt* owner);
    CZlEntGrp(const CZlEntGrp&) = delete;
    CZlEntGrp& operator=(const CZlEntGrp&) = delete;
    // Deletes every entity, the path-track groups and the arrays.
    ~CZlEntGrp() override;

    // --- virtual operations ---
    int ckType() override;
    using CKObjZil::ckRead;
    using CKObjZil::ckWrite;
    // The entity section of the oldest layout (revisions 1 to 3; db/file/records/v4_section.cpp):
    // per entity u8 type code, u16 length (u32 for OLE entities; its low 16 bits written)
    // and the class's ckWrite record. Images and parametric entities of type 70 are left out;
    // kinds the layout cannot hold raise CFileException. The archive forms split older
    // splines (and NURBS curves, written as such splines) into records of at most 100 points.
    void ckWrite(plat::CFile* file) override;
    void ckWrite(plat::CArchive& ar) override;
    void ckWriteSel(plat::CFile* file);
    void ckWriteSel(plat::CArchive& ar);
    // Reads such records to the end of the file: sheets, codes above 100, codes without a
    // class (and OLE records in conversion mode) are skipped by their length; the others are
    // read whole (their length discarded), repaired and added. 1, or 0 when a record fails
    // (the entities read before stay).
    int ckRead(plat::CFile* file) override;
    int ckRead(plat::CArchive& ar) override;
    // Placement readers of the oldest layout (db/file/native/place_v4.cpp). ckReadEx reads
    // such records to the end of the file while placing them (symbol mode, base point, scale,
    // rotation, move, mirrors about the horizontal and the vertical line through the base
    // point, into a reference, an unused value, the file's unit length, dimension-scale
    // switch): in symbol mode a symbol as first record makes every later entity its member
    // and a later symbol is skipped, as are references, parametric and OLE records. ckReadPtn
    // reads only the lines, circles, arcs, ovals and elliptic arcs (no construction lines or
    // symbol members); with count it only counts them. Both: 1, or 0 when a record fails (the
    // entities read before stay).
    int ckReadEx(plat::CFile* file, int symbMode, const tagDVT2D& base, double scale, double sin, double cos,
                 double dx, double dy, int mirror1, int mirror2, int intoRef, int unused, double unitLen,
                 int dimScale);
    int ckReadPtn(plat::CFile* file, const tagDVT2D& base, double scale, double sin, double cos, double dx,
                  double dy, int* count);
    // The oldest-layout records of a symbol file: symb's record, then the selected entities
    // of the group as its members (db/file/native/symb_file.cpp). Write errors raise.
    void ckWriteSymb(plat::CFile* file, CZlEnt* symb);
    // Recomputes both stored extents into reg (without construction lines) and marks the
    // cache current.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // 0 when empty or only construction lines; else the extent without them and 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    // Transforms of every entity in array order with this group, then coInvalidate.
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void ckOnChxBlkScale(double scale) override;
    // Print rotation of every entity, without invalidating the group.
    void ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    // Draws the members in drawing-class order and, for the edited group on a screen view,
    // its overlays; 1.
    int ckDraw(CKDC* dc) override;

    // --- entity records (db/file/records/ent_grp_records.cpp) ---
    // A framed record is the u8 type code, the u32 length of the record that follows and the
    // record of the entity's ckWriteZil. Readers continue after every record at its start
    // plus its length, skip codes above 100, codes without a class and (in conversion mode)
    // OLE records, and check every length against the bytes left.
    // Forms of the framed readers and writers: the entity section on the document's archive,
    // a file object (clipboard block), the revision-20 chunks.
    enum : int { ZIL_ARCHIVE = 0, ZIL_FILE = 1, ZIL_CHUNK = 2 };
    using CKObjZil::ckReadZil;
    using CKObjZil::ckWriteZil;
    // The entity section of revisions 4 to 19 (the drawing's file revision; 20 without a
    // drawing): records up to the expected entity count (theEntityGrow; negative: no limit)
    // or the end of the file, each repaired after reading and added. 1, or 0 when a record
    // fails (the entities read before stay). The archive form flushes the archive first.
    int ckReadZil(plat::CArchive& ar);
    int ckReadZil(plat::CFile* file);
    // The framed records of the members (ckWriteZilSel: of the selected ones) for the
    // drawing's target revision; write errors raise.
    void ckWriteZil(plat::CArchive& ar);
    void ckWriteZil(plat::CFile* file);
    void ckWriteZilSel(plat::CArchive& ar);
    void ckWriteZilSel(plat::CFile* file);
    // Building blocks of the readers and writers above and of the revision-20 chunks.
    // Reads framed records of the revision from the file's position, repairs and adds them,
    // until left records were taken (left counts down; negative: no limit) or the file ends
    // before a type code. 1, or 0 when a record is damaged or fails to read.
    int ckReadZilRecords(plat::CFile* file, int revision, int form, int& left);
    // Writes one framed record of the entity under the type code: the flag word reduced to
    // bits 0, 13 and 15 (ZIL_FILE) or without the selection (other forms) while it is
    // written, then restored. A record longer than kZlRecordMax raises CFileException.
    // Nothing is written for an entity the form leaves out (zlIsLeftOutOfRecords).
    void ckWriteZilRecord(plat::CFile* file, CZlEnt* ent, int type, int revision, int form);
    // Reads a file's framed records to its end while placing them (symbol mode, base point,
    // scale, rotation, move, mirrors about the horizontal and the vertical line through the
    // base point, into a reference, revision, keep layers, unit length of the file,
    // dimension-scale switch). 1, or 0 when a record fails.
    int ckReadZilEx(plat::CFile* file, int symbMode, const tagDVT2D& base, double scale, double sin,
                    double cos, double dx, double dy, int mirror1, int mirror2, int intoRef, int revision,
                    int keepLayers, double unitLen, int dimScale);
    // Reads the lines, circles, arcs, ovals and elliptic arcs of a file to its end while
    // placing them; with count, only counts them (the group stays unchanged). 1, or 0 when a
    // record fails.
    int ckReadPtnZil(plat::CFile* file, const tagDVT2D& base, double scale, double sin, double cos,
                     double dx, double dy, int revision, int* count);
    // --- old-version entity section (db/file/native/oldv_sect.cpp) ---
    // Reads the records of an old-version file from the position to the end code 255 or the
    // file's end into this group (params: the parametric drawing's table, or null); symbols
    // become blocks afterwards. 1, or 0 when a record fails (the entities read stay).
    using CKObjZil::ckReadOldV;
    int ckReadOldV(plat::CArchive& ar, const zlnative::ZlParamOldV* params);
    int ckReadOldV(plat::CFile* file, const zlnative::ZlParamOldV* params);
    // Placement reader of old-version records from the file's position to the end code or the
    // file's end (db/file/native/place_oldv.cpp; arguments as ckReadEx, then keep-layers and
    // the dimension-scale switch). In symbol mode (or while files are converted) a symbol
    // named after the file is made at the base point and every entity read becomes its
    // member; it goes before them. 1, or 0 when a record fails (the entities read stay).
    int ckReadExOldV(plat::CFile* file, int symbMode, const tagDVT2D& base, double scale, double sin,
                     double cos, double dx, double dy, int mirror1, int mirror2, int intoRef, int keepLayers,
                     int dimScale);
    // The lines, circles, arcs, ovals and elliptic arcs of old-version records (no
    // construction lines or symbol members) placed about base; with count only counted. 1, or
    // 0 when a record fails.
    int ckReadPtnOldV(plat::CFile* file, const tagDVT2D& base, double scale, double sin, double cos, double dx,
                      double dy, int* count);
    // Creates the parametric entities of an old-version parameter table in the group (lengths
    // and radii, each taking the points inside its region); how many. Unknown kinds are skipped
    // but use up an identifier.
    static int s_ckPutParamDataOldV(CZlEntGrp* grp, const zlnative::ZlParamOldV& params);
    // Unframed records (type code, then the revision-20 record) of the entities first..last
    // or of the listed ones, the selection switched off for the write with unselect. 1, or 0
    // when first is not below the entity count or a file exception occurred.
    int ckWriteZilEnts(plat::CFile* file, int first, int last, int unselect);
    int ckWriteZilEnts(plat::CFile* file, int count, const int* indexes, int unselect);
    // Does nothing.
    void ckAppendEntID(int, int, int, int, int) {}
    // The member list of a block or of a file reference's contents (db/special/
    // block_records.cpp): u32 count of the entries written, u32 length of the rest of the
    // list, u32 0, then per member its type code, u32 record length and record. For
    // revisions below 12 dimensions, tolerance frames, leaders and datums go in their
    // compatible forms. flag has no effect. Write errors raise.
    void coWriteBlockEnt(plat::CFile* file, int revision, int flag);
    // Reads a member list into the group: at most the count of entries, never past the list
    // length; references (28, 29) are skipped unless withRefs, codes without a class are
    // skipped by their length, lists nested deeper than kBlockNestMax fail. 1, also when
    // the file ends before a type code; 0 when a member is damaged or fails to read.
    int coReadBlockEnt(plat::CFile* file, int revision, int withRefs);
    static constexpr int kBlockNestMax = 128;

    // --- access ---
    // Index of the entity, -1 when absent.
    int _coFindEntIndex(const CZlEnt* ent) const;
    // The entity at the first selected index (that index into *outIndex); null when the
    // group or the selection is empty or the index lies outside the group.
    CZlEnt* ckGetFirstSelEnt(int* outIndex);
    // Number selected plus the counts of loop and free selection.
    int ckExGetSelCn();
    // Number of loops selected by loop selection (0 without a loop track group).
    int ckExGetSelCnLoop();
    // Number of tracks selected by free selection (0 without a free track group).
    int ckExGetSelCnFree();

    // --- identifiers ---
    // Raises the database's identifier counter and returns it; 0 without database.
    UINT ckGetNewEntID();

    // --- adding and removing ---
    // Appends and counts the entity, gives it an identifier (unless keepId or identifier
    // mode 2), takes its extent (recalculated with recalc) into the group extents when it is
    // displayable and into region. Returns the new index.
    int ckInc(CZlEnt* ent, int recalc, int keepId, CKDReg2D* region);
    // ckInc(ent, 0, 0, nullptr) for a caller that holds the display test of a run of additions
    // to this group (zlgrp::DispRun).
    int ckIncShown(CZlEnt* ent, const zlgrp::DispTest& shown);
    // One new entity per piece with the attributes of attr, added with ckInc; returns how many.
    int ckIncZlSubGrp(CZlSubGrp& pieces, _CZlEntAttr* attr, CKDReg2D* region);
    // Inserts before position at (the count appends), grows the extents, rebuilds the counters
    // and the selection; no identifier is given. 1.
    int ckInsert(int at, CZlEnt* ent, int recalc);
    // Deletes the last n entities (last first); region receives their cached extents;
    // counters, selection and extents are rebuilt.
    void ckDec(int n, CKDReg2D* region);
    // Recounts every entity; with withSelection the selection is rebuilt from the flags.
    void ckReBuildGrpCnAr(int withSelection);
    // Counts the entity at index (and enters it in the selection when selected and asked).
    void _ckIncGrpCnAr(CZlEnt* ent, int index, int withSelection);
    // The exact reverse; a selected entity first leaves the selection.
    void _ckDecGrpCnAr(CZlEnt* ent, int index);
    // Enters a selected entity in the selection record.
    void _ckIncSelCnAr(CZlEnt* ent, int index);
    // Removes the selection entry at position pos.
    void _ckDecSelCnAr(CZlEnt* ent, int pos);
    // Selection classification; 104 when the selection can be edited as a symbol.
    int ckDetectOpSelEnt();
    // Whether the selection can be edited as a symbol: exactly one symbol with all its members,
    // as one run of indexes.
    int ckIsSymbEditAble();

    // --- undoable adds (1 on success) ---
    // Adds as one undo step (type 1); when the step cannot open the entity is deleted, 0.
    int ckCmdInc(CZlEnt* ent, int recalc, int join);
    // The same for a construction line (type 82), without the touch list.
    int ckCmdIncCLine(CZlEnt* ent, int recalc, int join);
    // Maps the entity's font records to the drawing's table (a TrueType record takes its
    // height as width unless the drawing keeps the fonts' widths), then ckCmdInc.
    int ckCmdIncEntWithFont(CZlEnt* ent, int recalc, int join);
    // Maps the font records so and adds with ckInc, without undo step; 1.
    int ckCmdIncFileText(CZlEnt* ent, int recalc, int unused);
    // Adds the array's entities as one undo step (type 1); parametric ones are deleted with
    // dropParam, the others selected first with select. When the step cannot open nothing is
    // added and the entities are deleted. The array is emptied. 1 when one was added.
    int ckCmdInc(std::vector<CZlEnt*>& ents, int recalc, int dropParam, int select, int join);
    // Adds a parametric entity as one undo step (type 1) and records the parameter points it
    // depends on; index receives its index. 0 (entity deleted) when the step cannot open.
    int ckCmdIncParamEnt(CZlParamEnt* ent, int& index);
    // Records the parameter points on which a new parametric entity (44, 45, 70) depends; 0
    // for another kind.
    int _ckDetectParamPreEff(CZlParamEnt* ent);

    // --- move, rotate, scale, mirror and layer changes (db/edit/ops/transform.cpp) ---
    // Actions without undo. A list holds n entity indexes of this group; a list naming an
    // index outside the group changes nothing and gives 0, else 1. Each action recomputes
    // the extents of what it changed and the group extent; rotating, scaling and mirroring
    // raise the drawing's update counter while they run. The Sel forms act on the selected
    // entities in index order (0 when nothing is selected) and write their indexes, one slot
    // per selected entity, into out when it is given.
    int ckMove(int n, const int* list, double dx, double dy);
    int ckMoveSel(double dx, double dy, int* out = nullptr);
    int ckScale(int n, const int* list, const tagDVT2D* base, double f);
    int ckScaleSel(const tagDVT2D* base, double f, int* out = nullptr);
    // Rotation about base, then the move when one is given.
    int ckRotate(int n, const int* list, const tagDVT2D* base, double sin, double cos,
                 const tagDVT2D* move = nullptr);
    int ckRotateSel(const tagDVT2D* base, double sin, double cos, int* out = nullptr,
                    const tagDVT2D* move = nullptr);
    // Mirror about the line through p1 and p2; two equal points change nothing.
    int ckMirror(int n, const int* list, const tagDVT2D* p1, const tagDVT2D* p2);
    int ckMirror(const tagDVT2D* p1, const tagDVT2D* p2);
    // Mirror about the horizontal line at y.
    int _ckMirror(int n, const int* list, double y);
    int _ckMirrorSel(double y);
    // Mirrors about the horizontal (mirrorY) and the vertical (mirrorX) line through base,
    // then scale, rotation and move as _kGetTransType classes them, on the listed entities
    // (every entity without a list). A transform of no kind without mirrors touches nothing.
    int _ckTransSRMMi(const CKIntAr* list, const tagDVT2D* base, double f, double sin, double cos, double dx,
                      double dy, int mirrorY, int mirrorX);
    // Layer change: relative adds layer to each entity's layer, kept within 1..255; else
    // each entity gets layer as given. With show the resulting layers are shown.
    int _ckMoveLayer(int n, const int* list, int layer, int relative, int show);
    int ckMoveLayer(int n, const int* list, int layer, int relative, int show) {
        return _ckMoveLayer(n, list, layer, relative, show);
    }
    // Undoable forms, one undo step each (child: the step joins the preceding one). They
    // act on the list, or on the selection when list is null; 0 and nothing recorded or
    // changed for an empty list or selection, an index outside the group, parameters that
    // are not finite, a rotation that is no unit (sin, cos) pair, a scale factor that is not
    // positive or whose inverse is not finite, an absolute layer outside 1..255, or a step
    // that cannot begin.
    int ckCmdMove(const tagDVT2D& move, int child, const CKIntAr* list = nullptr);
    int ckCmdRotate(const tagDVT2D& base, double sin, double cos, int child, const tagDVT2D* move = nullptr,
                    const CKIntAr* list = nullptr);
    // pts: the first and the second point of the axis.
    int ckCmdMirror(const tagDVT2D pts[2], int child, const CKIntAr* list = nullptr);
    int ckCmdScale(const tagDVT2D& base, double f, int child, const CKIntAr* list = nullptr);
    int ckCmdMoveLayer(int layer, int relative, int show, int child, const CKIntAr* list = nullptr);
    // Mirrors, scale and rotation about base (angle in radians), then the move.
    int ckCmdMoveTrans(const tagDVT2D& base, const tagDVT2D& move, double f, double angle, int mirrorY,
                       int mirrorX, int child, const CKIntAr* list = nullptr);
    // Transformed copies for a preview (db/edit/ops/transform_preview.cpp): appends copies of
    // the source group's first n entities (or of the listed ones), each through tr. Flags:
    // bit 0 leaves out parametric entities, bit 1 popped-in ones. Entities that cannot be
    // copied are left out. 1.
    int czCopyTrans(CZlBase* source, CZlEntGrp* from, int n, const int* list, const CKTrans& tr, UINT flags);
    // All entities of the source's edited group; 0 when it is empty.
    int czCopyTrans(CZlBase* source, const CKTrans& tr, UINT flags);
    // Its selected entities; 0 when none is selected.
    int czCopySelTrans(CZlBase* source, const CKTrans& tr, UINT flags);
    // The direct preview: the group's first n entities (or the listed ones) drawn through tr
    // with the first interface pen in copy mode (texts as boxes), the surface's transform, pen,
    // raster mode and operation switch put back after; flags as for czCopyTrans. 1.
    int coDrawTrans(CKDC& dc, int n, const int* list, const CKTrans& tr, UINT flags);

    // --- copies and arrays (db/edit/ops/copy.cpp) ---
    // Actions without undo. Each copy of a listed entity is appended at the end of the group
    // in list order; it keeps only flag bits 0, 13 and 15 and loses its drawing groups
    // unless _CKMVar::sm_bHoldGrp is set. A listed symbol takes along the listed members
    // that follow it (a member run may skip unlisted members); a copy that is no such member
    // loses bit 15 and its symbol byte. Entities that cannot be copied are left out. A list
    // naming an index outside the group makes nothing and gives 0, else 1. With select the
    // copies that are no members are selected.
    int _ckCopyMov(int n, const int* list, double dx, double dy, int select);
    // Relative: the source's layer plus layer, kept within 1..255 (with show the resulting
    // layer is shown); else layer, kept within 1..255 (with show shown once first).
    int _ckCopyLayer(int n, const int* list, int layer, int relative, int show);
    int _ckCopyScale(int n, const int* list, const tagDVT2D* base, double f);
    // Rotation about base, then the move when one is given.
    int _ckCopyRot(int n, const int* list, const tagDVT2D* base, double sin, double cos,
                   const tagDVT2D* move = nullptr);
    // Mirrors about the horizontal (mirrorY) and vertical (mirrorX) line through base, scale
    // and rotation (radians) about base, then the move.
    int _ckCopyTrans(int n, const int* list, const tagDVT2D* base, const tagDVT2D* move, double f, double angle,
                     int mirrorY, int mirrorX, int select);
    // Plain copies without the symbol rule, each in its own identifier bracket.
    int _ckCopyMov_(int n, const int* list, double dx, double dy);
    int _ckCopyRot_(int n, const int* list, const tagDVT2D* base, double sin, double cos,
                    const tagDVT2D* move = nullptr);
    // The same inside the identifier bracket, nothing selected.
    int ckCopyMov(int n, const int* list, double dx, double dy);
    int ckCopyLayer(int n, const int* list, int layer, int relative, int show);
    int ckCopyScale(int n, const int* list, const tagDVT2D* base, double f);
    int ckCopyRot(int n, const int* list, const tagDVT2D* base, double sin, double cos,
                  const tagDVT2D* move = nullptr);
    // Mirror about the line through p1 and p2; two equal points copy nothing.
    int ckCopyMirror(int n, const int* list, const tagDVT2D* p1, const tagDVT2D* p2);
    int ckCopyTrans(int n, const int* list, const tagDVT2D* base, const tagDVT2D* move, double f, double angle,
                    int mirrorY, int mirrorX);
    // Arrays, one bracketed pass per set: number sets moved by i * (dx, dy); a grid of
    // columns x rows less the originals; number sets turned by i * step (radians) about base.
    int ckCopyMovArray(int n, const int* list, int number, double dx, double dy, int select);
    int ckCopyArrayRect(int n, const int* list, int columns, int rows, double dx, double dy);
    int ckCopyRotArray(int n, const int* list, int number, const tagDVT2D* base, double step);
    // Undoable copies, one step each (child: the step joins the preceding one), on the list
    // or the sorted selection; 0 and nothing recorded or changed for an empty list or
    // selection, an index outside the group, values that are not finite, a rotation that is
    // no unit (sin, cos) pair, an array that makes no copy or too many, or a step that cannot
    // begin. The backup marks move from the previous copies to the last set made.
    int ckCmdCopyMov(const tagDVT2D& move, int child, const CKIntAr* list = nullptr);
    int ckCmdCopyRot(const tagDVT2D& base, double sin, double cos, int child, const tagDVT2D* move = nullptr,
                     const CKIntAr* list = nullptr);
    int ckCmdCopyMirror(const tagDVT2D pts[2], int child, const CKIntAr* list = nullptr);
    int ckCmdCopyMovArray(int number, const tagDVT2D& step, int child, const CKIntAr* list = nullptr);
    int ckCmdCopyRotArray(int number, const tagDVT2D& base, double step, int child, const CKIntAr* list = nullptr);
    int ckCmdCopyArrayRect(int columns, int rows, const tagDVT2D& step, int child, const CKIntAr* list = nullptr);
    int ckCmdCopyScale(const tagDVT2D& base, double f, int child, const CKIntAr* list = nullptr);
    int ckCmdCopyLayer(int layer, int relative, int show, int child, const CKIntAr* list = nullptr);
    // Whether sets sets of n copies fit what one array edit may add: the group with the copies
    // stays within 10,000,000 entities (no set always fits).
    int ckIsArrayFit(int n, long long sets) const;
    // The symbol forms: the members that follow a selected symbol are selected with it, then
    // the plain edit runs on the selection (db/edit/ops/symb_edit.cpp).
    int ckCmdCopyRotSymb(const tagDVT2D& base, double sin, double cos, int child, const tagDVT2D* move = nullptr);
    int ckCmdRotateSymb(const tagDVT2D& base, double sin, double cos, CKDReg2D* region, int child,
                        const tagDVT2D* move = nullptr, const CKIntAr* list = nullptr);
    int ckCmdCopyMovArraySymb(int number, const tagDVT2D& step, int child);
    int ckCmdCopyArraySymbRect(int columns, int rows, const tagDVT2D& step, int child);
    // Selects the members of every selected symbol; 1 when any was added.
    int ckSelSymbMembers();
    // Moved copies scaled about base after the move; 0 as well when a listed entity cannot
    // be copied (its undo removes as many entities as the list holds).
    int ckCmdCopyMagnify(const tagDVT2D& move, const tagDVT2D& base, double f, int child,
                         const CKIntAr* list = nullptr);
    int ckCmdCopyTrans(const tagDVT2D& base, const tagDVT2D& move, double f, double angle, int mirrorY, int mirrorX,
                       int child, const CKIntAr* list = nullptr);
    // Symbols with their members (db/edit/ops/symb_move.cpp): the sorted selection with the
    // members of its symbols (selected with them) moved or copied by a plain vector as one
    // step; 0 as for ckCmdMove and ckCmdCopyMov. The move puts the extent it changed into
    // region when given.
    int ckCmdMoveSymb(const tagDVT2D& move, CKDReg2D* region, int child, const CKIntAr* list = nullptr);
    int ckCmdCopyMovSymb(const tagDVT2D& move, int child);

    // --- symbol members and pop-in (db/edit/ops/symb_member.cpp, symb_move.cpp, symb_edit.cpp) ---
    // A member run: the entities after a symbol up to the first with state byte 0 or the next
    // symbol. Its length from first on.
    static int s_ckGetSymbMemberOneCn(int first, int count, CZlEnt* const* ents);
    // Per listed symbol (every entity without a list: the first n) with a non-empty run, its
    // first member and length; the sum of the lengths.
    static int s_ckGetSymbMemberAr(int count, CZlEnt* const* ents, int n, const int* list, CKIntAr& starts,
                                   CKIntAr& lengths);
    // Pop-in: the listed entities but a leading symbol get the pop-in bit and state byte 1 (and,
    // with select, are marked selected); pop-off clears the bit, with release the state byte,
    // with deselect marks them unselected. Counters are left to the caller.
    void _ckPopInSymbMember(int n, const int* list, int select);
    void _ckPopOffSymbMember(int n, const int* list, int release, int deselect);
    // Pop-in of entities not yet in a group (no symbol skipped).
    static void s_ckPopIn(int n, CZlEnt* const* ents, int select);
    // Member marking: state byte 1 on the listed entities; the undo gives them 0 and rebuilds
    // the counters.
    void _ckDynaSymb(int n, const int* list);
    void _ckDynaSymbUndo(int n, const int* list);
    // Moves the listed entities (ascending) to the end of the array in their order; 1 when
    // anything moved (not for an empty list, the whole array or its tail). The undo puts the
    // last n entities back at their former ascending indexes. Both rebuild the counters.
    int ckPackToEnd(int n, const int* sorted);
    int ckPackToEndUndo(int n, const int* sorted);
    // Reorders a member run so that the entities of others (the symbol first) precede the
    // popped-in ones; both lists (ascending) take the new indexes.
    void _ckPackSortSymb(CKIntAr& others, CKIntAr& popped);
    // Splits the list into popped-in entities and the others; the move form also marks the
    // popped-in ones unselected. The copy form keeps the entities without the pop-in bit.
    void _ckChxModeSymbPre(int n, const int* list, CKIntAr& popped, CKIntAr& others);
    void _ckMoveSymbPre(int n, const int* list, CKIntAr& popped, CKIntAr& others);
    void _ckCopySymbPre(int n, const int* list, CKIntAr& out);
    // The first symbol in selection order and its index (index -1, null: none).
    CZlEnt* _ckGetSelZlSymb(int* index);
    // The first symbol or block in selection order and its index (index -1, null: none).
    CZlEnt* _ckGetSelZlSymbBlock(int* index);
    // Actions without undo of the symbol records. The move and rotation pop the popped-in
    // members off (released), move the others and trim with the border of the first of them
    // (the symbol) over the others' symbol-trim extent (into region when given): crossed
    // indexes, new pieces outside and inside (the caller's). Undo and redo as the records
    // replay them.
    int _ckMoveSymb(const CKIntAr& popped, const CKIntAr& others, double dx, double dy, CKIntAr& crossed,
                    std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside, CKDReg2D* region);
    int _ckRotateSymb(const CKIntAr& popped, const CKIntAr& others, const tagDVT2D& base, double sin, double cos,
                      CKIntAr& crossed, std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside,
                      CKDReg2D* region, const tagDVT2D* move);
    int _ckMoveSymbUndo(int np, const int* popped, int no, const int* others, double dx, double dy);
    int _ckMoveSymbRedo(int np, const int* popped, int no, const int* others, double dx, double dy);
    int _ckRotateSymbUndo(int np, const int* popped, int no, const int* others, const tagDVT2D& base, double sin,
                          double cos, const tagDVT2D& move);
    int _ckRotateSymbRedo(int np, const int* popped, int no, const int* others, const tagDVT2D& base, double sin,
                          double cos, const tagDVT2D& move);
    // The trim by the border of the first listed entity (a symbol) over the others' extent.
    int _ckTrimPopInSymb(const CKIntAr& list, CKIntAr& crossed, std::vector<CZlEnt*>& outside,
                         std::vector<CZlEnt*>& inside);
    // Plain copies of the listed entities appended, then the trim by the first copy's border.
    int _ckCopyMovSymb(const CKIntAr& list, const tagDVT2D& move, CKIntAr& crossed, std::vector<CZlEnt*>& outside,
                       std::vector<CZlEnt*>& inside);
    int _ckCopyRotSymb(const CKIntAr& list, const tagDVT2D& base, double sin, double cos, const tagDVT2D* move,
                       CKIntAr& crossed, std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside);
    // The steps after a symbol's trim, each a child step: crossed entities deleted, outside
    // pieces added, the selection packed to the end, inside pieces popped in (selected with
    // selectInside) and appended after it. After a copy: inside pieces first, then the
    // crossed entities deleted and the outside pieces added.
    void _ckSymbTrimFollowUp(CKIntAr& crossed, std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside,
                             int selectInside);
    void _ckSymbCopyFollowUp(CKIntAr& crossed, std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside);
    // Pops the popped-in members off (released), deletes the listed (ascending) entities and
    // rebuilds the counters; region (when given) receives what changed. 0 for a bad list.
    int ckDelSymb(int n, const int* sorted, int np, const int* popped, CKDReg2D* region);
    // Undoable member edits, one step each (child: joins the preceding one).
    // Pack to end of the list or the sorted selection (40); 0, nothing recorded, when nothing
    // would move.
    int ckCmdPackToEnd(const CKIntAr* list, int child);
    int ckCmdPopInSymb(const CKIntAr& list, int select, int rebuild, int child);
    int ckCmdPopOffSymb(const CKIntAr& list, int release, int rebuild, int child);
    int ckCmdDynSymb(const CKIntAr& list, int child);
    // The trim of a symbol in mode above (37) with its follow-up: crossed entities deleted,
    // outside pieces added, the selection packed to the end, inside pieces added popped in.
    int ckCmdTrimPopInSymb(const CKIntAr& list, int child);
    // The mode (1 normal, 3 above, 5 below) of the first selected entity, a symbol (36), with
    // the pop-in steps the change needs; 0 when nothing changes.
    int ckCmdChxModeSymb(int mode, int child);
    // The copy of a symbol in mode above with its members (30, 31), then the copy follow-up.
    int ckCmdCopyMovSymb(const CKIntAr& list, const tagDVT2D& move, int child);
    int ckCmdCopyRotSymb(const CKIntAr& list, const tagDVT2D& base, double sin, double cos, int child,
                         const tagDVT2D* move);
    // Delete of a symbol: in mode above its popped-in pieces become ordinary entities and
    // the symbol with its other members goes (34); another symbol as ckCmdDel; 0 when the
    // first listed entity is no symbol.
    int ckCmdDelSymb(CKDReg2D* region, int child, const CKIntAr* list = nullptr);
    int ckCmdDelSymb(const CKIntAr& others, const CKIntAr& popped, int child);
    // --- copies and moves from another drawing (db/edit/ops/copy_ex.cpp) ---
    // The source's selected entities (symbols with their members; a move leaves members
    // selected without their symbol behind) copied into this group as one add step (1),
    // adapted on the way: font indexes by face name, dimension texts for the text offset and
    // length unit of this drawing, OLE objects re-made for this document (skipped when that
    // fails), flag bits but 0, 13 and 15 and the drawing groups dropped. The Mov forms turn the
    // copies by angle (radians) about base when one is given (the origin otherwise) and move
    // them; the Trans forms mirror them about the lines through base (mirrorY: the horizontal
    // one, first), scale and turn them about base and move them. A move then deletes the
    // copied source entities as a step of the source's history (undone apart from the add).
    // 0, nothing changed, without a source selection, for bad values, or when the add step
    // cannot begin.
    int ckCmdCopyMovEx(CZlBase* source, const tagDVT2D& move, int child, int select, const tagDVT2D* base,
                       double angle);
    int ckCmdMoveEx(CZlBase* source, const tagDVT2D& move, int child, const tagDVT2D* base, double angle);
    int ckCmdCopyTransEx(CZlBase* source, const tagDVT2D& base, const tagDVT2D& move, double f, double angle,
                         int mirrorY, int mirrorX, int child);
    int ckCmdMoveTransEx(CZlBase* source, const tagDVT2D& base, const tagDVT2D& move, double f, double angle,
                         int mirrorY, int mirrorX, int child);
    // A symbol in mode above first in the source's selection: plain copies of it with its
    // members (popped-in ones left out) trimming the figure where they land, then the trim
    // follow-up steps; otherwise the plain forms. The list form takes the source indexes.
    // The move then deletes the symbol from the source (its popped-in pieces stay there as
    // ordinary entities).
    int ckCmdCopyMovSymbEx(CZlBase* source, const tagDVT2D& move, int child, int select, const tagDVT2D* base,
                           double angle);
    int ckCmdCopyMovSymbEx(CZlBase* source, const CKIntAr& list, const tagDVT2D& move, int child, int select,
                           const tagDVT2D* base, double angle);
    int ckCmdMoveSymbEx(CZlBase* source, const tagDVT2D& move, int child, const tagDVT2D* base, double angle);
    // Without undo: copies of the listed entities of from (a group of source) as the Mov forms
    // make them, with the identifier bracket. 0 for a bad list.
    int ckCopyMovEx(CZlBase* source, CZlEntGrp* from, int n, const int* list, double dx, double dy, int select,
                    const tagDVT2D* base, double angle);
    // Font indexes of the entities first..last taken from the table from into this drawing's
    // by face name (faces it lacks are added); how many changed (db/edit/ops/put_pic.cpp).
    int ckModifyCZlFont(int first, int last, const CZlFont& from);
    // Placing every entity of source (another database: a loaded picture or symbol file) at
    // the end of this group: mirrored about the lines through basePt (mirrorY: the horizontal
    // one, first), scaled by scale and turned by (sin, cos) about it and moved by (dx, dy);
    // with useOrigin the source's base point is the centre and goes onto basePt. asSymbol
    // places a symbol: symbol (when given), else the source's first entity when it is a
    // symbol, heads the pass and the entities after it become its members; other symbols,
    // references and parametric entities are left out. Dimensions take unitLen (the
    // source's length unit) into this drawing's (fixed when they cannot); fonts go by face
    // name; OLE objects are re-made for this document (left out when they cannot be);
    // setLayer puts them on layer, select selects them; region receives their extent. The
    // number added (0: nothing, no change).
    int ckPutPicSym(CZlBase* source, CZlEnt* symbol, const tagDVT2D& basePt, double scale, double sin, double cos,
                    double dx, double dy, int mirrorY, int mirrorX, int asSymbol, int setLayer, USHORT layer,
                    int select, double unitLen, CKDReg2D* region, int useOrigin);
    // The same as one add step (1), committed when anything was added; count receives the
    // number. The symbol form places a symbol of mode (1 normal, 3 above, 5 below) at basePt
    // (+ (dx, dy) without useOrigin) with a copy of props when that holds items; a symbol of
    // another mode placed without select leaves nothing selected. Whether anything was added.
    int ckCmdPutPic(CZlBase* source, int child, int* count, const tagDVT2D& basePt, double scale, double sin,
                    double cos, double dx, double dy, int mirrorY, int mirrorX, int setLayer, USHORT layer, int select,
                    double unitLen, CKDReg2D* region, int useOrigin);
    int ckCmdPutSym(CZlBase* source, CZlEnt* symbol, const CZlProp* props, int mode, int child, int* count,
                    const tagDVT2D& basePt, double scale, double sin, double cos, double dx, double dy, int mirrorY,
                    int mirrorX, int setLayer, USHORT layer, int select, double unitLen, CKDReg2D* region,
                    int useOrigin);
    // After entities were read for document doc: every OLE object is made again for doc in its
    // place (same index and identifier, the old one deleted; kept when it cannot be copied);
    // with member set every entity's member byte becomes 1 (a symbol's mode normal).
    void _ckPostReadSymb(CZilDocBase* doc, int member);
    // Selection-backup marks (bit 11) while _CKMVar::sm_nMode_SelRestore is on: clears them
    // from every entity, or sets them on first .. first + count - 1, as one step each;
    // whether the step began (set: 1 without step when first is past the end).
    int ckCmdClearSelBackupBit(int child);
    int ckCmdSetSelBackupBit(int first, int count, int child);
    // In selection-restore mode 1 the backup becomes the entities marked with bit 11
    // (restorable when there is one).
    void _ckRecountBackupSel();
    // Bracket of appended entities: notes the identifier counter, the entity count and the
    // parametric count, and records parametric entities appended while withParams is set.
    // The end re-matches the appended entities' parameter points to the appended parameters
    // (points of parameters not appended go) and numbers those after the existing ones;
    // without appended parameters the appended entities lose their parameter points.
    // withParamPnts false: no appended entity carries parameter points (they are not visited).
    void ckAppendEntID_Begin(int withParams);
    void ckAppendEntID_End(bool withParamPnts = true);
    // The bracket of a reader of a whole entity section (identifiers are renewed, parameter
    // points follow their parameters, numbers keep their order): opens a recording bracket
    // unless one is open already (1 when it opened one); the end closes only what it opened.
    // withParamPnts as for ckAppendEntID_End.
    int _ckReadBracketBegin();
    void _ckReadBracketEnd(int opened, bool withParamPnts = true);
    // How many entities carrying parameter points (or their content flag) the framed record
    // readers (ckReadZilRecords) have added to the group.
    int ckGetReadParamPntsCn() const { return m_readPppCn; }

    // --- parameter numbering (db/special/param_grp.cpp; parametric: types 44, 45, 70) ---
    // One record per parametric entity, sorted by number; their count.
    int ckGetCKParamExeAr(CKParamExeAr& out);
    // Appends (index, identifier, number) of the listed (or the first n) parametric entities;
    // how many.
    int ckGetCKParam3NAr(int n, const int* indexes, CKParam3NAr& out);
    // Parametric entities among the listed (or the first n), or among first..last.
    int ckGetParamEntCn(int n, const int* indexes);
    int ckGetParamEntCn(int first, int last);
    // values[i] = measured value of the entity at triple i's index.
    int ckGetParamMrValues(int n, const _CKParam3N* triples, double* values);
    // Sorts the triples by number and gives the k-th the number start + 1 + k; extents of
    // changed entities into reg (reset first). 1 when a number changed.
    int ckShiftParamOrders(int start, int n, _CKParam3N* triples, CKDReg2D* reg);
    // Renumbers every parametric entity 1..n in their order; 0 when there is none.
    int ckReOrderParams(CKDReg2D* reg);
    // Moves the numbers of the other parametric entities up to make room for the inserted
    // triples (sorted by number); the shifted ones (old numbers) into out; how many.
    int _ckShiftParamOrdersOnInsert(int n, const _CKParam3N* inserted, CKParam3NAr& out, CKDReg2D* reg);
    // The present identifier of the entity at the index of the first triple holding the old
    // identifier; -1 when none.
    int _ckGetTheNewParamEntID(DWORD oldId, int n, const _CKParam3N* triples);
    // Gives the items the new identifiers of their parameters; unknown ones stay (drop 0) or
    // go (drop 1). 1, or with drop 1: 0 when no item is left.
    int _ckReMatchParam(CZlPppTbl& tbl, int n, const _CKParam3N* triples, int drop);
    // _ckReMatchParam over the tables of entities first..first + count - 1 (an emptied table
    // is freed).
    int ckReMatchParams(int first, int count, int n, const _CKParam3N* triples, int drop);
    // Frees the parameter-point tables of entities first..first + count - 1.
    void ckDelEntsParams(int first, int count);
    // After ckInc of a parametric entity outside a recording bracket: an entity whose number
    // takes an existing place moves the later ones up; reg grows by what changed.
    void _ckOnIncParam(CZlEnt* ent, int paramCnBefore, CKDReg2D* reg);
    // After inserting the listed entities: when some but not all of the group's parametric
    // entities are among them, the others move up to make room; region grows by what changed.
    void _ckEndInsertParams(int n, const int* indexes, CKDReg2D* region);
    // Dependencies of a new parametric entity on the parameters numbered before it.
    int _ckDetectParamlPreEff(CZlParamEnt* ent);
    int _ckDetectParamrPreEff(CZlParamEnt* ent);
    int _ckDetectParamAPreEff(CZlParamEnt* ent);

    // --- parameter points (db/special/param_grp.cpp) ---
    // One entry per displayed entity (index order, skipping the listed indexes) holding points
    // of parameter id (sorted by piece for composite curves); 1 when one was added.
    int ckGetParamPnts(DWORD id, CZlExPppTblAr& out, const std::vector<int>* skip = nullptr);
    // Removes the points of parameter id from every entity.
    void ckRemoveParamPnts(DWORD id);
    void ckEmptyParamPntsAr(CZlExPppTblAr& ar);
    void ckEmptySelParamPntsAr();
    // Deep copies of the selected parameter-point array, and back.
    void ckBackupPppTblAr(CZlExPppTblAr& copy);
    void ckRestorePppTblAr(const CZlExPppTblAr& copy);
    // Union of the extents of the points of every entry; 1 when one gave an extent.
    int ckGetParamPntsReg2D(const CZlExPppTblAr& ar, CKDReg2D* reg);
    // Gives the selected points the parametric entity's identifier and hands them to their
    // entities; with empty the array is emptied. The region is not used.
    int ckSetParamEffPnts(CZlParamEnt* ent, CKDReg2D* reg, int empty);
    // Indexes of the selected parametric entities in selection order; their number.
    int _ckGetSelParamEntAr(std::vector<int>& out);

    // --- parameter execution (db/special/param_exe_grp.cpp) ---
    // One parameter: the points of the entries move by the record's change (rec.m_iEnt is
    // the parametric entity, rec.m_dNewVal the value to take); with dissolve the entries
    // lose their points of the parameter instead and the parametric entity stays. mul -1
    // turns a length change the other way. Entities answering 0 go to fail; the parametric
    // entity takes its new measure. 1.
    int ckExecuteParam(const _CKParamExe& rec, CZlExPppTblAr& ar, int dissolve, int mul, CKUIntArray& fail);
    // The same as one undoable step (52) over the entries and the parametric entity, chained
    // to the open step with child; failures stay in theRmEntAr() for ckRemoveFailEnt;
    // coordinate dimensions follow a moved origin. 1.
    int ckCmdExecuteParam(const _CKParamExe& rec, CZlExPppTblAr& ar, int dissolve, int mul, int child);
    // With a parametric entity the caller holds (not necessarily in the group): no
    // dissolving, the parametric entity is not updated. The undoable form deletes its
    // failures itself. 1.
    int ckExecuteMrParam(CZlParamEnt* ent, const _CKParamExe& rec, CZlExPppTblAr& ar, int mul, CKUIntArray& fail);
    int ckCmdExecuteMrParam(CZlParamEnt* ent, const _CKParamExe& rec, CZlExPppTblAr& ar, int mul, int child);
    // Empties the failed-entity list.
    void ckClearFailArray();
    // Deletes the listed failures as one undoable delete and empties the list; 1 when
    // something was deleted.
    int ckRemoveFailEnt(int child);
    // Remembers the origin point and index of every listed (null: every) origin-kind
    // coordinate dimension; their number.
    int ckMakeDimzOrgAr(const std::vector<int>* indexes);
    // Coordinate dimensions following a remembered origin dimension and sharing its old
    // origin take its present one (one undoable origin change each); the arrays are
    // emptied. 1.
    int ckMoveDimzOrgVt(int child);

    // --- attribute changes (db/edit/ops/attr_chg.cpp) ---
    // Index lists are the caller's or, when null, the selection; an index outside the group
    // fails the operation before anything changes.
    // The common attributes of the selection; its count (0 when empty). With a map the map
    // of the attributes (bit 7 where they vary, bit 6 where no selected kind has one).
    int ckGetSelEntAttr(_CZlEntAttr* attr, _CZlEntAttrMAP* map);
    // Lists (into out, emptied first) the entities whose checked attributes differ from
    // attr; the count, 0 for a bad index.
    int ckGetSelEntIA_ChxCZlEntAttr(CKIntAr& out, const _CZlEntAttr& attr, const _CZlEntAttrMAP& map,
                                    const CKIntAr* list);
    // Without undo: gives the listed entities the checked attributes, then counters, drawing
    // groups, extents and (restore mode 1) the selection backup. 0 for a bad list.
    int ckChxCZlEntAttr(int n, const int* list, const _CZlEntAttr& attr, const _CZlEntAttrMAP& map);
    // The same as one step (48) over the entities that change; a hidden target layer is shown
    // afterwards. 0 when nothing is checked or changes, for a bad list, or when the step
    // could not begin.
    int ckCmdChxEntAttr(const _CZlEntAttr& attr, const _CZlEntAttrMAP& map, int child, const CKIntAr* list);
    // Every selected entity lies on layer.
    int ckIsSameLayer(int layer);
    // The used flags of the drawing groups from the group words of the entities.
    void ckUpdateTvGroupStatus();
    // Radius of the first selected circle (type 3) or arc; diff 0x80 when another differs by
    // 1e-6 or more, else 0. The selection count (0: none selected).
    int ckGetSelEntCircR(double* r, BYTE* diff);
    // Lists the circles and arcs whose radius differs from r by 1e-6 or more; the count.
    int ckGetSelEntIA_ChxCircR(CKIntAr& out, double r, const CKIntAr* list);
    // Without undo: circles take the radius, arcs keep their centre and scale their ends about
    // it. 0 for a bad list, an entity of another kind or a radius that is negative or infinite.
    int ckChxCircR(int n, const int* list, double r);
    // Without undo: sets (blank non-zero) or clears the blanked bit of the listed entities
    // (n -1: all), a block's members with it; region (emptied first) takes their extents.
    // 0 for a bad list.
    int ckChxBlankAttr(int n, const int* list, int blank, CKDReg2D* region);
    // The same as one step (109) after clearing the backup marks; undo gives every entity
    // its previous state. 0 for an empty or bad list or when the step could not begin.
    int ckCmdChxBlankAttr(const CKIntAr* list, int blank, int child);
    // Checked values (check bytes: bit 0 checked, bit 6 not applicable) and per-value
    // difference bytes (0x80: another selected entity differs by 1e-6 or more) below.
    // Arcs: radius, start and end angle, opening angle and length of the first selected arc;
    // diff[5] as the arc comparisons say. The selection count.
    int ckGetSelEntArcR2A(double* r, double* a1, double* a2, double* span, double* length, BYTE* diff);
    // Lists the arcs that the checked values (check[5]) would move by more than 1e-6.
    int ckGetSelEntIA_ChxArcR2A(CKIntAr& out, double r, double a1, double a2, double span, double length,
                                const BYTE* check, const CKIntAr* list);
    // Without undo: the checked radius, start point from a1, end point from a2, else the
    // opening angle, else the length. 0 for a bad list, a non-arc or bad values.
    int ckChxArcR2A(int n, const int* list, double r, double a1, double a2, double span, double length,
                    const BYTE* check);
    // Ovals (type 5) and elliptic arcs: two radii and the angle, a difference byte each.
    int ckGetSelEntOval2RA(double* r1, double* r2, double* angle, BYTE* d1, BYTE* d2, BYTE* d3);
    int ckGetSelEntIA_ChxOval2RA(CKIntAr& out, double r1, double r2, double angle, const BYTE* check,
                                 const CKIntAr* list);
    // Without undo: the checked values; elliptic arcs keep their ends on the new ellipse.
    int ckChxOval2RA(int n, const int* list, double r1, double r2, double angle, const BYTE* check);
    // Holes: radius, centre-line angle and extension.
    int ckGetSelEntHoleRA(double* radius, double* angle, double* ext, BYTE* d1, BYTE* d2, BYTE* d3);
    int ckGetSelEntIA_ChxHoleRA(CKIntAr& out, double radius, double angle, double ext, const BYTE* check,
                                const CKIntAr* list);
    int ckChxHoleRA(int n, const int* list, double radius, double angle, double ext, const BYTE* check);
    // Points: the shape code.
    int ckGetSelEntPntShape(int* shape, BYTE* diff);
    int ckGetSelEntIA_ChxPntShape(CKIntAr& out, int shape, const CKIntAr* list);
    int ckChxPntShape(int n, const int* list, int shape);
    // Z order of images and OLE objects: v 1 when the first one's value is non-zero.
    int ckGetSelEntZOrder(int* v, BYTE* diff);
    int ckGetSelEntIA_ChxZOrder(CKIntAr& out, int v, const CKIntAr* list);
    int ckChxZOrder(int n, const int* list, int v);
    // The same as one step (56) over the entities that change.
    int ckCmdChxZOrder(const CKIntAr* list, int v, int child);
    // Image scale (exact comparison) and inversion of monochrome images.
    int ckGetSelEntImgScale(double* s, BYTE* diff);
    int ckGetSelEntIA_ChxImgScale(CKIntAr& out, double s, const CKIntAr* list);
    int ckChxImgScale(int n, const int* list, double s);
    int ckCmdChxImgScale(const CKIntAr* list, double s, int child);
    // state: 1 when every entity of the list was listed, else 0x40.
    int ckGetSelEntIA_ChxImgReverse(CKIntAr& out, BYTE* state, const CKIntAr* list);
    int ckChxImgReverse(int n, const int* list);
    int ckCmdChxImgReverse(const CKIntAr* list, int child);
    // Texts: lists the text-bearing entities whose text differs from text.
    int ckGetSelEntIA_ChxCZlStr(CKIntAr& out, const QString& text, const CKIntAr* list);
    // Without undo: mode 2 keeps each entity's first line, mode 1 its other lines, any other
    // mode replaces the whole text. 0 for a bad list or an entity without text.
    int ckChxCZlStr(int n, const int* list, const QString& text, int mode);
    // The same as one step (50); without a list the changing selected entities.
    int ckCmdChxCZlStr(const CKIntAr* list, const QString& text, int child, int mode);
    // Multi-line alignment switch (low byte of value) of leader texts.
    int ckChxLTextMLA(int n, const int* list, int value);
    // Annotation scale: the selection holds scalable entities (blocks with withBlocks).
    int coIsEnableAnnScaleSel(int withBlocks);
    int coGetSelEntIA_AnnScale(CKIntAr& out, int withBlocks, const CKIntAr* list);
    int coAnnScale(int n, const int* list, double scale, int update);
    // The same over the selection as one step (78); 0 (nothing changed) when the step could
    // not begin.
    int coCmdAnnScale(double scale, int withBlocks, int child);
    // Without undo: each new entity selected or not, then put in the slot of the listed one.
    int ckChxCZlEnts(const CKIntAr& list, CZlEnt* const* ents, int select, int update);
    // Replacement as one step (51, 52); the group takes the new entities on success only.
    int ckCmdChxCZlEnt(int index, CZlEnt* ent, int select, int update, int child);
    int ckCmdChxCZlEnts(const CKIntAr& list, CZlEnt* const* ents, int select, int update, int child);
    // Records the entities of recList, then replaces those of list.
    int ckCmdChxCZlEntsMirror(const CKIntAr& recList, const CKIntAr& list, CZlEnt* const* ents, int select,
                              int update, int child);
    // Places the value text of the dimension at index by a position mode (1 standard, 2 free
    // offset, 3 at the point with direction code 1-4, 4 leader parallel to the measured line)
    // and a point of coordinate kind 1 (absolute) or 2 (relative to the text's base point), as
    // one replacement step (child: chained to the previous step); 0 and nothing changed for
    // bad arguments or entities (db/text/dim_textpos.cpp).
    int ckCmdChxDimTextPosAt(int index, short mode, short coordKind, tagDVT2D& pt, short dir, int child);
    // Changes the packet's dimension copy for the mode (other modes change nothing); 1.
    int ckChxDimTextPosAt(_CZlDimXPacket& packet, short mode, short dir);

    // --- dimension edits (db/edit/ops/dim_edit*.cpp) ---
    // Lists are the caller's (n indexes) or the selection; an index outside the group or an
    // entity that is no dimension fails the operation before anything changes.
    // Direction code of a dimension: 3 steeper than 45 degrees upwards, 2 downwards, 1 not
    // steeper and leftwards, 0 otherwise; 240 for ordinate dimensions (14); 0 outside 12-20.
    int ckGetSelDimDirection(CZlEnt* dim);
    // The list is not empty and names dimensions only.
    int ckIsAllEntDim(int n, const int* list);
    // Extended attributes of the selected dimensions (the first one's, side pairs exchanged
    // for odd direction codes), with map the merged map of all; dir: high nibble the first
    // one's code, low nibble the largest of the others'; textDiff 0x80 when the value texts
    // differ. The selection count, 0 when no dimension is selected.
    int ckGetSelDimExAttr(CZlDimExAttr* attr, _CZlDimExMap* map, int* dir, int* textDiff);
    // Collectors over the selection: scale changeable and scale text different; break
    // length different by 1e-6 or more; extended attributes different. The count.
    int ckGetSelEntIA_ChxCZlDimScale(CKIntAr& out, const char* scale);
    int ckGetSelEntIA_ChxCZlDimBreak(CKIntAr& out, double length);
    int ckGetSelEntIA_ChxCZlDimAttr(CKIntAr& out, const CZlDimExAttr& attr, const _CZlDimExMap& map);
    // Actions without undo; update recomputes the changed dimensions and the group region.
    // The break is on for a length other than 0; the value texts follow the new value.
    int ckChxCZlDimBreak(int n, const int* list, double length, int update);
    int ckChxCZlDimScale(int n, const int* list, const char* scale, int update);
    int _ckChxCZlDimAttr(int n, const int* list, const CZlDimExAttr& attr, const _CZlDimExMap& map, int update);
    // Value text (and with second the second text of coordinate dimensions) of every listed
    // dimension but kind 24.
    int ckChxCZlDimStr(int n, const int* list, const QString& text, int update, const QString* second);
    // Toggles the terminal side of every listed dimension the reversal applies to.
    int _ckChxDimTermRevserse(int n, const int* list, int update);
    // Coordinate dimensions whose origin lies within 1e-6 of oldPt take newPt; their regions
    // widen region (when given). No undo.
    int _ckCmdChxDimzOrg(int n, const int* list, const tagDVT2D& oldPt, const tagDVT2D& newPt, CKDReg2D* region);
    // Undoable forms (65, 66, 67, 64, 91, 105, 92); 0 and nothing changed when the list is
    // bad or the step could not begin.
    int _ckCmdChxCZlDimBreak(int n, const int* list, double length, int update, int child);
    int _ckCmdChxCZlDimScale(int n, const int* list, const char* scale, int update, int child);
    int _ckCmdChxCZlDimAttr(int n, const int* list, const CZlDimExAttr& attr, const _CZlDimExMap& map, int update,
                            int child);
    int ckCmdChxCZlDimStr(const CKIntAr* list, const QString& text, int update, int child, const QString* second);
    int ckCmdChxCZlDimStr(int n, const int* list, const QString& text, int update, int child, const QString* second);
    int _ckCmdChxDimTermReverse(int n, const int* list, int update, int child);
    int ckCmdChxDimzOrg(const CKIntAr& list, const tagDVT2D& oldPt, const tagDVT2D& newPt, CKDReg2D* region,
                        int child);
    // One dimension only: its line moves from p1 through p2; the move's result.
    int _ckCmdMoveDimLine(int n, const int* list, const tagDVT2D& p1, const tagDVT2D& p2, int update, int child,
                          int mode);
    // Steps over the sorted selection under a parent step (74); region receives the changed
    // extents.
    int ckCmdChxDimTermReverse(CKDReg2D* region);
    int ckCmdMoveDimLine(CKDReg2D* region, const tagDVT2D& p1, const tagDVT2D& p2, int unused, int mode);
    // Value text and, with withBreak, the break length of the selected dimensions.
    int ckCmdChxCZlDimValue(const QString* text, int withBreak, double length, int unused, const QString* second);
    // The dimension dialog's apply: break, scale, font and extended attributes.
    int ckCmdChxCZlDimAttr(const _CZlFont& font, const _CZlFontMap& fontMap, const CZlDimExAttr& attr,
                           const _CZlDimExMap& map, CKDReg2D* region, int unused);
    // The value texts of the dimensions from first on (blocks: their member groups) after
    // the length unit changed from unitBase (mm per unit).
    int ckReCalcDimNewUnitBase(double unitBase, int first);
    // Order numbers of parametric entities.
    int ckChxParamOrder(int n, const int* list, const int* values);
    int ckCmdChxParamOrder(int n, const int* list, const int* values, const int* old, int child);
    // Knot knotIdx[i] of each listed entity (null list: the selection) moves to pt; 1 when
    // any moved. 0 for a bad list or knot number.
    int ckChxKnotVt(int n, const int* list, const int* knotIdx, const tagDVT2D* pt);
    int ckCmdChxKnotVt(int n, const int* list, const int* knotIdx, const tagDVT2D* pt, int child);
    // Control point ctrlIdx[i] of each listed entity moves to pt.
    int ckChxCtrlVt(int n, const int* list, const int* ctrlIdx, const tagDVT2D* pt, DWORD mode);
    int ckCmdChxCtrlVt(int n, const int* list, const int* ctrlIdx, const tagDVT2D* pt, DWORD mode, int child);
    // One NURBS curve: clips by the track from control point ctrlIdx[0] to pts.
    int ckCmdChxKnotVt_Nurb(int n, const int* list, const int* ctrlIdx, const tagDVT2D* pts, int child);
    // Splits the entities the free tracks cut into their pieces (those on the tracks
    // selected) as steps joined to a marker step 26; 0 without free group or nothing found
    // (db/edit/ops/clip_track.cpp).
    int ckCmdClipFree(int mode, int child);
    // Every blanked entity of the group, then of the member groups of its blocks (in their
    // groups), takes blank as steps; the first failure ends it with 0. 1 with nothing to do.
    int ckCmdChxBlankAttrNest(int blank, int child);
    // The knot moves (control-point clips for _Nurbs) of each element in its own group, the
    // steps after the first recorded one as children; 1 when any was recorded.
    int coCmdChxKnotVt(const CoGrpEntKtAr& knots, const tagDVT2D* pt, int child);
    int coCmdChxKnotVt_Nurbs(const CoGrpEntKtAr& knots, const tagDVT2D* pt, int child);

    // --- chamfer and fillet of two entities (db/edit/ops/corner.cpp) ---
    // flags: bit 0 the first entity stays as it is, bit 1 the second; bit 2 the new line or
    // arc takes the first entity's attributes, else the drawing's defaults (flag word masked
    // with 0xA001 either way); bit 3 the chamfer's mode (second length as an angle). The ends
    // move as knot moves (43), a line that shrinks to nothing is deleted (21) when a new line
    // or arc takes its place, the new entity is added (1): the first recorded step takes child, the rest follow as children. 1 on
    // success; 0 with nothing recorded when nothing is picked, one entity is picked twice or
    // the cut fails. The public forms pick at the tolerance max(length, 10), at least 8
    // pixels of the active view; the corner forms where two ends meet (ckSelJoint2Objs).
    int ckCmdChamferPoint(double len1, double len2, const tagDVT2D* pt, int child, UINT flags);
    int ckCmdChamfer2Ent(double len1, double len2, const tagDVT2D* p1, const tagDVT2D* p2, int child, UINT flags);
    int ckCmdFilletPoint(double r, const tagDVT2D* pt, int child, UINT flags);
    int ckCmdFillet2Ent(double r, const tagDVT2D* p1, const tagDVT2D* p2, int child, UINT flags);
    // Inner forms on entities the caller picked: each entity must be the group's entity at its
    // index; knot (term) is the first entity's knot at the corner. A length (radius) below
    // 1e-6 only trims or extends both to their corner.
    int _ckCmdChamferPoint(double len1, double len2, const tagDVT2D* pt, int child, class CZlLine* l1,
                           class CZlLine* l2, int i1, int i2, int knot, UINT flags);
    int _ckCmdChamfer2Ent(double len1, double len2, const tagDVT2D* p1, const tagDVT2D* p2, int child, CZlLine* l1,
                          CZlLine* l2, int i1, int i2, UINT flags);
    int _ckCmdFilletPoint(double r, const tagDVT2D* pt, int child, CZlEnt* e1, CZlEnt* e2, int i1, int i2, int term,
                          UINT flags);
    int _ckCmdFillet2Ent(double r, const tagDVT2D* p1, const tagDVT2D* p2, int child, CZlEnt* e1, CZlEnt* e2, int i1,
                         int i2, UINT flags);
    // Each knot of ent at index that differs in copy moves there as one knot move (child in
    // and out: 1 after a recorded one); changed (when given) receives the last moved knot. 1
    // when any moved; 0 for different kinds or knot counts, or when a needed knot move cannot
    // be recorded.
    int _ckCmdChxFilletedTermVt(int index, CZlEnt* ent, CZlEnt* copy, int* child, int* changed);
    // The new entity's parameter points become the items of tbl at point code 607 + k (an arc:
    // every item for k = -1), each repeated with codes 607, 608 (and 609 for an arc); none
    // when nothing matches. The number of items matched.
    static int s_AddParamLn(const class CZlPppTbl* tbl, CZlLine* line, int k);
    static int s_AddParamArc(const CZlPppTbl* tbl, class CZlArc* arc, int k);
    // Two lines (or lines and arcs) with ends at one point near pt: the nearest hit first, the
    // second nearest among those with an end at its end nearer pt (with unique: the only one);
    // end outputs 1 for the end point, 0 for the start. 0 when there is no such pair
    // (db/select/sel_joint.cpp).
    int ckSelJoint2Objs(const tagDVT2D* pt, CZlEnt** e1, int* i1, int* end1, CZlEnt** e2, int* i2, int* end2,
                        int linesOnly, int unique);

    // --- fonts of text-bearing entities (db/edit/ops/attr_chg_font.cpp) ---
    // Index lists are the caller's or, when null, the selection; an index outside the group
    // fails the operation before anything changes. slot 0 is an entity's first font record,
    // 1 its second.
    // The font of the first selected entity that has one in slot, and the map of the
    // selection (bit 7 where the fonts differ, bit 6 where no selected kind has the
    // attribute). The selection count; 0 when nothing is selected.
    int ckGetSelEntCZlFont(_CZlFont* font, _CZlFontMap* map, int slot);
    // Lists (into out, emptied first) the entities with a font in slot that differs from font
    // under their kind's map ORed with map; the count.
    int ckGetSelEntIA_ChxCZlFont(const CKIntAr* list, CKIntAr& out, const _CZlFont& font, const _CZlFontMap& map,
                                 int slot);
    // Without undo: the checked attributes into each listed font of slot (an outline face
    // takes its width from the height unless the drawing allows own widths); with update the
    // regions, the group region and the counters, else the entities are invalidated.
    int ckChxCZlFont(int n, const int* list, const _CZlFont& font, const _CZlFontMap& map, int update, int slot);
    // The same as one step (49) over the entities that change; 0 when nothing changes or the
    // step could not begin.
    int ckCmdChxCZlFont(const CKIntAr* list, const _CZlFont& font, const _CZlFontMap& map, int update, int child,
                        int slot);
    // Font (slot 0) and leader attributes of the selection together under a parent step (73);
    // region receives the changed extents. 0 when neither changes.
    int ckCmdChxCZlPointrer(const _CZlFont& font, const _CZlFontMap& fontMap, const _CZlPointrerAttr& attr,
                            const _CZlPointerMap& attrMap, CKDReg2D* region, int child);

    // --- leader attributes (db/edit/ops/attr_chg_leader.cpp) ---
    // The selection's leader attributes from the drawing's defaults and the first selected
    // entity, with the map of the selection; the selection count (0: none selected).
    int ckGetSelCZlPointrerAttr(_CZlPointrerAttr* attr, _CZlPointerMap* map);
    // Lists the selected entities whose checked leader attributes differ; the count.
    int ckGetSelEntIA_ChxCZlPointrerAttr(CKIntAr& out, const _CZlPointrerAttr& attr, const _CZlPointerMap& map);
    // Without undo: the checked attributes into each listed entity; with update the regions
    // and the group region.
    int ckChxCZlPointrerAttr(int n, const int* list, const _CZlPointrerAttr& attr, const _CZlPointerMap& map,
                             int update);
    // The same as one step (53); without a list the changing selected entities.
    int ckCmdChxCZlPointrerAttr(const CKIntAr* list, const _CZlPointrerAttr& attr, const _CZlPointerMap& map,
                                int update, int child);

    // --- drawing order (db/edit/ops/order.cpp) ---
    // Whether the selection can move in front of (direction 0) or behind (1) another
    // order-able entity; the second argument is not used.
    int ckIsEnableChxOrderSel(int direction, int unused);
    // Without undo: the n listed entities (ascending indexes) move, in their order, directly
    // after (fore) or before (back) the entity at target; direction 1 is back. 0 for a bad
    // list or target (nothing changes).
    int ckForeOrder(int target, int n, const int* sorted);
    int ckBackOrder(int target, int n, const int* sorted);
    int ckChxOrder(int direction, int target, int n, const int* sorted);
    // Puts the entities that ckChxOrder (direction, target, n, sorted) moved back at their
    // former indexes.
    int ckChxOrderUndo(int direction, int target, int n, const int* sorted);
    // The sorted selection moved as one step (103), a symbol always with its members and never
    // into a symbol's run; 0 when nothing is selected or moves, or the step could not begin.
    int ckCmdChxOrder(int direction, int target, int child);

    // --- extended fill attributes and parts lists (db/edit/ops/attr_chg_fill.cpp) ---
    // The first selected fill's extended attributes and the map of the selected fills; their
    // number (0: none selected).
    int ckGetSelFillExAttr(_CZlFillExAttr* attr, _CZlFillExMap* map);
    // Lists the selected fills whose checked attributes differ; the count.
    int ckGetSelEntIA_ChxFillExAttr(CKIntAr& out, const _CZlFillExAttr& attr, const _CZlFillExMap& map);
    int ckChxFillExAttr(int n, const int* list, const _CZlFillExAttr& attr, const _CZlFillExMap& map);
    // The same as one step (54); without a list the changing selected fills.
    int ckCmdChxCZlFillExAttr(const CKIntAr* list, const _CZlFillExAttr& attr, const _CZlFillExMap& map, int child);
    // The dialog's pattern-type pick: attr and map take the new type and its pattern data.
    int ckGetSelFillExAttr_OnPatternTpChx(int type, _CZlFillExAttr* attr, _CZlFillExMap* map);
    // Parts lists: plist holds the first selected one, map the differences of the selected
    // ones; their number (0: none selected).
    int ckGetSelEntPList(CZlPlist* plist, CZlPlistMap* map);
    int ckGetSelEntIA_ChxPList(CKIntAr& out, const CZlPlist& plist, const _CZlEntAttrMAP& entMap,
                               const CZlPlistMap& plistMap);
    // Without undo (the caller records 63).
    int ckChxPlist(int n, const int* list, const CZlPlist& plist, const _CZlEntAttrMAP& entMap,
                   const CZlPlistMap& plistMap);
    // When the first selected entity is a parts list: gives its index and the table, dissolves
    // it into lines and texts appended to the database's current group (plstDecompose) with
    // its selected bit cleared for the while, and answers that result; 0 otherwise
    // (db/special/plist_decompose.cpp). The table stays for the caller to delete.
    int ckDecomposePlist(int* index, CZlPlist** plist);

    // --- file references (db/edit/ops/ref_chg.cpp) ---
    // Folder, scale and angle of the first selected reference; each byte gets bit 7 when
    // another selected reference differs. The selection count (0: none selected).
    int ckGetSelChxCZlRef(QString* folder, double* scale, double* angle, BYTE* folderByte, BYTE* scaleByte,
                          BYTE* angleByte);
    // Lists the selected references whose folder (scale or angle) differs.
    int ckGetSelEntIA_ChxCZlRefDir(CKIntAr& out, const QString& folder);
    int ckGetSelEntIA_ChxCZlRefEx(CKIntAr& out, double scale, double angle, BYTE scaleByte, BYTE angleByte);
    // 0 when a reference picture (29) of the group refers to the file at path (letter case and
    // kind of separator aside; with ignoreExtension both paths without their extensions), else
    // 1 (db/core/ent_grp_rpict.cpp).
    int ckChkSameRpict(const QString& path, int ignoreExtension);
    // Without undo: each listed reference moves to folder (takes the checked scale and
    // angle about its insertion point); region (when given) receives the new extents.
    int ckChxCZlRefDir(const CKIntAr& list, const QString& folder, CKDReg2D* region);
    int ckChxCZlRefEx(int n, const int* list, double scale, double angle, BYTE scaleByte, BYTE angleByte,
                      CKDReg2D* region);
    // The same as one step (70, 71).
    int ckCmdChxCZlRefDir(const CKIntAr& list, const QString& folder, CKDReg2D* region, int child);
    int ckCmdChxCZlRefEx(const CKIntAr& list, double scale, double angle, BYTE scaleByte, BYTE angleByte,
                         CKDReg2D* region, int child);
    // Normalising (the root group only): the reference at index is replaced by the entities of
    // its file appended at its place (a reference symbol gives a symbol of mode normal at the
    // insertion point named after the file, with the file's properties); region (when given)
    // widens by what was added. Whether anything was added; the reference stays.
    int ckNormlizeIncCZlRef(int index, CKDReg2D* region);
    // The same as one add step (1), committed when anything was added.
    int _ckCmdNormlizeIncCZlRef(int index, CKDReg2D* region, int child);
    // Each listed reference as its own add step (those after the first normalised one as
    // children); region (must be given, reset first) receives their union; the indexes of the
    // normalised ones are appended to normalised. Whether any was normalised.
    int _ckCmdNormlizeIncCZlRefs(const CKIntAr& list, CKDReg2D* region, int child, CKIntAr& normalised);
    // The listed references (null: the sorted selection) normalised, then the normalised ones
    // deleted as a child step (21); region (must be given) receives what changed. Whether any
    // was normalised.
    int ckCmdNormalizRef(const CKIntAr* list, CKDReg2D* region, int child);
    // The reference property page's change of the selected references: the checked folder,
    // scale and angle where they differ and, with normalise, normalising them, under one
    // parent step (75) unless child. 0 (nothing recorded) without selection, or when nothing
    // differs and normalise is clear; region (reset first) receives what changed.
    int ckCmdChxCZlRef(int normalise, const QString& folder, double scale, double angle, BYTE folderByte,
                       BYTE scaleByte, BYTE angleByte, CKDReg2D* region, int child);

    // --- tolerance frames, leaders and datums (db/edit/ops/attr_chg_gt.cpp) ---
    // The first selected tolerance entity's attributes and the selection's map; 0 when the
    // selection holds none.
    int ckGetSelGtAttr(_CMaGtAttr* attr, _CMmGtAttr* map);
    int ckGetSelEntIA_ChxGtAttr(CKIntAr& out, const _CMaGtAttr& attr, const _CMmGtAttr& map);
    // Parts of the frame attributes: line, K height, H height, colour. Collectors list (from
    // list, null: the selection) the tolerance entities whose part differs; actions set the
    // checked fields; the wrappers record 94, 95, 96, 97.
    int ckGetSelEntIA_ChxGtL(const CKIntAr* list, CKIntAr& out, const _CMaGtL& part, const _CMmGtL& map);
    int ckGetSelEntIA_ChxGtK(const CKIntAr* list, CKIntAr& out, const _CMaGtK& part, const _CMmGtK& map);
    int ckGetSelEntIA_ChxGtH(const CKIntAr* list, CKIntAr& out, const _CMaGtH& part, const _CMmGtH& map);
    int ckGetSelEntIA_ChxGtC(const CKIntAr* list, CKIntAr& out, const _CMaGtC& part, const _CMmGtC& map);
    int ckChxGtL(int n, const int* list, const _CMaGtL& part, const _CMmGtL& map);
    int ckChxGtK(int n, const int* list, const _CMaGtK& part, const _CMmGtK& map);
    int ckChxGtH(int n, const int* list, const _CMaGtH& part, const _CMmGtH& map);
    int ckChxGtC(int n, const int* list, const _CMaGtC& part, const _CMmGtC& map);
    int ckCmdChxGtL(const _CMaGtL& part, const _CMmGtL& map, int child, const CKIntAr* list);
    int ckCmdChxGtK(const _CMaGtK& part, const _CMmGtK& map, int child, const CKIntAr* list);
    int ckCmdChxGtH(const _CMaGtH& part, const _CMmGtH& map, int child, const CKIntAr* list);
    int ckCmdChxGtC(const _CMaGtC& part, const _CMmGtC& map, int child, const CKIntAr* list);
    // The frame at index takes data (98); the datum at index takes label (99).
    int ckCmdChxGtD(int index, const _CTvTolerD& data, int child);
    int ckCmdChxGtDtm(int index, const QString& label, int child);
    // Every part with a checked map byte, the first recorded with child; 1 when any recorded.
    int ckCmdChxGtBttr(const _CMaGtBttr& attr, const _CMmGtBttr& map, int child, const CKIntAr* list);
    int ckCmdChxGtAttr(const CKIntAr* list, const _CMaGtAttr& attr, const _CMmGtAttr& map, int child);
    // Datum labels of tolerance frames (mode 1), datum symbols (mode 2) or both, each once,
    // appended to list (with withBlocks also those in blocks); the list's count.
    int coGetDatumList(int mode, QStringList& list, QString& work, QString& label, int withBlocks);

    // --- deleting, inserting and splitting (db/edit/ops/ent_grp_del.cpp) ---
    // Index lists of the edits are the caller's or, when null, the sorted selection; an index
    // outside the group fails the edit before anything changes.
    // Deletes the listed entities as one step (21), protecting ordinate origins and repairing
    // joined dimension chains (no terminals are gathered with join set unless the first
    // listed entity heads a chain continued in further layers); region (when given)
    // receives what changed. Deleted indexes leave the touch list, the others move down.
    // 1 once the list is resolved; 0 without list and selection, for a bad index, or when the
    // step could not begin (nothing changes then).
    int ckCmdDel(CKIntAr* list, int join, CKDReg2D* region, int child);
    // Replaces the entity at index by the n pieces (the group takes them) as one step (24);
    // the first piece takes the entity's identifier. 0 (the pieces deleted, nothing changed)
    // for a bad index or argument or when the step could not begin.
    int ckCmdSplit(int index, int n, CZlEnt** pieces, int child);
    // Inserts the n entities at index as one step (3 with interrupt, else 2); position (when
    // given) names an entity the caller deselected for the insertion, which undo selects
    // again. The region grows by the inserted extents. 0 (the entities stay the caller's)
    // for a bad index or argument or when the step could not begin.
    int ckCmdInsert(int index, int n, CZlEnt** ents, int child, CKDReg2D* region, int interrupt, int* position);
    // An empty step of the code that heads the child steps recorded after it; 1 when recorded.
    int ckCmdParent(USHORT type);
    // Without undo. Deletes the n listed entities (ascending): symbols release their
    // members, dimensions of the given chains (termCn first and last indexes) repair their
    // joins; region (reset first) receives what changed. n, or 0 (nothing changed) when an
    // index lies outside the group.
    int ckDel(int n, const int* sorted, int termCn, const int* termFirst, const int* termLast, CKDReg2D* region);
    // Puts the entity at index (0..count) with its extent (recalculated with recalc) in the
    // group extents when displayed; counters wait for _ckEndInsert. 0 for a bad index.
    int _ckDoInsert(int index, CZlEnt* ent, int recalc);
    // The same for n entities at ascending final indexes in one pass.
    int _ckDoInsertSorted(int n, const int* indexes, CZlEnt* const* ents, int recalc);
    // Closes a series of _ckDoInsert: counters with the selection; region (when given) the
    // extent of the listed entities. 1.
    int _ckEndInsert(int n, const int* indexes, CKDReg2D* region);
    // Inserts n entities at index (0..count); unless keepId each gets a new identifier and
    // is touched; regions recalculated into region (when given); with update the group
    // extents and counters are rebuilt. 0 for a bad index or argument (nothing changes).
    int _ckInsert(int index, int n, CZlEnt* const* ents, int update, int keepId, CKDReg2D* region);
    // Deletes and removes the entities first..first+n-1; with update the group extents and
    // counters are rebuilt. 0 for a bad range (nothing changes).
    int _ckRemove(int first, int n, int update);
    // The entity at index becomes ent (it takes the old identifier; the old one is deleted);
    // with update the counters and the group extents. 0 for a bad index or no entity.
    int ckChxCZlEnt(int index, CZlEnt* ent, int update);
    // Replaces the entity at index by the n pieces: the first takes its place (and
    // identifier), the others follow it (new identifiers unless keepId). 0 for a bad index.
    int ckSplit(int index, int n, CZlEnt* const* pieces, int keepId = 0);
    // Puts ent back at index and removes the n - 1 entities after it. 0 for a bad range.
    int ckSplitUndo(int index, CZlEnt* ent, int n);
    // Deleting one dimension of a joined or layered chain and its helpers (ent_grp_del.cpp,
    // dim_chain.cpp); 0 (nothing changed) for a bad index or a failed step.
    int ckCmdDelDim(int index, double step, CKDReg2D* region, int child, int& mode);
    int ckCmdMergeDim(int index, CKDReg2D* region, int child);
    int ckCmdDecDimLay(int layers, double step, int first, int last, CKDReg2D* region, int child,
                       const tagDVT2D* dir);
    int ckDecDimLay(int layers, double step, int first, int last, CKDReg2D* region, const tagDVT2D* dir);
    CZlEnt* ckMergeDim(int index, CKDReg2D* region);
    int ckIsEnableDelDim();

    // --- joined and layered dimension chains (db/edit/ops/dim_chain.cpp) ---
    // CZlDim::s_ckGetDimJoinTopLay / s_ckGetDimJoinEndLay over the group's entities.
    int ckGetDimJoinTopLay(int index, int lowest, int withLayStart);
    int ckGetDimJoinEndLay(int index);
    // The listed entities (null: entities 0..n-1) that are joined linear or half dimensions
    // into out; 0 when the group has none (of the selection unless all).
    int ckGetDimJoinAr(int n, const int* list, int all, CKIntAr& out);
    // For every listed joined dimension the first and last member of its chain, each chain
    // once; the count.
    int ckGetDimJoinTerminalAr(int n, const int* list, int all, CKIntAr& tops, CKIntAr& ends);
    static int s_ckGetDimJoinTerminalAr(CZlEnt* const* ents, int count, int n, const int* list, CKIntAr& tops,
                                        CKIntAr& ends);
    // The last dimension at or above lowest with a non-zero join byte (its index into index);
    // null when none.
    CZlEnt* ckGetLastDimJ(int* index, int lowest);
    // The linear dimension to continue from: walking back over the trailing linear dimensions,
    // one of the layer based at org (nearest to pick when given); -1 when none.
    int ckFindPreviusSameLayDiml(const tagDVT2D& org, int layer, const tagDVT2D* pick);
    // What inserting into the dimension's chain may do (3, 2, 1; 0 for none).
    static int s_ckGetEnableInsertDimStatus(CZlEnt* dim);
    // The same for the entity at index, or with -1 for the one selected entity.
    int ckGetEnableInsertDimStatus(int index);
    // Splits the dimension at index at pt (undoable); 0 when pt does not split it.
    int ckCmdSplitDim(int index, const tagDVT2D& pt, CKDReg2D* region, int child);
    // Inserts a dimension to pt into the layered chain of the dimension at index (undoable).
    int ckCmdInsLayDim(const tagDVT2D& pt, int index, double spacing, CKDReg2D* region, int child);
    // Layered: ckCmdInsLayDim, else ckCmdSplitDim; index -1 the first selected entity.
    int ckCmdInsDim(const tagDVT2D& pt, int index, double spacing, CKDReg2D* region, int child, int layered);
    // The span of the listed dimensions (spans[i] for the i-th); joined chains touched are
    // recomputed whole. The undoable form records code 102.
    int _ckChxDimSpanEx(int n, const int* list, const double* spans, int update);
    int _ckCmdChxDimSpanEx(int n, const int* list, const double* spans, int update, int child);

    // --- aligning the texts of ordinate dimensions (db/edit/ops/dim_align.cpp) ---
    // One ordinate dimension selected and another of the group can be aligned with it.
    int ckIsDimoAlignAble();
    // The reference (ref -1: the first selected entity) and the ordinate dimensions that can
    // be aligned with it, in array order; the count.
    int ckGetAllAlignAbleDimo(int& ref, CKIntAr& out);
    static int s_ckGetDimoAlignDir(CZlEnt* const* ents, int n, const int* list, tagDVT2D* dir, int ref);
    static void s_ckGetDimoArrayDistances(const tagDVT2D& dir, CZlEnt* const* ents, int n, const int* list,
                                          double* out);
    // Aligned distances of the positions taken in order (ascending distances).
    static void s_ckGetDimoArrayAlignedDistances(double gap, int refPos, int n, const int* order, const double* d,
                                                 double* aligned);
    static void s_ckGetAlignDimoArrayShiftsH(double gap, const tagDVT2D& dir, CZlEnt* const* ents, int refPos, int n,
                                             const int* list, double* shifts, double plotScale);
    // shifts: n + 1 values (the last one the further shift value of every listed dimension).
    int ckGetAlignDimoArrayShifts(int ref, int n, const int* list, double* shiftBase, double* shifts);
    int ckAlignDimo(int ref, int n, const int* list);
    void ckChxDimoArrayShifts(int n, const int* list, double shiftBase, const double* shifts);
    void _ckPostChxDimoArrayShifts(int n, const int* list);
    // Undoable alignment (code 69); 0 for fewer than two dimensions. With select the listed
    // dimensions become the selection.
    int ckCmdAlignDimo(int ref, const CKIntAr& list, int child, int select);
    // Deleting every construction line (also inside blocks with includeBlocks) that passes
    // the display and selection filters; a block left empty goes too. child: in and out.
    int coIsAbleDelAllCLine(int includeBlocks);
    int coCmdDelAllCLine(int includeBlocks, int& child);

    // Opens an undo step: 1 on a work database; else the undo tree's answer.
    int ckOnCmdBegin(USHORT type, int join, void* param);
    // Closes the step: aborted with ok 0, else committed; nothing on a work database.
    void ckOnCmdEnd(int ok, void* param);

    // --- nesting ---
    // The database's root group (null without database).
    CZlEntGrp* thisGrpRoot() const;
    // This is the root group.
    bool coIsEntGrpRt() const;
    // This is the group being edited and drawing of the edited block is not switched off.
    bool coIsEntGrpEd() const;
    // The database's document (null without database).
    CZilDocBase* thisDbDoc() const;
    // The owner entity is a block.
    bool coIsBlockGrp() const;
    // The group reached by n entity indexes downward (references and blocks); null when a
    // step names anything else. n = 0 gives this group.
    CZlEntGrp* coGetGrpAt(int n, const int* path);
    // The path of entity indexes from the root down to this group; 1.
    int _coFindGrpIAr(CKUIntArray& path) const;
    // Clears the extent cache of the owner entity and every owner above; 0 for a root group.
    int coInvalidateNest();
    // Clears trim bits 0-1 as given; bit 2 passes bit 1 to the parent; with bit 1 the member
    // groups of references and blocks of kind bit 3 are invalidated too.
    void coInvalidateTrim(UINT bits);
    // The member group of a block (99) or a reference symbol or picture (28, 29); null for
    // others.
    static CZlEntGrp* s_coGetMemberGrp(CZlEnt* ent);

    // ---- offset and trim commands (db/edit/ops/offset_trim.cpp); each one undo step ----
    // Offsets the chain of lines and arcs (or a circle) by each distance to side +1 (flip 0)
    // or -1, the pieces joined at their corners; curve is reordered in place. 1 when at least
    // one offset was added.
    int ckCmdPutOffset(CZlSubGrp* curve, int flip, short n, const double* distances, int child);
    // The offset copies of the chain of the kind (ckLinkPreForOffset) added with attr; 0 when a
    // piece cannot be offset.
    int ckPutOffset(CZlSubGrp* curve, int kind, int side, double distance, _CZlEntAttr* attr);
    // Moves the end of entity index nearer to pick to the projection of target (extends too).
    int cxCmdTrimToPointAt(int index, const tagDVT2D* pick, const tagDVT2D* target, int child);
    // Trims the entity whose end is nearest to pick to its crossing with the entity at
    // boundaryPick (the crossing nearest to sidePoint).
    int cxCmdTrimToEntAtPoint2(const tagDVT2D* pick, const tagDVT2D* boundaryPick, const tagDVT2D* sidePoint,
                               int child);
    int cxCmdTrimToEntAtPoint(const tagDVT2D* pick, const tagDVT2D* boundaryPick, int child);
    // Erases the part of entity index between the projections of first and second: split or
    // deleted, 1; else 0.
    int cxCmdPartEraseEntAt(int index, const tagDVT2D* first, const tagDVT2D* second, int child);

    // ---- clipping by the loop and free track groups (db/edit/ops/clip_track.cpp) ----
    // ckCmdClipLoop with loop set, else ckCmdClipFree.
    int ckCmdClip(int loop, int side, int crossing, int clineMode, int join);
    // Replaces the entities the loops cut by their pieces (those inside, or on the tracks
    // with side, selected) as steps joined to a marker step 25; 1 when anything was found.
    int ckCmdClipLoop(int side, int crossing, int clineMode, int join);
    // The same pieces without editing (the caller owns them): inside pieces, then those of
    // the tracked entities.
    int ckGetClipLoop(int side, int crossing, int clineMode, std::vector<CZlEnt*>& out);
    // The selected pieces of the free clip without editing (the caller owns them).
    int ckGetClipFree(int clineMode, std::vector<CZlEnt*>& out);
    // Pieces of the tracked entities of grp, cut at the tracks' cut ends and at loops: cut
    // receives the entities and counts their piece counts.
    int _ckGetClipOnTrimAr(CZlPtrkGrp* grp, CZlSubGrp* loops, CKIntAr& cut, CKIntAr& counts,
                           std::vector<CZlEnt*>& pieces, int selectWhole, int includeSymb, int clineMode,
                           int selOnTracks, const CKIntAr* polyLines);
    int _ckGetClipOnTrimArPoly(const CKIntAr& lines, CZlPtrkGrp* grp, CZlSubGrp* loops, CKIntAr& cut,
                               CKIntAr& counts, std::vector<CZlEnt*>& pieces, int selectWhole, int selOnTracks);
    // The entities crossing the loops split into new entities outside and inside; 1 when
    // some piece lies inside.
    int _ckGetClipLoopTrimAr(CZlPtrkGrp* grp, CZlSubGrp& loops, CKIntAr& cut, std::vector<CZlEnt*>& outside,
                             std::vector<CZlEnt*>& inside, int clineMode, int side, int crossFlag,
                             const CKIntAr* polyLines);

    // ---- trimming and masks (ent_grp_trim.cpp) ----
    // Splits the entities by the closed outline (its chains) into the tracks inside and
    // outside (appended); the number of tracks added. clineMode 0 all, 1 no construction
    // lines, else only them; tolerance 0..100 widens region and the line test, +100 records
    // only entities wholly inside.
    int _ckCalTrimPtrkAr(CZlSubGrp& outline, int nChains, const int32_t* counts, const CKDReg2D& region,
                         CZlPtrkGrp& inside, CZlPtrkGrp& outside, int clineMode, int tolerance, int selectedOnly,
                         int skipSource);
    // Builds the trim figures of the group and of the groups its blocks and references hold.
    void coBuildTrimFig();
    // Drops the trim figures that the trim state does not keep.
    void coClearTrimFig();
    // Trims every figure before the last mask by the masks after it.
    void _coBuildTrimFig(const CKIntAr& masks);
    // The mask blocks and the holders (blocks and references 28, 29) in group order,
    // construction lines left out; 1 when holders is not empty.
    int coGetEntIArTrim(CKIntAr& masks, CKIntAr& holders);
    // The loop of the mask at index and its box; null when it is no mask or has no box.
    _CTvLoop* coGetRgnLoopAt(int index, CKDReg2D& region);
    // The figure's tracks with the hidden ones flagged (owned by the caller); null when
    // nothing or everything (allHidden 1) is hidden by the n masks.
    CZlPtrkGrp* coGetEntTrimPtr(CZlEnt* figure, int n, const int* masks, int& allHidden);
    // The first mask over the figure (extent reg) and each further one.
    CZlPtrkGrp* coGetEntTrimPtr(CZlEnt* figure, const CKDReg2D& reg, int mask, int& allHidden);
    CZlPtrkGrp* coGetEntTrimPtr2(CZlPtrkGrp* tracks, CZlEnt* figure, const CKDReg2D& reg, int mask,
                                 int& allHidden);
    // Tracks of piece cut by the outline, those inside flagged (emptied when none is);
    // whollyInside 1 when the piece lies inside uncut.
    int coCalEntTrimPtr(CZlEnt* ignored, CZlEnt* piece, CZlSubGrp& outline, int nChains, const int32_t* counts,
                        CZlPtrkGrp& tracks, int& whollyInside);
    // Refines the visible tracks of the figure by a further outline (box: the mask's box).
    int coCalEntTrimPtr2(CZlEnt* figure, CZlSubGrp& outline, int nChains, const int32_t* counts,
                         const CKDReg2D& box, CZlPtrkGrp& tracks, int& allHidden);

    // --- member hit tests (db/special/block_select.cpp) ---
    // The first member, in order, that the drawing displays for selection, that passes the
    // property and selection filters in force and (while the group's construction lines are
    // hidden) is no construction line, hit at the point / crossed by the segment (two points);
    // its outputs stand. 0 when none is or the point / segment is beyond the members' reach.
    int _ckSelectM(const tagDVT2D* pt, int* part, double* dist);
    int _ckSelectCrossM(const tagDVT2D* seg);

    // --- display test ---
    // Whether the entity is displayed under the drawing's display settings (mode -1: the
    // current mode). Blanked entities need the show-blanked switch.
    int ckExIsEnableDispEnt(CZlEnt* ent, int mode);

    // --- extents (queries) ---
    // 0 when empty; else the stored extent including construction lines and 1.
    int ckGetReg2DCline(CKDReg2D* reg);
    // Recomputes both stored extents from the cached entity extents of the displayed
    // entities; out receives the one without construction lines (with them when withCLines).
    int ckReGetReg2D(CKDReg2D* out, int withCLines);
    // True when both stored extents are empty (as ckReGetReg2D leaves them without entities).
    bool coIsReg2DEmpty() const;
    // Marks the stored extents current as the additions (ckInc) grew them, for a caller that
    // knows they are what ckCalReg2D(nullptr, this) would compute.
    void coValidateGrownReg2D() { _coValidate(); }
    // The same walk, each entity filing itself; construction lines only where visible.
    // Returns the OR of the bits (1 plain extent, 2 construction-line extent).
    UINT coReGetReg2D(CKDReg2D* out, CKDReg2D* outAll);
    // Recalculates every (or every selected) entity's extent, then ckReGetReg2D(out, 0).
    int ckCalReg2D(int selectedOnly, CKDReg2D* out);
    // The same, then coReGetReg2D.
    UINT coCalReg2D(int selectedOnly, CKDReg2D* out, CKDReg2D* outAll);
    // Recalculates the listed entities; out receives the union; 0 when n exceeds the count.
    int ckCalReg2D(int n, const int* list, CKDReg2D* out);
    // Union of the cached extents of entities first to last (last cut to the final index);
    // 0 when first is not below the count.
    int ckGetReg2D(int first, int last, CKDReg2D* out);
    // Union of the ranges firsts[i] .. firsts[i] + counts[i] - 1; 1 when any gave an extent.
    int ckGetReg2D(int n, const int* firsts, const int* counts, CKDReg2D* out);
    // Union of the cached extents of the listed entities; 0 when n exceeds the count.
    int ckGetReg2D(int n, const int* list, CKDReg2D* out);
    // ckCalReg2D of everything with the database's update counter raised.
    int ckUpdateAllEnts(CKDReg2D* out);
    int ckUpdateEnts(int selectedOnly, CKDReg2D* out);
    int ckUpdateEnts(int n, const int* list, CKDReg2D* out);
    // Union of the cached extents of the non-construction entities, without display tests.
    int ckGetReg2D_DrawLayer(CKDReg2D* out);
    // Extent for zooming to everything displayed.
    int ckGetReg2D_ZoomAll(CKDReg2D* out, int withCLines);
    // Extent of the displayed selected entities.
    int ckGetReg2D_Sel(CKDReg2D* out, int withCLines);
    // Extent of what prints, in print orientation.
    int ckGetReg2D_Print(CKDReg2D* out);
    // Extent for symbol trimming over entities first to last; 0 when last is not below the count.
    int ckGetReg2DSymbTrim(int first, int last, CKDReg2D* out, int withSymbols);
    // The same over a list; 0 when n exceeds the count.
    int ckGetReg2DSymbTrim(int n, const int* list, CKDReg2D* out, int withSymbols);
    // The same over the selection; 0 when nothing is selected.
    int ckGetSelReg2DSymbTrim(CKDReg2D* out, int withSymbols);
    // Extent of the text frame of a text (its stored box), leader text, balloon, marker or
    // dimension; 0 for other entities.
    int ckGetTxtBoxReg2D(CZlEnt* ent, CKDReg2D* out);

    // --- printability, colours, layers ---
    // 1 as soon as a displayed non-construction entity is of a printable type.
    int ckIsPrintAble();
    // The same over the selection.
    int ckIsSelPrintAble();
    // Marks the used palette indexes 1-263 in map (index i at i - 1); unless accumulating
    // returns 16 plus the number of marked indexes among 9-255, else 0.
    int coGetColorUsedMap(BYTE* map, int withRefs, int accumulate);
    // Recomputes the in-use marks of the layers; 1 when an entity lies on a shown layer.
    int ckReSetLayerStatus();
    // Gives entities first to last the layer; blocks pass it to their members at every depth.
    void ckSetLayer(int first, int last, USHORT layer);

    // --- fonts ---
    // Maps a font record from the global font table to the drawing's; 0 without record,
    // drawing or font.
    int _ckOnIncZlEntWithFont(_CZlFont* rec);
    // Whether something is selected and every selected entity carries a font.
    bool ckIsFontEditAble() const;
    // Whether a balloon or marker of the second kind is selected.
    bool ckIsExistSelDTxEnt() const;

    // --- scales and construction lines of nested groups ---
    // The scale of the group's contents (nesting scale of the database for a root group).
    double coGetScaleR();
    // The environment's scale factor conversion of the group's scale.
    double coGetScaleD();
    // The environment's unit length (plain) or times coGetScaleR.
    double coGetD2I_Unit(int plain);
    // Whether the construction lines of this group are visible.
    int coIsVisGrpCLine();
    // Whether construction lines of this nested group snap.
    int coIsGrpSnapCLine();

    // --- lengths and lookups ---
    // The group's own length (the object's: 0).
    using CKObjZil::ckCalLength;
    // Sum of the lengths of the listed entities (indexes used as they are).
    double ckCalLength(int n, const int* list);
    // Sum of the lengths of the selected entities.
    double ckCalLengthSel();
    // The selection's length plus that of the free path tracks (db/select/sel_measure.cpp).
    double ckExCalLength();
    // The area enclosed by the loop tracks, or without loop tracks by the closed shapes among
    // the selected curves (closed curves and simple rings of open ones); their centroid, the
    // second moments about the horizontal (ix) and vertical (iy) axis through it and their
    // extent (outputs may be null). 0, with the centroid at (0, 0) and both moments 0, when
    // nothing is closed or the area is not above 0.
    double ckCalArea(tagDVT2D* centroid, double* ix, double* iy, CKDReg2D* extent);
    // The hint when its entity is a clone of ent; else the first clone by type and
    // identifier; -1 when none.
    int ckFindCloneZlEnt(CZlEnt* ent, int hint, UINT mode);

    // --- curves to arcs (db/geom/to_arc.cpp) ---
    // Converts the selected ovals, elliptic arcs and NURBS curves (ckIsToArcAble), in selection
    // order up to the first index outside the group, into arcs and lines added to the root
    // group (_kToArc); the converted entities keep their flags (and stay selected), the others
    // are deselected. The arguments are not read. The number of entities added.
    int ckToArc(int* unused1, CZlEnt** unused2);

    // --- parts-list lines (db/core/ent_grp_plist.cpp) ---
    // One tab-separated line of field values per entity that gives a value, in group order,
    // for entities displayed and passing the line filter (0 all, 1 no construction lines,
    // other only construction lines) and, when locFilter is set, the selection filters;
    // equal lines merged when a field is "_COUNT". The number of lines.
    int _ckGetPListProp(int n, const ZlPropName* names, QStringList& out, int lineFilter, int locFilter);
    // The line of one entity; 1 when a field other than the count got a value.
    int _ckMergePropItemForPlist(CZlEnt* ent, CZlProp* prop, int n, const ZlPropName* names, QString& line,
                                 int countIndex);

    // --- properties ---
    // Empties out, then copies the first selected entity's properties into it. 0 with no
    // selection or one selected entity without properties; 1 when one selected entity has
    // them or every selected entity has the same list (or none); 2 when the lists differ.
    int ckGetSelProp(CZlProp& out);
    // Every selected entity gets a copy of p (none when p is null or empty); the property
    // selection is then invalidated. Nothing without a selection.
    void ckSetSelProp(const CZlProp* p);
    // Deletes the item of that name from every selected entity (an emptied record goes);
    // 1 and the property selection invalidated when one was deleted, else 0.
    int ckDelSelProp(const char16_t* name);
    // Clears both lists and merges every entity's property pairs into them; the number of
    // pairs added.
    int ckGetAllPropList(QStringList& names, QStringList& values);

    // --- services of selection, editing, drawing and texts used by the database ---
    // --- selection (db/select/ent_grp_sel.cpp, sel_pick.cpp, sel_area.cpp) ---
    // Clears the clip selection, then select-all with symbol mode 0, markups left out.
    int ckExSelectAll(int select, int clineMode, int backupKind, int useFilters);
    // The clip selection (clip_sel.cpp): emptied (1 when it held tracks); its extent; the
    // extent of the selection and the clip selection together (0 when nothing contributes).
    int ckClearClipSel();
    int ckGetClipSelReg2D(CKDReg2D* out);
    int ckExGetSelReg2D(CKDReg2D* out);
    // Deselects the listed members (rebuilt); 1 when every position was inside the group.
    int ckSelOffArray(int n, const int* list);
    // --- selection by position, attribute and template for scripts (db/select/sel_api.cpp) ---
    // Entities on a locked or background layer are left alone throughout. Select: the bit
    // (kept clear on a masked entity) and an entry of the selection list.
    int ckSelOnEnt(int pos);
    int ckSelOffEnt(int pos);
    void ckSelOnAll();
    void ckSelOffAll();
    // Acts on the valid positions; 1 only when every position was valid (and, for select, a bit was set).
    int ckSelOnArray(int n, const int* list, int deselectFirst);
    int ckSelOnBetween(int first, int last, int deselectFirst);
    int ckSelOffBetween(int first, int last);
    int ckSelOnSymbMember(int pos);
    // The construction-line byte of the selection record in force (0 any, 1 none, other only).
    BYTE ckSetSelConstSw(BYTE sw);
    BYTE ckGetSelConstSw();
    // Selections by attribute: each starts from an empty selection (ckSelColor, ckSelLType
    // and ckSelPen keep it for an out-of-range value).
    int coSelColor(const MCOLOR& colour, int byRgb);
    int ckSelColor(short colour);
    int ckSelEntId(long long id);
    int ckSelGroup(short group);
    int ckSelLayer(short layer);
    int ckSelLType(BYTE ltype);
    int ckSelPen(BYTE pen);
    int ckSelEntType(int code);
    // The group selections with the selection filter recomputed and the construction-line byte.
    int ckSelectAll(short symbMode);
    int ckDeselectAll(short symbMode);
    int ckSelectRect(const tagDVT2D& a, const tagDVT2D& b, short symbMode);
    int ckDeselectRect(const tagDVT2D& a, const tagDVT2D& b, short symbMode);
    // Pick at p; tolerance not above 0: 8 pixels of the active view, 1.0 without one.
    int ckSelectPoint(const tagDVT2D& p, double tolr, short symbMode);
    int ckGetSelRect(tagDVT2D* mn, tagDVT2D* mx);
    // The search filter built item by item on the selection record in force.
    int ckSetSFilterColor(WORD colour);
    int ckSetSFilterEntType(int code);
    int ckSetSFilterGroup(short group);
    int ckSetSFilterLayer(short layer);
    int ckSetSFilterLType(BYTE ltype);
    int ckSetSFilterPen(BYTE pen);
    int ckSetSFilterProp(const char16_t* name, const char16_t* value);
    void ckClearSFilter();
    // Search by template and map (bytes 0-2, 4-6, 8) and type or kind group code (0 any).
    int ckFindEntAll(CKUIntArray& out, const _CZlEntAttr& tmpl, const _CZlEntAttrMAP& map, int type);
    int ckFindEntArea(CKUIntArray& out, const _CZlEntAttr& tmpl, const _CZlEntAttrMAP& map, int type,
                      const tagDVT2D& a, const tagDVT2D& b);
    // At the installed pick state: the nearest match, symbols and non-construction lines first on a tie.
    int ckFindEntPoint(int* outPos, const _CZlEntAttr& tmpl, const _CZlEntAttrMAP& map, int type,
                       const tagDVT2D& p);
    int _ckIsFindAble(CZlEnt* ent, const _CZlEntAttr& tmpl, const _CZlEntAttrMAP& map, int type, int clineMode);
    int cxGetNearestPointExist(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist);
    // Whether an entity type code matches a type or kind group code of the search.
    static int s_ckIsFindType(int type, int code);
    // Typed pickers of markups, blocks and symbols, blanked entities (markups not skipped).
    int ckSelObjMarkup(const tagDVT2D* p, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                       int clineMode);
    int ckSelObjBlockAndSymb(const tagDVT2D* p, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                             int clineMode);
    int ckSelObjBlanked(const tagDVT2D* p, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                        int clineMode);
    // The member mask of dynamic symbols (mode 1) or of symbol files (other modes).
    int ckSelSymbMask(int mode, CKDReg2D* region);
    // Backup of the selection (kind 1 step back, 2 restore; list null: the selection list);
    // 0 and no backup when nothing is selected.
    int ckBackupSel(int kind, int* list);
    // Select-next cycling over the candidates of the last ckSelectObj.
    int ckSelectNext(int* outIndex);
    int ckSelectNextAt(int position, int* outIndex);
    int ckGetSelNextCount();
    int ckGetSelNextAt();
    int ckIsAbleSelNext();
    void ckEmptySelNextAr();
    // Step back and restore of the backup; the update tests say whether one of the kind exists.
    int ckOnSelStepBack();
    int ckOnUpdateSelStepBack();
    int ckOnSelRestore(int symbolMode);
    int ckOnUpdateSelRestore();
    int ckClearAllSelMaskBit(int keepSelected);
    int ckSetSelMaskBit(CZlEnt* ent, int index);
    int ckClearSelMaskBit(CZlEnt* ent, int index);
    // Makes the next ckSelectObj mask the entity it selects.
    void ckSetSelMaskNext(int on) { m_selPick.maskNext = on ? 1 : 0; }

    // Adding to and removing from the selection (selecting skips masked entities).
    void ckIncSel(int index);
    void ckIncSel(int first, int last);
    // Negative entries i stand for the index -1 - i.
    void ckIncSelEx(int n, const int* list);
    void ckDecSel(int n);
    void ckDecSelEx(int n, const int* list);
    int _ckSelDecObj(CZlEnt* ent);
    void _ckSelOn(int n, const int* list, int rebuild);
    void _ckSelOff(int n, const int* list, int rebuild);
    void _ckGetChxSelOffArray(CKIntAr& out);
    void _ckGetChxSelOnArray(CKIntAr& out);

    // Picking by a point at the installed pick state (nearest rule; filter: count then indexes).
    int _ckSelObj(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int includeSel, int clineMode,
                  const int* filter, int* part, double* dist, CZlEnt* extra, int skipMarkups);
    int _ckSelObjReverse(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int includeSel, int clineMode,
                         const int* filter, int* part, double* dist, CZlEnt* extra, int skipMarkups, int areaRule);
    int _ckSelObjCnt(const tagDVT2D* pt, std::vector<CZlEnt*>& outEnts, CKIntAr& outIndexes, int includeSel,
                     int clineMode);
    int _ckSelObjFromValid(const tagDVT2D* pt, CZlEnt** ents, int n, const int* indexes, CZlEnt** outEnt,
                           int* outIndex);
    int _ckGetNearestObj(const tagDVT2D* pt, CZlEnt** ents, int n, const int* indexes, CZlEnt** outEnt,
                         int* outIndex, double* dist);
    int _ckGetObjNearest(const tagDVT2D* pt, CZlEnt** outEnt, int includeSel, int clineMode, double* dist);
    int _ckGetObjNearestCnt(const tagDVT2D* pt, std::vector<CZlEnt*>& outEnts, int includeSel, int clineMode);
    // The interactive pick; 1 when the selection changed. changed receives the entries that
    // left and joined the selection.
    int ckSelectObj(int deselect, const tagDVT2D* pt, CKDReg2D* region, CZlEnt** outEnt, int* outIndex, int unused,
                    int toggle, int clineMode, int symbMode, int backupKind, CKIntAr* changed, const int* filter);
    int _ckSelectObj_IsChxSelSymb(int select, int count, CZlEnt** ents, int symbIndex);
    void _ckRestoreSelForNext();

    // Symbols and their members.
    int _ckSelSymbMemberPre(int first, int count, CZlEnt** ents, int select);
    int _ckSelSymbMember(int first, int count, CZlEnt** ents, int select, CKDReg2D* region, int trial);
    int _ckSelectSymb(int deselect, int toggle, int symbIndex, int symbMode, int count, CZlEnt** ents,
                      CKDReg2D* region, int* memberCn);
    void _ckClearBackupSel();
    int _ckRestoreSel(int symbMode);

    // Crossing by a segment seg[2]: selecting, and collecting without selecting.
    int ckSelectCross(int deselect, const tagDVT2D* seg, int toggle, int clineMode, int symbMode, int backupKind,
                      CKDReg2D* region, const int* filter);
    int ckSelectCross(CKIntAr& out, const tagDVT2D* seg, int clineMode, int symbMode, int includeBlocks);

    // Area selections.
    int ckSelFindSymb(tagDVT2D* pt, int selected, int clineMode);
    // With grown: when the call only selected members (none unselected, no symbol's), the
    // indexes of those it selected, ascending; otherwise it is left empty.
    int ckSelectRect(int deselect, CKDReg2D* rect, int outside, int toggle, int clineMode, int symbMode,
                     int backupKind, const int* filter, std::vector<int>* grown = nullptr);
    // Against the closed loop of the group's fence track; 0 without one.
    int ckSelectPolygon(int deselect, CKDReg2D* region, int outside, int toggle, int clineMode, int backupKind,
                        const int* filter);
    int ckSelectPolygon(int, tagDVT2D*, CKDReg2D*, int, int, int, int, int) { return 0; }
    // The polygon selection against the closed polygon of n points.
    int _ckSelectPolygonVts(int n, const tagDVT2D* poly, int deselect, CKDReg2D* region, int outside, int toggle,
                            int clineMode, int backupKind, const int* filter);
    int ckSelectAll(int select, int clineMode, int backupKind, int useFilters, int symbMode, int skipMarkups);

    // Trace and loop selections into path tracks (auto_trace.cpp, loop_auto.cpp).
    int ckSelAutoTraceFree(int remove, const tagDVT2D* pt, CZlPtrkGrp* free, CKDReg2D* region, int shift,
                           int ctrl, int clineMode, int option, const int* filter);
    int ckSelAutoTraceLoop(int remove, const tagDVT2D* pt, CZlPtrkGrp* loop, CKDReg2D* region, int shift,
                           int ctrl, int clineMode, int loopOption);
    int ckSelLoopAuto(int remove, const tagDVT2D* pt, CZlPtrkGrp* loop, CKDReg2D* region, int shift, int ctrl,
                      int clineMode, int loopOption);
    int coSelLoopAuto(int remove, const tagDVT2D* pt, CZlPtrkGrp* loop, CKDReg2D* region, int shift, int ctrl,
                      int clineMode, int loopOption, int navOption);
    int coSelLoopAutoEx(int remove, const tagDVT2D* pt, CZlPtrkGrp* loop, CKDReg2D* region, int shift, int ctrl,
                        int clineMode, int loopOption, int navOption);
    // Tracing of connected entities (auto_trace.cpp): the trace from a pick into a track
    // group (loop: must close around the pick), one step of it and its two junction searches.
    int ckAutoTrace(const tagDVT2D* pt, int n, const int* cands, int pickedIdx, CZlEnt* picked, CZlPtrkGrp* grp,
                    CKDReg2D* region, int loop);
    int _ckAutoTraceNextOne(int n, const int* cands, int side, BYTE dir, BYTE startBits, const tagDVT2D* cur,
                            int curIdx, CZlEnt* curEnt, tagDVT2D* nextPt, BYTE* nextDir, BYTE* cutEnd,
                            BYTE* cutStart, int* nextIdx, CZlEnt** nextEnt, CZlPtrkGrp* grp);
    int _ckTraceTermOnEnt(const CKIntAr& near, int side, BYTE dir, const tagDVT2D* cur, int curIdx, CZlEnt* curEnt,
                          _CKTraceHit& hit);
    int _ckTraceEntOnTerm(const CKIntAr& near, int side, BYTE dir, int curIdx, CZlEnt* curEnt,
                          _CKTraceHit& hit);
    // The entities taking part in the loop search: of this group, or of this and every other
    // group of the drawing (loop_auto.cpp); the array's count.
    int _ckGet_kEntAr_ForSelLoop(COkEntAr& out, int optA, int optB);
    int _coGet_kEntAr_ForSelLoop(COkEntAr& out, int optA, int optB, int groupOption);
    // Line pop (pop_line.cpp): the lines a fence touches are trimmed, joined, extended to
    // their junctions and replaced as one undo step (81); 1 when lines were replaced.
    int ckPopLine(const tagDVT2D* pts, int n, const BYTE* layers);
    int ckPopLine(CZlSubGrp& fence, const BYTE* layers);
    // Marks (0x100) the lines that touch the fence; their number.
    int ckPopLinePickup(CZlSubGrp& fence, const BYTE* layers);
    // The working pieces of the marked lines, clipped by the loops among them or joined.
    int ckPopLineGet(CZlSubGrp& out);
    int ckDoPopLine(CZlSubGrp& fence, CZlSubGrp& work);
    int ckPopLinePut(CZlSubGrp& work);
    int ckPopLineUndo(const std::vector<CZlEnt*>& news, UINT firstNewId, std::vector<CZlEnt*>& olds,
                      const std::vector<int>& indexes, CKDReg2D* region);
    int ckPopLineRedo(std::vector<CZlEnt*>& news, int firstNewIndex, const std::vector<CZlEnt*>& olds,
                      const std::vector<int>& indexes, CKDReg2D* region);
    // Crossing trim (db/edit/ops/trim_cross.cpp): knot knotIdx[i] of each listed entity (null
    // list: the first n of the selection) moves to pts[i]; with record 1 as one undo step (80,
    // child: chained to the previous step). 1 when any moved; 0 and nothing moved for a bad
    // list or knot number, or when the step cannot be recorded.
    int ckCmdTromCrossVt(int n, const int* list, const int* knotIdx, const tagDVT2D* pts, int child,
                         int record);
    int _coNavObj(const tagDVT2D* pt, CZlEntGrp** outGrp, int* outIndex, CZlEnt** outEnt, int clineMode,
                  int navOption);
    // The nearest crossings with other entities on both sides of pt on the entity; 0 when pt
    // lies outside its parameter range or it has none (db/edit/ops/clip_track.cpp).
    int _ckGetAutoClipPnt(CZlEnt* ent, int index, const tagDVT2D* pt, tagDVT2D* a, tagDVT2D* b, int clineMode);
    int _coGetAutoClipPnt(CZlEnt* ent, int index, const tagDVT2D* pt, tagDVT2D* a, tagDVT2D* b, int clineMode,
                          int navOption);
    // Automatic-dimension points (db/select/auto_dim.cpp): the points of the kinds in mask
    // and the crossings of cross found in box, merged into the group's list (toggled with
    // toggle, else removed with remove, else added); horizontal: direction non-zero. 1 when
    // points were found; the last argument is not read.
    int ckSelAutoDimVts(int remove, int horizontal, int mask, int cross, int skipParallel, CKDReg2D* box,
                        int toggle, int unused);
    // The search's candidates: the displayed members meeting region, by kind and clip mask
    // (lines also with lineSwitch); the lists are emptied first. The number of crossing
    // candidates, points, symbols and holes.
    int ckClipAutoDim(int clipMask, BYTE lineSwitch, const CKDReg2D* region, std::vector<CZlEnt*>& cross,
                      std::vector<CZlEnt*>& lines, std::vector<CZlEnt*>& circs, std::vector<CZlEnt*>& arcs,
                      std::vector<CZlEnt*>& holes, std::vector<CZlEnt*>& symbs, std::vector<CZlEnt*>& points);
    // The listed points and their count (when n is given); null when the list is empty.
    const tagDVT2D* ckGetAutoDimVts(int* n);
    void ckEmptyAutoDimVts() { theAutoDimVtAr().SetSize(0); }
    // --- parameter-point picks (db/select/param_pick.cpp) ---
    // Merges into the selected parameter-point array (remove and toggle: the merge rules; passed
    // only handed on) what every displayed entity but skip answers to the pick; markups,
    // blanked entities, parametric entities unless allowed, blocks with skipBlocks and, with a
    // region, entities apart from it answer nothing. 1 when one answered.
    int ckSelParamPnts(int remove, int kind, int n, const tagDVT2D* pts, int passed, int toggle, int skip,
                       CKDReg2D* region, int allowParam, int skipBlocks);
    // The same for the entity at index alone (unused is not read).
    int ckSelParamPnts(int remove, int kind, int n, const tagDVT2D* pts, int passed, int toggle, int unused,
                       int index, int allowParam, int skipBlocks);
    // The fillet pick: the two lines touching the radius parameter's circle at the polygon's
    // tangent points 0 and 2 (codes 609-614), then what the other entities meeting region answer
    // (radius, large-arc and diameter dimensions of the same radius against region's box). 1
    // when the fillet was found, else 0 and nothing merged.
    int ckSelParamFilletPnts(int remove, int kind, int n, const tagDVT2D* pts, int passed, int toggle, int skip,
                             CZlParamEnt* radius, CKDReg2D* region, int allowParam);
    // The entity's fillet answer toggled into the selected array; 0 when it answers nothing.
    int ckAddParamFilletPnts(CZlEnt* ent, int index, int n, const tagDVT2D* pts);
    // The two fillet lines of the selected array and the fillet polygon of their tangent points
    // (out5: p0, (p2.x, p0.y), p2, (p0.x, p2.y), p0); 0 (indexes -1 where not found) unless both.
    int ckGetFilletHitEnts(int& first, int& second, tagDVT2D* out5);
    // Association of an older drawing's radius parameter (the entity before index) with the
    // circles, arcs and radial dimensions of its centre and radius; other entities answer the
    // pick. circlesOnly limits the visit to round and radial kinds and fills. 1 when merged.
    int ckSelParamPntsOldV(int remove, int kind, int n, const tagDVT2D* pts, int passed, int toggle, int index,
                           CKDReg2D* region, int circlesOnly);
    // The symbol's border made from the selected loop (db/select/param_pick_symb.cpp); with
    // carry the points the loop's entities hold for the selected parametric entities become
    // the symbol's, as points of its border pieces. 0 when no outline can be made.
    int ckGetSymbOutLine(CZlSymb* symb, int carry);

    // Symbol checks and masks.
    int ckIsSymbOpeEditAble(int selectMembers);
    int ckIsEnableRegSymb();
    int ckIsEnableRegSymbSel();
    int ckIsEnableDynaRegSymb();
    int ckIsEnableDynaRegSymbSel();
    // The selection can become a block; two or more entities can be merged.
    int ckIsEnableMerBlockSel();
    int ckIsEnableMerge();
    int _ckSelSymbMaskDyna(CKDReg2D* region);
    int _ckSelSymbMaskFile(CKDReg2D* region);
    int _ckSelMaskBlock(CKDReg2D* region);
    int _ckSelMaskOrderAble(CKDReg2D* region);

    // Modes of the last ckSelectObj, read by select-next; the mask-next-pick switch.
    struct _CKSelPickMem {
        int deselect = 0;
        int toggle = 0;
        int symbMode = 0;
        int maskNext = 0;
        int backupKind = 0;
    };
    const _CKSelPickMem& theSelPickMem() const { return m_selPick; }

    // Moves every entity of the group by the vector.
    void ckChxZlEntGrpOrgVt(double dx, double dy);
    // --- printing (db/core/ent_grp_print.cpp) ---
    // Prints the members on a printing surface: OLE and images under, paints, figures,
    // dimension and text-pointer parts, texts, OLE and images over, then the clip texts
    // masked; in a fixed-colour mode one pass per shown pen. Always 1.
    int ckPrint(CKDC* dc);
    // One pass over the members (only the printable selection when there is one); 1.
    int _ckPrint(CKDC* dc);
    // The OLE and image entities lying under (under 1) or over (0) the figures; 1.
    int _ckPrintOLE(CKDC* dc, int under);
    // The listed entities (count entries of list, indexes into ents), each with its print
    // pen and its selection cleared for the call; 1.
    int ckPrintEnts(CKDC* dc, CZlEnt** ents, int count, const int* list);
    // Figures and texts of the listed dimensions and text-pointer entities (turned by the
    // print angle when it is not 0); 1.
    int ckPrintDimFigs(CKDC* dc, CZlEnt** ents, int count, const int* list);
    int ckPrintDimStrs(CKDC* dc, CZlEnt** ents, int count, const int* list);
    int ckPrintTxPtrFigs(CKDC* dc, CZlEnt** ents, int count, const int* list);
    int ckPrintTxPtrStrs(CKDC* dc, CZlEnt** ents, int count, const int* list);
    // 0 for a block's group, else the drawing's print angle (radians); 1 (0 for a null out).
    int coGetPrintAngle(double* out);
    // Replaces the members by copies turned by minus the print angle about the print origin,
    // the members kept aside (theEntArAside). Nothing (1) when the angle is 0 and force is 0.
    // 0 with the group as it was when a copy cannot be made or copies are already in place.
    int ckPrintDupDBCreate(int force);
    // Deletes the turned copies and gives the group its members back; 1. Nothing when the
    // angle is 0 and force is 0, or when no members are kept aside.
    int ckPrintDupDBDel(int force);
    // The group's extent (recomputed with its parent when stale): 1 when it has width and
    // height; else the stored extent with construction lines when there are members (1); 0.
    int coGetBoxReg2D(CKDReg2D* out);
    // Tells every block whose scale follows the paper scale (detail blocks) the change.
    void coOnEnvPScaleChx(double scale);
    // The insertion point of the first block with the identifier; 0 when none.
    int cxGetBlockPos(UINT id, tagDVT2D* out);
    // Fills target (emptied first) with duplicates of the members, mapping their fonts when
    // the drawings differ, then recounts it and copies both extents. 0 when a member cannot
    // be copied: nothing is left of the copies and target is unchanged.
    int _ckCopy_ZlEntGrp(CZlEntGrp& target);
    // Draws the group for an OLE container (db/draw/server_draw.cpp); 1.
    int ckDrawOLEServer(CKDC* dc);
    // --- blocks and symbols across revisions (db/file/native/symb2block.cpp, block2ref.cpp) ---
    // Turns every symbol of the group with its members into a block (a symbol without members
    // is deleted); the number of symbols met.
    int coConvSymb2Block();
    // The same for the symbol at index; 1 when a block was made, 0 when the symbol had no
    // members (it is deleted) or index is no symbol.
    int _coConvSymb2Block(int index);
    // Replaces blocks made from symbols (every block in a group that is not the root) by their
    // members, nested ones first; 1 when anything was separated.
    int coSepBlockSymb();
    // The blocks nested in the block at index separated, then its members put in its place
    // (the block deleted); the number of members put in.
    int _coSepBlockSymbRep(int index);
    int _coSepBlockShift(int index, std::vector<CZlEnt*>& members);
    // After a drawing's entities are read: symbols turned into blocks unless
    // _CKMVar::sm_bNotConvSymb2Block is set, and blocks made from symbols separated when the
    // drawing asks for it (CZlBase::m_bSepBlock).
    void coConvSymbAfterRead();
    // Font numbers of an entity's two font records against the drawing's font table for a
    // write: a number not below the table's count becomes 0. The numbers as they were (-1 for
    // no record or number 0): the first returned, the second in second.
    int ckModifyZilFont(CZlEnt* ent, int& second);
    // Puts back the numbers ckModifyZilFont returned (those not -1).
    void ckModifyBakZilFont(CZlEnt* ent, int first, int second);
    // The same mapping into the old font table of the oldest layout: each non-zero number is
    // replaced by the number of its font's name in table (added when missing; a number beyond
    // the drawing's table takes entry 0's name). Put back with ckModifyBakV4Font.
    int ckModifyV4Font(CZlEnt* ent, CZlFont* table, int& second);
    void ckModifyBakV4Font(CZlEnt* ent, int first, int second);
    // The same for the entities from index first on (those a placement reader added); the
    // entities before it are left alone.
    void coConvSymbAfterRead(int first);
    int coConvSymb2BlockFrom(int first);
    int coSepBlockSymbFrom(int first);
    // Members of the symbol at index (the marked entities after it up to the next symbol) and,
    // in popIn, how many of them carry the pop-in bit.
    int coGetSymbMemberOneCn(int index, int* popIn);
    // Indexes of the entities of a type code into list; their number.
    int coGetIArOfEntType(int type, CKIntAr& list);
    // Members (nested ones included) of the blocks that can become symbols again (all with
    // flattenAll), of the selected blocks only with selOnly.
    int coGetBlockMemberCnEx(int selOnly, int flattenAll);
    // Copies the entities into target for the older edition: flattened blocks become a symbol
    // header (unless flattenAll) and their members marked as symbol members (flags bit 0
    // inside a flattened block, bit 1 for pop-in members); attrBits are added to every copy.
    // 0 when an entity cannot be copied.
    int _coDup2Zorp(CZlEntGrp& target, int flags, WORD attrBits, int flattenAll);
    // The entity records that writing for the drawing's target revision adds for balloons and
    // markers (written as symbols with their pieces), over the group or, when the drawing
    // writes the selection only, the selected entities (db/edit/ops/merge_txptr.cpp).
    int ckGetDTxPnt2SymbCn(int unused);

    // --- solving dimensions and holes into plain entities (db/edit/ops/dim_solve.cpp) ---
    // Replaces the selected dimensions by the texts, lines, circles and dots that draw them,
    // as one step under a parent step (74): the pieces are added (one step of code 1 each,
    // never selected), then the dimensions deleted. Other selected entities are left as they
    // are. 1 on success (group extent and counters recomputed, backup selection cleared);
    // 0 without a selected dimension (no step) or when a step fails (the steps recorded so
    // far stay). region is not used.
    int ckCmdSolveDim(CKDReg2D* region);
    // Adds the pieces of every listed dimension (other entities are passed over) as child
    // steps; 0 at the first piece that cannot be added.
    int _ckCmdSolveDim(int n, const int* indexes);
    // The same for the selected holes under parent step 108: each becomes its circle and two
    // crossing centre lines.
    int ckCmdSolveHole(CKDReg2D* region);
    // Adds circle, horizontal and vertical centre line of every listed hole as child steps;
    // 0 at the first failure, else 1 (also for an empty list).
    int _ckCmdSolveHole(int n, const int* indexes);
    // Whether a coordinate dimension can be written unchanged for an older revision: always
    // for other entities; an origin (kind 24) only before a next entity, and then when its
    // first switch is on or the next entity is a coordinate dimension of another kind.
    static int ckIsWritableDim(CZlEnt* dim, CZlEnt* next);
    // The number of entities that writing for the database's target revision adds for its
    // dimensions (negative when it leaves some out), over the group or, when the database
    // writes the selection only, over the selected entities. mode 0 is the native file's.
    int ckGetDim2CompCn(int mode);

    // --- writing for older revisions (db/file/records/older_*.cpp) ---
    // The down-conversion of one dimension for target revision rev: 0 write it as usual, 1
    // members have been written (write it as a symbol member), 2 written or replaced (write
    // nothing more). mode 1 drawing sections, 2 symbol files (symbol-member form), 99 the
    // member list of a block (what the conversion makes goes into a new block, written as
    // one record). Without file and dimension: resets the block-name counters, 0.
    int ckChxDim2Compatible(plat::CFile* file, CZlDim* dim, int rev, int mode);
    // A balloon or marker (23, 24, 56, 57) as a symbol followed by the entities that draw it
    // (symbMode 2: those entities alone, in the symbol-member form): 0 write it as usual, 2
    // written. Without file and entity: resets the symbol-name counters, 0.
    int ckChxDTxPointer2Symb(plat::CFile* file, CZlEnt* ent, int rev, int symbMode);
    // The most entity records the tolerancing conversions add for target revision rev (0 from
    // 12): below 11 every tolerance frame, leader and datum, at 11 the symbol members only
    // (selected ones with selOnly).
    int _coGetGtEnt2EntArCnExMax(int rev, int selOnly);

    // --- blocks, drawing groups and joins (db/edit/ops/block_*.cpp, merge.cpp) ---
    // Merge kinds: 0 nothing, 1 several entities or one ordinary entity, 2 one symbol, 3 one
    // symbol-file reference, 4 one picture-file reference.
    // For the sorted list: a symbol goes into both lists and its member run into del, an
    // entity with symbol byte 0 into both, a member listed without its symbol into neither;
    // the count of merge.
    int _coGetMerBlockAbleAr(int n, const int* list, CKIntAr& merge, CKIntAr& del);
    int _coDetectMerBlockKind(int n, const int* list);
    int coSDetectMerBlockKind();
    // Fills the block's member group with unselected duplicates of the listed entities, in
    // list order (symbols with their members, references with their contents); 0 when one
    // cannot be copied (the member group is then empty).
    int ckMerBlock(CZlBlock* block, int dimMode, int n, const int* list);
    // Whether a block is selected.
    int ckIsEnableSepBlockSel();
    // The listed blocks and the sum of their member counts (nested counted with nested).
    int _ckGetIArBlcok(int n, const int* list, CKIntAr& blocks, int* memberTotal, int nested);
    // 1 with block scale / group scale in factor when the block fixes its dimensions and its
    // scale differs from the group's; else 0 and factor 1.
    int _coGetSepBlockDimScaleX(CZlBlock* block, double* factor);
    // Appends duplicates (for this group) of the block's members, nested blocks separated too
    // with nested; dimensions rescaled by _coGetSepBlockDimScaleX. 0 when a member cannot be
    // copied (nothing appended).
    int _ckSepBlock(CZlBlock* block, std::vector<CZlEnt*>& out, int nested);
    int _ckSepBlock(int n, const int* list, std::vector<CZlEnt*>& out, int nested);
    // Makes the prepared block (layer, flags and name set) out of the selection under parent
    // step 83; the block is destroyed when nothing can be merged or the step cannot begin.
    int ckCmdMerBlock(CZlBlock* block, int dimMode, int packLayers, int child);
    // Replaces the selected blocks by their members under parent step 84.
    int ckCmdSepBlock(int child, int nested);
    // Block changes without undo; every listed entity must be a block (else 0, nothing changed).
    int ckChxBlkScale(int n, const int* list, double scale);
    int ckChxBlkZScale(int n, const int* list, double zscale);
    int ckChxBlkZPScale(int n, const int* list, double zscale, double scale);
    int ckChxBlkType(int n, const int* list, int type);
    int ckChxBlkDimFix(int n, const int* list, int flag);
    int ckChxBlkMode(int n, const int* list, int mode);
    // The selected blocks, ascending.
    int ckGetSelBlockAr(CKIntAr& out);
    // -1 when the first selected entity is not a block, else its block type.
    int coGetSelBlkType();
    // The common values of the selected blocks with their map bytes; the selection count.
    int ckGetSelChxBlock(CZlBlkChx& out);
    // Undoable block changes over the selected blocks; 0 without one.
    int ckCmdChxBlkType(int type, int child);
    int ckCmdChxBlkScale(double scale, int child);
    int ckCmdChxBlkZScale(double zscale, int child);
    int ckCmdChxBlkScaleD(double scaleD, int child);
    int ckCmdChxBlkDimFix(int flag, int child);
    int ckCmdChxBlkMode(int mode, int child);
    int ckCmdChxBlkZPScale(double zscale, double scale, int child);
    int ckCmdChxBlkName(const QString& name, int child);
    // The checked values of out (map bytes of CZlBlkChx) as one step; 1 when any was recorded.
    int ckCmdChxBlock(const CZlBlkChx& values, int child);
    int ckCmdChxBlockD(const CZlBlkChx& values, int child);
    // Drawing groups 0-9 (other numbers are refused with 0).
    int ckRemoveTvGroup(int group);
    int ckSelGetTvGroupEnts(int group);
    int ckSelPutTvGroupEnts(int group);
    // Joining touching lines, arcs and elliptic curves of the selection (db/edit/ops/merge.cpp).
    int _ckFilteMerge(CKIntAr lists[6]);
    int _ckGetMergeSyCn(int first, int n, const int* sorted);
    int _ckMergeOne(int* keyFound, int key, CZlEnt* ent, int pos, int n, const int* list, BYTE* marks,
                    CZlEnt** result, CKIntAr& deleted, int attrFlag);
    int _ckMerge(int key, int n, const int* list, std::vector<CZlEnt*>& made, CKIntAr& replaced, CKIntAr& deleted,
                 int attrFlag);
    int _ckMergeSy(int key, const CKIntAr& members, std::vector<CZlEnt*>& made, CKIntAr& replaced,
                   CKIntAr& deleted, int attrFlag);
    int ckMerge(int key, int total, CKIntAr lists[6], std::vector<CZlEnt*>& made, CKIntAr& replaced,
                CKIntAr& deleted, int attrFlag);
    int ckCmdMerge(int child, int attrFlag);

    // --- drawing on a surface (see zldraw in db/draw/draw_db.h and draw_attr.h) ---
    // The whole group: members in class order, then the clip texts; the result of ckDraw.
    int ckDrawRoot(CKDC* dc);
    // The listed members in unselected style (navigation style with its draw-as bit).
    int ckDrawEnts(CKDC* dc, CZlEnt** ents, const CKIntAr& list);
    // The listed members in selected style.
    int ckDrawSelEnts(CKDC* dc, CZlEnt** ents, const CKIntAr& list);
    // The listed members for layer, bitmap and server drawing (unselected, hidden ones left out).
    int ckDrawLayerEnts(CKDC* dc, CZlEnt** ents, const CKIntAr& list);
    // The members of one layer (1-255; 0x8000 the markups), construction lines left out.
    int ckDrawLayer(CKDC* dc, int layer);
    // Layer preview of a layer index (0-254; 0x7fff the markups) fitted into the rectangle.
    int ckDrawLayer(CDC* dc, const CRect& rect, int layerIndex);
    // The outlines of the print sheet (screen views with the sheet shown).
    int ckDrawSheetFrame(CKDC* dc);
    // The listed members (or members first..last) drawn with CZlEnt::ckDrawAs in the mode.
    int ckDrawEntsAs(CKDC* dc, int mode, int count, const int* list);
    int ckDrawEntsAs(CKDC* dc, int mode, int first, int last);
    // Marks the points of the selected parameter-point array on the members whose region
    // meets reg; 1.
    int ckDrawParamPnts(CKDC* dc, const CKDReg2D& reg);
    // The extension points of the listed members (all when list is null); 1.
    int ckDrawExPnts(CKDC* dc, CZlEnt** ents, int count, const int* list);
    // A cross at each automatic-dimension point with the mark pen; 1.
    int ckDrawAutoDimVts(CKDC* dc);
    // The listed members (count indexes, or first..last) that fall into the surface's update
    // region, drawn in its ordinary pass, then the clip areas and unselected clip texts among
    // them again; the surface's pass and border-clip switch are kept (db/core/hints.cpp).
    void ckExDrawEnts(CKDC& dc, int count, int* indexes);
    void ckExDrawEnts(CKDC& dc, int first, int last);
    // The members (of list, or all) meeting the region, by the display test when disp is set;
    // partly tells whether the region cuts the group. 1 when out is not empty.
    int ckRegClipEx(CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& out, const CKDReg2D* reg,
                    const CKDReg2D& guard, int disp, int& partly);
    // Sorts the listed members into the sixteen drawing-class lists (zldraw::OLE_UNDER ...);
    // 0 for no members.
    int ckSplitGrp(CZlEnt** ents, int count, const CKIntAr* list, CKIntAr lists[16]);
    // The clip texts that are no construction lines, split by selection; 0 for no members.
    int ckSplitGrpClipTxt(CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& unsel, CKIntAr& sel);
    // The members not hidden on the layer (0x8000: the markups); 1 when any.
    int ckLayerClip(CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& out, int layer);
    // Appends working copies of the group's clip texts to stack (layer -1: all shown); text
    // entities only so far. 1.
    int ckClipStack(CKDC* dc, std::vector<CZlEnt*>& stack, int ref, int keepScale, int reselect, int layer);
    // Deletes every copy of the stack and empties it; 1.
    int ckClipStackFree(std::vector<CZlEnt*>& stack);
    // Masks the areas behind the listed clip texts and redraws their frames; 0 when a shape
    // clip has no area.
    int ckDrawClipArea(CKDC* dc, CZlEnt** ents, const CKIntAr& list);

    // --- preview bitmaps (db/draw/dib_preview.h) ---
    // The group (or, while the drawing saves its selection, the selection) fitted into a new
    // bitmap of width x height pixels at 8 or 24 bits per pixel, 8 bits with the fixed colour
    // table. The header block (allocated here, freed by the caller with free) and the bits go
    // to the out arguments; null (and both out arguments null) on failure.
    std::unique_ptr<CZlDIBSection> ckDrawToDIB(int width, int height, int bitCount, BYTE** header, BYTE** bits);
    // The same at 8 bits per pixel with a table of the background and the drawing palette.
    std::unique_ptr<CZlDIBSection> ckDrawToDIBOldV(int width, int height, BYTE** header, BYTE** bits);
    // Draws the members unselected (only the selected ones with selOnly) on the surface for a
    // bitmap or a document; 1.
    int _ckDrawDIB(CKDC* dc, int selOnly);

    // --- typed pickers, selection queries, working sets (db/select/pickers.cpp,
    // sel_query.cpp, work_set.cpp) ---
    // Presets forwarded to the drawing (nothing without one).
    void ckSetFilterSelGTOnly();
    void ckSetFilterSelTxLine();
    void ckSetFilterSelLineOnly();
    void ckSetFilterSelCircArcOnly();
    void ckSetFilterSelOvalEarcOnly();
    void ckSetFilterSelArcAbleOnly();
    void ckSetFilterSelTangentOnly(int withLines);
    void ckSetFilterSelDivAbleOnly(int withLines);
    void ckSetFilterSelClipModEnt();
    void ckSetFilterSelOffset(int keep);
    void ckSetFilterSelProjAbleOnly(int withSplines);
    void ckSetFilterSelCircArcHole();
    void ckSetFilterSelCornerArcOnly();
    void ckSetFilterSelSepAbleOnly() { ckSetFilterSelCornerArcOnly(); }
    void ckSetFilterSelTermObjOnly(int withSplines);
    void ckSetFilterSelKnotObjOnly();
    void ckSetFilterParamOnly();
    void ckSetFilterDimOnly();
    void ckSetFilterSelCZlSymbOnly(int members);
    void ckSetFilterSelArcFigOnly();
    void ckSetFilterSelOrderAbleOnly();
    void ckSetFilterSelMarkupOnly();
    void ckSetFilterSelBlockAndSymb();
    void ckSetFilterSelBlankedOnly();
    // The selection filter in force back to neutral (record, property selection, entity-value
    // filter) and the drawing's selection word recomputed.
    void ckInvalidFilterSel();
    // Selects and counts a picked entity not yet selected (its mask bit cleared first with unmask).
    void _ckSelectPicked(CZlEnt* ent, int index, bool unmask);

    // Typed pickers at the installed pick state: each installs its preset, picks the nearest
    // admitted entity, applies its own test, selects it when asked and always resets the
    // selection filter. 1 found, 0 not.
    int ckSelObjTangent(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int option, int includeSel,
                        int clineMode);
    int ckSelObjDivAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int option, int includeSel,
                        int clineMode);
    int ckSelObjProjAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                         int clineMode);
    int ckSelObjCircArcHole(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                            int clineMode);
    int ckSelObjGT(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int* part, int select, int includeSel,
                   int clineMode);
    int ckSelObjTxLine(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int* part, int select, int includeSel,
                       int clineMode);
    int ckSelObjLine(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel, int clineMode);
    int ckSelObjCircArc(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                        int clineMode);
    int ckSelObjOvalEarc(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                         int clineMode);
    int ckSelObjSepAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                        int clineMode);
    int ckSelObjCornerArc(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                          int clineMode) {
        return ckSelObjSepAble(pt, outEnt, outIndex, select, includeSel, clineMode);
    }
    int ckSelObjArcAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                        int clineMode);
    int ckSelObjParam(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel, int clineMode);
    int ckSelObjOnlyCZlSymb(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                            int clineMode);
    // Never selects.
    int ckSelOrderAbleObj(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int includeSel, int clineMode);
    // kindMask: bit (type - 12) for dimension types 12-20; dir (radians) or null: only a
    // linear dimension whose line runs that way (modulo pi, within 0.00001).
    int ckSelDimOnly(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int kindMask, int select, int includeSel,
                     int clineMode, const double* dir);
    int ckSelDimParamlAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                           int clineMode);
    int ckSelDimParamrAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                           int clineMode);
    int ckSelDimParamAAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                           int clineMode);
    // outEnd: 0 or 1, the terminal point nearer to pt.
    int ckSelTermObj(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int* outEnd, int select, int includeSel,
                     int clineMode, int option);
    // outKnot: the knot within the pick tolerance nearest to pt.
    int ckSelKnotObj(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int* outKnot, int select, int includeSel,
                     int clineMode);
    // Every admitted entity hit at pt (lists emptied first); the list position of the nearest.
    int ckSelObjCircArcCnt(const tagDVT2D* pt, std::vector<CZlEnt*>& outEnts, CKIntAr& outIndexes, int select,
                           int includeSel, int clineMode);
    int ckSelObjCircArcHoleCnt(const tagDVT2D* pt, std::vector<CZlEnt*>& outEnts, CKIntAr& outIndexes, int select,
                               int includeSel, int clineMode);
    // The arcs on the circle of a radius or diameter dimension (hit at pt too when given);
    // their number.
    int ckSelObjSameDimCR_ArcCnt(CZlEnt* dim, const tagDVT2D* pt, std::vector<CZlEnt*>* outEnts,
                                 CKIntAr* outIndexes, int select, int includeSel, int clineMode);

    // Selection queries (none changes the selection).
    // Union of the display extents of the selected entities; 0 when nothing is selected.
    int ckGetSelReg2D(CKDReg2D* out);
    // Union in print coordinates of the printing selected entities; 0 when none contributed.
    int ckGetSelReg2D_Print(CKDReg2D* out);
    // The selection list sorted ascending; 0 when nothing is selected.
    int ckSortGetSelAr(CKIntAr& out);
    // The entity of the selection entry at a position; null outside.
    CZlEnt* coGetEntSelAt(int position);
    // Something selected and among it ovals, elliptic arcs, splines or NURBS curves.
    int ckIsArcAble();
    int ckGetSelSymbCn() const { return m_selCnAr.theCn().kGetSymbCn(); }
    // Selected blocks made from symbols (0 when no block is selected); detail blocks into
    // detailCn when given.
    int coGetSelBlkCnOf(int* detailCn);
    // Over the order-able non-construction entities: the selected count and their first and
    // last index, the first and last unselected index; the number unselected.
    int coGetInfoOrderAble(int* selCn, int* firstSel, int* lastSel, int* firstUnsel, int* lastUnsel);
    // Entities other than the excluded one with a terminal point at pt (within 0.000001).
    int _ckGetAllJointObjs(const tagDVT2D* pt, int excluded, CZlEnt** ents, int n, const int* list, CKIntAr& out);
    // The same over the group; a match of the second terminal point is listed as -1 - index.
    int _ckGetAllJointObjsEx(const tagDVT2D* pt, int excluded, int n, const int* list, CKIntAr& out);
    // Entities whose nearest movable knot lies closer than limit2 (squared); the best pair out.
    int _ckGetAllNearMovKnots(const tagDVT2D* pt, CZlEnt** ents, int n, const int* list, CKIntAr& outEnts,
                              CKIntAr& outKnots, int* bestEnt, int* bestKnot, double limit2);

    // Working sets: input positions (list, or 0 .. n - 1 without it) of ents; outputs are
    // positions in input order. The clips answer 1 when the output is not empty.
    int ckTypeClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, int m, const int* types, int clineMode,
                   int dispOnly);
    int ckCLineClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, int want);
    int ckSelClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, int want);
    int ckValidForSelClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, int withSel, int clineMode,
                          int noDashes);
    int ckDispClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out);
    // Appends without reserving or clearing.
    int _ckDispClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out);
    int ckRegClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, const CKDReg2D* reg, int dispOnly,
                  int print);
    // Drawing split; flags bit 0 the under, normal, reference, trim-block and construction
    // lists, bits 1-3 the annotation list, bit 5 the parametric list. counters null: the group's.
    int coSplitGrp(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& under, CKIntAr& normal, CKIntAr& annot,
                   CKIntAr& param, CKIntAr& refs, CKIntAr& trimBlocks, CKIntAr& clines, int* selCn, int flags,
                   const CZlGrpCn* counters);
    // Print split into nine lists by kind.
    int ckSplitGrpPrn(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr lists[9], int selOnly, int clipOnly);
    // The clip texts of the text and annotation kinds.
    int ckSplitGrpClipTxt(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, int selOnly);
    // The listed entities by selection state; 1 for no entities, 0 when a list cannot be had.
    int ckSplitSel(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& unsel, CKIntAr& sel);
    // The listed OLE objects: unselected under, selected under, unselected over, selected over.
    int ckSplitOLE(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& unselUnder, CKIntAr& selUnder,
                   CKIntAr& unselOver, CKIntAr& selOver);
    int ckGetClipTextCn() const { return theEntCn().kGetClipTextCn(); }

    // --- point snapping (db/select/snap_*.cpp); p the cursor, distances squared ---
    // Member i; for -1 the temporary entity; null for any other index.
    CZlEnt* ckGetNaviEntAt(int i) const { return i == -1 ? thisEntTmp() : ckGetEntAt(i); }
    // Whether an entity may be snapped to (useSel: the selection filter too while in force).
    int _coIsEnSnapEnt(CZlEnt* ent, int useSel);
    // Grid point (always 1) and the drawing's current point (always 1, p ignored).
    int _ckSnapPointGrid(const tagDVT2D* p, tagDVT2D* out);
    int _ckSnapPointGridNormal(const tagDVT2D* p, tagDVT2D* out);
    int _ckSnapPointGridIsome(const tagDVT2D* p, tagDVT2D* out);
    int _ckSnapPointLast(const tagDVT2D* p, tagDVT2D* out);
    // Candidate searches over ents (positions from list, or 0 .. n - 1); tmp is searched
    // first as index -1. Each returns 0 when nothing is found.
    int _ckGetAllNearObjs(const tagDVT2D* p, CZlEnt** ents, int n, const int* list, _CKIdAr* nearAr,
                          CZlEnt** outEnt, int* outIndex, CZlEnt* tmp);
    int _ckGetAllNearObjsForSnapCrsView(const tagDVT2D* p, CZlEnt** ents, int n, const int* list, CZlEnt* tmp,
                                        _CKIdAr& nearAr, int all, int useLimit, double limit);
    int _ckGetAllNearPrjLines(const tagDVT2D* p, CZlEnt** ents, int n, const int* list, _CKIdAr& nearAr,
                              CZlEnt** outEnt, int* outIndex);
    // 2 existing point, 10 centre.
    int _ckGetNearestPointExist(CZlEnt** ents, int n, const int* list, const tagDVT2D* p, tagDVT2D* out,
                                int* outIndex, double* dist, CZlEnt* tmp);
    int _ckGetNearestPointCross(const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr, tagDVT2D* out, int* i0,
                                int* i1, double* dist, CZlEnt* tmp);
    int _ckSnapPointCrossView(const tagDVT2D* p, CZlEnt** ents, int n, const int* list, tagDVT2D* out, int* i0,
                              int* i1, double* dist, CZlEnt* tmp, int all, int useLimit, double limit);
    int _ckSnapPointCrossViewSub(const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr, tagDVT2D* out, int* i0,
                                 int* i1, double* dist, CZlEnt* tmp, int useLimit, double limit);
    int czGetNearestSelfCrossPoint(const tagDVT2D* p, CZlEnt** ents, int n, const int* list, tagDVT2D* out,
                                   int* outIndex, double* dist, CZlEnt* tmp);
    int czGetNearestSelfCrossPoint(const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr, tagDVT2D* out,
                                   int* outIndex, double* dist, CZlEnt* tmp);
    int _ckGetNearestPointMiddle(const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr, CZlEnt** outEnt,
                                 int* outIndex, tagDVT2D* out, double* dist, CZlEnt* tmp);
    int _ckGetNearestPointCrossLnEx(const tagDVT2D* p, CZlEnt** ents, const _CKIdAr& nearAr, tagDVT2D* out,
                                    int* i0, int* i1, double* dist);
    int _ckSnapPointCrossEx(const tagDVT2D* p, tagDVT2D* out, int* indexes, double* dist);
    int _ckSnapPointOnEnt(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist);
    int _ckSnapPointExist(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist);
    int _ckSnapPointMiddle(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist);
    int _ckSnapPointCenter(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist);
    int _ckSnapPointVcross(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist);
    int _ckSnapPointCross(const tagDVT2D* p, tagDVT2D* out, int* indexes, CoGrpIdxAr& lists, double* dist);
    // Crossings between the groups of lists; the kind (6 when one was taken).
    int coNaviSnapPointGX(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r, CoGrpIdxAr& lists, int kind,
                          double* dist);
    // The point modes: the snap kind (0 nothing).
    int ckSnapNavPoint(int mode, const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r, int onEnt);
    // Snap onto a tolerance leader segment or a frame's link line (db/select/snap_gt.cpp):
    // 1 on a segment or a crossing from base through p, 2 a perpendicular foot on a link line,
    // 0 nothing (out = p); index receives the entity's index when found.
    int coSnapTolLnEndP(const tagDVT2D* p, const tagDVT2D* base, tagDVT2D* out, int* index);
    // Snap onto the nearest outline corner (0-3) of a tolerance frame; choice 6 admits the top
    // corners only, 4 the bottom ones. The corner's number, -1 for none (out = p).
    int coSnapGtFrameP(int choice, const tagDVT2D* p, tagDVT2D* out, int* index);
    // Navigation pickers (navi_pick.cpp). The hover pick: the nearest member at p among the
    // unselected (selMode 0) or selected (1) ones, either with both; list: count, then indexes.
    int ckNaviSelectObj(int selMode, const tagDVT2D* p, int* outIndex, int both, int clineMode, int symbMode,
                        const int* list, int skipMarkups);
    // The nearest line, terminal object (end: 0 start, 1 end) or tangent-capable curve over this
    // and the other groups into slot 0 of r; 0 when none or when it is one r already holds.
    int coNavObjLine(const tagDVT2D* p, _CZdSnap& r, CZlEnt** outEnt, int clineMode);
    int coNavTermObj(const tagDVT2D* p, _CZdSnap& r, int* outEnd, CZlEnt** outEnt, int clineMode, int splines);
    int coNavObjTangent(const tagDVT2D* p, _CZdSnap& r, CZlEnt** outEnt, int lines, int clineMode);
    // Appends the movable knots under p of every group; 1 when the list holds any record.
    int coNavMovKnots(const tagDVT2D* p, CoGrpEntKtAr& knots);
    // The nearest line, circle or arc, or circle, arc or hole (descending into blocks).
    int ckGetObjNearestLine(const tagDVT2D* p, CZlEnt** outEnt, int includeSel, int clineMode);
    int ckGetObjNearestLineCnt(const tagDVT2D* p, std::vector<CZlEnt*>& outEnts, int includeSel, int clineMode);
    int ckGetObjNearestCircArc(const tagDVT2D* p, CZlEnt** outEnt, int includeSel, int clineMode);
    int ckGetObjNearestCircArcCnt(const tagDVT2D* p, std::vector<CZlEnt*>& outEnts, int includeSel,
                                  int clineMode);
    int ckGetObjNearestCircArcHole(const tagDVT2D* p, CZlEnt** outEnt, int includeSel, int clineMode);
    int ckGetObjNearestCircArcHoleCnt(const tagDVT2D* p, std::vector<CZlEnt*>& outEnts, int includeSel,
                                      int clineMode);
    // The knot picker: the movable knots at p coinciding with the nearest one, selected
    // (select) or masked, a masked nearest one unmasked (mask); 1 when a knot was taken.
    int ckSelMovKnots(const tagDVT2D* p, CKIntAr* outEnts, CKIntAr& outKnots, int select, int mask);
    // The direction guides of the pointer (navi_dir.cpp): adjusts point, answers the guide bits.
    UINT czNaviDir(UINT autoOpt, const tagDVT2D* base, const tagDVT2D& pointer, tagDVT2D& point, _CZtNavi& navi);
    // The ray from base in whole steps of pitch degrees (0: 180) nearest q, within tolr of q
    // unless unlimited; with xFixed (yFixed) the ray's point at q.x (q.y). 0 when none.
    static int s_czSnapAngle(int unlimited, int xFixed, int yFixed, const tagDVT2D& base, const tagDVT2D& q,
                             tagDVT2D* out, double pitch, double tolr);
    // The alignment point of a member whose x (y) is nearest q.x (q.y) within the navigation
    // tolerance; 0 when none.
    int czSnapSameX(const tagDVT2D& q, int* outIndex, tagDVT2D* out);
    int czSnapSameY(const tagDVT2D& q, int* outIndex, tagDVT2D* out);
    // The foot of pointer on the nearest line extension (with a direction: where the guide
    // through point in direction dir meets it) into point; 0 when none.
    int czSnapLineEx(int withDir, const tagDVT2D& dir, CZlEnt* excluded, const tagDVT2D& pointer, tagDVT2D& point,
                     int* outIndex);
    // The combination code of two guides in a guide word (0 for one guide, none or others).
    static int s_czNaviComb(UINT guide);
    // The click snap in the point mode in force.
    int ckSnapPoint(const tagDVT2D* p, tagDVT2D* out, int mustSnap, int freePoint, int onEnt);
    int ckNaviSnapPointAuto(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r, int variant, int onEnt);
    int ckNaviSnapPointExist(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r);
    int ckNaviSnapPointOnEnt(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r);
    int ckNaviSnapPointCross(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r);
    int ckNaviSnapPointMiddle(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r);
    int ckNaviSnapPointCenter(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r);
    int ckNaviSnapPointVcross(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r);
    int ckNaviSnapPointCr2Obj(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r);
    int _ckSnapPointAuto(const tagDVT2D* p, tagDVT2D* out, int* indexes, CoGrpIdxAr& lists, int clineOnly, int onEnt,
                         double* dist);
    int _ckNaviSnapPointAuto(const tagDVT2D* p, tagDVT2D* out, int* indexes, CoGrpIdxAr& lists, int variant,
                             int onEnt, double* dist);
    int _ckNaviSnapPointOnEnt(const tagDVT2D* p, tagDVT2D* out, int* indexes, int onEnt, double* dist);
    int _ckNaviSnapPointCross(const tagDVT2D* p, tagDVT2D* out, int* indexes, CoGrpIdxAr& lists, double* dist);
    int ckNaviObjCr2Obj(const tagDVT2D* p, _CZdSnap& r);
    int ckNaviSnapPointCr2Obj_0(const tagDVT2D* p, _CZdSnap& r);
    int ckNaviSnapPointCr2Obj_1(const tagDVT2D* p, tagDVT2D* out, _CZdSnap& r);
    // Appends this group (unless it is navi) and, depth first, the member groups of the
    // eligible blocks; the number appended.
    int coGetAllOtherGrpRep(CZlEntGrp* navi, std::vector<CZlEntGrp*>& out, int layerSwitch);

    // --- the drawing's filters and values (null or nothing without a drawing) ---
    _CTvFilter* theFilter();
    _CZlFilterECPLLG* theFilterDisp();
    // The selection record in force (the shared one while the selection filter is held).
    _CZlFilterECPLLG* theFilterSel();
    _CZlFilterECPLLG* theFilterSelB();
    _CZlFilterProp* theFilterSelProp();
    _CZlFilterEV* theFilterSelEV();
    // Empties the drawing's property selection.
    void ckInvalidFilterSelProp();
    // Any display-filter switch of the drawing is on.
    int ckIsFilterDispOn();
    // Members of symbols may be selected.
    int ckIsEnableSelcSymbMember();
    // The drawing's entity-grow value (null without drawing).
    int32_t* theEntityGrow();
    // Switches the drawing's selection mask on.
    void ckEnableSelMask();
    // Forwarded to the drawing (null, 0 or nothing without one).
    _CZlFilterProp* ckGetFilterPropSel();
    void ckSetFilterPropSel();
    void ckSetFilterSel();
    void ckSetFilterDisp();
    // The entity-value filter in force (the argument is not used).
    _CZlFilterEV* coGetLocFilterEV(int unused);
    int ckIsEnableSelcEnt(CZlEnt* ent);
    int ckIsEnableSelcProp(CZlProp* prop);
    int ckIsEnableDispEnt(CZlEnt* ent, int mode);

    // --- SXF exchange (db/sxf/sxf_tables.cpp, sxf_read.cpp) ---
    // Reads a whole SXF file (full path) into this group: 1, or 0 after one error box.
    int ckReadSXF(const QString& path);
    // The attribute tables on reading, in this order: 1, or 0 after the error box.
    int _ckReadSXFLayer();
    int _ckReadSXFColor();
    int _ckReadSXFLineType();
    int _ckReadSXFLineWidth();
    int _ckReadSXFStrFont();
    // Marks the layers, colours, line types, pens and fonts the entities to be written use.
    void _ckEntAttrAnz();
    // The attribute tables on writing, in this order: 1, or 0 after the error box.
    int _ckWriteSXFLayer();
    int _ckWriteSXFColor();
    int _ckWriteSXFLineType();
    int _ckWriteSXFLineWidth();
    int _ckWriteSXFStrFont();
    // The SXF colour code of a colour for the feature writers.
    int _ckGetSXFColorCode(const MCOLOR& colour);
    // Reads and frees every remaining assembly of a type: 1, or 0 after the error box.
    int _ckSkipReadAssembly(int type);
    // The pre-scan of composite figures: 1, or 0 after the error box.
    int _ckAnzSXFSFig(const QString& path);
    // Reads the sheet and converts its features: 1 or 0.
    int _ckReadSXFSht_Feature();
    // Converts one sheet feature by its name: 1 converted or skipped, 0 failed and reported.
    int _ckConvFeatureToEntity(const QString& name, void* record);
    // Converters of sheet and figure features, each taking the library's record: 1 converted
    // or skipped, 0 failed after its box.
    int _ckConvPoint(void* record);
    int _ckConvLine(void* record);
    int _ckConvPolyLine(void* record);
    int _ckConvCircle(void* record);
    int _ckConvArc(void* record);
    int _ckConvEllipse(void* record);
    int _ckConvEllipseArc(void* record);
    int _ckConvText(void* record);
    int _ckConvSpline(void* record);
    int _ckConvLinearDim(void* record);
    int _ckConvAngularDim(void* record);
    int _ckConvRadiusDim(void* record);
    int _ckConvDiameterDim(void* record);
    int _ckConvLabel(void* record);
    int _ckConvBaloon(void* record);
    // The leader text of a label of two or three vertices: 1 made, 0 to be converted
    // otherwise, -1 failed with the box.
    int _ckConvLabelText(void* record);
    // A balloon whose vertex count is not 2: a circle, leader lines and a text.
    int _ckConvBaloonParts(void* record);
    int _ckConvExDefHatch(void* record);
    int _ckConvPaint(void* record);
    int _ckConvUserHatch(void* record);
    int _ckConvTileHatch(void* record);
    int _ckConvSFig(void* record);
    int _ckConvExSymb(void* record);
    // A placement of a figure of type 1 to 3 as a block made from the figure's drawing file,
    // and of type 4 as its symbol file appended (db/sxf/sxf_read_fig_place.cpp).
    int _ckConvSFigToRpict(void* record, int type);
    int _ckConvSFigToSymb(void* record);
    // Every composite curve and every composite-figure definition: 1, or 0 after the box.
    int _ckReadSXFCurveOrg();
    int _ckReadSXFSfigOrg();
    // The layer of visible composite curves, named on first use (db/sxf/sxf_read_area.cpp).
    int _ckFindOutlineLayer();
    // Adds one ordinary entity per piece of a composite curve read from the file, on the
    // outline layer with the curve's attributes; 1.
    int _ckConvSubGrp2Ent(SXFCurveInfo* curve);
    // The point the same text box has at another reference-point code (angle in radians).
    tagDVT2D ckCalChxTextRefVt(const tagDVT2D& pt, double angle, const char16_t* text, _CZlFont* font, int from,
                               int to);
    // The extent of the text's box at angle 0 relative to its insertion point: 1, or 0.
    int ckCalAngle0_TextBox(const char16_t* text, _CZlFont* font, CKDReg2D* box);
    // Multiplies the terminal-mark lengths of the dimensions, leader lines, leader texts and
    // balloons of the current index list (the selection) by factor; how many it changed.
    int _ckReCalcTermLen(double factor);
    // Writes the group as an SXF file (db/sxf/sxf_write.cpp): 1 when the whole file was written
    // and closed, 0 otherwise (after the output error box, except for an empty group).
    int ckWriteSXF(const QString& path);
    using CKObjZil::ckWriteSXF;
    // Definition passes of composite curves and raster figures, figure passes, the sheet,
    // the placements of composite figures and the close: 1 or 0 (the placements: how many).
    int _ckWriteSXFPaint_ImageSym();
    int _ckWriteSXFPaint_ImageRef();
    int _ckWriteSXFPaint_Image();
    // The same passes from a given origin (db/sxf/sxf_write_area.cpp); the forms without one
    // take the lower-left corner of the group's extent, as the writer does.
    int _ckWriteSXFPaint_ImageSym(tagDVT2D* origin);
    int _ckWriteSXFPaint_ImageRef(tagDVT2D* origin);
    int _ckWriteSXFPaint_Image(tagDVT2D* origin);
    int _ckWriteSXFSymbol(tagDVT2D* origin, int flag);
    int _ckWriteSXFRefEnt(tagDVT2D* origin);
    int _ckWriteSXFSht_Entity(tagDVT2D* origin);
    int _ckWriteSXFSym_Entity(tagDVT2D* origin);
    int _ckWriteSXFRef_Entity(tagDVT2D* origin);
    int _ckSXFClose();

    // --- DXF/DWG reading (db/dxf/read/cnv_dxf.cpp) ---
    // Reads a DXF or DWG file into the group with the options of the parameter file; the
    // flags set the paper scale, the dimension defaults and the layer names from the file.
    // 1 on success; 0 leaves the group's entities as they were.
    int ckReadDXF(const QString& path, const QString& paramPath, int initScale, int initAnnoDefaults,
                  int takeLayerNames);

    // --- DXF/DWG writing (db/dxf/write/write_dxf.cpp) ---
    // Writes the group as a DXF or DWG file with the options of the parameter file: 1 on
    // success; 0 after the writer told the user (the file may be left partly written).
    int ckWriteDXF(const QString& path, const QString& paramPath);

    // --- rotated printing ---
    // The entity list held aside while rotated printing or a preview runs (not owned).
    std::vector<CZlEnt*>& theEntArAside() { return m_entArAside; }

private:
    // The entity at a list entry (negative entries n stand for index -n - 1); null outside.
    CZlEnt* entAtListEntry(int entry) const;
    // Cached extent of an entity.
    bool cachedReg(CZlEnt* e, CKDReg2D& r);
    // Adds an extent to the group extents for a displayed entity (by shown when given).
    void growGroupReg(CZlEnt* e, const CKDReg2D& r, const zlgrp::DispTest* shown = nullptr);
    // ckInc, the display test given or found.
    int incEnt(CZlEnt* ent, int recalc, int keepId, CKDReg2D* region, const zlgrp::DispTest* shown);
    // Symbol-trim union over entities given by index.
    template <class Next>
    int symbTrim(int n, Next next, CKDReg2D* out, int withSymbols);
    // Layer of entities in a member group, recursively.
    static void setLayerDeep(CZlEntGrp* grp, USHORT layer, int depth);
    // Colour map of the entities (no start, no count).
    void markColors(BYTE* map, int withRefs, int depth);
    // Calls fn for every selected entity, in selection order.
    template <class Fn>
    void forEachSel(Fn fn);

    std::vector<CZlEnt*> m_entArAside;
    int m_readPppCn = 0; // see ckGetReadParamPntsCn

    // --- selection helpers (db/select) ---
    // Rebuilds the selection record from the flags, the old first entry first when still selected.
    void selRebuildKeepFirst();
    _CKSelPickMem m_selPick;
};
