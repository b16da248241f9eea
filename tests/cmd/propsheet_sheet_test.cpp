// The sheet: building, keeping and rebuilding page sets, the sheet message with its codes,
// the deferred refresh, and messages left behind by an operation that ended.

#include "propsheet_support.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include <new>

using namespace sheettest;

namespace {

using PropSheet = SheetTest;

TEST_F(PropSheet, SameOperationKeepsPagesAndTabNewOneRebuilds) {
    auto* op = begin(new PageOp(10401, {10031, 10006, 10002}, 1));
    CKPropSheet* s = sheet();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetPageCount(), 3);
    EXPECT_EQ(s->GetActiveIndex(), 1);
    QPointer<CqnPropertyPage> pages[3] = {s->GetPage(0), s->GetPage(1), s->GetPage(2)};
    s->SetActivePage(2);
    ASSERT_TRUE(sheetFrame()->ckChangeOpe(doc, op, 0));
    for (int i = 0; i < 3; ++i) { EXPECT_EQ(s->GetPage(i), pages[i].data()) << i; }
    EXPECT_EQ(s->GetActiveIndex(), 2);

    // Another operation, the same kinds and title: new pages, its own active page.
    begin(new PageOp(10401, {10031, 10006, 10002}, 0));
    for (int i = 0; i < 3; ++i) { EXPECT_TRUE(pages[i].isNull()) << i; }
    ASSERT_EQ(s->GetPageCount(), 3);
    EXPECT_EQ(s->GetActiveIndex(), 0);
    EXPECT_EQ(s->ckGetTitleID(), 10401u);
}

TEST_F(PropSheet, PageListsThatGiveTheDocumentPageOrSkipKinds) {
    struct Row {
        UINT title;
        std::vector<int> kinds;
        int active;
        int pages;
        int expectActive;
        UINT expectTitle;
        bool frameShown;
    } rows[] = {
        {10401, {}, 0, 1, 0, 6001, false},                    // count 0
        {0, {10031, 10002}, 1, 1, 0, 6001, false},             // title 0
        {10401, {10003, 10031, 99999, 10002}, 1, 2, 1, 10401, true}, // 10003 and 99999 skipped
        {10401, {10003, 10004}, 0, 1, 0, 10401, false},        // nothing made: the document page, hidden
        {10401, {10031, 10002}, -1, 2, 0, 10401, true},        // active -1
        {10401, {10031, 10002}, 2, 2, 0, 10401, true},         // active = count
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "title " << r.title << " kinds " << r.kinds.size() << " active " << r.active);
        begin(new PageOp(r.title, r.kinds, r.active));
        CKPropSheet* s = sheet();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetPageCount(), r.pages);
        EXPECT_EQ(s->GetActiveIndex(), r.expectActive);
        EXPECT_EQ(s->ckGetTitleID(), r.expectTitle);
        if (r.pages == 1 && !r.frameShown) {
            EXPECT_EQ(s->ckGetPageKind(s->ckGetActivePage()), CKPropSheet::kDocPageKind);
        }
        EXPECT_EQ(bool(sheetFrame()->ckIsVisible()), r.frameShown);
    }
}

TEST_F(PropSheet, DeferredRefreshFoldsBurstsAndImmediateOneStopsIt) {
    auto* op = begin(new PageOp(10401, {10031}, 0));
    StubPage* page = stub(0);
    ASSERT_NE(page, nullptr);
    page->modes.clear();
    for (int i = 0; i < 10; ++i) op->ckRefreshPropSheet(0, 1);
    spin(0);
    EXPECT_EQ(sheet()->TimerInterval(CKPropSheet::kRefreshTimer), CKPropSheet::kRefreshMs);
    EXPECT_TRUE(page->modes.empty());
    EXPECT_TRUE(sheet()->FireTimer(CKPropSheet::kRefreshTimer));
    EXPECT_EQ(page->count(-1), 1);
    EXPECT_EQ(page->modes.size(), 1u);
    EXPECT_FALSE(sheet()->FireTimer(CKPropSheet::kRefreshTimer));

    // 0x60001 while the timer runs: refreshed at once, the timer stopped.
    page->modes.clear();
    op->ckRefreshPropSheet(0, 1);
    spin(0);
    ASSERT_NE(sheet()->TimerInterval(CKPropSheet::kRefreshTimer), 0u);
    EXPECT_EQ(sendSheet(0x60001, op), 1);
    EXPECT_EQ(page->count(0), 1);
    EXPECT_EQ(sheet()->TimerInterval(CKPropSheet::kRefreshTimer), 0u);

    // 0x60000: only a page that refreshes on show.
    page->modes.clear();
    page->m_updateOnShow = FALSE;
    EXPECT_EQ(sendSheet(0x60000, nullptr), 1);
    EXPECT_TRUE(page->modes.empty());
    page->m_updateOnShow = TRUE;
    EXPECT_EQ(sendSheet(0x60000, nullptr), 1);
    EXPECT_EQ(page->count(-1), 1);
}

// A message posted for an operation that has ended (replaced, deleted, or followed by a new
// one at the same address) is answered with 0 and touches nothing.
TEST_F(PropSheet, MessagesOfEndedOperationsDoNothing) {
    auto* first = begin(new PageOp(10401, {10031}, 0));
    const LPARAM oldSerial = LPARAM(first->ckGetSerial());
    auto* second = begin(new PageOp(10401, {10031}, 0));
    StubPage* page = stub(0);
    ASSERT_NE(page, nullptr);
    page->modes.clear();
    EXPECT_EQ(tvui::SendMessage(sheet(), CKPropSheet::kSheetMessage, 0x60001, oldSerial), 0);
    EXPECT_EQ(tvui::SendMessage(sheet(), CKPropSheet::kSheetMessage, 0x80000, oldSerial), 0);
    EXPECT_TRUE(page->modes.empty());
    EXPECT_EQ(sendSheet(0x60001, second), 1);
    EXPECT_EQ(page->count(0), 1);

    // A new command made where the old one was: the page is bound to it as the sheet would
    // bind it, and the old message still names the old command.
    alignas(PageOp) unsigned char storage[sizeof(PageOp)];
    auto* a = new (storage) PageOp(10401, {10031}, 0);
    ASSERT_TRUE(a->ckInitialize(doc, doc, base(), int(kTestCmdId), 0, 0));
    CKOperate* saved = doc->m_pOperate;
    doc->m_pOperate = a;
    page->ckSetDocOpe(doc, a);
    ASSERT_TRUE(CKPropSheet::ckPostSheetMessage(sheet(), 0x60001, a));
    a->~PageOp();
    auto* b = new (storage) PageOp(10401, {10031}, 0);
    ASSERT_TRUE(b->ckInitialize(doc, doc, base(), int(kTestCmdId), 0, 0));
    ASSERT_EQ(static_cast<void*>(a), static_cast<void*>(b));
    doc->m_pOperate = b;
    page->modes.clear();
    spin(0);
    EXPECT_TRUE(page->modes.empty());
    EXPECT_EQ(sendSheet(0x60001, b), 1);
    EXPECT_EQ(page->count(0), 1);
    doc->m_pOperate = saved;
    page->ckSetDocOpe(doc, saved);
    b->~PageOp();
}

TEST_F(PropSheet, ClickPageKindBarAndFocusCodes) {
    auto* op = begin(new PageOp(10401, {10031, 10002}, 0));
    StubPage* page = stub(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(sendSheet(0x70000 | 503, op), 1);
    EXPECT_EQ(sendSheet(0x70000 | 999, op), 1);
    ASSERT_EQ(page->commands.size(), 1u);
    EXPECT_EQ(page->commands[0], 503u);
    EXPECT_EQ(sendSheet(0x30000 | 10002, op), 1);
    EXPECT_EQ(sheet()->GetActiveIndex(), 1);
    EXPECT_EQ(sendSheet(0x30000 | 10005, op), 1);
    EXPECT_EQ(sheet()->GetActiveIndex(), 1);
    EXPECT_EQ(sendSheet(0xA0000, op), 0);
    EXPECT_EQ(sendSheet(0x90000 | 142, op), 1);
    // Code 1 hides and shows the frame.
    EXPECT_EQ(sendSheet(0x10000, op), 1);
    EXPECT_FALSE(sheetFrame()->ckIsVisible());
    EXPECT_EQ(sendSheet(0x10001, op), 1);
    EXPECT_TRUE(sheetFrame()->ckIsVisible());
}

// Code 9 dispatches the waiting events; a quit among them ends the answer with 0 and still
// ends the application's loop.
TEST_F(PropSheet, FocusCodeLeavesAQuitToTheLoop) {
    auto* op = begin(new PageOp(10401, {10031}, 0));
    LRESULT answer = -1;
    bool ranBefore = false;
    QTimer::singleShot(0, qApp, [&] {
        QMetaObject::invokeMethod(qApp, [&] { ranBefore = true; }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
        answer = sendSheet(0x90000 | 142, op);
    });
    const int code = QApplication::exec();
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(ranBefore);
    EXPECT_EQ(answer, 0);
}

TEST_F(PropSheet, DroppingTheSheetRemovesItsQueuedMessages) {
    auto* op = begin(new PageOp(10401, {10031}, 0));
    CKPropSheet* s = sheet();
    for (int i = 0; i < 3; ++i) op->ckRefreshPropSheet(1, 1);
    EXPECT_EQ(tvui::PostedMessageCount(s, CKPropSheet::kSheetMessage), 3);
    op->ckSetPropSheet(nullptr);
    EXPECT_EQ(tvui::PostedMessageCount(s, CKPropSheet::kSheetMessage), 0);
}

} // namespace
