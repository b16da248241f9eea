#pragma once
// Classic popup tool bars: a group button of a classic bar opens its popup bar in the manager's
// one popup frame, next to the button, five buttons to a row, with a caption line that tells
// the button under the mouse. While it is open the popup holds the mouse: a click elsewhere
// closes it and is passed on to the window under the mouse.

#include "ui/frame/qn_toolbar.h"
#include "ui/kit/mini_frame.h"

#include <QObject>
#include <QPointer>

class CqnToolBarManager;
class CqnToolbarInfo;
class QLabel;

// Timer of the popup frame: a delayed show (600 ms) or hide (300 ms).
constexpr UINT kQnPopupTimer = 123, kQnPopupShowDelay = 600, kQnPopupHideDelay = 300;
// Buttons to a row.
constexpr UINT kQnPopupColumns = 5;

class CqnToolBarPopup : public CqnToolBar {
public:
    explicit CqnToolBarPopup(UINT id);
    ~CqnToolBarPopup() override;

    BOOL CreateToolBarPop(CqnToolBarManager* manager, CqnToolbarInfo* info, BOOL restore);
    BOOL IsPopupTbar() const override { return TRUE; }
    void Show(BOOL show, CqnToolBar* opener, int index, BOOL delayed);
    void ClearDelay(CqnToolBar* opener, int index);
    void Close();
    void SetColumns(UINT columns);
    void RecalcLayout();
    CqnToolBar* Opener() const { return m_pOpener; }
    int OpenerIndex() const { return m_nOpenerIndex; }
    int PressedIndex() const { return m_nPopPressed; }
    // Whether the popup holds the mouse.
    BOOL HasCapture() const { return m_pCapture != nullptr; }

protected:
    friend class CqnPopupFrame;
    enum class MouseEvent { Move, LeftDown, LeftUp, RightDown, RightUp };
    // The popup's rules for a mouse event anywhere while it is open; TRUE when the event is used.
    bool checkMouse(MouseEvent what, QWidget* receiver, const QPoint& screen, Qt::KeyboardModifiers keys);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void hideNow();
    void showNow(CqnToolBar* opener, int index);
    void releaseCapture();
    QString captionFor(int index) const;
    void passClick(QWidget* target, const QPoint& screen, Qt::MouseButton button, Qt::KeyboardModifiers keys);

    QPointer<CqnToolBar> m_pOpener;
    int m_nOpenerIndex = -1;
    int m_nPopPressed = -1;
    QPointer<QWidget> m_pPrevCapture;
    QObject* m_pCapture = nullptr;
};

class CqnPopupFrame : public CKMiniFrameWnd {
public:
    explicit CqnPopupFrame(CqnToolBarManager* manager);
    ~CqnPopupFrame() override;

    BOOL CreateFrame();
    void RecalcLayout();
    QLabel* Caption() const { return m_pCaption; }
    void SetCaption(const QString& text);
    QString CaptionText() const;
    void OnTimer(UINT id) override;
    // A delayed request of a popup (show needs an opener and an index >= 0).
    void SetDelay(CqnToolBarPopup* popup, CqnToolBar* opener, int index, BOOL show);
    void DropDelay();
    CqnToolBarPopup* PendingPopup() const { return m_pPending; }
    CqnToolBar* PendingBar() const { return m_pPendingBar; }
    int PendingIndex() const { return m_nPendingIndex; }
    BOOL PendingIsShow() const { return m_bPendingShow; }
    void ManagerGone() { m_pManager = nullptr; }
    CqnToolBarManager* Manager() const { return m_pManager; }
    BOOL m_bPositioning = FALSE;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CqnToolBarManager* m_pManager = nullptr;
    QLabel* m_pCaption = nullptr;
    QPointer<CqnToolBarPopup> m_pPending;
    QPointer<CqnToolBar> m_pPendingBar;
    int m_nPendingIndex = -1;
    UINT m_nTimer = 0;
    BOOL m_bPendingShow = FALSE;
};
