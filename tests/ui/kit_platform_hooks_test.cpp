// The message bus to the main frame and the hooks through which tests answer modal dialogs
// and popup menus in place of a person.

#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "tests/ui/kit_ctrl_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr UINT kMsgA = WM_USER + 2013, kMsgB = WM_USER + 2040;

// Installs a main-frame handler that records what arrives, for the life of the object.
class BusRecorder {
public:
    explicit BusRecorder(LRESULT answer = 7) {
        m_previous = plat::setMainFrameHandler([this, answer](const plat::BusMessage& m) {
            m_got.push_back(m);
            m_threads.push_back(std::this_thread::get_id());
            return answer;
        });
    }
    ~BusRecorder() {
        plat::removePostedToMainFrame(0);
        plat::setMainFrameHandler(std::move(m_previous));
    }
    std::vector<plat::BusMessage> m_got;
    std::vector<std::thread::id> m_threads;

private:
    plat::BusHandler m_previous;
};

TEST(MessageBus, SendIsSynchronousAndPostWaitsForTheEventLoop) {
    EXPECT_EQ(plat::sendToMainFrame({kMsgA, 1, 2}), 0) << "no handler: nothing answers";
    EXPECT_FALSE(plat::postToMainFrame({kMsgA, 1, 2}));

    BusRecorder bus(42);
    EXPECT_EQ(plat::sendToMainFrame({kMsgA, 1, 2, QStringLiteral("/tmp/a.tvg")}), 42);
    ASSERT_EQ(bus.m_got.size(), 1u);
    EXPECT_EQ(bus.m_got[0].wParam, 1u);
    EXPECT_EQ(bus.m_got[0].text, QStringLiteral("/tmp/a.tvg"));

    // Posts run after the current handler, in posting order; a removed one never arrives.
    EXPECT_TRUE(plat::postToMainFrame({kMsgA, 10, 0}));
    EXPECT_TRUE(plat::postToMainFrame({kMsgB, 11, 0}));
    EXPECT_TRUE(plat::postToMainFrame({kMsgA, 12, 0, QStringLiteral("kept text")}));
    EXPECT_TRUE(plat::postToMainFrame({kMsgB, 13, 0}));
    EXPECT_EQ(bus.m_got.size(), 1u);
    EXPECT_EQ(plat::removePostedToMainFrame(kMsgB), 2);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(bus.m_got.size(), 3u);
    EXPECT_EQ(bus.m_got[1].wParam, 10u);
    EXPECT_EQ(bus.m_got[2].wParam, 12u);
    EXPECT_EQ(bus.m_got[2].text, QStringLiteral("kept text"));
}

TEST(MessageBus, OtherThreadsAreServedOnTheApplicationThread) {
    BusRecorder bus(5);
    LRESULT sent = 0;
    std::thread worker([&] {
        plat::postToMainFrame({kMsgA, 1, 0});
        sent = plat::sendToMainFrame({kMsgB, 2, 0}); // waits for the application's thread
    });
    while (bus.m_got.size() < 2)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    worker.join();
    EXPECT_EQ(sent, 5);
    for (const std::thread::id& t : bus.m_threads)
        EXPECT_EQ(t, std::this_thread::get_id());
}

TEST(ModalHook, AnswersTheDialogAndPressesTheButton) {
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    tvui::SetDlgCtrlID(edit, 26721);

    struct Case {
        int answer;      // button the handler presses
        bool acceptsOk;  // whether the dialog's OK handling lets it end
        int result;
    };
    const Case cases[] = {
        {IDOK, true, IDOK},
        {IDCANCEL, true, IDCANCEL},
        {IDOK, false, IDCANCEL}, // OK refused (invalid entry): ended with Cancel
        {0, true, IDCANCEL},     // nothing pressed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::vector<UINT> templates;
        auto previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
            templates.push_back(r.templateId);
            auto* d = static_cast<QDialog*>(r.dialog);
            EXPECT_TRUE(d->isVisible());
            static_cast<QLineEdit*>(tvui::GetDlgItem(d, 26721))->setText(QStringLiteral("12"));
            return c.answer;
        });
        QString saved;
        const int result = tvui::execModal(&dialog, 26015, [&](int button) {
            if (button == IDOK && c.acceptsOk) {
                saved = edit->text(); // the dialog's data exchange
                dialog.done(IDOK);
            } else if (button == IDCANCEL) {
                dialog.done(IDCANCEL);
            }
        });
        plat::setModalDialogHandler(std::move(previous));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(templates, std::vector<UINT>{26015});
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(saved, c.result == IDOK ? QStringLiteral("12") : QString());
    }
}

TEST(ModalHook, WithoutAHandlerTheDialogRunsItsOwnLoop) {
    ASSERT_FALSE(plat::hasModalDialogHandler());
    EXPECT_EQ(plat::answerModalDialog({}), std::nullopt);
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.done(IDOK); });
    EXPECT_EQ(tvui::execModal(&dialog, 1, nullptr), IDOK);
}

// A window of ours that records the commands it receives.
class CommandSink : public QWidget, public CKWnd {
public:
    CommandSink() : CKWnd(this) {}
    BOOL OnCmdMsg(UINT id, int code, CCmdUI*) override {
        commands.push_back({id, code});
        return TRUE;
    }
    std::vector<std::pair<UINT, int>> commands;
};

TEST(PopupMenuHook, TheHandlerChoosesTheCommand) {
    CommandSink owner;
    QMenu menu;
    tvui::SetDlgCtrlID(menu.addAction(QStringLiteral("移動")), 1201);
    tvui::SetDlgCtrlID(menu.addAction(QStringLiteral("複写")), 1202);

    QStringList seen;
    auto previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) -> UINT {
        EXPECT_EQ(r.owner, &owner);
        EXPECT_EQ(r.screenPos, QPoint(30, 40));
        for (QAction* a : static_cast<QMenu*>(r.menu)->actions())
            seen << a->text();
        return 1202;
    });
    EXPECT_EQ(tvui::TrackPopupMenu(&menu, QPoint(30, 40), TPM_RETURNCMD, &owner), 1202u);
    EXPECT_TRUE(owner.commands.empty()) << "a returned command is not sent";
    EXPECT_EQ(tvui::TrackPopupMenu(&menu, QPoint(30, 40), 0, &owner), UINT(TRUE));
    ASSERT_EQ(owner.commands.size(), 1u);
    EXPECT_EQ(owner.commands[0], std::make_pair(1202u, CN_COMMAND));
    EXPECT_EQ(seen, (QStringList{"移動", "複写", "移動", "複写"}));

    plat::setPopupMenuHandler([](const plat::PopupMenuRequest&) -> UINT { return 0; });
    EXPECT_EQ(tvui::TrackPopupMenu(&menu, QPoint(), 0, &owner), UINT(FALSE));
    EXPECT_EQ(owner.commands.size(), 1u);
    plat::setPopupMenuHandler(std::move(previous));
}

} // namespace

namespace {

// The shared UI resources are made by the UI start-up, which installs windowed answers for
// message boxes and folder choosers; a test process must not keep them (a later message box
// would wait for a person).
TEST(ModalHook, MakingTheSharedUiResourcesLeavesTheAnswersAsTheyWere) {
    const bool messages = plat::hasMessageBoxHandler(), folders = plat::hasFolderBrowseHandler();
    kittest::useSharedUiSet();
    EXPECT_EQ(plat::hasMessageBoxHandler(), messages);
    EXPECT_EQ(plat::hasFolderBrowseHandler(), folders);
}

} // namespace
