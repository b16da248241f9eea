// The pointer style page of the leader modify command: the marker length held at the marker
// size or more, the triangle shape without a length, the marker controls of plain leaders
// disabled and never applied, and the pointer font under its own map.

#include "propsheet_support.h"
#include "propsheet_style_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/pages/prop_pg_stymark.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "tests/support/test_env.h"
#include "ui/kit/qn_edit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace sheettest;

namespace {

// The leader modify command over fixed records: the maps given on its first or a forced read,
// the applies counted with the records they saw.
// What the command applied; kept by the fixture, since the select command may end after Apply.
struct MarkSeen {
    // Stays 0 until the first apply, when attr and map still have their default contents.
    int applied = 0;
    _CZlPointrerAttr attr;
    _CZlPointerMap map;
};

class StyMarkOp : public PageOp, public CKSelStyleEdit {
public:
    // The command keeps a plain pointer to the fixture's MarkSeen and does not own it. The
    // starting marker size 2.0 and length 4.0 already keep the rule that the length is not below
    // the size.
    explicit StyMarkOp(MarkSeen* seen) : PageOp(10401, {10019}, 0), m_seen(seen) {
        m_keepSel = TRUE;
        m_attr.m_dTermSize = 3.0;
        m_attr.m_byTermKind = 1;
        m_attr.m_dSize2 = 2.0;
        m_attr.m_dSize3 = 4.0;
        // Comes before the explicit values, so height, width and slant hold whatever this call
        // sets.
        m_font.ckInitFontRef();
        m_font.m_dHeight = 3.5;
        m_font.m_dWidth = 3.5;
        m_font.m_dSlant = 1.5707963267948966;
    }
    int ckGetSelKind() override { return 103; }
    // The prepared map is copied on the first or a forced read. A plain read in between must leave
    // the shared map alone, as it then holds the marks of what the user changed.
    _CZlPointrerAttr* ckGetSelPtrAttr(BOOL force) override {
        if (force || !m_readAttr) ckPointerMap() = m_attrMap;
        m_readAttr = true;
        return &m_attr;
    }
    _CZlFont* ckGetSelFont(BOOL force) override {
        // The font has a read flag of its own. With one flag for both getters, whichever ran
        // second would never deliver its map.
        if (force || !m_readFont) ckPtrFontMap() = m_fontMap;
        m_readFont = true;
        return &m_font;
    }
    BOOL ckApplyStyle() override {
        ++m_seen->applied;
        m_seen->attr = m_attr;
        // The shared map is copied at the moment of the apply, since later reads or the teardown
        // may overwrite it before the test compares.
        m_seen->map = ckPointerMap();
        return TRUE;
    }
    _CZlPointrerAttr m_attr;
    // Goes to the page with the first read, so a test has to fill it before calling open.
    _CZlPointerMap m_attrMap;
    _CZlFont m_font;
    _CZlFontMap m_fontMap;
    MarkSeen* m_seen;
    bool m_readAttr = false, m_readFont = false;
};

class StyMarkPage : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        ckPointerMap() = _CZlPointerMap();
        ckPtrFontMap() = _CZlFontMap();
    }
    void TearDown() override {
        SheetTest::TearDown();
        ckPointerMap() = _CZlPointerMap();
        ckPtrFontMap() = _CZlFontMap();
    }
    // The line is added and selected before the command begins. The selection flag is set here, so
    // every test of this fixture works with a page that waits for Apply.
    CKPropPgTvStyMark* open(StyMarkOp* op) {
        addLine({0.0, 0.0}, {10.0, 0.0});
        group()->ckSelOnAll();
        op->ckSetSelFlag(TRUE);
        m_op = begin(op, ID_SELECT);
        sheetFrame()->ckShow(8);
        spin(0);
        CKPropSheet* s = sheet();
        for (int i = 0; s && i < s->GetPageCount(); ++i)
            if (auto* p = dynamic_cast<CKPropPgTvStyMark*>(s->GetPage(i))) {
                s->SetActivePage(i);
                spin(0);
                return p;
            }
        return nullptr;
    }
    static QWidget* item(QWidget* page, int id) { return tvui::GetDlgItem(page, id); }
    static void typeInto(QWidget* page, int id, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(item(page, id));
        ASSERT_NE(e, nullptr);
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(3, 3));
        // The typed keys replace the selected text. An empty text would type nothing and so leave
        // the old value in place.
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        spin(0);
    }
    void pressApply() {
        QWidget* apply = sheet()->GetApplyButton();
        ASSERT_NE(apply, nullptr);
        // A disabled button is passed over without a failure, so a test has to look at what was
        // seen to know that an apply took place.
        if (!apply->isEnabled()) return;
        QTest::mouseClick(apply, Qt::LeftButton);
        spin(0);
    }
    StyMarkOp* m_op = nullptr;
    MarkSeen seen;
};

TEST_F(StyMarkPage, MarkerLengthHeldAtTheMarkerSize) {
    auto* op = new StyMarkOp(&seen);
    CKPropPgTvStyMark* page = open(op);
    ASSERT_NE(page, nullptr);
    // Reads the edit anew at each call, so it gives the length shown at that moment and not the
    // stored one.
    const auto lengthShown = [&] {
        return qobject_cast<QLineEdit*>(item(page, CKPropPgStyMark::IDC_MARKERLEN))->text().toDouble();
    };
    EXPECT_DOUBLE_EQ(lengthShown(), 4.0);
    EXPECT_TRUE(sheetFrame()->grab().toImage().save(tvtest::artifactPath(QStringLiteral("propsheet_stymark.png"))));
    // The size goes from 2 to 5 first. The length 3 entered next is below it and is therefore
    // stored as 5.
    typeInto(page, CKPropPgStyMark::IDC_MARKERSIZE, QStringLiteral("5"));
    typeInto(page, CKPropPgStyMark::IDC_MARKERLEN, QStringLiteral("3"));
    EXPECT_EQ(seen.applied, 0) << "the select command waits for Apply";
    EXPECT_DOUBLE_EQ(lengthShown(), 5.0) << "raised to the marker size when stored";
    // Less than the marker size is refused from now on: typed, the edit holds an input error
    // and the page does not apply.
    auto* len = dynamic_cast<CqnEdit*>(item(page, CKPropPgStyMark::IDC_MARKERLEN));
    ASSERT_NE(len, nullptr);
    len->setFocus();
    len->selectAll();
    // Typed without Return, so the refusal is seen while the text is still being edited.
    QTest::keyClicks(len, QStringLiteral("3"));
    spin(0);
    EXPECT_TRUE(page->ckCheckInput());
    EXPECT_FALSE(page->OnApply());
    EXPECT_EQ(seen.applied, 0);
    // The error mark is a static member shared by the edits, so it is cleared by hand before the
    // next entry.
    CqnEdit::QNEDIT_ERRNO = nullptr;
    // A length equal to the size is accepted; the limit includes the size itself.
    typeInto(page, CKPropPgStyMark::IDC_MARKERLEN, QStringLiteral("5"));
    EXPECT_FALSE(page->ckCheckInput());
    pressApply();
    ASSERT_EQ(seen.applied, 1);
    EXPECT_DOUBLE_EQ(seen.attr.m_dSize2, 5.0);
    EXPECT_DOUBLE_EQ(seen.attr.m_dSize3, 5.0);
    EXPECT_TRUE(seen.map.ckIsOn(_CZlPointerMap::SIZE3));
}

TEST_F(StyMarkPage, TriangleShapeHasNoLength) {
    auto* op = new StyMarkOp(&seen);
    CKPropPgTvStyMark* page = open(op);
    ASSERT_NE(page, nullptr);
    auto* shape = qobject_cast<QComboBox*>(item(page, CKPropPgStyMark::IDC_MARKERSHAPE));
    // Going to the triangle, away and back shows the length edit being disabled, enabled and
    // disabled again, and leaves the triangle chosen for the apply.
    for (const int index : {CKPropPgStyMark::kShapeTriangle, 0, CKPropPgStyMark::kShapeTriangle}) {
        styletest::pickEntry(shape, index);
        EXPECT_EQ(item(page, CKPropPgStyMark::IDC_MARKERLEN)->isEnabled(), index != CKPropPgStyMark::kShapeTriangle);
    }
    EXPECT_TRUE(page->m_bChanged);
    pressApply();
    EXPECT_EQ(seen.attr.m_byKind2, CKPropPgStyMark::kShapeTriangle);
}

TEST_F(StyMarkPage, PlainLeadersDisableAndNeverApplyTheMarkerControls) {
    auto* op = new StyMarkOp(&seen);
    // Prepares the map for plain leaders. It must precede open, because the page takes the control
    // states from the map it reads there.
    op->m_attrMap.ckInit_CZlLlin(0);
    CKPropPgTvStyMark* page = open(op);
    ASSERT_NE(page, nullptr);
    for (int id : {CKPropPgStyMark::IDC_MARKERSIZE, CKPropPgStyMark::IDC_MARKERLEN, CKPropPgStyMark::IDC_MARKERSHAPE,
                   CKPropPgStyMark::IDC_SHAPECLIP})
        EXPECT_FALSE(item(page, id)->isEnabled()) << id;
    EXPECT_TRUE(item(page, CKPropPgStyMark::IDC_TERMLEN)->isEnabled());
    EXPECT_TRUE(item(page, CKPropPgStyMark::IDC_TERMKIND)->isEnabled());
    // One allowed change is needed to make an apply happen. The terminator goes from 3.0 to 6.5
    // while the marker values stay at the record's 2.0 and 4.0.
    typeInto(page, CKPropPgStyMark::IDC_TERMLEN, QStringLiteral("6.5"));
    pressApply();
    ASSERT_EQ(seen.applied, 1);
    EXPECT_DOUBLE_EQ(seen.attr.m_dTermSize, 6.5);
    EXPECT_DOUBLE_EQ(seen.attr.m_dSize2, 2.0);
    EXPECT_DOUBLE_EQ(seen.attr.m_dSize3, 4.0);
    // Unchanged values alone would not show that the markers are left out; their marks in the map
    // have to be off too.
    for (int b : {_CZlPointerMap::SIZE2, _CZlPointerMap::SIZE3, _CZlPointerMap::KIND2, _CZlPointerMap::KIND3})
        EXPECT_FALSE(seen.map.ckIsOn(b)) << b;
    EXPECT_TRUE(seen.map.ckIsOn(_CZlPointerMap::TERM_SIZE));
}

TEST_F(StyMarkPage, BoldNotApplicableLeavesTheFontRuleAlone) {
    auto* op = new StyMarkOp(&seen);
    op->m_font.m_iFont = 0;
    // Just the slot for bold is altered, so the bold control is disabled while italic keeps the
    // state it was loaded with.
    op->m_fontMap.m_by[_CZlFontMap::BOLD] = 0x40;
    CKPropPgTvStyMark* page = open(op);
    ASSERT_NE(page, nullptr);
    // The stroke font would disable italic and enable the spacing; with bold not applicable the
    // controls keep the states of the load.
    EXPECT_TRUE(item(page, CKPropPgStyMark::IDC_ITALIC)->isEnabled());
    EXPECT_FALSE(item(page, CKPropPgStyMark::IDC_BOLD)->isEnabled());
}

} // namespace
