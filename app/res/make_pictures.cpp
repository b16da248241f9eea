// Draws the program's pictures: the about picture (bitmap/4000.png), the splash picture (4001, pure
// blue where the desktop is to show through) and the program icon at 16, 32, 48 and 256 pixels.
// Run once with the output folder as argument (QT_QPA_PLATFORM=offscreen works); the results
// are kept in app/res.

#include "platform/atomic_file.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Pixel size of both the about and the splash picture; the card inside the splash is derived from
// it.
constexpr int kW = 606, kH = 299;

// Three blades about a hub: the program's mark, in a square of side s at (x, y).
void drawVane(QPainter& p, qreal x, qreal y, qreal s, const QColor& blade, const QColor& hub) {
    // Moves the origin to the middle of the square, so the blades can turn about (0, 0); the
    // restore undoes both the shift and the turns.
    p.save();
    p.translate(x + s / 2, y + s / 2);
    for (int i = 0; i < 3; ++i) {
        QPainterPath path;
        path.moveTo(0, 0);
        // Out along one curve to the tip and back along another. All numbers are shares of s, so
        // the mark scales freely: with s = 130 the tip is at (59.8, -15.6).
        path.cubicTo(s * 0.10, -s * 0.18, s * 0.34, -s * 0.30, s * 0.46, -s * 0.12);
        path.cubicTo(s * 0.32, -s * 0.04, s * 0.16, s * 0.02, 0, 0);
        p.fillPath(path, blade);
        p.rotate(120);
    }
    // Drawn after the blades to cover the point where they meet.
    p.setBrush(hub);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0, 0), s * 0.08, s * 0.08);
    p.restore();
}

// A small drawing of a part with centre lines and one dimension, in the area r.
void drawPart(QPainter& p, const QRectF& r, const QColor& ink) {
    p.save();
    QPen pen(ink, 1.6);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // Leaves 30 units free below the part for the dimension. In an area of 150 x 150 it is 130 x
    // 100, with its middle 70 below the top; the area's middle is at 75, hence the -5 for circles
    // and centre lines.
    p.drawRect(QRectF(r.left() + 10, r.top() + 20, r.width() - 20, r.height() - 50));
    p.drawEllipse(c + QPointF(0, -5), 26, 26);
    p.drawEllipse(c + QPointF(0, -5), 12, 12);
    QPen centre(ink, 0.8, Qt::DashDotLine);
    p.setPen(centre);
    p.drawLine(QPointF(c.x() - 40, c.y() - 5), QPointF(c.x() + 40, c.y() - 5));
    p.drawLine(QPointF(c.x(), c.y() - 45), QPointF(c.x(), c.y() + 35));
    p.setPen(QPen(ink, 0.8));
    const qreal yd = r.bottom() - 12;
    p.drawLine(QPointF(r.left() + 10, yd), QPointF(r.right() - 10, yd));
    for (qreal xe : {r.left() + 10, r.right() - 10}) {
        // Turns the strokes of each arrow head inwards, so that both tips point outwards at the
        // ends of the dimension line.
        const qreal d = xe < c.x() ? 6 : -6;
        p.drawLine(QPointF(xe, yd), QPointF(xe + d, yd - 3));
        p.drawLine(QPointF(xe, yd), QPointF(xe + d, yd + 3));
        p.drawLine(QPointF(xe, yd - 8), QPointF(xe, r.bottom() - 30));
    }
    p.restore();
}

// The common content: the mark, the name and the drawing, on the rectangle r.
void drawContent(QPainter& p, const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(246, 248, 244));
    g.setColorAt(1, QColor(214, 226, 220));
    // Covers the whole of r, which matters because aboutPicture() and the splash card hand over
    // images whose pixels are not yet set.
    p.fillRect(r, g);
    p.setPen(QPen(QColor(190, 206, 198), 1));
    for (qreal x = r.left() + 12; x < r.right(); x += 24) p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    for (qreal y = r.top() + 12; y < r.bottom(); y += 24) p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    // Switched on only after the grid, so that its one-pixel lines stay crisp.
    p.setRenderHint(QPainter::Antialiasing, true);
    drawVane(p, r.left() + 26, r.top() + 40, 130, QColor(24, 110, 92), QColor(200, 120, 30));
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(28, 52, 64));
    p.drawText(QRectF(r.left() + 170, r.top() + 50, 260, 70), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("T-Vane"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(34);
    p.setFont(sub);
    p.setPen(QColor(200, 120, 30));
    p.drawText(QRectF(r.left() + 172, r.top() + 118, 200, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LT"));
    QFont note(QStringLiteral("DejaVu Sans"));
    note.setPixelSize(15);
    p.setFont(note);
    p.setPen(QColor(60, 80, 86));
    p.drawText(QRectF(r.left() + 172, r.top() + 170, 260, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("2D drafting"));
    drawPart(p, QRectF(r.right() - 170, r.top() + 40, 150, 150), QColor(28, 52, 64));
    p.setRenderHint(QPainter::Antialiasing, false);
    // Painted last, so the dark band hides the grid lines in the bottom 34 pixels.
    p.fillRect(QRectF(r.left(), r.bottom() - 34, r.width(), 34), QColor(28, 52, 64));
}

QImage aboutPicture() {
    QImage img(kW, kH, QImage::Format_RGB888);
    QPainter p(&img);
    drawContent(p, QRectF(0, 0, kW, kH));
    return img;
}

QImage splashPicture() {
    QImage img(kW, kH, QImage::Format_RGB888);
    // The blue must be exactly this value, since it marks the see-through area; it remains in a
    // border of 20 pixels and outside the rounded corners.
    img.fill(QColor(0, 0, 255));
    // The content gets an image of its own, 566 x 259, so that smooth drawing happens away from
    // the blue.
    QImage card(kW - 40, kH - 40, QImage::Format_RGB888);
    {
        QPainter p(&card);
        drawContent(p, QRectF(0, 0, card.width(), card.height()));
    }
    // The card's corners are cut square-edged (no blending with the see-through blue).
    QPainter p(&img);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(20, 20, card.width(), card.height()), 18, 18);
    // This painter must keep antialiasing off, or the rim of the clip could mix card and blue into
    // colours that are no longer see-through.
    p.setClipPath(rounded);
    p.drawImage(20, 20, card);
    return img;
}

QImage icon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // One sixteenth of the size is left free on each side: 1 pixel at 16 and 16 pixels at 256.
    const qreal m = size / 16.0;
    QPainterPath back;
    back.addRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), size * 0.18, size * 0.18);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, QColor(246, 248, 244));
    g.setColorAt(1, QColor(200, 216, 208));
    p.fillPath(back, g);
    // The outline never gets thinner than one pixel: sizes 16 to 48 use 1, size 256 about 5.3.
    p.setPen(QPen(QColor(28, 52, 64), std::max<qreal>(1.0, size / 48.0)));
    p.drawPath(back);
    drawVane(p, size * 0.12, size * 0.14, size * 0.76, QColor(24, 110, 92), QColor(200, 120, 30));
    return img;
}

// The picture as a PNG file, written whole or not at all.
bool savePng(const QImage& image, const QString& path) {
    // The PNG is built in memory, so an encoding failure ends the chain before the file is
    // touched.
    QByteArray png;
    QBuffer buffer(&png);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") && plat::writeFileAtomic(path, png);
}

} // namespace

int main(int argc, char** argv) {
    plat::ignoreFileSizeSignal();
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The folders must exist before the pictures are saved into them.
    bool ok = out.mkpath(QStringLiteral("bitmap"));
    // The call stands before "&& ok", so an earlier failure does not skip it: the rest is still
    // written and the exit code reports the failure.
    ok = savePng(aboutPicture(), out.filePath(QStringLiteral("bitmap/4000.png"))) && ok;
    ok = savePng(splashPicture(), out.filePath(QStringLiteral("bitmap/4001.png"))) && ok;
    for (int size : {16, 32, 48, 256}) {
        // Both places take the size, so 48 gives icons/hicolor/48x48/apps. duLoadIcon() asks for
        // the same sizes, folders and file name, so change them together.
        const QString dir = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        ok = out.mkpath(dir) && ok;
        ok = savePng(icon(size), out.filePath(dir + QStringLiteral("/tvane-lt.png"))) && ok;
    }
    return ok ? 0 : 1;
}
