/*
 * Keeps working copies of documents, together with two parallel lists in which entry i of one
 * belongs to entry i of the other. A manager loads the lists when it is made and edits them in
 * memory; another manager sees a change only after writeList or AddItem has passed it to
 * CkProfileAutoSave. Backing up finds or reserves a working file, lets the document save itself
 * there and lists the pair, and restoring goes the other way by index. The clean-up methods differ
 * in whether they delete the files or only drop the entries.
 */
#include "ui/settings/autosave_man.h"

#include "platform/msgbox.h"
#include "platform/paths.h"
#include "ui/settings/profile_autosave.h"
#include "ui/settings/ui_file_ops.h"
#include "ui/settings/ui_path_state.h"
#include "ui/settings/ui_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The mark a modified document's title ends with.
const char16_t kUpdateMark[] = u" [更新]";

// The kind must be a single digit, because the rest of the code cuts exactly one character off a
// key. Kind 12 would leave a "2" in front of the document key.
QString kindDigit(int kind) {
    return QString::number(kind);
}

// "7?Plan" gives 7. An empty key or one without a leading digit gives -1, so it belongs to no kind
// from 0 to 9 but still counts in the total.
int kindOfKey(const QString& key) {
    if (key.isEmpty()) return -1;
    const QChar c = key.at(0);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - u'0' : -1;
}

// Deletes a listed working file; folders are left alone, failures passed over.
void removeWorkingFile(const QString& file) {
    if (file.isEmpty()) return;
    const QFileInfo fi(file);
    // A link to a folder passes this test, since removing it takes away the link and not the
    // folder.
    if (fi.isDir() && !fi.isSymLink()) return;
    QFile::remove(file);
}

bool isOpen(const std::vector<CqnAutoSaveDocument*>& documents, const QString& documentKey) {
    for (CqnAutoSaveDocument* d : documents)
        if (d && CqnAutoSaveMan::DocumentKey(*d) == documentKey) return true;
    return false;
}

} // namespace

CqnAutoSaveMan::CqnAutoSaveMan() {
    reload();
}

// Replaces both lists, so changes made in memory must be written before this is called or they are
// lost.
void CqnAutoSaveMan::reload() {
    CkProfileAutoSave().ReadList(m_arrOrgName, m_arrTmpName);
}

void CqnAutoSaveMan::writeList() {
    CkProfileAutoSave().WriteList(m_arrOrgName, m_arrTmpName);
}

int CqnAutoSaveMan::GetKind(int index) const {
    if (index < 0 || index >= GetCount()) return -1;
    return kindOfKey(m_arrOrgName.at(index));
}

int CqnAutoSaveMan::GetKindCount(int kind) const {
    if (kind == -1) return GetCount();
    int n = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (GetKind(i) == kind) ++n;
    return n;
}

QString CqnAutoSaveMan::DocumentKey(const CqnAutoSaveDocument& document) {
    const QString path = document.GetPathName();
    if (!path.isEmpty()) return path;
    QString title = document.GetTitle();
    // Without this an untitled document would change its key as it is modified; "Plan" and "Plan
    // [更新]" must both give "?Plan".
    if (title.endsWith(QStringView(kUpdateMark))) title.chop(QStringView(kUpdateMark).size());
    return QLatin1Char('?') + title;
}

int CqnAutoSaveMan::findDocument(const QString& documentKey) const {
    for (int i = 0; i < GetCount(); ++i)
        if (QStringView(m_arrOrgName.at(i)).mid(1) == documentKey) return i;
    return -1;
}

QString CqnAutoSaveMan::GetTmpName() {
    Zilui_GetStylePath(); // the library's folders
    const QString folder = Zilui_GetAutoSvPath();
    // Reported when there is no folder or it cannot be made, as no open call has set an error by
    // then.
    int error = ENOENT;
    if (!folder.isEmpty() && plat::makePrivateDirs(tvui::withoutSeparator(folder))) {
        // Like the system's unique names: a hexadecimal number after the prefix, tried from a
        // random start until a name is free. The file is made here, so the name stays ours.
        const quint32 start = QRandomGenerator::global()->bounded(0x10000u);
        for (quint32 i = 0; i < 0x10000u; ++i) {
            // The mask wraps the count round: start 0xFFF0 with i 0x20 gives 0x0010. Each of the
            // 65,536 numbers is thus tried at most once.
            const quint32 n = (start + i) & 0xFFFFu;
            const QString name =
                folder + QStringLiteral("AS") + QStringLiteral("%1").arg(n, 4, 16, QLatin1Char('0')).toUpper() + QStringLiteral(".SVW");
            // O_EXCL makes the test for a free name and its creation one step, so two processes
            // cannot both obtain the same name.
            const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
                return name;
            }
            error = errno;
            // Only a taken name is worth another number; an error such as a missing write
            // permission ends the search.
            if (error != EEXIST) break;
        }
    }
    plat::messageBox(QStringLiteral("テンポラリファイルの取得に失敗しました。エラーコード:%1").arg(unsigned(error), 0, 16),
                     MB_OK | MB_ICONERROR);
    return QString();
}

QString CqnAutoSaveMan::GetTmpNameMask() {
    Zilui_GetStylePath();
    return Zilui_GetAutoSvPath() + QStringLiteral("AS*.SVW");
}

int CqnAutoSaveMan::BackupDocument(CqnAutoSaveDocument& document, int newSet, int kind) {
    // The steps below change the flag, so each way out from here puts this value back.
    const BOOL wasModified = document.IsModified();
    if (kind < 0 || kind > 9) kind = 0;
    // Saved as a modified document, without its update mark.
    document.ClearModified();
    document.SetModifiedFlag(TRUE);

    // Taken before the save, from the path or the title, so that it matches what findDocument
    // compares.
    const QString documentKey = DocumentKey(document);
    const QString key = kindDigit(kind) + documentKey;
    const int found = findDocument(documentKey);

    CkProfileAutoSave profile;
    const QString previousSub = Zilui_GetAutoSvSubPath();
    const QString sub = newSet ? profile.IncLastSave(1) : profile.ReadLastSave();
    // Must come before GetTmpName, which creates its file in the autosave folder current at that
    // moment.
    Zilui_SetAutoSvSubPath(sub);

    QString file;
    if (found >= 0) {
        file = m_arrTmpName.at(found);
    } else {
        file = GetTmpName();
        if (file.isEmpty()) {
            // No name: nothing is written, the set stays as it was.
            Zilui_SetAutoSvSubPath(previousSub);
            document.SetModifiedFlag(wasModified);
            return 0;
        }
    }
    if (newSet) profile.WriteLastSave(sub);
    writeList();

    // A new set starts in an empty sub-folder.
    if (newSet) {
        const QFileInfo target(file);
        const QFileInfoList entries =
            QDir(target.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // The target is spared because a new one has just been created there by GetTmpName to hold
        // its name.
        for (const QFileInfo& e : entries)
            if (e.absoluteFilePath() != target.absoluteFilePath()) QFile::remove(e.absoluteFilePath());
    }

    if (!document.SaveToPath(file)) {
        QFile::remove(file);
        document.SetModifiedFlag(wasModified);
        return 0;
    }
    document.SetModifiedFlag(wasModified);

    if (found >= 0) {
        // The kind only rises: a listed 0 saved as 9 becomes 9, but a listed 9 saved as 0 stays 9.
        // An automatic backup therefore does not take away the protection that kind 9 has in
        // CheckBackupDocs. The raised entry moves to the end of both lists.
        if (GetKind(found) < kind) {
            m_arrOrgName.removeAt(found);
            m_arrTmpName.removeAt(found);
            m_arrOrgName.append(key);
            m_arrTmpName.append(file);
            writeList();
        }
    } else {
        // AddItem works on the stored list, so the lists in memory must be read again to contain
        // the new entry.
        CkProfileAutoSave().AddItem(key, file);
        reload();
    }
    return 1;
}

int CqnAutoSaveMan::RestoreDocument(CqnAutoSaveTemplate* docTemplate, int index, int keepPath) {
    if (!docTemplate || index < 0 || index >= GetCount()) return 0;
    CqnAutoSaveDocument* document = docTemplate->CreateNewDocument();
    if (!document) return 0;
    if (!document->LoadFromPath(m_arrTmpName.at(index))) {
        // The template made the document and has to take it back, or a failed load would leave an
        // empty one open.
        docTemplate->RemoveDocument(document);
        return 0;
    }
    const QString key = m_arrOrgName.at(index);
    // A "?" after the digit marks an untitled document, which has no path to give back. The size
    // is tested first because at(1) needs a second character.
    if (key.size() > 1 && key.at(1) != QLatin1Char('?') && keepPath) document->SetPathName(key.mid(1), FALSE);
    document->SetModifiedFlag(FALSE);
    document->ShowFirstView();
    if (document->GetPathName().isEmpty()) {
        // The new document has its own title, so the entry must follow it or later backups would
        // not find it. "0?Plan" restored as "Plan2" becomes "0?Plan2"; the kind digit stays.
        m_arrOrgName[index] = key.left(1) + DocumentKey(*document);
        writeList();
    }
    return 1;
}

int CqnAutoSaveMan::CheckBackupDocs(const std::vector<CqnAutoSaveDocument*>& openDocuments, int kind) {
    // Entries to keep are moved out into these lists; whatever remains in the members afterwards
    // is deleted.
    QStringList keepKeys, keepFiles;
    // Takes the same index from both lists, which keeps them parallel and moves the later entries
    // down by one.
    auto keep = [&](int i) {
        keepKeys.append(m_arrOrgName.takeAt(i));
        keepFiles.append(m_arrTmpName.takeAt(i));
    };
    for (CqnAutoSaveDocument* d : openDocuments) {
        if (!d) continue;
        const int i = findDocument(DocumentKey(*d));
        if (i >= 0) keep(i);
    }
    if (kind >= 0) {
        for (int i = 0; i < GetCount();) {
            const int k = GetKind(i);
            // With kind 2, entries of kind 0 and 9 are kept and those of kind 2 stay behind for
            // deletion. The index stands still after keep, because the next entry has moved into
            // its place. A negative kind skips this loop, so only open documents protect their
            // entries.
            if (k == 9 || k != kind) keep(i);
            else ++i;
        }
    }
    for (const QString& f : std::as_const(m_arrTmpName))
        removeWorkingFile(f);
    m_arrOrgName = keepKeys;
    m_arrTmpName = keepFiles;
    writeList();
    reload();
    return 1;
}

int CqnAutoSaveMan::BackupFileName(const QString& path, const QString& file, int kind) {
    if (path.isEmpty() || file.isEmpty()) return 0;
    const QFileInfo fi(file);
    if (!fi.exists() || fi.isDir()) return 0;
    if (kind < 0 || kind > 9) kind = 0;
    // The file itself is listed, not copied. A path already listed under any kind keeps its
    // present working file.
    if (findDocument(path) < 0) {
        CkProfileAutoSave().AddItem(kindDigit(kind) + path, file);
        reload();
    }
    return 1;
}

int CqnAutoSaveMan::GetTmpFileName(QString& out, const QString& path, int kind, int checkNewer) {
    // Compares the whole key, unlike findDocument: a copy listed under kind 0 is not found when
    // kind 2 is asked for.
    const int i = int(m_arrOrgName.indexOf(kindDigit(kind) + path));
    if (i >= 0) {
        out = m_arrTmpName.at(i);
        if (!checkNewer || Zilui_CheckFileWhichNew(out, path) > 0) return 1;
        removeWorkingFile(out);
        m_arrOrgName.removeAt(i);
        m_arrTmpName.removeAt(i);
        // Unlisted in the stored list too, or the stale entry would come back with the next
        // reload ahead of the new working file.
        writeList();
    }
    // The new file is not listed here. The result is 0 even when no name could be made, so the
    // caller has to test out for being empty.
    out = GetTmpName();
    return 0;
}

void CqnAutoSaveMan::DeleteAll(int kind) {
    reload();
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (kind != -1 && GetKind(i) != kind) continue;
        removeWorkingFile(m_arrTmpName.at(i));
        m_arrOrgName.removeAt(i);
        m_arrTmpName.removeAt(i);
    }
    if (m_arrOrgName.isEmpty()) CkProfileAutoSave().DelAll();
    else writeList();

    Zilui_GetStylePath();
    const QString folder = Zilui_GetAutoSvPath();
    if (folder.isEmpty()) return;
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("AS*.SVW")},
                                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries) {
        // Built as folder plus file name, just as GetTmpName builds it, because the listed names
        // are compared as plain text.
        const QString name = folder + e.fileName();
        if (!m_arrTmpName.contains(name)) QFile::remove(name);
    }
}

void CqnAutoSaveMan::DelInActiveDocument(const std::vector<CqnAutoSaveDocument*>& openDocuments, int kind) {
    const QString next = CkProfileAutoSave().IncLastSave(1);
    const QString root = tvui::uiPathState().autoSaveFolder;
    // cleanPath drops a trailing separator, which absolutePath below does not return either;
    // otherwise the two would not compare equal.
    const QString nextFolder = root.isEmpty() ? QString() : QDir::cleanPath(tvui::withSeparator(root) + next);
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (kind >= 0 && GetKind(i) != kind) continue;
        if (isOpen(openDocuments, m_arrOrgName.at(i).mid(1))) continue;
        if (!nextFolder.isEmpty() && QFileInfo(m_arrTmpName.at(i)).absolutePath() == nextFolder) continue;
        m_arrOrgName.removeAt(i);
        m_arrTmpName.removeAt(i);
    }
    writeList();
    reload();
}

void CqnAutoSaveMan::DelThisDocument(CqnAutoSaveDocument* document, int kind) {
    if (!document || kind < 0 || kind > 9) return;
    const QString key = kindDigit(kind) + DocumentKey(*document);
    // Goes through the whole list, so duplicates of the key go too, while the document's backups
    // of other kinds stay.
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (m_arrOrgName.at(i) != key) continue;
        removeWorkingFile(m_arrTmpName.at(i));
        m_arrOrgName.removeAt(i);
        m_arrTmpName.removeAt(i);
    }
    writeList();
}
