// The items of the command input bar: value ranges, remembered value lists, drop-down lists,
// the point entry's Enter, large bitmaps; and the bar's keys through the main window.

#include "rbar_support.h"

#include "tests/support/test_env.h"
#include "ui/settings/numeric_entry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cmath>

namespace rbartest {

namespace {

const CKRBarItemDef kLists[] = {{167, 40, 0, 0, {}, nullptr},
                                {174, 40, 0, 0, {}, nullptr},
                                {169, 40, 0, 0, {}, nullptr},
                                {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kMisc[] = {{41, 40, 0, 0, rbText(u"通常\nクロス\n多点"), nullptr},
                               {42, 40, 0, 0, rbText(u"一\n二\n"), nullptr},
                               {RBC_LABEL, 20, 0, 0, {}, nullptr},
                               {156, 80, 0, 0, {}, nullptr},
                               {0, 0, 0, 0, {}, nullptr}};
const UINT kPictures[] = {9184, 250, 0};
const char16_t* const kPictureTexts[] = {u"一", u"二", u"三"};
const CKRBarBmpList kPictureList{3, kPictures, kPictureTexts};
const CKRBarItemDef kBitmaps[] = {{51, 0, 0, 0, rbBitmap(9026), nullptr},
                                  {52, 0, 0, 0, rbBitmap(9184), nullptr},
                                  {61, 0, 0, 0, rbList(&kPictureList), nullptr},
                                  {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kKeys[] = {{31, 20, RBF_TABSTOP, 0, {}, nullptr},
                               {32, 20, RBF_TABSTOP, 0, {}, nullptr},
                               {33, 20, 0, 0, {}, nullptr},
                               {7, 20, RBF_TABSTOP, 0, rbText(u"実行"), nullptr},
                               {0, 0, 0, 0, {}, nullptr}};

QStringList entries(QWidget* w) {
    QStringList out;
    if (auto* c = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// The exchange's read of a list field: the text, then EM_SETMODIFY 0.
void confirm(QWidget* w, const QString& text) {
    auto* c = qobject_cast<QComboBox*>(w);
    ASSERT_NE(c, nullptr);
    c->setEditText(text);
    tvui::SendMessage(w, EM_SETMODIFY, 0, 0);
}

} // namespace

// Each item class carries its range.
TEST(RBarItemRanges, FactoryGivesEachClassItsRange) {
    const struct {
        UINT code;
        double min, max;
    } cases[] = {{148, 1e-6, 1e15}, {145, 1e-6, 1e15}, {164, 1e-6, 1e15}, {166, 1e-6, 1e15}, {167, 1e-6, 1e15},
                 {140, 1e-6, 1e15}, {152, -360, 360}, {174, -360, 360}, {169, -1e15, 1e15}, {135, 1, 255},
                 {136, 1, 255},     {31, 0, 0},       {91, 0, 0},       {156, 0, 0}};
    for (const auto& c : cases) {
        std::unique_ptr<CRBI_Base> item(_ckNewRBarItem(c.code));
        ASSERT_NE(item, nullptr) << c.code;
        EXPECT_EQ(item->m_dMin, c.min) << c.code;
        EXPECT_EQ(item->m_dMax, c.max) << c.code;
    }
    for (UINT code : {0u, 1u, 2u, 101u, 109u, 112u, 128u, 142u, 143u, 157u, 159u, 160u, 162u, 163u, 193u, 4095u})
        EXPECT_EQ(_ckNewRBarItem(code), nullptr) << code;
    std::unique_ptr<CRBI_Base> high(_ckNewRBarItem(4096 + 31));
    EXPECT_NE(high, nullptr);
}

// A value confirmed twice is listed once; values out of the range never enter; the list keeps
// its limit, dropping the last entry, and comes back with the next bar.
TEST_F(BarTest, RememberedListsKeepNewValuesOnce) {
    makeBar();
    bar->ckSetItemDef(nullptr, kLists, FALSE);
    QWidget* length = ctrl(167);
    QWidget* angle = ctrl(174);
    QWidget* dist = ctrl(169);
    ASSERT_TRUE(length && angle && dist);
    confirm(length, QStringLiteral("12.5"));
    confirm(length, QStringLiteral("12.5"));
    confirm(length, QStringLiteral("25/2"));
    EXPECT_EQ(entries(length), QStringList{QStringLiteral("12.5")});
    for (const char* refused : {"0", "-3", "9e-7", "1.1e15", "abc"}) confirm(length, QString::fromLatin1(refused));
    EXPECT_EQ(entries(length), QStringList{QStringLiteral("12.5")});
    confirm(angle, QStringLiteral("-30"));
    confirm(angle, QStringLiteral("361"));
    EXPECT_EQ(entries(angle), QStringList{QStringLiteral("-30")});
    confirm(dist, QStringLiteral("-1e15"));
    EXPECT_EQ(entries(dist), QStringList{QStringLiteral("-1e15")});

    for (int i = 1; i <= 7; ++i) confirm(length, QString::number(i));
    const QStringList seven{"7", "6", "5", "4", "3", "2", "1"};
    EXPECT_EQ(entries(length), seven);

    bar->ckSetItemDef(nullptr, kLists, TRUE);
    EXPECT_EQ(entries(ctrl(167)), seven);
    EXPECT_EQ(entries(ctrl(174)), QStringList{QStringLiteral("-30")});
}

// Equal values at every scale are listed once, and values apart by more than the tolerance
// twice; the bounds of the range are inclusive.
TEST_F(BarTest, RememberedListsCompareValuesAtEveryScale) {
    makeBar();
    bar->ckSetItemDef(nullptr, kLists, FALSE);
    QWidget* length = ctrl(167);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        const QString a = QString::number(scale * 1.2345, 'g', 17);
        const QString same = QString::number(scale * 1.2345 * 3, 'g', 17) + QStringLiteral("/3");
        confirm(length, a);
        const int n = int(entries(length).size());
        confirm(length, a);
        EXPECT_EQ(int(entries(length).size()), n) << scale;
        double v = 0.0;
        ASSERT_TRUE(strtoans(reinterpret_cast<const char16_t*>(same.utf16()), &v));
        if (std::fabs(v - scale * 1.2345) <= 1e-14) {
            confirm(length, same);
            EXPECT_EQ(int(entries(length).size()), n) << scale;
        }
    }
    QWidget* dist = ctrl(169);
    confirm(dist, QStringLiteral("1e-6"));
    confirm(dist, QStringLiteral("1.0001e-6"));
    EXPECT_EQ(entries(dist).size(), 2);
    confirm(length, QStringLiteral("1e-6"));
    confirm(length, QStringLiteral("1e15"));
    EXPECT_EQ(entries(length).mid(0, 2), (QStringList{QStringLiteral("1e15"), QStringLiteral("1e-6")}));
}

// A drop-down list shows its entries split at line feeds, the first selected; a label without
// text makes nothing; the point entry posts id + 1 for Enter in X and id + 2 in Y.
TEST_F(BarTest, ListsLabelsAndPointEntry) {
    BarOp op;
    makeBar(&op);
    bar->ckSetItemDef(nullptr, kMisc, FALSE);
    auto* list = qobject_cast<QComboBox*>(ctrl(41));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(entries(list), (QStringList{u"通常"_qs, u"クロス"_qs, u"多点"_qs}));
    EXPECT_EQ(list->currentText(), u"通常"_qs);
    EXPECT_EQ(entries(ctrl(42)).size(), 2);
    EXPECT_EQ(bar->ckGetItems().size(), 4u); // the empty label is kept without a control

    auto* xy = dynamic_cast<CorEditXY*>(ctrl(156));
    ASSERT_NE(xy, nullptr);
    xy->GetEditX()->setFocus();
    QTest::keyClick(xy->GetEditX(), Qt::Key_Return);
    spin(10);
    EXPECT_TRUE(op.got(157, 5));
    xy->GetEditY()->setFocus();
    QTest::keyClick(xy->GetEditY(), Qt::Key_Return);
    spin(10);
    EXPECT_TRUE(op.got(158, 5));
}

// With large toolbar buttons a bitmap button loads number + 500; a picture list entry without
// a large picture falls back to the plain one.
TEST_F(BarTest, LargeButtonsLoadTheLargeBitmaps) {
    makeBar();
    // The process-wide button size the main frame keeps with the toolbars' switch.
    _CKMVar::sm_nTBarBtnSize = 1;
    bar->ckSetItemDef(nullptr, kBitmaps, FALSE);
    auto* b9026 = dynamic_cast<CRBI_BtnBmp*>(ctrl(51));
    auto* b9184 = dynamic_cast<CRBI_BtnBmp*>(ctrl(52));
    auto* list = dynamic_cast<CRBI_BtnBmpList*>(ctrl(61));
    ASSERT_TRUE(b9026 && b9184 && list);
    EXPECT_EQ(b9026->m_nBitmapAsked, 9526u);
    EXPECT_EQ(b9184->m_nBitmapAsked, 9684u);
    EXPECT_TRUE(b9184->m_bBitmapLoaded);
    EXPECT_EQ(list->m_aLoaded, (std::vector<UINT>{9684, 250, 0}));
    EXPECT_EQ(b9184->width(), b9184->height());
    EXPECT_EQ(list->width(), list->height() + 10);
    _CKMVar::sm_nTBarBtnSize = 0;
    bar->ckSetItemDef(nullptr, kBitmaps, TRUE);
    EXPECT_EQ(dynamic_cast<CRBI_BtnBmp*>(ctrl(51))->m_nBitmapAsked, 9026u);
}

// Keys typed at the main window: Tab walks the bar's tab stops (Shift+Tab back), Ctrl+Tab is
// left alone, Enter on a push button presses it, digits typed into a field stay there.
TEST_F(BarTest, KeysThroughTheMainWindow) {
    BarOp op;
    makeBar(&op);
    bar->ckSetItemDef(nullptr, kKeys, FALSE);
    frame->activateWindow();
    QWidget* e31 = ctrl(31);
    e31->setFocus();
    spin(10);
    QWindow* window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ctrl(32));
    QTest::keyClick(window, Qt::Key_Tab); // 33 is no tab stop
    EXPECT_EQ(QApplication::focusWidget(), ctrl(7));
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), ctrl(32));
    QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), ctrl(32));

    op.received.clear();
    CKOperate* before = current();
    for (Qt::Key k : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4}) QTest::keyClick(window, k);
    spin(10);
    EXPECT_EQ(qobject_cast<QLineEdit*>(ctrl(32))->text(), QStringLiteral("1234"));
    // Only the field's own notifications reach the command; no command ran.
    for (const auto& r : op.received) EXPECT_EQ(r.first, 32u) << r.second;
    EXPECT_EQ(current(), before);

    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ctrl(7));
    QTest::keyClick(window, Qt::Key_Return);
    spin(10);
    EXPECT_TRUE(op.got(7, 0));
}

} // namespace rbartest
