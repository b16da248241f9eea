// Tolerance frame: records, copies, extent, transforms, hit and crossing tests, the drawing
// passes, traits, sizes, colours, pens, defaults and the frame data.

#include "db/special/toler.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/prim_geom.h"
#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/polygon.h"
#include "db/geom/sub_marks.h"
#include "db/select/pick_state.h"

#include <cmath>
#include <memory>

// Extends the leader with a link line to a frame of text rows and up to two comments. Layout
// depends on the plot scale and is cached as a corner and measured cell widths, so changes to
// geometry, data or sizes end in coInvalidate. ckCalReg2D builds the extent from leader, link and
// frame, and ckSelect refreshes it when needed before testing the parts from the leader inwards to
// the frame. Drawing is split into figure and texts, which ckDraw runs together or in separate
// passes when the text clips.
CZlToler::CZlToler() = default;
CZlToler::~CZlToler() = default;
int CZlToler::ckType() { return 60; }
UINT CZlToler::coKind() { return 3; }

// The base class marks the extent outdated and _coInvalidTmp drops the temporary layout data.
// Being virtual, this also serves the inherited transforms, so a moved frame is laid out anew.
void CZlToler::coInvalidate() {
    CZlTolLn::coInvalidate();
    _CMbTolerD::_coInvalidTmp();
}

// ---------------------------------------------------------------- records

void CZlToler::ckWriteZil(plat::CFile* file, int version) {
    // Leader data goes before frame data, and ckReadZil depends on that order.
    _ckWriteZilHead(file, version, 60);
    _CTvTolerL::ckWrite(file, version);
    _CTvTolerD::ckWrite(file, version);
}

int CZlToler::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    if (!_CTvTolerL::ckRead(file, version)) return 0;
    const int r = _CTvTolerD::ckRead(file, version);
    coInvalidate();
    // This has to come last: it uses the leader points, the offset line flag and the font
    // direction, which are all known only after both records have been read.
    if (r) _coIsOffLeftOldData(version);
    return r;
}

int CZlToler::_coIsOffLeftOldData(int version) {
    const int n = m_pts.ckGetCn();
    if (version >= 14 || !coHasOffLine() || n < 2) return 0;
    const tagDVT2D a = m_pts.GetAt(n - 2), b = m_pts.GetAt(n - 1);
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // Two equal end points give no direction and would lead to a division by zero below.
    if (!(len > 0.0)) return 0;
    const tagDVT2D& u = m_font.m_vtDir;
    // The sign tells which way the last segment runs along the text. From (10, 0) to (4, 0) with
    // text direction (1, 0) the value is -6 / 6 = -1, so the frame is set to the left. A segment
    // at right angles gives 0 and changes nothing.
    if (((b.x - a.x) * u.x + (b.y - a.y) * u.y) / len >= 0.0) return 0;
    coSetOffLine(1, 1);
    coInvalidate();
    return 1;
}

CKObjZil* CZlToler::ckDup(CZlEntGrp*) {
    // The leader's ckDup is not called because it would create a CZlTolLn; both data parts are
    // copied into a new CZlToler instead.
    auto* c = new CZlToler();
    _ckDup_CZlEnt(c, 1);
    _CTvTolerL::ckCopy(*c);
    _CTvTolerD::ckCopy(*c);
    c->coInvalidate();
    return c;
}

// ---------------------------------------------------------------- extent and transforms

void CZlToler::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    // Clearing first forces the corner and cell widths to be worked out again at the current
    // scale, not taken from an earlier layout.
    coInvalidate();
    CZlBase* base = s_baseOf(grp);
    const double s = s_plotScale(base);
    CKDReg2D r;
    // Without leader points the entity stays invalid, which ckSelect checks for after calling this
    // method.
    if (!_coCalLeaderReg2D(s, r)) return;
    tagDVT2D k;
    if (coGetFrameLinkVt(s, &k, 0)) r.kExpand(k);
    tagDVT2D T;
    if (coGetFrameTopLeftVt(base, &T)) {
        CKDReg2D f;
        if (_CTvTolerD::_coCalReg2D(base, T, &f)) r.kExpand(f);
        // Adds the square around the circle at the second leader point. With a terminator size of
        // 3 and scale 2 the radius is 3 * 2 * 0.5 = 3, so the extent grows to 3 on each side of
        // that point. ckSelect and ckSelectCross use the same radius.
        if (coIsOutAll() && m_pts.ckGetCn() >= 2) {
            const double h = m_dTermSize * s * 0.5;
            const tagDVT2D& c = m_pts.GetAt(1);
            r.kExpand(tagDVT2D{c.x - h, c.y - h});
            r.kExpand(tagDVT2D{c.x + h, c.y + h});
        }
    }
    m_reg = r;
    if (reg) *reg = r;
    _coValidate();
}

void CZlToler::ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    // ckRotate turns only the leader points and extension line, so the text directions have to be
    // turned here.
    m_font.ckRotateFont(sin, cos);
    m_fontCmt.ckRotateFont(sin, cos);
    ckRotate(base, sin, cos, grp);
}

void CZlToler::toggleSide() {
    // With an extension line the side is left alone. Otherwise the off-left flag is reversed, so
    // two calls bring back the first side.
    if (coHasHLine()) return;
    if (coIsOffLeft())
        coSetOffLine(1, 0);
    else
        coSetOffLine(1, 1);
}

void CZlToler::_ckMirror(double y) {
    CZlTolLn::_ckMirror(y);
    toggleSide();
    // The leader's mirror has already invalidated, but the side changed after that and moves the
    // frame, so it is done again.
    coInvalidate();
}

void CZlToler::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    CZlTolLn::ckMirror(base, sin, cos, grp);
    if (sin != 0.0 && cos != 1.0) toggleSide();
    coInvalidate();
}

// ---------------------------------------------------------------- picking

int CZlToler::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    CZlBase* base = CZlBase::sm_pcBase;
    if (!base || !pt || !coIsSelPossible()) return 0;
    if (!coIsValid()) ckCalReg2D(nullptr, base->thisEntGrp());
    // Validity is checked a second time because ckCalReg2D leaves the entity invalid when there
    // are no points to measure.
    if (!coIsValid() || !m_reg.kIsInSide(*pt, CZlBase::sm_dTolr)) return 0;
    const double s = s_plotScale(base);
    const double t2 = CZlBase::sm_dTolrp2;
    double best = _CKMVar::sm_dMAX;
    int p = -1;
    // The leader parts go first and set best; the link and the frame outline then take over only
    // when they are nearer and within tolerance.
    _ckSelectLeader(pt, s, best, p);
    tagDVT2D link[2];
    double d = 0.0;
    if (coGetFrameLinkLn(s, link) && kDistp2Of_PntToLine(pt, &link[0], &link[1], &d) && d <= t2 && d < best) {
        best = d;
        p = s_ckPart(PK_LINK, 0);
    }
    tagDVT2D T;
    CKVt2Ds poly;
    const int N = coGetFrameTopLeftVt(base, &T) ? coGetFramePolygon(base, poly) : 0;
    if (N > 1) {
        int idx = 0;
        if (kDistp2Of_PntToPoly2D(N, poly.ckGetVts(), sizeof(tagDVT2D), pt, &idx, &d) && d <= t2 && d < best) {
            best = d;
            p = s_ckPart(PK_FRAME, idx);
        }
        const bool none = p < 0 || best > t2;
        // A point inside the frame counts only when no line was hit within tolerance. Setting best
        // to t2 passes the final check and also stops the circle and comment tests below. With a
        // tolerance of 2, the distance reported for such a hit is 4.
        if (none && _kIsVtInsidePolygon(N, poly.ckGetVts(), pt)) {
            best = t2;
            p = s_ckPart(PK_INSIDE, 5);
        }
        if ((p < 0 || best > t2) && coIsOutAll() && m_pts.ckGetCn() >= 2) {
            _CZlCirc c;
            c.vc = m_pts.GetAt(1);
            c.r = m_dTermSize * s * 0.5;
            if (c.ckSelectTolr(pt, CZlBase::sm_dTolr, &d) && d <= t2 && d < best) {
                best = d;
                p = s_ckPart(PK_OUTALL, 0);
            }
        }
        // Comments come last, and the loop ends at the first box hit, so comment 1 goes before
        // comment 2. They are reached only when the frame has an outline.
        for (int which = 1; which <= 2 && (p < 0 || best > t2); ++which) {
            tagDVT2D box[4];
            int bp = 0;
            if (_coGetCmtBox(base, T, which, box) && _kSelectBox(pt, box, &bp, &d) && d <= t2 && d < best) {
                best = d;
                p = s_ckPart(which == 1 ? PK_CMT1 : PK_CMT2, bp);
            }
        }
    }
    if (p < 0 || best > t2) return 0;
    if (part) *part = p;
    if (dist) *dist = best;
    return 1;
}

int CZlToler::ckSelectCross(const tagDVT2D* line) {
    CZlBase* base = CZlBase::sm_pcBase;
    if (!line || !coHasOffLine() || !base || !coIsSelPossible()) return 0;
    const double s = s_plotScale(base);
    // The terminator is left out here with 0 and tested after the link line. The frame layout is
    // worked out only if the leader, link, terminator and circle are all missed.
    if (_ckCrossLeader(line, s, 0)) return 1;
    tagDVT2D link[2];
    if (m_pts.ckGetCn() >= 2 && coGetFrameLinkLn(s, link) && _kGetCrossVtP2LnLn(nullptr, line, link, 1)) return 1;
    if (m_pts.ckGetCn() >= 2 && m_byTermKind != 0) {
        std::unique_ptr<CKZlSubTerm> term(
            CKZlSubTerm::_ckCreate(m_byTermKind, m_pts.GetAt(0), m_pts.GetAt(1), m_dTermSize * s));
        if (term && term->_ckSelectCross(line, 1) > 0) return 1;
    }
    if (coIsOutAll() && m_pts.ckGetCn() >= 2) {
        _CZlCirc c;
        c.vc = m_pts.GetAt(1);
        c.r = m_dTermSize * s * 0.5;
        if (c._ckSelectCross(line, 1) > 0) return 1;
    }
    CKVt2Ds poly;
    const int N = coGetFramePolygon(base, poly);
    if (N > 1 && _kGetCrossVtP2LnPoly(nullptr, line, N, poly.ckGetVts(), 1, 0) > 0) return 1;
    tagDVT2D T;
    if (!coGetFrameTopLeftVt(base, &T)) return 0;
    for (int which = 1; which <= 2; ++which) {
        tagDVT2D box[4];
        if (_coGetCmtBox(base, T, which, box) && _kGetCrossVtP2LnPoly(nullptr, line, 4, box, 1, 1) > 0) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- drawing passes

int CZlToler::ckDraw(CKDC* dc) {
    if (!dc) return 1;
    const int pass = dc->m_iDrawClipText;
    const bool clip = ckIsClipText() != 0;
    if (dc->IsPrinting()) {
        // Text that does not clip needs no separate passes, so figure and texts are drawn in one
        // call. On screen the same holds for navigator drawing and construction entities.
        if (!clip) {
            ckPrintFig(dc);
            ckDrawStr(dc);
            return 1;
        }
    } else if (!clip || dc->ckIsDrawAsNavi() || ckIsCLine()) {
        ckDrawFig(dc);
        ckDrawStr(dc);
        return 1;
    }
    // Clipping text is drawn by pass bits: 1 draws the figure, 2 the texts and 3 both, figure
    // first.
    if (pass & 1) ckDrawFig(dc);
    if (pass & 2) ckDrawStr(dc);
    return 1;
}

int CZlToler::ckDrawFig(CKDC* dc) {
    if (!dc) return 0;
    const bool printing = dc->IsPrinting() != 0;
    // The same pass rule again for callers that come here directly: on screen, clipping text
    // without bit 1 draws no figure, with the same exceptions as in ckDraw.
    if (ckIsClipText() && !printing && !dc->ckIsDrawAsNavi() && !ckIsCLine() && !(dc->m_iDrawClipText & 1)) return 0;
    CZlBase* base = dc->thisDbBase();
    const double s = s_plotScale(s_dcBase(dc));
    const int n = m_pts.ckGetCn();
    if (n >= 2 && dc->coIsVisCP(m_mcColor1, m_byPen1) && ckDrawAttrA(dc, base, 1)) {
        _ckDrawLeader(dc, s, 1);
        // The link line shares the leader's pen and colour, so it has to be drawn before
        // _ckDrawHLine sets its own.
        tagDVT2D link[2];
        if (coGetFrameLinkLn(s, link)) {
            dc->ckDrawLine(link[0], link[1], 0);
            dc->ckExportDrawLine(link[0], link[1]);
        }
    }
    if (n >= 2) _ckDrawHLine(dc, s);
    if (coHasOffLine()) ckDrawFrame(dc);
    return 1;
}

int CZlToler::ckPrintFig(CKDC* dc) { return ckDrawFig(dc); }

// ---------------------------------------------------------------- traits

const QString* CZlToler::cvGetStr() { return &m_strCmt1; }

// Index 0 is the frame font and 1 the comment font; others give null. The pointer leads into the
// entity, so it must not be freed or kept after the entity is gone.
_CZlFont* CZlToler::ckVGet_CZlFont(int which) {
    if (which == 0) return &m_font;
    if (which == 1) return &m_fontCmt;
    return nullptr;
}

int CZlToler::ckIsClipText() { return (ckIsClipTextTol() || ckIsClipTextCmt()) ? 1 : 0; }

// ---------------------------------------------------------------- sizes, colours, pens

void CZlToler::_ckMdfAnnScale(CZlEntGrp* grp, double f) {
    CZlTolLn::_ckMdfAnnScale(grp, f);
    // Row height, margin and both fonts take the same factor as the leader sizes, so the text
    // keeps its proportion to the cells: a row height of 7 with f = 2 becomes 14.
    m_dRowH *= f;
    m_dMargin *= f;
    m_font.ckAntScale_CZlFont(f);
    m_fontCmt.ckAntScale_CZlFont(f);
}

int CZlToler::coGetColors(MCOLOR* out) {
    const MCOLOR fixed[] = {m_mcColor1, m_mcColor2, m_mcFrame};
    // The comment colour is listed as soon as one of the two comments has text. coGetPens uses the
    // same conditions and must be changed together with this.
    return s_partList(out, fixed, !m_strCmt1.isEmpty() || !m_strCmt2.isEmpty(), m_mcCmt, coHasHLine() != 0, m_mcH);
}

int CZlToler::coGetPens(BYTE* out) {
    const BYTE fixed[] = {m_byPen1, m_byPen2, m_byFramePen};
    return s_partList(out, fixed, !m_strCmt1.isEmpty() || !m_strCmt2.isEmpty(), m_byCmtPen, coHasHLine() != 0,
                      m_byHPen);
}

// ---------------------------------------------------------------- defaults

void _kGtFontMetrics(_CZlFont& f, const double* v, BYTE place) {
    // Loading the metrics sets the text level again, which undoes an earlier turn of the font. v
    // must hold at least five values, in the order read below.
    f.m_vtDir = {1.0, 0.0};
    f.m_dHeight = v[0];
    f.m_dWidth = v[1];
    f.m_dCharPitch = v[2];
    f.m_dLinePitch = v[3];
    f.m_dSlant = v[4];
    f.m_dRefOffX = f.m_dRefOffY = 0.0;
    f.m_byPlace = place;
}

void _kGtFontStyle(_CZlFont& f, BYTE bold, BYTE italic) {
    // Only the value 2 switches a style on; 0, 1 and others switch it off.
    if (bold == 2)
        f._ckSetBoldTextOn();
    else
        f._ckSetBoldTextOff();
    if (italic == 2)
        f._ckSetItalicTextOn();
    else
        f._ckSetItalicTextOff();
}

void CZlToler::_coLoadFrameDef(CZlDef* def, int all, CZlBase* globalizeIn) {
    // def must not be null, since it is read at once; _coReLoadDef checks it before calling.
    const ZlDefPointer* ptr = def->ckGetDefPointer();
    const ZlDefToler* tol = def->ckGetDefToler();
    _coLoadLeaderDef(def, all);
    m_mcFrame = tol->m_mcColor;
    m_byFramePen = tol->m_byPen;
    m_dRowH = tol->m_dVal[0];
    m_dMargin = tol->m_dVal[1];
    m_mcCmt = tol->m_mcColor2;
    m_byCmtPen = tol->m_byV6;
    if (all) {
        _kGtFontMetrics(m_font, ptr->m_dVal, 2);
        m_font.m_iFont = int32_t(ptr->m_dwV);
        // The font index has to be assigned before this call, which works on the index just
        // loaded.
        if (globalizeIn) m_font.ckGlobalizeFont(globalizeIn);
        _kGtFontStyle(m_font, ptr->m_byV1, ptr->m_byV2);
        _kGtFontMetrics(m_fontCmt, def->ckGetDefText()->m_dVal, 3);
    }
    // The comment font mixes sources: its metrics come from the text defaults and only with all,
    // while its index and style come from the tolerance defaults on each load.
    m_fontCmt.m_iFont = int32_t(tol->m_dwV);
    if (globalizeIn) m_fontCmt.ckGlobalizeFont(globalizeIn);
    _kGtFontStyle(m_fontCmt, tol->m_byE[0], tol->m_byE[1]);
}

void CZlToler::_coReLoadDef(CZlDef* def, int all) {
    if (!def) return;
    if (all) s_ckLoadGtEntAttr(*this, def);
    _coLoadFrameDef(def, all, nullptr);
    coInvalidate();
}

void CZlToler::ckLoadDef(CZlBase* base, int part) {
    if (!base) return;
    // Part -1 loads both groups, 0 only the entity attributes and 1 only the leader and frame
    // values.
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    if (part == -1 || part == 1) _coLoadFrameDef(base->thisDef(), 1, base);
    coInvalidate();
}

// ---------------------------------------------------------------- frame data

int CZlToler::ckChxGtD(const _CTvTolerD& data) {
    // The copy runs from data into this entity. New rows or comments change the frame's size, so
    // the cached layout cannot be kept.
    data._ckCopyD(*this);
    coInvalidate();
    return 1;
}

int CZlToler::coGetDatumList(QStringList& list, QString& work) {
    const int before = int(list.size());
    _CMbTolerD::coGetDatumList(list, work, 1);
    // Returns how many labels this call added, not the length of the list: a list that grows from
    // 2 to 5 gives 3.
    return int(list.size()) - before;
}

CZlToler* CZlToler::coMergeDup(const _CTvTolerD& data, int otherFirst) {
    // The merge works on a duplicate, so this entity stays as it is and the caller takes over the
    // result. The cast is needed because ckDup returns the base type.
    auto* c = dynamic_cast<CZlToler*>(ckDup(nullptr));
    if (!c) return nullptr;
    c->_CTvTolerD::_coMerge(data, otherFirst);
    // ckDup invalidated the copy before the merge changed its rows, so it is invalidated once
    // more.
    c->coInvalidate();
    return c;
}
