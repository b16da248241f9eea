/*
 * Translates placement codes, angles, texts and entity attributes between the drawing and SXF.
 * Texts to be written pass through codedCut, which first lets noteReplaced count the lost
 * characters, then converts and cuts. The count lives in g_replaced across calls, so resetReplaced
 * has to come before the first text of a write and replacedCount after the last.
 */
#include "db/sxf/sxf_feature.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/str_util.h"
#include "db/sxf/sxf_tables.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr double kTwoPiSxfFeature = 6.283185307179586;
constexpr int kFromSxfH[10] = {0, 1, 4, 7, 2, 5, 8, 3, 6, 9};
// Swaps the first and last rows of the grid: 1 becomes 7, 6 stays 6.
constexpr int kFromSxfV[10] = {0, 7, 8, 9, 4, 5, 6, 1, 2, 3};
} // namespace

int sxffeat::placeFromSxf(int code, bool vertical) {
    if (code < 1 || code > 9) return 1;
    return vertical ? kFromSxfV[code] : kFromSxfH[code];
}

int sxffeat::placeToSxf(int code) {
    if (code < 0 || code > 9) return 1;
    return kFromSxfH[code]; // the table is its own inverse
}

double sxffeat::degrees(double rad) {
    // Written as a negated test so that NaN also gives 0.
    if (!(std::fabs(rad) >= 1e-6)) return 0.0;
    double d = rad * 57.29577951308232;
    if (d < 0.0)
        d += 360.0;
    else if (d >= 360.0)
        d -= 360.0;
    if (std::fabs(d - 360.0) < 1e-6) d = 0.0;
    return d;
}

double sxffeat::tameAngle(double rad) {
    if (std::fabs(rad) > 1000.0 * kTwoPiSxfFeature) return std::fmod(rad, kTwoPiSxfFeature);
    return rad;
}

namespace {
// Length of the first max bytes of b (n long) that does not end inside a double-byte character.
int cutLength(const char* b, int n, int max) {
    const int len = std::min(n, max);
    // Walked from the start because a trail byte can have the value of a lead byte. For one
    // single-byte and two double-byte characters with max 4, i goes to 1, then 3, and stops there.
    int i = 0;
    while (i < len) {
        const int step = plat::isDbcsLeadByte(uint8_t(b[i])) ? 2 : 1;
        if (i + step > len) break;
        i += step;
    }
    return i;
}
} // namespace

QByteArray sxffeat::codedField(const char* field, int size, int max) {
    const int n = int(strnlen(field, size_t(size)));
    return QByteArray(field, cutLength(field, n, max));
}

namespace {
int g_replaced = 0;
} // namespace

void sxffeat::resetReplaced() { g_replaced = 0; }

int sxffeat::replacedCount() { return g_replaced; }

void sxffeat::noteReplaced(QStringView text) {
    bool ascii = true;
    for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
    if (ascii) return;
    // Each character the code page lacks (a surrogate pair counts once) becomes one "?".
    const int marks = int(plat::fromUnicode(text).count('?'));
    // Question marks of the text itself are taken off: 3 marks after conversion with 1 in the text
    // add 2.
    g_replaced += std::max(0, marks - int(text.count(u'?')));
}

QByteArray sxffeat::codedCut(const QString& text, int max) {
    noteReplaced(text);
    QByteArray coded;
    muStrU2Tv(text, coded, 1);
    coded.truncate(cutLength(coded.constData(), int(coded.size()), max));
    return coded;
}

sxffeat::Codes sxffeat::codesOf(CZlEntGrp& grp, CZlEnt& ent) {
    CZlBase* base = grp.thisDbBase();
    Codes c;
    c.layer = base->m_aSXFLayerCv.ckGetInt(int(ent.m_wLayer) - 1);
    c.colour = grp._ckGetSXFColorCode(ent.m_mcColor1);
    // Clamping makes a 0 read the first entry; the layer above is not clamped.
    c.ltype = base->m_aSXFLTypeCv.ckGetInt(std::clamp<int>(ent.m_byLType, 1, 16) - 1);
    c.width = base->m_aSXFWidthCv.ckGetInt(std::clamp<int>(ent.m_byPen1, 1, 8) - 1);
    return c;
}

int sxffeat::writeFailure() { return sxftab::libraryFailure(0); }
