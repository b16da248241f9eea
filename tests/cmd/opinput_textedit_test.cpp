// The in-place text edit typed into key by key: the command sees "AA" for the first two
// characters and the real text from the third on; the edit's font is the installed face the
// text drawing resolves the gothic face to.

#include "opinput_support.h"

#include "cmd/app/view.h"
#include "db/text/font_subst.h"
#include "ui/kit/qn_edit.h"

#include <QFontInfo>
#include <QTest>

namespace opinput {

TEST_F(InputTest, TypedTextReachesTheCommandFromTheThirdCharacter) {
    PointOp* op = startPoints();
    op->ckSetView(view);
    const tagDVT2D corners[4] = {{0, 0}, {40, 0}, {40, 10}, {0, 10}};
    op->ckActiveTextEdit(corners, QString(), view, 0, -1.0);
    CqnEditJ* edit = view->ckGetTextEditCtrl();
    ASSERT_TRUE(edit->isEnabled());
    edit->setFocus();
    op->edits.clear();
    QTest::keyClicks(edit, QStringLiteral("xyzw"));
    EXPECT_EQ(op->edits, (std::vector<QString>{QStringLiteral("AA"), QStringLiteral("AA"), QStringLiteral("xyz"),
                                               QStringLiteral("xyzw")}));
    EXPECT_EQ(view->ckGetTextEditCols(), 4);
    // Deleting back to two characters shows "AA" again.
    op->edits.clear();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(op->edits, (std::vector<QString>{QStringLiteral("xyz"), QStringLiteral("AA")}));
}

TEST_F(InputTest, TextEditFontIsTheResolvedGothicFace) {
    const QString resolved = kResolveFontFace(QStringLiteral("ＭＳ ゴシック"));
    if (resolved.isEmpty()) GTEST_SKIP() << "no Japanese gothic face is installed";
    PointOp* op = startPoints();
    op->ckSetView(view);
    const tagDVT2D corners[4] = {{0, 0}, {60, 0}, {60, 15}, {0, 15}};
    op->ckActiveTextEdit(corners, QStringLiteral("全角"), view, 2, -1.0);
    const QFont font = view->ckGetTextEditCtrl()->font();
    EXPECT_EQ(font.family(), resolved);
    // The face is installed: Qt's matching lands on it, not on a fallback.
    EXPECT_EQ(QFontInfo(font).family(), resolved);
}

} // namespace opinput
