/*
 * Converts layer selections between text and a 255-entry flag array. Text goes in one item per
 * parser call: the position passed by reference carries the scan forward until the text is used
 * up, and the range check and message boxes stay with the caller. The reverse direction joins runs
 * of set flags into items.
 */
#include "ui/dialogs/layer_range.h"

#include "platform/win_types.h"
#include "res/zil_res.h"

namespace {

// Typed numbers are never negative, so -1 stays distinct from a typed 0, which must reach the
// caller's range check.
constexpr int kUnset = -1;
// Numbers stop growing past this; any such value is out of range anyway.
constexpr int kNumberCap = 1000000;

}

bool _kParseLayerRange(const QString& text, int& pos, int& a, int& b) {
    a = kUnset;
    b = kUnset;
    int number = 0;
    bool digits = false;
    const int n = int(text.size());
    while (true) {
        const bool atEnd = pos >= n;
        // The end of the text acts as a comma, so the last item closes through the same branch.
        const QChar c = atEnd ? QChar(u',') : text.at(pos);
        if (!atEnd) ++pos;
        if (c >= u'0' && c <= u'9') {
            number = std::min(kNumberCap, number * 10 + (c.unicode() - u'0'));
            digits = true;
            continue;
        }
        if (c == u'-') {
            if (digits) {
                if (a != kUnset || b != kUnset) return false;
                a = number;
            } else {
                // A leading minus needs a digit right after it: "-5" gives 1-5, while "-" and
                // "5--3" fail.
                const bool nextDigit = pos < n && text.at(pos) >= u'0' && text.at(pos) <= u'9';
                if (!nextDigit || a != kUnset) return false;
                a = 1;
            }
            number = 0;
            digits = false;
            continue;
        }
        if (c == u',') {
            if (digits) {
                if (a == kUnset) {
                    a = b = number;
                } else if (b == kUnset) {
                    b = number;
                }
                break;
            }
            if (a == kUnset) return false;
            if (atEnd) break;
            continue; // "5-,7" reads as 5-7
        }
        return false;
    }
    if (b == kUnset) b = tvan::layer_range::kLayers;
    return true;
}

int _kLayerTextToFlags(const QString& text, tvan::layer_range::Flags& flags) {
    flags.fill(0);
    if (text.isEmpty()) {
        _ZilMessageBox(2031, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    int pos = 0;
    while (pos < int(text.size())) {
        int a = 0, b = 0;
        if (!_kParseLayerRange(text, pos, a, b)) {
            _ZilMessageBox(2028, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        if (a < 1 || a > tvan::layer_range::kLayers || b < 1 || b > tvan::layer_range::kLayers) {
            _ZilMessageBox(2029, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        // Flags hold layer l at index l - 1. Items before a failing one stay set, so "5,300"
        // returns 0 with layer 5 flagged.
        for (int l = a; l <= b; ++l) flags[size_t(l - 1)] = 1;
    }
    return 1;
}

QString _kLayerFlagsToText(const tvan::layer_range::Flags& flags) {
    QString out;
    int i = 0;
    while (i < tvan::layer_range::kLayers) {
        if (!flags[size_t(i)]) {
            ++i;
            continue;
        }
        // Extends j to the run's last set flag: layers 1, 2, 3 and 5 give "1-3,5".
        int j = i;
        while (j + 1 < tvan::layer_range::kLayers && flags[size_t(j + 1)]) ++j;
        if (!out.isEmpty()) out += u',';
        out += (i == j) ? QString::number(i + 1) : QStringLiteral("%1-%2").arg(i + 1).arg(j + 1);
        i = j + 1;
    }
    return out.isEmpty() ? QStringLiteral("1") : out;
}
