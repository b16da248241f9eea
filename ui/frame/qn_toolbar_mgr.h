#pragma once
// CqnToolBarManager: the classic tool bars and popup tool bars of one frame. It holds the
// application's button tables and picture lists, makes the bars, docks them, switches their
// size, keeps their buttons and the user bars in "ZilTInf.ini" and their places in
// "ZilTStat.ini", and carries customise mode: selecting, dragging, copying, deleting and
// resizing buttons with the mouse, and making new bars. CqnToolbarInfo describes one bar.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/frame/qn_toolbar.h"

#include <QCursor>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class CkProfileCustTbar;
class CkProfileOutsideCmd;
class CqnPopupFrame;
class CqnToolBarPopup;
class QLabel;
class QMainWindow;
class QRubberBand;

class CqnToolbarInfo {
public:
    CqnToolbarInfo() = default;
    CqnToolbarInfo(UINT id, const QString& name, CqnToolbarBtnInfo* table, int count)
        : m_strName(name), m_nCount(count), m_pTable(table), m_nID(id) {}
    // One record per table entry: image = its position, separators for id 0, data = the
    // entry's attribute plus the command's default attribute.
    std::vector<TBBUTTON> CreateTButton(const CqnToolBarManager* manager) const;

    QString m_strName;
    int m_nCount = 0;
    CqnToolbarBtnInfo* m_pTable = nullptr;
    UINT m_nID = UINT(-1);
};

// Bar styles of the classic bars.
namespace qnstyle {
constexpr DWORD kFixed = 0x0002, kSizeDynamic = 0x0004, kToolTips = 0x0010, kFlyBy = 0x0020, kBorderBottom = 0x0800,
                kAlignTop = 0x2000, kAlignAny = 0xF000;
constexpr DWORD kUserBarStyle = kAlignTop | kBorderBottom | kToolTips | kFlyBy | kSizeDynamic;
} // namespace qnstyle

// Cursors of customise mode.
constexpr UINT IDC_QN_COPY = 26016, IDC_QN_RESIZE = 26017;
// The name dialog of a new bar.
constexpr UINT IDD_INPUT_TBAR_NAME = 26020, IDC_TBAR_NAME = 26702;
// "A tool bar of that name exists."
constexpr UINT kMsgTbarNameUsed = 2129;

class CqnToolBarManager {
public:
    CqnToolBarManager();
    ~CqnToolBarManager();
    CqnToolBarManager(const CqnToolBarManager&) = delete;
    CqnToolBarManager& operator=(const CqnToolBarManager&) = delete;

    // Picture lists: the number of pictures per bitmap, then the bitmap ids, 0 at the end.
    BOOL InitToolBarMgr(QMainWindow* frame, QWidget* owner, int imageCount, const CqnToolbarBtnImage* images,
                        const CqnToolbarBtnInfo* defAttrs, const CqnToolbarCmbDef* combos, UINT message,
                        const UINT* normalIds, const UINT* normalGroupIds, QSize normalButton, QSize normalImage,
                        const UINT* largeIds, const UINT* largeGroupIds, QSize largeButton, QSize largeImage,
                        CkProfileCustTbar* profile, CkProfileOutsideCmd* outside);
    CqnToolBar* AddToolBar(UINT id, const QString& name, UINT count, CqnToolbarBtnInfo* table, DWORD style,
                           DWORD exStyle, UINT dockNextTo);
    CqnToolBarPopup* AddToolBarP(UINT id, const QString& name, UINT count, CqnToolbarBtnInfo* table);
    // Docks the application's bars (unless only the state is applied), then the saved places.
    BOOL RealizeToolbars(BOOL fromStateOnly, const QString& dockStateFile = QString());

    CqnToolBar* GetToolBar_idx(int index) const;
    CqnToolBar* GetToolBar_Id(UINT id) const;
    CqnToolBar* GetToolBar_name(const QString& name) const;
    int GetToolbarCount() const { return int(m_bars.size()); }
    int GetToolbarIndex(const CqnToolBar* bar) const;
    // The first free user bar id (20-99), or popup id (120-198) in popup state; 0 when none.
    UINT GetNewToolbarID() const;
    DWORD GetBtnDefAttr(UINT id) const;
    int GetCmbSize(UINT id) const;
    // The picture of a command: 8 for a separator, 0 for a command with a default attribute,
    // -1 when the table has none.
    int GetBtnDefBmp(UINT id) const;
    const UINT* GetBitmapId(int size) const;
    const UINT* GetBitmapIdG(int size) const;
    QSize GetButtonSize(int size) const;
    QSize GetBitmapSize(int size) const;
    QSize GetBtnSize() const { return GetButtonSize(m_nCurSize); }
    int GetCurrentSize() const { return m_nCurSize; }
    CkProfileOutsideCmd* GetOutsideCmd() const { return m_pOutside; }
    CkProfileCustTbar* GetProfile() const { return m_pProfile; }

    CqnToolBar* CreateNewToolBar();
    void CreateNewPopup(CqnToolbarInfo* info);
    void DeleteToolBar(CqnToolBar* bar);
    void SwitchToolbarSize(int size);
    int SetCuurFaceOfGroupButton(UINT command);
    LRESULT NotifyToolbarChange(CqnToolBar* bar, LPARAM lParam, BOOL post);
    BOOL ShowPopup(BOOL show, CqnToolBar* bar, int index, BOOL delayed);
    CqnToolBarPopup* GetPopupTbar(UINT id) const;

    void SaveState();
    void RestoreState();
    // The places of the bars (the part of SaveState kept in the dock-state file) into a file.
    BOOL SaveDockState(const QString& file);

    // Customise mode.
    void StartCustomize();
    void EndCustomize();
    void SetCustomizing(BOOL on);
    BOOL IsCustomizing() const { return m_bCustomizing; }
    void SetWndGuide(QLabel* guide) { m_pGuide = guide; }
    void ClearCurrentTbar(BOOL redraw);
    void ReDrawToolbar(CqnToolBar* bar);
    BOOL DoLButtonDown(CqnToolBar* bar, UINT keys, CPoint point);
    BOOL DoMouseMove(CqnToolBar* bar, UINT keys, CPoint point);
    BOOL DoLButtonUp(CqnToolBar* bar, UINT keys, CPoint point);
    BOOL DoRButtonDown(CqnToolBar* bar, UINT keys, CPoint point, BOOL delayed);

    QWidget* GetOwnerWnd() const { return m_pOwner; }
    QMainWindow* GetFrameWnd() const { return m_pFrame; }
    CqnPopupFrame* GetPopFrame() const { return m_pPopFrame; }
    void SetPopFrame(CqnPopupFrame* frame) { m_pPopFrame = frame; }
    CqnToolBarPopup* IsPopuping() const { return m_pPopup; }
    void SetPopupTbar(CqnToolBarPopup* popup) { m_pPopup = popup; }
    CqnToolBar* GetCurrentTbar() const { return m_pCurBar; }
    int GetCurrentBtn() const { return m_nCurBtn; }
    void SetCurrentBtn(int index) { m_nCurBtn = index; }
    void SetPopState(BOOL on) { m_bPopState = on; }
    int IsTracking() const { return m_nTracking; }
    // The drag frame shown while dragging (screen coordinates; empty when none).
    QRect DragFrame() const;

    // The window under a screen point (tests may give their own).
    static void SetWindowAtSource(std::function<QWidget*(const QPoint&)> source);
    static QWidget* WindowAt(const QPoint& screen);
    // The screen area floating bars are kept in (tests may give their own).
    static void SetScreenSource(std::function<QRect()> source);
    static QRect ScreenArea();

private:
    friend class CqnToolBar;
    void keep(CqnToolBar* bar);
    void forget(CqnToolBar* bar);
    void dock(CqnToolBar* bar, qntb::DockSide side, CqnToolBar* nextTo = nullptr);
    void floatAt(CqnToolBar* bar, const QPoint& screen, BOOL horizontal);
    static void keepOnScreen(QWidget* frame);
    void RestoreDockedState(BOOL showFloating, const QString& file);
    void SetCurrentTbar(CqnToolBar* bar, int index, BOOL redraw);
    void TrackButtonRect(const CRect* rect);
    void EnableAllView(BOOL enable);
    void setGuide(const QString& text);
    QString guideText(CqnToolBar* bar, int index) const;
    void dropOnNothing(CqnToolBar* source, int index, const QPoint& screen, BOOL copy);
    void dropOnBar(CqnToolBar* source, int index, CqnToolBar* target, const QPoint& screen, BOOL copy);
    void deleteFromSource(CqnToolBar* source, int index);

    QPointer<QMainWindow> m_pFrame;
    QPointer<QWidget> m_pOwner;
    CqnPopupFrame* m_pPopFrame = nullptr;
    std::vector<CqnToolBar*> m_bars;
    int m_nImages = 0;
    const CqnToolbarBtnImage* m_pImages = nullptr;
    const CqnToolbarBtnInfo* m_pDefAttrs = nullptr;
    const CqnToolbarCmbDef* m_pCombos = nullptr;
    QSize m_sizeButton, m_sizeImage;
    const UINT* m_pBitmapIds = nullptr;
    const UINT* m_pGroupIds = nullptr;
    QSize m_sizeButtonL, m_sizeImageL;
    const UINT* m_pBitmapIdsL = nullptr;
    const UINT* m_pGroupIdsL = nullptr;
    int m_nCurSize = 0;
    BOOL m_bPopState = FALSE;
    UINT m_nMessage = 0;
    BOOL m_bCustomizing = FALSE;
    int m_nTracking = 0;
    CqnToolBarPopup* m_pPopup = nullptr;
    CqnToolBar* m_pCurBar = nullptr;
    int m_nCurBtn = -1;
    CRect m_rcSelect, m_rcDrag;
    CPoint m_ptStart;
    QCursor m_curCopy, m_curResize, m_curSaved;
    bool m_bCursorSet = false;
    QPointer<QLabel> m_pGuide;
    QRubberBand* m_pBand = nullptr;
    CkProfileCustTbar* m_pProfile = nullptr;
    CkProfileOutsideCmd* m_pOutside = nullptr;
};
