// The print preview window and its printing: each sheet draws only its own share, the
// magnification box takes entries as typed, the frame is dragged with the mouse, and the
// sheets print as pages of a PDF file in row order with their cut lines.

#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "ui/files/prn_preview_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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
    const double k = info.m_dDotPerMM;
    const QRectF r(info.m_dLeft * k, info.m_dTop * k, info.m_regWindow.dx() * info.m_dScale * k,
                   info.m_regWindow.dy() * info.m_dScale * k);
    p.setPen(QPen(Qt::blue, 4));
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
}

TEST(PrnPreviewView, EachSheetDrawsOnlyItsOwnShare) {
    CkPrnPreviewView view;
    view.resize(900, 700);
    view.ckLayout().ckTakePaper(a4At300());
    view.ckLayout().m_region = CKDReg2D(0, 0, 350, 500);
    view.ckLayout().m_bGlueLine = 1;
    std::vector<CKDReg2D> drawn;
    view.ckSetSheetPainter([&](QPainter& p, const CKPrintUsrInfo& info) {
        drawn.push_back(info.m_regWindow);
        drawShare(p, info);
    });
    view.show();
    view.ckRelayout(1, 1);
    EXPECT_EQ(view.ckLayout().m_nCols, 2);
    EXPECT_EQ(view.ckLayout().m_nRows, 2);
    EXPECT_EQ(view.ckPageText(), QStringLiteral("4 ﾍﾟｰｼﾞ"));
    drawn.clear();
    const QImage shot = view.grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("prnprev_2x2.png"))));
    ASSERT_EQ(drawn.size(), 4u);
    double area = 0.0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        const CPageRegion& page = view.ckLayout().m_pages[i];
        EXPECT_DOUBLE_EQ(drawn[i].vmin.x, page.m_dMinX);
        EXPECT_DOUBLE_EQ(drawn[i].vmax.y, page.m_dMaxY);
        EXPECT_LT(drawn[i].dx() * drawn[i].dy(), 350.0 * 500.0);
        area += drawn[i].dx() * drawn[i].dy();
    }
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
    const Case cases[] = {{"150", 1.5, false}, {"x", 1.5, true}, {"0.00001", 1.5, true}, {"50%", 0.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PvBoxes boxes;
        type(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(view.ckLayout().m_dScale, c.scale);
        EXPECT_EQ(boxes.ids, c.message ? std::vector<UINT>{2131} : std::vector<UINT>{});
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
    const double offX = view.ckLayout().m_dOffX, offY = view.ckLayout().m_dOffY;
    const QPoint from = frame.center();
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, from + QPoint(30, 20));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, from + QPoint(30, 20));
    const double k = view.ckPixelPerMM();
    EXPECT_NEAR(view.ckLayout().m_dOffX - offX, 30.0 / k, 1e-6);
    EXPECT_NEAR(view.ckLayout().m_dOffY - offY, -20.0 / k, 1e-6);
    // Far off the paper: back with 2 mm on it.
    view.ckLayout().m_dOffX = 1e6;
    view.ckRelayout(3, 0);
    const CPrnPaperMetrics p = a4At300();
    EXPECT_NEAR(view.ckLayout().m_dOffX - p.left, view.ckLayout().ckTotalWidth() - 2.0, 1e-9);
}

// The pages of a PDF print, as pdfinfo counts them; -1 without pdfinfo.
int pdfPages(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty()) return -1;
    QProcess run;
    run.start(tool, {path});
    if (!run.waitForFinished(30000)) return -1;
    for (const QString& line : QString::fromLocal8Bit(run.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// Page n of a PDF as a picture (pdftoppm); null without the tool.
QImage pdfPage(const QString& path, int n, const QString& keepAs = QString()) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) return QImage();
    const QString out = path + QStringLiteral("-p%1").arg(n);
    QProcess run;
    run.start(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                     QString::number(n), QStringLiteral("-l"), QString::number(n), QStringLiteral("-singlefile"), path,
                     out});
    if (!run.waitForFinished(30000)) return QImage();
    QImage image(out + QStringLiteral(".png"));
    if (!keepAs.isEmpty()) image.save(tvtest::artifactPath(keepAs));
    return image;
}

bool blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200) return false;
    return true;
}

QString printToPdf(const QTemporaryDir& dir, const QString& name, int cols, int rows, int glueLine,
                   const CkPrnPreviewView::SheetPainter& painter) {
    CkPrnLayout l;
    l.ckTakePaper(a4At300());
    l.m_region = CKDReg2D(0, 0, 500, 450);
    l.m_nCols = cols;
    l.m_nRows = rows;
    l.m_bGlueLine = glueLine;
    l.RecalcLayout(2, 1);
    const QString path = dir.filePath(name);
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    const CPrnPaperMetrics p = a4At300();
    writer.setPageMargins(QMarginsF(p.left, p.top, p.right, p.bottom), QPageLayout::Millimeter);
    EXPECT_EQ(CkPrnPreviewView::ckPrintPages(l, writer, painter, 0), 1);
    return path;
}

TEST(PrnPreviewView, AThreeByTwoGridPrintsSixPagesInRowOrder) {
    QTemporaryDir dir;
    std::vector<CKDReg2D> order;
    const QString path = printToPdf(dir, QStringLiteral("grid.pdf"), 3, 2, 1, [&](QPainter& p, const CKPrintUsrInfo& i) {
        order.push_back(i.m_regWindow);
        drawShare(p, i);
    });
    ASSERT_EQ(order.size(), 6u);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c + 1 < 3; ++c) EXPECT_LT(order[size_t(r * 3 + c)].vmin.x, order[size_t(r * 3 + c + 1)].vmin.x);
    EXPECT_GT(order[0].vmax.y, order[3].vmax.y);
    const int pages = pdfPages(path);
    if (pages < 0) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(pages, 6);
    EXPECT_FALSE(pdfPage(path, 1, QStringLiteral("prnprev_page1.png")).isNull());
    pdfPage(path, 5, QStringLiteral("prnprev_page5.png"));
}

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
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(!blank(page), c.marks);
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
    bool ckRegion(CZilViewBase*, CKDReg2D& region, int& selOnly, double& ox, double& oy) override {
        region = CKDReg2D(0, 0, 100, 50);
        selOnly = 0;
        ox = 100.0;
        oy = 200.0;
        return true;
    }
    bool ckPaper(CPrnPaperMetrics& paper, QString& name, int& code, int& orient) override {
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
    EXPECT_EQ(host.closed, 0);
    // With a printer: the preview opens; closing it moves the origin by the paper offset.
    host.paperOk = true;
    EXPECT_EQ(Zilui_OnFilePrintPreview(view, 0.5, 0, 0, 0), 1);
    CkPrnPreviewView* preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    preview->ckLayout().m_dOffX = 10.0;
    preview->ckLayout().m_dOffY = 5.0;
    preview->window()->grab();
    EXPECT_FALSE(host.drawn.empty());
    preview->window()->close();
    EXPECT_EQ(host.closed, 1);
    EXPECT_DOUBLE_EQ(host.closedX, 100.0 - 20.0);
    EXPECT_DOUBLE_EQ(host.closedY, 200.0 - 10.0);
    QApplication::processEvents();
    EXPECT_EQ(shownPreview(), nullptr);
    Zilui_SetPrintPreviewHost(nullptr);
}

} // namespace
