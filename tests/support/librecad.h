#pragma once
// LibreCAD as an independent DXF reader: its dxf2pdf command prints a file to PDF. Tests skip
// it when the program is not installed. A test program asks it through librecadPrintsLater:
// one LibreCAD run prints every file the program's tests wrote, when they are done.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace tvtest {

// 1 when LibreCAD prints the DXF into a PDF in outDir, 0 when it fails (a file it cannot open
// leaves it waiting on a message box: stopped after 60 s), -1 when it is not installed.
// The temporary folder as the program started, before any test moved TMPDIR.
inline const QString& startTempPath() {
    static const QString path = QDir::tempPath();
    return path;
}
inline const bool kStartTempPathTaken = !startTempPath().isEmpty();

inline QString librecadProgram() {
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("librecad"));
    return program;
}

inline int librecadPrints(const QString& path, const QString& outDir) {
    const QString program = librecadProgram();
    if (program.isEmpty()) return -1;
    QDir().mkpath(outDir);
    const QString pdf = outDir + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".pdf");
    QFile::remove(pdf);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Its -o option is broken in 2.2.0; -t names the folder, the PDF takes the file's name.
    p.start(program, {QStringLiteral("dxf2pdf"), QStringLiteral("-a"), QStringLiteral("-t"), outDir, path});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return 0;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo(pdf).size() > 0 ? 1 : 0;
}

// The files a test program gave LibreCAD, printed in one run after its last test. Each file is
// copied aside when given (one copy per content); a file it does not print fails the program,
// with the name of the test that gave it. When the run fails as a whole (a file it cannot open
// stops it), the files are printed one by one, as a single check would.
class LibrecadBatch : public ::testing::Environment {
public:
    static LibrecadBatch& instance() {
        static LibrecadBatch* batch = [] {
            auto* b = new LibrecadBatch; // owned by GoogleTest from here on
            ::testing::AddGlobalTestEnvironment(b);
            return b;
        }();
        return *batch;
    }

    void add(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "LibreCAD check: cannot read " << path.toStdString();
            return;
        }
        const QByteArray bytes = f.readAll();
        if (!m_seen.insert(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1)).second) return;
        const QString copy = m_dir.filePath(QStringLiteral("f%1.dxf").arg(m_files.size()));
        QFile out(copy);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
            ADD_FAILURE() << "LibreCAD check: cannot copy " << path.toStdString();
            return;
        }
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        m_files.push_back({copy, path, t ? std::string(t->test_suite_name()) + "." + t->name() : std::string()});
    }

    void TearDown() override {
        if (m_files.empty()) return;
        EXPECT_TRUE(m_dir.isValid()) << "LibreCAD check: no folder for the copies";
        const QString outDir = m_dir.filePath(QStringLiteral("pdf"));
        QDir().mkpath(outDir);
        QStringList args{QStringLiteral("dxf2pdf"), QStringLiteral("-a"), QStringLiteral("-t"), outDir};
        for (const File& f : m_files) args << f.copy;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(librecadProgram(), args);
        // It prints a line as it starts and ends each file; a minute without one is a stop.
        bool whole = p.waitForStarted(30000);
        while (whole && p.state() != QProcess::NotRunning) {
            if (!p.waitForReadyRead(60000) && p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
                whole = false;
            }
            p.readAll();
        }
        whole = whole && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        for (const File& f : m_files) {
            const QString pdf = outDir + QLatin1Char('/') + QFileInfo(f.copy).completeBaseName() + QStringLiteral(".pdf");
            const bool printed = whole ? QFileInfo(pdf).size() > 0
                                       : librecadPrints(f.copy, m_dir.filePath(QStringLiteral("single"))) == 1;
            EXPECT_TRUE(printed) << "LibreCAD did not print " << f.original.toStdString() << " of " << f.test;
        }
        m_files.clear();
    }

private:
    struct File {
        QString copy, original;
        std::string test;
    };
    // Beside the program's temporary folder as it started: a test's own temporary home is gone
    // by the time the files are printed.
    QTemporaryDir m_dir{startTempPath() + QStringLiteral("/tvan-librecad-XXXXXX")};
    std::set<QByteArray> m_seen;
    std::vector<File> m_files;
};

// Has LibreCAD print the file with the others of the test program after its last test, when
// LibreCAD is installed.
inline void librecadPrintsLater(const QString& path) {
    if (librecadProgram().isEmpty()) return;
    LibrecadBatch::instance().add(path);
}

} // namespace tvtest
