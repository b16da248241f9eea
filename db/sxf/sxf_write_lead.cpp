// SXF features of leader lines, leader texts and balloons: labels, balloons, and the texts,
// underlines and outline pieces that the standard's features do not carry.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/str_util.h"
#include "db/geom/sub_grp.h"
#include "db/sxf/sxf_write_ann.h"
#include "db/sxf/sxf_write_lead.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "outside/sxf/sxf_records.h"

#include <cmath>

namespace {

constexpr char16_t kRowBreakSxfLead = 0xE084;

// The label's vertices relative to the origin.
void leadVertices(sxf::LabelRec& r, std::initializer_list<tagDVT2D> pts, const tagDVT2D& o) {
    r.vertex_number = int(pts.size());
    for (const tagDVT2D& p : pts) {
        r.vertex_x.push_back(p.x - o.x);
        r.vertex_y.push_back(p.y - o.y);
    }
}

// The two parts of a two-row text around its first row break (the lower part is the whole text
// when it has none).
void leadRows(const QString& text, QString& upper, QString& lower) {
    const qsizetype at = text.indexOf(QChar(kRowBreakSxfLead));
    upper = at < 0 ? QString() : text.left(at);
    lower = at < 0 ? text : text.mid(at + 1);
}

} // namespace

QStringList sxflead::textLines(const QString& text) {
    QStringList out;
    QStringView rest(text);
    for (;;) {
        int endLen = 0;
        const char16_t* endPos = nullptr;
        const int len = muTxtNextLine(rest, &endLen, &endPos);
        out.push_back(rest.left(len).toString());
        if (endLen == 0) break;
        rest = rest.mid(len + endLen);
    }
    return out;
}

// ---- leader line ----

int CZlLlin::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    const double s = sxfann::sheetScale(*grp);
    sxf::LabelRec r{};
    sxfann::putHead(r, sxfann::headOf(*grp, *this));
    r.vertex_number = int(m_pts.size());
    for (const tagDVT2D& p : m_pts) {
        r.vertex_x.push_back(p.x - o->x);
        r.vertex_y.push_back(p.y - o->y);
    }
    const sxfann::LabelArrow a = sxfann::labelArrow(m_byTermKind, m_dTermSize, s);
    r.arr_code = a.code;
    r.arr_r = a.size;
    // No text: flag 0, font code 0, an empty text and zero sizes.
    r.text = sxf::DimText{};
    return sxfann::putFeature("LABEL", &r);
}

// ---- leader text ----

int CZlLtext::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    const double s = sxfann::sheetScale(*grp);
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    const QStringList lines = sxflead::textLines(m_str);
    const double a = std::atan2(m_font.m_vtDir.y, m_font.m_vtDir.x);
    _CZlFont font = m_font;
    tagDVT2D ref = m_vtKnee;
    if (lines.size() > 1) {
        ref = grp->ckCalChxTextRefVt(m_vtKnee, a, reinterpret_cast<const char16_t*>(m_str.utf16()), &m_font,
                                     m_font.m_byPlace, 1);
        font.m_byPlace = 1;
    }
    const sxf::DimText first = sxfann::textBlock(*grp, lines.front(), font, ref, *o);
    // The underline runs from the knee toward the shelf end by the first line's width.
    double ux = std::cos(a), uy = std::sin(a);
    const double d = std::hypot(m_vtEnd.x - m_vtKnee.x, m_vtEnd.y - m_vtKnee.y);
    if (d > 0.0) {
        ux = (m_vtEnd.x - m_vtKnee.x) / d;
        uy = (m_vtEnd.y - m_vtKnee.y) / d;
    }
    sxf::LabelRec r{};
    sxfann::putHead(r, h);
    leadVertices(r, {m_vtTip, m_vtKnee, {m_vtKnee.x + first.width * ux, m_vtKnee.y + first.width * uy}}, *o);
    const sxfann::LabelArrow arrow = sxfann::labelArrow(m_byTermKind, m_dTermSize, s);
    r.arr_code = arrow.code;
    r.arr_r = arrow.size;
    r.text = first;
    r.text.flg = 1;
    if (!sxfann::putFeature("LABEL", &r)) return 0;

    // Further lines: a text and its underline each, one line spacing and the height of the line
    // written last below it; empty lines write nothing and take no room.
    const tagDVT2D down{std::sin(a), -std::cos(a)};
    double lastHeight = first.height;
    tagDVT2D at = ref;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString clean;
        muStrClearCntlCode(lines[i], clean);
        if (clean.isEmpty()) continue;
        const double step = m_font.m_dLinePitch * s + lastHeight;
        at = {at.x + down.x * step, at.y + down.y * step};
        const sxf::DimText t = sxfann::textBlock(*grp, lines[i], font, at, *o);
        if (!sxfann::writeText(h, h.colour, t)) return 0;
        if (!sxfann::writeSegment(h, at, {at.x + t.width * std::cos(a), at.y + t.width * std::sin(a)}, *o)) return 0;
        lastHeight = t.height;
    }
    return 1;
}

// ---- balloon ----

int CZlBaln::_ckWriteSXFBaln(CZlEntGrp* grp, const tagDVT2D* o) {
    const double s = sxfann::sheetScale(*grp);
    const double R = m_dSize * 0.5 * s;
    const double a = std::atan2(m_vtCentre.y - m_vtTip.y, m_vtCentre.x - m_vtTip.x);
    const double reach = std::hypot(m_vtCentre.x - m_vtTip.x, m_vtCentre.y - m_vtTip.y) - R;
    sxf::BalloonRec r{};
    sxfann::putHead(r, sxfann::headOf(*grp, *this));
    r.vertex_number = 2;
    r.vertex_x = {m_vtTip.x - o->x, m_vtTip.x + reach * std::cos(a) - o->x};
    r.vertex_y = {m_vtTip.y - o->y, m_vtTip.y + reach * std::sin(a) - o->y};
    r.center_x = m_vtCentre.x - o->x;
    r.center_y = m_vtCentre.y - o->y;
    r.radius = R;
    const sxfann::LabelArrow arrow = sxfann::labelArrow(m_byTermKind, m_dTermSize, s);
    r.arr_code = arrow.code;
    r.arr_r = arrow.size;
    // An empty text is written as one space.
    QString clean;
    muStrClearCntlCode(m_str, clean);
    r.text = sxfann::textBlock(*grp, clean.isEmpty() ? QStringLiteral(" ") : m_str, m_font, m_vtCentre, *o);
    r.text.flg = 1;
    if (ckType() == 56) r.text.b_pnt = 2;
    return sxfann::putFeature("BALLOON", &r);
}

int CZlBaln::_ckWriteSXFParts(CZlEntGrp* grp, const tagDVT2D* o) {
    const double s = sxfann::sheetScale(*grp);
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    const int n = _ckGetMarkDrawSub(nullptr, 1.0);
    if (n > 0) {
        CZlSubGrp outline;
        if (!outline.ckInit(n)) return 0;
        _ckGetMarkDrawSub(&outline, s);
        if (!sxfann::writeShapePieces(h, outline, *o)) return 0;
    }
    sxf::LabelRec r{};
    sxfann::putHead(r, h);
    leadVertices(r, {m_vtTip, m_vtLeadEnd}, *o);
    const sxfann::LabelArrow arrow = sxfann::labelArrow(m_byTermKind, m_dTermSize, s);
    r.arr_code = arrow.code;
    r.arr_r = arrow.size;
    r.text = sxfann::textBlock(*grp, m_str, m_font, m_vtCentre, *o);
    r.text.flg = 1;
    if (ckType() == 56) r.text.b_pnt = 8;
    return sxfann::putFeature("LABEL", &r);
}

int CZlBaln::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    const bool parts = !shape().isCompatible();
    if (ckType() != 56) return parts ? _ckWriteSXFParts(grp, o) : _ckWriteSXFBaln(grp, o);

    // Two rows: the feature carries one part, a text the other.
    sxflead::TextRestore restore(m_str);
    QString upper, lower;
    leadRows(m_str, upper, lower);
    m_str = parts ? lower : upper;
    if (!(parts ? _ckWriteSXFParts(grp, o) : _ckWriteSXFBaln(grp, o))) return 0;
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    if (!parts) {
        const double half = m_dSize2 * sxfann::sheetScale(*grp) / 2;
        if (!sxfann::writeSegment(h, {m_vtCentre.x - half, m_vtCentre.y}, {m_vtCentre.x + half, m_vtCentre.y}, *o))
            return 0;
    }
    const QString& other = parts ? upper : lower;
    QString clean;
    muStrClearCntlCode(other, clean);
    if (clean.isEmpty()) return 1;
    sxf::DimText t = sxfann::textBlock(*grp, other, m_font, m_vtCentre, *o);
    t.b_pnt = parts ? 2 : 8;
    return sxfann::writeText(h, h.colour, t);
}
