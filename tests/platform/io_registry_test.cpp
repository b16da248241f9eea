/*
 * Checks a registry kept in files, with the current user's root in registry-hkcu.json below the
 * user's config folder. A RegKey is created or opened by root and path, then reads and writes
 * typed values; outside a hold a change is in the file when the call returns. regResetForTests
 * drops what is held in memory, so whatever is read after it must come from the file. Each test
 * sets up its ScopedTempHome before it touches a key or asks for the file's path, which keeps the
 * tests apart.
 */
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace plat;

namespace {
const QString kBase = QStringLiteral("Software\\Vorne\\Test");
}

TEST(Registry, TypedValuesRoundTripAndSurviveReload) {
    tvtest::ScopedTempHome home;
    // The length is given because the first byte is zero: without it the blob would be empty. 0xFF
    // is never valid in UTF-8, so the bytes cannot be stored as plain text.
    const QByteArray blob("\x00\x01\xFF\x7F", 4);
    {
        RegKey k;
        ASSERT_TRUE(k.create(RegRoot::CurrentUser, kBase));
        EXPECT_TRUE(k.setString("Path", QStringLiteral("C:\\図面\\a.tvg")));
        EXPECT_TRUE(k.setString("Empty", QString()));
        // The largest DWORD does not fit a signed 32-bit integer, so a signed conversion on the
        // way to the file or back would show.
        EXPECT_TRUE(k.setDword("Count", 0xFFFFFFFFu));
        EXPECT_TRUE(k.setBinary("Blob", blob));
    }
    for (int pass = 0; pass < 2; ++pass) {
        RegKey k;
        ASSERT_TRUE(k.open(RegRoot::CurrentUser, kBase));
        EXPECT_EQ(k.queryString("Path"), QStringLiteral("C:\\図面\\a.tvg"));
        // The query returns an optional, and one without a value does not equal QString(). This
        // therefore also proves that an empty string is stored and not taken for a missing value.
        EXPECT_EQ(k.queryString("Empty"), QString());
        EXPECT_EQ(k.queryDword("Count"), 0xFFFFFFFFu);
        EXPECT_EQ(k.queryBinary("Blob"), blob);
        EXPECT_EQ(k.valueType("Blob"), RegType::Binary);
        EXPECT_EQ(k.valueType("Missing"), RegType::None);
        // A value of another type is not returned as this one.
        EXPECT_FALSE(k.queryDword("Path").has_value());
        EXPECT_FALSE(k.queryString("Count").has_value());
        regResetForTests(); // second pass reads the file back
    }
    EXPECT_TRUE(QFileInfo::exists(userConfigDir() + "/registry-hkcu.json"));
}

TEST(Registry, NamesAreCaseInsensitiveAndKeepTheirCase) {
    tvtest::ScopedTempHome home;
    RegKey k;
    ASSERT_TRUE(k.create(RegRoot::CurrentUser, "Software\\Vorne\\MixedCase"));
    ASSERT_TRUE(k.setDword("StyleMode", 1));
    EXPECT_TRUE(k.setDword("STYLEMODE", 2)); // same value, first spelling kept
    EXPECT_EQ(k.valueNames(), QStringList{"StyleMode"});

    RegKey other;
    ASSERT_TRUE(other.open(RegRoot::CurrentUser, "software\\VORNE\\mixedcase"));
    EXPECT_EQ(other.queryDword("stylemode"), 2u);
    RegKey parent;
    // Only the direct children of the opened key are listed, in the spelling they were created
    // with, not the one used to open the parent.
    ASSERT_TRUE(parent.open(RegRoot::CurrentUser, "SOFTWARE\\vorne"));
    EXPECT_EQ(parent.subKeys(), QStringList{"MixedCase"});
}

TEST(Registry, EnumerationKeepsCreationOrder) {
    tvtest::ScopedTempHome home;
    RegKey k;
    ASSERT_TRUE(k.create(RegRoot::CurrentUser, kBase));
    // This order differs both from byte order (Mid, Zeta, alpha) and from order without case
    // (alpha, Mid, Zeta), so sorting in memory or in the file would be noticed.
    for (const char* name : {"Zeta", "alpha", "Mid"}) {
        RegKey sub;
        ASSERT_TRUE(sub.create(RegRoot::CurrentUser, kBase + "\\" + name));
        ASSERT_TRUE(k.setDword(name, 1));
    }
    const QStringList expected{"Zeta", "alpha", "Mid"};
    EXPECT_EQ(k.subKeys(), expected);
    EXPECT_EQ(k.valueNames(), expected);
    EXPECT_TRUE(k.deleteValue("ALPHA"));
    // The value went with the call before, so false here means that there was nothing to delete.
    EXPECT_FALSE(k.deleteValue("alpha"));
    regResetForTests();
    // k was opened before the reset and still works: a RegKey outlives the reload of the store.
    // The deleted value stays away, so the delete had reached the file.
    EXPECT_EQ(k.valueNames(), (QStringList{"Zeta", "Mid"}));
    // Deleting the value "alpha" leaves the subkey of the same name alone, as values and subkeys
    // are separate lists.
    EXPECT_EQ(k.subKeys(), expected);
}

TEST(Registry, DeleteSubtreeInvalidatesKeysOpenedBelowIt) {
    tvtest::ScopedTempHome home;
    RegKey deep;
    // create makes the missing levels in between as well, so A and B exist from here on.
    ASSERT_TRUE(deep.create(RegRoot::CurrentUser, kBase + "\\A\\B\\C"));
    ASSERT_TRUE(deep.setString("v", "x"));
    RegKey base;
    ASSERT_TRUE(base.open(RegRoot::CurrentUser, kBase));
    ASSERT_TRUE(base.setDword("keep", 7));

    EXPECT_TRUE(base.deleteSubTree("a"));
    EXPECT_FALSE(base.deleteSubTree("a"));
    EXPECT_TRUE(base.subKeys().isEmpty());
    EXPECT_EQ(base.queryDword("keep"), 7u);
    // The key opened before the delete fails its operations instead of resurrecting the path.
    EXPECT_FALSE(deep.queryString("v").has_value());
    EXPECT_FALSE(deep.setString("v", "y"));
    RegKey probe;
    EXPECT_FALSE(probe.open(RegRoot::CurrentUser, kBase + "\\A"));

    // This removes the parent of kBase, so base loses its key too and its next write must fail.
    EXPECT_TRUE(regDeleteTree(RegRoot::CurrentUser, "Software\\Vorne"));
    EXPECT_FALSE(regDeleteTree(RegRoot::CurrentUser, "Software\\Vorne"));
    EXPECT_FALSE(base.setDword("keep", 1));
    regResetForTests();
    EXPECT_FALSE(probe.open(RegRoot::CurrentUser, kBase));
}

TEST(Registry, RootsAreSeparate) {
    tvtest::ScopedTempHome home;
    RegKey cu, lm;
    ASSERT_TRUE(cu.create(RegRoot::CurrentUser, kBase));
    ASSERT_TRUE(cu.setString("Where", "cu"));
    EXPECT_FALSE(lm.open(RegRoot::LocalMachine, kBase));
    ASSERT_TRUE(lm.create(RegRoot::LocalMachine, kBase));
    // The same path under another root is a key of its own and starts without values.
    EXPECT_FALSE(lm.queryString("Where").has_value());
    ASSERT_TRUE(lm.setString("Where", "lm"));
    regResetForTests();
    EXPECT_EQ(cu.queryString("Where"), QStringLiteral("cu"));
    EXPECT_EQ(lm.queryString("Where"), QStringLiteral("lm"));
    RegKey cr;
    EXPECT_FALSE(cr.open(RegRoot::ClassesRoot, kBase));
}

TEST(Registry, SeesChangesWrittenByAnotherProcess) {
    tvtest::ScopedTempHome home;
    RegKey k;
    ASSERT_TRUE(k.create(RegRoot::CurrentUser, kBase));
    ASSERT_TRUE(k.setDword("n", 1));
    // Another process rewrites the file (atomically, as we do).
    const QString file = userConfigDir() + "/registry-hkcu.json";
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    in.close();
    // The replacement below relies on this exact spelling, blank included. If the file's format
    // changed, replace would do nothing, and this line tells that apart from a change the store
    // missed.
    ASSERT_TRUE(text.contains("\"data\": 1"));
    text.replace("\"data\": 1", "\"data\": 42");
    QSaveFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    ASSERT_TRUE(out.commit());
    // No reset comes before this read: the store has to notice by itself that the file was
    // replaced.
    EXPECT_EQ(k.queryDword("n"), 42u);
}

TEST(Registry, FileIsReadableByItsOwnerOnly) {
    tvtest::ScopedTempHome home;
    // With this mask a file created in the usual way would get 0644, so 0600 must be set on
    // purpose.
    const mode_t saved = ::umask(022);
    const QString file = userConfigDir() + "/registry-hkcu.json";
    // Gives 0 when the file cannot be examined, so a missing file fails the comparison with 0600.
    auto modeOf = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    RegKey k;
    ASSERT_TRUE(k.create(RegRoot::CurrentUser, kBase)); // a new file
    EXPECT_EQ(modeOf(), 0600u);
    // A file left readable by others (an older version) is replaced by a private one.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther));
    ASSERT_TRUE(k.setDword("n", 1));
    EXPECT_EQ(modeOf(), 0600u);
    ::umask(saved);
}

TEST(Registry, DamagedFileIsKeptAsideAndStoreStartsEmpty) {
    tvtest::ScopedTempHome home;
    const QString file = userConfigDir() + "/registry-hkcu.json";
    {
        // The inner block closes the file, and so flushes it, before the store reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
    }
    RegKey k;
    // Unreadable contents count as an empty store: the key is simply not found, and create can
    // then make it.
    EXPECT_FALSE(k.open(RegRoot::CurrentUser, kBase));
    ASSERT_TRUE(k.create(RegRoot::CurrentUser, kBase));
    EXPECT_TRUE(QFileInfo::exists(file + ".damaged"));
}

TEST(Registry, KeyNamesNoPathCanReachAreDroppedOnRead) {
    // A hand-edited file: a blank name, or blanks around one, would open as the parent key,
    // so deleting the subkeys by their listed names would empty the parent.
    tvtest::ScopedTempHome home;
    {
        QFile f(userConfigDir() + "/registry-hkcu.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // In this raw string the escapes are JSON's own: "\n" is a name of one line break, and
        // "a\\b" is a\b, whose backslash would split it into two levels of a path. Only "Real" can
        // be reached by the name it is listed under.
        f.write(R"({"keys":[{"name":"Software","values":[{"name":"v","type":"dword","data":7}],
            "keys":[{"name":" "},{"name":"\n"},{"name":" Pad "},{"name":"a\\b"},{"name":"Real"}]}]})");
    }
    RegKey k;
    ASSERT_TRUE(k.open(RegRoot::CurrentUser, "Software"));
    EXPECT_EQ(k.subKeys(), QStringList{"Real"});
    for (const QString& name : k.subKeys())
        EXPECT_TRUE(k.deleteSubTree(name));
    // The parent's own value is still there, so no delete by a listed name fell on the parent.
    EXPECT_EQ(k.queryDword("v"), 7u);
}

TEST(Registry, LeadingByteOrderMarkCharactersSurviveReload) {
    // U+FEFF at the start of a key name, a value name or a text is kept in the file.
    tvtest::ScopedTempHome home;
    const QString bom(QChar(0xFEFF));
    {
        RegKey k;
        ASSERT_TRUE(k.create(RegRoot::CurrentUser, kBase + "\\" + bom + "Sub"));
        // The mark stands at both ends of the text; a decoder that takes a leading U+FEFF for a
        // byte order mark would drop the first one.
        ASSERT_TRUE(k.setString(bom + "name", bom + "text" + bom));
    }
    regResetForTests();
    RegKey k;
    ASSERT_TRUE(k.open(RegRoot::CurrentUser, kBase + "\\" + bom + "Sub"));
    EXPECT_EQ(k.valueNames(), QStringList{bom + "name"});
    EXPECT_EQ(k.queryString(bom + "name"), bom + "text" + bom);
}

TEST(Registry, EveryDamagedFileIsKeptWithoutReplacingEarlierCopies) {
    tvtest::ScopedTempHome home;
    const QString file = userConfigDir() + "/registry-hkcu.json";
    auto damage = [&](const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // Copy 0 has no number: copyName(0) ends in ".damaged", copyName(2) in ".damaged.2".
    auto copyName = [&](int n) { return file + ".damaged" + (n ? "." + QString::number(n) : QString()); };
    auto contentsOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
    };
    // Each damaged version is kept under the next free name before it is replaced.
    for (int round = 0; round < 3; ++round) {
        // The number in the text tells the copies apart later. From the second round on this
        // overwrites the valid file of the round before, and without a reset the store must see
        // the damage.
        damage("{ broken " + QByteArray::number(round));
        RegKey k;
        ASSERT_TRUE(k.create(RegRoot::CurrentUser, kBase));
        ASSERT_TRUE(k.setDword("round", DWORD(round)));
    }
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(contentsOf(copyName(n)), "{ broken " + QByteArray::number(n));
    EXPECT_FALSE(QFile::exists(copyName(3)));

    // With every name taken no copy is added and none is replaced; the store still works.
    for (int n = 3; n < kRegMaxDamagedCopies; ++n) {
        // Fills the names from 3 up to kRegMaxDamagedCopies - 1. The unnumbered copy counts
        // towards the limit, so the name with kRegMaxDamagedCopies itself must never appear.
        QFile f(copyName(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old " + QByteArray::number(n));
    }
    damage("{ broken again");
    RegKey k;
    ASSERT_TRUE(k.create(RegRoot::CurrentUser, kBase));
    EXPECT_FALSE(QFile::exists(copyName(kRegMaxDamagedCopies)));
    EXPECT_EQ(contentsOf(copyName(0)), "{ broken 0");
    EXPECT_EQ(contentsOf(copyName(kRegMaxDamagedCopies - 1)),
              "old " + QByteArray::number(kRegMaxDamagedCopies - 1));
    // Reading afresh proves that the damaged file was replaced by a valid one although no copy of
    // it could be kept.
    regResetForTests();
    EXPECT_TRUE(k.open(RegRoot::CurrentUser, kBase));
}

// Changes under a hold are seen at once but reach the file only when the last hold ends; a
// value set and its key deleted again under the hold leave the file's contents as they were.
TEST(Registry, HeldChangesReachTheFileOnceWhenTheHoldEnds) {
    tvtest::ScopedTempHome home;
    const QString file = userConfigDir() + "/registry-hkcu.json";
    RegKey k;
    ASSERT_TRUE(k.create(RegRoot::CurrentUser, kBase));
    ASSERT_TRUE(k.setDword("kept", 7));
    auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    {
        RegWriteHold hold;
        ASSERT_TRUE(hold.holding());
        RegWriteHold nested;
        RegKey t;
        ASSERT_TRUE(t.create(RegRoot::CurrentUser, kBase + "\\Temp\\Deep"));
        // The sizes run from 0 to 99 bytes, so v0 is an empty blob and v99 is the longest.
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(t.setBinary(QStringLiteral("v%1").arg(i), QByteArray(i, 'x')));
        EXPECT_EQ(t.queryBinary("v99"), QByteArray(99, 'x'));
        // Ending the inner hold succeeds but writes nothing, because the outer one is still
        // active.
        EXPECT_TRUE(nested.release());
        EXPECT_EQ(bytes(), before);
        // This change is meant to last, unlike the Temp key, so the file must differ once the hold
        // has ended.
        ASSERT_TRUE(k.setDword("added", 1));
        EXPECT_TRUE(regDeleteTree(RegRoot::CurrentUser, kBase + "\\Temp"));
        EXPECT_EQ(bytes(), before);
    }
    // The outer hold is never released by hand: its destructor at the end of the block does the
    // write.
    EXPECT_NE(bytes(), before);
    regResetForTests();
    RegKey again;
    ASSERT_TRUE(again.open(RegRoot::CurrentUser, kBase));
    EXPECT_EQ(again.queryDword("kept"), 7u);
    EXPECT_EQ(again.queryDword("added"), 1u);
    EXPECT_TRUE(again.subKeys().isEmpty());
}
