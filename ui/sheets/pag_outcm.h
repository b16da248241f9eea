#pragma once
// CPagOutcmCustomize: the options page "外部ｺﾏﾝﾄﾞ" (template 26128): the ten outside commands
// (name of at most 20 characters, command line whose program path is in double quotes, icon
// use), edited in place in a list and stored in "ZilOutCm.ini" (always that file, also while
// the options sheet saves to a setting file). The program's own executable is refused. The
// lines are only stored here: whatever runs them splits them into a program and its arguments
// and never hands them to a shell.

#include "ui/kit/qn_page.h"
#include "ui/settings/profile_small.h"

#include <QString>

class CkEditListCtrlJ;

class CPagOutcmCustomize : public CqnPropertyPage {
public:
    enum : int { IDC_LIST = 27306, IDC_BROWSE = 27086 };
    static constexpr int kCommands = 10;
    static constexpr int kNameMax = 20;
    static constexpr UINT kNotifyMsg = 0x0400 + 100; // WM_USER + 100

    CPagOutcmCustomize();
    ~CPagOutcmCustomize() override;

    // The check of a command line: empty passes; else the text between its first two double
    // quotes is the program (message 2160 without them); a program without an extension is
    // taken as ".exe"; the running program's own executable is refused (3066); the program
    // must open for reading (3034). 1 when it passes.
    static int ckCheckCmdLine(const QString& line);
    // The program path of a line: the text between its first two double quotes (empty: none).
    static QString ckQuotedPath(const QString& line);
    // The name with "(未登録)" appended when the line is empty, or without it otherwise.
    static QString ckMarkedName(const QString& name, const QString& line);

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnReset() override;
    BOOL OnKillActive() override;
    void OnCancel() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CkEditListCtrlJ* List() const { return m_pList; }
    // The last check failed.
    int IsRefused() const { return m_bRefuse; }

protected:
    void BuildTemplate() override;

private:
    // Whether the check may run (the focus is not on the sheet's Cancel).
    bool checksWanted() const;
    int checkRow(const QString& line) const;
    void browse();

    CkProfileOutsideCmd m_cmd;
    CkEditListCtrlJ* m_pList = nullptr;
    QString m_strAccepted[kCommands];
    int m_bChanged = 0;
    int m_bRefuse = 0;
};
