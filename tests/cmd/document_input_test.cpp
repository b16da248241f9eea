// Input routing: mouse events, keys and the point-input commands reach the current operation
// with the view they come from; without an operation nothing happens and the items are
// disabled.

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/op_interupt.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/draw/kui.h"
#include "document_support.h"

using namespace doctest;

namespace {

using Mouse = int (CZilDoc::*)(UINT, int, int, CZilView*);

// fn is the document's handler and slot the name under which RecOp logs the event passed on to it,
// so both mouse tests can run the same table over every handler listed.
struct MouseCase {
    Mouse fn;
    const char* slot;
};
const MouseCase kMouse[] = {
    {&CZilDoc::ckOnLButtonDown, "ckOnLButtonDown"},     {&CZilDoc::ckOnLButtonUp, "ckOnLButtonUp"},
    {&CZilDoc::ckOnRButtonDown, "ckOnRButtonDown"},     {&CZilDoc::ckOnRButtonUp, "ckOnRButtonUp"},
    {&CZilDoc::ckOnLButtonDblClk, "ckOnLButtonDblClk"}, {&CZilDoc::ckOnRButtonDblClk, "ckOnRButtonDblClk"},
    {&CZilDoc::ckOnMouseMove, "ckOnMouseMove"},
};

TEST(DocumentInput, MouseWithoutOperationDoesNothing) {
    CZilDoc doc;
    CZilView view;
    for (const MouseCase& c : kMouse) EXPECT_EQ((doc.*c.fn)(1, 10, 20, &view), 0) << c.slot;
    EXPECT_EQ(doc.ckGetOperate(), nullptr);
    EXPECT_EQ(doc.ckIsNeedExecKeyProc(27, 0), 0);
    doc.ckOnKeyDown(27, 1, &view, 0); // nothing to crash on
    // These calls have no result to check; passing means that they return although there is no
    // operation to forward to.
    doc.ckSetOpeView(&view);
    doc.ckShowStepMessage();
    doc.ckOnSysDefChx();
}

TEST(DocumentInput, MouseReachesTheOperationWithItsView) {
    CZilDoc doc;
    CZilView a, b;
    RecOp* op = giveOp(doc);
    for (const MouseCase& c : kMouse) {
        SCOPED_TRACE(c.slot);
        // Both answers are tried, so the handler's return value must be the operation's own and
        // not a constant.
        for (const BOOL answer : {0, 1}) {
            op->calls.clear();
            op->answer = answer;
            // Device coordinates as given, even far outside and negative.
            EXPECT_EQ((doc.*c.fn)(0x5 /* left button, Shift */, -32000, 70000, &b), answer);
            // Exactly two calls in this order: the view is set first, so the operation already
            // holds it when the event's handler runs. The value 70000 does not fit in 16 bits, so
            // coordinates packed into half a message word would fail here.
            ASSERT_EQ(op->calls.size(), 2u);
            EXPECT_EQ(op->calls[0].name, "view");
            EXPECT_EQ(op->calls[0].view, &b);
            EXPECT_EQ(op->calls[1].name, c.slot);
            EXPECT_EQ(op->calls[1].flags, 0x5u);
            EXPECT_EQ(op->calls[1].x, -32000);
            EXPECT_EQ(op->calls[1].y, 70000);
            EXPECT_EQ(op->calls[1].view, &b);
        }
        EXPECT_EQ(op->ckGetView(), &b);
        (doc.*c.fn)(0, 0, 0, &a); // the next event moves the operation to its view
        EXPECT_EQ(op->ckGetView(), &a);
    }
}

TEST(DocumentInput, KeysAndViewGoToTheOperation) {
    CZilDoc doc;
    CZilView view;
    RecOp* op = giveOp(doc);
    op->answer = 1;
    EXPECT_EQ(doc.ckIsNeedExecKeyProc(0x41, 2), 1);
    op->answer = 0;
    EXPECT_EQ(doc.ckIsNeedExecKeyProc(0x41, 4), 0);
    doc.ckOnKeyDown(0x26, 1, &view, 1);
    doc.ckSetOpeView(&view);
    doc.ckShowStepMessage();
    doc.ckOnSysDefChx();
    doc.cxUpdateOpeByDef();
    // ckOnSysDefChx and cxUpdateOpeByDef both end in the same defchange call. The checks below
    // index into this list: 1 is the second key query, 2 the key itself and 5 the first defchange.
    const std::vector<std::string> expected{"need", "need", "key", "view", "status", "defchange", "defchange"};
    EXPECT_EQ(op->names(), expected);
    EXPECT_EQ(op->calls[1].x, 4); // modifier passed on
    EXPECT_EQ(op->calls[2].flags, 0x26u);
    EXPECT_EQ(op->calls[2].x, 1);
    EXPECT_EQ(op->calls[2].y, 1);
    EXPECT_EQ(op->calls[2].view, &view);
    EXPECT_EQ(op->calls[5].flags, 1u);
    CZilDoc other;
    doc.ckSetOpeDocSrc(&other);
    EXPECT_EQ(op->ckGetSrcDocRaw(), &other);
}

TEST(DocumentInput, ActivationCopiesDecimalsEachTime) {
    CZilDoc doc;
    CZilView view;
    CZlEnv* env = doc.ckGetDBase()->ckGetCZlEnv();
    // These decimals are process-wide statics, so they are saved here and put back at the end.
    const int savedL = CKUi::sm_nDecL, savedA = CKUi::sm_nDecA, savedS = CKUi::sm_nDecS;
    env->m_iDecL = 4;
    env->m_iDecA = 2;
    env->m_iDecC = 5;
    // The value -1 differs from 4, 2 and 5, and those differ from each other, so a missed copy or
    // a swapped field shows. m_iDecC is the one that feeds sm_nDecS.
    CKUi::sm_nDecL = CKUi::sm_nDecA = CKUi::sm_nDecS = -1;
    doc.ckOnActivateView(TRUE, &view, nullptr); // no operation: nothing
    EXPECT_EQ(CKUi::sm_nDecL, -1);
    RecOp* op = giveOp(doc);
    doc.ckOnActivateView(FALSE, &view, nullptr); // deactivation: nothing
    EXPECT_EQ(CKUi::sm_nDecL, -1);
    // The copy needs both an activation and an operation; this is the first call with both, and it
    // also gives the operation the view.
    doc.ckOnActivateView(TRUE, &view, &view);
    EXPECT_EQ(CKUi::sm_nDecL, 4);
    EXPECT_EQ(CKUi::sm_nDecA, 2);
    EXPECT_EQ(CKUi::sm_nDecS, 5);
    EXPECT_EQ(op->ckGetView(), &view);
    // Another drawing changed the settings; the same document active again copies them.
    CKUi::sm_nDecL = CKUi::sm_nDecA = CKUi::sm_nDecS = 0;
    doc.ckOnActivateView(TRUE, &view, &view);
    EXPECT_EQ(CKUi::sm_nDecL, 4);
    EXPECT_EQ(CKUi::sm_nDecA, 2);
    EXPECT_EQ(CKUi::sm_nDecS, 5);
    CKUi::sm_nDecL = savedL;
    CKUi::sm_nDecA = savedA;
    CKUi::sm_nDecS = savedS;
}

// Point-input command ranges: the command and its slot, the update handler and its query.
TEST(DocumentInput, PointInputCommandsAndTheirItems) {
    // passesId tells whether the operation is handed the command id or 0. flag returns the address
    // of the enable field that the range's update handler asks about, so the loop can switch it on
    // and off.
    struct Case {
        UINT first, last;
        const char* slot;
        bool passesId;
        BOOL* (*flag)(RecOp&);
    };
    // The ranges join without gaps from 1900 to 1999, so moving one bound also affects the
    // neighbouring range.
    const Case cases[] = {
        {1900, 1959, "term", false, [](RecOp& o) { return &o.enable.termpoint; }},
        {1960, 1969, "sub", true, [](RecOp& o) { return &o.enable.subcmd; }},
        {1970, 1979, "poly", false, [](RecOp& o) { return &o.enable.selpoly; }},
        {1980, 1989, "dimint", true, [](RecOp& o) { return &o.enable.dimint; }},
        {1990, 1992, "dimlay", true, [](RecOp& o) { return &o.enable.dimlay; }},
        {1993, 1995, "skip", false, [](RecOp& o) { return &o.enable.skip; }},
        {1996, 1999, "back", false, [](RecOp& o) { return &o.enable.back; }},
    };
    CZilDoc doc;
    for (const Case& c : cases) {
        // The first, middle and last id of each range; 1990 to 1992 gives 1990, 1991 and 1992.
        for (const UINT id : {c.first, (c.first + c.last) / 2, c.last}) {
            SCOPED_TRACE(id);
            // Without an operation: nothing runs, the item is disabled.
            delete doc.m_pOperate;
            doc.m_pOperate = nullptr;
            EXPECT_TRUE(doc.OnCmdMsg(id, CN_COMMAND, nullptr));
            CCmdUI none(nullptr, id);
            EXPECT_TRUE(doc.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &none));
            EXPECT_FALSE(none.m_bEnabled);

            RecOp* op = giveOp(doc);
            EXPECT_TRUE(doc.OnCmdMsg(id, CN_COMMAND, nullptr));
            ASSERT_EQ(op->calls.size(), 1u);
            EXPECT_EQ(op->calls[0].name, c.slot);
            EXPECT_EQ(op->calls[0].flags, c.passesId ? id : 0u);
            for (const BOOL on : {0, 1}) {
                *c.flag(*op) = on;
                op->locked = 1; // the lock does not matter here
                CCmdUI ui(nullptr, id);
                EXPECT_TRUE(doc.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui));
                EXPECT_EQ(ui.m_bEnabled, on);
                // m_bEnabled could match by its starting value alone; this shows that the handler
                // set it.
                EXPECT_TRUE(ui.m_bEnableChanged);
            }
            if (c.first == 1960) {
                EXPECT_EQ(op->queried, int(id));
            }
        }
    }
}

TEST(DocumentInput, StepBackAndRepeat) {
    CZilDoc doc;
    EXPECT_TRUE(doc.OnCmdMsg(ID_EDIT_STEPBACK, CN_COMMAND, nullptr));
    EXPECT_TRUE(doc.OnCmdMsg(ID_OPECMD_INC, CN_COMMAND, nullptr));
    RecOp* op = giveOp(doc);
    doc.OnCmdMsg(ID_EDIT_STEPBACK, CN_COMMAND, nullptr);
    doc.OnCmdMsg(ID_OPECMD_INC, CN_COMMAND, nullptr);
    const std::vector<std::string> expected{"stepback", "inc"};
    EXPECT_EQ(op->names(), expected);
    // The commands are sent without data, so these fixed arguments come from the document's
    // handlers.
    EXPECT_EQ(op->calls[0].flags, 1u);
    EXPECT_EQ(op->calls[1].flags, 5u);
}

TEST(DocumentInput, EscapeGoesToTheOperationsOwnDefault) {
    CZilDoc doc;
    RecOp* op = giveOp(doc, 1100);
    doc.ckOnEscape();
    EXPECT_EQ(op->names(), std::vector<std::string>{"tooldefault"});
    // Escape leaves the choice to the operation and does not replace it.
    EXPECT_EQ(doc.ckGetOperate(), op);
}

TEST(DocumentInput, EscapeWithoutOperationStartsTheDefaultCommand) {
    CZilDoc doc;
    doc.ckOnEscape();
    ASSERT_NE(doc.ckGetOperate(), nullptr);
    EXPECT_EQ(doc.ckGetOperate()->ckGetCmdID(), ID_SELECT);
    EXPECT_EQ(doc.ckGetCurrCmdID(), 1011u);
}

TEST(DocumentInput, EscapeInAnInterruptionReturnsToItsParent) {
    CommandLog main;
    QWidget* previous = tvui::setMainWindow(&main);
    {
        CZilDoc doc;
        RecOp* line = giveOp(doc, 1100);
        auto* zoom = new CKOpInterupt;
        ASSERT_TRUE(doc.ckNewOpInterupt(zoom, ID_ZOOM_RECT_IN, &doc, 0, 0, 0));
        ASSERT_EQ(doc.ckGetOperate(), zoom);
        // Calls made while the interruption was set up do not count; only those after Escape
        // matter.
        line->calls.clear();
        doc.ckOnEscape();
        runPosted();
        EXPECT_EQ(main.commands, std::vector<UINT>{ID_OPE_COMMAND_PARENT});
        // Escape only posted the command, and the recording main window does not carry it out, so
        // the test delivers it to the document by hand. Only then is the line operation expected
        // back.
        EXPECT_TRUE(doc.OnCmdMsg(ID_OPE_COMMAND_PARENT, CN_COMMAND, nullptr));
        EXPECT_EQ(doc.ckGetOperate(), line);
        // The line command was not sent to its own default.
        for (const auto& call : line->calls) EXPECT_NE(call.name, "tooldefault");
    }
    tvui::setMainWindow(previous);
}

} // namespace
