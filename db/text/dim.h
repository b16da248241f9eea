#pragma once
// Base of the dimension entities (type code 0): attributes, font and value text, cached
// region, text box and figure, the dimension's own scale and the position of the number in
// the value text. The coordinate dimension has no oldest-layout and no old-version record
// (the other classes have theirs).

#include "db/core/entity.h"
#include "db/core/pending_records.h"
#include "db/geom/reg2d.h"
#include "db/text/dim_attr.h"
#include "db/text/str_attr.h"

#include <QString>

#include <memory>
#include <vector>

class CKDC;
class CZlEntGrp;
class CZlSubGrp;

// Base of the dimension entities (type code 0).
class CZlDim : public TZlPendingOldRecords<CZlEnt> {
public:
    static constexpr int kScaleTextBytes = 255;
    // Longest value text.
    static constexpr int kMaxValueText = 254;

    CZlDim();
    // Copies everything but the cached figure.
    CZlDim(const CZlDim& o);
    CZlDim& operator=(const CZlDim& o);
    ~CZlDim() override;

    int ckType() override;
    // ---- records (db/text/dim_records.cpp) ----
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // The record without geometry: header, attribute record, value text and scale text.
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // Drops the cached figure and clears the validity word.
    void coInvalidate() override;
    // Dimensions are never written in old-version form: nothing (db/file/records/oldv_dim.cpp).
    using CZlEnt::ckWriteOldV;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // The dimension text offset of the old-version file being read, in force while the old
    // records lay out their texts when above 1e-6 (0: none kept). The scope sets it for the
    // entity section of one read and clears it afterwards.
    static double sm_dOldVTextOffset;
    // Whether a kind read from a record belongs to the class of the type code (linear 0-4 and
    // 6, angle 8 and 9, ordinate 7, half 5 and 18; any kind for the other classes, whose
    // readers set it): the layouts of a class address only that class's point array.
    static int s_ckIsKindOfClass(int type, int kind);
    class OldVTextOffsetScope {
    public:
        explicit OldVTextOffsetScope(double offset) { sm_dOldVTextOffset = offset; }
        ~OldVTextOffsetScope() { sm_dOldVTextOffset = 0.0; }
        OldVTextOffsetScope(const OldVTextOffsetScope&) = delete;
        OldVTextOffsetScope& operator=(const OldVTextOffsetScope&) = delete;
    };
    // Grips and their moves (the kinds' points through ckChxEntPnt).
    int czGetCtrlVt(CKVt2DMNAr& out) override;
    int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) override;
    // Hit test on the cached figure and text box.
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    void ckOnChxBlkScale(double scale) override;
    UINT coKind() override;
    int coIsOrderAble() override;
    int cvIsAnnScalable() override;
    int coGetColors(MCOLOR* out) override;
    _CZlFont* ckVGet_CZlFont(int which) override;
    const QString* cvGetStr() override;
    void ckUpdateEnt(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckIsDimEnt() override;
    void ckLoadDefAttr(CZlBase* base, USHORT mode) override;
    void ckSaveDefAttr(CZlBase* base) override;
    void ckLoadDef(CZlBase* base, int part) override;
    void ckSaveDef(CZlBase* base, int part) override;
    // Crossing of the selection line with the cached figure or text box.
    int ckSelectCross(const tagDVT2D* line) override;
    int ckIsClipText() override;

    // ---- added operations (every kind overrides those it needs) ----
    virtual void ckPutCZlDimExAttr(const CZlDimExAttr* attr);
    virtual void ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr);
    // Applies the chosen, applicable attributes; 1.
    virtual int ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map);
    // 1 when every chosen, applicable attribute equals this dimension's.
    virtual int ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map);
    virtual int ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int n, tagDVT2D* extra);
    // Parameter execution's commit (db/text/dim_param.cpp): the dimension takes the points
    // (ckChxEntPnt; 0 when refused); with autoValue a value text that is not typed in shows
    // the new automatic value; the extent is recalculated with the lines re-laid. 1.
    int ckParamChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, const double* autoValue);
    // The radial rule of the radius, large-arc and diameter dimensions on copies of their
    // feature points (cn of them): 1, or -1 when the centre and point 1 would meet.
    int _ckExecuteParamDimbdr(_CKParamExeInfo& info, int n, _CZlPpp* items, const tagDVT2D* old, tagDVT2D* pts,
                              int cn);
    virtual void ckMakeDimText(CZlEntGrp* grp);
    // The text reference point; null in the base.
    virtual tagDVT2D* ckGetVtVal();
    virtual int ckPrintStr(CKDC* dc);
    virtual int ckDrawStr(CKDC* dc);
    // Builds and returns the cached figure; null in the base.
    virtual CZlSubGrp* ckCalcDrawFig(CZlEntGrp* grp);
    virtual double ckGetDimBreak();
    virtual void ckSetDimBreak(double value, int on);
    virtual void ckDecDimLay(int n, double pitch);
    virtual CZlDim* ckInsertLayDim(CZlEntGrp* grp, tagDVT2D* pt, int dir, CKDReg2D* reg);
    // A new dimension split off at pt (update: ckUpdateEnt into reg); null in the base.
    virtual CZlDim* ckSplitDim(CZlEntGrp* grp, tagDVT2D* pt, int update, CKDReg2D* reg, int, int);
    virtual void ckCalDimlSpan();
    virtual int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int mode);
    // Re-fits the radius family's measured-arc points to the arc entity at index of grp.
    virtual void _ckReCalcRDHLine(CZlEntGrp* grp, int index);
    // The geometry of the figure piece a hit code names (the composite-curve rule).
    virtual int _coGetSelGtSubVt(DWORD code, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* ends);
    virtual double ckGetDimSpan();
    // Direction of the text line: the radius family's rule (no leader: the unit vector from
    // P0 to P2 when the text lies outside the circle, else (0, 0) and 0; leaders: the leader
    // direction); (0, 0) and 0 for classes without that layout.
    virtual int ckGetHPDir(tagDVT2D* dir);
    virtual int ckGetValPostTop(int which);
    virtual int ckGetValPostLast(int which);
    virtual void ckSetValPost(int top, int last, int which);
    virtual void ckClearValPost(int which);
    virtual int ckIsValidValPost(int which);
    virtual void ckReSetValPost(CZlEntGrp* grp, int which);

    // ---- radius family (radius, diameter and the kinds laid out like them) ----
    // The point array (P0 centre, P1 point of the arc, P2 text point, P3 leader or hole
    // point) and the leader direction of a radius-family class; null for other classes.
    virtual tagDVT2D* _ckDimbdrPts();
    virtual tagDVT2D* _ckDimbdrLeaderDir();
    // Re-computation of the radius family: Q's points copied into pts when Q is another
    // array (P0-P2; P3 for kinds 14, 16, 21, 22; P3, P4 for type 16), then the text; 1.
    int _ckChxEntPntDimbdr(CZlEntGrp* grp, tagDVT2D* q, int unused, tagDVT2D* pts);
    // Value text, leader end (P3, or the fifth point for kinds 14, 21), reference offset and
    // text direction; markLen is the terminal length (paper).
    void _ckMakeDimrText(CZlEntGrp* grp, tagDVT2D* pts, double markLen);
    // Standard reference offset (paper length) into ox, oy; the placement code.
    int _ckCalDimrStdTextRefOffset(CZlBase* base, double* ox, double* oy, const tagDVT2D* pts);
    // Tip of the terminal mark at side 0 (P1) or 1 (2 P0 - P1) and the point it points away
    // from; 0 without a radius-family point array.
    int ckGetDimTermVt(int side, tagDVT2D* tip, tagDVT2D* from);
    // The leader direction's components turned to the side of g where g and e differ.
    static void _ckFlipLeaderDir(tagDVT2D* leaderDir, const tagDVT2D& g, const tagDVT2D& e);
    // Text and leader after the points were rotated.
    void _ckRotateRadText(CZlBase* base, double sin, double cos, tagDVT2D* leaderDir, const tagDVT2D* pts);
    // Text and leader after the points were mirrored about a horizontal line or an axis.
    void _ckMirrorRadTextY(tagDVT2D* leaderDir);
    void _ckMirrorRadText(CZlBase* base, const tagDVT2D* c, double sin, double cos, const tagDVT2D& lead,
                          tagDVT2D* leaderDir, const tagDVT2D* pts);
    // The four lengths of a radius-family record (mark, shaft, gap and overshoot of the
    // auxiliary arcs); all null for other classes.
    struct DimRadLens {
        double* term = nullptr;
        double* shaft = nullptr;
        double* gap = nullptr;
        double* over = nullptr;
    };
    virtual DimRadLens _ckRadLens();
    // Font and lengths scaled and, with the leader mode `mode` (any mode when negative), the
    // offset scaled about the standard one.
    void _ckAnnScaleRad(CZlEntGrp* grp, double f, const tagDVT2D* pts, int mode = 1);
    // The end of a turn of the line by rho about the centre: the arc re-fitted, a placed
    // text turned with it, the dimension re-computed; 1.
    int _ckMoveRadFinish(CZlEntGrp* grp, int index, double rho);
    // Region of the radius family: the free leader's text follows leaderDir (leader modes 2 to
    // maxMode), the figure and text box at P2 are rebuilt and the extra points taken in.
    // withoutFig: the extra points join a region that has no figure too.
    void _ckCalReg2DRad(CKDReg2D* reg, CZlEntGrp* grp, const tagDVT2D& leaderDir, int maxMode,
                        const tagDVT2D* extra, int nExtra, bool withoutFig = true);
    // Attribute exchange of the four radius-family lengths.
    void _ckGetRadAttr(CZlBase* base, CZlDimExAttr* attr);
    void _ckPutRadAttr(const CZlDimExAttr* attr);
    int _ckIsSameRadAttr(const CZlDimExAttr* attr, const _CZlDimExMap* caller);
    int _ckChxRadAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* caller);
    // The arc entity (type 4) at index of grp: centre, radius and its counter-clockwise start
    // angle and span; 0 when index names no arc.
    static int s_ckArcAt(CZlEntGrp* grp, int index, tagDVT2D* c, double* r, double* a0, double* span);

    // ---- shared by the point-array classes ----
    // This kind's own check map ORed with the caller's into out.
    void _ckMergeOwnMap(const _CZlDimExMap* caller, _CZlDimExMap* out);
    // The base attributes, then the break, fixed-text and arc-length bits, kind, digits and
    // leader mode from attr; tier 1, not chained.
    void _ckPutDimExAttrKeepLeader(const CZlDimExAttr* attr);
    // Scales the points (work), then refreshes a value text that showed the automatic value.
    template <class F> void _ckScaleKeepingValue(CZlEntGrp* grp, F&& work) {
        const bool refresh = !m_dimAttr.kmDimA_textFlag();
        const double before = refresh ? coGetDimnAutoValue(grp, 0, 0) : 0.0;
        work();
        if (refresh) _ckRefreshScaledValue(grp, before);
    }
    void _ckRefreshScaledValue(CZlEntGrp* grp, double before);
    // A free leader after a transform: leaderDir = unit(dir), the text direction its readable
    // form and the reference offset (lp - tp) / S plus the text offset on the reading side.
    void _ckSetFreeLeader(CZlBase* base, tagDVT2D* leaderDir, const tagDVT2D& dir, const tagDVT2D& lp,
                          const tagDVT2D& tp);

    // ---- drawing ----
    // Figure on a surface; the print form turns it by the print angle about the print
    // origin. Nothing is drawn (0) until the figures are built.
    int ckDrawFig(CKDC* dc);
    int ckPrintFig(CKDC* dc);
    // The print origin and the sine and cosine of minus the print angle.
    static void s_ckPrintTurn(CZlBase* base, tagDVT2D* org, double* sin, double* cos);
    // A terminal mark at tip pointing away from dir: 1 open arrow, 2 slash, 3 circle, 4 dot
    // (size S); nothing for other kinds or coincident points.
    static void ckDrawTermMark(CKDC* dc, int kind, const tagDVT2D& tip, const tagDVT2D& dir, double size);

    // ---- placement and drawing of the value text (db/text/dim_place.cpp, dim_draw.cpp) ----
    // Screen drawing of figure and text (the print forms when the surface prints); 1.
    int ckDraw(CKDC* dc) override;
    // The preview drawing: the figure and the box of the value text, never its digits.
    void cvDrawTrans(CKDC& dc) override;
    // The clip window of the text box; 1.
    int ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) override;
    // The clip window of the second text box of a coordinate origin (kind 24); 0 for any other
    // dimension or without that text.
    int ckVGetClipTextBox2(CKDC* dc, tagDVT2D* out);
    // The print rotation of figure, text box and region.
    void ckPrintRotate(const tagDVT2D* centre, double sin, double cos, CZlEntGrp* grp) override;
    void ckPrintCalcFig(const tagDVT2D* centre, double sin, double cos, CZlEntGrp* grp);
    // Figure and text parts visible on the surface (construction lines always).
    int ckIsDrawFig(CKDC* dc);
    int ckIsDrawStr(CKDC* dc);
    // The text in the operation pen, then the region grown by its box.
    void czDrawAsOpTxOrg(CKDC* dc);
    void czDrawAsOpTx(CKDC* dc);
    // The text drawn and measured: the value text (kind 24: the stored text of the selector).
    virtual QString ckDimDisplayText(CZlEntGrp* grp, int selector);
    // Box of the value text at the anchor into box (null: textBox).
    void ckCalDimTextBox(CZlEntGrp* grp, const tagDVT2D* anchor, int selector, tagDVT2D* box);
    // The same after turning the direction and reference offset by the print rotation.
    void ckPrintCalDimTextBox(CZlEntGrp* grp, const tagDVT2D* anchor, double sin, double cos, int flag);
    // Measures the value text in drawing units; its length plus one.
    int ckGetDimTextVol(CZlEntGrp* grp, struct tyTEXTVOL* vol, int slant);
    // Text direction from the kind's direction points by leader mode; 0 when none applies.
    int ckSetTextDir(CZlBase* base, const tagDVT2D* pts);
    // End point of the text leader into out; mode may be reset to 0. 0 for kinds without one.
    int ckGetDimnLlin(CZlBase* base, const tagDVT2D* pts, tagDVT2D* out, int* mode, double extra);
    // The reference offset (x, y) re-expressed after the box turned from oldBox to newBox
    // (corner 0 for kind 5, else corner 1, from the middle of corners 0 and 1).
    static void s_ckCalDimnLlinOffset(int kind, double* x, double* y, BYTE* code, const tagDVT2D* oldBox,
                                      const tagDVT2D* newBox, const tagDVT2D& dir);
    // 1 when the terminal marks must sit outside the extension lines.
    static int s_ckIsNeedOutTerm(CZlBase* base, CZlDim* dim, double scale, int force);
    // Grows reg by a terminal mark at tip pointing away from toward.
    static void ckExpandReg2D_TermMark(CKDReg2D* reg, int kind, const tagDVT2D& tip, const tagDVT2D& toward,
                                       double size);
    // Extension-line base points and text direction points of a kind.
    static void s_ckGetDimVtIts(int kind, const tagDVT2D* pts, tagDVT2D* first, tagDVT2D* second);
    static int s_ckGetTextDirVts(int kind, const tagDVT2D* pts, tagDVT2D* from, tagDVT2D* to);
    void ckGetDimVtIts(tagDVT2D* first, tagDVT2D* second);

    // ---- dimension lines of the linear family (db/text/dim_line.cpp) ----
    // The kind as the layout reads it: a stored 44 is a kind 0.
    int _ckLinKind() const { return m_dimAttr.m_byKind == 44 ? 0 : m_dimAttr.m_byKind; }
    // Extent along the line of a terminal mark of length t.
    static double s_ckTermExtent(int kind, double t);
    // Sign of the span b from the reference point r (slot of the linear and half kinds).
    virtual void ckCalDimlSpan(int kind, int mode, tagDVT2D* pts, const tagDVT2D* r, double* b, double* sin,
                               double* cos, const double* prev);
    // Ends E0, E1 of the gap the text makes in the line ea-eb about mm for text mode m (w, h:
    // text; s plot scale; o shaft length of outside marks).
    static void s_ckDimLineGap(int m, bool inside, const tagDVT2D& ea, const tagDVT2D& eb, const tagDVT2D& mm,
                               double w, double h, double s, double o, tagDVT2D* e0, tagDVT2D* e1);
    // Cohen-Sutherland clipping of a-b to the box; false when nothing is inside.
    static bool s_ckClipSegBox(tagDVT2D a, tagDVT2D b, double xmin, double ymin, double xmax, double ymax,
                               tagDVT2D* c0, tagDVT2D* c1);
    // P4, P5 (half kinds P4) from the base points and the span.
    void ckCalDimlSpanPoint(CZlBase* base, int kind, tagDVT2D* pts, const tagDVT2D& r, double span,
                            const double* prev);
    // Extension lines, text point and leader point.
    void ckCalDimLnVts(CZlBase* base, tagDVT2D* pts);
    // Text direction from a to b by kind and text mode; 0 when they coincide.
    int ckCalDimTextAngle(CZlBase* base, const tagDVT2D& a, const tagDVT2D& b, tagDVT2D* out);
    double _ckCalDimLnSideLen(CZlBase* base, double len, const tagDVT2D& v, double w, double h);
    // Terminal marks inside (dimFlags bit 3) when the text and marks fit; the result.
    int ckCalDimLnSideDir(CZlBase* base, const tagDVT2D* pts, double w, double h);
    // Placement code and reference offset of the value text; the code.
    int ckCalDimLnTextRefOffset(CZlBase* base, const tagDVT2D* pts, double w, double* x, double* y);
    tagDVT2D _ckCalDimLnTextDirV(CZlBase* base, const tagDVT2D* pts, double w);
    int _ckCalDimLnStdTextRefOffset(CZlBase* base, const tagDVT2D* pts, const tagDVT2D& n, double w, double t,
                                    tagDVT2D* out);
    int _ckCalDimLnRunTextRefOffset(CZlBase* base, const tagDVT2D* pts, const tagDVT2D& n, double a, double t,
                                    double s, tagDVT2D* out);
    // Free leader text along d from the leader point lp at the text point tp: direction,
    // placement and offset into font; the leader mode (2 or 3).
    static int s_ckCalRefOffset_LlinFree(CZlBase* base, const tagDVT2D& d, const tagDVT2D& lp, const tagDVT2D& tp,
                                         _CZlFont* font, BYTE* code);
    // Foot f of c on a-b, the direction away from the nearer end and code 4 or 5; 1 when the
    // foot lies on the segment.
    static int s_ckCalLlinParlVt(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& c, tagDVT2D* f,
                                 tagDVT2D* dir, int* code);

    // The lines of a text drawn as several lines, each with its font record (reference
    // offset of the line, paper lengths).
    void _ckMLALineFonts(CZlBase* base, const QString& text, _CZlFont font, std::vector<QString>& lines,
                         std::vector<_CZlFont>& fonts);

protected:
    void drawLines(CKDC* dc, CZlBase* base, const QString& text, const tagDVT2D& anchor, _CZlFont font);

public:

    // ---- defaults and attributes ----
    void ckLoadDefText(CZlBase* base);
    void ckSaveDefText(CZlBase* base);
    // 1 when the value text is drawn as several lines.
    int ckIsMLAExec(CZlEntGrp* grp);
    // The environment's text offset changed from oldOff to newOff; 1.
    int ckOnEnvTextOffsetChx(double oldOff, double newOff);
    // Mirror of the text reference offset, and of the free leader's side, about the axis of
    // (cos, sin) through the origin.
    void _ckMirrorDimFontLfText(double sin, double cos);
    void _ckMirrorDimFontLfFree(double sin, double cos);
    // Multiplies the dimension's scale by factor (angle kinds: 0, unchanged); 1.
    int coBlockSepChxScale(CZlEntGrp* grp, double factor);

    // ---- value text ----
    // Measured value of a kind from its feature points.
    static double s_ckGetDimnAutoValue(int kind, const tagDVT2D* pts, int selector);
    double ckGetDimnAutoValue(int selector);
    double coGetDimnAutoValue(CZlEntGrp* grp, int unit, int selector);
    QString ckGetDimnAutoValueStr(CZlEntGrp* grp, int selector);
    // The dimension's own scale (1.0 when the text is empty or no finite, non-zero number).
    double ckGetDimScale();
    // The value of a scale text "a/b" or "a" of decimal digits (a, b below 2^53, b not 0) into
    // value, exactly as the calculator gives it; false for any other text
    // (db/text/dim_records.cpp).
    static bool s_ckPlainScaleFraction(const char* text, size_t len, double* value);
    // Stores 1 / factor as the scale text (directly, or through the scale change); 0 for a
    // factor that is 0 or not finite.
    int ckSetDimScale(CZlEntGrp* grp, double factor, int direct);
    // The displayed value text of value x into text (a template when the text is fixed);
    // its length.
    int ckDimValueToText(CZlEntGrp* grp, double x, QString& text, const CZlDimExAttr* attr, double factor);
    // Expands the value placeholders of tmpl with value; 1.
    int _ckDimValueToText(CZlBase* base, double value, const QString& tmpl, QString& out, const CZlDimExAttr* attr);
    // The value text of the dimension with the new number merged into an edited text; its
    // length (out may be null).
    int ckCalDimnValueStr(CZlEntGrp* grp, QString* out, int selector);
    // The number of value a in the half-width form that is merged into an edited text (the
    // formatted text when neither full width nor the unit is shown).
    QString _ckMergeNumber(CZlEntGrp* grp, double a, const QString& formatted, const CZlDimExAttr& attr,
                           double factor, bool full);
    // Enters a typed value text (null: the automatic text).
    void ckOpInDimValueStr(CZlEntGrp* grp, const CZlDimExAttr* attr, const QString* typed);
    // Position of the chamfer mark in text (kind 21), its length into len; -1 or 0.
    int ckFindX45(const QString& text, int* len);

    // Number formatting: forms 0 and 2 the number, 1 with the unit suffix, 3 degrees,
    // minutes and seconds.
    static QString _kNumberToText(int unit, double value, int digits, int form);
    static void _kOmitZero(QString& text);
    static void _kInsertComma(QString& text, int mode);
    static QString _kDegreeToDMSText(double degrees);
    static void _kOmitZeroDMS(QString& text);

    // ---- dimension edits ----
    // 1 when text shows the automatic value; start, end: the number's first and last index;
    // mark: 1 when the text holds the value placeholder.
    int ckIsSameAutoValueStr(CZlEntGrp* grp, const QString& text, int* start, int* end, int* mark, int second);
    // text with its number replaced by the new automatic value; empty when none matches.
    QString ckChxSameAutoValueStr(CZlEntGrp* grp, const QString& text, double value, int second);
    // The map of the dimension's kind (byte 11 not applicable when the scale is fixed).
    void ckGetCZlDimExMap(_CZlDimExMap* map, int mode);
    int ckIsAbleChxDimScale();
    int ckIsAbleChxDimBreak();
    int ckIsSameAutoValueStrU(CZlEntGrp* grp, const QString& text, double unitBase);
    int ckChxDimValueStr(const QString& text, CZlEntGrp* grp, int second);
    int ckChxDimScale(CZlEntGrp* grp, const char* scaleText);
    int ckReCalcNewUnitBase(CZlEntGrp* grp, double unitBase);

    // ---- value-text regeneration of the dimension edits (db/text/dim_value.cpp) ----
    // What ckPreRegenValue found before a change: on when the value follows the measurement
    // and the kind is neither 24 nor 26; the extents of the numbers of the value text (0) and
    // of the second text (1, kind 25).
    struct DimRegen {
        bool on = false;
        bool found[2] = {false, false};
        int start[2] = {0, 0};
        int end[2] = {0, 0};
    };
    DimRegen ckPreRegenValue(CZlEntGrp* grp);
    // After the change: the number of the value text takes the digits and signs of the new
    // automatic text, the second text's number the whole new second text; a text holding the
    // automatic-value mark is left alone. Value positions cleared for each rewritten text.
    void ckPostRegenValue(CZlEntGrp* grp, const DimRegen& regen);
    // Terminal reversal applies: every kind but 3, 4, 7, 14 and 21.
    int ckIsAbleTermReverse() const;
    // The automatic-value test with the unit length unitBase (mm per unit) in place of the
    // drawing's; unitBase <= 0 takes the drawing's.
    int _ckIsSameAutoValueStrAt(CZlEntGrp* grp, const QString& text, int* start, int* end, int* mark, int second,
                                double unitBase);

    // The value text (0) or the second text (coordinate dimensions, 1).
    virtual QString* ckValueText(int which);
    // The box of the second text (coordinate dimensions); null in the base.
    virtual const tagDVT2D* _ckSecondTextBox();
    // The move grip: the extent's centre, or 6 units beyond the second point when the centre
    // lies between the first two points.
    tagDVT2D ckGripVt();

    // 1 when the text position mode (1-4) applies to the kind (modes 2-4 need flag 1).
    static int s_cxIsDimTextPosModeValid(int mode, int kind, int flag);

    // The duplicate of a dimension: its own property record, no parameter-point table, no
    // figure; the source is unchanged.
    template <class T> static T* ckDupDim(const T& src) {
        T* copy = new T(src);
        copy->_ckDupDimFinish();
        return copy;
    }
    // Drops what a fresh duplicate does not take over.
    void _ckDupDimFinish();

    // ---- joined and layered chains of linear and half dimensions (db/text/dim_chain.cpp) ----
    // The chain statics take an entity array (ents[0..count-1]) so that they also work on
    // arrays that are not a group. The join byte is 0 for anything but a linear or half
    // dimension.
    static int s_ckGetDimJoinByte(CZlEnt* ent);
    // First member of the chain holding index, walking back no further than lowest.
    static int s_ckGetDimJoinTop(CZlEnt* const* ents, int index, int lowest);
    // Last member of the chain from start on (entities before end).
    static int s_ckGetDimJoinEnd(CZlEnt* const* ents, int start, int end);
    // An entity from from on (before count) carries the join byte.
    static int s_ckIsThereDimJA(CZlEnt* const* ents, int from, int count, int join);
    // First member of index's chain within its layer (layer starts, join byte 3, count as
    // tops with withLayStart).
    static int s_ckGetDimJoinTopLay(CZlEnt* const* ents, int index, int lowest, int withLayStart);
    // Last member of index's chain within its layer.
    static int s_ckGetDimJoinEndLay(CZlEnt* const* ents, int index, int count);
    // Last member of index's chain continued over stacked layers.
    static int s_ckGetDimJoinEndLayContinued(CZlEnt* const* ents, int index, int count);
    // Where pt falls on the measured span: 0 at or before its start, at its end or on a
    // span without length; 1 inside; beyond the end 2 when the dimension ends its chain, else
    // 3. The foot of pt on the span's line into foot (not for 0).
    int _ckGetSplitStatus(const tagDVT2D& pt, int isChainEnd, tagDVT2D* foot);
    // A copy made for a split or a layered insertion starts plain: dimension-line form 0,
    // break and fixed-value switches and break value cleared, text offsets 0 and, when the
    // drawing's default dimension scale is not 1, its scale text.
    // offsets: the text offsets too.
    void _ckClearSplitCopy(CZlBase* base, double* breakValue, bool offsets);
    // The drawing's default dimension scale text, when that scale is not 1.
    void _ckTakeDefScaleText(CZlBase* base);

    CZlDimAttr m_dimAttr;
    CZlStrAttr m_strAttr;
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
    tagDVT2D m_textBox[4] = {};
    std::unique_ptr<CZlSubGrp> m_pDrawFig;
    char m_szScale[kScaleTextBytes] = "1/1";
    int m_iValPostTop = -1;
    int m_iValPostLast = -1;
};

// Measured distance of p1, p2: mode 0 |dx|, 1 |dy|, 2 along the unit direction, 3 straight;
// other modes 0.
double _kDimLnCalMeasureDist(int mode, const tagDVT2D& p1, const tagDVT2D& p2, const tagDVT2D& dir);
// Measuring direction: mode 0 (+-1, 0) by dx > 0, 1 (0, +-1) by dy > 0, 2 the unit vector
// from p1 to p2 ((1, 0) when they coincide); other modes leave out unchanged.
void _kDimLnCalMeasureDir(int mode, const tagDVT2D& p1, const tagDVT2D& p2, tagDVT2D* out);
// Feet of p1, p2 on the line through base along the measuring direction (modes 0-2) or dir.
void _kDimLnCalVtNt01(int mode, const tagDVT2D& p1, const tagDVT2D& p2, const tagDVT2D& base, tagDVT2D* out1,
                      tagDVT2D* out2, const tagDVT2D& dir);
