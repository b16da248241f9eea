// Option dialogs reached the way a user meets them in the real main window: the numbering
// options from the mark command's bar, the point-mode recognition options (1362) with their
// switches taken and saved on OK, and the property sheet's document page.

#include "input_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/ops/draw/mark_number.h"
#include "cmd/ops/draw/op_in_mark.h"
#include "cmd/pages/prop_pg_doc.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/head_rec.h"
#include "db/geom/mvar.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "ui/dialogs/pdlg_mark_opt.h"
#include "ui/dialogs/pmode_opt_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/profile_customize.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace {

using tvtest::InputTest;

// The shown control of the command input bar with this item id, or null.
QWidget* optBarControl(QWidget* frame, int id) {
    for (auto* bar : frame->findChildren<CorRubberBar*>()) {
        // Hidden bars are passed over because a bar that is not on show could hold a control with
        // the same id, and a click on it would not be what a user can do.
        if (!bar->isVisible()) continue;
        // The control's id is masked with RBC_MASK before the comparison, so callers pass only the
        // item number, such as 52, and any bits outside the mask are ignored.
        for (QWidget* w : bar->findChildren<QWidget*>())
            if (w->isVisible() && (tvui::GetDlgCtrlID(w) & int(RBC_MASK)) == id) return w;
    }
    return nullptr;
}

// The click lands 4 pixels from the left edge at half height, where a check box or radio button
// has its indicator. A missing control fails the test but returns only from this helper, so the
// caller carries on with its next step.
void optClick(QWidget* dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(dialog, id));
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    QApplication::processEvents();
}

// The text goes in as real key events after the old content is selected and deleted, so the
// field's own input handling runs. Taking the focus matters too: it makes the field edited before
// this one lose focus and run its end-of-edit checks.
void optType(QWidget* dialog, int id, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(dialog, id));
    ASSERT_NE(e, nullptr) << id;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
    QApplication::processEvents();
}

TEST_F(InputTest, MarkBarOpensTheNumberingOptionsAndTheMarksFollowThem) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    // When the menu entry cannot be clicked, the command is sent straight to the frame, so the
    // test continues either way.
    if (!clickMenu(ID_PTR_MARKER)) frame()->OnCommand(ID_PTR_MARKER, 0, nullptr);
    spin(50);
    auto* op = dynamic_cast<CKOpInMarker*>(doc->ckGetOperate());
    ASSERT_NE(op, nullptr);
    QWidget* button = optBarControl(frame(), 52);
    ASSERT_NE(button, nullptr);
    // Read before the dialog opens, because the value is expected to be 0 while the dialog is up
    // and must be back afterwards.
    const UINT enterBefore = CqnEditMsg::sm_MsgEntKey;
    int shown = 0;
    QStringList boxes;
    // Both handlers capture locals by reference, so they must be put back before this test
    // returns. No fatal assertion stands in the test body between installing and restoring them.
    auto oldBox = plat::setMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        boxes << r.text;
        return int(IDOK);
    });
    auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* d = dynamic_cast<CPdlgMarkOpt*>(r.dialog);
        if (!d) return IDCANCEL;
        ++shown;
        EXPECT_EQ(d->windowTitle(), QStringLiteral(u"連続入力"));
        EXPECT_EQ(CqnEditMsg::sm_MsgEntKey, 0u);
        optClick(d, CPdlgMarkOpt::IDC_RADIO_CHR);
        // Nine characters, one over the limit of eight. The cut to ABCDEFGH comes only when the
        // field loses focus, which the optType call for the increment causes.
        optType(d, CPdlgMarkOpt::IDC_START_CHR, QStringLiteral("ABCDEFGHI"));
        optType(d, CPdlgMarkOpt::IDC_INC_CHR, QStringLiteral("27"));
        return IDOK;
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    spin();
    plat::setModalDialogHandler(std::move(old));
    plat::setMessageBoxHandler(std::move(oldBox));
    EXPECT_EQ(shown, 1);
    // The start text was cut at focus loss with its message; the increment 27 became 1.
    EXPECT_EQ(boxes, QStringList{QStringLiteral(u"入力文字列は1から8文字(半角)までです。\n文字列を最大サイズに切り詰めます。")});
    // The operation fetched before the dialog opened is checked, so the new numbering must have
    // reached the running command without a restart.
    EXPECT_EQ(op->m_num.nKind, 1);
    EXPECT_EQ(op->m_num.strStart, QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(op->m_num.nIncrement, 1);
    // The bar's edits have their Enter message again.
    EXPECT_EQ(CqnEditMsg::sm_MsgEntKey, enterBefore);
    // Needed beside the equality above: if the value had been 0 from the start, that comparison
    // would pass without proving a restore.
    EXPECT_NE(CqnEditMsg::sm_MsgEntKey, 0u);
    escape();
    escape();
}

TEST_F(InputTest, PointModeOptionsCommandTakesAndSavesTheSwitchesOnOk) {
    ASSERT_NE(activeDoc(), nullptr);
    // The switches and their stored settings come back for the later tests of the process.
    struct Saved {
        int free, onEnt, old, dual, cross, exist, middle;
        unsigned opt;
        int stored[7] = {};
        Saved(int f, int o, int c, int d, int x, int e, int m, unsigned u)
            : free(f), onEnt(o), old(c), dual(d), cross(x), exist(e), middle(m), opt(u) {
            CkProfileCustomize p;
            p.ReadSysAutoPmodeOpt(stored[0], stored[1]);
            p.ReadSysAutoPmodeOldDual(stored[2], stored[3]);
            p.ReadSysAutoPmodeOptEx(stored[4], stored[5], stored[6]);
        }
        // As a destructor this also runs when a fatal assertion leaves the test early. It puts
        // back both the stored profile values and the live switches, since OK changes both.
        ~Saved() {
            CkProfileCustomize p;
            p.WriteSysAutoPmodeOpt(stored[0], stored[1]);
            p.WriteSysAutoPmodeOldDual(stored[2], stored[3]);
            p.WriteSysAutoPmodeOptEx(stored[4], stored[5], stored[6]);
            _CKMVar::sm_bAutoOptFree = free;
            _CKMVar::sm_bAutoOld = old;
            _CKMVar::sm_bAutoDual = dual;
            _CKMVar::sm_bAutoExCross = cross;
            _CKMVar::sm_bAutoExExist = exist;
            _CKMVar::sm_bAutoExMiddle = middle;
            _CKMVar::sm_uAutoOpt = opt;
        }
    } saved{_CKMVar::sm_bAutoOptFree, 0, _CKMVar::sm_bAutoOld, _CKMVar::sm_bAutoDual, _CKMVar::sm_bAutoExCross,
            _CKMVar::sm_bAutoExExist, _CKMVar::sm_bAutoExMiddle, _CKMVar::sm_uAutoOpt};
    // Every switch starts on, so one click on each turns it off and each later 0 is a real change.
    _CKMVar::sm_bAutoOptFree = 1;
    // The start value is 0x3FC: bits 3 to 9 plus the on-entity bit 0x4. The dialog may change only
    // the latter.
    _CKMVar::sm_uAutoOpt = 0x3F8u | 0x4u;
    _CKMVar::sm_bAutoOld = 1;
    _CKMVar::sm_bAutoDual = 1;
    _CKMVar::sm_bAutoExCross = _CKMVar::sm_bAutoExExist = _CKMVar::sm_bAutoExMiddle = 1;
    QStringList boxes;
    auto oldBox = plat::setMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        boxes << r.text;
        return int(IDOK);
    });
    int shown = 0;
    // The handler reads this by reference when it returns, so one handler serves the Cancel run
    // and the OK run.
    int answer = IDOK;
    auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* d = dynamic_cast<CDlgPmodeOpt*>(r.dialog);
        if (!d) return IDCANCEL;
        ++shown;
        EXPECT_EQ(d->windowTitle(), QStringLiteral(u"自動認識追加設定"));
        // The dialog opens on the current switches: on-entity is bit 0x4.
        auto checked = [&](int id) {
            auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(d, id));
            return b && b->isChecked();
        };
        EXPECT_TRUE(checked(CDlgPmodeOpt::IDC_ON_ENTITY));
        EXPECT_TRUE(checked(CDlgPmodeOpt::IDC_FREE));
        // All five off: refused with the message; then only the middle points.
        for (int id : {CDlgPmodeOpt::IDC_ON_ENTITY, CDlgPmodeOpt::IDC_FREE, CDlgPmodeOpt::IDC_CROSS,
                       CDlgPmodeOpt::IDC_EXIST, CDlgPmodeOpt::IDC_MIDDLE})
            optClick(d, id);
        // With all five off, OK must bring up the message and leave the dialog open, hence the
        // visibility check that follows.
        optClick(d, IDOK);
        EXPECT_TRUE(d->isVisible());
        optClick(d, CDlgPmodeOpt::IDC_MIDDLE);
        return answer;
    });
    // The Cancel run makes the same clicks as the OK run. The second opening then checks again
    // that on-entity and free are on, which shows the first edits were dropped.
    answer = IDCANCEL;
    if (!clickMenu(ID_PMODE_AUTOEXT)) frame()->OnCommand(ID_PMODE_AUTOEXT, 0, nullptr);
    spin();
    EXPECT_EQ(_CKMVar::sm_bAutoOptFree, 1) << "Cancel changes nothing";
    answer = IDOK;
    if (!clickMenu(ID_PMODE_AUTOEXT)) frame()->OnCommand(ID_PMODE_AUTOEXT, 0, nullptr);
    spin();
    plat::setModalDialogHandler(std::move(old));
    plat::setMessageBoxHandler(std::move(oldBox));
    EXPECT_EQ(shown, 2);
    // One refusal for each opening of the dialog, the cancelled one included.
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.value(0), QStringLiteral(u"自動認識の設定を、すべてOFFにすることはできません。\nどれか一つをONに設定してください。"));
    EXPECT_EQ(_CKMVar::sm_bAutoOptFree, 0);
    EXPECT_EQ(_CKMVar::sm_uAutoOpt, 0x3F8u) << "bit 0x4 cleared, the guide bits kept";
    EXPECT_EQ(_CKMVar::sm_bAutoOld, 1);
    EXPECT_EQ(_CKMVar::sm_bAutoDual, 0) << "classic turns dual off";
    EXPECT_EQ(_CKMVar::sm_bAutoExCross, 0);
    EXPECT_EQ(_CKMVar::sm_bAutoExExist, 0);
    EXPECT_EQ(_CKMVar::sm_bAutoExMiddle, 1);
    CkProfileCustomize profile;
    // Starting at -1 makes a value that the read calls do not fill in stand out from a stored 0 or
    // 1.
    int free = -1, onEnt = -1, classic = -1, dual = -1, cross = -1, exist = -1, middle = -1;
    profile.ReadSysAutoPmodeOpt(free, onEnt);
    profile.ReadSysAutoPmodeOldDual(classic, dual);
    profile.ReadSysAutoPmodeOptEx(cross, exist, middle);
    EXPECT_EQ(std::vector<int>({free, onEnt, classic, dual, cross, exist, middle}),
              std::vector<int>({0, 0, 1, 0, 0, 0, 1}));
}

TEST_F(InputTest, PropertySheetShowsTheDocumentPageWithDatesAndReadOnlyFields) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    CZlFileAtt& att = doc->ckGetDBase()->theZlFileAtt();
    // The date is packed as year * 10000 + month * 100 + day, with the year counted from 1900:
    // 1130701 gives 113, so 2013, then month 7 and day 1.
    att.m_iCreated = 1130701;
    // An old two-digit year: 130501 gives year 13, which is shown as 2013 and not 1913.
    att.m_iUpdated = 130501;
    const QString name = QStringLiteral(u"図面名");
    // One unit more than the name's length is copied, so the terminating zero that utf16()
    // supplies goes along.
    std::copy(name.utf16(), name.utf16() + name.size() + 1, att.m_szName);
    spin();
    // Alt+Enter with nothing selected asks for the sheet; then a command that names no pages
    // (the origin) gives the sheet the document page alone (the frame is hidden meanwhile).
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame(), Qt::Key_Return, Qt::AltModifier);
    spin(50);
    CKSheetFrame* sheet = doc->ckGetSheetFrame();
    ASSERT_NE(sheet, nullptr);
    if (!clickMenu(ID_SET_ORGPOINT)) frame()->OnCommand(ID_SET_ORGPOINT, 0, nullptr);
    spin(50);
    CKPropSheet* pages = sheet->ckGetPropSheet();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->GetPageCount(), 1);
    auto* page = dynamic_cast<CKPropPgDoc*>(pages->GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ckGetDoc(), doc);
    page->ckUpdatePage(0);
    spin();
    auto text = [&](int id) { return tvui::GetCtrlText(tvui::GetDlgItem(page, id)); };
    EXPECT_EQ(text(CKPropPgDoc::IDC_FILE), doc->GetPathName());
    EXPECT_EQ(text(CKPropPgDoc::IDC_CREATED), QStringLiteral("2013/ 7/ 1"));
    EXPECT_EQ(text(CKPropPgDoc::IDC_UPDATED), QStringLiteral("2013/ 5/ 1"));
    EXPECT_EQ(text(CKPropPgDoc::IDC_NAME), name);
    EXPECT_EQ(text(CKPropPgDoc::IDC_COUNT), QString::number(doc->ckGetDBase()->ckGetEntCn()));
    for (int id : {CKPropPgDoc::IDC_NAME, CKPropPgDoc::IDC_PROJECT, CKPropPgDoc::IDC_COMMENT, CKPropPgDoc::IDC_CREATED}) {
        auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(page, id));
        ASSERT_NE(e, nullptr) << id;
        EXPECT_TRUE(e->isReadOnly()) << id;
        // Typing changes nothing.
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("x"));
    }
    EXPECT_EQ(text(CKPropPgDoc::IDC_NAME), name);
    // The record is checked as well as the field, so a typed x that reached the drawing's data
    // would be caught even if the page did not show it.
    EXPECT_EQ(QString::fromUtf16(att.m_szName), name);
    EXPECT_EQ(QString::fromUtf16(att.m_szProject), QString());
    EXPECT_TRUE(doc->GetPathName().isEmpty()) << "a new drawing";
    tvtest::keepPicture(page, QStringLiteral("input_doc_page.png"));
    escape();
}

} // namespace

namespace {

// The conversion is called without a page or a window, so this test needs no main window fixture.
TEST(DocumentPageDates, StoredDatesAndOldTwoDigitYears) {
    struct Case {
        int32_t stored;
        const char* shown;
    };
    // Years of 100 and more are added to 1900, so 1000101 is 2000 and 1251120 is 2025. Below 100
    // the century turns at 50: 49 becomes 2049, 50 becomes 1950 and 99 becomes 1999. One-digit
    // months and days are padded with a space, not a zero.
    const Case cases[] = {{1130701, "2013/ 7/ 1"}, {130501, "2013/ 5/ 1"}, {990501, "1999/ 5/ 1"},
                          {491231, "2049/12/31"}, {500101, "1950/ 1/ 1"}, {1000101, "2000/ 1/ 1"},
                          {1251120, "2025/11/20"}};
    for (const Case& c : cases) EXPECT_EQ(CKPropPgDoc::ckDateText(c.stored), QString::fromLatin1(c.shown)) << c.stored;
}

} // namespace
