#pragma once
// The file chooser a person sees: Qt's own file dialog behind plat::chooseFiles, until the
// program's drawing-file dialog is built.

namespace tvui {

// Installs the handler when none is installed and a widget application runs.
void installFileChooseGuiHandler();

} // namespace tvui
