// Entities created through a document's database facade, undone by the document's undo
// command: undo mode 0 joins them to the step before, mode 1 keeps each apart, and a block is
// always a step of its own.

#include "automation_doc_fixture.h"

#include "app/program_doc.h"
#include "automation/base_x.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/special/block.h"

#include <vector>

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxputdoctest {

using plat::PInvokeKind;
using plat::PVariant;
using tvtest::AutomationDocTest;

class PutDocTest : public AutomationDocTest {
protected:
    void SetUp() override {
        AutomationDocTest::SetUp();
        if (HasFatalFailure()) return;
        PVariant r;
        ASSERT_EQ(doc->invoke(QStringLiteral("DB"), PInvokeKind::Get, {}, &r), plat::P_S_OK);
        db = r.obj;
        ASSERT_TRUE(db);
    }
    void TearDown() override {
        db = plat::PDispRef();
        AutomationDocTest::TearDown();
    }
    long call(const char* name, std::vector<PVariant> args) { return invokeOn(db.get(), name, std::move(args)).i4; }
    long line(double y, double s) {
        return call("putLine", {PVariant::fromDouble(0), PVariant::fromDouble(y * s), PVariant::fromDouble(s),
                                PVariant::fromDouble(y * s)});
    }
    int count() { return doc->thisEntGrp()->ckGetEntCn(); }

    plat::PDispRef db;
};

TEST_F(PutDocTest, UndoModesOfCreatedLinesAndBlocks) {
    std::vector<double> base{0, 0};
    for (int mode : {0, 1}) {
        for (double s : {1e-3, 1e7}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " scale " << s);
            const int start = count();
            // A step of the document's own before the created entities.
            ASSERT_TRUE(doc->thisEntGrp()->ckCmdInc(new CZlLine(_CZlEntAttr(), {0, -s}, {s, -s}), 1, 0));
            std::vector<PVariant> m{PVariant::fromShort(int16_t(mode))};
            PVariant r;
            ASSERT_EQ(db->invoke(QStringLiteral("SetUndoMode"), PInvokeKind::Method, plat::PArgs(m), &r), plat::P_S_OK);
            doc->SetModifiedFlag(FALSE);
            ASSERT_EQ(line(1, s), start + 1);
            ASSERT_EQ(line(2, s), start + 2);
            EXPECT_TRUE(doc->IsModified());
            doc->OnEditUndo();
            // Mode 0: both lines went with the step before; mode 1: the last line alone.
            EXPECT_EQ(count(), mode == 0 ? start : start + 2);

            // A block of everything after two more lines: one step of its own in either mode.
            ASSERT_GE(line(3, s), 0);
            ASSERT_GE(line(4, s), 0);
            const int before = count();
            doc->thisEntGrp()->ckSelOnAll();
            ASSERT_EQ(call("putBlock", {PVariant::fromString(QStringLiteral("B")), PVariant::refArray(&base),
                                        PVariant::fromShort(0), PVariant::fromShort(0)}),
                      0);
            EXPECT_EQ(count(), 1);
            EXPECT_NE(CZlBlock::s_ckAsBlock(doc->thisEntGrp()->ckGetEntAt(0)), nullptr);
            doc->OnEditUndo();
            EXPECT_EQ(count(), before);
            doc->thisEntGrp()->ckExSelectAll(0, 0, 0, 0);
        }
    }
}

} // namespace bxputdoctest
