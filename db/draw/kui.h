#pragma once
// The colour scheme of the drawing library: the two palettes, the screen, operation,
// navigation, construction-line and plot pen colours, the print colour switches, and the
// standard pens and brushes of rubber bands and background fills.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

#include <array>
#include <memory>

class CPen;
class CBrush;

// Process-wide colour settings (statics) and one set of standard pens and brushes
// (the instance CKDC::sm_ckUI). Copies are not allowed: the instance owns its pens.
class CKUi {
public:
    // Palettes of 264 colours; entry t holds the colour of index t + 1. Paper and white
    // screen, and black screen.
    static std::array<COLORREF, 264> sm_rgbs;
    static std::array<COLORREF, 264> sm_rgbRs;
    static COLORREF sm_rgbFrg;    // screen foreground
    static COLORREF sm_rgbBkg;    // screen background
    static COLORREF sm_rgbOpe;    // operation (rubber band) colour
    static COLORREF sm_rgbXor;    // operation colour as last applied by kInit
    static COLORREF sm_rgbNavEnt; // navigation colour of entities
    static COLORREF sm_rgbNavAux; // navigation colour of auxiliary marks
    static std::array<COLORREF, 8> sm_rgbCxs; // construction-line colours
    static std::array<COLORREF, 3> sm_rgbExs; // highlight colours; entry 1 is the highlight pen's
    static std::array<COLORREF, 8> sm_rgbsFix; // fixed plot pen colours by plot pen index
    static std::array<COLORREF, 11> sm_crQBtnFaceColor; // quick-button face colours
    static std::array<COLORREF, 11> sm_crQBtnPushColor; // quick-button pushed colours
    // Print colour switches.
    static int sm_iBlackWhite;
    static int sm_bGrayScale;
    static int sm_bFixPenColor;
    static int sm_bRasterOut;
    // Display decimals of lengths, angles and scales; decimal input in dialogs.
    static int sm_nDecL;
    static int sm_nDecA;
    static int sm_nDecS;
    static int sm_bDlgDecimal;
    static int sm_cnDlgDecimal;
    static int sm_iRatioDlgDecimal;
    // Paper choice and orientation; the paper sizes in millimetres (width x height).
    static int sm_iPaper;
    static int sm_iOrientation;
    static std::array<tagDVT2D, 12> sm_vtPapers;

    CKUi();
    ~CKUi();
    CKUi(const CKUi&) = delete;
    CKUi& operator=(const CKUi&) = delete;

    // Applies the screen scheme (black screen or white) and makes the standard pens and
    // brushes in the current colours; normalises the line-type patterns once.
    void kInit(int blackScreen);

    // 1 when the screen foreground is black (white screen).
    static int coIsBlackFrg() { return sm_rgbFrg == 0 ? 1 : 0; }
    static COLORREF* rgb_tbl() { return sm_rgbs.data(); }
    static COLORREF* rgbRs() { return sm_rgbRs.data(); }
    static COLORREF* rgb_c_tbl() { return sm_rgbCxs.data(); }

    // Puts every static back to its start value (tests).
    static void _ckResetStatics();

    std::unique_ptr<CPen> m_pcPenOpe;     // operation colour, solid
    std::unique_ptr<CPen> m_pcPenOpeDot;  // operation colour, dotted
    std::unique_ptr<CPen> m_pcPenNaviDot; // navigation colour, dotted
    std::unique_ptr<CPen> m_pcPenBkg;     // background colour
    std::unique_ptr<CBrush> m_hBrushBkg;  // background brush
    std::unique_ptr<CPen> m_pcPenWhite;   // white
    std::unique_ptr<CBrush> m_hBrushWhite; // white brush
    std::unique_ptr<CPen> m_pcPenFrg;     // foreground colour
    std::unique_ptr<CPen> m_pcPenEx;      // highlight colour
};
