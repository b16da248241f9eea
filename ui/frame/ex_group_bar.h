#pragma once
// Group buttons and their group bars: a group button on a tool bar stands for the commands of a
// group bar and shows the one last chosen; resting the mouse on it (or a right click) opens the
// group bar in the one popup window of the process, with a tip line under it.

#include "ui/frame/ex_toolbar.h"
#include "ui/kit/mini_frame.h"

#include <QPointer>
#include <QToolButton>

#include <functional>

class CkExMFCGroupToolBar;
class QLabel;

// Timers of the popup.
constexpr UINT kGroupShowTimer = 100, kGroupHideTimer = 101, kGroupPollTimer = 102;
constexpr UINT kGroupShowDelay = 200, kGroupHideDelay = 300, kGroupPollPeriod = 400;
// The popup frame's own border, in pixels.
constexpr int kPopupBorder = 1;

class CToolBarPopupGroupButton : public CMFCToolBarButton {
public:
    CToolBarPopupGroupButton();
    CToolBarPopupGroupButton(int cmd, const QString& name, CkExMFCGroupToolBar* group,
                             CkExToolBarManager* manager = nullptr);
    ~CToolBarPopupGroupButton() override;

    // The group bar this button opens; with create, made when it does not exist.
    CkExMFCGroupToolBar* GetDropDownToolBar(BOOL create);
    UINT GetGroupId() const { return m_uGroupId; }
    QString GetGroupName() const { return m_strName; }
    void SetDefaultCommand(UINT cmd);
    BOOL IsDropDown() const;
    void OnMouseIn();
    void OnMouseLeave() {}
    void OnCancelMode();
    CkExToolBarManager* GetToolbarManager() const;
    void SetToolbarManager(CkExToolBarManager* manager) { m_pManager = manager; }

    std::unique_ptr<CMFCToolBarButton> Clone() const override;
    void CopyFrom(const CMFCToolBarButton& src) override;
    void OnChangeParentWnd(CkExMFCToolBar* parent) override;
    QWidget* CreateWidget(CkExMFCToolBar* bar) override;
    // The group has no picture or text of its own: those items are greyed.
    BOOL OnCustomizeMenu(QMenu* menu) override;
    BOOL CanBeDropped(const CkExMFCToolBar* bar) const;
    BOOL OnBeforeDrop(CkExMFCToolBar* target);
    // The button's data after the framework's: group id and name.
    QByteArray Serialize() const;
    void Deserialize(const QByteArray& data);
    // The size of the corner triangle's legs (width, height).
    static QSize TriangleSize();

private:
    int findImage(UINT cmd) const;
    void createGroup();

    QString m_strName;
    UINT m_uGroupId = 0;
    CkExToolBarManager* m_pManager = nullptr;
    QPointer<QToolButton> m_pWidget;
};

class CkExMFCGroupToolBar : public CkExMFCToolBar {
public:
    explicit CkExMFCGroupToolBar(BOOL autoDelete = FALSE);
    ~CkExMFCGroupToolBar() override;

    // The group buttons on the non-group bars of the manager that open this bar.
    int GetGroupButtons(std::vector<CToolBarPopupGroupButton*>* out = nullptr) const;
    void ShowGroupPopup(BOOL show, BOOL delayed);
    // Rows of 5 buttons, the window sized to them.
    void RecalcLayout();
    void AdjustLayout() override;
    BOOL RemoveButton(int index) override;
    BOOL LoadState(const QString& profile, int index = -1, UINT id = UINT(-1)) override;
    BOOL SaveState(const QString& profile, int index = -1, UINT id = UINT(-1)) override;
    // A clicked button: its command becomes the face of the popup's button and is posted as a
    // command; the popup closes. FALSE (popup stays) for a disabled button or command 0.
    BOOL OnSendCommand(const CMFCToolBarButton* button);
    // Command updates of the group's buttons against its owner.
    void OnUpdateCmdUI();
    // The tip line text for the button under a point of the bar.
    QString TipFor(const QPoint& pos) const;
    // The tool button of a button (tests click it).
    QToolButton* ButtonWidget(int index) const;

protected:
    void RebuildActions() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tells the customisation page's bar list that the bar became visible.
    void showEvent(QShowEvent* event) override;

private:
    std::vector<QPointer<QToolButton>> m_tools;
};

class CToolBarPopupFrame : public CKMiniFrameWnd {
public:
    // The one instance after its window was made (parent: the main window when null); null
    // when that fails.
    static CToolBarPopupFrame* GetPopupFrame(QWidget* parent = nullptr);
    // The instance when its window exists, else null.
    static CToolBarPopupFrame* Instance();

    virtual BOOL CreatePopup(QWidget* parent);
    void ShowGroup(CToolBarPopupGroupButton* button, BOOL show, BOOL delayed);
    void HideAll();
    void SetTipText(const QString& text);
    QString TipText() const;
    void RecalcLayout();
    CToolBarPopupGroupButton* CurrentButton() const { return m_pCurrent; }
    CToolBarPopupGroupButton* PendingButton() const { return m_pPending; }
    // The button's group bar was destroyed or the button goes: forget it.
    void ForgetButton(const CToolBarPopupGroupButton* button);
    void OnTimer(UINT id) override;
    // Where the cursor is (tests put it anywhere).
    static void SetCursorSource(std::function<QPoint()> source);
    static QPoint CursorPos();
    // The work area the popup is kept in (tests give one).
    static void SetWorkAreaSource(std::function<QRect(const QPoint&)> source);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CToolBarPopupFrame();
    ~CToolBarPopupFrame() override;
    void showNow(CToolBarPopupGroupButton* button);
    void hideNow(CToolBarPopupGroupButton* button);
    QRect buttonScreenRect(const CToolBarPopupGroupButton* button) const;

    QLabel* m_pTip = nullptr;
    CToolBarPopupGroupButton* m_pCurrent = nullptr;
    CToolBarPopupGroupButton* m_pPending = nullptr;
    bool m_bPlacing = false;
};
