#pragma once
// The menu resources 300-305, built from the menu page tree: 300 the main window without a
// drawing, 301 the drawing window with the solid modeller, 305 without it, 302 in-place
// editing, 303 the embedded drawing, 304 the container's in-place menu.

#include "platform/win_types.h"

class QMenu;
class QMenuBar;

inline constexpr UINT IDR_ZIL_MAINFRAME = 300;
inline constexpr UINT IDR_ZIL_DOC_SOLID = 301;
inline constexpr UINT IDR_ZIL_SRVR_INPLACE = 302;
inline constexpr UINT IDR_ZIL_SRVR_EMBEDDED = 303;
inline constexpr UINT IDR_ZIL_CNTR_INPLACE = 304;
inline constexpr UINT IDR_ZIL_DOC = 305;
// Operation menus: the line command's popup menu and its end menu (command 1907).
inline constexpr UINT IDR_OPE_LINE = 460;
inline constexpr UINT IDR_OPE_END_LINE = 403;
// The circle and arc commands' popup menus and their end menus (commands 1922 and 1923).
inline constexpr UINT IDR_OPE_CIRCLE = 452;
inline constexpr UINT IDR_OPE_ARC = 450;
inline constexpr UINT IDR_OPE_END_CIRCLE = 425;
inline constexpr UINT IDR_OPE_END_ARC = 426;
// The ellipse, elliptic-arc and drawing popups, and the free curve's end menu (command 1906).
inline constexpr UINT IDR_OPE_OVAL = 461;
inline constexpr UINT IDR_OPE_EARC = 457;
inline constexpr UINT IDR_OPE_DRAW = 473;
inline constexpr UINT IDR_OPE_END_BSPL = 404;
// The point commands' popup menu and the parallel-line command's end menu (command 1914).
inline constexpr UINT IDR_OPE_POINT = 474;
inline constexpr UINT IDR_OPE_END_PARA = 412;
// The text command's popup menu.
inline constexpr UINT IDR_OPE_TEXT = 466;
// The end-point commands' popup menu, the line envelope's end menu (command 1915) and the
// selecting commands' end menu (command 1902).
inline constexpr UINT IDR_OPE_ENDPOINT = 467;
inline constexpr UINT IDR_OPE_END_LINEPOP = 413;
inline constexpr UINT IDR_OPE_END_SELECT = 409;
// The mark commands' popup menu and the leader line's end menu (command 1908).
inline constexpr UINT IDR_OPE_MARK = 458;
inline constexpr UINT IDR_OPE_END_LLIN = 402;
// The clip command's end menu (command 1905).
inline constexpr UINT IDR_OPE_END_CLIP = 401;
// The drawing placement's popup menu: the file commands.
inline constexpr UINT IDR_OPE_FILE = 469;
// The symbol placement commands' popup menu.
inline constexpr UINT IDR_OPE_SYMBOL = 464;
// The parametric commands' popup menu.
inline constexpr UINT IDR_OPE_PARAM = 462;
// The measured-change commands' popup menu and the influence step's end menus: execute the
// change (command 1912), end the region (1910), confirm and finish (1911).
inline constexpr UINT IDR_OPE_MRPARAM = 463;
inline constexpr UINT IDR_OPE_END_MRPARAM = 406;
inline constexpr UINT IDR_OPE_END_INFLUENCE = 407;
inline constexpr UINT IDR_OPE_END_PARAM = 408;
// The origin commands' popup menu and the initial-values popup menu.
inline constexpr UINT IDR_OPE_SETORG = 468;
inline constexpr UINT IDR_OPE_INIVALUE = 478;
// The select-and-modify commands' popup menu: the edit commands.
inline constexpr UINT IDR_OPE_SELECT = 456;
// The same with the dimension edit submenu (the dimension modify command).
inline constexpr UINT IDR_OPE_SELDIM = 508;
// The measuring commands' and the calculator's popup menu.
inline constexpr UINT IDR_OPE_CALC = 451;
// The construction-line commands' popup menu and the dimension commands' popup menu.
inline constexpr UINT IDR_OPE_CLINE = 453;
inline constexpr UINT IDR_OPE_DIM = 455;
// The move and copy commands' popup menus.
inline constexpr UINT IDR_OPE_MOVE = 471;
inline constexpr UINT IDR_OPE_COPY = 472;
// The annotation menu of the paint and hatch commands, and the scroll and zoom menu.
inline constexpr UINT IDR_OPE_ANNOTATE = 475;
inline constexpr UINT IDR_OPE_VIEW = 479;
// The symbol move and copy commands' popup menu, and the print commands' popup menu.
inline constexpr UINT IDR_OPE_SYMBOL_EDIT = 465;
inline constexpr UINT IDR_OPE_PRINT = 470;
// The paint and hatch commands' end menus (commands 1920 and 1921).
inline constexpr UINT IDR_OPE_END_PAINT = 506;
inline constexpr UINT IDR_OPE_END_HATCH = 507;
// The deform commands' popup menu and the block command's popup menu.
inline constexpr UINT IDR_OPE_DEFORM = 476;
inline constexpr UINT IDR_OPE_BLOCK = 482;
// The projection command's end menus (creation and setting modes) and the fence selection's
// end menu (command 1970).
inline constexpr UINT IDR_OPE_END_ISOMETRIC = 405;
inline constexpr UINT IDR_OPE_END_ISOSET = 423;
inline constexpr UINT IDR_OPE_END_SELPOLY = 422;
// The first entry of the recent-file list in the file menu.
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;

// The menu of a resource id as a QMenu whose entries are the popups of the menu bar (each
// action carries its command id); the variant of 302-304 follows the modeller flag; the
// operation menus hold one popup each. Null for other ids. The caller owns the menu.
QMenu* ckLoadMenu(UINT resourceId, BOOL modeller);
// Puts the popups of such a menu on a menu bar (the bar shares the actions; the menu must
// outlive its use there).
void ckSetMenuBar(QMenuBar* bar, QMenu* menu);
