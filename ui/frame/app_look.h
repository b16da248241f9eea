#pragma once
// The twelve application looks: each is a named preset of a widget style and a palette that the
// whole application takes (0 and 2 plain, 1 classic Windows, 3 XP, 4 2003, 5-8 the four 2007
// colour schemes, 9 and 10 the two studio looks, 11 Windows 7).

#include <QPalette>
#include <QString>

namespace tvui {

constexpr int kAppLookCount = 12;

struct AppLookPreset {
    int look;        // 0-11
    QString name;    // the visual manager's name, e.g. "Office2007 (black)"
    QString style;   // the Qt style key it uses
    QPalette palette;
};

// A look outside 0-11 is look 0.
int ClampAppLook(int look);
// The preset of a look (clamped).
AppLookPreset AppLookPresetOf(int look);
// Makes the look the application's: style and palette of every widget. Returns the look applied.
int ApplyAppLook(int look);
// The look last applied (-1 before the first).
int CurrentAppLook();

} // namespace tvui
