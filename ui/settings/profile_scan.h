#pragma once
// Scanning of the short number lists the settings files hold ("10 20 30", "1,2,3"), with the
// C runtime's scanf rules for %d and %u.

#include <QString>
#include <QStringView>

namespace tvui {

// Scans up to count integers as swscanf does with "%d" conversions joined by sep (a blank
// matches any run of white space, including none; another character must match exactly).
// Each %d skips white space and takes a sign and digits; a value beyond the int range is
// held at its end. The number scanned; out[i] is left alone for the others.
int scanInts(QStringView text, char16_t sep, int* out, int count);

// One "%u" conversion at the start of a text: white space, a sign and digits; a value
// beyond 32 bits is held at the largest, and a minus sign negates it modulo 2^32. False when
// no digit follows.
bool scanUnsigned(QStringView text, unsigned& out);

// A key name followed by n in decimal ("%s%d").
QString numberedKey(QStringView prefix, qint64 n);

} // namespace tvui
