// Printing from the file menu's key: Ctrl+P opens the system's print dialog (every printer and
// printing to a PDF file) and the drawing comes out on the page; direct printing without a
// printer tells the person why.

#include "tests/app/input_support.h"

#include "cmd/app/printer_query.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "ui/kit/frame_ids.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tvtest {
namespace {

// The PDF's first page at the resolution; null without pdftoppm.
QImage printedPage(const QString& pdf, const QString& dir, int dpi) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-singlefile"), pdf,
                   dir + QStringLiteral("/page")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QImage(dir + QStringLiteral("/page.png"));
}

// The box of the page's ink; invalid for a blank page.
QRect inkBox(const QImage& page) {
    int minX = page.width(), minY = page.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160) {
                minX = std::min(minX, x), minY = std::min(minY, y);
                maxX = std::max(maxX, x), maxY = std::max(maxY, y);
            }
    return maxX < 0 ? QRect() : QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

class PrintInput : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_previousDialog = tvprint::setPrintDialogProc([this](QPrinter& printer, QWidget*) {
            ++asked;
            // The person picks printing to a PDF file.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf());
            return answer;
        });
        tvprint::setSelectedPaper(9, 2); // A4 landscape
    }
    void TearDown() override {
        tvprint::setPrintDialogProc(m_previousDialog);
        tvprint::setSelectedPaper(0, 0);
        InputTest::TearDown();
    }
    QString pdf() const { return m_dir.filePath(QStringLiteral("printed.pdf")); }
    // A 200 x 100 frame with its diagonal in the active drawing.
    void drawFrame() {
        CZilDoc* doc = activeDoc();
        ASSERT_NE(doc, nullptr);
        CZlEntGrp* grp = doc->thisEntGrp();
        const tagDVT2D c[4] = {{0, 0}, {200, 0}, {200, 100}, {0, 100}};
        for (int i = 0; i < 4; ++i) grp->ckInc(new CZlLine(_CZlEntAttr(), c[i], c[(i + 1) % 4]), 1, 0, nullptr);
        grp->ckInc(new CZlLine(_CZlEntAttr(), c[0], c[2]), 1, 0, nullptr);
        doc->UpdateAllViews(nullptr, 0, nullptr);
        spin();
    }

    QTemporaryDir m_dir;
    tvprint::PrintDialogProc m_previousDialog;
    int asked = 0;
    bool answer = true;
};

TEST_F(PrintInput, CtrlPPrintsTheDrawingThroughThePrintDialog) {
    drawFrame();
    // Cancelled in the dialog: nothing is written.
    answer = false;
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFileInfo::exists(pdf()));
    EXPECT_TRUE(m_boxes.requests().empty());

    answer = true;
    key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(asked, 2);
    ASSERT_TRUE(QFileInfo(pdf()).size() > 0) << "nothing was printed";
    const QImage page = printedPage(pdf(), m_dir.path(), 50);
    if (page.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    EXPECT_TRUE(page.save(artifactPath(QStringLiteral("print_ctrl_p_page.png"))));
    // An A4 landscape page with the frame on it, two to one, about the page's middle.
    EXPECT_GT(page.width(), page.height());
    const QRect ink = inkBox(page);
    ASSERT_TRUE(ink.isValid()) << "the page is blank";
    EXPECT_NEAR(double(ink.width()) / ink.height(), 2.0, 0.1);
    EXPECT_NEAR(ink.center().x(), page.width() / 2.0, page.width() * 0.05);
    EXPECT_NEAR(ink.center().y(), page.height() / 2.0, page.height() * 0.05);
    EXPECT_TRUE(m_boxes.requests().empty());
}

// Direct printing has no dialog to choose a file in: without a printer the person is told so.
TEST_F(PrintInput, DirectPrintWithoutAPrinterSaysWhy) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed";
    drawFrame();
    CZilView* view = activeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->OnFilePrintPreview(ID_FILE_PRINT_DIRECT), 0);
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    EXPECT_TRUE(m_boxes.requests()[0].text.contains(QStringLiteral("プリンタがインストールされていません")))
        << m_boxes.requests()[0].text.toStdString();
}

} // namespace
} // namespace tvtest
