#pragma once
// The private messages between the kit's controls and the dialog or page that holds them.
// Their numbers are fixed: the controls send the numbers held in the static members below, and
// the dialog and page bases answer the same fixed numbers, so the members keep these values
// (the constructor of every CqnDialog and CqnPropertyPage sets them again).

#include "ui/kit/win_msg.h"

// Sent by a validated edit to its top-level parent (wParam: control id).
constexpr UINT KWM_EDIT_ENTKEY = 0x450;  // Enter in a valid edit; non-zero answer = handled
constexpr UINT KWM_EDIT_FOCUS = 0x451;   // posted; lParam 1 focus gained, 0 lost
// 0x452 is not used by the kit.
constexpr UINT KWM_EDIT_SETORGV = 0x453; // to the parent: an invalid value is about to be
                                         // replaced by the org value; non-zero = parent does it
constexpr UINT KWM_EDIT_CHECK = 0x454;   // lParam 0 left click on an undefined edit, 1 right
                                         // click that locked a lockable edit
// Sent by a combo box to its parent: a left click ended the undefined state.
constexpr UINT KWM_COMB_CHXUNDEF = 0x455;
// The undefined state of flat controls: wParam 0 reads it.
constexpr UINT KWM_ORCTRLUNDEF = WM_USER + 2014;
// The colour of colour controls: wParam 0 answers the packed colour, 1 takes it from lParam.
constexpr UINT KWM_OCTRLMCOLOR = WM_USER + 2015;
// Sent by a page to its focused control before the page is left (wParam 1); non-zero keeps it.
constexpr UINT KWM_CHECKVAL = WM_USER + 2071;

// The message numbers a validated edit sends (0: the message is not sent). CqnEdit derives
// from this, so they read CqnEdit::sm_MsgEntKey and so on.
class CqnEditMsg {
public:
    static UINT sm_MsgErrPro;    // 0: an invalid edit restores and reports by itself
    static UINT sm_MsgEntKey;    // KWM_EDIT_ENTKEY
    static UINT sm_MsgFocus;     // KWM_EDIT_FOCUS
    static UINT sm_MsgSetOrgV;   // KWM_EDIT_SETORGV
    static UINT sm_MsgCheckEdit; // KWM_EDIT_CHECK
};

// The message number a combo box sends; CqnComboBox derives from this.
class CqnComboMsg {
public:
    static UINT sm_MsgChxUndefState; // KWM_COMB_CHXUNDEF
};

// Sets the static message numbers to the values above (the dialog and page constructors).
void kResetQnCtrlMessages();

// Changes the Enter-key message while one dialog lives and puts the previous number back when
// it ends, so pages opened before it keep their Enter handling. Hold it as a member of the
// dialog (declared after the base, so the base's reset comes first).
class CqnEntKeyMsgScope {
public:
    explicit CqnEntKeyMsgScope(UINT msg) : m_prev(CqnEditMsg::sm_MsgEntKey) { CqnEditMsg::sm_MsgEntKey = msg; }
    ~CqnEntKeyMsgScope() { CqnEditMsg::sm_MsgEntKey = m_prev; }
    CqnEntKeyMsgScope(const CqnEntKeyMsgScope&) = delete;
    CqnEntKeyMsgScope& operator=(const CqnEntKeyMsgScope&) = delete;

private:
    UINT m_prev;
};
