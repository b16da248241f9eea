// The GUI message box that the start-up installs: title, icon, buttons, default button and
// the answers of clicks, Enter, Escape and closing, driven on real boxes (offscreen).

#include "tests/ui/settings_test_env.h"

#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/settings/message_box_gui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// The message box shown at the moment, or null.
QMessageBox* shownBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
}

// Waits (on the event loop) for a box to show and hands it to act; gives up after 5 s.
void whenBoxShown(std::function<void(QMessageBox*)> act, int triesLeft = 500) {
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [act = std::move(act), triesLeft]() mutable {
        if (QMessageBox* box = shownBox()) {
            act(box);
        } else if (triesLeft > 0) {
            whenBoxShown(std::move(act), triesLeft - 1);
        } else {
            ADD_FAILURE() << "no message box was shown";
        }
    });
}

void press(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// The button texts in the order the box was given them (Qt lays them out by platform).
QStringList buttonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts << b->text();
    return texts;
}

QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) return b;
    return nullptr;
}

using tvtest::artifactPath;

class MessageBoxGuiTest : public tvtest::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        m_saved = plat::setMessageBoxHandler(tvui::showMessageBoxGui);
    }
    void TearDown() override {
        plat::setMessageBoxHandler(std::move(m_saved));
        SettingsTest::TearDown();
    }
    plat::MessageBoxHandler m_saved;
};

const QString kOk = QStringLiteral("OK"), kCancel = QStringLiteral("キャンセル"), kYes = QStringLiteral("はい(&Y)"),
              kNo = QStringLiteral("いいえ(&N)"), kAbort = QStringLiteral("中止(&A)"),
              kRetry = QStringLiteral("再試行(&R)"), kIgnore = QStringLiteral("無視(&I)");

struct Case {
    UINT type;
    QMessageBox::Icon icon;
    QStringList buttons; // in Windows' order
    QList<int> ids;      // the answers of those buttons
    int defaultId;
    int escapeId; // 0: Escape and closing are ignored
};

const Case kCases[] = {
    {MB_OK, QMessageBox::NoIcon, {kOk}, {IDOK}, IDOK, IDOK},
    {MB_OK | MB_ICONINFORMATION | MB_DEFBUTTON2, QMessageBox::Information, {kOk}, {IDOK}, IDOK, IDOK},
    {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Question, {kOk, kCancel}, {IDOK, IDCANCEL},
     IDCANCEL, IDCANCEL},
    {MB_OKCANCEL | MB_DEFBUTTON3, QMessageBox::NoIcon, {kOk, kCancel}, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
    {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, {kYes, kNo}, {IDYES, IDNO}, IDYES, 0},
    {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, QMessageBox::Warning, {kYes, kNo}, {IDYES, IDNO}, IDNO, 0},
    {MB_YESNOCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON3, QMessageBox::Information, {kYes, kNo, kCancel},
     {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
    {MB_RETRYCANCEL | MB_ICONSTOP, QMessageBox::Critical, {kRetry, kCancel}, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
    {MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_DEFBUTTON2, QMessageBox::Critical, {kAbort, kRetry, kIgnore},
     {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, 0},
};

TEST(MessageBoxRules, ButtonsDefaultAndEscapeOfEachType) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        const std::vector<int> buttons = plat::messageBoxButtons(c.type);
        EXPECT_EQ(QList<int>(buttons.begin(), buttons.end()), c.ids);
        EXPECT_EQ(plat::messageBoxDefaultButton(c.type), c.defaultId);
        EXPECT_EQ(plat::messageBoxEscapeAnswer(c.type), c.escapeId);
    }
}

// Every button of every type answers its own id; the box shows the title, text, icon and
// default button of the request.
TEST_F(MessageBoxGuiTest, EachButtonAnswersItsId) {
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.type);
        for (qsizetype i = 0; i < c.buttons.size(); ++i) {
            whenBoxShown([&, i](QMessageBox* box) {
                EXPECT_EQ(box->windowTitle(), QStringLiteral("題名"));
                EXPECT_EQ(box->text(), QStringLiteral("本文\n二行目"));
                EXPECT_EQ(box->icon(), c.icon);
                EXPECT_TRUE(box->isModal());
                QStringList texts = buttonTexts(box);
                texts.sort();
                QStringList expected = c.buttons;
                expected.sort();
                EXPECT_EQ(texts, expected);
                ASSERT_NE(box->defaultButton(), nullptr);
                EXPECT_EQ(box->defaultButton()->text(), c.buttons[c.ids.indexOf(c.defaultId)]);
                if (i == 0) box->grab().save(artifactPath(QStringLiteral("msgbox_type_%1.png").arg(n)));
                QAbstractButton* b = buttonNamed(box, c.buttons[i]);
                ASSERT_NE(b, nullptr);
                b->click();
            });
            EXPECT_EQ(plat::messageBox(plat::MessageBoxRequest{QStringLiteral("本文\n二行目"), QStringLiteral("題名"),
                                                               c.type, 0}),
                      c.ids[i]);
        }
        ++n;
    }
}

// Enter takes the default button; Escape and the close button answer as Windows does, and
// on boxes without a Cancel (or lone OK) button they do nothing.
TEST_F(MessageBoxGuiTest, EnterEscapeAndClose) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.type);
        whenBoxShown([](QMessageBox* box) { press(box, Qt::Key_Return); });
        EXPECT_EQ(plat::messageBox(QStringLiteral("Enter"), c.type), c.defaultId);

        for (const bool viaClose : {false, true}) {
            whenBoxShown([&, viaClose](QMessageBox* box) {
                if (viaClose)
                    box->close();
                else
                    press(box, Qt::Key_Escape);
                QApplication::processEvents();
                if (c.escapeId == 0) {
                    EXPECT_TRUE(box->isVisible()); // still waiting for a button
                    box->defaultButton()->click();
                }
            });
            EXPECT_EQ(plat::messageBox(QStringLiteral("Escape"), c.type), c.escapeId ? c.escapeId : c.defaultId);
        }
    }
}

// The letters of the Japanese captions pick their buttons without Alt, as on Windows.
TEST_F(MessageBoxGuiTest, MnemonicLetters) {
    struct Key {
        UINT type;
        int key;
        int id;
    };
    const Key keys[] = {{MB_YESNO, Qt::Key_N, IDNO},
                        {MB_YESNOCANCEL | MB_DEFBUTTON2, Qt::Key_Y, IDYES},
                        {MB_ABORTRETRYIGNORE, Qt::Key_I, IDIGNORE}};
    for (const Key& k : keys) {
        whenBoxShown([&](QMessageBox* box) { press(box, k.key); });
        EXPECT_EQ(plat::messageBox(QStringLiteral("key"), k.type), k.id);
    }
}

// A box asked for on another thread is shown on the application's thread.
TEST_F(MessageBoxGuiTest, AskedFromAWorkerThread) {
    std::atomic<int> answer{0};
    whenBoxShown([](QMessageBox* box) {
        EXPECT_EQ(box->thread(), QApplication::instance()->thread());
        buttonNamed(box, kNo)->click();
    });
    QEventLoop loop;
    std::thread worker([&] {
        answer = plat::messageBox(QStringLiteral("worker"), MB_YESNO | MB_ICONQUESTION);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    EXPECT_EQ(answer.load(), IDNO);
}

// The start-up installs the box in a widget application, so the program's questions
// (3071 on a missing customisation file, 2163 before overwriting) reach a person; a handler
// installed before (a test responder) is kept.
TEST_F(MessageBoxGuiTest, StartUpInstallsTheBoxUnlessAHandlerIsThere) {
    plat::setMessageBoxHandler({});
    {
        tvtest::MessageBoxRecorder responder(IDYES);
        ASSERT_EQ(Zilui_Init(), 1);
        EXPECT_EQ(_ZilMessageBoxEx(2163, MB_YESNO | MB_ICONEXCLAMATION, u"/tmp/a.tvg"), IDYES);
        EXPECT_EQ(responder.requests().size(), 1u);
    }
    EXPECT_FALSE(plat::hasMessageBoxHandler());

    ziluiResetForTests();
    ASSERT_EQ(Zilui_Init(), 1);
    EXPECT_TRUE(plat::hasMessageBoxHandler());
    whenBoxShown([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("T-Vane LT 2013"));
        EXPECT_EQ(box->text(), _ZilGetMessage(3071));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->defaultButton()->text(), kYes);
        EXPECT_TRUE(box->grab().save(artifactPath(QStringLiteral("msgbox_3071.png"))));
        buttonNamed(box, kNo)->click();
    });
    EXPECT_EQ(_ZilMessageBox(3071, MB_YESNO | MB_ICONQUESTION), IDNO);

    whenBoxShown([](QMessageBox* box) {
        EXPECT_EQ(box->text(), QStringLiteral("/tmp/a.tvgは既に存在します。\n上書きしますか？"));
        EXPECT_EQ(box->defaultButton()->text(), kNo);
        EXPECT_TRUE(box->grab().save(artifactPath(QStringLiteral("msgbox_2163.png"))));
        buttonNamed(box, kYes)->click();
    });
    EXPECT_EQ(_ZilMessageBoxEx(2163, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, u"/tmp/a.tvg"), IDYES);
}

} // namespace
