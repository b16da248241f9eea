// The common controls of the option bar on a real command input bar: the attribute-only box,
// colours, the layer boxes, line styles on locked and hidden layers, the paper scale and
// measured values, driven by clicks and typing into the kit's controls.

#include "rbar_support.h"

#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "ui/kit/qn_message_box.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// Drives the shared controls of the option bar with clicks and key strokes and checks that the
// drawing's defaults, the running command's own attributes and the remembered line style react as
// expected. The fixture starts a command, builds a bar from a small table and installs a container
// source through which the exchange finds that bar. The tests then work on controls by id and read
// the result back from def(), pic(), op and the statics of CKOperate. Those statics and the
// container source outlive a test, so TearDown resets them.
QPointer<QWidget> g_commonBar;
// Container 0 is the bar under test and others give null; the QPointer also turns null once the
// bar is destroyed.
QWidget* commonBarSource(CKOperate*, int which) { return which ? nullptr : g_commonBar.data(); }

// The record with code 0 ends the table. The tests use 24 as the attribute-only box, 135 and 136
// as layer boxes, 138 for line styles, 141 for the paper scale and 167 for the measured value.
const CKRBarItemDef kCommonTable[] = {{24, 30, 0, 0, rbText(u"属性"), nullptr},
                                      {129, 40, 0, 0, {}, nullptr},
                                      {135, 30, 0, 0, {}, nullptr},
                                      {136, 30, 0, 0, {}, nullptr},
                                      {138, 60, 0, 0, {}, nullptr},
                                      {141, 40, 0, 0, {}, nullptr},
                                      {167, 44, 0, 0, {}, nullptr},
                                      {0, 0, 0, 0, {}, nullptr}};

// A command with an attribute of its own and the common controls.
class AttrOp : public CKOperate {
public:
    // Read directly by the tests to tell a change of the command from a change of the drawing's
    // default.
    _CZlEntAttr attr;
    const CKRBarItemDef* ckGetRBarDef() override { return kCommonTable; }
    _CZlEntAttr* ckGetEntAttr(int) override { return &attr; }
};


class CommonBarTest : public rbartest::BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        // A fatal assertion in the base only leaves the base's SetUp, so without this check the
        // code below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        m_old = CKRBarExchange::ckSetContainerSource(commonBarSource);
        CZlEnv* env = base()->ckGetCZlEnv();
        env->kGetLStyleArray().clear();
        // List position and layer differ: style 0 lies on layer 0, style 1 on layer 5 and style 2
        // on layer 7. The tests choose by position, so reordering these changes which style meets
        // the locked or hidden layer.
        for (int layer : {0, 5, 7}) {
            CZlEnvLStyle s;
            s.m_strName = QStringLiteral("S%1").arg(layer);
            s.m_mcColor.setIndex(2 + layer);
            s.m_byPen = 2;
            s.m_byLType = 3;
            s.m_byLayer = BYTE(layer);
            env->kGetLStyleArray().push_back(s);
        }
        CZlPicInfo* pic = base()->ckGetCZlPicInfo();
        pic->ckGetLayer(5)->m_byStatus |= CZlLayer::ST_BACK;
        // The index here counts from 0, so 6 hides layer 7, while ckGetLayer takes the layer
        // number itself.
        pic->ckSetLayerDisp(6, 0);
        op = start(new AttrOp);
        op->attr.ckLoadDefAttr(base(), 0);
        makeBar(nullptr);
        bar->m_pOperate = op;
        // Must be set before ckUpdateRBar, because the container source would otherwise return
        // null for the bar.
        g_commonBar = bar;
        bar->ckSetItemDef(nullptr, kCommonTable, 1);
        op->ckUpdateRBar(0, 0);
        spin(0);
    }
    void TearDown() override {
        CKOperate::sm_bAttrOnly = 0;
        CKOperate::sm_nLineStyle = -1;
        closeMessages();
        CKRBarExchange::ckSetContainerSource(m_old);
        BarTest::TearDown();
    }
    QComboBox* combo(int id) { return qobject_cast<QComboBox*>(ctrl(id)); }
    // A choice from the drop-down list, as the list reports it.
    void choose(int id, int index) {
        QComboBox* c = combo(id);
        ASSERT_NE(c, nullptr);
        // Setting the index from code does not emit activated, which Qt keeps for user choices, so
        // the signal is sent by hand afterwards.
        c->setCurrentIndex(index);
        emit c->activated(index);
        spin(0);
    }
    // Replaces the whole text by key strokes, so the edit counts as changed by the user; the
    // Backspace lets an empty text be entered too. With enter false the text stays typed but
    // unconfirmed.
    void type(int id, const QString& text, bool enter = true) {
        QLineEdit* e = combo(id) ? combo(id)->lineEdit() : nullptr;
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
        if (enter) QTest::keyClick(e, Qt::Key_Return);
        spin(0);
    }
    // The index counts from 0, so layer n reads as n - 1 in the layer boxes.
    int selected(int id) { return int(tvui::SendMessage(ctrl(id), CB_GETCURSEL, 0, 0)); }
    // Joins the texts of the visible message boxes and closes them, so a second call reports only
    // newer ones. An empty result means that none was shown.
    static QString takeMessage() {
        QApplication::processEvents();
        QString text;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w); m && m->isVisible()) text += m->text();
        closeMessages();
        return text;
    }
    static void closeMessages() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w); m && m->isVisible()) m->close();
        QApplication::processEvents();
    }
    CZlDef* def() { return base()->thisDef(); }
    CZlPicInfo* pic() { return base()->ckGetCZlPicInfo(); }

    AttrOp* op = nullptr;

private:
    CKRBarExchange::ContainerSource m_old = nullptr;
};

TEST_F(CommonBarTest, BaseTableIsTheAttributeStrip) {
    CKOperate plain;
    const CKRBarItemDef* t = plain.ckGetRBarDef();
    ASSERT_NE(t, nullptr);
    const std::pair<int, int> want[] = {{91, 20}, {99, 35}, {98, 54}, {97, 20}, {135, 30}};
    for (const auto& [code, width] : want) {
        EXPECT_EQ(t->code, code);
        EXPECT_EQ(t->width, width);
        EXPECT_EQ(t->flags, 0);
        ++t;
    }
    // The sixth record has to be the terminator, so an extra entry fails the test as well.
    EXPECT_EQ(t->code, 0);
}

TEST_F(CommonBarTest, AttributeOnlyColourChangesTheCommandOnly) {
    const MCOLOR before = def()->ckGetDefColor();
    QWidget* box = ctrl(24);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    spin(0);
    ASSERT_EQ(CKOperate::sm_bAttrOnly, 1);
    choose(129, 3);
    // Kept so that the later choice of another colour can be shown to have really moved the
    // default.
    const MCOLOR chosen = op->attr.m_mcColor1;
    EXPECT_FALSE(chosen == before);
    EXPECT_TRUE(def()->ckGetDefColor() == before);
    // Without the box the drawing's default follows.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    spin(0);
    ASSERT_EQ(CKOperate::sm_bAttrOnly, 0);
    choose(129, 4);
    EXPECT_TRUE(def()->ckGetDefColor() == op->attr.m_mcColor1);
    EXPECT_FALSE(def()->ckGetDefColor() == chosen);
}

TEST_F(CommonBarTest, TypedLayers) {
    struct Case {
        const char* text;
        int wantLayer; // 0: unchanged
        bool message;
    };
    // The rows build on each other: after "l9" the layer is 9, so "0" and "256" must leave 9 and
    // show index 8 in both boxes. Only "abc" raises a message.
    const Case cases[] = {{"L12", 12, false}, {"l9", 9, false}, {"0", 0, false}, {"256", 0, false},
                          {"abc", 0, true},   {"", 0, false},   {"30", 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = pic()->ckGetDefLayer();
        type(135, QString::fromUtf8(c.text));
        const int want = c.wantLayer ? c.wantLayer : before;
        EXPECT_EQ(pic()->ckGetDefLayer(), want);
        // A refused or empty text stays for the user to mend; otherwise both boxes show the layer.
        if (!c.message && *c.text) {
            EXPECT_EQ(selected(135), want - 1);
            EXPECT_EQ(selected(136), want - 1);
        }
        const QString shown = takeMessage();
        EXPECT_EQ(!shown.isEmpty(), c.message) << shown.toStdString();
        if (c.message) {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("入力エラー"))) << shown.toStdString();
        }
    }
}

TEST_F(CommonBarTest, LockedAndHiddenLayers) {
    // List index 4 below is layer 5, which SetUp locked.
    const int before = pic()->ckGetDefLayer();
    // A locked layer chosen in the list: 3141, the old layer comes back.
    choose(135, 4);
    EXPECT_TRUE(takeMessage().contains(QStringLiteral("ロックされたレイヤ")));
    EXPECT_EQ(pic()->ckGetDefLayer(), before);
    EXPECT_EQ(selected(135), before - 1);
    // A style on the locked layer: 3141, the remembered style again.
    const int style = selected(138);
    // Style 1 lies on the locked layer 5.
    choose(138, 1);
    EXPECT_TRUE(takeMessage().contains(QStringLiteral("ロックされたレイヤ")));
    EXPECT_EQ(selected(138), style);
    EXPECT_EQ(pic()->ckGetDefLayer(), before);
    // A style on a hidden layer shows the layer first, then takes it.
    ASSERT_TRUE(pic()->ckGetLayer(7)->m_byStatus & CZlLayer::ST_HIDDEN);
    choose(138, 2);
    EXPECT_EQ(takeMessage(), QString());
    EXPECT_FALSE(pic()->ckGetLayer(7)->m_byStatus & CZlLayer::ST_HIDDEN);
    EXPECT_EQ(pic()->ckGetDefLayer(), 7);
    // Line type 3 comes from the style made in SetUp, which shows that the whole style was taken
    // and not just its layer.
    EXPECT_EQ(def()->ckGetDefLType(), 3);
    EXPECT_EQ(op->attr.m_wLayer, 7);
    EXPECT_EQ(CKOperate::sm_nLineStyle, 2);
}

TEST_F(CommonBarTest, ValueCommandsChooseLineStyles) {
    // 500 + n chooses style n as the list would; other indexes change nothing.
    op->ckSetCmdValue(520, 0, 0);
    // 520 asks for style 20, but only 0 to 2 exist, so the remembered style and the shown one must
    // still agree.
    EXPECT_EQ(CKOperate::sm_nLineStyle, selected(138));
    op->ckSetCmdValue(502, 0, 1);
    EXPECT_EQ(CKOperate::sm_nLineStyle, 2);
    EXPECT_EQ(selected(138), 2);
    EXPECT_EQ(pic()->ckGetDefLayer(), 7);
    // 501 means style 1 on the locked layer 5, so it is refused with the same message as a choice
    // from the list and style 2 stays selected.
    op->ckSetCmdValue(501, 0, 1);
    EXPECT_TRUE(takeMessage().contains(QStringLiteral("ロックされたレイヤ")));
    EXPECT_EQ(selected(138), 2);
}

TEST_F(CommonBarTest, PaperScaleTexts) {
    CZlEnv* env = base()->ckGetCZlEnv();
    struct Case {
        const char* text;
        double want; // 0: unchanged
    };
    // The number is the denominator, with an optional S in either case: "S100" gives 0.01 and
    // "s1/2" gives 1 / 0.5 = 2. Rows with 0 keep the preceding scale, so "1/0" must still leave 2.
    const Case cases[] = {{"S100", 1.0 / 100}, {"0", 0}, {"", 0}, {"abc", 0}, {"s1/2", 2.0}, {"1/0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double before = 0;
        env->ckGetPScale(&before, nullptr);
        type(141, QString::fromUtf8(c.text));
        double now = 0;
        env->ckGetPScale(&now, nullptr);
        EXPECT_DOUBLE_EQ(now, c.want ? c.want : before);
        // Boxes are closed without a check, so this test says nothing about which texts raise a
        // message.
        closeMessages();
    }
}

TEST_F(CommonBarTest, MeasuredValueOnlyIntoAnUntouchedBox) {
    // The three members stand in for a finished measurement: a value is ready, it is 25, and it is
    // meant for control 167. Applying it clears the ready flag.
    op->m_bMeasureReady = 1;
    op->m_dMeasure = 25;
    op->m_nMeasureCtrl = 167;
    op->ckApplyMeasureValue();
    EXPECT_EQ(combo(167)->currentText(), QStringLiteral("25"));
    EXPECT_EQ(op->m_bMeasureReady, 0);
    // The user typed meanwhile: the box keeps the text.
    type(167, QStringLiteral("7"), false);
    op->m_bMeasureReady = 1;
    op->m_dMeasure = 30;
    op->m_nMeasureCtrl = 167;
    op->ckApplyMeasureValue();
    EXPECT_EQ(combo(167)->currentText(), QStringLiteral("7"));
    // A request waits while a value is pending.
    op->m_bMeasureReady = 1;
    // The pending value belongs to 167, so the request for 129 below must not redirect it.
    op->m_nMeasureCtrl = 167;
    op->ckRequestMeasure(129, 1, 0, 2);
    EXPECT_EQ(op->m_nMeasureCtrl, 167);
}

} // namespace
