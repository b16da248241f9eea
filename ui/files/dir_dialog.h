#pragma once
// The folder chooser: a typed path, the folder list and the drive list (the mounted volumes).
// Made on the caller's stack with the initial folder; after OK the chosen folder is m_strDir.

#include "ui/kit/qn_dialog.h"
#include "ui/kit/qn_edit.h"

#include <QString>

class CkDirDialog;
class CqnDirListBox;
class CqnDrvComboBox;

// The path edit: Enter after a change moves the lists to the typed path; Enter without a
// change confirms the dialog.
class CPathEdit : public CqnEdit {
public:
    explicit CPathEdit(CkDirDialog* dialog, QWidget* parent = nullptr);
    void DoEnter() override;

private:
    CkDirDialog* m_pDialog;
};

class CkDirDialog : public CqnDialogAw {
public:
    static constexpr UINT IDD = 26005;
    static constexpr int IDC_PATH = 26865;
    static constexpr int IDC_DIRS = 26947;
    static constexpr int IDC_DRIVE = 26705;

    // An empty or missing folder opens at the process's current folder.
    explicit CkDirDialog(const QString& folder, QWidget* parent = nullptr);
    ~CkDirDialog() override;

    // The initial folder, then the chosen one.
    QString m_strDir;
    // The dialog's help identifier (its template); its help topic is this plus 0x20000. 0: the
    // help button shows nothing.
    UINT m_nIDHelp = IDD;

    // Shows the folder in the list and selects its drive (the volume holding it): 1; else the
    // warning and 0.
    int SetPath(const QString& folder);
    // Message 2106 with the path.
    static void WarningMsg(const QString& path);

    BOOL OnInitDialog() override;
    // Empty: message 2109; an existing folder ends with OK; anything else the warning.
    void OnOK() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnSelchangeListDir();
    void OnSelchangeCombDrv();
    // The help button: the help topic of the help identifier through the application (the
    // help-topic hook without one).
    void OnHelp();

    CPathEdit* m_pEdit = nullptr;
    CqnDirListBox* m_pList = nullptr;
    CqnDrvComboBox* m_pDrive = nullptr;

    // The drive number of the volume holding the folder (the longest root), -1 when none.
    static int driveOf(const QString& folder);

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void showDir(const QString& folder);
    QString m_strListDir; // the folder the list shows
};
