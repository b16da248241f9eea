#pragma once
// The drawing surface: every entity, the database, the grid and every rubber band reach a
// device through it. It maps drawing millimetres (y up) to device units (y down), keeps the
// client, update and guard regions, the current pen, line type and colour, the draw-as
// flags and the optional on-the-fly transform, and draws lines, curves, polygons and marks
// with software line types.

#include "db/draw/kui.h"
#include "db/draw/ltype.h"
#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "db/geom/trans.h"
#include "platform/geometry.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class CABCPdfEnv;
class CBitmap;
class CBrush;
class COvpArcCirc;
class COvpEnv;
class COvpLine;
class COvpTextArray;
class CDC;
class CFont;
class CKIntAr;
class CKTlmnAr;
class CPen;
class CZilDocBase;
class CZilViewBase;
class CZlBase;
class CZlEnt;
class CZlEntGrp;
class MCOLOR;
class QFont;
class QString;
namespace zldraw {
class SelPrints;
}
class _CKChInf;
class _CZlFont;
class _CZlFilterECPLLG;
struct CPrintInfo;
struct tagZlARC;
struct tagZlEARC;
struct tagZlOVAL;
struct tyTEXTVOL;

// A device coordinate rounded to the nearest integer, halves away from zero; values beyond
// the 32-bit range are held at its ends (NaN gives 0).
inline LONG kRoundDC(double v) {
    if (!(v == v)) return 0;
    if (v > 2147483000.0) return 2147483000;
    if (v < -2147483000.0) return -2147483000;
    // Half away from zero as std::round, without the library call: the difference from the
    // truncated value is exact in this range.
    const long long t = static_cast<long long>(v);
    const double f = v - static_cast<double>(t);
    // Without branches: the direction is as random as the coordinates.
    return LONG(t + (long long)(f >= 0.5) - (long long)(f <= -0.5));
}

// The drawing surface over a device context. Copies are not allowed: the surface owns its
// pen, its off-screen bitmap and its collections.
class CKDC {
public:
    // Draw-as flags.
    enum : unsigned { DRAW_OP = 1, DRAW_NAVI = 2, DRAW_OPTX = 4, DRAW_SEL = 8, DRAW_DESEL = 16, DRAW_CLINE = 32,
                      DRAW_POPIN = 64 };

    CKDC();
    ~CKDC();
    CKDC(const CKDC&) = delete;
    CKDC& operator=(const CKDC&) = delete;

    // ---- set-up ----
    // Stores the mapping (device origin of the world origin, device units per millimetre).
    void kInit(double orgX, double orgY, double scaleX, double scaleY);
    int kIsInitialized() const { return int(m_uFlags & 1); }
    // Set-up for drawing a view: device context, client and update rectangles, regions,
    // pen state and line-type resolution.
    void kOnViewDraw(CZilViewBase* view, CDC* dc, const CRect& client, const CRect& update);
    // Set-up for printing a page (the print information is not read).
    void kOnViewPrint(CZilViewBase* view, CDC* dc, CPrintInfo* info);
    // Bracket of one drawing pass.
    void kBeginDraw();
    void kEndDraw();
    // Moves, reads and sets the device origin.
    void ckOffsetDC(int dx, int dy);
    void ckGetOffsetDC(int& x, int& y) const;
    void ckSetOffsetDC(int x, int y);
    // The drawing's origin moved by (dx, dy) millimetres.
    void ckOnChxZlBaseOrgVt(double dx, double dy);
    // Nothing: a zoom needs no work here.
    void kOnZoomChx() {}
    void coSetDbBase(CZlBase* base) { m_pcDbBase = base; }
    CZlBase* thisDbBase() const { return m_pcDbBase; }
    void coSetEntGrp(CZlEntGrp* grp) { m_pcEntGrp = grp; }
    CZlEntGrp* thisEntGrp() const { return m_pcEntGrp; }
    // The display filter of the database (null without one).
    _CZlFilterECPLLG* thisFilterDisp() const;
    int ckGetDCType() const { return m_iDCType; }
    void ckSetDCType(int type) { m_iDCType = type; }
    CDC* thisDC() const { return m_pcDC; }

    // ---- world to device ----
    void kMMtoDC(tagDVT2D p, tagDVT2D& out) const {
        out.x = m_dOrgX + m_dScaleX * p.x;
        out.y = m_dOrgY + m_dScaleY * p.y;
    }
    void kMMtoDC(const tagDVT2D* in, tagDVT2D* out) const { kMMtoDC(*in, *out); }
    void kMMtoDC(int n, const tagDVT2D* in, tagDVT2D* out) const {
        for (int i = 0; i < n; ++i) kMMtoDC(in[i], out[i]);
    }
    double kMMtoDC(double len) const { return len * m_dScaleX; }
    void kMMtoIDC(const tagDVT2D& in, CPoint& out) const {
        out.x = kRoundDC(m_dOrgX + m_dScaleX * in.x);
        out.y = kRoundDC(m_dOrgY + m_dScaleY * in.y);
    }
    void kMMtoIDC(int n, const tagDVT2D* in, CPoint* out) const {
        for (int i = 0; i < n; ++i) kMMtoIDC(in[i], out[i]);
    }
    void kMMtoIDC(const CKDReg2D& reg, CRect& out) const;
    // As kMMtoDC, after the transform when it is needed.
    void coMMtoDC(tagDVT2D p, tagDVT2D& out) const {
        if (isNeedTrans()) m_pcTrans->ckTransVt(p);
        kMMtoDC(p, out);
    }
    void coMMtoDC(const tagDVT2D* in, tagDVT2D* out) const { coMMtoDC(*in, *out); }
    void coMMtoDC(int n, const tagDVT2D* in, tagDVT2D* out) const;
    double coMMtoDC(double len) const {
        return isNeedTrans() ? m_pcTrans->ckTransLen(len) * m_dScaleX : len * m_dScaleX;
    }
    void coMMtoIDC(const tagDVT2D& in, CPoint& out) const {
        tagDVT2D d;
        coMMtoDC(in, d);
        out.x = kRoundDC(d.x);
        out.y = kRoundDC(d.y);
    }
    void coMMtoIDC(int n, const tagDVT2D* in, CPoint* out) const;

    // ---- device to world (no transform) ----
    void kDCtoMM(CPoint p, tagDVT2D& out) const {
        out.x = (p.x - m_dOrgX) / m_dScaleX;
        out.y = (p.y - m_dOrgY) / m_dScaleY;
    }
    void kDCtoMM(tagDVT2D p, tagDVT2D& out) const {
        out.x = (p.x - m_dOrgX) / m_dScaleX;
        out.y = (p.y - m_dOrgY) / m_dScaleY;
    }
    double kDCtoMM(int len) const { return len / m_dScaleX; }
    double kDCtoMM(double len) const { return len / m_dScaleX; }
    double kXDCtoMM(int x) const { return (x - m_dOrgX) / m_dScaleX; }
    double kYDCtoMM(int y) const { return (y - m_dOrgY) / m_dScaleY; }
    void kDCtoMM(const CRect& r, CKDReg2D& out) const;

    // ---- draw-as flags ----
    unsigned& theDrawAs() { return m_uDrawAs; }
    int ckIsDrawAsOp() const { return testAs(DRAW_OP); }
    void _ckSetDrawAsOp(int on) { setAs(DRAW_OP, on); }
    int ckSetDrawAsOp(int on) { return swapAs(DRAW_OP, on); }
    int ckIsDrawAsNavi() const { return testAs(DRAW_NAVI); }
    void _ckSetDrawAsNavi(int on) { setAs(DRAW_NAVI, on); }
    int ckSetDrawAsNavi(int on) { return swapAs(DRAW_NAVI, on); }
    int ckIsDrawAsOpTx() const { return testAs(DRAW_OPTX); }
    void _ckSetDrawAsOpTx(int on) { setAs(DRAW_OPTX, on); }
    int ckSetDrawAsOpTx(int on) { return swapAs(DRAW_OPTX, on); }
    int coIsDrawAsSel() const { return testAs(DRAW_SEL); }
    void _coSetDrawAsSel(int on) { setAs(DRAW_SEL, on); }
    int coSetDrawAsSel(int on) { return swapAs(DRAW_SEL, on); }
    int coIsDrawAsDeSel() const { return testAs(DRAW_DESEL); }
    void _coSetDrawAsDeSel(int on) { setAs(DRAW_DESEL, on); }
    int coSetDrawAsDeSel(int on) { return swapAs(DRAW_DESEL, on); }
    int coIsDrawAsCline() const { return testAs(DRAW_CLINE); }
    void _coSetDrawAsCline(int on) { setAs(DRAW_CLINE, on); }
    // Also stores the construction-line colour index when the bit is being set.
    int coSetDrawAsCline(int on, int colorIndex);
    int coIsDrawAsPopin() const { return testAs(DRAW_POPIN); }
    void _coSetDrawAsPopin(int on) { setAs(DRAW_POPIN, on); }
    int coSetDrawAsPopin(int on) { return swapAs(DRAW_POPIN, on); }
    int ckIsDrawAsOpOld() const { return m_iDrawAsOpOld; }
    int ckSetDrawAsOpOld(int v) {
        const int old = m_iDrawAsOpOld;
        m_iDrawAsOpOld = v;
        return old;
    }
    void _ckSetDrawAsOpOld(int v) { m_iDrawAsOpOld = v; }
    // 1 when the low byte of the flags is exactly "operation": patterns are not applied.
    int _ckIsDrawAsSolid() const { return (m_uDrawAs & 0xFF) == DRAW_OP ? 1 : int(m_uTrans & 1); }
    int ckIsDrawAsSolid() const { return (m_iLType == 0 || (m_uDrawAs & 0xFF) == DRAW_OP) ? 1 : int(m_uTrans & 1); }

    // ---- switches ----
    int kSetDrawClipText(int mode) {
        const int old = m_iDrawClipText;
        m_iDrawClipText = mode;
        return old;
    }
    int ckSetTextClip(int on) {
        const int old = m_bTextClip;
        m_bTextClip = on;
        return old;
    }
    int ckSetBoundClip(int on) {
        const int old = m_bBoundClip;
        m_bBoundClip = on;
        return old;
    }
    int ckIsNeedTextClip() const { return (m_bTextClip && !(m_uTrans & 1)) ? 1 : 0; }
    int ckIsNeedBoundClip() const { return (m_bBoundClip && !(m_uTrans & 1)) ? 1 : 0; }
    int _isTrans() const { return int(m_uTrans & 1); }
    int _isTransDone() const { return int((m_uTrans >> 1) & 1); }
    void _setTrans(int on) { m_uTrans = on ? (m_uTrans | 1u) : (m_uTrans & ~1u); }
    int _setTransDone(int on) {
        const int old = _isTransDone();
        m_uTrans = on ? (m_uTrans | 2u) : (m_uTrans & ~2u);
        return old;
    }
    void setTrans(CKTrans* trans, int on) {
        m_pcTrans = trans;
        _setTrans(on);
    }
    bool isNeedTrans() const { return (m_uTrans & 3) == 1 && m_pcTrans; }

    // ---- device queries ----
    int IsPrinting() const;
    int coRgbMode() const { return IsPrinting(); }
    int ckIsFixColorPloting() const;
    void ckSetTextColor();

    // ---- visibility against the display filter (1 visible) ----
    int coIsVisColor(const MCOLOR& colour) const;
    int coIsVisPen(int pen) const;
    int coIsVisLtype(int ltype) const;
    int coIsVisCP(const MCOLOR& colour, int pen) const;
    int coIsVisCPL(const MCOLOR& colour, int pen, int ltype) const;
    // On a printer, 0 when the box (four corners) or region lies outside the update region.
    int coIsTextOutAble(const tagDVT2D* corners) const;
    int coIsTextOutAble(const CKDReg2D& reg) const;

    // ---- the surface that collects redraw regions ----
    static void s_ckBeginGetReg2DView(CKDC* dc) { sm_pcKDC = dc; }
    static void s_ckEndGetReg2DView() { sm_pcKDC = nullptr; }
    static int s_ckBeginGetReg2DAllViews(CZilDocBase* doc, int renew);
    static int s_ckBeginGetReg2DAllViews(CZlBase* base, int renew);
    static void s_ckEndGetReg2DAllViews(int release);
    static CKDC* s_ckGetRegKDC() { return sm_pcKDC ? sm_pcKDC : sm_pcRegKDC; }

    // ---- text-clip focus ----
    // Collects the clip texts whose windows overlap the region into list and makes it the
    // focus list (text clipping is switched off when there is none); returns the previous list.
    CKIntAr* ckFocusTextClipBegin(const CKDReg2D& reg, CKIntAr* list);
    // Switches text clipping on and restores the focus list.
    void ckFocusTextClipEnd(CKIntAr* previous);

    // ---- off-screen bitmap ----
    // A bitmap the size of the client rectangle (kept while that does not change); null when
    // it cannot be made.
    CBitmap* ckCreateBitmapOffDevice();
    // The pixels of the members drawn on the off-screen bitmap (made on first use).
    zldraw::SelPrints& ckSelPrints();
    void ckDeleteBitmapOffDevice();

    // ---- colours ----
    int iColorAsC() const { return m_iColorAsC; }
    COLORREF rgbColorAsC() const { return CKUi::sm_rgbCxs[size_t(m_iColorAsC & 7)]; }
    static int s_ckIsFixColor() { return (CKUi::sm_bFixPenColor || CKUi::sm_iBlackWhite) ? 1 : 0; }
    static COLORREF _ckGetPlotPenColor(int plotPen);
    static COLORREF s_ckRGBColor2Gray(COLORREF c);

    // ---- pens ----
    // Device width of a pen number (1-based; 0 the thinnest).
    int ckGetPenWidth(int pen) const;
    // Makes and selects a solid pen; the previous surface pen is deleted.
    void _ckSelectNewPen(int width, COLORREF colour);
    // Selects plot pen index (0-7) and the line type.
    void _ckSelectPlotPen(int plotPen, int ltype);
    // Selects a drawing pen of the colour and width, and the line type.
    void _coSelectDrawPen(COLORREF colour, int width, int ltype);
    // Half a device unit in millimetres (0 on printers and while exporting), and its square.
    double ckGetDdaTolr() const;
    double ckGetDdaTolrp2() const;
    // Adjusts a pattern so that a line of the length ends in a dash; 1 when first replaces
    // the first element.
    static int _ckAdjustPattern(int n, const double* e, double pitch, double length, double& first);
    int ckGetLType() const { return m_iLType; }
    // Sets the current line type; returns the previous one.
    int ckSetLType(int ltype) {
        const int old = m_iLType;
        m_iLType = ltype;
        return old;
    }
    COLORREF ckGetPenColor() const { return m_rgbPen; }

    // ---- export targets (plot file, PDF) ----
    // Every primitive drawn is also handed to the export target: the plot file when it is
    // attached (and holds the record the primitive needs), else the PDF writer.
    // 1 while a plot file or a PDF writer is attached.
    int ckIsExported() const { return (m_pcOvpEnv || m_pcPdfEnv) ? 1 : 0; }
    // Export options, from the plot file, else the PDF writer, else the defaults (1, empty,
    // 1, 1, 0.1, 0.1). The PDF writer takes stroke texts as texts only when the face standing
    // for them is installed.
    int ckIsStroke2TTF() const;
    QString ckIsStroke2TTFName() const;
    int ckIsExportCLine() const;
    int ckIsPaperRect() const;
    double ckExportGetRasterPitch() const;
    double ckExportGetPaintPitch() const;
    // Attaches a plot file (not owned; null detaches) and makes no records: they come with
    // the first entity's attributes (ckExportDrawAttr) or ckExportMakeOvpRecords.
    void ckSetOvpEnv(COvpEnv* env);
    COvpEnv* ckGetOvpEnv() const { return m_pcOvpEnv; }
    // Makes the plot records that are missing (line, arc and circle, text array).
    void ckExportMakeOvpRecords();
    // Deletes the plot records: the primitives that follow write nothing to the plot file.
    void ckExportDeleteOvpRecords();
    // Attaches a PDF writer, which the surface owns from then on (null detaches and deletes
    // the one attached); ckTakePdfEnv hands it back to the caller.
    void ckSetPdfEnv(CABCPdfEnv* env);
    CABCPdfEnv* ckGetPdfEnv() const { return m_pcPdfEnv; }
    CABCPdfEnv* ckTakePdfEnv();
    // Parks the target in the process-wide slot while a temporary surface draws, and puts the
    // parked one back on this surface.
    void ckExportRepose();
    void ckExportReStart();
    // Primitives in drawing millimetres; each is a no-op without a target. Arcs go
    // counter-clockwise (a clockwise arc end first). 1 when something was handed on.
    int ckExportDrawLine(const tagDVT2D& p1, const tagDVT2D& p2);
    int ckExportDrawPolyline(int n, const tagDVT2D* pts, int filled);
    int ckExportDrawCircle(const tagDVT2D& c, double r, int filled);
    int ckExportDrawArc(const tagZlARC& arc);
    int ckExportDrawOval(const tagZlOVAL& oval);
    int ckExportDrawEarc(const tagZlEARC& earc);
    // Areas masked by clip texts, given to the PDF writer once per layer in use (white,
    // filled); nothing with a plot file.
    void ckExportClipCirc(const tagDVT2D& c, double r);
    void ckExportClipPoly(int n, const tagDVT2D* pts);
    void ckExportClipBox(const tagDVT2D* corners4);
    // The attributes of what follows: entity type, database, colour value, line type, layer
    // and pen number.
    void ckExportDrawAttr(int type, CZlBase* db, COLORREF colour, int ltype, int layer, int pen);
    // The same resolved from an entity and its attribute set (part 1 or 2).
    void ckExportDrawAttr(CZlEnt* ent, CZlBase* db, int part);
    // A raster image entity inside the region.
    void ckExportDrawImage(CZlEnt* image, double xmin, double ymin, double xmax, double ymax);
    // A text at the position in the font record (mode: numeric; square: width = height and no
    // character spacing).
    void ckExportDrawText(const tagDVT2D& pos, const char16_t* text, const _CZlFont* font, int mode, int square);
    // True when Qt-font texts go to the PDF writer, which takes runs of characters whole.
    bool ckExportTakesTextRuns() const;
    // A run of square characters on one baseline to the PDF writer, each taken from the one
    // before by its advance (drawing millimetres along the font's direction).
    void ckExportDrawTextRun(const tagDVT2D& pos, const std::u16string& text, const std::vector<double>& advances,
                             const _CZlFont* font);
    // Parked targets (one surface at a time).
    static COvpEnv* s_pcReposeOvpEnv;
    static CABCPdfEnv* s_pcReposePdfEnv;
    // Deletes the owned export records and writer (the destructor's part).
    void ckExportRelease();

    // ---- lines and polylines ----
    void ckDrawLine(const tagDVT2D& p1, const tagDVT2D& p2, int cont);
    void _ckDrawLine(const tagDVT2D& p1, const tagDVT2D& p2, int cont);
    int ckLineTextClip(const tagDVT2D& p, const tagDVT2D& d, CKTlmnAr& crossings);
    void ckDrawPolyline(int n, const tagDVT2D* pts);
    void ckDrawPolylineNew(int n, const tagDVT2D* pts);
    void _ckDrawPolyline(int n, const tagDVT2D* pts);
    void _ckDrawPolylineNew(int n, const tagDVT2D* pts);
    void _ckDrawPolyline(int n, const tagDVT2D* inner, const tagDVT2D& first, const tagDVT2D& last);
    void _ckDrawPolylineNew(int n, const tagDVT2D* inner, const tagDVT2D& first, const tagDVT2D& last);
    void _ckDrawPolylineDC(int n, const tagDVT2D* d, int count, double pitch, const double* e, const double* first);
    void _ckDrawPolylineDCTr(int n, const tagDVT2D* d, int count, double pitch, const double* e,
                             const double* first);
    void _ckDrawPolylineDCNew(int n, const tagDVT2D* d, int count, double pitch, const double* e);
    int ckPolylineTextClip(int n, const tagDVT2D* pts, CKTlmnAr& crossings);
    int _ckPolyLineTextClipFirst(int n, const tagDVT2D* pts, CKTlmnAr& crossings);
    int _ckPolyLineTextClipNext(const tagDVT2D* seg, CKTlmnAr& crossings);
    // Closed outline of four corners; outline of a region.
    void _ckDrawBox(const tagDVT2D* corners);
    // Name labels (a leader and a text at screen size) of symbols, blocks and references:
    // drawing and extent (1).
    void kDrawLabel(const tagDVT2D* pt, int lenPlus1, const QString& text, _CZlFont* font);
    int kGetLabelReg2D(CKDReg2D* out, const tagDVT2D* pt, int lenPlus1, const QString& text, _CZlFont* font);
    // The three points of a label from pts3[0]: a 50-unit diagonal tick and a 10-unit foot.
    void kGetLabelVts(tagDVT2D* pts3) const;
    void kDrawReg(const CKDReg2D& reg);
    // The text window of a text box (direction: unit vector of the text; height of the text).
    void _ckGetClipBox(const tagDVT2D* in, tagDVT2D* out, const tagDVT2D& dir, double height) const;

    // ---- texts ----
    // A text of lenPlus1 - 1 characters at the reference point in the font record: stroke
    // fonts stroke by stroke, other fonts character by character in a Qt font. box4 is the
    // text box when known; otherwise it is computed into spareBox (when given). worldSizes 0:
    // the record's sizes are device units; plainRatio: ratio 100/100 and no slant;
    // usePlotScale: sizes times the drawing's plot scale.
    void kDrawText(const tagDVT2D* refPoint, tagDVT2D* box4, int lenPlus1, const char16_t* text,
                   const _CZlFont* font, int numeric, int worldSizes, int plainRatio, int usePlotScale,
                   tagDVT2D* spareBox);
    void kDrawTextMF(const tagDVT2D* refPoint, tagDVT2D* box4, int lenPlus1, const char16_t* text,
                     const _CZlFont* font, int numeric, int worldSizes, int plainRatio, int usePlotScale,
                     tagDVT2D* spareBox);
    void kDrawTextTF(const tagDVT2D* refPoint, tagDVT2D* box4, int lenPlus1, const char16_t* text,
                     const _CZlFont* font, int numeric, int worldSizes, int plainRatio, int usePlotScale,
                     tagDVT2D* spareBox);
    // Converts the record's sizes and picks the text ratio; returns the factor applied.
    double _kGetEnvTextFont_And_RatioMF(int worldSizes, int plainRatio, int usePlotScale, DWORD* ratio,
                                        _CZlFont* font) const;
    double _kGetEnvFontTF(int worldSizes, int plainRatio, int usePlotScale, _CZlFont* font) const;
    // Text extents and boxes by the stroke rules (MF), the Qt font (TF) or the record's kind.
    int kGetTextVolumeMF(int lenPlus1, const char16_t* text, const _CZlFont* font, tyTEXTVOL* vol, int numeric,
                         int worldSizes, int slant) const;
    int kGetTextBoxMF(const tagDVT2D* refPoint, int lenPlus1, const char16_t* text, const _CZlFont* font,
                      tagDVT2D* box4, int numeric, int worldSizes, int plainRatio) const;
    int kGetTextVolumeTF(int lenPlus1, const char16_t* text, const _CZlFont* font, tyTEXTVOL* vol, int worldSizes,
                         int numeric) const;
    int _kGetTextVolumeTF(int lenPlus1, const char16_t* text, const _CZlFont* font, tyTEXTVOL* vol,
                          int numeric) const;
    int kGetTextBoxTF(const tagDVT2D* refPoint, int lenPlus1, const char16_t* text, const _CZlFont* font,
                      tagDVT2D* box4, int worldSizes, int plainRatio, int numeric) const;
    int kGetTextVolume(int lenPlus1, const char16_t* text, const _CZlFont* font, tyTEXTVOL* vol, int numeric,
                       int worldSizes, int slant) const;
    int kGetTextBox(const tagDVT2D* refPoint, int lenPlus1, const char16_t* text, const _CZlFont* font,
                    tagDVT2D* box4, int numeric, int worldSizes, int plainRatio) const;
    // One character and one layout control of a text being drawn.
    void _kDrawCharMF(const char16_t* ch, _CKChInf* inf, int mirror);
    void _kDrawTextLeadMF(const char16_t* ch, _CKChInf* inf);
    // 1 when a text of the height is under 6 device units high.
    int kIsSmallText(double height) const;
    // Makes the Qt font of the record at this surface's scale and selects it; the font it
    // replaced, or null (nothing selected) when the height is out of range.
    CFont* kSetTrueFont(const _CZlFont* font, BYTE unused = 0);
    // Writes the text at the world point (top left) in the selected font; bkMode 2 opaque.
    void _kDrawTextTF(const tagDVT2D* point, const char16_t* text, UINT bkMode);
    // Extent of count characters in the selected font: device units, or world units (MM).
    int kGetTextExtentLP(const char16_t* text, int count, CSize* size) const;
    int kGetTextExtentMM(const char16_t* text, int count, tagDVT2D* size) const;

    // ---- curves ----
    // Curves take the fields of the arc (centre, start, end, radius, direction flag 1
    // counter-clockwise, any other value clockwise), oval (centre, radii, first axis angle)
    // and elliptic-arc records. The ck forms draw only the part inside the client area of a
    // curve whose device radius exceeds 1024 units; the _ck forms draw the whole curve.
    void ckDrawCircle(const tagDVT2D& c, double r);
    void ckDrawArc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double r, int dir);
    void ckDrawOval(const tagDVT2D& c, double a, double b, double angle);
    void ckDrawEarc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double a, double b, double angle,
                    int dir);
    void _ckDrawCircle(const tagDVT2D& c, double r);
    void _ckDrawArc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double r, int dir);
    void _ckDrawOval(const tagDVT2D& c, double a, double b, double angle);
    void _ckDrawEarc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double a, double b, double angle,
                     int dir);
    // The same from the plain curve records.
    void ckDrawArc(const tagZlARC& arc);
    void ckDrawOval(const tagZlOVAL& oval);
    void ckDrawEarc(const tagZlEARC& earc);
    void _ckDrawArc(const tagZlARC& arc);
    void _ckDrawOval(const tagZlOVAL& oval);
    void _ckDrawEarc(const tagZlEARC& earc);
    void _ckDrawFillCircle(const tagDVT2D& c, double r);
    // Device points of the curves (out: at least 800 points); the number written.
    int kGetDdaCirc(const tagDVT2D& c, double r, tagDVT2D* out);
    int kGetDdaArc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double r, int dir, tagDVT2D* out);
    int kGetDdaOval(const tagDVT2D& c, double a, double b, double angle, tagDVT2D* out);
    int kGetDdaEarc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double a, double b, double angle,
                    int dir, tagDVT2D* out);
    int kGetDdaArc(const tagZlARC& arc, tagDVT2D* out);
    int kGetDdaOval(const tagZlOVAL& oval, tagDVT2D* out);
    int kGetDdaEarc(const tagZlEARC& earc, tagDVT2D* out);

    // ---- polygons and background fills ----
    void _ckDrawPolyPolygon(const tagDVT2D* pts, const int* counts, int total, int polys, int fill);
    void _ckDrawPolyPolygonDC(const tagDVT2D* pts, const int* counts, int total, int polys, int fill);
    void _ckDrawBoxBkg(const tagDVT2D* corners);
    void _ckDrawCircBkg(const tagDVT2D& c, double r);
    void _ckDrawPolyBkg(const tagDVT2D* pts, int n);

    // ---- marks and rubber bands ----
    void kDrawMarkX(const tagDVT2D& p);
    void kDrawOpMarkX(const tagDVT2D& p, int rop, CPen* pen, int plus);
    void kDrawOpCtrlVt(const tagDVT2D& p, int rop, CPen* pen, DWORD flags);
    void kDrawOpMarkArrow(const tagDVT2D& from, const tagDVT2D& to, int rop, CPen* pen, double size);
    void kDrawOpLine(const tagDVT2D& p1, const tagDVT2D& p2, int rop, CPen* pen);
    void kDrawOpRect(const tagDVT2D& p1, const tagDVT2D& p2, int rop, CPen* pen);
    void kDrawOpBox(const tagDVT2D* corners, int rop, CPen* pen);
    void kDrawOpPolyLine(int n, const tagDVT2D* pts, int rop, CPen* pen);

    // ---- process-wide state ----
    static CKDC* sm_pcKDC;      // surface of the drawing pass in progress
    static CKDC* sm_pcRegKDC;   // registered surface collecting redraw regions
    static int sm_cnRegKDC;     // its nesting count
    static int sm_iBkModeOrg;   // background mode before kBeginDraw
    static CKLType sm_ckLType;  // the line-type tables
    static CKUi sm_ckUI;        // the standard pens and brushes

    // ---- data ----
    unsigned m_uFlags = 0;         // bit 0: mapping initialised
    int m_iDrawClipText = 3;       // text-clip pass mode
    CZlBase* m_pcDbBase = nullptr; // database being drawn
    CZlEntGrp* m_pcEntGrp = nullptr; // entity group being drawn
    int m_iColorAsC = 0;           // construction-line colour index
    CZilViewBase* m_pcView = nullptr; // view being drawn or printed
    CDC* m_pcDC = nullptr;         // device context drawn on
    CDC* m_pcWndDC = nullptr;      // window device context of the view
    std::unique_ptr<CBitmap> m_pcBitmap; // off-screen bitmap
    int m_iDCType = 0;             // device kind: 0 screen view, 1 preview, 4 pen widths x 10
    CRect m_rcBitmap;              // client rectangle of the off-screen bitmap
    int m_iDrawAsOpOld = 0;        // older operation-drawing switch
    unsigned m_uDrawAs = 0;        // draw-as flags
    unsigned m_uTrans = 0;         // bit 0 transform in force, bit 1 already applied
    CKTrans* m_pcTrans = nullptr;  // transform (not owned)
    int m_bFontSel = 0;            // a text font is selected
    std::unique_ptr<CFont> m_pcTextFont; // the font selected while m_bFontSel is set
    int m_iTextEscape = 0;         // escapement of the font kSetTrueFont selected (0.1 degree)
    CRect m_rcClient;              // client rectangle (device)
    CRect m_rcUpdate;              // update rectangle widened by one unit
    CKDReg2D m_regUpdate{0, 0, 0, 0}; // world region of the update rectangle
    CKDReg2D m_regClient{0, 0, 0, 0}; // world region of the client rectangle
    CKDReg2D m_regGuard{0, 0, 0, 0};  // world region of the device square +-32000
    double m_dOrgX = 0.0;
    double m_dOrgY = 0.0;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dPixelPerMM = 1.0;    // device pixels per millimetre
    int m_iPlotPen = -1;           // plot pen index last selected
    int m_iPenWidth = -1;          // width of the selected pen
    int m_iLType = 0;              // line type of drawing
    COLORREF m_rgbPen = COLORREF(-1); // colour of the selected pen
    std::unique_ptr<CPen> m_pcPen; // pen made by the surface
    int m_bSelOnly = 0;            // only selected entities are printed
    int m_bTextClip = 0;           // lines are cut around text windows
    int m_bBoundClip = 0;          // lines are clipped to the update rectangle
    CKIntAr* m_pcFocusTextClip = nullptr; // clip-stack indexes near the region (not owned)
    std::vector<CZlEnt*>* m_pcClipStack = nullptr; // clip texts (not owned)
    zldraw::SelPrints* m_pcSelRec = nullptr; // records the members' pixels of a render (not owned)
    std::unique_ptr<zldraw::SelPrints> m_pcSelPrints; // the members' pixels on m_pcBitmap
    int m_bCollectArc = 0;         // arcs are collected instead of drawn
    std::unique_ptr<std::vector<UINT>> m_pcCollectCnts;     // point count of each collected arc
    std::unique_ptr<std::vector<tagDVT2D>> m_pcCollectVts; // collected points
    COvpEnv* m_pcOvpEnv = nullptr;           // plot file being written (not owned)
    COvpLine* m_pcOvpLine = nullptr;         // its line record (owned)
    COvpArcCirc* m_pcOvpArcCirc = nullptr;   // its arc and circle record (owned)
    COvpTextArray* m_pcOvpTextArray = nullptr; // its text splitter (owned)
    CABCPdfEnv* m_pcPdfEnv = nullptr;        // PDF writer (owned)

private:
    int testAs(unsigned bit) const { return (m_uDrawAs & bit) ? 1 : 0; }
    void setAs(unsigned bit, int on) { m_uDrawAs = on ? (m_uDrawAs | bit) : (m_uDrawAs & ~bit); }
    int swapAs(unsigned bit, int on) {
        const int old = testAs(bit);
        setAs(bit, on);
        return old;
    }
    // The pattern of the surface's line type: its count, pitch and elements; count 1 when
    // lines are drawn solid (line type 0, operation drawing or a transform in force).
    int patternOf(double& pitch, const double*& e) const;
    // A device stroke from a to b (rounded; the last pixel is not painted).
    void stroke(const tagDVT2D& a, const tagDVT2D& b);
    // One device polyline through rounded points.
    void polylineDC(int n, const tagDVT2D* d);
    // The client area widened by one unit (doubles) and its integer clip rectangle.
    void clientGuard(double* r, CRect& clip) const;
    // Arc drawing common to circles, arcs, ovals and elliptic arcs (device geometry).
    void drawCurveDC(int n, const tagDVT2D* pts, bool arc, double length);
    // The step of curves on this device for a device radius.
    double curveStep(double devRadius, bool forPoints) const;
    // Whether text clipping is in force and has windows to look at.
    bool hasTextClipFocus() const;
    // Device centre, radii and first-axis angle of an ellipse (the transform applied when
    // needed; the angle as the world gives it).
    struct DevEllipse {
        tagDVT2D c;
        double a;
        double b;
        double angle;
    };
    DevEllipse deviceEllipse(const tagDVT2D& c, double a, double b, double angle) const;
    // A curve in device units (centre, radii, first-axis angle as the generators take it;
    // with ends, the arc from ends[0] to ends[1], ccw as the generators take it) whose larger
    // radius exceeds the cut radius and which does not lie wholly inside the client area is
    // cut to the parts inside it, and they are drawn as arcs with chords that stay within half
    // a device unit of the curve: 1 when so drawn, -1 when no part is inside or the geometry
    // is not finite (nothing drawn), 0 when the curve is to be drawn whole.
    int drawLargeCurve(const tagDVT2D& c, double a, double b, double angle, const tagDVT2D* ends, int ccw);
    // A large curve first cut to the client area in world units (kdc_curve.cpp): -1 nothing
    // drawn, 1 its pieces drawn, 0 left to the caller; and the drawing of one arc piece.
    template <class Rec, class Piece>
    int drawWorldCut(const Rec& rec, double deviceRadius);
    int ckDrawArcPiece(const class _CZlArc& a);
    int ckDrawEarcPiece(const class _CZlEarc& a);
    // Generator direction of an arc record's flag on this device.
    int deviceDirection(int dir, bool collecting) const;
};

// The drag-drawing setting; 0 while the settings cannot be read.
int kIsDragDraw();

// ---- plain device functions ----

// Clips the device segment p-q to the rectangle in place (edges top, bottom, right, left);
// 0 when nothing is visible. A segment lying on an edge line counts as outside.
int _kClipSegRect(const CRect& rc, tagDVT2D& p, tagDVT2D& q);
// A device line with a line type straight on a device context, without clipping, with its
// current pen (line-type samples); a patterned line shorter than one unit is not drawn.
void _kDrawLine(CDC* dc, int ltype, const tagDVT2D& d1, const tagDVT2D& d2);
// An X mark (or a plus with plus set) spanning 6 units each way, with the current pen.
void _kDrawMarkX(CDC* dc, int x, int y, int plus);
// A point mark: a circle of radius 2; a square of side 2; a small cross.
void _kDrawPointPoint(CDC* dc, int x, int y);
void _kDrawPointRect(CDC* dc, int x, int y);
void _kDrawPointCross(CDC* dc, int x, int y);
// Draw with a pen and raster operation, restoring both afterwards.
void _kDrawLine(CDC* dc, const CPoint& p, const CPoint& q, int rop, CPen* pen);
void _kDrawArc(CDC* dc, const CRect& box, const CPoint& start, const CPoint& end, int rop, CPen* pen);
void _kDrawRect(CDC* dc, const CPoint& p, const CPoint& q, int rop, CPen* pen);
void _kDrawPoly(CDC* dc, int n, const CPoint* pts, int rop, CPen* pen);
// Filled polygons with a pen and brush in copy mode, restoring everything afterwards.
void _kDrawPolygon(CDC* dc, int n, const CPoint* pts, CPen* pen, CBrush* brush);
void _kDrawPolyPolygon(CDC* dc, const CPoint* pts, const int* counts, int polys, CPen* pen, CBrush* brush);
// A decoration line of a text from start to end in text coordinates (placement offset
// added, shifted for a slanted text by kind 3 overline or 4 underline), cut around text
// windows like other lines.
void _kDrawTextUnderLine(CKDC* dc, const tagDVT2D& origin, tagDVT2D start, tagDVT2D end, const tagDVT2D& offset,
                         int code, double height, const tagDVT2D& dir, int slanted, double tanSlant, int kind);
// Writes count characters with their bottom at the point, transparent, in textColour;
// the device's alignment, colours and background mode are left as they were.
void _kDrawText(CDC* dc, const CPoint* point, const char16_t* text, int count, COLORREF textColour,
                COLORREF backColour);
// Makes a font from the description and selects it; the font it replaces (owned by the
// caller's holder) is deleted.
void _kSetLogFont(CDC* dc, const QFont& desc, std::unique_ptr<CFont>& holder);
