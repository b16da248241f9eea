#pragma once
// The text entry dialogs: CDlgTxLead (template 26066 "文字入力", one multi-line text with the
// shared text history and the drawing's registered texts) and CDlgTxLead2 (template 26146
// "２段文字入力", an upper and a lower line). Rows of buttons insert the lead codes (U+E080 to
// U+E094, single UTF-16 units of the texts that stand for superscripts, stacking, decorations
// and drafting symbols) and a few plain symbols at the caret.
//
// Callers construct a dialog on the stack, set its public members, run DoModal and read the
// members back on IDOK; on IDCANCEL the members keep their input values.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QIcon>
#include <QListWidget>
#include <QString>

#include <span>

class CZlBase;
class QGridLayout;
class QHBoxLayout;
class CqnEdit;
class CqnEditJ;
class CqnEditML;

// One code button: its control id, the code it inserts, and its caption (null: the button
// shows the code's glyph of the program's stroke font).
struct LeadCodeButton {
    UINT id;
    char16_t code;
    const char16_t* caption;
};

// Every code button of the text entry dialogs, in control order; 26917 (U+E088) is hidden and
// disabled in every template.
std::span<const LeadCodeButton> _kLeadCodeButtons();
// The code button with the id, or null.
const LeadCodeButton* _kFindLeadCodeButton(UINT id);
// The glyph of a drafting-symbol code (U+E080, U+E081, U+E08D, U+E092 to U+E094) drawn from
// the default stroke font into a square of px pixels; a null icon when the font lacks it.
QIcon _kLeadGlyphIcon(char16_t code, int px);

// Creates the code buttons on parent in control order and lays them out in the grid, columns
// to a row from firstRow on; 26917 is made hidden and disabled, and the line-break button
// (26919) is made only withLineBreak.
void _kAddLeadCodeButtons(QWidget* parent, QGridLayout* grid, int columns, bool withLineBreak, int firstRow = 0);
// OK, Cancel and Help of a text dialog in one row.
QHBoxLayout* _kAddDlgStandardButtons(QWidget* dialog);

// The text cut to at most limit UTF-16 units, never between the two units of a surrogate
// pair (a high surrogate that would lose its pair goes as well).
QString _kCutTextAtLimit(const QString& text, int limit);

// The history list of CDlgTxLead: Enter takes the highlighted entry (posted to the dialog as a
// double click) and does not reach the dialog.
class CTextStackListBox : public QListWidget {
public:
    explicit CTextStackListBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class CDlgTxLead : public CqnDialogAw {
public:
    static constexpr UINT IDD = 26066;
    static constexpr UINT IDC_EDIT_STR = 26863, IDC_REG_BUTTON = 26933, IDC_REG_COMBO = 26934,
                          IDC_LIST_STACK = 26946, IDC_STACK_CLEAR = 3;

    // The window is not used: the dialog is created without a parent.
    explicit CDlgTxLead(QWidget* parent = nullptr);

    // In: the text shown at start (when not empty); out on IDOK: the edit's text, lines
    // separated by CR LF.
    QString m_strText;
    // Non-zero: OnOK also adds the text to the history.
    int m_bStackText = 0;
    // The drawing whose registered texts fill the combo; null leaves it empty.
    CZlBase* m_pZlBase = nullptr;
    // The longest text in UTF-16 units.
    int m_nMaxLength = 254;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;
    // Inserts text at the caret of the edit, replacing its selection, unless the text is at
    // the limit; the caret ends behind the inserted text.
    void InsertMidString(const wchar_t* text);
    void InsertMidString(const QString& text);
    void OnDblclkListStack();
    void OnStackClr();
    void OnRegTextButton();
    // The text over the limit is cut (message 2165) and the focus goes back to the edit; TRUE
    // when it was cut.
    BOOL OnKillfocusEditStr();

private:
    CTextStackListBox* m_listStack = nullptr;
    CqnEditML* m_edText = nullptr;
    QString m_strWork;
};

class CDlgTxLead2 : public CqnDialogAw {
public:
    static constexpr UINT IDD = 26146;
    static constexpr UINT IDC_EDIT_STR1 = 27223, IDC_EDIT_STR2 = 27224;
    // Each line's limit in UTF-16 units.
    static constexpr int kLineMax = 254;

    explicit CDlgTxLead2(QWidget* parent = nullptr);

    QString m_strText1;
    QString m_strText2;
    // The edit the code buttons write into: 1 the upper, 0 the lower.
    int m_bInsertToStr1 = 1;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;
    void InsertMidString(const wchar_t* text);
    void InsertMidString(const QString& text);
    // The line over 254 units is cut (message 2165) and the focus goes back to it; TRUE when
    // it was cut.
    BOOL OnKillfocusEditStr(CqnEditJ* edit, QString& value);

private:
    CqnEditJ* m_edText1 = nullptr;
    CqnEditJ* m_edText2 = nullptr;
    QString m_strWork1, m_strWork2;
};
