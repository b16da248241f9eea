// The view's mouse-flag word, double clicks and Shift messages on their way to the command, and
// window messages posted as events.

#include "tests/cmd/document_support.h"
#include "tests/cmd/opband_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "cmd/pages/sheet_frame.h"
#include "ui/kit/kit_wnd.h"

#include <QApplication>
#include <QMouseEvent>

#include <thread>
#include <utility>

using namespace opbandtest;

namespace {

// A window that records the messages it takes.
class MsgLog : public QWidget, public CKWnd {
public:
    // QWidget stands first among the bases, so it is already built when CKWnd is given this. The
    // shared log may be null, and then the window keeps only its own record.
    explicit MsgLog(std::vector<std::pair<MsgLog*, UINT>>* shared = nullptr) : CKWnd(this), log(shared) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Recorded before the base class handles it, so a message is logged whatever CKWnd then
        // does with it.
        taken.push_back({message, wParam});
        // The shared log keeps wParam, not the message number; the tests use wParam as a tag to
        // tell posts apart.
        if (log) log->push_back({this, UINT(wParam)});
        return CKWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<UINT, WPARAM>> taken;
    // Not owned: a log passed in has to outlive each window that writes to it.
    std::vector<std::pair<MsgLog*, UINT>>* log;
};

} // namespace

TEST(OpBandFlags, MouseFlagWordFromButtonsAndModifiers) {
    struct Case {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        UINT flags;
    };
    // Each row is compared as a whole word, so a stray bit fails just as a missing one does.
    const Case cases[] = {
        {Qt::NoButton, Qt::NoModifier, 0},
        {Qt::LeftButton, Qt::NoModifier, MK_LBUTTON},
        {Qt::RightButton | Qt::MiddleButton, Qt::NoModifier, MK_RBUTTON | MK_MBUTTON},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, MK_LBUTTON | MK_SHIFT | MK_CONTROL},
        {Qt::NoButton, Qt::AltModifier, MK_ALT},
        {Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier, MK_LBUTTON | MK_ALT | MK_SHIFT},
        // Extra buttons never give the Alt bit (nor any other).
        {Qt::BackButton, Qt::NoModifier, 0},
        {Qt::ForwardButton | Qt::LeftButton, Qt::NoModifier, MK_LBUTTON},
        {Qt::BackButton | Qt::ForwardButton, Qt::ControlModifier, MK_CONTROL},
    };
    for (const Case& c : cases) {
        // Names the failing row, since EXPECT_EQ lets the loop run on after a mismatch.
        SCOPED_TRACE(testing::Message() << int(c.buttons) << " " << int(c.modifiers));
        EXPECT_EQ(CZilView::ckMouseKeyFlags(c.buttons, c.modifiers), c.flags);
    }
}

// Feeds hand-made mouse events and key messages to a shown view and reads what the recording
// command noted in its calls.
class OpBandInput : public ::testing::Test {
protected:
    void SetUp() override {
        doc.OnNewDocument();
        view = new CZilView;
        doc.AddView(view);
        view->resize(300, 200);
        view->show();
        // A fatal failure here leaves op null, but googletest then skips the test body and still
        // runs TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        op = doctest::giveOp(doc);
    }
    // Runs before the fixture's members are destroyed, so the view goes while doc is still alive.
    void TearDown() override { delete view; }
    // A mouse event of the button at the time (milliseconds) with the buttons held after it.
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, quint64 time, QPoint at = {40, 30},
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // button is the one that caused the event and held is the state after it, so a lone left
        // release passes Qt::NoButton as held and its expected flags are 0.
        QMouseEvent e(type, at, view->mapToGlobal(at), button, held, modifiers,
                      QPointingDevice::primaryPointingDevice());
        // The time is set by hand, so a test picks the gap between clicks without waiting for it.
        e.setTimestamp(time);
        // sendEvent delivers before it returns, so the event can live on the stack and op->calls
        // can be read straight after.
        QApplication::sendEvent(view, &e);
    }
    // The mouse calls the command took, with their flags.
    std::vector<std::pair<std::string, UINT>> mouseCalls() const {
        // Keeps names that begin with ckOn, which drops the "key" entries, and leaves out moves,
        // which have a test of their own.
        std::vector<std::pair<std::string, UINT>> out;
        for (const auto& c : op->calls)
            if (c.name.rfind("ckOn", 0) == 0 && c.name != "ckOnMouseMove") out.push_back({c.name, c.flags});
        return out;
    }

    CZilDoc doc;
    CZilView* view = nullptr;
    doctest::RecOp* op = nullptr;
};

TEST_F(OpBandInput, QuickDoubleClickReachesTheCommandAsOneDoubleClick) {
    const quint64 t = 1'000'000;
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, t);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, t + 20);
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, t + 80);
    // The second click comes as both a press and a double click event at t + 80. The five events
    // must give four calls, with no second ckOnLButtonDown before the ckOnLButtonDblClk.
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, t + 80);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, t + 100);
    const std::vector<std::pair<std::string, UINT>> quick{{"ckOnLButtonDown", MK_LBUTTON},
                                                          {"ckOnLButtonUp", 0},
                                                          {"ckOnLButtonDblClk", MK_LBUTTON},
                                                          {"ckOnLButtonUp", 0}};
    EXPECT_EQ(mouseCalls(), quick);
    // Two slow clicks are two presses; Alt held gives the Alt bit to every event.
    op->calls.clear();
    // Ten seconds after the first run, so its clicks can't pair with these. The two clicks here
    // are 5000 ms apart at the same point.
    const quint64 u = t + 10'000;
    for (const quint64 at : {u, u + 5'000}) {
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at, {40, 30}, Qt::AltModifier);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at + 20, {40, 30}, Qt::AltModifier);
    }
    const std::vector<std::pair<std::string, UINT>> slow{{"ckOnLButtonDown", MK_LBUTTON | MK_ALT},
                                                         {"ckOnLButtonUp", MK_ALT},
                                                         {"ckOnLButtonDown", MK_LBUTTON | MK_ALT},
                                                         {"ckOnLButtonUp", MK_ALT}};
    EXPECT_EQ(mouseCalls(), slow);
    // A second press far from the first is a press of its own, even when quick.
    op->calls.clear();
    // The second press comes 40 ms after the first, sooner than the 80 ms of the double click
    // above, but 100 pixels away on both axes, so distance alone must separate them.
    const quint64 w = u + 20'000;
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, w, {40, 30});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, w + 10, {40, 30});
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, w + 40, {140, 130});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, w + 60, {140, 130});
    EXPECT_EQ(mouseCalls().size(), 4u);
    EXPECT_EQ(mouseCalls()[2].first, "ckOnLButtonDown");
}

TEST_F(OpBandInput, MoveWithAnExtraButtonHeldCarriesNoAltBit) {
    send(QEvent::MouseMove, Qt::NoButton, Qt::BackButton, 5'000'000, {50, 60});
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 5'000'010, {51, 60}, Qt::AltModifier);
    // Read from op->calls directly because mouseCalls leaves moves out.
    std::vector<UINT> flags;
    for (const auto& c : op->calls)
        if (c.name == "ckOnMouseMove") flags.push_back(c.flags);
    EXPECT_EQ(flags, (std::vector<UINT>{0, MK_ALT}));
}

TEST_F(OpBandInput, ShiftAutoRepeatReachesTheCommandOnce) {
    // Down, repeated downs, up, down again: the command hears down, up, down.
    for (const LPARAM down : {1, 1, 1, 0, 0, 1}) tvui::SendMessage(view, WMK_KEYPRESS, 16, down);
    // For a key entry the recorder's flags hold the key code and x holds the down state sent as
    // lParam.
    std::vector<int> heard;
    for (const auto& c : op->calls)
        if (c.name == "key" && c.flags == 16) heard.push_back(c.x);
    // From 1, 1, 1, 0, 0, 1 the two repeated downs are dropped, while the second up still passes,
    // which gives 1, 0, 0, 1.
    EXPECT_EQ(heard, (std::vector<int>{1, 0, 0, 1}));
    // Other keys pass as they come.
    op->calls.clear();
    // The same down sent twice for another key must be heard twice, so the filter applies to key
    // 16 and not to repeats in general.
    tvui::SendMessage(view, WMK_KEYPRESS, 17, 1);
    tvui::SendMessage(view, WMK_KEYPRESS, 17, 1);
    EXPECT_EQ(op->calls.size(), 2u);
}

TEST(OpBandMessages, PostedMessagesAreRemovedForOneReceiverOnly) {
    // Declared before the windows so that it outlives them.
    std::vector<std::pair<MsgLog*, UINT>> order;
    auto a = std::make_unique<MsgLog>(&order);
    auto b = std::make_unique<MsgLog>(&order);
    tvui::PostMessage(a.get(), CKSheetFrame::kSheetMessage, 1);
    tvui::PostMessage(b.get(), CKSheetFrame::kSheetMessage, 2);
    tvui::PostMessage(a.get(), WMK_KEYPRESS, 3);
    tvui::PostMessage(a.get(), CKSheetFrame::kSheetMessage, 4);
    // Window a has posts 1 and 4 of this message; post 3 is another message and post 2 belongs to
    // b, so neither counts.
    EXPECT_EQ(tvui::PostedMessageCount(a.get(), CKSheetFrame::kSheetMessage), 2);
    EXPECT_EQ(tvui::PostedMessageCount(b.get(), CKSheetFrame::kSheetMessage), 1);
    EXPECT_NE(tvui::MessageEventType(CKSheetFrame::kSheetMessage), tvui::MessageEventType(WMK_KEYPRESS));
    EXPECT_EQ(tvui::MessageEventType(CKSheetFrame::kSheetMessage), tvui::MessageEventType(CKSheetFrame::kSheetMessage));
    // Takes out 1 and 4 only, which leaves 2 for b and 3 for a to be delivered below.
    tvui::RemovePostedMessages(a.get(), CKSheetFrame::kSheetMessage);
    EXPECT_EQ(tvui::PostedMessageCount(a.get(), CKSheetFrame::kSheetMessage), 0);
    QCoreApplication::processEvents();
    // The others arrive in the order they were posted.
    EXPECT_EQ(order, (std::vector<std::pair<MsgLog*, UINT>>{{b.get(), 2}, {a.get(), 3}}));
    EXPECT_EQ(tvui::PostedMessageCount(b.get(), CKSheetFrame::kSheetMessage), 0);
    // A window that goes before its messages are delivered takes them with it.
    order.clear();
    tvui::PostMessage(b.get(), CKSheetFrame::kSheetMessage, 5);
    tvui::PostMessage(a.get(), CKSheetFrame::kSheetMessage, 6);
    // Post 5 is still pending when b is destroyed, and Qt drops the posted events of a destroyed
    // object. Post 6, made later for a, must still arrive.
    b.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<std::pair<MsgLog*, UINT>>{{a.get(), 6}}));
    // Removing from a window that never had a message, or from none, does nothing.
    MsgLog quiet;
    tvui::RemovePostedMessages(&quiet, CKSheetFrame::kSheetMessage);
    tvui::RemovePostedMessages(nullptr, CKSheetFrame::kSheetMessage);
    EXPECT_FALSE(tvui::PostMessage(nullptr, CKSheetFrame::kSheetMessage));
    // Removing must not leave a helper object behind as a child of the window.
    EXPECT_TRUE(quiet.children().isEmpty());
}

TEST(OpBandMessages, PostedCommandsStillReachTheCommandMap) {
    MsgLog w;
    tvui::PostMessage(&w, WM_COMMAND, ID_TOOL_DEFAULT);
    // Posting only queues the message; nothing reaches WindowProc until events are processed.
    EXPECT_TRUE(w.taken.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(w.taken.size(), 1u);
    EXPECT_EQ(w.taken[0], (std::pair<UINT, WPARAM>{WM_COMMAND, 1601}));
}

TEST(OpBandMessages, MessagesPostedFromAnotherThreadArriveOnTheWindowsThread) {
    MsgLog w;
    std::thread poster([&] {
        for (UINT i = 1; i <= 3; ++i) tvui::PostMessage(&w, CKSheetFrame::kSheetMessage, i);
    });
    // Joined before events are processed, so all three posts are queued by then and w is still
    // alive for each.
    poster.join();
    // Stops as soon as three messages are in, and after ten rounds at most, so a lost message
    // fails the test instead of hanging it.
    for (int i = 0; i < 10 && w.taken.size() < 3; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(w.taken.size(), 3u);
    // The tags 1, 2, 3 must come out in the order the thread posted them.
    for (UINT i = 0; i < 3; ++i) EXPECT_EQ(w.taken[i].second, WPARAM(i + 1));
}
