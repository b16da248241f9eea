#pragma once
// The cursors of the drawing views by id: the system cursors (IDC_ ids) as Qt's shapes, and the
// library's own cursors (the point, scroll and zoom cursors of the commands, the region and
// snap cursors of the navigation), whose pictures are drawn here on first use.

#include "platform/win_types.h"

#include <QImage>
#include <QPoint>

#include <span>

class QCursor;

// System cursor ids.
constexpr UINT IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
               IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644, IDC_SIZENS = 32645,
               IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649, IDC_APPSTARTING = 32650, IDC_HELP = 32651;

// Whether the id is a system cursor id.
BOOL kIsSysCursorId(UINT id);
// The ids of the library's own cursors, ascending.
std::span<const UINT> kZilCursorIds();
// The picture of one of the library's cursors (32 x 32, transparent around the figure) and its
// hot spot; a null image for any other id.
QImage kZilCursorImage(UINT id, QPoint* hotSpot = nullptr);
// The cursor of an id: 0 is the arrow, a system id its shape, an id of the library its
// picture. FALSE, leaving out as it was, for any other id.
BOOL kLoadCursor(UINT id, QCursor& out);
