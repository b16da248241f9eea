// The parts-list member: the table actions on the current cell (rows and columns moved, added
// and deleted, widths, cell texts), what two selected tables may change, and the CSV output's
// bytes, messages and whole-or-nothing write.

#include "selmod_support.h"

#include "cmd/ops/edit/op_sel_plst.h"
#include "db/draw/kui.h"
#include "db/special/plist.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "ui/files/file_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using selmodtest::SelModTest;

namespace {

const QChar kPlstBr(0xE084);

class PlstTest : public SelModTest {
protected:
    // A table of rows x cols cells "r,c" (row 0 the title), at x.
    CZlPlist* addTable(int rows, int cols, bool titleBottom, double x = 0.0) {
        auto* p = new CZlPlist;
        p->ckLoadDef(base(), -1);
        std::vector<tagZlPLISTCOL> cs;
        for (int c = 0; c < cols; ++c) cs.push_back({10.0 + c, BYTE(c % 4), BYTE((c + 1) % 4)});
        p->ckSetCols(cs);
        p->m_dTitleH = 7.0;
        p->m_dPitch = 8.0;
        p->m_byDisp = tagZlPLIST::DISP_TITLE | tagZlPLIST::DISP_VALUE | tagZlPLIST::DISP_FRAME;
        p->m_byTitleBottom = titleBottom ? 1 : 0;
        p->m_vtOrg = {x, 0.0};
        QStringList lines;
        for (int r = 0; r < rows; ++r) {
            QStringList cells;
            for (int c = 0; c < cols; ++c) cells << QStringLiteral("%1,%2").arg(r).arg(c);
            lines << cells.join(QLatin1Char('\t'));
        }
        p->m_str = lines.join(QStringLiteral("\r\n"));
        p->m_wRows = USHORT(rows);
        p->m_wCols = USHORT(cols);
        add(p);
        p->ckCalReg2D(nullptr, group());
        return p;
    }
    static QString cell(const CZlPlist* p, int col, int row) {
        QString out;
        p->ckGetCellText(col, row, out);
        return out;
    }
    CKOpSelPlst* selectTables() { return dynamic_cast<CKOpSelPlst*>(selectEverything()); }
};

} // namespace

// Title at the bottom: the topmost parts row cannot move up; the row above the title swaps
// with the next row up and the title never moves; deleting the last displayed parts row moves
// the current row; one undo takes a move back.
TEST_F(PlstTest, RowActionsWithTheTitleAtTheBottom) {
    CZlPlist* p = addTable(4, 2, true);
    auto* op = selectTables();
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    // Displayed from the top: stored rows 3, 2, 1, then the title 0.
    op->m_nCurCol = 0;
    op->m_nCurRow = 0;
    EXPECT_EQ(op->ckStoredRow(0), 3);
    EXPECT_FALSE(op->ckIsActionAvailable(CKOpSelPlst::ROW_UP));
    EXPECT_TRUE(op->ckIsActionAvailable(CKOpSelPlst::ROW_DOWN));
    op->m_nCurRow = 3;
    EXPECT_FALSE(op->ckIsActionAvailable(CKOpSelPlst::ROW_UP)) << "the title row";
    EXPECT_FALSE(op->ckIsActionAvailable(CKOpSelPlst::ROW_DEL));
    op->m_nCurRow = 2;
    EXPECT_FALSE(op->ckIsActionAvailable(CKOpSelPlst::ROW_DOWN)) << "below is the title";
    ASSERT_TRUE(op->ckDoAction(CKOpSelPlst::ROW_UP));
    EXPECT_EQ(cell(p, 0, 1), QStringLiteral("2,0"));
    EXPECT_EQ(cell(p, 0, 2), QStringLiteral("1,0"));
    EXPECT_EQ(cell(p, 1, 0), QStringLiteral("0,1")) << "the title stays";
    EXPECT_EQ(op->m_nCurRow, 1) << "the current row moves with it";
    undoEdit();
    EXPECT_EQ(cell(p, 0, 1), QStringLiteral("1,0"));
    // Delete the last displayed parts row (display 2 = stored 1): the current row stays on a
    // parts row that exists.
    op = selectTables();
    ASSERT_NE(op, nullptr);
    op->m_nCurCol = 1;
    op->m_nCurRow = 2;
    ASSERT_TRUE(op->ckDoAction(CKOpSelPlst::ROW_DEL));
    EXPECT_EQ(p->m_wRows, 3);
    EXPECT_EQ(cell(p, 0, 1), QStringLiteral("2,0"));
    EXPECT_LE(op->m_nCurRow, 2);
}

// Add column copies the current column's width and alignments; a width change never rewrites
// cell texts; two typed lines are stored as one cell with U+E084; a single-column table
// deletes a row; the only column cannot be deleted.
TEST_F(PlstTest, ColumnsWidthTextAndSingleColumn) {
    CZlPlist* p = addTable(3, 2, false);
    auto* op = selectTables();
    ASSERT_NE(op, nullptr);
    op->m_nCurCol = 1;
    op->m_nCurRow = 1;
    const tagZlPLISTCOL before = *p->ckGetCol(1);
    ASSERT_TRUE(op->ckDoAction(CKOpSelPlst::COL_ADD));
    ASSERT_EQ(p->m_wCols, 3);
    EXPECT_TRUE(*p->ckGetCol(2) == before);
    EXPECT_EQ(cell(p, 2, 1), QString());
    EXPECT_EQ(cell(p, 1, 1), QStringLiteral("1,1"));
    // A width change: the cells stay exactly as they were.
    const QString text = p->m_str;
    ASSERT_TRUE(op->ckSetColWidth(33.0));
    EXPECT_DOUBLE_EQ(p->ckGetCol(1)->m_dWidth, 33.0);
    EXPECT_EQ(p->m_str, text);
    EXPECT_FALSE(op->ckSetColWidth(0.0));
    // Two typed lines.
    ASSERT_TRUE(op->ckSetCellText(QStringLiteral("上\r\n下")));
    EXPECT_EQ(cell(p, 1, 1), QStringLiteral("上") + kPlstBr + QStringLiteral("下"));

    resetSelection();
    group()->ckEmpty();
    CZlPlist* one = addTable(3, 1, false);
    op = selectTables();
    ASSERT_NE(op, nullptr);
    op->m_nCurCol = 0;
    op->m_nCurRow = 1;
    EXPECT_FALSE(op->ckIsActionAvailable(CKOpSelPlst::COL_DEL));
    ASSERT_TRUE(op->ckDoAction(CKOpSelPlst::ROW_DEL));
    EXPECT_EQ(one->m_wRows, 2);
    EXPECT_EQ(cell(one, 0, 1), QStringLiteral("2,0"));
}

// Two tables selected: a column change from the work copy never writes column records.
TEST_F(PlstTest, TwoTablesNeverTakeColumnRecords) {
    CZlPlist* a = addTable(3, 2, false, 0.0);
    CZlPlist* b = addTable(3, 3, false, 100.0);
    auto* op = selectTables();
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 2);
    CZlPlist* work = op->ckGetSelPlist(1, 0);
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(g_mapPlist.ckIsColDisable());
    work->ckGetCol(0)->m_dWidth = 99.0;
    g_mapPlist.m_byCol |= 0x01;
    work->m_dPitch = 12.0;
    g_mapPlist.m_by[CZlPlistMap::PITCH] |= 0x01;
    ASSERT_TRUE(op->ckApplyEdit(0));
    EXPECT_DOUBLE_EQ(a->m_dPitch, 12.0);
    EXPECT_DOUBLE_EQ(b->m_dPitch, 12.0);
    EXPECT_DOUBLE_EQ(a->ckGetCol(0)->m_dWidth, 10.0);
    EXPECT_DOUBLE_EQ(b->ckGetCol(0)->m_dWidth, 10.0);
    EXPECT_EQ(b->m_wCols, 3);
}

// The CSV text of a table with a comma, a quote, a two-line cell, "～" and a Thai letter, with
// each area hidden in turn; the bytes of filter 1 (code page 932, no mark) and filter 3 (FF FE,
// UTF-16LE).
TEST_F(PlstTest, CsvBytesByFilterAndHiddenAreas) {
    CZlPlist* p = addTable(2, 3, false);
    p->m_str = QStringLiteral("品名\t数,量\t備考\r\n\"A\"\t上") + kPlstBr + QStringLiteral("下\t～ก");
    const QString all = QStringLiteral("品名,\"数,量\",備考\r\n\"\"\"A\"\"\",\"上\r\n下\",～ก\r\n");
    EXPECT_EQ(CKOpSelPlst::ckMakeCsv(*p), all);
    p->m_byDisp = tagZlPLIST::DISP_VALUE;
    EXPECT_EQ(CKOpSelPlst::ckMakeCsv(*p), QStringLiteral(",,\r\n\"\"\"A\"\"\",\"上\r\n下\",～ก\r\n"));
    p->m_byDisp = tagZlPLIST::DISP_TITLE;
    EXPECT_EQ(CKOpSelPlst::ckMakeCsv(*p), QStringLiteral("品名,\"数,量\",備考\r\n,,\r\n"));
    p->m_byDisp = tagZlPLIST::DISP_TITLE | tagZlPLIST::DISP_VALUE;

    auto* op = selectTables();
    ASSERT_NE(op, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int filter;
        QByteArray expect;
    } cases[] = {
        {1, QByteArray("\x95\x69\x96\xbc,\"\x90\x94,\x97\xca\",\x94\xf5\x8d\x6c\r\n\"\"\"A\"\"\",\"\x8f\xe3\r\n\x89\xba\",\x81\x60?\r\n")},
        {3, QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(all.utf16()), all.size() * 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const QString path = dir.filePath(QStringLiteral("out%1.csv").arg(c.filter));
        CKFileDialog::ckSetTestAnswer([&](CKFileDialog& d) {
            EXPECT_EQ(d.GetFilter(), QStringLiteral("CSV ﾌｧｲﾙ(*.csv)|*.csv|ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)|*.txt|CSV ﾌｧｲﾙ(Unicode)(*.csv)|*.csv|ﾃｷｽﾄ ﾌｧｲﾙ(Unicode)(*.txt)|*.txt||"));
            d.ckChoose(path, c.filter);
            return int(IDOK);
        });
        EXPECT_TRUE(op->ckDoAction(CKOpSelPlst::OUTPUT));
        CKFileDialog::ckSetTestAnswer({});
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toHex(' ').toStdString(), c.expect.toHex(' ').toStdString());
    }
}

// An empty table gives 2023 with its text and no file; an unwritable path gives 2026 and keeps
// an older export as it was.
TEST_F(PlstTest, CsvMessagesAndNoPartialFile) {
    CZlPlist* p = addTable(2, 2, false);
    auto* op = selectTables();
    ASSERT_NE(op, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    answerBoxes(IDOK);
    // Every cell empty.
    p->m_str = QStringLiteral("\t\r\n\t");
    bool asked = false;
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog&) {
        asked = true;
        return int(IDCANCEL);
    });
    EXPECT_FALSE(op->ckDoAction(CKOpSelPlst::OUTPUT));
    EXPECT_FALSE(asked);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().messageId, 2023u);
    EXPECT_FALSE(boxes().back().text.trimmed().isEmpty());
    EXPECT_EQ(boxes().back().text, QStringLiteral("部品表：\n出力するデータがありません。"));
    // A path below a regular file cannot be written: 2026 and no file.
    p->m_str = QStringLiteral("a\tb\r\nc\td");
    const QString blocker = dir.filePath(QStringLiteral("plain"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog& d) {
        d.ckChoose(blocker + QStringLiteral("/out.csv"), 3);
        return int(IDOK);
    });
    EXPECT_FALSE(op->ckDoAction(CKOpSelPlst::OUTPUT));
    EXPECT_EQ(boxes().back().messageId, 2026u);
    EXPECT_EQ(boxes().back().text, QStringLiteral("部品表：\n指定ファイルがオープンできません！"));
    EXPECT_EQ(QFileInfo(blocker).size(), 0);
    // An older export under a path that cannot be replaced: its folder is read-only.
    const QString sub = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = sub + QStringLiteral("/old.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older export\r\n");
    }
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog& d) {
        d.ckChoose(path, 1);
        return int(IDOK);
    });
    const bool written = op->ckDoAction(CKOpSelPlst::OUTPUT);
    CKFileDialog::ckSetTestAnswer({});
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (written) GTEST_SKIP() << "the folder could not be made read-only here (running as root)";
    EXPECT_EQ(boxes().back().messageId, 2026u);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("older export\r\n"));
}

// Through the view: a click selects the table, the next makes the cell current, a second click
// on it opens the in-place edit over the cell's text; a click on another cell commits the typed
// text and leaves no cell current.
TEST_F(PlstTest, CellClicksEditAndCommitOnAnotherCell) {
    CZlPlist* p = addTable(3, 2, false);
    setScale(6.0);
    const auto centre = [&](int col, int row) {
        tagDVT2D box[4];
        EXPECT_TRUE(p->ckGetCellBox(box, col, row, base()));
        return tagDVT2D{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
    };
    auto* op = dynamic_cast<CKOpSelPlst*>(clickSelect(centre(0, 1)));
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    clickAt(centre(0, 1));
    spin(20);
    EXPECT_EQ(op->m_nCurCol, 0);
    EXPECT_EQ(op->m_nCurRow, 1);
    EXPECT_FALSE(op->ckIsCellEditing());
    clickAt(centre(0, 1));
    spin(20);
    ASSERT_TRUE(op->ckIsCellEditing());
    QString shown;
    op->ckGetTextEditText(shown, view);
    EXPECT_EQ(shown, QStringLiteral("1,0"));
    op->ckShowTextEdit(nullptr, view);
    QWidget* edit = QApplication::focusWidget();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("上"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("下"), Qt::NoModifier);
    spin(0);
    keepWindowPng("selmod_plst_celledit.png");
    clickAt(centre(1, 2));
    spin(20);
    EXPECT_FALSE(op->ckIsCellEditing());
    EXPECT_EQ(cell(p, 0, 1), QStringLiteral("上下"));
    EXPECT_EQ(op->m_nCurCol, -1);
    EXPECT_EQ(op->m_nCurRow, -1);
    EXPECT_EQ(cell(p, 1, 2), QStringLiteral("2,1")) << "the other cell is untouched";
}

// A double click on the selected table shows the sheet on the parts-list page.
TEST_F(PlstTest, DoubleClickShowsThePartsListPage) {
    CZlPlist* p = addTable(3, 2, false);
    setScale(6.0);
    tagDVT2D box[4];
    ASSERT_TRUE(p->ckGetCellBox(box, 1, 2, base()));
    const tagDVT2D at{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
    ASSERT_NE(dynamic_cast<CKOpSelPlst*>(clickSelect(at)), nullptr);
    doubleClickAt(at);
    spin(50);
    CKSheetFrame* frame = doc->ckGetSheetFrame();

    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->ckIsVisible());
    EXPECT_EQ(frame->ckGetActivePage(), 1);
    EXPECT_NE(dynamic_cast<CKPropPgTvPlst*>(frame->ckGetPropSheet() ? frame->ckGetPropSheet()->GetActivePage() : nullptr), nullptr);
}

// In the cell step a back step (right click) leaves the cell step with no cell current and the
// table still selected; undo clears the cell step too.
TEST_F(PlstTest, BackStepAndUndoLeaveTheCellStep) {
    CZlPlist* p = addTable(3, 2, false);
    setScale(6.0);
    tagDVT2D box[4];
    ASSERT_TRUE(p->ckGetCellBox(box, 0, 1, base()));
    const tagDVT2D at{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
    auto* op = dynamic_cast<CKOpSelPlst*>(clickSelect(at));
    ASSERT_NE(op, nullptr);
    clickAt(at);
    spin(20);
    ASSERT_EQ(op->m_nCurRow, 1);
    clickAt(at, Qt::RightButton);
    spin(20);
    ASSERT_EQ(current(), op);
    EXPECT_EQ(op->m_nCurCol, -1);
    EXPECT_EQ(op->m_nCurRow, -1);
    EXPECT_EQ(op->ckGetCellStep(), 0);
    EXPECT_EQ(group()->ckGetSelCn(), 1);
    // A change, then undo: the change is gone and no cell is current.
    clickAt(at);
    spin(20);
    ASSERT_TRUE(op->ckSetCellText(QStringLiteral("Z")));
    EXPECT_EQ(cell(p, 0, 1), QStringLiteral("Z"));
    undoEdit();
    EXPECT_EQ(cell(p, 0, 1), QStringLiteral("1,0"));
    if (auto* now = dynamic_cast<CKOpSelPlst*>(current())) {
        EXPECT_EQ(now->m_nCurRow, -1);
        EXPECT_EQ(now->ckGetCellStep(), 0);
    }
}

// The cell bar of the cell step: the current row's height and column's width shown; a width
// typed into field 172 changes the column without touching the cells; "↑" on the first parts
// row is disabled; "＋" of the columns adds a column.
TEST_F(PlstTest, CellBarHeightWidthAndButtons) {
    CZlPlist* p = addTable(3, 2, false);
    setScale(6.0);
    tagDVT2D box[4];
    ASSERT_TRUE(p->ckGetCellBox(box, 1, 1, base()));
    const tagDVT2D at{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
    auto* op = dynamic_cast<CKOpSelPlst*>(clickSelect(at));
    ASSERT_NE(op, nullptr);
    clickAt(at);
    spin(20);
    ASSERT_EQ(op->ckGetCellStep(), 1);
    showBar();
    ASSERT_TRUE(barCtrl(171) && barCtrl(172));
    keepWindowPng("selmod_plst_cellbar.png");
    EXPECT_EQ(ckbar::text(barCtrl(171)).toDouble(), 8.0);
    EXPECT_EQ(ckbar::text(barCtrl(172)).toDouble(), 11.0);
    const QString text = p->m_str;
    ASSERT_TRUE(typeInBar(172, QStringLiteral("25")));
    EXPECT_DOUBLE_EQ(p->ckGetCol(1)->m_dWidth, 25.0);
    EXPECT_EQ(p->m_str, text);
    QAction probe;
    CCmdUI ui(&probe, 8);
    op->OnCmdMsg(8, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_FALSE(ui.m_bEnabled) << "the row above is the title";
    op->OnCmdMsg(14, CN_COMMAND, nullptr);
    EXPECT_EQ(p->m_wCols, 3);
}

// The cell step outlines the current cell in the highlight colour and the bar shows the cell's
// alignment as the one pressed alignment button; a value measured into the height field (the
// measuring item 114 beside it puts it there and notifies the bar) sets the row height.
TEST_F(PlstTest, CurrentCellOutlineAlignmentStateAndMeasuredHeight) {
    CZlPlist* p = addTable(3, 3, false);
    setScale(6.0);
    const auto centre = [&](int col, int row) {
        tagDVT2D box[4];
        EXPECT_TRUE(p->ckGetCellBox(box, col, row, base()));
        return tagDVT2D{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
    };
    const QColor hilight = QColor::fromRgb(GetRValue(CKUi::sm_rgbExs[1]), GetGValue(CKUi::sm_rgbExs[1]),
                                           GetBValue(CKUi::sm_rgbExs[1]));
    const auto hilightPixels = [&] {
        spin(20);
        const QImage image = view->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == hilight ? 1 : 0;
        return n;
    };
    auto* op = dynamic_cast<CKOpSelPlst*>(clickSelect(centre(1, 1)));
    ASSERT_NE(op, nullptr);
    const int before = hilightPixels();
    // Rows: title, then parts rows; the table's cells are 11 mm wide and 8 mm high on paper.
    const struct {
        int col, row, button;
    } cells[] = {{1, 1, 53}, {0, 0, 51}, {2, 2, 54}, {2, 0, 53}};
    for (const auto& c : cells) {
        clickAt(centre(c.col, c.row));
        spin(20);
        ASSERT_EQ(op->m_nCurCol, c.col);
        ASSERT_EQ(op->m_nCurRow, c.row);
        tagDVT2D box[4];
        ASSERT_TRUE(op->ckGetCurCellBox(box));
        const QPoint a = toView(box[0]), b = toView(box[2]);
        const int perimeter = 2 * (std::abs(b.x() - a.x()) + std::abs(b.y() - a.y()));
        EXPECT_GT(hilightPixels() - before, perimeter / 2) << c.col << "," << c.row;
        CKDReg2D region;
        ASSERT_TRUE(op->ckGetOpeReg2D(region));
        EXPECT_LE(region.vmin.x, std::min(box[0].x, box[2].x));
        EXPECT_GE(region.vmax.y, std::max(box[0].y, box[2].y));
        showBar();
        for (int id = 51; id <= 54; ++id) {
            QWidget* w = barCtrl(id);
            ASSERT_NE(w, nullptr) << id;
            EXPECT_EQ(tvui::SendMessage(w, BM_GETCHECK, 0, 0), id == c.button ? 1 : 0) << id << " at " << c.col;
        }
    }
    keepWindowPng("selmod_plst_outline.png");
    // The alignment button of the bar changes the column and the pressed button follows.
    QTest::mouseClick(barCtrl(52), Qt::LeftButton);
    spin(20);
    EXPECT_EQ(p->ckGetCol(2)->m_byTitleAlign, 1);
    showBar();
    EXPECT_EQ(tvui::SendMessage(barCtrl(52), BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(tvui::SendMessage(barCtrl(53), BM_GETCHECK, 0, 0), 0);
    // A measured value arrives in the height field: the title row takes it.
    QWidget* height = barCtrl(171);
    ASSERT_TRUE(height && height->parentWidget());
    ckbar::setText(height, QStringLiteral("12.5"));
    tvui::SendMessage(height->parentWidget(), WM_COMMAND, WPARAM(MAKELONG(WORD(171), WORD(1))), LPARAM(height));
    spin(20);
    EXPECT_DOUBLE_EQ(p->m_dTitleH, 12.5);
    EXPECT_DOUBLE_EQ(p->m_dPitch, 8.0);
    // Leaving the cell step removes the outline.
    tagDVT2D last[4];
    ASSERT_TRUE(op->ckGetCurCellBox(last));
    const int outlined = hilightPixels();
    const int perimeter = 2 * (std::abs(toView(last[2]).x() - toView(last[0]).x()) +
                               std::abs(toView(last[2]).y() - toView(last[0]).y()));
    clickAt(centre(2, 0), Qt::RightButton);
    spin(20);
    EXPECT_FALSE(op->ckGetCurCellBox(last));
    EXPECT_GT(outlined - hilightPixels(), perimeter / 2);
}
