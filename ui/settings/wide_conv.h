#pragma once
// The C runtime's lenient number readings of texts (_wtoi, _wtof) in the C locale.

#include <QStringView>

namespace tvui {

// The leading decimal integer of a text (blanks and a sign before it allowed); 0 when there
// is none; values beyond the int range are clamped to it.
int wtoi(QStringView text);

// The leading decimal number of a text (blanks, sign, digits, a point, an exponent); 0 when
// there is none.
double wtof(QStringView text);

} // namespace tvui
