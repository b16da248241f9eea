#pragma once
// Database objects: anything that can be read, written, measured, transformed, selected
// and drawn (entities, entity groups and the pieces of composite curves).

#include "db/core/object.h"
#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

namespace plat {
class CArchive;
class CFile;
}
class CKDC;
class CKDReg2D;
class CKTrans;
class CKVt2DMNAr;
class CKVt2Ds;
class CPen;
class CZlEntGrp;
struct _CZlSegk;

// A database object with its cached-extent validity word. The virtual operations keep
// their order; the base behaviour of each is given with it. grp is the entity group the
// object lives in; sin and cos are the sine and cosine of an angle.
class CKObjZil : public _CKObject {
public:
    CKObjZil() = default;
    CKObjZil(const CKObjZil&) = default;
    CKObjZil& operator=(const CKObjZil&) = default;
    ~CKObjZil() override;

    // 2: 1 when the cached extent is current.
    virtual int coIsValid();
    // 3: marks the cached extent stale (clears the validity word).
    virtual void coInvalidate();
    // 4: the extent, from the cache when current, else recalculated (result 1).
    virtual int coGetReg2D(CKDReg2D* reg, CZlEntGrp* grp);
    // 5: 1 for a closed geometry; 0.
    virtual int coIsCloseGeo();
    // 6: stored size; 0.
    virtual int ckSize();
    // 7: writes the record through the archive's file.
    virtual void ckWrite(plat::CArchive& ar);
    // 8: writes the record.
    virtual void ckWrite(plat::CFile* file) = 0;
    // 9: reads the record through the archive's file.
    virtual int ckRead(plat::CArchive& ar);
    // 10: reads the record.
    virtual int ckRead(plat::CFile* file) = 0;
    // 11: writes the record of a file version through the archive's file.
    virtual void ckWriteZil(plat::CArchive& ar, int version);
    // 12: writes the record of a file version; nothing.
    virtual void ckWriteZil(plat::CFile* file, int version);
    // 13: reads the record of a file version through the archive's file.
    virtual int ckReadZil(plat::CArchive& ar, int version);
    // 14: reads the record of a file version; 0.
    virtual int ckReadZil(plat::CFile* file, int version);
    // 15: 1 for a piece of a composite curve; 0.
    virtual int isSubEnt();
    // 16: reads the older-version record through the archive's file.
    virtual int ckReadOldV(plat::CArchive& ar, CZlEntGrp* grp);
    // 17: reads the older-version record; 0.
    virtual int ckReadOldV(plat::CFile* file, CZlEntGrp* grp);
    // 18: writes the older-version record through the archive's file.
    virtual void ckWriteOldV(plat::CArchive& ar, CZlEntGrp* grp);
    // 19: writes the older-version record; nothing.
    virtual void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp);
    // 20: writes the object to the exchange output; 0.
    virtual int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin);
    // 21: a new copy owned by the caller; null (no copy).
    virtual CKObjZil* ckDup(CZlEntGrp* grp);
    // 22: destroys the object.
    virtual void ckDel();
    // 23: calculates and caches the extent (reg may be null); nothing.
    virtual void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp);
    // 24: the cached extent; 0.
    virtual int ckGetReg2D(CKDReg2D* reg);
    // 25: extent of a segment; nothing.
    virtual void ckGetSegReg2D(_CZlSegk& seg, CKDReg2D* reg);
    // 26: length; 0.
    virtual double ckCalLength();
    // 27: length of a segment; 0.
    virtual double ckCalSegLength(_CZlSegk& seg);
    // 28: middle point of a segment; 0.
    virtual int ckGetSegMiddleVt(_CZlSegk& seg, tagDVT2D* out);
    // 29: the two end points of an open curve; null.
    virtual tagDVT2D* ckGetTermVt();
    // 30: curve parameter of a point; 0.
    virtual double ckGetT(const tagDVT2D* pt);
    // 31: parameter distance between t and a point; 0.
    virtual double ckGetDT(BYTE flag, double t, const tagDVT2D* pt);
    // 32: parameter range; 0.
    virtual double ckGetDeltaT();
    // 33: projection of a point onto the object; 0.
    virtual int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out);
    // 34: feature points (count with null); 0.
    virtual int ckGetFeatureVts(tagDVT2D* out);
    // 35: points for horizontal alignment; 0.
    virtual int czGetAlignXVts(tagDVT2D* out);
    // 36: points for vertical alignment; 0.
    virtual int czGetAlignYVts(tagDVT2D* out);
    // 37: grip points; 0.
    virtual int czGetCtrlVt(CKVt2DMNAr& out);
    // 38: moves a grip point; 0.
    virtual int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags);
    // 39: feature points for parameters; null.
    virtual tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* m);
    // 40: middle points; 0.
    virtual int ckGetMiddleVts(tagDVT2D* out);
    // 41: check point; 0.
    virtual int coGetChkPoint(tagDVT2D* out);
    // 42: tangent direction at a point; (1, 0) and 0.
    virtual int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir);
    // 43: side of a point relative to the tangent at its projection: -1 left, 1 otherwise.
    virtual int ckGetRefDir(const tagDVT2D* pt);
    // 44: the running direction from a to b into *out (1 against the curve's parameter); for
    // an open curve 1 when b lies strictly inside its span, else 0; 1 for a closed one.
    virtual int ckGetSegDir(const tagDVT2D* p1, const tagDVT2D* p2, BYTE* out);
    // 45: crossings with a horizontal scan line; 0.
    virtual int ckCalCrossVt(double y, CKVt2DMNAr& out);
    // 46: crossings with a segment; 0.
    virtual int ckCalLnCrossVt(const tagDVT2D* seg, CKVt2Ds& out, int bounded);
    // 47: nearest self-crossing; 0.
    virtual int czGetNearestSelfCrsPnt(const tagDVT2D* pt, tagDVT2D& out, double* dist);
    // 48: moves the object; nothing.
    virtual void ckMove(double dx, double dy);
    // 49: scales about base; nothing.
    virtual void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp);
    // 50: rotates about base; nothing.
    virtual void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp);
    // 51: rotates for printing, then recalculates the extent.
    virtual void ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp);
    // 52: 1 when the object can be mirrored; 1.
    virtual int ckIsMirrorAble();
    // 53: mirrors about the horizontal line at y; nothing.
    virtual void _ckMirror(double y);
    // 54: mirrors about the vertical line through base.
    virtual void _ckMirrorY(const tagDVT2D* base, CZlEntGrp* grp);
    // 55: mirrors about the line through base at the angle of (cos, sin).
    virtual void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp);
    // 56: hit test at a point; 0.
    virtual int ckSelect(const tagDVT2D* pt, int* part, double* dist);
    // 57: hit test of a segment; 0.
    virtual int ckSelSeg(_CZlSegk& seg, const tagDVT2D* pt, int* part, double* dist);
    // 58: the clip segment of p1, p2 and the projection of p3 (mode inverts the direction); 0
    // when the projection fails.
    virtual int ckGetTraceSeg(const tagDVT2D* p1, const tagDVT2D* p2, const tagDVT2D* p3, _CZlSegk& seg, int mode);
    // 59: the segment from p1 to p3, p2 choosing the direction on closed curves; 0 for a
    // zero-length piece of an open curve (seg untouched). A hole is always whole.
    virtual int ckGetClipSeg(const tagDVT2D* p1, const tagDVT2D* p2, const tagDVT2D* p3, _CZlSegk& seg);
    // 60: draws the object; 1.
    virtual int ckDraw(CKDC* dc);
    // 61: draws the object; 1.
    virtual int czDraw(CKDC& dc);
    // 62: draws a segment; nothing.
    virtual void ckDrawSeg(CKDC* dc, _CZlSegk& seg);
    // 63: draws with a given pen and raster operation.
    virtual int ckDrawOp(CKDC* dc, int rop, CPen* pen);
    // 64: draws a segment with a given pen and raster operation.
    virtual void ckDrawSegOp(CKDC* dc, int rop, CPen* pen, _CZlSegk& seg);
    // 65: follows a change of the block scale; nothing.
    virtual void ckOnChxBlkScale(double scale);

    // The generic clip segment of ckGetClipSeg (invert flips the direction).
    int _ckGetClipSeg(const tagDVT2D* p0, const tagDVT2D* p1, const tagDVT2D* p2, _CZlSegk& seg, int invert);

    // Applies the transform part by part (mirror, scale, rotate, move), reading its active word.
    void ckTrans(const CKTrans& tr, CZlEntGrp* grp);
    // Scale, rotate, move.
    void ckTrans(const tagDVT2D* base, double f, double sin, double cos, double dx, double dy, CZlEntGrp* grp);
    // Rotate, move.
    void ckTransRM(const tagDVT2D* base, double sin, double cos, double dx, double dy, CZlEntGrp* grp);
    // Scale, move.
    void ckTransSM(const tagDVT2D* base, double f, double dx, double dy, CZlEntGrp* grp);
    // Scale, rotate.
    void ckTransSR(const tagDVT2D* base, double f, double sin, double cos, CZlEntGrp* grp);
    // True for the type codes of texts and dimensions (10 to 20).
    static bool kIsClipTextEntity(int type) { return type >= 10 && type <= 20; }

protected:
    // Marks the cached extent current.
    void _coValidate() { m_dwValid |= 1; }

    DWORD m_dwValid = 0; // bit 0: the cached extent is current
};

// Deleter for owning smart pointers: destroys a database object through ckDel.
struct CKObjZilDel {
    void operator()(CKObjZil* p) const {
        if (p) p->ckDel();
    }
};
