#pragma once
// Dialog units of a template to pixels of a dialog's font: a quarter of the font's mean
// character width across, an eighth of its height down.

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <algorithm>

namespace tvui {

class DluMap {
public:
    explicit DluMap(const QFont& font) {
        const QFontMetrics fm(font);
        const int w =
            fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        m_bx = std::max(1, (w / 26 + 1) / 2);
        m_by = std::max(1, fm.height());
    }
    int x(int dlu) const { return dlu * m_bx / 4; }
    int y(int dlu) const { return dlu * m_by / 8; }
    QRect rect(int l, int t, int w, int h) const {
        return QRect(x(l), y(t), x(l + w) - x(l), y(t + h) - y(t));
    }

private:
    int m_bx = 6;
    int m_by = 13;
};

} // namespace tvui
