#include "ui/kit/line_sample.h"

#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace tvui {
namespace {

const char16_t* const kStandardNames[8] = {u"実線", u"短破線", u"点線", u"短一点鎖線",
                                           u"短二点鎖線", u"長破線", u"長一点鎖線", u"長二点鎖線"};
constexpr char16_t kUserName[] = u"ﾕｰｻﾞｰ定義";

} // namespace

QString LineStyleName(int style) {
    if (style >= 0 && style < 8) return QString::fromUtf16(kStandardNames[style]);
    return QString::fromUtf16(kUserName) + QString::number(style - 7);
}

QString LineTypeName(int number) {
    return number >= 0 && number < 16 ? LineStyleName(number) : QString::number(number);
}

QString LineStyleNameWidest() { return QString::fromUtf16(kUserName) + QStringLiteral("9X"); }

double ScreenDotPerMM(const QWidget* w) {
    const QScreen* s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s || !(s->physicalSize().width() > 0)) return 96.0 / 25.4;
    return s->geometry().width() / s->physicalSize().width();
}

void DrawLineStyleSample(QPainter* dc, const QRect& box, int x0, int x1, int style, COLORREF colour,
                         const QWidget* w) {
    if (x1 <= x0 || box.height() <= 0 || box.width() <= 0) return;
    QImage sample(box.size(), QImage::Format_ARGB32_Premultiplied);
    sample.fill(Qt::transparent);
    {
        CImageDC sampleDC(&sample);
        CPen pen(PS_SOLID, 0, colour);
        sampleDC.SelectObject(&pen);
        CKDC::sm_ckLType.kSetDCLType(ScreenDotPerMM(w));
        const double y = box.height() / 2;
        _kDrawLine(&sampleDC, style, tagDVT2D{double(x0 - box.left()), y}, tagDVT2D{double(x1 - box.left()), y});
    }
    dc->drawImage(box.topLeft(), sample);
}

} // namespace tvui
