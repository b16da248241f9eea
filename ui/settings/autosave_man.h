#pragma once
// CqnAutoSaveMan: the autosave working copies of open documents (automatic backups, the
// user's temporary save, converted copies), listed with their documents in "ZilAsv.ini"
// (CkProfileAutoSave). A manager is made on the stack per task and loads the list at once.
//
// Backup key: the kind digit (0-9; 9 is the user's own temporary save, which the automatic
// clean-up keeps) followed by the document key: the document's full path, or "?" and its
// title without the update mark " [更新]". Keys are compared exactly and, unless said
// otherwise, from their second character on (the same document under any kind).
//
// Working files are "AS<hex>.SVW" in the current autosave folder (Zilui_GetAutoSvPath), made
// there exclusively; the sets rotate through the sub-folders "_ZilAsv_Temp01" .. "03".

#include "platform/win_types.h"

#include <QString>
#include <QStringList>
#include <vector>

// What the autosave needs of a document; the application's document implements it.
class CqnAutoSaveDocument {
public:
    virtual ~CqnAutoSaveDocument() = default;
    // The full path, empty for a document that was never saved.
    virtual QString GetPathName() const = 0;
    // The title shown for the document (" [更新]" appended while it is modified).
    virtual QString GetTitle() const = 0;
    virtual BOOL IsModified() = 0;
    // Sets the modified flag directly (the title is not touched).
    virtual void SetModifiedFlag(BOOL modified) = 0;
    // Clears the modified state through the document's own operation, so the update mark goes.
    virtual void ClearModified() = 0;
    // Saves the drawing into the file; non-zero on success.
    virtual BOOL SaveToPath(const QString& path) = 0;
    // Loads the drawing from the file; non-zero on success.
    virtual BOOL LoadFromPath(const QString& path) = 0;
    // Gives the document a path (addToRecent 0: not added to the recent-file list).
    virtual void SetPathName(const QString& path, BOOL addToRecent) = 0;
    // Shows the document's first view.
    virtual void ShowFirstView() = 0;
};

// What the autosave needs of the document template.
class CqnAutoSaveTemplate {
public:
    virtual ~CqnAutoSaveTemplate() = default;
    // A new untitled document, or null.
    virtual CqnAutoSaveDocument* CreateNewDocument() = 0;
    // Gives back a document made by CreateNewDocument (closes and destroys it).
    virtual void RemoveDocument(CqnAutoSaveDocument* document) = 0;
};

class CqnAutoSaveMan {
public:
    // Loads the list.
    CqnAutoSaveMan();

    int GetCount() const { return int(m_arrOrgName.size()); }
    // The kind digit of backup index; -1 out of range.
    int GetKind(int index) const;
    // The number of backups of the kind, or of all with -1.
    int GetKindCount(int kind) const;
    // The listed keys and working files (parallel).
    const QStringList& keys() const { return m_arrOrgName; }
    const QStringList& files() const { return m_arrTmpName; }

    // A fresh working-file name "AS<hex>.SVW" in the current autosave folder (created with
    // its missing levels); the file is created there empty and exclusively, so the name is
    // the caller's. Empty after the message "テンポラリファイルの取得に失敗しました。
    // エラーコード:%x" when no name can be made.
    static QString GetTmpName();
    // The current autosave folder followed by "AS*.SVW".
    static QString GetTmpNameMask();

    // The document key: the path, or "?" and the title without the update mark.
    static QString DocumentKey(const CqnAutoSaveDocument& document);

    // Saves the document into its working file (newSet: into the next sub-folder, emptied
    // first) and lists it under kind (outside 0-9: 0). 1; 0 when no working name can be made
    // (nothing written) or the save failed (no working file left).
    int BackupDocument(CqnAutoSaveDocument& document, int newSet, int kind);
    // Makes a document of the template from backup index (keepPath: it takes the backed-up
    // path). 1; 0 for a null template, an index out of range or a failed load.
    int RestoreDocument(CqnAutoSaveTemplate* docTemplate, int index, int keepPath);
    // The automatic clean-up: deletes the working files of kind (any kind when negative) of
    // documents that are not open and lists the rest. 1.
    int CheckBackupDocs(const std::vector<CqnAutoSaveDocument*>& openDocuments, int kind);
    // Lists an existing working file for a document path (kind outside 0-9: 0) unless a
    // backup of that path is listed; 0 for an empty path or name or a file that is missing or
    // a folder, else 1.
    int BackupFileName(const QString& path, const QString& file, int kind);
    // The working file listed for kind and path: 1 when checkNewer is 0 or it is newer than
    // the file at the path; an older one is deleted and unlisted here. Otherwise out is a
    // fresh name and the result 0.
    int GetTmpFileName(QString& out, const QString& path, int kind, int checkNewer);
    // Deletes the working files of kind (all with -1) and their entries, then every
    // "AS*.SVW" of the current autosave folder that no remaining entry names.
    void DeleteAll(int kind);
    // Unlists the backups of kind (any kind when negative) whose document is not open and
    // whose working file is not in the next sub-folder; their files stay.
    void DelInActiveDocument(const std::vector<CqnAutoSaveDocument*>& openDocuments, int kind);
    // Deletes the working files of the document's backups of kind (0-9) and unlists them.
    void DelThisDocument(CqnAutoSaveDocument* document, int kind);

private:
    void reload();
    void writeList();
    // The index of the first backup whose key matches from the second character on; -1.
    int findDocument(const QString& documentKey) const;

    QStringList m_arrOrgName;
    QStringList m_arrTmpName;
};
