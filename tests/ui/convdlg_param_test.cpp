// The DXF/DWG parameter dialogs: the input-method and format rules, the OK question with the
// save or the one-shot file, the comment limit, loading, and the checks of the pen pages.

#include "db/core/temp_folder.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "tests/ui/convdlg_support.h"
#include "ui/files/dxf_param_dialog.h"
#include "ui/settings/conv_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

namespace {

using tvtest::SettingsTest;

// Exercises the DXF/DWG input and output parameter dialogs, their sub-pages and the plain check
// functions behind them. The fixture writes a parameter file, a test passes its path in
// m_strPrmFile, and scripted handlers change controls and read d.m_prms while the dialog is open.
// OK after a change asks whether to save: Yes writes a chosen file and records it in the registry,
// No writes a one-shot file whose path is kept for the whole process. That path is therefore
// cleared around each test. Message boxes and file choices are answered from lists in the order
// they come up, so a test's answers must match its sequence of steps.
class ParamDialogTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        Zilui_SetConvTempFile(QString());
        // The process keeps its first temporary folder, which lay in an earlier test's home.
        ASSERT_TRUE(plat::makePrivateDirs(QFileInfo(_oMakeFullTempName(QStringLiteral("x"))).path()));
        // start.pry lies under the test's home, so a test may overwrite it without touching
        // another test's file.
        m_file = home() + QStringLiteral("/prm/start.pry");
        QDir().mkpath(home() + QStringLiteral("/prm"));
        CZlDxfConvPrms p;
        // The defaults come first because the lines below change just the fields that the tests
        // look at.
        p.ckSetDefault();
        p.m_in.m_nInAnotPropSw = 0; // a former input method
        // 2 is the third entry of the dimension-style list, the one that disappears under the new
        // input method.
        p.m_in.m_nInDimStyleSw = 2;
        p.m_out.m_nOutDataType = 1;
        // These three switches are chosen to show the step down by one under format 0: 1 becomes
        // 0, 2 becomes 1, and 0 stays 0.
        p.m_out.m_nOutAngDimSw = 1;
        p.m_out.m_nOutOrddDimSw = 2;
        p.m_out.m_nOutSsltDimSw = 0;
        p.m_out.m_nOutHatchSw = 1;
        // 7 is a width missing from CDlgDxfLineWidth::kWidths, while 20 on the next line is its
        // entry 7. The line-width test needs one of each.
        p.m_out.m_nOutLineWidth[0] = 7;
        p.m_out.m_nOutLineWidth[1] = 20;
        ASSERT_EQ(p.ckSaveParamFile(m_file), 1);
        CZlDxfConvPrms check;
        // The file is read back at once, so a file that cannot be parsed stops the test here
        // instead of showing up as a wrong dialog value.
        ASSERT_EQ(check.ckLoadParamFile(m_file), 1);
    }
    void TearDown() override {
        // The one-shot path belongs to the process, not to the fixture, and would otherwise point
        // into this test's home during the next test.
        Zilui_SetConvTempFile(QString());
        SettingsTest::TearDown();
    }
    QString m_file;
};

TEST_F(ParamDialogTest, NewInputMethodDropsTheUserDefinedDimensionsAndTheValueList) {
    cvdlg::Dialogs dialogs;
    dialogs.on<CDlgDxfInParam>([&](CDlgDxfInParam& d) {
        // The list order differs from the stored values: position 0 stores 2, position 1 stores 0
        // and position 2 stores 1. The fixture's 0 therefore shows as position 1.
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfInParam::IDC_METHOD)->GetCurSel(), 1);
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfInParam::IDC_DIMSTYLE)->count(), 3);
        EXPECT_TRUE(cvdlg::enabled(d, CDlgDxfInParam::IDC_DIMTEXT));
        EXPECT_TRUE(cvdlg::enabled(d, CDlgDxfInParam::IDC_DIM));
        cvdlg::keepPicture(d, QStringLiteral("dxf_in_param_dialog.png"));
        // choose acts like a user's selection, so the dialog applies its rules for the new method;
        // the checks that follow depend on that.
        cvdlg::choose(d, CDlgDxfInParam::IDC_METHOD, 0);
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfInParam::IDC_DIMSTYLE)->count(), 2);
        // The stored style 2 has no entry in the shortened list, so the selection moves to 1, the
        // last one left.
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfInParam::IDC_DIMSTYLE)->GetCurSel(), 1);
        EXPECT_FALSE(cvdlg::enabled(d, CDlgDxfInParam::IDC_DIMTEXT));
        EXPECT_FALSE(cvdlg::enabled(d, CDlgDxfInParam::IDC_DIM));
        EXPECT_FALSE(cvdlg::enabled(d, CDlgDxfInParam::IDC_TVDIM));
        EXPECT_EQ(d.m_prms.m_in.m_nInAnotPropSw, 2);
        EXPECT_EQ(d.m_prms.m_in.m_nInDimText, 1);
        // Leaving the new method has to bring back the third style entry and enable the dimension
        // controls again.
        cvdlg::choose(d, CDlgDxfInParam::IDC_METHOD, 2);
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfInParam::IDC_DIMSTYLE)->count(), 3);
        EXPECT_TRUE(cvdlg::enabled(d, CDlgDxfInParam::IDC_DIMTEXT));
        EXPECT_TRUE(cvdlg::enabled(d, CDlgDxfInParam::IDC_DIMLEN));
        EXPECT_EQ(d.m_prms.m_in.m_nInAnotPropSw, 1);
        return int(IDCANCEL);
    });
    CDlgDxfInParam dlg;
    dlg.m_strPrmFile = m_file;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Covers the three ways OK can end: unchanged, changed with No, and changed with Yes. The parts
// run in this order because the second leaves a one-shot path that the third expects to be cleared
// when its dialog opens.
TEST_F(ParamDialogTest, OkAsksOnlyAfterAChange) {
    // No change: no question, the same file, no one-shot file.
    {
        cvdlg::Boxes boxes;
        cvdlg::Dialogs dialogs;
        dialogs.on<CDlgDxfInParam>([](CDlgDxfInParam&) { return int(IDOK); });
        CDlgDxfInParam dlg;
        dlg.m_strPrmFile = m_file;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(boxes.ids.empty());
        EXPECT_EQ(dlg.m_strPrmFile, m_file);
        // An unchanged OK must not create a one-shot file, or the converter would be given a copy
        // in place of the file the user picked.
        EXPECT_EQ(Zilui_GetConvTempFile(), QString());
    }
    // A change and No: the parameters become "editprm.prx" of the private temporary folder.
    const QByteArray before = tvtest::readBytes(m_file);
    {
        cvdlg::Boxes boxes({IDNO});
        cvdlg::Dialogs dialogs;
        dialogs.on<CDlgDxfInParam>([](CDlgDxfInParam& d) {
            cvdlg::choose(d, CDlgDxfInParam::IDC_STRWIDTH, 1);
            return int(IDOK);
        });
        CDlgDxfInParam dlg;
        dlg.m_strPrmFile = m_file;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Comparing the whole list shows that the question was asked once and that no other box
        // appeared.
        ASSERT_EQ(boxes.ids, std::vector<UINT>{2167});
        const QString oneShot = Zilui_GetConvTempFile();
        EXPECT_EQ(QFileInfo(oneShot).fileName(), QStringLiteral("editprm.prx"));
        // The name must match the one built by _oMakeFullTempName, which ties the file to the
        // temporary folder that SetUp creates.
        EXPECT_EQ(oneShot, _oMakeFullTempName(QStringLiteral("editprm.prx")));
        EXPECT_FALSE(oneShot.startsWith(QStringLiteral("/tmp/editprm")));
        CZlDxfConvPrms read;
        // The changed switch must be in the one-shot file and, by the byte comparison below, not
        // in the file it came from.
        ASSERT_EQ(read.ckLoadParamFile(oneShot), 1);
        EXPECT_EQ(read.m_in.m_nInStrWidthSw, 1);
        EXPECT_EQ(tvtest::readBytes(m_file), before) << "the user's file is untouched";
    }
    // Opening the dialog clears the one-shot setting; a change and Yes saves and records it.
    const QString saved = home() + QStringLiteral("/prm/mine.pry");
    // The file choice is answered with a new name, so the Yes branch saves to mine.pry and
    // start.pry is not the target.
    cvdlg::Files files({saved});
    cvdlg::Boxes boxes({IDYES});
    cvdlg::Dialogs dialogs;
    dialogs.on<CDlgDxfInParam>([](CDlgDxfInParam& d) {
        EXPECT_EQ(Zilui_GetConvTempFile(), QString());
        cvdlg::choose(d, CDlgDxfInParam::IDC_DATASPACE, 1);
        return int(IDOK);
    });
    CDlgDxfInParam dlg;
    dlg.m_strPrmFile = m_file;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(boxes.ids, std::vector<UINT>{2167});
    // After Yes the dialog hands back the new path, and the registry value checked below must
    // agree with it.
    EXPECT_EQ(dlg.m_strPrmFile, saved);
    plat::RegKey key;
    ASSERT_TRUE(key.open(plat::RegRoot::CurrentUser, _ZilGetDxfRegPath()));
    EXPECT_EQ(key.queryString(QStringLiteral("UserPrmFileName")), saved);
    CZlDxfConvPrms read;
    ASSERT_EQ(read.ckLoadParamFile(saved), 1);
    EXPECT_EQ(read.m_in.m_nInDataSpace, 1);
    // A saved file takes the place of the one-shot file, so the path cleared at opening stays
    // empty.
    EXPECT_EQ(Zilui_GetConvTempFile(), QString());
}

TEST_F(ParamDialogTest, LongCommentIsCutToForty) {
    cvdlg::Boxes boxes;
    cvdlg::Dialogs dialogs;
    QString shown;
    dialogs.on<CDlgDxfOutParam>([&](CDlgDxfOutParam& d) {
        // 41 characters are one more than the limit. They are full-width, so a result of 40 shows
        // that the limit counts characters and not the bytes of a multibyte encoding.
        cvdlg::edit(d, CDlgDxfParamBase::IDC_COMMENT)->setText(QString(41, QChar(u'あ')));
        // The cut happens when the field loses the focus. The notification is sent by hand because
        // the handler moves no real focus.
        d.OnCommand(CDlgDxfParamBase::IDC_COMMENT, EN_KILLFOCUS, d.GetDlgItem(CDlgDxfParamBase::IDC_COMMENT));
        shown = cvdlg::edit(d, CDlgDxfParamBase::IDC_COMMENT)->text();
        return int(IDCANCEL);
    });
    CDlgDxfOutParam dlg;
    dlg.m_strPrmFile = m_file;
    dlg.DoModal();
    EXPECT_EQ(shown, QString(40, QChar(u'あ')));
    ASSERT_FALSE(boxes.ids.empty());
    EXPECT_EQ(boxes.ids[0], 2165u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("40")));
}

TEST_F(ParamDialogTest, UnreadableFilesShowTheBoxAndKeepOrResetTheParameters) {
    const QString bad = home() + QStringLiteral("/prm/bad.pry");
    ASSERT_TRUE(tvtest::writeBytes(bad, QByteArray("$DXFINDATASPACE=nonsense\r\n$STRWIDTHSWITCH=??\r\n")));
    // At start: the box, the defaults, and modified (OK asks).
    {
        // The first answer closes the message about the file, and the second answers the save
        // question that OK asks.
        cvdlg::Boxes boxes({IDOK, IDNO});
        cvdlg::Dialogs dialogs;
        dialogs.on<CDlgDxfInParam>([](CDlgDxfInParam&) { return int(IDOK); });
        CDlgDxfInParam dlg;
        dlg.m_strPrmFile = bad;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // The second box appears although the handler changed nothing: falling back to the
        // defaults counts as a change.
        ASSERT_EQ(boxes.texts.size(), 2u) << boxes.texts.back().toStdString();
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral(u"パラメータファイルが正しくない")));
        EXPECT_EQ(boxes.ids[1], 2167u);
    }
    // Through the menu: the box, and the parameters and file stay as they were.
    cvdlg::Files files({bad});
    cvdlg::Boxes boxes;
    cvdlg::Dialogs dialogs;
    int space = -1;
    QString file;
    dialogs.on<CDlgDxfInParam>([&](CDlgDxfInParam& d) {
        // The value is changed before the load so that the check for 1 can tell kept parameters
        // from ones read again from start.pry or reset.
        cvdlg::choose(d, CDlgDxfInParam::IDC_DATASPACE, 1);
        d.OnCommand(CDlgDxfParamBase::ID_LOAD, 0, nullptr);
        space = cvdlg::combo(d, CDlgDxfInParam::IDC_DATASPACE)->GetCurSel();
        file = cvdlg::edit(d, CDlgDxfParamBase::IDC_FILE)->text();
        return int(IDCANCEL);
    });
    CDlgDxfInParam dlg;
    dlg.m_strPrmFile = m_file;
    dlg.DoModal();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral(u"パラメータファイルが正しくない")));
    EXPECT_EQ(space, 1);
    // The field shows just the file name, while m_prms.m_strParamFile below holds the full path; a
    // failed load may change neither.
    EXPECT_EQ(file, QStringLiteral("start.pry"));
    EXPECT_EQ(dlg.m_prms.m_strParamFile, m_file);
}

TEST_F(ParamDialogTest, OutputFormatSwitchAppliesItsRules) {
    cvdlg::Dialogs dialogs;
    dialogs.on<CDlgDxfOutParam>([&](CDlgDxfOutParam& d) {
        // out is a reference into the open dialog, so each check sees the value after the latest
        // choice.
        const _CZlDxfOutPrmStrs& out = d.m_prms.m_out;
        cvdlg::keepPicture(d, QStringLiteral("dxf_out_param_dialog.png"));
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfOutParam::IDC_HATCH)->count(), 2);
        // The font choice is moved off 0 first, so that the 0 found under format 0 must come from
        // the format rule.
        cvdlg::choose(d, CDlgDxfOutParam::IDC_FONTNAME, 2);
        cvdlg::choose(d, CDlgDxfOutParam::IDC_FORMAT, 0);
        EXPECT_EQ(out.m_nOutFontNameSw, 0);
        EXPECT_FALSE(cvdlg::enabled(d, CDlgDxfOutParam::IDC_FONTNAME));
        EXPECT_EQ(out.m_nOutAngDimSw, 0);
        EXPECT_EQ(out.m_nOutOrddDimSw, 1);
        // Format 0 lowers this switch by one like the two before it, but it starts at 0 and must
        // not become -1.
        EXPECT_EQ(out.m_nOutSsltDimSw, 0) << "not below 0";
        EXPECT_TRUE(cvdlg::enabled(d, CDlgDxfOutParam::IDC_SEGS));
        EXPECT_FALSE(cvdlg::enabled(d, CDlgDxfOutParam::IDC_LWIDTHLABEL));
        cvdlg::choose(d, CDlgDxfOutParam::IDC_FORMAT, 3);
        EXPECT_TRUE(cvdlg::enabled(d, CDlgDxfOutParam::IDC_LWIDTHLABEL));
        EXPECT_TRUE(cvdlg::enabled(d, CDlgDxfOutParam::IDC_FONTNAME));
        // The step down is undone on the way back up: the fixture's 1 went to 0 under format 0 and
        // is 1 again under format 3.
        EXPECT_EQ(out.m_nOutAngDimSw, 1);
        // The third hatch and paint entries exist under format 3 and are gone again under format
        // 1.
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfOutParam::IDC_HATCH)->count(), 3);
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfOutParam::IDC_PAINT)->count(), 3);
        cvdlg::choose(d, CDlgDxfOutParam::IDC_HATCH, 2);
        cvdlg::choose(d, CDlgDxfOutParam::IDC_PAINT, 2);
        // With the third entry chosen for both hatch and paint, the pattern setting has no use and
        // is disabled.
        EXPECT_FALSE(cvdlg::enabled(d, CDlgDxfOutParam::IDC_PATTERN));
        cvdlg::choose(d, CDlgDxfOutParam::IDC_FORMAT, 1);
        // A choice whose entry disappears goes back to 0, not to the last entry left: hatch and
        // paint both go from 2 to 0.
        EXPECT_EQ(out.m_nOutHatchSw, 0);
        EXPECT_EQ(out.m_nOutPaintSw, 0);
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfOutParam::IDC_HATCH)->count(), 2);
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfOutParam::IDC_PAINT)->count(), 2);
        EXPECT_TRUE(cvdlg::enabled(d, CDlgDxfOutParam::IDC_PATTERN));
        // The colour button opens nothing unless the user-defined pens are chosen.
        EXPECT_FALSE(cvdlg::enabled(d, CDlgDxfOutParam::IDC_PEN));
        return int(IDCANCEL);
    });
    CDlgDxfOutParam dlg;
    dlg.m_strPrmFile = m_file;
    dlg.DoModal();
}

TEST_F(ParamDialogTest, LineWidthNotInTheTableShowsNoEntryAndStays) {
    cvdlg::Dialogs dialogs;
    // Both start at values other than the expected ones, so a page that never opens cannot pass.
    int first = 0, second = -1;
    dialogs.on<CDlgDxfOutParam>([](CDlgDxfOutParam& d) {
        cvdlg::choose(d, CDlgDxfOutParam::IDC_FORMAT, 3);
        // The width button works only after the switch beside it is set to entry 1, and the format
        // is raised to 3 before that.
        cvdlg::choose(d, CDlgDxfOutParam::IDC_LWIDTHSW, 1);
        EXPECT_TRUE(cvdlg::enabled(d, CDlgDxfOutParam::IDC_LWIDTH));
        QTest::mouseClick(d.GetDlgItem(CDlgDxfOutParam::IDC_LWIDTH), Qt::LeftButton);
        // Pen 1 showed no selection, yet OK on the page must keep its stored 7. Writing the width
        // for position -1, or a default in its place, would lose the user's value.
        EXPECT_EQ(d.m_prms.m_out.m_nOutLineWidth[0], 7);
        EXPECT_EQ(d.m_prms.m_out.m_nOutLineWidth[2], 211);
        EXPECT_EQ(d.m_bModified, 1);
        return int(IDCANCEL);
    });
    dialogs.on<CDlgDxfLineWidth>([&](CDlgDxfLineWidth& d) {
        first = cvdlg::combo(d, CDlgDxfLineWidth::IDC_PEN1)->GetCurSel();
        second = cvdlg::combo(d, CDlgDxfLineWidth::IDC_PEN1 + 1)->GetCurSel();
        // Position 24 is turned into its width on OK, so the stored value checked in the outer
        // handler is 211 and not 24.
        cvdlg::combo(d, CDlgDxfLineWidth::IDC_PEN1 + 2)->SetCurSel(24);
        return int(IDOK);
    });
    CDlgDxfOutParam dlg;
    dlg.m_strPrmFile = m_file;
    dlg.DoModal();
    EXPECT_EQ(first, -1);
    // Stored widths and list positions are different numbers: the stored 20 is found at position
    // 7, while the stored 7 is found nowhere.
    EXPECT_EQ(second, 7);
    EXPECT_EQ(CDlgDxfLineWidth::kWidths[7], 20);
}

TEST(DxfPenChecks, ColourListsGiveTheirMessages) {
    struct Case {
        const char* name;
        QString pen1, pen2;
        int pen;
        int failed, conflict;
        const char16_t* message;
    };
    // Pens count from 1 in the calls and messages, so pen 1 is lists[0]. Ranges are expanded
    // before duplicates are sought: in 2,1-3 the colour 2 occurs twice. The boundaries row uses up
    // 1 to 255 over two pens without an overlap.
    const std::vector<Case> cases = {
        {"plain", QStringLiteral("1,3-5,7"), QStringLiteral("8"), 1, 0, 0, u""},
        {"empty", QString(), QString(), 1, 0, 0, u""},
        {"letter", QStringLiteral("1a"), QString(), 1, 1, 0, u"入力内容に誤りがあります。0～9もしくはハイフンとカンマのみ入力できます。"},
        {"reversed range", QStringLiteral("3-1"), QString(), 1, 1, 0, u"ペン1の範囲設定で誤りがあります。"},
        {"ends with comma", QStringLiteral("1,"), QString(), 1, 1, 0, u"ペン1の設定値の最後が数値ではありません。"},
        {"ends with dash", QStringLiteral("1-"), QString(), 1, 1, 0, u"ペン1の設定値の最後が数値ではありません。"},
        {"out of range", QStringLiteral("300"), QString(), 1, 1, 0, u"ペン1のDXF色300は指定できません。\n1～255の範囲で指定して下さい。"},
        {"zero", QStringLiteral("0"), QString(), 1, 1, 0, u"ペン1のDXF色0は指定できません。\n1～255の範囲で指定して下さい。"},
        {"leading dash", QStringLiteral("-3"), QString(), 1, 1, 0, u"ペン1の範囲設定で誤りがあります。"},
        {"leading comma", QStringLiteral(",3"), QString(), 1, 1, 0, u"ペン1の設定でカンマの指定に誤りがあります。"},
        {"twice in one pen", QStringLiteral("2,1-3"), QString(), 1, 1, 0, u"ペン1の設定でDXF色2の設定が複数あります。"},
        {"error in another pen", QStringLiteral("1"), QStringLiteral("5-2"), 1, 1, 0, u"ペン2の範囲設定で誤りがあります。"},
        {"shared colour", QStringLiteral("4,9"), QStringLiteral("9"), 1, 1, 1, u"DXF色9は、他のペン番号で使われています。"},
        {"boundaries", QStringLiteral("1,255"), QStringLiteral("2-254"), 2, 0, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The remaining six lists stay empty, which is allowed for a pen.
        QString lists[8];
        lists[0] = c.pen1;
        lists[1] = c.pen2;
        // The pen argument does not limit the check to that pen: a bad list in pen 2 is reported
        // while pen 1 is being checked.
        const DxfColorListCheck r = kDxfCheckColorLists(lists, c.pen, false);
        EXPECT_EQ(r.failed, c.failed);
        EXPECT_EQ(r.conflict, c.conflict);
        EXPECT_TRUE(r.message.contains(QString::fromUtf16(c.message))) << r.message.toStdString();
        // A shared colour is the one failure that can be waived. With the last argument true the
        // same lists pass, which is what the answer No on the page relies on.
        if (c.conflict) {
            EXPECT_EQ(kDxfCheckColorLists(lists, c.pen, true).failed, 0);
        }
    }
}

TEST_F(ParamDialogTest, ColourPageKeepsItselfOpenOnErrors) {
    // The answers follow the steps of the page: OK for the 300, OK for the reversed range, Yes to
    // go on editing the shared colour, then No to accept it.
    cvdlg::Boxes boxes({IDOK, IDOK, IDYES, IDNO});
    cvdlg::Dialogs dialogs;
    std::vector<bool> open;
    dialogs.on<CDlgDxfInParam>([](CDlgDxfInParam& d) {
        cvdlg::choose(d, CDlgDxfInParam::IDC_PENMODE, 1);
        QTest::mouseClick(d.GetDlgItem(CDlgDxfInParam::IDC_PEN), Qt::LeftButton);
        // After the page closes, the accepted list of the second pen must be in the parameters,
        // shared colour included.
        EXPECT_EQ(d.m_prms.m_in.m_strInColToPen[1], QStringLiteral("7"));
        return int(IDCANCEL);
    });
    dialogs.on<CDlgDxfPenInColor>([&](CDlgDxfPenInColor& d) {
        cvdlg::keepPicture(d, QStringLiteral("dxf_pen_color_dialog.png"));
        // Enter in a list checks that pen at once.
        cvdlg::edit(d, CDlgDxfPenInColor::IDC_PEN1 + 2)->setText(QStringLiteral("300"));
        QTest::keyClick(cvdlg::edit(d, CDlgDxfPenInColor::IDC_PEN1 + 2), Qt::Key_Return);
        // Pen 3 is made valid again so that the next OK finds just one error, the reversed range
        // in pen 1.
        cvdlg::edit(d, CDlgDxfPenInColor::IDC_PEN1 + 2)->setText(QStringLiteral("3"));
        cvdlg::edit(d, CDlgDxfPenInColor::IDC_PEN1)->setText(QStringLiteral("3-1"));
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        // The visibility is noted after each OK. The page stays open for the bad range and for the
        // answer Yes, and closes on No, which gives true, true, false.
        open.push_back(d.isVisible());
        cvdlg::edit(d, CDlgDxfPenInColor::IDC_PEN1)->setText(QStringLiteral("7"));
        cvdlg::edit(d, CDlgDxfPenInColor::IDC_PEN1 + 1)->setText(QStringLiteral("7"));
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton); // Yes: edit again
        open.push_back(d.isVisible());
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton); // No: accepted
        open.push_back(d.isVisible());
        // The page is already closed by the last OK, so this return value does not undo it.
        return int(IDCANCEL);
    });
    CDlgDxfInParam dlg;
    dlg.m_strPrmFile = m_file;
    dlg.DoModal();
    EXPECT_EQ(open, (std::vector<bool>{true, true, false}));
    ASSERT_EQ(boxes.texts.size(), 4u);
    // The third field, IDC_PEN1 + 2, is named pen 3: control offsets start at 0 and pen numbers at
    // 1.
    EXPECT_EQ(boxes.texts[0], QStringLiteral(u"ペン3のDXF色300は指定できません。\n1～255の範囲で指定して下さい。"));
    EXPECT_EQ(boxes.texts[1], QStringLiteral(u"ペン1の範囲設定で誤りがあります。"));
    EXPECT_TRUE(boxes.texts[2].endsWith(QStringLiteral(u"\nパラメータを再編集しますか？")));
}

TEST_F(ParamDialogTest, SharedWidthIsNamedWithTheCommaSpelling) {
    // Entry 6 is spelled with a comma and entry 7 with a point. The messages must use exactly this
    // text, so the spelling is fixed here.
    EXPECT_EQ(kDxfWidthMsgName(6), QStringLiteral("0,20mm"));
    EXPECT_EQ(kDxfWidthMsgName(7), QStringLiteral("0.25mm"));
    // The first box comes when the shared width is chosen, the second when OK is pressed; No there
    // accepts the page.
    cvdlg::Boxes boxes({IDOK, IDNO});
    cvdlg::Dialogs dialogs;
    dialogs.on<CDlgDxfInParam>([](CDlgDxfInParam& d) {
        cvdlg::choose(d, CDlgDxfInParam::IDC_PENMODE, 2);
        QTest::mouseClick(d.GetDlgItem(CDlgDxfInParam::IDC_PEN), Qt::LeftButton);
        return int(IDCANCEL);
    });
    bool labelOff = false, labelOn = false;
    dialogs.on<CDlgDxfPenInLineW>([&](CDlgDxfPenInLineW& d) {
        // Positions 10 to 17 give the eight pens different widths, so the one clash is the one
        // made below.
        for (int i = 0; i < 8; ++i) cvdlg::combo(d, CDlgDxfPenInLineW::IDC_PEN1 + i)->SetCurSel(i + 10);
        cvdlg::combo(d, CDlgDxfPenInLineW::IDC_PEN1 + 2)->SetCurSel(6);
        // Pen 3 was set to position 6 without a message. Choosing the same position for pen 6 as a
        // user would is what starts the check and brings up the first box.
        cvdlg::choose(d, CDlgDxfPenInLineW::IDC_PEN1 + 5, 6);
        // After the clash the label of pen 3 is disabled, while that of pen 6, the row just
        // chosen, stays enabled.
        labelOff = !cvdlg::enabled(d, CDlgDxfPenInLineW::IDC_LABEL1 + 2);
        labelOn = cvdlg::enabled(d, CDlgDxfPenInLineW::IDC_LABEL1 + 5);
        return int(IDOK);
    });
    CDlgDxfInParam dlg;
    dlg.m_strPrmFile = m_file;
    dlg.DoModal();
    EXPECT_TRUE(labelOff);
    EXPECT_TRUE(labelOn);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral(u"線太さ0,20mmは他のペン番号で使われています。")));
    EXPECT_TRUE(boxes.texts[1].contains(QStringLiteral("0,20mm")));
    EXPECT_TRUE(boxes.texts[1].endsWith(QStringLiteral(u"\nパラメータを再編集しますか？")));
}

TEST(DxfLineNames, NamesFollowTheRulesOfEachMode) {
    struct Case {
        const char16_t* name;
        bool output;
        int format;
        bool ok;
    };
    // The same name can pass or fail by mode and format. Full-width text is refused in output
    // format 1 but taken in format 2, and half-width kana pass in output format 3 alone. In that
    // format an asterisk passes after a comma, as in A,B*, but not in A*.
    const std::vector<Case> cases = {
        {u"DASHED", false, 0, true},   {u"", true, 0, true},          {u"破線", false, 0, true},
        {u"破線", true, 1, false},     {u"破線", true, 2, true},      {u"ｶﾅ", true, 2, false},
        {u"ｶﾅ", true, 3, true},        {u"ｶﾅ", false, 3, false},      {u"A B", false, 0, false},
        {u"A*", true, 3, false},       {u"A,B*", true, 3, true},      {u"A,B*", false, 3, false},
        {u"A-B_C", true, 0, true},     {u"\u2500", true, 2, false},
    };
    for (const Case& c : cases) {
        // The trace adds mode and format because names repeat in the table and would not identify
        // the failing row.
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString() + (c.output ? " out " : " in ") + std::to_string(c.format));
        EXPECT_EQ(kDxfLineNameOk(QString::fromUtf16(c.name), c.output, c.format), c.ok);
    }
}

} // namespace

namespace {

TEST_F(ParamDialogTest, ToleranceKindKeepsItsValueUnderOlderFormats) {
    cvdlg::Dialogs dialogs;
    QStringList tolerEntries;
    int shown = -1, angEntries = 0, pointerEntries = 0;
    // The values are put straight into the parameters because the format 1 of the fixture offers
    // no list entry for them.
    dialogs.on<CDlgDxfOutParam>([](CDlgDxfOutParam& d) {
        d.m_prms.m_out.m_nOutTolerMode = 2;
        d.m_prms.m_out.m_nOutPointerSw = 2;
        cvdlg::choose(d, CDlgDxfOutParam::IDC_BLOCK, 3);
        QTest::mouseClick(d.GetDlgItem(CDlgDxfOutParam::IDC_DIM), Qt::LeftButton); // cancelled
        EXPECT_EQ(d.m_prms.m_out.m_nOutPointerSw, 2) << "Cancel gives the leader kind back";
        QTest::mouseClick(d.GetDlgItem(CDlgDxfOutParam::IDC_DIM), Qt::LeftButton);
        // The tolerance list has two entries here, and mode 2 is shown as the second. OK must not
        // write that position 1 back over the stored 2.
        EXPECT_EQ(d.m_prms.m_out.m_nOutTolerMode, 2);
        EXPECT_EQ(d.m_prms.m_out.m_nOutPointerSw, 0) << "no leader entry under GX5/R12";
        return int(IDCANCEL);
    });
    // Handlers for the same dialog are used in the order they are registered, so the first opening
    // is cancelled and the second is accepted.
    dialogs.on<CDlgDxfDimOut>([](CDlgDxfDimOut&) { return int(IDCANCEL); });
    dialogs.on<CDlgDxfDimOut>([&](CDlgDxfDimOut& d) {
        CqnComboBox* toler = cvdlg::combo(d, CDlgDxfDimOut::IDC_TOLER);
        for (int i = 0; i < toler->count(); ++i) tolerEntries.push_back(toler->itemText(i));
        shown = toler->GetCurSel();
        angEntries = cvdlg::combo(d, CDlgDxfDimOut::IDC_ANG)->count();
        pointerEntries = cvdlg::combo(d, CDlgDxfDimOut::IDC_POINTER)->count();
        cvdlg::keepPicture(d, QStringLiteral("dxf_dim_out_dialog.png"));
        return int(IDOK);
    });
    CDlgDxfOutParam dlg;
    dlg.m_strPrmFile = m_file;
    dlg.DoModal();
    EXPECT_EQ(tolerEntries, (QStringList{QStringLiteral(u"複合図形"), QStringLiteral(u"分解する")}));
    // Position 1 stands for the stored mode 2, because the middle kind is missing from the list
    // under this format.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(angEntries, 3) << "format 1 keeps the dimension-line entry";
    // With two leader entries, positions 0 and 1, the stored 2 cannot be shown; that is why OK on
    // the page turned it into 0.
    EXPECT_EQ(pointerEntries, 2);
}

TEST_F(ParamDialogTest, PitchModeShowsResetNamesReadOnlyAndKeepsTheStoredOnes) {
    cvdlg::Dialogs dialogs;
    QString stored;
    bool editable = true;
    QString title;
    dialogs.on<CDlgDxfOutParam>([&](CDlgDxfOutParam& d) {
        // A name of its own makes it visible if the page wrote its reset names back into the
        // parameters.
        d.m_prms.m_out.m_strOutLineType[0] = QStringLiteral("MINE");
        stored = d.m_prms.m_out.m_strOutLineType[0];
        cvdlg::choose(d, CDlgDxfOutParam::IDC_LINEKIND, 3);
        // In line kind 3 the button offers a look at the names instead of editing, and its caption
        // changes with the mode.
        EXPECT_EQ(cvdlg::button(d, CDlgDxfOutParam::IDC_LINE)->text(), QStringLiteral(u"確認(&P)"));
        QTest::mouseClick(d.GetDlgItem(CDlgDxfOutParam::IDC_LINE), Qt::LeftButton);
        EXPECT_EQ(d.m_prms.m_out.m_strOutLineType[0], QStringLiteral("MINE"));
        cvdlg::choose(d, CDlgDxfOutParam::IDC_LINEKIND, 2);
        QTest::mouseClick(d.GetDlgItem(CDlgDxfOutParam::IDC_LINE), Qt::LeftButton);
        // In line kind 2 the same page is editable: row 1, column 2 of the table ends up in
        // m_strOutLineType[1].
        EXPECT_EQ(d.m_prms.m_out.m_strOutLineType[1], QStringLiteral("EDITED"));
        EXPECT_EQ(d.m_bModified, 1);
        return int(IDCANCEL);
    });
    dialogs.on<CDlgDxfLine>([&](CDlgDxfLine& d) {
        auto* table = qobject_cast<QTableWidget*>(d.GetDlgItem(CDlgDxfLine::IDC_LIST));
        // The flag is checked because it is what stops typing in the cell; setText from code still
        // works on such an item.
        editable = table->item(0, 2)->flags() & Qt::ItemIsEditable;
        title = d.windowTitle();
        // The page is closed with OK after this change, so the outer check covers OK in the
        // viewing mode and not just Cancel.
        table->item(1, 2)->setText(QStringLiteral("CHANGED"));
        return int(IDOK);
    });
    dialogs.on<CDlgDxfLine>([&](CDlgDxfLine& d) {
        auto* table = qobject_cast<QTableWidget*>(d.GetDlgItem(CDlgDxfLine::IDC_LIST));
        EXPECT_TRUE(table->item(0, 2)->flags() & Qt::ItemIsEditable);
        EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QStringLiteral(u"DXF線種"));
        table->item(1, 2)->setText(QStringLiteral("EDITED"));
        cvdlg::keepPicture(d, QStringLiteral("dxf_line_dialog.png"));
        return int(IDOK);
    });
    CDlgDxfOutParam dlg;
    dlg.m_strPrmFile = m_file;
    dlg.DoModal();
    EXPECT_FALSE(editable);
    EXPECT_EQ(title, QStringLiteral(u"T-Vane → DXF/DWG 線種確認"));
}

TEST_F(ParamDialogTest, LineNamesAreQuestionedByModeAndFormat) {
    struct Case {
        const char* name;
        bool output;
        int format;
        int answer; // to the question, 0 when none is expected
        bool stored;
    };
    // A full-width line name is the test value in all rows. The input side takes it even under
    // format 1; the output side asks under format 1 and takes it without asking under format 2.
    const std::vector<Case> cases = {
        {"input accepts full width", false, 1, 0, true},
        {"R12 output asks, No keeps editing", true, 1, IDNO, false},
        {"R12 output asks, Yes takes it", true, 1, IDYES, true},
        {"R13 output takes it", true, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is opened without its parent dialog and works on these parameters through
        // m_pPrms, so they are declared before it and outlive it.
        CZlDxfConvPrms prms;
        prms.ckSetDefault();
        prms.m_out.m_nOutDataType = c.format;
        cvdlg::Boxes boxes;
        // An answer is queued only for rows that expect the question; the box count at the end
        // catches one that comes up unasked for.
        if (c.answer) boxes.answer(c.answer);
        cvdlg::Dialogs dialogs;
        bool stayed = false;
        dialogs.on<CDlgDxfLine>([&](CDlgDxfLine& d) {
            auto* table = qobject_cast<QTableWidget*>(d.GetDlgItem(CDlgDxfLine::IDC_LIST));
            // The edited column depends on the direction: column 2 holds the output names and
            // column 1 the input names.
            table->item(0, c.output ? 2 : 1)->setText(QStringLiteral(u"破線"));
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
            stayed = d.isVisible();
            return int(IDCANCEL);
        });
        CDlgDxfLine dlg;
        dlg.m_pPrms = &prms;
        dlg.m_bOutput = c.output ? 1 : 0;
        dlg.DoModal();
        const QString stored = c.output ? prms.m_out.m_strOutLineType[0] : prms.m_in.m_strInLineType[0];
        EXPECT_EQ(stored == QStringLiteral(u"破線"), c.stored);
        // Stored and still open exclude each other: the answer No keeps the page open and the
        // parameters as they were.
        EXPECT_EQ(stayed, !c.stored);
        EXPECT_EQ(boxes.texts.size(), c.answer ? 1u : 0u);
        if (c.answer) EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral(u"データ形式がR12以下の場合")));
    }
}

TEST_F(ParamDialogTest, PagesRestoreTheirValuesOnCancel) {
    cvdlg::Dialogs dialogs;
    dialogs.on<CDlgDxfInParam>([](CDlgDxfInParam& d) {
        cvdlg::choose(d, CDlgDxfInParam::IDC_METHOD, 2);
        // This is a copy, not a reference; a reference would follow the page's changes and the
        // comparison after Cancel would prove nothing.
        const _CZlDxfInPrmStrs before = d.m_prms.m_in;
        QTest::mouseClick(d.GetDlgItem(CDlgDxfInParam::IDC_DIMLEN), Qt::LeftButton); // cancelled
        EXPECT_EQ(d.m_prms.m_in.m_nInArrowSizeSrc, before.m_nInArrowSizeSrc);
        EXPECT_EQ(d.m_prms.m_in.m_dInArrowSize, before.m_dInArrowSize);
        EXPECT_EQ(d.m_bModified, 0);
        QTest::mouseClick(d.GetDlgItem(CDlgDxfInParam::IDC_DIMLEN), Qt::LeftButton); // accepted
        // The second opening makes the same edits as the first but ends with OK, so the difference
        // in the result comes from the button alone.
        EXPECT_EQ(d.m_prms.m_in.m_nInArrowSizeSrc, 2);
        EXPECT_EQ(d.m_prms.m_in.m_dInArrowSize, 3.5);
        EXPECT_EQ(d.m_bModified, 1);
        return int(IDCANCEL);
    });
    // The cancelled run must be registered first, as the outer handler expects that order. button
    // is captured by value because the handler runs after the loop has ended.
    for (int button : {int(IDCANCEL), int(IDOK)})
        dialogs.on<CDlgDxfIniDimLenIn>([button](CDlgDxfIniDimLenIn& d) {
            // The size field may be enabled on opening only if entry 2 of the combo is selected.
            // The line holds for both openings, whatever the stored choice is.
            EXPECT_FALSE(cvdlg::enabled(d, 7232) && cvdlg::combo(d, 7073)->GetCurSel() != 2);
            cvdlg::choose(d, 7073, 2);
            EXPECT_TRUE(cvdlg::enabled(d, 7232));
            cvdlg::edit(d, 7232)->setText(QStringLiteral("3.5"));
            if (button == IDOK) cvdlg::keepPicture(d, QStringLiteral("dxf_dimlen_dialog.png"));
            // The button is clicked here to end the page; the value returned below no longer
            // matters once the page has closed.
            QTest::mouseClick(d.GetDlgItem(button), Qt::LeftButton);
            return int(IDCANCEL);
        });
    CDlgDxfInParam dlg;
    dlg.m_strPrmFile = m_file;
    dlg.DoModal();
}

} // namespace

namespace {

TEST_F(ParamDialogTest, LoadAndDefaultsThroughTheDialog) {
    const QString other = home() + QStringLiteral("/prm/other.pry");
    {
        CZlDxfConvPrms p;
        p.ckSetDefault();
        // Format 0 differs from the fixture's format 1, so the checks after the load show that the
        // format rules run for loaded values too.
        p.m_out.m_nOutDataType = 0;
        p.m_out.m_nOutHatchSw = 1;
        p.m_strComment = QStringLiteral(u"読込用");
        ASSERT_EQ(p.ckSaveParamFile(other), 1);
    }
    cvdlg::Files files({other});
    cvdlg::Boxes boxes;
    cvdlg::Dialogs dialogs;
    dialogs.on<CDlgDxfOutParam>([&](CDlgDxfOutParam& d) {
        // This change is meant to be thrown away: after the load the dialog must count as
        // unmodified, and OK must not ask about it.
        cvdlg::choose(d, CDlgDxfOutParam::IDC_TEXTDIM, 1);
        d.OnCommand(CDlgDxfParamBase::ID_LOAD, 0, nullptr);
        EXPECT_EQ(cvdlg::edit(d, CDlgDxfParamBase::IDC_FILE)->text(), QStringLiteral("other.pry"));
        EXPECT_EQ(cvdlg::edit(d, CDlgDxfParamBase::IDC_COMMENT)->text(), QStringLiteral(u"読込用"));
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfOutParam::IDC_FORMAT)->GetCurSel(), 0);
        // Format 0 disables the font choice, just as when the user picks that format by hand.
        EXPECT_FALSE(cvdlg::enabled(d, CDlgDxfOutParam::IDC_FONTNAME));
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfOutParam::IDC_HATCH)->count(), 2);
        EXPECT_EQ(d.m_bModified, 0);
        return int(IDOK);
    });
    CDlgDxfOutParam dlg;
    dlg.m_strPrmFile = m_file;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(boxes.texts.empty()) << "a loaded file unchanged asks nothing";
    EXPECT_EQ(dlg.m_strPrmFile, other);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.requests[0].open);
    // The file choice for loading starts in the folder of the current parameter file, without a
    // file name.
    EXPECT_EQ(files.requests[0].initialPath, home() + QStringLiteral("/prm"));

    // Defaults: the rules of the reset format and a question at OK.
    cvdlg::Boxes asked({IDNO});
    cvdlg::Dialogs again;
    again.on<CDlgDxfOutParam>([&](CDlgDxfOutParam& d) {
        QTest::mouseClick(d.GetDlgItem(CDlgDxfParamBase::IDC_DEFAULT), Qt::LeftButton);
        // Resetting counts as a change even if the loaded values happened to be the defaults, so
        // OK asks.
        EXPECT_EQ(d.m_bModified, 1);
        EXPECT_EQ(cvdlg::edit(d, CDlgDxfParamBase::IDC_COMMENT)->text(), QString());
        // The default format is read from the parameters and not assumed, so the two checks below
        // hold for whichever format the defaults select.
        const int format = d.m_prms.m_out.m_nOutDataType;
        EXPECT_EQ(cvdlg::combo(d, CDlgDxfOutParam::IDC_HATCH)->count(), format == 3 ? 3 : 2);
        EXPECT_EQ(cvdlg::enabled(d, CDlgDxfOutParam::IDC_FONTNAME), format != 0);
        return int(IDOK);
    });
    CDlgDxfOutParam second;
    second.m_strPrmFile = other;
    EXPECT_EQ(second.DoModal(), IDOK);
    ASSERT_EQ(asked.ids, std::vector<UINT>{2167});
}

} // namespace

namespace {

TEST_F(ParamDialogTest, MenuButtonSavesTheParameters) {
    const QString saved = home() + QStringLiteral("/prm/menu.pry");
    QStringList items;
    // The handler stands in for the user: it notes the entries shown and returns the save command
    // as the one picked. It is installed for the whole process, so the previous one is kept for
    // restoring.
    const plat::PopupMenuHandler previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) {
        if (auto* menu = qobject_cast<QMenu*>(r.menu))
            for (QAction* a : menu->actions()) items.push_back(a->text());
        return UINT(CDlgDxfParamBase::ID_SAVE);
    });
    cvdlg::Files files({saved});
    cvdlg::Boxes boxes;
    cvdlg::Dialogs dialogs;
    dialogs.on<CDlgDxfInParam>([&](CDlgDxfInParam& d) {
        // Without a change, the missing question at OK would say nothing about whether saving
        // clears the modified state.
        cvdlg::choose(d, CDlgDxfInParam::IDC_COMPLEX, 1);
        QTest::mouseClick(d.GetDlgItem(CDlgDxfParamBase::IDC_MENU), Qt::LeftButton);
        EXPECT_EQ(cvdlg::edit(d, CDlgDxfParamBase::IDC_FILE)->text(), QStringLiteral("menu.pry"));
        return int(IDOK);
    });
    CDlgDxfInParam dlg;
    dlg.m_strPrmFile = m_file;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The handler writes to the local items list, so it has to be replaced before this function
    // ends.
    plat::setPopupMenuHandler(previous);
    EXPECT_EQ(items, (QStringList{QStringLiteral(u"ﾊﾟﾗﾒｰﾀの読込"), QStringLiteral(u"ﾊﾟﾗﾒｰﾀの保存")}));
    EXPECT_TRUE(boxes.texts.empty()) << "saved parameters ask nothing";
    EXPECT_EQ(dlg.m_strPrmFile, saved);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_FALSE(files.requests[0].open);
    // For saving, the suggestion is the current file's path without its extension, start instead
    // of start.pry; loading suggests just the folder.
    EXPECT_EQ(files.requests[0].initialPath, home() + QStringLiteral("/prm/start"));
    CZlDxfConvPrms read;
    ASSERT_EQ(read.ckLoadParamFile(saved), 1);
    EXPECT_EQ(read.m_in.m_nInComplexLtCnv, 1);
    plat::RegKey key;
    ASSERT_TRUE(key.open(plat::RegRoot::CurrentUser, _ZilGetDxfRegPath()));
    // Saving through the menu records the file in the registry as well, the same as answering Yes
    // at OK.
    EXPECT_EQ(key.queryString(QStringLiteral("UserPrmFileName")), saved);
}

} // namespace

namespace {

TEST_F(ParamDialogTest, PenColourPageChecksItsRange) {
    cvdlg::Boxes boxes;
    cvdlg::Dialogs dialogs;
    std::vector<bool> open;
    dialogs.on<CDlgDxfOutParam>([](CDlgDxfOutParam& d) {
        // The colour button is disabled until the user-defined pens, entry 2, are chosen; without
        // this step the click would open nothing.
        cvdlg::choose(d, CDlgDxfOutParam::IDC_COLOR, 2);
        QTest::mouseClick(d.GetDlgItem(CDlgDxfOutParam::IDC_PEN), Qt::LeftButton);
        // The fourth field, IDC_PEN1 + 3, fills m_nOutPenColor[3]. The value is checked after the
        // page has closed, so the last text, 255, is what counts.
        EXPECT_EQ(d.m_prms.m_out.m_nOutPenColor[3], 255);
        EXPECT_EQ(d.m_bModified, 1);
        return int(IDCANCEL);
    });
    dialogs.on<CDlgDxfPenOut>([&](CDlgDxfPenOut& d) {
        // One page takes all three texts in turn, since a refused value keeps it open. 300 and 0
        // lie outside the range, and 255 is its upper end, so the accepted text has to come last.
        for (const char* text : {"300", "0", "255"}) {
            cvdlg::edit(d, CDlgDxfPenOut::IDC_PEN1 + 3)->setText(QString::fromLatin1(text));
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
            open.push_back(d.isVisible());
        }
        return int(IDCANCEL);
    });
    CDlgDxfOutParam dlg;
    dlg.m_strPrmFile = m_file;
    dlg.DoModal();
    EXPECT_EQ(open, (std::vector<bool>{true, true, false}));
}

} // namespace
