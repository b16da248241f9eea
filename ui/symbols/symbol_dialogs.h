#pragma once
// The symbol manager's property dialogs: the groups of the catalogue (CDlgFoldProp: shown
// flag, name, catalogue file, folder and tab colour per row) and the items of one group
// (CDlgItemProp: order, view, name, scale, folder, parameter, picture, links and shown flag,
// edited in local copies and written back on OK).

#include "ui/kit/qn_dialog.h"

#include <QList>
#include <QString>

#include <cstdint>

class CkEditListCtrlJ;
class CkExSymbolCatalog;
class CkExSymbolManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
struct CkExGroupItem;
struct CkExPartsItem;

class CDlgFoldProp : public CqnDialog {
public:
    static constexpr UINT IDD = 27351;
    static constexpr int IDC_LIST = 7155, IDC_ADD = 7156, IDC_DELETE = 26517;
    static constexpr UINT kEditMsg = 0x0400 + 100, kReopenMsg = 0x0400 + 101;

    explicit CDlgFoldProp(QWidget* parent = nullptr);
    ~CDlgFoldProp() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAddRow();
    void OnDeleteRow();
    // A double click on a colour cell: the colour chooser.
    void OnChooseColour(int row);
    // A finished cell edit: file names end in ".csv", folders must exist.
    void OnCellEdited(int row, int col);
    // "name.csv" for a name: everything from the first "." replaced, ".csv" added otherwise.
    static QString CsvName(const QString& name);

    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CkEditListCtrlJ* GetList() const { return m_pList; }
    uint32_t RowColour(int row) const { return m_rowColours.value(row, 0); }

    CkExSymbolManager* m_pSymbMan = nullptr;
    CkExSymbolCatalog* m_pCatalog = nullptr;
    int m_bChanged = 0;
    int m_nNewCount = 1;

protected:
    void BuildTemplate() override;

private:
    void setColourCell(int row, uint32_t colour);

    CkEditListCtrlJ* m_pList = nullptr;
    QList<uint32_t> m_rowColours; // tab colour per row, 0x00BBGGRR
};

class CDlgItemProp : public CqnDialog {
public:
    static constexpr UINT IDD = 27352;
    enum : int {
        IDC_ITEM = 7157, IDC_LINKNO = 7158, IDC_LINK = 27316, IDC_VIEW = 7061, IDC_ORDER = 7218, IDC_NAME = 26864,
        IDC_PARAM = 6869, IDC_SCALE = 27320, IDC_FOLDER = 27314, IDC_IMAGE = 27315, IDC_SHOW = 6871,
        IDC_PREVIEW = 6870, IDC_PARAM_LABEL = 7402, IDC_BROWSE_FOLDER = 27163, IDC_BROWSE_IMAGE = 27164,
        IDC_BROWSE_LINK = 27165, IDC_BROWSE_PARAM = 27166, IDC_LABEL_ORDER = 7399, IDC_LABEL_VIEW = 7400,
        IDC_LABEL_SCALE = 7401
    };

    explicit CDlgItemProp(QWidget* parent = nullptr);
    ~CDlgItemProp() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The item combo's choice changed: the current entry is applied first; on failure the
    // combo goes back and the failing control gets the focus.
    void OnItemChange();
    void OnLinkNoChange();
    // Stores the controls into the current entry's copy; 0 on success, else the id of the
    // control to focus.
    int ApplyCurrent();
    // "n/m" (1/1 when missing); false for n below 0 or m not above 0.
    static bool ParseScale(const QString& text, int& num, int& den);
    void OnBrowseFolder();
    void OnBrowseImage();
    void OnBrowseLink();
    void OnBrowseParam();

    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    CkExSymbolManager* m_pSymbMan = nullptr;
    CkExSymbolCatalog* m_pCatalog = nullptr;
    int m_nGroup = 0;
    int m_nFirstItem = -1;
    int m_bModified = 0;
    int m_nCurEntry = -1;
    int m_nCurIndex = -1;
    int m_nLinkNo = 0;
    QList<CkExPartsItem> m_copies;
    QList<uint32_t> m_marks;

protected:
    void BuildTemplate() override;

private:
    void loadFields();
    void showKind();
    QString browseFile(const QString& start, const QStringList& filters);

    QComboBox *m_pItems = nullptr, *m_pLinkNo = nullptr, *m_pView = nullptr;
    QLineEdit *m_pOrder = nullptr, *m_pName = nullptr, *m_pParam = nullptr, *m_pScale = nullptr,
              *m_pFolder = nullptr, *m_pImage = nullptr, *m_pLink = nullptr;
    QCheckBox* m_pShow = nullptr;
    QLabel *m_pPreview = nullptr, *m_pParamLabel = nullptr;
    bool m_bSwitching = false;
};
