/*
 * Keeps one replaceable handler for each kind of dialog, menu or link request and routes requests
 * to it. The setters swap a handler under one shared mutex, while the asking functions copy it
 * under that mutex and call the copy after releasing it. With no handler, folder, file and print
 * requests are logged and cancelled, colour, modal and menu requests return nullopt so that the
 * caller can go on itself, and links go to QDesktopServices.
 */
#include "platform/dialogs.h"

#include <QDesktopServices>

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

// Guards all the handler slots below. It is not recursive, so it must not be held while a handler
// runs: a handler that installs another one would deadlock.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
// A function-local static is built on first use, so a handler can be installed even during static
// initialisation elsewhere. Reach the slot only through exchangeHandler and copyHandler, which
// take the lock.
FolderBrowseHandler& folderHandler() {
    static FolderBrowseHandler h;
    return h;
}
FileChooseHandler& fileHandler() {
    static FileChooseHandler h;
    return h;
}
PrintSetupHandler& printSetupHandler() {
    static PrintSetupHandler h;
    return h;
}
ColorChooseHandler& colorHandler() {
    static ColorChooseHandler h;
    return h;
}
ModalDialogHandler& modalHandler() {
    static ModalDialogHandler h;
    return h;
}
PopupMenuHandler& menuHandler() {
    static PopupMenuHandler h;
    return h;
}
OpenUrlHandler& urlHandler() {
    static OpenUrlHandler h;
    return h;
}

// Replaces a handler under the lock and returns the previous one.
template <class H>
H exchangeHandler(H& slot, H handler) {
    std::lock_guard<std::mutex> g(lock());
    H previous = std::move(slot);
    slot = std::move(handler);
    return previous;
}

// The copy keeps the handler's captured state alive for the whole call, even if another thread or
// the handler itself replaces the slot meanwhile.
template <class H>
H copyHandler(const H& slot) {
    std::lock_guard<std::mutex> g(lock());
    return slot;
}

// The handler's answer to the request, or nullopt when no handler is installed.
template <class H, class Request>
auto askHandler(const H& slot, const Request& request) -> std::optional<decltype(slot(request))> {
    const H h = copyHandler(slot);
    if (!h) return std::nullopt;
    return h(request);
}

} // namespace

QString defaultFolderBrowseAnswer(const FolderBrowseRequest& request) {
    std::fprintf(stderr, "[folder dialog] %s (no chooser: cancelled)\n", qUtf8Printable(request.title));
    return QString();
}

QString browseForFolder(const FolderBrowseRequest& request) {
    const FolderBrowseHandler h = copyHandler(folderHandler());
    QString folder = h ? h(request) : defaultFolderBrowseAnswer(request);
    // "/home/a//" becomes "/home/a"; the size test keeps "/" whole, and an empty (cancelled)
    // answer passes through.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

FolderBrowseHandler setFolderBrowseHandler(FolderBrowseHandler handler) {
    return exchangeHandler(folderHandler(), std::move(handler));
}

// The result is a snapshot: another thread may change the handler right after it.
bool hasFolderBrowseHandler() { return bool(copyHandler(folderHandler())); }

std::optional<FileChooseAnswer> defaultFileChooseAnswer(const FileChooseRequest& request) {
    std::fprintf(stderr, "[file dialog] %s %s (no chooser: cancelled)\n", request.open ? "open" : "save",
                 qUtf8Printable(request.title));
    return std::nullopt;
}

std::optional<FileChooseAnswer> chooseFiles(const FileChooseRequest& request) {
    const FileChooseHandler h = copyHandler(fileHandler());
    std::optional<FileChooseAnswer> answer = h ? h(request) : defaultFileChooseAnswer(request);
    // Empty names go before the emptiness test, so a list holding only "" counts as cancelled.
    if (answer) answer->files.removeAll(QString());
    if (!answer || answer->files.isEmpty()) return std::nullopt;
    if (!request.multiple && answer->files.size() > 1) answer->files = answer->files.mid(0, 1);
    return answer;
}

FileChooseHandler setFileChooseHandler(FileChooseHandler handler) {
    return exchangeHandler(fileHandler(), std::move(handler));
}

bool hasFileChooseHandler() { return bool(copyHandler(fileHandler())); }

std::optional<PrintSetupAnswer> defaultPrintSetupAnswer(const PrintSetupRequest& request) {
    std::fprintf(stderr, "[print setup] %s (no dialog: cancelled)\n", qUtf8Printable(request.printerName));
    return std::nullopt;
}

std::optional<PrintSetupAnswer> printSetup(const PrintSetupRequest& request) {
    const PrintSetupHandler h = copyHandler(printSetupHandler());
    return h ? h(request) : defaultPrintSetupAnswer(request);
}

PrintSetupHandler setPrintSetupHandler(PrintSetupHandler handler) {
    return exchangeHandler(printSetupHandler(), std::move(handler));
}

bool hasPrintSetupHandler() { return bool(copyHandler(printSetupHandler())); }

// The outer optional tells whether a handler answered, the inner one whether a colour was chosen.
// A cancelling handler thus yields a filled outer optional holding nullopt, which differs from
// having no handler.
std::optional<std::optional<DWORD>> answerColorChoose(const ColorChooseRequest& request) {
    const ColorChooseHandler h = copyHandler(colorHandler());
    if (!h) return std::nullopt;
    return h(request);
}

ColorChooseHandler setColorChooseHandler(ColorChooseHandler handler) {
    return exchangeHandler(colorHandler(), std::move(handler));
}

std::optional<int> answerModalDialog(const ModalDialogRequest& request) {
    return askHandler(modalHandler(), request);
}

ModalDialogHandler setModalDialogHandler(ModalDialogHandler handler) {
    return exchangeHandler(modalHandler(), std::move(handler));
}

bool hasModalDialogHandler() { return bool(copyHandler(modalHandler())); }

// A handler's 0 (no command) comes back as a filled optional, so test has_value() and not the
// number.
std::optional<UINT> answerPopupMenu(const PopupMenuRequest& request) {
    return askHandler(menuHandler(), request);
}

PopupMenuHandler setPopupMenuHandler(PopupMenuHandler handler) {
    return exchangeHandler(menuHandler(), std::move(handler));
}

bool hasPopupMenuHandler() { return bool(copyHandler(menuHandler())); }

bool openUrl(const QUrl& url) {
    // A handler's false is final; the desktop is not tried after it.
    if (const OpenUrlHandler h = copyHandler(urlHandler())) return h(url);
    return QDesktopServices::openUrl(url);
}

OpenUrlHandler setOpenUrlHandler(OpenUrlHandler handler) {
    return exchangeHandler(urlHandler(), std::move(handler));
}

} // namespace plat
