/*
 * Starts the application around one drawing view and drives it with simulated mouse, key and
 * option-bar input, so that tests can run operations and look at the entities they leave. SetUp
 * finds the frame, then the view, then the document, and the helpers rely on these pointers. Mouse
 * positions start in drawing units, become view pixels and then window pixels, which is where
 * QTest delivers them. The last pixel is remembered between mouse calls, so that a repeated move
 * still counts as one. Input helpers process pending events before they return, so a test can
 * check the result straight away.
 */
#include "op_fixture.h"

#include "cmd/app/doc.h"
#include "cmd/app/doc_template.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "ui/kit/ctrl_id.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStyleHints>
#include <QTest>

#include <cmath>

namespace optest {

OpTestApp::OpTestApp(std::function<CZilView*()> viewMaker) : m_viewMaker(std::move(viewMaker)) {
    ckSetArguments({});
}

CZilDocTemplate* OpTestApp::NewMultiDocTemplate(UINT resourceId) {
    // The maker is copied, not moved, so further templates can be created from it. Without one, a
    // plain CZilView is used.
    auto maker = m_viewMaker ? m_viewMaker : [] { return new CZilView; };
    return new CZilDocTemplate(resourceId, {}, maker);
}

// A failed ASSERT in SetUp skips the test body, but TearDown still runs, which is why TearDown
// checks its pointers.
void OpFixture::SetUp() {
    AppShellTest::SetUp();
    m_app = std::make_unique<OpTestApp>(m_viewMaker);
    ASSERT_TRUE(m_app->InitInstance());
    frame = m_app->ckGetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->resize(900, 700);
    frame->show();
    spin(30);
    CkExMDIChildWnd* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    if (auto* sub = dynamic_cast<QMdiSubWindow*>(child)) sub->showMaximized();
    // Maximising must have taken effect before setScale below reads the size of the client area.
    spin(30);
    view = dynamic_cast<CZilView*>(child->GetActiveViewWidget());
    ASSERT_NE(view, nullptr);
    doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    view->setFocus();
    setScale(2.0);
}

void OpFixture::TearDown() {
    // The frame goes first, unless the test has already closed it, then the application ends and
    // is deleted, and the base fixture is torn down last.
    if (frame && !frame->IsDestroyed()) frame->close();
    if (m_app) m_app->ExitInstance();
    m_app.reset();
    AppShellTest::TearDown();
}

// ---- the view ----

void OpFixture::setScale(double pixelsPerUnit, const tagDVT2D& centre) {
    const CRect client = view->ckGetClientRect();
    // Puts the centre in the middle of the view. With a width of 800, 2 pixels per unit and
    // centre.x = 100, ox is 400 - 200 = 200, and the centre lands on 200 + 2 * 100 = 400.
    // Truncation keeps the origin on a whole pixel.
    const double ox = std::trunc(client.Width() / 2.0 - pixelsPerUnit * centre.x);
    const double oy = std::trunc(client.Height() / 2.0 + pixelsPerUnit * centre.y);
    // The vertical scale is negative because y grows upwards in the drawing and downwards in the
    // view.
    view->theKDC().kInit(ox, oy, pixelsPerUnit, -pixelsPerUnit);
    // Invalidating the view alone would repaint the stored picture at the old scale, so that
    // picture is marked out of date first.
    view->czInvalidDBDraw();
    view->ckInvalidateRect(nullptr, 0);
    spin(0);
}

// The result is a whole pixel, so converting it back with toDrawing may not give exactly the same
// point. At 2 pixels per unit, one pixel covers 0.5 units.
QPoint OpFixture::toView(const tagDVT2D& p) const {
    CPoint d;
    view->kMMtoIDC(p, d);
    return QPoint(d.x, d.y);
}

tagDVT2D OpFixture::toDrawing(QPoint pixel) const {
    tagDVT2D p{0.0, 0.0};
    view->kDCtoMM(CPoint(pixel.x(), pixel.y()), p);
    return p;
}

// ---- commands ----

void OpFixture::startOperate(CKOperate* op, UINT id) {
    // A failure here leaves only this helper; the calling test carries on after it.
    ASSERT_TRUE(doc->ckNewOperate(op, id, doc, 0, 0, 0));
    spin(0);
}

CKOperate* OpFixture::current() const { return doc->ckGetOperate(); }

// ---- mouse ----

QWindow* OpFixture::window() const { return view->window()->windowHandle(); }

QPoint OpFixture::inWindow(QPoint viewPixel) const { return view->mapTo(view->window(), viewPixel); }

void OpFixture::moveToPixel(QPoint pixel, Qt::KeyboardModifiers m) {
    // A move to where the pointer already is would be no change of position, so a move one pixel
    // to the right goes first.
    if (pixel == m_lastPixel || view->mapToGlobal(pixel) == QCursor::pos())
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, m, inWindow(pixel + QPoint(1, 0)));
    // The cursor follows, as a real pointer would (a replayed move reads it).
    QCursor::setPos(view->mapToGlobal(pixel));
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, m, inWindow(pixel));
    m_lastPixel = pixel;
    spin(0);
}

void OpFixture::clickAtPixel(QPoint pixel, Qt::MouseButton b, Qt::KeyboardModifiers m) {
    // The view gets a move to the spot before the press, as with a real mouse.
    moveToPixel(pixel, m);
    QTest::mousePress(window(), b, m, inWindow(pixel));
    QTest::mouseRelease(window(), b, m, inWindow(pixel));
    spin(0);
}

void OpFixture::moveTo(const tagDVT2D& p, Qt::KeyboardModifiers m) { moveToPixel(toView(p), m); }

void OpFixture::pressAt(const tagDVT2D& p, Qt::MouseButton b, Qt::KeyboardModifiers m) {
    // No move is sent here. The pixel is still recorded, so that a later moveTo to the same point
    // gets its extra step.
    m_lastPixel = toView(p);
    QTest::mousePress(window(), b, m, inWindow(toView(p)));
    spin(0);
}

void OpFixture::releaseAt(const tagDVT2D& p, Qt::MouseButton b, Qt::KeyboardModifiers m) {
    m_lastPixel = toView(p);
    QTest::mouseRelease(window(), b, m, inWindow(toView(p)));
    spin(0);
}

void OpFixture::clickAt(const tagDVT2D& p, Qt::MouseButton b, Qt::KeyboardModifiers m) { clickAtPixel(toView(p), b, m); }

void OpFixture::doubleClickAt(const tagDVT2D& p, Qt::KeyboardModifiers m) {
    const QPoint at = inWindow(toView(p));
    moveTo(p, m);
    // QTest's double click: press, release, then the second press as a double click.
    QTest::mouseDClick(window(), Qt::LeftButton, m, at);
    spin(0);
}

void OpFixture::dragTo(const tagDVT2D& from, const tagDVT2D& to, int steps, Qt::KeyboardModifiers m) {
    moveTo(from, m);
    pressAt(from, Qt::LeftButton, m);
    // At least one step, which also avoids dividing by zero. From x = 0 to 10 in 4 steps the moves
    // go to 2.5, 5, 7.5 and 10, so the last one is at the target before the release.
    const int n = std::max(1, steps);
    for (int i = 1; i <= n; ++i) {
        const tagDVT2D p{from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n};
        // Sent directly because moveToPixel reports no button held, which would not be a drag. The
        // system cursor therefore stays at the starting point.
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::LeftButton, m, inWindow(toView(p)));
        m_lastPixel = toView(p);
        spin(0);
    }
    releaseAt(to, Qt::LeftButton, m);
}

// ---- keys ----

namespace {
QWidget* keyTarget(CZilView* view) {
    // Keys go where real ones would, for instance to an option-bar field that typeInto has
    // focused, and to the view if nothing has the focus.
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : view;
}
} // namespace

void OpFixture::keyPress(Qt::Key key, Qt::KeyboardModifiers m, bool autoRepeat) {
    // The event carries no text, so it suits command and arrow keys; typeInto is the way to enter
    // characters.
    QKeyEvent e(QEvent::KeyPress, key, m, QString(), autoRepeat);
    QApplication::sendEvent(keyTarget(view), &e);
    spin(0);
}

void OpFixture::keyRelease(Qt::Key key, Qt::KeyboardModifiers m) {
    QKeyEvent e(QEvent::KeyRelease, key, m);
    QApplication::sendEvent(keyTarget(view), &e);
    spin(0);
}

void OpFixture::keyClick(Qt::Key key, Qt::KeyboardModifiers m) {
    keyPress(key, m);
    // The target is looked up again for the release, so if the press moves the focus, the release
    // goes to the new widget.
    keyRelease(key, m);
}

// ---- option-bar controls ----

QWidget* OpFixture::control(int id) const {
    // Several top-level windows may hold a control with this id. A visible one wins, otherwise the
    // first hidden one is returned, and null if there is none.
    QWidget* hidden = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QWidget* w = tvui::GetDlgItem(top, id);
        if (!w) continue;
        if (w->isVisible()) return w;
        if (!hidden) hidden = w;
    }
    return hidden;
}

bool OpFixture::typeInto(int id, const QString& text, bool enter) {
    QWidget* w = control(id);
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (!edit)
        if (auto* combo = qobject_cast<QComboBox*>(w)) edit = combo->lineEdit();
    // Also reached for a combo box that is not editable, since it has no line edit.
    if (!edit) return false;
    edit->setFocus();
    // Typing replaces the selected text. An empty string types nothing, so the old content stays.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    if (enter) QTest::keyClick(edit, Qt::Key_Return);
    spin(0);
    return true;
}

bool OpFixture::selectIn(int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(control(id));
    if (!combo || index < 0 || index >= combo->count()) return false;
    // Setting the index in code does not emit activated, and currentIndexChanged comes only if the
    // index really changes.
    combo->setCurrentIndex(index);
    spin(0);
    return true;
}

// ---- the database ----

CZlBase* OpFixture::base() const { return doc->ckGetDBase(); }
CZlEntGrp* OpFixture::group() const { return doc->thisEntGrp(); }
// Without a group the count is 0 and entity returns null, so tests can call both at any time once
// doc is set.
int OpFixture::entityCount() const { return group() ? group()->ckGetEntCn() : 0; }
CZlEnt* OpFixture::entity(int index) const { return group() ? group()->ckGetEntAt(index) : nullptr; }

int OpFixture::addLine(const tagDVT2D& a, const tagDVT2D& b) {
    CZlBase* db = base();
    CZlEntGrp* grp = group();
    if (!db || !grp) return -1;
    // The insertion is enclosed in a command of its own, so begin and end must stay paired around
    // it.
    db->ckOnCmdBegin(1, 0, nullptr);
    grp->ckInc(new CZlLine(_CZlEntAttr(), a, b), 1, 0, nullptr);
    db->ckOnCmdEnd(1, nullptr);
    // Straight into the drawing, past the document's redraw requests: the views' pictures
    // are out of date (a paint over a current picture only copies it).
    if (doc) doc->czInvalidDBDraw();
    // The new line is taken to be the last entity, so the result can be passed to entity. Without
    // a database or group the function returns -1.
    return grp->ckGetEntCn() - 1;
}

void OpFixture::spin(int ms) {
    tvtest::spinEvents(ms);
}

} // namespace optest
