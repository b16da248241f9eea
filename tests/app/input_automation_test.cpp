// The database facade on the real main window: changed defaults reach the drawing's running
// command through the main frame (posted by the attribute setters, sent by the pops).

#include "input_support.h"

#include "app/program_doc.h"
#include "automation/base_x.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/ops/core/operate.h"
#include "db/core/ent_attr.h"

#include <vector>

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxinputtest {

using plat::PInvokeKind;
using plat::PVariant;
using tvtest::InputTest;

PVariant member(plat::PDispatch* obj, const char* name, PInvokeKind kind, std::vector<PVariant> args = {}) {
    PVariant r;
    EXPECT_EQ(obj->invoke(QString::fromLatin1(name), kind, plat::PArgs(args), &r), plat::P_S_OK) << name;
    return r;
}

// The colour the running command gives its entity, as a palette index.
int commandColour(CZilDoc* doc) {
    CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
    _CZlEntAttr* attr = op ? op->ckGetEntAttr(0) : nullptr;
    return attr ? attr->mColor1().Index(0) : -1;
}

TEST_F(InputTest, FacadeDefaultsReachTheRunningCommand) {
    ASSERT_TRUE(clickMenu(ID_CIRC_CP));
    movePointer();
    auto* doc = dynamic_cast<CDudavUdaDoc*>(activeDoc());
    ASSERT_NE(doc, nullptr);
    const PVariant db = member(doc, "DB", PInvokeKind::Get);
    ASSERT_TRUE(db.obj);
    const int before = commandColour(doc);
    ASSERT_GT(before, 0);
    const int wanted = before == 5 ? 6 : 5;
    std::vector<PVariant> colour{PVariant::fromShort(int16_t(wanted))};
    ASSERT_EQ(db.obj->invoke(QStringLiteral("DefColor"), PInvokeKind::Put, plat::PArgs(colour), nullptr), plat::P_S_OK);
    // Posted: the command shows the new colour once the event loop has run.
    EXPECT_EQ(commandColour(doc), before);
    spin();
    EXPECT_EQ(commandColour(doc), wanted);
    // A pop is sent: the command shows the restored colour when the member returns.
    EXPECT_EQ(member(db.obj.get(), "PushDefStat", PInvokeKind::Method).i2, 1);
    colour[0] = PVariant::fromShort(7);
    ASSERT_EQ(db.obj->invoke(QStringLiteral("DefColor"), PInvokeKind::Put, plat::PArgs(colour), nullptr), plat::P_S_OK);
    spin();
    EXPECT_EQ(commandColour(doc), 7);
    EXPECT_EQ(member(db.obj.get(), "PopDefStat", PInvokeKind::Method).i2, 1);
    EXPECT_EQ(commandColour(doc), wanted);
    escape();
}

} // namespace bxinputtest
