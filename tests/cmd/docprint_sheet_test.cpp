// The print sheet of an opened drawing checked against the printer's papers and margins, the
// document's paper kept in step with the printer settings, and the sheet frame in the views.

#include "docprint_support.h"

#include "ui/settings/profile_customize.h"

#include <QPrinterInfo>
#include <QString>

#include <algorithm>
#include <cmath>

namespace tvtest {
namespace {

const QString kNoPrinter = QStringLiteral("デフォルトプリンタ情報を取得できません。\nシート枠設定を無効にします。");
const QString kNoPaper =
    QStringLiteral("図面のシート枠サイズをプリンタがサポートしていません。\nシート枠を再設定してください。");
const QString kMargins =
    QStringLiteral("図面のシート枠の印刷マージンがプリンタの情報と異なります。\nシート枠を無効にしますか？");

class SheetCheck : public DocPrintTest {
protected:
    // The printer's margins of a paper as the database reads them (left, bottom, right, top).
    tagDREG2D printerMargins(int paper, int orient) {
        tvprint::setSelectedPaper(paper, orient);
        tagDVT2D size{0, 0};
        CKDReg2D m(0, 0, 0, 0);
        EXPECT_EQ(_kGetPrintPaperSize(size, &m), 1);
        tvprint::setSelectedPaper(0, 0);
        return m;
    }
    // The sheet of A's drawing: size, margins, display and origin switches on.
    void setSheet(double w, double h, const tagDREG2D& margins) {
        CZlEnv& env = envOf(A);
        env.m_vtSheetSize = {w, h};
        env.m_regSheetMargin = margins;
        env.kSetEnvPrnSheetDisp(1);
        env.m_dwPrnFlag |= CZlEnv::PRN_ORGSET;
    }
    std::vector<QString> texts() const {
        std::vector<QString> t;
        for (const auto& b : boxes) t.push_back(b.text);
        return t;
    }
    bool sheetOn() { return envOf(A).kIsEnvPrnSheetDisp() != 0; }
    bool originOn() { return (envOf(A).m_dwPrnFlag & CZlEnv::PRN_ORGSET) != 0; }
};

TEST_F(SheetCheck, A3SheetMatchesTheUprightA3PaperAndSetsLandscape) {
    const tagDREG2D m = printerMargins(8, 2);
    setSheet(420, 297, m);
    envOf(A).m_dwPrnFlag &= ~DWORD(CZlEnv::PRN_ORGSET);
    EXPECT_EQ(A->ckChkPrnSheetSetting(), 1);
    EXPECT_EQ(A->m_nPaperSize, 8);
    EXPECT_EQ(A->m_nPaperOrient, 2);
    EXPECT_TRUE(sheetOn());
    EXPECT_TRUE(originOn()) << "equal margins set the print origin";
    EXPECT_TRUE(boxes.empty());
    // The paper went into the printer settings.
    EXPECT_EQ(tvprint::selectedPaperSize(), 8);
    EXPECT_EQ(tvprint::selectedOrientation(), 2);
}

TEST_F(SheetCheck, OutcomesByMarginsMessagesAndAnswers) {
    struct Case {
        const char* name;
        double w, h;
        int margins; // 0 the printer's, 1 zero, 2 different
        int sheetMsg;
        int answer;
        int result;
        bool sheet, origin;
        int paper;
        const QString* text;
        int marginsAfter; // 0 the printer's, 2 as they were
    };
    const Case cases[] = {
        {"equal margins", 297, 210, 0, 1, IDYES, 1, true, true, 9, nullptr, 0},
        {"zero margins take the printer's", 210, 297, 1, 1, IDYES, 1, true, true, 9, nullptr, 0},
        {"different, messages off", 297, 210, 2, 0, IDNO, 0, false, false, -1, nullptr, 2},
        {"different, Yes", 297, 210, 2, 1, IDYES, 0, false, false, -1, &kMargins, 2},
        {"different, No keeps the sheet", 297, 210, 2, 1, IDNO, 1, true, true, 9, &kMargins, 0},
        {"no paper", 500, 300, 0, 1, IDOK, 0, false, false, -1, &kNoPaper, 0},
        {"no paper, messages off", 500, 300, 0, 0, IDOK, 0, false, false, -1, nullptr, 0},
        {"zero width", 0, 297, 0, 1, IDOK, 0, false, false, -1, nullptr, 0},
        {"a hair of height", 210, 1e-7, 0, 1, IDOK, 0, false, false, -1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        A->m_nPaperSize = -1;
        A->m_nPaperOrient = 0;
        CkProfileCustomize().WriteSysPrnSheetMsg(c.sheetMsg);
        const int orient = c.h < c.w ? 2 : 1;
        const tagDREG2D pm = printerMargins(9, orient);
        const tagDREG2D other{{1, 2}, {3, 4}};
        const tagDREG2D before = c.margins == 0 ? pm : c.margins == 1 ? tagDREG2D{{0, 0}, {0, 0}} : other;
        setSheet(c.w, c.h, before);
        onBox = [&](const plat::MessageBoxRequest&) { return c.answer; };
        EXPECT_EQ(A->ckChkPrnSheetSetting(), c.result);
        EXPECT_EQ(sheetOn(), c.sheet);
        EXPECT_EQ(originOn(), c.origin);
        EXPECT_EQ(A->m_nPaperSize, c.paper);
        if (c.paper == -1 && c.text == &kMargins) EXPECT_EQ(A->m_nPaperOrient, 0);
        if (c.text) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, *c.text);
            EXPECT_EQ(boxes[0].type & 0xF0u, c.text == &kMargins ? UINT(MB_ICONQUESTION) : UINT(MB_ICONEXCLAMATION));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (c.result == 1 || c.text == &kMargins) {
            const tagDREG2D want = c.marginsAfter == 0 ? pm : before;
            const tagDREG2D got = envOf(A).m_regSheetMargin;
            EXPECT_NEAR(got.vmin.x, want.vmin.x, 1e-9);
            EXPECT_NEAR(got.vmin.y, want.vmin.y, 1e-9);
            EXPECT_NEAR(got.vmax.x, want.vmax.x, 1e-9);
            EXPECT_NEAR(got.vmax.y, want.vmax.y, 1e-9);
        }
    }
    CkProfileCustomize().WriteSysPrnSheetMsg(1);
}

TEST_F(SheetCheck, WithoutAPrinterTheSheetGoesWithItsMessage) {
    printer.reset();
    setSheet(297, 210, {{0, 0}, {0, 0}});
    EXPECT_EQ(A->ckChkPrnSheetSetting(), 0);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], kNoPrinter);
    EXPECT_FALSE(sheetOn());
    EXPECT_FALSE(originOn());
    // Messages off: the same, silently.
    boxes.clear();
    CkProfileCustomize().WriteSysPrnSheetMsg(0);
    setSheet(297, 210, {{0, 0}, {0, 0}});
    EXPECT_EQ(A->ckChkPrnSheetSetting(), 0);
    EXPECT_TRUE(boxes.empty());
    CkProfileCustomize().WriteSysPrnSheetMsg(1);
}

// A paper matches when both sides lie within a tenth of a millimetre (after rounding to
// tenths) in either orientation, whatever the sizes; the first such paper is taken.
TEST_F(SheetCheck, PaperMatchWithinATenthAtEveryScale) {
    CkProfileCustomize().WriteSysPrnSheetMsg(0);
    for (double scale : {1e-3, 1e-1, 1.0, 1e2, 1e4, 1e7}) {
        // Papers in tenths of a millimetre near the scale (at least 1 x 1).
        const int w = std::max(1, int(std::lround(2100 * scale))), h = std::max(1, int(std::lround(2970 * scale)));
        printer->papers = {{300, w, h}, {301, w + 5, h + 5}};
        for (double delta : {0.0, 0.04, 0.14, 0.16, 0.3, -0.14, -0.16}) {
            for (bool turned : {false, true}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << " delta " << delta << " turned " << turned);
                const double sw = w / 10.0 + delta, sh = h / 10.0;
                const double x = turned ? sh : sw, y = turned ? sw : sh;
                A->m_nPaperSize = -1;
                setSheet(x, y, {{0, 0}, {0, 0}});
                // Either orientation of the sheet, in rounded tenths, within 1 of a paper.
                const long tw = std::lround(x * 10), th = std::lround(y * 10);
                const auto fits = [&](long pw, long ph) {
                    return (std::labs(tw - pw) <= 1 && std::labs(th - ph) <= 1) ||
                           (std::labs(th - pw) <= 1 && std::labs(tw - ph) <= 1);
                };
                const bool first = fits(w, h);
                const bool second = fits(w + 5, h + 5);
                const bool degenerate = !(x > 1e-6) || !(y > 1e-6);
                const int r = A->ckChkPrnSheetSetting();
                if (degenerate) {
                    EXPECT_EQ(r, 0);
                } else if (first || second) {
                    EXPECT_EQ(A->m_nPaperSize, first ? 300 : 301);
                    EXPECT_EQ(A->m_nPaperOrient, th < tw ? 2 : 1);
                } else {
                    EXPECT_EQ(r, 0);
                    EXPECT_EQ(A->m_nPaperSize, -1);
                }
            }
        }
    }
    CkProfileCustomize().WriteSysPrnSheetMsg(1);
}

TEST_F(SheetCheck, NoMessageWhileAnAutomationRequestRuns) {
    setSheet(500, 300, {{0, 0}, {0, 0}});
    const int wait = m_app->ckBeginAutoWait();
    EXPECT_EQ(A->ckChkPrnSheetSetting(), 0);
    m_app->ckEndAutoWait(wait, 0);
    m_app->ckClearAutoRunning(wait);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SheetCheck, DocumentPaperGoesBothWays) {
    // Read: the printer's own paper and orientation when the settings name none.
    A->m_nPaperSize = -1;
    A->ckSetPaperInfo(1);
    EXPECT_EQ(A->m_nPaperSize, 9);
    EXPECT_EQ(A->m_nPaperOrient, 1);
    // Write: the document's paper into the settings, which the printer's layout follows.
    A->m_nPaperSize = 8;
    A->m_nPaperOrient = 2;
    A->ckSetPaperInfo(0);
    EXPECT_EQ(tvprint::selectedPaperSize(), 8);
    const auto facts = tvprint::printerFacts();
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->layout.orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(facts->layout.fullRect(QPageLayout::Millimeter).width(), 420.0, 0.01);
    // A user paper of the printer's list is found by its number.
    A->m_nPaperSize = 256;
    A->m_nPaperOrient = 1;
    A->ckSetPaperInfo(0);
    EXPECT_NEAR(tvprint::printerFacts()->layout.fullRect(QPageLayout::Millimeter).height(), 148.0, 0.01);
    // An unknown paper is not written; read gives back what the settings hold.
    A->m_nPaperSize = -1;
    A->ckSetPaperInfo(0);
    EXPECT_EQ(tvprint::selectedPaperSize(), 256);
    B->ckSetPaperInfo(1);
    EXPECT_EQ(B->m_nPaperSize, 256);
    EXPECT_EQ(B->m_nPaperOrient, 1);
}

TEST_F(SheetCheck, ChangedPrintLayoutGivesTheDrawingThePrintersPaper) {
    // What a print setup leaves in the settings becomes the drawing's paper.
    A->m_nPaperSize = 8;
    A->m_nPaperOrient = 2;
    A->ckSetPaperInfo(0);
    A->m_nPaperSize = 9;
    A->m_nPaperOrient = 1;
    A->ckOnChxPrintLayout(TRUE);
    EXPECT_EQ(A->m_nPaperSize, 8);
    EXPECT_EQ(A->m_nPaperOrient, 2);
}

TEST_F(SheetCheck, ActivatingADrawingWritesItsPaper) {
    A->m_nPaperSize = 8;
    A->m_nPaperOrient = 2;
    A->ckOnActivateDoc(TRUE);
    EXPECT_EQ(tvprint::selectedPaperSize(), 8);
    EXPECT_EQ(tvprint::selectedOrientation(), 2);
    tvprint::setSelectedPaper(9, 1);
    B->m_nPaperSize = -1;
    B->ckOnActivateDoc(TRUE);
    EXPECT_EQ(tvprint::selectedPaperSize(), 9) << "a drawing without paper leaves the settings";
}

TEST_F(SheetCheck, SheetFrameIsDrawnAndErasedInEveryViewWhenShown) {
    CZlBase* base = A->ckGetDBase();
    setSheet(297, 210, {{5, 5}, {5, 5}});
    base->_ckPrnSheetDispOn(1);
    base->_ckPrnSheetSizeOn(1);
    CZilView* view = A->ckGetFirstView();
    ASSERT_NE(view, nullptr);
    spin(50);
    auto grey = [&] {
        int n = 0;
        const QImage& img = view->ckGetScreenImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0) ++n;
        return n;
    };
    // Zoomed out so that the sheet lies inside the window.
    CKDC& kdc = view->theKDC();
    const CRect client = view->ckGetClientRect();
    kdc.kInit(client.Width() / 2.0 - 0.5 * 148, client.Height() / 2.0 + 0.5 * 105, 0.5, -0.5);
    const int before = grey();
    A->ckDrawPaperAllView(1);
    const int drawn = grey();
    EXPECT_GT(drawn, before + 100);
    A->ckClearPaperAllView(1);
    EXPECT_LT(grey(), drawn);
    // The environment's switch off: nothing is drawn.
    envOf(A).kSetEnvPrnSheetDisp(0);
    const int off = grey();
    A->ckDrawPaperAllView(1);
    EXPECT_EQ(grey(), off);
}

} // namespace
} // namespace tvtest

TEST(PrinterFallback, WithoutPrintersTheDefaultPrinterIsAPdfFile) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has printers";
    const auto previous = tvprint::setPrinterSource({});
    const auto facts = tvprint::printerFacts();
    tvprint::setPrinterSource(previous);
    // An A3 sheet of a drawing opened here matches a paper, so opening shows no message.
    ASSERT_TRUE(facts);
    EXPECT_GT(facts->dpiX, 0);
    const auto a3 = std::find_if(facts->papers.begin(), facts->papers.end(),
                                 [](const tvprint::PrinterPaper& p) { return p.number == 8; });
    ASSERT_NE(a3, facts->papers.end());
    EXPECT_EQ(a3->width, 2970);
    EXPECT_EQ(a3->height, 4200);
}
