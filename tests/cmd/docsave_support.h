#pragma once
// Shared pieces of the save tests: the application with its drawings in a temporary home, a
// folder for the files saved, message boxes answered per message, a document whose native
// writer can be made to fail half way, and reading a saved file back.

#include "appsvc_support.h"

#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/file/native/file_att.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/xattr.h"
#include "ui/files/file_dialog.h"
#include "tests/ui/settings_test_env.h"
#include "ui/settings/ui_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tvtest {

// Writes bytes to a file (made or replaced); true when all were written.
// The revision written in a native file; 0 when it cannot be read.
inline int fileRevision(const QString& path) {
    std::string text;
    if (!_kLoadZlFileAtt(path, nullptr, nullptr, &text)) return 0;
    return CZlHead::s_ckRevisionStrToNum(text);
}

// A saved native file read into a new database; null when it cannot be read.
inline std::unique_ptr<CZlBase> readDrawing(const QString& path) {
    plat::CFile file;
    if (!file.Open(path, plat::CFile::modeRead)) return nullptr;
    auto base = std::make_unique<CZlBase>();
    try {
        plat::CArchive ar(&file, plat::CArchive::load);
        if (!base->ckRead(ar, 1, 1, 1)) return nullptr;
    } catch (const plat::CException&) {
        return nullptr;
    }
    return base;
}

// A document whose native writer can be told to write some bytes and then fail, and that
// records the files its writer was given.
class FailingDoc : public CZilDoc {
public:
    void Serialize(plat::CArchive& ar) override {
        if (ar.IsStoring() && ar.GetFile()) written.push_back(ar.GetFile()->GetFilePath());
        if (ar.IsStoring() && (failWrite || throwMidway)) {
            const char junk[] = "half a drawing";
            ar.Write(junk, sizeof junk);
            ar.Flush();
            if (throwMidway) std::rethrow_exception(throwMidway);
            throw plat::CFileException(plat::CFileException::diskFull, ENOSPC);
        }
        CZilDoc::Serialize(ar);
    }
    bool failWrite = false;
    // Thrown half way instead of the file error when set.
    std::exception_ptr throwMidway;
    std::vector<QString> written;
};

// The application with its drawings (A, B, C), a folder for the files, message boxes
// answered by message number (IDNO for any other box) and every box recorded.
class DocSaveTest : public AppSvcTest {
protected:
    void SetUp() override {
        AppSvcTest::SetUp();
        CZilDoc::s_nBackUpSwForTests = 1;
        m_previous = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r);
            if (onBox) return onBox(r);
            const auto it = answers.find(r.messageId);
            return it != answers.end() ? it->second : IDNO;
        });
    }
    void TearDown() override {
        CKFileDialog::ckSetTestAnswer({});
        plat::setFileSystemTypeProbeForTests({});
        CZilDoc::s_nBackUpSwForTests = -1;
        onBox = nullptr;
        answers.clear();
        plat::setMessageBoxHandler(m_previous);
        AppSvcTest::TearDown();
    }

    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The message numbers of the boxes shown so far.
    std::vector<UINT> boxIds() const {
        std::vector<UINT> ids;
        for (const auto& b : boxes) ids.push_back(b.messageId);
        return ids;
    }
    // The working files left in the autosave folder.
    QStringList workFiles() const {
        return QDir(Zilui_GetAutoSvPath()).entryList({QStringLiteral("*.WorkOut*")}, QDir::Files);
    }
    // The backups beside a file ("x.tvg.Bak", "x.tvg.Bak0", ...).
    QStringList backups(const QString& path) const {
        const QFileInfo fi(path);
        return QDir(fi.path()).entryList({fi.fileName() + QStringLiteral(".Bak*")}, QDir::Files, QDir::Name);
    }
    static void addLine(CZilDoc* doc, tagDVT2D a, tagDVT2D b) {
        doc->thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), a, b), 1, 0, nullptr);
    }

    QTemporaryDir m_dir;
    std::vector<plat::MessageBoxRequest> boxes;
    std::map<UINT, int> answers;
    std::function<int(const plat::MessageBoxRequest&)> onBox;

private:
    plat::MessageBoxHandler m_previous;
};

} // namespace tvtest
