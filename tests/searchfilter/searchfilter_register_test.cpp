// Registration of the search filter in the emulated class registry.

#include "searchfilter/tvg_filter.h"

#include "platform/registry.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <optional>

using namespace tvgfilt;
using plat::RegKey;
using plat::RegRoot;

namespace {

// The registered links lead from .tvg\PersistentHandler to kHandler, from its IFilter add-in entry
// to kFilter, and from that class's InprocServer32 to the library file. On the old platform
// kProgId and kDocClass are set up as well.
const QString kHandler = QStringLiteral("{3D4DAA43-8B2B-11d1-8FC3-3168F3B8A533}");
const QString kFilter = QStringLiteral("{3D4DAA40-8B2B-11d1-8FC3-3168F3B8A533}");
const QString kDocClass = QStringLiteral("{3D4DAA41-8B2B-4D4A-8FC3-3168F3B8A533}");
const QString kProgId = QStringLiteral("DUdavUda.Document");

// Opens without creating, so asking about a key does not change the answer of a later check.
bool exists(const QString& path) {
    RegKey k;
    return k.open(RegRoot::ClassesRoot, path);
}

// The default value (or the named one) of a key; nullopt when the key or value is missing.
std::optional<QString> value(const QString& path, const QString& name = QString()) {
    RegKey k;
    if (!k.open(RegRoot::ClassesRoot, path)) return std::nullopt;
    return k.queryString(name);
}

// Without def the key is made but has no default value, which is not the same as an empty one. A
// failed ASSERT leaves only this function, and the calling test goes on.
void put(const QString& path, const std::optional<QString>& def = std::nullopt) {
    RegKey k;
    ASSERT_TRUE(k.create(RegRoot::ClassesRoot, path));
    if (def) {
        ASSERT_TRUE(k.setString(QString(), *def));
    }
}

class RegisterTest : public testing::Test {
protected:
    // The chosen platform is global and outlives the test, so -1 is put back even after a fatal
    // failure.
    void TearDown() override { setRegisterPlatformForTests(-1); }
    // A member of the fixture, so every test starts with a registry of its own.
    tvtest::ScopedTempHome m_home;
};

TEST_F(RegisterTest, NewPlatformLinksOnlyWhatExists) {
    // 1 picks the new platform's rules and 0 the old one's; set it before registering.
    setRegisterPlatformForTests(1);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(value("CLSID\\" + kHandler), QStringLiteral("TvgFilt Persistent Handler"));
    EXPECT_EQ(value("CLSID\\" + kHandler + "\\PersistentAddinsRegistered\\{89BCB740-6119-101A-BCB7-00DD010655AF}"),
              kFilter);
    EXPECT_EQ(value("CLSID\\" + kFilter), QStringLiteral("Vorne TVG IFilter"));
    const std::optional<QString> server = value("CLSID\\" + kFilter + "\\InprocServer32");
    ASSERT_TRUE(server);
    EXPECT_TRUE(QFileInfo(*server).isAbsolute());
    EXPECT_TRUE(QFileInfo(*server).isFile());
    EXPECT_TRUE(server->endsWith(QStringLiteral("libTvgFilt.so")));
    EXPECT_EQ(value("CLSID\\" + kFilter + "\\InprocServer32", QStringLiteral("ThreadingModel")), QStringLiteral("Both"));
    EXPECT_EQ(value(".tvg\\PersistentHandler"), kHandler);
    // The .tvg key exists because of its subkey, yet it has no default value, and neither the
    // ProgID nor the document class is created.
    EXPECT_FALSE(value(".tvg")); // no default value made up
    EXPECT_FALSE(exists(kProgId));
    EXPECT_FALSE(exists("CLSID\\" + kDocClass));
}

TEST_F(RegisterTest, NewPlatformWithExistingProgIdAndClass) {
    setRegisterPlatformForTests(1);
    const QString cls = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    // Lays the chain .tvg, Other.Drawing, cls before registering. The handler must then be linked
    // under that class, and the extension must keep its ProgID.
    put(QStringLiteral(".tvg"), QStringLiteral("Other.Drawing"));
    put(QStringLiteral("Other.Drawing\\CLSID"), cls);
    put("CLSID\\" + cls);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(value("CLSID\\" + cls + "\\PersistentHandler"), kHandler);
    EXPECT_EQ(value(QStringLiteral(".tvg")), QStringLiteral("Other.Drawing"));
    EXPECT_FALSE(exists(kProgId));
}

TEST_F(RegisterTest, OldPlatformFromEmptyRegistryAndBackAgain) {
    setRegisterPlatformForTests(0);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // Here, in contrast to the new platform, the missing ProgID and document class are created and
    // linked to each other.
    EXPECT_EQ(value(QStringLiteral(".tvg")), kProgId);
    EXPECT_EQ(value(kProgId), QStringLiteral("T-Vane Celest 図面"));
    EXPECT_EQ(value(kProgId + "\\CLSID"), kDocClass);
    EXPECT_EQ(value("CLSID\\" + kDocClass), QStringLiteral("T-Vane Celest 図面"));
    EXPECT_EQ(value("CLSID\\" + kDocClass + "\\PersistentHandler"), kHandler);

    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_FALSE(exists("CLSID\\" + kHandler));
    EXPECT_FALSE(exists("CLSID\\" + kFilter));
    EXPECT_FALSE(exists("CLSID\\" + kDocClass));
    EXPECT_FALSE(exists(kProgId));
    // The extension's key itself stays; only its default value and the handler below it are
    // removed.
    EXPECT_TRUE(exists(QStringLiteral(".tvg")));
    EXPECT_FALSE(value(QStringLiteral(".tvg")));
    EXPECT_FALSE(exists(QStringLiteral(".tvg\\PersistentHandler")));
    // Everything is gone already.
    EXPECT_EQ(DllUnregisterServer(), S_FALSE);
}

TEST_F(RegisterTest, NumericExtensionDefaultFails) {
    setRegisterPlatformForTests(0);
    RegKey k;
    ASSERT_TRUE(k.create(RegRoot::ClassesRoot, QStringLiteral(".tvg")));
    // The default value is a number where a ProgID string is expected, so the registration reports
    // SELFREG_E_CLASS.
    ASSERT_TRUE(k.setDword(QString(), 7));
    EXPECT_EQ(DllRegisterServer(), SELFREG_E_CLASS);
}

TEST_F(RegisterTest, ClassWithMoreSubkeysKeepsItsKey) {
    setRegisterPlatformForTests(0);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // A subkey the registration did not make. Unregistering still succeeds and removes the handler
    // link, but the class key stays because of this subkey, and the ProgID keeps pointing to it.
    put("CLSID\\" + kDocClass + "\\DefaultIcon", QStringLiteral("icon.png"));
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_TRUE(exists("CLSID\\" + kDocClass + "\\DefaultIcon"));
    EXPECT_FALSE(exists("CLSID\\" + kDocClass + "\\PersistentHandler"));
    EXPECT_EQ(value(kProgId + "\\CLSID"), kDocClass);
}

} // namespace
