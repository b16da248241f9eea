#pragma once
// Base of the entities with a text and a pointer (leader texts, balloons, markers): an entity
// with a font record and a text.

#include "db/core/entity.h"
#include "db/text/str_attr.h"

class CZlBlock;
class CKDC;
class CKDReg2D;
class _CZlPointerMap;

class _CZlPointrerAttr;

// The annotation defaults of the drawing: the font (direction (1, 0), the placement code,
// no reference offsets, bold, italic and clip switches on at 2, the clip margin ratio) and
// the leader attributes (terminal, shape sizes, kind and clip). 0 without defaults.
int zlLoadPointerDef(CZlBase* base, _CZlFont& font, BYTE place, _CZlPointrerAttr& attr);

// A direction turned by an angle (radians).
tagDVT2D zlTurnDir(const tagDVT2D& dir, double angle);

class CZlTxPtrEnt : public CZlEnt, public CZlStrAttr {
public:
    ~CZlTxPtrEnt() override;

    // 3, the kind shared with dimensions.
    UINT coKind() override;
    // 0.
    int coIsOrderAble() override;
    // 1.
    int cvIsAnnScalable() override;
    // Colour 1 and colour 2 into out[0], out[1] when given; 2.
    int coGetColors(MCOLOR* out) override;
    // The font record for 0; null for any other index.
    _CZlFont* ckVGet_CZlFont(int which) override;
    // The text.
    const QString* cvGetStr() override;
    // A text with content and the clip flag.
    int ckIsClipText() override;
    // The entity's old-version records (the kinds' bodies), not the text attribute's.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;

    // Pointer and shape part, and text, on a surface; the print forms turn them by the print
    // angle. The base draws nothing (1).
    virtual int ckPrintFig(CKDC* dc);
    virtual int ckPrintStr(CKDC* dc);
    virtual int ckDrawFig(CKDC* dc);
    virtual int ckDrawStr(CKDC* dc);
    // Outline traits of balloons and markers; 1 in the base.
    virtual int ckIsCompatible();
    virtual int ckIsSlotType();
    // A new block under grp holding the entities that draw the balloon or marker (pointer tip
    // as insertion point, automatic name); null when ckIsCompatible or ckIsSlotType is true
    // (db/file/records/older_txptr.cpp).
    CZlBlock* _ckDup2Block(CZlEntGrp* grp);

    // Whether the pointer and shape part is drawn on the surface: markups while markups are
    // shown; hidden entities only on a screen that shows them; construction lines; a clip
    // text only on a printer or while bit 0 of the clip pass is set; else the colour and pen
    // filter on colour 1 and pen 1.
    int ckIsDrawFig(CKDC* dc);
    // The same for the text without the clip rule, on colour 2 and pen 2.
    int ckIsDrawStr(CKDC* dc);

    // Leader attributes through the kind's reader and writer: the checked fields that the
    // kind holds changed (0 when they are so already), or compared.
    int ckChxCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) override;
    int ckIsSameCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) override;

protected:
    CZlTxPtrEnt();
    CZlTxPtrEnt(const CZlTxPtrEnt&) = default;
    CZlTxPtrEnt& operator=(const CZlTxPtrEnt&) = default;

    // The plot scale of the drawing (1 without one).
    static double plotScale(CZlBase* base);
    // The drawing to lay out in: the group's, else the pick drawing.
    static CZlBase* layoutBase(CZlEntGrp* grp);
    // The drawing of the surface, else the pick drawing.
    static CZlBase* surfaceBase(CKDC* dc);
    // Common rules (1)-(3) of the two tests; -1 when none decides.
    int drawRule(CKDC* dc);
    // The leader-text numeric switch of the drawing's text ratios (0 or 1).
    static int leaderNumeric(CZlBase* base);
    // The clip margin (ratio - 1) x height x plot scale.
    double clipMargin(CZlBase* base) const;
    // The kind's leader fields from attr (those it holds).
    virtual void setPointerAttr(const _CZlPointrerAttr& attr);
    // The clip window of the text box (a member the layout rewrites): on a printer turned by
    // minus the print angle, elsewhere after the layout is redone; grown by the clip margin
    // when the ratio is not exactly 1. 1.
    int clipTextBox(CKDC* dc, const tagDVT2D* box4, tagDVT2D* out);
    // Joins the extent of the outline as built and, for a clip text with a clip margin ratio
    // above 1, the grown text box to the region.
    void joinOutlineAndMargin(CKDReg2D& reg, const struct CZlMarkShape& shape, double scale, const tagDVT2D* box4,
                              CZlBase* base);
};
