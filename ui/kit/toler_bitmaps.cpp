#include "ui/kit/toler_bitmaps.h"

#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "db/special/toler.h"
#include "db/special/toler_data.h"

#include <QFont>
#include <QPainter>

namespace tvui {
namespace {

constexpr QRgb kTolPicGround = qRgb(255, 255, 255);
constexpr UINT kTolPicFirstSymbol = 9134, kTolPicLastSymbol = 9147, kTolPicCircle = 9148, kTolPicSphere = 9149, kTolPicNone = 9150,
               kTolPicFirstLetter = 9151;

// The characteristic symbol of code (1-14) through the drawing surface, in a square of the
// picture's height centred in it.
void tolPicSymbol(QImage& image, int code) {
    CImageDC dc(&image);
    CKDC kdc;
    const double side = image.height() - 4.0;
    kdc.kInit(image.width() / 2.0, image.height() / 2.0, side, -side);
    const CRect rect(0, 0, image.width(), image.height());
    kdc.kOnViewDraw(nullptr, &dc, rect, rect);
    kdc.kBeginDraw();
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    _CMbTolerD::s_ckDrawTolerSym(&kdc, tagDVT2D{0.0, 0.0}, tagDVT2D{1.0, 0.0}, code, 1.0);
    dc.SelectObject(old);
    kdc.kEndDraw();
}

QFont tolPicFont(int pixels) {
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

// A zone sign: the prefix text of the frames (kind 2 the diameter, 1 the sphere).
void tolPicSign(QImage& image, int kind) {
    QString text;
    if (!CZlToler::s_coGetTolerSyCirc(kind, text)) return;
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setFont(tolPicFont(image.height() - 4));
    p.drawText(image.rect(), Qt::AlignCenter, text);
}

// A material-condition letter (code 1-5) in a circle, as the frames mark it.
void tolPicLetter(QImage& image, int code) {
    QString letter;
    if (!_CMbTolerD::s_coGetTolerForm(code, letter)) return;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.0));
    const double r = (image.height() - 3) / 2.0;
    const QPointF c(image.width() / 2.0, image.height() / 2.0);
    p.drawEllipse(c, r, r);
    p.setFont(tolPicFont(int(r * 1.3)));
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, letter);
}

} // namespace

QImage DrawTolerBitmap(UINT id) {
    if (id < kTolerBitmapFirst || id > kTolerBitmapLast || id == 9155) return QImage();
    QImage image(kTolerBitmapW, kTolerBitmapH, QImage::Format_RGB32);
    image.fill(kTolPicGround);
    if (id <= kTolPicLastSymbol)
        tolPicSymbol(image, int(id - kTolPicFirstSymbol) + 1);
    else if (id == kTolPicCircle)
        tolPicSign(image, 2);
    else if (id == kTolPicSphere)
        tolPicSign(image, 1);
    else if (id >= kTolPicFirstLetter && id != kTolPicNone)
        tolPicLetter(image, id == 9156 ? 5 : int(id - kTolPicFirstLetter) + 1);
    image.setPixel(0, 0, kTolPicGround);
    return image;
}

} // namespace tvui
