// The drawing window: cascade placement, the stored "ChildWindowPos", and what it tells the
// document on activation, size changes and closing (through a recording link).

#include "cmd/app/child_frame.h"
#include "tests/ui/frame_support.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/placement.h"
#include "ui/settings/app_profile.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMenuBar>

using namespace tvtest;

namespace {

// The application's side of a drawing window, recording what it is asked.
class RecordingLink : public CZilChildFrameLink {
public:
    // Handed out by reference, so the drawing window advances the count itself.
    int& ckChildFrameCounter() override { return counter; }
    // Kept by hand: open() adds one and an accepted ckCloseFrame takes one away, so a test decides
    // which close is that of the last drawing.
    int ckGetDocumentCount() override { return documents; }
    BOOL ckIsCustomizing(CZilDocBase*) override { return customizing; }
    BOOL ckIsFreeOffDrawBmp() override { return freeOffDraw; }
    void ckFreeOfflineBMP(CZilViewBase*) override { log.push_back("free"); }
    void ckRestorePropSheet(CZilDocBase*) override { log.push_back("sheet"); }
    void ckOnActivateDoc(CZilDocBase*, BOOL activate) override { log.push_back(activate ? "act" : "deact"); }
    // The mode becomes part of the entry, so mode 0 is logged as "update0".
    void ckOnFileUpdate(CZilDocBase*, int mode) override { log.push_back("update" + std::to_string(mode)); }
    void ckShowModifiedMark(CZilDocBase*, BOOL on) override {
        mark = on != 0;
        log.push_back(on ? "mark+" : "mark-");
    }
    BOOL ckCloseFrame(CZilDocBase* doc, CZilChildFrame* frame) override {
        log.push_back("close");
        // The save question: the answer decides; a saved or discarded drawing closes, its
        // windows first, then it leaves the list of documents.
        if (!answerClose) return FALSE;
        // A refused close returns before this and leaves the flag set, which is when the window is
        // expected to put its title mark back.
        doc->SetModifiedFlag(FALSE);
        // The count drops only after the window is destroyed, so a window that asks during its own
        // closing is still counted.
        frame->DestroyWindow();
        --documents;
        return TRUE;
    }

    int counter = 0;
    int documents = 0;
    BOOL customizing = FALSE;
    BOOL freeOffDraw = FALSE;
    BOOL answerClose = TRUE;
    bool mark = false;
    CallLog log;
};

// Real drawing windows inside a fake main frame. The link has to be in place before the first
// window is created and stay until the last one is deleted.
class ChildFrameTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The link is shared by all drawing windows of the process, so the earlier one is kept and
        // put back in TearDown.
        previous = CZilChildFrame::ckSetLink(&link);
        frame.LoadFrame();
        tvui::setMainWindow(&frame);
        frame.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
        frame.menuBar()->addMenu(QStringLiteral("編集(&E)"));
        frame.resize(900, 700);
        frame.show();
    }
    void TearDown() override {
        // The list is a copy, so windows can go while it is walked. DestroyWindow is used rather
        // than close(), which a refusing link or the customise mode would stop.
        for (QMdiSubWindow* w : frame.MDIClient()->subWindowList()) {
            if (auto* c = dynamic_cast<CkExMDIChildWnd*>(w)) c->DestroyWindow();
        }
        // Runs the pending deletions now, while the link, the documents and the frame still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CZilChildFrame::ckSetLink(previous);
        // This mode is global too; a test that stopped halfway must not leave it on for the next
        // one.
        tvui::SetCustomizeMode(FALSE);
        FrameTest::TearDown();
    }

    // A new drawing window with a view of a new document, placed by the cascade.
    CZilChildFrame* open(UINT showCmd = SW_SHOWNORMAL) {
        // The fixture keeps each document after its window has closed, so a test can still look at
        // it.
        docs.push_back(std::make_unique<FakeDoc>());
        auto* view = new FakeView;
        docs.back()->AddView(view);
        auto* child = new CZilChildFrame;
        EXPECT_TRUE(child->Create(&frame, view));
        child->setWindowTitle(QStringLiteral("図面%1").arg(docs.size()));
        ++link.documents;
        // The cascade position and the show command both take effect here, so the window must
        // already be in the frame.
        child->Replace(showCmd);
        return child;
    }

    // Members are destroyed in reverse order: the frame first, then the documents, the link last,
    // so no window outlives what it may call.
    RecordingLink link;
    CZilChildFrameLink* previous = nullptr;
    std::vector<std::unique_ptr<FakeDoc>> docs;
    FakeFrame frame;
};

// Window i sits at 25 * (i % 4) in both directions: 0, 25, 50, 75, then 0 again. Nine windows make
// two full rounds and begin a third.
TEST_F(ChildFrameTest, CascadeCyclesThroughFourPositions) {
    const QSize client = frame.MDIClient()->viewport()->size();
    std::vector<QRect> rects;
    for (int i = 0; i < 9; ++i) rects.push_back(open()->geometry());
    EXPECT_EQ(link.counter, 9);
    EXPECT_EQ(rects[0].topLeft(), QPoint(0, 0));
    // The largest offset is 75, so a size 76 smaller than the client area still fits at the last
    // position: with a width of 800, 75 + 724 ends at 799.
    EXPECT_EQ(rects[0].size(), QSize(client.width() - 76, client.height() - 76));
    EXPECT_EQ(rects[1], rects[0].translated(25, 25));
    EXPECT_EQ(rects[3], rects[0].translated(75, 75));
    EXPECT_EQ(rects[4], rects[0]);
    EXPECT_EQ(rects[8], rects[0]);
    EXPECT_EQ(rects[5], rects[1]);
    for (const QRect& r : rects) EXPECT_EQ(r.size(), rects[0].size());
    keepPicture(&frame, QStringLiteral("frames_cascade.png"));
}

TEST_F(ChildFrameTest, ShowCommandOfReplace) {
    struct Case {
        UINT given;
        bool maximised;
    };
    // Only the maximise command is followed. The others, the minimise command included, give an
    // ordinary visible window.
    for (const Case c : {Case{SW_SHOWMAXIMIZED, true}, Case{SW_SHOWNORMAL, false}, Case{0, false},
                         Case{SW_SHOWMINIMIZED, false}, Case{9, false}}) {
        CZilChildFrame* child = open(c.given);
        EXPECT_EQ(child->isMaximized(), c.maximised) << c.given;
        EXPECT_FALSE(child->isMinimized()) << c.given;
        EXPECT_TRUE(child->isVisible()) << c.given;
        // A maximised drawing window would make the next one maximised too.
        child->DestroyWindow();
    }
}

TEST_F(ChildFrameTest, ClosingTheLastStoresItsPlacementForTheNext) {
    CZilChildFrame* first = open();
    CZilChildFrame* second = open();
    second->showMaximized();
    // Without a stored placement the answer is 0, which Replace takes as an ordinary window, so it
    // can be passed on unchecked.
    EXPECT_EQ(CZilChildFrame::ckStoredShowCmd(), 0u) << "nothing stored yet";

    // Not the last document: nothing stored.
    first->close();
    EXPECT_TRUE(first->IsDestroyed());
    WINDOWPLACEMENT wp;
    EXPECT_FALSE(tvui::ReadProfilePlacement(u"ChildWindowPos", wp));

    // The count is now 1, so this close writes the placement, with the maximised state the window
    // had.
    second->close();
    ASSERT_TRUE(tvui::ReadProfilePlacement(u"ChildWindowPos", wp));
    EXPECT_EQ(wp.showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(CZilChildFrame::ckStoredShowCmd(), SW_SHOWMAXIMIZED);

    // The next new drawing takes the stored show command.
    CZilChildFrame* next = open(CZilChildFrame::ckStoredShowCmd());
    EXPECT_TRUE(next->isMaximized());
    keepPicture(&frame, QStringLiteral("frames_maximised_child.png"));
}

TEST_F(ChildFrameTest, ClosingWhileCustomisingDoesNothing) {
    CZilChildFrame* child = open();
    // Opening and activating the window has already been logged; only the closing attempts matter
    // below.
    link.log.clear();
    // Two separate conditions block a close: the link's answer for this document and the global
    // customise mode. Each is tried alone, and neither attempt may reach the link's log.
    link.customizing = TRUE;
    child->close();
    EXPECT_FALSE(child->IsDestroyed());
    link.customizing = FALSE;
    tvui::SetCustomizeMode(TRUE);
    child->close();
    EXPECT_FALSE(child->IsDestroyed());
    EXPECT_TRUE(link.log.empty());
    tvui::SetCustomizeMode(FALSE);
    child->close();
    EXPECT_TRUE(child->IsDestroyed());
}

TEST_F(ChildFrameTest, CancelledCloseKeepsTheWindowAndTheTitleMark) {
    CZilChildFrame* child = open();
    FakeDoc& doc = *docs.back();
    doc.SetModifiedFlag(TRUE);
    // The link only records this value, so it is set by hand to what a modified drawing would
    // show.
    link.mark = true;
    link.log.clear();
    link.answerClose = FALSE;
    child->close();
    EXPECT_FALSE(child->IsDestroyed());
    // The mark goes before the question is asked and returns only because the answer was no.
    EXPECT_EQ(link.log, (CallLog{"update0", "mark-", "close", "mark+"}));
    EXPECT_TRUE(link.mark);
    EXPECT_TRUE(doc.IsModified());

    // Saved and closed: the mark does not come back.
    link.log.clear();
    link.answerClose = TRUE;
    child->close();
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_EQ(link.log, (CallLog{"update0", "mark-", "close"}));

    // An unmodified drawing has no mark to take away.
    CZilChildFrame* clean = open();
    link.log.clear();
    clean->close();
    EXPECT_EQ(link.log, (CallLog{"update0", "close"}));
}

TEST_F(ChildFrameTest, ActivationAndSizeReachTheDocument) {
    CZilChildFrame* a = open();
    CZilChildFrame* b = open();
    // The window opened last is active, so a is activated first to make the activation of b a real
    // change.
    a->MDIActivate();
    link.log.clear();
    link.freeOffDraw = TRUE;
    b->MDIActivate();
    // The picture is freed before either document hears of the change, and the old document is
    // told before the new one.
    EXPECT_EQ(link.log, (CallLog{"free", "deact", "act"}));

    link.log.clear();
    link.freeOffDraw = FALSE;
    a->MDIActivate();
    EXPECT_EQ(link.log, (CallLog{"deact", "act"}));

    link.log.clear();
    a->showMaximized();
    // How many size events one maximising brings is left open; there must be at least one, and
    // nothing but "sheet".
    EXPECT_FALSE(link.log.empty());
    for (const std::string& s : link.log) EXPECT_EQ(s, "sheet");
    link.log.clear();
    a->OnSize(4, 10, 10); // other size types leave the sheet alone
    EXPECT_TRUE(link.log.empty());
}

// Relies on the fixture having put the earlier link back, so that the window counts and closes
// without one.
TEST(ChildFrameNoLink, CountsAndClosesOnItsOwn) {
    ScopedTempHome home;
    FakeFrame frame;
    frame.LoadFrame();
    frame.resize(500, 400);
    frame.show();
    auto* child = new CZilChildFrame;
    ASSERT_TRUE(child->Create(&frame, new FakeView));
    child->Replace(SW_SHOWNORMAL);
    // The window's own counter picks one of the four cascade positions.
    const QPoint at = child->geometry().topLeft();
    // Windows made earlier in the same process may have moved the counter, so any of (0,0),
    // (25,25), (50,50) and (75,75) is accepted.
    EXPECT_EQ(at.x(), at.y());
    EXPECT_EQ(at.x() % 25, 0);
    EXPECT_LE(at.x(), 75);
    child->close();
    EXPECT_TRUE(child->IsDestroyed());
    WINDOWPLACEMENT wp;
    EXPECT_TRUE(tvui::ReadProfilePlacement(u"ChildWindowPos", wp)) << "the only window was the last";
    // The closed window is deleted before the frame leaves scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
