#pragma once
// The frame's menu bar (not customisable) and the tool-tip window that stays on top, and the
// process-wide customise mode of the bars.

#include "ui/kit/kit_wnd.h"

#include <QLabel>
#include <QMenuBar>

// The menu bar's pane id.
constexpr UINT AFX_IDW_MENUBAR = 0xE806;

namespace tvui {
// The bars' customise mode (the toolbar customisation sheet switches it).
BOOL IsCustomizeMode();
void SetCustomizeMode(BOOL on);
} // namespace tvui

class CkExMFCMenuBar : public QMenuBar, public CKWnd {
public:
    explicit CkExMFCMenuBar(QWidget* parent = nullptr);
    ~CkExMFCMenuBar() override;

    // Customisation of the menu bar's buttons on (TRUE) or off.
    void EnableCustomize(BOOL enable = TRUE) { m_bDisableCustomize = !enable; }
    BOOL IsCustomizeDisabled() const { return m_bDisableCustomize; }
    // TRUE while the bar is in customise mode with its customisation disabled: it shows no
    // context menu and its buttons take no mouse clicks.
    BOOL IsLockedInCustomize() const;

    // Not offered in the toolbar list; cannot be closed.
    void SetMasked(BOOL on) { m_bMasked = on; }
    BOOL IsMasked() const { return m_bMasked; }
    void SetPermament(BOOL on) { m_bPermanent = on; }
    BOOL IsPermament() const { return m_bPermanent; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    BOOL m_bDisableCustomize = FALSE;
    BOOL m_bMasked = FALSE;
    BOOL m_bPermanent = FALSE;
};

// A tool-tip window of ours: after painting it raises itself (without activation) so that no
// window covers it.
class CkExToolTipCtrl : public QLabel, public CKWnd {
public:
    explicit CkExToolTipCtrl(QWidget* parent = nullptr);
    ~CkExToolTipCtrl() override;

    // Shows the text at a screen position; an empty text hides the tip.
    void ShowTip(const QString& text, const QPoint& screenPos);
    // Times the window raised itself after painting (tests).
    int RaiseCount() const { return m_nRaised; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_nRaised = 0;
    bool m_bRaisedSinceShow = false;
};
