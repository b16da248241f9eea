#pragma once
// The GUI answer to folder-browse requests: a Qt folder dialog over the owner window.

namespace tvui {

// Installs the Qt folder dialog as the folder-browse handler unless another handler (a test
// answer, an application's own) is already installed. Without a widget application it
// answers like the headless default.
void installFolderBrowseGuiHandler();

} // namespace tvui
