// The point, symbol and reference modify pages over real entities: undefined shapes and an
// untouched Apply, the symbol's placement modes, the reference page's ranges, conversion,
// Enter between scale and angle, and the folder chooser.

#include "propsheet_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_sel_point.h"
#include "cmd/pages/prop_pg_point.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/point.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"
#include "ui/files/dir_dialog.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <array>
#include <cmath>

using namespace sheettest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Feeds the symbol page from the group's selection through CKSelSymbCache. The page's Apply then
// runs on real entities without the application's own command.
class SymbOp : public PageOp, public CKSelSymbCache {
public:
    // The base arguments are the title id, the page kinds and the active index, so the sheet holds
    // the symbol page alone at index 0.
    explicit SymbOp(CZlEntGrp* group) : PageOp(10500, {10025}, 0), CKSelSymbCache(group) { m_keepSel = TRUE; }
};

// The reference command: applies through the group and records what it was asked.
class RefOp : public PageOp, public CKSelRefCache {
public:
    explicit RefOp(CZlEntGrp* group) : PageOp(10500, {10013}, 0), CKSelRefCache(group) { m_keepSel = TRUE; }
    // Values and flags are copied before the base class applies them. The record therefore holds
    // what the page asked for, even if applying changes the cache or the global flag bytes.
    BOOL ckApplyEdit(int arg) override {
        const CKSelRefValues* v = ckGetSelRefAttr(FALSE);
        asked.push_back({*v, {g_bySymRefFlags[0], g_bySymRefFlags[1], g_bySymRefFlags[2]}});
        return CKSelRefCache::ckApplyEdit(arg);
    }
    // One apply request. Bit 0x01 of flags[0] tells whether the path was chosen; with the bit
    // clear, values.path still carries a folder but is not a request to change it.
    struct Ask {
        CKSelRefValues values;
        std::array<BYTE, 3> flags;
    };
    // Grows by one per apply, so an empty list proves that the page refused before reaching the
    // command, and a size of 1 that nothing applied twice.
    std::vector<Ask> asked;
};

class ModifyPages : public SheetTest {
protected:
    // The x coordinate is the entity count before the point is added, so points made in a row do
    // not coincide.
    CZlPoint* point(int shape) {
        auto* p = new CZlPoint;
        p->vt = {double(group()->ckGetEntCn()), 0.0};
        p->byShape = BYTE(shape);
        return addSelected(p);
    }
    // Path, scale and angle are set before the entity is added and selected, so the page finds
    // them complete when it loads.
    CZlRsym* reference(const QString& path, double scale, double angle) {
        auto* r = new CZlRsym(group());
        r->coSetPathRef(path);
        r->m_dScale = scale;
        r->m_dAngle = angle;
        return addSelected(r);
    }
    // Events are run after showing the frame and again after switching pages, so the page has
    // settled before a test reads it. The result is null when the active page is of another type,
    // which is why callers assert it first.
    template <class Page>
    Page* show(int index) {
        sheetFrame()->ckShow(8);
        spin(0);
        sheet()->SetActivePage(index);
        spin(0);
        return dynamic_cast<Page*>(sheet()->GetActivePage());
    }
    // Selects the entry and lets the combo report the change to its page, as a selection in
    // its list does.
    static void pickKey(QComboBox* c, int index) {
        c->setFocus();
        c->setCurrentIndex(index);
        tvui::SendNotify(c, CBN_SELCHANGE);
        spin(0);
    }
    static CqnEdit* editOf(QWidget* page, int id) { return dynamic_cast<CqnEdit*>(tvui::GetDlgItem(page, id)); }
    // Returns void because ASSERT_NE needs that. A missing edit ends this helper but not the
    // calling test.
    static void typeIn(QWidget* page, int id, const QString& text) {
        CqnEdit* e = editOf(page, id);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        spin(0);
        // With the old text selected, the typed keys replace it instead of being added to it.
        e->selectAll();
        QTest::keyClicks(e, text);
        spin(0);
    }
};

TEST_F(ModifyPages, PointShapesThatDifferShowUndefinedAndAnUntouchedApplyChangesNothing) {
    CZlPoint* a = point(1);
    CZlPoint* b = point(2);
    auto* op = begin(new CKOpSelPoint, 10500);
    auto* page = show<CKPropPgTvPoint>(1);
    ASSERT_NE(page, nullptr);
    auto* shape = dynamic_cast<CqnComboBox*>(tvui::GetDlgItem(page, CKPropPgTvPoint::IDC_SHAPE));
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->IsUnDefState());
    EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
    // Called directly because the Apply button is disabled. The page reports success, yet the
    // undefined combo must not write a shape into either point.
    EXPECT_EQ(page->ckApplyPage(0), TRUE);
    EXPECT_EQ(a->byShape, 1);
    EXPECT_EQ(b->byShape, 2);
    // Choosing "×" and applying gives every point that shape as one step.
    pickKey(shape, 2);
    EXPECT_FALSE(shape->IsUnDefState());
    pressApply();
    // The list index is one below the stored shape: entry 2 gives shape 3.
    EXPECT_EQ(a->byShape, 3);
    EXPECT_EQ(b->byShape, 3);
    USHORT type = 0;
    // A single undo has to bring back both points, 3 to 1 and 3 to 2. Had each point been its own
    // step, one of them would still be 3.
    base()->ckOnEditUndo(type);
    EXPECT_EQ(a->byShape, 1);
    EXPECT_EQ(b->byShape, 2);
    (void)op;
}

TEST_F(ModifyPages, SymbolModeFourShowsNormalAndBelowStoresFive) {
    auto* s = new CZlSymb;
    // The stored mode is not the list index: 4 is shown as the normal entry, and picking index 2
    // below stores 5.
    s->m_bySymb = 4;
    addSelected(s);
    begin(new SymbOp(group()), 10500);
    auto* page = show<CKPropPgTvSymb>(0);
    ASSERT_NE(page, nullptr);
    auto* mode = dynamic_cast<CqnComboBox*>(tvui::GetDlgItem(page, CKPropPgTvSymb::IDC_MODE));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->currentText(), u"通常"_s);
    const QImage shot = sheetFrame()->grab().toImage();
    // The picture is kept for viewing. The test checks that it could be saved, not what it shows.
    EXPECT_TRUE(shot.save(tvtest::artifactPath(u"propsheet_symb_page.png"_s)));
    pickKey(mode, 2);
    EXPECT_EQ(mode->currentIndex(), 2);
    pressApply();
    EXPECT_EQ(s->m_bySymb, 5);
}

class RefPage : public ModifyPages {
protected:
    void SetUp() override {
        ModifyPages::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // invalid folder.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"other"_s));
    }
    // Each test adds its reference first, so the entity is already selected when the operation
    // begins.
    CKPropPgTvSymRef* open() {
        m_op = begin(new RefOp(group()), 10500);
        return show<CKPropPgTvSymRef>(0);
    }
    QString folder() const { return m_dir.path(); }
    QTemporaryDir m_dir;
    // Null until open() has run; the fixture does not delete it.
    RefOp* m_op = nullptr;
};

TEST_F(RefPage, ScaleAndAngleOutsideTheirRangesAreRefused) {
    CZlRsym* r = reference(folder() + u"/a.tvg"_s, 2.0, 0.5);
    auto* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(editOf(page, CKPropPgTvSymRef::IDC_SCALE)->text(), u"2"_s);
    struct Case {
        int id;
        // One value below the scale's range and one above the angle's.
        const char16_t* text;
    } cases[] = {{CKPropPgTvSymRef::IDC_SCALE, u"0"}, {CKPropPgTvSymRef::IDC_ANGLE, u"400"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Loads the page again, so the angle case does not start with the refused scale still in
        // its edit.
        page->ckUpdatePage(0);
        typeIn(page, c.id, QString::fromUtf16(c.text));
        EXPECT_EQ(page->ckApplyPage(0), FALSE);
        EXPECT_TRUE(m_op->asked.empty());
        EXPECT_EQ(r->m_dScale, 2.0);
        EXPECT_EQ(r->m_dAngle, 0.5);
        // Drops the pending change left by the refused entry, so it cannot leak into the next case
        // or the end of the test.
        page->m_bChanged = FALSE;
        // Closes whatever window the refusal opened, sparing the sheet's frame and the main frame,
        // which the next case still needs.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->isWindow() && top != sheetFrame() && top != frame) top->close();
    }
}

TEST_F(RefPage, ConversionAloneStillApplies) {
    CZlRsym* r = reference(folder() + u"/a.tvg"_s, 1.0, 0.0);
    auto* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
    auto* box = dynamic_cast<QCheckBox*>(tvui::GetDlgItem(page, CKPropPgTvSymRef::IDC_TONORMAL));
    ASSERT_NE(box, nullptr);
    // The click lands 6 pixels from the left, on the box itself. The middle of a wide check box
    // can lie beyond its label, where Qt ignores clicks.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    spin(0);
    pressApply();
    ASSERT_EQ(m_op->asked.size(), 1u);
    EXPECT_EQ(m_op->asked[0].values.toNormal, 1);
    // Converting must not drag other values along: the path bit stays clear and the scale stays 1.
    EXPECT_EQ(m_op->asked[0].flags[0] & 0x01, 0) << "the path was not chosen";
    EXPECT_EQ(m_op->asked[0].values.scale, 1.0);
    (void)r;
}

TEST_F(RefPage, EnterMovesBetweenScaleAndAngle) {
    reference(folder() + u"/a.tvg"_s, 1.0, 0.0);
    auto* page = open();
    ASSERT_NE(page, nullptr);
    CqnEdit* scale = editOf(page, CKPropPgTvSymRef::IDC_SCALE);
    CqnEdit* angle = editOf(page, CKPropPgTvSymRef::IDC_ANGLE);
    // Leaves the focus in the scale edit, which the first round of the loop requires.
    typeIn(page, CKPropPgTvSymRef::IDC_SCALE, u"3"_s);
    // Four rounds go scale, angle, scale, angle and end back on scale, so both directions are
    // tried twice.
    for (int i = 0; i < 4; ++i) {
        QWidget* from = i % 2 ? angle : scale;
        QWidget* to = i % 2 ? scale : angle;
        ASSERT_TRUE(from->hasFocus()) << i;
        QTest::keyClick(from, Qt::Key_Return);
        spin(0);
        EXPECT_TRUE(to->hasFocus()) << i;
    }
    EXPECT_TRUE(page->m_bChanged);
    pressApply();
    // The four Enter keys must not have applied anything; the single request comes from the
    // button.
    ASSERT_EQ(m_op->asked.size(), 1u);
    EXPECT_EQ(m_op->asked[0].values.scale, 3.0);
}

TEST_F(RefPage, FolderChooserOnTheSameFolderChangesNothing) {
    CZlRsym* r = reference(folder() + u"/a.tvg"_s, 1.0, 0.0);
    auto* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_csPath, folder());
    auto* button = qobject_cast<QPushButton*>(tvui::GetDlgItem(page, CKPropPgTvSymRef::IDC_CHANGEPATH));
    ASSERT_NE(button, nullptr);
    // Captured by reference, so one handler serves both clicks: while empty it accepts the folder
    // as offered, later it chooses the new one.
    QString next;
    plat::ModalDialogHandler prev = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& req) {
        auto* d = dynamic_cast<CkDirDialog*>(req.dialog);
        if (!d) return IDCANCEL;
        EXPECT_EQ(d->m_strDir, folder());
        if (!next.isEmpty()) {
            // The handler answers in place of a user, so it sets both the entry and the member to
            // keep them in agreement.
            auto* e = dynamic_cast<CqnEdit*>(tvui::GetDlgItem(d, CkDirDialog::IDC_PATH));
            if (e) e->setText(next);
            d->m_strDir = next;
        }
        return IDOK;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    spin(0);
    EXPECT_FALSE(page->m_bChanged);
    EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
    // Another folder is taken and applied.
    next = QDir(folder()).filePath(u"other"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    spin(0);
    // Put back before the asserts below, because the handler refers to locals of this test and
    // must not outlive an early return.
    plat::setModalDialogHandler(std::move(prev));
    EXPECT_TRUE(page->m_bChanged);
    EXPECT_EQ(page->m_csPath, next);
    pressApply();
    ASSERT_EQ(m_op->asked.size(), 1u);
    EXPECT_EQ(m_op->asked[0].flags[0] & 0x01, 0x01);
    EXPECT_EQ(m_op->asked[0].values.path, next);
    (void)r;
}

TEST_F(RefPage, WindowsPathsAreShownInTheLocalForm) {
    reference(u"C:\\drawings\\parts\\a.tvg"_s, 1.0, 0.0);
    auto* page = open();
    ASSERT_NE(page, nullptr);
    // The page shows the folder without the file name, converted to the local form.
    EXPECT_EQ(page->m_csPath, plat::fromWindowsPath(u"C:\\drawings\\parts"_s));
    EXPECT_FALSE(page->m_csPath.contains(u'\\'));
    // An untouched path is not written back on Apply.
    typeIn(page, CKPropPgTvSymRef::IDC_SCALE, u"2"_s);
    pressApply();
    ASSERT_EQ(m_op->asked.size(), 1u);
    EXPECT_EQ(m_op->asked[0].flags[0] & 0x01, 0);
    // The request still carries the stored Windows form, not the converted text on the page, and
    // its path bit is clear.
    EXPECT_EQ(m_op->asked[0].values.path, u"C:\\drawings\\parts"_s);
}

} // namespace
