/*
 * Supplies the default behaviour of a drawing object and a journal of geometry changes. Many
 * defaults do nothing and report 0 or null, so a derived type overrides what it supports. Compound
 * operations are built on those virtual calls: coGetReg2D picks stored or fresh extents, and the
 * mirrors and the ckTrans family chain ckRotate, _ckMirror, ckScale and ckMove. coInvalidate
 * clears the validity word and enters the object in the journal, from which geoTouchedSince lists
 * what was touched after a given stamp.
 */
#include "db/core/obj_zil.h"

#include "db/core/geo_stamp.h"

#include "db/geom/reg2d.h"
#include "db/geom/trans.h"
#include "platform/file.h"

#include <atomic>

CKObjZil::~CKObjZil() = default;

namespace {
// Relaxed load and store, no locked add: a concurrent touch may be lost, but the count
// still moves on. The journal holds the object of each of the last kJournal touches, by
// the stamp the touch moved to (only the drawing's thread touches geometry).
std::atomic<unsigned long long> g_geoStamp{0};
constexpr unsigned long long kJournal = 4096;
// Entries are plain addresses, neither owned nor cleared by the destructor, so an object must be
// known to exist before its entry is followed.
const CKObjZil* g_touched[kJournal] = {};
} // namespace

unsigned long long zlgeo::geoStamp() { return g_geoStamp.load(std::memory_order_relaxed); }

void zlgeo::geoTouch(const CKObjZil* obj) {
    const unsigned long long s = g_geoStamp.load(std::memory_order_relaxed) + 1;
    g_touched[s % kJournal] = obj;
    g_geoStamp.store(s, std::memory_order_relaxed);
}

bool zlgeo::geoTouchedSince(unsigned long long since, std::vector<const CKObjZil*>& out) {
    out.clear();
    const unsigned long long now = geoStamp();
    // A gap of 4096 is the widest still held: at now = 5000, since = 904 needs stamps 905 to 5000,
    // while 903 would also need stamp 904, whose slot 5000 has taken. After false the caller can't
    // rely on out.
    if (since > now || now - since > kJournal) return false;
    for (unsigned long long s = since + 1; s <= now; ++s) {
        const CKObjZil* obj = g_touched[s % kJournal];
        if (!obj) return false;
        // An object touched several times appears once for each touch. With since equal to now the
        // list is empty and the result true.
        out.push_back(obj);
    }
    return true;
}

int CKObjZil::coIsValid() { return (m_dwValid & 1) ? 1 : 0; }

void CKObjZil::coInvalidate() {
    m_dwValid = 0;
    zlgeo::geoTouch(this);
}

int CKObjZil::coGetReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    // coIsValid is virtual, so a derived type can add conditions. An override of ckCalReg2D has to
    // mark the object valid itself, as CZlNurbs does, or the extents are calculated anew on each
    // call.
    if (coIsValid()) return ckGetReg2D(reg);
    ckCalReg2D(reg, grp);
    return 1;
}

int CKObjZil::coIsCloseGeo() { return 0; }
int CKObjZil::ckSize() { return 0; }

// The archive forms hand the archive's file over at the archive's logical position.
void CKObjZil::ckWrite(plat::CArchive& ar) {
    // Bytes still held by the archive must reach the file first, or those written directly would
    // land before them.
    ar.Flush();
    ckWrite(ar.GetFile());
}

int CKObjZil::ckRead(plat::CArchive& ar) {
    ar.Flush();
    return ckRead(ar.GetFile());
}

void CKObjZil::ckWriteZil(plat::CArchive& ar, int version) {
    ar.Flush();
    ckWriteZil(ar.GetFile(), version);
}

void CKObjZil::ckWriteZil(plat::CFile*, int) {}

int CKObjZil::ckReadZil(plat::CArchive& ar, int version) {
    ar.Flush();
    return ckReadZil(ar.GetFile(), version);
}

int CKObjZil::ckReadZil(plat::CFile*, int) { return 0; }
int CKObjZil::isSubEnt() { return 0; }

int CKObjZil::ckReadOldV(plat::CArchive& ar, CZlEntGrp* grp) {
    ar.Flush();
    return ckReadOldV(ar.GetFile(), grp);
}

int CKObjZil::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }

void CKObjZil::ckWriteOldV(plat::CArchive& ar, CZlEntGrp* grp) {
    ar.Flush();
    ckWriteOldV(ar.GetFile(), grp);
}

void CKObjZil::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}
int CKObjZil::ckWriteSXF(CZlEntGrp*, tagDVT2D*) { return 0; }
// A type without an override yields null here, so callers have to test the result.
CKObjZil* CKObjZil::ckDup(CZlEntGrp*) { return nullptr; }
void CKObjZil::ckDel() { delete this; }
void CKObjZil::ckCalReg2D(CKDReg2D*, CZlEntGrp*) {}
int CKObjZil::ckGetReg2D(CKDReg2D*) { return 0; }
void CKObjZil::ckGetSegReg2D(_CZlSegk&, CKDReg2D*) {}
double CKObjZil::ckCalLength() { return 0.0; }
double CKObjZil::ckCalSegLength(_CZlSegk&) { return 0.0; }
int CKObjZil::ckGetSegMiddleVt(_CZlSegk&, tagDVT2D*) { return 0; }
tagDVT2D* CKObjZil::ckGetTermVt() { return nullptr; }
double CKObjZil::ckGetT(const tagDVT2D*) { return 0.0; }
double CKObjZil::ckGetDT(BYTE, double, const tagDVT2D*) { return 0.0; }
double CKObjZil::ckGetDeltaT() { return 0.0; }
int CKObjZil::ckGetNearPrjVt(const tagDVT2D*, tagDVT2D*) { return 0; }
int CKObjZil::ckGetFeatureVts(tagDVT2D*) { return 0; }
int CKObjZil::czGetAlignXVts(tagDVT2D*) { return 0; }
int CKObjZil::czGetAlignYVts(tagDVT2D*) { return 0; }
int CKObjZil::czGetCtrlVt(CKVt2DMNAr&) { return 0; }
int CKObjZil::czSetCtrlVt(CZlEntGrp&, tagDVT2D&, int, DWORD) { return 0; }
tagDVT2D* CKObjZil::ckGetPaFeatureVts(int*, BYTE**, int*) { return nullptr; }
int CKObjZil::ckGetMiddleVts(tagDVT2D*) { return 0; }
int CKObjZil::coGetChkPoint(tagDVT2D*) { return 0; }

int CKObjZil::ckGetTangentDir(const tagDVT2D*, tagDVT2D* dir) {
    // A unit direction is stored although the result 0 reports no tangent.
    if (dir) *dir = {1, 0};
    return 0;
}

int CKObjZil::ckGetRefDir(const tagDVT2D* pt) {
    tagDVT2D foot{0, 0};
    tagDVT2D dir{1, 0};
    if (!ckGetNearPrjVt(pt, &foot) || !ckGetTangentDir(&foot, &dir)) return 1;
    // Left of the tangent line (counter-clockwise side) strictly: -1; on the right or on it: 1.
    const double cross = dir.x * (pt->y - foot.y) - dir.y * (pt->x - foot.x);
    // With foot (0, 0) and direction (1, 0), a point at (0, 2) gives cross = 2 and the result -1;
    // a point at (0, -2) gives 1, as does an object without a foot or tangent.
    return cross > 0 ? -1 : 1;
}

// ckGetSegDir, ckGetTraceSeg and ckGetClipSeg are defined with the clip segments (db/core/clip_seg.cpp).

int CKObjZil::ckCalCrossVt(double, CKVt2DMNAr&) { return 0; }
int CKObjZil::ckCalLnCrossVt(const tagDVT2D*, CKVt2Ds&, int) { return 0; }
int CKObjZil::czGetNearestSelfCrsPnt(const tagDVT2D*, tagDVT2D&, double*) { return 0; }
void CKObjZil::ckMove(double, double) {}
void CKObjZil::ckScale(const tagDVT2D*, double, CZlEntGrp*) {}
void CKObjZil::ckRotate(const tagDVT2D*, double, double, CZlEntGrp*) {}

void CKObjZil::ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    ckRotate(base, sin, cos, grp);
    // Refreshes the extents at once after the turn; the null says that no copy of them is wanted.
    ckCalReg2D(nullptr, grp);
}

int CKObjZil::ckIsMirrorAble() { return 1; }
void CKObjZil::_ckMirror(double) {}

void CKObjZil::_ckMirrorY(const tagDVT2D* base, CZlEntGrp* grp) {
    ckRotate(base, -1, 0, grp);
    _ckMirror(base->y);
    ckRotate(base, 1, 0, grp);
}

void CKObjZil::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    // Turns the axis to horizontal, the position _ckMirror works in, reflects, and turns back. For
    // a vertical axis (sin 1, cos 0) through (5, 0), the point (7, 3) goes to (8, -2), then (8,
    // 2), then (3, 3).
    ckRotate(base, -sin, cos, grp);
    _ckMirror(base->y);
    ckRotate(base, sin, cos, grp);
}

int CKObjZil::ckSelect(const tagDVT2D*, int*, double*) { return 0; }
int CKObjZil::ckSelSeg(_CZlSegk&, const tagDVT2D*, int*, double*) { return 0; }

int CKObjZil::ckDraw(CKDC*) { return 1; }
int CKObjZil::czDraw(CKDC&) { return 1; }
void CKObjZil::ckDrawSeg(CKDC*, _CZlSegk&) {}

// ckDrawOp and ckDrawSegOp are defined with the drawing of the database (db/draw/draw_db.cpp).

void CKObjZil::ckOnChxBlkScale(double) {}

void CKObjZil::ckTrans(const CKTrans& tr, CZlEntGrp* grp) {
    const WORD a = tr.m_wActive;
    const tagDVT2D* base = &tr.m_vtBase;
    if (a & CKTrans::MIRROR) {
        // MIRROR_Y reflects across the horizontal line through base and MIRROR_X across the
        // vertical one; both together amount to a half turn. Otherwise m_vtMirr holds the axis
        // direction as cosine and sine.
        if (a & (CKTrans::MIRROR_X | CKTrans::MIRROR_Y)) {
            if (a & CKTrans::MIRROR_Y) ckMirror(base, 0, 1, grp);
            if (a & CKTrans::MIRROR_X) ckMirror(base, 1, 0, grp);
        } else {
            ckMirror(base, tr.m_vtMirr.y, tr.m_vtMirr.x, grp);
        }
    }
    if (a & CKTrans::SCALE) ckScale(base, tr.m_dScale, grp);
    if (a & CKTrans::ROTATE) ckRotate(base, tr.m_vtRot.y, tr.m_vtRot.x, grp);
    // Moving comes last because the other steps work about the unmoved base and must not scale the
    // offset: x = 1 scaled by 2 about 0 and moved by 10 ends at 12, not 22.
    if (a & CKTrans::MOVE) ckMove(tr.m_vtMove.x, tr.m_vtMove.y);
}

void CKObjZil::ckTrans(const tagDVT2D* base, double f, double sin, double cos, double dx, double dy, CZlEntGrp* grp) {
    // The three steps run whatever their values, so even a factor of 1 goes through the override
    // and can clear validity, as in CZlNurbs.
    ckScale(base, f, grp);
    ckRotate(base, sin, cos, grp);
    ckMove(dx, dy);
}

void CKObjZil::ckTransRM(const tagDVT2D* base, double sin, double cos, double dx, double dy, CZlEntGrp* grp) {
    ckRotate(base, sin, cos, grp);
    ckMove(dx, dy);
}

void CKObjZil::ckTransSM(const tagDVT2D* base, double f, double dx, double dy, CZlEntGrp* grp) {
    ckScale(base, f, grp);
    ckMove(dx, dy);
}

void CKObjZil::ckTransSR(const tagDVT2D* base, double f, double sin, double cos, CZlEntGrp* grp) {
    // Both steps share base and the scale is uniform, so their order does not affect where a point
    // lands.
    ckScale(base, f, grp);
    ckRotate(base, sin, cos, grp);
}
