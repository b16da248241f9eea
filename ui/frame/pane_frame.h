#pragma once
// The floating frame of the symbol manager: a frameless tool window, slightly translucent
// (alpha 230) and see-through wherever it is painted in the colour key RGB(5, 5, 5). Its
// caption is a strip along the right edge with the title written downwards and the caption
// buttons (the add button first); the border shows only while the cursor is over the frame,
// and the frame is kept inside the work area of its screen.

#include "platform/geometry.h"
#include "ui/kit/kit_wnd.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class CkExCaptionButtonAdd;
class CkExSymbolManager;
class QToolButton;

class CkExPaneFrameWnd : public QWidget, public CKWnd {
public:
    static constexpr int kAlpha = 230;
    static QColor ColourKey() { return QColor(5, 5, 5); }
    static constexpr int kBorder = 3;

    explicit CkExPaneFrameWnd(CkExSymbolManager* pane, QWidget* owner);
    ~CkExPaneFrameWnd() override;

    // Places the frame at a screen rectangle (kept in the work area) and shows it.
    BOOL Create(const CRect& screenRect);

    int CaptionWidth() const;
    // The caption strip in the frame's own coordinates.
    QRect CaptionRect() const;
    // The pane's area in the frame's own coordinates.
    QRect ClientRect() const;
    QSize MinimumFrameSize() const;
    // Hit test of a screen point: HTNOWHERE, HTCLIENT, HTCAPTION (askCaption), a button's hit
    // code (41 for the add button, HTCLOSE), or a border code.
    int HitTest(const QPoint& screen, bool askCaption = true) const;
    void ArrangeButtons();
    // Repaints the caption and border and takes the see-through parts out of the window.
    void RedrawNonClient();
    // The hover and focus tracking of idle time: repaints when the cursor went in or out.
    void IdleUpdate(const QPoint& cursorScreen);
    bool IsHovered() const { return m_bHover; }
    void KeepInWorkArea();

    CkExCaptionButtonAdd* AddButton() const { return m_pAdd; }
    QToolButton* CloseButton() const { return m_pClose; }
    CkExSymbolManager* Pane() const { return m_pPane; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void setHover(bool on);
    void updateMask();

    QPointer<CkExSymbolManager> m_pPane;
    CkExCaptionButtonAdd* m_pAdd;
    QToolButton* m_pClose;
    bool m_bHover = false;
    bool m_bActive = false;
    bool m_bClamping = false;
    bool m_bMasking = false;
    int m_nDragHit = 0;
    QPoint m_ptPress;
    QRect m_rcPress;
};
