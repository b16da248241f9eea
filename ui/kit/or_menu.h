#pragma once
// Popup menus shown with a coloured title band at the top (the right-button menus of the
// drawing view).

#include "platform/geometry.h"
#include "platform/win_types.h"

#include <QString>

class QMenu;
class QWidget;

// Shows the menu at the screen point (x, y) with the title in a band of the colour, blended
// with the menu's background, above its items; the items stay those of the menu (a chosen
// command is answered as tvui::TrackPopupMenu answers it: the command with TPM_RETURNCMD,
// else non-zero after the owner got it). 0 and nothing shown for a null menu. The exclusion
// rectangle is not used.
UINT kTrackPopupMenu(QMenu* menu, const QString& title, COLORREF color, UINT flags, int x, int y, QWidget* owner,
                     const CRect* exclude);
