#pragma once
// The select-and-modify command of parts lists (kind 46): the parts-list page and style dialog
// over a work copy of the selected tables, the table actions on the current cell (rows and
// columns moved, added and deleted, alignments, heights, widths, cells emptied, a cell's text
// written) and the table written out as a CSV or text file. Every change is one undoable
// step through the page's apply.

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_plst.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CZlPlist;

class CKOpSelPlst : public CKOpSelect, public CKSelPlstEdit {
public:
    const char* ckClassName() const override { return "CKOpSelPlst"; }
    int ckGetSelKind() override { return 46; }
    UINT ckGetModeNameID() override { return 10039; }
    int ckGetSheetTitleID() override { return 10499; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    // The cell bar: the current row's height and the current column's width.
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    // Kind code 15 with the common attribute.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(15, 0, kind, colour, pen, ltype, layer, group);
    }

    // ---- the parts-list page ----
    CZlPlist* ckGetSelPlist(BOOL force, int withText) override;
    // The work copy and the common attribute to the selected tables as one step; modified
    // mark, repaint and sheet refresh. FALSE when nothing changed.
    BOOL ckApplyEdit(int arg) override;
    BOOL ckApplySelAttr(int arg) override { return ckApplyEdit(arg); }

    // ---- the current cell (column, row as displayed from the top; -1 none) ----
    int m_nCurCol = -1;
    int m_nCurRow = -1;
    BOOL m_bApplied = 0;
    // The stored row of a displayed row of the first selected table.
    int ckStoredRow(int displayRow) const;

    // Table actions (option codes 'o'-'r', '{', 's'-'z'); each acts only when available.
    enum Action { ALIGN0 = 'o', ALIGN1, ALIGN2, ALIGN3, ROW_UP = 's', ROW_DOWN, ROW_ADD, ROW_DEL, COL_LEFT, COL_RIGHT,
                  COL_ADD, COL_DEL, CELL_CLEAR = '{', STYLE = 'e', OUTPUT = 'f' };
    BOOL ckIsActionAvailable(int action);
    BOOL ckDoAction(int action);
    // Every cell emptied.
    BOOL ckClearAll();
    // The current row's height (title or value rows) or the current column's width; a value of
    // 0 or less is ignored.
    BOOL ckSetRowHeight(double value);
    BOOL ckSetColWidth(double value);
    // The text into the current cell; CR-LF becomes the in-cell line break.
    BOOL ckSetCellText(const QString& text);

    // ---- the cell step in the view ----
    // The cell of the first selected table under point: column, displayed row and, when asked,
    // its four corners; FALSE when no cell is hit.
    BOOL ckHitCell(const tagDVT2D& point, int* col, int* row, tagDVT2D* box);
    // A press on a cell of the one selected table: the first makes it current, a second opens
    // the in-place edit over it, a press on another cell (or beside the table) while editing
    // writes the edit into its cell and leaves no cell current. Elsewhere the selection's.
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    // On the one selected table (no cell being edited): the sheet on the parts-list page.
    BOOL ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) override;
    // The in-place edit over the current cell with the cell's text (U+E084 shown as a line
    // break); FALSE when the cell's area is hidden or there is no cell.
    BOOL ckStartCellEdit();
    // The open edit's text into the cell it was opened on.
    BOOL ckEndCellEdit();
    BOOL ckIsCellEditing();
    // In the cell step: an open edit written into its cell, the current cell cleared, then
    // the framework's back step; in the selection step the selection's.
    int ckBackStep(int n) override;
    // An open edit written, the current cell and the cell step cleared, the selection's undo,
    // then back to the default command.
    void ckOnEditUndo() override;
    int ckGetCellStep() const { return m_bCellStep; }
    // The current cell's four corners while the cell step outlines it (one table selected).
    BOOL ckGetCurCellBox(tagDVT2D box[4]);
    // The selection's overlay, then the current cell outlined in the highlight colour.
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;

    // The style dialog over a work copy without text.
    void OnBarStyle();
    // The table as CSV: the title and parts areas as displayed (hidden areas emptied), each
    // cell quoted as needed, rows ending with CR-LF. Empty when there is nothing to write.
    static QString ckMakeCsv(const CZlPlist& plist);
    // The save dialog and the write (filters 1 and 2 in the OEM code page, 3 and 4 in UTF-16
    // with its mark); messages 2023 (nothing to write) and 2026 (cannot write).
    BOOL OnOutput();

protected:
    void ckApplyEditText(const QString& text) override;

private:
    BOOL m_bCellStep = 0;
    BOOL m_bPressTaken = 0;
    int m_nEditCol = -1, m_nEditRow = -1;
    // The first selected table in the drawing.
    CZlPlist* firstPlist() const;
    // The table's cells as rows of columns, filled out to its row and column counts.
    using Cells = std::vector<QStringList>;
    static Cells cellsOf(const CZlPlist& p);
    static void setCells(CZlPlist& p, const Cells& cells);
    CKSelPlstCache& cache();
    // The apply; only, when given, is the region repainted instead of the selection's.
    BOOL applyEdit(const CKDReg2D* only);
    std::unique_ptr<CKSelPlstCache> m_cache;
    CZlEntGrp* m_pCacheGroup = nullptr;
};
