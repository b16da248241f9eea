#pragma once
// Face names of drawings made on Windows ("ＭＳ ゴシック", "ＭＳ 明朝", the Korean and Chinese
// faces the PDF writer chooses, ...) mapped to the installed CJK families, so that texts in
// those faces are shown, measured and printed with a Japanese face instead of whatever
// fontconfig would pick.

#include <QString>
#include <QStringList>

// Installs the substitutions in Qt's font matching (QFont::insertSubstitutions) once per
// process; needs a running QGuiApplication. 1 when they are in force.
int kInstallFontSubstitutions();
// The installed family a face resolves to: the face itself when it is installed, else the
// first installed substitute of a known face; an empty string when neither. A leading "@"
// (vertical writing) is left out. Asks fontconfig, with or without a GUI application.
QString kResolveFontFace(const QString& face);
// The substituted faces that are installed or have an installed substitute (as
// kInstalledFontFamilies lists them), in the table's order, with or without a GUI application.
QStringList kSubstitutedFaces();
