#pragma once
// The document of one drawing in its least form: it owns the drawing database (through the
// document base), carries its title and path and the modified mark of its windows' titles.
// Opening and saving files, command dispatch and the rest of the document come with the
// documents issue.

#include "db/core/doc_base.h"
#include "ui/frame/cmd_target.h"

#include <QString>

class CZilDoc : public CZilDocBase, public CKCmdTarget {
public:
    CZilDoc();
    ~CZilDoc() override;

    // A new, empty drawing.
    BOOL OnNewDocument() override;
    // Reads a drawing file. A missing file shows message 3034; reading is not built yet:
    // FALSE, nothing read.
    virtual BOOL OnOpenDocument(const QString& path);

    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);
    QString GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path);

    // The modified state and the mark " *" after the title of the document's windows.
    void SetModifiedFlag(BOOL modified = 1) override;
    // Shows or removes the mark only; the modified state stays.
    void ckShowModifiedMark(BOOL on);
    BOOL ckIsModifiedMarkShown() const { return m_bMarkShown; }
    // The title the windows show.
    QString ckGetWindowTitle() const;

    // The command lock of the current operation: 0 (no operations yet).
    int ckIsCmdLocked() const { return 0; }

private:
    void updateWindowTitles();

    QString m_strTitle;
    QString m_strPathName;
    BOOL m_bMarkShown = FALSE;
};
