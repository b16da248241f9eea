// The option dialogs of the commands and the named style list, run through the modal hook and
// driven by typing and clicks on their controls: the numbering of marks, the point-mode
// recognition switches, the automatic dimensioning options with their enable rules, and the
// style list's name rule, load, save and delete.

#include "seldlg_support.h"

#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/dim_auto_option_dialog.h"
#include "ui/dialogs/pdlg_mark_opt.h"
#include "ui/dialogs/pmode_opt_dialog.h"
#include "ui/dialogs/style_list_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// D cannot be deduced from a lambda passed as std::function, so callers name it: runOpt<D>(d,
// ...).
template <class D>
int runOpt(D& dialog, const std::function<int(D&)>& inside) {
    return seldlgtest::runDialog<D>(dialog, inside);
}

// Message boxes answered with the first button; their texts kept.
class OptDialogTest : public ::testing::Test {
protected:
    // The lambda reads answer when a box comes up, so a test can switch from IDYES to IDNO while
    // its dialog is open. It captures this, which is why TearDown has to put the earlier handler
    // back.
    void SetUp() override {
        m_old = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages << r.text;
            return answer;
        });
    }
    void TearDown() override { plat::setMessageBoxHandler(std::move(m_old)); }

    QStringList messages;
    int answer = IDOK;

private:
    plat::MessageBoxHandler m_old;
};

// Takes a plain QWidget so that one set of helpers serves every dialog in these tests, the probe
// included.
QWidget* dlgItem(QWidget& d, int id) { return tvui::GetDlgItem(&d, id); }

bool enabled(QWidget& d, int id) {
    QWidget* w = dlgItem(d, id);
    return w && w->isEnabled();
}

// Replaces an edit's text by typing, as a person does.
void typeInto(QWidget& d, int id, const QString& text) {
    // ASSERT needs a void function, and it stops this helper, not the calling test.
    auto* e = qobject_cast<QLineEdit*>(dlgItem(d, id));
    ASSERT_NE(e, nullptr) << id;
    // Focus matters beyond the typing: some edits check their text when focus moves away, which
    // leave() brings about later.
    e->setFocus();
    e->selectAll();
    // Clearing first lets an empty text mean "emptied", since no key would follow to replace the
    // selection.
    QTest::keyClick(e, Qt::Key_Delete);
    bool ascii = true;
    // One character at or above 0x80 sends the whole text through the input method; "No." goes in
    // as key presses, full-width digits as one commit.
    for (QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(e, text);
    } else {
        // Japanese text arrives through the input method.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(e, &commit);
    }
    QApplication::processEvents();
}

// Moves the focus out of the edit (into another control of the dialog).
void leave(QWidget& d, int toId) {
    // Moving focus is what makes the edit check its text. Events are then processed, so a
    // correction or a focus sent back is already visible to the caller.
    if (QWidget* w = dlgItem(d, toId)) w->setFocus();
    QApplication::processEvents();
}

void click(QWidget& d, int id) {
    auto* b = qobject_cast<QAbstractButton*>(dlgItem(d, id));
    ASSERT_NE(b, nullptr) << id;
    // Aims 4 pixels from the left edge, where a check box or radio button has its indicator. The
    // widget can be wider than its label, and a click at the centre could then miss the part that
    // reacts.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    QApplication::processEvents();
}

void keepOptionsPicture(QWidget& w, const QString& name) {
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(tvtest::artifactPath(name)));
}

// A kit dialog with one edit that counts the Enter keys its edit reports.
class EnterProbe : public CqnDialog {
public:
    EnterProbe() : CqnDialog(QStringLiteral("probe"), nullptr) {}
    void DoEditEntkey(UINT id) override {
        // Counts Enter for id 1000, the edit made in BuildTemplate.
        if (id == 1000) ++enters;
    }
    // Creates the dialog without a modal run. It has to come before entersAfterTyping, which looks
    // up the edit by its id.
    void build() { CqnDialog::Create(nullptr); }
    int enters = 0;

protected:
    void BuildTemplate() override {
        auto* e = new CqnEdit(this);
        tvui::SetDlgCtrlID(e, 1000);
        // The typed 5 lies within 0 to 100, so the range check cannot be what stops an Enter from
        // being reported.
        e->SetRange(QNEDIT_KIND_LONG, 0, 100);
    }
};

// Returns how many Enters this call added, so one probe can be measured several times. A missing
// edit gives -1, which cannot be mistaken for the expected 1.
int entersAfterTyping(EnterProbe& probe) {
    auto* e = qobject_cast<QLineEdit*>(dlgItem(probe, 1000));
    if (!e) return -1;
    probe.show();
    // Key input and focus need an active window, and a dialog run in between may have taken that
    // away.
    QApplication::setActiveWindow(&probe);
    e->setFocus();
    // The 5 has to replace the one left by the previous call. Otherwise the third call would hold
    // 555, beyond the maximum of 100.
    e->selectAll();
    const int before = probe.enters;
    QTest::keyClicks(e, QStringLiteral("5"));
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    return probe.enters - before;
}

// ---- mark numbering

TEST_F(OptDialogTest, MarkOptionsTypeSwitchAffixAndCharacterIncrement) {
    using D = CPdlgMarkOpt;
    struct Case {
        QString inc;
        int stored;
    };
    // The increment counts letters: 3 and 26 are stored as typed, while 27 and 53, each one past a
    // whole number of 26-letter alphabets, are both stored as 1.
    for (const Case& c : {Case{"27", 1}, Case{"26", 26}, Case{"53", 1}, Case{"3", 3}}) {
        SCOPED_TRACE(c.inc.toStdString());
        D d;
        // Opens in number mode so that the click on the character radio button is a real switch.
        d.m_bLetters = 0;
        d.m_strStart = QStringLiteral("b");
        const int r = runOpt<D>(d, [&](D& w) {
            // Numbers: the number group on, the character group off; no affixes.
            EXPECT_TRUE(enabled(w, D::IDC_START_NUM));
            EXPECT_TRUE(enabled(w, D::IDC_FULL_WIDTH));
            EXPECT_FALSE(enabled(w, D::IDC_START_CHR));
            EXPECT_FALSE(enabled(w, D::IDC_LBL_INC_CHR));
            EXPECT_FALSE(enabled(w, D::IDC_PREFIX));
            EXPECT_FALSE(enabled(w, D::IDC_SUFFIX));
            click(w, D::IDC_RADIO_CHR);
            EXPECT_FALSE(enabled(w, D::IDC_START_NUM));
            EXPECT_FALSE(enabled(w, D::IDC_ZERO_DIGITS));
            EXPECT_FALSE(enabled(w, D::IDC_LBL_INC_NUM));
            EXPECT_TRUE(enabled(w, D::IDC_START_CHR));
            EXPECT_TRUE(enabled(w, D::IDC_INC_CHR));
            // The prefix and suffix edits are off until this box is ticked, so it has to come
            // before typing the prefix.
            click(w, D::IDC_AFFIX);
            EXPECT_TRUE(enabled(w, D::IDC_PREFIX));
            EXPECT_TRUE(enabled(w, D::IDC_SUFFIX));
            typeInto(w, D::IDC_PREFIX, QStringLiteral("No."));
            typeInto(w, D::IDC_INC_CHR, c.inc);
            return int(IDOK);
        });
        EXPECT_EQ(r, IDOK);
        EXPECT_EQ(d.m_bLetters, 1);
        EXPECT_EQ(d.m_bPreSuf, 1);
        EXPECT_EQ(d.m_strPrefix, QStringLiteral("No."));
        EXPECT_EQ(d.m_strStart, QStringLiteral("b"));
        EXPECT_EQ(d.m_nIncLetter, c.stored);
        // Folding 27 or 53 down to 1 happens without telling the user.
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    }
}

TEST_F(OptDialogTest, MarkOptionsTextsAreCutToEightWithTheirMessages) {
    using D = CPdlgMarkOpt;
    D d;
    // Character mode and affixes are both on from the start, so the start, prefix and suffix edits
    // can all be typed into.
    d.m_bLetters = 1;
    d.m_bPreSuf = 1;
    d.m_strStart = QStringLiteral("A");
    const int r = runOpt<D>(d, [&](D& w) {
        keepOptionsPicture(w, QStringLiteral("mark_options.png"));
        // Nine characters: cut to eight, message 2169 with 1 and 8, the focus back.
        typeInto(w, D::IDC_START_CHR, QStringLiteral("ABCDEFGHI"));
        leave(w, D::IDC_INC_CHR);
        EXPECT_EQ(tvui::GetCtrlText(dlgItem(w, D::IDC_START_CHR)), QStringLiteral("ABCDEFGH"));
        EXPECT_EQ(messages, QStringList{QStringLiteral(u"入力文字列は1から8文字(半角)までです。\n文字列を最大サイズに切り詰めます。")});
        // leave() had moved the focus to the increment edit; the check sends it back to the text
        // it corrected.
        EXPECT_EQ(QApplication::focusWidget(), dlgItem(w, D::IDC_START_CHR));
        // Cleared after each step so that the next comparison sees the messages of that step
        // alone.
        messages.clear();
        // Emptied: the last accepted text comes back with message 2168.
        typeInto(w, D::IDC_START_CHR, QString());
        leave(w, D::IDC_INC_CHR);
        // What comes back is the cut text accepted a moment ago, not the "A" the dialog was opened
        // with.
        EXPECT_EQ(tvui::GetCtrlText(dlgItem(w, D::IDC_START_CHR)), QStringLiteral("ABCDEFGH"));
        EXPECT_EQ(messages, QStringList{QStringLiteral(u"入力文字列は1から8文字(半角)までです。")});
        messages.clear();
        // A long suffix: cut, message 2169 with 0 and 8, the focus on the suffix.
        typeInto(w, D::IDC_SUFFIX, QStringLiteral(u"１２３４５６７８９"));
        leave(w, D::IDC_INC_CHR);
        // The limit counts characters, so a full-width digit counts once: nine become eight.
        EXPECT_EQ(tvui::GetCtrlText(dlgItem(w, D::IDC_SUFFIX)), QStringLiteral(u"１２３４５６７８"));
        EXPECT_EQ(messages, QStringList{QStringLiteral(u"入力文字列は0から8文字(半角)までです。\n文字列を最大サイズに切り詰めます。")});
        EXPECT_EQ(QApplication::focusWidget(), dlgItem(w, D::IDC_SUFFIX));
        messages.clear();
        // Enter straight after typing a long prefix: checked at OK, the dialog stays.
        typeInto(w, D::IDC_PREFIX, QStringLiteral("123456789"));
        // The focus has not left the edit, so the check has to come from the attempt to close.
        QTest::keyClick(dlgItem(w, D::IDC_PREFIX), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(w.isVisible());
        // One message, even though both the closing attempt and a focus change could ask for the
        // check.
        EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(tvui::GetCtrlText(dlgItem(w, D::IDC_PREFIX)), QStringLiteral("12345678"));
        // This OK goes through, because the refused attempt already cut the prefix to eight
        // characters.
        return int(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(d.m_strStart, QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(d.m_strPrefix, QStringLiteral("12345678"));
    EXPECT_EQ(d.m_strSuffix, QStringLiteral(u"１２３４５６７８"));
}

TEST_F(OptDialogTest, MarkOptionsOkRulesAndRanges) {
    using D = CPdlgMarkOpt;
    // Numbers with an empty start text end normally and take the typed numbers.
    {
        D d;
        // The same empty text that blocks OK in character mode further down does no harm here, and
        // it is left empty.
        d.m_strStart.clear();
        const int r = runOpt<D>(d, [&](D& w) {
            typeInto(w, D::IDC_START_NUM, QStringLiteral("12"));
            typeInto(w, D::IDC_ZERO_DIGITS, QStringLiteral("3"));
            typeInto(w, D::IDC_INC_NUM, QStringLiteral("2"));
            click(w, D::IDC_FULL_WIDTH);
            return int(IDOK);
        });
        EXPECT_EQ(r, IDOK);
        EXPECT_EQ(d.m_nStart, 12);
        EXPECT_EQ(d.m_nWidth, 3);
        EXPECT_EQ(d.m_nIncDigit, 2);
        EXPECT_EQ(d.m_bFullWidth, 1);
        EXPECT_TRUE(d.m_strStart.isEmpty());
    }
    // Characters with an empty start text: the dialog stays open.
    {
        D d;
        d.m_bLetters = 1;
        d.m_strStart.clear();
        const int r = runOpt<D>(d, [&](D& w) {
            EXPECT_TRUE(tvui::GetCtrlText(dlgItem(w, D::IDC_START_CHR)).isEmpty());
            return int(IDOK);
        });
        // The callback asked for OK, yet the run ends with IDCANCEL: this is how a refused OK
        // shows in the result.
        EXPECT_EQ(r, IDCANCEL);
    }
    // The ranges of the numeric edits.
    {
        D d;
        runOpt<D>(d, [&](D& w) {
            // Pairs each edit with its maximum; the minimum of 0 and the kind are the same for all
            // four.
            const std::pair<int, double> ranges[] = {{D::IDC_START_NUM, 99999}, {D::IDC_INC_NUM, 99999},
                                                     {D::IDC_INC_CHR, 99999}, {D::IDC_ZERO_DIGITS, 125}};
            for (const auto& [id, max] : ranges) {
                auto* e = dynamic_cast<CqnEdit*>(dlgItem(w, id));
                EXPECT_NE(e, nullptr) << id;
                // A missing edit is reported and skipped, so the others are still checked and
                // nothing is read through a null pointer.
                if (!e) continue;
                EXPECT_EQ(e->GetValueKind(), int(QNEDIT_KIND_LONG)) << id;
                EXPECT_EQ(e->GetMinValue(), 0.0) << id;
                EXPECT_EQ(e->GetMaxValue(), max) << id;
                EXPECT_EQ(e->GetAttr() & QNEDIT_COLOR, 0u) << id;
            }
            return int(IDCANCEL);
        });
    }
}

// CqnEditMsg::sm_MsgEntKey is static, so every edit shares it. The numbering dialog holds it at 0
// while open, and if it were left there, edits elsewhere would stop reporting Enter. The probe is
// measured before, after OK and after Cancel, expecting one Enter each time.
TEST_F(OptDialogTest, EnterKeyMessageComesBackAfterEitherNumberingDialog) {
    EnterProbe probe;
    probe.build();
    // The baseline: without it, a probe that never reports would look like a fault of the dialogs.
    ASSERT_EQ(entersAfterTyping(probe), 1);
    {
        CPdlgMarkOpt d;
        runOpt<CPdlgMarkOpt>(d, [](CPdlgMarkOpt&) {
            EXPECT_EQ(CqnEditMsg::sm_MsgEntKey, 0u);
            return int(IDOK);
        });
        // d is still in scope here, so the value has to be restored when the dialog ends and not
        // in its destructor.
        EXPECT_EQ(entersAfterTyping(probe), 1) << "after OK, the dialog object still alive";
    }
    {
        CPdlgMarkOpt d;
        runOpt<CPdlgMarkOpt>(d, [](CPdlgMarkOpt&) { return int(IDCANCEL); });
    }
    EXPECT_EQ(entersAfterTyping(probe), 1) << "after Cancel";
}

// ---- point-mode recognition

TEST_F(OptDialogTest, PointModeOptionsRefuseAllOffAndClassicTurnsDualOff) {
    using D = CDlgPmodeOpt;
    const int visible[] = {D::IDC_ON_ENTITY, D::IDC_FREE, D::IDC_CROSS, D::IDC_EXIST, D::IDC_MIDDLE};
    {
        D d;
        // All five start on, so one click on each switches them all off.
        d.m_bFree = d.m_bOnEntity = d.m_bExCross = d.m_bExExist = d.m_bExMiddle = 1;
        const int r = runOpt<D>(d, [&](D& w) {
            keepOptionsPicture(w, QStringLiteral("pmode_options.png"));
            EXPECT_FALSE(dlgItem(w, D::IDC_CLASSIC)->isVisible());
            EXPECT_FALSE(dlgItem(w, D::IDC_DUAL)->isVisible());
            for (int id : visible) click(w, id);
            // OK is clicked from inside the run so that the refusal, the message and the still
            // open dialog can be looked at.
            click(w, IDOK);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(messages, QStringList{QStringLiteral(
                                    u"自動認識の設定を、すべてOFFにすることはできません。\nどれか一つをONに設定してください。")});
            // One switch back on is enough for OK, and it is the only one stored as 1 below.
            click(w, D::IDC_MIDDLE);
            return int(IDOK);
        });
        EXPECT_EQ(r, IDOK);
        EXPECT_EQ(std::vector<int>({d.m_bOnEntity, d.m_bFree, d.m_bExCross, d.m_bExExist, d.m_bExMiddle}),
                  std::vector<int>({0, 0, 0, 0, 1}));
    }
    // The dual-point rule at opening: classic on forces dual off; otherwise dual follows the
    // intersections switch.
    struct Case {
        int classic, cross, dualIn, dualOut;
        bool dualEnabled;
    };
    // With classic on, dual 1 turns into 0 and its box is off. With classic off and intersections
    // on, 1 stays and the box is on. With both off, the box is off but the stored 1 survives.
    for (const Case& c : {Case{1, 1, 1, 0, false}, Case{0, 1, 1, 1, true}, Case{0, 0, 1, 1, false}}) {
        SCOPED_TRACE(c.classic * 10 + c.cross);
        D d;
        d.m_bOld = c.classic;
        d.m_bExCross = c.cross;
        d.m_bDual = c.dualIn;
        // Keeps one switch on; in the last case OK would otherwise be refused for having
        // everything off.
        d.m_bFree = 1;
        // Starts as the opposite of the expected value, so the comparison fails if the callback
        // never runs.
        bool dualEnabled = !c.dualEnabled;
        const int r = runOpt<D>(d, [&](D& w) {
            dualEnabled = enabled(w, D::IDC_DUAL);
            return int(IDOK);
        });
        EXPECT_EQ(r, IDOK);
        EXPECT_EQ(d.m_bDual, c.dualOut);
        EXPECT_EQ(dualEnabled, c.dualEnabled);
    }
    // Intersections switched on by a click enable the dual box when classic is off.
    {
        D d;
        d.m_bFree = 1;
        runOpt<D>(d, [&](D& w) {
            // Dual starts off here because intersections are off; the click below changes that one
            // condition.
            EXPECT_FALSE(enabled(w, D::IDC_DUAL));
            click(w, D::IDC_CROSS);
            EXPECT_TRUE(enabled(w, D::IDC_DUAL));
            return int(IDCANCEL);
        });
    }
}

// ---- automatic dimensioning

TEST_F(OptDialogTest, AutoDimensionOptionsFollowTheEnableTable) {
    using D = CPdlgDimAutoOption;
    // The kinds that depend on the existing-point switch; crossKinds depends in the same way on
    // the intersection switch.
    const int existKinds[] = {D::IDC_LINE_END,    D::IDC_ARC_END,     D::IDC_POINT_ENT, D::IDC_SYMB_BASE,
                              D::IDC_CIRC_CENTER, D::IDC_HOLE_CENTER, D::IDC_ARC_CENTER};
    const int crossKinds[] = {D::IDC_LINE_LINE, D::IDC_CIRC_CIRC, D::IDC_LINE_CIRC, D::IDC_ROUND_CROSS};
    // Opening by kind: kinds 3 and 4 switch every search option, the start side, the
    // direction and the alignment off; the zero box only for 1 and 2; merge for 3 when allowed.
    for (int kind = 0; kind <= 4; ++kind) {
        for (int allow : {0, 1}) {
            SCOPED_TRACE(kind * 10 + allow);
            D d;
            d.m_nKind = kind;
            d.m_bAllowMerge = allow;
            // With both group switches and the line-end box on, nothing but the kind can disable
            // the controls below.
            d.m_bExistPt = d.m_bCrossPt = d.m_bLineEnd = 1;
            runOpt<D>(d, [&](D& w) {
                // Kinds 0 to 2 keep the search options. Kind 0 differs from 1 and 2 in the zero
                // box alone, which stays off for it.
                const bool linear = kind <= 2;
                for (int id : {D::IDC_EXIST, D::IDC_CROSS, D::IDC_START, D::IDC_DIR, D::IDC_ALIGN, D::IDC_EXCL_PARALLEL})
                    EXPECT_EQ(enabled(w, id), linear) << id;
                for (int id : existKinds) EXPECT_EQ(enabled(w, id), linear) << id;
                for (int id : crossKinds) EXPECT_EQ(enabled(w, id), linear) << id;
                EXPECT_EQ(enabled(w, D::IDC_ZERO_DIM), kind == 1 || kind == 2);
                EXPECT_EQ(enabled(w, D::IDC_MERGE), kind == 3 && allow == 1);
                EXPECT_FALSE(dlgItem(w, D::IDC_TERM)->isVisible());
                return int(IDCANCEL);
            });
        }
    }
    D d;
    d.m_nKind = 0;
    // Index 1 is 右 in the list at opening; it is chosen so that the later return to the first
    // entry is a visible change.
    d.m_nStartPos = 1;
    d.m_bExistPt = d.m_bCrossPt = d.m_bLineEnd = 1;
    const int r = runOpt<D>(d, [&](D& w) {
        keepOptionsPicture(w, QStringLiteral("auto_dim_options.png"));
        auto* start = qobject_cast<QComboBox*>(dlgItem(w, D::IDC_START));
        EXPECT_EQ(start->currentText(), QStringLiteral(u"右"));
        // "直線の端点" off: only the parallel-line box goes.
        click(w, D::IDC_LINE_END);
        EXPECT_FALSE(enabled(w, D::IDC_EXCL_PARALLEL));
        EXPECT_TRUE(enabled(w, D::IDC_ARC_END));
        // Back on, so that the next step sees the effect of the existing-point switch by itself.
        // It also leaves the line-end value at 1 for the check at the end.
        click(w, D::IDC_LINE_END);
        EXPECT_TRUE(enabled(w, D::IDC_EXCL_PARALLEL));
        // "既存点" off: its seven kinds and the parallel-line box go; the intersections stay.
        click(w, D::IDC_EXIST);
        for (int id : existKinds) EXPECT_FALSE(enabled(w, id)) << id;
        EXPECT_FALSE(enabled(w, D::IDC_EXCL_PARALLEL));
        for (int id : crossKinds) EXPECT_TRUE(enabled(w, id)) << id;
        click(w, D::IDC_CROSS);
        for (int id : crossKinds) EXPECT_FALSE(enabled(w, id)) << id;
        // Vertical: "上" and "下", the start side back to the first.
        auto* dir = qobject_cast<QComboBox*>(dlgItem(w, D::IDC_DIR));
        dir->setFocus();
        // Down moves the direction from index 0 to 1, which refills the start list with other
        // entries. The old index 1 would be valid there too, but it has to go back to 0.
        QTest::keyClick(dir, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(dir->currentIndex(), 1);
        EXPECT_EQ(start->count(), 2);
        EXPECT_EQ(start->itemText(0), QStringLiteral(u"上"));
        EXPECT_EQ(start->itemText(1), QStringLiteral(u"下"));
        EXPECT_EQ(start->currentIndex(), 0);
        // Diameter chosen: the merge box comes on although merging was not allowed.
        auto* kind = qobject_cast<QComboBox*>(dlgItem(w, D::IDC_KIND));
        kind->setFocus();
        // Three presses take the kind from 0 to 3.
        for (int k = 0; k < 3; ++k) QTest::keyClick(kind, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(kind->currentIndex(), 3);
        EXPECT_TRUE(enabled(w, D::IDC_MERGE));
        EXPECT_FALSE(enabled(w, D::IDC_DIR));
        EXPECT_FALSE(enabled(w, D::IDC_EXIST));
        click(w, D::IDC_MERGE);
        return int(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(d.m_nKind, 3);
    // Kind 3 disabled the direction box, yet the direction chosen before is still stored. In the
    // same way the line-end value stays 1 although its group is switched off.
    EXPECT_EQ(d.m_nDir, 1);
    EXPECT_EQ(d.m_nStartPos, 0);
    EXPECT_EQ(d.m_bExistPt, 0);
    EXPECT_EQ(d.m_bCrossPt, 0);
    EXPECT_EQ(d.m_bLineEnd, 1);
    EXPECT_EQ(d.m_bMergeSame, 1);
}

// ---- named style list

// Styles kept in a map; the calls made are recorded.
class MapStyles : public CDlgStyle {
public:
    using CDlgStyle::CDlgStyle;
    QStringList names;
    std::vector<std::pair<QString, int>> reads, writes, deletes;
    int GetStyleList(QStringList& out) override {
        // The position in this list becomes the row's data, while the control shows the rows
        // sorted. ABC, third in names, is shown first but carries 2.
        out = names;
        return 1;
    }
    int ReadStyle(const QString& n, int data) override {
        reads.emplace_back(n, data);
        return 1;
    }
    int WriteStyle(const QString& n, int data) override {
        writes.emplace_back(n, data);
        return 1;
    }
    int DeleteStyle(const QString& n, int data) override {
        // names is left alone, so a list filled again from GetStyleList would show the deleted
        // style. The row has to vanish through the dialog's own removal.
        deletes.emplace_back(n, data);
        return 1;
    }
};

// Reads the rows in the order shown, which makes a comparison check the sorting as well.
QStringList rows(const CDlgStyle& d) {
    QStringList out;
    for (int i = 0; i < d.GetList()->count(); ++i) out << d.GetList()->item(i)->text();
    return out;
}

TEST_F(OptDialogTest, StyleListBaseStoresNothing) {
    struct Case {
        int button;
        int result;
    };
    // Save leaves the ending to the callback's Cancel, whereas Load itself ends the dialog with
    // OK, even on the plain base class with no rows.
    for (const Case& c : {Case{CDlgStyle::IDC_BTN_SAVE, IDCANCEL}, Case{CDlgStyle::IDC_BTN_LOAD, IDOK}}) {
        CDlgStyle d("Style", nullptr);
        const int r = runOpt<CDlgStyle>(d, [&](CDlgStyle& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Style"));
            EXPECT_EQ(w.GetList()->count(), 0);
            typeInto(w, CDlgStyle::IDC_NAME, QStringLiteral("X"));
            if (c.button == CDlgStyle::IDC_BTN_LOAD) {
                // No row: Load is off; a click on a disabled button does nothing.
                EXPECT_FALSE(enabled(w, CDlgStyle::IDC_BTN_LOAD));
                EXPECT_FALSE(enabled(w, CDlgStyle::IDC_BTN_DEL));
                // Calls the handler directly because the button is disabled. It has already ended
                // the dialog with OK, so the IDCANCEL returned next does not decide the result.
                w.OnBtnLoad();
                return int(IDCANCEL);
            }
            EXPECT_TRUE(enabled(w, CDlgStyle::IDC_BTN_SAVE));
            click(w, c.button);
            return int(IDCANCEL);
        });
        EXPECT_EQ(r, c.result);
    }
    CDlgStyle d;
    runOpt<CDlgStyle>(d, [&](CDlgStyle& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral(u"スタイルの参照"));
        return int(IDCANCEL);
    });
}

TEST_F(OptDialogTest, StyleListNameRuleSaveLoadAndDelete) {
    using D = MapStyles;
    // Prefix search, the buttons, and the list data the save and load pass.
    struct Case {
        QString typed;
        int button;
        QString selected;
        int data;
    };
    // The search ignores case and takes the first match in sorted order: "a" selects ABC, not
    // Alpha. The data is the position in names, so ABC gives 2 and Beta 0; "zz" matches nothing
    // and gives -1.
    const Case cases[] = {{"a", D::IDC_BTN_SAVE, "ABC", 2},
                          {"zz", D::IDC_BTN_SAVE, "", -1},
                          {"be", D::IDC_BTN_LOAD, "Beta", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        D d;
        d.names = {"Beta", "Zeta", "ABC", "Alpha"};
        const int r = runOpt<D>(d, [&](D& w) {
            EXPECT_EQ(rows(w), QStringList({"ABC", "Alpha", "Beta", "Zeta"}));
            EXPECT_TRUE(w.GetList()->selectedItems().isEmpty());
            typeInto(w, D::IDC_NAME, c.typed);
            const QList<QListWidgetItem*> sel = w.GetList()->selectedItems();
            EXPECT_EQ(sel.isEmpty() ? QString() : sel.front()->text(), c.selected);
            EXPECT_EQ(enabled(w, D::IDC_BTN_LOAD), !c.selected.isEmpty());
            EXPECT_EQ(enabled(w, D::IDC_BTN_DEL), !c.selected.isEmpty());
            // Save needs just a name, while Load and Delete need a selected row.
            EXPECT_TRUE(enabled(w, D::IDC_BTN_SAVE));
            click(w, c.button);
            return int(IDCANCEL);
        });
        EXPECT_EQ(r, c.button == D::IDC_BTN_LOAD ? IDOK : IDCANCEL);
        const auto& calls = c.button == D::IDC_BTN_LOAD ? d.reads : d.writes;
        ASSERT_EQ(calls.size(), 1u);
        // The typed text is passed on, not the name of the selected row: "a" is saved as "a"
        // together with ABC's data 2.
        EXPECT_EQ(calls[0].first, c.typed);
        EXPECT_EQ(calls[0].second, c.data);
    }
    // Delete: a click on a row fills the name; the row with list data 0 cannot be deleted;
    // a deletion removes exactly that row and the others keep their data.
    D d;
    d.names = {"Beta", "Zeta", "ABC", "Alpha"};
    // Answers the delete question with Yes; the default OK is not one of its answers.
    answer = IDYES;
    const int r = runOpt<D>(d, [&](D& w) {
        QListWidget* list = w.GetList();
        keepOptionsPicture(w, QStringLiteral("style_list.png"));
        auto clickRow = [&](int row) {
            // Item rectangles are in viewport coordinates and the viewport receives the mouse
            // events, so the click goes there and not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
            QApplication::processEvents();
        };
        // Sorted row 2 is Beta, first in names and so carrying data 0, the one that cannot be
        // deleted. Row 1 is Alpha with data 3.
        clickRow(2);
        EXPECT_EQ(tvui::GetCtrlText(dlgItem(w, D::IDC_NAME)), QStringLiteral("Beta"));
        EXPECT_FALSE(enabled(w, D::IDC_BTN_DEL)) << "list data 0";
        clickRow(1);
        EXPECT_EQ(tvui::GetCtrlText(dlgItem(w, D::IDC_NAME)), QStringLiteral("Alpha"));
        EXPECT_TRUE(enabled(w, D::IDC_BTN_DEL));
        click(w, D::IDC_BTN_DEL);
        EXPECT_EQ(messages, QStringList{QStringLiteral(u"スタイル「Alpha」を削除しますか?")});
        EXPECT_EQ(rows(w), QStringList({"ABC", "Beta", "Zeta"}));
        // Clearing the name also clears the selection, so all actions are off until something is
        // typed or clicked again.
        EXPECT_TRUE(tvui::GetCtrlText(dlgItem(w, D::IDC_NAME)).isEmpty());
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_FALSE(enabled(w, D::IDC_BTN_SAVE));
        EXPECT_FALSE(enabled(w, D::IDC_BTN_LOAD));
        std::vector<int> data;
        for (int i = 0; i < list->count(); ++i) data.push_back(list->item(i)->data(Qt::UserRole).toInt());
        // ABC, Beta and Zeta keep 2, 0 and 1. Renumbering after a deletion would make later calls
        // pass the wrong data.
        EXPECT_EQ(data, std::vector<int>({2, 0, 1}));
        // "No" keeps the row.
        answer = IDNO;
        // "Z" selects Zeta, whose data is 1, so Delete is enabled and the click really reaches the
        // question.
        typeInto(w, D::IDC_NAME, QStringLiteral("Z"));
        click(w, D::IDC_BTN_DEL);
        EXPECT_EQ(rows(w).size(), 3);
        return int(IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
    // One call for two clicks on Delete: the one answered No must not get as far as DeleteStyle.
    ASSERT_EQ(d.deletes.size(), 1u);
    EXPECT_EQ(d.deletes[0], std::make_pair(QStringLiteral("Alpha"), 3));
}

} // namespace
