/*
 * Lets the user pick one cell of a selected parts list and change the table from the view, the
 * bar, the style dialog or option codes. Drawing and hit tests read the first selected table in
 * the drawing, while changes are made to a work copy held by the cache. An action edits that copy,
 * sets matching bits in g_mapPlist and ends in applyEdit, which applies the copy to the selection,
 * marks the document modified, repaints and refreshes the sheet. The current cell counts rows as
 * displayed, but the text is stored title first, so ckStoredRow has to translate between the two.
 * In-place editing remembers its own cell and makes it current just for the write.
 */
#include "cmd/ops/edit/op_sel_plst.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/pages/prop_pg_style.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/str_field.h"
#include "db/core/str_util.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/polygon.h"
#include "db/special/plist.h"
#include "res/zil_res.h"
#include "ui/dialogs/plst_dialog.h"
#include "ui/files/file_dialog.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/kit_wnd.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kPlsPgSelect = 10031, kPlsPgPlst = 10010;
constexpr int kPlsStyleBtn = 7;
// Stands for a line break inside a cell. A real CR-LF there would be taken for the end of a row
// when the table text is split.
constexpr QChar kPlsBreak(0xE084);
// Rows are separated by CR-LF and the cells of a row by a tab; cellsOf and setCells must agree on
// both.
const QString kPlsRowEnd = QStringLiteral("\r\n");

const CKRBarItemDef kPlsShortBar[] = {{kPlsStyleBtn, 40, 0, 0, rbText(u"詳細..."), nullptr},
                                      {RBC_SEPARATOR, 8, 0, 0, {}, nullptr},
                                      {5, 0, 0, 0, {}, nullptr},
                                      {0, 0, 0, 0, {}, nullptr}};
// The button numbers here must match kPlsButtons, the extra handlers in ckBuildMsgMap and the
// control numbers in ckDoRBarExchange. The all-zero row ends the table.
const CKRBarItemDef kPlsCellBar[] = {{kPlsStyleBtn, 40, 0, 0, rbText(u"詳細..."), nullptr},
                                     {16, 40, 0, 0, rbText(u"全クリア"), nullptr},
                                     {RBC_SEPARATOR, 8, 0, 0, {}, nullptr},
                                     {RBC_LABEL, 0, 0, 0, rbText(u"高さ:"), nullptr},
                                     {171, 44, 8, 0, {}, nullptr},
                                     {114, 0, 0, 0, {}, nullptr},
                                     {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                     {RBC_LABEL, 0, 0, 0, rbText(u"幅:"), nullptr},
                                     {172, 44, 8, 0, {}, nullptr},
                                     {115, 0, 0, 0, {}, nullptr},
                                     {RBC_SEPARATOR, 8, 0, 0, {}, nullptr},
                                     {51, 0, 0, 9050, {}, u"文字を左寄せ"},
                                     {52, 0, 0, 9052, {}, u"文字を中央配置"},
                                     {53, 0, 0, 9051, {}, u"文字を右寄せ"},
                                     {54, 0, 0, 9048, {}, u"文字を均等割付"},
                                     {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                     {55, 0, 0, 9188, {}, u"セルをクリア"},
                                     {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                     {RBC_LABEL, 0, 0, 0, rbText(u"行:"), nullptr},
                                     {8, 18, 0, 0, rbText(u"↑"), u"上移動"},
                                     {9, 18, 0, 0, rbText(u"↓"), u"下移動"},
                                     {10, 18, 0, 0, rbText(u"＋"), u"行追加"},
                                     {11, 18, 0, 0, rbText(u"－"), u"行削除"},
                                     {RBC_SEPARATOR, 8, 0, 0, {}, nullptr},
                                     {RBC_LABEL, 0, 0, 0, rbText(u"列:"), nullptr},
                                     {12, 18, 0, 0, rbText(u"←"), u"左移動"},
                                     {13, 18, 0, 0, rbText(u"→"), u"右移動"},
                                     {14, 18, 0, 0, rbText(u"＋"), u"列追加"},
                                     {15, 18, 0, 0, rbText(u"－"), u"列削除"},
                                     {0, 0, 0, 0, {}, nullptr}};
// Bar buttons 8-15 and 51-55 and their actions.
constexpr std::pair<int, int> kPlsButtons[] = {{8, CKOpSelPlst::ROW_UP},    {9, CKOpSelPlst::ROW_DOWN},
                                              {10, CKOpSelPlst::ROW_ADD},  {11, CKOpSelPlst::ROW_DEL},
                                              {12, CKOpSelPlst::COL_LEFT}, {13, CKOpSelPlst::COL_RIGHT},
                                              {14, CKOpSelPlst::COL_ADD},  {15, CKOpSelPlst::COL_DEL},
                                              {51, CKOpSelPlst::ALIGN0},   {52, CKOpSelPlst::ALIGN1},
                                              {53, CKOpSelPlst::ALIGN2},   {54, CKOpSelPlst::ALIGN3},
                                              {55, CKOpSelPlst::CELL_CLEAR}};
const CKRBarItemDef kPlsSelBar[] = {{97, 20, 0, 0, {}, nullptr}, {136, 30, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};

// Runs during static initialisation, so the command can be made by its class name without a call
// from this code.
const CKOpMakerRegistration kPlsReg("CKOpSelPlst", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelPlst; });

} // namespace

// The cache is made on first use and again whenever the entity group is another one. Replacing it
// destroys the old cache, so pointers obtained from it must not be kept across a change of group.
CKSelPlstCache& CKOpSelPlst::cache() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!m_cache || m_pCacheGroup != g) {
        m_cache = std::make_unique<CKSelPlstCache>(g);
        m_pCacheGroup = g;
    }
    return *m_cache;
}

CZlPlist* CKOpSelPlst::firstPlist() const {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || g->ckGetSelCn() < 1) return nullptr;
    // The cast gives null when the first selected entity is not a parts list, so callers need just
    // one null test for both no selection and a wrong kind.
    return dynamic_cast<CZlPlist*>(g->ckGetEntAt(int(g->theSelCnAr().GetAt(0))));
}

int CKOpSelPlst::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    // Static because the caller receives a pointer to the array. The order counts too:
    // ckOnLButtonDblClk takes active page 1 to be the parts-list page.
    static const int kPages[] = {kPlsPgSelect, kPlsPgPlst};
    if (count) *count = 2;
    if (pageIds) *pageIds = kPages;
    if (show) *show = 0;
    return ckGetSheetTitleID();
}

BOOL CKOpSelPlst::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    // Work copies belong to the selection they were read from, so a new run of the command starts
    // without a cache and without a current cell.
    m_cache.reset();
    m_nCurCol = m_nCurRow = -1;
    m_bApplied = 0;
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

CZlPlist* CKOpSelPlst::ckGetSelPlist(BOOL force, int) {
    CZlPlist* p = cache().ckGetSelPlist(force, 0);
    // The common attribute is loaded with the same force value as the table, because one apply
    // covers both.
    cache().ckGetPlstAttr(force);
    return p;
}

BOOL CKOpSelPlst::ckApplyEdit(int) { return applyEdit(nullptr); }

BOOL CKOpSelPlst::applyEdit(const CKDReg2D* only) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || g->ckGetSelCn() < 1 || !m_pDoc) return FALSE;
    cache().ckGetPlstAttr(0);
    CKDReg2D region;
    region.kPreReg();
    // The region is taken before the apply, while the tables still have their old extent.
    // Otherwise a table that shrinks would leave its former edge on the screen.
    if (only)
        region = *only;
    else
        ckGetSelReg2D(&region, 1);
    BOOL ok = FALSE;
    {
        // The block limits the keeper's life to the apply itself; it is gone before the result is
        // tested and the views are repainted.
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        ok = cache().ckApplyEdit(0);
    }
    if (!ok) return FALSE;
    m_bApplied = 1;
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    // Adds the extent after the change, so a table that has grown is fully repainted. A caller's
    // own region is left as given, which is right just for edits that cannot change the table's
    // size.
    if (!only && ckGetSelReg2D(&after, 1)) region.kExpand(after);
    if (region.kIsValid()) m_pDoc->UpdateAllViews(nullptr, 1, &region);
    ckRefreshPropSheet(1, 1);
    return TRUE;
}

// ---- cells ----

CKOpSelPlst::Cells CKOpSelPlst::cellsOf(const CZlPlist& p) {
    // At least one row and one column come back even when the stored counts are 0, so callers may
    // use the front row without a test.
    const int rows = std::max(1, int(p.m_wRows)), cols = std::max(1, int(p.m_wCols));
    QStringList lines = p.m_str.split(kPlsRowEnd);
    Cells out(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        // Missing rows and cells are filled with empty strings and surplus ones dropped, so the
        // result is a full rectangle. With 2 rows and 3 columns, "A", tab, "B", CR-LF, "C" becomes
        // A, B, empty and C, empty, empty.
        QStringList cells = r < lines.size() ? lines[r].split(QLatin1Char('\t')) : QStringList();
        while (cells.size() < cols) cells.append(QString());
        while (cells.size() > cols) cells.removeLast();
        out[size_t(r)] = cells;
    }
    return out;
}

// The reverse of cellsOf. The column count is taken from the first row, so every row must have the
// same length, and a cell must contain neither a tab nor CR-LF or the next split would move its
// neighbours.
void CKOpSelPlst::setCells(CZlPlist& p, const Cells& cells) {
    QStringList lines;
    for (const QStringList& row : cells) lines.append(row.join(QLatin1Char('\t')));
    p.m_str = lines.join(kPlsRowEnd);
    p.m_wRows = USHORT(cells.size());
    p.m_wCols = USHORT(cells.empty() ? 0 : cells.front().size());
}

int CKOpSelPlst::ckStoredRow(int displayRow) const {
    const CZlPlist* p = firstPlist();
    if (!p || displayRow < 0) return -1;
    // Stored row 0 is the title. With the title at the bottom the order is mirrored: of 5 rows,
    // displayed row 4 gives 5 - 1 - 4 = 0, the title, and displayed row 0 gives stored row 4. Rows
    // past the end are not caught here, so callers compare with the row count.
    return p->m_byTitleBottom ? int(p->m_wRows) - 1 - displayRow : displayRow;
}

// Judged on the table in the drawing, not on the work copy, so asking never loads or alters the
// copy. ckDoAction relies on these answers for its index ranges.
BOOL CKOpSelPlst::ckIsActionAvailable(int action) {
    const CZlPlist* p = firstPlist();
    CZlEntGrp* g = ckThisEntGrp();
    if (!p || !g) return FALSE;
    const int n = p->m_wRows, m = p->m_wCols;
    // Column and row must both lie inside the table as it is now, since the current cell may have
    // been set when the table was larger.
    const bool cell = m_nCurCol >= 0 && m_nCurRow >= 0 && m_nCurCol < m && m_nCurRow < n;
    const int s = ckStoredRow(m_nCurRow);
    const bool down = p->m_byTitleBottom != 0;
    switch (action) {
    case STYLE: return TRUE;
    case OUTPUT: return g->ckGetSelCn() == 1;
    case ALIGN0:
    case ALIGN1:
    case ALIGN2:
    case ALIGN3:
    case ROW_ADD:
    case COL_ADD:
    case CELL_CLEAR: return cell;
    case ROW_UP: {
        // Up means up on the screen, which is a higher stored row when the title is at the bottom.
        // Requiring both rows to be above 0 keeps the title out of the swap. With 4 rows and the
        // title at the bottom, displayed row 0 is stored row 3, and 4 is out of range, so it
        // cannot move up.
        const int above = down ? s + 1 : s - 1;
        return cell && s > 0 && above > 0 && above < n;
    }
    case ROW_DOWN: {
        const int below = down ? s - 1 : s + 1;
        return cell && s > 0 && below > 0 && below < n;
    }
    // The title row cannot be deleted, so at least one row is left.
    case ROW_DEL: return cell && s > 0;
    case COL_LEFT: return cell && m_nCurCol > 0;
    case COL_RIGHT: return cell && m_nCurCol < m - 1;
    // The last column has to stay, because the column count and the current column are derived
    // from what remains.
    case COL_DEL: return cell && m > 1;
    default: return FALSE;
    }
}

BOOL CKOpSelPlst::ckDoAction(int action) {
    if (action == STYLE) {
        OnBarStyle();
        return TRUE;
    }
    if (action == OUTPUT) return ckIsActionAvailable(OUTPUT) ? OnOutput() : FALSE;
    // The test comes before the work copy is touched. The cases below index rows and columns
    // without further checks.
    if (!ckIsActionAvailable(action)) return FALSE;
    CZlPlist* p = ckGetSelPlist(1, 1);
    if (!p) return FALSE;
    const bool down = p->m_byTitleBottom != 0;
    const int c = m_nCurCol;
    const int s = ckStoredRow(m_nCurRow);
    Cells cells = cellsOf(*p);
    // The column settings are copied out and written back as a whole. When there are fewer of them
    // than columns, the last one is repeated, or a default one used, so that index c exists.
    std::vector<tagZlPLISTCOL> cols;
    for (int i = 0; i < p->ckGetColCn(); ++i) cols.push_back(*p->ckGetCol(i));
    while (int(cols.size()) < int(p->m_wCols)) cols.push_back(cols.empty() ? tagZlPLISTCOL{} : cols.back());
    switch (action) {
    case ALIGN0:
    case ALIGN1:
    case ALIGN2:
    case ALIGN3:
        // Alignment belongs to the column, once for its title and once for all its value rows, so
        // one press on a value cell realigns the whole column below the title. The codes are
        // consecutive: ALIGN2 is 'q', and 'q' - 'o' stores 2.
        if (s == 0)
            cols[size_t(c)].m_byTitleAlign = BYTE(action - ALIGN0);
        else
            cols[size_t(c)].m_byValueAlign = BYTE(action - ALIGN0);
        p->ckSetCols(cols);
        g_mapPlist.m_byCol |= 0x01;
        break;
    case ROW_UP:
    case ROW_DOWN: {
        const bool up = action == ROW_UP;
        // Moving up with the title on top and moving down with it at the bottom both mean the
        // stored row before; the other two cases mean the one after. It is the same neighbour
        // ckIsActionAvailable has tested.
        const int other = (up == down) ? s + 1 : s - 1;
        std::swap(cells[size_t(s)], cells[size_t(other)]);
        setCells(*p, cells);
        g_mapPlist.m_byText |= 0x01;
        // The current cell follows the moved row, so repeated presses carry the same row on.
        m_nCurRow += up ? -1 : 1;
        break;
    }
    case ROW_ADD:
        // The empty row goes in after the stored row, so from the title it becomes the first value
        // row and the title stays at 0. With the title at the bottom it is displayed above the row
        // it was added from.
        cells.insert(cells.begin() + s + 1, QStringList(QList<QString>(cells.front().size())));
        setCells(*p, cells);
        g_mapPlist.m_byText |= 0x01;
        g_mapPlist.m_by[CZlPlistMap::ROWS] |= 0x01;
        break;
    case ROW_DEL:
        cells.erase(cells.begin() + s);
        setCells(*p, cells);
        g_mapPlist.m_byText |= 0x01;
        g_mapPlist.m_by[CZlPlistMap::ROWS] |= 0x01;
        // After the last displayed row is deleted the current row steps back: of 4 rows, deleting
        // displayed row 3 leaves 3 and makes row 2 current.
        if (m_nCurRow > int(cells.size()) - 1) m_nCurRow = int(cells.size()) - 1;
        break;
    case COL_LEFT:
    case COL_RIGHT: {
        const int other = action == COL_LEFT ? c - 1 : c + 1;
        // Title, values and column settings move together; swapping the text alone would leave the
        // width and alignments behind at the old place.
        for (QStringList& row : cells) row.swapItemsAt(c, other);
        std::swap(cols[size_t(c)], cols[size_t(other)]);
        setCells(*p, cells);
        p->ckSetCols(cols);
        g_mapPlist.m_byText |= 0x01;
        g_mapPlist.m_byCol |= 0x01;
        m_nCurCol = other;
        break;
    }
    case COL_ADD:
        for (QStringList& row : cells) row.insert(c + 1, QString());
        // The new column stands to the right with empty cells and takes over the width and
        // alignments of the current one. The current column stays where it was.
        cols.insert(cols.begin() + c + 1, cols[size_t(c)]);
        setCells(*p, cells);
        p->ckSetCols(cols);
        g_mapPlist.m_byText |= 0x01;
        g_mapPlist.m_byCol |= 0x01;
        g_mapPlist.m_by[CZlPlistMap::COLS] |= 0x01;
        break;
    case COL_DEL:
        for (QStringList& row : cells) row.removeAt(c);
        cols.erase(cols.begin() + c);
        setCells(*p, cells);
        p->ckSetCols(cols);
        g_mapPlist.m_byText |= 0x01;
        g_mapPlist.m_byCol |= 0x01;
        g_mapPlist.m_by[CZlPlistMap::COLS] |= 0x01;
        // Keeps the current column inside the table when the rightmost one was deleted.
        if (m_nCurCol > int(cols.size()) - 1) m_nCurCol = int(cols.size()) - 1;
        break;
    case CELL_CLEAR:
        cells[size_t(s)][c].clear();
        setCells(*p, cells);
        g_mapPlist.m_byText |= 0x01;
        break;
    default: return FALSE;
    }
    return ckApplyEdit(0);
}

// Needs no current cell. The title is emptied as well, while the row and column counts stay as
// they were.
BOOL CKOpSelPlst::ckClearAll() {
    CZlPlist* p = ckGetSelPlist(1, 1);
    if (!p) return FALSE;
    Cells cells = cellsOf(*p);
    for (QStringList& row : cells)
        for (QString& cell : row) cell.clear();
    setCells(*p, cells);
    g_mapPlist.m_byText |= 0x01;
    return ckApplyEdit(0);
}

BOOL CKOpSelPlst::ckSetRowHeight(double value) {
    if (value <= 0.0 || m_nCurRow < 0 || m_nCurCol < 0) return FALSE;
    const int s = ckStoredRow(m_nCurRow);
    CZlPlist* p = ckGetSelPlist(1, 0);
    if (!p || s < 0) return FALSE;
    // Just two heights exist, the title's and a pitch shared by the value rows, so a height given
    // on one value row changes them all.
    if (s == 0) {
        p->m_dTitleH = value;
        g_mapPlist.m_by[CZlPlistMap::TITLEH] |= 0x01;
    } else {
        p->m_dPitch = value;
        g_mapPlist.m_by[CZlPlistMap::PITCH] |= 0x01;
    }
    return ckApplyEdit(0);
}

BOOL CKOpSelPlst::ckSetColWidth(double value) {
    if (value <= 0.0 || m_nCurRow < 0 || m_nCurCol < 0) return FALSE;
    CZlPlist* p = ckGetSelPlist(1, 0);
    // The width is written through the pointer ckGetCol returns, so the column is checked against
    // the number of column settings rather than the table's column count.
    if (!p || m_nCurCol >= p->ckGetColCn()) return FALSE;
    p->ckGetCol(m_nCurCol)->m_dWidth = value;
    g_mapPlist.m_byCol |= 0x01;
    return ckApplyEdit(0);
}

BOOL CKOpSelPlst::ckSetCellText(const QString& text) {
    const int s = ckStoredRow(m_nCurRow);
    if (!m_pDoc || s < 0 || m_nCurCol < 0) return FALSE;
    CZlPlist* p = ckGetSelPlist(1, 1);
    if (!p) return FALSE;
    QString cell = text;
    // Must come before the text is stored, or each line typed would turn into a row of its own.
    cell.replace(kPlsRowEnd, QString(kPlsBreak));
    if (s >= int(p->m_wRows) || m_nCurCol >= int(p->m_wCols) || !p->ckSetCellText(m_nCurCol, s, &cell)) return FALSE;
    g_mapPlist.m_byText |= 0x01;
    // One table: only its row around the cell is repainted (a cell's text stays in its row).
    CZlEntGrp* g = ckThisEntGrp();
    // The box is measured on the table in the drawing and still before the apply, with the
    // displayed row; column -1 asks for the whole row.
    const CZlPlist* drawn = firstPlist();
    tagDVT2D box[4];
    if (g && g->ckGetSelCn() == 1 && drawn && m_pBase && drawn->ckGetCellBox(box, -1, m_nCurRow, m_pBase)) {
        CKDReg2D row;
        CKDReg2D::kGetPolyReg2D(4, box, &row);
        // The margin is the longer of two opposite sides of the row box, measured as distances so
        // that it also holds for a rotated table. For sides of 6 and 6 the region grows by 6.
        const double h = std::max(std::hypot(box[1].x - box[2].x, box[1].y - box[2].y),
                                  std::hypot(box[0].x - box[3].x, box[0].y - box[3].y));
        row.kExpand(h);
        return applyEdit(&row);
    }
    return ckApplyEdit(0);
}

// ---- the cell step ----

BOOL CKOpSelPlst::ckHitCell(const tagDVT2D& point, int* col, int* row, tagDVT2D* box) {
    CZlPlist* p = firstPlist();
    if (!p || !m_pBase) return FALSE;
    tagDVT2D corners[4];
    for (int r = 0; r < int(p->m_wRows); ++r) {
        if (!p->ckGetCellBox(corners, -1, r, m_pBase) || !_kIsInsideBox(&point, corners)) continue;
        for (int c = 0; c < int(p->m_wCols); ++c) {
            if (!p->ckGetCellBox(corners, c, r, m_pBase) || !_kIsInsideBox(&point, corners)) continue;
            if (col) *col = c;
            if (row) *row = r;
            if (box) std::copy(corners, corners + 4, box);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CKOpSelPlst::ckIsCellEditing() {
    CZilView* v = ckGetView();
    // The remembered cell alone is not enough, as the edit field may have been closed by other
    // means.
    return v && m_nEditCol >= 0 && ckIsTextEditShown(v);
}

BOOL CKOpSelPlst::ckStartCellEdit() {
    CZlEntGrp* g = ckThisEntGrp();
    const CZlPlist* p = firstPlist();
    CZilView* v = ckGetView();
    const int s = ckStoredRow(m_nCurRow);
    if (!g || g->ckGetSelCn() != 1 || !p || !v || s < 0 || m_nCurCol < 0) return FALSE;
    // An area that is switched off has no visible cell to edit: row 0 depends on the title flag,
    // the others on the value flag.
    const BYTE need = s == 0 ? tagZlPLIST::DISP_TITLE : tagZlPLIST::DISP_VALUE;
    if (!(p->m_byDisp & need)) return FALSE;
    tagDVT2D box[4];
    if (!p->ckGetCellBox(box, m_nCurCol, m_nCurRow, m_pBase)) return FALSE;
    QString text;
    // The text is read by stored row, whereas the box above was asked for by displayed row.
    p->ckGetCellText(m_nCurCol, s, text);
    text.replace(kPlsBreak, kPlsRowEnd);
    if (!ckActiveTextEdit(box, text, v, 0, -1.0)) return FALSE;
    // Remembered just after the edit has opened, so a refusal leaves no cell marked as being
    // edited.
    m_nEditCol = m_nCurCol;
    m_nEditRow = m_nCurRow;
    return TRUE;
}

BOOL CKOpSelPlst::ckEndCellEdit() {
    CZilView* v = ckGetView();
    if (!v || m_nEditCol < 0 || !ckIsTextEditShown(v)) {
        // Clears a leftover mark when the field is no longer shown, so that a later text cannot be
        // written to that cell.
        m_nEditCol = m_nEditRow = -1;
        return FALSE;
    }
    QString text;
    ckEndTextEdit(text, v);
    ckApplyEditText(text);
    return TRUE;
}

// ckSetCellText writes to the current cell, so the edited cell is made current for the call and
// the former one put back afterwards.
void CKOpSelPlst::ckApplyEditText(const QString& text) {
    if (m_nEditCol < 0) return;
    const int col = m_nCurCol, row = m_nCurRow;
    m_nCurCol = m_nEditCol;
    m_nCurRow = m_nEditRow;
    // Cleared before the write, because the apply refreshes the sheet and repaints; a second call
    // arriving meanwhile finds no edited cell and returns.
    m_nEditCol = m_nEditRow = -1;
    QString current;
    const CZlPlist* p = firstPlist();
    if (p) p->ckGetCellText(m_nCurCol, ckStoredRow(m_nCurRow), current);
    current.replace(kPlsBreak, kPlsRowEnd);
    // Compared in the same form as the edit shows it, with CR-LF for the in-cell break. Unchanged
    // text is not applied, which avoids an undo step that does nothing.
    if (text != current) ckSetCellText(text);
    m_nCurCol = col;
    m_nCurRow = row;
}

// Cells can be picked just while exactly one table is selected; otherwise the press selects
// entities as usual. m_bPressTaken tells ckOnLButtonUp that the release belongs to a press handled
// here.
BOOL CKOpSelPlst::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    m_bPressTaken = 0;
    CZlEntGrp* g = ckThisEntGrp();
    if (!view || !g || g->ckGetSelCn() != 1) return CKOpSelect::ckOnLButtonDown(flags, x, y, view);
    const tagDVT2D at = ckScreenToDrawing(x, y, view);
    int col = -1, row = -1;
    const BOOL hit = ckHitCell(at, &col, &row, nullptr);
    if (ckIsCellEditing()) {
        // Another cell or beside the table: the edit goes into its cell, no cell stays current.
        if (hit && col == m_nEditCol && row == m_nEditRow) return 1;
        ckRedrawOpe(0);
        ckEndCellEdit();
        m_nCurCol = m_nCurRow = -1;
        m_bPressTaken = 1;
        ckRefreshPropSheet(1, 1);
        ckRedrawOpe(0);
        return 1;
    }
    if (!hit) return CKOpSelect::ckOnLButtonDown(flags, x, y, view);
    m_bPressTaken = 1;
    // The old outline goes before the current cell changes.
    ckRedrawOpe(0);
    // On a cell at column 1, row 2, the first press stores 1 and 2, and the next press at the same
    // place finds them equal and opens the edit.
    if (m_bCellStep && col == m_nCurCol && row == m_nCurRow) {
        ckStartCellEdit();
    } else {
        m_bCellStep = 1;
        m_nCurCol = col;
        m_nCurRow = row;
    }
    ckRefreshPropSheet(1, 1);
    ckRedrawOpe(0);
    return 1;
}

BOOL CKOpSelPlst::ckGetCurCellBox(tagDVT2D box[4]) {
    CZlEntGrp* g = ckThisEntGrp();
    const CZlPlist* p = firstPlist();
    if (!m_bCellStep || !g || g->ckGetSelCn() != 1 || !p || !m_pBase || m_nCurCol < 0 || m_nCurRow < 0) return FALSE;
    // The table may have lost rows or columns since the cell was picked, for example by an edit on
    // the sheet.
    if (m_nCurCol >= int(p->m_wCols) || m_nCurRow >= int(p->m_wRows)) return FALSE;
    return p->ckGetCellBox(box, m_nCurCol, m_nCurRow, m_pBase) ? TRUE : FALSE;
}

void CKOpSelPlst::ckOnDrawOpe(CKDC& dc) {
    CKOpSelect::ckOnDrawOpe(dc);
    tagDVT2D box[4];
    if (ckGetCurCellBox(box)) dc.kDrawOpBox(box, R2_COPYPEN, CKDC::sm_ckUI.m_pcPenEx.get());
}

BOOL CKOpSelPlst::ckGetOpeReg2D(CKDReg2D& region) {
    const BOOL base = CKOpSelect::ckGetOpeReg2D(region);
    tagDVT2D box[4];
    if (!ckGetCurCellBox(box)) return base;
    // When the selection has no region of its own, the region must be initialised before the
    // corners are added. It has to cover the outline drawn by ckOnDrawOpe.
    if (!base) region.kPreReg();
    for (const tagDVT2D& c : box) region.kExpand(c);
    return TRUE;
}

BOOL CKOpSelPlst::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    if (m_bPressTaken) {
        // The release is used up once; passing it on would let the selection act on a press it
        // never saw.
        m_bPressTaken = 0;
        return 1;
    }
    return CKOpSelect::ckOnLButtonUp(flags, x, y, view);
}

int CKOpSelPlst::ckBackStep(int n) {
    if (!m_bCellStep) return CKOpSelect::ckBackStep(n);
    ckRedrawOpe(0);
    ckEndCellEdit();
    m_bCellStep = 0;
    // With a cell current the step ends here, and leaving the selection takes another one. Without
    // one, as after a press beside the table during an edit, the selection's step follows at once.
    if (m_nCurCol >= 0 || m_nCurRow >= 0) {
        m_nCurCol = m_nCurRow = -1;
        ckRedrawOpe(0);
        ckRefreshPropSheet(1, 1);
        return 0;
    }
    return CKOpSelect::ckBackStep(n);
}

void CKOpSelPlst::ckOnEditUndo() {
    ckRedrawOpe(0);
    // The open text is written while its table is still selected, ahead of the selection's undo.
    ckEndCellEdit();
    m_bApplied = 0;
    m_bCellStep = 0;
    m_nCurCol = m_nCurRow = -1;
    CKOpSelect::ckOnEditUndo();
}

BOOL CKOpSelPlst::ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) {
    CZlEntGrp* g = ckThisEntGrp();
    const CZlPlist* p = firstPlist();
    if (view && g && g->ckGetSelCn() == 1 && p && m_pDoc && !ckIsCellEditing()) {
        const tagDVT2D at = ckScreenToDrawing(x, y, view);
        if (ckHitCell(at, nullptr, nullptr, nullptr)) {
            CKSheetFrame* frame = m_pDoc->ckGetSheetFrame();
            // The command is sent just when the parts-list page is not already in front, but the
            // double click counts as handled either way.
            if (!(frame && frame->ckIsVisible() && frame->ckGetActivePage() == 1))
                m_pDoc->OnCmdMsg(ID_EDIT_PROPERTY2, CN_COMMAND, nullptr);
            return 1;
        }
    }
    return CKOpSelect::ckOnLButtonDblClk(flags, x, y, view);
}

void CKOpSelPlst::OnBarStyle() {
    CZlPlist* p = ckGetSelPlist(1, 0);
    _CZlEntAttr* attr = cache().ckGetPlstAttr(1);
    if (!p || !attr || !m_pBase) return;
    // The dialog works with global font numbers, the table with numbers local to the drawing. The
    // old ones are kept so that cancelling puts them back, and OK converts the chosen ones.
    const int title = p->m_fontTitle.m_iFont, value = p->m_fontValue.m_iFont;
    p->m_fontTitle.ckGlobalizeFont(m_pBase);
    p->m_fontValue.ckGlobalizeFont(m_pBase);
    CPdlgTvPlst dlg(tvui::mainWindow());
    dlg.m_pZlBase = m_pBase;
    dlg.m_pPlist = p;
    dlg.m_pAttr = attr;
    dlg.m_pAttrMap = &ckStyleAttrMap();
    dlg.m_pPlistMap = &g_mapPlist;
    dlg.m_dUnitScale = ckGetUnitScale();
    if (dlg.DoModal() != IDOK) {
        p->m_fontTitle.m_iFont = title;
        p->m_fontValue.m_iFont = value;
        return;
    }
    p->m_fontTitle.ckLocalizeFont(m_pBase);
    p->m_fontValue.ckLocalizeFont(m_pBase);
    ckApplyEdit(0);
}

QString CKOpSelPlst::ckMakeCsv(const CZlPlist& plist) {
    if (plist.m_str.isEmpty() || !(plist.m_byDisp & (tagZlPLIST::DISP_TITLE | tagZlPLIST::DISP_VALUE))) return {};
    Cells cells = cellsOf(plist);
    QString out;
    bool any = false;
    for (size_t r = 0; r < cells.size(); ++r) {
        // Rows are written in stored order, so the title comes first even if it is displayed at
        // the bottom. A hidden row still gives its commas: a two-column table with just its values
        // shown starts with a line holding one comma.
        const bool shown = r == 0 ? (plist.m_byDisp & tagZlPLIST::DISP_TITLE) != 0
                                  : (plist.m_byDisp & tagZlPLIST::DISP_VALUE) != 0;
        QStringList row;
        for (const QString& cell : cells[r]) {
            QString csv;
            if (shown && muStrQut2CSV(cell, csv) > 0) any = true;
            row.append(shown ? csv : QString());
        }
        out += row.join(QLatin1Char(',')) + kPlsRowEnd;
    }
    // Separators alone do not count as content, so a table of empty cells gives an empty string
    // and OnOutput reports that there is nothing to write.
    return any ? out : QString();
}

BOOL CKOpSelPlst::OnOutput() {
    CZlPlist* p = ckGetSelPlist(1, 1);
    const QString csv = p ? ckMakeCsv(*p) : QString();
    if (csv.isEmpty()) {
        _ZilMessageBox(2023, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CKFileDialog dlg(0, u"*.csv", QString(), 0x4 | 0x2,
                     u"CSV ﾌｧｲﾙ(*.csv)|*.csv|ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)|*.txt|CSV ﾌｧｲﾙ(Unicode)(*.csv)|*.csv|"
                     u"ﾃｷｽﾄ ﾌｧｲﾙ(Unicode)(*.txt)|*.txt||",
                     nullptr);
    if (dlg.DoModal() != IDOK || dlg.GetPathName().isEmpty()) return FALSE;
    const int index = dlg.GetFilterIndex();
    // The filter index starts at 1, so 3 and 4 are the two Unicode entries and anything else is
    // saved in the OEM code page.
    const int oem = (index == 3 || index == 4) ? 0 : 1;
    if (!muSaveTxtFile(dlg.GetPathName(), csv, oem)) {
        _ZilMessageBox(2026, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// ---- bar and options ----

const CKRBarItemDef* CKOpSelPlst::ckGetRBarDef() {
    CZlEntGrp* g = ckThisEntGrp();
    if (m_bCellStep && g && g->ckGetSelCn() == 1) return kPlsCellBar;
    return (s_nBarPage > 0 && g && g->ckGetSelCn() > 0) ? kPlsShortBar : CKOpSelect::ckGetRBarDef();
}

const CKRBarItemDef* CKOpSelPlst::ckGetSelRBarDef() { return kPlsSelBar; }

void CKOpSelPlst::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    const CZlPlist* p = firstPlist();
    const int s = ckStoredRow(m_nCurRow);
    // Acts just when values go to the controls; input from the height and width fields arrives
    // through the handlers in ckBuildMsgMap.
    if (!ex || ex->m_nDirection != 0 || !p || !m_bCellStep || m_nCurCol < 0 || s < 0) return;
    double height = s == 0 ? p->m_dTitleH : p->m_dPitch;
    const tagZlPLISTCOL* col = p->ckGetCol(m_nCurCol);
    double width = col ? col->m_dWidth : 0.0;
    if (ex->ckFindCtrl(171)) ckDDXLength(ex, 171, height, RBX_WRITEONLY | RBX_ROUNDLEN);
    if (ex->ckFindCtrl(172)) ckDDXLength(ex, 172, width, RBX_WRITEONLY | RBX_ROUNDLEN);
    // Exactly one alignment button on: the current column's for the current row.
    const int align = col ? (s == 0 ? col->m_byTitleAlign : col->m_byValueAlign) : -1;
    for (int k = 0; k < 4; ++k) {
        BOOL on = align == k ? 1 : 0;
        if (ex->ckFindCtrl(51 + k)) ckDDXCheck(ex, 51 + k, on, RBX_WRITEONLY);
    }
}

void CKOpSelPlst::ckBuildMsgMap(CKOpMsgMap& map) {
    for (const auto& [id, action] : kPlsButtons) {
        // A structured binding cannot be captured by a lambda in C++17, hence the copy. The
        // handlers also hold this, so the map must not be used after the command is gone.
        const int a = action;
        map.On(UINT(id), CN_COMMAND, [this, a](UINT) { ckDoAction(a); });
        map.OnUpdate(UINT(id), [this, a](CCmdUI* ui) { ckUpdateCmdUI(a, ui); });
    }
    // Enter in a field (5) and a measured value put into it (1).
    for (const UINT code : {5u, 1u}) {
        map.On(171, int(code), [this](UINT) {
            double v = 0.0;
            if (ckExLength(this, 1, 171, v)) ckSetRowHeight(v);
        });
        map.On(172, int(code), [this](UINT) {
            double v = 0.0;
            if (ckExLength(this, 1, 172, v)) ckSetColWidth(v);
        });
    }
    map.On(kPlsStyleBtn, CN_COMMAND, [this](UINT) { OnBarStyle(); })
        .On(17, CN_COMMAND, [this](UINT) { ckDoAction(OUTPUT); })
        .On(16, CN_COMMAND, [this](UINT) { ckClearAll(); });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelPlst::ckSetCmdValue(int index, double value, int mode) {
    // The range tests rely on the alignment codes and the row and column codes each being
    // consecutive in the enum. The value and mode are not needed for these actions.
    if (index == STYLE || index == OUTPUT || index == CELL_CLEAR || (index >= ALIGN0 && index <= ALIGN3) ||
        (index >= ROW_UP && index <= COL_DEL)) {
        ckDoAction(index);
        return;
    }
    CKOpSelect::ckSetCmdValue(index, value, mode);
}

void CKOpSelPlst::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index >= ALIGN0 && index <= ALIGN3) {
        cmdUI->Enable(ckIsActionAvailable(index));
        const CZlPlist* p = firstPlist();
        const int s = ckStoredRow(m_nCurRow);
        const tagZlPLISTCOL* col = p && m_nCurCol >= 0 ? p->ckGetCol(m_nCurCol) : nullptr;
        // With no current column the result is -1, which matches no button, so all four appear
        // unchecked.
        const int align = col ? (s == 0 ? col->m_byTitleAlign : col->m_byValueAlign) : -1;
        cmdUI->SetCheck(align == index - ALIGN0 ? 1 : 0);
        return;
    }
    switch (index) {
    case ROW_UP:
    case ROW_DOWN:
    case ROW_DEL:
    case COL_LEFT:
    case COL_RIGHT:
    case COL_DEL:
    case OUTPUT: cmdUI->Enable(ckIsActionAvailable(index)); return;
    case STYLE:
    case ROW_ADD:
    case COL_ADD:
    // These are left as they are, without greying; ckDoAction still refuses the ones that need a
    // cell when none is current.
    case CELL_CLEAR: return;
    default: CKOpSelect::ckUpdateCmdUI(index, cmdUI);
    }
}
