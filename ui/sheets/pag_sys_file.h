#pragma once
// CPagSysFileCustomize: the options page "ｼｽﾃﾑﾌｧｲﾙ" (template 27430): the setting files the
// program starts with (environment ".En13", initial values ".De13", layers ".Lc13"), plus the
// font-conversion parameter file (".fnt") and the line-style file (".St13"), which have no
// controls. A path is tested (it must open, its extension must match without regard to case)
// when its edit is left for anything but Cancel, on Enter and when the page is left; a refused
// path returns to the last accepted one.

#include "ui/kit/qn_page.h"

#include <QString>

class CPagSysFileCustomize : public CqnPropertyPage {
public:
    enum : int { IDC_ENV = 26827, IDC_DEF = 26828, IDC_LAYER = 26831, IDC_ENVBTN = 26528, IDC_DEFBTN = 26529, IDC_LAYERBTN = 26532 };
    enum File : int { kEnv, kDef, kFont, kLinSty, kLayer, kFiles };

    CPagSysFileCustomize();
    ~CPagSysFileCustomize() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnReset() override;
    BOOL OnKillActive() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The check of the paths waiting for it; 1 when it passes.
    int ValueCheck();
    const QString& Path(File f) const { return m_path[f]; }

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void browse(File f);

    QString m_path[kFiles], m_accepted[kFiles];
    int m_bPending[kFiles] = {};
    int m_bAnyPending = 0;
    int m_bChanged = 0;
    int m_bValidateOnLeave = 1;
    bool m_bLoading = false;
};
