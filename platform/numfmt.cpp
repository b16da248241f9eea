#include "platform/numfmt.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace plat {
namespace {

// The C locale, made once; numbers are printed and read under it whatever the process locale.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// Switches the calling thread to the C locale for the life of the object.
class CLocaleScope {
public:
    CLocaleScope() : m_old(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_old;
};

enum class Length { None, Char, Short, Long, LongLong, Wide };

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1; // -1: none
    Length length = Length::None;
};

// snprintf of one narrow conversion format with one argument, in the C locale.
template <typename T> std::string printNarrow(const std::string& narrowFmt, T value) {
    CLocaleScope scope;
    char small[128];
    const int n = std::snprintf(small, sizeof(small), narrowFmt.c_str(), value);
    if (n < 0) return {};
    if (size_t(n) < sizeof(small)) return std::string(small, size_t(n));
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), narrowFmt.c_str(), value);
    big.resize(size_t(n));
    return big;
}

std::string flagText(const Spec& s, bool withPadding) {
    std::string f = "%";
    if (s.plus) f += '+';
    if (s.space) f += ' ';
    if (s.alt) f += '#';
    if (withPadding) {
        if (s.left) f += '-';
        if (s.zero) f += '0';
        if (s.width > 0) f += std::to_string(s.width);
    }
    if (s.precision >= 0) f += '.' + std::to_string(s.precision);
    return f;
}

void appendLatin1(QString& out, const std::string& s) {
    out.append(QLatin1StringView(s.data(), qsizetype(s.size())));
}

// Pads a converted field to the width: spaces, or zeros after any sign when zeroAfterSign.
void appendPadded(QString& out, QStringView field, const Spec& s, bool zeroAfterSign) {
    const qsizetype pad = s.width > field.size() ? s.width - field.size() : 0;
    if (pad == 0) {
        out.append(field);
    } else if (s.left) {
        out.append(field);
        out.append(QString(pad, u' '));
    } else if (s.zero && zeroAfterSign) {
        qsizetype signLen = (!field.isEmpty() && (field[0] == u'-' || field[0] == u'+' || field[0] == u' '));
        out.append(field.first(signLen));
        out.append(QString(pad, u'0'));
        out.append(field.sliced(signLen));
    } else {
        out.append(QString(pad, s.zero ? u'0' : u' '));
        out.append(field);
    }
}

// Reads the arguments of one vformatW call.
struct Args {
    va_list ap;
};

int readInt(const char16_t*& p, Args& a) {
    if (*p == u'*') {
        ++p;
        return va_arg(a.ap, int);
    }
    long long v = 0;
    while (*p >= u'0' && *p <= u'9') {
        v = std::min<long long>(v * 10 + (*p - u'0'), INT_MAX);
        ++p;
    }
    return int(v);
}

Length readLength(const char16_t*& p) {
    auto at = [&](const char16_t* s) {
        size_t i = 0;
        while (s[i] && p[i] == s[i])
            ++i;
        if (s[i]) return false;
        p += i;
        return true;
    };
    if (at(u"hh")) return Length::Char;
    if (at(u"h")) return Length::Short;
    if (at(u"ll") || at(u"I64")) return Length::LongLong;
    if (at(u"I32")) return Length::Long;
    if (at(u"I")) return sizeof(void*) == 8 ? Length::LongLong : Length::Long;
    if (at(u"l")) return Length::Long;
    if (at(u"w")) return Length::Wide;
    if (at(u"L")) return Length::None;
    return Length::None;
}

void formatInteger(QString& out, const Spec& s, char16_t conv, Args& a) {
    const bool isSigned = conv == u'd' || conv == u'i';
    std::string narrowFmt = flagText(s, true) + "ll" + char(conv);
    if (isSigned) {
        long long v;
        switch (s.length) {
        case Length::Char:
            v = static_cast<signed char>(va_arg(a.ap, int));
            break;
        case Length::Short:
            v = static_cast<short>(va_arg(a.ap, int));
            break;
        case Length::LongLong:
            v = va_arg(a.ap, long long);
            break;
        default:
            v = va_arg(a.ap, int);
            break;
        }
        appendLatin1(out, printNarrow(narrowFmt, v));
    } else {
        unsigned long long v;
        switch (s.length) {
        case Length::Char:
            v = static_cast<unsigned char>(va_arg(a.ap, unsigned));
            break;
        case Length::Short:
            v = static_cast<unsigned short>(va_arg(a.ap, unsigned));
            break;
        case Length::LongLong:
            v = va_arg(a.ap, unsigned long long);
            break;
        default:
            v = va_arg(a.ap, unsigned);
            break;
        }
        appendLatin1(out, printNarrow(narrowFmt, v));
    }
}

// A finite double as decimal digits, the way the Windows runtime of the program's era prints
// it: first 17 significant digits (correctly rounded), then rounding half up on those digits
// to the requested count, and zeros beyond the 17th digit.
class Decimal {
public:
    explicit Decimal(double v) : m_negative(std::signbit(v)) {
        const double a = std::fabs(v);
        if (a == 0) return;
        const std::string e = printNarrow("%.16e", a); // d.dddddddddddddddde[+-]XX
        const size_t ePos = e.find('e');
        m_digits = e.substr(0, 1) + e.substr(2, ePos - 2);
        m_decpt = std::atoi(e.c_str() + ePos + 1) + 1;
        while (!m_digits.empty() && m_digits.back() == '0')
            m_digits.pop_back();
    }
    bool negative() const { return m_negative; }
    bool zero() const { return m_digits.empty(); }
    int decpt() const { return m_decpt; }

    // Rounds to n leading digits; returns them (n + 1 when rounding carried into a new
    // leading digit) and the position of the decimal point relative to them.
    std::string rounded(int n, int* decpt) const {
        *decpt = m_decpt;
        std::string buf(1, '0');
        for (int i = 0; i < n; ++i)
            buf += size_t(i) < m_digits.size() ? m_digits[size_t(i)] : '0';
        if (n >= 0 && size_t(n) < m_digits.size() && m_digits[size_t(n)] >= '5') {
            size_t k = buf.size() - 1;
            while (buf[k] == '9')
                buf[k--] = '0';
            ++buf[k];
        }
        if (buf[0] == '1')
            ++*decpt;
        else
            buf.erase(0, 1);
        return buf;
    }

private:
    bool m_negative;
    std::string m_digits; // significant digits without trailing zeros; empty for zero
    int m_decpt = 0;      // the value is 0.<digits> x 10^decpt
};

char digitAt(const std::string& digits, int pos) {
    return pos >= 0 && size_t(pos) < digits.size() ? digits[size_t(pos)] : '0';
}

// Fixed notation of rounded digits with their decimal point position.
std::string layoutFixed(const std::string& digits, int decpt, int precision, bool alt) {
    std::string out;
    if (decpt > 0)
        for (int i = 0; i < decpt; ++i)
            out += digitAt(digits, i);
    else
        out += '0';
    if (precision > 0 || alt) out += '.';
    for (int i = 0; i < precision; ++i)
        out += digitAt(digits, decpt + i);
    return out;
}

// Exponent notation with at least three exponent digits ("1.5e+015").
std::string layoutExponent(const std::string& digits, int exponent, int precision, bool alt, bool caps) {
    std::string out(1, digitAt(digits, 0));
    if (precision > 0 || alt) out += '.';
    for (int i = 1; i <= precision; ++i)
        out += digitAt(digits, i);
    char exp[16];
    std::snprintf(exp, sizeof(exp), "%c%c%03d", caps ? 'E' : 'e', exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return out + exp;
}

// Drops trailing zeros of the fraction, and the point when nothing follows it (%g).
void cropZeros(std::string& text) {
    const size_t point = text.find('.');
    if (point == std::string::npos) return;
    const size_t expPos = text.find_first_of("eE");
    const size_t fracEnd = expPos == std::string::npos ? text.size() : expPos;
    size_t cut = fracEnd;
    while (cut > point + 1 && text[cut - 1] == '0')
        --cut;
    if (cut == point + 1) cut = point;
    text.erase(cut, fracEnd - cut);
}

void formatFloat(QString& out, const Spec& s, char16_t conv, Args& a) {
    const double v = va_arg(a.ap, double);
    const bool caps = conv == u'E' || conv == u'G';
    std::string text;
    if (!std::isfinite(v)) {
        text = std::isnan(v) ? "nan" : "inf";
        if (caps)
            for (char& c : text)
                c = char(c - 'a' + 'A');
        if (std::signbit(v) && !std::isnan(v))
            text.insert(0, 1, '-');
        else if (s.plus && !std::isnan(v))
            text.insert(0, 1, '+');
        appendPadded(out, QString::fromLatin1(text.data(), qsizetype(text.size())), s, false);
        return;
    }
    const Decimal d(v);
    int precision = s.precision < 0 ? 6 : s.precision;
    int decpt = 0;
    if (conv == u'f') {
        const std::string digits = d.rounded(d.decpt() + precision, &decpt);
        text = layoutFixed(digits, decpt, precision, s.alt);
    } else if (conv == u'e' || conv == u'E') {
        const std::string digits = d.rounded(precision + 1, &decpt);
        text = layoutExponent(digits, d.zero() ? 0 : decpt - 1, precision, s.alt, caps);
    } else { // g, G
        if (precision == 0) precision = 1;
        const std::string digits = d.rounded(precision, &decpt);
        const int exponent = d.zero() ? 0 : decpt - 1;
        if (exponent < -4 || exponent >= precision)
            text = layoutExponent(digits, exponent, precision - 1, s.alt, caps);
        else
            text = layoutFixed(digits, d.zero() ? 0 : decpt, precision - 1 - exponent, s.alt);
        if (!s.alt) cropZeros(text);
    }
    if (d.negative())
        text.insert(0, 1, '-');
    else if (s.plus)
        text.insert(0, 1, '+');
    else if (s.space)
        text.insert(0, 1, ' ');
    appendPadded(out, QString::fromLatin1(text.data(), qsizetype(text.size())), s, true);
}

void formatString(QString& out, const Spec& s, bool wide, Args& a) {
    QString text;
    if (wide) {
        const char16_t* p = va_arg(a.ap, const char16_t*);
        if (!p) {
            text = QStringLiteral("(null)");
        } else {
            qsizetype n = 0;
            while (p[n] && (s.precision < 0 || n < s.precision))
                ++n;
            text = QString(reinterpret_cast<const QChar*>(p), n); // units as they stand, no BOM handling
        }
    } else {
        const char* p = va_arg(a.ap, const char*);
        text = p ? QString::fromUtf8(p) : QStringLiteral("(null)");
    }
    if (s.precision >= 0 && text.size() > s.precision) text.truncate(s.precision);
    appendPadded(out, text, s, false);
}

void formatChar(QString& out, const Spec& s, bool wide, Args& a) {
    const int v = va_arg(a.ap, int);
    const QChar c = wide ? QChar(char16_t(v)) : QChar(uchar(v)); // a narrow byte as Latin-1
    appendPadded(out, QStringView(&c, 1), s, false);
}

void formatPointer(QString& out, const Spec& s, Args& a) {
    const auto v = reinterpret_cast<uintptr_t>(va_arg(a.ap, void*));
    const std::string text =
        printNarrow("%0" + std::to_string(sizeof(void*) * 2) + "llX", static_cast<unsigned long long>(v));
    Spec padding = s;
    padding.zero = false;
    appendPadded(out, QString::fromLatin1(text.data(), qsizetype(text.size())), padding, false);
}

} // namespace

QString vformatW(const char16_t* format, va_list args) {
    QString out;
    if (!format) return out;
    Args a;
    va_copy(a.ap, args);
    const char16_t* p = format;
    while (*p) {
        if (*p != u'%') {
            const char16_t* run = p;
            while (*p && *p != u'%')
                ++p;
            out.append(QStringView(run, p - run));
            continue;
        }
        const char16_t* start = p++;
        Spec s;
        for (;; ++p) {
            if (*p == u'-')
                s.left = true;
            else if (*p == u'+')
                s.plus = true;
            else if (*p == u' ')
                s.space = true;
            else if (*p == u'#')
                s.alt = true;
            else if (*p == u'0')
                s.zero = true;
            else
                break;
        }
        s.width = readInt(p, a);
        if (s.width < 0) { // a negative '*' width means left-justified
            s.left = true;
            s.width = s.width == INT_MIN ? INT_MAX : -s.width;
        }
        if (*p == u'.') {
            ++p;
            s.precision = readInt(p, a);
            if (s.precision < 0) s.precision = -1; // a negative '*' precision counts as none
        }
        s.length = readLength(p);
        const char16_t conv = *p;
        if (conv == 0) {
            out.append(QStringView(start, p - start));
            break;
        }
        ++p;
        switch (conv) {
        case u'%':
            out.append(u'%');
            break;
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            formatInteger(out, s, conv, a);
            break;
        case u'e':
        case u'E':
        case u'f':
        case u'g':
        case u'G':
            formatFloat(out, s, conv, a);
            break;
        case u's':
            formatString(out, s, s.length != Length::Short && s.length != Length::Char, a);
            break;
        case u'S':
            formatString(out, s, s.length == Length::Long || s.length == Length::Wide, a);
            break;
        case u'c':
            formatChar(out, s, s.length != Length::Short && s.length != Length::Char, a);
            break;
        case u'C':
            formatChar(out, s, s.length == Length::Long || s.length == Length::Wide, a);
            break;
        case u'p':
            formatPointer(out, s, a);
            break;
        case u'n':
            (void)va_arg(a.ap, void*);
            break; // never written through, as on Windows
        default:
            out.append(QStringView(start, p - start));
            break;
        }
    }
    va_end(a.ap);
    return out;
}

QString formatW(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    QString out = vformatW(format, args);
    va_end(args);
    return out;
}

QString formatG(double value, int precision) {
    return formatW(u"%.*g", precision, value);
}

double parseDouble(QStringView text, bool* ok) {
    if (ok) *ok = false;
    const QByteArray t = text.trimmed().toLatin1();
    // Check the whole text: [sign] digits [. digits] [e [sign] digits], at least one digit.
    const char* p = t.constData();
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    int mantissaDigits = 0;
    while (*q >= '0' && *q <= '9')
        ++q, ++mantissaDigits;
    if (*q == '.') {
        ++q;
        while (*q >= '0' && *q <= '9')
            ++q, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return 0.0;
    if (*q == 'e' || *q == 'E') {
        ++q;
        if (*q == '+' || *q == '-') ++q;
        if (!(*q >= '0' && *q <= '9')) return 0.0;
        while (*q >= '0' && *q <= '9')
            ++q;
    }
    if (q != t.constData() + t.size()) return 0.0; // trailing text, or a character beyond Latin-1
    errno = 0;
    const double v = strtod_l(p, nullptr, cLocale());
    if (errno == ERANGE && std::isinf(v)) return 0.0;
    if (ok) *ok = true;
    return v;
}

} // namespace plat
