// The image and OLE modify pages over real entities, through a command that calls the entity
// group's edits: undefined order and scale, which values an Apply changes and in how many undo
// steps, the reversal offered only for monochrome images, the typed scale, and the OLE page's
// style load and revert.

#include "propsheet_support.h"

#include "cmd/pages/prop_pg_image.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/special/img_ent.h"
#include "db/special/ole_ent.h"
#include "image/qn_image.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/profile_init.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace sheettest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The image and OLE modify commands over the document's selection.
class ImageOp : public PageOp, public CKSelImageCache {
public:
    // The group goes to CKSelImageCache, whose edits do the work on the entities, while the page
    // list {10026} goes to PageOp; open() is called with the same number for the image page.
    explicit ImageOp(CZlEntGrp* group) : PageOp(10620, {10026}, 0), CKSelImageCache(group) { m_keepSel = TRUE; }
    // Notes the flags before passing them on, so a test can check how often the page applied and
    // with which values. The base class does the edit and its result goes back unchanged.
    BOOL ckApplyEdit(int flags) override {
        applied.push_back(flags);
        return CKSelImageCache::ckApplyEdit(flags);
    }
    // Flags in call order. An empty vector means that no apply reached the command.
    std::vector<int> applied;
};

// Unlike ImageOp it keeps no record of applies, so the OLE tests judge an Apply by the entities
// alone.
class OleOp : public PageOp, public CKSelOleCache {
public:
    explicit OleOp(CZlEntGrp* group) : PageOp(10500, {10024}, 0), CKSelOleCache(group) { m_keepSel = TRUE; }
};

class ImagePage : public SheetTest {
protected:
    // A 16 x 2 monochrome image (ink in its first row) or an 8 x 8 colour one.
    CZlImgEnt* image(bool mono, double scale, int front = 0) {
        auto* e = new CZlImgEnt;
        if (mono) {
            // Two bytes per row of 16 pixels. The first row is 0x00 0xFF: its left eight bits are
            // clear, and a clear bit counts as ink here, so pixel (0, 0), the one firstRowInk()
            // reads, has ink. The second row is all set and has none.
            const uint8_t bits[] = {0x00, 0xFF, 0xFF, 0xFF};
            auto* m = new CqnImgMono;
            EXPECT_EQ(m->SetFromBits(16, 2, bits, 2), 1);
            e->ckSetImage(m);
        } else {
            auto* dib = new CqnImgDIB;
            EXPECT_EQ(dib->CreateDIB(8, 8, 24, 0), 1);
            e->ckSetImage(dib);
        }
        e->m_dScale = scale;
        e->m_iFront = front;
        return addSelected(e);
    }
    CZlOleEnt* ole(int onTop) {
        auto* e = new CZlOleEnt;
        e->m_iOnTop = onTop;
        return addSelected(e);
    }
    template <class Page>
    Page* open(int kind) {
        // m_op is set for the image kind alone, because its flag record is what the tests read.
        // After open(10024) it still has its earlier value, so an OLE test must not go through it.
        if (kind == 10026) m_op = begin(new ImageOp(group()));
        else begin(new OleOp(group()));
        sheetFrame()->ckShow(8);
        spin(0);
        // The cast gives null when the active page is of another type, so callers assert on the
        // result before they use it.
        return dynamic_cast<Page*>(sheet()->GetActivePage());
    }
    static CqnComboBox* order(QWidget* page) {
        // The id comes from CKPropPgTvOrder and is found on both pages, so one helper serves the
        // image and the OLE tests.
        return dynamic_cast<CqnComboBox*>(tvui::GetDlgItem(page, CKPropPgTvOrder::IDC_ZORDER));
    }
    static CqnEdit* scale(QWidget* page) { return dynamic_cast<CqnEdit*>(tvui::GetDlgItem(page, CKPropPgTvImage::IDC_SCALE)); }
    static QCheckBox* reverse(QWidget* page) {
        return dynamic_cast<QCheckBox*>(tvui::GetDlgItem(page, CKPropPgTvImage::IDC_REVERSE));
    }
    void typeScale(QWidget* page, const QString& text) {
        CqnEdit* e = scale(page);
        e->setFocus();
        // With everything selected the keys replace the old text: typing 4 over 1.5 gives 4 and
        // not a mix of both.
        e->selectAll();
        QTest::keyClicks(e, text);
        spin(0);
    }
    // Undoes one step.
    void undo() { doc->ckOnEditUndo(nullptr); }
    // Asks the entity for its image at each call instead of keeping a pointer, so the answer stays
    // right when an edit or an undo has exchanged the image.
    static bool firstRowInk(CZlImgEnt* e) { return e->thisImage()->GetPixel(0, 0) == 0; }
    // Command of the image page opened last; a new open(10026) replaces it, so its record starts
    // empty again.
    ImageOp* m_op = nullptr;
};

// The scales 1.0 and 2.0 differ, so the scale edit is undefined, while both orders are 0 and the
// combo shows entry 0. Choosing an order must then leave the two scales as they are.
TEST_F(ImagePage, ScalesThatDifferShowUndefinedAndAnOrderOnlyApplyKeepsThem) {
    CZlImgEnt* a = image(true, 1.0);
    CZlImgEnt* b = image(true, 2.0);
    auto* page = open<CKPropPgTvImage>(10026);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(scale(page)->IsUnDefState());
    EXPECT_FALSE(order(page)->IsUnDefState());
    EXPECT_EQ(order(page)->GetCurSel(), 0);
    EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
    const QImage shot = sheetFrame()->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(u"propsheet_image_page.png"_s)));
    chooseEntry(order(page), 1);
    pressApply();
    // One apply with the order's bit alone: the undefined scale adds no bit, which is why 1.0 and
    // 2.0 survive below.
    EXPECT_EQ(m_op->applied, std::vector<int>{1});
    EXPECT_EQ(a->m_iFront, 1);
    EXPECT_EQ(b->m_iFront, 1);
    EXPECT_EQ(a->m_dScale, 1.0);
    EXPECT_EQ(b->m_dScale, 2.0);
    // A single undo has to take both images back, as the Apply covers the whole selection in one
    // step.
    undo();
    EXPECT_EQ(a->m_iFront, 0);
    EXPECT_EQ(b->m_iFront, 0);
    EXPECT_EQ(b->m_dScale, 2.0);
}

TEST_F(ImagePage, OrderAndScaleAreOneStepScaleAndReversalTwo) {
    // flags is what ckApplyEdit must receive: 1 for the order, 2 for the scale and 4 for the
    // reversal, so 3 is order and scale. A defined value sets its bit even when untouched, hence 7
    // in the last row. steps counts the undos needed to reach the start values.
    struct Row {
        bool order, scale, reverse;
        int flags, steps;
    } rows[] = {
        {true, true, false, 3, 1},
        {false, true, true, 7, 2}, // the order is defined and unchanged: its step is dropped
        {true, true, true, 7, 1},
        {false, false, true, 7, 1}, // defined values that do not differ change nothing
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.order << r.scale << r.reverse);
        // Each row starts with nothing selected, so the page reads just the two images made next
        // and not those of the row before.
        doc->ckClearSel(0, 2, 0);
        CZlImgEnt* a = image(true, 1.0);
        CZlImgEnt* b = image(true, 1.0);
        auto* page = open<CKPropPgTvImage>(10026);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(reverse(page)->isEnabled());
            if (r.order) chooseEntry(order(page), 1);
        if (r.scale) typeScale(page, u"3"_s);
        if (r.reverse) {
            // The click goes to the left edge, where the box is drawn. A check box reacts on its
            // box and label only, and the middle of a wide widget can lie beside both.
            QTest::mouseClick(reverse(page), Qt::LeftButton, Qt::NoModifier, QPoint(6, reverse(page)->height() / 2));
            ASSERT_TRUE(reverse(page)->isChecked());
            ASSERT_EQ(page->m_bReverse, 1);
        }
        pressApply();
        // Comparing the whole vector also catches a second apply with the same flags.
        EXPECT_EQ(m_op->applied, std::vector<int>{r.flags});
        for (CZlImgEnt* e : {a, b}) {
            EXPECT_EQ(e->m_iFront, r.order ? 1 : 0);
            EXPECT_EQ(e->m_dScale, r.scale ? 3.0 : 1.0);
            EXPECT_EQ(firstRowInk(e), !r.reverse);
        }
        // Wants order, scale and ink back in both images, so a half undone state counts as not
        // restored.
        auto restored = [&] {
            for (CZlImgEnt* e : {a, b})
                if (e->m_iFront != 0 || e->m_dScale != 1.0 || !firstRowInk(e)) return false;
            return true;
        };
        // With steps = 2 the first undo must leave something changed and the second must finish.
        // Too few steps fail by restoring early, too many by not being done at the end.
        for (int k = 1; k <= r.steps; ++k) {
            undo();
            EXPECT_EQ(restored(), k == r.steps) << k;
        }
        for (CZlImgEnt* e : {a, b}) {
            EXPECT_EQ(e->m_iFront, 0);
            EXPECT_EQ(e->m_dScale, 1.0);
            EXPECT_TRUE(firstRowInk(e));
        }
    }
}

TEST_F(ImagePage, ReversalOnlyForMonochromeSelections) {
    struct Row {
        std::vector<bool> mono;
        bool reversible;
    } rows[] = {{{true}, true}, {{true, true}, true}, {{true, false}, false}, {{false}, false}};
    for (const Row& r : rows) {
        doc->ckClearSel(0, 2, 0);
        // One colour image is enough to switch the reversal off, as the {true, false} row shows.
        for (bool m : r.mono) image(m, 1.0);
        auto* page = open<CKPropPgTvImage>(10026);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(reverse(page)->isEnabled(), r.reversible) << r.mono.size();
    }
    // A selection with an OLE object is not reversible either.
    doc->ckClearSel(0, 2, 0);
    image(true, 1.0);
    ole(1);
    auto* page = open<CKPropPgTvImage>(10026);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(reverse(page)->isEnabled());
}

TEST_F(ImagePage, TypingTheScaleEnablesApplyAndARefreshKeepsIt) {
    image(false, 1.5);
    auto* page = open<CKPropPgTvImage>(10026);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(scale(page)->text(), u"1.5"_s);
    typeScale(page, u"4"_s);
    EXPECT_TRUE(sheet()->GetApplyButton()->isEnabled());
    // The entity still has 1.5, so a refresh that read it again would overwrite the typed 4.
    page->ckUpdatePage(0);
    EXPECT_EQ(scale(page)->text(), u"4"_s);
    // Out of range, typed and not yet confirmed: the edit holds the error and nothing applies.
    typeScale(page, u"0"_s);
    // True means here that the check found an error: the page then returns false from ckApplyPage
    // and the command gets no call.
    EXPECT_TRUE(page->ckCheckInput());
    EXPECT_FALSE(page->ckApplyPage(0));
    EXPECT_TRUE(m_op->applied.empty());
    // The pending error is static and shared by the edits, so it is cleared here to keep it out of
    // later tests.
    CqnEdit::QNEDIT_ERRNO = nullptr;
}

TEST_F(ImagePage, OleOrderAppliesOnlyWhenDefined) {
    // The orders 0 and 1 differ, which makes the combo undefined. Choosing entry 0 changes the
    // second object alone, as the first already has 0.
    CZlOleEnt* a = ole(0);
    CZlOleEnt* b = ole(1);
    auto* page = open<CKPropPgTvOle>(10024);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(order(page)->IsUnDefState());
    // A click on the undefined combo ends its undefined state; then the entry is chosen.
    QTest::mouseClick(order(page), Qt::LeftButton);
    spin(0);
    chooseEntry(order(page), 0);
    EXPECT_FALSE(order(page)->IsUnDefState());
    pressApply();
    EXPECT_EQ(a->m_iOnTop, 0);
    EXPECT_EQ(b->m_iOnTop, 0);
    undo();
    EXPECT_EQ(a->m_iOnTop, 0);
    EXPECT_EQ(b->m_iOnTop, 1);
}

TEST_F(ImagePage, OleStyleLoadShowsTheFilesOrderAndRevertGoesBack) {
    tvtest::ScopedTempHome home;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(u"above.Ol13"_s);
    CZlDef style;
    // The file gets 2, which the combo shows as entry 1 once loaded. The object's own order is 0
    // and shows as entry 0, so load and revert can be told apart.
    style.ckSetDefOleInf(2);
    CqnInitValue writer(base());
    ASSERT_EQ(writer.WriteFile(&style, 10, path), 1);
    ole(0);
    auto* page = open<CKPropPgTvOle>(10024);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(order(page)->GetCurSel(), 0);
    int menus = 0;
    // The menu handler reads this variable by reference, so a new value before the next right
    // click picks another command: 1552 loads a style file, 1553 goes back to the object's order.
    UINT answer = 1552;
    const plat::PopupMenuHandler previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest&) {
        ++menus;
        return answer;
    });
    // Answers the file question with the style written above, so the load runs without a user.
    // Both earlier handlers are kept and put back at the end.
    const plat::FileChooseHandler files = plat::setFileChooseHandler([&](const plat::FileChooseRequest&) {
        plat::FileChooseAnswer a;
        a.files = QStringList{path};
        return std::optional<plat::FileChooseAnswer>(a);
    });
    QTest::mouseClick(page, Qt::RightButton, Qt::NoModifier, QPoint(page->width() - 3, page->height() - 3));
    spin(0);
    EXPECT_EQ(order(page)->GetCurSel(), 1) << "図形要素の上";
    EXPECT_TRUE(page->m_bChanged);
    EXPECT_TRUE(sheet()->GetApplyButton()->isEnabled());
    answer = 1553;
    QTest::mouseClick(page, Qt::RightButton, Qt::NoModifier, QPoint(page->width() - 3, page->height() - 3));
    spin(0);
    plat::setFileChooseHandler(files);
    plat::setPopupMenuHandler(previous);
    // One menu for each right click; a missing menu would otherwise look like a revert that had
    // nothing to do.
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(order(page)->GetCurSel(), 0);
}

} // namespace
