#pragma once
// Drawing an entity group of the database on a drawing surface: the root group of a view, the
// own group of a block or reference, one layer for the layer preview, single entities in
// highlight or operation style. Members are filtered by region and display settings, sorted
// into drawing classes (entities under the figures first, clip texts last) and each drawn
// after its attribute operation has chosen pen, colour and line type. CZlEntGrp::ckDraw,
// CKObjZil::ckDrawOp / ckDrawSegOp and CZlEntFig::coDrawTrim are defined in draw_db.cpp; the
// members of CZlEntGrp and CZlEnt of the same names forward to the functions here.

#include "platform/win_types.h"

#include <vector>

class CDC;
class CKDC;
class CKDReg2D;
class CKIntAr;
class CPen;
class CZlEnt;
class CZlEntGrp;
class CRect;

namespace zldraw {

// The sixteen drawing-class lists, each class unselected then selected (ckSplitGrp order).
enum : int {
    OLE_UNDER,
    OLE_UNDER_SEL,
    OLE_OVER,
    OLE_OVER_SEL,
    IMG_UNDER,
    IMG_UNDER_SEL,
    IMG_OVER,
    IMG_OVER_SEL,
    PAINT,
    PAINT_SEL,
    SYMB,
    SYMB_SEL,
    OTHER,
    OTHER_SEL,
    CLINE,
    CLINE_SEL,
    CLASS_CN
};
// Layer number of the markup entities.
constexpr int kMarkupLayer = 0x8000;

// Working copies of clip texts collected for one drawing call (owned; ckClipStackFree).
using CZlClipStack = std::vector<CZlEnt*>;

// ---- region, filter and class lists ----
// Whether the display test must be applied: a display filter, a hidden layer or a hidden
// drawing group of the group's drawing is in force.
int ckDispSwitch(CZlEntGrp* grp);
// The members (of list, or all) meeting the region (null: all), by the display test when disp
// is set. With a region that does not hold the whole group, partly is 1 and a member must also
// be a line or meet the guard region (lie inside it, with a list). 1 when out is not empty.
int ckRegClipEx(CZlEntGrp* grp, CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& out,
                const CKDReg2D* reg, const CKDReg2D& guard, int disp, int& partly);
// Sorts the listed members into the sixteen class lists; text clip texts (types 10, 11 and 54)
// go to none. 0 for no members.
int ckSplitGrp(CZlEntGrp* grp, CZlEnt** ents, int count, const CKIntAr* list, CKIntAr lists[CLASS_CN]);
// The clip texts that are no construction lines, split by selection; 0 for no members.
int ckSplitGrpClipTxt(CZlEntGrp* grp, CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& unsel,
                      CKIntAr& sel);
// The members that are not hidden and lie on the layer (kMarkupLayer: the markups); 1 when any.
int ckLayerClip(CZlEntGrp* grp, CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& out, int layer);

// ---- clip texts ----
// Appends working copies of the group's clip texts (layer -1: all shown; kMarkupLayer: the
// markups; else that layer's unmarked members). Text entities only so far; 1.
int ckClipStack(CZlEntGrp* grp, CKDC* dc, CZlClipStack& stack, int ref, int keepScale, int reselect,
                int layer);
// Deletes every copy; 1.
int ckClipStackFree(CZlClipStack& stack);
// Masks the areas behind the listed clip texts; 0 until the masking is built.
int ckDrawClipArea(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, const CKIntAr& list);

// ---- drawing ----
// The whole group: its members in class order, then the clip texts; the result of ckDraw.
int ckDrawRoot(CZlEntGrp* grp, CKDC* dc);
// Whether the member at index, drawn alone over a current picture of the edited root group,
// leaves the picture as ckDrawRoot would: it is the last member, a plain unselected figure,
// and nothing painted after it (selected members, symbols, images, texts, parameter points,
// overlays...) may come within slack of its extent. 0 where that is not shown cheaply.
int ckIsDrawnLast(CZlEntGrp* grp, int index, CKDC* dc, double slack);
// The members in class order and the overlays of the edited group (CZlEntGrp::ckDraw).
int ckDrawGrp(CZlEntGrp* grp, CKDC* dc);
// The listed members in unselected style (navigation style with its draw-as bit).
int ckDrawEnts(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, const CKIntAr& list);
// The listed members in selected style.
int ckDrawSelEnts(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, const CKIntAr& list);
// The listed members for layer, bitmap and server drawing: unselected, without hidden members
// and (when the drawing hides them) markups.
int ckDrawLayerEnts(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, const CKIntAr& list);
// The members of one layer (1-255; kMarkupLayer the markups), construction lines left out.
int ckDrawLayer(CZlEntGrp* grp, CKDC* dc, int layer);
// Layer preview: layer index (0-254; 0x7fff the markups) fitted into the device rectangle on
// the background colour. Nothing (0) when the group's drawing layers have no extent or the
// index is negative.
int ckDrawLayer(CZlEntGrp* grp, CDC* dc, const CRect& rect, int layerIndex);
// The outlines of the print sheet (screen views with the sheet shown).
int ckDrawSheetFrame(CZlEntGrp* grp, CKDC* dc);
// The listed members (or members first..last) with ckDrawAs in the mode.
int ckDrawEntsAs(CZlEntGrp* grp, CKDC* dc, int mode, int count, const int* list);
int ckDrawEntsAs(CZlEntGrp* grp, CKDC* dc, int mode, int first, int last);
// Operation-style drawing that keeps the entity's own fonts.
int ckDrawOpZlEntWithFont(CZlEnt* ent, CKDC* dc, int rop, CPen* pen);

} // namespace zldraw
