// Edit commands of a document's database facade undone through the document's undo command:
// repeated copies made by one call go back in one undo, in both undo modes.

#include "automation_doc_fixture.h"

#include "app/program_doc.h"
#include "automation/base_x.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <vector>

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxcmdundotest {

using plat::PInvokeKind;
using plat::PVariant;
using tvtest::AutomationDocTest;

class CmdUndoTest : public AutomationDocTest {
protected:
    PVariant call(plat::PDispatch* obj, const char* name, std::vector<PVariant> args) {
        return invokeOn(obj, name, std::move(args));
    }
};

TEST_F(CmdUndoTest, RepeatedCopiesUndoAsOneStep) {
    PVariant db;
    ASSERT_EQ(doc->invoke(QStringLiteral("DB"), PInvokeKind::Get, {}, &db), plat::P_S_OK);
    ASSERT_TRUE(db.obj);
    plat::PDispatch* x = db.obj.get();
    CZlEntGrp* grp = doc->thisEntGrp();
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        call(x, "SetUndoMode", {PVariant::fromShort(int16_t(mode))});
        const int base = grp->ckGetEntCn();
        ASSERT_EQ(grp->ckCmdInc(new CZlLine(_CZlEntAttr(), {0, 0}, {10, 0}), 1, 0), 1);
        grp->ckSelOffAll();
        grp->ckSelOnEnt(base);
        std::vector<double> from{0, 0}, to{0, 5, 0, 10, 0, 15};
        ASSERT_TRUE(call(x, "CmdSCopyPaMlti",
                         {PVariant::refArray(&from), PVariant::refArray(&to), PVariant::fromShort(3)})
                        .b);
        EXPECT_EQ(grp->ckGetEntCn(), base + 4);
        EXPECT_TRUE(doc->IsModified());
        // Mode 1: the three copies alone; mode 0: with the line's add before them.
        doc->OnEditUndo();
        EXPECT_EQ(grp->ckGetEntCn(), mode == 1 ? base + 1 : base);
        if (mode == 1) {
            doc->OnEditUndo();
            EXPECT_EQ(grp->ckGetEntCn(), base);
        }
    }
}

} // namespace bxcmdundotest
