// The fill-pattern helpers and the fill modify page over real hatchings: the pattern list, the
// cross pattern's order between page and record, the angle shown within -180..180, the
// parameters of a chosen pattern, the undefined type, the pass-point pick, Apply as one
// undoable step, and a cancelled style load.

#include "propsheet_support.h"

#include "cmd/pages/prop_pg_fill.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/draw/kui.h"
#include "platform/dialogs.h"
#include "ui/settings/profile_init.h"
#include "tests/support/test_env.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>
#include <set>

using namespace sheettest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Radians per degree (pi / 180). Hatching records hold their angles in radians while the page
// shows degrees, so expected record values are written as degrees times this factor: 45 * kFillDeg
// in the record reads "45" on the page.
constexpr double kFillDeg = 0.017453292519943295;

// A fill modify command over the document's selection. While `taking` is set the pick answers
// the cursor point; a picked point stays the cache's pass point until the selection changes.
class FillOp : public PageOp, public CKSelFillCache {
public:
    explicit FillOp(CZlEntGrp* group) : PageOp(10556, {10014}, 0), CKSelFillCache(group) { m_keepSel = TRUE; }
    int ckGetSelKind() override { return 9; }
    // The base class answers first, then a picked point overwrites the pass point on each call, so
    // a page that reads the attributes again after a pick sees that point and not the hatching's
    // own. A null answer is handed on untouched.
    _CZlFillExAttr* ckGetSelAttr(int force) override {
        _CZlFillExAttr* a = CKSelFillCache::ckGetSelAttr(force);
        if (a && picked) a->m_vtPass = *picked;
        return a;
    }
    // While nothing is being taken it returns 0 and leaves *pt unwritten, so the result has to be
    // checked before the point is used.
    int ckGetPickPoint(tagDVT2D* pt) override {
        if (!taking) return 0;
        *pt = cursor;
        return 1;
    }
    // Counts before forwarding, so a test can tell that typing reached no Apply at all, rather
    // than an Apply that changed nothing.
    BOOL ckApplyEdit(int arg) override {
        ++applies;
        return CKSelFillCache::ckApplyEdit(arg);
    }
    bool taking = false;
    tagDVT2D cursor{0, 0};
    // Empty until a test sets it; while empty, the pass point of the selection stands.
    std::optional<tagDVT2D> picked;
    int applies = 0;
};

class FillPage : public SheetTest {
protected:
    // The decimals and the pick flag are static, so they outlive a single test. The decimals are
    // saved here and put back in TearDown; three of them are fixed because the expected texts
    // depend on the rounding. The pick flag is cleared on both sides, so a test that stops in the
    // middle of a pick can't leave it set for the next one.
    void SetUp() override {
        SheetTest::SetUp();
        m_decL = CKUi::sm_nDecL;
        m_decA = CKUi::sm_nDecA;
        CKUi::sm_nDecL = 3;
        CKUi::sm_nDecA = 3;
        CKPropPgTvFill::sm_bPickPass = 0;
    }
    void TearDown() override {
        CKPropPgTvFill::sm_bPickPass = 0;
        CKUi::sm_nDecL = m_decL;
        CKUi::sm_nDecA = m_decA;
        SheetTest::TearDown();
    }
    // Values go in record order with angles in radians. For the cross pattern that is angle, angle
    // 2, interval, interval 2, which is not the order of the page's edits.
    CZlFill* fill(int type, std::vector<double> values, tagDVT2D pass = {0, 0}) {
        auto* f = new CZlFill;
        f->ckSetPattern(type, values.data(), int(values.size()));
        f->theBaseVt() = pass;
        return addSelected(f);
    }
    // The tests build their hatchings before this call, since the command is made over the
    // selected group. The cast gives null when another page is active, so callers assert the
    // result before using it. m_op is set here and is null before.
    CKPropPgTvFill* open() {
        m_op = begin(new FillOp(group()));
        sheetFrame()->ckShow(8);
        spin(0);
        return dynamic_cast<CKPropPgTvFill*>(sheet()->GetActivePage());
    }
    static CqnEdit* edit(QWidget* page, int id) { return dynamic_cast<CqnEdit*>(tvui::GetDlgItem(page, id)); }
    static CqnComboBox* combo(QWidget* page) {
        return dynamic_cast<CqnComboBox*>(tvui::GetDlgItem(page, CKPropPgTvFill::IDC_PATTERN));
    }
    // A missing control, one that is not a label and a hidden one all give the empty string, so
    // "no label" is a single comparison. isHidden() asks whether the widget itself was hidden,
    // whatever the state of its parents.
    static QString label(QWidget* page, int i) {
        auto* l = dynamic_cast<QLabel*>(tvui::GetDlgItem(page, CKPropPgTvFill::IDC_LABEL0 + i));
        return l && !l->isHidden() ? l->text() : QString();
    }
    // The texts of the shown parameter edits, in edit order.
    static QStringList shownParams(QWidget* page) {
        QStringList texts;
        // Hidden edits are skipped, so the list's length is the number of parameters the page
        // offers for the current pattern.
        for (int i = 0; i < 6; ++i) {
            CqnEdit* e = edit(page, CKPropPgTvFill::IDC_PARAM0 + i);
            if (e && !e->isHidden()) texts << e->text();
        }
        return texts;
    }
    // Selecting all first makes the typed text replace the old value instead of joining it. Return
    // ends the entry, and the spin lets the page react before the test reads it.
    void type(CqnEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        spin(0);
    }
    // Returns a copy, so values taken before an undo or a later edit stay comparable.
    static std::vector<double> values(CZlFill* f) {
        return std::vector<double>(f->ckGetPatValues(), f->ckGetPatValues() + f->ckGetPatValueCn());
    }
    FillOp* m_op = nullptr;
    int m_decL = 3, m_decA = 3;
};

TEST(FillHelpers, RunsOfTheTableAndTheirParameters) {
    // Starts at a value no run can have, so the 0 expected below must have been written by the
    // helper.
    int run = -5;
    EXPECT_EQ(_kFindFillPatOfType(1, &run), 2);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(_kFindFillPatOfType(14, &run), 9);
    EXPECT_EQ(run, 3);
    // An unknown type gives -1, yet the run is still written: it ends at 13, the number of the
    // last of the 14 runs. Callers must therefore judge by the return value, not by the run.
    EXPECT_EQ(_kFindFillPatOfType(99, &run), -1);
    EXPECT_EQ(run, 13);
    // The run pointer is optional.
    EXPECT_EQ(_kFindFillPatOfType(0, nullptr), -1);
    // Every type's answer is the last entry of its run; runs count up in table order.
    int expectedRun = 0;
    for (int i = 0; i < CZlDef::s_ckGetFillPatMaxNum(); ++i) {
        const int t = CZlDef::s_ckGetFillPatType(i);
        if (i > 0 && t != CZlDef::s_ckGetFillPatType(i - 1)) ++expectedRun;
        const int last = _kFindFillPatOfType(t, &run);
        EXPECT_EQ(run, expectedRun) << i;
        EXPECT_GE(last, i);
        EXPECT_EQ(CZlDef::s_ckGetFillPatType(last), t);
        // Entries of one type have to be adjacent for this to hold. On the final run it asks for
        // the type one index past the table and expects something other than t.
        EXPECT_NE(CZlDef::s_ckGetFillPatType(last + 1), t);
    }

    // Parameter numbers here are in page order, so the cross pattern (type 2) has its angles at 0
    // and 2. Types without parameters and unknown types still report parameter 0 as an angle: the
    // kind check does not look at the count, so callers have to limit the index themselves.
    struct Row {
        int type, count;
        std::vector<int> angles; // parameters that are angles
    } rows[] = {
        {1, 2, {0}},       {8, 2, {0}},       {2, 4, {0, 2}}, {3, 3, {0}}, {14, 3, {0}},     {10, 3, {0}},
        {12, 5, {0}},      {13, 5, {0}},      {4, 0, {0}},    {5, 0, {0}}, {9, 0, {0}},      {11, 0, {0}},
        {99, 0, {0}},      {-1, 0, {0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(_kGetFillPatParamCn(r.type), r.count);
        for (int i = 0; i < 6; ++i) {
            const bool angle = std::find(r.angles.begin(), r.angles.end(), i) != r.angles.end();
            EXPECT_EQ(_kIsFillPatParamKind2(i, r.type), angle ? 1 : 0) << i;
        }
        // The stored order is a permutation of the shown one.
        std::set<int> stored;
        for (int i = 0; i < r.count; ++i) stored.insert(_kFillPatStoreIndex(i, r.type));
        EXPECT_EQ(int(stored.size()), r.count);
        // The guard is needed because an empty set has no last element to dereference.
        if (r.count) { EXPECT_EQ(*stored.rbegin(), r.count - 1); }
    }
    // Page order is angle, interval, angle 2, interval 2. Page slot 1 is stored at 2 and page slot
    // 2 at 1, which leaves the record with both angles first and both intervals after them.
    EXPECT_EQ((std::vector<int>{_kFillPatStoreIndex(0, 2), _kFillPatStoreIndex(1, 2), _kFillPatStoreIndex(2, 2),
                                _kFillPatStoreIndex(3, 2)}),
              (std::vector<int>{0, 2, 1, 3}));

    // Name numbers run one ahead of table indices here: the first run ends at index 2, and its
    // plain name is number 3. Number 25 lies past the names and gives an empty string.
    EXPECT_EQ(_kGetFillPatName(3), u"シングル"_s);
    EXPECT_EQ(_kGetFillPatName(1), u"シングル タイプ１"_s);
    EXPECT_EQ(_kGetFillPatName(11), u"粗い砂"_s);
    EXPECT_EQ(_kGetFillPatName(24), u"ウマメジ"_s);
    EXPECT_EQ(_kGetFillPatName(25), QString());
}

TEST_F(FillPage, TheComboListsOneEntryPerRunInTableOrder) {
    fill(1, {45 * kFillDeg, 5.0});
    CKPropPgTvFill* page = open();
    ASSERT_NE(page, nullptr);
    CqnComboBox* c = combo(page);
    ASSERT_EQ(c->GetCount(), 14);
    const char16_t* names[] = {u"シングル", u"クロス", u"ダブル", u"コンクリート", u"粗い砂", u"細い砂", u"粗いコンクリート",
                               u"細いコンクリート", u"地面", u"木目", u"円柱", u"水", u"イモメジ", u"ウマメジ"};
    // The item data carries the type, and position and type are not interchangeable: position 3
    // holds type 14, and position 4 holds type 4.
    const int types[] = {1, 2, 3, 14, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(c->itemText(i), QString::fromUtf16(names[i]));
        EXPECT_EQ(int(c->GetItemData(i)), types[i]);
    }
    EXPECT_EQ(c->GetCurSel(), 0);
    EXPECT_EQ(shownParams(page), (QStringList{u"45"_s, u"5"_s}));
}

TEST_F(FillPage, CrossPatternShowsPageOrderAndWritesRecordOrder) {
    // Three decimals show this as "45". Had Apply read the untouched edit back, the record would
    // hold exactly 45 degrees and the exact comparison of v[0] below would fail.
    const double a1 = 45.00001 * kFillDeg; // kept at full precision when untouched
    CZlFill* f = fill(2, {a1, 135 * kFillDeg, 2.0, 3.0});
    CKPropPgTvFill* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(combo(page)->GetCurSel(), 1);
    EXPECT_EQ(shownParams(page), (QStringList{u"45"_s, u"2"_s, u"135"_s, u"3"_s}));
    EXPECT_EQ((QStringList{label(page, 0), label(page, 1), label(page, 2), label(page, 3), label(page, 4)}),
              (QStringList{u"角度(&A)："_s, u"間隔(&D)："_s, u"角度２(&B)："_s, u"間隔２(&E)："_s, QString()}));
    const QImage shot = sheetFrame()->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("propsheet_fill_page.png"))));

    // Page slot 2 lands in record slot 1 and page slot 1 in record slot 2, so 100 is expected in
    // v[1] and 4 in v[2].
    type(edit(page, CKPropPgTvFill::IDC_PARAM0 + 2), u"100"_s); // angle 2
    type(edit(page, CKPropPgTvFill::IDC_PARAM0 + 1), u"4"_s);   // interval
    EXPECT_EQ(m_op->applies, 0) << "Enter moves on and applies nothing";
    pressApply();
    EXPECT_EQ(m_op->applies, 1);
    ASSERT_EQ(f->ckGetFillType(), 2);
    const std::vector<double> v = values(f);
    ASSERT_GE(v.size(), 4u);
    EXPECT_EQ(v[0], a1);
    // The typed angle is converted from degrees to radians, hence a tolerance; the interval needs
    // no conversion and is compared exactly.
    EXPECT_NEAR(v[1], 100 * kFillDeg, 1e-15);
    EXPECT_EQ(v[2], 4.0);
    EXPECT_EQ(v[3], 3.0);
    // One undoable step.
    ASSERT_TRUE(base()->ckIsUndoAble());
    // A single undo has to bring back both the angle and the interval, which shows the two edits
    // were applied together.
    doc->ckOnEditUndo(nullptr);
    const std::vector<double> back = values(f);
    ASSERT_GE(back.size(), 4u);
    EXPECT_NEAR(back[1], 135 * kFillDeg, 1e-15);
    EXPECT_EQ(back[2], 2.0);
}

TEST_F(FillPage, AnglesAreShownWithinAHalfTurn) {
    struct Row {
        double degrees;
        const char* shown;
    } rows[] = {{200, "20"}, {-200, "-20"}, {180, "180"}, {-180, "-180"}, {180.0004, "180"}, {359, "179"}, {30, "30"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.degrees);
        // Hatchings of earlier rows stay in the document, so they are deselected to keep their
        // angles out of this row's page.
        doc->ckClearSel(0, 2, 0);
        fill(1, {r.degrees * kFillDeg, 5.0});
        CKPropPgTvFill* page = open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(edit(page, CKPropPgTvFill::IDC_PARAM0)->text(), QString::fromLatin1(r.shown));
    }
}

TEST_F(FillPage, ChoosingAPatternShowsItsDefaultsAndSandShowsNone) {
    fill(1, {45 * kFillDeg, 5.0});
    CKPropPgTvFill* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
    chooseEntry(combo(page), 4); // 粗い砂
    EXPECT_TRUE(shownParams(page).isEmpty());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(label(page, i), QString()) << i;
    EXPECT_FALSE(edit(page, CKPropPgTvFill::IDC_PASS_X)->isEnabled()) << "sand takes no pass point";
    EXPECT_TRUE(sheet()->GetApplyButton()->isEnabled());
    // Bricks: the angle and four sizes of the drawing's defaults.
    chooseEntry(combo(page), 12);
    EXPECT_EQ(shownParams(page).size(), 5);
    EXPECT_EQ(label(page, 1), u"ブロック高さ(&K)："_s);
    EXPECT_EQ(label(page, 4), u"垂直隙間(&J)："_s);
    EXPECT_TRUE(edit(page, CKPropPgTvFill::IDC_PASS_X)->isEnabled());
    // The cross pattern's defaults come in page order.
    chooseEntry(combo(page), 1);
    // d comes back in record order with radians: d[1] is angle 2 and d[2] the interval. The page
    // shows them at 2 and 1, and the angle is rounded to three decimals before comparing, as the
    // edit rounds it.
    double d[5] = {};
    base()->thisDef()->ckGetFillPatData_ByPatType(2, 1, 2, d);
    const QStringList shown = shownParams(page);
    ASSERT_EQ(shown.size(), 4);
    EXPECT_DOUBLE_EQ(shown[1].toDouble(), d[2]);
    EXPECT_DOUBLE_EQ(shown[2].toDouble(), std::round(d[1] / kFillDeg * 1000) / 1000);
}

TEST_F(FillPage, DifferentTypesShowTheComboUndefinedAndKeepTheirTypes) {
    // Both start with the same pass point but different types, so only the pattern is undefined.
    // Applying a new X must write that one value to both and leave types and parameters alone.
    CZlFill* a = fill(1, {45 * kFillDeg, 5.0}, {1, 1});
    CZlFill* b = fill(3, {30 * kFillDeg, 10.0, 3.0}, {1, 1});
    CKPropPgTvFill* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(combo(page)->IsUnDefState());
    type(edit(page, CKPropPgTvFill::IDC_PASS_X), u"7"_s);
    pressApply();
    EXPECT_EQ(a->ckGetFillType(), 1);
    EXPECT_EQ(b->ckGetFillType(), 3);
    EXPECT_EQ(a->theBaseVt().x, 7.0);
    EXPECT_EQ(b->theBaseVt().x, 7.0);
    EXPECT_EQ(values(b).size(), 3u) << "the double hatch keeps its own values";
}

TEST_F(FillPage, ThePickFollowsTheCursorThenShowsThePickedPoint) {
    fill(1, {0.0, 5.0}, {1, 2});
    CKPropPgTvFill* page = open();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(tvui::GetDlgItem(page, CKPropPgTvFill::IDC_PICK), Qt::LeftButton);
    spin(0);
    EXPECT_EQ(m_op->ckGetPickMode(), 1);
    EXPECT_EQ(CKPropPgTvFill::sm_bPickPass, 1);
    EXPECT_TRUE(page->m_bChanged);
    m_op->taking = true;
    m_op->cursor = {30, 40};
    // With the pick running, the refresh takes its point from the command's cursor instead of the
    // record's (1, 2).
    page->ckUpdatePage(0);
    EXPECT_EQ(edit(page, CKPropPgTvFill::IDC_PASS_X)->text(), u"30"_s);
    EXPECT_EQ(edit(page, CKPropPgTvFill::IDC_PASS_Y)->text(), u"40"_s);
    // Picked: the command ends the pick, keeps the point and refreshes the sheet.
    m_op->taking = false;
    // The picked point differs from the last cursor point, (31, 41) against (30, 40), so the text
    // shows which source was read. It is set before the pick mode ends, so the refresh after that
    // already finds it.
    m_op->picked = tagDVT2D{31, 41};
    m_op->ckSetPickMode(0);
    page->ckUpdatePage(0);
    EXPECT_EQ(CKPropPgTvFill::sm_bPickPass, 0);
    EXPECT_EQ(edit(page, CKPropPgTvFill::IDC_PASS_X)->text(), u"31"_s);
    EXPECT_TRUE(edit(page, CKPropPgTvFill::IDC_PASS_X)->GetModify());
    EXPECT_TRUE(page->m_bChanged) << "the page stays changed";
}

TEST_F(FillPage, ACancelledStyleLoadChangesNothing) {
    CZlFill* f = fill(1, {45 * kFillDeg, 5.0});
    CKPropPgTvFill* page = open();
    ASSERT_NE(page, nullptr);
    const QStringList before = shownParams(page);
    int menus = 0;
    // Setting a handler returns the previous one, which is put back below. The lambda refers to a
    // local of this test and must not stay installed after it. 1552 is the menu choice that loads
    // a style.
    const plat::PopupMenuHandler previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest&) {
        ++menus;
        return 1552u;
    });
    const plat::FileChooseHandler files = plat::setFileChooseHandler([](const plat::FileChooseRequest&) {
        // An empty optional stands for a cancelled file dialog.
        return std::optional<plat::FileChooseAnswer>();
    });
    QTest::mouseClick(page, Qt::RightButton, Qt::NoModifier, QPoint(page->width() - 3, page->height() - 3));
    spin(0);
    plat::setFileChooseHandler(files);
    plat::setPopupMenuHandler(previous);
    // Without this check the rest would also pass if the menu had never opened.
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(page->m_bStyleLoaded, 0);
    EXPECT_FALSE(page->m_bChanged);
    EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
    EXPECT_EQ(shownParams(page), before);
    EXPECT_EQ(values(f), (std::vector<double>{45 * kFillDeg, 5.0}));
}

TEST_F(FillPage, AStyleLoadGivesTheFilesDefaultsAndRevertTheSelectionsValues) {
    tvtest::ScopedTempHome home;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(u"dense.fl13"_s);
    CZlDef style;
    // The file gets values unlike both those of the hatching and each other, so a swapped or
    // missed parameter shows up on the page.
    style.ckGetDefFillDbl()->m_dVal[0] = 60 * kFillDeg;
    style.ckGetDefFillDbl()->m_dVal[1] = 12.0;
    style.ckGetDefFillDbl()->m_dVal[2] = 4.0;
    CqnInitValue writer(base());
    ASSERT_EQ(writer.WriteFile(&style, 8, path), 1);
    CZlFill* f = fill(3, {30 * kFillDeg, 10.0, 3.0});
    CKPropPgTvFill* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shownParams(page), (QStringList{u"30"_s, u"10"_s, u"3"_s}));
    UINT answer = 1552;
    // The answer is captured by reference, so each menu() call below picks its own entry without a
    // new handler: 1552 loads the style, 1553 reverts it.
    const plat::PopupMenuHandler previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest&) { return answer; });
    const plat::FileChooseHandler files = plat::setFileChooseHandler([&](const plat::FileChooseRequest&) {
        plat::FileChooseAnswer a;
        a.files = QStringList{path};
        return std::optional<plat::FileChooseAnswer>(a);
    });
    auto menu = [&](UINT choice) {
        answer = choice;
        QTest::mouseClick(page, Qt::RightButton, Qt::NoModifier, QPoint(page->width() - 3, page->height() - 3));
        spin(0);
    };
    menu(1552);
    EXPECT_EQ(page->m_bStyleLoaded, 1);
    EXPECT_EQ(shownParams(page), (QStringList{u"60"_s, u"12"_s, u"4"_s}));
    EXPECT_TRUE(sheet()->GetApplyButton()->isEnabled());
    EXPECT_EQ(values(f), (std::vector<double>{30 * kFillDeg, 10.0, 3.0})) << "nothing applied yet";
    menu(1553);
    EXPECT_EQ(page->m_bStyleLoaded, 0);
    EXPECT_EQ(shownParams(page), (QStringList{u"30"_s, u"10"_s, u"3"_s}));
    // The loaded defaults are gone: the pattern's defaults are the drawing's again.
    chooseEntry(combo(page), 2);
    double d[5] = {};
    base()->thisDef()->ckGetFillPatData_ByPatType(3, 1, 2, d);
    EXPECT_EQ(shownParams(page)[1].toDouble(), d[1]);
    // And the loaded ones reach the hatching on Apply.
    menu(1552);
    plat::setFileChooseHandler(files);
    plat::setPopupMenuHandler(previous);
    pressApply();
    const std::vector<double> v = values(f);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0], 60 * kFillDeg, 1e-15);
    EXPECT_EQ(v[1], 12.0);
    EXPECT_EQ(v[2], 4.0);
}

} // namespace
