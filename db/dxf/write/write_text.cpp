// Texts of the drawing as DXF TEXT records (one per laid-out piece), MTEXT records (one per
// segment) or polylines of their strokes.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/draw/kdc.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/dim.h"
#include "db/text/dima.h"
#include "db/text/dimz.h"
#include "db/text/font_subst.h"
#include "db/text/font_table.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"

#include "platform/gdi_types.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTextDegPerRad = 57.29577951308232;

// A stroke-font piece made of just one of these characters goes to _coCDxfWriteFinishSym instead
// of becoming a TEXT record.
bool isTextFinishMark(QChar c) { return c == QChar(0xE080) || c == QChar(0xE081) || c == QChar(0x25A1); }

// The direction d has to be a unit vector for len to be a distance; a negative len steps
// backwards, which the mirrored layout relies on.
tagDVT2D textAlong(const tagDVT2D& p, const tagDVT2D& d, double len) { return {p.x + d.x * len, p.y + d.y * len}; }

// The oblique angle (degrees) of a slant (radians, pi/2 upright): 0 beyond 45 degrees.
double textOblique(double slant) {
    // A slant of 75 degrees gives an oblique angle of 15, and an upright slant of 90 gives 0.
    // Angles under 1e-8 are rounding noise and become exactly 0.
    double c = 90.0 - slant * kTextDegPerRad;
    if (c > 180.0) c -= 360.0;
    if (std::fabs(c) > 45.0 || std::fabs(c) < 1e-8) c = 0.0;
    return c;
}

// Alternating on and off codes for each occurrence of code.
QString alternate(const QString& s, QStringView code, QStringView on, QStringView off) {
    QString out;
    bool open = false;
    for (qsizetype i = 0; i < s.size();) {
        if (QStringView(s).mid(i).startsWith(code)) {
            out += open ? off : on;
            open = !open;
            i += code.size();
        } else {
            out += s[i++];
        }
    }
    return out;
}

// A finite positive ratio a / b, else fallback.
double ratioOr(double a, double b, double fallback) {
    const double r = b != 0.0 ? a / b : fallback;
    return std::isfinite(r) ? r : fallback;
}

} // namespace

// Asks for TEXT records, since the mtext argument passed on is 0; the last parameter is ignored.
int CCnvDXF::_coCDxfCZlAText2DXF(CZlAText* text, const QString* block, int) {
    return _coCDxfEntText2DXF(text, block, 0, 0);
}

// Quadrants 1 to 4 include their lower bound and exclude the upper one: 0 is in 1, pi/2 in 2 and
// pi in 3. Because fmod keeps the sign, a negative angle is first lifted by a full turn, so -45
// degrees counts as 315 and gives 4.
int _coDxfAngleQuadrant(double angle) {
    constexpr double kPi = 3.14159265358979323846;
    angle = std::fmod(angle, 2.0 * kPi);
    if (angle < 0.0) angle += 2.0 * kPi;
    if (angle < kPi / 2) return 1;
    if (angle < kPi) return 2;
    if (angle < 1.5 * kPi) return 3;
    return 4;
}

// Turns a direction by half a turn where text along it would read upside down: 135 degrees becomes
// 315, 225 becomes 45, and 300 stays. The angle is read and overwritten; up may be null and
// otherwise receives the unit normal to the left of the result.
void _coDxfReadableAngle(double* angle, tagDVT2D* up) {
    constexpr double kPi = 3.14159265358979323846, kEps = 1e-6;
    double a = std::fmod(*angle, 2.0 * kPi);
    if (a < 0.0) a += 2.0 * kPi;
    // Directions close to an axis are snapped before the quadrant test. Otherwise a vertical text
    // a hair over 90 degrees would land in quadrant 2 and flip to 270.
    if (a < kEps || std::fabs(a - kPi) < kEps || std::fabs(a - 2.0 * kPi) < kEps) a = 0.0;
    else if (std::fabs(a - kPi / 2) < kEps || std::fabs(a - 1.5 * kPi) < kEps) a = kPi / 2;
    else if (_coDxfAngleQuadrant(a) == 2) a += kPi;
    else if (_coDxfAngleQuadrant(a) == 3) a -= kPi;
    *angle = a;
    if (up) *up = tagDVT2D{-std::sin(a), std::cos(a)};
}

// Starts from the direction of the font and, for some dimension kinds, replaces it by the
// direction of a line through the dimension's own points, then makes the result readable. The
// angle parameter is optional, but when given it is also an input and must be initialised.
double CCnvDXF::_coCDxfGetDxfOutDtexPosAngle(CZlDim* dim, double* angle) {
    constexpr double kPi = 3.14159265358979323846;
    const _CZlFont& f = dim->m_strAttr.m_font;
    double a = std::atan2(f.m_vtDir.y, f.m_vtDir.x);
    const int kind = dim->m_dimAttr.ckGetDimKind();
    // Coinciding points have no direction, so the output is left alone and the font direction
    // stays in force.
    const auto lineAngle = [](const tagDVT2D& p, const tagDVT2D& q, double* out) {
        if (p.x == q.x && p.y == q.y) return false;
        *out = std::atan2(q.y - p.y, q.x - p.x);
        return true;
    };
    if (auto* da = dynamic_cast<CZlDima*>(dim); da && (kind == 8 || kind == 9) && dim->m_dimAttr.m_byLeaderMode < 2) {
        lineAngle(da->m_dima.pts[3], da->m_dima.pts[4], &a);
    } else if (const tagDVT2D* p = dim->_ckDimbdrPts(); p && (kind == 12 || kind == 20)) {
        // The quadrant of the incoming angle is taken here, before the result overwrites it.
        // Subtracting a full turn keeps the direction, and _coDxfReadableAngle brings the value
        // back into range.
        const int given = angle ? _coDxfAngleQuadrant(*angle) : 0;
        if (lineAngle(p[0], p[1], &a) && (given == 1 || given == 3)) a -= 2.0 * kPi;
    }
    _coDxfReadableAngle(&a, nullptr);
    if (angle) *angle = a;
    return a;
}

// Works in stages: take string, position, font and angle from the entity, settle the font, lay the
// string out into m_textSegs, then write one record or more for each non-empty segment. Returns 0
// for an unsupported entity or a failed write, and 1 also when there was nothing to write. A write
// failing midway leaves the earlier records in place.
int CCnvDXF::_coCDxfEntText2DXF(CZlEnt* ent, const QString* block, int mtext, int stroke) {
    if (!ent) return 0;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    const bool pdf = kIsDxfPdfMode() != 0;
    // The scale stays 1 when there is no environment to ask.
    double S = 1.0;
    if (env) env->ckGetPScale(&S, nullptr);
    // Whether a text of the kind is drawn in PDF output.
    const auto drawn = [&](auto* e) {
        CKDC dc;
        dc.kInit(0.0, 0.0, 1.0, 1.0);
        dc.coSetDbBase(base);
        dc.coSetEntGrp(m_pEntGrp);
        return e->ckIsDrawStr(&dc) != 0;
    };
    QString str;
    tagDVT2D ref{0.0, 0.0};
    double angle = 0.0;
    int selector = 2;
    _CZlFont font;
    const int type = ent->ckType();
    if (ent->ckIsDimEnt()) {
        auto* dim = dynamic_cast<CZlDim*>(ent);
        if (!dim) return 0;
        if (pdf && !drawn(dim)) return 1;
        // The scale is changed on a duplicate, so the value string is computed for the output
        // scale while the dimension in the drawing keeps its own. Position and font below come
        // from the original.
        std::unique_ptr<CZlDim> copy(dynamic_cast<CZlDim*>(dim->ckDup(m_pEntGrp)));
        if (!copy) return 0;
        if (copy->ckIsAbleChxDimScale()) copy->ckSetDimScale(m_pEntGrp, m_dScale2 * copy->ckGetDimScale(), 1);
        if (auto* z = dynamic_cast<CZlDimz*>(copy.get()); z && copy->m_dimAttr.ckGetDimKind() == 25)
            str = z->ckCalDimzValueStr(m_pEntGrp, 0);
        else
            copy->ckCalDimnValueStr(m_pEntGrp, &str, 0);
        copy.reset();
        font = dim->m_strAttr.m_font;
        const tagDVT2D* pos = dim->ckGetVtVal();
        if (pos) ref = *pos;
        ref.x += font.m_dRefOffX * S;
        ref.y += font.m_dRefOffY * S;
        _coCDxfGetDxfOutDtexPosAngle(dim, &angle);
        // A value on the arc of an angle or arc-length dimension follows the arc.
        const int kind = dim->m_dimAttr.ckGetDimKind();
        auto* da = dynamic_cast<CZlDima*>(dim);
        if (da && (kind == 8 || kind == 9 || kind == 15) && dim->m_dimAttr.m_byLeaderMode < 2) {
            constexpr double kPi = 3.14159265358979323846;
            // The text runs along the tangent of the arc at its position, turned to stay upright.
            // Straight above the centre d is 90 degrees and the angle 0; at 45 it is -45; below
            // the centre, at 270, the quarter turn is added instead and gives 360, which is level
            // again.
            const tagDVT2D c = da->ckGetVtNtCent(nullptr);
            double d = std::atan2(ref.y - c.y, ref.x - c.x);
            if (d < 0.0) d += 2.0 * kPi;
            angle = (d < 1e-6 || d > kPi) ? d + kPi / 2 : d - kPi / 2;
        }
        stroke = 1;
    } else if (type == 10) {
        auto* t = dynamic_cast<CZlAText*>(ent);
        if (!t) return 0;
        str = t->m_str;
        ref = t->m_vtRef;
        font = t->m_font;
        angle = std::atan2(font.m_vtDir.y, font.m_vtDir.x);
        selector = 1;
    } else if (type == 22 || type == 23 || type == 56 || type == 24 || type == 57) {
        auto* p = dynamic_cast<CZlTxPtrEnt*>(ent);
        if (!p) return 0;
        if (pdf && !drawn(p)) return 1;
        str = p->m_str;
        font = p->m_font;
        // Leader texts compute their position and take the angle from the font; balloons and
        // markers use their stored point and keep angle 0.
        if (auto* l = dynamic_cast<CZlLtext*>(ent)) {
            l->_coGetTxPos(base, &ref);
            angle = std::atan2(font.m_vtDir.y, font.m_vtDir.x);
        } else if (auto* b = dynamic_cast<CZlBaln*>(ent)) {
            ref = b->m_vtCentre;
        } else if (auto* m = dynamic_cast<CZlMarker*>(ent)) {
            ref = m->m_vtPos;
        } else {
            return 0;
        }
    } else {
        return 0;
    }
    // Only text entities are mirrored.
    if (type != 10) font._ckSetMirror(0);

    bool strokeFont = base && font.ckIsStrokeFont(base);
    // This branch must come before the scaling below, as the polyline path receives the font with
    // its unscaled sizes.
    if (strokeFont && m_nPdfStroke2Poly) {
        CZlAText strokes(*ent, ref, font, str);
        return _coCDxfEntText2PolylineDXF(&strokes, stroke, block);
    }
    // PDF output swaps the stroke font for the configured face. Clearing the flag makes the rest
    // of the method treat the text as an ordinary font, including its sizes and its record
    // splitting.
    if (strokeFont && pdf && base) {
        font.m_iFont = base->theZlFont().ckGetFontID(m_strPdfStrokeFace, 1, 1);
        strokeFont = false;
    }
    // The style name is looked up with a copy, taken after the face may have been replaced but
    // before the sizes are scaled, so the lookup cannot alter the font used for layout.
    _CZlFont styleFont = font;
    const QString style = _coCDxfGetTextStyleName(ent, &styleFont);

    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    const int winWidth = env ? env->kGetEnvWinFontWd() : 1;
    const bool widthOn = out.m_nOutStrWidthSw == 0;
    if (!strokeFont) {
        // With height 10, width 8 and the width switch on, the height becomes 8.96 and the width
        // 7.168. If the environment's width setting is 0, or for PDF, the width equals the new
        // height, 8.96.
        if (widthOn) font.m_dHeight *= 0.896;
        if (winWidth == 0) font.m_dWidth = font.m_dHeight;
        else if (widthOn) font.m_dWidth *= 0.896;
        if (pdf) font.m_dWidth = font.m_dHeight;
    }
    font.m_dHeight *= S;
    font.m_dWidth *= S;
    font.m_dLinePitch *= S;
    font.m_dRefOffX *= S;
    font.m_dRefOffY *= S;
    // Outside stroke fonts the character pitch is dropped, so the gap between pieces further down
    // is 0 too.
    font.m_dCharPitch = strokeFont ? font.m_dCharPitch * S : 0.0;
    bool fit = widthOn;
    // Lines are aligned one by one only for middle and end placements, which start at code 4; with
    // start placement they already share their starting edge.
    const bool perLine = font.ckIsRefPerLine() && font.m_byPlace >= 4 && muTxtGetLineCn(str) > 0;
    const bool parts = str.contains(QChar(0xE082)) || str.contains(QChar(0xE085)) || str.contains(QChar(0xE090));
    const bool mirrorStroke = strokeFont && font.ckIsMirror();
    const int place = font.m_byPlace;

    CDXFAttr_t common;
    _coCDxf_CZlEntAttr2Dxf(ent, &common, selector);

    CZlStrAttr laid;
    laid.m_font = font;
    laid.m_str = str;
    // The segment list is a member and outlives the call, so it is cleared before the layout. The
    // ends are set last, with the same angle, because lengths and directions below are measured
    // from them.
    m_textSegs.ckReset();
    m_textSegs.ckLayout(base, laid, ref, angle, 0);
    m_textSegs.ckSetSegEnds(angle);
    const int nSeg = m_textSegs.ckGetCount();
    const tagDVT2D textDir{std::cos(angle), std::sin(angle)};

    if (mtext == 1) {
        const double c = textOblique(font.m_dSlant);
        for (int i = 0; i < nSeg; ++i) {
            const CDxfTextSeg& seg = *m_textSegs.ckSegAt(i);
            if (seg.m_str.isEmpty()) continue;
            // The conversion to MTEXT codes runs first, so the backslashes that alternate inserts
            // are not passed through it.
            QString s = alternate(dxfTextCode2MText(seg.m_str), u"%%u", u"\\L", u"\\l");
            s = alternate(s, u"%%o", u"\\O", u"\\o");
            double len;
            if (strokeFont) {
                len = std::hypot(seg.m_end.x - seg.m_start.x, seg.m_end.y - seg.m_start.y);
                if (std::fabs(c) > 1e-6) s = QString::asprintf("{\\Q%.1f;", c) + s + QStringLiteral(")}");
            } else {
                len = GetMBLength(seg.m_str) * seg.m_dWidth;
                if (font.ckIsBoldText() || font.ckIsItalicText())
                    s = QStringLiteral("{\\f") + font.ohGetFontName(base) + QStringLiteral("|b") +
                        QString::number(font.ckIsBoldText()) + QStringLiteral("|i") +
                        QString::number(font.ckIsItalicText()) + QStringLiteral(";") + s + QStringLiteral(")}");
            }
            CDXFMtextMember_t rec;
            static_cast<CDXFAttr_t&>(rec) = common;
            // The insertion point of an MTEXT record travels in m_extrusion, here as in
            // _coCDxfCZlAText2MText.
            rec.m_extrusion = Pos3D_t{seg.m_start.x, seg.m_start.y, 0.0};
            rec.m_dHeight = seg.m_dHeight;
            // The reference width is where MTEXT wraps, so a fifth is added to keep the segment on
            // one line: 10 cells of width 5 give 50 and a reference width of 60.
            rec.m_dRefWidth = 1.2 * len;
            rec.m_strText = s;
            rec.m_strStyle = style;
            if (fit) {
                // Attachment 7 is bottom left, matching the start point of the segment.
                rec.m_nAttach = 7;
                rec.m_posXDir = Pos3D_t{textDir.x, textDir.y, 0.0};
            }
            if (!brWriteDxfMtextData(m_hDb, m_hOwner, rec, block)) return 0;
            brAppendRecord(m_hDb, m_hOwner);
        }
        return 1;
    }

    // The longest line.
    double longest = 0.0;
    const int lastLine = nSeg > 0 ? m_textSegs.ckSegAt(nSeg - 1)->m_byLine : -1;
    for (int line = 0; line <= lastLine; ++line) {
        tagDVT2D a, b;
        if (m_textSegs.ckGetLineExtent(line, &a, &b)) longest = std::max(longest, std::hypot(b.x - a.x, b.y - a.y));
    }
    const double oblique = textOblique(font.m_dSlant);
    const bool narrow = winWidth == 0 && !strokeFont && widthOn && (type == 10 || ent->ckIsDimEnt());
    for (int i = 0; i < nSeg; ++i) {
        const CDxfTextSeg& seg = *m_textSegs.ckSegAt(i);
        if (seg.m_str.isEmpty()) continue;
        // A segment may be laid out smaller or larger than the font. Half the height gives 0.5,
        // which scales width and pitches alike, so the piece is measured at the segment's own
        // size.
        const double t = ratioOr(seg.m_dHeight, font.m_dHeight, 1.0);
        CZlStrAttr piece;
        piece.m_font = font;
        piece.m_font.m_dHeight *= t;
        piece.m_font.m_dWidth *= t;
        piece.m_font.m_dCharPitch *= t;
        piece.m_font.m_dLinePitch *= t;
        QStringList pieces;
        // Splitting off the finish symbols lets each be drawn on its own; other fonts keep the
        // segment whole.
        if (strokeFont) _coCDxfSplitFinishSym(seg.m_str, &pieces);
        else pieces.push_back(seg.m_str);
        tagDVT2D dir = textDir;
        const double segLen = std::hypot(seg.m_end.x - seg.m_start.x, seg.m_end.y - seg.m_start.y);
        // A segment without length has no direction of its own and keeps that of the text.
        if (segLen > 0.0) dir = tagDVT2D{(seg.m_end.x - seg.m_start.x) / segLen, (seg.m_end.y - seg.m_start.y) / segLen};
        const bool lastSeg = i == nSeg - 1;
        tagDVT2D p = seg.m_start;
        tagDVT2D prevStart = p;
        double prevGap = 0.0;
        for (int k = 0; k < pieces.size(); ++k) {
            const QString& text = pieces[k];
            piece.m_str = text;
            CDxfTextSegs own;
            // Laid out at the origin with angle 0 purely to measure the length of the piece.
            const double len = own.ckLayout(base, piece, tagDVT2D{0.0, 0.0}, 0.0, 0);
            // Mirrored pieces are set right to left: with the previous start at 100, a length of
            // 20 and a gap of 2, the next piece starts at 78. Otherwise it begins where the last
            // one ended plus the gap.
            tagDVT2D q = (mirrorStroke && k > 0) ? textAlong(prevStart, dir, -(len + prevGap)) : p;
            double wf = ratioOr(seg.m_dWidth, seg.m_dHeight, 1.0);
            if (narrow) {
                wf = 0.8;
                // The variable lives outside the loops, so fitting stays off for the remaining
                // segments as well.
                fit = false;
            }
            int just = 0;
            if (fit || parts) {
                // Justification 5 is DXF "fit": the reader stretches the text between the two
                // alignment points. A lone ASCII character in the last segment is instead
                // left-justified, unless mirrored, and gets its width factor from the measured
                // length.
                just = 5;
                const double perChar = ratioOr(len, GetMBLength(text), 0.0);
                const double cell = strokeFont ? seg.m_dHeight : seg.m_dWidth;
                const bool oneChar = text.size() == 1 && text[0].unicode() < 0x7F && lastSeg;
                if (oneChar) just = mirrorStroke ? 5 : 0;
                // A length of 30 over 4 cells is 7.5 per cell; against a stroke height of 10 the
                // factor is 0.75.
                if ((oneChar || parts) && perChar > 0.0) wf = ratioOr(perChar, cell, wf);
            }
            if (!strokeFont && winWidth == 0) {
                just = 0;
                if (!narrow) wf = 1.0;
            }
            // Only the first piece of a segment is shifted, as the following ones are placed
            // relative to it. Both ends start as q, so a line without an extent gives a length and
            // offset of 0.
            if (k == 0 && (mirrorStroke || perLine)) {
                tagDVT2D ls = q, le = q;
                m_textSegs.ckGetLineExtent(seg.m_byLine, &ls, &le);
                const double l = std::hypot(le.x - ls.x, le.y - ls.y);
                const double a = (q.x - ls.x) * dir.x + (q.y - ls.y) * dir.y;
                const bool middle = place >= 4 && place <= 6, end = place >= 7 && place <= 9;
                if (!mirrorStroke) {
                    // With a longest line of 100 and this one 60, middle placement shifts by 20
                    // and end placement by 40.
                    q = textAlong(q, dir, middle ? (longest - l) / 2.0 : end ? longest - l : 0.0);
                } else {
                    // The offset a from the line start is reflected to the other side of that
                    // start, then the whole line is moved. With a at 30 and a move of 100, the
                    // piece lands 70 from the start.
                    q = textAlong(textAlong(q, dir, -a), textDir, -a);
                    const double move = !perLine ? longest : middle ? (longest - l) / 2.0 + l : end ? l : 0.0;
                    q = textAlong(q, dir, move);
                }
            }
            const tagDVT2D e = textAlong(q, dir, len);
            if (strokeFont && text.size() == 1 && isTextFinishMark(text[0])) {
                // In mirrored text the symbol is moved back by one character width.
                const tagDVT2D at = mirrorStroke ? textAlong(q, dir, -piece.m_font.m_dWidth) : q;
                if (!_coCDxfWriteFinishSym(common, piece, at, angle, block)) return 0;
            } else {
                CDXFTextMember_t rec;
                static_cast<CDXFAttr_t&>(rec) = common;
                rec.m_posAlign1 = Pos3D_t{q.x, q.y, 0.0};
                rec.m_dHeight = seg.m_dHeight;
                rec.m_strText = text;
                rec.m_dRotation = angle * kTextDegPerRad;
                rec.m_dWidthFactor = wf;
                rec.m_dOblique = oblique;
                rec.m_strStyle = style;
                rec.m_nHJustify = just;
                // The second alignment point is the measured end of the piece, which fit
                // justification needs.
                rec.m_posAlign2 = Pos3D_t{e.x, e.y, 0.0};
                if (!brWriteDxfTextData(m_hDb, m_hOwner, rec, block)) return 0;
                brAppendRecord(m_hDb, m_hOwner);
            }
            // No gap follows the 0xE080 mark; after other pieces the character pitch is kept.
            prevGap = text == QString(QChar(0xE080)) ? 0.0 : piece.m_font.m_dCharPitch;
            prevStart = q;
            p = textAlong(e, dir, prevGap);
        }
    }
    return 1;
}

// Draws the text into a collecting device context and writes each collected stroke as one
// polyline. Null text, no database, the option off or an ordinary font returns 0; an empty string
// is a success with nothing written.
int CCnvDXF::_coCDxfEntText2PolylineDXF(CZlAText* text, int stroke, const QString* block) {
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    if (!text || !base || !m_nPdfStroke2Poly || !text->m_font.ckIsStrokeFont(base)) return 0;
    if (text->m_str.isEmpty()) return 1;
    _CZlFont font = text->m_font;
    // Cleared so that drawing cannot apply the offsets again; for a dimension they are already
    // part of the position.
    font.m_dRefOffX = font.m_dRefOffY = 0.0;
    CKDC dc;
    dc.kInit(0.0, 0.0, 1.0, 1.0);
    dc.coSetDbBase(base);
    dc.coSetEntGrp(m_pEntGrp);
    // Collecting must be switched on before the draw call, whose strokes are read back from the
    // two lists below.
    dc.m_bCollectArc = 1;
    // The length includes the terminating null that utf16 supplies.
    dc.kDrawText(&text->m_vtRef, nullptr, int(text->m_str.size()) + 1, reinterpret_cast<const char16_t*>(text->m_str.utf16()),
                 &font, stroke, 1, 0, 1, nullptr);
    if (!dc.m_pcCollectCnts || !dc.m_pcCollectVts) return 1;
    const std::vector<tagDVT2D>& pts = *dc.m_pcCollectVts;
    size_t at = 0;
    // Points of all strokes lie in one flat list, and the counts cut it up: counts 3 and 2 mean
    // points 0 to 2 and 3 to 4. A count reaching past the list ends the loop.
    for (UINT count : *dc.m_pcCollectCnts) {
        if (at + count > pts.size()) break;
        CDXFLWPolylineMember_t rec;
        _coCDxf_CZlEntAttr2Dxf(text, &rec, 1);
        rec.m_nVertices = int(count);
        rec.m_pVertices.resize(count);
        for (UINT k = 0; k < count; ++k) {
            rec.m_pVertices[k].x = pts[at + k].x;
            rec.m_pVertices[k].y = pts[at + k].y;
        }
        at += count;
        if (!brWriteDxfLWPolylineData(m_hDb, m_hOwner, rec, block)) return 0;
        brAppendRecord(m_hDb, m_hOwner);
    }
    return 1;
}

// Returning 0 tells the caller to stop, so the first font reported decides.
int _coDxfFontPitchFamilyProc(const LOGFONTW* font, void* out) {
    if (font && out) *static_cast<BYTE*>(out) = font->lfPitchAndFamily;
    return 0;
}

// The result is 0 when the face does not resolve, fontconfig cannot be loaded or no installed font
// matches.
uint8_t kDxfFacePitchFamily(const QString& face) {
    const QString name = kResolveFontFace(face);
    BYTE out = 0;
    if (name.isEmpty()) return out;
    // The installed fonts of the face through fontconfig (no GUI application needed).
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return out;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
    FcFontSet* fonts = nullptr;
    const QByteArray family = name.toUtf8();
    if (pattern && objects && FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData())))
        fonts = FcFontList(config, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        // A pattern without a spacing entry leaves this default untouched. The constants rise from
        // proportional through dual and mono to charcell, so the comparison below takes the last
        // three as fixed pitch.
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing);
        LOGFONTW lf;
        lf.lfCharSet = 128;
        // Fixed pitch 1 with the modern family, variable pitch 2 with no family.
        lf.lfPitchAndFamily = spacing >= FC_DUAL ? BYTE(0x31) : BYTE(0x02);
        if (_coDxfFontPitchFamilyProc(&lf, &out) == 0) break;
    }
    if (fonts) FcFontSetDestroy(fonts);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return out;
}

namespace {

// Placement code 0-9 to the MTEXT attachment point.
int mtextAttach(int place) {
    // Codes run bottom, middle, top within the left, centre and right columns: 1 gives 7 (bottom
    // left), 5 gives 5 (middle centre) and 9 gives 3 (top right). Code 0 and values out of range
    // give 0.
    static const int kAttach[10] = {0, 7, 4, 1, 8, 5, 2, 9, 6, 3};
    return place >= 0 && place <= 9 ? kAttach[place] : 0;
}

} // namespace

// Writes the whole string as one MTEXT record, line breaks included, instead of one per segment.
// The entity must also be a CZlStrAttr, otherwise 0 is returned.
int CCnvDXF::_coCDxfCZlAText2MText(CZlEnt* ent, const QString* block, int leader) {
    auto* attr = dynamic_cast<CZlStrAttr*>(ent);
    if (!ent || !attr) return 0;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    const _CZlFont& font = attr->m_font;
    tagDVT2D ref{0.0, 0.0};
    int attach = mtextAttach(font.m_byPlace);
    if (auto* t = dynamic_cast<CZlAText*>(ent)) ref = t->m_vtRef;
    if (auto* l = dynamic_cast<CZlLtext*>(ent)) {
        l->_coGetTxPos(base, &ref);
        // A leader text is anchored bottom left whatever its placement code.
        if (leader) attach = 7;
    }
    // The length along the text's own direction.
    CDxfTextSegs segs;
    const double length = segs.ckLayout(base, *attr, tagDVT2D{0.0, 0.0}, 0.0, 0);
    QString text;
    if (base && font.ckIsStrokeFont(base)) {
        text = _coCDxfText2DxfCode(attr->m_str, QStringView(), nullptr);
    } else {
        const QString face = base ? font.ohGetFontName(base) : QString();
        text = QStringLiteral("{\\f") + face + QStringLiteral("|b") + QString::number(font.ckIsBoldText()) +
               QStringLiteral("|i") + QString::number(font.ckIsItalicText()) + QStringLiteral("|c128") +
               QString::asprintf("|p%d;", int(kDxfFacePitchFamily(face))) + QStringLiteral("\\W1.0;") +
               _coCDxfText2DxfCode(attr->m_str, QStringView(), nullptr) + QStringLiteral(")}");
    }
    CDXFMtextMember_t rec;
    // These defaults are set before the entity's attributes are copied in, so that call can
    // replace them.
    rec.m_strLayer = QStringLiteral("BYLAYER");
    rec.m_strLineType = QStringLiteral("BYLAYER");
    rec.m_nLineWeight = -255;
    _coCDxf_CZlEntAttr2Dxf(ent, &rec, 1);
    rec.m_extrusion = Pos3D_t{ref.x, ref.y, 0.0};
    rec.m_nAttach = attach;
    // Height 10 with line pitch 5 gives 9.
    rec.m_dHeight = 0.6 * (font.m_dHeight + font.m_dLinePitch);
    rec.m_dRefWidth = length;
    // Drawing direction 5 leaves the flow to the text style.
    rec.m_nDrawDir = 5;
    rec.m_posXDir = Pos3D_t{font.m_vtDir.x, font.m_vtDir.y, 0.0};
    rec.m_strText = text;
    _CZlFont styleFont = font;
    rec.m_strStyle = _coCDxfGetTextStyleName(ent, &styleFont);
    if (!brWriteDxfMtextData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

// Writes the string as a single fitted TEXT record from the reference point to the end of its
// measured length. Sizes are used as stored, without the scale that _coCDxfEntText2DXF applies.
int CCnvDXF::_coCDxfCZlAText2Text(CZlAText* text, const QString* block) {
    if (!text) return 0;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    const _CZlFont& font = text->m_font;
    const double angle = std::atan2(font.m_vtDir.y, font.m_vtDir.x);
    CDxfTextSegs segs;
    const double length = segs.ckLayout(base, *text, tagDVT2D{0.0, 0.0}, 0.0, 0);
    // Ordinary fonts get 0.8, or 0.4 when the environment setting is 0; a stroke font uses its
    // real proportion, so width 7 and height 10 give 0.7.
    double wf = 0.8;
    if (base && font.ckIsStrokeFont(base)) wf = ratioOr(font.m_dWidth, font.m_dHeight, 1.0);
    else if (env && env->kGetEnvAntDosCv() == 0) wf /= 2.0;
    CDXFTextMember_t rec;
    _coCDxf_CZlEntAttr2Dxf(text, &rec, 1);
    const tagDVT2D end = textAlong(text->m_vtRef, tagDVT2D{std::cos(angle), std::sin(angle)}, length);
    rec.m_posAlign1 = Pos3D_t{text->m_vtRef.x, text->m_vtRef.y, 0.0};
    rec.m_posAlign2 = Pos3D_t{end.x, end.y, 0.0};
    rec.m_dHeight = font.m_dHeight;
    rec.m_strText = _coCDxfText2DxfCode(text->m_str, QStringView(), nullptr);
    rec.m_dRotation = angle * kTextDegPerRad;
    rec.m_dWidthFactor = wf;
    rec.m_dOblique = textOblique(font.m_dSlant);
    _CZlFont styleFont = font;
    rec.m_strStyle = _coCDxfGetTextStyleName(text, &styleFont);
    rec.m_nHJustify = 5;
    if (!brWriteDxfTextData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}
