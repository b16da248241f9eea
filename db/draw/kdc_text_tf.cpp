// Text entry point of the drawing surface, Qt-font (TrueType) text drawing, the measuring
// and box members that pick stroke or Qt-font rules, name labels and plain text output.

#include "db/draw/kdc_text.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/geom/reg2d.h"
#include "db/text/face_metrics.h"
#include "db/core/str_util.h"

#include <QString>

#include <cmath>
#include <string>

namespace {

// Face name of a record in the drawing's font list (empty without a drawing).
std::u16string faceOf(const _CZlFont* font, CZlBase* base) {
    return base ? font->ohGetFontName(base).toStdU16String() : std::u16string();
}

// Counts UTF-16 units, so a character stored as a surrogate pair counts as two. The text must be
// non-null and end in a zero.
int textLength(const char16_t* text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace

// ---- entry point ----

void CKDC::kDrawText(const tagDVT2D* refPoint, tagDVT2D* box4, int lenPlus1, const char16_t* text,
                     const _CZlFont* font, int numeric, int worldSizes, int plainRatio, int usePlotScale,
                     tagDVT2D* spareBox) {
    if (!font) return;
    // Text strokes are always solid.
    const int ltype = m_iLType;
    m_iLType = 0;
    // Strokes exported as Qt-font texts go the Qt-font way too.
    if (!font->ckIsStrokeFont(m_pcDbBase) || (ckIsExported() && ckIsStroke2TTF()))
        kDrawTextTF(refPoint, box4, lenPlus1, text, font, numeric, worldSizes, plainRatio, usePlotScale, spareBox);
    else
        kDrawTextMF(refPoint, box4, lenPlus1, text, font, numeric, worldSizes, plainRatio, usePlotScale, spareBox);
    // Both branches fall through to here. A return added between the two assignments would leave
    // later lines of the caller solid.
    m_iLType = ltype;
}

// ---- Qt-font texts ----

CFont* CKDC::kSetTrueFont(const _CZlFont* font, BYTE) {
    // The returned font is the one that was selected before. The caller must select it back, as
    // the character drawing in kDrawTextTF does; null means nothing was selected.
    if (!font || !m_pcDC) return nullptr;
    const double ppu = std::fabs(m_dScaleX);
    // Written as a negated comparison so that a NaN scale is refused along with zero, before the
    // division below.
    if (!(ppu > 0)) return nullptr;
    const std::u16string face = faceOf(font, m_pcDbBase);
    const int winWidth = m_pcDbBase ? m_pcDbBase->ckGetCZlEnv()->kGetEnvWinFontWd() : 0;
    const BYTE what = BYTE(TF_ITALIC | TF_WEIGHT | TF_UNDERLINE | TF_HEIGHT | TF_ESCAPE | TF_FACE |
                           (winWidth ? TF_WIDTH : 0));
    // The scale goes in as drawing units per pixel: an m_dScaleX of -4 gives ppu 4 and passes
    // 0.25.
    CFont* old = _kSetTrueFontA(m_pcDC, 1.0 / ppu, font, face.c_str(), what);
    if (old) {
        // Remembered because _kDrawTextTF hands this angle to the text output call, so the font
        // has to be selected before the text is drawn.
        m_iTextEscape = int(_kGetTrueLogFont().lfEscapement);
        m_bFontSel = 1;
    }
    return old;
}

void CKDC::_kDrawTextTF(const tagDVT2D* point, const char16_t* text, UINT bkMode) {
    if (!m_pcDC || !point || !text || !text[0]) return;
    CPoint p;
    kMMtoIDC(*point, p);
    // Only OPAQUE switches the background mode and puts it back afterwards; another value, such as
    // the 0 passed in this file, draws with whatever mode the device context has.
    const int old = bkMode == OPAQUE ? m_pcDC->SetBkMode(OPAQUE) : 0;
    m_pcDC->ExtTextOutW(p.x, p.y, text, textLength(text), m_iTextEscape);
    if (bkMode == OPAQUE) m_pcDC->SetBkMode(old);
}

// Converts the font in place, so callers pass a copy. Without worldSizes the sizes are pixels and
// are divided by the scale: a height of 12 at 4 pixels per unit becomes 3, and the result is 1.
// With worldSizes they are multiplied by the plot scale, which is returned, unless plainRatio is
// set or usePlotScale is clear.
double CKDC::_kGetEnvFontTF(int worldSizes, int plainRatio, int usePlotScale, _CZlFont* font) const {
    if (!font) return 1.0;
    if (!worldSizes) {
        const double ppu = std::fabs(m_dScaleX);
        if (!(ppu > 0)) return 1.0;
        font->m_dHeight /= ppu;
        font->m_dLinePitch /= ppu;
        // The spacing too: the drawing converts it, and the measure must match what is drawn.
        font->m_dCharPitch /= ppu;
        font->m_dRefOffX /= ppu;
        font->m_dRefOffY /= ppu;
        const int winWidth = m_pcDbBase ? m_pcDbBase->ckGetCZlEnv()->kGetEnvWinFontWd() : 0;
        // Reads m_dHeight after its conversion above, so the width is already in drawing units
        // when it follows the height. Moving this line before the height division would leave it
        // in pixels.
        font->m_dWidth = winWidth ? font->m_dWidth / ppu : font->m_dHeight;
        return 1.0;
    }
    if (plainRatio || !m_pcDbBase || !usePlotScale) return 1.0;
    double s = 1.0;
    m_pcDbBase->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    if (s == 1.0) return 1.0;
    font->m_dHeight *= s;
    font->m_dLinePitch *= s;
    font->m_dCharPitch *= s;
    font->m_dRefOffX *= s;
    font->m_dRefOffY *= s;
    font->m_dWidth *= s;
    return s;
}

// Measures the font exactly as given, so it must already be limited and converted. Without a
// drawing base the face name is empty, the ratio is the no-base constant and both environment
// settings are 0.
int CKDC::_kGetTextVolumeTF(int lenPlus1, const char16_t* text, const _CZlFont* font, tyTEXTVOL* vol,
                            int numeric) const {
    if (!font || !vol) return 0;
    const std::u16string face = faceOf(font, m_pcDbBase);
    CZlEnv* env = m_pcDbBase ? m_pcDbBase->ckGetCZlEnv() : nullptr;
    const DWORD ratio = m_pcDbBase ? m_pcDbBase->ckGetEnvTextRatio() : kZlTextRatioNoBase;
    return _kGetTextVolumeTFA(lenPlus1, text, font, face.c_str(), ratio, vol, numeric,
                              BYTE(env ? env->kGetEnvWinFontWd() : 0), env ? env->kGetEnvDimMode_alen() : 0);
}

int CKDC::kGetTextVolumeTF(int lenPlus1, const char16_t* text, const _CZlFont* font, tyTEXTVOL* vol, int worldSizes,
                           int numeric) const {
    if (!font || !vol) return 0;
    // Limiting and converting work on a copy, which leaves the caller's font as it was and lets
    // the same record be measured again at another scale.
    _CZlFont f = *font;
    f.ckLimitFont();
    _kGetEnvFontTF(worldSizes, 0, 1, &f);
    return _kGetTextVolumeTF(lenPlus1, text, &f, vol, numeric);
}

int CKDC::kGetTextBoxTF(const tagDVT2D* refPoint, int lenPlus1, const char16_t* text, const _CZlFont* font,
                        tagDVT2D* box4, int worldSizes, int plainRatio, int numeric) const {
    if (!refPoint || !font || !box4) return 0;
    _CZlFont f = *font;
    f.ckLimitFont();
    _kGetEnvFontTF(worldSizes, plainRatio, 1, &f);
    tyTEXTVOL vol;
    _kGetTextVolumeTF(lenPlus1, text, &f, &vol, numeric);
    // The offset is added along the drawing axes and is not turned with the text direction. It was
    // converted together with the height, so both are in drawing units here.
    const tagDVT2D origin{refPoint->x + f.m_dRefOffX, refPoint->y + f.m_dRefOffY};
    _kGetTextBox(box4, &origin, f.m_vtDir.x, f.m_vtDir.y, &vol, f.m_byPlace);
    return 1;
}

int CKDC::kGetTextVolume(int lenPlus1, const char16_t* text, const _CZlFont* font, tyTEXTVOL* vol, int numeric,
                         int worldSizes, int slant) const {
    if (!font) return 0;
    // The two measuring members take numeric and worldSizes in opposite order, so the calls can't
    // be swapped by name alone. The slant matters only to the stroke rules.
    if (font->ckIsStrokeFont(m_pcDbBase)) return kGetTextVolumeMF(lenPlus1, text, font, vol, numeric, worldSizes, slant);
    return kGetTextVolumeTF(lenPlus1, text, font, vol, worldSizes, numeric);
}

int CKDC::kGetTextBox(const tagDVT2D* refPoint, int lenPlus1, const char16_t* text, const _CZlFont* font,
                      tagDVT2D* box4, int numeric, int worldSizes, int plainRatio) const {
    if (lenPlus1 == 0) return 0;
    kGetTextBoxMF(refPoint, lenPlus1, text, font, box4, numeric, worldSizes, plainRatio);
    return 1;
}

// Measures a private copy of the font, settles the box, and then lets textloop::run lay out the
// text through three callbacks: one measures a line, one draws a character, one tells whether a
// line can be seen. Several early exits draw only the box or nothing, so the callbacks are set up
// after them.
void CKDC::kDrawTextTF(const tagDVT2D* refPoint, tagDVT2D* box4, int lenPlus1, const char16_t* text,
                       const _CZlFont* font, int numeric, int worldSizes, int plainRatio, int usePlotScale,
                       tagDVT2D* spareBox) {
    // The length includes the terminator, so 1 already means an empty text.
    if (!refPoint || !text || !font || lenPlus1 <= 1 || !text[0]) return;
    _CKChInf c;
    c.m_bTrueType = 1;
    c.m_font = *font;
    c.m_font.ckLimitFont();
    c.m_font._ckSetMirror(0); // never mirrored
    c.m_bPerLine = font->ckIsRefPerLine() && font->m_byPlace >= 4 && font->m_byPlace <= 9;
    // Has to come before the measuring, because it adjusts the font copy and the ratio that the
    // volume, the box and the layout all use.
    _kGetEnvTextFont_And_RatioMF(worldSizes, plainRatio, usePlotScale, &c.m_ratio, &c.m_font);
    const std::u16string face = faceOf(font, m_pcDbBase);
    CZlEnv* env = m_pcDbBase ? m_pcDbBase->ckGetCZlEnv() : nullptr;
    const BYTE winWidth = BYTE(env ? env->kGetEnvWinFontWd() : 0);
    c.m_bArcAbove = env ? env->kGetEnvDimMode_alen() : 0;
    c.m_numeric = numeric;
    const int cells = _kGetTextVolumeTFA(lenPlus1, text, &c.m_font, face.c_str(), c.m_ratio, &c.m_vol, numeric,
                                         winWidth, c.m_bArcAbove);
    if (cells <= 0) return;
    // Taken from the whole font so that each character can derive its width from its own height.
    // With width 2.4 and height 3 the aspect is 0.8, and a character of height 1.5 gets width 1.2.
    const double aspect =
        winWidth && c.m_font.m_dHeight != 0 ? c.m_font.m_dWidth / c.m_font.m_dHeight : 1.0;
    if (!winWidth) c.m_font.m_dWidth = c.m_font.m_dHeight;
    tagDVT2D local[4];
    tagDVT2D* box = box4 ? box4 : (spareBox ? spareBox : local);
    // A box from the caller is used as it stands, while a spare box is only storage and is filled
    // here.
    if (!box4) {
        if (!(c.m_vol.m_dWidth > 0)) return;
        const tagDVT2D origin{refPoint->x + c.m_font.m_dRefOffX, refPoint->y + c.m_font.m_dRefOffY};
        _kGetTextBox(box, &origin, c.m_font.m_vtDir.x, c.m_font.m_vtDir.y, &c.m_vol, c.m_font.m_byPlace);
    }
    if ((m_uDrawAs & DRAW_OP) && !(m_uDrawAs & (DRAW_NAVI | DRAW_OPTX))) {
        _ckDrawBox(box);
        return;
    }
    // The slant only shapes the decorations.
    c.m_font.m_dSlant = c.m_font.ckIsItalicText() ? 82.5 * M_PI / 180.0 : M_PI / 2;
    c.setUp(*refPoint, 0, plainRatio ? 0 : 1);
    if (IsPrinting() && !coIsTextOutAble(box)) return;
    if (ckIsExported()) {
        // An export lays the lines out in a box of half-height cells, whatever box was given;
        // the caller's own box (an entity's) is left as it is.
        if (box == box4) box = local;
        tyTEXTVOL cellVol;
        // Ten cells at height 3 give a box 15 wide, whatever the real widths of the glyphs.
        cellVol.m_dWidth = c.m_font.m_dHeight / 2 * cells;
        cellVol.m_dHeight = c.m_font.m_dHeight;
        const tagDVT2D origin{refPoint->x + c.m_font.m_dRefOffX, refPoint->y + c.m_font.m_dRefOffY};
        _kGetTextBox(box, &origin, c.m_font.m_vtDir.x, c.m_font.m_vtDir.y, &cellVol, c.m_font.m_byPlace);
    }
    // Measured after the export branch, so an export uses the width of its cell box and not that
    // of the caller's box.
    c.m_boxWidth = std::hypot(box[1].x - box[0].x, box[1].y - box[0].y);
    const int mode = env ? env->kGetEnvTextMode() : 0;
    // The box replaces the text only for world-sized text on screen: in mode 0 when the text is
    // small, in modes other than 0 and 1 at any size.
    if (!(!worldSizes || IsPrinting() || mode == 1 || (mode == 0 && !kIsSmallText(c.m_font.m_dHeight)) ||
          ckIsExported())) {
        _ckDrawBox(box);
        return;
    }
    textloop::setDecorationHeight(c, lenPlus1 - 1, text);
    ckSetTextColor();
    // A copy made before the loop, so that line widths are measured with one unchanging font
    // whatever the layout does to c.
    const _CZlFont measured = c.m_font;
    const int italic = c.m_font.ckIsItalicText();
    const textloop::LineWidthFn lineWidth = [&](int from, int count) {
        // The copy gives the measured part its own terminator, which is why the length passed
        // below is count + 1.
        const std::u16string line(text + from, size_t(count));
        tyTEXTVOL v;
        _kGetTextVolumeTFA(count + 1, line.c_str(), &measured, face.c_str(), c.m_ratio, &v, numeric, winWidth,
                           c.m_bArcAbove);
        return v.m_dWidth;
    };
    tyTRUEEXTENTS ext;
    _kGetTrueExtents(&measured, face.c_str(), winWidth, &ext);
    // Characters whose cell lies outside the update rectangle are laid out, not drawn (all are
    // drawn for an export, which takes every character).
    const bool clip = !ckIsExported() && !m_rcUpdate.IsRectEmpty();
    // The update region in the text's axes (those of toWorld), as bounds along and across.
    double uMin = HUGE_VAL, uMax = -HUGE_VAL, vMin = HUGE_VAL, vMax = -HUGE_VAL;
    for (const tagDVT2D& p : {m_regUpdate.vmin, m_regUpdate.vmax, tagDVT2D{m_regUpdate.vmin.x, m_regUpdate.vmax.y},
                              tagDVT2D{m_regUpdate.vmax.x, m_regUpdate.vmin.y}}) {
        // Shifts each corner to the text origin and turns it into the text axes. For text running
        // straight up (cos 0, sin 1), a corner 5 right of and 2 above the origin gives pu 2 and pv
        // -5. The bounds enclose all four corners, so on slanted text they may let extra
        // characters through but do not cut off the region itself.
        const double dx = p.x - c.m_origin.x, dy = p.y - c.m_origin.y;
        const double pu = dx * c.m_cos + dy * c.m_sin, pv = -dx * c.m_sin + dy * c.m_cos;
        uMin = std::min(uMin, pu), uMax = std::max(uMax, pu);
        vMin = std::min(vMin, pv), vMax = std::max(vMax, pv);
    }
    // A vertical face stands full-width characters upright in the column.
    const bool vertical = kIsVerticalFace(QString::fromStdU16String(face));
    _CZlFont cp = c.m_font;
    // The PDF writer takes the characters of a line as one run with their advances, so that a
    // viewer finds and copies the text as written.
    const bool runs = ckExportTakesTextRuns();
    struct Run {
        std::u16string text;
        std::vector<tagDVT2D> pts;
        _CZlFont font;
        double baseline = 0.0;
    } run;
    const auto flush = [&] {
        if (run.text.empty()) return;
        std::vector<double> advances;
        const tagDVT2D& u = run.font.m_vtDir;
        // Projects each step on the run direction, giving one advance fewer than there are
        // characters. Points at 0, 2 and 5 along the line yield 2 and 3.
        for (size_t i = 1; i < run.pts.size(); ++i)
            advances.push_back((run.pts[i].x - run.pts[i - 1].x) * u.x + (run.pts[i].y - run.pts[i - 1].y) * u.y);
        ckExportDrawTextRun(run.pts.front(), run.text, advances, &run.font);
        run.text.clear();
        run.pts.clear();
    };
    const textloop::CharFn draw = [&](const char16_t* ch) {
        textloop::beginChar(c, *ch);
        const double h = c.m_h;
        const double e = ext.extent(*ch, h);
        const double u = c.m_X + c.m_off.x + c.m_lineShift, v = c.m_B + c.m_off.y;
        // The cell with a character height of room around it for what leans or hangs out.
        const bool visible = !clip || (u + e + h >= uMin && u - h <= uMax && v + 2 * h >= vMin && v - h <= vMax);
        if (visible) {
            cp.m_dHeight = h;
            cp.m_dWidth = h * aspect;
            const char16_t one[2] = {*ch, 0};
            const bool upright = vertical && muIsFullWidth(*ch);
            // Upright: turned a quarter back, its top left on the cell's start at the baseline.
            cp.m_vtDir = upright ? tagDVT2D{-c.m_sin, c.m_cos} : tagDVT2D{c.m_cos, c.m_sin};
            // Other characters are placed by the top of their cell, hence the added height.
            const tagDVT2D pt = upright ? c.toWorld(u, v) : c.toWorld(u, v + h);
            if (runs && !upright) {
                // A new line, size or direction starts a new run.
                if (!run.text.empty() && (run.baseline != v || run.font.m_dHeight != cp.m_dHeight ||
                                          run.font.m_vtDir.x != cp.m_vtDir.x || run.font.m_vtDir.y != cp.m_vtDir.y))
                    flush();
                if (run.text.empty()) {
                    // The font and baseline of the first character stand for the whole run; the
                    // test above compares every later character with them.
                    run.font = cp;
                    run.baseline = v;
                }
                run.text += *ch;
                run.pts.push_back(pt);
            } else {
                // An open run goes out first, so that the export receives the characters in text
                // order.
                flush();
                ckExportDrawText(pt, one, &cp, numeric, 1);
            }
            // A font that cannot be made leaves the character undrawn.
            if (CFont* old = kSetTrueFont(&cp)) {
                _kDrawTextTF(&pt, one, 0);
                m_pcDC->SelectObject(old);
            }
        }
        // Runs for hidden characters too, since the position of the following ones depends on it.
        // An italic extent is reduced for the advance only, 2.6 becoming 2, while the visibility
        // test used it whole.
        textloop::endChar(c, *ch, italic ? e / 1.3 : e);
    };
    // A line whose band (with room for raised parts and decorations) misses the update region.
    const double band = 3 * c.H + c.LS;
    const textloop::LineShownFn lineShown = [&](double baseline) {
        const double v = baseline + c.m_off.y;
        return !clip || (v + band >= vMin && v - band <= vMax);
    };
    textloop::run(this, c, lenPlus1 - 1, text, lineWidth, draw, lineShown);
    // The last run has no following character to close it, so it is sent here.
    flush();
}

// ---- labels ----

void CKDC::kGetLabelVts(tagDVT2D* pts3) const {
    // The caller fills pts3[0]; the other two are derived from it. At 5 pixels per unit u is 10,
    // so the leader rises to (+10, +10) and ends at (+12, +10). With no scale all three points
    // coincide.
    if (!pts3) return;
    const double ppu = std::fabs(m_dScaleX);
    const double u = ppu > 0 ? 50.0 / ppu : 0.0;
    pts3[1] = {pts3[0].x + u, pts3[0].y + u};
    pts3[2] = {pts3[0].x + u + u / 5, pts3[0].y + u};
}

int CKDC::kGetLabelReg2D(CKDReg2D* out, const tagDVT2D* pt, int lenPlus1, const QString& text, _CZlFont* font) {
    if (!out || !pt) return 0;
    tagDVT2D pts[6];
    pts[0] = *pt;
    kGetLabelVts(pts);
    // The bend lies within the bounds of the start and end points, so its slot is reused for the
    // end point, which is also the reference point of the text.
    pts[1] = pts[2];
    int n = 2;
    const std::u16string t = text.toStdU16String();
    // The four box corners go in behind the two leader points, making six; without a font or a box
    // only the leader counts.
    if (font && kGetTextBox(&pts[1], lenPlus1, t.c_str(), font, pts + 2, 0, 0, 0)) n = 6;
    CKDReg2D::kGetPolyReg2D(n, pts, out);
    return 1;
}

void CKDC::kDrawLabel(const tagDVT2D* pt, int lenPlus1, const QString& text, _CZlFont* font) {
    if (!pt) return;
    // Labels keep their screen size; on an export target they take the size they would have
    // with the whole drawing on a 1024 x 768 device.
    const double sx = m_dScaleX, sy = m_dScaleY;
    if (ckIsExported() && m_pcEntGrp && m_pcEntGrp->ckGetEntCn() > 0) {
        CKDReg2D reg;
        reg.kPreReg();
        m_pcEntGrp->ckGetReg2D(&reg);
        const double w = reg.vmax.x - reg.vmin.x, h = reg.vmax.y - reg.vmin.y;
        // A drawing with no width or no height keeps the device scale, which also avoids dividing
        // by zero.
        if (w > 0 && h > 0) {
            // The smaller ratio makes both directions fit. A drawing of 200 by 100 units gives
            // min(7.68, 5.12) = 5.12, so the 50-pixel leader spans about 9.8 units.
            const double s = std::min(768.0 / h, 1024.0 / w);
            m_dScaleX = sx < 0 ? -s : s;
            m_dScaleY = sy < 0 ? -s : s;
        }
    }
    tagDVT2D pts[3];
    pts[0] = *pt;
    kGetLabelVts(pts);
    _ckDrawPolyline(3, pts);
    const std::u16string t = text.toStdU16String();
    if (font) kDrawTextTF(&pts[2], nullptr, lenPlus1, t.c_str(), font, 0, 0, 0, 1, nullptr);
    else _kDrawTextTF(&pts[2], t.c_str(), 0);
    // The replaced scale must not outlive the label. The points were computed under it and keep
    // its size in the export call below.
    m_dScaleX = sx;
    m_dScaleY = sy;
    ckExportDrawPolyline(3, pts, 0);
}

// ---- extents and plain text ----

int CKDC::kGetTextExtentLP(const char16_t* text, int count, CSize* size) const {
    CSize s;
    // An empty extent counts as a failure, and size is then left untouched.
    if (!_kGetTextExtentLPA(m_pcDC, text, count, &s) || s.cx == 0 || s.cy == 0) return 0;
    if (size) *size = s;
    return 1;
}

int CKDC::kGetTextExtentMM(const char16_t* text, int count, tagDVT2D* size) const {
    CSize s;
    const double ppu = std::fabs(m_dScaleX);
    // The scale is checked before the division below; 40 pixels at 4 pixels per unit come out as
    // 10.
    if (!(ppu > 0) || !kGetTextExtentLP(text, count, &s)) return 0;
    if (size) *size = {s.cx / ppu, s.cy / ppu};
    return 1;
}

void _kDrawText(CDC* dc, const CPoint* point, const char16_t* text, int count, COLORREF textColour,
                COLORREF backColour) {
    if (!dc || !point || !text || count <= 0) return;
    // Each setter returns the previous value, which is put back after the output, so the caller's
    // device context keeps its settings. TA_BOTTOM makes the point the bottom edge of the text.
    const UINT align = dc->SetTextAlign(TA_BOTTOM);
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF fg = dc->SetTextColor(textColour);
    const COLORREF bg = dc->SetBkColor(backColour);
    dc->ExtTextOutW(point->x, point->y, text, count);
    dc->SetTextAlign(align);
    dc->SetBkMode(mode);
    dc->SetTextColor(fg);
    dc->SetBkColor(bg);
}
