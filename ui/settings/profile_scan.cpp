#include "ui/settings/profile_scan.h"

#include <algorithm>
#include <cstdint>

namespace tvui {

namespace {

bool isSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// One conversion from position i: the sign and the magnitude (held at 2^32 when larger);
// false when no digit follows the blanks and the sign.
bool scanOne(QStringView text, qsizetype& i, bool& negative, uint64_t& magnitude) {
    while (i < text.size() && isSpace(text[i].unicode()))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype first = i;
    magnitude = 0;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        magnitude = std::min<uint64_t>(magnitude * 10u + uint64_t(text[i].unicode() - u'0'), uint64_t(1) << 32);
        ++i;
    }
    return i != first;
}

} // namespace

int scanInts(QStringView text, char16_t sep, int* out, int count) {
    qsizetype i = 0;
    for (int n = 0; n < count; ++n) {
        if (n > 0) {
            if (sep == u' ') {
                while (i < text.size() && isSpace(text[i].unicode()))
                    ++i;
            } else {
                if (i >= text.size() || text[i].unicode() != sep) return n;
                ++i;
            }
        }
        bool negative = false;
        uint64_t m = 0;
        if (!scanOne(text, i, negative, m)) return n;
        // Beyond the int range the value is held at its end, as _wtoi does.
        const int64_t v = negative ? -int64_t(m) : int64_t(m);
        out[n] = int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }
    return count;
}

bool scanUnsigned(QStringView text, unsigned& out) {
    qsizetype i = 0;
    bool negative = false;
    uint64_t m = 0;
    if (!scanOne(text, i, negative, m)) return false;
    // As strtoul: held at the largest value, a minus sign negating it.
    const uint32_t v = uint32_t(std::min<uint64_t>(m, UINT32_MAX));
    out = negative ? 0u - v : v;
    return true;
}

QString numberedKey(QStringView prefix, qint64 n) {
    return prefix.toString() + QString::number(n);
}

} // namespace tvui
