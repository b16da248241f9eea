#pragma once
// CDlgSetInitValue: the initial-values property sheet. Until its pages are built only the
// protocol its callers use is here: the class-wide values set before construction, DoModal
// through the modal-dialog hook (IDCANCEL when no handler answers), the save button's finish
// flag and the layer chosen. On OK the proposed values stand for what the pages hold: when
// they or the layer differ from the current ones they are copied into the database and the
// sheet ends with IDOK, otherwise it ends as a cancel.

#include "platform/win_types.h"

#include <QDialog>
#include <QString>

class CZlBase;
class CZlDef;
class CZlEnt;
class QWidget;

class CDlgSetInitValue : public QDialog {
public:
    // ---- class-wide values, set before construction ----
    // 0: only the pages of the entity's kind.
    static int sm_nInitMode;
    static CZlEnt* sm_pEnt;
    // The defaults in force (a copy) and the proposed ones.
    static CZlDef* sm_pCurDef;
    static CZlDef* sm_pWorkDef;
    static CZlBase* sm_pBase;
    // The entity's layer - 1 and the current layer - 1.
    static int sm_nEntLayer;
    static int sm_nCurLayer;

    CDlgSetInitValue(const QString& caption, QWidget* parent, int page);
    ~CDlgSetInitValue() override;

    int DoModal();
    // The save button: in mode 0 it sets the finish flag; the caller then confirms like OK.
    void OnButnSave();
    BOOL ckIsFinish() const { return m_bFinish; }
    // The layer chosen on the sheet - 1 (starts as the entity's layer - 1).
    int m_nLayer = 0;
    int m_nPage = 0;
    UINT m_nHelpId = 0;

private:
    BOOL m_bFinish = 0;
};
