#pragma once
// Shell registration of the drawing files for the user's desktop: a MIME package for
// ".tvg" and ".syd", a desktop entry that opens them with the program, and its "New"
// action (the program started with "/New"). Each file is written only when it is missing
// (or, for the action, when the entry lacks it), atomically.

#include <QString>

namespace tvshell {

// The MIME types of drawings and symbols.
inline constexpr char kMimeDrawing[] = "application/x-tvane-lt-drawing";
inline constexpr char kMimeSymbol[] = "application/x-tvane-lt-symbol";

// The most bytes of an existing desktop entry that are read before it is extended.
constexpr qint64 kMaxDesktopEntryBytes = 64 * 1024;

// $XDG_DATA_HOME/applications/tvane-lt.desktop and $XDG_DATA_HOME/mime/packages/tvane-lt.xml.
QString desktopEntryPath();
QString mimePackagePath();

// A program path as one argument of a desktop entry's Exec key; empty when the path is not
// absolute or holds characters that cannot stand there (control characters).
QString quoteExecArgument(const QString& program);

// Writes the MIME package and the desktop entry for program when they are missing:
// 1 when both exist afterwards, 0 otherwise (nothing half-written is left).
int registerShellFileTypes(const QString& program);
// Adds the "New" action (program "/New") to the desktop entry when it lacks one, and the
// command of the extension's "ShellNew" key in the registry store: 1 when both are there
// afterwards, 0 when the program path cannot be quoted (nothing written) or a write fails.
int registerNewFileAction(const QString& program, const QString& extension);

} // namespace tvshell
