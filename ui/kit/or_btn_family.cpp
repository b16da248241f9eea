/*
 * Builds the property-bar buttons that own a menu and show the current choice on their face. The
 * constructors pass the base a null menu, because the owned menu is created after the base, and
 * then set m_pMenu. On a change of selection OnSelChanged lets the text buttons derive their
 * caption from the new index. The colour button holds a colour beside the index, so it overrides
 * the opening and closing of the menu to keep the two in step. The colour, line-type and picture
 * buttons start with an item count of 0 and need their set call first.
 */
#include "ui/kit/or_btn_family.h"

#include "db/geom/mvar.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/line_sample.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"

#include <QAction>
#include <QFontDatabase>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

constexpr int kFirstCommand = 100;
// An item's index is its command minus 100, so the picker, the current colour and the first used
// colour reach OnMenuClose as 401, 402 and 403.
constexpr int kPickerCommand = 501, kCurrentCommand = 502, kUsedCommand = 503;

QAction* appendItem(QMenu* menu, const QString& text, int command) {
    QAction* a = menu->addAction(text);
    tvui::SetDlgCtrlID(a, command);
    return a;
}

QString blankCaption() { return QStringLiteral(" "); }

// A plain menu of the texts, commands 100, 101 ...; the button shows it and counts its items.
std::unique_ptr<QMenu> plainMenu(const QStringList& texts) {
    auto menu = std::make_unique<QMenu>();
    for (int i = 0; i < texts.size(); ++i) appendItem(menu.get(), texts[i], kFirstCommand + i);
    return menu;
}

} // namespace

// ---- CorBtnColor

int (*CorBtnColor::LargeToolbarButtons)() = [] { return _CKMVar::sm_nTBarBtnSize != 0 ? 1 : 0; };

CorBtnColor::CorBtnColor(QWidget* parent)
    : CorBtn2Part(UINT(0), nullptr, TRUE, parent), m_menu(std::make_unique<CorMenuColor>(this)) {
    m_pMenu = m_menu.get();
    m_nCurSel = -1;
}

CorBtnColor::~CorBtnColor() { CkColorComboBox::_SaveUsedColor(); }

// The toolbar size is read at the time of the call: type 1 gives 26152, or 26162 with large
// buttons, and a later change of size needs another call.
void CorBtnColor::SetFaceType(int type) {
    static constexpr int kFaces[4] = {26152, 26151, 26153, 26154};
    m_nBitmapId = type >= 1 && type <= 4 ? kFaces[type - 1] + (LargeToolbarButtons() ? 10 : 0) : 0;
    Redraw();
}

QAction* CorBtnColor::addItem(int command, int before) {
    auto* a = new QAction(m_menu.get());
    tvui::SetDlgCtrlID(a, command);
    const QList<QAction*> items = m_menu->actions();
    m_menu->insertAction(before >= 0 && before < items.size() ? items[before] : nullptr, a);
    return a;
}

// Index arithmetic elsewhere relies on this order of fixed colours, used colours and picker. With
// 16 fixed and 3 used colours there are 20 items, the picker at position 19.
void CorBtnColor::SetColorInf(int colourSet) {
    m_pColorTab = nullptr;
    m_nColorSet = colourSet;
    m_menu->Clear();
    m_nColorNum = colourSet ? 8 : 16;
    for (int i = 0; i < m_nColorNum; ++i) addItem(kFirstCommand + i);
    for (int j = 0; j < CkColorComboBox::_GetUsedColorNum(); ++j) addItem(kUsedCommand + j);
    addItem(kPickerCommand);
    m_nItemCount = int(m_menu->actions().size());
    Redraw();
}

// The table is read again whenever a colour is looked up or matched, so it must stay alive as long
// as the button uses it. A null table gives no colours.
void CorBtnColor::SetColorInf(int count, const COLORREF* table) {
    m_pColorTab = table;
    m_nColorNum = table ? std::max(count, 0) : 0;
    m_menu->Clear();
    for (int i = 0; i < m_nColorNum; ++i) addItem(kFirstCommand + i);
    m_nItemCount = m_nColorNum;
    Redraw();
}

MCOLOR CorBtnColor::GetMColor(int index) const {
    if (index < 0) return m_current;
    if (m_pColorTab) {
        if (index >= m_nColorNum) return CkColorComboBox::UndefColor();
        MCOLOR c;
        c.setRgb(m_pColorTab[index] & 0xFFFFFF, 0, 1);
        return c;
    }
    if (m_menu->actions().isEmpty()) return CkColorComboBox::UndefColor();
    if (index < m_nColorNum) return CkColorComboBox::_GetColor(index, m_nColorSet, m_current);
    const int used = index - m_nColorNum;
    if (used < CkColorComboBox::_GetUsedColorNum()) return CkColorComboBox::_GetUsedColor(used);
    // 401 the picker's colour, 402 the current colour, 403 + i used colour i.
    return CkColorComboBox::_GetColor(index, m_nColorSet, m_current);
}

// Stores the colour and derives the list position from it. It neither calls OnSelChanged nor
// notifies the owner.
void CorBtnColor::SetMColor(const MCOLOR& colour) {
    m_current = colour;
    if (CkColorComboBox::IsUndefColor(colour)) {
        m_nCurSel = -1;
    } else if (m_pColorTab) {
        m_nCurSel = -1;
        // The first match wins when the table holds a colour twice; without a match the selection
        // stays -1 while m_current keeps the colour.
        for (int i = 0; i < m_nColorNum; ++i)
            if ((m_pColorTab[i] & 0xFFFFFF) == colour.Rgb(0)) {
                m_nCurSel = i;
                break;
            }
    } else if (m_menu->actions().isEmpty()) {
        m_nCurSel = -1;
    } else {
        const int p = CkColorComboBox::_ListPosition(colour, m_nColorSet, m_nColorNum);
        if (p >= 0) {
            m_nCurSel = p;
        } else {
            // A colour in no list is counted as if its own item and the picker followed the lists:
            // with 16 fixed and 3 used colours the count is 21 and the selection 19. The item
            // itself is added in OnMenuBegin.
            const int used = CkColorComboBox::_GetUsedColorNum();
            m_nItemCount = used + m_nColorNum + 2;
            m_nCurSel = used + m_nColorNum;
        }
    }
    Redraw();
}

// Takes a plain list position or a menu index of 400 and up, and turns the second kind into a
// position. A negative index clears the selection but keeps m_current, since GetMColor returns
// m_current for it.
int CorBtnColor::SelectIndex(int index) {
    if (index == 400 || index == 401) return -1;
    // With 16 fixed and 3 used colours currentPos is 19. Index 402 maps to 19 if the count exceeds
    // 20, that is, if the current colour has its own item; index 404 becomes 16 + 1 = 17.
    const int currentPos = m_nColorNum + CkColorComboBox::_GetUsedColorNum();
    if (index == 402 && m_nItemCount > currentPos + 1)
        index = currentPos; // where item 502 stands
    else if (index > 402)
        index = m_nColorNum + (index - 403);
    if (index >= m_nItemCount) {
        m_nCurSel = -1;
        Redraw();
        return -1;
    }
    if (index != m_nCurSel) {
        m_nCurSel = index;
        m_current = GetMColor(index);
        OnSelChanged();
    }
    Redraw();
    return m_nCurSel;
}

int CorBtnColor::OnMenuBegin(int curSel) {
    if (CkColorComboBox::IsUndefColor(m_current)) return CorBtn2Part::OnMenuBegin(curSel);
    if (m_pColorTab) {
        SetMColor(m_current);
        return CorBtn2Part::OnMenuBegin(m_nCurSel);
    }
    // base is the item count without the current-colour item, so n == base means that item is
    // absent and n > base that it is present.
    const int used = CkColorComboBox::_GetUsedColorNum(), base = used + m_nColorNum + 1;
    const int p = CkColorComboBox::_ListPosition(m_current, m_nColorSet, m_nColorNum);
    m_nCurSel = p;
    const QList<QAction*> items = m_menu->actions();
    const int n = int(items.size());
    if (p < 0 && n == base) {
        // The current colour in no list: item 502 before the picker.
        addItem(kCurrentCommand, n - 1);
        // The new item takes the picker's old place: with n = 20 it is inserted at 19, and 20 + 1
        // - 2 = 19 selects it.
        m_nCurSel = n + 1 - 2;
    } else if (p >= 0 && n > base) {
        // items is a snapshot, so removing from the menu does not disturb the loop. removeAction
        // just detaches the action; the delete frees it.
        for (QAction* a : items)
            if (tvui::GetDlgCtrlID(a) == kCurrentCommand) {
                m_menu->removeAction(a);
                delete a;
            }
    }
    m_nItemCount = int(m_menu->actions().size());
    return CorBtn2Part::OnMenuBegin(m_nCurSel);
}

// Returns 0 in each case, which keeps the base from selecting and notifying a second time.
// Cancelling the picker changes nothing and posts no notification.
int CorBtnColor::OnMenuClose(int index) {
    if (index != kPickerCommand - kFirstCommand) {
        SelectIndex(index);
        PostNotify();
        return 0;
    }
    MCOLOR chosen;
    if (CkColorComboBox::_PickColor(this, m_current, m_nColorSet, chosen) != IDOK) return 0;
    SetMColor(chosen);
    PostNotify();
    return 0;
}

LRESULT CorBtnColor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CB_SETCURSEL:
        return SelectIndex(int(wParam));
    case KWM_OCTRLMCOLOR:
        return CkColorComboBox::AnswerOctrlMColor(m_current, wParam, lParam,
                                                  [this](const MCOLOR& c) { SetMColor(c); });
    default:
        break;
    }
    return CorBtn2Part::WindowProc(message, wParam, lParam);
}

QString CorBtnColor::ColorLabel(const MCOLOR& colour) {
    if (CkColorComboBox::IsUndefColor(colour)) return QStringLiteral("---");
    const int index = colour.Index(0);
    return index > 255 ? QStringLiteral("Y%1").arg(index - 255) : QString::number(index);
}

void CorBtnColor::DrawButtonFaceEnd(QPainter* dc, const CRect& rect, UINT flags) {
    const bool small = height() < 25;
    CRect r = rect;
    if (!small) r.DeflateRect(2, 2, 2, 2);
    const int strip = small ? 5 : 6;
    // The swatch lies along the bottom. In a small button with r from 2 to 20 it takes rows 15 to
    // 19, and the label gets the 11 rows from 4 to 14.
    const QRect swatch(r.left, r.bottom - strip, r.Width(), strip);
    dc->save();
    if (CkColorComboBox::IsUndefColor(m_current)) {
        dc->fillRect(swatch, Qt::white);
        dc->setPen(QPen(Qt::black, 0));
        dc->setBrush(Qt::NoBrush);
        dc->drawRect(swatch.adjusted(0, 0, -1, -1));
    } else {
        dc->fillRect(swatch, tvui::toQColor(m_current.Rgb(0)));
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(small ? 12 : 15);
    dc->setFont(f);
    dc->setPen(tvui::toQColor(GetSysColor((flags & ORBS_UNDEF) ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT)));
    const int top = r.top + 2;
    dc->drawText(QRect(r.left, top, r.Width() + 2, std::max(0, swatch.top() - top)),
                 Qt::AlignCenter | Qt::TextSingleLine, ColorLabel(m_current));
    dc->restore();
}

// ---- CorBtnLayer

namespace {
QStringList layerNames() {
    QStringList names;
    for (int i = 1; i <= 9; ++i) names << QStringLiteral("L%1").arg(i);
    return names;
}
} // namespace

CorBtnLayer::CorBtnLayer(QWidget* parent)
    : CorBtn2Part(QStringLiteral("L1"), nullptr, TRUE, parent), m_menu(plainMenu(layerNames())) {
    m_pMenu = m_menu.get();
    m_nItemCount = 9;
}

void CorBtnLayer::OnSelChanged() { SetCaption(QStringLiteral("L%1").arg(m_nCurSel + 1)); }

// ---- CorBtnLinPen

CorBtnLinPen::CorBtnLinPen(QWidget* parent)
    : CorBtn2Part(CkPenComboBox::PenName(0), nullptr, TRUE, parent), m_menu(std::make_unique<CorMenuPenList>()) {
    for (int i = 0; i < CorMenuPenList::kPens; ++i)
        appendItem(m_menu.get(), CkPenComboBox::PenName(i), kFirstCommand + i);
    m_pMenu = m_menu.get();
    m_nItemCount = CorMenuPenList::kPens;
}

// An array that is given must hold kPens entries; a null one leaves the menu's present values.
void CorBtnLinPen::SetPenInf(const MCOLOR* colours, const double* widths) {
    for (int i = 0; i < CorMenuPenList::kPens; ++i) {
        if (colours) m_menu->m_colors[i] = colours[i];
        if (widths) m_menu->m_widths[i] = widths[i];
    }
}

void CorBtnLinPen::OnSelChanged() {
    const bool valid = m_nCurSel >= 0 && m_nCurSel < std::min(m_nItemCount, int(CorMenuPenList::kPens));
    SetCaption(valid ? CkPenComboBox::PenName(m_nCurSel) : blankCaption());
}

// ---- CorBtnLinType

CorBtnLinType::CorBtnLinType(QWidget* parent)
    : CorBtn2Part(tvui::LineTypeName(0), nullptr, TRUE, parent), m_menu(std::make_unique<CorMenuLinType>()) {
    m_pMenu = m_menu.get();
}

void CorBtnLinType::SetLineTypeTab(int count, const int* table) {
    m_pTable = table;
    m_nItemCount = std::max(count, 0);
    m_menu->Clear();
    for (int i = 0; i < m_nItemCount; ++i) {
        // The line-type number is stored in the item, so OnSelChanged does not need the table: for
        // a table of 3 and 7 the second item carries 7, and the caption names type 7.
        const int number = table ? table[i] : i;
        appendItem(m_menu.get(), tvui::LineTypeName(number), kFirstCommand + i)->setData(number);
    }
    Redraw();
}

void CorBtnLinType::OnSelChanged() {
    // The caption names the chosen item's line type, as the item itself does.
    const QList<QAction*> items = m_menu->actions();
    if (m_nCurSel < 0 || m_nCurSel >= m_nItemCount || m_nCurSel >= items.size()) {
        SetCaption(blankCaption());
        return;
    }
    SetCaption(tvui::LineTypeName(items[m_nCurSel]->data().toInt()));
}

// ---- CorBtnMenu

CorBtnMenu::CorBtnMenu(QWidget* parent)
    : CorBtn2Part(QString(), nullptr, TRUE, parent), m_menu(std::make_unique<QMenu>()) {
    appendItem(m_menu.get(), QString(), kFirstCommand);
    m_pMenu = m_menu.get();
    m_nItemCount = 1;
}

void CorBtnMenu::SetMenuText(const QString& text, int selection) {
    m_menu->clear();
    QStringList pieces;
    if (!text.isEmpty()) {
        pieces = text.split(QChar(10));
        // A text of A, line feed, B, line feed splits into three pieces, and the empty last one is
        // dropped. An empty line in the middle stays as an item, so indexes still match the lines.
        if (pieces.last().isEmpty()) pieces.removeLast();
    }
    for (int i = 0; i < pieces.size(); ++i) appendItem(m_menu.get(), pieces[i], kFirstCommand + i);
    m_nItemCount = int(pieces.size());
    // A selection outside the items leaves m_nCurSel as it was. The caption is rebuilt either way,
    // because the item at that index may have a new text or be gone.
    if (selection >= 0 && selection < m_nItemCount) m_nCurSel = selection;
    OnSelChanged();
    Redraw();
}

void CorBtnMenu::OnSelChanged() {
    QString caption = blankCaption();
    const QList<QAction*> items = m_menu->actions();
    if (m_nCurSel >= 0 && m_nCurSel < m_nItemCount && m_nCurSel < items.size()) {
        caption = items[m_nCurSel]->text().left(1024);
        // A Qt menu shows what follows a tab in its shortcut column, so an item Open, tab, Ctrl+O
        // gives the caption Open.
        const int tab = int(caption.indexOf(QChar(9)));
        if (tab >= 0) caption.truncate(tab);
    }
    SetCaption(caption);
}

// ---- CorBtnRCMode, CorBtnXYMode

CorBtnRCMode::CorBtnRCMode(QWidget* parent)
    : CorBtn2Part(QStringLiteral("実"), nullptr, TRUE, parent),
      m_menu(plainMenu({QStringLiteral("実要素"), QStringLiteral("仮要素")})) {
    m_pMenu = m_menu.get();
    m_nItemCount = 2;
}

void CorBtnRCMode::OnSelChanged() {
    SetCaption(m_nCurSel == 0 ? QStringLiteral("実") : m_nCurSel == 1 ? QStringLiteral("仮") : blankCaption());
}

CorBtnXYMode::CorBtnXYMode(QWidget* parent)
    : CorBtn2Part(QStringLiteral("絶対座標"), nullptr, TRUE, parent),
      m_menu(plainMenu({QStringLiteral("絶対座標"), QStringLiteral("相対座標")})) {
    m_pMenu = m_menu.get();
    m_nItemCount = 2;
}

void CorBtnXYMode::OnSelChanged() {
    const QList<QAction*> items = m_menu->actions();
    SetCaption(m_nCurSel >= 0 && m_nCurSel < 2 ? items[m_nCurSel]->text() : blankCaption());
}

// ---- CorBtnBmpList

namespace {
QSize g_faceSize; // the first picture any picture-list button measured
} // namespace

CorBtnBmpList::CorBtnBmpList(QWidget* parent)
    : CorBtn2Part(UINT(0), nullptr, TRUE, parent), m_menu(std::make_unique<CorMenuBmpList>()) {
    m_pMenu = m_menu.get();
    m_wState &= ~ORBS_DROPPART;
}

QSize CorBtnBmpList::FaceSize() { return g_faceSize; }
void CorBtnBmpList::ResetFaceSize() { g_faceSize = QSize(); }

void CorBtnBmpList::SetBitmap(int count, QImage** bitmaps, const QString* texts) {
    if (count <= 0 || !bitmaps) return;
    // From here the images belong to the button, which hands them to the menu, so a pointer must
    // not appear twice in the array. The early return above takes nothing and keeps the old
    // pictures.
    std::vector<std::unique_ptr<QImage>> taken;
    for (int i = 0; i < count; ++i) taken.emplace_back(bitmaps[i]);
    fill(count, std::move(taken), texts);
}

void CorBtnBmpList::SetBitmap(int count, const UINT* ids, const QString* texts) {
    if (count <= 0 || !ids) return;
    // Id 0 gives a null entry instead of being skipped, so item indexes stay equal to positions in
    // ids.
    std::vector<std::unique_ptr<QImage>> loaded;
    for (int i = 0; i < count; ++i)
        loaded.push_back(ids[i] ? std::make_unique<QImage>(tvui::LoadResBitmap(ids[i])) : nullptr);
    fill(count, std::move(loaded), texts);
}

void CorBtnBmpList::fill(int count, std::vector<std::unique_ptr<QImage>> bitmaps, const QString* texts) {
    m_nItemCount = count;
    m_menu->RemoveAll();
    for (int i = 0; i < count; ++i) m_menu->Append(std::move(bitmaps[size_t(i)]), texts ? texts[i] : QString());
    Redraw();
}

BOOL CorBtnBmpList::_LoadImage(BOOL, QImage& bitmap, CRect& src) {
    const QImage* picture = m_menu->Bitmap(m_nCurSel);
    if (!picture) return FALSE;
    // The first picture with a real size fixes the source area for later faces too, until
    // ResetFaceSize. An empty picture does not count, and the next one is measured instead.
    if (g_faceSize.isEmpty()) g_faceSize = picture->size();
    bitmap = *picture; // shares the menu's picture
    src = CRect(0, 0, g_faceSize.width(), g_faceSize.height());
    return TRUE;
}

// Drops just this reference; the menu keeps its picture.
void CorBtnBmpList::_FreeImage(QImage& bitmap) { bitmap = QImage(); }
