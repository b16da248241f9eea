#pragma once
// The key page of the menu settings sheet ("アクセラレータ"): a command is registered on a key
// chosen in the key list of the shown modifier set or by pressing it; keys are cleared one by
// one or reset to the default table; and the switch that lets the property input areas take
// Delete and the arrow keys ("NoPaning"). The assignments are stored in the menu-key settings
// and take effect at the next start.

#include "platform/win_types.h"
#include "ui/frame/key_manager.h"
#include "ui/kit/qn_page.h"

#include <QObject>
#include <QString>

#include <memory>

class CkProfileOutsideCmd;
class CqnMenuItem;
class CqnMenuManager;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CPagKeysCustomize : public CqnPropertyPage {
public:
    static constexpr UINT kTemplateId = 26023;
    static constexpr int kTreeId = 26991, kCtrlId = 26749, kShiftId = 26747, kListId = 26945, kCaptureId = 26525,
                         kRegisterId = 26531, kClearId = 26523, kResetId = 26524, kDescId = 26859,
                         kNoPaningId = 27081;

    CPagKeysCustomize();
    ~CPagKeysCustomize() override;

    // The command tree, the menu manager (command names) and the outside commands.
    void Initial(const CqnMenuItem* tree, CqnMenuManager* menus, CkProfileOutsideCmd* outside);
    // The frame's key manager (its settings are shared) and the default table of "リセット(&R)".
    void InitialKey(CqnKeyManager* frameKeys, const ACCEL* defaults, int count);
    // Something was changed, or the page was reset from a settings file.
    BOOL GetModify() const { return (m_bModify || m_bReload) ? TRUE : FALSE; }
    QString GetCmdStr(UINT id) const;

    // The tables (tests read them).
    const CqnKeyManager& WorkingTable() const { return m_work; }
    const CqnKeyManager& ShownTable() const { return m_shown; }
    BOOL IsCapturing() const { return m_bCapture ? TRUE : FALSE; }

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnReset() override;
    void OnCancel() override;

    void OnCheckModifier();
    void OnCapture();
    void OnRegister();
    void OnClear();
    void OnResetKeys();

protected:
    void BuildTemplate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString settingsFile() const;
    BYTE shownFlags() const;
    void copyShownToWorking();
    void showKeyList();
    void refreshButtons();
    void setCapture(bool on);
    // A key pressed during capture: selects its row, or refuses the combination.
    void takeKey(WORD key, bool shift, bool ctrl);
    void readNoPaning();
    void sizeColumns();

    const CqnMenuItem* m_pTree = nullptr;
    CqnMenuManager* m_pMenus = nullptr;
    CkProfileOutsideCmd* m_pOutside = nullptr;
    CqnKeyManager m_work;
    CqnKeyManager m_def;
    CqnKeyManager m_shown;
    int m_nCommand = 0;
    int m_nRow = -1;
    bool m_bCapture = false;
    bool m_bModify = false;
    bool m_bReload = false;
    int m_bNoPaning = 0;

    QTreeWidget* m_pCmdTree = nullptr;
    QCheckBox* m_pCtrl = nullptr;
    QCheckBox* m_pShift = nullptr;
    QTreeWidget* m_pList = nullptr;
    QPushButton* m_pCaptureBtn = nullptr;
    QPushButton* m_pRegister = nullptr;
    QPushButton* m_pClear = nullptr;
    QPushButton* m_pReset = nullptr;
    QLineEdit* m_pDesc = nullptr;
    QCheckBox* m_pNoPaning = nullptr;
};
