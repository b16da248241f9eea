#pragma once
// CDlgStyle: the named style list ("スタイルの参照", template 26069). The user types or picks a
// name and saves the current settings under it, loads a saved style or deletes one. The dialog
// keeps only the list and the buttons; a derived class says where styles live through the five
// virtual functions, whose base versions store nothing. The list data of a row is the index of
// its name in the array GetStyleList gave.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QString>
#include <QStringList>

class QListWidget;

class CDlgStyle : public CqnDialog {
public:
    static constexpr UINT IDD = 26069;
    static constexpr int IDC_NAME = 26864, IDC_LIST = 26949, IDC_BTN_LOAD = 26520, IDC_BTN_SAVE = 26521,
                         IDC_BTN_DEL = 26517;

    // caption: the window text in the system code page (null or empty keeps "スタイルの参照").
    explicit CDlgStyle(const char* caption = nullptr, QWidget* parent = nullptr);
    ~CDlgStyle() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Fills the names; non-zero when it did (base: 0).
    virtual int GetStyleList(QStringList& names);
    // The style of that name and list data into the settings (base: 0).
    virtual int ReadStyle(const QString& name, int data);
    // The settings under that name; data -1 for a name not in the list (base: 0).
    virtual int WriteStyle(const QString& name, int data);
    // Non-zero when the style may be deleted (base: data > 0).
    virtual int CanDelSytle(const QString& name, int data);
    // Non-zero when the style was deleted (base: 0).
    virtual int DeleteStyle(const QString& name, int data);

    void OnBtnLoad();
    void OnBtnSave();
    void OnBtnDel();
    // Name rule: the first row starting with the name is selected; Save needs a name, Load and
    // Delete a found row.
    void OnChangeEditName();
    // List rule: the selected row's name into the entry; Delete as CanDelSytle says.
    void OnSelchangeListSect();

    QListWidget* GetList() const { return m_list; }

protected:
    void BuildTemplate() override;

private:
    // The first row whose text starts with the name (ignoring case), -1 none.
    int findPrefix(const QString& name) const;
    int rowData(int row) const;
    // The name entry's text.
    QString nameText() const;

    QListWidget* m_list = nullptr;
    QString m_strCaption;
    bool m_bProgram = false;
};
