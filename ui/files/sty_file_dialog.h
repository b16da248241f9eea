#pragma once
// The file dialog of the setting files (environment, initial values, layer colours, ...):
// an open or save dialog that first selects the filter matching the initial file's
// extension. DoModal asks the platform's file chooser hook (plat::chooseFiles).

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
