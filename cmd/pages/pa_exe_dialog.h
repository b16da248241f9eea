#pragma once
// CDlgOpPaExe: the floating window "パラメトリック実行" of the parametric execution command
// (dialog 12010 in a mini frame): the variables the chosen range of records needs with their
// measured and input values, the data files that fill them, the records in execution order
// (checked rows execute; rows are renamed, dragged, moved with ▲/▼ or sorted by a header
// click), the range and the execute button. The command makes it at its start and destroys it
// at its end; the frame follows the activation of the command's view and keeps its place in
// the work memo ("PAEXE").

#include "platform/win_types.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/qn_dialog.h"

#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

class CButtonHead;
class CKMiniFrameWnd;
class CKOpParamExe;
class CKOperate;
class CkEditListCtrl;
class CqnComboBox;
struct _CKParamExe;

class CDlgOpPaExe : public CqnDialog {
public:
    static constexpr UINT kTemplateId = 12010;
    enum : int {
        IDC_FIRST = 7130,
        IDC_LAST = 7131,
        IDC_EXECUTE = 6674,
        IDC_STEP = 7076,
        IDC_REPEAT = 7072,
        IDC_VARS = 6917,
        IDC_READ = 6699,
        IDC_WRITE = 6700,
        IDC_PARAMS = 6916,
        IDC_UP = 7036,
        IDC_DOWN = 7037,
    };
    static constexpr UINT kParamNotify = 0x0400 + 100;
    static constexpr UINT kVarNotify = 0x0400 + 101;
    static constexpr UINT kRangeEnter = 0x0400 + 80;
    static constexpr UINT kHideTimer = 101;

    explicit CDlgOpPaExe(QWidget* parent = nullptr);
    ~CDlgOpPaExe() override;

    // The command whose records and variables the window shows.
    void ckSetOperate(CKOperate* op);
    CKOperate* ckGetOperate() const;
    // Creates the frame over the main frame window at the remembered place and shows it for
    // the active document; FALSE when it cannot be made.
    BOOL ckCreateFrame(QWidget* mainFrame);
    // Show (for the command's active document, at the remembered place) or hide: delayed, a
    // hide waits for timer 101 (100 ms); pump dispatches the events in hand after a hide.
    void ckShow(BOOL show, int delayed, int pump);
    // Takes the command's range and records again (not while executing).
    void ckUpdateFromOpe();
    // Reads a data file into the variables (and executes when asked): FALSE when unread.
    int ckLoadDataFile(const QString& path, int execute);
    // Destroys the frame; the dialog object stays until its owner deletes it.
    void ckClose();
    CKMiniFrameWnd* ckGetFrame() const { return m_pFrame; }

    // ---- the window's actions (buttons, lists and boxes)
    void ckExecute();
    void ckFillParamList();
    // The variables of the checked records of the range (check boxes outside step mode).
    BOOL ckFillVarList(BOOL useChecks);
    void ckCheckRange();
    void ckSortByColumn(int col);
    void ckMoveSelected(int by);
    // Reads a data file into the command's variables: FALSE (message) when it cannot be read.
    BOOL ckReadDataFile(const QString& path);
    // Writes the variable list: FALSE (message) when a value is missing or the file cannot be
    // written; TRUE without writing for an empty list.
    BOOL ckWriteDataFile(const QString& path, BOOL oem);
    int ckGetFirst() const { return m_nFirst; }
    int ckGetLast() const { return m_nLast; }
    int ckGetSelectedRow() const { return m_nSelRow; }
    CkEditListCtrl* ckGetParamList() const { return m_pParams; }
    CkEditListCtrl* ckGetVarList() const { return m_pVars; }

    void OnOK() override;
    void OnCancel() override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT id) override;
    // Enter in a range box.
    void DoEditEntkey(UINT id) override;

protected:
    void BuildTemplate() override;

private:
    CKOpParamExe* exe() const;
    int recordCount() const;
    double unitScale() const;
    // Reads the two range boxes (unparsable text counts as 0).
    void readRange();
    void showRange();
    void selectRow(int row);
    void updateMoveButtons();
    void renumber();
    void onRangeEnter(int id);
    void onParamNotify(UINT code, LPARAM lParam);
    void onVarEdited(int row);
    void onStepMode();
    void onReadVars();
    void onWriteVars();
    QString measuredText(const _CKParamExe& rec) const;
    // Variable rows of the range: name, measured text, input text.
    void addVarRow(const QString& name, std::vector<QString>& assigned);
    bool stepMode() const;

    CKOperate* m_pOperate = nullptr;
    QPointer<CKMiniFrameWnd> m_pFrame;
    CkEditListCtrl* m_pParams = nullptr;
    CkEditListCtrl* m_pVars = nullptr;
    CqnComboBox* m_pFirstBox = nullptr;
    CqnComboBox* m_pLastBox = nullptr;
    CButtonHead* m_pHead = nullptr;
    int m_nFirst = 1;
    int m_nLast = 1;
    int m_nSortCol = -1;
    bool m_bSortUp = true;
    int m_nSelRow = -1;
    bool m_bExecuting = false;
};
