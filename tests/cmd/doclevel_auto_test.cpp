// The automation operations of the document: the status they hand back, the point they make
// current, and closing the document with or without its modified flag.

#include "doclevel_support.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"

namespace doclevel {

TEST_F(LevelTest, AutomationWhileLockedReturnsMinusOneAndTheGivenPointBecomesCurrent) {
    for (double s : {1e-3, 1.0, 1e7}) {
        doc->m_bCmdLock = 1;
        double x = 3 * s, y = -4 * s;
        EXPECT_EQ(doc->XOpGetPoint(0, &x, &y), -1);
        EXPECT_EQ(x, 3 * s);
        EXPECT_EQ(y, -4 * s);
        tagDVT2D cur{};
        doc->ckGetVtCurr(cur);
        EXPECT_EQ(cur.x, 3 * s);
        EXPECT_EQ(cur.y, -4 * s);
        for (int status : {doc->XOpSelect(9), doc->XOpSelLoop(0), doc->XOpSelOutline(0), doc->XOpExecParam(0),
                           doc->XOpExecParamEx(0, QStringLiteral("a.prm"), 1), doc->XOpExecPattern(0)})
            EXPECT_EQ(status, -1);
        doc->m_bCmdLock = 0;
    }
    QString text = QStringLiteral("x");
    EXPECT_EQ(doc->XOpGetText(0, &text), -1);
    EXPECT_EQ(doc->XOpGetText(7, nullptr), -1);
}

TEST_F(LevelTest, AutomationCommandsWithoutAnOperationReturnAtOnce) {
    // 1444 makes no operation: the wait ends at once with the loop's initial status.
    const int pattern = doc->XOpExecPattern(0);
    EXPECT_EQ(pattern, 2);
    // A point request whose command takes no wait without the automation start keeps the caller's point.
    double x = 12.5, y = 0.25;
    const int status = doc->XOpGetPoint(0, &x, &y);
    EXPECT_NE(status, 1);
    EXPECT_EQ(x, 12.5);
    tagDVT2D cur{};
    doc->ckGetVtCurr(cur);
    EXPECT_EQ(cur.x, 12.5);
    EXPECT_EQ(cur.y, 0.25);
}

TEST_F(LevelTest, QuitKeepingTheModifiedFlagLetsTheCloseAsk) {
    addLine({0, 0}, {1, 1});
    doc->SetModifiedFlag(TRUE);
    answerBoxes(IDCANCEL);
    const int open = m_app->ckGetDocCn();
    doc->cxQuitDB(1);
    EXPECT_TRUE(doc->IsModified());
    spin(50);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].text.endsWith(QStringLiteral("への変更を保存しますか?")));
    EXPECT_EQ(m_app->ckGetDocCn(), open) << "cancelled";
}

TEST_F(LevelTest, AppendWorkDatabaseKeepsItsInputsForThePlacement) {
    // The placing command takes the work database over; the other inputs stay for it.
    auto* work = new CZlBase(1);
    doc->cmdAppendWorkDB(work, 1, 2.5, -1e7, QStringLiteral("BOLT"), 1);
    EXPECT_EQ(CZilDoc::s_appendWorkDB.base, nullptr);
    EXPECT_EQ(CZilDoc::s_appendWorkDB.mode, 1);
    EXPECT_EQ(CZilDoc::s_appendWorkDB.value1, 2.5);
    EXPECT_EQ(CZilDoc::s_appendWorkDB.value2, -1e7);
    EXPECT_EQ(CZilDoc::s_appendWorkDB.name, QStringLiteral("BOLT"));
    doc->m_bCmdLock = 1;
    EXPECT_EQ(doc->cmdAppendWorkDB(base(), 0, 0, 0, QString(), 0), -1);
    doc->m_bCmdLock = 0;
    CZilDoc::s_appendWorkDB = {};
}

} // namespace doclevel
