#pragma once
// The fixture of the rotation, scale and array commands: the command fixture's drawing window
// with the command input bar in pane 6, commands started through the main frame's command road
// on selected lines, the bar driven by typing and clicking its controls.

#include "rbar_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_move.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "ui/kit/qn_message_box.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace xformtest {

struct Seg {
    tagDVT2D a, b;
};

class XformTest : public rbartest::CommandBarTest {
protected:
    void SetUp() override {
        CommandBarTest::SetUp();
        if (HasFatalFailure()) return;
        m_drag = _CKMVar::sm_bDragDraw;
        _CKMVar::sm_bDragDraw = 0;
    }
    void TearDown() override {
        closeMessages();
        _CKMVar::sm_bDragDraw = m_drag;
        CommandBarTest::TearDown();
    }

    // Runs the command row through the main frame; the command gets the bar.
    template <class Op>
    Op* run(UINT id) {
        dropBar();
        tvui::SendMessage(frame, WM_COMMAND, id, 0);
        spin(0);
        auto* op = dynamic_cast<Op*>(current());
        if (op) showBar(op);
        return op;
    }
    // Makes op the current command (id as given) with its bar.
    template <class Op>
    Op* startWithBar(Op* op, UINT id) {
        dropBar();
        start(op, id);
        showBar(op);
        return op;
    }
    void dropBar() {
        if (!bar) return;
        bar->m_pOperate = nullptr;
        delete bar.data();
    }
    // The text the bar's control with the id shows.
    QString barText(int id) const {
        auto* combo = qobject_cast<QComboBox*>(ctrl(id));
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(ctrl(id));
        return edit ? edit->text() : QString();
    }
    // Chooses entry index of the bar's drop list from its open list, as a person does.
    bool chooseBar(int id, int index) {
        auto* combo = qobject_cast<QComboBox*>(ctrl(id));
        if (!combo || index < 0 || index >= combo->count()) return false;
        combo->setFocus();
        combo->showPopup();
        spin(0);
        QAbstractItemView* list = combo->view();
        list->setCurrentIndex(combo->model()->index(index, 0));
        QTest::keyClick(list, Qt::Key_Return);
        spin(0);
        return combo->currentIndex() == index;
    }
    // Runs the command row through the document's factory (no enabling rule of the frame).
    template <class Op>
    Op* runRow(UINT id) {
        dropBar();
        EXPECT_TRUE(doc->ckNewOpCommand(id, doc, 0));
        spin(0);
        auto* op = dynamic_cast<Op*>(current());
        if (op) showBar(op);
        return op;
    }
    // Lines added (one undo step each) and selected; their indexes.
    std::vector<int> addSelected(std::initializer_list<Seg> lines) {
        std::vector<int> out;
        for (const Seg& l : lines) out.push_back(addLine(l.a, l.b));
        for (int i : out) group()->ckIncSel(i);
        return out;
    }
    CZlLine* lineAt(int i) const { return dynamic_cast<CZlLine*>(entity(i)); }
    int undoSteps() const { return base() ? base()->ckGetCmdCn() : 0; }
    int selCount() const { return group() ? group()->ckGetSelCn() : 0; }

    // The line i runs from a to b within tol.
    void expectLine(int i, const tagDVT2D& a, const tagDVT2D& b, double tol = 1e-9) const {
        const CZlLine* l = lineAt(i);
        ASSERT_NE(l, nullptr) << i;
        EXPECT_NEAR(l->vs().x, a.x, tol) << "line " << i;
        EXPECT_NEAR(l->vs().y, a.y, tol) << "line " << i;
        EXPECT_NEAR(l->ve().x, b.x, tol) << "line " << i;
        EXPECT_NEAR(l->ve().y, b.y, tol) << "line " << i;
    }
    // The line i is line from a to b turned about c by deg degrees.
    void expectTurned(int i, const Seg& s, const tagDVT2D& c, double deg, double tol = 1e-9) const {
        const double r = deg * 3.14159265358979323846 / 180.0, sn = std::sin(r), cs = std::cos(r);
        auto turn = [&](const tagDVT2D& p) {
            return tagDVT2D{c.x + (p.x - c.x) * cs - (p.y - c.y) * sn, c.y + (p.x - c.x) * sn + (p.y - c.y) * cs};
        };
        expectLine(i, turn(s.a), turn(s.b), tol);
    }

    // The timed message windows shown now.
    static std::vector<CqnMessageBox*> messages() {
        std::vector<CqnMessageBox*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w); m && m->isVisible()) found.push_back(m);
        return found;
    }
    static void closeMessages() {
        for (CqnMessageBox* m : messages()) m->close();
    }

private:
    int m_drag = 0;
};

} // namespace xformtest
