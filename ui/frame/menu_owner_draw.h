#pragma once
// CqnMenu: shows any popup menu, either itself (type 0) or as an owner-drawn copy in one of
// the shared UI fonts (1 property font, 2 command-bar font, other non-zero types the
// window's own font). Context menus of menu buttons, dialogs and operations use it.

#include "platform/geometry.h"
#include "platform/win_types.h"

#include <QMenu>
#include <QStringList>

class QPainter;

// By-position flag of GetMenuStringW.
inline constexpr UINT MF_BYPOSITION = 0x0400;

class CqnMenu : public QMenu {
public:
    explicit CqnMenu(QWidget* parent = nullptr);
    ~CqnMenu() override;

    void SetType(int type) { m_nType = type; }
    int GetType() const { return m_nType; }

    // Type 0: tracks the menu itself. Other types: tracks an owner-drawn copy of it (submenus
    // as nested copies; other types than 1 and 2 in the window's font), emptied and dropped
    // afterwards. Returns what tvui::TrackPopupMenu returns (the command with TPM_RETURNCMD).
    UINT CreateTrackPopup(QMenu* menu, UINT flags, int x, int y, QWidget* window, const CRect* rect = nullptr);

    // The stored text of an item: by position with MF_BYPOSITION (below the item count), else
    // by command id; cut to size - 1 characters. Its length; 0 and an empty text when the
    // item is not in the menu.
    int GetMenuStringW(UINT item, char16_t* buffer, int size, UINT flags) const;
    int GetMenuStringW(UINT item, QString& text, UINT flags) const;

    // Owner drawing of an item of the copy: the width of the widest text of the menu plus the
    // check-mark room, the height of that text + 4 (a separator: half of it).
    virtual QSize MeasureItem(const QAction* action) const;
    virtual void DrawItem(QPainter* painter, const QAction* action, const QRect& rect, bool selected, bool greyed) const;

    bool IsOwnerDrawn() const { return m_bOwnerDrawn; }
    // The action whose style option was made last (the style's measuring and drawing follow).
    const QAction* StyledAction() const { return m_pStyled; }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    void fillCopy(QMenu* source);
    void emptyCopy();
    QFont itemFont() const;
    int itemPosition(const QAction* action) const;
    QString itemText(UINT item, UINT flags) const;

    int m_nType = 0;
    bool m_bOwnerDrawn = false;
    QStringList m_texts; // one text per position of the copy
    mutable const QAction* m_pStyled = nullptr;
};
