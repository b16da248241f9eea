#pragma once
// The windows dialog of the main frame (command 25499): the drawing windows in a list, with
// buttons that activate, close, cascade, tile or minimise the chosen ones.

class CkExMDIFrameWnd;

namespace tvui {

// Ids of the dialog's list and buttons (the dialog has no template of its own: template 0).
constexpr int kWinDlgList = 1000, kWinDlgActivate = 1001, kWinDlgClose = 1002, kWinDlgCascade = 1003,
              kWinDlgTileH = 1004, kWinDlgTileV = 1005, kWinDlgMinimize = 1006;

// Shows the dialog modally over the frame; the end code (IDOK or IDCANCEL).
int ShowWindowsDialog(CkExMDIFrameWnd* frame);

} // namespace tvui
