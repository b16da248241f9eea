#pragma once
// The batch converter's process-wide state and the helpers its two halves share.

#include <QString>
#include <QStringList>

namespace tvanecv {

struct CvState {
    bool initialised = false;
    QString dxfParam;        // the DXF parameter file (SetDXFParam)
    QString listFile;        // the rewritten conversion list
    QStringList removals;    // the temporary copies made for it
    QStringList layouts;     // GetDxfLayoutCnt's names
    bool viewerAbsent = true;
    QString hostExe;         // tests: the host executable
    QString uiLibrary;       // tests: the user-interface library
};
CvState& cvState();

// The folders of the chosen registry key, each ending in "/" (empty when missing).
struct CvFolders {
    QString execPath;
    QString stylePath;
    QString basePath;
};
// Works the key out again (sets the viewer-absent flag) and reads its folders.
CvFolders cvChooseFolders();
// The folders of the key the viewer-absent flag selects now.
CvFolders cvCurrentFolders();

// Kind by the last three characters: 1 tvg, 2 piw, 3 syd, 4 syw, 5 pi3, 6 sy3, 7 pr3, else 0;
// a name of fewer than four characters counts as 1.
int cvFileKind(const QString& path);
// The upper-cased extension with its dot ("" without one).
QString cvExtUpper(const QString& path);

QString fromUtf16(const char16_t* s);

} // namespace tvanecv
