#pragma once
// The popup-menu page of the menu settings sheet ("ポップアップメニュー"): one menu per drag
// direction, each a tree of commands, separators and named groups with a title and a title
// colour, edited against the command tree; and the display settings of the drag menus
// (activation distance, oblique angle, menu guide, full names).

#include "platform/gdi_types.h"
#include "platform/win_types.h"
#include "ui/kit/qn_page.h"

#include <QString>

class CkProfileOutsideCmd;
class CqnMenuItem;
class CqnMenuManager;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CPagMenuCustomize : public CqnPropertyPage {
public:
    static constexpr UINT kTemplateId = 26022;
    static constexpr int kCmdTreeId = 26991, kDirListId = 26706, kMenuTreeId = 26990, kAddId = 26518,
                         kDeleteId = 26519, kSeparatorId = 26522, kGroupId = 27005, kResetId = 27004,
                         kDescId = 26859, kDirCountId = 27116, kActiveLenId = 27225, kNameId = 27157,
                         kGuideId = 7122, kColorId = 27197, kAngleId = 27224, kNameDispId = 7123;
    // The id of a group made in this page.
    static constexpr int kNewGroupId = -100;

    CPagMenuCustomize();
    ~CPagMenuCustomize() override;

    // The command tree, the popup-menu manager and the outside commands.
    void Initial(const CqnMenuItem* tree, CqnMenuManager* menus, CkProfileOutsideCmd* outside);
    // Adds a menu with no colour unless the manager has one of the id.
    void AddDefMenu(int id, const QString& title, CqnMenuItem* items);
    // Sets the modified flag and marks (negated id) or unmarks the shown direction.
    void SetModify(int flag);
    int GetModify() const { return m_bModify; }
    // When modified: stores the shown menu and writes every menu into the menu-key settings;
    // FALSE when the shown menu cannot be stored.
    BOOL StoreMenus();
    CqnMenuManager* GetMenuManager() const { return m_pMenus; }
    // The direction name of a manager index ("" out of range).
    static QString DirectionName(int index);

    // The display settings (the caller reads them after OK).
    int m_nDirMode = 0;
    int m_nActiveLen = 16;
    double m_dActiveAng = 45.0;
    int m_bGuide = 0;
    int m_bNameDisp = 0;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnReset() override;
    void OnCancel() override;
    BOOL OnKillActive() override;

    void OnSelchangeDirection();
    void OnAdd();
    void OnDelete();
    void OnAddSeparator();
    void OnAddGroup();
    void OnResetMenus();
    void OnColor();

    // The shown menu's title colour and its tree (tests read them).
    COLORREF TitleColor() const { return m_color; }
    QTreeWidget* MenuTree() const { return m_pMenuTree; }

protected:
    void BuildTemplate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString settingsFile() const;
    void readSettings(const QString& file);
    void putSettings();
    bool takeSettings();
    void buildDirections();
    // Shows the menu of the current direction entry.
    void showMenu();
    // Stores the shown menu into the manager when its entry is marked; false when it cannot.
    bool storeMenu();
    // The tree below parent (null: the whole menu) as an item list; null on failure, empty
    // set when a group had no children.
    CqnMenuItem* readTree(QTreeWidgetItem* parent, bool& emptyGroup) const;
    int currentMenuId() const;
    void paintColor();
    void insertBefore(QTreeWidgetItem* item, const QString& text, int id);
    void copyChildren(const QTreeWidgetItem* from, QTreeWidgetItem* to);

    const CqnMenuItem* m_pTree = nullptr;
    CqnMenuManager* m_pMenus = nullptr;
    CkProfileOutsideCmd* m_pOutside = nullptr;
    int m_nCurDir = -1;
    int m_bModify = 0;
    QString m_strName;
    bool m_bNameEdited = false;
    COLORREF m_color = 0;
    bool m_bSwitching = false;

    QTreeWidget* m_pCmdTree = nullptr;
    QComboBox* m_pDirList = nullptr;
    QTreeWidget* m_pMenuTree = nullptr;
    QLineEdit* m_pDesc = nullptr;
    QComboBox* m_pDirCount = nullptr;
    QLineEdit* m_pActiveLen = nullptr;
    QLineEdit* m_pName = nullptr;
    QCheckBox* m_pGuide = nullptr;
    QPushButton* m_pColor = nullptr;
    QLineEdit* m_pAngle = nullptr;
    QCheckBox* m_pNameDisp = nullptr;
};
