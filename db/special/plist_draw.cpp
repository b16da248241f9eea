// Parts-list drawing: frame, bound and ruled lines, and the cell texts with their fonts
// shrunk to the cells and spread for alignment 3. The cell texts are read from the one table
// text through views: the text itself is never written.

#include "db/special/plist.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/draw/kdc.h"
#include "db/select/pick_state.h"
#include "db/text/text_measure.h"

#include <cmath>
#include <string>

namespace {

// Falls back to the base of the current selection when the context is null or carries no base. The
// result can still be null if that has none either, so callers must cope with it; coGetCellTexts
// then returns no texts.
CZlBase* plistDcBase(CKDC* dc) {
    CZlBase* base = dc ? dc->thisDbBase() : nullptr;
    return base ? base : _kGetSelectCZlBase();
}

// t is a distance only while v has unit length, so the title font's direction has to stay
// normalised for every offset made here.
tagDVT2D plistAlong(const tagDVT2D& p, const tagDVT2D& v, double t) { return {p.x + v.x * t, p.y + v.y * t}; }

} // namespace

double CZlPlist::s_ckDrawScale(CZlBase* db) {
    const double s = s_plotScale(db);
    return std::isfinite(s) && s > 0.0 ? s : 1.0;
}

// ---------------------------------------------------------------- visibility

int CZlPlist::IsDrawFrame(CKDC* dc) {
    // A table for which ckIsCLine holds skips the colour, pen and line type test and counts as
    // visible even with a null dc; the four tests below work the same way.
    return ckIsCLine() || (dc && dc->coIsVisCPL(m_mcColor1, m_byPen1, m_byFrameLType)) ? 1 : 0;
}
int CZlPlist::IsDrawRuler(CKDC* dc) {
    return ckIsCLine() || (dc && dc->coIsVisCPL(m_mcRule, m_byRulePen, m_byRuleLType)) ? 1 : 0;
}
int CZlPlist::IsDrawBound(CKDC* dc) {
    return ckIsCLine() || (dc && dc->coIsVisCPL(m_mcBound, m_byBoundPen, m_byBoundLType)) ? 1 : 0;
}
int CZlPlist::IsDrawStrVal(CKDC* dc) {
    return ckIsCLine() || (dc && dc->coIsVisCP(m_mcVal, m_byValPen)) ? 1 : 0;
}
int CZlPlist::IsDrawTitle(CKDC* dc) {
    return ckIsCLine() || (dc && dc->coIsVisCP(m_mcColor2, m_byPen2)) ? 1 : 0;
}

// ---------------------------------------------------------------- lines

void CZlPlist::coGetBoundLn(const tagDVT2D* c, double s, tagDVT2D* out) const {
    const tagDVT2D& u = m_fontTitle.m_vtDir;
    const double h = s * m_dTitleH;
    if (m_byTitleBottom) {
        const tagDVT2D up{-u.y, u.x};
        out[0] = plistAlong(c[0], up, h);
        out[1] = plistAlong(c[1], up, h);
    } else {
        const tagDVT2D down{u.y, -u.x};
        out[0] = plistAlong(c[3], down, h);
        out[1] = plistAlong(c[2], down, h);
    }
}

void CZlPlist::coGetRuleLns(const tagDVT2D* c, double s, std::vector<tagDVT2D>& out) const {
    const tagDVT2D& u = m_fontTitle.m_vtDir;
    const tagDVT2D away = m_byTitleBottom ? tagDVT2D{-u.y, u.x} : tagDVT2D{u.y, -u.x};
    tagDVT2D b[2];
    coGetBoundLn(c, s, b);
    // The bound line already closes the title row and the frame closes the last row, so both are
    // left out. A table of 5 rows has 4 value rows and gets 3 lines, at 1, 2 and 3 pitches from
    // the bound line; 2 rows or fewer give none.
    for (int k = 1; k <= int(m_wRows) - 2; ++k) {
        out.push_back(plistAlong(b[0], away, k * s * m_dPitch));
        out.push_back(plistAlong(b[1], away, k * s * m_dPitch));
    }
    const std::vector<double> xs = _ckGetCellXs();
    // The first and last edges belong to the frame. Three columns give four edges, of which the
    // inner two get a line over the full table height, title row included.
    for (size_t k = 1; k + 1 < xs.size(); ++k) {
        out.push_back(plistAlong(c[0], u, s * xs[k]));
        out.push_back(plistAlong(c[3], u, s * xs[k]));
    }
}

int CZlPlist::ckDraw(CKDC* dc) {
    if (!dc) return 1;
    ckDrawFig(dc);
    ckDrawStr(dc);
    return 1;
}

int CZlPlist::ckDrawFig(CKDC* dc) {
    if (!dc) return 0;
    CZlBase* db = plistDcBase(dc);
    const double s = s_ckDrawScale(db);
    tagDVT2D c[4];
    coCalCorners(s, c);
    auto line = [dc](const tagDVT2D& a, const tagDVT2D& b) {
        dc->ckDrawLine(a, b, 0);
        dc->ckExportDrawLine(a, b);
    };
    // The attribute call stands last so that it is not reached for a frame that is switched off or
    // filtered out; a zero from it skips the lines as well.
    if ((m_byDisp & DISP_FRAME) && IsDrawFrame(dc) && ckSetPenColorLType(dc, db, m_byPen1, m_mcColor1, m_byFrameLType))
        for (int k = 0; k < 4; ++k)
            line(c[k], c[(k + 1) % 4]);
    if ((m_byDisp & DISP_BOUND) && IsDrawBound(dc) &&
        ckSetPenColorLType(dc, db, m_byBoundPen, m_mcBound, m_byBoundLType)) {
        tagDVT2D b[2];
        coGetBoundLn(c, s, b);
        line(b[0], b[1]);
    }
    if ((m_byDisp & DISP_RULE) && IsDrawRuler(dc) && ckSetPenColorLType(dc, db, m_byRulePen, m_mcRule, m_byRuleLType)) {
        std::vector<tagDVT2D> r;
        coGetRuleLns(c, s, r);
        for (size_t k = 0; k + 1 < r.size(); k += 2)
            line(r[k], r[k + 1]);
    }
    return 1;
}

// ---------------------------------------------------------------- texts

int CZlPlist::ckPreCellStrAttr(CZlBase* db, int lenPlus1, const char16_t* text, double s, int row, int col,
                               _CZlFont* font, tagDVT2D* offset) const {
    // The font must come in already scaled by s, because the cell's height and width are scaled
    // here and compared with its measured text. A 0 leaves font and offset untouched.
    const tagZlPLISTCOL* c = ckGetCol(col);
    if (!db || !c || !font || !offset || !text) return 0;
    const double h = s * (row == 0 ? m_dTitleH : m_dPitch);
    const double w = s * c->m_dWidth;
    const int align = row == 0 ? c->m_byTitleAlign : c->m_byValueAlign;
    const bool ownWidth = font->ckIsStrokeFont(db) || db->ckGetCZlEnv()->kGetEnvWinFontWd();
    double m = 0.5 * (ownWidth ? font->m_dWidth : font->m_dHeight);
    const double vm = 0.5 * font->m_dHeight;
    double slack = 0.25 * font->m_dHeight;
    tyTEXTVOL vol;
    db->_ckGetTextVolume(lenPlus1, text, font, &vol, 0, 0);
    double tw = vol.m_dWidth;
    const double th = vol.m_dHeight;
    // Shrinks the side margin so that some width stays free. In a cell 30 wide, 4 characters
    // (lenPlus1 5) give 30 / 6 * 0.5 = 2.5 a side and leave 25.
    if (tw >= w || 2 * m >= w) m = w / (lenPlus1 + 1) * 0.5;
    const double aw = w - 2 * m;
    double allow = h;
    if (h > th)
        allow = h - (h <= vm ? 0.0 : vm);
    else
        slack = 0.0;
    // Small overruns are tolerated. Font height 4 in a row 6 high gives allow 4 and slack 1, so a
    // measured height up to 5 is not shrunk. A text at least as high as the row has no slack in
    // either direction.
    if (aw + slack < tw || allow + slack < th) {
        font->ckResizeFont(db, tw, th, aw, allow);
        if (aw < tw) tw = aw;
    }
    // The reference point lies halfway across the row; codes 2, 5 and 8 go with a point at the
    // left margin, the centre and the right margin.
    offset->y = h / 2;
    int code = 2;
    switch (align) {
    case 1:
        offset->x = w / 2;
        code = 5;
        break;
    case 2:
        offset->x = w - m;
        code = 8;
        break;
    case 3: {
        offset->x = w / 2;
        code = 5;
        const int k = _muTxtGetCnHalfMax(QStringView(text, lenPlus1 - 1));
        // Shares the free width among the k places. An overrun within the slack makes the share
        // negative: aw 20, tw 21 and k 4 tighten the pitch by 0.25.
        if (k > 0) font->m_dCharPitch += (aw - tw) / k;
        break;
    }
    default:
        offset->x = m;
        break;
    }
    font->m_byPlace = BYTE(code);
    return code;
}

std::vector<CZlPlist::CellText> CZlPlist::coGetCellTexts(CZlBase* db, int titles, int values,
                                                         const CKDReg2D* within) const {
    std::vector<CellText> out;
    if (!db || m_str.isEmpty() || (!titles && !values)) return out;
    const double s = s_ckDrawScale(db);
    tagDVT2D c[4];
    coCalCorners(s, c);
    const tagDVT2D& u = m_fontTitle.m_vtDir;
    const tagDVT2D start = m_byTitleBottom ? c[0] : c[3];
    const tagDVT2D rowVt = m_byTitleBottom ? tagDVT2D{-u.y, u.x} : tagDVT2D{u.y, -u.x};
    const std::vector<double> xs = _ckGetCellXs();
    _CZlFont scaled[2] = {m_fontTitle, m_fontValue};
    if (s != 1.0)
        for (_CZlFont& f : scaled)
            f.ckScaleFont(s);
    // Whether a row's band, widened by a row height, meets within (asked once per row).
    const double width = s * xs.back(), margin = s * std::max(m_dPitch, m_dTitleH);
    // No row is numbered -1, so the first cell forces a test. One remembered row is enough because
    // the walk delivers a row's cells one after another.
    int testedRow = -1;
    bool rowShown = true;
    const auto meets = [&](int row) {
        if (!within) return true;
        if (row == testedRow) return rowShown;
        testedRow = row;
        // With title height 10, pitch 8 and scale 1, row 3 spans 26 to 34 from the title's outer
        // edge.
        const double d0 = row == 0 ? 0.0 : s * ((row - 1) * m_dPitch + m_dTitleH);
        const double d1 = d0 + s * (row == 0 ? m_dTitleH : m_dPitch);
        const tagDVT2D a = plistAlong(start, rowVt, d0), b = plistAlong(start, rowVt, d1);
        const tagDVT2D band[4] = {a, b, plistAlong(b, u, width), plistAlong(a, u, width)};
        CKDReg2D r;
        CKDReg2D::kGetPolyReg2D(4, band, &r);
        r.kExpand(margin);
        rowShown = r.kIsOverlap(*within) != 0;
        return rowShown;
    };
    s_ckWalkCells(QStringView(m_str), [&](int row, int col, QStringView cell) {
        if (row == 0 && !titles) return true;
        // Row numbers never fall during the walk, so it can stop here, whereas a hidden title row
        // must be stepped over to reach the values.
        if (row > 0 && !values) return false;
        // The text may hold more cells than the table has rows or columns; skipping them also
        // keeps the xs index below in range.
        if (row >= m_wRows || col >= ckGetColCn()) return true;
        if (!meets(row)) return true;
        CellText t{row, col, cell.toString(), {0.0, 0.0}, scaled[row == 0 ? 0 : 1]};
        // The view ends at a tab or row end inside the table text, not at a zero, so the cell is
        // copied to get a terminated string.
        const std::u16string buf(reinterpret_cast<const char16_t*>(cell.utf16()), size_t(cell.size()));
        tagDVT2D off{0.0, 0.0};
        if (!ckPreCellStrAttr(db, int(buf.size()) + 1, buf.c_str(), s, row, col, &t.font, &off)) return true;
        const double dist = off.y + (row >= 1 ? s * ((row - 1) * m_dPitch + m_dTitleH) : 0.0);
        t.ref = plistAlong(plistAlong(start, rowVt, dist), u, s * xs[size_t(col)] + off.x);
        // Takes the plot scale out of the font alone; ref stays at the scaled position.
        if (s != 1.0) t.font.ckScaleFont(1.0 / s);
        out.push_back(std::move(t));
        return true;
    });
    return out;
}

int CZlPlist::ckDrawStr(CKDC* dc) {
    if (!dc || m_str.isEmpty()) return 0;
    const int titles = (m_byDisp & DISP_TITLE) && IsDrawTitle(dc);
    const int values = (m_byDisp & DISP_VALUE) && IsDrawStrVal(dc);
    if (!titles && !values) return 0;
    CZlBase* db = plistDcBase(dc);
    // On the screen only the rows near the update rectangle are measured and drawn.
    const bool screen = !dc->ckIsExported() && dc->m_regUpdate.kIsValid();
    for (const CellText& t : coGetCellTexts(db, titles, values, screen ? &dc->m_regUpdate : nullptr)) {
        // Set again for each text, since title and value cells differ in pen and colour.
        const int set = t.row == 0 ? ckDrawAttrA(dc, db, 2) : ckSetPenColorLType(dc, db, m_byValPen, m_mcVal, m_byLType);
        if (!set) continue;
        const std::u16string buf = t.text.toStdU16String();
        tagDVT2D box[4];
        dc->kDrawText(&t.ref, nullptr, int(buf.size()) + 1, buf.c_str(), &t.font, 0, 1, 0, 1, box);
    }
    return 1;
}
