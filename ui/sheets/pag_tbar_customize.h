#pragma once
// CPagTbarCustmize: the page "ツールバー" (template 26029) for a host sheet, over the program's
// own classic tool bars (CqnToolBarManager). A tree of the standard bars and their group
// buttons; the chosen one is shown as a sample bar inside the page, from which buttons are
// dragged onto the real bars while the manager is in customise mode. The page switches the
// button size, resets the standard bars to their default buttons and keeps a backup of the
// bar settings (a file of its own in the private temporary folder) for reset and cancel.
// The host sets the public members before the page is made.

#include "ui/kit/qn_page.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class CqnToolBar;
class CqnToolBarManager;
class CqnToolbarInfo;
struct CqnToolbarBtnInfo;
class QTreeWidgetItem;

class CPagTbarCustmize : public CqnPropertyPage {
public:
    static constexpr UINT kTemplateId = 26029;
    enum : int { IDC_GUIDE = 26700, IDC_SAMPLE = 26701, IDC_RESET = 26704, IDC_SIZE = 26723, IDC_TREE = 26991 };
    // The message a sample bar carries.
    static constexpr UINT kSampleMessage = 0x0400 + 100;

    CPagTbarCustmize();
    ~CPagTbarCustmize() override;

    // Set by the host before the page is made.
    CqnToolBarManager* m_pManager = nullptr;
    // The standard bars and, last, the description collecting the group buttons of the user
    // popup bars (the page points its table at its own group-button table).
    std::vector<CqnToolbarInfo*> m_arrStdInfo;
    // The default button lists, matched to the bars by bar id.
    std::vector<CqnToolbarInfo*> m_arrDefInfo;
    // Posted to the parent sheet with the new sample bar as lParam; 0: none.
    UINT m_nNotifyMsg = 0;

    // The description at an index of the standard (user 0) or user list; null when none.
    CqnToolbarInfo* GetTbarInf(int index, int user) const;
    // A user popup bar's description: its buttons replaced when it exists, else made, with a
    // group button for it in the last standard description.
    void AddUserTbarInf(UINT barId, const QString& title, const CqnToolbarBtnInfo* table, int count);
    // The bar settings into a file, then the bars' places into the same file; the profile's
    // changed mark is as it was. FALSE when the settings could not be written.
    BOOL WriteTBarProfile(const QString& file);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL OnApply() override;
    void OnReset() override;
    void OnCancel() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    CqnToolBar* GetSampleTbar() const { return m_pSample; }
    QString GetBackupFile() const { return m_strBackup; }
    int GetButtonSize() const { return m_nBtnSize; }
    int GetUserCount() const { return int(m_arrUsrInfo.size()); }

protected:
    void BuildTemplate() override;
    // However the sheet goes away, customise mode ends with it.
    void hideEvent(QHideEvent* event) override;

private:
    struct UserInfo;
    QString settingsFile() const;
    void fillTree();
    void selectFirst();
    void showSample(QTreeWidgetItem* item);
    void destroySample();
    void onSizeChanged(int index);
    void resetBars();
    void endSelection();
    void idle();
    void attachGroupTable();

    std::vector<std::unique_ptr<UserInfo>> m_arrUsrInfo;
    std::vector<CqnToolbarBtnInfo> m_arrGroupBtn;
    CqnToolbarInfo* m_pGroupOwner = nullptr; // the standard description pointed at m_arrGroupBtn
    QPointer<CqnToolBar> m_pSample;
    QString m_strBackup;
    int m_nBtnSize = 0;
    bool m_bFrameWasDisabled = false;
    bool m_bActive = false; // customise mode is on for the page
};
