// The registration command's remembered values and its member picks: placement mode, outline
// method and filter and merge switch kept between runs, the document's selection method
// lowered on a read; symbols and their members left out of a block's or dynamic symbol's
// members, only references and OLE entities out of a symbol file's.

#include "opsymb_support.h"

#include "cmd/ops/core/cmd_pack.h"

namespace {

using symbtest::SymbTest;

class SymbParamTest : public SymbTest {
protected:
    // The values remembered for the command (count 0 when none).
    CKCmdPrmValue remembered(UINT id) {
        CKCmdPack pack(CKCmdPack::kLoad, -1, int(id));
        doc->ckCommandParam(id, &pack);
        return *pack.m_pValues;
    }
    void remember(UINT id, std::initializer_list<std::pair<int, double>> values) {
        CKCmdPack pack(CKCmdPack::kStore, -1, int(id));
        for (const auto& [i, v] : values) pack.m_pValues->ckSetValue(i, v);
        doc->ckCommandParam(id, &pack);
    }
    // A symbol with one member line at height y.
    void addSymbol(double y) {
        auto* s = new CZlSymb();
        s->m_vtIns = {0, y};
        s->m_bySymb = 1;
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(s, 1, 0, nullptr);
        auto* m = new CZlLine(_CZlEntAttr(), {0, y}, {10, y});
        m->m_bySymb = 1;
        m->m_wLayer = 1;
        group()->ckInc(m, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
    }
};

} // namespace

// Values 0, 3, 4 and 5 go out when the command ends and come back at its next start, out-of-
// range ones as their defaults (the outline method and filter are reset by the start, the merge
// switch by the bar); a document selection method above 2 is lowered by 3 with the release
// switch on.
TEST_F(SymbParamTest, RememberedValuesRoundTrip) {
    const BOOL merge = CKOpSaveSymb::sm_bMergeSwitch;
    addLine({0, 0}, {10, 0});
    struct Row {
        double place, method, filter, mergeSw;
        int wantPlace;
    };
    const Row rows[] = {{0, 2, 1, 1, 0}, {2, 3, 2, 0, 2}, {7, -1, 9, 3, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.place);
        remember(ID_SYMB_DYN, {{0, r.place}, {3, r.method}, {4, r.filter}, {5, r.mergeSw}});
        selectAt({{5, 0}});
        doc->m_nSelKind = 4;
        doc->m_bSelRemove = 0;
        CKOpSaveSymb* op = startSymb(ID_SYMB_DYN);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_nPlaceMode, r.wantPlace);
        // The outline method and filter start at 0 whatever was kept.
        EXPECT_EQ(op->m_nOutlineMethod, 0);
        EXPECT_EQ(op->m_nOutlineFilter, 0);
        EXPECT_EQ(doc->m_nSelKind, 1);
        EXPECT_EQ(doc->m_bSelRemove, 1);
        op->m_nOutlineMethod = 3;
        op->m_nOutlineFilter = 2;
        command(ID_TOOL_DEFAULT);
        const CKCmdPrmValue kept = remembered(ID_SYMB_DYN);
        EXPECT_EQ(kept.ckGetValue(0), double(r.wantPlace));
        EXPECT_EQ(kept.ckGetValue(3), 3.0);
        EXPECT_EQ(kept.ckGetValue(4), 2.0);
        EXPECT_EQ(kept.ckGetValue(5), double(CKOpSaveSymb::sm_bMergeSwitch));
    }
    doc->m_nSelKind = 0;
    doc->m_bSelRemove = 0;
    CKOpSaveSymb::sm_bMergeSwitch = merge;
}

// Member picks: the dynamic symbol with outline leaves a placed symbol's member out; the
// symbol file with outline takes it; plain lines are picked by both.
TEST_F(SymbParamTest, MemberPicksLeaveOutWhatCannotBecomeAMember) {
    addLine({0, 0}, {10, 0});
    addSymbol(5);
    for (UINT id : {ID_SYMB_DYN_OUT, ID_SYMB_REG_OUT}) {
        SCOPED_TRACE(id);
        group()->ckExSelectAll(0, 0, 0, 0);
        CKOpSaveSymb* op = startSymb(id);
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(op->ckGetPoint(), CKOpSaveSymb::kStepMembers);
        EXPECT_EQ(op->ckGetKindFilter(), id == ID_SYMB_DYN_OUT ? 1 : 2);
        clickAt({5, 0});
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        EXPECT_TRUE(entity(0)->ckIsSelected());
        clickAt({5, 5});
        if (id == ID_SYMB_DYN_OUT) EXPECT_EQ(group()->ckGetSelCn(), 1);
        else EXPECT_GT(group()->ckGetSelCn(), 1);
        command(ID_TOOL_DEFAULT);
    }
}
