#pragma once
// Base of the file-reference entities: the referenced file's stored and found path and its
// state, the placement (insertion point, angle, scale), the frame of the placed file, the
// file's time at the last load, and the member group the file's entities are loaded into.
// Its current records are built (ref_ent_records.cpp); its oldest-layout and old-version
// records are still to be written (not read, writing fails).

#include "db/core/entity.h"
#include "db/geom/dvt2d.h"

#include <QString>

#include <cstdint>
#include <memory>

class CKDC;
class CKDReg2D;
class CZlBase;
class CZlBlock;
class CZlProp;

// The folder of path: the path without its file name and without the separator before it
// ("/" or "\"); true when the folder is not empty.
bool _kGetDirectory(const QString& path, QString& folder);

// The path up to and with its last separator ("/" or "\"); empty when it has none.
QString _kGetDirectoryPart(const QString& path);

// The modification time of a file (seconds); 0 when its status cannot be read or it is not a
// regular file.
int _kGetFileTvTime(const QString& path, int64_t& out);

// Reference data: placement, frame, paths, state and file time.
class _CTvRef {
public:
    // State of the path: -2 file not found, -1 loading failed, 0 not looked up, 1 at the
    // stored path, 2-8 found by that search stage.
    enum : int { ST_NOTFOUND = -2, ST_FAILED = -1, ST_UNKNOWN = 0, ST_STORED = 1 };

    // All fields into target.
    void _ckCopy_CTvRef(_CTvRef& target) const;
    // The path in use: the stored path while the state is below 2, else the found path.
    const QString& theZlPathRef() const { return m_iState < 2 ? m_strPath : m_strPathFound; }

    tagDVT2D m_vtIns{0.0, 0.0}; // insertion point
    tagDVT2D m_vtFrame[4]{};     // frame corners: the referenced file's extent as placed
    double m_dAngle = 0.0;       // radians
    double m_dScale = 1.0;

protected:
    QString m_strPath;      // as stored in the drawing
    QString m_strPathFound; // where the search found the file
    int32_t m_iState = 0;
    int64_t m_tmFile = 0;   // file time at the last load
};

// Reference data with the loaded contents.
class _CTvRefEnt : public _CTvRef {
public:
    enum : DWORD { LOAD_NONE = 0, LOAD_DONE = 2, LOAD_FAILED = 3 };

    CZlEntGrp* thisGrp() const { return m_pGrp.get(); }
    // The member group's parent (null without member group).
    CZlEntGrp* thisGrpPa() const;
    // The member group's drawing (null without one).
    CZlBase* thisDbBase() const;
    // Number of loaded entities.
    int coGetEntCn() const;
    DWORD coGetLoadState() const { return m_dwLoad; }
    // The reference data into target; with both member groups also the load state and a copy
    // of the loaded entities. 0 when a loaded entity cannot be copied.
    int _ckCopy_CTvRefEnt(_CTvRefEnt& target) const;

protected:
    DWORD m_dwLoad = LOAD_NONE;
    std::unique_ptr<CZlEntGrp, CKObjZilDel> m_pGrp;
};

// The file a drawing is being written to, for the copies of referenced files written beside
// it (CZlRefEnt::ckWriteAsZorp); set for the scope of a save, empty otherwise.
class CZlRefCopyTarget {
public:
    explicit CZlRefCopyTarget(const QString& outPath);
    ~CZlRefCopyTarget();
    CZlRefCopyTarget(const CZlRefCopyTarget&) = delete;
    CZlRefCopyTarget& operator=(const CZlRefCopyTarget&) = delete;
    static QString current();

private:
    QString m_saved;
};

// Base of the file-reference entities (symbol file 28, picture file 29).
class CZlRefEnt : public CZlEnt, public _CTvRefEnt {
public:
    ~CZlRefEnt() override;

    // The label of a symbol, block or reference with the given text: the text, then, when
    // withProps is set and the properties give a label text, "\r\n" and that text. Returns
    // the label's length.
    static int s_ckGetLabelStrWithProp(const QString& text, const CZlProp* props, QString& out,
                                       int withProps);
    // The entity as a reference (type codes 28, 29); null for other kinds.
    static CZlRefEnt* s_ckCast(CZlEnt* e);
    // True for old-version picture and symbol paths (".pi3", ".sy3", any case).
    static bool s_ckIsOldVPath(const QString& path);
    // True for paths of drawings and symbol files of this edition (".tvg", ".syd", any case).
    static bool s_ckIsNativePath(const QString& path);
    // How many references enclose this one.
    int coGetRefNest() const;

    // ---- records (ref_ent_records.cpp, ref_ent_zorp.cpp) ----
    // Oldest-layout record (db/file/records/v4_special.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Content flags 60; from revision 15 the embedded flag (1 with the switch
    // _CKMVar::sm_bEmbedRef while the contents load), the five points, angle, scale, the path
    // in use and the embedded entities. Below revision 11 a reference to a ".tvg" or ".syd"
    // file goes through ckWriteAsZorp. The reader stores the path (state 0, nothing found,
    // nothing loaded) and reads embedded entities into the member group; 0 on a failed path or
    // member list.
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_special.cpp): path (coded string), insertion
    // point, four frame corners, angle, scale; the path gets ".SY3" (symbol-file reference) or
    // ".PI3" appended and nothing found. No old-version writer.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // The reference for the older edition: the referenced file is copied in that edition's
    // form into the folder "<stem>.Ref<ext>" beside the file being written (the output path
    // of CZlRefCopyTarget) and a reference to the copy is written. Raises CFileException
    // when there is no output path, the file cannot be loaded or the copy cannot be written.
    void ckWriteAsZorp(plat::CFile* file, int version);
    // Loads the referenced file into db (empty) and returns a duplicate of this reference for
    // db's root group (not added to it), or null when the file cannot be loaded.
    CZlRefEnt* ckDup2Rpict(CZlBase* db);

    // ---- path and state ----
    // Stores the path: state 0, found path emptied.
    void coSetPathRef(const QString& path);
    const QString& coGetStoredPath() const { return m_strPath; }
    const QString& coGetFoundPath() const { return m_strPathFound; }
    int coGetRefState() const { return m_iState; }
    int64_t coGetFileTime() const { return m_tmFile; }
    void coSetFileTime(int64_t time) { m_tmFile = time; }
    // The folder of the stored path; 0 when it has none.
    int ckGetDirectory(QString& folder) const;
    // Resolves the path with the drawing (searching unless it saves; while it saves to a
    // named file a found path becomes the stored one) and gives the path in use; the state.
    int coGetPathRef(CZlBase* base, QString& out);
    // The label (path in use with the property text when the drawing shows properties) and
    // the state; the label's length.
    int _coGetLabelStrRef(CZlBase* base, QString& out, int& state);
    // 1 with the file's time when it can be read and differs from the stored time.
    int _ckIsRefModified(int64_t& time);

    // ---- loading ----
    // Brings frame and contents up to date; load asks for the contents. 1 done (or nothing
    // to do after a change), 0 loaded and unchanged, -1 file not found, -2 unreadable or the
    // load failed.
    int coUpdateRef(int load);
    // Loads the file's entities once more into another group with this placement; the
    // loader's answer (0 when the file is not found).
    int coAppendRef(int asSymbol, CZlEntGrp* target, CKDReg2D* extent);
    // 1 when the contents are loaded after an update.
    int _coIsAbleBlock();
    // Whether the reference can become a block: loaded, and at least one entity that counts
    // (nested references must themselves be able).
    int coIsAbleBlock();
    // The colours the loaded entities use; 0 without them.
    int coGetColorUsedMap(CZlBase* base, BYTE* map);
    // Whether the drawing file carries a copy of the contents (switch on, contents loaded).
    int coIsEmbedContents();
    // The reference into block (ref_ent_copy.cpp): attributes, properties, placement, the path
    // in use as its name, symbol mark (28), origin kind and dimension mode; the file is
    // reloaded and its entities copied in, deselected, without parameter entities (44, 45,
    // 70), symbols with their members and references as blocks; no entities set the no-file
    // flag. 0 when a copy fails (the block gets no members).
    int _ckCopy2Block(CZlBlock* block, int dimMode);
    // A new block under grp made by _ckCopy2Block (a missing file gives an empty block with the
    // no-file flag); null when a copy fails.
    CZlBlock* ckDup2Block(CZlEntGrp* grp, int dimMode);

    // ---- geometry ----
    // 1 once the member group exists: scale and angle changes move the reference with it.
    virtual int coIsTransAble();
    // The four frame corners of a file extent (min, max) placed with base point, scale,
    // angle at ins; all four at ins when the extent is inverted or a corner would not be finite.
    static void s_ckCalRefBox(tagDVT2D out[4], const tagDVT2D& ins, const tagDVT2D& base, const CKDReg2D& reg,
                              double scale, double angle);
    // True when the path has a folder equal to folder without regard to case.
    bool ckIsSameDirectory(const QString& folder) const;
    // True when every checked, applicable value equals the reference's (scale within 1e-6,
    // angle as the same angle within 1e-6); true ("same") when it cannot be transformed.
    bool ckIsSameCZlRefEx(double scale, double angle, BYTE scaleByte, BYTE angleByte);
    // A checked scale scales the reference about its insertion point by scale / own scale
    // (when that is not 1); a checked angle that is not the same angle rotates it about its
    // insertion point by the difference. 0 (nothing changed) when it cannot be transformed or
    // a checked value is unusable.
    int ckChxCZlRefEx(double scale, double angle, BYTE scaleByte, BYTE angleByte);
    // Moves the reference to folder (keeping its file name) and reads the file's head there:
    // on success the frame is recomputed; otherwise message 1002 is shown and the frame stays
    // (the new path is kept either way). 1 when the head was read.
    int ckChxDirectory(const QString& folder, CZlBase* base);
    // The extent of the four frame corners.
    void ckGetReg2D_Print(CKDReg2D* out) const;
    // The label's extent when the measuring surface's drawing shows reference base points.
    int _ckGetReg2DLable(CKDReg2D* out);

    // ---- entity operations ----
    void coInvalidate() override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // Frame corners and insertion point, grown by the label.
    int ckGetReg2D(CKDReg2D* reg) override;
    // The five points; 5.
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) override;
    // Grip 0 moves the centre of frame and insertion point to pt.
    int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    int ckIsMirrorAble() override;
    void _ckMirror(double y) override;
    int ckDraw(CKDC* dc) override;
    // Parameter execution: the points of one parameter follow its change.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    int ckPrint(CKDC* dc) override;
    // 8.
    UINT coKind() override;
    void ckLoadDefAttr(CZlBase* base, USHORT kind) override;
    void ckLoadDef(CZlBase* base, int part) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // SXF output (db/sxf/sxf_write_fig.cpp): the placement of the reference's figure at
    // position index of grp, and the members of its figure (reloaded; 0 when it holds none).
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin, int index);
    int ckWriteSXF_RefEntity(CZlEntGrp* grp, tagDVT2D* origin);
    // SXF: the composite curves and raster figures of the members, reloaded first; 0 after
    // the output box naming the file when it holds nothing (db/sxf/sxf_write_area.cpp).
    int ckWriteSXF_Img_FillEntity(CZlEntGrp* grp, tagDVT2D* origin);

protected:
    // Builds the member group with the group's drawing, the group as parent and this entity
    // as owner.
    explicit CZlRefEnt(CZlEntGrp* grp);
    // The attributes, layer, symbol byte, record flags, properties and reference data into a
    // copy made by a subclass; the copy, or null (deleted) when the contents cannot be copied.
    CKObjZil* _ckDupInto(CZlRefEnt* copy);

private:
    // Loads the path into target with the placement (old-version loader for ".pi3", ".sy3").
    int loadInto(const QString& path, int asSymbol, CZlEntGrp* target, CKDReg2D* extent);
    // Transforms of the five points.
    void movePoints(double dx, double dy);
    // Takes the placement and path of a record just read; the contents are dropped until the
    // next load.
    void takeReadRecord(const tagDVT2D (&pts)[5], double angle, double scale, const QString& path);
};
