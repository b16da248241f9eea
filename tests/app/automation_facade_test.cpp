// The database facades a document hands out: a second WorkDB frees the first work database, and
// after the document is closed every member of both facades fails cleanly.

#include "automation_doc_fixture.h"

#include "app/program_doc.h"
#include "automation/base_x.h"
#include "db/core/base.h"
#include "db/core/base_life.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "tests/automation/facade_probe.h"
#include "tests/support/test_env.h"

#include <vector>

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxdoctest {

using plat::PDispRef;
using plat::PInvokeKind;
using plat::PVariant;
using tvtest::AutomationDocTest;

class FacadeDocTest : public AutomationDocTest {
protected:
    PVariant get(plat::PDispatch* obj, const char* name) { return invokeOn(obj, name, {}, PInvokeKind::Get); }
};

TEST_F(FacadeDocTest, ClosedDocumentLeavesFacadesThatFailCleanly) {
    PDispRef held(doc);
    PVariant work = get(doc, "WorkDB");
    ASSERT_TRUE(work.obj);
    auto* workX = static_cast<CTvBaseX*>(work.obj.get());
    CZlBase* first = workX->GetZlBase();
    ASSERT_NE(first, nullptr);
    const uint64_t firstSerial = ckBaseSerial(first);
    EXPECT_NE(firstSerial, 0u);
    // A second WorkDB frees the first work database.
    work = get(doc, "WorkDB");
    EXPECT_NE(ckBaseSerial(first), firstSerial);
    CZlBase* second = workX->GetZlBase();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(workX->ckCmdPut(new CZlLine(_CZlEntAttr(), {0, 0}, {10, 10})), 0);
    const uint64_t secondSerial = ckBaseSerial(second);

    PVariant own = get(doc, "DB");
    ASSERT_TRUE(own.obj);
    const PDispRef facades[] = {work.obj, own.obj};
    work = PVariant();
    own = PVariant();

    std::vector<PVariant> no{PVariant::fromBool(false)};
    PVariant r;
    ASSERT_EQ(doc->invoke(QStringLiteral("QuitDB"), PInvokeKind::Method, plat::PArgs(no), &r), plat::P_S_OK);
    tvtest::spinUntil([&] { return !app.ckIsValidZilDoc(doc); }, 10000);
    ASSERT_FALSE(app.ckIsValidZilDoc(doc));
    held = PDispRef();
    doc = nullptr;
    // The work database went with its document; the clients' facades answer failure values.
    EXPECT_NE(ckBaseSerial(second), secondSerial);
    for (const PDispRef& f : facades) {
        auto* x = static_cast<CTvBaseX*>(f.get());
        EXPECT_EQ(get(x, "EntCount").i4, 0);
        facadeprobe::expectEveryMemberFails(x);
        EXPECT_EQ(x->ckCmdPut(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1})), -1);
    }
}

} // namespace bxdoctest
