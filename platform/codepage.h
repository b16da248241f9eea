#pragma once
// Conversions between UTF-16 and the Windows multibyte code pages (932 Shift-JIS above all),
// over glibc iconv, which maps the code page 932 user-defined area as Windows does.
// Each code page's tables are read from iconv once, on first use; all functions are thread-safe.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace plat {

constexpr int CP_SJIS = 932;

// UTF-16 to the code page. A character the code page lacks becomes one '?' (a surrogate
// pair counts as one character). Characters that several codes decode to are written as
// Windows writes them (for 932: NEC row 13 over the IBM extension over the NEC-selected
// IBM extension, U+00A5 -> 0x5C, U+301C -> 0x8160, U+2016 -> 0x8161, U+2212 -> 0x817C).
QByteArray fromUnicode(QStringView text, int codePage = CP_SJIS);

// Code page to UTF-16. An undefined double-byte code (a lead byte and a trail byte) becomes
// U+30FB in code page 932 and '?' in the others, and an undefined single byte U+FFFD. A lead
// byte followed by a byte that cannot be a trail byte becomes that default character alone,
// and the next byte is decoded on its own; a lead byte at the very end is dropped.
// Code page 932's single bytes 0x80, 0xA0 and 0xFD-0xFF become U+0080 and U+F8F0-U+F8F3
// (and back), as on Windows.
QString toUnicode(QByteArrayView bytes, int codePage = CP_SJIS);

// True when the byte starts a double-byte character in the code page.
bool isDbcsLeadByte(uint8_t b, int codePage = CP_SJIS);

// True when iconv knows the code page on this machine (932 always; 936/949/950/1361 usually).
bool isCodePageAvailable(int codePage);

} // namespace plat
