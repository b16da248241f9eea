// The option-bar exchange over real kit controls placed by id in a host bar: texts, rounding,
// the angle forms, polar points, refusals and their messages, the lookup order and the
// wrappers, with typing through QTest.

#include "op_fixture.h"

#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "platform/numfmt.h"
#include "tests/db/text_diml_support.h"
#include "tests/support/test_env.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/or_combo.h"
#include "ui/kit/or_edit.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <cmath>
#include <functional>
#include <random>

namespace {

// The host's two containers, handed to the exchange in place of the property sheet's bars.
QWidget* g_bar1 = nullptr;
QWidget* g_bar2 = nullptr;
QWidget* hostBars(CKOperate*, int which) { return which ? g_bar2 : g_bar1; }

// A command whose bar exchange runs a function of the test.
class BarOp : public CKOperate {
public:
    std::function<void(CKRBarExchange*)> exchange;
    void ckDoRBarExchange(CKRBarExchange* ex) override {
        CKOperate::ckDoRBarExchange(ex);
        if (exchange) exchange(ex);
    }
};

class OpExchangeTest : public optest::OpFixture {
protected:
    void SetUp() override {
        optest::OpFixture::SetUp();
        m_old = CKRBarExchange::ckSetContainerSource(hostBars);
        bar1.resize(600, 40);
        bar1.show();
        QApplication::setActiveWindow(&bar1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar1));
        g_bar1 = &bar1;
        g_bar2 = &bar2;
        m_decL = CKUi::sm_nDecL;
        m_decA = CKUi::sm_nDecA;
        op = start(new BarOp);
    }
    void TearDown() override {
        CKUi::sm_nDecL = m_decL;
        CKUi::sm_nDecA = m_decA;
        closeMessages();
        CKRBarExchange::ckSetContainerSource(m_old);
        g_bar1 = g_bar2 = nullptr;
        optest::OpFixture::TearDown();
    }
    CorEdit* edit(int id, QWidget* host = nullptr) {
        auto* e = new CorEdit;
        e->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(10 + 90 * (int(edits.size()) % 6), 8, 90 + 90 * (int(edits.size()) % 6), 30),
                  host ? host : &bar1, UINT(id));
        edits.push_back(e);
        return e;
    }
    CorComboBox* combo(int id, const QStringList& items) {
        auto* c = new CorComboBox;
        c->Create(CBS_DROPDOWN | WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, CRect(10, 8, 130, 30), &bar1, UINT(id));
        for (const QString& s : items) c->AddString(s);
        return c;
    }
    // Replaces the text as a person does: select all, type.
    void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    static std::vector<CqnMessageBox*> messages() {
        std::vector<CqnMessageBox*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w); m && m->isVisible()) found.push_back(m);
        return found;
    }
    static void closeMessages() {
        for (CqnMessageBox* m : messages()) m->close();
        QApplication::processEvents();
    }
    // The one message shown since the last call, or empty.
    static QString takeMessage() {
        const std::vector<CqnMessageBox*> shown = messages();
        const QString text = shown.size() == 1 ? shown[0]->text() : QString();
        closeMessages();
        return text;
    }
    // The focus widget once the window activation has been delivered.
    static QWidget* focused() {
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
    void setAngleUnit(int unit) { base()->ckGetCZlEnv()->kSetUnitAngle(unit); }

    QWidget bar1, bar2;
    std::vector<CorEdit*> edits;
    BarOp* op = nullptr;

private:
    CKRBarExchange::ContainerSource m_old = nullptr;
    int m_decL = 3, m_decA = 3;
};

TEST_F(OpExchangeTest, LengthShownRoundedAndReadBack) {
    CorEdit* e = edit(148);
    CKUi::sm_nDecL = 2;
    double length = 12.3456;
    ASSERT_TRUE(ckExLength(op, 0, 148, length));
    EXPECT_EQ(e->text(), QStringLiteral("12.35"));
    EXPECT_EQ(length, 12.3456); // writing leaves the value
    ASSERT_TRUE(ckExLength(op, 1, 148, length));
    EXPECT_EQ(length, 12.35);
    type(e, QStringLiteral("2*3.14159"));
    ASSERT_TRUE(ckExLength(op, 1, 148, length));
    EXPECT_EQ(length, 6.28);
    EXPECT_EQ(e->text(), QStringLiteral("6.28")); // written back normalised
    EXPECT_FALSE(e->isModified());
    // A diameter box shows twice the radius and reads half of it.
    CorEdit* d = edit(164);
    double radius = 2.5;
    ASSERT_TRUE(ckExDiameter(op, 0, 164, radius));
    EXPECT_EQ(d->text(), QStringLiteral("5"));
    type(d, QStringLiteral("7.125"));
    ASSERT_TRUE(ckExDiameter(op, 1, 164, radius));
    EXPECT_EQ(radius, 3.565); // 7.13 rounded to two decimals, halved
}

TEST_F(OpExchangeTest, LengthsRoundTripAtEveryScale) {
    CorEdit* e = edit(148);
    std::mt19937 rng(104);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    for (int decimals : {0, 3, 6}) {
        CKUi::sm_nDecL = decimals;
        for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
            const double v = mantissa(rng) * scale;
            double shown = v;
            ASSERT_TRUE(ckExLength(op, 0, 148, shown));
            double read = 0.0;
            const BOOL ok = ckExLength(op, 1, 148, read);
            if (kiRound(v, decimals) < 1e-6) {
                // Rounded to nothing: below the smallest length.
                EXPECT_FALSE(ok) << v;
                closeMessages();
                continue;
            }
            ASSERT_TRUE(ok) << v << " " << e->text().toStdString();
            EXPECT_NEAR(read, kiRound(v, decimals), std::fabs(v) * 1e-14) << v;
            // Shown and read again: a fixed point.
            double again = 0.0;
            ASSERT_TRUE(ckExLength(op, 1, 148, again));
            EXPECT_EQ(again, read) << v;
        }
    }
}

TEST_F(OpExchangeTest, AnglesInDegreesMinutesAndSeconds) {
    CorEdit* e = edit(152);
    setAngleUnit(1);
    struct Shown {
        double degrees;
        const char* text;
    } shown[] = {{30.5, "30 30 0"}, {29.99999999, "30 0 0"}, {-30.5, "-30 30 0"}, {359.9999999, "360 0 0"},
                 {0.0, "0 0 0"},   {10.2525, "10 15 9"}};
    for (const Shown& s : shown) {
        double a = s.degrees;
        ASSERT_TRUE(ckExAngle(op, 0, 152, a));
        EXPECT_EQ(e->text(), QString::fromLatin1(s.text)) << s.degrees;
    }
    setAngleUnit(0);
    double a = 30.123456;
    ASSERT_TRUE(ckExAngle(op, 0, 152, a));
    EXPECT_EQ(e->text(), QStringLiteral("30.123"));
}

TEST_F(OpExchangeTest, AngleTextsTyped) {
    CorEdit* e = edit(152);
    struct Case {
        const char* typed;
        double degrees;
    } cases[] = {{"1:1", 45.0}, {"-1:1", -45.0}, {"10 30", 10.5}, {"90-10 30", 79.5}, {"10 30 36", 10.51},
                 {"2*(10 30)", 21.0}, {"45", 45.0}, {"0:1", 90.0}};
    for (const Case& c : cases) {
        type(e, QString::fromLatin1(c.typed));
        double a = -1.0;
        ASSERT_TRUE(ckExAngle(op, 1, 152, a)) << c.typed;
        EXPECT_NEAR(a, c.degrees, 1e-9) << c.typed;
    }
    for (const char* bad : {"1:0", "a:1", "10 x", "1 2 3 4", "", "sum("}) {
        type(e, QString::fromLatin1(bad));
        double a = 7.0;
        EXPECT_FALSE(ckExAngle(op, 1, 152, a)) << bad;
        EXPECT_EQ(a, 7.0) << bad;
        EXPECT_EQ(takeMessage(), QStringLiteral("入力エラー: \n  入力フォーマットエラー")) << bad;
        EXPECT_EQ(focused(), e) << bad;
    }
}

TEST_F(OpExchangeTest, AngleGroupsAgreeWithTheirValueAtEveryScale) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> minutes(0, 59);
    std::uniform_real_distribution<double> seconds(0.0, 60.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int i = 0; i < 20; ++i) {
            const double d = std::floor(scale * (1 + i));
            const int m = minutes(rng);
            const double s = std::floor(seconds(rng) * 1000) / 1000;
            const QString text = plat::formatW(u"%.0f %d %.3f", d, m, s);
            double v = 0.0;
            ASSERT_TRUE(kParseAngleText(text, &v)) << text.toStdString();
            EXPECT_NEAR(v, d + m / 60.0 + s / 3600.0, 1e-9 * std::max(1.0, d)) << text.toStdString();
        }
    }
    // The degrees-minutes-seconds text reads back as the angle it shows.
    for (double angle : {0.0005, 1.0 / 3.0, 45.0, 89.999999, 179.99999999, 359.5}) {
        double v = 0.0;
        ASSERT_TRUE(kParseAngleText(ckFormatAngleDMS(angle), &v));
        EXPECT_NEAR(v, angle, 1e-3 / 3600 + 1e-12) << angle;
    }
}

TEST_F(OpExchangeTest, PolarPointsKeepTheLastValues) {
    CorEdit* e = edit(156);
    ckSetLastCoordMode(3);
    doc->ckChangeVtCurr(tagDVT2D{100.0, 50.0});
    tagDVT2D p{0, 0};
    type(e, QStringLiteral("20,90"));
    ASSERT_TRUE(ckExPoint(op, 1, 156, p));
    EXPECT_NEAR(p.x, 100.0, 1e-9);
    EXPECT_NEAR(p.y, 70.0, 1e-9);
    // Read with the user's text kept, or written back normalised.
    type(e, QStringLiteral("10*2, 45+45"));
    ASSERT_TRUE(ckExPoint(op, 1, 156, p, TRUE));
    EXPECT_EQ(e->text(), QStringLiteral("10*2, 45+45"));
    ASSERT_TRUE(ckExPoint(op, 1, 156, p));
    EXPECT_EQ(e->text(), QStringLiteral("20,90"));
    EXPECT_NEAR(p.y, 70.0, 1e-9);
    type(e, QStringLiteral(",45"));
    ASSERT_TRUE(ckExPoint(op, 1, 156, p));
    EXPECT_NEAR(p.x, 100.0 + 20 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(p.y, 50.0 + 20 * std::sqrt(0.5), 1e-9);
    type(e, QStringLiteral("-10,30"));
    ASSERT_TRUE(ckExPoint(op, 1, 156, p));
    EXPECT_NEAR(std::hypot(p.x - 100.0, p.y - 50.0), 10.0, 1e-9);
    EXPECT_NEAR(std::atan2(p.y - 50.0, p.x - 100.0) * 180 / M_PI, 210.0 - 360.0, 1e-9);
    type(e, QStringLiteral("5, "));
    ASSERT_TRUE(ckExPoint(op, 1, 156, p));
    EXPECT_NEAR(std::atan2(p.y - 50.0, p.x - 100.0) * 180 / M_PI, 210.0 - 360.0, 1e-9); // angle kept
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {{"10 45", "入力エラー: \n  入力フォーマットエラー"},
               {"2e15,0", "極座標入力: \n  入力範囲： -1.0E+15 ≦ 長さ ≦ 1.0E+15"},
               {"1,400", "極座標入力: \n  入力範囲： -360 ≦ 角度 ≦ 360°"},
               {"x,1", "入力エラー: \n  入力フォーマットエラー"}};
    for (const Bad& b : bad) {
        type(e, QString::fromUtf8(b.text));
        tagDVT2D q{1, 2};
        EXPECT_FALSE(ckExPoint(op, 1, 156, q)) << b.text;
        EXPECT_EQ(q.x, 1.0);
        EXPECT_EQ(takeMessage(), QString::fromUtf8(b.message)) << b.text;
    }
    // Written in the polar form of angle unit 1, and in the relative form.
    setAngleUnit(1);
    tagDVT2D at{100.0 + 10 * std::cos(30.5 * M_PI / 180), 50.0 + 10 * std::sin(30.5 * M_PI / 180)};
    ASSERT_TRUE(ckExPoint(op, 0, 156, at));
    EXPECT_EQ(e->text(), QStringLiteral("10,30 30 0"));
    ckSetLastCoordMode(1);
    at = tagDVT2D{103.25, 48.0};
    ASSERT_TRUE(ckExPoint(op, 0, 156, at));
    EXPECT_EQ(e->text(), QStringLiteral("3.25,-2"));
    type(e, QStringLiteral(" ,4"));
    ASSERT_TRUE(ckExPoint(op, 1, 156, at));
    EXPECT_NEAR(at.x, 100.0, 1e-9); // a blank part is 0 in the relative mode
    EXPECT_NEAR(at.y, 54.0, 1e-9);
    ckSetLastCoordMode(0);
}

TEST_F(OpExchangeTest, RangeRefusalsAndTheirTexts) {
    CorEdit* e = edit(31);
    op->ckSetCtrlRange(31, 0, 100);
    type(e, QStringLiteral("150"));
    double v = 3.0;
    EXPECT_FALSE(ckExDouble(op, 1, 31, v));
    EXPECT_EQ(v, 3.0);
    // The message window as it shows over the box.
    ASSERT_EQ(messages().size(), 1u);
    messages()[0]->grab().save(tvtest::artifactPath(QStringLiteral("opparam_range_refusal.png")));
    EXPECT_EQ(takeMessage(), QStringLiteral("数値入力: \n  入力範囲： 0 ≦ 入力値 ≦ 100"));
    EXPECT_EQ(focused(), e);
    int i = 4;
    EXPECT_FALSE(ckExInt(op, 1, 31, i));
    EXPECT_EQ(i, 4);
    closeMessages();
    type(e, QStringLiteral("99.9"));
    ASSERT_TRUE(ckExInt(op, 1, 31, i));
    EXPECT_EQ(i, 99);
    struct Text {
        int n;
        double lo, hi;
        const char* text;
    } texts[] = {
        {2, 0.1, 1e20, "数値入力: \n  入力範囲： 0.1 ≦ 入力値 ≦ 1e+020"},
        {2, -1.5, 2.25, "数値入力: \n  入力範囲： -1.5 ≦ 入力値 ≦ 2.25"},
        // 1/3 does not read back from nine digits: the lower bound is mirrored by its error
        // and the open template is used.
        {2, 1.0 / 3.0, 1, "数値入力: \n  入力範囲： 0.333333334 < 入力値 < 1"},
        {2, -1, 2.0 / 3.0, "数値入力: \n  入力範囲： -1 < 入力値 < 0.666666666"},
        {5, 1e-6, 1e15, "長さ入力: \n  入力範囲： 1.0E-6 ≦ 長さ ≦ 1.0E+15"},
        {5, 0, 0, "長さ入力: \n  入力範囲： 1.0E-6 ≦ 長さ ≦ 1.0E+15"},
        {5, 1, 50, "長さ入力: \n  入力範囲： 1 ≦ 入力値 ≦ 50"},
        {7, -90, 90, "角度入力: \n  入力範囲： -90 ≦ 入力値 ≦ 90"},
        {6, 1e-6, 1e15, "半径入力: \n  入力範囲： 1.0E-6 ≦ 半径 ≦ 1.0E+15"},
        {1, 0, 100, "入力エラー: \n  入力フォーマットエラー"},
    };
    for (const Text& t : texts) EXPECT_EQ(ckRBarRefusalText(t.n, t.lo, t.hi), QString::fromUtf8(t.text)) << t.n << " " << t.lo;
    // A length below its box's range.
    CorEdit* len = edit(149);
    op->ckSetCtrlRange(149, 1, 50);
    type(len, QStringLiteral("0.5"));
    double l = 9.0;
    EXPECT_FALSE(ckExLength(op, 1, 149, l));
    EXPECT_EQ(l, 9.0);
    EXPECT_EQ(takeMessage(), QStringLiteral("長さ入力: \n  入力範囲： 1 ≦ 入力値 ≦ 50"));
}

// A control's range goes with it: a control made in its place has none.
TEST(BarRanges, GoWithTheirControl) {
    auto* a = new QLineEdit;
    const void* at = a;
    double lo = 0.0, hi = 0.0;
    EXPECT_FALSE(ckbar::range(a, &lo, &hi));
    ckbar::setRange(a, 1.0, 2.0);
    ckbar::setRange(a, -3.0, 4.5);
    EXPECT_TRUE(ckbar::range(a, &lo, &hi));
    EXPECT_EQ(lo, -3.0);
    EXPECT_EQ(hi, 4.5);
    delete a;
    for (int i = 0; i < 16; ++i) {
        auto* b = new QLineEdit;
        const bool same = static_cast<const void*>(b) == at;
        EXPECT_FALSE(ckbar::range(b, &lo, &hi));
        EXPECT_EQ(lo, 0.0);
        EXPECT_EQ(hi, 0.0);
        delete b;
        if (same) break;
    }
}

TEST_F(OpExchangeTest, WritingKeepsWhatTheUserJustTyped) {
    CorEdit* e = edit(32);
    double v = 5.0;
    ASSERT_TRUE(ckExDouble(op, 0, 32, v));
    EXPECT_EQ(e->text(), QStringLiteral("5"));
    type(e, QStringLiteral("77"));
    v = 6.0;
    ASSERT_TRUE(ckExDouble(op, 0, 32, v, TRUE));
    EXPECT_EQ(e->text(), QStringLiteral("77"));
    ASSERT_TRUE(ckExDouble(op, 0, 32, v, FALSE));
    EXPECT_EQ(e->text(), QStringLiteral("6"));
    EXPECT_FALSE(e->isModified());
}

TEST_F(OpExchangeTest, LookupOrderTargetsAndDirections) {
    // 33 in the first container, 34 only in the status bar (id + 4096), 35 only in the
    // second container, 36 in the status bar and the second container.
    CorEdit* first = edit(33);
    QStatusBar status;
    auto* inStatus = new QLineEdit(&status);
    tvui::SetDlgCtrlID(inStatus, 34 + 4096);
    auto* inSecond = new QLineEdit(&bar2);
    tvui::SetDlgCtrlID(inSecond, 35);
    auto* statusFirst = new QLineEdit(&status);
    tvui::SetDlgCtrlID(statusFirst, 36 + 4096);
    auto* secondLast = new QLineEdit(&bar2);
    tvui::SetDlgCtrlID(secondLast, 36);
    int a = 1, b = 2, c = 3, d = 4, missing = 5;
    // The command's exchange with the document's status bar in the record.
    const auto run = [&](int direction, int target) {
        CKRBarExchange ex(op, direction, target);
        ex.m_pStatus = &status;
        try {
            ckDDXInt(&ex, 33, a);
            ckDDXInt(&ex, 34, b, RBX_WRITEONLY);
            ckDDXInt(&ex, 35, c, RBX_READONLY);
            ckDDXInt(&ex, 36, d);
            ckDDXInt(&ex, 37, missing);
        } catch (const CKRBarRefusal& r) {
            return r.message;
        }
        return -1;
    };
    EXPECT_EQ(run(0, 0), -1);
    EXPECT_EQ(first->text(), QStringLiteral("1"));
    EXPECT_EQ(inStatus->text(), QStringLiteral("2"));
    EXPECT_EQ(inSecond->text(), QString()); // read only
    EXPECT_EQ(statusFirst->text(), QStringLiteral("4"));
    EXPECT_EQ(secondLast->text(), QString());
    inStatus->setText(QStringLiteral("20"));
    inSecond->setText(QStringLiteral("30"));
    first->setText(QStringLiteral("10"));
    EXPECT_EQ(run(1, 0), -1);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 2); // write only
    EXPECT_EQ(c, 30);
    // Only the target is exchanged; a missing target is refused without a message.
    first->setText(QStringLiteral("11"));
    inSecond->setText(QStringLiteral("31"));
    EXPECT_EQ(run(1, 35), -1);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(c, 31);
    EXPECT_EQ(run(1, 37), 0);
    EXPECT_TRUE(messages().empty());
    // Through the command: its own exchange, the containers only.
    op->exchange = [&](CKRBarExchange* ex) {
        ckDDXInt(ex, 33, a);
        ckDDXInt(ex, 37, missing);
    };
    first->setText(QStringLiteral("12"));
    EXPECT_TRUE(op->ckUpdateRBar(1, 0));
    EXPECT_EQ(a, 12);
    EXPECT_FALSE(op->ckUpdateRBar(1, 37));
    EXPECT_EQ(op->ckGetCtrlWnd(35), inSecond);
    EXPECT_EQ(op->ckGetCtrlWnd(33), first);
    EXPECT_EQ(op->ckGetCtrlWnd(37), nullptr);
    // A refused read through the command: 0, the value kept, the focus in the box.
    first->setText(QStringLiteral("1+"));
    EXPECT_FALSE(op->ckUpdateRBar(1, 0));
    EXPECT_EQ(a, 12);
    EXPECT_EQ(takeMessage(), QStringLiteral("入力エラー: \n  入力フォーマットエラー"));
    EXPECT_EQ(focused(), first);
}

TEST_F(OpExchangeTest, CombosChecksAndTexts) {
    CorComboBox* units = combo(142, {QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("m")});
    CorComboBox* scale = combo(141, {QStringLiteral("1/1"), QStringLiteral("1/2"), QStringLiteral("1/100")});
    auto* check = new QCheckBox(QStringLiteral("属性のみ"), &bar1);
    check->setGeometry(200, 8, 100, 22);
    check->show();
    tvui::SetDlgCtrlID(check, 24);
    int unit = 2;
    ASSERT_TRUE(ckExComboIndex(op, 0, 142, unit));
    EXPECT_EQ(units->currentIndex(), 2);
    units->setCurrentIndex(1);
    ASSERT_TRUE(ckExComboIndex(op, 1, 142, unit));
    EXPECT_EQ(unit, 1);
    QString text = QStringLiteral("1/100");
    ASSERT_TRUE(ckExComboText(op, 0, 141, text));
    EXPECT_EQ(scale->currentIndex(), 2);
    text = QStringLiteral("1/30");
    ASSERT_TRUE(ckExComboText(op, 0, 141, text));
    EXPECT_EQ(scale->currentText(), QStringLiteral("1/30"));
    type(scale->lineEdit(), QStringLiteral("S250"));
    ASSERT_TRUE(ckExComboText(op, 1, 141, text));
    EXPECT_EQ(text, QStringLiteral("S250"));
    BOOL on = 1;
    ASSERT_TRUE(ckExCheck(op, 0, 24, on));
    EXPECT_TRUE(check->isChecked());
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    ASSERT_TRUE(ckExCheck(op, 1, 24, on));
    EXPECT_EQ(on, 0);
    // The unit and scale controls as an option string leaves them.
    base()->ckGetCZlEnv()->kSetUnitLenth(1);
    base()->ckGetCZlEnv()->ckSetPScale(-1, 2.0, "1/2");
    op->ckWriteUnitControls();
    EXPECT_EQ(units->currentIndex(), 1);
    EXPECT_EQ(scale->currentIndex(), 1);
}

TEST_F(OpExchangeTest, ControlStatesThroughOneView) {
    CorEdit* e = edit(38);
    auto* q = new CqnEdit(&bar1);
    tvui::SetDlgCtrlID(q, 39);
    e->SetLockMode(1);
    for (QWidget* w : {static_cast<QWidget*>(e), static_cast<QWidget*>(q)}) {
        ckbar::setLocked(w, true);
        EXPECT_TRUE(ckbar::isLocked(w));
        ckbar::setLocked(w, false);
        EXPECT_FALSE(ckbar::isLocked(w));
        ckbar::setUndef(w, true);
        EXPECT_TRUE(ckbar::isUndef(w));
        ckbar::setUndef(w, false);
        EXPECT_FALSE(ckbar::isUndef(w));
        ckbar::setModified(w, true);
        EXPECT_TRUE(ckbar::isModified(w));
        ckbar::setText(w, QStringLiteral("1"));
        EXPECT_FALSE(ckbar::isModified(w));
    }
    // Input method per item: off unless asked for, on with 0x400, left alone with 0x1000.
    ckbar::setInputMethod(e, 0);
    EXPECT_FALSE(e->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(e->IsFepAutoOffEnabled());
    ckbar::setInputMethod(e, 0x400);
    EXPECT_TRUE(e->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(e->IsFepAutoOnEnabled());
    ckbar::setInputMethod(e, 0x1000);
    EXPECT_TRUE(e->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(e->IsFepAutoOnEnabled());
    EXPECT_FALSE(e->IsFepAutoOffEnabled());
}

} // namespace

namespace {

// A command whose handler of the selection change of combo box 31 writes a value back into it.
class SelChangeOp : public BarOp {
public:
    std::function<void()> onSelChange;
    void ckBuildMsgMap(CKOpMsgMap& map) override {
        BarOp::ckBuildMsgMap(map);
        map.On(31, int(CBN_SELCHANGE), [this](UINT) {
            if (onSelChange) onSelChange();
        });
    }
};

} // namespace

// A value written into a combo box during its own selection change stays its text: the
// combo's next text setting inside that change is dropped, and nothing is dropped after it or
// outside such a change.
TEST_F(OpExchangeTest, ValueWrittenDuringTheComboSelectionChangeStays) {
    CorComboBox* c = combo(31, {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")});
    auto* sel = start(new SelChangeOp);
    int skipInside = -1;
    QString textInside;
    sel->onSelChange = [&] {
        double v = 12.5;
        ASSERT_TRUE(ckExDouble(sel, 0, 31, v));
        skipInside = CorComboBox::sm_bSkipSetText;
        // The combo's own setting of the chosen item's text.
        tvui::SendMessage(c, CB_SETCURSEL, 1, 0);
        textInside = c->currentText();
    };
    sel->OnCmdMsg(31, int(CBN_SELCHANGE), nullptr);
    EXPECT_EQ(skipInside, 1);
    EXPECT_EQ(textInside, QStringLiteral("12.5"));
    EXPECT_EQ(c->currentText(), QStringLiteral("12.5"));
    EXPECT_EQ(CorComboBox::sm_bSkipSetText, 0) << "nothing is dropped after the change";
    tvui::SendMessage(c, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(c->currentText(), QStringLiteral("30"));
    // Outside a selection change, or in another control's, the combo keeps its next setting.
    double v = 7.25;
    ASSERT_TRUE(ckExDouble(sel, 0, 31, v));
    EXPECT_EQ(CorComboBox::sm_bSkipSetText, 0);
    EXPECT_EQ(c->currentText(), QStringLiteral("7.25"));
    {
        const CKBarNotifyScope other(142, int(CBN_SELCHANGE));
        ASSERT_TRUE(ckExDouble(sel, 0, 31, v));
        EXPECT_EQ(CorComboBox::sm_bSkipSetText, 0);
    }
}

// A new length unit from the bar: a dimension whose value text showed the measured value in
// millimetres shows it in centimetres; a typed text stays.
TEST_F(OpExchangeTest, LengthUnitRewritesDimensionTexts) {
    CorComboBox* units = combo(142, {QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("m")});
    CZlEntGrp* root = base()->thisEntGrpRoot();
    base()->ckGetCZlEnv()->kSetUnitLenth(0);
    CZlDiml* shown = dimltest::makeDiml(root, {0.0, 0.0}, {25.0, 0.0}, {0.0, 10.0});
    CZlDiml* typed = dimltest::makeDiml(root, {0.0, 40.0}, {25.0, 40.0}, {0.0, 50.0});
    shown->m_strAttr.m_str = QStringLiteral("L=25.0");
    typed->m_strAttr.m_str = QStringLiteral("about 3");
    typed->m_dimAttr.ckSetDimA_textFlag(1);
    for (CZlDiml* d : {shown, typed}) {
        d->m_dimAttr.m_byDecimals = 1;
        root->ckInc(d, 1, 0, nullptr);
        d->ckClearValPost(0);
    }
    units->setCurrentIndex(1);
    op->OnCmdMsg(142, int(CBN_SELCHANGE), nullptr);
    EXPECT_EQ(base()->ckGetCZlEnv()->kGetUnitLenth(), 1);
    EXPECT_EQ(shown->m_strAttr.m_str, QStringLiteral("L=2.5"));
    EXPECT_EQ(typed->m_strAttr.m_str, QStringLiteral("about 3"));
}
