#pragma once
// The parameter table editor of the parametric placements ("変数定義", template 26102): up to
// 20 value sets (rows) over the parameters P1, P2, ... (columns), typed in place or read from
// and saved to CSV files (one line a parameter, "?" for no value); OK or a double-click on a
// row's "No." returns that row's values.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QString>
#include <QStringList>

class CkEditListCtrl;

class CDlgParamDef : public CqnDialog {
public:
    static constexpr UINT IDD = 26102;
    static constexpr int IDC_TABLE = 26748;
    static constexpr int IDC_ABORT = 3;
    static constexpr int IDC_READ = 26520;
    static constexpr int IDC_SAVE = 26521;
    static constexpr UINT kNotifyMsg = 2024;
    static constexpr int kRows = 20;

    explicit CDlgParamDef(QWidget* parent = nullptr);

    QString m_strPath;
    QStringList* m_pValues = nullptr;
    int m_nColumns = 0;
    int m_nColWidth = 30;

    BOOL OnInitDialog() override;
    // The values of the selected row: nothing without a row or values.
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Reads a CSV file into the table: FALSE (the table as it was) when unread or empty.
    BOOL ckReadFile(const QString& path);
    // Saves the table (unicode: UTF-16 with its mark, else the code page): FALSE, with message
    // 2105, when it cannot be written; TRUE without writing for an empty table.
    BOOL ckSaveFile(const QString& path, BOOL unicode);
    // The value a cell returns: "?" for none, else the shortest text of its number.
    static QString ckCellValue(const QString& text);
    CkEditListCtrl* ckGetTable() const { return m_pTable; }

protected:
    void BuildTemplate() override;

private:
    void addColumn();
    void onRead();
    void onSave();
    CkEditListCtrl* m_pTable = nullptr;
};

// Runs the editor over the rows (emptied first); path: the file name the file dialogs propose
// (may be null); the calling command's id is not used. 1 OK (the rows then hold the chosen
// row's values), 2 Cancel, 3 Abort.
int Zilui_DlgParamDef(QStringList* rows, const QString* path, int cmdId);
