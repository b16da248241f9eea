// Datum symbol: records, copies, extent, points, transforms, hit and crossing tests, drawing,
// traits, sizes, colours, pens, defaults and attribute parts.

#include "db/special/datum.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/select/pick_state.h"
#include "db/special/param_exe.h"
#include "db/special/tol_ln.h"

#include <algorithm>

// Joins the entity side of a datum to its label and leader data, and carries edits, picking and
// drawing through to the shapes that data yields. Triangle, offset line and box are not stored but
// derived on demand from points and paper sizes at the plot scale, so picking, crossing and
// drawing agree. The extent in m_reg is a cache: edits mark it invalid, and ckCalReg2D refills it
// and marks it valid. ckSelect refreshes a stale extent itself, while ckGetReg2D returns whatever
// is stored. Drawing runs in two passes, line work with the frame first and label text second,
// each with its own visibility and clip-text rules.
CZlDatum::CZlDatum() = default;
CZlDatum::~CZlDatum() = default;
int CZlDatum::ckType() { return 62; }
UINT CZlDatum::coKind() { return 3; }
int CZlDatum::ckIsGtEnt() { return 1; }

_CTvDatumD* CZlDatum::thisDatumD() { return this; }

// ---------------------------------------------------------------- records

void CZlDatum::ckWrite(plat::CFile*) {}
int CZlDatum::ckRead(plat::CFile*) { return 1; }

// The order here is the file format: entity header, then datum data. ckReadZil must consume the
// two in the same order.
void CZlDatum::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, 60);
    _CTvDatum::ckWrite(file, version);
}

int CZlDatum::ckReadZil(plat::CFile* file, int version) {
    // A failed header stops the read before the datum data is touched. After that point the extent
    // is invalidated even if the datum read fails, since fields may have changed by then.
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    const int r = _CTvDatum::ckRead(file, version);
    coInvalidate();
    return r;
}

CKObjZil* CZlDatum::ckDup(CZlEntGrp*) {
    auto* c = new CZlDatum();
    _ckDup_CZlEnt(c, 1);
    _CTvDatum::ckCopy(*c);
    c->coInvalidate();
    return c;
}

// ---------------------------------------------------------------- extent

void CZlDatum::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    // Invalidating first means a failed calculation, such as a leader without points, leaves the
    // extent marked stale. In that case neither m_reg nor the caller's reg is written.
    coInvalidate();
    CZlBase* base = s_baseOf(grp);
    CKDReg2D r;
    if (!_coCalReg2D(s_plotScale(base), r)) return;
    tagDVT2D box[4];
    // The leader data knows nothing of the box, so its corners are added here. Without an offset
    // direction there is no box and the leader's extent stands alone.
    if (coGetDatumBox(base, box, nullptr)) r.kExpand(4, box);
    m_reg = r;
    if (reg) *reg = r;
    _coValidate();
}

int CZlDatum::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

// ---------------------------------------------------------------- points

int CZlDatum::ckGetFeatureVts(tagDVT2D* out) { return _coCopyPts(out); }

tagDVT2D* CZlDatum::ckGetPaFeatureVts(int* n, BYTE** kinds, int* allOrNothing) {
    return _coGetPaFeatureVts(n, kinds, allOrNothing);
}

tagDVT2D* CZlDatum::ckGetMovKnots(int* count) { return _coGetMovKnots(count); }

int CZlDatum::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) {
    // A rejected knot leaves the extent untouched. An accepted one recalculates it at once for the
    // given group, so the caller need not do so.
    if (!_coChxKnotVt(i, pt)) return 0;
    coInvalidate();
    ckCalReg2D(nullptr, grp);
    return 1;
}

int CZlDatum::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    const int n = _coCopyPts(out);
    if (count) *count = n;
    return 1;
}

int CZlDatum::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    return zlparam::executeTolLeader(*this, *this, info, n, items);
}

// ---------------------------------------------------------------- transforms

void CZlDatum::ckMove(double dx, double dy) {
    _coMoveL(dx, dy);
    coInvalidate();
}

void CZlDatum::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    if (!base) return;
    _coScaleL(*base, f);
    coInvalidate();
}

void CZlDatum::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    if (!base) return;
    _coRotateL(*base, sin, cos);
    // Must follow the rotation of the points, because the box direction is taken from the last
    // leader segment as it then lies.
    _coMatchBox2Dimr();
    coInvalidate();
}

void CZlDatum::ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    // ckRotate does not turn the font itself, so it is turned here. For a box-aligned label the
    // re-alignment inside ckRotate then sets the direction again from the leader.
    m_font.ckRotateFont(sin, cos);
    ckRotate(base, sin, cos, grp);
}

void CZlDatum::_ckMirror(double y) {
    _coMirrorYL(y);
    _coMatchBox2Dimr();
    coInvalidate();
}

void CZlDatum::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    if (!base) return;
    _coMirrorL(*base, sin, cos);
    _coMatchBox2Dimr();
    coInvalidate();
}

// ---------------------------------------------------------------- picking

int CZlDatum::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    CZlBase* base = CZlBase::sm_pcBase;
    const int n = m_pts.ckGetCn();
    if (!pt || !coIsSelPossible() || !base || n < 2) return 0;
    // The extent serves as a quick reject, so it has to be current before the point is tested
    // against it. If it cannot be calculated, nothing is picked.
    if (!coIsValid()) ckCalReg2D(nullptr, base->thisEntGrp());
    if (!coIsValid() || !m_reg.kIsInSide(*pt, CZlBase::sm_dTolr)) return 0;
    const double s = s_plotScale(base);
    // Distances below are compared with sm_dTolrp2, whereas the extent test uses sm_dTolr. The
    // value returned through dist is on the scale of sm_dTolrp2.
    const double t2 = CZlBase::sm_dTolrp2;
    double best = _CKMVar::sm_dMAX;
    int p = -1;
    int idx = 0;
    double d = 0.0;
    tagDVT2D tri[4];
    // The triangle is recorded without a tolerance check, which is left to the final test. A
    // triangle out of tolerance does no harm: a later part within tolerance is nearer and replaces
    // it.
    if (_coGetTermPolygon(m_byTermKind, m_pts.GetAt(0), m_pts.GetAt(1), m_dTermSize * s, tri) &&
        kDistp2Of_PntToPoly2D(4, tri, sizeof(tagDVT2D), pt, &idx, &d) && d < best) {
        best = d;
        p = CZlTolLn::s_ckPart(CZlTolLn::PK_TERM, 0);
    }
    if (coHasOffLine()) {
        // Reads the shared d, so it must run straight after the distance test that filled it. The
        // strict comparison lets the part tested earlier win a tie.
        auto take = [&](int kind, int index) {
            if (d <= t2 && d < best) {
                best = d;
                p = CZlTolLn::s_ckPart(kind, index);
            }
        };
        // The last segment is left out because the offset line starts at point n - 2 and covers
        // it. With n = 4 the leader part is p0 to p2; with n = 2 it has no segment at all.
        if (n - 1 >= 2 && kDistp2Of_PntToPoly2D(n - 1, m_pts.ckGetVts(), sizeof(tagDVT2D), pt, &idx, &d))
            take(CZlTolLn::PK_LEADER, idx);
        tagDVT2D off[2];
        if (coGetOffLine(s, off) && kDistp2Of_PntToLine(pt, &off[0], &off[1], &d)) take(CZlTolLn::PK_LINK, 0);
        tagDVT2D h[2];
        if (coHasHLine() && _coCalLineH(s, h) && kDistp2Of_PntToLine(pt, &h[0], &h[1], &d))
            take(CZlTolLn::PK_HLINE, 0);
        tagDVT2D box[4];
        int side = 0;
        if (coGetDatumBox(base, box, nullptr) && _kSelectBox(pt, box, &side, &d)) take(CZlTolLn::PK_INSIDE, side);
    }
    if (p < 0 || best > t2) return 0;
    if (part) *part = p;
    if (dist) *dist = best;
    return 1;
}

int CZlDatum::ckSelectCross(const tagDVT2D* line) {
    CZlBase* base = CZlBase::sm_pcBase;
    const int n = m_pts.ckGetCn();
    if (!line || !coHasOffLine() || !coIsSelPossible() || !base || n < 2) return 0;
    const double s = s_plotScale(base);
    // Parts are tried in turn and the first crossing ends the search, so the order affects speed
    // but not the result. As in ckSelect, the last segment is tested as part of the offset line.
    if (n - 1 >= 2 && _kGetCrossVtP2LnPoly(nullptr, line, n - 1, m_pts.ckGetVts(), 1, 0) > 0) return 1;
    tagDVT2D off[2];
    if (coGetOffLine(s, off) && _kGetCrossVtP2LnLn(nullptr, line, off, 1)) return 1;
    tagDVT2D h[2];
    if (coHasHLine() && _coCalLineH(s, h) && _kGetCrossVtP2LnLn(nullptr, line, h, 1)) return 1;
    tagDVT2D tri[4];
    if (_coGetTermPolygon(m_byTermKind, m_pts.GetAt(0), m_pts.GetAt(1), m_dTermSize * s, tri) &&
        _kGetCrossVtP2LnPoly(nullptr, line, 4, tri, 1, 0) > 0)
        return 1;
    tagDVT2D box[4];
    // The box holds four distinct corners, unlike the triangle, whose fourth point repeats the
    // apex.
    if (coGetDatumBox(base, box, nullptr) && _kGetCrossVtP2LnPoly(nullptr, line, 4, box, 1, 1) > 0) return 1;
    return 0;
}

// ---------------------------------------------------------------- drawing

int CZlDatum::ckIsDrawFig(CKDC* dc) {
    if (ckIsCLine()) return 1;
    return dc->coIsVisCP(m_mcColor1, m_byPen1);
}

int CZlDatum::ckIsDrawStr(CKDC* dc) {
    if (ckIsCLine()) return 1;
    return dc->coIsVisCP(m_mcColor2, m_byPen2);
}

int CZlDatum::ckDraw(CKDC* dc) {
    if (!dc) return 1;
    ckDrawFig(dc);
    ckDrawStr(dc);
    return 1;
}

void CZlDatum::_ckDrawLeader(CKDC* dc, double s) {
    // Needs at least two points, since p[0] and p[1] are read unchecked; ckDrawFig tests this
    // before the call.
    const int n = m_pts.ckGetCn();
    const double h = m_dTermSize * s;
    const tagDVT2D* p = m_pts.ckGetVts();
    tagDVT2D apex{0.0, 0.0};
    // Fails when the first two points practically coincide. Then there is neither a triangle nor
    // an apex to start a line from.
    const bool tri = _coGalFirstVt(p[0], p[1], h, &apex, nullptr) != 0;
    if (tri) {
        _coDrawDatumTerm(dc, m_byTermKind, p[0], p[1], h);
        // The first segment starts at the apex, not at p[0], so that no line runs through the
        // triangle.
        if (n > 2) {
            dc->ckDrawLine(apex, p[1], 0);
            dc->ckExportDrawLine(apex, p[1]);
        }
    }
    if (coHasOffLine()) {
        // Draws p[1] to p[n - 2]; the offset line takes over from there. With n = 4 that is p1-p2
        // followed by p2 to the link point; with n = 3 the offset line follows directly after p1.
        if (n > 3) {
            dc->ckDrawPolyline(n - 2, p + 1);
            dc->ckExportDrawPolyline(n - 2, p + 1, 0);
        }
        tagDVT2D off[2];
        if (coGetOffLine(s, off)) {
            // With two points the offset line is also the first segment, so it too has to start at
            // the apex.
            if (n == 2 && tri) off[0] = apex;
            dc->ckDrawLine(off[0], off[1], 0);
            dc->ckExportDrawLine(off[0], off[1]);
        }
    } else if (n > 2) {
        dc->ckDrawPolyline(n - 1, p + 1);
        dc->ckExportDrawPolyline(n - 1, p + 1, 0);
    }
}

int CZlDatum::ckDrawFig(CKDC* dc) {
    if (!dc) return 0;
    // On screen, clip text needs bit 1 of m_iDrawClipText for its line work, unless this is a
    // navigation draw or a construction entity. Printing is not held back here.
    if (ckIsClipText() && !dc->IsPrinting() && !dc->ckIsDrawAsNavi() && !ckIsCLine() && !(dc->m_iDrawClipText & 1))
        return 0;
    CZlBase* base = dc->thisDbBase();
    const double s = s_plotScale(s_dcBase(dc));
    const int n = m_pts.ckGetCn();
    // If the leader is hidden or its attributes cannot be set, the extension line and the frame
    // are still tried, since they have colours and pens of their own.
    if (n >= 2 && dc->coIsVisCP(m_mcColor1, m_byPen1) && ckDrawAttrA(dc, base, 1)) _ckDrawLeader(dc, s);
    if (n >= 2 && coHasHLine() && dc->coIsVisCP(m_mcH, m_byHPen)) {
        tagDVT2D h[2];
        if (_coCalLineH(s, h)) {
            ckSetPenColorLType(dc, base, m_byHPen, m_mcH, 0);
            dc->ckDrawLine(h[0], h[1], 0);
            dc->ckExportDrawLine(h[0], h[1]);
        }
    }
    if (coHasOffLine()) ckDrawFrame(dc);
    return 1;
}

int CZlDatum::ckPrintFig(CKDC* dc) { return ckDrawFig(dc); }

int CZlDatum::ckDrawFrame(CKDC* dc) {
    if (!dc || !coHasOffLine() || !dc->coIsVisCP(m_mcBox, m_byBoxPen)) return 0;
    tagDVT2D box[5];
    if (!coGetDatumBox(s_dcBase(dc), box, nullptr)) return 0;
    if (!ckSetPenColorLType(dc, dc->thisDbBase(), m_byBoxPen, m_mcBox, 0)) return 0;
    // Repeats the first corner so that the open polyline closes: four corners become five points.
    box[4] = box[0];
    dc->ckDrawPolyline(5, box);
    dc->ckExportDrawPolyline(5, box, 0);
    return 1;
}

int CZlDatum::ckDrawStr(CKDC* dc) {
    if (!dc) return 0;
    const bool navi = dc->ckIsDrawAsNavi() != 0;
    // Differs from the rule in ckDrawFig: the text depends on bit 2, and printing without that bit
    // drops it even for navigation draws and construction entities.
    if (ckIsClipText() && !(dc->m_iDrawClipText & 2) && (dc->IsPrinting() || (!navi && !ckIsCLine()))) return 0;
    if (!coHasOffLine() || m_strLabel.isEmpty() || !ckIsDrawStr(dc)) return 0;
    if (!ckDrawAttrA(dc, dc->thisDbBase(), 2)) return 0;
    CZlBase* db = s_dcBase(dc);
    tagDVT2D box[4];
    double pad = 0.0;
    if (!coGetDatumBox(db, box, &pad)) return 0;
    // Scales a copy, so that the stored font keeps its paper size and repeated drawing does not
    // scale it again.
    _CZlFont F = m_font;
    if (db) db->ckScaleFont(&F);
    F.m_byPlace = 2;
    const tagDVT2D& u = F.m_vtDir;
    // The text starts at the middle of the box's left side, moved right by the pad along the label
    // direction. For corners (0,0), (10,0), (10,6), (0,6) and a pad of 2 it starts at (2,3).
    const tagDVT2D ref{(box[0].x + box[3].x) / 2.0 + pad * u.x, (box[0].y + box[3].y) / 2.0 + pad * u.y};
    _kGtDrawText(dc, ref, m_strLabel, F);
    return 1;
}

int CZlDatum::ckPrintStr(CKDC* dc) { return ckDrawStr(dc); }

// ---------------------------------------------------------------- traits

const QString* CZlDatum::cvGetStr() { return &m_strLabel; }

_CZlFont* CZlDatum::ckVGet_CZlFont(int which) { return which == 0 ? &m_font : nullptr; }

int CZlDatum::ckIsClipText() { return m_font.ckIsClipText(); }

int CZlDatum::ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) {
    tagDVT2D box[4] = {};
    if (!coGetDatumBox(s_dcBase(dc), box, nullptr)) std::fill(box, box + 4, tagDVT2D{0.0, 0.0});
    if (out) std::copy(box, box + 4, out);
    return 1;
}

// ---------------------------------------------------------------- sizes, colours, pens

void CZlDatum::_ckMdfAnnScale(CZlEntGrp*, double f) {
    // Changes paper sizes but not the leader points, and leaves the extent as it is. A direct
    // caller has to invalidate it, as cvAnnScale does.
    m_font.ckAntScale_CZlFont(f);
    m_dBoxSize *= f;
    m_dBoxMargin *= f;
    m_dLink *= f;
    m_dTermSize *= f;
    m_dHGap *= f;
    m_dHOver *= f;
}

void CZlDatum::cvAnnScale(CZlEntGrp* grp, double scale) {
    _ckMdfAnnScale(grp, scale);
    coInvalidate();
}

int CZlDatum::coGetColors(MCOLOR* out) {
    // Keeps the same order as coGetPens, so that entry i of both lists belongs to the same part.
    // The extension line is passed with its flag.
    const MCOLOR fixed[] = {m_mcColor1, m_mcColor2, m_mcBox};
    return s_partList(out, fixed, false, m_mcBox, coHasHLine() != 0, m_mcH);
}

int CZlDatum::coGetPens(BYTE* out) {
    const BYTE fixed[] = {m_byPen1, m_byPen2, m_byBoxPen};
    return s_partList(out, fixed, false, m_byBoxPen, coHasHLine() != 0, m_byHPen);
}

// ---------------------------------------------------------------- defaults

void CZlDatum::ckLoadDefAttr(CZlBase* base, USHORT mode) { _ckLoadDefPointerAttr(base, mode); }
void CZlDatum::ckSaveDefAttr(CZlBase*) {}
void CZlDatum::ckSaveDef(CZlBase*, int) {}

void CZlDatum::_coLoadDatumDef(CZlDef* def, int all) {
    // Expects a non-null def; both callers check it first. With all zero, the extension line and
    // label font keep their present values.
    const ZlDefToler* tol = def->ckGetDefToler();
    if (all) {
        const tagTvDefDIM* dim = def->ckGetDefDim();
        m_mcH = dim->m_mcColor;
        m_byHPen = dim->m_byPen;
        m_dHGap = dim->m_dVal[1];
        m_dHOver = dim->m_dVal[2];
        const ZlDefPointer* ptr = def->ckGetDefPointer();
        _kGtFontMetrics(m_font, ptr->m_dVal, 2);
        m_font.m_iFont = int32_t(ptr->m_dwV);
        _kGtFontStyle(m_font, ptr->m_byV1, ptr->m_byV2);
    }
    // A stored leader style 3 has no datum form: it becomes 1.
    m_byStyle = tol->m_byV2 == 3 ? BYTE(1) : tol->m_byV2;
    m_dLink = tol->m_dV3;
    m_byTermKind = tol->m_byV4;
    m_dTermSize = tol->m_dV5;
    m_mcBox = tol->m_mcColor;
    m_byBoxPen = tol->m_byPen;
    m_dBoxSize = tol->m_dVal[0];
    m_dBoxMargin = tol->m_dVal[1];
}

void CZlDatum::_coReLoadDef(CZlDef* def, int all) {
    if (!def) return;
    // General entity attributes come first, so the datum's own defaults win where both set the
    // same field.
    if (all) s_ckLoadGtEntAttr(*this, def);
    _coLoadDatumDef(def, all);
    coInvalidate();
}

void CZlDatum::ckLoadDef(CZlBase* base, int part) {
    if (!base) return;
    // Part -1 loads both groups, 0 the pointer attributes and 1 the datum values. Another part
    // loads nothing but still invalidates the extent.
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    if ((part == -1 || part == 1) && base->thisDef()) _coLoadDatumDef(base->thisDef(), 1);
    coInvalidate();
}
