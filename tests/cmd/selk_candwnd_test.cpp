// The candidate window of a selecting command: a click on overlapping lines shows their row,
// a click on a cell selects that candidate instead; display mode 2 shows nothing.

#include "selk_support.h"

#include "cmd/ops/bars/op_mu_sel.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QTest>

namespace selktest {
namespace {

class CandTest : public SelTest {
protected:
    void TearDown() override {
        _CKMVar::sm_nMSelDpMode = 0;
        SelTest::TearDown();
    }
    // The candidate window's frame, when one is shown.
    static QWidget* shownWindow() {
        for (QWidget* w : QApplication::allWidgets())
            if (w->isWindow() && w->isVisible() && w->windowTitle().startsWith(QStringLiteral(u"選択候補")))
                return w;
        return nullptr;
    }
    void overlapping(int n) {
        for (int i = 0; i < n; ++i)
            group()->ckInc(new CZlLine(_CZlEntAttr(), {-10, 0}, {10, 0}), 1, 0, nullptr);
    }
};

TEST_F(CandTest, AClickOnOverlappingLinesShowsTheirRow) {
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        _CKMVar::sm_nMSelDpMode = mode;
        group()->ckEmpty();
        overlapping(3);
        startSel(0);
        clickAt({0, 0});
        spin(20);
        QWidget* w = shownWindow();
        if (mode == 2) {
            EXPECT_EQ(w, nullptr) << "never shown in mode 2";
            continue;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), CDlgOpMuSel::ckTitle(3));
        auto* row = w->findChild<CMSelButton*>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->m_nCount, 3);
        const int before = base()->ckGetSelNextAt();
        const int want = before == 2 ? 0 : 2;
        const int cw = (row->width() + 2) / CMSelButton::kCells;
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(cw * want + cw / 2, row->height() / 2));
        spin(20);
        EXPECT_EQ(base()->ckGetSelNextAt(), want);
        EXPECT_EQ(row->m_nCur, want);
        // The command's end hides it.
        doc->ckOnEscape();
        spin(20);
        EXPECT_EQ(shownWindow(), nullptr);
    }
}

} // namespace
} // namespace selktest
