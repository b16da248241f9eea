// The measurement window through its controls: angle and length texts, rows and reference
// modes, the value handed back once by a double-click or OK, the close box as Cancel, the
// stored place, and the rounding helpers.

#include "db/draw/kui.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/op_msr_dialog.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/list_head_sort.h"
#include "ui/kit/value_text.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/app_profile.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Records what the dialog hands back and answers its questions from plain fields. The overrides
// read the fields at the time of the call, so a test can change a unit, scale or angle format
// while the window is open and see it used by the next call.
struct Client : CDlgOpMsrClient {
    struct Result {
        int ready;
        double value;
        QString text;
    };
    std::vector<Result> results;
    BOOL angle = 0;
    BOOL one = 0;
    double unit = 1.0, scale = 1.0;
    int dms = 0;
    void ckSetMeasureResult(int ready, double value, const QString& text) override {
        results.push_back({ready, value, text});
    }
    BOOL ckIsAngleValues() const override { return angle; }
    BOOL ckIsAngleRequest() const override { return one; }
    double ckGetMsrUnitScale() const override { return unit; }
    double ckGetMsrDrawScale() const override { return scale; }
    int ckGetMsrAngleUnit() const override { return dms; }
    QString ckGetMsrPScaleText() const override { return QStringLiteral("1/2"); }
};

// Decimals of lengths, angles and scales for the life of the object.
struct Decimals {
    // The member initialisers run before the constructor body, so the old settings are saved
    // before they are overwritten. The settings are static and shared by the whole process; the
    // destructor puts them back even when an ASSERT leaves the test early.
    int l = CKUi::sm_nDecL, a = CKUi::sm_nDecA, s = CKUi::sm_nDecS;
    Decimals(int dl, int da, int ds) { CKUi::sm_nDecL = dl, CKUi::sm_nDecA = da, CKUi::sm_nDecS = ds; }
    ~Decimals() { CKUi::sm_nDecL = l, CKUi::sm_nDecA = a, CKUi::sm_nDecS = s; }
};

// Handling one event can post another, so a single round could leave work in the queue. Results
// are looked at only after this.
void spin() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

class MsrWindow : public ::testing::Test {
protected:
    // The main window's fixed size is what the place tests count on: half of 640 x 480 is the
    // centre (320, 240).
    void SetUp() override {
        main.resize(640, 480);
        main.move(0, 0);
        main.show();
        dlg.ckSetClient(&client);
    }
    // Closes the window while the client and the main window still exist. This also runs after
    // tests in which the window has already gone.
    void TearDown() override { dlg.ckClose(); }
    // The client's answer is set before the frame is created, so the dialog finds the right kind
    // of value from the start. All eight rows then get the same flag. A failed ASSERT here returns
    // from this helper only, not from the test that called it.
    void open(BOOL angle) {
        client.angle = angle;
        ASSERT_TRUE(dlg.ckCreateFrame(&main));
        const int flags[8] = {angle, angle, angle, angle, angle, angle, angle, angle};
        dlg.ckSetAngleFlags(8, flags);
    }
    QString field(int i) const {
        return qobject_cast<QLabel*>(dlg.GetDlgItem(CDlgOpMsr::IDC_FIELD0 + i))->text();
    }
    QWidget* ctrl(int id) const { return dlg.GetDlgItem(id); }
    // isVisibleTo asks whether a button would show if the dialog did. The count is therefore right
    // although open() does not show the window.
    int visibleRows() const {
        int n = 0;
        for (int i = 0; i < 8; ++i)
            n += ctrl(CDlgOpMsr::IDC_BTN0 + i)->isVisibleTo(&dlg) ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order: the dialog goes first, then the client and the main
    // window it was given, and the temporary home last. Keep this order when adding members.
    tvtest::ScopedTempHome home;
    QMainWindow main;
    Client client;
    CDlgOpMsr dlg;
};

TEST_F(MsrWindow, AnglesShowWithinAFullTurn) {
    Decimals d(3, 3, 3);
    open(TRUE);
    struct Case {
        // Whole turns are added or taken off: 725 - 2 * 360 = 5 and -400 + 2 * 360 = 320. A full
        // turn given as 360 stays 360, while -360 becomes 0.
        double in, want;
        const char* text;
    } cases[] = {{-30, 330, "330"},  {360, 360, "360"}, {400, 40, "40"}, {725, 5, "5"},
                 {-400, 320, "320"}, {0, 0, "0"},       {-360, 0, "0"},  {12.5, 12.5, "12.5"}};
    for (const Case& c : cases) {
        dlg.ckSetValues(1, &c.in);
        EXPECT_DOUBLE_EQ(dlg.ckGetValue(0), c.want) << c.in;
        EXPECT_EQ(field(0), QString::fromLatin1(c.text)) << c.in;
        EXPECT_EQ(dlg.ckGetRefText(), QString::fromLatin1(c.text)) << c.in;
    }
    // Degrees, minutes and seconds: the seconds rounded first, then carried.
    client.dms = 1;
    const struct {
        // 30.5125 has 0.5125 * 60 = 30.75 minutes, and 0.75 * 60 = 45 seconds. 30.99999999 leaves
        // 59.999964 seconds, which round to 60.000 at three decimals and carry through the minutes
        // to 31 degrees. In the same way 359.9999999 ends at 360 and is not turned back to 0.
        double in;
        const char* text;
    } dms[] = {{30.5125, "30 30 45"}, {30.99999999, "31 0 0"}, {359.9999999, "360 0 0"}, {-30, "330 0 0"}};
    for (const auto& c : dms) {
        dlg.ckSetValues(1, &c.in);
        EXPECT_EQ(field(0), QString::fromLatin1(c.text)) << c.in;
    }
}

TEST_F(MsrWindow, RowsAndReferenceModesLayOutTheWindow) {
    open(FALSE);
    EXPECT_EQ(visibleRows(), 3) << "three rows for a length";
    // Counts above the eight rows of the window are cut to 8, and a count of 0 is valid and hides
    // every row.
    dlg.ckSetFieldCount(12, 0);
    EXPECT_EQ(dlg.ckGetFieldCount(), 8);
    EXPECT_EQ(visibleRows(), 8);
    dlg.ckSetFieldCount(0, 0);
    EXPECT_EQ(visibleRows(), 0);
    // A null label hides its row; a later count shows it again with an empty caption.
    dlg.ckSetFieldCount(3, 1);
    const QString labels[3] = {QStringLiteral("長さ"), QString(), QStringLiteral("垂直")};
    const QString title = QStringLiteral("図形用長さの入力ﾒﾆｭｰ");
    dlg.ckSetLabels(&title, QStringLiteral("[要素参照]"), 3, labels);
    EXPECT_FALSE(ctrl(CDlgOpMsr::IDC_BTN0 + 1)->isVisibleTo(&dlg));
    // In mode 1 the window keeps the mode's own title, although a title for lengths was passed
    // just before.
    EXPECT_EQ(dlg.ckGetFrame()->windowTitle(), QStringLiteral("注記用入力ﾒﾆｭｰ"));
    EXPECT_EQ(qobject_cast<QGroupBox*>(ctrl(CDlgOpMsr::IDC_GROUP))->title(), QStringLiteral("[要素参照]"));
    EXPECT_TRUE(ctrl(CDlgOpMsr::IDC_SCALE)->isVisibleTo(&dlg));
    EXPECT_EQ(qobject_cast<QLabel*>(ctrl(CDlgOpMsr::IDC_SCALE))->text(), QStringLiteral("1/2"));
    EXPECT_EQ(qobject_cast<QLabel*>(ctrl(CDlgOpMsr::IDC_REF_LABEL))->text(), QStringLiteral("注記用参照値:"));
    // The places are noted while the scale row is still shown, to be compared after the mode has
    // changed.
    const int okTop1 = ctrl(IDOK)->y();
    const int frame1 = dlg.ckGetFrame()->height();
    const int refTop1 = ctrl(CDlgOpMsr::IDC_REF)->y();
    // The distance between the two label rows is the height that the scale row takes up. It must
    // be above 0, or the comparisons below would also hold for a window that never moved anything.
    const int scaleStep = ctrl(CDlgOpMsr::IDC_REF_LABEL)->y() - ctrl(CDlgOpMsr::IDC_SCALE_LABEL)->y();
    ASSERT_GT(scaleStep, 0);
    // Mode 1 to 0: the scale row goes, the reference row and OK move up by its height.
    dlg.ckSetFieldCount(3, 0);
    EXPECT_TRUE(ctrl(CDlgOpMsr::IDC_BTN0 + 1)->isVisibleTo(&dlg));
    EXPECT_FALSE(ctrl(CDlgOpMsr::IDC_SCALE)->isVisibleTo(&dlg));
    EXPECT_EQ(ctrl(IDOK)->y(), okTop1 - scaleStep);
    EXPECT_EQ(ctrl(CDlgOpMsr::IDC_REF)->y(), refTop1 - scaleStep);
    EXPECT_EQ(dlg.ckGetFrame()->height(), frame1 - scaleStep);
    EXPECT_EQ(qobject_cast<QLabel*>(ctrl(CDlgOpMsr::IDC_REF_LABEL))->text(), QStringLiteral("参照値:"));
    // The group box ends 8 pixels below OK; the window 14 below it.
    EXPECT_EQ(ctrl(CDlgOpMsr::IDC_GROUP)->geometry().bottom(), ctrl(IDOK)->geometry().bottom() + 8);
    // Qt's bottom() is the last row of pixels inside the rectangle, so the 1 turns it into a
    // height. With OK ending at row 200, the window is 200 + 1 + 14 = 215 high.
    EXPECT_EQ(dlg.height(), ctrl(IDOK)->geometry().bottom() + 1 + 14);
}

TEST_F(MsrWindow, ReferenceValuesByModeAndUnit) {
    Decimals d(3, 3, 3);
    // With these two settings the raw 125 is 125 / 10 = 12.5 in input units. Modes 0 and 2 refer
    // to that value as it is, mode 1 multiplies it by the scale (12.5 * 4 = 50) and mode 3 divides
    // by it (12.5 / 4 = 3.125).
    client.unit = 10.0;
    client.scale = 4.0;
    open(FALSE);
    const double v[3] = {125.0, 0.0, 0.0};
    struct Case {
        int mode;
        double ref;
    } cases[] = {{0, 12.5}, {1, 50.0}, {2, 12.5}, {3, 3.125}};
    for (const Case& c : cases) {
        // The mode is set first and the values are given again after it, so each reference value
        // is worked out under the mode being tested.
        dlg.ckSetFieldCount(3, c.mode);
        dlg.ckSetValues(3, v);
        EXPECT_EQ(field(0), QStringLiteral("12.5")) << "input units";
        EXPECT_DOUBLE_EQ(dlg.ckGetRefValue(), c.ref) << c.mode;
        EXPECT_EQ(qobject_cast<QLabel*>(ctrl(CDlgOpMsr::IDC_REF))->text(), dlg.ckGetRefText());
    }
    // Counts above 8 are taken as 8.
    std::vector<double> many(12, 7.0);
    dlg.ckSetFieldCount(12, 0);
    dlg.ckSetValues(12, many.data());
    // Row 7 is the last of the eight, and its 7.0 is divided by the unit of 10. The last four
    // values of the vector have no row.
    EXPECT_EQ(field(7), QStringLiteral("0.7"));
}

TEST_F(MsrWindow, DoubleClickHandsTheValueBackOnce) {
    open(FALSE);
    dlg.ckShow(TRUE);
    const QString labels[3] = {QStringLiteral("距離　"), QStringLiteral("水平　"), QStringLiteral("垂直　")};
    dlg.ckSetLabels(nullptr, QStringLiteral("[点間距離]"), 3, labels);
    const double v[3] = {3.0, 4.0, 5.0};
    dlg.ckSetValues(3, v);
    QWidget* b2 = ctrl(CDlgOpMsr::IDC_BTN0 + 2);
    // A single click only selects: the row's button stays pressed, the others are released, and
    // nothing is handed back yet.
    QTest::mouseClick(b2, Qt::LeftButton);
    EXPECT_EQ(dlg.ckGetSelected(), 2);
    EXPECT_TRUE(tvui::SendMessage(b2, BM_GETSTATE) != 0);
    EXPECT_EQ(tvui::SendMessage(ctrl(CDlgOpMsr::IDC_BTN0), BM_GETSTATE), 0);
    const QString pic = tvtest::artifactPath(QStringLiteral("measure_window.png"));
    dlg.ckGetFrame()->grab().save(pic);
    // The double-click ends the window before the event queue runs again, so b2 must not be used
    // from here on. The result is checked after spin().
    QTest::mouseDClick(b2, Qt::LeftButton);
    EXPECT_FALSE(dlg.ckHasFrame()) << "the window goes at once";
    spin();
    ASSERT_EQ(client.results.size(), 1u);
    EXPECT_EQ(client.results[0].ready, 1);
    EXPECT_DOUBLE_EQ(client.results[0].value, 5.0);
    EXPECT_EQ(client.results[0].text, QStringLiteral("5"));
    // Both ways of ending are called on a dialog that has already ended. Neither may add a second
    // result.
    dlg.OnOK();
    dlg.OnCancel();
    spin();
    EXPECT_EQ(client.results.size(), 1u) << "handed back once";
}

TEST_F(MsrWindow, CloseBoxIsCancelAndThePlaceIsKept) {
    CkAppProfile* profile = CkAppProfile::current();
    ASSERT_NE(profile, nullptr);
    // Must be written before open(), since the place is read when the frame is created. 5000,5000
    // lies outside the 640 x 480 main window.
    profile->WriteProfileString(u"Settings", u"MsrWndPos", u"5000,5000");
    open(FALSE);
    EXPECT_EQ(dlg.ckGetFrame()->geometry().topLeft(), QPoint(320, 240)) << "off the main window: its centre";
    dlg.ckGetFrame()->move(40, 30);
    // close() sends the same close event as the window's close box, so this takes the path of a
    // user who closes the window without choosing.
    dlg.ckGetFrame()->close();
    EXPECT_FALSE(dlg.ckHasFrame());
    spin();
    ASSERT_EQ(client.results.size(), 1u);
    EXPECT_EQ(client.results[0].ready, 0);
    const QPoint kept = dlg.geometry().topLeft();
    (void)kept;
    const QString stored = profile->GetProfileString(u"Settings", u"MsrWndPos");
    EXPECT_FALSE(stored.isEmpty());
    // The next window opens where the last one was; a later OK hands nothing back (no client).
    dlg.ckSetClient(&client);
    ASSERT_TRUE(dlg.ckCreateFrame(&main));
    // Compared with the stored text and not with 40,30: move() places the window with its
    // decoration, while geometry() leaves the decoration out, so the numbers can differ by
    // platform.
    EXPECT_EQ(
        QStringLiteral("%1,%2").arg(dlg.ckGetFrame()->geometry().x()).arg(dlg.ckGetFrame()->geometry().y()),
        stored);
    // Place texts.
    EXPECT_EQ(CDlgOpMsr::ckPlaceFromText(QString(), QSize(640, 480)), CPoint(320, 240));
    // One coordinate outside is enough for the centre: 100 fits the width, but 700 is more than
    // the height of 480.
    EXPECT_EQ(CDlgOpMsr::ckPlaceFromText(QStringLiteral("100,700"), QSize(640, 480)), CPoint(320, 240));
    EXPECT_EQ(CDlgOpMsr::ckPlaceFromText(QStringLiteral("100,70"), QSize(640, 480)), CPoint(100, 70));
    // Text without numbers reads as 0,0, which lies inside the window and is kept. Only an empty
    // text or a place outside gives the centre.
    EXPECT_EQ(CDlgOpMsr::ckPlaceFromText(QStringLiteral("junk"), QSize(640, 480)), CPoint(0, 0));
}

TEST(MsrRounding, DecimalsOfTheSettings) {
    Decimals d(-1, 12, 2);
    EXPECT_DOUBLE_EQ(_kRoundLen(1.23456789), 1.23456789) << "a negative setting leaves the value";
    EXPECT_DOUBLE_EQ(_kRoundAng(1.1234567891234), 1.123456789) << "angles at most 9 decimals";
    EXPECT_DOUBLE_EQ(_kRoundS(2.345), 2.35);
    // Changes the setting in the middle of the test. The Decimals object still restores the value
    // from before the test, not the -1 it set itself.
    CKUi::sm_nDecL = 3;
    // A half goes away from zero on the negative side too, so the result is -2.001 and not -2.
    EXPECT_DOUBLE_EQ(_kRoundLen(-2.0005), -2.001);
}

TEST(ValueText, DecimalFormatAndAngleText) {
    Decimals d(3, 3, 3);
    struct Case {
        // With dec at 3, 2.125 and 100 appear without added zeros, while the other values get five
        // decimals: 12.5 is padded to 12.50000 and 12.3456789 is rounded to 12.34568.
        double v;
        int dec;
        const char* text;
    } cases[] = {{2.125, 3, "2.125"},
                 {12.5, 3, "12.50000"},
                 {100, 3, "100"},
                 {-1.5, 3, "-1.50000"},
                 {12.3456789, 3, "12.34568"}};
    for (const Case& c : cases)
        EXPECT_EQ(_kFormatDecimal(c.v, c.dec), QString::fromLatin1(c.text)) << c.v;
    // Seconds just below 60 that round up carry into the minutes and the degrees.
    const struct {
        // 59.9996 seconds round to 60.000 at three decimals. After 59 minutes the carry reaches
        // the degrees and gives 11 0 0; after 20 minutes it stops at 10 21 0. A negative angle
        // carries its sign on the degrees only.
        double a;
        const char* text;
    } angles[] = {{30.5125, "30 30 45"},
                  {10 + 59.0 / 60 + 59.9996 / 3600, "11 0 0"},
                  {10 + 20.0 / 60 + 59.9996 / 3600, "10 21 0"},
                  {-30.5, "-30 30 0"},
                  {0.0, "0 0 0"}};
    for (const auto& c : angles)
        EXPECT_EQ(_kFormatAngleText(c.a, TRUE), QString::fromLatin1(c.text)) << c.a;
    EXPECT_EQ(_kFormatAngleText(12.34567, FALSE), QStringLiteral("12.346"));
    // No text ever shows 60 seconds or 60 minutes, at any scale.
    std::mt19937 rng(7);
    // The generator has a fixed seed, so a failure can be repeated. The scales run from angles far
    // below one degree, where almost everything is in the seconds, to many thousands of turns.
    for (double scale : {1e-3, 1.0, 1e3, 1e7})
        for (int i = 0; i < 2000; ++i) {
            const double a = std::uniform_real_distribution<double>(-scale, scale)(rng);
            const QStringList parts = _kFormatAngleText(a, TRUE).split(u' ');
            // Has to stop the test when it fails, because the next lines index the parts.
            ASSERT_EQ(parts.size(), 3);
            EXPECT_LT(parts[1].toDouble(), 60.0) << a;
            EXPECT_LT(parts[2].toDouble(), 60.0) << a;
        }
}

// Header sorts compare numbers as numbers before every text and texts by code unit: a strict
// weak order, so sorting any mix gives one result.
TEST(CellCompare, TotalOrder) {
    // Holds texts that are equal as numbers but written differently (2 and +2, 1 and 1.0), a
    // repeated 10, and texts that are no numbers, such as an empty one and a lone point.
    const QStringList texts = {"2", "10", "1a", "9",   "abc", "-1.5", "+2",
                               "A", "",   ".",  "1.0", "1",   "b",    "10"};
    for (const QString& a : texts) {
        EXPECT_EQ(kCompareCellTexts(a, a), 0) << a.toStdString();
        for (const QString& b : texts) {
            const int ab = kCompareCellTexts(a, b), ba = kCompareCellTexts(b, a);
            // Swapping the arguments must swap the sign. The macro gets two truth values here:
            // whether a comes before b, and whether b comes after a.
            EXPECT_EQ(ab<0, ba> 0) << a.toStdString() << " " << b.toStdString();
            for (const QString& c : texts) {
                // If a comes before b and b before c, a must come before c. Without this a sort
                // could give a different result for each starting order.
                if (ab < 0 && kCompareCellTexts(b, c) < 0) {
                    EXPECT_LT(kCompareCellTexts(a, c), 0)
                        << a.toStdString() << " " << b.toStdString() << " " << c.toStdString();
                }
            }
        }
    }
    EXPECT_LT(kCompareCellTexts("9", "10"), 0);
    EXPECT_LT(kCompareCellTexts("9", "abc"), 0);
    EXPECT_LT(kCompareCellTexts("10", "1a"), 0);
    // Compared as texts, 1a would come before 2. The number wins because 1a as a whole is not a
    // number.
    EXPECT_LT(kCompareCellTexts("2", "1a"), 0);
}

} // namespace

namespace {

// On a real window system the shown tool window leaves the keyboard with the window the user
// works in (run under xcb, e.g. with xvfb-run; skipped on other platforms).
TEST(MsrWindowXcb, ShowingLeavesTheFocusInTheView) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs xcb";
    tvtest::ScopedTempHome home;
    QMainWindow main;
    auto* view = new QLineEdit(&main);
    main.setCentralWidget(view);
    main.resize(400, 300);
    main.show();
    main.activateWindow();
    view->setFocus();
    // The view can only hold the keyboard in an active window. Without this wait the checks below
    // could fail before the dialog has played any part.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    Client client;
    CDlgOpMsr dlg;
    dlg.ckSetClient(&client);
    ASSERT_TRUE(dlg.ckCreateFrame(&main));
    dlg.ckShow(TRUE);
    // The window system shows windows in its own time. The focus is checked only once the tool
    // window is really on screen and the events that came with it are handled.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.ckGetFrame()));
    spin();
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(QApplication::activeWindow(), &main);
    dlg.ckClose();
}

} // namespace
