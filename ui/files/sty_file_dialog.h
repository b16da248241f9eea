#pragma once
// The file dialog of the setting files (environment, initial values, layer colours, ...):
// an open or save dialog that first selects the filter matching the initial file's
// extension and refuses a name whose extension the selected filter does not name (message
// 2110, the dialog stays). DoModal asks the platform's file chooser hook (plat::chooseFiles);
// in the program that is Qt's own dialog, which runs the check when the user confirms (an
// answer from another hook is taken as it comes).
// Zilui_DoPromptFileName is a plain one-call prompt on the same chooser.

#include "platform/win_types.h"

#include <QString>
#include <QStringView>

class QWidget;

class CKStyFileDialog {
public:
    // Flags of the callers: 4100 (file must exist, hide read-only) to open, 6 (hide
    // read-only, overwrite prompt) to save.
    static constexpr unsigned long kOpenFlags = 4100;
    static constexpr unsigned long kSaveFlags = 6;

    // What the callers set before DoModal: title, initial file name and initial folder.
    struct OpenFileName {
        QString title;
        QString file;
        QString initialDir;
    };

    // open: non-zero for an open dialog; filter: "text|pattern|...|" pairs.
    CKStyFileDialog(int open, QStringView defaultExt, QStringView fileName, unsigned long flags,
                    QStringView filter, QWidget* parent = nullptr);

    // IDOK with the chosen file, IDCANCEL otherwise.
    int DoModal();
    // The filter (1-based) the file name selects first: the first whose pattern contains the
    // name's extension after its first character, without regard to case; 1 without an
    // extension or a match.
    static int PreselectIndex(const QString& filter, const QString& fileName);
    // Non-zero when the chosen file's extension (with its dot) is contained, after its first
    // character and without regard to case, in the pattern of the filter (1-based), or that
    // pattern is "*.*" (all files); else message 2110 with the file's name and 0.
    static int IsFileNameOK(const QString& filter, int index, const QString& file);
    // The chosen file's full path, and its extension without the dot; empty until chosen.
    QString GetPathName() const { return m_strPath; }
    QString GetFileExt() const;

    OpenFileName m_ofn;

private:
    int m_bOpen;
    QString m_strDefExt;
    unsigned long m_dwFlags;
    QString m_strFilter;
    QWidget* m_pParent;
    QString m_strPath;
};

// Asks for a file name on the plain chooser: path holds the initial name (used when not
// empty) and receives the chosen full path. 1 after OK, 0 after Cancel (path unchanged).
int Zilui_DoPromptFileName(QString& path, int open, const QString& title, const QString& initialDir,
                           const QString& defaultExt, unsigned long flags, const QString& filter,
                           QWidget* parent = nullptr);
// The same with the title a string number of this library (0 or an unknown number: the
// chooser's own title).
int Zilui_DoPromptFileName(QString& path, int open, unsigned int titleId, const QString& initialDir,
                           const QString& defaultExt, unsigned long flags, const QString& filter,
                           QWidget* parent = nullptr);
