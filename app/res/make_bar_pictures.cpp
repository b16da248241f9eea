// Draws the tool bar pictures from their source list (bar_pictures.txt: command id, pictogram,
// ink colour, mark per line, in image order) into the bitmap strips of the interface library:
// 16 x 16 pictures in 200-206 and 24 x 24 pictures in 250-257, on the transparent colour
// 0xC0C0C0. Run once with the list and the output folder as arguments
// (QT_QPA_PLATFORM=offscreen works); the strips are kept in ui/kit/res/bitmap.

#include "platform/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// One line of the list without its command id. The shape is a key of pictograms(), the ink becomes
// the pen colour, and a mark of "-" means that no mark is drawn.
struct Item {
    QString shape;
    QColor ink;
    QString mark;
};

// Stands for "no picture here" in the strips, so a drawn pixel must never have exactly this value;
// render() moves such a pixel one level aside.
const QColor kKey(192, 192, 192);

// Draws a sheet with its upper right corner folded. The outline is stroked with the caller's pen
// and brush, so the brush has to be empty here, as render() sets it, or drawPath would paint over
// the fill.
void page(QPainter& p, const QColor& fill = Qt::white) {
    QPainterPath path;
    path.moveTo(3, 1.5);
    path.lineTo(10, 1.5);
    path.lineTo(13, 4.5);
    path.lineTo(13, 14.5);
    path.lineTo(3, 14.5);
    path.closeSubpath();
    p.fillPath(path, fill);
    p.drawPath(path);
    // The fold reuses the two ends of the slanted edge, (10, 1.5) and (13, 4.5), and joins them
    // through the inner point (10, 4.5).
    p.drawPolyline(QPolygonF({{10, 1.5}, {10, 4.5}, {13, 4.5}}));
}

// Draws the lens and a thick handle. The pen is left at width 2.2 on return, so a caller that
// draws inside the lens must set a thinner one first, as the three zoom pictograms do.
void magnifier(QPainter& p) {
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    QPen pen = p.pen();
    pen.setWidthF(2.2);
    p.setPen(pen);
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
}

// Draws a filled triangle at tip that points away from "from". Only the direction between the two
// points counts, not their distance: the head is 3 units long and reaches 1.6 to either side. With
// from (2, 8) and tip (14, 8) its corners are (14, 8), (11, 9.6) and (11, 6.4).
void arrowHead(QPainter& p, QPointF tip, QPointF from) {
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    // Equal points give no direction, and the division below would be by zero, so nothing is
    // drawn.
    if (len <= 0) return;
    // u is the unit vector towards the tip and n is the same vector turned by a right angle, which
    // spreads the base of the head.
    const QPointF u = d / len, n(-u.y(), u.x());
    const QPolygonF head({tip, tip - u * 3 + n * 1.6, tip - u * 3 - n * 1.6});
    // The head needs a solid brush in the pen's colour; restoring it keeps shapes drawn afterwards
    // from being filled too.
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.restore();
}

// The head sits at b, so the order of the two points sets the way the arrow points.
void arrowLine(QPainter& p, QPointF a, QPointF b) {
    p.drawLine(a, b);
    arrowHead(p, b, a);
}

// The two squares overlap between 7 and 9 on both axes. With filledSecond the tinted second square
// hides the corner of the first and seems to lie in front; without it both outlines show through.
void shapeSquares(QPainter& p, const QColor& ink, bool filledSecond) {
    p.drawRect(QRectF(2, 2, 7, 7));
    p.save();
    if (filledSecond) p.setBrush(ink.lighter(160));
    p.drawRect(QRectF(7, 7, 7, 7));
    p.restore();
}

// The pictograms, drawn in a 16 x 16 grid.
using Draw = std::function<void(QPainter&, const QColor&)>;

// Maps the shape names of the list to drawing functions, built once on the first call. Each
// function relies on the painter state from render(): a 16-unit grid at any picture size, a pen in
// the ink colour and no brush. A function may leave pen and font changed, because render() sets
// its own before it draws the mark, but a brush is put back. A new shape needs only an entry here
// and its name in the list.
const std::map<QString, Draw>& pictograms() {
    static const std::map<QString, Draw> table = {
        {"doc", [](QPainter& p, const QColor&) { page(p); }},
        {"folder", [](QPainter& p, const QColor&) {
             // The left part of the top edge is 1.5 units higher than the rest, which forms the
             // tab. The yellow is fixed, so the ink colours the outline only.
             QPainterPath f;
             f.moveTo(1.5, 4);
             f.lineTo(6, 4);
             f.lineTo(7.5, 5.5);
             f.lineTo(14.5, 5.5);
             f.lineTo(14.5, 13.5);
             f.lineTo(1.5, 13.5);
             f.closeSubpath();
             p.fillPath(f, QColor(252, 220, 120));
             p.drawPath(f);
         }},
        {"disk", [](QPainter& p, const QColor& ink) {
             // The fill comes before the outline, here and in the pictograms below, because a fill
             // laid on afterwards would cover the inner half of the line. lighter(170) raises the
             // brightness of the ink by a factor of 1.7, so the tint follows the colour in the
             // list.
             p.fillRect(QRectF(2, 2, 12, 12), ink.lighter(170));
             p.drawRect(QRectF(2, 2, 12, 12));
             p.fillRect(QRectF(4.5, 2.5, 7, 4), Qt::white);
             p.drawRect(QRectF(4.5, 9, 7, 5));
         }},
        {"diskas", [](QPainter& p, const QColor& ink) {
             // The body is 10 units wide instead of the 12 of "disk", which frees the lower right
             // corner for the slanted pen stroke.
             p.fillRect(QRectF(2, 2, 10, 10), ink.lighter(170));
             p.drawRect(QRectF(2, 2, 10, 10));
             p.fillRect(QRectF(4, 2.5, 6, 3), Qt::white);
             p.drawLine(QPointF(9, 14.5), QPointF(14.5, 9));
         }},
        {"printer", [](QPainter& p, const QColor& ink) {
             // Painted from back to front: the feeding sheet, then the body from 6.5 to 11.5, then
             // the printed sheet, which starts at 10.5 and so covers the last unit of the body.
             p.fillRect(QRectF(4.5, 1.5, 7, 5), Qt::white);
             p.drawRect(QRectF(4.5, 1.5, 7, 5));
             p.fillRect(QRectF(1.5, 6.5, 13, 5), ink.lighter(170));
             p.drawRect(QRectF(1.5, 6.5, 13, 5));
             p.fillRect(QRectF(4.5, 10.5, 7, 4), Qt::white);
             p.drawRect(QRectF(4.5, 10.5, 7, 4));
         }},
        {"close", [](QPainter& p, const QColor&) {
             page(p);
             p.drawLine(QPointF(5.5, 7), QPointF(10.5, 12));
             p.drawLine(QPointF(10.5, 7), QPointF(5.5, 12));
         }},
        {"closeall", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(1.5, 1.5, 9, 10));
             // The white fill hides the part of the rear window that lies behind the front one;
             // without it both outlines would cross.
             p.fillRect(QRectF(4.5, 4.5, 10, 10), Qt::white);
             p.drawRect(QRectF(4.5, 4.5, 10, 10));
             p.drawLine(QPointF(7, 7), QPointF(12, 12));
             p.drawLine(QPointF(12, 7), QPointF(7, 12));
         }},
        {"exit", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(2.5, 1.5, 7, 13));
             // The arrow starts inside the door at x = 7 and crosses its right side at 9.5, so
             // that it reads as leaving.
             arrowLine(p, QPointF(7, 8), QPointF(14.5, 8));
         }},
        {"help", [](QPainter& p, const QColor& ink) {
             p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
             QFont f(QStringLiteral("DejaVu Sans"));
             // The size is in grid units and grows with the painter's scale: 10 here becomes 15
             // pixels in a 24-pixel picture.
             f.setPixelSize(10);
             f.setBold(true);
             p.setFont(f);
             p.setPen(ink);
             p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
         }},
        {"info", [](QPainter& p, const QColor& ink) {
             p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
             // Stem and dot are filled rectangles rather than lines, so their width of 1.6 does
             // not depend on the pen. The stem begins at 6.5 and the dot ends at 5.4, which leaves
             // a visible gap.
             p.fillRect(QRectF(7.2, 6.5, 1.6, 5.5), ink);
             p.fillRect(QRectF(7.2, 3.8, 1.6, 1.6), ink);
         }},
        {"undo", [](QPainter& p, const QColor&) {
             // drawArc takes sixteenths of a degree, counted anticlockwise from three o'clock,
             // hence the factors of 16 in this table. This one is the upper half of the ellipse,
             // with its ends at (13, 8.5) and (3, 8.5).
             p.drawArc(QRectF(3, 4, 10, 9), 0, 180 * 16);
             // The head covers y 7.5 to 10.5 and so swallows the left end of the arc at 8.5.
             arrowHead(p, QPointF(3, 10.5), QPointF(3, 7));
         }},
        {"redo", [](QPainter& p, const QColor&) {
             // Same arc as "undo"; only the side with the arrow head tells the two apart.
             p.drawArc(QRectF(3, 4, 10, 9), 0, 180 * 16);
             arrowHead(p, QPointF(13, 10.5), QPointF(13, 7));
         }},
        {"arrow", [](QPainter& p, const QColor& ink) {
             const QPolygonF a({{3, 1.5}, {3, 13}, {6, 10}, {8.5, 14.5}, {10.5, 13.5}, {8, 9}, {12, 9}});
             p.save();
             // The brush is set between save and restore, so the empty brush comes back for what
             // follows.
             p.setBrush(ink.lighter(200));
             p.drawPolygon(a);
             p.restore();
         }},
        {"scissors", [](QPainter& p, const QColor&) {
             p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
             p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
             // The blades cross at x = 8, so each one leads from a finger ring to the opposite
             // side at the top.
             p.drawLine(QPointF(6, 10), QPointF(12, 1.5));
             p.drawLine(QPointF(10, 10), QPointF(4, 1.5));
         }},
        {"pages", [](QPainter& p, const QColor&) {
             p.fillRect(QRectF(1.5, 1.5, 8, 10), Qt::white);
             p.drawRect(QRectF(1.5, 1.5, 8, 10));
             p.fillRect(QRectF(6.5, 4.5, 8, 10), Qt::white);
             p.drawRect(QRectF(6.5, 4.5, 8, 10));
         }},
        {"paste", [](QPainter& p, const QColor& ink) {
             // Order makes the depth: board first, then the clip on its upper edge, then the white
             // sheet over the lower right corner.
             p.fillRect(QRectF(2.5, 2.5, 10, 12), ink.lighter(170));
             p.drawRect(QRectF(2.5, 2.5, 10, 12));
             p.fillRect(QRectF(5, 1, 5, 3), Qt::white);
             p.drawRect(QRectF(5, 1, 5, 3));
             p.fillRect(QRectF(7.5, 7.5, 7, 7), Qt::white);
             p.drawRect(QRectF(7.5, 7.5, 7, 7));
         }},
        {"erase", [](QPainter& p, const QColor& ink) {
             const QPolygonF e({{2, 10}, {9, 3}, {14, 8}, {8, 14}, {5, 14}});
             p.save();
             p.setBrush(ink.lighter(190));
             p.drawPolygon(e);
             p.restore();
             // Runs parallel to the edge from (9, 3) to (14, 8) and parts the sleeve from the
             // rubbing end.
             p.drawLine(QPointF(5, 7), QPointF(10.5, 12.5));
         }},
        {"props", [](QPainter& p, const QColor&) {
             p.fillRect(QRectF(2.5, 1.5, 11, 13), Qt::white);
             p.drawRect(QRectF(2.5, 1.5, 11, 13));
             for (double y : {4.5, 7.5, 10.5}) p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
         }},
        {"line", [](QPainter& p, const QColor&) {
             p.drawLine(QPointF(2, 13), QPointF(14, 3));
             // The two handles are 2 units wide and centred on the ends of the line, (2, 13) and
             // (14, 3); move them together with the line.
             p.drawRect(QRectF(1, 12, 2, 2));
             p.drawRect(QRectF(13, 2, 2, 2));
         }},
        {"rect", [](QPainter& p, const QColor&) { p.drawRect(QRectF(2.5, 4.5, 11, 8)); }},
        {"polygon", [](QPainter& p, const QColor&) {
             QPolygonF poly;
             // Six corners at radius 6 about (8, 8), 60 degrees apart. i = 0 gives (14, 8) and i =
             // 1 gives about (11, 13.2), which is downwards because y grows down the picture.
             for (int i = 0; i < 6; ++i) poly << QPointF(8 + 6 * std::cos(i * M_PI / 3), 8 + 6 * std::sin(i * M_PI / 3));
             p.drawPolygon(poly);
         }},
        {"parallel", [](QPainter& p, const QColor&) {
             // The second line is the first one shifted by (3, 3), which keeps them parallel.
             p.drawLine(QPointF(2, 11), QPointF(11, 2));
             p.drawLine(QPointF(5, 14), QPointF(14, 5));
         }},
        {"circle", [](QPainter& p, const QColor&) {
             p.drawEllipse(QPointF(8, 8), 6, 6);
             p.drawPoint(QPointF(8, 8));
         }},
        {"arc", [](QPainter& p, const QColor&) {
             // Begins at 20 degrees and sweeps 200, ending at 220; the point after it marks the
             // centre of the same circle.
             p.drawArc(QRectF(2, 2, 12, 12), 20 * 16, 200 * 16);
             p.drawPoint(QPointF(8, 8));
         }},
        {"ellipse", [](QPainter& p, const QColor&) { p.drawEllipse(QPointF(8, 8), 6.5, 4); }},
        {"ellarc", [](QPainter& p, const QColor&) { p.drawArc(QRectF(1.5, 4, 13, 8), 10 * 16, 220 * 16); }},
        {"curve", [](QPainter& p, const QColor&) {
             QPainterPath c;
             c.moveTo(1.5, 12);
             // The control points lie at y = 0 and y = 18, outside the grid, but they only pull
             // the curve: it stays between its end heights of 12 and 4.
             c.cubicTo(4, 0, 9, 18, 14.5, 4);
             p.drawPath(c);
         }},
        {"point", [](QPainter& p, const QColor&) {
             p.drawLine(QPointF(3, 8), QPointF(13, 8));
             p.drawLine(QPointF(8, 3), QPointF(8, 13));
             p.drawEllipse(QPointF(8, 8), 3, 3);
         }},
        {"dim", [](QPainter& p, const QColor&) {
             p.drawLine(QPointF(2, 3), QPointF(2, 13));
             p.drawLine(QPointF(14, 3), QPointF(14, 13));
             // Two arrows from the middle outwards make one line with a head at both ends. They
             // stop half a unit short of the extension lines at 2 and 14.
             arrowLine(p, QPointF(8, 8), QPointF(2.5, 8));
             arrowLine(p, QPointF(8, 8), QPointF(13.5, 8));
         }},
        {"text", [](QPainter& p, const QColor& ink) {
             QFont f(QStringLiteral("DejaVu Serif"));
             f.setPixelSize(13);
             f.setBold(true);
             p.setFont(f);
             p.setPen(ink);
             p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
         }},
        {"leader", [](QPainter& p, const QColor&) {
             p.drawLine(QPointF(8, 4), QPointF(15, 4));
             // Shelf and arrow share the point (8, 4), which forms the bend of the leader.
             arrowLine(p, QPointF(8, 4), QPointF(2, 13));
         }},
        {"balloon", [](QPainter& p, const QColor&) {
             p.drawEllipse(QPointF(10, 6), 4.5, 4.5);
             // Starts about 4.6 units from the centre of the circle, just at its rim of radius
             // 4.5, so the line does not enter the balloon.
             p.drawLine(QPointF(7, 9.5), QPointF(2, 14));
         }},
        {"marker", [](QPainter& p, const QColor& ink) {
             p.save();
             p.setBrush(ink);
             p.drawPolygon(QPolygonF({{8, 2}, {14, 13}, {2, 13}}));
             p.restore();
         }},
        {"hatch", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
             // Each line joins the left side to the top at 45 degrees: d = 4 runs from (2.5, 6.5)
             // to (6.5, 2.5).
             for (double d : {4.0, 8.0, 12.0}) p.drawLine(QPointF(2.5, 2.5 + d), QPointF(2.5 + d, 2.5));
             p.drawLine(QPointF(6.5, 13.5), QPointF(13.5, 6.5));
         }},
        {"fill", [](QPainter& p, const QColor& ink) {
             p.fillRect(QRectF(2.5, 2.5, 11, 11), ink.lighter(150));
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
         }},
        {"symbol", [](QPainter& p, const QColor& ink) {
             QPolygonF star;
             for (int i = 0; i < 10; ++i) {
                 // Ten corners in steps of 36 degrees, with radius 6.5 for the even ones and 2.8
                 // for the odd ones, give five points. The start at -90 degrees puts the first tip
                 // straight up at (8, 2). The centre is at 8.5 rather than 8 because the lower
                 // tips reach down only to about 13.8.
                 const double r = (i % 2) ? 2.8 : 6.5, a = -M_PI / 2 + i * M_PI / 5;
                 star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
             }
             p.save();
             p.setBrush(ink.lighter(180));
             p.drawPolygon(star);
             p.restore();
         }},
        {"copy", [](QPainter& p, const QColor& ink) { shapeSquares(p, ink, true); }},
        {"move", [](QPainter& p, const QColor&) {
             arrowLine(p, QPointF(8, 8), QPointF(8, 1.5));
             arrowLine(p, QPointF(8, 8), QPointF(8, 14.5));
             arrowLine(p, QPointF(8, 8), QPointF(1.5, 8));
             arrowLine(p, QPointF(8, 8), QPointF(14.5, 8));
         }},
        {"rotate", [](QPainter& p, const QColor&) {
             // Starts at the top and sweeps three quarters anticlockwise to three o'clock, leaving
             // the upper right quarter open. The head at the top points into that gap, so the turn
             // reads as clockwise.
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
             arrowHead(p, QPointF(8, 2.5), QPointF(5, 2.8));
         }},
        {"mirror", [](QPainter& p, const QColor& ink) {
             // A copy of the current pen, so that ink and width stay and only the style changes.
             // The restore brings the solid pen back for the two triangles.
             QPen dash = p.pen();
             dash.setStyle(Qt::DashLine);
             p.save();
             p.setPen(dash);
             p.drawLine(QPointF(8, 1), QPointF(8, 15));
             p.restore();
             p.save();
             p.setBrush(ink.lighter(170));
             // The triangles are reflections about the axis x = 8: 6.5 answers to 9.5 and 1.5 to
             // 14.5. Only the left one is filled, which sets the source apart from its image.
             p.drawPolygon(QPolygonF({{6.5, 3}, {6.5, 13}, {1.5, 13}}));
             p.restore();
             p.drawPolygon(QPolygonF({{9.5, 3}, {9.5, 13}, {14.5, 13}}));
         }},
        {"scale", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(1.5, 6.5, 6, 6));
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             arrowLine(p, QPointF(7, 7), QPointF(12.5, 3.5));
         }},
        {"align", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(1.5, 8.5, 5, 5));
             p.drawRect(QRectF(9.5, 2.5, 5, 5));
             arrowLine(p, QPointF(4, 8), QPointF(9, 4.5));
         }},
        {"array", [](QPainter& p, const QColor&) {
             // Squares of side 3 at a pitch of 5 start at 1.5, 6.5 and 11.5, so the last one ends
             // at 14.5 and the margins are equal.
             for (int x = 0; x < 3; ++x)
                 for (int y = 0; y < 3; ++y) p.drawRect(QRectF(1.5 + x * 5, 1.5 + y * 5, 3, 3));
         }},
        {"corner", [](QPainter& p, const QColor&) {
             p.drawLine(QPointF(2, 14), QPointF(2, 6));
             // A quarter of a circle of radius 4 from (6, 2) to (2, 6), exactly where the two
             // straight lines end.
             p.drawArc(QRectF(2, 2, 8, 8), 90 * 16, 90 * 16);
             p.drawLine(QPointF(6, 2), QPointF(14, 2));
         }},
        {"trim", [](QPainter& p, const QColor&) {
             p.drawLine(QPointF(10, 1.5), QPointF(10, 14.5));
             p.drawLine(QPointF(1.5, 8), QPointF(10, 8));
             // The part to the right of the cutting line is dotted to show what is removed. It is
             // drawn last, so the pen need not be put back.
             QPen dash = p.pen();
             dash.setStyle(Qt::DotLine);
             p.setPen(dash);
             p.drawLine(QPointF(10, 8), QPointF(14.5, 8));
         }},
        {"join", [](QPainter& p, const QColor&) {
             p.drawLine(QPointF(1.5, 12), QPointF(8, 6));
             p.drawLine(QPointF(8, 6), QPointF(14.5, 12));
             p.drawEllipse(QPointF(8, 6), 1.5, 1.5);
         }},
        {"param", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(2.5, 5.5, 8, 8));
             arrowLine(p, QPointF(10.5, 5.5), QPointF(14.5, 1.5));
             p.drawLine(QPointF(2.5, 2), QPointF(10.5, 2));
         }},
        {"calc", [](QPainter& p, const QColor& ink) {
             p.fillRect(QRectF(3, 1.5, 10, 13), ink.lighter(180));
             p.drawRect(QRectF(3, 1.5, 10, 13));
             p.fillRect(QRectF(4.5, 3, 7, 3), Qt::white);
             // Three columns and two rows of keys: x is 4.5, 7 and 9.5, y is 8 and 11, which stays
             // inside the case.
             for (int x = 0; x < 3; ++x)
                 for (int y = 0; y < 2; ++y) p.drawRect(QRectF(4.5 + x * 2.5, 8 + y * 3, 1.5, 1.5));
         }},
        {"ruler", [](QPainter& p, const QColor& ink) {
             p.fillRect(QRectF(1.5, 5.5, 13, 5), ink.lighter(180));
             p.drawRect(QRectF(1.5, 5.5, 13, 5));
             // Gives five ticks, at 3.5, 6, 8.5, 11 and 13.5; the next would be at 16, outside the
             // ruler.
             for (double x = 3.5; x < 14; x += 2.5) p.drawLine(QPointF(x, 5.5), QPointF(x, 8));
         }},
        {"origin", [](QPainter& p, const QColor&) {
             arrowLine(p, QPointF(3, 13), QPointF(3, 2));
             arrowLine(p, QPointF(3, 13), QPointF(14, 13));
             p.drawEllipse(QPointF(3, 13), 1.5, 1.5);
         }},
        {"grid", [](QPainter& p, const QColor&) {
             // Both loops take 3, 7 and 11, so there are nine points, and the circle below
             // surrounds the middle one.
             for (double a = 3; a < 15; a += 4)
                 for (double b = 3; b < 15; b += 4) p.drawPoint(QPointF(a, b));
             p.drawEllipse(QPointF(7, 7), 2, 2);
         }},
        {"layers", [](QPainter& p, const QColor& ink) {
             // Counts down so that the lowest sheet, at y = 10, is painted first and the top one,
             // at y = 3, last. The filled brush lets each sheet hide part of the one below it;
             // only the top one is tinted.
             for (int i = 2; i >= 0; --i) {
                 const double y = 3 + i * 3.5;
                 const QPolygonF l({{8, y}, {14.5, y + 3}, {8, y + 6}, {1.5, y + 3}});
                 p.save();
                 p.setBrush(i == 0 ? ink.lighter(170) : QColor(Qt::white));
                 p.drawPolygon(l);
                 p.restore();
             }
         }},
        {"zoomin", [](QPainter& p, const QColor&) {
             magnifier(p);
             // Needed because magnifier() leaves its thick handle pen behind, which would clog the
             // sign inside the lens.
             p.setPen(QPen(p.pen().color(), 1.2));
             p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
             p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
         }},
        {"zoomout", [](QPainter& p, const QColor&) {
             magnifier(p);
             p.setPen(QPen(p.pen().color(), 1.2));
             p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
         }},
        {"zoomall", [](QPainter& p, const QColor&) {
             magnifier(p);
             p.setPen(QPen(p.pen().color(), 1.0));
             p.drawRect(QRectF(4.5, 4.5, 4, 4));
         }},
        {"redraw", [](QPainter& p, const QColor&) {
             // Two arcs of 150 degrees, from 30 to 180 and from 210 to 360, with gaps of 30
             // degrees between them. The second head is the first one turned by half a circle
             // about (8, 8).
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
             arrowHead(p, QPointF(3.2, 5.5), QPointF(5, 3.5));
             arrowHead(p, QPointF(12.8, 10.5), QPointF(11, 12.5));
         }},
        {"scroll", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
             arrowLine(p, QPointF(5, 8), QPointF(12, 8));
         }},
        {"scrl", [](QPainter& p, const QColor&) { arrowLine(p, QPointF(14, 8), QPointF(2, 8)); }},
        {"scrr", [](QPainter& p, const QColor&) { arrowLine(p, QPointF(2, 8), QPointF(14, 8)); }},
        {"scru", [](QPainter& p, const QColor&) { arrowLine(p, QPointF(8, 14), QPointF(8, 2)); }},
        {"scrd", [](QPainter& p, const QColor&) { arrowLine(p, QPointF(8, 2), QPointF(8, 14)); }},
        {"window", [](QPainter& p, const QColor& ink) {
             p.fillRect(QRectF(1.5, 2.5, 13, 11), Qt::white);
             p.fillRect(QRectF(1.5, 2.5, 13, 3), ink.lighter(150));
             // The frame comes after the white area and the title strip, since both reach up to
             // its line.
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
         }},
        {"cascade", [](QPainter& p, const QColor&) {
             for (int i = 0; i < 3; ++i) {
                 // Each window is moved by 3 units both ways, and its white fill covers the one
                 // before it, so the last one lies in front.
                 p.fillRect(QRectF(1.5 + i * 3, 1.5 + i * 3, 8, 7), Qt::white);
                 p.drawRect(QRectF(1.5 + i * 3, 1.5 + i * 3, 8, 7));
             }
         }},
        {"tile", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(1.5, 2.5, 6, 11));
             p.drawRect(QRectF(8.5, 2.5, 6, 11));
         }},
        {"arrange", [](QPainter& p, const QColor&) {
             for (double x : {1.5, 6.0, 10.5}) p.drawRect(QRectF(x, 11, 4, 3));
         }},
        {"split", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
             p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
         }},
        {"web", [](QPainter& p, const QColor&) {
             p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
             p.drawEllipse(QPointF(8, 8), 3, 6.5);
             p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
         }},
        {"pdf", [](QPainter& p, const QColor&) {
             page(p);
             p.fillRect(QRectF(4.5, 7, 7, 5), QColor(200, 30, 30));
         }},
        {"menu", [](QPainter& p, const QColor& ink) {
             p.fillRect(QRectF(2.5, 1.5, 11, 13), Qt::white);
             p.drawRect(QRectF(2.5, 1.5, 11, 13));
             p.fillRect(QRectF(2.5, 1.5, 11, 3), ink.lighter(150));
             for (double y : {7.0, 10.0}) p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
         }},
        {"gear", [](QPainter& p, const QColor& ink) {
             QPolygonF g;
             for (int i = 0; i < 16; ++i) {
                 // Sixteen corners in steps of 22.5 degrees with alternating radii of 6.8 and 4.8
                 // give eight teeth.
                 const double r = (i % 2) ? 4.8 : 6.8, a = i * M_PI / 8;
                 g << QPointF(8 + r * std::cos(a), 8 + r * std::sin(a));
             }
             p.save();
             p.setBrush(ink.lighter(170));
             p.drawPolygon(g);
             p.restore();
             p.drawEllipse(QPointF(8, 8), 2, 2);
         }},
        {"group", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
             p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
             p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
         }},
        {"outcmd", [](QPainter& p, const QColor& ink) {
             p.fillRect(QRectF(1.5, 2.5, 13, 11), ink.lighter(180));
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             arrowLine(p, QPointF(4, 11), QPointF(11, 5));
         }},
        {"cube", [](QPainter& p, const QColor& ink) {
             p.save();
             p.setBrush(ink.lighter(170));
             // Only the top face is tinted. The two side faces share its edges and meet at (8,
             // 7.5), so a change to one face must be made in its neighbours.
             p.drawPolygon(QPolygonF({{8, 1.5}, {14, 4.5}, {8, 7.5}, {2, 4.5}}));
             p.restore();
             p.drawPolygon(QPolygonF({{2, 4.5}, {8, 7.5}, {8, 14.5}, {2, 11.5}}));
             p.drawPolygon(QPolygonF({{14, 4.5}, {8, 7.5}, {8, 14.5}, {14, 11.5}}));
         }},
        {"image", [](QPainter& p, const QColor&) {
             // Sky and hills have fixed colours; the ink shows only in the outlines.
             p.fillRect(QRectF(1.5, 2.5, 13, 11), QColor(200, 228, 255));
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             p.save();
             p.setBrush(QColor(70, 150, 60));
             p.drawPolygon(QPolygonF({{2, 13}, {6.5, 7}, {9, 10}, {11, 8}, {14, 13}}));
             p.restore();
         }},
        {"place", [](QPainter& p, const QColor&) {
             page(p);
             arrowLine(p, QPointF(5.5, 7), QPointF(10, 11.5));
         }},
        {"sheet", [](QPainter& p, const QColor&) {
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             p.drawRect(QRectF(3, 4, 10, 8));
             // This small box ends at (13, 12), the lower right corner of the inner frame, where a
             // title block sits.
             p.drawRect(QRectF(9, 9.5, 4, 2.5));
         }},
        {"clip", [](QPainter& p, const QColor&) {
             QPen dash = p.pen();
             dash.setStyle(Qt::DashLine);
             p.save();
             p.setPen(dash);
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
             p.restore();
             // Drawn after the restore, so the line is solid, and it runs past the dashed window
             // at both ends.
             p.drawLine(QPointF(1, 15), QPointF(15, 1));
         }},
        {"block", [](QPainter& p, const QColor& ink) {
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.save();
             p.setBrush(ink.lighter(170));
             p.drawEllipse(QPointF(6, 6), 3, 3);
             p.drawRect(QRectF(7.5, 8.5, 5, 4));
             p.restore();
         }},
        {"trace", [](QPainter& p, const QColor&) {
             QPen dash = p.pen();
             dash.setStyle(Qt::DotLine);
             p.save();
             p.setPen(dash);
             // The full circle is dotted and its left half is then drawn solid on the same radius
             // of 6, as if the tracing were half done.
             p.drawEllipse(QPointF(8, 8), 6, 6);
             p.restore();
             p.drawArc(QRectF(2, 2, 12, 12), 90 * 16, 180 * 16);
         }},
        {"offset", [](QPainter& p, const QColor&) {
             // Both arcs have their centre at (8, 10), with radii 6 and 3, so they stay the same
             // distance apart.
             p.drawArc(QRectF(2, 4, 12, 12), 0, 180 * 16);
             p.drawArc(QRectF(5, 7, 6, 6), 0, 180 * 16);
         }},
        {"cloud", [](QPainter& p, const QColor&) {
             // The bumps are 4.5 wide but only 3.5 apart, so neighbours overlap by one unit and
             // the outline has no gaps.
             for (int i = 0; i < 4; ++i) p.drawArc(QRectF(1 + i * 3.5, 5, 4.5, 4.5), 0, 180 * 16);
             for (int i = 0; i < 4; ++i) p.drawArc(QRectF(1 + i * 3.5, 8, 4.5, 4.5), 180 * 16, 180 * 16);
         }},
        {"hole", [](QPainter& p, const QColor&) {
             p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
             p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
             p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
         }},
        {"square", [](QPainter& p, const QColor& ink) {
             // Also the picture for a shape name that is not in this table: render() fetches it
             // with at(), which throws if the entry is gone.
             p.fillRect(QRectF(2.5, 2.5, 11, 11), ink.lighter(180));
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
         }},
    };
    return table;
}

// One picture of side n: the pictogram on the transparent colour, its mark in the corner.
QImage render(const Item& item, int n) {
    // The picture is drawn with smooth edges on a transparent ground first and turned into solid
    // colours afterwards. The painter lives in a block of its own, so it has finished before the
    // pixels are read.
    QImage art(n, n, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    {
        QPainter p(&art);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(n / 16.0, n / 16.0);
        // The width is in grid units: 1.0 makes 1.5 pixels at size 24, while 1.15 stays 1.15
        // pixels at size 16, where a thinner line would lose too much in the alpha cut below.
        p.setPen(QPen(item.ink, n >= 24 ? 1.0 : 1.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const auto& table = pictograms();
        // An unknown shape name is not an error: the plain square is drawn instead, so a slip in
        // the list shows up only in the picture.
        const auto it = table.find(item.shape);
        (it != table.end() ? it->second : table.at(QStringLiteral("square")))(p, item.ink);
        if (item.mark != QLatin1String("-")) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(n >= 24 ? 7 : 6);
            f.setBold(true);
            // From here on sizes are real pixels, because the mark has its own font size for each
            // picture size and must not be scaled again.
            p.resetTransform();
            p.setFont(f);
            // The box touches the lower right corner: at n = 24 it is 8 x 9 from (16, 15), at n =
            // 16 it is 7 x 7 from (9, 9). Its white ground covers the pictogram there to keep the
            // mark legible.
            const QRectF box(n - (n >= 24 ? 8 : 7), n - (n >= 24 ? 9 : 7), n >= 24 ? 8 : 7, n >= 24 ? 9 : 7);
            p.fillRect(box, QColor(255, 255, 255));
            p.setPen(QColor(160, 0, 0));
            p.drawText(box, Qt::AlignCenter, item.mark);
        }
    }
    // Edges are solid or background, so the transparent colour marks the background only.
    QImage out(n, n, QImage::Format_RGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const QRgb c = art.pixel(x, y);
            // Pixels with less than 110 of 255 in alpha become background. The others get their
            // own colour at full strength instead of a blend: black at alpha 128 turns solid
            // black, at alpha 100 it turns into the key colour.
            if (qAlpha(c) < 110) {
                out.setPixel(x, y, kKey.rgb());
                continue;
            }
            QColor solid = QColor::fromRgba(c);
            solid.setAlpha(255);
            // A drawn grey equal to the key would become a hole in the picture; one level darker
            // looks the same and stays solid.
            if (solid.rgb() == kKey.rgb()) solid = QColor(191, 191, 191);
            out.setPixel(x, y, solid.rgb());
        }
    return out;
}

// Spreads the pictures over the strips in list order and stops at the first failure, with the
// earlier strips already written. The ids must not be empty, since their number is a divisor.
bool writeStrips(const QList<Item>& items, int n, const QList<int>& ids, const QString& folder) {
    // Rounds up: 100 pictures on 7 strips give 106 / 7 = 15, so six strips hold 15 and the last
    // holds 10. The share depends on the list length: 105 pictures still give 15, but 106 give 16,
    // which moves pictures to other strips and positions.
    const int per = int((items.size() + ids.size() - 1) / ids.size());
    int at = 0;
    for (int id : ids) {
        // The last strips may get fewer pictures or none: 8 pictures on 7 strips give 2, 2, 2, 2,
        // 0, 0, 0.
        const int count = int(std::min<qsizetype>(per, items.size() - at));
        // An unused strip is still one picture wide and filled with the key colour, because an
        // image of zero width could not be saved.
        QImage strip(std::max(count, 1) * n, n, QImage::Format_RGB32);
        strip.fill(kKey);
        QPainter p(&strip);
        for (int i = 0; i < count; ++i) p.drawImage(i * n, 0, render(items[at + i], n));
        // The painter has to let go of the strip before it is saved.
        p.end();
        at += count;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Encoding into memory first means that a failure here leaves the file on disk untouched.
        if (!strip.save(&buffer, "XPM")) return false;
        if (!plat::writeFileAtomic(folder + QStringLiteral("/%1.xpm").arg(id), bytes)) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Must exist before a picture is drawn, because the text in some pictograms and marks needs
    // Qt's fonts.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_bar_pictures <bar_pictures.txt> <output folder>\n");
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return 1;
    QList<Item> items;
    for (const QByteArray& raw : list.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Only a "#" at the start of the line makes it a comment, so a colour such as #204080 in
        // the third field is read normally.
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // A line with too few fields ends the run before any strip is written. Fields are parted
        // by spaces, and those after the fourth are ignored.
        if (f.size() < 4) return 1;
        // The command id in f[0] is not used here; the position in the list alone decides where a
        // picture lands.
        items.append({f[1], QColor(f[2]), f[3]});
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    // The larger strips are only tried when the smaller ones succeeded. With seven ids here and
    // eight below, the same picture can fall into strips of different rank.
    const bool ok = writeStrips(items, 16, {200, 201, 202, 203, 204, 205, 206}, out) &&
                    writeStrips(items, 24, {250, 251, 252, 253, 254, 255, 256, 257}, out);
    std::printf("%lld pictures\n", static_cast<long long>(items.size()));
    return ok ? 0 : 1;
}
