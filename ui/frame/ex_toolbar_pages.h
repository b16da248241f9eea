#pragma once
// The tool bar pages of the customisation sheet: the commands page lists the commands by
// category (with the group bars' categories under the group buttons) and lets them be dragged
// onto a tool bar; the tool bar page lists the tool bars or the group bars, shows and hides,
// creates, renames, deletes and resets them, and sets the look, the button size and the tips.
// The name dialog asks for the name of a bar.

#include "ui/frame/ex_toolbar.h"
#include "ui/kit/qn_dialog.h"
#include "ui/kit/qn_page.h"

#include <QListWidget>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CDlgCustomize;
class QDrag;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The dialog asking for a bar's name (the name is kept in m_strToolbarName).
class CMFCToolBarNameDialog : public CqnDialog {
public:
    static constexpr UINT kTemplateId = 27441;
    static constexpr int kNameEditId = 1000, kLabelId = 1001;
    explicit CMFCToolBarNameDialog(QWidget* parent = nullptr);
    QString m_strToolbarName;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};

// The name dialog with its own caption (title and label), empty: the base's.
class CMFCToolBarNameDialogEx : public CMFCToolBarNameDialog {
public:
    explicit CMFCToolBarNameDialogEx(QWidget* parent = nullptr) : CMFCToolBarNameDialog(parent) {}
    QString m_strCaption;
    BOOL OnInitDialog() override;
};

// The list of bars: a check box per item, the item's data the bar.
class CMFCToolBarsListCheckBox : public QListWidget {
public:
    explicit CMFCToolBarsListCheckBox(QWidget* parent = nullptr);
    int AddBar(const QString& text, CkExMFCToolBar* bar, BOOL checked, BOOL checkEnabled);
    CkExMFCToolBar* Bar(int index) const;
    BOOL GetCheck(int index) const;
    void SetCheck(int index, BOOL check);
    void EnableCheck(int index, BOOL enable);
    BOOL IsCheckEnabled(int index) const;
};

// The command list; a command is dragged from it.
class CMFCToolBarsCommandsListBox : public QListWidget {
public:
    // Set on a group button's item: drawn with the sub-menu arrow.
    static constexpr int kSubMenuRole = Qt::UserRole + 1;
    explicit CMFCToolBarsCommandsListBox(QWidget* parent = nullptr);
    CMFCToolBarButton* Button(int index) const;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    // The selected command's drag (a copy), run by the drag runner when one is set.
    void startDrag(Qt::DropActions supported) override;
};

class CkExToolBarsCommandsPPage : public CqnPropertyPage {
public:
    static constexpr UINT kTemplateId = 26021;
    static constexpr int kTreeId = 26991, kListId = 27110, kDescId = 26700;

    struct Category {
        QString name;
        int count = 0;
        CqnToolbarBtnInfo* table = nullptr;
        UINT groupId = 0;
        int popup = 0;
        std::vector<std::unique_ptr<CMFCToolBarButton>> buttons;
    };

    CkExToolBarsCommandsPPage();
    ~CkExToolBarsCommandsPPage() override;

    void AddCustInfo(const QString& name, CqnToolbarBtnInfo* table, int count, UINT groupId, int popup);
    const std::vector<std::unique_ptr<Category>>& Categories() const { return m_categories; }
    CMFCToolBarButton* SelectedButton() const { return m_pSelButton; }
    QString Description() const { return m_strDescription; }

    QString m_strAllCommands;
    QString m_strNewPopup;

    BOOL OnInitDialog() override;
    void OnSelchangedCategory(QTreeWidgetItem* item);
    void OnSelchangedCommand();
    void OnChangeSelButton(CMFCToolBarButton* button);

protected:
    void BuildTemplate() override;

private:
    void FillCategoriesTree();
    QTreeWidget* m_pTree = nullptr;
    CMFCToolBarsCommandsListBox* m_pList = nullptr;
    QLabel* m_pDesc = nullptr;
    QString m_strInitialDescription;
    QString m_strDescription;
    std::vector<std::unique_ptr<Category>> m_categories;
    CMFCToolBarButton* m_pSelButton = nullptr;
};

class CkExToolBarsListPPage : public CqnPropertyPage {
public:
    static constexpr UINT kTemplateId = 27439;
    static constexpr int kStyleId = 27340, kListId = 27336, kRenameId = 27339, kNewId = 27338, kDeleteId = 26519,
                         kResetId = 27004, kResetAllId = 27337, kKindBarsId = 27322, kKindPopupsId = 27323,
                         kSizeId = 26723, kTipsId = 27341;
    // Sent by a group bar that becomes visible.
    static constexpr UINT kNotifyPopbar = 0x0400 + 100;
    // The looks of the style box, in row order.
    static constexpr int kLooks[10] = {0, 11, 3, 4, 5, 6, 7, 8, 9, 10};

    CkExToolBarsListPPage();
    ~CkExToolBarsListPPage() override;

    void FillToolbarList(int select);
    void SetAppLook(int look);
    void EnableUserDefinedToolbars(BOOL enable) { m_bUserToolbars = enable; }
    CMFCToolBarsListCheckBox* List() const { return m_pList; }
    CkExMFCToolBar* SelectedBar() const { return m_pSelBar; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnReset() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnSelchangeToolbarList();
    void OnDblClkToolBarList();
    void OnCheckChanged(int index);
    LRESULT OnNotifyPopbar();
    void OnNewToolbar();
    void OnRenameToolbar();
    void OnDeleteToolbar();
    void OnResetToolbar();
    void OnResetAllToolbars();
    void OnToolbarKindChanged();
    void OnCheckDispTooltip();
    void OnVisualStyleChanged();
    void OnButtonSizeChanged();

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The bars of kind 0 (tool bars of the sheet's frame) or 1 (group bars in use).
    std::vector<CkExMFCToolBar*> listedBars(int kind) const;
    QWidget* parentFrame() const;
    void refreshGroupChecks();
    void refreshControls();
    void placeItem(int index, CkExMFCToolBar* bar);

    int m_nVisualStyle = 0;
    int m_nKind = 0;
    int m_nButtonSize = 0;
    int m_bShowTooltips = 1;
    CkExMFCToolBar* m_pSelBar = nullptr;
    BOOL m_bUserToolbars = TRUE;
    CMFCToolBarsListCheckBox* m_pList = nullptr;
    bool m_bFilling = false;
};

namespace tvui {
// Runs a drag of the commands page in place of the platform's drag loop (tests: the offscreen
// platform has none) and answers the drop action; returns the previous runner.
using CommandDragRunner = std::function<Qt::DropAction(QDrag*)>;
CommandDragRunner SetCommandDragRunner(CommandDragRunner runner);
// The process-wide target of the group bars' visibility message (null: none).
QWidget* ToolbarListNotifyTarget();
// Warning beeps of the tool bar pages so far (tests see them).
int ToolbarPageBeeps();
} // namespace tvui
