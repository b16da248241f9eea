// The document's property-sheet functions over its sheet frame: switching with the active
// document, showing, hiding, the toggles of 1016, 1023 and 1019 with their update handlers,
// destroying only one's own frame, restoring with the pin switch.

#include "selundo_support.h"

#include <QPointer>

using namespace selundotest;

namespace {

// Pages the sheet can show: the document page, then the document page again.
constexpr int kShownPages[] = {10001, 10001, 10001, 10001};

// An operation offering a sheet of id with count pages.
class SheetOp : public CKOperate {
public:
    SheetOp(int id, int count) : m_id(id), m_count(count) {}
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override {
        if (count) *count = m_count;
        if (pageIds) *pageIds = m_count > 0 ? kShownPages : nullptr;
        if (show) *show = 0;
        return m_id;
    }
    int m_id;
    int m_count;
};

SheetOp* giveSheetOp(CZilDoc* doc, int id, int count) {
    auto* op = new SheetOp(id, count);
    delete doc->m_pOperate;
    doc->m_pOperate = op;
    return op;
}

// An update request that keeps the check mark it was given.
class CheckUI : public CCmdUI {
public:
    void SetCheck(int value) override {
        check = value;
        CCmdUI::SetCheck(value);
    }
    int check = -1;
};

class PropertySheet : public SelUndoTest {};

TEST_F(PropertySheet, InactiveDocumentOnlyHidesItsSheet) {
    CZilDoc* a = open();
    CZilDoc* b = open();
    ASSERT_EQ(CZilDoc::s_ckGetActiveDocument(), b);
    giveSheetOp(a, 2001, 1);
    CKSheetFrame* sheet = giveSheet(a, a);
    sheet->ckShow(8);
    ASSERT_TRUE(sheet->ckIsVisible());
    a->ckChangePropSheet(1, 0);
    EXPECT_EQ(a->m_pSheetFrame, sheet);
    EXPECT_FALSE(sheet->ckIsVisible());
    EXPECT_EQ(sheet->ckGetOpe(), nullptr);
}

// The active document binds its operation and shows a sheet that has pages; the bars follow
// the active document. Without pages the frame is hidden.
TEST_F(PropertySheet, ActiveDocumentSwitchesTheSheet) {
    struct Case {
        int id;
        int show;
        bool visible;
    };
    for (const Case c : {Case{2001, 1, true}, Case{2001, 0, false}, Case{6001, 1, false}, Case{0, 1, false}}) {
        CZilDoc* doc = open();
        SheetOp* op = giveSheetOp(doc, c.id, 1);
        CKSheetFrame* sheet = giveSheet(doc, doc);
        doc->ckChangePropSheet(c.show, 0);
        ASSERT_EQ(doc->m_pSheetFrame, sheet) << c.id;
        EXPECT_EQ(sheet->ckGetOpe(), op) << c.id;
        EXPECT_EQ(bool(sheet->ckIsVisible()), c.visible) << c.id << " " << c.show;
        EXPECT_EQ(sheet->ckGetBarsState(), 8) << c.id;
    }
}

// The first switch makes the frame over the main frame. A frame whose parent is no longer the
// main frame goes, and a new one takes its place.
TEST_F(PropertySheet, FrameMadeAndReplacedWhenItLostItsParent) {
    CZilDoc* doc = open();
    giveSheetOp(doc, 2001, 1);
    doc->ckChangePropSheet(1, 0);
    QPointer<CKSheetFrame> made = doc->m_pSheetFrame;
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->parentWidget(), doc->ckGetMainFrameWnd());
    made->setParent(nullptr);
    doc->ckChangePropSheet(1, 0);
    EXPECT_NE(doc->m_pSheetFrame, made.data());
    EXPECT_NE(doc->m_pSheetFrame, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made.isNull());
}

TEST_F(PropertySheet, DestroyOnlyOwnFrame) {
    CZilDoc* a = open();
    CZilDoc* b = open();
    giveSheetOp(a, 2001, 1);
    QPointer<CKSheetFrame> others = giveSheet(a, b);
    a->ckDestroyPropSheet();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(others.isNull());
    EXPECT_EQ(a->m_pSheetFrame, others.data());
    a->m_pSheetFrame = nullptr;
    delete others.data();

    QPointer<CKSheetFrame> own = giveSheet(a, a);
    a->ckDestroyPropSheet();
    EXPECT_EQ(a->m_pSheetFrame, nullptr);
    EXPECT_EQ(a->ckGetOperate()->ckGetPropSheet(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(own.isNull());
    // Without a frame nothing happens.
    a->ckDestroyPropSheet();
}

// 1016 shows and hides the sheet, the bars stay; 1023 and 1019 hide it only when it shows
// their page, else turn to it.
TEST_F(PropertySheet, Toggles) {
    CZilDoc* doc = open();
    giveSheetOp(doc, 2001, 2);
    CKSheetFrame* sheet = giveSheet(doc, doc);
    doc->OnkProperties();
    EXPECT_TRUE(sheet->ckIsVisible());
    EXPECT_EQ(sheet->ckGetBarsState(), 8);
    doc->OnkProperties();
    EXPECT_FALSE(sheet->ckIsVisible());
    EXPECT_EQ(sheet->ckGetBarsState(), 8);

    struct Step {
        void (CZilDoc::*command)();
        bool visible;
        int page;
    };
    const Step steps[] = {
        {&CZilDoc::OnkProperties2, true, 1}, {&CZilDoc::OnkProperties1, true, 0},
        {&CZilDoc::OnkProperties1, false, 0}, {&CZilDoc::OnkProperties1, true, 0},
        {&CZilDoc::OnkProperties2, true, 1}, {&CZilDoc::OnkProperties2, false, 1},
    };
    for (const Step& s : steps) {
        (doc->*s.command)();
        EXPECT_EQ(bool(sheet->ckIsVisible()), s.visible);
        EXPECT_EQ(sheet->ckGetActivePage(), s.page);
    }
    doc->ckShowPropSheet();
    EXPECT_TRUE(sheet->ckIsVisible());
    doc->OnkHideProp();
    EXPECT_FALSE(sheet->ckIsVisible());
    EXPECT_EQ(sheet->ckGetBarsState(), 0);
}

TEST_F(PropertySheet, UpdateHandlers) {
    struct Case {
        int id;
        int pages;
        bool visible;
        int page;
        // enabled and checked of 1016, 1023, 1019
        bool on[3];
        bool checked[3];
    };
    const Case cases[] = {
        {0, 0, false, 0, {false, false, false}, {false, false, false}},
        {2001, 1, false, 0, {true, true, false}, {false, false, false}},
        {2001, 1, true, 0, {true, true, false}, {true, true, false}},
        {2001, 2, true, 1, {true, true, true}, {true, false, true}},
        {0, 0, true, 0, {false, false, false}, {false, true, false}},
    };
    for (const Case& c : cases) {
        CZilDoc* doc = open();
        giveSheetOp(doc, c.id, c.pages);
        CKSheetFrame* sheet = giveSheet(doc, doc);
        sheet->ckSetActivePage(c.page);
        sheet->ckShow(c.visible ? 8 : 0);
        void (CZilDoc::*handlers[])(CCmdUI*) = {&CZilDoc::OnUpdatekProperties, &CZilDoc::OnUpdatekProperties1,
                                               &CZilDoc::OnUpdatekProperties2};
        for (int k = 0; k < 3; ++k) {
            CheckUI ui;
            // Through a copy: GCC's bounds check misreads an indexed member-function pointer call.
            const auto handler = handlers[k];
            (doc->*handler)(&ui);
            EXPECT_EQ(bool(ui.m_bEnabled), c.on[k]) << c.id << "/" << c.pages << " handler " << k;
            EXPECT_EQ(ui.check == 1, c.checked[k]) << c.id << "/" << c.pages << " handler " << k;
        }
    }
}

TEST_F(PropertySheet, SheetIdPinAndRestore) {
    CZilDoc* a = open();
    // Without a command (a new drawing starts with the default one).
    delete a->m_pOperate;
    a->m_pOperate = nullptr;
    EXPECT_EQ(a->ckGetPropSheetID(), 6001);
    EXPECT_EQ(a->ckIsForcePropShfVisible(), 0);
    CkPropertySheet::sm_PinOn = TRUE;
    EXPECT_EQ(a->ckIsForcePropShfVisible(), 0);
    giveSheetOp(a, 2001, 1);
    EXPECT_EQ(a->ckGetPropSheetID(), 2001);
    EXPECT_EQ(a->ckIsForcePropShfVisible(), 1);

    // Restoring in the active window shows the sheet with the pin; in a window that does not
    // show the document the sheet is hidden with its bars.
    CKSheetFrame* sheetA = giveSheet(a, a);
    a->ckRestorePropSheet();
    EXPECT_TRUE(sheetA->ckIsVisible());
    EXPECT_EQ(sheetA->ckGetBarsState(), 8);
    CZilDoc* b = open();
    ASSERT_EQ(CZilDoc::s_ckGetActiveDocument(), b);
    a->ckRestorePropSheet();
    EXPECT_FALSE(sheetA->ckIsVisible());
    EXPECT_EQ(sheetA->ckGetBarsState(), 0);
    // Apply reaches the frame.
    a->OnPropertyApply();
    b->OnPropertyApply();
}

} // namespace

namespace {

// The commands reach their handlers through the document's map.
TEST_F(PropertySheet, CommandsThroughTheDocumentMap) {
    CZilDoc* doc = open();
    giveSheetOp(doc, 2001, 2);
    CKSheetFrame* sheet = giveSheet(doc, doc);
    struct Step {
        UINT id;
        bool visible;
        int page;
    };
    for (const Step s : {Step{1019, true, 1}, Step{1023, true, 0}, Step{1017, false, 0}, Step{1016, true, 0},
                         Step{1016, false, 0}}) {
        EXPECT_TRUE(doc->OnCmdMsg(s.id, CN_COMMAND, nullptr)) << s.id;
        EXPECT_EQ(bool(sheet->ckIsVisible()), s.visible) << s.id;
        EXPECT_EQ(sheet->ckGetActivePage(), s.page) << s.id;
    }
    for (const UINT id : {57643u, 57644u, 1016u, 1019u, 1023u, 1015u}) {
        CCmdUI ui;
        EXPECT_TRUE(doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui)) << id;
        EXPECT_TRUE(ui.m_bEnableChanged) << id;
    }
}

} // namespace
