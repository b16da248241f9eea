// The quick-button page on a test host sheet, driven by clicks and typing: binding, naming,
// unbinding and moving buttons, and what apply writes.

#include "tests/support/test_env.h"
#include "tests/ui/settings_test_env.h"
#include "tests/ui/setsheet_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/prop_sheet.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/pag_qbutton.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace qbuttonpage {

using setsheettest::click;
using setsheettest::typeInto;
using P = CPagQButtonCustomize;

class QButtonPage : public tvtest::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_EQ(Zilui_Init(), 1);
        custm = Zilui_GetStylePath() + QStringLiteral("ZilCustm.ini");
    }
    void TearDown() override {
        sheet.reset();
        SettingsTest::TearDown();
    }
    void open() {
        sheet = std::make_unique<CkPropertySheetVarFont>(QStringLiteral("host"));
        sheet->AddPage(&page);
        ASSERT_TRUE(sheet->Create(nullptr));
        QCoreApplication::processEvents();
    }
    // A function of the tree clicked by its text.
    void pick(const QString& text) {
        auto* tree = qobject_cast<QTreeWidget*>(tvui::GetDlgItem(&page, P::IDC_TREE));
        ASSERT_NE(tree, nullptr);
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        tree->scrollToItem(found[0]);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
        ASSERT_EQ(tree->currentItem(), found[0]);
    }
    bool enabled(int id) {
        QWidget* w = tvui::GetDlgItem(&page, id);
        return w && w->isEnabled();
    }
    QByteArray fileBytes() {
        QFile f(custm);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }

    QString custm;
    P page;
    std::unique_ptr<CkPropertySheetVarFont> sheet;
};

// Bind gives colour 0 to a button without one; a longer name is refused; unbinding brings the
// default letter back; the arrows stop at the ends and carry the definition along.
TEST_F(QButtonPage, BindNameUnbindAndMove) {
    {
        CkProfileCustomize profile;
        for (int n = 1; n <= P::kButtons; ++n) profile.WriteQBtnCustInfo(n, P::defaultName(n - 1), QString(), -1, UINT(-1));
    }
    open();
    EXPECT_FALSE(enabled(P::IDC_LEFT));
    EXPECT_TRUE(enabled(P::IDC_RIGHT));
    EXPECT_FALSE(enabled(P::IDC_BIND));
    EXPECT_FALSE(enabled(P::IDC_NAME));
    pick(QStringLiteral(u"表示")); // a group binds nothing
    EXPECT_FALSE(enabled(P::IDC_BIND));
    pick(QStringLiteral(u"既存点表示"));
    EXPECT_EQ(tvui::GetCtrlText(tvui::GetDlgItem(&page, P::IDC_DESCRIPTION)),
              QStringLiteral(u"図形要素の既存点の表示・非表示を設定します。"));
    click(&page, P::IDC_BIND);
    EXPECT_EQ(page.button(0).id, 3002);
    EXPECT_EQ(page.button(0).color, 0);
    EXPECT_EQ(page.button(0).function, QStringLiteral(u"既存点表示"));
    EXPECT_TRUE(enabled(P::IDC_NAME));

    {
        tvtest::MessageBoxRecorder boxes;
        typeInto(&page, P::IDC_NAME, QStringLiteral("AB"));
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(boxes.requests()[0].text, QStringLiteral(u"Qボタン：\n入力文字数は１文字までです"));
    }
    EXPECT_EQ(page.button(0).name, QStringLiteral("A"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tvui::GetDlgItem(&page, P::IDC_NAME))->text(), QStringLiteral("A"));
    QTest::keyClick(tvui::GetDlgItem(&page, P::IDC_NAME), Qt::Key_Return);
    EXPECT_EQ(page.button(0).name, QStringLiteral("A"));
    EXPECT_TRUE(sheet->grab().save(tvtest::artifactPath(QStringLiteral("qbutton_page.png"))));

    click(&page, P::IDC_RIGHT);
    EXPECT_EQ(page.current(), 1);
    EXPECT_EQ(page.button(1).id, 3002);
    EXPECT_EQ(page.button(0).id, -1);
    click(&page, P::IDC_UNBIND);
    EXPECT_EQ(page.button(1).id, -1);
    EXPECT_EQ(page.button(1).name, P::defaultName(1));
    EXPECT_TRUE(page.button(1).function.isEmpty());

    click(&page, P::IDC_BUTTON0 + 7);
    EXPECT_EQ(page.current(), 7);
    EXPECT_FALSE(enabled(P::IDC_RIGHT));
    EXPECT_TRUE(enabled(P::IDC_LEFT));
}

// Apply without a difference leaves the file as it was (a stale function text of an unbound
// button is no difference, and a write would empty it); a binding is written with its number.
TEST_F(QButtonPage, ApplyWritesOnlyDifferences) {
    CkProfileCustomize().WriteQBtnCustInfo(8, QStringLiteral("U"), QStringLiteral("stale"), -1, UINT(-1));
    open();
    const QByteArray before = fileBytes();
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(fileBytes(), before);

    click(&page, P::IDC_BUTTON0 + 2);
    const QString shown = page.button(2).name;
    pick(QStringLiteral(u"ﾅﾋﾞｹﾞｰｼｮﾝ切替"));
    click(&page, P::IDC_BIND);
    ASSERT_TRUE(page.OnApply());
    QString name, function;
    int color = 7;
    UINT id = 0;
    CkProfileCustomize().ReadQBtnCustInfo(3, name, function, color, id);
    EXPECT_EQ(name, shown);
    EXPECT_EQ(function, QStringLiteral(u"ﾅﾋﾞｹﾞｰｼｮﾝ切替"));
    EXPECT_EQ(int(id), 3011);
}

} // namespace qbuttonpage
