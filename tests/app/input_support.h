#pragma once
// Shared pieces of the tests through real input: the program's application started with one
// empty drawing, its main window shown and active, a main frame that records the commands
// reaching it, answers for dialogs, file choosers and message boxes, and a Qt message handler
// that fails the test on an ambiguous shortcut. Menus are opened and their items clicked with
// the mouse on the real menu bar; keys are typed at the main window.

#include "tests/support/real_input.h"
#include "tests/app/start_support.h"
#include "tests/cmd/appshell_support.h"

#include "cmd/app/instance_link.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "platform/dialogs.h"
#include "ui/kit/ctrl_id.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace tvtest {

// Keeps a picture of a widget for people to look at.
inline void keepPicture(QWidget* w, const QString& name) {
    const QImage image = w->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(artifactPath(name)));
}

// The main frame, recording every command that reaches its OnCommand from a menu, a key or a
// tool bar (code 0, no control); with swallow set the commands stop there.
class RecordingMainFrame : public CMainFrame {
public:
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override {
        if (code == 0 && !control) commands.push_back(id);
        if (swallow && code == 0 && !control) return TRUE;
        return CMainFrame::OnCommand(id, code, control);
    }
    std::vector<UINT> commands;
    bool swallow = false;
};

class InputApp : public StartApp {
protected:
    CMainFrame* ckCreateMainFrame() override {
        auto* frame = new RecordingMainFrame;
        if (!frame->LoadFrame(300)) {
            delete frame;
            return nullptr;
        }
        return frame;
    }
};

// Qt's warnings while a test runs; an ambiguous shortcut fails it.
inline QStringList& qtWarnings() {
    static QStringList list;
    return list;
}

class InputTest : public StartTest {
protected:
    void SetUp() override {
        StartTest::SetUp();
        qtWarnings().clear();
        m_previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg) qtWarnings() << text;
        });
        plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            dialogs.push_back(r.templateId);
            return IDOK;
        });
        m_previousChooser = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            fileRequests.push_back(r);
            return fileAnswer;
        });
        m_app = std::make_unique<InputApp>();
        fastClock(*m_app);
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = dynamic_cast<RecordingMainFrame*>(m_app->ckGetMainFrame());
        ASSERT_NE(m_frame, nullptr);
        m_frame->setGeometry(40, 40, 1000, 700);
        m_frame->show();
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
        spin();
    }
    void TearDown() override {
        if (m_app) finish(*m_app);
        m_app.reset();
        plat::setFileChooseHandler(m_previousChooser);
        qInstallMessageHandler(m_previousHandler);
        for (const QString& w : qtWarnings())
            EXPECT_FALSE(w.contains(QStringLiteral("Ambiguous shortcut"))) << w.toStdString();
        StartTest::TearDown();
    }

    RecordingMainFrame* frame() const { return m_frame; }
    CZilDoc* activeDoc() const { return m_frame->ckGetActiveDocument(); }
    CZilView* activeView() const {
        CkExMDIChildWnd* child = m_frame->MDIGetActive();
        return child ? dynamic_cast<CZilView*>(child->GetActiveViewWidget()) : nullptr;
    }
    double viewScale() const {
        const CZilView* v = activeView();
        return v ? v->theKDC().m_dScaleX : 0.0;
    }

    // The action of a command in the menu bar's menus, and the menus leading to it (outermost
    // first); null when the bar does not show it.
    QAction* findItem(UINT id, std::vector<QMenu*>* path = nullptr) const {
        for (QAction* top : m_frame->menuBar()->actions()) {
            if (!top->menu()) continue;
            std::vector<QMenu*> trail{top->menu()};
            if (QAction* a = findIn(top->menu(), id, trail)) {
                if (path) *path = trail;
                return a;
            }
        }
        return nullptr;
    }

    // Opens the menus leading to the command with the mouse and leaves the last one shown;
    // the command's action, or null.
    QAction* openMenuTo(UINT id) {
        std::vector<QMenu*> path;
        QAction* item = findItem(id, &path);
        if (!item) return nullptr;
        QMenuBar* bar = m_frame->menuBar();
        QAction* title = path.front()->menuAction();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        if (!QTest::qWaitFor([&] { return path.front()->isVisible(); }, 2000)) return nullptr;
        for (size_t i = 1; i < path.size(); ++i) {
            QMenu* parent = path[i - 1];
            const QPoint at = parent->actionGeometry(path[i]->menuAction()).center();
            QTest::mouseMove(parent, at);
            QTest::mouseClick(parent, Qt::LeftButton, {}, at);
            if (!QTest::qWaitFor([&] { return path[i]->isVisible(); }, 2000)) return nullptr;
        }
        return item;
    }

    // Clicks the command's menu item through the menu bar; false when it could not be reached.
    bool clickMenu(UINT id) {
        QAction* item = openMenuTo(id);
        if (!item) return false;
        std::vector<QMenu*> path;
        findItem(id, &path);
        QMenu* menu = path.back();
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        spin();
        return true;
    }

    // Closes every shown menu of the bar.
    void closeMenus() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        spin();
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(m_frame, Qt::Key(k), mods);
        spin();
    }

    // Pointer and keys as a person's. On a real window system (xcb) the input is the X
    // server's own, through XTest, so that the cursor the program reads back is where the
    // events say; offscreen the events are sent to the widget.
    RealInput& realInput() {
        if (!m_real) m_real = std::make_unique<RealInput>();
        return *m_real;
    }
    void pointAt(QWidget* w, QPoint p) {
        if (realInput().ok()) {
            const QPoint global = w->mapToGlobal(p);
            realInput().move(global);
            QTest::qWaitFor([&] { return QCursor::pos() == global; }, 1000);
            spin(20);
            return;
        }
        QTest::mouseMove(w, p);
    }
    void pressAt(QWidget* w, QPoint p) {
        pointAt(w, p);
        if (realInput().ok()) realInput().button(1, true);
        else QTest::mousePress(w, Qt::LeftButton, {}, p);
        spin(20);
    }
    void releaseAt(QWidget* w, QPoint p) {
        pointAt(w, p);
        if (realInput().ok()) realInput().button(1, false);
        else QTest::mouseRelease(w, Qt::LeftButton, {}, p);
        spin(20);
    }
    void clickAt(QWidget* w, QPoint p) {
        if (!realInput().ok()) {
            QTest::mouseMove(w, p);
            QTest::mouseClick(w, Qt::LeftButton, {}, p);
            return;
        }
        pressAt(w, p);
        releaseAt(w, p);
    }
    // Escape typed at the main window (the key goes where the window system sends it).
    void escape() {
        if (realInput().ok()) {
            realInput().key(0xff1b);
            spin();
        } else {
            key(Qt::Key_Escape);
        }
    }

    // Moves the pointer over the active view (a few steps).
    void movePointer() {
        CZilView* v = activeView();
        if (!v) return;
        for (int i = 0; i < 4; ++i) QTest::mouseMove(v, QPoint(40 + 25 * i, 30 + 20 * i));
        spin();
    }

    // Hands a shell command to the running instance through its socket, as a second start does.
    static CZilInstanceLink::Reply handOver(const QString& command) {
        const CZilInstanceLink::Reply reply = sendServed(command);
        spin();
        return reply;
    }

#ifdef TVAN_SAMPLE_DRAWING
    // Opens a private copy of the sample drawing (lines, arcs and circles) in a drawing window of
    // its own: tests running at once must not open one file.
    CZilDoc* openSample() {
        if (!m_sampleDir.isValid()) return nullptr;
        const QString copy = m_sampleDir.filePath(QStringLiteral("sample.tvg"));
        if (!QFileInfo::exists(copy) && !QFile::copy(QStringLiteral(TVAN_SAMPLE_DRAWING), copy))
            return nullptr;
        CZilDoc* doc = m_app->OpenDocumentFile(copy);
        spin();
        return doc;
    }
    QTemporaryDir m_sampleDir;
#endif

    // Clicks the item of the menu that shows next (a popup menu running its own loop).
    static void clickWhenShown(QAction* item) {
        QTimer::singleShot(50, [item] {
            auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!shown) return;
            const QPoint at = shown->actionGeometry(item).center();
            QTest::mouseMove(shown, at);
            QTest::mouseClick(shown, Qt::LeftButton, {}, at);
        });
    }

    std::vector<UINT> dialogs;
    std::vector<plat::FileChooseRequest> fileRequests;
    std::optional<plat::FileChooseAnswer> fileAnswer;
    std::unique_ptr<InputApp> m_app;

private:
    static QAction* findIn(QMenu* menu, UINT id, std::vector<QMenu*>& trail) {
        for (QAction* a : menu->actions()) {
            if (QMenu* sub = a->menu()) {
                trail.push_back(sub);
                if (QAction* found = findIn(sub, id, trail)) return found;
                trail.pop_back();
            } else if (UINT(tvui::GetDlgCtrlID(a)) == id) {
                return a;
            }
        }
        return nullptr;
    }

    RecordingMainFrame* m_frame = nullptr;
    std::unique_ptr<RealInput> m_real;
    QtMessageHandler m_previousHandler = nullptr;
    plat::FileChooseHandler m_previousChooser;
};

} // namespace tvtest
