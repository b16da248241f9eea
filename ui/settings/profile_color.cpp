#include "ui/settings/profile_color.h"

#include "platform/paths.h"
#include "ui/settings/profile_scan.h"
#include "ui/settings/ui_paths.h"

CkProfileColor::CkProfileColor() : CkProfile(nullptr, u"TvColr.ini") {}

CkProfileColor::~CkProfileColor() = default;

int CkProfileColor::readSection(QStringView section, COLORREF* colors, int count) {
    for (int i = 1; i <= count; ++i) {
        const QString text = ReadText(section, tvui::numberedKey(u"Color", i));
        if (text.isEmpty()) {
            if (i == 1) return 0;
            continue;
        }
        int rgb[3] = {0, 0, 0};
        tvui::scanInts(text, u' ', rgb, 3);
        colors[i - 1] = RGB(rgb[0], rgb[1], rgb[2]);
    }
    return 1;
}

void CkProfileColor::writeSection(QStringView section, const COLORREF* colors, int count) {
    for (int i = 1; i <= count; ++i) {
        const COLORREF c = colors[i - 1];
        WriteText(section, tvui::numberedKey(u"Color", i),
                  QStringLiteral("%1 %2 %3").arg(GetRValue(c)).arg(GetGValue(c)).arg(GetBValue(c)));
    }
}

int CkProfileColor::ReadColor(COLORREF* user, int nUser, COLORREF* cline, int nCline, COLORREF* extent,
                              int nExtent) {
    if (user) readSection(u"UserColor", user, nUser);
    if (cline) readSection(u"CLineColor", cline, nCline);
    if (extent) readSection(u"ExtentColor", extent, nExtent);
    return 1;
}

int CkProfileColor::WriteColor(const COLORREF* user, int nUser, const COLORREF* cline, int nCline,
                               const COLORREF* extent, int nExtent) {
    if (user) writeSection(u"UserColor", user, nUser);
    if (cline) writeSection(u"CLineColor", cline, nCline);
    if (extent) writeSection(u"ExtentColor", extent, nExtent);
    return 1;
}

int CkProfileColor::ReadExtColor(COLORREF* colors, int max) {
    const QString text = ReadText(u"ExtentColor", u"LstColor");
    if (!colors) return 0;
    int n = 0;
    qsizetype pos = 0;
    for (; n < max; ++n) {
        if (n > 0) {
            const qsizetype comma = text.indexOf(QLatin1Char(','), pos);
            if (comma < 0) break;
            pos = comma + 1;
        }
        unsigned value = 0;
        if (!tvui::scanUnsigned(QStringView(text).mid(pos), value) || value == 0) break;
        colors[n] = value;
    }
    return n;
}

int CkProfileColor::WriteExtColor(const COLORREF* colors, int count) {
    QStringList items;
    for (int i = 0; colors && i < count; ++i)
        items.append(QString::number(colors[i]));
    return WriteText(u"ExtentColor", u"LstColor", items.join(QLatin1Char(','))) ? 1 : 0;
}

int CkProfileColor::ReadPlotterColor(COLORREF* colors, int count) {
    if (!colors || count < 1) return 0;
    // The pen colours belong to the installation: read them where they are, never create them.
    const QString saved = m_strProfileName;
    m_strProfileName = plat::resolveCaseInsensitive(Zilui_GetBinPath() + QStringLiteral("penplot.col"));
    const int result = readSection(u"PenColor", colors, count);
    m_strProfileName = saved;
    return result;
}
