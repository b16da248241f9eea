/*
 * Runs a drop-down of colour swatches in which the item data, not a text, tells what an entry
 * stands for. m_current holds the value; fill builds the entries, SetMColor and PrepareList keep
 * the selection in step with the value, and DrawItem looks the colours up again when it paints.
 * Choosing the picker entry runs a modal dialog, records the result among the used colours, sets
 * it and posts a selection change to the parent. The used colours are static data shared by the
 * combos, loaded on first need and written back when a combo is destroyed. Positions are worked
 * out from entry counts, so the fill order matters and the list must stay unsorted.
 */
#include "ui/kit/color_combo.h"

#include "db/draw/kui.h"
#include "ui/dialogs/sel_color_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_color.h"
#include "ui/settings/ui_gdi_set.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

constexpr COLORREF kPickerColor = RGB(128, 255, 255);
// Numbers of fixed entries in front of the used colours. In mode 0 they turn a used-colour slot
// into a list position: slot 2 is at 16 + 2 = 18.
constexpr int kPaletteEntries = 16, kLineEntries = 8;

// A direct colour (its nearest palette index kept beside it).
MCOLOR directColor(COLORREF rgb) {
    MCOLOR c;
    c.setRgb(rgb & 0xFFFFFF, 0, 1);
    return c;
}

void ensureLoaded() {
    // A count of 0 means not loaded. _InitUsedColor sets the count to 8 even when the profile
    // gives nothing, so the profile is not read again on each call.
    if (CkColorComboBox::sm_nUsedColor == 0) CkColorComboBox::_InitUsedColor();
}

} // namespace

MCOLOR CkColorComboBox::sm_dwUsedColor[CkColorComboBox::kMaxUsed];
int CkColorComboBox::sm_nUsedColor = 0;

// ---- The used-colour list

void CkColorComboBox::_InitUsedColor() {
    static constexpr int kDefaults[kMaxUsed] = {9, 249, 250, 251, 252, 253, 254, 255};
    for (int i = 0; i < kMaxUsed; ++i)
        sm_dwUsedColor[i].setIndex(kDefaults[i]);
    sm_nUsedColor = kMaxUsed;
    COLORREF stored[kMaxUsed] = {};
    CkProfileColor profile;
    // The clamp guards both array bounds and a negative result. If 3 colours are read, slots 0-2
    // come from the profile and slots 3-7 keep the defaults 251-255.
    const int n = std::clamp(profile.ReadExtColor(stored, kMaxUsed), 0, int(kMaxUsed));
    for (int i = 0; i < n; ++i)
        sm_dwUsedColor[i].iniIn(stored[i]);
}

void CkColorComboBox::_SaveUsedColor() {
    // Loading first matters: a save before any use would otherwise overwrite the profile with
    // colours that were never filled in.
    ensureLoaded();
    COLORREF packed[kMaxUsed] = {};
    for (int i = 0; i < kMaxUsed; ++i)
        packed[i] = sm_dwUsedColor[i].iniOut();
    CkProfileColor profile;
    profile.WriteExtColor(packed, kMaxUsed);
}

int CkColorComboBox::_GetUsedColorNum() {
    ensureLoaded();
    return sm_nUsedColor;
}

MCOLOR CkColorComboBox::_GetUsedColor(int j) {
    ensureLoaded();
    return (j >= 0 && j < sm_nUsedColor) ? sm_dwUsedColor[j] : UndefColor();
}

int CkColorComboBox::_FindUsedColor(const MCOLOR& colour, int mode) {
    ensureLoaded();
    // Mode 1 compares with the construction-line colours; mode 0 uses one of two palettes, chosen
    // by sm_rgbFrg.
    const COLORREF* table = mode ? CKUi::sm_rgbCxs.data()
                                 : (CKUi::sm_rgbFrg != 0 ? CKUi::sm_rgbRs.data() : CKUi::sm_rgbs.data());
    const int index = colour.Index(0);
    // An index colour from 1 to 262 is placed by its number; anything else is compared by RGB
    // value with the table first.
    const bool searchTables = !(colour.isIndexColor() && index >= 1 && index <= 262);
    if (!searchTables) {
        if (index <= 8) return index - 1;
        // Extended colours follow the eight pens: 256 gives position 8 and 262 gives 14.
        if (index >= 256) return index - 248;
        // 9-255: among the used colours only.
    } else {
        const COLORREF rgb = colour.Rgb(0);
        for (int k = 0; k < 8; ++k)
            if (table[k] == rgb) return k;
        if (mode == 0)
            for (int k = 0; k < 8; ++k)
                if (table[255 + k] == rgb) return 8 + k;
    }
    // Slots are compared as whole colours, and the first match wins.
    for (int j = 0; j < sm_nUsedColor; ++j)
        if (sm_dwUsedColor[j] == colour) return kPaletteEntries + j;
    return -1;
}

int CkColorComboBox::_ListPosition(const MCOLOR& colour, int mode, int listed) {
    const int p = _FindUsedColor(colour, mode);
    // Only used colours are moved; fixed positions and -1 pass through. With 8 listed colours,
    // position 18 (slot 2) becomes 8 + 2 = 10.
    return p >= kPaletteEntries ? listed + (p - kPaletteEntries) : p;
}

int CkColorComboBox::_AddUsedColor(const MCOLOR& colour, int mode) {
    const int found = _FindUsedColor(colour, mode);
    // A colour already present keeps its place; it is neither duplicated nor moved to the end. The
    // search has also loaded the list, so the count below is valid.
    if (found >= 0) return found;
    if (sm_nUsedColor < kMaxUsed) {
        sm_dwUsedColor[sm_nUsedColor++] = colour;
    } else {
        // Slot 0 is dropped and the rest move down one. Entries store slot numbers, not colours,
        // so rows in combos already filled show the shifted colours when next drawn.
        std::copy(sm_dwUsedColor + 1, sm_dwUsedColor + kMaxUsed, sm_dwUsedColor);
        sm_dwUsedColor[kMaxUsed - 1] = colour;
    }
    return (sm_nUsedColor - 1) + (mode ? kLineEntries : kPaletteEntries);
}

MCOLOR CkColorComboBox::_GetColor(int itemData, int mode, const MCOLOR& current) {
    if (itemData >= 0 && itemData < 8)
        return mode ? directColor(CKUi::sm_rgbCxs[size_t(itemData)]) : MCOLOR(itemData + 1);
    // The inverse of the mapping in _FindUsedColor: item 8 gives 256 and item 15 gives 263.
    if (itemData >= 8 && itemData < 16 && mode == 0) return MCOLOR(itemData + 248);
    if (itemData == kItemPicker) return directColor(kPickerColor);
    if (itemData >= kItemUsed) {
        ensureLoaded();
        const int j = itemData - kItemUsed;
        if (j < sm_nUsedColor) return sm_dwUsedColor[j];
    }
    return current;
}

int CkColorComboBox::_PickColor(const QWidget* control, const MCOLOR& start, int mode, MCOLOR& chosen) {
    // DoModal processes events, so the control may be destroyed while the dialog is open. The
    // guarded pointer then turns null, and the caller is told with 0 to leave its object alone.
    QPointer<const QWidget> alive(control);
    CDlgSelColor picker(nullptr);
    picker.SetMColor(start);
    const int result = picker.DoModal();
    if (!alive) return 0;
    // On any answer other than IDOK, chosen is left as the caller passed it.
    if (result != IDOK) return result;
    chosen = picker.GetMColor();
    if (_FindUsedColor(chosen, mode) < 0) _AddUsedColor(chosen, mode);
    return IDOK;
}

LRESULT CkColorComboBox::AnswerOctrlMColor(const MCOLOR& current, WPARAM wParam, LPARAM lParam,
                                           const std::function<void(const MCOLOR&)>& set) {
    // The answer is packed before set runs because current may refer to the very member that set
    // changes; packing afterwards would return the new colour.
    const LRESULT packed = LRESULT(current.iniOut());
    if (wParam == 1) {
        MCOLOR colour;
        colour.iniIn(DWORD(lParam));
        set(colour);
    }
    return packed;
}

// ---- The combo

CkColorComboBox::CkColorComboBox(QWidget* parent) : CqnComboBox(parent) {
    // Sorting would break the fixed positions, and the entries hold only data, so both the sort
    // and string styles are removed.
    ModifyStyle(CBS_TYPEMASK | CBS_SORT | CBS_HASSTRINGS, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED);
    PreSubclassWindow();
}

CkColorComboBox::~CkColorComboBox() { _SaveUsedColor(); }

BOOL CkColorComboBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!CqnComboBox::Create((style & ~(CBS_SORT | CBS_OWNERDRAWVARIABLE)) | CBS_OWNERDRAWFIXED, rect, parent, id))
        return FALSE;
    // This overload drops any caller's table, so a table has to be supplied after Create.
    Initialize(m_nMode, m_nStartUndef, 0);
    return TRUE;
}

void CkColorComboBox::Initialize(int mode, int startUndef, int adjustHeight) {
    m_nMode = mode;
    m_nStartUndef = startUndef;
    m_nAdjust = adjustHeight;
    m_pTable = nullptr;
    if (IsWindow()) fill();
}

void CkColorComboBox::Initialize(int count, const COLORREF* table, int startUndef, int adjustHeight) {
    m_nStartUndef = startUndef;
    m_nAdjust = adjustHeight;
    m_pTable = table;
    // A negative count gives no entries. With a null table, fill falls back to the colours of the
    // current mode.
    m_nEntries = table ? std::max(0, count) : 0;
    if (IsWindow()) fill();
}

void CkColorComboBox::fill() {
    // Set before anything is added, so that a DrawItem arriving during the fill does not start
    // another one.
    m_bFilled = 1;
    if (m_nAdjust && m_nItemHeightMeasured < 0) m_nItemHeightMeasured = AutoAdjustSize();
    ResetContent();
    if (m_pTable) {
        for (int i = 0; i < m_nEntries; ++i)
            AddItemData(quintptr(i));
    } else {
        for (int i = 0; i < 8; ++i)
            AddItemData(quintptr(i));
        if (m_nMode == 0) {
            for (int i = 8; i < 16; ++i)
                AddItemData(quintptr(i));
            // Slot numbers are stored, not colours. Mode 0 ends up with 8 + 8 + 8 + 1 = 25 entries
            // when eight used colours are held, while m_nEntries counts just the 16 fixed ones.
            for (int j = 0; j < _GetUsedColorNum(); ++j)
                AddItemData(quintptr(kItemUsed + j));
            AddItemData(quintptr(kItemPicker));
            m_nEntries = kPaletteEntries;
        } else {
            m_nEntries = kLineEntries;
        }
    }
    if (m_nItemHeightMeasured > 0) SetItemHeight(0, m_nItemHeightMeasured);
    SetUndefState(m_nStartUndef, FALSE);
}

void CkColorComboBox::Clear() {
    m_nMode = 0;
    m_nEntries = 0;
    m_pTable = nullptr;
    m_current = UndefColor();
    // With the flag off, the next DrawItem fills the list again, in mode 0 and without a table.
    m_bFilled = 0;
    if (IsWindow()) {
        ResetContent();
        m_nItemHeightMeasured = -1;
    }
}

MCOLOR CkColorComboBox::GetMColor(int itemData) {
    if (!IsWindow()) return UndefColor();
    if (itemData < 0) return m_current;
    if (m_pTable) return itemData < m_nEntries ? directColor(m_pTable[itemData]) : UndefColor();
    // The picker entry stands for the current colour here; passing it on to _GetColor would return
    // the picker's display colour instead.
    if (itemData == kItemPicker) return m_current;
    return _GetColor(itemData, m_nMode, m_current);
}

int CkColorComboBox::positionOfData(quintptr data) {
    for (int i = 0; i < count(); ++i)
        if (GetItemData(i) == data) return i;
    return CB_ERR;
}

void CkColorComboBox::SetMColor(const MCOLOR& colour) {
    // Without a window the colour is not even stored, so it has to be set after Create.
    if (!IsWindow()) return;
    m_current = colour;
    if (IsUndefColor(colour)) {
        DefSetCurSel(-1);
        return;
    }
    if (m_pTable) {
        int found = CB_ERR;
        // Only the low 24 bits count, and of equal table colours the first is selected. A colour
        // not in the table clears the selection.
        for (int i = 0; i < m_nEntries; ++i)
            if ((m_pTable[i] & 0xFFFFFF) == colour.Rgb(0)) {
                found = i;
                break;
            }
        DefSetCurSel(found);
        return;
    }
    // PrepareList selects the colour's entry, adding item 402 for a colour in no entry or
    // removing it for a listed one.
    PrepareList();
    // PrepareList selects item 402 only when it inserts it. If the item is already there from an
    // earlier colour, this line selects it.
    if (_FindUsedColor(colour, m_nMode) < 0) DefSetCurSel(positionOfData(kItemCurrent));
}

void CkColorComboBox::PrepareList() {
    // A caller's table and the undefined colour have no entry of their own.
    if (m_pTable || IsUndefColor(m_current)) return;
    const int n = count();
    const int p = _FindUsedColor(m_current, m_nMode);
    const int u = _GetUsedColorNum();
    const int e = m_nEntries;
    if (p < 0) {
        // In mode 0 with eight used colours, 25 entries mean that item 402 is absent. It goes in
        // at position 24, just before the picker, which moves to 25.
        if (n == u + e + 1) {
            InsertItemData(u + e, quintptr(kItemCurrent));
            DefSetCurSel(u + e);
        }
        return;
    }
    // With 26 entries item 402 is present at position 24 and is removed before selecting. Fixed
    // and used colours lie at 0-23, so their positions do not change.
    if (n > u + e + 1) DeleteString(u + e);
    if (DefGetCurSel() != p) DefSetCurSel(p);
}

BOOL CkColorComboBox::OnChildNotify(UINT code) {
    if (code == CBN_DROPDOWN) {
        PrepareList();
        return FALSE;
    }
    if (code != CBN_SELCHANGE) return CqnComboBox::OnChildNotify(code);
    const int sel = DefGetCurSel();
    if (sel < 0) return FALSE;
    const int data = int(GetItemData(sel));
    // With a caller's table the data are plain table indices, so 401 would be an ordinary entry
    // there.
    if (data != kItemPicker || m_pTable) {
        SetMColor(GetMColor(data));
        return FALSE;
    }
    // A copy is kept because the list selection now sits on the picker entry; setting this colour
    // again after a cancel moves it back.
    const MCOLOR before = m_current;
    MCOLOR chosen;
    const int result = _PickColor(this, before, m_nMode, chosen);
    // The combo no longer exists in this case, so no member may be touched from here on.
    if (result == 0) return TRUE;
    if (result != IDOK) {
        SetMColor(before);
        return TRUE;
    }
    SetMColor(chosen);
    // Posted, not sent, so the parent handles it after this handler has returned, when the new
    // colour is already current.
    tvui::PostMessage(GetNotifyParent(), WM_COMMAND,
                      WPARAM(MAKELONG(WORD(tvui::GetDlgCtrlID(this)), WORD(CBN_SELCHANGE))), LPARAM(this));
    return FALSE;
}

LRESULT CkColorComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CB_SETCURSEL:
        // For the first 16 entries position and item data are the same number. Later positions
        // only move the selection in the base class and leave m_current as it was.
        if (int(wParam) >= 0 && int(wParam) < kPaletteEntries) m_current = GetMColor(int(wParam));
        break;
    case KWM_OCTRLMCOLOR:
        return AnswerOctrlMColor(m_current, wParam, lParam, [this](const MCOLOR& c) { SetMColor(c); });
    default:
        break;
    }
    return CqnComboBox::WindowProc(message, wParam, lParam);
}

// ---- Drawing

void CkColorComboBox::MeasureItem(KComboMeasureItem& item) {
    item.itemWidth = UINT(std::max(0, width() + 10));
    // The measured height wins once it exists; otherwise the height of the selection field is
    // used, and at least 1.
    item.itemHeight = UINT(std::max(1, m_nItemHeightMeasured > 0 ? m_nItemHeightMeasured : GetItemHeight(-1)));
}

void CkColorComboBox::DrawItem(KComboDrawItem& item) {
    if (!m_bFilled) {
        // The list is filled on first drawing; the selection follows the current colour.
        fill();
        // Filling resets the list and its selection, so a colour set earlier is selected again.
        if (!IsUndefColor(m_current)) SetMColor(m_current);
    }
    QPainter* dc = item.dc;
    const CqnUiGdiSet* set = _GetUiGdiSet();
    const bool closedUndef = IsUnDefState() && !GetDroppedState();
    const bool field = (item.itemState & KComboDrawItem::kComboEdit) != 0;
    const QRect r = item.rcItem.toQRect();
    const BOOL normalBack = FillEntryBackground(item, GetSysColor(COLOR_WINDOW));
    // An empty field has no entry to draw; its background is already painted.
    if (item.itemID < 0) return;
    // A mixed value shows no colour of its own: the closed field is the grey of that state only.
    if (closedUndef && field) return;
    const int data = int(item.itemData);
    QRect swatch = r.adjusted(3, 4, -3, -4);
    const bool picker = data == kItemPicker && !m_pTable;
    // The selection field always shows the current colour.
    const MCOLOR colour = field ? m_current : GetMColor(data);
    // In the open list the picker entry gets its own colour, because GetMColor would return the
    // current one for it.
    const QColor fill = tvui::toQColor(picker && !field ? kPickerColor : colour.Rgb(0));
    dc->setPen(Qt::black);
    // Fixed and table colours fill the whole width; items from 401 up get a square with text
    // beside it.
    if (data < kItemPicker || m_pTable) {
        dc->fillRect(swatch, fill);
        dc->drawRect(swatch.adjusted(0, 0, -1, -1));
    } else {
        swatch.adjust(0, -2, 0, 2);
        const int side = swatch.height();
        const QRect square(swatch.left(), swatch.top(), side, side);
        dc->fillRect(square, fill);
        dc->drawRect(square.adjusted(0, 0, -1, -1));
        QString text;
        if (picker) {
            // Red, green and blue patches leave the lower left corner free. For a square of 16, s
            // is 6: the patches start at 2 and at 2 + 6 + 1 = 9, with a one-pixel gap.
            const int s = (side - 4) / 2;
            const QPoint at = square.topLeft() + QPoint(2, 2);
            dc->fillRect(QRect(at, QSize(s, s)), QColor(179, 0, 0));
            dc->fillRect(QRect(at + QPoint(s + 1, 0), QSize(s, s)), QColor(0, 179, 0));
            dc->fillRect(QRect(at + QPoint(s + 1, s + 1), QSize(s, s)), QColor(0, 0, 179));
            text = QStringLiteral("色選択...");
        } else {
            const int index = colour.Index(0);
            if (index >= 1 && index <= MCOLOR::kMaxIndex) {
                text = QString::asprintf("色 % 3d", index);
                // The number alone is used when the full label does not fit to the right of the
                // square.
                if (fontMetrics().horizontalAdvance(text) > r.right() - square.right() - 4)
                    text = QString::asprintf("% 3d", index);
            } else {
                text = QStringLiteral("色 ");
            }
        }
        const COLORREF frame = set ? set->m_clrWindowFrame : GetSysColor(COLOR_WINDOWFRAME);
        dc->setPen(closedUndef && field ? Qt::white : tvui::toQColor(frame));
        dc->drawText(QRect(square.right() + 1 + 4, r.top(), std::max(0, r.right() - square.right() - 4), r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    // The focus frame is drawn only if FillEntryBackground reported the normal background.
    if ((item.itemState & KComboDrawItem::kHasFocus) && normalBack) FrameEntry(item);
}
