// The text style page: the font record shown under the text font map (undefined, defined and
// disabled states), the font rule, the direction and slant written back only when their shown
// angle changes, the deferred apply of the text modify page and the immediate one of the font
// page, the style load through the file chooser and "元に戻す".

#include "propsheet_support.h"
#include "propsheet_style_support.h"

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_stytext.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/text/atext.h"
#include "tests/db/text_entity_support.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/profile_init.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

using namespace sheettest;

namespace {

// A text modify command with a fixed work font: the map given on each forced read, the
// applies counted with the font they saw.
class FontOp : public PageOp, public CKSelStyleEdit {
public:
    // The slant is in radians, 1.5707963267948966 being 90 degrees, and direction {1, 0} is 0
    // degrees. With font 1 the page enables bold and italic but disables character pitch and
    // slant.
    explicit FontOp(int pageKind) : PageOp(10401, {pageKind}, 0) {
        m_keepSel = TRUE;
        m_font.ckInitFontRef();
        m_font.m_dHeight = 3.5;
        m_font.m_dWidth = 3.0;
        m_font.m_dSlant = 1.5707963267948966;
        m_font.m_vtDir = {1.0, 0.0};
        m_font.m_iFont = 1;
    }
    int ckGetSelKind() override { return 10; }
    // The page gets a pointer to the command's own font, so what it writes there is what
    // ckApplyStyle() later copies. The map travels apart from the font, through the shared
    // ckTextFontMap().
    _CZlFont* ckGetSelFont(BOOL force) override {
        // A new command reads its selection once: the map is the selection's then.
        if (force || !m_read) ckTextFontMap() = m_map;
        // From now on an unforced call leaves the shared map alone, so marks the page has set in
        // it survive; a forced read puts m_map back.
        m_read = true;
        return &m_font;
    }
    // Font and map are copied at the moment of the call, since both can change afterwards. The
    // count shows whether a change was applied too early or twice.
    BOOL ckApplyStyle() override {
        ++applied;
        m_applied = m_font;
        m_appliedMap = ckTextFontMap();
        return TRUE;
    }
    _CZlFont m_font;
    _CZlFontMap m_map;
    _CZlFont m_applied;
    _CZlFontMap m_appliedMap;
    int applied = 0;
    bool m_read = false;
};

class StyTextPage : public SheetTest {
protected:
    // Both maps are shared between tests, so they start from their default state; a mark left over
    // would change which fields show as undefined or disabled.
    void SetUp() override {
        SheetTest::SetUp();
        ckTextFontMap() = _CZlFontMap();
        ckStyleAttrMap() = _CZlEntAttrMAP();
    }
    void TearDown() override {
        SheetTest::TearDown();
        ckTextFontMap() = _CZlFontMap();
    }
    // Opens the page of the command; a selected line stands for the selection count.
    template <class Page, class Op>
    Page* open(Op* op) {
        // A test that has selected its own texts keeps just those. Otherwise a line is added and
        // everything is selected, including lines that earlier passes of the same loop left in the
        // group.
        if (group()->ckGetSelCn() == 0) {
            addLine({0.0, 0.0}, {10.0, 0.0});
            group()->ckSelOnAll();
        }
        begin(op);
        sheetFrame()->ckShow(8);
        spin(0);
        CKPropSheet* s = sheet();
        // The page is found by its type, not by a fixed index. Without a sheet the loop does not
        // run and the caller gets null, which it must assert against.
        for (int i = 0; s && i < s->GetPageCount(); ++i)
            if (auto* p = dynamic_cast<Page*>(s->GetPage(i))) {
                s->SetActivePage(i);
                spin(0);
                return p;
            }
        return nullptr;
    }
    static QWidget* item(QWidget* page, int id) { return tvui::GetDlgItem(page, id); }
    // Two control classes carry the undefined state. A missing control, or one of another class,
    // answers false just as a defined value does.
    static bool undefined(QWidget* page, int id) {
        QWidget* w = item(page, id);
        if (auto* e = dynamic_cast<CqnEdit*>(w)) return e->IsUnDefState();
        if (auto* c = dynamic_cast<CqnComboBox*>(w)) return c->IsUnDefState();
        return false;
    }
    static double shown(QWidget* page, int id) { return qobject_cast<QLineEdit*>(item(page, id))->text().toDouble(); }
    // Types into the edit (after a click that ends an undefined state) and presses Enter.
    static void typeInto(QWidget* page, int id, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(item(page, id));
        // A failed ASSERT leaves just this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_NE(e, nullptr);
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(3, 3));
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        spin(0);
    }
    // Hides SheetTest::pressApply(), which also demands a visible button; here an enabled one is
    // enough.
    void pressApply() {
        QWidget* apply = sheet()->GetApplyButton();
        ASSERT_NE(apply, nullptr);
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        spin(0);
    }
};

TEST_F(StyTextPage, MapBytesGiveUndefinedDefinedAndDisabledHeight) {
    struct Case {
        BYTE byte;
        bool undef, enabled, written;
    };
    // Bit 0x80 gives the undefined state and 0x40 the disabled one, and 0xC0 gives both. An
    // undefined height can still be typed into. 0x81 must look just like 0x80: bit 0x01 does not
    // make the height defined.
    for (const Case& c : {Case{0x00, false, true, true}, Case{0x80, true, true, false}, Case{0x81, true, true, false},
                          Case{0x40, false, false, false}, Case{0xC0, true, false, false}}) {
        SCOPED_TRACE(int(c.byte));
        auto* op = new FontOp(10011);
        op->ckSetSelFlag(TRUE);
        // Set before open(), because the command copies m_map into the shared map on its first
        // read.
        op->m_map.m_by[_CZlFontMap::HEIGHT] = c.byte;
        auto* page = open<CKPropPgTvStyText>(op);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(bool(undefined(page, CKPropPgStyText::IDC_HEIGHT)), c.undef);
        EXPECT_EQ(item(page, CKPropPgStyText::IDC_HEIGHT)->isEnabled(), c.enabled);
        // An undefined height still holds its number, 3.5, as the edit's text; a disabled one
        // reads as 0 although the font keeps 3.5.
        EXPECT_DOUBLE_EQ(shown(page, CKPropPgStyText::IDC_HEIGHT), (c.byte & 0x40) ? 0.0 : 3.5);
        // The line spacing is typed; Apply writes it and, when defined, the height.
        if (c.enabled && !c.undef) typeInto(page, CKPropPgStyText::IDC_HEIGHT, QStringLiteral("7.25"));
        // Typed in all five cases, so that Apply has a change to write even where the height
        // cannot be edited.
        typeInto(page, CKPropPgStyText::IDC_LINEPITCH, QStringLiteral("4"));
        EXPECT_EQ(op->applied, 0) << "changes wait for Apply";
        pressApply();
        ASSERT_EQ(op->applied, 1);
        EXPECT_DOUBLE_EQ(op->m_applied.m_dLinePitch, 4.0);
        // With 0x00 the typed 7.25 arrives. With 0x40 the page shows 0, yet the font must keep
        // 3.5: the shown number may not be written back.
        EXPECT_DOUBLE_EQ(op->m_applied.m_dHeight, c.written ? 7.25 : 3.5);
        EXPECT_EQ(op->m_appliedMap.m_by[_CZlFontMap::LINEPITCH] & 0x01, 0x01);
        // Bit 0x01 ends up set for 0x00 and 0x40 and clear for 0x80, 0x81 and 0xC0, so 0x81 has to
        // lose the bit it came with.
        EXPECT_EQ(op->m_appliedMap.m_by[_CZlFontMap::HEIGHT] & 0x01, c.undef ? 0 : 1);
        doc->ckClearSel(0, 2, 0);
    }
}

TEST_F(StyTextPage, StrokeFontAndWidthSwitchEnableTheControls) {
    struct Case {
        int font, widthSwitch;
        bool bold, width, pitch;
    };
    // Width is disabled in one case alone, font 1 with the switch at 0. Bold, italic, character
    // pitch and slant follow the font and ignore the switch.
    for (const Case& c : {Case{0, 0, false, true, true}, Case{1, 0, true, false, false}, Case{0, 1, false, true, true},
                          Case{1, 1, true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.font << " " << c.widthSwitch);
        base()->ckGetCZlEnv()->kSetEnvWinFontWd(c.widthSwitch);
        auto* op = new FontOp(10011);
        op->ckSetSelFlag(TRUE);
        op->m_font.m_iFont = c.font;
        auto* page = open<CKPropPgTvStyText>(op);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(item(page, CKPropPgStyText::IDC_BOLD)->isEnabled(), c.bold);
        EXPECT_EQ(item(page, CKPropPgStyText::IDC_ITALIC)->isEnabled(), c.bold);
        EXPECT_EQ(item(page, CKPropPgStyText::IDC_WIDTH)->isEnabled(), c.width);
        EXPECT_EQ(item(page, CKPropPgStyText::IDC_CHARPITCH)->isEnabled(), c.pitch);
        EXPECT_EQ(item(page, CKPropPgStyText::IDC_SLANT)->isEnabled(), c.pitch);
        doc->ckClearSel(0, 2, 0);
    }
    // The switch lives in the base's environment, not in the command, so it is put back by hand.
    base()->ckGetCZlEnv()->kSetEnvWinFontWd(0);
}

TEST_F(StyTextPage, DirectionShownInDegreesAndWrittenOnlyWhenChanged) {
    struct Case {
        tagDVT2D dir;
        double degrees;
    };
    // Straight down is shown as -90, not 270, and straight left as 180, not -180.
    for (const Case& c : {Case{{-1.0, 0.0}, 180.0}, Case{{0.0, -1.0}, -90.0}, Case{{1.0, 0.0}, 0.0}}) {
        auto* op = new FontOp(10011);
        op->ckSetSelFlag(TRUE);
        op->m_font.m_vtDir = c.dir;
        auto* page = open<CKPropPgTvStyText>(op);
        ASSERT_NE(page, nullptr);
        EXPECT_DOUBLE_EQ(shown(page, CKPropPgStyText::IDC_ANGLE), c.degrees);
        doc->ckClearSel(0, 2, 0);
    }
    // A direction a hair off its shown angle stays as stored when the page applies; 90 typed
    // gives the cosine of 90 degrees.
    auto* op = new FontOp(10011);
    op->ckSetSelFlag(TRUE);
    op->m_font.m_vtDir = {std::cos(0.3 + 1e-12), std::sin(0.3 + 1e-12)};
    // Compared below with EXPECT_EQ and no tolerance: a vector rebuilt from the shown angle could
    // differ in its last digits, and that would count as a change.
    const tagDVT2D kept = op->m_font.m_vtDir;
    auto* page = open<CKPropPgTvStyText>(op);
    ASSERT_NE(page, nullptr);
    typeInto(page, CKPropPgStyText::IDC_LINEPITCH, QStringLiteral("2"));
    pressApply();
    ASSERT_EQ(op->applied, 1);
    EXPECT_EQ(op->m_applied.m_vtDir.x, kept.x);
    EXPECT_EQ(op->m_applied.m_vtDir.y, kept.y);
    EXPECT_EQ(op->m_applied.m_dSlant, 1.5707963267948966) << "the slant shown as 90 keeps its radians";
    // Enter in the angle edit, the last of the row, applies.
    typeInto(page, CKPropPgStyText::IDC_ANGLE, QStringLiteral("90"));
    ASSERT_EQ(op->applied, 2);
    // The cosine of the double nearest to 90 degrees is about 6.1e-17. The tolerance of 1e-30 is
    // tight enough to reject an x rounded to 0.
    EXPECT_NEAR(op->m_applied.m_vtDir.x, 6.123233995736766e-17, 1e-30);
    EXPECT_EQ(op->m_applied.m_vtDir.y, 1.0);
}

TEST_F(StyTextPage, FontPageAppliesEachComboChangeAtOnce) {
    auto* op = new FontOp(10012);
    auto* page = open<CKPropPgTvFont>(op);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->m_bDeferApply);
    auto* mirror = qobject_cast<QComboBox*>(item(page, CKPropPgStyText::IDC_MIRROR));
    ASSERT_NE(mirror, nullptr);
    // One pick must give exactly one apply; a second notification from the combo would raise the
    // count to 2.
    styletest::pickEntry(mirror, 1);
    EXPECT_EQ(op->applied, 1) << "no Apply needed";
    EXPECT_EQ(op->m_applied.ckIsMirror(), 1);
}

TEST_F(StyTextPage, StyleLoadCancelLeavesEverythingRevertRestoresMaps) {
    auto* op = new FontOp(10011);
    op->ckSetSelFlag(TRUE);
    // The width starts undefined, so a load that defines the fields can be told from one that was
    // cancelled.
    op->m_map.m_by[_CZlFontMap::WIDTH] = 0x80;
    auto* page = open<CKPropPgTvStyText>(op);
    ASSERT_NE(page, nullptr);
    const _CZlFontMap opening = ckTextFontMap();
    const _CZlFont font = op->m_font;
    QString file;
    plat::FileChooseHandler previous = plat::setFileChooseHandler([&](const plat::FileChooseRequest&) {
        // An empty optional stands for a cancelled chooser. The file name is captured by
        // reference, so the same handler cancels the first time and answers once the name is set.
        if (file.isEmpty()) return std::optional<plat::FileChooseAnswer>();
        return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{file}, 0});
    });
    UINT command = CKPropPgStyleB::ID_STYLE_LOAD;
    plat::PopupMenuHandler previousMenu = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest&) { return command; });
    const auto rightClick = [&] {
        // Two pixels in from the bottom right corner, to hit the page itself and not one of its
        // controls.
        QTest::mouseClick(page, Qt::RightButton, {}, QPoint(page->width() - 2, page->height() - 2));
        spin(0);
    };
    rightClick();
    EXPECT_FALSE(page->m_bChanged);
    EXPECT_TRUE(undefined(page, CKPropPgStyText::IDC_WIDTH));
    EXPECT_TRUE(op->m_font == font);

    QTemporaryDir dir;
    // A copy is edited, so the base keeps its own defaults. Height 9 differs from the command's
    // 3.5 and can reach the page only through the file.
    CZlDef def(*base()->thisDef());
    def.m_text.m_dVal[0] = 9.0;
    def.m_text.m_byE[0] = 2;
    def.m_text.m_byKind = 1;
    file = QDir(dir.path()).filePath(QStringLiteral("t.Te13"));
    {
        // The inner scope destroys the writer before the file is loaded.
        CkProfileInitValue writer(base());
        ASSERT_TRUE(writer.WriteData(&def, file, 4));
    }
    rightClick();
    EXPECT_TRUE(page->m_bChanged);
    EXPECT_FALSE(undefined(page, CKPropPgStyText::IDC_WIDTH));
    EXPECT_DOUBLE_EQ(shown(page, CKPropPgStyText::IDC_HEIGHT), 9.0);
    EXPECT_EQ(qobject_cast<QComboBox*>(item(page, CKPropPgStyText::IDC_BOLD))->currentIndex(), 1);
    EXPECT_EQ(qobject_cast<QComboBox*>(item(page, CKPropPgStyText::IDC_REFPOINT))->currentText(), QStringLiteral(u"左下"));
    pressApply();
    EXPECT_DOUBLE_EQ(op->m_applied.m_dHeight, 9.0);
    // The map must differ from the opening one by now, or the comparison after the revert would
    // prove nothing.
    EXPECT_NE(std::memcmp(&ckTextFontMap(), &opening, sizeof opening), 0);
    command = CKPropPgStyleB::ID_STYLE_REVERT;
    rightClick();
    for (int i = 0; i < _CZlFontMap::SIZE; ++i) EXPECT_EQ(ckTextFontMap().m_by[i], opening.m_by[i]) << i;
    // Both handlers refer to locals of this test, so they must be replaced before those go out of
    // scope.
    plat::setFileChooseHandler(std::move(previous));
    plat::setPopupMenuHandler(std::move(previousMenu));
}

// The text modify command over real texts: the style side read from the selection.
class TextStyleOp : public PageOp, public CKSelStyleCache {
public:
    // The cache is given the address of the shared map, so what it finds in the selection reaches
    // the page through the same map that FontOp fills by hand.
    explicit TextStyleOp(CZlEntGrp* group) : PageOp(10401, {10011}, 0), CKSelStyleCache(group, &ckTextFontMap(), false) {
        m_keepSel = TRUE;
    }
    int ckGetSelKind() override { return 10; }
};

TEST_F(StyTextPage, DifferingHeightsStayWhileTheTypedWidthReachesBothTexts) {
    for (const double scale : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(scale);
        CZlAText* texts[2];
        for (int i = 0; i < 2; ++i) {
            // The heights are 3.5 and 4.5 times the scale and the widths are equal, so height is
            // undefined and width defined. At scale 1e-3 the heights 0.0035 and 0.0045 must still
            // count as different.
            auto* e = new CZlAText(_CZlEntAttr(), {0.0, 10.0 * i * scale}, texttest::strokeFont((3.5 + i) * scale, 3.0 * scale),
                                   QStringLiteral("abc"));
            base()->ckOnCmdBegin(1, 0, nullptr);
            group()->ckInc(e, 1, 0, nullptr);
            base()->ckOnCmdEnd(1, nullptr);
            e->_ckSelOn();
            group()->_ckIncSelCnAr(e, group()->ckGetEntCn() - 1);
            texts[i] = e;
        }
        auto* op = new TextStyleOp(group());
        op->ckSetSelFlag(TRUE);
        auto* page = open<CKPropPgTvStyText>(op);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(undefined(page, CKPropPgStyText::IDC_HEIGHT));
        EXPECT_FALSE(undefined(page, CKPropPgStyText::IDC_WIDTH));
        if (scale == 1.0) {
            EXPECT_TRUE(sheetFrame()->grab().toImage().save(tvtest::artifactPath(QStringLiteral("propsheet_stytext.png"))));
        }
        // QString::number() writes six significant digits, so at scale 1e7 the typed text is
        // "2e+07" and the edit has to accept an exponent.
        typeInto(page, CKPropPgStyText::IDC_LINEPITCH, QString::number(2.0 * scale));
        pressApply();
        for (int i = 0; i < 2; ++i) {
            const _CZlFont* f = texts[i]->ckVGet_CZlFont(0);
            ASSERT_NE(f, nullptr);
            EXPECT_DOUBLE_EQ(f->m_dHeight, (3.5 + i) * scale) << "the undefined height stays per text";
            // The tolerance grows with the scale: 1e-12 at 1e-3 and 0.01 at 1e7.
            EXPECT_NEAR(f->m_dLinePitch, 2.0 * scale, 1e-9 * scale);
        }
        // One undo step brings both line spacings back.
        USHORT type = 0;
        base()->ckOnEditUndo(type);
        EXPECT_DOUBLE_EQ(texts[0]->ckVGet_CZlFont(0)->m_dLinePitch, texts[1]->ckVGet_CZlFont(0)->m_dLinePitch);
        EXPECT_NE(texts[0]->ckVGet_CZlFont(0)->m_dLinePitch, 2.0 * scale);
        // Drops these two texts from the selection; otherwise the next scale would work on four
        // texts of mixed sizes.
        doc->ckClearSel(0, 2, 0);
    }
}

} // namespace
