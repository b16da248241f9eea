// The initial-value sheet and its pages driven by control id through the modal hook over a
// test drawing: the page sets and button texts by mode and kind, the take-over marks of the
// same-as mode, the value encodings of the pages, family files chosen on a page, the
// mnemonic captions, and pictures of the pages.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/fill.h"
#include "db/core/line.h"
#include "db/select/pick_state.h"
#include "db/text/dim.h"
#include "db/text/llin.h"
#include "db/draw/kui.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "tests/ui/setsheet_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/pag_set_init.h"
#include "ui/sheets/settings_sheets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace setsheetinit {

using Act = std::function<int(CDlgSetInitValue*)>;
using S = tvsheet::CSetSheetBase;

// Runs the initial-value sheet over a test drawing and checks what its controls show and what
// reaches the drawing's defaults. InitSheet::run fills the static members the sheet works on,
// installs a modal handler and calls DoModal; the handler gives the sheet to the test's act, whose
// return value is the button to press. Within act, show finds a page by caption, item and pick
// reach its controls by id, and click and typeInto work them. Afterwards the tests compare
// base->thisDef() with what was typed or loaded. Handlers and the angle decimals are shared by the
// process, so they are put back after use.
QWidget* item(QWidget* w, int id) {
    QWidget* c = tvui::GetDlgItem(w, id);
    EXPECT_NE(c, nullptr) << id;
    return c;
}

using setsheettest::click;
using setsheettest::typeInto;

// Chooses entry index of a drop-down list with the keys, as a person does.
void pick(QWidget* page, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(item(page, id));
    // A missing control was already recorded as a failure by item; a control of another class is
    // passed over quietly.
    if (!combo) return;
    combo->setFocus();
    // Home goes to the first entry, so index counts from 0 whatever was chosen before. The keys
    // pass through the entries in between, and the page sees each of those changes as well.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

// The captions in page order, so one comparison covers both which pages exist and their sequence.
QStringList captions(CDlgSetInitValue* s) {
    QStringList list;
    for (int i = 0; i < s->GetPageCount(); ++i) list << s->GetPage(i)->GetCaption();
    return list;
}

// Holds the drawing, the entities made for it and the shared settings a test changes. A new
// drawing is made for each test, so defaults stored by one test do not reach the next.
class InitSheet : public ::testing::Test {
protected:
    void SetUp() override {
        base = std::make_unique<CZlBase>(1);
        // Angles are shown with CKUi::sm_nDecA decimals. Fixing it at 3 makes the expected texts
        // independent of earlier tests; TearDown puts the old number back.
        m_decimals = CKUi::sm_nDecA;
        CKUi::sm_nDecA = 3;
    }
    void TearDown() override {
        CKUi::sm_nDecA = m_decimals;
        // The sheet's static pointers would otherwise outlive the drawing and the entity they
        // refer to.
        CDlgSetInitValue::sm_pcZlBase = nullptr;
        CDlgSetInitValue::sm_pcEnt = nullptr;
        CDlgSetInitValue::sm_iInitMode = 1;
        plat::setFileChooseHandler({});
        // The entities were created in the drawing's root group, so they are deleted here, while
        // base still exists.
        for (CZlEnt* e : m_made) e->ckDel();
    }

    // Creates an entity of the given type in the root group and notes it for deletion in TearDown.
    // Returns null if the creation fails, so callers check the result before using it.
    CZlEnt* make(int type) {
        CZlEnt* e = CZlEnt::ckCreate(type, base->thisEntGrpRoot());
        if (e) m_made.push_back(e);
        return e;
    }

    // Runs the sheet as its callers do (mode 0: work holds the entity's values, the target the
    // drawing's); act drives it and answers the button to press.
    int run(int mode, CZlEnt* ent, const Act& act, const CZlDef* work = nullptr) {
        // Mode and entity are set before the sheet is constructed; the drawing, the two records
        // and the layers follow before DoModal.
        CDlgSetInitValue::sm_iInitMode = mode;
        CDlgSetInitValue::sm_pcEnt = ent;
        CDlgSetInitValue sheet(QStringLiteral(u"全項目初期値"), nullptr, -1);
        CDlgSetInitValue::sm_pcZlBase = base.get();
        // Without a work record both sides are copies of the same defaults, so in mode 0 no item
        // differs and there is nothing to take over.
        CDlgSetInitValue::sm_cZlWrk = work ? *work : *base->thisDef();
        CDlgSetInitValue::sm_cZlDef = *base->thisDef();
        CDlgSetInitValue::sm_nLayerEnt = 0;
        // The current layer is counted from 1 and the sheet's from 0, so layer 1 becomes 0.
        CDlgSetInitValue::sm_nLayerOrg = base->ckGetCurLayer() - 1;
        auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
            auto* s = dynamic_cast<CDlgSetInitValue*>(r.dialog);
            // Another dialog opened while the sheet runs is answered with Cancel, so it cannot
            // hold up the test.
            if (!s) return int(IDCANCEL);
            // The sheet is the active window, so that focus moves reach its controls.
            s->activateWindow();
            QApplication::setActiveWindow(s);
            return act(s);
        });
        const int rc = sheet.DoModal();
        // The sheet is local to this call, so its finish flag is copied out for the test to read
        // afterwards.
        finished = sheet.ckIsFinish();
        plat::setModalDialogHandler(std::move(old));
        return rc;
    }
    // The page of the caption.
    static CKPagSetBase* page(CDlgSetInitValue* s, const QString& caption) {
        for (int i = 0; i < s->PageCount(); ++i)
            if (s->Page(i)->GetCaption() == caption) return s->Page(i);
        // The pages depend on mode and entity kind, so a caption may be absent; show turns that
        // into a failure.
        return nullptr;
    }
    // Brings the page to the front and returns it. A missing page is recorded as a failure and
    // gives null, which callers test for before they go on to its children.
    static CKPagSetBase* show(CDlgSetInitValue* s, const QString& caption) {
        CKPagSetBase* p = page(s, caption);
        EXPECT_NE(p, nullptr) << caption.toStdString();
        if (p) s->SetActivePage(p);
        return p;
    }

    std::unique_ptr<CZlBase> base;
    BOOL finished = 0;

private:
    int m_decimals = 3;
    std::vector<CZlEnt*> m_made;
};

// The pages and the load and save buttons by mode and entity kind.
TEST_F(InitSheet, PagesAndButtonsByModeAndKind) {
    struct Case {
        int mode;
        int type;
        QStringList pages;
        const char16_t* load;
        const char16_t* save;
    };
    const QString dim = QStringLiteral(u"寸法"), text = QStringLiteral(u"文字"), comm = QStringLiteral(u"共通");
    // In mode 0 the common page comes first, followed by the page of the entity's kind if it has
    // one; the line, type 1, has none. In mode 2 the kind's own pages stand alone, and the line
    // falls back on the common page. Type 0 stands for no entity, as mode 1 needs none.
    const Case cases[] = {
        {0, 10, {comm, text}, u"全設定", u"反映して終了"},
        {0, 1, {comm}, u"全設定", u"反映して終了"},
        {0, 12, {comm, dim}, u"全設定", u"反映して終了"},
        {2, 12, {dim, QStringLiteral(u"寸法文字")}, u"読込...", u"保存..."},
        {2, 1, {comm}, u"全読込...", u"全保存..."},
        {2, 49, {QStringLiteral(u"ﾊｯﾁﾝｸﾞ")}, u"読込...", u"保存..."},
        {2, 21, {QStringLiteral(u"ﾎﾟｲﾝﾀ")}, u"読込...", u"保存..."},
        {1, 0,
         {comm, QStringLiteral(u"穴記号"), text, dim, QStringLiteral(u"寸法文字"), QStringLiteral(u"ﾎﾟｲﾝﾀ"),
          QStringLiteral(u"ﾊｯﾁﾝｸﾞ"), QStringLiteral(u"点"), QStringLiteral(u"OLE")},
         u"全読込...", u"全保存..."},
    };
    for (const Case& c : cases) {
        CZlEnt* ent = c.type ? make(c.type) : nullptr;
        // Checked before the sheet runs, because modes 0 and 2 choose their pages by the entity.
        if (c.type) ASSERT_NE(ent, nullptr) << c.type;
        run(c.mode, ent, [&](CDlgSetInitValue* s) {
            EXPECT_EQ(captions(s), c.pages) << c.mode << " " << c.type;
            EXPECT_EQ(s->ButtonText(S::IDC_LOAD), QString::fromUtf16(c.load)) << c.mode << " " << c.type;
            EXPECT_EQ(s->ButtonText(S::IDC_SAVE), QString::fromUtf16(c.save)) << c.mode << " " << c.type;
            // The third button depends on the mode alone: mode 0 offers to clear all marks, the
            // others to restore the values.
            EXPECT_EQ(s->ButtonText(S::IDC_RESET), c.mode == 0 ? QStringLiteral(u"全解除") : QStringLiteral(u"元に戻す"));
            return int(IDCANCEL);
        });
    }
}

// Mode 1: the buttons name the all-items file exactly while the common page is shown.
TEST_F(InitSheet, CommonPageNamesTheAllItemsFile) {
    run(1, nullptr, [](CDlgSetInitValue* s) {
        EXPECT_EQ(s->ButtonText(S::IDC_LOAD), QStringLiteral(u"全読込..."));
        // Page 2 of mode 1 is the text page and page 0 the common one, as the page list of the
        // test above shows.
        s->SetActivePage(2);
        EXPECT_EQ(s->ButtonText(S::IDC_LOAD), QStringLiteral(u"読込..."));
        EXPECT_EQ(s->ButtonText(S::IDC_SAVE), QStringLiteral(u"保存..."));
        s->SetActivePage(0);
        EXPECT_EQ(s->ButtonText(S::IDC_SAVE), QStringLiteral(u"全保存..."));
        return int(IDCANCEL);
    });
}

TEST_F(InitSheet, OkWithoutAChangeEndsAsCancel) {
    EXPECT_EQ(run(1, nullptr,
                  [](CDlgSetInitValue* s) {
                      // Showing a page fills its controls. If a page took that filling for input,
                      // the result would be IDOK and sm_bModify 1.
                      for (int i = 0; i < s->GetPageCount(); ++i) s->SetActivePage(i);
                      return int(IDOK);
                  }),
              IDCANCEL);
    EXPECT_EQ(CDlgSetInitValue::sm_bModify, 0);
}

// Mode 0: differing items start undefined (0x11) and equal ones 0x00; OK alone takes nothing,
// "全設定" takes every differing item (0x01) and OK copies exactly those.
TEST_F(InitSheet, TakeOverMarks) {
    CZlEnt* line = make(1);
    // The work record differs from the drawing in colour and pen; the line type stays equal, which
    // gives the three marks checked below.
    CZlDef work = *base->thisDef();
    work.m_mcColor = MCOLOR(5);
    work.m_byPen = 4;
    const CZlDef before = *base->thisDef();
    EXPECT_EQ(run(0, line,
                  [](CDlgSetInitValue* s) {
                      CKPagSetBase* p = s->Page(0);
                      EXPECT_EQ(p->ckGetMark(CPagSetInitV_Comm::IDC_COLOR), CKPagSetBase::kMarkUndef);
                      EXPECT_EQ(p->ckGetMark(CPagSetInitV_Comm::IDC_PEN), CKPagSetBase::kMarkUndef);
                      EXPECT_EQ(p->ckGetMark(CPagSetInitV_Comm::IDC_LTYPE), CKPagSetBase::kMarkSame);
                      // The combo itself also shows the undefined state, not just the mark kept by
                      // the page.
                      auto* colour = dynamic_cast<CqnComboBox*>(item(p, CPagSetInitV_Comm::IDC_COLOR));
                      EXPECT_TRUE(colour && colour->IsUnDefState());
                      return int(IDOK);
                  },
                  &work),
              IDCANCEL);
    // The result alone would not prove it, so the whole record is compared with the copy made
    // before.
    EXPECT_TRUE(tvsheet::defEqual(before, *base->thisDef()));
    // "全設定", then the pen back to undefined: only the colour is taken.
    EXPECT_EQ(run(0, line,
                  [](CDlgSetInitValue* s) {
                      // In mode 0 the load button carries the text 全設定 and marks items instead of
                      // opening a file.
                      click(s, S::IDC_LOAD);
                      CKPagSetBase* p = s->Page(0);
                      EXPECT_EQ(p->ckGetMark(CPagSetInitV_Comm::IDC_COLOR), CKPagSetBase::kMarkTaken);
                      auto* pen = dynamic_cast<CqnComboBox*>(item(p, CPagSetInitV_Comm::IDC_PEN));
                      // Takes the pen from taken back to undefined. OK then skips it, so the
                      // drawing keeps its own pen although the work record holds 4.
                      if (pen) pen->SetUndefState(TRUE, TRUE);
                      return int(IDOK);
                  },
                  &work),
              IDOK);
    EXPECT_EQ(base->thisDef()->m_mcColor, MCOLOR(5));
    EXPECT_EQ(base->thisDef()->m_byPen, before.m_byPen);
    EXPECT_EQ(CDlgSetInitValue::sm_bModify, 1);
}

// "全設定" with a picked dimension takes colour and pen but leaves the line type undefined; the
// dimension line's interval of -10 does not differ from a default of 10.
TEST_F(InitSheet, PickAllWithADimension) {
    CZlEnt* dim = make(12);
    ASSERT_TRUE(dim && dim->ckIsDimEnt());
    base->thisDef()->m_dim.m_dVal[0] = 10;
    CZlDef work = *base->thisDef();
    work.m_mcColor = MCOLOR(6);
    work.m_byPen = 5;
    work.m_byLType = 3;
    // The same size as the drawing's 10 with the sign turned. The item is marked as the same (0),
    // so 全設定 does not take it and the drawing still holds 10 at the end.
    work.m_dim.m_dVal[0] = -10;
    EXPECT_EQ(run(0, dim,
                  [](CDlgSetInitValue* s) {
                      // The dimension page is a host whose children hold the controls and their
                      // marks; child 0 is the dimension line.
                      auto* host = dynamic_cast<CKPagSetHost*>(page(s, QStringLiteral(u"寸法")));
                      EXPECT_NE(host, nullptr);
                      if (host) EXPECT_EQ(host->ckChild(0)->ckGetMark(CPagSetInitV_DimLine::IDC_INTERVAL), 0);
                      click(s, S::IDC_LOAD);
                      return int(IDOK);
                  },
                  &work),
              IDOK);
    EXPECT_EQ(base->thisDef()->m_mcColor, MCOLOR(6));
    EXPECT_EQ(base->thisDef()->m_byPen, 5);
    // 全設定 passes over the line type when a dimension is picked, so the 3 of the work record is not
    // copied.
    EXPECT_EQ(base->thisDef()->m_byLType, 1) << "the line type stays the default's";
    EXPECT_EQ(base->thisDef()->m_dim.m_dVal[0], 10);
}

// Mode 0 with a linear dimension: the controls its kind has no value for are disabled; the
// oblique angle only for kinds other than 6.
TEST_F(InitSheet, DimensionKindsDisableTheirControls) {
    for (const int kind : {1, 6}) {
        CZlEnt* dim = make(12);
        ASSERT_TRUE(dim && dim->ckIsDimEnt());
        // Set before the sheet runs, because the page enables its controls according to the kind.
        static_cast<CZlDim*>(dim)->m_dimAttr.m_byKind = BYTE(kind);
        run(0, dim, [kind](CDlgSetInitValue* s) {
            auto* host = dynamic_cast<CKPagSetHost*>(show(s, QStringLiteral(u"寸法")));
            if (!host) return int(IDCANCEL);
            QWidget* line = host->ckChild(0);
            EXPECT_FALSE(item(line, CPagSetInitV_DimLine::IDC_SHIFT)->isEnabled()) << kind;
            // Enabled for kind 6 and disabled for kind 1; the distance in the next check is
            // enabled for both.
            EXPECT_EQ(item(line, CPagSetInitV_DimLine::IDC_OBLIQUE)->isEnabled(), kind == 6) << kind;
            EXPECT_TRUE(item(line, CPagSetInitV_DimLine::IDC_DIST)->isEnabled()) << kind;
            EXPECT_FALSE(item(line, CPagSetInitV_DimLine::IDC_AUX)->isVisible()) << kind;
            return int(IDCANCEL);
        });
    }
}

// Mode 0 with a leader line: a tip on another entity makes its terminal mark the on-figure
// one, a tip in the open the inside one; the other combo shows the current default.
TEST_F(InitSheet, LeaderTipOnOrInsideAFigure) {
    const double tolerance = _kGetSelectTolr();
    // The tip counts as on a figure if one lies within this tolerance. The value is shared by all
    // selections, so the old one is put back at the end.
    _kSetSelectTolr(0.5);
    CZlEntGrp* root = base->thisEntGrpRoot();
    // A line along y = 0 from x = -50 to 50, the figure that the first leader touches.
    root->ckInc(new CZlLine(_CZlEntAttr(), {-50, 0}, {50, 0}), 1, 0, nullptr);
    for (const bool onLine : {true, false}) {
        // Created here rather than with make, since the leader is put into the root group by ckInc
        // below; TearDown therefore does not delete it by itself.
        auto* leader = dynamic_cast<CZlLlin*>(CZlEnt::ckCreate(21, root));
        ASSERT_NE(leader, nullptr);
        // The tip is the first point: (10, 0) lies on the line, (10, 30) is 30 away from it. The
        // first leader is still in the group on the second pass, but it runs about 7.3 from (10,
        // 30), also outside the tolerance of 0.5.
        leader->m_pts = {{10, onLine ? 0.0 : 30.0}, {20, 40}};
        root->ckInc(leader, 1, 0, nullptr);
        CZlDef work = *base->thisDef();
        // The leader's own terminal mark. It shows as 丸 in whichever combo fits the tip, while the
        // other shows 矢, the drawing's default.
        work.m_pointer.m_byV4 = 3;
        run(0, leader,
            [onLine](CDlgSetInitValue* s) {
                auto* host = dynamic_cast<CKPagSetHost*>(show(s, QStringLiteral(u"ﾎﾟｲﾝﾀ")));
                if (!host) return int(IDCANCEL);
                QWidget* line = host->ckChild(0);
                auto* on = qobject_cast<QComboBox*>(item(line, CPagSetInitV_PntrLine::IDC_ONFIG));
                auto* in = qobject_cast<QComboBox*>(item(line, CPagSetInitV_PntrLine::IDC_INSIDE));
                EXPECT_EQ(on->isEnabled(), onLine);
                EXPECT_EQ(in->isEnabled(), !onLine);
                EXPECT_EQ((onLine ? on : in)->currentText(), QStringLiteral(u"丸")) << onLine;
                EXPECT_EQ((onLine ? in : on)->currentText(), QStringLiteral(u"矢")) << onLine;
                click(s, S::IDC_LOAD);
                return int(IDOK);
            },
            &work);
        // The same mark ends in one of two fields. With the tip on the line m_byV4 becomes 3 and
        // m_byLead[1] stays 1; with the tip in the open it is the other way round.
        EXPECT_EQ(base->thisDef()->m_pointer.m_byV4, onLine ? 3 : 1) << onLine;
        EXPECT_EQ(base->thisDef()->m_pntrEx2.m_byLead[1], onLine ? 1 : 3) << onLine;
        *base->thisDef() = CZlDef();
    }
    _kSetSelectTolr(tolerance);
}

// "反映して終了" sets the finish flag and confirms like OK.
TEST_F(InitSheet, ReflectAndFinish) {
    CZlEnt* line = make(1);
    CZlDef work = *base->thisDef();
    work.m_byPen = 7;
    EXPECT_EQ(run(0, line,
                  [](CDlgSetInitValue* s) {
                      click(s, S::IDC_LOAD);
                      // In mode 0 the save button carries the text 反映して終了. It saves no file, and
                      // the sheet ends with IDOK.
                      return int(S::IDC_SAVE);
                  },
                  &work),
              IDOK);
    EXPECT_TRUE(finished);
    EXPECT_EQ(base->thisDef()->m_byPen, 7);
}

// The layer list: a number alone for an unnamed layer, then blanks to line the names up.
TEST(InitLayerList, LayerTexts) {
    EXPECT_EQ(CPagSetInitV_Comm::ckLayerText(7, {}), QStringLiteral("L7:"));
    // Number and colon are filled up to six columns: L5: gets three blanks, L42: two and L120:
    // one. Without a name no blanks are added.
    EXPECT_EQ(CPagSetInitV_Comm::ckLayerText(5, QStringLiteral("A")), QStringLiteral("L5:   A"));
    EXPECT_EQ(CPagSetInitV_Comm::ckLayerText(42, QStringLiteral("B")), QStringLiteral("L42:  B"));
    EXPECT_EQ(CPagSetInitV_Comm::ckLayerText(120, QStringLiteral("C")), QStringLiteral("L120: C"));
}

// Text page: the slant in degrees, the byte counts' ranges, the writing angle's radians kept.
TEST_F(InitSheet, TextPageValues) {
    // About 5.72958 degrees, shown as 5.73 at three decimals. Converting the shown text back would
    // give about 0.1000074, so the exact comparison below fails if the page stores an angle nobody
    // typed.
    const double angle = 0.1 + 1e-9;
    base->thisDef()->m_text.m_dVal[5] = angle;
    // About 68.75 degrees, so the 90 typed below is a real change of the slant.
    base->thisDef()->m_text.m_dVal[4] = 1.2;
    EXPECT_EQ(run(1, nullptr,
                  [](CDlgSetInitValue* s) {
                      CKPagSetBase* p = show(s, QStringLiteral(u"文字"));
                      typeInto(p, CPagSetInitV_Char::IDC_SLANT, QStringLiteral("90"));
                      return int(IDOK);
                  }),
              IDOK);
    // Typed in degrees, stored in radians.
    EXPECT_DOUBLE_EQ(base->thisDef()->m_text.m_dVal[4], std::numbers::pi / 2);
    EXPECT_EQ(base->thisDef()->m_text.m_dVal[5], angle) << "an untouched angle keeps its radians";
    // Tab length 13 and 128 characters per line are refused by their edits.
    for (const auto& [id, text] : {std::pair{int(CPagSetInitV_Char::IDC_TAB), QStringLiteral("13")},
                                   std::pair{int(CPagSetInitV_Char::IDC_COUNT), QStringLiteral("128")}}) {
        // Takes up any message the refusal brings, so no box waits for an answer.
        tvtest::MessageBoxRecorder boxes;
        const BYTE tab = base->thisDef()->m_text.m_byV1, count = base->thisDef()->m_text.m_byV2;
        run(1, nullptr, [&, id = id, text = text](CDlgSetInitValue* s) {
            CKPagSetBase* p = show(s, QStringLiteral(u"文字"));
            // The slant stored by the first run as half of pi comes back as exactly 90.
            EXPECT_EQ(tvui::GetCtrlText(item(p, CPagSetInitV_Char::IDC_SLANT)), QStringLiteral("90"));
            typeInto(p, id, text);
            return int(IDOK);
        });
        EXPECT_EQ(base->thisDef()->m_text.m_byV1, tab) << text.toStdString();
        EXPECT_EQ(base->thisDef()->m_text.m_byV2, count) << text.toStdString();
    }
}

// Dimension children: the scale text, the terminal directions and leader marks, values kept
// across a child switch.
TEST_F(InitSheet, DimensionChildren) {
    // The leader mark the terminal child must show: 3 appears as 丸.
    base->thisDef()->m_dim.m_byV6 = 3;
    EXPECT_EQ(run(1, nullptr,
                  [](CDlgSetInitValue* s) {
                      auto* host = dynamic_cast<CKPagSetHost*>(show(s, QStringLiteral(u"寸法")));
                      if (!host) return int(IDCANCEL);
                      typeInto(host->ckChild(0), CPagSetInitV_DimLine::IDC_SCALE, QStringLiteral("1/2"));
                      typeInto(host->ckChild(0), CPagSetInitV_DimLine::IDC_DIST, QStringLiteral("2.75"));
                      // Button 26964 brings up child 2, the terminal signs. The values typed on
                      // child 0 have to survive this switch and the way back.
                      click(host, 26964);
                      EXPECT_EQ(host->ckSelected(), 2);
                      QWidget* term = host->ckChild(2);
                      auto* lead = qobject_cast<QComboBox*>(item(term, CPagSetInitV_DimTermSign::IDC_LTERM));
                      EXPECT_EQ(lead ? lead->currentText() : QString(), QStringLiteral(u"丸"));
                      // Combo entries count from 0 and the stored mark from 1, so entry 3 is
                      // stored as 4.
                      pick(term, CPagSetInitV_DimTermSign::IDC_LTERM, 3);
                      pick(term, CPagSetInitV_DimTermSign::IDC_DIR, 2);
                      click(host, 26962);
                      EXPECT_EQ(tvui::GetCtrlText(item(host->ckChild(0), CPagSetInitV_DimLine::IDC_DIST)),
                                QStringLiteral("2.75"));
                      EXPECT_EQ(tvui::GetCtrlText(item(host->ckChild(0), CPagSetInitV_DimLine::IDC_SCALE)),
                                QStringLiteral("1/2"));
                      return int(IDOK);
                  }),
              IDOK);
    const CZlDef& d = *base->thisDef();
    EXPECT_STREQ(d.m_dim.m_szValue, "1/2");
    // The scale is kept twice, as the text 1/2 and as the number 0.5; the two must agree.
    EXPECT_DOUBLE_EQ(d.m_dim.m_dV5, 0.5);
    EXPECT_EQ(d.m_dim.m_dVal[1], 2.75);
    EXPECT_EQ(d.m_dim.m_byV6, 4) << "塗りつぶし";
    // ckIsDefDimDir is not a const method, hence the cast; the record is merely read.
    EXPECT_EQ(const_cast<CZlDef&>(d).ckIsDefDimDir(), 0) << "外寸";
    EXPECT_EQ(d.m_dimEx.m_byRes1[0], 0);
    EXPECT_EQ(run(1, nullptr,
                  [](CDlgSetInitValue* s) {
                      auto* host = dynamic_cast<CKPagSetHost*>(show(s, QStringLiteral(u"寸法")));
                      click(host, 26964);
                      // Entry 0 is the automatic choice. It turns both the direction query and
                      // m_byRes1[0] to 1, whereas entry 2 above left both at 0.
                      pick(host->ckChild(2), CPagSetInitV_DimTermSign::IDC_DIR, 0);
                      return int(IDOK);
                  }),
              IDOK);
    EXPECT_EQ(base->thisDef()->ckIsDefDimDir(), 1) << "自動判定";
    EXPECT_EQ(base->thisDef()->m_dimEx.m_byRes1[0], 1);
}

// Deviation texts: the normal form, and what the page stores.
TEST(InitDeviation, NormalForm) {
    // A zero is put before a bare point and surplus leading zeros go, so +.2 becomes +0.2 and +007
    // becomes +7. The sign, trailing zeros and an empty text stay as typed, and +0 keeps its zero.
    const std::pair<const char*, const char*> cases[] = {
        {"+.2", "+0.2"}, {"-.1", "-0.1"}, {"+007", "+7"}, {"0.10", "0.10"}, {"-1.50", "-1.50"}, {"", ""},
        {"+.05", "+0.05"}, {"12", "12"}, {"+0", "+0"},
    };
    for (const auto& [typed, normal] : cases)
        EXPECT_EQ(CPagSetInitV_DimErr::ckNormalise(QString::fromLatin1(typed)), QString::fromLatin1(normal)) << typed;
}

TEST_F(InitSheet, DimensionTextChildren) {
    base->thisDef()->m_cdiff.m_szTx[0][0] = 0; // no text: the real is shown
    // The upper deviation as a number, shown as 0.25 because its text is empty. The lower one is
    // the next element, m_dVal[2].
    base->thisDef()->m_cdiff.m_dVal[1] = 0.25;
    EXPECT_EQ(run(1, nullptr,
                  [](CDlgSetInitValue* s) {
                      auto* host = dynamic_cast<CKPagSetHost*>(show(s, QStringLiteral(u"寸法文字")));
                      if (!host) return int(IDCANCEL);
                      QWidget* err = host->ckChild(0);
                      EXPECT_EQ(tvui::GetCtrlText(item(err, CPagSetInitV_DimErr::IDC_UPPER)), QStringLiteral("0.25"));
                      // Stored in normal form as +0.2, with the number 0.2 beside it.
                      typeInto(err, CPagSetInitV_DimErr::IDC_UPPER, QStringLiteral("+.2"));
                      typeInto(err, CPagSetInitV_DimErr::IDC_LOWER, QStringLiteral("-.1"));
                      click(host, 26966);
                      auto* list = dynamic_cast<CkEditListCtrl*>(item(host->ckChild(1), CPagSetInitV_DimRcdChar::IDC_LIST));
                      if (!list) return int(IDCANCEL);
                      EXPECT_EQ(list->GetItemCount(), 20);
                      // Column 0 holds the row number, padded to two places; column 1 holds the
                      // text.
                      EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral(" 1"));
                      EXPECT_EQ(list->GetItemText(19, 0), QStringLiteral("20"));
                      // Typed in place: a long text is cut to 64 characters (the kit tells the user).
                      EXPECT_TRUE(list->EditItem(2, 1));
                      // The line edit is a child of the list while a cell is being edited, so it
                      // is looked up after EditItem.
                      auto* editor = list->findChild<QLineEdit*>();
                      EXPECT_NE(editor, nullptr);
                      if (editor) {
                          // Six characters over the limit; Return ends the edit and hands the text
                          // to the list.
                          editor->setText(QString(70, QChar(u'φ')));
                          QTest::keyClick(editor, Qt::Key_Return);
                      }
                      EXPECT_EQ(list->GetItemText(2, 1), QString(64, QChar(u'φ')));
                      EXPECT_FALSE(list->EditItem(2, 0)) << "the numbers are not edited";
                      list->CloseEdit();
                      return int(IDOK);
                  }),
              IDOK);
    const ZlDefCdiffW& c = base->thisDef()->m_cdiff;
    EXPECT_EQ(QString::fromUtf16(c.m_szTx[0]), QStringLiteral("+0.2"));
    EXPECT_DOUBLE_EQ(c.m_dVal[1], 0.2);
    EXPECT_EQ(QString::fromUtf16(c.m_szTx[1]), QStringLiteral("-0.1"));
    EXPECT_DOUBLE_EQ(c.m_dVal[2], -0.1);
    // Row 2 of the list is element 2 of the registered texts; the cut text of 64 characters is
    // what gets stored.
    EXPECT_EQ(QString::fromUtf16(base->thisDef()->m_entTx.m_szTx[2]), QString(64, QChar(u'φ')));
}

// Loading the dimension-text family while the registered texts are shown refreshes the list at
// once.
TEST_F(InitSheet, RegisteredTextsFollowALoad) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CZlDef other = *base->thisDef();
    const QString text = QStringLiteral(u"キー溝");
    // Copies the characters without a closing zero, so the rest of element 19 must already be
    // zero. It is the last of the twenty texts.
    std::copy(text.utf16(), text.utf16() + text.size(), other.m_entTx.m_szTx[19]);
    const QString file = dir.filePath(QStringLiteral("d.Dt13"));
    CkProfileInitValue writer(base.get());
    // Writes family 6, the dimension texts, which the sheet reads back from the .Dt13 file.
    ASSERT_EQ(writer.WriteData(&other, file, 6), 1);
    plat::setFileChooseHandler([file](const plat::FileChooseRequest&) {
        return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{file}, 0});
    });
    run(1, nullptr, [&](CDlgSetInitValue* s) {
        auto* host = dynamic_cast<CKPagSetHost*>(show(s, QStringLiteral(u"寸法文字")));
        if (!host) return int(IDCANCEL);
        // The list is brought up before the load, so the check below sees a refresh and not a
        // first filling.
        click(host, 26966);
        click(s, S::IDC_LOAD);
        auto* list = dynamic_cast<CkEditListCtrl*>(item(host->ckChild(1), CPagSetInitV_DimRcdChar::IDC_LIST));
        EXPECT_EQ(list ? list->GetItemText(19, 1) : QString(), text);
        EXPECT_EQ(list ? list->GetItemText(19, 0) : QString(), QStringLiteral("20"));
        return int(IDCANCEL);
    });
}

// Marker child: the width follows the height, the triangle has no width, and a clearance that
// leaves no room is refused with its message.
TEST_F(InitSheet, MarkerChild) {
    base->thisDef()->m_pointer.m_dV5 = 5;
    // The width starts at 3, unlike the height of 5, so the click below that makes it follow the
    // height is visible.
    base->thisDef()->m_pointerEx.m_dV = 3;
    base->thisDef()->m_pointer.m_dVal[0] = 2.5;
    tvtest::MessageBoxRecorder boxes;
    EXPECT_EQ(run(1, nullptr,
                  [](CDlgSetInitValue* s) {
                      auto* host = dynamic_cast<CKPagSetHost*>(show(s, QStringLiteral(u"ﾎﾟｲﾝﾀ")));
                      if (!host) return int(IDCANCEL);
                      click(host, 26963);
                      QWidget* mark = host->ckChild(1);
                      QTest::mouseClick(item(mark, CPagSetInitV_PntrMark::IDC_WIDTH), Qt::LeftButton);
                      EXPECT_EQ(tvui::GetCtrlText(item(mark, CPagSetInitV_PntrMark::IDC_WIDTH)), QStringLiteral("5"));
                      // Entry 7 is the triangle, which switches the width edit off; entry 1
                      // switches it on again.
                      pick(mark, CPagSetInitV_PntrMark::IDC_KIND, 7);
                      EXPECT_FALSE(item(mark, CPagSetInitV_PntrMark::IDC_WIDTH)->isEnabled());
                      pick(mark, CPagSetInitV_PntrMark::IDC_KIND, 1);
                      EXPECT_TRUE(item(mark, CPagSetInitV_PntrMark::IDC_WIDTH)->isEnabled());
                      typeInto(mark, CPagSetInitV_PntrMark::IDC_HEIGHT, QStringLiteral("1"));
                      // Too small a clearance: one message appears and the record keeps its 0, yet
                      // the sheet still ends with IDOK because the other changes are valid.
                      typeInto(mark, CPagSetInitV_PntrMark::IDC_CLEAR, QStringLiteral("0.0000001"));
                      return int(IDOK);
                  }),
              IDOK);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_TRUE(boxes.requests()[0].text.contains(QStringLiteral(u"クリアランス")));
    EXPECT_EQ(base->thisDef()->m_pntrEx2.m_dVal[0], 0.0) << "the clearance it had";
    // The width taken over by the click stays 5 even though the height was later typed as 1.
    EXPECT_EQ(base->thisDef()->m_pointerEx.m_dV, 5.0);
    EXPECT_EQ(base->thisDef()->m_pointerEx.m_byV, 1);
}

// Hatching: one set of edits for all kinds; a switch stores what was typed; the ranges follow
// the kind.
TEST_F(InitSheet, HatchKinds) {
    EXPECT_EQ(run(1, nullptr,
                  [](CDlgSetInitValue* s) {
                      CKPagSetBase* p = show(s, QStringLiteral(u"ﾊｯﾁﾝｸﾞ"));
                      if (!p) return int(IDCANCEL);
                      // Single, second variant: the record's -45 degrees and 5.
                      pick(p, CPagSetInitV_Hatch::IDC_VARIANT, 1);
                      EXPECT_EQ(tvui::GetCtrlText(item(p, CPagSetInitV_Hatch::IDC_VALUE1)), QStringLiteral("-45"));
                      pick(p, CPagSetInitV_Hatch::IDC_VARIANT, 0);
                      // Kind 1 is the crossed hatching; its first value is stored in m_fillCrs.
                      pick(p, CPagSetInitV_Hatch::IDC_KIND, 1);
                      typeInto(p, CPagSetInitV_Hatch::IDC_VALUE1, QStringLiteral("33"));
                      // The same edits now show the values of the double hatching: the fourth is
                      // hidden and the third is labelled as the gap. Going back to kind 1 must
                      // bring up the 33 typed before.
                      pick(p, CPagSetInitV_Hatch::IDC_KIND, 2);
                      EXPECT_FALSE(item(p, CPagSetInitV_Hatch::IDC_VALUE1 + 3)->isVisible());
                      EXPECT_EQ(qobject_cast<QLabel*>(item(p, CPagSetInitV_Hatch::IDC_LABEL1 + 2))->text(),
                                QStringLiteral(u"隙間(&G)"));
                      pick(p, CPagSetInitV_Hatch::IDC_KIND, 1);
                      EXPECT_EQ(tvui::GetCtrlText(item(p, CPagSetInitV_Hatch::IDC_VALUE1)), QStringLiteral("33"));
                      return int(IDOK);
                  }),
              IDOK);
    EXPECT_NEAR(base->thisDef()->m_fillCrs.m_set[0].m_dAngle1, 33 * std::numbers::pi / 180, 1e-12);
    // Refused values: a rate below 1 for the cylinder, a gap of 0 for double.
    for (const auto& [kind, index] : {std::pair{5, 2}, std::pair{2, 2}}) {
        // Taken anew on each pass, so each refused value is compared with the record just before
        // it.
        const CZlDef before = *base->thisDef();
        tvtest::MessageBoxRecorder boxes;
        run(1, nullptr, [&, kind = kind, index = index](CDlgSetInitValue* s) {
            CKPagSetBase* p = show(s, QStringLiteral(u"ﾊｯﾁﾝｸﾞ"));
            pick(p, CPagSetInitV_Hatch::IDC_KIND, kind);
            // The third edit is the rate for kind 5 and the gap for kind 2: 0.5 is below the
            // rate's limit of 1, and a gap may not be 0.
            typeInto(p, CPagSetInitV_Hatch::IDC_VALUE1 + index, kind == 5 ? QStringLiteral("0.5") : QStringLiteral("0"));
            return int(IDOK);
        });
        EXPECT_EQ(base->thisDef()->m_fillCyl.m_dVal[2], before.m_fillCyl.m_dVal[2]) << kind;
        EXPECT_EQ(base->thisDef()->m_fillDbl.m_dVal[2], before.m_fillDbl.m_dVal[2]) << kind;
    }
}

// Mode 0 with a fill of a pattern that has no defaults ("粗い砂"): nothing to show or take.
TEST_F(InitSheet, HatchWithoutDefaults) {
    auto* fill = dynamic_cast<CZlFill*>(make(49));
    ASSERT_NE(fill, nullptr);
    const double values[2] = {0.5, 2};
    fill->ckSetPattern(4, values, 2);
    run(0, fill, [](CDlgSetInitValue* s) {
        CKPagSetBase* p = show(s, QStringLiteral(u"ﾊｯﾁﾝｸﾞ"));
        // All five value edits are hidden, yet the pattern list still names the entity's pattern.
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(item(p, CPagSetInitV_Hatch::IDC_VALUE1 + i)->isVisible()) << i;
        auto* pattern = qobject_cast<QComboBox*>(item(p, CPagSetInitV_Hatch::IDC_PATTERN));
        EXPECT_EQ(pattern ? pattern->currentText() : QString(), QStringLiteral(u"粗い砂"));
        return int(IDCANCEL);
    });
}

// A caption's U+001E letter U+001F kana group is shown as the letter's mnemonic, and Alt with
// the letter reaches the control.
TEST_F(InitSheet, MnemonicCaptions) {
    // Gives 線種(&Y): the letter between the two control characters becomes the mnemonic and the
    // kana after it is dropped.
    const QString raw = QStringLiteral(u"線種(") + QChar(0x1E) + u'Y' + QChar(0x1F) + QStringLiteral(u"ｾ)");
    EXPECT_EQ(tvui::MnemonicCaption(raw), QStringLiteral(u"線種(&Y)"));
    EXPECT_EQ(tvui::MnemonicCaption(QStringLiteral(u"はみ出し(&L)：")), QStringLiteral(u"はみ出し(&L)："));
    // A lone U+001E at the end has no letter to mark and is removed.
    EXPECT_EQ(tvui::MnemonicCaption(QStringLiteral("A") + QChar(0x1E)), QStringLiteral("A"));
    run(1, nullptr, [](CDlgSetInitValue* s) {
        s->activateWindow();
        // Qt moves the focus by mnemonic within the active window, so the sheet is activated
        // before the key is sent.
        QApplication::setActiveWindow(s);
        QWidget* pen = item(s->Page(0), CPagSetInitV_Comm::IDC_PEN);
        QWidget* ltype = item(s->Page(0), CPagSetInitV_Comm::IDC_LTYPE);
        pen->setFocus();
        QTest::keyClick(pen, Qt::Key_L, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), ltype);
        bool shown = false;
        // The caption is found through its buddy, the control that Alt with the letter goes to.
        for (QLabel* l : s->Page(0)->findChildren<QLabel*>())
            if (l->buddy() == ltype) shown = l->text() == QStringLiteral(u"線種(&L)：");
        EXPECT_TRUE(shown);
        return int(IDCANCEL);
    });
}

// A file of another family chosen on a page is read as that family; an unknown extension reads
// nothing and says nothing.
TEST_F(InitSheet, FamilyFilesChosenOnAPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CZlDef other = *base->thisDef();
    other.m_hole.m_dV = 4.5;
    // Set in the record but not part of family 1 written below, so after the load the drawing must
    // still hold its own 3.
    other.m_byPntInf = 2;
    const QString hole = dir.filePath(QStringLiteral("h.HO13"));
    CkProfileInitValue writer(base.get());
    ASSERT_EQ(writer.WriteData(&other, hole, 1), 1);
    const QString odd = dir.filePath(QStringLiteral("x.txt"));
    QFile f(odd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[x]\n");
    f.close();
    for (const QString& path : {hole, odd}) {
        plat::setFileChooseHandler([path](const plat::FileChooseRequest&) {
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{path}, 0});
        });
        tvtest::MessageBoxRecorder boxes;
        run(1, nullptr, [](CDlgSetInitValue* s) {
            // The point page is shown while a hole-mark file is chosen, so the extension and not
            // the page has to decide the family.
            show(s, QStringLiteral(u"点"));
            click(s, S::IDC_LOAD);
            return int(IDOK);
        });
        EXPECT_TRUE(boxes.requests().empty()) << path.toStdString();
    }
    EXPECT_EQ(base->thisDef()->m_hole.m_dV, 4.5) << "read as the hole-mark family";
    EXPECT_EQ(base->thisDef()->m_byPntInf, 3) << "the point family was not in that file";
}

// A save into a folder that cannot be written shows message 2138.
TEST_F(InitSheet, FamilySaveFailureIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folders in this path do not exist, so the write fails without any change to access
    // rights.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/t.Te13"));
    plat::setFileChooseHandler([path](const plat::FileChooseRequest&) {
        return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{path}, 0});
    });
    tvtest::MessageBoxRecorder boxes;
    run(1, nullptr, [](CDlgSetInitValue* s) {
        show(s, QStringLiteral(u"文字"));
        click(s, S::IDC_SAVE);
        return int(IDCANCEL);
    });
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].messageId, 2138u);
}

// The right button over a page offers the style menu in modes 1 and 2; its load reads the
// page's family into the page at once. In mode 0 there is no menu.
TEST_F(InitSheet, StyleMenuOfAPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CZlDef other = *base->thisDef();
    other.m_text.m_dVal[0] = 7.25;
    const QString file = dir.filePath(QStringLiteral("t.Te13"));
    CkProfileInitValue writer(base.get());
    // Family 4 is the text family, the one the text page reads.
    ASSERT_EQ(writer.WriteData(&other, file, 4), 1);
    plat::setFileChooseHandler([file](const plat::FileChooseRequest&) {
        return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{file}, 0});
    });
    QStringList items;
    // Stands in for the popup: it notes the entries offered and answers with the load command.
    auto old = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) -> UINT {
        items.clear();
        if (auto* menu = qobject_cast<QMenu*>(r.menu))
            for (QAction* a : menu->actions()) items << a->text();
        return CKPagSetBase::ID_STYLE_LOAD;
    });
    run(1, nullptr, [](CDlgSetInitValue* s) {
        CKPagSetBase* p = show(s, QStringLiteral(u"文字"));
        // Four pixels in from the lower right corner, to hit the page itself and not one of its
        // controls.
        QTest::mouseClick(p, Qt::RightButton, {}, QPoint(p->width() - 4, p->height() - 4));
        EXPECT_EQ(tvui::GetCtrlText(item(p, CPagSetInitV_Char::IDC_HEIGHT)), QStringLiteral("7.25"));
        return int(IDCANCEL);
    });
    EXPECT_EQ(items, QStringList({QStringLiteral(u"ｽﾀｲﾙ読込"), QStringLiteral(u"ｽﾀｲﾙ保存")}));
    // Emptied so that the check after the mode 0 run shows whether the popup was asked for again.
    items.clear();
    CZlEnt* text = make(10);
    run(0, text, [](CDlgSetInitValue* s) {
        CKPagSetBase* p = show(s, QStringLiteral(u"文字"));
        QTest::mouseClick(p, Qt::RightButton, {}, QPoint(p->width() - 4, p->height() - 4));
        return int(IDCANCEL);
    });
    EXPECT_TRUE(items.isEmpty());
    // TearDown does not reset this handler, and it refers to the local list, so it is put back
    // here.
    plat::setPopupMenuHandler(std::move(old));
}

TEST_F(InitSheet, Pictures) {
    run(1, nullptr, [](CDlgSetInitValue* s) {
        for (int i = 0; i < s->GetPageCount(); ++i) {
            s->SetActivePage(i);
            if (auto* host = dynamic_cast<CKPagSetHost*>(s->GetActivePage())) {
                // ckChild gives null past the last child, which ends the loop; each child of a
                // host page gets a picture of its own.
                for (int c = 0; host->ckChild(c); ++c) {
                    host->ckSelectChild(c);
                    EXPECT_TRUE(s->grab().toImage().save(
                        tvtest::artifactPath(QStringLiteral("setsheet_init_%1_%2.png").arg(i).arg(c))));
                }
                host->ckSelectChild(0);
            } else {
                EXPECT_TRUE(s->grab().toImage().save(tvtest::artifactPath(QStringLiteral("setsheet_init_%1.png").arg(i))));
            }
        }
        return int(IDCANCEL);
    });
    CZlEnt* text = make(10);
    // No work record is passed, so both sides are equal and the picture shows the text page
    // without differing items.
    run(0, text, [](CDlgSetInitValue* s) {
        s->SetActivePage(1);
        EXPECT_TRUE(s->grab().toImage().save(tvtest::artifactPath(QStringLiteral("setsheet_init_same_text.png"))));
        return int(IDCANCEL);
    });
}

} // namespace setsheetinit
