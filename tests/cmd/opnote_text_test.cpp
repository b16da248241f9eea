// The text command through clicks, the view's edit box and its option bar: the default text,
// the box methods and their fitting, texts on a circle turning to the cursor's side, tabs and
// wrapping from the text defaults, file input and its failures, the text history, numbering
// with undo inside the command and the markup variant.

#include "opnote_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/app/view.h"
#include "cmd/ops/draw/op_in_text.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/text/llin.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/pdlg_mark_opt.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_edit_ml.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/stack_txt.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

constexpr UINT kTextCmd = 1231;
constexpr UINT kTextAgainCmd = 1233;
constexpr UINT kTextMarkupCmd = 1288;

double textLen(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

class TextTest : public notetest::NoteTest {
protected:
    void SetUp() override {
        NoteTest::SetUp();
        if (HasFatalFailure()) return;
        m_history = theStackTxt();
        muClearStackTxt();
    }
    void TearDown() override {
        CKFileDialog::ckSetTestAnswer({});
        theStackTxt() = m_history;
        NoteTest::TearDown();
    }
    CZlAText* textAt(int index) const { return dynamic_cast<CZlAText*>(entity(index)); }
    // Types into the view's edit box, as a person does.
    void typeText(const QString& text) {
        CqnEditJ* edit = view->ckGetTextEditCtrl();
        ASSERT_TRUE(edit->isEnabled());
        edit->setFocus();
        edit->selectAll();
        // Characters beyond ASCII come as the input method delivers them: a key event with text.
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClicks(edit, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        spin(0);
    }
    // The file dialog answers the path (an empty path: OK without a file).
    void answerFile(const QString& path) {
        CKFileDialog::ckSetTestAnswer([path](CKFileDialog& d) {
            d.ckChoose(path, 1);
            return IDOK;
        });
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray utf16(const QString& text) {
        QByteArray out("\xFF\xFE", 2);
        out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return out;
    }
    QTemporaryDir m_dir;

private:
    QStringList m_history;
};

TEST_F(TextTest, TwoClicksWithoutTypingWriteTextInOneUndoStep) {
    struct Case {
        UINT id;
        bool markup;
    };
    for (const Case c : {Case{kTextCmd, false}, Case{kTextMarkupCmd, true}}) {
        SCOPED_TRACE(c.id);
        setScale(4.0, {20, 10});
        auto* op = startSheetRow<CKOpInText>(c.id);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->ckGetStepMessageID(), 10720u);
        const int before = entityCount();
        const int steps = cmdCount();
        clickAt({10, 10});
        EXPECT_TRUE(view->ckIsTextEditOpen());
        EXPECT_EQ(op->ckGetStepMessageID(), 10886u);
        clickAt({30, 30});
        ASSERT_EQ(entityCount(), before + 1);
        EXPECT_EQ(cmdCount(), steps + 1);
        CZlAText* text = textAt(before);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->m_str, QStringLiteral("Text"));
        EXPECT_NEAR(text->m_vtRef.x, 10.0, 1e-9);
        EXPECT_NEAR(text->m_vtRef.y, 10.0, 1e-9);
        EXPECT_EQ(text->IsMarkuped() != 0, c.markup);
        EXPECT_FALSE(view->ckIsTextEditOpen());
        EXPECT_EQ(op->ckGetPoint(), 0) << "ready for the next text";
        EXPECT_EQ(theStackTxt().value(0), QStringLiteral("Text"));
    }
    // The markup bar has no layer combo nor style load.
    EXPECT_EQ(ctrl(135), nullptr);
    EXPECT_EQ(ctrl(57), nullptr);
}

TEST_F(TextTest, TypedTextIsWrittenAtTheClickedPoint) {
    setScale(4.0, {20, 10});
    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    clickAt({5, 5});
    typeText(QStringLiteral("図面ABC"));
    clickAt({40, 20});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(textAt(0)->m_str, QStringLiteral("図面ABC"));
    undo();
    EXPECT_EQ(entityCount(), 0);
}

TEST_F(TextTest, BoxMethodsPlaceAtTheBoxAndShrinkAWiderText) {
    struct Case {
        int method;
        QString text;
        BYTE code;
        double refX; // NaN: not checked
        bool shrunk;
    };
    const Case cases[] = {
        {3, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 2, 0.0, true},
        {4, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 8, 40.0, true},
        {5, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 5, 20.0, true},
        {3, QStringLiteral("AB"), 2, NAN, false},
    };
    setScale(8.0, {20, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        SCOPED_TRACE(c.text.toStdString());
        auto* op = startSheetRow<CKOpInText>(kTextCmd);
        ASSERT_NE(op, nullptr);
        // The method's value command, as the drag menu gives it.
        op->ckSetCmdValue(150 + c.method, 0.0, 0);
        EXPECT_EQ(op->m_nMethod, c.method);
        EXPECT_EQ(op->ckGetStepMessageID(), 10708u);
        const int before = entityCount();
        clickAt({0, 0});
        EXPECT_EQ(op->ckGetStepMessageID(), 10709u);
        clickAt({40, 0});
        EXPECT_EQ(op->ckGetPoint(), 1) << "a box of no height is refused";
        clickAt({40, 10});
        ASSERT_EQ(op->ckGetPoint(), 2);
        ASSERT_TRUE(view->ckIsTextEditOpen());
        typeText(c.text);
        clickAt({60, 30});
        ASSERT_EQ(entityCount(), before + 1);
        CZlAText* text = textAt(before);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->m_str, c.text);
        EXPECT_EQ(text->m_font.m_byPlace, c.code);
        EXPECT_NEAR(text->m_vtRef.y, 5.0, 1e-6);
        if (!std::isnan(c.refX)) {
            EXPECT_NEAR(text->m_vtRef.x, c.refX, 1e-6);
        }
        const double width = textLen(text->m_vtBox[0], text->m_vtBox[1]);
        if (c.shrunk) {
            EXPECT_NEAR(width, 40.0, 1e-3);
            EXPECT_LT(text->m_font.m_dHeight, 5.0);
        } else {
            EXPECT_LT(width, 40.0);
            EXPECT_GE(std::min(text->m_vtBox[0].x, text->m_vtBox[1].x), -1e-6);
        }
    }
}

TEST_F(TextTest, TextOnACircleIsTangentialAndTurnsToTheCursorSide) {
    setScale(8.0, {0, 0});
    base()->ckOnCmdBegin(1, 0, nullptr);
    auto* circle = new CZlCirc();
    circle->vc = {0.0, 0.0};
    circle->r = 20.0;
    group()->ckInc(circle, 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickFromButton(61, 1));
    EXPECT_EQ(op->ckGetStepMessageID(), 10748u);
    clickAt({20, 0});
    ASSERT_EQ(op->ckGetPoint(), 1) << "the circle is the host";
    typeText(QStringLiteral("AB"));
    clickAt({25, 0});
    ASSERT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(op->ckGetStepMessageID(), 10939u);
    // The text's up side faces the cursor on either side of the circle.
    struct Side {
        tagDVT2D cursor;
        double upX;
    };
    for (const Side s : {Side{{26, 0}, 1.0}, Side{{14, 0}, -1.0}, Side{{27, 1}, 1.0}}) {
        moveTo(s.cursor);
        const tagDVT2D d = op->m_text.m_font.m_vtDir;
        EXPECT_NEAR(d.x, 0.0, 1e-9) << "tangential";
        EXPECT_NEAR(-d.y, s.upX, 1e-9) << s.cursor.x;
    }
    clickAt({27, 1});
    ASSERT_EQ(entityCount(), 2);
    CZlAText* text = textAt(1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_str, QStringLiteral("AB"));
    EXPECT_NEAR(text->m_vtRef.x, 20.0, 1e-6);
    EXPECT_NEAR(text->m_vtRef.y, 0.0, 1e-9);
    EXPECT_NEAR(text->m_font.m_vtDir.y, -1.0, 1e-6);
    view->repaint();
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opnote_text_circle.png"))));
}

TEST_F(TextTest, TextOnALeaderLineSegmentStandsOnTheCursorSide) {
    setScale(8.0, {10, 0});
    base()->ckOnCmdBegin(1, 0, nullptr);
    auto* leader = new CZlLlin();
    leader->m_pts = {{0.0, 0.0}, {20.0, 0.0}, {20.0, 10.0}};
    group()->ckInc(leader, 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickFromButton(61, 1));
    clickAt({10, 0});
    ASSERT_EQ(op->ckGetPoint(), 1) << "the first segment is the host";
    typeText(QStringLiteral("L"));
    clickAt({10, -3});
    ASSERT_EQ(op->ckGetPoint(), 2);
    for (const double y : {3.0, -3.0}) {
        moveTo({10, y});
        const tagDVT2D d = op->m_text.m_font.m_vtDir;
        EXPECT_NEAR(d.y, 0.0, 1e-9);
        // The up normal (-d.y, d.x) points to the cursor.
        EXPECT_NEAR(d.x * y, 3.0, 1e-9) << y;
    }
    clickAt({10, -3});
    ASSERT_EQ(entityCount(), 2);
    CZlAText* text = textAt(1);
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->m_vtRef.x, 10.0, 1e-9);
    EXPECT_NEAR(text->m_vtRef.y, 0.0, 1e-9);
    EXPECT_NEAR(text->m_font.m_vtDir.x, -1.0, 1e-9);
}

TEST_F(TextTest, TabsAndWrappingFollowTheTextDefaults) {
    struct Case {
        int tab, wrap;
        QString file, written;
    };
    const QString mark = QString(QChar(0xE082));
    const Case cases[] = {
        {4, 80, QStringLiteral("a\tb"), QStringLiteral("a    b")},
        {0, 80, QStringLiteral("a\tb\t"), QStringLiteral("ab")},
        {2, 5, QStringLiteral("abcdefgh"), QStringLiteral("abcde\r\nfgh")},
        {2, 5, QStringLiteral("abc\r\nabcdefg"), QStringLiteral("abc\r\nabcde\r\nfg")},
        {2, 5, QStringLiteral("ab") + mark + QStringLiteral("cdef"), QStringLiteral("ab") + mark + QStringLiteral("cde\r\nf")},
    };
    setScale(4.0, {20, 10});
    ZlDefText* defaults = base()->thisDef()->ckGetDefText();
    const ZlDefText saved = *defaults;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        defaults->m_byV1 = BYTE(c.tab);
        defaults->m_byV2 = BYTE(c.wrap);
        auto* op = startSheetRow<CKOpInText>(kTextCmd);
        ASSERT_NE(op, nullptr);
        answerFile(writeFile(QStringLiteral("tabs%1.txt").arg(n++), utf16(c.file)));
        ASSERT_TRUE(clickBar(51));
        EXPECT_EQ(op->m_strEntered, c.file);
        EXPECT_EQ(op->m_text.m_str, c.written);
        const int before = entityCount();
        clickAt({0, 0});
        clickAt({10, 10});
        ASSERT_EQ(entityCount(), before + 1);
        EXPECT_EQ(textAt(before)->m_str, c.written);
    }
    *defaults = saved;
}

TEST_F(TextTest, FilesAreReadAsUtf16OrCodePage932AndFailuresAreReported) {
    struct Case {
        QByteArray bytes;
        bool missing;
        QString text;
        UINT message; // 0: read
    };
    const Case cases[] = {
        {utf16(QStringLiteral("日本語テキスト")), false, QStringLiteral("日本語テキスト"), 0},
        {QByteArray("\x81\x60\x81\x5F", 4), false, QStringLiteral("\uFF5E\uFF3C"), 0},
        {QByteArray("abc"), false, QStringLiteral("abc"), 0},
        {QByteArray("\xFF\xFE", 2), false, QString(), 0},
        {QByteArray(), true, QString(), 3045},
    };
    setScale(4.0, {20, 10});
    answerBoxes(IDOK);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        auto* op = startSheetRow<CKOpInText>(kTextCmd);
        ASSERT_NE(op, nullptr);
        const QString name = QStringLiteral("in%1.txt").arg(n++);
        const QString path = c.missing ? m_dir.filePath(name) : writeFile(name, c.bytes);
        answerFile(path);
        const size_t boxesBefore = boxes().size();
        op->m_strEntered = QStringLiteral("before");
        ASSERT_TRUE(clickBar(51));
        if (c.message) {
            ASSERT_EQ(boxes().size(), boxesBefore + 1);
            EXPECT_EQ(boxes().back().messageId, c.message);
            EXPECT_EQ(op->m_strEntered, QStringLiteral("before"));
            continue;
        }
        EXPECT_EQ(boxes().size(), boxesBefore);
        EXPECT_EQ(op->m_strEntered, c.text);
        EXPECT_EQ(CkProfileWorkMemo().GetLastTextDataPath(), m_dir.path() + QLatin1Char('/'));
        if (c.text.isEmpty()) continue;
        const int before = entityCount();
        clickAt({0, 0});
        clickAt({10, 10});
        ASSERT_EQ(entityCount(), before + 1);
        EXPECT_EQ(textAt(before)->m_str, c.text);
        EXPECT_FALSE(theStackTxt().contains(c.text)) << "a text from a file is not remembered";
    }
    // OK without a file.
    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    answerFile(QString());
    const size_t boxesBefore = boxes().size();
    ASSERT_TRUE(clickBar(51));
    ASSERT_EQ(boxes().size(), boxesBefore + 1);
    EXPECT_EQ(boxes().back().messageId, 3044u);
}

TEST_F(TextTest, WriteAgainStartsFromTheNewestHistoryEntry) {
    setScale(4.0, {20, 10});
    // An empty history starts as the plain command.
    auto* op = startSheetRow<CKOpInText>(kTextAgainCmd);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_strEntered, QStringLiteral("Text"));
    muStackTxt(QStringLiteral("older"), 1);
    muStackTxt(QStringLiteral("第1行\r\n第2行"), 1);
    ASSERT_EQ(theStackTxt().front(), QStringLiteral("第1行") + QChar(kInTextLineBreak) + QStringLiteral("第2行"));
    op = startSheetRow<CKOpInText>(kTextAgainCmd);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_strEntered, QStringLiteral("第1行\r\n第2行")) << "line breaks restored";
    clickAt({0, 0});
    clickAt({10, 10});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(textAt(0)->m_str.left(3), QStringLiteral("第1行"));
}

TEST_F(TextTest, NumberingWritesOneNumberPerClickAndUndoInsideGivesItBack) {
    setScale(4.0, {20, 10});
    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickFromButton(63, 0));
    ASSERT_EQ(op->m_nTextMode, CKOpInText::MODE_NUMBER);
    clickAt({0, 0});
    clickAt({0, 10});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(textAt(0)->m_str, QStringLiteral("1"));
    EXPECT_EQ(textAt(1)->m_str, QStringLiteral("2"));
    EXPECT_EQ(op->m_strPending, QStringLiteral("3"));
    undo();
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(op->m_strPending, QStringLiteral("2")) << "the undone number again";
    command(ID_EDIT_REDO);
    EXPECT_EQ(entityCount(), 2);
    EXPECT_EQ(op->m_strPending, QStringLiteral("3"));
    clickAt({0, 20});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_EQ(textAt(2)->m_str, QStringLiteral("3"));
    // The next run remembers numbering and starts again at the start number.
    op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nTextMode, CKOpInText::MODE_NUMBER);
    clickAt({10, 0});
    ASSERT_EQ(entityCount(), 4);
    EXPECT_EQ(textAt(3)->m_str, QStringLiteral("1"));
    view->repaint();
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opnote_text_numbers.png"))));
}

TEST_F(TextTest, LongTextsAreCutAtTheLimitWithoutHalfASurrogatePair) {
    struct Case {
        QString file;
        int kept;
    };
    const QString pair = QStringLiteral("\U0001F600");
    const Case cases[] = {
        {QString(70000, QLatin1Char('a')), kInTextMax},
        {QString(kInTextMax, QChar(0x6F22)), kInTextMax},
        {QString(kInTextMax - 1, QLatin1Char('a')) + pair + QStringLiteral("b"), kInTextMax - 1},
        {QString(kInTextMax - 2, QLatin1Char('a')) + pair + QStringLiteral("b"), kInTextMax},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        auto* op = startSheetRow<CKOpInText>(kTextCmd);
        ASSERT_NE(op, nullptr);
        answerFile(writeFile(QStringLiteral("long%1.txt").arg(n++), utf16(c.file)));
        ASSERT_TRUE(clickBar(51));
        EXPECT_EQ(op->m_strEntered.size(), c.kept);
        EXPECT_EQ(op->m_strEntered, c.file.left(c.kept));
        EXPECT_FALSE(op->m_strEntered.back().isHighSurrogate());
    }
}

TEST_F(TextTest, TextDialogReplacesTheEnteredText) {
    setScale(4.0, {20, 10});
    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    struct Answer {
        int button;
        QString typed;
        QString entered;
    };
    for (const Answer a : {Answer{IDCANCEL, QStringLiteral("x"), QStringLiteral("Text")},
                           Answer{IDOK, QString(), QStringLiteral("Text")},
                           Answer{IDOK, QStringLiteral("一行目\r\n二行目"), QStringLiteral("一行目\r\n二行目")}}) {
        int shown = 0;
        int limit = 0;
        QString start;
        const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
            auto* dlg = dynamic_cast<CDlgTxLead*>(r.dialog);
            if (!dlg) return IDCANCEL;
            ++shown;
            limit = dlg->m_nMaxLength;
            auto* edit = dynamic_cast<CqnEditML*>(tvui::GetDlgItem(dlg, CDlgTxLead::IDC_EDIT_STR));
            if (edit) {
                start = edit->toPlainText();
                edit->setPlainText(QString(a.typed).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            }
            return a.button;
        });
        ASSERT_TRUE(clickBar(52));
        plat::setModalDialogHandler(old);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(limit, kInTextMax);
        EXPECT_EQ(start, QStringLiteral("Text"));
        EXPECT_EQ(op->m_strEntered, a.entered);
        op->m_strEntered = QStringLiteral("Text");
    }
}

TEST_F(TextTest, NumberingDialogStartsAtTheCounterAndSetsTheFormat) {
    setScale(4.0, {20, 10});
    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickFromButton(63, 0));
    clickAt({0, 0});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(textAt(0)->m_str, QStringLiteral("1"));
    int start = -1;
    const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* dlg = dynamic_cast<CPdlgMarkOpt*>(r.dialog);
        if (!dlg) return IDCANCEL;
        start = dlg->m_nStart;
        dlg->m_nStart = 7;
        dlg->m_nWidth = 3;
        dlg->m_bFullWidth = 1;
        dlg->m_nIncDigit = 2;
        return IDOK;
    });
    ASSERT_TRUE(clickBar(52));
    plat::setModalDialogHandler(old);
    EXPECT_EQ(start, 2) << "the counter itself";
    EXPECT_EQ(op->m_strPending, QStringLiteral("００７"));
    clickAt({0, 10});
    clickAt({0, 20});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_EQ(textAt(1)->m_str, QStringLiteral("００７"));
    EXPECT_EQ(textAt(2)->m_str, QStringLiteral("００９"));
}

TEST_F(TextTest, BarPagesSwitchBetweenInputAndAttributes) {
    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    EXPECT_NE(ctrl(61), nullptr);
    EXPECT_EQ(ctrl(32), nullptr);
    // The stroke font keeps its width when the height changes.
    const double width = op->m_font.m_dWidth;
    ASSERT_TRUE(typeBar(171, QStringLiteral("8")));
    EXPECT_DOUBLE_EQ(op->m_font.m_dHeight, 8.0);
    EXPECT_DOUBLE_EQ(op->m_font.m_dWidth, width);
    ASSERT_TRUE(clickBar(6));
    EXPECT_EQ(op->m_nBarPage, 1);
    EXPECT_NE(ctrl(32), nullptr);
    EXPECT_EQ(ctrl(61), nullptr);
    ASSERT_TRUE(typeBar(33, QStringLiteral("2.5")));
    EXPECT_DOUBLE_EQ(op->m_font.m_dLinePitch, 2.5);
    ASSERT_TRUE(clickBar(5));
    EXPECT_EQ(op->m_nBarPage, 0);
    EXPECT_NE(ctrl(61), nullptr);
}

TEST_F(TextTest, PopupMenuOffersTheTextCommand) {
    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetPopupMenuID(), IDR_OPE_TEXT);
    std::unique_ptr<QMenu> menu(ckLoadMenu(IDR_OPE_TEXT, FALSE));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* popup = menu->actions()[0]->menu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("文字(&T)"));
    ASSERT_EQ(popup->actions().size(), 1);
    EXPECT_EQ(tvui::GetDlgCtrlID(popup->actions()[0]), 1231);
}

} // namespace
