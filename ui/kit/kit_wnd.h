#pragma once
// CKWnd: what every window of ours adds to its Qt widget class (message map, the one
// notification handler, reflection, timers by id), and the window messages between our
// windows. A class is written `class CqnEdit : public QLineEdit, public CKWnd`.

#include "platform/geometry.h"
#include "platform/win_types.h"

#include <map>
#include <memory>

class QAction;
class QString;
class QTimer;
class QWidget;

// What an update handler sets on the menu item, toolbar button or key of one command (a
// QAction carrying the command id): enabled, checked, radio mark and text. The frame makes one
// per action and offers it to OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &cmdUI) along the command
// road; a handler that leaves the decision to a later target calls ContinueRouting. With a null
// action the setters only record that they were called.
class CCmdUI {
public:
    CCmdUI() = default;
    CCmdUI(QAction* action, UINT id) : m_nID(id), m_pAction(action) {}
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    QAction* m_pAction = nullptr;
    // Set by Enable: the handler decided the enabled state, m_bEnabled.
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bEnabled = TRUE;
    // Set by ContinueRouting: the road goes on to the next target.
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL on = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate (shown checked: an action has no third state).
    // A checked action is checkable; an unchecked one is not, so that it shows no empty box.
    virtual void SetCheck(int check = 1);
    // The radio mark: shown as the checked state of the action, as SetCheck.
    virtual void SetRadio(BOOL on = TRUE);
    // The item's text ("text\tkey" shows the key at the right of a menu item).
    virtual void SetText(const QString& text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
};

// The window part of our widgets.
class CKWnd {
public:
    // self: the widget this object is part of (the most derived object's QWidget base).
    explicit CKWnd(QWidget* self);
    virtual ~CKWnd();
    CKWnd(const CKWnd&) = delete;
    CKWnd& operator=(const CKWnd&) = delete;

    QWidget* widget() const { return m_self; }
    // The window part of a widget, or null for a widget that is not ours.
    static CKWnd* FromWidget(const QWidget* w);

    // The message map: handles a window message and returns its answer. What a class does not
    // handle goes to its base class, and finally here (tvui::DefWindowProc).
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The notification handler: a child control reports (id, code), or a menu, toolbar or key
    // command arrives (control null, code 0). The base offers a control's notification to the
    // control first (OnChildNotify); when it does not take it, to OnCmdMsg. TRUE = handled.
    virtual BOOL OnCommand(UINT id, UINT code, QWidget* control);
    // A control's handling of its own notification (reflection); TRUE takes it, so that the
    // owner's handlers do not see it.
    virtual BOOL OnChildNotify(UINT code);
    // The class's command and notification handlers (code CN_COMMAND or a notification code,
    // CN_UPDATE_COMMAND_UI with cmdUI); FALSE when it has none for (id, code).
    virtual BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI);

    // Starts (or restarts) timer id with an interval in milliseconds (at least 10, as on
    // Windows); returns id, 0 for id 0.
    UINT SetTimer(UINT id, UINT elapseMs);
    // Stops timer id; FALSE when it was not running.
    BOOL KillTimer(UINT id);
    // Timer id expired.
    virtual void OnTimer(UINT id);
    // The interval of a running timer, 0 when it is not running.
    UINT TimerInterval(UINT id) const;
    // Runs OnTimer(id) as the expiry of a running timer does (tests fire timers instead of
    // waiting); FALSE, doing nothing, when the timer is not running.
    BOOL FireTimer(UINT id);

private:
    QWidget* m_self;
    std::map<UINT, std::unique_ptr<QTimer>> m_timers;
};

namespace tvui {

// Window messages travel as events of one type per message number (registered on first use),
// delivered to a small port object owned by the target window.
// The event type of a message number.
int MessageEventType(UINT message);
// Calls the target's message map at once: its answer, or the standard answer of
// DefWindowProc for a widget that is not ours; 0 for null.
LRESULT SendMessage(QWidget* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message on the event loop (after the messages posted before it); it is dropped
// when the target is destroyed first. FALSE for a null target.
BOOL PostMessage(QWidget* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Drops the messages of one number still queued for the target; those of other windows and of
// other numbers stay.
void RemovePostedMessages(QWidget* target, UINT message);
// The number of messages of one number queued for the target and not yet delivered.
int PostedMessageCount(QWidget* target, UINT message);
// The standard answers of Qt widgets: BM_GETCHECK and BM_SETCHECK of check boxes and radio
// buttons; 0 for anything else.
LRESULT DefWindowProc(QWidget* w, UINT message, WPARAM wParam, LPARAM lParam);

// The application's main window (AfxGetMainWnd), null while there is none.
QWidget* mainWindow();
// Makes w the main window (the main frame does it) and returns the previous one.
QWidget* setMainWindow(QWidget* w);

// The window rectangle of a widget in screen coordinates (frame included for a top-level
// window), right and bottom exclusive.
CRect GetWindowRect(const QWidget* w);
// The available area of the screen that holds the widget (the primary screen for null or a
// widget not on a screen), in screen coordinates.
CRect desktopRect(const QWidget* w);

} // namespace tvui
