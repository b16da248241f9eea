/*
 * Lets the user pick one palette colour with the mouse or by typing. CalcCellSize fixes a cell
 * raster, from which HitTest turns a point into a position and CellRect turns a position back into
 * a rectangle, so those two must stay inverse to each other. Mouse events and typed text end in
 * the dialog's SetCurColor, which either only updates the status line or also stores the position,
 * moves the frame and fills the edit. Positions count from 0, MCOLOR indices and typed numbers
 * from 1.
 */
#include "ui/dialogs/sel_color_dialog.h"

#include "db/draw/kui.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/sys_color.h"
#include "ui/settings/ui_gdi_set.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Rows of the large palette: the position offset k of each row in a column (9 + 10c + k).
constexpr int kSelColRowOffset[10] = {8, 6, 4, 2, 0, 1, 3, 5, 7, 9};
// The extra column, top to bottom.
constexpr int kSelColExtra[7] = {8, 254, 253, 252, 251, 250, 249};
constexpr int kSelColGapY = 12; // between the fifth and sixth row
constexpr int kSelColGapX = 8;  // before the extra column
constexpr int kSelColFirstUser = 255;

// Colour names of the typed entry, index 1 to 8 ("白" and "黒" both 1).
constexpr const char16_t* kSelColNames[] = {u"白", u"黒", u"赤", u"緑", u"黄", u"青", u"紫", u"水", u"灰"};
// Runs parallel to kSelColNames: entry i is the index for name i, so a name added to one array
// needs its entry in the other.
constexpr int kSelColNameIndex[] = {1, 1, 2, 3, 4, 5, 6, 7, 8};

bool validPosition(int position) { return position >= 0 && position < CDlgSelColor::kPositions; }

// The template in pixels: the large palette's rectangle is not a multiple of its raster; the
// dialog shrinks it when it opens.
const QRect kSelColPalette(8, 24, 365, 176);
constexpr int kSelColRight = 385;

} // namespace

COLORREF _kPaletteColorAt(int position) {
    if (!validPosition(position)) return 0;
    return (CKUi::sm_rgbFrg != 0 ? CKUi::sm_rgbRs : CKUi::sm_rgbs)[std::size_t(position)];
}

// ---- CBtnColorPal

CBtnColorPal::CBtnColorPal(int kind, QWidget* parent) : QPushButton(parent), CKWnd(this), m_nKind(kind) {
    // Tracking delivers move events with no button held down, which the status line needs to
    // follow the pointer.
    setMouseTracking(true);
    setAutoDefault(false);
    setFocusPolicy(Qt::NoFocus);
}

// Null when the top-level window is not a CDlgSelColor; the callers test for that and then do
// nothing.
CDlgSelColor* CBtnColorPal::owner() const { return dynamic_cast<CDlgSelColor*>(window()); }

// Must run before hit tests, painting or framing can work, since all of them give up while the
// cell size is 0.
void CBtnColorPal::CalcCellSize() {
    const int w = width(), h = height();
    if (m_nKind == 0) {
        // 25 is the 24 columns plus the extra one. The template size 365 x 176 gives cells of (365
        // - 8) / 25 = 14 by (176 - 12) / 10 = 16, and the button shrinks to 14 * 25 + 8 = 358 by
        // 16 * 10 + 12 = 172.
        m_nCellW = std::max(0, (w - kSelColGapX) / 25);
        m_nCellH = std::max(0, (h - kSelColGapY) / 10);
        resize(m_nCellW * 25 + kSelColGapX, m_nCellH * 10 + kSelColGapY);
    } else {
        m_nCellW = w / 8;
        m_nCellH = h;
    }
}

int CBtnColorPal::HitTest(const QPoint& pt) const {
    const int x = pt.x(), y = pt.y();
    if (x < 0 || y < 0 || x >= width() || y >= height() || m_nCellW <= 0 || m_nCellH <= 0) return -1;
    if (m_nKind != 0) {
        // The division in CalcCellSize can leave a few pixels at the right end: a strip 172 wide
        // has cells of 21, so x = 170 would give cell 8. The limit counts that remainder to the
        // last cell.
        const int cell = std::min(x / m_nCellW, 7);
        return m_nKind == 2 ? cell + kSelColFirstUser : cell;
    }
    const int cw = m_nCellW, ch = m_nCellH;
    if (x < 24 * cw) {
        const int column = std::min(x / cw, 23);
        int row;
        // With cells 16 high, y 0-79 are rows 0-4, 80-91 is the gap and 92-171 are rows 5-9; y =
        // 100 gives 5 + (100 - 80 - 12) / 16 = row 5.
        if (y < 5 * ch) row = y / ch;
        else if (y >= 5 * ch + kSelColGapY && y < 10 * ch + kSelColGapY) row = 5 + (y - 5 * ch - kSelColGapY) / ch;
        else return -1;
        // Each column holds ten consecutive positions, but the rows show them out of order. Column
        // 2, row 0 gives 9 + 20 + 8 = position 37.
        return 9 + 10 * column + kSelColRowOffset[row];
    }
    const int left = 24 * cw + kSelColGapX;
    if (x < left || x >= left + cw) return -1;
    // Starting three cells plus the gap down makes the seven cells end level with the tenth row:
    // with cells 16 high, 60 + 7 * 16 = 172.
    const int top = 3 * ch + kSelColGapY;
    if (y < top || y >= top + 7 * ch) return -1;
    return kSelColExtra[(y - top) / ch];
}

// Also serves as the test of which button a position belongs to: the strips accept only their own
// eight, the large palette 8-254, so no position has a cell in two buttons.
bool CBtnColorPal::CellRect(int position, QRect& cell) const {
    if (!validPosition(position) || m_nCellW <= 0 || m_nCellH <= 0) return false;
    const int cw = m_nCellW, ch = m_nCellH;
    if (m_nKind == 1 || m_nKind == 2) {
        const int first = m_nKind == 2 ? kSelColFirstUser : 0;
        if (position < first || position >= first + 8) return false;
        cell = QRect((position - first) * cw, 0, cw, ch);
        return true;
    }
    // The extra column is looked up first because its positions, 8 and 249-254, lie outside the
    // regular block of 9-248 computed below.
    for (int j = 0; j < 7; ++j)
        if (kSelColExtra[j] == position) {
            cell = QRect(24 * cw + kSelColGapX, 3 * ch + kSelColGapY + j * ch, cw, ch);
            return true;
        }
    if (position < 9 || position > 248) return false;
    const int column = (position - 9) / 10, k = (position - 9) % 10;
    // Reverses HitTest: position 37 gives column 28 / 10 = 2 and k = 8, which is found at row 0.
    // The search always succeeds because kSelColRowOffset holds each of 0-9 once.
    const int row = int(std::find(std::begin(kSelColRowOffset), std::end(kSelColRowOffset), k) - kSelColRowOffset);
    cell = QRect(column * cw, row * ch + (row >= 5 ? kSelColGapY : 0), cw, ch);
    return true;
}

void CBtnColorPal::DrawCurFrame(int position) {
    QRect cell;
    if (position < 0 || !CellRect(position, cell)) {
        if (m_nHilite != -1) {
            m_nHilite = -1;
            update();
        }
        return;
    }
    m_nHilite = position;
    update();
    // Passing FALSE matters: with TRUE, SetCurColor would call DrawCurFrame again and the two
    // would recurse without end.
    if (CDlgSelColor* dlg = owner()) dlg->SetCurColor(position, FALSE);
}

void CBtnColorPal::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = tvui::toQColor(GetSysColor(COLOR_BTNFACE));
    p.fillRect(rect(), face);
    if (m_nCellW <= 0 || m_nCellH <= 0) return;
    auto drawCell = [&](int position) {
        QRect cell;
        if (!CellRect(position, cell)) return;
        p.fillRect(cell, tvui::toQColor(_kPaletteColorAt(position)));
        // right() and bottom() of a QRect are the last pixels inside it, so these two fills leave
        // a one-pixel line in the face colour between neighbouring cells.
        p.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), face);
        p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), face);
    };
    if (m_nKind == 0) {
        for (int position = 8; position <= 254; ++position) drawCell(position);
    } else {
        const int first = m_nKind == 2 ? kSelColFirstUser : 0;
        for (int i = 0; i < 8; ++i) drawCell(first + i);
    }
    QRect cell;
    if (m_nHilite >= 0 && CellRect(m_nHilite, cell)) {
        // The frame sits two pixels inside the cell, clear of the separator lines, and is left out
        // when the cell is too small to hold it.
        const QRect inner = cell.adjusted(2, 2, -2, -2);
        if (inner.width() > 0 && inner.height() > 0) {
            p.setPen(tvui::toQColor(_ContrastColor(_kPaletteColorAt(m_nHilite))));
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen draws drawRect one pixel beyond the rectangle's width and height, so
            // both are reduced by one to stay inside.
            p.drawRect(inner.adjusted(0, 0, -1, -1));
        }
    }
}

// Only previews a colour; the chosen position stays. Over a gap nothing is sent, so the status
// line keeps the last colour shown.
void CBtnColorPal::mouseMoveEvent(QMouseEvent* e) {
    const int position = HitTest(e->position().toPoint());
    if (position >= 0)
        if (CDlgSelColor* dlg = owner()) dlg->SetCurColor(position, FALSE);
}

// The press itself selects, without waiting for the release. The QPushButton handlers are not
// called here or on release, so a mouse click neither pushes the button down nor emits clicked().
void CBtnColorPal::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int position = HitTest(e->position().toPoint());
    if (position >= 0)
        if (CDlgSelColor* dlg = owner()) dlg->SetCurColor(position, TRUE);
}

void CBtnColorPal::mouseReleaseEvent(QMouseEvent*) {}

// Selects again before confirming, so the result is the cell under this second click even if the
// pointer has moved since the first.
void CBtnColorPal::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int position = HitTest(e->position().toPoint());
    if (position < 0) return;
    if (CDlgSelColor* dlg = owner()) {
        dlg->SetCurColor(position, TRUE);
        dlg->OnOK();
    }
}

// ---- CDlgSelColor

CDlgSelColor::CDlgSelColor(QWidget* parent) : CqnDialogAw(IDD, parent) {
    setWindowTitle(QStringLiteral(u"色選択"));
}

CDlgSelColor::~CDlgSelColor() = default;

void CDlgSelColor::SetMColor(const MCOLOR& colour) {
    const int index = colour.Index(0);
    // An undefined (-1), reset (0) or damaged index has no cell.
    m_nCurIndex = (index >= 1 && index <= kPositions) ? index - 1 : -1;
}

MCOLOR CDlgSelColor::GetMColor() const {
    MCOLOR colour;
    colour.setIndex(validPosition(m_nCurIndex) ? m_nCurIndex + 1 : 0);
    return colour;
}

void CDlgSelColor::BuildTemplate() {
    // An id of 0 means the control gets none and cannot be found through GetDlgItem later.
    auto place = [this](QWidget* w, int id, const QRect& r) {
        if (id) tvui::SetDlgCtrlID(w, id);
        w->setGeometry(r);
        return w;
    };
    place(new QLabel(QStringLiteral(u"Ｃｅｌｅｓｔ カラー　インデックス："), this), 0, QRect(8, 4, 360, 18));
    m_pPal[0] = new CBtnColorPal(0, this);
    place(m_pPal[0], IDC_PALETTE, kSelColPalette);
    place(new QLabel(QStringLiteral(u"システム色："), this), IDC_LABEL_SYSTEM, QRect(8, 208, 170, 18));
    m_pPal[1] = new CBtnColorPal(1, this);
    place(m_pPal[1], IDC_SYSTEM, QRect(8, 228, 172, 22));
    place(new QLabel(QStringLiteral(u"ユーザー色："), this), IDC_LABEL_USER, QRect(196, 208, 170, 18));
    m_pPal[2] = new CBtnColorPal(2, this);
    place(m_pPal[2], IDC_USER, QRect(196, 228, 172, 22));

    auto* status = new QLabel(QStringLiteral(u"ＲＧＢ（赤・緑・青）：　255,255,255"), this);
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(status, IDC_STATUS, QRect(kSelColRight, 24, 190, 56));
    auto* label = new QLabel(QStringLiteral(u"色(&C)："), this);
    place(label, IDC_LABEL_COLOR, QRect(kSelColRight, 92, 190, 18));
    m_edit = new CqnEdit(this);
    place(m_edit, IDC_EDIT, QRect(kSelColRight, 112, 110, 22));
    // The buddy makes the label's &C mnemonic move the focus to the edit.
    label->setBuddy(m_edit);
    m_edit->SetAttr(QNEDIT_ENTER);
    const std::pair<int, const char16_t*> buttons[] = {{IDOK, u"OK"}, {IDCANCEL, u"キャンセル"}, {IDHELP, u"ヘルプ(&H)"}};
    int y = 152;
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        place(b, id, QRect(kSelColRight, y, 110, 26));
        y += 32;
    }
    setFixedSize(kSelColRight + 198, 262);
}

BOOL CDlgSelColor::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    // The width is taken before CalcCellSize resizes the palette. From 365 to 358 gives dx = -7,
    // so the controls to the right move 7 pixels left and the dialog becomes 7 narrower.
    const int before = m_pPal[0]->width();
    for (CBtnColorPal* pal : m_pPal) pal->CalcCellSize();
    const int dx = m_pPal[0]->width() - before;
    if (dx != 0) {
        for (int id : {IDC_STATUS, IDC_LABEL_COLOR, IDC_EDIT, int(IDOK), int(IDCANCEL), int(IDHELP)})
            if (QWidget* w = GetDlgItem(id)) w->move(w->x() + dx, w->y());
        setFixedSize(width() + dx, height());
    }
    // Comes after CalcCellSize because the frame needs valid cell sizes. Without an earlier
    // SetMColor the position is 0, so index 1 starts out selected.
    if (m_nCurIndex >= 0) SetCurColor(m_nCurIndex, TRUE);
    return TRUE;
}

void CDlgSelColor::SetCurColor(int position, BOOL select, int, int) {
    if (!validPosition(position)) return;
    const COLORREF rgb = _kPaletteColorAt(position);
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    QString status;
    if (position < 8)
        status = QStringLiteral(u"ｼｽﾃﾑ色,  ｲﾝﾃﾞｯｸｽ: %1,  RGB: %2,%3,%4").arg(position + 1);
    else if (position >= kSelColFirstUser)
        status = QStringLiteral(u"ﾕｰｻﾞｰ色,  ｲﾝﾃﾞｯｸｽ: Y%1,  RGB: %2,%3,%4").arg(position - 254);
    else
        status = QStringLiteral(u"ｲﾝﾃﾞｯｸｽ: %1,  RGB: %2,%3,%4").arg(position + 1);
    // The first arg() has already replaced %1, so these three fill %2 to %4 in the order red,
    // green, blue.
    if (auto* label = dynamic_cast<QLabel*>(GetDlgItem(IDC_STATUS))) label->setText(status.arg(r).arg(g).arg(b));
    if (!select) return;
    m_nCurIndex = position;
    for (CBtnColorPal* pal : m_pPal) {
        if (!pal) continue;
        QRect cell;
        // Exactly one button has a cell for the position; the others get -1, which removes a frame
        // left from an earlier choice.
        pal->DrawCurFrame(pal->CellRect(position, cell) ? position : -1);
        pal->update();
    }
    if (m_edit)
        m_edit->SetWindowText(position >= kSelColFirstUser ? QStringLiteral("Y%1").arg(position - 254)
                                                          : QString::number(position + 1));
}

// Names must match the whole text, whereas numbers need only lead it: "12abc" gives 12. Empty
// text, an unknown word or a number out of range gives 0, which is free for this because indices
// start at 1.
int CDlgSelColor::ParseColorText(const QString& text) const {
    if (text.isEmpty()) return 0;
    for (std::size_t i = 0; i < std::size(kSelColNames); ++i) {
        if (text != QStringView(kSelColNames[i])) continue;
        if (kSelColNameIndex[i] != 1) return kSelColNameIndex[i];
        // "白" and "黒" both name index 1, as it looks on this palette.
        const bool black = (_kPaletteColorAt(0) & 0xFFFFFF) == 0;
        // i is 0 for "白" and 1 for "黒". When position 0 is black, "黒" gives 1 and "白" is refused
        // with 0; on any other colour it is the reverse.
        return (i == 1) == black ? 1 : 0;
    }
    // The leading digits (at most nine, so that no number overflows).
    auto leadingNumber = [](QStringView s) {
        // Yields -1 for no digits or more than nine, so both fail the range checks of the callers.
        int n = 0, digits = 0;
        for (QChar c : s) {
            if (c < u'0' || c > u'9') break;
            if (++digits > 9) return -1;
            n = n * 10 + (c.unicode() - u'0');
        }
        return digits == 0 ? -1 : n;
    };
    if (text.front() == u'Y' || text.front() == u'y') {
        // "Y3" gives 255 + 3 = 258, that is position 257, which SetCurColor shows as Y3 again. The
        // same colour can also be typed as 258.
        const int n = leadingNumber(QStringView(text).mid(1));
        return (n >= 1 && n <= 8) ? kSelColFirstUser + n : 0;
    }
    const int n = leadingNumber(text);
    return (n >= 1 && n <= kPositions) ? n : 0;
}

void CDlgSelColor::DoEditEntkey(UINT id) {
    if (int(id) != IDC_EDIT || !m_edit) {
        CqnDialogAw::DoEditEntkey(id);
        return;
    }
    const QString text = m_edit->text();
    // The text is copied before the edit is cleared. A refused entry therefore leaves an empty
    // edit and an open dialog, while an accepted one is written back by SetCurColor.
    m_edit->SetWindowText(QString());
    const int index = ParseColorText(text);
    if (index == 0) return;
    SetCurColor(index - 1, TRUE);
    OnOK();
}
