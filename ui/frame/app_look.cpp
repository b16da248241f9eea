/*
 * Turns a look number into a widget style and a palette and gives them to the whole application.
 * The number is clamped and picks a row of a fixed table; the palette is computed from that row's
 * colours or taken from the style itself. ApplyAppLook also records the number that CurrentAppLook
 * reports.
 */
#include "ui/frame/app_look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace {

int g_currentLook = -1;

struct LookDef {
    const char* name;
    const char* style;
    QRgb button; // 0: the style's own palette
    QRgb window;
    QRgb highlight;
    bool dark;
};

// The row position is the look number, so rows must keep their order and their count must follow
// kAppLookCount: a missing row would be zero-filled and have a null name and style.
const LookDef kLooks[tvui::kAppLookCount] = {
    {"Default", "Fusion", 0, 0, 0, false},
    {"Windows", "Windows", 0, 0, 0, false},
    {"Default", "Fusion", 0, 0, 0, false},
    {"OfficeXP", "Fusion", 0xEBE9ED, 0xF7F6F3, 0xB6BDD2, false},
    {"Office2003", "Fusion", 0xC3DAF9, 0xF6F9FE, 0xFFEEC2, false},
    {"Office2007 (blue)", "Fusion", 0xBFDBFF, 0xE3EFFF, 0xFFE38C, false},
    {"Office2007 (black)", "Fusion", 0x535353, 0x3B3B3B, 0xF9C55B, true},
    {"Office2007 (aqua)", "Fusion", 0xD0DEEA, 0xEEF3F8, 0xFFE38C, false},
    {"Office2007 (silver)", "Fusion", 0xD4D7DE, 0xF0F1F4, 0xFFE38C, false},
    {"VS2005", "Fusion", 0xECE9D8, 0xF5F4EE, 0x316AC5, false},
    {"VS2008", "Fusion", 0xE3E7EF, 0xF3F5F9, 0x3399FF, false},
    {"Windows7", "Fusion", 0xF0F0F0, 0xFFFFFF, 0x3399FF, false},
};

QPalette paletteOf(const LookDef& d, QStyle* style) {
    if (d.button == 0) return style ? style->standardPalette() : QPalette();
    // This constructor derives the remaining roles from the button and window colours; the lines
    // below replace those that need fixed values.
    QPalette p(QColor::fromRgb(d.button), QColor::fromRgb(d.window));
    const QColor text = d.dark ? QColor(Qt::white) : QColor(Qt::black);
    // The disabled group is left out, so disabled text keeps its derived colour and still looks
    // different from enabled text.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Active, role, text), p.setColor(QPalette::Inactive, role, text);
    p.setColor(QPalette::Base, d.dark ? QColor::fromRgb(d.window).darker(130) : QColor(Qt::white));
    p.setColor(QPalette::Highlight, QColor::fromRgb(d.highlight));
    p.setColor(QPalette::HighlightedText, d.dark || d.highlight == 0x3399FF || d.highlight == 0x316AC5
                                              ? QColor(Qt::white)
                                              : QColor(Qt::black));
    return p;
}

} // namespace

namespace tvui {

int ClampAppLook(int look) { return (look >= 0 && look < kAppLookCount) ? look : 0; }

AppLookPreset AppLookPresetOf(int look) {
    look = ClampAppLook(look);
    const LookDef& d = kLooks[look];
    // Made only to read its standard palette and deleted on return; ApplyAppLook creates a second
    // one, which QApplication takes over.
    std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(d.style)));
    return {look, QString::fromLatin1(d.name), QString::fromLatin1(d.style), paletteOf(d, style.get())};
}

int ApplyAppLook(int look) {
    const AppLookPreset preset = AppLookPresetOf(look);
    if (qApp) {
        if (QStyle* style = QStyleFactory::create(preset.style)) QApplication::setStyle(style);
        // Set after the style so that the preset's colours have the last word. It is set even if
        // the style could not be created.
        QApplication::setPalette(preset.palette);
    }
    g_currentLook = preset.look;
    return preset.look;
}

int CurrentAppLook() { return g_currentLook; }

} // namespace tvui
