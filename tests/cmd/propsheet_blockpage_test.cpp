// The block modify page over a stand-in of the block modify command's cache: blocks from
// symbols, differing scales kept by a placement-only Apply, the dimension scale that follows
// the scale, and the detail-drawing form with its scale text and range.

#include "propsheet_support.h"

#include "cmd/pages/prop_pg_block.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "tests/db/text_entity_support.h"
#include "db/text/atext.h"
#include "tests/support/test_env.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QTest>

using namespace sheettest;

namespace {

// The block modify command as the page sees it: the selection's values (what the cache reads
// again when forced) and what the page wrote on each Apply.
class BlockOp : public PageOp, public CKSelBlockEdit {
public:
    // The cache starts as a copy of the selection, so a page that reads it without force already
    // gets the selection's values.
    explicit BlockOp(const CKSelBlockAttr& selection) : PageOp(10630, {10031, 10027}, 1), m_sel(selection) {
        m_keepSel = TRUE;
        m_cache = m_sel;
    }
    int ckGetSelKind() override { return 99; }
    // Hands out the cache itself, so whatever the page writes through the pointer stays there
    // until a forced read copies m_sel over it. An Apply leaves m_sel alone, so a forced read
    // after it brings back the values the test started with.
    CKSelBlockAttr* ckGetSelBlockAttr(BOOL force) override {
        if (force) m_cache = m_sel;
        return &m_cache;
    }
    // Stores the cache by value, so later edits on the page cannot change an entry already
    // recorded. Both vectors grow together: entry k of args belongs to entry k of applied.
    void ckApplyBlockEdit(int arg) override {
        applied.push_back(m_cache);
        args.push_back(arg);
    }
    CKSelBlockAttr m_sel, m_cache;
    std::vector<CKSelBlockAttr> applied;
    std::vector<int> args;
};

// Fixture that drives the page with real mouse and key events. SetUp() selects one entity, a test
// then describes the selection in a CKSelBlockAttr and passes it to open(), and what the page
// wrote is read from m_op->applied.
class BlockPage : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // Has to be set before open() begins the command. The selection page is replaced by a
        // stub; the null result for the other kinds leaves 10027 to the sheet, and open() expects
        // the real block page there.
        CKPropSheet::ckSetPageMaker([](int kind) -> CKPropPage* {
            if (kind == 10031) return new StubPage(kind);
            return nullptr;
        });
        // Something selected: the page counts the selection.
        auto* e = new CZlAText(_CZlEntAttr(), tagDVT2D{0.0, 0.0}, texttest::strokeFont(3.5, 3.5), QStringLiteral("b"));
        group()->ckInc(e, 1, 0, nullptr);
        e->_ckSelOn();
        // The index is that of the entity just added, which is the last one in the group, hence
        // the count minus one.
        group()->_ckIncSelCnAr(e, group()->ckGetEntCn() - 1);
    }
    // Begins a new command over the given values, so m_op and its records start empty on each
    // call. The result is null when the active page is not the block page, which is why the tests
    // assert it first. The window is activated because QApplication::focusWidget() reports a focus
    // only inside the active window.
    CKPropPgTvBlock* open(const CKSelBlockAttr& a) {
        m_op = begin(new BlockOp(a));
        sheetFrame()->ckShow(8);
        sheetFrame()->activateWindow();
        QApplication::setActiveWindow(sheetFrame());
        spin(0);
        return dynamic_cast<CKPropPgTvBlock*>(sheet()->GetActivePage());
    }
    static QWidget* item(CKPropPage* p, int id) { return tvui::GetDlgItem(p, id); }
    static CqnEdit* edit(CKPropPage* p, int id) { return dynamic_cast<CqnEdit*>(item(p, id)); }
    static CqnComboBox* combo(CKPropPage* p, int id) { return dynamic_cast<CqnComboBox*>(item(p, id)); }
    // Chooses the entry from the combo's drop list with the mouse.
    static void choose(CKPropPage* p, int id, int index) {
        CqnComboBox* c = combo(p, id);
        ASSERT_NE(c, nullptr);
        c->showPopup();
        spin(0);
        QAbstractItemView* list = c->view();
        // The row's rectangle is known only once the popup is shown and laid out, so the events
        // have to run before this line.
        const QPoint at = list->visualRect(list->model()->index(index, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        spin(0);
    }
    // Replaces the text without confirming it. The caller decides how the value is taken: by Enter
    // or by moving the focus away.
    static void typeInto(CKPropPage* p, int id, const QString& s) {
        CqnEdit* e = edit(p, id);
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, 4));
        e->selectAll();
        QTest::keyClicks(e, s);
        spin(0);
    }
    void pressApply() {
        QWidget* apply = sheet()->GetApplyButton();
        // A disabled button would swallow the click. The assertion leaves only this helper, not
        // the test, so the callers also check what was applied.
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        spin(0);
    }
    // Plain blocks to start from. In these tests a flag of 0x40 goes with a control that is hidden
    // or disabled, 0x80 with differing values shown as undefined, and bit 1 of a written flag with
    // a value that is to be applied.
    static CKSelBlockAttr blocks() {
        CKSelBlockAttr a;
        a.m_strName = QStringLiteral("BLK");
        a.m_nMagMode = 1;
        a.m_byFlags[CKSelBlockAttr::DETAIL] = 0x40;
        return a;
    }
    BlockOp* m_op = nullptr;
};

// The same flag 0x40 acts differently by control: the kind combo disappears with its label, while
// the name stays visible and is only disabled.
TEST_F(BlockPage, SymbolBlocksHideKindAndLockName) {
    CKSelBlockAttr a = blocks();
    a.m_nKind = 1;
    a.m_byFlags[CKSelBlockAttr::KIND] = 0x40;
    a.m_byFlags[CKSelBlockAttr::NAME] = 0x40;
    CKPropPgTvBlock* page = open(a);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(item(page, CKPropPgTvBlock::IDC_KIND)->isVisible());
    EXPECT_FALSE(item(page, CKPropPgTvBlock::IDC_KIND_LABEL)->isVisible());
    EXPECT_FALSE(item(page, CKPropPgTvBlock::IDC_NAME)->isEnabled());
    EXPECT_TRUE(item(page, CKPropPgTvBlock::IDC_SCALE)->isVisible());
    EXPECT_FALSE(item(page, CKPropPgTvBlock::IDC_DETAIL)->isVisible());
    // Each refresh fills the magnification combo afresh.
    for (int k = 0; k < 2; ++k) page->ckUpdatePage(0);
    // Filling without clearing first would leave at least 4 entries after the two refreshes. The
    // current index has to survive the refilling too.
    ASSERT_EQ(combo(page, CKPropPgTvBlock::IDC_MAGMODE)->count(), 2);
    EXPECT_EQ(combo(page, CKPropPgTvBlock::IDC_MAGMODE)->currentIndex(), 1);
    EXPECT_TRUE(sheetFrame()->grab().toImage().save(tvtest::artifactPath(QStringLiteral("propsheet_block_page.png"))));
}

// Both scales differ among the blocks and the user sets only the placement. Writing a scale here
// would force one value on blocks that had different ones.
TEST_F(BlockPage, PlacementAloneKeepsDifferingScales) {
    CKSelBlockAttr a = blocks();
    a.m_byFlags[CKSelBlockAttr::SCALE] = 0x80;
    a.m_byFlags[CKSelBlockAttr::DIMSCALE] = 0x80;
    CKPropPgTvBlock* page = open(a);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(edit(page, CKPropPgTvBlock::IDC_SCALE)->IsUnDefState());
    EXPECT_TRUE(edit(page, CKPropPgTvBlock::IDC_DIMSCALE)->IsUnDefState());
    choose(page, CKPropPgTvBlock::IDC_PLACEMENT, 2);
    pressApply();
    ASSERT_EQ(m_op->applied.size(), 1u);
    const CKSelBlockAttr& w = m_op->applied[0];
    EXPECT_EQ(w.m_nPlacement, 2);
    EXPECT_EQ(w.m_byFlags[CKSelBlockAttr::PLACEMENT] & 1, 1);
    // The scales are not chosen: the blocks keep theirs.
    EXPECT_EQ(w.m_byFlags[CKSelBlockAttr::SCALE] & 0x41, 0);
    EXPECT_EQ(w.m_byFlags[CKSelBlockAttr::DIMSCALE] & 0x41, 0);
    EXPECT_EQ(w.m_dScale, 1.0);
    EXPECT_EQ(m_op->args, std::vector<int>({1}));
}

// Mode 1 keeps the two scales together: typing 2 as the scale makes the dimension scale 2 as well.
// In mode 0 the dimension scale is flagged 0x40, is disabled and stays at 1.
TEST_F(BlockPage, DimensionScaleFollowsTheScaleInKeepMode) {
    for (int mag : {1, 0}) {
        SCOPED_TRACE(mag);
        CKSelBlockAttr a = blocks();
        a.m_nMagMode = mag;
        if (mag == 0) a.m_byFlags[CKSelBlockAttr::DIMSCALE] = 0x40;
        CKPropPgTvBlock* page = open(a);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(item(page, CKPropPgTvBlock::IDC_DIMSCALE)->isEnabled(), mag == 1);
        typeInto(page, CKPropPgTvBlock::IDC_SCALE, QStringLiteral("2"));
        QTest::keyClick(item(page, CKPropPgTvBlock::IDC_SCALE), Qt::Key_Return);
        spin(0);
        // Enter confirms the scale and passes the focus to the name, so the text of the dimension
        // scale is read after the scale has been taken.
        EXPECT_EQ(QApplication::focusWidget(), item(page, CKPropPgTvBlock::IDC_NAME));
        EXPECT_EQ(edit(page, CKPropPgTvBlock::IDC_DIMSCALE)->text(), mag == 1 ? QStringLiteral("2") : QStringLiteral("1"));
        pressApply();
        ASSERT_FALSE(m_op->applied.empty());
        EXPECT_EQ(m_op->applied.back().m_dScale, 2.0);
        EXPECT_EQ(m_op->applied.back().m_dDimScale, mag == 1 ? 2.0 : 1.0);
    }
}

TEST_F(BlockPage, DetailBlockFormAndBack) {
    CKPropPgTvBlock* page = open(blocks());
    ASSERT_NE(page, nullptr);
    // The list index is not the stored kind: index 1 is written as kind 2, as the applied values
    // below show.
    choose(page, CKPropPgTvBlock::IDC_KIND, 1);
    EXPECT_TRUE(item(page, CKPropPgTvBlock::IDC_DETAIL)->isVisible());
    EXPECT_FALSE(item(page, CKPropPgTvBlock::IDC_SCALE)->isVisible());
    EXPECT_FALSE(item(page, CKPropPgTvBlock::IDC_DIMSCALE)->isVisible());
    EXPECT_FALSE(item(page, CKPropPgTvBlock::IDC_PLACEMENT)->isVisible());
    EXPECT_EQ(edit(page, CKPropPgTvBlock::IDC_DETAIL)->text(), QStringLiteral("1/1"));
    EXPECT_EQ(page->m_nMagMode, 1);
    // Back to plain blocks: the selection's flags again.
    choose(page, CKPropPgTvBlock::IDC_KIND, 0);
    EXPECT_TRUE(item(page, CKPropPgTvBlock::IDC_SCALE)->isVisible());
    // The detail form changes the page's flags, so going back has to restore those of the
    // selection: 0x40 for the detail scale and 0 for the scale.
    EXPECT_EQ(page->m_byFlags[CKPropPgTvBlock::F_DETAIL], 0x40);
    EXPECT_EQ(page->m_byFlags[CKPropPgTvBlock::F_SCALE], 0);
    choose(page, CKPropPgTvBlock::IDC_KIND, 1);
    // A formula in the detail scale; one below the range is refused by the edit, which takes
    // its value from before back.
    struct Row {
        // The order of the rows matters. 1/200000 is 0.000005 and is refused while the value is
        // still 1, so 1 is what gets applied; after the row with 1/5 the value to fall back on
        // would be 0.2.
        const char* typed;
        bool accepted;
        double value;
    } rows[] = {{"1/200000", false, 1.0}, {"1/5", true, 0.2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        m_op->applied.clear();
        typeInto(page, CKPropPgTvBlock::IDC_DETAIL, QString::fromLatin1(r.typed));
        // Taking the focus away, without Enter, is what makes the edit check its value.
        item(page, CKPropPgTvBlock::IDC_NAME)->setFocus();
        spin(0);
        EXPECT_EQ(edit(page, CKPropPgTvBlock::IDC_DETAIL)->text() == QString::fromLatin1(r.typed), r.accepted);
        // Applied by a direct call, so the row does not depend on whether the Apply button is
        // enabled after a refused value.
        EXPECT_TRUE(page->ckApplyPage(0));
        ASSERT_EQ(m_op->applied.size(), 1u);
        EXPECT_EQ(m_op->applied[0].m_nKind, 2);
        EXPECT_DOUBLE_EQ(m_op->applied[0].m_dDetailScale, r.value);
        EXPECT_GE(m_op->applied[0].m_dDetailScale, kDetailScaleMin);
        EXPECT_EQ(m_op->applied[0].m_byFlags[CKSelBlockAttr::DETAIL] & 1, 1);
    }
}

// Enter goes round in a circle: from the name to the scale in use, which is the detail scale for
// kind 2 and the plain scale for kind 0, and from there back to the name.
TEST_F(BlockPage, EnterMovesBetweenNameAndScales) {
    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        CKSelBlockAttr a = blocks();
        a.m_nKind = kind;
        // Kind 2 turns the flags round: the detail scale becomes usable and the four plain
        // settings are switched off.
        if (kind == 2) {
            a.m_byFlags[CKSelBlockAttr::DETAIL] = 0;
            for (int f : {CKSelBlockAttr::DIMSCALE, CKSelBlockAttr::SCALE, CKSelBlockAttr::MAGMODE, CKSelBlockAttr::PLACEMENT})
                a.m_byFlags[f] = 0x40;
        }
        CKPropPgTvBlock* page = open(a);
        ASSERT_NE(page, nullptr);
        CqnEdit* name = edit(page, CKPropPgTvBlock::IDC_NAME);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        spin(0);
        const int next = kind == 2 ? CKPropPgTvBlock::IDC_DETAIL : CKPropPgTvBlock::IDC_SCALE;
        EXPECT_EQ(QApplication::focusWidget(), item(page, next));
        QTest::keyClick(item(page, next), Qt::Key_Return);
        spin(0);
        EXPECT_EQ(QApplication::focusWidget(), name);
        // No text was typed here; Enter alone marks the page as changed.
        EXPECT_TRUE(page->m_bChanged);
    }
}

} // namespace
