#include "ui/settings/wide_conv.h"

#include "platform/numfmt.h"

#include <climits>

namespace tvui {
namespace {

bool isCBlankWideConv(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

int wtoi(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isCBlankWideConv(text[i].unicode()))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long v = 0;
    for (; i < n && isDigit(text[i].unicode()); ++i) {
        v = v * 10 + (text[i].unicode() - u'0');
        if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1; // stop growing; clamped below
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

double wtof(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isCBlankWideConv(text[i].unicode()))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i].unicode())) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i].unicode())) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return 0.0;
    qsizetype end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) ++j;
        if (j < n && isDigit(text[j].unicode())) {
            while (j < n && isDigit(text[j].unicode()))
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double v = plat::parseDouble(text.mid(start, end - start), &ok);
    return ok ? v : 0.0;
}

} // namespace tvui
