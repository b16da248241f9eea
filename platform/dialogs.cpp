#include "platform/dialogs.h"

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}
FolderBrowseHandler& folderHandler() {
    static FolderBrowseHandler h;
    return h;
}

} // namespace

QString defaultFolderBrowseAnswer(const FolderBrowseRequest& request) {
    std::fprintf(stderr, "[folder dialog] %s (no chooser: cancelled)\n", qUtf8Printable(request.title));
    return QString();
}

QString browseForFolder(const FolderBrowseRequest& request) {
    FolderBrowseHandler h;
    {
        std::lock_guard<std::mutex> g(lock());
        h = folderHandler();
    }
    QString folder = h ? h(request) : defaultFolderBrowseAnswer(request);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

FolderBrowseHandler setFolderBrowseHandler(FolderBrowseHandler handler) {
    std::lock_guard<std::mutex> g(lock());
    FolderBrowseHandler previous = std::move(folderHandler());
    folderHandler() = std::move(handler);
    return previous;
}

bool hasFolderBrowseHandler() {
    std::lock_guard<std::mutex> g(lock());
    return bool(folderHandler());
}

} // namespace plat
