/*
 * Gives a Qt combo box the behaviour of a Windows one. The public list operations pack their
 * arguments into CB_ messages for the virtual WindowProc, which answers them with the Def… methods
 * on Qt's entries. The style word decides, through applyStyle, whether there is an edit and
 * whether a delegate of ours draws the list; list entries and the closed field both end in
 * DrawItem. Qt's drop list is made late: view() would create it, so code asks HasListView first,
 * and makeListView hands over whatever was set before. Inserting, deleting or selecting quietly is
 * wrapped in KeepEditState, because Qt writes the current entry's text into the edit.
 */
#include "ui/kit/combo_ctrl.h"

#include "ui/frame/key_vk.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_place.h"
#include "ui/kit/notify.h"
#include "ui/kit/win_msg.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

constexpr WPARAM VK_TAB_KEY = 9;

// The character a key press gives as WM_CHAR (Enter 13, Tab 9, Backspace 8, Escape 27,
// Ctrl+letter its control code), 0 for keys that give none.
char16_t charOfKey(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    // Ctrl+A gives 1 and Ctrl+Z gives 26. This stands before the next test, which drops the other
    // Ctrl and Meta combinations; Alt is not tested, so such a key goes by its text.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return char16_t(e->key() - Qt::Key_A + 1);
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return 0;
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    const char16_t c = t[0].unicode();
    return (c < 0x20 || c == 0x7f) ? 0 : c;
}

// Reads up to the terminating zero. A null pointer gives a null string, which DefAddString appends
// without sorting.
QString textOf(LPARAM lParam) {
    const auto* s = reinterpret_cast<const char16_t*>(lParam);
    return s ? QString::fromUtf16(s) : QString();
}

// The edit's text, caret, selection and modify flag, put back when the object ends without
// signals (the list selection changes underneath).
class KeepEditState {
public:
    // A null edit is allowed, so callers need not ask whether the combo has one; the destructor
    // then does nothing.
    explicit KeepEditState(QLineEdit* edit) : m_edit(edit) {
        if (!edit) return;
        m_text = edit->text();
        m_cursor = edit->cursorPosition();
        m_selStart = edit->selectionStart();
        m_selLength = int(edit->selectedText().size());
        m_modified = edit->isModified();
    }
    ~KeepEditState() {
        if (!m_edit) return;
        // The callers declare their own blocker after this object, so it has already ended when
        // this destructor runs; restoring needs one of its own.
        const QSignalBlocker block(m_edit);
        // setText also moves the caret and drops the selection and the modify flag, so it runs
        // only for a changed text and before those are put back.
        if (m_edit->text() != m_text) m_edit->setText(m_text);
        if (m_selStart >= 0)
            m_edit->setSelection(m_selStart, m_selLength);
        else
            m_edit->setCursorPosition(m_cursor);
        m_edit->setModified(m_modified);
    }
    KeepEditState(const KeepEditState&) = delete;
    KeepEditState& operator=(const KeepEditState&) = delete;

private:
    // Becomes null if the edit is deleted while the object lives, and nothing is restored then.
    QPointer<QLineEdit> m_edit;
    QString m_text;
    int m_cursor = 0, m_selStart = -1, m_selLength = 0;
    bool m_modified = false;
};

} // namespace

void kGetEditSel(const QLineEdit* edit, int& start, int& end) {
    start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    end = edit->hasSelectedText() ? edit->selectionEnd() : start;
}

// Draws the entries of an owner-drawn combo's list through DrawItem and MeasureItem.
class CKComboCtrl::Delegate : public QAbstractItemDelegate {
public:
    // The combo is the parent and so owns the delegate, unless applyStyle deletes it earlier when
    // owner drawing is switched off.
    explicit Delegate(CKComboCtrl* combo) : QAbstractItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        KComboDrawItem item;
        item.itemID = index.row();
        if (option.state & QStyle::State_Selected) item.itemState |= KComboDrawItem::kSelected;
        if (option.state & QStyle::State_HasFocus) item.itemState |= KComboDrawItem::kHasFocus;
        if (!(option.state & QStyle::State_Enabled)) item.itemState |= KComboDrawItem::kDisabled;
        item.dc = painter;
        item.rcItem = CRect::fromQRect(option.rect);
        item.itemData = quintptr(index.data(Qt::UserRole).toULongLong());
        // Saving and clipping keep what DrawItem does to the painter from reaching the next entry.
        painter->save();
        painter->setClipRect(option.rect);
        m_combo->DrawItem(item);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        KComboMeasureItem m;
        m.itemID = index.row();
        // The fields are filled with usable values first, so a MeasureItem that changes nothing
        // still gives a size. The lower bounds matter because the fields are unsigned: a height of
        // -1 from an overridden WindowProc would otherwise turn into a huge number.
        m.itemWidth = UINT(std::max(0, m_combo->width()));
        m.itemHeight = UINT(std::max(1, m_combo->GetItemHeight(0)));
        m.itemData = quintptr(index.data(Qt::UserRole).toULongLong());
        m_combo->MeasureItem(m);
        return QSize(int(m.itemWidth), int(m.itemHeight));
    }

private:
    CKComboCtrl* m_combo;
};

CKComboCtrl::CKComboCtrl(QWidget* parent)
    : QComboBox(parent), CKWnd(this), m_dwStyle(WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST) {
    setEditable(false);
    // By default Qt adds the typed text as a new entry when Enter is pressed.
    setInsertPolicy(QComboBox::NoInsert);
}

CKComboCtrl::~CKComboCtrl() = default;

// ---- Creation

BOOL CKComboCtrl::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!parent) return FALSE;
    setParent(parent);
    // Read before m_dwStyle is replaced, because applyStyle compares the old and new words to see
    // whether the tab stop changes.
    const DWORD old = GetStyle();
    m_dwStyle = style;
    applyStyle(old);
    setGeometry(rect.toQRect());
    tvui::SetDlgCtrlID(this, int(id));
    // setParent hides a widget, so visibility has to be set again from the style.
    // PreSubclassWindow comes last and finds the combo complete.
    setVisible((style & WS_VISIBLE) != 0);
    PreSubclassWindow();
    return TRUE;
}

BOOL CKComboCtrl::SubclassDlgItem(UINT id, QWidget* dialog) {
    QWidget* item = tvui::GetDlgItem(dialog, int(id));
    if (item == this) {
        PreSubclassWindow();
        return TRUE;
    }
    // Only a combo box that does not already belong to a CKWnd is replaced; any other item leaves
    // the dialog untouched.
    auto* holder = qobject_cast<QComboBox*>(item);
    if (!holder || CKWnd::FromWidget(holder)) return FALSE;
    const bool hadFocus = tvui::TakeDlgItemPlace(holder, this);
    // Set before ModifyStyle, which reads the tab stop from the focus policy and stores it in the
    // style word.
    setFocusPolicy(holder->focusPolicy());
    ModifyStyle(CBS_TYPEMASK, holder->isEditable() ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    clear();
    // The entries are copied with Qt's own insertItem, not through WindowProc, so they keep the
    // placeholder's order and no derived message handling sees them.
    for (int i = 0; i < holder->count(); ++i)
        insertItem(i, holder->itemText(i), holder->itemData(i, Qt::UserRole));
    // Also undoes the selection of the first entry that Qt makes while filling an empty combo; -1
    // is carried over as no selection.
    setCurrentIndex(holder->currentIndex());
    // Must follow setCurrentIndex, which writes the selected entry's text into the edit and would
    // overwrite a typed text that matches no entry.
    if (isEditable() && holder->isEditable()) lineEdit()->setText(holder->currentText());
    tvui::SetDlgCtrlID(this, int(id));
    // isHidden tells whether the placeholder itself was hidden. isVisible would also be false for
    // a combo whose dialog is not shown yet.
    setVisible(!holder->isHidden());
    delete holder;
    if (hadFocus) setFocus();
    PreSubclassWindow();
    return TRUE;
}

void CKComboCtrl::PreSubclassWindow() {}

QWidget* CKComboCtrl::GetNotifyParent() const {
    if (CKWnd* owner = tvui::GetNotifyOwner(this)) return owner->widget();
    return parentWidget();
}

DWORD CKComboCtrl::GetStyle() const {
    // The live focus policy decides the WS_TABSTOP bit, not m_dwStyle, so a direct setFocusPolicy
    // call shows up in the style too.
    return (focusPolicy() & Qt::TabFocus) ? (m_dwStyle | WS_TABSTOP) : (m_dwStyle & ~WS_TABSTOP);
}

void CKComboCtrl::ModifyStyle(DWORD remove, DWORD add) {
    const DWORD old = GetStyle();
    // Bits are removed before the new ones are added, so a bit named in both ends up set. That
    // lets a caller clear CBS_TYPEMASK and add one type in a single call.
    m_dwStyle = (old & ~remove) | add;
    applyStyle(old);
}

BOOL CKComboCtrl::IsOwnerDraw() const {
    return (m_dwStyle & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) ? TRUE : FALSE;
}

void CKComboCtrl::applyStyle(DWORD oldStyle) {
    // The policy is touched only when the bit changes, so one set elsewhere survives other style
    // changes. WheelFocus includes Tab, ClickFocus does not.
    if ((oldStyle ^ m_dwStyle) & WS_TABSTOP) setFocusPolicy((m_dwStyle & WS_TABSTOP) ? Qt::WheelFocus : Qt::ClickFocus);
    // Every type but the drop-down list has an edit, the simple one included.
    const bool editable = (m_dwStyle & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
    if (editable && !isEditable())
        setupEdit(CreateEdit());
    else if (!editable && isEditable())
        setEditable(false);
    // The list's delegate is set now only when the list exists; else when it is made.
    if (IsOwnerDraw() && !m_pDelegate) {
        m_pDelegate = new Delegate(this);
        if (HasListView()) makeListView();
    } else if (!IsOwnerDraw() && m_pDelegate) {
        // The view must let go of our delegate before it is deleted. HasListView is asked first so
        // that view() does not create the list just for this.
        if (HasListView() && view()->itemDelegate() == m_pDelegate && m_pPlainDelegate)
            setItemDelegate(m_pPlainDelegate);
        delete m_pDelegate;
        m_pDelegate = nullptr;
    }
    updateGeometry();
    update();
}

QLineEdit* CKComboCtrl::CreateEdit() { return new QLineEdit(this); }

void CKComboCtrl::setupEdit(QLineEdit* edit) {
    // The combo takes ownership of the edit and deletes the one it had. The steps below must
    // follow, since setLineEdit is what installs Qt's completer and its Enter handling.
    setLineEdit(edit);
    // A Windows combo neither completes what is typed nor takes Enter as a choice.
    setCompleter(nullptr);
    disconnect(edit, &QLineEdit::returnPressed, this, nullptr);
    // Connected before the notification below, so OnEditTyped has already adjusted the list
    // selection when CBN_EDITCHANGE goes out. Both connections end with the edit, so a renewed
    // edit does not report twice.
    connect(edit, &QLineEdit::textEdited, this, [this] { OnEditTyped(); });
    // A combo whose notifications were wired before it had this edit reports its typing too.
    if (property("tvanWired").toBool())
        connect(edit, &QLineEdit::textEdited, this, [this] { tvui::SendNotify(this, CBN_EDITCHANGE); });
}

void CKComboCtrl::RenewEdit() {
    if (!isEditable()) return;
    const QString text = lineEdit()->text();
    setupEdit(CreateEdit());
    // Keeps the edit's textChanged quiet, as the text is only carried over. Caret and selection
    // are not.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(text);
}

// ---- The standard operations

int CKComboCtrl::GetCount() { return int(WindowProc(CB_GETCOUNT, 0, 0)); }
int CKComboCtrl::GetCurSel() { return int(WindowProc(CB_GETCURSEL, 0, 0)); }
int CKComboCtrl::SetCurSel(int index) { return int(WindowProc(CB_SETCURSEL, WPARAM(index), 0)); }

int CKComboCtrl::AddString(const QString& text) {
    // The pointer is valid only during this call, so the receiver must copy the text. An
    // owner-drawn combo without CBS_HASSTRINGS takes lParam as item data; AddItemData serves that
    // case.
    return int(WindowProc(CB_ADDSTRING, 0, LPARAM(text.utf16())));
}

int CKComboCtrl::InsertString(int index, const QString& text) {
    return int(WindowProc(CB_INSERTSTRING, WPARAM(index), LPARAM(text.utf16())));
}

int CKComboCtrl::DeleteString(int index) { return int(WindowProc(CB_DELETESTRING, WPARAM(index), 0)); }
void CKComboCtrl::ResetContent() { WindowProc(CB_RESETCONTENT, 0, 0); }

int CKComboCtrl::FindString(int start, const QString& text) {
    return int(WindowProc(CB_FINDSTRING, WPARAM(start), LPARAM(text.utf16())));
}

int CKComboCtrl::FindStringExact(int start, const QString& text) {
    return int(WindowProc(CB_FINDSTRINGEXACT, WPARAM(start), LPARAM(text.utf16())));
}

int CKComboCtrl::SelectString(int start, const QString& text) {
    return int(WindowProc(CB_SELECTSTRING, WPARAM(start), LPARAM(text.utf16())));
}

QString CKComboCtrl::GetLBText(int index) {
    const int length = int(WindowProc(CB_GETLBTEXTLEN, WPARAM(index), 0));
    if (length < 0) return QString();
    // Room for the terminator the message writes.
    std::vector<char16_t> buffer(size_t(length) + 1, 0);
    const LRESULT copied = WindowProc(CB_GETLBTEXT, WPARAM(index), LPARAM(buffer.data()));
    // Taking the smaller count keeps the read inside the buffer even if an overridden WindowProc
    // reports more copied than the length it gave before.
    return copied < 0 ? QString() : QString::fromUtf16(buffer.data(), std::min<qsizetype>(copied, length));
}

quintptr CKComboCtrl::GetItemData(int index) { return quintptr(WindowProc(CB_GETITEMDATA, WPARAM(index), 0)); }

int CKComboCtrl::SetItemData(int index, quintptr data) {
    return int(WindowProc(CB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}

int CKComboCtrl::GetItemHeight(int index) { return int(WindowProc(CB_GETITEMHEIGHT, WPARAM(index), 0)); }

int CKComboCtrl::SetItemHeight(int index, int height) {
    return int(WindowProc(CB_SETITEMHEIGHT, WPARAM(index), LPARAM(height)));
}

// HasListView comes first because view() would create the list merely to find it closed.
BOOL CKComboCtrl::GetDroppedState() const { return (HasListView() && view()->isVisible()) ? TRUE : FALSE; }

// Looks through the children instead of calling view(), which would make the list. Any other popup
// QFrame parented to the combo would be taken for it.
bool CKComboCtrl::HasListView() const {
    // Qt's drop list lives in a popup frame that is a child of the combo.
    for (const QObject* o : children())
        if (const auto* w = qobject_cast<const QFrame*>(o); w && w->windowType() == Qt::Popup) return true;
    return false;
}

// Const because the size hints need it; the flags it clears are mutable for that reason. It may be
// called repeatedly: a second call finds no kept changes and the delegate already in place.
void CKComboCtrl::makeListView() const {
    auto* self = const_cast<CKComboCtrl*>(this);
    QAbstractItemView* list = view();
    const bool font = m_bFontKept, style = m_bStyleKept;
    // Cleared before the changes are passed on, so that a size hint asked meanwhile does not enter
    // this function again.
    m_bFontKept = m_bStyleKept = false;
    for (const auto& [kept, type] : {std::pair{style, QEvent::StyleChange}, std::pair{font, QEvent::FontChange}}) {
        if (!kept) continue;
        QEvent change(type);
        self->QComboBox::changeEvent(&change);
    }
    // The comparison keeps a later call from storing our own delegate as the plain one, which
    // applyStyle needs for switching back.
    if (m_pDelegate && list->itemDelegate() != m_pDelegate) {
        self->m_pPlainDelegate = list->itemDelegate();
        self->setItemDelegate(m_pDelegate);
    }
    if (m_nDroppedWidth > 0) list->setMinimumWidth(m_nDroppedWidth);
}

void CKComboCtrl::changeEvent(QEvent* e) {
    if ((e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) && !HasListView()) {
        (e->type() == QEvent::FontChange ? m_bFontKept : m_bStyleKept) = true;
        // Calls QWidget's handling directly, past QComboBox's, which would make the list. Several
        // changes of one kind leave a single flag and are later passed on once.
        QWidget::changeEvent(e);
        // What Qt does besides: the edit follows the new field.
        if (lineEdit()) {
            QResizeEvent relayout(size(), size());
            QCoreApplication::sendEvent(this, &relayout);
        }
        return;
    }
    QComboBox::changeEvent(e);
}

void CKComboCtrl::ShowDropDown(BOOL show) { WindowProc(CB_SHOWDROPDOWN, WPARAM(show), 0); }
int CKComboCtrl::GetDroppedWidth() { return int(WindowProc(CB_GETDROPPEDWIDTH, 0, 0)); }
int CKComboCtrl::SetDroppedWidth(int width) { return int(WindowProc(CB_SETDROPPEDWIDTH, WPARAM(width), 0)); }

// Goes straight to the standard answer, past WindowProc. The null text makes DefAddString append
// the entry even with CBS_SORT.
int CKComboCtrl::AddItemData(quintptr data) { return DefAddString(QString(), data); }
int CKComboCtrl::InsertItemData(int index, quintptr data) { return DefInsertString(index, QString(), data); }

int CKComboCtrl::DefGetCurSel() const { return currentIndex(); }

int CKComboCtrl::DefSetCurSel(int index) {
    // An index of -1 is the usual way to clear the selection and returns CB_ERR as well, so that
    // result alone does not mean failure.
    if (index < 0 || index >= count()) {
        setCurrentIndex(-1);
        return CB_ERR;
    }
    setCurrentIndex(index);
    return index;
}

int CKComboCtrl::DefAddString(const QString& text, quintptr data) {
    int at = count();
    // The entry goes before the first one that sorts after it, else to the end. Adding "Bodoni" to
    // "Arial", "Courier" gives position 1; adding "arial" also gives 1, as an equal text lands
    // behind the existing one. The scan relies on the list being sorted already, which
    // DefInsertString does not check.
    if ((m_dwStyle & CBS_SORT) && !text.isNull()) {
        for (int i = 0; i < count(); ++i)
            if (text.compare(itemText(i), Qt::CaseInsensitive) < 0) {
                at = i;
                break;
            }
    }
    return DefInsertString(at, text, data);
}

int CKComboCtrl::DefInsertString(int index, const QString& text, quintptr data) {
    // Any position outside the list, -1 included, means the end.
    if (index < 0 || index > count()) index = count();
    // Qt selects the first entry put into an empty combo; a Windows combo keeps no selection.
    const bool none = currentIndex() < 0;
    // Inserting may make Qt select an entry and write its text into the edit. Both this and the
    // blocker accept a null edit.
    KeepEditState keep(lineEdit());
    const QSignalBlocker block(lineEdit());
    insertItem(index, text, QVariant(qulonglong(data)));
    if (none && currentIndex() >= 0) setCurrentIndex(-1);
    return index;
}

int CKComboCtrl::DefFindString(int start, const QString& text, bool exact) const {
    const int n = count();
    if (n == 0) return CB_ERR;
    // The search begins after start and reaches start itself last. With 5 entries and start 3 the
    // order is 4, 0, 1, 2, 3; with start 4, from is 5 and the remainder brings it to 0.
    const int from = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        const QString item = itemText(i);
        if (exact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return CB_ERR;
}

LRESULT CKComboCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A -1 passed as WPARAM comes back as -1 here. For some messages this number is a width or a
    // text limit, not a position.
    const int index = int(wParam);
    // Decides how CB_ADDSTRING and CB_INSERTSTRING read lParam: as a text pointer, or as the item
    // data itself.
    const bool strings = !IsOwnerDraw() || (m_dwStyle & CBS_HASSTRINGS);
    switch (message) {
    case CB_GETCOUNT:
        return count();
    case CB_GETCURSEL:
        return DefGetCurSel();
    case CB_SETCURSEL:
        return DefSetCurSel(index);
    case CB_ADDSTRING:
        return strings ? DefAddString(textOf(lParam), 0) : DefAddString(QString(), quintptr(lParam));
    case CB_INSERTSTRING:
        return strings ? DefInsertString(index, textOf(lParam), 0) : DefInsertString(index, QString(), quintptr(lParam));
    case CB_DELETESTRING: {
        if (index < 0 || index >= count()) return CB_ERR;
        // Must be read before removeItem, after which Qt may already have moved the selection to a
        // neighbour.
        const bool selected = index == currentIndex();
        KeepEditState keep(lineEdit());
        const QSignalBlocker block(lineEdit());
        removeItem(index);
        // Deleting the selected entry leaves no selection, as in a Windows list.
        if (selected) setCurrentIndex(-1);
        return count();
    }
    case CB_RESETCONTENT:
        // Unlike insertion and deletion, this does not guard the edit with KeepEditState.
        clear();
        return 0;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return DefFindString(index, textOf(lParam), message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        const int found = DefFindString(index, textOf(lParam), false);
        return found < 0 ? CB_ERR : DefSetCurSel(found);
    }
    case CB_GETLBTEXTLEN:
        return (index < 0 || index >= count()) ? CB_ERR : LRESULT(itemText(index).size());
    case CB_GETLBTEXT: {
        // The caller's buffer must hold one unit more than CB_GETLBTEXTLEN reports; the returned
        // length leaves the terminator out.
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        if (index < 0 || index >= count() || !buffer) return CB_ERR;
        const QString t = itemText(index);
        std::copy_n(reinterpret_cast<const char16_t*>(t.utf16()), t.size(), buffer);
        buffer[t.size()] = 0;
        return LRESULT(t.size());
    }
    case CB_GETITEMDATA:
        return (index < 0 || index >= count()) ? CB_ERR : LRESULT(itemData(index, Qt::UserRole).toULongLong());
    case CB_SETITEMDATA:
        if (index < 0 || index >= count()) return CB_ERR;
        setItemData(index, QVariant(qulonglong(quintptr(lParam))), Qt::UserRole);
        return TRUE;
    case CB_GETITEMHEIGHT:
        // Only the sign of index counts: negative asks for the selection field, anything else for
        // the one height shared by all entries. Without a set height the style or the font
        // decides.
        if (index < 0) return m_nFieldHeight > 0 ? m_nFieldHeight : defaultFieldHeight();
        return m_nItemHeight > 0 ? m_nItemHeight : fontMetrics().height();
    case CB_SETITEMHEIGHT:
        // Heights from 1 to 255 are taken; others change nothing.
        if (lParam < 1 || lParam > 255) return CB_ERR;
        if (index < 0) {
            m_nFieldHeight = int(lParam);
            // The field height is part of the size hints, so layouts must ask again. The entry
            // height is read when the delegate measures.
            updateGeometry();
        } else {
            m_nItemHeight = int(lParam);
        }
        update();
        return 0;
    case CB_GETDROPPEDSTATE:
        return GetDroppedState();
    case CB_SHOWDROPDOWN:
        if (wParam)
            showPopup();
        else
            hidePopup();
        return TRUE;
    case CB_GETDROPPEDWIDTH:
        return std::max(m_nDroppedWidth, width());
    case CB_SETDROPPEDWIDTH:
        // Kept even when no list exists yet; makeListView applies it then. The answer is never
        // below the combo's own width: 120 set on a combo 200 wide returns 200.
        m_nDroppedWidth = index;
        if (HasListView()) view()->setMinimumWidth(std::max(0, index));
        return std::max(m_nDroppedWidth, width());
    case CB_LIMITTEXT:
        if (!lineEdit()) return FALSE;
        // Zero or less restores 32767, the default limit of a QLineEdit.
        lineEdit()->setMaxLength(index > 0 ? index : 32767);
        return TRUE;
    case CB_GETEDITSEL:
    case EM_GETSEL: {
        const QLineEdit* edit = lineEdit();
        if (!edit) return CB_ERR;
        int start = 0, end = 0;
        kGetEditSel(edit, start, end);
        // A selection from 2 to 5 gives 0x00050002.
        return LRESULT(MAKELONG(WORD(start), WORD(end)));
    }
    case EM_SETREADONLY:
        if (!lineEdit()) return FALSE;
        lineEdit()->setReadOnly(wParam != 0);
        return TRUE;
    default:
        break;
    }
    return CKWnd::WindowProc(message, wParam, lParam);
}

// ---- Typing

void CKComboCtrl::OnEditTyped() {
    const QString text = lineEdit() ? lineEdit()->text() : QString();
    // An empty text is excluded because it is a prefix of every entry and would select the first
    // one.
    const int index = (GetDroppedState() && !text.isEmpty()) ? DefFindString(-1, text, false) : -1;
    if (index != currentIndex()) SetListSelKeepText(index);
}

void CKComboCtrl::SetListSelKeepText(int index) {
    KeepEditState keep(lineEdit());
    // Only the edit is silenced; the combo's own signals about the new index still go out.
    const QSignalBlocker block(lineEdit());
    setCurrentIndex(index);
}

// ---- Owner drawing

void CKComboCtrl::DrawItem(KComboDrawItem&) {}

void CKComboCtrl::MeasureItem(KComboMeasureItem&) {}

QRect CKComboCtrl::SelectionFieldRect() const {
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
}

int CKComboCtrl::defaultFieldHeight() const {
    if (m_bFontKept || m_bStyleKept) makeListView();
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Measured on Qt's preferred size, so the result does not depend on the combo's present size.
    // The call must name QComboBox, since our sizeHint calls this function and would recurse
    // without end.
    opt.rect = QRect(QPoint(0, 0), QComboBox::sizeHint());
    return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).height();
}

QSize CKComboCtrl::sizeHint() const {
    // Qt's size follows the font and style only once it has seen their changes.
    if (m_bFontKept || m_bStyleKept) makeListView();
    QSize s = QComboBox::sizeHint();
    // Swaps only the field's share of the height and keeps the frame. If Qt wants 26 with a field
    // of 20, a set height of 30 gives 36.
    if (m_nFieldHeight > 0) s.setHeight(s.height() - defaultFieldHeight() + m_nFieldHeight);
    return s;
}

QSize CKComboCtrl::minimumSizeHint() const {
    if (m_bFontKept || m_bStyleKept) makeListView();
    QSize s = QComboBox::minimumSizeHint();
    // Keeps a layout from squeezing the field below the height that was set.
    if (m_nFieldHeight > 0) s.setHeight(sizeHint().height());
    return s;
}

void CKComboCtrl::paintEvent(QPaintEvent* e) {
    // An editable combo shows its edit in the field, so DrawItem then serves only the list
    // entries.
    if (!IsOwnerDraw() || isEditable()) {
        QComboBox::paintEvent(e);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style draws the frame and arrow; the content is left to DrawItem.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = SelectionFieldRect();
    KComboDrawItem item;
    // Is -1 without a selection, with item data 0, so a DrawItem override must cope with that
    // position.
    item.itemID = currentIndex();
    item.itemState = KComboDrawItem::kComboEdit;
    if (!isEnabled()) item.itemState |= KComboDrawItem::kDisabled;
    // While the list is open the field is drawn without the selected and focus states.
    if (hasFocus() && !GetDroppedState()) item.itemState |= KComboDrawItem::kSelected | KComboDrawItem::kHasFocus;
    item.dc = &painter;
    item.rcItem = CRect::fromQRect(field);
    item.itemData = item.itemID >= 0 ? quintptr(itemData(item.itemID, Qt::UserRole).toULongLong()) : 0;
    painter.save();
    painter.setClipRect(field);
    DrawItem(item);
    painter.restore();
}

// ---- Drop-down list and keys

void CKComboCtrl::showPopup() {
    // Sent before the list is made and sized, so entries added by the handler are already counted
    // when it opens. makeListView then sets delegate and width before Qt lays the popup out.
    tvui::SendNotify(this, CBN_DROPDOWN);
    makeListView();
    QComboBox::showPopup();
}

void CKComboCtrl::hidePopup() {
    // Read before hiding, as afterwards the list is closed in any case. A call on a closed combo
    // therefore sends no CBN_CLOSEUP.
    const bool dropped = GetDroppedState();
    QComboBox::hidePopup();
    if (dropped) tvui::SendNotify(this, CBN_CLOSEUP);
}

BOOL CKComboCtrl::PreTranslateMessage(KKeyMsg*) { return FALSE; }

BOOL CKComboCtrl::PreTranslateEdit(KKeyMsg*) { return FALSE; }

BOOL CKComboCtrl::preTranslateKey(QKeyEvent* e, bool press) {
    KKeyMsg msg;
    msg.shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    WPARAM vk = 0;
    // Qt reports Shift+Tab as a key of its own; it is turned back into Tab with Shift down.
    if (e->key() == Qt::Key_Backtab) {
        vk = VK_TAB_KEY;
        msg.shift = true;
    } else {
        vk = tvui::qtToVirtualKey(Qt::Key(e->key()), e->modifiers());
    }
    // A key without a virtual-key code skips this step, but its character is still offered below.
    if (vk) {
        msg.message = press ? WM_KEYDOWN : WM_KEYUP;
        msg.wParam = vk;
        if (PreTranslateEdit(&msg) || PreTranslateMessage(&msg)) return TRUE;
    }
    // One press can give two messages: Enter comes as WM_KEYDOWN and then as WM_CHAR 13.
    // Swallowing the first suppresses the second, and a release gives no character.
    if (press) {
        if (const char16_t ch = charOfKey(e)) {
            msg.message = WM_CHAR;
            msg.wParam = ch;
            if (PreTranslateEdit(&msg) || PreTranslateMessage(&msg)) return TRUE;
        }
    }
    return FALSE;
}

bool CKComboCtrl::event(QEvent* e) {
    // Caught here and not in keyPressEvent, because QWidget's event() uses Tab to move the focus
    // before keyPressEvent would see it.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        if (preTranslateKey(static_cast<QKeyEvent*>(e), e->type() == QEvent::KeyPress)) {
            e->accept();
            return true;
        }
    }
    return QComboBox::event(e);
}
