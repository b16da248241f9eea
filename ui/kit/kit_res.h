#pragma once
// Resources of the user-interface library by number: bitmaps (our own pictures in the Qt
// resource ":/tvanui/bitmap/<id>.xpm") and strings.

#include "platform/win_types.h"

#include <QImage>
#include <QString>

namespace tvui {

// The bitmap resource of that number, or a null image when there is none.
QImage LoadResBitmap(UINT id);

// The string resource of that number (looked up in the message table of the resource
// library, then among this library's own strings); FALSE, with text emptied, when there is
// none.
BOOL LoadResString(UINT id, QString& text);

} // namespace tvui
