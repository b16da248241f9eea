#pragma once
// Base of the dimension entities (type code 0): attributes, font and value text, cached
// region, text box and figure, the dimension's own scale and the position of the number in
// the value text. Records are still to be written: read 0, writing fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"
#include "db/geom/reg2d.h"
#include "db/text/dim_attr.h"
#include "db/text/str_attr.h"

#include <QString>

#include <memory>

class CKDC;
class CZlEntGrp;
class CZlSubGrp;

// Base of the dimension entities (type code 0).
class CZlDim : public TZlPendingRecords<CZlEnt> {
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
    // Drops the cached figure and clears the validity word.
    void coInvalidate() override;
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
    virtual CZlDim* ckSplitDim();
    virtual void ckCalDimlSpan();
    virtual int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int mode);
    virtual void _ckReCalcRDHLine();
    // The geometry of the figure piece a hit code names (the composite-curve rule).
    virtual int _coGetSelGtSubVt(DWORD code, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* ends);
    virtual double ckGetDimSpan();
    virtual int ckGetHPDir(tagDVT2D* dir);
    virtual int ckGetValPostTop(int which);
    virtual int ckGetValPostLast(int which);
    virtual void ckSetValPost(int top, int last, int which);
    virtual void ckClearValPost(int which);
    virtual int ckIsValidValPost(int which);
    virtual void ckReSetValPost(CZlEntGrp* grp, int which);

    // ---- drawing ----
    // Figure on a surface; the print form turns it by the print angle about the print
    // origin. Nothing is drawn (0) until the figures are built.
    int ckDrawFig(CKDC* dc);
    int ckPrintFig(CKDC* dc);
    // A terminal mark at tip pointing away from dir: 1 open arrow, 2 slash, 3 circle, 4 dot
    // (size S); nothing for other kinds or coincident points.
    static void ckDrawTermMark(CKDC* dc, int kind, const tagDVT2D& tip, const tagDVT2D& dir, double size);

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

    // The value text (0) or the second text (coordinate dimensions, 1).
    virtual QString* ckValueText(int which);
    // The box of the second text (coordinate dimensions); null in the base.
    virtual const tagDVT2D* _ckSecondTextBox();
    // The move grip: the extent's centre, or 6 units beyond the second point when the centre
    // lies between the first two points.
    tagDVT2D ckGripVt();

    // The duplicate of a dimension: its own property record, no parameter-point table, no
    // figure; the source is unchanged.
    template <class T> static T* ckDupDim(const T& src) {
        T* copy = new T(src);
        copy->_ckDupDimFinish();
        return copy;
    }
    // Drops what a fresh duplicate does not take over.
    void _ckDupDimFinish();

    CZlDimAttr m_dimAttr;
    CZlStrAttr m_strAttr;
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
    tagDVT2D m_textBox[4] = {};
    std::unique_ptr<CZlSubGrp> m_pDrawFig;
    char m_szScale[kScaleTextBytes] = "1/1";
    int m_iValPostTop = -1;
    int m_iValPostLast = -1;
};
