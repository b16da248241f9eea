#pragma once
// Window placement: show state, minimised and maximised positions and the normal rectangle of
// a frame or drawing window, its stored text "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" (flags, show
// command, minimised x and y, maximised x and y, normal left, top, right, bottom) and the
// application profile entries that keep it (section "Settings").

#include "platform/geometry.h"
#include "platform/win_types.h"

#include <QString>
#include <QStringView>

class QWidget;

// Show commands.
constexpr UINT SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
               SW_MAXIMIZE = 3, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9;
// Placement flags.
constexpr UINT WPF_SETMINPOSITION = 1, WPF_RESTORETOMAXIMIZED = 2;

struct WINDOWPLACEMENT {
    UINT length = 44;
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition{0, 0};
    POINT ptMaxPosition{0, 0};
    RECT rcNormalPosition{0, 0, 0, 0};
};

namespace tvui {

// The stored text of a placement.
QString FormatPlacement(const WINDOWPLACEMENT& wp);
// Reads a stored text: true only when all ten numbers convert (leading blanks and a sign as in
// scanf, numbers separated by single commas, text after the tenth ignored, values outside
// 32 bits refused); length becomes 44. out is untouched on failure.
bool ParsePlacement(QStringView text, WINDOWPLACEMENT& out);

// The placement of a top-level window (screen coordinates) or of a drawing window (MDI client
// coordinates, CkExMDIChildWnd): show command 3 maximised, 2 minimised, 1 otherwise; flags
// WPF_RESTORETOMAXIMIZED when minimised from maximised; minimised and maximised positions -1;
// the normal rectangle the window returns to (its geometry, without the window manager's
// frame). FALSE for null.
BOOL GetWindowPlacement(const QWidget* w, WINDOWPLACEMENT* wp);
// Gives the window the normal rectangle and shows it with the show command (0 hides it, 2 and 6
// minimise, 3 maximises, others show it normal). FALSE for null.
BOOL SetWindowPlacement(QWidget* w, const WINDOWPLACEMENT* wp);

// What a frame stores when it closes: its placement with flags WPF_RESTORETOMAXIMIZED when it
// is maximised (else 0) and show command 1 when it is minimised.
WINDOWPLACEMENT PlacementToStore(const QWidget* frame);

// A placement stored in the application profile under section "Settings" ("WindowPos",
// "ChildWindowPos"): false when missing or malformed.
bool ReadProfilePlacement(QStringView entry, WINDOWPLACEMENT& out);
BOOL WriteProfilePlacement(QStringView entry, const WINDOWPLACEMENT& wp);

} // namespace tvui
