// The old-format save settings: defaults without a settings file, the protect bits, the
// reduced mode, the sub-dialogs' lists, ".ov5" files and failed writes.

#include "tests/ui/convdlg_support.h"
#include "ui/files/ovf_status_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/style_combos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

using tvtest::SettingsTest;

// Drives the old-format status dialog and its sub-dialogs through scripted handlers, then reads
// the outcome back with CkProfileOvfStatus or from a saved file. A click on a sub-dialog button
// runs that sub-dialog's handler before the click returns, so the handlers must be registered
// before the outer DoModal. ReadData returning 1 means a record was stored and 0 means none was,
// which is how the tests tell a written setting from a default. The settings file is the state
// shared by consecutive dialogs within a test.
class OvfDialogTest : public SettingsTest {
protected:
    QString ini() { return Zilui_GetStylePath() + QStringLiteral("ZilOvfS.ini"); }
    static double number(CqnDialog& d, int id) { return cvdlg::edit(d, id)->text().toDouble(); }
};

TEST_F(OvfDialogTest, DefaultsWithoutSettingsFile) {
    // The defaults are what is tested, so a settings file already in place would make the values
    // below meaningless.
    ASSERT_FALSE(QFile::exists(ini()));
    cvdlg::Dialogs dialogs;
    std::vector<int> pens;
    double a1 = 0, a2 = 0, s1 = 0;
    int cline = -1, history = -1;
    bool hatchingOn = false;
    dialogs.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
        a1 = number(d, CDlgFileOvfStatus::IDC_ANGLE1);
        a2 = number(d, CDlgFileOvfStatus::IDC_ANGLE2);
        s1 = number(d, CDlgFileOvfStatus::IDC_SPAN1);
        cline = cvdlg::combo(d, CDlgFileOvfStatus::IDC_CLINECOLOR)->GetCurSel();
        history = cvdlg::combo(d, CDlgFileOvfStatus::IDC_HISTORY)->GetCurSel();
        hatchingOn = cvdlg::enabled(d, CDlgFileOvfStatus::IDC_ANGLE1);
        cvdlg::keepPicture(d, QStringLiteral("ovf_status_dialog.png"));
        // The pen dialog opens inside this click, so pens is filled before the outer handler
        // returns its own Cancel.
        QTest::mouseClick(d.GetDlgItem(CDlgFileOvfStatus::IDC_PEN), Qt::LeftButton);
        return int(IDCANCEL);
    });
    dialogs.on<CDlgFileOvfPen>([&](CDlgFileOvfPen& d) {
        // The eight combos are reached by counting up from IDC_PEN1, so their ids must stay
        // consecutive and in pen order.
        for (int i = 0; i < 8; ++i) pens.push_back(cvdlg::combo(d, CDlgFileOvfPen::IDC_PEN1 + i)->GetCurSel());
        cvdlg::keepPicture(d, QStringLiteral("ovf_pen_dialog.png"));
        return int(IDCANCEL);
    });
    CDlgFileOvfStatus dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(a1, 45);
    EXPECT_EQ(a2, -45);
    EXPECT_EQ(s1, 10);
    EXPECT_EQ(pens, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(cline, 1);
    // The combo position is an index into kOvfClineColors: position 1 is the green with the
    // component 0xBF.
    EXPECT_EQ(kOvfClineColors[cline], RGB(0x00, 0xBF, 0x00));
    EXPECT_EQ(history, 0);
    EXPECT_TRUE(hatchingOn);
    // Reading leaves the settings file empty at most: Cancel writes no record.
    tagOvfStatus rec = kOvfStatusDefaults();
    CkProfileOvfStatus profile;
    EXPECT_EQ(profile.ReadData(&rec, {}), 0);
}

TEST_F(OvfDialogTest, ProtectChecksAreStoredInTheirBitsAndReadBack) {
    // Each check alone: the bit it sets.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        cvdlg::Dialogs dialogs;
        dialogs.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
            // All six checks are set, not just the wanted one, because from the second round on
            // the dialog opens with the record of the round before. With i = 1, check 0 comes up
            // still set and has to be cleared.
            for (int j = 0; j < 6; ++j) cvdlg::button(d, CDlgFileOvfStatus::IDC_PROTECT1 + j)->setChecked(j == i);
            return int(IDOK);
        });
        CDlgFileOvfStatus dlg;
        ASSERT_EQ(dlg.DoModal(), IDOK);
        tagOvfStatus rec = kOvfStatusDefaults();
        CkProfileOvfStatus profile;
        ASSERT_EQ(profile.ReadData(&rec, {}), 1);
        EXPECT_EQ(rec.protect, CDlgFileOvfStatus::kProtectBits[i]);
        // The bytes are written out as well as compared with kProtectBits, because they are the
        // stored form: reordering the table would break existing records while the comparison with
        // the table still passed. The bits do not follow the order of the checks; the third check,
        // for instance, is 0x02.
        const BYTE expected[6] = {0x20, 0x10, 0x02, 0x04, 0x08, 0x01};
        EXPECT_EQ(rec.protect, expected[i]);
        // Shown again as the same check.
        cvdlg::Dialogs again;
        std::vector<bool> shown;
        again.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
            for (int j = 0; j < 6; ++j) shown.push_back(cvdlg::button(d, CDlgFileOvfStatus::IDC_PROTECT1 + j)->isChecked());
            return int(IDCANCEL);
        });
        CDlgFileOvfStatus second;
        second.DoModal();
        // Exactly one of the six may come back set, so a bit that two checks shared would fail
        // here.
        for (int j = 0; j < 6; ++j) EXPECT_EQ(shown[std::size_t(j)], j == i);
    }
}

TEST_F(OvfDialogTest, ReducedModeDisablesGroupsAndStillWritesThem) {
    // The stored values differ from the defaults where the other tests show them: pen[2] is 2 and
    // clineColor 1 by default. If the reduced mode wrote defaults for its disabled groups, the
    // checks at the end would see it.
    tagOvfStatus start = kOvfStatusDefaults();
    start.dimnColor = 3;
    start.clineColor = 4;
    start.pen[2] = 6;
    {
        CkProfileOvfStatus profile;
        ASSERT_EQ(profile.WriteData(&start, {}), 1);
    }
    cvdlg::Dialogs dialogs;
    std::vector<bool> states;
    dialogs.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
        EXPECT_EQ(d.helpContext(), 26121u);
        for (int id : {27018, 27019, 26729, 26730, 27023, 27024, 26747, 27030}) states.push_back(cvdlg::enabled(d, id));
        // One field that stays usable is edited too, so the record must combine the new angle 30
        // with the untouched values of the disabled groups.
        cvdlg::edit(d, CDlgFileOvfStatus::IDC_ANGLE1)->setText(QStringLiteral("30"));
        return int(IDOK);
    });
    // The second argument 1 asks for the reduced mode; the handler sees its effect in the help
    // context and in the disabled controls.
    Zilui_DlgOldVStatus(nullptr, 1);
    EXPECT_EQ(states, (std::vector<bool>{false, false, false, false, false, false, true, true}));
    tagOvfStatus rec = kOvfStatusDefaults();
    CkProfileOvfStatus profile;
    ASSERT_EQ(profile.ReadData(&rec, {}), 1);
    EXPECT_EQ(rec.dimnColor, 3);
    EXPECT_EQ(rec.clineColor, 4);
    EXPECT_EQ(rec.pen[2], 6);
    EXPECT_EQ(rec.angle1, 30);
}

TEST_F(OvfDialogTest, PaintNotSavedDisablesTheHatchingSettings) {
    cvdlg::Dialogs dialogs;
    // Both flags start opposite to what is expected, so the test fails if the handler does not
    // run.
    bool off = true, on = false;
    dialogs.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
        cvdlg::button(d, CDlgFileOvfStatus::IDC_PAINT_NONE)->click();
        // The or makes off false only when both controls are disabled; the and further down makes
        // on true only when both are enabled.
        off = cvdlg::enabled(d, CDlgFileOvfStatus::IDC_SPAN1) || cvdlg::enabled(d, CDlgFileOvfStatus::IDC_FILL_CROSS);
        cvdlg::button(d, CDlgFileOvfStatus::IDC_PAINT_HATCH)->click();
        on = cvdlg::enabled(d, CDlgFileOvfStatus::IDC_SPAN1) && cvdlg::enabled(d, CDlgFileOvfStatus::IDC_FILL_CROSS);
        return int(IDCANCEL);
    });
    CDlgFileOvfStatus dlg;
    dlg.DoModal();
    EXPECT_FALSE(off);
    EXPECT_TRUE(on);
}

TEST_F(OvfDialogTest, SubDialogsReturnTheirListPositions) {
    cvdlg::Dialogs dialogs;
    std::vector<int> order;
    dialogs.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
        // The three sub-dialogs run one after another inside this loop. OK in a sub-dialog hands
        // its lists to the status dialog, and the OK returned below then writes the record.
        for (int id : {CDlgFileOvfStatus::IDC_LINES, CDlgFileOvfStatus::IDC_COLORS, CDlgFileOvfStatus::IDC_CLINECOLORS})
            QTest::mouseClick(d.GetDlgItem(id), Qt::LeftButton);
        return int(IDOK);
    });
    dialogs.on<CDlgFileOvfLine>([&](CDlgFileOvfLine& d) {
        auto* list = dynamic_cast<CkLinestyleComboBox*>(d.GetDlgItem(CDlgFileOvfLine::IDC_LINE1));
        // The item data holds the line style behind each list position, and the two differ:
        // position 1 is style 2 and position 3 is style 5.
        for (int i = 0; i < list->count(); ++i) order.push_back(list->itemData(i).toInt());
        // The eighth user line gets position 3, which must arrive as userLine[7] == 3.
        cvdlg::combo(d, CDlgFileOvfLine::IDC_USERLINE1 + 7)->SetCurSel(3);
        cvdlg::keepPicture(d, QStringLiteral("ovf_line_dialog.png"));
        return int(IDOK);
    });
    dialogs.on<CDlgFileOvfCol>([&](CDlgFileOvfCol& d) {
        cvdlg::combo(d, CDlgFileOvfCol::IDC_COLOR1)->SetCurSel(7);
        return int(IDCANCEL); // not taken
    });
    dialogs.on<CDlgFileOvfClCol>([&](CDlgFileOvfClCol& d) {
        // The list has six entries, positions 0 to 5, for eight rows; the last row starts on the
        // last entry.
        EXPECT_EQ(cvdlg::combo(d, CDlgFileOvfClCol::IDC_COLOR1 + 7)->GetCurSel(), 5);
        EXPECT_EQ(cvdlg::combo(d, CDlgFileOvfClCol::IDC_COLOR1)->count(), 6);
        cvdlg::combo(d, CDlgFileOvfClCol::IDC_COLOR1)->SetCurSel(5);
        return int(IDOK);
    });
    CDlgFileOvfStatus dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1, 5, 3, 6, 4, 7}));
    tagOvfStatus rec = kOvfStatusDefaults();
    CkProfileOvfStatus profile;
    ASSERT_EQ(profile.ReadData(&rec, {}), 1);
    EXPECT_EQ(rec.userLine[7], 3);
    EXPECT_EQ(rec.line[7], 7);
    EXPECT_EQ(rec.color[0], 6) << "a cancelled sub-dialog changes nothing";
    EXPECT_EQ(rec.clineColors[0], 5);
}

TEST_F(OvfDialogTest, Ov5FilesAreSavedAndLoaded) {
    const QString file = home() + QStringLiteral("/saved.ov5");
    {
        // The block ends the first Files before the second one is set up for loading, so each part
        // has its own answers and request list.
        cvdlg::Files files({file});
        cvdlg::Dialogs dialogs;
        dialogs.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
            cvdlg::edit(d, CDlgFileOvfStatus::IDC_SPAN1)->setText(QStringLiteral("2.5"));
            QTest::mouseClick(d.GetDlgItem(CDlgFileOvfStatus::IDC_SAVE), Qt::LeftButton);
            return int(IDCANCEL);
        });
        CDlgFileOvfStatus dlg;
        dlg.DoModal();
        ASSERT_EQ(files.requests.size(), 1u);
        EXPECT_FALSE(files.requests[0].open);
    }
    {
        tagOvfStatus rec = kOvfStatusDefaults();
        CkProfileOvfStatus profile;
        EXPECT_EQ(profile.ReadData(&rec, {}), 0) << "a save to a file writes no settings";
    }
    ASSERT_TRUE(QFile::exists(file));
    // The answers are used in order: the first load gets the saved file and the second a path that
    // does not exist.
    cvdlg::Files files({file, home() + QStringLiteral("/missing.ov5")});
    cvdlg::Boxes boxes;
    cvdlg::Dialogs dialogs;
    double loaded = 0, afterFailure = 0;
    dialogs.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
        QTest::mouseClick(d.GetDlgItem(CDlgFileOvfStatus::IDC_LOAD), Qt::LeftButton);
        loaded = number(d, CDlgFileOvfStatus::IDC_SPAN1);
        QTest::mouseClick(d.GetDlgItem(CDlgFileOvfStatus::IDC_LOAD), Qt::LeftButton);
        // A failed load must leave the fields alone, so the 2.5 from the first load is still
        // shown.
        afterFailure = number(d, CDlgFileOvfStatus::IDC_SPAN1);
        return int(IDCANCEL);
    });
    CDlgFileOvfStatus dlg;
    dlg.DoModal();
    EXPECT_EQ(loaded, 2.5);
    EXPECT_EQ(afterFailure, 2.5);
    // Two loads but one box: the successful load says nothing.
    ASSERT_EQ(boxes.ids.size(), 1u);
    EXPECT_EQ(boxes.ids[0], 2137u);
}

TEST_F(OvfDialogTest, FailedWritesAreReportedAndOkKeepsTheDialogOpen) {
    // A save under another extension: 2138.
    {
        cvdlg::Files files({home() + QStringLiteral("/wrong.txt")});
        cvdlg::Boxes boxes;
        cvdlg::Dialogs dialogs;
        dialogs.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
            QTest::mouseClick(d.GetDlgItem(CDlgFileOvfStatus::IDC_SAVE), Qt::LeftButton);
            return int(IDCANCEL);
        });
        CDlgFileOvfStatus dlg;
        dlg.DoModal();
        ASSERT_EQ(boxes.ids.size(), 1u);
        EXPECT_EQ(boxes.ids[0], 2138u);
        EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/wrong.txt")));
    }
    // A settings file that cannot be written (a folder stands in its place, which also holds
    // when the tests run with every permission): OK reports 2105 with the file and stays.
    QFile::remove(ini());
    // mkpath fails when a plain file has that name, hence the removal just before it.
    ASSERT_TRUE(QDir().mkpath(ini()));
    cvdlg::Boxes boxes;
    cvdlg::Dialogs dialogs;
    bool stayed = false;
    dialogs.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
        // The click tries the write while the dialog is open; the Cancel returned afterwards is
        // what closes it, so the result is IDCANCEL although OK was pressed.
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        stayed = d.isVisible();
        return int(IDCANCEL);
    });
    CDlgFileOvfStatus dlg;
    const int result = dlg.DoModal();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(boxes.ids.size(), 1u);
    EXPECT_EQ(boxes.ids[0], 2105u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("ZilOvfS.ini")));
    EXPECT_TRUE(QFileInfo(ini()).isDir());
}

} // namespace

namespace {

TEST_F(OvfDialogTest, ValuesOutsideTheirRangesKeepTheDialogOpen) {
    struct Case {
        int id;
        const char* text;
        bool accepted;
    };
    // The angle limit 180 itself is accepted and 180.5 is not. A span has to be above 0, so
    // 0.000001 passes, and 1e7 shows that exponent notation is read.
    const std::vector<Case> cases = {{CDlgFileOvfStatus::IDC_ANGLE1, "180", true},
                                     {CDlgFileOvfStatus::IDC_ANGLE1, "180.5", false},
                                     {CDlgFileOvfStatus::IDC_ANGLE2, "-181", false},
                                     {CDlgFileOvfStatus::IDC_SPAN1, "0", false},
                                     {CDlgFileOvfStatus::IDC_SPAN1, "0.000001", true},
                                     {CDlgFileOvfStatus::IDC_SPAN1, "1e7", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        // An accepted round leaves a record behind. Without the removal, the refused 180.5 would
        // read back the record written for 180 and look accepted.
        QFile::remove(ini());
        cvdlg::Boxes boxes;
        cvdlg::Dialogs dialogs;
        bool stayed = false;
        dialogs.on<CDlgFileOvfStatus>([&](CDlgFileOvfStatus& d) {
            cvdlg::edit(d, c.id)->setText(QString::fromLatin1(c.text));
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
            stayed = d.isVisible();
            return int(IDCANCEL);
        });
        CDlgFileOvfStatus dlg;
        // The handler's IDCANCEL counts only if the dialog is still open. An accepted value has
        // already closed it with IDOK, so the result tells the two apart.
        EXPECT_EQ(dlg.DoModal(), c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(stayed, !c.accepted);
        tagOvfStatus rec = kOvfStatusDefaults();
        CkProfileOvfStatus profile;
        EXPECT_EQ(profile.ReadData(&rec, {}), c.accepted ? 1 : 0);
    }
}

} // namespace
