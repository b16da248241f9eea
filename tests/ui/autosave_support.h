#pragma once
// Shared pieces of the autosave, converter and take-over tests: a document double that saves
// and loads a small text, and a template that makes such documents.

#include "tests/ui/settings_test_env.h"
#include "ui/settings/autosave_man.h"

#include <QFile>
#include <memory>
#include <vector>

namespace astest {

// A document that keeps its content as bytes and writes them on save.
class FakeDoc : public CqnAutoSaveDocument {
public:
    FakeDoc(QString path = QString(), QString title = QString()) : path(std::move(path)), title(std::move(title)) {}

    QString GetPathName() const override { return path; }
    QString GetTitle() const override { return title; }
    BOOL IsModified() override { return modified; }
    void SetModifiedFlag(BOOL m) override { modified = m; }
    void ClearModified() override {
        modified = FALSE;
        if (title.endsWith(QStringLiteral(" [更新]"))) title.chop(5);
        ++clears;
    }
    BOOL SaveToPath(const QString& file) override {
        savedTo.push_back(file);
        savedModified.push_back(modified);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return FALSE;
        if (failSave) {
            f.write("partial");
            return FALSE;
        }
        return f.write(content) == content.size() ? TRUE : FALSE;
    }
    BOOL LoadFromPath(const QString& file) override {
        if (failLoad) return FALSE;
        content = tvtest::readBytes(file);
        loadedFrom = file;
        return TRUE;
    }
    void SetPathName(const QString& p, BOOL addToRecent) override {
        path = p;
        addedToRecent = addToRecent;
    }
    void ShowFirstView() override { ++shown; }

    QString path, title;
    BOOL modified = FALSE;
    bool failSave = false, failLoad = false;
    QByteArray content = "drawing";
    int clears = 0, shown = 0;
    BOOL addedToRecent = -1;
    QString loadedFrom;
    std::vector<QString> savedTo;
    std::vector<BOOL> savedModified;
};

// Makes FakeDocs titled "無題<n>" and records the ones given back.
class FakeTemplate : public CqnAutoSaveTemplate {
public:
    CqnAutoSaveDocument* CreateNewDocument() override {
        docs.push_back(std::make_unique<FakeDoc>(QString(), QStringLiteral("無題%1").arg(docs.size() + 1)));
        docs.back()->failLoad = failLoad;
        docs.back()->modified = TRUE;
        return docs.back().get();
    }
    void RemoveDocument(CqnAutoSaveDocument* d) override { removed.push_back(d); }

    bool failLoad = false;
    std::vector<std::unique_ptr<FakeDoc>> docs;
    std::vector<CqnAutoSaveDocument*> removed;
};

} // namespace astest
