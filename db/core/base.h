#pragma once
// The drawing database of one document: the file-head part with environment and defaults,
// the filters and database-wide values, the root entity group and the group being edited,
// block editing, print settings and the exchange tables of the converters. Most other
// libraries reach the drawing through it; many operations forward to the edited group.

#include "db/core/grp_path.h"
#include "db/core/head.h"
#include "db/core/int_array.h"
#include "db/core/tv_base.h"
#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "db/sxf/sxf_tables.h"
#include "platform/win_types.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CKCmdTree;
namespace plat {
class CArchive;
}
class CKDC;
class CKSelCnAr;
class CZilDocBase;
class CZlFont;
class _CZlFont;
struct tyTEXTVOL;
class CZlEnt;
class CZlEntGrp;
class CZlProp;
class _CZlFilterProp;
class CZlSubGrp;

// A composite curve read from an SXF file, kept in CZlBase::m_mapSXFCurve under its code:
// the header's colour, line-type and width codes and visibility flag, and its pieces.
struct SXFCurveInfo : public CKSXFMapVal {
    SXFCurveInfo();
    ~SXFCurveInfo() override;
    int color = 0;
    int type = 0;
    int width = 0;
    int flag = 0;
    std::unique_ptr<CZlSubGrp> curve;
};

// The curve set of one fill on writing (m_mapSXFCurve under its running number): the code of
// an outer loop, the codes of the loops inside it with bit 31 set, the next outer loop, ...
struct SXFCurveSet : public CKSXFMapVal {
    std::vector<uint32_t> codes;
};

// The key of m_mapSXFCurve for a curve code or running number.
inline const void* sxfCurveKey(int n) { return reinterpret_cast<const void*>(static_cast<intptr_t>(n)); }

// The drawing database root.
class CZlBase : public CZlHead, public _CTvBase {
public:
    // The conversion mode of the process (set by the constructors).
    static int sm_bConvertMode;
    // Set when a drawing needs a conversion (0 after construction).
    static int sm_bNeedCvt;
    // The database whose display filter the entities consult; null when there is none.
    static CZlBase* sm_pcBase;
    // The font file of the older version.
    static QString sm_V40FontFile;
    static QString& _theV40FontFile() { return sm_V40FontFile; }
    // Which SXF library the exchange calls: non-zero the feature-comment one, 0 the AP202 one
    // (db/sxf/sxf_binding.cpp). Set by every caller before it reads or writes a file.
    static int sm_bSXF_APIMode;

    // A new database with an empty root group that is also the edited group; reads the
    // printer resolution.
    CZlBase();
    // The same with the process's conversion mode; the printer is asked only when it is 0.
    explicit CZlBase(int convertMode);
    CZlBase(const CZlBase&) = delete;
    CZlBase& operator=(const CZlBase&) = delete;
    // Deletes the root group with every entity.
    ~CZlBase();

    // A new, empty work database sharing the document, with a copy of the environment and
    // the defaults. The caller owns it.
    CZlBase* _czNewWorkBb();

    // --- head parts ---
    // The drawing's default attributes and filter set.
    CZlDef* thisDef() { return CZlHead::thisDef(); }
    _CTvFilter* thisFilter() { return this; }
    // The current layer (1-255).
    int ckGetCurLayer() const { return m_picInfo.ckGetCurLayer(); }
    void ckSetCurLayer(int layer) { m_picInfo.ckSetCurLayer(layer); }
    // The document (null for a database without one).
    CZilDocBase* thisDbDoc() const { return m_pDoc; }
    void ckSetDbDoc(CZilDocBase* doc) { m_pDoc = doc; }

    // --- print settings ---
    // 0 and (0, 0) when no print origin is set; else the origin and 1.
    int ckGetPrintOrgVt(tagDVT2D* out);
    // Stores the print origin and marks it set.
    void ckSetPrintOrgVt(const tagDVT2D* org);
    int ckGetPrintScale(double* out);
    void ckSetPrintScale(const double* scale);
    // The print angle (reset to 0 first unless origin and sheet display are both on); 0 for
    // a null pointer.
    int ckGetPrintAngle(double* out);
    // Stores the angle, or 0 for a null pointer.
    void ckSetPrintAngle(const double* angle);
    // 1 into out when the stored base type is 0, else 0; result 1.
    int ckGetPrintBaseType(int* out);
    // Stores the inverse of the given base type.
    void ckSetPrintBaseType(const int* type);
    // Print flag bits: origin set, sheet display, both.
    int ckIsPrintOrgVtOn() const { return (m_env.m_dwPrnFlag & CZlEnv::PRN_ORGSET) ? 1 : 0; }
    int ckIsPrnSheetDispOn() const { return (m_env.m_dwPrnFlag & CZlEnv::PRN_SHEETDISP) ? 1 : 0; }
    int ckIsPrnSheetEnableDisp() const { return ckIsPrintOrgVtOn() && ckIsPrnSheetDispOn() ? 1 : 0; }
    // The sheet size was obtained from the printer.
    int ckIsPrnSheetSizeOn() const { return (m_env.m_dwPrnFlag & CZlEnv::PRN_SIZESET) ? 1 : 0; }
    void _ckPrnSheetSizeOn(int on);
    void _ckPrnSheetDispOn(int on);
    // Reads the paper size and margins of the default printer into the environment; 1 on
    // success (sheet-size bit set), else 0 (bit cleared).
    int _ckUpdatePrnSheetSize();
    // The sheet size and margins times scale; asks the printer when the size is not known
    // (unless onlyKnown). 0 when no size can be had.
    int ckGetPrnSheetSize(double scale, tagDVT2D& size, int onlyKnown, CKDReg2D* margins);
    // The sheet and printable rectangles (four corners each, turned by the print angle
    // about the print origin); printable may be null. 0 when no sheet size can be had.
    int ckGetPrnSheetRect(tagDVT2D sheet[4], tagDVT2D printable[4], int unused, double ex, double ey);
    // Reads the default printer's resolution (0, 0 without printer).
    void kSetPrintPix();
    double kGetPrintPixX() const { return m_dPrintPixX; }
    double kGetPrintPixY() const { return m_dPrintPixY; }
    void kSetPrnShBase(int n) { m_iPrnShBase = n; }
    int kGetPrnShBase() const { return m_iPrnShBase; }

    // --- origins and points ---
    // The relative origin; result its set flag.
    int ckGetOrgVtRel(tagDVT2D& out) const;
    void ckSetOrgVtRel(const tagDVT2D& org);
    tagDVT2D ckGetCurrentVt() const { return m_vtCurrent; }
    void ckSetCurrentVt(const tagDVT2D& p) { m_vtCurrent = p; }
    // Moves the drawing's origin: origins, reference record, current point and every entity.
    void ckChxZlBaseOrgVt(double dx, double dy);
    // The root group's extent.
    int ckGetReg2D(CKDReg2D* out);
    // The stored reference extent; 0 when empty.
    int ckGetReg2DRef(CKDReg2D* out) const { return m_ref.ckGetReg2D(out); }
    // The nesting scale (1 for a root group).
    double& theNestScale() { return m_dNestScale; }
    // --- fonts (db/text/font_table.cpp) ---
    // The drawing's font list (the three defaults in a new drawing).
    CZlFont& theZlFont() { return *m_pFont; }
    // Drawing index of a name of the global font table, added to the drawing when missing;
    // -1 when the global table lacks it.
    int ckFindFont(const QString& name);
    // Global index to drawing index (the name is added with add); -1 when absent and not added.
    int ckFontG2L(int16_t global, int add);
    // Drawing index to global index; 0 when absent.
    int ckFontL2G(int16_t local);
    // Multiplies the record's sizes by the plot scale unless it is exactly 1; the plot scale.
    double ckScaleFont(_CZlFont* font);
    // The extent of a text laid out at the origin with the font turned to direction 0 (the
    // record's direction is restored); 0 without a text, record or extent.
    int ckCalAngle0_TextBox(const char16_t* text, _CZlFont* font, CKDReg2D* box);
    // --- text measurement (db/text/text_measure.cpp) ---
    // The environment's text ratios.
    DWORD ckGetEnvTextRatio();
    // Measures a text in the drawing's context without the plot scale; the measurer's result.
    int _ckGetTextVolume(int lenPlus1, const char16_t* text, _CZlFont* font, tyTEXTVOL* vol, int numeric, int slant);
    // The same on a copy of the record scaled by the plot scale.
    void ckGetTextVolume(int lenPlus1, const char16_t* text, _CZlFont* font, tyTEXTVOL* vol, int numeric, int slant);
    // Box (four corners) and region of a text at a reference point; 0 without a record.
    int ckCalReg2D_AText(const tagDVT2D* ref, int lenPlus1, const char16_t* text, _CZlFont* font, CKDReg2D* region,
                         tagDVT2D* box4, int numeric, int slant);

    // --- dimension texts (db/text/dim_value.cpp) ---
    // An angle in degrees as text with the default decimal digits and zero omission.
    void coGetAngleStr(double degrees, QString& out);

    // --- groups and block editing ---
    CZlEntGrp* thisEntGrpRoot() const { return m_pGrpRoot.get(); }
    CZlEntGrp* thisEntGrp() const { return m_pGrpEd; }
    CKUIntArray& theGrpIAr() { return m_grpIAr; }
    bool IsBlkEditing() const { return m_grpIAr.GetSize() > 0; }
    CKDReg2D& theRegEd() { return m_regEd; }
    _CKBlkEdBakAr& theBlkEdBakAr() { return m_blkEdBak; }
    // The group reached from the root along the path; null when it leads to none.
    CZlEntGrp* coGetGrpAt(const CKUIntArray& path);
    // Makes the group at the path the edited group; null (nothing changes) when there is none.
    CZlEntGrp* coChxGrpEd(const CKUIntArray& path);
    // The same for a known group.
    CZlEntGrp* _coChxGrpEd(CZlEntGrp* grp, const CKUIntArray& path);
    // Back to editing the root.
    void coChxGrpEd2Root();
    // Opens the first selected entity of the edited group (a block) for editing; 0 when it
    // is no block with a member group.
    int coOnBlockEdit();
    // Closes the innermost block edit; 0 when no block is edited.
    int coOnBlockEditBack();
    // Closes every block edit.
    void coOnBlockEditEnd();
    // Whether deleting every construction line (inside blocks too unless their construction
    // lines are hidden) would delete anything.
    int coIsAbleDelAllCLineB();
    // Deletes them as one undoable step; 0 during a block edit or when nothing was deleted.
    int coCmdDelAllCLineB(int child);
    void coSetDisableEdBlockDraw(int on) { m_bDisableEdBlockDraw = on; }
    int coIsDisableEdBlockDraw() const { return m_bDisableEdBlockDraw; }

    // Datum labels (CZlEntGrp::coGetDatumList): with withBlocks over the root group, else
    // over the current group without blocks (db/edit/ops/attr_chg_gt.cpp).
    int coGetDatumList(int mode, QStringList& list, QString& work, QString& label, int withBlocks);

    // --- states ---
    void ckSetWorkDB(int on) { m_bWorkDB = on; }
    int ckIsWorkDB() const { return m_bWorkDB; }
    // A work database, or a drawing whose undo scratch file could not be made: no undo.
    int ckIsNotSuppotUndo() const;
    void ckSetEnvModified(int on) { m_bEnvModified = on; }
    int ckIsEnvModified() const { return m_bEnvModified; }
    // The drawing was changed while it was read (the reader sets it, the document clears it).
    void ckSetChangedOnRead(int on) { m_bChangedOnRead = on; }
    int ckIsChangedOnRead() const { return m_bChangedOnRead; }
    void ckUpdateEntBegin() { ++m_iUpdateNest; }
    void ckUpdateEntEnd() { --m_iUpdateNest; }
    int ckIsNeedUpdateEnt() const { return m_iUpdateNest > 0 ? 1 : 0; }
    // Saves and restores the defaults and the environment (restore: 0 when none is saved).
    void ckPushDef();
    int ckPopDef();
    void ckPushEnv();
    int ckPopEnv();

    // --- undo (the tree in db/edit/undo/cmd_tree.h) ---
    // The edited group's undo step.
    int ckOnCmdBegin(USHORT type, int join, void* param);
    void ckOnCmdEnd(int ok, void* param);
    // Whether the step before (after) the tree's position can be undone (redone) now.
    int ckIsUndoAble() const;
    int ckIsRedoAble() const;
    // What to repaint after the last undo or redo: 0 nothing, 1 the region in out, 2 all.
    int ckGetUndoRedoReg(CKDReg2D& out) const;
    // Number of recorded steps before the undo tree's position.
    int ckGetCmdCn() const;
    // Undoes or redoes one step and reports its type; 0 when there is none or it failed
    // (a failed replay forgets the whole history).
    int ckOnEditUndo(USHORT& type);
    int ckOnEditRedo(USHORT& type);
    // The drawing's undo tree (never null).
    CKCmdTree* thisCmdTree() const { return m_pCmdTree.get(); }
    // Whether an undo or redo is being replayed.
    int ckIsReplaying() const { return m_iReplayNest > 0 ? 1 : 0; }
    // A drawing without a working undo scratch file edits without undo: the first edit
    // tells the user once (message 2102); 1 when this call told.
    int _ckTellNoUndoFile();

    // --- filters ---
    // Recomputes the summary of the selection filter in force and the selection-filter word.
    void ckSetFilterSel();
    // Recomputes the display summary and the three display words (display filter, any layer
    // hidden, any group hidden). Whoever changes the display record, a layer's or a drawing
    // group's display state calls it afterwards.
    void ckSetFilterDisp();
    // The property selection in force, listing this drawing's property pairs (rebuilt when it
    // is invalid or lists another drawing's).
    _CZlFilterProp* ckGetFilterPropSel();
    // Property selection on when it lists this drawing and has checked entries; otherwise it
    // is emptied and off.
    void ckSetFilterPropSel();
    // Whether the entity passes the selection filter in force.
    int ckIsEnableSelcEnt(CZlEnt* ent);
    // Whether the property record passes the property selection in force.
    int ckIsEnableSelcProp(CZlProp* prop);
    // The basic display test of an entity (layer, display filter, drawing groups; mode below
    // 0: the filter mode).
    int ckIsEnableDispEnt(CZlEnt* ent, int mode);
    // The extended display test used by selection and clipping: markups, blanked and
    // selected entities, pens-only mode 3 and layer-blind mode 4 besides the basic rules.
    int ckExIsEnableDispEnt(CZlEnt* ent, int mode);

    // --- selection presets (db/select/pickers.cpp) ---
    // Each clears the selection filter in force (except ckSetFilterSelOffset with keep set),
    // admits the kinds one typed pick needs, recomputes the record and the selection word.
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

    // --- pick state and selection (db/select) ---
    // Pick tolerance t, t squared, t squared / 10 and t squared / 10 - 0.000001.
    static double sm_dTolr;
    static double sm_dTolrp2;
    static double sm_dTolrp2m;
    static double sm_dTolrp2mt;
    // Drawing and tolerance saved by _kBeginTrace.
    static CZlBase* sm_pcBaseBak;
    static double sm_dTolrBak;
    // The selection operations of the edited group.
    int ckSelectObj(int deselect, const tagDVT2D* pt, CKDReg2D* region, CZlEnt** outEnt, int* outIndex, int toggle,
                    int clineMode, int symbMode, int backupKind);
    int ckSelectNext(int* outIndex);
    int ckSelectNextAt(int position, int* outIndex);
    int ckGetSelNextCount();
    int ckGetSelNextAt();
    int ckIsAbleSelNext();
    void ckEmptySelNextAr();
    int ckSelectRect(int deselect, CKDReg2D* rect, int outside, int toggle, int clineMode, int symbMode, int backupKind);
    int ckSelectCross(int deselect, const tagDVT2D* seg, int toggle, int clineMode, int symbMode, int backupKind,
                      CKDReg2D* region);
    int ckSelectAll(int select, int clineMode, int backupKind, int useFilters, int symbMode, int skipMarkups);
    int ckBackupSel(int kind);
    int ckOnSelStepBack();
    int ckOnUpdateSelStepBack();
    int ckOnSelRestore(int symbMode);
    int ckOnUpdateSelRestore();
    int ckSetSelMaskBit(CZlEnt* ent, int index);
    int ckClearSelMaskBit(CZlEnt* ent, int index);
    int ckClearAllSelMaskBit(int keepSelected);
    int ckIsSymbEditAble();
    // The sorted selection can be edited with the members of its symbols: not empty and, for a
    // move, no symbol member selected without its symbol. members (when given) receives the
    // unselected members of the selected symbols (db/edit/ops/symb_move.cpp).
    int ckIsSymbEditAbleSatellite(const CKIntAr& sorted, CKIntAr* members, int move);
    // Extent of the printing selected entities in print coordinates; 0 when none.
    int ckGetSelReg2D_Print(CKDReg2D* out);

    // --- point snapping (db/select/snap_modes.cpp) ---
    // The groups other than navi that the snaps visit, root first then depth first; the count.
    int coGetAllOtherGrp(CZlEntGrp* navi, std::vector<CZlEntGrp*>& out, int layerSwitch);

    // --- forwarded to the edited group ---
    int ckGetEntCn() const;
    CZlEnt** ckGetEntData() const;
    CZlEnt* ckGetEntAt(int i) const;
    CZlEnt* ckGetEntAtLast() const;
    // Entity i; for -1 the group's temporary entity.
    CZlEnt* ckGetNaviEntAt(int i) const;
    // Whether the root (root non-zero) or the edited group holds no entities.
    int ckIsEmpty(int root) const;
    int ckGetCLineCn() const;
    int ckGetSymbCn() const;
    int ckGetSymbolizedCn() const;
    int ckGetPopinCn() const;
    int ckGetMarkupCn() const;
    int ckGetDimCn() const;
    int ckGetParamCn() const;
    int ckGetParamACn() const;
    int ckGetExLlinCn() const;
    int ckGetExFontCn() const;
    int ckIsPrintAble();
    int ckIsSelPrintAble();
    int ckGetReg2D_DrawLayer(CKDReg2D* out);
    int ckGetReg2D_Print(CKDReg2D* out);
    int ckGetReg2D_ZoomAll(CKDReg2D* out, int withCLines);
    int ckGetReg2D_Sel(CKDReg2D* out, int withCLines);
    int ckGetTxtBoxReg2D(CZlEnt* ent, CKDReg2D* out);
    CZlEnt* ckGetFirstSelEnt(int* outIndex);
    CKSelCnAr& theSelCnAr();
    int ckGetSelCn() const;
    const UINT* ckGetSelData() const;
    // The root group's colour-used map, started afresh.
    int coGetColorUsedMap(BYTE* map, int withRefs);
    // Draws the edited group for an OLE container; 1.
    int ckDrawOLEServer(CKDC* dc);
    // The grid under the drawing, when it is on (or forced by the point-input mode 3 or the
    // force switch): isometric when the environment's grid type says so, else normal
    // (db/draw/grid.cpp).
    void ckDrawGrid(CKDC* dc);
    void _ckDrawGridNormal(CKDC* dc);
    void _ckDrawGridIsome(CKDC* dc);
    // The same count of the root group (CZlEntGrp::ckGetDTxPnt2SymbCn).
    int ckGetDTxPnt2SymbCn(int mode);
    // The entities that writing for the target revision adds for the dimensions of the root
    // group (CZlEntGrp::ckGetDim2CompCn).
    int ckGetDim2CompCn(int mode);
    // The same count of the root group (CZlEntGrp::_coGetGtEnt2EntArCnExMax).
    int _coGetGtEnt2EntArCnExMax(int rev, int selOnly);

    // --- exchange tables ---
    // Empties every SXF conversion table and map (flag 0 after reading, 1 after writing).
    void ckClearSXFCvTab(int flag);

    // --- native drawing file (db/file/native/container.cpp) ---
    // Writes the whole drawing as the target revision from the file's position: the tag
    // directory, the revision text, the preview, the head section and the entity section
    // (revision 20 packed in chunks); the target revision is 20 afterwards. Write errors
    // raise the file layer's exceptions, packing failures CMemoryException. The archive form
    // writes the entity records with the selection switched off; the file form (used by the
    // save-as-older writers) with the attribute flags reduced as clipboard records have them.
    void ckWrite(plat::CArchive& ar);
    void ckWrite(plat::CFile* file);
    // Reads a whole drawing from the archive's position: 1, or 0 when the file is damaged,
    // cut short, or of a revision no program writes (the drawing is then partly filled and
    // must be dropped). When memory runs out the entities read so far are freed and
    // plat::CMemoryException is raised. readDefs: also the defaults; envMode bit 0: the whole environment
    // (otherwise the drawing keeps its paper scale and dimension text offset), bit 1: also
    // the line styles; keepLayers 0: every layer shown and unlocked, layer 1 current.
    int ckRead(plat::CArchive& ar, int readDefs, int envMode, int keepLayers);
    // The directory, the revision and the head section of a file (the steps of ckRead before
    // the entities): 1, or 0.
    int ckReadHead(plat::CFile* file, int readDefs, int envMode, int keepLayers);
    // --- placing files into the drawing (db/file/native/append*.cpp) ---
    // Name forms resolve the name first (kResolveReadName, db/core/file_hooks.h): an empty
    // answer ends the call. Old-version twins (OldV) read ".pi3", ".sy3" and ".pr3" files.
    //
    // What placing a file needs of its head: base point and saved extents, parameter count
    // (0 when absent), with readProps its property items, and its paper scale (pscale may be
    // null; 1 when the file has none). File form: 1, 0 (directory or reference record missing
    // or short, or a short parameter count), -1 (revision text or properties unreadable).
    // Name form: the same; 0 also shows message 1003, except for a name that resolves to
    // nothing or a file that cannot be opened.
    int ckAppendPre(plat::CFile* file, tagDVT2D* basePt, int* paramCn, CZlProp* props, CKDReg2D* extents,
                    int readProps, double* pscale);
    int ckAppendPre(const QString& path, tagDVT2D* basePt, int* paramCn, CZlProp* props, CKDReg2D* extents,
                    int readProps, double* pscale);
    int ckAppendPreOldV(plat::CFile* file, tagDVT2D* basePt, int* paramCn, CZlProp* props, CKDReg2D* extents,
                        int readProps, double* pscale);
    int ckAppendPreOldV(const QString& path, tagDVT2D* basePt, int* paramCn, CZlProp* props,
                        CKDReg2D* extents, int readProps, double* pscale);
    // Appends a file's entities to the root group, placed: mirrored about the horizontal
    // (mirror1) and the vertical line (mirror2) through pt, moved by (dx, dy), scaled by scale
    // and turned by (sin, cos) about pt; with relative the file's base point goes onto pt. With
    // symbol the file is read as a symbol (no references, parametric or OLE entities; members
    // after a symbol record marked). setLayer puts the entities on layer, otherwise their
    // layers are shown; select selects them; extents (may be null) receives theirs. The
    // drawing keeps its paper scale and dimension text offset. The number of entities added,
    // 0 without an entity section, -1 when the file cannot be read (what was read before the
    // damage stays). Name form: also 0 for a name that resolves to nothing, -2 for a file that
    // cannot be opened; the angle is brought into 0 to 2 pi first and the entities added
    // belong to no drawing group.
    int ckAppend(plat::CFile* file, const tagDVT2D& pt, double scale, double sin, double cos, double dx, double dy,
                 int mirror1, int mirror2, int symbol, int setLayer, WORD layer, int select, CKDReg2D* extents,
                 int relative, int dimScale);
    int ckAppend(const QString& path, const tagDVT2D& pt, double scale, double sin, double cos, double dx, double dy,
                 int mirror1, int mirror2, int symbol, int setLayer, WORD layer, int select, CKDReg2D* extents,
                 int relative, int dimScale);
    int ckAppendOldV(plat::CFile* file, const tagDVT2D& pt, double scale, double sin, double cos, double dx,
                     double dy, int mirror1, int mirror2, int symbol, int setLayer, WORD layer, int select,
                     CKDReg2D* extents, int relative, int dimScale);
    int ckAppendOldV(const QString& path, const tagDVT2D& pt, double scale, double sin, double cos, double dx,
                     double dy, int mirror1, int mirror2, int symbol, int setLayer, WORD layer, int select,
                     CKDReg2D* extents, int relative, int dimScale);
    // Loads a referenced drawing or symbol file into target (a reference's member group),
    // its base point placed at ins with scale and angle, in the file's paper scale; extent
    // receives the group's. Name form: the candidates of the target group's search (from
    // stage *stage on, flags as coGetRPicPath takes them) are tried in turn until one opens
    // (in conversion mode a DXF candidate through the installed converter); the path read
    // goes to usedPath. The group's entity count, 0 without an entity section, -1 when the
    // file cannot be read, -2 (name form) when no candidate could be opened.
    int ckAppendRef(plat::CFile* file, int asSymbol, CZlEntGrp* target, const tagDVT2D* ins, double scale,
                    double angle, CKDReg2D* extent);
    int ckAppendRef(const QString& path, int asSymbol, CZlEntGrp* target, const tagDVT2D* ins, double scale,
                    double angle, CKDReg2D* extent, UINT flags, int* stage, QString* usedPath);
    int ckAppendRefOldV(plat::CFile* file, int asSymbol, CZlEntGrp* target, const tagDVT2D* ins, double scale,
                        double angle, CKDReg2D* extent);
    int ckAppendRefOldV(const QString& path, int asSymbol, CZlEntGrp* target, const tagDVT2D* ins, double scale,
                        double angle, CKDReg2D* extent, UINT flags, int* stage, QString* usedPath);
    // Reads the lines, circles, arcs, ovals and elliptic arcs of a file (no construction
    // lines or symbol members) as a pattern: the file's base point goes to basePt, the curves
    // are moved by (dx, dy), scaled and turned by angle about it, and added (setLayer, layer,
    // select and extents as for ckAppend). With count nothing is added: the curves are
    // counted into it and the result is 0. The number added, or -1 when the file cannot be
    // read (name form: -2 when it cannot be opened).
    int ckAppendPtn(plat::CFile* file, tagDVT2D* basePt, double scale, double angle, double dx, double dy,
                    int setLayer, WORD layer, int select, CKDReg2D* extents, int* count);
    int ckAppendPtn(const QString& path, tagDVT2D* basePt, double scale, double angle, double dx, double dy,
                    int setLayer, WORD layer, int select, CKDReg2D* extents, int* count);
    int ckAppendPtnOldV(plat::CFile* file, tagDVT2D* basePt, double scale, double angle, double dx, double dy,
                        int setLayer, WORD layer, int select, CKDReg2D* extents, int* count);
    int ckAppendPtnOldV(const QString& path, tagDVT2D* basePt, double scale, double angle, double dx, double dy,
                        int setLayer, WORD layer, int select, CKDReg2D* extents, int* count);
    // The sections, each written at the file's position; their lengths in bytes (the preview
    // 0 when the drawing gives no bitmap).
    DWORD ckWriteBitmapSect(plat::CFile* file);
    DWORD ckWriteHeadSect(plat::CFile* file);
    DWORD ckWriteEntitySect(plat::CArchive& ar);
    DWORD ckWriteEntitySect(plat::CFile* file);
    // A new database of this one's document holding the whole file (read with the defaults,
    // the whole environment and the layers as stored); null when it cannot be read. Old-version
    // files (".pi3", ".sy3", ".pr3") go through ckReadOldV.
    CZlBase* cxLoadFile(plat::CFile* file);
    // --- clipboard block (db/file/native/clipboard.cpp) ---
    // The selected entities of the root group at the file's position: the target revision
    // (u32), the font table of that revision, the selected count and the selected parameter
    // count (u32 each), then their framed records. Write errors raise.
    void ckWriteToClipboard(plat::CFile* file);
    // Reads such a block from the file's position into the root group: the records are
    // placed after the existing entities, their fonts taken by face name into this drawing's
    // table, and exactly they are selected (selection mask and backup bits cleared; the
    // backup bit kept in selection-restore mode). 1, or 0 for a damaged block (a count or
    // length beyond the bytes left, a revision without framed records, a record that fails):
    // the entities read before the damage stay, selected.
    int ckReadFromClipboard(plat::CFile* file);
    // --- old-version files and the conversion log (db/file/native/oldv_*.cpp, cnv_log.cpp) ---
    // Appends the line "<file name> : <message>\n" (UTF-8) for a converter result code to the
    // log m_strCnvLog[0], the file name being m_strCnvLog[1]. Codes 8 and above 9 have no
    // message and write nothing (1). 1 when the line was appended, 0 when the log cannot be
    // opened or written.
    int ckWriteCnvLogFile(WORD code);
    // Process-wide: an old-version entity body said to be 68 bytes long is read as 60.
    static int sm_bRecoverPI3;
    // Reads a whole old-version file from the archive's position, the kind taken from the
    // file's name (".pi3" picture, ".sy3" symbol, ".pr3" parametric drawing, any case): 1, or
    // 0 for another name or a short, damaged or out-of-range file (the drawing is then partly
    // filled and must be dropped). Options as ckRead's; envMode bit 0 clear keeps the drawing's
    // paper scale and dimension text offset.
    int ckReadOldV(plat::CArchive& ar, int readDefs, int envMode, int keepLayers);
    // Old-version files are never written: 0, nothing written.
    int ckWriteOldV(plat::CArchive& ar);
    int ckWriteSymbOldV(plat::CFile* file);

    // Executes every parameter of the current group with the values (a value file's, see
    // db/special/param_data.h) under one parent step (76), then deletes the parametric
    // entities in one undoable delete; 1. 0, nothing changed, when the values or a formula
    // are refused (db/special/param_auto_exec.cpp).
    int cxCmdAutoExecParam(const QStringList& values, int keepResults);
    // The word of the entity section, kept from the file read and written back unchanged.
    int32_t ckGetEntSectWord() const { return m_iEntSectWord; }

    // --- symbol files (db/file/native/symb_file.cpp) ---
    // The symbol file of symb from the file's position: the container ckWrite writes, whose
    // entity data is symb's record and then the selected entities of the root group as its
    // members, for the target revision (1 to 20, below 4 in the oldest layout; others raise
    // CFileException). The target goes back to 20 and the selection-only and symbol switches
    // off after, also on failure. Write errors raise the file's exceptions.
    void ckWriteSymb(plat::CFile* file, CZlEnt* symb);
    // The entity section of that file (the carried word and the records); its length.
    DWORD ckWriteEntitySectSymb(plat::CFile* file, CZlEnt* symb);
    // The symbol file written whole at path through the atomic writer: 1, or 0 when it cannot
    // be written (an old file at path is then as it was).
    int ckSaveSymbFile(const QString& path, CZlEnt* symb);

    // --- blocks for the older edition (db/file/native/block2ref.cpp) ---
    // The blocks folder state of the save in progress.
    static _CTvB2R sm_B2R;
    static _CTvB2R& theB2R();
    // Before a whole-file write for a target revision above 2: for revisions up to 10 the
    // blocks folder beside outPath is taken for this save, and created when the root group
    // (its selection with the selection-only switch) holds a block. 0 when a block that is
    // not flattened needs the folder and it cannot be had; 1 otherwise.
    int ckPreBlock2Ref(const QString& outPath);
    // After the write: a folder this save created and left empty is removed; the folder,
    // count and flags are forgotten.
    void ckPostBlock2Ref();
    // The next block file path ("Blk<n>.syw" with symbolFile, else ".piw") in the folder of
    // this save, which is created when missing; advance counts it. 0 (out empty) when no
    // folder was prepared for this save or it cannot be created.
    int ckGetBlock2RefFilePath(QString& out, int symbolFile, int advance);
    // Writes the database whole (archive form of ckWrite, target revision as set) to path
    // through the atomic writer: 1, or 0 when it cannot be written (nothing is left at path).
    int coSave(const QString& path);
    // Copies the parts of the mask (zlb2r::DUP_*) into target (and the document link always);
    // 0 when the root group cannot be copied.
    int _coDupEx(CZlBase* target, DWORD mask);
    // The same into a new database of the same conversion mode (the caller owns it); null on
    // failure.
    CZlBase* coDupEx(DWORD mask);
    // Puts grp in place of the root group and returns the previous one.
    CZlEntGrp* coSwapGrpRoot(CZlEntGrp* grp);
    // Members (nested ones included) of the blocks of the current group that can become
    // symbols again (all blocks with the flattening switch), of the selected ones only with
    // selOnly; 0 when the group holds no block or selOnly and none is selected.
    int coGetBlockMemberCnEx(int selOnly);
    // Every block is flattened for the older edition, without symbol headers.
    int32_t m_bBlkFlatten = 0;

    // Document and font-table links, print and conversion state (in stored order).
    CZilDocBase* m_pDoc = nullptr;
    tagDVT2D m_vtCurrent{0.0, 0.0};
    tagDVT2D m_vtOrgRel{0.0, 0.0};
    int32_t m_bOrgRel = 0;
    double m_dNestScale = 1.0;
    double m_dPrintPixX = 0.0;
    double m_dPrintPixY = 0.0;
    int32_t m_iPrnShBase = 0;
    QString m_strCnvLog[2];
    int32_t m_bCnvLog = 0;
    int32_t m_bSepBlock = 0;   // separate blocks after reading
    int32_t m_bNativeFile = 1; // the file being opened is a native drawing
    int32_t m_dwSepFlags = 0;  // bit 0: a separation took place
    // SXF conversion tables (db/sxf/sxf_tables.cpp). Reading: index the SXF code, value the
    // drawing's number (-1 for a name not listed). Writing: index the drawing's number - 1,
    // value 1 when used, then the SXF code.
    CKSXFCvTab m_aSXFLayerCv;
    CKSXFCvTab m_aSXFColorCv;
    CKSXFCvTab m_aSXFLTypeCv;
    CKSXFCvTab m_aSXFWidthCv;
    CKSXFCvTab m_aSXFFontCv;
    // Reading: composite-curve records; writing: the writer's per-entity code arrays. The
    // map owns its values.
    std::map<const void*, std::unique_ptr<CKSXFMapVal>> m_mapSXFCurve;
    // Reading: the layer of the visible composite curves, -1 until one needs it.
    int m_nSXFOutlineLayer = -1;
    // Composite figures by name, found by the pre-scan of a read (owned).
    std::map<QString, std::unique_ptr<SXFSFigInfo>> m_mapSXFSFig;
    // State of an SXF write (db/sxf/sxf_write.cpp): running numbers that tie definitions to
    // their placements, raster file names, and the reference or block being written.
    int m_nSXFCurveNo = 0;
    int m_nSXFRasterNo = 0;
    QStringList m_aSXFRasterName;
    std::map<QString, int> m_mapSXFRasterName;
    int m_nSXFSymbNo = 0;
    int m_nSXFRefNo = 0;
    CZlEnt* m_pSXFRefTop = nullptr;
    std::map<QString, int> m_mapSXFRefNo;
    int m_nSXFRefDepth = 0;
    // Drive and folder of the SXF file being read or written (trailing separator), and the
    // related folder of composite-figure files (the file's path followed by ".Files/").
    static QString sm_csOrgSXF_Path;
    static QString sm_csSXF_Path;
    // The SXF error box: reading non-zero an input error, 0 an output error; code the
    // library's code or -1. Returns the button pressed.
    static int ckSXFErrMsg(int reading, const QString& text1, int code, const QString& text2);
    // The text of that box.
    static QString ckSXFErrText(int reading, const QString& text1, int code, const QString& text2);

private:
    friend class _CO2ZorpStack;
    void init(int convertMode);

    std::unique_ptr<CZlEntGrp> m_pGrpRoot;
    std::unique_ptr<CZlFont> m_pFont; // the drawing's font list
    CZlEntGrp* m_pGrpEd = nullptr;
    CKUIntArray m_grpIAr;
    _CKBlkEdBakAr m_blkEdBak;
    CKDReg2D m_regEd{0.0, 0.0, 0.0, 0.0};
    int32_t m_bDisableEdBlockDraw = 0;
    int32_t m_bWorkDB = 0;
    int32_t m_bEnvModified = 0;
    int32_t m_bChangedOnRead = 0;
    std::vector<CZlDef> m_defStack;
    std::vector<CZlEnv> m_envStack;
    int32_t m_iEntSectWord = 0;
    int32_t m_iUpdateNest = 0;
    // Undo.
    std::unique_ptr<CKCmdTree> m_pCmdTree;
    int32_t m_iReplayNest = 0;
    int32_t m_bNoUndoTold = 0;
};

// The paper size and margins of the default printer in millimetres (margins: left and
// bottom as minimum, right and top as maximum); 0 without printer.
int _kGetPrintPaperSize(tagDVT2D& size, CKDReg2D* margins);
