#pragma once
// Numbers of the Windows messages, notification codes and window styles that the dialog kit's
// windows exchange (values as on Windows). Our windows answer them in CKWnd::WindowProc.

#include "platform/win_types.h"
#include "ui/kit/frame_ids.h"

// Window messages.
constexpr UINT WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_NEXTDLGCTL = 0x0028, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031;
constexpr UINT WM_GETDLGCODE = 0x0087, WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111, WM_TIMER = 0x0113;
constexpr UINT WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_DDE_INITIATE = 0x03E0;
constexpr UINT WM_USER = 0x0400;
constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1;
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;

// Check states of BM_GETCHECK / BM_SETCHECK.
constexpr int BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;

// WM_GETDLGCODE answers.
constexpr UINT DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004,
               DLGC_WANTMESSAGE = 0x0004, DLGC_HASSETSEL = 0x0008, DLGC_WANTCHARS = 0x0080;

// Notification codes of WM_COMMAND: buttons, edits, combo boxes, list boxes.
constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5;
constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
               EN_MAXTEXT = 0x0501;
constexpr UINT CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
               CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8;
constexpr UINT LBN_SELCHANGE = 1, LBN_DBLCLK = 2;

// Command-routing codes of OnCmdMsg.
constexpr int CN_COMMAND = 0, CN_UPDATE_COMMAND_UI = -1;

// Standard command ids.
constexpr int IDHELP = 9;

// Window styles of our floating windows.
constexpr DWORD WS_POPUP = 0x80000000, WS_VISIBLE = 0x10000000, WS_CAPTION = 0x00C00000,
                WS_BORDER = 0x00800000, WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000;
// Mini-frame styles.
constexpr DWORD MFS_SYNCACTIVE = 0x0100, MFS_4THICKFRAME = 0x0200, MFS_THICKFRAME = 0x0400,
                MFS_MOVEFRAME = 0x0800, MFS_BLOCKSYSMENU = 0x1000;

// Popup-menu flags of TrackPopupMenu.
constexpr UINT TPM_RETURNCMD = 0x0100;
