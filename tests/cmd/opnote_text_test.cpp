// The text command through clicks, the view's edit box and its option bar: the default text,
// the box methods and their fitting, texts on a circle turning to the cursor's side, tabs and
// wrapping from the text defaults, file input and its failures, the text history, numbering
// with undo inside the command and the markup variant.

#include "opnote_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/app/view.h"
#include "cmd/ops/draw/op_in_text.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/text/llin.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/text_dimrad_support.h"
#include "ui/frame/frame_msgs.h"
#include "ui/settings/profile_init.h"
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

// Runs the text command from its table rows through view clicks, the edit box opened in the view,
// the option bar and the dialogs, and then reads the texts written to the drawing. A text goes
// through stages counted by the command's point number: a click fixes the position or box and
// opens the edit box, typing or a file sets the string, and a further click writes the entity.
// Placing on a host entity adds a stage in which the cursor decides the side the text faces. The
// text history and the file dialog's answer outlive a command, so the fixture saves or resets them
// around a test.
constexpr UINT kTextCmd = 1231;
// This row starts with the newest history entry in place of the default string, and falls back to
// the default when the history is empty.
constexpr UINT kTextAgainCmd = 1233;
constexpr UINT kTextMarkupCmd = 1288;

double textLen(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

class TextTest : public notetest::NoteTest {
protected:
    void SetUp() override {
        NoteTest::SetUp();
        if (HasFatalFailure()) return;
        // The history is shared outside the fixture. It is kept aside and emptied so that tests
        // can rely on its first entry, then put back at teardown.
        m_history = theStackTxt();
        muClearStackTxt();
    }
    void TearDown() override {
        // Without this reset the answer of one test would go on serving file dialogs opened by the
        // next.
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
        // Selecting everything first makes the typed characters replace the string already in the
        // box and not extend it.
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
        // The path is captured by value because the dialog opens later, when the argument of this
        // helper no longer exists.
        CKFileDialog::ckSetTestAnswer([path](CKFileDialog& d) {
            d.ckChoose(path, 1);
            return IDOK;
        });
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // A non-fatal check is used because the fatal form contains a plain return and cannot
        // stand in a function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file object is destroyed on return, which flushes and closes the file before the
        // command opens it.
        return path;
    }
    static QByteArray utf16(const QString& text) {
        // The two bytes are the mark of little-endian UTF-16. The code units that follow are
        // copied in the machine's own order, which agrees with the mark on a little-endian
        // machine.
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
    // The markup row comes last, so the two control checks after the loop look at its bar. Both
    // passes share one drawing, which is why counts are taken anew in the body.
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
        // Nothing was typed, so this click writes the string preset in the box at the first point,
        // (10, 10), and not where the click lands.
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
        // Reading with value() gives an empty string for an empty history, so a missing entry
        // fails the comparison without an out-of-range access.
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

// The box runs from (0, 0) to (40, 10). Methods 3, 4 and 5 put the reference point at the middle
// of its left edge, right edge and centre, that is at (0, 5), (40, 5) and (20, 5), with the
// placement codes 2, 8 and 5.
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
        // This corner has the same y as the first one, so the box would have no height. The
        // command stays at point 1 and takes the next click as the corner.
        clickAt({40, 0});
        EXPECT_EQ(op->ckGetPoint(), 1) << "a box of no height is refused";
        clickAt({40, 10});
        ASSERT_EQ(op->ckGetPoint(), 2);
        ASSERT_TRUE(view->ckIsTextEditOpen());
        typeText(c.text);
        // The box is already fixed by two points, so this click ends the input and its own
        // position does not move the text.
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
        // The first two corners of the text box span the edge along the writing direction, so
        // their distance is the width of the text.
        const double width = textLen(text->m_vtBox[0], text->m_vtBox[1]);
        if (c.shrunk) {
            // The 26 letters are wider than the box and are scaled down to fill its width of 40;
            // the height shrinks along with them.
            EXPECT_NEAR(width, 40.0, 1e-3);
            EXPECT_LT(text->m_font.m_dHeight, 5.0);
        } else {
            EXPECT_LT(width, 40.0);
            // A short text keeps its size but must still start inside the box. The smaller x is
            // taken because the order of the two corners is not assumed.
            EXPECT_GE(std::min(text->m_vtBox[0].x, text->m_vtBox[1].x), -1e-6);
        }
    }
}

TEST_F(TextTest, TextOnACircleIsTangentialAndTurnsToTheCursorSide) {
    setScale(8.0, {0, 0});
    // The begin and end calls bracket the insertion, so that the circle enters the drawing as a
    // step of its own ahead of the command.
    base()->ckOnCmdBegin(1, 0, nullptr);
    auto* circle = new CZlCirc();
    circle->vc = {0.0, 0.0};
    circle->r = 20.0;
    group()->ckInc(circle, 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    // Entry 1 behind button 61 selects placing on an entity. The first click then has to hit a
    // host, and the text takes its direction from it.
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
    // The circle has radius 20, so a cursor at x = 26 is outside and one at x = 14 inside. The
    // last entry goes back outside to show that the text turns again.
    for (const Side s : {Side{{26, 0}, 1.0}, Side{{14, 0}, -1.0}, Side{{27, 1}, 1.0}}) {
        moveTo(s.cursor);
        const tagDVT2D d = op->m_text.m_font.m_vtDir;
        EXPECT_NEAR(d.x, 0.0, 1e-9) << "tangential";
        // The up side of a text is its direction turned left, (-d.y, d.x). Outside the circle the
        // direction is (0, -1), which makes up point to +x, away from the centre.
        EXPECT_NEAR(-d.y, s.upX, 1e-9) << s.cursor.x;
    }
    clickAt({27, 1});
    ASSERT_EQ(entityCount(), 2);
    CZlAText* text = textAt(1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_str, QStringLiteral("AB"));
    // The reference point stays where the circle was picked, (20, 0); the later clicks choose just
    // the side.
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
    // The last cursor is below the line, so the text runs backwards along it and its up side
    // points down.
    EXPECT_NEAR(text->m_font.m_vtDir.x, -1.0, 1e-9);
}

// A dimension carries a text on its extension lines (along the line, at the click's foot) and
// on an auxiliary arc (along the tangent from the arc's point); its dimension line and its
// value text do not. Hovering highlights what a click would take.
TEST_F(TextTest, TextOnADimensionStandsOnItsExtensionLineOrAuxiliaryArc) {
    setScale(4.0, {10, 35});
    base()->ckOnCmdBegin(1, 0, nullptr);
    CZlDiml* diml = dimltest::makeDiml(group(), {0, 0}, {40, 0}, {0, 10});
    group()->ckInc(diml, 1, 0, nullptr);
    // A diameter dimension of a circle whose marks lie off the arc: an auxiliary arc.
    auto* arc = new CZlArc();
    // Assigning through the base class copies the shared entity attributes of the dimension and
    // leaves the arc's geometry to be set below.
    static_cast<_CZlEntAttr&>(*arc) = *diml;
    arc->vt[0] = {0.0, 60.0};
    arc->vt[1] = {20.0, 60.0};
    arc->vt[2] = {0.0, 80.0};
    arc->r = 20.0;
    // The arc is the quarter from (20, 60) up to (0, 80) around (0, 60). The diameter's mark at
    // (-14.142, 74.142) sits at 135 degrees on the same circle, outside that quarter.
    arc->dir = 1;
    // Taken before the insertion, the count equals the index the arc is about to get. The diameter
    // dimension needs it to recompute itself against that arc.
    const int arcIndex = group()->ckGetEntCn();
    group()->ckInc(arc, 1, 0, nullptr);
    CZlDimd* dimd = dimradtest::makeDimd(group(), {0, 60}, {-14.142, 74.142}, {5, 57});
    dimd->m_dimAttr.ckSetDimA_sw1(1);
    dimd->m_dimAttr.ckSetDimA_sw2(1);
    dimd->_ckReCalcRDHLine(group(), arcIndex);
    dimd->ckChxEntPnt(group(), nullptr, 1, nullptr);
    group()->ckInc(dimd, 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    const int dims = entityCount();

    // Where the figure has each kind of piece.
    auto pieceAt = [](CZlDim* d, DWORD kind, tagDVT2D& at) {
        for (int i = 0; d->m_pDrawFig && i < d->m_pDrawFig->ckGetCn(); ++i) {
            CZlSubEnt* piece = d->m_pDrawFig->ckGetObj(i);
            // The top byte of a piece's value holds its kind, so the rest is shifted away before
            // comparing.
            if (!piece || (DWORD(piece->m_nVal) >> 24) != kind) continue;
            CKDReg2D r;
            r.kPreReg();
            piece->ckCalReg2D(&r, nullptr);
            at = {(r.vmin.x + r.vmax.x) / 2, (r.vmin.y + r.vmax.y) / 2};
            tagDVT2D on = at;
            // The middle of the extent is on a straight piece but not on a curved one: for a
            // quarter circle of radius 20 it lies about 14.1 from the centre. Projecting it gives
            // a point that a click can hit.
            if (piece->ckGetNearPrjVt(&at, &on)) at = on;
            return true;
        }
        return false;
    };
    tagDVT2D ext{}, dimLine{}, aux{};
    ASSERT_TRUE(pieceAt(diml, 2, ext));
    ASSERT_TRUE(pieceAt(diml, 1, dimLine) || pieceAt(diml, 0x21, dimLine));
    ASSERT_TRUE(pieceAt(dimd, 18, aux));

    auto* op = startSheetRow<CKOpInText>(kTextCmd);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickFromButton(61, 1));
    struct Hover {
        tagDVT2D at;
        int index; // -1: nothing highlighted
    };
    // Two opposite corners of the text box give its centre, whichever way the value is turned.
    const tagDVT2D valueText{(diml->m_textBox[0].x + diml->m_textBox[2].x) / 2,
                             (diml->m_textBox[0].y + diml->m_textBox[2].y) / 2};
    // The linear dimension has index 0, the arc 1 and the diameter dimension 2. The entries with
    // -1 must neither highlight anything nor be accepted by a click.
    for (const Hover h : {Hover{ext, 0}, Hover{aux, 2}, Hover{dimLine, -1}, Hover{valueText, -1}, Hover{{90, -40}, -1}}) {
        SCOPED_TRACE(testing::Message() << h.at.x << "," << h.at.y);
        moveTo(h.at);
        if (h.index < 0) {
            EXPECT_EQ(op->m_navi.m_uNaviEnt, 0u);
            // Just the refused places are clicked here. Clicking a real host would move the
            // command to point 1 and spoil the hovers that follow.
            clickAt(h.at);
            EXPECT_EQ(op->ckGetPoint(), 0) << "not a host";
            continue;
        }
        EXPECT_EQ(op->m_navi.m_uNaviEnt, 256u);
        EXPECT_EQ(op->m_navi.m_iSnapEnt[0], h.index);
    }

    // On the extension line (vertical at x = 0): the text runs along it at the click's foot.
    clickAt(ext);
    ASSERT_EQ(op->ckGetPoint(), 1);
    typeText(QStringLiteral("E"));
    // Away from the edit box: the text stands on the side of the cursor.
    clickAt({ext.x - 20, ext.y});
    ASSERT_EQ(op->ckGetPoint(), 2);
    clickAt({ext.x - 20, ext.y + 1});
    ASSERT_EQ(entityCount(), dims + 1);
    CZlAText* text = textAt(dims);
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->m_vtRef.x, 0.0, 1e-6);
    // The reference point is the foot on the line at the height of the first click. The cursor's
    // shift by 20 to the left and 1 up does not enter it.
    EXPECT_NEAR(text->m_vtRef.y, ext.y, 1e-6);
    EXPECT_NEAR(std::fabs(text->m_font.m_vtDir.y), 1.0, 1e-9) << "along the extension line";

    // On the auxiliary arc: from the arc's point along its tangent there.
    clickAt(aux);
    ASSERT_EQ(op->ckGetPoint(), 1);
    // The points are copied because the clicks below move the command on, while the position is
    // still needed after the text is written.
    const tagDVT2D p0 = op->m_pvtPoint[0];
    EXPECT_NEAR(std::hypot(p0.x, p0.y - 60.0), std::hypot(14.142, 14.142), 1e-6) << "on the auxiliary arc";
    const tagDVT2D h0 = op->m_vtHost[0], h1 = op->m_vtHost[1];
    EXPECT_NEAR(textLen(h0, h1), 100.0, 1e-6);
    // The dot product of the host direction and the radius to the picked point is zero exactly
    // when the two are perpendicular, which is what a tangent requires.
    EXPECT_NEAR((h1.x - h0.x) * (p0.x - 0.0) + (h1.y - h0.y) * (p0.y - 60.0), 0.0, 1e-6) << "tangential";
    typeText(QStringLiteral("A"));
    clickAt({aux.x - 20, aux.y + 20});
    ASSERT_EQ(op->ckGetPoint(), 2);
    clickAt({aux.x - 20, aux.y + 21});
    ASSERT_EQ(entityCount(), dims + 2);
    EXPECT_NEAR(textAt(dims + 1)->m_vtRef.x, p0.x, 1e-6);
    EXPECT_NEAR(textAt(dims + 1)->m_vtRef.y, p0.y, 1e-6);
    view->repaint();
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opnote_text_dimension.png"))));
}

// The pick on an extension line at any scale: point 0 on the line, the host line along it.
TEST_F(TextTest, ExtensionLineHostHoldsAtEveryScale) {
    // Coordinates and paper scale are multiplied by s and the zoom is divided by it. The offset
    // beside the line therefore looks the same in all passes: 0.3 * s * 4 / s = 1.2.
    for (const double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        base()->ckGetCZlEnv()->ckSetPScaleEx(s);
        base()->ckOnCmdBegin(1, 0, nullptr);
        const tagDVT2D origin{-500.0 * s, 300.0 * s};
        CZlDiml* diml = dimltest::makeDiml(group(), origin, {origin.x + 40 * s, origin.y}, {origin.x, origin.y + 10 * s});
        // Dimensions of earlier passes remain in the drawing, so the index of the new one is noted
        // before it is inserted.
        const int index = group()->ckGetEntCn();
        group()->ckInc(diml, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        setScale(4.0 / s, {origin.x + 10 * s, origin.y + 5 * s});
        auto* op = startSheetRow<CKOpInText>(kTextCmd);
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(pickFromButton(61, 1));
        // Half way up the second extension line, a little beside it.
        const tagDVT2D at{origin.x + 40 * s + 0.3 * s, origin.y + 5 * s};
        moveTo(at);
        EXPECT_EQ(op->m_navi.m_uNaviEnt, 256u);
        EXPECT_EQ(op->m_navi.m_iSnapEnt[0], index);
        clickAt(at);
        ASSERT_EQ(op->ckGetPoint(), 1);
        const tagDVT2D p0 = op->m_pvtPoint[0];
        EXPECT_NEAR(p0.x, origin.x + 40 * s, 1e-9 * s);
        EXPECT_NEAR(p0.y, at.y, 0.2 * s) << "the foot of the click";
        // Equal x at both host points makes the host vertical, so it follows the extension line
        // and not the dimension line.
        EXPECT_NEAR(op->m_vtHost[0].x, op->m_vtHost[1].x, 1e-9 * s) << "the host runs up the line";
        // The command is left at point 1 with a host picked; Escape drops that state before the
        // next pass starts.
        keyClick(Qt::Key_Escape);
    }
    base()->ckGetCZlEnv()->ckSetPScaleEx(1.0);
}

// The drag menu's value request exchanges nothing and shows the page that serves it.
TEST_F(TextTest, ValueRequestPostsTheSheetCodesAndExchangesNothing) {
    struct Case {
        UINT id;
        int index;
    };
    for (const Case c : {Case{kTextCmd, 0}, Case{kTextCmd, 1}, Case{kTextMarkupCmd, 1}}) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.index);
        auto* op = startSheetRow<CKOpInText>(c.id);
        ASSERT_NE(op, nullptr);
        // Pending messages from the start of the command are worked off first, so that they do not
        // blur the count below.
        spin(20);
        op->m_nMethod = CKOpInText::PLACE_LEFT;
        CKPropSheet* sheet = op->ckGetPropSheet();
        ASSERT_NE(sheet, nullptr);
        // The counter is read on both sides of the request without letting the event loop run, so
        // the difference of two comes from the request itself.
        const int before = tvui::PostedMessageCount(sheet, CKPropSheet::kSheetMessage);
        CKCmdPack pack(2, c.index, int(c.id));
        pack.m_pValues->ckSetValue(0, 0.0);
        zilmsg::OpParam message{int(c.id), &pack};
        zilmsg::send(message);
        EXPECT_EQ(tvui::PostedMessageCount(sheet, CKPropSheet::kSheetMessage), before + 2);
        // The method was set by hand beforehand, so a request that took its value 0 as an entry
        // would show up as a changed method.
        EXPECT_EQ(op->m_nMethod, CKOpInText::PLACE_LEFT) << "no value taken";
        spin(20);
    }
}

// The text family's style file sets the font (and the attributes from the drawing's defaults);
// an all-items file only the attributes.
constexpr double kThirtyDeg = 0.52359877559829887;

TEST_F(TextTest, StyleLoadTakesTheTextFamilyFileOrTheAttributes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The style is built in a copy of the drawing's defaults. The drawing keeps its own values,
    // and the checks can tell whether a value came from the file or from the drawing.
    CZlDef def(*base()->thisDef());
    def.ckSetDefColor(MCOLOR(5));
    def.ckSetDefPen(3);
    def.ckSetDefColorC(19);
    ZlDefText* t = def.ckGetDefText();
    t->m_byKind = 9;
    // As the checks below show, values 0 to 3 are height, width, character pitch and line pitch,
    // and value 5 is the writing angle in radians.
    t->m_dVal[0] = 7.5;
    t->m_dVal[1] = 6.0;
    t->m_dVal[2] = 0.5;
    t->m_dVal[3] = 2.0;
    t->m_dVal[5] = kThirtyDeg;
    t->m_byE[2] = 2; // clip
    CkProfileInitValue writer(base());
    struct Case {
        int family;
        bool font;
    };
    setScale(4.0, {20, 10});
    for (const Case c : {Case{4, true}, Case{0, false}}) {
        SCOPED_TRACE(c.family);
        const QString file = QDir(dir.path()).filePath(QStringLiteral("style%1").arg(c.family) +
                                                       CkProfileInitValue::FamilyExt(c.family));
        ASSERT_TRUE(writer.WriteData(&def, file, c.family));
        auto* op = startSheetRow<CKOpInText>(kTextCmd);
        ASSERT_NE(op, nullptr);
        // The font from before the load is the reference for the all-items file, which must leave
        // height and placement alone.
        const _CZlFont before = op->m_font;
        // A colour chosen before the load.
        op->m_text.m_mcColor1.setIndex(7);
        {
            // The chooser answers the file dialog just within this block, so the clicks that
            // follow run without it.
            curvetest::ChosenFile chooser(file);
            ASSERT_TRUE(clickBar(57));
            ASSERT_EQ(chooser.requests.size(), 1u);
        }
        // A text-family file holds no attributes: the drawing's defaults stand for them.
        const CZlDef* own = base()->thisDef();
        // The expected colour depends on the file: the text family's file carries none, so the
        // drawing's default applies, while the all-items file brings its 5. In both cases the 7
        // chosen by hand is to be replaced.
        const int colour = c.font ? own->ckGetDefColor().m_wIndex : 5;
        EXPECT_EQ(op->m_text.m_mcColor1.m_wIndex, colour);
        EXPECT_EQ(op->m_text.m_byPen1, c.font ? own->ckGetDefPen() : 3);
        EXPECT_EQ(op->m_text.m_byColorC, c.font ? own->ckGetDefColorC() : 19);
        EXPECT_EQ(op->m_text.m_byLType, 0) << "texts keep no line type";
        if (c.font) {
            EXPECT_EQ(op->m_font.m_byPlace, 9);
            EXPECT_DOUBLE_EQ(op->m_font.m_dHeight, 7.5);
            EXPECT_DOUBLE_EQ(op->m_font.m_dWidth, 6.0);
            EXPECT_DOUBLE_EQ(op->m_font.m_dCharPitch, 0.5);
            EXPECT_DOUBLE_EQ(op->m_font.m_dLinePitch, 2.0);
            EXPECT_NEAR(op->m_font.m_vtDir.x, std::cos(kThirtyDeg), 1e-9);
            // The angle of 30 degrees becomes a direction vector with x = 0.866 and y = sin 30 =
            // 0.5.
            EXPECT_NEAR(op->m_font.m_vtDir.y, 0.5, 1e-9);
            EXPECT_TRUE(op->m_font.ckIsClipText());
        } else {
            EXPECT_DOUBLE_EQ(op->m_font.m_dHeight, before.m_dHeight);
            EXPECT_EQ(op->m_font.m_byPlace, before.m_byPlace);
        }
        // The next text is written with it.
        const int n = entityCount();
        clickAt({0, 0});
        clickAt({10, 10});
        ASSERT_EQ(entityCount(), n + 1);
        CZlAText* text = textAt(n);
        EXPECT_EQ(text->m_mcColor1.m_wIndex, colour);
        EXPECT_DOUBLE_EQ(text->m_font.m_dHeight, op->m_font.m_dHeight);
        EXPECT_EQ(text->m_font.m_byPlace, op->m_font.m_byPlace);
    }
}

TEST_F(TextTest, TabsAndWrappingFollowTheTextDefaults) {
    struct Case {
        int tab, wrap;
        QString file, written;
    };
    // This character takes no part in the wrap count: with a width of 5 the line holds it and five
    // letters, "ab" and "cde", before the break.
    const QString mark = QString(QChar(0xE082));
    // A tab becomes a fixed number of blanks, and 0 removes it. The wrap width counts characters
    // since the last line break, so after "abc" and a break the count starts again and "abcdefg"
    // splits after five.
    const Case cases[] = {
        {4, 80, QStringLiteral("a\tb"), QStringLiteral("a    b")},
        {0, 80, QStringLiteral("a\tb\t"), QStringLiteral("ab")},
        {2, 5, QStringLiteral("abcdefgh"), QStringLiteral("abcde\r\nfgh")},
        {2, 5, QStringLiteral("abc\r\nabcdefg"), QStringLiteral("abc\r\nabcde\r\nfg")},
        {2, 5, QStringLiteral("ab") + mark + QStringLiteral("cdef"), QStringLiteral("ab") + mark + QStringLiteral("cde\r\nf")},
    };
    setScale(4.0, {20, 10});
    ZlDefText* defaults = base()->thisDef()->ckGetDefText();
    // The defaults are changed in place in the drawing, so the whole structure is copied here and
    // written back after the loop.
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
        // The entered string keeps the file's content as read; tabs and wrapping are applied to
        // the string of the text to be written.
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
    // Without a leading mark the bytes are read as code page 932, where 81 60 is U+FF5E; other
    // Shift_JIS tables give U+301C for it. A file with nothing but the mark is a valid empty text,
    // whereas a missing file reports 3045.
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
        // This marker tells a failed read, which must leave the entered text alone, from an empty
        // file, which replaces it with an empty string.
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
        // The folder is remembered without the file name and ends in a slash.
        EXPECT_EQ(CkProfileWorkMemo().GetLastTextDataPath(), m_dir.path() + QLatin1Char('/'));
        // There is nothing to place for an empty text, so the clicks are left out.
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
    // Confirming the dialog without a file has its own message, 3044, distinct from the 3045 of a
    // file that is not there.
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
    // The newer entry goes to the front. Its line break is stored as the single character
    // kInTextLineBreak, which is turned back into \r\n when the command starts from it.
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

// In numbering mode a single click writes the pending number and moves to the next. The pending
// string follows undo and redo: after 1 and 2 it is 3, undo makes it 2, and redo makes it 3 again.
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
    // The mode carries over to a newly started command but the counter does not, so the text at
    // (10, 0) reads 1 although 3 was written before.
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
    // The character lies outside the basic plane, so the string holds two code units and could be
    // cut in half by a limit that counts units.
    const QString pair = QStringLiteral("\U0001F600");
    // With one unit left before the limit the pair does not fit and is dropped whole, giving
    // kInTextMax - 1. With two units left it fits exactly, and just the final "b" is lost.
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
    // Cancelling leaves the entered text alone, and so does confirming an empty field. A typed
    // text replaces it.
    for (const Answer a : {Answer{IDCANCEL, QStringLiteral("x"), QStringLiteral("Text")},
                           Answer{IDOK, QString(), QStringLiteral("Text")},
                           Answer{IDOK, QStringLiteral("一行目\r\n二行目"), QStringLiteral("一行目\r\n二行目")}}) {
        int shown = 0;
        int limit = 0;
        QString start;
        // The handler stands in for the user while the dialog is modal. Dialogs of another type
        // are cancelled, which leaves the shown counter at 0.
        const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
            auto* dlg = dynamic_cast<CDlgTxLead*>(r.dialog);
            if (!dlg) return IDCANCEL;
            ++shown;
            limit = dlg->m_nMaxLength;
            auto* edit = dynamic_cast<CqnEditML*>(tvui::GetDlgItem(dlg, CDlgTxLead::IDC_EDIT_STR));
            if (edit) {
                start = edit->toPlainText();
                // The edit control separates lines with \n, so the text is converted on the way
                // in; the command is expected to return it with \r\n.
                edit->setPlainText(QString(a.typed).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            }
            return a.button;
        });
        ASSERT_TRUE(clickBar(52));
        // The handler refers to locals of this pass by reference, so it is taken out again before
        // they go out of scope.
        plat::setModalDialogHandler(old);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(limit, kInTextMax);
        EXPECT_EQ(start, QStringLiteral("Text"));
        EXPECT_EQ(op->m_strEntered, a.entered);
        // The next pass expects the dialog to open with "Text", so a replaced string is set back.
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
        // One number has been written, so the dialog must open with 2, the number due next, and
        // not with the original start of 1.
        start = dlg->m_nStart;
        dlg->m_nStart = 7;
        dlg->m_nWidth = 3;
        dlg->m_bFullWidth = 1;
        dlg->m_nIncDigit = 2;
        // Into the dialog's controls, which its OK reads.
        dlg->UpdateData(FALSE);
        return IDOK;
    });
    ASSERT_TRUE(clickBar(52));
    plat::setModalDialogHandler(old);
    EXPECT_EQ(start, 2) << "the counter itself";
    // Start 7 with width 3 is padded with zeros to three digits, and full width turns them into
    // wide characters. The increment of 2 then makes the following number 9.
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
    // Button 6 shows the attribute page and button 5 goes back. Controls of the hidden page are
    // gone, so a lookup finds 61 on page 0 and 32 on page 1.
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
    // The top menu is owned here and owns its submenu, so the popup pointer taken from it below
    // must not be used longer than this object lives.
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
