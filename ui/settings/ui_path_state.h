#pragma once
// The process-wide path state of the library (private to ui/settings).

#include <QString>

namespace tvui {

// Folders and setting files of the process; all folders end with "/".
struct UiPathState {
    bool started = false;
    QString rootFolder;
    QString programFolder;
    QString styleFolder;
    QString autoSaveFolder;
    QString autoSaveSubFolder;
    QString envFile, defFile, linStyFile, layerFile;
    QString envFileCurr, defFileCurr, linStyFileCurr, layerFileCurr, attrFileCurr;
};

UiPathState& uiPathState();

// The folder with one trailing "/".
QString withSeparator(const QString& folder);
// The folder without its trailing "/" ("/" itself stays).
QString withoutSeparator(const QString& folder);

} // namespace tvui
