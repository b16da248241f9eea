// Initial values from a picked entity over a waiting command: what each kind of entity gives,
// the sheet answered through the modal-dialog hook, and a cancelled sheet that changes
// nothing.

#include "opint_support.h"

#include "cmd/ops/draw/op_in_line.h"
#include "cmd/ops/measure/op_same_init.h"
#include "db/core/def.h"
#include "db/core/fill.h"
#include "db/core/head.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "db/text/font.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "ui/dialogs/set_init_value_dialog.h"

#include <QByteArray>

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
    // The sheet answers with button; seen counts the sheets shown.
    void answerSheet(int button, bool save = false) {
        m_previous = plat::setModalDialogHandler([this, button, save](const plat::ModalDialogRequest& r) {
            auto* sheet = dynamic_cast<CDlgSetInitValue*>(r.dialog);
            if (!sheet) return int(IDCANCEL);
            ++seen;
            caption = sheet->windowTitle();
            proposed = *CDlgSetInitValue::sm_pWorkDef;
            if (save) sheet->OnButnSave();
            return button;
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
    // Nothing picked, nothing shown.
    clickAt({5, 40});
    spin(20);
    EXPECT_EQ(seen, 1);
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

} // namespace
