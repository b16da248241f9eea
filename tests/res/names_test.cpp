// Application name, registry paths and the style folder, command help ids, abort hook.

#include "res/zil_res.h"
#include "tests/res/qstring_print.h"
#include "tests/support/test_env.h"

#include "platform/msgbox.h"
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Names, NamesAndRegistryPaths) {
    EXPECT_EQ(_ZilGetAppName(), QStringLiteral("T-Vane LT 2013"));
    EXPECT_EQ(_ZilGetRegRootPath(), QStringLiteral("Vorne\\TvaneLT\\2013"));
    EXPECT_EQ(_ZilGetStyleRegPath(), QStringLiteral("Software\\Vorne\\TvaneLT\\2013\\General"));
    EXPECT_EQ(_ZilGetDxfRegPath(), QStringLiteral("Software\\Vorne\\TvConv\\2013LT\\DXF"));
    // Loading the library names the application for message-box titles.
    EXPECT_EQ(plat::applicationName(), QStringLiteral("T-Vane LT 2013"));
}

TEST(Names, StylePathFromRegistry) {
    // Comes before the first lookup, which must find no key at all.
    tvtest::ScopedTempHome home;
    EXPECT_EQ(_ZilGetStylePathFromReg(), QString()); // no key
    plat::RegKey key;
    ASSERT_TRUE(key.create(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath()));
    EXPECT_EQ(_ZilGetStylePathFromReg(), QString()); // no value
    ASSERT_TRUE(key.setString(QStringLiteral("StylePath"), QStringLiteral("/opt/スタイル/")));
    EXPECT_EQ(_ZilGetStylePathFromReg(), QStringLiteral("/opt/スタイル/"));
    // A stored empty value reads the same as a missing one, so callers cannot tell them apart.
    ASSERT_TRUE(key.setString(QStringLiteral("StylePath"), QString()));
    EXPECT_EQ(_ZilGetStylePathFromReg(), QString());
}

TEST(Names, CommandHelpIdRoundTrip) {
    for (UINT id : {0u, 1000u, 1899u, 0xE100u}) {
        // The help id is the command id plus 0x10000, for example 1000 becomes 66536.
        EXPECT_EQ(_ZilGetCommandHelpID(id, 0), id + 65536);
        EXPECT_EQ(_ZilGetCommandHelpID(_ZilGetCommandHelpID(id, 0), 1), id);
        // The second argument is a flag: 1 and -1 both take the offset off again, and 0 adds it.
        EXPECT_EQ(_ZilGetCommandHelpID(_ZilGetCommandHelpID(id, 0), -1), id);
    }
}

// Serves only as an address to compare; the test never calls it.
int stopAlways() {
    return 1;
}

TEST(AbortHook, ThreadsLeaveItAlone) {
    EXPECT_EQ(__ZilAbortProc, nullptr);
    __ZilAbortProc = &stopAlways;
    // The body is empty because only the start and the end of a thread are of interest: neither
    // may reset the hook.
    std::thread worker([] {});
    worker.join();
    EXPECT_EQ(__ZilAbortProc, &stopAlways);
    // The hook is global, so it is put back to the null that the test expects at its start.
    __ZilAbortProc = nullptr;
}

} // namespace
