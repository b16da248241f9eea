// The output settings of the print preview: the division and glue checks, the pen options
// that exclude each other, the paper names, the printer change and the default printer.

#include "db/draw/kui.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "tests/ui/settings_test_env.h"
#include "ui/files/prn_opt_dialog.h"
#include "ui/files/print_preview.h"
#include "ui/files/prn_preview_view.h"
#include "ui/kit/ctrl_id.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/profile_work_memo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <deque>

namespace {

// Takes the place of the message boxes for its lifetime, noting the number and text of each one.
// Prepared answers are used up in order; after that each box gets its default button. The handler
// points to this object, so the object must stay where it is until the destructor puts the
// previous handler back.
struct OptBoxes {
    explicit OptBoxes(std::deque<int> answers = {}) : m_answers(std::move(answers)) {
        previous = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            ids.push_back(r.messageId);
            texts.push_back(r.text);
            if (!m_answers.empty()) {
                const int a = m_answers.front();
                m_answers.pop_front();
                return a;
            }
            return plat::messageBoxDefaultButton(r.type);
        });
    }
    ~OptBoxes() { plat::setMessageBoxHandler(std::move(previous)); }
    std::vector<UINT> ids;
    std::vector<QString> texts;
    std::deque<int> m_answers;
    plat::MessageBoxHandler previous;
};

// Answers the settings dialog with the function.
struct OptDialogs {
    // The handler keeps its own copy of the function, but whatever that function captured by
    // reference must outlive this object. Dialogs of any other type are cancelled. When two of
    // these exist, the later one is in force, and they must end in reverse order to restore the
    // right handler.
    explicit OptDialogs(std::function<int(CDlgSetPrnOpt&)> f) {
        previous = plat::setModalDialogHandler([f](const plat::ModalDialogRequest& r) {
            if (auto* d = dynamic_cast<CDlgSetPrnOpt*>(r.dialog)) return f(*d);
            return int(IDCANCEL);
        });
    }
    ~OptDialogs() { plat::setModalDialogHandler(std::move(previous)); }
    plat::ModalDialogHandler previous;
};

// Selecting everything first makes the typed keys replace the old text instead of adding to it.
// The text goes in as key events, so the field treats it like real typing.
void type(CDlgSetPrnOpt& d, int id, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(d.GetDlgItem(id));
    ASSERT_TRUE(e);
    e->selectAll();
    QTest::keyClicks(e, text);
}

QAbstractButton* button(CDlgSetPrnOpt& d, int id) { return qobject_cast<QAbstractButton*>(d.GetDlgItem(id)); }

// A click on a check box or radio button lands on its indicator.
void clickBox(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

class PrnOptTest : public tvtest::SettingsTest {};

TEST_F(PrnOptTest, DivisionAndGlueAreChecked) {
    struct Case {
        const char* cols;
        const char* rows;
        const char* glue;
        UINT message;
    };
    // The limits themselves are allowed: 100 columns and rows pass and 101 in either field is
    // refused. The glue of 4.2 equals the minimum set below and passes, while 4.19 does not.
    const Case cases[] = {{"100", "100", "4.2", 0}, {"101", "1", "4.2", 2122}, {"1", "101", "4.2", 2122},
                          {"2", "2", "4.19", 2123}, {"2", "2", "5", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows << " glue " << c.glue);
        // A new recorder for each case, so the numbers compared below belong to that case alone.
        OptBoxes boxes;
        bool stayed = false;
        OptDialogs dialogs([&](CDlgSetPrnOpt& d) {
            clickBox(button(d, CDlgSetPrnOpt::IDC_DIV));
            type(d, CDlgSetPrnOpt::IDC_COLS, QString::fromLatin1(c.cols));
            type(d, CDlgSetPrnOpt::IDC_ROWS, QString::fromLatin1(c.rows));
            type(d, CDlgSetPrnOpt::IDC_GLUE, QString::fromLatin1(c.glue));
            QTest::mouseClick(button(d, IDOK), Qt::LeftButton);
            // A refused OK leaves the dialog open, an accepted one closes it. This has to be read
            // before the handler returns, because returning ends the dialog in either case.
            stayed = d.isVisible();
            return int(IDCANCEL);
        });
        CDlgSetPrnOpt dlg;
        // The smallest glue is given to the dialog from outside, and the message for a glue that
        // is too small names it as the lower end of the range.
        dlg.m_dMinGlue = 4.2;
        dlg.m_dGlue = 4.2;
        dlg.DoModal();
        EXPECT_EQ(stayed, c.message != 0);
        EXPECT_EQ(boxes.ids, c.message ? std::vector<UINT>{c.message} : std::vector<UINT>{});
        if (c.message == 2123) EXPECT_TRUE(boxes.texts.front().contains(QStringLiteral("4.2 から 100")));
        // Only an accepted entry reaches the member. It does so through the click on OK, although
        // the handler itself returns Cancel.
        if (!c.message) EXPECT_EQ(dlg.m_nCols, QString::fromLatin1(c.cols).toInt());
    }
}

TEST_F(PrnOptTest, PenOptionsExcludeEachOther) {
    OptBoxes boxes;
    OptDialogs dialogs([&](CDlgSetPrnOpt& d) {
        const auto box = [&](int id) { return qobject_cast<QCheckBox*>(d.GetDlgItem(id)); };
        // Grey depends on black and white: it can be chosen only while that box is on.
        EXPECT_FALSE(box(CDlgSetPrnOpt::IDC_GRAY)->isEnabled());
        clickBox(box(CDlgSetPrnOpt::IDC_BLACKWHITE));
        EXPECT_TRUE(box(CDlgSetPrnOpt::IDC_GRAY)->isEnabled());
        EXPECT_FALSE(box(CDlgSetPrnOpt::IDC_PENNO)->isEnabled());
        // The second click switches black and white off again, which frees the pen number box for
        // the next step.
        clickBox(box(CDlgSetPrnOpt::IDC_BLACKWHITE));
        EXPECT_TRUE(box(CDlgSetPrnOpt::IDC_PENNO)->isEnabled());
        clickBox(box(CDlgSetPrnOpt::IDC_PENWIDTH));
        EXPECT_FALSE(box(CDlgSetPrnOpt::IDC_PENNO)->isEnabled());
        // Pen widths must be off before pen numbers can be clicked, since a disabled box takes no
        // clicks.
        clickBox(box(CDlgSetPrnOpt::IDC_PENWIDTH));
        clickBox(box(CDlgSetPrnOpt::IDC_PENNO));
        // With pen numbers on, all three other options are locked, including grey, which could
        // otherwise come back through black and white.
        EXPECT_FALSE(box(CDlgSetPrnOpt::IDC_PENWIDTH)->isEnabled());
        EXPECT_FALSE(box(CDlgSetPrnOpt::IDC_BLACKWHITE)->isEnabled());
        EXPECT_FALSE(box(CDlgSetPrnOpt::IDC_GRAY)->isEnabled());
        d.adjustSize();
        EXPECT_TRUE(d.grab().toImage().save(tvtest::artifactPath(QStringLiteral("prnprev_settings.png"))));
        // The end code alone is enough for the state of the boxes to reach the members; no click
        // on OK is needed here.
        return int(IDOK);
    });
    CDlgSetPrnOpt dlg;
    dlg.m_bHasPrinter = 1;
    dlg.m_strPrinter = QStringLiteral("Office");
    dlg.m_nPaperCode = 9;
    dlg.m_nOrient = 2;
    // Opened with pen widths and black and white on, both switched off by pen numbers later.
    dlg.m_bPenWidth = 0;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_bPenNo, 1);
    EXPECT_EQ(dlg.m_bPenWidth, 0);
    EXPECT_EQ(dlg.m_bBlackWhite, 0);
    // Opening with pen numbers and black and white both on: pen numbers wins.
    OptDialogs again([](CDlgSetPrnOpt&) { return int(IDOK); });
    // The dialog is answered at once without touching a box, so the conflict is settled by the
    // dialog itself and not by a click.
    CDlgSetPrnOpt both;
    both.m_bPenNo = 1;
    both.m_bBlackWhite = 1;
    ASSERT_EQ(both.DoModal(), IDOK);
    EXPECT_EQ(both.m_bPenNo, 1);
    EXPECT_EQ(both.m_bBlackWhite, 0);
}

TEST_F(PrnOptTest, PaperNames) {
    // A code with a name ignores the size passed in: 8 gives 297 x 420 although 210 x 297 is
    // given. Codes 0 and 121 have no name, and there the text is made from that width and height.
    const std::pair<int, const char16_t*> cases[] = {{1, u"Letter 8 1/2 x 11 インチ"},
                                                     {8, u"A3 297 x 420 mm"},
                                                     {9, u"A4 210 x 297 mm"},
                                                     {24, u"C size シート"},
                                                     {43, u"Japanese Postcard 100 x 148 mm"},
                                                     {47, u"Envelope インチvite 220 x 220 mm"},
                                                     {48, u"RESERVED--DO NOT USE"},
                                                     {119, u"A0 841 x 1189 mm"},
                                                     {120, u"A1 594 x 841 mm"},
                                                     {0, u"幅210mm × 高さ297mm"},
                                                     {121, u"幅210mm × 高さ297mm"}};
    for (const auto& [code, name] : cases) EXPECT_EQ(Zilui_PaperName(code, 210, 297), QString::fromUtf16(name)) << code;
}

TEST_F(PrnOptTest, DefaultRegistrationWritesTheThreeValues) {
    {
        // Without a printer there is nothing to register, and the only box is message 3147. The
        // block ends here so that its handlers are gone before the next ones are set.
        OptBoxes boxes;
        OptDialogs dialogs([](CDlgSetPrnOpt& d) {
            QTest::mouseClick(button(d, CDlgSetPrnOpt::IDC_REGISTER), Qt::LeftButton);
            return int(IDCANCEL);
        });
        CDlgSetPrnOpt none;
        none.DoModal();
        EXPECT_EQ(boxes.ids, std::vector<UINT>{3147});
    }
    // Message 3148 asks before anything is written. The prepared Yes answers it, so the test does
    // not depend on which button is the default.
    OptBoxes boxes({IDYES});
    OptDialogs dialogs([](CDlgSetPrnOpt& d) {
        QTest::mouseClick(button(d, CDlgSetPrnOpt::IDC_REGISTER), Qt::LeftButton);
        return int(IDCANCEL);
    });
    CDlgSetPrnOpt dlg;
    dlg.m_bHasPrinter = 1;
    dlg.m_strPrinter = QStringLiteral("Plotter A0");
    dlg.m_nPaperCode = 119;
    dlg.m_nOrient = 2;
    dlg.DoModal();
    EXPECT_EQ(boxes.ids, std::vector<UINT>{3148});
    // The values are in the profile although the dialog itself ended with Cancel: registering
    // takes effect at the click, not at OK.
    CkAppProfile* profile = CkAppProfile::current();
    EXPECT_EQ(profile->GetProfileString(u"PrinterDefault", u"PrinterName"), QStringLiteral("Plotter A0"));
    // The default of 0 differs from the expected number, so a missing entry cannot pass for a
    // written one.
    EXPECT_EQ(int(profile->GetProfileInt(u"PrinterDefault", u"PaperSize", 0)), 119);
    EXPECT_EQ(int(profile->GetProfileInt(u"PrinterDefault", u"PaperOrient", 0)), 2);
}

// Sizes are in millimetres at 300 dots per inch, which is 300 / 25.4 or about 11.8 dots per
// millimetre. All four margins are the same.
CPrnPaperMetrics paperOf(double w, double h, double margin) {
    CPrnPaperMetrics p;
    p.dotPerMM = 300.0 / 25.4;
    p.paperW = w;
    p.paperH = h;
    p.left = p.top = p.right = p.bottom = margin;
    p.dpiX = p.dpiY = 300;
    return p;
}

TEST_F(PrnOptTest, ThePreviewsSettingsApplyAndAPrinterChangeRereadsThePrinter) {
    CkPrnPreviewView view;
    view.resize(700, 500);
    // With margins of 5 the printable area is 200 x 287, so the region of 100 x 100 fits on one
    // sheet. The 1 x 3 grid is therefore one that the drawing does not need.
    view.ckLayout().ckTakePaper(paperOf(210, 297, 5));
    view.ckLayout().m_region = CKDReg2D(0, 0, 100, 100);
    view.ckChangeGrid(1, 3);
    ASSERT_EQ(view.ckLayout().m_nRows, 3);
    // OK in the settings changes this static value, which other tests share. It is put back at the
    // end.
    const int savedPen = CKUi::sm_iBlackWhite;
    {
        // "分割しない" on 1 x 3: 1 x 1; black and white applied and remembered.
        OptDialogs dialogs([](CDlgSetPrnOpt& d) {
            clickBox(button(d, CDlgSetPrnOpt::IDC_NODIV));
            clickBox(button(d, CDlgSetPrnOpt::IDC_BLACKWHITE));
            return int(IDOK);
        });
        // The first argument is the function that reads the printer again. It can be empty here
        // because this handler never opens the printer setup.
        EXPECT_EQ(view.ckRunSettings({}, QStringLiteral("P"), 9, 1, 0), 1);
        EXPECT_EQ(view.ckLayout().m_nCols, 1);
        EXPECT_EQ(view.ckLayout().m_nRows, 1);
        EXPECT_EQ(CKUi::sm_iBlackWhite, 1);
        // Read through a new object, so the value comes from the store and not from the memory of
        // the one that wrote it.
        EXPECT_EQ(CkProfileWorkMemo().GetPrtOpt_BlackWhite(), 1);
    }
    {
        // A printer change, then Cancel: the printer is read again.
        plat::setPrintSetupHandler([](const plat::PrintSetupRequest&) {
            // The answer of the printer setup: the printer's name, paper code 8 and orientation 2.
            // The paper size itself comes from the reading function below.
            return std::optional<plat::PrintSetupAnswer>(plat::PrintSetupAnswer{QStringLiteral("A3 printer"), 8, 2});
        });
        OptDialogs dialogs([](CDlgSetPrnOpt& d) {
            QTest::mouseClick(button(d, CDlgSetPrnOpt::IDC_SETUP), Qt::LeftButton);
            return int(IDCANCEL);
        });
        int reread = 0;
        // The result is 0 because the settings were cancelled, yet the change of printer made
        // inside them stays. The new paper must therefore be read and laid out, and exactly once.
        EXPECT_EQ(view.ckRunSettings(
                      [&](CPrnPaperMetrics& p) {
                          ++reread;
                          p = paperOf(420, 297, 5);
                          return true;
                      },
                      QStringLiteral("P"), 9, 1, 0),
                  0);
        // An empty handler takes the prepared answer out, so later tests do not get this printer.
        plat::setPrintSetupHandler({});
        EXPECT_EQ(reread, 1);
        EXPECT_DOUBLE_EQ(view.ckLayout().m_paper.paperW, 420.0);
        EXPECT_EQ(view.ckLayout().m_nCols * view.ckLayout().m_nRows, 1);
    }
    CKUi::sm_iBlackWhite = savedPen;
}

// A host with a printer that keeps the plot-pen switch the preview gives it.
class OptHost : public CPrnPreviewHost {
public:
    // Starts at -1, which is neither on nor off, so a preview that never sets the switch fails the
    // comparison in the first case.
    int plotPen = -1;
    bool ckRegion(CZilViewBase*, CKDReg2D& region, int& selOnly, double& ox, double& oy) override {
        region = CKDReg2D(0, 0, 100, 50);
        selOnly = 0;
        ox = oy = 0.0;
        return true;
    }
    bool ckPaper(CPrnPaperMetrics& paper, QString& name, int& code, int& orient) override {
        paper = paperOf(210, 297, 5);
        name = QStringLiteral("P");
        code = 9;
        orient = 1;
        return true;
    }
    void ckDrawSheet(CZilViewBase*, QImage&, const CKPrintUsrInfo&) override {}
    int ckPrint(CZilViewBase*, const CkPrnLayout&, int, int) override { return 1; }
    void ckClosed(CZilViewBase*, double, double) override {}
    void ckSetPlotPen(CZilViewBase*, int on) override { plotPen = on; }
};

// Opening the preview takes the print options of the work memo, pen numbers excluding pen
// widths and black and white.
TEST_F(PrnOptTest, OpeningTakesThePrintOptions) {
    struct Case {
        // Stored pen numbers switch black and white off, as the second case shows. When pen widths
        // are stored as well, as in the third, pen numbers, black and white and the plot pen all
        // come out as 0. Grey and raster output are taken over as stored in every case.
        int penCol, blackWhite, gray, penWidth, raster; // as stored
        int fixPen, bw, plotPen;                        // as applied
    };
    const Case cases[] = {
        {0, 1, 1, 1, 0, 0, 1, 1},
        {1, 1, 0, 0, 1, 1, 0, 0},
        {1, 1, 1, 1, 1, 0, 0, 0},
        {0, 0, 0, 0, 1, 0, 0, 0},
    };
    // The order here must match the indexes used for putting the values back at the end.
    const int keep[] = {CKUi::sm_bFixPenColor, CKUi::sm_iBlackWhite, CKUi::sm_bGrayScale, CKUi::sm_bRasterOut};
    OptHost host;
    Zilui_SetPrintPreviewHost(&host);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.penCol << c.blackWhite << c.gray << c.penWidth << c.raster);
        CkProfileWorkMemo memo;
        // Written before the preview is opened, because the opening is what takes the options
        // over.
        memo.WritePrtOpt_PenCol(c.penCol);
        memo.WritePrtOpt_BlackWhite(c.blackWhite);
        memo.WritePrtOpt_GrayScale(c.gray);
        memo.WritePrtOpt_PenWidth(c.penWidth);
        memo.WritePrtOpt_RasterOut(c.raster);
        ASSERT_EQ(Zilui_OnFilePrintPreview(reinterpret_cast<CZilViewBase*>(&host), 1.0, 0, 0, 0), 1);
        EXPECT_EQ(CKUi::sm_bFixPenColor, c.fixPen);
        EXPECT_EQ(CKUi::sm_iBlackWhite, c.bw);
        EXPECT_EQ(CKUi::sm_bGrayScale, c.gray);
        EXPECT_EQ(CKUi::sm_bRasterOut, c.raster);
        EXPECT_EQ(host.plotPen, c.plotPen);
        // The preview is a window of its own and stays open after the call, so it is found by the
        // view inside it and closed before the next case. topLevelWidgets returns a list by value,
        // so closing a window does not disturb the loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->findChild<CkPrnPreviewView*>() && w->isVisible()) w->close();
    }
    // The host is a local object, so the preview must let go of it before this function ends.
    Zilui_SetPrintPreviewHost(nullptr);
    CKUi::sm_bFixPenColor = keep[0];
    CKUi::sm_iBlackWhite = keep[1];
    CKUi::sm_bGrayScale = keep[2];
    CKUi::sm_bRasterOut = keep[3];
}

} // namespace
