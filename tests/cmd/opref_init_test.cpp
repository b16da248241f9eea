// Initial values from a picked entity over a waiting command: what each kind of entity gives,
// the sheet answered through the modal-dialog hook, and a cancelled sheet that changes
// nothing.

#include "opint_support.h"

#include "cmd/ops/draw/op_in_line.h"
#include "cmd/ops/measure/op_same_init.h"
#include "db/core/def.h"
#include "db/core/fill.h"
#include "db/core/head.h"
#include "db/core/hole.h"
#include "db/special/block.h"
#include "db/special/datum.h"
#include "db/special/plist.h"
#include "db/special/symb.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/marker.h"
#include "db/text/ptr_attr.h"
#include "db/text/atext.h"
#include "db/text/font.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "tests/db/text_diml_support.h"
#include "ui/sheets/settings_sheets.h"

#include "ui/kit/ctrl_id.h"

#include <QAbstractButton>
#include <QByteArray>

#include <memory>

namespace {

QByteArray defBytes(const CZlDef& def) {
    plat::CMemFile f;
    def.ckWrite(&f, CZlHead::kCurRevision);
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()));
}

// The common attributes every pick takes.
void commonAttr(CZlEnt& e) {
    e.m_mcColor1.setIndex(5);
    e.m_byPen1 = 3;
    e.m_byColorC = 19;
    e.m_byLType = 2;
    e.m_wFlag |= 0x1;
    e.m_wLayer = 1;
}

class InitTest : public opint::IntTest {
protected:
    void TearDown() override {
        if (m_hooked) plat::setModalDialogHandler(std::move(m_previous));
        IntTest::TearDown();
    }
    // The sheet answers with button, after "全設定" took every differing item over (save:
    // "反映して終了"); seen counts the sheets shown.
    void answerSheet(int button, bool save = false) {
        m_previous = plat::setModalDialogHandler([this, button, save](const plat::ModalDialogRequest& r) {
            auto* sheet = dynamic_cast<CDlgSetInitValue*>(r.dialog);
            if (!sheet) return int(IDCANCEL);
            ++seen;
            caption = sheet->windowTitle();
            proposed = CDlgSetInitValue::sm_cZlWrk;
            if (button != IDOK) return button;
            if (auto* all = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(sheet, 102))) all->click();
            return save ? 100 : button;
        });
        m_hooked = true;
    }
    int seen = 0;
    QString caption;
    CZlDef proposed;

private:
    plat::ModalDialogHandler m_previous;
    bool m_hooked = false;
};

TEST_F(InitTest, TextPickSetsTheTextDefaultsAndTellsTheWaitingCommand) {
    _CZlFont f;
    f.m_vtDir = {1.0, 0.0};
    f.m_dHeight = 7.5;
    f.m_dWidth = 4.25;
    f.m_dSlant = 1.2;
    f.m_byPlace = 1;
    auto* t = new CZlAText(_CZlEntAttr(), {0, 0}, f, QStringLiteral("ABC"));
    commonAttr(*t);
    group()->ckInc(t, 1, 0, nullptr);
    doc->czInvalidDBDraw();
    auto* line = startCmd<CKOpInLine>(1092);
    ASSERT_NE(line, nullptr);
    answerSheet(IDOK);
    command(1392);
    auto* init = dynamic_cast<CKOpSameInit*>(current());
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->ckGetParentOp(), line);
    clickAt({2, 3});
    spin(20);
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(caption, QStringLiteral("同様初期値"));
    const ZlDefText* d = base()->thisDef()->ckGetDefText();
    EXPECT_EQ(d->m_dVal[0], 7.5);
    EXPECT_EQ(d->m_dVal[1], 4.25);
    EXPECT_EQ(d->m_dVal[4], 1.2);
    EXPECT_EQ(base()->thisDef()->ckGetDefPen(), 3);
    EXPECT_EQ(base()->thisDef()->ckGetDefRCmode(), 2);
    EXPECT_EQ(current(), init) << "without the save button the command stays for more picks";
    // The save button finishes back to the waiting line.
    answerSheet(IDOK, true);
    clickAt({2, 3});
    spin(20);
    EXPECT_EQ(current(), line);
}

TEST_F(InitTest, CancelAndUnchangedValuesChangeNothing) {
    const int i = addLine({-20, 0}, {20, 0});
    commonAttr(*entity(i));
    const QByteArray before = defBytes(*base()->thisDef());
    answerSheet(IDCANCEL);
    command(1392);
    ASSERT_NE(dynamic_cast<CKOpSameInit*>(current()), nullptr);
    clickAt({5, 0});
    spin(20);
    ASSERT_EQ(seen, 1);
    EXPECT_NE(defBytes(proposed), before) << "the line's attributes were proposed";
    EXPECT_EQ(defBytes(*base()->thisDef()), before);
    // Nothing picked, nothing shown; a symbol neither.
    clickAt({5, 40});
    spin(20);
    EXPECT_EQ(seen, 1);
    auto* symb = new CZlSymb();
    symb->m_vtIns = {50, 50};
    symb->m_bySymb = 1;
    symb->m_wLayer = 1;
    group()->ckInc(symb, 1, 0, nullptr);
    auto* member = new CZlLine(_CZlEntAttr(), {50, 50}, {70, 50});
    member->m_bySymb = 1;
    member->m_wLayer = 1;
    group()->ckInc(member, 1, 0, nullptr);
    doc->czInvalidDBDraw();
    clickAt({60, 50});
    spin(20);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(defBytes(*base()->thisDef()), before);
}

TEST_F(InitTest, ValuesByKind) {
    CZlBase* db = base();
    const CZlDef start = *db->thisDef();
    auto take = [&](CZlEnt& e) {
        CZlDef def = start;
        CKOpSameInit::ckTakeEntDefaults(&e, db, def);
        return def;
    };
    // The common attributes alone: what every other kind must keep beside its own values.
    CZlLine plain(_CZlEntAttr(), {0, 0}, {1, 1});
    commonAttr(plain);
    const QByteArray common = defBytes(take(plain));
    EXPECT_NE(common, defBytes(start));

    // A cross hatching: its four pattern values.
    CZlFill cross;
    commonAttr(cross);
    const double v[] = {0.5, 3.0, -0.25, 6.0};
    cross.ckSetPattern(2, v, 4);
    const CZlDef got = take(cross);
    const ZlDefFillCrs& c = got.m_fillCrs.m_set[0];
    EXPECT_EQ(c.m_dAngle1, 0.5);
    EXPECT_EQ(c.m_dPitch1, 3.0);
    EXPECT_EQ(c.m_dAngle2, -0.25);
    EXPECT_EQ(c.m_dPitch2, 6.0);
    // A pattern kind outside the list, and a block: the common attributes only.
    CZlFill other;
    commonAttr(other);
    const double w[] = {1.0, 2.0};
    other.ckSetPattern(5, w, 2);
    EXPECT_EQ(defBytes(take(other)), common);
    CZlBlock block(group());
    commonAttr(block);
    EXPECT_EQ(defBytes(take(block)), common);
    // Symbols and parametric entities are never taken.
    for (int type : {27, 44, 45, 47, 53, 70}) EXPECT_TRUE(CKOpSameInit::ckIsRefused(type)) << type;
    for (int type : {1, 10, 49, 99}) EXPECT_FALSE(CKOpSameInit::ckIsRefused(type)) << type;
}

// Each kind's values go into the defaults so that a new entity of the kind made from them
// carries the picked one's values: taken, then loaded back into a fresh entity.
TEST_F(InitTest, KindValuesComeBackInNewEntities) {
    CZlBase* db = base();
    std::unique_ptr<CZlBase> work(db->_czNewWorkBb());
    ASSERT_NE(work, nullptr);
    auto takeInto = [&](CZlEnt& e) {
        *work->thisDef() = *db->thisDef();
        CKOpSameInit::ckTakeEntDefaults(&e, db, *work->thisDef());
    };
    const _CZlFont font = texttest::strokeFont(3.25, 2.5, 0.5, 1.75, 5);

    // Balloon: text values, terminal and outline.
    CZlBaln b;
    commonAttr(b);
    b.m_dSize = 8;
    b.m_dSize2 = 12;
    b.m_byKind = 3;
    b.m_dTermSize = 2.5;
    b.m_byTermKind = 2;
    b.m_font = font;
    takeInto(b);
    CZlBaln b2;
    b2.ckLoadDef(work.get(), 1);
    _CZlPointrerAttr want, got;
    _CZlPointrerAttr::s_ckGetCZlPointrerAttr(&b, &want);
    _CZlPointrerAttr::s_ckGetCZlPointrerAttr(&b2, &got);
    EXPECT_EQ(got.m_dSize2, 8);
    EXPECT_EQ(got.m_dSize3, 12);
    EXPECT_EQ(got.m_byKind2, 3);
    EXPECT_EQ(got.m_dTermSize, 2.5);
    EXPECT_EQ(got.m_byTermKind, 2);
    EXPECT_EQ(b2.m_font.m_dHeight, 3.25);
    EXPECT_EQ(b2.m_font.m_dWidth, 2.5);
    EXPECT_EQ(b2.m_font.m_dCharPitch, 0.5);
    EXPECT_EQ(b2.m_font.m_dLinePitch, 1.75);

    // Marker: the outline only; the leader terminal stays as it was.
    const double term = db->thisDef()->ckGetDefPointer()->m_dV3;
    CZlMarker m;
    m.m_dSize = 10;
    m.m_dSize2 = 14;
    m.m_font = font;
    takeInto(m);
    CZlMarker m2;
    m2.ckLoadDef(work.get(), 1);
    EXPECT_EQ(m2.m_dSize, 10);
    EXPECT_EQ(m2.m_dSize2, 14);
    EXPECT_EQ(work->thisDef()->ckGetDefPointer()->m_dV3, term);

    // Leader line: the terminal; the text values stay.
    const double height = db->thisDef()->ckGetDefPointer()->m_dVal[0];
    CZlLlin l;
    l.m_pts = {{0, 0}, {10, 5}};
    l.m_dTermSize = 4.5;
    l.m_byTermKind = 3;
    takeInto(l);
    CZlLlin l2;
    l2.ckLoadDef(work.get(), 1);
    EXPECT_EQ(l2.m_dTermSize, 4.5);
    EXPECT_EQ(l2.m_byTermKind, 3);
    EXPECT_EQ(work->thisDef()->ckGetDefPointer()->m_dVal[0], height);

    // Tolerance frame and datum: frame, margin, leader and text values.
    CZlToler t;
    t.m_dRowH = 9;
    t.m_dMargin = 0.75;
    t.m_dTermSize = 4;
    t.m_byTermKind = 1;
    t.m_dLink = 6;
    t.m_font = font;
    takeInto(t);
    CZlToler t2;
    t2.ckLoadDef(work.get(), 1);
    EXPECT_EQ(t2.m_dRowH, 9);
    EXPECT_EQ(t2.m_dMargin, 0.75);
    EXPECT_EQ(t2.m_dTermSize, 4);
    EXPECT_EQ(t2.m_byTermKind, 1);
    EXPECT_EQ(t2.m_dLink, 6);
    EXPECT_EQ(t2.m_font.m_dHeight, 3.25);
    CZlDatum d;
    d.m_dBoxSize = 7;
    d.m_dBoxMargin = 1.5;
    d.m_dTermSize = 2;
    d.m_byTermKind = 1;
    d.m_byStyle = 2;
    d.m_font = font;
    takeInto(d);
    CZlDatum d2;
    d2.ckLoadDef(work.get(), 1);
    EXPECT_EQ(d2.m_dBoxSize, 7);
    EXPECT_EQ(d2.m_dBoxMargin, 1.5);
    EXPECT_EQ(d2.m_dTermSize, 2);
    EXPECT_EQ(d2.m_byTermKind, 1);
    EXPECT_EQ(d2.m_byStyle, 2);
    EXPECT_EQ(d2.m_font.m_dWidth, 2.5);
    EXPECT_EQ(work->thisDef()->ckGetDefPointer()->m_dV3, term) << "the triangle is not the leader terminal";

    // Parts list: layout and both fonts.
    CZlPlist pl;
    pl.m_byPlace = 3;
    pl.m_byTitleBottom = 1;
    pl.m_byDisp = 7;
    pl.m_byRulePen = 4;
    pl.m_fontTitle = font;
    pl.m_fontValue = texttest::strokeFont(2, 2);
    takeInto(pl);
    CZlPlist pl2;
    pl2.ckLoadDef(work.get(), 1);
    EXPECT_EQ(pl2.m_byPlace, 3);
    EXPECT_EQ(pl2.m_byTitleBottom, 1);
    EXPECT_EQ(pl2.m_byDisp, 7);
    EXPECT_EQ(pl2.m_byRulePen, 4);
    EXPECT_EQ(pl2.m_fontTitle.m_dHeight, 3.25);
    EXPECT_EQ(pl2.m_fontValue.m_dHeight, 2);
    EXPECT_NEAR(pl2.m_fontTitle.m_vtDir.x, 1.0, 1e-12);

    // Hole: the centre cross's pen, colour and reach, not the hole's size.
    CZlHole h;
    h.r = 6;
    h.m_byPen2 = 4;
    h.m_mcColor2.setIndex(7);
    h.m_dExtLen = 1.25;
    takeInto(h);
    CZlHole h2;
    h2.ckLoadDefAttr(work.get(), 0xFFFF);
    EXPECT_EQ(h2.m_byPen2, 4);
    EXPECT_EQ(h2.m_mcColor2, h.m_mcColor2);
    EXPECT_EQ(h2.m_dExtLen, 1.25);
}

// A dimension picked through the command: its text and size values become the dimension
// defaults, as a new dimension reads them.
TEST_F(InitTest, DimensionPickSetsTheDimensionDefaults) {
    CZlDiml* dim = dimltest::makeDiml(group(), {-40, 0}, {40, 0}, {-40, 20});
    dim->m_diml.dimDistance = 1.5;
    dim->m_diml.overshoot = 2.5;
    dim->m_diml.termLengthStart = dim->m_diml.termLengthEnd = 3.5;
    dim->m_strAttr.m_font.m_dHeight = 4.5;
    dim->ckCalReg2D(nullptr, group());
    group()->ckInc(dim, 1, 0, nullptr);
    doc->czInvalidDBDraw();
    answerSheet(IDOK);
    command(1392);
    ASSERT_NE(dynamic_cast<CKOpSameInit*>(current()), nullptr);
    clickAt({0, 20});
    spin(20);
    ASSERT_EQ(seen, 1);
    CZlDimExAttr x;
    x.ckLoadDef(0, *base()->thisDef());
    EXPECT_EQ(x.m_dDimDistance, 1.5);
    EXPECT_EQ(x.m_dOvershoot, 2.5);
    EXPECT_EQ(x.m_dTermLength, 3.5);
    EXPECT_EQ(base()->thisDef()->ckGetDefDimTx()->m_dVal[0], 4.5);
}

} // namespace
