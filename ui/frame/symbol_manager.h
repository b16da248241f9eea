#pragma once
// The symbol manager: a dock pane keeping a user's catalogue of files and commands in groups.
// Each shown group is a tab of a vertical tab strip; the current group's items are tiles of
// the item list with a search box above it. Using an item calls one of the pane's virtual
// operations, which a host overrides; floating, the pane sits in a translucent frame of its
// own (CkExPaneFrameWnd) whose caption is a strip on the right.

#include "platform/geometry.h"
#include "ui/frame/file_list.h"
#include "ui/kit/kit_wnd.h"

#include <QDockWidget>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <cstdint>

class CkExPaneFrameWnd;
class CkExSymbolCatalog;
class CkExVerTabCtrl;
class QMainWindow;
struct CkExPartsItem;

// The caption's add button: a plus sign, blue while the pane's add-button flag is set, grey
// otherwise. Its hit code is 41.
class CkExCaptionButtonAdd : public QToolButton {
public:
    static constexpr int kHitCode = 41;
    explicit CkExCaptionButtonAdd(QWidget* parent = nullptr);
    // The caption buttons' size.
    static QSize ButtonSize();
    // The colour the plus sign is drawn in now.
    static QColor PlusColour();

protected:
    void paintEvent(QPaintEvent* e) override;
};

class CkExSymbolManager : public QDockWidget, public CKWnd, public CkExFileListOwner {
public:
    // Set by the host: command identifier → name (empty when none), name → identifier (0 when
    // none).
    static QString (*_GetZilCmdName)(int id);
    static int (*_GetZilCmdID)(const QString& name);
    // The process-wide add-button flag (initially 1).
    static int AddButtonFlag();

    static constexpr UINT kNotifyMessage = 0x0400 + 200; // WM_SYMB_NOTIFY
    static constexpr UINT kCommandHelpMessage = 0x0365; // WM_COMMANDHELP
    enum { TimerThumbStart = 100, TimerRefresh = 102, TimerLayout = 103 };

    CkExSymbolManager();
    ~CkExSymbolManager() override;

    // Reads the list's state from the work settings, keeps the title, creates the pane docked
    // at the parent frame's right edge. FALSE without a parent frame.
    virtual BOOL Create(const QString& title, QMainWindow* parent, const CRect& rect, UINT id);
    // Saves the list's state and the catalogue, then the pane goes (deleted later).
    void DestroyWindow();
    void SetHelpID(int id) { m_nHelpID = id; }
    // The help context of the pane: the help id, else its control id, + 0x20000.
    int OnHelpHitTest() const;

    void LoadData();
    bool SaveData() override;
    int GetCurGroupIndex() const;
    void FillGroups();
    int InsertGroup(int pos, const QString& title, uint32_t colour, int group);
    int AddGroup(const QString& folder, const QString& catalog, uint32_t colour, int pos);
    // Sets the group's shown flag and adds or removes its tab; false for a bad index.
    bool ShowGroup(int group, bool show);
    // Registers files (folder, name pairs) into the current group; the list position of the
    // last inserted item, or -1.
    int AddDropFileInfos(const QStringList& folders, const QStringList& names, int pos);
    void AddDropFileInfos(const QList<QPair<QString, QString>>& files, int pos) override;
    bool AddInnerCmd(int unused, int cmdId, const QString& param, bool shown);
    QString GetItemPathName(int row, const CkExPartsItem* item) const;
    QString GetItemThumnailSrcPath(int row, const CkExPartsItem* item) const;
    void DelAllItemTmpThumnailFile(int group);

    // The item operations a host overrides; the base versions do nothing and return 0.
    virtual int DoFileOpen(const QString& path);
    virtual int DoInnerCmdExe(int cmdId, QString& param);
    virtual int DoAssignSymb(const QString& path, int kind, double scale, double angle, int mode, int layCmpr,
                             int cont, int noRepeat, int septAll, int flag);
    virtual int DoAssignDataFile(const QString& path, int refer, double scale, double angle, int a, int b, int c);
    virtual int DoAssignImage(const QString& path, double scale, double angle);
    virtual int DoAssignTextFile(const QString& path);
    virtual void OnAddBtnClick();
    void SetCaptionModeText(const QString& text, int redraw) override;

    // The caption buttons: the add button (41) acts only in registration mode.
    void OnPressButtons(int hit);
    // The tip of a caption tool: "コマンド追加" for tool 4, else empty.
    QString OnNeedTipText(int tool) const;

    // Floating in the pane's own frame, at a screen rectangle; docking back at the right edge.
    void Float(const QRect& screenRect);
    void Dock();
    bool IsFloating() const { return m_pFrame != nullptr; }
    CkExPaneFrameWnd* FloatingFrame() const { return m_pFrame; }
    void OnFrameDestroyed(CkExPaneFrameWnd* frame) {
        if (m_pFrame == frame) m_pFrame = nullptr;
    }
    QWidget* CaptionBar() const { return m_pCaption; }
    CkExCaptionButtonAdd* CaptionAddButton() const { return m_pAddBtn; }

    CkExSymbolCatalog* GetCatalog() override { return m_pCatalog; }
    int GetCurGroup() const override { return GetCurGroupIndex(); }
    void EnableAddButton(bool on) override;
    void OnActiveTabItemChanged() override;

    CkExVerTabCtrl* TabCtrl() const { return m_pTabCtrl; }
    CkExFileListCtrl* FileList() const { return m_pFileList; }
    CkExFileSearchBox* SearchBox() const { return m_pSearchBox; }
    QString Title() const { return m_strTitle; }
    QString ModeText() const { return m_strModeText; }
    // The smallest size the pane's contents take.
    QSize MinimumPaneSize() const;

    void RecalcLayout(bool redraw);
    void SyncTabAlinment(int align);
    void OnGroupItemSwaped(int fromTab, int toTab);
    void OnTabItemMenu(int tab);
    // Reads every content file again, rebuilds the tabs and shows the tab (when there is one).
    void ReloadAndShow(int tab);
    int TabCtrlCurrent() const;
    long OnSymbNotify(int code, long value);
    void OnTimer(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    int OnCreate();
    void OnDestroy();
    void OnBeforeFloat();
    void OnAfterDock();
    void applyTabBack();
    // Reads every content file again (group indexes follow the group order).
    void reloadParts();

    CkExSymbolCatalog* m_pCatalog;
    CkExFileSearchBox* m_pSearchBox;
    CkExVerTabCtrl* m_pTabCtrl;
    CkExFileListCtrl* m_pFileList;
    QString m_strTitle;
    QString m_strModeText;
    int m_nHelpID = 0;
    UINT m_nID = 0;
    bool m_bCreated = false, m_bDestroyed = false;
    QWidget* m_pCaption = nullptr;
    QWidget* m_pNoCaption = nullptr;
    CkExCaptionButtonAdd* m_pAddBtn = nullptr;
    QPointer<QMainWindow> m_pMain;
    CkExPaneFrameWnd* m_pFrame = nullptr;
};
