#pragma once
// The view of one drawing in its least form: a window of the drawing window that paints the
// background and takes the main frame's wheel requests (zoom at a point, line scrolls).
// Drawing the database, zooming and scrolling come with the view's issue.

#include "db/core/view_base.h"
#include "ui/kit/kit_wnd.h"

#include <QWidget>

class CZilDoc;

// Scroll-bar codes of OnHScroll and OnVScroll.
constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1;

class CZilView : public QWidget, public CKWnd, public CZilViewBase, public CZilViewWindow {
public:
    CZilView();
    ~CZilView() override;

    CZilDoc* GetDocument() const;

    // The background colour of every view (black with the dark-background switch, else white).
    static COLORREF sm_rgbBack;

    // Zoom at the zoom point (when its use flag is set) or the centre.
    virtual void OnZoomIn();
    virtual void OnZoomOut();
    // The point of the next zoom, in screen coordinates, and whether it is used.
    void ckSetZoomPoint(CPoint screenPoint, int use);
    CPoint ckGetZoomPoint() const { return m_ptZoom; }
    int ckIsZoomPointUsed() const { return m_bZoomPoint; }
    // One line of scrolling (SB_LINELEFT/SB_LINERIGHT, SB_LINEUP/SB_LINEDOWN).
    virtual void OnHScroll(UINT code);
    virtual void OnVScroll(UINT code);

    // The window of the view base.
    CRect ckGetClientRect() const override;
    void ckInvalidateRect(const CRect* rect, int erase) override;
    void ckEnableWindow(int enable) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The wheel goes to the main frame, which picks zoom or scroll.
    void wheelEvent(QWheelEvent* event) override;

private:
    CPoint m_ptZoom;
    int m_bZoomPoint = 0;
};
