#pragma once
// Numbers shown to and typed by the user: rounding to the display precisions, the test
// whether a typed value changed, printf formats for a precision, fractions, sorting, the
// date number and a few small helpers shared by the database and the user interface.

#include "platform/win_types.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

struct RECT;
class CPoint;
class QWindow;

// x rounded half away from zero to n decimals (decided on the value already rounded to
// n + 4 decimals); n < 0 returns x; a value below 10^-(n+4) gives 0.
double kiRound(double x, int n);
// x rounded to the nearest 1/n (n > 0; other n return x).
double _kRoundDouble(double x, int n);
// Removes floating-point noise: x through "%.14f" and back; with cut, x + 5e-14 printed
// and cut after the twelfth decimal.
double kiFixCalcError(double x, int cut);

// Writes a typed length, angle or scale back into stored when it differs at the display
// precision (CKUi::sm_nDecL, sm_nDecA, sm_nDecS); 1 when written, 0 when equal.
int kiInvRoundL(double x, double& stored);
int kiInvRoundA(double x, double& stored);
int kiInvRoundC(double x, double& stored);
// Writes a length shown in input units back into stored (drawing units, factor drawing units per
// input unit; 0 counts as 1) when the two differ at the display precision (CKUi::sm_nDecL
// decimals); 1 when written.
int _kInvRoundLenUnit(double shown, double factor, double& stored);
// Writes an angle shown in degrees back into stored (radians) when the two differ at the
// display precision (min(CKUi::sm_nDecA, 9) decimals of degrees); 1 when written.
int _kInvRoundAngDeg(double shownDeg, double& storedRad);
// The same test for dialog values at CKUi::sm_iRatioDlgDecimal (when CKUi::sm_bDlgDecimal is on).
int _kInvDlgDouble(double x, double& stored);

// A "%.<g>g" format for x at the precision of kind 0 (lengths), 1 (angles) or 2 (scales);
// "%g" for other kinds. The text lives in one process-wide buffer until the next call.
const char16_t* kiGetRoundValFmtStr(double x, int kind);
// The same format for the unit kinds 0x1000 (length), 0x2000 (angle), 0x4000 (scale).
QString kGetValuePrecision(double x, int unitKind);

// A fraction text for x ("1/4", "5/2", "3/1"); "%g" of x when no denominator up to 100000
// fits; empty for a negative x.
QByteArray tfDouble2Fraction(double x);

// Sorts count integers ascending.
void _kSort_INT32Inc(int count, int* items);
// Sorts count indexes so that values[index] ascend (NaN values last).
void _kSort_DoubleIndexInc(int count, int* indexes, const double* values);
// Index of the first of count entries equal to key; -1 when none.
int kFindShortInTable(int count, const SHORT* table, SHORT key);

// Today's local date as (year * 10000 + month * 100 + day) - 19000000 (an invalid date
// counts as year, month and day 0).
int32_t kGetCurrentDate();
// Tests: the clock of kGetCurrentDate (empty: today's local date).
void setCurrentDateClockForTests(std::function<QDate()> clock);
// Degrees to radians.
double _kDeg2Rad(double degrees);
// Cuts the text to 254 characters (65,526 with longText); 1 when it was cut.
int _ohTrimStrLen(QString& text, int longText);

// The region-centre switch: while set, arc extents also hold the centre.
int _oIsRegCent();
// Sets the region-centre switch; returns the previous value.
int _oSetRegCent(int on);

// Moves the cursor to a point of the window's client area; out (when given) receives the
// screen point.
void _kCursorPos_Set(QWindow* window, const CPoint& client, CPoint* out);
// 1 when every coordinate of a differs from that of b by at most tol.
int _kIsEqualRect(const RECT& a, const RECT& b, int tol);
