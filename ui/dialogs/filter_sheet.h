#pragma once
// CDlgFilterSheet: the selection-filter property sheet ("フィルタ"). Until the filter dialogs
// are built only the sequence the selection bar uses is here: construct with the caption,
// set sm_pcZlBase and the dialog data, DoModal (IDOK when the user confirmed the filter in
// _CTvFilter::theFilterSelB). DoModal runs through the modal-dialog hook and answers IDCANCEL
// when no handler answers it.

#include "platform/win_types.h"

#include <QDialog>
#include <QString>

class CZlBase;
class CZlEnt;
class CZlEntGrp;
class QWidget;

class CDlgFilterSheet : public QDialog {
public:
    CDlgFilterSheet(const QString& caption, QWidget* parent, UINT selectPage);
    ~CDlgFilterSheet() override;

    // The drawing whose filter the sheet edits.
    static CZlBase* sm_pcZlBase;
    // Symbols only, the template entity (null: none), the offset command's variant and the
    // edited group.
    void ckSetDlgData(int symbolMode, CZlEnt* templateEnt, int offsetMode, CZlEntGrp* grp);
    int ckIsSymbolMode() const { return m_nSymbolMode; }
    CZlEnt* ckGetTemplateEnt() const { return m_pTemplate; }
    int ckGetOffsetMode() const { return m_nOffsetMode; }

    // IDCANCEL without a modal-dialog handler; else the handler's answer.
    int DoModal();

private:
    int m_nSymbolMode = 0;
    CZlEnt* m_pTemplate = nullptr;
    int m_nOffsetMode = 0;
    CZlEntGrp* m_pGrp = nullptr;
};
