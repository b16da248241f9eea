#pragma once
// Full-width / half-width mapping by our own tables (LCMapString's LCMAP_FULLWIDTH and
// LCMAP_HALFWIDTH for Japanese): ASCII 0x21-0x7E <-> U+FF01-U+FF5E, blank <-> U+3000,
// half-width katakana <-> katakana (a half-width voiced or semi-voiced mark joins the
// preceding kana: "ｶﾞ" -> "ガ", and "ガ" -> "ｶﾞ" back), and the half-width symbols
// (U+FF61-U+FF64 and the forms U+FFE0-U+FFEE) <-> their full-width forms.

#include <QString>

namespace plat {

QString toFullWidth(QStringView text);
QString toHalfWidth(QStringView text);

// One character: its full-width form, or the character itself when it has none.
char16_t toFullWidthChar(char16_t c);

} // namespace plat
