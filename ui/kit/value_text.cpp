#include "ui/kit/value_text.h"

#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "platform/numfmt.h"

#include <algorithm>
#include <cmath>

QString _kGetDecimalFormat(double v, int d) {
    const QString g = plat::formatW(u"%g", v);
    const qsizetype dot = g.indexOf(u'.');
    if (dot < 0 || g.size() - dot - 1 == d) return QStringLiteral("%g");
    return plat::formatW(u"%%.%df", std::clamp(int(dot) + d, 0, 60));
}

QString _kFormatDecimal(double v, int d) {
    const QString fmt = _kGetDecimalFormat(v, d);
    return plat::formatW(reinterpret_cast<const char16_t*>(fmt.utf16()), v);
}

QString _kFormatAngleText(double a, BOOL dms) {
    const int dec = std::min(CKUi::sm_nDecA, 9);
    if (!std::isfinite(a)) return plat::formatW(u"%.15g", a);
    if (!dms) return plat::formatW(u"%.15g", kiRound(a, dec) + 0.0);
    const bool negative = a < 0.0;
    const double x = std::fabs(a);
    double deg = std::trunc(x);
    const double m = (x - deg) * 60.0;
    double min = std::trunc(m);
    double sec = kiRound((m - min) * 60.0, dec);
    // Round first, then carry.
    if (sec >= 60.0) {
        sec -= 60.0;
        min += 1.0;
    }
    if (min >= 60.0) {
        min -= 60.0;
        deg += 1.0;
    }
    sec = kiRound(sec, dec) + 0.0;
    const QString text = plat::formatW(u"%.0f %.0f %.15g", deg, min, sec);
    return negative && (deg != 0.0 || min != 0.0 || sec != 0.0) ? QStringLiteral("-") + text : text;
}
