/*
 * Builds Qt list boxes whose rows carry a check box and lets a box paint its own rows. The
 * delegate installed by the constructor asks DrawsItem about a row, then either leaves the
 * painting to Qt or passes the row to DrawItem. In the derived list, the Init calls clear the rows
 * and set the kind; the kind decides both DrawsItem and how DrawItem reads the item data, so rows
 * and kind must change together. Check state and item data live in the Qt items, not in the box.
 * The edit control at the end hands the focus to its parent on Enter or Tab.
 */
#include "ui/kit/check_list.h"

#include "db/draw/mcolor.h"
#include "ui/kit/ctrl_create.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/line_sample.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr char16_t kUndefText[] = u"未定義";

QColor qc(COLORREF c) { return tvui::toQColor(c); }

// The member pointer lets one helper read different fields of the shared colour set. When there is
// no set, the system colour with index fallback is used instead.
COLORREF sharedColour(COLORREF CqnUiGdiSet::*member, int fallback) {
    const CqnUiGdiSet* set = _GetUiGdiSet();
    return set ? set->*member : GetSysColor(fallback);
}

// Hands the items the box draws itself to its DrawItem.
class CheckListDelegate : public QStyledItemDelegate {
public:
    explicit CheckListDelegate(CCheckListBox* box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!m_box->DrawsItem(index.row())) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // DrawItem expects Windows state bits, so three Qt states are translated. ODS_DISABLED is
        // the inverted one: it is set when State_Enabled is missing.
        UINT state = 0;
        if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
        // DrawItem changes the pen, and the view uses the same painter for the following rows, so
        // the painter state is saved and restored around the call.
        p->save();
        m_box->DrawItem(p, CRect::fromQRect(option.rect), index.row(), state);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The height is only ever raised: a row Qt would make 15 high becomes 18 when the minimum
        // is 18, while one of 24 stays at 24.
        s.setHeight(std::max(s.height(), m_box->CalcMinimumItemHeight()));
        return s;
    }

private:
    CCheckListBox* m_box;
};

} // namespace

// ---- CCheckListBox

CCheckListBox::CCheckListBox(QWidget* parent) : QListWidget(parent), CKWnd(this) {
    // setItemDelegate takes no ownership; the delegate is deleted with the box because the box is
    // its parent.
    setItemDelegate(new CheckListDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CCheckListBox::~CCheckListBox() = default;

BOOL CCheckListBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!parent) return FALSE;
    // The style is stored before the control is created because DrawsItem and PreSubclassWindow
    // read it from m_dwStyle.
    m_dwStyle = style;
    return tvui::CreateChildCtrl(this, style, rect, parent, id);
}

int CCheckListBox::AddString(const QString& text) {
    auto* item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws a check box only for an item that has a check state, so the state is set
    // explicitly; the flag alone would show none.
    item->setCheckState(Qt::Unchecked);
    addItem(item);
    return count() - 1;
}

QString CCheckListBox::GetText(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

uintptr_t CCheckListBox::GetItemData(int index) const {
    const QListWidgetItem* it = item(index);
    // A row that does not exist and a row whose data was never set both give 0, which is also
    // valid data (black, or line style 0).
    return it ? uintptr_t(it->data(Qt::UserRole).toULongLong()) : 0;
}

BOOL CCheckListBox::SetItemData(int index, uintptr_t data) {
    QListWidgetItem* it = item(index);
    if (!it) return FALSE;
    it->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

int CCheckListBox::GetCheck(int index) const {
    const QListWidgetItem* it = item(index);
    if (!it) return 0;
    // The values are 0 unchecked, 1 checked and 2 partially checked. A row outside the list counts
    // as unchecked.
    return it->checkState() == Qt::Checked ? 1 : it->checkState() == Qt::PartiallyChecked ? 2 : 0;
}

void CCheckListBox::SetCheck(int index, int check) {
    if (QListWidgetItem* it = item(index))
        it->setCheckState(check == 1 ? Qt::Checked : check == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

int CCheckListBox::SetCurSel(int index) {
    setCurrentRow(index);
    // The row is read back, so the caller gets the selection that really results; -1 clears it and
    // returns -1.
    return currentRow();
}

int CCheckListBox::CheckBoxWidth() const {
    // The extra 4 pixels are 2 on either side of the indicator; DrawCheckBox relies on this when
    // it starts the indicator 2 pixels in. An indicator of 13 gives a part 17 wide.
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 4;
}

int CCheckListBox::CalcMinimumItemHeight() const {
    // The taller of text and indicator counts, plus 2 pixels: a font height of 16 and an indicator
    // of 13 give 18.
    return std::max(fontMetrics().height(), style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this)) + 2;
}

bool CCheckListBox::DrawsItem(int) const { return (m_dwStyle & LBS_OWNERDRAWFIXED) != 0; }

void CCheckListBox::DrawItem(QPainter* dc, const CRect& rect, int index, UINT state) {
    const bool selected = (state & ODS_SELECTED) != 0;
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    DrawCheckBox(dc, rect, index, back);
    dc->setPen(qc(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
    dc->drawText(QRect(rect.left + CheckBoxWidth() + 2, rect.top, rect.Width(), rect.Height()),
                 Qt::AlignVCenter | Qt::TextSingleLine, GetText(index));
}

void CCheckListBox::DrawCheckBox(QPainter* dc, const CRect& rect, int index, COLORREF back) {
    const int w = CheckBoxWidth();
    const QRect part(rect.left, rect.top, w, rect.Height());
    dc->fillRect(part, qc(back));
    QStyleOptionButton box;
    box.initFrom(this);
    const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    // The indicator is a square centred vertically: with a row height of 20 and a side of 13 it
    // starts (20 - 13) / 2 = 3 pixels below the top.
    box.rect = QRect(part.left() + 2, part.top() + (part.height() - side) / 2, side, side);
    box.state |= GetCheck(index) == 1 ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, dc, this);
}

// ---- CkCheckboxListCtrl

CkCheckboxListCtrl::CkCheckboxListCtrl(QWidget* parent) : CCheckListBox(parent) {}

BOOL CkCheckboxListCtrl::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!CCheckListBox::Create(style, rect, parent, id)) return FALSE;
    // This must follow the base Create, which stores the style that PreSubclassWindow tests.
    PreSubclassWindow();
    return TRUE;
}

void CkCheckboxListCtrl::PreSubclassWindow() {
    // With uniform sizes Qt measures one item and uses its size for the others, so rows of this
    // style must not need different heights.
    if (m_dwStyle & LBS_OWNERDRAWFIXED) setUniformItemSizes(true);
}

void CkCheckboxListCtrl::Begin(int kind) {
    // The old rows go before the kind changes, so their data is not read under the new kind's
    // meaning.
    ResetContent();
    m_nKind = kind;
}

void CkCheckboxListCtrl::InitColor(int count, const COLORREF* colours, BOOL undef) {
    Begin(1);
    // The undefined entry takes row 0 and moves the others down by one, so callers should identify
    // a row by its data. An RGB value has a zero top byte and cannot equal kUndefData.
    if (undef) SetItemData(AddString(QString()), kUndefData);
    for (int i = 0; colours && i < count; ++i) SetItemData(AddString(QString()), colours[i]);
}

void CkCheckboxListCtrl::InitMColor(int count, const BYTE* used, BOOL undef) {
    Begin(2);
    if (undef) SetItemData(AddString(QString()), kUndefData);
    auto add = [this](int colour) { SetItemData(AddString(QString::number(colour)), MCOLOR(colour).iniOut()); };
    for (int c = 1; c <= 8; ++c) add(c);
    for (int c = 256; c <= count; ++c) add(c);
    // The c - 1 < count test keeps the read inside the flag array. With undef set, count 263 and
    // flags 8 and 99 on, rows 1-8 hold colours 1-8, rows 9-16 hold 256-263, row 17 holds 9 and row
    // 18 holds 100.
    for (int c = 9; c <= 255; ++c)
        if (used && c - 1 < count && used[c - 1]) add(c);
}

void CkCheckboxListCtrl::InitPen(BOOL undef) {
    Begin(3);
    // Pens carry no item data, so a row is identified by position alone: pen 1 is row 0, or row 1
    // when the undefined entry is present.
    if (undef) AddString(QString::fromUtf16(kUndefText));
    for (int i = 1; i <= 8; ++i) AddString(QStringLiteral("ペン%1").arg(i));
}

void CkCheckboxListCtrl::InitLayer(BOOL undef) {
    Begin(5);
    if (undef) AddString(QString::fromUtf16(kUndefText));
    for (int i = 1; i <= 255; ++i) AddString(QStringLiteral("レイヤ%1").arg(i));
}

void CkCheckboxListCtrl::InitLineStyle(int count, BOOL undef) {
    Begin(4);
    if (undef) SetItemData(AddString(QString()), kUndefData);
    for (int i = 0; i < count; ++i) SetItemData(AddString(tvui::LineStyleName(i)), uintptr_t(i));
}

// The kind decides here, not LBS_OWNERDRAWFIXED as in the base. Pens and layers are plain text and
// stay with Qt.
bool CkCheckboxListCtrl::DrawsItem(int) const { return m_nKind == 1 || m_nKind == 2 || m_nKind == 4; }

void CkCheckboxListCtrl::DrawItem(QPainter* dc, const CRect& rect, int index, UINT state) {
    const bool selected = (state & ODS_SELECTED) != 0;
    CRect item = rect;
    // The check part is drawn, and the content moved right of it, only when the rectangle spans
    // the whole viewport; a narrower one is filled with content alone.
    if (rect.Width() >= viewport()->width()) {
        // The framework's check box part: on the highlight only for a selected item.
        DrawCheckBox(dc, rect, index, GetSysColor(isEnabled() && selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        item.left += CheckBoxWidth();
    }
    dc->fillRect(item.toQRect(),
                 qc(selected ? sharedColour(&CqnUiGdiSet::m_clrActiveCaption, COLOR_ACTIVECAPTION) : GetSysColor(COLOR_WINDOW)));
    const uintptr_t data = GetItemData(index);
    const bool undef = data == kUndefData;
    const COLORREF frameText = sharedColour(&CqnUiGdiSet::m_clrWindowFrame, COLOR_WINDOWFRAME);
    // Fills and outlines a swatch, adding the undefined label when the row is that entry. drawRect
    // with a thin pen covers one pixel more than the given size, hence the - 1 on width and
    // height.
    auto framed = [&](CRect swatch, COLORREF fill) {
        dc->fillRect(swatch.toQRect(), qc(fill));
        dc->setPen(Qt::black);
        dc->drawRect(swatch.left, swatch.top, swatch.Width() - 1, swatch.Height() - 1);
        if (undef) {
            dc->setPen(qc(frameText));
            dc->drawText(swatch.toQRect(), Qt::AlignCenter | Qt::TextSingleLine, QString::fromUtf16(kUndefText));
        }
    };
    if (m_nKind == 1) {
        CRect swatch = item;
        swatch.DeflateRect(3, 2);
        framed(swatch, undef ? RGB(255, 255, 255) : COLORREF(data));
    } else if (m_nKind == 2) {
        CRect swatch = item;
        swatch.DeflateRect(3, 1);
        MCOLOR colour;
        colour.iniIn(DWORD(data));
        const int number = colour.Index(0);
        // Numbers up to 16 fill the whole swatch without a label. The undefined test comes first
        // because the number unpacked from kUndefData is no real colour.
        if (undef || number <= 16) {
            framed(swatch, undef ? RGB(255, 255, 255) : colour.Rgb(0));
        } else {
            // Other colours get a square as wide as the swatch is high, with the number beside it:
            // a swatch at x 20 and 18 high puts the text at 20 + 18 + 4 = 42.
            const int side = swatch.Height();
            dc->fillRect(QRect(swatch.left, swatch.top, side, side), qc(colour.Rgb(0)));
            dc->setPen(Qt::black);
            dc->drawRect(swatch.left, swatch.top, side - 1, side - 1);
            dc->setPen(qc(selected ? sharedColour(&CqnUiGdiSet::m_clrBtnHilite, COLOR_BTNHIGHLIGHT) : frameText));
            dc->drawText(QRect(swatch.left + side + 4, swatch.top, swatch.Width() - side - 4, swatch.Height()),
                         Qt::AlignVCenter | Qt::TextSingleLine, QString::asprintf("色 %3d", number));
        }
    } else if (m_nKind == 4) {
        const COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        dc->setPen(qc(text));
        const QRect r = item.toQRect();
        if (undef) {
            dc->drawText(r.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, QString::fromUtf16(kUndefText));
            return;
        }
        const int style = int(data);
        const QFontMetrics fm(font());
        const int numberWidth = fm.horizontalAdvance(QStringLiteral("99"));
        // Styles are stored from 0 but shown from 1, so data 0 reads as 1. The column is as wide
        // as two digits, which lines up the names.
        dc->drawText(QRect(r.left() + 4, r.top(), numberWidth, r.height()), Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::asprintf("%2d", style + 1));
        dc->drawText(QRect(r.left() + 4 + numberWidth + 2, r.top(), r.width(), r.height()),
                     Qt::AlignVCenter | Qt::TextSingleLine, tvui::LineStyleName(style));
        // The start is measured from the widest style name rather than this row's, so the samples
        // begin at the same x in all rows.
        const int x0 = r.left() + 4 + numberWidth + fm.horizontalAdvance(tvui::LineStyleNameWidest());
        tvui::DrawLineStyleSample(dc, r, x0, r.right() + 1 - 4, style, text, this);
    }
}

void CkCheckboxListCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    CCheckListBox::mouseDoubleClickEvent(e);
    if (m_bNoToggle) return;
    const int sel = GetCurSel();
    // The toggle acts on the current row after the base class has handled the click. A partially
    // checked row becomes checked, since only state 1 goes to 0.
    if (sel >= 0) SetCheck(sel, GetCheck(sel) == 1 ? 0 : 1);
}

// ---- CkEditCtrl

CkEditCtrl::CkEditCtrl(QWidget* parent) : CqnEdit(parent) {
    SetAttr(QNEDIT_ENTER);
    SetRange(QNEDIT_KIND_NONE, 0, 0);
}

// The flag is passed first to switch the key on and second to switch it off; the other argument
// stays 0, so other attributes are left alone.
void CkEditCtrl::EnableEnterKey(BOOL on) { ModifyAttr(on ? DWORD(QNEDIT_ENTER) : 0u, on ? 0u : DWORD(QNEDIT_ENTER)); }

void CkEditCtrl::EnableTabKey(BOOL on) { ModifyAttr(on ? DWORD(QNEDIT_TAB) : 0u, on ? 0u : DWORD(QNEDIT_TAB)); }

void CkEditCtrl::DoEnter() {
    if (QWidget* parent = GetTopParent()) parent->setFocus(Qt::OtherFocusReason);
}

void CkEditCtrl::DoTab() {
    if (QWidget* parent = GetTopParent()) parent->setFocus(Qt::OtherFocusReason);
}

// This is the immediate parent, not the top-level window, so DoEnter and DoTab move the focus just
// one level up, or do nothing without a parent.
QWidget* CkEditCtrl::GetTopParent() const { return parentWidget(); }
