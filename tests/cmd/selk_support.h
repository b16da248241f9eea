#pragma once
// Shared set-up of the selection base tests: a selecting command with a chosen mode that ends
// its fences as the select command does (two points a cross line, more a polygon), on the
// fixture's view at 10 pixels per drawing unit.

#include "op_fixture.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/op_select.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"

#include <set>

namespace selktest {

class SelOp : public CKOpExSelK {
public:
    int mode = 1;
    int undoLimit = -1;
    int changes = 0;
    int autoDimAsked = 0;
    int ckGetSelMethod() override {
        if (mode >= 0) return mode;
        // The document's kind, as the select command maps it.
        static const int kByKind[] = {1, 2, 3, 15};
        const int kind = m_pDoc ? m_pDoc->m_nSelKind % 4 : 0;
        return (kind == 0 && m_pDoc && m_pDoc->m_bSelPickOnly) ? 0 : kByKind[kind];
    }
    // The kind the document would switch to, so that its selection commands keep this one.
    int ckGetSelKind() override { return ckDetectOpSelEnt(); }
    BOOL ckIsRemoveMode() override { return m_pDoc ? m_pDoc->m_bSelRemove : 0; }
    BOOL ckIsSymbolSelMode() override { return (m_pDoc && m_pDoc->m_nSelKind == 3) ? 1 : 0; }
    BOOL ckHasPolyEndButton() override { return 1; }
    BOOL ckHasEndButton() override { return 1; }
    BOOL ckIsEnableSelPoly() override { return m_nSelPoint >= 2 ? 1 : 0; }
    void ckOnSelPoly(int) override {
        if (m_nSelPoint == 2)
            ckSelectByCross();
        else
            ckSelectByFence();
    }
    void ckOnSelChanged() override { ++changes; }
    int ckGetUndoStepLimit() override { return undoLimit; }
    void ckGetAutoDimArgs(int* a, int* b, int* c, int* d) override {
        ++autoDimAsked;
        CKOpSelK::ckGetAutoDimArgs(a, b, c, d);
    }
};

class SelTest : public optest::OpFixture {
protected:
    void SetUp() override {
        OpFixture::SetUp();
        if (HasFatalFailure()) return;
        setScale(10.0);
    }
    SelOp* startSel(int mode) {
        auto* op = start(new SelOp, ID_SELECT);
        op->mode = mode;
        return op;
    }
    SelOp* op() const { return dynamic_cast<SelOp*>(current()); }
    std::set<int> selected() const {
        std::set<int> out;
        for (int i = 0; i < group()->ckGetSelCn(); ++i) out.insert(group()->ckGetSelAt(i));
        return out;
    }
};

} // namespace selktest
