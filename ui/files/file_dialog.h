#pragma once
// The program's open and save dialog for drawing files: the file list with a preview of the
// chosen drawing, the filter list, a folder-type switch, a read-only mark and a multiple
// choice, five data-folder buttons, the attributes of the chosen drawing and the buttons of
// the chosen file type. Confirmed names pass the dialog's checks (type, old-format rules,
// overwrite, password) before the caller gets them.

#include "db/core/head_rec.h"
#include "platform/win_types.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class CZlBase;
class CKFileDialogCore;
namespace plat {
struct FileChooseRequest;
class RegKey;
}
class QWidget;

class CKFileDialog {
public:
    // open: 1 for an open dialog, 0 for a save dialog; filter: "text|pattern|...|" pairs.
    CKFileDialog(int open, QStringView defaultExt, QStringView fileName, unsigned long flags,
                 QStringView filter, QWidget* parent = nullptr);
    virtual ~CKFileDialog() = default;

    // What the callers set before DoModal.
    void SetHelpID(int id) { m_nHelpId = id; }
    void SetDbBase(CZlBase* base) { m_pBase = base; }
    // The folder the dialog starts in: 0 data folder, 1 last folder, 3 attribute folder, 6 the
    // initial file's folder.
    void SetPathType(int type) { m_nPathType = type; }
    void SetMultiFile(int on) { m_bMulti = on; }
    int IsMultiFile() const { return m_bMulti; }
    // Set when the document was opened with overwriting forbidden: its own name (the initial
    // file name) may not be chosen (message 2162).
    void SetOverwriteProtect(int on) { m_bOverwriteProtect = on; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    void SetReadOnlyMark(int on) { m_bReadOnly = on; }
    // The filter chosen first (1-based) and, after OK, the one chosen.
    void SetFilterIndex(int index) { m_nFilterIndex = index; }
    int GetFilterIndex() const { return m_nFilterIndex; }

    // IDOK with the chosen file, IDCANCEL otherwise. The drawing-file window (CKFileDialogCore)
    // asks a person; a file-choose handler that tests installed answers in its place. A name saved without an extension takes
    // the chosen filter's (else the default extension's).
    virtual int DoModal();
    // The chosen file's full path, and its extension without the dot; empty until chosen.
    QString GetPathName() const { return m_strPath; }
    QString GetFileExt() const;
    // The files of a multiple choice (the one chosen file otherwise).
    QStringList GetMultiFile() const;

    int IsOpen() const { return m_bOpen; }
    QString GetDefExt() const { return m_strDefExt; }
    QString GetInitialName() const { return m_strInitial; }
    QString GetFilter() const { return m_strFilter; }
    QString GetTitle() const { return m_strTitle; }
    int GetHelpID() const { return m_nHelpId; }
    int GetPathType() const { return m_nPathType; }
    int GetReadOnlyMark() const { return m_bReadOnly; }
    CZlBase* GetDbBase() const { return m_pBase; }

    // The filter text "description|patterns|...|" as Qt name filters "description (*.a *.b)".
    static QStringList ckQtNameFilters(const QString& filter);
    // The extension of the first pattern of filter index (1-based); empty for "*.*".
    static QString ckFilterSuffix(const QString& filter, int index);

    // ---- The dialog's own steps (the window calls them; tests may too)
    // The folder the dialog opens in for the path type: the work memo's last folder of the
    // purpose ("LastPath" of "ZilWork.ini"); a folder that no longer exists gives the
    // documents folder, written back as "DataPath". Type 6: the initial name's folder. Types
    // 1 and 6 reduce the initial name to its base name.
    QString ckInitialFolder();
    // The checks of a confirmation, path by path: the overwrite protection (2162), an existing
    // target (read-only 2170, else the question 2163), the type test IsFileNameOK, the password
    // gate; in a save dialog the attributes go into the drawing being saved. The accepted paths
    // become the chosen files; returns them.
    QStringList ckConfirm(const QStringList& paths, int filterIndex);
    // The extension must belong to a type of the filter (2110), an old-format save must follow
    // that format's character rules (2149-2152); the folder is remembered for the path type.
    virtual int IsFileNameOK(const QString& path, int filterIndex);
    // A stored date (yyyymmdd - 19000000) as "%4d/%2d/%2d"; a year part below 50 is 2000-2049.
    // Empty for 0.
    static QString ckFormatDate(int value);
    // A stored date as year, month and day (left alone for 0).
    static void ckSplitDate(int value, int& year, int& month, int& day);
    // The name typed in a save dialog after a type change: its extension kept only when the
    // old pattern does not hold it, then the new pattern's extension; at most 780 characters.
    static QString ckTypeRename(const QString& name, const QString& oldPattern, const QString& newPattern);
    // The lower-cased pattern of a filter entry (1-based); empty when there is none.
    static QString ckFilterPattern(const QString& filter, int index);
    // The converter's DXF key opened for reading and writing; its keys are made with the
    // default parameter file first when they are missing. Always 1.
    static int dirOpenConvRegKey(plat::RegKey& key);
    // The parameter file of the key: "UserPrmFileName", else "DefPrmFileName", else the
    // default file of the style folder (at most 259 characters).
    static void convFileRegRead(const plat::RegKey& key, QString& file);
    // Stores the parameter file as "UserPrmFilename".
    static void convFileRegSave(plat::RegKey& key, const QString& file);
    // Reads the selected drawing's attributes into the fields below (0 when it is no readable
    // native file: the fields are then empty).
    int ckReadAttributes(const QString& path);
    // The drawing being saved: its dates set to today where 0, its attributes into the fields.
    void ckTakeBaseAttributes();
    // The fields into the drawing being saved (texts cut to 20, names to 16, values to 64).
    void ckWriteBaseAttributes() const;
    // The details button of the window for the path named in it (the selection).
    virtual void OnFoBtDetail(CKFileDialogCore& core, const QString& path);
    // 1 in the variant that edits drawing files' attributes in place.
    virtual int ckPictAttrMode() const { return 0; }
    // The window while DoModal shows it; null otherwise.
    CKFileDialogCore* ckCore() const { return m_pCore; }
    unsigned long GetFlags() const { return m_dwFlags; }

    // The selected drawing's attributes.
    QString m_strAttRevision, m_strAttProject, m_strAttName, m_strAttComment;
    CZlFileAtt m_attPassword; // the stored password (a digest)
    int m_iAttCreated = 0, m_iAttUpdated = 0;
    QStringList m_attPropNames, m_attPropValues;
    // The folder the dialog shows.
    QString m_strCurrentFolder;

    // Tests: every DoModal calls the answer, which may look at the request and choose with
    // ckChoose; its result is DoModal's (an empty function restores the default, IDCANCEL).
    using TestAnswer = std::function<int(CKFileDialog&)>;
    static void ckSetTestAnswer(TestAnswer answer);
    void ckChoose(const QString& path, int filterIndex);

private:
    // The settings buttons of the kinds the filter offers: DXF/DWG conversion parameters, the
    // old-format save settings (a save offering older revisions), the PDF settings.
    void ckAddOptionButtons(plat::FileChooseRequest& request) const;

    int m_bOpen;
    QString m_strDefExt;
    QString m_strInitial;
    unsigned long m_dwFlags;
    QString m_strFilter;
    QWidget* m_pParent;
    QString m_strTitle;
    int m_nHelpId = 0;
    CZlBase* m_pBase = nullptr;
    int m_nPathType = 0;
    int m_bMulti = 0;
    int m_bReadOnly = 0;
    int m_nFilterIndex = 1;
    int m_bOverwriteProtect = 0;
    QString m_strInitialFolder;
    QString m_strInitialFull; // the initial name as the caller gave it
    CKFileDialogCore* m_pCore = nullptr;
    QString m_strPath;
    QStringList m_files;
};
