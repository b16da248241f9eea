// Keyboard and wheel routing before dispatch: an application event filter that gives keys to
// the current operation first, makes assigned keys work in the bars, keeps editing keys in
// edit boxes and sends the wheel to the main frame unless a dialog or a dropped list owns it.
//
// A key-down is first seen as the ShortcutOverride event that Qt sends to the focus widget
// before it tries window shortcuts; the decision taken there is kept for the KeyPress that
// follows. Keys the steps pass on are translated through the main frame's accelerator table
// there (no accelerator is a window shortcut). Accepting the override keeps Qt's shortcuts
// from firing, so that the focus widget receives the key, or the handled key is dropped.

#include "cmd/app/app.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/menu_keys.h"
#include "cmd/app/view.h"
#include "cmd/pages/sheet_frame.h"
#include "ui/frame/key_manager.h"
#include "ui/frame/key_vk.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/qn_dialog.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QWheelEvent>

#include <cstring>
#include <string>
#include <typeinfo>

namespace {

constexpr UINT VK_SHIFT = 16, VK_TAB = 9, VK_ESCAPE = 27, VK_DELETE = 46, VK_LEFT = 37, VK_RIGHT = 39;
constexpr UINT VK_F4 = 115, VK_F6 = 117;
// The extra mouse buttons as keys of the key assignments.
constexpr UINT VK_XBUTTON1 = 5, VK_XBUTTON2 = 6;

// Whether the object is of the named class: by its meta-object chain, or for a class without
// Q_OBJECT by its own type name. Lets the routing know windows of libraries not linked here.
bool isClass(const QObject* o, const char* name) {
    if (!o) return false;
    for (const QMetaObject* m = o->metaObject(); m; m = m->superClass())
        if (std::strcmp(m->className(), name) == 0) return true;
    const std::string mangled = std::to_string(std::strlen(name)) + name;
    return mangled == typeid(*o).name();
}

bool isDroppedCombo(const QWidget* w) {
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->view() && combo->view()->isVisible();
}

// The drawing property sheet: the wheel zooms the drawing from there.
bool isDrawingPropSheet(const QWidget* w) {
    return isClass(w, "CKPropSheet") || dynamic_cast<const CKSheetFrame*>(w) != nullptr;
}

// A dialog keeps the wheel (file dialogs and property sheets included).
bool isDialog(const QWidget* w) {
    return dynamic_cast<const CqnDialog*>(w) || qobject_cast<const QDialog*>(w) || isClass(w, "CKFileCoreBase") ||
           isClass(w, "CPropertySheet") || isClass(w, "CkPropertySheet");
}

bool isAnyEdit(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

// An edit box, or a combo box with an edit part (the combo keeps the focus for it).
bool hasEditText(const QWidget* w) {
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return isAnyEdit(w) || (combo && combo->lineEdit());
}

bool isEditModified(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return line->isModified();
    if (const auto* text = qobject_cast<const QTextEdit*>(w)) return text->document()->isModified();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return plain->document()->isModified();
    return false;
}

// Whether the key with these modifiers may carry a command at all (digits, Enter, Escape
// and the like never may).
bool mayCarryCommand(UINT vk, bool shift, bool ctrl, bool alt) {
    ACCEL accel{};
    accel.fVirt = BYTE(FVIRTKEY | (shift ? FSHIFT : 0) | (ctrl ? FCONTROL : 0) | (alt ? FALT : 0));
    accel.key = WORD(vk);
    return CqnKeyItem(accel).keyChk() != 0;
}

// The application event filter.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(CZilApp* app) : m_app(app) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        return m_app->PreTranslateMessage(watched, event) != FALSE;
    }

private:
    CZilApp* m_app;
};

// What became of a key-down.
enum class KeyRoute {
    Handled,   // taken here: not dispatched further
    PassOn,    // the framework's pre-translation: the frame's filter and the accelerators
    EditKeeps  // the focus widget gets the key and no accelerator fires
};

// The decision of the last ShortcutOverride, for the KeyPress that follows it.
struct PendingKey {
    bool valid = false;
    ulong timestamp = 0;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    KeyRoute route = KeyRoute::PassOn;
};
PendingKey g_pending;

// The window a person put the keyboard focus into or clicked (a click, Tab or a mnemonic); a
// window the program gave the focus to (a command's bar focus) is not one.
QPointer<QWidget> g_userFocus;

void noteFocusIn(QWidget* w, Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        g_userFocus = w;
        break;
    case Qt::OtherFocusReason:
        if (g_userFocus == w) g_userFocus = nullptr;
        break;
    default: // a window activated again or a popup closed: the focus comes back as it was
        break;
    }
}

// Whether the person chose the box (or the combo or pair around it) or typed into it.
bool isBoxInUse(QWidget* focus) {
    if (isEditModified(focus)) return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(focus); combo && combo->lineEdit() &&
                                                                  combo->lineEdit()->isModified())
        return true;
    QWidget* chosen = g_userFocus.data();
    return chosen && (chosen == focus || chosen->isAncestorOf(focus) || focus->isAncestorOf(chosen));
}

// A control of a command input bar (up to three parents up).
bool isInCommandBar(const QWidget* w) {
    for (int i = 0; i < 4 && w; ++i, w = w->parentWidget())
        if (isClass(w, "CorRubberBar")) return true;
    return false;
}

// Key events go to the focus widget of their window first and are then passed on to its
// parents; they are routed at the first receiver only.
bool isFirstKeyReceiver(QWidget* w) {
    QWidget* window = w->window();
    QWidget* focus = window->focusWidget();
    return w == (focus ? focus : window);
}

bool isOpenMenu(const QWidget* w) { return qobject_cast<const QMenu*>(w->window()) != nullptr; }

// The key-down steps: the operation first, the bars' assigned keys, then edit boxes.
// key: the virtual key (5 and 6 for the extra buttons).
KeyRoute routeKeyDown(CZilApp* app, QWidget* focus, UINT key, Qt::KeyboardModifiers mods, bool xbutton) {
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    CZilDoc* doc = CZilDoc::s_ckGetActiveDocument();
    CZilView* view = CZilView::s_ckGetActiveView();
    CMainFrame* frame = app->ckGetMainFrame();
    CZilMenuKeys* keys = frame ? frame->ckGetMenuKeys() : nullptr;

    // Escape in the property sheet's frame closes it, as its close button does.
    if (!xbutton && key == VK_ESCAPE && !shift && !ctrl && !alt && focus)
        if (auto* sheet = dynamic_cast<CKSheetFrame*>(focus->window())) {
            sheet->ckShow(0);
            return KeyRoute::Handled;
        }

    // Edit flag: an edit box of the kit always; a plain one when the key switch is on or it
    // was changed.
    int editFlag = 0;
    if (dynamic_cast<CqnEdit*>(focus)) editFlag = 1;
    else if (isAnyEdit(focus)) editFlag = (app->ckGetKeySw() || isEditModified(focus)) ? 1 : 0;

    // The operation first (a key-down; Alt alone makes a system key).
    if (!xbutton && doc && !(alt && !ctrl)) {
        const int modifier = CZilApp::ckModifierCode(mods);
        if (doc->ckIsNeedExecKeyProc(key, modifier)) {
            doc->ckOnKeyDown(key, 1, view, modifier);
            return KeyRoute::Handled;
        }
    }

    // The command input bar and the status bar: the focus window's parent and two more.
    bool inBars = xbutton;
    QWidget* parent = focus ? focus->parentWidget() : nullptr;
    if (!xbutton) {
        QWidget* w = parent;
        for (int i = 0; i < 3 && w && !inBars; ++i, w = w->parentWidget())
            inBars = isClass(w, "CorRubberBar") || isClass(w, "CorStatusBar");
    }

    if (!inBars) {
        const QComboBox* scaleCombo = nullptr;
        for (const QWidget* w : {static_cast<const QWidget*>(focus), static_cast<const QWidget*>(parent)})
            if (!scaleCombo && (isClass(w, "CkScaleComboBox") || isClass(w, "CkLayoutComboBox")))
                scaleCombo = qobject_cast<const QComboBox*>(w);
        if (scaleCombo || isClass(parent, "CkScaleComboBox") || isClass(parent, "CkLayoutComboBox")) {
            const bool modified = scaleCombo && scaleCombo->lineEdit() && scaleCombo->lineEdit()->isModified();
            if (!(app->ckGetKeySw() || modified)) return KeyRoute::PassOn;
            editFlag = 1;
        } else if (doc) {
            const CKSheetFrame* sheet = doc->ckGetSheetFrame();
            const bool sheetShown = sheet && sheet->ckIsVisible();
            const bool textEdit = view && view->ckIsTextEditOpen();
            if (!sheetShown && !textEdit) return KeyRoute::PassOn;
        }
    } else if (doc) {
        if (key == VK_TAB) return KeyRoute::PassOn;
        if (!shift && !ctrl && !alt && (key == VK_ESCAPE || key == VK_DELETE || key == VK_LEFT || key == VK_RIGHT))
            return KeyRoute::PassOn;
        // An edit box keeps the keys that can never carry a command (digits typed into it);
        // Alt with a key types nothing, so its assigned command runs (Alt+Enter, Alt+Backspace).
        const bool editKeepsKey = !xbutton && !alt && isAnyEdit(focus) && !mayCarryCommand(key, shift, ctrl, alt);
        // Ctrl+A in a box of the command input bar, or in one the person is using, selects the
        // box's text, not the drawing; in the status bar's entry that only holds the focus the
        // program gave it, it selects the drawing.
        if (!xbutton && ctrl && !shift && !alt && key == 'A' && hasEditText(focus) &&
            (isBoxInUse(focus) || isInCommandBar(focus)))
            return KeyRoute::EditKeeps;
        UINT command = keys && !editKeepsKey ? keys->ckGetKeyCommand(key, shift, ctrl, alt) : 0;
        if (command) {
            if (command == ID_VIEW_CENTERINGSCROLL) command = ID_SCROLL_TO_CURSOR_SENT;
            tvui::SendMessage(app->GetMainWnd(), WM_COMMAND, command, 0);
            return KeyRoute::Handled;
        }
        // Ctrl+F4 and Ctrl+F6 act on the drawing window.
        if (!shift && !alt && ctrl && (key == VK_F4 || key == VK_F6)) return KeyRoute::PassOn;
    }

    if (!editFlag || xbutton) return KeyRoute::PassOn;
    // Edit boxes: keys of kind 2 keep their standard meaning through the accelerators; the
    // box keeps the others (clipboard and other assigned keys).
    const int kind = keys ? keys->ckGetKeyKind(key, shift, ctrl, alt) : 2;
    return kind == 2 ? KeyRoute::PassOn : KeyRoute::EditKeeps;
}

// The framework's pre-translation of a key the steps above passed on: an edit field that
// takes the key keeps it; otherwise the main frame translates it through its accelerator
// table and its drawing-window keys (only for its own window and its tool windows).
KeyRoute translateKey(CZilApp* app, QWidget* focus, const QKeyEvent* key) {
    CMainFrame* frame = app->ckGetMainFrame();
    if (!frame || !frame->IsKeyWindowOf(focus)) return KeyRoute::PassOn;
    if (isAnyEdit(focus) && frame->ckEditTakesKey(focus, key->key(), key->modifiers())) return KeyRoute::EditKeeps;
    const QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat());
    return frame->PreTranslateKey(&press) ? KeyRoute::Handled : KeyRoute::PassOn;
}

// The wheel: the main frame's handler unless the focus is in a dropped-down list or a dialog.
BOOL routeWheel(CZilApp* app, QWheelEvent* wheel) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && isDroppedCombo(focus)) return FALSE;
    for (QWidget* w = focus ? focus->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (isDrawingPropSheet(w)) break;
        if (isDroppedCombo(w) || isDialog(w)) return FALSE;
    }
    CMainFrame* frame = app->ckGetMainFrame();
    if (!frame) return FALSE;
    frame->OnMouseWheel(CZilView::ckMouseKeyFlags(wheel->buttons(), wheel->modifiers()), wheel->angleDelta().y(),
                        wheel->globalPosition().toPoint(), (wheel->modifiers() & Qt::AltModifier) ? TRUE : FALSE);
    return TRUE;
}

} // namespace

void CZilApp::ckInstallKeyFilter() {
    if (!QCoreApplication::instance()) return;
    if (!m_pKeyFilter) m_pKeyFilter = std::make_unique<KeyFilter>(this);
    // Installing again puts it before the filters installed since.
    QCoreApplication::instance()->removeEventFilter(m_pKeyFilter.get());
    QCoreApplication::instance()->installEventFilter(m_pKeyFilter.get());
}

int CZilApp::ckModifierCode(Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::AltModifier) return 4;
    if (modifiers & Qt::ControlModifier) return 2;
    if (modifiers & Qt::ShiftModifier) return 1;
    return 0;
}

BOOL CZilApp::PreTranslateMessage(QObject* target, QEvent* event) {
    if (!target || !target->isWidgetType()) return FALSE;
    auto* widget = static_cast<QWidget*>(target);
    switch (event->type()) {
    case QEvent::FocusIn:
        noteFocusIn(widget, static_cast<QFocusEvent*>(event)->reason());
        return FALSE;
    case QEvent::Wheel: {
        // The decision depends on the focus only, so a wheel passed on to the parents is
        // decided the same way again.
        return routeWheel(this, static_cast<QWheelEvent*>(event));
    }
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        // An open menu runs its own loop and keeps every key; help mode translates the keys
        // itself.
        if (isOpenMenu(widget) || (ckGetMainFrame() && ckGetMainFrame()->HelpMode() == 1)) return FALSE;
        if (!isFirstKeyReceiver(widget)) {
            // The main window itself: a key sent to it directly, or one its focus widget passed
            // on after deciding nothing (translating it again then finds nothing again).
            CMainFrame* frame = ckGetMainFrame();
            if (widget != frame) return FALSE;
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus->window() != frame) focus = frame;
            if (translateKey(this, focus, key) == KeyRoute::PassOn) return FALSE;
            event->accept();
            return TRUE;
        }
        const UINT vk = tvui::qtToVirtualKey(Qt::Key(key->key()), key->modifiers());
        KeyRoute route = vk ? routeKeyDown(this, widget, vk, key->modifiers(), false) : KeyRoute::PassOn;
        if (route == KeyRoute::PassOn && vk) route = translateKey(this, widget, key);
        g_pending = PendingKey{true, key->timestamp(), key->key(), key->modifiers(), route};
        if (route == KeyRoute::PassOn) return FALSE;
        event->accept();
        return TRUE;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (isOpenMenu(widget) || !isFirstKeyReceiver(widget)) return FALSE;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool down = event->type() == QEvent::KeyPress;
        const UINT vk = tvui::qtToVirtualKey(Qt::Key(key->key()), key->modifiers());
        // Auto-repeat (on some systems a release and a press) changes no Shift state.
        if (vk == VK_SHIFT && !key->isAutoRepeat())
            if (CZilView* view = CZilView::s_ckGetActiveView())
                tvui::PostMessage(view, WMK_KEYPRESS, VK_SHIFT, down ? 1 : 0);
        if (!down || !vk || (ckGetMainFrame() && ckGetMainFrame()->HelpMode() == 1)) return FALSE;
        KeyRoute route;
        if (g_pending.valid && g_pending.timestamp == key->timestamp() && g_pending.key == key->key() &&
            g_pending.modifiers == key->modifiers()) {
            route = g_pending.route;
        } else {
            route = routeKeyDown(this, widget, vk, key->modifiers(), false);
        }
        g_pending.valid = false;
        return route == KeyRoute::Handled ? TRUE : FALSE;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A click into a box that holds the focus already chooses it as well.
        if (hasEditText(widget)) g_userFocus = widget;
        // Passed on to the parents it is decided the same way again (by the focus).
        if (mouse->button() != Qt::BackButton && mouse->button() != Qt::ForwardButton) return FALSE;
        const UINT key = mouse->button() == Qt::BackButton ? VK_XBUTTON1 : VK_XBUTTON2;
        return routeKeyDown(this, QApplication::focusWidget(), key, mouse->modifiers(), true) == KeyRoute::Handled
                   ? TRUE
                   : FALSE;
    }
    default:
        return FALSE;
    }
}
