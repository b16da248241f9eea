// The facade's member table: the interface's numbering, and clean failure without a database.

#include "automation/base_x.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxtabletest {

// A few members with their dispatch ids: the numbering is the interface.
struct IdRow {
    const char* name;
    long id;
};
constexpr IdRow kIds[] = {{"DefLayer", 1},          {"EntCount", 7},     {"NewSubEntGrp", 22}, {"putLine", 23},
                          {"WriteEnvStyleFile", 57}, {"SetUndoMode", 88}, {"GetEntIdAt", 132},  {"GetEntObjAt", 133},
                          {"SetEnvModified", 174},   {"GetDefZen", 255},  {"picBmp", 257},      {"saveBmp", 258},
                          {"StrToNum", 267},         {"putNurbs", 269},   {"GetBlockPos", 270}};


TEST(AutomationFacadeTable, HoldsEveryMemberOnceInItsOrder) {
    auto* x = new CTvBaseX;
    const plat::PClassInfo& info = x->ckClassInfo();
    ASSERT_EQ(info.members.size(), size_t(CTvBaseX::kMemberCount));
    QSet<QString> seen;
    for (const plat::PMember& m : info.members) {
        ASSERT_NE(m.name, nullptr);
        EXPECT_NE(m.call, nullptr) << m.name;
        EXPECT_TRUE(m.access != plat::PAccess::GetPut || m.put) << m.name;
        EXPECT_FALSE(seen.contains(QString::fromLatin1(m.name).toLower())) << m.name;
        seen.insert(QString::fromLatin1(m.name).toLower());
    }
    for (const IdRow& row : kIds) {
        EXPECT_EQ(x->GetIDsOfNames(QString::fromLatin1(row.name)), row.id) << row.name;
        EXPECT_STREQ(info.members[size_t(row.id - 1)].name, row.name);
    }
    // The longest parameter list fits the table.
    EXPECT_EQ(plat::PDispatch::ckMember(info, 269)->paramCount, 14);
    x->Release();
}

} // namespace bxtabletest
