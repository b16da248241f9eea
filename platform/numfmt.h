#pragma once
// printf-style formatting into UTF-16 texts, in the C locale whatever the process locale,
// with the output of the Windows runtime's wide printf, and no length limit.
//
// Conversions: d i u o x X e E f g G c C s S p %, with the flags - + space # 0, a width and
// a precision (each a number or '*'), and the length modifiers hh h l ll L I32 I64 I w.
// Windows sizes apply: 'l' means 32 bits (LONG, DWORD), 'll' and 'I64' 64 bits, 'I' the size
// of a pointer. Exponents have at least three digits ("1e+015", "1.500000e-007").
// %s takes a UTF-16 string (const char16_t*) and %S a narrow UTF-8 one (const char*);
// 'h' makes either narrow and 'l' or 'w' wide; a null string prints "(null)".
// %c takes a UTF-16 unit and %C a narrow byte (both passed as int), likewise.
// %p prints the pointer as upper-case hex digits, zero-padded to the pointer's width.
// The '0' flag pads strings and characters with zeros, as on Windows. %n writes nothing.
// Infinities and NaNs print as "inf", "-inf" and "nan" ("INF", "NAN" for E and G).
// An unknown conversion is copied as it stands.

#include <QString>
#include <cstdarg>

namespace plat {

// Formats like swprintf without a size limit.
QString formatW(const char16_t* format, ...);
QString vformatW(const char16_t* format, va_list args);

// One double as Windows' "%.*g" prints it ("1e+015", "0.0001", "1.5").
QString formatG(double value, int precision = 6);

// Parses a decimal number in the C locale: optional sign, digits with an optional '.', and an
// optional exponent; blanks around it are allowed. ok is false (and 0 returned) when the
// whole text is not such a number or its value is outside the range of a double.
double parseDouble(QStringView text, bool* ok = nullptr);

} // namespace plat
