// The select command's double click on its selection: the property sheet opens on the page the
// selection calls for (the value page over a dimension's value, else the style page), and the
// in-place edit over a text grows with the typed text.

#include "selmod_support.h"

#include "cmd/app/view.h"
#include "cmd/ops/edit/op_sel_text.h"
#include "cmd/pages/prop_pg_style.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/line.h"
#include "db/text/atext.h"
#include "db/text/dim.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/text_entity_support.h"

using selmodtest::SelModTest;

namespace {

class DblClkTest : public SelModTest {
protected:
    void SetUp() override {
        SelModTest::SetUp();
        if (HasFatalFailure()) return;
        _CKMVar::_ckInitConsts();
    }
    CKSheetFrame* frame() const { return doc->ckGetSheetFrame(); }
    bool sheetShown() const { return frame() && frame()->ckIsVisible(); }
};

} // namespace

// A double click on a selected line shows the style page; on a dimension's value the value
// page (1); on the dimension away from its value the style page again.
TEST_F(DblClkTest, DoubleClickShowsThePageOfTheSelection) {
    setScale(6.0);
    add(new CZlLine(_CZlEntAttr(), {0, -20}, {40, -20}));
    auto* dim = dynamic_cast<CZlDim*>(entity(add(dimltest::makeDiml(group(), {0, 0}, {40, 0}, {0, 10}, 0))));
    ASSERT_NE(dim, nullptr);
    const struct {
        const char* name;
        tagDVT2D select, at;
        bool valuePage;
    } cases[] = {
        {"line", {20, -20}, {20, -20}, false},
        {"dimension value", valueBoxCentre(dim), valueBoxCentre(dim), true},
        {"dimension line", {2, 10}, {2, 10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSelection();
        if (frame()) doc->ckHidePropSheet(1);
        ASSERT_FALSE(sheetShown());
        CKOperate* op = clickSelect(c.select);
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(op->ckGetCmdID(), int(ID_SELECT)) << op->ckClassName();
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        doubleClickAt(c.at);
        spin(20);
        ASSERT_TRUE(sheetShown());
        CKPropSheet* sheet = frame()->ckGetPropSheet();
        ASSERT_NE(sheet, nullptr);
        if (c.valuePage)
            EXPECT_EQ(frame()->ckGetActivePage(), 1);
        else
            EXPECT_NE(dynamic_cast<CKPropPgStyleB*>(sheet->GetActivePage()), nullptr) << frame()->ckGetActivePage();
        if (c.valuePage) {
            keepWindowPng("selmod_dblclk_dim_page.png");
            EXPECT_TRUE(frame()->grab().save(tvtest::artifactPath(QStringLiteral("selmod_dblclk_dim_sheet.png")), "PNG"));
        }
    }
}

// The in-place edit over a selected text covers the box the typed text would take.
TEST_F(DblClkTest, TypedTextSizesTheInPlaceEdit) {
    auto* t = new CZlAText(_CZlEntAttr(), {0, 0}, texttest::strokeFont(3.5, 3.5), QStringLiteral("AB"));
    add(t);
    t->ckCalReg2D(nullptr, group());
    setScale(20.0);
    const tagDVT2D inside{(t->m_vtBox[0].x + t->m_vtBox[2].x) / 2, (t->m_vtBox[0].y + t->m_vtBox[2].y) / 2};
    auto* op = dynamic_cast<CKOpSelText*>(clickSelect(inside));
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    doubleClickAt(inside);
    spin(20);
    ASSERT_TRUE(op->ckIsTextEditShown(view));
    op->ckShowTextEdit(nullptr, view);
    QWidget* edit = QApplication::focusWidget();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("CDEFGH"));
    spin(0);
    // The box of the same text with the typed string.
    CZlAText longer(*t);
    longer.m_str = QStringLiteral("ABCDEFGH");
    longer.ckCalReg2D(nullptr, group());
    CKDReg2D want;
    CKDReg2D::kGetPolyReg2D(4, longer.m_vtBox, &want);
    const CKDReg2D& got = view->ckGetTextEditReg();
    EXPECT_NEAR(got.vmin.x, want.vmin.x, 1e-9);
    EXPECT_NEAR(got.vmax.x, want.vmax.x, 1e-9);
    EXPECT_NEAR(got.vmax.y, want.vmax.y, 1e-9);
    EXPECT_EQ(t->m_str, QStringLiteral("AB")) << "the text itself waits for the edit to close";
    keepWindowPng("selmod_dblclk_text_sized.png");
}
