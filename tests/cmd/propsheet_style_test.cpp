// The attribute style pages over the select-and-modify commands: the undefined state of
// differing attributes, Apply of the chosen ones as one step (over a stand-in command and over
// the real select command), the construction-mode rules, the typed layer, style loads by family
// through the file chooser, and "元に戻す".

#include "propsheet_support.h"
#include "propsheet_style_support.h"

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_style.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/or_combo_family.h"
#include "ui/kit/qn_message_box.h"
#include "ui/settings/profile_init.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace sheettest;
using namespace styletest;

namespace {

// A select-and-modify command with the style page: its common attribute read from the
// selection (or a fixed record and map), applied as one step.
class StyleOp : public PageOp, public CKSelStyleEdit {
public:
    // The group may be null; reads then return null and an apply returns FALSE. m_keepSel is set
    // for the selection that the lines were given before the command began.
    StyleOp(CZlEntGrp* group, int pageKind) : PageOp(10401, {pageKind}, 0), m_group(group) { m_keepSel = TRUE; }
    int ckGetSelKind() override { return 0; }
    // Works in two ways. With m_fixed the prepared record is handed out and the group is not
    // looked at; otherwise the selection is read once and kept in m_attr. The page gets a pointer
    // to m_attr itself, so what it writes there is still present when ckChxSelAttr hands the
    // record to the group.
    _CZlEntAttr* ckGetEntAttr(int refresh) override {
        if (m_fixed) {
            // A plain read leaves the shared map alone, because by then it may carry marks for
            // what the user chose. Copying m_fixedMap here without a refresh would wipe them.
            if (refresh) CKOpSelect::ckSharedAttrMap() = m_fixedMap;
            return &m_attr;
        }
        // Null tells the caller that there is no common attribute, either without a group or with
        // an empty selection.
        if (!m_group || m_group->ckGetSelCn() == 0) return nullptr;
        // The first call reads even without refresh. Clearing m_read from a test has the same
        // effect as a forced refresh on the next call.
        if (refresh || !m_read) {
            _CZlEntAttrMAP& map = CKOpSelect::ckSharedAttrMap();
            // The map starts empty, so no mark from an earlier read goes into the merge of the
            // selected entities.
            map = _CZlEntAttrMAP();
            // When nothing could be read m_read stays false, so the next call tries again. The
            // shared map has already been emptied by then.
            if (m_group->ckGetSelEntAttr(&m_attr, &map) <= 0) return nullptr;
            // Just the lowest flag bit is kept: a merged flag of 0x7 would become 0x1.
            m_attr.m_wFlag &= WORD(0x1);
            m_read = true;
        }
        return &m_attr;
    }
    // Counts the request before deciding whether it can be carried out. Over a fixed record the
    // count goes up but FALSE comes back and no entity changes, so applied means calls and not
    // successes.
    BOOL ckChxSelAttr(int) override {
        ++applied;
        if (m_fixed || !m_group) return FALSE;
        // The values come from m_attr and the choice of attributes from the shared map. With
        // colour marked and pen unmarked, lines with pens 1 and 4 both take the new colour and
        // keep their pens.
        return m_group->ckCmdChxEntAttr(m_attr, CKOpSelect::ckSharedAttrMap(), 0, nullptr) ? TRUE : FALSE;
    }
    BOOL ckSelHasNonLeader() override { return m_nonLeader; }
    // The page works on the records held in this command, not on copies, which lets a test read
    // the result of a load straight from m_font and m_ptr.
    _CZlFont* ckGetSelFont(BOOL) override { return &m_font; }
    _CZlPointrerAttr* ckGetSelPtrAttr(BOOL) override { return &m_ptr; }
    _CZlFont m_font;
    _CZlPointrerAttr m_ptr;
    CZlEntGrp* m_group;
    _CZlEntAttr m_attr;
    bool m_read = false;
    // Has to be set before the page is opened, as must m_attr and m_fixedMap, because opening
    // already reads the record.
    bool m_fixed = false;
    _CZlEntAttrMAP m_fixedMap;
    BOOL m_nonLeader = TRUE;
    int applied = 0;
};

// Runs the style pages over lines that are selected before the command starts. The shared
// attribute map outlives a single test, so it is emptied on both sides of each one.
class StylePage : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // Two kinds are replaced by stubs. Null for the rest leaves the style pages under test to
        // be the real ones.
        CKPropSheet::ckSetPageMaker([](int kind) -> CKPropPage* {
            if (kind == 10031 || kind == 10009) return new StubPage(kind);
            return nullptr;
        });
        CkColorComboBox::_ResetUsedColor();
        CKOpSelect::ckSharedAttrMap() = _CZlEntAttrMAP();
    }
    void TearDown() override {
        // The base teardown goes first, so whatever it still writes to the shared map is cleared
        // after it.
        SheetTest::TearDown();
        CKOpSelect::ckSharedAttrMap() = _CZlEntAttrMAP();
    }
    // A selected line with the attribute's colour, pen and layer.
    CZlEnt* line(int colour, int pen, int layer, double y = 0.0) {
        // The arguments are attribute values counted from 1, while the combos count entries from
        // 0: pen 4 here is entry 3 in the list.
        _CZlEntAttr attr;
        attr.m_mcColor1 = MCOLOR(colour);
        attr.m_byPen1 = BYTE(pen);
        attr.m_byLType = 1;
        attr.m_wLayer = WORD(layer);
        attr.m_byColorC = 18;
        auto* e = new CZlLine(attr, {0.0, y}, {10.0, y});
        // The line is entered in a command of its own. A later undo of an apply therefore returns
        // the attributes and leaves the line in place for the checks.
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(e, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        // Selection is kept twice, as a mark on the entity and as an entry in the group's list,
        // and both are set here. The index takes the new entity to be the last one: with two
        // entities in the group it is 1.
        e->_ckSelOn();
        group()->_ckIncSelCnAr(e, group()->ckGetEntCn() - 1);
        return e;
    }
    // The style page of the sheet, shown.
    template <class Page = CKPropPgStyleB>
    Page* stylePage() {
        // Finds the page by its class instead of its position. A derived page matches too, so the
        // default argument also finds the pointer page that another test asks for as
        // CKPropPgStyleM. Null comes back without a sheet or without such a page.
        CKPropSheet* s = sheet();
        if (!s) return nullptr;
        for (int i = 0; i < s->GetPageCount(); ++i)
            if (auto* p = dynamic_cast<Page*>(s->GetPage(i))) {
                s->SetActivePage(i);
                spin(0);
                return p;
            }
        return nullptr;
    }
    template <class Page = CKPropPgStyleB>
    Page* open(StyleOp* op) {
        // What the page is to see at opening, such as the selection flag, the fixed record or the
        // selected lines, has to be in place before this call.
        m_op = begin(op);
        sheetFrame()->ckShow(8);
        spin(0);
        return stylePage<Page>();
    }
    // Null for a missing control or one that is not a combo; pickEntry and typeLayer check for
    // that before use.
    static QComboBox* combo(QWidget* page, int id) { return qobject_cast<QComboBox*>(tvui::GetDlgItem(page, id)); }
    // The two combo families report the undefined state through different calls. A missing control
    // or another kind of widget counts as defined.
    static bool undefined(QWidget* page, int id) {
        QWidget* w = tvui::GetDlgItem(page, id);
        if (auto* c = dynamic_cast<CqnComboBox*>(w)) return c->IsUnDefState();
        if (auto* o = dynamic_cast<CorComboBox*>(w)) return o->GetUndef();
        return false;
    }
    // Opens the combo's list and clicks the entry, as the user does.
    static void pick(QWidget* page, int id, int index) { pickEntry(combo(page, id), index); }
    static void typeLayer(QWidget* page, const QString& text) {
        QComboBox* c = combo(page, CKPropPgStyleB::IDC_LAYER);
        ASSERT_NE(c, nullptr);
        QLineEdit* e = c->lineEdit();
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        // Deleting the old text first matters for the empty case: typing nothing over a selection
        // would leave "L2" in the field.
        QTest::keyClick(e, Qt::Key_Delete);
        if (!text.isEmpty()) QTest::keyClicks(e, text);
        // Return enters the text, and the spin lets the page finish its reaction before the caller
        // looks at messages or the combo.
        QTest::keyClick(e, Qt::Key_Return);
        spin(0);
    }
    void pressApply() {
        QWidget* apply = sheet()->GetApplyButton();
        // A failed ASSERT leaves just this helper, not the test that called it. The test then goes
        // on to its own checks, which show that nothing was applied.
        ASSERT_NE(apply, nullptr);
        ASSERT_TRUE(apply->isVisible());
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        spin(0);
    }
    // The right button released on the page with the menu answered by command.
    static QStringList menuCommand(QWidget* page, UINT command) {
        // The answer is given whatever the menu holds, so a command can be sent even if no entry
        // offers it. The handler stays in place until the spin is over, and the texts returned
        // tell which entries were shown.
        ChooseMenu menu(command);
        QTest::mouseClick(page, Qt::RightButton, {}, QPoint(page->width() - 3, page->height() - 3));
        spin(0);
        return menu.shown;
    }
    static QList<CqnMessageBox*> messageWindows() {
        QList<CqnMessageBox*> out;
        // Hidden boxes are skipped, so a message that was closed but still exists is not counted
        // for the next case.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w); m && m->isVisible()) out.append(m);
        return out;
    }
    static void closeMessages() {
        // The loop runs over a list built beforehand, so windows that vanish while closing do not
        // disturb it.
        for (CqnMessageBox* m : messageWindows()) m->close();
    }
    // An all-items (or family) setting file of the drawing's defaults changed by edit.
    QString styleFile(const QString& name, int family, const std::function<void(CZlDef&)>& edit) {
        // The edit goes to a copy. The new values reach the page through the written file and not
        // through the drawing's current defaults.
        CZlDef def(*base()->thisDef());
        edit(def);
        const QString file = QDir(m_dir.path()).filePath(name);
        CkProfileInitValue writer(base());
        // A failed write is reported but the path is still returned, so the caller carries on and
        // its own checks may fail as well.
        EXPECT_TRUE(writer.WriteData(&def, file, family));
        return file;
    }
    StyleOp* m_op = nullptr;
    // The directory and the setting files in it are removed together with the fixture, so a path
    // from styleFile is good for one test.
    QTemporaryDir m_dir;
};

TEST_F(StylePage, ChosenColourAppliedToEveryLineUndefinedOnesUntouched) {
    CZlEnt* a = line(3, 1, 1);
    // Differs from the first line in colour and pen but shares its layer. This gives two undefined
    // controls and one defined control from the same selection.
    CZlEnt* b = line(5, 4, 1, 5.0);
    auto* op = new StyleOp(group(), 10002);
    // With the flag set the page collects choices until Apply. Left out, as in the style-load
    // test, changes go to the entities at once.
    op->ckSetSelFlag(TRUE);
    CKPropPgStyleB* page = open(op);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(undefined(page, CKPropPgStyleB::IDC_COLOR1));
    EXPECT_TRUE(undefined(page, CKPropPgStyleB::IDC_PEN1));
    EXPECT_FALSE(undefined(page, CKPropPgStyleB::IDC_LAYER));
    EXPECT_FALSE(page->ckIsNeedStyLoadButton()) << "a command that waits for Apply has no style-load button";
    EXPECT_TRUE(sheetFrame()->grab().toImage().save(tvtest::artifactPath(QStringLiteral("propsheet_style_undefined.png"))));

    // Choosing waits for Apply.
    pick(page, CKPropPgStyleB::IDC_COLOR1, 1);
    EXPECT_FALSE(undefined(page, CKPropPgStyleB::IDC_COLOR1));
    EXPECT_EQ(op->applied, 0);
    EXPECT_EQ(a->m_mcColor1, MCOLOR(3));
    const bool undoBefore = base()->ckIsUndoAble();
    pressApply();
    EXPECT_EQ(op->applied, 1);
    const _CZlEntAttrMAP& map = CKOpSelect::ckSharedAttrMap();
    // The low bit marks an attribute as chosen. It is set by the pick, which is why colour is
    // applied while the still undefined pen is passed over.
    EXPECT_EQ(map.m_by[_CZlEntAttrMAP::COLOR1] & 0x01, 0x01);
    EXPECT_EQ(map.m_by[_CZlEntAttrMAP::PEN1] & 0x01, 0x00) << "an undefined attribute is not checked";
    EXPECT_EQ(a->m_mcColor1, MCOLOR(2));
    EXPECT_EQ(b->m_mcColor1, MCOLOR(2));
    EXPECT_EQ(a->m_byPen1, 1);
    EXPECT_EQ(b->m_byPen1, 4);
    EXPECT_TRUE(base()->ckIsUndoAble());
    (void)undoBefore;
    // One undo step brings both colours back.
    USHORT type = 0;
    // Both lines went to 2 in the apply, from 3 and from 5. With one undo step per line, this
    // single call would leave one of them at 2.
    base()->ckOnEditUndo(type);
    EXPECT_EQ(a->m_mcColor1, MCOLOR(3));
    EXPECT_EQ(b->m_mcColor1, MCOLOR(5));
}

TEST_F(StylePage, ConstructionEntityChoiceSwitchesTheControls) {
    line(3, 1, 1);
    auto* op = new StyleOp(group(), 10002);
    op->ckSetSelFlag(TRUE);
    CKPropPgStyleB* page = open(op);
    ASSERT_NE(page, nullptr);
    const auto enabled = [&](int id) { return tvui::GetDlgItem(page, id)->isEnabled(); };
    struct Case {
        int mode;
        bool colour, pen, ltype, colourC;
    };
    // Mode 1 comes first, so that mode 0 then has to enable again what was switched off. The layer
    // stays usable in both.
    for (const Case& c : {Case{1, false, false, false, true}, Case{0, true, true, true, false}}) {
        pick(page, CKPropPgStyleB::IDC_MODE, c.mode);
        EXPECT_EQ(enabled(CKPropPgStyleB::IDC_COLOR1), c.colour) << c.mode;
        EXPECT_EQ(enabled(CKPropPgStyleB::IDC_PEN1), c.pen) << c.mode;
        EXPECT_EQ(enabled(CKPropPgStyleB::IDC_LTYPE), c.ltype) << c.mode;
        EXPECT_EQ(enabled(CKPropPgStyleB::IDC_COLORC), c.colourC) << c.mode;
        EXPECT_TRUE(enabled(CKPropPgStyleB::IDC_LAYER));
    }
}

TEST_F(StylePage, TypedLayerTakenOrRefusedWithMessage) {
    struct Case {
        const char* text;
        int layer; // 0: refused
    };
    // A number from 1 to 255 is taken, with or without a leading L in either case. 255 and 256
    // test the upper limit from both sides, 0 the lower one, and the forty digits exceed what an
    // integer can hold.
    const Case cases[] = {{"L12", 12}, {"l12", 12}, {"12", 12}, {"255", 255}, {"0", 0}, {"256", 0}, {"", 0},
                          {"1234567890123456789012345678901234567890", 0}, {"L", 0}, {"x3", 0}};
    CZlEnt* a = line(3, 1, 2);
    auto* op = new StyleOp(group(), 10002);
    op->ckSetSelFlag(TRUE);
    CKPropPgStyleB* page = open(op);
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from layer 2.
        a->m_wLayer = 2;
        // One page serves the whole table, so its state is rebuilt for each case: the cached
        // record is dropped, the map emptied and the page updated. Without the dropped cache the
        // page would still show the layer typed in the case before.
        op->m_read = false;
        CKOpSelect::ckSharedAttrMap() = _CZlEntAttrMAP();
        page->ckUpdateApply(TRUE);
        // Counter and modified flag are cleared after the update, so the checks below see the
        // effect of the typing alone.
        op->applied = 0;
        doc->SetModifiedFlag(FALSE);
        // Layer 2 is entry 1. This confirms the reset before the typing starts.
        ASSERT_EQ(combo(page, CKPropPgStyleB::IDC_LAYER)->currentIndex(), 1);
        typeLayer(page, QString::fromLatin1(c.text));
        const QList<CqnMessageBox*> shown = messageWindows();
        if (c.layer == 0) {
            // Has to hold before shown[0] is read, since the list is empty when no message came
            // up.
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0]->text(), QStringLiteral(u"数値の入力範囲は 1≦ｎ≦255 です。"));
            EXPECT_EQ(combo(page, CKPropPgStyleB::IDC_LAYER)->currentIndex(), 1) << "the previous layer is kept";
            EXPECT_EQ(combo(page, CKPropPgStyleB::IDC_LAYER)->lineEdit()->text(), QStringLiteral("L2"));
            EXPECT_EQ(op->applied, 0);
            EXPECT_FALSE(page->m_bLayerChanged);
            EXPECT_FALSE(doc->IsModified());
        } else {
            EXPECT_TRUE(shown.isEmpty());
            // Entry and layer differ by one: "L12", "l12" and "12" end at entry 11, and "255" at
            // entry 254.
            EXPECT_EQ(combo(page, CKPropPgStyleB::IDC_LAYER)->currentIndex(), c.layer - 1);
            // The display filter is brought up to date at once: the document is modified.
            EXPECT_FALSE(page->m_bLayerChanged);
            EXPECT_TRUE(doc->IsModified());
            EXPECT_EQ(a->m_wLayer, 2) << "the entities move only with Apply";
            pressApply();
            EXPECT_EQ(a->m_wLayer, c.layer);
        }
        // A message left open would be counted again in the next case and break its check for one
        // window or none.
        closeMessages();
    }
}

TEST_F(StylePage, StyleLoadCancelledChangesNothingRevertRestoresTheMaps) {
    CZlEnt* a = line(3, 1, 1);
    CZlEnt* b = line(5, 1, 1, 5.0);
    auto* op = new StyleOp(group(), 10002);
    CKPropPgStyleB* page = open(op);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->ckIsNeedStyLoadButton()) << "a command that applies at once loads styles itself";
    // Taken after opening, because the opening itself reads the selection into the map. This is
    // the state that the revert has to reach.
    const _CZlEntAttrMAP opening = CKOpSelect::ckSharedAttrMap();
    // Copies the attribute part of each entity. The comparisons below cast to the same base, so
    // they cover those bytes and not the geometry.
    const _CZlEntAttr attrA = *a, attrB = *b;
    {
        // The braces are needed: with round brackets this would declare a function. The block also
        // ends the handler before the second chooser is installed.
        ChooseFile chooser{QString()};
        const QStringList shown = menuCommand(page, CKPropPgStyleB::ID_STYLE_LOAD);
        EXPECT_EQ(shown, (QStringList{QStringLiteral(u"ｽﾀｲﾙ読込"), QStringLiteral(u"元に戻す")}));
        // Shows that the chooser was really reached, so the unchanged state comes from the cancel
        // and not from a menu command that did nothing.
        EXPECT_EQ(chooser.asked, 1);
    }
    EXPECT_EQ(std::memcmp(&CKOpSelect::ckSharedAttrMap(), &opening, sizeof opening), 0);
    EXPECT_EQ(std::memcmp(static_cast<_CZlEntAttr*>(a), &attrA, sizeof attrA), 0);
    EXPECT_EQ(std::memcmp(static_cast<_CZlEntAttr*>(b), &attrB, sizeof attrB), 0);
    EXPECT_EQ(op->applied, 0);

    // A load applies at once; "元に戻す" brings the maps of the opening back.
    const QString file = styleFile(QStringLiteral("all.De13"), 0, [](CZlDef& d) {
        // The values differ from those of both lines, colours 3 and 5, pen 1 and line type 1, so a
        // match later can come from the file alone.
        d.ckSetDefColor(MCOLOR(6));
        d.ckSetDefPen(7);
        d.ckSetDefLType(3);
    });
    {
        ChooseFile chooser(file);
        menuCommand(page, CKPropPgStyleB::ID_STYLE_LOAD);
    }
    EXPECT_EQ(op->applied, 1);
    EXPECT_EQ(a->m_mcColor1, MCOLOR(6));
    EXPECT_EQ(b->m_byPen1, 7);
    EXPECT_EQ(b->m_byLType, 3);
    // The load must have altered the map first; otherwise the comparison after the revert would
    // hold even if the revert did nothing.
    EXPECT_NE(std::memcmp(&CKOpSelect::ckSharedAttrMap(), &opening, sizeof opening), 0);
    menuCommand(page, CKPropPgStyleB::ID_STYLE_REVERT);
    EXPECT_EQ(std::memcmp(&CKOpSelect::ckSharedAttrMap(), &opening, sizeof opening), 0);
    EXPECT_TRUE(page->m_bChanged);
}

TEST_F(StylePage, RealSelectCommandAppliesToBothLines) {
    CZlEnt* a = line(3, 2, 1);
    CZlEnt* b = line(5, 2, 1, 5.0);
    auto* op = new CKOpSelect;
    start(op, ID_SELECT);
    // The real command is started without the open helper, so its property sheet is requested here
    // before the page can be looked up.
    doc->ckChangePropSheet(1, 0);
    sheetFrame()->ckShow(8);
    spin(0);
    CKPropPgStyleB* page = stylePage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(undefined(page, CKPropPgStyleB::IDC_COLOR1));
    // Both lines have pen 2, so the common value is shown. It also has to survive an apply in
    // which just the colour was picked.
    EXPECT_FALSE(undefined(page, CKPropPgStyleB::IDC_PEN1));
    EXPECT_FALSE(page->ckIsNeedStyLoadButton());
    pick(page, CKPropPgStyleB::IDC_COLOR1, 6);
    pressApply();
    EXPECT_EQ(a->m_mcColor1, MCOLOR(7));
    EXPECT_EQ(b->m_mcColor1, MCOLOR(7));
    EXPECT_EQ(a->m_byPen1, 2);
    EXPECT_EQ(b->m_byPen1, 2);
}

// ---- the pages of 23.108 over a fixed record: which fields each file family gives ----

struct LoadCase {
    int kind;
    // Serves as a choice between zero and not zero; the family number that is written follows from
    // kind.
    int fileFamily; // 0 all items, else the page's own family
    // Expected members after the load: colour 1, pen, line type, virtual-line colour, mode,
    // colour 2, pen 2 (-99: unchanged from the record).
    int colour1, pen1, ltype, colourC, mode, colour2, pen2;
};

class StyleFamilyLoad : public StylePage, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(StyleFamilyLoad, FileFamilyGivesItsFieldsOnly) {
    const LoadCase& c = GetParam();
    line(3, 1, 1);
    auto* op = new StyleOp(group(), c.kind);
    op->m_fixed = true;
    op->ckSetSelFlag(TRUE);
    op->m_attr.m_mcColor1 = MCOLOR(3);
    op->m_attr.m_byPen1 = 1;
    op->m_attr.m_byLType = 1;
    op->m_attr.m_byColorC = 17;
    op->m_attr.m_wLayer = 1;
    op->m_attr.m_mcColor2 = MCOLOR(4);
    op->m_attr.m_byPen2 = 1;
    op->m_fixedMap = _CZlEntAttrMAP();
    op->m_fixedMap.m_by[_CZlEntAttrMAP::GROUP] = ZLMAP_NA;
    CKPropPgStyleB* page = open(op);
    ASSERT_NE(page, nullptr);
    // Kind 10015 goes with family 1 and 10017 with 7. The row {10017, 7} thus writes a family 7
    // file and {10017, 0} an all-items file, with the extension taken from the same number.
    const int family = c.kind == 10015 ? 1 : c.kind == 10017 ? 7 : 0;
    const QString named = styleFile(QStringLiteral("f") + CkProfileInitValue::FamilyExt(c.fileFamily ? family : 0),
                                    c.fileFamily ? family : 0, [](CZlDef& d) {
                                        d.ckSetDefColor(MCOLOR(6));
                                        d.ckSetDefPen(7);
                                        d.ckSetDefLType(3);
                                        d.ckSetDefColorC(20);
                                        d.ckSetDefRCMode(1);
                                        // Hole and pointer values are set in every row, including
                                        // those that must ignore them. The four colours 6, 8, 2
                                        // and 7 differ, so a wrong colour tells which part of the
                                        // settings it came from.
                                        d.m_hole.m_mcColor = MCOLOR(8);
                                        d.m_hole.m_byKind = 5;
                                        d.m_pointer.m_mcColorPtr = MCOLOR(2);
                                        d.m_pointer.m_byPenPtr = 3;
                                        d.m_pointer.m_mcColorTx = MCOLOR(7);
                                        d.m_pointer.m_byPenTx = 6;
                                    });
    {
        ChooseFile chooser(named);
        menuCommand(page, CKPropPgStyleB::ID_STYLE_LOAD);
        ASSERT_EQ(chooser.asked, 1);
    }
    page->ckExchange(1, -1);
    // -99 stands for "as in the record", being neither a colour nor a list entry. Colours are
    // compared by value, the others as entries: pen 7 in the file is 6, line type 3 is 2, and
    // colour 20 is 3 because that list begins at 17.
    const auto want = [](int v, int record) { return v == -99 ? record : v; };
    EXPECT_EQ(page->m_mcColor1, MCOLOR(want(c.colour1, 3)));
    EXPECT_EQ(page->m_nPen1, want(c.pen1, 0));
    EXPECT_EQ(page->m_nLType, want(c.ltype, 0));
    EXPECT_EQ(page->m_nColorC, want(c.colourC, 0));
    EXPECT_EQ(page->m_nMode, want(c.mode, 0));
    // The attribute page is not checked for a second colour and pen, and its row leaves them at
    // -99.
    if (c.kind != 10002) {
        EXPECT_EQ(page->m_mcColor2, MCOLOR(want(c.colour2, 4)));
        EXPECT_EQ(page->m_nPen2, want(c.pen2, 0));
    }
    EXPECT_TRUE(page->m_bChanged);
}

// In the hole row the file's colour 8 and m_byKind 5 come out as colour 8 and pen entry 4, while
// the first colour stays at the record's 3.
INSTANTIATE_TEST_SUITE_P(Families, StyleFamilyLoad,
                         ::testing::Values(
                             // The attribute page reads all items.
                             LoadCase{10002, 0, 6, 6, 2, 3, 0, -99, -99},
                             // The hole page: a hole file gives the centre line only, all items the general fields.
                             LoadCase{10015, 1, -99, -99, -99, -99, -99, 8, 4},
                             LoadCase{10015, 0, 6, 6, 2, 3, 0, -99, -99},
                             // The pointer page: its own colours and pens always, all items add the rest.
                             LoadCase{10017, 7, 2, 2, -99, -99, -99, 7, 5},
                             LoadCase{10017, 0, 2, 2, 2, 3, 0, 7, 5}));

TEST_F(StylePage, PointerPageOfLeaderLinesKeepsTextColourAndPenDisabled) {
    // The same page is opened for both answers of ckSelHasNonLeader, so the disabled state is
    // shown to depend on it.
    for (const BOOL nonLeader : {FALSE, TRUE}) {
        SCOPED_TRACE(nonLeader);
        line(3, 1, 1);
        auto* op = new StyleOp(group(), 10017);
        op->m_fixed = true;
        op->m_nonLeader = nonLeader;
        op->m_attr.m_mcColor1 = MCOLOR(3);
        op->m_attr.m_byPen1 = op->m_attr.m_byPen2 = op->m_attr.m_byLType = 1;
        op->m_attr.m_wLayer = 1;
        op->m_attr.m_byColorC = 17;
        CKPropPgStyleM* page = open<CKPropPgStyleM>(op);
        ASSERT_NE(page, nullptr);
        // The defaults are written unchanged, since the values do not matter here. The load itself
        // is the test: it must not enable the text controls of leader lines.
        const QString file = styleFile(QStringLiteral("p.De13"), 0, [](CZlDef&) {});
        {
            ChooseFile chooser(file);
            const QStringList shown = menuCommand(page, CKPropPgStyleB::ID_STYLE_LOAD);
            EXPECT_EQ(shown.size(), 3) << "menu 509";
        }
        EXPECT_EQ(tvui::GetDlgItem(page, CKPropPgStyleB::IDC_COLOR2)->isEnabled(), bool(nonLeader));
        EXPECT_EQ(tvui::GetDlgItem(page, CKPropPgStyleB::IDC_PEN2)->isEnabled(), bool(nonLeader));
        EXPECT_TRUE(tvui::GetDlgItem(page, CKPropPgStyleB::IDC_COLOR1)->isEnabled());
        // The next pass adds and selects a line of its own, so the selection of this one is given
        // up first.
        doc->ckClearSel(0, 2, 0);
    }
}

TEST_F(StylePage, LoadAllTakesTheFamilyDefaultsIntoTheCommandsRecords) {
    struct Case {
        int kind;
        int family;
    };
    for (const Case& c : {Case{10020, 4}, Case{10017, 7}}) {
        SCOPED_TRACE(c.kind);
        // These maps are shared and would carry the marks of the first pass into the second. They
        // are also what the page remembers at opening, so the revert is later compared with empty
        // maps.
        ckTextFontMap() = _CZlFontMap();
        ckPointerMap() = _CZlPointerMap();
        ckPtrFontMap() = _CZlFontMap();
        line(3, 1, 1);
        auto* op = new StyleOp(group(), c.kind);
        op->ckSetSelFlag(TRUE);
        CKPropPgStyleB* page = open(op);
        ASSERT_NE(page, nullptr);
        const QString file = styleFile(QStringLiteral("a") + CkProfileInitValue::FamilyExt(c.family), c.family, [](CZlDef& d) {
            // Text and pointer parts are both filled in both passes. The font height tells them
            // apart: 9.0 has to arrive from the text part and 6.0 from the pointer part.
            d.m_text.m_dVal[0] = 9.0;
            d.m_text.m_byE[0] = 2;
            // A quarter turn in radians. The direction's x is its cosine, which is not exactly 0
            // in floating point, hence the tolerance in the check.
            d.m_text.m_dVal[5] = 1.5707963267948966;
            d.m_pointer.m_dV3 = 4.5;
            d.m_pointer.m_byV4 = 3;
            d.m_pointer.m_dVal[0] = 6.0;
            d.m_pointer.m_byV1 = 2;
        });
        {
            ChooseFile chooser(file);
            const QStringList shown = menuCommand(page, CKPropPgStyleB::ID_STYLE_LOADALL);
            // value(0) gives an empty text for an empty menu, so a missing menu fails the
            // comparison instead of stopping the program.
            EXPECT_EQ(shown.value(0), QStringLiteral(u"ｽﾀｲﾙ全読込"));
            ASSERT_EQ(chooser.asked, 1);
        }
        if (c.kind == 10020) {
            EXPECT_DOUBLE_EQ(op->m_font.m_dHeight, 9.0);
            EXPECT_EQ(op->m_font.ckIsBoldText(), 1);
            EXPECT_NEAR(op->m_font.m_vtDir.x, 0.0, 1e-9);
            // This list and the next together cover slots 0 to 16, so a slot marked by mistake is
            // noticed as well as one left out.
            for (int b : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12}) EXPECT_EQ(ckTextFontMap().m_by[b], 0x01) << b;
            for (int b : {6, 7, 13, 14, 15, 16}) EXPECT_EQ(ckTextFontMap().m_by[b], 0x00) << b;
        } else {
            EXPECT_DOUBLE_EQ(op->m_ptr.m_dTermSize, 4.5);
            EXPECT_EQ(op->m_ptr.m_byTermKind, 3);
            EXPECT_DOUBLE_EQ(op->m_font.m_dHeight, 6.0);
            EXPECT_EQ(op->m_font.ckIsBoldText(), 1);
            for (int b : {0, 1, 2, 3, 4}) EXPECT_EQ(ckPointerMap().m_by[b], 0x01) << b;
            EXPECT_EQ(ckPointerMap().m_by[5], 0x00);
            for (int b : {1, 2, 3, 4, 5, 8, 10, 11, 12}) EXPECT_EQ(ckPtrFontMap().m_by[b], 0x01) << b;
        }
        EXPECT_TRUE(page->m_bChanged);
        // "元に戻す" brings the maps of the opening back.
        menuCommand(page, CKPropPgStyleB::ID_STYLE_REVERT);
        const _CZlFontMap none;
        EXPECT_EQ(std::memcmp(c.kind == 10020 ? &ckTextFontMap() : &ckPtrFontMap(), &none, sizeof none), 0);
        doc->ckClearSel(0, 2, 0);
    }
}

} // namespace
