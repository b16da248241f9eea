// Every prompt a command can show in the status bar has a text: the step message ids written in
// the bodies of the commands' ckGetStepMessageID are read from the sources and looked up in the
// program's text tables.

#include "dispatch_support.h"

#include "cmd/app/cmd_strings.h"
#include "res/message_table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <set>

namespace {

// The source tree (the test data folder sits in it).
QString sourceRoot() {
    const QString data = qEnvironmentVariable("TVAN_TEST_DATA");
    if (data.isEmpty()) return {};
    QDir dir(data);
    if (!dir.cdUp() || !dir.cdUp()) return {};
    return dir.exists(QStringLiteral("cmd/ops")) ? dir.absolutePath() : QString();
}

// The body of each ckGetStepMessageID definition of a source: its text between the braces.
QStringList stepMessageBodies(const QString& source) {
    QStringList bodies;
    static const QRegularExpression head(QStringLiteral(R"(ckGetStepMessageID\(\)[^;{}]*\{)"));
    for (auto it = head.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        qsizetype i = m.capturedEnd(), depth = 1;
        const qsizetype start = i;
        for (; i < source.size() && depth > 0; ++i) {
            if (source[i] == u'{') ++depth;
            else if (source[i] == u'}') --depth;
        }
        bodies << source.mid(start, i - start);
    }
    return bodies;
}

TEST(StepPrompts, EveryStepMessageACommandReturnsHasAText) {
    const QString root = sourceRoot();
    if (root.isEmpty()) GTEST_SKIP() << "no source tree beside the test data";
    ckRegisterCmdStrings();
    // Prompt ids lie between 10700 and 11199; any such number in a body is one the body returns.
    static const QRegularExpression number(QStringLiteral(R"(\b1(0[7-9]|1[01])\d\d\b)"));
    std::map<int, QString> where;
    int bodies = 0;
    for (const QString& folder : {QStringLiteral("cmd"), QStringLiteral("ui")}) {
        QDirIterator it(root + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            for (const QString& body : stepMessageBodies(QString::fromUtf8(file.readAll()))) {
                ++bodies;
                for (auto n = number.globalMatch(body); n.hasNext();)
                    where.emplace(n.next().captured().toInt(), QDir(root).relativeFilePath(path));
            }
        }
    }
    EXPECT_GT(bodies, 60);
    EXPECT_GT(where.size(), 100u);
    for (const auto& [id, file] : where) {
        const char16_t* text = zilres::findText(UINT(id));
        EXPECT_TRUE(text && *text) << "prompt " << id << " of " << file.toStdString() << " has no text";
    }
}

} // namespace
