// The style load of the line, circle, ellipse, elliptic-arc, free-curve and hole-symbol commands.

#include "opcurve_support.h"

#include "cmd/ops/draw/op_in_bspline.h"
#include "cmd/ops/draw/op_in_hole.h"
#include "cmd/ops/draw/op_in_oval.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/profile_work_memo.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using curvetest::ChosenFile;
using curvetest::CurveTest;

// Writes two style files into a temporary folder and loads them through the commands' style
// buttons, with ChosenFile standing in for the user's choice of file. One file holds all items and
// must reach the general attributes of each listed command. The other holds hole settings only and
// must change just the second colour, second pen and overhang of the hole symbol. Both are written
// in SetUp from a changed copy of the drawing's defaults, so the loaded values can be told from
// the drawing's own.
class StyleTest : public CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_dir.isValid());
        // An all-items file whose general attributes differ from the drawing's, and a hole file.
        CZlDef def(*base()->thisDef());
        def.ckSetDefColor(MCOLOR(5));
        def.ckSetDefPen(6);
        def.ckSetDefLType(4);
        def.ckSetDefColorC(19);
        def.ckSetDefRCMode(1);
        def.ckSetDefHole(7, MCOLOR(3), 2.5);
        CkProfileInitValue writer(base());
        // The extension and the last argument of WriteData name the same family: 0 for all items,
        // 1 for holes.
        allItems = QDir(m_dir.path()).filePath(QStringLiteral("all") + CkProfileInitValue::FamilyExt(0));
        holes = QDir(m_dir.path()).filePath(QStringLiteral("holes") + CkProfileInitValue::FamilyExt(1));
        ASSERT_TRUE(writer.WriteData(&def, allItems, 0));
        ASSERT_TRUE(writer.WriteData(&def, holes, 1));
    }
    QString allItems, holes;

private:
    // QTemporaryDir deletes the folder when destroyed; as a member it keeps the files for the
    // whole test.
    QTemporaryDir m_dir;
};

TEST_F(StyleTest, ButtonLoadsTheStyleIntoTheCommandsAttribute) {
    // The hole-symbol command has its style button at 51, the others at 60.
    const struct {
        UINT id;
        int button;
    } rows[] = {{1091, 60}, {1102, 60}, {1141, 60}, {1155, 60}, {1171, 60}, {1172, 51}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        CKOperate* op = startRow<CKOperate>(r.id);
        ASSERT_NE(op, nullptr);
        _CZlEntAttr* attr = op->ckGetEntAttr(0);
        // Set beforehand so that the load has to clear it; otherwise the flag check below could
        // pass without any load.
        attr->m_wFlag |= _CZlEntAttr::CLINE;
        {
            // The prepared answer holds only inside this block, which ends before the attributes
            // are checked.
            ChosenFile chooser(allItems);
            ASSERT_TRUE(clickBar(r.button));
            EXPECT_EQ(chooser.requests.size(), 1u);
        }
        EXPECT_EQ(attr->m_mcColor1, MCOLOR(5));
        EXPECT_EQ(attr->m_byPen1, 6);
        EXPECT_EQ(attr->m_byLType, 4);
        EXPECT_EQ(attr->m_byColorC, 19);
        EXPECT_EQ(attr->m_wFlag & _CZlEntAttr::CLINE, 0);
        CkProfileWorkMemo memo;
        // The path is remembered per row id, and it is the folder, not the file itself.
        EXPECT_EQ(memo.GetLastStylePath(r.id), QFileInfo(allItems).absolutePath());
    }
}

TEST_F(StyleTest, HoleFileGivesTheCentreLinesAndOverhang) {
    CKOpInHole* op = startRow<CKOpInHole>(1172);
    ASSERT_NE(op, nullptr);
    // Kept for comparison: the file was written from defaults whose general pen is 6, and that
    // value must not come through.
    const int pen1 = op->m_hole.m_byPen1;
    {
        ChosenFile chooser(holes);
        ASSERT_TRUE(clickBar(51));
    }
    EXPECT_EQ(op->m_hole.m_mcColor2, MCOLOR(3));
    EXPECT_EQ(op->m_hole.m_byPen2, 7);
    EXPECT_DOUBLE_EQ(op->m_dOverhang, 2.5);
    EXPECT_EQ(barText(168).toDouble(), 2.5);
    // The first attribute set is not the hole file's.
    EXPECT_EQ(op->m_hole.m_byPen1, pen1);
    // An unreadable file changes nothing.
    answerBoxes(IDOK);
    // Differs from the 7 loaded before, so a second load of the hole values would show.
    op->m_hole.m_byPen2 = 2;
    {
        ChosenFile chooser(QDir(QFileInfo(holes).absolutePath()).filePath(QStringLiteral("gone.txt")));
        op->ckSetCmdValue(50, 0, 0);
    }
    EXPECT_EQ(op->m_hole.m_byPen2, 2);
    EXPECT_DOUBLE_EQ(op->m_dOverhang, 2.5);
    clickAt({0, 0});
    ASSERT_EQ(entityCount(), 1);
    // The loaded overhang also reaches the placed entity, as its m_dExtLen.
    EXPECT_DOUBLE_EQ(dynamic_cast<CZlHole*>(entity(0))->m_dExtLen, 2.5);
}

} // namespace
