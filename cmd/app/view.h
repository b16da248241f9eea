#pragma once
// The view of one drawing. It paints in two layers: the database picture, rendered into the
// surface's off-screen image and kept between paints until it is out of date, and the
// operation overlay, composed over a copy of that picture at each paint. Redraw requests
// reach it as update hints (hint word: kind in bits 0-15, no-update mode in bits 16-19,
// repaint-now bit 28; db/core/hints.h). It also zooms and scrolls (view_zoom.cpp) and hands
// mouse and key input to its document (view_input.cpp).
//
// The window content lives in an image of the client size (the screen image): paints compose
// into it and copy it to the widget; direct drawing (current point crosses, entities drawn
// straight into the views) draws into it and shows it at once, as a client device context
// would.

#include "cmd/app/screen_spans.h"
#include "db/core/view_base.h"
#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "platform/geometry.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// The view's own messages: a key (Shift) pressed or released (wParam the key, lParam 1 down,
// 0 up), and the current operation's navigation cursor to be set again.
inline constexpr UINT WMK_KEYPRESS = WM_USER + 2009;
inline constexpr UINT WMK_SETNAVICURSOR = WM_USER + 2051;

class CDC;
class CImageDC;
class CKDC;
class CZilDoc;
class CZlBase;
class CZlEnt;
class CZlEntGrp;
class CqnEditJ;
struct CPrintInfo;
class QFont;
class QLabel;
class QPainter;
class QScrollBar;
struct ZlWindow;

// Scroll-bar codes of OnHScroll and OnVScroll.
constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2, SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7,
               SB_ENDSCROLL = 8;
// Bars of kOnScroll.
constexpr int SB_HORZ = 0, SB_VERT = 1;
// The mouse-flag bit the view adds while Alt is held (never for an extra mouse button).
constexpr UINT MK_ALT = 0x20;

class CZilView : public QWidget, public CKWnd, public CZilViewBase, public CZilViewWindow {
public:
    CZilView();
    ~CZilView() override;

    CZilDoc* GetDocument() const;

    // The background colour of every view (black with the dark-background switch, else white).
    static COLORREF sm_rgbBack;

    // ---- view drawing and update hints (view.cpp, view_draw.cpp) ----

    // The update hint (kinds 0-7, 16, 17; the others redraw all). sender is the view the
    // request came from; a kind-7 hint gives the sender view its navigation regions and tip
    // rectangle too.
    void OnUpdate(CZilViewBase* sender, LPARAM hint, void* object) override;
    // The database picture is out of date; then the whole client area is invalidated.
    void ckRedraw() override;
    // Paints the area (client coordinates) into the screen image and shows it.
    virtual void OnDraw(const QRegion& area);
    // One pixel per unit, origins 0 (the device contexts of this view are already so).
    virtual void OnPrepareDC(CDC* dc);

    // Moves the picture by (dx, dy) within the client area (or scroll) and the clip
    // rectangle, marks the database picture invalid and scrolls the window; the uncovered
    // strips are painted.
    void ScrollWindow(int dx, int dy, const CRect* scroll = nullptr, const CRect* clip = nullptr);
    // Moves the drawn current point: the old point's 16 x 16 square is restored from the
    // picture with what the window shows over it (command figure, relative origin mark) and
    // the new point's cross drawn in copy mode.
    void ckChangeVtCurr(const tagDVT2D& newPoint, const tagDVT2D& oldPoint);
    // Draws entities straight into the window through the document (current point marks off,
    // entities in the mode, marks on again): one entity (nothing for null), a list, a range.
    void ckDirectDrawAs(CZlEnt* ent, int mode);
    void ckDirectDrawAs(int count, const int* list, int mode);
    void ckDirectDrawAs(int first, int last, int mode);
    // Draws entities of a group into the off-screen picture (nothing without one) and, with
    // out, returns their extent; 1 when drawn.
    int ckOnDrawEnts(CZlEntGrp* grp, int first, int last, CKDReg2D* out = nullptr);
    // The picture is current over the whole client area and the window waits for no paint.
    bool ckIsPictureCurrent() const;
    // After a change of the selection alone: paints the newly selected figures over a current
    // picture and shows them and the region reg (widened by widen pixels); 0 (nothing done)
    // when the picture must be rendered again.
    int ckPaintSelectionGrowth(const CKDReg2D* reg, int widen);
    int ckOnDrawEnts(CZlEntGrp* grp, int count, const int* list, CKDReg2D* out = nullptr);
    // Copies the off-screen picture to the window (the client area for null) at once.
    void czCopyDbDcToDC(const CRect* rect = nullptr);
    // Marks the database picture invalid; no-update mode and delayed copy reset.
    void czInvalidDBDraw();
    // Deletes the off-screen picture.
    void ckFreeOfflineBMP();
    // Captured entities of the operation drawn or erased through the surface; with null a
    // client device context of this view is used.
    void czDrawCapture(CKDC* dc);
    void czDrawCaptureClear(CKDC* dc);
    // The print sheet frame: two closed polylines of 5 points (second set optional), in grey
    // 0xC0C0C0 when draw is set, else in the background colour (erased).
    void ckDrawPaper(const tagDVT2D* corners, const tagDVT2D* corners2, int draw);
    // The no-update switches (bit 0 keep the database picture, bit 1 no overlay).
    void _ckSetNotUpdate(int mode) { m_iNotUpdate = mode; }
    int _ckGetNotUpdate() const { return m_iNotUpdate; }
    // Bit 0 of the mode; a pending forced redraw (hint 0) answers 0 once and clears itself.
    int _ckIsNotUpdateDbDraw();
    int _ckIsNotUpdateOpeDraw() const { return (m_iNotUpdate & 2) ? 1 : 0; }
    void _ckSetDelayedOffToDC(int on) { m_bDelayedOffToDC = on; }
    int _ckIsDelayedOffToDC() const { return m_bDelayedOffToDC; }
    int _ckIsInvalidDB() const { return m_bInvalidDB; }
    // Painting is suspended while the view prints.
    void _ckSetPaintSuspended(int on) { m_bPaintSuspended = on; }
    int _ckIsPaintSuspended() const { return m_bPaintSuspended; }
    // 1 when this view is the application's active view.
    int _ckIsActiveView() const;
    // The client rectangle (the scroll bars left out).
    void kGetClientRect(CRect* rect) const;
    // The window content.
    const QImage& ckGetScreenImage() const { return m_imgScreen; }
    // Tests: while set, every paint copies its whole area from the picture.
    static bool s_fullRestore;
    // Paints that put on the window only the rows they changed (for benchmarks).
    static long s_partShows;
    // Paints that copied from the picture only where the screen image may differ from it, and
    // those that copied their whole area (for benchmarks).
    static long s_spanRestores, s_fullRestores;
    // Redraw command 2035.
    void OnViewRedraw();
    // A running zoom command (1405, 1406) is told to refresh.
    void ckRefreshZoomOp();
    // The view's command map (2035, the zoom and scroll commands, the later issues' ones).
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The window of the view base.
    CRect ckGetClientRect() const override;
    void ckInvalidateRect(const CRect* rect, int erase) override;
    void ckEnableWindow(int enable) override;
    // Paints what is invalid now (nothing when the window is hidden).
    virtual void UpdateWindow();

    // ---- operation drawing outside painting (view_draw.cpp) ----
    // Runs draw on a client device context of the view (prepared as for painting and made the
    // target of the view's surface), then shows at once the rectangle the drawing changed.
    // 0, drawing nothing, while the view has no client area.
    int ckDrawOnClientDC(const std::function<void(CKDC& dc)>& draw);
    // The area shown by the last direct drawing (client coordinates; empty when nothing).
    const QRegion& ckGetLastShownArea() const { return m_rgnLastShown; }

    // ---- in-place text edit box (view_edit.cpp) ----
    // In-place text edit (control 7111): opens or re-lays it out; closes it.
    void ckActiveTextEdit(const tagDVT2D* corners, const QString* text, double charWidth);
    void ckDisableTextEdit();
    int ckIsTextEditOpen() const { return m_bTextEditOpen; }
    // The edit control (made on first use, hidden at (-10, -10)), its text region in drawing
    // units, and the lines and columns of the last layout.
    CqnEditJ* ckGetTextEditCtrl();
    CKDReg2D& ckGetTextEditReg() { return m_regTextEdit; }
    int ckGetTextEditLines() const { return m_nTextEditLines; }
    int ckGetTextEditCols() const { return m_nTextEditCols; }
    // The control's text changed: a new length is shown to the operation and laid out again.
    void ckOnTextEditChange();
    // Command 1511 of the drawing window's key table (Escape): closes an in-place active item,
    // else the view's Escape handling. Added to the view's command map at construction.
    void OnCancelEditCntr();
    void ckAddEditCommands(CKCmdMap& map);
    CKDReg2D m_regTextEdit{0.0, 0.0, 0.0, 0.0};
    int m_nTextEditLen = 0;          // text length of the last layout
    double m_dTextEditCharWd = 0.0;  // character width cap in drawing units (0: none)
    int m_nTextEditLines = 0;
    int m_nTextEditCols = 0;
    // ---- end of in-place text edit box ----

    // ---- clipboard (view_clip.cpp) ----
    // Copy 57634 and cut 57635 (OnEditCopy, OnEditCut: 1 when the clipboard was given the
    // selection) with their enabling, added to the view's command map at construction.
    void ckAddClipCommands(CKCmdMap& map);
    // The MIME type of an embedded object's stored data on the clipboard.
    static QString kOleObjectMime();
    // Whether the item is an embedded object of this view's drawing that may be opened and
    // whose entity is selected.
    BOOL IsSelected(const class CZilCntrItem* item) const;
    // ---- end of clipboard ----

    // ---- clipboard, printing (later issues: report failure) ----
    // 57634 copy, 57635 cut: 0, nothing copied.
    int OnEditCopy();
    int OnEditCut();
    // 57607-57609 and print setup: see the printing block below.
    int OnFilePrintPreview(UINT id);
    int OnFilePrintSetup();

    // ---- printing (view_print.cpp) ----
    // 57607 print and 57609 preview open the preview, 57608 prints without showing it, at the
    // drawing's print scale (the sheet's when the sheet is shown, else the plot scale): 1 when
    // the preview opened or the page printed, 0 otherwise. 57609 is enabled when commands are
    // not locked, no block is edited and something is printable.
    void OnUpdateFilePrintPreview(CCmdUI* cmdUI);
    // Print setup: the drawing's paper (when known) to the printer settings, then the
    // application's print setup: 1.
    // The framework's printing steps: preparation hides the property sheet; one sheet of the
    // job printed at the record's offsets, region and scale on the device; the preview closed.
    BOOL OnPreparePrinting(CPrintInfo* info);
    void OnPrint(CDC* dc, CPrintInfo* info);
    void OnEndPrintPreview();
    void ckAddPrintCommands(CKCmdMap& map);

    // ---- zoom and scroll (view_zoom.cpp) ----
    // Zoom at the zoom point (when its use flag is set) or the centre.
    virtual void OnZoomIn();
    virtual void OnZoomOut();
    // The point of the next zoom, in screen coordinates, and whether it is used.
    void ckSetZoomPoint(CPoint screenPoint, int use);
    CPoint ckGetZoomPoint() const { return m_ptZoom; }
    int ckIsZoomPointUsed() const { return m_bZoomPoint; }
    // One line of scrolling (SB_LINELEFT/SB_LINERIGHT, SB_LINEUP/SB_LINEDOWN) and the other
    // scroll codes.
    virtual void OnHScroll(UINT code);
    virtual void OnVScroll(UINT code);
    // Creates the two scroll bars (right and bottom edges, range -32000..32000); the
    // constructor calls it.
    void ckCreateScrollBars();
    // Lays the scroll bars along the edges; resizeEvent calls it.
    void ckLayoutScrollBars();
    // Adds the zoom and scroll commands (1401-1404, 1407, 1410, 2041-2044) to the view's
    // command map; the constructor calls it.
    void ckAddZoomCommands(CKCmdMap& map);
    // The first update of a new view (the drawing template calls it once the drawing window
    // is shown): both bars enabled with their ranges, then the first zoom.
    virtual void OnInitialUpdate();
    void kZoomAll(int clinesOnly);
    // The first zoom: a drawing window holding the only view of a drawing with saved window
    // information takes the saved client size (kept inside the drawing area, moved only as
    // far as it must), then zoom all. Inside the view's own resize handling only the zoom
    // runs: the window is never resized from there.
    void kZoomFirst();
    int _ckChxZoom(CPoint devPoint, const tagDVT2D& mmPoint, double factor, int updateBars, const CKDReg2D* extent,
                   int savePrev);
    int kZoomRect(int x1, int y1, int x2, int y2, UINT cmdId, int savePrev);
    int cxZoomRect(const tagDVT2D& p1, const tagDVT2D& p2, int zoomOut);
    void kOnZoomChx();
    int kOnScroll(int bar, UINT code, int pos, int low, int high, int line);
    void kDoHScroll(int pixels, const CRect& client);
    void kDoVScroll(int pixels, const CRect& client);
    int kDoDragScroll(int middleDown, int x, int y);
    int MouseMove_Scroll(CPoint point);
    int ckMouseScroll(CPoint point);
    void ckCenteringScroll(int x, int y);
    void ckCenteringScrl(int x, int y);
    void kSetScrollOnSize(int width, int height);
    void ckBackupView();
    void kCopyViewInfo(CZilView* other);
    void _ckGetViewCenterVt(tagDVT2D& out) const;
    void _ckGetZlWndInfo(ZlWindow& out) const;
    void _ckUpdateZlWndInfo(CZlBase* base, int selOnly);
    void _ckInitZlWnd(const ZlWindow& info);
    // Commands of the view's map.
    void OnZoomAll();
    void OnZoomCline();
    void OnUpdateZoomCline(CCmdUI* cmdUI);
    void OnViewPrev();
    void OnUpdateViewPrev(CCmdUI* cmdUI);
    void OnCenterScroll();
    void OnScrollDown();
    void OnScrollUp();
    void OnScrollLeft();
    void OnScrollRight();
    // The scroll bars (null until created).
    QScrollBar* m_pHScroll = nullptr;
    QScrollBar* m_pVScroll = nullptr;
    // ---- end of zoom and scroll ----

    // ---- view input, cursors and popup menus (view_input.cpp, cursors.*) ----
    virtual void OnActivateView(BOOL activate, CZilView* activated, CZilView* deactivated);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    // WMK_KEYPRESS: key (Shift) down (lParam 1) or up (0) to the document; a down while the
    // key is already down (auto-repeat) is dropped.
    LRESULT OnWmkKeyPress(WPARAM key, LPARAM down);
    LRESULT OnWmkSetNaviCursor(WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ckOnEscape();
    void ckSetCursor(UINT cursorId);
    void kClipCursor(int on, int value);
    void kSetCursorPos(int x, int y);
    void kSetCursorPos(const tagDVT2D& point, CPoint& lastDevice);
    void ckGetHVVt(const tagDVT2D& base, tagDVT2D& point) const;
    void ckGetXYClipVt(const tagDVT2D& base, tagDVT2D& point);
    CZilView* ckGetActiveView() const;
    static CZilView* s_ckGetActiveView();
    int ckIsCmdLocked() const;
    void _ckShowRMenu(int index, CPoint point);
    int ckShowRMenu(UINT flags, int x, int y);
    QString _ckGetMenuName(int index) const;
    // Draws the menu guide over a paint (the paint calls it while the guide is shown).
    void ckDrawMenuGuide(QPainter& painter);
    void ckClearMenuGuide();
    void RelayEvent(UINT message, WPARAM wParam, LPARAM lParam);
    // The menu guide: shown, centre (client pixels), drawn.
    int m_bMenuGuide = 0;
    CPoint m_ptMenuGuide;
    int m_bMenuGuideDrawn = 0;
    // Last mouse position (client pixels), Shift state of the last move.
    CPoint m_ptMouse;
    int m_bShiftLast = 0;
    int m_bSkipClick = 0;
    int m_bRButtonLock = 0;
    int m_iClipCursor = 0;
    int m_iLastMenuDir = 0;
    QLabel* m_pTip = nullptr;
    // The menu index (1-15) of a move from the centre to the point: four or eight directions,
    // no direction (0) closer than the distance (diagonal sectors of the given width in
    // degrees, their distance times the ratio).
    static int _ckGetRMenuIndex(CPoint centre, CPoint point, int eight, double distance, double diagWidth,
                                double diagRatio);
    // The menu id of an index (503, 500-502, 510-520), 0 out of range.
    static UINT _ckGetRMenuID(int index);
    // The menu resource of the operation's popup menu id, owned by the caller; null when
    // there is none.
    virtual class QMenu* ckLoadOpePopupMenu(UINT menuId);
    // The cursor set last and the window's own cursor (the one shown while no button is down).
    UINT ckGetCursorID() const { return m_nCursor; }
    UINT ckGetClassCursorID() const { return m_nClassCursor; }
    UINT m_nCursor = 0;
    UINT m_nClassCursor = 0;
    // Confinement of the cursor (client pixels, inclusive): moves outside are put back.
    int m_bClipRect = 0;
    CRect m_rcClip;
    int m_bInEscape = 0;
    int m_bTipActive = 0;
    // The last press (button, time, place); a second press that may start a double click is
    // held back (button, flags) until Qt tells whether the double click follows.
    int m_nPressButton = 0;
    quint64 m_tPress = 0;
    CPoint m_ptPress;
    int m_bPressHeld = 0;
    UINT m_nHeldFlags = 0;
    // Shift is down as far as the WMK_KEYPRESS messages tell.
    int m_bShiftKeyDown = 0;
    // Confines the cursor to m_rcClip (the view takes every move while it is confined).
    void ckConfineCursor();
    // The MK_ flags of mouse buttons and keys (MK_ALT with Alt; extra buttons add nothing).
    static UINT ckMouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // ---- end of view input ----

protected:
    // ---- view drawing (view.cpp, view_draw.cpp) ----
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The database layer: renders the database into the off-screen picture through the
    // surface where the update rectangle meets the picture's out-of-date area (what was
    // invalidated outside the keep mode, all of it after a forced redraw, a scroll, a resize
    // or an invalid picture); 0 when there is no picture. keep is the paint's no-update bit.
    virtual int ckOnDrawDB(int keep);
    // Renders the database into the picture's device context (background, then the document).
    virtual void ckRenderDB(CDC* mem);
    // The overlay layer on the screen image (its device context in dc), clipped to area.
    virtual void ckOnDrawOpe(CDC* dc, const QRegion& area);

    // ---- view input (view_input.cpp) ----
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // The wheel goes to the main frame, which picks zoom or scroll.
    void wheelEvent(QWheelEvent* event) override;

private:
    // ---- view drawing ----
    // The record of the figures' pixels, set to follow the group's members from first on as
    // they are drawn over the picture (null: forgotten instead, or no group).
    zldraw::SelPrints* beginDrawOnPicture(CZlEntGrp* grp, int first);
    // Sets the screen image to the client size (contents kept where they fit).
    void ensureScreenImage();
    // Shows the rectangle of the screen image at once (client area for null).
    void showScreen(const QRegion& area);
    // The client device context of direct drawing: the screen image clipped to the client
    // area, the surface set up for the client rectangle; null without a screen image.
    std::unique_ptr<CImageDC> beginClientDC();
    // Runs draw on a client device context (the surface set up for it), then shows the area
    // (for null, the rectangle the drawing changed) at once.
    // Whether the current command's captured figure is drawn (else its capture steps need no
    // device context).
    static bool captureDraws(CZilDoc* doc);
    // Sets the drawing surface up for the whole client area on dc (none: no context).
    void setUpClientSurface(CDC* dc);
    // Runs step with the surface set up for the client area as drawOnClient sets it, without a
    // device context.
    void withoutClientDC(const std::function<void()>& step);
    // painterArea: where draw may paint through the DC's painter besides its primitives.
    void drawOnClient(const std::function<void(CDC* dc)>& draw, const QRegion* area = nullptr,
                      const QRect* painterArea = nullptr);
    // m_screenOff holds for the screen image and the picture as they are.
    bool screenOffCurrent() const;
    // The invalidation of a region hint (kinds 1, 4) or an entity's extent (3, 6).
    void invalidateRegion(const CKDReg2D* reg, int widen);
    void buildCmdMap();

    CqnEditJ* m_pEditText = nullptr; // in-place text edit (control 7111)
    std::unique_ptr<QFont> m_pEditFont;
    int m_bTextEditOpen = 0;
    int m_bInvalidDB = 0;           // database picture out of date
    int m_iNotUpdate = 0;           // no-update mode of the next paint
    int m_bDelayedOffToDC = 0;      // entities drawn into the picture, not yet shown
    int m_bPaintSuspended = 0;      // printing through the view
    int m_bForceRedraw = 0;         // hint 0: the next paint re-renders the database
    int m_bBlitOnly = 0;            // the paint in progress only shows the screen image
    int m_bPictureExtended = 0;     // entities were drawn into a current picture by this input
    QImage m_imgScreen;             // the window content
    QRegion m_rgnInvalid;           // invalidated and not yet painted
    QRegion m_rgnLastShown;         // shown by the last direct drawing
    QRegion m_rgnPicture;           // where the database picture is current (the rest is stale)
    // Where the screen image may differ from the picture, while known: the image and the
    // picture as they were (cache keys) when it was last brought up to date.
    zlview::ScreenSpans m_screenOff;
    bool m_bScreenOffKnown = false;
    // The rows the paint in progress changed of the screen image, while m_bPaintChangesKnown:
    // the spans off the picture before it (kept aside) and after it; m_rgnPaintChanged holds
    // them.
    zlview::ScreenSpans::Saved m_paintOffBefore;
    bool m_bPaintChangesKnown = false;
    QRegion m_rgnPaintChanged;
    // The window's backing store as the view's last paint into it found it (its image, the
    // view's place and size in it, the widget changes counted then). It holds the screen
    // image over the client area wherever no other widget shows, except in m_rgnStoreStale.
    qint64 m_storeSerial = -1;
    QRect m_storePlace;
    quint64 m_storeLayout = 0;
    QRegion m_rgnStoreStale;
    // Whether a widget of the window other than the view's own lies over its client area.
    bool ckIsOverlaid() const;
    // Keeps the list of views whose neighbours' changes are counted.
    static void ckTrackLive(CZilView* view, bool live);
    qint64 m_screenKey = 0, m_pictureKey = 0;
    CKCmdMap m_cmdMap;

    // ---- zoom and scroll ----
    CPoint m_ptZoom;
    int m_bZoomPoint = 0;
    tagDVT2D m_vtCenter{0.0, 0.0};  // drawing point at the client centre
    double m_dPrevSx = 1.0, m_dPrevSy = -1.0, m_dPrevOx = 0.0, m_dPrevOy = 0.0;
    tagDVT2D m_vtPrevCenter{0.0, 0.0};
    int m_bPrevView = 0;
    CKDReg2D m_regDragScroll{0.0, 0.0, 0.0, 0.0};
    int m_iDragX = 0, m_iDragY = 0;
    int m_bDragScroll = 0;
    // Set while the view handles its own resize.
    bool m_bInResize = false;
    // ---- end of zoom and scroll ----
};
