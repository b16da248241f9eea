// Help on the program's main window through real input: F1 on an open menu, Shift+F1 help mode
// with the menu bar, Escape; the topics reach the help stand-in once each.

#include "tests/app/input_support.h"

#include "cmd/app/cmd_ids.h"

#include <functional>
#include <memory>
#include <utility>

using namespace tvtest;

namespace {

// Runs a function from a timer of the event loop (timers reach nested loops whatever runs them).
void later(QObject* context, std::function<void()> f) {
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [timer, f = std::move(f)] {
        timer->deleteLater();
        f();
    });
    timer->start(0);
}

class InputHelpTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        tvui::SetHelpTopicHook([this](DWORD data, UINT command) {
            topics.emplace_back(data, command);
            return TRUE;
        });
    }
    void TearDown() override {
        tvui::SetHelpTopicHook({});
        InputTest::TearDown();
    }
    // Runs the steps from the event loop one after another (inside help mode once entered).
    void runSteps(std::vector<std::function<void()>> steps) {
        // The last step ends a help mode that the steps failed to end.
        steps.push_back([this] {
            if (frame()->HelpMode() == 1) {
                ADD_FAILURE() << "still in help mode";
                frame()->ExitHelpMode();
            }
        });
        auto remaining = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<std::function<void()>>();
        QObject* context = frame();
        *next = [remaining, next, context] {
            if (remaining->empty()) return;
            auto step = std::move(remaining->front());
            remaining->erase(remaining->begin());
            step();
            later(context, *next);
        };
        later(context, *next);
        for (int i = 0; i < 400 && (!remaining->empty() || frame()->HelpMode() != 0); ++i)
            QCoreApplication::processEvents();
        *next = nullptr;
    }
    std::vector<std::pair<DWORD, UINT>> topics;
};

TEST_F(InputHelpTest, F1OnAnOpenMenuAsksTheItemsTopicOnce) {
    QAction* item = openMenuTo(ID_ZOOM_ALL);
    ASSERT_NE(item, nullptr);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QTest::mouseMove(menu, menu->actionGeometry(item).center());
    QTest::keyClick(menu, Qt::Key_F1);
    spin();
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].first, 0x10000u + ID_ZOOM_ALL);
    closeMenus();
    // F1 at the window: the help's contents, once.
    topics.clear();
    key(Qt::Key_F1);
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].first, 0u);
}

TEST_F(InputHelpTest, ShiftF1ThenTheMenuBarAndAnItemAsksItsTopic) {
    const size_t before = frame()->commands.size();
    runSteps({
        [this] { QTest::keyClick(frame(), Qt::Key_F1, Qt::ShiftModifier); },
        [this] { QTest::keyClick(frame(), Qt::Key_F1, Qt::ShiftModifier); },
        [this] { EXPECT_EQ(frame()->HelpMode(), 1); },
        [this] { ASSERT_NE(openMenuTo(ID_ZOOM_ALL), nullptr); },
        [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* item = findItem(ID_ZOOM_ALL);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        },
    });
    EXPECT_EQ(frame()->HelpMode(), 0);
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].first, 0x10000u + ID_ZOOM_ALL);
    // Zoom all did not run: only the two help-mode commands reached the frame.
    EXPECT_EQ(frame()->commands.size(), before + 2);
}

TEST_F(InputHelpTest, EscapeLeavesHelpModeWithoutATopic) {
    runSteps({
        [this] { QTest::keyClick(frame(), Qt::Key_F1, Qt::ShiftModifier); },
        [this] { EXPECT_EQ(frame()->HelpMode(), 1); },
        [this] { QTest::keyClick(frame(), Qt::Key_Escape); },
    });
    EXPECT_EQ(frame()->HelpMode(), 0);
    EXPECT_TRUE(topics.empty()) << (topics.empty() ? 0 : topics[0].first);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
