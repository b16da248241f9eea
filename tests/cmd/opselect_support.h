#pragma once
// Shared set-up of the select command tests: the document's select command (1011) started
// through the command road on the fixture's view, lines added to the drawing, and selecting
// by the database as the selection commands do.

#include "op_fixture.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/op_select.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"

namespace seltest {

class SelectTest : public optest::OpFixture {
protected:
    void SetUp() override {
        OpFixture::SetUp();
        if (HasFatalFailure()) return;
        m_dyn = _CKMVar::sm_bEnDynamicDrag;
        m_count = _CKMVar::sm_cnNodeObjNum;
        m_judge = _CKMVar::sm_nDDragJudgeLen;
        m_pmode = _CKMVar::sm_iPmode;
        m_dragDraw = _CKMVar::sm_bDragDraw;
        _CKMVar::sm_bEnDynamicDrag = 1;
        _CKMVar::sm_cnNodeObjNum = 5;
        _CKMVar::sm_nDDragJudgeLen = 10;
        _CKMVar::sm_iPmode = 0;
    }
    void TearDown() override {
        _CKMVar::sm_bEnDynamicDrag = m_dyn;
        _CKMVar::sm_cnNodeObjNum = m_count;
        _CKMVar::sm_nDDragJudgeLen = m_judge;
        _CKMVar::sm_iPmode = m_pmode;
        _CKMVar::sm_bDragDraw = m_dragDraw;
        OpFixture::TearDown();
    }
    // The select command as command 1011 starts it.
    CKOpSelect* startSelect() {
        doc->OnCmdMsg(ID_SELECT, CN_COMMAND, nullptr);
        spin(0);
        return sel();
    }
    CKOpSelect* sel() const { return dynamic_cast<CKOpSelect*>(current()); }
    // Every entity selected, then the node list rebuilt as the document's selection commands do.
    void selectAll() {
        group()->ckSelectAll(1, 0, 2, 0, 0, 1);
        if (CKOpSelect* s = sel()) s->ckRebuildDragNodes(1, 1);
        spin(0);
    }
    CZlLine* line(int i) const { return dynamic_cast<CZlLine*>(entity(i)); }
    int undoSteps() const { return base()->ckGetCmdCn(); }
    int nodeCount() const { return doc->m_dragNodes.GetSize(); }
    int visibleNodes() const {
        int n = 0;
        for (int i = 0; i < doc->m_dragNodes.GetSize(); ++i)
            if (!(doc->m_dragNodes[i].m & 0x200)) ++n;
        return n;
    }

private:
    int m_dyn = 1, m_count = 5, m_judge = 10, m_pmode = 0, m_dragDraw = 0;
};

} // namespace seltest
