#pragma once
// CPagSysCustomize: the options page "ｼｽﾃﾑ設定" (template 26025): work-window background,
// point-mode search range, reload after DXF save, ribbon-bar state, copying with groups, block
// selection, the sheet-frame warning, backup files, automatic saving (interval and folder) and
// the raster editor. Apply also writes the running program's navigation settings. Folders are
// tested with QDir, never by changing the working directory. Also the picture-file test the
// data-folder settings use.

#include "ui/kit/qn_page.h"

#include <QString>

class CPagSysCustomize : public CqnPropertyPage {
public:
    enum : int {
        IDC_BGCOLOR = 26704, IDC_PMODESW = 26747, IDC_PMODESIZE = 27012, IDC_BACKUP = 27249, IDC_DXFRELOAD = 26748,
        IDC_CMDPARAM = 7115, IDC_COPYPROP = 27177, IDC_NOSHEETMSG = 27304, IDC_BLOCKSEL = 27317, IDC_MENUKIND = 27117,
        IDC_AUTOSV = 26763, IDC_AUTOSVTIME = 26703, IDC_AUTOSVDIR = 26825, IDC_AUTOSVBROWSE = 26527
    };

    CPagSysCustomize();
    ~CPagSysCustomize() override;

    // 1 when the file can be opened for reading and its extension (the text after its last
    // ".") equals ext without regard to case. Otherwise message 2101 (cannot be read) or 2110
    // (another extension) with the path, and 0.
    static int IsFileNameOK(const QString& path, const QString& ext);

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnReset() override;
    BOOL OnKillActive() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Something of the automatic saving changed (takes effect at the next start).
    int IsAutoSaveChanged() const { return m_bAutoSvChanged; }
    // The menu kind (0 popup, 1 drag action).
    int GetMenuKind() const { return m_nMenuKind; }
    // The folder check: 1 when it passes (message 2106 and the last accepted folder back when
    // the folder does not exist).
    int ValueCheck();

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableAutoSave();
    void browseFolder();

    int m_nBgColor = 0, m_bPmodeSw = 1, m_nPmodeSize = 1, m_bBackup = 1, m_bDxfReload = 0, m_bCmdParam = 1;
    int m_bCopyProp = 0, m_bNoSheetMsg = 0, m_bBlockSel = 0, m_nMenuKind = 0, m_bAutoSv = 0;
    QString m_strAutoSvTime = QStringLiteral("15");
    QString m_strAutoSvDir, m_strRasterEditor;
    QString m_strSavedDir, m_strSavedRaster, m_strRasterName;
    int m_bAutoSvChanged = 0;
    int m_bValidateOnLeave = 1;
    int m_bFolderCheck = 0;
    bool m_bFirstReset = true;
};
