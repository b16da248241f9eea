#pragma once
// Shared helpers of the settings tests: a fresh home and library state per test, scripted
// folder answers, and small file helpers.

#include "platform/dialogs.h"
#include "platform/registry.h"
#include "tests/support/test_env.h"
#include "ui/settings/ui_paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace tvtest {

// A temporary home with the library's path state forgotten before and after.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ziluiResetForTests(); }
    void TearDown() override { ziluiResetForTests(); }
    QString home() const { return m_home.path(); }

    ScopedTempHome m_home;
};

// Points the installation's data folder somewhere else for the life of the object.
class ScopedInstallDir {
public:
    explicit ScopedInstallDir(const QString& dir) {
        const char* v = std::getenv("TVAN_DATA_DIR");
        m_had = v != nullptr;
        if (v) m_saved = v;
        setenv("TVAN_DATA_DIR", QFile::encodeName(dir).constData(), 1);
        ziluiResetForTests();
    }
    ~ScopedInstallDir() {
        if (m_had) setenv("TVAN_DATA_DIR", m_saved.constData(), 1);
        else unsetenv("TVAN_DATA_DIR");
        ziluiResetForTests();
    }

private:
    bool m_had = false;
    QByteArray m_saved;
};

// Answers every folder-browse request with a fixed folder and records the requests.
class ScopedFolderAnswer {
public:
    explicit ScopedFolderAnswer(QString answer) : m_answer(std::move(answer)) {
        m_previous = plat::setFolderBrowseHandler([this](const plat::FolderBrowseRequest& r) {
            m_requests.push_back(r);
            return m_answer;
        });
    }
    ~ScopedFolderAnswer() { plat::setFolderBrowseHandler(std::move(m_previous)); }
    const std::vector<plat::FolderBrowseRequest>& requests() const { return m_requests; }

private:
    QString m_answer;
    std::vector<plat::FolderBrowseRequest> m_requests;
    plat::FolderBrowseHandler m_previous;
};

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// UTF-16LE text with the byte-order mark, as the settings files are written.
inline QByteArray utf16File(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace tvtest
