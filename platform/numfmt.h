#pragma once
// printf-style formatting into UTF-16 texts, in the C locale whatever the process locale,
// with Windows' output (three-digit exponents: "1e+015"). No length limit.
// In a format, %s takes a UTF-16 string (const char16_t*), %S a narrow UTF-8 one (const char*),
// %c a UTF-16 unit (passed as int); d i u o x X e E f g G c s S p % with flags, width,
// precision, '*' and the length modifiers h l ll I64 are understood. A null %s prints "(null)".

#include <QString>
#include <cstdarg>

namespace plat {

QString formatW(const char16_t* format, ...);
QString vformatW(const char16_t* format, va_list args);

// One double as Windows' "%.*g" prints it ("1e+015", "0.0001", "1.5").
QString formatG(double value, int precision = 6);

// Parses a double in the C locale; ok is false when the whole text (blanks trimmed) is not a number.
double parseDouble(const QString& text, bool* ok = nullptr);

} // namespace plat
