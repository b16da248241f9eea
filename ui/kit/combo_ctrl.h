#pragma once
// CKComboCtrl: the framework's combo box on a QComboBox. It keeps the Windows combo styles
// (simple, drop-down, drop-down list, owner-drawn fixed or variable, sorted, with strings),
// answers the CB_ messages of win_msg.h, draws owner-drawn entries and the selection field
// through DrawItem and MeasureItem, drops the list selection when the user types into the edit
// (as a Windows combo does while its list is closed), reports CBN_DROPDOWN and CBN_CLOSEUP
// itself, and offers every key to PreTranslateMessage before the standard handling.
//
// The operations that Windows performs by sending a message to the combo (GetCurSel, SetCurSel,
// AddString, FindString, …) go through WindowProc, so that a derived class that answers a CB_
// message differently (the font combo speaks font-table indexes) changes them too. The Def…
// operations are the standard answers.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"

#include <QComboBox>
#include <QPointer>
#include <QString>

class QAbstractItemDelegate;
class QKeyEvent;
class QLineEdit;
class QPainter;

// One owner-drawn entry to draw: an entry of the list, or the selection field of a drop-down
// list (kComboEdit). The painter is the device context.
struct KComboDrawItem {
    // itemAction
    static constexpr UINT kDrawEntire = 0x1, kSelect = 0x2, kFocus = 0x4;
    // itemState
    static constexpr UINT kSelected = 0x0001, kDisabled = 0x0004, kHasFocus = 0x0010, kComboEdit = 0x1000;

    int itemID = -1; // the entry's position, -1 for none
    UINT itemAction = kDrawEntire;
    UINT itemState = 0;
    QPainter* dc = nullptr;
    CRect rcItem;
    quintptr itemData = 0;
};

// The size of one owner-drawn entry (itemID -1: the selection field).
struct KComboMeasureItem {
    int itemID = -1;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    quintptr itemData = 0;
};

// A key message before its standard handling: WM_KEYDOWN / WM_KEYUP with the virtual-key code
// in wParam, or WM_CHAR with the character.
struct KKeyMsg {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool shift = false; // Shift was down
};

// The selection of an edit as EM_GETSEL gives it: start and end, both the caret without a
// selection.
void kGetEditSel(const QLineEdit* edit, int& start, int& end);

class CKComboCtrl : public QComboBox, public CKWnd {
    Q_OBJECT
public:
    // A drop-down list (CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL).
    explicit CKComboCtrl(QWidget* parent = nullptr);
    ~CKComboCtrl() override;

    // ---- Creation
    // Takes the style, becomes a child of parent with the rectangle and the id, then
    // PreSubclassWindow. FALSE without a parent.
    virtual BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id);
    // Takes the place of the dialog's combo box with the id (a placeholder made by the
    // template): its place, id, entries and their data, selection, edit text, enabled and
    // visible state, and its type (an editable placeholder gives CBS_DROPDOWN, else
    // CBS_DROPDOWNLIST); then PreSubclassWindow. When the control with the id is this combo, only
    // PreSubclassWindow runs. FALSE when the dialog has no other combo box with the id.
    BOOL SubclassDlgItem(UINT id, QWidget* dialog);
    // Runs when the combo is created or takes a placeholder's place (nothing here).
    virtual void PreSubclassWindow();
    // Whether the combo stands in a window (it has a parent): the operations that need the
    // Windows control do nothing before.
    BOOL IsWindow() const { return parentWidget() != nullptr ? TRUE : FALSE; }

    // The style word: the CBS_ bits and WS_TABSTOP (the tab-stop focus policy).
    DWORD GetStyle() const;
    // Removes and adds style bits: the type makes the combo editable or not, the owner-draw
    // bits switch DrawItem on or off, CBS_SORT sorts the strings added from then on.
    void ModifyStyle(DWORD remove, DWORD add);
    BOOL IsOwnerDraw() const;

    // ---- The standard operations (through the message map)
    int GetCount();
    int GetCurSel();
    int SetCurSel(int index);
    int AddString(const QString& text);
    int InsertString(int index, const QString& text);
    int DeleteString(int index);
    void ResetContent();
    // The first entry after start (-1: from the top), wrapping round to start, that begins with
    // text / equals text, ignoring case; CB_ERR for none. An empty text begins every entry.
    int FindString(int start, const QString& text);
    int FindStringExact(int start, const QString& text);
    // Selects FindString's entry; its position, or CB_ERR with the selection unchanged.
    int SelectString(int start, const QString& text);
    QString GetLBText(int index);
    quintptr GetItemData(int index);
    int SetItemData(int index, quintptr data);
    // index -1: the selection field's height; else the height of the list entries.
    int GetItemHeight(int index);
    int SetItemHeight(int index, int height);
    BOOL GetDroppedState() const;
    // Whether the drop list exists: it is made when first needed (shown, or a size asked after
    // a font or style change), not with the combo.
    bool HasListView() const;
    void ShowDropDown(BOOL show = TRUE);
    int GetDroppedWidth();
    int SetDroppedWidth(int width);

    // Adds an entry with data and no text (owner-drawn lists without strings); its position.
    int AddItemData(quintptr data);
    int InsertItemData(int index, quintptr data);

    // CB_ messages (strings are const char16_t* in lParam, CB_GETLBTEXT fills a char16_t
    // buffer; owner-drawn lists without CBS_HASSTRINGS take item data in lParam instead),
    // EM_GETSEL / CB_GETEDITSEL (start in the low word, end in the high word), EM_SETREADONLY.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- Owner drawing
    // Draws one entry or the selection field (nothing here).
    virtual void DrawItem(KComboDrawItem& item);
    // The width of the combo and the entries' height (GetItemHeight(0)).
    virtual void MeasureItem(KComboMeasureItem& item);

    // ---- Keys
    // Offered every key before its standard handling; TRUE swallows it.
    virtual BOOL PreTranslateMessage(KKeyMsg* msg);

    // The window the combo reports to: its owner (nearest window of ours), else its parent.
    QWidget* GetNotifyParent() const;

    // The edit of a drop-down combo, or null.
    QLineEdit* GetEditCtrl() const { return lineEdit(); }

    // The rectangle of the selection field (the edit of a drop-down combo).
    QRect SelectionFieldRect() const;

    void showPopup() override;
    void hidePopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The edit a drop-down combo gets when it becomes editable (a plain line edit here).
    virtual QLineEdit* CreateEdit();
    // Gives the combo a new edit made by CreateEdit (an editable combo only), keeping its text.
    void RenewEdit();
    // Offered the key before PreTranslateMessage, as the edit's own pre-translation is in
    // Windows; TRUE swallows it.
    virtual BOOL PreTranslateEdit(KKeyMsg* msg);

    // The standard answers.
    int DefGetCurSel() const;
    int DefSetCurSel(int index);
    int DefAddString(const QString& text, quintptr data);
    int DefInsertString(int index, const QString& text, quintptr data);
    int DefFindString(int start, const QString& text, bool exact) const;

    // The typing of the user in the edit: the list selection goes (to the entry that begins
    // with the text while the list is open, else to none) and the edit keeps its text.
    virtual void OnEditTyped();
    // Selects the entry without changing the edit's text, caret, selection or modify flag.
    void SetListSelKeepText(int index);

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // Font and style changes before the drop list exists are kept back (Qt would make the list
    // to pass them on) and handed on when it is made.
    void changeEvent(QEvent* e) override;

private:
    class Delegate;
    // Makes the drop list, hands on the changes kept back and gives it the owner-drawn
    // delegate and the dropped width.
    void makeListView() const;
    void applyStyle(DWORD oldStyle);
    void setupEdit(QLineEdit* edit);
    int defaultFieldHeight() const;
    BOOL preTranslateKey(QKeyEvent* e, bool press);

    DWORD m_dwStyle;
    int m_nFieldHeight = -1;   // selection field height set by CB_SETITEMHEIGHT(-1)
    int m_nItemHeight = -1;    // entry height set by CB_SETITEMHEIGHT
    int m_nDroppedWidth = 0;   // minimum width of the open list
    Delegate* m_pDelegate = nullptr;
    QPointer<QAbstractItemDelegate> m_pPlainDelegate; // the view's own delegate
    mutable bool m_bFontKept = false, m_bStyleKept = false; // changes not handed on to Qt yet
};
