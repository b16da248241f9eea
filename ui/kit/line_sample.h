#pragma once
// Line-style names and samples as the kit's lists show them.

#include "platform/win_types.h"

#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace tvui {

// "実線"… for the eight standard styles 0-7, "ﾕｰｻﾞｰ定義" and style - 7 beyond.
QString LineStyleName(int style);
// The names of line-type numbers 0-15 (the eight standard styles, "ﾕｰｻﾞｰ定義1" … "8"); any
// other number shows itself.
QString LineTypeName(int number);
// The widest user name ("ﾕｰｻﾞｰ定義" and "9X"), which the lists measure for the sample's start.
QString LineStyleNameWidest();
// Pixels per millimetre of the screen the widget is on.
double ScreenDotPerMM(const QWidget* w);
// A sample of the style from x0 to x1 at the middle of box, in the colour, at the screen's
// pixels per millimetre.
void DrawLineStyleSample(QPainter* dc, const QRect& box, int x0, int x1, int style, COLORREF colour,
                         const QWidget* w);

} // namespace tvui
