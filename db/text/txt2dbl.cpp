#include "db/text/txt2dbl.h"

#include "db/core/str_util.h"

#include <algorithm>
#include <charconv>

namespace {

bool anzIsLayout(QChar c) {
    const char16_t u = c.unicode();
    return u >= 0xE082 && u <= 0xE090 && u != 0xE08D;
}
bool anzIsHalfDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
bool anzIsFullDigit(QChar c) { return c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19; }
bool anzIsDigit(QChar c) { return anzIsHalfDigit(c) || anzIsFullDigit(c); }
bool anzIsSign(QChar c) {
    const char16_t u = c.unicode();
    return u == u'+' || u == u'-' || u == 0x00B1 || u == 0xFF0B || u == 0xFF0D;
}
bool anzIsPointLike(QChar c) {
    const char16_t u = c.unicode();
    return u == u',' || u == u'.' || u == 0x00B0 || u == 0xFF0C || u == 0xFF0E;
}
constexpr char16_t kAnzPlaceholder = 0xE08B;
constexpr char16_t kAnzDegree = 0x00B0, kAnzMinute = 0x2032, kAnzSecond = 0x2033;

} // namespace

double _kAnzTextToDouble(const QString& text) {
    // ASCII text is its own half-width form: its bytes are read without the copies.
    char ascii[64];
    QByteArray b;
    const char* p = ascii;
    const char* e = ascii;
    if (text.size() <= qsizetype(sizeof ascii) &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        char* w = ascii;
        for (QChar c : text) *w++ = char(c.unicode());
        e = w;
    } else {
        QString half;
        muStr2HalfWidth(text, half);
        b = half.toLatin1();
        p = b.constData();
        e = p + b.size();
    }
    while (p < e && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')) ++p;
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) neg = *p++ == '-';
    double v = 0.0;
    const auto r = std::from_chars(p, e, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) {
        // "5." and the like: the digits before the point.
        const auto r2 = std::from_chars(p, e, v, std::chars_format::fixed);
        if (r2.ec != std::errc{}) return 0.0;
    } else if (r.ec != std::errc{}) {
        return 0.0;
    }
    return neg ? -v : v;
}

bool _kAnzIsPlainNumber(const QString& text) {
    const qsizetype n = text.size();
    if (n == 0 || !anzIsHalfDigit(text[0]) || !anzIsHalfDigit(text[n - 1])) return false;
    bool point = false;
    for (QChar c : text) {
        if (anzIsHalfDigit(c)) continue;
        if (c.unicode() != u'.' || point) return false;
        point = true;
    }
    return true;
}

int _kAnzIsBetweenDigits(const QString& text, int n) {
    const int len = int(text.size());
    if (len == 0 || n < 0 || n >= len) return 0;
    int i = n - 1;
    while (i >= 0 && anzIsLayout(text[i])) --i;
    if (i < 0 || !anzIsDigit(text[i])) return 0;
    int j = n + 2;
    while (j < len && anzIsLayout(text[j])) ++j;
    return (j < len && anzIsDigit(text[j])) ? 1 : 0;
}

CKTxt2DblAnz::CKTxt2DblAnz(const QString& text, int flags) : m_srcText(text) {
    m_angleMode = (flags & F_ANGLE) ? 1 : 0;
    // Room for the numbers of a value text over both passes, so that the arrays grow once.
    constexpr size_t kTypical = 8;
    m_numbers.reserve(kTypical);
    m_tokens.reserve(kTypical);
    m_startPos.reserve(kTypical);
    m_endPos.reserve(kTypical);
    m_tolerance.reserve(kTypical);
    m_dms.reserve(kTypical);
    ckExecTxtAnz(2);
    m_secondPassFrom = ckGetCount();
    ckExecTxtAnz(flags & F_SPACEGROUP);
}

void CKTxt2DblAnz::ckEmpty() {
    m_srcText.clear();
    m_numbers.clear();
    m_tokens.clear();
    m_startPos.clear();
    m_endPos.clear();
    m_operatorPos.clear();
    m_tolerance.clear();
    m_dms.clear();
    m_secondPassFrom = 0;
}

void CKTxt2DblAnz::ckEntryData(double value, const QString& token, int start, int end, int tolerance, int dms) {
    m_numbers.push_back(value);
    m_tokens.push_back(token);
    m_startPos.push_back(start);
    m_endPos.push_back(end);
    m_tolerance.push_back(tolerance ? 1 : 0);
    m_dms.push_back(dms ? 1 : 0);
}

void CKTxt2DblAnz::ckExecTxtAnz(int pass) {
    const QString& t = m_srcText;
    const int len = int(t.size());
    QString cur;
    int start = -1, point = -1, tol = 0;
    int remE085 = -1;
    bool skipped = false;

    auto enter = [&](int end, int tolerance) { ckEntryData(_kAnzTextToDouble(cur), cur, start, end, tolerance, 0); };
    // Closes the number being read at e; returns the index to resume after, or -1.
    auto close = [&](int e) {
        int resume = -1;
        if (start != -1) {
            if (e < 0) e = start;
            enter(e, tol);
            start = -1;
            if (point != -1 && tol == 0) resume = point;
        }
        cur.clear();
        tol = 0;
        point = -1;
        return resume;
    };
    auto beginNumber = [&](int n) {
        point = -1;
        cur.clear();
        start = n;
    };

    for (int n = 0; n < len; ++n) {
        skipped = false;
        if (anzIsLayout(t[n])) {
            bool toC = true;
            if (tol == 0 && t[n].unicode() == 0xE082) {
                bool seen83 = false;
                int first85 = -1;
                for (int m = n + 1; m < len; ++m) {
                    const QChar c = t[m];
                    if (!anzIsLayout(c)) continue;
                    if (c.unicode() == 0xE083) seen83 = true;
                    else if (c.unicode() == 0xE085) {
                        if (first85 < 0) first85 = m;
                    } else break;
                    if (seen83 && first85 >= 0) break;
                }
                if (seen83 && first85 >= 0) {
                    remE085 = first85;
                    if (!cur.isEmpty()) {
                        enter(n - 1, tol);
                        cur.clear();
                        start = -1;
                        tol = 1;
                        continue;
                    }
                    tol = 1;
                }
            } else if (tol == 1 && t[n].unicode() == 0xE085 && n == remE085 && !cur.isEmpty()) {
                enter(n - 1, 1);
                cur.clear();
                start = -1;
                n += 2;
                continue;
            }
            if (toC) {
                const bool before = n >= 2 && anzIsPointLike(t[n - 1]);
                const bool after = n + 2 <= len && n + 1 < len && anzIsPointLike(t[n + 1]);
                if (!before && !after && !cur.isEmpty() && tol == 0) enter(n - 1, tol);
            }
            ++n;
            skipped = true;
            if (n >= len) {
                if (start != -1) {
                    enter(n - 1, tol);
                    start = -1;
                    const bool resume = point != -1 && tol == 0;
                    const int at = point;
                    cur.clear();
                    point = -1;
                    tol = 0;
                    if (resume) {
                        n = at;
                        continue;
                    }
                }
                break;
            }
        }

        const QChar c = t[n];
        const char16_t u = c.unicode();
        const bool inside = n > 0 && n < len - 1;
        int s = 0;
        if ((u == 0xFF0C || u == 0x3000) && inside) s = _kAnzIsBetweenDigits(t, n);

        enum { Next, Rule3, Rule4, Skip } route = Next;
        if (m_angleMode) {
            if (u == kAnzDegree) {
                // Degrees, minutes and seconds.
                const double d = _kAnzTextToDouble(cur);
                cur.clear();
                double mins = 0.0, secs = 0.0;
                int end = n;
                const int k = int(t.indexOf(QChar(kAnzMinute), n + 1));
                if (k >= 0) {
                    bool all = true;
                    for (int i = n + 1; i < k; ++i) {
                        if (!anzIsDigit(t[i])) {
                            all = false;
                            end = i;
                            break;
                        }
                        cur += t[i];
                    }
                    mins = _kAnzTextToDouble(cur);
                    cur.clear();
                    if (all && mins >= 0.0 && mins < 60.0) {
                        const int j = int(t.indexOf(QChar(kAnzSecond), k + 1));
                        if (j < 0) {
                            end = k;
                        } else {
                            end = j;
                            for (int i = k + 1; i < j; ++i) {
                                if (!anzIsDigit(t[i])) {
                                    end = i;
                                    break;
                                }
                                cur += t[i];
                            }
                            secs = _kAnzTextToDouble(cur);
                            cur.clear();
                        }
                    } else if (all) {
                        end = k;
                    }
                }
                const int from = start != -1 ? start : n;
                ckEntryData(d + mins / 60.0 + secs / 3600.0, t.mid(from, end - from + 1), from, end, 0,
                            mins > 0.0 || secs > 0.0);
                start = -1;
                point = -1;
                tol = 0;
                n = end;
                continue;
            }
            if (u == 0xFF0C) route = pass == 2 ? Rule4 : (s == 0 ? Rule3 : Skip);
            else if (u == 0x3000) route = (pass == 1 && s == 1) ? Skip : Rule4;
        }
        if (route == Skip) continue;
        if (route == Next) {
            if ((u == u',' || u == u' ') && inside) s = _kAnzIsBetweenDigits(t, n);
            if ((u == u',' || u == 0xFF0C) && s == 1 && pass != 2) continue;
        }
        if (route != Rule4) {
            if ((u == u' ' || u == 0x3000) && s == 1 && pass == 1) continue;
            if (anzIsHalfDigit(c)) {
                if (start == -1) beginNumber(n);
                cur += c;
                continue;
            }
        }
        // Rule 4.
        if (anzIsFullDigit(c)) {
            if (start == -1) beginNumber(n);
            cur += QChar(char16_t(u - 0xFF10 + u'0'));
            continue;
        }
        const bool pointChar = u == u'.' || u == 0xFF0E || (pass == 2 && (u == u',' || u == 0xFF0C));
        if (pointChar && start != -1) {
            if (point == -1) {
                point = n;
                cur += u'.';
                continue;
            }
            const int resume = close(skipped ? n - 2 : n - 1);
            if (resume >= 0) n = resume;
            continue;
        }
        const int resume = close(skipped ? n - 2 : n - 1);
        if (resume >= 0) {
            n = resume;
            continue;
        }
        if (!anzIsSign(c)) continue;
        tol = 1;
        bool isOperator = false;
        if (n != 0 && n != len - 1) {
            int p = n - 1;
            int k = n - 1;
            while (true) {
                if (k < 0) {
                    p = n - 1;
                    break;
                }
                if (t[k].unicode() == kAnzPlaceholder) {
                    p = k;
                    break;
                }
                if (anzIsLayout(t[k])) {
                    k -= 2;
                    continue;
                }
                p = k + 1;
                break;
            }
            const QChar next = t[n + 1];
            const bool bothHalf = p >= 0 && p < len && anzIsHalfDigit(t[p]) && anzIsHalfDigit(next);
            const bool bothFull = p >= 0 && p < len && anzIsFullDigit(t[p]) && anzIsFullDigit(next);
            const bool third = n >= 2 && n != len - 2 && p >= 1 && p - 1 < len && anzIsDigit(t[p - 1]) &&
                               (anzIsDigit(next) || next.unicode() == kAnzPlaceholder);
            isOperator = (p >= 0 && p < len && t[p].unicode() == kAnzPlaceholder) || bothHalf || bothFull || third;
        }
        if (isOperator) {
            m_operatorPos.push_back(n);
        } else {
            tol = 0;
            if (start == -1) {
                beginNumber(n);
                cur += c;
            }
        }
    }
    if (start != -1) enter(len - 1, tol);
}
