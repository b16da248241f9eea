#include "ui/kit/style_combos.h"

#include "ui/kit/line_sample.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>

#include <algorithm>

namespace {

// The text box of one line, vertically centred (or from the top) in the entry.
void drawLine(QPainter* dc, const QRect& entry, int x, const QString& text, bool top = false) {
    dc->drawText(QRect(x, entry.top(), std::max(0, entry.right() + 1 - x), entry.height()),
                 Qt::AlignLeft | Qt::TextSingleLine | (top ? Qt::AlignTop : Qt::AlignVCenter), text);
}

// The font of the pen entries: the default GUI font.
QFont guiFontStyleCombos() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

} // namespace

// ---- CkLinestyleComboBox

QString CkLinestyleComboBox::LineStyleName(int style) { return tvui::LineStyleName(style); }

CkLinestyleComboBox::CkLinestyleComboBox(QWidget* parent) : CqnComboBox(parent) {
    ModifyStyle(CBS_TYPEMASK | CBS_SORT | CBS_HASSTRINGS, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED);
    PreSubclassWindow();
}

BOOL CkLinestyleComboBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!CqnComboBox::Create((style & ~(CBS_SORT | CBS_OWNERDRAWVARIABLE)) | CBS_OWNERDRAWFIXED, rect, parent, id))
        return FALSE;
    Initialize(m_nCount, m_nStartUndef, 0, 0);
    return TRUE;
}

void CkLinestyleComboBox::Initialize(int count, int startUndef, int adjustHeight, int names) {
    m_bNames = names;
    m_nCount = count;
    m_nStartUndef = startUndef;
    m_nAdjust = adjustHeight;
    if (IsWindow()) fill(count, nullptr);
}

void CkLinestyleComboBox::InitializeCustum(int count, const int* numbers, int startUndef, int adjustHeight) {
    m_nCount = count;
    m_nStartUndef = startUndef;
    m_nAdjust = adjustHeight;
    if (IsWindow()) fill(count, numbers);
}

void CkLinestyleComboBox::fill(int count, const int* numbers) {
    m_bFilled = 1;
    if (m_nAdjust && m_nItemHeight < 0) m_nItemHeight = AutoAdjustSize();
    ResetContent();
    for (int i = 0; i < count; ++i)
        AddItemData(quintptr(numbers ? numbers[i] : i));
    if (m_nItemHeight > 0) SetItemHeight(0, m_nItemHeight);
    SetUndefState(m_nStartUndef, FALSE);
}

void CkLinestyleComboBox::Clear() {
    m_nCount = 0;
    m_bFilled = 0;
    if (IsWindow()) {
        ResetContent();
        m_nItemHeight = -1;
    }
}

double CkLinestyleComboBox::ScreenDotPerMM() const { return tvui::ScreenDotPerMM(this); }

void CkLinestyleComboBox::MeasureItem(KComboMeasureItem& item) {
    item.itemWidth = UINT(std::max(0, width() + 10));
    item.itemHeight = UINT(std::max(1, m_nItemHeight > 0 ? m_nItemHeight : GetItemHeight(-1)));
}

void CkLinestyleComboBox::DrawItem(KComboDrawItem& item) {
    if (!m_bFilled && m_nCount > 0) {
        const int sel = DefGetCurSel();
        Initialize(m_nCount, m_nStartUndef, 1, 0);
        DefSetCurSel(sel);
    }
    QPainter* dc = item.dc;
    const BOOL normalBack = FillEntryBackground(item, GetSysColor(COLOR_WINDOW));
    if (item.itemID >= 0) {
        COLORREF c = GetSysColor(COLOR_WINDOWTEXT);
        if (!isEnabled()) {
            c = GetSysColor(COLOR_GRAYTEXT);
        } else if (IsUnDefState() && !GetDroppedState()) {
            const CqnUiGdiSet* set = _GetUiGdiSet();
            c = _ContrastColor(set ? set->m_clrGray : RGB(128, 128, 128));
        }
        const int style = int(item.itemData);
        const QRect r = item.rcItem.toQRect();
        const QFontMetrics fm = dc->fontMetrics();
        const int left = r.left() + 4;
        dc->setPen(tvui::toQColor(c));
        int indent = fm.horizontalAdvance(QString::asprintf("%2d ", 99));
        if (m_bNames) {
            const int numberWidth = fm.horizontalAdvance(QString::asprintf("%2d", 99));
            drawLine(dc, r, left, QString::asprintf("%2d", style + 1));
            drawLine(dc, r, left + numberWidth + 2, LineStyleName(style));
            indent = numberWidth + fm.horizontalAdvance(tvui::LineStyleNameWidest());
        } else if (m_bNoNumber) {
            indent = 0;
        } else {
            drawLine(dc, r, left, QString::asprintf("%2d", style + 1), true);
        }
        // The sample: the shared line types at the screen's pixels per millimetre.
        tvui::DrawLineStyleSample(dc, r, left + indent, r.right() + 1 - 4, style, c, this);
    }
    if ((item.itemState & KComboDrawItem::kHasFocus) && normalBack) FrameEntry(item);
}

// ---- CkPenComboBox

CkPenComboBox::CkPenComboBox(QWidget* parent) : CqnComboBox(parent) {
    ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
    PreSubclassWindow();
}

BOOL CkPenComboBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!CqnComboBox::Create((style & ~(CBS_SORT | CBS_OWNERDRAWVARIABLE)) | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             rect, parent, id))
        return FALSE;
    Initialize(m_nStartUndef, 0);
    return TRUE;
}

void CkPenComboBox::Initialize(int startUndef, int halfWidth) {
    m_nStartUndef = startUndef;
    m_bHalfWidth = halfWidth;
    if (!IsWindow()) return;
    if (count() < kPens + 1) {
        m_bFilled = 1;
        ResetContent();
        for (int i = 0; i < kPens; ++i) {
            SetItemData(AddString(PenName(i, halfWidth)), quintptr(i));
        }
    }
    SetUndefState(startUndef, FALSE);
}

void CkPenComboBox::SetPenInf(const MCOLOR* colours, const double* widths) {
    for (int i = 0; i < kPens; ++i) {
        if (colours) m_colors[i] = colours[i];
        if (widths) m_widths[i] = widths[i];
    }
    update();
}

void CkPenComboBox::Clear() {
    m_bFilled = 0;
    if (IsWindow()) ResetContent();
}

QString CkPenComboBox::WidthText(double width) { return QString::asprintf("%2.15g", width); }

QString CkPenComboBox::PenName(int pen, BOOL halfWidth) {
    return halfWidth ? QStringLiteral("ﾍﾟﾝ%1").arg(pen + 1) : QStringLiteral("ペン") + QChar(char16_t(u'１' + pen));
}

QSize CkPenComboBox::EntrySize(const double* widths) {
    const QFontMetrics fm(guiFontStyleCombos());
    int widest = 0;
    for (int i = 0; i < kPens; ++i)
        widest = std::max(widest, fm.horizontalAdvance(QStringLiteral("ペン８XXXXX") + WidthText(widths[i])));
    return QSize(widest + 2, fm.height() + 4);
}

void CkPenComboBox::DrawEntry(QPainter* dc, const QRect& r, const QString& name, const MCOLOR& colour, double width) {
    dc->setFont(guiFontStyleCombos());
    const QFontMetrics fm = dc->fontMetrics();
    dc->setPen(tvui::toQColor(GetSysColor(COLOR_BTNTEXT)));
    const int boxWidth = fm.horizontalAdvance(QStringLiteral("ペン８X"));
    drawLine(dc, r, r.left() + 1, name);
    const QRect swatch(r.left() + 1 + boxWidth, r.top(), fm.horizontalAdvance(QStringLiteral("XXX")), r.height());
    dc->fillRect(swatch, tvui::toQColor(colour.Rgb(0)));
    dc->drawRect(swatch.adjusted(0, 0, -1, -1));
    drawLine(dc, r, swatch.right() + 1 + fm.horizontalAdvance(QStringLiteral("X")), WidthText(width));
}

void CkPenComboBox::MeasureItem(KComboMeasureItem& item) {
    const QSize size = EntrySize(m_widths);
    item.itemWidth = UINT(size.width());
    item.itemHeight = UINT(size.height());
}

void CkPenComboBox::DrawItem(KComboDrawItem& item) {
    if (!m_bFilled) Initialize(m_nStartUndef, m_bHalfWidth);
    QPainter* dc = item.dc;
    const BOOL normalBack = FillEntryBackground(item, GetSysColor(COLOR_WINDOW));
    if (item.itemID >= 0 && item.itemID < kPens) {
        const int pen = item.itemID;
        DrawEntry(dc, item.rcItem.toQRect(), GetLBText(pen), m_colors[pen], m_widths[pen]);
    }
    if ((item.itemState & KComboDrawItem::kHasFocus) && normalBack) FrameEntry(item);
}

// ---- CkHatchPatternComboBox

CkHatchPatternComboBox::CkHatchPatternComboBox(QWidget* parent) : CqnComboBox(parent) {
    ModifyStyle(CBS_TYPEMASK | CBS_SORT | CBS_OWNERDRAWFIXED,
                CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS);
    PreSubclassWindow();
}

BOOL CkHatchPatternComboBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!CqnComboBox::Create((style & ~(CBS_SORT | CBS_OWNERDRAWFIXED)) | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, rect,
                             parent, id))
        return FALSE;
    Initialize(m_nStartUndef, 0);
    return TRUE;
}

void CkHatchPatternComboBox::Initialize(int startUndef, int adjustHeight) {
    m_nStartUndef = startUndef;
    if (!IsWindow()) return;
    if (count() == 0) m_bFilled = 0;
    if (!m_bFilled) {
        m_bFilled = 1;
        if (adjustHeight && m_nItemHeight < 0) {
            m_nItemHeight = AutoAdjustSize();
            if (m_nItemHeight > 0) SetItemHeight(0, m_nItemHeight * 5);
        }
        ResetContent();
    }
    SetUndefState(startUndef, FALSE);
}

void CkHatchPatternComboBox::Clear() {
    m_bFilled = 0;
    if (IsWindow()) {
        ResetContent();
        m_nItemHeight = -1;
    }
}

void CkHatchPatternComboBox::MeasureItem(KComboMeasureItem& item) {
    item.itemWidth = UINT(std::max(0, width() + 10));
    item.itemHeight = UINT(std::max(1, m_nItemHeight > 0 ? m_nItemHeight : GetItemHeight(-1)));
}

void CkHatchPatternComboBox::DrawPattern(QPainter* dc, int, const QString& text, const CRect& rect) {
    const CqnUiGdiSet* set = _GetUiGdiSet();
    dc->setPen(tvui::toQColor(set ? set->m_clrWindowFrame : GetSysColor(COLOR_WINDOWFRAME)));
    dc->drawText(rect.toQRect(), Qt::AlignCenter | Qt::TextSingleLine, text);
}

void CkHatchPatternComboBox::DrawItem(KComboDrawItem& item) {
    if (!m_bFilled) Initialize(m_nStartUndef, 0);
    const BOOL normalBack = FillEntryBackground(item, RGB(255, 255, 255));
    if (item.itemID >= 0) {
        const QString text = GetLBText(item.itemID);
        const int height = m_nItemHeight > 0 ? m_nItemHeight : GetItemHeight(-1);
        if (item.rcItem.Height() < 2 * height)
            CkHatchPatternComboBox::DrawPattern(item.dc, item.itemID, text, item.rcItem);
        else
            DrawPattern(item.dc, item.itemID, text, item.rcItem);
    }
    if ((item.itemState & KComboDrawItem::kHasFocus) && normalBack) FrameEntry(item);
}
