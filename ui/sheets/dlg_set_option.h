#pragma once
// CDlgSetOption: the program options sheet ("カスタマイズ"). Its pages read and write their own
// settings; the sheet applies them from the last to the first, and can save all of them into
// one customisation setting file (".Cs13") or load them from one. While it does, the file's
// path is the sheet's current setting file, which the pages read to know where their values
// go; a save is built in a temporary file and replaces the chosen file only when complete.

#include "platform/win_types.h"
#include "ui/kit/prop_sheet.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CqnPropertyPage;
class CPagFontCustomize;
class CPagOutcmCustomize;
class CPagSysCustomize;
class CPagSysFileCustomize;
class CPageCmdOpC;
class CPageRefPathC;
class QEventLoop;

class CDlgSetOption : public CkPropertySheetVarFont {
public:
    enum : UINT { IDC_RESET = 21, IDC_LOAD = 22, IDC_SAVE = 23 };

    // cmdPages: the command-option and reference-path pages are wanted too.
    CDlgSetOption(BOOL cmdPages, const QString& caption, QWidget* parent = nullptr, UINT firstPage = 0);
    ~CDlgSetOption() override;

    void SetHelpID(int id) { m_nHelpID = id; }
    // A page of the sheet (not owned), in tab order.
    void AddOptionPage(CqnPropertyPage* page);
    // The program's option pages, owned by the sheet, in tab order: system, system files,
    // fonts, outside commands and, with the command pages, command options and reference
    // search.
    void ckAddOptionPages();
    // What the pages report after the run (0 without the pages): a font changed, the
    // automatic saving changed, the system page's menu kind.
    int ckFontsChanged() const;
    int ckAutoSaveChanged() const;
    int ckMenuChoice() const;
    CPagSysCustomize* SysPage() const { return m_pSys.get(); }
    CPagSysFileCustomize* SysFilePage() const { return m_pSysFile.get(); }
    CPagFontCustomize* FontPage() const { return m_pFont.get(); }
    CPagOutcmCustomize* OutcmPage() const { return m_pOutcm.get(); }
    CPageCmdOpC* CmdOpPage() const { return m_pCmdOp.get(); }
    CPageRefPathC* RefPathPage() const { return m_pRefPath.get(); }
    BOOL IsCmdPages() const { return m_bCmdPages; }

    // The modal run: IDOK or IDCANCEL. With a modal-dialog handler the handler answers the
    // button to press (it may drive the sheet first).
    int DoModal();
    // While a file is loaded or saved: its path (the pages read or write it); else empty.
    const QString& GetSetFile() const { return m_strSetFile; }
    // Appends "label\t ：text" to the error list when the text is not empty.
    void AddErrMsg(const QString& label, const QString& text);
    const QStringList& ErrMsgs() const { return m_errors; }
    QString ButtonText(UINT id) const;

    BOOL OnInitDialog() override;
    void OnOk();
    void OnCancel() override;
    void OnReset();
    void OnLoad();
    void OnSave();
    void OnHelp();
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The steps after the file dialogs, on a chosen path: the load (pages reset from the file,
    // missing paths listed in one box) and the save (pages applied into a new file that then
    // replaces path whole); the save's success.
    void ckLoadFile(const QString& path);
    bool ckSaveFile(const QString& path);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void EndSheet(int code);
    // The pages whose windows exist, last first.
    std::vector<CqnPropertyPage*> CreatedPages(bool lastFirst) const;

    BOOL m_bCmdPages = 0;
    QString m_strSetFile;
    QStringList m_errors;
    int m_nHelpID = 0;
    int m_bInitialized = 0;
    QEventLoop* m_pLoop = nullptr;
    std::unique_ptr<CPagSysCustomize> m_pSys;
    std::unique_ptr<CPagSysFileCustomize> m_pSysFile;
    std::unique_ptr<CPagFontCustomize> m_pFont;
    std::unique_ptr<CPagOutcmCustomize> m_pOutcm;
    std::unique_ptr<CPageCmdOpC> m_pCmdOp;
    std::unique_ptr<CPageRefPathC> m_pRefPath;
};
