#pragma once
// Full-width / half-width mapping by our own tables (the system's LCMAP_FULLWIDTH and
// LCMAP_HALFWIDTH mappings for Japanese), independent of any locale:
// - blank <-> U+3000, ASCII 0x21-0x7E <-> U+FF01-U+FF5E ("\" <-> U+FF3C, "~" <-> U+FF5E);
// - half-width katakana and punctuation U+FF61-U+FF9F <-> katakana and 。「」、・ー゛゜;
//   a half-width voiced or semi-voiced mark joins the kana before it when the two make one
//   character ("ｶﾞ" -> "ガ", "ﾊﾟ" -> "パ", "ｳﾞ" -> "ヴ"), and such a kana splits back
//   ("ガ" -> "ｶﾞ"); katakana without a half-width form (ヮ, ヰ, ヱ, ヵ, ヶ) and hiragana stay;
// - ¢ £ ¬ ¯ ¦ ¥ ₩ <-> U+FFE0-U+FFE6 and ⦅ ⦆ <-> U+FF5F, U+FF60;
// - the half-width forms U+FFE8-U+FFEE become │ ← ↑ → ↓ ■ ○ in the full-width direction
//   only: code page 932 cannot hold the half-width forms, so those are never produced.
// Everything else, surrogates included, is copied unchanged.

#include <QString>

namespace plat {

// The whole text in full-width form.
QString toFullWidth(QStringView text);
// The whole text in half-width form.
QString toHalfWidth(QStringView text);

// One character: its full-width form, or the character itself when it has none
// (a half-width kana is mapped alone, without looking at a following mark).
char16_t toFullWidthChar(char16_t c);

// Full-width form of text[i], joined with a voiced or semi-voiced mark at text[i + 1] when
// the two make one character. Writes one character to out and returns how many source
// characters it used (1 or 2; 0 when i is outside the text).
int toFullWidthAt(QStringView text, qsizetype i, char16_t* out);

} // namespace plat
