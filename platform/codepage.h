#pragma once
// Conversions between UTF-16 and the Windows multibyte code pages (932 Shift-JIS above all),
// over glibc iconv, which maps the code page 932 user-defined area as Windows does.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace plat {

constexpr int CP_SJIS = 932;

// UTF-16 to the code page. A character the code page lacks becomes '?', as on Windows.
QByteArray fromUnicode(QStringView text, int codePage = CP_SJIS);

// Code page to UTF-16. An undefined double-byte code becomes U+30FB and an undefined
// single byte U+FFFD; a lead byte at the very end is dropped.
QString toUnicode(QByteArrayView bytes, int codePage = CP_SJIS);

// True when the byte starts a double-byte character in the code page.
bool isDbcsLeadByte(uint8_t b, int codePage = CP_SJIS);

// True when iconv knows the code page on this machine (932 always; 936/949/950 usually).
bool isCodePageAvailable(int codePage);

} // namespace plat
