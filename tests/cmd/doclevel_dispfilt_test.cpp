// The display filter command (1371) through the main window: the dialog gets the drawing's
// display filter and its used colours; OK recomputes the display state and redraws, Cancel
// changes nothing.

#include "doclevel_support.h"

#include "cmd/app/cmd_ids.h"
#include "db/core/line.h"
#include "db/select/filter.h"
#include "platform/dialogs.h"
#include "ui/dialogs/disp_filter.h"
#include "ui/dialogs/filter_sheet.h"
#include "ui/kit/ctrl_id.h"

#include <QAbstractButton>
#include <QTest>

namespace doclevel {

// Runs the filter dialog twice over a drawing with one line of colour 30 and checks what each
// answer leaves behind. A modal dialog handler plays the user: it checks what the dialog was
// given, clicks IDC_NONE and returns the current answer. The first run cancels, so the drawing's
// filter must keep its values and no hint may be sent. The second accepts, so colour and line kind
// drop to 0, the line leaves the display and a hint follows.
TEST_F(LevelTest, DisplayFilterCommandRunsTheDialogOnTheDrawing) {
    auto* line = new CZlLine(_CZlEntAttr(), {0, 0}, {5, 0});
    line->m_wLayer = 1;
    line->m_mcColor1 = MCOLOR(30);
    group()->ckInc(line, 1, 0, nullptr);
    base()->theFilterDisp().ckInitDisp();
    base()->ckSetFilterDisp();
    const int statusBefore = base()->theFilterDisp().ckGetFilterDispStatus();
    int answer = IDCANCEL, runs = 0;
    auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* d = dynamic_cast<CDlgDispFilter*>(r.dialog);
        if (!d) return IDCANCEL;
        ++runs;
        EXPECT_EQ(d->m_pFilter, &base()->theFilterDisp());
        // The colour tables count from 0, so colour 30 is entry 29 here and in m_byColor.
        EXPECT_EQ(d->m_abColorUsed[29], 1);
        EXPECT_EQ(d->m_lstColor->GetCount(), 17);
        auto* none = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(d, CDlgDispFilter::IDC_NONE));
        QTest::mouseClick(none, Qt::LeftButton, {}, QPoint(6, none->height() / 2));
        // Captured by reference, so setting answer to IDOK below steers the second run through the
        // same handler.
        return answer;
    });
    hints().clear();
    fire(ID_SET_SHOWFILT);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(base()->theFilterDisp().m_byColor[29], 1);
    EXPECT_EQ(base()->theFilterDisp().ckGetFilterDispStatus(), statusBefore);
    EXPECT_EQ(base()->theFilterDisp().ckIsEntDispON(line), 1);
    EXPECT_TRUE(hints().empty());

    answer = IDOK;
    fire(ID_SET_SHOWFILT);
    plat::setModalDialogHandler(std::move(old));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(base()->theFilterDisp().m_byColor[29], 0);
    EXPECT_EQ(base()->theFilterDisp().m_byKind[_CZlFilterECPLLG::K_LINE], 0);
    EXPECT_TRUE(base()->theFilterDisp().ckGetFilterDispStatus());
    EXPECT_EQ(base()->theFilterDisp().ckIsEntDispON(line), 0);
    ASSERT_FALSE(hints().empty());
}

} // namespace doclevel
