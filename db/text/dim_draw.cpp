// Dimension drawing and printing: figure, value text (one or several lines), operation text,
// clip box and the print rotation.

#include "db/text/dim.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/draw/kdc.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace dimgeo;

namespace {

CZlEntGrp* drawGrp(CKDC* dc) {
    // The surface's own group goes before the one of its database; without either the result is
    // null.
    if (CZlEntGrp* g = dc->thisEntGrp()) return g;
    CZlBase* base = dc->thisDbBase();
    return base ? base->thisEntGrp() : nullptr;
}

// The text-clip switch off for a scope.
struct DimNoTextClip {
    CKDC* dc;
    int old;
    // The setter returns the former switch, which the destructor puts back on every way out of the
    // scope.
    explicit DimNoTextClip(CKDC* d) : dc(d), old(d->ckSetTextClip(0)) {}
    ~DimNoTextClip() { dc->ckSetTextClip(old); }
};

} // namespace

int CZlDim::ckIsDrawFig(CKDC* dc) {
    // When ckIsCLine holds, the visibility test is skipped. The figure is tested with the first
    // colour and pen and the text with the second, so either can be hidden alone.
    if (ckIsCLine()) return 1;
    return dc->coIsVisCP(m_mcColor1, m_byPen1);
}

int CZlDim::ckIsDrawStr(CKDC* dc) {
    if (ckIsCLine()) return 1;
    return dc->coIsVisCP(m_mcColor2, m_byPen2);
}

int CZlDim::ckDraw(CKDC* dc) {
    if (!dc) return 1;
    CZlBase* base = dc->thisDbBase();
    // Bit 0 of the pass asks for the figure and bit 1 for the text of clipped dimensions: pass 1
    // draws the figure, 2 the text and 3 both. Without clipping the pass is ignored and both parts
    // are drawn.
    const int pass = dc->m_iDrawClipText;
    const bool clip = ckIsClipText() != 0;
    if (dc->IsPrinting()) {
        if (clip) {
            if (pass & 1) ckPrintFig(dc);
            if (!(pass & 2)) return 1;
        } else {
            ckPrintFig(dc);
        }
        if (ckDrawAttrA(dc, base, 2)) ckPrintStr(dc);
        // The cached figure and box are turned for the page now.
        coInvalidate();
        return 1;
    }
    // Navigation drawing and ckIsCLine dimensions bypass the pass bits even with clipping on.
    if (!clip || (dc->theDrawAs() & CKDC::DRAW_NAVI) || ckIsCLine()) {
        ckDrawFig(dc);
    } else {
        if (pass & 1) ckDrawFig(dc);
        if (!(pass & 2)) return 1;
    }
    if (ckDrawAttrA(dc, base, 2)) ckDrawStr(dc);
    return 1;
}

int CZlDim::ckDrawFig(CKDC* dc) {
    if (!dc || !ckIsDrawFig(dc)) return 1;
    // The figure is cached and calculated only when absent; the second test covers a calculation
    // that yields none.
    if (!m_pDrawFig) ckCalReg2D(nullptr, drawGrp(dc));
    if (!m_pDrawFig) return 1;
    return m_pDrawFig->ckDraw(dc);
}

int CZlDim::ckDrawStr(CKDC* dc) {
    if (!dc || !ckIsDrawStr(dc)) return 1;
    CZlEntGrp* grp = drawGrp(dc);
    // The calculation also sets m_textBox, which the text call below needs.
    if (!m_pDrawFig) ckCalReg2D(nullptr, grp);
    if (m_strAttr.m_str.isEmpty()) return 1;
    const QString s = ckDimDisplayText(grp, 0);
    if (s.isEmpty()) return 1;
    DimNoTextClip noClip(dc);
    const tagDVT2D* anchorP = ckGetVtVal();
    tagDVT2D anchor = anchorP ? *anchorP : tagDVT2D{0.0, 0.0};
    _CZlFont f = m_strAttr.m_font;
    CZlBase* base = dc->thisDbBase();
    if (!ckIsMLAExec(grp)) {
        // The anchor becomes the middle of the box's first edge, and the offsets are cleared
        // because the box position already contains them. Only the local font copy changes, not
        // the dimension's own.
        if (f.ckIsStrokeFont(base) && f.m_byPlace == 6) {
            f.m_byPlace = 4;
            anchor = mid(m_textBox[0], m_textBox[1]);
            f.m_dRefOffX = f.m_dRefOffY = 0.0;
        }
        dc->kDrawText(&anchor, m_textBox, int(s.size()) + 1, dimenv::chars(s), &f, 1, 1, 0, 1, nullptr);
        return 1;
    }
    drawLines(dc, base, s, anchor, f);
    return 1;
}

void CZlDim::drawLines(CKDC* dc, CZlBase* base, const QString& s, const tagDVT2D& anchor, _CZlFont f) {
    std::vector<QString> lines;
    std::vector<_CZlFont> fonts;
    // All lines are drawn from the same anchor, so what sets them apart in position has to come
    // from their fonts.
    _ckMLALineFonts(base, s, f, lines, fonts);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The boxes of the single lines go into a scratch array, which leaves m_textBox alone.
        tagDVT2D spare[4];
        dc->kDrawText(&anchor, nullptr, int(lines[i].size()) + 1, dimenv::chars(lines[i]), &fonts[i], 1, 1, 0, 1,
                      spare);
    }
}

void CZlDim::czDrawAsOpTxOrg(CKDC* dc) {
    if (!dc) return;
    const int old = dc->ckSetDrawAsOpTx(1);
    dc->_coSelectDrawPen(CKUi::sm_rgbOpe, 0, 0);
    ckDrawStr(dc);
    dc->ckSetDrawAsOpTx(old);
    tagDVT2D box[4];
    // The box as drawn is saved first, since the recalculation below rewrites m_textBox.
    std::copy(m_textBox, m_textBox + 4, box);
    ckCalReg2D(nullptr, drawGrp(dc));
    m_reg.kExpand(4, m_textBox);
    // With a free leader the drawn box replaces the recalculated one, widened to lie along the
    // axes: corners (2,0), (4,2), (2,4), (0,2) become (0,0), (4,0), (4,4), (0,4).
    if (m_dimAttr.m_byLeaderMode == 2 || m_dimAttr.m_byLeaderMode == 3) {
        CKDReg2D r;
        r.kInit(box[0]);
        r.kExpand(4, box);
        m_textBox[0] = r.vmin;
        m_textBox[1] = {r.vmax.x, r.vmin.y};
        m_textBox[2] = r.vmax;
        m_textBox[3] = {r.vmin.x, r.vmax.y};
    }
}

void CZlDim::czDrawAsOpTx(CKDC* dc) {
    if (!dc) return;
    // The preview's font index belongs to the global table: localised for the draw only, so
    // that a dimension drawn many times (and added later) keeps its face.
    CZlBase* base = dc->thisDbBase();
    // The index is kept before localising and put back after the draw, so the member must not be
    // read as the global index in between.
    const int32_t font = m_strAttr.m_font.m_iFont;
    if (base) m_strAttr.m_font.ckLocalizeFont(base);
    czDrawAsOpTxOrg(dc);
    m_strAttr.m_font.m_iFont = font;
}

namespace {

// The clip window of one text box of the dimension: on a surface that prints, the text
// direction turned back by the print angle; elsewhere the boxes recomputed first.
int dimClipBox(CZlDim& d, CKDC* dc, int which, tagDVT2D* out) {
    CZlBase* base = dc ? dc->thisDbBase() : nullptr;
    tagDVT2D dir = d.m_strAttr.m_font.m_vtDir;
    if (dc && dc->IsPrinting()) {
        // When printing, the boxes are not recalculated, since that would replace those already
        // turned for the page; only the direction is turned to match.
        double ang = 0.0;
        if (base) base->ckGetPrintAngle(&ang);
        _kRotateDir(dir, &dir, -ang);
    } else {
        d.ckCalReg2D(nullptr, dc ? drawGrp(dc) : nullptr);
    }
    const tagDVT2D* box = which ? d._ckSecondTextBox() : d.m_textBox;
    // The second box may be absent; out is then left untouched.
    if (!box) return 0;
    const double h = d.m_strAttr.m_font.m_dHeight * dimenv::plotScale(base);
    // Without a surface the plain text box is copied, with no clip margin worked out.
    if (dc) dc->_ckGetClipBox(box, out, dir, h);
    else std::copy(box, box + 4, out);
    return 1;
}

} // namespace

int CZlDim::ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) {
    if (!out) return 1;
    dimClipBox(*this, dc, 0, out);
    return 1;
}

int CZlDim::ckVGetClipTextBox2(CKDC* dc, tagDVT2D* out) {
    // Only type 71 of kind 24 has a second text box to clip; all others answer 0.
    if (!out || ckType() != 71 || m_dimAttr.m_byKind != 24) return 0;
    return dimClipBox(*this, dc, 1, out);
}

// ---------------------------------------------------------------- printing

void CZlDim::ckPrintCalcFig(const tagDVT2D* centre, double sn, double cs, CZlEntGrp* grp) {
    // Each call starts from a fresh calculation, because the figure is turned in place below and a
    // second turn would add to the first.
    ckCalReg2D(nullptr, grp);
    if (!m_pDrawFig) m_pDrawFig.reset(ckCalcDrawFig(grp));
    const tagDVT2D c = centre ? *centre : tagDVT2D{0.0, 0.0};
    tagDVT2D anchor{0.0, 0.0};
    if (const tagDVT2D* a = ckGetVtVal()) anchor = *a;
    // A copy of the anchor is turned, so the dimension's own point stays in drawing coordinates.
    _kRotateVt2Ds(1, &anchor, &c, sn, cs);
    ckPrintCalDimTextBox(grp, &anchor, sn, cs, 0);
    if (m_pDrawFig) {
        m_pDrawFig->ckRotate(&c, sn, cs);
        // The region is taken after the turn so that it encloses the figure as it lies on the
        // page, and then grows by the text box.
        m_pDrawFig->ckCalReg2D(&m_reg);
        m_reg.kExpand(4, m_textBox);
    } else {
        // Without a figure the region is that of the text box alone.
        m_reg.kInit(m_textBox[0]);
        m_reg.kExpand(4, m_textBox);
    }
}

void CZlDim::ckPrintRotate(const tagDVT2D* centre, double sn, double cs, CZlEntGrp* grp) {
    ckPrintCalcFig(centre, sn, cs, grp);
}

// The print rotation: minus the print angle about the print origin.
void CZlDim::s_ckPrintTurn(CZlBase* base, tagDVT2D* org, double* sn, double* cs) {
    double ang = 0.0;
    *org = {0.0, 0.0};
    // Without a database the angle stays 0, giving sine 0 and cosine 1, so nothing turns.
    if (base) {
        base->ckGetPrintAngle(&ang);
        base->ckGetPrintOrgVt(org);
    }
    *sn = std::sin(-ang);
    *cs = std::cos(-ang);
}

int CZlDim::ckPrintFig(CKDC* dc) {
    if (!dc) return 1;
    CZlBase* base = dc->thisDbBase();
    tagDVT2D org;
    double sn, cs;
    s_ckPrintTurn(base, &org, &sn, &cs);
    // This runs before the visibility test, so the region and text box are set for the page even
    // if the figure is hidden.
    ckPrintCalcFig(&org, sn, cs, drawGrp(dc));
    if (!ckIsDrawFig(dc) || !m_pDrawFig) return 1;
    return m_pDrawFig->ckDraw(dc);
}

int CZlDim::ckPrintStr(CKDC* dc) {
    if (!dc || !ckIsDrawStr(dc) || m_strAttr.m_str.isEmpty()) return 1;
    CZlEntGrp* grp = drawGrp(dc);
    CZlBase* base = dc->thisDbBase();
    tagDVT2D org;
    double sn, cs;
    s_ckPrintTurn(base, &org, &sn, &cs);
    // Text box of the page whether or not the figure was printed just before.
    ckPrintCalcFig(&org, sn, cs, grp);
    const QString s = ckDimDisplayText(grp, 0);
    if (s.isEmpty()) return 1;
    _CZlFont f = m_strAttr.m_font;
    // The offset is a vector and turns without the centre, unlike the anchor. At a print angle of
    // 90 degrees the sine is -1 and the cosine 0, so an offset (1,0) becomes (0,-1).
    const tagDVT2D r{f.m_dRefOffX * cs - f.m_dRefOffY * sn, f.m_dRefOffX * sn + f.m_dRefOffY * cs};
    f.m_dRefOffX = r.x;
    f.m_dRefOffY = r.y;
    f.m_vtDir = dimUnit({f.m_vtDir.x * cs - f.m_vtDir.y * sn, f.m_vtDir.x * sn + f.m_vtDir.y * cs});
    tagDVT2D anchor{0.0, 0.0};
    if (const tagDVT2D* a = ckGetVtVal()) anchor = *a;
    _kRotateVt2Ds(1, &anchor, &org, sn, cs);
    DimNoTextClip noClip(dc);
    if (ckIsMLAExec(grp)) {
        const tagDVT2D d = f.m_vtDir;
        // The whole block goes out in one call, so the offset is shifted across the text
        // direction. For place 6 with direction (1,0), height 3 and pitch 1 it moves up by 4.
        if (f.m_byPlace == 6) {
            const double k = f.m_dHeight + f.m_dLinePitch;
            f.m_dRefOffX += -d.y * k;
            f.m_dRefOffY += d.x * k;
        } else {
            tyTEXTVOL v;
            _CZlFont mf = f;
            if (base) {
                base->ckScaleFont(&mf);
                base->_ckGetTextVolume(int(s.size()) + 1, dimenv::chars(s), &mf, &v, 1, 0);
            }
            // The volume was measured with the scaled font, so dividing by the plot scale brings
            // it back to the units of f. A block of height 11 with text height 3 at scale 1 moves
            // by 8 to the opposite side.
            const double k = v.m_dHeight / dimenv::plotScale(base) - f.m_dHeight;
            f.m_dRefOffX += d.y * k;
            f.m_dRefOffY += -d.x * k;
        }
    }
    dc->kDrawText(&anchor, m_textBox, int(s.size()) + 1, dimenv::chars(s), &f, 1, 1, 0, 1, nullptr);
    return 1;
}
