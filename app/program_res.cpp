/*
 * Maps resource numbers to embedded pictures, icon files and text, and turns dialog measures into
 * pixels. The loaders answer an unknown number with an empty object rather than an error, so a
 * caller has to test the result. CDuDialogUnits measures a font once for two base sizes, and
 * rect() sends each of its four values through x() or y(), which round in mulDiv.
 */
#include "app/program_res.h"

#include "platform/gdi_types.h"
#include "ui/kit/kit_font.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>
#include <cstdint>

namespace {

// MulDiv: value x numerator / denominator rounded half away from zero.
int mulDiv(int value, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t p = int64_t(value) * numerator;
    // Adding the denominator before dividing by twice its size does the rounding: 2 x 7 / 4
    // becomes (28 + 4) / 8 = 4.
    const int64_t q = (std::llabs(p) * 2 + std::llabs(denominator)) / (std::llabs(int64_t(denominator)) * 2);
    return int(((p < 0) != (denominator < 0)) ? -q : q);
}

const char16_t kSocketsFailed[] = u"Windows ｿｹｯﾄの初期化に失敗しました。";

} // namespace

const DuVersionInfo& duVersionInfo() {
    static const DuVersionInfo info{"13.1.3.0", "2013 Rev1.3", "T-Vane LT", "TvaneLt", "TvaneLt", "TvaneLt",
                                    0x0411, 1200};
    return info;
}

QString duLoadString(UINT id) {
    if (id == IDS_SOCKETS_INIT_FAILED) return QString::fromUtf16(kSocketsFailed);
    return {};
}

QImage duLoadBitmap(UINT id) {
    if (id != IDB_ZIL_ABOUT && id != IDB_ZIL_LOGO) return {};
    const QImage image(QStringLiteral(":/tvanelt/bitmap/%1.png").arg(id));
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB888);
}

QIcon duLoadIcon(UINT id) {
    if (id != IDR_DUDAV_ICON) return {};
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/tvanelt/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(kDuIconName)),
                     QSize(size, size));
    return icon;
}

CDuDialogUnits::CDuDialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int cx = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // 52 letters over 26 is twice the average width, so adding 1 and halving rounds it: 390 gives
    // 15, then 8.
    m_nBaseX = std::max(1, (cx / 26 + 1) / 2);
    m_nBaseY = std::max(1, fm.height());
}

int CDuDialogUnits::x(int units) const { return mulDiv(units, m_nBaseX, 4); }

int CDuDialogUnits::y(int units) const { return mulDiv(units, m_nBaseY, 8); }

QRect CDuDialogUnits::rect(int left, int top, int width, int height) const {
    return QRect(x(left), y(top), x(width), y(height));
}

QFont duDialogFont() {
    LOGFONTW lf{};
    const char16_t face[] = u"ＭＳ Ｐ明朝";
    // Both bounds stop short of the end, which leaves the terminating zero from the initialiser in
    // place.
    for (size_t i = 0; i + 1 < sizeof(face) / sizeof(face[0]) && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = face[i];
    lf.lfHeight = 90;
    QFont font;
    tvui::createPointFont(lf, font);
    return font;
}
