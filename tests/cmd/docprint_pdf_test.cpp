// The PDF output command: the settings file it prepares, the page it chooses, the layers it
// writes and hides, the file-in-use probe, the failure path, and the settings it puts back in
// every case. The files are checked with pdfinfo and qpdf (skipped without them).

#include "docprint_support.h"

#include "db/core/pic_info.h"
#include "db/draw/pdf_drawing.h"
#include "db/draw/pdf_env.h"
#include "tests/db/export_support.h"
#include "ui/settings/profile_small.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

#include <array>
#include <stdexcept>

namespace tvtest {
namespace {

// What the output must leave as it found it.
struct Kept {
    // The members are plain copies, so a snapshot taken before the command does not change along
    // with the drawing.
    tagDVT2D org, sheet;
    int shBase;
    double plotScale, printScale, angle;
    DWORD prnFlag, baseType;
    BYTE markupSw;
    int symbolDisp, winFont;
    std::array<BYTE, 255> layers;

    // Call this after a test has finished its own set-up and again after the command; anything
    // changed in between by the test itself would be reported as not restored.
    static Kept of(CZilDoc* doc) {
        CZlBase* base = doc->ckGetDBase();
        CZlEnv& env = *base->ckGetCZlEnv();
        Kept k{};
        k.org = env.m_vtPrnOrg;
        k.sheet = env.m_vtSheetSize;
        k.shBase = base->kGetPrnShBase();
        env.ckGetPScale(&k.plotScale, nullptr);
        base->ckGetPrintScale(&k.printScale);
        k.angle = env.m_dPrnAngle;
        k.prnFlag = env.m_dwPrnFlag;
        k.baseType = env.m_dwPrnBaseType;
        k.markupSw = env.m_byMarkupSw;
        k.symbolDisp = env.kIsEnvSymbolDisp();
        k.winFont = env.kGetEnvWinFontWd();
        // ckGetLayer counts layers from 1 while the array starts at 0, so layers[2] holds the
        // status of layer 3.
        for (int i = 0; i < 255; ++i) k.layers[size_t(i)] = base->ckGetCZlPicInfo()->ckGetLayer(i + 1)->m_byStatus;
        return k;
    }
    // The doubles are compared exactly: a value put back must be the one saved, not one computed
    // again and slightly off.
    void expectSame(const Kept& o) const {
        EXPECT_EQ(org.x, o.org.x);
        EXPECT_EQ(org.y, o.org.y);
        EXPECT_EQ(sheet.x, o.sheet.x);
        EXPECT_EQ(sheet.y, o.sheet.y);
        EXPECT_EQ(shBase, o.shBase);
        EXPECT_EQ(plotScale, o.plotScale);
        EXPECT_EQ(printScale, o.printScale);
        EXPECT_EQ(angle, o.angle);
        EXPECT_EQ(prnFlag, o.prnFlag);
        EXPECT_EQ(baseType, o.baseType);
        EXPECT_EQ(markupSw, o.markupSw);
        EXPECT_EQ(symbolDisp, o.symbolDisp);
        EXPECT_EQ(winFont, o.winFont);
        // The array is compared as a whole, so a failure tells that some layer status differs but
        // not which one.
        EXPECT_TRUE(layers == o.layers);
    }
};

class PdfOutput : public DocPrintTest {
protected:
    // Each test starts with paper type 0, where the page is fitted to the drawing. Tests that need
    // the sheet's size write type 1 themselves.
    void SetUp() override {
        DocPrintTest::SetUp();
        CkProfilePdfParam p;
        p.WritePaperType(0);
    }
    void TearDown() override {
        // The hook is set through a free function and outlives the fixture. Clearing it here
        // covers a test that an ASSERT ended early; otherwise the throwing writer would still be
        // installed for the next test.
        zlpdf::setWriterHookForTests({});
        DocPrintTest::TearDown();
    }
    // The save dialog answers with the path (and records its request).
    void chooseFile(const QString& path) {
        // The path is copied because the dialog runs later, inside the command. The title, filter
        // and extension go into the fixture so that a test can check them afterwards. The answer
        // also serves later outputs until another is set; the writer failure test relies on this
        // for its second run.
        CKFileDialog::ckSetTestAnswer([this, path](CKFileDialog& d) {
            dialogTitle = d.GetTitle();
            dialogFilter = d.GetFilter();
            dialogExt = d.GetDefExt();
            d.ckChoose(path, 1);
            return IDOK;
        });
    }
    // Both programs are needed to look into a written file. The tests check the settings and the
    // drawing first and skip only the part that reads the PDF, so most of their checks run without
    // the tools.
    static bool tools() {
        return !QStandardPaths::findExecutable("pdfinfo").isEmpty() &&
               !QStandardPaths::findExecutable("qpdf").isEmpty();
    }
    QString dialogTitle, dialogFilter, dialogExt;
};

TEST_F(PdfOutput, FitModeHoldsAWideDrawingToTheLargestPage) {
    // The drawing is 20000 by 5000. Its wider side is held to 5000, a factor of 4, so the height
    // becomes 5000 / 4 = 1250.
    addLineOn(A, {0, 0}, {20000, 0}, 1);
    addLineOn(A, {0, 0}, {0, 5000}, 1);
    A->thisEntGrpRoot()->ckCalReg2D(0, nullptr);
    const Kept before = Kept::of(A);
    const QString pdf = file("wide.pdf");
    chooseFile(pdf);
    A->OnPdfOutput();
    EXPECT_EQ(dialogTitle, QStringLiteral("PDF出力"));
    EXPECT_EQ(dialogFilter, QStringLiteral("PDF ﾌｧｲﾙ (*.PDF)|*.PDF||"));
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The command leaves its page size and view name in the settings file, where they are read
    // back here. Only the values in Kept must return to their earlier state, not these.
    CkProfilePdfParam p;
    EXPECT_NEAR(p.ReadPaperWidth(), 5000.0, 1e-9);
    EXPECT_NEAR(p.ReadPaperHeight(), 1250.0, 1e-9);
    EXPECT_EQ(p.ReadViewName(), QStringLiteral("_PDF_View_"));
    EXPECT_EQ(A->m_nPrevCmdID, UINT(2008));
    EXPECT_EQ(A->m_strPrevCmd, QStringLiteral("PDF出力"));
    Kept::of(A).expectSame(before);
    if (!tools()) GTEST_SKIP() << "pdfinfo or qpdf missing";
    const QSizeF page = exporttest::pdfPageSizeMM(pdf);
    // The size read from the file is allowed 0.1 mm, much more than the settings above, because it
    // has passed through the units of the PDF page.
    EXPECT_NEAR(page.width(), 5000.0, 0.1);
    EXPECT_NEAR(page.height(), 1250.0, 0.1);
}

TEST_F(PdfOutput, SheetModeRoundsTheSheetUpToTenths) {
    CkProfilePdfParam().WritePaperType(1);
    addLineOn(A, {0, 0}, {500, 300}, 1);
    CZlBase* base = A->ckGetDBase();
    CZlEnv& env = envOf(A);
    // The width does not fall on a tenth: 594.05 is 5940.5 tenths, rounded up to 5941, so 594.1 is
    // expected. The height of 420 is already whole and must not grow.
    env.m_vtSheetSize = {594.05, 420};
    env.m_regSheetMargin = {{0, 0}, {0, 0}};
    env.m_dwPrnFlag |= CZlEnv::PRN_SIZESET | CZlEnv::PRN_ORGSET | CZlEnv::PRN_SHEETDISP;
    const tagDVT2D org{-10, -20};
    base->ckSetPrintOrgVt(&org);
    // The snapshot follows the changes to sheet, flags and origin, so it is these values that the
    // command must put back.
    const Kept before = Kept::of(A);
    const QString pdf = file("sheet.pdf");
    chooseFile(pdf);
    A->OnPdfOutput();
    CkProfilePdfParam p;
    EXPECT_NEAR(p.ReadPaperWidth(), 594.1, 1e-9);
    EXPECT_NEAR(p.ReadPaperHeight(), 420.0, 1e-9);
    Kept::of(A).expectSame(before);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    if (!tools()) GTEST_SKIP() << "pdfinfo or qpdf missing";
    const QSizeF page = exporttest::pdfPageSizeMM(pdf);
    EXPECT_NEAR(page.width(), 594.0, 0.1);
    EXPECT_NEAR(page.height(), 420.0, 0.1);
    // Without a sheet size the page is upright A4.
    env.m_vtSheetSize = {0, 420};
    const QString a4 = file("a4.pdf");
    chooseFile(a4);
    A->OnPdfOutput();
    EXPECT_NEAR(CkProfilePdfParam().ReadPaperWidth(), 210.0, 1e-9);
    EXPECT_NEAR(CkProfilePdfParam().ReadPaperHeight(), 297.0, 1e-9);
}

TEST_F(PdfOutput, HiddenLayersBecomeHiddenGroupsAndStayHidden) {
    CZlPicInfo* pic = A->ckGetDBase()->ckGetCZlPicInfo();
    const char16_t walls[] = u"Walls";
    // std::end of the literal lies behind its terminating null, so the copy ends the name properly
    // in the layer's buffer.
    std::copy(std::begin(walls), std::end(walls), pic->ckGetLayer(3)->m_szName);
    addLineOn(A, {0, 0}, {100, 0}, 1);
    addLineOn(A, {0, 10}, {100, 60}, 3);
    addLineOn(A, {0, 20}, {40, 80}, 7);
    // This call counts layers from 0, unlike ckGetLayer: index 2 here is the layer that
    // ckGetLayer(3) returns.
    pic->ckSetLayerDisp(2, 0); // layer 3 hidden
    A->ckGetDBase()->ckSetFilterDisp();
    struct Case {
        int offLayer;
        bool hidden;
    };
    // With the setting at 1 a hidden layer's group is switched off in the PDF; with 0 the same
    // group is written as visible. Each case has its own file because both are rendered after the
    // loop.
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.offLayer);
        CkProfilePdfParam().WriteOffLayer(c.offLayer);
        const Kept before = Kept::of(A);
        const QString pdf = file(QStringLiteral("layers%1.pdf").arg(c.offLayer));
        chooseFile(pdf);
        A->OnPdfOutput();
        ASSERT_TRUE(QFileInfo::exists(pdf));
        Kept::of(A).expectSame(before);
        EXPECT_TRUE(pic->ckGetLayer(3)->m_byStatus & CZlLayer::ST_HIDDEN) << "still hidden in the drawing";
        if (!tools()) GTEST_SKIP() << "pdfinfo or qpdf missing";
        const exporttest::OptionalContent oc = exporttest::qpdfOptionalContent(pdf);
        // A group is named by the layer number, followed by a space and the layer's name if it has
        // one: "3 Walls", but plain "1" and "7" for the layers left unnamed.
        EXPECT_TRUE(oc.groups.contains("1"));
        EXPECT_TRUE(oc.groups.contains("3 Walls")) << "hidden layers are written too";
        EXPECT_TRUE(oc.groups.contains("7"));
        // The group must exist in both cases; only its place in the list of switched-off groups
        // follows the setting.
        EXPECT_EQ(oc.off.contains("3 Walls"), c.hidden);
        EXPECT_FALSE(oc.off.contains("1"));
    }
    // The page as pdftoppm renders it, kept for a look: the hidden group's line is not drawn.
    const QImage shown = exporttest::renderPdf(file("layers0.pdf"), m_dir.path(), 50);
    const QImage page = exporttest::renderPdf(file("layers1.pdf"), m_dir.path(), 50);
    // A null image means that there is nothing to compare, and the check is then dropped without
    // failing the test.
    if (!page.isNull() && !shown.isNull()) {
        EXPECT_GT(exporttest::inked(page, page.rect()), 50);
        // The first page shows three lines and the second only two, so the first must have clearly
        // more ink. The margin of 50 pixels keeps small rendering differences from deciding the
        // result.
        EXPECT_GT(exporttest::inked(shown, shown.rect()), exporttest::inked(page, page.rect()) + 50);
        page.save(artifactPath("docprint_pdf_layers.png"));
    }
}

// Markups go to a group of their own ("256 Markup"), hidden when the drawing hides its markups
// and "OFFLAYER" is on; the drawing's switch stays as it was.
TEST_F(PdfOutput, MarkupsHaveTheirOwnGroup) {
    addLineOn(A, {0, 0}, {100, 40}, 1);
    auto* mark = new CZlLine(_CZlEntAttr(), {0, 40}, {100, 0});
    // The markup sits on ordinary layer 2, yet it is expected in the group numbered 256, behind
    // the 255 layers, and not in a group of its layer.
    mark->m_wLayer = 2;
    mark->SetMarkupBit();
    A->thisEntGrpRoot()->ckInc(mark, 1, 0, nullptr);
    // Without this check a markup that was not counted would show up only later, as a missing
    // group.
    ASSERT_GT(A->ckGetDBase()->ckGetMarkupCn(), 0);
    struct Case {
        BYTE hideMarkups;
        int offLayer;
        bool off;
    };
    // The group is off only when both values are 1: a visible markup stays on whatever the
    // setting, and a hidden one stays on while the setting is 0.
    for (const Case c : {Case{0, 1, false}, Case{1, 1, true}, Case{1, 0, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.hideMarkups) << " " << c.offLayer);
        envOf(A).m_byMarkupSw = c.hideMarkups;
        CkProfilePdfParam().WriteOffLayer(c.offLayer);
        // Taken after the switch is changed, since the command has to leave the switch at this
        // case's value.
        const Kept before = Kept::of(A);
        const QString pdf = file("markup.pdf");
        chooseFile(pdf);
        A->OnPdfOutput();
        ASSERT_TRUE(QFileInfo::exists(pdf));
        Kept::of(A).expectSame(before);
        if (!tools()) GTEST_SKIP() << "pdfinfo or qpdf missing";
        const exporttest::OptionalContent oc = exporttest::qpdfOptionalContent(pdf);
        EXPECT_TRUE(oc.groups.contains("256 Markup"));
        EXPECT_EQ(oc.off.contains("256 Markup"), c.off);
    }
}

TEST_F(PdfOutput, AFileInUseIsNotWritten) {
    addLineOn(A, {0, 0}, {100, 50}, 1);
    const QString pdf = file("busy.pdf");
    {
        // The inner block closes the file before the lock is taken, so the contents are on disk
        // and the test's own handle is gone.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    // This lock plays the other application. It is held until the end of the test, so the file
    // stays in use while the command runs.
    plat::ShareLock other;
    ASSERT_TRUE(other.lock(pdf));
    const Kept before = Kept::of(A);
    chooseFile(pdf);
    A->OnPdfOutput();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("指定のファイル%1は他のアプリケーションで使用中です。\n別のファイル名を指定してください。").arg(pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Unchanged contents show that probing the file neither emptied nor replaced it, which its
    // mere existence would not prove.
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    Kept::of(A).expectSame(before);
    // Cancel in the dialog: nothing at all.
    boxes.clear();
    CKFileDialog::ckSetTestAnswer([](CKFileDialog&) { return IDCANCEL; });
    A->OnPdfOutput();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PdfOutput, AWriterFailureDeletesTheFileAndPutsEverythingBack) {
    addLineOn(A, {0, 0}, {100, 50}, 1);
    addLineOn(A, {0, 0}, {30, 80}, 4);
    // Index 3 is layer 4, the one the second line lies on, so the failure is tried with a hidden
    // layer that has a figure.
    A->ckGetDBase()->ckGetCZlPicInfo()->ckSetLayerDisp(3, 0);
    CZlEnv& env = envOf(A);
    // Angle, markup switch, origin and scale are all given values other than zero, so that one
    // merely reset instead of restored would be noticed by expectSame.
    env.m_dPrnAngle = 0.3;
    env.m_byMarkupSw = 1;
    env.m_dwPrnFlag |= CZlEnv::PRN_ORGSET | CZlEnv::PRN_SHEETDISP;
    const tagDVT2D org{5, 7};
    A->ckGetDBase()->ckSetPrintOrgVt(&org);
    env.ckSetPScaleEx(2.0);
    // Both paper types are combined with both stroke settings, four runs in all, because each
    // combination must clean up after itself.
    for (int paper : {0, 1}) {
        for (int stroke : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "paper " << paper << " stroke " << stroke);
            CkProfilePdfParam p;
            p.WritePaperType(WORD(paper));
            p.WriteStroke2Polyline(stroke);
            boxes.clear();
            const QString pdf = file("fails.pdf");
            {
                // A file is already there before the failing run. Its absence afterwards proves
                // that the command deletes it, not just that none was created.
                QFile f(pdf);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("x");
            }
            const Kept before = Kept::of(A);
            // Counted before the command, so that figures added to the root for the output and
            // left behind after the exception would raise the number.
            const int members = A->thisEntGrpRoot()->ckGetEntCn();
            // The exception is thrown inside the writer and must be caught within the command; if
            // it escaped OnPdfOutput, the test would fail at the call.
            zlpdf::setWriterHookForTests([](CABCPdfEnv&) { throw std::runtime_error("writer failed"); });
            chooseFile(pdf);
            A->OnPdfOutput();
            EXPECT_FALSE(QFileInfo::exists(pdf));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, pdf + QStringLiteral("の出力に失敗しました。"));
            Kept::of(A).expectSame(before);
            EXPECT_EQ(A->thisEntGrpRoot()->ckGetEntCn(), members) << "the print copy is gone";
            // The same settings with a working writer.
            zlpdf::setWriterHookForTests({});
            // The second run uses the same drawing, settings and file dialog answer. Its success
            // shows that the failure left nothing behind that prevents a later output.
            boxes.clear();
            A->OnPdfOutput();
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(QFileInfo::exists(pdf));
            Kept::of(A).expectSame(before);
        }
    }
}

// 2008 reaches the active drawing's PDF output, enabled for a drawing with printable figures.
TEST_F(PdfOutput, CommandRunsTheOutputOfTheDrawing) {
    auto enabled = [&] {
        CCmdUI ui(nullptr, 2008);
        // The flag starts as FALSE, so a TRUE can come only from the command's update handler. An
        // id that nobody handles would otherwise look enabled.
        ui.m_bEnabled = FALSE;
        A->OnCmdMsg(2008, CN_UPDATE_COMMAND_UI, &ui);
        return ui.m_bEnabled != 0;
    };
    // The drawing is still empty here; the one line added next is what turns the command on.
    EXPECT_FALSE(enabled());
    addLineOn(A, {0, 0}, {100, 50}, 1);
    EXPECT_TRUE(enabled());
    const QString pdf = file("command.pdf");
    chooseFile(pdf);
    EXPECT_TRUE(A->OnCmdMsg(2008, 0, nullptr));
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

TEST_F(PdfOutput, NothingToWriteIsAFailure) {
    const QString pdf = file("empty.pdf");
    chooseFile(pdf);
    // The direct call passes by the disabled state of the command. An empty drawing then ends with
    // the same message as a failing writer and leaves no file, although no hook is installed.
    A->OnPdfOutput();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, pdf + QStringLiteral("の出力に失敗しました。"));
}

TEST_F(PdfOutput, TheDrawingsAttributesBecomeTheDocumentInformation) {
    addLineOn(A, {0, 0}, {100, 50}, 1);
    CZlFileAtt& att = A->ckGetDBase()->theZlFileAtt();
    const char16_t name[] = u"軸受図", project[] = u"設計課", comment[] = u"試作";
    // The copied range includes the terminating null of each literal, so the attribute ends where
    // the text does.
    std::copy(std::begin(name), std::end(name), att.m_szName);
    std::copy(std::begin(project), std::end(project), att.m_szProject);
    std::copy(std::begin(comment), std::end(comment), att.m_szComment);
    const QString pdf = file("info.pdf");
    chooseFile(pdf);
    A->OnPdfOutput();
    CkProfilePdfParam p;
    // The attributes change their names on the way: the drawing's name becomes the title, its
    // project the author and its comment the subject.
    EXPECT_EQ(p.ReadTitle(), QStringLiteral("軸受図"));
    EXPECT_EQ(p.ReadAuthor(), QStringLiteral("設計課"));
    EXPECT_EQ(p.ReadSubject(), QStringLiteral("試作"));
    if (!tools()) GTEST_SKIP() << "pdfinfo or qpdf missing";
    const QString info = QString::fromUtf8(exporttest::pdfInfo(pdf));
    EXPECT_TRUE(info.contains(QStringLiteral("軸受図"))) << info.toStdString();
}

// Fit-mode pages at scales from a thousandth to ten million: the larger side never passes
// 5000 mm and the sides keep the drawing's proportion.
TEST_F(PdfOutput, FitPageAtEveryScale) {
    CZlLine* line = addLineOn(C, {0, 0}, {1, 1}, 1);
    for (double size : {1e-3, 1.0, 4999.0, 5001.0, 1e5, 1e7}) {
        for (double plot : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << size << " at 1/" << plot);
            // The end point is changed directly in the line, so the group's region is calculated
            // anew below before the page is fitted to it. The height is always a quarter of the
            // width.
            line->vt[1] = {size, size / 4};
            C->thisEntGrpRoot()->ckCalReg2D(0, nullptr);
            envOf(C).ckSetPScaleEx(plot);
            const QString pdf = file("scale.pdf");
            chooseFile(pdf);
            boxes.clear();
            C->OnPdfOutput();
            EXPECT_TRUE(boxes.empty());
            CkProfilePdfParam p;
            const double w = p.ReadPaperWidth(), h = p.ReadPaperHeight();
            EXPECT_LE(w, 5000.0 + 1e-9);
            // The plot scale divides before the limit applies: 5001 at 1/1 is held to 5000, while
            // at 1/2 it gives 2500.5 and is not limited. The tolerance grows with the size, to 10
            // mm at 1e7, so the check above is what holds the upper limit tightly.
            EXPECT_NEAR(w, std::min(size / plot, 5000.0), 1e-6 * std::max(1.0, size));
            // The proportion must survive the limit as well: a width of 5000 needs a height of
            // 1250.
            EXPECT_NEAR(h * 4, w, 1e-6 * std::max(1.0, w));
            EXPECT_TRUE(QFileInfo::exists(pdf));
        }
    }
}

} // namespace
} // namespace tvtest
