#pragma once
// CqnDialog: the base of every dialog; CqnDialogAw: a dialog that opens beside a window.
//
// A dialog's template (named by id or by name) is built by BuildTemplate in code: it creates
// the controls with their ids and lays them out. DoModal, Create and CreateVarFont build it
// once, size the dialog, and run OnInitDialog (which loads the variables with UpdateData(0)).
// Buttons report BN_CLICKED to OnCommand; IDOK runs OnOK (data exchange, then the end),
// IDCANCEL (also Escape and closing) OnCancel, IDHELP OnHelp.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/qn_dialog_base.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class CFont;
class QFont;

namespace tvui {
// The frame of the program's dialogs: a title and a close button, no minimise or maximise
// button (the window manager's default for a dialog without an owner has them).
inline constexpr Qt::WindowFlags kDialogWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
} // namespace tvui

class CqnDialog : public QDialog, public CqnDlgBase {
public:
    // Each constructor sets the message numbers of the kit's controls (kResetQnCtrlMessages).
    CqnDialog();
    CqnDialog(const QString& templateName, QWidget* parent);
    CqnDialog(UINT templateId, QWidget* parent);
    ~CqnDialog() override;

    // ---- Creation
    // Runs the dialog modally (through tvui::execModal, which tests answer) and returns the
    // end code; -1 without a template.
    virtual int DoModal();
    // Modeless creation from the stored template (not shown: the caller shows it); the parent
    // becomes its owner, or its parent when the template made a child dialog. 0 without a
    // template.
    BOOL Create(QWidget* parent);
    // The same with the template's font replaced by the variable font (GetVarFont) at its
    // size in whole points; a null name uses the stored template, and without either it
    // returns 0.
    BOOL CreateVarFont(const QString* templateName, QWidget* parent);
    // Ends the dialog with the result (hides it; a modal loop returns the result).
    void EndDialog(int result);

    // The point size the variable font gives a template: the font's height in pixels h at
    // dpiY pixels per inch, (|h| x 720 / dpiY + 5) / 10 in integer arithmetic.
    static int VarFontPointSize(const QFont& font, int dpiY);

    // ---- Overridables
    // Sends the variable font when m_bApplyVarFont is set, then the framework's (UpdateData(0));
    // 1: the focus goes to the first control.
    virtual BOOL OnInitDialog();
    // The framework's OK: UpdateData(1), and the end with IDOK when it succeeded.
    virtual void OnOK();
    // The framework's Cancel: the end with IDCANCEL.
    virtual void OnCancel();
    // Sends the help command ID_HELP to the application's main window.
    void OnHelp();
    // The shared dialog font and the command-bar font of the UI resources, or null.
    virtual CFont* GetVarFont();
    virtual CFont* GetComVarFont();
    // Enter in a valid validated edit with the id (empty here: the edit keeps the focus).
    virtual void DoEditEntkey(UINT id);
    // The mouse wheel over the dialog (flags MK_…, delta, screen point); 1: it does nothing.
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);

    // Commands IDOK, IDCANCEL and IDHELP.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // KWM_EDIT_ENTKEY (DoEditEntkey, 1), WM_MOUSEWHEEL (OnMouseWheel), WM_NEXTDLGCTL.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The template's id (0 for a template named by text) and name ("#<id>" for an id).
    UINT templateId() const { return m_nIDTemplate; }
    const QString& templateName() const { return m_lpszTemplateName; }

    // The shared dialog font is sent to the dialog by OnInitDialog (0 after construction).
    int m_bApplyVarFont = 0;

    // Qt's accept and reject (Enter on a default button is a click; Escape and closing
    // reject) go the way of the IDOK and IDCANCEL commands.
    void accept() override;
    void reject() override;

protected:
    // Creates the controls of the template (nothing here).
    virtual void BuildTemplate();

    void wheelEvent(QWheelEvent* e) override;
    bool focusNextPrevChild(bool next) override;

    QString m_lpszTemplateName;
    UINT m_nIDTemplate = 0;

private:
    BOOL CreateDlgWindow(QWidget* parent, const QFont* font);
    void PressButton(int id);
    LRESULT OnKwmEditEntkeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnWmMouseWheel(WPARAM wParam, LPARAM lParam);

    bool m_bBuilt = false;
};

// A dialog that opens beside its anchor window (AttachWndTo).
class CqnDialogAw : public CqnDialog {
public:
    CqnDialogAw();
    CqnDialogAw(const QString& templateName, QWidget* parent);
    CqnDialogAw(UINT templateId, QWidget* parent);

    // The window beside which the dialog opens.
    void AttachWndTo(QWidget* anchor) { m_pAlignWnd = anchor; }

    // The base's, then the placement beside a still existing anchor (size and stacking kept).
    BOOL OnInitDialog() override;

    // The placement for a dialog of that size beside the anchor A inside the desktop D:
    // above A (bottom at A's top) with the left edges aligned; below A when that would leave
    // the top; the right edges aligned when the dialog would reach D's right edge. FALSE (no
    // move) when below reaches D's bottom or the aligned left edge lies before D's left.
    static BOOL CalcAlignPos(const CRect& desktop, const CRect& anchor, const CSize& size, CPoint& pos);

    QPointer<QWidget> m_pAlignWnd;
};
