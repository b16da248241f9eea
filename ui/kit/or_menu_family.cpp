/*
 * Gives four CorMenu subclasses their own item sizes and painting: colour swatches, pens, line
 * types and pictures with texts. The base class's style calls MeasureItem and then DrawItem for an
 * item, and a measured height of 0 leaves the row height to the style. The colour and pen menus
 * find their entry from the action's control id, the other two from the action's data, so whoever
 * fills a menu must set the matching one. The line-type and picture menus remember what they
 * measured and reuse it for the later items.
 */
#include "ui/kit/or_menu_family.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/line_sample.h"
#include "ui/kit/or_btn2part.h"
#include "ui/kit/or_btn_family.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/sys_color.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAction>
#include <QFontDatabase>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

QFont guiFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

// The right and bottom of a QRect are the last pixels inside, those of a CRect lie one past them.
// A 10 x 10 rectangle at the origin has right 9 as a QRect and 10 as a CRect.
CRect toCRect(const QRect& r) { return CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1); }
QRect toQRectOrMenuFamily(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The flat-frame flags of an item.
UINT itemFlags(const QAction* action, bool selected) {
    // Disabled wins over selected, so a disabled item under the cursor gets no selected look.
    if (!action->isEnabled()) return ORMI_DISABLED;
    return selected ? ORMI_SELECTED : 0;
}

void focusRect(QPainter* dc, const QRect& r) {
    dc->save();
    dc->setPen(QPen(Qt::black, 0, Qt::DotLine));
    dc->setBrush(Qt::NoBrush);
    // An outline drawn with a pen covers one pixel more to the right and below than the
    // rectangle's size, so it is shrunk to stay inside the item.
    dc->drawRect(r.adjusted(0, 0, -1, -1));
    dc->restore();
}

} // namespace

// ---- CorMenuColor

CorMenuColor::CorMenuColor(CorBtnColor* button, QWidget* parent) : CorMenu(parent), m_pButton(button) {}

// With an indicator 13 pixels wide the item is 73 wide; the height comes from the style.
QSize CorMenuColor::MeasureItem(const QAction*) { return QSize(kItemWidth + CheckColumnWidth(), 0); }

int CorMenuColor::CheckColumnWidth() const { return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this); }

// Takes one of three ways. If the button has a colour table, id - 100 indexes it and an index
// outside it is painted black. Otherwise ids 100 to 115 fill the item with colours 0 to 15, and
// ids from 501 draw a square with a text. Other ids show just the menu background.
void CorMenuColor::DrawItem(QPainter* dc, const QAction* action, const QRect& rect, bool selected) {
    if (!dc || !action || !m_pButton) return;
    dc->save();
    dc->fillRect(rect, tvui::toQColor(GetSysColor(COLOR_MENU)));
    const QRect r = rect.adjusted(1, 1, -1, -1);
    const int id = tvui::GetDlgCtrlID(action), index = id - 100;
    if (const COLORREF* table = m_pButton->GetColorTable()) {
        const bool listed = index >= 0 && index < m_pButton->GetColorNum();
        // The mask drops the top byte and leaves the three colour channels.
        dc->fillRect(r, listed ? tvui::toQColor(table[index] & 0xFFFFFF) : QColor(Qt::black));
    } else if (id >= 100 && id <= 115) {
        dc->fillRect(r, tvui::toQColor(m_pButton->GetMColor(index).Rgb(0)));
    } else if (id >= 501) {
        // The index is still id - 100 here, so item 501 asks the button for 401 and item 503 for
        // 403.
        const MCOLOR colour = m_pButton->GetMColor(index);
        const int side = r.height();
        const QRect square(r.left(), r.top(), side, side);
        dc->setPen(QPen(Qt::black, 0));
        dc->setBrush(tvui::toQColor(colour.Rgb(0)));
        dc->drawRect(square.adjusted(0, 0, -1, -1));
        QString text;
        if (id == 501) {
            // Three small squares sit in the picker's swatch: with a side of 18, s is 6, red
            // starts at (3, 3), green at (10, 3) and blue at (10, 10).
            const int s = (side - 5) / 2;
            const QPoint red = square.topLeft() + QPoint(3, 3), green = red + QPoint(s + 1, 0),
                         blue = green + QPoint(0, s + 1);
            dc->fillRect(QRect(red, QSize(s, s)), QColor(179, 0, 0));
            dc->fillRect(QRect(green, QSize(s, s)), QColor(0, 179, 0));
            dc->fillRect(QRect(blue, QSize(s, s)), QColor(0, 0, 179));
            text = QStringLiteral("色選択...");
        } else {
            const int palette = colour.Index(0);
            // Index 0 shows the word alone. Other numbers are padded to three places, so 5 is
            // written with two blanks before it.
            text = palette == 0 ? QStringLiteral("色 ") : QString::asprintf("色 % 3d", palette);
        }
        const CqnUiGdiSet* set = _GetUiGdiSet();
        dc->setPen(tvui::toQColor(set ? set->m_clrWindowFrame : GetSysColor(COLOR_WINDOWFRAME)));
        dc->setFont(font());
        const int x = square.right() + 1 + 5;
        dc->drawText(QRect(x, r.top(), std::max(0, r.right() + 1 - x), r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    // The selection shows only as a dotted frame, drawn last so that the fills do not cover it;
    // the colour itself stays unchanged.
    if (selected) focusRect(dc, rect);
    dc->restore();
}

// ---- CorMenuPenList

CorMenuPenList::CorMenuPenList(QWidget* parent) : CorMenu(parent) {
    // The default colours are MCOLOR(1) to MCOLOR(8), one above the array index.
    for (int i = 0; i < kPens; ++i) m_colors[i] = MCOLOR(i + 1);
}

// The system adds the width of a check mark to an owner-drawn item's measured width; the
// pen's width text at the item's end needs that room.
QSize CorMenuPenList::MeasureItem(const QAction*) {
    // The size depends on m_widths, so the widths have to be set before the menu is measured.
    return CkPenComboBox::EntrySize(m_widths) + QSize(style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this), 0);
}

void CorMenuPenList::DrawItem(QPainter* dc, const QAction* action, const QRect& rect, bool selected) {
    if (!dc || !action) return;
    dc->save();
    CRect content = toCRect(rect);
    CorBtn2Part::_DrawFrame(dc, content, itemFlags(action, selected), GetSysColor(COLOR_MENU), FALSE);
    // Ids 100 to 107 stand for pens 0 to 7; an item with another id gets only its frame.
    const int pen = tvui::GetDlgCtrlID(action) - 100;
    if (pen >= 0 && pen < kPens)
        CkPenComboBox::DrawEntry(dc, toQRectOrMenuFamily(content), CkPenComboBox::PenName(pen), m_colors[pen],
                                 m_widths[pen]);
    dc->restore();
}

// ---- CorMenuLinType

CorMenuLinType::CorMenuLinType(QWidget* parent) : CorMenu(parent) {}

QSize CorMenuLinType::MeasureItem(const QAction*) {
    // Zero means not measured yet. The 4 pixels added below keep the result above 0, so the
    // sixteen names are measured once.
    if (m_nNameWidth == 0) {
        const QFontMetrics fm(guiFont());
        int widest = 0;
        for (int i = 0; i < 16; ++i) widest = std::max(widest, fm.horizontalAdvance(tvui::LineTypeName(i)));
        m_nNameWidth = widest + 4;
    }
    return QSize(m_nNameWidth + kSampleWidth, 0);
}

void CorMenuLinType::DrawItem(QPainter* dc, const QAction* action, const QRect& rect, bool selected) {
    if (!dc || !action) return;
    dc->save();
    dc->fillRect(rect, tvui::toQColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU)));
    const COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    QRect name = rect;
    // An item 200 wide gives 110 to the name and 90 to the sample. One narrower than 90 is split
    // in half, so that the name's width cannot turn negative.
    name.setWidth(rect.width() <= kSampleWidth - 1 ? rect.width() / 2 : rect.width() - kSampleWidth);
    const int number = action->data().toInt();
    dc->setFont(guiFont());
    dc->setPen(tvui::toQColor(text));
    dc->drawText(name, Qt::AlignCenter | Qt::TextSingleLine, tvui::LineTypeName(number));
    // The sample keeps 4 pixels free on both sides: in an item from 0 to 200 with a name 110 wide
    // it runs from 114 to 196.
    tvui::DrawLineStyleSample(dc, rect, name.right() + 1 + 4, rect.right() + 1 - 4, number, text, this);
    dc->restore();
}

// ---- CorMenuBmpList

CorMenuBmpList::CorMenuBmpList(QWidget* parent) : CorMenu(parent) {}

void CorMenuBmpList::RemoveAll() {
    Clear();
    m_bitmaps.clear();
    m_strTexts.clear();
}

// Picture, text and item share the index taken before the append: the third one gets id 52 and
// data 2. An empty image is stored as a null pointer, which keeps its place in the list and leaves
// one case to test when drawing.
void CorMenuBmpList::Append(std::unique_ptr<QImage> bitmap, const QString& text) {
    const int i = int(m_bitmaps.size());
    if (bitmap && bitmap->isNull()) bitmap.reset();
    m_bitmaps.push_back(std::move(bitmap));
    m_strTexts.append(text);
    QAction* a = addAction(text);
    tvui::SetDlgCtrlID(a, 50 + i);
    a->setData(i);
}

const QImage* CorMenuBmpList::Bitmap(int i) const {
    return i >= 0 && i < int(m_bitmaps.size()) ? m_bitmaps[size_t(i)].get() : nullptr;
}

// The size comes from the first picture that is present and the widest text, and holds for all
// items. A menu without pictures keeps m_nBmpHeight at 0 and so measures again on each call.
QSize CorMenuBmpList::MeasureItem(const QAction*) {
    if (m_nBmpHeight != 0) return m_itemSize;
    for (const auto& b : m_bitmaps)
        if (b) {
            m_nBmpWidth = b->width();
            m_nBmpHeight = b->height();
            break;
        }
    const QFontMetrics fm(guiFont());
    int textWidth = 0;
    bool anyText = false;
    for (const QString& t : m_strTexts) {
        textWidth = std::max(textWidth, fm.horizontalAdvance(t));
        anyText = anyText || !t.isEmpty();
    }
    textWidth = anyText ? textWidth + 2 : 0;
    const int textHeight = fm.height();
    const int bw = m_nBmpWidth, bh = m_nBmpHeight;
    // A picture much wider than high keeps its proportion at 15 pixels of height.
    const bool wide = bh < bw - 2;
    // For a 40 x 16 picture and a textWidth of 52 this gives 52 + 37 + 2 = 91. Without pictures bw
    // and bh are 0 and wide is false, so the division by bh is not reached.
    const int wideWidth = wide ? textWidth + 15 * bw / bh + 2 : 0;
    // A picture higher than the text gets a fixed row of 17 pixels; otherwise the text height plus
    // 2 decides.
    if (bh > textHeight)
        m_itemSize = QSize(wide ? wideWidth : textWidth + 17, 17);
    else
        m_itemSize = QSize(wide ? wideWidth : textHeight + textWidth + 2, textHeight + 2);
    return m_itemSize;
}

void CorMenuBmpList::DrawItem(QPainter* dc, const QAction* action, const QRect& rect, bool selected) {
    if (!dc || !action) return;
    dc->save();
    const UINT flags = itemFlags(action, selected);
    CRect content = toCRect(rect);
    CorBtn2Part::_DrawFrame(dc, content, flags, GetSysColor(COLOR_MENU), FALSE);
    const int i = action->data().toInt();
    const int bw = m_nBmpWidth, bh = m_nBmpHeight;
    // The size is 0 until MeasureItem has run, and no picture is drawn before that.
    if (const QImage* bmp = Bitmap(i); bmp && bw > 0 && bh > 0) {
        CRect area(rect.left() + 1, rect.top() + 1, 0, rect.bottom());
        // In a row of 17 pixels the area is 15 high, which matches the 15 used for wide pictures.
        // Other pictures are limited to the smaller of that height and their own width.
        area.right = rect.left() + 2 + (bh < bw - 2 ? 15 * bw / bh : std::min<int>(area.Height(), bw));
        CorBtn2Part::_DrawImage(dc, area, *bmp, 0, 0, bw, bh, (flags & ORMI_DISABLED) != 0, nullptr, TRUE);
    }
    const QString text = m_strTexts.value(i);
    if (!text.isEmpty()) {
        dc->setFont(guiFont());
        dc->setPen(tvui::toQColor(GetSysColor(COLOR_BTNTEXT)));
        const int x = rect.left() + bw + 4;
        dc->drawText(QRect(x, rect.top(), std::max(0, rect.right() + 1 - x), rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    dc->restore();
}
