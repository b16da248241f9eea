#pragma once
// The kit's property sheets.
//
// CTabCtrl: the tab control of a sheet (a row of tabs over the page area). CkPropertySheetVarFont:
// a modeless sheet of CqnPropertyPage pages shown in the shared dialog font. CkPropertySheet:
// the system's sheet: an owner-painted tab row (CkTabCtrl) that starts with the pin tool bar
// (CkTabToolBar), the Apply and style-load buttons (CqnButtonEx) at the right end of the row,
// whose state the pages decide, a hidden "Cancel" (id 2) so that Escape cancels, and keys
// offered to the main frame first.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/qn_button.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class CFont;
class CqnPropertyPage;
class CkPropertySheet;
class QAction;
class QToolButton;

// The tab control: tabs laid out from the left of the row (the native positions), the page
// area below.
class CTabCtrl : public QWidget, public CKWnd {
public:
    explicit CTabCtrl(QWidget* parent = nullptr);
    ~CTabCtrl() override;

    int InsertItem(int item, const QString& text);
    BOOL DeleteItem(int item);
    void DeleteAllItems();
    int GetItemCount() const { return int(m_items.size()); }
    QString GetItemText(int item) const { return item >= 0 && item < GetItemCount() ? m_items[item] : QString(); }
    // The selected tab, -1 for none; SetCurSel returns the previous one (-1 out of range).
    int GetCurSel() const { return m_nCurSel; }
    int SetCurSel(int item);
    // A tab's rectangle at its native position; FALSE out of range.
    BOOL GetItemRect(int item, CRect* rect) const;
    // The tabs' size: the height is used (the width follows each text); returns the previous.
    CSize SetItemSize(CSize size);
    CSize GetItemSize() const;
    // The tab at the point; the tab control's own test (NativeHitTest) here.
    virtual int HitTest(const CPoint& pt) const;
    // The tab at the native position, -1 for none.
    int NativeHitTest(const CPoint& pt) const;
    // larger: the window rectangle that shows rect as page area; else the page area of the
    // window rectangle rect.
    void AdjustRect(BOOL larger, CRect* rect) const;
    // The bottom of the tab row (client coordinates).
    int RowBottom() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    // A tab under the press activates its page (the sheet's SetActivePage).
    void mousePressEvent(QMouseEvent* e) override;
    // Activates the page of a tab through the sheet that holds the control.
    void SelectTab(int item);
    // The tabs, shifted right by offset, and the page frame, in the sheet's look; focused
    // draws the dotted frame in the selected tab.
    void PaintTabs(QPainter& p, int offset, bool focused);

    QStringList m_items;
    int m_nCurSel = -1;
    int m_nItemHeight = 0; // 0: the font's
};

// The sheet with the shared dialog font.
class CkPropertySheetVarFont : public QWidget, public CKWnd {
    Q_OBJECT
public:
    // Caption by string id or text, owner, first page to show.
    CkPropertySheetVarFont(UINT captionId, QWidget* parent = nullptr, UINT selectPage = 0);
    CkPropertySheetVarFont(const QString& caption, QWidget* parent = nullptr, UINT selectPage = 0);
    // The pages stay their owners': they leave the sheet first.
    ~CkPropertySheetVarFont() override;

    // The sheet's tab control id.
    static constexpr int kTabCtrlId = 0x3020;
    // The child style of Create (WS_CHILD).
    static constexpr DWORD kStyleChild = 0x40000000;

    // ---- The framework's sheet
    // Creates the modeless window: with WS_CHILD a child of parent, else a window owned by it;
    // shown with WS_VISIBLE. Builds the page array, creates the start page and runs
    // OnInitDialog. FALSE when it exists already.
    virtual BOOL Create(QWidget* parent = nullptr, DWORD style = WS_SYSMENU | WS_POPUP | WS_CAPTION | WS_VISIBLE);
    BOOL HasWindow() const { return m_bCreated ? TRUE : FALSE; }
    // Appends the page; with the window made, the page is created at once in the sheet font
    // and gets its tab.
    void AddPage(CqnPropertyPage* page);
    // Takes the page out (its window leaves the sheet); the next page becomes active.
    void RemovePage(int index);
    void RemovePage(CqnPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CqnPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CqnPropertyPage* page) const;
    CqnPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
    int GetActiveIndex() const { return m_nActive; }
    // Leaves the active page (refused when its OnKillActive answers 0), creates the new one
    // when needed and shows it; FALSE when refused or out of range.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CqnPropertyPage* page);
    CTabCtrl* GetTabControl() const { return m_pTabCtrl; }
    // Ends the sheet as Cancel (IDCANCEL, also Escape through the cancel button): the pages
    // with windows are reset and the sheet is hidden.
    virtual void OnCancel();
    // The end code: 0 while open, IDCANCEL after OnCancel.
    int GetEndCode() const { return m_nEndCode; }

    // ---- The sheet font
    // The font of the pages (null here: the pages keep their own).
    virtual CFont* GetVarFont();
    // The face name and point size of the sheet font (empty and 0 until known).
    const QString& GetFaceName() const { return m_strFaceName; }
    int GetPointSize() const { return m_nPointSize; }
    // The reference page rectangle: the first page's size.
    const CRect& GetRefPageRect() const { return m_rcRefPage; }

    // The framework's initialisation: tab per page, the tab control sized to the page area and
    // the sheet to the tab control; the font to the sheet before and to the tab control after.
    virtual BOOL OnInitDialog();
    // Gives each page the sheet font (learnt from GetVarFont on first use) and takes the
    // reference rectangle from the first page.
    virtual void BuildPropPageArray();

    // IDCANCEL: OnCancel.
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    // PSM_GETTABCONTROL (the tab control), PSM_ADDPAGE (lParam: the page).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The page area of the tab control, in the sheet's coordinates.
    CRect PageAreaRect() const;

protected:
    // Makes the sheet's tab control.
    virtual CTabCtrl* NewTabCtrl();
    // The page in the sheet font, its window created in the sheet.
    void PreparePage(CqnPropertyPage* page);
    // The framework's key handling: Escape cancels (the enabled IDCANCEL control, else a
    // beep), Ctrl+Tab and Ctrl+Shift+Tab go to the next and previous page; TRUE when taken.
    BOOL SheetKey(QKeyEvent* e);
    void keyPressEvent(QKeyEvent* e) override;

    QString m_strCaption;
    QString m_strFaceName;
    int m_nPointSize = 0;
    CRect m_rcRefPage;
    QList<QPointer<CqnPropertyPage>> m_pages;
    int m_nActive = -1;
    int m_nStartPage = 0;
    CTabCtrl* m_pTabCtrl = nullptr;
    bool m_bCreated = false;
    int m_nEndCode = 0;
};

class CkTabToolBar;
class CkTabCtrl;
class CqnButtonEx;

class CkPropertySheet : public CkPropertySheetVarFont {
    Q_OBJECT
public:
    // Commands and bitmaps.
    static constexpr UINT ID_KPS_PIN = 25509, ID_KPS_HELP = 25510, ID_KPS_APPLY = 25511, ID_KPS_STYLOAD = 25517;
    static constexpr UINT IDB_KPS_PIN_OFF = 25512, IDB_KPS_PIN_ON = 25513, IDB_KPS_PIN_TEMP = 25514;
    // The bus message that offers a key to the main frame (its active view, then the frame)
    // before the sheet handles it: wParam the virtual key, lParam kKeyUp | kKeyShift | ….
    // A non-zero answer takes the key.
    static constexpr UINT kKeyMessage = 0x0400 + 2090;
    static constexpr LPARAM kKeyUp = 0x1, kKeyShift = 0x2, kKeyCtrl = 0x4, kKeyAlt = 0x8;

    // The pin of every sheet of the process.
    static int sm_PinOn;

    CkPropertySheet(UINT captionId, QWidget* parent = nullptr, UINT selectPage = 0);
    CkPropertySheet(const QString& caption, QWidget* parent = nullptr, UINT selectPage = 0);
    ~CkPropertySheet() override;

    // The shared dialog font of the UI resources.
    CFont* GetVarFont() override;
    // The base's, then the pin tool bar, the owner-painted tab control carrying it, the
    // layout, the hidden Cancel and the Apply and style-load buttons (hidden).
    BOOL OnInitDialog() override;
    // The key steps: the main frame first (kKeyMessage), then Escape also as the character
    // 27 to the active view, then the sheet's own handling; TRUE when taken.
    virtual BOOL PreTranslateMessage(QObject* target, QEvent* event);
    // The pin tool bar; FALSE (and no tool bar) when it cannot be made.
    virtual BOOL CreateToolBar();
    // Toggles sm_PinOn and shows its bitmap.
    virtual void DoPin();
    // OnApply of every page that needs the Apply button, in page order, then OnApplyFinish of
    // the last page.
    virtual void DoApply();
    // The revert command (empty here).
    virtual void DoHelp();
    // OnStyleLoad of the active page.
    virtual void DoStyLoad();

    // Shown on top without activation and enabled exactly when some page needs and enables
    // it; hidden with FALSE. Nothing (or 0) while the button has no window.
    void ShowApplyButton(BOOL show);
    void EnableApplyButton(BOOL enable);
    BOOL IsApplyButtonVisible() const;
    BOOL IsApplyButtonValid() const;
    CqnButtonEx* GetApplyButton() const { return m_pApply; }
    void ShowStyLoadButton(BOOL show);
    void EnableStyLoadButton(BOOL enable);
    BOOL IsStyLoadButtonVisible() const;
    BOOL IsStyLoadButtonValid() const;
    CqnButtonEx* GetStyLoadButton() const { return m_pStyLoad; }

    // The temporary pin (ends when the sheet is deactivated).
    void SetPinOnTemp(BOOL on);
    int GetPinOnTemp() const { return m_nPinTemp; }
    // Pinned or temporarily pinned.
    BOOL ckIsKpsPinDown() const { return (sm_PinOn || m_nPinTemp) ? TRUE : FALSE; }
    // The pin bitmap for the state: 25513 pinned, 25514 temporarily pinned, else 25512.
    UINT PinBitmapId() const;

    CkTabToolBar* GetToolBar() const { return m_pToolBar; }
    CkTabCtrl* GetKTabCtrl() const;

    // The tip of a tool: the text after the first line feed of string id (at most 256
    // characters read, 79 kept); FALSE without one.
    static BOOL OnToolTipText(UINT id, QString& tip);

    // Commands 25509 (DoPin), 25511 (DoApply), 25510 (DoHelp), 25517 (DoStyLoad); the update
    // of 25509 (enabled, checked while pinned) and of 25511 and 25517 (enabled).
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // WM_ACTIVATE (WA_INACTIVE ends the temporary pin).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The tab control repainted: the visible buttons take the pages' state again.
    void RefreshButtons();

protected:
    CTabCtrl* NewTabCtrl() override;
    // A press on the sheet outside the tab control activates the page hit there.
    void mousePressEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void ShowButton(CqnButtonEx* button, BOOL show, bool apply);
    void UpdatePinBitmap();

    int m_nPinTemp = 0;
    CkTabToolBar* m_pToolBar = nullptr;
    CqnButtonEx* m_pApply = nullptr;
    CqnButtonEx* m_pStyLoad = nullptr;
    std::unique_ptr<QObject> m_pKeyFilter;
};

// The tab row of CkPropertySheet: tabs shifted right by the tool bar, painted by the sheet's
// rules; Tab goes to the Apply and style-load buttons, the arrows wrap through the pages.
class CkTabCtrl : public CTabCtrl {
public:
    explicit CkTabCtrl(QWidget* parent = nullptr);

    // The tool bar it carries and the tabs' offset (the tool bar's right edge).
    void AttachToolBar(QWidget* toolBar);
    QWidget* GetToolBar() const { return m_pToolBar; }
    int GetTabOffset() const { return m_nOffset; }

    // The tab at the point shifted left by the offset; when that misses, -1 when the point
    // itself misses too, else -2.
    int HitTest(const CPoint& pt) const override;
    // The tab's painted rectangle (shifted by the offset).
    CRect PaintedItemRect(int item) const;

    // WM_GETDLGCODE: DLGC_WANTARROWS | DLGC_WANTTAB.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    CkPropertySheet* Sheet() const;
    // Tab: the Apply button, else the style-load button, else into the active page.
    void OnTab(bool shift);
    // The page before or after the active one, wrapping round.
    void StepPage(int step);

    QPointer<QWidget> m_pToolBar;
    int m_nOffset = 0;
    QPointer<QWidget> m_pPrevFocus; // the window that had the focus before it
};

// The one-button tool bar of the pin (command 25509, a flat check button of 24 x 18 with a
// 16 x 12 picture). Its button state follows the sheet's update handler, asked when the event
// loop is about to wait while the bar is visible.
class CkTabToolBar : public QWidget, public CKWnd {
public:
    explicit CkTabToolBar(CkPropertySheet* sheet);
    ~CkTabToolBar() override;

    QAction* PinAction() const { return m_pPin; }
    QToolButton* PinButton() const { return m_pButton; }
    void SetPinBitmap(UINT bitmapId);
    UINT PinBitmap() const { return m_nBitmap; }
    // Asks the sheet for the state of the pin button (while visible).
    void OnUpdateCmdUI();

private:
    CkPropertySheet* m_pSheet;
    QAction* m_pPin = nullptr;
    QToolButton* m_pButton = nullptr;
    UINT m_nBitmap = 0;
};

// The Apply and style-load buttons: Shift+Tab goes to the sheet's tab control, Tab to the
// first control of the active page.
class CqnButtonEx : public CqnButton {
public:
    explicit CqnButtonEx(QWidget* parent = nullptr);

protected:
    bool event(QEvent* e) override;
};
