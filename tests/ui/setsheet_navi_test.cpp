// The navigation page on a test host sheet: its enable rules through real clicks, the stored
// values it shows and what apply writes (never the running program's values).

#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "platform/ini.h"
#include "tests/support/test_env.h"
#include "tests/ui/settings_test_env.h"
#include "tests/ui/setsheet_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/prop_sheet.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/pag_navi_option.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace navipage {

using setsheettest::click;
using setsheettest::typeInto;
using P = CPagNaviOption;

// Runs the page inside a real host sheet and checks it against two stores: the NaviOption section
// of ZilCustm.ini and the process-wide _CKMVar values. A test first seeds the section with put,
// and the globals where it needs them, then calls open, clicks or types, and reads back through
// enabled, text or stored. Seeding has to come before open, since the page shows what it finds
// then. The globals outlive a test, so SetUp copies four of them and TearDown puts them back.
class NaviPage : public tvtest::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_EQ(Zilui_Init(), 1);
        custm = Zilui_GetStylePath() + QStringLiteral("ZilCustm.ini");
        saved = {_CKMVar::sm_bNavi, _CKMVar::sm_bSnapAng, _CKMVar::sm_dSnapAngPitch, _CKMVar::sm_bDispNavEnt};
    }
    void TearDown() override {
        // The sheet goes first, so whatever closing it triggers happens before the globals are
        // restored.
        sheet.reset();
        _CKMVar::sm_bNavi = saved.navi;
        _CKMVar::sm_bSnapAng = saved.ang;
        _CKMVar::sm_dSnapAngPitch = saved.pitch;
        _CKMVar::sm_bDispNavEnt = saved.disp;
        SettingsTest::TearDown();
    }
    void put(const char* key, const QString& value) {
        // On failure ASSERT_TRUE returns from put only; the calling test carries on.
        ASSERT_TRUE(plat::iniWriteString(custm, QStringLiteral("NaviOption"), QString::fromLatin1(key), value));
    }
    QString stored(const char* key) {
        // The fallback tells an absent key from one stored as 0 or empty.
        return plat::iniReadString(custm, QStringLiteral("NaviOption"), QString::fromLatin1(key), QStringLiteral("(none)"));
    }
    // The page on a sheet of its own, shown.
    void open() {
        sheet = std::make_unique<CkPropertySheetVarFont>(QStringLiteral("host"));
        sheet->AddPage(&page);
        ASSERT_TRUE(sheet->Create(nullptr));
        QCoreApplication::processEvents();
    }
    bool enabled(int id) {
        QWidget* w = tvui::GetDlgItem(&page, id);
        // A missing control also gives false, so only a true result proves that the id exists.
        return w && w->isEnabled();
    }
    QString text(int id) {
        auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(&page, id));
        return e ? e->text() : QStringLiteral("(none)");
    }

    // SetUp fills this by position, so the field order must match its brace list.
    struct Saved {
        int navi, ang;
        double pitch;
        int disp;
    } saved{};
    QString custm;
    P page;
    // Declared after page so that it is destroyed before the page it was given by address.
    std::unique_ptr<CkPropertySheetVarFont> sheet;
};

// Navigation off disables every dependent control; the pitch and the count follow their own
// switch as well; a stored pitch outside its range shows as 30.
TEST_F(NaviPage, EnableRulesAndStoredValues) {
    put("NaviValid", QStringLiteral("0"));
    put("SnapAng", QStringLiteral("1"));
    put("SnapAngPitch", QStringLiteral("120"));
    put("NaviLimit", QStringLiteral("0"));
    put("NaviLimitCnt", QStringLiteral("9"));
    open();
    EXPECT_EQ(text(P::IDC_PITCH), QStringLiteral("30.000000"));
    EXPECT_EQ(text(P::IDC_LIMITCNT), QStringLiteral("9"));
    // Showing 30 in place of the stored 120 must not count as an edit.
    EXPECT_FALSE(page.IsChanged());
    const int dependent[] = {P::IDC_SNAPCROSS, P::IDC_SNAPEQXY, P::IDC_SNAPHV, P::IDC_SNAPANG, P::IDC_PITCH,
                             P::IDC_DISPENT,   P::IDC_OPECOLOR, P::IDC_ENTCOLOR, P::IDC_LIMIT, P::IDC_LIMITCNT};
    for (int id : dependent) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(enabled(P::IDC_DRAGDRAW));
    EXPECT_TRUE(sheet->grab().save(tvtest::artifactPath(QStringLiteral("navi_page_off.png"))));

    click(&page, P::IDC_NAVI);
    EXPECT_TRUE(page.IsChanged());
    // SnapAng was stored as 1, so the pitch comes on with navigation; NaviLimit was 0, so the
    // count alone stays off.
    for (int id : dependent) EXPECT_EQ(enabled(id), id != P::IDC_LIMITCNT) << id;
    click(&page, P::IDC_LIMIT);
    EXPECT_TRUE(enabled(P::IDC_LIMITCNT));
    click(&page, P::IDC_SNAPANG);
    EXPECT_FALSE(enabled(P::IDC_PITCH));
    EXPECT_TRUE(sheet->grab().save(tvtest::artifactPath(QStringLiteral("navi_page_on.png"))));
}

// Apply writes the section (the display switch under both keys) and leaves the running
// program's values alone; a stored navigation switch is shown, not dropped.
TEST_F(NaviPage, ApplyWritesSectionOnly) {
    // The running switch is 0 and the stored one 1, so a checked box proves which source won.
    _CKMVar::sm_bNavi = 0;
    _CKMVar::sm_bSnapAng = 1;
    _CKMVar::sm_dSnapAngPitch = 15.0;
    _CKMVar::sm_bDispNavEnt = 0;
    put("NaviValid", QStringLiteral("1"));
    open();
    auto* navi = qobject_cast<QCheckBox*>(tvui::GetDlgItem(&page, P::IDC_NAVI));
    ASSERT_NE(navi, nullptr);
    EXPECT_TRUE(navi->isChecked());
    EXPECT_EQ(text(P::IDC_PITCH), QStringLiteral("15.000000"));
    typeInto(&page, P::IDC_PITCH, QStringLiteral("22.5"));
    click(&page, P::IDC_DISPENT);
    // The count is enabled only while this switch is on, so the click precedes the typing.
    click(&page, P::IDC_LIMIT);
    typeInto(&page, P::IDC_LIMITCNT, QStringLiteral("12"));
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(stored("NaviValid"), QStringLiteral("1"));
    EXPECT_EQ(stored("SnapAng"), QStringLiteral("1"));
    // Compared as a number, so 22.5 and 22.500000 both pass.
    EXPECT_EQ(stored("SnapAngPitch").toDouble(), 22.5);
    EXPECT_EQ(stored("DispNavEnt"), QStringLiteral("1"));
    EXPECT_EQ(stored("DispNavAux"), QStringLiteral("1"));
    EXPECT_EQ(stored("NaviLimit"), QStringLiteral("1"));
    EXPECT_EQ(stored("NaviLimitCnt"), QStringLiteral("12"));
    EXPECT_EQ(stored("NaviOpeColor").toLongLong(), qlonglong(CKUi::sm_rgbOpe));
    EXPECT_NE(stored("DragDraw"), QStringLiteral("(none)"));
    // Each value here differs from the one just written (0 against 1, 15 against 22.5), so a leak
    // from apply would show.
    EXPECT_EQ(_CKMVar::sm_bNavi, 0);
    EXPECT_EQ(_CKMVar::sm_dSnapAngPitch, 15.0);
    EXPECT_EQ(_CKMVar::sm_bDispNavEnt, 0);
}

} // namespace navipage
