#pragma once
// Shared set-up of the select-and-modify tests: entities added to the drawing, the select
// command started on the fixture's view, selections made by clicks and windows in the view,
// and the member the document then runs.

#include "opselect_support.h"

#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/bars/rbar_items.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "ui/kit/ctrl_id.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"
#include "tests/support/test_env.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <functional>

namespace selmodtest {

constexpr double kPi = 3.141592653589793;

inline double dist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline QPointer<CorRubberBar> g_selmodBar;
inline QWidget* selmodBarSource(CKOperate*, int which) { return which == 0 ? g_selmodBar.data() : nullptr; }

class SelModTest : public seltest::SelectTest {
protected:
    void SetUp() override {
        SelectTest::SetUp();
        if (HasFatalFailure()) return;
        m_page = CKOpSelK::s_nBarPage;
        CKOpSelK::s_nBarPage = 1;
        m_source = CKRBarExchange::ckSetContainerSource(selmodBarSource);
    }
    void TearDown() override {
        if (g_selmodBar) g_selmodBar->m_pOperate = nullptr;
        delete g_selmodBar.data();
        CKRBarExchange::ckSetContainerSource(m_source);
        CKOpSelK::s_nBarPage = m_page;
        SelectTest::TearDown();
    }
    // The current command's option bar built in the frame's bar pane and filled (withSel: with
    // its common attribute table in front, as the frame shows it).
    CorRubberBar* showBar(bool withSel = false) {
        if (g_selmodBar) {
            g_selmodBar->m_pOperate = nullptr;
            delete g_selmodBar.data();
        }
        CKOperate* op = current();
        CorRubberBar::ckResetCharUnit(8);
        CkExMDIFrameWnd::ShowPane(frame, 6, 1);
        g_selmodBar = new CorRubberBar(0);
        g_selmodBar->m_pDoc = doc;
        g_selmodBar->m_pOperate = op;
        g_selmodBar->ckCreateIn(dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(frame, 6)));
        g_selmodBar->ckSetItemDef(withSel ? op->ckGetSelRBarDef() : nullptr, op->ckGetRBarDef(), TRUE);
        g_selmodBar->ckShowInPane(TRUE);
        spin(0);
        op->ckUpdateRBar(0, 0);
        spin(0);
        return g_selmodBar;
    }
    // Adds an entity without undo; its index.
    int add(CZlEnt* e) {
        group()->ckInc(e, 1, 0, nullptr);
        return entityCount() - 1;
    }
    int addCircle(const tagDVT2D& c, double r) { return add(new CZlCirc(c, r)); }
    // Counter-clockwise from a0 to a1 (radians).
    int addArc(const tagDVT2D& c, double r, double a0, double a1) {
        auto* a = new CZlArc;
        a->vc() = c;
        a->r = r;
        a->vs() = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
        a->ve() = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
        a->dir = 1;
        return add(a);
    }
    // The select command, then a window from a to b drawn in the view; the member made.
    CKOperate* selectWindow(const tagDVT2D& a, const tagDVT2D& b) {
        if (!sel()) startSelect();
        dragTo(a, b, 6);
        spin(20);
        return current();
    }
    CKOperate* clickSelect(const tagDVT2D& p, Qt::KeyboardModifiers m = {}) {
        if (!sel()) startSelect();
        clickAt(p, Qt::LeftButton, m);
        spin(20);
        return current();
    }
    // A control of the shown bar by id.
    QWidget* barCtrl(int id) const {
        if (!g_selmodBar) return nullptr;
        for (CRBI_Base* it : g_selmodBar->ckGetItems())
            if (QWidget* w = it->ckGetWnd(); w && tvui::GetDlgCtrlID(w) == id) return w;
        return nullptr;
    }
    // Types into the bar's edit or combo id and presses Enter.
    bool typeInBar(int id, const QString& text) {
        QWidget* w = barCtrl(id);
        QLineEdit* edit = qobject_cast<QLineEdit*>(w);
        if (!edit)
            if (auto* combo = qobject_cast<QComboBox*>(w)) edit = combo->lineEdit();
        if (!edit) return false;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        spin(0);
        return true;
    }
    // A key pressed in the bar's list id (Home, End, Up, Down choose as the user does).
    bool keyInBar(int id, Qt::Key key) {
        auto* combo = qobject_cast<QComboBox*>(barCtrl(id));
        if (!combo) return false;
        combo->setFocus();
        QTest::keyClick(combo, key);
        spin(0);
        return true;
    }
    bool modified() const { return doc->IsModified() != 0; }
    // A press at from, four moves to to and the release there, with m held throughout.
    void dragInSteps(const tagDVT2D& from, const tagDVT2D& to, Qt::KeyboardModifiers m = {}) {
        pressAt(from, Qt::LeftButton, m);
        for (int k = 1; k <= 4; ++k)
            moveTo({from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4}, m);
        releaseAt(to, Qt::LeftButton, m);
        spin(0);
    }
    // The drawing's paper scale set to n, as the dimensions read it.
    void usePaperScale(double n) {
        _CKMVar::_ckInitConsts();
        base()->ckGetCZlEnv()->ckSetPScaleEx(n);
    }
    // A face added to this drawing's font list at an index that names another face (or none)
    // in the global table, so that an index taken for the wrong table shows; -1 on failure.
    int foreignFace() {
        CZlFont* local = _kGetZlBaseFont(base());
        CZlFont* global = kGlobalGetFont();
        if (!local || !global) return -1;
        for (int i = 1; i < global->ckGetAllFontCn(); ++i) {
            const QString name = global->ckGetFontName(i);
            if (name.isEmpty() || local->ckFindFont(name) >= 0 || local->ckGetAllFontCn() == i) continue;
            return local->ckAddFont(name, global->ckIsStrokeFont(i) ? 0 : 1);
        }
        global->ckAddFont(QStringLiteral("SelDimPreviewFace"), 1);
        return local->ckAddFont(QStringLiteral("SelDimPreviewFace"), 1);
    }
    // Whether the view as painted on the screen (incremental paints and overlays included)
    // shows what a fresh paint of the whole view shows.
    bool screenMatchesRedraw() {
        spin(20);
        const QPixmap whole = view->screen()->grabWindow(view->window()->winId());
        const QImage shown =
            whole.copy(QRect(view->mapTo(view->window(), QPoint(0, 0)), view->size())).toImage();
        const QImage fresh = view->grab().toImage();
        return !fresh.isNull() && shown.convertToFormat(fresh.format()) == fresh;
    }
    // The document's undo and redo commands.
    void undoEdit() {
        doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
        spin(0);
    }
    void redoEdit() {
        doc->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr);
        spin(0);
    }
    // The centre of d's value text box at its value point.
    tagDVT2D valueBoxCentre(CZlDim* d) const {
        tagDVT2D box[4];
        const tagDVT2D at = *d->ckGetVtVal();
        d->ckCalDimTextBox(group(), &at, 0, box);
        return {(box[0].x + box[1].x + box[2].x + box[3].x) / 4, (box[0].y + box[1].y + box[2].y + box[3].y) / 4};
    }
    // The main window as shown, kept as the artefact name.
    void keepWindowPng(const char* name) {
        const QImage image = view->window()->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(tvtest::artifactPath(QString::fromLatin1(name)), "PNG"));
    }
    // Every entity selected by the database, then the member of the selection made.
    CKOperate* selectEverything() {
        if (!sel()) startSelect();
        selectAll();
        doc->OnChxSelOperate();
        spin(20);
        return current();
    }
    // Nothing selected and the plain select command running.
    void resetSelection() {
        if (!sel()) startSelect();
        doc->ckClearSel(0, 2, 0);
        doc->OnChxSelOperate();
        spin(20);
    }

private:
    int m_page = 0;
    CKRBarExchange::ContainerSource m_source = nullptr;
};

} // namespace selmodtest
