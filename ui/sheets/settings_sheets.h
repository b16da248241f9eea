#pragma once
// The environment sheet (CDlgSetEnvValue) and the initial-value sheet (CDlgSetInitValue):
// modal sheets whose pages edit a class-wide working copy of the drawing's environment or
// defaults. OK compares the working copy with the drawing's record and copies it in only
// when something changed (then the sheet ends with IDOK and sm_bModify is 1, otherwise it
// ends as cancelled). Setting files can be loaded into and saved from the working copy.
//
// Callers: set the class-wide values (the initial-value sheet's mode and entity before
// construction, the database after it), fill the working copies, run DoModal.

#include "db/core/def.h"
#include "db/core/env.h"
#include "platform/win_types.h"
#include "ui/kit/prop_sheet.h"

#include <QString>

#include <vector>

class CKPagSetBase;
class CZlBase;
class CZlEnt;
class QEventLoop;
class QPushButton;

namespace tvsheet {

// Field-by-field equality of two environments: every field the environment copies, without
// (fixed part) or with the named line styles.
bool envFixedEqual(const CZlEnv& a, const CZlEnv& b);
bool envLStylesEqual(const CZlEnv& a, const CZlEnv& b);
// Equality of two default records in their stored form (every field, no padding).
bool defEqual(const CZlDef& a, const CZlDef& b);

// The shared part of both sheets: the button row (101, 102, 100, OK, Cancel, Help; each w/7
// wide, w/49 apart), the modal run, help and the owned pages.
class CSetSheetBase : public CkPropertySheetVarFont {
public:
    enum : UINT { IDC_RESET = 101, IDC_LOAD = 102, IDC_SAVE = 100 };

    CSetSheetBase(const QString& caption, QWidget* parent, int startPage);
    ~CSetSheetBase() override;

    void SetHelpID(int id) { m_nHelpID = id; }
    int GetHelpID() const { return m_nHelpID; }
    // The modal run: IDOK when the drawing was changed, else IDCANCEL. With a modal-dialog
    // handler the handler answers the button to press (it may drive the sheet first).
    int DoModal();
    // The buttons' texts (the initial-value sheet changes them by mode and page).
    void SetButtonText(UINT id, const QString& text);
    QString ButtonText(UINT id) const;
    CKPagSetBase* Page(int index) const;
    int PageCount() const { return int(m_arPages.size()); }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // Every page is created at once, so that the page area holds the largest of them.
    void BuildPropPageArray() override;

protected:
    virtual bool HasBase() const = 0;
    virtual void OnOk() = 0;
    virtual void OnButton(UINT id) = 0;
    virtual QString InitialText(UINT id) const = 0;
    void OnHelp();
    void EndSheet(int code);
    // The active page validated and stored (the framework's exchange); false keeps the sheet.
    bool ValidateActive();
    void AddOwnedPage(CKPagSetBase* page);
    void closeEvent(QCloseEvent* e) override;

    std::vector<CKPagSetBase*> m_arPages;
    int m_nHelpID = 0;
    int m_nFirstPage = -1;
    QEventLoop* m_pLoop = nullptr;
};

} // namespace tvsheet

class CDlgSetEnvValue : public tvsheet::CSetSheetBase {
public:
    static CZlBase* sm_pcZlBase;
    static CZlEnv sm_cZlWrk;
    static int sm_bModify;

    // caption, owner, the page shown first (-1: the first).
    CDlgSetEnvValue(const QString& caption, QWidget* parent = nullptr, int startPage = -1);
    ~CDlgSetEnvValue() override;

    void OnOk() override;
    void OnReset();
    void OnLoad();
    void OnSave();

protected:
    bool HasBase() const override { return sm_pcZlBase != nullptr; }
    void OnButton(UINT id) override;
    QString InitialText(UINT id) const override;
};

class CDlgSetInitValue : public tvsheet::CSetSheetBase {
public:
    // 0: the same values as a picked entity, 1: all items, 2: the running command's kind.
    static int sm_iInitMode;
    // Mode 0 the picked entity, mode 2 a prototype of the running command's kind.
    static CZlEnt* sm_pcEnt;
    static CZlBase* sm_pcZlBase;
    // The working copy (mode 0: the entity's values) and, in mode 0, the target copy.
    static CZlDef sm_cZlWrk;
    static CZlDef sm_cZlDef;
    // Mode 0: the entity's layer and the drawing's current layer, both 0-based.
    static int sm_nLayerEnt;
    static int sm_nLayerOrg;
    static int sm_bModify;

    CDlgSetInitValue(const QString& caption, QWidget* parent = nullptr, int startPage = -1);
    ~CDlgSetInitValue() override;

    // Set when "反映して終了" closed the sheet.
    BOOL ckIsFinish() const { return m_bFinish; }
    // The entity type code that chose the pages (0 without an entity).
    static int ckEntType();

    BOOL OnInitDialog() override;
    void OnOk() override;

protected:
    bool HasBase() const override { return sm_pcZlBase != nullptr; }
    void OnButton(UINT id) override;
    QString InitialText(UINT id) const override;

private:
    void MakePages();
    BOOL m_bFinish = 0;
};
