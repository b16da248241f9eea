// Reading TEXT, ATTRIB and MTEXT records into text entities: font sizes from the DXF height
// and width factor, widths estimated from the characters, placement and slant.
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/read/read_util.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/records/dxf_records.h"
#include "db/text/atext.h"
#include "platform/codepage.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Heights, width factors and divisors at or below this count as missing, which also shuts out
// negative values and divisions by almost zero.
constexpr double kZeroReadText = 1e-6;
constexpr double kDegReadText = std::numbers::pi / 180.0;

// Advance and last-character width by character class (units of height x width factor).
struct ClassWidth {
    // A character inside the text takes its advance, which includes the gap after it; the final
    // character takes the smaller last width.
    double advance, last;
};
ClassWidth classWidth(int c) {
    static const ClassWidth table[18] = {
        {0.4, 0.2},           {0.4, 0.133333},      {0.833333, 0.499999}, {0.4, 0.266667},
        {0.6, 0.333333},      {0.533333, 0.400001}, {0.6, 0.266667},      {0.6, 0.4},
        {1.2, 0.866668},      {0.333333, 0.0},      {0.666667, 0.333333}, {0.333333, 0.166667},
        {0.5, 0.166666},      {0.833333, 0.499999}, {0.666666, 0.500001}, {1.333332, 1.000006},
        {0.4, 0.0},           {1.0, 0.666669}};
    // Classes 21 to 28 are the katakana classes 0 to 7, shifted by _coDxfMTextWidth. They share
    // the first eight rows of the table.
    if (c >= 21 && c <= 28) c -= 21;
    // A class outside the table has no width. The callers use 37 in this way for codes that print
    // nothing.
    return c >= 0 && c < 18 ? table[c] : ClassWidth{0.0, 0.0};
}

// Class of a single-byte character.
int singleClass(unsigned c) {
    switch (c) {
    case '!': case '.': case ':': case 'i': case '|': return 9;
    case '"': case '(': case ')': case '1': case 'I': case '[': case ']': case '{': case '}': return 10;
    case ',': case ';': return 11;
    case '\'': case '`': case 'l': return 12;
    case '0': case '>': case '?': case 'j': case 'n': return 13;
    case '<': return 14;
    case 'V': case 'W': return 15;
    case ' ': return 16;
    // Letters and digits not listed above land here, so "A" takes an advance of 1.0.
    default: return 17;
    }
}

// Class of a byte from 0x80 (half-width katakana).
int highClass(unsigned b) {
    // _coDxfMTextWidth passes the byte less 2, so the values here run from 0x9F to 0xDD. The byte
    // 0xB1 arrives as 0xAF and gives class 7.
    switch (b) {
    case 0xAC: return 0;
    case 0x9F: case 0xA2: case 0xDD: return 1;
    case 0xA0: case 0xA1: case 0xA3: return 2;
    case 0xB8: case 0xC9: return 4;
    case 0xC0: return 5;
    case 0xC2: case 0xD6: case 0xD8: return 6;
    default: return (b >= 0xA5 && b <= 0xAB) || b == 0xAD || b == 0xDC ? 3 : 7;
    }
}

// A unit of the estimate: its class and whether it is a single-byte character (which adds
// (advance - 0.17) x 2, and twice its last width when last).
struct Unit {
    int cls;
    bool single;
};

double sumUnits(const std::vector<Unit>& units, bool lastCounts) {
    double sum = 0.0;
    for (size_t i = 0; i < units.size(); ++i) {
        const ClassWidth w = classWidth(units[i].cls);
        // With lastCounts false no unit is treated as the last, because the caller adds the ending
        // itself.
        const bool last = lastCounts && i + 1 == units.size();
        // For "AB", both class 17, the first gives (1.0 - 0.17) x 2 = 1.66 and the last 2 x
        // 0.666669, together about 2.993.
        if (units[i].single) sum += last ? 2.0 * w.last : (w.advance - 0.17) * 2.0;
        else sum += last ? w.last : w.advance;
    }
    return sum;
}

// Placement code of a TEXT from its justifications.
int textPlacement(int h, int v, bool vertical) {
    // Vertical text looks at the horizontal justification alone; v has no part in it.
    if (vertical) return h == 0 || h == 3 ? 2 : h == 1 || h == 4 ? 5 : h == 2 ? 8 : 1;
    // The rows are the horizontal justification and the columns the vertical one, where baseline
    // and bottom share a place. Centre with top, h = 1 and v = 3, gives 6.
    static const int table[6][4] = {{1, 1, 2, 3}, {4, 4, 5, 6}, {7, 7, 8, 9}, {1, 1, 1, 1}, {5, 5, 5, 5}, {1, 1, 1, 1}};
    return h >= 0 && h < 6 && v >= 0 && v < 4 ? table[h][v] : 1;
}

} // namespace

double dxfObliqueToSlant(double o) {
    // Turns a lean from the vertical, in degrees, into an angle from the baseline: 0 gives 90 and
    // 15 gives 75. Steeper leans are held, so 60 gives 45 and 300 gives 135.
    if (o > 45 && o < 270) return 45;
    if ((o >= 270 && o < 315) || (o > -270 && o < -45)) return 135;
    if (o > -315 && o < -270) return 45;
    // Angles just below a full turn are small leans the other way: 350 counts as -10 and gives
    // 100.
    if (o >= 315) return 90 - (o - 360);
    if (o <= -315) return 90 - (o + 360);
    return 90 - o;
}

namespace {

// The defaults every read text starts from.
void setTextDefaults(_CZlFont& f, bool keepFont) {
    f.m_dHeight = 3.5;
    f.m_dWidth = 2.1;
    f.m_dLinePitch = 1.2;
    f.m_dCharPitch = 0.6;
    f.m_dSlant = std::numbers::pi / 2;
    f.m_dRefOffX = f.m_dRefOffY = 0.0;
    f.m_byPlace = 1;
    // Font 0 means that no font has been chosen yet; the later steps test for it before they set a
    // fallback font or mirror the text.
    if (!keepFont) f.m_iFont = 0;
}

} // namespace

QString CCnvDXF::_coGetUCodeFontName() {
    return QStringLiteral("MS Gothic.ttf");
}

// Splits the text into units, one for a "%%" code, a caret pair or a plain character, and adds up
// their widths. The scale is height times width factor. A negative result means the text breaks
// off inside a code, and callers must test for it.
double CCnvDXF::_coDxfTextWidth(QStringView text, double scale) {
    std::vector<Unit> units;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == u'%' && i + 1 < n && text[i + 1] == u'%') {
            QString tmp;
            // The length of the code is sought in three steps: as a numeric code, as a known code,
            // and failing both as three characters.
            int len = _coDxfNumCode2Char(text.mid(i), tmp);
            if (len <= 0) len = _coDxfCodeLength(text.mid(i));
            if (len <= 0) {
                if (n - i < 4) break;
                len = 3;
            }
            // A code said to reach past the end of the text makes the estimate fail, so the index
            // below stays in range.
            if (i + len > n) return -1.0;
            const QChar k = i + 2 < n ? text[i + 2].toLower() : QChar();
            // The toggles for underline and overline print nothing and take class 37. The symbol
            // codes and "%%%" count as an ordinary character of class 17.
            const int cls = k == u'c' || k == u'd' || k == u'p' || k == u'%' ? 17 : k == u'u' || k == u'o' ? 37 : 13;
            // Codes are not marked single. For a class without width a single unit would give (0 -
            // 0.17) x 2 and make the text shorter.
            units.push_back({cls, false});
            i += len;
            continue;
        }
        // A caret and the character after it form one unit; a caret at the very end has no partner
        // and makes the estimate fail.
        if (c == u'^') {
            if (i + 1 >= n) return -1.0;
            units.push_back({17, false});
            i += 2;
            continue;
        }
        if (c.unicode() >= 0x80) {
            const QByteArray b = plat::fromUnicode(text.mid(i, 1));
            // A character whose encoded form starts at 0x80 or above takes the wide class 8. Two
            // of them give 1.2 + 0.866668 = 2.066668 before scaling.
            if (!b.isEmpty() && uchar(b[0]) >= 0x80) {
                units.push_back({8, false});
                ++i;
                continue;
            }
        }
        // Characters outside code page 932 count as the byte they are written as.
        const QByteArray bytes = c.unicode() < 0x80 ? QByteArray() : plat::fromUnicode(text.mid(i, 1));
        // A character with no encoded form is measured as "?".
        const unsigned code = c.unicode() < 0x80 ? c.unicode() : bytes.isEmpty() ? unsigned('?') : unsigned(uchar(bytes[0]));
        units.push_back({singleClass(code), true});
        ++i;
    }
    return sumUnits(units, true) * scale;
}

double CCnvDXF::_coDxfMTextWidth(QStringView mtext, double scale) {
    // The estimate walks over encoded bytes, not over characters, so a double-byte character takes
    // two steps of j.
    const QByteArray b = plat::fromUnicode(mtext);
    const qsizetype n = b.size();
    std::vector<Unit> units;
    int endClass = -1; // class of a skipped item that ends the string
    for (qsizetype j = 0; j < n;) {
        const unsigned c = uchar(b[j]);
        // Reset on each pass, so that it stays set only when the very last item was a skipped one.
        endClass = -1;
        if (c == '\\') {
            if (j + 1 >= n) return -1.0;
            const char k = b[j + 1];
            if (QByteArrayView("ACFHQTWf").contains(k)) {
                // These codes carry a value that ends at a semicolon, and the value has no width.
                // Without a semicolon the rest of the text belongs to the code.
                qsizetype e = b.indexOf(';', j + 2);
                j = e < 0 ? n : e + 1;
                endClass = 37;
            } else if (k == 'U') {
                // An escape of the form \U+XXXX is seven bytes long, and a shorter rest makes the
                // estimate fail.
                if (j + 7 > n) return -1.0;
                j += 7;
                endClass = 37;
            } else {
                endClass = k == '~' || k == '{' || k == '}' || k == '\\' ? 17 : 37;
                j += 2;
            }
            continue;
        }
        if (c == '^') {
            if (j + 1 >= n) return -1.0;
            j += 2;
            endClass = singleClass('^');
            continue;
        }
        if (c == ';' || c == '{' || c == '}') {
            endClass = c == ';' ? singleClass(';') : 37;
            ++j;
            continue;
        }
        // In code page 932 these bytes are half-width katakana, one byte per character. 0xB1
        // becomes class 21 + 7 = 28, which classWidth maps back to 7.
        if (c >= 0xA1 && c <= 0xDF) {
            units.push_back({21 + highClass(c - 2), true});
            ++j;
        } else if (c >= 0x80) {
            // Other bytes from 0x80 open a double-byte character; without its second byte the
            // estimate fails.
            if (j + 1 >= n) return -1.0;
            units.push_back({8, false});
            j += 2;
        } else {
            units.push_back({singleClass(c), true});
            ++j;
        }
    }
    // When the text ends in a skipped item, the last unit keeps its full advance and the item adds
    // its own ending. So "AB}" gives 1.66 + 1.66 + 0 = 3.32, while "AB" gives about 2.993.
    double sum = sumUnits(units, endClass < 0);
    if (endClass >= 0) sum += 2.0 * classWidth(endClass).last;
    return sum * scale;
}

int CCnvDXF::_coCDxfReadText(int index, const QString* block) {
    CDXFTextMember_t rec;
    if (!brReadDxfText(index, rec, block)) return 0;
    return _coCDxfCnv2TvText(std::move(rec), block);
}

int CCnvDXF::_coCDxfReadAttrib(int index, const QString* block) {
    CDXFAttribMember_t attrib;
    if (!brReadDxfAttrib(index, attrib, block)) return 0;
    // Bit 1 marks an invisible attribute in DXF. It counts as handled, so the result is 1 and not
    // 0.
    if (attrib.m_nFlags & 1) return 1;
    return _coCDxfCnv2TvText(CDXFTextMember_t(attrib), block);
}

// Takes the record by value because the steps below rewrite its points, rotation and flags.
// Returns 0 only when the style is not found; texts that are skipped return 1.
int CCnvDXF::_coCDxfCnv2TvText(CDXFTextMember_t rec, const QString* block) {
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_strText.isEmpty() || rec.m_bInvisible) return 1;
    auto* text = static_cast<CZlAText*>(dxfNewEntity(*this, 10, rec));
    if (!text) return 1;
    _CZlFont& font = text->m_font;
    setTextDefaults(font, false);

    if (dxfOcsMirrored(rec.m_extrusion)) {
        // Seen from above, a text in a mirrored object coordinate system is a backward text
        // turned the other way about its insertion point.
        rec.m_posAlign1.x = -rec.m_posAlign1.x;
        rec.m_posAlign2.x = -rec.m_posAlign2.x;
        // Turns the angle the other way and brings it below 360: 30 becomes 330, while 0 stays 0.
        if (std::isfinite(rec.m_dRotation)) rec.m_dRotation = std::fmod(360.0 - std::fmod(rec.m_dRotation, 360.0), 360.0);
        // Flips the backward bit, so a text that was already backward reads forward again.
        rec.m_nGenFlags ^= 2;
    }
    // A left, baseline text is placed by its first point alone, so the second is made equal to it
    // and the distance used for mirroring further down becomes 0.
    if (rec.m_nHJustify == 0 && rec.m_nVJustify == 0) rec.m_posAlign2 = rec.m_posAlign1;
    // The escapes are read with the codes (an escaped "%" opens none).
    const bool foreign = brHasForeignChars(rec.m_strText);

    const QString styleName = rec.m_strStyle.isEmpty() ? QStringLiteral("STANDARD") : rec.m_strStyle;
    CDXFTabStyleMember_t style;
    if (!_coReadStyleIn(styleName, style)) {
        // The text has not been added to a group yet, so it must be deleted here.
        text->ckDel();
        _coSetReadFailure(QStringLiteral("文字スタイル「%1」が STYLE テーブルにありません（文字列「%2」）。")
                              .arg(styleName, brDecodeDxfText(rec.m_strText).left(40)));
        return 0;
    }
    int number = 0;
    // The font of STANDARD is not looked up, which leaves font 0 and lets the fallback below
    // choose one.
    if (styleName != QStringLiteral("STANDARD") && !style.m_strFont.isEmpty()) {
        _coCDxfGetFontNumber(style.m_strFont, &number);
        font.m_iFont = number;
    }
    // Bit 4 of the style flags marks vertical text in DXF.
    bool vertical = (style.m_nFlags & 4) != 0;

    const double paper = m_dPaperScale > 0 ? m_dPaperScale : 1.0;
    font.m_dHeight = rec.m_dHeight / paper;
    if (font.m_dHeight > kZeroReadText && std::isfinite(font.m_dHeight)) {
        // A height of 5 at a paper scale of 2 gives 2.5, a width of 1.5 and a pitch of 0.42. With
        // an unusable height the default 3.5 returns and the default width stays.
        font.m_dWidth = font.m_dHeight * 0.6;
        font.m_dCharPitch = font.m_dWidth * 0.28;
    } else {
        font.m_dHeight = 3.5;
    }
    if (rec.m_dWidthFactor > kZeroReadText && std::isfinite(rec.m_dWidthFactor)) {
        // A usable width factor replaces the width just set: 0.8 at height 2.5 gives 1.56.
        // _coSetReadDxfStringAttribute may replace it again from the estimated length.
        font.m_dWidth = rec.m_dWidthFactor * font.m_dHeight * 0.78;
        font.m_dCharPitch = font.m_dWidth * 0.28;
    } else {
        // The factor is also the scale of the later width estimate, so an unusable one must become
        // 1 and not stay 0.
        rec.m_dWidthFactor = 1.0;
    }
    if (!vertical && (std::fabs(rec.m_dRotation - 360.0) < 0.01 || std::fabs(rec.m_dRotation - 270.0) < 0.01))
        vertical = true;
    font.m_dSlant = dxfObliqueToSlant(std::isfinite(rec.m_dOblique) ? rec.m_dOblique : 0.0) * kDegReadText;
    // A font taken from the style is kept. On Windows a name with a leading "@" selects the face
    // whose characters are turned for vertical writing.
    if (font.m_iFont == 0 && (vertical || foreign)) {
        _coCDxfGetFontNumber(vertical ? QStringLiteral("@MS Gothic.ttf") : _coGetUCodeFontName(), &number);
        font.m_iFont = number;
    }
    tagDVT2D p1, p2;
    // Both points are converted before _coSetReadDxfStringAttribute runs, since for aligned and
    // fitted text it overwrites the second one and the distance between them would be lost.
    _coSetDxfConvertVector(&p1, &rec.m_posAlign1, 1);
    _coSetDxfConvertVector(&p2, &rec.m_posAlign2, 1);
    _coSetReadDxfStringAttribute(*text, rec, vertical ? 1 : 0);
    if (rec.m_posAlign2.x == 0.0 && rec.m_posAlign2.y == 0.0)
        text->m_vtRef = p1;
    else
        _coSetDxfConvertVector(&text->m_vtRef, &rec.m_posAlign2, 1);
    if (font.m_iFont == 0 && (rec.m_nGenFlags & 2)) {
        // A mirrored text runs the other way from its reference point, so the point is moved back
        // along the text direction by the distance between the alignment points, and left
        // placement turns into 7.
        font._ckSetMirror(1);
        const double d = std::hypot(p2.x - p1.x, p2.y - p1.y);
        text->m_vtRef.x -= font.m_vtDir.x * d;
        text->m_vtRef.y -= font.m_vtDir.y * d;
        if (rec.m_nHJustify == 0) font.m_byPlace = 7;
        else if (rec.m_nHJustify == 1) font.m_byPlace = 4;
    }
    dxfAddEntity(*this, text);
    return 1;
}

int CCnvDXF::_coSetReadDxfStringAttribute(CZlStrAttr& attr, CDXFTextMember_t& rec, int vertical) {
    _CZlFont& font = attr.m_font;
    if (vertical) {
        font.m_dLinePitch = font.m_dCharPitch;
        font.m_byPlace = 6;
    }
    int half = 0, full = 0;
    // Also counts the half-width and full-width characters; the divisors below depend on these
    // counts.
    attr.m_str = _coDxfCode2Text(rec.m_strText, &half, &full);
    if (m_prms.m_in.m_nInStrWidthSw == 1) {
        font.m_dCharPitch = font.m_dWidth * 0.28;
    } else {
        const double length = _coDxfTextWidth(attr.m_str, rec.m_dWidthFactor * font.m_dHeight);
        if (length < 0) return 0;
        // A text made only of codes has no characters to share the length: widths stay.
        const double divisor = (half + full) * 1.17 - 0.17;
        // With gaps of 0.17 of the width, n characters take n x 1.17 - 0.17 widths. Ten characters
        // give 11.53, so a length of 23.06 means a width of 2 and a pitch of 0.34.
        if (divisor > kZeroReadText) {
            font.m_dWidth = length / divisor;
            font.m_dCharPitch = font.m_dWidth * 0.17;
        }
    }
    font.m_byPlace = BYTE(textPlacement(rec.m_nHJustify, rec.m_nVJustify, vertical != 0));
    const double dir = vertical ? -std::numbers::pi / 2
                                : (std::isfinite(rec.m_dRotation) ? rec.m_dRotation : 0.0) * kDegReadText;
    if (rec.m_nHJustify == 3 || rec.m_nHJustify == 5) {
        // Aligned (3) and fitted (5) text fills the distance between its two points, and here a
        // half-width character takes 0.5 plus the gap. Four full and two half characters give
        // 5.85, so a distance of 58.5 at paper scale 1 gives a width of 10.
        const double divisor = full * 1.17 + half * 0.67 - 0.17;
        const double paper = m_dPaperScale > 0 ? m_dPaperScale : 1.0;
        if (divisor > kZeroReadText) {
            const double d = std::hypot(rec.m_posAlign2.x - rec.m_posAlign1.x, rec.m_posAlign2.y - rec.m_posAlign1.y) /
                             divisor / paper;
            // Aligned text grows in height along with its width; fitted text keeps its height.
            if (rec.m_nHJustify == 3) font.m_dHeight = d;
            font.m_dWidth = d;
            font.m_dCharPitch = d * 0.17;
        }
        // The caller takes the reference point from the second point, so this makes the text start
        // at the first.
        rec.m_posAlign2 = rec.m_posAlign1;
    }
    // The stretch of the enclosing block comes after the widths are worked out, x for widths and
    // pitch, y for heights and line pitch.
    font.m_dWidth *= m_dScaleX;
    font.m_dCharPitch *= m_dScaleX;
    font.m_dHeight *= m_dScaleY;
    font.m_dLinePitch *= m_dScaleY;
    // Vertical text runs straight down, at -90 degrees, whatever rotation the record holds.
    font.m_vtDir = {std::cos(dir), std::sin(dir)};
    return 1;
}

int CCnvDXF::_coCDxfReadMText(int index, const QString* block) {
    CDXFMtextMember_t rec;
    if (!brReadDxfMtext(index, rec, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible || rec.m_strText.isEmpty()) return 1;
    auto* text = static_cast<CZlAText*>(dxfNewEntity(*this, 10, rec));
    if (!text) return 1;
    _CZlFont& font = text->m_font;
    setTextDefaults(font, true);

    // The escapes are read with the codes (an escaped backslash or "%" opens none).
    const bool foreign = brHasForeignChars(rec.m_strText);
    // This text remains when _coSetReadDxfMTextStrAttribute stops early; otherwise the text
    // converted from the format codes replaces it.
    text->m_str = brDecodeDxfText(rec.m_strText);
    // The x-axis direction as a unit vector; none gives the x axis.
    const double len = std::hypot(rec.m_posXDir.x, rec.m_posXDir.y);
    font.m_vtDir = len > 1e-12 && std::isfinite(len) ? tagDVT2D{rec.m_posXDir.x / len, rec.m_posXDir.y / len}
                                                     : tagDVT2D{1.0, 0.0};
    const double paper = m_dPaperScale > 0 ? m_dPaperScale : 1.0;
    font.m_dHeight = rec.m_dHeight / paper;
    if (font.m_dHeight > kZeroReadText && std::isfinite(font.m_dHeight)) {
        font.m_dWidth = font.m_dHeight * 0.6;
        // A height of 5 gives a width of 3 and 0.84 for both pitches.
        font.m_dLinePitch = font.m_dCharPitch = font.m_dWidth * 0.28;
    } else {
        font.m_dHeight = 3.5;
    }
    // DXF counts attachment points row by row from the top left, the placement codes column by
    // column from the bottom left: top left 1 becomes 3 and bottom left 7 becomes 1. Entry 0 is
    // there to let the number serve as the index.
    static const int attach[10] = {1, 3, 6, 9, 2, 5, 8, 1, 4, 7};
    font.m_byPlace = BYTE(rec.m_nAttach >= 1 && rec.m_nAttach <= 9 ? attach[rec.m_nAttach] : 1);
    font.m_dSlant = std::numbers::pi / 2;
    // Must follow the placement above, because a vertical style replaces it with 6.
    _coSetReadDxfMTextStrAttribute(*text, rec);
    // Tested after the style and the inline font have had their turn, so the fallback does not
    // displace either.
    if (foreign && font.m_iFont == 0) {
        int number = 0;
        _coCDxfGetFontNumber(_coGetUCodeFontName(), &number);
        font.m_iFont = number;
    }
    _coSetDxfConvertVector(&text->m_vtRef, &rec.m_extrusion, 1);
    if (text->m_str.isEmpty()) {
        // A text that consisted of nothing but codes is empty by now; it was not added to a group,
        // so it is deleted here.
        text->ckDel();
        return 1;
    }
    dxfAddEntity(*this, text);
    return 1;
}

int CCnvDXF::_coSetReadDxfMTextStrAttribute(CZlStrAttr& attr, const CDXFMtextMember_t& rec) {
    _CZlFont& font = attr.m_font;
    const QString styleName = rec.m_strStyle.isEmpty() ? QStringLiteral("STANDARD") : rec.m_strStyle;
    CDXFTabStyleMember_t style;
    // Without the style the font keeps its defaults, and the caller goes on with the decoded text.
    if (!_coReadStyleIn(styleName, style)) return 0;
    if (style.m_nFlags & 4) {
        font.m_dLinePitch = font.m_dCharPitch;
        font.m_byPlace = 6;
    }
    int number = 0;
    if (!style.m_strFont.isEmpty()) {
        _coCDxfGetFontNumber(style.m_strFont, &number);
        font.m_iFont = number;
    }
    QString converted, fontName;
    int half = 0, full = 0;
    _coDxfMTextCode2Text(converted, rec.m_strText, &half, &full, &fontName);
    // A font named inside the text wins over the style's font, so this has to come second.
    if (!fontName.isEmpty()) {
        _coCDxfGetFontNumber(fontName, &number);
        font.m_iFont = number;
    }
    if (m_prms.m_in.m_nInStrWidthSw == 1) {
        font.m_dCharPitch = font.m_dWidth * 0.28;
    } else {
        // The estimate takes the text with its format codes, since _coDxfMTextWidth skips them
        // itself. The scale is the height alone, with no width factor.
        const double length = _coDxfMTextWidth(brDecodeDxfText(rec.m_strText), font.m_dHeight);
        if (length < 0) return 0;
        // The same rule as for TEXT: n characters and the gaps between them. A text without
        // characters gives -0.17 and keeps its widths.
        const double divisor = (half + full) * 1.17 - 0.17;
        if (divisor > kZeroReadText) {
            font.m_dWidth = length / divisor;
            font.m_dCharPitch = font.m_dWidth * 0.17;
        }
    }
    attr.m_str = converted;
    return 1;
}
