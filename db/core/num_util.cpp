/*
 * Rounds numbers for display, decides whether a typed value really changed a stored one, and
 * builds number formats, fractions and date numbers, beside small sorting, cursor and rectangle
 * helpers. Rounding goes through decimal text: toFixed prints, digits are cut or raised in the
 * string, and readDecimal turns it back into a double. The write-back functions compare first and
 * assign only on a difference, so an unchanged field keeps the full precision of its stored value.
 * The format buffer, region switch and test clock are shared by the whole process without a lock.
 */
#include "db/core/num_util.h"

#include "db/draw/kui.h"
#include "platform/geometry.h"
#include "platform/numfmt.h"

#include <QCursor>
#include <QDate>
#include <QWindow>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Widest decimal count worth printing: a double has no digits beyond this.
constexpr int kMaxFixedDecimals = 340;

// x in fixed notation with n decimals (C locale, correctly rounded).
std::string toFixed(double x, int n) {
    // Written on the stack first for the decimal counts the callers ask (up to
    // kMaxFixedDecimals + 4): only the digits are copied out.
    constexpr std::size_t kStackDecimals = kMaxFixedDecimals + 4;
    if (n >= 0 && std::size_t(n) <= kStackDecimals) {
        char buf[400 + kStackDecimals];
        // A finite double has at most 309 digits before the point, so 400 characters beyond the
        // decimals hold them, the sign and the point.
        const auto r = std::to_chars(buf, buf + 400 + std::size_t(n), x, std::chars_format::fixed, n);
        return std::string(buf, r.ptr);
    }
    std::string s(400 + std::size_t(n), '\0');
    const auto r = std::to_chars(s.data(), s.data() + s.size(), x, std::chars_format::fixed, n);
    s.resize(std::size_t(r.ptr - s.data()));
    return s;
}

// The leading decimal number of a text ("12.5", "3.", ".5"); 0 when there is none.
double readDecimal(const std::string& s) {
    double v = 0.0;
    const char* b = s.data();
    if (!s.empty() && s[0] == '.') {
        // from_chars needs a digit before the point.
        const std::string t = "0" + s;
        std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
        return v;
    }
    std::from_chars(b, b + s.size(), v, std::chars_format::fixed);
    return v;
}

// Adds one unit of the last digit to a decimal text of digits and one point.
void incrementLastDigit(std::string& s) {
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] == '.') continue;
        if (s[i] < '9') {
            ++s[i];
            return;
        }
        s[i] = '0';
    }
    // The digits were all nines and are now zeros, so the carry needs a new leading digit: "9.9"
    // ends as "10.0".
    s.insert(s.begin(), '1');
}

// Whether a and b agree at the multiplier f: trunc(f a + 0.05) == trunc(f b + 0.05), with
// no integer conversion, so that large values stay distinct.
bool equalAtRatio(double a, double b, double f) {
    // With f = 100, 1.25 and 1.254 give 125.05 and 125.45, both cut to 125, so they agree; 1.26
    // gives 126.05 and differs. The 0.05 keeps a product such as 125.9999 from falling to 125.
    return std::trunc(f * a + 0.05) == std::trunc(f * b + 0.05);
}

int invRound(double x, double& stored, int decimals) {
    // Negative decimals ask for an exact comparison. A NaN on either side compares unequal, so x
    // is written.
    const bool equal = decimals < 0 ? stored == x : equalAtRatio(stored, x, std::pow(10.0, decimals));
    if (equal) return 0;
    stored = x;
    return 1;
}

int g_regCent = 0;        // region-centre switch
std::u16string g_fmtBuf;  // buffer of kiGetRoundValFmtStr

} // namespace

double kiRound(double x, int n) {
    if (n < 0 || !std::isfinite(x)) return x;
    if (x != 0.0) {
        const double b = std::log10(std::fabs(x));
        // Values too small to reach the digits kept are answered without printing: 0.0000004 with
        // n = 2 has b = -6.4, beyond the 6 decimals.
        if (b < 0 && -b > n + 4) return 0.0;
    }
    if (n > kMaxFixedDecimals) return x;
    // Digits of |x| at n + 4 decimals, cut to n + 1 decimals; the last one decides.
    std::string s = toFixed(std::fabs(x), n + 4);
    const std::size_t dot = s.find('.');
    if (dot == std::string::npos) return x;
    // Keeps n decimals plus the deciding one. The double nearest 1.005 lies slightly below it, yet
    // with n = 2 it prints as "1.005000", is cut to "1.005" and rises to 1.01.
    s.resize(dot + 1 + std::size_t(n) + 1);
    const char last = s.back();
    s.pop_back();
    if (last >= '5') incrementLastDigit(s);
    const double v = readDecimal(s);
    if (x > 0) return v;
    // A negative input that rounds to nothing returns plain 0.0, not a negative zero.
    return v == 0.0 ? 0.0 : -v;
}

double _kRoundDouble(double x, int n) {
    if (n <= 0) return x;
    // Only the part above the floor is rounded, so ties go upward: with n = 4, 2.3 gives 2.25 and
    // -0.125 gives 0, where kiRound would move a half away from zero.
    const double f = std::floor(x);
    return f + std::floor(n * (x - f) + 0.5) / n;
}

double kiFixCalcError(double x, int cut) {
    if (!std::isfinite(x)) return x;
    // With cut, 0.30000000000000004 prints as "0.30000000000005"; dropping two characters leaves
    // "0.300000000000", read back as 0.3.
    std::string s = toFixed(cut ? x + 5e-14 : x, 14);
    if (cut && s.size() >= 2) s.resize(s.size() - 2);
    const bool neg = !s.empty() && s[0] == '-';
    const double v = readDecimal(neg ? s.substr(1) : s);
    return neg ? -v : v;
}

int kiInvRoundL(double x, double& stored) { return invRound(x, stored, CKUi::sm_nDecL); }
int kiInvRoundA(double x, double& stored) { return invRound(x, stored, CKUi::sm_nDecA); }
int kiInvRoundC(double x, double& stored) { return invRound(x, stored, CKUi::sm_nDecS); }

int _kInvRoundLenUnit(double shown, double factor, double& stored) {
    const int n = CKUi::sm_nDecL;
    if (factor == 0.0) factor = 1.0;
    // Division can leave noise in the last digits, so the quotient is cleaned before rounding; a
    // stored 25.4 at factor 25.4 matches a shown 1 and stays untouched.
    if (kiRound(shown, n) == kiRound(kiFixCalcError(stored / factor, 1), n)) return 0;
    stored = shown * factor;
    return 1;
}

int _kInvRoundAngDeg(double shownDeg, double& storedRad) {
    const int n = std::min(CKUi::sm_nDecA, 9);
    // An unchanged angle must not drift: a stored 1.5707963 is about 89.9999985 degrees, equal to
    // a shown 90 at 2 decimals, so the radians stay as they are.
    if (kiRound(shownDeg, n) == kiRound(storedRad * 57.29577951308232, n)) return 0;
    storedRad = shownDeg * 0.017453292519943295;
    return 1;
}

int _kInvDlgDouble(double x, double& stored) {
    const bool equal = CKUi::sm_bDlgDecimal ? equalAtRatio(stored, x, double(CKUi::sm_iRatioDlgDecimal))
                                            : stored == x;
    if (equal) return 0;
    stored = x;
    return 1;
}

const char16_t* kiGetRoundValFmtStr(double x, int kind) {
    int decimals = 0;
    switch (kind) {
    case 0: decimals = CKUi::sm_nDecL; break;
    case 1: decimals = CKUi::sm_nDecA; break;
    case 2: decimals = CKUi::sm_nDecS; break;
    default: g_fmtBuf = u"%g"; return g_fmtBuf.c_str();
    }
    // %g counts significant digits, so the digits before the point are added to the decimals:
    // 123.456 with 2 decimals gets k = 3 and "%.5g", which prints 123.46. Below 1 or above seven
    // whole digits k stays 1.
    int k = 1;
    const double a = std::fabs(x);
    if (std::isfinite(a) && a >= 1.0) {
        const double digits = std::floor(std::log10(a)) + 1;
        if (digits <= 7) k = int(digits);
    }
    g_fmtBuf = u"%." + QString::number(k + decimals).toStdU16String() + u"g";
    return g_fmtBuf.c_str();
}

QString kGetValuePrecision(double x, int unitKind) {
    switch (unitKind) {
    case 0x1000: return QString::fromStdU16String(kiGetRoundValFmtStr(x, 0));
    case 0x2000: return QString::fromStdU16String(kiGetRoundValFmtStr(x, 1));
    case 0x4000: return QString::fromStdU16String(kiGetRoundValFmtStr(x, 2));
    default: return QStringLiteral("%g");
    }
}

QByteArray tfDouble2Fraction(double x) {
    if (x < 0) return QByteArray();
    if (!std::isfinite(x)) return plat::formatG(x).toLatin1();
    constexpr double e = 5e-6;
    constexpr double t = 1e-5;
    // Truncation to 64 bits is defined only below 2^63.
    constexpr double kLimit = 9.0e18;
    for (int i = 1; i <= 100000; ++i) {
        // The loop counts denominators for x above 1 and numerators otherwise, so the first hit is
        // the smallest. Adding e lets truncation accept products within 5e-6 on either side of a
        // whole number: 2.5 fails at i = 1 and gives 5/2 at i = 2.
        const double v = x > 1 ? x * i + e : i / x + e;
        // For x = 0 the quotient is infinite at each i, so no fraction is found and the %g text is
        // returned.
        if (!(v < kLimit)) continue;
        const long long n = static_cast<long long>(v);
        if (std::fabs(v - double(n)) < t) {
            return x > 1 ? QByteArray::number(n) + '/' + QByteArray::number(i)
                         : QByteArray::number(i) + '/' + QByteArray::number(n);
        }
    }
    return plat::formatG(x).toLatin1();
}

void _kSort_INT32Inc(int count, int* items) {
    if (count < 2 || !items) return;
    std::sort(items, items + count);
}

void _kSort_DoubleIndexInc(int count, int* indexes, const double* values) {
    if (count < 2 || !indexes || !values) return;
    // NaN values sort last, so the order stays a strict weak one.
    std::sort(indexes, indexes + count, [values](int a, int b) {
        // The indexes move while the values stay, so each index must be valid in values. Equal
        // values end in no particular order.
        const double va = values[a], vb = values[b];
        if (std::isnan(va)) return false;
        if (std::isnan(vb)) return true;
        return va < vb;
    });
}

int kFindShortInTable(int count, const SHORT* table, SHORT key) {
    if (!table) return -1;
    for (int i = 0; i < count; ++i)
        if (table[i] == key) return i;
    return -1;
}

namespace {

std::function<QDate()>& currentDateClock() {
    static std::function<QDate()> clock;
    return clock;
}

} // namespace

void setCurrentDateClockForTests(std::function<QDate()> clock) {
    currentDateClock() = std::move(clock);
}

int32_t kGetCurrentDate() {
    const auto& clock = currentDateClock();
    const QDate d = clock ? clock() : QDate::currentDate();
    const int y = d.isValid() ? d.year() : 0;
    const int m = d.isValid() ? d.month() : 0;
    const int day = d.isValid() ? d.day() : 0;
    // 15 March 2024 gives 20240315 - 19000000 = 1240315.
    return int32_t(y * 10000 + m * 100 + day - 19000000);
}

double _kDeg2Rad(double degrees) { return degrees * 0.017453292519943295; }

int _ohTrimStrLen(QString& text, int longText) {
    const int limit = longText ? 65526 : 254;
    if (text.size() <= limit) return 0;
    text.truncate(limit);
    return 1;
}

int _oIsRegCent() { return g_regCent; }

int _oSetRegCent(int on) {
    const int old = g_regCent;
    g_regCent = on;
    return old;
}

void _kCursorPos_Set(QWindow* window, const CPoint& client, CPoint* out) {
    const QPoint local(client.x, client.y);
    // Without a window the point is taken as a screen point already.
    const QPoint screen = window ? window->mapToGlobal(local) : local;
    // Qt delivers no stale move events for a programmatic move, so there is nothing to drop.
    if (window && window->screen()) QCursor::setPos(window->screen(), screen);
    else QCursor::setPos(screen);
    if (out) {
        out->x = screen.x();
        out->y = screen.y();
    }
}

int _kIsEqualRect(const RECT& a, const RECT& b, int tol) {
    // Widening first avoids overflow when two coordinates lie far apart. A negative tol matches
    // nothing, even identical rectangles.
    auto near = [tol](LONG p, LONG q) { return std::llabs((long long)p - q) <= tol; };
    return near(a.left, b.left) && near(a.top, b.top) && near(a.right, b.right) && near(a.bottom, b.bottom) ? 1 : 0;
}
