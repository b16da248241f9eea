#include "ui/settings/folder_browse_gui.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

namespace tvui {
namespace {

QString showFolderDialog(const plat::FolderBrowseRequest& request) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return plat::defaultFolderBrowseAnswer(request);
    QWidget* owner = qobject_cast<QWidget*>(request.owner);
    return QFileDialog::getExistingDirectory(owner, request.title, request.initialFolder,
                                             QFileDialog::ShowDirsOnly);
}

} // namespace

void installFolderBrowseGuiHandler() {
    if (!plat::hasFolderBrowseHandler()) plat::setFolderBrowseHandler(showFolderDialog);
}

} // namespace tvui
