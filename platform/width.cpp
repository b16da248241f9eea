#include "platform/width.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace plat {
namespace {

constexpr char16_t kHalfKanaFirst = 0xFF61;
constexpr char16_t kHalfKanaLast = 0xFF9F;
constexpr char16_t kVoicedMark = 0xFF9E;
constexpr char16_t kSemiVoicedMark = 0xFF9F;

// Full-width forms of U+FF61..U+FF9F, in order.
constexpr char16_t kKanaFull[kHalfKanaLast - kHalfKanaFirst + 1] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, // ｡｢｣､･ｦｧｨ
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, // ｩｪｫｬｭｮｯｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, // ｱｲｳｴｵｶｷｸ
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, // ｹｺｻｼｽｾｿﾀ
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA, // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,         // ﾙﾚﾛﾜﾝﾞﾟ
};

constexpr char16_t kanaFull(char16_t half) {
    return kKanaFull[half - kHalfKanaFirst];
}

// Voiced (dakuten) form of a half-width kana, or 0.
constexpr char16_t voicedFull(char16_t half) {
    if ((half >= 0xFF76 && half <= 0xFF84) || (half >= 0xFF8A && half <= 0xFF8E)) // ｶ..ﾄ, ﾊ..ﾎ
        return char16_t(kanaFull(half) + 1);
    switch (half) {
    case 0xFF73:
        return 0x30F4; // ｳﾞ -> ヴ
    case 0xFF9C:
        return 0x30F7; // ﾜﾞ -> ヷ
    case 0xFF66:
        return 0x30FA; // ｦﾞ -> ヺ
    default:
        return 0;
    }
}

// Semi-voiced (handakuten) form of a half-width kana, or 0.
constexpr char16_t semiVoicedFull(char16_t half) {
    return (half >= 0xFF8A && half <= 0xFF8E) ? char16_t(kanaFull(half) + 2) : char16_t(0);
}

// Half-width forms of U+3000..U+30FF: low 16 bits the first character, high 16 bits the
// second (a voiced or semi-voiced mark) or 0; 0 when the character has no half-width form.
constexpr std::array<uint32_t, 0x100> makeKanaHalfTable() {
    std::array<uint32_t, 0x100> t{};
    for (char16_t h = kHalfKanaFirst; h <= kHalfKanaLast; ++h) {
        t[kanaFull(h) - 0x3000] = h;
        if (char16_t v = voicedFull(h)) t[v - 0x3000] = h | (uint32_t(kVoicedMark) << 16);
        if (char16_t s = semiVoicedFull(h)) t[s - 0x3000] = h | (uint32_t(kSemiVoicedMark) << 16);
    }
    return t;
}
constexpr std::array<uint32_t, 0x100> kKanaHalf = makeKanaHalfTable();

// Latin-1 and other symbols whose full-width forms are U+FFE0..U+FFE6, in order.
constexpr char16_t kSymbolHalf[7] = {0x00A2, 0x00A3, 0x00AC, 0x00AF, 0x00A6, 0x00A5, 0x20A9};
// Full-width forms of the half-width forms U+FFE8..U+FFEE, in order.
constexpr char16_t kFormsFull[7] = {0x2502, 0x2190, 0x2191, 0x2192, 0x2193, 0x25A0, 0x25CB};

// Half-width form of c: one or two characters in out; returns their count.
int halfWidth(char16_t c, char16_t out[2]) {
    if (c == 0x3000) {
        out[0] = u' ';
    } else if (c >= 0xFF01 && c <= 0xFF5E) {
        out[0] = char16_t(c - 0xFEE0);
    } else if (c >= 0x3000 && c <= 0x30FF && kKanaHalf[c - 0x3000] != 0) {
        const uint32_t h = kKanaHalf[c - 0x3000];
        out[0] = char16_t(h & 0xFFFF);
        out[1] = char16_t(h >> 16);
        return out[1] ? 2 : 1;
    } else if (c >= 0xFFE0 && c <= 0xFFE6) {
        out[0] = kSymbolHalf[c - 0xFFE0];
    } else if (c == 0xFF5F || c == 0xFF60) {
        out[0] = char16_t(c - 0xFF5F + 0x2985);
    } else {
        out[0] = c;
    }
    return 1;
}

} // namespace

char16_t toFullWidthChar(char16_t c) {
    if (c == u' ') return 0x3000;
    if (c >= 0x21 && c <= 0x7E) return char16_t(c + 0xFEE0);
    if (c >= kHalfKanaFirst && c <= kHalfKanaLast) return kanaFull(c);
    if (c == 0x2985 || c == 0x2986) return char16_t(c - 0x2985 + 0xFF5F);
    if (c >= 0xFFE8 && c <= 0xFFEE) return kFormsFull[c - 0xFFE8];
    for (int i = 0; i < 7; ++i)
        if (kSymbolHalf[i] == c) return char16_t(0xFFE0 + i);
    return c;
}

int toFullWidthAt(QStringView text, qsizetype i, char16_t* out) {
    if (i < 0 || i >= text.size()) return 0;
    const char16_t c = text[i].unicode();
    if (i + 1 < text.size() && c >= kHalfKanaFirst && c <= kHalfKanaLast) {
        const char16_t mark = text[i + 1].unicode();
        const char16_t joined = mark == kVoicedMark       ? voicedFull(c)
                                : mark == kSemiVoicedMark ? semiVoicedFull(c)
                                                          : char16_t(0);
        if (joined) {
            *out = joined;
            return 2;
        }
    }
    *out = toFullWidthChar(c);
    return 1;
}

QString toFullWidth(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        char16_t c;
        i += toFullWidthAt(text, i, &c);
        out.append(QChar(c));
    }
    return out;
}

QString toHalfWidth(QStringView text) {
    // Below U+3000 every character is its own half-width form.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x3000; })) return text.toString();
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        char16_t buf[2];
        const int n = halfWidth(ch.unicode(), buf);
        out.append(reinterpret_cast<const QChar*>(buf), n);
    }
    return out;
}

} // namespace plat
