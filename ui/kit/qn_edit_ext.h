#pragma once
// CDlgQnEditExt: the pop-up editor of a validated edit whose text no longer fits. It opens over
// the edit with a wide edit of its own (id 26721) and a label (26722) that names the allowed
// range; Enter keeps the text, Escape discards it. Dialog template 26015.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"

#include <QDialog>
#include <QString>

class CqnEdit;
class QLabel;
class QPushButton;

class CDlgQnEditExt : public QDialog, public CKWnd {
public:
    static constexpr UINT IDD = 26015;
    static constexpr UINT IDC_EDIT = 26721;
    static constexpr UINT IDC_LABEL = 26722;

    // The editor for source (its text, modify flag, org value, range and attribute word with
    // bits 4, 18, 19, 20 cleared and 5, 6, 21, 22 set), over source's window.
    explicit CDlgQnEditExt(CqnEdit* source);
    ~CDlgQnEditExt() override;

    // Runs the editor modally at the source edit's screen position (kept inside the desktop):
    // IDOK or IDCANCEL.
    int DoModal();

    CqnEdit* innerEdit() const { return m_pEdit; }
    QLabel* label() const { return m_pLabel; }
    // The text when the editor ended with OK.
    const QString& text() const { return m_strText; }
    BOOL GetModify() const { return m_bModify; }

    // The top-left corner that keeps a window of that size inside the desktop area: moved left
    // or up by what would stick out, and never before the area's left or top edge.
    static CPoint KeepInside(const CRect& desktop, const CPoint& pos, const CSize& size);

    // Enter: the text is kept and the editor ends with IDOK. Escape: it ends with IDCANCEL.
    void OnOK();
    void OnCancel();
    void reject() override;

    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    CqnEdit* m_pSource;
    CqnEdit* m_pEdit = nullptr;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QString m_strText;
    BOOL m_bModify = FALSE;
    bool m_bPlaced = false;
};
