/*
 * Presents one NURBS curve as a drawing entity: geometry calls mostly go straight to m_nurbs,
 * while this class adds attributes, records, trimming and validity. Two validity marks work
 * together, m_dwValid for the entity and bit 0 of the curve's m_wState, and coIsValid needs both.
 * Moves, scalings, rotations and mirrors change the curve and clear m_dwValid; ckCalReg2D
 * recalculates the extents and validates the entity again. Records keep one order, the entity part
 * first and the curve after it, and reading must follow it.
 */
#include "db/core/nurbs.h"

#include "db/core/sub_nurbs.h"
#include "db/draw/kdc.h"
#include "db/geom/sub_grp.h"
#include "db/geom/distance.h"
#include "db/geom/segk.h"
#include "db/geom/vt2d.h"

#include <memory>

namespace {

// Class value of the entity record's content-flag byte.
constexpr BYTE kOptNurbs = 28;

} // namespace

CZlNurbs::CZlNurbs() = default;
CZlNurbs::~CZlNurbs() = default;

CZlNurbs::CZlNurbs(const CZlNurbs& o) : CZlEntFig(o) { o.m_nurbs._ckCopy_Nurbs(m_nurbs); }

int CZlNurbs::ckType() { return 58; }

int CZlNurbs::coIsValid() { return ((m_dwValid & 1) && (m_nurbs.m_wState & 1)) ? 1 : 0; }

void CZlNurbs::coInvalidate() {
    m_nurbs.ckInvalidTmp();
    coEmptyTrimFig();
    m_dwValid = 0;
}

int CZlNurbs::coIsCloseGeo() { return m_nurbs._ckIsClose() ? 1 : 0; }

// ---------------------------------------------------------------- records

void CZlNurbs::ckWrite(plat::CFile* file) {
    CZlEnt::ckWrite(file);
    m_nurbs.ckWrite(file);
}

int CZlNurbs::ckRead(plat::CFile* file) {
    // A failed entity part stops the reading here, since the file position can no longer be
    // trusted to be at the curve record.
    if (!CZlEnt::ckRead(file)) return 0;
    return m_nurbs.ckRead(file);
}

void CZlNurbs::ckWriteZil(plat::CFile* file, int version) {
    if (version <= 10) return;
    _ckWriteZilHead(file, version, kOptNurbs);
    m_nurbs.ckWrite(file);
}

int CZlNurbs::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    if (!m_nurbs.ckRead(file)) return 0;
    // The base version is called by name: it clears m_dwValid and enters the object in the change
    // journal, without the coEmptyTrimFig call of this class's own override.
    CKObjZil::coInvalidate();
    return 1;
}

CKObjZil* CZlNurbs::ckDup(CZlEntGrp*) {
    auto* copy = new CZlNurbs(*this);
    // The copy constructor takes over what CZlEntFig copies, so the trim group has to be dropped
    // from the duplicate afterwards; the source keeps its own. The caller owns the result.
    copy->m_pTrimGrp.reset();
    _ckDupPropParam(copy, OPT_PROP);
    return copy;
}

// ---------------------------------------------------------------- forwarded geometry

void CZlNurbs::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    // reg can arrive as null: ckPrintRotate calls this only to refresh the extents.
    m_nurbs.ckCalReg2D(reg);
    _coValidate();
}

int CZlNurbs::ckGetReg2D(CKDReg2D* reg) { return m_nurbs.ckGetReg2D(reg); }
void CZlNurbs::ckGetSegReg2D(_CZlSegk& seg, CKDReg2D* reg) { m_nurbs.ckGetSegReg2D(seg, reg); }
double CZlNurbs::ckCalLength() { return m_nurbs.ckCalLength(); }
double CZlNurbs::ckCalSegLength(_CZlSegk& seg) { return m_nurbs.ckCalSegLength(seg); }
int CZlNurbs::ckGetSegMiddleVt(_CZlSegk& seg, tagDVT2D* out) { return m_nurbs.ckGetSegMiddleVt(seg, out); }
tagDVT2D* CZlNurbs::ckGetTermVt() { return m_nurbs.ckGetTermVt(); }
double CZlNurbs::ckGetT(const tagDVT2D* pt) { return m_nurbs.ckGetT(pt); }
double CZlNurbs::ckGetDT(BYTE flag, double t, const tagDVT2D* pt) { return m_nurbs.ckGetDT(flag, t, pt); }
double CZlNurbs::ckGetDeltaT() { return m_nurbs._ckGetDeltaT(); }
int CZlNurbs::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) { return m_nurbs.ckGetNearPrjVt(pt, out); }
int CZlNurbs::ckGetFeatureVts(tagDVT2D* out) { return m_nurbs.ckGetFeatureVts(out); }
int CZlNurbs::czGetAlignXVts(tagDVT2D* out) { return m_nurbs.czGetAlignXVts(out); }
int CZlNurbs::czGetAlignYVts(tagDVT2D* out) { return m_nurbs.czGetAlignXVts(out); }
tagDVT2D* CZlNurbs::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    return m_nurbs.ckGetPaFeatureVts(n, kinds, flag);
}
int CZlNurbs::ckGetMiddleVts(tagDVT2D*) { return 0; }
int CZlNurbs::coGetChkPoint(tagDVT2D* out) { return m_nurbs._ckGetSegMiddleVt(out); }
int CZlNurbs::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) { return m_nurbs.ckGetTangentDir(pt, dir); }
int CZlNurbs::ckCalCrossVt(double y, CKVt2DMNAr& out) { return m_nurbs.ckCalCrossVt(y, out); }

int CZlNurbs::ckCalLnCrossVt(const tagDVT2D* seg, CKVt2Ds& out, int bounded) {
    _CZlCrsAr recs;
    // Crossings are gathered as full records first; only their points go on to out.
    m_nurbs._ckCalCrossVt_Ln(seg, recs, bounded);
    return recs.ckGetVts(out);
}

int CZlNurbs::czGetNearestSelfCrsPnt(const tagDVT2D* pt, tagDVT2D& out, double* dist) {
    CKVt2Ds pts;
    const int n = m_nurbs._ckCalCrossVtSelf(pts);
    // Without a self-crossing, out and dist keep their old contents, so a caller must test the
    // result before reading them.
    if (n == 0) return 0;
    const int i = kGetNearVtOfPoly2D(*pt, n, pts.ckGetVts(), dist);
    if (i < 0) return 0;
    out = pts[i];
    return 1;
}

void CZlNurbs::ckMove(double dx, double dy) {
    m_nurbs.ckMove(dx, dy);
    // With the word cleared coIsValid fails, so coGetReg2D recalculates the extents instead of
    // returning those of the old position. Scaling, rotating and mirroring rely on the same step.
    m_dwValid = 0;
}

void CZlNurbs::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    m_nurbs.ckScale(base, f);
    m_dwValid = 0;
}

void CZlNurbs::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    m_nurbs.ckRotate(base, sin, cos);
    m_dwValid = 0;
}

void CZlNurbs::_ckMirror(double y) {
    m_nurbs._ckMirror(y);
    m_dwValid = 0;
}

int CZlNurbs::ckSelect(const tagDVT2D* pt, int* part, double* dist) { return m_nurbs.ckSelect(pt, part, dist); }
int CZlNurbs::ckSelSeg(_CZlSegk& seg, const tagDVT2D* pt, int* part, double* dist) {
    return m_nurbs.ckSelSeg(seg, pt, part, dist);
}

int CZlNurbs::ckDraw(CKDC* dc) {
    // A trimmed entity is drawn by coDrawTrim alone; drawing the curve as well would bring back
    // the parts cut away.
    if (IsTrimed()) return coDrawTrim(dc);
    return m_nurbs.ckDraw(dc);
}

void CZlNurbs::ckDrawSeg(CKDC* dc, _CZlSegk& seg) { m_nurbs.ckDrawSeg(dc, seg); }

int CZlNurbs::ckIsCloneZlEnt(CZlEnt* other, UINT which) {
    auto* o = dynamic_cast<CZlNurbs*>(other);
    if (!o) return 0;
    // Bit 0 of which compares attributes and bit 1 the curve. With neither set, any CZlNurbs
    // counts as a clone; null or another type gives 0 before this point.
    if ((which & 1) && !_CZlEntAttr::ckIsClone(*o)) return 0;
    if ((which & 2) && !m_nurbs.ckIsClone(&o->m_nurbs)) return 0;
    return 1;
}

CZlSubEnt* CZlNurbs::ckGetSubEnt(_CZlSegk& seg) {
    auto* piece = new CZlSubNurbs();
    m_nurbs._ckGetSegEnt(seg, piece->m_nurbs);
    // Bit 7 is set or cleared to follow IsPopIn, and the other seven bits stay as the constructor
    // left them.
    piece->m_byFlag = BYTE(seg.IsPopIn() ? (piece->m_byFlag | 0x80) : (piece->m_byFlag & ~0x80));
    return piece;
}

CZlEnt* CZlNurbs::ckGetSegEnt(_CZlSegk& seg, BYTE withAttr) {
    auto* e = new CZlNurbs();
    m_nurbs._ckGetSegEnt(seg, e->m_nurbs);
    // With withAttr 0 the piece keeps the attributes of a newly made entity.
    if (withAttr) _ckDup_CZlEnt(e, withAttr);
    return e;
}

int CZlNurbs::ckSelectCross(const tagDVT2D* line) { return m_nurbs.ckSelectCross(line); }
tagDVT2D* CZlNurbs::ckGetKnotVt(int* count) { return m_nurbs.ckGetKnotVt(count); }
tagDVT2D* CZlNurbs::ckGetMovKnots(int* count) { return m_nurbs.ckGetMovKnots(count); }

tagDVT2D* CZlNurbs::_ckGetAnyVt(BYTE* closed) {
    if (closed) *closed = m_nurbs._ckIsClose() ? 1 : 0;
    // The pointer leads into the curve's own control points: resizing that array makes it invalid,
    // and writing through it changes the curve. Fewer than two points give null, though closed has
    // been filled by then.
    return m_nurbs.ctrlCount() >= 2 ? m_nurbs.m_ctrl.data() : nullptr;
}

int CZlNurbs::ckCalGetSegPtrkAr(CZlPtrkGrp& out, _CkENT& ent, int n, tagDVT2D* pts) {
    return m_nurbs.ckCalGetSegPtrkAr(out, ent, n, pts);
}

int CZlNurbs::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp*) { return m_nurbs.ckChxKnotVt(i, pt); }
int CZlNurbs::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    return m_nurbs.ckExecuteParam(info, n, items);
}
int CZlNurbs::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) { return m_nurbs.ckGetDrawExVts(out, count); }
int CZlNurbs::ckIsToArcAble() { return 1; }

void CZlNurbs::_ckDrawClipTest(CKDC* dc) {
    if (!dc || !m_nurbs._hasSpans()) return;
    double t0, t1;
    m_nurbs.ckGetPatchFirst(t0, t1);
    // A span from 2 to 4 gives a = 3 and b = 3.6. The comparison below also stops on a span
    // without length and on NaN parameters.
    const double a = t0 + (t1 - t0) * 0.5, b = t0 + (t1 - t0) * 0.8;
    if (!(b > a)) return;
    _CZlSegk seg;
    seg.Set(0, _CZlSegk::E_CUT, &a, _CZlSegk::E_CUT, &b);
    _CZlNurbs piece;
    if (!m_nurbs._ckClipCopy_Nurbs(piece, seg)) return;
    dc->_ckSelectNewPen(0, 0);
    piece.ckDraw(dc);
}
