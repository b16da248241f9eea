#pragma once
// Resources of the program: its one string, its version data, its pictures and icon by number,
// and the dialog units of its two dialog templates.

#include "platform/win_types.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QString>

// String of the program's own table.
inline constexpr UINT IDS_SOCKETS_INIT_FAILED = 11100;
// The shell icon (16, 32, 48 and 256 pixels).
inline constexpr UINT IDR_DUDAV_ICON = 6348;
// Pictures: about box, splash box (pure blue is see-through).
inline constexpr UINT IDB_ZIL_ABOUT = 4000;
inline constexpr UINT IDB_ZIL_LOGO = 4001;
// Dialog templates: about box, splash box.
inline constexpr UINT IDD_ZIL_ABOUT = 6000;
inline constexpr UINT IDD_ZIL_LOGO = 6201;
// The picture button of the about box.
inline constexpr int IDC_ZIL_LOGO_BTN = 7459;

// The program's version data.
struct DuVersionInfo {
    const char* fileVersion;
    const char* productVersion;
    const char* productName;
    const char* internalName;
    const char* fileDescription;
    const char* originalFileName;
    UINT language;
    UINT codePage;
};
const DuVersionInfo& duVersionInfo();

// The string of the program's table; empty for an id it does not have.
QString duLoadString(UINT id);
// The picture as 24-bit RGB; a null image when there is none with that number.
QImage duLoadBitmap(UINT id);
// The program icon with all its sizes; a null icon for another number.
QIcon duLoadIcon(UINT id);
// The name of the icon and of the desktop entry installed with the program.
inline constexpr const char* kDuIconName = "tvane-lt";

// Dialog units of a dialog font: a horizontal unit is a quarter of the font's average width of
// the Latin letters, a vertical unit an eighth of its height (both rounded as MulDiv).
class CDuDialogUnits {
public:
    explicit CDuDialogUnits(const QFont& font);
    CDuDialogUnits(int baseX, int baseY) : m_nBaseX(baseX), m_nBaseY(baseY) {}
    int baseX() const { return m_nBaseX; }
    int baseY() const { return m_nBaseY; }
    int x(int units) const;
    int y(int units) const;
    // A template rectangle (x, y, width, height in dialog units) in pixels.
    QRect rect(int x, int y, int width, int height) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};

// The font of the program's dialog templates, "ＭＳ Ｐ明朝" 9 points, with its face resolved to an
// installed family.
QFont duDialogFont();
