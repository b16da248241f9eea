#pragma once
// The window of all calculated values (template 6670): a read-only text and a button that
// hands the text to text entry.

#include "ui/kit/qn_dialog.h"

#include <QString>

class CDlgCalV : public CqnDialog {
public:
    static constexpr UINT IDD = 6670;
    // The multi-line read-only text.
    static constexpr int IDC_TEXT = 6891;
    // "文字(&T)": the text to the history, text entry (1233) posted to the main window.
    static constexpr int IDC_TO_TEXT = 7168;
    static constexpr UINT kTextEntryCommand = 1233;

    explicit CDlgCalV(QWidget* parent = nullptr);

    // Stores the text; loads it into the window when that exists.
    void ckSetText(const QString& text);
    // Creates the window when it does not exist (owner: the parent, or the main window) and
    // shows it without taking the activation. FALSE when it cannot be created.
    BOOL ckShowNoActivate(QWidget* owner);

    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    void OnToText();

    QString m_strText;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
