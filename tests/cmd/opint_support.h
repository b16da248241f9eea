#pragma once
// Shared set-up of the interrupt tests: commands started through the main frame's command
// road, the command input bar bound to whichever command is current, and snapshots of the
// drawing to compare after undo.

#include "rbar_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/op_interupt.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "ui/kit/win_msg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

namespace opint {

// One entity of a snapshot: its kind, the construction flag and the end points of a line.
struct EntShot {
    std::string kind;
    bool cline = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const EntShot&) const = default;
};

class IntTest : public rbartest::CommandBarTest {
protected:
    void SetUp() override {
        CommandBarTest::SetUp();
        if (HasFatalFailure()) return;
        m_dir = _CKMVar::sm_iCLineDir;
        _CKMVar::sm_iCLineDir = 0;
    }
    void TearDown() override {
        _CKMVar::sm_iCLineDir = m_dir;
        CommandBarTest::TearDown();
    }
    // Ctrl+Z on the drawing view.
    void undo() {
        view->setFocus();
        keyClick(Qt::Key_Z, Qt::ControlModifier);
    }
    // Starts the command of the row and binds the bar to the current command.
    template <class Op>
    Op* startCmd(UINT id) {
        command(id);
        auto* op = dynamic_cast<Op*>(current());
        if (op) bindBar();
        return op;
    }
    // The bar shows the current command's table (or none).
    void bindBar() {
        if (bar) {
            bar->m_pOperate = nullptr;
            delete bar.data();
        }
        CKOperate* op = current();
        if (!op || !op->ckGetRBarDef()) return;
        showBar(op);
    }
    bool pickBar(int id, int index) {
        auto* combo = qobject_cast<QComboBox*>(ctrl(id));
        if (!combo || index >= combo->count()) return false;
        // A choice from the drop-down list, as the list reports it.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        spin(0);
        return true;
    }
    CZlLine* lineAt(int i) const { return dynamic_cast<CZlLine*>(entity(i)); }
    std::vector<EntShot> shot() const {
        std::vector<EntShot> out;
        for (int i = 0; i < entityCount(); ++i) {
            CZlEnt* e = entity(i);
            EntShot s;
            s.kind = e ? typeid(*e).name() : "";
            if (auto* l = dynamic_cast<CZlLine*>(e)) {
                s.cline = l->ckIsCLine() != 0;
                s.x1 = l->vs().x, s.y1 = l->vs().y, s.x2 = l->ve().x, s.y2 = l->ve().y;
            }
            out.push_back(s);
        }
        return out;
    }

private:
    int m_dir = 0;
};

} // namespace opint
