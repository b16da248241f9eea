#pragma once
// Texts of measured and entered values: the decimal format of a value at a number of decimals
// and the text of an angle in degrees or in degrees, minutes and seconds.

#include "platform/win_types.h"

#include <QString>

// A printf format for v at d decimals: "%g" when the "%g" text of v has no "." or exactly d
// digits after it; else "%.Nf" with N = d + the number of characters in front of the "."
// (a minus sign counted), so 12.5 at 3 decimals shows 12.50000.
QString _kGetDecimalFormat(double v, int d);
// v printed with _kGetDecimalFormat(v, d).
QString _kFormatDecimal(double v, int d);

// The text of angle a (degrees) rounded to min(CKUi::sm_nDecA, 9) decimals: "%.15g" of it, or
// with dms "D M S" (degrees, minutes, seconds). The seconds are rounded first and a round-up to
// 60 carries into the minutes and the degrees, so no text shows 60 seconds or 60 minutes.
QString _kFormatAngleText(double a, BOOL dms);
