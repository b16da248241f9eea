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
constexpr UINT WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203;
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

// Combo boxes: messages, answers, styles (CBS_…) and the window styles a combo's Create takes.
constexpr UINT WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008;
constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_SETREADONLY = 0x00CF;
constexpr UINT CB_GETEDITSEL = 0x0140, CB_LIMITTEXT = 0x0141, CB_SETEDITSEL = 0x0142, CB_ADDSTRING = 0x0143,
               CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148,
               CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B,
               CB_FINDSTRING = 0x014C, CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E, CB_SHOWDROPDOWN = 0x014F,
               CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151, CB_SETITEMHEIGHT = 0x0153,
               CB_GETITEMHEIGHT = 0x0154, CB_GETDROPPEDSTATE = 0x0157, CB_FINDSTRINGEXACT = 0x0158,
               CB_GETDROPPEDWIDTH = 0x015F, CB_SETDROPPEDWIDTH = 0x0160;
constexpr int CB_ERR = -1, CB_ERRSPACE = -2;
constexpr DWORD CBS_SIMPLE = 0x0001, CBS_DROPDOWN = 0x0002, CBS_DROPDOWNLIST = 0x0003, CBS_TYPEMASK = 0x0003,
                CBS_OWNERDRAWFIXED = 0x0010, CBS_OWNERDRAWVARIABLE = 0x0020, CBS_AUTOHSCROLL = 0x0040,
                CBS_SORT = 0x0100, CBS_HASSTRINGS = 0x0200;
constexpr DWORD WS_CHILD = 0x40000000, WS_VSCROLL = 0x00200000, WS_TABSTOP = 0x00010000;

// Popup-menu flags of TrackPopupMenu.
constexpr UINT TPM_RETURNCMD = 0x0100;

// Buttons, property sheets, list views, list boxes and trees.
constexpr UINT WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SYSCOLORCHANGE = 0x0015, WM_IDLEUPDATECMDUI = 0x0363;
constexpr UINT WA_INACTIVE = 0, WA_ACTIVE = 1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010, DLGC_UNDEFPUSHBUTTON = 0x0020, DLGC_BUTTON = 0x2000;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT PSM_ADDPAGE = WM_USER + 103;
// Owner drawing: the drawing actions and item states of a draw request.
constexpr UINT ODA_DRAWENTIRE = 0x1, ODA_SELECT = 0x2, ODA_FOCUS = 0x4;
constexpr UINT ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8, ODS_FOCUS = 0x10;
// Styles: buttons, list views, list boxes, trees.
constexpr DWORD BS_PUSHBUTTON = 0x0, BS_CHECKBOX = 0x2, BS_OWNERDRAW = 0xB;
constexpr DWORD LVS_REPORT = 0x0001, LVS_SMALLICON = 0x0002, LVS_SHOWSELALWAYS = 0x0008, LVS_SINGLESEL = 0x0004,
                LVS_EDITLABELS = 0x0200, LVS_OWNERDRAWFIXED = 0x0400;
constexpr DWORD LBS_SORT = 0x0002, LBS_OWNERDRAWFIXED = 0x0010, LBS_HASSTRINGS = 0x0040;
constexpr DWORD TVS_HASBUTTONS = 0x0001, TVS_HASLINES = 0x0002, TVS_LINESATROOT = 0x0004, TVS_EDITLABELS = 0x0008,
                TVS_DISABLEDRAGDROP = 0x0010, TVS_SHOWSELALWAYS = 0x0020;
// List-view column formats.
constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2, LVCFMT_JUSTIFYMASK = 3;
// Popup-menu tracking with the left button.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
// The editable list's notifications to its parent (wParam; lParam row x 65536 + column unless
// said otherwise), and the message a row redraw posts to an open cell editor.
constexpr UINT KELN_LBUTTONDOWN = 100, KELN_DBLCLK = 101, KELN_CHANGED = 102, KELN_ROWMOVED = 103,
               KELN_CHECK = 104, KELN_EDITOPEN = 105, KELN_EDITCLOSE = 106, KELN_UNDEF = 107;
constexpr UINT KWM_ITEMEDIT_CHECK = WM_USER + 100; // 1124
// Flat bar controls: messages, button states and styles.
constexpr UINT WM_CREATE = 0x0001, WM_ENABLE = 0x000A, WM_PAINT = 0x000F, WM_ERASEBKGND = 0x0014;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BST_PUSHED = 0x0004, BST_FOCUS = 0x0008;
constexpr DWORD BS_AUTOCHECKBOX = 0x3, BS_RADIOBUTTON = 0x4, BS_GROUPBOX = 0x7, BS_LEFTTEXT = 0x20;
constexpr DWORD SS_OWNERDRAW = 0x000D, SS_TYPEMASK = 0x001F;
constexpr UINT VK_RETURN = 0x0D, VK_SPACE = 0x20;
// Flat edits and combo boxes.
constexpr UINT EM_SCROLLCARET = 0x00B7, EM_GETMODIFY = 0x00B8, EM_SETMODIFY = 0x00B9, EM_POSFROMCHAR = 0x00D6;
constexpr DWORD ES_AUTOHSCROLL = 0x0080, ES_READONLY = 0x0800;
// Context help: hit tests of a point and the end of help mode; hit-test codes of a window's parts.
constexpr UINT WM_NCHITTEST = 0x0084, WM_HELPHITTEST = 0x0366, WM_EXITHELPMODE = 0x0367;
constexpr int HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3, HTMENU = 5, HTMINBUTTON = 8,
              HTMAXBUTTON = 9, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14,
              HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17, HTBORDER = 18, HTCLOSE = 20, HTHELP = 21;
