#pragma once
// Modal choosers through replaceable hooks. The user-interface library installs the GUI
// handlers (Qt dialogs); headless programs keep the defaults, which log the question and
// answer "cancelled"; tests install scripted answers. Modal dialogs and popup menus of the
// dialog kit run themselves unless a handler answers for the person (tests).

#include "platform/win_types.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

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

// A request for a file chooser: open (existing files, one or several) or save (one name).
struct FileChooseRequest {
    QObject* owner = nullptr; // the owner window, or null
    bool open = true;         // false: a save chooser
    bool multiple = false;    // open several files at once
    QString title;            // empty: the chooser's own title
    QString initialPath;      // a folder or a file name to start from; may be empty
    QStringList filters;      // name filters in Qt's form: "description (*.a *.b)"
    int filterIndex = 0;      // the filter chosen first (0-based)
    QString defaultSuffix;    // added to a saved name without one (no dot); may be empty
    // Buttons beside the chooser's own, for the settings of the kinds it offers: a label and
    // what a click runs, with the chooser window as parent.
    std::vector<std::pair<QString, std::function<void(QObject* chooser)>>> options;
};
// The choice: the files (absolute paths) and the filter they were chosen with (0-based).
struct FileChooseAnswer {
    QStringList files;
    int filterIndex = 0;
};

// Answers a file request: the choice, or nullopt when cancelled.
using FileChooseHandler = std::function<std::optional<FileChooseAnswer>(const FileChooseRequest&)>;

// Shows the file chooser; nullopt when the user cancelled or chose nothing.
std::optional<FileChooseAnswer> chooseFiles(const FileChooseRequest& request);
// Installs a handler and returns the one it replaces; an empty handler restores the default.
FileChooseHandler setFileChooseHandler(FileChooseHandler handler);
bool hasFileChooseHandler();
// The headless default: logs the request to stderr and answers "cancelled".
std::optional<FileChooseAnswer> defaultFileChooseAnswer(const FileChooseRequest& request);

// A request for the print-setup dialog: the printer, its paper (Windows paper number, 0: the
// printer's own) and orientation (1 portrait, 2 landscape, 0: the printer's own).
struct PrintSetupRequest {
    QObject* owner = nullptr; // the owner window, or null
    QString printerName;      // empty: the system's default printer
    int paperSize = 0;
    int orientation = 0;
};
// The choice: the same fields as the request.
struct PrintSetupAnswer {
    QString printerName;
    int paperSize = 0;
    int orientation = 0;
};

// Answers a print-setup request: the choice, or nullopt when cancelled.
using PrintSetupHandler = std::function<std::optional<PrintSetupAnswer>(const PrintSetupRequest&)>;

// Shows the print-setup dialog; nullopt when the user cancelled.
std::optional<PrintSetupAnswer> printSetup(const PrintSetupRequest& request);
// Installs a handler and returns the one it replaces; an empty handler restores the default.
PrintSetupHandler setPrintSetupHandler(PrintSetupHandler handler);
bool hasPrintSetupHandler();
// The headless default: logs the request to stderr and answers "cancelled".
std::optional<PrintSetupAnswer> defaultPrintSetupAnswer(const PrintSetupRequest& request);

// A request for the colour chooser: the colour shown first (0x00BBGGRR).
struct ColorChooseRequest {
    QObject* owner = nullptr; // the owner window, or null
    DWORD initial = 0;
};
// Answers a colour request: the chosen colour, or nullopt when cancelled.
using ColorChooseHandler = std::function<std::optional<DWORD>(const ColorChooseRequest&)>;
// The installed handler's answer, or nullopt when none is installed (the caller then shows
// its own chooser).
std::optional<std::optional<DWORD>> answerColorChoose(const ColorChooseRequest& request);
// Installs a handler and returns the one it replaces; an empty handler removes it.
ColorChooseHandler setColorChooseHandler(ColorChooseHandler handler);

// A modal dialog of the kit about to run: the dialog (initialised, shown) and its template id.
struct ModalDialogRequest {
    QObject* dialog = nullptr;
    UINT templateId = 0;
};

// Answers a modal dialog in place of a person: may read and change the dialog's controls and
// returns the id of the button to press (IDOK, IDCANCEL or another control id).
using ModalDialogHandler = std::function<int(const ModalDialogRequest&)>;

// The installed handler's answer, or nullopt when none is installed (the dialog then runs its
// own modal loop).
std::optional<int> answerModalDialog(const ModalDialogRequest& request);
// Installs a handler and returns the one it replaces; an empty handler removes it.
ModalDialogHandler setModalDialogHandler(ModalDialogHandler handler);
bool hasModalDialogHandler();

// A popup menu about to open: the menu, the window that owns it and the screen position.
struct PopupMenuRequest {
    QObject* menu = nullptr;
    QObject* owner = nullptr;
    QPoint screenPos;
};

// Answers a popup menu in place of a person: the command id chosen, 0 for none.
using PopupMenuHandler = std::function<UINT(const PopupMenuRequest&)>;

// The installed handler's answer, or nullopt when none is installed (the menu then opens).
std::optional<UINT> answerPopupMenu(const PopupMenuRequest& request);
// Installs a handler and returns the one it replaces; an empty handler removes it.
PopupMenuHandler setPopupMenuHandler(PopupMenuHandler handler);
bool hasPopupMenuHandler();

// Opens a document or link with the desktop's program for it (QDesktopServices); with a
// handler installed, the handler answers instead. True when it was handed on.
using OpenUrlHandler = std::function<bool(const QUrl&)>;
bool openUrl(const QUrl& url);
// Installs a handler and returns the one it replaces; an empty handler removes it.
OpenUrlHandler setOpenUrlHandler(OpenUrlHandler handler);

} // namespace plat
