#pragma once
// The headless command test fixture: the application started offscreen with its main frame and
// one drawing window, the view at a fixed scale, and helpers that move, press, drag and click
// at drawing coordinates through the view's window (QTest, as the platform delivers input),
// press keys through the application's key routing, type into option-bar controls by id,
// answer message boxes and read the drawing database.
//
// A command test program adds TvanOpFixture to its libraries (tests/cmd/op_fixture.cmake) and
// appshell_main.cpp as its main; its tests derive from optest::OpFixture.

#include "appshell_support.h"

#include "cmd/ops/core/operate.h"
#include "platform/dialogs.h"

#include <QApplication>

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CZlEnt;
class CZlEntGrp;
class QWidget;

namespace optest {

// The application of the fixture: a plain drawing view (or the one the maker gives).
class OpTestApp : public CZilApp {
public:
    explicit OpTestApp(std::function<CZilView*()> viewMaker = {});
    CZilDocTemplate* NewMultiDocTemplate(UINT resourceId) override;

private:
    std::function<CZilView*()> m_viewMaker;
};

class OpFixture : public tvtest::AppShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A view of another class for the fixture's drawing window (call before SetUp runs, e.g.
    // from the derived fixture's constructor).
    void useView(std::function<CZilView*()> maker) { m_viewMaker = std::move(maker); }

    // ---- the view ----
    // pixelsPerUnit view pixels per drawing unit, the drawing point centre at the client centre.
    void setScale(double pixelsPerUnit, const tagDVT2D& centre = {0.0, 0.0});
    // Client pixel of a drawing point, and the drawing point of a client pixel.
    QPoint toView(const tagDVT2D& p) const;
    tagDVT2D toDrawing(QPoint pixel) const;

    // ---- commands ----
    // Makes op the document's current command with the id (the document owns it from now on).
    template <class Op>
    Op* start(Op* op, UINT id = kTestCmdId) {
        startOperate(op, id);
        return op;
    }
    void startOperate(CKOperate* op, UINT id);
    CKOperate* current() const;
    static constexpr UINT kTestCmdId = 1500;

    // ---- mouse at drawing coordinates (modifiers held for the event) ----
    void moveTo(const tagDVT2D& p, Qt::KeyboardModifiers m = {});
    void pressAt(const tagDVT2D& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {});
    void releaseAt(const tagDVT2D& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {});
    // Move there, press and release.
    void clickAt(const tagDVT2D& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {});
    // Two presses within the double-click time, as a quick double click.
    void doubleClickAt(const tagDVT2D& p, Qt::KeyboardModifiers m = {});
    // Press at from, move in steps to to (with the button held), release there.
    void dragTo(const tagDVT2D& from, const tagDVT2D& to, int steps = 4, Qt::KeyboardModifiers m = {});
    // The same at view pixels. A move to where the pointer already is goes one pixel aside
    // first, so that the command sees a move.
    void moveToPixel(QPoint pixel, Qt::KeyboardModifiers m = {});
    void clickAtPixel(QPoint pixel, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {});

    // ---- keys through the application's routing (the view has the focus) ----
    void keyPress(Qt::Key key, Qt::KeyboardModifiers m = {}, bool autoRepeat = false);
    void keyRelease(Qt::Key key, Qt::KeyboardModifiers m = {});
    void keyClick(Qt::Key key, Qt::KeyboardModifiers m = {});

    // ---- option-bar controls ----
    // The control with the id in any window of the application (visible ones first).
    QWidget* control(int id) const;
    // Types text into the edit (or editable combo) with the id, replacing its text; Enter
    // after it when asked. false when there is no such control.
    bool typeInto(int id, const QString& text, bool enter = true);
    // Picks an entry of the combo box with the id; false without one or out of range.
    bool selectIn(int id, int index);

    // ---- message boxes ----
    void answerBoxes(int button) { m_boxes.setAnswer(button); }
    const std::vector<plat::MessageBoxRequest>& boxes() const { return m_boxes.requests(); }

    // ---- the drawing database ----
    CZlBase* base() const;
    CZlEntGrp* group() const;
    int entityCount() const;
    CZlEnt* entity(int index) const;
    // Adds a line (one undoable step, as a command does); its index.
    int addLine(const tagDVT2D& a, const tagDVT2D& b);

    // Runs posted events for ms milliseconds (at least one pass).
    static void spin(int ms = 20);
    // Runs a modal dialog: body gets it shown and active and answers the button to press.
    template <class D>
    static int run(D& dialog, const std::function<int(D&)>& body) {
        plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<D*>(r.dialog);
            if (!d) return IDCANCEL;
            d->activateWindow();
            QApplication::setActiveWindow(d);
            spin(0);
            return body(*d);
        });
        const int result = dialog.DoModal();
        plat::setModalDialogHandler(std::move(previous));
        return result;
    }

    std::unique_ptr<OpTestApp> m_app;
    CMainFrame* frame = nullptr;
    CZilView* view = nullptr;
    CZilDoc* doc = nullptr;

private:
    QWindow* window() const;
    QPoint inWindow(QPoint viewPixel) const;
    std::function<CZilView*()> m_viewMaker;
    // Where the last mouse event was (Qt drops a move that does not change it).
    QPoint m_lastPixel{-1, -1};
};

} // namespace optest
