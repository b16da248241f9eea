#pragma once
// The curve commands' test fixture: a command started from its command table row with its
// option bar in pane 6, exact clicks (no point snapping), typing into the bar and the drawing's
// undo.

#include "rbar_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/geom/mvar.h"
#include "platform/dialogs.h"
#include "ui/kit/frame_ids.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace curvetest {

inline constexpr double kPi = 3.14159265358979323846;
class CurveTest : public rbartest::CommandBarTest {
protected:
    // The command of the row as its class, with its option bar in pane 6 (prepare runs on the
    // command before the bar is built).
    template <class Op>
    Op* startRow(UINT id, const std::function<void(Op*)>& prepare = {}) {
        if (bar) {
            bar->m_pOperate = nullptr;
            delete bar.data();
        }
        EXPECT_TRUE(doc->ckNewOpCommand(id, doc, 0));
        spin(0);
        auto* op = dynamic_cast<Op*>(current());
        if (!op) return nullptr;
        if (prepare) prepare(op);
        showBar(op);
        return op;
    }
    // Builds the bar of the command's current table.
    void showBar(CKOperate* op) {
        if (bar) {
            bar->m_pOperate = nullptr;
            delete bar.data();
        }
        CommandBarTest::showBar(op);
    }
    QString barText(int id) const {
        QWidget* w = ctrl(id);
        return w ? ckbar::text(w) : QString();
    }
    void undo() { command(ID_EDIT_UNDO); }
    // Chooses entry k (separators not counted) of a bar button's menu with the pointer, as a
    // person does: the menu is answered by the popup hook. false when no menu was shown.
    bool pickFromButton(int id, int k) {
        QWidget* w = ctrl(id);
        if (!w) return false;
        int shown = 0;
        const plat::PopupMenuHandler old = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) -> UINT {
            ++shown;
            int n = 0;
            for (QAction* a : static_cast<QMenu*>(r.menu)->actions()) {
                if (a->isSeparator()) continue;
                if (n++ == k) return UINT(tvui::GetDlgCtrlID(a));
            }
            return 0;
        });
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 3, w->height() / 2));
        spin(0);
        plat::setPopupMenuHandler(old);
        return shown == 1;
    }
};

// Answers the file dialogs with one path while it lives; the requests are kept.
class ChosenFile {
public:
    explicit ChosenFile(QString path) : m_path(std::move(path)) {
        m_previous = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            requests.push_back(r);
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{m_path}, 0});
        });
    }
    ~ChosenFile() { plat::setFileChooseHandler(std::move(m_previous)); }
    std::vector<plat::FileChooseRequest> requests;

private:
    QString m_path;
    plat::FileChooseHandler m_previous;
};

} // namespace curvetest
