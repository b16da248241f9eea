/*
 * Property-bar combos built on the flat CorComboBox, for choosing a colour, font, layer, line
 * style, line type, scale or unit. The rows come either from Initialize, which the base class runs
 * during creation, or from a Set call by the owner, which belongs after creation because it fills
 * the list. A choice arrives as a notification code in OnChildNotify or as typed text in
 * DoEditEnter and updates the combo's own state. The colour and layer combos keep a current value
 * apart from the list selection. Their colour table and layer array are used through the caller's
 * pointer, so both must stay alive while the combo shows them.
 */
#include "ui/kit/or_combo_family.h"

#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/text/font_global.h"
#include "res/zil_res.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/line_sample.h"
#include "ui/kit/or_btn2part.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include <algorithm>

namespace {

QColor familyQc(COLORREF c) { return tvui::toQColor(c); }

// A 1-pixel frame just inside r.
void familyFrameRect(QPainter* dc, const QRect& r, COLORREF c) {
    if (r.isEmpty()) return;
    dc->save();
    dc->setPen(familyQc(c));
    dc->setBrush(Qt::NoBrush);
    // QPainter puts the right and bottom edges of a 1-pixel outline one pixel beyond the given
    // size, so the rectangle is shrunk first: a width of 10 starting at 0 is drawn as 9 and covers
    // pixels 0 to 9.
    dc->drawRect(r.adjusted(0, 0, -1, -1));
    dc->restore();
}

void familyFocusRect(QPainter* dc, const QRect& r) {
    if (r.isEmpty()) return;
    dc->save();
    dc->setPen(QPen(Qt::black, 1, Qt::DotLine));
    dc->setBrush(Qt::NoBrush);
    dc->drawRect(r.adjusted(0, 0, -1, -1));
    dc->restore();
}

// The focus rectangle of a focused item, else a frame in the window colour; then the area
// inside.
QRect frameItem(QPainter* dc, const KComboDrawItem& item) {
    const QRect r = item.rcItem.toQRect();
    if (item.itemState & KComboDrawItem::kHasFocus)
        familyFocusRect(dc, r);
    else
        familyFrameRect(dc, r, GetSysColor(COLOR_WINDOW));
    // The pixel taken off each side keeps the item's own drawing clear of the frame, so a focus
    // change never needs the content to move.
    return r.adjusted(1, 1, -1, -1);
}

int scrollBarWidth(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w); }

QFont parentFont(const QWidget* w) { return w->parentWidget() ? w->parentWidget()->font() : w->font(); }

// Keeps only the low 24 bits of a table entry, matching the masked comparison in SetMColor.
MCOLOR familyDirectColor(COLORREF rgb) {
    MCOLOR c;
    c.setRgb(rgb & 0xFFFFFF, 0, 1);
    return c;
}

constexpr UINT kWarning = MB_ICONEXCLAMATION;

} // namespace

// ---- CorCmbColor ---------------------------------------------------------------------------

CorCmbColor::CorCmbColor(QWidget* parent) : CorComboBox(parent) {}

// The used colours are shared through CkColorComboBox rather than held per combo, so the
// destruction of each colour combo stores the common list.
CorCmbColor::~CorCmbColor() { CkColorComboBox::_SaveUsedColor(); }

BOOL CorCmbColor::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    // Rows carry only a number in their item data, so strings and sorting are switched off;
    // sorting would also break the fixed row order that PrepareList computes with.
    style = (style & ~(CBS_SORT | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS)) | CBS_OWNERDRAWFIXED;
    // Goes past CorComboBox::Create straight to the control class, which is why the edit has to be
    // placed here. The rows come from SetColorInf instead of Initialize.
    if (!CKComboCtrl::Create(style, rect, parent, id)) return FALSE;
    placeEdit();
    return TRUE;
}

// Builds the list as basic colours, then used colours, then the picker row. With set 0 and three
// used colours that is rows 0 to 15, 16 to 18 and 19. Before the window exists only the set number
// is stored and any colour table dropped, so the call must be repeated after creation.
void CorCmbColor::SetColorInf(int colourSet) {
    m_nColorSet = colourSet;
    m_pColorTab = nullptr;
    if (!IsWindow()) return;
    ResetContent();
    m_nColorNum = colourSet ? 8 : 16;
    for (int i = 0; i < m_nColorNum; ++i) AddItemData(quintptr(i));
    for (int j = 0; j < CkColorComboBox::_GetUsedColorNum(); ++j) AddItemData(quintptr(kItemUsed + j));
    AddItemData(quintptr(kItemPicker));
    SetCurSel(0);
}

void CorCmbColor::SetColorInf(int count, const COLORREF* table) {
    // Only the pointer is kept. The table is read again at each lookup and must hold at least
    // count entries; a null table gives no rows.
    m_pColorTab = table;
    m_nColorNum = table ? std::max(count, 0) : 0;
    if (!IsWindow()) return;
    ResetContent();
    for (int i = 0; i < m_nColorNum; ++i) AddItemData(quintptr(i));
    SetCurSel(0);
}

// Turns a row into its colour. A negative row means the current colour and a row past the end the
// undefined one. The picker row has no colour of its own and also answers with the current one.
MCOLOR CorCmbColor::GetMColor(int index) {
    if (index < 0) return m_current;
    if (index >= GetCount()) return CkColorComboBox::UndefColor();
    const int data = int(GetItemData(index));
    if (m_pColorTab) return data < m_nColorNum ? familyDirectColor(m_pColorTab[data]) : CkColorComboBox::UndefColor();
    if (data == kItemPicker) return m_current;
    return CkColorComboBox::_GetColor(data, m_nColorSet, m_current);
}

int CorCmbColor::positionOfData(quintptr data) {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemData(i) == data) return i;
    return CB_ERR;
}

// Keeps at most one extra row for a current colour that is in neither the basic nor the used part.
// The row sits just before the picker and goes away once the colour is found in the list. Table
// combos and the undefined colour have no such row.
void CorCmbColor::PrepareList() {
    if (m_pColorTab || CkColorComboBox::IsUndefColor(m_current)) return;
    const int n = GetCount();
    const int p = CkColorComboBox::_ListPosition(m_current, m_nColorSet, m_nColorNum);
    // The row where the picker stands without the extra row. With 16 basic and 3 used colours it
    // is 19 and the list has 20 rows; inserting the extra row at 19 moves the picker to 20 and
    // makes 21.
    const int at = CkColorComboBox::_GetUsedColorNum() + m_nColorNum;
    if (p < 0) {
        // Inserts only when the extra row is not there yet, so repeated calls do not pile up rows.
        if (n == at + 1) {
            InsertItemData(at, quintptr(kItemCurrent));
            SetCurSel(at);
        }
        return;
    }
    if (n > at + 1) DeleteString(at);
    if (GetCurSel() != p) SetCurSel(p);
}

void CorCmbColor::SetMColor(const MCOLOR& colour) {
    if (!IsWindow()) return;
    // Must be set before PrepareList, which decides from m_current whether the extra row is
    // needed.
    m_current = colour;
    if (CkColorComboBox::IsUndefColor(colour)) {
        SetCurSel(-1);
    } else if (m_pColorTab) {
        int found = -1;
        for (int i = 0; i < m_nColorNum; ++i)
            if ((m_pColorTab[i] & 0xFFFFFF) == colour.Rgb(0)) {
                found = i;
                break;
            }
        SetCurSel(found);
    } else {
        const int p = CkColorComboBox::_ListPosition(colour, m_nColorSet, m_nColorNum);
        PrepareList();
        // A colour outside the list selects the extra row that PrepareList has just made sure of.
        SetCurSel(p >= 0 ? p : CkColorComboBox::_GetUsedColorNum() + m_nColorNum);
    }
    Redraw();
}

BOOL CorCmbColor::OnChildNotify(UINT code) {
    if (code == CBN_DROPDOWN) {
        // The extra row has to be right before the list opens, since the used colours may have
        // changed since the last selection.
        PrepareList();
        return CorComboBox::OnChildNotify(code);
    }
    if (code != CBN_SELCHANGE) return CorComboBox::OnChildNotify(code);
    const int sel = GetCurSel();
    if (sel < 0) return FALSE;
    const int data = int(GetItemData(sel));
    if (m_pColorTab || data != kItemPicker) {
        // The chosen item's colour becomes current (the selection field shows it).
        if (data != kItemCurrent) m_current = GetMColor(sel);
        Redraw();
        return FALSE;
    }
    // Remembered because the picker row is selected at this point, and a cancelled pick has to
    // move the selection back to the former colour.
    const MCOLOR before = m_current;
    const int used = CkColorComboBox::_GetUsedColorNum();
    MCOLOR chosen;
    const int result = CkColorComboBox::_PickColor(this, before, m_nColorSet, chosen);
    // Result 0 leaves without touching any member. Any other result but IDOK restores the former
    // colour and its row. Both return TRUE, unlike a real choice, which returns FALSE.
    if (result == 0) return TRUE;
    if (result != IDOK) {
        SetMColor(before);
        return TRUE;
    }
    // A used colour that made the list longer gets its own item.
    if (CkColorComboBox::_GetUsedColorNum() != used) SetColorInf(m_nColorSet);
    SetMColor(chosen);
    return FALSE;
}

LRESULT CorCmbColor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == KWM_OCTRLMCOLOR)
        return CkColorComboBox::AnswerOctrlMColor(m_current, wParam, lParam, [this](const MCOLOR& c) { SetMColor(c); });
    return CorComboBox::WindowProc(message, wParam, lParam);
}

void CorCmbColor::MeasureItem(KComboMeasureItem& item) {
    item.itemWidth = UINT(std::max(0, width()));
    // GetFixHeight gives 0 when the height cannot be measured; the height already in item then
    // stays.
    if (const int h = GetFixHeight(parentWidget()); h > 0) item.itemHeight = UINT(h);
}

void CorCmbColor::DrawItem(KComboDrawItem& item) {
    QPainter* dc = item.dc;
    if (!dc) return;
    const bool field = (item.itemState & KComboDrawItem::kComboEdit) != 0;
    // The selection field may be drawn without a selected row, as long as the current colour is
    // defined; list rows always need a valid index.
    if (item.itemID < 0 && !(field && !CkColorComboBox::IsUndefColor(m_current))) return;
    dc->save();
    const QRect r = frameItem(dc, item);
    int data = item.itemID >= 0 ? int(item.itemData) : 0;
    // The field shows m_current rather than the selected row's colour, so it stays right when no
    // row or the picker row is selected.
    const MCOLOR colour = field && !CkColorComboBox::IsUndefColor(m_current) ? m_current : GetMColor(item.itemID);
    // In a table combo the data is a table index, not one of the special item numbers, so it is
    // set to 0 to get the plain full-width swatch below.
    if (m_pColorTab) data = 0;
    dc->setPen(Qt::black);
    if (data <= kItemWhite) {
        dc->setBrush(data == kItemWhite ? QColor(Qt::white) : familyQc(colour.Rgb(0)));
        dc->drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        // Used, current and picker rows show a square as wide as the row is high, with the text
        // starting two pixels after it. For a row from x 1 to 100 and 12 high, the square covers 1
        // to 12 and the text 15 to 100.
        const QRect square(r.left(), r.top(), r.height(), r.height());
        dc->setBrush(familyQc(colour.Rgb(0)));
        dc->drawRect(square.adjusted(0, 0, -1, -1));
        QString text;
        if (data == kItemPicker) {
            text = QStringLiteral("色選択...");
        } else {
            const int index = colour.Index(0);
            text = index > 0 ? QString::asprintf("色 % 3d", index) : QStringLiteral("色 ");
        }
        const CqnUiGdiSet* set = _GetUiGdiSet();
        dc->setPen(familyQc(set ? set->m_clrWindowFrame : GetSysColor(COLOR_WINDOWFRAME)));
        dc->setFont(font());
        const QRect area(square.right() + 1 + 2, r.top(), std::max(0, r.right() - square.right() - 2), r.height());
        dc->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    dc->restore();
}

// ---- CorCmbFont ----------------------------------------------------------------------------

const char16_t* const CorCmbFont::sm_szBadName = u"フォント:\nフォント名が正しくありません";
bool CorCmbFont::sm_bSelfSel = false;
bool CorCmbFont::sm_bChecking = false;

CorCmbFont::CorCmbFont(QWidget* parent) : CorComboBox(parent) {}

BOOL CorCmbFont::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    // The sort bit does more than order the names: translates() tests it to decide whether
    // selection numbers are font indexes.
    style = (style & ~(CBS_TYPEMASK | CBS_OWNERDRAWFIXED)) | CBS_DROPDOWN | CBS_SORT;
    return CorComboBox::Create(style, rect, parent, id);
}

void CorCmbFont::Initialize() {
    EnableModifyColor(FALSE);
    // Needed for the Tab key to reach DoEditTab.
    EnableDoTab(TRUE);
    ResetContent();
    const QFontMetrics fm(parentFont(this));
    int widest = 0;
    const int n = kGlobalGetAllFontCn();
    for (int i = 0; i < n; ++i) {
        const QString name = kGlobalGetFontName(i);
        AddString(name);
        widest = std::max(widest, fm.horizontalAdvance(name));
    }
    SetDroppedWidth(widest + scrollBarWidth(this) + 4);
}

// With translation on, CB_GETCURSEL and CB_SETCURSEL speak in global font indexes instead of rows
// of the sorted list. It is off for the combo's own calls, while an inner procedure is busy and
// for an unsorted list.
bool CorCmbFont::translates() const { return !sm_bSelfSel && !IsInnerProcBusy() && (GetStyle() & CBS_SORT); }

// Reads the selection as a list row by switching translation off for the call. The flag is shared
// by all font combos, and the former value is put back so that nested calls keep their state.
int CorCmbFont::ownCurSel() {
    const bool was = sm_bSelfSel;
    sm_bSelfSel = true;
    const int r = GetCurSel();
    sm_bSelfSel = was;
    return r;
}

void CorCmbFont::ownSetCurSel(int index) {
    const bool was = sm_bSelfSel;
    sm_bSelfSel = true;
    SetCurSel(index);
    sm_bSelfSel = was;
}

// Holds the row, not the font index, to which CheckName returns after a bad name and against which
// DoEditEnter detects a change.
void CorCmbFont::remember() { m_nRemembered = ownCurSel(); }

LRESULT CorCmbFont::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CB_GETCURSEL: {
        const int pos = DefGetCurSel();
        if (!translates() || pos < 0) return pos;
        // If font 5 stands in row 2 of the sorted list, the answer is 5; SetCurSel(5) selects row
        // 2 in turn.
        return CkFontComboBox::FontIndexOf(itemText(pos));
    }
    case CB_SETCURSEL: {
        if (!translates()) break;
        const int index = int(wParam);
        // An index outside the font table, or a name not in the list, becomes -1 and clears the
        // selection.
        const int pos = index >= 0 && index < kGlobalGetAllFontCn() ? DefFindString(-1, kGlobalGetFontName(index), false)
                                                                     : -1;
        if (pos != DefGetCurSel()) DefSetCurSel(pos);
        if (!IsOwnerDraw()) Redraw();
        // This path does not reach the base class, so the redraw and the change hook are done
        // here.
        DoSelChanged();
        return pos;
    }
    case KWM_CHECKVAL:
        return CheckName(int(wParam));
    default:
        break;
    }
    return CorComboBox::WindowProc(message, wParam, lParam);
}

BOOL CorCmbFont::OnChildNotify(UINT code) {
    if (code == CBN_EDITCHANGE && GetUndef()) SetUndef(FALSE);
    if (code == CBN_DROPDOWN) {
        // Remembers the row before the list can change it; OnDropdown then closes the list again
        // if the combo is locked or read-only.
        remember();
        OnDropdown();
    }
    return CorComboBox::OnChildNotify(code);
}

void CorCmbFont::focusInEvent(QFocusEvent* e) {
    CorComboBox::focusInEvent(e);
    // Focus coming back from a popup is not a new entry, so the row remembered at its start is
    // kept.
    if (e->reason() != Qt::PopupFocusReason) remember();
}

void CorCmbFont::focusOutEvent(QFocusEvent* e) {
    // The base handler may run code that destroys the combo, so the pointer is checked before any
    // member is used.
    QPointer<CorCmbFont> self(this);
    CorComboBox::focusOutEvent(e);
    // A combo without an edit part has the focus itself: its focus loss enters the font.
    if (self && !GetEdit() && e->reason() != Qt::PopupFocusReason) DoEditEnter();
}

void CorCmbFont::DoSetFocus() { remember(); }

void CorCmbFont::DoKillFocus() { CheckName(1); }

void CorCmbFont::DoEditEnter() {
    if (QLineEdit* edit = lineEdit()) {
        // Enter ends text input, so the input method is switched off for the edit; a focused edit
        // has to tell the platform about it.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        if (edit->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
    // Without a match the remembered row stands, no change is posted, and CheckName below deals
    // with the text.
    int pos = m_nRemembered;
    const QString text = lineEdit() ? lineEdit()->text() : QString();
    if (!text.isEmpty()) {
        const int found = DefFindString(-1, text, false);
        if (found >= 0) pos = found;
    }
    if (pos != m_nRemembered) {
        // The row is selected before the command is posted, so the receiver already finds the new
        // font.
        ownSetCurSel(pos);
        orPostCommand(this, ORN_CHANGED);
    }
    CheckName(1);
}

void CorCmbFont::DoEditTab(KKeyMsg* msg) {
    if (!(GetStyle() & WS_TABSTOP) || msg->message != WM_KEYDOWN) return;
    // For WM_NEXTDLGCTL a zero lParam makes wParam a direction: 0 goes to the next control, 1 to
    // the previous one, as Shift+Tab expects.
    tvui::PostMessage(GetNotifyParent(), WM_NEXTDLGCTL, msg->shift ? 1 : 0, 0);
}

// Returns 0 when a row is selected or the text is exactly a listed name, which is then selected.
// Otherwise it returns 1 and goes back to the remembered row, with a message only when show is
// set.
int CorCmbFont::CheckName(int show) {
    if (sm_bChecking || DefGetCurSel() >= 0) return 0;
    const QString text = lineEdit() ? lineEdit()->text() : QString();
    if (!text.isEmpty()) {
        const int found = DefFindString(-1, text, false);
        // The search may return a row whose text differs from what was typed, so only an identical
        // name is accepted.
        if (found >= 0 && itemText(found) == text) {
            ownSetCurSel(found);
            return 0;
        }
    }
    // The message box takes the focus away, which can call this again through DoKillFocus; the
    // flag makes that inner call return 0 instead of opening a second box.
    sm_bChecking = true;
    QPointer<CorCmbFont> self(this);
    if (show) {
        QPointer<QWidget> focus = QApplication::focusWidget();
        ZilMessageBoxC(QString::fromUtf16(sm_szBadName), this, kWarning);
        if (focus && QApplication::focusWidget() != focus) focus->setFocus();
    }
    // The combo may be gone once the box closes. Row 0 is the fallback when no selection was ever
    // remembered.
    if (self) ownSetCurSel(m_nRemembered >= 0 ? m_nRemembered : 0);
    sm_bChecking = false;
    return 1;
}

// ---- CorCmbLayerList -----------------------------------------------------------------------

CorCmbLayerList::CorCmbLayerList(CorCmbLayer* combo, QWidget* listWindow)
    : QObject(combo), m_pCombo(combo), m_pList(listWindow) {
    listWindow->installEventFilter(this);
}

bool CorCmbLayerList::eventFilter(QObject* watched, QEvent* e) {
    // Works on the release in the list's viewport. Returning true swallows it, so the list neither
    // closes nor changes its selection; that is how icon clicks keep it open.
    if (watched != m_pList || e->type() != QEvent::MouseButtonRelease) return false;
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() != Qt::LeftButton) return false;
    return m_pCombo->OnListClick(m->position().toPoint()) != FALSE;
}

// ---- CorCmbLayer ---------------------------------------------------------------------------

namespace {

constexpr COLORREF kCurrentLayerText = RGB(255, 0, 0);
constexpr COLORREF kEmptyMarker = RGB(0, 0, 250);
constexpr UINT kLayerLockedMessage = 3141;
constexpr UINT kBmpVisible = 26157, kBmpHidden = 26158, kBmpShown = 26159;

bool layerHidden(const CZlLayer& l) { return (l.m_byStatus & CZlLayer::ST_HIDDEN) != 0; }
bool layerBack(const CZlLayer& l) { return (l.m_byStatus & CZlLayer::ST_BACK) != 0; }
bool layerOnly(const CZlLayer& l) { return (l.m_byStatus & CZlLayer::ST_ONLY) != 0; }

// Cutting to five characters pads the numbers so that names line up better: row 0 gives "L1:" and
// two blanks, row 11 gives "L12:" and one.
QString listLabel(int row, const CZlLayer* layer) {
    QString label = QStringLiteral("L%1:     ").arg(row + 1).left(5);
    if (layer) label += QString::fromUtf16(layer->m_szName);
    return label;
}

void drawIcon(QPainter* dc, int left, const QRect& row, UINT id) {
    const QImage img = tvui::LoadResBitmap(id);
    if (img.isNull()) return;
    const CRect at(left, row.top() + (row.height() - img.height()) / 2, left + img.width(),
                   row.top() + (row.height() - img.height()) / 2 + img.height());
    CorBtn2Part::_DrawImage(dc, at, img, 0, 0, img.width(), img.height(), FALSE);
}

} // namespace

CorCmbLayer::CorCmbLayer(QWidget* parent) : CorComboBox(parent) {}

// The filter is a child object of the combo and would be deleted later by QObject; deleting it
// here removes it while the layer part it calls back into still exists.
CorCmbLayer::~CorCmbLayer() { delete m_pList; }

BOOL CorCmbLayer::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    style = (style & ~(CBS_SORT | CBS_OWNERDRAWFIXED)) | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
    return CorComboBox::Create(style, rect, parent, id);
}

// Takes the layer array by pointer, and clicks in the list write into it. Without a window or an
// array only the current layer and the fixed flag are stored.
void CorCmbLayer::SetLayerInf(int count, CZlLayer* layers, int current, int fixedCurrent) {
    m_nCurLayer = current;
    m_bFixedCurrent = fixedCurrent;
    if (!IsWindow() || !layers) return;
    m_pLayers = layers;
    m_nLayers = std::max(count, 0);
    m_bListChanged = 0;
    ResetContent();
    for (int i = 0; i < m_nLayers; ++i) AddString(QStringLiteral("L%1").arg(i + 1));
    m_bDropWidthDirty = true;
    // The selection of item 0 must not move the current layer.
    const int current0 = m_nCurLayer;
    SetCurSel(0);
    m_nCurLayer = current0;
    m_nSelIndex = 0;
}

// With a fixed current layer the selection moves alone; otherwise the selected row also becomes
// the current layer. A new selection also cancels the pending report of icon changes.
void CorCmbLayer::DoSelChanged() {
    m_bListChanged = 0;
    m_nSelIndex = DefGetCurSel();
    if (!m_bFixedCurrent) m_nCurLayer = m_nSelIndex;
}

LRESULT CorCmbLayer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CB_GETDROPPEDWIDTH) updateDroppedWidth();
    // Lets the owner move the current layer by message, without touching the selection.
    if (message == BM_SETCHECK && wParam < 255) {
        m_nCurLayer = int(wParam);
        Redraw();
        return 0;
    }
    return CorComboBox::WindowProc(message, wParam, lParam);
}

void CorCmbLayer::updateDroppedWidth() {
    // Measuring all the names waits until the width is asked for or the list opens, and runs once
    // per SetLayerInf.
    if (!m_bDropWidthDirty) return;
    m_bDropWidthDirty = false;
    const QFontMetrics fm(parentFont(this));
    int widest = 0;
    for (int i = 0; i < m_nLayers && m_pLayers; ++i)
        widest = std::max(widest, fm.horizontalAdvance(QStringLiteral("空 ") + listLabel(i, &m_pLayers[i]) +
                                                       QStringLiteral("XXXX")));
    SetDroppedWidth(widest + scrollBarWidth(this) + 63);
}

BOOL CorCmbLayer::OnChildNotify(UINT code) {
    if (code == CBN_DROPDOWN) updateDroppedWidth();
    if (code == CBN_SELCHANGE && DefGetCurSel() != m_nSelIndex) DoSelChanged();
    // Icon clicks change layers without a new selection, so their change is reported once here,
    // when the list closes, after the selected row has been put back.
    if (code == CBN_CLOSEUP && m_bListChanged) {
        SetCurSel(m_nSelIndex);
        orPostCommand(this, ORN_CHANGED);
        m_bListChanged = 0;
    }
    return CorComboBox::OnChildNotify(code);
}

void CorCmbLayer::MeasureItem(KComboMeasureItem& item) {
    item.itemWidth = UINT(std::max(0, width()));
    // An unmeasurable height of 0 ends up as 14, so rows never collapse.
    item.itemHeight = UINT(std::max(14, GetFixHeight(parentWidget())));
}

void CorCmbLayer::attachList() {
    if (m_pList || !view()) return;
    m_pList = new CorCmbLayerList(this, view()->viewport());
}

// Handles a click by column and returns TRUE when the list must not act on it. Left of kTextLeft
// the icons switch layer states; the text part chooses the layer.
BOOL CorCmbLayer::OnListClick(const QPoint& pos) {
    QAbstractItemView* list = view();
    if (!list || !m_pLayers) return FALSE;
    const int row = list->indexAt(pos).row();
    if (row < 0 || row >= m_nLayers || row >= GetCount()) return FALSE;
    CZlLayer& layer = m_pLayers[row];
    const bool current = row == m_nCurLayer;
    if (pos.x() < kTextLeft) {
        // The current layer's icons are inert, so it cannot be hidden from here.
        if (current) return TRUE;
        if (pos.x() <= kIconColumn - 1) {
            layer.m_byStatus ^= CZlLayer::ST_HIDDEN;
        } else if (layerOnly(layer)) {
            layer.setOnlyShow(0);
        } else if (layerBack(layer)) {
            layer.setOnlyShow(1);
        } else {
            layer.setBackShow(1);
        }
        list->viewport()->repaint();
        m_bListChanged = 1;
        return TRUE;
    }
    if (layer.isLocked()) {
        ZilMessageBoxC(_ZilGetMessage(kLayerLockedMessage), this, kWarning);
        // Makes the close handler select m_nSelIndex again, so a locked layer does not stay
        // chosen.
        m_bListChanged = 1;
        list->setCurrentIndex(list->model()->index(m_nSelIndex, 0));
        return TRUE;
    }
    if (current && !m_bFixedCurrent) return TRUE;
    // The row is chosen; the list's own handling then closes it and reports the choice.
    if (m_bListChanged) SetCurSel(row);
    return FALSE;
}

void CorCmbLayer::DrawItem(KComboDrawItem& item) {
    QPainter* dc = item.dc;
    if (!dc || item.itemID < 0) return;
    const bool field = (item.itemState & KComboDrawItem::kComboEdit) != 0;
    // A list row being drawn means the view exists, so the click filter is installed here, once.
    if (!field) attachList();
    const bool selected = (item.itemState & KComboDrawItem::kSelected) != 0;
    const bool undefLook = field && GetUndef();
    const QRect r = item.rcItem.toQRect();
    dc->save();
    QRect text = r;
    if (!field) text.setLeft(r.left() + kTextLeft);
    if (undefLook) {
        dc->fillRect(r, familyQc(orUndefColor()));
    } else {
        dc->fillRect(r, familyQc(GetSysColor(COLOR_MENU)));
        if (selected) dc->fillRect(text, familyQc(GetSysColor(COLOR_HIGHLIGHT)));
    }
    if (item.itemState & KComboDrawItem::kHasFocus) familyFocusRect(dc, text);
    dc->setFont(font());
    const QColor normalText = familyQc(GetSysColor(selected || undefLook ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    const int row = item.itemID;
    // The selection field shows only the short number, as does a row without layer data behind it.
    if (field || !m_pLayers || row >= m_nLayers) {
        dc->setPen(normalText);
        dc->drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QStringLiteral("L%1").arg(row + 1));
        dc->restore();
        return;
    }
    const CZlLayer& layer = m_pLayers[row];
    QColor labelColor = normalText;
    // The current layer's colour goes before the hidden one's, so a hidden current layer still
    // stands out.
    if (row == m_nCurLayer)
        labelColor = familyQc(kCurrentLayerText);
    else if (layerHidden(layer))
        labelColor = familyQc(orUndefColor());
    drawIcon(dc, r.left(), r, layerHidden(layer) ? kBmpHidden : kBmpVisible);
    // Back show is marked by one icon, only-show by the same icon in both columns.
    if (layerBack(layer) || layerOnly(layer)) drawIcon(dc, r.left() + kIconColumn, r, kBmpShown);
    if (layerOnly(layer)) drawIcon(dc, r.left() + 2 * kIconColumn, r, kBmpShown);
    const QFontMetrics fm(font());
    const QString marker = QStringLiteral("空 ");
    QRect area = text.adjusted(2, 0, 0, 0);
    if (layer.m_byUsed == 0) {
        dc->setPen(selected ? normalText : familyQc(kEmptyMarker));
        dc->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, marker);
    }
    // The marker's width is skipped even when it is not drawn, so the colour boxes of used and
    // empty layers line up.
    area.setLeft(area.left() + fm.horizontalAdvance(marker));
    const QRect box(area.left(), area.top() + 2, fm.horizontalAdvance(QStringLiteral("XXX")), std::max(0, area.height() - 4));
    dc->setPen(Qt::black);
    dc->setBrush(familyQc(MCOLOR(int(layer.m_dwColor)).Rgb(0)));
    dc->drawRect(box.adjusted(0, 0, -1, -1));
    area.setLeft(area.left() + fm.horizontalAdvance(QStringLiteral("XXXX")));
    dc->setPen(labelColor);
    dc->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, listLabel(row, &layer));
    dc->restore();
}

// ---- CorCmbLinSty --------------------------------------------------------------------------

CorCmbLinSty::CorCmbLinSty(QWidget* parent) : CorComboBox(parent) {}

BOOL CorCmbLinSty::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    // Without sorting, a row number equals the style's index in the environment's array.
    return CorComboBox::Create(style & ~CBS_SORT, rect, parent, id);
}

void CorCmbLinSty::SetLStyleInfo(CZlEnv* env) {
    // The old names go even when env is null, leaving an empty list.
    ResetContent();
    if (!env) return;
    for (const CZlEnvLStyle& s : env->kGetLStyleArray()) AddString(s.m_strName);
}

// ---- CorCmbLinType -------------------------------------------------------------------------

CorCmbLinType::CorCmbLinType(QWidget* parent) : CorComboBox(parent) {}

BOOL CorCmbLinType::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    style = (style & ~(CBS_SORT | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS)) | CBS_OWNERDRAWFIXED;
    return CorComboBox::Create(style, rect, parent, id);
}

int CorCmbLinType::nameWidth() {
    // Zero means not measured yet; the widest of the 16 type names plus 4 pixels is then kept for
    // good.
    if (m_nNameWidth == 0) {
        const QFontMetrics fm(parentFont(this));
        int widest = 0;
        for (int i = 0; i < 16; ++i) widest = std::max(widest, fm.horizontalAdvance(tvui::LineTypeName(i)));
        m_nNameWidth = widest + 4;
    }
    return m_nNameWidth;
}

void CorCmbLinType::SetLineTypeTab(int count, const int* table) {
    // A second call replaces the list.
    ResetContent();
    // Without a table the row number itself is the line type; a negative count gives an empty
    // list.
    for (int i = 0; i < std::max(count, 0); ++i) AddItemData(quintptr(table ? table[i] : i));
    SetDroppedWidth(nameWidth() - 4 + 106 + scrollBarWidth(this));
    SetCurSel(0);
}

void CorCmbLinType::MeasureItem(KComboMeasureItem& item) {
    item.itemWidth = UINT(nameWidth() + kSampleWidth);
    if (const int h = GetFixHeight(parentWidget()); h > 0) item.itemHeight = UINT(h);
}

void CorCmbLinType::DrawItem(KComboDrawItem& item) {
    QPainter* dc = item.dc;
    if (!dc || item.itemID < 0) return;
    const bool field = (item.itemState & KComboDrawItem::kComboEdit) != 0;
    dc->save();
    const QRect r = frameItem(dc, item);
    // The number was widened to a pointer-sized value when stored; narrowing it back through a
    // signed type keeps negative ones, so -1 returns as -1.
    const int number = int(qint64(item.itemData));
    QRect name = r;
    // The sample gets kSampleWidth pixels at the right; an item too narrow for that is split in
    // half.
    name.setWidth(r.width() <= kSampleWidth - 1 ? r.width() / 2 : r.width() - kSampleWidth);
    if (!field) {
        dc->setFont(font());
        dc->setPen(familyQc(GetSysColor(COLOR_BTNTEXT)));
        dc->drawText(name, Qt::AlignCenter | Qt::TextSingleLine, tvui::LineTypeName(number));
    }
    tvui::DrawLineStyleSample(dc, r, name.right() + 1 + 4, r.right() + 1 - 4, number, GetSysColor(COLOR_WINDOWTEXT), this);
    dc->restore();
}

// ---- CorCmbScale ---------------------------------------------------------------------------

CorCmbScale::CorCmbScale(QWidget* parent) : CorComboBox(parent) {}

void CorCmbScale::Initialize() {
    // The second "1/1" is a slot at the end: SelectString replaces the last row with a typed
    // scale, so the preset rows stay. This relies on an unsorted list.
    for (const char* s : {"1/1", "1/2", "1/5", "1/10", "1/50", "1/100", "1/1"}) AddString(QString::fromLatin1(s));
    SelectString(QStringLiteral("1/1"));
}

// Takes a listed or typed scale and returns its row, or CB_ERR after a message. Typing "1/20"
// matches no preset, evaluates to 0.05, replaces the last row and is selected; typing "2" becomes
// "2/1" first.
int CorCmbScale::SelectString(const QString& typed) {
    QString text = typed;
    int pos = FindString(-1, text);
    if (text.isEmpty() || pos < 0) {
        double value = 0;
        // A leading S is left out of the calculation only; the row text keeps it.
        const QString expression = text.startsWith(u'S') ? text.mid(1) : text;
        if (!expression.isEmpty() && !strtoans(reinterpret_cast<const char16_t*>(expression.utf16()), &value))
            value = 0;
        // Empty or unreadable text counts as 0 and fails here too. The negated form also refuses a
        // value that is not a number.
        if (!(value > 0.00001 && value < 100000)) {
            QPointer<CorCmbScale> self(this);
            _ZilMessageBox(kRangeMessage, MB_OK | kWarning);
            if (!self) return CB_ERR;
            // Goes back to the last accepted scale, in the list and in the edit; with none
            // accepted yet the edit is emptied.
            const int back = m_strAccepted.isEmpty() ? -1 : FindString(-1, m_strAccepted);
            if (back >= 0) SetCurSel(back);
            if (lineEdit()) {
                lineEdit()->setText(m_strAccepted);
                lineEdit()->setModified(false);
            }
            return CB_ERR;
        }
        if (!text.contains(u'/')) text += QStringLiteral("/1");
        pos = FindString(-1, text);
        if (pos < 0) {
            if (GetCount() > 0) DeleteString(GetCount() - 1);
            pos = AddString(text);
        }
    }
    SetCurSel(pos);
    m_strAccepted = lineEdit() ? lineEdit()->text() : GetLBText(pos);
    // The text is taken: it no longer counts as typed.
    if (lineEdit()) lineEdit()->setModified(false);
    return pos;
}

void CorCmbScale::DoEditEnter() {
    // The text is settled before the base class handles Enter, so a receiver reads the accepted
    // scale and not the raw input.
    SelectString(lineEdit() ? lineEdit()->text() : QString());
    CorComboBox::DoEditEnter();
}

// ---- CorCmbUnitA, CorCmbUnitL --------------------------------------------------------------

CorCmbUnitA::CorCmbUnitA(QWidget* parent) : CorComboBox(parent) {}

void CorCmbUnitA::Initialize() {
    // DEG is row 0 and DMS row 1 only while the list is unsorted, so CBS_SORT must not be passed
    // at creation.
    for (const char* s : {"DEG", "DMS"}) AddString(QString::fromLatin1(s));
    SetCurSel(0);
}

CorCmbUnitL::CorCmbUnitL(QWidget* parent) : CorComboBox(parent) {}

void CorCmbUnitL::Initialize() {
    // The same holds here: mm is row 0 and mile row 7 in an unsorted list, and mm is preselected.
    for (const char* s : {"mm", "cm", "m", "km", "inch", "feet", "yard", "mile"}) AddString(QString::fromLatin1(s));
    SetCurSel(0);
}
