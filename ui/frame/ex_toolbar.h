#pragma once
// The application's tool bars: a QToolBar whose buttons come from a table of (command id,
// attribute word) records. Command buttons show the command's one action (tvui::CmdAction), so
// they route and update like menu items; combo, edit, label and control-window buttons are
// widgets on the bar; group buttons open a group bar (ex_group_bar.h). The images of every bar
// are one process-wide set in a normal and a large size, with a command-to-image map.

#include "ui/kit/kit_wnd.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QToolBar>

#include <map>
#include <memory>
#include <vector>

class CkExToolBarManager;
class CkExMFCToolBar;
class QLabel;
class QMenu;
class QToolButton;

// One button of a toolbar table. Attribute word: bits 0-3 kind (0 command, 1 combo box,
// 2 edit box, 3 label, 4 control window), 0x10 not deletable, 0x20 not resizable, 0x40 group
// button with the group bar's id in bits 24-31; combo boxes: 0x100 drop-down list, 0x200
// owner-drawn fixed, 0x400 sorted, 0x800 automatic horizontal scrolling, bits 16-31 height.
struct CqnToolbarBtnInfo {
    UINT nID = 0;
    DWORD dwAttr = 0;
};
// Command id to image index of the bars' image set.
struct CqnToolbarBtnImage {
    UINT nID = 0;
    int iImage = 0;
};
// Combo width of a command; id (UINT)-1 gives the default width; the table ends with id 0.
struct CqnToolbarCmbDef {
    UINT nID = 0;
    int nWidth = 0;
    int nReserved1 = 0;
    int nReserved2 = 0;
};

namespace tbattr {
constexpr DWORD kKindMask = 0x0F, kCommand = 0, kCombo = 1, kEdit = 2, kLabel = 3, kControl = 4;
constexpr DWORD kGroup = 0x40;
constexpr DWORD kDropList = 0x100, kOwnerDraw = 0x200, kSort = 0x400, kAutoHScroll = 0x800;
inline UINT groupId(DWORD attr) { return UINT(attr >> 24); }
} // namespace tbattr

// The drag data of a command dragged onto a bar: its id and attribute word (two 32-bit
// numbers of a QDataStream).
inline constexpr const char* kToolbarButtonMime = "application/x-tvan-toolbar-button";

// Button style bits.
constexpr UINT TBBS_SEPARATOR = 0x0001, TBBS_DISABLED = 0x0400;
// Combo and edit styles kept by the buttons.
constexpr DWORD kCbsDropDown = 0x0002, kCbsDropDownList = 0x0003, kCbsOwnerDrawFixed = 0x0010,
                kCbsAutoHScroll = 0x0040, kCbsSort = 0x0100, kEsAutoHScroll = 0x0080;
constexpr DWORD kWsVisible = 0x10000000, kWsVScroll = 0x00200000;

// A button of a tool bar (the base of the kinds). The bar owns its buttons.
// The button customise menu a right click on a button opens in customise mode: its items.
namespace btncust {
constexpr UINT kCopyImage = 16911, kDelete = 16912, kAppearance = 16913, kImageOnly = 16914, kTextOnly = 16915,
               kImageAndText = 16916, kBeginGroup = 16917;
} // namespace btncust

class CMFCToolBarButton {
public:
    CMFCToolBarButton(UINT id = 0, int image = -1, BOOL locked = FALSE);
    virtual ~CMFCToolBarButton();
    CMFCToolBarButton(const CMFCToolBarButton&) = delete;
    CMFCToolBarButton& operator=(const CMFCToolBarButton&) = delete;

    // A plain separator button.
    static std::unique_ptr<CMFCToolBarButton> Separator();

    UINT m_nID = 0;
    int m_iImage = -1;
    int m_iUserImage = -1;
    BOOL m_bUserButton = FALSE;
    BOOL m_bLocked = FALSE;
    BOOL m_bText = FALSE;
    BOOL m_bImage = TRUE;
    UINT m_nStyle = 0;
    QString m_strText;
    DWORD m_dwdItemData = 0;

    BOOL IsSeparator() const { return (m_nStyle & TBBS_SEPARATOR) ? TRUE : FALSE; }
    // A copy of the same kind with the same state.
    virtual std::unique_ptr<CMFCToolBarButton> Clone() const;
    virtual void CopyFrom(const CMFCToolBarButton& src);
    // The bar that shows the button (null before it is placed).
    CkExMFCToolBar* GetParentBar() const { return m_pParent; }
    virtual void OnChangeParentWnd(CkExMFCToolBar* parent) { m_pParent = parent; }
    // The action the button put on its bar (the command's action for a command button).
    QAction* Action() const { return m_pAction; }
    // The widget that shows the button on its bar, null while it has none.
    QWidget* Widget() const;
    // The button's rectangle in its bar's coordinates (empty when it is not shown).
    QRect Rect() const;
    BOOL IsVisible() const;
    // The button's own widget on a bar (null: the bar makes a tool button for the action).
    virtual QWidget* CreateWidget(CkExMFCToolBar* bar);
    // The button was shown on its bar (its widget exists).
    virtual void OnPlaced() {}
    // Greys the items of the button customise menu (btncust) that this kind of button has no
    // use for; TRUE when it changed the menu.
    virtual BOOL OnCustomizeMenu(QMenu* menu);

protected:
    friend class CkExMFCToolBar;
    CkExMFCToolBar* m_pParent = nullptr;
    QPointer<QAction> m_pAction;
};

// A combo box on a bar (flat, image -1).
class CMFCToolBarComboBoxButton : public CMFCToolBarButton {
public:
    CMFCToolBarComboBoxButton(UINT id = 0, int image = -1, DWORD style = 0, int width = 0);
    std::unique_ptr<CMFCToolBarButton> Clone() const override;
    void CopyFrom(const CMFCToolBarButton& src) override;
    QWidget* CreateWidget(CkExMFCToolBar* bar) override;
    QComboBox* GetComboBox() const { return m_pCombo; }
    DWORD m_dwStyle = 0;
    int m_iWidth = 0;
    static BOOL m_bFlat;

private:
    QPointer<QComboBox> m_pCombo;
};

// An edit box on a bar (image -1; width 0 is the default width).
class CMFCToolBarEditBoxButton : public CMFCToolBarButton {
public:
    CMFCToolBarEditBoxButton(UINT id = 0, int image = -1, DWORD style = 0, int width = 0);
    std::unique_ptr<CMFCToolBarButton> Clone() const override;
    void CopyFrom(const CMFCToolBarButton& src) override;
    QWidget* CreateWidget(CkExMFCToolBar* bar) override;
    QLineEdit* GetEditBox() const { return m_pEdit; }
    DWORD m_dwStyle = 0;
    int m_iWidth = 0;
    static constexpr int kDefaultWidth = 150;

private:
    QPointer<QLineEdit> m_pEdit;
};

// A text label that never shows an image and looks disabled.
class CToolBarLabelButton : public CMFCToolBarButton {
public:
    CToolBarLabelButton(UINT id = 0, const QString& text = QString());
    std::unique_ptr<CMFCToolBarButton> Clone() const override;
    QWidget* CreateWidget(CkExMFCToolBar* bar) override;
};

// The place of a control window that the application makes itself: the bar's child widget
// whose id is the button's command id is shown in the button's place.
class CToolBarCtrlButton : public CMFCToolBarButton {
public:
    explicit CToolBarCtrlButton(UINT id = 0);
    std::unique_ptr<CMFCToolBarButton> Clone() const override;
    QWidget* CreateWidget(CkExMFCToolBar* bar) override;
    void OnPlaced() override;
    // The control window: the bar's child whose id is the command id, null when none.
    QWidget* GetHwnd() const;
    // Takes the control window into the button's place (sized by it).
    void PlaceControl();

private:
    QPointer<QWidget> m_pSlot;
    QPointer<QWidget> m_pControl;
};

class CkExMFCToolBar : public QToolBar, public CKWnd {
public:
    explicit CkExMFCToolBar(BOOL autoDelete = FALSE);
    ~CkExMFCToolBar() override;

    // Creates the bar on parent with its style and id, then its buttons from the table.
    BOOL Create(QWidget* parent, DWORD style, UINT id, int count = 0, CqnToolbarBtnInfo* table = nullptr,
                UINT dockRightOf = 0);
    // Replaces the buttons by those of the table (FALSE, nothing changed, for count <= 0 or
    // no table); the table is kept for a reset.
    virtual BOOL SetButtons(int count, CqnToolbarBtnInfo* table);
    // A new button for a table entry (the caller owns it); null without a manager.
    static std::unique_ptr<CMFCToolBarButton> NewButton(CkExToolBarManager* manager, const CqnToolbarBtnInfo& entry,
                                                        BOOL locked, BOOL withText);

    UINT GetBarID() const;
    QString GetTitle() const { return windowTitle(); }
    CkExToolBarManager* GetToolbarManager();
    void SetToolbarManager(CkExToolBarManager* manager) { m_pManager = manager; }
    UINT GetDockRightOf() const { return m_uDockRightOf; }
    BOOL IsAutoDelete() const { return m_bAutoDelete; }
    void HideToolTip() { m_bToolTips = FALSE; }
    // Tips of every bar (the customisation page switches them).
    static BOOL sm_bShowTooltips;
    BOOL AreToolTipsOn() const { return m_bToolTips; }
    void EnableToolTips(BOOL on) { m_bToolTips = on; }
    BOOL IsLocked() const { return m_bLocked; }
    void SetLocked(BOOL on) { m_bLocked = on; }
    BOOL IsHorizontal() const { return orientation() == Qt::Horizontal; }
    BOOL IsFloating() const { return isFloating(); }
    // Masked: not in the customisation list; permanent: cannot be closed.
    void SetMasked(BOOL on) { m_bMasked = on; }
    BOOL IsMasked() const { return m_bMasked; }
    void SetPermament(BOOL on) { m_bPermanent = on; }
    BOOL IsPermament() const { return m_bPermanent; }
    void EnableCustomizeButton(BOOL enable, UINT cmd, const QString& text, BOOL quickCustomize = TRUE);
    BOOL IsCustomizeButton() const { return m_bCustomizeButton; }
    UINT CustomizeCmd() const { return m_uCustomizeCmd; }
    QString CustomizeText() const { return m_strCustomizeText; }
    BOOL IsCustomizeDisabled() const { return m_bDisableCustomize; }
    void SetCustomizeDisabled(BOOL on) { m_bDisableCustomize = on; }

    // ---- buttons ----
    int GetCount() const { return int(m_buttons.size()); }
    CMFCToolBarButton* GetButton(int index) const;
    int CommandToIndex(UINT id) const;
    // Index of the button at a point of the bar, -1 when none.
    int HitTest(const QPoint& pos) const;
    void InsertButton(std::unique_ptr<CMFCToolBarButton> button, int index = -1);
    virtual BOOL RemoveButton(int index);
    void RemoveAllButtons();
    // The buttons that did not fit and sit behind the customise button.
    std::vector<CMFCToolBarButton*> HiddenButtons() const;
    // The default buttons a reset compares against, and the buttons a reset restores.
    const std::vector<UINT>& DefaultButtonIds() const { return m_defaultIds; }
    const std::vector<std::unique_ptr<CMFCToolBarButton>>& ResetButtons() const { return m_resetButtons; }
    std::vector<std::unique_ptr<CMFCToolBarButton>>& ResetButtons() { return m_resetButtons; }
    // Shows the buttons again after a change of the list (separator rule, control windows).
    virtual void AdjustLayout();

    // ---- state ----
    virtual BOOL CanBeRestored() const;
    virtual BOOL RestoreOriginalstate();
    virtual void OnReset() {}
    static BOOL CheckStateVersion(const QString& profile);
    static void SaveStateVersion(const QString& profile);
    // The bar's buttons under the profile's workspace key; index -1 is the bar id.
    virtual BOOL LoadState(const QString& profile, int index = -1, UINT id = UINT(-1));
    virtual BOOL SaveState(const QString& profile, int index = -1, UINT id = UINT(-1));
    static constexpr DWORD kStateVersion = 20120731;
    // The registry key of the state version of a profile (workspace section when empty).
    static QString StateVersionKey(const QString& profile);
    // Whether buttons of the bar index are stored under the profile.
    static BOOL HasState(const QString& profile, int index);

    // ---- images (every bar) ----
    static void SetSizes(QSize button, QSize image, QSize largeButton, QSize largeImage);
    static BOOL LoadBitmapEx(const UINT* normalIds, const UINT* largeIds, COLORREF transparent);
    static BOOL LoadUserBitmapEx(const QString& path, COLORREF transparent);
    static BOOL SetIDImageMap(int count, const CqnToolbarBtnImage* table);
    static void ReplaceImage(CkExToolBarManager* manager, UINT cmd, const QImage& small, const QImage& large);
    // The command's picture (large or normal); a null image when it has none.
    static QImage GetCmdIcon(UINT cmd, BOOL large);
    static void SetLargeIconsEx(BOOL large);
    static BOOL IsLargeIcons();
    static void UpdateImagesColorEx(CkExMFCToolBar* bar);
    static void OnChangeVisualManagerEx(CkExMFCToolBar* bar);
    static void RedrawAllToolBar();
    static void HideAllGroupToolbar();
    // The image index of a command (the map's signed key: a negated id holds the other
    // picture of an outside command), -1 when none.
    static int CommandImage(int key);
    static int ImageCount(BOOL large);
    static QImage Image(int index, BOOL large);
    static int UserImageCount();
    static QSize ButtonSize(BOOL large);
    static QSize ImageSize(BOOL large);
    // The second line of the command's string (its short name); empty when it has none.
    static QString CommandShortName(UINT id);
    // The icon of a command for its action: both sizes of its picture.
    static QIcon CommandIconOf(UINT cmd);
    // Forgets every image (tests).
    static void ResetImages();
    // Every bar of the process that exists.
    static std::vector<CkExMFCToolBar*> AllBars();
    // Inserts the button of a dragged command (id, attribute word) before the index; FALSE
    // when it gives no button or the bar refuses it.
    BOOL DropCommand(UINT id, DWORD attr, int index);

    // Escape is never taken by a bar; right click opens a group button's group.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Puts the buttons on the Qt bar again.
    virtual void RebuildActions();
    void applySeparatorRule();
    void updateCustomizeMenu();
    // The button customise menu of a button, run at a screen point.
    void runButtonCustomizeMenu(int index, const QPoint& screen);
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Commands dragged from the customisation page's command list are dropped as buttons.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The index a drop at the point inserts before.
    int DropIndex(const QPoint& pos) const;
    void onGroupHover(const QPoint& pos);

    std::vector<std::unique_ptr<CMFCToolBarButton>> m_buttons;
    std::vector<UINT> m_defaultIds;
    std::vector<std::unique_ptr<CMFCToolBarButton>> m_resetButtons;
    BOOL m_bAutoDelete = FALSE;
    UINT m_uDockRightOf = 0;
    int m_nBtnCount = 0;
    CqnToolbarBtnInfo* m_pBtnInfo = nullptr;
    CkExToolBarManager* m_pManager = nullptr;
    BOOL m_bToolTips = TRUE;
    BOOL m_bLocked = FALSE;
    BOOL m_bMasked = FALSE;
    BOOL m_bPermanent = FALSE;
    BOOL m_bDisableCustomize = FALSE;
    BOOL m_bCustomizeButton = FALSE;
    UINT m_uCustomizeCmd = 0;
    QString m_strCustomizeText;
    bool m_bRebuilding = false;
    bool m_bRegistered = false;
};
