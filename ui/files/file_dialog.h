#pragma once
// The program's open and save dialog for drawing files: the file list with a preview of the
// chosen drawing, the filter list, a folder-type switch, a read-only mark and a multiple
// choice. Declared for its callers; until the file dialogs are built DoModal asks the
// platform's file chooser (plat::chooseFiles: the filters and default extension of the
// filter text), unless a test installed an answer here.

#include "platform/win_types.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class CZlBase;
namespace plat {
struct FileChooseRequest;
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
    void SetTitle(const QString& title) { m_strTitle = title; }
    void SetReadOnlyMark(int on) { m_bReadOnly = on; }
    // The filter chosen first (1-based) and, after OK, the one chosen.
    void SetFilterIndex(int index) { m_nFilterIndex = index; }
    int GetFilterIndex() const { return m_nFilterIndex; }

    // IDOK with the chosen file, IDCANCEL otherwise. A name saved without an extension takes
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
    QString m_strPath;
    QStringList m_files;
};
