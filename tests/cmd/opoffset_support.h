#pragma once
// Shared set-up of the offset, line envelope and trace command tests: the curve commands'
// fixture (command started from its row, option bar in pane 6, no snapping), a fine view scale,
// entities added as one undo step each, the undo count and the document's modified mark.

#include "opcurve_support.h"

#include "cmd/app/cmd_ids.h"

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include "cmd/app/menu_keys_res.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace offsettest {

inline constexpr double kPi = 3.14159265358979323846;

// An update request that keeps what the command answered.
struct ProbeUI : CCmdUI {
    int check = -1;
    void SetCheck(int c) override { check = c; }
};

class GeomTest : public curvetest::CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(100.0, {0.0, 0.5});
    }
    int addEnt(CZlEnt* e) {
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(e, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        doc->czInvalidDBDraw();
        return entityCount() - 1;
    }
    int addLineOf(const tagDVT2D& a, const tagDVT2D& b, int ltype = 1) {
        _CZlEntAttr attr;
        attr.m_byLType = BYTE(ltype);
        attr.m_wLayer = 1;
        return addEnt(new CZlLine(attr, a, b));
    }
    // Counter-clockwise (dir 1) or clockwise arc between the angles in degrees.
    int addArc(const tagDVT2D& c, double r, double fromDeg, double toDeg, int dir) {
        auto* arc = new CZlArc();
        arc->vc() = c;
        arc->r = r;
        const auto at = [&](double deg) {
            return tagDVT2D{c.x + r * std::cos(deg * kPi / 180), c.y + r * std::sin(deg * kPi / 180)};
        };
        arc->vs() = at(fromDeg);
        arc->ve() = at(toDeg);
        arc->dir = dir;
        arc->m_wLayer = 1;
        arc->m_byLType = 1;
        return addEnt(arc);
    }
    // Picks entry index of the bar's combo box with the id by the arrow keys, as a person does.
    bool selectBar(int id, int index) {
        auto* combo = qobject_cast<QComboBox*>(ctrl(id));
        if (!combo || index < 0 || index >= combo->count()) return false;
        combo->setFocus();
        for (int guard = 0; combo->currentIndex() != index && guard < 64; ++guard)
            QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        spin(0);
        return combo->currentIndex() == index;
    }
    // The command ids of the first popup of an operation menu (empty without the menu).
    static std::vector<int> menuIds(UINT menuId) {
        std::vector<int> ids;
        std::unique_ptr<QMenu> menu(ckLoadMenu(menuId, FALSE));
        if (!menu || menu->actions().isEmpty() || !menu->actions()[0]->menu()) return ids;
        for (QAction* a : menu->actions()[0]->menu()->actions())
            if (!a->menu() && !a->isSeparator()) ids.push_back(tvui::GetDlgCtrlID(a));
        return ids;
    }
    static bool hasId(const std::vector<int>& ids, int id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    int undoSteps() const { return base()->ckGetCmdCn(); }
    bool modified() const { return doc->IsModified() != 0; }
    void clearModified() { doc->SetModifiedFlag(FALSE); }
    // The document's end command (as the menu's "終了" sends it).
    void endInput() { command(ID_INPUT_TERMPOINT_FIRST); }
    // The document's end command is enabled.
    bool endEnabled() {
        CCmdUI probe;
        probe.m_nID = ID_INPUT_TERMPOINT_FIRST;
        doc->OnCmdMsg(ID_INPUT_TERMPOINT_FIRST, CN_UPDATE_COMMAND_UI, &probe);
        return probe.m_bEnabled != 0;
    }
    // The command's answer to the update request of a value index.
    ProbeUI valueUI(int index) {
        ProbeUI probe;
        current()->ckUpdateCmdUI(index, &probe);
        return probe;
    }
    const tagDVT2D* lineEnds(int i) const {
        auto* l = dynamic_cast<CZlLine*>(entity(i));
        return l ? l->vt : nullptr;
    }
    CZlArc* arcAt(int i) const { return dynamic_cast<CZlArc*>(entity(i)); }
};

} // namespace offsettest
