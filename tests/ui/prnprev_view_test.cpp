// The print preview window and its printing: each sheet draws only its own share, the
// magnification box takes entries as typed, the frame is dragged with the mouse, and the
// sheets print as pages of a PDF file in row order with their cut lines.

#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "tests/support/test_env.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/frame_msgs.h"
#include "ui/kit/ctrl_id.h"
#include "ui/files/prn_preview_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Exercises the print preview widget, its paging and its PDF output without a printer, on a sheet
// of 210 x 297 mm at 300 dpi. A test puts paper and region into the view's layout, recalculates
// it, and then paints, clicks or prints; a painter callback records the drawing window handed over
// for each sheet, which is compared with the layout's pages. Message boxes, frame messages, help
// topics and the preview host are global hooks, so each is replaced for a test and put back
// afterwards. PDF files are checked with pdfinfo and pdftoppm, and checks that need a missing tool
// are skipped.
CPrnPaperMetrics a4At300() {
    CPrnPaperMetrics p;
    p.dotPerMM = 300.0 / 25.4;
    p.paperW = 210.0;
    p.paperH = 297.0;
    p.left = p.top = p.right = 4.2;
    p.bottom = 5.0;
    p.dpiX = p.dpiY = 300;
    return p;
}

struct PvBoxes {
    // Answers each message box with IDOK and keeps its identifier, so no modal box can hold up a
    // test. The handler captures this, so the object must stay where it was built until the
    // destructor puts the previous handler back.
    PvBoxes() {
        previous = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            ids.push_back(r.messageId);
            return int(IDOK);
        });
    }
    ~PvBoxes() { plat::setMessageBoxHandler(std::move(previous)); }
    std::vector<UINT> ids;
    plat::MessageBoxHandler previous;
};

// Draws the window it is given as a framed cross, so a picture shows each sheet's share.
void drawShare(QPainter& p, const CKPrintUsrInfo& info) {
    // The offsets are paper millimetres and the window is in drawing units, so only the window's
    // size takes the scale. At 11.81 dots per mm a window 100 wide at scale 0.5 becomes about 591
    // dots.
    const double k = info.m_dDotPerMM;
    const QRectF r(info.m_dLeft * k, info.m_dTop * k, info.m_regWindow.dx() * info.m_dScale * k,
                   info.m_regWindow.dy() * info.m_dScale * k);
    p.setPen(QPen(Qt::blue, 4));
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
}

// With these margins one sheet prints 210 - 4.2 - 4.2 = 201.6 mm by 297 - 4.2 - 5 = 287.8 mm. A
// region of 350 x 500 at full size therefore exceeds one sheet both ways but fits into 403.2 x
// 575.6, which gives the 2 x 2 grid.
TEST(PrnPreviewView, EachSheetDrawsOnlyItsOwnShare) {
    CkPrnPreviewView view;
    view.resize(900, 700);
    view.ckLayout().ckTakePaper(a4At300());
    view.ckLayout().m_region = CKDReg2D(0, 0, 350, 500);
    view.ckLayout().m_bGlueLine = 1;
    std::vector<CKDReg2D> drawn;
    // The lambda holds references to drawn, so the view must not paint after that vector is gone;
    // declaring the vector later than the view is fine only because nothing paints during the
    // teardown here.
    view.ckSetSheetPainter([&](QPainter& p, const CKPrintUsrInfo& info) {
        drawn.push_back(info.m_regWindow);
        drawShare(p, info);
    });
    view.show();
    view.ckRelayout(1, 1);
    EXPECT_EQ(view.ckLayout().m_nCols, 2);
    EXPECT_EQ(view.ckLayout().m_nRows, 2);
    EXPECT_EQ(view.ckPageText(), QStringLiteral("4 ﾍﾟｰｼﾞ"));
    // Showing the view and laying it out may already have painted sheets. Clearing here makes the
    // count below belong to the one grab, which paints the widget before it returns.
    drawn.clear();
    const QImage shot = view.grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("prnprev_2x2.png"))));
    // Stops the test on a wrong count, since the loop uses the same index for the recorded windows
    // and for the layout's pages.
    ASSERT_EQ(drawn.size(), 4u);
    double area = 0.0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        const CPageRegion& page = view.ckLayout().m_pages[i];
        EXPECT_DOUBLE_EQ(drawn[i].vmin.x, page.m_dMinX);
        EXPECT_DOUBLE_EQ(drawn[i].vmax.y, page.m_dMaxY);
        EXPECT_LT(drawn[i].dx() * drawn[i].dy(), 350.0 * 500.0);
        area += drawn[i].dx() * drawn[i].dy();
    }
    // The shares must add up to 175000: overlapping neighbours would raise the sum and a gap
    // between them would lower it. The comparison with the pages alone would not notice either,
    // because both sides come from the layout.
    EXPECT_NEAR(area, 350.0 * 500.0, 1e-6);
}

TEST(PrnPreviewView, MagnificationBoxTakesTypedEntries) {
    CkPrnPreviewView view;
    view.resize(800, 600);
    view.ckLayout().ckTakePaper(a4At300());
    view.ckLayout().m_region = CKDReg2D(0, 0, 100, 100);
    view.show();
    view.ckRelayout(1, 1);
    QLineEdit* edit = view.ckScaleBox()->lineEdit();
    // Selecting the old text first makes the typed keys replace it instead of being added to it,
    // and Return is what enters the value.
    const auto type = [&](const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    struct Case {
        const char* text;
        double scale;
        bool message;
    };
    // The cases run in order on one view, so each starts from the scale the one before left. The
    // two refused entries expect 1.5 because that is what "150" set, and "50%" shows that a
    // percent sign may be typed along.
    const Case cases[] = {{"150", 1.5, false}, {"x", 1.5, true}, {"0.00001", 1.5, true}, {"50%", 0.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new recorder for each case starts with an empty list, so a message from one entry
        // cannot count for the next.
        PvBoxes boxes;
        type(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(view.ckLayout().m_dScale, c.scale);
        EXPECT_EQ(boxes.ids, c.message ? std::vector<UINT>{2131} : std::vector<UINT>{});
        // The box is rewritten in the layout's own format after each entry. A refused text is thus
        // replaced by the scale still in force.
        EXPECT_EQ(edit->text(), CkPrnLayout::ScaleText(c.scale));
    }
}

TEST(PrnPreviewView, DraggingTheFrameMovesTheDrawingOnThePaper) {
    CkPrnPreviewView view;
    view.resize(800, 600);
    view.ckLayout().ckTakePaper(a4At300());
    view.ckLayout().m_region = CKDReg2D(0, 0, 100, 60);
    view.show();
    view.ckRelayout(1, 1);
    view.grab();
    const QRect frame = view.ckFrameRect();
    ASSERT_FALSE(frame.isEmpty());
    // The layout has already placed the drawing, so the offsets need not be zero; the test
    // compares the movement and not the final position.
    const double offX = view.ckLayout().m_dOffX, offY = view.ckLayout().m_dOffY;
    const QPoint from = frame.center();
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, from + QPoint(30, 20));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, from + QPoint(30, 20));
    // Pixels of mouse movement become paper millimetres through the current zoom of the preview.
    // At 2 pixels per mm the drag of 30 and 20 pixels would be 15 mm to the right and 10 mm down.
    const double k = view.ckPixelPerMM();
    EXPECT_NEAR(view.ckLayout().m_dOffX - offX, 30.0 / k, 1e-6);
    // The sign turns because widget coordinates grow downwards while the paper offset grows
    // upwards.
    EXPECT_NEAR(view.ckLayout().m_dOffY - offY, -20.0 / k, 1e-6);
    // Far off the paper: back with 2 mm on it.
    view.ckLayout().m_dOffX = 1e6;
    view.ckRelayout(3, 0);
    const CPrnPaperMetrics p = a4At300();
    // The offset counts from the paper edge, so the left margin is taken off before comparing with
    // the printable width. If the total width is 201.6 mm, the offset is pulled back from 1000000
    // to 4.2 + 199.6 = 203.8 mm.
    EXPECT_NEAR(view.ckLayout().m_dOffX - p.left, view.ckLayout().ckTotalWidth() - 2.0, 1e-9);
}

// The pages of a PDF print, as pdfinfo counts them; -1 without pdfinfo.
int pdfPages(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty()) return -1;
    QProcess run;
    run.start(tool, {path});
    // False also covers a tool that could not be started, so the caller gets the same -1 as for a
    // missing one and treats the page count as unknown.
    if (!run.waitForFinished(30000)) return -1;
    // Looks for a line such as "Pages:          6": the label is six characters long, so mid(6)
    // leaves the padded number, which is trimmed before toInt.
    for (const QString& line : QString::fromLocal8Bit(run.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// Page n of a PDF as a picture (pdftoppm); null without the tool.
QImage pdfPage(const QString& path, int n, const QString& keepAs = QString()) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) return QImage();
    // The picture is written beside the PDF, so it disappears with the caller's temporary
    // directory unless keepAs asks for a copy among the artifacts.
    const QString out = path + QStringLiteral("-p%1").arg(n);
    QProcess run;
    // Passing n as both first and last page limits the run to that page. With -singlefile the tool
    // adds no page number to the output name, which is why the file can be opened as out plus
    // ".png" below.
    run.start(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                     QString::number(n), QStringLiteral("-l"), QString::number(n), QStringLiteral("-singlefile"), path,
                     out});
    if (!run.waitForFinished(30000)) return QImage();
    // If the tool wrote nothing, loading fails and leaves a null image, so callers can test isNull
    // for that case too.
    QImage image(out + QStringLiteral(".png"));
    if (!keepAs.isEmpty()) image.save(tvtest::artifactPath(keepAs));
    return image;
}

// Counts a page as blank while no pixel is darker than grey 200, which tolerates faint shades from
// the rendering. A null image has no pixels and therefore passes as blank, so callers must rule it
// out first.
bool blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200) return false;
    return true;
}

// Lays out a region of 500 x 450 on a given grid and prints it to a file in dir, which the caller
// has to keep alive while using the returned path. An empty painter is allowed and leaves only
// what the printing itself draws.
QString printToPdf(const QTemporaryDir& dir, const QString& name, int cols, int rows, int glueLine,
                   const CkPrnPreviewView::SheetPainter& painter) {
    CkPrnLayout l;
    l.ckTakePaper(a4At300());
    l.m_region = CKDReg2D(0, 0, 500, 450);
    l.m_nCols = cols;
    l.m_nRows = rows;
    l.m_bGlueLine = glueLine;
    // Grid, region and flag have to be set before this call, as it derives the pages from them.
    l.RecalcLayout(2, 1);
    const QString path = dir.filePath(name);
    QPdfWriter writer(path);
    // Resolution, page size and margins repeat the values of the paper metrics. The layout was
    // worked out from those, so a different writer setting would shift or clip the sheets.
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    const CPrnPaperMetrics p = a4At300();
    writer.setPageMargins(QMarginsF(p.left, p.top, p.right, p.bottom), QPageLayout::Millimeter);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    EXPECT_EQ(CkPrnPreviewView::ckPrintPages(l, writer, painter, 0), 1);
    return path;
}

// Three columns of 201.6 mm and two rows of 287.8 mm give 604.8 x 575.6 mm, enough for the 500 x
// 450 region at full size. The order is taken from the painter calls, so it is checked even where
// no PDF tool is installed.
TEST(PrnPreviewView, AThreeByTwoGridPrintsSixPagesInRowOrder) {
    QTemporaryDir dir;
    std::vector<CKDReg2D> order;
    const QString path = printToPdf(dir, QStringLiteral("grid.pdf"), 3, 2, 1, [&](QPainter& p, const CKPrintUsrInfo& i) {
        order.push_back(i.m_regWindow);
        drawShare(p, i);
    });
    ASSERT_EQ(order.size(), 6u);
    // Sheet c of row r is print number r * 3 + c. Within a row the left edges must rise, so prints
    // 0, 1, 2 and then 3, 4, 5 each run from left to right.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c + 1 < 3; ++c) EXPECT_LT(order[size_t(r * 3 + c)].vmin.x, order[size_t(r * 3 + c + 1)].vmin.x);
    // Drawing y grows upwards, so the larger top edge of print 0 means that the upper row comes
    // out before the row starting with print 3.
    EXPECT_GT(order[0].vmax.y, order[3].vmax.y);
    const int pages = pdfPages(path);
    if (pages < 0) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(pages, 6);
    EXPECT_FALSE(pdfPage(path, 1, QStringLiteral("prnprev_page1.png")).isNull());
    // Only keeps a picture of the page for looking at; its result is not checked.
    pdfPage(path, 5, QStringLiteral("prnprev_page5.png"));
}

// Prints with an empty painter, so any ink on the first page has to be a cut line. The three cases
// show that the flag and a grid of several sheets are both needed: 3 x 2 without the flag and 1 x
// 1 with it stay blank.
TEST(PrnPreviewView, CutLinesOnlyWithTheFlagAndMoreThanOneSheet) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "no pdftoppm";
    QTemporaryDir dir;
    struct Case {
        int cols, rows, flag;
        bool marks;
    };
    const Case cases[] = {{3, 2, 1, true}, {3, 2, 0, false}, {1, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows << " flag " << c.flag);
        const QString path = printToPdf(dir, QStringLiteral("cut%1%2%3.pdf").arg(c.cols).arg(c.rows).arg(c.flag),
                                        c.cols, c.rows, c.flag, {});
        const QImage page = pdfPage(path, 1);
        // Must come before the blank check, which would take a page that could not be rendered for
        // an empty one.
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(!blank(page), c.marks);
    }
}

// What the preview tells the main frame: the status texts and the paper positions.
struct FrameMessages {
    // Takes over the main frame's handler while it lives and answers 1 to each message. A payload
    // of another type yields null, so a message is recorded only in the list it belongs to; the
    // handler captures this, so the object must not be moved.
    FrameMessages() {
        previous = plat::setMainFrameHandler([this](const plat::BusMessage& m) -> LRESULT {
            if (auto* text = zilmsg::payload<zilmsg::DispMsg>(m)) texts.push_back(text->text);
            if (auto* xy = zilmsg::payload<zilmsg::DispXY>(m)) positions.emplace_back(xy->x, xy->y);
            return 1;
        });
    }
    ~FrameMessages() { plat::setMainFrameHandler(std::move(previous)); }
    std::vector<QString> texts;
    std::vector<QPointF> positions;
    plat::BusHandler previous;
};

// Finds a toolbar action by its control identifier instead of by position or text, and gives null
// if the bar has none with that identifier.
QAction* barAction(CkPrnPreviewView& view, int id) {
    for (QAction* a : view.findChild<QToolBar*>()->actions())
        if (tvui::GetDlgCtrlID(a) == id) return a;
    return nullptr;
}

// Clicks the real button, so a disabled one ignores the click just as it would for a user. The
// ASSERT leaves only this helper, and the calling test goes on after the failure.
void clickBar(CkPrnPreviewView& view, int id) {
    QAction* a = barAction(view, id);
    ASSERT_NE(a, nullptr) << id;
    QTest::mouseClick(view.findChild<QToolBar*>()->widgetForAction(a), Qt::LeftButton);
}

TEST(PrnPreviewView, OneSheetZoomedWithItsPagesAndTheStatusText) {
    // Created before the view and therefore destroyed after it, so messages sent while the view
    // goes down still reach a live recorder.
    FrameMessages frame;
    CkPrnPreviewView view;
    view.resize(900, 700);
    view.ckLayout().ckTakePaper(a4At300());
    view.ckLayout().m_region = CKDReg2D(0, 0, 500, 450);
    std::vector<double> drawnLeft;
    view.ckSetSheetPainter([&](QPainter& p, const CKPrintUsrInfo& info) {
        drawnLeft.push_back(info.m_regWindow.vmin.x);
        drawShare(p, info);
    });
    view.show();
    view.ckChangeGrid(3, 2);
    EXPECT_EQ(frame.texts.back(), QStringLiteral("6 ﾍﾟｰｼﾞ"));
    EXPECT_FALSE(barAction(view, CkPrnPreviewView::ID_NEXT)->isEnabled());
    ASSERT_TRUE(barAction(view, CkPrnPreviewView::ID_NUMPAGE)->isEnabled());
    // Kept as the yardstick: the zoomed sheet must be more than twice this wide, and leaving the
    // zoom must bring back exactly this rectangle.
    const QRect small = view.ckSheetRect(0);

    // One sheet large: the first, then the next ones; only the shown sheet draws.
    clickBar(view, CkPrnPreviewView::ID_NUMPAGE);
    EXPECT_TRUE(view.ckIsZoomed());
    EXPECT_EQ(frame.texts.back(), QStringLiteral("ﾍﾟｰｼﾞ 1/6"));
    EXPECT_FALSE(barAction(view, CkPrnPreviewView::ID_PREV)->isEnabled());
    clickBar(view, CkPrnPreviewView::ID_NEXT);
    clickBar(view, CkPrnPreviewView::ID_NEXT);
    EXPECT_EQ(frame.texts.back(), QStringLiteral("ﾍﾟｰｼﾞ 3/6"));
    // Sheet rectangles count from 0 while the status text and ckCurrentPage count from 1, so page
    // 3/6 is rectangle 2. The sheets not shown have empty rectangles.
    EXPECT_TRUE(view.ckSheetRect(0).isEmpty());
    EXPECT_GT(view.ckSheetRect(2).width(), 2 * small.width());
    // Drops the windows recorded during the clicks, so that the single entry expected below comes
    // from this grab.
    drawnLeft.clear();
    EXPECT_TRUE(view.grab().toImage().save(tvtest::artifactPath(QStringLiteral("prnprev_zoomed_3of6.png"))));
    ASSERT_EQ(drawnLeft.size(), 1u);
    EXPECT_DOUBLE_EQ(drawnLeft[0], view.ckLayout().m_pages[2].m_dMinX);
    clickBar(view, CkPrnPreviewView::ID_PREV);
    EXPECT_EQ(frame.texts.back(), QStringLiteral("ﾍﾟｰｼﾞ 2/6"));
    // Six clicks from page 2 are two more than needed: four lead to page 6, and the last two hit a
    // disabled button and must change nothing.
    for (int i = 0; i < 6; ++i) clickBar(view, CkPrnPreviewView::ID_NEXT);
    EXPECT_EQ(view.ckCurrentPage(), 6);
    EXPECT_FALSE(barAction(view, CkPrnPreviewView::ID_NEXT)->isEnabled());

    // Back to all sheets; a 1 x 1 grid has nothing to zoom.
    clickBar(view, CkPrnPreviewView::ID_NUMPAGE);
    EXPECT_FALSE(view.ckIsZoomed());
    EXPECT_EQ(frame.texts.back(), QStringLiteral("6 ﾍﾟｰｼﾞ"));
    EXPECT_EQ(view.ckSheetRect(0), small);
    view.ckChangeGrid(1, 1);
    EXPECT_FALSE(barAction(view, CkPrnPreviewView::ID_NUMPAGE)->isEnabled());
}

TEST(PrnPreviewView, F1ShowsTheHelpTopicOfThePreviewCommand) {
    std::vector<DWORD> topics;
    // The hook refers to the local topics list, so it is removed again before the list goes out of
    // scope. Returning TRUE reports the topic as handled.
    tvui::SetHelpTopicHook([&](DWORD data, UINT) {
        topics.push_back(data);
        return TRUE;
    });
    CkPrnPreviewView view;
    view.show();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_F1);
    EXPECT_TRUE(topics.empty()) << "no help identifier, no topic";
    view.ckSetHelpId(57609);
    QTest::keyClick(&view, Qt::Key_F1);
    tvui::SetHelpTopicHook({});
    // The topic is 0x20000 plus the identifier, here 131072 + 57609 = 188681. One entry in the
    // list means that the first key press, made before an identifier was set, added nothing.
    EXPECT_EQ(topics, std::vector<DWORD>{0x20000 + 57609});
}

TEST(PrnPreviewView, TheCursorShowsItsPlaceOnThePaper) {
    CkPrnPreviewView view;
    view.resize(900, 700);
    view.ckLayout().ckTakePaper(a4At300());
    view.ckLayout().m_region = CKDReg2D(0, 0, 500, 450);
    view.show();
    view.ckChangeGrid(2, 1);
    const QRect second = view.ckSheetRect(1);
    ASSERT_FALSE(second.isEmpty());
    const double w = second.width(), h = second.height();
    struct Case {
        QPoint at;
        double x, y; // mm on the paper, y from its bottom edge
    };
    // Corners and centre of the second sheet have to give positions on that sheet's own paper, not
    // on the grid. The bottom right point is moved in by one pixel because x + width already lies
    // outside the rectangle.
    const Case cases[] = {
        {second.topLeft(), 0.0, 297.0},
        {second.topLeft() + QPoint(int(w / 2), int(h / 2)), 105.0, 148.5},
        {second.topLeft() + QPoint(int(w) - 1, int(h) - 1), 210.0, 0.0},
        {QPoint(2, view.height() - 2), 0.0, 0.0}, // over no sheet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        // A new recorder for each case makes the last position belong to this move. The case
        // beside the sheets needs a message as well, since the frame must be told 0, 0 and not
        // keep the former place.
        FrameMessages frame;
        QTest::mouseMove(&view, c.at);
        ASSERT_FALSE(frame.positions.empty());
        // Mouse points are whole pixels, so the result can only be as fine as a pixel. A sheet 420
        // pixels wide has 0.5 mm per pixel, which makes the tolerance 0.75 mm.
        const double pixel = 210.0 / w; // one pixel of the sheet in mm
        EXPECT_NEAR(frame.positions.back().x(), c.x, 1.5 * pixel);
        EXPECT_NEAR(frame.positions.back().y(), c.y, 1.5 * pixel);
    }
}

// Searches the top-level windows for a visible status window, so one that is merely hidden counts
// as gone, and null means that none is on screen.
CPrnPvwPrintStatus* statusWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = dynamic_cast<CPrnPvwPrintStatus*>(w); s && s->isVisible()) return s;
    return nullptr;
}

// Runs the same six sheets once to the end and once with Cancel clicked from inside the drawing of
// page 3. That page is still finished, but no fourth begins, so both the painter calls and the PDF
// end at 3.
TEST(PrnPreviewView, CancelInTheStatusWindowStopsThePrint) {
    QTemporaryDir dir;
    CkPrnLayout l;
    l.ckTakePaper(a4At300());
    l.m_region = CKDReg2D(0, 0, 500, 450);
    l.m_nCols = 3;
    l.m_nRows = 2;
    l.RecalcLayout(2, 1);
    struct Case {
        int cancelAt; // the page whose drawing clicks Cancel; 0 none
        int result, pages;
    };
    const Case cases[] = {{0, CkPrnPreviewView::kPrinted, 6}, {3, CkPrnPreviewView::kStopped, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelAt);
        const QString path = dir.filePath(QStringLiteral("status%1.pdf").arg(c.cancelAt));
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        int drawn = 0;
        QStringList shown;
        // The printing code gets an open painter and a callback for the next page. The writer's
        // first page exists as soon as the painter begins, so six sheets take five calls of
        // newPage.
        const int result = CkPrnPreviewView::ckPrintWithStatus(
            l, painter, [&] { return writer.newPage(); },
            [&](QPainter& p, const CKPrintUsrInfo& info) {
                ++drawn;
                drawShare(p, info);
                CPrnPvwPrintStatus* status = statusWindow();
                // Leaves only this drawing callback when it fails, but keeps the lines below from
                // using a null window.
                ASSERT_NE(status, nullptr);
                // The other windows take no input meanwhile.
                EXPECT_EQ(QApplication::activeModalWidget(), status);
                // Adds three texts for each page in a fixed order, so shown[0] is the document
                // label of the first page and the last entry is the page label of the last one
                // drawn.
                for (int id : {CPrnPvwPrintStatus::IDC_DOCUMENT, CPrnPvwPrintStatus::IDC_PRINTER,
                               CPrnPvwPrintStatus::IDC_PAGE})
                    shown << qobject_cast<QLabel*>(tvui::GetDlgItem(status, id))->text();
                if (drawn == 1) status->grab().toImage().save(tvtest::artifactPath(QStringLiteral("prnprev_status.png")));
                // drawn is already counted up here and starts at 1, so a cancelAt of 0 matches no
                // page.
                if (drawn == c.cancelAt)
                    QTest::mouseClick(qobject_cast<QAbstractButton*>(tvui::GetDlgItem(status, IDCANCEL)), Qt::LeftButton);
            },
            0, QStringLiteral("plan.tvg"), QStringLiteral("PDF"), path);
        // Ending the painter completes the PDF, which must happen before pdfinfo reads the file
        // below.
        EXPECT_TRUE(painter.end());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(drawn, c.pages);
        EXPECT_EQ(statusWindow(), nullptr);
        ASSERT_GE(shown.size(), 3);
        EXPECT_TRUE(shown[0].contains(QStringLiteral("plan.tvg")));
        EXPECT_EQ(shown.last(), QStringLiteral("ページ %1").arg(c.pages));
        const int pages = pdfPages(path);
        if (pages >= 0) EXPECT_EQ(pages, c.pages);
    }
}

} // namespace

namespace {

// A host whose printer answers as told and that records what the preview asks.
class FakeHost : public CPrnPreviewHost {
public:
    bool paperOk = true;
    int closed = 0;
    double closedX = 0.0, closedY = 0.0;
    std::vector<CKDReg2D> drawn;
    // Hands out a fixed region and an origin of 100, 200, the starting point for the origin
    // expected after closing.
    bool ckRegion(CZilViewBase*, CKDReg2D& region, int& selOnly, double& ox, double& oy) override {
        region = CKDReg2D(0, 0, 100, 50);
        selOnly = 0;
        ox = 100.0;
        oy = 200.0;
        return true;
    }
    bool ckPaper(CPrnPaperMetrics& paper, QString& name, int& code, int& orient) override {
        // On failure the output arguments stay untouched, so only the return value tells the
        // caller that there is no paper.
        if (!paperOk) return false;
        paper = a4At300();
        name = QStringLiteral("Fake");
        code = 9;
        orient = 1;
        return true;
    }
    void ckDrawSheet(CZilViewBase*, QImage&, const CKPrintUsrInfo& info) override { drawn.push_back(info.m_regWindow); }
    int ckPrint(CZilViewBase*, const CkPrnLayout&, int, int) override { return 1; }
    void ckClosed(CZilViewBase*, double x, double y) override {
        ++closed;
        closedX = x;
        closedY = y;
    }
};

// Goes through all widgets and not just top-level ones, because the preview may sit inside another
// window; that window's visibility decides whether it counts as shown.
CkPrnPreviewView* shownPreview() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* v = dynamic_cast<CkPrnPreviewView*>(w); v && v->window()->isVisible()) return v;
    return nullptr;
}

TEST(PrnPreviewOpen, APrinterThatFailsOpensNothingAndAnswersZero) {
    FakeHost host;
    host.paperOk = false;
    Zilui_SetPrintPreviewHost(&host);
    // Any view pointer: the fake host never looks at it.
    auto* view = reinterpret_cast<CZilViewBase*>(&host);
    EXPECT_EQ(Zilui_OnFilePrintPreview(view, 1.0, 0, 0, 0), 0);
    EXPECT_EQ(shownPreview(), nullptr);
    // A preview that did not open must not be reported to the host as closed either.
    EXPECT_EQ(host.closed, 0);
    // With a printer: the preview opens; closing it moves the origin by the paper offset.
    host.paperOk = true;
    EXPECT_EQ(Zilui_OnFilePrintPreview(view, 0.5, 0, 0, 0), 1);
    CkPrnPreviewView* preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    preview->ckLayout().m_dOffX = 10.0;
    preview->ckLayout().m_dOffY = 5.0;
    // Painting the window is what makes the preview ask the host to draw its sheets, so the host's
    // record is filled once this returns.
    preview->window()->grab();
    EXPECT_FALSE(host.drawn.empty());
    preview->window()->close();
    EXPECT_EQ(host.closed, 1);
    // The offset is in paper millimetres and is divided by the scale of 0.5 to reach drawing
    // units: 10 / 0.5 = 20 and 5 / 0.5 = 10, so the origin moves from 100, 200 to 80, 190.
    EXPECT_DOUBLE_EQ(host.closedX, 100.0 - 20.0);
    EXPECT_DOUBLE_EQ(host.closedY, 200.0 - 10.0);
    QApplication::processEvents();
    EXPECT_EQ(shownPreview(), nullptr);
    // The host is a local object registered by address, so the registration is cleared before it
    // goes out of scope.
    Zilui_SetPrintPreviewHost(nullptr);
}

} // namespace
