// Every text of the table against the copy kept as test data.

#include "res/zil_res.h"
#include "tests/res/qstring_print.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>
#include <map>

namespace {

// Reads "number<TAB>text" lines; the text uses \n, \t and \\ escapes.
std::map<UINT, QString> loadExpected() {
    // Stays empty when the file cannot be opened; the fixture turns that into a failure.
    std::map<UINT, QString> rows;
    QFile file(tvtest::testDataDir() + QStringLiteral("/res/messages.txt"));
    if (!file.open(QIODevice::ReadOnly)) return rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Only the first tab separates number and text. Lines without a tab are skipped.
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) continue;
        QString text;
        for (qsizetype i = tab + 1; i < line.size(); ++i) {
            QChar c = line[i];
            // A backslash takes the next character with it: n gives a line feed, t a tab, and
            // anything else stands for itself, so two backslashes give one. A single backslash at
            // the end of a line is kept.
            if (c == u'\\' && i + 1 < line.size()) {
                const QChar e = line[++i];
                c = e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
            }
            text += c;
        }
        // A number that occurs twice keeps its later text.
        rows[line.left(tab).toUInt()] = text;
    }
    return rows;
}

constexpr UINT kFirstResourceRow = 34000; // rows from here on are filters and fixed texts

// Loads the expected texts anew for each test. The fatal check in SetUp keeps the test body from
// running on an empty map, where the loops would compare nothing.
class MessageTable : public ::testing::Test {
protected:
    void SetUp() override {
        expected = loadExpected();
        ASSERT_FALSE(expected.empty()) << "test data res/messages.txt missing";
    }
    std::map<UINT, QString> expected;
};

TEST_F(MessageTable, EveryMessageMatchesExactly) {
    int messages = 0;
    for (const auto& [number, text] : expected) {
        if (number >= kFirstResourceRow) continue;
        ++messages;
        EXPECT_EQ(_ZilGetMessage(number), text) << "message " << number;
    }
    // Guards against a shortened data file, which the loop alone would accept.
    EXPECT_EQ(messages, 160);
    // A few texts whose special characters the data copy must carry as well.
    EXPECT_TRUE(expected[3040].contains(u'\u3000'));
    EXPECT_TRUE(expected[3071].contains(u"\n\n\tは\u3000い：\u3000終了する"));
    EXPECT_TRUE(expected[2160].contains(u"(\")"));
}

TEST_F(MessageTable, NoMessageOutsideTheTable) {
    int found = 0;
    // The reverse direction: asks for each number from 1001 to 3999 and requires that whatever
    // answers is also in the data. Two spaces mean that there is no text.
    for (UINT n = 1001; n < 4000; ++n) {
        const QString text = _ZilGetMessage(n);
        if (text == QStringLiteral("  ")) continue;
        ++found;
        EXPECT_TRUE(expected.count(n)) << "unexpected message " << n;
    }
    EXPECT_EQ(found, 160);
}

TEST_F(MessageTable, FiltersAndFixedTextsMatchExactly) {
    int rows = 0;
    for (const auto& [resource, text] : expected) {
        if (resource < kFirstResourceRow) continue;
        ++rows;
        EXPECT_EQ(_ZilGetFileType(resource), text) << "resource " << resource;
        // The same text is reachable as a message with 30000 taken off: 34003 becomes 4003, which
        // lies beyond the range scanned above.
        EXPECT_EQ(_ZilGetMessage(resource - 30000), text) << "resource " << resource;
    }
    EXPECT_EQ(rows, 14);
}

TEST_F(MessageTable, FileTypeKindsSelectTheirFilters) {
    // Indexed by kind, and not in ascending order: kind 0 selects 34009 and kind 2 selects 34003.
    const UINT resourceOfKind[] = {34009, 34010, 34003, 34004, 34005, 34006, 34007, 34008};
    for (UINT kind = 0; kind < 8; ++kind)
        EXPECT_EQ(_ZilGetFileType(kind), expected[resourceOfKind[kind]]) << "kind " << kind;
    // Kinds 5 and 6 use separate rows, 34006 and 34007, that hold equal text.
    EXPECT_EQ(_ZilGetFileType(5), _ZilGetFileType(6));
    // The first kind past the list, and below it a resource number without a text, both give the
    // two-space answer.
    EXPECT_EQ(_ZilGetFileType(8), QStringLiteral("  "));
    EXPECT_EQ(_ZilGetFileType(34011), QStringLiteral("  "));
}

TEST_F(MessageTable, FixedTextsEqualTheBuiltNames) {
    EXPECT_EQ(_ZilGetAppName(), expected[34101]);
    EXPECT_EQ(_ZilGetDxfRegPath(), expected[34102]);
    // Compared without regard to letter case, unlike the other three texts.
    EXPECT_EQ(_ZilGetStyleRegPath().compare(expected[34103], Qt::CaseInsensitive), 0);
    EXPECT_EQ(_ZilGetRegRootPath(), expected[34104]);
}

} // namespace
