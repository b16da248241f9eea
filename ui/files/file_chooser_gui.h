#pragma once
// The file chooser a person sees: Qt's own file dialog behind plat::chooseFiles, until the
// program's drawing-file dialog is built.

#include <QString>

#include <functional>

namespace tvui {

// A check of the chosen file (full path) and filter (0-based) that Qt's dialog runs when the
// user confirms: false keeps the dialog open (the check tells the user why).
using FileAcceptCheck = std::function<bool(const QString& file, int filterIndex)>;

// Installs the check for the choosers shown while the object lives.
class ScopedFileAcceptCheck {
public:
    explicit ScopedFileAcceptCheck(FileAcceptCheck check);
    ~ScopedFileAcceptCheck();
    ScopedFileAcceptCheck(const ScopedFileAcceptCheck&) = delete;
    ScopedFileAcceptCheck& operator=(const ScopedFileAcceptCheck&) = delete;

private:
    FileAcceptCheck m_previous;
};

// Installs the handler when none is installed and a widget application runs.
void installFileChooseGuiHandler();
// True when the installed file-choose handler is this one (a person answers), false when none
// or another (a test's) is installed.
bool isFileChooseGuiHandler();

} // namespace tvui
