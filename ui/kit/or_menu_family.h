#pragma once
// The owner-drawn menus of the two-part button family: colour swatches, the eight pens, line
// types with a sample line, and pictures with optional texts. Each item is an action whose
// control id is its command and whose data is the item data.

#include "db/draw/mcolor.h"
#include "ui/kit/or_menu.h"

#include <QImage>

#include <memory>
#include <vector>

class CorBtnColor;

// The flat-frame flags a menu item is drawn with: disabled, or selected (hot and focused).
constexpr UINT ORMI_DISABLED = 0x0008, ORMI_SELECTED = 0x0021;

// Colour swatches: the button's table colours, palette colours, or a swatch with a text for the
// picker (501), the current colour (502) and the used colours (503 + i).
class CorMenuColor : public CorMenu {
public:
    // Items are 60 pixels wide, and the check-mark column that owner-drawn items get besides.
    static constexpr int kItemWidth = 60;
    int CheckColumnWidth() const;

    explicit CorMenuColor(CorBtnColor* button, QWidget* parent = nullptr);
    QSize MeasureItem(const QAction* action) override;
    void DrawItem(QPainter* dc, const QAction* action, const QRect& rect, bool selected) override;

private:
    CorBtnColor* m_pButton;
};

// The eight pens: name, colour box and width.
class CorMenuPenList : public CorMenu {
public:
    static constexpr int kPens = 8;
    explicit CorMenuPenList(QWidget* parent = nullptr);
    QSize MeasureItem(const QAction* action) override;
    void DrawItem(QPainter* dc, const QAction* action, const QRect& rect, bool selected) override;

    MCOLOR m_colors[kPens];
    double m_widths[kPens] = {};
};

// Line types: the name of the item's line-type number (its data) and a sample line at the
// screen's pixels per millimetre.
class CorMenuLinType : public CorMenu {
public:
    // Width of the sample part of an item.
    static constexpr int kSampleWidth = 90;
    explicit CorMenuLinType(QWidget* parent = nullptr);
    QSize MeasureItem(const QAction* action) override;
    void DrawItem(QPainter* dc, const QAction* action, const QRect& rect, bool selected) override;

private:
    int m_nNameWidth = 0; // widest name + 4; 0 until measured
};

// Pictures with optional texts; the menu owns the pictures (null: none).
class CorMenuBmpList : public CorMenu {
public:
    explicit CorMenuBmpList(QWidget* parent = nullptr);
    QSize MeasureItem(const QAction* action) override;
    void DrawItem(QPainter* dc, const QAction* action, const QRect& rect, bool selected) override;

    // Drops the items, the pictures and the texts.
    void RemoveAll();
    // Appends picture i (taken, may be null) with its text as item 50 + i, data i.
    void Append(std::unique_ptr<QImage> bitmap, const QString& text);
    const QImage* Bitmap(int i) const;
    int Count() const { return int(m_bitmaps.size()); }
    // The size of the first picture, remembered at the first measuring (0 before).
    int BitmapWidth() const { return m_nBmpWidth; }
    int BitmapHeight() const { return m_nBmpHeight; }

private:
    std::vector<std::unique_ptr<QImage>> m_bitmaps;
    QStringList m_strTexts;
    int m_nBmpHeight = 0, m_nBmpWidth = 0;
    QSize m_itemSize; // the first measuring's result, kept for all items
};
