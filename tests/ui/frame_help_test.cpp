// Context help of the main-frame base through real input: F1 over an open menu, Shift+F1 help
// mode with clicks on the menu bar, menu items, tool bars and window parts, and Escape.

#include "tests/ui/frame_support.h"
#include "ui/frame/ex_bars.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <utility>

using namespace tvtest;

namespace {

// Runs a function from a timer of the event loop (timers reach nested loops whatever runs them).
void later(QObject* context, std::function<void()> f) {
    // The context owns the timer, so a timer still waiting goes away with it. Once fired, the
    // timer is removed with deleteLater, because it is still emitting its signal at that point.
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [timer, f = std::move(f)] {
        timer->deleteLater();
        f();
    });
    timer->start(0);
}

constexpr UINT kCmdLine = 1101, kCmdCircle = 1102, kCmdBar = 1401;
// The ID_DEFAULT_HELP handler records this value, which is also what the context functions give
// when a point has no help of its own.
constexpr DWORD kDefaultHelp = 0xFFFFFFFF;

// A widget of ours that calls every point of itself a part above the help button.
class OddPart : public QWidget, public CKWnd {
public:
    // The fixed size keeps the click at (5, 5) in the hit test below inside the widget.
    OddPart() : CKWnd(this) { setFixedSize(30, 20); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // 22 is one above HTHELP (21), the last code with a help context. Other messages go to the
        // base as usual.
        return message == WM_NCHITTEST ? 22 : CKWnd::WindowProc(message, wParam, lParam);
    }
};

// Keys of the frame's window go to its key translation, as the application's filter does.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(CkExMDIFrameWnd* frame) : m_frame(frame) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        // Keys whose window is a menu are left alone, so an open menu gets them itself. Returning
        // true stops the key from reaching its widget.
        if (event->type() == QEvent::KeyPress && w && m_frame->IsKeyWindowOf(w) && !qobject_cast<QMenu*>(w->window()))
            return m_frame->PreTranslateKey(static_cast<QKeyEvent*>(event)) != FALSE;
        return false;
    }

private:
    CkExMDIFrameWnd* m_frame;
};

class FrameHelpTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frame.LoadFrame();
        tvui::setMainWindow(&frame);
        QMenu* draw = frame.menuBar()->addMenu(QStringLiteral("作図"));
        lineAction = draw->addAction(QStringLiteral("線"));
        tvui::SetCmdAction(lineAction, kCmdLine);
        draw->addSeparator();
        circleAction = draw->addAction(QStringLiteral("円"));
        tvui::SetCmdAction(circleAction, kCmdCircle);
        // An entry in log means that the command really ran, which help mode must prevent.
        frame.map.OnCommand(kCmdLine, [this] { log.push_back("ran line"); });
        frame.map.OnCommand(ID_DEFAULT_HELP, [this] { topics.emplace_back(kDefaultHelp, 0); });
        toolbar = frame.addToolBar(QStringLiteral("bar"));
        // The id is part of the expected context for the bar itself: 0x20000 + 59400.
        tvui::SetDlgCtrlID(toolbar, 59400);
        barAction = toolbar->addAction(QStringLiteral("全体"));
        tvui::SetCmdAction(barAction, kCmdBar);
        odd = new OddPart;
        toolbar->addWidget(odd);
        view = new FakeView;
        child = new CkExMDIChildWnd;
        ASSERT_TRUE(child->Create(&frame, view));
        frame.resize(800, 600);
        frame.show();
        child->setGeometry(40, 40, 300, 200);
        child->showNormal();
        qApp->installEventFilter(&keys);
        // The hook records each help request as a pair of context data and help command, so tests
        // can count requests as well as compare them.
        tvui::SetHelpTopicHook([this](DWORD data, UINT command) {
            topics.emplace_back(data, command);
            return TRUE;
        });
        QApplication::setActiveWindow(&frame);
    }
    void TearDown() override {
        // The hook captures the fixture, so it is removed before the fixture goes away.
        tvui::SetHelpTopicHook({});
        qApp->removeEventFilter(&keys);
        QApplication::closeAllWindows();
        FrameTest::TearDown();
    }

    QMenu* openDrawMenu() {
        QMenuBar* bar = frame.menuBar();
        // The first title of the menu bar is clicked. The result is null when no popup opened or
        // when it is not a menu.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().first()).center());
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static QPoint centreOf(QMenu* menu, QAction* a) { return menu->actionGeometry(a).center(); }

    // Runs the steps one by one from the event loop (inside help mode once it is entered),
    // then lets events run until help mode is over.
    void runSteps(std::vector<std::function<void()>> steps) {
        // The last step ends a help mode that the steps failed to end.
        steps.push_back([this] {
            // Without this step a help mode that did not end would go on into the checks that
            // follow, and its cause would be hard to see.
            if ((&frame)->HelpMode() == 1) {
                ADD_FAILURE() << "still in help mode";
                (&frame)->ExitHelpMode();
            }
        });
        auto remaining = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        // The function is held by a shared pointer because it schedules itself again. It also
        // captures that pointer, a cycle that is broken by clearing the function at the end.
        auto next = std::make_shared<std::function<void()>>();
        QObject* context = &frame;
        *next = [remaining, next, context] {
            if (remaining->empty()) return;
            // The step is taken off the list before it runs, so the list is already right if the
            // step lets other events in.
            auto step = std::move(remaining->front());
            remaining->erase(remaining->begin());
            step();
            // The next step is scheduled only after this one has returned, so two steps never
            // overlap. The timer gets its own copy of the function.
            later(context, *next);
        };
        later(context, *next);
        // The loop waits for both an empty list and the end of help mode. The limit of 200 passes
        // keeps a failure from looping for ever.
        for (int i = 0; i < 200 && (!remaining->empty() || frame.HelpMode() != 0); ++i) QCoreApplication::processEvents();
        *next = nullptr;
    }
    void shiftF1() { QTest::keyClick(&frame, Qt::Key_F1, Qt::ShiftModifier); }

    FakeApp app;
    FakeFrame frame;
    // The filter keeps a pointer to the frame, so it is declared after it and destroyed before it.
    KeyFilter keys{&frame};
    FakeView* view = nullptr;
    CkExMDIChildWnd* child = nullptr;
    QToolBar* toolbar = nullptr;
    QAction* lineAction = nullptr;
    QAction* circleAction = nullptr;
    QAction* barAction = nullptr;
    OddPart* odd = nullptr;
    std::vector<std::pair<DWORD, UINT>> topics;
    CallLog log;
};

TEST_F(FrameHelpTest, F1OnAnOpenMenuGivesTheItemsHelpOnce) {
    QMenu* menu = openDrawMenu();
    ASSERT_NE(menu, nullptr);
    // Moving the mouse makes the circle item the active one, which is the item F1 asks about.
    QTest::mouseMove(menu, centreOf(menu, circleAction));
    QTest::keyClick(menu, Qt::Key_F1);
    ASSERT_EQ(topics.size(), 1u);
    // Command contexts are 0x10000 plus the id: 1102 is 0x44E, which gives 0x1044E.
    EXPECT_EQ(topics[0].first, 0x10000u + kCmdCircle);
    EXPECT_EQ(topics[0].second, tvui::HELP_CONTEXT);
    // The next F1 without a menu is the default help, again once.
    menu->close();
    topics.clear();
    QTest::keyClick(&frame, Qt::Key_F1);
    ASSERT_EQ(topics.size(), 1u);
    // F1 without a menu asks for context 0 with another help command. It does not go through the
    // ID_DEFAULT_HELP handler, which would record kDefaultHelp.
    EXPECT_EQ(topics[0], std::make_pair(DWORD(0), tvui::HH_HELP_CONTEXT));
}

TEST_F(FrameHelpTest, HelpModeOpensTheMenuBarAndAMenuItemGivesItsHelp) {
    QMenu* opened = nullptr;
    runSteps({
        [this] { shiftF1(); },
        [this] { EXPECT_EQ(frame.HelpMode(), 1); },
        [this, &opened] { opened = openDrawMenu(); },
        [this, &opened] {
            // This ASSERT leaves only the step, so the remaining steps still run and help mode is
            // still ended.
            ASSERT_NE(opened, nullptr);
            EXPECT_TRUE(opened->isVisible());
            QTest::mouseClick(opened, Qt::LeftButton, {}, centreOf(opened, lineAction));
        },
    });
    EXPECT_EQ(frame.HelpMode(), 0);
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].first, 0x10000u + kCmdLine);
    EXPECT_TRUE(log.empty()) << "the command ran in help mode";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Help mode must take back its override cursor, or the whole application would keep it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrameHelpTest, ShiftF1TwiceDoesNotNestAndEscapeLeavesWithoutHelp) {
    // The start value of -1 would show that the step never ran, since the mode itself is 0 or 1
    // here.
    int modeSeen = -1;
    runSteps({
        [this] { shiftF1(); },
        [this] { shiftF1(); },
        [this, &modeSeen] {
            modeSeen = frame.HelpMode();
            EXPECT_TRUE(frame.IsInContextHelp());
        },
        [this] { QTest::keyClick(&frame, Qt::Key_Escape); },
    });
    // After two Shift+F1 the mode is still 1, and a single Escape brings it to 0, so the second
    // press did not open a second level.
    EXPECT_EQ(modeSeen, 1);
    EXPECT_EQ(frame.HelpMode(), 0);
    EXPECT_FALSE(frame.IsInContextHelp());
    EXPECT_TRUE(topics.empty());
    // Help mode can be entered again afterwards and a key command gives the command's help.
    runSteps({[this] { shiftF1(); }, [this] { frame.OnCommand(kCmdLine, 0, nullptr); }});
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].first, 0x10000u + kCmdLine);
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameHelpTest, ClicksInHelpModeNameThePartHit) {
    QStyleOptionTitleBar option;
    option.initFrom(child);
    // The title height comes from the style, so half of it lies in the caption whatever the style.
    // A third of the width keeps clear of the buttons at the ends.
    const int title = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, child);
    struct Case {
        const char* name;
        // The place is a function, so widget and point are worked out when the click is made,
        // after help mode has been entered.
        std::function<std::pair<QWidget*, QPoint>()> where;
        // The high part tells the kind of context: 0x10000 for a command, 0x20000 for a bar's id,
        // 0x40000 for a window part. HTCAPTION is 2, so the caption gives 0x40002.
        DWORD expected;
    };
    const Case cases[] = {
        {"caption", [&] { return std::make_pair<QWidget*, QPoint>(child, QPoint(child->width() / 3, title / 2)); },
         0x40000u + HTCAPTION},
        {"part above 21", [&] { return std::make_pair<QWidget*, QPoint>(odd, QPoint(5, 5)); }, kDefaultHelp},
        {"tool bar button",
         [&] {
             QWidget* button = toolbar->widgetForAction(barAction);
             return std::make_pair(button, button->rect().center());
         },
         0x10000u + kCmdBar},
        {"empty tool bar end",
         [&] { return std::make_pair<QWidget*, QPoint>(toolbar, QPoint(toolbar->width() - 3, toolbar->height() / 2)); },
         0x20000u + 59400},
    };
    for (const Case& c : cases) {
        topics.clear();
        runSteps({[this] { shiftF1(); },
                  [&] {
                      auto [w, p] = c.where();
                      QTest::mouseClick(w, Qt::LeftButton, {}, p);
                  }});
        // Exactly one topic per click shows that the click was not also handled as an ordinary one
        // asking for help again.
        ASSERT_EQ(topics.size(), 1u) << c.name;
        EXPECT_EQ(topics[0].first, c.expected) << c.name;
        EXPECT_EQ(frame.HelpMode(), 0) << c.name;
    }
}

TEST(FrameHelpContext, NonClientCodesAndHelpHitTests) {
    const std::pair<int, DWORD> codes[] = {
        {HTCAPTION, 0x40002}, {HTSYSMENU, 0x40003}, {HTBORDER, 0x40012}, {HTHELP, 0x40015}, {22, 0xFFFFFFFF},
        {1000, 0xFFFFFFFF}};
    // The context is 0x40000 plus the hit code up to HTHELP: 21 is 0x15, which gives 0x40015. The
    // codes 22 and 1000 lie beyond it and have no context.
    for (const auto& [code, context] : codes) EXPECT_EQ(CkExMDIFrameWnd::NonClientHelpContext(code), context) << code;
    // A plain widget with nothing to say up to its window: no context.
    QWidget top;
    // The inner widget belongs to top, which deletes it when the test ends.
    auto* inner = new QWidget(&top);
    top.resize(50, 50);
    inner->setGeometry(10, 10, 20, 20);
    EXPECT_EQ(CkExMDIFrameWnd::HelpContextAt(inner, inner->mapToGlobal(QPoint(1, 1))), 0xFFFFFFFFu);
    EXPECT_EQ(CkExMDIFrameWnd::HitTest(inner, inner->mapToGlobal(QPoint(1, 1))), HTCLIENT);
    // With no widget there is nothing to hit, and the null pointer must be accepted.
    EXPECT_EQ(CkExMDIFrameWnd::HitTest(nullptr, QPoint()), HTNOWHERE);
}

} // namespace
