#pragma once
// Popup menus shown as an owner-drawn copy with a coloured title band at the top (the
// right-button menus of the drawing view).

#include "platform/geometry.h"
#include "platform/win_types.h"

#include <QMenu>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;
class QWidget;

// The exclusion area of kTrackPopupMenuEx.
struct TPMPARAMS {
    UINT cbSize = sizeof(TPMPARAMS);
    RECT rcExclude{0, 0, 0, 0};
};

// An owner-drawn copy of a menu: every item painted by DrawItem in the drag-menu font,
// selections tinted with the highlight colour, and the title item (command 0, disabled, at
// the top) a band of that colour.
class CorMenu : public QMenu {
public:
    explicit CorMenu(QWidget* parent = nullptr);
    ~CorMenu() override;

    // Rebuilds this menu as a copy of source (separators, submenus as child copies, command
    // ids and states; bitmap and owner-drawn items left out). FALSE when an item or submenu
    // cannot be copied.
    BOOL CreateCopy(QMenu* source, const QString& title, COLORREF color);
    // Puts the title item at the top.
    void InsertTitle();
    // Drops the items and the child copies.
    void Clear();

    // Size and painting of an owner-drawn item (the title item: command 0); a width or height
    // of 0 keeps what the style proposes.
    virtual QSize MeasureItem(const QAction* action);
    virtual void DrawItem(QPainter* dc, const QAction* action, const QRect& rect, bool selected);

    const QString& GetTitle() const { return m_strTitle; }
    COLORREF GetColor() const { return m_color; }
    const QStringList& GetTexts() const { return m_texts; }
    const std::vector<CorMenu*>& GetChildren() const { return m_children; }
    // The action being measured or drawn (set when the style option of an item is made).
    const QAction* StyledAction() const { return m_pStyled; }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    COLORREF highlight() const;
    QFont itemFont() const;

    QString m_strTitle;
    QStringList m_texts;
    std::vector<CorMenu*> m_children;
    COLORREF m_color = COLORREF(-1);
    int m_nWidest = -1;
    int m_nItemHeight = -1;
    mutable const QAction* m_pStyled = nullptr;
};

// Placement flags of the popup menus (left and top alignment and horizontal preference are
// the zero defaults).
constexpr UINT TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008, TPM_VCENTERALIGN = 0x0010,
               TPM_BOTTOMALIGN = 0x0020, TPM_VERTICAL = 0x0040;

// The top left corner of a popup menu of the size aligned at the screen point by the flags,
// kept inside the screen area and, when an exclusion rectangle is given (screen coordinates,
// right and bottom exclusive), off it: beside it (TPM_VERTICAL: below or above it first), on
// the side with room. Where no side has room it stays where the alignment put it.
QPoint kPlacePopupMenu(const QSize& size, const QPoint& at, UINT flags, const CRect* exclude, const QRect& screen);

// Shows an owner-drawn copy of the menu with the title band in the colour at the screen point
// (x, y), placed by kPlacePopupMenu on the screen of the point, and returns what
// tvui::TrackPopupMenu returns for it (the command with TPM_RETURNCMD, else non-zero after the
// owner got it); 0 and nothing shown when the copy cannot be made.
UINT kTrackPopupMenu(QMenu* menu, const QString& title, COLORREF color, UINT flags, int x, int y, QWidget* owner,
                     const CRect* exclude);
UINT kTrackPopupMenuEx(QMenu* menu, const QString& title, COLORREF color, UINT flags, int x, int y, QWidget* owner,
                       const TPMPARAMS* params);
