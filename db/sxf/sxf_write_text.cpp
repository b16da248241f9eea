// SXF TEXT features of the text entities (one per line).

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_write.h"
#include "db/text/atext.h"
#include "outside/sxf/sxf_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr double kPiSxfWriteText = 3.141592653589793;

double paperScale(CZlBase* base) {
    double s = 1.0;
    base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s > 0.0 ? s : 1.0;
}

// Slant written: 90 degrees minus the slant angle; below 1e-6 (leaning back) 0.
double writtenSlant(double slant) {
    // A slant of 75 degrees (1.3090) leaves 0.2618 and is written as 15; a slant of 90 degrees or
    // more is written as 0.
    const double v = kPiSxfWriteText / 2.0 - slant;
    if (v * 57.29577951308232 < 1e-6) return 0.0;
    return sxffeat::degrees(v);
}

// The fields of every TEXT line of one text.
struct TextFields {
    int layer = 0;
    int colour = 0;
    int font = 0;
    double spacing = 0.0;
    double angle = 0.0;
    double slant = 0.0;
    int place = 0;
};

// Writes one line at pos with the box's sizes; false after the output box.
bool writeLine(const TextFields& f, const QString& line, const tagDVT2D& pos, const tagDVT2D* o,
               const CKDReg2D& box) {
    sxf::TextRec r{};
    r.layer = f.layer;
    r.color = f.colour;
    r.font = f.font;
    QString clean;
    muStrClearCntlCode(line, clean);
    // The field holds 256 bytes and its terminator: a longer line is cut between characters.
    const QByteArray coded = sxffeat::codedCut(clean, sxf::kTextBytes - 1);
    std::memcpy(r.str, coded.constData(), size_t(coded.size()));
    r.text_x = pos.x - o->x;
    r.text_y = pos.y - o->y;
    r.height = box.vmax.y - box.vmin.y;
    r.width = box.vmax.x - box.vmin.x;
    r.spc = f.spacing;
    r.angle = f.angle;
    r.slant = f.slant;
    r.b_pnt = f.place;
    r.direct = 1;
    if (SXF_WriteNextFeature(QStringLiteral("TEXT"), &r) >= 0) return true;
    sxffeat::writeFailure();
    return false;
}

} // namespace

// CR LF becomes the single break character 0xE084 first, so text holding either form splits alike;
// a lone LF is no break. Empty text gives one empty line.
QStringList sxfwrite::textLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QString(QChar(0xE084)));
    return t.split(QChar(0xE084));
}

int CZlAText::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    const QStringList lines = sxfwrite::textLines(m_str);
    // A reference per line matters only from placement 4 up, where the lines are not flush left.
    // Each copy made there holds one line, so its call comes back here and passes this test
    // without recursing again.
    if (m_font.ckIsRefPerLine() && m_font.m_byPlace > 3 && lines.size() > 1) return ckWriteSXF_RPL(grp, o);
    CZlBase* base = grp->thisDbBase();
    const double ps = paperScale(base);
    TextFields f;
    f.layer = base->m_aSXFLayerCv.ckGetInt(int(m_wLayer) - 1);
    f.colour = grp->_ckGetSXFColorCode(m_mcColor1);
    f.font = base->m_aSXFFontCv.ckGetInt(std::max(0, int(m_font.m_iFont)));
    f.spacing = m_font.m_dCharPitch * ps;
    const double a = std::atan2(m_font.m_vtDir.y, m_font.m_vtDir.x);
    f.angle = sxffeat::degrees(a);
    f.slant = writtenSlant(m_font.m_dSlant);
    int code = m_font.m_byPlace;
    tagDVT2D pos = m_vtRef;
    if (lines.size() > 1) {
        // Several lines are re-anchored at placement 3, the top left corner of the block, so that
        // each line hangs from its top and the next one is found by going down.
        pos = grp->ckCalChxTextRefVt(m_vtRef, a, reinterpret_cast<const char16_t*>(m_str.utf16()), &m_font, code, 3);
        code = 3;
    }
    f.place = sxffeat::placeToSxf(code);
    // Each line is measured alone at the placement it is written with.
    _CZlFont font = m_font;
    font.m_byPlace = BYTE(code);
    // Downwards across the writing direction: (0, -1) for horizontal text.
    const tagDVT2D step{std::sin(a), -std::cos(a)};
    double lastHeight = -1.0;
    for (const QString& line : lines) {
        QString clean;
        muStrClearCntlCode(line, clean);
        // A lastHeight below zero marks the first line, which is written even when empty; later
        // empty lines write nothing and add no step.
        if (lastHeight >= 0.0 && clean.isEmpty()) continue;
        CKDReg2D box(0.0, 0.0, 0.0, 0.0);
        base->ckCalAngle0_TextBox(reinterpret_cast<const char16_t*>(clean.utf16()), &font, &box);
        if (lastHeight >= 0.0) {
            const double d = m_font.m_dLinePitch * ps + lastHeight;
            pos = {pos.x + step.x * d, pos.y + step.y * d};
        }
        if (!writeLine(f, line, pos, o, box)) return 0;
        lastHeight = box.vmax.y - box.vmin.y;
    }
    return 1;
}

// Writes each line as a text of its own with the original placement, so that it is aligned by
// itself. The positions come from the stored m_vtBox, which must be up to date.
int CZlAText::ckWriteSXF_RPL(CZlEntGrp* grp, tagDVT2D* o) {
    std::unique_ptr<CZlAText, void (*)(CZlAText*)> copy(static_cast<CZlAText*>(ckDup(grp)),
                                                        [](CZlAText* t) { if (t) t->ckDel(); });
    if (!copy) return 0;
    CZlBase* base = grp->thisDbBase();
    const double ps = paperScale(base);
    const QStringList lines = sxfwrite::textLines(m_str);
    const double h = m_font.m_dHeight * ps;
    const double pitch = (m_font.m_dHeight + m_font.m_dLinePitch) * ps;
    const int code = m_font.m_byPlace;
    // The anchor lies on the box's upper edge: its right end for placements 7 to 9, its middle for
    // 4 to 6.
    tagDVT2D anchor;
    if (code >= 7)
        anchor = m_vtBox[2];
    else
        anchor = {(m_vtBox[2].x + m_vtBox[3].x) / 2.0, (m_vtBox[2].y + m_vtBox[3].y) / 2.0};
    const double drop = (code == 6 || code == 9) ? 0.0 : (code == 4 || code == 7) ? h : h / 2.0;
    const double a = std::atan2(m_font.m_vtDir.y, m_font.m_vtDir.x);
    const tagDVT2D step{std::sin(a), -std::cos(a)};
    for (int i = 0; i < lines.size(); ++i) {
        const double d = i * pitch + drop;
        copy->m_str = lines[i];
        copy->m_vtRef = {anchor.x + step.x * d, anchor.y + step.y * d};
        // The copy is deleted on every road.
        if (!copy->ckWriteSXF(grp, o)) return 0;
    }
    return 1;
}
