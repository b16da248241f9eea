// Value texts of dimensions: the automatic value, the dimension's own scale, number
// formatting, the value text builder with its merge into edited texts, and the comparison of
// a text with the automatic value.

#include "db/text/dim.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/core/str_util.h"
#include "db/geom/mvar.h"
#include "db/geom/vec_angle.h"
#include "db/text/txt2dbl.h"
#include "outside/calc/tvan_calc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Stands for the number inside a value text: _ckDimValueToText puts the number in its place, and
// _ckIsSameAutoValueStrAt accepts a text holding it as showing the automatic value.
constexpr char16_t kValuePlaceholder = 0xE08B;
constexpr char16_t kWideOn = 0xE086;
constexpr char16_t kArcMark = 0xE08C;
constexpr char16_t kArcPrefix = 0xE08E;
// Decimals beyond these carry nothing a double holds.
constexpr int kMaxDecimals = 20;
// Relative distance from a rounding tie within which a value counts as the tie.
constexpr double kTieTolerance = 1e-12;
// The rounding noise of a value measured between coordinates: a few units in the last place
// of the largest coordinate, relative to the value (set while a dimension formats its value).
thread_local double t_tieRelative = 0.0;

// Widens the tie window of the values formatted in its scope to the noise of coordinates of
// the magnitude given, for a measured value x.
class CoordinateNoise {
public:
    // Coordinates near 1e6 and a measured value of 10 give about 1.8e-10, wider than
    // kTieTolerance. A nested scope keeps the larger window, and a zero or non-finite input leaves
    // it as it was.
    CoordinateNoise(double magnitude, double x) : m_saved(t_tieRelative) {
        if (magnitude > 0.0 && x != 0.0 && std::isfinite(magnitude) && std::isfinite(x))
            t_tieRelative = std::max(m_saved, 8.0 * std::numeric_limits<double>::epsilon() * magnitude / std::fabs(x));
    }
    ~CoordinateNoise() { t_tieRelative = m_saved; }
    CoordinateNoise(const CoordinateNoise&) = delete;
    CoordinateNoise& operator=(const CoordinateNoise&) = delete;

private:
    double m_saved;
};

// Kind 15 is not an angle here: its value is an angle times a radius, so it is formatted as a
// length.
bool isAngleKind(int kind) { return kind == 8 || kind == 9; }

// The nine layout codes of value texts.
bool isValueLayout(QChar c) {
    switch (c.unicode()) {
    case 0xE082: case 0xE083: case 0xE085: case 0xE089: case 0xE08A: case 0xE087: case 0xE08E: case 0xE08F:
    case 0xE090: return true;
    default: return false;
    }
}

CZlBase* dimBaseOf(CZlEntGrp* grp) { return grp ? grp->thisDbBase() : nullptr; }

// Value texts in full-width digits: the drawing's full-width display switch.
int fullWidthOn(CZlBase* base) { return base && base->ckGetCZlEnv()->kGetEnvAntDosCv() ? 1 : 0; }
int dmsOn(CZlBase* base) { return base && base->ckGetCZlEnv()->kGetUnitAngle() ? 1 : 0; }

// What the automatic-value test of a value text depends on, the candidates compared bit for bit.
struct SameAutoKey {
    QString text;
    int kind = 0, groupMark = 0, decimals = 0, dms = 0;
    double cand[6]{};
    // Comparing bits makes 0.0 and -0.0 differ, which costs at most a fresh search, and lets a NaN
    // equal itself. The text comes last, after the cheaper fields.
    bool operator==(const SameAutoKey& o) const {
        return kind == o.kind && groupMark == o.groupMark && decimals == o.decimals && dms == o.dms &&
               std::memcmp(cand, o.cand, sizeof cand) == 0 && text == o.text;
    }
};
struct SameAutoMemo {
    bool valid = false;
    SameAutoKey key;
    // A failed search is remembered too; start and end mean something only when this is true.
    bool found = false;
    int start = 0, end = 0;
};
int unitCode(CZlBase* base) { return base ? base->ckGetCZlEnv()->kGetUnitLenth() : 0; }

void cut(QString& s) {
    if (s.size() > CZlDim::kMaxValueText) s.truncate(CZlDim::kMaxValueText);
}

QString toFull(const QString& s) {
    QString out;
    return muStr2FullWidthTvHarlo(s, out) > 0 ? out : s;
}
QString toHalf(const QString& s) {
    QString out;
    muStr2HalfWidth(s, out);
    return out;
}

// The entries of an analysed value text as the dimension's digit grouping reads it, in order:
// with groups on the second pass alone ("1,234" is then 1234, never a decimal 1.234), else
// both. A number a pass read again behind a decimal point ("5" of "12.5 mm") is part of the
// number before it and is left out.
std::vector<int> valueTextEntries(const CKTxt2DblAnz& anz, int groupMark) {
    std::vector<int> out;
    const int second = anz.ckGetPassFirst(1);
    int coveredTo = -1;
    for (int i = groupMark != 0 ? second : 0; i < anz.ckGetCount(); ++i) {
        // The second pass starts again at the front of the text, so without this reset its entries
        // would be dropped as already covered by the first pass.
        if (i == second) coveredTo = -1;
        if (anz.ckGetStPos(i) <= coveredTo) continue;
        coveredTo = std::max(coveredTo, anz.ckGetEdPos(i));
        out.push_back(i);
    }
    return out;
}

// Counts every digit behind the first half-width point and does not stop at other characters:
// "2.50" gives 2 and "2.5 x 45" gives 3. A full-width point is not recognised and gives 0.
int digitsAfterPoint(const QString& s) {
    const int p = int(s.indexOf(u'.'));
    if (p < 0) return 0;
    int n = 0;
    for (int i = p + 1; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if ((u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19)) ++n;
    }
    return n;
}

bool hasNonZeroDigit(const QString& s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= u'1' && u <= u'9') || (u >= 0xFF11 && u <= 0xFF19)) return true;
    }
    return false;
}

QString fixed(double v, int n) { return QString::number(v, 'f', std::clamp(n, 0, kMaxDecimals)); }

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The automatic value (with the break when it is on) formatted for the scale s as a bare
// number in half-width characters: the unit display is left out for the formatting.
QString bareAutoNumber(CZlDim& d, CZlEntGrp* grp, double s, int second) {
    CZlDimExAttr attr;
    d.ckGetCZlDimExAttr(dimBaseOf(grp), &attr);
    attr.m_byFixedText = 0;
    // The unit display is switched off in the dimension itself while the number is formatted. The
    // whole flags byte is saved and put back, so a flag changed in between would be lost.
    const BYTE flags = d.m_dimAttr.m_byFlags;
    d.m_dimAttr.ckSetDimA_UnitDisp(0);
    QString num;
    d.ckDimValueToText(grp, d.ckGetDimnAutoValue(second), num, &attr, 1.0 / s);
    d.m_dimAttr.m_byFlags = flags;
    return toHalf(num);
}

// Characters of a new automatic text that replace the number of an edited value text.
bool isValueChar(char16_t u) {
    // Group separators and prefixes such as R are not included, so "R1,234.5" yields 1234.5.
    return (u >= u'0' && u <= u'9') || u == u'-' || u == u'.' || u == 0x00B0 || u == 0x2032 || u == 0x2033 ||
           (u >= 0xFF10 && u <= 0xFF19) || u == 0xFF0D || u == 0xFF0E;
}

} // namespace

// ---- automatic value ----

double CZlDim::s_ckGetDimnAutoValue(int kind, const tagDVT2D* p, int selector) {
    // Points are read at fixed indices for each kind, so the array must reach that far. Kinds 8
    // and 9 give degrees, while kind 15 keeps radians for its product: 1.5 at a distance of 10
    // gives 15. Kinds 24 to 26 are signed: from (2,3) to (7,1) the result is 5, or -2 with the
    // selector set.
    if (!p) return 0.0;
    auto dist = [&](int a, int b) { return std::hypot(p[a].x - p[b].x, p[a].y - p[b].y); };
    switch (kind) {
    case 0: case 1: case 2: case 6: case 7: return dist(3, 2);
    case 3: case 4: return dist(11, 3);
    case 5: case 18: return 2.0 * dist(3, 2);
    case 8: case 9: return _kGet2dAngleOf3P(&p[0], &p[1], &p[2]) * 57.29577951308232;
    case 10: case 11: case 12: case 19: case 23: return dist(1, 0);
    case 13: case 16: case 20: case 22: return 2.0 * dist(1, 0);
    case 14: case 21: return dist(1, 0) * _CKMVar::sm_sin45;
    case 15: return _kGet2dAngleOf3P(&p[0], &p[1], &p[2]) * dist(1, 0);
    case 24: case 25: case 26: return selector ? p[1].y - p[0].y : p[1].x - p[0].x;
    default: return 0.0;
    }
}

double CZlDim::ckGetDimnAutoValue(int selector) {
    int n = 0;
    const tagDVT2D* pts = ckGetPaFeatureVts(&n, nullptr, nullptr);
    return pts ? s_ckGetDimnAutoValue(m_dimAttr.m_byKind, pts, selector) : 0.0;
}

// Angles, a negative unit or a null group return the raw value, and a zero unit length is not
// divided by.
double CZlDim::coGetDimnAutoValue(CZlEntGrp* grp, int unit, int selector) {
    double v = ckGetDimnAutoValue(selector);
    if (!m_dimAttr.ckIsDimAngle() && unit >= 0 && grp) {
        const double f = grp->coGetD2I_Unit(unit);
        if (f != 0.0) v /= f;
    }
    return v;
}

// Break and fixed text are turned off in a local set of attributes, so the result is the bare
// measurement. A dimension scale of 0.5 gives the factor 2, so 50 becomes 100 before the group's
// scale and unit apply.
QString CZlDim::ckGetDimnAutoValueStr(CZlEntGrp* grp, int selector) {
    CZlDimExAttr attr;
    ckGetCZlDimExAttr(dimBaseOf(grp), &attr);
    attr.m_dBreakValue = 0.0;
    attr.m_byFixedText = 0;
    const double factor = m_dimAttr.ckIsDimAngle() ? 1.0 : 1.0 / ckGetDimScale();
    QString text;
    ckDimValueToText(grp, ckGetDimnAutoValue(selector), text, &attr, factor);
    return text;
}

// ---- the dimension's own scale ----

double CZlDim::ckGetDimScale() {
    // The bounded length keeps the read inside the buffer even when no terminating zero is found.
    const size_t len = strnlen(m_szScale, kScaleTextBytes - 1);
    size_t i = 0;
    while (i < len && (m_szScale[i] == ' ' || m_szScale[i] == '\t')) ++i;
    if (i == len) return 1.0;
    // A plain fraction of whole numbers ("1/1" of every new dimension) needs no calculator.
    if (double q = 0.0; s_ckPlainScaleFraction(m_szScale + i, len - i, &q)) return q;
    // Arithmetic only: the calculator evaluates one numeric expression and nothing else.
    QByteArray script(m_szScale + i, qsizetype(len - i));
    script += ';';
    double v = 0.0;
    if (!tvsMacroGetScriptValueReal(script.constData(), &v)) return 1.0;
    // Callers divide by the scale, so a zero or non-finite result falls back to 1.
    if (!std::isfinite(v) || v == 0.0) return 1.0;
    return v;
}

// Takes the factor that multiplies the shown number, while the stored text holds its reciprocal:
// factor 2 stores one half. With direct set only the scale text is written; otherwise
// ckChxDimScale also renews the number in the value text.
int CZlDim::ckSetDimScale(CZlEntGrp* grp, double factor, int direct) {
    if (factor == 0.0 || !std::isfinite(factor)) return 0;
    const double r = 1.0 / factor;
    if (!std::isfinite(r) || r == 0.0) return 0;
    QByteArray text = tfDouble2Fraction(r);
    if (text.isEmpty())
        text = factor <= 1.0 ? QByteArray::number(r, 'g', 6) + "/1" : "1/" + QByteArray::number(factor, 'g', 6);
    // One byte is kept for the terminating zero; a longer text is refused before anything changes.
    if (text.size() > kScaleTextBytes - 1) return 0;
    if (!direct) return ckChxDimScale(grp, text.constData());
    std::memset(m_szScale, 0, sizeof m_szScale);
    std::memcpy(m_szScale, text.constData(), size_t(text.size()));
    coInvalidate();
    return 1;
}

int CZlDim::coBlockSepChxScale(CZlEntGrp* grp, double factor) {
    if (m_dimAttr.ckIsDimAngle()) return 0;
    const double scale = ckGetDimScale() * factor;
    // ckSetDimScale inverts its argument again, so the product becomes the new scale: 0.5 times 4
    // gives 2. A zero factor makes the argument infinite and is refused there. The value text is
    // not rewritten.
    return ckSetDimScale(grp, 1.0 / scale, 1);
}

// ---- number formatting ----

QString CZlDim::_kNumberToText(int unit, double value, int digits, int form) {
    if (form == 3) return _kDegreeToDMSText(value);
    digits = std::max(digits, 0);
    // A value within a relative 1e-12 of a half unit of the last digit is taken for the half
    // and rounded away from zero: measured values carry rounding noise of the coordinates.
    // The window never exceeds the one kiRound gives ties (0.5e-4 of the last digit's unit),
    // so that values finer than it show as they are.
    double v = value;
    const double tol = std::max(kTieTolerance, t_tieRelative);
    // At two digits 2.675 is held slightly below the tie and would print as 2.67; a nudge of about
    // 2.7e-12 lifts it over, giving 2.68. Negative values are pushed the other way, so both signs
    // round alike.
    const double nudge = std::min(std::fabs(value) * tol, 0.5e-4 * std::pow(10.0, -digits));
    if (std::isfinite(nudge)) v += value >= 0.0 ? nudge : -nudge;
    QString s = QString::number(v, 'f', digits);
    // A value that prints as zero carries no sign.
    if (s.startsWith(u'-') && !hasNonZeroDigit(s)) s.remove(0, 1);
    if (form == 1) {
        static const char* const kSuffix[8] = {" mm", " cm", " m", " km", " in.", " fe.", " ya.", " mi."};
        if (unit >= 0 && unit < 8) s += QLatin1String(kSuffix[unit]);
    }
    return s;
}

// Works on a text that ends in its decimals: "2.50" becomes "2.5", and "3.00" shrinks to "3." and
// then loses the point as well. Whole numbers such as "100" have no point and stay.
void CZlDim::_kOmitZero(QString& text) {
    const int p = int(text.indexOf(u'.'));
    if (p < 0) return;
    int e = int(text.size());
    while (e > p + 1 && text[e - 1] == u'0') --e;
    if (e == p + 1) e = p;
    text.truncate(e);
}

// Every character before the point counts as a digit, a minus sign too, so the sign must be added
// after grouping. "1234567.8" counts 7, leaves a first group of 1 and becomes "1,234,567.8"; fewer
// than four stay ungrouped.
void CZlDim::_kInsertComma(QString& text, int mode) {
    if (mode == 0 || text.startsWith(u'.')) return;
    int count = 0;
    while (count < text.size()) {
        const QChar c = text[count];
        if (c == u'.') break;
        if (c.unicode() >= 0xE082 && c.unicode() <= 0xE090 && c.unicode() != 0xE08D) break;
        ++count;
    }
    if (count < 4) return;
    const QChar sep = mode == 1 ? QChar(u',') : QChar(u' ');
    int first = count % 3;
    if (first == 0) first = 3;
    QString out = text.left(first);
    for (int i = first; i < count; i += 3) {
        out += sep;
        out += text.mid(i, 3);
    }
    out += text.mid(count);
    text = out;
}

QString CZlDim::_kDegreeToDMSText(double x) {
    const double a = std::fmod(std::fabs(x), 7200.0);
    int d = int(a);
    const double r1 = (a - d) * 60.0;
    int m = int(std::fmod(r1, 60.0));
    const double r2 = (r1 - std::floor(r1)) * 60.0;
    int s = int(std::fmod(r2, 60.0));
    // Rounding the seconds can carry upward: 29.99999 splits into 29 degrees, 59 minutes and 59.96
    // seconds, which rounds to 60 and ends as 30 degrees, 0 minutes, 0 seconds.
    if (r2 - std::floor(r2) >= 0.5) {
        if (++s == 60) {
            s = 0;
            if (++m == 60) {
                m = 0;
                if (++d == 7200) d = 0;
            }
        }
    }
    return QString::asprintf("%d", x < 0.0 ? -d : d) + QChar(0x00B0) + QString::number(m) + QChar(0x2032) +
           QString::number(s) + QChar(0x2033);
}

// Minutes are dropped only when the seconds are zero as well: 30°0′0″ becomes 30° and 30°15′0″
// becomes 30°15′, but 30°0′5″ stays whole. A text lacking one of the three marks is left alone.
void CZlDim::_kOmitZeroDMS(QString& text) {
    const int a = int(text.indexOf(QChar(0x00B0)));
    const int b = a < 0 ? -1 : int(text.indexOf(QChar(0x2032), a + 1));
    const int c = b < 0 ? -1 : int(text.indexOf(QChar(0x2033), b + 1));
    if (a < 0 || b < 0 || c < 0) return;
    bool ok1 = false, ok2 = false;
    const int mins = text.mid(a + 1, b - a - 1).toInt(&ok1);
    const int secs = text.mid(b + 1, c - b - 1).toInt(&ok2);
    if (!ok1 || !ok2 || secs != 0) return;
    QString out = text.left(a + 1);
    if (mins != 0) out += QString::number(mins) + QChar(0x2032);
    out += text.mid(c + 1);
    text = out;
}

void CZlBase::coGetAngleStr(double degrees, QString& out) {
    const int digits = m_def.m_dim.m_byV1;
    const bool omit = (m_def.m_wFlag & CZlDef::F_ZERODISPOFF) != 0;
    if (m_env.kGetUnitAngle()) {
        out = CZlDim::_kNumberToText(0, degrees, digits, 3);
        if (omit) CZlDim::_kOmitZeroDMS(out);
        return;
    }
    out = CZlDim::_kNumberToText(0, degrees, digits, 2);
    if (omit) CZlDim::_kOmitZero(out);
    // The mark is added last because _kOmitZero strips zeros only from the very end of the text.
    out += QChar(0x00B0);
}

// ---- value texts ----

int CZlDim::_ckDimValueToText(CZlBase* base, double value, const QString& tmpl, QString& out,
                              const CZlDimExAttr* attr) {
    // The output is cleared before the template is read, so the two must be different strings.
    out.clear();
    const bool full = fullWidthOn(base) != 0;
    const int kind = attr->m_byKind;
    bool first = true;
    for (QChar c : tmpl) {
        QString piece;
        if (c.unicode() != kValuePlaceholder) {
            piece = c;
        } else {
            // Only the first placeholder can show the sign; the value is positive from then on,
            // which also keeps a minus out of the digit grouping.
            const bool negative = first && value < 0.0;
            if (negative) value = -value;
            first = false;
            QString num;
            if (!isAngleKind(kind)) {
                num = _kNumberToText(unitCode(base), value, attr->m_byDecimals, 0);
                if (attr->m_byZeroOmit) _kOmitZero(num);
                _kInsertComma(num, attr->m_byGroupMark);
            } else if (dmsOn(base)) {
                num = _kNumberToText(0, value, attr->m_byDecimals, 3);
            } else {
                num = _kNumberToText(0, value, attr->m_byDecimals, 2);
                if (attr->m_byZeroOmit) _kOmitZero(num);
                _kInsertComma(num, attr->m_byGroupMark);
                num += QChar(0x00B0);
            }
            // A value that prints as zero carries no sign.
            if (negative && hasNonZeroDigit(num)) piece = full ? QString(QChar(0xFF0D)) : QStringLiteral("-");
            piece += full ? toFull(num) : num;
        }
        // Stops before a piece that would not fit, so a number is left out whole and not cut in
        // the middle.
        if (out.size() + piece.size() > kMaxValueText) break;
        out += piece;
    }
    return 1;
}

// The text is input and output: with fixed text on it is the template, otherwise it is
// overwritten. Lengths are multiplied by the factor, divided by the group's scale, given the break
// and then divided by unit 1; angles take only the factor. The result is the length of the text.
int CZlDim::ckDimValueToText(CZlEntGrp* grp, double x, QString& text, const CZlDimExAttr* attr, double factor) {
    CZlBase* base = dimBaseOf(grp);
    const int kind = attr->m_byKind;
    // A length measured between points far from the origin carries their rounding noise.
    double magnitude = 0.0;
    if (!isAngleKind(kind)) {
        int n = 0;
        if (const tagDVT2D* p = ckGetPaFeatureVts(&n, nullptr, nullptr))
            for (int i = 0; i < n; ++i)
                if (std::isfinite(p[i].x) && std::isfinite(p[i].y))
                    magnitude = std::max({magnitude, std::fabs(p[i].x), std::fabs(p[i].y)});
    }
    // This has to be a named local, because the wider window must last through the number
    // formatting below.
    const CoordinateNoise noise(magnitude, x);
    double v = x * factor;
    if (!isAngleKind(kind) && grp) {
        const double s = grp->coGetScaleR();
        if (s != 0.0) v /= s;
    }
    // Kind 5 shows twice a distance, so its break counts twice: 40 with a break of 15 at factor 1
    // gives 70. The break is added after the division by the group's scale and is therefore not
    // divided by it.
    if (kind <= 7 && attr->m_byBreakOn && !(kind == 7 && std::fabs(x) < 1e-6))
        v += factor * attr->m_dBreakValue * (kind == 5 ? 2.0 : 1.0);
    double l = v;
    if (grp) {
        const double u = grp->coGetD2I_Unit(1);
        if (u != 0.0) l = v / u;
    }
    if (attr->m_byFixedText) {
        QString out;
        _ckDimValueToText(base, isAngleKind(kind) ? v : l, text, out, attr);
        cut(out);
        text = out;
        return int(text.size());
    }
    QString num;
    if (isAngleKind(kind)) {
        if (dmsOn(base)) {
            num = _kNumberToText(0, v, attr->m_byDecimals, 3);
            if (attr->m_byZeroOmit) _kOmitZeroDMS(num);
        } else {
            num = _kNumberToText(0, v, attr->m_byDecimals, 2);
            if (attr->m_byZeroOmit) _kOmitZero(num);
            num += QChar(0x00B0);
        }
    } else if (kind == 26) {
        num = fullWidthOn(base) ? m_strAttr.m_str : toHalf(m_strAttr.m_str);
    } else {
        // The length is formatted without its sign so that grouping counts digits alone; the minus
        // is put back before any prefix.
        num = _kNumberToText(unitCode(base), std::fabs(l), attr->m_byDecimals, 0);
        if (attr->m_byZeroOmit) _kOmitZero(num);
        _kInsertComma(num, attr->m_byGroupMark);
        // A value that prints as zero carries no sign.
        if (l < 0.0 && hasNonZeroDigit(num)) num.prepend(u'-');
        if (m_dimAttr.kmDimA_IsUnitDisp()) {
            switch (kind) {
            case 10: case 11: case 12: case 19: case 23: num.prepend(u'R'); break;
            case 13: case 16: case 20: case 22: num.prepend(QChar(0x03C6)); break;
            case 14: num.prepend(u'C'); break;
            case 15: num.prepend(QChar(kArcPrefix)); break;
            default: break;
            }
        }
    }
    text = num;
    cut(text);
    if (kind == 15 && m_dimAttr.kmDimA_IsUnitDisp() && base && base->ckGetCZlEnv()->kGetEnvDimMode_alen() == 0 &&
        text.size() < kMaxValueText)
        text += QChar(kArcMark);
    // Converting last lets the steps above work on half-width digits, and the second cut keeps the
    // limit whatever length the conversion returns.
    if (fullWidthOn(base)) {
        text = toFull(text);
        cut(text);
    }
    return int(text.size());
}

// Other kinds return 0 with a length of 0, so a caller must look at the length and not at the
// position alone. Kind 21 without a mark returns -1.
int CZlDim::ckFindX45(const QString& text, int* len) {
    if (m_dimAttr.m_byKind != 21) {
        if (len) *len = 0;
        return 0;
    }
    // The order matters: a mark with a leading space or code stands before the shorter mark it
    // contains. The other way round, the short one would match first and leave the leading
    // characters in the text.
    static const char16_t* const kMarks[] = {
        u" x 45\u00B0",
        u"\u3000\uFF58\u3000\uFF14\uFF15\u00B0",
        u"\u3000\uE086\uFF58\uE087\u3000\uE086\uFF14\uFF15\u00B0",
        u"\uE087 \uE086x 45\u00B0",
        u" \uE086x 45\u00B0",
        u"\uE086x 45\u00B0",
        u" \uE086x\uE087 \uE086" u"45\u00B0",
    };
    for (const char16_t* m : kMarks) {
        const QString mark = QString::fromUtf16(m);
        const int at = int(text.indexOf(mark));
        if (at >= 0) {
            if (len) *len = int(mark.size());
            return at;
        }
    }
    if (len) *len = 0;
    return -1;
}

int CZlDim::ckIsSameAutoValueStr(CZlEntGrp* grp, const QString& text, int* start, int* end, int* mark, int second) {
    return _ckIsSameAutoValueStrAt(grp, text, start, end, mark, second, 0.0);
}

// Looks in the text for a number that equals the automatic value. start and end are inclusive and
// are written only on success; mark is 1 when a placeholder stands for the number. A positive
// unitBase takes the place of the group's unit, and without a group the answer is 0.
int CZlDim::_ckIsSameAutoValueStrAt(CZlEntGrp* grp, const QString& text, int* start, int* end, int* mark, int second,
                                    double unitBase) {
    if (!grp) return 0;
    const int kind = m_dimAttr.m_byKind;
    const bool angle = isAngleKind(kind);
    const double a = ckGetDimnAutoValue(second);
    const double b = m_dimAttr.kmDimA_bflag() ? ckGetDimBreak() : 0.0;
    double cand[6];
    if (angle) {
        const double c[6] = {a, a + b, a, a + b, a, a + b};
        std::copy(c, c + 6, cand);
    } else {
        const double u = unitBase > 0.0 ? unitBase * grp->coGetScaleR() : grp->coGetD2I_Unit(0);
        const double s = ckGetDimScale();
        const double su = s * (u != 0.0 ? u : 1.0);
        // The first candidate is the expected value; the rest accept a text with the break,
        // without the unit or without the scale. With a = 500, u = 10, s = 0.5 and no break they
        // are 100, 1000 and 500, each twice.
        const double c[6] = {a / su, (a + b) / su, a / s, (a + b) / s, a, a + b};
        std::copy(c, c + 6, cand);
    }
    const int at = int(text.indexOf(QChar(kValuePlaceholder)));
    if (at >= 0) {
        if (start) *start = at;
        if (end) *end = at;
        if (mark) *mark = 1;
        return 1;
    }
    // The answer depends on these alone; a dimension is asked several times in a row while it
    // is read and measured, so the last answer is kept.
    SameAutoKey key{text, kind, m_dimAttr.m_byGroupMark, m_dimAttr.m_byDecimals,
                    angle ? dmsOn(dimBaseOf(grp)) : 0, {}};
    std::copy(cand, cand + 6, key.cand);
    // One entry per thread serves all dimensions, so whatever the answer comes to depend on must
    // also go into the key. Placeholder texts have returned before this point and are not stored.
    thread_local SameAutoMemo memo;
    if (memo.valid && memo.key == key) {
        if (memo.found) {
            if (start) *start = memo.start;
            if (end) *end = memo.end;
            if (mark) *mark = 0;
        }
        return memo.found ? 1 : 0;
    }
    int foundStart = 0, foundEnd = 0;
    bool any = false;
    // The number of the text from st to ed, read as val: whether it is the automatic value;
    // true ends the search (the first candidate matched).
    const auto consider = [&](int st, int ed, double val, bool dms) {
        // A kWideOn or kArcMark right behind the number joins the span, so replacing the number
        // removes it too.
        if (ed + 1 < text.size() && (text[ed + 1].unicode() == kWideOn || text[ed + 1].unicode() == kArcMark)) ++ed;
        if (kind == 21) {
            int len = 0;
            const int x = ckFindX45(text, &len);
            // The 45 degree mark joins the span when it starts within two characters of the
            // number's end, since ckCalDimnValueStr appends a new mark to the new number.
            if (x > ed && x <= ed + 2) ed = x + len - 1;
        }
        // A minus belongs to the number only when the measured value is negative; otherwise it is
        // a dash. In "A-12" with 12 measured the span is just "12".
        if (a < 0.0 && st > 0 && (text[st - 1] == u'-' || text[st - 1].unicode() == 0xFF0D)) {
            --st;
            val = -val;
        }
        int n = digitsAfterPoint(text.mid(st, ed - st + 1));
        // Taking the larger count lets a text without its trailing zeros match: "12.5" for 12.496
        // at two decimals compares "12.50" with "12.50".
        n = std::min(std::max(n, int(m_dimAttr.m_byDecimals)), kMaxDecimals);
        // Whole seconds step by about 0.00028 degrees, so with more decimals a text in seconds
        // could fail to match its own value.
        if (angle && (dmsOn(dimBaseOf(grp)) || dms)) n = std::min(n, 3);
        const QString num = fixed(val, n);
        const QString first = fixed(kiRound(cand[0], n), n);
        bool match = num == first;
        // A candidate equal to one tried before (bit for bit) formats the same: not again.
        for (int c = 1; c < 6 && !match; ++c)
            if (std::find_if(cand + 1, cand + c, [&](double v) { return sameBits(v, cand[c]); }) == cand + c)
                match = num == fixed(cand[c], n);
        if (!match) return false;
        // A zero in the text does not stand for a small positive value: 0.001 at two decimals
        // would otherwise match a "0".
        if (val <= 1e-12 && cand[0] >= 1e-12) return false;
        const bool isFirst = num == first;
        // A match with another candidate is kept only until a number matching the first candidate
        // turns up; among lesser matches the earliest stays.
        if (!any || isFirst) {
            foundStart = st;
            foundEnd = ed;
        }
        any = true;
        return isFirst;
    };
    if (_kAnzIsPlainNumber(text)) {
        // The analysis finds this one number over the whole text in each of its passes, and
        // the second finding answers as the first.
        consider(0, int(text.size()) - 1, _kAnzTextToDouble(text), false);
    } else {
        const CKTxt2DblAnz anz(text, (angle ? CKTxt2DblAnz::F_ANGLE : 0) |
                                         (m_dimAttr.m_byGroupMark == 2 ? CKTxt2DblAnz::F_SPACEGROUP : 0));
        auto hasAngleSign = [](const QString& t) {
            return t.contains(QChar(0x00B0)) || t.contains(QChar(0x2032)) || t.contains(QChar(0x2033));
        };
        const std::vector<int> entries = valueTextEntries(anz, m_dimAttr.m_byGroupMark);
        const int secondFrom = anz.ckGetPassFirst(1);
        for (size_t p = 0; p < entries.size(); ++p) {
            const int i = entries[p];
            if (anz.ckGetKousa(i)) continue;
            int k = i;
            if (angle && !hasAngleSign(anz.ckGetTxtData(i))) {
                // A number with an angle sign is preferred to an equal one without: in "30 30°"
                // the second is taken. The look-ahead stays within one pass of the analysis, and p
                // moves on so that entry is not tried again.
                for (size_t q = p + 1; q < entries.size() && (entries[q] < secondFrom) == (i < secondFrom); ++q) {
                    const int j = entries[q];
                    if (std::fabs(anz.ckGetDblData(j) - anz.ckGetDblData(i)) < 1e-6 &&
                        hasAngleSign(anz.ckGetTxtData(j))) {
                        k = j;
                        p = q;
                        break;
                    }
                }
            }
            if (consider(anz.ckGetStPos(k), anz.ckGetEdPos(k), anz.ckGetDblData(k), anz.ckGetDMS(k) != 0)) break;
        }
    }
    if (any) {
        if (start) *start = foundStart;
        if (end) *end = foundEnd;
        if (mark) *mark = 0;
    }
    memo = SameAutoMemo{true, std::move(key), any, foundStart, foundEnd};
    return any ? 1 : 0;
}

// Returns an empty string when no number in the text shows the value, so callers must test the
// result before storing it. The value comes without the dimension's own scale, which is divided
// out here; a text with a placeholder is returned as it is.
QString CZlDim::ckChxSameAutoValueStr(CZlEntGrp* grp, const QString& text, double value, int second) {
    if (text.contains(QChar(kValuePlaceholder))) return text;
    CZlBase* base = dimBaseOf(grp);
    const int kind = m_dimAttr.m_byKind;
    const bool angle = isAngleKind(kind);
    const double s = angle ? 1.0 : ckGetDimScale();
    const QString num = bareAutoNumber(*this, grp, s, second);
    QString result;
    if (ckIsValidValPost(second)) {
        // A valid span gives the counts of characters before and after the number, so the number
        // is replaced without comparing its value.
        const int top = ckGetValPostTop(second), last = ckGetValPostLast(second);
        result = text.left(top) + num + text.right(last);
    } else {
        // The positions found below index this half-width text, so the result is also built from
        // it and not from the original.
        const QString half = toHalf(text);
        const CKTxt2DblAnz anz(half, (angle ? CKTxt2DblAnz::F_ANGLE : 0) |
                                         (m_dimAttr.m_byGroupMark == 2 ? CKTxt2DblAnz::F_SPACEGROUP : 0));
        bool found = false;
        for (const int i : valueTextEntries(anz, m_dimAttr.m_byGroupMark)) {
            if (found) break;
            QString token = anz.ckGetTxtData(i);
            token.removeIf([](QChar c) { return c.unicode() >= 0xE082 && c.unicode() <= 0xE090; });
            int n = std::min(std::max(digitsAfterPoint(token), int(m_dimAttr.m_byDecimals)), kMaxDecimals);
            // Both sides at the same decimals: a text with its trailing zeros left out still
            // shows the value.
            if (fixed(_kAnzTextToDouble(token), n) != fixed(value / s, n)) continue;
            int ed = anz.ckGetEdPos(i);
            if (angle) {
                // The new number brings its own degree mark, so the old one is taken into the
                // replaced part.
                const int deg = int(half.indexOf(QChar(0x00B0), ed + 1));
                if (deg >= 0) ed = deg;
            }
            result = half.left(anz.ckGetStPos(i)) + num + half.mid(ed + 1);
            found = true;
        }
        if (!found) return {};
    }
    if (fullWidthOn(base)) {
        QString out;
        muStr2FullWidthWithFC(result, out);
        result = out;
    }
    cut(result);
    return result;
}

// Builds the display text of a dimension. Automatic texts are formatted afresh; in an edited text
// the number is located, by its stored span or by ckIsSameAutoValueStr, and replaced between head
// and tail. That merged text goes to the output alone: the stored text keeps its old number,
// though its width form and span may be updated. The selector counts only for type 71.
int CZlDim::ckCalDimnValueStr(CZlEntGrp* grp, QString* out, int selector) {
    QString local;
    QString& res = out ? *out : local;
    if (ckType() != 71) selector = 0;
    CZlBase* base = dimBaseOf(grp);
    const bool full = fullWidthOn(base) != 0;
    QString* stored = ckValueText(selector);
    if (!stored) stored = ckValueText(0);
    const int kind = m_dimAttr.m_byKind;
    if (kind == 24) {
        if (stored->isEmpty()) return 0;
        res = full ? toFull(*stored) : *stored;
        cut(res);
        return int(res.size());
    }
    int nPts = 0;
    const tagDVT2D* pts = ckGetPaFeatureVts(&nPts, nullptr, nullptr);
    const double a = pts ? s_ckGetDimnAutoValue(kind, pts, selector) : 0.0;
    CZlDimExAttr attr;
    ckGetCZlDimExAttr(base, &attr);
    const double factor = isAngleKind(kind) ? 1.0 : 1.0 / ckGetDimScale();
    // The stored text goes in as the template that ckDimValueToText reads when fixed text is on.
    res = *stored;
    const int n = ckDimValueToText(grp, a, res, &attr, factor);
    if (m_dimAttr.kmDimA_textFlag()) return n;
    if (stored->isEmpty()) {
        *stored = res;
        return n;
    }

    // Merge the new number into the edited text.
    QString work;
    if (!full) {
        work = toHalf(*stored);
        if (ckIsValidValPost(selector)) {
            const int top = ckGetValPostTop(selector), last = ckGetValPostLast(selector);
            // When the half-width form of the head or tail has another length, the stored counts
            // no longer fit. The span is then cleared and the search below finds the number again.
            if (toHalf(stored->left(top)).size() != top || toHalf(stored->right(last)).size() != last) {
                ckClearValPost(selector);
                *stored = work;
            }
        }
    } else {
        work = *stored;
    }
    int f = 0, g = 0;
    bool refresh = false;
    if (kind == 26) {
        work.clear();
        // The end index is inclusive, so f = 0 with g = -1 is an empty span: for kind 26 the
        // number makes up the whole text.
        g = -1;
    } else if (ckIsValidValPost(selector)) {
        f = ckGetValPostTop(selector);
        // In "2-R50 H7" with three characters before the number and three after it, the size of 8
        // gives f = 3 and g = 4, which is the "50".
        g = int(work.size()) - ckGetValPostLast(selector) - 1;
    } else {
        int mark = 0;
        if (!ckIsSameAutoValueStr(grp, work, &f, &g, &mark, selector)) {
            // Without the group the test cannot tell: the stored text stays.
            if (grp) *stored = res;
            return n;
        }
        refresh = true;
    }
    // Kept because f and g index exactly this string; the span may be stored later only if it
    // still equals the stored text.
    const QString searched = work;
    const int searchedF = f, searchedG = g;
    QString number = _ckMergeNumber(grp, a, res, attr, factor, full);
    if (kind == 21) number += QStringLiteral(" x 45\u00B0");
    QString head = work.left(f) + number;
    QString tail = g + 1 <= work.size() ? work.mid(g + 1) : QString();
    if (tail.startsWith(QChar(kWideOn)) && std::none_of(head.begin(), head.end(), isValueLayout)) tail.remove(0, 1);
    // Further placeholders behind the replaced number receive the same number.
    tail.replace(QChar(kValuePlaceholder), number);
    QString result = head + tail;
    if (isAngleKind(kind)) {
        // One degree mark: drop a second one that directly follows the number's.
        int d1 = int(result.indexOf(QChar(0x00B0)));
        if (d1 < 0) d1 = int(result.indexOf(QStringLiteral(" \uFF9F")));
        if (d1 >= 0) {
            int d2 = int(result.indexOf(QChar(0x00B0), d1 + 1));
            if (d2 < 0) d2 = int(result.indexOf(QChar(0xFF9F), d1 + 1));
            if (d2 < 0) d2 = int(result.indexOf(QStringLiteral(" \uFF9F"), d1 + 1));
            if (d2 > 0) {
                const QChar before = result[d2 - 1];
                // When "45°" meets a tail starting with "°", d1 is 2 and d2 is 3, and the second
                // mark goes. A single layout code between them still counts as direct, while a
                // degree mark of a later number stays.
                const bool direct = d2 == d1 + 1 || before.unicode() == 0x2032 || before.unicode() == 0x2033 ||
                                    (d2 == d1 + 2 && isValueLayout(before)) ||
                                    (d2 >= 2 && isValueLayout(before) &&
                                     (result[d2 - 2].unicode() == 0x2032 || result[d2 - 2].unicode() == 0x2033));
                if (direct) result.remove(d2, 1);
            }
        }
    }
    if (full) result = toFull(result);
    cut(result);
    res = result;
    if (refresh) {
        // The stored text as searched above: its number stands where the search found it.
        const QString* t = ckValueText(selector);
        // A stored text still in full width differs from the half-width one searched, and its
        // positions may differ too, so the span is then worked out anew.
        if (t && !m_dimAttr.kmDimA_textFlag() && *t == searched) {
            ckClearValPost(selector);
            ckSetValPost(searchedF, int(t->size()) - searchedG - 1, selector);
        } else {
            ckReSetValPost(grp, selector);
        }
    }
    return int(res.size());
}

QString CZlDim::_ckMergeNumber(CZlEntGrp* grp, double a, const QString& formatted, const CZlDimExAttr& attr,
                              double factor, bool full) {
    // An edited text already holds its prefix: putting "R60" in place of the number in "2-R50"
    // would give "2-RR60". The number is therefore formatted again without the unit display, whose
    // flag is restored afterwards.
    if (!full && !m_dimAttr.kmDimA_IsUnitDisp()) return formatted;
    QString number = formatted;
    const BYTE flags = m_dimAttr.m_byFlags;
    m_dimAttr.ckSetDimA_UnitDisp(0);
    CZlDimExAttr plain = attr;
    plain.m_byFixedText = 0;
    ckDimValueToText(grp, a, number, &plain, factor);
    number = toHalf(number);
    m_dimAttr.m_byFlags = flags;
    return number;
}

// Unit display and break are set first because the formatting and the comparison below read them.
// Without a typed text the dimension becomes automatic; a typed text that does not show the value
// sets the text flag, and a flag already set stays.
void CZlDim::ckOpInDimValueStr(CZlEntGrp* grp, const CZlDimExAttr* attr, const QString* typed) {
    CZlBase* base = dimBaseOf(grp);
    m_dimAttr.ckSetDimA_UnitDisp(base && base->ckGetCZlEnv()->kIsEnvDimUnitDisp());
    if (attr->m_dBreakValue >= 1e-6) ckSetDimBreak(attr->m_dBreakValue, 1);
    CZlDimExAttr plain = *attr;
    plain.m_byFixedText = 0;
    const double factor = isAngleKind(m_dimAttr.m_byKind) ? 1.0 : 1.0 / ckGetDimScale();
    QString autoText;
    ckDimValueToText(grp, ckGetDimnAutoValue(0), autoText, &plain, factor);
    if (!typed) {
        m_strAttr.m_str = autoText;
        m_dimAttr.ckSetDimA_textFlag(0);
    } else {
        QString t = *typed;
        cut(t);
        m_strAttr.m_str = t;
        const QString probe = fullWidthOn(base) ? toHalf(t) : t;
        int s = 0, e = 0, mk = 0;
        const bool same = ckIsSameAutoValueStr(grp, probe, &s, &e, &mk, 0) != 0;
        m_dimAttr.ckSetDimA_textFlag(m_dimAttr.kmDimA_textFlag() || !same);
    }
    // Where the number stands, so that it follows the geometry from now on.
    ckReSetValPost(grp, 0);
    coInvalidate();
}

void CZlDim::ckGetCZlDimExMap(_CZlDimExMap* map, int mode) {
    if (!map) return;
    map->ckInit_CZlDim(m_dimAttr.m_byKind, mode);
    if (!ckIsAbleChxDimScale()) map->m_by[11] |= _CZlDimExMap::NA;
}

int CZlDim::ckIsAbleChxDimScale() {
    // A fixed text does not follow the measured value, so a new scale would not show in it.
    return m_dimAttr.ckIsDimScaleableKind() && !m_dimAttr.kmDimA_textFlag() ? 1 : 0;
}

// ---- dimension edits ----

int CZlDim::ckIsAbleChxDimBreak() {
    if (!m_dimAttr.ckIsDimBreakableKind()) return 0;
    // A fixed text can still show the break through a placeholder, which receives the number.
    if (m_dimAttr.kmDimA_textFlag() && !m_strAttr.m_str.contains(QChar(kValuePlaceholder))) return 0;
    return 1;
}

int CZlDim::ckIsAbleTermReverse() const {
    switch (m_dimAttr.m_byKind) {
    case 3: case 4: case 7: case 14: case 21: return 0;
    default: return 1;
    }
}

int CZlDim::ckIsSameAutoValueStrU(CZlEntGrp* grp, const QString& text, double unitBase) {
    // The negated comparison also refuses a NaN.
    if (!(unitBase > 0.0) || !std::isfinite(unitBase)) return 0;
    return _ckIsSameAutoValueStrAt(grp, text, nullptr, nullptr, nullptr, 0, unitBase);
}

int CZlDim::ckChxDimValueStr(const QString& text, CZlEntGrp* grp, int second) {
    const int which = ckType() == 71 && second ? 1 : 0;
    QString* t = ckValueText(which);
    if (!t) return 0;
    QString v = text;
    cut(v);
    *t = v;
    // A typed text that does not show the automatic value fixes the value; a fixed value stays.
    if (!m_dimAttr.kmDimA_textFlag()) {
        int st = 0, ed = 0, mk = 0;
        const QString probe = fullWidthOn(dimBaseOf(grp)) ? toHalf(v) : v;
        if (!ckIsSameAutoValueStr(grp, probe, &st, &ed, &mk, which)) m_dimAttr.ckSetDimA_textFlag(1);
    }
    ckReSetValPost(grp, 0);
    if (which) ckReSetValPost(grp, 1);
    coInvalidate();
    return 1;
}

// To be called while the text still shows the old value; after the change ckPostRegenValue writes
// the new number into the recorded span. Texts with a placeholder are not recorded, as they
// receive the number when displayed.
CZlDim::DimRegen CZlDim::ckPreRegenValue(CZlEntGrp* grp) {
    DimRegen r;
    const int kind = m_dimAttr.m_byKind;
    r.on = !m_dimAttr.kmDimA_textFlag() && kind != 24 && kind != 26;
    if (!r.on) return r;
    for (int which = 0; which < (kind == 25 ? 2 : 1); ++which) {
        const QString* t = ckValueText(which);
        int mark = 0;
        r.found[which] = t && ckIsSameAutoValueStr(grp, *t, &r.start[which], &r.end[which], &mark, which) && !mark;
    }
    return r;
}

void CZlDim::ckPostRegenValue(CZlEntGrp* grp, const DimRegen& r) {
    if (!r.on) return;
    for (int which = 0; which < 2; ++which) {
        QString* t = ckValueText(which);
        if (!r.found[which] || !t || t->contains(QChar(kValuePlaceholder))) continue;
        const int st = r.start[which], ed = r.end[which];
        // The text may have changed since the span was recorded, so its bounds are checked again
        // before the replacement.
        if (st < 0 || ed < st || ed >= t->size()) continue;
        QString number;
        if (which == 0) {
            // The shown automatic value, with the break when it is on.
            const double s = isAngleKind(m_dimAttr.m_byKind) ? 1.0 : ckGetDimScale();
            CZlDimExAttr attr;
            ckGetCZlDimExAttr(dimBaseOf(grp), &attr);
            attr.m_byFixedText = 0;
            QString fresh;
            ckDimValueToText(grp, ckGetDimnAutoValue(0), fresh, &attr, 1.0 / s);
            for (QChar c : fresh)
                if (isValueChar(c.unicode())) number += c;
        } else {
            number = ckGetDimnAutoValueStr(grp, 1);
        }
        QString out = t->left(st) + number + t->mid(ed + 1);
        cut(out);
        *t = out;
        ckClearValPost(which);
    }
    coInvalidate();
}

// scaleText must not point into m_szScale, which is cleared before the copy. The old number is
// located first, because under the new scale the text may no longer match the value.
int CZlDim::ckChxDimScale(CZlEntGrp* grp, const char* scaleText) {
    if (!scaleText) return 0;
    const DimRegen regen = ckPreRegenValue(grp);
    QString& text = m_strAttr.m_str;
    int st = 0, ed = -1, mark = 0;
    bool tested = false;
    if (ckIsValidValPost(0)) {
        st = ckGetValPostTop(0);
        ed = int(text.size()) - ckGetValPostLast(0) - 1;
    } else if (!text.isEmpty()) {
        tested = ckIsSameAutoValueStr(grp, text, &st, &ed, &mark, 0) != 0;
    }
    std::memset(m_szScale, 0, sizeof m_szScale);
    std::memcpy(m_szScale, scaleText, strnlen(scaleText, kScaleTextBytes - 1));
    const double s = isAngleKind(m_dimAttr.m_byKind) ? 1.0 : ckGetDimScale();
    const QString number = bareAutoNumber(*this, grp, s, 0);
    // Handles a number found by search. With a valid span tested stays false, and ckPostRegenValue
    // below does the replacement.
    if (tested && !mark && !text.contains(QChar(kValuePlaceholder)) && st >= 0 && ed >= st && ed < text.size()) {
        QString out = text.left(st) + number + text.mid(ed + 1);
        cut(out);
        text = out;
        ckReSetValPost(grp, 0);
    }
    if (regen.on) {
        // The recorded span may be stale after the replacement above, so the first text takes its
        // bounds from the current span, or is skipped when there is none.
        DimRegen after = regen;
        after.found[0] = ckIsValidValPost(0) != 0;
        if (after.found[0]) {
            after.start[0] = ckGetValPostTop(0);
            after.end[0] = int(text.size()) - ckGetValPostLast(0) - 1;
        }
        ckPostRegenValue(grp, after);
    }
    coInvalidate();
    return 1;
}

int CZlDim::ckReCalcNewUnitBase(CZlEntGrp* grp, double unitBase) {
    if (!grp || isAngleKind(m_dimAttr.m_byKind) || !(unitBase > 0.0) || !std::isfinite(unitBase)) return 0;
    QString& text = m_strAttr.m_str;
    if (m_dimAttr.kmDimA_textFlag()) {
        // A fixed text turns automatic again when it shows the value in the new unit base;
        // otherwise the dimension is left unchanged.
        if (!ckIsSameAutoValueStrU(grp, text, unitBase)) return 0;
        m_dimAttr.ckSetDimA_textFlag(0);
    }
    const double r = grp->coGetScaleR();
    // A measured 500 with a group scale of 1 and a unit base of 10 gives 50; ckChxSameAutoValueStr
    // then applies the dimension's own scale. A zero group scale counts as 1.
    const double v = ckGetDimnAutoValue(0) / ((r != 0.0 ? r : 1.0) * unitBase);
    const QString t = ckChxSameAutoValueStr(grp, text, v, 0);
    if (!t.isEmpty()) {
        text = t;
        ckReSetValPost(grp, 0);
    }
    coInvalidate();
    return 1;
}
