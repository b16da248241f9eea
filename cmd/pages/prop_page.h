#pragma once
// CKPropPage: the base of every page of the property sheet. A page belongs to one document and
// one operation, fills its controls itself (ckUpdatePage; no framework exchange on
// activation), applies through its operation (ckApplyPage), shows the help topic of the
// operation's command, the operation's context menu, and moves the focus on a label click.

#include "platform/win_types.h"
#include "ui/kit/qn_page.h"

class CKOperate;
class CKPropSheet;
class CZilDoc;

// The dimension modify command's mark that a value was typed on its page (1): the selection
// then survives the sheet's Apply.
class CKTypedValueMark {
public:
    virtual ~CKTypedValueMark() = default;
    virtual int ckGetTypedValueMark() const = 0;
};

// Sets (set nonzero) or clears bit 0 of a value's flag byte; the same pointer.
BYTE* _kSetFlagBit0(BOOL set, BYTE* flag);

class CKPropPage : public CqnPropertyPage {
public:
    // Pages pass caption id 0: the tab shows the template's caption.
    CKPropPage(UINT templateId, UINT captionId);
    // The window goes: the sheet's Apply button hidden.
    ~CKPropPage() override;

    // ---- The kit's and the framework's operations
    // The kit's initialisation; with an operation, the help topic of its command.
    BOOL OnInitDialog() override;
    // FALSE on an input error, else ckApplyPage(0).
    BOOL OnApply() override;
    // FALSE while the sheet removes its pages; else the Apply and style-load buttons as the
    // page asks, then ckUpdateApply(FALSE). No framework exchange.
    BOOL OnSetActive() override;
    BOOL ckIsNeedApplyButton() override { return FALSE; }
    BOOL ckIsEnableApplyButton() override { return m_bChanged; }
    BOOL ckIsNeedStyLoadButton() override { return FALSE; }
    // After the sheet's Apply: in the select command the selection ends (deselected, command
    // 2146 posted) unless a dimension value was typed on the page.
    void OnApplyFinish() override;

    // ---- The page's own operations
    // Whether the page refreshes itself when the sheet is shown and when the deferred refresh
    // fires.
    virtual BOOL ckIsUpdateOnShow() { return TRUE; }
    // Refreshes the controls from the operation: 0 writes every control, a negative mode keeps
    // what the user is editing.
    virtual void ckUpdatePage(int mode);
    // Writes the page's values into the operation and lets it apply (id 0: the Apply button);
    // FALSE keeps the page (input error).
    virtual BOOL ckApplyPage(int id);

    // ---- Helpers
    // ckUpdatePage(0 when flag, else -1), unless the sheet is rebuilding or the operation is
    // missing or not initialised.
    void ckUpdateApply(BOOL flag);
    // direction < -5 nothing; else the exchange (negative: -2, positive: save, 0: load), then
    // DoUpdateEdit(editId, sheet visible) for editId >= 0. TRUE.
    BOOL ckExchange(int direction, int editId);
    // The operation's sheet values changed: it refreshes the sheet and its bar.
    void ckNotifyOpe();
    // Drawing units per input unit of the operation (1.0 without one).
    double ckGetUnitScale(int kind);
    // TRUE (blocked) without an operation or while a kit control holds an input error.
    BOOL ckCheckInput();
    BOOL ckOpeGetValue(int index, double* x, double* y);
    BOOL ckOpeGetStepPoint(int step, int index, double* x, double* y);
    int ckOpeSetPoint(double x, double y, BOOL relative);
    // The operation takes a typed point without coordinates; -1 without an operation.
    int ckOpeInputPoint();

    CZilDoc* ckGetDoc() const { return m_pDoc; }
    CKOperate* ckGetOpe() const { return m_pOpe; }
    void ckSetDocOpe(CZilDoc* doc, CKOperate* op) {
        m_pDoc = doc;
        m_pOpe = op;
    }
    void ckDetachOpe() { m_pOpe = nullptr; }
    // The page's sheet of ours, or null.
    CKPropSheet* ckGetPropSheet() const;
    // The help topic set at initialisation (0: none).
    UINT ckGetHelpID() const { return m_nHelpID; }

    BOOL m_bChanged = FALSE;
    CZilDoc* m_pDoc = nullptr;
    CKOperate* m_pOpe = nullptr;

protected:
    // Right button: the operation's context menu (none in the select command while entities
    // are selected), its choice to the sheet frames' owner frame.
    void mousePressEvent(QMouseEvent* e) override;
    // Sizes the page to a template of cx by cy dialog units of its font.
    void ckSetTemplateSize(int cx, int cy);
    // A click on a label: the focus to the next visible, enabled tab stop after it.
    void focusAfterLabel(const QPoint& pos);
    void showContextMenu(const QPoint& pos);

    UINT m_nHelpID = 0;
};
