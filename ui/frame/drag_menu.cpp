/*
 * Shows a small pop-up of rows of cells around a screen point and turns a mouse release into a
 * command message to the host or an option packet. The content comes from registered tables:
 * DragMenuShow picks one with chooseTable, showTable measures it and places the window, and
 * addRows makes the cells. MouseMove then tracks cells, MouseAction acts on one or moves to
 * another table, and DragMenuHide gives back the cursor and the switches changed while showing.
 * The tables are also written to at run time (links, texts, remembered values), so they must be
 * writable and outlive the menu. DragMenuInit and AddMenuInfo have to come before the first
 * showing.
 */
#include "ui/frame/drag_menu.h"

#include "db/geom/mvar.h"
#include "ui/frame/cmd_pack.h"
#include "ui/frame/frame_msgs.h"
#include "ui/frame/menu_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_drag_menu.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Option-value exchange kinds of the packet.
enum DragMenuPackKind : int {
    kDmPackGet = 0,
    kDmPackDialog = 2,
    kDmPackDimSubCmd = 3,
    // The status kinds are asked through QueryStatus, which reads the answer from the packet's
    // index field.
    kDmPackDimStatus = 4,
    kDmPackCmdStatus = 5,
    kDmPackOptionStatus = 6,
    kDmPackSet = 7,
};

// Dimension dialogs are numbered after the sub-commands.
constexpr int kDmDimDialogBase = 10;

// Entries that, first in a row, stand alone and make no cells.
bool dmIsMarker(int kind) {
    return kind == kDmTitle || kind == kDmGap || kind == kDmValueFromOption || kind == kDmCurrentValue ||
           kind == kDmCondition || kind == kDmColor;
}
// Relies on kArmLeft being the lowest and kArmTop the highest of these keys. Menus in this range
// get their commands from the profile through m_arm.
bool dmIsArm(int key) { return key <= CkProfileDragMenu::kArmTop && key >= CkProfileDragMenu::kArmLeft; }
// Relies on the numeric order of the kinds. Moving a kind across this limit changes which slot
// hover puts it in and whether a release on it acts.
bool dmIsValueKind(int kind) { return kind < kDmDimSubCmd; }
bool dmIsNavigation(int kind) {
    return kind == kDmBack || kind == kDmTop || kind == kDmSubMenu || kind == kDmDimSubMenu;
}
// Three values stand for an unused slot; armCommand turns them all into 0, so callers test one
// value only.
bool dmIsEmptySlot(UINT id) { return id == 0 || id == CkProfileDragMenu::kEmpty || id == UINT(-1); }

// The data field holds a pointer or a number depending on the entry's kind, so this is valid only
// where the kind says it is a table.
CqnDragMenuItemInfo* dmTableOf(intptr_t data) { return reinterpret_cast<CqnDragMenuItemInfo*>(data); }

// Entry `index` of an integer array ended by kDragMenuArrayEnd; `missing` beyond its end.
int dmIntAt(intptr_t data, int index, int missing) {
    const auto* values = reinterpret_cast<const int*>(data);
    if (!values || index < 0) return missing;
    // The length is not stored, so the walk must start at the front and stop at the end mark. With
    // {5, 7, end}, index 1 gives 7 and index 2 gives `missing`.
    for (int i = 0; values[i] != kDragMenuArrayEnd; ++i) {
        if (i == index) return values[i];
    }
    return missing;
}
// Entry `index` of a text array ended by a null text; null beyond its end.
const char16_t* dmTextAt(intptr_t data, int index) {
    const auto* texts = reinterpret_cast<const char16_t* const*>(data);
    if (!texts || index < 0) return nullptr;
    for (int i = 0; texts[i]; ++i) {
        if (i == index) return texts[i];
    }
    return nullptr;
}

// The key comes from a colour entry, into which measureTable has written the key of the menu. A
// key not listed keeps the current colour, so the one set by an earlier menu carries over.
COLORREF dmColorOfKey(int key, COLORREF current) {
    switch (key) {
    case -1: return RGB(255, 255, 0);
    case -2: return RGB(0, 255, 0);
    case -3: return RGB(255, 0, 255);
    case -4: return RGB(0, 255, 255);
    case -5: case -6: case -7: case -8: return RGB(0, 192, 255);
    default: return current;
    }
}

// The step range of a row holds the step.
bool dmHoldsStep(const CqnDragMenuItemStep& row, int step) {
    // A last step of 0 means the first step alone and -1 means no upper end. First 3 with last 0
    // holds only 3, with last -1 it holds 3 and up, and with last 5 it holds 3, 4 and 5.
    if (row.nLastStep == 0) return step == row.nFirstStep;
    if (row.nLastStep == -1) return step >= row.nFirstStep;
    return step >= row.nFirstStep && step <= row.nLastStep;
}

// Unit of width: eight of these set the least menu width, and one is added to each measured text
// as a margin.
const QString kDmWideChar = QStringLiteral("国");

} // namespace

// One row of a table: its entries from first to end (exclusive), grouped by column; entries of
// one group are alternatives of which one shows.
struct CqnDragMenu::Row {
    int first = 0;
    int end = 0;
    bool marker = false;
    // Holds table indices. The number of groups is the number of columns that share the menu
    // width.
    std::vector<std::vector<int>> groups;
};

// ------------------------------------------------------------------------------ the window

CqnDragMenuPart::CqnDragMenuPart(CqnDragMenu* menu, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), CKWnd(this), m_pMenu(menu) {
    // Without tracking, Qt reports moves only while a button is held, and the highlight would stop
    // following once the menu stays open after the release.
    setMouseTracking(true);
}

// Passed on in screen coordinates, because frame and cells each have their own local ones.
void CqnDragMenuPart::mouseMoveEvent(QMouseEvent* event) { m_pMenu->MouseMove(event->globalPosition().toPoint()); }

CqnDragMenuFrame::CqnDragMenuFrame(CqnDragMenu* menu, QWidget* host)
    : CqnDragMenuPart(menu, host, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    // Together with the no-focus flag this leaves the keyboard with the host while the menu is up.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::ArrowCursor);
    // Only a starting size; showTable sets the real rectangle before each showing.
    setGeometry(0, 0, 300, 300);
    setWindowTitle(QString());
}

// Takes the larger of the style's title bar and the font height plus 4, so the title fits even if
// the style reports a low bar. Painting and the window height in showTable must both use this
// value.
int CqnDragMenuFrame::CaptionHeight() {
    const int metric = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
    return std::max(metric, QFontMetrics(QApplication::font()).height() + 4);
}
// A one-pixel border and a three-pixel dialog frame.
int CqnDragMenuFrame::FrameWidth() { return 4; }

// The window is frameless, so the border and caption are painted here, inside the widget's own
// area.
void CqnDragMenuFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, tvui::toQColor(GetSysColor(COLOR_BTNFACE)));
    p.setPen(tvui::toQColor(GetSysColor(COLOR_WINDOWFRAME)));
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle, hence the
    // shrink by 1.
    p.drawRect(all.adjusted(0, 0, -1, -1));
    const int f = FrameWidth();
    const QRect caption(f, f, width() - 2 * f, CaptionHeight());
    p.fillRect(caption, tvui::toQColor(GetSysColor(COLOR_ACTIVECAPTION)));
    p.setPen(tvui::toQColor(GetSysColor(COLOR_CAPTIONTEXT)));
    QFont bold = QApplication::font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
}

// A release on the caption, border or a gap runs nothing here and leaves the menu as it is.
void CqnDragMenuFrame::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// -------------------------------------------------------------------------------- the cells

CqnDragMenuItem::CqnDragMenuItem(CqnDragMenu* menu, QWidget* parent, const QString& text, int kind, int value,
                                 intptr_t data)
    : CqnDragMenuPart(menu, parent), m_nKind(kind), m_nValue(value), m_nData(data),
      m_clrNormal(GetSysColor(COLOR_BTNFACE)), m_clrHighlight(menu->HighlightColor()), m_text(text) {
    // Cells share one id because they are found by screen position and pointer, never by id.
    tvui::SetDlgCtrlID(this, -1);
    setFont(menu->CellFont());
}

// Two cells can be lit at once: the selected value and the hovered command that will use it.
COLORREF CqnDragMenuItem::BackColor() const {
    return (m_pMenu->m_pHover == this || m_pMenu->m_pSelected == this) ? m_clrHighlight : m_clrNormal;
}

void CqnDragMenuItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, tvui::toQColor(BackColor()));
    // Sunken edge: shadow at the top and left, highlight at the bottom and right.
    p.setPen(tvui::toQColor(GetSysColor(COLOR_BTNSHADOW)));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(tvui::toQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(tvui::toQColor(GetSysColor(isEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT)));
    p.drawText(r, Qt::AlignCenter, m_text);
}

// Qt sends the release to the widget that took the press, even if the pointer has moved on. The
// position is therefore passed, and MouseAction looks up the cell that lies there now.
void CqnDragMenuItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        m_pMenu->MouseAction(event->globalPosition().toPoint(), 1);
}

// ---------------------------------------------------------------------------------- the menu

CqnDragMenu::CqnDragMenu() : m_clrHighlight(RGB(255, 255, 0)) {}

// The window's destroyed handler captures this object, so the window has to be deleted here, while
// the menu's members still exist.
CqnDragMenu::~CqnDragMenu() {
    restoreCursor();
    DragMenuClose();
}

BOOL CqnDragMenu::DragMenuInit(QWidget* host, const CqnMenuCmdInfo* cmdTable, int cmdCount,
                               CqnDragMenuItemInfo* common, UINT selectCmd, UINT dimCmd, UINT naviCmd,
                               CkProfileDragMenu* settings, CkProfileOutsideCmd* outside) {
    // The settings are stored even when there is no host and the call fails. A repeated call
    // replaces them but keeps an existing window.
    m_pHost = host;
    m_pCmdTable = cmdTable;
    m_nCmdCount = cmdCount;
    m_pCommon = common;
    m_nSelectCmd = selectCmd;
    m_nDimCmd = dimCmd;
    m_nNaviCmd = naviCmd;
    m_pProfile = settings;
    m_pOutside = outside;
    if (!host) return FALSE;
    if (!m_pFrame) {
        m_pFrame = new CqnDragMenuFrame(this, host);
        // The host owns the window; when it goes, so do the cells, and what showing changed
        // is given back.
        QObject::connect(m_pFrame.data(), &QObject::destroyed, m_pFrame.data(), [this] {
            // The cells are children of the window and already gone or going, so the pointers are
            // only dropped; destroyCells would call into them.
            m_cells.clear();
            m_pHover = m_pSelected = nullptr;
            restoreCursor();
            restoreSwitches();
        });
    }
    return TRUE;
}

// Keeps the pointers without copying. A table ends with column -1 and a step list with command -1.
// If a key is registered twice, DragMenuShow uses the first entry.
void CqnDragMenu::AddMenuInfo(int key, CqnDragMenuItemInfo* table, CqnDragMenuItemStep* steps) {
    auto info = std::make_unique<CqnDragMenuMaganerInfo>();
    info->nKey = key;
    info->pTable = table;
    info->pCurTable = table;
    info->pSteps = steps;
    // Kept only for comparison in DragMenuShow; the rows appended there come from m_pCommon.
    if (key == kKeyCommon) m_pCommonReg = table;
    m_menus.push_back(std::move(info));
}

// While `on` is 0, addRows leaves the column of this command blank.
void CqnDragMenu::InitIdSolid(UINT command, int on) {
    m_nSolidCmd = command;
    m_bSolid = on;
}

// Measuring and cells both take their font here, so the computed widths match what is drawn.
QFont CqnDragMenu::CellFont() const {
    const CqnUiGdiSet* set = _GetUiGdiSet();
    if (set && set->m_fontDragMenu) return set->m_fontDragMenu->font();
    return QApplication::font();
}

QString CqnDragMenu::GetCmdName(UINT id) const { return LookupCmdName(m_pCmdTable, m_nCmdCount, m_pOutside, id); }

bool CqnDragMenu::IsShown() const { return m_pFrame && m_pFrame->isVisible(); }

// ------------------------------------------------------------------------------------ rows

std::vector<CqnDragMenu::Row> CqnDragMenu::rowsOf(const CqnDragMenuItemInfo* table, int key) const {
    // The table has no row marks: a row goes on while the column number rises. Columns 0, 1, 2, 0,
    // 1 give one row of three cells and one of two. Marker entries make a row of their own, and
    // back and top entries follow separate rules below.
    std::vector<Row> rows;
    if (!table) return rows;
    int i = 0;
    while (table[i].nColumn != -1) {
        Row row;
        row.first = i;
        row.groups.push_back({i});
        if (dmIsMarker(table[i].nKind)) {
            row.marker = true;
            row.end = i + 1;
            rows.push_back(std::move(row));
            ++i;
            continue;
        }
        int j = i;
        while (table[j + 1].nColumn != -1) {
            const CqnDragMenuItemInfo& present = table[j];
            const CqnDragMenuItemInfo& next = table[j + 1];
            // Neighbouring back entries are alternatives for one cell, such as values 101 and 102
            // for two commands, from which addRows picks. A negative value is a menu key, and a
            // different value after it ends the row.
            if (present.nKind == kDmBack && next.nKind == kDmBack) {
                if (present.nValue < 0 && present.nValue != next.nValue) break;
                row.groups.back().push_back(j + 1);
            } else if (next.nKind == kDmBack || next.nKind == kDmTop) {
                if (next.nValue != 0 && next.nValue != key) break;
                row.groups.push_back({j + 1});
            } else if (next.nColumn > present.nColumn) {
                row.groups.push_back({j + 1});
            } else {
                break;
            }
            ++j;
        }
        row.end = j + 1;
        rows.push_back(std::move(row));
        i = j + 1;
    }
    return rows;
}

// m_arm must hold the commands of the menu at hand; measure and showTable load it first. A slot
// outside the list counts as empty.
UINT CqnDragMenu::armCommand(int slot) const {
    if (slot < 0 || slot >= int(m_arm.size())) return 0;
    const UINT id = m_arm[size_t(slot)];
    return dmIsEmptySlot(id) ? 0 : id;
}

// The entry receives a pointer into the string's buffer, so the string has to stay in m_armTexts.
// With a local string the entry would point at freed text.
QString CqnDragMenu::armText(CqnDragMenuItemInfo* entry, UINT id) {
    QString& text = m_armTexts[entry];
    text = GetCmdName(id);
    entry->pszText = reinterpret_cast<const char16_t*>(text.utf16());
    return text;
}

// ------------------------------------------------------------------------------- measuring

void CqnDragMenu::CalcWidthMenu(int key) {
    // A fixed width is measured once, for every menu (key 0).
    if (m_pProfile && m_pProfile->IsWidthType() && key != 0) return;

    const QFont font = CellFont();
    const int fontHeight = std::abs(QFontInfo(font).pixelSize());
    const int percent = m_pProfile ? m_pProfile->GetHeight() : 50;
    const int spacing = m_pProfile ? m_pProfile->GetSepWidth() : 0;
    // Whole-number arithmetic: a font height of 12 at 50 percent gives 12 + 6 = 18. The gap is
    // then 18 / 6 = 3, unless the spacing is larger.
    m_nRowHeight = fontHeight + fontHeight * percent / 100;
    m_nGap = std::max(m_nRowHeight / 6, spacing);

    std::map<int, int> widest; // column count -> widest text
    // Only the first eight registered menus count towards the width.
    const int count = std::min<int>(8, int(m_menus.size()));
    bool pastGeneral = false;
    for (int i = 0; i < count; ++i) {
        CqnDragMenuMaganerInfo* menu = m_menus[size_t(i)].get();
        if (key == 0) {
            measure(menu, widest);
        } else if (key == kKeyGeneral) {
            // Registration order matters: the unbroken run of general menus at the front is
            // measured, and after the first other key only common menus are.
            if (!pastGeneral && menu->nKey == kKeyGeneral) {
                measure(menu, widest);
            } else {
                pastGeneral = true;
                if (menu->nKey == kKeyCommon) measure(menu, widest);
            }
        } else if (menu->nKey == key) {
            measure(menu, widest);
        }
    }
    const QFontMetrics fm(font);
    int width = fm.horizontalAdvance(kDmWideChar.repeated(8));
    // Columns are equally wide, so the widest text counts once per column. A widest text of 100
    // alone, 70 in two columns and 40 in three need 100, 140 and 120, and 140 wins.
    for (const auto& [columns, w] : widest) width = std::max(width, w * columns);
    m_nWidth = width;
}

void CqnDragMenu::measure(CqnDragMenuMaganerInfo* menu, std::map<int, int>& widest) {
    // armCommand reads m_arm, so this menu's commands are swapped in for the measuring and the
    // former ones put back at the end.
    const std::vector<UINT> savedArm = m_arm;
    m_arm.clear();
    if (m_pProfile && dmIsArm(menu->nKey)) {
        QList<UINT> ids;
        m_pProfile->GetCmdId(menu->nKey, &ids);
        m_arm.assign(ids.begin(), ids.end());
    }
    // Shared by the base table and all step tables, so a table reached by several ways is handled
    // once.
    std::vector<const CqnDragMenuItemInfo*> seen;
    measureTable(menu->pTable, nullptr, menu, widest, seen);
    if (menu->pSteps) {
        for (const CqnDragMenuItemStep* row = menu->pSteps; row->nCommand != -1; ++row)
            measureTable(row->pTable, nullptr, menu, widest, seen);
    }
    m_arm = savedArm;
}

// Does more than measure: it also fills in the links that MouseAction later follows. It descends
// into submenus, so the width covers every table it can reach and does not change while the user
// moves between them.
void CqnDragMenu::measureTable(CqnDragMenuItemInfo* table, CqnDragMenuItemInfo* parent,
                               CqnDragMenuMaganerInfo* menu, std::map<int, int>& widest,
                               std::vector<const CqnDragMenuItemInfo*>& seen) {
    // Submenus may lead back to a table already visited; without this test the recursion would not
    // end.
    if (!table || std::find(seen.begin(), seen.end(), table) != seen.end()) return;
    seen.push_back(table);
    // Completes the entries before any submenu is entered. Top and back links are written only
    // when empty, so a back entry keeps the first parent it was reached from. With a link of 0,
    // MouseAction would not navigate.
    for (CqnDragMenuItemInfo* e = table; e->nColumn != -1; ++e) {
        if (e->nKind == kDmColor) e->nValue = menu->nKey;
        if (e->nKind == kDmTop && !e->nData) e->nData = reinterpret_cast<intptr_t>(menu->pTable);
        if (e->nKind == kDmBack && !e->nData) e->nData = reinterpret_cast<intptr_t>(parent ? parent : menu->pTable);
    }
    const QFontMetrics fm(CellFont());
    for (const Row& row : rowsOf(table, menu->nKey)) {
        if (row.marker) continue;
        const int columns = int(row.groups.size());
        // This reference stays valid across the recursive call below, because inserting into a
        // std::map does not move its elements.
        int& best = widest[columns];
        auto measureText = [&](const QString& text) { best = std::max(best, fm.horizontalAdvance(text + kDmWideChar)); };
        for (const auto& group : row.groups) {
            for (int index : group) {
                CqnDragMenuItemInfo& e = table[index];
                if (e.nKind == kDmArmSlot) {
                    const UINT id = armCommand(e.nValue);
                    if (id) measureText(GetCmdName(id));
                    continue;
                }
                if (e.pszText) measureText(QString::fromUtf16(e.pszText));
                // All texts of the switch are measured, so the width does not depend on the
                // option's present value.
                if (e.nKind == kDmOptionSwitch) {
                    for (int k = 0; const char16_t* t = dmTextAt(e.nData, k); ++k) measureText(QString::fromUtf16(t));
                }
                if ((e.nKind == kDmSubMenu || e.nKind == kDmDimSubMenu) && e.nData)
                    measureTable(dmTableOf(e.nData), table, menu, widest, seen);
            }
        }
    }
}

// --------------------------------------------------------------------------------- showing

CqnDragMenuItemInfo* CqnDragMenu::chooseTable(const CqnDragMenuMaganerInfo* menu, UINT command, int step,
                                              int subState, bool* found) const {
    // Order of choice: a row matching command, step and sub-state, then the command's default row,
    // then the menu's base table. Say a command has a default row A (first -1, last 0) and a row B
    // for steps 1 to 2, with equal sub-states: step 2 gives B and step 5 gives A.
    CqnDragMenuItemInfo* defaultTable = nullptr;
    CqnDragMenuItemInfo* chosen = nullptr;
    bool inCommand = false;
    if (menu->pSteps) {
        for (const CqnDragMenuItemStep* row = menu->pSteps; row->nCommand != -1; ++row) {
            if (row->nCommand == int(command)) {
                inCommand = true;
                // A first step of -1 marks the default row. It is remembered and the search goes
                // on, unless its own range already holds the step.
                if (row->nFirstStep == -1) {
                    defaultTable = row->pTable;
                    if (row->nSubState == subState && dmHoldsStep(*row, step)) {
                        chosen = row->pTable;
                        break;
                    }
                    continue;
                }
                if (row->nSubState == subState && dmHoldsStep(*row, step)) {
                    chosen = row->pTable;
                    break;
                }
            } else if (inCommand) {
                // The rows of one command must stand together; the search ends at the first row
                // after them.
                break;
            } else if (row->nCommand == 0 && row->nSubState == subState) {
                chosen = row->pTable;
                break;
            }
        }
    }
    if (!chosen) chosen = defaultTable;
    *found = chosen != nullptr;
    // The caller learns through `found` whether the step list decided or the base table is only
    // the fallback.
    return chosen ? chosen : menu->pTable;
}

void CqnDragMenu::DragMenuShow(int key, QPoint screen, UINT command, int step, int subState) {
    // Makes the window again from the stored settings if it has been destroyed since.
    if (!m_pFrame && !DragMenuInit(m_pHost, m_pCmdTable, m_nCmdCount, m_pCommon, m_nSelectCmd, m_nDimCmd,
                                   m_nNaviCmd, m_pProfile, m_pOutside))
        return;
    if (IsShown()) return;
    // Until MouseRButtonUp clears this, moving far away does not hide the menu and a left release
    // is ignored.
    m_bDrag = true;
    CqnDragMenuMaganerInfo* menu = nullptr;
    for (const auto& info : m_menus) {
        if (info->nKey == key) {
            menu = info.get();
            break;
        }
    }
    if (!menu) return;
    m_pCurMenu = menu;
    m_nCurCmd = command;
    bool found = false;
    CqnDragMenuItemInfo* table = chooseTable(menu, command, step, subState, &found);
    menu->pCurTable = table;
    // The common rows go only under the general menu, and not when the chosen table is the common
    // one itself, which would show them twice.
    const bool withCommon = key == kKeyGeneral && command != m_nSelectCmd && command != m_nDimCmd &&
                            m_pCommonReg != table;
    showTable(table, screen, withCommon);
    // Nothing may be changed below if no window came up: DragMenuHide returns early for a hidden
    // window and would not restore it.
    if (!IsShown()) return;

    if (m_pHost) m_pHost->window()->activateWindow();
    // Qt stacks override cursors, so the flag keeps one set paired with one restore.
    if (!m_bCursorSet) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        m_bCursorSet = true;
    }
    // Saved only once until restored; a second save would store the zeros written below.
    if (!m_bSwitchesSaved) {
        m_bSavedNavi = _CKMVar::sm_bNavi;
        m_bSavedDragDraw = _CKMVar::sm_bDragDraw;
        m_bSwitchesSaved = true;
    }
    _CKMVar::sm_bNavi = 0;
    _CKMVar::sm_bDragDraw = 0;
    if (key != kKeyGeneral) m_bSelect = FALSE;
}

void CqnDragMenu::destroyCells() {
    // Cells may be in their own event handler: they go when the event loop next runs.
    for (CqnDragMenuItem* cell : m_cells) {
        // Hidden at once, or the old cells would lie among the new ones until they are deleted.
        cell->hide();
        cell->deleteLater();
    }
    m_cells.clear();
    m_pHover = m_pSelected = nullptr;
}

void CqnDragMenu::showTable(CqnDragMenuItemInfo* table, QPoint screen, bool withCommon) {
    if (!m_pFrame || !m_pCurMenu) return;
    destroyCells();
    m_pCurValueEntry = nullptr;
    // Must run before addRows, which needs the width, the row height and the links it sets.
    CalcWidthMenu(m_pCurMenu->nKey);
    m_pCurMenu->pCurTable = table;
    m_arm.clear();
    if (m_pProfile && dmIsArm(m_pCurMenu->nKey)) {
        QList<UINT> ids;
        m_pProfile->GetCmdId(m_pCurMenu->nKey, &ids);
        m_arm.assign(ids.begin(), ids.end());
    }
    m_pFrame->setWindowTitle(QString());
    // Both are carried through all rows: y is the height used so far, and the current value comes
    // from marker rows and applies to the cells after them.
    int y = 0, currentValue = 0;
    bool shown = addRows(table, y, currentValue);
    if (shown && withCommon && m_pCommon) shown = addRows(m_pCommon, y, currentValue);
    if (!shown || m_cells.empty()) {
        destroyCells();
        if (IsShown()) DragMenuHide();
        return;
    }
    const int f = CqnDragMenuFrame::FrameWidth();
    const int w = 2 * f + m_nWidth;
    const int h = CqnDragMenuFrame::CaptionHeight() + 2 * f + y;
    // Centred on the given point, then pushed into the desktop. Left and top are corrected last,
    // so a window larger than the desktop still shows its upper left corner.
    CRect r(screen.x() - w / 2, screen.y() - h / 2, screen.x() - w / 2 + w, screen.y() - h / 2 + h);
    const CRect desk = tvui::desktopRect(m_pHost ? m_pHost.data() : m_pFrame.data());
    if (r.right > desk.right) r.OffsetRect(desk.right - r.right, 0);
    if (r.bottom > desk.bottom) r.OffsetRect(0, desk.bottom - r.bottom);
    if (r.left < desk.left) r.OffsetRect(desk.left - r.left, 0);
    if (r.top < desk.top) r.OffsetRect(0, desk.top - r.top);
    m_pFrame->setGeometry(r.toQRect());
    m_pFrame->show();
    m_pFrame->update();
}

// Returns false only when an option switch has no text list, which makes showTable give up the
// whole menu. Markers act on the rows after them, so their order in the table counts.
bool CqnDragMenu::addRows(CqnDragMenuItemInfo* table, int& y, int& currentValue) {
    if (!table) return true;
    const int key = m_pCurMenu->nKey;
    const int spacing = m_pProfile ? m_pProfile->GetSepWidth() : 0;
    const QPoint origin = m_pFrame->ClientOrigin();
    for (const Row& row : rowsOf(table, key)) {
        CqnDragMenuItemInfo& first = table[row.first];
        if (row.marker) {
            switch (first.nKind) {
            case kDmTitle:
                // A value of 0 fits every command; otherwise the title is only for the command it
                // names.
                if (first.nValue == 0 || UINT(first.nValue) == m_nCurCmd)
                    m_pFrame->setWindowTitle(first.pszText ? QString::fromUtf16(first.pszText) : QString());
                break;
            case kDmColor:
                if (first.nData == 0 || UINT(first.nData) == m_nCurCmd)
                    m_clrHighlight = dmColorOfKey(first.nValue, m_clrHighlight);
                break;
            case kDmCondition:
                // A failed condition drops the rest of this table but still returns true, so the
                // common rows can follow.
                if (!QueryStatus(UINT(first.nValue), kDmPackCmdStatus, -1)) return true;
                break;
            case kDmCurrentValue:
                // Remembered so that DragMenuHide can write the selected value back, which makes
                // it the current value at the next showing.
                m_pCurValueEntry = &first;
                currentValue = first.nValue;
                break;
            case kDmValueFromOption:
                currentValue = GetOption(UINT(first.nData), first.nValue);
                break;
            case kDmGap:
                y += m_nGap;
                break;
            default:
                break;
            }
            continue;
        }
        const int columns = int(row.groups.size());
        const int columnWidth = m_nWidth / columns;
        int column = 0;
        bool made = false;
        for (const auto& group : row.groups) {
            CqnDragMenuItemInfo* e = nullptr;
            for (int index : group) {
                CqnDragMenuItemInfo& candidate = table[index];
                const bool navigation = candidate.nKind == kDmBack || candidate.nKind == kDmTop;
                // The first fitting alternative wins: a positive value must be the current
                // command, a negative one this menu's key, and 0 fits always.
                if (candidate.nKind == kDmBack && candidate.nValue > 0 && UINT(candidate.nValue) != m_nCurCmd) continue;
                if (navigation && candidate.nValue < 0 && candidate.nValue != key) continue;
                e = &candidate;
                break;
            }
            if (!e) continue; // an alternative for another command takes no column
            int kind = e->nKind;
            QString text = e->pszText ? QString::fromUtf16(e->pszText) : QString();
            if (kind == kDmArmSlot) {
                const UINT id = armCommand(e->nValue);
                // An empty slot still uses up its column, so the cells after it keep their places.
                if (!id) {
                    ++column;
                    continue;
                }
                e->nData = intptr_t(id);
                text = armText(e, id);
                // From here on the slot is an ordinary command cell, since a positive kind is the
                // command id itself.
                kind = int(id);
            }
            // Set anew at each showing, because measureTable fills only empty links and a table
            // shared by menus could still lead to another menu's base.
            if (kind == kDmTop) e->nData = reinterpret_cast<intptr_t>(m_pCurMenu->pTable);
            if (m_nSolidCmd && kind == int(m_nSolidCmd) && !m_bSolid) {
                ++column;
                continue;
            }
            if (kind == kDmOptionSwitch) {
                if (!e->nData) return false;
                // The option's value is the index of the text; a value past the list gives an
                // empty cell.
                const char16_t* t = dmTextAt(e->nData, GetOption(m_nCurCmd, e->nValue));
                text = t ? QString::fromUtf16(t) : QString();
            }
            auto* cell = new CqnDragMenuItem(this, m_pFrame, text, kind, e->nValue, e->nData);
            cell->setEnabled(cellEnabled(kind, e->nValue, e->nData, currentValue));
            cell->setGeometry(origin.x() + column * (columnWidth + spacing), origin.y() + y, columnWidth, m_nRowHeight);
            cell->show();
            m_cells.push_back(cell);
            // Preselects the current value, so a command can use it without the pointer ever
            // touching a value cell.
            if (dmIsValueKind(kind) && e->nValue == currentValue) m_pSelected = cell;
            ++column;
            made = true;
        }
        // A row in which no cell was made takes no height.
        if (made) y += m_nRowHeight + spacing;
    }
    return true;
}

// Asked once, when the cell is made. Kinds not listed, such as values and navigation, are enabled.
bool CqnDragMenu::cellEnabled(int kind, int value, intptr_t data, int currentValue) const {
    if (kind > 0) return QueryStatus(UINT(kind), kDmPackCmdStatus, -1) != 0;
    switch (kind) {
    case kDmCmdByValue: {
        // Judged by the value current at showing; MouseAction looks the command up again with the
        // value selected by then.
        const int id = dmIntAt(data, currentValue, 0);
        return id > 0 && QueryStatus(UINT(id), kDmPackCmdStatus, -1) != 0;
    }
    // This kind keeps its option number in the data field, whereas the switch below keeps it in
    // the value field.
    case kDmSetOption: return QueryStatus(m_nCurCmd, kDmPackOptionStatus, int(data)) != 0;
    case kDmOptionSwitch: return QueryStatus(m_nCurCmd, kDmPackOptionStatus, value) != 0;
    case kDmDimSubMenu: return QueryStatus(m_nDimCmd, kDmPackDimStatus, 0) != 0;
    // Dialog 2 is asked about as 12, the same number MouseAction opens it with.
    case kDmDimDialog: return QueryStatus(m_nDimCmd, kDmPackDimStatus, value + kDmDimDialogBase) != 0;
    case kDmDimSubCmd: return QueryStatus(m_nDimCmd, kDmPackDimStatus, value) != 0;
    default: return true;
    }
}

// --------------------------------------------------------------------------- option values

int CqnDragMenu::GetOption(UINT command, int n) const {
    CKCmdPack pack(kDmPackGet, -1, int(command));
    zilmsg::OpParam message{int(command), &pack};
    zilmsg::send(message);
    const CKCmdPrmValue& values = *pack.m_pValues;
    if (n < 0 || n >= values.m_nCount || n >= CKCmdPrmValue::kSlots) return 0;
    const double v = values.m_dValues[size_t(n)];
    // Truncated toward zero; a value no int can hold reads as 0.
    if (!(v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0)) return 0;
    return int(v);
}

void CqnDragMenu::SetOption(UINT command, int n, double value) const {
    // All values are fetched first and the same packet is sent back with one slot changed, so the
    // other options of the command go back as they were read. The message points to the packet, so
    // the second send carries the new mode and index.
    CKCmdPack pack(kDmPackGet, -1, int(command));
    zilmsg::OpParam message{int(command), &pack};
    zilmsg::send(message);
    pack.m_pValues->ckSetValue(n, value); // only slots 0-23
    pack.m_nMode = kDmPackSet;
    pack.m_nIndex = n;
    zilmsg::send(message);
}

int CqnDragMenu::QueryStatus(UINT command, int kind, int argument) const {
    CKCmdPack pack(kind, argument, int(command));
    zilmsg::OpParam message{int(command), &pack};
    // Nobody to answer: nothing is enabled.
    if (!zilmsg::send(message)) return 0;
    return pack.m_nIndex;
}

// Sends a request and reads no answer.
void CqnDragMenu::RunOption(UINT command, int kind, int argument) const {
    CKCmdPack pack(kind, argument, int(command));
    zilmsg::OpParam message{int(command), &pack};
    zilmsg::send(message);
}

// ------------------------------------------------------------------------------ the mouse

CqnDragMenuItem* CqnDragMenu::cellAt(QPoint screen) const {
    for (CqnDragMenuItem* cell : m_cells) {
        if (cell->isVisible() && QRect(cell->mapToGlobal(QPoint(0, 0)), cell->size()).contains(screen)) return cell;
    }
    return nullptr;
}

void CqnDragMenu::hover(CqnDragMenuItem* cell) {
    // Values and other cells have separate slots, so a value stays selected while the pointer
    // moves on to a command. A null cell clears only the hover slot.
    CqnDragMenuItem*& slot = (cell && dmIsValueKind(cell->m_nKind)) ? m_pSelected : m_pHover;
    if (slot == cell) return;
    CqnDragMenuItem* old = slot;
    slot = cell;
    if (old) old->update();
    if (cell) cell->update();
}

void CqnDragMenu::MouseMove(QPoint screen) {
    if (!IsShown()) return;
    const CRect window = tvui::GetWindowRect(m_pFrame);
    const CPoint p(screen.x(), screen.y());
    if (!m_bDrag) {
        CRect area = window;
        // Grows the window by half its size on each side: one spanning 100 to 300 becomes 0 to
        // 400. Once the drag is over, leaving that area closes the menu.
        area.InflateRect(window.Width() / 2, window.Height() / 2);
        if (!area.PtInRect(p)) {
            DragMenuHide();
            return;
        }
    }
    if (CqnDragMenuItem* cell = cellAt(screen)) {
        hover(cell);
        return;
    }
    // The hovered cell is kept until the pointer is more than 20 pixels outside, so a release just
    // past the edge still acts on it. The selected value is kept in any case.
    CRect near = window;
    near.InflateRect(20, 20);
    if (!near.PtInRect(p) && m_pHover) {
        CqnDragMenuItem* old = m_pHover;
        m_pHover = nullptr;
        old->update();
    }
}

void CqnDragMenu::MouseLButtonUp(QPoint screen) {
    if (!m_bDrag) MouseAction(screen, 0);
}

void CqnDragMenu::MouseRButtonUp(QPoint screen) {
    // The release that ends the drag acts on the cell under the pointer; later ones act on the
    // hovered cell only.
    MouseAction(screen, m_bDrag ? 1 : 0);
    // Cleared even when the menu stays open, so it then works by clicks.
    m_bDrag = false;
}

void CqnDragMenu::MouseAction(QPoint screen, int onCell) {
    if (!IsShown()) return;
    CqnDragMenuItem* cell = onCell ? cellAt(screen) : nullptr;
    if (!cell) cell = m_pHover;
    if (!cell) {
        DragMenuHide();
        return;
    }
    // Copied now, because showTable and DragMenuHide discard the cells before the copies are last
    // used.
    const int kind = cell->m_nKind, value = cell->m_nValue;
    const intptr_t data = cell->m_nData;
    // The menu stays open on a disabled cell or a value; a value takes effect only together with a
    // command.
    if (kind == kDmGap || !cell->isEnabled() || dmIsValueKind(kind)) return;

    // Such a value is written to the current command before the chosen action runs. The selection
    // is then cleared so that it is not applied a second time below.
    if (m_pSelected && m_pSelected->m_nKind == kDmValueApplied && ((kind > 0 && value != 0) || kind == kDmSetOption)) {
        SetOption(m_nCurCmd, int(m_pSelected->m_nData), m_pSelected->m_nValue);
        CqnDragMenuItem* old = m_pSelected;
        m_pSelected = nullptr;
        old->update();
    }
    const bool selected = m_pSelected != nullptr;
    const int selValue = selected ? m_pSelected->m_nValue : 0;
    const int selOption = selected ? int(m_pSelected->m_nData) : 0;

    if (dmIsNavigation(kind) && data) {
        const bool submenu = kind == kDmSubMenu || kind == kDmDimSubMenu;
        // A submenu entered earlier has only noted its command; going deeper starts it first.
        if (submenu && m_bStep) startCommand(m_nCurCmd);
        if (kind == kDmTop && m_nCurCmd != m_nSelectCmd) startCommand(m_nNaviCmd);
        showTable(dmTableOf(data), screen, false);
        // A positive value names a command that is noted but not yet sent. The flag makes a
        // further submenu, a dialog or an option cell start it first.
        if (submenu && value > 0) {
            m_nCurCmd = UINT(value);
            m_bStep = true;
        }
        return; // the step-started flag stays
    }
    switch (kind) {
    case kDmCmdByValue: {
        const int id = selected ? dmIntAt(data, selValue, 0) : 0;
        // Without a selected value or a matching command nothing runs and the menu stays open.
        if (id <= 0) return;
        // Hidden first here and in the cases below, so the host handles the command with the
        // cursor and the switches restored.
        DragMenuHide();
        startCommand(UINT(id));
        break;
    }
    case kDmTitle:
        return;
    case kDmDimSubCmd:
        DragMenuHide();
        RunOption(m_nCurCmd, kDmPackDimSubCmd, value);
        break;
    case kDmDialog:
    case kDmDimDialog:
        DragMenuHide();
        if (m_bStep) startCommand(m_nCurCmd);
        RunOption(m_nCurCmd, kDmPackDialog, kind == kDmDimDialog ? value + kDmDimDialogBase : value);
        break;
    case kDmSetOtherOption:
        if (!selected) return;
        DragMenuHide();
        // The selected value is an index into the cell's list: with {0, 5, 9} and value 2, 9 is
        // written. The option is set before its command starts.
        SetOption(UINT(value), selOption, dmIntAt(data, selValue, 0));
        startCommand(UINT(value));
        break;
    case kDmOptionSwitch:
        DragMenuHide();
        // Any non-zero option becomes 0, and 0 becomes 1.
        SetOption(m_nCurCmd, value, GetOption(m_nCurCmd, value) ? 0 : 1);
        break;
    case kDmSetOption:
        DragMenuHide();
        if (m_bStep) startCommand(m_nCurCmd);
        SetOption(m_nCurCmd, int(data), value);
        break;
    default: {
        // A command; other kinds start nothing.
        const UINT id = kind > 0 ? UINT(kind) : 0;
        DragMenuHide();
        startCommand(id);
        // Here the option is set after the command was sent, unlike for kDmSetOtherOption.
        if (id && selected && value != 0) SetOption(id, selOption, selValue);
        break;
    }
    }
    m_bStep = false;
}

// An id of 0 changes nothing. Without a host no message goes out, but the command still becomes
// the current one.
void CqnDragMenu::startCommand(UINT id) {
    if (!id) return;
    if (m_pHost) tvui::SendMessage(m_pHost, WM_COMMAND, WPARAM(id), 0);
    m_nCurCmd = id;
    if (id == m_nSelectCmd) m_bSelect = TRUE;
}

// ------------------------------------------------------------------------------------ hiding

bool CqnDragMenu::isStepTable(const CqnDragMenuItemInfo* table) const {
    // A step table is marked by a title of value -1 standing before any back entry; the search
    // stops at the first back entry.
    if (!table) return false;
    for (const CqnDragMenuItemInfo* e = table; e->nColumn != -1; ++e) {
        if (e->nKind == kDmTitle && e->nValue == -1) return true;
        if (e->nKind == kDmBack) return false;
    }
    return false;
}

// The flag makes repeated calls harmless, as hiding, the destructor and the window's destroyed
// handler may all come here.
void CqnDragMenu::restoreCursor() {
    if (!m_bCursorSet) return;
    QGuiApplication::restoreOverrideCursor();
    m_bCursorSet = false;
}

void CqnDragMenu::restoreSwitches() {
    if (!m_bSwitchesSaved) return;
    _CKMVar::sm_bNavi = m_bSavedNavi;
    _CKMVar::sm_bDragDraw = m_bSavedDragDraw;
    m_bSwitchesSaved = false;
}

void CqnDragMenu::DragMenuHide() {
    if (!IsShown()) return;
    // Must come before destroyCells, which clears the selection.
    if (m_pCurValueEntry && m_pSelected) m_pCurValueEntry->nValue = m_pSelected->m_nValue;
    m_rcLast = tvui::GetWindowRect(m_pFrame);
    m_pFrame->hide();
    destroyCells();
    restoreCursor();
    // A step table is not left as the current one: step -1 and sub-state 0 look up the command's
    // default, and the table changes only if the step list has one.
    if (m_pCurMenu && m_pCurMenu->pSteps && isStepTable(m_pCurMenu->pCurTable)) {
        bool found = false;
        CqnDragMenuItemInfo* table = chooseTable(m_pCurMenu, m_nCurCmd, -1, 0, &found);
        if (found) m_pCurMenu->pCurTable = table;
    }
    restoreSwitches();
    zilmsg::post(zilmsg::MenuReDraw{RECT(m_rcLast)});
}

void CqnDragMenu::DragMenuClose() {
    if (!m_pFrame) return;
    destroyCells();
    // Deleting the window runs the destroyed handler from DragMenuInit, which restores the cursor
    // and switches if the menu was still showing.
    delete m_pFrame.data();
}
