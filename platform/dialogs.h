#pragma once
// Modal choosers through replaceable hooks. The user-interface library installs the GUI
// handlers (Qt dialogs); headless programs keep the defaults, which log the question and
// answer "cancelled"; tests install scripted answers.

#include <QString>
#include <functional>

class QObject;

namespace plat {

// A request for the folder-browse dialog (file-system folders only).
struct FolderBrowseRequest {
    QObject* owner = nullptr; // the owner window, or null
    QString title;            // the text shown above the folders
    QString initialFolder;    // the folder selected when the dialog opens; may be empty
};

// Answers a folder request: the chosen folder, or an empty string when cancelled.
using FolderBrowseHandler = std::function<QString(const FolderBrowseRequest&)>;

// Shows the folder-browse dialog; the chosen folder without a trailing separator
// ("/" itself stays "/"), or an empty string when the user cancelled.
QString browseForFolder(const FolderBrowseRequest& request);

// Installs a handler and returns the one it replaces; an empty handler restores the default.
FolderBrowseHandler setFolderBrowseHandler(FolderBrowseHandler handler);
// True when a handler other than the headless default is installed.
bool hasFolderBrowseHandler();

// The headless default: logs the request to stderr and answers "cancelled".
QString defaultFolderBrowseAnswer(const FolderBrowseRequest& request);

} // namespace plat
